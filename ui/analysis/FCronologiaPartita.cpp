/*
 * Shows a game's events as a filtered list, a detail panel with the player's picture and team
 * logo, and a line chart of both teams' running scores. cdsEvents is the shared state.
 * FirstActionUpdate fills it once, ApplyFilter narrows it by lbQuarters and rgFiltro, and the
 * grid, panel and chart read it through dsEvents. SetPartita must come before showing, since it
 * fills the quarters and gives the load its game. Record moves call EventScrolled, except while
 * controls are disabled; then the callers call it once themselves.
 */
#include "ui/analysis/FCronologiaPartita.h"

#include "controls/QVDbChart.h"
#include "controls/QVXButtons.h"
#include "controls/QVXDBCtrls.h"
#include "controls/QVXDbImageLink.h"
#include "controls/QVXExtCtrls.h"
#include "controls/QVXLayoutControls.h"
#include "foundation/QVGraphicUtils.h"
#include "model/CNConfig.h"
#include "model/CNScoringLib.h"
#include "model/CNUtils.h"
#include "model/MScoring.h"
#include "platform/db/DBClient.h"
#include "platform/gui/Hourglass.h"
#include "platform/gui/Themes.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/Guards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/StdCtrls.h"
#include "ui/analysis/CNChronology.h"
#include "ui/app/CNArtwork.h"
#include "ui/app/CNFormActions.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Rows for the actions that CreateFormActions builds into acClose, acPrint and acHelp. The help
// row also carries the chronology's help context.
const TFormActionRow<TfmCronologiaPartita> ActionRows[] = {
    {&TfmCronologiaPartita::acClose, "acClose", "Close (Esc)", "Close", "close-octagon"},
    {&TfmCronologiaPartita::acPrint, "acPrint", "Print", "Print data", "printer"},
    {&TfmCronologiaPartita::acHelp, "acHelp", "Help", "Help about events history", "help-circle",
     scNone, HelpContextChronology},
};

// The layout of the selected event's panel.
const char* const EventLayout[] = {
    "TempoAsString|30|+0|12|-1|\"EditCaption\"|LeftMiddle|20",
    "TimerAsString|8|-1|+12|-1|\"EditCaption\"|LeftMiddle|20",
    "IdTeamPlayer|50|+0|12|-1|\"EditCaption\"|LeftMiddle|20",
    "PlayerAsString|50|+0|12|-1|\"EditCaption\"|LeftMiddle|20",
    "TipoEventoAsString|50|+0|12|-1|\"EditCaption\"|LeftMiddle|20",
};

// A column of the events grid: the events table field it shows and its width.
struct TGridColumn {
    const char* Field;
    int Width;
};
// The four widths total 667, within the 705 that the 900-wide left panel leaves beside the
// 195-wide choices.
const TGridColumn GridColumns[] = {{"IdTeamPlayer", 87},
                                   {"PlayerAsString", 250},
                                   {"TipoEventoAsString", 250},
                                   {"TimerAsString", 80}};

// The colour role of a category: 1 positive, 2 negative, else generic.
TColorAttribute CategoryRole(int category) {
    // Any category other than 1 or 2 takes the neutral colour, including 0 for an event of an
    // unknown type.
    return category == 1 ? caOK : category == 2 ? caKO : caNeutral;
}

// The colour is looked up in the configuration on every call rather than kept.
TColor RoleColor(TColorAttribute role) {
    return GetCNConfig()->GetColorByAttribute(role);
}

// A section title fixed at 24 high. The callers collect these in FTitles so that ApplyLooks can
// make them bold.
TQVXTitle* Title(QWidget* parent, const char* name, const char* caption) {
    auto* title = new TQVXTitle(parent);
    title->setObjectName(QLatin1String(name));
    title->SetCaption(QLatin1String(caption));
    title->setFixedHeight(24);
    return title;
}

