/*
 * Fills a base PDF form with a game's values at the places a layout file gives, and saves the
 * result as a new PDF. MergePDF loads the layout tree and the base PDF through the library object,
 * which is created on first use. It then checks for a stop and that the output can be replaced,
 * writes the document information, and hands each child of Items to the Draw method its name
 * selects. Library results that are checked go through Check, which turns a 0 into an
 * EMergePDFError with a readable text. Layout Top values count down from the page top, so each is
 * turned into FPageHeight minus Top. Item texts pass through Expand, which fills their references
 * from the game.
 */
#include "reports/DebenuQuickPDF.h"

#include "reports/LayoutTree.h"

#include "foundation/QVLibMessages.h"
#include "foundation/QVWin32.h"
#include "model/CNConfig.h"
#include "model/CNUtils.h"
#include "model/MScoring.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/StopRequest.h"

#include <QColor>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace {

// Names of the enumerations without their prefixes, in ordinal order.
constexpr const char* StandardFontNames[] = {
    "Courier",    "CourierBold",   "CourierBoldOblique",   "CourierOblique",
    "Helvetica",  "HelveticaBold", "HelveticaBoldOblique", "HelveticaOblique",
    "TimesRoman", "TimesBold",     "TimesItalic",          "TimesBoldItalic",
    "Symbol",     "ZapfDingbats"};
// The order must match TPDFTextAlign: Ordinal returns the index, and that index is the ordinal the
// library receives.
constexpr const char* TextAlignNames[] = {"Left",      "Center",         "Right",
                                          "Justified", "Forcejustified", "Lastlinejustified"};
// Matches TPDFVertAlign in order, so "Center" is ordinal 0 and "BottomNoWrap" is 5.
constexpr const char* VertAlignNames[] = {"Center",       "Top",       "Bottom",
                                          "CenterNoWrap", "TopNoWrap", "BottomNoWrap"};

// The ordinal of a name, ignoring case; def when it is none of them.
template <size_t N> int Ordinal(const char* const (&names)[N], const QString& name, int def) {
    // A linear search where the first match wins; for example "helveticabold" gives 5.
    for (size_t i = 0; i < N; ++i)
        if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    return def;
}

struct TErrorText {
    int Code;
    const char* Text;
};
// A code missing from this table gives the generic text in MergePDFErrorText; the pdfErr entries
// are codes the base PDF's check sets.
constexpr TErrorText ErrorTexts[] = {
    {101, "The Strength parameter passed to the Encrypt function was invalid"},
    {102, "The Permissions parameter passed to the Encrypt function was invalid."},
    {103, "The Encrypt function was used on a document that was already encrypted"},
    {104, "The Encrypt function failed for an unknown reason"},
    {201, "The SetInformation function failed because the document is encrypted"},
    {202, "The Key parameter passed to the SetInformation function was out of range"},
    {301, "An invalid combination of barcode and option was sent to the DrawBarcode function"},
    {302, "Non-numeric characters were sent to DrawBarcode using EAN-13"},
    {303, "The EAN-13 barcode has an invalid checksum character"},
    {401, "Could not open input file"},
    {402, "Output file already exists and could not be deleted"},
    {403, "Could not open output file"},
    {404, "Invalid password"},
    {405, "Document is not encrypted"},
    {406, "Document is already encrypted"},
    {407, "Invalid encryption strength"},
    {408, "Invalid permissions"},
    {409, "Invalid file structure, file is damaged"},
    {410, "One of the input files is encrypted"},
    {411, "File not found"},
    {412, "Invalid page range list"},
    {501, "The specified FileHandle was invalid"},
    // A base PDF refused before it is loaded, by the check that opens it in a
    // process of its own.
    {pdfErrBaseCrashed,
     "The file cannot be used as a base PDF: reading it crashes the PDF library"},
    {pdfErrBaseTooLarge, "The file cannot be used as a base PDF: reading it takes more memory than "
                         "allowed (its compressed data unpack too large)"},
    {pdfErrBaseTooSlow,
     "The file cannot be used as a base PDF: reading it takes longer than allowed"},
    {pdfErrBaseResources, "The file cannot be used as a base PDF: the resources of its first page "
                          "(or their XObject entry) are not a dictionary"},
    {pdfErrCheckUnavailable, "The base PDF cannot be checked: the program courtnote-pdfcheck "
                             "beside courtnote cannot be started"},
    {pdfErrBaseFileTooLarge, "The file cannot be used as a base PDF: it is larger than 64 MB"},
    {pdfErrCheckFolder, "The base PDF cannot be checked: its copy cannot be written to the "
                        "temporary folder"},
    {pdfErrCheckFailed, "The base PDF cannot be checked: the program courtnote-pdfcheck beside "
                        "courtnote cannot do its work"},
};

