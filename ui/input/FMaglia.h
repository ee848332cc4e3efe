#pragma once

// The jersey preview of the game editor's team pages: a large number on the
// jersey colour, with the neck and sleeves cut out by three circles of the
// background colour. Painted by the frame itself; not translated. Designed at
// 111 x 95; in a smaller room (a scaled form) the jersey shrinks, keeping its
// shape, instead of lying under the controls below it.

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

    // At most the designed size (scaled with its form), and the jersey's
    // rectangle: the largest of the designed shape centred in the frame.
    QSize sizeHint() const override { return maximumSize(); }
    QSize minimumSizeHint() const override;
    QRect JerseyRect() const;
    static constexpr QSize DesignedSize{111, 95};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor FBackGroundColor = clBtnFace;
    TColor FJerseyColor = clWhite;
    TColor FNumberColor = clBlack;
    QFont FNumberFont;
};
