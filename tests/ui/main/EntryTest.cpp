// The entry routine: the language of the settings, the check of the screen,
// the order of what it creates, the error handler it installs, and the one
// handler that shows an error of the start and ends.

#include "ui/app/StartupFixture.h"

#include "controls/QVXExtCtrls.h"
#include "model/CNConsts.h"
#include "platform/comp/Components.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "ui/app/FSplash.h"
#include "ui/app/MultiLanguageDefine.h"
#include "ui/main/CNEntry.h"
#include "ui/main/FMainModern.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

using EntryTest = StartupTest;

TEST(Resolution, OnlyAScreenSmallInBothDirectionsIsTooSmall) {
    const struct {
        QSize Screen;
        bool TooSmall;
    } cases[] = {
        {{1280, 720}, false}, {{1023, 800}, false}, {{1024, 768}, false},
        {{800, 600}, true},   {{1023, 767}, true},  {{1024, 600}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsResolutionTooSmall(c.Screen), c.TooSmall)
            << c.Screen.width() << "x" << c.Screen.height();
}

TEST_F(EntryTest, LanguageComesFromTheSettingsAndTheRepositoryLiesBesideTheProgramFolder) {
    const struct {
        const char* Code; // empty: no setting
        TAppLanguage Language;
        const char* Message;
    } cases[] = {
        {"", mlEnglish, "Cannot run application with a video resolution less than 1024x768!"},
        {"ITA", mlItalian,
         "Impossibile avviare Courtnote con una risoluzione video inferiore a 1024x768!"},
        {"DEU", mlGerman, nullptr},
    };
    // Each case writes its settings, sets up the language and frees the settings at the end, so
    // the next case starts from nothing.
    for (const auto& c : cases) {
        WriteSettings(c.Code);
        InitAppLanguage();
        EXPECT_EQ(GetTranslateLanguage(), c.Language) << c.Code;
        EXPECT_EQ(GetOriginalLanguage(), mlEnglish);
        EXPECT_FALSE(GetUpdateMode());
        EXPECT_EQ(GetTrxRepositoryPath(), Repository()) << c.Code;
        // The German message is not compared; that case only checks the language, the English
        // original and the repository path.
        if (c.Message) {
            EXPECT_EQ(RESOLUTION_TOO_SMALL(), c.Message) << c.Code;
        }
        FreeCNSettings();
    }
    EXPECT_EQ(TranslatableClassNames().size(), 21);
    // Every registered name must resolve through GetClass, otherwise forms of that class could not
    // be found for translation.
    for (const QString& name : RegisteredTranslatableClassNames())
        EXPECT_NE(GetClass(name), nullptr) << name.toStdString();
}

TEST_F(EntryTest, ItalianFormsReadTheItalianFormFiles) {
    // A form file written only for ITA replaces the splash caption, so seeing "Courtnote (IT)"
    // shows the Italian files were read.
    WriteFormFile("ITA", "fmSplash", {{"Self", "Caption", "Courtnote", "Courtnote (IT)"}});
    WriteSettings("ITA");
    InitAppLanguage();
    auto splash = CreateForm<TfmSplash>();
    // Registering the translatable classes left every component translatable.
    EXPECT_EQ(splash->Caption(), "Courtnote (IT)");
}

TEST_F(EntryTest, StartsInOrderAndLeavesTheLoopToTheCaller) {
    WriteSettings("");
    SetVersionReader([] { return TProgramVersion{6, 3, 0, 0}; });
    QStringList created;
    // The factory looks at the top-level widgets when it is called, so "after main: 1" shows that
    // the main window was created before the first data module.
    RegisterStartupDataModule("dmFirst", [&] {
        // The main window exists before any data module.
        bool mainThere = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            mainThere = mainThere || qobject_cast<TfmMain*>(w) != nullptr;
        created << QString("dmFirst after main: %1").arg(mainThere);
        return std::make_unique<QObject>();
    });
    RegisterStartupDataModule("dmSecond", [&] {
        created << "dmSecond";
        return std::make_unique<QObject>();
    });
    // The destructor removes both registrations even when an ASSERT ends the test early, so they
    // don't leak into later tests.
    struct TUnregister {
        ~TUnregister() {
            UnRegisterStartupDataModule("dmFirst");
            UnRegisterStartupDataModule("dmSecond");
        }
    } unregister;

    TCourtnoteSession session;
    // 1280x720 passes the resolution check; a return of 0 with the windows shown means startup
    // finished without running the event loop.
    EXPECT_EQ(CourtnoteMain(TestApp(), QSize(1280, 720), false, session), 0);
    EXPECT_EQ(created, QStringList({"dmFirst after main: 1", "dmSecond"}));
    // The office prints' module, registered by the start, comes first.
    EXPECT_EQ(StartupDataModuleNames(), QStringList({"dmStampeOpenOffice", "dmFirst", "dmSecond"}));
    EXPECT_EQ(session.DataModules.size(), 3u);
    EXPECT_EQ(QCoreApplication::applicationName(), "Courtnote");
    ASSERT_TRUE(session.MainForm);
    EXPECT_TRUE(session.MainForm->isVisible());
    ASSERT_TRUE(session.Splash);
    EXPECT_TRUE(session.Splash->isVisible());
    EXPECT_TRUE(session.Splash->Timer->Enabled());
    EXPECT_EQ(session.Splash->Timer->Interval(), 1000);
    EXPECT_EQ(session.Splash->lbTitle->Caption(), "Courtnote 6.3");
    EXPECT_EQ(ProgramVersion().Major, 6);
    EXPECT_TRUE(Dialogs().Messages().empty());

    // Errors of the loop now reach the program's handler, and the program goes on.
    Dialogs().PressButton(mbOK);
    TestApp().HandleException(std::make_exception_ptr(Exception("Lost the ball")));
    ASSERT_EQ(Dialogs().Messages().size(), 1u);
    EXPECT_EQ(Dialogs().Messages()[0].Text, "Lost the ball");

    // The first tick closes the splash and frees it.
    session.Splash->Timer->OnTimer()(session.Splash->Timer);
    EXPECT_FALSE(session.Splash->Timer->Enabled());
    // The splash is freed through a deferred delete, so session.Splash turns false only after
    // those events are sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(session.Splash);
}

TEST_F(EntryTest, ASplashClickedDuringTheStartIsHiddenUntilItsTimerFrees) {
    WriteSettings("");
    TCourtnoteSession session;
    ASSERT_EQ(CourtnoteMain(TestApp(), QSize(1920, 1080), false, session), 0);
    TfmSplash* splash = session.Splash;
    // A release on the splash image hides the splash, but it stays alive until its timer fires and
    // frees it.
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(splash->QVXImage2, &click);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(session.Splash);
    EXPECT_FALSE(splash->isVisible());

    splash->Timer->OnTimer()(splash->Timer);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(session.Splash);
}

// The cases fail at different stages: the small screen after the splash appears, the unknown
// language before the splash, and the broken data module after the main window exists.
TEST_F(EntryTest, AStartThatFailsShowsItsErrorAndEnds) {
    const struct {
        const char* Case;
        const char* Language;
        QSize Screen;
        bool ModuleFails;
        const char* Message;
        bool SplashShown;
    } cases[] = {
        {"small screen",
         "",
         {800, 600},
         false,
         "Cannot run application with a video resolution less than 1024x768!",
         true},
        {"unknown language", "XYZ", {1920, 1080}, false, nullptr, false},
        {"data module", "", {1920, 1080}, true, "No office suite", true},
    };
    for (const auto& c : cases) {
        WriteSettings(c.Language);
        if (c.ModuleFails)
            RegisterStartupDataModule("dmBroken", []() -> std::unique_ptr<QObject> {
                throw Exception("No office suite");
            });
        // The OK is queued before each run because every failing start shows exactly one error
        // box.
        Dialogs().PressButton(mbOK);
        {
            // The inner scope destroys the session before the module is unregistered and the
            // dialogs are inspected.
            TCourtnoteSession session;
            EXPECT_EQ(CourtnoteMain(TestApp(), c.Screen, false, session), 1) << c.Case;
            EXPECT_EQ(bool(session.Splash), c.SplashShown) << c.Case;
            EXPECT_EQ(session.MainForm != nullptr, c.ModuleFails) << c.Case;
        }
        UnRegisterStartupDataModule("dmBroken");
        ASSERT_FALSE(Dialogs().Messages().empty()) << c.Case;
        const TMessageDialogRequest& shown = Dialogs().Messages().back();
        EXPECT_EQ(shown.DlgType, mtError) << c.Case;
        EXPECT_EQ(shown.Buttons, TMsgDlgButtons{mbOK}) << c.Case;
        EXPECT_EQ(shown.HelpContext, 0) << c.Case;
        if (c.Message) {
            EXPECT_EQ(shown.Text, c.Message) << c.Case;
        } else {
            // The unknown-language text is not fixed, so the check only requires that it names the
            // bad code.
            EXPECT_TRUE(shown.Text.contains("XYZ")) << shown.Text.toStdString();
        }
        FreeCNSettings();
    }
    // Every queued OK was used, so each case produced its error box.
    EXPECT_TRUE(Dialogs().AllAnswered());
}

} // namespace
