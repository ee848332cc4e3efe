// Any layout file and any game given to the PDF export end in a written PDF
// or a clear error: the merge of the layout's items with the game onto a
// small base PDF, through the real PDF library.
//
// The input is the layout, a NUL, then the game file (XML, or binary when
// that fails); without a NUL there is no game, and references draw nothing.

#include "reports/DebenuQuickPDF.h"

#include "model/MScoring.h"
#include "platform/pdf/PDFBaseCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

// A blank A5 page, as small as a base PDF gets.
const char BasePdf[] = "%PDF-1.4\n"
                       "1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n"
                       "2 0 obj\n<</Type/Pages/Kids[3 0 R]/Count 1>>\nendobj\n"
                       "3 0 obj\n<</Type/Page/Parent 2 0 R/MediaBox[0 0 420 595]>>\nendobj\n"
                       "xref\n0 4\n0000000000 65535 f \n0000000009 00000 n \n"
                       "0000000054 00000 n \n0000000105 00000 n \n"
                       "trailer\n<</Size 4/Root 1 0 R>>\nstartxref\n170\n%%EOF\n";

void WriteFile(const QString& name, QByteArrayView bytes) {
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(bytes.data(), bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    static const QString base = [] {
        // The base is tried by the check program once; it passes from then on.
        TPDFBaseCheck check;
        check.Program = QStringLiteral(COURTNOTE_PDF_CHECK_PROGRAM);
        SetPDFBaseCheck(check);
        const QString name = folder.filePath(QStringLiteral("base.pdf"));
        WriteFile(name, QByteArrayView(BasePdf, qsizetype(sizeof(BasePdf) - 1)));
        return name;
    }();
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype nul = input.indexOf('\0');
    const QString layout = folder.filePath(QStringLiteral("fuzz.layout"));
    WriteFile(layout, nul < 0 ? input : input.first(nul));

    TInstantRef<TCNGame> game;
    if (nul >= 0) {
        const QByteArray gameBytes = input.sliced(nul + 1).toByteArray();
        game = CreateCNObject<TCNGame>();
        try {
            game->LoadFromBytes(gameBytes, TInstantStreamFormat::sfXML);
        } catch (const Exception&) {
            try {
                game->LoadFromBytes(gameBytes, TInstantStreamFormat::sfBinary);
            } catch (const Exception&) {
                return 0;
            }
        }
        game->Team()->RecalcTotals();
        game->Opponents()->RecalcTotals();
    }
    const QString output = folder.filePath(QStringLiteral("out.pdf"));
    try {
        TMergePDFEngine engine;
        engine.MergePDF(output, layout, base, game.get(), folder.path() + QLatin1Char('/'));
    } catch (const Exception&) {
        return 0; // a clear error: the layout's, the library's or a picture's
    }
    if (!QFile::exists(output))
        std::abort();
    return 0;
}
