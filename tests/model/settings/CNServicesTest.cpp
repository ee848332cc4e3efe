/*
 * Tests assorted services: derived output names, program folders, the locale name, extraction of
 * Setup/Samples.zip, the ObjError dialogs, icon colours per style, and TCNTimedThread's lifetime.
 * WriteZip builds archives with libzip, and FilesUnder lists a tree so it can be compared before
 * and after. The dialog tests queue one scripted answer for each expected message and record the
 * requests. The thread tests spin the event loop through RunUntil up to a time limit, so a hung
 * thread fails the test instead of blocking it.
 */
#include "SettingsFixture.h"

#include "foundation/QVGraphicUtils.h"
#include "model/CNConsts.h"
#include "model/CNScoringLib.h"
#include "model/CNTimedThread.h"
#include "model/CNUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Styles.h"
#include "support/DialogsTesting.h"
#include "support/TimeLimits.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <zip.h>

#include <sys/stat.h>

// ---------------------------------------------------------------------------
// Output naming rule and folders

TEST(CNServices, OutputNamesFollowTheGameFileAndTheTemplate) {
    // The rule the rows show: template base name without its last suffix, "_", game file name
    // without its last suffix, then the new extension, all in the game file's folder. For example
    // "/t/Sheet.v1.pdf" plus "/g/final.v2.cngame" gives "/g/Sheet.v1_final.v2.pdf", and a relative
    // game file gives a relative result.
    const struct {
        const char* File;
        const char* Template;
        const char* Extension;
        const char* Expected;
    } cases[] = {
        {"/games/Final.cngame", "Stats.xlsx", "xlsx", "/games/Stats_Final.xlsx"},
        // the template's folder plays no part
        {"/data/A/game 1.cngame", "/t/T/Report.ods", "ods", "/data/A/Report_game 1.ods"},
        {"/g/final.v2.cngame", "/t/Sheet.v1.pdf", "pdf", "/g/Sheet.v1_final.v2.pdf"},
        {"/g/NoExtension", "Tpl.ott", "odt", "/g/Tpl_NoExtension.odt"},
        {"relative.cngame", "T.xsl", "html", "T_relative.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeDerivedFileName(c.File, c.Template, c.Extension), c.Expected) << c.File;
}

TEST_F(SettingsTest, ProgramFoldersLieInTheProgramTree) {
    UseSettingsFixture();
    // The program folders are returned with a trailing slash, so callers can append a file name
    // directly.
    EXPECT_EQ(GetExePath(), Bin() + "/");
    EXPECT_EQ(GetSetupPath(), Root("Setup/"));
    EXPECT_EQ(GetImagesPath(), Root("Images/"));
    EXPECT_TRUE(GetHelpFileName().startsWith(Root("Help/ITA/")));
}

TEST_F(SettingsTest, TheLocaleNameIsWrittenWithADash) {
    // QLocale::setDefault changes the default locale for the whole process; the C locale has no
    // language-country pair and gives an empty name.
    QLocale::setDefault(QLocale("it_IT"));
    EXPECT_EQ(GetUserLocaleName(), "it-IT");
    QLocale::setDefault(QLocale("en_US"));
    EXPECT_EQ(GetUserLocaleName(), "en-US");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(GetUserLocaleName(), "");
}

// ---------------------------------------------------------------------------
// Sample extraction

namespace {

// An entry whose Name ends in '/' becomes a directory entry and its Data is ignored.
struct ZipEntry {
    QByteArray Name;
    QByteArray Data;
    bool Link = false; // a symbolic link whose target is Data
};

void WriteZip(const QString& fileName, const std::vector<ZipEntry>& entries) {
    QDir().mkpath(QFileInfo(fileName).path());
    int error = 0;
    // ZIP_TRUNCATE lets the table tests rewrite the same archive for each case without entries
    // left over from the previous one.
    zip_t* z = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const ZipEntry& e : entries) {
        if (e.Name.endsWith('/')) {
            ASSERT_GE(zip_dir_add(z, e.Name.constData(), ZIP_FL_ENC_UTF_8), 0);
            continue;
        }
        // With freep 0 libzip does not own the buffer and reads it at zip_close, so entries must
        // stay alive until the close below, which it does as a caller-held reference.
        zip_source_t* src =
            zip_source_buffer(z, e.Data.constData(), zip_uint64_t(e.Data.size()), 0);
        ASSERT_NE(src, nullptr);
        const zip_int64_t index = zip_file_add(z, e.Name.constData(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << zip_strerror(z);
        // The Unix mode goes in the upper 16 bits of the external attributes; S_IFLNK makes the
        // extractor treat Data as a link target.
        if (e.Link)
            zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    ASSERT_EQ(zip_close(z), 0);
}

QStringList FilesUnder(const QString& folder) {
    QStringList files;
    // System and Hidden are included so that symbolic links, even broken ones, and dot files left
    // behind show up in the comparison.
    QDirIterator it(folder,
                    QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size() + 1);
    files.sort();
    return files;
}

QByteArray ReadAll(const QString& fileName) {
    QFile f(fileName);
    // A missing file reads as "<missing>", so an entry with empty content cannot pass by being
    // absent.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST_F(SettingsTest, SamplesAreExtractedIntoTheFolder) {
    // One changed byte in 200000 checks that a large entry is copied whole and in order, not
    // merely to the right size.
    QByteArray big(200000, 'x');
    big[12345] = 'y';
    // Only "Teams/" has its own directory entry; "Deep/er" exists only through its file's path, so
    // the extractor must create the parent folders itself.
    WriteZip(Root("Setup/Samples.zip"), {{"Final.cngame", "<TCNGame/>"},
                                         {"Teams/", ""},
                                         {"Teams/Lions.cnteam", "<TCNTeam/>"},
                                         {"Deep/er/big.bin", big}});
    const QString target = Root("docs/Samples");
    ExtractSamples(target);
    EXPECT_EQ(FilesUnder(target), QStringList({"Deep", "Deep/er", "Deep/er/big.bin", "Final.cngame",
                                               "Teams", "Teams/Lions.cnteam"}));
    EXPECT_EQ(ReadAll(target + "/Final.cngame"), "<TCNGame/>");
    EXPECT_EQ(ReadAll(target + "/Deep/er/big.bin"), big);
    // Extracting again replaces the files.
    ExtractSamples(target);
    EXPECT_EQ(ReadAll(target + "/Teams/Lions.cnteam"), "<TCNTeam/>");
}

TEST_F(SettingsTest, EntriesLeavingTheSamplesFolderAreRefusedAndNothingIsWritten) {
    const QString target = Root("docs/Samples");
    const struct {
        const char* Case;
        std::vector<ZipEntry> Entries;
    } cases[] = {
        {"dot-dot", {{"good.txt", "fine"}, {"../evil.txt", "escaped"}}},
        {"dot-dot inside", {{"a/../../evil.txt", "escaped"}, {"good.txt", "fine"}}},
        {"backslashes", {{"good.txt", "fine"}, {"..\\evil.txt", "escaped"}}},
        {"absolute", {{"good.txt", "fine"}, {"/tmp/courtnote-evil.txt", "escaped"}}},
        {"drive", {{"good.txt", "fine"}, {"C:/evil.txt", "escaped"}}},
        {"link", {{"good.txt", "fine"}, {"out", "/", true}}},
    };
    // Each case pairs an escaping entry with a harmless one, placed before or after it. An
    // unchanged tree therefore shows that every entry is checked before anything is written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        WriteZip(Root("Setup/Samples.zip"), c.Entries);
        // The snapshot covers the whole program tree, not just the target, so a file escaping
        // anywhere under it is caught; the target folder must not even be created.
        const QStringList before = FilesUnder(Root());
        try {
            ExtractSamples(target);
            FAIL() << "no exception";
        } catch (const Exception& e) {
            // The error text must name the archive so the user knows which file is at fault.
            EXPECT_TRUE(e.Message().contains("Samples.zip")) << e.Message().toStdString();
        }
        EXPECT_EQ(FilesUnder(Root()), before);
        EXPECT_FALSE(QFile::exists(Root("docs/evil.txt")));
        EXPECT_FALSE(QFile::exists("/tmp/courtnote-evil.txt"));
    }
}

TEST_F(SettingsTest, ALinkAlreadyInTheFolderDoesNotCarryFilesOut) {
    const QString target = Root("docs/Samples");
    QDir().mkpath(target);
    QDir().mkpath(Root("elsewhere"));
    // The link already inside the target points outside it; writing Teams/Lions.cnteam through it
    // would land in "elsewhere".
    ASSERT_TRUE(QFile::link(Root("elsewhere"), target + "/Teams"));
    WriteZip(Root("Setup/Samples.zip"), {{"Teams/Lions.cnteam", "<TCNTeam/>"}});
    EXPECT_THROW(ExtractSamples(target), Exception);
    EXPECT_FALSE(QFile::exists(Root("elsewhere/Lions.cnteam")));
}

TEST_F(SettingsTest, AMissingOrDamagedArchiveRaises) {
    // No archive exists yet at this point, which must raise the file-open error specifically.
    EXPECT_THROW(ExtractSamples(Root("docs")), EFOpenError);
    QDir().mkpath(Root("Setup"));
    QFile f(Root("Setup/Samples.zip"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The content starts like an archive but is not a valid one, so this checks a damaged file
    // rather than a missing one.
    f.write("PK\x03\x04 this is no archive");
    f.close();
    EXPECT_THROW(ExtractSamples(Root("docs")), Exception);
    // A failed extraction leaves no target folder behind.
    EXPECT_FALSE(QFile::exists(Root("docs")));
}

// ---------------------------------------------------------------------------
// The application's error handler

TEST_F(SettingsTest, AnOrdinaryErrorShowsItsMessageWithOK) {
    TScriptedDialogsScope dialogs;
    std::vector<TMessageDialogRequest> asked;
    // Queues one answer per coming dialog and records the request. r is captured by value because
    // the inner lambda runs after answer has returned.
    auto answer = [&](TModalResult r) {
        dialogs->AnswerMessage([&, r](const TMessageDialogRequest& q) {
            asked.push_back(q);
            return r;
        });
    };
    answer(mrOk);
    ObjError().ShowError(nullptr, std::make_exception_ptr(EConvertError("'x' is not a number")));
    answer(mrOk);
    // A help context on the exception adds a Help button and passes the context on, here 77.
    ObjError().ShowError(nullptr, std::make_exception_ptr(Exception("With help", 77)));
    answer(mrOk);
    // A standard exception is shown by its what() text.
    ObjError().ShowError(nullptr, std::make_exception_ptr(std::runtime_error("std failure")));
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].Text, "'x' is not a number");
    EXPECT_EQ(asked[0].DlgType, mtError);
    EXPECT_EQ(asked[0].Buttons, TMsgDlgButtons({mbOK}));
    EXPECT_EQ(asked[0].DefaultButton, mbOK);
    EXPECT_EQ(asked[0].HelpContext, 0);
    EXPECT_EQ(asked[1].Text, "With help");
    EXPECT_EQ(asked[1].Buttons, TMsgDlgButtons({mbOK, mbHelp}));
    EXPECT_EQ(asked[1].HelpContext, 77);
    EXPECT_EQ(asked[2].Text, "std failure");

    // The silent abort shows nothing.
    ObjError().ShowError(nullptr, std::make_exception_ptr(EAbort("")));
    EXPECT_TRUE(dialogs->AllAnswered());
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(SettingsTest, AnAccessViolationOffersAbort) {
    TScriptedDialogsScope dialogs;
    std::vector<TMessageDialogRequest> asked;
    // One queued answer for each of the three ShowError calls below.
    for (int i = 0; i < 3; ++i)
        dialogs->AnswerMessage([&](const TMessageDialogRequest& q) {
            asked.push_back(q);
            return mrOk;
        });
    ObjError().ShowError(nullptr,
                         std::make_exception_ptr(EAccessViolation("Access violation at 0")));
    ObjError().ShowError(nullptr, std::make_exception_ptr(EAccessViolation("AV", 12)));
    // A thrown value of no known type gets the same access-violation dialog, as asked[2] checks.
    ObjError().ShowError(nullptr, std::make_exception_ptr(42)); // of no known kind
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].Text, ERR_ACCES_VIOL_DESC());
    EXPECT_EQ(asked[0].Buttons, TMsgDlgButtons({mbOK, mbAbort}));
    EXPECT_EQ(asked[0].DefaultButton, mbOK);
    EXPECT_EQ(asked[0].DlgType, mtError);
    EXPECT_EQ(asked[1].Buttons, TMsgDlgButtons({mbOK, mbAbort, mbHelp}));
    EXPECT_EQ(asked[1].HelpContext, 12);
    EXPECT_EQ(asked[2].Text, ERR_ACCES_VIOL_DESC());
    EXPECT_EQ(asked[2].Buttons, TMsgDlgButtons({mbOK, mbAbort}));
}

namespace {

// An object whose event handler fails, as a button's click handler may.
class TFailingObject : public QObject {
public:
    // User throws a conversion error, and User + 1 calls Abort, whose silent exception must show
    // no dialog.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw EConvertError("'abc' is not a valid integer value");
        if (e->type() == QEvent::User + 1)
            Abort();
        return QObject::event(e);
    }
};

} // namespace

TEST_F(SettingsTest, ErrorsEscapingAnEventHandlerReachTheErrorHandler) {
    auto* app = TApplication::Instance();
    // Skipped when the running application object is not a TApplication, since the handler could
    // not be installed.
    if (!app)
        GTEST_SKIP() << "the application object is not the program's";
    // Routes exceptions escaping event delivery to ObjError; reset at the end so later tests keep
    // the default handling.
    app->SetExceptionHandler([](std::exception_ptr e) { ObjError().ShowError(nullptr, e); });
    TScriptedDialogsScope dialogs;
    QString shown;
    dialogs->AnswerMessage([&](const TMessageDialogRequest& q) {
        shown = q.Text;
        return mrOk;
    });
    TFailingObject failing;
    QEvent failure(QEvent::User);
    QCoreApplication::sendEvent(&failing, &failure);
    EXPECT_EQ(shown, "'abc' is not a valid integer value");
    QEvent silent(QEvent::Type(QEvent::User + 1));
    QCoreApplication::sendEvent(&failing, &silent); // an abort shows nothing
    EXPECT_TRUE(dialogs->AllAnswered());
    app->SetExceptionHandler(nullptr);
}

// No fixture: the program ends at once, so nothing the test made would be
// cleaned up (a temporary program tree would stay behind).
TEST(ObjErrorDeathTest, AbortAfterAnAccessViolationEndsTheProgramAtOnce) {
    // The threadsafe style runs the death test in a freshly started process, which avoids forking
    // a process that already runs threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Answering Abort must end the process with EXIT_FAILURE; if ShowError returned instead, the
    // std::exit(0) would give code 0 and fail the expectation.
    EXPECT_EXIT(
        {
            TScriptedDialogsScope dialogs;
            dialogs->AnswerMessage([](const TMessageDialogRequest&) { return mrAbort; });
            ObjError().ShowError(nullptr, std::make_exception_ptr(EAccessViolation("AV")));
            std::exit(0); // not reached
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "");
}

// ---------------------------------------------------------------------------
// Frames and colours

TEST_F(SettingsTest, IconColoursFollowTheUsersStyle) {
    TColor font = 0, mask = 0;
    // The lowercase "windows" style gets the system highlight colours, while "Windows10" gets
    // fixed RGB values.
    GetIconColorsForStyle("windows", font, mask);
    EXPECT_EQ(font, clHighlightText);
    EXPECT_EQ(mask, clHighlight);
    GetIconColorsForStyle("Windows10", font, mask);
    EXPECT_EQ(font, RGB(0, 120, 215));
    EXPECT_EQ(mask, RGB(203, 204, 204));
    // The active style is saved and restored so later tests see the style they started with.
    const QString active = TStyleManager::ActiveStyleName();
    TStyleManager::SetStyle("Carbon");
    GetIconColorsForStyle("Carbon", font, mask);
    EXPECT_EQ(font, TStyleManager::StyleColorToRGB("Carbon", clBtnText));
    EXPECT_EQ(mask, TStyleManager::StyleColorToRGB("Carbon", clBtnFace));
    TStyleManager::SetStyle(active);
}

namespace {

// The colour properties of an icon-font image list.
class TIconListProbe : public QObject {
    Q_OBJECT
    Q_PROPERTY(int FontColor MEMBER FontColor)
    Q_PROPERTY(int MaskColor MEMBER MaskColor)
public:
    int FontColor = clNone;
    int MaskColor = clNone;
};

} // namespace

TEST_F(SettingsTest, TheIconListTakesTheColoursOfTheUsersStyle) {
    TIconListProbe list;
    GetCNRegistry()->SetStyleName("Windows10");
    UpdateIconColorsForStyle(&list);
    EXPECT_EQ(list.FontColor, RGB(0, 120, 215));
    EXPECT_EQ(list.MaskColor, RGB(203, 204, 204));
    GetCNRegistry()->SetStyleName("Windows");
    UpdateIconColorsForStyle(&list);
    EXPECT_EQ(list.FontColor, clHighlightText);
    EXPECT_EQ(list.MaskColor, clHighlight);
    // Setting a property that an object does not declare would create a dynamic property; this
    // checks that none is added.
    QObject plain; // no such properties: none is created
    UpdateIconColorsForStyle(&plain);
    EXPECT_FALSE(plain.property("FontColor").isValid());
}

// ---------------------------------------------------------------------------
// The auto-save thread

namespace {

// Runs the event loop until done() or a generous limit (a hung thread fails
// the test instead of hanging it).
bool RunUntil(const std::function<bool()>& done, int limitMs = 15000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        // The limit passes through HangLimitMs before comparison, and exceeding it returns false
        // so the caller's ASSERT fails.
        if (t.elapsed() > HangLimitMs(limitMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Dispatches deferred deletions explicitly so that objects that called deleteLater are
        // freed; the thread tests wait on this through QPointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace

TEST_F(SettingsTest, TheTimedThreadTicksOnTheMainThreadAndEndsCleanly) {
    // owner is cleared by OnTerminate, as an owner forgetting the thread would, while watch only
    // becomes null when the object is destroyed.
    QPointer<TCNTimedThread> owner = new TCNTimedThread(1);
    QPointer<TCNTimedThread> watch = owner.data();
    // The interval is kept as given, one second here, which makes at least two ticks quick to
    // reach.
    EXPECT_EQ(owner->TimerInterval(), 1u);
    int ticks = 0;
    bool onMainThread = true;
    owner->OnTimer = [&](TCNTimedThread* sender) {
        EXPECT_EQ(sender, watch.data());
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        ++ticks;
    };
    bool terminateOnMain = false;
    owner->OnTerminate = [&](TCNTimedThread*) {
        terminateOnMain = QThread::currentThread() == qApp->thread();
        owner = nullptr; // the owner forgets the thread
    };
    owner->Resume();
    ASSERT_TRUE(RunUntil([&] { return ticks >= 2; }));
    EXPECT_TRUE(onMainThread);

    owner->Terminate();
    ASSERT_TRUE(RunUntil([&] { return owner.isNull(); }));
    EXPECT_TRUE(terminateOnMain);
    ASSERT_TRUE(RunUntil([&] { return watch.isNull(); })); // it freed itself
    // Once the thread has freed itself, further event processing must deliver no more ticks.
    const int after = ticks;
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, after);
}

TEST_F(SettingsTest, TheTimedThreadEndsWhileSuspended) {
    // An hour's interval ensures no tick can happen during the test, so ticks staying 0 shows the
    // suspended thread never fired.
    QPointer<TCNTimedThread> owner = new TCNTimedThread(3600);
    int ticks = 0;
    owner->OnTimer = [&](TCNTimedThread*) { ++ticks; };
    bool ended = false;
    owner->OnTerminate = [&](TCNTimedThread*) { ended = true; };
    owner->Resume();
    owner->Suspend();
    EXPECT_TRUE(owner->Suspended());
    owner->Terminate();
    EXPECT_TRUE(owner->Terminated());
    // An hour's interval: it ends on Terminate, not when the hour is up.
    ASSERT_TRUE(RunUntil([&] { return ended && owner.isNull(); }));
    EXPECT_EQ(ticks, 0);
}

TEST_F(SettingsTest, AnIntervalOfZeroOrLessTicksEverySecond) {
    // Zero and negative intervals, down to the smallest int, are raised to 1. The smallest int is
    // written as -2147483647 - 1 because 2147483648 does not fit in an int.
    for (int seconds : {0, -1, -2147483647 - 1}) {
        auto thread = std::make_unique<TCNTimedThread>(seconds);
        EXPECT_EQ(thread->TimerInterval(), 1u) << seconds;
    }
    // The largest int interval is kept unchanged, so no clamp applies at the top.
    EXPECT_EQ(TCNTimedThread(2147483647).TimerInterval(), 2147483647u);
}

#include "CNServicesTest.moc"
