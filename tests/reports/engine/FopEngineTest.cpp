// The XSL-FO component with the real formatter: Debian's fop turns the fixture
// game into its box score with our FO template. The first page is rendered into
// the build folder (fop-engine-page1.png) for a look.

#include "reports/QVFopReport.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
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
