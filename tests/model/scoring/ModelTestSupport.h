#pragma once

// Shared set-up of the model tests: English texts, invariant number and date
// formats, a pinned clock, and fake views.

#include "foundation/QVMultiLanguage.h"
#include "model/CNEventiMappa.h"
#include "model/MScoring.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <QObject>

class ModelTest : public ::testing::Test {
protected:
    // What the set-up changes comes back after each test (the start-up's shot
    // locator, the formats and the language in force), so tests of other
    // suites in the same process see what they would see alone.
    void SetUp() override {
        FSavedLanguage = GetTranslateLanguage();
        FSavedFormats = FormatSettings();
        FSavedLocator = GetShotLocatorFactory();
        SetTranslateLanguage(mlEnglish);
        TFormatSettings fs = TFormatSettings::Invariant();
        fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
        fs.ShortTimeFormat = QStringLiteral("hh:nn");
        SetFormatSettings(fs);
        SetClock([] { return EncodeDateTime(2026, 1, 15, 20, 30, 0, 0); });
    }
    void TearDown() override {
        SetClock({});
        SetShotLocatorFactory(FSavedLocator);
        SetFormatSettings(FSavedFormats);
        SetTranslateLanguage(FSavedLanguage);
    }

    // A game with a named own team of n players and, optionally, opponents.
    static TInstantRef<TCNGame> MakeGame(int ownPlayers = 5, int opponentPlayers = 0) {
        TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
        game->Team()->SetLable(QStringLiteral("HOM"));
        game->Team()->SetDescription(QStringLiteral("Home"));
        game->Opponents()->SetLable(QStringLiteral("AWY"));
        game->Opponents()->SetDescription(QStringLiteral("Away"));
        AddPlayers(game->Team(), ownPlayers);
        AddPlayers(game->Opponents(), opponentPlayers);
        return game;
    }

    static void AddPlayers(TCNTeam* team, int count) {
        for (int i = 1; i <= count; ++i) {
            TInstantRef<TCNPlayer> player = CreateCNObject<TCNPlayer>();
            player->SetId(QString::number(i));
            player->SetPlayerName(QStringLiteral("Name%1").arg(i));
            player->SetPlayerSurname(QStringLiteral("Surname%1").arg(i));
            player->SetNumber(i + 3);
            team->AddPlayer(player.get());
            player.release();
        }
    }

private:
    TAppLanguage FSavedLanguage = mlEnglish;
    TFormatSettings FSavedFormats;
    TCNShotLocatorFactory FSavedLocator;
};

// Views that count their calls; a scoreboard that can be told to fail.
class FakeCourtFrame : public QObject, public ICNCourtFrameView {
public:
    void AssignPlayer(TCNPlayer*, TRefreshModes modes) override {
        ++assigned;
        lastModes = modes;
    }
    void SetFrameVisible(bool value) override { visible = value; }
    int assigned = 0;
    TRefreshModes lastModes;
    bool visible = true;
};

class FakeBenchRow : public QObject, public ICNBenchRowView {
public:
    void Assign(TCNPlayer*) override { ++assigned; }
    void SetFrameVisible(bool value) override { visible = value; }
    int assigned = 0;
    bool visible = true;
};

class FakeScoreboard : public QObject, public ICNScoreboardView {
public:
    void Assign(TCNGame*) override {
        ++assigned;
        if (failOnAssign)
            throw Exception(QStringLiteral("scoreboard failed"));
    }
    int assigned = 0;
    bool failOnAssign = false;
};

// One shot recorded through the map agent, which asks the locator where.
inline void RecordMapShot(TCNPlayer* player, TCNQuarter* quarter, const char* code, bool made,
                          int points) {
    TCNAgenteEventoPlayerMappaTiro agent;
    agent.Player = player;
    agent.TempoDiGioco = quarter;
    agent.IdTipoEvento = code;
    agent.Incremento = 1;
    agent.ASegno = made;
    agent.IdTipoTiro = IdTiroGenerico();
    agent.PointsNumber = points;
    agent.CreaEvento();
}

class FakeShotLocator : public ICNShotLocator {
public:
    FakeShotLocator(bool confirm, QPoint where, int* asked)
        : FConfirm(confirm), FWhere(where), FAsked(asked) {}
    void SetPlayer(TCNPlayer*) override {}
    bool RilevaTiro(TCNShoot* shot) override {
        ++*FAsked;
        if (FConfirm)
            shot->SetCoords(FWhere);
        return FConfirm;
    }

private:
    bool FConfirm;
    QPoint FWhere;
    int* FAsked;
};
