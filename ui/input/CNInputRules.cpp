/*
 * Holds the editor's page table and the rules that need no window: the page mask, the page Confirm
 * moves on to, and the tool-bar icon colours. InputPageOf reads Pages[context], so the rows must
 * stay in the order of the context enum.
 */
#include "ui/input/CNInputRules.h"

namespace {

constexpr std::array<TInputPage, ContextCount> Pages{{
    {cxGame, "tsPartita", "basketball", 5100},
    {cxOwnTeam, "tsSquadra", "home-circle", 7350},
    {cxOwnPlayers, "tsPlayers", "account", 6110},
    {cxOpponent, "tsOpponents", "star-circle", 9100},
    {cxOppPlayers, "tsPlayers", "account-outline", 6110},
    {cxScoring, "tsScoring", "dice-3", 8660},
}};

// Integer division truncates. With 30 percent, Darken(200) is 200 - 60 = 140 and Lighten(200) is
// 200 + 55*30/100 = 216.
int Darken(int c, int percent) {
    return c - c * percent / 100;
}
int Lighten(int c, int percent) {
    return c + (255 - c) * percent / 100;
}

QRgb Shift(QRgb color, int percent, bool darken) {
    auto move = [&](int c) { return darken ? Darken(c, percent) : Lighten(c, percent); };
    return qRgba(move(qRed(color)), move(qGreen(color)), move(qBlue(color)), qAlpha(color));
}

} // namespace

const std::array<TInputPage, ContextCount>& InputPages() {
    return Pages;
}

const TInputPage& InputPageOf(TContext context) {
    return Pages[std::size_t(context)];
}

// Bits at and above ContextCount are dropped, so the set can only name existing contexts.
TActiveContext PageSet(unsigned mask) {
    return TActiveContext(mask & ((1u << ContextCount) - 1));
}

std::optional<TContext> ConfirmNextPage(const TConfirmState& s) {
    switch (s.Page) {
    case cxGame:
        if (s.OwnLabelEmpty)
            return cxOwnTeam;
        break;
    case cxOwnTeam:
        if (!s.OwnRosterFull)
            return cxOwnPlayers;
        if (s.OpponentLabelEmpty)
            return cxOpponent;
        break;
    case cxOwnPlayers:
        if (s.OwnRosterFull && s.OpponentLabelEmpty)
            return cxOpponent;
        break;
    case cxOpponent:
        if (s.RulesDescriptionEmpty)
            return s.OpponentRosterFull ? cxScoring : cxOppPlayers;
        break;
    case cxOppPlayers:
    case cxScoring:
        break;
    }
    return std::nullopt;
}

// Luma on a 0..255 scale. Pure red gives 299*255/1000 = 76, which is dark; pure green gives 149,
// which is light.
bool IsLightIconColor(QRgb color) {
    return (299 * qRed(color) + 587 * qGreen(color) + 114 * qBlue(color)) / 1000 >= 128;
}

QRgb FadeIconColor(QRgb color, int percent) {
    return Shift(color, percent, IsLightIconColor(color));
}

QRgb StrengthenIconColor(QRgb color, int percent) {
    return Shift(color, percent, !IsLightIconColor(color));
}