// A picture named by the game, else the placeholder. The players'
// placeholders are drawn as SVG, which the picture files' loader does not
// read: those are drawn to the image's size.
void LoadPictureOrPlaceholder(const QString& fileName, TImage* image, const QString& placeholder) {
    LoadImageFile(fileName, image, placeholder);
    if (!image->Picture().isNull() ||
        !placeholder.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
        return;
    // The SVG is rendered at the image's current size. If the file cannot be opened, the image
    // stays empty.
    QFile svg(placeholder);
    if (svg.open(QIODevice::ReadOnly))
        image->SetPicture(RenderSvgPicture(svg.readAll(), image->size()));
}

// The quarter text of a Time text: the clock after the last space goes.
QString QuarterText(const QString& tempo) {
    // Example: "2nd quarter 05:12" gives "2nd quarter". A text with no space, or whose only space
    // is its first character, gives an empty string.
    const qsizetype space = tempo.lastIndexOf(QLatin1Char(' '));
    return space > 0 ? tempo.left(space) : QString();
}

} // namespace

namespace {
// The designed client.
constexpr int DesignWidth = 1415;
constexpr int DesignHeight = 768;
} // namespace

// Builds the actions, then the events table and its source, then the left column and the chart,
// then the buttons. The table has its fields from the start but holds no records until
// FirstActionUpdate.
TfmCronologiaPartita::TfmCronologiaPartita(QWidget* owner) : TfmBase(owner) {
    SetCaption(QStringLiteral("Events history"));
    setWindowFlags(Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    SetClientWidth(DesignWidth);
    SetClientHeight(DesignHeight);
    setMinimumSize(800, 600);

    Images = new TIconFontImageList(this, 24);
    Images->setObjectName(QStringLiteral("Images"));
    ActionList = new TActionList(this);
    ActionList->setObjectName(QStringLiteral("ActionList"));
    CreateFormActions(this, ActionList, ActionRows, Images);
    acClose->OnExecute = [this](TBasicAction*) { SetModalResult(mrCancel); };
    acHelp->OnExecute = [this](TBasicAction*) { ShowHelpContext(HelpContext()); };
    AddHelpAction(acHelp);
    SetHelpContext(HelpContextChronology);
    // Printing the history has no design yet.
    acPrint->SetEnabled(false);

    cdsEvents = new TClientDataSet(this);
    cdsEvents->setObjectName(QStringLiteral("cdsEvents"));
    DefineEventsTable(*cdsEvents);
    dsEvents = new TDataSource(this);
    dsEvents->setObjectName(QStringLiteral("dsEvents"));
    dsEvents->SetDataSet(cdsEvents);
    // Not while the table is filled or filtered: once, when that is done.
    cdsEvents->AfterScroll = [this](TDataSet* dataSet) {
        if (!dataSet->ControlsDisabled())
            EventScrolled(dataSet);
    };

    auto* root = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    body->addWidget(BuildLeft());
    BuildChart();
    body->addWidget(dcPoints, 1);
    root->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btClose = AddDialogButton(this, buttons, "btClose", acClose);
    btClose->SetCancel(true);
    btPrint = AddDialogButton(this, buttons, "btPrint", acPrint);
    btHelp = AddDialogButton(this, buttons, "btHelp", acHelp);
    root->addLayout(buttons);

    ReadState(QStringLiteral("fmCronologiaPartita"));
}

TfmCronologiaPartita::~TfmCronologiaPartita() {
    // The grid, the panel and the chart let go of the table before it goes.
    dsEvents->SetDataSet(nullptr);
    cdsEvents->AfterScroll = nullptr;
}

// Builds the left column. The choices panel and the events grid sit side by side under a title,
// with the event's picture, detail panel and logo below them.
QWidget* TfmCronologiaPartita::BuildLeft() {
    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("pnlLeft"));
    left->setFixedWidth(900);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    FTitles << Title(left, "ttDetail", "EVENTS DETAIL");
    column->addWidget(FTitles.back());

    auto* top = new QHBoxLayout;
    auto* choices = new QVBoxLayout;
    rgFiltro = new TRadioGroup(left);
    rgFiltro->setObjectName(QStringLiteral("rgFiltro"));
    rgFiltro->SetCaption(QStringLiteral("View events"));
    rgFiltro->SetItems({QStringLiteral("Only important events"),
                        QStringLiteral("Only positive events"),
                        QStringLiteral("Only negative events"), QStringLiteral("All events")});
    rgFiltro->SetItemIndex(0);
    rgFiltro->setMinimumHeight(130);
    // A new kind re-filters at once. ApplyFilter does nothing until the table is loaded.
    rgFiltro->OnClick = [this](TRadioGroup*) { ApplyFilter(); };
    choices->addWidget(rgFiltro);
    FTitles << Title(left, "ttTime", "Time");
    choices->addWidget(FTitles.back());
    lbQuarters = new TListBox(left);
    lbQuarters->setObjectName(QStringLiteral("lbQuarters"));
    // A click or the arrow keys: whatever makes another quarter current.
    connect(lbQuarters, &QListWidget::currentRowChanged, this, [this] { ApplyFilter(); });
    choices->addWidget(lbQuarters, 1);

    auto* legend = new TGroupBox(left);
    legend->setObjectName(QStringLiteral("gbLegend"));
    legend->SetCaption(QStringLiteral("LEGEND"));
    auto* legendRows = new QVBoxLayout(legend);
    const std::pair<const char*, const char*> legendRowsText[] = {{"shPositive", "Positive events"},
                                                                  {"shNegative", "Negative events"},
                                                                  {"shGeneric", "Generic events"}};
    for (const auto& [name, caption] : legendRowsText) {
        auto* row = new QHBoxLayout;
        auto* square = new QWidget(legend);
        square->setObjectName(QLatin1String(name));
        square->setFixedSize(20, 20);
        // The square fills its background, so the Window colour that ApplyLooks puts in its
        // palette shows as its colour. ApplyLooks relies on FLegend keeping the order positive,
        // negative, generic.
        square->setAutoFillBackground(true);
        FLegend << square;
        row->addWidget(square);
        auto* label = new TLabel(legend);
        label->setObjectName(QLatin1String(name) + QStringLiteral("Label"));
        label->SetCaption(QLatin1String(caption));
        row->addWidget(label, 1);
        legendRows->addLayout(row);
    }
    choices->addWidget(legend);
    // Narrow enough for the grid's four columns beside it.
    auto* choicesPanel = FChoicesPanel = new QWidget(left);
    choicesPanel->setObjectName(QStringLiteral("pnlChoices"));
    choicesPanel->setFixedWidth(195);
    choices->setContentsMargins(0, 0, 0, 0);
    choicesPanel->setLayout(choices);
    top->addWidget(choicesPanel);

    dgEvents = new TQVXDbGrid(left);
    dgEvents->setObjectName(QStringLiteral("dgEvents"));
    dgEvents->setToolTip(QStringLiteral("List of the selected quarter's events"));
    dgEvents->SetOptions(dgTitles | dgIndicator | dgColLines | dgRowLines | dgRowSelect);
    dgEvents->SetReadOnly(true);
    dgEvents->Columns().SetState(csCustomized);
    for (const TGridColumn& gridColumn : GridColumns) {
        TColumn* col = dgEvents->Columns().Add();
        col->SetFieldName(QLatin1String(gridColumn.Field));
        col->SetWidth(gridColumn.Width);
    }
    dgEvents->SetDataSource(dsEvents);
    // Default drawing is off so the handler below can set the colours before DefaultDrawColumnCell
    // paints each cell.
    dgEvents->SetDefaultDrawing(false);
    dgEvents->OnDrawColumnCell = [](TDBGrid* grid, const QRect& rect, int dataCol, TColumn* col,
                                    TGridDrawState state) {
        // Selected or focused cells keep the grid's own colours. Every other cell takes the colour
        // of the Category read from the data set's current record, with a contrasting bold font. A
        // closed or missing data set counts as category 0, the neutral colour.
        if (!(state & (gdSelected | gdFocused))) {
            TDataSet* events = grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
            const int category = events && events->Active()
                                     ? events->FieldByName(QStringLiteral("Category"))->AsInteger()
                                     : 0;
            TCanvas* canvas = grid->Canvas();
            const TColor back = RoleColor(CategoryRole(category));
            canvas->Brush.Color = back;
            canvas->FontColor = GetContrastColor(back, true);
            canvas->Font.setBold(true);
        }
        grid->DefaultDrawColumnCell(rect, dataCol, col, state);
    };
    QFont gridFont = dgEvents->font();
    gridFont.setBold(true);
    dgEvents->setFont(gridFont);
    top->addWidget(dgEvents, 1);
    column->addLayout(top, 1);

    FTitles << Title(left, "ttEvents", "EVENTS");
    column->addWidget(FTitles.back());
    auto* bottom = new QHBoxLayout;
    imPlayer = new TImage(left);
    imPlayer->setObjectName(QStringLiteral("imPlayer"));
    imPlayer->setToolTip(QStringLiteral("Player who made the action"));
    imPlayer->setFixedSize(150, 180);
    imPlayer->SetStretch(true); // fitted to its box, also a scaled form's smaller one
    imPlayer->SetProportional(true);
    imPlayer->SetCenter(true);
    bottom->addWidget(imPlayer);
    meEvento = new TQVXDBMultiEdit(left);
    meEvento->setObjectName(QStringLiteral("meEvento"));
    QStringList layout;
    // The layout lines are joined with newlines into the single text that SetCustomLayout takes.
    // The panel shows the current event through dsEvents.
    for (const char* line : EventLayout)
        layout << QLatin1String(line);
    meEvento->SetCustomLayout(layout.join(QLatin1Char('\n')));
    meEvento->SetDataSource(dsEvents);
    meEvento->setMinimumHeight(180);
    bottom->addWidget(meEvento, 1);
    imLogo = new TImage(left);
    imLogo->setObjectName(QStringLiteral("imLogo"));
    imLogo->setToolTip(QStringLiteral("Team logo image"));
    imLogo->setFixedSize(140, 140);
    imLogo->SetStretch(true); // fitted to its box, also a scaled form's smaller one
    imLogo->SetProportional(true);
    imLogo->SetCenter(true);
    bottom->addWidget(imLogo);
    column->addLayout(bottom);
    return left;
}

