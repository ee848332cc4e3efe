// Speed of the RTF codec on about 1 MB of RTF as the rich editor writes it:
// paragraphs of mixed fonts, sizes, colours and styles, bullets, tab stops,
// indents and non-ASCII text; writing the document and reading the RTF back.

#include "platform/gui/RtfCodec.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cstdlib>

namespace {

// The fixture adds pages in batches of 50 until its RTF is at least 1,048,576 bytes, so the final
// size can pass this by up to one batch.
constexpr qsizetype TargetSize = 1024 * 1024;

// An invalid colour, such as a default QColor, sets no foreground, so that text keeps the
// document's default colour.
QTextCharFormat Chars(const char* family, qreal points, bool bold, bool italic, bool underline,
                      QColor color) {
    QTextCharFormat f;
    f.setFontFamilies({QString::fromLatin1(family)});
    f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    if (color.isValid())
        f.setForeground(color);
    return f;
}

// Appends one screenful of formatted text: five paragraphs, two of them bullets.
void AddPage(QTextCursor& cursor, int n) {
    // Both tables are indexed by k % 4, and colors[0] is invalid, so one run in four gets no
    // foreground of its own.
    static const char* const families[] = {"Segoe UI", "Arial", "Times New Roman", "Courier New"};
    static const QColor colors[] = {QColor(), Qt::red, QColor(0, 0x80, 0), Qt::blue};
    // The list is created at p == 2, and p == 3 adds its block to it, so each page's two bullets
    // share one list.
    QTextList* list = nullptr;
    for (int p = 0; p < 5; ++p) {
        QTextBlockFormat block;
        // The first paragraph is centred, the last is justified and the rest are left-aligned.
        block.setAlignment(p == 0 ? Qt::AlignHCenter : p == 4 ? Qt::AlignJustify : Qt::AlignLeft);
        // Paragraph 1 gets a hanging indent: a 20-point margin with its first line pulled back by
        // 10.
        block.setLeftMargin(p == 1 ? 20 : 0);
        block.setTextIndent(p == 1 ? -10 : 0);
        if (p == 4)
            block.setTabPositions({QTextOption::Tab(48, QTextOption::LeftTab),
                                   QTextOption::Tab(200, QTextOption::RightTab)});
        // The block is inserted before any text, so each paragraph, including a page's first,
        // starts a new block.
        cursor.insertBlock(block);
        if (p == 2)
            list = cursor.createList(QTextListFormat::ListDisc);
        else if (p == 3)
            list->add(cursor.block());
        for (int r = 0; r < 6; ++r) {
            // For n = 0, p = 1 and r = 2, k = 3. That gives families[3], size 9 + 3 = 12, bold
            // because 3 % 3 == 0, no italic or underline, and colors[3].
            const int k = n + p + r;
            cursor.insertText(
                QStringLiteral("Quarter %1: the guard scores, è così la partita continua. ").arg(k),
                Chars(families[k % 4], 9 + k % 5, k % 3 == 0, k % 4 == 1, k % 5 == 2,
                      colors[k % 4]));
            // After the fourth run comes a plain Arial 10 run of non-ASCII letters, a tab, a euro
            // sign and a U+2028 line separator.
            if (r == 3)
                cursor.insertText(QStringLiteral("Łódź 東京\t€ 100\u2028"),
                                  Chars("Arial", 10, false, false, false, QColor()));
        }
    }
}

class TRtfFixture {
public:
    TRtfFixture() {
        QTextCursor cursor(&Document);
        // Page numbers n * 50 + i keep growing across batches, so no two pages are formatted alike
        // at the same position. The whole document is written again after each batch to test the
        // size.
        for (int n = 0; Rtf.size() < TargetSize; n += 1) {
            for (int i = 0; i < 50; ++i)
                AddPage(cursor, n * 50 + i);
            Rtf = DocumentToRtf(Document);
        }
    }
    QTextDocument Document;
    QByteArray Rtf;
};

TRtfFixture& Fixture() {
    // The fixture is built on first use, outside any timed loop, and both benchmarks share it.
    static TRtfFixture fixture;
    return fixture;
}

void BM_RtfWrite(benchmark::State& state) {
    const TRtfFixture& fixture = Fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentToRtf(fixture.Document));
    // Each iteration counts the fixture's RTF size, so the rate is in bytes of RTF.
    state.SetBytesProcessed(state.iterations() * fixture.Rtf.size());
    state.counters["rtf_bytes"] = double(fixture.Rtf.size());
}
BENCHMARK(BM_RtfWrite)->Unit(benchmark::kMillisecond);

void BM_RtfRead(benchmark::State& state) {
    const TRtfFixture& fixture = Fixture();
    for (auto _ : state) {
        // A fresh document each iteration keeps the read from adding to the content of the last
        // one.
        QTextDocument document;
        RtfToDocument(fixture.Rtf, document);
        benchmark::DoNotOptimize(document.blockCount());
    }
    state.SetBytesProcessed(state.iterations() * fixture.Rtf.size());
    state.counters["rtf_bytes"] = double(fixture.Rtf.size());
}
BENCHMARK(BM_RtfRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a value the caller already set. This has to come before the
    // QGuiApplication is built.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
