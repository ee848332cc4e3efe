#pragma once

// The library's data-aware chart: series bound to the fields of data sets,
// drawn with Qt Charts and drawn again whenever their data change; and its
// print preview, a window with the printer, page and margin settings that
// prints the chart through the dialog service.

#include "platform/db/DB.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QChart>
#include <QChartView>
#include <QMarginsF>
#include <QPageLayout>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

// The print preview's texts. X(key, Italian text, English text)
// clang-format off
#define QVDBCHART_TABLE(X) \
    X(PREVIEW_CAPTION, "Anteprima di stampa grafico", "Chart print preview") \
    X(PREVIEW_PRINTER, "Stampante", "Printer") \
    X(PREVIEW_SETUP, "Impostazioni...", "Setup...") \
    X(PREVIEW_PRINT, "Stampa", "Print") \
    X(PREVIEW_CLOSE, "Chiudi", "Close") \
    X(PREVIEW_ORIENTATION, "Orientamento", "Orientation") \
    X(PREVIEW_PORTRAIT, "Verticale", "Portrait") \
    X(PREVIEW_LANDSCAPE, "Orizzontale", "Landscape") \
    X(PREVIEW_MARGINS, "Margini", "Margins") \
    X(PREVIEW_SHOW_MARGINS, "Mostra margini", "Show margins") \
    X(PREVIEW_DETAIL, "Dettagli:", "Detail:") \
    X(PREVIEW_MORE, "Più", "More") \
    X(PREVIEW_NORMAL, "Normale", "Normal") \
    X(PREVIEW_PROPORTIONAL, "Proporzionale", "Proportional") \
    X(PREVIEW_RESET, "Reimposta", "Reset")
// clang-format on

namespace QVDbChartMessages {
#define CN_DECLARE_MESSAGE(Key, Italian, English) QString Key();
QVDBCHART_TABLE(CN_DECLARE_MESSAGE)
#undef CN_DECLARE_MESSAGE
} // namespace QVDbChartMessages

class QGraphicsSimpleTextItem;
class QPagedPaintDevice;
class QPrintPreviewWidget;
class QPrinter;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QRadioButton;
class QSlider;
class TQVDbChart;

enum TQVDbChartSeriesKind {
    // One bar per record: labelled by LabelsField, long as ValueField.
    skHorizontalBar,
    // One bar per field of ValueFields, on the current record (labelled by
    // each field's display label); several such series stack.
    skStackedFieldBars,
    // A line through the records: X from XField, Y from ValueField.
    skLine,
};

// One series of the chart and its binding.
class TQVDbChartSeries : public QObject {
    Q_OBJECT
public:
    TQVDbChartSeries(TQVDbChart* chart, TQVDbChartSeriesKind kind);
    ~TQVDbChartSeries() override;

    TQVDbChartSeriesKind Kind() const { return FKind; }
    TDataSource* DataSource() const;
    // The series reads its data set again whenever that changes.
    void SetDataSource(TDataSource* value);

    QString Title;
    TColor Color = clNone;  // clNone: the chart's own colour
    bool Active = true;     // an inactive series is not drawn
    bool ShowMarks = false; // values written beside the bars
    int PenWidth = 2;       // lines
    QString LabelsField;    // bars: the category of each record
    QString XField;         // lines: the X value (a date-time field counts its days)
    QString XLabelsField;   // lines: the text of an X value (hover, print)
    // Lines: the X axis text of a label, shown where that text changes (none
    // set: the label itself; an empty text: none).
    std::function<QString(const QString& label)> XAxisText;
    QString ValueField;      // bars and lines: the value
    QStringList ValueFields; // stacked field bars: one bar per field
    // The values are multiplied by it (1440: a date-time's days in minutes).
    double ValueScale = 1;

