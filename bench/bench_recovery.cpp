// Colour recovery as drawings load: 5,000 drawings of 20 filled strokes, each
// carrying the recovery records of its 20 colours, read into a palette list
// of 50 palettes of 200 colours, with automatic colour update off and on.
// The floor is loading the same drawings with empty recovery maps; the
// ratios to it are printed before the Google Benchmark runs.
#include "BenchTiming.h"
#include "vector/DrawingHelpers.h"

#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_RecoverColors.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Builds one colour list and two stored copies of the same drawings, one written with a colour
// context and one without, then times reading each set back. The fixture is made once and serves
// both main's own timings and the registered benchmarks. Both sets pass through the same loading
// loop with the list as context, which leaves the recovery maps as the difference between them.
// The automatic update flag sits on the shared list, so it has to be put back to off after a run
// with it on.
constexpr int kDrawings = 5000;
constexpr int kColoursPerDrawing = 20;
constexpr int kPalettes = 50;
constexpr int kColoursPerPalette = 200;
constexpr AS_DopeSheetId kScene = 0;

struct Fixture {
    Fixture()
    {
        list.AddNewScene(kScene);
        for (int p = 0; p < kPalettes; ++p) {
            CM_Palette* palette = list.CreateNewPalette(UT_FormatMessage("P%d", p), UT_String("Day"));
            const CM_StyleId style = palette->GetCurrentStyleId();
            for (int c = 0; c < kColoursPerPalette; ++c) {
                // Ids run from 1000 to 10999 with no gap or repeat: palette 3, colour 5 gets 1000
                // + 3 * 200 + 5 = 1605 and sits at ids[605].
                const long long id = 1000 + p * kColoursPerPalette + c;
                auto* colour = new CM_Color(style, UT_String("c"), CM_Color::Solid, id, true);
                colour->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(c, p, 0, 255)));
                palette->AddColor(colour);
                ids.push_back(CM_ColorId_t(id));
            }
        }
        // Each drawing uses 20 colours spread over the palettes.
        for (int d = 0; d < kDrawings; ++d) {
            GR_VectorDrawingObj drawing;
            GR_Layer* layer = vt::AddLayer(drawing);
            for (int s = 0; s < kColoursPerDrawing; ++s) {
                // The step of 499 exceeds the 200 colours of a palette, and 19 * 499 = 9481 stays
                // under the 10,000 ids, so the 20 strokes get colours from 20 different palettes.
                // Drawing 1, stroke 2 takes (37 + 998) % 10000 = 1035, which is colour 35 of
                // palette 5.
                const CM_ColorId_t id = ids[(d * 37 + s * 499) % ids.size()];
                vt::AddStroke(layer, Square(s * 12.0, 0, 10, false), {}, GR_Color::CreateWith(id));
            }
            withMaps.push_back(vt::Encode([&](CPersistentStore& st) {
                st.SetColorContext(&list, kScene);
                st.StoreObject(&drawing);
            }));
            // Stored without palettes: the record's map is empty.
            floor.push_back(vt::Encode([&](CPersistentStore& st) { st.StoreObject(&drawing); }));
        }
    }

    void LoadAll(const std::vector<vt::Bytes>& drawings)
    {
        for (const vt::Bytes& bytes : drawings) {
            vt::Reader r(bytes);
            // The context must be in place before the load, because recovery happens while the
            // object is read. The loaded drawing is owned here and destroyed at the end of the
            // turn, so its destruction counts in the times of both sets.
            r.store.SetColorContext(&list, kScene);
            std::unique_ptr<CPersistentObjBase> back(r.store.LoadDynamic());
            benchmark::DoNotOptimize(back.get());
        }
    }

    CM_PaletteList list;
    std::vector<CM_ColorId_t> ids;
    std::vector<vt::Bytes> withMaps;
    std::vector<vt::Bytes> floor;
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

void BM_LoadEmptyMaps(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        f.LoadAll(f.floor);
    state.SetItemsProcessed(state.iterations() * kDrawings);
}
BENCHMARK(BM_LoadEmptyMaps)->Unit(benchmark::kMillisecond);

void BM_LoadAndRecover(benchmark::State& state)
{
    Fixture& f = Shared();
    // Set ahead of the timed loop and cleared after it, since the next benchmark works on the same
    // list.
    f.list.SetAutomaticColorUpdate(state.range(0) != 0);
    for (auto _ : state)
        f.LoadAll(f.withMaps);
    f.list.SetAutomaticColorUpdate(false);
    state.SetItemsProcessed(state.iterations() * kDrawings);
    state.SetLabel(state.range(0) ? "automatic update on" : "automatic update off");
}
BENCHMARK(BM_LoadAndRecover)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    Fixture& f = Shared();
    const double floorMs = Millis([&] { f.LoadAll(f.floor); }, 5);
    f.list.SetAutomaticColorUpdate(false);
    const double offMs = Millis([&] { f.LoadAll(f.withMaps); }, 5);
    f.list.SetAutomaticColorUpdate(true);
    const double onMs = Millis([&] { f.LoadAll(f.withMaps); }, 5);
    f.list.SetAutomaticColorUpdate(false);
    std::printf("%d drawings of %d colours into %d palettes of %d colours (best of 5):\n", kDrawings,
                kColoursPerDrawing, kPalettes, kColoursPerPalette);
    std::printf("  empty maps (floor)      %8.2f ms\n", floorMs);
    // Milliseconds over the floor, times 1000, shared among 5,000 drawings: 10 ms extra would
    // print as 2.00 us per map.
    std::printf("  recovery, update off    %8.2f ms  ratio %.2f  (%.2f us per map beyond the floor)\n", offMs,
                offMs / floorMs, (offMs - floorMs) * 1000.0 / kDrawings);
    std::printf("  recovery, update on     %8.2f ms  ratio %.2f  (%.2f us per map beyond the floor)\n", onMs,
                onMs / floorMs, (onMs - floorMs) * 1000.0 / kDrawings);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
