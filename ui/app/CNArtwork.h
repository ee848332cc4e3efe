#pragma once

// The program's own pictures, drawn as SVG: the splash header, the splash
// picture (also the About dialog's design picture).

#include <QByteArray>
#include <QIcon>
#include <QPixmap>
#include <QSize>

// The splash's header: the program's name beside a ball, on a clear background.
QByteArray SplashHeaderSvg();
// A half court seen from above, with a ball on its way to the basket.
QByteArray SplashPictureSvg();
// The program's icon: the ball of the splash header alone.
QByteArray ProgramIconSvg();
// That icon drawn at the sizes window managers and message boxes ask for.
QIcon ProgramIcon();

// An SVG drawn to cover size (in logical pixels, sharp on dense screens),
// keeping its proportions and cutting off evenly what is left over; a null
// pixmap when the SVG cannot be read.
QPixmap RenderSvgPicture(const QByteArray& svg, const QSize& size);
