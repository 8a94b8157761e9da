// Throughput of the object store on a memory file: 10^6 mixed primitives and
// 10^5 strings, encoded and decoded, beside QDataStream writing the same
// values and a plain memcpy of the same number of bytes. Every benchmark
// reports its rate in bytes per second (shown as MB/s or GB/s).

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// One templated writer and one templated reader define the primitive sequence, and both the store
// and the QDataStream wrappers are run through them, so each contender handles equal values in
// equal order. The string benchmarks draw on one shared sample set that is built once and kept for
// the life of the process. Encoders start each pass with an empty target, while decoders prepare
// their data before the timed loop and read it again on each pass. Neither stream holds a count or
// type marks written by this code, so reader and writer must agree on both constants and on the
// order of kinds.
constexpr int kPrimitives = 1000000;
constexpr int kStrings = 100000;

// Six kinds in turn: int, double, short, bool, long long, float.
template <class Sink>
void writePrimitives(Sink& out)
{
    // The kind follows from the index alone, so 0 to 3 occur 166667 times and 4 and 5 occur 166666
    // times.
    for (int i = 0; i < kPrimitives; ++i) {
        switch (i % 6) {
        case 0: out << static_cast<int>(i * 7); break;
        case 1: out << static_cast<double>(i) * 0.5; break;
        // Wraps once i passes 32767: i = 32768 falls in this case and is written as -32768.
        case 2: out << static_cast<short>(i); break;
        case 3: out << ((i & 8) != 0); break;
        // The cast comes before the product because int would overflow from i = 21478 on, where
        // the value is 2147800000.
        case 4: out << static_cast<long long>(i) * 100000; break;
        default: out << static_cast<float>(i) * 0.25f; break;
        }
    }
}

// Mirrors writePrimitives case by case; a kind changed in one and not the other would misalign
// each later read. The sum is compared with nothing and serves to make each value read count
// towards a result the caller keeps.
template <class Source>
long long readPrimitives(Source& in)
{
    long long check = 0;
    for (int i = 0; i < kPrimitives; ++i) {
        switch (i % 6) {
        case 0: { int v; in >> v; check += v; break; }
        // Truncates towards zero, so i = 7, stored as 3.5, adds 3.
        case 1: { double v; in >> v; check += static_cast<long long>(v); break; }
        case 2: { short v; in >> v; check += v; break; }
        case 3: { bool v; in >> v; check += v; break; }
        case 4: { long long v; in >> v; check += v; break; }
        default: { float v; in >> v; check += static_cast<long long>(v); break; }
        }
    }
    return check;
}

// QDataStream has no long long or short overloads by those names: use Qt's.
struct QtSink {
    // Held by reference, so the stream must outlive the wrapper and keeps its own position and
    // settings.
    QDataStream& s;
    QtSink& operator<<(int v) { s << qint32(v); return *this; }
    QtSink& operator<<(double v) { s << v; return *this; }
    QtSink& operator<<(short v) { s << qint16(v); return *this; }
    QtSink& operator<<(bool v) { s << v; return *this; }
    QtSink& operator<<(long long v) { s << qint64(v); return *this; }
    QtSink& operator<<(float v) { s << v; return *this; }
};
struct QtSource {
    QDataStream& s;
    QtSource& operator>>(int& v) { qint32 x; s >> x; v = x; return *this; }
    QtSource& operator>>(double& v) { s >> v; return *this; }
    QtSource& operator>>(short& v) { qint16 x; s >> x; v = x; return *this; }
    QtSource& operator>>(bool& v) { s >> v; return *this; }
    QtSource& operator>>(long long& v) { qint64 x; s >> x; v = x; return *this; }
    QtSource& operator>>(float& v) { s >> v; return *this; }
};

// These settings are not recorded in the data, so writer and reader must both call this before the
// first value; the stream's defaults are big-endian and double precision.
void configure(QDataStream& s)
{
    s.setByteOrder(QDataStream::LittleEndian);
    s.setFloatingPointPrecision(QDataStream::SinglePrecision); // floats as 4 bytes, like the store
}

const std::vector<UT_String>& sampleStrings()
{
    // Built on the first call and shared afterwards, so callers may keep the reference.
    static const std::vector<UT_String> strings = [] {
        std::vector<UT_String> v;
        v.reserve(kStrings);
        for (int i = 0; i < kStrings; ++i) {
            std::string s = "Drawing " + std::to_string(i);
            // Varies the length from string to string: 23 gets 23 letters and becomes 33
            // characters long, while 24 gets none and stays "Drawing 24".
            s.append(static_cast<size_t>(i % 24), 'x');
            v.emplace_back(s.c_str());
        }
        return v;
    }();
    return strings;
}

