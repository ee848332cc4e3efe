/*
 * Implements the event agents, whose CreaEvento is one fixed sequence that subclasses shape only
 * through Validate, Fill and Apply. Each override first calls its base, so checks and event fields
 * build up from the generic agent down to the specific one. A TRecordingSnapshot, taken only after
 * the checks pass, records every value a recording can touch, and a scope-exit guard restores it
 * unless the sequence reaches its end. Each free function at the bottom builds one agent on the
 * stack, sets its public fields and runs it once.
 */
#include "model/CNEventi.h"

#include "platform/rtl/Guards.h"

#include <vector>

namespace {

// What a recording can change, taken before it starts so that a failure can
// put the game back: events and Id sequence, clock and status, the quarter's
// counts and points, the teams' points, the player's counters, status and shots.
class TRecordingSnapshot {
public:
    // Takes its values at once; quarter and player may be null, and then their fields stay zero
    // and Restore leaves those parts alone, but the game is dereferenced here and must not be
    // null.
    TRecordingSnapshot(TCNGame* game, TCNQuarter* quarter, TCNPlayer* player)
        : FGame(game), FQuarter(quarter), FPlayer(player) {
        FEvents = game->EventsCount();
        // The Id sequence's next value, so an Id drawn by Fill for an event that is then rolled
        // back can be handed out again.
        FNextId = game->IdSequence()->NextId();
        FTimerActive = game->Timer_active();
        FGameStatus = game->Status();
        FTeamPoints = game->Team()->Points();
        FOpponentsPoints = game->Opponents()->Points();
        if (quarter) {
            FQuarterValues = {quarter->Team_Fouls(),    quarter->Opponents_Fouls(),
                              quarter->TeamPoints(),    quarter->Opponents_Points(),
                              quarter->Team_TeamRebs(), quarter->Opponents_TeamRebs()};
        }
        if (player) {
            for (int i = 0; i < StatCodeCount; ++i)
                FCounters[std::size_t(i)] = player->Counter(TStatCode(i));
            FScore = player->Score();
            FPlayerStatus = player->Status();
            // Only the number of shots is kept: shots added during the recording are later cut
            // from the end.
            FShots = player->ShootingMap()->TiriCount();
        }
    }

    // Puts everything back without running a rule; never raises.
    void Restore() noexcept {
        // The guard resumes refresh exactly once, whichever way the block ends, including when a
        // step throws.
        FGame->SuspendRefresh();
        const TScopeExit resume([this] { FGame->ResumeRefresh(); });
        try {
            // Events are removed from the end until the count is back: with 12 captured and 13
            // now, the one at index 12 goes.
            while (FGame->EventsCount() > FEvents)
                FGame->RemoveEvent(FGame->GetEvents(FGame->EventsCount() - 1));
            FGame->IdSequence()->SetNextId(FNextId);
            SetTimerActiveRaw(FGame, FTimerActive);
            FGame->SetStatus(FGameStatus);
            SetRaw(FGame->Team(), "Points", FTeamPoints);
            SetRaw(FGame->Opponents(), "Points", FOpponentsPoints);
            if (FQuarter) {
                // These names must stay in the order the constructor filled FQuarterValues: index
                // 2, for example, is TeamPoints in both places, and a swap would write one count
                // into another attribute.
                static const char* const names[] = {"Team_Fouls",    "Opponents_Fouls",
                                                    "TeamPoints",    "Opponents_Points",
                                                    "Team_TeamRebs", "Opponents_TeamRebs"};
                for (std::size_t i = 0; i < FQuarterValues.size(); ++i)
                    SetRaw(FQuarter, names[i], FQuarterValues[i]);
                // Called after all six raw values are back, so what it recomputes starts from the
                // restored counts.
                FQuarter->RecalcPartialPoints();
            }
            if (FPlayer) {
                for (int i = 0; i < StatCodeCount; ++i)
                    FPlayer->CounterAttribute(TStatCode(i))->SetValue(FCounters[std::size_t(i)]);
                FPlayer->SetScore(FScore);
                SetRaw(FPlayer, "Status", FPlayerStatus);
                TCNShootingMap* map = FPlayer->ShootingMap();
                // Shots past the captured count are deleted from the last one down, so earlier
                // shots keep their positions.
                while (map->TiriCount() > FShots)
                    map->DeleteShot(map->TiriCount() - 1);
            }
        } catch (...) {
            // The original error is the one the caller must see.
        }
    }

private:
    TCNGame* FGame;
    TCNQuarter* FQuarter;
    TCNPlayer* FPlayer;
    int FEvents = 0;
    int FNextId = 0;
    bool FTimerActive = false;
    int FGameStatus = 0;
    int FTeamPoints = 0;
    int FOpponentsPoints = 0;
    std::array<int, 6> FQuarterValues{};
    std::array<int, StatCodeCount> FCounters{};
    int FScore = 0;
    int FPlayerStatus = 0;
    int FShots = 0;

