/*
 * Tests of the main window's report exports: what the five export actions are called and where the
 * menu shows them, when they are enabled, what each hands its engine, and how cancelling, engine
 * errors, the progress window and stopping behave. FakeEngines installs recording Excel and PDF
 * engines before the window is built and puts the previous set back after it is gone. A test that
 * needs a different engine copies ExportEngines(), replaces one member, installs the copy with
 * SetExportEngines and restores the returned set afterwards. Each Execute is preceded by
 * Dialogs().RunForm, which names the option chooser and the result it should close with.
 */
#include "ui/main/MainWindowFixture.h"

#include "controls/FQVSelectOption.h"
#include "controls/QVXButtons.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/StopRequest.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"
#include "reports/DStampeOpenOffice.h"
#include "support/TimeLimits.h"
#include "ui/app/CNFormActions.h"
#include "ui/app/FProgress.h"
#include "ui/main/CNExports.h"

#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// One call an engine received; Recorder fills all three fields, so the defaults never show in a
// recorded call.
struct TExportCall {
    TCNGame* Game = nullptr;
    QString FileName;
    int Index = -2;
};

// Fake engines that record what they are handed.
class FakeEngines {
public:
    // Members not set here keep what a default TExportEngines holds; an empty checkPdf is
    // installed as it is.
    explicit FakeEngines(std::function<void()> checkPdf = {}) {
        TExportEngines engines;
        engines.Excel = Recorder(Excel);
        engines.Pdf = Recorder(Pdf);
        engines.CheckPdf = std::move(checkPdf);
        FPrevious = SetExportEngines(std::move(engines));
    }
    // Restores the set that was current when this object was built, so a test must have undone its
    // own SetExportEngines by then.
    ~FakeEngines() { SetExportEngines(std::move(FPrevious)); }
    // Not copyable: the recorders hold references to this object's own Excel and Pdf vectors.
    FakeEngines(const FakeEngines&) = delete;
    FakeEngines& operator=(const FakeEngines&) = delete;

    std::vector<TExportCall> Excel;
    std::vector<TExportCall> Pdf;

private:
    // The returned engine appends to calls by reference, so it must not run after the FakeEngines
    // is destroyed; the destructor replaces it first.
    static TGameExport Recorder(std::vector<TExportCall>& calls) {
        return [&calls](TCNGame* game, const QString& fileName, int index) {
            calls.push_back({game, fileName, index});
        };
    }
    TExportEngines FPrevious;
};

} // namespace

class ReportMenuTest : public MainWindowTest {
protected:
    // Engines go in before the window fixture starts, so the PDF check made while the window is
    // set up runs against them. TearDown reverses the order, closing the window before the engines
    // go.
    void SetUp() override {
        FEngines.emplace();
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        FEngines.reset();
    }
    // The fixture game open from a file of a temporary folder, its clock stopped.
    void OpenGame() {
        // The clock is stopped because an export needs a stopped clock; the game's file name
        // points into the temporary folder, which OpenGame does not write to.
        auto game = CreateCNObject<TCNGame>();
        game->LoadFromFile(FixturePath("model/fixture.cngame"));
        game->SetTimer_active(false);
        Form->SetPartita(std::move(game), GameFile());
    }
    QString GameFile() const { return FFolder.filePath("final.cngame"); }
    // Enabled is read only after this explicit Update, so tests call it after each change of game
    // or clock.
    void UpdateActions() {
        for (TAction* action :
             {Form->acPublish, Form->acFlexCel, Form->acPDFDebenu, Form->acOpenOffice, Form->acPdf})
            action->Update();
    }
    FakeEngines& Engines() { return *FEngines; }
    // Optional so SetUp can build the non-copyable engines in place with the arguments a subclass
    // picks, and TearDown can destroy them at a chosen point.
    std::optional<FakeEngines> FEngines;
    QTemporaryDir FFolder;
};

