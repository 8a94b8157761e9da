// Dropping a labelled sequence into a drawing element, as an import or a
// template drop does: 100, 1,000, 10,000 and 100,000 frames, each with a
// vector drawing of its own, labelled with gaps (1, 3, 5, ...), every
// seventh frame repeating the label before it (it takes the next name) and
// the element already holding drawings "1" and "3". Beside it, in the same
// run, the plain floor: a std::map of the same labels, each looked up and
// inserted (a taken label under the next number). "x_map" is our time over
// the map's; "us_per_frame" stays flat as the count grows when the drop is
// linear.

#include "core/store/CPersistentStore.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DropMode.h"
#include "document/payloads/DD_SharedCellsBank.h"
#include "document/project/AS_CompositionOrder.h"
#include "vector/drawing/GR_DocumentDrawingServices.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

std::string LabelOf(int frame)
{
    return std::to_string(frame % 7 == 6 ? 2 * frame - 1 : 2 * frame + 1);
}

struct Payload {
    explicit Payload(int frames)
    {
        GR_InstallDocumentDrawingServices();
        source.reset(AS_VectorGraphicLevelObj::BuildLevel(UT_String("S"), 1));
        source->CreateCells(0, false, frames);
        for (int f = 0; f < frames; ++f) {
            const DopeSheetDrawingId id = source->CreateDrawing();
            source->GetDrawing(id)->CreateDrawing();
            source->SetCellDrawingId(id, static_cast<unsigned>(f));
        }
        DB_RegisterObjList table;
        captured.reset(static_cast<DD_DragSequence*>(
            source->CreateSequence(0, frames, table, DD_DragMode(false), AS_DopeSheetId(1), nullptr)));
        for (int f = 0; f < frames; ++f) {
            auto* frame = static_cast<DD_DragFrame*>(captured->GetFrame(static_cast<unsigned>(f)));
            sequence.AddFrame(new DD_DragFrame(frame->GetDataFrame(), false, UT_String(LabelOf(f).c_str()), UT_Id(),
                                               UT_Id(0), UT_Id(0), UT_String()),
                              true);
        }
    }

    std::unique_ptr<AS_VectorGraphicLevelObj> source;
    std::unique_ptr<DD_DragSequence> captured;
    DD_DragSequence sequence;
};

double DropOnce(Payload& payload, int frames)
{
    std::unique_ptr<AS_VectorGraphicLevelObj> target(AS_VectorGraphicLevelObj::BuildLevel(UT_String("T"), 2));
    target->CreateDrawing(UT_String("1"));
    target->CreateDrawing(UT_String("3"));
    DD_DropMode mode(DD_DropMode::kOverwrite);
    mode.SetDrawingMode(2);
    mode.SetVelocity(false), mode.SetMotion(false), mode.SetScaling(false), mode.SetRotation(false);
    mode.SetSkew(false), mode.SetPivotPath(false);
    DD_SharedCellsBankList banks;
    DB_RegisterObjList table;
    AS_SPCompositionOrder order;
    std::set<UT_String> warnings;
    const auto t0 = std::chrono::steady_clock::now();
    const bool dropped = target->DropSequence(0, frames, payload.sequence, mode, banks, table, false, AS_DopeSheetId(1),
                                              order, nullptr, nullptr, warnings);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(dropped);
    if (target->GetCommon()->GetDrawingCount() != static_cast<size_t>(frames) + 2)
        std::abort();
    return ms;
}

void PlainMap(int frames)
{
    std::map<UT_String, int> names{{UT_String("1"), 1002}, {UT_String("3"), 1003}};
    int largest = 3;
    for (int f = 0; f < frames; ++f) {
        UT_String label(LabelOf(f).c_str());
        if (names.count(label))
            label = UT_String(std::to_string(largest + 1).c_str());
        largest = std::max(largest, std::atoi(label.utf8().c_str()));
        names.emplace(label, 1004 + f);
    }
    benchmark::DoNotOptimize(names);
}

void BM_DropLabelledSequence(benchmark::State& state)
{
    const int frames = int(state.range(0));
    Payload payload(frames);
    double total = 0;
    for (auto _ : state) {
        const double ms = DropOnce(payload, frames);
        state.SetIterationTime(ms / 1000.0);
        total += ms;
    }
    const double ours = total / double(state.iterations());
    const double peer = Millis([&] { PlainMap(frames); });
    state.counters["ms"] = ours;
    state.counters["map_ms"] = peer;
    state.counters["x_map"] = ours / peer;
    state.counters["us_per_frame"] = ours * 1000.0 / frames;
}
BENCHMARK(BM_DropLabelledSequence)
    ->ArgName("frames")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
