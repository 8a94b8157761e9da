// Drag data and the exposure-sheet clipboard on a long scene: payloads of
// 10 drawings (one column) and of 1,000 drawings (50 columns of 20) over
// 10,000 frames.
//   - the drag data written into QMimeData (payload, wrapper, setData);
//   - the header read at drag enter from that QMimeData (no data object);
//   - a clipboard copy of the same cells (DC_CopyCommand).
// Beside each, in the same run: QDataStream writing and reading int32 records
// of the same byte count, and memcpy of those bytes. Counters
// "x_qdatastream" and "x_memcpy" are our time over the peer's.

#include "BenchQtMain.h"
#include "BenchSheetColumns.h"
#include "BenchStreams.h"

#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "sheetcommands/clipboard/DC_ClipBoardInfo.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "sheetcommands/toolkit/DD_MimeWrapper.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/geometry/GR_LineStyle.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 10000;

// Gives seconds as a double, the unit in which Report expects both its own time and the peers'
// times.
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// columns x drawingsPerColumn drawings, each column 10,000 frames long.
struct Scene {
    Scene(int columns, int drawingsPerColumn) : m_columns(columns)
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim("Bench");
        scene = project->GetCurrentDopeSheet();
        for (int c = 0; c < columns; ++c)
            AddStrokeColumn(scene, c, kFrames, drawingsPerColumn);
        order = scene->GetSPCompositionOrder();
    }
    // Clears the open project while the animation set still exists, because members are destroyed
    // only after this body has run.
    ~Scene() { CAnimationSetObj::SetOpenProject(nullptr); }

    // Builds a new iterator on each call, so callers can pass it on without sharing a selection or
    // position.
    AS_CellIterator All() const
    {
        AS_CellIterator it(scene, order);
        // Both corners are inclusive, hence the - 1: with 50 columns the selection runs from frame
        // 0, column 0 to frame 9999, column 49.
        it.SetSelection(AS_COVisIdx::AllGroup, 0, 0, kFrames - 1, m_columns - 1);
        it.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, 0));
        return it;
    }

    int m_columns;
    std::unique_ptr<CAnimationSetObj> project;
    CDopeSheetObj* scene = nullptr;
    AS_SPCompositionOrder* order = nullptr;
};

// The scenes are shared by all benchmarks here and live until the process ends, so a case that
// edited one would change the input of those after it. The first call builds both, whichever is
// asked for; the benchmarks call this before their loops to keep that out of the timing.
Scene& SceneFor(int drawings)
{
    static Scene small(1, 10);
    // 50 columns of 20 make the 1,000 drawings of Arg(1000); any argument other than 10 ends up
    // here.
    static Scene large(50, 20);
    return drawings == 10 ? small : large;
}

double MemcpySeconds(size_t bytes)
{
    // Both buffers are filled before the clock starts, so allocation and first use of the memory
    // are not counted.
    std::vector<char> source(bytes, 1), target(bytes);
    const auto start = Clock::now();
    std::memcpy(target.data(), source.data(), bytes);
    benchmark::DoNotOptimize(target.data());
    return Since(start);
}

void Report(benchmark::State& state, double seconds, int passes, size_t bytes)
{
    state.counters["payload_MB"] = static_cast<double>(bytes) / 1e6;
    // Evaluated left to right: 0.5 s over 5 passes is 0.1 s per pass, and a peer at 0.02 s gives
    // 5. Above 1 the measured code is slower than the peer.
    state.counters["x_qdatastream"] = seconds / passes / QDataStreamSeconds(bytes);
    state.counters["x_memcpy"] = seconds / passes / MemcpySeconds(bytes);
}

const float kPreview[6] = {0, 0, 0, 100, 100, 0};

void BM_WriteDragDataIntoMimeData(benchmark::State& state)
{
    Scene& s = SceneFor(static_cast<int>(state.range(0)));
    // The adapter is built once outside the loop, so its construction is not part of the measured
    // write.
    DD_CellItrDragAdapter payload(s.All(), DD_DragMode());
    const DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
    double seconds = 0;
    int passes = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // A new QMimeData for each pass means setData never replaces an earlier payload. It is
        // destroyed after the time has been taken.
        QMimeData data;
        const QByteArray wrapped = DD_MimeWrapper::Write(payload, mode, kPreview, UT_Id(1));
        data.setData(DD_MimeWrapper::MimeType(), wrapped);
        seconds += Since(start);
        ++passes;
        // The size of the wrapped array, wrapper included, is what the peers are then given to
        // process.
        bytes = static_cast<size_t>(wrapped.size());
    }
    Report(state, seconds, passes, bytes);
}
BENCHMARK(BM_WriteDragDataIntoMimeData)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadHeaderAtDragEnter(benchmark::State& state)
{
    Scene& s = SceneFor(static_cast<int>(state.range(0)));
    DD_CellItrDragAdapter payload(s.All(), DD_DragMode());
    QMimeData data;
    // Filled once, as only reading is measured. The type given here must be the one asked for in
    // the loop, since QMimeData returns an empty array for a format it does not hold.
    data.setData(DD_MimeWrapper::MimeType(),
                 DD_MimeWrapper::Write(payload, DD_DropMode::GetClipBoardDefault(), kPreview, UT_Id(1)));
    double seconds = 0;
    int passes = 0;
    const size_t bytes = static_cast<size_t>(data.data(DD_MimeWrapper::MimeType()).size());
    for (auto _ : state) {
        const auto start = Clock::now();
        DD_MimeHeader header;
        // Fetching the array from the QMimeData is timed along with the parsing.
        const bool read = DD_MimeWrapper::ReadHeader(data.data(DD_MimeWrapper::MimeType()), header);
        seconds += Since(start);
        ++passes;
        if (!read)
            state.SkipWithError("the header did not read");
    }
    // The peers still process the full payload size, so the counters set a header read against
    // streaming or copying everything.
    Report(state, seconds, passes, bytes);
}
BENCHMARK(BM_ReadHeaderAtDragEnter)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_ClipboardCopy(benchmark::State& state)
{
    Scene& s = SceneFor(static_cast<int>(state.range(0)));
    double seconds = 0;
    int passes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The selection is built anew inside the timed span, so its cost is part of the copy.
        DC_CopyCommand copy(s.project.get(), false, s.All(), DD_DropMode::GetClipBoardDefault(),
                            s.scene->GetDopeSheetId());
        std::unique_ptr<UT_Command> none(copy.Execute());
        seconds += Since(start);
        ++passes;
        // Checked after the clock has stopped; a copy that did not happen marks the run as failed,
        // so its time does not pass for a result.
        if (!copy.IsCopied())
            state.SkipWithError("nothing was copied");
    }
    // The size is read back from the clipboard data once, after the loop, so this lookup is not
    // timed.
    DB_MemFile item;
    DC_ClipBoardInfo::GetClipboardData(item);
    Report(state, seconds, passes, item.Size());
}
BENCHMARK(BM_ClipboardCopy)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// BENCHMARK_MAIN would start the benchmarks without creating a Qt application object, so this
// program goes through the shared helper.
int main(int argc, char** argv) { return RunBenchmarksInQtApplication(argc, argv); }
