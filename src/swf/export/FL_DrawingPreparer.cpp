/*
 * Turns a batch of vector drawings into merged copies that fit the shape range, together with the
 * stroke order of their layers, sharing the work between pool threads. Run sizes the result list
 * and makes the optimisers before the pool starts; its workers then draw job indices from an
 * atomic counter and call Prepare. Prepare takes one optimiser through a fixed sequence of passes,
 * with ShrinkIntoShapeRange between the filters and the merge. A job that cannot be completed
 * leaves a default Result, so its ready flag has to be tested before the rest is used.
 */
#include "swf/export/FL_DrawingPreparer.h"

#include "core/platform/PL_WorkerPool.h"
#include "swf/FL_DrawingOptimizer.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// SWF shapes address at most this many twips from their origin.
constexpr double kMaxShapeExtent = 32000.0;

} // namespace

FL_DrawingPreparer::FL_DrawingPreparer() = default;

FL_DrawingPreparer::~FL_DrawingPreparer() = default;

double FL_DrawingPreparer::ShrinkIntoShapeRange(FL_DrawingOptimizer& optimizer, const GR_VectorDrawingObj& drawing,
                                                int frameWidth)
{
    GR_Box2d box = drawing.GetBox();
    if (box.IsEmpty())
        return 1.0;
    // The range is counted from the origin, so the box is widened to hold it: a drawing from x 900
    // to 1000 counts as 1000 wide, not 100.
    box.AddClosed(GR_Point2d(0, 0));
    const double extent = double(frameWidth / 250) * std::max(box.GetWidth(), box.GetHeight());
    if (extent <= kMaxShapeExtent)
        return 1.0;
    // With frameWidth 16000 and a box 1000 wide, the extent is 64 x 1000 = 64000, so f is 0.5 and
    // the growth returned is 2.
    const double f = kMaxShapeExtent / extent;
    const GR_Matrix2x3 shrink = GR_Matrix2x3::CreateScale(GR_Vector2d(f, f));
    for (auto& [stroke, data] : optimizer.GetSimplifiedMap()) {
        data.GetPath() *= shrink;
        GR_LineStyle style = data.GetLineStyle();
        style.SetThickness(float(style.GetThickness() * f));
        data.SetLineStyle(style);
    }
    return 1.0 / f;
}

void FL_DrawingPreparer::Prepare(FL_DrawingOptimizer& optimizer, const Job& job, Result& out)
{
    out = Result();
    if (!job.source || !job.palettes)
        return;
    // Declared outside the try block so that it is still alive when the handler detaches the
    // optimiser from it.
    auto copy = std::make_unique<GR_VectorDrawingObj>();
    try {
        optimizer.SetPaletteList(*job.palettes, job.scene);
        optimizer.SetCurrentDrawing(copy.get(), job.scale);
        if (!optimizer.SetSourceDrawing(job.source)) {
            optimizer.SetCurrentDrawing(nullptr, 1.0);
            return;
        }
        optimizer.SetFrameSize(job.frameWidth, job.frameHeight);
        optimizer.CleanUpInvisibleStrokes();
        optimizer.ReduceDegreeAndCopyToSimplifiedMap(2, false);
        optimizer.SetScale(std::fabs(job.scale), std::fabs(job.scale));
        optimizer.FilterLinearBeziers();
        optimizer.FilterColinearities();
        out.shapeScale = ShrinkIntoShapeRange(optimizer, *job.source, job.frameWidth);
        optimizer.Merge(job.singleLayer);
        for (GR_LayerNode* node = copy->GetBottomLayerNode(); node; node = node->GetNextLayerNode()) {
            out.orders.emplace_back();
            optimizer.FindOptimalTraversalOrder(node->GetLayer(), out.orders.back());
        }
        optimizer.SetCurrentDrawing(nullptr, 1.0);
    } catch (...) {
        // Out of memory (or any other failure): the one-thread way decides.
        optimizer.SetCurrentDrawing(nullptr, 1.0);
        out = Result();
        return;
    }
    out.drawing = std::move(copy);
    out.ready = true;
}

void FL_DrawingPreparer::Run(const std::vector<Job>& jobs, std::vector<Result>& results, int threads,
                             std::vector<std::unique_ptr<GR_VectorDrawingObj>>* spent)
{
    results.clear();
    // Sized before the threads start: a worker writes only the elements whose indices it drew, and
    // the vector does not move under it.
    results.resize(jobs.size());
    if (jobs.empty())
        return;
    const auto withPalettes = std::find_if(jobs.begin(), jobs.end(), [](const Job& j) { return j.palettes; });
    if (withPalettes == jobs.end())
        return;
    const int count = std::clamp(threads, 1, int(jobs.size()));
    // Made here, on the calling thread, before any thread starts.
    while (m_optimizers.size() < size_t(count))
        m_optimizers.push_back(std::make_unique<FL_DrawingOptimizer>(*withPalettes->palettes, withPalettes->scene));
    std::atomic<size_t> next{0}, nextSpent{0};
    std::atomic<size_t> seats{0};
    const size_t spentCount = spent ? spent->size() : 0;
    PL_WorkerPool::Run(count, [&] {
        // Each worker takes one seat and with it an optimiser of its own, so the optimisers' state
        // needs no lock.
        FL_DrawingOptimizer& optimizer = *m_optimizers[seats.fetch_add(1)];
        for (size_t i = next.fetch_add(1); i < jobs.size(); i = next.fetch_add(1))
            Prepare(optimizer, jobs[i], results[i]);
        // Each spent drawing is only its own: none is read by a job.
        for (size_t i = nextSpent.fetch_add(1); i < spentCount; i = nextSpent.fetch_add(1))
            (*spent)[i].reset();
    });
    if (spent)
        spent->clear();
}
