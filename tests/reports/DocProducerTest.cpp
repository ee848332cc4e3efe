// The document producers on the recording office and in-memory data sets: a
// game with a name, points, a result, a field whose name holds "." and its
// players as a nested data set.

#include "reports/QVOOoDocProducer.h"

#include "foundation/QSPDFUtils.h"
#include "foundation/QVCommonMessages.h"
#include "foundation/QVLibMessages.h"
#include "platform/comp/Components.h"
#include "platform/db/DBClient.h"
#include "platform/gui/Printers.h"
#include "ui/main/CNStartup.h"

#include "support/OfficeTesting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Prefix of the document's user field master names; the alias-qualified field name follows it,
// e.g. User + "Game.Name" is the master holding the Name field of the Game data set.
const QString User = "com.sun.star.text.FieldMaster.User.";

// Returns the value of the first property whose name matches exactly, or an empty Variant when
// none does, so a missing property makes the comparison fail instead of the lookup.
Variant Arg(const TOfficeProperties& props, const QString& name) {
    for (const TOfficeProperty& p : props)
        if (p.Name == name)
            return p.Value;
    return Variant();
}

// Each test gets a temporary folder, a recording office suite installed as the current one, a Game
// data set with one record whose nested Players set holds two records, and a Writer producer whose
// master is Game.
class DocProducerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every path a test uses lies in this folder, so setup stops here if it could not be made.
        ASSERT_TRUE(Folder.isValid());
        // The suite is moved into the global slot below, so a raw pointer is kept first; the tests
        // read calls and documents through it.
        auto suite = std::make_unique<TRecordingOfficeSuite>();
        Suite = suite.get();
        // Stores then create real files, which lets a test check the output with QFile::exists.
        Suite->WriteStoredFiles = true;
        // The suite current before the test is kept and put back in TearDown.
        FPrevious = SetOOoSuite(std::move(suite));

        Game.setObjectName("Game");
        // Size 5 is what SampleValue turns into "axxxz" in the template test.
        Game.FieldDefs().Add("Name", ftString, 5);
        Game.FieldDefs().Add("Points", ftInteger);
        Game.FieldDefs().Add("Won", ftBoolean);
        // A field whose name holds "." must still resolve as a field of Game, not as a nested set.
        Game.FieldDefs().Add("Team.Description", ftString, 20);
        // A data set field; its child definitions become the fields of Players once it is bound
        // below.
        TFieldDef* players = Game.FieldDefs().Add("Players", ftDataSet);
        players->ChildDefs().Add("Surname", ftString, 10);
        players->ChildDefs().Add("Pts", ftInteger);
        Game.CreateDataSet();
        Players.setObjectName("GamePlayers");
        // Players is bound to the nested field before any record exists, so its records belong to
        // Game's current record.
        Players.SetDataSetField(qobject_cast<TDataSetField*>(Game.FieldByName("Players")));
        // Values follow the field order; the nested Players field takes no value here.
        Game.AppendRecord({Variant("Final"), Variant(80), Variant(true), Variant("Velmar")});
        // Opened only once the master record exists, so the two appended players go under it.
        Players.Open();
        Players.AppendRecord({Variant("Rossi"), Variant(12)});
        Players.AppendRecord({Variant("Bianchi"), Variant(7)});

        // Owner is passed as the producer's owner; the test never deletes it by hand.
        Producer = new TOOoWriterDocProducer(&Owner);
        Producer->setObjectName("Prod");
        Producer->SetMasterDataSet(&Game);
    }
    void TearDown() override { SetOOoSuite(std::move(FPrevious)); }

    // Joins a file name onto the temporary folder, so every path a test builds is removed along
    // with that folder.
    QString Path(const QString& name) const { return Folder.filePath(name); }
    // A Writer document of the fake under a file that exists.
    std::shared_ptr<TFakeDocumentData> AddDocument(const QString& name) {
        // An empty real file, so checks on the template's existence pass before the office is
        // asked.
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        auto data = std::make_shared<TFakeDocumentData>();
        // The data is registered under the URL form of the path, which is the form the producer
        // asks the office to load.
        Suite->Documents[OOoFileNameToURL(Path(name))] = data;
        return data;
    }
    // One entry per recorded call with this name, in call order, its arguments joined by "|"; a
    // single StoreAsURL with one URL gives a one-item list holding that URL.
    QStringList CallsNamed(const QString& name) const {
        QStringList args;
        for (const TOfficeCall& call : Suite->Calls())
            if (call.Name == name)
                args << call.Args.join("|");
        return args;
    }

    QTemporaryDir Folder;
    // Not owned: it points into the suite that the global slot owns while the test runs.
    TRecordingOfficeSuite* Suite = nullptr;
    QObject Owner;
    TClientDataSet Game;
    TClientDataSet Players;
    TOOoWriterDocProducer* Producer = nullptr;