// Positions and sizes beyond this many points are no page's: a layout giving
// one is refused, which also keeps the engine's arithmetic on them in range.
constexpr int MaxLayoutNumber = 1000000;

// An integer key of an entry; def when missing or no integer. A number out
// of range raises ELayoutFileError naming the layout file and the line.
int IntKey(const TLayoutNode& item, const char* key, int def, const QString& layoutFileName) {
    // A missing key gives def without raising.
    const TLayoutNode* node = item.Find(QLatin1String(key));
    if (!node)
        return def;
    const QString text = node->Value.trimmed();
    int value = 0;
    // Tells apart text that looks like an integer but fails TryStrToInt (too big for int, such as
    // "99999999999"), which raises, from text that is no integer at all, which gives def.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    const bool parsed = TryStrToInt(text, value);
    // For example, "1000001" parses but is out of range and raises, while "-1000000" is accepted.
    if ((parsed && (value < -MaxLayoutNumber || value > MaxLayoutNumber)) ||
        (!parsed && digits.match(text).hasMatch()))
        throw ELayoutFileError(Format(
            QStringLiteral("Layout file \"%s\", line %d: %s %s is out of range (-%d to %d)"),
            {layoutFileName, node->Line, node->Name, text, MaxLayoutNumber, MaxLayoutNumber}));
    // Non-integer text such as "12.5" or "auto" falls back to def silently.
    return parsed ? value : def;
}

// A missing key gives an empty string; the value is returned untrimmed.
QString TextKey(const TLayoutNode& item, const char* key) {
    const TLayoutNode* node = item.Find(QLatin1String(key));
    return node ? node->Value : QString();
}

// A number written with "." or ","; -1 when missing or no number.
double SizeKey(const TLayoutNode& node) {
    const TLayoutNode* size = node.Find(QStringLiteral("Size"));
    if (!size)
        return -1;
    bool ok = false;
    // The value is copied before the replace, so the node is untouched and "10,5" reads as 10.5. A
    // text such as "inf" that parses but is not finite also gives -1, and ApplyFont then keeps the
    // current size.
    const double value = QString(size->Value).replace(u',', u'.').trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : -1;
}

// Colour texts: "$AARRGGBB" or "$RRGGBB", "cla" and a colour name ("claRed"),
// or what QColor reads ("#RRGGBB", "red"). Anything else gives def.
TAlphaColor ParseColor(const QString& text, TAlphaColor def) {
    const QString s = text.trimmed();
    if (s.isEmpty())
        return def;
    // "$FF0000" has 7 characters and gets an opaque alpha, giving 0xFFFF0000; "$80FF0000" has 9
    // and is taken as it is. Any other length gives def.
    if (s.startsWith(u'$')) {
        bool ok = false;
        const uint value = s.mid(1).toUInt(&ok, 16);
        if (!ok || (s.size() != 7 && s.size() != 9))
            return def;
        return s.size() == 7 ? (0xFF000000u | value) : value;
    }
    // The prefix is stripped ignoring case, so "CLARed" and "claRed" both pass "Red" to QColor.
    const QString name = s.startsWith(QLatin1String("cla"), Qt::CaseInsensitive) ? s.mid(3) : s;
    const QColor color = QColor::fromString(name);
    return color.isValid() ? color.rgba() : def;
}

