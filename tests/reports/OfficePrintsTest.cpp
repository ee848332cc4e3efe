// The office prints of the fixture game on the recording office: the custom
// spreadsheet and text templates, the generic road through the Writer
// producer, and the values they write.

#include "reports/DStampeOpenOffice.h"

#include "ExportFixture.h"

#include "foundation/QVLibMessages.h"
#include "foundation/QVStrUtils.h"
#include "model/CNTypes.h"
#include "model/QVInstantPresentation.h"
#include "model/persistence/InstantClasses.h"
#include "platform/rtl/Guards.h"
#include "reports/OOoComponents.h"
#include "reports/QVOOoDocProducer.h"

#include "support/DialogsTesting.h"
#include "support/OfficeTesting.h"

#include <QRegularExpression>

namespace {

// Prefix of the user field masters in the fake text documents; a test appends a field name, as in
// User + "Season", to find the master that the print must fill or leave alone.
const QString User = "com.sun.star.text.FieldMaster.User.";

// Each test exports the fixture game through Module against a recording office, then inspects the
// calls, the fake documents and the files left in the games folder.
class OfficePrintsTest : public ExportTest {
protected:
    // The tests pass the print numbers 0, 1 and 2, which load Sheet.ots, Sheet.ott and Gen.ott,
    // the three entries of the list written below, in that order.
    void SetUp() override {
        ExportTest::SetUp();
        // Saved before any test replaces the hook, so TearDown can put it back.
        FChooser = GetSelectTemplateFieldsHook();
        QDir(Root("Templates")).mkpath("OpenOffice");
        QFile list(Root("Templates/TemplateList.ini"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        // The spreadsheet and text entries set CustomProducer=1, and the generic entry sets 0,
        // which sends it through the Writer producer. Both custom entries share the base name
        // Sheet, so their outputs differ only by suffix.
        list.write("[OpenOffice]\n1=OOO_Sheet\n2=OOO_Text\n3=OOO_Gen\n\n"
                   "[OOO_Sheet]\nDesc=Sheet\nFileName={Template}\\OpenOffice\\Sheet.ots\n"
                   "FileNameDoubleTeam={Template}\\OpenOffice\\Sheet.ots\nCustomProducer=1\n\n"
                   "[OOO_Text]\nDesc=Text\nFileName={Template}\\OpenOffice\\Sheet.ott\n"
                   "FileNameDoubleTeam={Template}\\OpenOffice\\Sheet.ott\nCustomProducer=1\n\n"
                   "[OOO_Gen]\nDesc=Generic\nFileName={Template}\\OpenOffice\\Gen.ott\n"
                   "FileNameDoubleTeam={Template}\\OpenOffice\\Gen.ott\nCustomProducer=0\n");
        list.close();
        FreeCNSettings();
        GetCNRegistry()->SetCountry("EUR");
        // SetOOoSuite takes the unique pointer, so Suite is only a view of it. That view stays
        // valid until TearDown swaps the previous suite back in.
        auto suite = std::make_unique<TRecordingOfficeSuite>();
        Suite = suite.get();
        // Makes a store leave bytes on disk, which StoredAs then reads back as the output's
        // content.
        Suite->WriteStoredFiles = true;
        FPrevious = SetOOoSuite(std::move(suite));
        // Made after the recording suite is installed, so anything the module asks of the office
        // is recorded.
        Module = std::make_unique<TdmStampeOpenOffice>();
        Players = Game->Team()->PlayersCount();
        // The sheet and text tests check two players' rows, so fewer than two would leave those
        // checks empty.
        ASSERT_GE(Players, 2);
        // 0:05:07 and 1:05:07 become 5.07 and 65.07 in the printed tables.
        Game->Team()->GetPlayers(0)->SetPlayed_Time(EncodeTime(0, 5, 7, 0));
        Game->Team()->GetPlayers(1)->SetPlayed_Time(EncodeTime(1, 5, 7, 0));
    }
    // Undoes SetUp in reverse order, destroying the module while the recording suite is still
    // installed.
    void TearDown() override {
        Module.reset();
        SetSelectTemplateFieldsHook(FChooser);
        SetOOoSuite(std::move(FPrevious));
        ExportTest::TearDown();
    }

    QString Template(const QString& name) const { return Root("Templates/OpenOffice/" + name); }
    // Creates an empty file so the template exists on disk. It also registers a fake document
    // under the file's URL, so loading that URL yields the returned data, which the test can then
    // inspect.
    std::shared_ptr<TFakeDocumentData> AddTemplate(const QString& name, const QString& kind) {
        QFile file(Template(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        auto data = std::make_shared<TFakeDocumentData>();
        data->Kind = kind;
        Suite->Documents[OOoFileNameToURL(Template(name))] = data;
        return data;
    }
    // A sheet with every named cell of the game in column A, row by row, and
    // the player ranges below them (title row with comments, a row, a closing row).
    std::shared_ptr<TFakeDocumentData> AddSheet(bool teamRange = true, bool opponentsRange = true) {
        // Row i of column A holds the i-th entry of GameSheetCells, so index 4 lands at
        // CellName(0, 4).
        auto data = AddTemplate("Sheet.ots", "scalc");
        int row = 0;
        for (const TOfficeCellValue& cell : GameSheetCells(Game.get()))
            data->NamedRanges[cell.Name] = {"Sheet1", 0, row, 0, row}, ++row;
        // Column B has no title, and its data cell must come back unchanged.
        const QStringList titles = {"PlayerSurname", "", "Played_Time", "Total_Points"};
        for (auto [name, top, present] : {std::tuple{"TeamDetailRows", 100, teamRange},
                                          std::tuple{"OpponentsDetailRows", 130, opponentsRange}}) {
            // Leaving a range out lets a test check how the print handles that missing range.
            if (!present)
                continue;
            // Four columns wide and three rows high: the title row at top, one data row, and a
            // closing row.
            data->NamedRanges[name] = {"Sheet1", 0, top, 3, top + 2};
            for (int c = 0; c < titles.size(); ++c)
                data->Cell(CellName(c, top)).Annotation = titles[c];
            data->Cell(CellName(1, top + 1)).Formula = "untouched";
        }
        return data;
    }
    // SetString and SetFormula both end up in this field of the fake cell.
    QString Formula(const std::shared_ptr<TFakeDocumentData>& data, int column, int row) {
        return data->Cell(CellName(column, row)).Formula;
    }
    // A print of template X.ext lands in games as X_final with the output's suffix, as in
    // Sheet_final.ods.
    QString Output(const char* name) const { return Root(QStringLiteral("games/") + name); }
    // What the office holds under the URL it stored to: a copy made when it
    // was stored.
    std::shared_ptr<TFakeDocumentData> Stored(const QString& fileName) {
        auto it = Suite->Documents.find(OOoFileNameToURL(fileName));
        // Null when the office never stored anything under that URL.
        return it == Suite->Documents.end() ? nullptr : it->second;
    }
    // The office stores the print under a name of the program's making beside
    // the output; the stored bytes then take the output's name, and the
    // office's file is gone.
    QString StoredAs(const QString& output) {
        QString url;
        // Only the last StoreAsURL call counts; its first argument is the URL of the temporary
        // name.
        for (const TOfficeCall& call : Suite->Calls())
            if (call.Name == "StoreAsURL")
                url = call.Args.front();
        const QString stored = OOoURLToFileName(url);
        EXPECT_EQ(QFileInfo(stored).absolutePath(), QFileInfo(output).absolutePath());
        EXPECT_NE(stored, output);
        EXPECT_EQ(QFileInfo(stored).suffix(), QFileInfo(output).suffix());
        EXPECT_FALSE(QFile::exists(stored));
        EXPECT_EQ(ReadAll(output), "stored by the fake office");
        // The temporary name is returned so Stored can fetch the document copy kept under it.
        return stored;
    }
    // Every test calls this after a print, whether it succeeded or failed, to check that neither
    // the data source's subject nor the module's game still points at the game.
    void ExpectCleared() {
        EXPECT_EQ(Module->exPartita->Subject(), nullptr);
        EXPECT_EQ(Module->Game(), nullptr);
    }

    TRecordingOfficeSuite* Suite = nullptr;
    std::unique_ptr<TdmStampeOpenOffice> Module;
    int Players = 0;

private:
    // Restored in TearDown: the template field chooser, and the suite that was installed before
    // this fixture's.
    TSelectTemplateFieldsHook FChooser;
    std::unique_ptr<IOfficeSuite> FPrevious;
};

// The value is whole minutes across hours, plus seconds as hundredths. For example, 1:05:07 gives
// 65 + 0.07 = 65.07, 2:00:01 gives 120.01, and 0:59:59 gives 59.59.
TEST(OfficePrintValues, PlayedTimeCountsEveryMinute) {
    struct Case {
        int h, m, s;
        double expected;
    } cases[] = {{0, 0, 0, 0.0},   {0, 5, 7, 5.07},    {0, 12, 34, 12.34},
                 {1, 5, 7, 65.07}, {0, 59, 59, 59.59}, {2, 0, 1, 120.01}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PlayedTimeNumber(EncodeTime(c.h, c.m, c.s, 0)), c.expected)
            << c.h << ":" << c.m << ":" << c.s;
}

TEST_F(OfficePrintsTest, NamedCellsInOrderWithTheirKinds) {
    const std::vector<TOfficeCellValue> cells = GameSheetCells(Game.get());
    QStringList names;
    for (const TOfficeCellValue& cell : cells)
        names << cell.Name;
    // The list's position is the sheet row, so this count and the slices below fix which row each
    // name occupies.
    EXPECT_EQ(names.size(), 53);
    EXPECT_EQ(names.mid(0, 5), QStringList({"Partita.Season", "Partita.Competition", "Partita.Turn",
                                            "Partita.Place", "Partita.Date_Time"}));
    EXPECT_EQ(names.mid(13, 4), QStringList({"Partita.Tempo", "Partita.Timer", "Team.Description",
                                             "Team.Description_Top"}));
    EXPECT_EQ(names.mid(24, 2), QStringList({"Team.1Q", "Team.2Q"}));
    EXPECT_EQ(names.mid(28, 2), QStringList({"Team.1ts", "Team.2ts"}));
    EXPECT_EQ(names.mid(32, 1), QStringList({"Opponents.1Q"}));
    EXPECT_EQ(names.mid(40),
              QStringList({"Scoring.OK_T1", "Scoring.OK_T2", "Scoring.OK_T3", "Scoring.KO_T1",
                           "Scoring.KO_T2", "Scoring.KO_T3", "Scoring.RO", "Scoring.RD",
                           "Scoring.PR", "Scoring.A", "Scoring.F", "Scoring.FT", "Scoring.PP"}));
    // Returns Null when no cell has that name, which keeps a missing name apart from a present but
    // empty value.
    const auto value = [&](const QString& name) {
        for (const TOfficeCellValue& cell : cells)
            if (cell.Name == name)
                return cell.Value;
        return Variant::Null();
    };
    EXPECT_EQ(value("Partita.Season"), Variant(Game->Season()));
    EXPECT_EQ(value("Partita.Date_Time"), Variant(DateTimeToShortStr(Game->Date_Time())));
    EXPECT_EQ(value("Partita.Bonus_fouls"), Variant(Game->Bonus_Fouls()));
    EXPECT_EQ(value("Partita.Status"), Variant(StatusPartitaDescription(Game->Status())));
    EXPECT_EQ(value("Team.Points"), Variant(Game->Team()->Points()));
    EXPECT_EQ(value("Opponents.Description_Top"), Variant(Game->Opponents()->Description()));
    EXPECT_EQ(value("Scoring.PP"), Variant(Game->Scoring_Rules()->Weight(scKO_TO)));
    EXPECT_EQ(value("Scoring.A"), Variant(Game->Scoring_Rules()->Weight(scOK_AST)));
    ASSERT_GT(Game->QuartersCount(), 0);
    // The Tempo and Timer cells describe the game's last quarter.
    const TCNQuarter* current = Game->GetQuarters(Game->QuartersCount() - 1);
    EXPECT_EQ(value("Partita.Tempo"), Variant(current->Description()));
    EXPECT_EQ(value("Partita.Timer"),
              Variant(TimeToHourMinSecStr(Variant::FromDateTime(current->Timer()), ':')));
    EXPECT_EQ(value("Team.1Q"), Variant(Game->GetQuarters(0)->TeamPoints()));
    EXPECT_EQ(value("Opponents.1Q"), Variant(Game->GetQuarters(0)->Opponents_Points()));
    // Quarters the game does not have: empty cells.
    EXPECT_TRUE(value("Team.4ts").IsEmpty());
    EXPECT_TRUE(value("Opponents.4ts").IsEmpty());

    // Without quarters, every cell ending in .1Q to .4Q or .1ts to .4ts, and Tempo and Timer, must
    // still be listed, but empty.
    Game->ClearQuarters();
    for (const TOfficeCellValue& cell : GameSheetCells(Game.get()))
        if (cell.Name.contains(QRegularExpression("\\.[1-4](Q|ts)$")) ||
            cell.Name == "Partita.Tempo" || cell.Name == "Partita.Timer") {
            EXPECT_TRUE(cell.Value.IsEmpty()) << cell.Name.toStdString();
        }
}

TEST_F(OfficePrintsTest, SheetIsFilledStoredClosedAndOpened) {
    // The expected run is: load the template, fill it, store it under a temporary name, move that
    // to the output, dispose the document, and open the output.
    auto sheet = AddSheet();
    ExportGameToOpenOffice(Game.get(), GameFile(), 0);
    const QString output = Output("Sheet_final.ods");
    const TOfficeCall* load = Suite->FindCall("LoadComponentFromURL");
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->Args.front(), OOoFileNameToURL(Template("Sheet.ots")));
    StoredAs(output);
    EXPECT_TRUE(sheet->Disposed);
    EXPECT_EQ(Opened, QStringList({output}));
    ExpectCleared();

    // The named cells in the order of the table.
    QStringList written;
    for (const TOfficeCall& call : Suite->Calls())
        if ((call.Name == "SetFormula" || call.Name == "SetString") &&
            call.Args.front().startsWith("A"))
            written << call.Args.front();
    const std::vector<TOfficeCellValue> cells = GameSheetCells(Game.get());
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(written.value(int(i)), CellName(0, int(i))) << cells[i].Name.toStdString();
    EXPECT_EQ(Formula(sheet, 0, 0), Game->Season());
    // Texts go in as texts (a date text is not read as a date), counts as numbers.
    const auto writtenBy = [&](int column, int row) {
        for (const TOfficeCall& call : Suite->Calls())
            if ((call.Name == "SetFormula" || call.Name == "SetString") &&
                call.Args.front() == CellName(column, row))
                return call.Name;
        return QString();
    };
    // Row 4 is Partita.Date_Time, a text, and row 17 is Team.Points, a number. Row 101 holds the
    // first player's surname in column A and the points in column D.
    EXPECT_EQ(writtenBy(0, 4), "SetString");
    EXPECT_EQ(Formula(sheet, 0, 4), DateTimeToShortStr(Game->Date_Time()));
    EXPECT_EQ(writtenBy(0, 17), "SetFormula");
    EXPECT_EQ(writtenBy(0, 101), "SetString");
    EXPECT_EQ(writtenBy(3, 101), "SetFormula");
    EXPECT_EQ(Formula(sheet, 0, 17), QString::number(Game->Team()->Points()));

    // The own team's players from the range's second row; the range grew.
    const TCNTeam* team = Game->Team();
    // One title row, one row per player and the closing row: with 2 players the rows run 100 to
    // 103, one more than the template's three.
    EXPECT_EQ(sheet->NamedRanges["TeamDetailRows"].Bottom, 100 + Players + 1);
    for (int p = 0; p < Players; ++p) {
        EXPECT_EQ(Formula(sheet, 0, 101 + p), team->GetPlayers(p)->PlayerSurname());
        EXPECT_EQ(Formula(sheet, 3, 101 + p), QString::number(team->GetPlayers(p)->Total_Points()));
    }
    EXPECT_EQ(Formula(sheet, 2, 101), "5.07");
    EXPECT_EQ(Formula(sheet, 2, 102), "65.07");
    // A column without a title is left alone.
    EXPECT_EQ(Formula(sheet, 1, 101), "untouched");
    // Read back after the print instead of taken as 130.
    const int top = sheet->NamedRanges["OpponentsDetailRows"].Top;
    EXPECT_EQ(Formula(sheet, 0, top + 1), Game->Opponents()->GetPlayers(0)->PlayerSurname());
}

// A single-team game with no opponent players still prints even though its sheet lacks the
// opponents' range. The opponents' description cell is still written.
TEST_F(OfficePrintsTest, SingleTeamGameSkipsTheOpponentsWithoutPlayers) {
    Game->SetDoubleTeam(false);
    while (Game->Opponents()->PlayersCount() > 0)
        Game->Opponents()->DeletePlayer(0);
    auto sheet = AddSheet(true, false);
    ExportGameToOpenOffice(Game.get(), GameFile(), 0);
    EXPECT_NE(Suite->FindCall("StoreAsURL"), nullptr);
    int row = 0;
    for (const TOfficeCellValue& cell : GameSheetCells(Game.get())) {
        if (cell.Name == "Opponents.Description") {
            EXPECT_EQ(Formula(sheet, 0, row), Game->Opponents()->Description());
        }
        ++row;
    }
    // Guards the earlier check against passing only because the description is empty.
    EXPECT_FALSE(Game->Opponents()->Description().isEmpty());
}

// Without the team's range, the print raises before storing. It still disposes the sheet, opens
// nothing and clears the subject.
TEST_F(OfficePrintsTest, MissingRangeStopsThePrintAndClearsTheSubject) {
    auto sheet = AddSheet(false, true);
    EXPECT_THROW(ExportGameToOpenOffice(Game.get(), GameFile(), 0), EOpenOfficeException);
    EXPECT_EQ(Suite->FindCall("StoreAsURL"), nullptr);
    EXPECT_TRUE(sheet->Disposed);
    EXPECT_TRUE(Opened.isEmpty());
    ExpectCleared();
}

TEST_F(OfficePrintsTest, PlayerColumnNamingNoAttributeStopsTheSheet) {
    auto sheet = AddSheet();
    // Column B's title now names no player attribute, so the print must fail instead of skipping
    // the column.
    sheet->Cell(CellName(1, 100)).Annotation = "Nope";
    try {
        ExportGameToOpenOffice(Game.get(), GameFile(), 0);
        FAIL() << "no error";
    } catch (const EInstantError& e) {
        EXPECT_TRUE(e.Message().contains("'Nope'")) << e.Message().toStdString();
    }
    EXPECT_TRUE(sheet->Disposed);
    ExpectCleared();
}

TEST_F(OfficePrintsTest, TextTemplateTakesItsColumnsFromRowTwo) {
    auto text = AddTemplate("Sheet.ott", "swriter");
    // Season and Place must be filled, while a master naming no game value keeps its content.
    text->Masters = {{User + "Season", "?"}, {User + "Place", "?"}, {User + "NoSuch", "kept"}};
    // Row 0 holds headings and row 1 holds attribute names, with an empty name and one padded by
    // spaces. The table grows from 2 rows to one heading row plus one row per player.
    text->Tables.push_back({"TeamDetailRows",
                            {{"Surname", "Note", "Min"}, {"PlayerSurname", "", " Played_Time "}},
                            {}});
    ExportGameToOpenOffice(Game.get(), GameFile(), 1);
    const QString output = Output("Sheet_final.odt");
    StoredAs(output);
    EXPECT_TRUE(text->Disposed);
    EXPECT_EQ(Opened, QStringList({output}));
    ExpectCleared();
    EXPECT_EQ(text->Master(User + "Season")->Content, Game->Season());
    EXPECT_EQ(text->Master(User + "Place")->Content, Game->Place());
    EXPECT_EQ(text->Master(User + "NoSuch")->Content, "kept");
    const TFakeTextTable* table = text->Table("TeamDetailRows");
    ASSERT_EQ(int(table->Rows.size()), Players + 1);
    for (int p = 0; p < Players; ++p)
        EXPECT_EQ(table->Rows.at(size_t(p) + 1).at(0),
                  Game->Team()->GetPlayers(p)->PlayerSurname());
    EXPECT_EQ(table->Rows.at(1).at(1), "");
    EXPECT_EQ(table->Rows.at(1).at(2), OOoVariantToString(5.07));
    EXPECT_EQ(table->Rows.at(2).at(2), OOoVariantToString(65.07));
    // The cell text handler is set only for the duration of the print.
    EXPECT_TRUE(Module->Writer->OnSetCellText == nullptr);

    // A column naming no attribute raises the missing-attribute error.
    text->Tables = {{"TeamDetailRows", {{"Surname", "x"}, {"PlayerSurname", "Nope"}}, {}}};
    Opened.clear();
    EXPECT_THROW(ExportGameToOpenOffice(Game.get(), GameFile(), 1), EInstantError);
    EXPECT_TRUE(Opened.isEmpty());
    ExpectCleared();
}

TEST_F(OfficePrintsTest, GenericRoadGeneratesAMissingTemplateFromChosenFields) {
    // Gen.ott itself is not created, so the print has to make the template before filling it.
    AddTemplate("DefaultTemplate.ott", "swriter");
    QStringList asked;
    // The hook records what it was offered, then replaces the field list and accepts it.
    SetSelectTemplateFieldsHook([&](TDataSet* source, bool useSourceData, const QString& name,
                                    const QList<TDataSet*>& details, QStringList& fields) {
        asked << source->objectName() << QString::number(useSourceData) << name
              << QString::number(details.size()) << fields.join(",");
        fields = {"TCNGame.Season", "TCNGame.Place", "TCNGame.Team.Players",
                  "TCNGame.Team.Players.PlayerSurname"};
        return true;
    });
    // The fields chosen before, which the hook sees joined and then overwrites.
    Module->ChosenFields() = {"TCNGame.Turn"};
    ExportGameToOpenOffice(Game.get(), GameFile(), 2);
    EXPECT_EQ(asked, QStringList({"exPartita", "1", Template("Gen.ott"), "0", "TCNGame.Turn"}));

    // The template: the chosen fields as lines and the players' table.
    auto generated = Stored(Template("Gen.ott"));
    ASSERT_NE(generated, nullptr);
    EXPECT_TRUE(QFile::exists(Template("Gen.ott")));
    EXPECT_NE(generated->Master(User + "TCNGame.Season"), nullptr);
    // Turn was in the earlier list only, so its absence shows that the hook's list is the one the
    // template is made from.
    EXPECT_EQ(generated->Master(User + "TCNGame.Turn"), nullptr);
    EXPECT_TRUE(generated->Text.contains("<" + User + "TCNGame.Place>"));
    // The table is named after the Players path with '#' for '.'. It has one column because only
    // PlayerSurname lies under that path.
    const TFakeTextTable* table = generated->Table("TCNGame#Team#Players");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Rows.at(0).size(), 1u);

    // The document: filled from the game, stored beside it, closed, opened.
    const QString output = Output("Gen_final.odt");
    // The filled print is the copy the office kept under the temporary name.
    auto document = Stored(StoredAs(output));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->Master(User + "TCNGame.Season")->Content, Game->Season());
    EXPECT_EQ(document->Master(User + "TCNGame.Place")->Content, Game->Place());
    const TFakeTextTable* players = document->Table("TCNGame#Team#Players");
    ASSERT_NE(players, nullptr);
    ASSERT_EQ(int(players->Rows.size()), Players + 1);
    for (int p = 0; p < Players; ++p)
        EXPECT_EQ(players->Rows.at(size_t(p) + 1).at(0),
                  Game->Team()->GetPlayers(p)->PlayerSurname());
    EXPECT_TRUE(Suite->LastDocument->Disposed);
    EXPECT_EQ(Opened, QStringList({output}));
    // The module keeps the hook's four fields for the next print.
    EXPECT_EQ(Module->ChosenFields().size(), 4);
    ExpectCleared();
}

TEST_F(OfficePrintsTest, CancelledChoiceStopsAtTheMissingTemplate) {
    int asked = 0;
    // Returns false after changing the fields: a cancelled choice.
    SetSelectTemplateFieldsHook(
        [&](TDataSet*, bool, const QString&, const QList<TDataSet*>&, QStringList& fields) {
            ++asked;
            fields = {"changed"};
            return false;
        });
    Module->ChosenFields() = {"TCNGame.Season"};
    try {
        ExportGameToOpenOffice(Game.get(), GameFile(), 2);
        FAIL() << "no error";
    } catch (const Exception& e) {
        // No template gets made, so the print stops at the missing file, having asked once and
        // written nothing.
        EXPECT_EQ(e.Message(), "Error: document \"" + Template("Gen.ott") + "\" not found");
    }
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFile::exists(Template("Gen.ott")));
    EXPECT_TRUE(Opened.isEmpty());
    ExpectCleared();
}

TEST_F(OfficePrintsTest, AnOutputThatCannotBeReplacedStopsFirst) {
    AddSheet();
    // A folder occupies the output's name, which the export must refuse before making any office
    // call.
    QDir(Root("games")).mkdir("Sheet_final.ods");
    try {
        ExportGameToOpenOffice(Game.get(), GameFile(), 0);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), Format(FOLDER_AT_FILE_NAME(), {Output("Sheet_final.ods")}));
    }
    EXPECT_TRUE(Suite->Calls().empty());
}

