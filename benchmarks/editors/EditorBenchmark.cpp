// Speed of opening about 1 MB of RTF in the rich-text editor as the
// data-aware rich edit does: the window made, the text read into its editor
// and its controls refreshed; and the same with the window shown, which lays
// the whole text out. Offscreen unless QT_QPA_PLATFORM says otherwise.

#include "controls/FRichEditor.h"
#include "platform/gui/RtfCodec.h"
#include "platform/ui/Application.h"

#include <benchmark/benchmark.h>

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cstdlib>

namespace {

constexpr qsizetype TargetSize = 1024 * 1024;

// Paragraphs of mixed fonts, sizes, colours and styles, with bullets and
// indents, as game notes are written.
QByteArray MakeRtf() {
    static const char* const families[] = {"Segoe UI", "Arial", "Times New Roman"};
    static const QColor colors[] = {QColor(), Qt::red, QColor(0, 0x80, 0), Qt::blue};
    QTextDocument document;
    QTextCursor cursor(&document);
    QByteArray rtf;
    for (int n = 0; rtf.size() < TargetSize; ++n) {
        for (int p = 0; p < 200; ++p) {
            QTextBlockFormat block;
            block.setAlignment(p % 7 == 0 ? Qt::AlignHCenter : Qt::AlignLeft);
            block.setLeftMargin(p % 5 == 1 ? 24 : 0);
            block.setTextIndent(p % 5 == 1 ? -12 : 0);
            cursor.insertBlock(block);
            if (p % 6 == 2)
                cursor.createList(QTextListFormat::ListDisc);
            for (int r = 0; r < 5; ++r) {
                const int k = n + p + r;
                QTextCharFormat chars;
                chars.setFontFamilies({QString::fromLatin1(families[k % 3])});
                chars.setFontPointSize(9 + k % 4);
                chars.setFontWeight(k % 3 == 0 ? QFont::Bold : QFont::Normal);
                chars.setFontItalic(k % 4 == 1);
                chars.setFontUnderline(k % 5 == 2);
                if (colors[k % 4].isValid())
                    chars.setForeground(colors[k % 4]);
                cursor.insertText(
                    QString::fromUtf8("Quarter %1: the guard scores, è così la partita va. ")
                        .arg(k),
                    chars);
            }
        }
        rtf = DocumentToRtf(document);
    }
    return rtf;
}

const QByteArray& Rtf() {
    static const QByteArray rtf = MakeRtf();
    return rtf;
}

void BM_OpenRtfInRichEditor(benchmark::State& state) {
    const QByteArray& rtf = Rtf();
    for (auto _ : state) {
        const auto form = CreateForm<TfmRichEditor>();
        RtfToDocument(rtf, *form->Editor->document());
        form->SelectionChange();
        benchmark::DoNotOptimize(form->Editor->document()->blockCount());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
    state.counters["rtf_bytes"] = double(rtf.size());
}
BENCHMARK(BM_OpenRtfInRichEditor)->Unit(benchmark::kMillisecond);

void BM_OpenAndShowRtfInRichEditor(benchmark::State& state) {
    const QByteArray& rtf = Rtf();
    for (auto _ : state) {
        const auto form = CreateForm<TfmRichEditor>();
        form->resize(800, 600);
        RtfToDocument(rtf, *form->Editor->document());
        form->SelectionChange();
        form->show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(form->Editor->document()->pageCount());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
    state.counters["rtf_bytes"] = double(rtf.size());
}
BENCHMARK(BM_OpenAndShowRtfInRichEditor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