private:
    // The suite that was current before SetUp, returned to the slot in TearDown.
    std::unique_ptr<IOfficeSuite> FPrevious;
};

TEST_F(DocProducerTest, AliasesFollowTheMasterDetailsAndNestedDataSets) {
    TClientDataSet other;
    other.setObjectName("Rules");
    TQVDocProducerDetailDataSet* detail = Producer->DetailDataSets().Add();
    detail->SetDetailDataSet(&other);
    // With no alias set, the master alias falls back to the data set's object name.
    EXPECT_EQ(Producer->MasterAliasName(), "Game");
    EXPECT_EQ(detail->DetailAliasName(), "Rules");
    // The display name joins the alias, the data set's name and its row count; the Rules set was
    // never created, so the count shows -1.
    EXPECT_EQ(detail->DisplayName(), "Rules = (Rules) Rows: -1");
    // Lookups ignore case; a nested set is reached by the master alias and the field name joined
    // by ".", "#", "_" or "|"; a field that is not a data set, or an unknown name, gives null.
    struct Case {
        const char* name;
        TDataSet* expected;
    } cases[] = {
        {"Game", &Game},
        {"game", &Game},
        {"Game.Players", &Players},
        {"Game#Players", &Players},
        {"GAME#players", &Players},
        {"Game_Players", &Players},
        {"Game|Players", &Players},
        {"Rules", &other},
        {"Game#Name", nullptr},
        {"Nothing", nullptr},
        {"Game#Nothing", nullptr},
    };
    // Streaming the name shows which alias failed.
    for (const Case& c : cases)
        EXPECT_EQ(Producer->GetDataSetByAlias(c.name), c.expected) << c.name;
}

TEST_F(DocProducerTest, DetailsLoseAFreedDataSetAndGoWithANewMaster) {
    auto other = std::make_unique<TClientDataSet>();
    other->setObjectName("Rules");
    TQVDocProducerDetailDataSet* detail = Producer->DetailDataSets().Add();
    detail->SetDetailDataSet(other.get());
    detail->SetDetailAliasName("Scoring");
    EXPECT_EQ(Producer->GetDataSetByAlias("Scoring"), other.get());
    // Freeing the data set clears the detail's pointer, so a lookup by its alias gives null.
    other.reset();
    EXPECT_EQ(detail->DetailDataSet(), nullptr);
    EXPECT_EQ(Producer->GetDataSetByAlias("Scoring"), nullptr);
    // Without a data set there is no name to fall back to, so an empty alias stays empty.
    detail->SetDetailAliasName("");
    EXPECT_EQ(detail->DetailAliasName(), "");

    int fired = 0;
    Producer->OnSetMasterDataSet = [&](TQVCustomDocProducer*) { ++fired; };
    // A new master clears the detail list and fires OnSetMasterDataSet once.
    Producer->SetMasterDataSet(&Players);
    EXPECT_EQ(Producer->DetailDataSets().Count(), 0);
    EXPECT_EQ(Producer->MasterAliasName(), "GamePlayers");
    // An empty master alias falls back to the master's object name; it does not fire the event, so
    // the count stays 1.
    Producer->SetMasterAliasName("");
    EXPECT_EQ(Producer->MasterAliasName(), "GamePlayers");
    EXPECT_EQ(fired, 1);
}