    static void SetRaw(TInstantObject* object, const char* name, int value) {
        object->AttributeByName(QString::fromLatin1(name))->SetAsVariant(Variant(value));
    }
};

// Marked noreturn so callers such as Game() need no return path after it.
[[noreturn]] void RaiseTimingNotSet() {
    throw Exception(QStringLiteral("Internal Error: timing not set"));
}

} // namespace

// ---------------------------------------------------------------------------

TCNGame* TCNAgenteEvento::Game() const {
    // The game is reached only through the quarter, so an agent without TempoDiGioco, or whose
    // quarter has no game, raises here.
    TCNGame* game = TempoDiGioco ? TempoDiGioco->Partita() : nullptr;
    if (!game)
        RaiseTimingNotSet();
    return game;
}

void TCNAgenteEvento::CreaEvento() {
    // Validate runs before the snapshot: a raise from it leaves nothing to undo, and skip ends the
    // call with no event, which is how a request that changes nothing, such as a status set to the
    // one already held, is dropped.
    bool skip = false;
    Validate(skip);
    if (skip)
        return;
    TCNGame* game = Game();
    // Only player agents have a player to snapshot; for game agents that part of the snapshot
    // stays empty.
    auto* playerAgent = dynamic_cast<TCNAgenteEventoPlayer*>(this);
    TRecordingSnapshot snapshot(game, TempoDiGioco, playerAgent ? playerAgent->Player : nullptr);
    // From here on, any exception, from creating the event through Apply, runs Restore before it
    // passes on.
    TScopeExit restore([&snapshot] { snapshot.Restore(); });
    // The reference owns the new event until the quarter has taken it: if Fill or AddEvent throws,
    // the reference frees it, and release comes only after AddEvent returns.
    TInstantRef<TCNEvent> event = CreateCNObject<TCNEvent>();
    Fill(event.get());
    TCNEvent* added = event.get();
    TempoDiGioco->AddEvent(added);
    event.release();
    // Apply runs last, so when it fails the event is already added, and Restore removes it
    // together with any partial change.
    Apply(added);
    restore.Dismiss();
}

void TCNAgenteEvento::Validate(bool&) {
    if (!TempoDiGioco)
        RaiseTimingNotSet();
}

// Draws the next Id text from the game's sequence, then stamps the wall-clock time and the seconds
// elapsed in the quarter.
void TCNAgenteEvento::Fill(TCNEvent* event) {
    event->SetId(Game()->IdSequence()->NextIdText());
    event->SetEventDateTime(Now());
    event->SetEventTime(TempoDiGioco->TempoTrascorsoInSecondi());
}

// Does nothing; an agent that does not override it, like the timer agent, only records its event
// and changes no model value here.
void TCNAgenteEvento::Apply(TCNEvent*) {}

void TCNAgenteEventoPlayer::Validate(bool& skip) {
    TCNAgenteEvento::Validate(skip);
    if (!Player)
        throw Exception(QStringLiteral("Internal error: Player not set."));
    if (!Player->Team())
        throw Exception(QStringLiteral("Internal error: Player without team."));
}

void TCNAgenteEventoPlayer::Fill(TCNEvent* event) {
    TCNAgenteEvento::Fill(event);
    event->SetIdPlayer(Player->Id());
    event->SetIdTeamPlayer(Player->Team()->Id());
}

// The increment must be non-zero, and the code must name an integer property with a getter; a
// request that would take the counter below zero is skipped, not raised: with the counter at 0 and
// Incremento -1 the sum is -1 and nothing is recorded, while at 2 it gives 1 and the event goes
// ahead.
void TCNAgenteEventoPlayerIncProp::Validate(bool& skip) {
    TCNAgenteEventoPlayer::Validate(skip);
    if (Incremento == 0)
        throw Exception(QStringLiteral("Internal error: increment not set"));
    if (IdTipoEvento.isEmpty())
        throw Exception(QStringLiteral("Internal error: Event type Id not set"));
    FProperty = Player->Metadata()->FindProperty(IdTipoEvento);
    // The FProperty found here is what Apply later uses, so Validate must run first on the same
    // agent, as CreaEvento ensures.
    if (!FProperty || FProperty->Kind != TInstantPropertyKind::pkInteger || !FProperty->Get)
        throw EPropertyError(Format(QStringLiteral("Unknown property: '%s'"), {IdTipoEvento}));
    if (FProperty->Get(*Player).AsInteger() + Incremento < 0)
        skip = true;
}

