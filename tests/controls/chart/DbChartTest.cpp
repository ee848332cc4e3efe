// The data-aware chart: series read from their data sets and drawn again on
// every change, and the print preview printing a page to PDF.

#include "controls/QVDbChart.h"
#include "foundation/QVMultiLanguage.h"
#include "platform/db/DBClient.h"
#include "platform/rtl/Guards.h"
#include "support/DialogsTesting.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGraphicsSimpleTextItem>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextDocument>
#include <QValueAxis>

#include <cmath>

namespace {

class TDbChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Called before the data set and the chart are built, so each test starts with the
        // application set up.
        TestApp();
        // Fields are defined first; CreateDataSet below turns these definitions into the open,
        // empty data set that the appends need.
        Players.FieldDefs().Add("Description", ftString, 40);
        Players.FieldDefs().Add("Score", ftInteger);
        Players.FieldDefs().Add("OK_T2", ftInteger);
        Players.FieldDefs().Add("KO_T2", ftInteger);
        Players.CreateDataSet();
        // Rossi 12, Bianchi 7, Verdi -3, with shot counts 4/1, 2/5 and 0/3. The tests compare
        // against these exact numbers: for example, sorting by OK_T2 gives the line points (0,-3),
        // (2,7), (4,12).
        Players.AppendRecord({Variant("Rossi"), Variant(12), Variant(4), Variant(1)});
        Players.AppendRecord({Variant("Bianchi"), Variant(7), Variant(2), Variant(5)});
        Players.AppendRecord({Variant("Verdi"), Variant(-3), Variant(0), Variant(3)});
        // Back to the first record, so a test that reads only the current record starts on Rossi
        // (made 4, missed 1).
        Players.First();
        // The display labels, not the field names, are what field bars show as categories ("Made
        // 2").
        Players.FieldByName("OK_T2")->SetDisplayLabel("Made 2");
        Players.FieldByName("KO_T2")->SetDisplayLabel("Missed 2");
        Source.SetDataSet(&Players);
        // Members are destroyed in reverse order, so the chart goes before the data source and the
        // data set it reads.
        Chart = std::make_unique<TQVDbChart>();
        Chart->resize(600, 400);
    }

    // Returns the chart's single Qt series cast to T. A count other than one records a failure,
    // and an empty list or a series of another type gives null, so callers ASSERT_NE the result
    // before use.
    template <class T> T* OnlySeries() {
        const QList<QAbstractSeries*> series = Chart->chart()->series();
        EXPECT_EQ(series.size(), 1);
        return series.isEmpty() ? nullptr : qobject_cast<T*>(series.front());
    }

    // Declared before Source and Chart so it outlives both.
    TClientDataSet Players;
    TDataSource Source;
    std::unique_ptr<TQVDbChart> Chart;
};

// Copies a bar set's values in order, so a whole set can be compared with one EXPECT_EQ.
QList<qreal> Values(const QBarSet* set) {
    QList<qreal> values;
    for (int i = 0; i < set->count(); ++i)
        values << set->at(i);
    return values;
}

