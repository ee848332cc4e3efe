#include "platform/pdf/PDFLibrary.h"

#include "platform/pdf/PDFBaseCheck.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <podofo/podofo.h>
#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace PoDoFo;

namespace {

// The faces for what WinAnsi cannot hold: DejaVu Sans (fonts-dejavu-core) and,
// for the characters it lacks (Chinese, Japanese, Korean), Droid Sans Fallback
// (fonts-droid-fallback), which has no bold face: its bold is drawn with a
// stroke. (The collections of the other CJK fonts cannot be subset.)
constexpr const char* DejaVuSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* DejaVuSansBoldFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* CjkFontFile = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// The PostScript names of the standard fonts, in the numbering of AddStandardFont.
constexpr const char* StandardFontNames[14] = {
    "Courier",     "Courier-Bold",   "Courier-BoldOblique",   "Courier-Oblique",
    "Helvetica",   "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",          "Times-BoldItalic",
    "Symbol",      "ZapfDingbats"};

// The characters WinAnsi holds besides Latin-1's printable ones.
constexpr char16_t WinAnsiExtras[] = u"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ";

bool IsWinAnsi(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF) || u == '\t')
            continue;
        if (std::u16string_view(WinAnsiExtras).find(u) == std::u16string_view::npos)
            return false;
    }
    return true;
}

// The bold ones among the standard fonts, by number.
bool IsBoldStandard(int number) {
    return number == 1 || number == 2 || number == 5 || number == 6 || number == 9 || number == 11;
}

// With its length: a NUL inside must not end the text.
PdfString ToPdfString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return PdfString(reinterpret_cast<const pdf_utf8*>(utf8.constData()), pdf_long(utf8.size()));
}

// What a text draws: control characters have no glyph and would only end
// the text (a NUL) or show as boxes. Tabs stay, as line breaks do in boxes.
QString Drawable(const QString& text, bool keepLineBreaks) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 || u == '\t' || (keepLineBreaks && (u == '\n' || u == '\r')))
            result += c;
    }
    return result;
}

class TPodofoPDFLibrary final : public TPDFLibrary {
public:
    // checkInChild: a base PDF is tried by the check program before it is loaded.
    explicit TPodofoPDFLibrary(bool checkInChild) : FCheckInChild(checkInChild) {
        PdfError::EnableLogging(false);
        PdfError::EnableDebug(false);
    }
    ~TPodofoPDFLibrary() override {
        // The painter must let go of its canvas before the document goes.
        if (FPainter) {
            try {
                FPainter->FinishPage();
            } catch (const PdfError&) {
                // Nothing is kept of an unsaved drawing.
            }
        }
    }

    int LoadFromFile(const QString& fileName, const QString& password) override;
    double PageHeight() override { return FPage ? FPageHeight : 0; }
    int AddImageFromFile(const QString& fileName, int options) override;
    int DrawImage(double left, double top, double width, double height) override;
    int AddStandardFont(int standardFont) override;
    int SelectFont(int fontId) override;
    int SetTextSize(double size) override;
    int SetTextColor(double red, double green, double blue) override;
    int SetTextAlign(int align) override;
    int DrawText(double x, double y, const QString& text) override;
    int DrawTextBox(double left, double top, double width, double height, const QString& text,
                    int vertAlign) override;
    int DrawQRCode(double left, double top, double size, const QString& text, int encodeOptions,
                   int drawOptions) override;
    int SetInformation(int key, const QString& text) override;
    int SaveToFile(const QString& fileName) override;
    int LastErrorCode() override { return FLastError; }
    QString LastErrorText() override { return FLastErrorText; }

