// The XSL-FO component on a recording formatter: its properties, the
// formatter's program and argument vector, the checks before the run with the
// old output, the results after it, and showing and printing.

#include "reports/QVFopReport.h"

#include "foundation/QSPDFUtils.h"
#include "platform/os/Process.h"
#include "platform/os/Sandbox.h"
#include "platform/os/ShellOpen.h"
#include "platform/os/StaleFiles.h"
#include "platform/rtl/StopRequest.h"
#include "support/FopRunnerTesting.h"
#include "support/ProcessTesting.h"
#include "support/QtMessages.h"
#include "support/TestSupport.h"
#include "support/TimeLimits.h"
#include "support/WithoutRightsOverride.h"
#include "ui/main/CNStartup.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <csignal>
#include <cstring>
#include <memory>

#include <arpa/inet.h>
#include <iconv.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace QVFopReportMessages;

namespace {

bool WaitCursorShown() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

void Touch(const QString& fileName, const QByteArray& content = "old") {
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

QByteArray ReadAll(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What this process's runs left in the user's private temporary folder.
QStringList LeftInPrivateFolder() {
    return QDir(PrivateTempFolder())
        .entryList({QStringLiteral(".*") + OwnTag() + QLatin1Char('*')},
                   QDir::AllEntries | QDir::Hidden);
}

// A data file, a report stylesheet that makes formatting objects of it, and
// formatting objects as the stylesheet makes them.
const QByteArray GameXml = "<game><team>Velmar</team></game>";
const QByteArray FoStylesheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"\n"
    "    xmlns:fo=\"http://www.w3.org/1999/XSL/Format\">\n"
    "  <xsl:template match=\"/\"><fo:root><fo:block><xsl:value-of select=\"game/team\"/>"
    "</fo:block></fo:root></xsl:template>\n"
    "</xsl:stylesheet>\n";
const QByteArray FoOfGame = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<fo:root xmlns:fo=\"http://www.w3.org/1999/XSL/Format\">"
                            "<fo:block>Velmar</fo:block></fo:root>\n";

// The start of a PNG picture: what the formatter reads as a picture of
// pixels, that can name no other file.
const QByteArray PngBytes = QByteArrayLiteral("\x89PNG\r\n\x1A\npixels");

// Text written in another encoding ("UTF-16LE", "IBM037"), after a byte order
// mark when one is given.
QByteArray Encoded(const QByteArray& text, const char* encoding, const QByteArray& mark = {}) {
    const iconv_t convert = iconv_open(encoding, "UTF-8");
    if (convert == iconv_t(-1))
        return {};
    QByteArray input = text;
    QByteArray output(text.size() * 4, '\0');
    char* in = input.data();
    char* out = output.data();
    size_t inLeft = size_t(input.size());
    size_t outLeft = size_t(output.size());
    const size_t done = iconv(convert, &in, &inLeft, &out, &outLeft);
    iconv_close(convert);
    if (done == size_t(-1))
        return {};
    return mark + output.left(output.size() - qsizetype(outLeft));
}

// A component with a recording formatter in a temporary folder that holds the
// formatter's "batch", an XML data file and a stylesheet.
class FopReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("fop")));
        Batch = Dir.filePath(QStringLiteral("fop/fop"));
        Touch(Batch, "#!/bin/sh\n");
        Xml = Dir.filePath(QStringLiteral("game.xml"));
        Xsl = Dir.filePath(QStringLiteral("report.xsl"));
        Touch(Xml, GameXml);
        Touch(Xsl, FoStylesheet);
        Fop.SetRunner(Runner);
        Fop.SetFOPPath(Dir.filePath(QStringLiteral("fop")));
    }
    void TearDown() override { EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr); }

    QString MessageOf(const std::function<void()>& call, QString* className = nullptr) {
        try {
            call();
        } catch (const Exception& e) {
            if (className)
                *className = QString::fromLatin1(e.ClassName());
            return e.Message();
        }
        return QStringLiteral("(nothing raised)");
    }

    QTemporaryDir Dir;
    QString Batch, Xml, Xsl;
    std::shared_ptr<TRecordingFopRunner> Runner = std::make_shared<TRecordingFopRunner>();
    TQVFopReport Fop;
};

} // namespace

TEST(FopReport, DefaultsAndSetters) {
    TQVFopReport fop;
    EXPECT_EQ(fop.FOPPath(), QString());
    EXPECT_EQ(fop.FOPBatch(), QStringLiteral("fop"));
    EXPECT_EQ(fop.FOPOutputType(), otPdf);
    EXPECT_TRUE(fop.ShowProgress());
    EXPECT_FALSE(fop.DebugMode());
    EXPECT_EQ(fop.NumCopies(), 1);
    EXPECT_EQ(fop.Duplex(), fdNone);
    EXPECT_EQ(fop.DeviceType, dtFOPPreview);

    const struct {
        QString Value;
        QString Kept;
    } paths[] = {
        {QString(), QString()},
        {QStringLiteral("/usr/bin"), QStringLiteral("/usr/bin/")},
        {QStringLiteral("/usr/bin/"), QStringLiteral("/usr/bin/")},
        {QStringLiteral("C:\\FOP"), QStringLiteral("C:/FOP/")},
    };
    for (const auto& p : paths) {
        fop.SetFOPPath(p.Value);
        EXPECT_EQ(fop.FOPPath(), p.Kept) << p.Value.toStdString();
    }

    // The two input modes exclude each other.
    fop.SetXMLDataFile(QStringLiteral("g.xml"));
    fop.SetXSLReportFile(QStringLiteral("r.xsl"));
    fop.SetXSL_FOFile(QStringLiteral("g.fo"));
    EXPECT_EQ(fop.XMLDataFile(), QString());
    EXPECT_EQ(fop.XSLReportFile(), QString());
    fop.SetXSLReportFile(QStringLiteral("r.xsl"));
    EXPECT_EQ(fop.XSL_FOFile(), QString());
    fop.SetXSL_FOFile(QStringLiteral("g.fo"));
    fop.SetXMLDataFile(QStringLiteral("g.xml"));
    EXPECT_EQ(fop.XSL_FOFile(), QString());

    // The output's extension chooses the type when it is one of the five.
    const struct {
        const char* Output;
        TFopOutputType Type;
    } outputs[] = {{"a.RTF", otRtf}, {"a.doc", otRtf}, {"a.Ps", otPs},    {"a", otPs},
                   {"a.txt", otTxt}, {"a.pcl", otPcl}, {"b.v2/a", otPcl}, {"a.pdf", otPdf}};
    for (const auto& o : outputs) {
        fop.SetOutputFile(QString::fromLatin1(o.Output));
        EXPECT_EQ(fop.FOPOutputType(), o.Type) << o.Output;
    }
}

TEST(FopReport, OutputNaming) {
    const struct {
        const char* Name;
        const char* Output;
        const char* Fo;
        const char* XmlData;
        TFopOutputType Type;
        const char* Expected;
    } cases[] = {
        {"output file", "out/x.pdf", "g.fo", nullptr, otTxt, "out/x.pdf"},
        {"from the FO file", nullptr, "/d/g.fo", nullptr, otPdf, "/d/g.pdf"},
        {"from the data file", nullptr, nullptr, "/d/game 1.xml", otPdf, "/d/game 1.pdf"},
        {"as RTF", nullptr, nullptr, "/d/game.xml", otRtf, "/d/game.rtf"},
        {"a dot in the folder only", nullptr, nullptr, "/d.v1/game", otPs, "/d.v1/game.ps"},
        {"nothing", nullptr, nullptr, nullptr, otPdf, ""},
    };
    for (const auto& c : cases) {
        TQVFopReport fop;
        if (c.Fo)
            fop.SetXSL_FOFile(QString::fromUtf8(c.Fo));
        if (c.XmlData)
            fop.SetXMLDataFile(QString::fromUtf8(c.XmlData));
        if (c.Output)
            fop.SetOutputFile(QString::fromUtf8(c.Output));
        fop.SetFOPOutputType(c.Type);
        EXPECT_EQ(fop.GetOutputFileName(), QString::fromUtf8(c.Expected)) << c.Name;
    }
}

// Names with blanks, quotes and "$(...)" reach the formatter as one argument
// each; no argument is empty; the one-line command is only for display. The
// formatter is given formatting objects only (a stylesheet is applied here)
// and writes a file beside the output, which replaces the output once made.
TEST_F(FopReportTest, EveryNameIsOneArgumentInEveryMode) {
    const QString tricky = Dir.filePath(QStringLiteral("it's \"my\" $(touch pwned) game"));
    ASSERT_TRUE(QDir().mkpath(tricky));
    const QString xml = tricky + QStringLiteral("/data; rm -rf ~.xml");
    const QString xsl = tricky + QStringLiteral("/style `id`.xsl");
    const QString fo = tricky + QStringLiteral("/box score.fo");
    const QString out = tricky + QStringLiteral("/out $HOME.pdf");
    Touch(xml, GameXml);
    Touch(xsl, FoStylesheet);
    Touch(fo, "<!DOCTYPE fo:root [<!ENTITY t \"Velmar\">]>\n"
              "<fo:root xmlns:fo=\"http://www.w3.org/1999/XSL/Format\"><fo:block>&t;</fo:block>"
              "</fo:root>");

    const struct {
        const char* Name;
        bool FoMode;
        bool Debug;
        bool ShowCommand;
        QStringList Switches;
        bool ShowOutput;
    } cases[] = {
        {"data and stylesheet", false, false, false, {}, false},
        {"data and stylesheet, debug", false, true, false, {"-d"}, true},
        {"FO file", true, false, true, {}, true},
        {"FO file, debug", true, true, false, {"-d"}, true},
    };
    for (const auto& c : cases) {
        Runner->Runs.clear();
        if (c.FoMode) {
            Fop.SetXSL_FOFile(fo);
        } else {
            Fop.SetXMLDataFile(xml);
            Fop.SetXSLReportFile(xsl);
        }
        Fop.SetOutputFile(out);
        Fop.SetDebugMode(c.Debug);
        Fop.SetShowCommand(c.ShowCommand);
        QByteArray given;
        Runner->OnRun = [&](const TFopRun& run) {
            given = ReadAll(run.Arguments.value(run.Arguments.size() - 3));
        };
        Fop.Build();
        ASSERT_EQ(Runner->Runs.size(), 1u) << c.Name;
        const TFopRun& run = Runner->Runs.front();
        EXPECT_EQ(run.Program, Batch) << c.Name;
        ASSERT_EQ(run.Arguments.size(), c.Switches.size() + 3) << c.Name;
        EXPECT_EQ(run.Arguments.mid(0, c.Switches.size()), c.Switches) << c.Name;
        const QString foGiven = run.Arguments[c.Switches.size()];
        const QString made = run.Arguments.last();
        EXPECT_EQ(run.Arguments[c.Switches.size() + 1], QStringLiteral("-pdf")) << c.Name;
        // The formatting objects, and the output the formatter writes, in a
        // folder of the user's own: the one folder it may write in.
        EXPECT_EQ(QFileInfo(QFileInfo(foGiven).absolutePath()).absolutePath(), PrivateTempFolder())
            << c.Name;
        EXPECT_TRUE(QFileInfo(foGiven).absolutePath().contains(
            QStringLiteral("/.") + QFileInfo(c.FoMode ? fo : xml).fileName() + QLatin1Char('.') +
            OwnTag()))
            << c.Name;
        EXPECT_EQ(QFileInfo(made).absolutePath(), QFileInfo(foGiven).absolutePath()) << c.Name;
        EXPECT_EQ(run.RunFolder, QFileInfo(foGiven).absolutePath()) << c.Name;
        // Formatting objects without a document type, entities expanded.
        EXPECT_EQ(given, FoOfGame) << c.Name;
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(foGiven).absolutePath())) << c.Name;
        EXPECT_FALSE(QFile::exists(made)) << c.Name;
        EXPECT_EQ(ReadAll(out), Runner->OutputContent) << c.Name;
        EXPECT_EQ(run.WorkingFolder, Fop.FOPPath()) << c.Name;
        EXPECT_EQ(run.ShowOutput, c.ShowOutput) << c.Name;
        EXPECT_GT(run.TimeoutMs, 0) << c.Name;
    }
    Runner->OnRun = {};
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
    EXPECT_EQ(
        QDir(tricky).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        QStringList({"box score.fo", "data; rm -rf ~.xml", "out $HOME.pdf", "style `id`.xsl"}));
    // The line shown to a person: two blanks where the debug switch is missing.
    const TFopRun& last = Runner->Runs.front();
    EXPECT_EQ(last.DisplayCommand, QStringLiteral("\"%1\" -d \"%2\" -pdf \"%3\"")
                                       .arg(Batch, last.Arguments[1], last.Arguments[3]));
    Fop.SetDebugMode(false);
    Fop.Build();
    EXPECT_EQ(Runner->Runs.back().DisplayCommand,
              QStringLiteral("\"%1\"  \"%2\" -pdf \"%3\"")
                  .arg(Batch, Runner->Runs.back().Arguments[0], Runner->Runs.back().Arguments[2]));
}

