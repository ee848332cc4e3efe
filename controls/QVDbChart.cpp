/*
 * Binds chart series to data sources through data links, reads their records into points, and
 * redraws a Qt Charts view from those points as horizontal bars, stacked bars of several fields of
 * the current record, or lines over X. A data change travels from a series' TLink to
 * TQVDbChart::SeriesDataChanged, which drops repeats, then to RefreshData, which reads every
 * active series and calls Rebuild to recreate all Qt series and axes. Free helpers compute tick
 * steps, value spans, hover text and its place, and the printed rectangle. TfmQVChartPreview keeps
 * print settings in FSettings, mirrors them into its controls, and paints the chart through
 * PrintChart for both preview and printing.
 */
#include "controls/QVDbChart.h"

#include "controls/QVElidedText.h"

#include "foundation/QVMultiLanguage.h"
#include "platform/rtl/Guards.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace QVDbChartMessages {
// For each entry it is handed, the macro defines a function named after the key that returns the
// translated message, given its Italian and English texts.
#define CN_DEFINE_MESSAGE(Key, Italian, English)                                                   \
    QString Key() {                                                                                \
        return GetTranslatedMessage(QStringLiteral("QVDbChart"), QStringLiteral(#Key),             \
                                    QStringLiteral(Italian), QStringLiteral(English));             \
    }
// Each entry of the table becomes one such function, for example PREVIEW_CAPTION, which the
// preview form below calls.
QVDBCHART_TABLE(CN_DEFINE_MESSAGE)
#undef CN_DEFINE_MESSAGE
} // namespace QVDbChartMessages

using namespace QVDbChartMessages;

// ---------------------------------------------------------------------------
// The series' link: any change of its data set draws the chart again.

class TQVDbChartSeries::TLink : public TDataLink {
public:
    // The series owns its link, and the chart is the series' QObject parent, so both pointers stay
    // valid as long as the link does.
    TLink(TQVDbChart* chart, const TQVDbChartSeries* series) : FChart(chart), FSeries(series) {}

protected:
    // A series just bound (or its data set opened) is read whatever the others do.
    void ActiveChanged() override { FChart->SeriesDataChanged(nullptr); }
    // Passing the series lets SeriesDataChanged skip the redraw when an earlier series on the same
    // data source has already reacted to this change.
    void DataSetChanged() override { FChart->SeriesDataChanged(FSeries); }
    void LayoutChanged() override { FChart->SeriesDataChanged(FSeries); }
    void RecordChanged(TField*) override { FChart->SeriesDataChanged(FSeries); }
    // Only the bars of the current record change with a move to another.
    void DataSetScrolled(int) override {
        // Other kinds read every record, so moving the cursor leaves them unchanged. Passing true
        // lets only an earlier stacked series count as having already redrawn.
        if (FSeries->Kind() == skStackedFieldBars)
            FChart->SeriesDataChanged(FSeries, true);
    }

private:
    TQVDbChart* FChart;
    const TQVDbChartSeries* FSeries;
};

// The chart, as parent, deletes the series with its children. The link is bound to this series
// from the start.
TQVDbChartSeries::TQVDbChartSeries(TQVDbChart* chart, TQVDbChartSeriesKind kind)
    : QObject(chart), FChart(chart), FKind(kind), FLink(std::make_unique<TLink>(chart, this)) {}

TQVDbChartSeries::~TQVDbChartSeries() {
    // Unbinds the link before it is destroyed, so no notification reaches a series that is being
    // torn down.
    FLink->SetDataSource(nullptr);
}

TDataSource* TQVDbChartSeries::DataSource() const {
    return FLink->DataSource();
}

void TQVDbChartSeries::SetDataSource(TDataSource* value) {
    FLink->SetDataSource(value);
}

namespace {

// A missing field or a null value counts as 0, so a record without a value still gives a point at
// zero.
double NumberOf(const TField* field) {
    if (!field || field->IsNull())
        return 0;
    return field->AsFloat();
}

} // namespace

