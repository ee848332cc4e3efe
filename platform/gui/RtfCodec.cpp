/*
 * Converts a QTextDocument into RTF bytes, and RTF or plain text back into a document, carrying
 * fonts, sizes, bold, italic, underline, colours, alignment, indents, tab stops and simple lists.
 * TRtfWriter first collects every block into paragraphs of runs, filling the font and colour
 * tables as it goes, and only then writes the header with those tables, followed by the
 * paragraphs. TRtfReader walks the bytes once, keeping per-group character state on a stack and
 * paragraph state until \pard, and yields a TRtfContent. TDocumentBuilder then rebuilds the
 * document from that content with undo off, inside one edit block. Both directions share
 * TParaProps and TCharProps, measured in twips and half-points.
 */
#include "platform/gui/RtfCodec.h"

#include <QHash>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr double TwipsPerPixel = 15.0; // 1440 twips per inch, 96 pixels per inch
constexpr int MaxTwips = 31680;        // 22 inches, the widest page RTF writers allow
// Two half-points is one point, the smallest size either direction keeps.
constexpr int MinHalfPoints = 2;
constexpr int MaxHalfPoints = 3276; // 1638 points, the largest size word processors offer
// Twelve points, used whenever a size is missing, zero or negative.
constexpr int DefaultHalfPoints = 24;
// The cap on tab stops per paragraph, applied both when writing and when reading.
constexpr int MaxTabStops = 64;
// The page used when the text names none, or names one not in the table below.
constexpr int DefaultCodePage = 1252;

// ---------------------------------------------------------------------------
// Code pages for 8-bit text: the upper half of each, undefined bytes as U+FFFD.

struct TCodePage {
    // The number matched against \ansicpg and against the pages CharsetCodePage and the \ansi,
    // \mac, \pc and \pca words give.
    int Number;
    // Entry i is the character of byte 0x80 + i; bytes below 0x80 never look here, since both
    // readers pass them through as they are.
    std::array<char16_t, 128> High;
};

// Searched by FindCodePage; the 1252 entry must stay, since CodePageOrDefault falls back to it.
constexpr TCodePage CodePages[] = {
    {437,
     {
         0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
         0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
         0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
         0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
         0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
         0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
         0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
         0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
         0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
         0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
         0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
         0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
     }},
    {850,
     {
         0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
         0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
         0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1,
         0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD,
         0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2,
         0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534,
         0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
         0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
         0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4,
         0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD,
         0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, 0x00B0,
         0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
     }},
    {1250,
     {
         0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0x0160,
         0x2039, 0x015A, 0x0164, 0x017D, 0x0179, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
         0x2013, 0x2014, 0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0,
         0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB,
         0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6,
         0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1,
         0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A,
         0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
         0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2,
         0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED,
         0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159,
         0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
     }},
    {1251,
     {
         0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
         0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
         0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
         0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
         0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
         0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411,
         0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
         0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
         0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432,
         0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D,
         0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448,
         0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
     }},
    {1252,
     {
         0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
         0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
         0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178, 0x00A0,
         0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB,
         0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6,
         0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1,
         0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC,
         0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
         0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2,
         0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED,
         0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, 0x00F8,
         0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
     }},
    {10000,
     {
         0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4,
         0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF,
         0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020,
         0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4,
         0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202,
         0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1,
         0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3,
         0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
         0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A,
         0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC,
         0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF,
         0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
     }},
};

// A linear search over the few pages; an unlisted number gives null.
const TCodePage* FindCodePage(int number) {
    for (const TCodePage& page : CodePages)
        if (page.Number == number)
            return &page;
    return nullptr;
}

const TCodePage& CodePageOrDefault(int number) {
    const TCodePage* page = FindCodePage(number);
    // The fallback never dereferences null as long as the table lists DefaultCodePage.
    return page ? *page : *FindCodePage(DefaultCodePage);
}

