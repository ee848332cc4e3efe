// Any text given to the RTF reader ends in a document or a clear error. A
// document read writes RTF that reads back without error, and writing that
// second document gives the same bytes.

#include "platform/gui/RtfCodec.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Documents need fonts, and fonts an application; it lives until exit.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument document;
    try {
        RtfToDocument(input, document);
    } catch (const ERtfError&) {
        return 0;
    }
    const QByteArray first = DocumentToRtf(document);
    QTextDocument again;
    RtfToDocument(first, again);
    if (DocumentToRtf(again) != first)
        std::abort();
    return 0;
}