// Where a failed assertion was, as the platform adds it to the message.
[[noreturn]] void AssertionFailed(const QString& message, int line) {
    // Always throws the plain Exception, not EMergePDFError, with the text "message
    // (reports/DebenuQuickPDF.cpp, line N)".
    throw Exception(Format(QStringLiteral("%s (%s, line %d)"),
                           {message, QStringLiteral("reports/DebenuQuickPDF.cpp"), line}));
}

} // namespace

// Scans the table linearly and returns the first entry with the code.
QString MergePDFErrorText(int code) {
    for (const TErrorText& e : ErrorTexts)
        if (e.Code == code)
            return QString::fromUtf8(e.Text);
    // The library is PoDoFo: a Windows library named here would send the user
    // looking for a file that does not exist on this system.
    return QStringLiteral("Unknown error of the PDF library");
}

// Splits the date-time into its parts and rebuilds it in the system time zone, so that the zone's
// offset from UTC in minutes at that date can be read.
QString PDFDateText(TDateTime value) {
    int year, month, day, hour, min, sec, msec;
    DecodeDateTime(value, year, month, day, hour, min, sec, msec);
    const QDateTime local(QDate(year, month, day), QTime(hour, min, sec),
                          QTimeZone::systemTimeZone());
    // When that local time is not valid, the offset is taken as 0 and the date is written with
    // "Z".
    const int offset = local.isValid() ? local.offsetFromUtc() / 60 : 0;
    // For example, an offset of 330 minutes gives "+" and then 330/60 = 5 and 330%60 = 30, that is
    // "+05'30'"; -600 gives "-10'00'".
    const QChar sign = offset == 0 ? u'Z' : offset > 0 ? u'+' : u'-';
    return QStringLiteral("D:%1%2%3%4%5%6%7%8'%9'")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(min, 2, 10, QLatin1Char('0'))
        .arg(sec, 2, 10, QLatin1Char('0'))
        .arg(sign)
        .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
        .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
}

// The library object is not created here; Library creates it on first need.
TMergePDFEngine::TMergePDFEngine(QObject* owner) : QObject(owner) {}

TMergePDFEngine::~TMergePDFEngine() = default;

// When creation fails, FLibrary stays empty, so the next call tries again. The exception's text is
// kept for the error; a null result without an exception gets a generic text.
TPDFLibrary& TMergePDFEngine::Library() {
    if (!FLibrary) {
        QString why;
        try {
            FLibrary = CreatePDFLibrary();
        } catch (const std::exception& e) {
            why = QString::fromUtf8(e.what());
        }
        if (!FLibrary)
            throw EMergePDFError(
                Format(QStringLiteral("Error using the PDF library: %s"),
                       {why.isEmpty() ? QStringLiteral("the library cannot be created") : why}));
    }
    return *FLibrary;
}

void TMergePDFEngine::CheckNotStopped() {
    if (OperationStopped())
        throw EMergePDFError(OperationStoppedText());
}

// Calls Library only for its effect of creating the library object or raising.
void TMergePDFEngine::CheckEngineAvailable() {
    Library();
}

// A result of 0 means failure, and any other value passes. The library's own last error text is
// preferred over this file's table, and a stop inside the library becomes the stop text whatever
// the file.
void TMergePDFEngine::Check(int result, const QString& fileName) {
    if (result != 0)
        return;
    const int code = Library().LastErrorCode();
    if (code == pdfErrStopped)
        throw EMergePDFError(OperationStoppedText());
    const QString named = Library().LastErrorText();
    const QString text = named.isEmpty() ? MergePDFErrorText(code) : named;
    // A folder the base's check cannot use is at fault, not the file: its
    // text names the folder.
    if (fileName.isEmpty() || code == pdfErrCheckFolder)
        throw EMergePDFError(text);
    throw EMergePDFError(Format(QStringLiteral("Error on file \"%s\": %s"), {fileName, text}));
}

