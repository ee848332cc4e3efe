// The structure editor's decisions without a window: alias and field paths,
// which fields the check list offers, ticking and unticking, node pictures and
// the window's geometry.

#include "ui/reports/StructFieldChoice.h"

#include <gtest/gtest.h>

namespace {

using K = TStructNodeKind;

TEST(StructFieldChoice, AliasPathTakesNestedFieldsAndTheMasterAboveThem) {
    struct TCase {
        QList<TStructNodeStep> Upward; // from the node to the top
        QString Alias;
    };
    const TCase cases[] = {
        // The master alone adds nothing: its own fields need no alias.
        {{{K::Master, "TCNGame"}}, ""},
        {{{K::NestedField, "Players"}, {K::Master, "TCNTeam"}}, "TCNTeam.Players"},
        {{{K::NestedField, "Team.Players"}, {K::Master, "TCNGame"}}, "TCNGame.Team.Players"},
        {{{K::NestedField, "ShootingMap.Tiri"},
          {K::NestedField, "Players"},
          {K::Master, "TCNTeam"}},
         "TCNTeam.Players.ShootingMap.Tiri"},
        // A reference's node adds nothing, nor anything above it but nested fields.
        {{{K::Reference, ""}, {K::Master, "cdsGames"}}, ""},
        {{{K::NestedField, "Players"}, {K::Reference, ""}, {K::Master, "cdsGames"}},
         "cdsGames.Players"},
        // A detail data set is a top node of its own: no master above it.
        {{{K::Detail, ""}}, ""},
        {{{K::NestedField, "Players"}, {K::Detail, ""}}, "Players"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(StructAliasPath(c.Upward), c.Alias) << c.Alias.toStdString();
}

TEST(StructFieldChoice, NamesOfNodesAndFields) {
    EXPECT_EQ(StructFieldPath("TCNTeam.Players", "PlayerSurname"), "TCNTeam.Players.PlayerSurname");
    EXPECT_EQ(StructChildText("TCNGame", "Team.Players"), "TCNGame.Team.Players");
    const std::pair<QString, QString> references[] = {
        {"Team.Id", "Team"}, {"Coach_Id", "Coach"}, {"Id", ""}, {"", ""}};
    for (const auto& [field, name] : references)
        EXPECT_EQ(StructReferenceName(field), name) << field.toStdString();
    const std::pair<QString, bool> listed[] = {
        {"Description", true}, {"Players", true}, {"Team.Description", false}, {".", false}};
    for (const auto& [field, shown] : listed)
        EXPECT_EQ(StructListsField(field), shown) << field.toStdString();
}

TEST(StructFieldChoice, NodePicturesComeFromTheEditorsFourIcons) {
    struct TCase {
        TStructNodeKind Kind;
        bool Selector;
        const char* Icon;
    };
    const TCase cases[] = {
        {K::NestedField, false, "checkbox-marked-outline"},
        {K::Detail, false, "close"},
        {K::Detail, true, "close"},
        {K::Reference, true, "check"},
        {K::Master, true, "check"},   // the empty copy of an exposer
        {K::Master, false, "cancel"}, // the source itself
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(StructNodeIcon(c.Kind, c.Selector), c.Icon);
        EXPECT_TRUE(StructEditorIcons().contains(c.Icon));
    }
    EXPECT_EQ(StructEditorIcons().size(), 4);
}

TEST(StructFieldChoice, TickingAddsTheAliasOnceAndUntickingLeavesIt) {
    struct TStep {
        bool Tick;
        const char* Alias;
        const char* Field;
        QStringList After;
    };
    const TStep steps[] = {
        {true,
         "TCNTeam.Players",
         "TCNTeam.Players.PlayerSurname",
         {"TCNTeam.Description", "TCNTeam.Players", "TCNTeam.Players.PlayerSurname"}},
        // A second field of the node: the alias is there already.
        {true,
         "TCNTeam.Players",
         "TCNTeam.Players.Number",
         {"TCNTeam.Description", "TCNTeam.Players", "TCNTeam.Players.PlayerSurname",
          "TCNTeam.Players.Number"}},
        // Ticked again (select all): nothing doubles, whatever the case.
        {true,
         "tcnteam.players",
         "TCNTEAM.Players.Number",
         {"TCNTeam.Description", "TCNTeam.Players", "TCNTeam.Players.PlayerSurname",
          "TCNTeam.Players.Number"}},
        {false,
         "TCNTeam.Players",
         "TCNTeam.Players.PlayerSurname",
         {"TCNTeam.Description", "TCNTeam.Players", "TCNTeam.Players.Number"}},
        {false,
         "TCNTeam.Players",
         "tcnteam.players.number",
         {"TCNTeam.Description", "TCNTeam.Players"}},
        // Unticking a field that is not chosen changes nothing.
        {false, "", "TCNTeam.Coach", {"TCNTeam.Description", "TCNTeam.Players"}},
        // A field of the master: no alias.
        {true, "", "TCNTeam.Coach", {"TCNTeam.Description", "TCNTeam.Players", "TCNTeam.Coach"}},
    };
    TStructFieldChoice choice(QStringList{"TCNTeam.Description"});
    for (const TStep& s : steps) {
        choice.SetTicked(s.Alias, s.Field, s.Tick);
        EXPECT_EQ(choice.Chosen(), s.After) << (s.Tick ? "tick " : "untick ") << s.Field;
    }
    EXPECT_TRUE(choice.IsChosen("tcnteam.coach"));
    EXPECT_FALSE(choice.IsChosen("TCNTeam.Players.Number"));
}

TEST(StructFieldChoice, WindowFillsItsMonitorLessAMarginAndPanesTakeAThird) {
    struct TCase {
        QRect Monitor;
        double Scale;
        QRect Bounds;
    };
    const TCase cases[] = {
        {{0, 0, 1920, 1080}, 1.0, {0, 0, 1820, 1000}},
        {{1920, 0, 1920, 1040}, 1.5, {1920, 0, 1770, 920}},
        // 100 x 1.25 = 125, 80 x 1.25 = 100
        {{0, 24, 1366, 744}, 1.25, {0, 24, 1241, 644}},
        // rounded: 100.5 half to even is 100, 80.4 is 80
        {{0, 0, 1000, 800}, 1.005, {0, 0, 900, 720}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(StructEditorBounds(c.Monitor, c.Scale), c.Bounds);
    EXPECT_EQ(StructPaneWidth(900), 302);
    EXPECT_EQ(StructPaneWidth(1820), 608);
    EXPECT_EQ(StructPaneWidth(1), 2);
}

} // namespace
