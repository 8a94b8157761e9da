#pragma once
// The view tools: they change how the current view looks at the drawing
// (pan, zoom, rotation) and never touch the document, so they work on locked
// drawings and in every element kind. A drag only previews: the view's
// object list is drawn with a copy of the render context whose view was
// changed for that one redraw; the release changes the view itself.

#include "views/tools/CDrawTool.h"

class CCanvasViewInterface;
class VL_View;

class DT_CanvasTool : public CDrawTool {
public:
    explicit DT_CanvasTool(DT_ToolContext* context);
    ~DT_CanvasTool() override;

    // The tool's own feedback, drawn over the view's objects.
    virtual void DrawTool(CGraphicOps& ops) = 0;

    bool IsSupportingFeature(Feature feature) const override { return feature == kViewTool; }
    bool LockedDrawingAware() const override { return true; }

    // Redraws the view's object list with ops, the tool's feedback on top;
    // false when the canvas did not draw (none, or one that draws only while
    // its view paints).
    bool DrawCanvasOverlay(CGraphicOps& ops);

protected:
    unsigned FeatureMask() const override { return kCanvasToolMask; }
    // The current view's parameters and the drawing view, or null.
    VL_View* GetView() const;
    CCanvasViewInterface* GetDrawingView() const;
    // The context's canvas, or null (no exception: a view tool without a
    // view simply does nothing).
    CCanvas* CanvasOrNull() const;
    // Shows the view as the caller has just changed it, with preview set up
    // for it: drawn on the canvas, or, on a canvas that draws only while its
    // view paints, by painting the view at once. True in that second case:
    // the view's render context then holds the preview and is set up again
    // by RestoreRenderContext once the view is back.
    bool ShowPreview(CGraphicOps& preview);
    void RestoreRenderContext(VL_View& view);
};