    // Loads a base PDF from its bytes, in this process.
    int LoadFromBytes(const QByteArray& bytes);
    // The document as SaveToFile writes it, the overlay laid on its page.
    int WriteToMemory(QByteArray& bytes);

private:
    bool FCheckInChild = true;
    std::unique_ptr<PdfMemDocument> FDocument;
    PdfPage* FPage = nullptr;
    double FPageHeight = 0;
    // Everything is drawn into one form laid over the page, so the state the
    // page's own content leaves (a flipped or scaled matrix, a clip) never
    // moves what is drawn.
    std::unique_ptr<PdfXObject> FOverlay;
    bool FOverlayLaid = false; // the page shows the overlay
    std::unique_ptr<PdfPainter> FPainter;
    // The wrappers; the objects they wrap belong to the document.
    std::vector<std::unique_ptr<PdfImage>> FImages;
    PdfImage* FSelectedImage = nullptr;
    int FFontNumber = 4; // Helvetica until a font is chosen
    // The faces beside the standard fonts, made on first use; the document owns them.
    struct TFallbackFonts {
        PdfFont* Sans[2] = {nullptr, nullptr}; // regular, bold
        PdfFont* Cjk = nullptr;
        bool CjkTried = false;
    } FFonts;
    double FTextSize = 12;
    int FRed = 0, FGreen = 0, FBlue = 0;
    int FAlign = 0;
    int FLastError = pdfErrNone;
    QString FLastErrorText;

    int Fail(int code, const QString& text = {}) {
        FLastError = code;
        FLastErrorText = text;
        return 0;
    }
    PdfPainter* Painter();
    // The font of each character of a text: the standard font of the current
    // number when it can carry the whole text, else DejaVu Sans (bold for a
    // bold number), and for a character DejaVu lacks the CJK face when that
    // has it. Each character's advance at the current size goes to advances.
    std::vector<PdfFont*> FontsFor(const QString& text, std::vector<double>& advances);
    PdfFont* SansFont(bool bold);
    PdfFont* CjkFont();
    double TextWidth(PdfFont* font, QStringView text) const;
    // Draws text[from, to) from (x, baseline), a run of characters of one font at a time.
    void DrawRuns(double x, double baseline, const QString& text,
                  const std::vector<PdfFont*>& fonts, qsizetype from, qsizetype to);
    void LayOverlayOnPage();
};

int TPodofoPDFLibrary::LoadFromFile(const QString& fileName, const QString& password) {
    Q_UNUSED(password);
    const QFileInfo info(fileName);
    if (!info.isFile())
        return Fail(pdfErrFileNotFound);
    // A base costs the merge in proportion to its size, at least; a larger
    // one is not even read (nor one that grew meanwhile).
    if (info.size() > MaxBasePDFBytes)
        return Fail(pdfErrBaseFileTooLarge);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(pdfErrCannotOpenInput);
    const QByteArray bytes = file.read(MaxBasePDFBytes + 1);
    if (bytes.size() > MaxBasePDFBytes)
        return Fail(pdfErrBaseFileTooLarge);
    if (FCheckInChild) {
        QString text;
        if (const int refused = CheckBasePDF(bytes, &text))
            return Fail(refused, text);
    }
    return LoadFromBytes(bytes);
}

// The resources of a page: none, or a dictionary whose XObject entry (where
// the overlay is named) is none or a dictionary.
bool UsableResources(PdfVecObjects& objects, const PdfObject* resources) {
    if (!resources)
        return true;
    if (!resources->IsDictionary())
        return false;
    const PdfObject* xobjects = resources->GetDictionary().GetKey("XObject");
    if (xobjects && xobjects->IsReference())
        xobjects = objects.GetObject(xobjects->GetReference());
    return !xobjects || xobjects->IsDictionary();
}

int TPodofoPDFLibrary::LoadFromBytes(const QByteArray& bytes) {
    auto document = std::make_unique<PdfMemDocument>();
    PdfPage* page = nullptr;
    double height = 0;
    // Everything the merge will need of the document is read here, so that a
    // damaged base is refused as such and not later as a failure to draw or
    // to write the output: its first page, the page's size and resources,
    // and all its objects.
    try {
        document->LoadFromBuffer(bytes.constData(), long(bytes.size()));
        if (document->GetPageCount() < 1 || !(page = document->GetPage(0)))
            return Fail(pdfErrDamagedFile);
        const PdfRect box = page->GetMediaBox();
        height = box.GetHeight();
        if (!std::isfinite(box.GetLeft()) || !std::isfinite(box.GetBottom()) ||
            !(box.GetWidth() > 0) || !(height > 0) || box.GetWidth() > 1e6 || height > 1e6)
            return Fail(pdfErrDamagedFile);
        if (!UsableResources(document->GetObjects(), page->GetResources()))
            return Fail(pdfErrBaseResources);
        PdfOutputDevice counter; // counts what would be written
        document->Write(&counter);
    } catch (const PdfError& e) {
        return Fail(e.GetError() == ePdfError_OutOfMemory ? pdfErrBaseTooLarge : pdfErrDamagedFile);
    } catch (const std::bad_alloc&) {
        return Fail(pdfErrBaseTooLarge);
    } catch (const std::exception&) {
        return Fail(pdfErrDamagedFile);
    }
    if (FPainter) {
        try {
            FPainter->FinishPage();
        } catch (const PdfError&) {
            // The earlier drawing is dropped with its document.
        }
    }
    FPainter.reset();
    FImages.clear();
    FOverlay.reset();
    FOverlayLaid = false;
    FPage = page;
    FPageHeight = height;
    FSelectedImage = nullptr;
    FFonts = {};
    FDocument = std::move(document);
    return 1;
}

