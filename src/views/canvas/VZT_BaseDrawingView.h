#pragma once
// The part the drawing view and the scene views share: the canvas object
// that draws the current drawing of the exposure sheet (the drawing under
// the global cell iterator), and the colour-edit handling that makes that
// drawing be rebuilt with the new colours.

#include "document/drawings/AS_DrawingKey.h"
#include "render/CCanvas.h"
#include "views/canvas/CCanvasView.h"

class DT_DrawingToolManager;

class VZT_BaseDrawingView : public CCanvasView {
    Q_OBJECT
public:
    // Draws the current drawing: through the drawing tool manager (a tool may
    // draw it its own way), else the current element at the current frame.
    // Washed out while the strokes are shown.
    class GlobalCellIteratorCanvasAdapter : public CCanvasObj {
    public:
        explicit GlobalCellIteratorCanvasAdapter(DT_DrawingToolManager* tools);
        ~GlobalCellIteratorCanvasAdapter() override;
        void Draw(CGraphicOps& ops) override;

        // The key of the drawing drawn last; empty until drawn and after a
        // colour edit.
        const AS_DrawingKey& GetDrawingKey() const { return m_drawingKey; }
        void ResetDrawingKey() { m_drawingKey = AS_DrawingKey(); }
        int GetCanvasObjId() const { return m_canvasObjId; }
        DT_DrawingToolManager* GetToolManager() const { return m_tools; }

        // Copied into the render context's outline flag before each draw;
        // nothing sets it.
        bool m_drawFlag = false;

    private:
        AS_DrawingKey m_drawingKey;
        int m_canvasObjId = 0;
        DT_DrawingToolManager* m_tools = nullptr; // not owned
    };

    VZT_BaseDrawingView(CAnimationSetObj* document, bool useSceneBackground, const char* objectName);
    ~VZT_BaseDrawingView() override;

    // Makes the current-drawing adapter for the environment's drawing tool
    // manager and remembers it; whoever adds it to a list owns it.
    GlobalCellIteratorCanvasAdapter* CreateCellIteratorCanvasAdapter();
    GlobalCellIteratorCanvasAdapter* GetCellIteratorCanvasAdapter() const { return m_currentDrawing; }
    // The environment's drawing tool manager, when it is the library's own.
    DT_DrawingToolManager* GetDrawingToolManager() const;

    // A colour edit: the cached drawing key is dropped, the render context's
    // drawing state cleared, the drawing tool manager told, the view redrawn.
    void OnUpdateColorEditor(const CM_ColorUpdateData& data) override;

protected:
    // Depth testing off, depth clipping on, identity model matrix on the
    // visual canvas, when there is one.
    void SetupVisualCanvas();

private:
    GlobalCellIteratorCanvasAdapter* m_currentDrawing = nullptr; // not owned
};
