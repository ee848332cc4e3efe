// The office components with the real LibreOffice. One office serves every
// case: the environment starts it through the program's own connection, with
// a profile in a temporary folder, and ends it after the last case, failing
// when its process is still there. Documents the cases need and the suite's
// interface cannot make (a named range, a picture) are written as flat ODF.
// The first page of the filled Writer document is rendered into the build
// folder (office-writer-page1.png) for a look, and so are the office prints
// of the fixture game: the shipped GameStats template filled
// (office-gamestats-page1.png) and a document of the generic road
// (office-generic-page1.png).

#include "../reports/ExportFixture.h"

#include "model/CNTypes.h"
#include "platform/office/UnoOffice.h"
#include "platform/os/ZipArchive.h"
#include "platform/rtl/Guards.h"
#include "reports/DStampeOpenOffice.h"
#include "reports/OOoComponents.h"
#include "reports/QVDocProducer.h"

#include "support/TestSupport.h"
#include "support/TimeLimits.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <memory>

namespace {

// The suite the environment installed, kept for the tests to read its process id; it is null
// outside the environment's lifetime.
TUnoOfficeSuite* GOffice = nullptr;

// Signal 0 only probes the process. Success, or any error other than ESRCH (such as a denied
// permission), means the process still exists; a pid of zero or below is never probed, since kill
// treats it as a process group.
bool ProcessExists(qint64 pid) {
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
}

class OfficeEnvironment : public ::testing::Environment {
public:
    // GOffice is taken before the suite's ownership moves into SetOOoSuite, which hands back the
    // suite that was installed before. That suite is kept in FPrevious and put back in TearDown;
    // ConnectOpenOffice then starts the one office every case shares.
    void SetUp() override {
        ASSERT_TRUE(FProfile.isValid());
        TUnoOfficeOptions options;
        options.ProfileFolder = FProfile.path();
        options.ConnectTimeoutMs = HangLimitMs(90000);
        auto suite = std::make_unique<TUnoOfficeSuite>(options);
        GOffice = suite.get();
        FPrevious = SetOOoSuite(std::move(suite));
        ConnectOpenOffice();
        ASSERT_TRUE(OOoIsConnected());
    }
    void TearDown() override {
        // The pid is read before disconnecting, because afterwards ProcessId must read 0.
        const qint64 pid = GOffice->ProcessId();
        EXPECT_GT(pid, 0);
        OOoDisconnect();
        EXPECT_FALSE(ProcessExists(pid)) << "the office " << pid << " is still running";
        EXPECT_EQ(GOffice->ProcessId(), 0);
        SetOOoSuite(std::move(FPrevious));
        GOffice = nullptr;
    }

private:
    QTemporaryDir FProfile;
    std::unique_ptr<IOfficeSuite> FPrevious;
};

// Registered during static initialisation, before any test runs; googletest owns and deletes the
// environment.
const auto* const GEnvironment = ::testing::AddGlobalTestEnvironment(new OfficeEnvironment);

// On a timeout or a nonzero exit, the text returned names the tool and its error output, so a
// later contains check fails showing why.
QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(HangLimitMs(60000)) || process.exitCode() != 0)
        return QStringLiteral("(%1 failed: %2)")
            .arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

