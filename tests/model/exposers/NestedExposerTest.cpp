// Nested data sets of the exposers and selectors: the containers (and parts) of
// the model as data-set fields, what a nested exposer takes from the data set
// owning it, and the include settings handed down to it.

#include "../scoring/ModelTestSupport.h"

#include "foundation/QVDB.h"
#include "foundation/QVFields.h"
#include "model/CNFakeConnector.h"
#include "model/QVInstantPresentation.h"

#include <QPointer>

namespace {

class NestedExposers : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        game = MakeGame(5, 3);
    }

    static TQVInstantExposer* Nested(TDataSet& master, const QString& fieldName) {
        auto* field = qobject_cast<TDataSetField*>(master.FindField(fieldName));
        return field ? qobject_cast<TQVInstantExposer*>(field->NestedDataSet()) : nullptr;
    }

    TInstantRef<TCNGame> game;
};

// The game exposer of the office prints.
TEST_F(NestedExposers, GameForThePrintsNestsItsContainers) {
    TQVInstantExposer exPartita;
    exPartita.SetObjectClassName("TCNGame");
    exPartita.SetFieldOptions(foThorough | foRecurseNesting);
    exPartita.IncludeFieldOptions()->SetAllDetailFields(true);
    exPartita.SetGetDictionaryAttributes(false);
    QStringList created;
    exPartita.OnCreateNestedDataSet() = [&created](TDataSet* dataSet) {
        created << dataSet->objectName();
    };
    exPartita.setObjectName("exPartita");
    exPartita.SetSubject(game.get());
    exPartita.Open();

    for (const char* name : {"Quarters", "Events", "Team.Players", "Opponents.Players"}) {
        auto* field = exPartita.FindField(name);
        ASSERT_NE(field, nullptr) << name;
        EXPECT_EQ(field->DataType(), ftDataSet) << name;
        EXPECT_NE(qobject_cast<TQVDataSetField*>(field), nullptr) << name;
    }
    EXPECT_TRUE(created.contains("exPartitaTeam_Players"));
    EXPECT_TRUE(created.contains("exPartitaQuarters"));
    // A detail's data-set field is hidden like its other fields.
    EXPECT_TRUE(exPartita.FieldByName("Quarters")->Visible());
    EXPECT_FALSE(exPartita.FieldByName("Team.Players")->Visible());

    TQVInstantExposer* players = Nested(exPartita, "Team.Players");
    ASSERT_NE(players, nullptr);
    ASSERT_TRUE(players->Active());
    EXPECT_EQ(players->QVClassName(), "TCNPlayer");
    // Taken from the owner when the fields were made; nesting stops here.
    EXPECT_FALSE(players->GetDictionaryAttributes());
    EXPECT_TRUE(players->IncludeFieldOptions()->AllDetailFields());
    EXPECT_EQ(players->ThoroughLevels(), 1);
    EXPECT_EQ(players->FieldOptions(), TInstantFieldOptions(foThorough));
    EXPECT_EQ(players->FindField("TimeOuts"), nullptr);
    EXPECT_EQ(players->RecordCount(), 5);
    EXPECT_EQ(players->FieldByName("PlayerSurname")->AsString(), "Surname1");
    EXPECT_EQ(players->FieldByName("Id")->Size(), 32);
    EXPECT_NE(players->FindField("ShootingMap.Id"), nullptr);

    // Validation before a post applies to nested records as well.
    players->Edit();
    players->FieldByName("PlayerSurname")->SetAsStringValue("");
    EXPECT_THROW(players->Post(), EInstantError);
    players->Cancel();
    EXPECT_EQ(game->Team()->GetPlayers(0)->PlayerSurname(), "Surname1");

    EXPECT_EQ(Nested(exPartita, "Opponents.Players")->RecordCount(), 3);
}

