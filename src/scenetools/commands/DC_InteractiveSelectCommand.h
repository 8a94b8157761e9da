#pragma once
// The drag previews of the select and motion-point tools: an element, a
// peg, a peg ghost, a camera (its position or field of view), a point of a
// peg's motion path, or a level's own motion-path key. The tool computes
// each new position from startPosition and the pointer's travel and calls
// ChangePosition. A drag that changed nothing records nothing.

#include "scenetools/commands/DC_InteractiveCommand.h"

#include "motion/C3DFunction.h"

class AS_BaseLevelElement;
class AS_CameraLevelObj;
class AS_DopeSheetLevelObj;
class AS_PegLevelBase;
class CFunctionBase;
class UT_ComplexCommand;

class DC_InteractiveSelectCommand : public DC_InteractiveCommand {
public:
    explicit DC_InteractiveSelectCommand(SPO_SettingsMgr* settings);
    ~DC_InteractiveSelectCommand() override;

    // The preview: the dragged thing's new position.
    virtual void ChangePosition(const C3DPoint& point);
    // Whether the tool may move along the front-back axis.
    virtual bool CanMoveFB() { return true; }

    const C3DPoint& GetStartPosition() const { return startPosition; }
    const C3DPoint& GetStartGhost() const { return startGhost; }
    // Set by the select tool after Initialize: Alt held and no ghost picked.
    void SetAltDrag(bool on) { altDrag = on; }
    bool IsAltDrag() const { return altDrag; }
    bool HasChanged() const { return changed; }
    bool IsNoKeyAtStart() const { return noKeyAtStart; }
    bool IsKeyAdded() const { return keyAdded; }

protected:
    C3DPoint startPosition;
    C3DPoint startGhost;
    bool altDrag = false;
    bool changed = false;
    bool noKeyAtStart = false;
    bool keyAdded = false;
    // The captured offsets or camera position in full precision, which the
    // float startPosition cannot hold: putting them back gives the press's
    // bytes exactly.
    double startOffsets[3] = {0, 0, 0};
};

// An element's offsets; "Move Drawing" restores the offsets and the ghost.
class DC_InteractiveSelectElementCommand : public DC_InteractiveSelectCommand {
public:
    explicit DC_InteractiveSelectElementCommand(SPO_SettingsMgr* settings);

    void Initialize(CAnimationSetObj* project, AS_DopeSheetLevelObj* level) override;
    void ChangePosition(const C3DPoint& point) override;
    void Finalize(SP_ToolContext& context) override;

    AS_BaseLevelElement* GetElement() const { return element; }

private:
    AS_BaseLevelElement* element = nullptr;
};

// A peg's offsets, or through a picked ghost: the ghost inside the element's
// box ("Move Peg Ghost"), or with moveElement the element under its ghost.
class DC_InteractiveSelectPegCommand : public DC_InteractiveSelectCommand {
public:
    DC_InteractiveSelectPegCommand(SPO_SettingsMgr* settings, bool moveElement, AS_BaseLevelElement* ghostElement);

    void Initialize(CAnimationSetObj* project, AS_DopeSheetLevelObj* level) override;
    void ChangePosition(const C3DPoint& point) override;
    void Finalize(SP_ToolContext& context) override;

    AS_PegLevelBase* GetPeg() const { return peg; }
    AS_BaseLevelElement* GetGhostElement() const { return ghostElement; }
    bool IsMoveElement() const { return moveElement; }
    const C3DPoint& GetGhostOffset() const { return ghostOffset; }

private:
    AS_DopeSheetLevelObj* level = nullptr;
    AS_PegLevelBase* peg = nullptr;
    AS_BaseLevelElement* ghostElement = nullptr;
    bool moveElement = false;
    C3DPoint ghostOffset;
    C3DPoint elementStartGhost;
};

