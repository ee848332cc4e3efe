#include "ui/input/FMaglia.h"

#include "platform/gui/Themes.h"

#include <QPainter>

TfmMaglia::TfmMaglia(QWidget* parent) : TFrame(parent) {
    setObjectName(QStringLiteral("fmMaglia"));
    setFixedSize(111, 95);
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

void TfmMaglia::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect all = rect();
    painter.fillRect(all, TColorToQColor(StyledColor(FBackGroundColor)));
    painter.fillRect(all, TColorToQColor(StyledColor(FJerseyColor)));
    painter.setFont(FNumberFont);
    painter.setPen(TColorToQColor(StyledColor(FNumberColor)));
    painter.drawText(all, Qt::AlignCenter, NumberText());
    // Neck and sleeves: circles of the background colour over the jersey.
    painter.setPen(Qt::NoPen);
    painter.setBrush(TColorToQColor(StyledColor(FBackGroundColor)));
    const int w = all.width();
    const int h = all.height();
    painter.drawEllipse(QPoint(w / 2, -h / 6), w / 5, h / 4);         // neck
    painter.drawEllipse(QPoint(-w / 10, h * 3 / 5), w / 5, h / 2);    // left sleeve
    painter.drawEllipse(QPoint(w + w / 10, h * 3 / 5), w / 5, h / 2); // right sleeve
}
