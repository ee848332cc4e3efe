#include "platform/pdf/PDFLibrary.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <podofo/podofo.h>
#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace PoDoFo;

namespace {

constexpr const char* DejaVuSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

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

PdfString ToPdfString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return PdfString(reinterpret_cast<const pdf_utf8*>(utf8.constData()));
}

class TPodofoPDFLibrary final : public TPDFLibrary {
public:
    TPodofoPDFLibrary() {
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
    double PageHeight() override { return FPage ? FPage->GetMediaBox().GetHeight() : 0; }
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

private:
    std::unique_ptr<PdfMemDocument> FDocument;
    PdfPage* FPage = nullptr;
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
    PdfFont* FUnicodeFont = nullptr;
    double FTextSize = 12;
    int FRed = 0, FGreen = 0, FBlue = 0;
    int FAlign = 0;
    int FLastError = pdfErrNone;

    int Fail(int code) {
        FLastError = code;
        return 0;
    }
    PdfPainter* Painter();
    // The standard font of the current number when it can carry the text,
    // else DejaVu Sans, embedded as a subset.
    PdfFont* FontFor(const QString& text);
    double TextWidth(PdfFont* font, const QString& text) const;
    void ApplyText(PdfFont* font);
    void LayOverlayOnPage();
};

int TPodofoPDFLibrary::LoadFromFile(const QString& fileName, const QString& password) {
    Q_UNUSED(password);
    if (!QFileInfo(fileName).isFile())
        return Fail(pdfErrFileNotFound);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(pdfErrCannotOpenInput);
    const QByteArray bytes = file.readAll();
    auto document = std::make_unique<PdfMemDocument>();
    try {
        document->LoadFromBuffer(bytes.constData(), long(bytes.size()));
        if (document->GetPageCount() < 1)
            return Fail(pdfErrDamagedFile);
        PdfPage* page = document->GetPage(0);
        if (FPainter)
            FPainter->FinishPage();
        FPainter.reset();
        FImages.clear();
        FOverlay.reset();
        FOverlayLaid = false;
        FPage = page;
    } catch (const PdfError&) {
        return Fail(pdfErrDamagedFile);
    }
    FSelectedImage = nullptr;
    FUnicodeFont = nullptr;
    FDocument = std::move(document);
    return 1;
}

PdfPainter* TPodofoPDFLibrary::Painter() {
    if (!FPage)
        return nullptr;
    if (!FPainter) {
        if (!FOverlay)
            FOverlay = std::make_unique<PdfXObject>(FPage->GetMediaBox(), FDocument.get());
        FPainter = std::make_unique<PdfPainter>();
        FPainter->SetPage(FOverlay.get());
        const PdfRect box = FOverlay->GetPageSize();
        // The overlay's own origin is the MediaBox's lower left corner.
        FPainter->SetTransformationMatrix(1, 0, 0, 1, -box.GetLeft(), -box.GetBottom());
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

PdfFont* TPodofoPDFLibrary::FontFor(const QString& text) {
    const bool symbolic = FFontNumber >= 12;
    if (symbolic || IsWinAnsi(text)) {
        PdfFont* font =
            FDocument->CreateFont(StandardFontNames[FFontNumber], false,
                                  PdfEncodingFactory::GlobalWinAnsiEncodingInstance(),
                                  PdfFontCache::eFontCreationFlags_AutoSelectBase14, false);
        if (font)
            return font;
    }
    if (!FUnicodeFont)
        FUnicodeFont = FDocument->CreateFontSubset(
            "DejaVu Sans", false, false, false,
            PdfEncodingFactory::GlobalIdentityEncodingInstance(), DejaVuSansFile);
    return FUnicodeFont;
}

double TPodofoPDFLibrary::TextWidth(PdfFont* font, const QString& text) const {
    std::vector<pdf_utf16be> be;
    be.reserve(size_t(text.size()) + 1);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        be.push_back(pdf_utf16be(((u & 0xFF) << 8) | (u >> 8)));
    }
    be.push_back(0);
    return font->GetFontMetrics()->StringWidth(be.data(), unsigned(text.size()));
}

void TPodofoPDFLibrary::ApplyText(PdfFont* font) {
    font->SetFontSize(float(FTextSize));
    FPainter->SetFont(font);
    FPainter->SetColor(FRed / 255.0, FGreen / 255.0, FBlue / 255.0);
}

int TPodofoPDFLibrary::DrawText(double x, double y, const QString& text) {
    PdfPainter* painter = Painter();
    if (!painter)
        return Fail(pdfErrOther);
    try {
        PdfFont* font = FontFor(text);
        if (!font)
            return Fail(pdfErrOther);
        ApplyText(font);
        const double width = TextWidth(font, text);
        if (FAlign == 1)
            x -= width / 2;
        else if (FAlign == 2)
            x -= width;
        painter->DrawText(x, y, ToPdfString(text));
    } catch (const PdfError&) {
        return Fail(pdfErrOther);
    }
    return 1;
}

// Lines of a text box: each paragraph broken at spaces into lines no wider
// than the box (a word wider than the box alone on its line, broken by
// characters), or, without wrapping, one line per paragraph.
struct TBoxLine {
    QStringList Words;
    bool EndsParagraph = false;
};

std::vector<TBoxLine> BreakLines(const QString& text, double width, bool wrap,
                                 const std::function<double(const QString&)>& measure) {
    std::vector<TBoxLine> lines;
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const double space = measure(QStringLiteral(" "));
    for (const QString& paragraph : normalised.split(u'\n')) {
        const QStringList words = paragraph.split(u' ', Qt::SkipEmptyParts);
        TBoxLine line;
        double used = 0;
        for (QString word : words) {
            if (!wrap) {
                line.Words << word;
                continue;
            }
            double w = measure(word);
            while (w > width && word.size() > 1) {
                if (!line.Words.isEmpty()) {
                    lines.push_back(line);
                    line = {};
                    used = 0;
                }
                qsizetype fit = 1;
                while (fit < word.size() && measure(word.left(fit + 1)) <= width)
                    ++fit;
                lines.push_back({{word.left(fit)}, false});
                word = word.mid(fit);
                w = measure(word);
            }
            if (!line.Words.isEmpty() && used + space + w > width) {
                lines.push_back(line);
                line = {};
                used = 0;
            }
            used += (line.Words.isEmpty() ? 0 : space) + w;
            line.Words << word;
        }
        line.EndsParagraph = true;
        lines.push_back(line);
    }
    return lines;
}

int TPodofoPDFLibrary::DrawTextBox(double left, double top, double width, double height,
                                   const QString& text, int vertAlign) {
    PdfPainter* painter = Painter();
    if (!painter || vertAlign < 0 || vertAlign > 5)
        return Fail(pdfErrOther);
    try {
        PdfFont* font = FontFor(text);
        if (!font)
            return Fail(pdfErrOther);
        ApplyText(font);
        const auto measure = [&](const QString& s) { return TextWidth(font, s); };
        const bool wrap = vertAlign < 3;
        const std::vector<TBoxLine> lines = BreakLines(text, width, wrap, measure);
        const PdfFontMetrics* metrics = font->GetFontMetrics();
        // The standard fonts' metrics give the bare size: lines get the usual 120 %.
        const double lineHeight = std::max(metrics->GetLineSpacing(), 1.2 * FTextSize);
        const double ascent = metrics->GetAscent();
        const double block = lineHeight * double(lines.size());
        double firstTop = top; // top of the first line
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
        painter->Save();
        if (!wrap)
            painter->SetClipRect(left, top - height, width, height);
        const double space = measure(QStringLiteral(" "));
        for (size_t i = 0; i < lines.size(); ++i) {
            const TBoxLine& line = lines[i];
            const double baseline = firstTop - double(i) * lineHeight - ascent;
            double natural = 0;
            std::vector<double> widths;
            for (const QString& word : line.Words) {
                widths.push_back(measure(word));
                natural += widths.back();
            }
            natural += space * double(qMax<qsizetype>(0, line.Words.size() - 1));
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
            for (qsizetype w = 0; w < line.Words.size(); ++w) {
                painter->DrawText(x, baseline, ToPdfString(line.Words[w]));
                x += widths[size_t(w)] + gap;
            }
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

int TPodofoPDFLibrary::SaveToFile(const QString& fileName) {
    if (!FDocument)
        return Fail(pdfErrOther);
    QByteArray bytes;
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
    return std::make_unique<TPodofoPDFLibrary>();
}

TPDFLibraryFactory SetPDFLibraryFactory(TPDFLibraryFactory factory) {
    TPDFLibraryFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}

std::unique_ptr<TPDFLibrary> CreatePDFLibrary() {
    return Factory() ? Factory()() : CreatePodofoPDFLibrary();
}
