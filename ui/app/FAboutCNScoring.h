#pragma once

// The program's About dialog: the library's, with the program's picture and a
// panel at the bottom that opens the product's web site.

#include "controls/FQVXAboutVCL.h"

class TPanel;

// The address of a web site as the settings give it, with "http://" in front
// when it has no scheme of its own.
QString WebSiteAddress(const QString& site);

class TfmAboutCNScoring : public TfmQVAbout {
    Q_OBJECT
public:
    explicit TfmAboutCNScoring(QWidget* owner = nullptr);
    ~TfmAboutCNScoring() override;

    TPanel* lbSCM;

protected:
    void PictureClicked(QObject* picture) override;

private:
    QString FWebSite; // with its scheme
};

// The module's start (made by the program's start-up): this is the About form.
void InitializeAboutCNScoring();