TEST_F(TDbChartTest, BarsFollowTheRecordsAndTheirChanges) {
    // Record 2 (Bianchi) is current; RecNo is checked after the chart has read all three records
    // and again after a redraw.
    Players.Next(); // the chart must not move the user's record
    TQVDbChartSeries* score = Chart->AddSeries(skHorizontalBar, "Score");
    score->LabelsField = "Description";
    score->ValueField = "Score";
    score->Color = clAqua;
    score->ShowMarks = true;
    // Attaching the data source is what fills the series, so every property is set before it.
    score->SetDataSource(&Source);

    auto* bars = OnlySeries<QHorizontalBarSeries>();
    ASSERT_NE(bars, nullptr);
    // One field series gives one bar set in one horizontal bar series, named after the series.
    ASSERT_EQ(bars->count(), 1);
    EXPECT_EQ(Values(bars->barSets()[0]), QList<qreal>({12, 7, -3}));
    EXPECT_EQ(bars->barSets()[0]->label(), "Score");
    // clAqua is expected to come out as RGB 0, 255, 255.
    EXPECT_EQ(bars->barSets()[0]->color(), QColor(0, 255, 255));
    EXPECT_TRUE(bars->isLabelsVisible());
    // The first attached axis holds the categories taken from LabelsField, in record order.
    auto* categories = qobject_cast<QBarCategoryAxis*>(bars->attachedAxes()[0]);
    ASSERT_NE(categories, nullptr);
    EXPECT_EQ(categories->categories(), QStringList({"Rossi", "Bianchi", "Verdi"}));
    EXPECT_EQ(Players.RecNo(), 2);

    // A posted change redraws the chart.
    Players.Edit();
    // Bianchi's 7 becomes 30, the second value of the set.
    Players.FieldByName("Score")->SetAsIntegerValue(30);
    Players.Post();
    // Looked up again rather than reused, so the check holds whether or not the redraw built a new
    // Qt series.
    bars = OnlySeries<QHorizontalBarSeries>();
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(Values(bars->barSets()[0]), QList<qreal>({12, 30, -3}));
    EXPECT_EQ(Players.RecNo(), 2);

    // Without automatic refresh the chart waits to be told.
    Chart->SetAutoRefresh(false);
    Players.Edit();
    Players.FieldByName("Score")->SetAsIntegerValue(1);
    Players.Post();
    // With auto refresh off, the posted 1 is not yet shown; RefreshData then pulls it in.
    EXPECT_EQ(Values(OnlySeries<QHorizontalBarSeries>()->barSets()[0]), QList<qreal>({12, 30, -3}));
    Chart->RefreshData();
    EXPECT_EQ(Values(OnlySeries<QHorizontalBarSeries>()->barSets()[0]), QList<qreal>({12, 1, -3}));

    // A closed data set leaves an empty series; an inactive one is not drawn.
    Chart->SetAutoRefresh(true);
    // Closing with auto refresh on redraws the series with an empty bar set; the series itself
    // stays.
    Players.Close();
    EXPECT_EQ(OnlySeries<QHorizontalBarSeries>()->barSets()[0]->count(), 0);
    // An inactive series is dropped at the next RefreshData, which leaves the chart with no series
    // at all.
    score->Active = false;
    Chart->RefreshData();
    EXPECT_TRUE(Chart->chart()->series().isEmpty());
}

// Stacked field bars take one value per field from the current record only, and every series of
// this kind joins one stacked Qt series.
TEST_F(TDbChartTest, StackedFieldBarsShowTheCurrentRecord) {
    TQVDbChartSeries* made = Chart->AddSeries(skStackedFieldBars, "Made shots");
    made->ValueFields = {"OK_T2"};
    made->Color = clGreen;
    TQVDbChartSeries* missed = Chart->AddSeries(skStackedFieldBars, "Missed shots");
    missed->ValueFields = {"KO_T2"};
    made->SetDataSource(&Source);
    missed->SetDataSource(&Source);

    auto* stacked = OnlySeries<QHorizontalStackedBarSeries>();
    ASSERT_NE(stacked, nullptr);
    // The two chart series become two bar sets in the order they were added, one per series.
    ASSERT_EQ(stacked->count(), 2);
    EXPECT_EQ(Values(stacked->barSets()[0]), QList<qreal>({4}));
    EXPECT_EQ(Values(stacked->barSets()[1]), QList<qreal>({1}));
    auto* categories = qobject_cast<QBarCategoryAxis*>(stacked->attachedAxes()[0]);
    ASSERT_NE(categories, nullptr);
    EXPECT_EQ(categories->categories(), QStringList({"Made 2"}));

    // Moving to Bianchi redraws with 2 and 5, since field bars follow the current record.
    Players.Next();
    stacked = OnlySeries<QHorizontalStackedBarSeries>();
    EXPECT_EQ(Values(stacked->barSets()[0]), QList<qreal>({2}));
    EXPECT_EQ(Values(stacked->barSets()[1]), QList<qreal>({5}));
}

