// The HTML pages of the fixture game, by both templates of the staged
// catalogue, for tools/screenshots.sh to render in a browser beside the shots.

#include "Shots.h"

#include "model/CNUtils.h"
#include "model/MScoring.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/SysUtils.h"
#include "ui/main/CNExports.h"

#include <QFile>
#include <QUrl>

// Writes one HTML page per template, single team and then double team, into folder, and returns
// the page paths in that order. Throws when the folder cannot be created.
QStringList WriteHtmlPages(const QDir& folder) {
    if (!QDir().mkpath(folder.path()))
        throw Exception(QStringLiteral("cannot create %1").arg(folder.path()));
    // Written, not opened.
    const TShellOpener previous = SetShellOpener([](const QUrl&) { return true; });
    QStringList pages;
    for (const bool doubleTeam : {false, true}) {
        auto game = CreateCNObject<TCNGame>();
        game->LoadFromFile(QStringLiteral(COURTNOTE_FIXTURES_DIR "/model/fixture.cngame"));
        game->SetDoubleTeam(doubleTeam);
        for (TCNTeam* team : {game->Team(), game->Opponents()})
            for (int i = 0; i < team->PlayersCount(); ++i)
                if (const QString photo = team->GetPlayers(i)->Picture(); !photo.isEmpty()) {
                    // The file is removed first because QFile::copy does not overwrite an existing
                    // file. Each player with a picture then gets the placeholder image under that
                    // picture's name.
                    QFile::remove(folder.filePath(photo));
                    QFile::copy(QStringLiteral(COURTNOTE_STAGE_DIR "/Images/NoImage140X140.jpg"),
                                folder.filePath(photo));
                }
        const QString gameFile = folder.filePath(doubleTeam ? QStringLiteral("double.cngame")
                                                            : QStringLiteral("single.cngame"));
        ExportGameToHtml(game.get(), gameFile, 0);
        // The page path is derived from the game file, the template that matches doubleTeam, and
        // the "htm" extension.
        pages << MakeDerivedFileName(gameFile,
                                     doubleTeam ? QStringLiteral("GameStatsDoubleTeam.xsl")
                                                : QStringLiteral("GameStats.xsl"),
                                     QStringLiteral("htm"));
    }
    SetShellOpener(previous);
    return pages;
}