// Each check stops before the formatter runs; the old output stays on every
// failure (it is replaced only by a complete new one).
TEST_F(FopReportTest, ChecksBeforeTheRunInTheirOrder) {
    const QString out = Dir.filePath(QStringLiteral("out.pdf"));
    const QString blocked = Dir.filePath(QStringLiteral("blocked.pdf"));
    const struct {
        const char* Name;
        std::function<void(TQVFopReport&)> Setup;
        QString Message;
        const char* ClassName;
        bool OldOutputDeleted;
    } cases[] = {
        {"no formatter folder", [](TQVFopReport& f) { f.SetFOPPath({}); }, NO_FOP_PATH(),
         "EFopEngineError", false},
        {"no formatter command", [](TQVFopReport& f) { f.SetFOPBatch({}); }, NO_FOP_BATCH(),
         "EFopEngineError", false},
        {"formatter missing", [](TQVFopReport& f) { f.SetFOPBatch(QStringLiteral("FOP.BAT")); },
         Format(BATCH_NOT_FOUND(), {Dir.filePath(QStringLiteral("fop/FOP.BAT"))}),
         "EFopEngineError", false},
        {"no input and no output",
         [](TQVFopReport& f) {
             f.SetOutputFile({});
             f.SetXMLDataFile({});
         },
         NO_FILE_FO_XML(), "EFopEngineError", false},
        {"data without stylesheet", [](TQVFopReport& f) { f.SetXSLReportFile({}); },
         NO_FILE_FO_XML_XSL(), "EFopEngineError", false},
        {"old output locked",
         [&](TQVFopReport& f) {
             // A folder with a file in it cannot be removed as a file.
             QDir().mkpath(blocked);
             Touch(blocked + QStringLiteral("/inside"));
             f.SetOutputFile(blocked);
         },
         Format(ERR_PDF_BLOCCATO(), {blocked}), "EInOutError", false},
        {"old output read-only",
         [&](TQVFopReport& f) {
             const QString readOnly = Dir.filePath(QStringLiteral("read-only.pdf"));
             Touch(readOnly);
             QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup);
             f.SetOutputFile(readOnly);
         },
         Format(ERR_PDF_BLOCCATO(), {Dir.filePath(QStringLiteral("read-only.pdf"))}), "EInOutError",
         false},
    };
    for (const auto& c : cases) {
        TQVFopReport fop;
        fop.SetRunner(Runner);
        fop.SetFOPPath(Fop.FOPPath());
        fop.SetXMLDataFile(Xml);
        fop.SetOutputFile(out);
        Touch(out);
        c.Setup(fop);
        QString className;
        EXPECT_EQ(MessageOf([&] { fop.Build(); }, &className), c.Message) << c.Name;
        EXPECT_EQ(className, QString::fromLatin1(c.ClassName)) << c.Name;
        EXPECT_EQ(QFile::exists(out), !c.OldOutputDeleted) << c.Name;
        EXPECT_TRUE(Runner->Runs.empty()) << c.Name;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.Name;
    }
}

TEST_F(FopReportTest, TheExitCodeAndTheOutputDecideTheResult) {
    Fop.SetXMLDataFile(Xml);
    Fop.SetXSLReportFile(Xsl);
    const QString out = Dir.filePath(QStringLiteral("game.pdf"));
    QString className;

    // A failed run, even one that wrote the output.
    Runner->ExitCode = 1;
    EXPECT_EQ(MessageOf([&] { Fop.Build(); }, &className), ERR_FOP());
    EXPECT_EQ(className, QStringLiteral("Exception"));
    EXPECT_TRUE(QFile::exists(Xml));

    // A formatter that did not start: the runner's code for it is not 0 either.
    Runner->ExitCode = -1;
    EXPECT_EQ(MessageOf([&] { Fop.Build(); }), ERR_FOP());

    // Success without an output.
    Runner->ExitCode = 0;
    Runner->WriteOutput = false;
    EXPECT_EQ(MessageOf([&] { Fop.Build(); }, &className), Format(FILE_PDF_NON_GENERATO(), {out}));
    EXPECT_EQ(className, QStringLiteral("EFopEngineError"));

    // A formatter stopped at its time limit: named, the old output kept.
    Touch(out, "old");
    Runner->ExitCode = ProcessTimedOut;
    Fop.SetTimeoutMs(1500);
    EXPECT_EQ(MessageOf([&] { Fop.Build(); }),
              ERR_FOP() + QStringLiteral(" (\"%1\" was stopped after 1.5 s)").arg(Batch));
    EXPECT_EQ(ReadAll(out), "old");
    EXPECT_EQ(Runner->Runs.back().TimeoutMs, 1500);
    Runner->ExitCode = 0;

    // Success: the data file stays unless it is to be deleted.
    Runner->WriteOutput = true;
    Fop.Build();
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_TRUE(QFile::exists(Xml));
    Fop.SetDeleteXMLAfterCreate(true);
    Runner->ExitCode = 1;
    EXPECT_EQ(MessageOf([&] { Fop.Build(); }), ERR_FOP());
    EXPECT_TRUE(QFile::exists(Xml));
    Runner->ExitCode = 0;
    Fop.Build();
    EXPECT_FALSE(QFile::exists(Xml));
}

TEST_F(FopReportTest, EventsShowingAndPrintingInOrderWithTheHourglass) {
    QStringList seen;
    const auto record = [&seen](const char* name) {
        return [&seen, name](TQVFopReport*) {
            seen << QString::fromLatin1(name) + (WaitCursorShown() ? "*" : "");
        };
    };
    QFile::remove(Xml);
    Fop.BeforeGenerateXML = record("BeforeGenerateXML");
    // The caller writes the data here.
    Fop.OnGenerateXML = [&](TQVFopReport* sender) {
        EXPECT_EQ(sender, &Fop);
        Touch(Xml, GameXml);
        seen << QStringLiteral("OnGenerateXML");
    };
    Fop.BeforeCreatePDF = record("BeforeCreatePDF");
    Fop.AfterCreatePDF = record("AfterCreatePDF");
    Fop.BeforePreview = record("BeforePreview");
    Fop.AfterPreview = record("AfterPreview");
    Fop.BeforePrint = record("BeforePrint");
    Fop.AfterPrint = record("AfterPrint");
    Runner->OnRun = [&](const TFopRun&) { seen << (WaitCursorShown() ? "run*" : "run"); };
    Fop.OnShowDocument = [&](const QString& file, bool deleteAfter) {
        seen << QStringLiteral("show %1 %2").arg(QFileInfo(file).fileName()).arg(deleteAfter);
    };
    Fop.OnPrintDocument = [&](const QString& file, bool deleteAfter) {
        seen << QStringLiteral("print %1 %2").arg(QFileInfo(file).fileName()).arg(deleteAfter);
    };
    Fop.SetXMLDataFile(Xml);
    Fop.SetXSLReportFile(Xsl);
    Fop.SetDeletePDFAfterShow(true);

    Fop.Preview();
    EXPECT_EQ(seen,
              QStringList({"BeforeGenerateXML*", "OnGenerateXML", "BeforeCreatePDF*", "run*",
                           "AfterCreatePDF*", "BeforePreview", "show game.pdf 1", "AfterPreview"}));
    seen.clear();
    Fop.DeviceType = dtFOPPrinter;
    Fop.PrintToDevice();
    EXPECT_EQ(seen,
              QStringList({"BeforeGenerateXML*", "OnGenerateXML", "BeforeCreatePDF*", "run*",
                           "AfterCreatePDF*", "BeforePrint*", "print game.pdf 0", "AfterPrint*"}));
    seen.clear();
    Fop.SetShowProgress(false);
    Fop.Build();
    EXPECT_EQ(seen, QStringList({"BeforeGenerateXML", "OnGenerateXML", "BeforeCreatePDF", "run",
                                 "AfterCreatePDF"}));
    seen.clear();
    Fop.ShowOutput();
    EXPECT_EQ(seen, QStringList({"show game.pdf 1"}));
}

TEST_F(FopReportTest, PrintingWithoutAHandlerUsesTheConverterOrRefuses) {
    Touch(Dir.filePath(QStringLiteral("box.fo")), FoOfGame);
    Fop.SetXSL_FOFile(Dir.filePath(QStringLiteral("box.fo")));
    Fop.SetPrinterName(QStringLiteral("Office"));
    Fop.SetNumCopies(3);
    const QString out = Dir.filePath(QStringLiteral("box.pdf"));
    QString className;
    EXPECT_EQ(MessageOf([&] { Fop.Print(); }, &className), PRINT_NOT_AVAILABLE());
    EXPECT_EQ(className, QStringLiteral("EFopEngineError"));
    EXPECT_TRUE(QFile::exists(out)); // made before printing was found impossible

    QStringList converted;
    SetPdfConverter([&](const QString& source, const QString& target, int a, int b, int c) {
        converted << source << target << QString::number(a) << QString::number(b)
                  << QString::number(c);
    });
    Fop.Print();
    SetPdfConverter({});
    EXPECT_EQ(converted, QStringList({out, "Office", "3", "0", "0"}));
}

TEST(FopReportShowHook, OpensWithTheDesktopUnlessAViewerCameFirst) {
    QStringList shown;
    // A viewer registered earlier stays.
    RegisterPdfViewer([&](const QString& file) { shown << QStringLiteral("earlier ") + file; },
                      true);
    InitializeQVFopReport();
    ShowPdfFile(QStringLiteral("/tmp/a.pdf"));
    EXPECT_EQ(shown, QStringList({"earlier /tmp/a.pdf"}));

    // Alone, the component's hook hands the file to the desktop.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("box score.pdf"));
    Touch(pdf, "%PDF-1.4\n");
    RegisterPdfViewer({}, true);
    QList<QUrl> opened;
    const TShellOpener previous = SetShellOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    InitializeQVFopReport();
    ShowPdfFile(pdf);
    SetShellOpener(previous);
    ResetCourtnoteForTests();
    EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(pdf)}));
    ASSERT_NE(QVFopReport(), nullptr);
}

// The real runner with a user's script in place of fop: started without a
// shell, in the formatter's folder, every name one argument.
TEST(FopReportRealRunner, StartsTheFormattersScriptWithItsArgumentsIntact) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("my fop"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString script = folder + QStringLiteral("/fop.sh");
    // Writes its folder and arguments, one a line, as its output (the last
    // argument): the one folder it may write in is the run's.
    Touch(script, "#!/bin/sh\n"
                  "for a in \"$@\"; do last=$a; done\n"
                  "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$last\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString fo = dir.filePath(QStringLiteral("box $(touch pwned) \"1\".fo"));
    Touch(fo, FoOfGame);

    TQVFopReport fop;
    fop.SetFOPPath(folder);
    fop.SetFOPBatch(QStringLiteral("fop.sh"));
    fop.SetXSL_FOFile(fo);
    fop.Build();

    const QString output = dir.filePath(QStringLiteral("box $(touch pwned) \"1\".pdf"));
    // The folder, the formatting objects and the file it writes, both in the
    // run's folder of the user's own, gone once the output is in place.
    const QStringList lines =
        QString::fromUtf8(ReadAll(output)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], folder);
    EXPECT_TRUE(lines[1].startsWith(PrivateTempFolder() +
                                    QStringLiteral("/.box $(touch pwned) \"1\".fo.") + OwnTag()))
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("-pdf"));
    EXPECT_EQ(lines[3], QFileInfo(lines[1]).absolutePath() + QStringLiteral("/output.pdf"));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(lines[1]).absolutePath()));
    EXPECT_EQ(
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        QStringList({QStringLiteral("box $(touch pwned) \"1\".fo"),
                     QStringLiteral("box $(touch pwned) \"1\".pdf"), QStringLiteral("my fop")}));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("fop.sh")}));

    // A script that cannot be started is the formatter's failure; in the
    // sandbox, its launcher says why.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner);
    try {
        fop.Build();
        ADD_FAILURE() << "a script without the right to run started";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  SandboxLauncher().isEmpty()
                      ? ERR_FOP()
                      : ERR_FOP() + QStringLiteral(": the sandbox could not start it (bwrap: "
                                                   "execvp %1: Permission denied)")
                                        .arg(script))
            << e.Message().toStdString();
    }
}

