#pragma once
// Pressure strokes that become filled vector shapes. DT_BrushTool records the
// stroke, paints it straight onto the view while the pen moves, and at the
// release renders it into the one-bit vectorisation canvas and traces it back
// into outlines; CFreehandTool (the brush, tool 7) adds the outlines to the
// current drawing as a new layer in one undo step, creating the drawing in an
// empty cell. The eraser (tools 6 and 17) derives from DT_BrushTool too.

#include "bitmap/BM_Pixel.h"
#include "bitmap/BM_PixelMap.h"
#include "core/geometry/VS_Matrix.h"
#include "core/geometry/VS_RGBA.h"
#include "drawtools/freehand/DT_FreehandRecorder.h"
#include "render/CCanvasReplayCache.h"
#include "views/tools/CDrawTool.h"

#include <memory>
#include <vector>

class GR_StrokeData;
class VS_Canvas;

class DT_BrushTool : public CDrawTool {
public:
    explicit DT_BrushTool(DT_ToolContext* context);
    ~DT_BrushTool() override;

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override;
    // Deletes the recorder and the tracer's work map.
    void ResetTool() override;
    void ActivateTool() override;
    void Draw(CGraphicOps& ops) override;

    void SetColor(const VS_RGBA& colour) { m_liveColour = colour; }
    const VS_RGBA& GetColor() const { return m_liveColour; }
    // The live colour, then the newest segments or the whole stroke.
    void DrawLastSegment(CGraphicOps& ops);
    void DrawAllSegments(CGraphicOps& ops);

    // The recorded stroke as outline strokes in model coordinates, appended
    // to strokes (the caller's). The tolerance (device pixels) fits the
    // recorded path first when above 0.
    bool Vectorize(std::vector<GR_StrokeData*>& strokes, double tolerance, bool smoothPressure);

    // Device pixels to the vectorisation canvas and back: up to three times
    // larger for small strokes, a whole fraction for those wider than the
    // canvas. rect becomes (0, 0, scaled width, scaled height).
    static void CalculateTransformationMatrix(UT_Rect& rect, VS_Matrix& toBitmap, VS_Matrix& fromBitmap);
    // A copy of ops drawing on canvas through toBitmap after its own
    // model-to-device matrix.
    CGraphicOps GetAppropriatelyScaledGraphicOps(VS_Canvas& canvas, const CGraphicOps& ops,
                                                 const VS_Matrix& toBitmap);
    // Smooths, fits and brings traced outlines (bitmap pixels) into model
    // coordinates, moving them from outlines to out.
    static void ProcessVectorizedStrokes(std::vector<GR_StrokeData*>& out, std::vector<GR_StrokeData*>& outlines,
                                         const VS_Matrix& fromBitmap, const CGraphicOps& ops, double smoothing);

    const DT_FreehandRecorder* GetRecorder() const { return m_recorder.get(); }
    bool IsButtonDown() const { return m_buttonDown; }
    bool IsPressPending() const { return m_pressPending; }
    const UT_Point& GetLastPoint() const { return m_lastPoint; }
    // The view's objects kept between the batches of the multisampled branch.
    const CCanvasReplayCache& GetReplayCache() const { return m_replay; }

protected:
    std::unique_ptr<DT_FreehandRecorder> m_recorder;
    bool m_buttonDown = false;
    UT_Point m_lastPoint;
    VS_RGBA m_liveColour;
    std::unique_ptr<BM_PixelMap<BM_Pixel2>> m_workMap;
    PL_Keyboard::Flags m_pressFlags{false};
    UT_Point m_pressPoint;
    float m_pressPressure = 1.0f;
    bool m_pressPending = false;
    CCanvasReplayCache m_replay;

private:
    // The view's back-end canvas the live stroke draws on (null without one).
    VS_Canvas* LiveCanvas() const;
};

// The brush proper: its colour, its cursor, and the outlines joining the
// drawing.
class CFreehandTool : public DT_BrushTool {
public:
    explicit CFreehandTool(DT_ToolContext* context) : DT_BrushTool(context) {}

    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    int GetCursor(const UT_Point& point) override;
};

// The rows of tools 7 (brush), 6 (eraser) and 17 (swept stroke) in the tool
// table; made again by tests that empty the table.
void DT_RegisterBrushTools();