// A game in a read-only folder: refused before the office is asked anything.
TEST_F(OfficePrintsTest, AReadOnlyGameFolderStopsBeforeTheOfficeFillsAnything) {
    AddSheet();
    const QString games = Root("games");
    const QFile::Permissions before = QFile::permissions(games);
    // Removes every write bit from the games folder.
    ASSERT_TRUE(QFile::setPermissions(games, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                 QFile::ExeGroup));
    // Puts the permissions back even when an assertion fails, so the folder can still be cleaned
    // up.
    TScopeExit restore([&] { QFile::setPermissions(games, before); });
    try {
        ExportGameToOpenOffice(Game.get(), GameFile(), 0);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot write \"%1\": the folder \"%2\" is "
                                              "read-only or missing. The office print was not "
                                              "made.")
                                   .arg(Output("Sheet_final.ods"), games));
    }
    EXPECT_TRUE(Suite->Calls().empty());
    ExpectCleared();
}

TEST_F(OfficePrintsTest, ALinkAtTheOutputNameIsReplacedNotWrittenThrough) {
    // A link at the output's name, to a file outside the game's folder.
    const QString outside = Root("outside.ods");
    QFile precious(outside);
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("not the program's to write");
    precious.close();
    const QString output = Output("Sheet_final.ods");
    // The output name becomes a symbolic link to a file outside the games folder.
    ASSERT_TRUE(QFile::link(outside, output));
    AddSheet();
    ExportGameToOpenOffice(Game.get(), GameFile(), 0);
    EXPECT_EQ(ReadAll(outside), "not the program's to write");
    EXPECT_FALSE(QFileInfo(output).isSymLink());
    StoredAs(output);
    // Only the output is left: no temporary file, hidden or otherwise, stays beside it.
    EXPECT_EQ(QDir(Root("games")).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({"Sheet_final.ods"}));
    EXPECT_EQ(Opened, QStringList({output}));

    // A store that fails keeps the old output and leaves nothing beside it.
    Suite->StoreError = EOfficeError("com.sun.star.io.IOException", "disk full");
    EXPECT_THROW(ExportGameToOpenOffice(Game.get(), GameFile(), 0), EOpenOfficeException);
    Suite->StoreError.reset();
    // The failed store left the earlier output's content in place.
    EXPECT_EQ(ReadAll(output), "stored by the fake office");
    EXPECT_EQ(QDir(Root("games")).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({"Sheet_final.ods"}));
}

