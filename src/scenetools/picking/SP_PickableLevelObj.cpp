/*
 * Turns what a scene view finds under the pointer into a tool's selection and hover cursor.
 * PerformPicking asks the current view for the object at a point, lets that object call the
 * selection slot of its own kind on the tool, then has the tool notify. The pickables hold plain
 * pointers or numbers and leave the cursor to the tool, except the ghost path, which decides by
 * itself. The factory makes them for the renderers, which reach it through the static _instance
 * its constructor fills, so Instance() has to run first.
 */
#include "scenetools/picking/SP_PickableLevelObj.h"

#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/AS_PegLevelBase.h"
#include "motion/AS_CameraLevelObj.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "scenetools/tools/SP_CanvasTool.h"

namespace {

// Also what a ghost path shows under a tool that is not the select tool.
constexpr int kArrowCursor = 1;

} // namespace

SP_PickableObject::~SP_PickableObject() = default;

// ---------------------------------------------------------------- picking

void SP_ScenePlanningToolManager::PerformPicking(SP_ToolContext&, SP_CanvasTool* tool, const UT_Point& point,
                                                 bool hover)
{
    // Without a current view, found stays null and takes the same path as a click on empty space.
    CSceneViewInterface* view = GetCurrentView();
    CScenePickableInterface* found = view ? view->PerformPicking(point, hover) : nullptr;
    // The cast gives null both for nothing found and for a pickable of another family; either one
    // empties the selection. hover goes to the view alone and does not hold the selection back.
    if (auto* picked = dynamic_cast<SP_PickableObject*>(found))
        picked->PerformSelection(tool);
    else if (tool)
        tool->SetEmptySelection();
    // Observers hear of the selection also when it was emptied.
    if (tool)
        tool->NotifyForNewSelection();
}

// ---------------------------------------------------------------- levels

void SP_PickableBaseLevelObj::PerformSelection(SP_CanvasTool* tool)
{
    if (tool)
        tool->SetSelectedBaseLevelElement(m_element);
}

int SP_PickableBaseLevelObj::GetHoverCursor(SP_CanvasTool* tool)
{
    return tool ? tool->GetDrawingHoverCursor(m_element) : kArrowCursor;
}

// The body sits here because converting the element pointer to its level base needs the full
// class, which the header merely forward-declares.
AS_DopeSheetLevelObj* SP_PickableBaseLevelObj::GetLevelObj() { return m_element; }

void SP_PickablePegLevelObj::PerformSelection(SP_CanvasTool* tool)
{
    if (tool)
        tool->SetSelectedPeg(m_peg);
}

int SP_PickablePegLevelObj::GetHoverCursor(SP_CanvasTool* tool)
{
    // The pivot-path flag affects the cursor alone; the selection is the same peg either way.
    return tool ? tool->GetPegHoverCursor(m_onPivotPath) : kArrowCursor;
}

void SP_PickableCameraLevelObj::PerformSelection(SP_CanvasTool* tool)
{
    if (tool)
        tool->SetSelectedCamera(m_camera);
}

int SP_PickableCameraLevelObj::GetHoverCursor(SP_CanvasTool* tool)
{
    return tool ? tool->GetCameraHoverCursor() : kArrowCursor;
}

AS_DopeSheetLevelObj* SP_PickableCameraLevelObj::GetLevelObj() { return m_camera; }

void SP_PickableEffectLevelObj::PerformSelection(SP_CanvasTool* tool)
{
    if (tool)
        tool->SetSelectedEffectLevel(m_effect);
}

int SP_PickableEffectLevelObj::GetHoverCursor(SP_CanvasTool* tool)
{
    return tool ? tool->GetEffectHoverCursor() : kArrowCursor;
}

AS_DopeSheetLevelObj* SP_PickableEffectLevelObj::GetLevelObj() { return m_effect; }

// ---------------------------------------------------------------- marks

void SP_PickableHandle::PerformSelection(SP_CanvasTool* tool)
{
    if (tool)
        tool->SetSelectedHandle(m_handle);
}

int SP_PickableHandle::GetHoverCursor(SP_CanvasTool* tool)
{
    return tool ? tool->GetHandleHoverCursor(m_handle) : kArrowCursor;
}

void SP_PickableSplinePointObj::PerformSelection(SP_CanvasTool* tool)
{
    if (tool)
        tool->SetSelectedSplinePoint(m_peg, m_point);
}

int SP_PickableSplinePointObj::GetHoverCursor(SP_CanvasTool* tool)
{
    return tool ? tool->GetSplinePointHoverCursor(m_point) : kArrowCursor;
}