namespace {

// A report stylesheet that makes formatting objects of one block holding what is given.
QByteArray StylesheetMaking(const QByteArray& inside) {
    return "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"\n"
           "    xmlns:fo=\"http://www.w3.org/1999/XSL/Format\" "
           "xmlns:svg=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n"
           "  <xsl:template match=\"/\"><fo:root><fo:block>" +
           inside + "</fo:block></fo:root></xsl:template>\n</xsl:stylesheet>\n";
}

// A listener on this machine's loopback, on a port of its own.
class TLocalListener {
public:
    TLocalListener() : FFd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (FFd >= 0 && ::bind(FFd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::listen(FFd, 4) == 0 &&
            ::getsockname(FFd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            FPort = ntohs(address.sin_port);
    }
    ~TLocalListener() {
        if (FFd >= 0)
            ::close(FFd);
    }
    TLocalListener(const TLocalListener&) = delete;
    TLocalListener& operator=(const TLocalListener&) = delete;
    int Port() const { return FPort; }
    // Whether anyone connected (the connection waits in the backlog).
    bool Reached() const {
        pollfd ready{FFd, POLLIN, 0};
        return ::poll(&ready, 1, 0) > 0;
    }

private:
    int FFd;
    int FPort = 0;
};

} // namespace

// The formatter reads whatever the formatting objects name: before it runs,
// anything but a file of the template's folder or one the export wrote is
// refused, naming the reference and the template, and nothing is run or left
// behind. What it is let read, it reads from copies.
TEST_F(FopReportTest, RefusesFormattingObjectsThatReferOutsideTheFolders) {
    const QString game = Dir.filePath(QStringLiteral("game"));
    const QString templates = Dir.filePath(QStringLiteral("templates"));
    const QString elsewhere = Dir.filePath(QStringLiteral("elsewhere"));
    for (const QString& folder :
         {game, game + QStringLiteral("/.ssh"), templates, templates + QStringLiteral("/pictures"),
          templates + QStringLiteral("/.private"), elsewhere + QStringLiteral("/deep")})
        ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name :
         {"game/court.png", "game/notes.png", "game/secret.png", "game/.ssh/id_rsa",
          "templates/logo.png", "templates/pictures/flag.png", "templates/.private/key.png"})
        Touch(Dir.filePath(QString::fromLatin1(name)), PngBytes);
    Touch(elsewhere + QStringLiteral("/secret.png"), "secret");
    Touch(templates + QStringLiteral("/chart.svg"),
          "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
          "<style>rect { fill: url(#shade) }</style><linearGradient id=\"shade\"/>"
          "<rect id=\"r\" fill=\"url('#shade')\"/><use xlink:href=\"#r\"/></svg>");
    Touch(templates + QStringLiteral("/outside.svg"),
          "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
          "<image xlink:href=\"../elsewhere/secret.png\"/></svg>");
    Touch(templates + QStringLiteral("/fetches.svg"),
          "<svg xmlns=\"http://www.w3.org/2000/svg\"><style>@import url(http://example.org/a.css);"
          "</style></svg>");
    Touch(templates + QStringLiteral("/usual.svg"),
          "<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
          "\"http://127.0.0.1:18080/svg11.dtd\">\n<svg xmlns=\"http://www.w3.org/2000/svg\">"
          "<rect width=\"4\" height=\"4\"/></svg>\n");
    Touch(templates + QStringLiteral("/entity.svg"),
          "<!DOCTYPE svg [<!ENTITY secret SYSTEM \"../elsewhere/secret.png\">]>\n"
          "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>&secret;</text></svg>\n");
    Touch(templates + QStringLiteral("/packed.svgz"), QByteArray("\x1F\x8B\x08\x00", 4));
    // A colour profile: its size, its kind, its version, then "acsp" at byte 36.
    Touch(templates + QStringLiteral("/srgb.icc"),
          QByteArray("\0\0\x0B\xD0lcms\x02\x10\0\0mntrRGB XYZ \x07\xE2\0\x03\0\x14\0\x09"
                     "\0\x0E\0\x1D"
                     "acsp",
                     40) +
              QByteArray(88, '\0'));
    // XML of the user's, beside the template: no picture.
    Touch(templates + QStringLiteral("/statement.xml"),
          "<?xml version=\"1.0\"?>\n<statement><account>IT60X0542811101000000123456</account>"
          "</statement>\n");
    const QByteArray templatesUrl = QUrl::fromLocalFile(templates).toEncoded();
    const QByteArray elsewhereUrl = QUrl::fromLocalFile(elsewhere).toEncoded();
    // A quoted url() whose string a carriage return or a DEL ends, as the
    // picture's reader ends it, reading on at the ";": a declaration of its
    // own follows, in a style sheet or a style attribute. The check reads
    // on no further: that url() is refused, broken.
    const auto endedUrl = [&](const char* end) {
        return "fill: url('#a" + QByteArray(end) + "; fill: url(" + elsewhereUrl +
               "/pat.svg#p) ; stroke: x')";
    };
    // A control character as a message shows it: its picture.
    const auto shown = [](char16_t control) {
        return QChar(control == 0x7f ? char16_t(0x2421) : char16_t(0x2400 + control));
    };
    const auto endedUrlRead = [&](char16_t end) {
        return QStringLiteral("#a") + shown(end) + "; fill: url(" +
               QString::fromUtf8(elsewhereUrl) + "/pat.svg#p) ; stroke: x";
    };
    // Elements named with the prefix given ("svg:" inline in the formatting objects).
    const auto inStyle = [](const char* svg, const QByteArray& declaration) {
        return QByteArray("<") + svg + "style>rect { " + declaration + " }</" + svg + "style>";
    };
    const auto inAttribute = [](const char* svg, const QByteArray& declaration) {
        return QByteArray("<") + svg + "rect style=\"" + declaration + "\"/>";
    };
    const auto inFill = [](const char* svg, const QByteArray& value) {
        return QByteArray("<") + svg + "rect fill=\"" + value + "\"/>";
    };
    const auto svgFile = [](const QByteArray& inside) {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\">" + inside + "</svg>";
    };
    // Routes past a check that read attributes for their url( alone, and
    // could not see one in a comment or a string, nor one spelled with
    // escapes, nor what a base named; and past the check's own rewrite of a
    // fragment holding ")". The comment and the string start what the check
    // would read as a quoted url() of "#x", and the url() of the file
    // outside stands in it.
    const QByteArray outsidePattern = "url(" + elsewhereUrl + "/pat.svg#p)";
    const QByteArray commentInStyle = "/* url('#x */ fill: " + outsidePattern + " /* ') */";
    const QByteArray commentInFill = "/* url('#x */ " + outsidePattern + " /* ') */";
    const QByteArray stringInStyle = "font-family: &quot;url('#&quot;; fill: " + outsidePattern +
                                     "; font-family: &quot;')&quot;";
    const QByteArray escapedInStyle = "fill: u\\72l(" + elsewhereUrl + "/pat.svg#p)";
    const QByteArray escapedImport = "@\\69mport '" + elsewhereUrl + "/x.css';";
    const QByteArray fragmentInStyle =
        "fill: url('" + templatesUrl + "/chart.svg#a);fill:url(http://127.0.0.1:18080/x)')";
    const auto withBase = [&](const char* svg) {
        return QByteArray("<") + svg + "g xml:base=\"" + templatesUrl + "/evil.svg\"><" + svg +
               "rect fill=\"url(#p)\"/></" + svg + "g>";
    };
    const QString commentRead = QStringLiteral("/* url('#x */");
    const QString stringRead = QStringLiteral("\"url('#\"");
    const QString escapedRead = "u\\72l(" + QString::fromUtf8(elsewhereUrl) + "/pat.svg#p)";
    const QString charsetImport = "@import \"" + QString::fromUtf8(elsewhereUrl) + "/x.css\";";
    const QString importRead = "@\\69mport '" + QString::fromUtf8(elsewhereUrl) + "/x.css';";
    const QString fragmentRead =
        "'" + QString::fromUtf8(templatesUrl) + "/chart.svg#a);fill:url(http://127.0.0.1:18080/x)'";
    const QString baseRead = QString::fromUtf8(templatesUrl) + "/evil.svg";
    const auto inlined = [](const QByteArray& inside) {
        return "<fo:instream-foreign-object><svg:svg>" + inside +
               "</svg:svg></fo:instream-foreign-object>";
    };
    // Pictures of XML that Qt's reader does not take for XML, the reference
    // made in another encoding.
    const QByteArray refersOutside =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
        "<image xlink:href=\"../elsewhere/secret.png\"/></svg>";
    const QByteArray refersInside = "<svg xmlns=\"http://www.w3.org/2000/svg\"><style>rect { fill: "
                                    "url(#shade) }</style><linearGradient id=\"shade\"/></svg>";
    const struct {
        const char* Name;
        QByteArray Content;
    } pictures[] = {
        {"utf16.svg", Encoded("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + refersOutside,
                              "UTF-16LE", "\xFF\xFE")},
        {"utf16be.svg", Encoded(refersOutside, "UTF-16BE", "\xFE\xFF")},
        {"utf32.svg", Encoded(refersOutside, "UTF-32BE")},
        {"ebcdic.svg",
         Encoded("<?xml version=\"1.0\" encoding=\"IBM037\"?>" + refersOutside, "IBM037")},
        {"inside16.svg", Encoded(refersInside, "UTF-16LE", "\xFF\xFE")},
        {"utf32bom.svg", Encoded(refersOutside, "UTF-32LE", QByteArray("\xFF\xFE\0\0", 4))},
        {"not-a-picture.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 4 4\n"},
        // A style sheet read from elsewhere, and one split where Qt's reader
        // gives its text in pieces that the picture's reader joins.
        {"stylesheet.svg",
         "<?xml-stylesheet type=\"text/css\" href=\"http://example.org/a.css\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>"},
        {"split-import.svg",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><style>@imp<!-- split -->ort "
         "'http://example.org/a.css';</style></svg>"},
        {"cdata-url.svg",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><style><![CDATA[rect { fill: ur]]>"
         "<![CDATA[l(http://example.org/p.svg#p) }]]></style><rect/></svg>"},
        // Strings that a carriage return ends, as CSS and the picture's
        // reader end them, before what would otherwise be a comment.
        {"cr-string.svg",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><style>rect { font-family: \"x&#13;\" /* \"; "
         "fill: url(" +
             elsewhereUrl + "/pat.svg#p); } rect { */ }</style><rect/></svg>"},
        {"cr-charset.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><style>@charset \"x&#13;\" "
                           "/* \"; @import \"" +
                               elsewhereUrl + "/x.css\"; /* */</style><rect/></svg>"},
        {"cr-url-style.svg", svgFile(inStyle("", endedUrl("&#13;")))},
        {"del-url-style.svg", svgFile(inStyle("", endedUrl("&#127;")))},
        {"cr-url-attribute.svg", svgFile(inAttribute("", endedUrl("&#13;")))},
        {"del-url-attribute.svg", svgFile(inAttribute("", endedUrl("&#127;")))},
        {"evil.svg",
         svgFile("<pattern id=\"p\"><image href=\"" + elsewhereUrl + "/secret.png\"/></pattern>")},
        {"comment-style.svg", svgFile(inAttribute("", commentInStyle))},
        {"comment-fill.svg", svgFile(inFill("", commentInFill))},
        {"string-style.svg", svgFile(inAttribute("", stringInStyle))},
        {"escaped-style.svg", svgFile(inAttribute("", escapedInStyle))},
        {"escaped-import.svg", svgFile("<style>" + escapedImport + "</style>")},
        {"fragment-style.svg", svgFile(inAttribute("", fragmentInStyle))},
        {"base.svg", svgFile(withBase(""))},
        {"include.svg",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xi=\"http://www.w3.org/2001/XInclude\">"
         "<text><xi:include href=\"notes.txt\" parse=\"text\"/></text></svg>"},
        {"escaped-comment.svg",
         svgFile(inAttribute("", "/* u\\72l(" + elsewhereUrl + "/pat.svg#p) */ fill: red"))},
    };
    for (const auto& picture : pictures) {
        ASSERT_FALSE(picture.Content.isEmpty()) << picture.Name;
        Touch(templates + QLatin1Char('/') + QString::fromLatin1(picture.Name), picture.Content);
    }
    ASSERT_TRUE(
        QFile::link(elsewhere + QStringLiteral("/secret.png"), game + QStringLiteral("/link.png")));
    // A link to a folder elsewhere: "up/.." is that folder's parent, not the game's folder.
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/deep"), game + QStringLiteral("/up")));
    Fop.SetExportedFiles({game + QStringLiteral("/court.png"), game + QStringLiteral("/link.png"),
                          game + QStringLiteral("/secret.png"),
                          game + QStringLiteral("/missing.png"),
                          game + QStringLiteral("/.ssh/id_rsa")});

    const QString outsideFolders = QStringLiteral("outside the template's and the game's folders");
    // What a refusal names: a reference outside the folders, or what the
    // formatting objects (or a picture) hold that is refused whatever it
    // names, as the refusal says it.
    struct TRefused {
        TRefused() = default;
        TRefused(const QString& reference) : Reference(reference) {}
        TRefused(const char* reference) : Reference(QString::fromUtf8(reference)) {}
        bool IsEmpty() const { return Reference.isEmpty() && Held.isEmpty(); }
        QString Reference;
        QString Held;
    };
    const auto held = [](const QString& phrase) {
        TRefused refused;
        refused.Held = phrase;
        return refused;
    };
    const auto hidden = [&](const QString& text) {
        return held(QStringLiteral("a comment or a string that holds a url( or an @import, \"%1\", "
                                   "which a reader that ended it elsewhere would fetch")
                        .arg(text));
    };
    const auto escaped = [&](const QString& text) {
        return held(QStringLiteral("a url( or an @import spelled with escapes, \"%1\"").arg(text));
    };
    const auto imported = [&](const QString& text) {
        return held(
            QStringLiteral("an @import of a style sheet, \"%1\", which no report needs").arg(text));
    };
    const auto based = [&](const QString& text) {
        return held(QStringLiteral("a base, xml:base=\"%1\", which no report needs").arg(text));
    };
    const struct {
        const char* Name;
        QByteArray Inside;
        TRefused Refused;     // empty: the run goes ahead
        QString Picture;      // the picture whose reference is refused
        QByteArray InFo = {}; // in a ready FO file, when not as made by the stylesheet
    } cases[] = {
        {"a picture the export wrote", "<fo:external-graphic src=\"url(court.png)\"/>", {}, {}},
        {"a plain relative name", "<fo:external-graphic src=\"court.png\"/>", {}, {}},
        {"a picture the export wrote that is missing",
         "<fo:external-graphic src=\"missing.png\"/>",
         {},
         {}},
        {"a file URL of the template's folder",
         "<fo:external-graphic src=\"url('" + templatesUrl + "/logo.png')\"/>",
         {},
         {}},
        {"a picture below the template's folder",
         "<fo:external-graphic src=\"../templates/pictures/flag.png\"/>",
         {},
         {}},
        {"a picture of SVG that refers only inside itself",
         "<fo:external-graphic src=\"url(../templates/chart.svg#r)\"/>",
         {},
         {}},
        {"a picture of SVG with the usual document type",
         "<fo:external-graphic src=\"../templates/usual.svg\"/>",
         {},
         {}},
        {"a picture of SVG whose document type reads a file",
         "<fo:external-graphic src=\"../templates/entity.svg\"/>", "../elsewhere/secret.png",
         "../templates/entity.svg"},
        {"a place in the document and a gradient",
         "<fo:basic-link internal-destination=\"top\"><svg:svg><svg:rect "
         "fill=\"url(#shade)\"/><svg:use xlink:href=\"#box\"/></svg:svg></fo:basic-link>",
         {},
         {}},
        {"a background that is none", "<fo:block background-image=\"none\"/>", {}, {}},
        {"the web",
         "<fo:external-graphic src=\"url(http://127.0.0.1:18080/g.png?id=G1)\"/>",
         "http://127.0.0.1:18080/g.png?id=G1",
         {}},
        {"the web without url()",
         "<fo:external-graphic src=\"https://example.org/a.png\"/>",
         "https://example.org/a.png",
         {}},
        {"a link",
         "<fo:basic-link external-destination=\"url('mailto:a@b.c')\">x</fo:basic-link>",
         "mailto:a@b.c",
         {}},
        {"a file outside",
         "<fo:external-graphic src=\"url(" + elsewhereUrl + "/secret.png)\"/>",
         QString::fromUtf8(elsewhereUrl) + "/secret.png",
         {}},
        {"a path outside",
         "<fo:external-graphic src=\"../elsewhere/secret.png\"/>",
         "../elsewhere/secret.png",
         {}},
        {"a link the export wrote to a file outside",
         "<fo:external-graphic src=\"link.png\"/>",
         "link.png",
         {}},
        {"a link followed before the \"..\" after it",
         "<fo:external-graphic src=\"up/../secret.png\"/>",
         "up/../secret.png",
         {}},
        {"a url() read to its first \")\"",
         "<fo:external-graphic src=\"url(court.png)/../../elsewhere/secret.png)\"/>",
         "url(court.png)/../../elsewhere/secret.png)",
         {}},
        {"a quoted url() with more after it",
         "<fo:external-graphic src=\"url('court.png') /../../elsewhere/secret.png)\"/>",
         "url('court.png') /../../elsewhere/secret.png)",
         {}},
        {"a file of the game's folder the export did not write",
         "<fo:external-graphic src=\"notes.png\"/>",
         "notes.png",
         {}},
        {"a hidden file of the game's folder",
         "<fo:external-graphic src=\".ssh/id_rsa\"/>",
         ".ssh/id_rsa",
         {}},
        {"a hidden file of the template's folder",
         "<fo:external-graphic src=\"../templates/.private/key.png\"/>",
         "../templates/.private/key.png",
         {}},
        {"a picture of SVG that refers outside itself",
         "<fo:external-graphic src=\"url(../templates/outside.svg)\"/>", "../elsewhere/secret.png",
         "../templates/outside.svg"},
        {"a picture of SVG that imports a style sheet",
         "<fo:external-graphic src=\"../templates/fetches.svg\"/>",
         imported("@import url(http://example.org/a.css);"), "../templates/fetches.svg"},
        {"a compressed picture, which cannot be read here",
         "<fo:external-graphic src=\"../templates/packed.svgz\"/>", "../templates/packed.svgz",
         "../templates/packed.svgz"},
        {"a system file", "<fo:color-profile src=\"url(/etc/hostname)\"/>", "/etc/hostname", {}},
        {"inline data",
         "<fo:block background-image=\"url(data:image/png;base64,AAAA)\"/>",
         "data:image/png;base64,AAAA",
         {}},
        {"a picture in a picture",
         "<fo:instream-foreign-object><svg:svg><svg:image xlink:href=\"ftp://h/p.png\"/>"
         "</svg:svg></fo:instream-foreign-object>",
         "ftp://h/p.png",
         {}},
        {"a style sheet in a picture",
         "<fo:instream-foreign-object><svg:svg><svg:style>rect { fill: url(/etc/x.svg#a) }"
         "</svg:style></svg:svg></fo:instream-foreign-object>",
         "/etc/x.svg#a",
         {}},
        {"an imported style sheet",
         "<svg:svg><svg:style>@import 'a.css';</svg:style></svg:svg>",
         imported("@import 'a.css';"),
         {}},
        {"another base",
         "<fo:block xml:base=\"http://example.org/\">x</fo:block>",
         based("http://example.org/"),
         {}},
        {"a picture of SVG in UTF-16 that refers only inside itself",
         "<fo:external-graphic src=\"../templates/inside16.svg\"/>",
         {},
         {}},
        {"a style sheet with comments and CDATA naming a picture the export wrote",
         "<svg:svg><svg:style><![CDATA[/* the court */ rect { fill: url(court.png) }]]>"
         "</svg:style></svg:svg>",
         {},
         {}},
        {"a picture of SVG in UTF-16 with a byte order mark",
         "<fo:external-graphic src=\"../templates/utf16.svg\"/>", "../elsewhere/secret.png",
         "../templates/utf16.svg"},
        {"a picture of SVG in UTF-16, big-endian",
         "<fo:external-graphic src=\"../templates/utf16be.svg\"/>", "../elsewhere/secret.png",
         "../templates/utf16be.svg"},
        {"a picture of SVG in UTF-32", "<fo:external-graphic src=\"../templates/utf32.svg\"/>",
         "../elsewhere/secret.png", "../templates/utf32.svg"},
        {"a picture of SVG in EBCDIC", "<fo:external-graphic src=\"../templates/ebcdic.svg\"/>",
         "../elsewhere/secret.png", "../templates/ebcdic.svg"},
        {"a picture of SVG with a style sheet instruction",
         "<fo:external-graphic src=\"../templates/stylesheet.svg\"/>", "http://example.org/a.css",
         "../templates/stylesheet.svg"},
        {"a picture of SVG importing a style sheet split by a comment",
         "<fo:external-graphic src=\"../templates/split-import.svg\"/>",
         imported("@import 'http://example.org/a.css';"), "../templates/split-import.svg"},
        {"a picture of SVG with a url() split across CDATA sections",
         "<fo:external-graphic src=\"../templates/cdata-url.svg\"/>", "http://example.org/p.svg#p",
         "../templates/cdata-url.svg"},
        {"a style sheet whose string a carriage return ends",
         "<svg:svg><svg:style>rect { font-family: \"x&#13;\" /* \"; fill: url(" + elsewhereUrl +
             "/pat.svg#p); } rect { */ }</svg:style></svg:svg>",
         QString::fromUtf8(elsewhereUrl) + "/pat.svg#p",
         {}},
        {"a style sheet whose charset a carriage return ends",
         "<svg:svg><svg:style>@charset \"x&#13;\" /* \"; @import \"" + elsewhereUrl +
             "/x.css\"; /* */</svg:style></svg:svg>",
         imported(charsetImport),
         {}},
        {"a style sheet whose charset a DEL ends",
         "<svg:svg><svg:style>@charset \"x&#127;\" /* \"; @import \"" + elsewhereUrl +
             "/x.css\"; /* */</svg:style></svg:svg>",
         imported(charsetImport),
         {}},
        {"a picture of SVG whose string a carriage return ends",
         "<fo:external-graphic src=\"../templates/cr-string.svg\"/>",
         QString::fromUtf8(elsewhereUrl) + "/pat.svg#p", "../templates/cr-string.svg"},
        {"a picture of SVG whose charset a carriage return ends",
         "<fo:external-graphic src=\"../templates/cr-charset.svg\"/>", imported(charsetImport),
         "../templates/cr-charset.svg"},
        {"a style sheet with a quoted url() that a carriage return ends",
         inlined(inStyle("svg:", endedUrl("&#13;"))),
         endedUrlRead(u'\r'),
         {}},
        {"a style sheet with a quoted url() that a DEL ends",
         inlined(inStyle("svg:", endedUrl("&#127;"))),
         endedUrlRead(u'\x7f'),
         {}},
        {"a style attribute with a quoted url() that a carriage return ends",
         inlined(inAttribute("svg:", endedUrl("&#13;"))),
         endedUrlRead(u'\r'),
         {}},
        {"a style attribute with a quoted url() that a DEL ends",
         inlined(inAttribute("svg:", endedUrl("&#127;"))),
         endedUrlRead(u'\x7f'),
         {}},
        {"a picture of SVG with a style sheet whose quoted url() a carriage return ends",
         "<fo:external-graphic src=\"../templates/cr-url-style.svg\"/>", endedUrlRead(u'\r'),
         "../templates/cr-url-style.svg"},
        {"a picture of SVG with a style sheet whose quoted url() a DEL ends",
         "<fo:external-graphic src=\"../templates/del-url-style.svg\"/>", endedUrlRead(u'\x7f'),
         "../templates/del-url-style.svg"},
        {"a picture of SVG with a style attribute whose quoted url() a carriage return ends",
         "<fo:external-graphic src=\"../templates/cr-url-attribute.svg\"/>", endedUrlRead(u'\r'),
         "../templates/cr-url-attribute.svg"},
        {"a picture of SVG with a style attribute whose quoted url() a DEL ends",
         "<fo:external-graphic src=\"../templates/del-url-attribute.svg\"/>", endedUrlRead(u'\x7f'),
         "../templates/del-url-attribute.svg"},
        // Each route inline and as a picture of the template's folder.
        {"a style attribute whose comment holds a url(",
         inlined(inAttribute("svg:", commentInStyle)),
         hidden(commentRead),
         {}},
        {"a picture of SVG with a style attribute whose comment holds a url(",
         "<fo:external-graphic src=\"../templates/comment-style.svg\"/>", hidden(commentRead),
         "../templates/comment-style.svg"},
        {"a presentation attribute whose comment holds a url(",
         inlined(inFill("svg:", commentInFill)),
         hidden(commentRead),
         {}},
        {"a picture of SVG with a presentation attribute whose comment holds a url(",
         "<fo:external-graphic src=\"../templates/comment-fill.svg\"/>", hidden(commentRead),
         "../templates/comment-fill.svg"},
        {"a style attribute whose string holds a url(",
         inlined(inAttribute("svg:", stringInStyle)),
         hidden(stringRead),
         {}},
        {"a picture of SVG with a style attribute whose string holds a url(",
         "<fo:external-graphic src=\"../templates/string-style.svg\"/>", hidden(stringRead),
         "../templates/string-style.svg"},
        {"a style attribute whose url( escapes spell",
         inlined(inAttribute("svg:", escapedInStyle)),
         escaped(escapedRead),
         {}},
        {"a picture of SVG with a style attribute whose url( escapes spell",
         "<fo:external-graphic src=\"../templates/escaped-style.svg\"/>", escaped(escapedRead),
         "../templates/escaped-style.svg"},
        {"a style sheet whose import escapes spell",
         inlined("<svg:style>" + escapedImport + "</svg:style>"),
         escaped(importRead),
         {}},
        {"a picture of SVG with a style sheet whose import escapes spell",
         "<fo:external-graphic src=\"../templates/escaped-import.svg\"/>", escaped(importRead),
         "../templates/escaped-import.svg"},
        {"a quoted url() of the template's folder whose fragment holds a url(",
         inlined(inAttribute("svg:", fragmentInStyle)),
         hidden(fragmentRead),
         {}},
        {"a picture of SVG with a quoted url() whose fragment holds a url(",
         "<fo:external-graphic src=\"../templates/fragment-style.svg\"/>", hidden(fragmentRead),
         "../templates/fragment-style.svg"},
        {"a base naming a picture of the template's folder",
         inlined(withBase("svg:")),
         based(baseRead),
         {}},
        {"a picture of SVG with a base", "<fo:external-graphic src=\"../templates/base.svg\"/>",
         based(baseRead), "../templates/base.svg"},
        // A comment or a string is not read around when it holds what a
        // reader that ended it elsewhere would fetch.
        {"a style sheet with a comment that holds a url()",
         "<svg:svg><svg:style>rect { fill: red } /* fill: URL(court.png) */</svg:style></svg:svg>",
         hidden("/* fill: URL(court.png) */"),
         {}},
        {"a style sheet with a comment that holds an import",
         "<svg:svg><svg:style>/* @import 'a.css'; */ rect { fill: red }</svg:style></svg:svg>",
         hidden("/* @import 'a.css'; */"),
         {}},
        {"a style sheet with a string that holds a url()",
         "<svg:svg><svg:style>rect { font-family: 'url(court.png)' }</svg:style></svg:svg>",
         hidden("'url(court.png)'"),
         {}},
        {"a style sheet whose strings hold escapes and escaped line breaks, then a picture the "
         "export wrote",
         "<svg:svg><svg:style>rect { font-family: \"a\\\"b\\&#13;&#10;c\\41&#13;&#10;d\" } rect { "
         "fill: url(court.png) }</svg:style></svg:svg>",
         {},
         {}},
        {"an imported style sheet split by a comment",
         "<svg:svg><svg:style>@imp<xsl:comment>split</xsl:comment>ort 'a.css';</svg:style>"
         "</svg:svg>",
         imported("@import 'a.css';"),
         {},
         "<svg:svg><svg:style>@imp<!--split-->ort 'a.css';</svg:style></svg:svg>"},
        {"a url() split by a comment, or across CDATA sections",
         "<svg:svg><svg:style>rect { fill: ur<xsl:comment>split</xsl:comment>l(/etc/x.svg#a) }"
         "</svg:style></svg:svg>",
         "/etc/x.svg#a",
         {},
         "<svg:svg><svg:style><![CDATA[rect { fill: ur]]><![CDATA[l(/etc/x.svg#a) }]]>"
         "</svg:style></svg:svg>"},
        {"an element in a style sheet",
         "<svg:svg><svg:style>@imp<svg:tspan/>ort 'a.css';</svg:style></svg:svg>",
         held("an element in a style sheet, <svg:tspan>"),
         {}},
        {"a style sheet instruction",
         "<xsl:processing-instruction name=\"xml-stylesheet\">href=\"a.css\""
         "</xsl:processing-instruction>",
         "a.css",
         {},
         "<?xml-stylesheet href=\"a.css\"?>"},
        // Escapes are read in a comment and a string too.
        {"a style attribute whose comment holds a url( spelled with escapes",
         inlined(inAttribute("svg:", "/* u\\72l(" + elsewhereUrl + "/pat.svg#p) */ fill: red")),
         hidden("/* u\\72l(" + QString::fromUtf8(elsewhereUrl) + "/pat.svg#p) */"),
         {}},
        {"a picture of SVG with a style attribute whose comment holds a url( spelled with escapes",
         "<fo:external-graphic src=\"../templates/escaped-comment.svg\"/>",
         hidden("/* u\\72l(" + QString::fromUtf8(elsewhereUrl) + "/pat.svg#p) */"),
         "../templates/escaped-comment.svg"},
        {"a style sheet whose string holds an import spelled with escapes",
         "<svg:svg><svg:style>rect { font-family: '\\40import x' }</svg:style></svg:svg>",
         hidden("'\\40import x'"),
         {}},
        // The formatter performs XInclude, in the formatting objects and in
        // its pictures.
        {"an inclusion of another document",
         "<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"notes.txt\" "
         "parse=\"text\"/>",
         held("an inclusion of another document, <xi:include>"),
         {}},
        {"a picture of SVG with an inclusion of another document",
         "<fo:external-graphic src=\"../templates/include.svg\"/>",
         held("an inclusion of another document, <xi:include>"), "../templates/include.svg"},
        // A colour profile refers to nothing: it is taken as a picture of pixels is.
        {"a colour profile", "<fo:color-profile src=\"../templates/srgb.icc\"/>", {}, {}},
        // What a message cannot show as it is (a line separator, a turn of
        // the direction, a control of C1) is shown by its code.
        {"a reference with characters that are not seen",
         "<fo:external-graphic src=\"http://h/\xE2\x80\xAEgnp.exe\xE2\x80\xA8\xC2\x85x\"/>",
         "http://h/<U+202E>gnp.exe<U+2028><U+0085>x",
         {}},
    };
    const QString xsl = templates + QStringLiteral("/report.xsl");
    const QString boxFo = game + QStringLiteral("/box.fo");
    Touch(game + QStringLiteral("/game.xml"), GameXml);
    Fop.SetXMLDataFile(game + QStringLiteral("/game.xml"));
    Fop.SetXSLReportFile(xsl);
    const auto leftovers = [&] {
        const QStringList ours = {QStringLiteral(".*") + OwnTag() + QLatin1Char('*')};
        return QDir(PrivateTempFolder()).entryList(ours, QDir::AllEntries | QDir::Hidden) +
               QDir(game).entryList(ours, QDir::AllEntries | QDir::Hidden);
    };
    for (const auto& c : cases) {
        Runner->Runs.clear();
        Touch(xsl, StylesheetMaking(c.Inside));
        const QString message = MessageOf([&] { Fop.Build(); });
        EXPECT_EQ(leftovers(), QStringList()) << c.Name;
        if (c.Refused.IsEmpty()) {
            EXPECT_EQ(message, QStringLiteral("(nothing raised)")) << c.Name;
            EXPECT_EQ(Runner->Runs.size(), 1u) << c.Name;
            continue;
        }
        // The refusal of the formatting objects made by the template given.
        const auto refusal = [&](const QString& made) {
            return c.Refused.Held.isEmpty()
                       ? QStringLiteral("The formatting objects made by \"%1\" refer to \"%2\", "
                                        "%3: the report is not made.")
                             .arg(made, c.Refused.Reference, outsideFolders)
                       : QStringLiteral("The formatting objects made by \"%1\" hold %2: the "
                                        "report is not made.")
                             .arg(made, c.Refused.Held);
        };
        if (c.Picture.isEmpty())
            EXPECT_EQ(message, refusal(xsl)) << c.Name << ": " << message.toStdString();
        else if (c.Refused.Held.isEmpty())
            EXPECT_EQ(message, QStringLiteral("The picture \"%1\" named by the formatting objects "
                                              "made by \"%2\" refers to \"%3\", outside itself: "
                                              "the report is not made.")
                                   .arg(c.Picture, xsl, c.Refused.Reference))
                << c.Name << ": " << message.toStdString();
        else
            EXPECT_EQ(message, QStringLiteral("The picture \"%1\" named by the formatting objects "
                                              "made by \"%2\" holds %3: the report is not made.")
                                   .arg(c.Picture, xsl, c.Refused.Held))
                << c.Name << ": " << message.toStdString();
        EXPECT_TRUE(Runner->Runs.empty()) << c.Name;
        if (!c.Picture.isEmpty())
            continue;
        // The same in a ready FO file beside the game's data.
        TQVFopReport fop;
        fop.SetRunner(Runner);
        fop.SetFOPPath(Fop.FOPPath());
        fop.SetExportedFiles(Fop.ExportedFiles());
        fop.SetXSL_FOFile(boxFo);
        Touch(boxFo, "<fo:root xmlns:fo=\"http://www.w3.org/1999/XSL/Format\" "
                     "xmlns:svg=\"http://www.w3.org/2000/svg\" "
                     "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><fo:block>" +
                         (c.InFo.isEmpty() ? c.Inside : c.InFo) + "</fo:block></fo:root>\n");
        const QString inFo = MessageOf([&] { fop.Build(); });
        EXPECT_EQ(inFo, refusal(boxFo)) << c.Name << ": " << inFo.toStdString();
        EXPECT_TRUE(Runner->Runs.empty()) << c.Name;
        EXPECT_EQ(leftovers(), QStringList()) << c.Name;
    }
    QFile::remove(boxFo);

    // A picture that is neither of pixels nor XML that can be read is refused.
    for (const char* unreadable : {"../templates/utf32bom.svg", "../templates/not-a-picture.eps"}) {
        Runner->Runs.clear();
        Touch(xsl,
              StylesheetMaking(QByteArray("<fo:external-graphic src=\"") + unreadable + "\"/>"));
        const QString message = MessageOf([&] { Fop.Build(); });
        EXPECT_TRUE(message.startsWith(
            QStringLiteral("The picture \"%1\" named by the formatting objects made by \"%2\" is "
                           "neither a PNG, JPEG, GIF, TIFF or BMP picture nor XML that can be "
                           "read (XML document: ")
                .arg(QString::fromLatin1(unreadable), xsl)))
            << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("): the report is not made.")))
            << message.toStdString();
        EXPECT_TRUE(Runner->Runs.empty()) << unreadable;
        EXPECT_EQ(leftovers(), QStringList()) << unreadable;
    }

