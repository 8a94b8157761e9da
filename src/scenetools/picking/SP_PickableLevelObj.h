#pragma once
// The kinds of things a click or a hover in a scene view can find: the scene
// renderers draw every pickable thing once more in its own index colour and
// register one of these for it (through SP_PickableLevelObjFactoryImpl).
//
// Priorities: motion-path points and frame points 3, pegs 2, the rest 1; a
// wide pick keeps a neighbour only when its priority is strictly higher.

#include "render/scene/SP_PickableLevelObjFactoryInterface.h"
#include "scenetools/picking/SP_PickableObject.h"

class AS_BaseLevelElement;
class AS_CameraLevelObj;
class AS_DopeSheetLevelObj;
class AS_EffectLevel;
class AS_PegLevelBase;
class SP_CanvasTool;

class SP_PickableLevelObj : public SP_PickableObject {
public:
    virtual AS_DopeSheetLevelObj* GetLevelObj() = 0;
};

class SP_PickableBaseLevelObj : public SP_PickableLevelObj {
public:
    explicit SP_PickableBaseLevelObj(AS_BaseLevelElement* element) : m_element(element) {}
    void PerformSelection(SP_CanvasTool* tool) override;
    int GetHoverCursor(SP_CanvasTool* tool) override;
    AS_DopeSheetLevelObj* GetLevelObj() override;
    AS_BaseLevelElement* GetElement() const { return m_element; }

private:
    AS_BaseLevelElement* m_element; // not owned
};

class SP_PickablePegLevelObj : public SP_PickableLevelObj {
public:
    SP_PickablePegLevelObj(AS_DopeSheetLevelObj* peg, bool onPivotPath) : m_peg(peg), m_onPivotPath(onPivotPath) {}
    void PerformSelection(SP_CanvasTool* tool) override;
    int GetHoverCursor(SP_CanvasTool* tool) override;
    int GetPickingPriority() const override { return 2; }
    AS_DopeSheetLevelObj* GetLevelObj() override { return m_peg; }
    bool IsOnPivotPath() const { return m_onPivotPath; }

private:
    AS_DopeSheetLevelObj* m_peg; // not owned
    bool m_onPivotPath;
};

class SP_PickableCameraLevelObj : public SP_PickableLevelObj {
public:
    explicit SP_PickableCameraLevelObj(AS_CameraLevelObj* camera) : m_camera(camera) {}
    void PerformSelection(SP_CanvasTool* tool) override;
    int GetHoverCursor(SP_CanvasTool* tool) override;
    AS_DopeSheetLevelObj* GetLevelObj() override;
    AS_CameraLevelObj* GetCamera() const { return m_camera; }

private:
    AS_CameraLevelObj* m_camera; // not owned
};

class SP_PickableEffectLevelObj : public SP_PickableLevelObj {
public:
    explicit SP_PickableEffectLevelObj(AS_EffectLevel* effect) : m_effect(effect) {}
    void PerformSelection(SP_CanvasTool* tool) override;
    int GetHoverCursor(SP_CanvasTool* tool) override;
    AS_DopeSheetLevelObj* GetLevelObj() override;
    AS_EffectLevel* GetEffect() const { return m_effect; }

private:
    AS_EffectLevel* m_effect; // not owned
};

// A tool's handle (a number the tool gave when it drew it); the value rides
// along unread by the selection.
class SP_PickableHandle : public SP_PickableObject {
public:
    SP_PickableHandle(int handle, double value) : m_handle(handle), m_value(value) {}
    void PerformSelection(SP_CanvasTool* tool) override;
    int GetHoverCursor(SP_CanvasTool* tool) override;
    int GetHandle() const { return m_handle; }
    double GetValue() const { return m_value; }

private:
    int m_handle;
    double m_value;
};