TEST_F(DocProducerTest, MissingNamesRaiseBeforeTheOfficeIsAsked) {
    Producer->TemplateFileName.clear();
    try {
        // The template name is checked first; the message names the property and the producer's
        // object name.
        Producer->AutoCreateDocument(false, dpmPreview, false);
        FAIL() << "no error";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(),
                  Format(ERRORE_UNASSIGNED_PROP(), {QString("TemplateFileName"), QString("Prod")}));
    }
    EXPECT_THROW(Producer->AutoCreateTemplate(false), EComponentError);
    // Bare has a template but no master, so the check goes on to the master and raises
    // EDatabaseError instead of EComponentError.
    TOOoWriterDocProducer bare;
    bare.setObjectName("Bare");
    bare.TemplateFileName = Path("t.ott");
    try {
        bare.AutoCreateDocument(false, dpmPreview, false);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(),
                  Format(ERRORE_UNASSIGNED_PROP(), {QString("MasterDataSet"), QString("Bare")}));
    }
    // Neither failure reached the office.
    EXPECT_TRUE(Suite->Calls().empty());
}

TEST_F(DocProducerTest, AbortProcessOpensNoDocument) {
    AddDocument("Game.ott");
    Producer->TemplateFileName = Path("Game.ott");
    QStringList events;
    Producer->BeforeCreateDocument = [&](TQVCustomDocProducer* p) {
        events << "before";
        // Setting AbortProcess in BeforeCreateDocument stops the run before any load, and
        // AfterCreateDocument is never fired.
        p->AbortProcess = true;
    };
    Producer->AfterCreateDocument = [&](TQVCustomDocProducer*) { events << "after"; };
    Producer->AutoCreateDocument(false, dpmGenerate, false);
    EXPECT_EQ(events, QStringList({"before"}));
    EXPECT_EQ(Suite->FindCall("LoadComponentFromURL"), nullptr);
    // The requested mode is still recorded, even though the run was aborted.
    EXPECT_EQ(Producer->ActualMode, dpmGenerate);

    // The next run starts without the abort.
    Producer->BeforeCreateDocument = [&](TQVCustomDocProducer*) { events << "before"; };
    // AbortProcess is cleared when a run starts, so this run loads and completes.
    Producer->AutoCreateDocument(false, dpmGenerate, false);
    EXPECT_EQ(events, QStringList({"before", "before", "after"}));
    EXPECT_FALSE(Producer->AbortProcess);
}

TEST_F(DocProducerTest, GenerateWritesTheDocumentBesideTheTemplate) {
    AddDocument("Game.ott");
    Producer->TemplateFileName = Path("Game.ott");
    Producer->DocTitle = "Final";
    // The first argument asks for the document to be opened read-only.
    Producer->AutoCreateDocument(true, dpmGenerate, false);
    const TOfficeCall* load = Suite->FindCall("LoadComponentFromURL");
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->Args.front(), OOoFileNameToURL(Path("Game.ott")));
    // Opened as a new document from the template, hidden, read-only as asked.
    EXPECT_EQ(Arg(load->Properties, "AsTemplate"), Variant(true));
    EXPECT_EQ(Arg(load->Properties, "Hidden"), Variant(true));
    EXPECT_EQ(Arg(load->Properties, "ReadOnly"), Variant(true));
    // Stored once, beside the template, with the .ott extension replaced by .odt.
    EXPECT_EQ(CallsNamed("StoreAsURL"), QStringList({OOoFileNameToURL(Path("Game.odt"))}));
    EXPECT_TRUE(QFile::exists(Path("Game.odt")));
    EXPECT_EQ(Suite->LastDocument->Title, "Final");
    // Generate leaves the document open.
    EXPECT_FALSE(Suite->LastDocument->Disposed);
}

