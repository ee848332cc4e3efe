// The events history: the events table and its running score, the filter, the
// place of events on the time axis, the hover text of the game flow, and the
// dialog's selection, pictures and chart.

#include "../../model/scoring/ModelTestSupport.h"

#include "controls/QVDbChart.h"
#include "platform/db/DBClient.h"
#include "platform/os/Folders.h"
#include "platform/rtl/Guards.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "support/QtMessages.h"
#include "support/StyleGuard.h"
#include "support/TestSupport.h"
#include "ui/analysis/CNChronology.h"
#include "ui/analysis/FCronologiaPartita.h"
#include "ui/app/FBase.h"

#include <QCategoryAxis>
#include <QChart>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QValueAxis>

#include <cmath>

namespace {

const QString FixtureFile = QStringLiteral(COURTNOTE_FIXTURES_DIR "/model/fixture.cngame");

class Chronology : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        game = MakeGame(3, 3);
        game->SetDoubleTeam(true);
        game->Team()->SetId("OWN");
        game->Opponents()->SetId("OPP");
        game->SetRegular_quarter_count(4);
        game->SetRegular_Quarter_Duration(10);
        game->SetDate_Time(EncodeDateTime(2026, 3, 7, 18, 0, 0, 0));
        game->CreateEventTypes();
        while (game->QuartersCount() < 2)
            game->NewQuarter();
        first = game->GetQuarters(0);
        second = game->GetQuarters(1);
    }

    // An event as a game file holds it; increment < -1: none given.
    TCNEvent* Add(const QString& type, const QString& team, const QString& player,
                  const TCNQuarter* quarter, int eventTime, int increment = -2,
                  const QString& quarterId = QString()) {
        TInstantRef<TCNEvent> event = CreateCNObject<TCNEvent>();
        event->SetIdTipo(type);
        event->SetIdTeamPlayer(team);
        event->SetIdPlayer(player);
        event->SetIdGameTime(quarter ? quarter->Id() : quarterId);
        event->SetEventTime(eventTime);
        if (increment >= -1)
            TCNEvent::AddIntProperty(event.get(), "Incremento", increment);
        game->AddEvent(event.get());
        return event.release();
    }

    std::vector<std::pair<int, int>> Totals(TDataSet& table) {
        std::vector<std::pair<int, int>> totals;
        for (table.First(); !table.Eof(); table.Next())
            totals.emplace_back(table.FieldByName("TeamTotalPoints")->AsInteger(),
                                table.FieldByName("OpponentsTotalPoints")->AsInteger());
        return totals;
    }

    TInstantRef<TCNGame> game;
    TCNQuarter* first = nullptr;
    TCNQuarter* second = nullptr;
};

TEST_F(Chronology, EventsLieOnTheGamesTimeAxis) {
    const auto quarter = [](int number, bool extra) {
        TInstantRef<TCNQuarter> q = CreateCNObject<TCNQuarter>();
        q->SetNumber(number);
        q->SetExtratime(extra);
        return q;
    };
    game->SetExtratime_Duration(5);
    const struct {
        int Number;
        bool Extra;
        int EventTime;
        qint64 Seconds;
    } cases[] = {
        {1, false, 0, 0},   {3, false, 100, 1300}, {4, false, 600, 2400},
        {5, true, 0, 2400}, {6, true, 0, 2700},    {6, true, 30, 2730},
    };
    for (const auto& c : cases) {
        const auto q = quarter(c.Number, c.Extra);
        EXPECT_EQ(ChronologySeconds(*game, q.get(), c.EventTime), c.Seconds)
            << c.Number << " " << c.EventTime;
        EXPECT_NEAR(ChronologyDateTime(*game, q.get(), c.EventTime),
                    game->Date_Time() + c.Seconds / 86400.0, 1e-9);
    }
    // A quarter the game lacks: only the time into it counts.
    EXPECT_EQ(ChronologySeconds(*game, nullptr, 42), 42);
}

