// Speed of the game model on a full game (2 teams x 12 players, 4 quarters,
// 3,000 events, 1,500 shots): recording one event through the agents with its
// statistics, saving and loading the game as XML and as binary (and the XML
// text's conversion to the binary form alone), saving the game
// file as the auto-save does (unchanged, after one event, the first after opening,
// after a renamed event type), freeing a loaded game, and libxml2 parsing and serializing the
// same XML bytes as the yardstick.

#include "BenchmarkGame.h"
#include "model/CNEventiMappa.h"
#include "model/MScoring.h"
#include "platform/rtl/SysUtils.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

TCNGame& Game() {
    static TInstantRef<TCNGame> game = BuildBenchmarkGame();
    return *game;
}

QByteArray& XmlBytes() {
    static QByteArray bytes = Game().SaveToXMLBytes(true);
    return bytes;
}

void BM_RecordEventWithStatistics(benchmark::State& state) {
    TInstantRef<TCNGame> game = BuildBenchmarkGame();
    TCNQuarter* quarter = game->GetCurrentQuarter();
    int n = 0;
    for (auto _ : state) {
        TCNPlayer* player = game->Team()->GetPlayers(n % 12);
        CreaEventoPlayerIncProp(player, n % 3 == 0 ? "OK_T2" : BenchmarkPlainCodes[n % 10], 1,
                                quarter);
        ++n;
    }
    state.counters["events"] = game->EventsCount();
}
BENCHMARK(BM_RecordEventWithStatistics)->Unit(benchmark::kMicrosecond);

void BM_SaveXMLToMemory(benchmark::State& state) {
    Game();
    for (auto _ : state) {
        QByteArray bytes = Game().SaveToXMLBytes(true);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = XmlBytes().size();
}
BENCHMARK(BM_SaveXMLToMemory)->Unit(benchmark::kMillisecond);

void BM_LoadXMLFromMemory(benchmark::State& state) {
    const QByteArray bytes = XmlBytes();
    TInstantRef<TCNGame> target = CreateCNObject<TCNGame>();
    for (auto _ : state)
        target->LoadFromXMLBytes(bytes);
}
BENCHMARK(BM_LoadXMLFromMemory)->Unit(benchmark::kMillisecond);

// The object streams alone, reading into a new object: the share of a load
// that the persistence framework takes.
void BM_StreamsReadXMLIntoNewObject(benchmark::State& state) {
    const QByteArray bytes = XmlBytes();
    for (auto _ : state) {
        TMemoryStream stream(bytes);
        TInstantRef<TInstantStreamable> object =
            TInstantRef<TInstantStreamable>::Adopt(ReadObjectFromStream(
                stream, TInstantStreamFormat::sfXML, nullptr, GetCNFakeConnector()));
        benchmark::DoNotOptimize(object.get());
    }
}
BENCHMARK(BM_StreamsReadXMLIntoNewObject)->Unit(benchmark::kMillisecond);

// The XML text to the binary form alone: the share of an XML load that the
// text takes before the objects are read.
void BM_ConvertXMLToBinary(benchmark::State& state) {
    const QByteArray bytes = XmlBytes();
    QByteArray binary;
    for (auto _ : state) {
        binary.resize(0);
        ConvertUtf8TextToBinary(bytes, binary);
        benchmark::DoNotOptimize(binary.data());
    }
    state.counters["bytes"] = binary.size();
}
BENCHMARK(BM_ConvertXMLToBinary)->Unit(benchmark::kMillisecond);

// The derived values a save recomputes first (event texts, totals, percentages).
void BM_RecalcDerivedValues(benchmark::State& state) {
    Game();
    for (auto _ : state)
        Game().RecalcDerivedValues();
}
BENCHMARK(BM_RecalcDerivedValues)->Unit(benchmark::kMillisecond);

void BM_SaveGameFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath("bench.cngame");
    Game();
    for (auto _ : state)
        Game().SaveToFile(file);
}
BENCHMARK(BM_SaveGameFile)->Unit(benchmark::kMillisecond);

// Saves of a game changed by Change (not timed) before each save.
void SaveAfterChanges(benchmark::State& state, const std::function<void(TCNGame&, int)>& change) {
    QTemporaryDir dir;
    const QString file = dir.filePath("bench.cngame");
    TInstantRef<TCNGame> game = BuildBenchmarkGame();
    game->SaveToFile(file);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        change(*game, n++);
        state.ResumeTiming();
        game->SaveToFile(file);
    }
}

