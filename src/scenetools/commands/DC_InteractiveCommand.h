#pragma once
// The drag-preview commands of the scene views. A tool owns one while the
// user drags: Initialize captures what the drag may change, every pointer
// move writes a preview into the live document (recomputed from the
// captures, never from the previous move, with nothing recorded for undo),
// and Finalize puts the captures back and records the whole drag as one
// undo step made of the update commands. These commands are never put on
// the undo list themselves: Execute returns nothing.
//
// DC_InteractiveCommand works on one level (rotate, scale, select, drop
// shadow); DC_InteractiveTransformCommand on the whole selection of the
// global cell cursor, driven by a world-space matrix (dynamic and static
// transforms).

#include "core/commands/UT_Command.h"
#include "core/geometry/VS_Matrix.h"
#include "core/geometry/VS_RGBA.h"

class AS_DopeSheetLevelObj;
class CAnimationSetObj;
class CGraphicOps;
class SPO_SettingsMgr;
class SP_ToolContext;
class UT_ComplexCommand;
class VS_CanvasObjBuilder;
struct VS_Vector;

namespace DC_InteractiveColours {
// Opaque black in a normal pass; in a picking pass the colour of the
// pickable object open now, or nothing without a picking transform.
void SetDefaultColor(VS_CanvasObjBuilder* builder, CGraphicOps& ops);
} // namespace DC_InteractiveColours

class DC_InteractiveCommand : public UT_Command {
public:
    explicit DC_InteractiveCommand(SPO_SettingsMgr* settings);
    ~DC_InteractiveCommand() override;

    UT_Command* Execute() override { return nullptr; }

    // The base marks the drag as under way; the families capture.
    virtual void Initialize(CAnimationSetObj* project, AS_DopeSheetLevelObj* level);
    // The base ends the drag; the families record.
    virtual void Finalize(SP_ToolContext& context);
    virtual void SetSelectedHandle(int) {}

    // The parent matrix of the cursor's current level at the cursor's frame
    // and its inverse; the scale and shadow tools map through them.
    void InitializeMatrix();
    void SetDefaultColor(VS_CanvasObjBuilder* builder, CGraphicOps& ops);
    void SetColor(VS_CanvasObjBuilder* builder, const VS_RGBA& colour);

    bool IsActive() const { return active; }
    bool IsMatrixReady() const { return matrixReady; }
    const VS_Matrix& GetParentMatrix() const { return parentMatrix; }
    const VS_Matrix& GetInverseParentMatrix() const { return inverseParentMatrix; }
    SPO_SettingsMgr* GetSettings() const { return settings; }
    CAnimationSetObj* GetProject() const { return project; }
    void SetPickingPass(bool on) { pickingPass = on; }
    bool IsPickingPass() const { return pickingPass; }

protected:
    VS_Matrix parentMatrix;
    VS_Matrix inverseParentMatrix;
    bool matrixReady = false;
    CAnimationSetObj* project = nullptr;
    SPO_SettingsMgr* settings = nullptr;
    bool active = false;
    bool pickingPass = false;
};

class DC_InteractiveTransformCommand : public UT_Command {
public:
    DC_InteractiveTransformCommand() = default;
    ~DC_InteractiveTransformCommand() override;

    UT_Command* Execute() override = 0;
    // Captures the selection and starts a drag.
    virtual void Initialize() = 0;
    // Records the drag whose whole transformation is matrix as one undo step.
    virtual void Finalize(SP_ToolContext& context, VS_Matrix& matrix, bool flipX, bool flipY, bool depth) = 0;
    virtual void FinalizePivotMove(SP_ToolContext&) {}
    virtual bool IsInInteractiveMode() = 0;
    // The preview of one pointer move: matrix is the transformation in
    // world space since the press.
    virtual void ApplyTransform(SP_ToolContext& context, VS_Matrix& matrix, bool flipX, bool flipY, bool depth,
                                bool skewOnly) = 0;
    virtual void MovePivot(const VS_Vector&) {}
    virtual void SetDefaultColor(VS_CanvasObjBuilder* builder, CGraphicOps& ops);
    // With a complex command: the recording pass of Finalize; without: a preview.
    virtual void ApplyTransform(SP_ToolContext& context, VS_Matrix& matrix, bool flipX, bool flipY, bool depth,
                                UT_ComplexCommand* complex, bool skewOnly) = 0;
};