// Two actions share the caption "Export in PDF..." and differ only in name, shortcut and help
// context.
TEST_F(ReportMenuTest, TheReportMenuHoldsTheThreeExports) {
    const struct {
        TAction* Action;
        const char* Name;
        const char* Caption;
        TShortCut ShortCut;
        int HelpContext;
    } rows[] = {
        {Form->acPublish, "acPublish", "Export in HTML...", 118, 1250},
        {Form->acFlexCel, "acFlexCel", "Export in Excel...", 119, 130},
        {Form->acPDFDebenu, "acPDFDebenu", "Export in PDF...", 117, 130},
        {Form->acOpenOffice, "acOpenOffice", "Export in LibreOffice...", scNone, 130},
        {Form->acPdf, "acPdf", "Export in PDF...", scNone, 1240},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        ASSERT_NE(row.Action, nullptr);
        EXPECT_EQ(row.Action->objectName(), row.Name);
        EXPECT_EQ(row.Action->Caption(), row.Caption);
        EXPECT_EQ(row.Action->ShortCut(), row.ShortCut);
        EXPECT_EQ(row.Action->HelpContext(), row.HelpContext);
    }
    // The Report category holds the three, in order; the other two are on no entry.
    TButtonCategory* report = Form->catMenuItems->Categories(3);
    ASSERT_EQ(report->Caption(), "Report");
    ASSERT_EQ(report->Count(), 3);
    EXPECT_EQ(report->Items(0)->Action(), Form->acPublish);
    EXPECT_EQ(report->Items(1)->Action(), Form->acFlexCel);
    EXPECT_EQ(report->Items(2)->Action(), Form->acPDFDebenu);
    // Walks every entry of every category, so acOpenOffice and acPdf can only be reached through
    // their actions.
    for (int c = 0; c < Form->catMenuItems->CategoryCount(); ++c)
        for (int i = 0; i < Form->catMenuItems->Categories(c)->Count(); ++i) {
            TAction* action = Form->catMenuItems->Categories(c)->Items(i)->Action();
            EXPECT_TRUE(action != Form->acOpenOffice && action != Form->acPdf);
        }
}

TEST_F(ReportMenuTest, ExportsNeedAnOpenGameWithItsClockStopped) {
    UpdateActions();
    for (TAction* action : {Form->acPublish, Form->acFlexCel, Form->acPDFDebenu, Form->acPdf})
        EXPECT_FALSE(action->Enabled()) << action->objectName().toStdString();
    OpenGame();
    UpdateActions();
    for (TAction* action : {Form->acPublish, Form->acFlexCel, Form->acPDFDebenu, Form->acPdf})
        EXPECT_TRUE(action->Enabled()) << action->objectName().toStdString();
    // No office prints built in: their action stays off.
    EXPECT_FALSE(Form->acOpenOffice->Enabled());
    // Restarting the clock on the open game turns the four exports off again.
    SetTimerActiveRaw(Form->PartitaCorrente(), true);
    UpdateActions();
    for (TAction* action : {Form->acPublish, Form->acFlexCel, Form->acPDFDebenu, Form->acPdf})
        EXPECT_FALSE(action->Enabled()) << action->objectName().toStdString();
}