TEST_F(DocProducerTest, PdfOutputIsExportedAndPreviewedOnlyInPreview) {
    QStringList shown;
    // The viewer only collects file names; the restore object resets the global state on every
    // exit, including an assertion that returns early.
    RegisterPdfViewer([&](const QString& file) { shown << file; }, true);
    struct TRestore {
        ~TRestore() { ResetCourtnoteForTests(); }
    } restore;
    AddDocument("Game.ott");
    Producer->TemplateFileName = Path("Game.ott");
    for (TQVDocProducerMode mode : {dpmGenerate, dpmPrint, dpmPreview}) {
        // Each mode starts with an empty log, so FindCall sees only this run.
        Suite->Log->clear();
        // An output name ending in ".PDF", upper case here, sends each mode through the PDF
        // filter.
        Producer->OutputFileName = Path("Game.PDF");
        Producer->AutoCreateDocument(false, mode, false);
        const TOfficeCall* load = Suite->FindCall("LoadComponentFromURL");
        ASSERT_NE(load, nullptr);
        EXPECT_EQ(Arg(load->Properties, "Hidden"), Variant(true)) << mode;
        const TOfficeCall* pdf = Suite->FindCall("StoreToURL");
        ASSERT_NE(pdf, nullptr) << mode;
        EXPECT_EQ(Arg(pdf->Properties, "FilterName"), Variant("writer_pdf_Export"));
        EXPECT_EQ(Arg(pdf->Properties, "CompressionMode"), Variant(int(pqPrintQuality)));
        // After the export the document is disposed in every mode, and it is never stored as a
        // document.
        EXPECT_TRUE(Suite->LastDocument->Disposed) << mode;
        EXPECT_EQ(Suite->FindCall("StoreAsURL"), nullptr);
        // A disposed document is not printed.
        EXPECT_EQ(Suite->FindCall("Print"), nullptr) << mode;
    }
    // Only the preview showed the PDF, once.
    EXPECT_EQ(shown, QStringList({Path("Game.PDF")}));
}

TEST_F(DocProducerTest, PrintTakesTheSystemPrinterAndClosesTheDocument) {
    // The printer hook reports a name, two copies and collation on, which the SetPrinter and Print
    // calls must carry.
    const TCurrentPrinterHook previous = SetCurrentPrinterHook([] {
        return std::optional<TPrinterInfo>(TPrinterInfo{"Office Printer", 2, true});
    });
    // Puts the previous hook back even if an assertion leaves the test early.
    struct TRestore {
        TCurrentPrinterHook Hook;
        ~TRestore() { SetCurrentPrinterHook(Hook); }
    } restore{previous};
    AddDocument("Game.ott");
    Producer->TemplateFileName = Path("Game.ott");
    // The text "A5" and the producer's landscape value map to the office's own paper format and
    // orientation values.
    Producer->PaperFormat = "A5";
    Producer->PaperOrientation = poDocLandscape;
    int settings = 0;
    Producer->OnPrinterSettings = [&](TQVCustomDocProducer*) { ++settings; };
    Producer->AutoCreateDocument(false, dpmPrint, false);
    // OnPrinterSettings fired once for the print run.
    EXPECT_EQ(settings, 1);
    // The printer name is taken from the system printer.
    EXPECT_EQ(Producer->PrinterName, "Office Printer");
    const TOfficeCall* printer = Suite->FindCall("SetPrinter");
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(Arg(printer->Properties, "Name"), Variant("Office Printer"));
    EXPECT_EQ(Arg(printer->Properties, "PaperOrientation"), Variant(int(poLandscape)));
    EXPECT_EQ(Arg(printer->Properties, "PaperFormat"), Variant(int(pfA5)));
    const TOfficeCall* print = Suite->FindCall("Print");
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(Arg(print->Properties, "CopyCount"), Variant(2));
    EXPECT_EQ(Arg(print->Properties, "Collate"), Variant(true));
    EXPECT_TRUE(Suite->LastDocument->Disposed);
    EXPECT_EQ(Suite->FindCall("StoreAsURL"), nullptr);

    // Without a printer nothing is set up; a preview neither.
    SetCurrentPrinterHook({});
    Suite->Log->clear();
    Producer->AutoCreateDocument(false, dpmPreview, false);
    // A preview with no printer neither fires the settings event nor prints, and it leaves the
    // document open.
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(Suite->FindCall("Print"), nullptr);
    EXPECT_FALSE(Suite->LastDocument->Disposed);
}

