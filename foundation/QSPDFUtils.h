#pragma once

// Show-PDF hooks: one program-wide routine that shows a PDF file, registered
// by the modules that know a viewer, and a test for PDF content in a stream.

#include <QString>

#include <functional>

class TStream;

using TShowPdfProc = std::function<void(const QString& fileName)>;
using TPdfConverterProc = std::function<void(const QString& source, const QString& target,
                                             int option1, int option2, int option3)>;

// Sets the show routine when none is set yet or when forced: the first
// registration wins unless a later one forces.
void RegisterPdfViewer(TShowPdfProc proc, bool force = false);
// Shows the file with the registered routine; nothing when none is set.
void ShowPdfFile(const QString& fileName);

// The conversion hook; nothing in the program sets it.
void SetPdfConverter(TPdfConverterProc proc);
bool PdfConverterAssigned();
// Calls the conversion hook when one is set; nothing otherwise.
void ConvertWithPdfConverter(const QString& source, const QString& target, int option1, int option2,
                             int option3);

// True when the stream begins with "%PDF"; the position is left at the start.
bool IsPdfStream(TStream* stream);