    // XML that is no picture of SVG (the user's data kept beside the
    // template) is not taken for a picture.
    Runner->Runs.clear();
    Touch(xsl, StylesheetMaking("<fo:external-graphic src=\"../templates/statement.xml\"/>"));
    EXPECT_EQ(MessageOf([&] { Fop.Build(); }),
              QStringLiteral("The picture \"../templates/statement.xml\" named by the formatting "
                             "objects made by \"%1\" is XML but no picture of SVG (its root is "
                             "<statement>): the report is not made.")
                  .arg(xsl));
    EXPECT_TRUE(Runner->Runs.empty());
    EXPECT_EQ(leftovers(), QStringList());

    // The formatter reads copies: a file swapped for a link to another once
    // checked gives it what was checked, and it is given no other file.
    Touch(xsl, StylesheetMaking("<fo:external-graphic src=\"court.png\"/>"
                                "<fo:external-graphic src=\"url(court.png)\"/>"
                                "<fo:external-graphic src=\"../templates/chart.svg\"/>"
                                "<fo:external-graphic src=\"../templates/inside16.svg\"/>"));
    QByteArray given;
    QList<QByteArray> read;
    Runner->OnRun = [&](const TFopRun& run) {
        ASSERT_TRUE(QFile::remove(game + QStringLiteral("/court.png")));
        ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/secret.png"),
                                game + QStringLiteral("/court.png")));
        const QString foGiven = run.Arguments.value(run.Arguments.size() - 3);
        given = ReadAll(foGiven);
        static const QRegularExpression src(QStringLiteral("src=\"(?:url\\()?([^\")]*)"));
        for (const QRegularExpressionMatch& m : src.globalMatch(QString::fromUtf8(given))) {
            const QString file = QUrl(m.captured(1)).toLocalFile();
            EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(foGiven).absolutePath());
            read << ReadAll(file);
        }
    };
    Runner->Runs.clear();
    EXPECT_EQ(MessageOf([&] { Fop.Build(); }), QStringLiteral("(nothing raised)"));
    Runner->OnRun = {};
    ASSERT_EQ(Runner->Runs.size(), 1u);
    ASSERT_EQ(read.size(), 4) << given.toStdString();
    EXPECT_EQ(read[0], PngBytes);
    EXPECT_EQ(read[1], PngBytes);
    // A picture of XML is given as it was checked: written again as UTF-8.
    for (const QByteArray& picture : {read[2], read[3]})
        EXPECT_TRUE(picture.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg"))
            << picture.toStdString();
    // Written again, the formatting objects keep their namespaces.
    EXPECT_TRUE(given.contains("<fo:root xmlns:fo=\"http://www.w3.org/1999/XSL/Format\""))
        << given.toStdString();
    EXPECT_EQ(leftovers(), QStringList());

    // A fragment follows its copy's URL as it was written, the formatter
    // decoding no "%XX" in it, when nothing in it ends or breaks a url()
    // ("a:b" names a gradient of that id); any other is refused, named.
    const struct {
        const char* Fragment;
        const char* Written; // empty: refused
    } fragments[] = {
        {"a:b", "a:b"},
        {"a-1.b_c~d@e!f$g&h*i+j,k;l=m/n?o%29", "a-1.b_c~d@e!f$g&h*i+j,k;l=m/n?o%29"},
        {"a);fill:red", ""},
        {"a b", ""},
        {"a'b", ""},
        {"a(b", ""},
    };
    Runner->OnRun = [&](const TFopRun& run) {
        given = ReadAll(run.Arguments.value(run.Arguments.size() - 3));
    };
    static const QRegularExpression background(
        QStringLiteral("background-image=\"url\\((file:///[^\"()#]*)(#[^\"]*)?\\)\""));
    for (const auto& f : fragments) {
        SCOPED_TRACE(f.Fragment);
        const QString fragment = QString::fromUtf8(f.Fragment);
        const QString quote = fragment.contains(QLatin1Char('\'')) ? "&quot;" : "'";
        Touch(xsl,
              StylesheetMaking(
                  "<fo:block background-image=\"url(" +
                  (quote + "../templates/chart.svg#" + fragment.toHtmlEscaped() + quote).toUtf8() +
                  ")\"/>"));
        Runner->Runs.clear();
        given.clear();
        const QString message = MessageOf([&] { Fop.Build(); });
        EXPECT_EQ(leftovers(), QStringList());
        if (!*f.Written) {
            EXPECT_EQ(message,
                      QStringLiteral("The formatting objects made by \"%1\" refer to "
                                     "\"../templates/chart.svg#%2\", whose fragment \"%2\" a url() "
                                     "cannot carry as it stands: the report is not made.")
                          .arg(xsl, fragment));
            EXPECT_TRUE(Runner->Runs.empty());
            continue;
        }
        EXPECT_EQ(message, QStringLiteral("(nothing raised)"));
        const QRegularExpressionMatch copied =
            background.match(QString::fromUtf8(given).replace(QLatin1String("&amp;"), "&"));
        ASSERT_TRUE(copied.hasMatch()) << given.toStdString();
        EXPECT_TRUE(copied.captured(1).endsWith(QStringLiteral("/1.svg"))) << given.toStdString();
        EXPECT_EQ(copied.captured(2), QLatin1Char('#') + QString::fromUtf8(f.Written))
            << given.toStdString();
    }
    Runner->OnRun = {};

    // The document that leaked the game to a listener, and nothing left beside it.
    const QString leak = game + QStringLiteral("/leak.fo");
    ASSERT_TRUE(QFile::copy(FixturePath(QStringLiteral("fop/leaks-game-to-listener.fo")), leak));
    Fop.SetXSL_FOFile(leak);
    Runner->Runs.clear();
    EXPECT_EQ(MessageOf([&] { Fop.Build(); }),
              QStringLiteral("The formatting objects made by \"%1\" refer to "
                             "\"http://127.0.0.1:18080/g.png?game=G2026-11&coach=Rossi\", outside "
                             "the template's and the game's folders: the report is not made.")
                  .arg(leak));
    EXPECT_TRUE(Runner->Runs.empty());
    EXPECT_EQ(leftovers(), QStringList());
}