PdfPainter* TPodofoPDFLibrary::Painter() {
    if (!FPage)
        return nullptr;
    if (!FPainter) {
        try {
            if (!FOverlay)
                FOverlay = std::make_unique<PdfXObject>(FPage->GetMediaBox(), FDocument.get());
            auto painter = std::make_unique<PdfPainter>();
            painter->SetPage(FOverlay.get());
            const PdfRect box = FOverlay->GetPageSize();
            // The overlay's own origin is the MediaBox's lower left corner.
            painter->SetTransformationMatrix(1, 0, 0, 1, -box.GetLeft(), -box.GetBottom());
            FPainter = std::move(painter);
        } catch (const PdfError&) {
            return nullptr;
        }
    }
    return FPainter.get();
}

int TPodofoPDFLibrary::AddImageFromFile(const QString& fileName, int options) {
    Q_UNUSED(options);
    if (!FDocument)
        return Fail(pdfErrOther);
    if (!QFileInfo(fileName).isFile())
        return Fail(pdfErrFileNotFound);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(pdfErrCannotOpenInput);
    const QByteArray bytes = file.readAll();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    try {
        auto image = std::make_unique<PdfImage>(FDocument.get());
        if (bytes.startsWith("\xFF\xD8"))
            image->LoadFromJpegData(data, bytes.size());
        else if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
            image->LoadFromPngData(data, bytes.size());
        else
            return Fail(pdfErrDamagedFile);
        FSelectedImage = image.get();
        FImages.push_back(std::move(image));
        return int(FImages.size());
    } catch (const PdfError&) {
        return Fail(pdfErrDamagedFile);
    }
}

int TPodofoPDFLibrary::DrawImage(double left, double top, double width, double height) {
    PdfPainter* painter = Painter();
    if (!painter || !FSelectedImage || FSelectedImage->GetWidth() <= 0 ||
        FSelectedImage->GetHeight() <= 0)
        return Fail(pdfErrOther);
    painter->DrawImage(left, top - height, FSelectedImage, width / FSelectedImage->GetWidth(),
                       height / FSelectedImage->GetHeight());
    return 1;
}

int TPodofoPDFLibrary::AddStandardFont(int standardFont) {
    if (standardFont < 0 || standardFont > 13)
        return Fail(pdfErrOther);
    return standardFont + 1;
}

int TPodofoPDFLibrary::SelectFont(int fontId) {
    if (fontId < 1 || fontId > 14)
        return Fail(pdfErrOther);
    FFontNumber = fontId - 1;
    return 1;
}

int TPodofoPDFLibrary::SetTextSize(double size) {
    if (!(size > 0) || size > 10000)
        return Fail(pdfErrOther);
    FTextSize = size;
    return 1;
}

int TPodofoPDFLibrary::SetTextColor(double red, double green, double blue) {
    const auto component = [](double v) { return std::isfinite(v) && v >= 0 && v <= 255; };
    if (!component(red) || !component(green) || !component(blue))
        return Fail(pdfErrOther);
    FRed = int(red);
    FGreen = int(green);
    FBlue = int(blue);
    return 1;
}

int TPodofoPDFLibrary::SetTextAlign(int align) {
    if (align < 0 || align > 5)
        return Fail(pdfErrOther);
    FAlign = align;
    return 1;
}