void TQVDbChartSeries::ReadPoints() {
    TDataSet* dataSet = FLink->DataSet();
    // With no data set, or a closed one, the series has no points, and Rebuild draws nothing for
    // it.
    if (!dataSet || !dataSet->Active()) {
        FPoints.clear();
        return;
    }
    std::vector<TPoint> points;
    // One point per listed field of the current record. X counts only the fields that were found,
    // so missing names leave no gaps. For example, {"A", "Missing", "B"} gives points at X 0 and
    // 1.
    if (FKind == skStackedFieldBars) {
        for (const QString& name : ValueFields) {
            const TField* field = dataSet->FindField(name);
            if (field)
                points.push_back(
                    {double(points.size()), NumberOf(field) * ValueScale, field->DisplayLabel()});
        }
        FPoints = std::move(points);
        return;
    }
    // A record being edited cannot be left: the last points stay until it is posted.
    if (dataSet->State() != dsBrowse)
        return;
    // Controls are held still while the cursor walks the records. The starting record is restored
    // on leaving, but only if its bookmark is still valid.
    const TDisableControlsGuard quiet(*dataSet);
    const TBookmark current = dataSet->GetBookmark();
    const TScopeExit back([&] {
        if (dataSet->BookmarkValid(current))
            dataSet->GotoBookmark(current);
    });
    // Without a ValueField every Y is 0, through NumberOf(nullptr).
    const TField* value = dataSet->FindField(ValueField);
    // Only lines take X from a field. The other kinds pass an empty name and, where no field
    // matches, X is the record's position: 0, 1, 2, and so on.
    const TField* x = dataSet->FindField(FKind == skLine ? XField : QString());
    const TField* label = dataSet->FindField(FKind == skLine ? XLabelsField : LabelsField);
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        TPoint point;
        // Position as X keeps bars in record order, one category per record.
        point.X = x ? NumberOf(x) : double(points.size());
        point.Y = NumberOf(value) * ValueScale;
        point.Label = label ? label->DisplayText() : QString();
        points.push_back(point);
    }
    // A line runs in ascending X whatever the records' order (a corrected
    // clock puts an event before earlier records); equal X keep that order.
    if (FKind == skLine)
        std::stable_sort(points.begin(), points.end(),
                         [](const TPoint& a, const TPoint& b) { return a.X < b.X; });
    // Rebuild uses this to widen a single X by one minute instead of one unit.
    FXIsDateTime = x && (x->DataType() == ftDateTime || x->DataType() == ftDate);
    FPoints = std::move(points);
}

// ---------------------------------------------------------------------------
// TQVDbChart

TQVDbChart::TQVDbChart(QWidget* parent) : TControlMixin<QChartView>(parent) {
    // FMargins keeps Qt's own margins. ShowTitle adds the title's height to them each time, so it
    // must be read here, once, before any title has been added.
    setRenderHint(QPainter::Antialiasing);
    chart()->setAnimationOptions(QChart::NoAnimation);
    FMargins = chart()->margins();
    ApplyFonts();
    ApplyColors();
}

TQVDbChart::~TQVDbChart() {
    // The series go with the chart's children, after it: their links let go
    // of the data sets now, while the chart they report to is whole.
    FAutoRefresh = false;
    for (TQVDbChartSeries* series : FSeries)
        series->SetDataSource(nullptr);
}

// FSeries order matters. For a shared data source the first series redraws, the first line series
// supplies the X-axis texts, and bar categories come from each group's first series.
TQVDbChartSeries* TQVDbChart::AddSeries(TQVDbChartSeriesKind kind, const QString& title) {
    auto* series = new TQVDbChartSeries(this, kind);
    series->Title = title;
    FSeries.push_back(series);
    return series;
}

QString TQVDbChart::Title() const {
    return FTitle;
}

void TQVDbChart::SetTitle(const QString& value, const QString& fixedEnd) {
    FTitle = value;
    // The fixed end is kept only when the title really ends with it. With fixedEnd " (bars)", the
    // title "Team (bars)" keeps it, while "Team" stores an empty one.
    FTitleFixedEnd = value.endsWith(fixedEnd) ? fixedEnd : QString();
    ShowTitle();
}

void TQVDbChart::resizeEvent(QResizeEvent* event) {
    TControlMixin<QChartView>::resizeEvent(event);
    ShowTitle();
}

void TQVDbChart::SetTitleAlignment(Qt::Alignment value) {
    FTitleAlignment = value;
    ShowTitle();
}

void TQVDbChart::ShowTitle() {
    QChart* c = chart();
    const bool left = (FTitleAlignment & Qt::AlignLeft) && !FTitle.isEmpty();
    // Qt Charts would cut a long title at its end, the kind of chart first.
    const int room = int(c->size().width()) - FMargins.left() - FMargins.right();
    // Only the name part is handed for shortening, with the fixed end passed separately so it
    // stays as written. For example, "Long name (bars)" splits into "Long name" and " (bars)".
    const QString name = FTitle.left(FTitle.size() - FTitleFixedEnd.size());
    const QString shown = room > 0 ? ElideNamePart(QFontMetrics(c->titleFont()), QString(), name,
                                                   FTitleFixedEnd, room)
                                   : FTitle;
    // Qt's title takes markup, so it is escaped. When the title is left-aligned, Qt's title is
    // emptied and the text item shows it instead.
    c->setTitle(left ? QString() : ChartText(shown));
    // The item is made on the first left alignment only, with the chart as its parent item. After
    // that it is just shown or hidden.
    if (left && !FLeftTitle)
        FLeftTitle = new QGraphicsSimpleTextItem(c);
    int titleHeight = 0;
    if (FLeftTitle) {
        FLeftTitle->setVisible(left);
        // A plain text item: the title shows as written.
        FLeftTitle->setText(shown);
        FLeftTitle->setFont(c->titleFont());
        FLeftTitle->setBrush(c->titleBrush());
        // The item sits in the upper half of the top margin. The margin below it grows by the
        // item's height.
        FLeftTitle->setPos(FMargins.left(), FMargins.top() / 2);
        if (left)
            titleHeight = int(std::ceil(FLeftTitle->boundingRect().height()));
    }
    // The margins are rebuilt from FMargins each time, so repeated calls never pile heights up. A
    // hidden item adds 0.
    c->setMargins(FMargins + QMargins(0, titleHeight, 0, 0));
}

