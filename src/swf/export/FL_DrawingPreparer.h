#pragma once
// Drawings made ready for their shapes on several threads at once: the
// optimiser's passes, the shrink into the shape range, the merge into a
// drawing of the export's own, and each layer's write order. A drawing's
// preparation reads only that drawing and the palettes, and writes only its
// own result and its thread's optimiser, so what comes out is what one
// optimiser gives drawing after drawing, whatever the number of threads. The
// shapes are then built from the results one after another, in the movie's
// order, where character ids, colours and size reports are given.

#include "core/base/AS_DopeSheetId.h"
#include "vector/drawing/GR_VectorStroke.h"

#include <memory>
#include <vector>

class CM_PaletteList;
class FL_DrawingOptimizer;
class GR_VectorDrawingObj;

class FL_DrawingPreparer {
public:
    struct Job {
        // Read where it is: a drawing FL_DrawingOptimizer::CanReadInPlace takes.
        const GR_VectorDrawingObj* source = nullptr;
        const CM_PaletteList* palettes = nullptr;
        AS_DopeSheetId scene;
        float scale = 1.0f;
        bool singleLayer = false;  // a matte: merged into one layer
        int frameWidth = 0, frameHeight = 0;
    };
    struct Result {
        // False: not prepared (refused, or out of memory); the export makes
        // the drawing's shape the one-thread way.
        bool ready = false;
        std::unique_ptr<GR_VectorDrawingObj> drawing;
        // The write order of each layer of drawing, from the bottom one.
        std::vector<std::vector<GR_StrokeAccess>> orders;
        // The growth that undoes the shrink into the shape range (1: none).
        double shapeScale = 1.0;
    };

    FL_DrawingPreparer();
    ~FL_DrawingPreparer();
    FL_DrawingPreparer(const FL_DrawingPreparer&) = delete;
    FL_DrawingPreparer& operator=(const FL_DrawingPreparer&) = delete;

    // The jobs on up to `threads` threads, the caller's among them, each
    // thread with an optimiser of its own; results[i] is jobs[i]'s. The spent
    // drawings (results whose shapes are built) are freed on the threads too,
    // after the jobs; the list is left empty.
    void Run(const std::vector<Job>& jobs, std::vector<Result>& results, int threads,
             std::vector<std::unique_ptr<GR_VectorDrawingObj>>* spent = nullptr);
    // One job with the given optimiser, the export's steps in its order.
    static void Prepare(FL_DrawingOptimizer& optimizer, const Job& job, Result& out);

    // Scales the optimiser's simplified paths (and line widths) down when the
    // drawing reaches past the range a shape addresses from its origin;
    // returns the growth that undoes it (1 when nothing was scaled).
    static double ShrinkIntoShapeRange(FL_DrawingOptimizer& optimizer, const GR_VectorDrawingObj& drawing,
                                       int frameWidth);

    // How many optimisers (threads) have been used so far.
    size_t GetOptimizerCount() const { return m_optimizers.size(); }

private:
    std::vector<std::unique_ptr<FL_DrawingOptimizer>> m_optimizers;
};
