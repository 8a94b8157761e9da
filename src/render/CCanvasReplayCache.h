#pragma once
// A tool that redraws the whole overlay list under every move batch (the
// multisampled branch of the live stroke) replays the objects before the
// list's overlay start from a copy of the frame kept after the first batch:
// they do not change during the gesture, so a batch costs a copy, the
// overlays and the tool's own drawing. The copy is used only while nothing
// else drew on the canvas since the last batch (a view repaint, an overlay
// drawn by another party) and while the view's transforms, the canvas's
// window and the list are the ones it was made with; otherwise every object
// is replayed and the copy made again. Back ends without VS_BackFrameKeeper
// replay every object every time.

#include "core/geometry/VS_Matrix.h"

#include <cstddef>

class CCanvas;
class CGraphicOps;
class VS_Canvas;

class CCanvasReplayCache {
public:
    CCanvasReplayCache() = default;
    CCanvasReplayCache(const CCanvasReplayCache&) = delete;
    CCanvasReplayCache& operator=(const CCanvasReplayCache&) = delete;
    ~CCanvasReplayCache();

    // What list.DrawAllCanvasObj(ops, 0) draws, on the list's canvas, begun
    // by the caller for this batch.
    void Replay(CGraphicOps& ops, CCanvas& list);
    // The gesture ended: the copy is forgotten, and freed when current is
    // the canvas that holds it (a canvas replaced since is not touched).
    void Drop(VS_Canvas* current);

    // Off: every batch replays every object (for comparisons).
    static void SetEnabled(bool on);
    static bool IsEnabled();

    // Batches that used the copy, and copies made (tests).
    int Hits() const { return m_hits; }
    int Fills() const { return m_fills; }

private:
    struct Key {
        const CCanvas* list = nullptr;
        VS_Canvas* canvas = nullptr;
        size_t count = 0;
        unsigned split = 0;
        int x = 0, y = 0;
        unsigned w = 0, h = 0;
        VS_Matrix world = VS_Matrix::CreateIdentity();
        VS_Matrix projection = VS_Matrix::CreateIdentity();
        VS_Matrix model = VS_Matrix::CreateIdentity();
        VS_Matrix canvasProjection = VS_Matrix::CreateIdentity();
        VS_Matrix canvasModel = VS_Matrix::CreateIdentity();
        bool transparency = false;
        bool smoothing = false;
        bool depth = false;
        bool operator==(const Key& other) const;
    };
    static Key KeyOf(const CGraphicOps& ops, const CCanvas& list, VS_Canvas& canvas);

    Key m_key;
    bool m_kept = false;
    unsigned m_drawCounter = 0;
    VS_Canvas* m_holder = nullptr;
    int m_hits = 0;
    int m_fills = 0;
};