TEST_F(Chronology, FilterKeepsAQuartersEventsOfTheChosenKind) {
    EXPECT_EQ(ChronologyFilter("2T", ckPositive), "IdGameTime = '2T'and Category = 1");
    EXPECT_EQ(ChronologyFilter("2T", ckNegative), "IdGameTime = '2T'and Category = 2");
    EXPECT_EQ(ChronologyFilter("2T", ckImportant),
              "IdGameTime = '2T'and ((Category = 1) or (Category = 2))");
    EXPECT_EQ(ChronologyFilter("2T", ckAll), "IdGameTime = '2T'");
    // A quote of the Id is doubled.
    EXPECT_EQ(ChronologyFilter("1'T", ckPositive), "IdGameTime = '1''T'and Category = 1");

    Add("OK_T2", "OWN", "1", first, 10, 1);          // positive
    Add("KO_T2", "OPP", "1", second, 20, 1);         // negative
    Add("OK_T3", "OWN", "2", second, 30, 1);         // positive
    Add("STATUS_GIOCATORE", "OWN", "2", second, 40); // generic
    TClientDataSet table;
    LoadEventsTable(table, *game);
    const struct {
        TChronologyKind Kind;
        std::vector<QString> Types;
    } cases[] = {
        {ckPositive, {"OK_T3"}},
        {ckNegative, {"KO_T2"}},
        {ckAll, {"KO_T2", "OK_T3", "STATUS_GIOCATORE"}},
    };
    for (const auto& c : cases) {
        table.SetFilter(ChronologyFilter(second->Id(), c.Kind));
        table.SetFiltered(true);
        std::vector<QString> types;
        for (table.First(); !table.Eof(); table.Next())
            types.push_back(table.FieldByName("IdTipo")->AsString());
        EXPECT_EQ(types, c.Types) << int(c.Kind);
    }
}

TEST_F(Chronology, RunningScoreComesFromTheEventsWithUndoAndForeignQuarters) {
    Add("OK_T1", "OWN", "1", first, 5, 1);
    Add("OK_T3", "OPP", "2", first, 10, 1);
    Add("OK_T2", "OWN", "1", second, 15, 1);
    Add("OK_T2", "OWN", "1", second, 16, -1); // the undo of the one before
    Add("KO_T2", "OPP", "1", second, 20, 1);
    Add("OK_T2", "XYZ", "1", second, 25, 1);        // a team not in the game
    Add("OK_T2", "OPP", "3", nullptr, 30, 1, "9T"); // a quarter not in the game
    const int quarters = game->QuartersCount();
    TClientDataSet table;
    LoadEventsTable(table, *game);
    ASSERT_EQ(table.Fields().Count(), 25);
    EXPECT_EQ(table.Fields()[24]->FieldName(), "DateTimeCalc");
    EXPECT_EQ(Totals(table), (std::vector<std::pair<int, int>>{
                                 {1, 0}, {1, 3}, {3, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 5}}));
    table.Last();
    // The foreign quarter's event: no quarter text, its time only.
    EXPECT_EQ(table.FieldByName("TempoAsString")->AsString(), "00:30");
    EXPECT_NEAR(table.FieldByName("DateTimeCalc")->AsDateTime(), game->Date_Time() + 30 / 86400.0,
                1e-9);
    EXPECT_EQ(table.FieldByName("PropName")->AsString(), "Incremento");
    EXPECT_EQ(table.FieldByName("Category")->AsInteger(), 1);
    EXPECT_EQ(table.FieldByName("TipoEventoAsString")->DisplayLabel(), "Event type");
    // Nothing of the game changed.
    EXPECT_EQ(game->EventsCount(), 7);
    EXPECT_EQ(game->QuartersCount(), quarters);
}

TEST_F(Chronology, FixtureGameEndsAtTheTeamsPointsWithOrWithoutTheMap) {
    for (bool map : {true, false}) {
        auto fixture = CreateCNObject<TCNGame>();
        fixture->LoadFromFile(FixtureFile);
        fixture->SetUseShootingMap(map);
        fixture->SetUseShootingMap_Opponents(map);
        fixture->RecalcScores();
        ASSERT_GT(fixture->Team()->Points() + fixture->Opponents()->Points(), 0);
        TClientDataSet table;
        LoadEventsTable(table, *fixture);
        table.Last();
        EXPECT_EQ(table.FieldByName("TeamTotalPoints")->AsInteger(), fixture->Team()->Points())
            << map;
        EXPECT_EQ(table.FieldByName("OpponentsTotalPoints")->AsInteger(),
                  fixture->Opponents()->Points())
            << map;
    }
}