// Makes two line series over the running totals, index 0 for the own team and 1 for the opponents,
// as FirstActionUpdate expects. Their titles and colours stay unset until then.
void TfmCronologiaPartita::BuildChart() {
    dcPoints = new TQVDbChart(this);
    dcPoints->setObjectName(QStringLiteral("dcPoints"));
    dcPoints->SetTitle(FCronologiaPartitaMessages::CHART_GAME_FLOW());
    dcPoints->BottomAxisTitle = FCronologiaPartitaMessages::CHART_TIME_AXIS();
    dcPoints->LegendAlignment = Qt::AlignTop;
    // Points are whole: so are the ticks.
    dcPoints->ValueAxisIntegers = true;
    for (const char* value : {"TeamTotalPoints", "OpponentsTotalPoints"}) {
        TQVDbChartSeries* series = dcPoints->AddSeries(skLine, QString());
        series->PenWidth = 10;
        series->XField = QStringLiteral("DateTimeCalc");
        // Each point sits at DateTimeCalc on the time axis, and QuarterText turns its
        // TempoAsString label into the quarter's name.
        series->XLabelsField = QStringLiteral("TempoAsString");
        series->XAxisText = QuarterText;
        series->ValueField = QLatin1String(value);
        series->SetDataSource(dsEvents);
    }
    // Tracking on both the chart and its viewport delivers mouse moves without a pressed button.
    // The form filters the viewport's events to drive the hover label.
    dcPoints->setMouseTracking(true);
    dcPoints->viewport()->setMouseTracking(true);
    dcPoints->viewport()->installEventFilter(this);
    // The hover label is a hidden child of the chart, so ShowPointsAt positions it in chart
    // coordinates.
    FPoints = new QLabel(dcPoints);
    FPoints->setObjectName(QStringLiteral("FPoints"));
    FPoints->setAutoFillBackground(true);
    // Team names and quarter texts come from the game file.
    FPoints->setTextFormat(Qt::PlainText);
    FPoints->setFrameShape(QFrame::Box);
    FPoints->hide();
}

