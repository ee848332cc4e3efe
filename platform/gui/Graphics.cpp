/*
 * Turns colours into QColor and back: system colours go through the active style's table, plain
 * colours split by byte, and clNone becomes transparent.
 */
#include "platform/gui/Graphics.h"

#include "platform/gui/Themes.h"

TColor ColorToRGB(TColor color) {
    if (!IsSystemColor(color))
        return color;
    return TThemeTable::StyleColorToRGB(TThemeTable::ActiveStyleName(), color);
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
