/*
 * Tests the RTF codec in both directions: DocumentToRtf writes a QTextDocument as RTF bytes, and
 * RtfToDocument reads RTF or other text into an existing document. Documents are compared through
 * Describe, which turns each paragraph's layout and its runs of effective formatting into strings,
 * so documents that look alike compare equal whatever their formats' inner make-up. The round-trip
 * cases build a document through a cursor, write it, read it back and write it again. The other
 * tests feed hand-written RTF and check the resulting text, formats and lists: output from other
 * writers, code pages, escapes, binary data, damaged input and non-RTF text. A failed read must
 * throw ERtfError and leave the target document as it was.
 */
#include "platform/gui/RtfCodec.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <functional>

namespace {

// The document as the reader of a screen sees it: per paragraph its layout,
// then each run of equal effective formatting with its text. Two documents
// that describe alike look alike, whatever their formats' inner make-up.
QStringList Describe(const QTextDocument& document) {
    // Runs without a family or point size of their own describe with the document's default font,
    // so an unset property and one set to the default give the same line.
    const QFont& base = document.defaultFont();
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat bf = block.blockFormat();
        QString tabs;
        // Each tab is written as its position and the enum number of its type, so a change of
        // either one shows.
        for (const QTextOption::Tab& tab : bf.tabPositions())
            tabs += QStringLiteral("%1/%2 ").arg(tab.position).arg(int(tab.type));
        QString list;
        if (QTextList* l = block.textList())
            list = QStringLiteral("list %1 indent %2")
                       .arg(int(l->format().style()))
                       .arg(l->format().indent());
        // Only the horizontal alignment bits are kept, so vertical flags never make two paragraphs
        // differ.
        lines << QStringLiteral("para align %1 left %2 right %3 first %4 tabs [%5] %6")
                     .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                     .arg(bf.leftMargin())
                     .arg(bf.rightMargin())
                     .arg(bf.textIndent())
                     .arg(tabs.trimmed(), list);
        // previous starts empty for each paragraph, so a run never merges across a paragraph
        // break.
        QString previous;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QStringList families = f.property(QTextFormat::FontFamilies).toStringList();
            const QString run =
                QStringLiteral("  %1 %2pt%3%4%5 %6")
                    .arg(families.isEmpty() ? base.family() : families.first())
                    .arg(f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize()
                                                                   : base.pointSizeF())
                    .arg(f.fontWeight() >= QFont::DemiBold ? " bold" : "")
                    .arg(f.fontItalic() ? " italic" : "")
                    .arg(f.fontUnderline() ? " underline" : "")
                    .arg(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name()
                                                                     : QStringLiteral("auto"));
            // Equal descriptions join into the last line: "bold " and "more" as two fragments,
            // both Arial 10 bold, give one line "  Arial 10pt bold auto |bold more".
            if (run == previous)
                lines.last() += it.fragment().text();
            else
                lines << run + " |" + it.fragment().text();
            previous = run;
        }
    }
    return lines;
}

QTextCharFormat Chars(const QString& family, qreal points, bool bold = false, bool italic = false,
                      bool underline = false, QColor color = {}) {
    // Weight, italic and underline are always set, even when off. A foreground is set only for a
    // valid colour, so the default QColor() leaves it unset and Describe shows auto.
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    if (color.isValid())
        f.setForeground(color);
    return f;
}

// Margins and first-line indent are in Qt's units; the writer's expected bytes below show 15 twips
// for each one.
QTextBlockFormat Para(Qt::Alignment align, qreal left = 0, qreal right = 0, qreal first = 0) {
    QTextBlockFormat f;
    f.setAlignment(align);
    f.setLeftMargin(left);
    f.setRightMargin(right);
    f.setTextIndent(first);
    return f;
}

QByteArray Rtf(const char* text) {
    return QByteArray(text);
}

