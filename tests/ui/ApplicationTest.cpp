#include "platform/ui/Application.h"
#include "model/CNConfig.h"
#include "platform/os/Folders.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/IconFont.h"
#include "platform/ui/Styles.h"
#include "ui/main/CNStartup.h"
#include "ui/main/FMainModern.h"

#include "support/StyleGuard.h"
#include "support/TestSupport.h"
#include "support/TimeLimits.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

// Whether a modal loop still runs after the test's application loop ended: a
// quit request left behind by it would end every later loop (each modal
// dialog) the moment it starts.
bool ModalLoopsRunAfterwards() {
    QCoreApplication::processEvents();
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(1); });
    return loop.exec() == 1;
}

TEST(Application, StartsShowsTheMainWindowAndQuitsCleanly) {
    TApplication& app = TestApp();
    // The window loads its fonts from the program tree's images folder.
    SetProgramFolder(StagePath("bin"));
    FreeCNSettings();
    // The window applies the stored style and font: the next test finds the
    // look it had.
    const TStyleGuard style;
    const TAppFontGuard font;
    auto form = CreateForm<TfmMain>();
    // The first start's theme question is asked once the loop runs: not here.
    form->ThemeAction = [] {};
    form->show();
    bool shown = false;
    // The user closes the main window, the last one: the program's loop ends.
    QTimer::singleShot(0, [&] {
        shown = form->isVisible();
        form->close();
    });
    // A window another test left open would keep the loop running; the timer
    // goes with the test, so it cannot end a later test's loop.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &app, [&app] { app.exit(1); });
    giveUp.start(HangLimitMs(10000));
    EXPECT_EQ(app.exec(), 0);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(form->isVisible());
    // The title and the version numbers (none read here: no splash showed).
    EXPECT_EQ(form->windowTitle(), QCoreApplication::applicationName() + " 0.0.0");
    form.reset();
    EXPECT_TRUE(ModalLoopsRunAfterwards());
    FreeCNSettings();
    SetProgramFolder(QString());
}

TEST(Application, ExceptionsFromEventHandlersReachTheHandlerAndAbortIsSilent) {
    TApplication& app = TestApp();
    QStringList seen;
    app.SetExceptionHandler([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const Exception& e) {
            seen << QString("%1: %2").arg(e.ClassName(), e.Message());
        } catch (const std::exception& e) {
            seen << QString("std: %1").arg(e.what());
        }
    });

    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        if (clicks == 1)
            throw EConvertError("'x' is not a valid integer value");
        if (clicks == 2)
            throw EAbort("");
        throw std::runtime_error("plain");
    });
    // Each click is its own event, so each exception leaves through notify().
    for (int i = 0; i < 3; ++i)
        QTimer::singleShot(0, &button, [&] { button.click(); });
    // Ends the loop and nothing else: quit() would also ask every open window
    // (another test's) to close, and leave a second quit request behind.
    QTimer::singleShot(0, &app, [&] { app.exit(0); });
    EXPECT_EQ(app.exec(), 0);
    app.SetExceptionHandler({});
    EXPECT_TRUE(ModalLoopsRunAfterwards());

    EXPECT_EQ(clicks, 3);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], "EConvertError: 'x' is not a valid integer value");
    EXPECT_EQ(seen[1], "std: plain");
}

} // namespace

TEST(Application, IconListsTakeTheProgramsColoursWhenTheThemeChanges) {
    TestApp();
    TStyleGuard guard;
    TIconFontImageList::SetColorRule({}); // as a test may leave it
    ResetCourtnoteForTests();
    TIconFontImageList icons;
    struct Case {
        const char* Style;
        TColor Font, Mask;
    } cases[] = {
        {"Windows10", RGB(0, 120, 215), RGB(203, 204, 204)},
        {"Windows", clHighlightText, clHighlight},
    };
    for (const Case& c : cases) {
        TStyleManager::SetStyle(c.Style);
        EXPECT_EQ(icons.FontColor(), c.Font) << c.Style;
        EXPECT_EQ(icons.MaskColor(), c.Mask) << c.Style;
    }
}

// Windows and custom messages show the program's own icon, a ball, at every
// size a title bar or a message asks for.
TEST(Application, TheProgramHasAnIconOfItsOwn) {
    TestApp();
    QGuiApplication::setWindowIcon(QIcon());
    ResetCourtnoteForTests();
    const QIcon icon = QGuiApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int side : {16, 32, 64}) {
        const QImage image = icon.pixmap(side, side).toImage();
        ASSERT_EQ(image.width(), side);
        // The ball's orange just off its seams; the corners stay clear.
        const QColor inside = image.pixelColor(side * 3 / 10, side * 7 / 10);
        EXPECT_GT(inside.red(), inside.blue() + 80) << side;
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << side;
    }
}