TEST(ChronologyHover, ShowsTheLastPointLeftOfTheCursorPerSeries) {
    const std::vector<TQVDbChartSeries::TPoint> own = {{10, 2, "1T 00:10"}, {20, 4, "1T 00:20"}};
    const std::vector<TQVDbChartSeries::TPoint> opponents = {{15, 3, "1T 00:15"}};
    const std::vector<TChartHoverSeries> series = {{"Home", &own}, {"Away", &opponents}};
    const struct {
        double X;
        QString Text;
    } cases[] = {
        {5, ""},                                // left of every first point
        {12, "1T 00:10\nHome:   2"},            // left of the second series' first
        {17, "1T 00:15\nHome:   2\nAway:   3"}, // the label of the latest point
        {20, "1T 00:15\nHome:   2\nAway:   3"}, // strictly left of the cursor
        {99, "1T 00:20\nHome:   4\nAway:   3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChartHoverText(series, c.X), c.Text) << c.X;
}

TEST(ChronologyHover, LabelFlipsAtTheChartsEdges) {
    const QSize chart(200, 100), label(50, 20);
    EXPECT_EQ(ChartHoverPlace({10, 10}, label, chart), QPoint(20, 20));
    EXPECT_EQ(ChartHoverPlace({180, 10}, label, chart), QPoint(115, 20));
    EXPECT_EQ(ChartHoverPlace({10, 90}, label, chart), QPoint(20, 55));
    EXPECT_EQ(ChartHoverPlace({180, 90}, label, chart), QPoint(115, 55));
    // Too wide (too tall) for the room left of (above) the cursor: inside all the same.
    EXPECT_EQ(ChartHoverPlace({60, 10}, {150, 20}, chart), QPoint(0, 20));
    EXPECT_EQ(ChartHoverPlace({10, 40}, {50, 60}, chart), QPoint(20, 0));
    // Larger than the chart: its left and top edges show.
    EXPECT_EQ(ChartHoverPlace({100, 50}, {300, 200}, chart), QPoint(0, 0));
}

class ChronologyForm : public Chronology {
protected:
    void SetUp() override {
        Chronology::SetUp();
        TestApp();
        ASSERT_TRUE(root.isValid());
        folder = root.path() + "/Game/";
        QDir().mkpath(folder);
    }
    void Open() {
        form = CreateForm<TfmCronologiaPartita>();
        form->PartitaPath = folder;
        form->SetPartita(game.get());
        form->resize(1415, 768);
        form->show();
        ASSERT_TRUE(form->FirstAction());
    }
    static void WritePicture(const QString& fileName, QColor color) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(fileName, "PNG"));
    }
    QTemporaryDir root;
    QString folder;
    std::unique_ptr<TfmCronologiaPartita> form;
};

TEST_F(ChronologyForm, QuarterChoiceRedrawsTheFlowAtWholeGameTotals) {
    Add("OK_T2", "OWN", "1", first, 10, 1);
    Add("OK_T3", "OPP", "1", first, 20, 1);
    Add("OK_T1", "OWN", "2", second, 30, 1);
    Add("OK_T2", "OPP", "2", second, 40, 1);
    Open();
    EXPECT_EQ(form->cdsEvents->Filter(), ChronologyFilter(first->Id(), ckImportant));
    EXPECT_EQ(form->dcPoints->Series(0)->Title, "Home");
    ASSERT_EQ(form->dcPoints->Series(0)->Points().size(), 2u);

    form->lbQuarters->SetItemIndex(1);
    form->rgFiltro->SetItemIndex(ckPositive);
    form->ApplyFilter();
    EXPECT_EQ(form->cdsEvents->Filter(),
              QString("IdGameTime = '%1'and Category = 1").arg(second->Id()));
    const auto& own = form->dcPoints->Series(0)->Points();
    const auto& opponents = form->dcPoints->Series(1)->Points();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].Y, 3); // 2 of the first quarter + 1
    EXPECT_EQ(own[1].Y, 3);
    EXPECT_EQ(opponents[1].Y, 5);
    EXPECT_TRUE(form->dcPoints->Series(1)->Active);
    // The time axis names the quarter shown.
    QStringList texts;
    for (QAbstractAxis* axis : form->dcPoints->chart()->axes(Qt::Horizontal))
        if (auto* categories = qobject_cast<QCategoryAxis*>(axis))
            texts << categories->categoriesLabels();
    EXPECT_EQ(texts, QStringList{second->GetDescription()});
}

TEST_F(ChronologyForm, SingleTeamGameDrawsOnlyTheOwnLine) {
    game->SetDoubleTeam(false);
    Add("OK_T2", "OWN", "1", first, 10, 1);
    Open();
    EXPECT_TRUE(form->dcPoints->Series(0)->Active);
    EXPECT_FALSE(form->dcPoints->Series(1)->Active);
}