TEST_F(OfficePrintsTest, WithoutAProgramToOpenItTheUserLearnsWhereThePrintIs) {
    // No program opens the output, so the user gets one information message giving the path. The
    // scripted dialog answers OK.
    SetShellOpener([](const QUrl&) { return false; });
    TScriptedDialogsScope dialogs;
    dialogs->PressButton(mbOK);
    AddSheet();
    ExportGameToOpenOffice(Game.get(), GameFile(), 0);
    const QString output = Output("Sheet_final.ods");
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].Text, "The document was stored as \"" + output +
                                               "\".\nNo program on this computer opens it.");
    EXPECT_EQ(dialogs->Messages()[0].DlgType, mtInformation);
    EXPECT_TRUE(QFile::exists(output));
}

TEST_F(OfficePrintsTest, TheModuleRegistersTheExportWhileItLives) {
    // The export function is registered while the fixture's module lives.
    ASSERT_TRUE(bool(GameOfficeExport()));
    AddSheet();
    ::ExportGameToOpenOffice(Game.get(), GameFile(), 0);
    EXPECT_EQ(Opened, QStringList({Output("Sheet_final.ods")}));
    Module.reset();
    EXPECT_FALSE(bool(GameOfficeExport()));
    // After the module is gone, the global export raises Exception.
    EXPECT_THROW(::ExportGameToOpenOffice(Game.get(), GameFile(), 0), Exception);
    // Made at start-up, it connects to nothing.
    TdmStampeOpenOffice fresh;
    // The earlier export already recorded calls, so the count taken next is the baseline for a
    // fresh module.
    EXPECT_TRUE(Suite->Calls().size() > 0);
    const size_t calls = Suite->Calls().size();
    TdmStampeOpenOffice another;
    // Constructing another module adds no office call.
    EXPECT_EQ(Suite->Calls().size(), calls);
    // A fresh module's spreadsheet printer uses A3, and its Writer producer has master alias
    // TCNGame with a single master record.
    EXPECT_EQ(another.Calc->PrinterDescriptor()->PaperFormat, pfA3);
    EXPECT_EQ(another.OOoWDocProd->MasterAliasName(), "TCNGame");
    EXPECT_TRUE(another.OOoWDocProd->SingleMasterRecord);
}

} // namespace
