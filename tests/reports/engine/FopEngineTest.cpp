// The XSL-FO component with the real formatter: Debian's fop turns the fixture
// game into its box score with our FO template. The first page is rendered into
// the build folder (fop-engine-page1.png) for a look.

#include "reports/QVFopReport.h"

#include "platform/os/Sandbox.h"
#include "platform/os/StaleFiles.h"
#include "support/TestSupport.h"
#include "support/TimeLimits.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(HangLimitMs(60000)) || process.exitCode() != 0)
        return QStringLiteral("(%1 failed: %2)")
            .arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

TEST(FopEngine, MakesTheDoubleTeamBoxScoreOfTheFixtureGame) {
    ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/bin/fop"))) << "Debian's fop is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Game files")));
    const QString game = dir.filePath(QStringLiteral("Game files/Final 12.xml"));
    ASSERT_TRUE(QFile::copy(FixturePath(QStringLiteral("model/fixture.cngame")), game));

    TQVFopReport fop;
    fop.SetFOPPath(QStringLiteral("/usr/bin"));
    fop.SetXMLDataFile(game);
    fop.SetXSLReportFile(
        SourcePath(QStringLiteral("resources/Templates/FO/GameStatsDoubleTeam.xsl")));
    fop.Build();

    const QString pdf = dir.filePath(QStringLiteral("Game files/Final 12.pdf"));
    ASSERT_EQ(fop.GetOutputFileName(), pdf);
    ASSERT_TRUE(QFile::exists(pdf));
    const QString text =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, "-"});
    EXPECT_TRUE(text.contains(QStringLiteral("Velmar Basket"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ospiti & Co."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Velmar Basket 32 - 32 Ospiti & Co.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Nicol\u00F2 Bianchi"))) << text.toStdString();
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2); // one page per team

    const QString png = QStringLiteral(COURTNOTE_TEST_OUTPUT_DIR "/fop-engine-page1");
    QFile::remove(png + QStringLiteral(".png"));
    RunTool(QStringLiteral("pdftoppm"),
            {"-png", "-r", "100", "-f", "1", "-l", "1", "-singlefile", pdf, png});
    EXPECT_TRUE(QFile::exists(png + QStringLiteral(".png")));
}

namespace {

// The processes whose command line mentions text (other than this test's).
QStringList ProcessesMentioning(const QString& text) {
    QStringList found;
    const QByteArray needle = text.toUtf8();
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.toLongLong() <= 0 || pid.toLongLong() == QCoreApplication::applicationPid())
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(needle))
            found << pid;
    }
    return found;
}

void Write(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    file.write(bytes);
}

} // namespace