// The code page of a font's character set (\fcharset); 0 when the font follows
// the document's \ansicpg (the ANSI set 0 included: writers put it on every font).
int CharsetCodePage(int charset) {
    // Any charset not listed, including unknown numbers, gives 0, so the font decodes with the
    // document's page.
    switch (charset) {
    case 77:
        return 10000;
    case 204:
        return 1251;
    case 238:
        return 1250;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// What both directions share: the character and paragraph properties the
// codec carries, in RTF measures.

enum class TListKind : std::uint8_t {
    None,
    Bullet,
    Decimal,
    LowerAlpha,
    UpperAlpha,
    LowerRoman,
    UpperRoman
};

// One row ties a kind to the Qt list style used when building and to the \pn word used when
// writing.
struct TListStyle {
    TListKind Kind;
    QTextListFormat::Style Style;
    const char* Word; // the \pn word of a numbered style
};

// None has no row, and Bullet comes first, so the fallbacks of both look-ups land on bullets.
constexpr TListStyle ListStyles[] = {
    {TListKind::Bullet, QTextListFormat::ListDisc, "\\pnlvlblt"},
    {TListKind::Decimal, QTextListFormat::ListDecimal, "\\pndec"},
    {TListKind::LowerAlpha, QTextListFormat::ListLowerAlpha, "\\pnlcltr"},
    {TListKind::UpperAlpha, QTextListFormat::ListUpperAlpha, "\\pnucltr"},
    {TListKind::LowerRoman, QTextListFormat::ListLowerRoman, "\\pnlcrm"},
    {TListKind::UpperRoman, QTextListFormat::ListUpperRoman, "\\pnucrm"},
};

// Asked for None, or for any kind without a row, this returns the bullet row.
const TListStyle& ListStyleOf(TListKind kind) {
    for (const TListStyle& style : ListStyles)
        if (style.Kind == kind)
            return style;
    return ListStyles[0];
}

// Every list style of the document that is not numbered is written as bullets.
TListKind ListKindOf(QTextListFormat::Style style) {
    for (const TListStyle& s : ListStyles)
        if (s.Style == style)
            return s.Kind;
    return TListKind::Bullet;
}

// A stop's position in twips and its alignment; a left stop writes no type word.
struct TTabStop {
    int Twips = 0;
    QTextOption::TabType Type = QTextOption::LeftTab;
};

struct TParaProps {
    // The letter is written straight after "\q", so it must be one of the four RTF alignment
    // letters.
    char Align = 'l'; // l, c, r, j
    int Left = 0;     // twips, list indentation included
    int Right = 0;
    int First = 0;
    // At most MaxTabStops entries, in the order they were met.
    std::vector<TTabStop> Tabs;
    TListKind List = TListKind::None;
};

struct TCharProps {
    int Font = 0; // the font's number in the font table
    int HalfPoints = DefaultHalfPoints;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    // Used in both directions: the writer numbers colours from 1, and the reader's value indexes
    // the document's colour table.
    int Color = 0; // index in the colour table; 0 = automatic in what we write
    // Runs are merged and split on this comparison, so two stretches differing in any of the six
    // fields always stay separate runs.
    bool operator==(const TCharProps&) const = default;
};

// Tab positions pass a low of 0, so a negative stop becomes 0, while indents may go down to
// -31680.
int ClampTwips(int twips, int low = -MaxTwips) {
    return std::clamp(twips, low, MaxTwips);
}

// At 15 twips per pixel, 10 px gives 150 twips; 3000 px gives 45000, clamped to 31680 before
// rounding, and a NaN or infinite input gives 0.
int PixelsToTwips(qreal pixels, int low = -MaxTwips) {
    const double twips = pixels * TwipsPerPixel;
    if (!std::isfinite(twips))
        return 0;
    return qRound(std::clamp(twips, double(low), double(MaxTwips)));
}

// What a paragraph's text keeps: not control characters, nor the paragraph
// and frame marks and object places of QTextDocument.
bool KeptInParagraph(char16_t u) {
    return (u >= 0x20 || u == '\t') && u != QChar::ParagraphSeparator && u != 0xFDD0 &&
           u != 0xFDD1 && u != QChar::ObjectReplacementCharacter;
}

// The inverse without rounding: 150 twips gives 10.0 px, 100 twips gives about 6.67 px.
qreal TwipsToPixels(int twips) {
    return twips / TwipsPerPixel;
}

// ---------------------------------------------------------------------------
// Writer

class TRtfWriter {
public:
    // Keeps a reference only: the document must outlive Write.
    explicit TRtfWriter(const QTextDocument& document) : FDocument(document) {}
    QByteArray Write();

private:
    // Consecutive text of one paragraph sharing the same TCharProps.
    struct TRun {
        QString Text;
        TCharProps Props;
    };
    // ListText holds Qt's item text for the block, such as "1.", and is written as the marker of a
    // numbered item.
    struct TPara {
        TParaProps Props;
        QString ListText;
        std::vector<TRun> Runs;
        TCharProps Mark; // the character format of an empty paragraph
    };

    void Collect();
    TCharProps CharProps(const QTextCharFormat& format);
    TParaProps ParaProps(const QTextBlock& block, QString& listText) const;
    int FontIndex(const QString& family);
    int ColorIndex(QRgb rgb);

    void Word(const char* word);
    void Word(const char* word, int value);
    void Text(QStringView text, bool fontName = false);
    void SetChar(const TCharProps& props);
    void WriteHeader();
    void WritePara(const TPara& para);

    // Read only; every property comes from its blocks, fragments and default font.
    const QTextDocument& FDocument;
    std::vector<TPara> FParas;
    QStringList FFonts; // in table order, with their indexes for the look-up
    QHash<QString, int> FFontIndex;
    // Colour table entries from \cf1 onwards; entry 0 of the written table is the automatic
    // colour.
    std::vector<QRgb> FColors;
    QHash<QRgb, int> FColorIndex;
    std::string FOut;      // appending to a std::string is the cheaper way byte by byte
    bool FDelimit = false; // a control word was written: literal text needs a blank first
    // The character properties last written, so SetChar emits only what changes; it starts at the
    // same defaults the reader starts from, so a word equal to a default is never written.
    TCharProps FChar;
};

QByteArray TRtfWriter::Write() {
    // Must run first: the header's font and colour tables are filled while the runs are collected.
    Collect();
    WriteHeader();
    for (const TPara& para : FParas)
        WritePara(para);
    // Closes the group that the header's "{\rtf1" opens.
    FOut += '}';
    return QByteArray(FOut.data(), qsizetype(FOut.size()));
}

void TRtfWriter::Collect() {
    // Every block becomes one paragraph, including the last empty block of a document, so the
    // number of paragraphs matches the number of blocks.
    for (QTextBlock block = FDocument.begin(); block.isValid(); block = block.next()) {
        TPara para;
        para.Props = ParaProps(block, para.ListText);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Only valid fragments contribute text.
            if (!fragment.isValid())
                continue;
            const TCharProps props = CharProps(fragment.charFormat());
            // Fragments whose formats differ only in properties the codec does not carry collapse
            // into one run: two bold 12-point fragments "ab" and "cd" with different letter
            // spacing give one run "abcd".
            if (!para.Runs.empty() && para.Runs.back().Props == props)
                para.Runs.back().Text += fragment.text();
            else
                para.Runs.push_back({fragment.text(), props});
        }
        // An empty paragraph has no run to carry its format, so the block's character format is
        // kept and written before its \par.
        if (para.Runs.empty())
            para.Mark = CharProps(block.charFormat());
        FParas.push_back(std::move(para));
    }
    // A document with no text still needs font 0 in the table, since the header declares \deff0.
    if (FFonts.isEmpty())
        FontIndex(FDocument.defaultFont().family());
}

TCharProps TRtfWriter::CharProps(const QTextCharFormat& format) {
    // Every property the format does not set falls back to the document's default font, not to
    // Qt's.
    const QFont& base = FDocument.defaultFont();
    TCharProps props;
    const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    // Only the first family of a fallback list is written; FontIndex also adds it to the font
    // table on first use.
    props.Font = FontIndex(families.isEmpty() ? base.family() : families.first());
    qreal points =
        format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : base.pointSizeF();
    // Written as a negated test so that a NaN size also falls back to 12 points.
    if (!(points > 0))
        points = DefaultHalfPoints / 2.0;
    // The size is doubled, rounded and kept within 2 to 3276 half-points: 10.5 pt gives 21, 0.5 pt
    // gives 1 and then 2.
    props.HalfPoints = qRound(std::clamp(points * 2, qreal(MinHalfPoints), qreal(MaxHalfPoints)));
    // DemiBold and heavier count as bold; Medium and lighter are written as regular.
    props.Bold = (format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight()
                                                              : base.weight()) >= QFont::DemiBold;
    props.Italic =
        format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : base.italic();
    // Either underline property, when set, decides; the value then comes from fontUnderline.
    props.Underline = format.hasProperty(QTextFormat::TextUnderlineStyle) ||
                              format.hasProperty(QTextFormat::FontUnderline)
                          ? format.fontUnderline()
                          : base.underline();
    // A foreground without a brush style leaves Color at 0, so the text is written in the
    // automatic colour.
    if (format.hasProperty(QTextFormat::ForegroundBrush) &&
        format.foreground().style() != Qt::NoBrush)
        props.Color = ColorIndex(format.foreground().color().rgb());
    return props;
}

TParaProps TRtfWriter::ParaProps(const QTextBlock& block, QString& listText) const {
    const QTextBlockFormat format = block.blockFormat();
    TParaProps props;
    // AlignAbsolute is masked out so that an absolute right alignment still becomes 'r'; left,
    // leading and any other value stay 'l'.
    switch (format.alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute) {
    case Qt::AlignHCenter:
        props.Align = 'c';
        break;
    case Qt::AlignRight:
        props.Align = 'r';
        break;
    case Qt::AlignJustify:
        props.Align = 'j';
        break;
    default:
        break;
    }
    // Qt indents a list and a block by whole steps on top of the margin;
    // RTF knows the margin alone.
    int steps = format.indent();
    // Both indent counts are in steps of the document's indentWidth: a block indent of 0 in a list
    // of indent 1 with an indentWidth of 40 and no margin gives 40 px, written as 600 twips.
    if (QTextList* list = block.textList()) {
        props.List = ListKindOf(list->format().style());
        steps += list->format().indent();
        // Qt's text for this item, such as "3." or "c)", written later as the marker for readers
        // without lists.
        listText = list->itemText(block);
    }
    props.Left = PixelsToTwips(format.leftMargin() + steps * FDocument.indentWidth());
    props.Right = PixelsToTwips(format.rightMargin());
    props.First = PixelsToTwips(format.textIndent());
    for (const QTextOption::Tab& tab : format.tabPositions()) {
        // Stops beyond MaxTabStops are dropped; the rest keep their order.
        if (int(props.Tabs.size()) == MaxTabStops)
            break;
        // Positions are clamped at 0, since a negative stop cannot be written meaningfully.
        props.Tabs.push_back({PixelsToTwips(tab.position, 0), tab.type});
    }
    return props;
}

int TRtfWriter::FontIndex(const QString& family) {
    // An empty family means the document's default, so it shares that font's entry.
    const QString name = family.isEmpty() ? FDocument.defaultFont().family() : family;
    const auto it = FFontIndex.constFind(name);
    if (it != FFontIndex.constEnd())
        return *it;
    FFonts << name;
    // The first family seen gets 0, the next 1, and so on; the index is the \f number the header
    // writes.
    return FFontIndex[name] = int(FFonts.size()) - 1;
}

int TRtfWriter::ColorIndex(QRgb rgb) {
    // Alpha is dropped before the look-up, so a colour at two opacities shares one table entry.
    rgb &= 0xFFFFFF;
    const auto it = FColorIndex.constFind(rgb);
    if (it != FColorIndex.constEnd())
        return *it;
    FColors.push_back(rgb);
    return FColorIndex[rgb] = int(FColors.size()); // 0 is the automatic colour
}

void TRtfWriter::Word(const char* word) {
    // Control words are written with their backslash by every caller.
    FOut += word;
    // The next literal character must be preceded by a blank, or it would be read as part of the
    // word.
    FDelimit = true;
}

void TRtfWriter::Word(const char* word, int value) {
    FOut += word;
    // Negative values are written with their sign, as in "\fi-300".
    FOut += std::to_string(value);
    FDelimit = true;
}

// Text as 7-bit RTF: everything outside printable ASCII becomes \uN with a
// '?' for readers without Unicode; a UTF-16 surrogate pair is two of them.
void TRtfWriter::Text(QStringView text, bool fontName) {
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            // An escaped symbol ends by itself, so no blank is needed after it.
            FOut += '\\';
            FOut += char(u);
            FDelimit = false;
        } else if (u == ';' && fontName) {
            FOut += "\\'3b"; // a literal ';' ends the name
            FDelimit = false;
        } else if (u == '\t') {
            // A tab and a line break inside text are written as control words, so the raw
            // characters never appear in the output.
            Word("\\tab");
        } else if (u == QChar::LineSeparator) {
            Word("\\line");
        } else if (!fontName && !KeptInParagraph(u)) {
            continue; // an embedded object, a control character: not kept
        } else if (u >= 0x20 && u < 0x80) {
            // Without the blank, "\b" followed by "x" would be read as the word "\bx".
            if (FDelimit)
                FOut += ' ';
            FOut += char(u);
            FDelimit = false;
        } else {
            FOut += "\\u";
            FOut += std::to_string(int(std::int16_t(u))); // RTF's N is a signed 16-bit number
            FOut += '?';
            FDelimit = false;
        }
    }
}

