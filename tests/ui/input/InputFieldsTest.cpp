// The game editor's field sets, layout lines and grid columns, over exposers
// of a real game.

#include "../../model/scoring/ModelTestSupport.h"

#include "foundation/QVFields.h"
#include "model/QVInstantPresentation.h"
#include "support/TestSupport.h"
#include "ui/input/CNInputFields.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Builds the expected field names from the static spec list for an exposer, keeping the spec
// order, so the comparisons with exposer.FieldNames() below also check the order and not just
// membership.
QStringList FieldNames(TInputExposer exposer) {
    QStringList names;
    for (const TInputFieldSpec& desc : InputFieldSet(exposer))
        names << QString::fromUtf8(desc.Name);
    return names;
}

// Checks two things for each editor panel: every layout line names a field of that panel's
// exposer, and the whole layout text equals the fixture file stored under layouts/.
TEST(InputLayouts, EveryLineNamesAFieldOfItsExposerAndMatchesTheDesignedLines) {
    const struct {
        TInputPanel Panel;
        const char* Fixture;
    } panels[] = {{ipGame, "mePartita"},
                  {ipGameSpecifics, "meQuarters"},
                  {ipTeam, "meSquadra"},
                  {ipPlayer, "mePlayer"},
                  {ipScoring, "meScore"}};
    for (const auto& p : panels) {
        const TInputPanelSpec& desc = InputPanel(p.Panel);
        const QStringList names = FieldNames(desc.Exposer);
        for (const char* line : desc.Lines) {
            // The field name is the text before the first '|'. For example, "Description|..."
            // gives "Description", and a line with no '|' is taken whole as the name.
            const QString field = QString::fromUtf8(line).section(QLatin1Char('|'), 0, 0);
            EXPECT_TRUE(names.contains(field)) << desc.Name << ": " << line;
        }
        // ASSERT ends the whole test on the first fixture that will not open, so the panels after
        // it in the table are not checked.
        QFile file(FixturePath(QStringLiteral("layouts/%1.txt").arg(QLatin1String(p.Fixture))));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << p.Fixture;
        // The file is trimmed so that a trailing newline in the fixture does not make the
        // comparison with the generated layout text fail.
        EXPECT_EQ(InputLayoutText(p.Panel), QString::fromUtf8(file.readAll()).trimmed())
            << p.Fixture;
    }
}

// Grid columns must name real fields of the quarters and players exposers. Each listed player
// column must also map to its expected colour role, or to none.
TEST(InputLayouts, GridColumnsNameFieldsAndStatisticsHaveColourRoles) {
    for (const TInputColumnSpec& column : QuarterColumns())
        EXPECT_TRUE(FieldNames(ieQuarters).contains(QLatin1String(column.Field))) << column.Field;
    const QStringList players = FieldNames(iePlayers);
    for (const TInputColumnSpec& column : PlayerColumns())
        EXPECT_TRUE(players.contains(QLatin1String(column.Field))) << column.Field;
    // Pinning the count means that adding or removing a player column fails here until this number
    // is updated too.
    EXPECT_EQ(PlayerColumns().size(), 27u);

    // An out-parameter shared across all rows. It is only read when the lookup reports a match, so
    // a value left from an earlier row never leaks into a later one.
    TColorAttribute role = caNeutral;
    const struct {
        const char* Field;
        // A Role of -1 in this table means PlayerColumnColorRole is expected to return false for
        // that field.
        int Role; // -1: a plain column
    } roles[] = {{"OK_T1", caOK},
                 {"KO_T3", caKO},
                 {"PER_T2", caPerc},
                 {"Total_Rebounds", caPositive},
                 {"OK_FA", caPositive},
                 {"KO_BA", caNegative},
                 {"Total_Points", caTotal},
                 {"Played_Time_str", caTime},
                 {"Score", caScore},
                 {"Position", caPosition},
                 {"Number", -1},
                 {"Id", -1}};
    for (const auto& r : roles) {
        const bool found = PlayerColumnColorRole(QLatin1String(r.Field), role);
        // A miss is folded into -1 so one comparison covers both outcomes. For example, "Id" must
        // give found == false, and "Score" must give true with role caScore.
        EXPECT_EQ(found ? int(role) : -1, r.Role) << r.Field;
    }
}

// Each test gets a fresh application and a game from MakeGame(3, 2). The exposers are built over
// that game.
class InputFields : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        TestApp();
        game = MakeGame(3, 2);
    }
    // The dictionary attributes are turned off and the object class name is set before
    // CreateInputFields runs, so the fields are created for the class of the chosen exposer. The
    // sex codes and their labels are passed in the same order.
    void Create(TQVInstantExposer& exposer, TInputExposer which) {
        exposer.SetGetDictionaryAttributes(false);
        exposer.SetObjectClassName(InputObjectClass(which));
        CreateInputFields(exposer, which, {"M", "F", "X"}, {"Male", "Female", "Mixed"});
    }
    TInstantRef<TCNGame> game;
};

