// Any bytes given as the base PDF of the PDF export end in a loaded page or
// the library's refusal, never in a crash: what loads takes a line of text
// and a QR code and is written out, as the export does with the form. A base
// is tried by the check program first (a process per input: slow, but what
// is fuzzed is the whole way a base takes into the program).

#include "platform/pdf/PDFBaseCheck.h"
#include "platform/pdf/PDFLibrary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    static const bool checkSet = [] {
        TPDFBaseCheck check;
        check.Program = QStringLiteral(COURTNOTE_PDF_CHECK_PROGRAM);
        SetPDFBaseCheck(check);
        return true;
    }();
    (void)checkSet;
    const QString base = folder.filePath(QStringLiteral("base.pdf"));
    {
        QFile file(base);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const std::unique_ptr<TPDFLibrary> pdf = CreatePodofoPDFLibrary();
    if (!pdf->LoadFromFile(base, QString())) {
        // The file is there and readable: it is refused for what is in it.
        switch (pdf->LastErrorCode()) {
        case pdfErrDamagedFile:
        case pdfErrBaseCrashed:
        case pdfErrBaseTooLarge:
        case pdfErrBaseFileTooLarge:
        case pdfErrBaseTooSlow:
        case pdfErrBaseResources:
            break;
        default:
            std::abort();
        }
        return 0;
    }
    const double height = pdf->PageHeight();
    if (!(height > 0))
        std::abort();
    pdf->SetTextSize(10);
    pdf->DrawText(20, height - 20, QStringLiteral("Dončić 陈伟"));
    pdf->DrawTextBox(20, height - 40, 100, 30, QStringLiteral("a text in a box"), 0);
    pdf->DrawQRCode(20, height - 80, 30, QStringLiteral("code"), 0, 0);
    // A base that loaded is written: the check at loading covers the writing.
    if (!pdf->SaveToFile(folder.filePath(QStringLiteral("out.pdf"))))
        std::abort();
    return 0;
}
