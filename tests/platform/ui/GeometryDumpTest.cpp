#include "platform/ui/GeometryDump.h"
#include "platform/ui/WinXCtrls.h"
#include "support/TimeLimits.h"

#include <gtest/gtest.h>

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFontInfo>
#include <QHorizontalBarSeries>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

namespace {

// The lines a driver reads: named widgets by their path from the window,
// unnamed buttons by their caption, menu bar items, each at its place on the
// screen; what is not shown is left out.
TEST(GeometryDump, ListsShownWidgetsButtonsAndMenuItemsWhereTheyAre) {
    QWidget window;
    window.setObjectName("fmMain");
    window.setWindowTitle("Courtnote");
    window.resize(400, 300);
    auto* panel = new QWidget(&window);
    panel->setObjectName("paClient");
    panel->setGeometry(10, 40, 300, 200);
    auto* box = new QWidget(panel);
    box->setObjectName("OK_T2");
    box->setGeometry(5, 6, 40, 20);
    auto* button = new QPushButton("&Yes", &window);
    button->setGeometry(320, 250, 60, 30);
    auto* hidden = new QWidget(panel);
    hidden->setObjectName("hiddenOne");
    hidden->hide();
    auto* bar = new QMenuBar(&window);
    bar->setObjectName("MainMenu");
    bar->setNativeMenuBar(false);
    bar->addMenu("&File");
    bar->setGeometry(0, 0, 400, 30);
    window.show();
    // A tool tip is a window of its own: the driver reads why a button is off.
    QLabel tip("The clock needs a line-up", nullptr, Qt::ToolTip);
    tip.show();

    const QStringList lines = GeometryDumpText().split('\n', Qt::SkipEmptyParts);
    const auto line = [&](const QString& start) {
        for (const QString& l : lines)
            if (l.startsWith(start))
                return l.split('\t');
        return QStringList();
    };
    const QPoint origin = box->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(line("widget\tfmMain/paClient/OK_T2\t"),
              (QStringList{"widget", "fmMain/paClient/OK_T2", "QWidget",
                           QString::number(origin.x()), QString::number(origin.y()), "40", "20", "",
                           "enabled,px=" + QString::number(QFontInfo(box->font()).pixelSize())}));
    EXPECT_EQ(line("widget\tfmMain\tQPushButton").value(7), "&Yes");
    EXPECT_EQ(line("window\tfmMain\t").value(7), "Courtnote");
    EXPECT_EQ(line("window\t\tQLabel").value(7), "The clock needs a line-up");
    const QStringList file = line("action\tfmMain/MainMenu/File\t");
    ASSERT_EQ(file.size(), 9);
    EXPECT_EQ(file[8], "enabled");
    EXPECT_TRUE(line("widget\tfmMain/paClient/hiddenOne").isEmpty());
}

// The state a driver checks (enabled, ticked) and the numbers a chart draws,
// line by line and bar set by bar set, whatever its names hold.
TEST(GeometryDump, GivesTheStateOfControlsAndTheDataOfCharts) {
    QWidget window;
    window.setObjectName("fmChart");
    window.resize(600, 400);
    auto* check = new QCheckBox("Same colors", &window);
    check->setObjectName("cbSame");
    check->setChecked(true);
    check->setEnabled(false);
    QFont font = check->font();
    font.setPixelSize(17);
    check->setFont(font);
    check->setGeometry(0, 0, 100, 20);
    auto* view = new QChartView(&window);
    view->setObjectName("dcPoints");
    view->setGeometry(0, 30, 500, 300);
    auto* chart = view->chart();
    chart->setTitle("Game Flow");
    auto* line = new QLineSeries;
    line->setName("Owls\t& <b>");
    line->append(1.5, 2);
    line->append(3, 4);
    chart->addSeries(line);
    auto* bars = new QHorizontalBarSeries;
    auto* set = new QBarSet("Points");
    set->append({7, 0});
    bars->append(set);
    chart->addSeries(bars);
    auto* axis = new QBarCategoryAxis;
    axis->append({"Marsh", "Quill"});
    chart->addAxis(axis, Qt::AlignLeft);
    bars->attachAxis(axis);
    bars->setVisible(false);
    window.show();

    const QStringList lines = GeometryDumpText().split('\n', Qt::SkipEmptyParts);
    const auto find = [&](const QString& start) {
        for (const QString& l : lines)
            if (l.startsWith(start))
                return l.split('\t');
        return QStringList();
    };
    EXPECT_EQ(find("widget\tfmChart/cbSame\t").value(8), "disabled,px=17,checked");
    EXPECT_EQ(find("widget\tfmChart/dcPoints\t").value(7), "Game Flow");
    const QStringList owls = find("series\tfmChart/dcPoints/Owls & <b>\t");
    ASSERT_EQ(owls.size(), 9);
    EXPECT_EQ(owls[8], "visible");
    const QJsonObject points = QJsonDocument::fromJson(owls[7].toUtf8()).object();
    EXPECT_EQ(points["name"].toString(), "Owls\t& <b>");
    EXPECT_EQ(QJsonDocument(points["points"].toArray()).toJson(QJsonDocument::Compact),
              "[[1.5,2],[3,4]]");
    const QStringList bar = find("series\tfmChart/dcPoints/Points\t");
    ASSERT_EQ(bar.size(), 9);
    EXPECT_EQ(bar[8], "hidden");
    const QJsonObject values = QJsonDocument::fromJson(bar[7].toUtf8()).object();
    EXPECT_EQ(QJsonDocument(values["categories"].toArray()).toJson(QJsonDocument::Compact),
              "[\"Marsh\",\"Quill\"]");
    EXPECT_EQ(QJsonDocument(values["values"].toArray()).toJson(QJsonDocument::Compact), "[7,0]");
}

// The file as a driver reads it: the request answered, and the lines.
struct TDumpFile {
    qint64 Answered = -1;
    QStringList Lines;
};

TDumpFile ReadDump(const QString& name) {
    QFile file(name);
    TDumpFile dump;
    if (!file.open(QIODevice::ReadOnly))
        return dump;
    dump.Lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    const QStringList serial = dump.Lines.value(0).split('\t');
    if (serial.size() == 3 && serial[0] == "serial")
        dump.Answered = serial[2].toLongLong();
    return dump;
}

void Request(const QString& name, qint64 number) {
    QSaveFile file(name + ".request");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(number));
    ASSERT_TRUE(file.commit());
}

