// The cost of the check of the formatting objects on the shapes of text
// whose cost once grew with their square, at two sizes (256 KB and 1 MB):
// a url( repeated in an attribute, a quoted one repeated in a style, a url(
// repeated in a style sheet, a reference allowed repeated in one attribute
// (passed, its picture copied once), many attributes on one element
// (refused at the bound), and elements with as many as the bound allows.
// A cost that grows in a straight line takes four times as long at the
// larger size; one that grew with the square took sixteen.

#include "reports/QVFopReport.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

enum TShape {
    shUrlInAttribute,
    shQuotedUrlInStyle,
    shUrlInStyleSheet,
    shAllowedReferences,
    shAttributes,
    shAttributesAtTheBound
};

QByteArray FormattingObjects(TShape shape, qsizetype size, const QByteArray& pictureUrl) {
    const auto repeated = [&](const QByteArray& piece) {
        return piece.repeated(size / piece.size());
    };
    QByteArray inside;
    switch (shape) {
    case shUrlInAttribute:
        inside = "<svg:rect fill=\"" + repeated("url(") + "\"/>";
        break;
    case shQuotedUrlInStyle:
        inside = "<svg:rect style=\"fill: " + repeated("url('") + "\"/>";
        break;
    case shUrlInStyleSheet:
        inside = "<svg:style>" + repeated("url(") + "</svg:style>";
        break;
    case shAllowedReferences:
        inside = "<svg:rect style=\"" + repeated("fill:url(" + pictureUrl + "#a);") + "\"/>";
        break;
    case shAttributes:
        inside = "<svg:rect";
        for (int i = 0; inside.size() < size; ++i)
            inside += " a" + QByteArray::number(i) + "=\"x\"";
        inside += "/>";
        break;
    case shAttributesAtTheBound:
        while (inside.size() < size) {
            inside += "<svg:rect";
            for (int i = 0; i < 256; ++i)
                inside += " a" + QByteArray::number(i) + "=\"x\"";
            inside += "/>";
        }
        break;
    }
    return "<fo:root xmlns:fo=\"http://www.w3.org/1999/XSL/Format\" "
           "xmlns:svg=\"http://www.w3.org/2000/svg\"><fo:block><svg:svg>" +
           inside + "</svg:svg></fo:block></fo:root>\n";
}

void BM_FopCheck(benchmark::State& state, TShape shape) {
    QTemporaryDir templates;
    const QString picture = templates.filePath(QStringLiteral("chart.svg"));
    QFile file(picture);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\"><linearGradient id=\"a\"/></svg>") <
            0) {
        state.SkipWithError("cannot write the picture");
        return;
    }
    file.close();
    TFopReferences allowed;
    allowed.BaseFolder = templates.path();
    allowed.TemplateFolders << templates.path();
    const QByteArray fo =
        FormattingObjects(shape, state.range(0) * 1024, QUrl::fromLocalFile(picture).toEncoded());
    for (auto _ : state) {
        state.PauseTiming();
        // A run folder of its own each time: the copies are new files.
        QTemporaryDir runFolder;
        state.ResumeTiming();
        try {
            benchmark::DoNotOptimize(
                PrivateFormattingObjects(fo, allowed, runFolder.path(), QStringLiteral("bench")));
        } catch (const Exception&) {
            // Refused, as all but the allowed references are.
        }
    }
    state.SetBytesProcessed(state.iterations() * fo.size());
}

const struct {
    const char* Name;
    TShape Shape;
} Shapes[] = {
    {"UrlInAttribute", shUrlInAttribute},   {"QuotedUrlInStyle", shQuotedUrlInStyle},
    {"UrlInStyleSheet", shUrlInStyleSheet}, {"AllowedReferences", shAllowedReferences},
    {"Attributes", shAttributes},           {"AttributesAtTheBound", shAttributesAtTheBound},
};

// Each shape at both sizes, in kilobytes.
const bool Registered = [] {
    for (const auto& shape : Shapes)
        benchmark::RegisterBenchmark((std::string("BM_FopCheck/") + shape.Name).c_str(),
                                     BM_FopCheck, shape.Shape)
            ->Arg(256)
            ->Arg(1024)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
