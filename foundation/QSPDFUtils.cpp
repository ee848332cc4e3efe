/*
 * Keeps two program-wide hooks, one that shows a PDF file and one that converts it. Each is held
 * in a function-local static, so it exists on first use whatever the order of static
 * initialisation. The setters replace the stored std::function, and callers copy it before
 * calling. A stream test checks the four-byte PDF signature.
 */
#include "foundation/QSPDFUtils.h"

#include "platform/rtl/Classes.h"

namespace {

TShowPdfProc& ShowHook() {
    static TShowPdfProc hook;
    return hook;
}

TPdfConverterProc& ConverterHook() {
    static TPdfConverterProc hook;
    return hook;
}

} // namespace

void RegisterPdfViewer(TShowPdfProc proc, bool force) {
    // An empty std::function tests false, so an empty proc passed with force clears the hook and
    // lets the next unforced registration win.
    if (!ShowHook() || force)
        ShowHook() = std::move(proc);
}

void ShowPdfFile(const QString& fileName) {
    // A copy: the routine may register another one while it runs.
    const TShowPdfProc hook = ShowHook();
    if (hook)
        hook(fileName);
}

void SetPdfConverter(TPdfConverterProc proc) {
    ConverterHook() = std::move(proc);
}

bool PdfConverterAssigned() {
    return bool(ConverterHook());
}

void ConvertWithPdfConverter(const QString& source, const QString& target, int option1, int option2,
                             int option3) {
    // Copied before the call, for the same reason as in ShowPdfFile.
    const TPdfConverterProc hook = ConverterHook();
    if (hook)
        hook(source, target, option1, option2, option3);
}

bool IsPdfStream(TStream* stream) {
    if (!stream)
        return false;
    // Rewinds first so the test reads the first four bytes whatever the earlier position was; a
    // read of fewer than four bytes gives false.
    stream->SetPosition(0);
    char head[4] = {};
    const qint64 read = stream->Read(head, 4);
    stream->SetPosition(0);
    return read == 4 && head[0] == '%' && head[1] == 'P' && head[2] == 'D' && head[3] == 'F';
}