// The event loop runs (blocking when idle, as the program's does) until the
// file answers the request; a generous limit, never reached when it works.
TDumpFile AnswerTo(const QString& name, qint64 number) {
    const QDeadlineTimer deadline(HangLimitMs(60000));
    while (!deadline.hasExpired()) {
        const TDumpFile dump = ReadDump(name);
        if (dump.Answered >= number)
            return dump;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return ReadDump(name);
}

QString StateOf(const TDumpFile& dump, const QString& start) {
    for (const QString& l : dump.Lines)
        if (l.startsWith(start))
            return l.split('\t').value(8);
    return QString();
}

// A driver reads after its input only what the program wrote once it handled
// that input: a request is answered by a file written after everything queued
// before it, even with nothing changed since the last one.
TEST(GeometryDump, AnswersARequestOnceWhatCameBeforeItIsHandled) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString name = folder.filePath("geometry.txt");
    QWidget window;
    window.setObjectName("fmMain");
    window.resize(300, 200);
    auto* score = new QLabel("0", &window);
    score->setObjectName("lbScore");
    auto* pane = new TSplitView(&window);
    pane->setObjectName("svSettings");
    pane->SetUseAnimation(false);
    pane->SetOpened(false);
    window.show();
    QObject owner;
    StartGeometryDump(name, &owner);

    // Handled after the request is written: a click waiting in the queue.
    QTimer::singleShot(0, score, [score, pane] {
        score->setText("2");
        pane->SetOpened(true);
    });
    Request(name, 1);
    TDumpFile dump = AnswerTo(name, 1);
    ASSERT_EQ(dump.Answered, 1);
    EXPECT_TRUE(dump.Lines.filter("\tfmMain/lbScore\t").value(0).contains("\t2\t"))
        << dump.Lines.join('\n').toStdString();
    EXPECT_EQ(StateOf(dump, "widget\tfmMain/svSettings\t").split(',').contains("opened"), true);

    // Nothing changed: answered all the same, by a newer write.
    const QString serial = dump.Lines.value(0).split('\t').value(1);
    Request(name, 2);
    dump = AnswerTo(name, 2);
    EXPECT_EQ(dump.Answered, 2);
    EXPECT_NE(dump.Lines.value(0).split('\t').value(1), serial);
    // An old number again is no new request.
    Request(name, 1);
    EXPECT_EQ(AnswerTo(name, 2).Answered, 2);
}

} // namespace