// The paragraphs' text as stored (toPlainText turns line breaks and
// non-breaking blanks into plain ones).
QString Text(const QTextDocument& document) {
    QStringList paragraphs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        paragraphs << block.text();
    // Paragraphs join with '\n', so U+2028 and no-break spaces inside a paragraph still compare as
    // themselves.
    return paragraphs.join('\n');
}

// Reads RTF into a fresh document.
std::unique_ptr<QTextDocument> Read(const QByteArray& rtf) {
    // RtfToDocument fills a document it is given. A QTextDocument is a QObject and cannot be
    // returned by value, so it is made on the heap.
    auto document = std::make_unique<QTextDocument>();
    RtfToDocument(rtf, *document);
    return document;
}

QTextCharFormat CharAt(const QTextDocument& document, int position) {
    // QTextCursor needs a non-const document; here it only reads.
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    // charFormat gives the format of the character before the cursor, so position + 1 reads the
    // character at position: CharAt(doc, 0) reads the first character.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// ---------------------------------------------------------------------------
// What the editor makes survives a write and a read, and writing again gives
// the same bytes.

struct TRoundTripCase {
    // Used as the gtest case name suffix.
    const char* Name;
    // Fills an empty document through a cursor at its start.
    std::function<void(QTextCursor&)> Build;
};

// gtest prints the parameter with this in failure messages instead of dumping its bytes.
void PrintTo(const TRoundTripCase& c, std::ostream* os) {
    *os << c.Name;
}

class RtfRoundTrip : public ::testing::TestWithParam<TRoundTripCase> {};

TEST_P(RtfRoundTrip, ReadsBackEqualAndWritesTheSameBytes) {
    TestApp();
    QTextDocument original;
    QTextCursor cursor(&original);
    GetParam().Build(cursor);

    const QByteArray first = DocumentToRtf(original);
    QTextDocument copy;
    RtfToDocument(first, copy);
    // On failure, the written RTF is printed to show what the reader got.
    EXPECT_EQ(Describe(copy), Describe(original)) << first.constData();
    EXPECT_EQ(Text(copy), Text(original));
    // A second write must match the first byte for byte, which also catches output that depends on
    // make-up Describe hides.
    EXPECT_EQ(DocumentToRtf(copy), first);
}

const TRoundTripCase RoundTripCases[] = {
    {"Empty", [](QTextCursor&) {}},
    {"CharacterStyles",
     [](QTextCursor& c) {
         // Each run changes one style; the last combines all three.
         c.insertText("plain ", Chars("Arial", 10));
         c.insertText("bold ", Chars("Arial", 10, true));
         c.insertText("italic ", Chars("Arial", 10, false, true));
         c.insertText("underline ", Chars("Arial", 10, false, false, true));
         c.insertText("all", Chars("Arial", 10, true, true, true));
     }},
    {"FontsSizesColours",
     [](QTextCursor& c) {
         c.insertText("Segoe ", Chars("Segoe UI", 9));
         // Sizes are written in half points (10 pt is \fs20 in the fixed form below), so 12.5 pt
         // must come out as \fs25 and read back exact.
         c.insertText("Courier ", Chars("Courier New", 12.5));
         c.insertText("red ", Chars("Arial", 72, false, false, false, Qt::red));
         // A colour that is no named one, so all three channels must survive.
         c.insertText("blue ", Chars("Arial", 8, false, false, false, QColor(0x12, 0x34, 0xAB)));
         c.insertText("red again", Chars("Segoe UI", 9, false, false, false, Qt::red));
         // Braces, backslashes and semicolons in text and in a font name must be escaped; an
         // unescaped semicolon would end the font table entry.
         c.insertText("{braces} and \\backslash; ", Chars("Font; with {odd} name\\", 11));
     }},
    {"AlignmentIndentsAndTabs",
     [](QTextCursor& c) {
         // A negative first-line indent, i.e. a hanging first line.
         c.setBlockFormat(Para(Qt::AlignLeft, 10, 0, -8));
         c.insertText("left", Chars("Arial", 10));
         c.insertBlock(Para(Qt::AlignHCenter));
         c.insertText("centre", Chars("Arial", 10));
         c.insertBlock(Para(Qt::AlignRight, 0, 24));
         c.insertText("right", Chars("Arial", 10));
         // All three indents set at once on a justified paragraph.
         c.insertBlock(Para(Qt::AlignJustify, 48, 12, 16));
         c.insertText("justified", Chars("Arial", 10));
         QTextBlockFormat tabbed = Para(Qt::AlignLeft);
         // One tab of each of the four types, each at a different position.
         tabbed.setTabPositions({QTextOption::Tab(48, QTextOption::LeftTab),
                                 QTextOption::Tab(96, QTextOption::RightTab),
                                 QTextOption::Tab(200, QTextOption::CenterTab),
                                 QTextOption::Tab(300, QTextOption::DelimiterTab)});
         c.insertBlock(tabbed);
         c.insertText("a\tb\tc\td", Chars("Arial", 10));
     }},
    {"BulletsBetweenParagraphs",
     [](QTextCursor& c) {
         c.insertText("before", Chars("Arial", 10));
         c.insertBlock(Para(Qt::AlignLeft));
         // createList makes the current, second block the list's first item.
         c.createList(QTextListFormat::ListDisc);
         c.insertText("one", Chars("Arial", 10));
         // A plain insertBlock keeps the block format, so "two" stays in the same list.
         c.insertBlock();
         c.insertText("two", Chars("Arial", 10, true));
         // A fresh block format belongs to no list, so "after" leaves it.
         c.insertBlock(Para(Qt::AlignLeft));
         c.insertText("after", Chars("Arial", 10));
     }},
    {"NumberedListFromAnotherWriter",
     [](QTextCursor& c) {
         // A numbered list in the very first paragraph.
         c.createList(QTextListFormat::ListDecimal);
         c.insertText("first", Chars("Arial", 10));
         c.insertBlock();
         c.insertText("second", Chars("Arial", 10));
     }},
    {"LineBreaksAndEmptyParagraphs",
     [](QTextCursor& c) {
         // U+2028 breaks the line inside one paragraph; Text keeps it as it is.
         c.insertText(QStringLiteral("line one\u2028line two"), Chars("Arial", 10));
         // This block stays empty. Its bold 20 pt character format has no text, so Describe shows
         // only its layout line.
         c.insertBlock(Para(Qt::AlignLeft), Chars("Arial", 20, true));
         c.insertBlock(Para(Qt::AlignLeft), Chars("Arial", 10));
         c.insertText("after two empty", Chars("Arial", 10));
         // The document ends with an empty paragraph.
         c.insertBlock(Para(Qt::AlignLeft), Chars("Arial", 10));
     }},
    {"NonAscii",
     [](QTextCursor& c) {
         // Private-use U+F0B7 and U+8000, whose number is above 32767, next to a family name that
         // is not ASCII.
         c.insertText(QStringLiteral("Caffè €5 Łódź Москва 東京 \uF0B7 \u8000 "),
                      Chars(QStringLiteral("Times Ñew"), 10));
         // Characters outside the basic plane, each stored as a surrogate pair.
         c.insertText(QStringLiteral("\U0001F600\U0001F3C0"), Chars("Arial", 10));
     }},
    {"DefaultFormatsOfTheDocument", [](QTextCursor& c) { c.insertText("no explicit format"); }},
};

// Case names come from Name, so each must be unique and valid in a gtest name.
INSTANTIATE_TEST_SUITE_P(Subset, RtfRoundTrip, ::testing::ValuesIn(RoundTripCases),
                         [](const auto& param) { return std::string(param.param.Name); });

// The writer's form, byte for byte: the tables, \uN with its fallback, the
// paragraph words and the bullets.
TEST(RtfWriter, WritesTheFixedForm) {
    TestApp();
    QTextDocument document;
    QTextCursor c(&document);
    // Values become twips at 15 each: left 20 gives \li300, right 10 gives \ri150, first -4 gives
    // \fi-60.
    c.setBlockFormat(Para(Qt::AlignHCenter, 20, 10, -4));
    c.insertText(QStringLiteral("Caffè "), Chars("Arial", 10));
    c.insertText(QStringLiteral("\U0001F600"), Chars("Arial", 12, true, false, false, Qt::red));
    c.insertBlock(Para(Qt::AlignLeft, 0));
    // The list item is written as \li600: one list step of 40 and a margin of 0, times 15.
    c.createList(QTextListFormat::ListDisc);
    c.insertText("item", Chars("Segoe UI", 12));
    // Fonts are numbered in order of first use. The colour table opens with an empty entry, so
    // \cf1 is red and \cf0 resets. Character state carries over \pard: the list paragraph repeats
    // no \fs24 but undoes bold and colour with \b0 and \cf0.
    EXPECT_EQ(DocumentToRtf(document),
              QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
                         "{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset0 Segoe "
                         "UI;}}\n"
                         "{\\colortbl ;\\red255\\green0\\blue0;}\n"
                         "\\pard\\qc\\li300\\ri150\\fi-60\\fs20 Caff\\u232?"
                         " \\fs24\\b\\cf1\\u-10179?\\u-8704?\\par\n"
                         "\\pard\\li600{\\pntext\\u8226?\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{"
                         "\\pntxtb\\u8226?}}\\f1\\b0\\cf0 item\\par\n"
                         "}"));
}

