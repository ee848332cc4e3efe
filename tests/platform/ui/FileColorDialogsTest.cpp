// The open, save and colour kinds of the dialog service: the designed filters
// as Qt's, the default extension, the scripted answers, and Qt's own dialogs
// showing what was asked and giving back what the user chose.

#include "platform/gui/Dialogs.h"
#include "platform/ui/QtDialogs.h"
#include "support/DialogsTesting.h"

#include "support/TestSupport.h"
#include "support/TimeLimits.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

// Runs a Qt dialog of type D; `interact` runs once it is up. A dialog still
// open after three seconds fails the test and is closed.
template <class D, class R> R RunModal(std::function<R()> show, std::function<void(D*)> interact) {
    TestApp();
    bool interacted = false;
    // The zero-delay shot fires only once an event loop runs, which is the modal loop that
    // `show()` enters, so by then the active modal widget is the dialog under test.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog of the expected type";
            return;
        }
        // The flag is set only when a dialog of type D was found, so the check after `show()` also
        // fails when no dialog, or one of another type, came up.
        interacted = true;
        interact(dialog);
    });
    // This timer is not single-shot, so it fires on every interval for as long as `show()` blocks.
    // As a local it stops when RunModal returns.
    QTimer guard;
    guard.setInterval(HangLimitMs(3000));
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "dialog left open";
            // Rejecting ends the dialog's modal loop, so `show()` returns its cancelled result
            // instead of hanging the test run.
            dialog->done(QDialog::Rejected);
        }
    });
    guard.start();
    // This call blocks inside the dialog's own event loop, and both timers above fire within it.
    R result = show();
    EXPECT_TRUE(interacted);
    return result;
}

} // namespace

TEST(FileDialogs, DesignedFiltersBecomeQtNameFilters) {
    const struct {
        const char* Filter;
        QStringList Expected;
    } cases[] = {
        {"", {}},
        {"All files|*.*", {"All files (*)"}},
        {"Game files|*.cngame", {"Game files (*.cngame)"}},
        {"Pictures|*.png;*.jpg; *.bmp|All files|*.*",
         {"Pictures (*.png *.jpg *.bmp)", "All files (*)"}},
        {"Texts|*.txt|Dangling description", {"Texts (*.txt)"}},
        {"No pattern||Texts|*.txt", {"Texts (*.txt)"}},
        // A description that shows its patterns gets them once, in Qt's form.
        {"Courtnote game (*.cngame)|*.cngame", {"Courtnote game (*.cngame)"}},
        {"Text files (*.txt)|*.txt|All files (*.*)|*.*", {"Text files (*.txt)", "All files (*)"}},
        {"Pictures (*.png;*.jpg)|*.png;*.jpg", {"Pictures (*.png *.jpg)"}},
        {"Squadre Courtnote  (*.cnteam) |*.cnteam", {"Squadre Courtnote (*.cnteam)"}},
        // Brackets that are not patterns stay.
        {"Games (old)|*.old", {"Games (old) (*.old)"}},
    };
    // Descriptions and patterns alternate on '|'. Patterns split on ';' are trimmed and joined by
    // spaces, and `*.*` becomes `*`. A description with an empty pattern or none after it is
    // dropped. For example, "Pictures|*.png;*.jpg; *.bmp" gives "Pictures (*.png *.jpg *.bmp)".
    for (const auto& c : cases)
        EXPECT_EQ(QtNameFilters(QString::fromUtf8(c.Filter)), c.Expected) << c.Filter;
}