// A camera's position ("Move Camera") or, from handle 0, its field of view
// ("Change FOV").
class DC_InteractiveSelectCameraCommand : public DC_InteractiveSelectCommand {
public:
    explicit DC_InteractiveSelectCameraCommand(SPO_SettingsMgr* settings);
    ~DC_InteractiveSelectCameraCommand() override;

    void Initialize(CAnimationSetObj* project, AS_DopeSheetLevelObj* level) override;
    void ChangePosition(const C3DPoint& point) override;
    void Finalize(SP_ToolContext& context) override;
    void SetSelectedHandle(int handle) override;
    bool CanMoveFB() override { return !fovMode; }

    // The preview of the field-of-view handle, in degrees.
    virtual void ChangeFOV(double degrees);

    AS_CameraLevelObj* GetCamera() const { return camera; }
    bool IsFOVMode() const { return fovMode; }
    double GetStartFOV() const { return startFOV; }

private:
    AS_CameraLevelObj* camera = nullptr;
    bool fovMode = false;
    CFunctionBase* fovCopy = nullptr;
    double startFOV = 30.0;
};

// A point of a peg's motion path, or (with no point given) its key at the
// current frame, added on the first move when there is none.
class DC_InteractiveSelectSplinePointCommand : public DC_InteractiveSelectCommand {
public:
    DC_InteractiveSelectSplinePointCommand(SPO_SettingsMgr* settings, C3DFunctionPoint* point);
    ~DC_InteractiveSelectSplinePointCommand() override;

    void Initialize(CAnimationSetObj* project, AS_DopeSheetLevelObj* level) override;
    void ChangePosition(const C3DPoint& point) override;
    void Finalize(SP_ToolContext& context) override;

    // The number of the live path's key at the current frame, added (at the
    // path's value there) when there is none.
    virtual int GetKeyFrame();

    int GetPointNumber() const { return pointNumber; }
    const C3DPoint& GetNewPosition() const { return newPosition; }
    AS_PegLevelBase* GetPeg() const { return peg; }
    const UT_ComplexCommand* GetUndoStep() const { return undoStep; }

private:
    void freeCaptures();

    AS_PegLevelBase* peg = nullptr;
    AS_DopeSheetLevelObj* level = nullptr;
    C3DPoint newPosition;
    int pointNumber = -1;
    // The point the last preview moved.
    int movedPoint = -1;
    C3DFunction* pathCopy = nullptr;
    UT_ComplexCommand* undoStep = nullptr;
};

// The motion-point tool: the current level's own motion-path key at the
// frame of construction, moved by the level's travel through its parents.
// A camera has no path: the command then does nothing.
class DC_InteractiveSelectSplinePointByChildCommand : public DC_InteractiveSelectCommand {
public:
    explicit DC_InteractiveSelectSplinePointByChildCommand(SPO_SettingsMgr* settings);
    ~DC_InteractiveSelectSplinePointByChildCommand() override;

    void Initialize(CAnimationSetObj* project, AS_DopeSheetLevelObj* level) override;
    void ChangePosition(const C3DPoint& point) override;
    void Finalize(SP_ToolContext& context) override;

    AS_PegLevelBase* GetPeg() const { return peg; }
    int GetFrame() const { return frame; }
    short GetKeyIndex() const { return keyIndex; }
    bool IsAddKey() const { return addKey; }
    const C3DPoint& GetPathPoint() const { return pathPoint; }
    const C3DPoint& GetNewPoint() const { return newPoint; }
    const UT_ComplexCommand* GetUndoStep() const { return undoStep; }

private:
    void freeCaptures();

    AS_DopeSheetLevelObj* level = nullptr;
    AS_PegLevelBase* peg = nullptr;
    C3DPoint pathPoint;
    C3DPoint newPoint;
    short keyIndex = -1;
    int frame = 0;
    bool addKey = false;
    C3DFunction* pathCopy = nullptr;
    UT_ComplexCommand* undoStep = nullptr;
};