// A key point of a peg's motion path.
class SP_PickableSplinePointObj : public SP_PickableObject {
public:
    SP_PickableSplinePointObj(AS_DopeSheetLevelObj* peg, int point) : m_peg(peg), m_point(point) {}
    void PerformSelection(SP_CanvasTool* tool) override;
    int GetHoverCursor(SP_CanvasTool* tool) override;
    int GetPickingPriority() const override { return 3; }
    AS_DopeSheetLevelObj* GetPeg() const { return m_peg; }
    int GetPoint() const { return m_point; }

private:
    AS_DopeSheetLevelObj* m_peg; // not owned
    int m_point;
};

// A frame marker of a motion path (frame -2: the current frame's marker);
// with an element it stands for that element's ghost of the path.
class SP_PickableFramePointObj : public SP_PickableObject {
public:
    SP_PickableFramePointObj(AS_DopeSheetLevelObj* peg, int frame, AS_BaseLevelElement* element);
    void PerformSelection(SP_CanvasTool* tool) override;
    int GetHoverCursor(SP_CanvasTool* tool) override;
    int GetPickingPriority() const override { return 3; }
    AS_DopeSheetLevelObj* GetPeg() const { return m_peg; }
    AS_PegLevelBase* GetPegBase() const { return m_pegBase; }
    int GetFrame() const { return m_frame; }
    AS_BaseLevelElement* GetElement() const { return m_element; }

private:
    AS_DopeSheetLevelObj* m_peg;    // not owned
    AS_PegLevelBase* m_pegBase;     // the peg's motion part, or null
    int m_frame;
    AS_BaseLevelElement* m_element; // not owned, may be null
};

// A ghost of a motion path drawn through one of the peg's elements: only the
// select tool takes it; any other tool ignores it and shows the arrow.
class SP_PickableGhostSpline : public SP_PickableObject {
public:
    SP_PickableGhostSpline(AS_DopeSheetLevelObj* peg, AS_BaseLevelElement* element) : m_peg(peg), m_element(element)
    {
    }
    void PerformSelection(SP_CanvasTool* tool) override;
    int GetHoverCursor(SP_CanvasTool* tool) override;
    AS_DopeSheetLevelObj* GetPeg() const { return m_peg; }
    AS_BaseLevelElement* GetElement() const { return m_element; }

    // Tells the select tool from the others; the select tool installs it
    // when its library part loads (until then no tool takes ghosts).
    using SelectToolTest = bool (*)(const SP_CanvasTool* tool);
    static void SetSelectToolTest(SelectToolTest test) { s_isSelectTool = test; }
    static SelectToolTest GetSelectToolTest() { return s_isSelectTool; }
    static bool IsSelectTool(const SP_CanvasTool* tool) { return tool && s_isSelectTool && s_isSelectTool(tool); }

private:
    AS_DopeSheetLevelObj* m_peg;    // not owned
    AS_BaseLevelElement* m_element; // not owned
    static inline SelectToolTest s_isSelectTool = nullptr;
};

// The pickable factory of the scene renderers; one instance, made at load,
// installs itself as SP_PickableLevelObjFactoryInterface::_instance.
class SP_PickableLevelObjFactoryImpl : public SP_PickableLevelObjFactoryInterface {
public:
    SP_PickableLevelObjFactoryImpl();
    ~SP_PickableLevelObjFactoryImpl() override;
    // Elements (vector, bitmap, media link, page), pegs, cameras and effects;
    // null for sounds, parameter groups and anything else.
    GR_PickableObj* GetPickableDSLevelObj(AS_DopeSheetLevelObj* level, bool onPivotPath) override;
    GR_PickableObj* GetPickableGhostSpline(AS_DopeSheetLevelObj* peg, AS_BaseLevelElement* element) override;
    GR_PickableObj* GetPickableSplinePointObj(AS_DopeSheetLevelObj* peg, int point) override;
    GR_PickableObj* GetPickableFramePointObj(AS_DopeSheetLevelObj* peg, int frame) override;
    GR_PickableObj* GetPickableHandle(int handle, double value) override;

    // The instance made at load.
    static SP_PickableLevelObjFactoryImpl& Instance();
};