// Printing to a file, the print dialog proposes the job's name + ".pdf" in the
// current folder: a chart titled with a season "2024/25" must not name a
// folder that does not exist.
TEST(PrintDialogs, TheJobNameIsAValidFileName) {
    const QString ball = QString::fromUtf8("\xF0\x9F\x8F\x80"); // 4 bytes, 2 UTF-16 units
    const struct {
        QString Title;
        QString Expected;
    } cases[] = {
        {"Final - Home - Score", "Final - Home - Score"},
        {"Serie A 2024/25 - Home - Points", "Serie A 2024-25 - Home - Points"},
        {"a\\b/c", "a-b-c"},
        {"line\nbreak\ttab", "line-break-tab"},
        {"", ""},
        {"..", ""},
        {"/", "-"},
        // Within 251 bytes, cut on a character's boundary.
        {QString(300, 'x'), QString(251, 'x')},
        {QString(200, QChar(0xE8)), QString(125, QChar(0xE8))},
        {ball.repeated(100), ball.repeated(62)},
    };
    for (const auto& c : cases) {
        const QString name = PrintJobName(c.Title);
        // Only the first 40 characters go into the message, so the 300-character titles stay
        // readable in a failure.
        EXPECT_EQ(name, c.Expected) << c.Title.left(40).toStdString();
        // A name of at most 251 bytes plus the 4 of ".pdf" fits 255. For example, è takes 2 UTF-8
        // bytes, so 125 of them make 250 while 126 would make 252. The ball takes 4 bytes, so 62
        // make 248 while 63 would make 252.
        EXPECT_LE((name + ".pdf").toUtf8().size(), 255);
    }
}

TEST(FileDialogs, DefaultExtensionOnlyForANameWithoutOne) {
    const struct {
        const char* Name;
        const char* Ext;
        const char* Expected;
    } cases[] = {
        {"/games/final", "cngame", "/games/final.cngame"},
        {"/games/final.xml", "cngame", "/games/final.xml"},
        {"/games/final.", "cngame", "/games/final.cngame"},
        {"/games.old/final", "cngame", "/games.old/final.cngame"},
        {"/games/final", ".cngame", "/games/final.cngame"},
        {"/games/final", "", "/games/final"},
        {"", "cngame", ""},
    };
    // The extension is added only when the last path part has no dot or ends in one. A leading dot
    // on the extension is not doubled, and an empty name or empty extension leaves the name as it
    // is.
    for (const auto& c : cases)
        EXPECT_EQ(AddDefaultExt(QString::fromUtf8(c.Name), QString::fromUtf8(c.Ext)),
                  QString::fromUtf8(c.Expected))
            << c.Name << " + " << c.Ext;
}

TEST(ScriptedDialogs, FileAndColourAnswersInOrder) {
    TScriptedDialogsScope dialogs;
    // Answers queue per kind: each FileDialog call takes the next file answer and each ColorDialog
    // call the next colour answer, in the order they were queued.
    dialogs->ChooseFile(QStringLiteral("final"));
    dialogs->ChooseFile(QStringLiteral("/elsewhere/report.pdf"));
    dialogs->CancelFile();
    dialogs->ChooseColor(clTeal);
    dialogs->CancelColor();

    TFileDialogRequest save;
    save.Kind = TFileDialogKind::Save;
    save.InitialDir = QStringLiteral("/games");
    save.DefaultExt = QStringLiteral("cngame");
    // The bare name is put in InitialDir and given DefaultExt. The absolute answer on the next
    // line is returned as it was queued.
    EXPECT_EQ(Dialogs().FileDialog(save), QStringLiteral("/games/final.cngame"));
    EXPECT_EQ(Dialogs().FileDialog(save), QStringLiteral("/elsewhere/report.pdf"));
    // A cancel answer gives no file, even for a default-constructed request.
    EXPECT_EQ(Dialogs().FileDialog(TFileDialogRequest()), std::nullopt);

    TColorDialogRequest colour;
    colour.Color = clRed;
    EXPECT_EQ(Dialogs().ColorDialog(colour), clTeal);
    EXPECT_EQ(Dialogs().ColorDialog(colour), std::nullopt);

    // AllAnswered holds once every queued answer has been used. Every request is also recorded, in
    // order, for the checks that follow.
    EXPECT_TRUE(dialogs->AllAnswered());
    ASSERT_EQ(dialogs->FileDialogs().size(), 3u);
    EXPECT_EQ(dialogs->FileDialogs()[0].Kind, TFileDialogKind::Save);
    ASSERT_EQ(dialogs->ColorDialogs().size(), 2u);
    EXPECT_EQ(dialogs->ColorDialogs()[0].Color, clRed);

    // With no answer left, a call throws instead of opening anything.
    EXPECT_THROW(Dialogs().FileDialog(save), EScriptedDialogError);
    EXPECT_THROW(Dialogs().ColorDialog(colour), EScriptedDialogError);
    dialogs->ChooseColor(clRed);
    // An answer queued but not yet used makes AllAnswered false again.
    EXPECT_FALSE(dialogs->AllAnswered());
    dialogs->ChooseFile(QString());
    // An empty file name is not taken as an answer: the call throws.
    EXPECT_THROW(Dialogs().FileDialog(save), EScriptedDialogError);
}