// ---------------------------------------------------------------------------
// Other writers

TEST(RtfReader, ReadsWordPadOutput) {
    TestApp();
    // \'e8 reads in code page 1252 and \fs22 gives 11 pt. Both bullet paragraphs must join one
    // disc list, though only the first has the \pn words and the second has just a \pntext.
    const auto document =
        Read(Rtf("{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1040{\\fonttbl{"
                 "\\f0\\fnil\\fcharset0 "
                 "Calibri;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
                 "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
                 "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
                 "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang16 Caff\\'e8 \\b bold\\b0  \\cf1\\i "
                 "red\\cf0\\i0\\par\r\n"
                 "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
                 "\\fi-360\\li720\\sa200\\sl276\\slmult1 one\\par\r\n"
                 "{\\pntext\\f1\\'B7\\tab}two\\par\r\n"
                 "\\pard\\sa200\\sl276\\slmult1\\qc\\ul centred\\ulnone\\par\r\n"
                 "}\r\n"));
    EXPECT_EQ(Text(*document), QStringLiteral("Caffè bold red\none\ntwo\ncentred"));
    EXPECT_EQ(document->blockCount(), 4);
    // Position 7 falls inside "bold", which spans 6 to 9.
    const QTextCharFormat bold = CharAt(*document, 7);
    EXPECT_EQ(bold.fontWeight(), QFont::Bold);
    EXPECT_EQ(bold.fontPointSize(), 11);
    EXPECT_EQ(bold.fontFamilies().toStringList(), QStringList{"Calibri"});
    // Position 12 is the e of "red", which starts at 11.
    const QTextCharFormat red = CharAt(*document, 12);
    EXPECT_EQ(red.foreground().color(), QColor(Qt::red));
    EXPECT_TRUE(red.fontItalic());
    EXPECT_EQ(red.fontWeight(), QFont::Normal);

    const QTextBlock one = document->findBlockByNumber(1);
    const QTextBlock two = document->findBlockByNumber(2);
    ASSERT_NE(one.textList(), nullptr);
    EXPECT_EQ(one.textList(), two.textList());
    EXPECT_EQ(one.textList()->format().style(), QTextListFormat::ListDisc);
    // 720 twips = 48 px: one list step of 40 px and 8 px of margin.
    EXPECT_EQ(one.blockFormat().leftMargin(), 8);
    // \fi-360 at 15 twips each gives -24.
    EXPECT_EQ(one.blockFormat().textIndent(), -24);
    const QTextBlock centred = document->lastBlock();
    EXPECT_EQ(centred.textList(), nullptr);
    EXPECT_EQ(centred.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The new \pard resets the first-line indent and ends the list.
    EXPECT_EQ(centred.blockFormat().textIndent(), 0);
    // characterCount counts the closing paragraph separator, so count - 2 is the last character,
    // the final d of "centred".
    EXPECT_TRUE(CharAt(*document, document->characterCount() - 2).fontUnderline());
}

TEST(RtfReader, ReadsWordOutput) {
    TestApp();
    // The style sheet, list table, revision ids, info, theme data, latent styles and datastore
    // groups must leave no text; \f38\fs28 makes the title Calibri at 14 pt.
    const auto document = Read(Rtf(
        "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\adeff31507\\deff0\\stshfdbch31505"
        "{\\fonttbl{\\f0\\fbidi \\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times "
        "New Roman;}{\\f38\\fbidi \\fswiss\\fcharset0\\fprq2{\\*\\panose "
        "020f0502020204030204}Calibri;}\n"
        "{\\f40\\fbidi \\froman\\fcharset238\\fprq2 Times New Roman CE;}}\n"
        "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\n"
        "{\\*\\defchp \\fs22 }{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\f38 \\snext0 Normal;}"
        "{\\*\\cs10 \\additive \\ssemihidden Default Paragraph Font;}}\n"
        "{\\*\\listtable{\\list\\listtemplateid-1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 "
        "?;}}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\n"
        "{\\*\\rsidtbl \\rsid1\\rsid2}{\\*\\generator Microsoft Word 16.0;}"
        "{\\info{\\title Hidden title}{\\author Somebody}}\n"
        "{\\*\\themedata 504b030414}{\\*\\latentstyles\\lsdstimax376{\\lsdlockedexcept Normal;}}\n"
        "\\pard\\plain \\ltrpar\\qc \\li0\\ri0\\lin0\\rin0\\itap0 \\rtlch\\fcs1 \\af0 "
        "\\ltrch\\fcs0 \\f38\\fs28\\insrsid1 {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 "
        "\\b\\insrsid2 Title \\u8364\\'80}{\\rtlch\\fcs1 \\ltrch\\fcs0 \\insrsid1 \\par }\n"
        "{\\listtext\\pard\\plain\\ltrpar \\f3\\fs22 \\loch\\af3 \\'b7\\tab}\\pard\\plain "
        "\\ltrpar\\ql \\fi-360\\li720\\ri0\\ls1\\ilvl0\\lin720\\rin0 \\f38\\fs22 {\\cf2 "
        "Bullet}\\par\n"
        "\\pard\\plain \\f40\\fs22 {\\field{\\*\\fldinst {HYPERLINK \"http://x\"}}{\\fldrslt "
        "{link \\'e8}}}\\par\n"
        "{\\*\\datastore 0105000002000000}}"));
    EXPECT_EQ(Text(*document), QStringLiteral("Title €\nBullet\nlink č"));
    const QTextBlock title = document->begin();
    EXPECT_EQ(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextCharFormat titleChars = CharAt(*document, 0);
    EXPECT_EQ(titleChars.fontWeight(), QFont::Bold);
    EXPECT_EQ(titleChars.fontPointSize(), 14);
    EXPECT_EQ(titleChars.fontFamilies().toStringList(), QStringList{"Calibri"});
    const QTextBlock bullet = title.next();
    ASSERT_NE(bullet.textList(), nullptr);
    EXPECT_EQ(bullet.textList()->format().style(), QTextListFormat::ListDisc);
    // \cf2 is the third colour table entry, blue, counting the empty entry that opens it.
    EXPECT_EQ(CharAt(*document, bullet.position()).foreground().color(), QColor(Qt::blue));
    // The last paragraph has \pard\plain and no \ls, so it leaves the list.
    EXPECT_EQ(bullet.next().textList(), nullptr);
}

// \'hh is read in the document's code page; a font with its own character set
// reads in that set.
TEST(RtfReader, DecodesEightBitTextByCodePage) {
    TestApp();
    struct {
        const char* Header;
        const char* Byte;
        QString Expected;
    } const cases[] = {
        {"\\ansi\\ansicpg1252", "\\'e8\\'80\\'9c", QStringLiteral("è€œ")},
        {"\\ansi\\ansicpg1250", "\\'e8\\'9a\\'b9", QStringLiteral("čšą")},
        {"\\ansi\\ansicpg1251", "\\'c0\\'e1", QStringLiteral("Аб")},
        {"\\pc", "\\'82\\'b0", QStringLiteral("é░")},
        {"\\pca", "\\'82\\'d5", QStringLiteral("éı")},
        {"\\ansi\\ansicpg850", "\\'9b", QStringLiteral("ø")},
        {"\\mac", "\\'8e", QStringLiteral("é")},
        {"\\ansi\\ansicpg932", "\\'e8", QStringLiteral("è")}, // unknown: Windows-1252
        {"\\ansi", "raw \xe8", QStringLiteral("raw è")},
        {"\\ansi\\ansicpg1252{\\fonttbl{\\f1\\fcharset238 CE;}}\\f1", "\\'e8", QStringLiteral("č")},
    };
    for (const auto& c : cases) {
        // The space ends the header's last control word, so it is not part of the text.
        const auto document = Read(QByteArray("{\\rtf1") + c.Header + " " + c.Byte + "}");
        EXPECT_EQ(Text(*document), c.Expected) << c.Header << " " << c.Byte;
    }
}

// \uN with the fallback that \ucN counts; negative N above 32767; pairs.
TEST(RtfReader, ReadsUnicodeEscapes) {
    TestApp();
    struct {
        const char* Body;
        QString Expected;
    } const cases[] = {
        {"\\u8364?x", QStringLiteral("€x")},
        {"\\uc2\\u8364\\'80\\'80x", QStringLiteral("€x")},
        {"\\uc2\\u8364 ab x", QStringLiteral("€ x")},
        {"\\uc0\\u8364 x", QStringLiteral("€x")},
        {"\\uc3\\u8364\\tab\\'80{}x", QStringLiteral("€x")},  // the group ends the fallback
        {"{\\uc2\\u8364??}\\u8364?x", QStringLiteral("€€x")}, // \uc is kept per group
        {"\\u-3913?", QStringLiteral("\uF0B7")},
        {"\\u-10179?\\u-8704?", QStringLiteral("\U0001F600")},
        {"\\u232\\'e8 and \\u0?\\u10?\\u13?!", QStringLiteral("è and !")},
    };
    for (const auto& c : cases) {
        // The space after \ansi is its delimiter; the body starts right after it.
        const auto document = Read(QByteArray("{\\rtf1\\ansi ") + c.Body + "}");
        EXPECT_EQ(Text(*document), c.Expected) << c.Body;
    }
}

TEST(RtfReader, GroupsRestoreCharacterStateAndPlainResetsIt) {
    TestApp();
    // No \deff is given, so \plain must fall back to f0, Helvetica.
    const auto document = Read(Rtf("{\\rtf1{\\fonttbl\\f0\\fswiss Helvetica;\\f1\\fmodern "
                                   "Courier;}\\f1\\fs30 a{\\b\\i\\ul b}c\\b d\\plain e}"));
    EXPECT_EQ(Text(*document), "abcde");
    const QTextCharFormat a = CharAt(*document, 0), b = CharAt(*document, 1),
                          c = CharAt(*document, 2), d = CharAt(*document, 3),
                          e = CharAt(*document, 4);
    EXPECT_EQ(a.fontFamilies().toStringList(), QStringList{"Courier"});
    // \fs30 in half points is 15 pt.
    EXPECT_EQ(a.fontPointSize(), 15);
    EXPECT_TRUE(b.fontWeight() == QFont::Bold && b.fontItalic() && b.fontUnderline());
    EXPECT_EQ(b.fontPointSize(), 15);
    // The closing brace restores the state from before the group: Courier 15 pt, none of bold,
    // italic or underline.
    EXPECT_TRUE(c.fontWeight() == QFont::Normal && !c.fontItalic() && !c.fontUnderline());
    EXPECT_EQ(d.fontWeight(), QFont::Bold);
    EXPECT_EQ(e.fontWeight(), QFont::Normal);
    // \plain drops the 15 pt and Courier, back to 12 pt and font f0.
    EXPECT_EQ(e.fontPointSize(), 12);
    EXPECT_EQ(e.fontFamilies().toStringList(), QStringList{"Helvetica"});
}

// Destinations that are not text of the document leave nothing; unknown words
// are passed over.
TEST(RtfReader, SkipsWhatIsNotText) {
    TestApp();
    // Ignorable and unknown destinations, pictures, objects with their \result, headers, footers,
    // info and style sheet all give no text. An unknown word with a parameter eats the space after
    // it; an unknown symbol does not, and \- gives nothing.
    const auto document =
        Read(Rtf("{\\rtf1\\ansi{\\*\\unknowndest secret{\\nested secret}}A"
                 "{\\pict\\wmetafile8\\picw10 0102ff{\\*\\blipuid 00}}B"
                 "{\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 0102}{\\result C}}"
                 "{\\header secret}{\\footerl secret}{\\info{\\title secret}}"
                 "{\\stylesheet{\\s1 secret;}}D\\madeupword123 E\\madeupsymbol\\| F\\-G}"));
    EXPECT_EQ(Text(*document), "ABDE FG");
}

TEST(RtfReader, SkipsBinaryDataByItsLength) {
    TestApp();
    // The binary bytes hold braces and backslashes that must not be parsed.
    const char raw[] = "{\\rtf1 a{\\*\\blob\\bin6 }{\\b\0}b}c\\bin3 x}{d}";
    // sizeof raw - 1 keeps the embedded nul, where a C-string constructor would stop. \bin6
    // swallows "}{\b\0}", so b still lies in the ignored group, and \bin3 swallows "x}{".
    EXPECT_EQ(Text(*Read(QByteArray(raw, sizeof raw - 1))), "acd");

    QTextDocument document;
    document.setPlainText("kept");
    // A length running past the end and a negative length both throw and leave "kept".
    for (const char* broken : {"{\\rtf1 a{\\*\\blob\\bin100 short}}", "{\\rtf1 \\bin-1 x}"}) {
        EXPECT_THROW(RtfToDocument(QByteArray(broken), document), ERtfError) << broken;
        EXPECT_EQ(Text(document), "kept");
    }
}

// Nesting, size and unclosed groups: a clear error, the document as it was.
TEST(RtfReader, RefusesDamagedTextAndKeepsTheDocument) {
    TestApp();
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("kept", Chars("Arial", 10, true));
    const QStringList before = Describe(document);

    QByteArray deep = "{\\rtf1 ";
    // The outer group plus RtfMaxDepth groups is one level past the limit.
    deep += QByteArray(RtfMaxDepth, '{') + "x" + QByteArray(RtfMaxDepth, '}') + "}";
    // The wrapping adds eight bytes to RtfMaxSize bytes of text.
    QByteArray huge = "{\\rtf1 " + QByteArray(RtfMaxSize, 'x') + "}";
    const struct {
        QByteArray Text;
        const char* Message;
    } cases[] = {
        {deep, "nested deeper than 256"},
        {huge, "allowed"},
        {"{\\rtf1 {\\b open", "2 open group"},
    };
    for (const auto& c : cases) {
        // Each input must throw ERtfError whose message contains the given words.
        try {
            RtfToDocument(c.Text, document);
            ADD_FAILURE() << "no error for " << c.Message;
        } catch (const ERtfError& e) {
            EXPECT_TRUE(e.Message().contains(c.Message)) << e.Message().toStdString();
        }
        EXPECT_EQ(Describe(document), before);
    }
    // One level less than the limit is read.
    QByteArray deepest = "{\\rtf1 ";
    // With the outer group this nests exactly RtfMaxDepth levels.
    deepest += QByteArray(RtfMaxDepth - 1, '{') + "x" + QByteArray(RtfMaxDepth - 1, '}') + "}";
    EXPECT_EQ(Text(*Read(deepest)), "x");
}

TEST(RtfReader, TakesOtherTextAsPlainText) {
    TestApp();
    // Only bytes that begin with "{\rtf", after an optional UTF-8 byte order mark, are read as
    // RTF. Anything else, even with one leading blank, loads as plain text, with \r\n, \r and \n
    // all ending a paragraph.
    struct {
        QByteArray Input;
        QString Expected;
    } const cases[] = {
        {"Hello\r\nWorld\rthird\nfourth", QStringLiteral("Hello\nWorld\nthird\nfourth")},
        {"Caff\xc3\xa8", QStringLiteral("Caffè")},
        {"Caff\xe8", QStringLiteral("Caffè")}, // not UTF-8: Windows-1252
        {"{\\rt not rtf}", QStringLiteral("{\\rt not rtf}")},
        {" {\\rtf1 x}", QStringLiteral(" {\\rtf1 x}")},
        {"\xef\xbb\xbf{\\rtf1 x}", QStringLiteral("x")},
        {"", QString()},
    };
    for (const auto& c : cases) {
        QTextDocument document;
        // "old" must be replaced even by empty input.
        document.setPlainText("old");
        RtfToDocument(c.Input, document);
        EXPECT_EQ(Text(document), c.Expected) << c.Input.constData();
    }
}

// What follows the outer group, a table's cells and special characters.
TEST(RtfReader, ReadsTheEndAndSpecialCharacters) {
    TestApp();
    // \line gives U+2028, \~ a no-break space and \_ a non-breaking hyphen. Each \cell becomes a
    // tab, while \row and a backslash before a newline end a paragraph. Text after the outer
    // closing brace is not read.
    const auto document =
        Read(Rtf("{\\rtf1 a\\tab b\\line c\\~d\\_e\\emdash\\bullet\\lquote\\rquote\\ldblquote"
                 "\\rdblquote\\par\\trowd\\cellx100 x\\cell y\\cell\\row z\\\n"
                 "last}trailing {garbage"));
    EXPECT_EQ(Text(*document), QStringLiteral("a\tb\u2028c\u00a0d\u2011e—•‘’“”\nx\ty\t\nz\nlast"));
}

// Loading replaces the content as a file opened does: nothing to undo, and
// undo still on for the edits that follow.
TEST(RtfReader, LoadingLeavesNothingToUndo) {
    TestApp();
    for (const char* input : {"{\\rtf1 loaded}", "plain text"}) {
        QTextDocument document;
        // Typing through a cursor leaves a step to undo, which the load must clear.
        QTextCursor(&document).insertText("typed");
        ASSERT_TRUE(document.isUndoAvailable());
        RtfToDocument(QByteArray(input), document);
        // Checked for both RTF and plain-text input.
        EXPECT_FALSE(document.isUndoAvailable()) << input;
        EXPECT_TRUE(document.isUndoRedoEnabled()) << input;
    }
}

} // namespace
