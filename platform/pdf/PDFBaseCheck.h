#pragma once

// A base PDF comes from outside, and the PDF library reads it without bounds:
// it follows nesting on the stack and unpacks compressed data into memory as
// large as they say. So a base is first opened by a program of our own,
// courtnote-pdfcheck, in a process of its own under limits of stack, memory
// and time; the program loads a base only after that process succeeded with
// the same bytes. Whatever the library does with a hostile file then ends
// that process, never the program.

#include <QByteArray>
#include <QString>

// A larger base is refused before it is read, here and in the check.
constexpr qint64 MaxBasePDFBytes = qint64(64) * 1024 * 1024;

// Where the check program is and what it may take.
struct TPDFBaseCheck {
    QString Program;     // empty: courtnote-pdfcheck in the program's folder
    int MemoryMB = 512;  // what reading the base may add to the process, unpacked data included
    int CpuSeconds = 30; // processor time of the whole process
    int WallMs = 60000;  // time on the clock, after which the process is killed
    // Processor time of the trial itself (loading the base as the merge does,
    // drawing on it and writing it). The program does the same again after
    // the check, where nothing can stop it: this keeps that short.
    int TrialMs = 3000;
};

// Installs the settings and returns the previous ones; the bases that passed
// are forgotten.
TPDFBaseCheck SetPDFBaseCheck(const TPDFBaseCheck& check);

// Runs the check program on a base PDF's bytes and waits for it, asking
// OperationStopped meanwhile: 0 when the base can be used, else the
// TPDFLibraryError that refuses it. Bytes that passed once pass again
// without a new process. The check reads a copy of the bytes in the user's
// private temporary folder, which a check that died left there is removed from.
// text, when given, receives for a check that could not be made the whole
// error text, naming the folder or the check program at fault; a folder's
// (pdfErrCheckFolder) starts with "Error on folder "<folder>": ".
int CheckBasePDF(const QByteArray& bytes, QString* text = nullptr);

// The check program's side.

// Its exit codes besides 0 (the base can be used); a crash or any other code
// means the library crashed on the base.
enum TPDFCheckExit : int {
    pdfCheckDamaged = 20,
    pdfCheckResources = 21,
    pdfCheckMemory = 22,
    pdfCheckTime = 23,
    pdfCheckUnreadable = 24,
    pdfCheckUsage = 25,   // arguments of another build of the program
    pdfCheckThreads = 26, // its threads could not be started
};

// The exit code that carries a TPDFLibraryError.
int PDFCheckExitCode(int error);

// What the check program does with a base, in its own process: loads it as the
// merge does, draws a line of text, a text box and a QR code on its first page
// and writes the document to memory. 0 when all of it worked, else the
// TPDFLibraryError that refuses the base.
int TryBasePDF(const QByteArray& bytes);
