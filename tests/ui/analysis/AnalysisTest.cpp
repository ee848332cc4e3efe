// The analysis charts: titles per item and team, the series each item shows,
// minutes from the playing time, the player axis and the chart Print shows.

#include "../../model/scoring/ModelTestSupport.h"

#include "controls/QVDbChart.h"
#include "foundation/QVMultiLanguage.h"
#include "model/CNTypes.h"
#include "model/QVInstantPresentation.h"
#include "platform/rtl/Guards.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "support/DialogsTesting.h"
#include "support/QtMessages.h"
#include "support/TestSupport.h"
#include "ui/analysis/FAnalisi.h"
#include "ui/app/MultiLanguageDefine.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QRadioButton>
#include <QTextDocument>

namespace {

class Analysis : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        TestApp();
        game = MakeGame(2, 2);
        game->SetDoubleTeam(true);
        game->SetDescription("Final");
        TCNPlayer* first = game->Team()->GetPlayers(0);
        first->SetScore(7);
        first->SetPlayed_Time(EncodeTime(0, 12, 30, 0));
        first->SetCounter(scOK_T2, 3);
        first->SetCounter(scKO_T2, 2);
        first->SetCounter(scOK_T1, 1);
        game->Opponents()->GetPlayers(0)->SetCounter(scKO_T3, 9);
    }
    void Open(TCNTeam* team) {
        form = CreateForm<TfmAnalisi>();
        form->SetPartita(game.get());
        form->SetTeam(team);
        form->resize(1000, 600);
        form->show();
    }
    TInstantRef<TCNGame> game;
    std::unique_ptr<TfmAnalisi> form;
};

TEST_F(Analysis, EachItemShowsItsSeriesAndTitle) {
    Open(game->Team());
    EXPECT_EQ(form->windowTitle(), "Final - Home");
    const TCNPlayer* first = game->Team()->GetPlayers(0);
    const struct {
        int Item;
        TQVDbChartSeries* TfmAnalisi::*Shown;
        QString Title;
        double FirstValue;
    } cases[] = {
        {0, &TfmAnalisi::SerieScore, "Final - Home - Score", double(first->Score())},
        {1, &TfmAnalisi::SeriePoints, "Final - Home - Points", 7},
        {2, &TfmAnalisi::SerieTempoGiocato, "Final - Home - Minutes played", 12.5},
    };
    for (const auto& c : cases) {
        form->rgTipo->SetItemIndex(c.Item);
        form->UpdateTeamChart();
        EXPECT_EQ(form->DBChart->Title(), c.Title);
        for (TQVDbChartSeries* series :
             {form->SerieScore, form->SeriePoints, form->SerieTempoGiocato})
            EXPECT_EQ(series->Active, series == form.get()->*c.Shown) << c.Item;
        const auto& points = (form.get()->*c.Shown)->Points();
        ASSERT_EQ(points.size(), 2u);
        EXPECT_NEAR(points[0].Y, c.FirstValue, 1e-6) << c.Item;
    }
    EXPECT_EQ(form->SerieTempoGiocato->Color, clYellow);
}

TEST_F(Analysis, PlayerChartStacksMadeAndMissedShotsUpToTheTeamsMostAttempts) {
    Open(game->Team());
    EXPECT_EQ(form->DbChartPlayers->ValueAxisMax, 5); // 3 made + 2 missed two-pointers
    // Throws are counted on whole numbers.
    EXPECT_TRUE(form->DbChartPlayers->ValueAxisIntegers);
    EXPECT_EQ(form->DbChartPlayers->Title(),
              "Final - Home - " + game->Team()->GetPlayers(0)->GetDescription());
    const struct {
        int Item;
        bool Made, Missed;
    } cases[] = {{0, true, true}, {1, true, false}, {2, false, true}};
    for (const auto& c : cases) {
        form->rgTipoPlayer->SetItemIndex(c.Item);
        form->UpdatePlayerChart();
        EXPECT_EQ(form->SerieMade->Active, c.Made);
        EXPECT_EQ(form->SerieMissed->Active, c.Missed);
    }
    std::vector<double> made;
    for (const auto& point : form->SerieMade->Points())
        made.push_back(point.Y);
    EXPECT_EQ(made, (std::vector<double>{1, 3, 0}));
    // Another player: his (empty) bars, the axis kept.
    form->rgTipoPlayer->SetItemIndex(0);
    form->UpdatePlayerChart();
    form->exPlayers->Next();
    for (const auto& point : form->SerieMade->Points())
        EXPECT_EQ(point.Y, 0);
    EXPECT_EQ(form->DbChartPlayers->Title(),
              "Final - Home - " + game->Team()->GetPlayers(1)->GetDescription());
    EXPECT_EQ(form->DbChartPlayers->ValueAxisMax, 5);
}

