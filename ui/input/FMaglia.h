#pragma once

// The jersey preview of the game editor's team pages: a large number on the
// jersey colour, with the neck and sleeves cut out by three circles of the
// background colour. Painted by the frame itself; not translated.

#include "platform/gui/Graphics.h"
#include "platform/ui/Forms.h"

#include <QFont>

class TfmMaglia : public TFrame {
    Q_OBJECT
public:
    explicit TfmMaglia(QWidget* parent = nullptr);

    // The frame's colour and the three cut-outs' brush.
    TColor BackGroundColor() const { return FBackGroundColor; }
    void SetBackGroundColor(TColor value);
    // The number's background.
    TColor Jersey_Color() const { return FJerseyColor; }
    void SetJersey_Color(TColor value);
    // The number's colour; also switches the number's font to "Arial".
    TColor Number_Color() const { return FNumberColor; }
    void SetNumber_Color(TColor value);

    const QFont& NumberFont() const { return FNumberFont; }
    QString NumberText() const { return QStringLiteral("2"); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor FBackGroundColor = clBtnFace;
    TColor FJerseyColor = clWhite;
    TColor FNumberColor = clBlack;
    QFont FNumberFont;
};
