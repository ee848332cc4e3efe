#include "platform/ui/GeometryDump.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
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
    EXPECT_EQ(
        line("widget\tfmMain/paClient/OK_T2\t"),
        (QStringList{"widget", "fmMain/paClient/OK_T2", "QWidget", QString::number(origin.x()),
                     QString::number(origin.y()), "40", "20", ""}));
    EXPECT_EQ(line("widget\tfmMain\tQPushButton").value(7), "&Yes");
    EXPECT_EQ(line("window\tfmMain\t").value(7), "Courtnote");
    EXPECT_EQ(line("window\t\tQLabel").value(7), "The clock needs a line-up");
    const QStringList file = line("action\tfmMain/MainMenu/File\t");
    ASSERT_EQ(file.size(), 8);
    EXPECT_EQ(file[7], "enabled");
    EXPECT_TRUE(line("widget\tfmMain/paClient/hiddenOne").isEmpty());
}

} // namespace
