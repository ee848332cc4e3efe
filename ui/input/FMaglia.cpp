/*
 * Paints the jersey preview of the team pages. The whole frame is filled with the background
 * colour. The jersey rectangle then gets the jersey colour and a centred number, and three
 * background-coloured ellipses cut out the neck and sleeves. Each colour setter stores its value
 * and asks for a repaint, and the number's pixel size follows the jersey's height.
 */
#include "ui/input/FMaglia.h"

#include "platform/gui/Themes.h"

#include <QPainter>

#include <algorithm>

TfmMaglia::TfmMaglia(QWidget* parent) : TFrame(parent) {
    setObjectName(QStringLiteral("fmMaglia"));
    setMaximumSize(DesignedSize);
    resize(DesignedSize);
    FNumberFont = QFont(QStringLiteral("Verdana"));
    FNumberFont.setBold(true);
    FNumberFont.setPixelSize(80);
}

void TfmMaglia::SetBackGroundColor(TColor value) {
    FBackGroundColor = value;
    update();
}

void TfmMaglia::SetJersey_Color(TColor value) {
    FJerseyColor = value;
    update();
}

void TfmMaglia::SetNumber_Color(TColor value) {
    FNumberColor = value;
    FNumberFont.setFamily(QStringLiteral("Arial"));
    update();
}

// QSize divided by a real rounds each side, so the designed 111 x 95 gives 37 x 32.
QSize TfmMaglia::minimumSizeHint() const {
    return maximumSize() / 3;
}

QRect TfmMaglia::JerseyRect() const {
    // In a 222 x 95 frame the scaled shape stays 111 x 95 and is offset (222 - 111) / 2 = 55
    // pixels from the left.
    const QSize size = DesignedSize.scaled(this->size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void TfmMaglia::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), TColorToQColor(StyledColor(FBackGroundColor)));
    const QRect all = JerseyRect();
    // After this clip and translation, every coordinate below is relative to the jersey, and
    // nothing spills outside it.
    painter.setClipRect(all);
    painter.translate(all.topLeft());
    painter.fillRect(QRect(QPoint(), all.size()), TColorToQColor(StyledColor(FJerseyColor)));
    QFont number = FNumberFont; // its designed height, in the jersey's scale
    // For a jersey 190 pixels high, 80 * 190 / 95 = 160 pixels; the max keeps a very small frame
    // from asking for size 0.
    number.setPixelSize(
        std::max(1, FNumberFont.pixelSize() * all.height() / DesignedSize.height()));
    painter.setFont(number);
    painter.setPen(TColorToQColor(StyledColor(FNumberColor)));
    painter.drawText(QRect(QPoint(), all.size()), Qt::AlignCenter, NumberText());
    // Neck and sleeves: circles of the background colour over the jersey.
    painter.setPen(Qt::NoPen);
    painter.setBrush(TColorToQColor(StyledColor(FBackGroundColor)));
    const int w = all.width();
    const int h = all.height();
    // The centres lie above or beside the jersey, so only part of each ellipse falls inside the
    // clip.
    painter.drawEllipse(QPoint(w / 2, -h / 6), w / 5, h / 4);         // neck
    painter.drawEllipse(QPoint(-w / 10, h * 3 / 5), w / 5, h / 2);    // left sleeve
    painter.drawEllipse(QPoint(w + w / 10, h * 3 / 5), w / 5, h / 2); // right sleeve
}
