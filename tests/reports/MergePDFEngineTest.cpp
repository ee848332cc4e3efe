/*
 * Drives TMergePDFEngine::MergePDF against a recording fake PDF library and compares the list of
 * calls it made. Each test writes a layout into a temporary game folder. The fixture fills the
 * team, opponents and competition, so expressions like {Team.Description} expand to known text.
 * Merge strips the base load, the save and the page-height queries, leaving only the drawing.
 * Tests cover positions, alignment, rotation, fonts, colours, picture paths, document information,
 * PDF dates, library failures, outputs that cannot be replaced, and range checks. Loops clear the
 * shared Calls list before each case because it keeps growing across merges.
 */
#include "reports/DebenuQuickPDF.h"
#include "reports/LayoutTree.h"

#include "foundation/QVMultiLanguage.h"
#include "model/MScoring.h"
#include "support/DateFormatGuard.h"
#include "support/FakePDFLibrary.h"
#include "support/ProcessGuards.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>

namespace {

// The engine on the recording library: a game with a named team, a layout
// written per test, the game's folder a temporary one.
class MergePDFEngineTest : public ::testing::Test {
protected:
    // The recording library the engine uses; its Calls, SavedFiles, PageHeight, FailOn and
    // FailCode are what tests set and read.
    TFakePDFLibraryScope pdf;
    QTemporaryDir folder;
    TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();

    void SetUp() override {
        // Expected error texts are English, so the translation language is fixed before any merge.
        SetTranslateLanguage(mlEnglish);
        game->Team()->SetDescription(QStringLiteral("Home"));
        game->Opponents()->SetDescription(QStringLiteral("Away"));
        game->SetCompetition(QStringLiteral("Serie C"));
    }

