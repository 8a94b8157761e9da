// The vector-art reader on a 10 MB file: a prolog, 200 gradient definitions
// and a body of paths (lines, curves, colours, a gradient instance every 50
// paths). Each iteration times, on the same file:
//   the reader    the file opened, the header checked, the body scanned and
//                 parsed into paths, colours and gradients (the drawing is
//                 not built: that is the vector library's work)
//   gs            Ghostscript interpreting the same file with no output
//                 device (gs -dNODISPLAY), its prolog drawing every path
//   read          a plain read of the file's bytes
// Counters: MB/s of each and the ratios reader/gs and reader/read (higher
// MB/s is better; a ratio above 1 means the reader is slower).
#include "import/vectorart/IM_VectorArtReader.h"
#include "import/vectorart/VA_Grammar.h"

#include "core/settings/UT_MessageHandler.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

#include "BenchQtMain.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The limit is tested against the whole text, prolog and setup included, so the file ends just
// past 10,485,760 bytes.
constexpr size_t kBodyBytes = 10u << 20;
constexpr int kGradients = 200;

// The prolog of the test fixtures: the operators the file uses.
std::string prolog()
{
    // A fixture that cannot be opened leaves the text empty, both searches then fail, and the
    // result is an empty string rather than an error.
    std::ifstream in(std::string(VZ_SOURCE_ROOT) + "/tests/import/data/vectorart/ai8_shapes.ai", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    const size_t from = text.find("%%BeginProlog");
    const size_t to = text.find("%%EndProlog");
    // The 12 is the 11 characters of the end marker plus its newline, so that the next section
    // starts on a line of its own.
    return from == std::string::npos || to == std::string::npos ? std::string() : text.substr(from, to - from + 12);
}

const std::string& fileName()
{
    // Both statics are set up on the first call and reused after it. The directory has to come
    // first, because the initialiser of path writes into it; it is removed with its contents when
    // the program exits.
    static QTemporaryDir dir;
    static const std::string path = [] {
        const std::string name = dir.path().toStdString() + "/bench.ai";
        std::string s = "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n%%BoundingBox: 0 0 616 788\n%%EndComments\n";
        s += prolog();
        s += "%%BeginSetup\n";
        for (int g = 0; g < kGradients; ++g) {
            const std::string n = "(Gradient " + std::to_string(g) + ")";
            // The 3 before Bd is the number of Bs lines that follow. Those lines carry 4, 7 and 10
            // operands, so each gradient takes the reader through three lengths of colour stop, at
            // positions 0, 50 and 100.
            s += "%AI5_BeginGradient: " + n + "\n" + n + " " + std::to_string(g % 2) + " 3 Bd\n";
            s += "0." + std::to_string(g % 10) + " 0 50 0 Bs\n0 0.5 1 0 1 50 50 Bs\n0 0 0 0 1 0.9 0.2 2 50 100 Bs\nBD\n";
            s += "%AI5_EndGradient\n";
        }
        s += "%%EndSetup\n%AI5_BeginLayer\n1 1 1 1 0 0 0 79 128 255 0 50 Lb\n(Layer 1) Ln\n";
        unsigned seed = 1;
        auto next = [&seed] {
            // Unsigned arithmetic wraps, so the sequence is well defined and the same in each run.
            // The shift drops the low bits, which repeat soonest in such a generator. Results lie
            // in 50 to 549; the first is 204.
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % 500 + 50;
        };
        for (int i = 0; s.size() < kBodyBytes; ++i) {
            const unsigned x = next(), y = next();
            // The two digits give 100 fill colours before they repeat: path 23 writes 0.3 0.5 0.2
            // 0 k.
            s += "0." + std::to_string(i % 10) + " 0.5 0." + std::to_string((i / 10) % 10) + " 0 k\n";
            s += "0 0 0 1 K\n1 w\n";
            s += std::to_string(x) + " " + std::to_string(y) + " m\n";
            s += std::to_string(x + 20) + " " + std::to_string(y) + " l\n";
            s += std::to_string(x + 30) + " " + std::to_string(y + 10) + " " + std::to_string(x + 30) + " " +
                 std::to_string(y + 30) + " " + std::to_string(x + 20) + " " + std::to_string(y + 40) + " c\n";
            s += std::to_string(x) + ".5 " + std::to_string(y + 40) + ".25 l\n";
            // Path 150 uses gradient 3. The index wraps at 200, so every definition has been used
            // once 10,000 paths are written.
            if (i % 50 == 0) {
                s += "Bb\n1 (Gradient " + std::to_string((i / 50) % kGradients) + ") " + std::to_string(x) + " " +
                     std::to_string(y) + " 45 40 1 0 0 1 0 0 Bg\nf\n";
            } else {
                s += (i % 3 == 0) ? "b\n" : (i % 3 == 1) ? "f\n" : "S\n";
            }
        }
        s += "LB\n%AI5_EndLayer--\n%%PageTrailer\nshowpage\n%%Trailer\nend\n%%EOF\n";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anyone gets its name.
        std::ofstream(name, std::ios::binary) << s;
        return name;
    }();
    return path;
}

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void BM_VectorArtReader(benchmark::State& state)
{
    const std::string& path = fileName();
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    std::fseek(probe, 0, SEEK_END);
    // Dividing by a power of two loses nothing, so the byte count can be recovered exactly from mb
    // further down.
    const double mb = double(std::ftell(probe)) / (1 << 20);
    std::fclose(probe);

    auto project = std::make_unique<CAnimationSetObj>();
    // The project stays registered as the open one for the whole run and is unregistered on the
    // last line, before its owner destroys it.
    CAnimationSetObj::SetOpenProject(project.get());
    project->InitializeEmptyAnim("Scene");
    CDopeSheetObj* scene = project->GetCurrentDopeSheet();
    AS_CellIterator at(scene, scene->GetSPCompositionOrder());

    double readerTotal = 0, gsTotal = 0, plainTotal = 0;
    size_t paths = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            // A new reader each round starts with no paths from the round before. Its destructor
            // runs at the end of this block, so tearing it down counts in the time too.
            IM_VectorArtReader reader(at, {}, project.get());
            reader.OpenFile(PL_FileSpec(UT_String(path.c_str())));
            IM_VectorArtReader::eFileType type;
            if (!reader.ReadHeaderTokens(type))
                state.SkipWithError("header refused");
            std::FILE* in = std::fopen(path.c_str(), "rb");
            long long body = 0;
            {
                IM_FileToken lines(in);
                const long long zero = 0;
                long long setup = 0;
                // The search for the layer starts from the end of the setup, so a matching line in
                // the prolog or setup cannot be taken for the start of the body.
                lines.GetTokenPosition("%%EndSetup", &setup, &zero);
                lines.GetTokenPosition("%AI5_BeginLayer", &body, &setup);
            }
            // The token search moves the file position, so it is set back to the layer line before
            // the parser reads from the same handle.
            std::fseek(in, long(body), SEEK_SET);
            if (VA_Parse(in, '\n', reader) != 0)
                state.SkipWithError("body refused");
            std::fclose(in);
            paths = reader.GetCurves().size();
        }
        const double r = seconds(t0);

        t0 = Clock::now();
        QProcess gs;
        // With -dBATCH and -dNOPAUSE Ghostscript exits after the file instead of waiting for
        // input, which the wait below depends on. The time includes starting the process.
        gs.start(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                                        QStringLiteral("-dNOPAUSE"), QStringLiteral("-dNODISPLAY"),
                                        QString::fromStdString(path)});
        // The -1 lifts Qt's default limit of 30 seconds, so a slow run is timed to its end.
        gs.waitForFinished(-1);
        const double g = seconds(t0);

        t0 = Clock::now();
        // One byte more than the file, so the read meets the end of the file instead of stopping
        // at a full buffer. Allocating and clearing the buffer is part of the measured time.
        std::vector<char> bytes(size_t(mb * (1 << 20)) + 1);
        std::FILE* f = std::fopen(path.c_str(), "rb");
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(got);
        const double p = seconds(t0);

        // Only the reader's time goes to the framework; the other two show up in the counters
        // alone.
        state.SetIterationTime(r);
        readerTotal += r;
        gsTotal += g;
        plainTotal += p;
    }
    const double n = double(state.iterations());
    state.counters["paths"] = double(paths);
    // Rates come from totals over all iterations: 10 MB read three times in 0.6 s altogether gives
    // 50 MB/s.
    state.counters["reader_MBps"] = mb * n / readerTotal;
    state.counters["gs_MBps"] = mb * n / gsTotal;
    state.counters["read_MBps"] = mb * n / plainTotal;
    state.counters["x_gs"] = readerTotal / gsTotal;
    state.counters["x_read"] = readerTotal / plainTotal;
    CAnimationSetObj::SetOpenProject(nullptr);
}
BENCHMARK(BM_VectorArtReader)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    UT_ConsoleMessageHandler console;
    // Declared after the handler it points to, so it is destroyed first and the handler outlives
    // it.
    UT_MsgHandlerSetter setter(&console);
    return RunBenchmarksInQtApplication(argc, argv);
}
