#pragma once
// Tool 23, the cutter: a lasso (the lasso key held at the press) or a
// rectangle cuts a piece free from the art. Strokes are split along the shape
// and the fills on both sides are kept; what lies inside becomes new layers
// directly above the layers it came from. The piece can then be moved,
// scaled, rotated or warped through the lattice, deleted, copied or pasted.
//
// The cut works on a copy of the current drawing (the working drawing), shown
// in its place while the tool is current; the drawing itself changes only
// when something is applied: each apply replaces the drawing's content by the
// working drawing inside one undo step ("Cutter Tool", or "Perspective Tool"
// for a lattice change).

#include "core/base/UT_Node.h"
#include "core/geometry/VS_Matrix.h"
#include "core/geometry/VS_RGBA.h"
#include "edittools/base/DT_BaseSelectionTool.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_LayerTracker.h"
#include "vector/geometry/GR_BezierPath2d.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class DT_BezierPathRecorder;
class DT_VectorToolContext;
class GR_DrawingAccess;
class GR_StrokeData;
class GR_VectorDrawingObj;

// True when the linear part of m is exactly the identity (any translation).
bool IsTranslationMatrixOnly(const GR_Matrix2x3& m);

class DT_CutterTool : public DT_BaseSelectionTool {
public:
    // The transformation states the cutter gives the base's state value.
    enum CutterState : int32_t {
        kNoPiece = 0,
        kDragged = 1,    // the piece was dragged, not applied yet
        kApplied = 3,    // the working drawing equals the current drawing
        kCut = 4,        // just cut or pasted, nothing applied
        kPressedCut = 5  // pressed on the piece in state 4
    };
    using StrokesByPosition = DT_DrawingSelection::ContainerMap;
    using TypesByPosition = std::map<UT_NodePosition, GR_Layer::LayerType>;

    explicit DT_CutterTool(DT_ToolContext& context);
    ~DT_CutterTool() override;

    // ---- pointer and keys ----
    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override;
    void OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float* pressures,
                     unsigned count) override;
    void OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point) override;
    void ResetTool() override;
    bool OnKeyDown(PL_Keyboard::Key key, bool repeat) override;
    bool OnKeyUp(PL_Keyboard::Key key) override;
    // The handles around the piece (the lattice in perspective mode).
    void Draw(CGraphicOps& ops) override;
    // The working drawing in place of the current one: the piece washed and
    // outlined, through the manipulator's matrix; in a picking pass only the
    // piece. False (nothing drawn) without a working drawing or a piece.
    bool DrawCurrentDrawing(CGraphicOps& ops) override;
    int GetCursor(const UT_Point& point) override;

    // ---- the selection ----
    bool SelectionExist() const override { return !m_positions.empty(); }
    void SetEmptySelection() override;
    // Cuts the whole drawing's box; false without a current vector drawing.
    bool SelectAll() override;
    void DeleteSelection(const UT_String& undoLabel) override;
    bool IsSupportingFeature(Feature feature) const override;
    // Copy: the piece as it stands (states 3 and 4) or a fresh cut along the
    // cutting path, as the select tool's clipboard stream.
    void SerializeToStore(CPersistentStore& store) override;
    // Paste: any stream with the select tool's header; the strokes go into
    // new top-level layers of the current drawing and become the piece.
    // False (nothing changed) for another header or a stream without strokes;
    // a damaged stream raises DB_Exception and changes nothing.
    bool AddFromStore(CPersistentStore& store) override;
    // The selection record: drawing key, cutting path, the applied flag (with
    // the piece positions and cutting path pieces), the pivot offset.
    // Both answer false.
    bool StoreSelection(CPersistentStore& store) override;
    bool RestoreSelection(CPersistentStore& store) override;

    // ---- the base selection tool ----
    bool IsSelectionEmpty() const override { return m_positions.empty(); }
    GR_Box2d GetSelectionBoundingBox() const override;
    void DrawSelectionOutline(CGraphicOps& ops) override { Draw(ops); }
    void DrawPerspectiveTransform(CGraphicOps& ops) override;
    // Moves the piece in the working drawing by matrix (fills with gradients
    // and textures follow), moves the cutting path with it and replaces the
    // current drawing's content, as one "Cutter Tool" step.
    void ModifySelectionPermenantly(const GR_Matrix2x3& matrix, bool move) override;
    void ModifyLatticeSelectionPermenantly(DT_DrawingSelection& selection) override;
    DT_DrawingSelection* GetSelection() const override { return &m_selection; }

    // ---- own operations ----
    GR_Matrix2x3 GetCurrentTransformMatrix() const { return m_manipulator.GetMatrix(); }
    // The selection rebuilt from the piece positions (layer nodes only).
    void UpdateSelection();
    // The cutting path and its pieces moved by m.
    void TransformCuttingPaths(const GR_Matrix2x3& m);
    // A fresh working copy of the current drawing cut along the cutting path;
    // positions gets the new layers (the piece). No working drawing without a
    // current vector drawing.
    void CutCurrentDrawing(std::unique_ptr<GR_VectorDrawingObj>& working, std::set<UT_NodePosition>& positions);
    void CutDrawingWithRecordedPath(GR_DrawingAccess& access);
    // The cutting layer holding the stroke, its copies cutting every layer it
    // meets; null when the batch removed it.
    static GR_Layer* CutLayersWithStroke(GR_DrawingAccess& access, const GR_StrokeData& data);
    // Every layer the cutting layer meets split in two: outside in the layer,
    // inside in a new layer directly above it.
    static void SplitDrawingIn2WithCuttingLayer(GR_DrawingAccess& access, const GR_Layer& cuttingLayer);
    // The pasted strokes in new top-level nodes after the current drawing's
    // ones (stored top-level groups kept together), moved by offset; the new
    // layers' top-level positions go into positions. Takes the stroke data.
    void ReinsertSelectionFromStore(StrokesByPosition& strokes, const TypesByPosition& types,
                                    const GR_Vector2d& offset, GR_DrawingAccess& access,
                                    std::set<UT_NodePosition>& positions);

    // ---- state, for the program and its tests ----
    int32_t GetState() const { return m_perspectiveState; }
    const GR_BezierPath2d& GetCuttingPath() const { return m_cuttingPath; }
    void SetCuttingPath(const GR_BezierPath2d& path) { m_cuttingPath = path; }
    const std::vector<GR_BezierPath2d>& GetCuttingPathPieces() const { return m_cuttingPieces; }
    const GR_VectorDrawingObj* GetWorkingDrawing() const { return m_working.get(); }
    const std::set<UT_NodePosition>& GetPiecePositions() const { return m_positions; }
    const DT_BezierPathRecorder* GetRecorder() const { return m_recorder.get(); }
    const UT_Point& GetPressPoint() const { return m_pressPoint; }
    // The cached piece box as it is (empty: to be recomputed).
    const GR_Box2d& GetCachedPieceBox() const { return m_pieceBox; }

    // Process-wide: an apply redoes on the drawing only what the working copy
    // changed since it last equalled the drawing (on), or replaces the whole
    // content (off). Both store the same drawing and undo to the same bytes.
    static void SetMirroredApply(bool on);
    static bool MirroredApply();

    // The colour the piece's outlines are drawn in, and its wash.
    static const VS_RGBA kOutlineColour;
    static constexpr float kPieceWash = 0.65f;