PdfFont* TPodofoPDFLibrary::SansFont(bool bold) {
    PdfFont*& font = FFonts.Sans[bold ? 1 : 0];
    if (!font)
        font = FDocument->CreateFontSubset("DejaVu Sans", bold, false, false,
                                           PdfEncodingFactory::GlobalIdentityEncodingInstance(),
                                           bold ? DejaVuSansBoldFile : DejaVuSansFile);
    return font;
}

PdfFont* TPodofoPDFLibrary::CjkFont() {
    // A set-up without the face draws those characters in DejaVu Sans, as boxes.
    if (!FFonts.CjkTried) {
        FFonts.CjkTried = true;
        if (QFileInfo(QString::fromLatin1(CjkFontFile)).isFile())
            FFonts.Cjk = FDocument->CreateFontSubset(
                "Droid Sans Fallback", false, false, false,
                PdfEncodingFactory::GlobalIdentityEncodingInstance(), CjkFontFile);
    }
    return FFonts.Cjk;
}

std::vector<PdfFont*> TPodofoPDFLibrary::FontsFor(const QString& text,
                                                  std::vector<double>& advances) {
    std::vector<PdfFont*> fonts(size_t(text.size()), nullptr);
    PdfFont* standard = nullptr;
    if (FFontNumber >= 12 || IsWinAnsi(text))
        standard = FDocument->CreateFont(StandardFontNames[FFontNumber], false,
                                         PdfEncodingFactory::GlobalWinAnsiEncodingInstance(),
                                         PdfFontCache::eFontCreationFlags_AutoSelectBase14, false);
    if (standard) {
        std::fill(fonts.begin(), fonts.end(), standard);
    } else {
        PdfFont* sans = SansFont(IsBoldStandard(FFontNumber));
        if (!sans)
            return {};
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            char32_t code = c.unicode();
            const bool pair =
                c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            if (pair)
                code = QChar::surrogateToUcs4(c, text[i + 1]);
            PdfFont* font = sans;
            if (code > 0x20 && sans->GetFontMetrics()->GetGlyphId(long(code)) == 0)
                if (PdfFont* cjk = CjkFont(); cjk && cjk->GetFontMetrics()->GetGlyphId(long(code)))
                    font = cjk;
            fonts[size_t(i)] = font;
            if (pair)
                fonts[size_t(++i)] = font;
        }
    }
    advances.assign(size_t(text.size()), 0);
    for (qsizetype i = 0; i < text.size(); ++i) {
        fonts[size_t(i)]->SetFontSize(float(FTextSize));
        advances[size_t(i)] = TextWidth(fonts[size_t(i)], QStringView(text).sliced(i, 1));
    }
    return fonts;
}

double TPodofoPDFLibrary::TextWidth(PdfFont* font, QStringView text) const {
    std::vector<pdf_utf16be> be;
    be.reserve(size_t(text.size()) + 1);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        be.push_back(pdf_utf16be(((u & 0xFF) << 8) | (u >> 8)));
    }
    be.push_back(0);
    return font->GetFontMetrics()->StringWidth(be.data(), unsigned(text.size()));
}

void TPodofoPDFLibrary::DrawRuns(double x, double baseline, const QString& text,
                                 const std::vector<PdfFont*>& fonts, qsizetype from, qsizetype to) {
    const bool bold = IsBoldStandard(FFontNumber);
    while (from < to) {
        PdfFont* font = fonts[size_t(from)];
        qsizetype end = from + 1;
        while (end < to && fonts[size_t(end)] == font)
            ++end;
        const QString run = text.mid(from, end - from);
        font->SetFontSize(float(FTextSize));
        FPainter->SetFont(font);
        FPainter->SetColor(FRed / 255.0, FGreen / 255.0, FBlue / 255.0);
        // The CJK face has no bold of its own: bold is its outline stroked too.
        const bool stroke = bold && font == FFonts.Cjk;
        if (stroke) {
            FPainter->Save();
            FPainter->SetStrokingColor(FRed / 255.0, FGreen / 255.0, FBlue / 255.0);
            FPainter->SetStrokeWidth(FTextSize / 30);
            FPainter->SetTextRenderingMode(ePdfTextRenderingMode_FillAndStroke);
        }
        FPainter->DrawText(x, baseline, ToPdfString(run));
        if (stroke) {
            FPainter->SetTextRenderingMode(ePdfTextRenderingMode_Fill);
            FPainter->Restore();
        }
        x += TextWidth(font, run);
        from = end;
    }
}