TEST_F(NestedExposers, DefaultIncludeOptionsKeepOnlyTheTopContainers) {
    TQVInstantExposer exPartita;
    exPartita.SetGetDictionaryAttributes(false);
    exPartita.SetFieldOptions(foRecurseNesting);
    exPartita.SetSubject(game.get());
    exPartita.Open();
    EXPECT_NE(exPartita.FindField("Quarters"), nullptr);
    EXPECT_EQ(exPartita.FindField("Team.Players"), nullptr);
    EXPECT_NE(exPartita.FindField("Team.Id"), nullptr);

    // A rule changed on the owner reaches the nested data sets too.
    QPointer<TQVInstantExposer> quarters = Nested(exPartita, "Quarters");
    ASSERT_FALSE(quarters.isNull());
    EXPECT_FALSE(quarters->IncludeFieldOptions()->AllDetailFields());
    exPartita.IncludeFieldOptions()->SetAllDetailFields(true);
    EXPECT_NE(exPartita.FindField("Team.Players"), nullptr);
    ASSERT_NE(Nested(exPartita, "Quarters"), nullptr);
    EXPECT_TRUE(Nested(exPartita, "Quarters")->IncludeFieldOptions()->AllDetailFields());
    EXPECT_TRUE(quarters.isNull()); // the old one went with its default field
}

TEST_F(NestedExposers, DataSetFieldOwnerSetsTheStart) {
    TQVInstantExposer owner;
    owner.SetFieldOptions(foObjects | foThorough | foRecurseNesting);
    TQVDataSetField field(&owner);
    {
        TQVInstantExposer nested(&field);
        EXPECT_EQ(nested.ThoroughLevels(), 0);
        EXPECT_EQ(nested.FieldOptions(), TInstantFieldOptions(foObjects | foThorough));
        EXPECT_FALSE(nested.OnIncludeField);
        EXPECT_EQ(nested.Options(), TInstantExposerOptions(eoAutoApply | eoSyncEdit));
    }
    // An include handler is taken instead of the field options.
    owner.OnIncludeField = [](QObject*, const QString&, bool&) {};
    TQVInstantExposer nested(&field);
    EXPECT_TRUE(nested.OnIncludeField);
    EXPECT_EQ(nested.FieldOptions(), TInstantFieldOptions(0));
    // Not owned by a data-set field: the defaults.
    TQVInstantExposer plain;
    EXPECT_EQ(plain.ThoroughLevels(), 1);
}

TEST_F(NestedExposers, HandlerIsHandedDown) {
    TQVInstantExposer exSquadra;
    exSquadra.SetGetDictionaryAttributes(false);
    exSquadra.SetFieldOptions(foRecurseNesting);
    QStringList asked;
    exSquadra.OnIncludeField = [&asked](QObject* sender, const QString& name, bool& include) {
        asked << sender->objectName() + ':' + name;
        include = name != "Fouls";
    };
    exSquadra.setObjectName("team");
    exSquadra.SetSubject(game->Team());
    exSquadra.Open();
    EXPECT_EQ(exSquadra.FindField("Fouls"), nullptr);
    TQVInstantExposer* players = Nested(exSquadra, "Players");
    ASSERT_NE(players, nullptr);
    EXPECT_TRUE(asked.contains("teamPlayers:PlayerSurname"));
    // Without the handler a nested exposer would drop "Self" and dotted fields.
    EXPECT_NE(players->FindField("ShootingMap.Id"), nullptr);
    EXPECT_EQ(players->RecordCount(), 5);
}

TEST_F(NestedExposers, PersistentDataSetFieldKeepsItsNestedExposer) {
    TQVInstantExposer exSquadra;
    exSquadra.SetGetDictionaryAttributes(false);
    for (auto [field, name] :
         {std::pair<TField*, const char*>{new TQVStringField(&exSquadra), "Description"},
          {new TQVDataSetField(&exSquadra), "Players"}}) {
        field->SetFieldName(name);
        field->SetDataSet(&exSquadra);
    }
    int created = 0;
    exSquadra.OnCreateNestedDataSet() = [&created](TDataSet*) { ++created; };
    exSquadra.SetSubject(game->Team());
    exSquadra.Open();
    TQVInstantExposer* players = Nested(exSquadra, "Players");
    ASSERT_NE(players, nullptr);
    EXPECT_EQ(players->RecordCount(), 5);
    exSquadra.Close();
    EXPECT_FALSE(players->Active());
    exSquadra.SetSubject(game->Opponents());
    exSquadra.Open();
    EXPECT_EQ(Nested(exSquadra, "Players"), players);
    EXPECT_EQ(players->RecordCount(), 3);
    EXPECT_EQ(created, 1);
}

