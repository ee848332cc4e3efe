#pragma once

// Colours as hexadecimal text, and the start-up fix that gives the short
// date format a four-digit year.

#include "platform/gui/Graphics.h"

#include <QString>

// Red, green and blue as two upper-case hexadecimal digits each, red first.
QString ColorToHex(TColor color);
// The inverse for a six-character text (blanks around it ignored); any other
// length gives 0. A pair that is not hexadecimal raises EConvertError.
TColor HexToColor(const QString& text);
// Widens a one- to three-letter year of the global short date format to four
// letters, in place; any other format is left alone.
void FixShortDateFormatYear();
