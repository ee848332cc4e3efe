/*
 * Shows one team of a game in charts on two pages. Three exposers feed data sources: exPartita
 * reads the game, exSquadra reads the team, and exPlayers reads the team's Players container as a
 * detail of dsSquadra. The team page's chart has one bar series per item of rgTipo, and only the
 * chosen one is active. The players page pairs a player grid with stacked bars of made and missed
 * shot fields, all bound to dsPlayers. SetPartita and SetTeam open the data, FormShow binds the
 * series and draws both charts, and the radio groups and player scrolling redraw them.
 */
#include "ui/analysis/FAnalisi.h"

#include "controls/QVDbChart.h"
#include "controls/QVXButtons.h"
#include "controls/QVXDBCtrls.h"
#include "controls/QVXExtCtrls.h"
#include "foundation/QVDB.h"
#include "foundation/QVMultiLanguage.h"
#include "model/CNScoringLib.h"
#include "model/CNUtils.h"
#include "model/MScoring.h"
#include "model/QVInstantPresentation.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/IconFont.h"
#include "ui/app/CNFormActions.h"
#include "ui/input/CNInputFields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace FAnalisiMessages {
#define CN_DEFINE_MESSAGE(Key, Italian, English)                                                   \
    QString Key() {                                                                                \
        return GetTranslatedMessage(QStringLiteral("FAnalisi"), QStringLiteral(#Key),              \
                                    QStringLiteral(Italian), QStringLiteral(English));             \
    }
FANALISI_TABLE(CN_DEFINE_MESSAGE)
#undef CN_DEFINE_MESSAGE
} // namespace FAnalisiMessages

using namespace FAnalisiMessages;

namespace {

// Each row names the member that receives the action, then its object name, caption, hint and
// icon. The constructor attaches handlers to these members right after CreateFormActions.
const TFormActionRow<TfmAnalisi> ActionRows[] = {
    {&TfmAnalisi::acClose, "acClose", "Close (Esc)", "Close", "close-octagon"},
    {&TfmAnalisi::acPrint, "acPrint", "Print", "Print the chart", "printer"},
    {&TfmAnalisi::acHelp, "acHelp", "Help", "Help about match analysis", "help-circle", scNone,
     HelpContextAnalysis},
};

// The team chart's series, in the order of rgTipo's items.
struct TTeamSeries {
    // Pointer to the form member that receives the series once it is created.
    TQVDbChartSeries* TfmAnalisi::*Field;
    QString (*Title)(); // in the program's language
    // The player field that the series plots.
    const char* Value;
    TColor Color;
    bool Marks;
    // Multiplier applied to each value before it is plotted.
    double Scale;
};
// Order matters: UpdateTeamChart activates the series whose index equals rgTipo's ItemIndex.
// Example: a Played_Time of 0.0125 days times 24*60 shows as 18 minutes.
const TTeamSeries TeamSeries[] = {
    {&TfmAnalisi::SerieScore, SERIES_SCORE, "Score", clAqua, true, 1},
    {&TfmAnalisi::SeriePoints, SERIES_POINTS, "Total_Points", clLime, true, 1},
    // Played_Time is a date-time: its days shown as minutes.
    {&TfmAnalisi::SerieTempoGiocato, SERIES_TIME, "Played_Time", clYellow, false, 24 * 60},
};

// Creates a tab sheet, hands it back through sheet so the caller's member is set, and attaches it
// to the page control. The sheet is also returned to serve as the page's parent widget.
QWidget* Page(TPageControl* pages, TTabSheet*& sheet, const char* name, const char* caption) {
    sheet = new TTabSheet(pages);
    sheet->setObjectName(QLatin1String(name));
    sheet->SetCaption(QLatin1String(caption));
    sheet->SetPageControl(pages);
    return sheet;
}

} // namespace

