// The exported pages as a browser sees them: HTML Tidy checks them, every
// file they name lies beside them, and headless Chromium renders each into a
// PNG under the build folder.

#include "ui/main/HtmlExportFixture.h"

#include "support/TimeLimits.h"
#include "ui/main/CNExports.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Runs a program; its exit code and both outputs.
struct TRun {
    // Stays -1 when the program does not finish in time, since the early return yields a default
    // TRun with no output.
    int ExitCode = -1;
    QString Output;
};
TRun RunProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Merged so that one readAll holds both outputs, wherever the program writes its messages.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(HangLimitMs(120000)))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

} // namespace

// Each page is exported with the team setting paired with it in the table, then checked in three
// ways.
TEST_F(HtmlExportTest, BothPagesPassTidyNameOnlyFilesBesideThemAndRender) {
    const struct {
        const char* Page;
        bool DoubleTeam;
    } pages[] = {{"single_final.htm", false}, {"report_final.htm", true}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.Page);
        Game->SetDoubleTeam(p.DoubleTeam);
        ExportGameToHtml(Game.get(), GameFile(), AllMaps);
        const QString page = Games(p.Page);
        ASSERT_TRUE(QFileInfo::exists(page));

        // No error and no warning.
        const TRun tidy = RunProgram("tidy", {"-q", "-e", "--gnu-emacs", "yes", page});
        EXPECT_EQ(tidy.ExitCode, 0) << tidy.Output.toStdString();
        // With -q tidy prints no summary of its own, so any text at all is a message.
        EXPECT_TRUE(tidy.Output.trimmed().isEmpty()) << tidy.Output.toStdString();

        const QString text = QString::fromUtf8(ReadAll(page));
        // Captures the value of every double-quoted src or href attribute.
        static const QRegularExpression reference("(?:src|href)=\"([^\"]*)\"");
        int references = 0;
        for (const QRegularExpressionMatch& m : reference.globalMatch(text)) {
            ++references;
            const QString name = m.captured(1);
            // A slash would point into another folder; a bare name can only lie beside the page.
            EXPECT_FALSE(name.contains('/')) << name.toStdString();
            EXPECT_TRUE(QFileInfo(Games(name)).isFile()) << name.toStdString();
        }
        // Keeps the loop from passing with no matches at all.
        EXPECT_GT(references, 20);

        // For example, single_final.htm gives single_final.png beside the test program.
        const QString png =
            QCoreApplication::applicationDirPath() + "/" + QFileInfo(page).baseName() + ".png";
        // Removed first, so the size check sees this run's screenshot and not an earlier one.
        QFile::remove(png);
        // A fresh profile for each page, deleted at the end of the iteration.
        QTemporaryDir profile;
        const TRun chromium =
            RunProgram("chromium", {"--headless", "--no-sandbox", "--disable-gpu",
                                    "--user-data-dir=" + profile.path(), "--window-size=1280,2400",
                                    "--screenshot=" + png, QUrl::fromLocalFile(page).toString()});
        EXPECT_EQ(chromium.ExitCode, 0) << chromium.Output.toStdString();
        // The size bound asks for an actual screenshot, not merely an existing file.
        EXPECT_GT(QFileInfo(png).size(), 10000) << png.toStdString();
    }
}