// With a game, GetExpandedCaption fills the references in place. Without one, text holding '{' is
// dropped whole, so its item draws nothing, because every caller skips empty text; text without
// '{' is kept.
QString TMergePDFEngine::Expand(const QString& text) const {
    QString result = text;
    if (FPartita)
        FPartita->GetExpandedCaption(result);
    else if (result.contains(u'{'))
        result.clear(); // no game to fill the references from
    return result;
}

// The node's value names the font, and its children give Size and Color. An unknown name gives -1
// and a missing Size gives -1, so ApplyFont keeps the font or size already set. A missing Color
// takes the default font's colour.
TMergePDFEngine::TFont TMergePDFEngine::ReadFont(const TLayoutNode* node) const {
    if (!node)
        return FDefaultFont;
    TFont font;
    font.Number = Ordinal(StandardFontNames, node->Value.trimmed(), -1);
    font.Size = SizeKey(*node);
    font.Color = ParseColor(TextKey(*node, "Color"), FDefaultFont.Color);
    return font;
}

// The alpha byte is dropped: 0xFF336699 gives red 0x33, green 0x66 and blue 0x99. The font index
// from AddStandardFont is used unchecked.
void TMergePDFEngine::ApplyFont(const TFont& font) {
    TPDFLibrary& pdf = Library();
    if (font.Number != -1)
        pdf.SelectFont(pdf.AddStandardFont(font.Number));
    if (font.Size > 0)
        Check(pdf.SetTextSize(font.Size));
    Check(pdf.SetTextColor((font.Color >> 16) & 0xFF, (font.Color >> 8) & 0xFF, font.Color & 0xFF));
}

// If either Top or Left is given, both are used and a missing one stays -1; for example, only
// Top=100 gives x = -1 and y = FPageHeight - 100. Otherwise XPos and YPos are taken as library
// coordinates, defaulting to 0.
void TMergePDFEngine::GetPosition(const TLayoutNode& item, int& x, int& y) const {
    const int top = IntKey(item, "Top", -1, FLayoutFileName);
    const int left = IntKey(item, "Left", -1, FLayoutFileName);
    if (top == -1 && left == -1) {
        x = IntKey(item, "XPos", 0, FLayoutFileName);
        y = IntKey(item, "YPos", 0, FLayoutFileName);
    } else {
        x = left;
        y = FPageHeight - top;
    }
}

// Keys 1 to 5 are paired here with their names; the creation date goes under key 7.
void TMergePDFEngine::SetInformation(const TLayoutNode& information) {
    TPDFLibrary& pdf = Library();
    static constexpr struct {
        int Key;
        const char* Name;
    } Texts[] = {{1, "Author"}, {2, "Title"}, {3, "Subject"}, {4, "Keywords"}, {5, "Creator"}};
    for (const auto& t : Texts) {
        // Layout macros are expanded first and game references second; empty results are not
        // written.
        const QString text = Expand(ExpandLayoutMacros(TextKey(information, t.Name)));
        if (!text.isEmpty())
            Check(pdf.SetInformation(t.Key, text));
    }
    TDateTime created = 0;
    // An unreadable date, like one that reads as 0, leaves the creation date unwritten.
    if (!TryStrToDateTime(ExpandLayoutMacros(TextKey(information, "CreationDate")).trimmed(),
                          created))
        created = 0;
    if (created != 0)
        Check(pdf.SetInformation(7, PDFDateText(created)));
}