// A picture's reference with a fragment reaches the formatter as it was
// written, which decodes no "%XX" in it: a rectangle filled with the red
// gradient "a:b" of a picture of the template's folder is drawn red.
TEST(FopEngine, AFragmentReachesTheFormatterAsWritten) {
    ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/bin/fop"))) << "Debian's fop is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("templates")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("game")));
    Write(dir.filePath(QStringLiteral("templates/shades.svg")),
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
          "<linearGradient id=\"a:b\"><stop offset=\"0\" stop-color=\"#ff0000\"/>"
          "<stop offset=\"1\" stop-color=\"#ff0000\"/></linearGradient></svg>");
    Write(dir.filePath(QStringLiteral("templates/report.xsl")),
          "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"\n"
          " xmlns:fo=\"http://www.w3.org/1999/XSL/Format\" "
          "xmlns:svg=\"http://www.w3.org/2000/svg\">\n"
          "<xsl:template match=\"/\"><fo:root><fo:layout-master-set>"
          "<fo:simple-page-master master-name=\"p\" page-width=\"100pt\" page-height=\"100pt\">"
          "<fo:region-body/></fo:simple-page-master></fo:layout-master-set>"
          "<fo:page-sequence master-reference=\"p\"><fo:flow flow-name=\"xsl-region-body\">"
          "<fo:block line-height=\"0\"><fo:instream-foreign-object>"
          "<svg:svg width=\"100pt\" height=\"100pt\" viewBox=\"0 0 100 100\">"
          "<svg:rect width=\"100\" height=\"100\" fill=\"url(../templates/shades.svg#a:b)\"/>"
          "</svg:svg></fo:instream-foreign-object></fo:block></fo:flow></fo:page-sequence>"
          "</fo:root></xsl:template></xsl:stylesheet>\n");
    const QString game = dir.filePath(QStringLiteral("game/final.xml"));
    Write(game, "<game/>");

    TQVFopReport fop;
    fop.SetFOPPath(QStringLiteral("/usr/bin"));
    fop.SetXMLDataFile(game);
    fop.SetXSLReportFile(dir.filePath(QStringLiteral("templates/report.xsl")));
    fop.Build();

    const QString pdf = dir.filePath(QStringLiteral("game/final.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    const QString png = dir.filePath(QStringLiteral("page"));
    RunTool(QStringLiteral("pdftoppm"),
            {"-png", "-r", "36", "-f", "1", "-l", "1", "-singlefile", pdf, png});
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    const QColor middle = page.pixelColor(page.width() / 2, page.height() / 2);
    EXPECT_TRUE(middle.red() > 230 && middle.green() < 30 && middle.blue() < 30)
        << middle.name().toStdString();
}

// Report stylesheets from outside can neither run a program (a Java extension
// call of the formatter's own XSLT processor) nor put a file's text into the
// PDF (an external entity, declared in the stylesheet or written into the
// formatting objects): the transformation is ours, and the formatter reads
// formatting objects without a document type.
TEST(FopEngine, AReportStylesheetRunsNoProgramAndReadsNoFile) {
    ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/bin/fop"))) << "Debian's fop is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    Write(secret, "TOP-SECRET-42");
    const QString marker = dir.filePath(QStringLiteral("ran"));
    const QString data = dir.filePath(QStringLiteral("game.xml"));
    Write(data, "<game>Final</game>");
    const QByteArray head =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"\n"
        " xmlns:fo=\"http://www.w3.org/1999/XSL/Format\"\n"
        " xmlns:rt=\"http://xml.apache.org/xalan/java/java.lang.Runtime\">\n";
    const QByteArray page =
        "<fo:root><fo:layout-master-set><fo:simple-page-master master-name=\"p\">"
        "<fo:region-body/></fo:simple-page-master></fo:layout-master-set>"
        "<fo:page-sequence master-reference=\"p\"><fo:flow flow-name=\"xsl-region-body\">"
        "<fo:block>%1</fo:block></fo:flow></fo:page-sequence></fo:root>";
    const QByteArray secretUrl = QUrl::fromLocalFile(secret).toEncoded();
    const struct {
        const char* Name;
        QByteArray Stylesheet;
    } cases[] = {
        {"a Java extension call",
         head + "<xsl:template match=\"/\">" +
             QByteArray(page).replace("%1", "<xsl:value-of select=\"rt:exec(rt:getRuntime(), "
                                            "'touch " +
                                                marker.toUtf8() + "')\"/>") +
             "</xsl:template></xsl:stylesheet>"},
        {"an external entity in the stylesheet",
         "<!DOCTYPE xsl:stylesheet [<!ENTITY s SYSTEM \"" + secretUrl + "\">]>\n" + head +
             "<xsl:template match=\"/\">" + QByteArray(page).replace("%1", "&s;") +
             "</xsl:template></xsl:stylesheet>"},
        {"an external entity written into the formatting objects",
         head +
             "<xsl:template match=\"/\"><xsl:text disable-output-escaping=\"yes\">"
             "&lt;!DOCTYPE fo:root [&lt;!ENTITY s SYSTEM \"" +
             secretUrl + "\"&gt;]&gt;</xsl:text>" +
             QByteArray(page).replace(
                 "%1", "<xsl:text disable-output-escaping=\"yes\">&amp;s;</xsl:text>") +
             "</xsl:template></xsl:stylesheet>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString style = dir.filePath(QStringLiteral("report.xsl"));
        Write(style, c.Stylesheet);
        const QString pdf = dir.filePath(QStringLiteral("game.pdf"));
        QFile::remove(pdf);
        TQVFopReport fop;
        fop.SetFOPPath(QStringLiteral("/usr/bin"));
        fop.SetXMLDataFile(data);
        fop.SetXSLReportFile(style);
        try {
            fop.Build();
        } catch (const Exception& e) {
            EXPECT_FALSE(e.Message().contains(QStringLiteral("TOP-SECRET")));
        }
        EXPECT_FALSE(QFile::exists(marker));
        if (QFile::exists(pdf)) {
            const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, "-"});
            EXPECT_FALSE(text.contains(QStringLiteral("TOP-SECRET"))) << text.toStdString();
        }
    }
}

// A formatter still running at its time limit is stopped, JVM and all: the
// error names the program, the old output stays, no process is left.
TEST(FopEngine, TheFormatterIsStoppedAtItsTimeLimitLeavingNothingRunning) {
    ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/bin/fop"))) << "Debian's fop is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString game = dir.filePath(QStringLiteral("final.xml"));
    ASSERT_TRUE(QFile::copy(FixturePath(QStringLiteral("model/fixture.cngame")), game));
    const QString pdf = dir.filePath(QStringLiteral("final.pdf"));
    Write(pdf, "old");
    TQVFopReport fop;
    fop.SetFOPPath(QStringLiteral("/usr/bin"));
    fop.SetXMLDataFile(game);
    fop.SetXSLReportFile(
        SourcePath(QStringLiteral("resources/Templates/FO/GameStatsDoubleTeam.xsl")));
    fop.SetTimeoutMs(300); // the JVM alone takes longer to start
    try {
        fop.Build();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(
            e.Message().contains(QStringLiteral("\"/usr/bin/fop\" was stopped after 0.3 s")))
            << e.Message().toStdString();
    }
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
    // A formatter left running would name its run's folder, and its
    // launcher would show that folder to it.
    EXPECT_EQ(ProcessesMentioning(PrivateTempFolder() + QStringLiteral("/.final.xml.") + OwnTag()),
              QStringList());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"final.pdf", "final.xml"}));
}