TEST_F(Analysis, OpponentsTitleBothChartsAndAnAxisWithoutShotsRunsToOne) {
    for (int i = 0; i < game->Opponents()->PlayersCount(); ++i)
        game->Opponents()->GetPlayers(i)->SetCounter(scKO_T3, 0);
    Open(game->Opponents());
    EXPECT_TRUE(form->DBChart->Title().startsWith("Final - Away - "));
    EXPECT_TRUE(form->DbChartPlayers->Title().startsWith("Final - Away - "));
    EXPECT_EQ(form->DbChartPlayers->ValueAxisMax, 1);

    auto empty = CreateCNObject<TCNTeam>();
    empty->SetDescription("Nobody");
    form.reset();
    Open(empty.get());
    EXPECT_EQ(form->DbChartPlayers->ValueAxisMax, 1);
    EXPECT_EQ(form->DbChartPlayers->Title(), "Final - Nobody - ");
}

TEST_F(Analysis, PrintPreviewsTheShownPagesChart) {
    Open(game->Team());
    EXPECT_EQ(form->PrintedChart(), form->DBChart);
    form->pcAnalisi->SetActivePage(form->tsPlayers);
    EXPECT_EQ(form->PrintedChart(), form->DbChartPlayers);
    TScriptedDialogsScope dialogs;
    dialogs->RunForm(QString(), mrCancel);
    form->acPrint->Execute();
    EXPECT_TRUE(dialogs->AllAnswered());
}

// The second item shows the players' points: its text and the chart's title
// say so in every language.
TEST_F(Analysis, PointsItemIsCalledPointsInEveryLanguage) {
    const QString shipped = QStringLiteral(COURTNOTE_SOURCE_DIR "/resources/TrxRepository/");
    const struct {
        TAppLanguage Language;
        const char* Points;
    } cases[] = {
        {mlEnglish, "Points"}, {mlItalian, "Punti"}, {mlGerman, "Punkte"},
        {mlSpanish, "Puntos"}, {mlFrench, "Points"}, {mlPortuguese, "Pontos"},
    };
    const TScopeExit english([] { InitMultiLanguage(QString(), mlEnglish, false, mlEnglish); });
    for (const auto& c : cases) {
        SCOPED_TRACE(AppLanguageCode(c.Language).toStdString());
        InitMultiLanguage(shipped, c.Language, false, mlEnglish);
        RegisterTranslatableClasses();
        Open(game->Team());
        form->rgTipo->Button(1)->click();
        EXPECT_EQ(form->rgTipo->Button(1)->text(), QString::fromUtf8(c.Points));
        EXPECT_TRUE(form->SeriePoints->Active);
        EXPECT_EQ(form->DBChart->Title(), "Final - Home - " + QString::fromUtf8(c.Points));
        form.reset();
    }
}