void WriteText(const QString& fileName, const QString& text) {
    QFile file(fileName);
    // An ASSERT here returns only from WriteText; the calling test goes on, and fails later when
    // it loads the missing document.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

QString ReadText(const QString& fileName) {
    QFile file(fileName);
    // A file that cannot be opened reads as an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The %1 takes the document's mimetype; the caller appends the body and the closing tag. The
// namespaces cover the table, text and drawing elements the two flat documents use.
const char* const FlatOdfHeader =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 office:version="1.2" office:mimetype="%1">
)";

class OfficeTest : public ::testing::Test {
protected:
    // Each case gets a fresh temporary folder for its documents.
    void SetUp() override { ASSERT_TRUE(Folder.isValid()); }
    QString Path(const QString& name) const { return Folder.filePath(name); }
    QTemporaryDir Folder;
};

TEST_F(OfficeTest, WriterTemplateIsFilledAndStoredAsOdtPdfAndDocx) {
    // The template: two user fields in the text and a table of a title row
    // and one row to fill.
    {
        // The maker is built and closed inside its block, so the template is written and closed
        // before it is loaded again.
        TOOoWriter maker;
        maker.setObjectName("Maker");
        maker.CreateNewDocument();
        maker.InsertText("Team: ");
        std::unique_ptr<IOfficeTextField> team = maker.InsertUserField("Team", "?");
        ASSERT_NE(team, nullptr);
        maker.InsertField(*team);
        maker.InsertLineBreak();
        maker.InsertText("Points: ");
        std::unique_ptr<IOfficeTextField> points = maker.InsertUserField("Points", 0);
        maker.InsertField(*points);
        // A table of two rows and three columns; cells are addressed by row and column counted
        // from 1, and row 1 gets the titles.
        std::unique_ptr<IOfficeTextTable> table = maker.InsertTextTable("Players", 2, 3);
        const QStringList titles = {"Name", "Pts", "Note"};
        for (int col = 1; col <= 3; ++col)
            maker.WriteTextToCell(*maker.GetCellByRowCol(*table, 1, col), titles[col - 1]);
        maker.MediaDescriptor()->FilterName = "writer8_template";
        maker.SaveAsDocument(Path("Game.ott"), true, true);
        maker.CloseDocument();
    }
    ASSERT_TRUE(QFile::exists(Path("Game.ott")));

    TOOoWriter writer;
    writer.setObjectName("Writer");
    writer.SetFileName(Path("Game.ott"));
    writer.LoadDocument();
    Variant value;
    // Asking for "team" finds the field created as "Team", so the lookup ignores case.
    ASSERT_TRUE(writer.GetUserFieldValue("team", value));
    EXPECT_EQ(value.AsString(), "?");
    ASSERT_EQ(writer.GetTableCount(), 1);
    EXPECT_EQ(writer.GetTableNameByIndex(0), "Players");

    // SetUserFieldsValues calls this once for each user field, and the callback writes the new
    // value into v.
    writer.OnSetUserFields = [](IOfficeFieldMaster&, const QString& name, Variant& v) {
        if (name == "Team")
            v = QString("Velmar Basket");
        if (name == "Points")
            v = 87;
    };
    writer.SetUserFieldsValues();
    const QStringList names = {"Rossi", "Bianchi", "Verdi"};
    // Called for each cell SetTableContent fills. Data rows are counted from 1 here, so Verdi is
    // row 3 with 10 * 3 = 30 points. The CRLF in row 1, column 3 reads back as a single "\n".
    writer.OnSetCellText = [&](IOfficeTextCell&, const QString&, int row, int col, QString& text) {
        if (col == 1)
            text = names.at(row - 1);
        if (col == 2)
            text = QString::number(10 * row);
        if (col == 3 && row == 1)
            text = "first\r\nline two";
    };
    writer.SetTableContent("Players", 2, 3);
    std::unique_ptr<IOfficeTextTable> table = writer.Document()->TextTableByName("Players");
    ASSERT_NE(table, nullptr);
    // A title row plus the three data rows.
    EXPECT_EQ(table->RowCount(), 4);
    EXPECT_EQ(writer.GetCellByRowCol(*table, 2, 3)->Text(), "first\nline two");
    EXPECT_EQ(writer.GetCellByRowCol(*table, 4, 1)->Text(), "Verdi");
    ASSERT_TRUE(writer.GetUserFieldValue("Points", value));
    EXPECT_EQ(value.AsString(), "87");

    writer.SaveAsDocument(Path("Game.odt"), true, false);
    writer.ExportToPDF(Path("Game.pdf"), pqPrintQuality);
    writer.ExportToMSOffice(Path("Game.docx"));
    writer.CloseDocument();

    // The .odt opens for editing with the values in it.
    TOOoWriter reopened;
    reopened.SetFileName(Path("Game.odt"));
    reopened.MediaDescriptor()->AsTemplate = true;
    reopened.LoadDocument();
    ASSERT_TRUE(reopened.GetUserFieldValue("Team", value));
    EXPECT_EQ(value.AsString(), "Velmar Basket");
    reopened.CloseDocument();

    // With "-" as the output, pdftotext writes the PDF's text to standard output, which RunTool
    // returns.
    const QString text = RunTool("pdftotext", {"-layout", Path("Game.pdf"), "-"});
    for (const char* expected :
         {"Team: Velmar Basket", "Points: 87", "Rossi", "Bianchi", "Verdi", "30", "line two"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
    const QString png = QStringLiteral(COURTNOTE_TEST_OUTPUT_DIR "/office-writer-page1");
    QFile::remove(png + ".png");
    // Only page 1, at 80 dpi; -singlefile drops the page suffix, so the file is exactly png plus
    // ".png".
    RunTool("pdftoppm",
            {"-png", "-r", "80", "-f", "1", "-l", "1", "-singlefile", Path("Game.pdf"), png});
    EXPECT_TRUE(QFile::exists(png + ".png"));

    // A .docx is a zip archive whose main text is in word/document.xml.
    ExtractZipArchive(Path("Game.docx"), Path("docx"));
    const QString document = ReadText(Path("docx/word/document.xml"));
    EXPECT_TRUE(document.contains("Velmar Basket")) << document.left(400).toStdString();
    EXPECT_TRUE(document.contains("Bianchi"));
}

TEST_F(OfficeTest, CalcNamedRangeGrowsByInsertedRows) {
    // Sheet1: a title row with comments (none on C2), one data row and a
    // closing row, named TeamDetailRows; a cell further down.
    WriteText(Path("Stats.fods"),
              QString(FlatOdfHeader).arg("application/vnd.oasis.opendocument.spreadsheet") + R"(
<office:body><office:spreadsheet>
<table:table table:name="Sheet1">
 <table:table-column table:number-columns-repeated="4"/>
 <table:table-row><table:table-cell office:value-type="string"><text:p>Coach</text:p></table:table-cell></table:table-row>
 <table:table-row>
  <table:table-cell/>
  <table:table-cell office:value-type="string"><office:annotation><text:p>Name</text:p></office:annotation><text:p>Player</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>Avg</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><office:annotation><text:p>Points</text:p></office:annotation><text:p>Pts</text:p></table:table-cell>
 </table:table-row>
 <table:table-row><table:table-cell table:number-columns-repeated="4"/></table:table-row>
 <table:table-row><table:table-cell/><table:table-cell office:value-type="string"><text:p>Total</text:p></table:table-cell></table:table-row>
 <table:table-row><table:table-cell/></table:table-row>
 <table:table-row><table:table-cell office:value-type="string"><text:p>below</text:p></table:table-cell></table:table-row>
</table:table>
<table:named-expressions>
 <table:named-range table:name="TeamDetailRows" table:base-cell-address="$Sheet1.$B$2" table:cell-range-address="$Sheet1.$B$2:.$D$4"/>
</table:named-expressions>
</office:spreadsheet></office:body></office:document>
)");
    // In the sheet, row 1 holds "Coach", row 2 the titles, row 3 is the empty data row, row 4
    // holds "Total" and row 6 holds "below"; the named range is B2:D4.
    TOOoCalc calc;
    calc.setObjectName("Calc");
    calc.SetFileName(Path("Stats.fods"));
    calc.LoadDocument();
    ASSERT_EQ(calc.GetNamedCellsCount(), 1);
    EXPECT_EQ(calc.GetCellTypeByIndex(0), crTableRange);

    QStringList seen;
    // The titles come from the title row's annotations, with none on C2, so column 2's title is
    // empty. Rows and columns count from 1 within the range, and four data rows by three columns
    // give 12 calls. Column 1 writes "Player n", column 2 writes 2.5 * n, and column 3 writes a
    // formula on the row two below n.
    calc.PerformTableCellAction(
        [&](IOfficeSheetCell&, const QString& title, int row, int col, Variant& value) {
            seen << QString("%1 %2,%3").arg(title).arg(row).arg(col);
            if (col == 1)
                value = QString("Player %1").arg(row);
            if (col == 2)
                value = 2.5 * row;
            if (col == 3)
                value = QString("=C%1*2").arg(row + 2);
        },
        "TeamDetailRows", 1, 4);
    // Three rows are inserted for the three extra data rows, so the range grows from B2:D4 to
    // B2:D7.
    EXPECT_EQ(calc.Document()->NamedRangeContent("TeamDetailRows"), "$Sheet1.$B$2:$D$7");
    ASSERT_EQ(seen.size(), 12);
    EXPECT_EQ(seen.mid(0, 3), QStringList({"Name 1,1", " 1,2", "Points 1,3"}));
    EXPECT_EQ(seen.last(), "Points 4,3");
    // Data row 1 lands in sheet row 3. Row 2 gives 2.5 * 2 = 5 in C4, and row 4 gives =C6*2 in D6.
    // "Total" is pushed from B4 to B7, and "below" from A6 to A9.
    EXPECT_EQ(calc.GetSetCellContent("B3", Variant()), Variant("Player 1"));
    EXPECT_EQ(calc.GetSetCellContent("C4", Variant()), Variant("5"));
    EXPECT_EQ(calc.GetSetCellContent("D6", Variant()), Variant("=C6*2"));
    EXPECT_EQ(calc.GetSetCellContent("B7", Variant()), Variant("Total"));
    EXPECT_EQ(calc.GetSetCellContent("A9", Variant()), Variant("below"));
    // A name that matches neither a cell nor a named cell returns an empty value.
    EXPECT_TRUE(calc.GetSetCellContent("NoSuchName", 1).IsEmpty());
}

TEST_F(OfficeTest, PictureIsSwappedAndReadBack) {
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The space and the "#" in the file names make the conversion to URLs escape them.
    ASSERT_TRUE(red.save(Path("red logo.png")));
    QImage blue(40, 40, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(Path("blue #2.png")));
    WriteText(Path("Logo.fodt"),
              QString(FlatOdfHeader).arg("application/vnd.oasis.opendocument.text") + R"(
<office:body><office:text><text:p>Logo:
<draw:frame draw:name="Logo" text:anchor-type="as-char" svg:width="1cm" svg:height="1cm">
<draw:image xlink:href=")" +
                  OOoFileNameToURL(Path("red logo.png")) +
                  R"(" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/>
</draw:frame></text:p></office:text></office:body></office:document>
)");
    TOOoWriter writer;
    writer.setObjectName("Writer");
    writer.SetFileName(Path("Logo.fodt"));
    writer.LoadDocument();

    QStringList seen;
    // GetGraphicObjectsValues calls this for each picture with its linked file, read back as a
    // local path.
    writer.OnGetGraphicObjects = [&](IOfficeGraphic& graphic, const QString&, QString& fileName) {
        seen << graphic.Name() + "=" + fileName;
    };
    // SetGraphicObjectsValues calls this for each picture, and the file name written here becomes
    // its new picture.
    writer.OnSetGraphicObjects = [&](IOfficeGraphic&, const QString&, QString& fileName) {
        fileName = Path("blue #2.png");
    };
    writer.GetGraphicObjectsValues();
    EXPECT_EQ(seen, QStringList({"Logo=" + Path("red logo.png")}));
    writer.SetGraphicObjectsValues();
    // The new picture is embedded: the office keeps no origin for it, so
    // its name reads back empty, and the page shows it.
    seen.clear();
    writer.GetGraphicObjectsValues();
    EXPECT_EQ(seen, QStringList({"Logo="}));

    // The page is rendered at 50 dpi and scanned for exactly pure blue and pure red pixels; no red
    // means the old picture was replaced, not kept beside the new one.
    writer.ExportToPDF(Path("Logo.pdf"), pqScreenQuality);
    const QString png = Path("logo");
    RunTool("pdftoppm", {"-png", "-r", "50", "-singlefile", Path("Logo.pdf"), png});
    QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    bool blueSeen = false, redSeen = false;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            blueSeen = blueSeen || page.pixelColor(x, y) == QColor(Qt::blue);
            redSeen = redSeen || page.pixelColor(x, y) == QColor(Qt::red);
        }
    EXPECT_TRUE(blueSeen);
    EXPECT_FALSE(redSeen);
}

TEST_F(OfficeTest, StoreIntoAFolderThatIsAFileRaises) {
    // "blocker" is a plain file, so no path under it can be created.
    WriteText(Path("blocker"), "not a folder");
    TOOoWriter writer;
    writer.CreateNewDocument();
    writer.InsertText("x");
    EXPECT_THROW(writer.SaveAsDocument(Path("blocker/out.odt"), true, false), EOpenOfficeException);
    EXPECT_THROW(writer.ExportToPDF(Path("blocker/out.pdf"), pqPrintQuality), EOpenOfficeException);
    EXPECT_FALSE(QFile::exists(Path("blocker/out.odt")));
    // Both failures leave the document open.
    EXPECT_TRUE(writer.Active());
}

// An office that stops answering (its process stopped) does not hold the
// program: the call fails within its time limit naming the office, and the
// office's process is ended. An office of its own, so that the shared one
// goes on serving the other cases.
TEST_F(OfficeTest, AnOfficeThatStopsAnsweringIsEndedAndTheCallFails) {
    QTemporaryDir profile;
    TUnoOfficeOptions options;
    options.ProfileFolder = profile.path();
    options.ConnectTimeoutMs = HangLimitMs(90000);
    // The limit under test, waited out whole: room for the calls before the
    // stop on a loaded machine (scaled), short for a test.
    options.CallTimeoutMs = HangLimitMs(7000);
    auto suite = std::make_unique<TUnoOfficeSuite>(options);
    TUnoOfficeSuite* office = suite.get();
    // The shared office is swapped out for this case's own suite, and TScopeExit puts it back even
    // when an ASSERT returns early.
    std::unique_ptr<IOfficeSuite> shared = SetOOoSuite(std::move(suite));
    TScopeExit restore([&] { SetOOoSuite(std::move(shared)); });
    TOOoWriter writer;
    writer.setObjectName("Writer");
    // Creating a document starts this suite's office, which gives it a process id.
    writer.CreateNewDocument();
    const qint64 pid = office->ProcessId();
    ASSERT_GT(pid, 0);
    // The office keeps its temporary files in a folder of its own, and its pipe.
    const QString temp = office->TemporaryFolder();
    const QString pipe = office->PipeFileName();
    // The test expects at least one folder matching "lu*" in the office's temporary folder.
    EXPECT_FALSE(QDir(temp).entryList({QStringLiteral("lu*")}, QDir::Dirs).isEmpty())
        << temp.toStdString();
    EXPECT_TRUE(QFileInfo::exists(pipe)) << pipe.toStdString();
    // SIGSTOP freezes the process without ending it, so it still exists but no longer answers.
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    try {
        writer.InsertText("never answered");
        ADD_FAILURE() << "the call returned";
    } catch (const EOpenOfficeException& e) {
        // The expected text uses the same scaled limit, in seconds: an unscaled 7000 ms gives "7".
        const QString limit = QStringLiteral("soffice.bin did not answer within %1 seconds")
                                  .arg(HangLimitMs(7000) / 1000.0);
        EXPECT_TRUE(e.Message().contains(limit)) << e.Message().toStdString();
    }
    EXPECT_FALSE(OOoIsConnected());
    // The next document starts a new office; the stopped one is gone.
    writer.CreateNewDocument();
    EXPECT_TRUE(writer.Active());
    EXPECT_FALSE(ProcessExists(pid));
    EXPECT_NE(office->ProcessId(), pid);
    // Ended at its limit, it left neither its temporary folder nor its pipe.
    EXPECT_FALSE(QFileInfo::exists(temp)) << temp.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pipe)) << pipe.toStdString();
    writer.CloseDocument();
    const QString next = office->TemporaryFolder();
    // Shutdown ends the second office; the name of its temporary folder must not be empty, and the
    // folder must be gone.
    office->Shutdown();
    EXPECT_FALSE(next.isEmpty() || QFileInfo::exists(next)) << next.toStdString();
}