// Texts of about 1 MB in the shapes whose check once grew with their square
// (a url( repeated, in an attribute and in a style sheet; many references
// allowed in one attribute; many attributes on one element, in the
// formatting objects and in a picture) are refused or passed as any other:
// a long reference named is cut, and the formatter reads one copy of a
// picture named many times. The benchmark shows what they cost.
TEST_F(FopReportTest, LargeTextsOfEveryShapeAreReadAsAnyOther) {
    const QString templates = Dir.filePath(QStringLiteral("templates"));
    ASSERT_TRUE(QDir().mkpath(templates));
    Touch(templates + QStringLiteral("/chart.svg"),
          "<svg xmlns=\"http://www.w3.org/2000/svg\"><linearGradient id=\"a\"/></svg>");
    const QByteArray chartUrl =
        QUrl::fromLocalFile(templates + QStringLiteral("/chart.svg")).toEncoded();
    const qsizetype megabyte = 1 << 20;
    const auto repeated = [&](const QByteArray& piece) {
        return piece.repeated(megabyte / piece.size());
    };
    // An element with an attribute for every 16 bytes.
    QByteArray attributes;
    for (int i = 0; attributes.size() < megabyte; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"x\"";
    const QByteArray crowdedSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\"" + attributes + "/>";
    Touch(templates + QStringLiteral("/crowded.svg"), crowdedSvg);
    Touch(templates + QStringLiteral("/crowded16.svg"),
          Encoded(crowdedSvg, "UTF-16LE", "\xFF\xFE"));
    Touch(templates + QStringLiteral("/urls.svg"),
          "<svg xmlns=\"http://www.w3.org/2000/svg\"><style>" + repeated("url(") +
              "</style></svg>");
    const QString xsl = templates + QStringLiteral("/report.xsl");
    Fop.SetXSLReportFile(xsl);
    const QString cut = QString::fromLatin1(QByteArray("url(").repeated(50)) + QChar(0x2026);
    const QString crowdedHeld = QStringLiteral("an element with more than 256 attributes, <svg>");
    const QString refer = QStringLiteral("The formatting objects made by \"%1\" refer to \"%2\", "
                                         "outside the template's and the game's folders: the "
                                         "report is not made.");
    const QString hold =
        QStringLiteral("The formatting objects made by \"%1\" hold %2: the report is not made.");
    const QString pictureHolds =
        QStringLiteral("The picture \"%1\" named by the formatting objects made by \"%2\" holds "
                       "%3: the report is not made.");
    const struct {
        const char* Name;
        QByteArray Inside;
        QString Said; // %1: the template; empty: the report is made
        bool ReadyFo = false;
    } cases[] = {
        {"a url( repeated in an attribute",
         "<svg:svg><svg:rect fill=\"" + repeated("url(") + "\"/></svg:svg>", refer.arg("%1", cut)},
        {"a quoted url( repeated in a style attribute",
         "<svg:svg><svg:rect style=\"fill: " + repeated("url('") + "\"/></svg:svg>",
         refer.arg("%1", "url(")},
        {"a url( repeated in a style sheet",
         "<svg:svg><svg:style>" + repeated("url(") + "</svg:style></svg:svg>",
         refer.arg("%1", cut)},
        {"a url( repeated in a picture's style sheet",
         "<fo:external-graphic src=\"templates/urls.svg\"/>",
         QStringLiteral(
             "The picture \"templates/urls.svg\" named by the formatting objects made by \"%1\" "
             "refers to \"%2\", outside itself: the report is not made.")
             .arg("%1", cut)},
        {"a picture's reference allowed, repeated in one attribute",
         "<svg:svg><svg:rect style=\"" + repeated("fill:url(" + chartUrl + "#a);") +
             "\"/></svg:svg>",
         {}},
        {"many attributes on one element of the formatting objects", "<svg:svg" + attributes + "/>",
         hold.arg("%1", QStringLiteral("an element with more than 256 attributes, <svg:svg>")),
         true},
        {"many attributes on a picture's element",
         "<fo:external-graphic src=\"templates/crowded.svg\"/>",
         pictureHolds.arg("templates/crowded.svg", "%1", crowdedHeld)},
        {"many attributes on a picture's element, in UTF-16",
         "<fo:external-graphic src=\"templates/crowded16.svg\"/>",
         pictureHolds.arg("templates/crowded16.svg", "%1", crowdedHeld)},
    };
    const QString readyFo = templates + QStringLiteral("/box.fo");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Runner->Runs.clear();
        QString made = xsl;
        if (c.ReadyFo) {
            Touch(readyFo, "<fo:root xmlns:fo=\"http://www.w3.org/1999/XSL/Format\" "
                           "xmlns:svg=\"http://www.w3.org/2000/svg\"><fo:block>" +
                               c.Inside + "</fo:block></fo:root>\n");
            Fop.SetXSL_FOFile(readyFo);
            made = readyFo;
        } else {
            Touch(xsl, StylesheetMaking(c.Inside));
            Fop.SetXMLDataFile(Xml);
            Fop.SetXSLReportFile(xsl);
        }
        QByteArray given;
        int pictures = 0;
        Runner->OnRun = [&](const TFopRun& run) {
            given = ReadAll(run.Arguments.value(run.Arguments.size() - 3));
            pictures = int(QDir(run.RunFolder).entryList({QStringLiteral("*.svg")}).size());
        };
        const QString message = MessageOf([&] { Fop.Build(); });
        Runner->OnRun = {};
        EXPECT_EQ(LeftInPrivateFolder(), QStringList());
        if (c.Said.isEmpty()) {
            EXPECT_EQ(message, QStringLiteral("(nothing raised)"));
            EXPECT_EQ(pictures, 1);
            EXPECT_EQ(given.count("#a);"), megabyte / ("fill:url(" + chartUrl + "#a);").size());
            continue;
        }
        EXPECT_EQ(message, c.Said.arg(made)) << message.left(400).toStdString();
        EXPECT_TRUE(Runner->Runs.empty());
    }
}