// In these cases the step is the smallest of 1, 2 or 5 times a power of ten that keeps the maximum
// within ten steps. For 230, a step of 20 gives 11.5 steps (too many) while 50 gives 4.6; for
// 1001, a step of 100 gives 10.01, so 200 is used. A maximum of 0 still gets a step of 1.
TEST(IntegerTickInterval, KeepsAtMostTenStepsOfWholeNumbers) {
    const struct {
        double Maximum;
        double Step;
    } cases[] = {{0, 1},  {1, 1},  {7, 1},   {10, 1},   {11, 2},    {20, 2},
                 {21, 5}, {50, 5}, {51, 10}, {230, 50}, {1001, 200}};
    // The maximum streamed after the check names the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(IntegerTickInterval(c.Maximum), c.Step) << c.Maximum;
}

TEST_F(TDbChartTest, ACountingAxisTicksOnWholeNumbersAndTextsFollowTheFont) {
    TQVDbChartSeries* made = Chart->AddSeries(skStackedFieldBars, "Made shots");
    made->ValueFields = {"OK_T2", "KO_T2"};
    Chart->ValueAxisMin = 0;
    Chart->ValueAxisMax = 7; // quarters of 7 would fall between throws
    // With a 0..7 range the interval expected is 1, the IntegerTickInterval step for 7, anchored
    // at 0 with dynamic ticks.
    Chart->ValueAxisIntegers = true;
    // A font set on the widget is expected on the axis labels and the legend, with the chart title
    // drawn bold.
    QFont user("Noto Sans", 13);
    Chart->setFont(user);
    made->SetDataSource(&Source);

    auto* stacked = OnlySeries<QHorizontalStackedBarSeries>();
    ASSERT_NE(stacked, nullptr);
    // Index 1 is the value axis; index 0 is the category axis.
    auto* values = qobject_cast<QValueAxis*>(stacked->attachedAxes()[1]);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->tickType(), QValueAxis::TicksDynamic);
    EXPECT_EQ(values->tickAnchor(), 0);
    EXPECT_EQ(values->tickInterval(), 1);
    EXPECT_EQ(values->labelsFont().family(), user.family());
    EXPECT_EQ(values->labelsFont().pointSize(), 13);
    EXPECT_EQ(Chart->chart()->legend()->font().pointSize(), 13);
    EXPECT_TRUE(Chart->chart()->titleFont().bold());

    // A later change of font reaches the chart already drawn.
    user.setPointSize(16);
    // Set after the chart is drawn: the same axis object picks up 16 points, and so does the
    // title.
    Chart->setFont(user);
    EXPECT_EQ(values->labelsFont().pointSize(), 16);
    EXPECT_EQ(Chart->chart()->titleFont().pointSize(), 16);
}

// A chart draws once per change of its data set, however many series it
// feeds, and a move to another record redraws only the current record's bars.
TEST_F(TDbChartTest, MovesRedrawOnlyTheCurrentRecordsBars) {
    // Two bar series on one source end up as one Qt bar series with a bar set each, Score first.
    for (const char* field : {"Score", "OK_T2"}) {
        TQVDbChartSeries* series = Chart->AddSeries(skHorizontalBar, field);
        series->LabelsField = "Description";
        series->ValueField = field;
        series->SetDataSource(&Source);
    }
    auto* bars = OnlySeries<QHorizontalBarSeries>();
    ASSERT_NE(bars, nullptr);
    // A move changes no value of these bars, so the very same Qt series object is expected
    // afterwards.
    Players.Next();
    EXPECT_EQ(OnlySeries<QHorizontalBarSeries>(), bars);

    Players.Edit();
    Players.FieldByName("Score")->SetAsIntegerValue(30);
    Players.Post();
    bars = OnlySeries<QHorizontalBarSeries>();
    ASSERT_NE(bars, nullptr);
    // After the post both bar sets are back, and the edited Score set shows Bianchi's 30.
    ASSERT_EQ(bars->count(), 2);
    EXPECT_EQ(Values(bars->barSets()[0]), QList<qreal>({12, 30, -3}));
}

