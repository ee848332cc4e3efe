#include "ui/court/CounterInput.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <string>
#include <vector>

// The window system's mouse input, as Qt's own test library feeds it.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace {

// Two boxes side by side, "A" and "B", in a shown window. Mouse events go to
// the window, so Qt routes them as it routes the user's: to the box under the
// mouse, and a release to the box that was pressed.
class TCounterBench {
public:
    explicit TCounterBench(TCounterMode mode) {
        FWindow = std::make_unique<QWidget>();
        FWindow->resize(200, 40);
        for (const char* name : {"A", "B"}) {
            auto* box = new QLabel(QString::fromLatin1(name), FWindow.get());
            box->setObjectName(QString::fromLatin1(name));
            box->setGeometry(FBoxes.empty() ? 0 : 100, 0, 100, 40);
            FBoxes.push_back(box);
        }
        FInput = new TCounterInput(
            FWindow.get(),
            [this](QWidget* box, int increment) {
                Counted.push_back(box->objectName().toStdString() + (increment > 0 ? "+" : "-") +
                                  std::to_string(std::abs(increment)));
            },
            [this] { return ReadOnly; });
        for (QLabel* box : FBoxes)
            FInput->AddBox(box, mode);
        FWindow->show();
    }

    // One mouse event over box (0 A, 1 B), in the middle of it, as the window
    // system reports it: Qt itself makes a press soon after a click on the
    // same spot a double-click.
    void Send(QEvent::Type type, Qt::MouseButton button, int box, bool quick,
              Qt::KeyboardModifiers keys = Qt::NoModifier) {
        if (type == QEvent::MouseButtonRelease)
            FHeld &= ~Qt::MouseButtons(button);
        else
            FHeld |= button;
        FTime += quick ? 10 : 5000;
        const QPointF local(box * 100 + 50, 20);
        qt_handleMouseEvent(FWindow->windowHandle(), local, FWindow->mapToGlobal(local), FHeld,
                            button, type, keys, FTime);
        QCoreApplication::processEvents();
    }

    std::vector<std::string> Counted;
    bool ReadOnly = false;

private:
    std::unique_ptr<QWidget> FWindow;
    std::vector<QLabel*> FBoxes;
    TCounterInput* FInput = nullptr; // owned by the window
    Qt::MouseButtons FHeld;
    int FTime = 1000000;
};

// One step of a sequence: what the user does, and over which box.
enum TStepKind { Press, Release, DoubleClick };
struct TStep {
    TStepKind Kind;
    Qt::MouseButton Button;
    int Box;
    Qt::KeyboardModifiers Keys = Qt::NoModifier;
};

constexpr Qt::MouseButton L = Qt::LeftButton;
constexpr Qt::MouseButton R = Qt::RightButton;

struct TSequenceCase {
    const char* What;
    TCounterMode Mode;
    bool ReadOnly;
    std::vector<TStep> Steps;
    std::vector<std::string> Counted;
};

class CounterProtocol : public ::testing::TestWithParam<TSequenceCase> {};

TEST_P(CounterProtocol, CountsAsTheUserMeans) {
    const TSequenceCase& c = GetParam();
    TCounterBench bench(c.Mode);
    bench.ReadOnly = c.ReadOnly;
    for (const TStep& step : c.Steps) {
        // A release follows its press at once; a double-click is a quick second press.
        const QEvent::Type type =
            step.Kind == Release ? QEvent::MouseButtonRelease : QEvent::MouseButtonPress;
        bench.Send(type, step.Button, step.Box, step.Kind != Press, step.Keys);
    }
    EXPECT_EQ(bench.Counted, c.Counted);
}

constexpr auto Frame = TCounterMode::cmClicks;
constexpr auto Board = TCounterMode::cmClickAndDouble;