// Sample values by field type: strings are "a", then "x" up to the size, then "z" (size 5 gives
// "axxxz", size 3 gives "axz"); small integers give 999, wider ones 999999999; memos give two
// sentences of 100 "x" separated by CRLF.
TEST(DocProducerValues, SampleValuesByFieldType) {
    TClientDataSet data;
    struct Case {
        const char* name;
        TFieldType type;
        int size;
        QString expected;
    } cases[] = {
        {"Text", ftString, 5, "axxxz"},
        {"Wide", ftWideString, 3, "axz"},
        {"Small", ftSmallint, 0, "999"},
        {"Word", ftWord, 0, "999"},
        {"Int", ftInteger, 0, "999999999"},
        {"Big", ftLargeint, 0, "999999999"},
        {"Yes", ftBoolean, 0, STR_YES()},
        {"Float", ftFloat, 0, OOoVariantToString(99999999.0)},
        {"Money", ftCurrency, 0, OOoVariantToString(9.99999999E10)},
        {"Memo", ftMemo, 0, QString(100, 'x') + ".\r\n" + QString(100, 'x') + "."},
    };
    for (const Case& c : cases)
        data.FieldDefs().Add(c.name, c.type, c.size);
    data.CreateDataSet();
    for (const Case& c : cases)
        EXPECT_EQ(OOoVariantToString(TOOoWriterDocProducer::SampleValue(data.FieldByName(c.name))),
                  c.expected)
            << c.name;
    // Closed before the second set is built.
    data.Close();
    TClientDataSet dates;
    dates.FieldDefs().Add("When", ftDateTime);
    dates.CreateDataSet();
    // For a date-time only the type is checked, not the value.
    EXPECT_TRUE(TOOoWriterDocProducer::SampleValue(dates.FieldByName("When")).IsDateTime());
}

// #Field# becomes the field's text in the current record, and #CRLF# in any case becomes CR LF; an
// unknown name or "##" vanishes, while a lone "#" with no closing one is kept.
TEST_F(DocProducerTest, TokensOfCellTexts) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"#Name#", "Final"},
        {"Pts: #Points# total", "Pts: 80 total"},
        {"#Name# scored #Points#", "Final scored 80"},
        {"one#CRLF#two", "one\r\ntwo"},
        {"a # b", "a # b"},
        {"x#Unknown#y", "xy"},
        {"#crlf#", ""},
        {"no tokens", "no tokens"},
        {"##", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TOOoWriterDocProducer::ReplaceTokens(c.text, &Game), c.expected) << c.text;
}

TEST_F(DocProducerTest, SingleRecordTemplateWritesALinePerFieldOnce) {
    Producer->SingleMasterRecord = true;
    Producer->OutputFileName = Path("New.ott");
    // Excluding Won removes both its line and its user field master.
    Producer->OnIncludeField = [](TDataSet*, const QString&, TField* field, bool& include) {
        include = field->FieldName() != "Won";
    };
    Producer->AutoCreateTemplate(false);
    // No template: a new document; each field a line; the players a table.
    EXPECT_EQ(Suite->FindCall("LoadComponentFromURL")->Args.front(), "private:factory/swriter");
    // Each included field of the master gets a "Label: <master>" line; the nested Players field
    // gets no line but a table named "Game#Players" instead.
    EXPECT_EQ(Suite->LastDocument->Text, "Name: <" + User + "Game.Name>\nPoints: <" + User +
                                             "Game.Points>\n" + "Team.Description: <" + User +
                                             "Game.Team.Description>\n");
    // Masters are filled with sample values; Name has size 5, so it gets "axxxz".
    EXPECT_EQ(Suite->LastDocument->Master(User + "Game.Name")->Content, "axxxz");
    EXPECT_EQ(Suite->LastDocument->Master(User + "Game.Won"), nullptr);
    TFakeTextTable* table = Suite->LastDocument->Table("Game#Players");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Rows.at(0), (std::vector<QString>{"Surname", "Pts"}));
    EXPECT_EQ(table->Rows.at(1), (std::vector<QString>{"<" + User + "Game.Players.Surname>",
                                                       "<" + User + "Game.Players.Pts>"}));
    // A nested field's master holds the field name, not a sample value.
    EXPECT_EQ(Suite->LastDocument->Master(User + "Game.Players.Pts")->Content, "Pts");
    const TOfficeCall* store = Suite->FindCall("StoreAsURL");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->Args.front(), OOoFileNameToURL(Path("New.ott")));
    EXPECT_EQ(Arg(store->Properties, "AsTemplate"), Variant(false)); // stored as a template

    // The output exists: opened for editing, no new text, contents refreshed.
    auto existing = AddDocument("Old.ott");
    // The existing master starts with content "old", so the refresh below can be seen.
    existing->Masters.push_back({User + "Game.Name", "old"});
    Producer->OutputFileName = Path("Old.ott");
    Suite->Log->clear();
    Producer->AutoCreateTemplate(false);
    EXPECT_EQ(Suite->FindCall("LoadComponentFromURL")->Args.front(),
              OOoFileNameToURL(Path("Old.ott")));
    // An existing output only has its masters refreshed: no text, tables or fields are inserted.
    EXPECT_TRUE(existing->Text.isEmpty());
    EXPECT_TRUE(existing->Tables.empty());
    EXPECT_EQ(existing->Master(User + "Game.Name")->Content, "axxxz");
    EXPECT_TRUE(CallsNamed("InsertString").isEmpty());
    EXPECT_TRUE(CallsNamed("InsertField").isEmpty());
}