int TPodofoPDFLibrary::DrawText(double x, double y, const QString& text) {
    PdfPainter* painter = Painter();
    if (!painter)
        return Fail(pdfErrOther);
    try {
        const QString drawn = Drawable(text, false);
        std::vector<double> advances;
        const std::vector<PdfFont*> fonts = FontsFor(drawn, advances);
        if (fonts.size() != size_t(drawn.size()))
            return Fail(pdfErrOther);
        double width = 0;
        for (const double a : advances)
            width += a;
        if (FAlign == 1)
            x -= width / 2;
        else if (FAlign == 2)
            x -= width;
        DrawRuns(x, y, drawn, fonts, 0, drawn.size());
    } catch (const PdfError&) {
        return Fail(pdfErrOther);
    }
    return 1;
}

// Lines of a text box: each paragraph broken at spaces into lines no wider
// than the box (a word wider than the box alone on its line, broken by
// characters), or, without wrapping, one line per paragraph. Words are
// ranges of the text; advances holds each character's width. Linear in the
// text's length.
struct TBoxWord {
    qsizetype From, To;
    double Width;
};
struct TBoxLine {
    std::vector<TBoxWord> Words;
    bool EndsParagraph = false;
};

std::vector<TBoxLine> BreakLines(const QString& text, const std::vector<double>& advances,
                                 double width, double space, bool wrap) {
    std::vector<TBoxLine> lines;
    TBoxLine line;
    double used = 0;
    const auto endLine = [&](bool paragraph) {
        line.EndsParagraph = paragraph;
        lines.push_back(std::move(line));
        line = {};
        used = 0;
    };
    const auto add = [&](const TBoxWord& word) {
        if (wrap && !line.Words.empty() && used + space + word.Width > width)
            endLine(false);
        used += (line.Words.empty() ? 0 : space) + word.Width;
        line.Words.push_back(word);
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i <= n) {
        if (i == n || text[i] == u'\n') {
            endLine(true);
            ++i;
            continue;
        }
        if (text[i] == u' ') {
            ++i;
            continue;
        }
        TBoxWord word{i, i, 0};
        while (word.To < n && text[word.To] != u' ' && text[word.To] != u'\n')
            word.Width += advances[size_t(word.To++)];
        i = word.To;
        if (!wrap || word.Width <= width) {
            add(word);
            continue;
        }
        // Too wide: pieces as wide as the box each on a line of its own, the
        // rest going on as a word; a piece holds a character at least.
        if (!line.Words.empty())
            endLine(false);
        qsizetype from = word.From;
        while (from < word.To) {
            qsizetype to = from + 1;
            double w = advances[size_t(from)];
            while (to < word.To && w + advances[size_t(to)] <= width)
                w += advances[size_t(to++)];
            if (to == word.To) {
                add({from, to, w});
                break;
            }
            line.Words.push_back({from, to, w});
            endLine(false);
            from = to;
        }
    }
    return lines;
}

// Where a line too wide for its box gives way to "…": after character To
// (exclusive) of its word Word, Width from the line's start. The cut falls
// between two graphemes (never inside a pair of surrogates or before an
// accent), the furthest along that leaves room for the "…"; before the
// line's first character when none does.
struct TBoxCut {
    size_t Word = 0;
    qsizetype To = 0;
    double Width = 0;
};

TBoxCut CutLine(const TBoxLine& line, const std::vector<double>& advances, double space,
                double room, QTextBoundaryFinder& graphemes) {
    TBoxCut cut{0, line.Words.empty() ? 0 : line.Words.front().From, 0};
    double x = 0;
    for (size_t w = 0; w < line.Words.size(); ++w) {
        const TBoxWord& word = line.Words[w];
        if (w > 0)
            x += space;
        for (qsizetype i = word.From; i < word.To; ++i) {
            x += advances[size_t(i)];
            if (x > room)
                return cut;
            graphemes.setPosition(i + 1);
            if (i + 1 == word.To || graphemes.isAtBoundary())
                cut = {w, i + 1, x};
        }
    }
    return cut;
}