protected:
    unsigned FeatureMask() const override { return kCutterToolMask; }

private:
    DT_VectorToolContext* vectorContext() const;
    GR_VectorDrawingObj* currentVectorDrawing() const;
    void invalidate() const;
    void layLattice();
    void clearUntransformed();
    bool pressHitsPiece(const UT_Point& point);
    void drawForPicking(CGraphicOps& ops);
    // The current drawing's content replaced by the working drawing's (the
    // drawing's own attributes stay); the caller holds the undo capture.
    void replaceCurrentContent();
    // The working copy is followed from now on as equal to the current
    // drawing, layer by layer (not when either tree holds more than layers).
    void followWorking(GR_VectorDrawingObj& working, const GR_VectorDrawingObj& current);
    void stopFollowing();
    // As replaceCurrentContent, redoing on the drawing only what the working
    // copy changed since it was last equal to it: layers the copy dropped go,
    // its new layers come, followed layers take the copy's stroke changes
    // (or are replaced whole when that would not give what a paste gives).
    // False, nothing changed, when the drawing is no longer as followed.
    bool mirrorCurrentContent(GR_DrawingAccess& access, GR_VectorDrawingObj& drawing);
    // The working drawing and the piece cut along the cutting path.
    void cutNow();
    // Whether the working copy belongs to the current drawing.
    bool workingIsCurrent() const;
    // Whether a working-drawing node position lies at or under a piece position.
    bool isPiece(const UT_NodePosition& position) const;
    // The layers of the piece in the working drawing, bottom to top.
    std::vector<GR_Layer*> pieceLayers() const;

    // Untransformed strokes of the piece for the lattice, by layer position.
    DT_DrawingSelection::ContainerMap m_untransformed;
    GR_BezierPath2d m_cuttingPath;
    std::unique_ptr<GR_VectorDrawingObj> m_working;
    // The drawing the working copy was taken from: another current drawing
    // (a cell change) makes the copy stale.
    const GR_VectorDrawingObj* m_source = nullptr;
    std::set<UT_NodePosition> m_positions;
    mutable GR_Box2d m_pieceBox;
    std::vector<GR_BezierPath2d> m_cuttingPieces;
    std::unique_ptr<DT_BezierPathRecorder> m_recorder;
    UT_Point m_pressPoint;
    mutable DT_DrawingSelection m_selection;
    // The working copy's layers followed since the copy last equalled the
    // current drawing, each with the drawing's layer it equalled then; they
    // hold as long as the drawing keeps the stamp it had then.
    struct Mirror {
        std::unique_ptr<GR_LayerTracker> tracker;
        GR_Layer* target = nullptr;
    };
    std::vector<Mirror> m_mirrors;
    const GR_VectorDrawingObj* m_mirrorOf = nullptr;
    const GR_VectorDrawingObj* m_mirrorWorking = nullptr;
    uint64_t m_mirrorStamp = 0;
    VS_Matrix m_lastProjection = VS_Matrix::CreateIdentity();
};

// Puts the row of the cutter (23) into the tool table of vector elements.
// Done when the library loads; call it again after something emptied the table.
void DT_AddCutterToolRow();
