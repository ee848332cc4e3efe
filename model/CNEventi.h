#pragma once

// Event agents: every change of a counter, of a player's or the game's status
// and every start or stop of the clock is recorded as an event of the game, in
// one protocol: check the request, create and fill the event, add it to the
// quarter's game, then apply the change to the model. An agent lives for one
// call. When anything fails after the checks, the game is put back as it was
// (no event, no counter change) before the error passes on.

#include "model/MScoring.h"

class TCNAgenteEvento {
public:
    virtual ~TCNAgenteEvento() = default;

    // The quarter in which the event is recorded (not owned).
    TCNQuarter* TempoDiGioco = nullptr;

    void CreaEvento();

protected:
    // Raises for a request that cannot be recorded; sets skip for one that changes nothing.
    virtual void Validate(bool& skip);
    virtual void Fill(TCNEvent* event);
    virtual void Apply(TCNEvent* event);
    TCNGame* Game() const;
};

class TCNAgenteEventoPlayer : public TCNAgenteEvento {
public:
    TCNPlayer* Player = nullptr;

protected:
    void Validate(bool& skip) override;
    void Fill(TCNEvent* event) override;
};

class TCNAgenteEventoPlayerIncProp : public TCNAgenteEventoPlayer {
public:
    QString IdTipoEvento; // statistic code: a published integer property of the player
    int Incremento = 0;

protected:
    void Validate(bool& skip) override;
    void Fill(TCNEvent* event) override;
    void Apply(TCNEvent* event) override;

private:
    // The player's property named IdTipoEvento, found once by Validate.
    const TInstantPropertyInfo* FProperty = nullptr;
};

class TCNAgenteEventoPlayerCambiaStatus : public TCNAgenteEventoPlayer {
public:
    TStatusPlayer NuovoStatus = sgInBench;

protected:
    void Validate(bool& skip) override;
    void Fill(TCNEvent* event) override;
    void Apply(TCNEvent* event) override;
};

class TCNAgenteEventoPartita : public TCNAgenteEvento {};

class TCNAgenteEventoPartitaCambiaStatus : public TCNAgenteEventoPartita {
public:
    TStatusPartita NuovoStatus = spDaSvolgere;

protected:
    void Validate(bool& skip) override;
    void Fill(TCNEvent* event) override;
    void Apply(TCNEvent* event) override;
};

class TCNAgenteEventoPartitaTimer : public TCNAgenteEventoPartita {
public:
    bool TimerAttivo = false;

protected:
    void Fill(TCNEvent* event) override;
};

void CreaEventoPlayerIncProp(TCNPlayer* player, const QString& idTipoEvento, int incremento,
                             TCNQuarter* tempoDiGioco);
void CreaEventoPlayerCambiaStatus(TCNPlayer* player, TStatusPlayer nuovoStatus,
                                  TCNQuarter* tempoDiGioco);
void CreaEventoPartitaCambiaStatus(TStatusPartita nuovoStatus, TCNQuarter* tempoDiGioco);
void CreaEventoPartitaTimer(bool timerAttivo, TCNQuarter* tempoDiGioco);