void TRtfWriter::SetChar(const TCharProps& props) {
    // Only changed properties produce words, so a run that differs only in colour writes a lone
    // \cf.
    if (props.Font != FChar.Font)
        Word("\\f", props.Font);
    if (props.HalfPoints != FChar.HalfPoints)
        Word("\\fs", props.HalfPoints);
    if (props.Bold != FChar.Bold)
        Word(props.Bold ? "\\b" : "\\b0");
    if (props.Italic != FChar.Italic)
        Word(props.Italic ? "\\i" : "\\i0");
    if (props.Underline != FChar.Underline)
        Word(props.Underline ? "\\ul" : "\\ulnone");
    if (props.Color != FChar.Color)
        Word("\\cf", props.Color);
    // Recorded after writing, so the next call compares against what the reader now holds.
    FChar = props;
}

void TRtfWriter::WriteHeader() {
    // Reserves room for about two bytes per character, plus the header.
    FOut.reserve(std::size_t(FDocument.characterCount()) * 2 + 256);
    FOut += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (int i = 0; i < FFonts.size(); ++i) {
        FOut += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
        // The blank after \fcharset0 is already written, so the name must not get a second one.
        FDelimit = false;
        // With fontName set, a ';' in the name is written as a hex escape so that it cannot end
        // the entry early.
        Text(FFonts[i], true);
        FOut += ";}";
    }
    // The lone ';' is table entry 0, the automatic colour, which is why ColorIndex numbers from 1.
    FOut += "}\n{\\colortbl ;";
    for (QRgb rgb : FColors)
        FOut += "\\red" + std::to_string(qRed(rgb)) + "\\green" + std::to_string(qGreen(rgb)) +
                "\\blue" + std::to_string(qBlue(rgb)) + ';';
    FOut += "}\n";
    // The header ends after a group close, so the next literal needs no blank.
    FDelimit = false;
}

void TRtfWriter::WritePara(const TPara& para) {
    const TParaProps& p = para.Props;
    // \pard resets every paragraph property in the reader, so each paragraph restates all of its
    // own; character properties are not reset and carry over through FChar.
    Word("\\pard");
    // Left is what \pard already gives, so it is never written.
    if (p.Align != 'l') {
        // Builds "\qc", "\qr" or "\qj" from the stored letter.
        const char word[] = {'\\', 'q', p.Align, '\0'};
        Word(word);
    }
    if (p.Left != 0)
        Word("\\li", p.Left);
    if (p.Right != 0)
        Word("\\ri", p.Right);
    if (p.First != 0)
        Word("\\fi", p.First);
    for (const TTabStop& tab : p.Tabs) {
        // A type word must precede its \tx: the reader applies the pending type to the next stop
        // and then returns to left.
        if (tab.Type == QTextOption::RightTab)
            Word("\\tqr");
        else if (tab.Type == QTextOption::CenterTab)
            Word("\\tqc");
        else if (tab.Type == QTextOption::DelimiterTab)
            Word("\\tqdec");
        Word("\\tx", tab.Twips);
    }
    if (p.List != TListKind::None) {
        // The marker as text for readers without lists, then the list itself.
        FOut += "{\\pntext";
        // "{\pntext" ends in a control word, so the marker's first literal needs a blank.
        FDelimit = true;
        // A bullet always writes U+2022; a numbered item writes the text Qt gives it.
        Text(p.List == TListKind::Bullet ? QStringView(u"\u2022") : QStringView(para.ListText));
        FOut += "\\tab}{\\*\\pn";
        // Bullets use \pnlvlblt; numbered items use \pnlvlbody followed by the style word, which
        // the reader then lets override its decimal default.
        if (p.List == TListKind::Bullet)
            FOut += "\\pnlvlblt\\pnindent0{\\pntxtb\\u8226?}}";
        else
            FOut +=
                std::string("\\pnlvlbody") + ListStyleOf(p.List).Word + "\\pnindent0{\\pntxta .}}";
        // The list definition ends in '}', so text may follow directly.
        FDelimit = false;
    }
    // An empty paragraph still states its character properties, so the reader's paragraph mark
    // takes its size and font.
    if (para.Runs.empty())
        SetChar(para.Mark);
    for (const TRun& run : para.Runs) {
        SetChar(run.Props);
        Text(run.Text);
    }
    // The newline after \par only keeps the output readable: the reader skips raw line breaks.
    FOut += "\\par\n";
    FDelimit = false;
}

