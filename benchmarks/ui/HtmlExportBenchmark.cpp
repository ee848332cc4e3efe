// Speed of the HTML export on the benchmarks' game (two teams of 12, both
// using the shot map) by the staged game statistics template with team and
// player maps: the whole export (aim: under 1 s), then its parts: the XML
// stream, the 26 map pictures, the transformation and the page's writing.

#include "BenchmarkGame.h"

#include "model/CNConfig.h"
#include "model/persistence/InstantClasses.h"
#include "platform/os/Folders.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Classes.h"
#include "reports/QVXXslUtils.h"
#include "ui/main/CNExports.h"

#include <benchmark/benchmark.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// The staged program tree, a user's settings and an output folder of its own,
// the desktop's opener doing nothing, for the life of a benchmark.
class THtmlExportSetting {
public:
    THtmlExportSetting() : FGame(BuildBenchmarkGame()) {
        SetProgramFolder(QStringLiteral(COURTNOTE_STAGE_DIR "/bin"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FUser.path());
        FreeCNSettings();
        FPreviousOpener = SetShellOpener([](const QUrl&) { return true; });
        FGame->SetDoubleTeam(true);
        FGame->SetUseShootingMap(true);
        FGame->SetUseShootingMap_Opponents(true);
    }
    ~THtmlExportSetting() {
        SetShellOpener(FPreviousOpener);
        FreeCNSettings();
    }
    TCNGame* Game() const { return FGame.get(); }
    QString Folder() const { return FOutput.path() + QLatin1Char('/'); }
    QString GameFile() const { return Folder() + QStringLiteral("final.cngame"); }
    QString Template() const {
        return QStringLiteral(COURTNOTE_STAGE_DIR "/Templates/HTML/GameStatsDoubleTeam.xsl");
    }
    QString Xml() const {
        TMemoryStream stream;
        WriteObjectToStream(stream, TInstantStreamFormat::sfXML, *FGame);
        return QString::fromUtf8(stream.Bytes());
    }

private:
    QTemporaryDir FUser;
    QTemporaryDir FOutput;
    TInstantRef<TCNGame> FGame;
    TShellOpener FPreviousOpener;
};

void BM_HtmlExportWhole(benchmark::State& state) {
    const THtmlExportSetting setting;
    for (auto _ : state)
        ExportGameToHtml(setting.Game(), setting.GameFile(), 0);
}
BENCHMARK(BM_HtmlExportWhole)->Unit(benchmark::kMillisecond);

void BM_HtmlExportStream(benchmark::State& state) {
    const THtmlExportSetting setting;
    for (auto _ : state)
        benchmark::DoNotOptimize(setting.Xml());
}
BENCHMARK(BM_HtmlExportStream)->Unit(benchmark::kMillisecond);

void BM_HtmlExportMaps(benchmark::State& state) {
    const THtmlExportSetting setting;
    TCNGame* game = setting.Game();
    for (auto _ : state) {
        ExportTeamShootingMaps(game, setting.Folder(), setting.Folder());
        ExportPlayerShootingMaps(game, game->Team(), setting.Folder());
        ExportPlayerShootingMaps(game, game->Opponents(), setting.Folder());
    }
}
BENCHMARK(BM_HtmlExportMaps)->Unit(benchmark::kMillisecond);

void BM_HtmlExportTransformation(benchmark::State& state) {
    const THtmlExportSetting setting;
    const QString xml = setting.Xml();
    for (auto _ : state)
        benchmark::DoNotOptimize(XslRendering()->ApplyXslFileToXml(xml, setting.Template(), xoXML));
}
BENCHMARK(BM_HtmlExportTransformation)->Unit(benchmark::kMillisecond);

void BM_HtmlExportWriting(benchmark::State& state) {
    const THtmlExportSetting setting;
    const QString page =
        XslRendering()->ApplyXslFileToXml(setting.Xml(), setting.Template(), xoXML);
    for (auto _ : state)
        WriteFileAtomic(setting.Folder() + QStringLiteral("page.htm"), page.toUtf8());
    state.SetLabel(QStringLiteral("%1 KiB").arg(page.toUtf8().size() / 1024).toStdString());
}
BENCHMARK(BM_HtmlExportWriting)->Unit(benchmark::kMillisecond);

} // namespace
