/*
 * Saves drawing the unchanging front part of a canvas's object list again for each batch. Replay()
 * compares a key of the list, canvas, transforms and modes, together with the canvas's draw
 * counter, with what the previous batch left behind. A match restores the kept frame; a mismatch
 * draws the front part and tries to keep it anew. The objects from the split on are drawn afresh
 * either way.
 */
#include "render/CCanvasReplayCache.h"

#include "canvas/VS_BackFrameKeeper.h"
#include "canvas/VS_Canvas.h"
#include "render/CCanvas.h"
#include "vector/graphics/CGraphicOps.h"

#include <algorithm>
#include <cstring>

namespace {

bool s_enabled = true;

// Compares bits, not values: 0.0 and -0.0 count as different, which costs a redraw but cannot let
// a stale frame through.
bool Same(const VS_Matrix& a, const VS_Matrix& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

} // namespace

// The canvas may be gone by now: the copy dies with it.
CCanvasReplayCache::~CCanvasReplayCache() = default;

void CCanvasReplayCache::SetEnabled(bool on) { s_enabled = on; }

bool CCanvasReplayCache::IsEnabled() { return s_enabled; }

bool CCanvasReplayCache::Key::operator==(const Key& o) const
{
    return list == o.list && canvas == o.canvas && count == o.count && split == o.split && x == o.x && y == o.y &&
           w == o.w && h == o.h && Same(world, o.world) && Same(projection, o.projection) && Same(model, o.model) &&
           Same(canvasProjection, o.canvasProjection) && Same(canvasModel, o.canvasModel) &&
           transparency == o.transparency && smoothing == o.smoothing && depth == o.depth;
}

CCanvasReplayCache::Key CCanvasReplayCache::KeyOf(const CGraphicOps& ops, const CCanvas& list, VS_Canvas& canvas)
{
    Key key;
    key.list = &list;
    key.canvas = &canvas;
    key.count = list.Count();
    // Capped at the list's length: an overlay start of 7 in a list of 5 gives 5, so all objects
    // belong to the kept part.
    key.split = unsigned(std::min<size_t>(list.GetOverlayStart(), list.Count()));
    canvas.GetWindowPos(key.x, key.y, key.w, key.h);
    key.world = ops.GetMatrix();
    key.projection = ops.GetProjectionMatrix();
    key.model = ops.GetModelMatrix();
    canvas.GetProjectionMatrix(key.canvasProjection);
    canvas.GetModelMatrix(key.canvasModel);
    key.transparency = canvas.GetTransparency();
    key.smoothing = canvas.GetSmoothing();
    key.depth = canvas.IsDepthModeEnabled();
    return key;
}

void CCanvasReplayCache::Drop(VS_Canvas* current)
{
    // The stored pointer is compared before it is used, because the canvas it names may have been
    // destroyed.
    if (m_holder && m_holder == current)
        if (auto* keeper = dynamic_cast<VS_BackFrameKeeper*>(m_holder))
            keeper->DropBackFrame();
    m_kept = false;
    m_holder = nullptr;
}

void CCanvasReplayCache::Replay(CGraphicOps& ops, CCanvas& list)
{
    VS_Canvas* canvas = list.GetCanvas();
    auto* keeper = s_enabled ? dynamic_cast<VS_BackFrameKeeper*>(canvas) : nullptr;
    const Key key = keeper ? KeyOf(ops, list, *canvas) : Key();
    if (!keeper || key.split == 0) {
        Drop(canvas);
        list.DrawAllCanvasObj(ops, 0);
        return;
    }
    // This batch's BeginDraw is the only draw since the last batch.
    const unsigned counter = canvas->GetDrawCounter();
    // If the last batch saw 41, the counter must now be 42; 43 would mean that another draw came
    // in between.
    const bool fresh = m_kept && m_holder == canvas && counter == m_drawCounter + 1 && key == m_key;
    // Recorded on hits and misses alike, since the next batch measures from this one.
    m_drawCounter = counter;
    if (fresh && keeper->RestoreBackFrame()) {
        ++m_hits;
        list.DrawAllCanvasObj(ops, key.split);
        return;
    }
    for (unsigned i = 0; i < key.split; ++i)
        if (CCanvasObj* object = list.GetCanvasObj(i))
            object->Draw(ops);
    // A copy stands for the replay only if the objects left the transforms
    // and modes as they found them.
    m_kept = KeyOf(ops, list, *canvas) == key && keeper->KeepBackFrame();
    m_holder = canvas;
    m_key = key;
    if (m_kept)
        ++m_fills;
    // Drawn after the copy was taken, so the kept frame contains none of these objects.
    list.DrawAllCanvasObj(ops, key.split);
}