void TQVDbChart::SeriesDataChanged(const TQVDbChartSeries* series, bool scrolled) {
    // FRefreshing stops the record moves that ReadPoints makes from starting another refresh in
    // the middle of this one.
    if (!FAutoRefresh || FRefreshing)
        return;
    // Series on one data source hear each change once each: the first that
    // reacts redraws.
    for (const TQVDbChartSeries* earlier : FSeries) {
        // A null series means activation, so the redraw always goes ahead. Otherwise only the
        // series before this one are checked. For example, a line A followed by a stacked B on one
        // source, after a scroll: A ignored the scroll, so B redraws.
        if (!series || earlier == series)
            break;
        if (earlier->DataSource() && earlier->DataSource() == series->DataSource() &&
            (!scrolled || earlier->Kind() == skStackedFieldBars))
            return;
    }
    RefreshData();
}

void TQVDbChart::RefreshData() {
    // The flag is set for the whole read and rebuild. Inactive series keep their old points, but
    // Rebuild skips them.
    const TValueRestorer refreshing(FRefreshing, true);
    for (TQVDbChartSeries* series : FSeries)
        if (series->Active)
            series->ReadPoints();
    Rebuild();
}

QString ChartText(const QString& text) {
    // Qt Charts texts take markup, so characters such as < and & are escaped to show as written.
    return text.toHtmlEscaped();
}

namespace {

// Whole-number ticks for counts, over span (by default from 0 or the axis'
// minimum below it to its maximum).
void ApplyIntegerTicks(QValueAxis* axis, double span = -1) {
    // Dynamic ticks anchored at 0 fall on multiples of the interval.
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(
        IntegerTickInterval(span >= 0 ? span : axis->max() - std::min(0.0, axis->min())));
    axis->setMinorTickCount(0);
}

// A fixed range, or round numbers around the values; whole-number ticks for counts.
void ApplyValueRange(QValueAxis* axis, double minimum, double maximum, bool integers) {
    // Three cases: a valid fixed range wins, then the range Qt chose from the attached data is
    // rounded, and a flat or empty range goes to LineValueSpan.
    if (maximum > minimum) {
        axis->setRange(minimum, maximum);
    } else if (axis->max() > axis->min()) {
        axis->applyNiceNumbers();
    } else {
        // No values, or only zeros: nice numbers of an empty stretch are NaN,
        // which the axis refuses (with a warning each time).
        const TValueSpan span = LineValueSpan(axis->min(), axis->max(), integers);
        axis->setRange(span.Min, span.Max);
    }
    if (integers)
        ApplyIntegerTicks(axis);
}

QBarSet* MakeBarSet(const TQVDbChartSeries* series) {
    // One value per point, in point order, so each set's n-th bar falls in the n-th category of
    // its group.
    auto* set = new QBarSet(ChartText(series->Title));
    for (const TQVDbChartSeries::TPoint& point : series->Points())
        set->append(point.Y);
    // clNone leaves the colour Qt's theme gives the set.
    if (series->Color != clNone)
        set->setColor(TColorToQColor(series->Color));
    set->setLabelColor(Qt::black);
    return set;
}

} // namespace

