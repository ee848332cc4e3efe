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

// The program's UI font. The design's pixel grid was drawn for "Segoe UI"; of the
// Debian faces this one (fonts-noto-core) has the closest advance widths, so the
// designed captions fit their designed boxes.
inline const QString UiFontFamily = QStringLiteral("Noto Sans Display");
// The family names the design uses for its UI texts.
const QStringList& DesignedUiFamilies();
// Maps every designed UI family to the UI font and makes the UI font the
// application's font, keeping its size. A family the machine really has is
// used as it is (a substitution only stands in for a missing family).
void UseUiFont();

// Lets go of every font added by AddFontFile (tests).
void RemoveAddedFontsForTests();

// The scoreboard's font, generated at build time from our 5x7 dot table.
inline const QString DotMatrixFontFileName = QStringLiteral("5x7-dot-matrix.ttf");
inline const QString DotMatrixFontFamily = QStringLiteral("5x7 DOT Matrix");
