#pragma once
// The drag preview of the scale tool on a peg or an element. A scale handle
// writes horizontal and vertical scale keys at the current frame; the pivot
// handle moves the scaling pivot (an element's own, or the peg's pivot
// path). Finalize records one step: "Scale Peg" (both scale functions, in
// one undo mark), "Move Pivot Point" or "Move Scaling Pivot".

#include "scenetools/commands/DC_InteractiveCommand.h"

#include "motion/C3DFunction.h"

class AS_DopeSheetLevelObj;
class AS_PegLevelBase;
class C3DFunction;
class CFunctionBase;
class UT_ComplexCommand;

// The base the scale tool talks to; its scale operations do nothing.
class DC_InteractiveScaleCommand : public DC_InteractiveCommand {
public:
    // Handles 0, 1 and 2 scale; 3 is the pivot.
    enum { kPivotHandle = 3 };

    explicit DC_InteractiveScaleCommand(SPO_SettingsMgr* settings);
    ~DC_InteractiveScaleCommand() override;

    void SetSelectedHandle(int handle) override { selectedHandle = handle; }
    int GetSelectedHandle() const { return selectedHandle; }

    // The absolute scale values the tool computed for frame, vertical first.
    virtual void Scale(double vertical, double horizontal, int frame);
    // point is in the level's coordinates.
    virtual void MovePivot(VS_Vector& point, int frame);
    virtual AS_DopeSheetLevelObj* GetLevelObj() { return nullptr; }

    // Whether Shift is held now (the pivot then moves or adds only the key at
    // the frame); tests put a double in.
    static bool (*s_shiftHeld)();
    static bool ShiftHeld();

protected:
    int selectedHandle = -1;
};

class DC_InteractiveScalePegCommand : public DC_InteractiveScaleCommand {
public:
    DC_InteractiveScalePegCommand(SPO_SettingsMgr* settings, AS_DopeSheetLevelObj* level);
    // Frees the captures and the step a drag never finalised left behind; the
    // document keeps the previewed state.
    ~DC_InteractiveScalePegCommand() override;

    void Initialize(CAnimationSetObj* project, AS_DopeSheetLevelObj* level) override;
    void Finalize(SP_ToolContext& context) override;
    void SetSelectedHandle(int handle) override { DC_InteractiveScaleCommand::SetSelectedHandle(handle); }

    void Scale(double vertical, double horizontal, int frame) override;
    void MovePivot(VS_Vector& point, int frame) override;
    AS_DopeSheetLevelObj* GetLevelObj() override { return level; }

    // A preview found the current frame to be the peg's last.
    bool IsLastFrame() const { return lastFrame; }
    // The step under construction (the range widening so far), or null.
    const UT_ComplexCommand* GetUndoStep() const { return undoStep; }

private:
    void freeCaptures();
    AS_PegLevelBase* peg() const;

    AS_DopeSheetLevelObj* level = nullptr;
    CFunctionBase* scaleEWCopy = nullptr;
    CFunctionBase* scaleNSCopy = nullptr;
    C3DFunction* pivotCopy = nullptr;
    bool lastFrame = false;
    C3DPoint savedScalingPivot;
    UT_ComplexCommand* undoStep = nullptr;
};
