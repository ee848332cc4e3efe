// Exposers over the game model, wired as the game editor wires them: the game,
// its teams, and a roster whose master is switched between the two teams.

#include "../scoring/ModelTestSupport.h"

#include "foundation/QVFields.h"
#include "model/CNEventi.h"
#include "model/QVInstantPresentation.h"

namespace {

class GameExposers : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Each roster test below relies on the own team having five players and the opponents
        // three, and on each team's players being named from 1 up.
        game = MakeGame(5, 3);
        // Dictionary attributes are off on all three exposers, so they open without a default data
        // dictionary being assigned.
        for (auto* ex : {&exSquadra, &exOpponents, &exPlayers})
            ex->SetGetDictionaryAttributes(false);
        exSquadra.SetSubject(game->Team());
        exOpponents.SetSubject(game->Opponents());
        dsSquadra.SetDataSet(&exSquadra);
        dsOpponents.SetDataSet(&exOpponents);
        exPlayers.SetObjectClassName("TCNPlayer");
        // Content mode over the "Players" container: the records are the players of whatever team
        // is the current subject.
        exPlayers.SetMode(TInstantAccessMode::amContent);
        exPlayers.SetContainerName("Players");
        exPlayers.SetFieldOptions(foObjects | foThorough);
        // eoSyncEdit without eoAutoApply: each field edit reaches the player at once, and a post
        // applies nothing through a connector.
        exPlayers.SetOptions(eoSyncEdit);
        exPlayers.SetRefreshLayoutFields("Id");
        // Only the two team exposers are opened here; each test points exPlayers at a master data
        // source and opens it itself.
        exSquadra.Open();
        exOpponents.Open();
    }
    // Walks the roster from First to Eof and collects each surname. It leaves the cursor past the
    // last record.
    QStringList Surnames() {
        QStringList names;
        for (exPlayers.First(); !exPlayers.Eof(); exPlayers.Next())
            names << exPlayers.FieldByName("PlayerSurname")->AsString();
        return names;
    }

    TInstantRef<TCNGame> game;
    TQVInstantExposer exSquadra, exOpponents, exPlayers;
    TDataSource dsSquadra, dsOpponents;
};

// By default a part of the game shows its Id and Description. Its other fields appear only once
// all detail fields are included.
TEST_F(GameExposers, GameShowsOnlyIdAndDescriptionOfItsParts) {
    TQVInstantExposer exPartita;
    exPartita.SetGetDictionaryAttributes(false);
    exPartita.SetSubject(game.get());
    exPartita.Open();
    for (const char* present : {"Season", "Id", "Description", "Team.Id", "Team.Description",
                                "Opponents.Description", "Scoring_Rules.Id"})
        EXPECT_NE(exPartita.FindField(present), nullptr) << present;
    // "Team.Lable" is a detail field of the team, so it is absent until all detail fields are
    // included.
    EXPECT_EQ(exPartita.FindField("Team.Lable"), nullptr);
    EXPECT_EQ(exPartita.FieldByName("Team.Description")->AsString(), "Home");

    // Changing the include option on the open exposer rebuilds its fields, so the lookup that
    // follows already finds the new field.
    exPartita.IncludeFieldOptions()->SetAllDetailFields(true);
    ASSERT_NE(exPartita.FindField("Team.Lable"), nullptr);
    EXPECT_EQ(exPartita.FieldByName("Team.Lable")->AsString(), "HOM");
    // A part's detail fields are included but hidden.
    EXPECT_FALSE(exPartita.FieldByName("Team.Lable")->Visible());

    // Captions are derived from the classes. The team's description keeps its own label,
    // "Description", without the part's prefix.
    exPartita.UpdateFieldsDescriptions();
    EXPECT_EQ(exPartita.FieldByName("Id")->DisplayLabel(), "Id");
    EXPECT_EQ(exPartita.FieldByName("Team.Description")->DisplayLabel(), "Description");
    EXPECT_EQ(exPartita.FieldByName("Season")->DisplayLabel(), "Season");

    // The game's Id is editable until the game has been stored.
    exPartita.ExposerFieldsUpdate();
    EXPECT_EQ(exPartita.FieldByName("Id")->Size(), 32);
    EXPECT_TRUE(IsFieldEditable(exPartita.FieldByName("Id")));
    EXPECT_FALSE(exPartita.FieldByName("UpdateTimeStamp")->Visible());
    // After the store, ExposerFieldsUpdate runs again so that the fields reflect the now
    // persistent game.
    game->Store();
    exPartita.ExposerFieldsUpdate();
    EXPECT_FALSE(IsFieldEditable(exPartita.FieldByName("Id")));
}