// The team exposer's field names, in order, must equal the spec list, and each listed field must
// carry the designed label, size, required flag and read-only flag.
TEST_F(InputFields, TeamFieldSetIsExactlyTheDesignedOne) {
    TQVInstantExposer exposer;
    Create(exposer, ieTeam);
    exposer.SetSubject(game->Team());
    exposer.Open();
    EXPECT_EQ(exposer.FieldNames(), FieldNames(ieTeam));
    const struct {
        const char* Name;
        const char* Label;
        int Size;
        bool Required, ReadOnly;
    } cases[] = {{"Description", "Team Name", 100, true, false},
                 {"Lable", "Team Label", 3, true, false},
                 {"Points", "Pts", 0, false, true},
                 {"Tot_Fouls", "Team fouls", 0, false, true},
                 {"Logo", "Team logo", 50, false, true},
                 {"Background", "Wallpaper", 50, false, true},
                 {"Sex", "Sex", 1, false, false}};
    for (const auto& c : cases) {
        TField* field = exposer.FieldByName(QLatin1String(c.Name));
        EXPECT_EQ(field->DisplayLabel(), QLatin1String(c.Label)) << c.Name;
        // A Size of 0 in the table means the size is not checked. This applies to the read-only
        // counters Points and Tot_Fouls.
        if (c.Size) {
            EXPECT_EQ(field->Size(), c.Size) << c.Name;
        }
        EXPECT_EQ(field->Required(), c.Required) << c.Name;
        EXPECT_EQ(field->ReadOnly(), c.ReadOnly) << c.Name;
    }
    // The value comes from the team that MakeGame built, so this shows that the exposer reads the
    // subject's data and not only its field definitions.
    EXPECT_EQ(exposer.FieldByName("Lable")->AsString(), "HOM");
    // ASSERT stops the test before the pointer is used if Sex is not a string field that carries
    // attributes. Its allowed values must be the codes passed to Create, in the same order.
    auto* sex = dynamic_cast<TQVStringFieldAttributes*>(exposer.FieldByName("Sex"));
    ASSERT_NE(sex, nullptr);
    EXPECT_EQ(sex->AllowedValuesList(), QStringList({"M", "F", "X"}));
}

// The players exposer runs in content mode on the team's "Players" container, with the opened team
// exposer as its master source. OnCalcFields is set before Open so that the calculated play time
// is filled in from the first record.
TEST_F(InputFields, PlayerCountersHiddenExceptThreeAndPlayedTimeCalculated) {
    TQVInstantExposer team, players;
    Create(team, ieTeam);
    team.SetSubject(game->Team());
    team.Open();
    TDataSource source;
    source.SetDataSet(&team);
    Create(players, iePlayers);
    players.SetMode(TInstantAccessMode::amContent);
    players.SetContainerName("Players");
    players.SetMasterSource(&source);
    players.OnCalcFields = CalcPlayedTimeStr;
    // The time is stored before Open: 0 h 12 min 34 s must show as "12:34".
    game->Team()->GetPlayers(0)->SetPlayed_Time(EncodeTime(0, 12, 34, 0));
    players.Open();
    EXPECT_EQ(players.FieldByName("Played_Time_str")->AsString(), "12:34");
    EXPECT_TRUE(players.FieldByName("Played_Time_str")->ReadOnly());
    // Every minute counts, past the hour too.
    game->Team()->GetPlayers(0)->SetPlayed_Time(EncodeTime(1, 5, 7, 0));
    // Resync runs the calculation again after the model changes. 1 h 5 min 7 s gives 60 + 5 = 65
    // minutes, so the field shows "65:07".
    players.Resync();
    EXPECT_EQ(players.FieldByName("Played_Time_str")->AsString(), "65:07");
    // Thirteen counters are hidden, while the three checked next stay visible.
    for (const char* code : {"OK_T1", "OK_T2", "OK_T3", "KO_T1", "KO_T2", "KO_T3", "OK_OFF",
                             "OK_DEF", "OK_AST", "OK_ST", "KO_TO", "KO_PF", "KO_TF"})
        EXPECT_FALSE(players.FieldByName(code)->Visible()) << code;
    for (const char* code : {"KO_BA", "OK_FA", "OK_BS"})
        EXPECT_TRUE(players.FieldByName(code)->Visible()) << code;
    EXPECT_EQ(players.FieldByName("OK_T2")->DisplayLabel(), "FGM");
    EXPECT_EQ(players.FieldByName("Number")->DisplayLabel(), QString::fromUtf8("N\u00b0"));
    // qobject_cast returns null if Weight is not numeric, and the ASSERT stops before the pointer
    // is used. The format shows two decimals.
    auto* weight = qobject_cast<TNumericField*>(players.FieldByName("Weight"));
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(weight->DisplayFormat(), "##0.00");
}

// Every exposer kind must create its fields without throwing, and with exactly the spec's names in
// the spec's order. The class name is printed if creation throws.
TEST_F(InputFields, EveryFieldSetNamesAttributesOfItsClass) {
    for (TInputExposer which : {ieGame, ieQuarters, ieTeam, iePlayers, ieScoring}) {
        TQVInstantExposer exposer;
        EXPECT_NO_THROW(Create(exposer, which)) << InputObjectClass(which).toStdString();
        EXPECT_EQ(exposer.FieldNames(), FieldNames(which));
    }
}

} // namespace