void TCNAgenteEventoPlayerIncProp::Fill(TCNEvent* event) {
    TCNAgenteEventoPlayer::Fill(event);
    event->SetIdTipo(IdTipoEvento);
    TCNEvent::AddIntProperty(event, QStringLiteral("Incremento"), Incremento);
}

// The setter is checked only here, after the event was added, so a read-only property raises and
// the snapshot takes the event back out; the new value is read afresh from the player.
void TCNAgenteEventoPlayerIncProp::Apply(TCNEvent* event) {
    TCNAgenteEventoPlayer::Apply(event);
    if (!FProperty->Set)
        throw EPropertyError(Format(QStringLiteral("Property '%s' is read-only"), {IdTipoEvento}));
    FProperty->Set(*Player, Variant(FProperty->Get(*Player).AsInteger() + Incremento));
}

void TCNAgenteEventoPlayerCambiaStatus::Validate(bool& skip) {
    TCNAgenteEventoPlayer::Validate(skip);
    if (Player->Status() == NuovoStatus)
        skip = true;
}

// Fill runs before Apply, so Player->Status() here is still the old status, and the event stores
// both the previous and the new name.
void TCNAgenteEventoPlayerCambiaStatus::Fill(TCNEvent* event) {
    TCNAgenteEventoPlayer::Fill(event);
    event->SetIdTipo(IdStatusGiocatore());
    TCNEvent::AddStrProperty(event, QStringLiteral("StatusPrecedente"),
                             TCNPlayer::StatusName(Player->Status()));
    TCNEvent::AddStrProperty(event, QStringLiteral("NuovoStatus"),
                             TCNPlayer::StatusName(NuovoStatus));
}

void TCNAgenteEventoPlayerCambiaStatus::Apply(TCNEvent* event) {
    TCNAgenteEventoPlayer::Apply(event);
    Player->SetStatusEnum(NuovoStatus);
}

void TCNAgenteEventoPartitaCambiaStatus::Validate(bool& skip) {
    TCNAgenteEventoPartita::Validate(skip);
    if (Game()->Status() == NuovoStatus)
        skip = true;
}

void TCNAgenteEventoPartitaCambiaStatus::Fill(TCNEvent* event) {
    TCNAgenteEventoPartita::Fill(event);
    event->SetIdTipo(IdStatusPartita());
    TCNEvent::AddStrProperty(event, QStringLiteral("StatusPrecedente"),
                             TCNGame::StatusName(Game()->Status()));
    TCNEvent::AddStrProperty(event, QStringLiteral("NuovoStatus"),
                             TCNGame::StatusName(NuovoStatus));
}

void TCNAgenteEventoPartitaCambiaStatus::Apply(TCNEvent* event) {
    TCNAgenteEventoPartita::Apply(event);
    Game()->SetStatusEnum(NuovoStatus);
}

// Records only the requested clock state; with no Validate override it is never skipped, even when
// the clock is already in that state.
void TCNAgenteEventoPartitaTimer::Fill(TCNEvent* event) {
    TCNAgenteEventoPartita::Fill(event);
    event->SetIdTipo(IdTimerPartita());
    TCNEvent::AddBoolProperty(event, QStringLiteral("TimerAttivo"), TimerAttivo);
}

// ---------------------------------------------------------------------------

void CreaEventoPlayerIncProp(TCNPlayer* player, const QString& idTipoEvento, int incremento,
                             TCNQuarter* tempoDiGioco) {
    // The agent lives on the stack for this call only; its fields are set before CreaEvento, and
    // any error reaches the caller after the game has been put back.
    TCNAgenteEventoPlayerIncProp agent;
    agent.Player = player;
    agent.IdTipoEvento = idTipoEvento;
    agent.Incremento = incremento;
    agent.TempoDiGioco = tempoDiGioco;
    agent.CreaEvento();
}

void CreaEventoPlayerCambiaStatus(TCNPlayer* player, TStatusPlayer nuovoStatus,
                                  TCNQuarter* tempoDiGioco) {
    TCNAgenteEventoPlayerCambiaStatus agent;
    agent.Player = player;
    agent.NuovoStatus = nuovoStatus;
    agent.TempoDiGioco = tempoDiGioco;
    agent.CreaEvento();
}

void CreaEventoPartitaCambiaStatus(TStatusPartita nuovoStatus, TCNQuarter* tempoDiGioco) {
    TCNAgenteEventoPartitaCambiaStatus agent;
    agent.NuovoStatus = nuovoStatus;
    agent.TempoDiGioco = tempoDiGioco;
    agent.CreaEvento();
}

void CreaEventoPartitaTimer(bool timerAttivo, TCNQuarter* tempoDiGioco) {
    TCNAgenteEventoPartitaTimer agent;
    agent.TimerAttivo = timerAttivo;
    agent.TempoDiGioco = tempoDiGioco;
    agent.CreaEvento();
}
