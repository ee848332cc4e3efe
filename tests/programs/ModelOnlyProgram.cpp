// A program that only reads, scores and writes games: it links the model and
// what the model stands on, and no widget library. It loads a game file,
// records one event, saves the game and loads it back.
//
//   model_only_program GAME_FILE OUTPUT_FOLDER

#include "model/CNEventi.h"
#include "model/MScoring.h"
#include "platform/rtl/SysUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

// Writes the reason to stderr under the program's prefix and returns 1, so main can return its
// value directly as the exit status.
int Fail(const QString& why) {
    QTextStream(stderr) << "model_only_program: " << why << '\n';
    return 1;
}

// Returns the first player, in team order, whose status is sgInCampo, or null if none is. Both the
// loaded and the reloaded game use it, so the same player is compared as long as order and
// statuses come back unchanged.
TCNPlayer* FirstOnCourt(TCNTeam* team) {
    for (int i = 0; i < team->PlayersCount(); ++i)
        if (team->GetPlayers(i)->Status() == sgInCampo)
            return team->GetPlayers(i);
    return nullptr;
}

bool WidgetLibraryMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    // A map that cannot be opened counts as the widget library not being loaded.
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Widgets");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return Fail(QStringLiteral("usage: model_only_program GAME_FILE OUTPUT_FOLDER"));
    try {
        RegisterMScoringClasses();
        TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
        game->LoadFromFile(args[1]);
        TCNPlayer* player = FirstOnCourt(game->Team());
        if (!player)
            return Fail(QStringLiteral("no player on court in %1").arg(args[1]));
        // Read before the event so that the reloaded count can be checked against exactly one
        // more; for example, 3 steals before means 4 expected after reload.
        const int steals = player->Counter(scOK_ST);
        CreaEventoPlayerIncProp(player, QStringLiteral("OK_ST"), +1, game->GetCurrentQuarter());
        const QString saved = QDir(args[2]).filePath(QStringLiteral("scored.cngame"));
        game->SaveToFile(saved);

        TInstantRef<TCNGame> reloaded = CreateCNObject<TCNGame>();
        reloaded->LoadFromFile(saved);
        TCNPlayer* again = FirstOnCourt(reloaded->Team());
        if (!again || again->Counter(scOK_ST) != steals + 1)
            return Fail(QStringLiteral("the recorded steal did not survive save and load"));
        // Compared with the game in memory after the recorded event, so a reload that drops any
        // event fails here.
        if (reloaded->EventsCount() != game->EventsCount())
            return Fail(QStringLiteral("events lost on save and load"));
    } catch (const Exception& e) {
        return Fail(e.Message());
    }
    // Checked only after the whole round trip, so any library that loading, scoring or saving
    // pulled in is counted.
    if (WidgetLibraryMapped())
        return Fail(QStringLiteral("a widget library is loaded"));
    QTextStream(stdout) << "model_only_program: loaded, scored, saved and reloaded\n";
    return 0;
}
