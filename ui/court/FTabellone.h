#pragma once

// The scoreboard of the open game, and its control desk: it shows one quarter
// (status, count-down clock, the two teams' labels, points and fouls, and their
// team events), starts and stops the clock, corrects it by single seconds,
// moves between quarters, ends quarters and the game, adds extra time,
// suspends and reactivates the game, and records team time-outs, technical
// fouls and team rebounds. In a single-team game it is also where the
// opponents' points and fouls are counted.
//
// All game logic stays in the model: the scoreboard only calls it, and the
// model refreshes it through Assign after every change of points, clock,
// quarter or fouls. The quarter shown and the list items are kept by the model
// objects' Ids, never by pointers, since the model may delete them.

#include "model/CNViews.h"
#include "ui/app/FFrameBase.h"

#include <QString>

#include <functional>

class QListWidgetItem;
class TAction;
class TActionList;
class TCNGame;
class TCNQuarter;
class TCNTeam;
class TIconFontImageList;
class TCounterInput;
class TPanel;
class TQVXListBox;
class TSpeedButton;
class TStaticText;

// The kinds of team event a list item stands for.
enum class TTeamEventKind { TimeOut, Foul, TeamReb };

class TfmTabellone : public TfrBase, public ICNScoreboardView {
    Q_OBJECT
public:
    // The scoreboard of game (which may be null: a scoreboard showing nothing).
    explicit TfmTabellone(QWidget* owner = nullptr, TCNGame* game = nullptr);
    ~TfmTabellone() override;

    // The designed constructor: the scoreboard of game, owned by owner.
    static TfmTabellone* CreateForPartita(QWidget* owner, TCNGame* game);

    TCNGame* Partita() const { return FPartita; }
    // The quarter shown; null until one has been shown (or when it is gone).
    TCNQuarter* TempoVisualizzato() const;
    // The box armed by a right press (null: none).
    const void* STClicked() const;

    // The model's refresh: shows the game's current quarter, or nothing.
    void Assign(TCNGame* game) override;
    // Let go by the model: forgets its game and goes quiet at once.
    void Unhook() override;
    void AzzeraTabellone();
    void MostraTempo(TCNQuarter* quarter);
    // Fonts and colours; called after creation and after a font change.
    void UpdateGUI();
    // Nothing of its own: the main window calls it with the other frames'.
    void UpdateColors() {}
    // The mouse entered or left the scoreboard.
    void Activate();
    void Deactivate();
    // A single-team scoreboard is drawn half as large again.
    void ScaleForPPI(int newPPI);
    int CurrentPPI() const { return FCurrentPPI; }

    // Runs the enabling rules of the actions now (the idle pump runs them too).
    void UpdateActions();
    // Asks whether to add an extra time and for how long, then adds it.
    void AskExtraTime();

    // What the counting protocol reports on a box (the clock, and in a
    // single-team game the opponents' points and fouls): +1 for a click and
    // for the second of a quick pair, -1 for a right press and release.
    void BoxCount(QWidget* box, int increment);
    // A click on the status line: suspends or reactivates the game.
    void StatusClick();
    // A click on a team label: that team's shot map, while the clock is off.
    void TeamLabelClick(bool ownTeam);

    // Hooks of the main window: the scoreboard became the active one (any
    // mouse move over it), and the menu pane is to close (Activate).
    std::function<void(TfmTabellone*)> OnMouseActivity;
    std::function<void()> OnCloseMenuPane;
    // Shows a team's shots read-only and modal (the shot-map dialog).
    std::function<void(QWidget* owner, TCNTeam* team)> OnShowTeamMap;
    // Asks for the extra time's minutes (the input-value dialog): true on OK,
    // with value changed.
    std::function<bool(const QString& caption, const QString& prompt, int& value)> OnInputInteger;

    // Controls, under their designed names.
    TStaticText* stTabellone = nullptr;
    TPanel* toLeft = nullptr;
    TSpeedButton* tbPrev = nullptr;
    TSpeedButton* tbStart = nullptr;
    TStaticText* stTimer = nullptr;
    TPanel* toRight = nullptr;
    TSpeedButton* tbStop = nullptr;
    TSpeedButton* tbNext = nullptr;
    TStaticText* stSquadraLable = nullptr;
    TStaticText* stSquadraPoints = nullptr;
    TStaticText* stOpponentsPoints = nullptr;
    TStaticText* stOpponentsLable = nullptr;
    TPanel* toSquadra = nullptr;
    TSpeedButton* tbTimeOut = nullptr;
    TSpeedButton* tbFalloTecnico = nullptr;
    TSpeedButton* tbAddTeamReb = nullptr;
    TSpeedButton* tbDelete = nullptr;
    TStaticText* stFoulsSquadra = nullptr;
    TStaticText* stFoulsOpponents = nullptr;
    TPanel* toOpponents = nullptr;
    TSpeedButton* tbTimeOutAvv = nullptr;
    TSpeedButton* tbFalloTecnicoAvv = nullptr;
    TSpeedButton* tbAddOppReb = nullptr;
    TSpeedButton* tbDeleteAvv = nullptr;
    TQVXListBox* lbTOSquadra = nullptr;
    TQVXListBox* lbTOOpponents = nullptr;

    TActionList* ActionList = nullptr;
    TAction* acStartTimer = nullptr;
    TAction* acStopTimer = nullptr;
    TAction* acTempoPrec = nullptr;
    TAction* acTempoSucc = nullptr;
    TAction* acAddTimeOutSquadra = nullptr;
    TAction* acAddTimeOutOpponents = nullptr;
    TAction* acAddFalloTecnicoSquadra = nullptr;
    TAction* acAddFalloTecnicoOpponents = nullptr;
    TAction* acAddTeamReb = nullptr;
    TAction* accAddOppRebound = nullptr;
    TAction* acDelTimeOutSquadra = nullptr;
    TAction* acDelTimeOutOpponents = nullptr;
    TIconFontImageList* ImageList20 = nullptr;
    TIconFontImageList* ImageList32 = nullptr;

protected:
    void Loaded() override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCNGame* FPartita = nullptr;        // not owned
    QString FTempoVisualizzato;         // the Id of the quarter shown
    TCounterInput* FCounters = nullptr; // owned by the frame
    int FCurrentPPI = 96;
    QString FStartTimerHint; // the start command's own hint, translated

    void CreateControls();
    void CreateActions();
    void BindToolButtons();
    void BindCounterBoxes();
    void ForwardMouseMoves();
    void StartTimer();
    void StopTimer();
    void TempoPrec();
    void TempoSucc();
    void AddTeamEvent(bool ownTeam, TTeamEventKind kind);
    void DeleteTeamEvent(bool ownTeam);
    void CorrectClock(int seconds);
    void FillLists(TCNQuarter* quarter);
    // The lists take the frame's font, smaller where their texts would not fit.
    void FitListFonts();
    void SetLabelClick(TStaticText* label, bool enabled);
    bool IsCurrentShown() const;
};

// True when both teams are lined up; otherwise says that the clock cannot
// change without them (as an information with OK and Help) and answers false.
bool CheckPlayersLinedUp(const TCNGame& game);

// Whether nothing refers to an unstarted quarter: no event, team event or
// count of its own, and no points beyond the quarter before. Only such a
// quarter may be taken back by going to the previous one.
bool IsQuarterUnused(const TCNGame* game, const TCNQuarter* quarter);

// The list text of a team event: "%s (%d): %s" for a time-out or technical
// foul, "%s: %s" for a team rebound.
QString TeamEventText(TTeamEventKind kind, int quarterNumber, const QString& timer);