TEST_F(ChronologyForm, SelectedEventShowsItsPlayerAndTeamOnlyWhenInTheGame) {
    WritePicture(folder + "photo.png", Qt::green);
    WritePicture(root.path() + "/outside.png", Qt::red);
    game->Team()->FindPlayer("1")->SetPicture("photo.png");
    game->Team()->SetLogo("../outside.png");
    Add("OK_T2", "OWN", "1", first, 10, 1);
    Add("OK_T2", "OWN", "9", first, 20, 1); // a player not in the roster
    Add("OK_T2", "XYZ", "1", first, 30, 1); // a team not in the game
    Open();
    form->cdsEvents->First();
    EXPECT_EQ(form->SelectedPlayer(), game->Team()->FindPlayer("1"));
    EXPECT_FALSE(form->imPlayer->isHidden());
    EXPECT_EQ(form->imPlayer->Picture().toImage().pixelColor(0, 0), QColor(Qt::green));
    // The logo's name leads out of the game's folder: the placeholder, never that file.
    EXPECT_FALSE(form->imLogo->isHidden());
    const QPixmap logo = form->imLogo->Picture();
    EXPECT_TRUE(logo.isNull() || logo.toImage().pixelColor(0, 0) != QColor(Qt::red));

    form->cdsEvents->Next();
    EXPECT_EQ(form->SelectedTeam(), game->Team());
    EXPECT_EQ(form->SelectedPlayer(), nullptr);
    EXPECT_TRUE(form->imPlayer->isHidden());
    EXPECT_FALSE(form->imLogo->isHidden());

    form->cdsEvents->Next();
    EXPECT_EQ(form->SelectedTeam(), nullptr);
    EXPECT_TRUE(form->imPlayer->isHidden());
    EXPECT_TRUE(form->imLogo->isHidden());
}

TEST_F(ChronologyForm, APlayerWithoutPhotoShowsThePlaceholderOfHisSex) {
    // The placeholders are the program's, in its images folder.
    SetProgramFolder(StagePath("bin"));
    const TScopeExit back([] { SetProgramFolder(QString()); });
    game->Team()->FindPlayer("1")->SetPicture("");
    game->Team()->FindPlayer("1")->SetSex("F");
    Add("OK_T2", "OWN", "1", first, 10, 1);
    Open();
    form->cdsEvents->First();
    ASSERT_EQ(form->SelectedPlayer(), game->Team()->FindPlayer("1"));
    const QImage shown = form->imPlayer->Picture().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), form->imPlayer->size() * shown.devicePixelRatio());
    // Something drawn, not one flat colour.
    const QColor corner = shown.pixelColor(0, 0);
    bool drawn = false;
    for (int y = 0; y < shown.height() && !drawn; y += 4)
        for (int x = 0; x < shown.width() && !drawn; x += 4)
            drawn = shown.pixelColor(x, y) != corner;
    EXPECT_TRUE(drawn);
}

TEST_F(ChronologyForm, HoverLabelHidesOutsideTheAxes) {
    Add("OK_T2", "OWN", "1", first, 10, 1);
    Add("OK_T2", "OWN", "1", first, 500, 1);
    Open();
    form->rgFiltro->SetItemIndex(ckAll);
    form->ApplyFilter();
    const QRectF plot = form->dcPoints->chart()->plotArea();
    const QPoint inside = form->dcPoints->mapFromScene(
        form->dcPoints->chart()->mapToScene(QPointF(plot.right() - 2, plot.center().y())));
    form->ShowPointsAt(inside);
    EXPECT_TRUE(form->PointsLabel()->isVisible());
    EXPECT_TRUE(form->PointsLabel()->text().contains("Home:   2"))
        << form->PointsLabel()->text().toStdString();
    form->ShowPointsAt(QPoint(1, 1));
    EXPECT_FALSE(form->PointsLabel()->isVisible());
}

// A quote in a quarter's Id (1'T) is a text of the filter like any other.
TEST_F(ChronologyForm, AQuoteInAQuartersIdShowsThatQuartersEvents) {
    first->SetId("1'T");
    Add("OK_T2", "OWN", "1", first, 10, 1);
    Add("OK_T3", "OWN", "1", second, 20, 1);
    ASSERT_NO_THROW(Open());
    ASSERT_EQ(form->cdsEvents->RecordCount(), 1);
    form->cdsEvents->First();
    EXPECT_EQ(form->cdsEvents->FieldByName("IdGameTime")->AsString(), "1'T");
    EXPECT_EQ(form->dcPoints->Series(0)->Points().size(), 1u);
}