int TPodofoPDFLibrary::DrawTextBox(double left, double top, double width, double height,
                                   const QString& text, int vertAlign) {
    PdfPainter* painter = Painter();
    if (!painter || vertAlign < 0 || vertAlign > 5)
        return Fail(pdfErrOther);
    try {
        QString drawn = Drawable(text, true);
        drawn.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        std::vector<double> advances;
        const std::vector<PdfFont*> fonts = FontsFor(drawn, advances);
        if (fonts.size() != size_t(drawn.size()))
            return Fail(pdfErrOther);
        // A space's width in the font the text is written in (the first one).
        PdfFont* textFont = fonts.empty() ? SansFont(false) : fonts.front();
        if (!textFont)
            return Fail(pdfErrOther);
        textFont->SetFontSize(float(FTextSize));
        const double space = TextWidth(textFont, u" ");
        const bool wrap = vertAlign < 3;
        const std::vector<TBoxLine> lines = BreakLines(drawn, advances, width, space, wrap);
        const PdfFontMetrics* metrics = textFont->GetFontMetrics();
        // The standard fonts' metrics give the bare size: lines get the usual 120 %.
        const double lineHeight = std::max(metrics->GetLineSpacing(), 1.2 * FTextSize);
        const double ascent = metrics->GetAscent();
        const double block = lineHeight * double(lines.size());
        double firstTop = top; // top of the first line
        // A block taller than the box starts at its top: the beginning is what shows.
        if (block <= height) {
            switch (vertAlign % 3) {
            case 0:
                firstTop = top - (height - block) / 2;
                break;
            case 2:
                firstTop = top - height + block;
                break;
            default:
                break;
            }
        }
        // A line that does not fit its box without wrapping ends with "…":
        // in the text's font, or, for text starting in the CJK face (which
        // lacks it), in DejaVu Sans as the rest of such text.
        const QString ellipsis(QChar(0x2026));
        PdfFont* ellipsisFont =
            textFont == FFonts.Cjk ? SansFont(IsBoldStandard(FFontNumber)) : textFont;
        if (!ellipsisFont)
            return Fail(pdfErrOther);
        ellipsisFont->SetFontSize(float(FTextSize));
        const double ellipsisWidth = TextWidth(ellipsisFont, ellipsis);
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, drawn);
        painter->Save();
        // Whatever does not fit is cut at the box's edges.
        painter->SetClipRect(left, top - height, width, height);
        for (size_t i = 0; i < lines.size(); ++i) {
            const double lineTop = firstTop - double(i) * lineHeight;
            // Below the box, or for wrapped text partly below it: a line is
            // shown whole or not at all, but the first one is always shown.
            if (lineTop < top - height || (wrap && i > 0 && lineTop - lineHeight < top - height))
                break;
            const TBoxLine& line = lines[i];
            const double baseline = lineTop - ascent;
            double natural = 0;
            for (const TBoxWord& word : line.Words)
                natural += word.Width;
            natural += space * double(line.Words.empty() ? 0 : line.Words.size() - 1);
            // Its start stays, cut on a whole character: no letter is halved
            // at the box's edge, nor runs into what stands beside the box.
            const bool elide = !wrap && natural > width;
            TBoxCut cut;
            if (elide) {
                cut = CutLine(line, advances, space, width - ellipsisWidth, graphemes);
                natural = cut.Width + ellipsisWidth;
            }
            const bool lastOfBox = i + 1 == lines.size();
            const bool justify = wrap && line.Words.size() > 1 &&
                                 ((FAlign == 3 && !line.EndsParagraph) || FAlign == 4 ||
                                  (FAlign == 5 && (!line.EndsParagraph || lastOfBox)));
            double x = left;
            double gap = space;
            if (justify)
                gap = space + (width - natural) / double(line.Words.size() - 1);
            else if (FAlign == 1)
                x = left + (width - natural) / 2;
            else if (FAlign == 2)
                x = left + width - natural;
            // What the box cuts off is not written at all: words past its
            // right edge, the characters of a word from there on.
            const double right = left + width;
            const double lineStart = x;
            for (size_t w = 0; w < line.Words.size(); ++w) {
                const TBoxWord& word = line.Words[w];
                if (x >= right || (elide && w > cut.Word))
                    break;
                const qsizetype last = elide && w == cut.Word ? cut.To : word.To;
                if (x + word.Width > left) {
                    qsizetype to = word.From;
                    for (double end = x; to < last && end < right; ++to)
                        end += advances[size_t(to)];
                    if (to < last && drawn[to].isLowSurrogate())
                        ++to;
                    DrawRuns(x, baseline, drawn, fonts, word.From, to);
                }
                x += word.Width + gap;
            }
            if (elide)
                DrawRuns(lineStart + cut.Width, baseline, ellipsis, {ellipsisFont}, 0, 1);
        }
        painter->Restore();
    } catch (const PdfError&) {
        return Fail(pdfErrOther);
    }
    return 1;
}

