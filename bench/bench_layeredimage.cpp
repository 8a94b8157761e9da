// The layered-image reader on a 5,000 x 5,000 RGB document of ten
// run-length layers with transparency (written here with PackBits), read
// into layer images handed to a factory that only touches them; beside
// ImageMagick converting the document to PNG and ag-psd (node) reading it,
// in the same run. Each is run as its own process (ours forked) so that its
// peak memory is its own: wall milliseconds, peak resident megabytes, and
// our ratios to each peer.
#include "import/layered/PSD_DrawingImporter.h"
#include "import/plugins/IM_FrameworkImpl.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Assembles a PSD file byte by byte, writes it to the temporary folder once, then starts three
// child processes in turn and turns what the kernel reports about each into counters. The parent
// must build the document and set ImageMagick's policy variable before the first child starts,
// because children inherit both the cached path and the environment. Each launch ends in the same
// wait, which yields time, peak memory and success together. One failed child ends the benchmark
// without counters.
extern char** environ;

namespace {

constexpr uint32_t kSide = 5000;
constexpr int kLayers = 10;

// PSD numbers are big-endian, so the high byte goes first: 5000 is 0x1388 and is stored as 0x13,
// 0x88. Bits above the low sixteen are dropped.
void be16(std::string& s, unsigned v)
{
    s.push_back(char(v >> 8));
    s.push_back(char(v));
}
void be32(std::string& s, uint32_t v)
{
    be16(s, v >> 16);
    be16(s, v & 0xffff);
}

// PackBits: runs of equal bytes as repeats, the rest as literals.
std::string pack(const unsigned char* row, size_t n)
{
    std::string out;
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 3) {
            // A repeat header is 1 - run as a signed byte: a run of 3 gives -2, and the longest,
            // 128, gives -127. A run of two gains nothing as a repeat, so it stays among the
            // literals.
            out.push_back(char(1 - int(run)));
            out.push_back(char(row[i]));
            i += run;
            continue;
        }
        size_t start = i, lit = 0;
        while (i < n && lit < 128) {
            // Literals stop where three equal bytes begin, so the next pass can store them as a
            // repeat. This cannot fire on the first byte, since the run would then have been taken
            // above, so lit is at least 1 and its header, lit - 1, stays within 0 to 127.
            if (i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2])
                break;
            ++i;
            ++lit;
        }
        out.push_back(char(lit - 1));
        out.append(reinterpret_cast<const char*>(row + start), lit);
    }
    return out;
}

// One channel of a layer: compression 1, the row counts, the rows.
std::string channel(int layer, int c)
{
    std::vector<unsigned char> row(kSide);
    // All row counts precede the first row, so the two are gathered apart and joined at the end. A
    // packed row is at most 5,000 bytes plus 40 headers, which fits a 16-bit count.
    std::string counts, rows;
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            // Bands of flat colour with a ramp across: runs and literals both.
            const unsigned band = (x / (37 + layer)) ^ (y / (53 + c));
            // Channel 3 is the transparency: odd bands are opaque, even ones carry the ramp.
            // Colour values wrap at 256.
            row[x] = c == 3 ? (band & 1 ? 255 : (x + y) & 255) : static_cast<unsigned char>(band * (c + 3) + layer);
        }
        const std::string packed = pack(row.data(), row.size());
        be16(counts, unsigned(packed.size()));
        rows += packed;
    }
    std::string out;
    be16(out, 1);
    return out + counts + rows;
}

// Layer records come first and all their channel data after them, in the same order, so the
// channels are packed while the records are written because each record needs their sizes.
std::string makeDocument()
{
    std::string info;
    be16(info, kLayers);
    std::vector<std::string> data;
    for (int l = 0; l < kLayers; ++l) {
        be32(info, 0);
        be32(info, 0);
        be32(info, kSide);
        be32(info, kSide);
        be16(info, 4);
        for (int c = 0; c < 4; ++c) {
            // Transparency is stored first under id -1 (0xffff), then red, green and blue as 0, 1
            // and 2. The length covers the two compression bytes too, as channel() includes them.
            data.push_back(channel(l, c == 0 ? 3 : c - 1));
            be16(info, unsigned(c == 0 ? -1 : c - 1) & 0xffff);
            be32(info, uint32_t(data.back().size()));
        }
        info += "8BIMnorm";
        info.push_back(char(255));
        info.append("\0\0\0", 3);
        // The 12 bytes are an empty mask length, an empty blending-ranges length and the name "L"
        // with its length byte, padded to four. The explicit count in append keeps the zero bytes.
        be32(info, 12);
        be32(info, 0);
        be32(info, 0);
        info.append("\x01L\0\0", 4);
    }
    for (const std::string& d : data)
        info += d;
    // The layer info must have an even length, and the padding has to be added before the lengths
    // below are taken.
    if (info.size() % 2)
        info.push_back('\0');
    std::string doc = "8BPS";
    be16(doc, 1);
    doc.append(6, '\0');
    be16(doc, 3);
    be32(doc, kSide);
    be32(doc, kSide);
    be16(doc, 8);
    be16(doc, 3);
    be32(doc, 0);
    be32(doc, 0);
    // The outer length also counts the inner length field and the empty global mask length, four
    // bytes each.
    be32(doc, uint32_t(info.size() + 8));
    be32(doc, uint32_t(info.size()));
    doc += info;
    be32(doc, 0); // no global layer mask
    // A flat composite, run-length.
    be16(doc, 1);
    const std::vector<unsigned char> flat(kSide, 128);
    const std::string packed = pack(flat.data(), flat.size());
    // The composite has one count per row of all three channels, 15,000 in total, before any row.
    // Each row packs to 80 bytes: 39 repeats of 128 and one of 8, two bytes each.
    for (int i = 0; i < 3 * int(kSide); ++i)
        be16(doc, unsigned(packed.size()));
    for (int i = 0; i < 3 * int(kSide); ++i)
        doc += packed;
    return doc;
}