// A line takes its X from XField and its Y from ValueField, with a text per point from
// XLabelsField.
TEST_F(TDbChartTest, LinesTakeXAndYFromFields) {
    TQVDbChartSeries* flow = Chart->AddSeries(skLine, "Home");
    flow->XField = "OK_T2";
    flow->XLabelsField = "Description";
    flow->ValueField = "Score";
    flow->PenWidth = 10;
    flow->SetDataSource(&Source);
    auto* line = OnlySeries<QLineSeries>();
    ASSERT_NE(line, nullptr);
    // In ascending X, whatever the records' order.
    EXPECT_EQ(line->points(), QList<QPointF>({{0, -3}, {2, 7}, {4, 12}}));
    EXPECT_EQ(line->pen().width(), 10);
    EXPECT_EQ(line->name(), "Home");
    // Points() keeps each point's text in the same ascending-X order: index 1 is X = 2, which is
    // Bianchi's record.
    ASSERT_EQ(flow->Points().size(), 3u);
    EXPECT_EQ(flow->Points()[1].Label, "Bianchi");
}

// With Integers set, each end moves out to the next whole tick: -3..12 uses ticks of 2, so the
// bottom goes to -4; 0..23 uses ticks of 5, so the top goes to 25. A flat line gets one unit of
// room on each side (5..5 becomes 4..6), but a flat line at 0 only gets room above (0..1).
TEST(LineValueSpan, CoversTheValuesAndEndsOnWholeTicks) {
    const struct {
        double Min, Max;
        bool Integers;
        double SpanMin, SpanMax;
    } cases[] = {
        {0, 14, true, 0, 14},          // ticks of 2
        {6, 14, true, 6, 14},          // one line alone
        {0, 23, true, 0, 25},          // ticks of 5: up to the next
        {-3, 12, true, -4, 12},        // ticks of 2 down to the next
        {0.5, 2.2, true, 0, 3},        // whole values
        {0, 0, true, 0, 1},            // a flat line at 0: room above only
        {5, 5, true, 4, 6},            // a flat line: room both sides
        {-2, -2, true, -3, -1},        // below 0 too
        {1.5, 7.25, false, 1.5, 7.25}, // not counting: as they are
    };
    for (const auto& c : cases) {
        // Each end is checked on its own, with the input range streamed to name the case.
        const TValueSpan span = LineValueSpan(c.Min, c.Max, c.Integers);
        EXPECT_EQ(span.Min, c.SpanMin) << c.Min << ".." << c.Max;
        EXPECT_EQ(span.Max, c.SpanMax) << c.Min << ".." << c.Max;
    }
}

// Margins are percent of the page, in QMarginsF order left, top, right, bottom. On 1000x500, {2,
// 10, 8, 20} gives 20 left, 50 top, 80 right and 100 bottom, which leaves 900x350 at (20, 50).
TEST(ChartPrint, RectangleOnThePage) {
    const QSizeF page(1000, 500);
    struct TCase {
        const char* Name;
        QMarginsF Margins;
        bool Proportional;
        QSizeF Chart;
        QRectF Expected;
    } cases[] = {
        {"no margins, stretched", {0, 0, 0, 0}, false, {100, 100}, {0, 0, 1000, 500}},
        {"margins in percent", {2, 10, 8, 20}, false, {100, 100}, {20, 50, 900, 350}},
        {"proportional: as high as it can", {0, 0, 0, 0}, true, {100, 100}, {0, 0, 500, 500}},
        {"proportional: as wide as it can", {0, 0, 0, 0}, true, {400, 100}, {0, 0, 1000, 250}},
        {"margins leave nothing", {50, 0, 50, 0}, false, {100, 100}, {}},
    };
    for (const TCase& c : cases) {
        TChartPrintSettings settings;
        settings.MarginsPercent = c.Margins;
        settings.Proportional = c.Proportional;
        EXPECT_EQ(ChartPrintRect(page, c.Chart, settings), c.Expected) << c.Name;
    }
}

// The first page's media box of a PDF: width and height in points.
QSizeF PdfPageSize(const QByteArray& pdf) {
    // Finds the first "/MediaBox [0 0 w h]" in the raw bytes, read as Latin-1 so each byte maps to
    // one character. Without a match it returns an empty size, and both comparisons at the end
    // then fail.
    const QRegularExpression box(QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+))"));
    const QRegularExpressionMatch match = box.match(QString::fromLatin1(pdf));
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble())
                            : QSizeF();
}

