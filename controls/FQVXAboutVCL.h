#pragma once

// The library's About dialog: a picture, the application's name, its version,
// a copyright line, the maker's logo (a click opens the maker's web site), OK
// and, when a licence document is given, a button that opens it. A program
// registers its own descendant as the About form to use.

#include "platform/ui/Forms.h"

#include <QString>

#include <functional>
#include <memory>

class TButton;
class TImage;
class TLabel;
class TQVXPanel;

class TfmQVAbout : public TForm {
    Q_OBJECT
public:
    explicit TfmQVAbout(QWidget* owner = nullptr);
    ~TfmQVAbout() override;

    TQVXPanel* paImage;
    TImage* Image;
    TLabel* lbAppName;
    TLabel* lbVersion;
    TLabel* lbCopyright;
    TImage* ImageLogo;
    TButton* OKButton;
    TButton* btLicense;

    // The licence-agreement document; empty: no licence button.
    QString FLicenseFile;
    int HelpContext = 0;

    // The maker's web site, opened by the logo.
    static QString MakerWebSite();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A click on a picture of the dialog (the logo's is handled here).
    virtual void PictureClicked(QObject* picture);

private:
    // "Splash.png", then "Splash.jpg" beside the program replace the design picture.
    void LoadCustomPicture();
};

// The About form to create; the library's own until a program registers another.
using TAboutFormFactory = std::function<std::unique_ptr<TfmQVAbout>()>;
void RegisterAboutFormClass(TAboutFormFactory factory);
template <class F> void RegisterAboutFormClass() {
    RegisterAboutFormClass([] { return std::unique_ptr<TfmQVAbout>(CreateForm<F>().release()); });
}

// Shows the registered About form modally with the version numbers, the
// application's title, a help context (0: none) and the licence document (only
// when the file exists); the form is freed on every way out.
void ShowAboutDialog(int Major, int Minor, int Release, int Build, int HelpContext,
                     const QString& LicenseFile);
