/*
 * Paints the style thumbnail. StylePreviewGeometry computes each part's rectangle from the scale,
 * the control size and the frame metrics the current QStyle reports. PaintPreview then draws every
 * part with that QStyle, using the palette and colours the theme table gives for the chosen style.
 * The setters store a value and schedule a repaint; SetCustomStyle and every resize also recompute
 * the control's mask from the style's window-frame hint. The twelve captions, indexed by
 * TCaptionIndex, are shared by the geometry, which spaces the menus by their lengths, and by the
 * painting.
 */
#include "ui/analysis/QVVCLStylePreview.h"

#include "platform/gui/Themes.h"
#include "platform/rtl/SysUtils.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleHintReturnMask>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionMenuItem>
#include <QStyleOptionTitleBar>

#include <algorithm>
#include <cmath>

namespace {

// Font sizes are expressed at this resolution, then converted to the device's logical DPI in
// PaintPreview.
constexpr int DesignPPI = 96;

// Menus 1 to 4, text edit, normal, hot, pressed, disabled, required, read-only, check.
enum TCaptionIndex {
    // Menus 2 to 4 take the unnamed slots 1 to 3, so ciTextEdit is 4, ciCheck is 11 and ciCount is
    // 12, matching the twelve default captions.
    ciMenu1,
    ciTextEdit = 4,
    ciNormal,
    ciHot,
    ciPressed,
    ciDisabled,
    ciRequired,
    ciReadOnly,
    ciCheck,
    ciCount
};

QStringList DefaultCaptions() {
    return {QStringLiteral("File"),     QStringLiteral("Edit"),      QStringLiteral("View"),
            QStringLiteral("Help"),     QStringLiteral("Text edit"), QStringLiteral("Normal"),
            QStringLiteral("Hot"),      QStringLiteral("Pressed"),   QStringLiteral("Disabled"),
            QStringLiteral("Required"), QStringLiteral("ReadOnly"),  QStringLiteral("Check")};
}

// Resolves a colour constant through the style's own colour table, so that system colours such as
// clActiveCaption take that style's value.
QColor StyleColor(const QString& style, TColor color) {
    return TColorToQColor(TThemeTable::StyleColorToRGB(style, color));
}

// The full set of caption buttons, so that the style reports the title-bar height and sub-control
// rectangles of a normal window.
const Qt::WindowFlags CaptionFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
                                     Qt::WindowContextHelpButtonHint;

} // namespace

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0, since floor is -1 and
// -1 is odd. Non-ties round to the nearest integer.
int RoundHalfEven(double x) {
    const double lower = std::floor(x);
    const double fraction = x - lower;
    if (fraction > 0.5)
        return int(lower) + 1;
    if (fraction < 0.5)
        return int(lower);
    return std::fmod(lower, 2.0) == 0.0 ? int(lower) : int(lower) + 1;
}