TEST_F(DocProducerTest, TemplateIsReplacedOnlyWhenTheNewOneIsStored) {
    QFile old(Path("Kept.ott"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old template");
    old.close();
    Producer->OutputFileName = Path("Kept.ott");
    // The store fails, and the error comes out as EOpenOfficeException.
    Suite->StoreError = EOfficeError("com.sun.star.io.IOException", "disk full");
    EXPECT_THROW(Producer->AutoCreateTemplate(true), EOpenOfficeException);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The failed store left the old template's bytes as they were.
    EXPECT_EQ(old.readAll(), "the old template");
    old.close();
    // Overwriting builds anew from an empty document and stores over it.
    Suite->StoreError.reset();
    Suite->Log->clear();
    Producer->AutoCreateTemplate(true);
    // With overwrite asked, the template is built from a new empty document rather than by opening
    // Kept.ott, and it is stored with OverWrite set.
    EXPECT_EQ(Suite->FindCall("LoadComponentFromURL")->Args.front(), "private:factory/swriter");
    EXPECT_EQ(Arg(Suite->FindCall("StoreAsURL")->Properties, "OverWrite"), Variant(true));

    // A place that cannot be replaced stops before the office is asked.
    QDir(Folder.path()).mkdir("Blocked.ott");
    Producer->OutputFileName = Path("Blocked.ott");
    Suite->Log->clear();
    try {
        Producer->AutoCreateTemplate(true);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), Format(FOLDER_AT_FILE_NAME(), {Path("Blocked.ott")}));
    }
    EXPECT_TRUE(Suite->Calls().empty());
}