// ---------------------------------------------------------------------------
// Reader: a single pass over the bytes into paragraphs of runs; the document
// is built from them only once the whole text has been read.

enum class TDest : std::uint8_t {
    Text,
    FontTable,
    ColorTable,
    ListMarker, // \pntext, \listtext: the marker as text, shown by the list instead
    ListDef,    // \pn: the old list definition of the paragraph
    Skip
};

enum class TWordKind : std::uint8_t {
    Char, // a character (value)
    Par,
    Pard,
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Font,
    FontSize,
    Color,
    Align, // value: l, c, r, j
    LeftIndent,
    RightIndent,
    FirstIndent,
    TabPos,
    TabType, // value: QTextOption::TabType
    Uc,
    Unicode,
    AnsiCodePage,
    CodePage, // value: the code page
    DefaultFont,
    FontCharset,
    Red,
    Green,
    Blue,
    FontTable,
    ColorTable,
    ListMarker,
    ListDef,
    ListStyle, // value: TListKind
    ListBody,
    ListContinue,
    ListOverride,
    Skip, // a destination whose content is not text of the document
    Bin
};

// The meaning of Value depends on Kind: a character, an alignment letter, a tab type, a code page
// or a list kind.
struct TWordInfo {
    TWordKind Kind;
    int Value = 0;
};

const TWordInfo* FindWord(std::string_view word) {
    using K = TWordKind;
    // Built once, on first use; its keys view string literals, so they stay valid for the
    // program's life.
    static const std::unordered_map<std::string_view, TWordInfo> words = [] {
        std::unordered_map<std::string_view, TWordInfo> map = {
            {"par", {K::Par}},
            {"row", {K::Par}},
            {"nestrow", {K::Par}},
            {"cell", {K::Char, '\t'}},
            {"nestcell", {K::Char, '\t'}},
            {"tab", {K::Char, '\t'}},
            {"line", {K::Char, QChar::LineSeparator}},
            {"emdash", {K::Char, 0x2014}},
            {"endash", {K::Char, 0x2013}},
            {"emspace", {K::Char, 0x2003}},
            {"enspace", {K::Char, 0x2002}},
            {"qmspace", {K::Char, 0x2005}},
            {"bullet", {K::Char, 0x2022}},
            {"lquote", {K::Char, 0x2018}},
            {"rquote", {K::Char, 0x2019}},
            {"ldblquote", {K::Char, 0x201C}},
            {"rdblquote", {K::Char, 0x201D}},
            {"zwj", {K::Char, 0x200D}},
            {"zwnj", {K::Char, 0x200C}},
            {"ltrmark", {K::Char, 0x200E}},
            {"rtlmark", {K::Char, 0x200F}},
            {"pard", {K::Pard}},
            {"plain", {K::Plain}},
            {"b", {K::Bold}},
            {"i", {K::Italic}},
            {"ulnone", {K::UnderlineNone}},
            {"f", {K::Font}},
            {"fs", {K::FontSize}},
            {"cf", {K::Color}},
            {"ql", {K::Align, 'l'}},
            {"qc", {K::Align, 'c'}},
            {"qr", {K::Align, 'r'}},
            {"qj", {K::Align, 'j'}},
            {"qd", {K::Align, 'j'}},
            {"li", {K::LeftIndent}},
            {"lin", {K::LeftIndent}},
            {"ri", {K::RightIndent}},
            {"rin", {K::RightIndent}},
            {"fi", {K::FirstIndent}},
            {"tx", {K::TabPos}},
            {"tb", {K::TabPos}},
            {"tqr", {K::TabType, QTextOption::RightTab}},
            {"tqc", {K::TabType, QTextOption::CenterTab}},
            {"tqdec", {K::TabType, QTextOption::DelimiterTab}},
            {"uc", {K::Uc}},
            {"u", {K::Unicode}},
            {"ansicpg", {K::AnsiCodePage}},
            {"ansi", {K::CodePage, 1252}},
            {"mac", {K::CodePage, 10000}},
            {"pc", {K::CodePage, 437}},
            {"pca", {K::CodePage, 850}},
            {"deff", {K::DefaultFont}},
            {"fcharset", {K::FontCharset}},
            {"red", {K::Red}},
            {"green", {K::Green}},
            {"blue", {K::Blue}},
            {"fonttbl", {K::FontTable}},
            {"colortbl", {K::ColorTable}},
            {"pntext", {K::ListMarker}},
            {"listtext", {K::ListMarker}},
            {"pn", {K::ListDef}},
            {"pnlvlblt", {K::ListStyle, int(TListKind::Bullet)}},
            {"pndec", {K::ListStyle, int(TListKind::Decimal)}},
            {"pnlcltr", {K::ListStyle, int(TListKind::LowerAlpha)}},
            {"pnucltr", {K::ListStyle, int(TListKind::UpperAlpha)}},
            {"pnlcrm", {K::ListStyle, int(TListKind::LowerRoman)}},
            {"pnucrm", {K::ListStyle, int(TListKind::UpperRoman)}},
            {"pnlvlbody", {K::ListBody}},
            {"pnlvlcont", {K::ListContinue}},
            {"ls", {K::ListOverride}},
            {"bin", {K::Bin}},
        };
        // Adds every blank-separated name with the same info; emplace leaves a name that is
        // already mapped as it is.
        const auto add = [&map](std::string_view names, TWordInfo info) {
            while (!names.empty()) {
                // With no blank left, find gives npos, so the last name runs to the end.
                const std::size_t blank = std::min(names.find(' '), names.size());
                map.emplace(names.substr(0, blank), info);
                // Skips the name and its blank; the cap keeps the last name from running past the
                // end.
                names.remove_prefix(std::min(blank + 1, names.size()));
            }
        };
        // Every underline variant reads as a plain underline, the only kind the codec carries.
        add("ul uld uldash uldashd uldashdd uldb ulhwave ulldash ulth ulthd ulthdash ulthdashd "
            "ulthdashdd ulthldash ululdbwave ulw ulwave",
            {K::Underline});
        // Destinations that hold no text of the document. Those written after
        // \* need not be listed: an unknown one is skipped anyway.
        add("stylesheet info pict object objdata header headerl headerr headerf footer footerl "
            "footerr footerf footnote annotation fldinst xe tc tcn txe rxe listtable "
            "listoverridetable revtbl rsidtbl filetbl generator shp shpinst nonshppict shppict "
            "themedata colorschememapping latentstyles datastore xmlnstbl pgdsctbl template "
            "private fontemb fontfile userprops docvar atnid atnauthor atndate atnicn atnref "
            "atntime bkmkstart bkmkend falt panose",
            {K::Skip});
        return map;
    }();
    // Looks up straight from the input bytes, without copying the word.
    const auto it = words.find(word);
    return it == words.end() ? nullptr : &it->second;
}

