// Speed of the MD5 stream on 8 MiB written in the file routine's 1 MiB pieces,
// with the MD5 of Qt's hash class on the same bytes as the yardstick.

#include "foundation/QVUMd5.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCryptographicHash>

namespace {

const QByteArray& Bytes() {
    static const QByteArray bytes = [] {
        QByteArray b(8 * 1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < b.size(); ++i)
            b[i] = char(i * 31 + 7);
        return b;
    }();
    return bytes;
}

constexpr qsizetype Piece = 1024 * 1024;

void BM_Md5StreamOf8MiB(benchmark::State& state) {
    TQVMd5Stream md5;
    for (auto _ : state) {
        for (qsizetype at = 0; at < Bytes().size(); at += Piece)
            md5.WriteBuffer(Bytes().constData() + at, Piece);
        benchmark::DoNotOptimize(md5.Digest());
    }
    state.SetBytesProcessed(state.iterations() * Bytes().size());
}
BENCHMARK(BM_Md5StreamOf8MiB)->Unit(benchmark::kMillisecond);

void BM_QtMd5Of8MiB(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(QCryptographicHash::hash(Bytes(), QCryptographicHash::Md5));
    state.SetBytesProcessed(state.iterations() * Bytes().size());
}
BENCHMARK(BM_QtMd5Of8MiB)->Unit(benchmark::kMillisecond);

} // namespace