namespace {

// What was opened in a folder (the names of its files), from when it is made.
class TOpenWatch {
public:
    explicit TOpenWatch(const QString& folder) : FFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (FFd >= 0)
            FWatch = ::inotify_add_watch(FFd, QFile::encodeName(folder).constData(),
                                         IN_OPEN | IN_ACCESS);
    }
    ~TOpenWatch() {
        if (FFd >= 0)
            ::close(FFd);
    }
    TOpenWatch(const TOpenWatch&) = delete;
    TOpenWatch& operator=(const TOpenWatch&) = delete;
    bool Watching() const { return FWatch >= 0; }
    // What was opened or read since the last call ("." for the folder itself).
    QStringList Opened() {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        ssize_t size;
        while ((size = ::read(FFd, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                const QString name =
                    event->len ? QFile::decodeName(event->name) : QStringLiteral(".");
                if (!names.contains(name))
                    names << name;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int FFd;
    int FWatch = -1;
};

} // namespace

// Formatting objects handed to the formatter past the check, naming a
// picture outside the run folder (by a file URL, and by its path): the
// report is made without it, and nothing of the picture's folder was
// opened. The same picture in the run folder is drawn, so that a picture
// read would be seen.
TEST(FopEngine, APicturePastTheCheckOutsideTheRunFolderIsNotRead) {
    ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/bin/fop"))) << "Debian's fop is not installed";
    if (SandboxLauncher().isEmpty())
        GTEST_SKIP() << "this machine cannot start a program in a sandbox (bubblewrap)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString runFolder = dir.filePath(QStringLiteral("run"));
    const QString game = dir.filePath(QStringLiteral("game"));
    ASSERT_TRUE(QDir().mkpath(runFolder));
    ASSERT_TRUE(QDir().mkpath(game));
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(game + QStringLiteral("/red.png")));
    ASSERT_TRUE(red.save(runFolder + QStringLiteral("/1.png")));
    const QByteArray page =
        "<fo:root xmlns:fo=\"http://www.w3.org/1999/XSL/Format\"><fo:layout-master-set>"
        "<fo:simple-page-master master-name=\"p\" page-width=\"100pt\" page-height=\"100pt\">"
        "<fo:region-body/></fo:simple-page-master></fo:layout-master-set>"
        "<fo:page-sequence master-reference=\"p\"><fo:flow flow-name=\"xsl-region-body\">"
        "<fo:block>Box<fo:external-graphic src=\"%1\"/></fo:block></fo:flow>"
        "</fo:page-sequence></fo:root>";
    const struct {
        const char* Name;
        QString Picture;
        int Drawn;
    } cases[] = {
        {"a file URL outside", QUrl::fromLocalFile(game + QStringLiteral("/red.png")).toString(),
         0},
        {"a path outside", game + QStringLiteral("/red.png"), 0},
        {"a file URL in the run folder",
         QUrl::fromLocalFile(runFolder + QStringLiteral("/1.png")).toString(), 1},
    };
    TOpenWatch watch(game);
    ASSERT_TRUE(watch.Watching());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString fo = runFolder + QStringLiteral("/box.fo");
        const QString pdf = runFolder + QStringLiteral("/output.pdf");
        QFile::remove(pdf);
        Write(fo, QByteArray(page).replace("%1", c.Picture.toUtf8()));
        TFopRun run;
        run.Program = QStringLiteral("/usr/bin/fop");
        run.Arguments = {fo, QStringLiteral("-pdf"), pdf};
        run.WorkingFolder = QStringLiteral("/usr/bin/");
        run.RunFolder = runFolder;
        run.TimeoutMs = HangLimitMs(120000);
        watch.Opened();
        EXPECT_EQ(TExecFopRunner().Run(run), 0);
        EXPECT_EQ(watch.Opened(), QStringList());
        ASSERT_TRUE(QFile::exists(pdf));
        EXPECT_TRUE(
            RunTool(QStringLiteral("pdftotext"), {pdf, "-"}).contains(QStringLiteral("Box")));
        // The list's two lines of heading, then a line a picture.
        const QStringList images =
            RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(images.size(), 2 + c.Drawn) << images.join(QLatin1Char('\n')).toStdString();
    }
}