// One entry of the font table, committed by ';' or by the close of its group.
struct TFontEntry {
    QString Name;
    int CodePage = 0; // 0: the document's
};

struct TRtfParagraph {
    TParaProps Props;
    struct TRun {
        QString Text;
        TCharProps Props;
    };
    std::vector<TRun> Runs;
    // Used as the block's character format, so an empty paragraph keeps its size and font.
    TCharProps Mark; // character properties at the paragraph's end
};

struct TRtfContent {
    std::vector<TRtfParagraph> Paragraphs;
    // Keyed by the number the file gives, which need not start at 0 or be contiguous.
    std::map<int, TFontEntry> Fonts;
    // Indexed by \cf values; a ';' with no colour words before it gives -1.
    std::vector<int> Colors; // 0xRRGGBB, -1 for the automatic colour
    // Set by \deff; used by \plain and when a run names a font that is not in the table.
    int DefaultFont = 0;
};

class TRtfReader {
public:
    // The bytes are not owned: they must stay alive until Read returns.
    TRtfReader(const char* begin, const char* end) : FBegin(begin), FPos(begin), FEnd(end) {}
    TRtfContent Read();

private:
    struct TState {
        TCharProps Char;
        TDest Dest = TDest::Text;
        int Uc = 1;
        bool Star = false; // after \*: a destination we do not know is skipped
        // Points into CodePages; Read sets it before reading the first byte.
        const TCodePage* CodePage = nullptr;
    };

    // Reports the failure with the byte offset reached so far.
    [[noreturn]] void Fail(const QString& what) const;
    void OpenGroup();
    bool CloseGroup();
    void ControlWord();
    void ControlSymbol(char c);
    void Literal(unsigned char c);
    void Handle(const TWordInfo& info, bool hasParam, int param);
    void AppendChar(char16_t u);
    void EndParagraph();
    void CommitFont();
    void CommitColor();
    bool Skipping(); // a character that a \uN's fallback takes
    const TCodePage* CodePageOfFont(int font) const;

    const char* FBegin;
    const char* FPos;
    const char* FEnd;
    std::vector<TState> FStack;
    TState FState;
    int FSkip = 0; // fallback characters still to skip after \uN
    // The document's code page, from \ansicpg, \ansi, \mac, \pc or \pca; fonts without a charset
    // of their own use it.
    int FCodePage = DefaultCodePage;
    TRtfContent FContent;

    // Paragraph properties last until \pard, not per group: writers put a
    // paragraph's list definition in a group of its own.
    TParaProps FPara;
    // The \ls number in effect; any value above 0 makes the paragraph a list even without a \pn
    // definition.
    int FListOverride = 0;
    // A marker destination was opened, or had text, since the last paragraph ended.
    bool FMarkerSeen = false;
    // The marker held a digit, so an inferred list is numbered rather than bulleted.
    bool FMarkerDigit = false;
    // The type for the next \tx or \tb, set by \tqr, \tqc or \tqdec.
    QTextOption::TabType FTabType = QTextOption::LeftTab;
    TRtfParagraph FCurrent;

    // The number of the font entry being read; it stays until the next \f inside the font table.
    int FFontNumber = 0;
    TFontEntry FFont;
    int FRed = 0, FGreen = 0, FBlue = 0;
    // Set by any of \red, \green or \blue, so a ';' with none of them becomes the automatic
    // colour.
    bool FColorSet = false;
};

void TRtfReader::Fail(const QString& what) const {
    throw ERtfError(
        QStringLiteral("Cannot read the RTF text (at byte %1): %2").arg(FPos - FBegin).arg(what));
}

TRtfContent TRtfReader::Read() {
    // The initial page is 1252 until \ansicpg or a similar word changes it.
    FState.CodePage = &CodePageOrDefault(FCodePage);
    bool open = true;
    // Stops as soon as the outermost group closes; any bytes after it are ignored.
    while (open && FPos < FEnd) {
        const char c = *FPos++;
        switch (c) {
        case '{':
            OpenGroup();
            break;
        case '}':
            open = CloseGroup(); // what follows the outer group is not RTF
            break;
        case '\\':
            ControlWord();
            break;
        // Raw line breaks are not text in RTF; only an escaped one ends a paragraph.
        case '\r':
        case '\n':
            break;
        default:
            Literal(static_cast<unsigned char>(c));
        }
    }
    // Unbalanced input such as "{\rtf1 text" fails with the open group count, before any content
    // is returned.
    if (open)
        Fail(QStringLiteral("the text ends inside %1 open group(s)").arg(FStack.size()));
    // Text after the last \par becomes a final paragraph, and empty RTF still yields one
    // paragraph, so the builder always formats the first block.
    if (!FCurrent.Runs.empty() || FContent.Paragraphs.empty())
        EndParagraph();
    return std::move(FContent);
}

void TRtfReader::OpenGroup() {
    FSkip = 0;
    // The depth cap bounds FStack's growth on deeply nested input.
    if (int(FStack.size()) >= RtfMaxDepth)
        Fail(QStringLiteral("groups are nested deeper than %1 levels").arg(RtfMaxDepth));
    FStack.push_back(FState);
    // A \* before '{' does not carry into the new group: only a \* inside the group marks its
    // first word.
    FState.Star = false;
}

bool TRtfReader::CloseGroup() {
    FSkip = 0;
    // A '}' with nothing open ends the read, like the close of the outer group.
    if (FStack.empty())
        return false;
    if (FState.Dest == TDest::FontTable && !FFont.Name.isEmpty())
        CommitFont(); // a font entry without its ';'
    // Character properties, destination and code page return to those in effect before the group;
    // FPara is a member, so paragraph properties survive it.
    FState = FStack.back();
    FStack.pop_back();
    // False once the outermost group is closed, which stops Read.
    return !FStack.empty();
}

bool TRtfReader::Skipping() {
    if (FSkip == 0)
        return false;
    --FSkip;
    return true;
}