// Refills the quarter list, each item carrying the quarter's Id under Qt::UserRole for
// ApplyFilter. Clearing and selecting the first row fire currentRowChanged, but ApplyFilter
// returns at once while the table is still closed. A null game leaves the list empty.
void TfmCronologiaPartita::SetPartita(TCNGame* value) {
    FPartita = value;
    lbQuarters->clear();
    if (!value)
        return;
    for (int i = 0; i < value->QuartersCount(); ++i) {
        TCNQuarter* quarter = value->GetQuarters(i);
        auto* item = new QListWidgetItem(quarter->GetDescription(), lbQuarters);
        item->setData(Qt::UserRole, quarter->Id());
    }
    if (lbQuarters->Count() > 0)
        lbQuarters->SetItemIndex(0);
}

void TfmCronologiaPartita::ScaleForPPI(int newPPI) {
    double dpi = 1, width = 1, density = 1;
    MonitorScale(this, dpi, width, density);
    // A density of 1 is a 1920 pixels wide screen.
    const double fit = std::min(1.0, density * 1920.0 / (DesignWidth + 20));
    const double wanted = std::max(density, fit);
    TfmBase::ScaleForPPI(density > 0 ? int(std::lround(newPPI * wanted / density)) : newPPI);
}

// Colours and title fonts are applied and the choices are fitted before FirstActionUpdate loads
// the table.
void TfmCronologiaPartita::FormShow(QObject* sender) {
    TfmBase::FormShow(sender);
    ApplyLooks();
    FitChoices();
    FirstActionUpdate();
}

