// Updating a drawing element from its template, as "update from template"
// does: the element holds N drawings taken from the template earlier (names
// "1".."N", template drawing ids 1..N); the template now has those N frames
// plus N/10 new ones. The query (which drawings each frame meets) and the
// update (new contents in, old ones kept in the bank, new drawings made) are
// timed at 100, 1,000, 10,000 and 100,000 frames, matching by id and name
// (names_only:0) or by name alone (names_only:1).
// Beside them, in the same run, the plain floor: a std::map of the element's
// names, each frame's label looked up and the new ones inserted. "x_map" is
// the query and update over the map's time; "us_per_frame" stays flat as the
// count grows when the update is linear.

#include "core/store/CPersistentStore.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DrawingUpdateInfo.h"
#include "document/payloads/DD_DropMode.h"
#include "document/payloads/DD_SharedCellsBank.h"
#include "vector/drawing/GR_DocumentDrawingServices.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const UT_Id kTemplate(9000), kOldVersion(1), kNewVersion(2);

int TemplateFrames(int drawings) { return drawings + drawings / 10; }

struct Payload {
    explicit Payload(int drawings)
    {
        GR_InstallDocumentDrawingServices();
        const int frames = TemplateFrames(drawings);
        source.reset(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Hero"), 1));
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
            sequence.AddFrame(new DD_DragFrame(frame->GetDataFrame(), false, UT_String(std::to_string(f + 1).c_str()),
                                               UT_Id(f + 1), kTemplate, kNewVersion, UT_String()),
                              true);
        }
    }

    std::unique_ptr<AS_VectorGraphicLevelObj> source;
    std::unique_ptr<DD_DragSequence> captured;
    DD_DragSequence sequence;
};

const UT_Id kOtherTemplate(9001);

// The element as the earlier drop of the template left it (untimed); with
// other, its drawings came from another template of the same names.
std::unique_ptr<AS_VectorGraphicLevelObj> Element(int drawings, bool other = false)
{
    std::unique_ptr<AS_VectorGraphicLevelObj> level(AS_VectorGraphicLevelObj::BuildLevel(UT_String("Hero"), 2));
    for (int d = 0; d < drawings; ++d) {
        AS_DopeSheetDrawingObj* drawing =
            level->GetDrawing(level->CreateDrawing(UT_String(std::to_string(d + 1).c_str())));
        drawing->CreateDrawing();
        drawing->SetTemplateId(UT_Id(d + 1), other ? kOtherTemplate : kTemplate, kOldVersion);
    }
    return level;
}

struct Times {
    double query = 0, update = 0;
};

// The element's drawings after the last update.
size_t counted = 0;

Times UpdateOnce(Payload& payload, int drawings, bool namesOnly, bool other = false)
{
    auto level = Element(drawings, other);
    DD_DropMode mode(DD_DropMode::kOverwrite);
    mode.SetTemplateSource(kTemplate, kNewVersion);
    DD_DrawingUpdateInfoCol col;
    col.SetTemplateLevelName(UT_String("Hero"));
    col.SetDrawingId(!namesOnly);
    Times times;
    auto t0 = std::chrono::steady_clock::now();
    level->QueryUpdateDrawings(payload.sequence, mode, col);
    auto t1 = std::chrono::steady_clock::now();
    times.query = std::chrono::duration<double, std::milli>(t1 - t0).count();
    if (col.Size() != static_cast<size_t>(TemplateFrames(drawings)))
        std::abort();
    DD_SharedCellsBankList banks;
    DB_RegisterObjList table;
    std::set<CPersistentObjBase*> loaded, used;
    t0 = std::chrono::steady_clock::now();
    const bool updated = level->UpdateDrawings(payload.sequence, banks, table, mode, col, loaded, used, 1);
    t1 = std::chrono::steady_clock::now();
    times.update = std::chrono::duration<double, std::milli>(t1 - t0).count();
    // Drawings of another template are met by name but not taken: new
    // drawings come in beside them.
    const size_t count = level->GetCommon()->GetDrawingCount();
    if (!updated || (other ? count <= static_cast<size_t>(drawings) : count != static_cast<size_t>(TemplateFrames(drawings))))
        std::abort();
    counted = count;
    for (CPersistentObjBase* object : loaded)
        if (!used.count(object))
            delete object;
    return times;
}

void PlainMap(int drawings)
{
    std::map<UT_String, int> names;
    for (int d = 0; d < drawings; ++d)
        names.emplace(UT_String(std::to_string(d + 1).c_str()), 1002 + d);
    int found = 0;
    for (int f = 0; f < TemplateFrames(drawings); ++f) {
        const UT_String label(std::to_string(f + 1).c_str());
        if (names.count(label))
            ++found;
        else
            names.emplace(label, 1002 + f);
    }
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(names);
}

// Times query + update per iteration and reports them beside the plain map.
void RunUpdates(benchmark::State& state, bool namesOnly, bool otherTemplate)
{
    const int drawings = int(state.range(0));
    Payload payload(drawings);
    double query = 0, update = 0;
    for (auto _ : state) {
        const Times t = UpdateOnce(payload, drawings, namesOnly, otherTemplate);
        state.SetIterationTime((t.query + t.update) / 1000.0);
        query += t.query;
        update += t.update;
    }
    query /= double(state.iterations());
    update /= double(state.iterations());
    const double peer = Millis([&] { PlainMap(drawings); });
    state.counters["query_ms"] = query;
    state.counters["update_ms"] = update;
    state.counters["map_ms"] = peer;
    state.counters["x_map"] = (query + update) / peer;
    state.counters["us_per_frame"] = (query + update) * 1000.0 / TemplateFrames(drawings);
}

void BM_UpdateFromTemplate(benchmark::State& state) { RunUpdates(state, state.range(1) == 1, false); }
BENCHMARK(BM_UpdateFromTemplate)
    ->ArgNames({"drawings", "names_only"})
    ->ArgsProduct({{100, 1000, 10000, 100000}, {0, 1}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// By name only, over an element whose drawings all came from another
// template of the same names: each frame meets one by name, and the update
// asks the entries whether that other template has any.
void BM_UpdateOverAnotherTemplatesDrawings(benchmark::State& state)
{
    RunUpdates(state, true, true);
    state.counters["drawings_after"] = double(counted);
}
BENCHMARK(BM_UpdateOverAnotherTemplatesDrawings)
    ->ArgName("drawings")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