int TPodofoPDFLibrary::DrawQRCode(double left, double top, double size, const QString& text,
                                  int encodeOptions, int drawOptions) {
    Q_UNUSED(encodeOptions);
    PdfPainter* painter = Painter();
    if (!painter || !(size > 0) || drawOptions < 0 || drawOptions > 3 || text.isEmpty())
        return Fail(pdfErrOther);
    const QByteArray utf8 = text.toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(utf8.size()),
                          reinterpret_cast<const unsigned char*>(utf8.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return Fail(pdfErrOther);
    const int n = code->width;
    const double module = size / n;
    // Module (row, col) of the symbol lands at (row, col) of the square once turned.
    const auto place = [&](int row, int col, int& r, int& c) {
        switch (drawOptions) {
        case 1: // 90 degrees counter-clockwise
            r = n - 1 - col;
            c = row;
            break;
        case 2:
            r = n - 1 - row;
            c = n - 1 - col;
            break;
        case 3:
            r = col;
            c = n - 1 - row;
            break;
        default:
            r = row;
            c = col;
        }
    };
    std::vector<char> dark(size_t(n) * size_t(n), 0);
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col) {
            int r = 0, c = 0;
            place(row, col, r, c);
            dark[size_t(r) * size_t(n) + size_t(c)] =
                char(code->data[size_t(row) * size_t(n) + size_t(col)] & 1);
        }
    painter->Save();
    painter->SetColor(0, 0, 0);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n;) {
            if (!dark[size_t(r) * size_t(n) + size_t(c)]) {
                ++c;
                continue;
            }
            int end = c;
            while (end < n && dark[size_t(r) * size_t(n) + size_t(end)])
                ++end;
            painter->Rectangle(left + c * module, top - (r + 1) * module, (end - c) * module,
                               module);
            c = end;
        }
    }
    painter->Fill();
    painter->Restore();
    return 1;
}

int TPodofoPDFLibrary::SetInformation(int key, const QString& text) {
    if (!FDocument)
        return Fail(pdfErrOther);
    if (key < 1 || key > 8)
        return Fail(pdfErrInformationKey);
    PdfInfo* info = FDocument->GetInfo();
    const PdfString value = ToPdfString(text);
    switch (key) {
    case 1:
        info->SetAuthor(value);
        break;
    case 2:
        info->SetTitle(value);
        break;
    case 3:
        info->SetSubject(value);
        break;
    case 4:
        info->SetKeywords(value);
        break;
    case 5:
        info->SetCreator(value);
        break;
    case 6:
        info->SetProducer(value);
        break;
    default: {
        // Dates go in as written: "D:" and the digits, never reformatted.
        const QByteArray latin = text.toLatin1();
        info->GetObject()->GetDictionary().AddKey(key == 7 ? "CreationDate" : "ModDate",
                                                  PdfString(latin.constData()));
    }
    }
    return 1;
}

