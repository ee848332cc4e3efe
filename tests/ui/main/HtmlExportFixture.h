#pragma once

// A program tree in a temporary folder for the HTML export: bin/Courtnote.ini
// and the images as staged, the staged HTML templates, a catalogue of its own
// (the game statistics templates under the name "report" with every set of
// map flags, a broken template, an XSL-FO entry with maps), the fixture game
// as games/final.cngame with its photos beside it, the desktop's opener
// recording and scripted dialogs.

#include "model/CNConfig.h"
#include "model/MScoring.h"
#include "platform/os/Folders.h"
#include "platform/os/ShellOpen.h"
#include "reports/QVXXslUtils.h"

#include "support/DialogsTesting.h"
#include "support/ProcessGuards.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

class HtmlExportTest : public ::testing::Test {
protected:
    // The folders of the user's settings come back as they were.
    TSettingsPathGuard FSettingsPaths;
    // Catalogue entries (0-based template index), by their map flags.
    static constexpr int NoMaps = 0, WithTeamMaps = 1, WithPlayerMaps = 2, AllMaps = 3, Broken = 4;

    void SetUp() override {
        TestApp();
        ASSERT_TRUE(FRoot.isValid());
        for (const char* dir : {"bin", "Templates/HTML", "games", "user"})
            QDir(FRoot.path()).mkpath(dir);
        Copy(StagePath("bin/Courtnote.ini"), Root("bin/Courtnote.ini"));
        ASSERT_TRUE(QFile::link(StagePath("Images"), Root("Images")));
        const QString html = StagePath("Templates/HTML/");
        Copy(html + "GameStatsCommon.xsl", Root("Templates/HTML/GameStatsCommon.xsl"));
        Copy(html + "GameStats.css", Root("Templates/HTML/GameStats.css"));
        Copy(html + "GameStats.xsl", Root("Templates/HTML/single.xsl"));
        Copy(html + "GameStatsDoubleTeam.xsl", Root("Templates/HTML/report.xsl"));
        WriteFile(Root("Templates/HTML/broken.xsl"), "<xsl:stylesheet version=\"1.0\"");
        QByteArray list = "[HTML]\n1=H0\n2=H1\n3=H2\n4=H3\n5=HB\n\n[FO]\n1=FO\n\n";
        for (int flags = 0; flags < 4; ++flags)
            list += "[H" + QByteArray::number(flags) +
                    "]\nDesc=Flags\nFileName={Template}\\HTML\\single.xsl\n"
                    "FileNameDoubleTeam={Template}\\HTML\\report.xsl\n"
                    "StyleFileName={Template}\\HTML\\GameStats.css\nUseTeamMap=" +
                    QByteArray::number(flags & 1) +
                    "\nUsePlayerMap=" + QByteArray::number((flags >> 1) & 1) + "\n\n";
        list += "[HB]\nDesc=Broken\nFileName={Template}\\HTML\\broken.xsl\n"
                "FileNameDoubleTeam={Template}\\HTML\\broken.xsl\nStyleFileName=\n"
                "UseTeamMap=0\nUsePlayerMap=0\n\n"
                "[FO]\nDesc=FO\nFileName={Template}\\HTML\\report.xsl\n"
                "FileNameDoubleTeam={Template}\\HTML\\report.xsl\nStyleFileName=\n"
                "UseTeamMap=1\nUsePlayerMap=1\n";
        WriteFile(Root("Templates/TemplateList.ini"), list);

        SetProgramFolder(Root("bin"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Root("user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Root("user"));
        FreeCNSettings();
        GetCNRegistry()->SetCountry("EUR");
        FPreviousOpener = SetShellOpener([this](const QUrl& url) {
            Opened << url.toLocalFile();
            return true;
        });
        if (!XslRendering()) {
            InitializeQVXXslUtils();
            FOwnRenderer = true;
        }
        FDialogs.emplace();
        Game = CreateCNObject<TCNGame>();
        Game->LoadFromFile(FixturePath("model/fixture.cngame"));
        // The photos the fixture's players name, beside the game.
        for (TCNTeam* team : {Game->Team(), Game->Opponents()})
            for (int i = 0; i < team->PlayersCount(); ++i)
                if (const QString photo = team->GetPlayers(i)->Picture(); !photo.isEmpty()) {
                    Copy(StagePath("Images/NoImage140X140.jpg"), Root("games/" + photo));
                    Photos << photo;
                }
    }
    void TearDown() override {
        Game.reset();
        FDialogs.reset();
        if (FOwnRenderer)
            FinalizeQVXXslUtils();
        SetShellOpener(FPreviousOpener);
        FreeCNSettings();
        SetProgramFolder(QString());
    }

    QString Root(const QString& sub) const { return FRoot.filePath(sub); }
    QString GameFile() const { return Root("games/final.cngame"); }
    QString Games(const QString& name) const { return Root("games/" + name); }
    // The files of the games folder, sorted, without the game's photos.
    QStringList Written() const {
        QStringList files = QDir(Root("games")).entryList(QDir::Files, QDir::Name);
        for (const QString& photo : Photos)
            files.removeAll(photo);
        return files;
    }
    TScriptedDialogs& Dialogs() { return **FDialogs; }

    static void Copy(const QString& from, const QString& to) {
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    }
    static void WriteFile(const QString& name, const QByteArray& data) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(data);
    }
    static QByteArray ReadAll(const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TInstantRef<TCNGame> Game;
    QStringList Opened;
    QStringList Photos;

private:
    QTemporaryDir FRoot;
    TShellOpener FPreviousOpener;
    bool FOwnRenderer = false;
    std::optional<TScriptedDialogsScope> FDialogs;
};