// Every quarter of the fixture game and a quarter without events, in every
// kind of events: the axes keep ranges Qt accepts (no NaN).
TEST_F(ChronologyForm, FlowAxesKeepValidRangesOnEveryQuarterAndKind) {
    Add("OK_T2", "OWN", "1", first, 10, 1); // the second quarter stays empty
    auto fixture = CreateCNObject<TCNGame>();
    fixture->LoadFromFile(FixtureFile);
    for (TCNGame* shown : {fixture.get(), game.get()}) {
        SCOPED_TRACE(shown == game.get() ? "empty quarter" : "fixture");
        const TQtMessages messages;
        form = CreateForm<TfmCronologiaPartita>();
        form->PartitaPath = folder;
        form->SetPartita(shown);
        form->resize(1415, 768);
        form->show();
        QCoreApplication::processEvents();
        for (int quarter = 0; quarter < form->lbQuarters->Count(); ++quarter)
            for (int kind = ckImportant; kind <= ckAll; ++kind) {
                form->lbQuarters->SetItemIndex(quarter);
                form->rgFiltro->SetItemIndex(kind);
                form->ApplyFilter();
                QCoreApplication::processEvents();
                for (QAbstractAxis* axis : form->dcPoints->chart()->axes())
                    if (auto* values = qobject_cast<QValueAxis*>(axis)) {
                        EXPECT_TRUE(std::isfinite(values->min()) && std::isfinite(values->max()) &&
                                    values->min() < values->max())
                            << quarter << " " << kind << " " << values->min() << " "
                            << values->max();
                    }
            }
        form.reset();
        EXPECT_EQ(messages.Texts().filter("invalid range"), QStringList())
            << messages.Texts().join('\n').toStdString();
    }
}

// The value axis of the game flow, and the texts of its time axis.
struct TFlowAxes {
    double Min = 0, Max = 0, TickInterval = 0;
    double XMin = 0, XMax = 0;
    QStringList Quarters;
};
TFlowAxes FlowAxes(const TQVDbChart* chart) {
    TFlowAxes axes;
    for (QAbstractAxis* axis : chart->chart()->axes(Qt::Vertical))
        if (auto* values = qobject_cast<QValueAxis*>(axis)) {
            axes.Min = values->min();
            axes.Max = values->max();
            axes.TickInterval = values->tickInterval();
        }
    for (QAbstractAxis* axis : chart->chart()->axes(Qt::Horizontal))
        if (auto* categories = qobject_cast<QCategoryAxis*>(axis)) {
            axes.XMin = categories->min();
            axes.XMax = categories->max();
            axes.Quarters = categories->categoriesLabels();
        }
    return axes;
}

