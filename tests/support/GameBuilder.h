#pragma once

// Rosters and games for tests, built in memory. A game: one or two teams
// ("Lions" LIO, "Tigers" TIG) of seven numbered players (4 to 10), the first
// five on court, the standard event and shot types and a first quarter, ready
// for the tip-off.

#include "model/CNUtils.h"
#include "model/MScoring.h"

#include <QString>

// A player joining a team, with what is given: an empty text or a negative
// number leaves that attribute as the model made it. The team owns it.
inline TCNPlayer* AddTestPlayer(TCNTeam* team, const QString& id, const QString& name,
                                const QString& surname, int number = -1) {
    auto player = CreateCNObject<TCNPlayer>();
    if (!id.isEmpty())
        player->SetId(id);
    if (!name.isEmpty())
        player->SetPlayerName(name);
    if (!surname.isEmpty())
        player->SetPlayerSurname(surname);
    if (number >= 0)
        player->SetNumber(number);
    team->AddPlayer(player.get());
    return player.release();
}

inline TInstantRef<TCNGame> BuildGame(bool doubleTeam, int players = 7, int onCourt = 5) {
    auto game = CreateCNObject<TCNGame>();
    game->SetDoubleTeam(doubleTeam);
    game->Team()->SetDescription("Lions");
    game->Team()->SetLable("LIO");
    game->Opponents()->SetDescription("Tigers");
    game->Opponents()->SetLable("TIG");
    for (TCNTeam* team : {game->Team(), game->Opponents()}) {
        if (team == game->Opponents() && !doubleTeam)
            break;
        for (int i = 0; i < players; ++i) {
            // Its status set before it joins the team, as a roster file gives it.
            auto player = CreateCNObject<TCNPlayer>();
            player->SetPlayerSurname(QString("Player %1").arg(i + 4));
            player->SetNumber(i + 4);
            player->SetStatusEnum(i < onCourt ? sgInCampo : sgInBench);
            team->AddPlayer(player.get());
            player.release();
        }
    }
    if (game->EventTypeCount() == 0) {
        game->CreateEventTypes();
        game->CreateShootTypes();
    }
    if (!game->GetCurrentQuarter())
        game->NewQuarter();
    return game;
}
