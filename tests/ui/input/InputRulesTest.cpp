// The game editor's window-free decisions: the page Confirm moves on to, the
// page sets, and the tool bar's faded and strengthened icon colours.

#include "ui/input/CNInputRules.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfirmNextPage, DecisionTable) {
    // Page, own label empty, own roster full, opponent label empty, opponent
    // roster full, rules description empty -> next page (-1: stay).
    const struct {
        TContext Page;
        bool OwnLabelEmpty, OwnFull, OppLabelEmpty, OppFull, RulesEmpty;
        int Next;
    } cases[] = {
        // 1. game page: only an empty own label moves on, whatever else is missing
        {cxGame, true, false, true, false, true, cxOwnTeam},
        {cxGame, false, false, true, false, true, -1},
        // 2. own team page
        {cxOwnTeam, false, false, true, false, true, cxOwnPlayers},
        {cxOwnTeam, true, false, false, false, false, cxOwnPlayers},
        {cxOwnTeam, false, true, true, false, true, cxOpponent},
        {cxOwnTeam, false, true, true, true, false, cxOpponent},
        {cxOwnTeam, false, true, false, false, true, -1},
        // 3. own roster page
        {cxOwnPlayers, false, true, true, false, true, cxOpponent},
        {cxOwnPlayers, false, false, true, false, true, -1},
        {cxOwnPlayers, false, true, false, false, true, -1},
        // 4. opponent page
        {cxOpponent, false, false, false, true, true, cxScoring},
        {cxOpponent, false, false, false, false, true, cxOppPlayers},
        {cxOpponent, true, false, true, false, false, -1},
        // the last pages never move
        {cxOppPlayers, true, false, true, false, true, -1},
        {cxScoring, true, false, true, false, true, -1},
    };
    for (const auto& c : cases) {
        TConfirmState state;
        state.Page = c.Page;
        state.OwnLabelEmpty = c.OwnLabelEmpty;
        state.OwnRosterFull = c.OwnFull;
        state.OpponentLabelEmpty = c.OppLabelEmpty;
        state.OpponentRosterFull = c.OppFull;
        state.RulesDescriptionEmpty = c.RulesEmpty;
        const std::optional<TContext> next = ConfirmNextPage(state);
        EXPECT_EQ(next ? int(*next) : -1, c.Next)
            << "page " << c.Page << " own label empty " << c.OwnLabelEmpty << " own full "
            << c.OwnFull << " opp label empty " << c.OppLabelEmpty << " opp full " << c.OppFull
            << " rules empty " << c.RulesEmpty;
    }
}

TEST(InputPages, GameAndTeamFileSets) {
    EXPECT_EQ(PageSet(GamePageSet).count(), 6u);
    const TActiveContext team = PageSet(TeamFilePageSet);
    EXPECT_EQ(team.count(), 2u);
    EXPECT_TRUE(team.test(cxOwnTeam));
    EXPECT_TRUE(team.test(cxOwnPlayers));
    // Both rosters share the players page and its help.
    EXPECT_STREQ(InputPageOf(cxOwnPlayers).Sheet, InputPageOf(cxOppPlayers).Sheet);
    EXPECT_EQ(InputPageOf(cxOppPlayers).HelpContext, 6110);
    EXPECT_STREQ(InputPageOf(cxScoring).Icon, "dice-3");
}

TEST(IconColors, FadeAndStrengthenAroundTheMiddle) {
    // Luminance (299 r + 587 g + 114 b) / 1000: 128 is light, 127 dark.
    const struct {
        QRgb Color;
        bool Light;
        QRgb Faded, Strengthened;
    } cases[] = {
        // light: fading darkens (c - c*30/100), strengthening lightens (c + (255-c)*30/100)
        {qRgb(128, 128, 128), true, qRgb(90, 90, 90), qRgb(166, 166, 166)},
        // dark: the other way round
        {qRgb(127, 127, 127), false, qRgb(165, 165, 165), qRgb(89, 89, 89)},
        {qRgb(0, 0, 0), false, qRgb(76, 76, 76), qRgb(0, 0, 0)},
        {qRgb(255, 255, 255), true, qRgb(179, 179, 179), qRgb(255, 255, 255)},
        // green weighs most: 587 * 218 / 1000 = 127 (dark), 219 gives 128 (light)
        {qRgb(0, 218, 0), false, qRgb(76, 229, 76), qRgb(0, 153, 0)},
        {qRgb(0, 219, 0), true, qRgb(0, 154, 0), qRgb(76, 229, 76)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsLightIconColor(c.Color), c.Light) << std::hex << c.Color;
        EXPECT_EQ(FadeIconColor(c.Color, IconFadePercent), c.Faded) << std::hex << c.Color;
        EXPECT_EQ(StrengthenIconColor(c.Color, IconFadePercent), c.Strengthened)
            << std::hex << c.Color;
    }
    // The alpha of the icon colour stays.
    EXPECT_EQ(qAlpha(FadeIconColor(qRgba(10, 10, 10, 77), 30)), 77);
}

} // namespace