void TQVDbChart::Rebuild() {
    QChart* c = chart();
    // Everything is rebuilt from the points each time. removeAxis hands each axis back to the
    // caller, so it is deleted here.
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }

    // Any kind other than the two bar kinds is drawn as a line.
    std::vector<const TQVDbChartSeries*> bars, stacked, lines;
    for (const TQVDbChartSeries* series : FSeries) {
        if (!series->Active)
            continue;
        (series->Kind() == skHorizontalBar      ? bars
         : series->Kind() == skStackedFieldBars ? stacked
                                                : lines)
            .push_back(series);
    }

    // Bars: the categories down the left, the values along the bottom.
    const auto addBars = [&](QAbstractBarSeries* barSeries,
                             const std::vector<const TQVDbChartSeries*>& group) {
        // Categories come from the group's first series only. The other sets' values are matched
        // to them by position.
        QStringList categories;
        for (const TQVDbChartSeries::TPoint& point : group.front()->Points())
            categories << ChartText(point.Label);
        bool marks = false;
        for (const TQVDbChartSeries* series : group) {
            barSeries->append(MakeBarSet(series));
            // Value labels show for the whole Qt series as soon as any set in the group asks for
            // them.
            marks = marks || series->ShowMarks;
        }
        barSeries->setLabelsVisible(marks);
        c->addSeries(barSeries);
        auto* categoryAxis = new QBarCategoryAxis;
        categoryAxis->append(categories);
        categoryAxis->setTitleText(ChartText(LeftAxisTitle));
        auto* valueAxis = new QValueAxis;
        valueAxis->setTitleText(ChartText(BottomAxisTitle));
        valueAxis->setLabelFormat(QStringLiteral("%g"));
        c->addAxis(categoryAxis, Qt::AlignLeft);
        c->addAxis(valueAxis, Qt::AlignBottom);
        barSeries->attachAxis(categoryAxis);
        barSeries->attachAxis(valueAxis);
        // Called after attaching, because without a fixed range it reads the range Qt derived from
        // the attached bars.
        ApplyValueRange(valueAxis, ValueAxisMin, ValueAxisMax, ValueAxisIntegers);
    };
    // Both bar groups can appear together, each with its own pair of axes.
    if (!bars.empty())
        addBars(new QHorizontalBarSeries, bars);
    if (!stacked.empty())
        addBars(new QHorizontalStackedBarSeries, stacked);

    if (!lines.empty()) {
        // A category axis lets texts label stretches of X, such as the periods built below,
        // instead of plain numbers.
        auto* xAxis = new QCategoryAxis;
        xAxis->setTitleText(ChartText(BottomAxisTitle));
        auto* yAxis = new QValueAxis;
        yAxis->setTitleText(ChartText(LeftAxisTitle));
        yAxis->setLabelFormat(QStringLiteral("%g"));
        c->addAxis(xAxis, Qt::AlignBottom);
        c->addAxis(yAxis, Qt::AlignLeft);
        // The range runs over every point of every line. The first point seeds all four bounds
        // through `any`.
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
        bool any = false, dates = false;
        for (const TQVDbChartSeries* series : lines) {
            auto* line = new QLineSeries;
            line->setName(ChartText(series->Title));
            QPen pen = line->pen();
            pen.setWidth(series->PenWidth);
            if (series->Color != clNone)
                pen.setColor(TColorToQColor(series->Color));
            line->setPen(pen);
            for (const TQVDbChartSeries::TPoint& point : series->Points()) {
                line->append(point.X, point.Y);
                minX = any ? std::min(minX, point.X) : point.X;
                maxX = any ? std::max(maxX, point.X) : point.X;
                minY = any ? std::min(minY, point.Y) : point.Y;
                maxY = any ? std::max(maxY, point.Y) : point.Y;
                any = true;
            }
            dates = dates || series->XIsDateTime();
            // A line of one point draws nothing: its point is shown.
            line->setPointsVisible(series->Points().size() == 1);
            c->addSeries(line);
            line->attachAxis(xAxis);
            line->attachAxis(yAxis);
        }
        // Points at one X (a single event) get a minute (or a unit) each side.
        if (any && maxX <= minX) {
            // X of a date is in days, so 1/1440 is one minute. For example, every point at X 10
            // gives a range of 10 ± 1/1440.
            const double half = dates ? 1.0 / 1440 : 1.0;
            minX -= half;
            maxX += half;
        }
        // A text along the X axis from where the first series' text changes
        // (the start of each quarter of a game) to the next change, centred
        // under that stretch; each text once.
        const TQVDbChartSeries* first = lines.front();
        // For example, labels Q1, Q1, Q2, Q2, Q1 at X 0 to 4 give starts (Q1, 0) and (Q2, 2). The
        // last Q1 is dropped because that text already appears.
        std::vector<std::pair<QString, double>> starts;
        for (const TQVDbChartSeries::TPoint& point : first->Points()) {
            // XAxisText, when set, turns a point's label into the axis text. An empty result gives
            // no stretch.
            const QString text = first->XAxisText ? first->XAxisText(point.Label) : point.Label;
            if (!text.isEmpty() && (starts.empty() || text != starts.back().first) &&
                std::none_of(starts.begin(), starts.end(),
                             [&text](const auto& start) { return start.first == text; }))
                starts.emplace_back(text, point.X);
        }
        xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
        if (!starts.empty())
            xAxis->setStartValue(std::min(starts.front().second, minX));
        for (size_t i = 0; i < starts.size(); ++i) {
            // Each stretch ends at the next start, and the last one ends at maxX. In the example
            // Q1 covers 0 to 2 and Q2 covers 2 to 4.
            const double end = i + 1 < starts.size() ? starts[i + 1].second : maxX;
            // Stretches of zero length, such as a start at maxX, get no text.
            if (end > starts[i].second)
                xAxis->append(ChartText(starts[i].first), end);
        }
        if (any)
            xAxis->setRange(minX, maxX);
        // The value axis spans every line, not only the one Qt sized it for.
        if (ValueAxisMax > ValueAxisMin) {
            ApplyValueRange(yAxis, ValueAxisMin, ValueAxisMax, ValueAxisIntegers);
        } else if (any) {
            // Without a fixed range, the span comes from all the lines' Y values. With no points
            // at all, the axis keeps Qt's default range.
            const TValueSpan span = LineValueSpan(minY, maxY, ValueAxisIntegers);
            yAxis->setRange(span.Min, span.Max);
            if (ValueAxisIntegers)
                ApplyIntegerTicks(yAxis, span.Max - span.Min);
            else
                yAxis->applyNiceNumbers();
        }
    }

    c->legend()->setVisible(LegendVisible);
    c->legend()->setAlignment(LegendAlignment);
    // The fresh axes have Qt's default fonts and colours until these are applied again.
    ApplyFonts();
    ApplyColors();
}

void TQVDbChart::FontChanged() {
    ApplyFonts();
}

void TQVDbChart::changeEvent(QEvent* event) {
    TControlMixin<QChartView>::changeEvent(event);
    // A switch to a dark or light palette recolours the chart at once.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        ApplyColors();
}

