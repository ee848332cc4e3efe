#pragma once

// Texts that hold a name of the user's (a team's) among fixed words: a chart
// title "name - Score", a value "name: 12", a caption "NAME: on court". When
// such a text is wider than its room, the name gives way, cut at its end with
// "…" as a chart legend cuts its entries, so that the name's start and the
// fixed words stay readable.

#include <QFontMetrics>
#include <QString>

// before + name + after in at most width pixels: as it is when it fits, else
// with the name cut at its end; when the fixed words alone leave no room for
// the name's first letter and the "…", the whole text cut at its end.
QString ElideNamePart(const QFontMetrics& metrics, const QString& before, const QString& name,
                      const QString& after, int width);

// A format with one "%s" filled with name, fitted in the same way; a format
// without "%s" is cut at its end.
QString ElideFormattedName(const QFontMetrics& metrics, const QString& format, const QString& name,
                           int width);