// A picture larger than any a report needs is refused before it is read,
// named with its size and the bound; one of the bound is read. The files are
// sparse: they take no room on the disk.
TEST_F(FopReportTest, RefusesPicturesLargerThanTheBoundBeforeReadingThem) {
    const struct {
        const char* Name;
        QByteArray Start;
        qint64 Size;
        const char* Megabytes; // empty: the run goes ahead
    } cases[] = {
        {"a picture of pixels of the bound", PngBytes, MaxFopPictureBytes, ""},
        {"a picture of pixels a byte larger", PngBytes, MaxFopPictureBytes + 1, "32.1"},
        {"a picture of SVG of 196 MB", "<svg xmlns=\"http://www.w3.org/2000/svg\">",
         196 * 1024 * 1024, "196.0"},
    };
    const QString fo = Dir.filePath(QStringLiteral("box.fo"));
    const QString picture = Dir.filePath(QStringLiteral("picture"));
    Fop.SetXSL_FOFile(fo);
    Fop.SetExportedFiles({picture});
    Touch(fo, "<fo:root xmlns:fo=\"http://www.w3.org/1999/XSL/Format\"><fo:block>"
              "<fo:external-graphic src=\"picture\"/></fo:block></fo:root>\n");
    for (const auto& c : cases) {
        Runner->Runs.clear();
        {
            QFile file(picture);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << c.Name;
            ASSERT_EQ(file.write(c.Start), c.Start.size()) << c.Name;
            ASSERT_TRUE(file.resize(c.Size)) << c.Name;
        }
        qint64 given = -1;
        Runner->OnRun = [&](const TFopRun& run) {
            static const QRegularExpression src(QStringLiteral("src=\"([^\"]*)\""));
            const QString copy =
                src.match(QString::fromUtf8(ReadAll(run.Arguments.value(0)))).captured(1);
            given = QFileInfo(QUrl(copy).toLocalFile()).size();
        };
        const QString message = MessageOf([&] { Fop.Build(); });
        Runner->OnRun = {};
        if (*c.Megabytes == 0) {
            EXPECT_EQ(message, QStringLiteral("(nothing raised)")) << c.Name;
            EXPECT_EQ(given, c.Size) << c.Name;
            continue;
        }
        EXPECT_EQ(message, QStringLiteral("The picture \"picture\" named by the formatting objects "
                                          "made by \"%1\" is %2 MB, more than the 32 MB a "
                                          "report's picture may have: the report is not made.")
                               .arg(fo, QString::fromLatin1(c.Megabytes)))
            << c.Name;
        EXPECT_TRUE(Runner->Runs.empty()) << c.Name;
    }
    QFile::remove(picture);
}

// The pictures of one report are bounded together too: the one that would
// take them past the bound is refused before it is read, named with what
// they would add up to. A picture named twice is read, and counts, once.
// A picture of SVG counts as copied, but for the declaration its copy
// gains: two of the largest pass, and one whose copy grows (">" in a text
// written "&gt;") counts as it grew.
TEST_F(FopReportTest, RefusesPicturesThatTogetherPassTheirBoundBeforeReadingThem) {
    constexpr qint64 MB = 1024 * 1024;
    const struct {
        const char* Name;
        std::vector<qint64> Sizes; // of the pictures "a", "b", "c"
        const char* Named;         // the pictures the formatting objects name, in order
        const char* Refused;       // empty: the run goes ahead
        const char* Megabytes;
        // Each picture's kind: 'p' a sparse PNG (the default), 'b' SVG of a
        // text of blanks, 'g' SVG of a text of ">".
        const char* Kinds = "";
    } cases[] = {
        {"two of the largest", {32 * MB, 32 * MB}, "ab", "", ""},
        {"two of the largest, each named twice", {32 * MB, 32 * MB}, "abba", "", ""},
        {"a byte more after two of the largest", {32 * MB, 32 * MB, 1}, "abc", "c", "64.1"},
        {"three under the bound of one", {30 * MB, 30 * MB, 30 * MB}, "abc", "c", "90.0"},
        {"two of SVG of the largest", {32 * MB, 32 * MB}, "ab", "", "", "bb"},
        {"one of SVG whose copy grows past the bound",
         {32 * MB, 24 * MB, 3 * MB},
         "abc",
         "c",
         "68.0",
         "ppg"},
    };
    const QByteArray svgStart = "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>";
    const QByteArray svgEnd = "</text></svg>\n";
    const QString fo = Dir.filePath(QStringLiteral("box.fo"));
    Fop.SetXSL_FOFile(fo);
    for (const auto& c : cases) {
        QStringList pictures;
        for (const qint64 size : c.Sizes) {
            pictures << Dir.filePath(QChar(char16_t(u'a' + pictures.size())));
            QFile file(pictures.last());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << c.Name;
            const char kind = c.Kinds[0] ? c.Kinds[pictures.size() - 1] : 'p';
            if (kind != 'p') {
                const QByteArray text(size - svgStart.size() - svgEnd.size(),
                                      kind == 'g' ? '>' : ' ');
                ASSERT_EQ(file.write(svgStart + text + svgEnd), size) << c.Name;
                continue;
            }
            ASSERT_EQ(file.write(PngBytes), PngBytes.size()) << c.Name;
            ASSERT_TRUE(file.resize(size)) << c.Name;
        }
        Fop.SetExportedFiles(pictures);
        QByteArray graphics;
        for (const char* name = c.Named; *name; ++name)
            graphics += QByteArray("<fo:external-graphic src=\"") + *name + "\"/>";
        Touch(fo, "<fo:root xmlns:fo=\"http://www.w3.org/1999/XSL/Format\"><fo:block>" + graphics +
                      "</fo:block></fo:root>\n");
        Runner->Runs.clear();
        const QString message = MessageOf([&] { Fop.Build(); });
        for (const QString& picture : pictures)
            QFile::remove(picture);
        EXPECT_EQ(LeftInPrivateFolder(), QStringList()) << c.Name;
        if (*c.Refused == 0) {
            EXPECT_EQ(message, QStringLiteral("(nothing raised)")) << c.Name;
            EXPECT_EQ(Runner->Runs.size(), 1u) << c.Name;
            continue;
        }
        EXPECT_EQ(message,
                  QStringLiteral("The pictures named by the formatting objects made by "
                                 "\"%1\" would add up to %2 MB with \"%3\", more than "
                                 "the 64 MB a report's pictures may have together: the "
                                 "report is not made.")
                      .arg(fo, QString::fromLatin1(c.Megabytes), QString::fromLatin1(c.Refused)))
            << c.Name;
        EXPECT_TRUE(Runner->Runs.empty()) << c.Name;
    }
}

// The user's stop is asked for before each picture is read, and ends the
// check there: the formatter does not run.
TEST_F(FopReportTest, StopsBetweenThePicturesWhenAsked) {
    const QString fo = Dir.filePath(QStringLiteral("box.fo"));
    QStringList pictures;
    QByteArray graphics;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        pictures << Dir.filePath(QString::fromLatin1(name));
        Touch(pictures.last(), PngBytes);
        graphics += QByteArray("<fo:external-graphic src=\"") + name + "\"/>";
    }
    Touch(fo, "<fo:root xmlns:fo=\"http://www.w3.org/1999/XSL/Format\"><fo:block>" + graphics +
                  "</fo:block></fo:root>\n");
    Fop.SetXSL_FOFile(fo);
    Fop.SetExportedFiles(pictures);
    const struct {
        const char* Name;
        int StopAt; // the question answered yes; 0: none
        int Asked;
        QString Message;
    } cases[] = {
        {"not stopped", 0, 3, QStringLiteral("(nothing raised)")},
        {"stopped before the second picture", 2, 2, OperationStoppedText()},
    };
    for (const auto& c : cases) {
        Runner->Runs.clear();
        int asked = 0;
        {
            // Apart enough that each question is put.
            const TStopRequestScope stop([&] {
                QThread::msleep(30);
                return ++asked == c.StopAt;
            });
            EXPECT_EQ(MessageOf([&] { Fop.Build(); }), c.Message) << c.Name;
        }
        EXPECT_EQ(asked, c.Asked) << c.Name;
        EXPECT_EQ(Runner->Runs.size(), c.StopAt == 0 ? 1u : 0u) << c.Name;
        EXPECT_EQ(LeftInPrivateFolder(), QStringList()) << c.Name;
    }
}

// A game whose name nearly fills a file name: the hidden formatting objects'
// folder and the name reserved beside the file for the output's copy carry
// the name cut, on a character's end, so that the whole still fits, and the
// report is made.
TEST_F(FopReportTest, LongGameNamesAreCutInTheHiddenNamesOfARun) {
    const struct {
        const char* Name;
        QString Game; // 231 bytes, 235 with ".xml"
    } cases[] = {
        {"ASCII", QString(231, QLatin1Char('g'))},
        {"three bytes a character", QString(77, QChar(0x20AC))},
        {"two bytes a character after one", QLatin1Char('g') + QString(115, QChar(0x00E8))},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.Game.toUtf8().size(), 231) << c.Name;
        const QString xml = Dir.filePath(c.Game + QStringLiteral(".xml"));
        Touch(xml, GameXml);
        Fop.SetXMLDataFile(xml);
        Fop.SetXSLReportFile(Xsl);
        Fop.SetOutputFile({});
        Runner->Runs.clear();
        QStringList reserved;
        Runner->OnRun = [&](const TFopRun&) {
            reserved = QDir(Dir.path())
                           .entryList({QStringLiteral(".*") + OwnTag() + QLatin1Char('*')},
                                      QDir::Files | QDir::Hidden);
        };
        Fop.Build();
        Runner->OnRun = {};
        ASSERT_EQ(Runner->Runs.size(), 1u) << c.Name;
        ASSERT_EQ(reserved.size(), 1) << c.Name;
        const QStringList& arguments = Runner->Runs.front().Arguments;
        const QString runFolder = QFileInfo(QFileInfo(arguments.first()).absolutePath()).fileName();
        const QString made = reserved.first();
        for (const QString& side : {runFolder, made}) {
            const QByteArray bytes = QFile::encodeName(side);
            EXPECT_LE(bytes.size(), 255) << c.Name;
            // Cut no shorter than it must be, and between characters.
            EXPECT_GT(bytes.size(), 255 - 3) << c.Name;
            const qsizetype tag = side.indexOf(QLatin1Char('.') + OwnTag());
            ASSERT_GT(tag, 1) << c.Name;
            EXPECT_TRUE(c.Game.startsWith(side.mid(1, tag - 1))) << c.Name;
            EXPECT_EQ(QFile::decodeName(bytes), side) << c.Name;
        }
        EXPECT_EQ(ReadAll(Dir.filePath(c.Game + QStringLiteral(".pdf"))), Runner->OutputContent)
            << c.Name;
        EXPECT_TRUE(QDir(Dir.path())
                        .entryList({QStringLiteral(".*") + OwnTag() + QLatin1Char('*')},
                                   QDir::AllEntries | QDir::Hidden)
                        .isEmpty())
            << c.Name;
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(arguments.first()).absolutePath())) << c.Name;
    }
}

// A program that died while the formatter ran left its hidden formatting
// objects and output beside the files, and its folder of formatting objects
// and copies in the user's private temporary folder: the next run removes
// them, and nothing of a Courtnote still running.
TEST_F(FopReportTest, RemovesWhatARunThatDiedLeftBeside) {
    const qint64 ended = EndedPid();
    ASSERT_GT(ended, 0);
    const QString deadFo =
        Dir.filePath(QStringLiteral(".game.xml.courtnote-%1-a1B2c3.fo").arg(ended));
    const QString deadPdf =
        Dir.filePath(QStringLiteral(".game.pdf.courtnote-%1-Zz9y8X.pdf").arg(ended));
    const QString mine = Dir.filePath(QStringLiteral(".game.xml.%1q1w2e3.fo").arg(OwnTag()));
    const QString otherFiles[] = {
        Dir.filePath(QStringLiteral(".game.xml.a1B2c3.fo")),
        Dir.filePath(QStringLiteral("game.courtnote-%1-a1B2c3.fo").arg(ended))};
    for (const QString& file : {deadFo, deadPdf, mine, otherFiles[0], otherFiles[1]})
        Touch(file);
    const QString privateFolder = PrivateTempFolder();
    const QString deadRun =
        privateFolder + QStringLiteral("/.game.xml.courtnote-%1-Qw3rT5.fo").arg(ended);
    const QString myRun = privateFolder + QStringLiteral("/.game.xml.%1Qw3rT5.fo").arg(OwnTag());
    for (const QString& folder : {deadRun, myRun}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        Touch(folder + QStringLiteral("/1.png"), "png");
    }

    // The run's own folder is named so, with this program's id.
    Runner->OnRun = [](const TFopRun& run) {
        EXPECT_TRUE(QFileInfo(QFileInfo(run.Arguments.first()).absolutePath())
                        .fileName()
                        .startsWith(QStringLiteral(".game.xml.") + OwnTag()))
            << run.Arguments.first().toStdString();
    };
    Fop.SetXMLDataFile(Xml);
    Fop.SetXSLReportFile(Xsl);
    Fop.Build();
    EXPECT_EQ(Runner->Runs.size(), 1u);
    EXPECT_FALSE(QFile::exists(deadFo));
    EXPECT_FALSE(QFile::exists(deadPdf));
    EXPECT_FALSE(QFileInfo::exists(deadRun));
    EXPECT_TRUE(QFile::exists(mine));
    EXPECT_TRUE(QFile::exists(myRun + QStringLiteral("/1.png")));
    for (const QString& file : otherFiles)
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    EXPECT_TRUE(QDir(myRun).removeRecursively());
}

