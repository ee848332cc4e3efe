/*
 * Converts between TColor and QColor. A system colour is first resolved to RGB through the active
 * style's colours, and clNone becomes a transparent QColor.
 */
#include "platform/ui/Graphics.h"

#include "platform/ui/Styles.h"

TColor ColorToRGB(TColor color) {
    if (!IsSystemColor(color))
        return color;
    return TStyleManager::StyleColorToRGB(TStyleManager::ActiveStyleName(), color);
}

QColor TColorToQColor(TColor color) {
    if (color == clNone)
        return QColor(Qt::transparent);
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor QColorToTColor(const QColor& color) {
    return RGB(color.red(), color.green(), color.blue());
}