TEST(QtFileDialogs, OpenShowsTheRequestAndGivesTheChosenFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("logo.png"));
    // The file must exist on disk, since the dialog opens in ExistingFile mode and its own accept
    // checks refuse a missing file.
    QFile(picture).open(QIODevice::WriteOnly);

    TFileDialogRequest request;
    request.Title = QStringLiteral("Select the file to open");
    request.Filter = QStringLiteral("Pictures|*.png;*.jpg|All files|*.*");
    // FilterIndex counts from 1: 2 picks the second filter, "All files (*)", as the check on the
    // selected filter shows.
    request.FilterIndex = 2;
    request.InitialDir = dir.path();
    request.FileName = QStringLiteral("logo.png");
    TQtDialogService service;
    const auto chosen = RunModal<QFileDialog, std::optional<QString>>(
        [&] { return service.FileDialog(request); },
        [&](QFileDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), request.Title);
            EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
            EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
            EXPECT_EQ(dialog->nameFilters(),
                      (QStringList{"Pictures (*.png *.jpg)", "All files (*)"}));
            EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("All files (*)"));
            EXPECT_EQ(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
            static_cast<QDialog*>(dialog)->accept(); // the file dialog's own checks run
        });
    EXPECT_EQ(chosen, QDir(dir.path()).absoluteFilePath(QStringLiteral("logo.png")));

    const auto cancelled = RunModal<QFileDialog, std::optional<QString>>(
        [&] { return service.FileDialog(request); }, [](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(cancelled, std::nullopt);
}

TEST(QtFileDialogs, SaveAddsTheDefaultExtensionAndAsksBeforeReplacingOnRequest) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TQtDialogService service;
    // Both values are run because DontConfirmOverwrite must be the opposite of OverwritePrompt. No
    // file exists in the new folder, so the replace question never appears in either pass.
    for (const bool prompt : {false, true}) {
        TFileDialogRequest request;
        request.Kind = TFileDialogKind::Save;
        request.Filter = QStringLiteral("Game files|*.cngame");
        request.InitialDir = dir.path();
        request.DefaultExt = QStringLiteral("cngame");
        request.OverwritePrompt = prompt;
        const auto chosen = RunModal<QFileDialog, std::optional<QString>>(
            [&] { return service.FileDialog(request); },
            [&](QFileDialog* dialog) {
                EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
                EXPECT_EQ(dialog->testOption(QFileDialog::DontConfirmOverwrite), !prompt);
                EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("cngame"));
                // The name has no extension, so the dialog's default suffix turns it into
                // final.cngame.
                dialog->selectFile(QStringLiteral("final"));
                static_cast<QDialog*>(dialog)->accept(); // the file dialog's own checks run
            });
        EXPECT_EQ(chosen, QDir(dir.path()).absoluteFilePath(QStringLiteral("final.cngame")));
    }
}

TEST(QtColorDialogs, StartsOnTheColourAndGivesTheChosenOne) {
    TQtDialogService service;
    TColorDialogRequest request;
    request.Color = clTeal;
    // Custom colours go into Qt's application-wide custom slots, which is why `customColor(1)` is
    // read from the class and not from the dialog.
    request.CustomColors = {clRed, clBlue};
    const auto chosen = RunModal<QColorDialog, std::optional<TColor>>(
        [&] { return service.ColorDialog(request); },
        [](QColorDialog* dialog) {
            EXPECT_TRUE(dialog->testOption(QColorDialog::DontUseNativeDialog));
            EXPECT_EQ(QColorToTColor(dialog->currentColor()), clTeal);
            EXPECT_EQ(QColorToTColor(QColorDialog::customColor(1)), clBlue);
            // Olive differs from the starting teal, so the result can only be the colour chosen in
            // the dialog, not the one it started with.
            dialog->setCurrentColor(TColorToQColor(clOlive));
            dialog->accept();
        });
    EXPECT_EQ(chosen, clOlive);

    const auto cancelled = RunModal<QColorDialog, std::optional<TColor>>(
        [&] { return service.ColorDialog(request); },
        [](QColorDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(cancelled, std::nullopt);
}
