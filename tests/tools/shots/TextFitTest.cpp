/*
 * Checks CheckTextsFit against a table of small layouts, each built by its case into a 400 x 200
 * window with one fixed font. The window is shown and its pending events are handled, then every
 * reported text fault is collected. A case with no expected fault fails once for each fault found,
 * printed through DescribeTextFault. A case with an expected fault needs exactly one fault whose
 * description contains the given word.
 */
#include "TextFit.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include <functional>

namespace {

// Bold at 13 pixels, set on the window so every case measures its texts in the same font, whatever
// the application's default size.
QFont Font13() {
    QFont font = QApplication::font();
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

// A window of 400 x 200 holding what the case puts in it.
struct TCase {
    const char* Name;
    std::function<void(QWidget&)> Build;
    // Matched as a substring of DescribeTextFault's line, so the word must appear in that
    // description.
    const char* Fault; // a word of the fault's description; nullptr: none
};

const TCase Cases[] = {
    {"a caption as wide as its box",
     [](QWidget& w) { (new QLabel(QStringLiteral("OREB"), &w))->setGeometry(10, 10, 60, 20); },
     nullptr},
    {"a caption cut at both ends (\"OREB\" read \")REE\")",
     [](QWidget& w) {
         auto* label = new QLabel(QStringLiteral("OREB"), &w);
         // Centred in a box 24 pixels wide, "OREB" overflows on both sides instead of only the
         // right.
         label->setAlignment(Qt::AlignCenter);
         label->setGeometry(10, 10, 24, 20);
     },
     "wide"},
    {"a value cut at its right end (\"Guard\" read \"Guarc\")",
     [](QWidget& w) { (new QLabel(QStringLiteral("Guard"), &w))->setGeometry(10, 10, 30, 20); },
     "wide"},
    {"a caption cut at its foot",
     [](QWidget& w) { (new QLabel(QStringLiteral("Gyp"), &w))->setGeometry(10, 10, 60, 8); },
     "high"},
    {"a push button narrower than its caption",
     [](QWidget& w) {
         (new QPushButton(QStringLiteral("Different colors"), &w))->setGeometry(10, 10, 50, 30);
     },
     "wide"},
    {"a check box over the edit beside it",
     [](QWidget& w) {
         (new QLineEdit(&w))->setGeometry(10, 10, 120, 22);
         (new QCheckBox(QStringLiteral("Auto stop timer on fouls"), &w))
             ->setGeometry(100, 12, 220, 20);
     },
     "over"},
    {"a check box beside the edit",
     [](QWidget& w) {
         (new QLineEdit(&w))->setGeometry(10, 10, 120, 22);
         (new QCheckBox(QStringLiteral("Auto stop timer on fouls"), &w))
             ->setGeometry(140, 12, 220, 20);
     },
     nullptr},
    {"a caption beside its edit",
     [](QWidget& w) {
         auto* edit = new QLineEdit(&w);
         edit->setGeometry(100, 40, 120, 22);
         auto* label = new QLabel(QStringLiteral("Team logo"), &w);
         label->setBuddy(edit);
         // The buddy tells the check which edit this caption names: caption from x 10 to 95, edit
         // from x 100, on the same row (y 42 against 40).
         label->setGeometry(10, 42, 85, 20);
     },
     nullptr},
    {"a caption a row away from its edit (\"Team logo\" beside the points)",
     [](QWidget& w) {
         auto* points = new QLineEdit(&w);
         points->setGeometry(100, 14, 120, 22);
         auto* logo = new QLineEdit(&w);
         logo->setGeometry(100, 40, 120, 22);
         auto* label = new QLabel(QStringLiteral("Team logo"), &w);
         label->setBuddy(logo);
         // At y 15 the caption sits on the points row while its buddy is at y 40, one row below,
         // hence the word "down".
         label->setGeometry(10, 15, 85, 20);
     },
     "down"},
    {"a column title wider than its column",
     [](QWidget& w) {
         auto* model = new QStandardItemModel(1, 2, &w);
         model->setHorizontalHeaderLabels({QStringLiteral("N\u00b0"), QStringLiteral("Tot.Reb.")});
         auto* view = new QTableView(&w);
         view->setModel(model);
         view->setGeometry(0, 0, 300, 100);
         // Shrunk to 30 pixels only after the model is set, so "Tot.Reb." no longer fits its
         // column's title.
         view->horizontalHeader()->resizeSection(1, 30);
     },
     "title"},
};

class TextFitTest : public ::testing::TestWithParam<TCase> {};

TEST_P(TextFitTest, FindsTheTextsThatDoNotFit) {
    TestApp();
    QWidget window;
    window.setFont(Font13());
    window.resize(400, 200);
    GetParam().Build(window);
    window.show();
    // Handles the show and layout events first, so the children's sizes are settled before the
    // texts are measured.
    QCoreApplication::processEvents();
    const std::vector<TTextFault> faults = CheckTextsFit(&window);
    if (!GetParam().Fault) {
        for (const TTextFault& fault : faults)
            ADD_FAILURE() << GetParam().Name << ": "
                          << DescribeTextFault(QStringLiteral("case"), fault).toStdString();
        return;
    }
    // ASSERT ends the case here, so front() is never read from an empty vector.
    ASSERT_EQ(faults.size(), 1u) << GetParam().Name;
    const QString line = DescribeTextFault(QStringLiteral("case"), faults.front());
    EXPECT_TRUE(line.contains(QLatin1String(GetParam().Fault))) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, TextFitTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<TCase>& param) {
                             // Built from the index, because the cases' Name texts hold spaces and
                             // quotes that gtest's parameter names do not accept.
                             return "Case" + std::to_string(param.index);
                         });

} // namespace