void TRtfReader::ControlWord() {
    // A backslash that is the last byte is ignored.
    if (FPos == FEnd)
        return;
    const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // Any non-letter after the backslash, digits included, is a control symbol of one character.
    if (!isAlpha(*FPos)) {
        ControlSymbol(*FPos++);
        return;
    }
    const char* start = FPos;
    while (FPos < FEnd && isAlpha(*FPos))
        ++FPos;
    const std::string_view word(start, std::size_t(FPos - start));
    bool hasParam = false;
    qint64 value = 0;
    // A '-' with no digits after it leaves hasParam false and the value at 0.
    if (FPos < FEnd && (*FPos == '-' || isDigit(*FPos))) {
        const bool negative = *FPos == '-';
        if (negative)
            ++FPos;
        while (FPos < FEnd && isDigit(*FPos)) {
            hasParam = true;
            // The value stops growing at 2^32, so a very long digit run cannot overflow; it is
            // then clamped to int: "\li99999999999" gives INT_MAX and then 31680 twips.
            value = std::min<qint64>(value * 10 + (*FPos - '0'), qint64(1) << 32);
            ++FPos;
        }
        if (negative)
            value = -value;
    }
    // Only one blank is consumed; any other delimiter stays to be read as text or syntax.
    if (FPos < FEnd && *FPos == ' ')
        ++FPos; // the delimiter belongs to the word
    const int param = int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
    const TWordInfo* info = FindWord(word);
    // \bin is acted on before any skipping or destination check, so its raw bytes are never read
    // as text, even inside a skipped group.
    if (info && info->Kind == TWordKind::Bin) {
        if (param < 0)
            Fail(QStringLiteral("\\bin has a negative length"));
        if (param > FEnd - FPos)
            Fail(QStringLiteral("\\bin announces %1 bytes, only %2 are left")
                     .arg(param)
                     .arg(FEnd - FPos));
        FPos += param;
        // The whole binary block counts as one fallback unit.
        Skipping();
        return;
    }
    // A \* applies only to the control word right after it.
    const bool star = FState.Star;
    FState.Star = false;
    // A control word met during fallback counts as one skipped unit; inside a skipped destination
    // every word is ignored until its group closes.
    if (Skipping() || FState.Dest == TDest::Skip)
        return;
    if (!info) {
        // An unknown word after \* starts a destination the reader cannot interpret, so the rest
        // of its group is dropped.
        if (star)
            FState.Dest = TDest::Skip;
        return;
    }
    // After \*, only these four destinations are entered; any other known word marks the group as
    // skipped.
    if (star && info->Kind != TWordKind::FontTable && info->Kind != TWordKind::ColorTable &&
        info->Kind != TWordKind::ListDef && info->Kind != TWordKind::ListMarker) {
        FState.Dest = TDest::Skip;
        return;
    }
    Handle(*info, hasParam, param);
}

void TRtfReader::ControlSymbol(char c) {
    if (c == '*') {
        // Remembered in the state until the next control word reads and clears it.
        FState.Star = true;
        return;
    }
    if (c == '\'') {
        const auto hex = [](char h) {
            if (h >= '0' && h <= '9')
                return h - '0';
            if (h >= 'a' && h <= 'f')
                return h - 'a' + 10;
            if (h >= 'A' && h <= 'F')
                return h - 'A' + 10;
            return -1;
        };
        int value = 0;
        // Up to two hex digits are taken, fewer if a non-hex byte follows: "\'e" followed by a
        // blank gives 14. The digits are consumed even while skipping, so they are never read as
        // text.
        for (int i = 0; i < 2 && FPos < FEnd && hex(*FPos) >= 0; ++i)
            value = value * 16 + hex(*FPos++);
        if (Skipping())
            return;
        // A value of 0x80 or more indexes the current group's code page, which follows the font in
        // effect.
        AppendChar(value < 0x80 ? char16_t(value) : FState.CodePage->High[value - 0x80]);
        return;
    }
    // Every other control symbol also counts as one fallback unit.
    if (Skipping())
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}':
        AppendChar(char16_t(c));
        break;
    case '~':
        AppendChar(0x00A0);
        break;
    case '_':
        AppendChar(0x2011);
        break;
    case '\r':
    case '\n':
        // An escaped line break ends a paragraph only in text; in tables and markers it is
        // ignored.
        if (FState.Dest == TDest::Text)
            EndParagraph();
        break;
    default:
        break; // \- optional hyphen, \| and \: index marks, and the unknown
    }
}

void TRtfReader::Literal(unsigned char c) {
    if (Skipping())
        return;
    // A ';' ends an entry only in the font and colour tables; elsewhere it is ordinary text.
    if (c == ';') {
        if (FState.Dest == TDest::FontTable) {
            CommitFont();
            return;
        }
        if (FState.Dest == TDest::ColorTable) {
            CommitColor();
            return;
        }
    }
    // A byte of 0x80 or more goes through the current group's code page; a byte below 0x80 stands
    // for itself.
    AppendChar(c < 0x80 ? char16_t(c) : FState.CodePage->High[c - 0x80]);
}

void TRtfReader::AppendChar(char16_t u) {
    switch (FState.Dest) {
    case TDest::Text:
        break;
    case TDest::FontTable:
        // Characters decoded through the font's charset become part of its name.
        FFont.Name += QChar(u);
        return;
    case TDest::ListMarker:
        // Marker text itself is discarded: only whether it appeared and whether it held a digit
        // decide the list kind, and Qt draws the marker.
        FMarkerSeen = true;
        FMarkerDigit = FMarkerDigit || (u >= '0' && u <= '9');
        return;
    // Colour tables, list definitions and skipped groups keep no characters.
    default:
        return;
    }
    // Characters that a paragraph cannot hold are dropped here, after the destination has been
    // checked.
    if (!KeptInParagraph(u))
        return;
    std::vector<TRtfParagraph::TRun>& runs = FCurrent.Runs;
    // A new run starts whenever the character properties change, even partway through a word.
    if (runs.empty() || !(runs.back().Props == FState.Char))
        runs.push_back({QString(), FState.Char});
    runs.back().Text += QChar(u);
}

void TRtfReader::EndParagraph() {
    // A copy, since paragraph properties stay in force for the paragraphs that follow until \pard.
    FCurrent.Props = FPara;
    // With no \pn definition, a \ls number or a marker makes the paragraph a list: "{\listtext
    // 1.\tab}" gives a decimal list, and a marker without a digit gives bullets.
    if (FPara.List == TListKind::None && (FListOverride > 0 || FMarkerSeen))
        FCurrent.Props.List = FMarkerDigit ? TListKind::Decimal : TListKind::Bullet;
    // The character properties in force at \par become the paragraph mark.
    FCurrent.Mark = FState.Char;
    FContent.Paragraphs.push_back(std::move(FCurrent));
    FCurrent = TRtfParagraph();
    // Marker flags last for one paragraph, while FPara and FListOverride last until \pard.
    FMarkerSeen = false;
    FMarkerDigit = false;
}

void TRtfReader::CommitFont() {
    // An entry with no name is dropped; a later entry with the same number replaces the earlier
    // one.
    if (!FFont.Name.isEmpty())
        FContent.Fonts[FFontNumber] = FFont;
    // The reset clears the charset's page too; FFontNumber is left until the next \f.
    FFont = TFontEntry();
}

void TRtfReader::CommitColor() {
    // Packed as 0xRRGGBB: \red255\green0\blue0 gives 0xFF0000; the leading ';' of "{\colortbl ;"
    // gives -1.
    FContent.Colors.push_back(FColorSet ? (FRed << 16) | (FGreen << 8) | FBlue : -1);
    FRed = FGreen = FBlue = 0;
    FColorSet = false;
}