void TMergePDFEngine::DrawImage(const TLayoutNode& item) {
    const QString name = Expand(TextKey(item, "FileName"));
    if (name.isEmpty())
        return;
    // Only a picture inside the game's folder: a game file passed around must
    // not pull any other file of the disk into the PDF.
    const QString file = ResolveInsideFolder(name, FPartitaPath);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    TPDFLibrary& pdf = Library();
    // Errors here name the image file. Top is turned around the page height, while Width and
    // Height are passed as they are.
    Check(pdf.AddImageFromFile(file, 0), file);
    Check(pdf.DrawImage(IntKey(item, "Left", 0, FLayoutFileName),
                        FPageHeight - IntKey(item, "Top", 0, FLayoutFileName),
                        IntKey(item, "Width", 0, FLayoutFileName),
                        IntKey(item, "Height", 0, FLayoutFileName)));
}

// Empty text after expansion draws nothing. The alignment is set before the font, an unknown Align
// gives Left, and the DrawText result is not checked.
void TMergePDFEngine::DrawText(const TLayoutNode& item) {
    const QString text = Expand(TextKey(item, "Expression"));
    if (text.isEmpty())
        return;
    int x = 0, y = 0;
    GetPosition(item, x, y);
    const TFont font = ReadFont(item.Find(QStringLiteral("Font")));
    TPDFLibrary& pdf = Library();
    Check(pdf.SetTextAlign(
        Ordinal(TextAlignNames, TextKey(item, "Align").trimmed(), int(TPDFTextAlign::taLeft))));
    ApplyFont(font);
    pdf.DrawText(x, y, text);
}

void TMergePDFEngine::DrawQRCode(const TLayoutNode& item) {
    const QString text = Expand(TextKey(item, "Expression"));
    if (text.isEmpty())
        return;
    int x = 0, y = 0;
    GetPosition(item, x, y);
    // Size is read with range checking and defaults to 10.
    const int size = IntKey(item, "Size", 10, FLayoutFileName);
    // Any angle picks one of four turns: no arithmetic to keep in range.
    const TLayoutNode* turn = item.Find(QStringLiteral("Rotation"));
    // Read with StrToIntDef, not IntKey, so a bad value gives 0 instead of raising.
    const int rotation = turn ? StrToIntDef(turn->Value.trimmed(), 0) : 0;
    // For example, 0 to 89 gives 0, 90 gives 1, 180 gives 2, and 270 or more or any negative angle
    // gives 3.
    const int option = rotation < 0 || rotation >= 270 ? 3 : rotation / 90;
    Check(Library().DrawQRCode(x, y, size, text, 0, option));
}

// Unlike DrawText, the font is applied before the alignment, and neither SetTextAlign nor
// DrawTextBox is checked. VertAlign defaults to Center and Align to Left.
void TMergePDFEngine::DrawTextBox(const TLayoutNode& item) {
    const QString text = Expand(TextKey(item, "Expression"));
    if (text.isEmpty())
        return;
    const int left = IntKey(item, "Left", 0, FLayoutFileName);
    const int top = FPageHeight - IntKey(item, "Top", 0, FLayoutFileName);
    const int width = IntKey(item, "Width", 0, FLayoutFileName);
    const int height = IntKey(item, "Height", 0, FLayoutFileName);
    const TFont font = ReadFont(item.Find(QStringLiteral("Font")));
    const int vertAlign =
        Ordinal(VertAlignNames, TextKey(item, "VertAlign").trimmed(), int(TPDFVertAlign::vaCenter));
    const int align =
        Ordinal(TextAlignNames, TextKey(item, "Align").trimmed(), int(TPDFTextAlign::taLeft));
    TPDFLibrary& pdf = Library();
    ApplyFont(font);
    pdf.SetTextAlign(align);
    pdf.DrawTextBox(left, top, width, height, text, vertAlign);
}

