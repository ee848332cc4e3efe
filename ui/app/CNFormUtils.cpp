/*
 * Widget helpers for the program's frames: colours, title and label fonts, font scaling, centring
 * child controls in columns, and the monitor's scale. Colours go through a widget's own "Color"
 * property when its meta-object has one, and through its palette otherwise. Title colours come
 * from the active style and role colours from the configuration. ScaleFrameFont first makes the
 * labels inherit, so scaling the frame's font rescales them too.
 */
#include "ui/app/CNFormUtils.h"

#include "foundation/QVGraphicUtils.h"
#include "model/CNConfig.h"
#include "model/CNScoringLib.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/SysUtils.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

void SetWidgetColors(QWidget* widget, TColor background, TColor textColor) {
    if (!widget)
        return;
    if (widget->metaObject()->indexOfProperty("Color") >= 0) {
        widget->setProperty("Color", int(background));
    } else {
        QPalette p = widget->palette();
        p.setColor(QPalette::Window, TColorToQColor(background));
        widget->setPalette(p);
        // Without autoFillBackground the palette's Window colour would not be painted.
        widget->setAutoFillBackground(true);
    }
    // The text colour always goes through the palette, read again after the property may have
    // changed it: WindowText for labels, Text for edits.
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, TColorToQColor(textColor));
    p.setColor(QPalette::Text, TColorToQColor(textColor));
    widget->setPalette(p);
}

void StyleTitleColors(QWidget* staticText) {
    SetWidgetColors(staticText, GetHighlightColor(), StyledColor(clHighlightText));
}

void StyleTitleText(QWidget* staticText) {
    if (!staticText)
        return;
    StyleTitleColors(staticText);
    QFont font = staticText->font();
    // pixelSize is -1 for a point-sized font. For example, 12 px becomes 16 px and 9 pt becomes 12
    // pt.
    if (font.pixelSize() > 0)
        font.setPixelSize(int(Round(font.pixelSize() * 1.3)));
    else
        font.setPointSizeF(double(Round(font.pointSizeF() * 1.3)));
    font.setBold(true);
    staticText->setFont(font);
}

void SetLabelsParentFont(QWidget* frame) {
    if (!frame)
        return;
    // An empty font sets nothing of its own: the widget takes its parent's.
    for (QLabel* label : frame->findChildren<QLabel*>())
        label->setFont(QFont());
    frame->setFont(QFont());
}

void SetColorAttribute(QWidget* staticText, TColorAttribute colorAttribute) {
    if (!staticText)
        return;
    const TColor background = GetCNConfig()->GetColorByAttribute(colorAttribute);
    SetWidgetColors(staticText, background, GetContrastColor(background, true));
}

namespace {

// The designed font height: negative, the character height in pixels.
int FontHeightOf(const QFont& font) {
    if (font.pixelSize() > 0)
        return -font.pixelSize();
    // Converts points to pixels at 96 per inch, so 9 pt gives -12.
    return -int(Round(font.pointSizeF() * 96.0 / 72.0));
}

void SetFontHeight(QFont& font, int height) {
    // The sign is dropped and at least 1 pixel is kept.
    font.setPixelSize(qMax(1, height < 0 ? -height : height));
}

QList<QWidget*> ChildControls(QWidget* panel, bool visibleOnly) {
    QList<QWidget*> result;
    // Direct children only. Separate windows are skipped, and so are controls hidden in their own
    // right when visibleOnly is set.
    for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow())
            continue;
        if (visibleOnly && w->isHidden())
            continue;
        result << w;
    }
    return result;
}

void CenterControls(QWidget* panel, int margin, bool visibleOnly) {
    if (!panel)
        return;
    const QList<QWidget*> controls = ChildControls(panel, visibleOnly);
    if (controls.isEmpty())
        return;
    const QRect client = panel->contentsRect();
    // Equal columns: contents 300 wide with margin 10 and three controls give 93 each, so a
    // 60-wide control at i = 1 goes to (93 - 60) / 2 + 93 + 10 = 119.
    const int w = (client.width() - 2 * margin) / int(controls.size());
    for (int i = 0; i < int(controls.size()); ++i) {
        QWidget* c = controls[i];
        const int top = (client.height() - c->height()) / 2;
        const int left = (w - c->width()) / 2 + w * i + margin;
        c->move(client.left() + left, client.top() + top);
    }
}

} // namespace

int ScaleFrameFont(QWidget* frame, bool exact, double factor) {
    if (!frame)
        return 0;
    SetLabelsParentFont(frame);
    QFont font = frame->font();
    // When not exact, a -12 height with factor 1 becomes -18, an 18-pixel font, and -18 is
    // returned.
    const double scale = exact ? factor : factor * 1.5;
    const int height = int(Round(FontHeightOf(font) * scale));
    SetFontHeight(font, height);
    frame->setFont(font);
    return height;
}

void CenterControlsInPanel(QWidget* panel, int margin) {
    CenterControls(panel, margin, false);
}

void CenterVisibleControlsInPanel(QWidget* panel, int margin) {
    CenterControls(panel, margin, true);
}

void GetMonitorScale(QWidget* form, double& dpiFactor, double& widthFactor, double& ratio) {
    QScreen* screen = form ? form->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        dpiFactor = widthFactor = ratio = 1.0;
        return;
    }
    const double pixelRatio = screen->devicePixelRatio();
    // Logical dpi times the pixel ratio: 96 at ratio 1.5 gives 1.5. A screen 1280 logical pixels
    // wide then gives 1280 x 1.5 / 1920 = 1.0, so ratio is about 0.67.
    dpiFactor = screen->logicalDotsPerInch() * pixelRatio / 96.0;
    widthFactor = screen->geometry().width() * pixelRatio / 1920.0;
    ratio = dpiFactor != 0 ? widthFactor / dpiFactor : 1.0;
}