    // The points read at the last refresh: X (the index for bars), Y, and the label.
    struct TPoint {
        double X = 0;
        double Y = 0;
        QString Label;
    };
    // Lines run in ascending X.
    const std::vector<TPoint>& Points() const { return FPoints; }
    // The X values read are date-times (in days).
    bool XIsDateTime() const { return FXIsDateTime; }
    // Reads the points from the data set (none when it is closed).
    void ReadPoints();

private:
    class TLink;
    TQVDbChart* FChart;
    TQVDbChartSeriesKind FKind;
    std::unique_ptr<TLink> FLink;
    std::vector<TPoint> FPoints;
    bool FXIsDateTime = false;
};

class TQVDbChart : public TControlMixin<QChartView> {
    Q_OBJECT
    CN_CONTROL_PROPERTIES
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(bool AutoRefresh READ AutoRefresh WRITE SetAutoRefresh)
public:
    explicit TQVDbChart(QWidget* parent = nullptr);
    ~TQVDbChart() override;

    // A new series, owned by the chart, drawn in the order added.
    TQVDbChartSeries* AddSeries(TQVDbChartSeriesKind kind, const QString& title);
    int SeriesCount() const { return int(FSeries.size()); }
    TQVDbChartSeries* Series(int index) const { return FSeries.at(size_t(index)); }

    // The title as given (shown as plain text). Too wide for the chart, it is
    // cut at the end of its start, a name: fixedEnd (the end of value, the kind
    // of chart) stays whole.
    QString Title() const;
    void SetTitle(const QString& value, const QString& fixedEnd = QString());
    // Centred (the default) or on the left, over the chart's left edge.
    Qt::Alignment TitleAlignment() const { return FTitleAlignment; }
    void SetTitleAlignment(Qt::Alignment value);
    // The text item of a title on the left (null until one is shown).
    const QGraphicsSimpleTextItem* LeftTitleItem() const { return FLeftTitle; }
    QString BottomAxisTitle;
    QString LeftAxisTitle;
    // A fixed range of the value axis (Max <= Min: automatic).
    double ValueAxisMin = 0;
    double ValueAxisMax = 0;
    // The value axis counts things: its ticks stay on whole numbers.
    bool ValueAxisIntegers = false;
    bool LegendVisible = true;
    Qt::Alignment LegendAlignment = Qt::AlignTop;

    // Redrawn on every change of the series' data (default on).
    bool AutoRefresh() const { return FAutoRefresh; }
    void SetAutoRefresh(bool value) { FAutoRefresh = value; }
    // Reads every series and draws the chart again.
    void RefreshData();
    // Called by the series' links: one redraw per change of a data set, however
    // many series it feeds.
    // A move to another record (scrolled) redraws only stacked field bars; no
    // series: always.
    void SeriesDataChanged(const TQVDbChartSeries* series, bool scrolled = false);

    // Shows the chart's print preview modally.
    void ShowPrintPreview();

    // The hover text of the active line series for a position of the view;
    // empty outside the area of the axes or without lines. With metrics, its
    // lines fit width pixels (ChartHoverText).
    QString HoverText(QPoint pos, const QFontMetrics* metrics = nullptr, int width = 0) const;

protected:
    // The chart's texts follow the view's font (the user's).
    void FontChanged() override;
    // The chart's background and texts follow the theme's colours.
    void changeEvent(QEvent* event) override;
    // The title fits the new width.
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<TQVDbChartSeries*> FSeries;
    QString FTitle;
    QString FTitleFixedEnd;
    Qt::Alignment FTitleAlignment = Qt::AlignHCenter;
    // Qt Charts centres its title: one on the left is an item of ours, with
    // room made for it above the chart's margin.
    QGraphicsSimpleTextItem* FLeftTitle = nullptr; // owned by the chart
    QMargins FMargins;
    bool FAutoRefresh = true;
    bool FRefreshing = false;

    void Rebuild();
    void ApplyFonts();
    void ApplyColors();
    void ShowTitle();
};

// Qt Charts reads its titles, legends and axis labels as rich text: a text
// of the data (a team's name) goes through here to be shown as it is.
QString ChartText(const QString& text);

// The step between the ticks of a whole-number axis from 0 to maximum: the
// smallest of 1, 2, 5, 10, 20, 50, ... that needs at most maxTicks steps.
double IntegerTickInterval(double maximum, int maxTicks = 10);