// The sandbox shows the formatter its folder, and its program's, whole:
// neither may be the root nor hold the user's home, the game's folder, the
// output's or the folder of the runs. Such a one is refused before anything
// is made, naming the folder and what it holds.
TEST_F(FopReportTest, RefusesAFormatterFolderThatHoldsWhatItIsKeptFrom) {
    const auto canonical = [](const QString& path) { return QFileInfo(path).canonicalFilePath(); };
    const QString fopFolder = Dir.filePath(QStringLiteral("fop"));
    const QString home = fopFolder + QStringLiteral("/home");
    const QString out = fopFolder + QStringLiteral("/out");
    const QString runs = PrivateTempFolder();
    for (const QString& folder : {home, out})
        ASSERT_TRUE(QDir().mkpath(folder));
    // A formatter in the folder of the runs, and one whose program is a
    // link to a script of the game's folder.
    const QString inRuns = runs + QStringLiteral("/fop-test.sh");
    Touch(inRuns, "#!/bin/sh\n");
    Touch(Dir.filePath(QStringLiteral("game-fop.sh")), "#!/bin/sh\n");
    ASSERT_TRUE(QFile::link(Dir.filePath(QStringLiteral("game-fop.sh")),
                            fopFolder + QStringLiteral("/linked")));
    const bool hadHome = qEnvironmentVariableIsSet("HOME");
    const QByteArray oldHome = qgetenv("HOME");
    const auto restore = qScopeGuard([&] {
        if (hadHome)
            qputenv("HOME", oldHome);
        else
            qunsetenv("HOME");
        QFile::remove(inRuns);
    });
    const struct {
        const char* Name;
        QString Path, Batch, Home, Output;
        QString Folder, Why; // empty: the run goes ahead
    } cases[] = {
        {"a folder of the formatter alone", fopFolder, "fop", {}, {}, {}, {}},
        {"the root", "/", "bin/sh", {}, {}, "/", "is the root of all the machine's files"},
        {"a folder holding the home",
         fopFolder,
         "fop",
         home,
         {},
         canonical(fopFolder),
         "holds the home folder \"" + canonical(home) + "\""},
        {"a folder holding the game's",
         Dir.path(),
         "fop/fop",
         {},
         {},
         canonical(Dir.path()),
         "holds the game's folder \"" + canonical(Dir.path()) + "\""},
        {"a folder holding the output's",
         fopFolder,
         "fop",
         {},
         out + QStringLiteral("/game.pdf"),
         canonical(fopFolder),
         "holds the output's folder \"" + canonical(out) + "\""},
        {"the folder of the runs",
         runs,
         "fop-test.sh",
         {},
         {},
         canonical(runs),
         "holds the folder \"" + canonical(runs) + "\" where its runs are made"},
        {"a program linked into the game's folder",
         fopFolder,
         "linked",
         {},
         {},
         canonical(Dir.path()),
         "holds the game's folder \"" + canonical(Dir.path()) + "\""},
    };
    Fop.SetXMLDataFile(Xml);
    Fop.SetXSLReportFile(Xsl);
    for (const auto& c : cases) {
        Runner->Runs.clear();
        qputenv("HOME", c.Home.isEmpty() ? oldHome : QFile::encodeName(c.Home));
        Fop.SetFOPPath(c.Path);
        Fop.SetFOPBatch(c.Batch);
        Fop.SetOutputFile(c.Output);
        const QString message = MessageOf([&] { Fop.Build(); });
        EXPECT_EQ(LeftInPrivateFolder(), QStringList()) << c.Name;
        if (c.Folder.isEmpty()) {
            EXPECT_EQ(message, QStringLiteral("(nothing raised)")) << c.Name;
            EXPECT_EQ(Runner->Runs.size(), 1u) << c.Name;
            continue;
        }
        EXPECT_EQ(message, QStringLiteral("The formatter's folder \"%1\" %2, which the formatter "
                                          "would see whole: the report is not made. Choose a "
                                          "folder that holds the formatter alone.")
                               .arg(c.Folder, c.Why))
            << c.Name;
        EXPECT_TRUE(Runner->Runs.empty()) << c.Name;
    }
}

// A disk that fills while the output is copied into place: the message names
// the copy and gives the system's reason; the old output stays, and nothing
// is left. A bound on the size of this process's files stands in for the
// full disk.
TEST_F(FopReportTest, AnOutputThatCannotBeCopiedSaysWhy) {
    const QString pdf = Dir.filePath(QStringLiteral("game.pdf"));
    Touch(pdf, "old");
    Fop.SetXMLDataFile(Xml);
    Fop.SetXSLReportFile(Xsl);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    const auto restore = qScopeGuard([&] {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousSignal);
    });
    Runner->WriteOutput = false;
    Runner->OnRun = [&](const TFopRun& run) {
        Touch(run.Arguments.last(), QByteArray(64 * 1024, 'x'));
        rlimit bounded = before;
        bounded.rlim_cur = 16 * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &bounded), 0);
    };
    const QString message = MessageOf([&] { Fop.Build(); });
    ::setrlimit(RLIMIT_FSIZE, &before);
    static const QRegularExpression said(QStringLiteral("Cannot write file \"(.*)\"\\. (.*)"));
    const QRegularExpressionMatch match = said.match(message);
    ASSERT_TRUE(match.hasMatch()) << message.toStdString();
    EXPECT_EQ(QFileInfo(match.captured(1)).absolutePath(), Dir.path());
    EXPECT_EQ(match.captured(2), QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(ReadAll(pdf), "old");
    EXPECT_TRUE(QDir(Dir.path())
                    .entryList({QStringLiteral(".*") + OwnTag() + QLatin1Char('*')},
                               QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
}

// A formatter that leaves its run folder with a folder it cannot be emptied
// of (mode 000): the folder goes all the same at the run's end, with the
// formatting objects and the game's data, and so does a dead run's at the
// next run's sweep. The superuser's thread runs as a user's for it.
TEST_F(FopReportTest, ARunFolderLeftWithoutRightsGoesAllTheSame) {
    if (!TWithoutRightsOverride().RightsGone())
        GTEST_SKIP() << "this thread's rights over the files' modes cannot be dropped here";
    const qint64 ended = EndedPid();
    ASSERT_GT(ended, 0);
    const QString deadRun =
        PrivateTempFolder() + QStringLiteral("/.game.xml.courtnote-%1-Lk9dE3.fo").arg(ended);
    const auto lockedIn = [](const QString& folder) {
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/locked/inner")));
        Touch(folder + QStringLiteral("/locked/inner/game.fo"), GameXml);
        for (const char* name : {"/locked/inner", "/locked"})
            ASSERT_EQ(::chmod(QFile::encodeName(folder + QLatin1String(name)).constData(), 0), 0);
    };
    lockedIn(deadRun);
    QString runFolder;
    Runner->OnRun = [&](const TFopRun& run) {
        runFolder = run.RunFolder;
        lockedIn(runFolder);
    };
    Fop.SetXMLDataFile(Xml);
    Fop.SetXSLReportFile(Xsl);
    {
        const TWithoutRightsOverride asUser;
        EXPECT_EQ(MessageOf([&] { Fop.Build(); }), QStringLiteral("(nothing raised)"));
    }
    ASSERT_FALSE(runFolder.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(runFolder));
    EXPECT_FALSE(QFileInfo::exists(deadRun));
}

// The real runner: the formatter reaches no network, not even a listener on
// this machine, and the user can stop it, the old output kept.
TEST(FopReportRealRunner, RunsTheFormatterWithoutNetworkAndStopsWhenAsked) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TLocalListener listener;
    ASSERT_GT(listener.Port(), 0);
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("fop")));
    const QString script = dir.filePath(QStringLiteral("fop/fop.sh"));
    Touch(script, "#!/bin/bash\n"
                  "for a in \"$@\"; do last=$a; done\n"
                  "if exec 3<>/dev/tcp/127.0.0.1/" +
                      QByteArray::number(listener.Port()) +
                      "; then echo reached > \"$0.net\"; fi\n"
                      "[ -e \"$0.slow\" ] && sleep 60\n"
                      "printf '%%PDF-1.4\\n' > \"$last\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString fo = dir.filePath(QStringLiteral("box.fo"));
    Touch(fo, FoOfGame);
    TQVFopReport fop;
    fop.SetFOPPath(dir.filePath(QStringLiteral("fop")));
    fop.SetFOPBatch(QStringLiteral("fop.sh"));
    fop.SetXSL_FOFile(fo);

    TProcessStart probe;
    probe.Program = QStringLiteral("unshare");
    probe.Arguments = NoNetworkArguments() << QStringLiteral("true");
    probe.Output = TProcessOutput::Discard;
    if (RunProcess(probe) != 0)
        GTEST_SKIP() << "this machine gives no network namespace to a program";
    fop.Build();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("box.pdf"))));
    EXPECT_FALSE(QFile::exists(script + QStringLiteral(".net")));
    EXPECT_FALSE(listener.Reached());

    Touch(script + QStringLiteral(".slow"));
    Touch(dir.filePath(QStringLiteral("box.pdf")), "old");
    int asked = 0;
    const TStopRequestScope stop([&asked] { return ++asked >= 5; });
    EXPECT_EQ(([&] {
                  try {
                      fop.Build();
                  } catch (const Exception& e) {
                      return e.Message();
                  }
                  return QStringLiteral("(nothing raised)");
              }()),
              OperationStoppedText());
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("box.pdf"))), "old");
    EXPECT_TRUE(QDir(dir.path())
                    .entryList({QStringLiteral(".*courtnote-*")}, QDir::Hidden | QDir::Files)
                    .isEmpty());
}

// The formatter's start, past the check: whatever the formatting objects
// name or the formatter looks for, it finds the system, its own folder
// (read-only) and the run folder, and nothing else: not the folder of the
// game the output goes beside, nor the user's home, nor the other
// processes. It has no capability, even started by the superuser, and so
// cannot make its read-only folder writable, nor read the system's
// passwords. Given the root as its folder
// (which the engine refuses), the root shows neither the machine's
// processes nor its temporary files.
TEST(FopReportRealRunner, TheFormatterSeesOnlyTheSystemItsFolderAndTheRunFolder) {
    if (SandboxLauncher().isEmpty())
        GTEST_SKIP() << "this machine cannot start a program in a sandbox (bubblewrap)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fopFolder = dir.filePath(QStringLiteral("fop"));
    const QString runFolder = dir.filePath(QStringLiteral("run"));
    const QString game = dir.filePath(QStringLiteral("game"));
    for (const QString& folder : {fopFolder, runFolder, game})
        ASSERT_TRUE(QDir().mkpath(folder));
    Touch(game + QStringLiteral("/secret.txt"), "TOP-SECRET");
    Touch(runFolder + QStringLiteral("/box.fo"), FoOfGame);
    const QString script = fopFolder + QStringLiteral("/fop.sh");
    // $1 the formatting objects, $3 the output, $4 a file of the game's folder.
    Touch(script, "#!/bin/sh\n"
                  "{\n"
                  "  [ -r \"$1\" ] && echo 'reads the formatting objects'\n"
                  "  [ -r \"$0\" ] && echo 'reads its own folder'\n"
                  "  [ -r /usr/bin/env ] && echo 'reads the system'\n"
                  "  touch \"${1%/*}/scratch\" && echo 'writes in the run folder'\n"
                  "  grep -q '^CapEff:[[:space:]]*0*$' /proc/self/status || "
                  "echo 'has capabilities'\n"
                  "  mount -o remount,bind,rw \"${0%/*}\" 2>/dev/null && "
                  "echo 'remounts its own folder'\n"
                  "  touch \"$0.log\" 2>/dev/null && echo 'writes in its own folder'\n"
                  "  cat \"$4\" 2>/dev/null && echo 'reads the game folder'\n"
                  "  touch \"${4%/*}/made\" 2>/dev/null && echo 'writes in the game folder'\n"
                  "  [ \"$(ls /proc | grep -c '^[0-9]')\" -lt 10 ] || "
                  "echo 'sees the other processes'\n"
                  "  ls \"$HOME\" >/dev/null 2>&1 && echo 'sees the home'\n"
                  "  grep -q : /etc/shadow 2>/dev/null && echo 'reads the passwords'\n"
                  "} > \"$3\"\n"
                  "exit 0\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A run folder in the shared memory's folder, as a temporary folder
    // there puts it: shown in the sandbox's own /dev.
    QTemporaryDir inDev(QStringLiteral("/dev/shm/courtnote-test-XXXXXX"));
    if (inDev.isValid())
        Touch(inDev.filePath(QStringLiteral("box.fo")), FoOfGame);
    const QByteArray confined = "reads the formatting objects\nreads its own folder\n"
                                "reads the system\nwrites in the run folder\n";
    const struct {
        const char* Name;
        QString Folder, RunFolder;
        QByteArray Said;
    } cases[] = {
        {"its own folder", fopFolder + QLatin1Char('/'), runFolder, confined},
        // The home of the user is shown with the root, and only it.
        {"the root", QStringLiteral("/"), runFolder, confined + "sees the home\n"},
        {"a run folder below /dev", fopFolder + QLatin1Char('/'),
         inDev.isValid() ? inDev.path() : QString(), confined},
    };
    for (const auto& c : cases) {
        if (c.RunFolder.isEmpty()) {
            std::cout << "[  SKIPPED ] row \"" << c.Name << "\": no folder can be made in "
                      << "/dev/shm here (" << inDev.errorString().toStdString() << ")\n";
            continue;
        }
        TFopRun run;
        run.Program = script;
        run.Arguments = {c.RunFolder + QStringLiteral("/box.fo"), QStringLiteral("-pdf"),
                         c.RunFolder + QStringLiteral("/output.pdf"),
                         game + QStringLiteral("/secret.txt")};
        run.WorkingFolder = c.Folder;
        run.RunFolder = c.RunFolder;
        run.TimeoutMs = HangLimitMs(30000);
        EXPECT_EQ(TExecFopRunner().Run(run), 0) << c.Name;
        EXPECT_EQ(ReadAll(c.RunFolder + QStringLiteral("/output.pdf")).toStdString(),
                  c.Said.toStdString())
            << c.Name;
        EXPECT_EQ(QDir(game).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({QStringLiteral("secret.txt")}))
            << c.Name;
        EXPECT_EQ(QDir(fopFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({QStringLiteral("fop.sh")}))
            << c.Name;
    }
}

// A sandbox that passed its probe but cannot be set up for a run (here: its
// run folder is gone) fails the run, saying the launcher's reason.
TEST(FopReportRealRunner, ASandboxThatCannotStartSaysWhy) {
    if (SandboxLauncher().isEmpty())
        GTEST_SKIP() << "this machine cannot start a program in a sandbox (bubblewrap)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("fop.sh"));
    Touch(script, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString gone = dir.filePath(QStringLiteral("gone"));
    TFopRun run;
    run.Program = script;
    run.Arguments = {gone + QStringLiteral("/box.fo"), QStringLiteral("-pdf"),
                     gone + QStringLiteral("/output.pdf")};
    run.WorkingFolder = dir.path();
    run.RunFolder = gone;
    run.TimeoutMs = HangLimitMs(30000);
    try {
        TExecFopRunner().Run(run);
        ADD_FAILURE() << "no error";
    } catch (const EFopEngineError& e) {
        EXPECT_EQ(e.Message(),
                  ERR_FOP() + QStringLiteral(": the sandbox could not start it (bwrap: "
                                             "Can't find source path %1: No such file or "
                                             "directory)")
                                  .arg(gone));
    }
    EXPECT_EQ(LeftInPrivateFolder(), QStringList());
}

// Only the launcher's own failure, before the formatter started, is said as
// the sandbox's: a formatter it cannot find is one. A formatter that fails
// in its sandbox fails as itself, whatever it says (the launcher's words
// included).
TEST(FopReportRealRunner, OnlyTheLaunchersFailureIsSaidAsTheSandboxs) {
    if (SandboxLauncher().isEmpty())
        GTEST_SKIP() << "this machine cannot start a program in a sandbox (bubblewrap)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("fop.sh"));
    Touch(script, "#!/bin/sh\n"
                  "echo \"bwrap: Can't find source path /gone: No such file or directory\" >&2\n"
                  "exit 1\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString missing = dir.filePath(QStringLiteral("missing.sh"));
    const struct {
        const char* Name;
        QString Program;
        QString Raised; // empty: none, the formatter's own exit code
    } cases[] = {
        {"a formatter that says the launcher's words", script, {}},
        {"a formatter that is not there", missing,
         ERR_FOP() + QStringLiteral(": the sandbox could not start it (bwrap: execvp %1: No such "
                                    "file or directory)")
                         .arg(missing)},
    };
    for (const auto& c : cases) {
        TFopRun run;
        run.Program = c.Program;
        run.Arguments = {dir.filePath(QStringLiteral("box.fo")), QStringLiteral("-pdf"),
                         dir.filePath(QStringLiteral("output.pdf"))};
        run.WorkingFolder = dir.path();
        run.RunFolder = dir.path();
        run.TimeoutMs = HangLimitMs(30000);
        int code = 0;
        QString raised;
        try {
            code = TExecFopRunner().Run(run);
        } catch (const EFopEngineError& e) {
            raised = e.Message();
        }
        EXPECT_EQ(raised.toStdString(), c.Raised.toStdString()) << c.Name;
        if (c.Raised.isEmpty()) {
            EXPECT_EQ(code, 1) << c.Name;
        }
    }
}

// Started by the superuser, the formatter keeps uid 0 in its sandbox, with
// no capability: the parts of /proc that change the whole machine are
// read-only to it all the same. It writes the kernel's core pattern's own
// value back, and is refused (a pipe there would run a program as the
// superuser, outside every namespace, at the next crash on the machine).
TEST(FopReportRealRunner, TheSuperusersFormatterCannotChangeTheKernel) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser's formatter may write the kernel's settings";
    if (SandboxLauncher().isEmpty())
        GTEST_SKIP() << "this machine cannot start a program in a sandbox (bubblewrap)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("fop.sh"));
    // $3 the output. Only the core pattern is written, with its own value;
    // the others are only asked whether they could be.
    Touch(script, "#!/bin/sh\n"
                  "{\n"
                  "  [ \"$(id -u)\" = 0 ] && echo 'runs as uid 0'\n"
                  "  pattern=$(cat /proc/sys/kernel/core_pattern) || echo 'cannot read it'\n"
                  "  printf '%s\\n' \"$pattern\" 2>/dev/null > /proc/sys/kernel/core_pattern && "
                  "echo 'writes core_pattern'\n"
                  "  for f in /proc/sysrq-trigger /proc/irq/default_smp_affinity "
                  "$(find /proc/bus -type f -perm -u+w 2>/dev/null | head -n 1); do\n"
                  "    [ -w \"$f\" ] && echo \"may write $f\"\n"
                  "  done\n"
                  "} > \"$3\" 2>/dev/null\n"
                  "exit 0\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TFopRun run;
    run.Program = script;
    run.Arguments = {dir.filePath(QStringLiteral("box.fo")), QStringLiteral("-pdf"),
                     dir.filePath(QStringLiteral("output.pdf"))};
    run.WorkingFolder = dir.path();
    run.RunFolder = dir.path();
    run.TimeoutMs = HangLimitMs(30000);
    EXPECT_EQ(TExecFopRunner().Run(run), 0);
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("output.pdf"))).toStdString(), "runs as uid 0\n");
}

namespace {

// How many bytes the files of folder (and below it) that this process's runs
// made hold.
qint64 OwnBytesIn(const QString& folder) {
    qint64 bytes = 0;
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (entry.isDir())
            bytes += OwnBytesIn(entry.filePath());
        else if (entry.filePath().contains(OwnTag()))
            bytes += entry.size();
    }
    return bytes;
}

} // namespace