// The first call must come from the parent: a forked child would otherwise build the document
// inside its own measurement.
const std::string& documentPath()
{
    static const std::string path = [] {
        const std::string p = std::filesystem::temp_directory_path().string() + "/vz-bench-layered.psd";
        std::ofstream(p, std::ios::binary) << makeDocument();
        return p;
    }();
    return path;
}

class TouchingFactory : public SDK_BitmapFactory {
public:
    SDK_Framework* GetFramework() override { return nullptr; }
    bool CancelImport() override { return false; }
    void AddBitmap(const unsigned short*, int w, int h, std::vector<double>, bool,
                   const SDK_RGBA_Base<unsigned char>* pixels) override
    {
        // Reads the first and last pixel, so an image needs at least one. Only 8-bit images are
        // counted; a 16-bit delivery leaves count short and fails the check in ours().
        sum += pixels[0].red + pixels[size_t(w) * size_t(h) - 1].alpha;
        ++count;
    }
    void AddBitmap(const unsigned short*, int, int, std::vector<double>, bool, const SDK_RGBA_Base<short>*) override {}
    unsigned sum = 0;
    int count = 0;
};

struct Measure {
    double ms = 0;
    double peakMB = 0;
    bool ok = false;
};

Measure waitFor(pid_t pid, std::chrono::steady_clock::time_point start)
{
    Measure m;
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, whereas getrusage would merge the children
    // already waited for.
    if (wait4(pid, &status, 0, &usage) != pid)
        return m;
    m.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Linux gives ru_maxrss in kilobytes.
    m.peakMB = usage.ru_maxrss / 1024.0;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

// Ours, in a forked child: the image list and every layer handed over.
Measure ours()
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        PSD_DrawingImporter reader(512ul << 20);
        TouchingFactory factory;
        const int n = reader.Import(IM_MakeFileSpec(UT_String(documentPath().c_str())), factory, true);
        // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
        // otherwise run or be flushed twice.
        _exit(n == kLayers && factory.count == kLayers ? 0 : 1);
    }
    return waitFor(pid, start);
}

// Takes args by value because argv points into these strings, which must stay alive and unmoved
// until the spawn.
Measure program(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Discards the peer's standard output, keeping it out of the benchmark report; its errors
    // still show.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return {};
    return waitFor(pid, start);
}

// Debian's ImageMagick policy caps the pixel cache far below ten layers of
// 25 million pixels: the peer gets room through a policy of its own.
void giveImageMagickRoom()
{
    const std::string folder = std::filesystem::temp_directory_path().string() + "/vz-bench-layered-policy";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/policy.xml") << "<policymap>\n"
                                             "  <policy domain=\"resource\" name=\"memory\" value=\"8GiB\"/>\n"
                                             "  <policy domain=\"resource\" name=\"map\" value=\"16GiB\"/>\n"
                                             "  <policy domain=\"resource\" name=\"area\" value=\"4GP\"/>\n"
                                             "  <policy domain=\"resource\" name=\"disk\" value=\"32GiB\"/>\n"
                                             "</policymap>\n";
    // Takes effect through environ, which program() hands to the peer.
    setenv("MAGICK_CONFIGURE_PATH", folder.c_str(), 1);
}

void BM_LayeredImageRead(benchmark::State& state)
{
    giveImageMagickRoom();
    const std::string& path = documentPath();
    const std::string png = std::filesystem::temp_directory_path().string() + "/vz-bench-layered.png";
    const std::string script = std::string(VZ_SOURCE_ROOT) + "/tests/import/node/read_layered.mjs";
    Measure a, b, c;
    for (auto _ : state) {
        a = ours();
        b = program({"/usr/bin/convert", path, png});
        c = program({"node", script, path});
        if (!a.ok || !b.ok || !c.ok) {
            state.SkipWithError(!a.ok ? "our read failed" : (!b.ok ? "convert failed" : "node failed"));
            return;
        }
    }
    state.counters["ours_ms"] = a.ms;
    state.counters["ours_peak_MB"] = a.peakMB;
    state.counters["imagemagick_ms"] = b.ms;
    state.counters["imagemagick_peak_MB"] = b.peakMB;
    state.counters["agpsd_ms"] = c.ms;
    state.counters["agpsd_peak_MB"] = c.peakMB;
    // Below 1 means ours is faster or smaller: 500 ms against 2,000 ms gives 0.25.
    state.counters["time_vs_imagemagick"] = a.ms / b.ms;
    state.counters["time_vs_agpsd"] = a.ms / c.ms;
    state.counters["memory_vs_imagemagick"] = a.peakMB / b.peakMB;
    state.counters["memory_vs_agpsd"] = a.peakMB / c.peakMB;
    std::error_code ignored;
    // ImageMagick writes a numbered PNG for each image in the document, hence the match by prefix.
    // The document and the policy folder stay.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ignored))
        if (entry.path().filename().string().rfind("vz-bench-layered", 0) == 0 && entry.path().extension() == ".png")
            std::filesystem::remove(entry.path(), ignored);
}

} // namespace

// Real time is used because the work happens in child processes, outside this process's own
// processor time.
BENCHMARK(BM_LayeredImageRead)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