TEST_F(TDbChartTest, PreviewShowsItsCaptionsAndPrintsAPage) {
    TQVDbChartSeries* score = Chart->AddSeries(skHorizontalBar, "Score");
    score->LabelsField = "Description";
    score->ValueField = "Score";
    score->SetDataSource(&Source);
    Chart->SetTitle("Team score analysis");

    // The scripted dialogs answer whatever the preview opens. The lambda runs on the form named
    // fmQVChartPreview, which is then answered with mrCancel.
    TScriptedDialogsScope dialogs;
    QByteArray landscape, portrait;
    dialogs->RunForm("fmQVChartPreview", mrCancel, [&](QWidget* widget) {
        auto* form = qobject_cast<TfmQVChartPreview*>(widget);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Caption(), "Chart print preview");
        EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
        // Gathers every caption the form shows from buttons, labels, group box titles and all
        // QAbstractButton texts; each expected caption only has to appear somewhere among them.
        QStringList texts;
        for (const TButton* b : form->findChildren<TButton*>())
            texts << b->Caption();
        for (const QLabel* l : form->findChildren<QLabel*>())
            texts << l->text();
        for (const QGroupBox* g : form->findChildren<QGroupBox*>())
            texts << g->title();
        for (const QAbstractButton* b : form->findChildren<QAbstractButton*>())
            texts << b->text();
        for (const char* caption :
             {"Setup...", "Close", "Print", "Reset", "Printer", "More", "Normal", "Orientation",
              "Portrait", "Landscape", "Margins", "Show margins", "Detail:", "Proportional"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(caption))) << caption;
        // The opening left margin is 2 percent; Reset is later expected to bring back this same
        // value.
        EXPECT_EQ(form->seLeftMargin->value(), 2);

        // Each Print uses up one confirmed print dialog, and the PDF it produced is taken right
        // after. The first print uses the opening landscape layout, the second uses portrait.
        dialogs->ConfirmPrint();
        form->btPrint->Click();
        landscape = dialogs->PrintedPdf();
        form->rbPortrait->click();
        dialogs->ConfirmPrint();
        form->btPrint->Click();
        portrait = dialogs->PrintedPdf();
        // Reset brings the opening settings back.
        form->btReset->Click();
        EXPECT_TRUE(form->rbLandscape->isChecked());
        EXPECT_EQ(form->Settings().MarginsPercent.left(), 2);
        // The printer set-up takes the page the print dialog chose (the
        // scripted dialog's is upright) and prints nothing.
        dialogs->ConfirmPrint();
        form->btSetup->Click();
        EXPECT_TRUE(form->rbPortrait->isChecked());
        EXPECT_EQ(form->Settings().Orientation, QPageLayout::Portrait);
    });
    Chart->ShowPrintPreview();

    // Both outputs must be PDFs before their media boxes are compared: the landscape page is wider
    // than high, the portrait one the reverse.
    ASSERT_TRUE(landscape.startsWith("%PDF"));
    ASSERT_TRUE(portrait.startsWith("%PDF"));
    const QSizeF wide = PdfPageSize(landscape);
    const QSizeF tall = PdfPageSize(portrait);
    EXPECT_GT(wide.width(), wide.height());
    EXPECT_GT(tall.height(), tall.width());
    ASSERT_EQ(dialogs->PrintDialogs().size(), 3u);
    // The first print dialog carries the chart title as its document title.
    EXPECT_EQ(dialogs->PrintDialogs()[0].DocumentTitle, "Team score analysis");
    // Every scripted answer was used, so no dialog is left waiting.
    EXPECT_TRUE(dialogs->AllAnswered());
}