void TMergePDFEngine::MergePDF(const QString& aFileName, const QString& aLayoutFileName,
                               const QString& aBaseFileName, TCNGame* aPartita,
                               const QString& aPartitaPath) {
    // Set first because IntKey errors, Expand and DrawImage read them; they stay set after the
    // merge.
    FPartita = aPartita;
    FPartitaPath = aPartitaPath;
    FLayoutFileName = aLayoutFileName;
    // The score row's columns are worked out from the quarters, not kept.
    if (FPartita)
        FPartita->RecalcScoreColumns();
    // A missing layout file fails before the base PDF is loaded.
    if (!QFileInfo(aLayoutFileName).isFile())
        AssertionFailed(QStringLiteral("Layout file at node Layout not found"), __LINE__);
    const TLayoutNode layout = LoadLayoutFile(aLayoutFileName);

    TPDFLibrary& pdf = Library();
    Check(pdf.LoadFromFile(aBaseFileName, QString()), aBaseFileName);
    // Nothing stops the library while it loads: a stop asked meanwhile ends
    // the merge here, before the old output is touched.
    CheckNotStopped();

    // The old output is replaced only by a complete new one; an output that
    // cannot be deleted (a folder, a read-only file, a folder that forbids it)
    // stops the merge before any drawing.
    CheckReplaceableFile(aFileName);

    // Read once from the loaded base; every Top in the layout is turned around this rounded
    // height.
    FPageHeight = int(Round(pdf.PageHeight()));
    // Reset so that a previous merge's default font does not carry over; ReadFont of DefaultFont
    // therefore falls back to black for a missing Color.
    FDefaultFont = TFont();
    if (const TLayoutNode* node = layout.Find(QStringLiteral("DefaultFont")))
        FDefaultFont = ReadFont(node);

    if (const TLayoutNode* information = layout.Find(QStringLiteral("Information")))
        SetInformation(*information);

    // Kinds are matched ignoring case, and names of no kind are ignored. Items are drawn in file
    // order, so later ones are drawn over earlier ones.
    if (const TLayoutNode* items = layout.Find(QStringLiteral("Items"))) {
        using TDraw = void (TMergePDFEngine::*)(const TLayoutNode&);
        static constexpr struct {
            const char* Kind;
            TDraw Draw;
        } Kinds[] = {{"Image", &TMergePDFEngine::DrawImage},
                     {"Text", &TMergePDFEngine::DrawText},
                     {"QRCode", &TMergePDFEngine::DrawQRCode},
                     {"TextBox", &TMergePDFEngine::DrawTextBox}};
        for (const TLayoutNode& item : items->Children)
            for (const auto& kind : Kinds)
                if (item.Name.compare(QLatin1String(kind.Kind), Qt::CaseInsensitive) == 0)
                    (this->*kind.Draw)(item);
    }

    // A stop asked during drawing ends the merge here, leaving the old output as it was.
    CheckNotStopped();
    Check(pdf.SaveToFile(aFileName), aFileName);
}

// The engine is a temporary, so the library object it creates is destroyed when this returns.
void CheckPDFEngineAvailable() {
    TMergePDFEngine engine;
    engine.CheckEngineAvailable();
}

void ExportGameToPDF(TCNGame* game, const QString& gameFileName, int templateIndex) {
    TMergePDFEngine engine;
    QString baseFileName, layoutFileName;
    TTemplateOptions options;
    // GetTemplateFileOptions receives templateIndex + 1, together with whether the game is
    // double-team.
    GetCNTemplateList()->GetTemplateFileOptions(ttPDF, templateIndex + 1, game->DoubleTeam(),
                                                baseFileName, layoutFileName, options);
    // Totals are recalculated before the merge so that the values drawn are current.
    game->Team()->RecalcTotals();
    game->Opponents()->RecalcTotals();
    // The output name is derived from the game file name and the layout file name, with the
    // extension pdf.
    const QString output = MakeDerivedFileName(gameFileName, layoutFileName, QStringLiteral("pdf"));
    engine.MergePDF(output, layoutFileName, baseFileName, game,
                    QFileInfo(gameFileName).absolutePath() + QLatin1Char('/'));
    // Reached only when MergePDF returned without raising.
    OpenWithShell(output);
}