// m_pegBase is a second view of the same level, null when the level is null or has no motion part.
// The selection works with m_peg.
SP_PickableFramePointObj::SP_PickableFramePointObj(AS_DopeSheetLevelObj* peg, int frame, AS_BaseLevelElement* element)
    : m_peg(peg), m_pegBase(dynamic_cast<AS_PegLevelBase*>(peg)), m_frame(frame), m_element(element)
{
}

void SP_PickableFramePointObj::PerformSelection(SP_CanvasTool* tool)
{
    if (!tool)
        return;
    // An element outranks the frame: with one set, m_frame plays no part in the selection.
    if (m_element)
        tool->SetSelectedGhostSpline(m_peg, m_element);
    else
        tool->SetSelectedFramePoint(m_peg, m_frame);
}

int SP_PickableFramePointObj::GetHoverCursor(SP_CanvasTool* tool)
{
    return tool ? tool->GetFramePointHoverCursor(m_frame) : kArrowCursor;
}

void SP_PickableGhostSpline::PerformSelection(SP_CanvasTool* tool)
{
    // Until a test is installed IsSelectTool is false for every tool, so the pick leaves the
    // tool's selection as it was.
    if (IsSelectTool(tool))
        tool->SetSelectedGhostSpline(m_peg, m_element);
}

int SP_PickableGhostSpline::GetHoverCursor(SP_CanvasTool* tool)
{
    // The select tool's drag cursor: a ghost moves its element along the path.
    return IsSelectTool(tool) ? 3 : kArrowCursor;
}

// ---------------------------------------------------------------- factory

SP_PickableLevelObjFactoryImpl::SP_PickableLevelObjFactoryImpl() { _instance = this; }

// Clears the slot just when it still points here, so destroying an older factory does not unhook
// one installed after it.
SP_PickableLevelObjFactoryImpl::~SP_PickableLevelObjFactoryImpl()
{
    if (_instance == this)
        _instance = nullptr;
}

GR_PickableObj* SP_PickableLevelObjFactoryImpl::GetPickableDSLevelObj(AS_DopeSheetLevelObj* level, bool onPivotPath)
{
    if (!level)
        return nullptr;
    switch (int(level->GetLevelType())) {
    case AS_DopeSheetLevelType::kVectorDrawing:
    case AS_DopeSheetLevelType::kBitmap:
    case AS_DopeSheetLevelType::kMediaLink:
    case AS_DopeSheetLevelType::kPage:
        // The type tag alone is not enough: a level whose class does not match its tag gives null
        // instead of a pickable holding a null element.
        if (auto* element = dynamic_cast<AS_BaseLevelElement*>(level))
            return new SP_PickableBaseLevelObj(element);
        return nullptr;
    case AS_DopeSheetLevelType::kPeg:
        // No cast is needed, as the peg pickable stores the plain level pointer.
        return new SP_PickablePegLevelObj(level, onPivotPath);
    case AS_DopeSheetLevelType::kCamera:
        if (auto* camera = dynamic_cast<AS_CameraLevelObj*>(level))
            return new SP_PickableCameraLevelObj(camera);
        return nullptr;
    case AS_DopeSheetLevelType::kEffect:
        if (auto* effect = dynamic_cast<AS_EffectLevel*>(level))
            return new SP_PickableEffectLevelObj(effect);
        return nullptr;
    default:
        // Sounds and parameter groups are never picked.
        return nullptr;
    }
}

GR_PickableObj* SP_PickableLevelObjFactoryImpl::GetPickableGhostSpline(AS_DopeSheetLevelObj* peg,
                                                                     AS_BaseLevelElement* element)
{
    return new SP_PickableGhostSpline(peg, element);
}

GR_PickableObj* SP_PickableLevelObjFactoryImpl::GetPickableSplinePointObj(AS_DopeSheetLevelObj* peg, int point)
{
    return new SP_PickableSplinePointObj(peg, point);
}

GR_PickableObj* SP_PickableLevelObjFactoryImpl::GetPickableFramePointObj(AS_DopeSheetLevelObj* peg, int frame)
{
    // The null element makes it a true frame point, so a pick selects the frame and not a ghost.
    return new SP_PickableFramePointObj(peg, frame, nullptr);
}

GR_PickableObj* SP_PickableLevelObjFactoryImpl::GetPickableHandle(int handle, double value)
{
    return new SP_PickableHandle(handle, value);
}

// The first call builds the factory, whose constructor sets _instance, so a caller may drop the
// result and still have it installed. It is never deleted, so its destructor does not clear the
// slot at exit.
SP_PickableLevelObjFactoryImpl& SP_PickableLevelObjFactoryImpl::Instance()
{
    // Lives for the whole run: the renderers reach it through _instance.
    static SP_PickableLevelObjFactoryImpl* factory = new SP_PickableLevelObjFactoryImpl;
    return *factory;
}
