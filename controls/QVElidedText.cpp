/*
 * Fits a name among fixed surrounding words into a pixel width, shortening the name alone while
 * the fixed words leave room for it.
 */
#include "controls/QVElidedText.h"

#include <algorithm>

QString ElideNamePart(const QFontMetrics& metrics, const QString& before, const QString& name,
                      const QString& after, int width) {
    const QString whole = before + name + after;
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    // room goes negative when the fixed words alone are wider than width, so it is clamped to 0
    // before elidedText.
    const int room = width - metrics.horizontalAdvance(before) - metrics.horizontalAdvance(after);
    const QString shortened = metrics.elidedText(name, Qt::ElideRight, std::max(0, room));
    // Qt gives up with an empty text or a lone "…": the name's start is gone.
    if (shortened.size() < 2 || shortened.front() == QChar(0x2026))
        return metrics.elidedText(whole, Qt::ElideRight, std::max(0, width));
    return before + shortened + after;
}

QString ElideFormattedName(const QFontMetrics& metrics, const QString& format, const QString& name,
                           int width) {
    const qsizetype at = format.indexOf(QLatin1String("%s"));
    if (at < 0)
        return metrics.elidedText(format, Qt::ElideRight, std::max(0, width));
    // The two characters of "%s" are skipped: for "%s - Score", before is empty and after is " -
    // Score".
    return ElideNamePart(metrics, format.left(at), name, format.mid(at + 2), width);
}