    QString Path(const QString& name) const { return folder.filePath(name); }
    // The trailing '/' is part of the folder passed to MergePDF; pictures are resolved against
    // this folder.
    QString Folder() const { return folder.path() + QLatin1Char('/'); }
    void Write(const QString& name, const QByteArray& bytes) const {
        QFile f(Path(name));
        // A fatal assertion in a void helper returns only from Write, so a failed open leaves the
        // test running with the file absent.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Merges with the layout text and gives the calls after LoadFromFile and PageHeight.
    QStringList Merge(const QByteArray& layout) {
        Write(QStringLiteral("g.layout"), layout);
        // Each merge uses a fresh engine, so no state carries over between cases except the fake
        // library's Calls.
        TMergePDFEngine engine;
        engine.MergePDF(Path("out.pdf"), Path("g.layout"), QStringLiteral("base.pdf"), game.get(),
                        Folder());
        return Drawing();
    }
    QStringList Drawing() const {
        QStringList calls = pdf->Calls;
        // PageHeight() may be queried any number of times, so every occurrence is dropped.
        calls.removeAll(QStringLiteral("PageHeight()"));
        // LoadFromFile is dropped only when it comes first and SaveToFile only when it comes last,
        // so a run that fails before saving keeps its final call visible.
        if (!calls.isEmpty() && calls.front().startsWith(QLatin1String("LoadFromFile")))
            calls.removeFirst();
        if (!calls.isEmpty() && calls.back().startsWith(QLatin1String("SaveToFile")))
            calls.removeLast();
        return calls;
    }
    // The one call of that name the merge made.
    QString CallOf(const QString& name, const QByteArray& layout) {
        // The regex is anchored and needs the '(' right after the name, so "DrawText" does not
        // also match "DrawTextBox".
        const QStringList calls = Merge(layout).filter(QRegularExpression("^" + name + "\\("));
        // If the merge made no such call or several, they are joined with '|' so the failure shows
        // everything that was found.
        return calls.size() == 1 ? calls.front() : calls.join(QLatin1Char('|'));
    }
};

TEST_F(MergePDFEngineTest, OnlyItemsWritesInCourier10BlackAndSetsNoInformation) {
    const QStringList calls = Merge("Items:\n  Text:\n    Expression: {Team.Description}\n"
                                    "    Left: 10\n    Top: 100\n");
    // With no font given, the defaults are font 0 selected as 100, size 10 and black. Top 100 is
    // drawn at y 742, which is the page height 842 minus 100.
    EXPECT_EQ(calls,
              QStringList({"SetTextAlign(0)", "AddStandardFont(0)", "SelectFont(100)",
                           "SetTextSize(10)", "SetTextColor(0, 0, 0)", "DrawText(10, 742, Home)"}));
    // The base PDF is always loaded first, with an empty second argument.
    EXPECT_EQ(pdf->Calls.front(), "LoadFromFile(base.pdf, )");
    EXPECT_EQ(pdf->SavedFiles, QStringList{Path("out.pdf")});
}

TEST_F(MergePDFEngineTest, PositionsOfTextAndQRCode) {
    struct {
        const char* Keys;
        const char* At;
    } const cases[] = {
        {"    Top: 100\n    Left: 10\n", "10, 742"},
        {"    XPos: 50\n    YPos: 60\n", "50, 60"},
        {"    XPos: 50\n    YPos: 60\n    Top: 100\n", "-1, 742"}, // only Top: Left counts as -1
        {"    Left: 10\n", "10, 843"},
        {"", "0, 0"},
        {"    Top: x\n    Left: y\n    XPos: 5\n", "5, 0"}, // no integer: missing
    };
    // Each position row is run for both a Text and a QRCode entry, and the QRCode also gets its
    // default size of 10. Given either Left or Top, the missing one counts as -1 and y is 842
    // minus Top: Left 10 alone gives (10, 843). Given neither, XPos and YPos are used as they are.
    // A value that is not an integer counts as missing, so "x" and "y" fall back to XPos 5.
    for (const auto& c : cases) {
        pdf->Calls.clear();
        EXPECT_EQ(CallOf("DrawText", "Items:\n  Text:\n    Expression: T\n" + QByteArray(c.Keys)),
                  QStringLiteral("DrawText(%1, T)").arg(QLatin1String(c.At)))
            << c.Keys;
        pdf->Calls.clear();
        EXPECT_EQ(
            CallOf("DrawQRCode", "Items:\n  QRCode:\n    Expression: Q\n" + QByteArray(c.Keys)),
            QStringLiteral("DrawQRCode(%1, 10, Q, 0, 0)").arg(QLatin1String(c.At)))
            << c.Keys;
    }
}

TEST_F(MergePDFEngineTest, ImagesAndTextBoxesMeasureTopDownFromTheRoundedPageHeight) {
    // Images and text boxes also measure top-down from the rounded height: Top 40 gives 842 - 40 =
    // 802, and Top 2 gives 840. Unlike Text, a TextBox sets its alignment after the colour.
    pdf->PageHeight = 842.5; // rounds half to even: 842
    Write(QStringLiteral("logo.png"), "x");
    EXPECT_EQ(Merge("Items:\n  Image:\n    FileName: logo.png\n    Left: 5\n    Top: 40\n"
                    "    Width: 30\n    Height: 20\n"
                    "  TextBox:\n    Expression: {Competition}\n    Left: 1\n    Top: 2\n"
                    "    Width: 3\n    Height: 4\n"),
              QStringList({"AddImageFromFile(" + Path("logo.png") + ", 0)",
                           "DrawImage(5, 802, 30, 20)", "AddStandardFont(0)", "SelectFont(100)",
                           "SetTextSize(10)", "SetTextColor(0, 0, 0)", "SetTextAlign(0)",
                           "DrawTextBox(1, 840, 3, 4, Serie C, 0)"}));
}

// Alignment names ignore case. Any unknown name, such as "Middle", or an empty one gives 0.
TEST_F(MergePDFEngineTest, AlignmentNamesIgnoreCaseAndFallBack) {
    struct {
        const char* Name;
        int Align;
    } const aligns[] = {{"Center", 1},         {"center", 1},
                        {"Right", 2},          {"Justified", 3},
                        {"Forcejustified", 4}, {"Lastlinejustified", 5},
                        {"Middle", 0},         {"", 0}};
    for (const auto& a : aligns) {
        pdf->Calls.clear();
        EXPECT_EQ(CallOf("SetTextAlign",
                         "Items:\n  Text:\n    Expression: T\n    Align: " + QByteArray(a.Name)),
                  QStringLiteral("SetTextAlign(%1)").arg(a.Align))
            << a.Name;
    }
    struct {
        const char* Name;
        int VertAlign;
    } const vertAligns[] = {{"Top", 1},       {"bottom", 2},       {"CenterNoWrap", 3},
                            {"TopNoWrap", 4}, {"BottomNoWrap", 5}, {"Middle", 0},
                            {"", 0}};
    for (const auto& v : vertAligns) {
        pdf->Calls.clear();
        // Without a position, a text box is placed at (0, 842), the top of the page, with zero
        // width and height.
        EXPECT_EQ(CallOf("DrawTextBox", "Items:\n  TextBox:\n    Expression: T\n    VertAlign: " +
                                            QByteArray(v.Name)),
                  QStringLiteral("DrawTextBox(0, 842, 0, 0, T, %1)").arg(v.VertAlign))
            << v.Name;
    }
}

TEST_F(MergePDFEngineTest, RotationChoosesTheQuarterTurn) {
    // The last argument of DrawQRCode counts quarter turns: 89 still gives 0 and 180 gives 2. The
    // table fixes 360 and -90 at 3, and a value that is no number at 0.
    const std::pair<const char*, int> rotations[] = {
        {"0", 0}, {"89", 0}, {"90", 1}, {"180", 2}, {"270", 3}, {"360", 3}, {"-90", 3}, {"abc", 0}};
    for (const auto& [degrees, option] : rotations) {
        pdf->Calls.clear();
        EXPECT_EQ(CallOf("DrawQRCode", "Items:\n  QRCode:\n    Expression: Q\n    Size: 50\n"
                                       "    Rotation: " +
                                           QByteArray(degrees)),
                  QStringLiteral("DrawQRCode(0, 0, 50, Q, 0, %1)").arg(option))
            << degrees;
    }
}

// In every row SelectFont gets 100 plus the number passed to AddStandardFont. Size accepts both
// '.' and ',' as the decimal mark. "$FF102030" keeps only the low three bytes as (16, 32, 48).
// Size 0 writes no SetTextSize, and "$12" gives black.
TEST_F(MergePDFEngineTest, FontsSizesAndColours) {
    struct {
        const char* Font;
        const char* Calls;
    } const cases[] = {
        {"Font: HelveticaBold\n      Size: 12.5\n      Color: $FF102030",
         "AddStandardFont(5)|SelectFont(105)|SetTextSize(12.5)|SetTextColor(16, 32, 48)"},
        {"Font: timesroman\n      Size: 9,5\n      Color: claRed",
         "AddStandardFont(8)|SelectFont(108)|SetTextSize(9.5)|SetTextColor(255, 0, 0)"},
        {"Font: ZapfDingbats\n      Color: #00ff00",
         "AddStandardFont(13)|SelectFont(113)|SetTextColor(0, 255, 0)"},
        {"Font: Courier\n      Color: $405060",
         "AddStandardFont(0)|SelectFont(100)|SetTextColor(64, 80, 96)"},
        // An unknown name keeps the library's font, a size that is no number its size,
        // an unknown colour gives the default colour.
        {"Font: Comic\n      Size: big\n      Color: claNoSuch", "SetTextColor(0, 0, 0)"},
        {"Font: Courier\n      Size: 0\n      Color: $12",
         "AddStandardFont(0)|SelectFont(100)|SetTextColor(0, 0, 0)"},
    };
    for (const auto& c : cases) {
        pdf->Calls.clear();
        QStringList calls =
            Merge("Items:\n  Text:\n    Expression: T\n    " + QByteArray(c.Font) + "\n");
        // With no Align key, the first call is always SetTextAlign and the last is DrawText; only
        // the font calls in between are compared.
        calls.removeFirst(); // SetTextAlign
        calls.removeLast();  // DrawText
        EXPECT_EQ(calls.join(QLatin1Char('|')), QLatin1String(c.Calls)) << c.Font;
    }
}

TEST_F(MergePDFEngineTest, DefaultFontServesEveryEntryWithoutAFontOfItsOwn) {
    const QStringList calls = Merge("DefaultFont: Helvetica\n  Size: 8\n  Color: $FF0000FF\n"
                                    "Items:\n  Text:\n    Expression: A\n"
                                    "  Text:\n    Expression: B\n    Font: Courier\n"
                                    "  TextBox:\n    Expression: C\n");
    // Entries A and C fall back to the default Helvetica (4, selected as 104), while B's own
    // Courier gives 0 and 100.
    EXPECT_EQ(calls.filter("Font(").join(QLatin1Char('|')),
              "AddStandardFont(4)|SelectFont(104)|AddStandardFont(0)|SelectFont(100)|"
              "AddStandardFont(4)|SelectFont(104)");
    // Courier without Size or Color: the library's size, the default colour.
    EXPECT_EQ(calls.filter("SetText").join(QLatin1Char('|')),
              "SetTextAlign(0)|SetTextSize(8)|SetTextColor(0, 0, 255)|SetTextAlign(0)|"
              "SetTextColor(0, 0, 255)|SetTextSize(8)|SetTextColor(0, 0, 255)|SetTextAlign(0)");
}

TEST_F(MergePDFEngineTest, AnEntryWhoseExpressionCannotBeExpandedDrawsNothing) {
    // In order, nothing is drawn for: an unknown attribute, an unclosed brace, a Text with no
    // Expression, a QRCode whose path does not resolve, and an entry type the engine does not
    // know. Only the last Text, "Away", reaches DrawText.
    const QStringList calls = Merge("Items:\n  Text:\n    Expression: {NoSuchAttribute}\n"
                                    "  Text:\n    Expression: {Team.Description\n"
                                    "  Text:\n  QRCode:\n    Expression: {Nope.Nope}\n"
                                    "  Unknown:\n    Expression: X\n"
                                    "  Text:\n    Expression: {Opponents.Description}\n");
    EXPECT_EQ(calls.filter("Draw"), QStringList{"DrawText(0, 0, Away)"});
}

TEST_F(MergePDFEngineTest, PicturesAreTakenOnlyFromInsideTheGamesFolder) {
    QDir(folder.path()).mkpath(QStringLiteral("pics"));
    Write(QStringLiteral("pics/logo.jpg"), "x");
    QTemporaryDir elsewhere;
    QFile outside(elsewhere.filePath("secret.png"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("x");
    outside.close();
    // A relative path that climbs out of the game folder to a file that does exist.
    const QString relativeOut =
        QDir(folder.path()).relativeFilePath(elsewhere.filePath("secret.png"));
    struct {
        QString Name;
        bool Drawn;
    } const cases[] = {
        {"pics/logo.jpg", true},
        {"pics\\logo.jpg", true}, // stored by the Windows program
        {"pics/missing.jpg", false},
        {elsewhere.filePath("secret.png"), false}, // absolute
        {relativeOut, false},                      // out through ".."
        {"", false},
    };
    for (const auto& c : cases) {
        pdf->Calls.clear();
        const QStringList calls =
            Merge("Items:\n  Image:\n    FileName: " + c.Name.toUtf8() + "\n    Width: 9\n");
        // A refused picture makes no library call at all, not even AddImageFromFile. Both
        // separator forms load the same file from the game folder.
        EXPECT_EQ(calls, c.Drawn
                             ? QStringList({"AddImageFromFile(" + Path("pics/logo.jpg") + ", 0)",
                                            "DrawImage(0, 842, 9, 0)"})
                             : QStringList())
            << c.Name.toStdString();
    }
}

TEST_F(MergePDFEngineTest, DocumentInformationInKeyOrderWithExpansion) {
    TDateFormatGuard italian;
    TEnvGuard env;
    env.Set("TZ", QByteArray("UTC"));
    const QStringList calls =
        Merge("Information:\n  Creator: Courtnote\n  Title: Sheet {Team.Description}\n"
              "  Keywords: {Missing}\n  Author: {Opponents.Description}\n  Subject: {Competition}\n"
              "  CreationDate: 01/03/2024 14:05:09\n");
    // The calls come in key-number order, not in the layout's order: Author 1, Title 2, Subject 3,
    // Creator 5, CreationDate 7. Keywords is skipped because {Missing} cannot be expanded.
    EXPECT_EQ(calls, QStringList({"SetInformation(1, Away)", "SetInformation(2, Sheet Home)",
                                  "SetInformation(3, Serie C)", "SetInformation(5, Courtnote)",
                                  "SetInformation(7, D:20240301140509Z00'00')"}));
    pdf->Calls.clear();
    // A creation date that cannot be parsed sets nothing.
    EXPECT_EQ(Merge("Information:\n  CreationDate: no date\n"), QStringList());
}

TEST(PDFDate, OffsetIsTheZonesRealOffsetAtThatDate) {
    struct {
        const char* Zone;
        int Month;
        const char* Text;
    } const cases[] = {
        {"Europe/Rome", 3, "D:20240301140509+01'00'"},
        {"Europe/Rome", 7, "D:20240701140509+02'00'"}, // summer time
        {"UTC", 3, "D:20240301140509Z00'00'"},
        {"Pacific/Honolulu", 7, "D:20240701140509-10'00'"},
        {"Asia/Kolkata", 3, "D:20240301140509+05'30'"},
    };
    TEnvGuard env;
    // The offset follows the zone's rules on that date: Rome gives +01'00' on 1 March and +02'00'
    // on 1 July. Half-hour zones keep their minutes, as in +05'30', and UTC is written "Z00'00'".
    for (const auto& c : cases) {
        env.Set("TZ", QByteArray(c.Zone));
        EXPECT_EQ(PDFDateText(EncodeDateTime(2024, c.Month, 1, 14, 5, 9, 0)), QLatin1String(c.Text))
            << c.Zone;
    }
}

TEST_F(MergePDFEngineTest, TheFirstFailingExaminedCallStopsTheMergeAndKeepsTheOldOutput) {
    Write(QStringLiteral("logo.png"), "x");
    Write(QStringLiteral("out.pdf"), "old");
    const QByteArray layout = "Information:\n  Title: T\nItems:\n  Image:\n    FileName: logo.png\n"
                              "  Text:\n    Expression: X\n  QRCode:\n    Expression: Q\n";
    struct {
        const char* Call;
        int Code;
        QString Message;
    } const cases[] = {
        {"LoadFromFile", 409,
         "Error on file \"base.pdf\": Invalid file structure, file is damaged"},
        {"SetInformation", 202,
         "The Key parameter passed to the SetInformation function was out of range"},
        {"AddImageFromFile", 411, "Error on file \"" + Path("logo.png") + "\": File not found"},
        // Stopped while the base was checked: the stop's own text, no file named.
        {"LoadFromFile", 606, "Stopped by the user."},
        {"LoadFromFile", 601,
         "Error on file \"base.pdf\": The file cannot be used as a base PDF: reading it crashes "
         "the PDF library"},
        // The check's temporary folder is at fault, not the base.
        {"LoadFromFile", 608,
         "The base PDF cannot be checked: its copy cannot be written to the temporary folder"},
        {"DrawImage", 0, "Unknown error of the PDF library"},
        {"SetTextAlign", 7, "Unknown error of the PDF library"},
        {"SetTextSize", 401, "Could not open input file"},
        {"SetTextColor", 403, "Could not open output file"},
        {"DrawQRCode", 301,
         "An invalid combination of barcode and option was sent to the DrawBarcode function"},
        {"SaveToFile", 403,
         "Error on file \"" + Path("out.pdf") + "\": Could not open output file"},
    };
    // FailOn makes the named call return FailCode. The merge must then throw EMergePDFError with
    // the expected text. Calls that involve a file put the file's name in front of the library's
    // text, while unknown codes such as 0 and 7 get a generic message.
    for (const auto& c : cases) {
        pdf->Calls.clear();
        pdf->FailOn = QLatin1String(c.Call);
        pdf->FailCode = c.Code;
        try {
            Merge(layout);
            ADD_FAILURE() << c.Call;
        } catch (const EMergePDFError& e) {
            EXPECT_EQ(e.Message(), c.Message) << c.Call;
        }
        // The failing call is the last one recorded, so nothing runs after it.
        EXPECT_TRUE(pdf->Calls.back().startsWith(QLatin1String(c.Call))) << c.Call;
        // The earlier "old" output must still be there after every failure, including a failure of
        // SaveToFile itself.
        QFile old(Path("out.pdf"));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old") << c.Call;
    }
}

TEST_F(MergePDFEngineTest, DrawingCallsWhoseResultIsNotExaminedFailSilently) {
    // Even when any of these four calls fails with code 1, the merge goes on and still ends with
    // SaveToFile.
    for (const char* call : {"DrawText", "DrawTextBox", "AddStandardFont", "SelectFont"}) {
        pdf->Calls.clear();
        pdf->FailOn = QLatin1String(call);
        pdf->FailCode = 1;
        Merge("Items:\n  Text:\n    Expression: X\n  TextBox:\n    Expression: Y\n");
        EXPECT_TRUE(pdf->Calls.back().startsWith(QLatin1String("SaveToFile"))) << call;
    }
}

TEST_F(MergePDFEngineTest, AMissingLayoutStopsBeforeTheLibraryIsTouched) {
    TMergePDFEngine engine;
    try {
        engine.MergePDF(Path("out.pdf"), Path("none.layout"), QStringLiteral("base.pdf"),
                        game.get(), Folder());
        FAIL();
    } catch (const EMergePDFError&) {
        FAIL() << "not a library error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QLatin1String("Layout file at node Layout not found (")))
            << e.Message().toStdString();
    }
    // The layout is read before the library is used at all.
    EXPECT_TRUE(pdf->Calls.isEmpty());
}

TEST_F(MergePDFEngineTest, AnOutputThatCannotBeReplacedStopsTheMergeBeforeDrawing) {
    QDir(folder.path()).mkdir(QStringLiteral("out.pdf"));
    try {
        Merge("Items:\n  Text:\n    Expression: X\n");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot replace file \"" + Path("out.pdf") +
                                   "\": a folder of that name is in its place");
    }
    // Only the base load is recorded, so the output path is checked after loading and before any
    // drawing or saving.
    EXPECT_EQ(pdf->Calls, QStringList{"LoadFromFile(base.pdf, )"});
}

TEST_F(MergePDFEngineTest, AReadOnlyOutputStopsTheMergeAndStays) {
    Write(QStringLiteral("out.pdf"), "the user's PDF");
    // The owner and group may only read, so the engine has to refuse to overwrite the file.
    ASSERT_TRUE(QFile::setPermissions(Path("out.pdf"), QFile::ReadOwner | QFile::ReadGroup));
    try {
        Merge("Items:\n  Text:\n    Expression: X\n");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot replace file \"" + Path("out.pdf") + "\": it is read-only");
    }
    EXPECT_EQ(pdf->Calls, QStringList{"LoadFromFile(base.pdf, )"});
    QFile file(Path("out.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the user's PDF");
}

TEST(MergePDFEngine, AnUnusableLibraryIsReportedByTheCheck) {
    // The factory is swapped for one that throws; the check must wrap its text after "Error using
    // the PDF library: ".
    const TPDFLibraryFactory previous = SetPDFLibraryFactory(
        []() -> std::unique_ptr<TPDFLibrary> { throw std::runtime_error("no fonts"); });
    try {
        CheckPDFEngineAvailable();
        ADD_FAILURE();
    } catch (const EMergePDFError& e) {
        EXPECT_EQ(e.Message(), "Error using the PDF library: no fonts");
    }
    // The previous factory is put back, after which the check succeeds again.
    SetPDFLibraryFactory(previous);
    EXPECT_NO_THROW(CheckPDFEngineAvailable());
}

} // namespace

namespace {

// A position or size no page has (Top -2147483648 made PageHeight - Top
// overflow) is refused with the layout's line, before anything is saved.
TEST_F(MergePDFEngineTest, NumbersOutOfRangeAreRefusedWithTheirLine) {
    const struct {
        const char* Entry;
        int Line;
        const char* Text;
    } cases[] = {
        {"  Text:\n    Expression: x\n    Left: 1\n    Top: -2147483648\n", 4,
         "Top -2147483648 is out of range"},
        {"  TextBox:\n    Expression: x\n    Top: 2147483647\n", 3, "Top 2147483647"},
        {"  Image:\n    FileName: a.png\n    Width: 99999999999\n", 3, "Width 99999999999"},
        {"  QRCode:\n    Expression: x\n    XPos: 0\n    YPos: -1000001\n", 4, "YPos -1000001"},
        {"  QRCode:\n    Expression: x\n    Size: 5000000\n", 3, "Size 5000000"},
    };
    // The Image case needs a.png to be present in the game folder.
    Write(QStringLiteral("a.png"), "\x89PNG");
    for (const auto& c : cases) {
        pdf->Calls.clear();
        try {
            Merge(QByteArray("# numbers\nItems:\n  Text:\n    Expression: before\n") + c.Entry);
            ADD_FAILURE() << c.Entry;
        } catch (const ELayoutFileError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Layout file \"%1\", line %2: ")
                                                   .arg(Path("g.layout"))
                                                   .arg(c.Line + 4)))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Text))) << e.Message().toStdString();
        }
        // A number that is refused stops the merge before SaveToFile.
        EXPECT_TRUE(pdf->Calls.filter(QStringLiteral("SaveToFile")).isEmpty()) << c.Entry;
    }
    // The edges of the range and any rotation still draw.
    pdf->PageHeight = 842;
    pdf->Calls.clear();
    // Exactly ±1000000 is still accepted: Left -1000000 prints as -1e+06, and Top 1000000 gives
    // 842 - 1000000 = -999158.
    EXPECT_EQ(CallOf("DrawText", "Items:\n  Text:\n    Expression: x\n    Left: -1000000\n"
                                 "    Top: 1000000\n"),
              QStringLiteral("DrawText(-1e+06, -999158, x)"));
    pdf->Calls.clear();
    // A rotation far outside the integer range is not refused and draws with option 0.
    EXPECT_TRUE(CallOf("DrawQRCode", "Items:\n  QRCode:\n    Expression: x\n"
                                     "    Rotation: 99999999999\n")
                    .endsWith(", 0, 0)"));
}

} // namespace
