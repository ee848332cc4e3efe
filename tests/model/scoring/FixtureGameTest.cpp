/*
 * Guards the saved-game format against a fixture file. A deterministic builder recreates the
 * fixture game, whose save must match the file byte for byte, and the loaded file must have the
 * expected shape and survive XML and binary round trips. A second test checks that event and shot
 * texts, worked out in the current language when read, leave the game unchanged and are written as
 * read. A third feeds stale XML, a doubled declaration and binary bytes to LoadFromBytes and
 * compares the result with loading the same bytes from a file. The fixture replaces the clock, so
 * time stamps depend only on Tick calls.
 */
#include "ModelTestSupport.h"

#include "foundation/QVMultiLanguage.h"
#include "platform/rtl/Guards.h"

#include <QFile>
#include <QTemporaryDir>

// The fixture game: both teams with full rosters, four quarters, events of
// every kind and shots on both maps. It was produced by BuildFixtureGame below
// (run with COURTNOTE_WRITE_FIXTURES=1 to write it again) and checked by hand
// against the file-format rules.

namespace {

// COURTNOTE_FIXTURES_DIR is a string-literal macro joined to the relative path at compile time.
const QString FixtureFile = QStringLiteral(COURTNOTE_FIXTURES_DIR "/model/fixture.cngame");

// A missing or unreadable file gives an empty array; callers reject that with ASSERT_FALSE and
// print the path.
QByteArray ReadAll(const QString& fileName) {
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FixtureGameTest : public ModelTest {
protected:
    // Value the fake clock returns; BuildFixtureGame resets it, so every build starts at the same
    // instant.
    TDateTime clock = EncodeDateTime(2026, 3, 7, 18, 0, 0, 0);
    void SetUp() override {
        ModelTest::SetUp();
        // The lambda reads clock through this, so later Tick calls are seen by every read of the
        // clock.
        SetClock([this] { return clock; });
    }
    // TDateTime counts days, so seconds become a fraction of 86400: Tick(75) adds 75 / 86400 ≈
    // 0.000868 of a day.
    void Tick(int seconds) { clock += seconds / 86400.0; }

    // Every value, event and time stamp must come out the same on each run, because the first test
    // compares the saved build with the fixture byte for byte.
    TInstantRef<TCNGame> BuildFixtureGame() {
        clock = EncodeDateTime(2026, 3, 7, 18, 0, 0, 0);
        TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
        game->SetSeason("2025-26");
        game->SetCompetition("Serie C");
        game->SetTurn("12");
        // Quotes, a non-ASCII letter and angle brackets make the save escape and encode the place
        // text.
        game->SetPlace(QStringLiteral("Palazzetto \"Città\" <Nord>"));
        game->SetDoubleTeam(true);
        game->SetUseShootingMap_Opponents(true);
        game->SetAutoStopTimeOnFouls(true);
        // Index 0 is the own team and index 1 the opponents; labels, names, coaches and colours
        // are picked by the same index.
        TCNTeam* teams[] = {game->Team(), game->Opponents()};
        const char* labels[] = {"VEL", "OSP"};
        const char* names[] = {"Velmar Basket", "Ospiti & Co."};
        for (int t = 0; t < 2; ++t) {
            TCNTeam* team = teams[t];
            team->SetLable(labels[t]);
            team->SetDescription(names[t]);
            team->SetCoach(t == 0 ? QStringLiteral("Nicolò Bianchi") : QStringLiteral("Ann Lee"));
            team->SetJersey_Color(t == 0 ? 255 : 16711680);
            team->SetNumber_Color(t == 0 ? 16777215 : 0);
            team->SetSex("M");
            for (int i = 1; i <= 10; ++i) {
                TInstantRef<TCNPlayer> player = CreateCNObject<TCNPlayer>();
                player->SetId(QString::number(i));
                player->SetPlayerName(QStringLiteral("N%1%2").arg(labels[t]).arg(i));
                player->SetPlayerSurname(QStringLiteral("Surname %1").arg(i));
                if (i == 3)
                    player->SetPlayerNickname("Ace");
                player->SetNumber(i * 3);
                player->SetHeight(180 + i);
                player->SetWeight(80.5 + i);
                player->SetBirthDate(EncodeDate(2000 + i, i, 10 + i));
                player->SetSex("M");
                if (i == 1)
                    player->SetPicture("vel1.jpg");
                // The ref is released right after AddPlayer, so it does not free the player the
                // team now holds when the ref leaves scope.
                team->AddPlayer(player.get());
                player.release();
            }
        }
        // The first five players of each team are put on court in the opening quarter.
        for (TCNTeam* team : teams)
            for (int i = 0; i < 5; ++i)
                CreaEventoPlayerCambiaStatus(team->GetPlayers(i), sgInCampo,
                                             game->GetCurrentQuarter());

        // asked starts at 0, so the first locator places its shot at (1000, 2000); each further
        // locator shifts by 37 and 53 per unit of asked, whose address it also receives.
        int asked = 0;
        SetShotLocatorFactory([&asked]() -> std::unique_ptr<ICNShotLocator> {
            return std::make_unique<FakeShotLocator>(
                true, QPoint(1000 + asked * 37, 2000 + asked * 53), &asked);
        });
        // Records a shot on the player's map in whatever quarter is current when it is called.
        const auto shoot = [&](TCNPlayer* player, const char* code, bool made, int points) {
            RecordMapShot(player, game->GetCurrentQuarter(), code, made, points);
        };
        // Eleven codes, picked by (step + q * 3 + t) % 11: for q = 1, step = 0, t = 0 this gives
        // 3, which is OK_BS.
        const char* plain[] = {"OK_OFF", "OK_DEF", "OK_ST", "OK_BS", "KO_TO", "KO_BA",
                               "OK_AST", "OK_FA",  "KO_PF", "OK_T1", "KO_T1"};
        // Every quarter after the first first passes through an interval status, then NewQuarter
        // makes it the current quarter.
        for (int q = 1; q <= 4; ++q) {
            if (q > 1) {
                CreaEventoPartitaCambiaStatus(spIntervallo, game->GetCurrentQuarter());
                game->NewQuarter();
            }
            CreaEventoPartitaCambiaStatus(spInCorso, game->GetCurrentQuarter());
            game->SetTimer_active(true);
            TCNQuarter* quarter = game->GetCurrentQuarter();
            for (int step = 0; step < 6; ++step) {
                // Each step takes 61 seconds off the quarter timer and adds the same 61 seconds to
                // the player's time, while the clock moves 75 seconds.
                quarter->SetTimer(quarter->Timer() - 61 / 86400.0);
                Tick(75);
                for (int t = 0; t < 2; ++t) {
                    // Always one of the five starters: for q = 1, step = 0, t = 1 the index is (0
                    // + 1 + 1) % 5 = 2.
                    TCNPlayer* player = teams[t]->GetPlayers((step + q + t) % 5);
                    player->SetPlayed_Time(player->Played_Time() + 61 / 86400.0);
                    // Even steps make a two-pointer and odd steps miss one; step 3 adds a three,
                    // made in odd quarters. That is 7 shots per team per quarter, which the first
                    // test counts as 2 * 4 * 7 = 56.
                    shoot(player, step % 2 ? "KO_T2" : "OK_T2", step % 2 == 0, 2);
                    if (step == 3)
                        shoot(player, q % 2 ? "OK_T3" : "KO_T3", q % 2 == 1, 3);
                    CreaEventoPlayerIncProp(player, plain[(step + q * 3 + t) % 11], 1, quarter);
                }
                // Turns the timer back on if the step's events left it off, so the next step
                // starts with it running.
                if (!game->Timer_active())
                    game->SetTimer_active(true);
            }
            // Adds and then takes back one KO_TF on the third player of the team chosen by q % 2,
            // so the counter ends where it started.
            CreaEventoPlayerIncProp(teams[q % 2]->GetPlayers(2), "KO_TF", 1, quarter);
            CreaEventoPlayerIncProp(teams[q % 2]->GetPlayers(2), "KO_TF", -1, quarter);
            // The timer is stopped before the quarter's time-out, foul and team rebound are
            // stamped.
            game->SetTimer_active(false);
            teams[0]->AddTimeOutNow();
            teams[1]->AddFoulNow();
            teams[q % 2]->AddTeamRebNow();
        }
        // a substitution and an injury
        CreaEventoPlayerCambiaStatus(teams[0]->GetPlayers(0), sgInBench, game->GetCurrentQuarter());
        // The sixth own player comes on after the first one goes to the bench.
        CreaEventoPlayerCambiaStatus(teams[0]->GetPlayers(5), sgInCampo, game->GetCurrentQuarter());
        CreaEventoPlayerCambiaStatus(teams[1]->GetPlayers(9), sgInfortunato,
                                     game->GetCurrentQuarter());
        // The final status is set before RecalcScores, so the saved totals are worked out from the
        // complete game.
        CreaEventoPartitaCambiaStatus(spTerminata, game->GetCurrentQuarter());
        game->RecalcScores();
        // An empty factory removes the fake locator, whose lambda refers to the local asked,
        // before this function returns.
        SetShotLocatorFactory({});
        return game;
    }
};

// With COURTNOTE_WRITE_FIXTURES set, the fixture is rewritten from the builder first, and the
// remaining checks then run against the new file.
TEST_F(FixtureGameTest, FixtureLoadsSavesByteIdenticallyAndReloadsEqual) {
    QTemporaryDir dir;
    if (qEnvironmentVariableIsSet("COURTNOTE_WRITE_FIXTURES")) {
        TInstantRef<TCNGame> built = BuildFixtureGame();
        built->SaveToFile(FixtureFile);
    }
    const QByteArray fixture = ReadAll(FixtureFile);
    ASSERT_FALSE(fixture.isEmpty()) << FixtureFile.toStdString();

    // our builder still produces exactly these bytes
    TInstantRef<TCNGame> built = BuildFixtureGame();
    // The builder's save must equal the stored fixture exactly; any change to the builder or to
    // the writer shows up here.
    built->SaveToFile(dir.filePath("built.cngame"));
    EXPECT_EQ(ReadAll(dir.filePath("built.cngame")), fixture);

    TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
    game->LoadFromFile(FixtureFile);
    EXPECT_EQ(game->QuartersCount(), 4);
    EXPECT_EQ(game->Team()->PlayersCount(), 10);
    EXPECT_EQ(game->Opponents()->PlayersCount(), 10);
    EXPECT_GT(game->EventsCount(), 100);
    EXPECT_EQ(game->Status(), spTerminata);
    EXPECT_EQ(game->GetQuarters(3)->Id(), "4T");
    EXPECT_EQ(game->Place(), QStringLiteral("Palazzetto \"Città\" <Nord>"));
    EXPECT_EQ(game->Team()->Coach(), QStringLiteral("Nicolò Bianchi"));
    // Player index 9 is the tenth player, so the builder gave 80.5 + 10 = 90.5.
    EXPECT_EQ(game->Team()->GetPlayers(9)->Weight(), 90.5);
    int shots = 0;
    for (TCNTeam* team : {game->Team(), game->Opponents()})
        for (int i = 0; i < team->PlayersCount(); ++i)
            shots += team->GetPlayers(i)->ShootingMap()->TiriCount();
    // 2 teams, 4 quarters and 7 shots per team per quarter, all on the map because both teams use
    // one.
    EXPECT_EQ(shots, 2 * 4 * 7);
    EXPECT_EQ(game->Team()->Points(), built->Team()->Points());
    EXPECT_EQ(game->GetQuarters(2)->TextTeamPoints(), built->GetQuarters(2)->TextTeamPoints());

    const QString saved = dir.filePath("saved.cngame");
    game->SaveToFile(saved);
    // Loading and saving again must reproduce the fixture byte for byte.
    EXPECT_EQ(ReadAll(saved), fixture);

    TInstantRef<TCNGame> again = CreateCNObject<TCNGame>();
    again->LoadFromFile(saved);
    // Both the second XML load and the binary round trip are compared through their XML bytes.
    EXPECT_EQ(again->SaveToXMLBytes(true), game->SaveToXMLBytes(true));
    again->SaveToBinaryFile(dir.filePath("saved.bin"));
    TInstantRef<TCNGame> binary = CreateCNObject<TCNGame>();
    binary->LoadFromBinaryFile(dir.filePath("saved.bin"));
    EXPECT_EQ(binary->SaveToXMLBytes(true), game->SaveToXMLBytes(true));
}

// Event and shot texts are worked out whenever read, here in another language
// than the game's file holds them in: reading them changes nothing in the
// game, and a save still writes the texts as worked out.
TEST_F(FixtureGameTest, ReadingTheEventTextsChangesNothingAndASaveWritesThem) {
    // The language comes back when the scope ends, even when an assertion ends the test early.
    const TAppLanguage language = GetTranslateLanguage();
    const TScopeExit restore([language] { SetTranslateLanguage(language); });
    SetTranslateLanguage(mlItalian);
    // Opened as the program opens a game: the standard types in its language.
    TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
    game->LoadFromFile(FixtureFile);
    // The standard types are rebuilt in Italian as on opening, and Unchanged clears the changed
    // flag so IsChanged afterwards reflects only the reads.
    game->CreateEventTypes();
    game->CreateShootTypes();
    game->Unchanged();
    QStringList texts, before;
    for (int i = 0; i < game->EventsCount(); ++i) {
        // The base-class GetDescription gives the stored text and Description the worked-out one,
        // so the two lists show what reading would change.
        before << game->GetEvents(i)->TQVInstantObject::GetDescription();
        texts << game->GetEvents(i)->Description();
    }
    const TCNShoot* shot = game->Team()->GetPlayers(0)->ShootingMap()->GetTiri(0);
    const QString shotText = shot->Description();
    // If both languages gave the same texts, the checks below would prove nothing.
    ASSERT_NE(texts, before) << "the fixture's texts read alike in both languages";
    EXPECT_FALSE(game->IsChanged());

    QTemporaryDir dir;
    // Saved while Italian is active, then reloaded under the saved language, so the stored texts
    // must be the Italian ones worked out above.
    game->SaveToFile(dir.filePath("saved.cngame"));
    SetTranslateLanguage(language);
    TInstantRef<TCNGame> saved = CreateCNObject<TCNGame>();
    saved->LoadFromFile(dir.filePath("saved.cngame"));
    ASSERT_EQ(saved->EventsCount(), texts.size());
    for (int i = 0; i < saved->EventsCount(); ++i)
        EXPECT_EQ(saved->GetEvents(i)->TQVInstantObject::GetDescription(), texts[i]) << i;
    EXPECT_EQ(
        saved->Team()->GetPlayers(0)->ShootingMap()->GetTiri(0)->TQVInstantObject::GetDescription(),
        shotText);
}

TEST_F(FixtureGameTest, GameFromBytesEqualsTheGameFromItsFile) {
    QTemporaryDir dir;
    const QByteArray fixture = ReadAll(FixtureFile);
    ASSERT_FALSE(fixture.isEmpty()) << FixtureFile.toStdString();
    // Stale derived values, which the after-load step works out again.
    QByteArray stale = fixture;
    stale.replace("<DateTimeStr>07/03/2026 18:00</DateTimeStr>",
                  "<DateTimeStr>01/01/2000 00:00</DateTimeStr>");
    stale.replace("<Team_Partial_Points>7</Team_Partial_Points>",
                  "<Team_Partial_Points>70</Team_Partial_Points>");
    ASSERT_NE(stale, fixture);
    TInstantRef<TCNGame> built = CreateCNObject<TCNGame>();
    built->LoadFromFile(FixtureFile);
    // The binary form of the real fixture, whose date text is replaced by text of the same length.
    QByteArray binary = built->SaveToBinaryBytes();
    ASSERT_TRUE(binary.contains("07/03/2026 18:00"));
    binary.replace("07/03/2026 18:00", "01/01/2000 00:00");

    // Placed before XML that already starts with a declaration, so the file carries two
    // declarations and must still load.
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        TInstantStreamFormat format;
    };
    const Case cases[] = {
        {"xml", stale, TInstantStreamFormat::sfXML},
        {"doubled declaration", declaration + stale, TInstantStreamFormat::sfXML},
        {"binary", binary, TInstantStreamFormat::sfBinary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One file name for all cases; Truncate removes the previous case's bytes.
        const QString file = dir.filePath("game.cngame");
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        TInstantRef<TCNGame> fromFile = CreateCNObject<TCNGame>();
        if (c.format == TInstantStreamFormat::sfXML)
            fromFile->LoadFromFile(file);
        else
            fromFile->LoadFromBinaryFile(file);
        TInstantRef<TCNGame> fromBytes = CreateCNObject<TCNGame>();
        fromBytes->LoadFromBytes(c.bytes, c.format);
        // Loading from bytes must leave the game unchanged, though its derived values were worked
        // out again.
        EXPECT_FALSE(fromBytes->IsChanged());
        const QByteArray saved = fromBytes->SaveToXMLBytes(true);
        EXPECT_EQ(saved, fromFile->SaveToXMLBytes(true));
        // Shows that the stale date text was replaced by the value worked out from the game's
        // time.
        EXPECT_TRUE(saved.contains("<DateTimeStr>07/03/2026 18:00</DateTimeStr>"));
        if (c.format == TInstantStreamFormat::sfXML) {
            // For XML, recomputing the derived values restores the fixture exactly; the binary
            // case is compared only with the load from a file.
            EXPECT_EQ(saved, fixture);
        }
    }
}

} // namespace