const TCodePage* TRtfReader::CodePageOfFont(int font) const {
    const auto it = FContent.Fonts.find(font);
    // A font missing from the table, or one with no charset page, uses the document's page as it
    // stands now.
    const int page = it != FContent.Fonts.end() ? it->second.CodePage : 0;
    return &CodePageOrDefault(page ? page : FCodePage);
}

void TRtfReader::Handle(const TWordInfo& info, bool hasParam, int param) {
    using K = TWordKind;
    // A toggle word with no parameter switches on; "\b0" switches off, and any other number, such
    // as "\b2", switches on.
    const int on = hasParam ? param != 0 : 1;
    TCharProps& ch = FState.Char;
    switch (info.Kind) {
    case K::Char:
        AppendChar(char16_t(info.Value));
        break;
    case K::Par:
        // \par inside a table or marker is ignored, so it cannot split the document's text.
        if (FState.Dest == TDest::Text)
            EndParagraph();
        break;
    case K::Pard:
        // Resets paragraph properties, the list override and a pending tab type; character
        // properties are untouched.
        FPara = TParaProps();
        FListOverride = 0;
        FTabType = QTextOption::LeftTab;
        break;
    case K::Plain:
        // Character properties return to their defaults, with the \deff font, and the code page
        // follows that font.
        ch = TCharProps();
        ch.Font = FContent.DefaultFont;
        FState.CodePage = CodePageOfFont(ch.Font);
        break;
    case K::Bold:
        ch.Bold = on;
        break;
    case K::Italic:
        ch.Italic = on;
        break;
    case K::Underline:
        ch.Underline = on;
        break;
    case K::UnderlineNone:
        ch.Underline = false;
        break;
    case K::Font:
        // Inside the font table, \f starts an entry; in text it selects a font and its code page;
        // anywhere else it is ignored.
        if (FState.Dest == TDest::FontTable) {
            FFontNumber = param;
        } else if (FState.Dest == TDest::Text) {
            ch.Font = param;
            FState.CodePage = CodePageOfFont(param);
        }
        break;
    case K::FontSize:
        // A missing, zero or negative size gives 24 half-points; "\fs7000" gives 3276.
        ch.HalfPoints = hasParam && param > 0 ? std::clamp(param, MinHalfPoints, MaxHalfPoints)
                                              : DefaultHalfPoints;
        break;
    case K::Color:
        // A negative index becomes 0; an index beyond the table is caught when the document is
        // built.
        ch.Color = std::max(param, 0);
        break;
    case K::Align:
        FPara.Align = char(info.Value);
        break;
    case K::LeftIndent:
        // Indents are clamped to plus or minus 31680 twips.
        FPara.Left = ClampTwips(param);
        break;
    case K::RightIndent:
        FPara.Right = ClampTwips(param);
        break;
    case K::FirstIndent:
        FPara.First = ClampTwips(param);
        break;
    case K::TabPos:
        // Stops beyond MaxTabStops are dropped, yet the pending type is still reset, so it cannot
        // leak onto a later stop.
        if (int(FPara.Tabs.size()) < MaxTabStops)
            FPara.Tabs.push_back({ClampTwips(param, 0), FTabType});
        FTabType = QTextOption::LeftTab;
        break;
    case K::TabType:
        FTabType = QTextOption::TabType(info.Value);
        break;
    case K::Uc:
        FState.Uc = std::clamp(param, 0, 16);
        break;
    case K::Unicode:
        AppendChar(char16_t(param)); // negative N stands for N + 65536
        FSkip = FState.Uc;
        break;
    case K::AnsiCodePage:
        // An unknown page number falls back to 1252.
        FCodePage = FindCodePage(param) ? param : DefaultCodePage;
        // Only the current group's page changes; the states saved on the stack keep theirs and
        // return at their '}'.
        FState.CodePage = &CodePageOrDefault(FCodePage);
        break;
    case K::CodePage:
        FCodePage = info.Value;
        FState.CodePage = &CodePageOrDefault(FCodePage);
        break;
    case K::DefaultFont:
        // Sets both the default font and the current font, but not the code page, which changes at
        // the next \f or \plain.
        FContent.DefaultFont = param;
        ch.Font = param;
        break;
    case K::FontCharset:
        if (FState.Dest == TDest::FontTable) {
            // Only inside the font table. The group's page switches too, so the rest of this
            // font's name decodes in its own page until the group closes.
            FFont.CodePage = CharsetCodePage(param);
            FState.CodePage = &CodePageOrDefault(FFont.CodePage ? FFont.CodePage : FCodePage);
        }
        break;
    case K::Red:
        // Each component is clamped to 0 to 255 and marks the entry as set.
        FRed = std::clamp(param, 0, 255);
        FColorSet = true;
        break;
    case K::Green:
        FGreen = std::clamp(param, 0, 255);
        FColorSet = true;
        break;
    case K::Blue:
        FBlue = std::clamp(param, 0, 255);
        FColorSet = true;
        break;
    case K::FontTable:
        FState.Dest = TDest::FontTable;
        break;
    case K::ColorTable:
        FState.Dest = TDest::ColorTable;
        break;
    case K::ListMarker:
        FState.Dest = TDest::ListMarker;
        // Marked as seen even if the marker holds no text, so an empty \pntext still makes a list.
        FMarkerSeen = true;
        break;
    case K::ListDef:
        FState.Dest = TDest::ListDef;
        // Bullets are assumed until a style word inside the definition says otherwise.
        FPara.List = TListKind::Bullet;
        break;
    case K::ListStyle:
        // Style words count only inside \pn, so stray ones in text change nothing.
        if (FState.Dest == TDest::ListDef)
            FPara.List = TListKind(info.Value);
        break;
    case K::ListBody:
        // A body level is numbered: it turns the default bullet into decimal, but leaves a style
        // set earlier, such as upper roman, as it is.
        if (FState.Dest == TDest::ListDef && FPara.List == TListKind::Bullet)
            FPara.List = TListKind::Decimal;
        break;
    case K::ListContinue:
        if (FState.Dest == TDest::ListDef)
            FPara.List = TListKind::None;
        break;
    case K::ListOverride:
        // \ls0 counts as no override.
        FListOverride = param;
        break;
    case K::Skip:
        FState.Dest = TDest::Skip;
        break;
    case K::Bin:
        break; // handled where the bytes are
    }
}

// ---------------------------------------------------------------------------
// Building the document

class TUndoOff {
public:
    // Undo is switched off for the guard's life, so the build adds nothing to the document's undo
    // history, and the earlier setting returns on every way out, exceptions included.
    explicit TUndoOff(QTextDocument& document)
        : FDocument(document), FWasOn(document.isUndoRedoEnabled()) {
        FDocument.setUndoRedoEnabled(false);
    }
    ~TUndoOff() { FDocument.setUndoRedoEnabled(FWasOn); }
    TUndoOff(const TUndoOff&) = delete;
    TUndoOff& operator=(const TUndoOff&) = delete;

private:
    QTextDocument& FDocument;
    bool FWasOn;
};