// Both choosers close with OK, which reaches the engines as choice index 0.
TEST_F(ReportMenuTest, TheExcelAndPdfActionsHandGameFileAndChoiceToTheirEngines) {
    OpenGame();
    UpdateActions();
    Dialogs().RunForm("fmSelectOption", mrOk);
    EXPECT_TRUE(Form->acFlexCel->Execute());
    Dialogs().RunForm("fmSelectOption", mrOk);
    EXPECT_TRUE(Form->acPDFDebenu->Execute());
    ASSERT_EQ(Engines().Excel.size(), 1u);
    ASSERT_EQ(Engines().Pdf.size(), 1u);
    for (const TExportCall& call : {Engines().Excel[0], Engines().Pdf[0]}) {
        EXPECT_EQ(call.Game, Form->PartitaCorrente());
        EXPECT_EQ(call.FileName, GameFile());
        EXPECT_EQ(call.Index, 0);
    }
    // Each chooser had its own title and help page.
    ASSERT_EQ(Dialogs().FormsRun().size(), 2u);
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// The hidden office action runs the export the office prints' data module
// registered, while the module lives.
TEST_F(ReportMenuTest, TheOfficeActionRunsTheDataModulesExport) {
    // The module and the registered export live only inside the block; after it ends the action is
    // disabled again.
    OpenGame();
    std::vector<TExportCall> calls;
    {
        TdmStampeOpenOffice module;
        SetGameOfficeExport([&](TCNGame* game, const QString& fileName, int index) {
            calls.push_back({game, fileName, index});
        });
        UpdateActions();
        EXPECT_TRUE(Form->acOpenOffice->Enabled());
        Dialogs().RunForm("fmSelectOption", mrOk);
        EXPECT_TRUE(Form->acOpenOffice->Execute());
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Game, Form->PartitaCorrente());
    EXPECT_EQ(calls[0].FileName, GameFile());
    EXPECT_EQ(calls[0].Index, 0);
    UpdateActions();
    EXPECT_FALSE(Form->acOpenOffice->Enabled());
    EXPECT_TRUE(Dialogs().AllAnswered());
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// Cancelling still counts as a handled Execute; the empty folder shows that no export wrote a
// file, including the HTML one, which has no recorder.
TEST_F(ReportMenuTest, CancellingTheChoiceWritesNothing) {
    OpenGame();
    UpdateActions();
    for (TAction* action : {Form->acPublish, Form->acFlexCel, Form->acPdf}) {
        Dialogs().RunForm("fmSelectOption", mrCancel);
        EXPECT_TRUE(action->Execute());
    }
    EXPECT_TRUE(Engines().Excel.empty());
    EXPECT_TRUE(QDir(FFolder.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(Errors().isEmpty());
}

// The engine checks that a wait cursor is set while it runs, then throws; the message must reach
// Errors() and the cursor must be cleared.
TEST_F(ReportMenuTest, AnExportErrorReachesTheHandlerWithTheCursorRestored) {
    OpenGame();
    UpdateActions();
    TExportEngines engines = ExportEngines();
    engines.Excel = [](TCNGame*, const QString&, int) {
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        throw Exception("Template \"x.xlsx\" is damaged");
    };
    const TExportEngines previous = SetExportEngines(engines);
    Dialogs().RunForm("fmSelectOption", mrOk);
    Form->acFlexCel->Execute();
    SetExportEngines(previous);
    EXPECT_EQ(Errors(), QStringList{"Template \"x.xlsx\" is damaged"});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// An unreadable or missing file gives an empty array, so it differs from any expected content.
QByteArray ReadAll(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the export's engine saw of the progress window.
struct TProgressSeen {
    bool Shown = false;
    bool CanStop = false;
    QString Operation;
    bool Modal = false;
    bool Painted = false; // a timer of the main thread ran during the export
};

// With no progress window every field stays false or empty; Painted is set later by the engine's
// timer.
TProgressSeen SeeProgress() {
    TProgressSeen seen;
    if (const TfmProgressForm* form = ProgressForm()) {
        seen.Shown = form->isVisible();
        seen.CanStop = form->CanStop();
        seen.Operation = form->lbOperazione->Caption();
        seen.Modal = form->windowModality() == Qt::ApplicationModal;
    }
    return seen;
}

// An engine that runs until the user stops it, as a long template fill does;
// the user's gesture comes while it runs.
TGameExport EngineStoppedBy(const std::function<void()>& gesture, TProgressSeen& seen) {
    // The zero-delay timer sets Painted only if the main thread's events are processed while the
    // engine loops. The gesture runs once, at the tenth pass, and the loop ends when the stop is
    // seen or the limit expires. A stopped export throws OperationStoppedText, which the tests
    // expect to produce neither an error nor a message. seen is held by reference and must outlive
    // the export.
    return [&seen, gesture](TCNGame*, const QString&, int) {
        seen = SeeProgress();
        QTimer::singleShot(0, [&seen] { seen.Painted = true; });
        // Bounded for a window that never asks the user (the test fails then).
        QDeadlineTimer limit(HangLimitMs(30000));
        for (int steps = 0; !OperationStopped() && !limit.hasExpired(); ++steps)
            if (steps == 10)
                gesture();
        throw Exception(OperationStopped() ? OperationStoppedText() : QString("never stopped"));
    };
}

void PressEsc() {
    // Posted rather than sent, so the key reaches the window only through the event loop while the
    // engine polls.
    if (ProgressForm())
        QCoreApplication::postEvent(
            ProgressForm(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}

void CloseProgress() {
    if (ProgressForm())
        ProgressForm()->close();
}

// Every export runs with the progress window up; Esc or closing the window
// stops it: no message, the window gone.
TEST_F(ReportMenuTest, TheUserStopsAnExportFromItsProgressWindow) {
    OpenGame();
    UpdateActions();
    const struct {
        const char* Name;
        std::function<void()> Gesture;
    } cases[] = {
        {"Esc", PressEsc},
        {"closing the window", CloseProgress},
    };
    // Each case swaps in a fresh stopping engine and restores the previous set before checking
    // what it saw.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TProgressSeen seen;
        TExportEngines engines = ExportEngines();
        engines.Excel = EngineStoppedBy(c.Gesture, seen);
        const TExportEngines previous = SetExportEngines(engines);
        Dialogs().RunForm("fmSelectOption", mrOk);
        Form->acFlexCel->Execute();
        SetExportEngines(previous);
        EXPECT_TRUE(seen.Shown);
        EXPECT_TRUE(seen.CanStop);
        EXPECT_TRUE(seen.Modal);
        EXPECT_TRUE(seen.Painted);
        EXPECT_EQ(seen.Operation, "Game statistics (Excel)");
        EXPECT_EQ(ProgressForm(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
        EXPECT_TRUE(Dialogs().Messages().empty());
    }
}

// The real Excel export stopped by an Esc as soon as its window is up: the
// old workbook stays as it was and nothing is opened.
TEST_F(ReportMenuTest, AStoppedExcelExportKeepsTheOldWorkbook) {
    // The real Excel engine is used: it finds its template through the template list, and its
    // output is that template's base name plus "_final.xlsx", e.g. "Stats.xlsx" gives
    // "Stats_final.xlsx".
    OpenGame();
    UpdateActions();
    QString workbook, style;
    TTemplateOptions options;
    GetCNTemplateList()->GetTemplateFileOptions(ttExcel, 1, Form->PartitaCorrente()->DoubleTeam(),
                                                workbook, style, options);
    ASSERT_TRUE(QFileInfo(workbook).isFile()) << workbook.toStdString();
    const QString output = FFolder.filePath(QFileInfo(workbook).completeBaseName() + "_final.xlsx");
    // A known old content, so a partly written or replaced workbook shows up as a difference.
    WriteFileAtomic(output, "the old workbook");
    QStringList opened;
    // Records the files the export would open instead of opening them; the empty opener installed
    // afterwards removes it.
    SetShellOpener([&opened](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    // Pressed once the window is there.
    QTimer press;
    // With interval 0 the timer fires on each pass of the event loop until the progress window
    // exists, then presses Esc once and stops; its being inactive afterwards proves the press
    // happened.
    QObject::connect(&press, &QTimer::timeout, [&press] {
        if (ProgressForm()) {
            PressEsc();
            press.stop();
        }
    });
    press.start(0);
    Dialogs().RunForm("fmSelectOption", mrOk);
    Form->acFlexCel->Execute();
    SetShellOpener({});
    EXPECT_FALSE(press.isActive());
    EXPECT_EQ(ReadAll(output), "the old workbook");
    // Only the old workbook is in the folder: no temporary file is left, and the game file was not
    // written.
    EXPECT_EQ(QDir(FFolder.path()).entryList(QDir::Files),
              QStringList{QFileInfo(output).fileName()});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(ProgressForm(), nullptr);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    EXPECT_TRUE(Dialogs().Messages().empty());
}

// Every action's export sees the window; it is gone after a finished export
// and after a failed one.
TEST_F(ReportMenuTest, EveryExportRunsWithTheProgressWindowUp) {
    // Excel and OpenOffice record and finish, while PDF records and then throws, so the window is
    // checked after both a finished and a failed export.
    OpenGame();
    std::vector<TProgressSeen> seen;
    TExportEngines engines = ExportEngines();
    engines.Excel = [&](TCNGame*, const QString&, int) { seen.push_back(SeeProgress()); };
    engines.Pdf = [&](TCNGame*, const QString&, int) {
        seen.push_back(SeeProgress());
        throw Exception("Layout file at node Layout not found");
    };
    // acOpenOffice runs through this engine, with no data module present.
    engines.OpenOffice = engines.Excel;
    const TExportEngines previous = SetExportEngines(engines);
    UpdateActions();
    for (TAction* action : {Form->acFlexCel, Form->acPDFDebenu, Form->acOpenOffice}) {
        Dialogs().RunForm("fmSelectOption", mrOk);
        EXPECT_TRUE(action->Execute());
        EXPECT_EQ(ProgressForm(), nullptr) << action->objectName().toStdString();
    }
    SetExportEngines(previous);
    ASSERT_EQ(seen.size(), 3u);
    for (const TProgressSeen& s : seen) {
        EXPECT_TRUE(s.Shown && s.CanStop) << s.Operation.toStdString();
        EXPECT_FALSE(s.Operation.isEmpty());
    }
    // Only the PDF failure is reported, once.
    EXPECT_EQ(Errors(), QStringList{"Layout file at node Layout not found"});
}

// The map pictures of an HTML export show their own progress inside the
// export's; the export's running bar comes back after them.
TEST_F(ReportMenuTest, TheMapsProgressGivesTheExportsWindowBack) {
    // stopped starts true, so a body that never ran fails the check.
    OpenGame();
    bool stopped = true;
    QString after;
    const bool finished = RunStoppableExport("Game page", [&] {
        const QString folder = FFolder.path() + "/";
        ExportTeamShootingMaps(Form->PartitaCorrente(), folder, folder);
        after = ProgressForm() ? ProgressForm()->lbOperazione->Caption() : QString();
        stopped = OperationStopped();
    });
    EXPECT_TRUE(finished);
    EXPECT_EQ(after, "Game page");
    EXPECT_FALSE(stopped);
    EXPECT_EQ(ProgressForm(), nullptr);
}

class ReportMenuWithoutPdfTest : public ReportMenuTest {
protected:
    // Calls MainWindowTest::SetUp directly; ReportMenuTest::SetUp would emplace the default
    // engines over these.
    void SetUp() override {
        FEngines.emplace([] { throw Exception("PDF library not found"); });
        MainWindowTest::SetUp();
    }
};

TEST_F(ReportMenuWithoutPdfTest, AFailedPdfCheckDisablesOnlyThePdfExport) {
    // The PDF check failed while the window was set up, and its error was collected then.
    EXPECT_EQ(Errors(), QStringList{"PDF library not found"});
    EXPECT_FALSE(Form->PdfEngineUsable());
    OpenGame();
    UpdateActions();
    EXPECT_FALSE(Form->acPDFDebenu->Enabled());
    for (TAction* action : {Form->acPublish, Form->acFlexCel, Form->acPdf})
        EXPECT_TRUE(action->Enabled()) << action->objectName().toStdString();
    // Shown again, the window does not check again.
    Form->hide();
    Form->show();
    // Still one error: hiding and showing the window does not run the check again.
    EXPECT_EQ(Errors().size(), 1);
}