// The choices keep their designed width unless an item of the filter needs
// more (a large font): then they widen to it and the grid beside them gives way.
void TfmCronologiaPartita::FitChoices() {
    // With no buttons there is nothing to measure.
    const QRadioButton* first = rgFiltro->Button(0);
    if (!first)
        return;
    int widest = 0;
    // Button(i) returns null past the last item, which ends the loop.
    for (int i = 0; const QRadioButton* button = rgFiltro->Button(i); ++i)
        widest = std::max(widest, button->sizeHint().width());
    // What the column takes round a button: the group's frame and margins.
    const int around = FChoicesPanel->width() - first->width();
    // Example: a 195-wide panel around a 170-wide button leaves 25. A widest button of 190 then
    // needs 215, so the panel widens to 215. The panel never narrows.
    if (widest + around > FChoicesPanel->width())
        FChoicesPanel->setFixedWidth(widest + around);
}

// Re-applies the role colours to the legend squares, bold fonts to the section titles and the
// style's colours to the icons. FLegend.value returns null for a missing square, which is then
// skipped.
void TfmCronologiaPartita::ApplyLooks() {
    const std::pair<QWidget*, TColorAttribute> legend[] = {
        {FLegend.value(0), caOK}, {FLegend.value(1), caKO}, {FLegend.value(2), caNeutral}};
    for (const auto& [square, role] : legend)
        if (square) {
            QPalette palette = square->palette();
            palette.setColor(QPalette::Window, TColorToQColor(RoleColor(role)));
            square->setPalette(palette);
        }
    for (QWidget* title : FTitles) {
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
    }
    UpdateIconColorsForStyle(Images);
}

// Runs once per form, and only after a game is set. It titles and colours the two series after the
// teams and shows the opponents' line only for a DoubleTeam game. It then loads and filters the
// table, and calls EventScrolled itself because the guard suppressed every AfterScroll.
void TfmCronologiaPartita::FirstActionUpdate() {
    if (FFirstAction || !FPartita)
        return;
    FFirstAction = true;
    TQVDbChartSeries* own = dcPoints->Series(0);
    own->Title = FPartita->Team()->GetDescription();
    own->Color = TColor(FPartita->Team()->Jersey_Color());
    TQVDbChartSeries* opponents = dcPoints->Series(1);
    opponents->Active = FPartita->DoubleTeam();
    opponents->Title = FPartita->Opponents()->GetDescription();
    opponents->Color = TColor(FPartita->Opponents()->Jersey_Color());
    {
        // Loaded and filtered before the grid, the panel and the chart read
        // the table once.
        const THourglass hourglass;
        const TDisableControlsGuard quiet(*cdsEvents);
        LoadEventsTable(*cdsEvents, *FPartita);
        // ApplyFilter runs while controls are still disabled, so it skips its own EventScrolled
        // and leaves the single call below to do it.
        ApplyFilter();
    }
    EventScrolled(cdsEvents);
}