// Converted from the store's own samples, so both sides encode the same text.
const std::vector<QString>& sampleQStrings()
{
    static const std::vector<QString> strings = [] {
        std::vector<QString> v;
        for (const auto& s : sampleStrings())
            v.push_back(s.ToQString());
        return v;
    }();
    return strings;
}

void encodePrimitivesInto(DB_MemFile& file)
{
    // The store is local, so its destructor has run before a caller looks at the file's length or
    // buffer.
    CPersistentStore store(&file, true);
    writePrimitives(store);
}

void encodeStringsInto(DB_MemFile& file)
{
    CPersistentStore store(&file, true);
    for (const auto& s : sampleStrings())
        store << s;
}

void BM_StorePrimitivesEncode(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        // A new file each pass puts the growth of its buffer inside the measured time.
        DB_MemFile file;
        encodePrimitivesInto(file);
        // The input is fixed, so the last pass's size holds for each pass and can be multiplied by
        // the iterations.
        bytes = file.GetLength();
        benchmark::DoNotOptimize(file.GetBuffer());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_StorePrimitivesDecode(benchmark::State& state)
{
    DB_MemFile file;
    encodePrimitivesInto(file);
    for (auto _ : state) {
        // The one file serves each pass, so it has to be reset before a new store reads from it.
        file.Reset();
        CPersistentStore store(&file, true);
        benchmark::DoNotOptimize(readPrimitives(store));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.GetLength()));
}

void BM_StoreStringsEncode(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        DB_MemFile file;
        encodeStringsInto(file);
        bytes = file.GetLength();
        benchmark::DoNotOptimize(file.GetBuffer());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_StoreStringsDecode(benchmark::State& state)
{
    DB_MemFile file;
    encodeStringsInto(file);
    for (auto _ : state) {
        file.Reset();
        CPersistentStore store(&file, true);
        size_t total = 0;
        UT_String s;
        // Reads exactly as many strings as were encoded; nothing in the data marks the end.
        for (int i = 0; i < kStrings; ++i) {
            store >> s;
            total += s.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.GetLength()));
}

void BM_QDataStreamPrimitivesEncode(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        QByteArray data;
        QDataStream s(&data, QIODevice::WriteOnly);
        configure(s);
        QtSink sink{s};
        writePrimitives(sink);
        bytes = static_cast<size_t>(data.size());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_QDataStreamPrimitivesDecode(benchmark::State& state)
{
    QByteArray data;
    {
        // The inner scope ends the writing stream before the timed loop opens readers on the same
        // array.
        QDataStream s(&data, QIODevice::WriteOnly);
        configure(s);
        QtSink sink{s};
        writePrimitives(sink);
    }
    for (auto _ : state) {
        // A new stream starts at the first byte, so no rewinding is needed here.
        QDataStream s(data);
        configure(s);
        QtSource source{s};
        benchmark::DoNotOptimize(readPrimitives(source));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_QDataStreamStringsEncode(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        QByteArray data;
        QDataStream s(&data, QIODevice::WriteOnly);
        configure(s);
        // QDataStream stores a QString as a 32-bit byte count and UTF-16 text, so "Drawing 0"
        // takes 22 bytes. The rate counts these bytes, so compare times as well as rates with the
        // store.
        for (const auto& q : sampleQStrings())
            s << q;
        bytes = static_cast<size_t>(data.size());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_QDataStreamStringsDecode(benchmark::State& state)
{
    QByteArray data;
    {
        QDataStream s(&data, QIODevice::WriteOnly);
        configure(s);
        for (const auto& q : sampleQStrings())
            s << q;
    }
    for (auto _ : state) {
        QDataStream s(data);
        configure(s);
        size_t total = 0;
        QString q;
        for (int i = 0; i < kStrings; ++i) {
            s >> q;
            total += static_cast<size_t>(q.size());
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

// The floor: copying the same bytes the store produced.
void memcpyBench(benchmark::State& state, void (*encode)(DB_MemFile&))
{
    DB_MemFile file;
    encode(file);
    // Allocated and filled once before timing, so the loop measures the copy alone.
    std::vector<unsigned char> target(file.GetLength());
    for (auto _ : state) {
        std::memcpy(target.data(), file.GetBuffer(), file.GetLength());
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler assume the copied bytes are read, so it can't drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.GetLength()));
}

void BM_MemcpyPrimitives(benchmark::State& state) { memcpyBench(state, encodePrimitivesInto); }
void BM_MemcpyStrings(benchmark::State& state) { memcpyBench(state, encodeStringsInto); }

} // namespace

// Benchmarks run in the order registered, which keeps the primitive group and the string group
// together in the report.
BENCHMARK(BM_StorePrimitivesEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StorePrimitivesDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QDataStreamPrimitivesEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QDataStreamPrimitivesDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyPrimitives)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreStringsEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreStringsDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QDataStreamStringsEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QDataStreamStringsDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyStrings)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
