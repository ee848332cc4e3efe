#pragma once

// What the shot-map dialog's and the team summary's tests share: a program
// tree of their own (a settings file they may change, the staged images
// folder), the user's settings in a temporary folder, and a game with five
// quarters (the fifth extra time) whose players have shots.

#include "model/CNConfig.h"
#include "model/MScoring.h"
#include "platform/os/Folders.h"

#include "support/GameBuilder.h"
#include "support/ProcessGuards.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

class CourtFixture : public ::testing::Test {
protected:
    // The folders of the user's settings come back as they were.
    TSettingsPathGuard FSettingsPaths;
    void SetUp() override {
        ASSERT_TRUE(FRoot.isValid());
        ASSERT_TRUE(FUser.isValid());
        ASSERT_TRUE(QDir(FRoot.path()).mkpath("bin"));
        ASSERT_TRUE(QFile::link(StagePath("Images"), FRoot.filePath("Images")));
        WriteSettings(0);
        SetProgramFolder(FRoot.filePath("bin"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FUser.path());
        FreeCNSettings();
    }
    void TearDown() override {
        FreeCNSettings();
        SetProgramFolder(QString());
    }

    // The program's settings file with the confirmation delay given.
    void WriteSettings(int sleepConfirm) {
        QFile ini(FRoot.filePath("bin/Courtnote.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[ShootingMap]\r\nShootPictureSize=4\r\nWebShootPictureSize=8\r\n"
                                 "PlayerShootPictureSize=10\r\nSleepConfirm=%1\r\n")
                      .arg(sleepConfirm)
                      .toUtf8());
        ini.close();
        FreeCNSettings();
    }

    // A game with five quarters and two players of the own team, without shots.
    void MakeGame() {
        FGame = CreateCNObject<TCNGame>();
        while (FGame->QuartersCount() < 5)
            FGame->NewQuarter();
        FGame->Team()->SetDescription("Home");
        const char* const names[][2] = {{"4", "Rossi"}, {"9", "Bianchi"}};
        for (const auto& name : names)
            AddTestPlayer(FGame->Team(), name[0], "Anna", name[1]);
    }
    TCNPlayer* Player(int index) const { return FGame->Team()->GetPlayers(index); }

    // A shot of the player in the quarter of that index.
    TCNShoot* AddShot(TCNPlayer* player, bool made, int quarter, QPoint coords) {
        TInstantRef<TCNEvent> event = CreateCNObject<TCNEvent>();
        event->SetIdTipo(made ? "OK_T2" : "KO_T2");
        TCNEvent* e = event.get();
        FGame->GetQuarters(quarter)->AddEvent(event.release());
        TInstantRef<TCNShoot> shot = CreateCNObject<TCNShoot>();
        shot->SetMade(made);
        shot->SetCoords(coords);
        shot->SetPointsNumber(2);
        shot->SetIdEvent(e->Id());
        TCNShoot* s = shot.get();
        player->ShootingMap()->AddShot(shot.release());
        return s;
    }

    QTemporaryDir FRoot;
    QTemporaryDir FUser;
    TInstantRef<TCNGame> FGame;
};
