#pragma once

// One team of the open game in charts: a bar per player of his evaluation
// score, points or minutes played, and, for a chosen player, his made and
// missed shots by type. It only reads the game.

#include "ui/app/FBase.h"

#include <QString>

// The texts the analysis makes at run time: its charts' series and axis
// titles. X(key, Italian text, English text)
// clang-format off
#define FANALISI_TABLE(X) \
    X(SERIES_SCORE, "Valutazione", "Score") \
    X(SERIES_POINTS, "Punti", "Points") \
    X(SERIES_TIME, "Tempo giocato", "Time") \
    X(SERIES_MADE_SHOTS, "Tiri realizzati", "Made shots") \
    X(SERIES_MISSED_SHOTS, "Tiri sbagliati", "Missed shots") \
    X(AXIS_THROWS, "Numero di tiri", "Number of throws")
// clang-format on

namespace FAnalisiMessages {
#define CN_DECLARE_MESSAGE(Key, Italian, English) QString Key();
FANALISI_TABLE(CN_DECLARE_MESSAGE)
#undef CN_DECLARE_MESSAGE
} // namespace FAnalisiMessages

class TAction;
class TActionList;
class TCNGame;
class TCNTeam;
class TDataSource;
class TIconFontImageList;
class TPageControl;
class TQVDbChart;
class TQVDbChartSeries;
class TQVInstantExposer;
class TQVXBitBtn;
class TQVXDbGrid;
class TRadioGroup;
class TTabSheet;

class TfmAnalisi : public TfmBase {
    Q_OBJECT
public:
    explicit TfmAnalisi(QWidget* owner = nullptr);
    ~TfmAnalisi() override;

    TCNGame* Partita() const { return FPartita; }
    void SetPartita(TCNGame* value);
    TCNTeam* Team() const { return FSquadra; }
    void SetTeam(TCNTeam* value);

    // The team chart shows the series of rgTipo's item, titled by it.
    void UpdateTeamChart();
    // The player chart shows the kinds of rgTipoPlayer for the current player.
    void UpdatePlayerChart();
    // The chart Print previews: the shown page's.
    TQVDbChart* PrintedChart() const;

    TQVInstantExposer* exPartita = nullptr;
    TQVInstantExposer* exSquadra = nullptr;
    TQVInstantExposer* exPlayers = nullptr;
    TDataSource* dsPartita = nullptr;
    TDataSource* dsSquadra = nullptr;
    TDataSource* dsPlayers = nullptr;
    TPageControl* pcAnalisi = nullptr;
    TTabSheet* tsSquadra = nullptr;
    TTabSheet* tsPlayers = nullptr;
    TRadioGroup* rgTipo = nullptr;
    TQVDbChart* DBChart = nullptr;
    TQVDbChartSeries* SerieScore = nullptr;
    TQVDbChartSeries* SeriePoints = nullptr;
    TQVDbChartSeries* SerieTempoGiocato = nullptr;
    TQVXDbGrid* dgPlayers = nullptr;
    TRadioGroup* rgTipoPlayer = nullptr;
    TQVDbChart* DbChartPlayers = nullptr;
    TQVDbChartSeries* SerieMade = nullptr;
    TQVDbChartSeries* SerieMissed = nullptr;
    TIconFontImageList* Images = nullptr;
    TActionList* ActionList = nullptr;
    TAction* acClose = nullptr;
    TAction* acPrint = nullptr;
    TAction* acHelp = nullptr;
    TQVXBitBtn* btClose = nullptr;
    TQVXBitBtn* btPrint = nullptr;
    TQVXBitBtn* btHelp = nullptr;

protected:
    void FormShow(QObject* sender) override;

private:
    TCNGame* FPartita = nullptr; // not owned
    TCNTeam* FSquadra = nullptr; // not owned

    QWidget* BuildTeamPage();
    QWidget* BuildPlayersPage();
    QString TitlePrefix() const;
    void UpdatePlayerTitle();
};
