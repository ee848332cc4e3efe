#pragma once

// Layout files of the PDF merge: a tree of named nodes written one per line as
// "Name: value", a node's children on the following lines indented deeper with
// spaces. A node may have a value and children; names repeat and keep file
// order. Not YAML: no flow forms, anchors or multi-line values.
//
//   DefaultFont: Helvetica
//     Size: 9
//   Items:
//     Text:
//       Expression: {Team.Description}

#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>

#include <vector>

// A file that is no layout: the message names the file and the line.
COURTNOTE_EXCEPTION(ELayoutFileError, Exception)

struct TLayoutNode {
    QString Name;
    QString Value;
    std::vector<TLayoutNode> Children;
    int Line = 0; // where it is written in its file, counting from 1

    // The first child of that name (ignoring case); nullptr when there is none.
    const TLayoutNode* Find(const QString& name) const;
};

// Deeper nesting than this is refused: no layout needs it, and a hostile file
// would otherwise cost a stack frame per level.
constexpr int MaxLayoutDepth = 32;

// UTF-8, with or without a byte order mark. Blank lines and lines starting
// with "#" are skipped; a value's outer quotes are removed. A tab in the
// indentation, a line without ":" or without a name, an indentation that
// matches no open level, or nesting deeper than MaxLayoutDepth raises
// ELayoutFileError naming fileName and the line.
TLayoutNode ParseLayout(const QByteArray& bytes, const QString& fileName);
// Raises EFOpenError when the file cannot be read.
TLayoutNode LoadLayoutFile(const QString& fileName);

// Replaces %DATE%, %TIME% and %DATETIME% (any letter case) with the present
// date and time in the user's regional format, as StrToDateTime reads them back.
QString ExpandLayoutMacros(const QString& text);