void PressKey(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// The own team went from 6 to 14 in the second quarter, the opponents from 0
// to 5: the axis shows both lines, ticking on whole points, and the arrow
// keys choose quarters as a click does.
TEST_F(ChronologyForm, FlowAxisSpansEveryLineOnWholePointsAndArrowKeysChooseTheQuarter) {
    Add("OK_T3", "OWN", "1", first, 10, 1);
    Add("OK_T3", "OWN", "1", first, 20, 1);
    Add("OK_T2", "OWN", "1", second, 30, 1);
    Add("OK_T2", "OPP", "1", second, 40, 1);
    Add("OK_T3", "OWN", "2", second, 50, 1);
    Add("OK_T3", "OPP", "2", second, 60, 1);
    Add("OK_T3", "OWN", "2", second, 70, 1);
    Open();
    form->lbQuarters->setFocus();
    PressKey(form->lbQuarters, Qt::Key_Down);
    EXPECT_EQ(form->cdsEvents->Filter(), ChronologyFilter(second->Id(), ckImportant));
    TFlowAxes axes = FlowAxes(form->dcPoints);
    EXPECT_EQ(axes.Quarters, QStringList{second->GetDescription()});
    EXPECT_LE(axes.Min, 0);
    EXPECT_GE(axes.Max, 14);
    EXPECT_LE(axes.Max, 16);
    EXPECT_GE(axes.TickInterval, 1);
    EXPECT_EQ(axes.TickInterval, std::round(axes.TickInterval));
    // The grid follows the key too.
    form->cdsEvents->First();
    EXPECT_EQ(form->cdsEvents->FieldByName("IdGameTime")->AsString(), second->Id());

    PressKey(form->lbQuarters, Qt::Key_Up);
    EXPECT_EQ(form->cdsEvents->Filter(), ChronologyFilter(first->Id(), ckImportant));
    axes = FlowAxes(form->dcPoints);
    EXPECT_EQ(axes.Quarters, QStringList{first->GetDescription()});
    EXPECT_LE(axes.Min, 0);
    EXPECT_GE(axes.Max, 6);
}

// One event: a real stretch of time and of points, both teams' points shown.
TEST_F(ChronologyForm, OneEventGameShowsBothTeamsOnRealAxes) {
    Add("OK_T2", "OWN", "1", first, 10, 1);
    Open();
    const TFlowAxes axes = FlowAxes(form->dcPoints);
    EXPECT_LT(axes.XMin, axes.XMax);
    EXPECT_EQ(axes.Quarters, QStringList{first->GetDescription()});
    EXPECT_LE(axes.Min, 0);
    EXPECT_GE(axes.Max, 2);
    const QList<QAbstractSeries*> lines = form->dcPoints->chart()->series();
    ASSERT_EQ(lines.size(), 2);
    for (QAbstractSeries* line : lines) {
        auto* points = qobject_cast<QLineSeries*>(line);
        ASSERT_NE(points, nullptr);
        EXPECT_EQ(points->count(), 1);
        EXPECT_TRUE(points->pointsVisible());
    }
}

// A clock corrected after an event puts the next event earlier: the line
// runs in time order and the hover finds the point left of the cursor.
TEST_F(ChronologyForm, FlowRunsInTimeOrderAfterAClockCorrection) {
    Add("OK_T2", "OWN", "1", first, 100, 1); // 2 points at 01:40
    Add("OK_T3", "OWN", "1", first, 50, 1);  // then 5 points at 00:50
    Open();
    std::vector<double> xs;
    for (const auto& point : form->dcPoints->Series(0)->Points())
        xs.push_back(point.X);
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_LT(xs[0], xs[1]);
    auto* line = qobject_cast<QLineSeries*>(form->dcPoints->chart()->series().value(0));
    ASSERT_NE(line, nullptr);
    EXPECT_LT(line->at(0).x(), line->at(1).x());
    // Between the two: the 00:50 point.
    const double between = ChronologyDateTime(*game, first, 75);
    const QPointF inChart = form->dcPoints->chart()->mapToPosition(QPointF(between, 1), line);
    form->ShowPointsAt(form->dcPoints->mapFromScene(form->dcPoints->chart()->mapToScene(inChart)));
    EXPECT_TRUE(form->PointsLabel()->isVisible());
    EXPECT_TRUE(form->PointsLabel()->text().contains("Home:   5"))
        << form->PointsLabel()->text().toStdString();
}

// Team names from the game file are texts, not markup, in the legend, the
// title and the hover label.
TEST_F(ChronologyForm, TeamNamesShowAsWritten) {
    const auto shown = [](const QString& html) {
        QTextDocument document;
        document.setHtml(html);
        return document.toPlainText();
    };
    game->Team()->SetDescription("R&D <Lions>");
    game->Opponents()->SetDescription("<script>x</script>");
    Add("OK_T2", "OWN", "1", first, 10, 1);
    Add("OK_T2", "OPP", "1", first, 20, 1);
    Open();
    QStringList legend;
    for (const QLegendMarker* marker : form->dcPoints->chart()->legend()->markers())
        legend << shown(marker->label());
    EXPECT_EQ(legend, QStringList({"R&D <Lions>", "<script>x</script>"}));
    const QRectF plot = form->dcPoints->chart()->plotArea();
    form->ShowPointsAt(form->dcPoints->mapFromScene(
        form->dcPoints->chart()->mapToScene(QPointF(plot.right() - 2, plot.center().y()))));
    const QLabel* label = form->PointsLabel();
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->text().contains("R&D <Lions>:   2")) << label->text().toStdString();
    EXPECT_TRUE(label->text().contains("\n<script>x</script>:   ")) << label->text().toStdString();
}

