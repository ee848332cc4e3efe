/*
 * Converts colours to and from six hexadecimal digits and widens the year of the global short date
 * format. The hex parser checks each two-character pair itself, so bad digits raise EConvertError
 * instead of turning into 0.
 */
#include "foundation/QVDateTimeUtils.h"

#include "platform/rtl/SysUtils.h"

#include <cctype>

namespace {

int HexPair(const QString& pair) {
    // The ASCII test comes first because std::isxdigit is defined only for values that fit an
    // unsigned char; a pair shorter than two characters fails too.
    bool ok = pair.size() == 2;
    for (QChar c : pair)
        ok = ok && c.unicode() < 128 && std::isxdigit(c.unicode());
    if (!ok)
        throw EConvertError(Format(QStringLiteral("'%s' is not a valid integer value"),
                                   {QStringLiteral("$") + pair}));
    return pair.toInt(nullptr, 16);
}

} // namespace

QString ColorToHex(TColor color) {
    // Each channel is padded to two digits; e.g. red 10, green 255 and blue 0 give "0AFF00".
    return QStringLiteral("%1%2%3")
        .arg(GetRValue(color), 2, 16, QLatin1Char('0'))
        .arg(GetGValue(color), 2, 16, QLatin1Char('0'))
        .arg(GetBValue(color), 2, 16, QLatin1Char('0'))
        .toUpper();
}

TColor HexToColor(const QString& text) {
    const QString t = Trim(text);
    if (t.size() != 6)
        return 0;
    return RGB(HexPair(t.mid(0, 2)), HexPair(t.mid(2, 2)), HexPair(t.mid(4, 2)));
}

void FixShortDateFormatYear() {
    QString& format = FormatSettings().ShortDateFormat;
    int count = 0;
    qsizetype last = -1;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('y') || format[i] == QLatin1Char('Y')) {
            ++count;
            last = i;
        }
    }
    if (count >= 1 && count <= 3)
        format.insert(last + 1, QString(4 - count, QLatin1Char('y')));
}