// The roster's subject follows whichever team record its master data source points at.
TEST_F(GameExposers, RosterFollowsTheTeamItIsSwitchedTo) {
    exPlayers.SetMasterSource(&dsSquadra);
    exPlayers.Open();
    EXPECT_EQ(exPlayers.RecordCount(), 5);
    EXPECT_EQ(exPlayers.FieldByName("PlayerSurname")->AsString(), "Surname1");
    EXPECT_NE(exPlayers.FindField("ShootingMap.Id"), nullptr);

    // Switching the master of an open roster keeps it active and rebinds it to the opponents
    // without a reopen.
    exPlayers.SetMasterSource(&dsOpponents);
    EXPECT_TRUE(exPlayers.Active());
    EXPECT_EQ(exPlayers.Subject(), game->Opponents());
    // The opponents' surnames repeat the team's because each team's players are numbered from 1.
    EXPECT_EQ(Surnames(), QStringList({"Surname1", "Surname2", "Surname3"}));
    EXPECT_EQ(exPlayers.RecordCount(), 3);

    // A player inserted now goes into the opponents' roster.
    exPlayers.Append();
    exPlayers.FieldByName("Id")->SetAsStringValue("9");
    exPlayers.FieldByName("PlayerName")->SetAsStringValue("New");
    exPlayers.FieldByName("PlayerSurname")->SetAsStringValue("Player");
    exPlayers.Post();
    // The appended player lands in the opponents' container (3 + 1 = 4), and the own team keeps
    // its 5.
    EXPECT_EQ(game->Opponents()->PlayersCount(), 4);
    EXPECT_EQ(game->Team()->PlayersCount(), 5);

    // The roster goes back to the team and again shows its 5 players.
    exPlayers.SetMasterSource(&dsSquadra);
    EXPECT_EQ(exPlayers.RecordCount(), 5);
    exSquadra.Close(); // no master record: no roster
    EXPECT_EQ(exPlayers.Subject(), nullptr);
    EXPECT_EQ(exPlayers.RecordCount(), 0);
}

// Unlike the game's Id, a player's Id stays editable even after the player is stored.
TEST_F(GameExposers, PlayerIdIsAlwaysEditable) {
    exPlayers.SetMasterSource(&dsSquadra);
    exPlayers.Open();
    TCNPlayer* player = game->Team()->GetPlayers(0);
    player->Store();
    ASSERT_TRUE(player->IsPersistent());
    exPlayers.First(); // the refresh list ("Id") updates the fields after a scroll
    EXPECT_TRUE(IsFieldEditable(exPlayers.FieldByName("Id")));
    // The Id field is 32 characters wide, the same as the game's Id.
    EXPECT_EQ(exPlayers.FieldByName("Id")->Size(), 32);
}

// Cancel rolls back edits that sync edit has already written into the player.
TEST_F(GameExposers, CancelPutsThePlayerBack) {
    exPlayers.SetMasterSource(&dsSquadra);
    exPlayers.Open();
    TCNPlayer* player = game->Team()->GetPlayers(0);
    exPlayers.Edit();
    exPlayers.FieldByName("PlayerSurname")->SetAsStringValue("Changed");
    // A second field is changed so that the cancel has to restore more than one attribute; 77
    // differs from the player's starting number, 4.
    exPlayers.FieldByName("Number")->SetAsIntegerValue(77);
    // With eoSyncEdit the new surname is already in the player before any post.
    EXPECT_EQ(player->PlayerSurname(), "Changed");
    exPlayers.Cancel();
    EXPECT_EQ(player->PlayerSurname(), "Surname1");
    EXPECT_EQ(player->Number(), 4);
    // The derived description is restored with the names: "Name1" + " " + "Surname1".
    EXPECT_EQ(player->Description(), "Name1 Surname1");
    EXPECT_EQ(exPlayers.FieldByName("PlayerSurname")->AsString(), "Surname1");
}

// The description a player's names give survives the post, for a player
// inserted and for one whose surname is changed: the record takes what the
// setters derive instead of writing its stale copy back.
TEST_F(GameExposers, APostKeepsTheDescriptionTheNamesGive) {
    exPlayers.SetMasterSource(&dsSquadra);
    exPlayers.Open();
    exPlayers.Append();
    exPlayers.FieldByName("Id")->SetAsStringValue("90");
    exPlayers.FieldByName("Number")->SetAsIntegerValue(31);
    exPlayers.FieldByName("PlayerName")->SetAsStringValue("Ada");
    exPlayers.FieldByName("PlayerSurname")->SetAsStringValue("Marsh");
    // The description is derived from the names before the post: "Ada" + " " + "Marsh".
    EXPECT_EQ(exPlayers.FieldByName("Description")->AsString().toStdString(), "Ada Marsh");
    exPlayers.Post();
    // The new record is located again by Id before its description is checked after the post.
    ASSERT_TRUE(exPlayers.Locate("Id", Variant(QString("90"))));
    EXPECT_EQ(exPlayers.FieldByName("Description")->AsString().toStdString(), "Ada Marsh");

    TCNPlayer* player = game->Team()->GetPlayers(0);
    // Player Id is a QString, wrapped in a Variant for Locate.
    ASSERT_TRUE(exPlayers.Locate("Id", Variant(player->Id())));
    exPlayers.Edit();
    exPlayers.FieldByName("PlayerSurname")->SetAsStringValue("Changed");
    exPlayers.Post();
    EXPECT_EQ(player->Description().toStdString(), "Name1 Changed");
    // The added player is found by Id, since its position in the container is not assumed.
    const TCNPlayer* added = nullptr;
    for (int i = 0; i < game->Team()->PlayersCount(); ++i)
        if (game->Team()->GetPlayers(i)->Id() == "90")
            added = game->Team()->GetPlayers(i);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Description().toStdString(), "Ada Marsh");
}