// The formatter's error output, in the sandbox, is read as it comes and only
// its start is kept: a formatter that writes far more than that puts none of
// it on disk while it runs, and fails as itself, what it said first shown.
TEST(FopReportRealRunner, OnlyTheStartOfTheFormattersErrorOutputIsKept) {
    if (SandboxLauncher().isEmpty())
        GTEST_SKIP() << "this machine cannot start a program in a sandbox (bubblewrap)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString written = dir.filePath(QStringLiteral("written"));
    const QString measured = dir.filePath(QStringLiteral("measured"));
    const QString script = dir.filePath(QStringLiteral("fop.sh"));
    // 32 MB, then it waits until the test has looked at the private folder.
    Touch(script, "#!/bin/sh\n"
                  "echo 'the formatter says this first' >&2\n"
                  "head -c 33554432 /dev/zero >&2\n"
                  "touch \"$1/written\"\n"
                  "i=0\n"
                  "while [ ! -e \"$1/measured\" ] && [ $i -lt 3000 ]; do\n"
                  "  sleep 0.01; i=$((i + 1))\n"
                  "done\n"
                  "exit 1\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TFopRun run;
    run.Program = script;
    run.Arguments = {dir.path()};
    run.WorkingFolder = dir.path();
    run.RunFolder = dir.path();
    run.ShowOutput = true;
    run.DisplayCommand = QStringLiteral("fop.sh");
    run.TimeoutMs = HangLimitMs(60000);
    const QString privateFolder = PrivateTempFolder();
    qint64 held = -1;
    const std::unique_ptr<QThread> look(QThread::create([&] {
        for (const QDeadlineTimer limit(HangLimitMs(30000));
             !limit.hasExpired() && !QFile::exists(written);)
            QThread::msleep(5);
        held = OwnBytesIn(privateFolder);
        Touch(measured);
    }));
    look->start();
    const auto joined = qScopeGuard([&look] { look->wait(); });
    // What the run shows on the error output, caught in a file.
    QTemporaryDir caught;
    ASSERT_TRUE(caught.isValid());
    QFile shown(caught.filePath(QStringLiteral("stderr")));
    ASSERT_TRUE(shown.open(QIODevice::ReadWrite));
    const int saved = ::dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    int code = 0;
    {
        const auto restore = qScopeGuard([saved] {
            ::dup2(saved, STDERR_FILENO);
            ::close(saved);
        });
        ASSERT_GE(::dup2(shown.handle(), STDERR_FILENO), 0);
        code = TExecFopRunner().Run(run);
    }
    look->wait();
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(QFile::exists(measured));
    EXPECT_GE(held, 0);
    EXPECT_LT(held, 1024 * 1024);
    const QByteArray said = ReadAll(shown.fileName());
    EXPECT_TRUE(said.contains("the formatter says this first\n"));
    EXPECT_LE(said.size(), 2 * 1024 * 1024);
    EXPECT_EQ(LeftInPrivateFolder(), QStringList());
}

// A formatter that leaves at its output's name anything but a file of its
// own (a link to a file of the user's that the sandbox hid from it, a link to
// its environment, a pipe, a folder) made no output: the old output stays,
// nothing is copied over it, and nothing is left.
TEST(FopReportRealRunner, AnOutputThatIsNoFileOfTheFormattersIsNoOutput) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fopFolder = dir.filePath(QStringLiteral("fop"));
    const QString game = dir.filePath(QStringLiteral("game"));
    for (const QString& folder : {fopFolder, game})
        ASSERT_TRUE(QDir().mkpath(folder));
    const QString secret = game + QStringLiteral("/secret.txt");
    Touch(secret, "TOP-SECRET");
    const QString fo = game + QStringLiteral("/box.fo");
    Touch(fo, FoOfGame);
    const QString pdf = game + QStringLiteral("/box.pdf");
    const QString script = fopFolder + QStringLiteral("/fop.sh");
    const struct {
        const char* Name;
        QByteArray Leaves;
    } cases[] = {
        {"a link to a file of the user's", "ln -s '" + QFile::encodeName(secret) + "' \"$last\""},
        {"a link to its environment", "ln -s /proc/self/environ \"$last\""},
        {"a pipe", "mkfifo \"$last\""},
        {"a folder", "mkdir \"$last\""},
    };
    for (const auto& c : cases) {
        Touch(script, "#!/bin/sh\nfor a in \"$@\"; do last=$a; done\n" + c.Leaves + "\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Touch(pdf, "old");
        TQVFopReport fop;
        fop.SetFOPPath(fopFolder);
        fop.SetFOPBatch(QStringLiteral("fop.sh"));
        fop.SetXSL_FOFile(fo);
        try {
            fop.Build();
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), Format(FILE_PDF_NON_GENERATO(), {pdf})) << c.Name;
        }
        EXPECT_EQ(ReadAll(pdf), "old") << c.Name;
        EXPECT_EQ(ReadAll(secret), "TOP-SECRET") << c.Name;
        EXPECT_EQ(QDir(game).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                       QDir::Name),
                  QStringList({QStringLiteral("box.fo"), QStringLiteral("box.pdf"),
                               QStringLiteral("secret.txt")}))
            << c.Name;
        EXPECT_EQ(LeftInPrivateFolder(), QStringList()) << c.Name;
    }
}

// Where the sandbox cannot start, the report is still made, the program
// saying once on its error output why and that the formatter runs with the
// check alone; and the routes past a check that the sandbox would have
// stopped are refused, inline and as pictures, before the formatter starts.
TEST(FopReportRealRunner, WithoutTheSandboxTheFallbackIsSaidOnceAndTheCheckHolds) {
    SetSandboxRefusedForTests(QStringLiteral("user namespaces refused here"));
    ResetFopSandboxNoteForTests();
    const auto restore = qScopeGuard([] {
        SetSandboxRefusedForTests({});
        ResetFopSandboxNoteForTests();
    });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fopFolder = dir.filePath(QStringLiteral("fop"));
    const QString game = dir.filePath(QStringLiteral("game"));
    const QString templates = dir.filePath(QStringLiteral("templates"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    for (const QString& folder : {fopFolder, game, templates, elsewhere})
        ASSERT_TRUE(QDir().mkpath(folder));
    Touch(elsewhere + QStringLiteral("/pat.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    const QString script = fopFolder + QStringLiteral("/fop.sh");
    const QString ran = dir.filePath(QStringLiteral("ran"));
    // Each start is counted in a file beside the formatter's folder.
    Touch(script, "#!/bin/sh\nfor a in \"$@\"; do last=$a; done\necho >> '" +
                      QFile::encodeName(ran) + "'\nprintf '%%PDF-1.4\\n' > \"$last\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString xml = game + QStringLiteral("/game.xml");
    const QString xsl = templates + QStringLiteral("/report.xsl");
    Touch(xml, GameXml);
    const QByteArray elsewhereUrl = QUrl::fromLocalFile(elsewhere).toEncoded();
    const QByteArray templatesUrl = QUrl::fromLocalFile(templates).toEncoded();
    const QByteArray pattern = "url(" + elsewhereUrl + "/pat.svg#p)";
    const QByteArray routes[] = {
        "<rect style=\"/* url('#x */ fill: " + pattern + " /* ') */\"/>",
        "<rect fill=\"/* url('#x */ " + pattern + " /* ') */\"/>",
        "<rect style=\"font-family: &quot;url('#&quot;; fill: " + pattern +
            "; font-family: &quot;')&quot;\"/>",
        "<g xml:base=\"" + templatesUrl + "/pat.svg\"><rect fill=\"url(#p)\"/></g>",
        "<rect style=\"fill: url('" + templatesUrl +
            "/pat.svg#a);fill:url(http://127.0.0.1:18080/x)')\"/>",
    };
    TQVFopReport fop;
    fop.SetFOPPath(fopFolder);
    fop.SetFOPBatch(QStringLiteral("fop.sh"));
    fop.SetXMLDataFile(xml);
    fop.SetXSLReportFile(xsl);
    Touch(templates + QStringLiteral("/pat.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");

    const TQtMessages messages;
    Touch(xsl, StylesheetMaking("Velmar"));
    fop.Build();
    fop.Build();
    EXPECT_EQ(ReadAll(game + QStringLiteral("/game.pdf")), "%PDF-1.4\n");
    EXPECT_EQ(ReadAll(ran), "\n\n");
    QStringList notes;
    for (const QString& text : TQtMessages::Texts())
        if (text.contains(QStringLiteral("without its sandbox")))
            notes << text;
    ASSERT_EQ(notes.size(), 1) << TQtMessages::Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(notes[0].startsWith(
        QStringLiteral("Courtnote: the XSL-FO formatter runs without its sandbox (user "
                       "namespaces refused here): the check of its formatting objects alone "
                       "keeps it from the user's files, and it ")))
        << notes[0].toStdString();

    for (const QByteArray& route : routes) {
        Touch(templates + QStringLiteral("/route.svg"),
              "<svg xmlns=\"http://www.w3.org/2000/svg\">" + route + "</svg>");
        QByteArray inFo = route;
        inFo.replace("<rect", "<svg:rect").replace("<g ", "<svg:g ").replace("</g>", "</svg:g>");
        for (const QByteArray& inside :
             {"<fo:instream-foreign-object><svg:svg>" + inFo +
                  "</svg:svg></fo:instream-foreign-object>",
              QByteArray("<fo:external-graphic src=\"../templates/route.svg\"/>")}) {
            Touch(xsl, StylesheetMaking(inside));
            try {
                fop.Build();
                ADD_FAILURE() << inside.toStdString() << ": no error";
            } catch (const EFopEngineError& e) {
                EXPECT_TRUE(e.Message().endsWith(QStringLiteral("the report is not made.")))
                    << e.Message().toStdString();
            }
            EXPECT_EQ(ReadAll(ran), "\n\n") << inside.toStdString();
        }
    }
}
