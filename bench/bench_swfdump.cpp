// The SWF bit writer: 10 million mixed bit fields (1 to 32 bits, signed and
// unsigned, single bits) and aligned 8-, 16- and 32-bit integers through
// flaDump with a counting size callback, and again with no callback; beside a
// 64-bit-accumulator bit packer writing the same sequence (the bytes are
// checked equal) and zlib's compress2 of the resulting bytes, all in the same
// iteration. Counters: milliseconds of each and the ratios of flaDump over
// the packer and over compress2 (the per-bit callback is the suspect).
#include "swf/flaDump.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// kField and kBit go through the packer's field(), the other three through little(), which starts
// on a byte boundary. Both writers must keep that split or their bytes differ.
enum Kind : uint8_t { kField, kBit, kU8, kU16, kU32 };

struct Op {
    // Not masked to the field's width: a 3-bit field may carry a full 32-bit random value, so each
    // writer has to keep the low bits by itself.
    uint32_t value;
    Kind kind;
    uint8_t bits;
};

constexpr size_t kOps = 10'000'000;

// Built on the first call and kept for the whole run, so each writer replays the same list and
// later calls cost nothing.
const std::vector<Op>& Sequence()
{
    static const std::vector<Op> ops = [] {
        std::vector<Op> out;
        out.reserve(kOps);
        // The fixed seed and the standard's definition of mt19937 give the same numbers in every
        // run.
        std::mt19937 random(145);
        for (size_t i = 0; i < kOps; ++i) {
            const uint32_t r = random();
            const uint32_t value = random();
            // The remainder picks the kind, so half are fields, a fifth single bits and a tenth
            // each integer size. Bits 8 and up give the width: r = 1792 leaves remainder 2, a
            // field, and 1792 >> 8 = 7 makes it 8 bits wide.
            switch (r % 10) {
            case 0: case 1: case 2: case 3: case 4:
                out.push_back({value, kField, uint8_t(1 + (r >> 8) % 32)});
                break;
            case 5: case 6: out.push_back({value & 1, kBit, 1}); break;
            case 7: out.push_back({value, kU8, 8}); break;
            case 8: out.push_back({value, kU16, 16}); break;
            default: out.push_back({value, kU32, 32}); break;
            }
        }
        return out;
    }();
    return ops;
}

class CountingCallback : public flaDump::SizeCallback {
public:
    // The mask keeps the index inside the eight slots. Codes above 7 share a slot with a lower
    // one, which does not disturb the total that the benchmark checks.
    void ReportBits(unsigned int costCode, unsigned int bitCount) override { bits[costCode & 7] += bitCount; }
    uint64_t bits[8] = {};
};

std::vector<unsigned char> WithDump(flaDump::SizeCallback* callback)
{
    flaDump dump(550, callback);
    for (const Op& op : Sequence()) {
        switch (op.kind) {
        case kField: dump.SignedBits(int32_t(op.value), op.bits); break;
        case kBit: dump.Bit(op.value != 0); break;
        case kU8: dump.DataU8(static_cast<unsigned char>(op.value)); break;
        case kU16: dump.DataU16(static_cast<unsigned short>(op.value)); break;
        case kU32: dump.DataU32(op.value); break;
        }
    }
    // The sequence may end inside a byte; the packer's closing align() is the counterpart, and the
    // comparison needs both.
    dump.PadLastByte();
    return dump.GetBuffer();
}

