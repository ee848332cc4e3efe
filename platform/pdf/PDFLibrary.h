#pragma once

// The PDF library the merge engine draws with: one page of a loaded PDF, the
// fourteen standard fonts, pictures, text lines and boxes, QR codes and the
// document information. Every call returns an integer, 0 meaning failure;
// LastErrorCode then says why (the codes below). Positions are in points with
// the origin at the page's lower left corner.

#include <QString>

#include <functional>
#include <memory>

// What LastErrorCode gives after a failure. Any other value is a failure the
// library cannot name more closely.
enum TPDFLibraryError : int {
    pdfErrNone = 0,
    pdfErrOther = 1,
    pdfErrInformationKey = 202, // SetInformation with a key outside 1..8
    pdfErrCannotOpenInput = 401,
    pdfErrCannotOpenOutput = 403,
    pdfErrDamagedFile = 409,
    pdfErrFileNotFound = 411,
    // A base PDF refused by the check that opens it in a process of its own.
    pdfErrBaseCrashed = 601,      // reading it crashed the library
    pdfErrBaseTooLarge = 602,     // reading it takes more memory than allowed
    pdfErrBaseTooSlow = 603,      // reading it takes longer than allowed
    pdfErrBaseResources = 604,    // the first page's resources are no dictionary
    pdfErrCheckUnavailable = 605, // the check program cannot be started
    pdfErrStopped = 606,          // the user stopped the operation
    pdfErrBaseFileTooLarge = 607, // larger than MaxBasePDFBytes
    pdfErrCheckFolder = 608,      // the check's copy cannot be written
    pdfErrCheckFailed = 609,      // the check program cannot do its work
};

class TPDFLibrary {
public:
    virtual ~TPDFLibrary() = default;

    // Loads a PDF; its first page becomes the page drawn on. The file is first
    // tried by the check program (PDFBaseCheck.h).
    virtual int LoadFromFile(const QString& fileName, const QString& password) = 0;
    // The height of the page's MediaBox; 0 before a document is loaded.
    virtual double PageHeight() = 0;
    // Reads a JPEG or PNG picture; the id it returns becomes the selected picture.
    virtual int AddImageFromFile(const QString& fileName, int options) = 0;
    // Draws the selected picture with its top left corner at (left, top).
    virtual int DrawImage(double left, double top, double width, double height) = 0;
    // One of the fourteen standard fonts by number (0 Courier ... 13 ZapfDingbats);
    // returns a font id for SelectFont.
    virtual int AddStandardFont(int standardFont) = 0;
    virtual int SelectFont(int fontId) = 0;
    virtual int SetTextSize(double size) = 0;
    // Components 0 to 255.
    virtual int SetTextColor(double red, double green, double blue) = 0;
    // 0 left, 1 centre, 2 right, 3 justified, 4 force justified, 5 last line justified.
    virtual int SetTextAlign(int align) = 0;
    // One line whose baseline is at y; the alignment places it relative to x.
    virtual int DrawText(double x, double y, const QString& text) = 0;
    // Text wrapped in the box whose top left corner is (left, top); vertAlign 0
    // centre, 1 top, 2 bottom, 3 to 5 the same without wrapping, clipped to the box.
    virtual int DrawTextBox(double left, double top, double width, double height,
                            const QString& text, int vertAlign) = 0;
    // A QR code filling the size x size square whose top left corner is
    // (left, top); drawOptions 0 to 3 turn it by 0, 90, 180 or 270 degrees.
    virtual int DrawQRCode(double left, double top, double size, const QString& text,
                           int encodeOptions, int drawOptions) = 0;
    // 1 Author, 2 Title, 3 Subject, 4 Keywords, 5 Creator, 6 Producer,
    // 7 CreationDate, 8 ModDate (the dates as "D:" texts, written as given).
    virtual int SetInformation(int key, const QString& text) = 0;
    // Writes the document; an existing file is replaced only by a complete one.
    virtual int SaveToFile(const QString& fileName) = 0;
    virtual int LastErrorCode() = 0;
    // After a failure whose code's text cannot name the file or folder at
    // fault, the whole error text; else empty.
    virtual QString LastErrorText() { return {}; }
};

// The library on PoDoFo and libqrencode.
std::unique_ptr<TPDFLibrary> CreatePodofoPDFLibrary();

// What the merge engine creates its library with; tests put in a recording fake.
// Installs a factory and returns the previous one; an empty one restores PoDoFo.
using TPDFLibraryFactory = std::function<std::unique_ptr<TPDFLibrary>()>;
TPDFLibraryFactory SetPDFLibraryFactory(TPDFLibraryFactory factory);
std::unique_ptr<TPDFLibrary> CreatePDFLibrary();