TEST_F(NestedExposers, NestingGoesDeeperWhenANestedExposerAsksForIt) {
    TQVInstantExposer exSquadra;
    exSquadra.SetGetDictionaryAttributes(false);
    exSquadra.SetFieldOptions(foThorough | foRecurseNesting);
    exSquadra.IncludeFieldOptions()->SetAllDetailFields(true);
    exSquadra.OnCreateNestedDataSet() = [](TDataSet* dataSet) {
        auto* nested = qobject_cast<TQVInstantExposer*>(dataSet);
        ASSERT_NE(nested, nullptr);
        nested->SetFieldOptions(nested->FieldOptions() | foRecurseNesting);
    };
    exSquadra.SetSubject(game->Team());
    exSquadra.Open();
    TQVInstantExposer* players = Nested(exSquadra, "Players");
    ASSERT_NE(players, nullptr);
    TQVInstantExposer* shots = Nested(*players, "ShootingMap.Tiri");
    ASSERT_NE(shots, nullptr);
    EXPECT_EQ(shots->QVClassName(), "TCNShoot");
    // Handed down through the level between.
    EXPECT_TRUE(shots->IncludeFieldOptions()->AllDetailFields());
    EXPECT_EQ(shots->FieldOptions(), TInstantFieldOptions(foThorough));
    EXPECT_TRUE(shots->Active());
    EXPECT_EQ(shots->RecordCount(), 0);
}

// The structure editor's empty structure copy: no records, all the fields,
// whether by a query that selects nothing or by the class alone (no command, so
// no connector is asked).
TEST_F(NestedExposers, EmptySelectorStillHasItsNestedStructure) {
    for (const bool byClass : {false, true}) {
        SCOPED_TRACE(byClass ? "class alone" : "query");
        TQVInstantSelector selector;
        selector.SetGetDictionaryAttributes(false);
        selector.SetFieldOptions(foThorough | foRecurseNesting);
        if (byClass) {
            selector.SetObjectClassName("TCNTeam");
        } else {
            selector.SetConnector(GetCNFakeConnector());
            selector.SetCommand("SELECT * FROM TCNTeam WHERE 1=0");
        }
        selector.Open();
        EXPECT_EQ(selector.RecordCount(), 0);
        EXPECT_EQ(GetDataSetClassName(&selector), "TCNTeam");
        TQVInstantExposer* players = Nested(selector, "Players");
        ASSERT_NE(players, nullptr);
        ASSERT_TRUE(players->Active());
        EXPECT_EQ(players->RecordCount(), 0);
        EXPECT_NE(players->FindField("PlayerSurname"), nullptr);
        EXPECT_EQ(players->FindField("Fouls"), nullptr);
    }
    // Neither a command nor a class: nothing to open.
    TQVInstantSelector none;
    EXPECT_THROW(none.Open(), Exception);
    EXPECT_FALSE(none.Active());
}

// The library names an exposer after its class, as it does a selector.
TEST_F(NestedExposers, ExposerIsNamedAfterItsClass) {
    TQVInstantExposer exSquadra;
    exSquadra.setObjectName("exSquadra");
    exSquadra.SetObjectClassName("TCNTeam");
    EXPECT_EQ(GetDataSetClassName(&exSquadra), "TCNTeam");
    TQVInstantExposer unnamed;
    unnamed.setObjectName("exAny");
    EXPECT_EQ(GetDataSetClassName(&unnamed), "exAny");
}

// Rosters of both teams through one team exposer switched between them.
TEST_F(NestedExposers, NestedRosterFollowsTheSubject) {
    TQVInstantExposer exSquadra;
    exSquadra.SetGetDictionaryAttributes(false);
    exSquadra.SetFieldOptions(foRecurseNesting);
    exSquadra.SetSubject(game->Team());
    exSquadra.Open();
    EXPECT_EQ(Nested(exSquadra, "Players")->RecordCount(), 5);
    exSquadra.SetSubject(game->Opponents());
    TQVInstantExposer* players = Nested(exSquadra, "Players");
    ASSERT_NE(players, nullptr);
    EXPECT_EQ(players->RecordCount(), 3);
    players->Append();
    players->FieldByName("Id")->SetAsStringValue("99");
    players->FieldByName("Description")->SetAsStringValue("New");
    players->FieldByName("PlayerName")->SetAsStringValue("Nick");
    players->FieldByName("PlayerSurname")->SetAsStringValue("Newman");
    players->FieldByName("Number")->SetAsIntegerValue(99);
    players->Post();
    ASSERT_EQ(game->Opponents()->PlayersCount(), 4);
    EXPECT_EQ(game->Opponents()->GetPlayers(3)->PlayerSurname(), "Newman");
    EXPECT_EQ(game->Team()->PlayersCount(), 5);
}

} // namespace
