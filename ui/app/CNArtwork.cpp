/*
 * Builds the program's pictures as SVG text and draws any SVG into a pixmap. The header and the
 * icon share one ball fragment, BallSvg, which has no svg element of its own. It is spliced
 * between each one's opening tag and the rest of its text, while the splash picture is a whole
 * document. ProgramIcon draws the icon's text through RenderSvgPicture at six square sizes.
 * RenderSvgPicture scales any drawing to cover a size at the screen's pixel ratio.
 */
#include "ui/app/CNArtwork.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// The ball of the splash header, which is also the program's icon.
constexpr char BallSvg[] = R"svg(
  <defs>
    <linearGradient id="ball" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#f7a23b"/>
      <stop offset="1" stop-color="#c85a10"/>
    </linearGradient>
  </defs>
  <circle cx="22" cy="17" r="13" fill="url(#ball)" stroke="#5a2a06" stroke-width="1.2"/>
  <path d="M9 17 H35 M22 4 V30" stroke="#5a2a06" stroke-width="1.2" fill="none"/>
  <path d="M12.5 8 C18 13 18 21 12.5 26 M31.5 8 C26 13 26 21 31.5 26" stroke="#5a2a06" stroke-width="1.2" fill="none"/>)svg";

} // namespace

// The opening tag and the closing text are joined around BallSvg, so the ball (centre 22,17,
// radius 13) fits the 34-high area and the name's text starts to its right at x 44.
QByteArray SplashHeaderSvg() {
    return QByteArrayLiteral(
               R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="475" height="34" viewBox="0 0 475 34">)svg") +
           BallSvg + QByteArrayLiteral(R"svg(
  <text x="44" y="24" font-family="Verdana, DejaVu Sans, sans-serif" font-size="19" font-weight="bold" fill="#0b2d5c">Court<tspan fill="#c85a10">note</tspan></text>
  <rect x="160" y="16" width="300" height="2" rx="1" fill="#0b2d5c" opacity="0.25"/>
</svg>)svg");
}

QByteArray SplashPictureSvg() {
    return QByteArrayLiteral(
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="475" height="251" viewBox="0 0 475 251">
  <defs>
    <linearGradient id="floor" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#e9b878"/>
      <stop offset="1" stop-color="#c98c4a"/>
    </linearGradient>
    <radialGradient id="ball" cx="0.35" cy="0.35" r="0.75">
      <stop offset="0" stop-color="#ffb25a"/>
      <stop offset="1" stop-color="#c4530c"/>
    </radialGradient>
  </defs>
  <rect width="475" height="251" fill="url(#floor)"/>
  <g stroke="#b07636" stroke-width="1" opacity="0.45">
    <path d="M0 28 H475 M0 56 H475 M0 84 H475 M0 112 H475 M0 140 H475 M0 168 H475 M0 196 H475 M0 224 H475"/>
  </g>
  <g fill="none" stroke="#ffffff" stroke-width="4">
    <rect x="14" y="12" width="447" height="239"/>
    <rect x="178" y="12" width="119" height="150" fill="#b5542a" fill-opacity="0.55"/>
    <path d="M196 162 A41 41 0 0 0 279 162"/>
    <path d="M196 162 A41 41 0 0 1 279 162" stroke-dasharray="10 8"/>
    <path d="M44 12 V70 A194 194 0 0 0 431 70 V12"/>
  </g>
  <rect x="212" y="24" width="51" height="4" fill="#ffffff"/>
  <circle cx="237.5" cy="38" r="9" fill="none" stroke="#e0521b" stroke-width="3"/>
  <path d="M110 220 Q170 40 230 44" fill="none" stroke="#ffffff" stroke-width="2" stroke-dasharray="4 6" opacity="0.8"/>
  <g transform="translate(104 214)">
    <circle r="17" fill="url(#ball)" stroke="#4a2205" stroke-width="1.5"/>
    <path d="M-17 0 H17 M0 -17 V17" stroke="#4a2205" stroke-width="1.5" fill="none"/>
    <path d="M-12 -12 C-5 -5 -5 5 -12 12 M12 -12 C5 -5 5 5 12 12" stroke="#4a2205" stroke-width="1.5" fill="none"/>
  </g>
</svg>)svg");
}

// The viewBox frames the ball's circle plus half its 1.2 stroke: 13 + 0.6 = 13.6, so 22 - 13.6 =
// 8.4, 17 - 13.6 = 3.4, and the side is 2 x 13.6 = 27.2.
QByteArray ProgramIconSvg() {
    // The header's ball alone, with its stroke's width around it.
    return QByteArrayLiteral(
               R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="8.4 3.4 27.2 27.2">)svg") +
           BallSvg + QByteArrayLiteral("\n</svg>");
}

QIcon ProgramIcon() {
    QIcon icon;
    // One pixmap per side. The drawing is square, so covering a square crops nothing. Each pixmap
    // carries the screen's pixel ratio, so at ratio 2 the 16 side holds 32 physical pixels.
    for (const int side : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(RenderSvgPicture(ProgramIconSvg(), QSize(side, side)));
    return icon;
}

QPixmap RenderSvgPicture(const QByteArray& svg, const QSize& size) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid() || size.isEmpty())
        return {};
    // At least 1, and 1 when no QGuiApplication exists yet. QSize times a ratio rounds, so 100 x
    // 50 at 1.5 gives a 150 x 75 pixmap that paints as 100 x 50 logical pixels.
    const qreal ratio = qMax<qreal>(1.0, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // Transparent first, so whatever the SVG leaves unpainted stays clear.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Covers the whole size without distorting the drawing: what is left over
    // on one side is cut off evenly.
    const QSizeF drawn =
        QSizeF(renderer.defaultSize()).scaled(QSizeF(size), Qt::KeepAspectRatioByExpanding);
    // Centres the scaled drawing, with a negative offset on the side that overflows. For example,
    // the 475 x 251 splash picture drawn into 200 x 200 scales by 200/251 to about 378.5 x 200, so
    // origin x is (200 - 378.5) / 2, about -89.2, and y is 0.
    const QPointF origin((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2);
    renderer.render(&painter, QRectF(origin, drawn));
    return pixmap;
}