// Only the menu bar, edits, buttons and check box scale with s. The caption height and frame
// widths come unscaled from the style.
TStylePreviewGeometry StylePreviewGeometry(double scale, QSize size,
                                           const TStylePreviewFrame& frame,
                                           const QStringList& menuCaptions, bool windowsStyle) {
    const auto R = RoundHalfEven;
    const double s = scale;
    const int w = size.width();
    const int h = size.height();
    const int t = frame.Caption;
    TStylePreviewGeometry g;
    g.CaptionBar = QRect(0, 0, w, t);
    // The left frame is set only when the caption and bottom frame leave a positive height;
    // otherwise it stays a null QRect, which the painter skips as invalid.
    if (h - frame.Bottom - t > 0)
        g.LeftFrame = QRect(QPoint(0, t), QPoint(frame.Left, h - frame.Bottom) - QPoint(1, 1));
    g.RightFrame = QRect(QPoint(w - frame.Right, t), QPoint(w, h - frame.Bottom) - QPoint(1, 1));
    g.BottomFrame = QRect(QPoint(0, h - frame.Bottom), QPoint(w, h) - QPoint(1, 1));

    g.MenuBar =
        QRect(QPoint(frame.Left, t + 1), QPoint(w - frame.Left, t + 1 + R(20 * s)) - QPoint(1, 1));
    double offset = 0;
    // Each caption is offset by 8 pixels per character of the captions before it. At s = 1 with
    // "File" and "Edit", the items start at 10, 42 and 74 past the menu bar's left edge.
    for (int i = 0; i < int(g.MenuItems.size()); ++i) {
        g.MenuItems[std::size_t(i)] =
            QPoint(g.MenuBar.left() + 10 + R(offset), g.MenuBar.top() + 3);
        offset += 8.0 * double(i < menuCaptions.size() ? menuCaptions[i].size() : 0) * s;
    }

    const QSize edit(R(80 * s), R(25 * s));
    // Rows are anchored to the bottom edge. For a 190-pixel-high control at s = 1, the edits start
    // at 85, the upper buttons at 115 and the lower ones at 145, with 5 added to the button rows
    // under the Windows look.
    const int editTop = h - R(105 * s);
    g.TextEdit = QRect(QPoint(R((frame.Left + 5) * s), editTop), edit);
    g.RequiredEdit = QRect(QPoint(R((frame.Left + 90) * s), editTop), edit);
    g.ReadOnlyEdit = QRect(QPoint(R((frame.Left + 175) * s), editTop), edit);

    const QSize button(R(75 * s), R(25 * s));
    const int down = windowsStyle ? 5 : 0;
    const int upperTop = h - R(75 * s) + down;
    const int lowerTop = h - R(45 * s) + down;
    // Unlike the edits, here only the column offset is scaled, not frame.Left + 5.
    const auto left = [&](int offsetPx) { return R(frame.Left + 5 + offsetPx * s); };
    g.NormalButton = QRect(QPoint(left(0), upperTop), button);
    g.HotButton = QRect(QPoint(left(80), upperTop), button);
    g.PressedButton = QRect(QPoint(left(0), lowerTop), button);
    g.DisabledButton = QRect(QPoint(left(80), lowerTop), button);
    g.CheckBox = QRect(QPoint(left(160), lowerTop), QSize(R(25 * s), R(25 * s)));
    // The check caption starts one box width to the right of the box, level with its top.
    g.CheckCaption = QPoint(g.CheckBox.left() + R(25 * s), lowerTop);
    return g;
}

TQVVclStylesPreview::TQVVclStylesPreview(QWidget* owner)
    : TControlMixin<QWidget>(owner), FCaptions(DefaultCaptions()) {}

// The window region goes with the control.
TQVVclStylesPreview::~TQVVclStylesPreview() = default;

// An empty name is accepted and leaves FCustomStyle empty, which disables painting. Otherwise the
// stored name is the canonical spelling returned by the theme table.
void TQVVclStylesPreview::SetCustomStyle(const QString& name) {
    QString canonical;
    // Raises before anything is changed, so a bad name keeps the previous style.
    if (!name.isEmpty() && !TThemeTable::IsValidStyle(name, &canonical))
        throw Exception(Format("Style '%s' not found", {name}));
    FCustomStyle = canonical;
    UpdateRegion();
    update();
}

void TQVVclStylesPreview::SetCaption(const QString& value) {
    FCaption = value;
    update();
}

void TQVVclStylesPreview::SetIcon(const QIcon& icon) {
    FIcon = icon;
    update();
}

// Accepts CRLF, CR or LF line breaks. A single trailing break does not count as an empty extra
// line. Lines beyond the twelfth are ignored.
void TQVVclStylesPreview::SetCaptions(const QString& captions) {
    QStringList lines = captions.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (int i = 0; i < std::min<int>(int(lines.size()), ciCount); ++i)
        FCaptions[i] = lines[i];
    update();
}

void TQVVclStylesPreview::SetEditColors(TColor requiredColor, TColor readonlyColor) {
    FEditRequiredColor = requiredColor;
    FEditReadonlyColor = readonlyColor;
    update();
}

// Scales compound: two calls with 3/2 give 2.25. A zero divisor or a factor of one leaves the
// scale unchanged.
void TQVVclStylesPreview::ChangeScale(int M, int D) {
    if (D == 0 || M == D)
        return;
    FScale = FScale * M / D;
    update();
}

