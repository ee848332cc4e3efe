// Screenshots of the library's quick dialogs and picture controls: the
// select-option dialog with few and many options, image links with a found,
// a missing and no picture, the reference buttons in their states, and the
// chart's print preview.

#include "Shots.h"

#include "controls/FQVInputValue.h"
#include "controls/FQVSelectOption.h"
#include "controls/QVDbChart.h"
#include "controls/QVDbReferenceButtons.h"
#include "controls/QVXDbImageLink.h"
#include "platform/db/DBClient.h"
#include "platform/ui/Fonts.h"

#include <QFontMetrics>

#include <algorithm>
#include <memory>

namespace {

// Numbers the lines from 1 up to count and joins them with newlines, with none after the last:
// count 3 gives three lines, and a count of 0 or less gives an empty string.
QString Options(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("Template number %1").arg(i);
    return lines.join(QLatin1Char('\n'));
}

// The few-options shot passes count 3 with help context 0. The many-options shot passes 25 with
// help context 1200. Every other argument is the same for both.
std::unique_ptr<QWidget> SelectOptionDialog(int count, int helpContext) {
    return CreateSelectOptionDialog(Options(count), nullptr, QStringLiteral("Export to Excel"),
                                    helpContext, 1);
}

// The input-value dialog as each Input...Value call shows it.
std::unique_ptr<QWidget> InputDialog(int kind) {
    // The kind picks the editor and its sample value: 0 shows MaskEdit with text, 1 shows
    // MoneyEdit with a number, and any other kind shows EditSearch with a date.
    auto form = CreateForm<TfmInputValue>();
    switch (kind) {
    case 0:
        form->SetCaption(QStringLiteral("Team"));
        form->ShowEditor(form->MaskEdit, QStringLiteral("Team code"));
        form->MaskEdit->SetText(QStringLiteral("VELMAR"));
        break;
    case 1:
        form->SetCaption(QStringLiteral("Extra time"));
        form->ShowEditor(form->MoneyEdit, QStringLiteral("Minutes of extra time"));
        // Zero decimals and an empty SetSigla value are set before the value, so 5 is written into
        // an editor that already has its final format.
        form->MoneyEdit->SetDecimals(0);
        form->MoneyEdit->SetSigla(QString());
        form->MoneyEdit->SetTextAsFloat(5);
        break;
    default:
        form->SetCaption(QStringLiteral("Player"));
        form->ShowEditor(form->EditSearch, QStringLiteral("Date of birth"));
        form->EditSearch->SetDateTimeValue(EncodeDate(2004, 3, 15));
        break;
    }
    // The unique_ptr<TfmInputValue> converts to unique_ptr<QWidget> on return, and the caller
    // takes ownership.
    return form;
}

// A window whose controls each show a one-record table of their own.
class TShotTable : public QWidget {
public:
    // A data source over a one-record table holding value.
    TDataSource* Source(const Variant& value, bool required) {
        // Each call makes a separate table with a single string column "Value" of size 100 and a
        // single record, so every control in the window reads its own value.
        auto table = std::make_unique<TClientDataSet>();
        table->FieldDefs().Add(QStringLiteral("Value"), ftString, 100);
        table->CreateDataSet();
        table->AppendRecord({value});
        // The required flag and the "Photo" display label are set on the field after the record
        // has been appended.
        table->FieldByName(QStringLiteral("Value"))->SetRequired(required);
        table->FieldByName(QStringLiteral("Value"))->SetDisplayLabel(QStringLiteral("Photo"));
        // Parenting the source to the window lets Qt free it together with the window. The table
        // is kept in FTables instead.
        auto* source = new TDataSource(this);
        source->SetDataSet(table.get());
        // Moving the unique_ptr does not move the table, so the pointer already handed to
        // SetDataSet stays valid.
        FTables.push_back(std::move(table));
        return source;
    }

private:
    // Owns every table that Source has made, one per control, for as long as the window exists.
    std::vector<std::unique_ptr<TClientDataSet>> FTables;
};

std::unique_ptr<QWidget> ImageLinks() {
    auto window = std::make_unique<TShotTable>();
    window->resize(560, 230);
    // All four links share this folder; each one differs only in the file name it reads from its
    // record.
    const QString images = StagedImagesFolder() + QStringLiteral("/STD/");
    struct TCase {
        const char* Caption;
        Variant Value;
        TDbImageLinkEmptyCaptionStyle Style;
    } cases[] = {
        {"Found", Variant("Shooting_map.gif"), csDisplayLabel},
        {"Missing", Variant("Player_07.jpg"), csDisplayLabel},
        {"Empty, label", Variant(), csDisplayLabel},
        {"Empty, size", Variant(), csSize},
    };
    // The links start at x 12, 147, 282 and 417. Each is 120 wide, so the last one ends at 537,
    // inside the 560-wide window.
    int left = 12;
    for (const TCase& c : cases) {
        auto* link = new TQVXDbImageLink(window.get());
        link->SetBounds(left, 40, 120, 148);
        link->SetEmptyCaptionStyle(c.Style);
        link->SetImagesPath(images);
        // None of the image fields is required; only the empty caption style tells the two empty
        // cases apart.
        link->SetDataSource(window->Source(c.Value, false));
        link->SetDataField(QStringLiteral("Value"));
        link->SetBoundCaption(QString::fromUtf8(c.Caption));
        left += 135;
    }
    return window;
}

// Four reference-button pairs, each on its own one-record table, which differ in value, required
// flag and read-only state.
std::unique_ptr<QWidget> ReferenceButtons() {
    auto window = std::make_unique<TShotTable>();
    window->resize(460, 90);
    struct TCase {
        const char* Caption;
        Variant Value;
        bool Required;
        bool ReadOnly;
    } cases[] = {
        {"Optional", Variant("T1"), false, false},
        {"Required", Variant("T1"), true, false},
        {"Required, empty", Variant(), true, false},
        {"Read-only", Variant("T1"), false, true},
    };
    // left advances by each slot's width, and after the loop it holds the right edge used to size
    // the window.
    int left = 12;
    for (const TCase& c : cases) {
        auto* buttons = new TQVDbReferenceButtons(window.get());
        // Every pair of buttons is 42 x 21; the slot width below is set by the caption instead.
        buttons->SetBounds(left, 40, 42, 21);
        buttons->SetDataSource(window->Source(c.Value, c.Required));
        buttons->SetDataField(QStringLiteral("Value"));
        buttons->SetReadOnly(c.ReadOnly);
        buttons->SetBoundCaption(QString::fromUtf8(c.Caption));
        // Captions sit above their buttons: a larger font spaces them wider.
        left += std::max(
            110,
            QFontMetrics(buttons->font()).horizontalAdvance(QString::fromUtf8(c.Caption)) + 16);
    }
    // A caption 120 pixels wide makes its slot 136 wide instead of the minimum 110. Four minimum
    // slots end at 12 + 440 = 452, so the width stays at 460.
    window->resize(std::max(460, left), 90);
    return window;
}

// The preview owns nothing of the chart: both live in one holder.
class TPreviewShot : public QWidget {
public:
    // Builds a two-column table of six players, with one negative score among them. It then points
    // a data source at the table and gives the chart one horizontal bar series that takes its
    // labels from Description and its values from Score.
    TPreviewShot() {
        FPlayers.FieldDefs().Add(QStringLiteral("Description"), ftString, 40);
        FPlayers.FieldDefs().Add(QStringLiteral("Score"), ftInteger);
        FPlayers.CreateDataSet();
        const std::pair<const char*, int> players[] = {
            {"Rossi Marco", 21}, {"Bianchi Luca", 14}, {"Verdi Paolo", 9},
            {"Neri Andrea", 4},  {"Galli Simone", -2}, {"Conti Nicolò", 11},
        };
        for (const auto& [name, score] : players)
            FPlayers.AppendRecord({Variant(QString::fromUtf8(name)), Variant(score)});
        // The source gets its data set before the series is attached to it, so the series is
        // attached to a source that already has data.
        FSource.SetDataSet(&FPlayers);
        FChart = std::make_unique<TQVDbChart>();
        FChart->resize(800, 500);
        FChart->SetTitle(QStringLiteral("Fixture game - Velmar Basket - Score"));
        FChart->LegendVisible = false;
        TQVDbChartSeries* score = FChart->AddSeries(skHorizontalBar, QStringLiteral("Score"));
        score->LabelsField = QStringLiteral("Description");
        score->ValueField = QStringLiteral("Score");
        score->Color = clAqua;
        score->ShowMarks = true;
        score->SetDataSource(&FSource);
    }
    // Hands out a raw pointer; the chart itself stays owned by FChart.
    TQVDbChart* Chart() const { return FChart.get(); }

private:
    // The members are destroyed in reverse order: FChart first, then FSource, then FPlayers. The
    // chart therefore goes before the source it reads, and the source before its table.
    TClientDataSet FPlayers;
    TDataSource FSource;
    std::unique_ptr<TQVDbChart> FChart;
};

// The holder is never shown. Once this function returns, the only reference left is the copy
// captured by the lambda below, and that copy is released when the preview's connection goes away
// with the preview.
std::unique_ptr<QWidget> ChartPreview() {
    auto holder = std::make_shared<TPreviewShot>();
    auto preview = CreateForm<TfmQVChartPreview>(holder->Chart(), nullptr);
    // Clears any maximised or minimised state so that the 1100 x 700 size takes effect.
    preview->setWindowState(Qt::WindowNoState);
    preview->resize(1100, 700);
    // The chart and its data live as long as the preview.
    QObject::connect(preview.get(), &QObject::destroyed, [holder] {});
    return preview;
}

} // namespace

// Pairs each shot name with a factory. The plain functions are passed as they are, and the lambdas
// bind the count, help context or kind. Each call builds a fresh widget.
std::vector<TShot> DialogShots() {
    return {
        {QStringLiteral("select-option-3"), [] { return SelectOptionDialog(3, 0); }},
        {QStringLiteral("select-option-25"), [] { return SelectOptionDialog(25, 1200); }},
        {QStringLiteral("input-value-text"), [] { return InputDialog(0); }},
        {QStringLiteral("input-value-number"), [] { return InputDialog(1); }},
        {QStringLiteral("input-value-date"), [] { return InputDialog(2); }},
        {QStringLiteral("image-links"), ImageLinks},
        {QStringLiteral("reference-buttons"), ReferenceButtons},
        {QStringLiteral("chart-preview"), ChartPreview},
    };
}