// Every item of both pages, on a team with points and on one with none, and
// the dialog's end: no axis is given a range Qt refuses (NaN), and the team
// chart's title stands left of the chart's middle.
TEST_F(Analysis, EveryChartKeepsValidAxisRangesAndTheTeamTitleStandsLeft) {
    for (TCNTeam* team : {game->Team(), game->Opponents()}) {
        SCOPED_TRACE(team->GetDescription().toStdString());
        const TQtMessages messages;
        Open(team);
        for (int item = 0; item < 3; ++item) {
            form->rgTipo->Button(item)->click();
            form->rgTipoPlayer->Button(item)->click();
        }
        const QGraphicsSimpleTextItem* title = form->DBChart->LeftTitleItem();
        ASSERT_TRUE(title);
        EXPECT_TRUE(title->isVisible());
        EXPECT_TRUE(form->DBChart->chart()->title().isEmpty());
        const QRectF plot = form->DBChart->chart()->plotArea();
        EXPECT_LT(title->mapToScene(title->boundingRect()).boundingRect().left(), plot.left());
        EXPECT_LE(title->mapToScene(title->boundingRect()).boundingRect().bottom(), plot.top());
        form.reset();
        EXPECT_EQ(messages.Texts().filter("invalid range"), QStringList())
            << messages.Texts().join('\n').toStdString();
    }
}

// Names from the game file are shown as written: in the caption, the chart's
// title and its player names.
TEST_F(Analysis, NamesShowAsWrittenInTheCharts) {
    const auto shown = [](const QString& html) {
        QTextDocument document;
        document.setHtml(html);
        return document.toPlainText();
    };
    game->Team()->SetDescription("R&D <Lions>");
    game->Team()->GetPlayers(0)->SetDescription("<script>x</script>");
    const QString player = game->Team()->GetPlayers(0)->GetDescription();
    Open(game->Team());
    EXPECT_EQ(form->windowTitle(), "Final - R&D <Lions>");
    // The team chart's title stands on the left, a plain text item of its own.
    ASSERT_TRUE(form->DBChart->LeftTitleItem());
    EXPECT_EQ(form->DBChart->LeftTitleItem()->text(), "Final - R&D <Lions> - Score");
    QStringList categories;
    for (QAbstractAxis* axis : form->DBChart->chart()->axes(Qt::Vertical))
        if (auto* bars = qobject_cast<QBarCategoryAxis*>(axis))
            for (const QString& category : bars->categories())
                categories << shown(category);
    EXPECT_TRUE(categories.contains(player)) << categories.join(", ").toStdString();
    EXPECT_EQ(shown(form->DbChartPlayers->chart()->title()), "Final - R&D <Lions> - " + player);
}

} // namespace

namespace {

// A team name as long as the editor takes on a narrow chart: the team chart's
// title fits the chart and still says which chart it is.
TEST_F(Analysis, ALongTeamNameGivesWayToTheKindOfChartInTheTitle) {
    const QString name = QString("Associazione Sportiva Dilettantistica Pallacanestro Giovanile "
                                 "della Valle del Fiume Azzurro Eagles");
    ASSERT_EQ(name.size(), 98);
    game->Team()->SetDescription(name);
    Open(game->Team());
    // Narrow enough, in a large enough font, for the name to need cutting.
    form->resize(form->width() - form->DBChart->width() + 220, 600);
    QFont large = form->DBChart->font();
    large.setPixelSize(24);
    form->DBChart->setFont(large);
    QCoreApplication::processEvents();
    const QGraphicsSimpleTextItem* title = form->DBChart->LeftTitleItem();
    ASSERT_TRUE(title);
    EXPECT_EQ(form->DBChart->Title(), "Final - " + name + " - Score");
    // The whole title would not fit the chart.
    ASSERT_GT(QFontMetrics(title->font()).horizontalAdvance(form->DBChart->Title()),
              form->DBChart->width());
    EXPECT_TRUE(title->text().startsWith("Final - Assoc")) << title->text().toStdString();
    EXPECT_TRUE(title->text().endsWith(" - Score")) << title->text().toStdString();
    const QRectF place = title->mapToScene(title->boundingRect()).boundingRect();
    EXPECT_LE(place.right(), form->DBChart->width());
}

} // namespace