// There is nothing to filter before the first load, so quarter clicks and kind changes made before
// then are ignored.
void TfmCronologiaPartita::ApplyFilter() {
    if (!cdsEvents->Active())
        return;
    const THourglass hourglass;
    QListWidgetItem* item = lbQuarters->currentItem();
    // With no current quarter the Id is an empty string.
    const QString quarterId = item ? item->data(Qt::UserRole).toString() : QString();
    const int kind = rgFiltro->ItemIndex();
    {
        // The grid, the panel and the chart follow once, at the end.
        const TDisableControlsGuard quiet(*cdsEvents);
        cdsEvents->SetFilter(ChronologyFilter(
            quarterId, TChronologyKind(kind >= ckImportant && kind <= ckAll ? kind : ckAll)));
        cdsEvents->SetFiltered(true);
        // Moves to the first record that passes the new filter.
        cdsEvents->First();
    }
    // Inside FirstActionUpdate an outer guard keeps controls disabled, so the refresh is left to
    // that caller.
    if (!cdsEvents->ControlsDisabled())
        EventScrolled(cdsEvents);
}

// Resets the selection, then matches the record's team Id against the own team before the
// opponents. The player is looked up only within the matched team. With no game, a closed or empty
// table, or no match, both stay null and their images are cleared and hidden.
void TfmCronologiaPartita::EventScrolled(TDataSet* dataSet) {
    FSelectedTeam = nullptr;
    FSelectedPlayer = nullptr;
    if (FPartita && dataSet->Active() && !dataSet->IsEmpty()) {
        const QString teamId = dataSet->FieldByName(QStringLiteral("IdTeamPlayer"))->AsString();
        if (!teamId.isEmpty() && teamId == FPartita->Team()->Id())
            FSelectedTeam = FPartita->Team();
        else if (!teamId.isEmpty() && teamId == FPartita->Opponents()->Id())
            FSelectedTeam = FPartita->Opponents();
        const QString playerId = dataSet->FieldByName(QStringLiteral("IdPlayer"))->AsString();
        if (FSelectedTeam && !playerId.isEmpty())
            FSelectedPlayer = FSelectedTeam->FindPlayer(playerId);
    }
    // A name from the game file stays inside the game's folder.
    const auto inFolder = [this](const QString& name) {
        return name.isEmpty() ? QString() : ResolveInsideFolder(name, PartitaPath);
    };
    if (FSelectedPlayer) {
        // A player's picture falls back to that player's own placeholder, while a team logo falls
        // back to the fixed 140x140 image that matches imLogo's box.
        LoadPictureOrPlaceholder(inFolder(FSelectedPlayer->Picture()), imPlayer,
                                 FSelectedPlayer->GetNoImagePath());
        imPlayer->show();
    } else {
        imPlayer->SetPicture(QPixmap());
        imPlayer->hide();
    }
    if (FSelectedTeam) {
        LoadImageFile(inFolder(FSelectedTeam->Logo()), imLogo,
                      GetImagesPath() + QStringLiteral("NoImage140X140.jpg"));
        imLogo->show();
    } else {
        imLogo->SetPicture(QPixmap());
        imLogo->hide();
    }
}

// Empty hover text, meaning no point under the mouse, hides the label. Otherwise the label is
// fitted to its text. If it is wider than the chart, up to two passes ask HoverText for lines
// narrowed to room. Example: a label of 520 on a chart of 480 with a widest line of 500 gives room
// 500-40 = 460. ChartHoverPlace then places the label within the chart.
void TfmCronologiaPartita::ShowPointsAt(QPoint pos) {
    QString text = dcPoints->HoverText(pos);
    if (text.isEmpty()) {
        FPoints->hide();
        return;
    }
    FPoints->setText(text);
    FPoints->adjustSize();
    // Wider than the chart (a long team name): the lines fit the chart less
    // the label's frame and margins, the names giving way to the values.
    const QFontMetrics metrics(FPoints->font());
    for (int pass = 0; pass < 2 && FPoints->width() > dcPoints->width(); ++pass) {
        int widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        const int room = widest - (FPoints->width() - dcPoints->width());
        text = dcPoints->HoverText(pos, &metrics, room);
        FPoints->setText(text);
        FPoints->adjustSize();
    }
    FPoints->move(ChartHoverPlace(pos, FPoints->size(), dcPoints->size()));
    FPoints->show();
    FPoints->raise();
}

// Only the chart's viewport is handled: a move updates the hover label and leaving hides it. Every
// event still goes on to TfmBase, so none is consumed here.
bool TfmCronologiaPartita::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dcPoints->viewport()) {
        if (event->type() == QEvent::MouseMove)
            ShowPointsAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            FPoints->hide();
    }
    return TfmBase::eventFilter(watched, event);
}