// The chart takes the face of the window it lies on and its texts, so that a
// dark theme shows it dark; the series keep their own colours.
void TQVDbChart::ApplyColors() {
    // The Window, WindowText and Mid roles give the background, the texts, and the axis and grid
    // lines.
    const QPalette& p = palette();
    const QColor face = p.color(QPalette::Window);
    const QColor text = p.color(QPalette::WindowText);
    const QColor lines = p.color(QPalette::Mid);
    QChart* c = chart();
    setBackgroundBrush(face);
    c->setBackgroundBrush(face);
    c->setBackgroundPen(Qt::NoPen);
    c->setPlotAreaBackgroundVisible(false);
    c->setTitleBrush(text);
    c->legend()->setLabelColor(text);
    for (QAbstractAxis* axis : c->axes()) {
        axis->setLabelsColor(text);
        axis->setTitleBrush(text);
        axis->setLinePenColor(lines);
        axis->setGridLineColor(lines);
    }
    // The left-aligned title item copies the chart's title brush, so it is refreshed here. The
    // same holds for the font in ApplyFonts.
    ShowTitle();
}

void TQVDbChart::ApplyFonts() {
    QFont plain = font();
    plain.setBold(false);
    QFont bold = plain;
    bold.setBold(true);
    QChart* c = chart();
    // Titles are bold and labels plain, whatever boldness the widget's font has.
    c->setTitleFont(bold);
    c->legend()->setFont(plain);
    for (QAbstractAxis* axis : c->axes()) {
        axis->setLabelsFont(plain);
        axis->setTitleFont(bold);
    }
    ShowTitle();
}

double IntegerTickInterval(double maximum, int maxTicks) {
    // Fewer than one tick is treated as one.
    maxTicks = std::max(1, maxTicks);
    // Tries 1, 2, 5, 10, 20, 50 and so on, returning the smallest step whose maxTicks steps reach
    // the maximum. For example, maximum 37 with maxTicks 5 rejects 5, 10 and 25, and 50 gives the
    // step 10. A maximum of 0 or less gives 1.
    for (double decade = 1;; decade *= 10)
        for (const double step : {1.0, 2.0, 5.0})
            if (maximum <= step * decade * maxTicks)
                return step * decade;
}

TValueSpan LineValueSpan(double minimum, double maximum, bool integers) {
    if (integers) {
        // Whole-number axes start from whole ends. For example, 0.3 and 0.3 become 0 and 1, which
        // is then no longer flat.
        minimum = std::floor(minimum);
        maximum = std::ceil(maximum);
    }
    // A flat line lies inside the axis, not on its edge.
    if (maximum <= minimum) {
        // A flat value from 0 up to 1 shows on 0 to 1.
        if (minimum >= 0 && minimum < 1)
            return {0, 1};
        // Room is 10% of the value, but at least 1, and exactly 1 for integers. For example, 50
        // gives 45 to 55, 5 gives 4 to 6, and -20 gives -22 to -18.
        const double room = integers ? 1 : std::max(1.0, std::abs(minimum) * 0.1);
        // A positive value never pushes the axis below 0. For example, 1.5 gives 0.5 to 2.5.
        return {minimum > 0 ? std::max(0.0, minimum - room) : minimum - room, maximum + room};
    }
    if (!integers)
        return {minimum, maximum};
    // Whole-number ticks over the values' stretch: the ends on ticks too.
    const double step = IntegerTickInterval(maximum - minimum);
    // Both ends are rounded outward to the step. For example, 3 to 37 with a step of 10 gives 0 to
    // 40.
    return {std::floor(minimum / step) * step, std::ceil(maximum / step) * step};
}

QString ChartHoverText(const std::vector<TChartHoverSeries>& series, double x,
                       const QFontMetrics* metrics, int width) {
    const TQVDbChartSeries::TPoint* latest = nullptr;
    QStringList lines;
    for (const TChartHoverSeries& one : series) {
        if (!one.Points)
            continue;
        // Series without points are skipped, and none of them decides the header line.
        const auto& points = *one.Points;
        // The points run in ascending X: the last one left of the cursor.
        const auto after = std::find_if(points.begin(), points.end(),
                                        [x](const auto& point) { return point.X >= x; });
        // A point exactly at x does not count, because find_if stops there. For example, points at
        // 1, 3 and 5 with x = 4 give the point at 3, and x = 1 gives nothing for that series.
        if (after == points.begin())
            continue;
        const TQVDbChartSeries::TPoint& point = *std::prev(after);
        // The header is the label of the point furthest right. On equal X the earlier series wins,
        // because the comparison is strict.
        if (!latest || point.X > latest->X)
            latest = &point;
        // The value is rounded to a whole number and padded to three characters. For example, 7.6
        // gives ":   8".
        const QString value = QStringLiteral(": %1").arg(point.Y, 3, 'f', 0);
        lines << (metrics ? ElideNamePart(*metrics, QString(), one.Title, value, width)
                          : one.Title + value);
    }
    if (!latest)
        return {};
    // The header line is elided at its right end, with a negative width treated as 0.
    lines.prepend(metrics ? metrics->elidedText(latest->Label, Qt::ElideRight, std::max(0, width))
                          : latest->Label);
    return lines.join(QLatin1Char('\n'));
}