TStylePreviewFrame TQVVclStylesPreview::FrameMetrics() const {
    QStyleOptionTitleBar option;
    option.initFrom(this);
    option.titleBarFlags = CaptionFlags;
    TStylePreviewFrame frame;
    // Border widths are at least 1, so the frame rectangles never collapse even if the style
    // reports 0.
    frame.Caption = style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, this);
    const int border =
        std::max(1, style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this));
    frame.Left = frame.Right = frame.Bottom = border;
    return frame;
}

TStylePreviewGeometry TQVVclStylesPreview::Geometry() const {
    return StylePreviewGeometry(FScale, size(), FrameMetrics(), FCaptions.mid(ciMenu1, 4),
                                SameText(FCustomStyle, TThemeTable::WindowsStyleName()));
}

// Without a style, or when the style gives no frame mask, the control keeps its full rectangle.
void TQVVclStylesPreview::UpdateRegion() {
    FRegion = QRegion(rect());
    if (!FCustomStyle.isEmpty()) {
        QStyleOptionTitleBar option;
        option.initFrom(this);
        option.rect = rect();
        QStyleHintReturnMask mask;
        if (style()->styleHint(QStyle::SH_WindowFrame_Mask, &option, this, &mask) &&
            !mask.region.isEmpty())
            FRegion = mask.region;
    }
    // An empty region, as for a control with no size, clears the mask instead of setting an empty
    // one.
    if (FRegion.isEmpty())
        clearMask();
    else
        setMask(FRegion);
}

void TQVVclStylesPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateRegion();
}