// Last: the office is killed and the next call starts it again.
TEST_F(OfficeTest, AnOfficeThatDiedIsStartedAgain) {
    // The shared office is killed outright. The next document must start it again through the same
    // suite, and the environment's TearDown then ends that new process.
    const qint64 pid = GOffice->ProcessId();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    TOOoWriter writer;
    writer.CreateNewDocument();
    EXPECT_TRUE(writer.Active());
    EXPECT_FALSE(ProcessExists(pid));
    EXPECT_NE(GOffice->ProcessId(), 0);
    EXPECT_NE(GOffice->ProcessId(), pid);
}

} // namespace

// ---------------------------------------------------------------------------
// The office prints of the fixture game with the real office.

namespace {

// The text of a PDF, and its first page rendered into the build folder for a look.
QString PdfTextAndPage(const QString& pdf, const QString& pageName) {
    // The old picture is removed first, so a failed rendering cannot leave a stale file that
    // passes the exists check.
    const QString png = QStringLiteral(COURTNOTE_TEST_OUTPUT_DIR "/") + pageName;
    QFile::remove(png + ".png");
    RunTool("pdftoppm", {"-png", "-r", "80", "-f", "1", "-l", "1", "-singlefile", pdf, png});
    EXPECT_TRUE(QFile::exists(png + ".png")) << png.toStdString();
    return RunTool("pdftotext", {"-layout", pdf, "-"});
}

class OfficePrintsInOffice : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        // The template-fields hook is saved here and put back in TearDown, because the generic
        // case replaces it.
        FChooser = GetSelectTemplateFieldsHook();
        QDir(Root("Templates")).mkpath("OpenOffice");
        // The shipped templates are copied from the staged program tree into the test's own tree.
        for (const char* name : {"GameStats.ots", "GameStatsDoubleTeam.ots", "DefaultTemplate.ott"})
            Copy(StagePath(QStringLiteral("Templates/OpenOffice/%1").arg(name)),
                 Root(QStringLiteral("Templates/OpenOffice/%1").arg(name)));
        QFile list(Root("Templates/TemplateList.ini"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        // Entry 1 (index 0) is the game statistics with its own producer; entry 2 (index 1) is the
        // generic one, whose Gen.ott does not exist yet and is built by the export.
        list.write("[OpenOffice]\n1=OOO_GameStats\n2=OOO_Gen\n\n"
                   "[OOO_GameStats]\nDesc=Game statistics\n"
                   "FileName={Template}\\OpenOffice\\GameStats.ots\n"
                   "FileNameDoubleTeam={Template}\\OpenOffice\\GameStatsDoubleTeam.ots\n"
                   "CustomProducer=1\n\n"
                   "[OOO_Gen]\nDesc=Generic\nFileName={Template}\\OpenOffice\\Gen.ott\n"
                   "FileNameDoubleTeam={Template}\\OpenOffice\\Gen.ott\nCustomProducer=0\n");
        list.close();
        // The settings are dropped, so they are read again from the new template list.
        FreeCNSettings();
        GetCNRegistry()->SetCountry("EUR");
        Module = std::make_unique<TdmStampeOpenOffice>();
        // The first player plays 1 hour, 5 minutes and 7 seconds, for comparison with the 65.07 in
        // the range below.
        Game->Team()->GetPlayers(0)->SetPlayed_Time(EncodeTime(1, 5, 7, 0));
    }
    void TearDown() override {
        // The print module is destroyed before the hook and the base fixture are restored.
        Module.reset();
        SetSelectTemplateFieldsHook(FChooser);
        ExportTest::TearDown();
    }
    std::unique_ptr<TdmStampeOpenOffice> Module;

private:
    TSelectTemplateFieldsHook FChooser;
};

TEST_F(OfficePrintsInOffice, ShippedGameStatsIsFilledFromTheFixtureGame) {
    // Index 0 selects OOO_GameStats; the output goes to games, named after the template with
    // _final, and Opened shows that exactly this file was opened.
    ExportGameToOpenOffice(Game.get(), GameFile(), 0);
    const QString output = Root(Game->DoubleTeam() ? "games/GameStatsDoubleTeam_final.ods"
                                                   : "games/GameStats_final.ods");
    ASSERT_TRUE(QFile::exists(output));
    EXPECT_EQ(Opened, QStringList({output}));

    TOOoCalc calc;
    calc.setObjectName("Reader");
    calc.SetFileName(output);
    calc.MediaDescriptor()->AsTemplate = true;
    calc.LoadDocument();
    std::unique_ptr<IOfficeSheet> sheet = calc.Document()->Sheet(QString());
    // A missing cell yields a marker with its name, so a failed comparison shows which cell is
    // absent.
    const auto cell = [&](const QString& name) {
        std::unique_ptr<IOfficeSheetCell> found = sheet->CellByName(name);
        return found ? found->Formula() : QStringLiteral("(no cell %1)").arg(name);
    };
    // Every named cell of the game is in the shipped template.
    for (const TOfficeCellValue& value : GameSheetCells(Game.get()))
        EXPECT_TRUE(sheet->CellByName(value.Name)) << value.Name.toStdString();
    EXPECT_EQ(cell("Partita.Season"), Game->Season());
    EXPECT_EQ(cell("Team.Description"), Game->Team()->Description());
    EXPECT_EQ(cell("Opponents.Description_Top"), Game->Opponents()->Description());
    EXPECT_EQ(cell("Team.Points"), QString::number(Game->Team()->Points()));
    EXPECT_EQ(cell("Scoring.OK_T3"), QString::number(Game->Scoring_Rules()->Weight(scOK_T3)));
    // The players' rows: the range grew by the players and holds them in order.
    const int players = Game->Team()->PlayersCount();
    std::unique_ptr<IOfficeCellRange> range = sheet->RangeByName("TeamDetailRows");
    ASSERT_TRUE(range);
    // Besides the player rows, the range keeps its title row and its closing row.
    EXPECT_EQ(range->RowCount(), players + 2);
    for (int p = 0; p < players; ++p)
        EXPECT_EQ(range->CellByPosition(1, p + 1)->Formula(),
                  Game->Team()->GetPlayers(p)->PlayerSurname());
    EXPECT_EQ(range->CellByPosition(3, 1)->Formula(), "65.07");
    std::unique_ptr<IOfficeCellRange> opponents = sheet->RangeByName("OpponentsDetailRows");
    ASSERT_TRUE(opponents);
    EXPECT_EQ(opponents->RowCount(), Game->Opponents()->PlayersCount() + 2);

    // The filled workbook stays in the build folder, to open and look at.
    const QString kept = QStringLiteral(COURTNOTE_TEST_OUTPUT_DIR "/office-gamestats.ods");
    QFile::remove(kept);
    // The filled workbook is kept, replacing any earlier copy.
    QFile::copy(output, kept);
    const QString pdf = Root("games/GameStats.pdf");
    calc.ExportToPDF(pdf, pqPrintQuality);
    calc.CloseDocument();
    const QString text = PdfTextAndPage(pdf, "office-gamestats-page1");
    for (const QString& expected : {Game->Team()->Description(), Game->Opponents()->Description(),
                                    Game->Team()->GetPlayers(1)->PlayerSurname(), QString("65.07")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
}

TEST_F(OfficePrintsInOffice, GenericRoadMakesATemplateFromChosenFieldsThenTheDocument) {
    // The chooser is replaced by a fixed list of fields, and returning true accepts it.
    SetSelectTemplateFieldsHook(
        [](TDataSet*, bool, const QString&, const QList<TDataSet*>&, QStringList& fields) {
            fields = {"TCNGame.Season",
                      "TCNGame.Place",
                      "TCNGame.Team.Description",
                      "TCNGame.Opponents.Description",
                      "TCNGame.Team.Players",
                      "TCNGame.Team.Players.Number",
                      "TCNGame.Team.Players.PlayerSurname",
                      "TCNGame.Team.Players.Total_Points"};
            return true;
        });
    // Index 1 selects OOO_Gen. Its template is missing, so the export first builds Gen.ott from
    // the chosen fields and then fills it into Gen_final.odt.
    ExportGameToOpenOffice(Game.get(), GameFile(), 1);
    const QString generated = Root("Templates/OpenOffice/Gen.ott");
    const QString output = Root("games/Gen_final.odt");
    ASSERT_TRUE(QFile::exists(generated));
    ASSERT_TRUE(QFile::exists(output));
    EXPECT_EQ(Opened, QStringList({output}));

    TOOoWriter writer;
    writer.setObjectName("Reader");
    writer.SetFileName(output);
    writer.MediaDescriptor()->AsTemplate = true;
    writer.LoadDocument();
    Variant value;
    ASSERT_TRUE(writer.GetUserFieldValue("TCNGame.Team.Description", value));
    EXPECT_EQ(value.AsString(), Game->Team()->Description());
    ASSERT_TRUE(writer.GetUserFieldValue("TCNGame.Season", value));
    EXPECT_EQ(value.AsString(), Game->Season());
    // Turn was not chosen, so the template has no field for it.
    EXPECT_FALSE(writer.GetUserFieldValue("TCNGame.Turn", value));
    TStringList tables;
    writer.GetTextTables(tables);
    ASSERT_EQ(tables.Count(), 1);
    std::unique_ptr<IOfficeTextTable> table = writer.Document()->TextTableByName(tables[0]);
    ASSERT_TRUE(table);
    // A title row plus one row for each player.
    EXPECT_EQ(table->RowCount(), Game->Team()->PlayersCount() + 1);
    // Three columns in the exposer's field order; the second player in row 3.
    QStringList row3;
    for (int col = 1; col <= 3; ++col)
        row3 << writer.GetCellByRowCol(*table, 3, col)->Text();
    EXPECT_TRUE(row3.contains(Game->Team()->GetPlayers(1)->PlayerSurname()))
        << row3.join("|").toStdString();
    // Only three columns exist, so a fourth cell comes back null.
    EXPECT_EQ(writer.GetCellByRowCol(*table, 3, 4), nullptr);

    const QString pdf = Root("games/Gen_final.pdf");
    writer.ExportToPDF(pdf, pqPrintQuality);
    writer.CloseDocument();
    // The generic document's first page is kept for a look, and its text must hold the teams, the
    // season and the first player's surname.
    const QString text = PdfTextAndPage(pdf, "office-generic-page1");
    for (const QString& expected : {Game->Team()->Description(), Game->Opponents()->Description(),
                                    Game->Season(), Game->Team()->GetPlayers(0)->PlayerSurname()})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
}

} // namespace