QPoint ChartHoverPlace(QPoint cursor, QSize labelSize, QSize chartSize) {
    // For example, a 400-wide chart, a 120-wide label and a cursor at x 350: 360 + 120 > 400, so x
    // becomes 350 - 120 - 15 = 215.
    QPoint place = cursor + QPoint(10, 10);
    if (place.x() + labelSize.width() > chartSize.width())
        place.setX(cursor.x() - labelSize.width() - 15);
    if (place.y() + labelSize.height() > chartSize.height())
        place.setY(cursor.y() - labelSize.height() - 15);
    // Flipped, a label wider (or taller) than the room left of (or above) the
    // cursor would leave the chart: it keeps inside, its left and top edges first.
    place.setX(std::max(0, std::min(place.x(), chartSize.width() - labelSize.width())));
    place.setY(std::max(0, std::min(place.y(), chartSize.height() - labelSize.height())));
    return place;
}

QString TQVDbChart::HoverText(QPoint pos, const QFontMetrics* metrics, int width) const {
    const QPointF scene = mapToScene(pos);
    // Widget coordinates are mapped through the scene into chart coordinates, and only the plot
    // area answers.
    const QPointF inChart = chart()->mapFromScene(scene);
    if (!chart()->plotArea().contains(inChart))
        return {};
    std::vector<TChartHoverSeries> lines;
    QAbstractSeries* first = nullptr;
    // The pointers refer to the series' own point vectors and are used before this method returns.
    for (const TQVDbChartSeries* series : FSeries)
        if (series->Active && series->Kind() == skLine)
            lines.push_back({series->Title, &series->Points()});
    // Every line shares one X axis, so the first shown line is enough to turn the position into an
    // X value.
    for (QAbstractSeries* shown : chart()->series())
        if (shown->type() == QAbstractSeries::SeriesTypeLine) {
            first = shown;
            break;
        }
    if (lines.empty() || !first)
        return {};
    return ChartHoverText(lines, chart()->mapToValue(inChart, first).x(), metrics, width);
}

void TQVDbChart::ShowPrintPreview() {
    // The form is shown modally and gets this chart as the one it previews and prints.
    auto preview = CreateForm<TfmQVChartPreview>(this, nullptr);
    preview->ShowModal();
}

// ---------------------------------------------------------------------------
// Printing

QRectF ChartPrintRect(const QSizeF& pageSize, const QSizeF& chartSize,
                      const TChartPrintSettings& settings) {
    // Margins are percent of each side of the page. For example, a 1000 × 800 page with margins 2,
    // 0, 0, 0 gives the area (20, 0, 980, 800).
    const QMarginsF& m = settings.MarginsPercent;
    QRectF area(pageSize.width() * m.left() / 100, pageSize.height() * m.top() / 100,
                pageSize.width() * (100 - m.left() - m.right()) / 100,
                pageSize.height() * (100 - m.top() - m.bottom()) / 100);
    // Margins that add up to 100% or more leave no area, and then nothing is printed.
    if (area.width() <= 0 || area.height() <= 0)
        return {};
    if (!settings.Proportional || chartSize.isEmpty())
        return area;
    // Proportional keeps the chart's shape in the area's top-left corner. For example, a 500 × 250
    // chart in 980 × 800 becomes 980 × 490.
    QSizeF fitted = chartSize.scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.topLeft(), fitted);
}

void PrintChart(QChart* chart, const QSizeF& chartSize, QPagedPaintDevice& device,
                const TChartPrintSettings& settings, bool drawMargins) {
    QPageLayout layout = device.pageLayout();
    layout.setOrientation(settings.Orientation);
    // The printer's own margins are cleared, so the percentages apply to the whole page. Both
    // settings are made before the painter opens the device.
    layout.setMargins(QMarginsF(0, 0, 0, 0));
    device.setPageLayout(layout);
    QPainter painter(&device);
    const QSizeF page(device.width(), device.height());
    // The dotted margin frame is drawn even when there is no chart to print.
    if (drawMargins) {
        const QMarginsF& m = settings.MarginsPercent;
        painter.setPen(QPen(Qt::gray, 0, Qt::DotLine));
        painter.drawRect(QRectF(page.width() * m.left() / 100, page.height() * m.top() / 100,
                                page.width() * (100 - m.left() - m.right()) / 100,
                                page.height() * (100 - m.top() - m.bottom()) / 100));
    }
    if (!chart || !chart->scene() || chartSize.isEmpty())
        return;
    const QRectF target = ChartPrintRect(page, chartSize, settings);
    if (target.isEmpty())
        return;
    // The chart is laid out for the page's rectangle (stretched, it takes the
    // rectangle's proportions, so that its texts are not distorted); more
    // detail lays it out as on a larger screen, so that its texts take less
    // of the page. The chart gets its size back afterwards.
    const double scale = 1.0 + settings.Detail / 50.0;
    // When stretched, the layout takes the target's proportions at the chart's height. For
    // example, an 800 × 400 chart and a 980 × 800 target give 490 × 400, times the scale.
    const QSizeF layoutSize =
        settings.Proportional
            ? chartSize * scale
            : QSizeF(chartSize.height() * target.width() / target.height(), chartSize.height()) *
                  scale;
    const QRectF oldGeometry = chart->geometry();
    // The chart's size is restored however this method returns.
    const TScopeExit restore([chart, oldGeometry] { chart->setGeometry(oldGeometry); });
    chart->setGeometry(QRectF(oldGeometry.topLeft(), layoutSize));
    // Because the layout already has the target's shape, rendering with KeepAspectRatio fills the
    // target.
    chart->scene()->render(&painter, target, chart->sceneBoundingRect(), Qt::KeepAspectRatio);
}

