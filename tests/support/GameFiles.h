#pragma once

// Game files for tests: a game read outside any window, events recorded on
// it, the auto-save copy's name, a file's bytes, and writes that fail as on a
// full disk.

#include "model/CNEventi.h"
#include "model/MScoring.h"
#include "platform/rtl/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

inline QString Copy(const QString& fileName) {
    return fileName + ".autosave";
}

inline QByteArray Bytes(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline TInstantRef<TCNGame> Load(const QString& fileName) {
    auto game = CreateCNObject<TCNGame>();
    game->LoadFromFile(fileName);
    return game;
}

// Records events on the first player of the own team.
inline void Record(TCNGame* game, int count) {
    for (int i = 0; i < count; ++i)
        CreaEventoPlayerIncProp(game->Team()->GetPlayers(0), "OK_OFF", 1,
                                game->GetCurrentQuarter());
}

// An auto-save copy of the game file holding `extra` more events than the
// file; the number of events it holds.
inline int PlantCopy(const QString& gameFile, int extra) {
    auto game = Load(gameFile);
    Record(game.get(), extra);
    game->SaveToFile(Copy(gameFile));
    return game->EventsCount();
}

// Every write of the file fails as on a full disk.
inline void FailWritesTo(const QString& fileName) {
    SetAtomicWriteFaultForTests([fileName](const QString& target, qint64 offered) {
        return QFileInfo(target).fileName() == QFileInfo(fileName).fileName() ? offered / 2
                                                                              : offered;
    });
}