// The peer: fields gathered in a 64-bit accumulator, whole bytes flushed.
class Packer {
public:
    void field(uint32_t value, int n)
    {
        // The 64-bit one matters: for n = 32 a 32-bit shift would be undefined. Fewer than 8 bits
        // wait between calls, so at most 39 are pending here; older, already written bits just
        // move up and out.
        m_acc = (m_acc << n) | (uint64_t(value) & ((uint64_t(1) << n) - 1));
        m_count += n;
        while (m_count >= 8) {
            m_count -= 8;
            // The cast drops the written bits still lying above. Fields 101 and 101010 give nine
            // bits, 101101010: the byte 0xB5 goes out and one 0 bit stays.
            bytes.push_back(static_cast<unsigned char>(m_acc >> m_count));
        }
    }
    void align()
    {
        // Zero bits fill the byte; on a boundary nothing is added.
        if (m_count)
            field(0, 8 - m_count);
    }
    void little(uint32_t value, int n)
    {
        align();
        // Lowest byte first, unlike field(), which puts the highest bit first: 0x5678 with n = 16
        // gives 0x78, 0x56.
        for (int i = 0; i < n; i += 8)
            bytes.push_back(static_cast<unsigned char>(value >> i));
    }
    std::vector<unsigned char> bytes;

private:
    uint64_t m_acc = 0;
    int m_count = 0;
};

std::vector<unsigned char> WithPacker()
{
    Packer packer;
    for (const Op& op : Sequence()) {
        switch (op.kind) {
        case kField: packer.field(op.value, op.bits); break;
        case kBit: packer.field(op.value, 1); break;
        default: packer.little(op.value, op.bits); break;
        }
    }
    packer.align();
    // A member of a local is not moved by a plain return, so without the move the whole buffer
    // would be copied inside the timed span.
    return std::move(packer.bytes);
}

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

void BM_SwfDump(benchmark::State& state)
{
    // Builds the list before the first clock reading; otherwise the first WithDump would be
    // charged for it.
    Sequence();
    double dumpMs = 0, bareMs = 0, packerMs = 0, zlibMs = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        CountingCallback callback;
        const auto t0 = Clock::now();
        std::vector<unsigned char> written = WithDump(&callback);
        const auto t1 = Clock::now();
        std::vector<unsigned char> bare = WithDump(nullptr);
        const auto t2 = Clock::now();
        std::vector<unsigned char> packed = WithPacker();
        const auto t3 = Clock::now();
        // Holds the capacity going in and the compressed size coming out. The bound is the worst
        // case, so the output fits.
        uLongf length = compressBound(uLong(written.size()));
        std::vector<unsigned char> compressed(length);
        const int rc = compress2(compressed.data(), &length, written.data(), uLong(written.size()), Z_DEFAULT_COMPRESSION);
        const auto t4 = Clock::now();
        // The checks come after t4 and stay out of all four times.
        if (written != packed || written != bare || rc != Z_OK) {
            state.SkipWithError("the writers disagree");
            return;
        }
        uint64_t reported = 0;
        for (uint64_t b : callback.bits)
            reported += b;
        // The size in bits includes padding, so the padding before aligned integers and at the end
        // has to be reported too.
        if (reported != 8 * written.size()) {
            state.SkipWithError("the callback missed bits");
            return;
        }
        benchmark::DoNotOptimize(compressed.data());
        dumpMs += Ms(t0, t1);
        bareMs += Ms(t1, t2);
        packerMs += Ms(t2, t3);
        zlibMs += Ms(t3, t4);
        bytes = written.size();
    }
    const double n = double(state.iterations());
    state.counters["bytes"] = double(bytes);
    state.counters["flaDump_ms"] = dumpMs / n;
    state.counters["flaDump_nocallback_ms"] = bareMs / n;
    state.counters["packer_ms"] = packerMs / n;
    state.counters["compress2_ms"] = zlibMs / n;
    // The ratios use the sums over all iterations; the count would cancel out.
    state.counters["x_packer"] = dumpMs / packerMs;
    state.counters["x_packer_nocallback"] = bareMs / packerMs;
    state.counters["x_compress2"] = dumpMs / zlibMs;
    std::printf("flaDump %.1f ms (no callback %.1f ms), packer %.1f ms, compress2 %.1f ms: "
                "x%.2f the packer, x%.2f compress2\n",
                dumpMs / n, bareMs / n, packerMs / n, zlibMs / n, dumpMs / packerMs, dumpMs / zlibMs);
}

} // namespace

BENCHMARK(BM_SwfDump)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
