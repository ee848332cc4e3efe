// Builds "Samples.zip" of the setup folder: sample games and teams written by
// the program's own model, so that they are exactly what the program reads.
//
//   samplefiles OUTPUT_ZIP

#include "model/MScoring.h"
#include "platform/rtl/SysUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <zip.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A roster entry holds a first name, a surname and a jersey number.
struct TRosterPlayer {
    const char* Name;
    const char* Surname;
    int Number;
};

// Both rosters have ten entries with numbers 4 to 13, which matches the count of 10 that MakeGame
// passes.
const TRosterPlayer OwnRoster[] = {
    {"Marco", "Bianchi", 4},   {"Luca", "Rossi", 5},    {"Paolo", "Verdi", 6},
    {"Andrea", "Neri", 7},     {"Davide", "Gallo", 8},  {"Simone", "Costa", 9},
    {"Matteo", "Fontana", 10}, {"Giulio", "Greco", 11}, {"Fabio", "Conti", 12},
    {"Enrico", "Moretti", 13},
};

const TRosterPlayer OpponentRoster[] = {
    {"Jonas", "Weber", 4},   {"Pablo", "Garcia", 5}, {"Louis", "Martin", 6},
    {"Tiago", "Silva", 7},   {"Erik", "Larsen", 8},  {"Milan", "Novak", 9},
    {"Hugo", "Bernard", 10}, {"Diego", "Lopez", 11}, {"Felix", "Wagner", 12},
    {"Nuno", "Costa", 13},
};

void FillTeam(TCNTeam* team, const char* label, const char* description, const char* coach,
              int jerseyColor, const TRosterPlayer* roster, int count) {
    team->SetLable(QLatin1String(label));
    team->SetDescription(QLatin1String(description));
    team->SetCoach(QLatin1String(coach));
    team->SetNumber_Color(0xFFFFFF);
    team->SetJersey_Color(jerseyColor);
    for (int i = 0; i < count; ++i) {
        auto player = CreateCNObject<TCNPlayer>();
        // Ids count from 1: the entry at index 0 gets "1".
        player->SetId(QString::number(i + 1));
        player->SetPlayerName(QLatin1String(roster[i].Name));
        player->SetPlayerSurname(QLatin1String(roster[i].Surname));
        player->SetNumber(roster[i].Number);
        // The first five entries start on court and the rest on the bench, which gives a game
        // ready to score.
        player->SetStatusEnum(i < 5 ? sgInCampo : sgInBench);
        team->AddPlayer(player.get());
        // release comes after AddPlayer, so this holder no longer deletes the player once it has
        // been handed to the team.
        player.release();
    }
}

// A game ready to score: rosters with five on court and the rest on the bench,
// the first quarter at its full length, nothing recorded yet.
TInstantRef<TCNGame> MakeGame(bool doubleTeam) {
    // The second team gets a full roster only in double-team mode; otherwise it gets just a label,
    // a description and a jersey colour.
    auto game = CreateCNObject<TCNGame>();
    game->SetDoubleTeam(doubleTeam);
    game->SetSeason(QStringLiteral("2025-26"));
    game->SetCompetition(QStringLiteral("Sample League"));
    game->SetTurn(QStringLiteral("1"));
    game->SetPlace(QStringLiteral("Sample Arena"));
    FillTeam(game->Team(), "LIO", "Lions", "A. Coach", 0x800000, OwnRoster, 10);
    if (doubleTeam)
        FillTeam(game->Opponents(), "TIG", "Tigers", "B. Coach", 0x0000C0, OpponentRoster, 10);
    else {
        game->Opponents()->SetDescription(QStringLiteral("Tigers"));
        game->Opponents()->SetLable(QStringLiteral("TIG"));
        game->Opponents()->SetJersey_Color(0x0000C0);
    }
    game->CreateEventTypes();
    game->CreateShootTypes();
    // A quarter is created only if none exists yet, so calling this on a game that already has one
    // adds nothing.
    if (!game->GetCurrentQuarter())
        game->NewQuarter();
    game->RecalcScores();
    // A sample opens ready to score, not in the game editor.
    QString message;
    TContext context = cxGame;
    // cxGame is passed by reference. A non-empty message means the game is not ready, and it is
    // thrown as an error so no unfinished sample gets into the archive.
    game->CheckGameReady(message, context, true);
    if (!message.isEmpty())
        throw Exception(QStringLiteral("A sample game is not ready: ") + message);
    // A game that passed the check can still be rejected if its clock cannot start.
    if (!game->CanStartTimer())
        throw Exception(QStringLiteral("The clock of a sample game cannot start"));
    return game;
}

QByteArray ReadAll(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read ") + fileName);
    return file.readAll();
}

// zip_discard closes the archive without writing it, so any throw before zip_close leaves no
// partly written zip.
struct TZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

void WriteArchive(const QString& zipName, const QString& folder, const QStringList& names) {
    int error = 0;
    std::unique_ptr<zip_t, TZipCloser> archive(
        zip_open(QFile::encodeName(zipName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive)
        throw Exception(QStringLiteral("Cannot create ") + zipName);
    // libzip reads the buffers when the archive is closed: keep them until then.
    std::vector<QByteArray> contents;
    // Reserving up front means push_back never reallocates the vector while buffer sources still
    // point into its elements.
    contents.reserve(std::size_t(names.size()));
    for (const QString& name : names) {
        contents.push_back(ReadAll(folder + QLatin1Char('/') + name));
        // The 0 tells libzip not to free the data; the contents vector keeps ownership.
        zip_source_t* source = zip_source_buffer(archive.get(), contents.back().constData(),
                                                 zip_uint64_t(contents.back().size()), 0);
        if (!source)
            throw Exception(QStringLiteral("Cannot add ") + name);
        // ZIP_FL_OVERWRITE replaces an entry with the same name, and names are stored as UTF-8.
        if (zip_file_add(archive.get(), name.toUtf8().constData(), source,
                         ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            // A source that failed to be added is not taken by the archive, so it is freed here.
            zip_source_free(source);
            throw Exception(QStringLiteral("Cannot add ") + name);
        }
    }
    // If closing fails, the archive is still open and the deleter discards it.
    if (zip_close(archive.get()) < 0)
        throw Exception(QStringLiteral("Cannot write ") + zipName);
    (void)archive.release();
}

} // namespace

int main(int argc, char** argv) {
    // QCoreApplication is built before the argument check; it is needed by the model's Qt classes.
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: samplefiles OUTPUT_ZIP\n", stderr);
        return 2;
    }
    try {
        // The temporary folder and the saved files are removed when it goes out of scope, after
        // the archive has been written.
        QTemporaryDir folder;
        if (!folder.isValid())
            throw Exception(QStringLiteral("No temporary folder"));
        MakeGame(true)->SaveToFile(folder.filePath("Lions - Tigers.cngame"));
        MakeGame(false)->SaveToFile(folder.filePath("Lions.cngame"));
        // A separate double-team game supplies both filled teams, which are saved as standalone
        // team files.
        auto teams = MakeGame(true);
        teams->Team()->SaveToFile(folder.filePath("Lions.cnteam"));
        teams->Opponents()->SaveToFile(folder.filePath("Tigers.cnteam"));
        // These names must match the files saved above, because each one is read back from the
        // folder.
        WriteArchive(QString::fromLocal8Bit(argv[1]), folder.path(),
                     {"Lions - Tigers.cngame", "Lions.cngame", "Lions.cnteam", "Tigers.cnteam"});
    } catch (const Exception& e) {
        QTextStream(stderr) << "samplefiles: " << e.Message() << '\n';
        return 1;
    }
    return 0;
}