class TEditBlock {
public:
    // Groups every cursor change into one edit, which ends on every way out.
    explicit TEditBlock(QTextCursor& cursor) : FCursor(cursor) { FCursor.beginEditBlock(); }
    ~TEditBlock() { FCursor.endEditBlock(); }
    TEditBlock(const TEditBlock&) = delete;
    TEditBlock& operator=(const TEditBlock&) = delete;

private:
    QTextCursor& FCursor;
};

class TDocumentBuilder {
public:
    TDocumentBuilder(const TRtfContent& content, QTextDocument& document)
        : FContent(content), FDocument(document) {}
    void Build();

private:
    QTextCharFormat CharFormat(const TCharProps& props) const;
    QTextBlockFormat BlockFormat(const TParaProps& props, int& listIndent) const;

    const TRtfContent& FContent;
    QTextDocument& FDocument;
};

QTextCharFormat TDocumentBuilder::CharFormat(const TCharProps& props) const {
    QTextCharFormat format;
    // A font number missing from the table falls back to the \deff font; with neither present, the
    // format sets no family and the document's default applies.
    auto font = FContent.Fonts.find(props.Font);
    if (font == FContent.Fonts.end())
        font = FContent.Fonts.find(FContent.DefaultFont);
    if (font != FContent.Fonts.end())
        format.setFontFamilies({font->second.Name});
    // Half-points back to points: 21 gives 10.5 pt.
    format.setFontPointSize(props.HalfPoints / 2.0);
    // Only two weights come back, since RTF's \b is on or off.
    format.setFontWeight(props.Bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(props.Italic);
    format.setFontUnderline(props.Underline);
    // The index must be within the table and not the automatic entry: with the table [-1,
    // 0xFF0000, 0x0000FF], \cf2 gives 0x0000FF, while \cf0 and \cf9 leave the foreground unset.
    if (props.Color < int(FContent.Colors.size()) && FContent.Colors[props.Color] >= 0)
        format.setForeground(QColor(QRgb(FContent.Colors[props.Color])));
    return format;
}

QTextBlockFormat TDocumentBuilder::BlockFormat(const TParaProps& props, int& listIndent) const {
    QTextBlockFormat format;
    switch (props.Align) {
    case 'c':
        format.setAlignment(Qt::AlignHCenter);
        break;
    case 'r':
        format.setAlignment(Qt::AlignRight);
        break;
    case 'j':
        format.setAlignment(Qt::AlignJustify);
        break;
    default:
        // 'l', and any other letter, gives left alignment.
        format.setAlignment(Qt::AlignLeft);
    }
    // A list takes one indentation step of the document when the margin has
    // room for it, as a list the editor makes.
    qreal left = TwipsToPixels(props.Left);
    listIndent = 0;
    // With an indentWidth of 40 px, 900 twips (60 px) becomes list indent 1 plus a 20 px margin,
    // while 300 twips (20 px) stays a 20 px margin at list indent 0; this is the reverse of the
    // writer's adding of indent steps.
    if (props.List != TListKind::None && left >= FDocument.indentWidth()) {
        listIndent = 1;
        left -= FDocument.indentWidth();
    }
    format.setLeftMargin(left);
    format.setRightMargin(TwipsToPixels(props.Right));
    format.setTextIndent(TwipsToPixels(props.First));
    // Every stop is set again, replacing whatever tab positions the format had.
    QList<QTextOption::Tab> tabs;
    for (const TTabStop& tab : props.Tabs)
        tabs << QTextOption::Tab(TwipsToPixels(tab.Twips), tab.Type);
    format.setTabPositions(tabs);
    return format;
}

void TDocumentBuilder::Build() {
    // Declared before the edit block, so the edit block ends first and undo is restored last; the
    // clear below is not recorded either.
    TUndoOff undoOff(FDocument);
    FDocument.clear();
    QTextCursor cursor(&FDocument);
    TEditBlock editBlock(cursor);
    QTextList* list = nullptr;
    bool first = true;
    for (const TRtfParagraph& para : FContent.Paragraphs) {
        int listIndent = 0;
        const QTextBlockFormat blockFormat = BlockFormat(para.Props, listIndent);
        const QTextCharFormat markFormat = CharFormat(para.Mark);
        // A cleared document still has one empty block, which the first paragraph takes over
        // instead of inserting a second.
        if (first) {
            cursor.setBlockFormat(blockFormat);
            cursor.setBlockCharFormat(markFormat);
            first = false;
        } else {
            cursor.insertBlock(blockFormat, markFormat);
        }
        // A paragraph that is not a list ends the current list, so items on either side of it
        // start separate lists.
        if (para.Props.List == TListKind::None) {
            list = nullptr;
        } else {
            const QTextListFormat::Style style = ListStyleOf(para.Props.List).Style;
            // A list continues only while style and level stay the same: decimal, decimal, bullet
            // gives two lists.
            if (list && list->format().style() == style && list->format().indent() == listIndent) {
                list->add(cursor.block());
            } else {
                QTextListFormat listFormat;
                listFormat.setStyle(style);
                listFormat.setIndent(listIndent);
                // createList makes the cursor's block the first item of a new list.
                list = cursor.createList(listFormat);
            }
        }
        for (const TRtfParagraph::TRun& run : para.Runs)
            cursor.insertText(run.Text, CharFormat(run.Props));
    }
}

void LoadPlainText(const QByteArray& bytes, QTextDocument& document) {
    // Stateless, so each conversion starts fresh and hasError reflects only these bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    // Any invalid UTF-8 sequence makes the whole text decode as code page 1252 instead, byte by
    // byte, so every byte becomes one character.
    if (utf8.hasError()) {
        const TCodePage& page = CodePageOrDefault(DefaultCodePage);
        text.clear();
        text.reserve(bytes.size());
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            text += QChar(b < 0x80 ? char16_t(b) : page.High[b - 0x80]);
        }
    }
    // CRLF is handled before lone CR; in the reverse order, each CRLF would become two line
    // breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    TUndoOff undoOff(document);
    // Replaces all the content; with undo off, no undo history records the load.
    document.setPlainText(text);
}

} // namespace

QByteArray DocumentToRtf(const QTextDocument& document) {
    return TRtfWriter(document).Write();
}

void RtfToDocument(const QByteArray& rtf, QTextDocument& document) {
    // The size cap is checked before any byte is read or the document is changed.
    if (rtf.size() > RtfMaxSize)
        throw ERtfError(QStringLiteral("Cannot read the RTF text: %1 bytes are more than the %2 "
                                       "allowed")
                            .arg(rtf.size())
                            .arg(RtfMaxSize));
    QByteArrayView bytes(rtf);
    // The three bytes compared here are dropped when present, so the "{\rtf" test looks at what
    // follows them.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // Input that does not open with "{\rtf" loads as plain text, so a non-RTF file still shows.
    if (!bytes.startsWith("{\\rtf")) {
        LoadPlainText(bytes.toByteArray(), document);
        return;
    }
    // Read all of it before the document is touched: a failure leaves it as it was.
    const TRtfContent content = TRtfReader(bytes.data(), bytes.data() + bytes.size()).Read();
    // Runs only when Read has returned; a failure throws from Read, before this point.
    TDocumentBuilder(content, document).Build();
}