// The auto-save's case: the game changed by one event since the last save.
void BM_SaveGameFileAfterOneEvent(benchmark::State& state) {
    SaveAfterChanges(state, [](TCNGame& game, int n) {
        CreaEventoPlayerIncProp(game.Team()->GetPlayers(n % 12), BenchmarkPlainCodes[n % 10], 1,
                                game.GetCurrentQuarter());
    });
}
BENCHMARK(BM_SaveGameFileAfterOneEvent)->Unit(benchmark::kMillisecond);

// The first save after opening a game: nothing written yet to write again.
void BM_FirstSaveAfterOpening(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath("bench.cngame");
    const QByteArray bytes = XmlBytes();
    for (auto _ : state) {
        state.PauseTiming();
        TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
        game->LoadFromXMLBytes(bytes);
        state.ResumeTiming();
        game->SaveToFile(file);
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstSaveAfterOpening)->Unit(benchmark::kMillisecond);

// The worst case: an event type renamed, so every event's text is worked out again.
void BM_SaveGameFileAfterTypeRename(benchmark::State& state) {
    SaveAfterChanges(state, [](TCNGame& game, int n) {
        game.FindEventType("OK_T2")->SetDescription(QStringLiteral("Field goal %1").arg(n % 2));
    });
}
BENCHMARK(BM_SaveGameFileAfterTypeRename)->Unit(benchmark::kMillisecond);

void BM_SaveBinaryToMemory(benchmark::State& state) {
    Game();
    for (auto _ : state) {
        QByteArray bytes = Game().SaveToBinaryBytes();
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_SaveBinaryToMemory)->Unit(benchmark::kMillisecond);

void BM_LoadBinaryFromMemory(benchmark::State& state) {
    const QByteArray bytes = Game().SaveToBinaryBytes();
    TInstantRef<TCNGame> target = CreateCNObject<TCNGame>();
    for (auto _ : state)
        target->LoadFromBinaryBytes(bytes);
    state.counters["bytes"] = bytes.size();
}
BENCHMARK(BM_LoadBinaryFromMemory)->Unit(benchmark::kMillisecond);

// Freeing a loaded game alone: what closing it, or loading another over it, costs.
void BM_DestroyGame(benchmark::State& state) {
    const QByteArray bytes = Game().SaveToBinaryBytes();
    for (auto _ : state) {
        state.PauseTiming();
        TInstantRef<TCNGame> game = CreateCNObject<TCNGame>();
        game->LoadFromBinaryBytes(bytes);
        state.ResumeTiming();
        game.reset();
    }
}
BENCHMARK(BM_DestroyGame)->Unit(benchmark::kMillisecond);

void BM_LibXml2Parse(benchmark::State& state) {
    const QByteArray bytes = XmlBytes();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "game.xml", "UTF-8",
                                      XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
}
BENCHMARK(BM_LibXml2Parse)->Unit(benchmark::kMillisecond);

void BM_LibXml2Serialize(benchmark::State& state) {
    const QByteArray bytes = XmlBytes();
    xmlDocPtr doc =
        xmlReadMemory(bytes.constData(), int(bytes.size()), "game.xml", "UTF-8", XML_PARSE_NONET);
    for (auto _ : state) {
        xmlChar* out = nullptr;
        int size = 0;
        xmlDocDumpMemoryEnc(doc, &out, &size, "UTF-8");
        benchmark::DoNotOptimize(out);
        xmlFree(out);
    }
    xmlFreeDoc(doc);
}
BENCHMARK(BM_LibXml2Serialize)->Unit(benchmark::kMillisecond);

void BM_LibXml2ParseAndSerialize(benchmark::State& state) {
    const QByteArray bytes = XmlBytes();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "game.xml", "UTF-8",
                                      XML_PARSE_NONET);
        xmlChar* out = nullptr;
        int size = 0;
        xmlDocDumpMemoryEnc(doc, &out, &size, "UTF-8");
        benchmark::DoNotOptimize(out);
        xmlFree(out);
        xmlFreeDoc(doc);
    }
}
BENCHMARK(BM_LibXml2ParseAndSerialize)->Unit(benchmark::kMillisecond);

void BM_ModelSaveAndLoadXML(benchmark::State& state) {
    Game();
    TInstantRef<TCNGame> target = CreateCNObject<TCNGame>();
    for (auto _ : state) {
        const QByteArray bytes = Game().SaveToXMLBytes(true);
        target->LoadFromXMLBytes(bytes);
    }
}
BENCHMARK(BM_ModelSaveAndLoadXML)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SetFormatSettings(TFormatSettings::Invariant());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
