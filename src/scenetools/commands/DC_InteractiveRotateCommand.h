#pragma once
// The drag preview of the rotate tool (and of the skew tool's pivot): the
// current peg or element is turned by its arm, its pivot is moved by the
// pivot marker, or, with a descendant dragged, the pivot moves so that the
// descendant follows the pointer while the rotation stays. The same command
// draws the rotation gizmo the tool picks its handles from; drawing stores
// the world positions the next move starts from.
//
// Handle ids: 1 the main pivot, 2 the main arm end, 2i + 3 the pivot marker
// and 2i + 4 the arm end of child i (children in the order the gizmo finds
// them). Odd handles move a pivot, even handles rotate.
//
// DC_InteractiveRotateCommand is the base whose rotate operations do
// nothing; the tool keeps a bare one for levels it cannot rotate.

#include "scenetools/commands/DC_InteractiveCommand.h"

#include "motion/C3DFunction.h"

#include <vector>

class AS_PegLevelBase;
class CFunctionBase;

class DC_InteractiveRotateCommand : public DC_InteractiveCommand {
public:
    explicit DC_InteractiveRotateCommand(SPO_SettingsMgr* settings);
    ~DC_InteractiveRotateCommand() override;

    void Initialize(CAnimationSetObj* project, AS_DopeSheetLevelObj* level) override;
    void Finalize(SP_ToolContext& context) override;
    void SetSelectedHandle(int handle) override { selectedHandle = handle; }

    // The whole gizmo (the flag: the level has no pivot-linked parent).
    virtual void Draw(CGraphicOps& ops, bool noPivotLinkedParent);
    // The pivot markers alone.
    virtual void DrawOnlyPivot(CGraphicOps& ops);
    // False when the command cannot work on the level.
    virtual bool SetLevelObj(AS_DopeSheetLevelObj* level);
    // The world point the pointer is lifted to the depth of before MoveHandle.
    virtual VS_Vector GetPivotWorldCoordinates(CGraphicOps& ops);
    // One pointer move in world coordinates (snap: Shift held); returns a point.
    virtual VS_Vector MoveHandle(CGraphicOps& ops, VS_Vector& point, bool snap);
    // A descendant to drag so that the pivot moves (null: none).
    virtual bool SetDraggedElement(AS_PegLevelBase* other);
    virtual bool IsDraggingLevel();

    // True when the level shows at frame (its first to last frame).
    static bool IsVisibleAt(AS_DopeSheetLevelObj* level, int frame);
    // Inverts angle when the level's parent mirrors (x scale times y scale < 0).
    static void AdjustForScaling(int frame, AS_DopeSheetLevelObj* level, double& angle);

    int GetSelectedHandle() const { return selectedHandle; }
    AS_DopeSheetLevelObj* GetLevel() const { return level; }
    void SetPressPoint(float x, float y) { pressPoint[0] = x; pressPoint[1] = y; pressPoint[2] = 0.0f; }
    VS_Vector GetPressPoint() const { return VS_Vector(pressPoint[0], pressPoint[1], pressPoint[2]); }
    void SetDepthLimit(double limit) { depthLimit = limit; }
    double GetDepthLimit() const { return depthLimit; }
    const VS_Vector& GetArmEnd() const { return armEnd; }
    const VS_Vector& GetPivotWorld() const { return pivotWorld; }

protected:
    AS_DopeSheetLevelObj* level = nullptr;
    float pressPoint[3] = {0.0f, 0.0f, 0.0f};
    int selectedHandle = -1;
    VS_Matrix savedModelMatrix;
    VS_Vector armEnd;
    VS_Vector pivotWorld;
    double depthLimit = 0.0;
};

class DC_InteractiveRotatePegCommand : public DC_InteractiveRotateCommand {
public:
    explicit DC_InteractiveRotatePegCommand(SPO_SettingsMgr* settings);
    // Frees the captured copies and the step of a drag never finalised.
    ~DC_InteractiveRotatePegCommand() override;

    void Initialize(CAnimationSetObj* project, AS_DopeSheetLevelObj* level) override;
    void Finalize(SP_ToolContext& context) override;

    void Draw(CGraphicOps& ops, bool noPivotLinkedParent) override;
    void DrawOnlyPivot(CGraphicOps& ops) override;
    bool SetLevelObj(AS_DopeSheetLevelObj* level) override;
    VS_Vector GetPivotWorldCoordinates(CGraphicOps& ops) override;
    VS_Vector MoveHandle(CGraphicOps& ops, VS_Vector& point, bool snap) override;
    bool SetDraggedElement(AS_PegLevelBase* other) override;
    bool IsDraggingLevel() override { return draggingLevel; }

    // Moves the pivot of the level so that the dragged descendant follows
    // the pointer; the rotation and scale stay.
    VS_Vector MovePivotThroughElement(CGraphicOps& ops, VS_Vector& point);

    // The gizmo's parts (world coordinates); the arm's end is returned.
    VS_Vector DrawRotationArmsAndCircle(CGraphicOps& ops, VS_CanvasObjBuilder* builder, VS_Vector& centre,
                                        VS_Vector& handle, double angle);
    void DrawRotationCue(CGraphicOps& ops, VS_CanvasObjBuilder* builder, VS_Vector& centre, VS_Vector& from,
                         VS_Vector& to, double angle, bool flag);
    void DrawRotationCircle(CGraphicOps& ops, VS_CanvasObjBuilder* builder, VS_Vector& centre, double radius,
                            bool lengthened);

    AS_PegLevelBase* GetPeg() const { return peg; }
    const std::vector<VS_Vector>& GetChildArmEnds() const { return childArmEnds; }
    double GetTotalAngle() const { return totalAngle; }
    bool IsLastFrame() const { return lastFrame; }
    bool IsPivotMoved() const { return pivotMoved; }
    // The captures of the drag under way (null outside one).
    const CFunctionBase* GetRotationCopy() const { return rotationCopy; }
    const C3DFunction* GetPivotCopy() const { return pivotCopy; }
    const UT_ComplexCommand* GetUndoStep() const { return undoStep; }

private:
    void freeCaptures();
    // The child entry a handle above 2 names, or null when the children
    // changed since the gizmo was drawn and the entry is gone.
    const VS_Vector* childEntry(int handle) const;

    bool draggingLevel = false;
    AS_PegLevelBase* peg = nullptr;
    bool pivotMoved = false;
    std::vector<VS_Vector> childArmEnds;
    CFunctionBase* rotationCopy = nullptr;
    C3DFunction* pivotCopy = nullptr;
    C3DPoint savedElementPivot;
    double totalAngle = 0.0;
    bool lastFrame = false;
    UT_ComplexCommand* undoStep = nullptr;
};