TEST_F(DocProducerTest, MergeFillsTablesUserFieldsAndPictures) {
    auto doc = AddDocument("Fill.ott");
    // Row 1 holds headers, row 2 the cells to repeat: a field name (matched even with spaces
    // around it), a token text and a fixed text; rows 3 and 4 only hold text in the last column.
    doc->Tables.push_back({"Game#Players",
                           {{"Surname", "Points", "Line", "Free"},
                            {"Surname", " Pts ", "#Surname# (#Pts#)", "fixed"},
                            {"", "", "", "kept"},
                            {"", "", "", "end"}},
                           {}});
    // A table whose name matches no alias is left untouched.
    doc->Tables.push_back({"Unknown", {{"a"}, {"Surname"}}, {}});
    TClientDataSet empty;
    empty.setObjectName("Bench");
    empty.FieldDefs().Add("Surname", ftString, 10);
    empty.CreateDataSet();
    // Bench has no records, so its table is removed below.
    Producer->DetailDataSets().Add()->SetDetailDataSet(&empty);
    doc->Tables.push_back({"Bench", {{"Surname"}, {"Surname"}}, {}});
    // Game.Logo names no field of Game; its content "logo.png" is the picture file the graphic
    // below links to.
    doc->Masters = {{User + "Game.Name", "Name"},
                    {User + "Game.Team.Description", "x"},
                    {User + "Game.Players.Surname", "x"},
                    {User + "Other.Name", "untouched"},
                    {User + "Game.Logo", "logo.png"}};
    // The graphic tied to Game.Logo gets ExternalImageLinkPath joined with that master's content,
    // here /pictures/logo.png, and OnSetGraphicObjects sees the link and the file.
    doc->Graphics = {{"Picture", "Game.Logo", "file:///old.png"}};
    Producer->ExternalImageLinkPath = "/pictures/";
    QStringList pictures;
    Producer->OOoWriter()->OnSetGraphicObjects =
        [&](IOfficeGraphic&, const QString& link, QString& file) { pictures << link + "=" + file; };
    Producer->TemplateFileName = Path("Fill.ott");
    Producer->AutoCreateDocument(false, dpmPreview, false);

    const TFakeTextTable* table = doc->Table("Game#Players");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->Rows.size(), 4u);
    // Each record fills one copy of the template row; the Free column keeps the row's own text,
    // "fixed" on the first row and "kept" on the second.
    EXPECT_EQ(table->Rows.at(1), (std::vector<QString>{"Rossi", "12", "Rossi (12)", "fixed"}));
    EXPECT_EQ(table->Rows.at(2), (std::vector<QString>{"Bianchi", "7", "Bianchi (7)", "kept"}));
    // A row beyond the records is emptied.
    EXPECT_EQ(table->Rows.at(3), (std::vector<QString>{"", "", "", ""}));
    EXPECT_EQ(doc->Table("Unknown")->Rows.at(1).at(0), "Surname");
    // A data set without records drops its table.
    EXPECT_EQ(doc->Table("Bench"), nullptr);

    EXPECT_EQ(doc->Master(User + "Game.Name")->Content, "Final");
    // The dotted name reads the field named "Team.Description".
    EXPECT_EQ(doc->Master(User + "Game.Team.Description")->Content, "Velmar");
    // A nested field reads the record its table's fill ended on.
    EXPECT_EQ(doc->Master(User + "Game.Players.Surname")->Content, "Bianchi");
    // A master under an alias that matches no data set keeps its content.
    EXPECT_EQ(doc->Master(User + "Other.Name")->Content, "untouched");
    EXPECT_EQ(doc->Graphics.at(0).URL, OOoFileNameToURL("/pictures/logo.png"));
    EXPECT_EQ(pictures, QStringList({"Game.Logo=/pictures/logo.png"}));
    // A preview stays open for its caller.
    EXPECT_FALSE(doc->Disposed);
    EXPECT_EQ(Suite->FindCall("StoreAsURL"), nullptr);
}

TEST(DocProducerRegistry, OfficeProducersInCategoryOne) {
    // Registers the four office producers in category 1, in the order checked below.
    RegisterOOoDocProducers();
    QStringList names;
    for (const QMetaObject* meta : DocProducerClasses(1))
        names << meta->className();
    EXPECT_EQ(names, QStringList({"TOOoWriterDocProducer", "TOOoCalcDocProducer",
                                  "TOOoImpressDocProducer", "TOOoDrawDocProducer"}));
    // Categories 0 and 6 hold no producers, and registering into 6 raises.
    EXPECT_TRUE(DocProducerClasses(0).isEmpty());
    EXPECT_TRUE(DocProducerClasses(6).isEmpty());
    QObject owner;
    auto* calc = qobject_cast<TOOoCalcDocProducer*>(CreateComponent("TOOoCalcDocProducer", &owner));
    ASSERT_NE(calc, nullptr);
    // The Calc producer carries spreadsheet extensions and a Calc document type.
    EXPECT_EQ(calc->TemplateExtension, ".ots");
    EXPECT_EQ(calc->DocExtension, ".ods");
    EXPECT_EQ(calc->OOoCalc()->DocumentType(), dtCalc);
    EXPECT_THROW(RegisterDocProducerClass<TOOoDrawDocProducer>(6), EComponentError);
}

} // namespace