// ---------------------------------------------------------------------------
// TfmQVChartPreview

namespace {

QDoubleSpinBox* MarginSpin(QWidget* parent, const QString& name) {
    auto* spin = new QDoubleSpinBox(parent);
    spin->setObjectName(name);
    // At most 45% per side, so two opposite margins leave at least 10% of the page.
    spin->setRange(0, 45);
    spin->setDecimals(0);
    spin->setSuffix(QStringLiteral(" %"));
    return spin;
}

} // namespace

TfmQVChartPreview::TfmQVChartPreview(TQVDbChart* chart, QWidget* owner)
    : TForm(owner), FChart(chart), FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    AddDesignName(QStringLiteral("fmQVChartPreview"));
    SetCaption(PREVIEW_CAPTION());
    // Maximised; without a window manager to do it (or restored), most of
    // the chart's screen, not the few pixels the settings' column needs.
    if (const QScreen* screen = chart ? chart->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        setGeometry(
            QRect(QPoint(), area.size() * 0.9)
                .translated(area.topLeft() + QPoint(area.width() / 20, area.height() / 20)));
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    // ResetSettings sets the same 2% left margin, so the two defaults must be kept equal.
    FSettings.MarginsPercent.setLeft(2);

    auto* main = new QHBoxLayout(this);
    auto* side = new QWidget(this);
    side->setObjectName(QStringLiteral("pnSettings"));
    side->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(side);

    // Buttons go into the column in the order they are made.
    const auto button = [side, column](const QString& name, const QString& caption) {
        auto* b = new TButton(side);
        b->setObjectName(name);
        b->SetCaption(caption);
        column->addWidget(b);
        return b;
    };
    column->addWidget(new QLabel(PREVIEW_PRINTER(), side));
    cbPrinters = new QComboBox(side);
    cbPrinters->setObjectName(QStringLiteral("cbPrinters"));
    cbPrinters->addItems(QPrinterInfo::availablePrinterNames());
    cbPrinters->setToolTip(PREVIEW_PRINTER());
    column->addWidget(cbPrinters);
    btSetup = button(QStringLiteral("btSetup"), PREVIEW_SETUP());
    btPrint = button(QStringLiteral("btPrint"), PREVIEW_PRINT());
    btClose = button(QStringLiteral("btClose"), PREVIEW_CLOSE());
    btClose->SetCancel(true);
    // Close acts as the cancel button and ends the modal form with mrCancel.
    btClose->SetModalResult(mrCancel);

    auto* orientation = new QGroupBox(PREVIEW_ORIENTATION(), side);
    orientation->setObjectName(QStringLiteral("gbOrientation"));
    auto* orientationLayout = new QVBoxLayout(orientation);
    rbPortrait = new QRadioButton(PREVIEW_PORTRAIT(), orientation);
    rbLandscape = new QRadioButton(PREVIEW_LANDSCAPE(), orientation);
    orientationLayout->addWidget(rbPortrait);
    orientationLayout->addWidget(rbLandscape);
    column->addWidget(orientation);

    auto* margins = new QGroupBox(PREVIEW_MARGINS(), side);
    margins->setObjectName(QStringLiteral("gbMargins"));
    auto* marginsLayout = new QGridLayout(margins);
    seLeftMargin = MarginSpin(margins, QStringLiteral("seLeftMargin"));
    seTopMargin = MarginSpin(margins, QStringLiteral("seTopMargin"));
    seRightMargin = MarginSpin(margins, QStringLiteral("seRightMargin"));
    seBottomMargin = MarginSpin(margins, QStringLiteral("seBottomMargin"));
    marginsLayout->addWidget(seTopMargin, 0, 1);
    marginsLayout->addWidget(seLeftMargin, 1, 0);
    marginsLayout->addWidget(seRightMargin, 1, 2);
    marginsLayout->addWidget(seBottomMargin, 2, 1);
    cbShowMargins = new QCheckBox(PREVIEW_SHOW_MARGINS(), margins);
    cbShowMargins->setChecked(true);
    marginsLayout->addWidget(cbShowMargins, 3, 0, 1, 3);
    column->addWidget(margins);

    auto* detail = new QGroupBox(PREVIEW_DETAIL(), side);
    detail->setObjectName(QStringLiteral("gbDetail"));
    auto* detailLayout = new QGridLayout(detail);
    tbDetail = new QSlider(Qt::Horizontal, detail);
    tbDetail->setObjectName(QStringLiteral("tbDetail"));
    tbDetail->setRange(0, 100);
    tbDetail->setInvertedAppearance(true); // "More" on the left, as the labels say
    detailLayout->addWidget(new QLabel(PREVIEW_MORE(), detail), 0, 0);
    detailLayout->addWidget(new QLabel(PREVIEW_NORMAL(), detail), 0, 2, Qt::AlignRight);
    detailLayout->addWidget(tbDetail, 1, 0, 1, 3);
    column->addWidget(detail);

    cbProportional = new QCheckBox(PREVIEW_PROPORTIONAL(), side);
    cbProportional->setObjectName(QStringLiteral("cbProportional"));
    column->addWidget(cbProportional);
    btReset = button(QStringLiteral("btReset"), PREVIEW_RESET());
    column->addStretch();

    // The preview widget draws its pages by asking PaintPreview through paintRequested.
    FPreview = new QPrintPreviewWidget(FPrinter.get(), this);
    FPreview->setObjectName(QStringLiteral("Preview"));
    main->addWidget(side);
    main->addWidget(FPreview, 1);

    connect(FPreview, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { PaintPreview(printer); });
    connect(cbPrinters, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        FPrinter->setPrinterName(name);
        FPreview->updatePreview();
    });
    connect(btSetup, &QPushButton::clicked, this, [this] { SetupPrinter(); });
    connect(btPrint, &QPushButton::clicked, this, [this] { Print(); });
    connect(btReset, &QPushButton::clicked, this, [this] { ResetSettings(); });
    // FLoading stops WriteControls' own setChecked and setValue calls from reading half-written
    // controls back into FSettings and redrawing once per control.
    const auto changed = [this] {
        if (FLoading)
            return;
        ReadControls();
        FPreview->updatePreview();
    };
    // The two radio buttons share one group box and exclude each other, so the portrait button
    // toggles on every change of orientation.
    connect(rbPortrait, &QRadioButton::toggled, this, changed);
    for (QDoubleSpinBox* spin : {seLeftMargin, seTopMargin, seRightMargin, seBottomMargin})
        connect(spin, &QDoubleSpinBox::valueChanged, this, changed);
    connect(cbShowMargins, &QCheckBox::toggled, this, changed);
    connect(tbDetail, &QSlider::valueChanged, this, changed);
    connect(cbProportional, &QCheckBox::toggled, this, changed);

    // Fills the controls from the default FSettings.
    WriteControls();
}

