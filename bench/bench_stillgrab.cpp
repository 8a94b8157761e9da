// Scanning one page in colour at 150 dpi from SANE's test device (its whole
// bed, 297 mm square, 1754 x 1754 pixels): through the still-image capture
// plug-in (a synchronous capture into a 32-bit buffer; the scanner opened,
// set and closed as every capture does) beside scanimage writing the same
// page as PNM into a pipe (its process and SANE started each time).
// Counters: ms per page and the ratio to scanimage.
#include "acquisition/stillgrab/StillgrabFixture.h"

#include <benchmark/benchmark.h>

#include "BenchTiming.h"

namespace {

constexpr int kDpi = 150;
constexpr int kBed = 297;

// A configuration of its own, without the tests' slowed reads.
void BenchConfig()
{
    static const bool made = [] {
        char pattern[] = "/tmp/vz-stillgrab-bench-XXXXXX";
        const std::string dir = mkdtemp(pattern) ? pattern : "/tmp";
        std::ofstream(dir + "/dll.conf") << "test\n";
        std::ofstream(dir + "/test.conf") << "number_of_devices 1\ntest-picture \"Color pattern\"\ngeometry_max "
                                          << kBed << ".0\n";
        setenv("SANE_CONFIG_DIR", dir.c_str(), 1);
        return true;
    }();
    (void)made;
}

std::vector<std::string> ScanimageArgs()
{
    return {"scanimage", "-d", "test:0", "--mode", "Color", "--depth", "8", "--resolution", std::to_string(kDpi),
            "--source", "Flatbed", "-l", "0", "-t", "0", "-x", std::to_string(kBed), "-y", std::to_string(kBed),
            "--format=pnm"};
}

double ScanimageMs()
{
    static const double ms = Millis([] {
        QByteArray page;
        stillgrab_test::RunProgram(ScanimageArgs(), page);
    });
    return ms;
}

struct Plugin {
    stillgrab_test::RecordingSocket socket;
    IMA_DeviceDriverInterface* driver = nullptr;
    IMA_SessionInterface* session = nullptr;
    Plugin()
    {
        BenchConfig();
        void* library = dlopen(VZ_STILLGRAB_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        auto create = library ? reinterpret_cast<IMA_DriverCreateFunction>(dlsym(library, IMA_DRIVER_ENTRY_POINT))
                              : nullptr;
        if (!create)
            return;
        driver = create();
        driver->init(&socket);
        driver->start();
        if (socket.devices.empty())
            return;
        session = socket.devices[0]->openSession(nullptr, nullptr);
        IMA_ParametersImpl in, out;
        in.setString(IMA_KEY_PROPERTIES, IMA_KEY_RESOLUTION, 0);
        in.setDouble(IMA_KEY_RESOLUTION, kDpi, 0);
        if (session)
            session->changeProperties(&in, &out);
    }
};

Plugin& ThePlugin()
{
    static Plugin plugin;
    return plugin;
}

void StillgrabScan(benchmark::State& state)
{
    Plugin& plugin = ThePlugin();
    if (!plugin.session) {
        state.SkipWithError("no test device");
        return;
    }
    double total = 0;
    unsigned long long width = 0;
    for (auto _ : state) {
        IMA_PixelDataPtr buffer(new stillgrab_test::TestPixelBuffer(IMA_PIXELFORMAT_XRGB32));
        IMA_ParametersImpl in, out;
        total += Millis([&] { plugin.session->capture(&in, &out, buffer.p); }, 1);
        width = buffer->width();
    }
    const double ms = total / double(state.iterations());
    state.counters["ms_per_page"] = ms;
    state.counters["width"] = double(width);
    state.counters["x_scanimage"] = ms / ScanimageMs();
}
BENCHMARK(StillgrabScan)->Iterations(5)->Unit(benchmark::kMillisecond);

void ScanimageScan(benchmark::State& state)
{
    BenchConfig();
    for (auto _ : state) {
        QByteArray page;
        stillgrab_test::RunProgram(ScanimageArgs(), page);
        benchmark::DoNotOptimize(page.size());
    }
    state.counters["ms_per_page"] = ScanimageMs();
}
BENCHMARK(ScanimageScan)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