// On a laptop's 1366 pixels the maximised history shrinks only as far as it
// must to fit: its texts stay near the program's size.
TEST_F(ChronologyForm, TextsStayReadableOnALaptopScreen) {
    const struct {
        int Width;
        int MinPPI, MaxPPI;
    } cases[] = {{1920, 96, 96}, {1366, 90, 93}, {2560, 128, 128}};
    TMonitorScaleSource previous;
    bool replacedOnce = false;
    const TScopeExit back([&previous] { SetMonitorScaleSource(std::move(previous)); });
    for (const auto& c : cases) {
        // A monitor of that width at 96 pixels per inch.
        TMonitorScaleSource source = [width = c.Width](QWidget*, double& dpi, double& widthFactor,
                                                       double& ratio) {
            dpi = 1;
            widthFactor = ratio = width / 1920.0;
        };
        TMonitorScaleSource replaced = SetMonitorScaleSource(std::move(source));
        if (!replacedOnce)
            previous = std::move(replaced);
        replacedOnce = true;
        Open();
        EXPECT_GE(form->CurrentPPI(), c.MinPPI) << c.Width;
        EXPECT_LE(form->CurrentPPI(), c.MaxPPI) << c.Width;
        form.reset();
    }
}

// The filter's choices read whole beside their indicators at the program's
// font and at the largest of the font page; the column keeps its designed
// width while they fit in it.
TEST_F(ChronologyForm, FilterChoicesFitTheirColumnAtEveryFontSize) {
    const TAppFontGuard restore;
    // A monitor of the designed width: the form keeps its designed sizes.
    TMonitorScaleSource previous =
        SetMonitorScaleSource([](QWidget*, double& dpi, double& widthFactor, double& ratio) {
            dpi = widthFactor = ratio = 1;
        });
    const TScopeExit back([&previous] { SetMonitorScaleSource(std::move(previous)); });
    const QFont program = QApplication::font();
    for (const int size : {0, 16}) {
        SCOPED_TRACE(size);
        QFont font = program;
        if (size > 0)
            font.setPixelSize(size);
        QApplication::setFont(font);
        Open();
        QCoreApplication::processEvents();
        auto* filter = form->findChild<TRadioGroup*>("rgFiltro");
        ASSERT_TRUE(filter);
        for (int i = 0; const QRadioButton* button = filter->Button(i); ++i) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect text =
                button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
            EXPECT_LE(text.left() + button->fontMetrics().horizontalAdvance(button->text()),
                      button->width())
                << button->text().toStdString();
        }
        if (size == 0) {
            EXPECT_EQ(form->findChild<QWidget*>("pnlChoices")->width(), 195);
        }
        form.reset();
    }
}

} // namespace

namespace {

// A team name as long as the editor takes: the hover label stays inside the
// chart and shows the team's value, the name cut at its end.
TEST_F(ChronologyForm, ALongTeamNameKeepsTheValueInTheHoverLabel) {
    const QString name = QString("Associazione Sportiva Dilettantistica Pallacanestro Giovanile "
                                 "della Valle del Fiume Azzurro Eagles");
    ASSERT_EQ(name.size(), 98);
    game->Team()->SetDescription(name);
    Add("OK_T2", "OWN", "1", first, 10, 1);
    Add("OK_T2", "OPP", "1", first, 20, 1);
    Open();
    // Narrow enough for the name to need cutting in the test's font.
    form->resize(form->width() - form->dcPoints->width() + 220, 700);
    QCoreApplication::processEvents();
    const QLabel* label = form->PointsLabel();
    // The whole line would not fit the chart.
    ASSERT_GT(label->fontMetrics().horizontalAdvance(name + ":   2"), form->dcPoints->width());
    const QRectF plot = form->dcPoints->chart()->plotArea();
    for (const double x : {plot.center().x(), plot.right() - 2}) {
        form->ShowPointsAt(form->dcPoints->mapFromScene(
            form->dcPoints->chart()->mapToScene(QPointF(x, plot.center().y()))));
        ASSERT_TRUE(label->isVisible()) << x;
        EXPECT_TRUE(QRect(QPoint(0, 0), form->dcPoints->size()).contains(label->geometry()))
            << x << " " << label->geometry().width() << " " << form->dcPoints->width();
        const QStringList lines = label->text().split('\n');
        ASSERT_GE(lines.size(), 2);
        EXPECT_TRUE(lines[1].startsWith("Associazione Sportiva")) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8("…:   2"))) << lines[1].toStdString();
    }
}

} // namespace