TEST_F(TDbChartTest, PrintedPageHoldsTheChart) {
    // An empty chart against one with bars: the bars and their texts add
    // drawing to the page.
    TChartPrintSettings settings;
    // Prints through a confirmed print dialog to PDF with the shared settings, passing the
    // widget's size as the chart size for the page rectangle.
    const auto print = [&] {
        QByteArray pdf;
        TScriptedDialogs dialogs;
        dialogs.ConfirmPrint();
        TPrintDialogRequest request;
        request.Print = [&](QPagedPaintDevice& device) {
            PrintChart(Chart->chart(), QSizeF(Chart->size()), device, settings);
        };
        dialogs.PrintDialog(request);
        return dialogs.PrintedPdf();
    };
    const QByteArray empty = print();
    TQVDbChartSeries* score = Chart->AddSeries(skHorizontalBar, "Score");
    score->LabelsField = "Description";
    score->ValueField = "Score";
    score->SetDataSource(&Source);
    const QByteArray drawn = print();
    // The 500-byte lead requires the bars to add real drawing to the page, not just a few bytes
    // more.
    EXPECT_GT(drawn.size(), empty.size() + 500);
}

// The preview speaks the program's language (Italian as the chart pack's
// window did, the others from the shipped repository) and opens large, also
// where no window manager maximises it.
TEST_F(TDbChartTest, PreviewFollowsTheProgramsLanguageAndOpensLarge) {
    // Translations are read from the resources in the source tree.
    const QString shipped = QStringLiteral(COURTNOTE_SOURCE_DIR "/resources/TrxRepository/");
    const struct {
        TAppLanguage Language;
        const char* Caption;
        const char* Close;
        const char* ShowMargins;
    } cases[] = {
        {mlEnglish, "Chart print preview", "Close", "Show margins"},
        {mlItalian, "Anteprima di stampa grafico", "Chiudi", "Mostra margini"},
        {mlGerman, "Diagramm-Druckvorschau", "Schließen", "Ränder anzeigen"},
        {mlFrench, "Aperçu avant impression du graphique", "Fermer", "Afficher les marges"},
    };
    // Puts English back whichever way the loop ends, so later tests see English captions.
    const TScopeExit english([] { InitMultiLanguage(QString(), mlEnglish, false, mlEnglish); });
    for (const auto& c : cases) {
        SCOPED_TRACE(AppLanguageCode(c.Language).toStdString());
        InitMultiLanguage(shipped, c.Language, false, mlEnglish);
        // A new preview is made for each language after the switch, so its captions are read in
        // that language.
        auto preview = CreateForm<TfmQVChartPreview>(Chart.get(), nullptr);
        EXPECT_EQ(preview->Caption(), QString::fromUtf8(c.Caption));
        EXPECT_EQ(preview->btClose->Caption(), QString::fromUtf8(c.Close));
        EXPECT_EQ(preview->cbShowMargins->text(), QString::fromUtf8(c.ShowMargins));
        // Most of the screen in its normal state, maximised in any case.
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        // Integer arithmetic: at least 80% of the available screen width and height.
        EXPECT_GE(preview->width(), screen.width() * 8 / 10);
        EXPECT_GE(preview->height(), screen.height() * 8 / 10);
        EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
    }
}

// Names of the data are shown as written: Qt Charts reads its texts as HTML.
TEST_F(TDbChartTest, NamesShowAsPlainTextInTitlesLegendsAndAxes) {
    // Turns text into what Qt's rich text would show; a name shown as written comes back unchanged
    // after this round trip.
    const auto shown = [](const QString& html) {
        QTextDocument document;
        document.setHtml(html);
        return document.toPlainText();
    };
    Players.First();
    Players.Edit();
    // The first player's name now holds &, < and >, which rich text would read as markup.
    Players.FieldByName("Description")->SetAsStringValue("R&D <Lions>");
    Players.Post();
    TQVDbChartSeries* score = Chart->AddSeries(skHorizontalBar, "<script>x</script>");
    score->LabelsField = "Description";
    score->ValueField = "Score";
    score->SetDataSource(&Source);
    Chart->SetTitle("Fjord & Co - <b>Lions</b>");
    EXPECT_EQ(Chart->Title(), "Fjord & Co - <b>Lions</b>");
    // Title() returns the text as set, and the chart's own title renders back to the same words,
    // so the chart holds it in escaped form.
    EXPECT_EQ(shown(Chart->chart()->title()), "Fjord & Co - <b>Lions</b>");
    const QList<QLegendMarker*> markers = Chart->chart()->legend()->markers();
    ASSERT_EQ(markers.size(), 1);
    EXPECT_EQ(shown(markers.front()->label()), "<script>x</script>");
    QStringList categories;
    // With horizontal bars the categories sit on the vertical axis.
    for (QAbstractAxis* axis : Chart->chart()->axes(Qt::Vertical))
        if (auto* bars = qobject_cast<QBarCategoryAxis*>(axis))
            for (const QString& category : bars->categories())
                categories << shown(category);
    EXPECT_EQ(categories, QStringList({"R&D <Lions>", "Bianchi", "Verdi"}));
}

} // namespace