// The value axis of lines whose values run from minimum to maximum: the
// values themselves, or, counting whole numbers, those rounded out to the
// ticks; a flat line gets room above (and below, unless it lies at 0).
struct TValueSpan {
    double Min = 0;
    double Max = 0;
};
TValueSpan LineValueSpan(double minimum, double maximum, bool integers);

// What the mouse shows over a line chart: for each series the last point left
// of the cursor's X (a series with none adds nothing); the first line is the X
// label of the latest such point, then one line per series, "title: value".
// Empty when no series has such a point. With metrics, every line fits width
// pixels: a series' title (a team's name) is cut at its end, never its value.
struct TChartHoverSeries {
    QString Title;
    const std::vector<TQVDbChartSeries::TPoint>* Points = nullptr;
};
QString ChartHoverText(const std::vector<TChartHoverSeries>& series, double x,
                       const QFontMetrics* metrics = nullptr, int width = 0);
// Where a label of labelSize goes for a cursor at cursor: 10 pixels right of
// and below it, or, where that leaves the chart, width + 15 pixels to the left
// or height + 15 pixels above; never outside the chart (a label larger than
// the chart keeps its left and top edges in it).
QPoint ChartHoverPlace(QPoint cursor, QSize labelSize, QSize chartSize);

// How the chart is laid on the printed page.
struct TChartPrintSettings {
    QPageLayout::Orientation Orientation = QPageLayout::Landscape;
    // In percent of the page's width and height.
    QMarginsF MarginsPercent{2, 2, 2, 2};
    // The chart keeps its proportions on the page.
    bool Proportional = true;
    // 0 (normal) .. 100 (more detail): the chart is drawn at a smaller scale.
    int Detail = 0;
};

// The rectangle of the chart on a page of pageSize (device pixels).
QRectF ChartPrintRect(const QSizeF& pageSize, const QSizeF& chartSize,
                      const TChartPrintSettings& settings);
// Prints the chart (laid out at chartSize) onto one page of the device; the
// preview also shows the margins.
void PrintChart(QChart* chart, const QSizeF& chartSize, QPagedPaintDevice& device,
                const TChartPrintSettings& settings, bool drawMargins = false);

// The chart's print preview: the page as it will print, with the settings
// beside it. Its captions are in the program's language; it opens maximised,
// and at most of the screen when shown as a plain window.
class TfmQVChartPreview : public TForm {
    Q_OBJECT
public:
    explicit TfmQVChartPreview(TQVDbChart* chart, QWidget* owner = nullptr);
    ~TfmQVChartPreview() override;

    const TChartPrintSettings& Settings() const { return FSettings; }
    QPrintPreviewWidget* Preview() const { return FPreview; }

    TButton* btSetup = nullptr;
    TButton* btClose = nullptr;
    TButton* btPrint = nullptr;
    TButton* btReset = nullptr;
    QComboBox* cbPrinters = nullptr;
    QRadioButton* rbPortrait = nullptr;
    QRadioButton* rbLandscape = nullptr;
    QDoubleSpinBox* seLeftMargin = nullptr;
    QDoubleSpinBox* seTopMargin = nullptr;
    QDoubleSpinBox* seRightMargin = nullptr;
    QDoubleSpinBox* seBottomMargin = nullptr;
    QCheckBox* cbShowMargins = nullptr;
    QSlider* tbDetail = nullptr;
    QCheckBox* cbProportional = nullptr;

    // Printer set-up: the print dialog chooses the printer and its page,
    // which the preview then uses.
    void SetupPrinter();
    // Prints the chart through the print dialog.
    void Print();
    // Back to the settings the preview opened with.
    void ResetSettings();

private:
    QPointer<TQVDbChart> FChart;
    std::unique_ptr<QPrinter> FPrinter;
    QPrintPreviewWidget* FPreview = nullptr;
    TChartPrintSettings FSettings;
    bool FLoading = false;

    void ReadControls();
    void WriteControls();
    void PaintPreview(QPrinter* printer);
};