TfmAnalisi::TfmAnalisi(QWidget* owner) : TfmBase(owner) {
    SetCaption(QStringLiteral("Match analysis with graphs"));
    setWindowFlags(Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    SetClientWidth(996);
    SetClientHeight(575);
    setMinimumSize(1000, 600);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    Images = new TIconFontImageList(this, 24);
    Images->setObjectName(QStringLiteral("Images"));
    ActionList = new TActionList(this);
    ActionList->setObjectName(QStringLiteral("ActionList"));
    CreateFormActions(this, ActionList, ActionRows, Images);
    acClose->OnExecute = [this](TBasicAction*) { SetModalResult(mrCancel); };
    acPrint->OnExecute = [this](TBasicAction*) { PrintedChart()->ShowPrintPreview(); };
    acHelp->OnExecute = [this](TBasicAction*) { ShowHelpContext(HelpContext()); };
    AddHelpAction(acHelp);
    SetHelpContext(HelpContextAnalysis);

    // Creates one exposer and its data source. The exposer reads an object of the class that
    // InputObjectClass gives for which, with fields from CreateInputFields, and grids and charts
    // bind to the source.
    const auto makeExposer = [this](const char* name, TQVInstantExposer*& exposer,
                                    TDataSource*& source, TInputExposer which) {
        exposer = new TQVInstantExposer(this);
        exposer->setObjectName(QLatin1String(name));
        exposer->SetGetDictionaryAttributes(false);
        exposer->SetObjectClassName(InputObjectClass(which));
        CreateInputFields(*exposer, which, {}, {});
        source = new TQVDataSource(this);
        source->SetDataSet(exposer);
    };
    makeExposer("exPartita", exPartita, dsPartita, ieGame);
    makeExposer("exSquadra", exSquadra, dsSquadra, ieTeam);
    makeExposer("exPlayers", exPlayers, dsPlayers, iePlayers);
    // exPlayers lists the Players container of its master's subject instead of an object of its
    // own. With dsSquadra as master, it follows whichever team exSquadra holds.
    exPlayers->SetMode(TInstantAccessMode::amContent);
    exPlayers->SetContainerName(QStringLiteral("Players"));
    exPlayers->SetFieldOptions(foObjects | foThorough);
    exPlayers->SetMasterSource(dsSquadra);
    exPlayers->OnCalcFields = CalcPlayedTimeStr;
    // The chart follows the move itself; the title names the new player.
    exPlayers->AfterScroll = [this](TDataSet*) { UpdatePlayerTitle(); };

    auto* root = new QVBoxLayout(this);
    pcAnalisi = new TPageControl(this);
    pcAnalisi->setObjectName(QStringLiteral("pcAnalisi"));
    BuildTeamPage();
    BuildPlayersPage();
    root->addWidget(pcAnalisi, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btClose = AddDialogButton(this, buttons, "btClose", acClose);
    // As the cancel button, btClose runs acClose on Esc, which sets mrCancel.
    btClose->SetCancel(true);
    btPrint = AddDialogButton(this, buttons, "btPrint", acPrint);
    btHelp = AddDialogButton(this, buttons, "btHelp", acHelp);
    root->addLayout(buttons);

    ReadState(QStringLiteral("fmAnalisi"));
}

// Drops the scroll handler and unbinds every series from its data source before the widgets go, so
// no scroll or data change reaches them during teardown.
TfmAnalisi::~TfmAnalisi() {
    exPlayers->AfterScroll = nullptr;
    for (TQVDbChartSeries* series :
         {SerieScore, SeriePoints, SerieTempoGiocato, SerieMade, SerieMissed})
        series->SetDataSource(nullptr);
}

// Builds the team page. The radio group on the left picks the series, and the chart holds the
// three bar series made from TeamSeries, each labelled by the player's Description.
QWidget* TfmAnalisi::BuildTeamPage() {
    QWidget* page = Page(pcAnalisi, tsSquadra, "tsSquadra", "Team score analysis");
    auto* row = new QHBoxLayout(page);
    rgTipo = new TRadioGroup(page);
    rgTipo->setObjectName(QStringLiteral("rgTipo"));
    rgTipo->SetCaption(QStringLiteral("Change graphs"));
    rgTipo->SetItems(
        {QStringLiteral("Score"), QStringLiteral("Points"), QStringLiteral("Minutes played")});
    rgTipo->SetItemIndex(0);
    rgTipo->setFixedWidth(200);
    rgTipo->setMinimumHeight(110);
    rgTipo->OnClick = [this](TRadioGroup*) { UpdateTeamChart(); };
    auto* left = new QVBoxLayout;
    left->addWidget(rgTipo);
    left->addStretch();
    row->addLayout(left);
    DBChart = new TQVDbChart(page);
    DBChart->setObjectName(QStringLiteral("DBChart"));
    DBChart->LegendVisible = false;
    DBChart->SetTitleAlignment(Qt::AlignLeft);
    // this->*Field stores each series in its member, so SerieScore, SeriePoints and
    // SerieTempoGiocato are set only after this loop.
    for (const TTeamSeries& teamSeries : TeamSeries) {
        TQVDbChartSeries* series = DBChart->AddSeries(skHorizontalBar, teamSeries.Title());
        series->LabelsField = QStringLiteral("Description");
        series->ValueField = QLatin1String(teamSeries.Value);
        series->Color = teamSeries.Color;
        series->ShowMarks = teamSeries.Marks;
        series->ValueScale = teamSeries.Scale;
        this->*teamSeries.Field = series;
    }
    row->addWidget(DBChart, 1);
    return page;
}

// Builds the players page. The read-only grid shows Number and Description from exPlayers, and the
// chart stacks the three made and the three missed shot fields as two series.
QWidget* TfmAnalisi::BuildPlayersPage() {
    QWidget* page = Page(pcAnalisi, tsPlayers, "tsPlayers", "Score player analysis");
    auto* row = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    auto* title = new TQVXTitle(page);
    title->setObjectName(QStringLiteral("ttPlayerChoice"));
    title->SetCaption(QStringLiteral("Player choice"));
    title->setFixedHeight(24);
    left->addWidget(title);
    dgPlayers = new TQVXDbGrid(page);
    dgPlayers->setObjectName(QStringLiteral("dgPlayers"));
    dgPlayers->setToolTip(QStringLiteral("Choose player"));
    dgPlayers->SetOptions(dgTitles | dgIndicator | dgColLines | dgRowLines | dgRowSelect);
    dgPlayers->SetReadOnly(true);
    dgPlayers->Columns().SetState(csCustomized);
    TColumn* number = dgPlayers->Columns().Add();
    number->SetFieldName(QStringLiteral("Number"));
    number->SetWidth(40);
    number->Title().SetCaption(QStringLiteral("N°"));
    number->SetAlignment(taCenter);
    TColumn* description = dgPlayers->Columns().Add();
    description->SetFieldName(QStringLiteral("Description"));
    description->SetWidth(233);
    dgPlayers->SetDataSource(dsPlayers);
    dgPlayers->setFixedWidth(320);
    left->addWidget(dgPlayers, 1);
    // Item 0 shows both series, 1 only made shots and 2 only missed shots, as UpdatePlayerChart
    // reads it.
    rgTipoPlayer = new TRadioGroup(page);
    rgTipoPlayer->setObjectName(QStringLiteral("rgTipoPlayer"));
    rgTipoPlayer->SetCaption(QStringLiteral("Change graphs"));
    rgTipoPlayer->SetItems({QStringLiteral("All shots"), QStringLiteral("Made Shots"),
                            QStringLiteral("Missed shots")});
    rgTipoPlayer->SetItemIndex(0);
    rgTipoPlayer->setMinimumHeight(110);
    rgTipoPlayer->OnClick = [this](TRadioGroup*) { UpdatePlayerChart(); };
    left->addWidget(rgTipoPlayer);
    row->addLayout(left);

    DbChartPlayers = new TQVDbChart(page);
    DbChartPlayers->setObjectName(QStringLiteral("DbChartPlayers"));
    DbChartPlayers->BottomAxisTitle = AXIS_THROWS();
    // Throws are counted: no tick between two of them.
    DbChartPlayers->ValueAxisIntegers = true;
    DbChartPlayers->LegendAlignment = Qt::AlignTop;
    SerieMade = DbChartPlayers->AddSeries(skStackedFieldBars, SERIES_MADE_SHOTS());
    SerieMade->ValueFields = {QStringLiteral("OK_T1"), QStringLiteral("OK_T2"),
                              QStringLiteral("OK_T3")};
    SerieMade->Color = clGreen;
    SerieMissed = DbChartPlayers->AddSeries(skStackedFieldBars, SERIES_MISSED_SHOTS());
    SerieMissed->ValueFields = {QStringLiteral("KO_T1"), QStringLiteral("KO_T2"),
                                QStringLiteral("KO_T3")};
    SerieMissed->Color = clRed;
    row->addWidget(DbChartPlayers, 1);
    return page;
}

// Closes the exposer before changing its subject and reopens it only for a game, so a null game
// leaves it closed.
void TfmAnalisi::SetPartita(TCNGame* value) {
    FPartita = value;
    exPartita->Close();
    exPartita->SetSubject(value);
    if (value)
        exPartita->Open();
}

// exPlayers is closed first and opened last because it is a detail of dsSquadra. With a null team
// both stay closed and the players grid is empty.
void TfmAnalisi::SetTeam(TCNTeam* value) {
    FSquadra = value;
    exPlayers->Close();
    exSquadra->Close();
    exSquadra->SetSubject(value);
    if (!value)
        return;
    exSquadra->Open();
    exPlayers->Open();
}

// Binds the series only now, after the team has been set, then shows the team page and draws both
// charts. Example: with no team, or a team with no attempts, the player axis runs from 0 to 1.
void TfmAnalisi::FormShow(QObject* sender) {
    TfmBase::FormShow(sender);
    SetCaption(TitlePrefix());
    for (TQVDbChartSeries* series : {SerieScore, SeriePoints, SerieTempoGiocato})
        series->SetDataSource(dsPlayers);
    for (TQVDbChartSeries* series : {SerieMade, SerieMissed})
        series->SetDataSource(dsPlayers);
    pcAnalisi->SetActivePage(tsSquadra);
    UpdateTeamChart();
    // The player axis runs to the team's most attempts, at least one.
    DbChartPlayers->ValueAxisMin = 0;
    DbChartPlayers->ValueAxisMax = std::max(1, FSquadra ? FSquadra->GetMaxAttempts() : 0);
    UpdatePlayerChart();
    UpdateIconColorsForStyle(Images);
}

// Joins the game and team descriptions with " - ". A missing one leaves its side empty, so with
// neither set the prefix is just " - ".
QString TfmAnalisi::TitlePrefix() const {
    return (FPartita ? FPartita->GetDescription() : QString()) + QStringLiteral(" - ") +
           (FSquadra ? FSquadra->GetDescription() : QString());
}

// Only the series at the chosen index becomes active. An index of -1 leaves every series inactive
// and the kind text empty, because QStringList::value returns an empty string out of range. The
// second text passed to SetTitle is the short one.
void TfmAnalisi::UpdateTeamChart() {
    const int chosen = rgTipo->ItemIndex();
    for (int i = 0; i < DBChart->SeriesCount(); ++i)
        DBChart->Series(i)->Active = i == chosen;
    // The names give way to the kind of chart on a narrow chart.
    const QString kind = QStringLiteral(" - ") + rgTipo->Items().value(chosen);
    DBChart->SetTitle(TitlePrefix() + kind, kind);
    DBChart->RefreshData();
}

// Item 0 activates both series, 1 only made shots and 2 only missed shots. Any other index hides
// both.
void TfmAnalisi::UpdatePlayerChart() {
    const int chosen = rgTipoPlayer->ItemIndex();
    SerieMade->Active = chosen == 0 || chosen == 1;
    SerieMissed->Active = chosen == 0 || chosen == 2;
    UpdatePlayerTitle();
    DbChartPlayers->RefreshData();
}

// Takes the current player's Description when exPlayers is open and has records; otherwise the
// name is empty and the title shows just the prefix and separator.
void TfmAnalisi::UpdatePlayerTitle() {
    const QString player = exPlayers->Active() && !exPlayers->IsEmpty()
                               ? exPlayers->FieldByName(QStringLiteral("Description"))->AsString()
                               : QString();
    const QString shown = QStringLiteral(" - ") + player;
    DbChartPlayers->SetTitle(TitlePrefix() + shown, shown);
}

// Every page other than the team page, the players page included, prints the players chart.
TQVDbChart* TfmAnalisi::PrintedChart() const {
    return pcAnalisi->ActivePage() == tsSquadra ? DBChart : DbChartPlayers;
}