// Events created on the model reach the exposers only after a Resync. Both the player's row and
// the team's totals follow.
TEST_F(GameExposers, PlayersFollowEventsRecordedThroughTheAgents) {
    exPlayers.SetMasterSource(&dsSquadra);
    exPlayers.Open();
    TCNPlayer* player = game->Team()->GetPlayers(1);
    ASSERT_TRUE(exPlayers.Locate("Id", Variant(player->Id())));
    EXPECT_EQ(exPlayers.FieldByName("OK_T2")->AsInteger(), 0);
    // Each call raises one counter of the player by one in the current quarter. The two calls
    // together give the expected total of 5 points.
    CreaEventoPlayerIncProp(player, "OK_T2", +1, game->GetCurrentQuarter());
    CreaEventoPlayerIncProp(player, "OK_T3", +1, game->GetCurrentQuarter());
    exPlayers.Resync();
    EXPECT_EQ(exPlayers.FieldByName("OK_T2")->AsInteger(), 1);
    EXPECT_EQ(exPlayers.FieldByName("OK_T3")->AsInteger(), 1);
    EXPECT_EQ(exPlayers.FieldByName("Total_Points")->AsInteger(), 5);
    // The totals of the own team, seen through the team exposer, follow as well.
    exSquadra.Resync();
    // The team's points equal the player's 5 because no other player of the team scored.
    EXPECT_EQ(exSquadra.FieldByName("Points")->AsInteger(), 5);
}

// Fields created before Open are persistent: the exposer uses them instead of building its own
// from the class.
TEST_F(GameExposers, PersistentFieldsWithTheCalculatedPlayedTime) {
    // The roster grid's field set: persistent fields, one of them calculated.
    auto addField = [this](TField* f, const QString& name) {
        f->SetFieldName(name);
        f->SetDataSet(&exPlayers);
        return f;
    };
    addField(new TQVStringField(&exPlayers), "Id");
    addField(new TQVStringField(&exPlayers), "PlayerSurname");
    addField(new TQVIntegerField(&exPlayers), "OK_T2");
    addField(new TQVTimeField(&exPlayers), "Played_Time");
    TField* timeStr = addField(new TQVStringField(&exPlayers), "Played_Time_str");
    // The calculated field is not read from the player. Its size of 10 holds the "nn:ss" text.
    timeStr->SetFieldKind(fkCalculated);
    timeStr->SetSize(10);
    // The calc handler formats the played time as minutes and seconds. For example, EncodeTime(0,
    // 12, 34, 0) becomes "12:34".
    exPlayers.OnCalcFields = [](TDataSet* ds) {
        ds->FieldByName("Played_Time_str")
            ->SetAsStringValue(
                FormatDateTime("nn:ss", ds->FieldByName("Played_Time")->AsDateTime()));
    };
    TCNPlayer* player = game->Team()->GetPlayers(0);
    player->SetPlayed_Time(EncodeTime(0, 12, 34, 0));
    exPlayers.SetMasterSource(&dsSquadra);
    exPlayers.Open();
    // Five fields: just the persistent ones, even though foObjects | foThorough is set.
    EXPECT_EQ(exPlayers.FieldCount(), 5);
    EXPECT_EQ(exPlayers.FieldByName("Played_Time_str")->AsString(), "12:34");
    exPlayers.Next();
    // The second player's played time was never set, so it formats as "00:00".
    EXPECT_EQ(exPlayers.FieldByName("Played_Time_str")->AsString(), "00:00");
    // The change is made on the object alone. Scrolling back with First recalculates the field,
    // giving "03:05".
    player->SetPlayed_Time(EncodeTime(0, 3, 5, 0));
    exPlayers.First();
    EXPECT_EQ(exPlayers.FieldByName("Played_Time_str")->AsString(), "03:05");
    // The persistent fields stay across a close.
    exPlayers.Close();
    EXPECT_EQ(exPlayers.FieldCount(), 5);
}

} // namespace
