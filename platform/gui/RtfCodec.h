#pragma once

// Rich text as RTF for QTextDocument: what the rich-text editor and the
// data-aware rich edit keep in files and fields.
//
// The writer covers what the rich editor makes: fonts and sizes, colour,
// bold, italic and underline, alignment, bullets, the left, right and
// first-line indents, tab stops and line breaks. Its output depends on the
// document alone, so writing a document read back from it gives the same bytes.
//
// The reader takes that and the usual output of other writers (WordPad, Word):
// 8-bit text by its code page, Unicode escapes, old and new list forms.
// Whatever it does not know it skips. Damaged or hostile input (groups nested
// too deep, a text too large, a binary block longer than what is left, groups
// left open) raises ERtfError and leaves the target document untouched.
//
// Measures: indents and tab stops are pixels at 96 dpi in the document and
// twips (1/1440 inch, 15 per pixel) in RTF; font sizes are points in the
// document and half-points in RTF.

#include "platform/rtl/SysUtils.h"

#include <QByteArray>

class QTextDocument;

COURTNOTE_EXCEPTION(ERtfError, EConvertError)

// Limits on RTF read from outside.
constexpr qsizetype RtfMaxSize = 64 * 1024 * 1024;
constexpr int RtfMaxDepth = 256;

// The document as RTF (7-bit text).
QByteArray DocumentToRtf(const QTextDocument& document);

// Replaces the document's content with the RTF text. A text that does not
// begin with "{\rtf" is taken as plain text (UTF-8, else Windows-1252), one
// paragraph per line. Raises ERtfError, with the document unchanged, on input
// that cannot be read.
void RtfToDocument(const QByteArray& rtf, QTextDocument& document);
