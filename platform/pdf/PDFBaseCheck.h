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

// Where the check program is and what it may take.
struct TPDFBaseCheck {
    QString Program;     // empty: courtnote-pdfcheck in the program's folder
    int MemoryMB = 512;  // what reading the base may add to the process, unpacked data included
    int CpuSeconds = 30; // processor time
    int WallMs = 60000;  // time on the clock, after which the process is killed
};

// Installs the settings and returns the previous ones; the bases that passed
// are forgotten.
TPDFBaseCheck SetPDFBaseCheck(const TPDFBaseCheck& check);

// Runs the check program on a base PDF's bytes and waits for it, asking
// OperationStopped meanwhile: 0 when the base can be used, else the
// TPDFLibraryError that refuses it. Bytes that passed once pass again
// without a new process.
int CheckBasePDF(const QByteArray& bytes);

// The check program's side.

// Its exit codes besides 0 (the base can be used); a crash or any other code
// means the library crashed on the base.
enum TPDFCheckExit : int {
    pdfCheckDamaged = 20,
    pdfCheckResources = 21,
    pdfCheckMemory = 22,
    pdfCheckTime = 23,
    pdfCheckUnreadable = 24,
    pdfCheckUsage = 25,
};

// The exit code that carries a TPDFLibraryError.
int PDFCheckExitCode(int error);

// What the check program does with a base, in its own process: loads it as the
// merge does, draws a line of text, a text box and a QR code on its first page
// and writes the document to memory. 0 when all of it worked, else the
// TPDFLibraryError that refuses the base.
int TryBasePDF(const QByteArray& bytes);