// A quick second press on the same spot is what Qt turns into a double-click.
const TSequenceCase SequenceCases[] = {
    {"click", Frame, false, {{Press, L, 0}, {Release, L, 0}}, {"A+1"}},
    {"quick pair counts both clicks",
     Frame,
     false,
     {{Press, L, 0}, {Release, L, 0}, {DoubleClick, L, 0}, {Release, L, 0}},
     {"A+1", "A+1"}},
    {"left released over the other box", Frame, false, {{Press, L, 0}, {Release, L, 1}}, {}},
    {"click with Shift still counts",
     Frame,
     false,
     {{Press, L, 0, Qt::ShiftModifier}, {Release, L, 0, Qt::ShiftModifier}},
     {"A+1"}},
    {"right press and release on one box", Frame, false, {{Press, R, 0}, {Release, R, 0}}, {"A-1"}},
    {"right quick pair takes two back",
     Frame,
     false,
     {{Press, R, 1}, {Release, R, 1}, {DoubleClick, R, 1}, {Release, R, 1}},
     {"B-1", "B-1"}},
    {"right press on one box, release on the other",
     Frame,
     false,
     {{Press, R, 0}, {Release, R, 1}},
     {}},
    {"right press with Shift",
     Frame,
     false,
     {{Press, R, 0, Qt::ShiftModifier}, {Release, R, 0}},
     {}},
    {"right release with Control",
     Frame,
     false,
     {{Press, R, 0}, {Release, R, 0, Qt::ControlModifier}},
     {}},
    {"right pressed while the left is held",
     Frame,
     false,
     {{Press, L, 0}, {Press, R, 0}, {Release, R, 0}, {Release, L, 0}},
     {}},
    {"a left press in between disarms",
     Frame,
     false,
     {{Press, R, 0}, {Release, R, 0}, {Press, L, 1}, {Release, L, 1}, {Release, R, 0}},
     {"A-1", "B+1"}},
    {"read-only counts nothing",
     Frame,
     true,
     {{Press, L, 0}, {Release, L, 0}, {Press, R, 1}, {Release, R, 1}},
     {}},
    {"scoreboard click", Board, false, {{Press, L, 1}, {Release, L, 1}}, {"B+1"}},
    {"scoreboard double-click adds one more at once",
     Board,
     false,
     {{Press, L, 1}, {Release, L, 1}, {DoubleClick, L, 1}, {Release, L, 1}},
     {"B+1", "B+1"}},
    {"scoreboard triple click",
     Board,
     false,
     {{Press, L, 1},
      {Release, L, 1},
      {DoubleClick, L, 1},
      {Release, L, 1},
      {Press, L, 1},
      {Release, L, 1}},
     {"B+1", "B+1", "B+1"}},
    {"scoreboard right press and release", Board, false, {{Press, R, 1}, {Release, R, 1}}, {"B-1"}},
    {"scoreboard read-only double-click", Board, true, {{DoubleClick, L, 1}, {Release, L, 1}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Sequences, CounterProtocol, ::testing::ValuesIn(SequenceCases),
                         [](const ::testing::TestParamInfo<TSequenceCase>& param) {
                             std::string name;
                             for (const char* p = param.param.What; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

// Some platforms deliver the second press both as a press and as a
// double-click; a pair must still count once per click.
TEST(CounterStep, PressFollowedByItsDoubleClickCountsOncePerClick) {
    const int a = 0;
    const auto run = [&](TCounterMode mode) {
        TCounterState state;
        int total = 0;
        const TCounterEvent events[] = {
            {QEvent::MouseButtonPress, L, L, {}, true},
            {QEvent::MouseButtonRelease, L, {}, {}, true},
            {QEvent::MouseButtonPress, L, L, {}, true},
            {QEvent::MouseButtonDblClick, L, L, {}, true},
            {QEvent::MouseButtonRelease, L, {}, {}, true},
        };
        for (const TCounterEvent& event : events)
            total += CounterStep(mode, state, &a, event, false);
        return total;
    };
    EXPECT_EQ(run(Frame), 2);
    EXPECT_EQ(run(Board), 2);
}

TEST(CounterInput, AFreedBoxIsForgotten) {
    QWidget window;
    int counted = 0;
    auto* input = new TCounterInput(&window, [&](QWidget*, int) { ++counted; });
    auto box = std::make_unique<QLabel>(&window);
    input->AddBox(box.get());
    EXPECT_TRUE(input->HasBox(box.get()));
    const QWidget* gone = box.get();
    box.reset();
    EXPECT_FALSE(input->HasBox(gone));
}

} // namespace