namespace {

// Bars of zeros and of a closed data set: the value axis keeps a range Qt takes
// (nice numbers of an empty stretch are NaN). Lines and bars alike take the
// window's colours, a dark theme's too.
TEST_F(TDbChartTest, EmptyOrZeroBarsKeepAValidAxisAndTheChartFollowsThePalette) {
    // Every score is set to 0, so the bars alone would give the value axis a range of no width.
    for (Players.First(); !Players.Eof(); Players.Next()) {
        Players.Edit();
        Players.FieldByName("Score")->SetAsIntegerValue(0);
        Players.Post();
    }
    TQVDbChartSeries* score = Chart->AddSeries(skHorizontalBar, "Score");
    score->LabelsField = "Description";
    score->ValueField = "Score";
    // Returns the horizontal value axis, or null when there is none, which makes the ASSERT_TRUE
    // below fail.
    const auto valueAxis = [this] {
        for (QAbstractAxis* axis : Chart->chart()->axes(Qt::Horizontal))
            if (auto* values = qobject_cast<QValueAxis*>(axis))
                return values;
        return static_cast<QValueAxis*>(nullptr);
    };
    // One round with the data set open and all zeros, one with it closed. The source is detached
    // at the end of each round so the next SetDataSource attaches again.
    for (bool open : {true, false}) {
        SCOPED_TRACE(open);
        if (!open)
            Players.Close();
        score->SetDataSource(&Source);
        Chart->RefreshData();
        const QValueAxis* axis = valueAxis();
        ASSERT_TRUE(axis);
        // Both ends must be finite and the minimum below the maximum.
        EXPECT_TRUE(std::isfinite(axis->min()) && std::isfinite(axis->max()));
        EXPECT_LT(axis->min(), axis->max());
        score->SetDataSource(nullptr);
    }

    QPalette dark = Chart->palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    Chart->setPalette(dark);
    Chart->SetTitle("Score");
    // The background comes from the Window colour; the title and every axis label come from
    // WindowText.
    EXPECT_EQ(Chart->chart()->backgroundBrush().color(), QColor(30, 30, 30));
    EXPECT_EQ(Chart->chart()->titleBrush().color(), QColor(230, 230, 230));
    for (QAbstractAxis* axis : Chart->chart()->axes())
        EXPECT_EQ(axis->labelsColor(), QColor(230, 230, 230));
}

// A title on the left stands over the chart's left edge, as written; back in
// the middle, it is the chart's own title again.
TEST_F(TDbChartTest, ATitleOnTheLeftStandsAtTheLeftEdge) {
    Chart->SetTitle("Final - <b>Home</b> - Score");
    Chart->SetTitleAlignment(Qt::AlignLeft);
    // Shown and given a pass of events so the layout places the left title item.
    Chart->show();
    QCoreApplication::processEvents();
    const QGraphicsSimpleTextItem* title = Chart->LeftTitleItem();
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), "Final - <b>Home</b> - Score");
    // While the left item shows the title, the chart's own title is empty, so the text is not
    // drawn twice.
    EXPECT_TRUE(Chart->chart()->title().isEmpty());
    const QRectF shown = title->mapToScene(title->boundingRect()).boundingRect();
    EXPECT_LT(shown.left(), Chart->width() / 4);
    // The left item sits in the left quarter of the chart, wholly above the plot area.
    EXPECT_LE(shown.bottom(), Chart->chart()->plotArea().top());

    // Back in the middle, the item is hidden and the chart's own title holds the text again.
    Chart->SetTitleAlignment(Qt::AlignHCenter);
    EXPECT_FALSE(title->isVisible());
    EXPECT_FALSE(Chart->chart()->title().isEmpty());
}

} // namespace