void TQVVclStylesPreview::paintEvent(QPaintEvent*) {
    // There is nothing to draw without a style or with zero area, and a zero-sized QImage could
    // not be painted into.
    if (FCustomStyle.isEmpty() || width() <= 0 || height() <= 0)
        return;
    // Drawn off-screen first: the parts overlap and the control shows only the result.
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter offscreen(&image);
        PaintPreview(offscreen);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

void TQVVclStylesPreview::PaintPreview(QPainter& painter) const {
    const QString& name = FCustomStyle;
    const TStylePreviewGeometry g = Geometry();
    QStyle* services = style();
    QPalette palette = TThemeTable::Palette(name);
    const QColor caption = StyleColor(name, clActiveCaption);
    const QColor captionText = StyleColor(name, clCaptionText);

    QFont font = this->font();
    // Converts a point-based font to pixels at 96 DPI. A 9-point font gives 12 pixels.
    const double designHeight =
        font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * DesignPPI / 72.0;
    const int ppi = std::max(1, logicalDpiY());
    // Scales the design height by the rounded scaled DPI over the device DPI. At scale 1.5 on a
    // 96-DPI device, 12 * 144 / 96 gives 18 pixels; the result is never below 1.
    font.setPixelSize(
        std::max(1, RoundHalfEven(designHeight * RoundHalfEven(FScale * DesignPPI) / ppi)));
    painter.setFont(font);

    // The client area under everything.
    painter.fillRect(rect(), palette.window());

    // Caption: the style's title bar, its buttons except under the plain look.
    QStyleOptionTitleBar title;
    title.initFrom(this);
    title.rect = g.CaptionBar;
    title.palette = palette;
    // The style reads the title bar colours from Highlight and HighlightedText, so the style's
    // caption colours are placed there.
    title.palette.setColor(QPalette::Highlight, caption);
    title.palette.setColor(QPalette::HighlightedText, captionText);
    title.state = QStyle::State_Active | QStyle::State_Enabled;
    title.titleBarState = Qt::WindowActive;
    title.titleBarFlags = CaptionFlags;
    title.subControls = QStyle::SC_TitleBarLabel;
    // The Windows look gets only the label sub-control, so no caption buttons are drawn for it.
    if (!SameText(name, TThemeTable::WindowsStyleName()))
        title.subControls |= QStyle::SC_TitleBarMinButton | QStyle::SC_TitleBarMaxButton |
                             QStyle::SC_TitleBarCloseButton | QStyle::SC_TitleBarContextHelpButton;
    services->drawComplexControl(QStyle::CC_TitleBar, &title, &painter, this);
    const QRect iconArea =
        services->subControlRect(QStyle::CC_TitleBar, &title, QStyle::SC_TitleBarSysMenu, this);
    if (!FIcon.isNull()) {
        const int iconSize = services->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
        const QRect iconRect(iconArea.left(), g.CaptionBar.center().y() - iconSize / 2, iconSize,
                             iconSize);
        FIcon.paint(&painter, iconRect);
    }
    // The caption text starts 5 pixels after the system-menu area, or 5 pixels from the left when
    // the style gives no such area.
    const int captionLeft = (iconArea.isValid() ? iconArea.right() + 1 : 0) + 5;
    painter.setPen(captionText);
    painter.drawText(
        QRect(captionLeft, 0, g.CaptionBar.width() - captionLeft, g.CaptionBar.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FCaption);

    // Frame.
    for (const QRect& part : {g.LeftFrame, g.RightFrame, g.BottomFrame})
        if (part.isValid())
            painter.fillRect(part, caption);

    // Menu bar and its captions.
    QStyleOptionMenuItem bar;
    bar.initFrom(this);
    bar.rect = g.MenuBar;
    bar.palette = palette;
    bar.menuItemType = QStyleOptionMenuItem::EmptyArea;
    bar.state = QStyle::State_Enabled;
    services->drawControl(QStyle::CE_MenuBarEmptyArea, &bar, &painter, this);
    painter.setPen(StyleColor(name, clMenuText));
    const QFontMetrics metrics(font);
    // drawText with a point places the baseline there, so the ascent is added to make MenuItems
    // the text's top-left.
    for (int i = 0; i < int(g.MenuItems.size()); ++i)
        painter.drawText(g.MenuItems[std::size_t(i)] + QPoint(0, metrics.ascent()), FCaptions[i]);

    // Edits: the text edit always, the coloured ones when their colour is set.
    const auto drawEdit = [&](const QRect& r, const QString& text, TColor color) {
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = r;
        frame.palette = palette;
        frame.lineWidth = 1;
        frame.midLineWidth = 0;
        frame.state = QStyle::State_Enabled | QStyle::State_Sunken;
        services->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);
        // The colour is inset by 2 pixels so the style's edit border stays visible around it.
        if (color != clDefault)
            painter.fillRect(r.adjusted(2, 2, -2, -2), StyleColor(name, color));
        painter.setPen(palette.color(QPalette::Text));
        painter.drawText(r.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    drawEdit(g.TextEdit, FCaptions[ciTextEdit], clDefault);
    if (FEditRequiredColor != clDefault)
        drawEdit(g.RequiredEdit, FCaptions[ciRequired], FEditRequiredColor);
    if (FEditReadonlyColor != clDefault)
        drawEdit(g.ReadOnlyEdit, FCaptions[ciReadOnly], FEditReadonlyColor);

    // Push buttons in their four states.
    const auto drawButton = [&](const QRect& r, const QString& text, QStyle::State state) {
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = r;
        button.palette = palette;
        button.text = text;
        button.state = state;
        // The disabled button has no State_Enabled flag, and its palette is switched to the
        // Disabled group so the text greys out as well.
        if (!(state & QStyle::State_Enabled))
            button.palette.setCurrentColorGroup(QPalette::Disabled);
        services->drawControl(QStyle::CE_PushButton, &button, &painter, this);
    };
    drawButton(g.NormalButton, FCaptions[ciNormal], QStyle::State_Enabled | QStyle::State_Raised);
    drawButton(g.HotButton, FCaptions[ciHot],
               QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_MouseOver);
    drawButton(g.PressedButton, FCaptions[ciPressed], QStyle::State_Enabled | QStyle::State_Sunken);
    drawButton(g.DisabledButton, FCaptions[ciDisabled], QStyle::State_Raised);

    // The ticked check box and its caption.
    QStyleOptionButton check;
    check.initFrom(this);
    check.palette = palette;
    check.state = QStyle::State_Enabled | QStyle::State_On;
    // The indicator is the style's own size, clamped to the box height and centred in the box.
    const int indicator = std::min(g.CheckBox.height(),
                                   services->pixelMetric(QStyle::PM_IndicatorHeight, &check, this));
    check.rect = QRect(0, 0, indicator, indicator);
    check.rect.moveCenter(g.CheckBox.center());
    services->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, &painter, this);
    painter.setPen(palette.color(QPalette::WindowText));
    painter.drawText(QRect(g.CheckCaption,
                           QSize(std::max(0, width() - g.CheckCaption.x()), g.CheckBox.height())),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FCaptions[ciCheck]);
}
