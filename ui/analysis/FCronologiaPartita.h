#pragma once

// The events history of the open game: every recorded event, quarter by
// quarter and coloured by kind, the player and team of the selected event,
// and the game flow, the running score of each team over the game's time.
// It only reads the game.

#include "ui/app/FBase.h"

#include <QString>

class QLabel;
class TAction;
class TActionList;
class TClientDataSet;
class TCNGame;
class TCNPlayer;
class TCNTeam;
class TDataSet;
class TDataSource;
class TIconFontImageList;
class TImage;
class TListBox;
class TQVDbChart;
class TQVXBitBtn;
class TQVXDBMultiEdit;
class TQVXDbGrid;
class TRadioGroup;

class TfmCronologiaPartita : public TfmBase {
    Q_OBJECT
public:
    explicit TfmCronologiaPartita(QWidget* owner = nullptr);
    ~TfmCronologiaPartita() override;

    TCNGame* Partita() const { return FPartita; }
    // Fills the quarter list with the game's quarters, the first selected.
    void SetPartita(TCNGame* value);
    // The folder of the game's file, ending with the separator.
    QString PartitaPath;

    // Loads the events and sets up the chart once (the first time the dialog is
    // shown); later calls do nothing.
    void FirstActionUpdate();
    bool FirstAction() const { return FFirstAction; }
    // Filters the table by the selected quarter and the chosen kind of events.
    void ApplyFilter();

    // Shown maximised: shrunk only as far as the designed width needs to fit
    // the screen's, not by the screen's width against a desktop's (that made
    // a laptop's texts 9 pixels high); never grown for it.
    void ScaleForPPI(int newPPI) override;

    // The team and player of the current event (nil when not in the game).
    TCNTeam* SelectedTeam() const { return FSelectedTeam; }
    TCNPlayer* SelectedPlayer() const { return FSelectedPlayer; }
    // The values under the mouse, shown over the chart.
    QLabel* PointsLabel() const { return FPoints; }
    void ShowPointsAt(QPoint pos);

    TClientDataSet* cdsEvents = nullptr;
    TDataSource* dsEvents = nullptr;
    TRadioGroup* rgFiltro = nullptr;
    TListBox* lbQuarters = nullptr;
    TQVXDbGrid* dgEvents = nullptr;
    TQVXDBMultiEdit* meEvento = nullptr;
    TImage* imPlayer = nullptr;
    TImage* imLogo = nullptr;
    TQVDbChart* dcPoints = nullptr;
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCNGame* FPartita = nullptr; // not owned
    bool FFirstAction = false;
    QLabel* FPoints = nullptr; // on the chart
    TCNTeam* FSelectedTeam = nullptr;
    TCNPlayer* FSelectedPlayer = nullptr;
    QList<QWidget*> FTitles;
    QList<QWidget*> FLegend;
    QWidget* FChoicesPanel = nullptr;

    QWidget* BuildLeft();
    void BuildChart();
    void ApplyLooks();
    void FitChoices();
    void EventScrolled(TDataSet* dataSet);
};