void TPodofoPDFLibrary::LayOverlayOnPage() {
    // The page's content is wrapped in q ... Q so that the overlay starts from
    // the page's initial state, then the overlay is drawn.
    PdfVecObjects* objects = &FDocument->GetObjects();
    PdfDictionary& page = FPage->GetObject()->GetDictionary();
    PdfArray contents;
    PdfObject* save = objects->CreateObject();
    save->GetStream()->Set("q\n");
    contents.push_back(save->Reference());
    if (PdfObject* old = page.GetKey("Contents")) {
        PdfObject* resolved = old->IsReference() ? objects->GetObject(old->GetReference()) : old;
        if (resolved && resolved->IsArray()) {
            for (const PdfObject& item : resolved->GetArray())
                contents.push_back(item);
        } else if (old->IsReference()) {
            contents.push_back(*old);
        }
    }
    const std::string name = FOverlay->GetIdentifier().GetName();
    PdfObject* draw = objects->CreateObject();
    const std::string drawing = "\nQ\nq /" + name + " Do Q\n";
    draw->GetStream()->Set(drawing.c_str(), pdf_long(drawing.size()));
    contents.push_back(draw->Reference());
    page.AddKey("Contents", contents);

    PdfObject* resources = FPage->GetResources();
    if (!resources) {
        page.AddKey("Resources", PdfDictionary());
        resources = page.GetKey("Resources");
    }
    PdfDictionary& dict = resources->GetDictionary();
    if (!dict.HasKey("XObject"))
        dict.AddKey("XObject", PdfDictionary());
    PdfObject* xobjects = dict.GetKey("XObject");
    if (xobjects->IsReference())
        xobjects = objects->GetObject(xobjects->GetReference());
    if (xobjects && xobjects->IsDictionary())
        xobjects->GetDictionary().AddKey(FOverlay->GetIdentifier(), FOverlay->GetObjectReference());
}

int TPodofoPDFLibrary::WriteToMemory(QByteArray& bytes) {
    if (!FDocument)
        return Fail(pdfErrOther);
    try {
        if (FPainter) {
            FPainter->FinishPage();
            FPainter.reset();
            if (!FOverlayLaid)
                LayOverlayOnPage();
            FOverlayLaid = true;
        }
        PdfRefCountedBuffer buffer;
        PdfOutputDevice device(&buffer);
        FDocument->Write(&device);
        bytes = QByteArray(buffer.GetBuffer(), qsizetype(device.GetLength()));
    } catch (const PdfError&) {
        return Fail(pdfErrOther);
    }
    return 1;
}

int TPodofoPDFLibrary::SaveToFile(const QString& fileName) {
    QByteArray bytes;
    if (!WriteToMemory(bytes))
        return 0;
    try {
        WriteFileAtomic(fileName, bytes);
    } catch (const Exception&) {
        return Fail(pdfErrCannotOpenOutput);
    }
    return 1;
}

TPDFLibraryFactory& Factory() {
    static TPDFLibraryFactory factory;
    return factory;
}

} // namespace

std::unique_ptr<TPDFLibrary> CreatePodofoPDFLibrary() {
    return std::make_unique<TPodofoPDFLibrary>(true);
}

int TryBasePDF(const QByteArray& bytes) {
    TPodofoPDFLibrary pdf(false);
    if (!pdf.LoadFromBytes(bytes))
        return pdf.LastErrorCode();
    // What the merge does on the page: a failure here would otherwise show
    // only when the output is written, as that file's fault.
    const double top = pdf.PageHeight() - 10;
    QByteArray written;
    if (!pdf.SetTextSize(10) || !pdf.DrawText(10, top, QStringLiteral("0")) ||
        !pdf.DrawTextBox(10, top - 10, 50, 20, QStringLiteral("0 0"), 0) ||
        !pdf.DrawQRCode(10, top - 40, 20, QStringLiteral("0"), 0, 0) ||
        !pdf.SetInformation(2, QStringLiteral("0")) || !pdf.WriteToMemory(written))
        return pdf.LastErrorCode() == pdfErrOther ? int(pdfErrDamagedFile) : pdf.LastErrorCode();
    return pdfErrNone;
}

TPDFLibraryFactory SetPDFLibraryFactory(TPDFLibraryFactory factory) {
    TPDFLibraryFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

std::unique_ptr<TPDFLibrary> CreatePDFLibrary() {
    return Factory() ? Factory()() : CreatePodofoPDFLibrary();
}
