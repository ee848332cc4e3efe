#pragma once

// Font files of the program's images folder, made available to the program
// (and to no other) through QFontDatabase::addApplicationFont, until it ends.

#include <QString>
#include <QStringList>

// The images folder of the program tree (<root>/Images beside <root>/bin).
QString StagedImagesFolder();

// Adds a font file and returns its families. A file already added is not added
// again (its families come back). A missing file, or one that is not a font,
// raises EFOpenError naming the file.
QStringList AddFontFile(const QString& fileName);

// Lets go of every font added by AddFontFile (tests).
void RemoveAddedFontsForTests();

// The scoreboard's font, generated at build time from our 5x7 dot table.
inline const QString DotMatrixFontFileName = QStringLiteral("5x7-dot-matrix.ttf");
inline const QString DotMatrixFontFamily = QStringLiteral("5x7 DOT Matrix");