namespace {

// A team name as long as the editor takes (98 characters).
const QString LongName = QStringLiteral("Associazione Sportiva Dilettantistica Pallacanestro "
                                        "Giovanile della Valle del Fiume Azzurro Eagles");

// A title with a name too long for its chart, on the left or in the middle:
// the name gives way, its start and the kind of chart stay, inside the chart.
TEST_F(TDbChartTest, ALongNameInTheTitleGivesWayToTheKindOfChart) {
    // The checks below depend on the name being exactly 98 characters.
    ASSERT_EQ(LongName.size(), 98);
    const QString title = LongName + " - Score";
    // At 420 pixels wide the title cannot fit whole.
    Chart->resize(420, 300);
    Chart->show();
    QCoreApplication::processEvents();
    for (const Qt::Alignment alignment : {Qt::AlignLeft, Qt::AlignHCenter}) {
        SCOPED_TRACE(int(alignment));
        Chart->SetTitleAlignment(alignment);
        // The second argument is the ending that always stays whole; the name before it is cut
        // with an ellipsis.
        Chart->SetTitle(title, " - Score");
        EXPECT_EQ(Chart->Title(), title);
        const QGraphicsSimpleTextItem* left = Chart->LeftTitleItem();
        // For left alignment the text is read from the left item, otherwise from the chart's
        // title.
        const QString shown = alignment == Qt::AlignLeft ? left->text() : Chart->chart()->title();
        EXPECT_TRUE(shown.startsWith(LongName.left(12))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QString::fromUtf8("… - Score"))) << shown.toStdString();
        // Measured with the title font, the shown text fits within the chart's width.
        EXPECT_LE(QFontMetrics(Chart->chart()->titleFont()).horizontalAdvance(shown),
                  Chart->width());
        if (alignment == Qt::AlignLeft) {
            const QRectF place = left->mapToScene(left->boundingRect()).boundingRect();
            EXPECT_LE(place.right(), Chart->width()) << place.right();
        }
    }
    // Wider, more of the name shows; a short title stays whole.
    Chart->SetTitleAlignment(Qt::AlignLeft);
    // The cut text at 420 pixels is kept; after widening to 800 a longer text is expected, so the
    // cut is redone on resize.
    const QString narrow = Chart->LeftTitleItem()->text();
    Chart->resize(800, 300);
    QCoreApplication::processEvents();
    EXPECT_GT(Chart->LeftTitleItem()->text().size(), narrow.size());
    // A title that fits is shown whole, with no ellipsis.
    Chart->SetTitle("Lions - Score", " - Score");
    EXPECT_EQ(Chart->LeftTitleItem()->text(), "Lions - Score");
}

// The hover lines of a long name keep the value: the name is cut, never the value.
TEST(ChartHoverText, ALongTitleGivesWayToItsValue) {
    // One point per series with the same text; the values are 12 and 7.
    const std::vector<TQVDbChartSeries::TPoint> own = {{10, 12, "1T 00:10"}};
    const std::vector<TQVDbChartSeries::TPoint> opponents = {{10, 7, "1T 00:10"}};
    const std::vector<TChartHoverSeries> series = {{LongName, &own}, {"Tigers", &opponents}};
    const QFontMetrics metrics(QGuiApplication::font());
    const int width = 300;
    // The result has the shared point text on the first line, then one "name: value" line per
    // series. The values are padded to line up, as in "Tigers:   7".
    const QStringList lines = ChartHoverText(series, 20, &metrics, width).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "1T 00:10");
    EXPECT_TRUE(lines[1].startsWith(LongName.left(10))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8("…:  12"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "Tigers:   7");
    // Every line fits within the 300 pixels measured with the same metrics.
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
    // Without a width the lines are whole.
    EXPECT_TRUE(ChartHoverText(series, 20).contains(LongName + ":  12"));
}

} // namespace
