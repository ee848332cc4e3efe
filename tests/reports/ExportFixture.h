/*
 * Gives each export test a fresh program tree under one temporary folder. SetUp copies the staged
 * ini and templates in and writes a catalogue with two Excel entries. It then points the program
 * folder and both QSettings user scopes into the tree before freeing the settings, and loads the
 * fixture game once the recording opener is in place. TearDown releases the game first, then
 * restores the opener, frees the settings and clears the program folder.
 */
#pragma once

// A program tree in a temporary folder for the exports: bin/Courtnote.ini as
// staged, a template catalogue of its own with the staged Excel templates
// (also under the name "Box"), a games folder, the fixture game loaded, the
// desktop's opener recording instead of opening.

#include "model/CNConfig.h"
#include "model/MScoring.h"
#include "platform/os/Folders.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/SysUtils.h"

#include "support/ProcessGuards.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <ostream>

// Prints a QString in gtest failure messages as its UTF-8 text between double quotes.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

class ExportTest : public ::testing::Test {
protected:
    // The folders of the user's settings come back as they were.
    TSettingsPathGuard FSettingsPaths;
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(FRoot.isValid());
        // Templates/Excel and Templates/Other hold the two Box workbooks; user receives the
        // QSettings files once the scopes point there.
        for (const char* dir : {"bin", "Templates/Excel", "Templates/Other", "games", "user"})
            QDir(FRoot.path()).mkpath(dir);
        Copy(StagePath("bin/Courtnote.ini"), Root("bin/Courtnote.ini"));
        for (const char* name : {"GameStats", "GameStatsDoubleTeam"})
            Copy(StagePath(QStringLiteral("Templates/Excel/%1.xlsx").arg(name)),
                 Root(QStringLiteral("Templates/Excel/%1.xlsx").arg(name)));
        // Box is the same two staged workbooks under another name: the single-team one is
        // GameStats and the double-team one is GameStatsDoubleTeam, each in a different folder.
        Copy(StagePath("Templates/Excel/GameStats.xlsx"), Root("Templates/Excel/Box.xlsx"));
        Copy(StagePath("Templates/Excel/GameStatsDoubleTeam.xlsx"),
             Root("Templates/Other/Box.xlsx"));
        QFile list(Root("Templates/TemplateList.ini"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        // Entries of [Excel] name the sections that follow; each section gives a description, a
        // FileName and a FileNameDoubleTeam, written relative to {Template} with backslashes.
        list.write("[Excel]\n1=XLS_GameStats\n2=XLS_Box\n\n"
                   "[XLS_GameStats]\nDesc=Game statistics (Excel)\n"
                   "FileName={Template}\\Excel\\GameStats.xlsx\n"
                   "FileNameDoubleTeam={Template}\\Excel\\GameStatsDoubleTeam.xlsx\n\n"
                   "[XLS_Box]\nDesc=Box\nFileName={Template}\\Excel\\Box.xlsx\n"
                   "FileNameDoubleTeam={Template}\\Other\\Box.xlsx\n");
        list.close();
        // Every path points into the tree before FreeCNSettings, so settings are built again only
        // after that.
        SetProgramFolder(Root("bin"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Root("user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Root("user"));
        FreeCNSettings();
        GetCNRegistry()->SetCountry("EUR");
        // The previous opener is kept for TearDown; the recorder returns true, so the export goes
        // on as if the file had opened.
        FPreviousOpener = SetShellOpener([this](const QUrl& url) {
            Opened << url.toLocalFile();
            return true;
        });
        Game = CreateCNObject<TCNGame>();
        Game->LoadFromFile(FixturePath("model/fixture.cngame"));
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the game first, then the opener, the settings and the program
        // folder.
        Game.reset();
        SetShellOpener(FPreviousOpener);
        FreeCNSettings();
        SetProgramFolder(QString());
    }

    QString Root(const QString& sub) const { return FRoot.filePath(sub); }
    QString GameFile() const { return Root("games/final.cngame"); }
    // The earlier file is removed because QFile::copy does not overwrite. The copy is made owner
    // read-write, so a read-only staged file can still be rewritten by a test.
    static void Copy(const QString& from, const QString& to) {
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Gives an empty array both for a file that cannot be opened and for an empty one.
    static QByteArray ReadAll(const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Loaded from the fixture file in every SetUp.
    TInstantRef<TCNGame> Game;
    // Local paths handed to the desktop opener, in call order.
    QStringList Opened;

private:
    // Removed, with everything under it, when the fixture is destroyed.
    QTemporaryDir FRoot;
    TShellOpener FPreviousOpener;
};