TfmQVChartPreview::~TfmQVChartPreview() = default;

void TfmQVChartPreview::WriteControls() {
    // The margins check box is not part of FSettings and is read at paint time, so Reset leaves it
    // as it is.
    const TValueRestorer loading(FLoading, true);
    rbPortrait->setChecked(FSettings.Orientation == QPageLayout::Portrait);
    rbLandscape->setChecked(FSettings.Orientation == QPageLayout::Landscape);
    seLeftMargin->setValue(FSettings.MarginsPercent.left());
    seTopMargin->setValue(FSettings.MarginsPercent.top());
    seRightMargin->setValue(FSettings.MarginsPercent.right());
    seBottomMargin->setValue(FSettings.MarginsPercent.bottom());
    tbDetail->setValue(FSettings.Detail);
    cbProportional->setChecked(FSettings.Proportional);
}

void TfmQVChartPreview::ReadControls() {
    FSettings.Orientation =
        rbPortrait->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape;
    FSettings.MarginsPercent = QMarginsF(seLeftMargin->value(), seTopMargin->value(),
                                         seRightMargin->value(), seBottomMargin->value());
    FSettings.Detail = tbDetail->value();
    FSettings.Proportional = cbProportional->isChecked();
}

void TfmQVChartPreview::ResetSettings() {
    FSettings = TChartPrintSettings();
    FSettings.MarginsPercent.setLeft(2);
    WriteControls();
    FPreview->updatePreview();
}

void TfmQVChartPreview::PaintPreview(QPrinter* printer) {
    // Without a chart, PrintChart gets no chart and an empty size, and only the margin frame is
    // drawn.
    PrintChart(FChart ? FChart->chart() : nullptr, FChart ? QSizeF(FChart->size()) : QSizeF(),
               *printer, FSettings, cbShowMargins->isChecked());
}

void TfmQVChartPreview::SetupPrinter() {
    TPrintDialogRequest request;
    request.DocumentTitle = Caption();
    // The dialog's choice of page is kept; nothing is printed.
    request.Print = [this](QPagedPaintDevice& device) {
        // The page and printer from the dialog are copied into the preview's printer. The printer
        // name is copied only when the device is a QPrinter.
        FPrinter->setPageLayout(device.pageLayout());
        if (auto* printer = dynamic_cast<QPrinter*>(&device))
            FPrinter->setPrinterName(printer->printerName());
        FSettings.Orientation = device.pageLayout().orientation();
    };
    // The controls and preview are refreshed only when the dialog reports success.
    if (Dialogs().PrintDialog(request)) {
        WriteControls();
        FPreview->updatePreview();
    }
}

void TfmQVChartPreview::Print() {
    TPrintDialogRequest request;
    request.DocumentTitle = FChart ? FChart->Title() : Caption();
    // Prints onto the dialog's device with the current FSettings, the same way the preview paints.
    request.Print = [this](QPagedPaintDevice& device) {
        PrintChart(FChart ? FChart->chart() : nullptr, FChart ? QSizeF(FChart->size()) : QSizeF(),
                   device, FSettings);
    };
    Dialogs().PrintDialog(request);
}
