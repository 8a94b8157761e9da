// The scene menu and toolbar commands of the scene tool manager beyond the
// tool choice and the clipboard: display toggles, the current camera,
// delete, motion-point navigation, flips and keyframes.
#include "scenetools/manager/SP_ScenePlanningToolManager.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/commands/GUT_CmdUI.h"
#include "motion/C3DFunction.h"
#include "motion/CFunctionBase.h"
#include "render/CCanvas.h"
#include "scenetools/DC_UpdateElementCommand.h"
#include "scenetools/DC_UpdatePegCommand.h"
#include "scenetools/SP_Keyframe.h"
#include "scenetools/manager/TL_TimelineCommHandlerQTIntr.h"
#include "scenetools/motion/SP_CanvasControlPointTool.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "scenetools/transform/SP_CanvasTransformTool.h"

#include <QCoreApplication>

#include <cmath>
#include <exception>
#include <memory>

namespace {

// The first argument is the translation context. Texts are looked up under it, so changing it
// would lose the existing translations.
UT_String Tr(const char* text)
{
    return UT_String(QCoreApplication::translate("SP_ScenePlanningToolManager", text));
}

AS_CellIterator& Cells() { return AS_GlobalCellIteratorObservable; }

bool MotionPointSelected() { return Cells().GetSelectionType() == AS_CellIterator::kSplinePoint; }

// A missing peg or path counts as zero points, so callers can compare indices without a null check
// of their own.
int PointCount(AS_PegLevelBase* peg)
{
    C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
    return path ? path->GetPointCount() : 0;
}

// A command raising must not reach the event loop: the user is told.
template <class F>
void Guarded(F&& run)
{
    // Only what derives from std::exception is caught. Control then returns to the caller, so code
    // after a Guarded call runs after a failure too; PerformDelete and addKeyframe repaint that
    // way.
    try {
        run();
    } catch (const std::exception& error) {
        UT_ErrorMessage(UT_String(error.what()));
    }
}

bool IsKind(const AS_DopeSheetLevelObj* level, std::initializer_list<int32_t> kinds)
{
    // Null matches no kind, so the result of a lookup can be passed in directly.
    if (!level)
        return false;
    const int32_t kind = level->GetLevelType().Get();
    for (int32_t k : kinds)
        if (k == kind)
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------- display toggles

void SP_ScenePlanningToolManager::toggleSetting(bool (SPO_SettingsMgr::*get)() const,
                                                void (SPO_SettingsMgr::*set)(bool), bool repaint)
{
    // The getter and the setter have to belong to the same setting, since the new value is the
    // negation of what the getter returns. Without settings the command does nothing.
    if (!m_settings)
        return;
    (m_settings->*set)(!(m_settings->*get)());
    if (repaint)
        InvalidateAllViews();
}

void SP_ScenePlanningToolManager::updateShowHide(GUT_CmdUI* cmd, bool on, const char* name, const char* whenOn,
                                                 const char* whenOff) const
{
    if (!cmd)
        return;
    cmd->SetCheck(on, false);
    // The text names what the next click will do, so a setting that is on shows whenOn, such as
    // "Hide %S". The strings from Tr are temporaries that last until this statement ends; keeping
    // their c_str pointers in variables first would leave those dangling.
    cmd->SetText(UT_FormatMessage(Tr(on ? whenOn : whenOff).c_str(), Tr(name).c_str()));
}

void SP_ScenePlanningToolManager::OnShowAllPegs()
{
    toggleSetting(&SPO_SettingsMgr::DisplayAllPegs, &SPO_SettingsMgr::SetDisplayAllPegs, true);
}

void SP_ScenePlanningToolManager::OnUpdateShowAllPegs(GUT_CmdUI* cmd)
{
    // This item keeps its text and shows its state by the check alone; without settings it is
    // unchecked.
    if (cmd)
        cmd->SetCheck(m_settings && m_settings->DisplayAllPegs(), true);
}

void SP_ScenePlanningToolManager::OnShowPivotPath()
{
    toggleSetting(&SPO_SettingsMgr::DisplayPivotPath, &SPO_SettingsMgr::SetDisplayPivotPath, true);
}

void SP_ScenePlanningToolManager::OnUpdateShowPivotPath(GUT_CmdUI* cmd)
{
    updateShowHide(cmd, m_settings && m_settings->DisplayPivotPath(), "&Pivot Path", "Hide %S", "Show %S");
}

void SP_ScenePlanningToolManager::OnShowPegGhosts()
{
    toggleSetting(&SPO_SettingsMgr::DisplayPegGhosts, &SPO_SettingsMgr::SetDisplayPegGhosts, true);
}

void SP_ScenePlanningToolManager::OnUpdateShowPegGhosts(GUT_CmdUI* cmd)
{
    updateShowHide(cmd, m_settings && m_settings->DisplayPegGhosts(), "Peg &Ghosts", "Hide %S", "Show %S");
}

void SP_ScenePlanningToolManager::OnShowElementsArms()
{
    toggleSetting(&SPO_SettingsMgr::ShowElementArms, &SPO_SettingsMgr::SetShowElementArms, true);
}

void SP_ScenePlanningToolManager::OnUpdateShowElementsArms(GUT_CmdUI* cmd)
{
    updateShowHide(cmd, m_settings && m_settings->ShowElementArms(), "&Elements Arms", "Hide %S", "Show %S");
}

void SP_ScenePlanningToolManager::OnShowPivotPathMenu() { OnShowPivotPath(); }

void SP_ScenePlanningToolManager::OnUpdateShowPivotPathMenu(GUT_CmdUI* cmd)
{
    // The shared handler sets the text and also the check, so the check has to be cleared after it
    // and not before. In the menu the wording alone then shows the state. The other two menu
    // variants below work the same way.
    OnUpdateShowPivotPath(cmd);
    if (cmd)
        cmd->SetCheck(false, false);
}

void SP_ScenePlanningToolManager::OnShowPegGhostsMenu() { OnShowPegGhosts(); }

void SP_ScenePlanningToolManager::OnUpdateShowPegGhostsMenu(GUT_CmdUI* cmd)
{
    OnUpdateShowPegGhosts(cmd);
    if (cmd)
        cmd->SetCheck(false, false);
}

void SP_ScenePlanningToolManager::OnShowElementsArmsMenu() { OnShowElementsArms(); }

void SP_ScenePlanningToolManager::OnUpdateShowElementsArmsMenu(GUT_CmdUI* cmd)
{
    OnUpdateShowElementsArms(cmd);
    if (cmd)
        cmd->SetCheck(false, false);
}

void SP_ScenePlanningToolManager::OnShowFrames()
{
    toggleSetting(&SPO_SettingsMgr::DisplayPegTicks, &SPO_SettingsMgr::SetDisplayPegTicks, true);
}

void SP_ScenePlanningToolManager::OnUpdateShowFrames(GUT_CmdUI* cmd)
{
    updateShowHide(cmd, m_settings && m_settings->DisplayPegTicks(), "&Frame Markers", "Hide %S", "Show %S");
}

void SP_ScenePlanningToolManager::OnDisableAllEffects()
{
    toggleSetting(&SPO_SettingsMgr::DisableAllEffects, &SPO_SettingsMgr::SetDisableAllEffects, true);
}

void SP_ScenePlanningToolManager::OnUpdateDisableAllEffects(GUT_CmdUI* cmd)
{
    // The setting is a negative one: while it is on the effects are disabled, so the text offers
    // to enable them.
    updateShowHide(cmd, m_settings && m_settings->DisableAllEffects(), "&All Effects", "Enable %S", "Disable %S");
}

void SP_ScenePlanningToolManager::OnPegOnlyMode()
{
    // The views read the mode at their next paint; nothing to repaint now.
    toggleSetting(&SPO_SettingsMgr::IsPegOnlyMode, &SPO_SettingsMgr::SetPegOnlyMode, false);
}

void SP_ScenePlanningToolManager::OnUpdatePegOnlyMode(GUT_CmdUI* cmd)
{
    updateShowHide(cmd, m_settings && m_settings->IsPegOnlyMode(), "&Peg-Only Mode", "Turn Off %S", "Turn On %S");
}

// ---------------------------------------------------------------- camera

namespace {

// Returns the scene's current camera unless it is the default one. Null covers a missing project,
// scene or camera as well, so the command and its update handler share one test and cannot
// disagree.
AS_DopeSheetLevelObj* OtherCurrentCamera(CAnimationSetObj* project)
{
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    AS_DopeSheetLevelObj* camera = scene ? scene->GetCurrentCamera() : nullptr;
    return camera && camera != scene->GetDefaultCamera() ? camera : nullptr;
}

} // namespace

void SP_ScenePlanningToolManager::OnSelectCurrentCamera()
{
    AS_DopeSheetLevelObj* camera = OtherCurrentCamera(m_project);
    if (!camera)
        return;
    Cells().SetSelection(camera);
    // The selection has to be in place before this call, which announces it.
    NotifyForNewSelection();
}

void SP_ScenePlanningToolManager::OnUpdateSelectCurrentCamera(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(OtherCurrentCamera(m_project) != nullptr);
}

// ---------------------------------------------------------------- delete

bool SP_ScenePlanningToolManager::IsDeletePossible() const
{
    if (!MotionPointSelected())
        return false;
    // With four points the indices 1 and 2 can be deleted; with two or fewer points, or no path,
    // none can.
    const int index = Cells().GetSelectedSplinePointIndex();
    // The two ends hold the path's range: they stay.
    return index > 0 && index < PointCount(Cells().GetCurrentPegLevelBasePtr()) - 1;
}

void SP_ScenePlanningToolManager::PerformDelete(bool cut)
{
    // A selected motion point is handled here alone: even if the motion-point tool is not found,
    // control does not fall through to the timeline, which would delete something else.
    if (MotionPointSelected()) {
        if (auto* tool = dynamic_cast<SP_CanvasControlPointTool*>(GetTool(kMotionPoints)))
            Guarded([&] { tool->DeleteControlPoint(*m_toolData.context, cut); });
        InvalidateAllViews();
        return;
    }
    // Whole selected levels are not deleted by this command. OnUpdateClear makes the same
    // exception.
    if (Cells().IsWholeLevelsSelection())
        return;
    // The cut flag matters only to the motion-point tool; the timeline handler is called without
    // it.
    if (m_timelineHandler)
        Guarded([&] { m_timelineHandler->OnDelete(); });
}

void SP_ScenePlanningToolManager::OnClear() { PerformDelete(false); }

void SP_ScenePlanningToolManager::OnUpdateClear(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    // The tests follow the order of PerformDelete: motion point first, then the timeline unless
    // whole levels are selected. Change both together, or the item may be enabled for a command
    // that does nothing.
    bool possible = false;
    if (MotionPointSelected())
        possible = IsDeletePossible();
    else if (!Cells().IsWholeLevelsSelection() && m_timelineHandler)
        possible = m_timelineHandler->IsDeletePossible();
    cmd->SetEnabled(possible);
    cmd->SetText(possible ? Tr("&Delete Point") : Tr("&Delete"));
}

void SP_ScenePlanningToolManager::OnDeleteSplinePoint()
{
    // Without this test, PerformDelete would go on to the timeline when no motion point is
    // selected.
    if (MotionPointSelected())
        PerformDelete(false);
}

void SP_ScenePlanningToolManager::OnUpdateDeleteSplinePoint(GUT_CmdUI* cmd)
{
    // IsDeletePossible adds the rule that the two ends of the path stay, so the item is disabled
    // on the first and the last point.
    if (cmd)
        cmd->SetEnabled(MotionPointSelected() && IsDeletePossible());
}

// ---------------------------------------------------------------- motion-point navigation

void SP_ScenePlanningToolManager::NavigateSplinePoints(int step)
{
    // Moves the selection along the motion path by step. With a point selected the step is
    // relative to it; otherwise a forward step enters the path at its first point and a backward
    // step at its last. For five points that is index 0 or 4, and a step of +1 from index 4 is
    // refused because 5 is not below the count.
    AS_PegLevelBase* peg = Cells().GetCurrentPegLevelBasePtr();
    if (step == 0 || !peg)
        return;
    AS_DopeSheetLevelObj* level = Cells().GetCurrentLevelPtr();
    const int count = PointCount(peg);
    if (MotionPointSelected()) {
        // A step past either end (a command run without its update) stays.
        const int next = Cells().GetSelectedSplinePointIndex() + step;
        if (next >= 0 && next < count)
            Cells().SelectSplinePoint(level, next);
    } else if (count > 0) {
        Cells().SelectSplinePoint(level, step > 0 ? 0 : count - 1);
    }
    // Observers are notified even when the selection stayed where it was, at an end or on an empty
    // path.
    AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
    data.m_value = -1;
    AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
}

void SP_ScenePlanningToolManager::OnNextSplinePoint() { NavigateSplinePoints(+1); }
void SP_ScenePlanningToolManager::OnPreviousSplinePoint() { NavigateSplinePoints(-1); }

void SP_ScenePlanningToolManager::OnUpdateNextSplinePoint(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    const uint32_t type = Cells().GetSelectionType();
    AS_PegLevelBase* peg = Cells().GetCurrentPegLevelBasePtr();
    // A selected drawing or peg level enables the item without a look at its path, since the first
    // step enters the path. If the path has no points, the command then selects nothing. With a
    // point selected, there must be another one after it.
    cmd->SetEnabled(type == AS_CellIterator::kDrawingLevel || type == AS_CellIterator::kPegLevel ||
                    (type == AS_CellIterator::kSplinePoint && peg &&
                     Cells().GetSelectedSplinePointIndex() < PointCount(peg) - 1));
}

void SP_ScenePlanningToolManager::OnUpdatePreviousSplinePoint(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    const uint32_t type = Cells().GetSelectionType();
    // Index 0 has no predecessor. No point count is needed here, unlike for the next point.
    cmd->SetEnabled(type == AS_CellIterator::kDrawingLevel || type == AS_CellIterator::kPegLevel ||
                    (type == AS_CellIterator::kSplinePoint && Cells().GetSelectedSplinePointIndex() > 0));
}

// ---------------------------------------------------------------- flips

bool SP_ScenePlanningToolManager::flipWithTransformTool(bool horizontal, bool vertical)
{
    // An override tool standing in for the transform tool flips nothing.
    auto* tool = dynamic_cast<SP_CanvasTransformTool*>(m_currentTool);
    if (!tool)
        return false;
    // A failure inside the tool is reported by Guarded, and the function still returns true: the
    // result says that the transform tool took the request, not that the flip succeeded.
    Guarded([&] { tool->FlipSelection(*m_toolData.context, horizontal, vertical); });
    InvalidateAllViews();
    return true;
}

// Flips a peg at the current frame by keying the negated scale there. The change is made on a copy
// of the scale function, which a command then installs, and that command's reverse becomes the
// undo step. Other keys keep their values, so only this frame's key is mirrored.
void SP_ScenePlanningToolManager::flipPeg(bool vertical)
{
    auto* peg = dynamic_cast<AS_PegLevelBase*>(Cells().GetCurrentPegLevelPtr());
    UT_UndoRedoManager* undo = m_project ? m_project->GetUndoRedoManager() : nullptr;
    CDopeSheetObj* scene = m_project ? m_project->GetCurrentDopeSheet() : nullptr;
    // Without a peg the function is null as well, so the test below covers both cases before peg
    // is used.
    CFunctionBase* function = peg ? (vertical ? peg->GetPegScaleNS() : peg->GetPegScaleEW()) : nullptr;
    if (!function || !undo || !scene)
        return;
    const int frame = Cells().GetCurrentFrame();
    const double value = vertical ? peg->GetPegScaleNSValueAt(frame) : peg->GetPegScaleEWValueAt(frame);
    // Keys are counted from the peg's start. With a start of 10 and a duration of 5, frame 14 is
    // relative frame 4, and 4 + 1 makes it the last frame.
    const int relative = frame - peg->GetStartFrame();
    const bool lastFrame = relative + 1 == peg->GetPegDuration();

    std::unique_ptr<CFunctionBase> copy(function->Duplicate(true));
    // An existing key is changed in place, so no second key arises on the frame. Otherwise a new
    // one is added: a scale that evaluates to 0.5 here gets a key of -0.5.
    if (copy->IsKeyPoint(relative)) {
        double v = -value;
        double f = relative;
        copy->MovePoint(copy->GetKeyPointNumber(relative), v, f);
    } else {
        const PR_Preferences* prefs = PR_Preferences::GetInstance();
        copy->AddPoint(prefs && prefs->m_useLinearSpline, prefs && prefs->m_createConstantKeyFrame, relative, -value,
                       true);
    }
    DC_UpdatePegCommand::stPegData_t data;
    // Up to this point the unique_ptr frees the copy if an edit throws. After release it no longer
    // owns the function, which goes on through data to the command.
    data.function = copy.release();
    data.noSnap = lastFrame;
    DC_UpdatePegCommand command(m_project, peg->GetLevelId(),
                                vertical ? DC_UpdatePegCommand::ePegScaleNSFunction
                                         : DC_UpdatePegCommand::ePegScaleEWFunction,
                                data, scene->GetDopeSheetId());
    // The command is executed directly rather than through the manager, because its reverse has to
    // be joined with a second command into one undo step.
    UT_Command* reverse = command.Execute();
    // Without a reverse there is nothing to undo, so no step is added.
    if (!reverse)
        return;
    auto step = std::make_unique<UT_ComplexCommand>();
    step->AddCommand(reverse);
    // This runs after the new function is in place. Its command, if it returns one, joins the same
    // step, so a single undo takes back both changes.
    if (UT_Command* widened = DC_UpdatePegCommand::fixPegStartNDuration(peg, relative, m_project))
        step->AddCommand(widened);
    undo->AddUndo(step.release(), Tr(vertical ? "Flip Vertical" : "Flip Horizontal"));
    InvalidateAllViews();
}

void SP_ScenePlanningToolManager::OnElementFlipVertical()
{
    Guarded([&] {
        // A current element is flipped by its own command, whatever tool is active. The returns in
        // here leave only the lambda.
        if (AS_BaseLevelElement* element = Cells().GetCurrentBaseLevelElementPtr()) {
            CDopeSheetObj* scene = m_project ? m_project->GetCurrentDopeSheet() : nullptr;
            if (!scene)
                return;
            DC_UpdateElementCommand command(m_project, element->GetLevelId(),
                                            DC_UpdateElementCommand::eElementFlipVertical, {},
                                            scene->GetDopeSheetId());
            m_project->GetUndoRedoManager()->ExecuteCommand(&command, command.GetLabel());
            InvalidateAllViews();
            return;
        }
        // The transform tool mirrors its selection only when every selected
        // level moves with a peg: a peg, or an element right under one.
        bool pegsOnly = true;
        AS_SPCompositionOrder* order = Cells().GetCompositionOrder();
        for (int index : Cells().GetAbsoluteSelection().GetLevels()) {
            AS_DopeSheetLevelObj* level = order ? order->GetLevelVisiblePtr(Cells().GetSelectionGroup(), index)
                                                : nullptr;
            // A level that cannot be found is null and counts as neither kind, so it clears
            // pegsOnly. The element test comes first in underPeg for a reason: without an order
            // the level is null, and GetParent is not reached.
            const bool peg = IsKind(level, {AS_DopeSheetLevelType::kPeg});
            const bool underPeg = dynamic_cast<AS_BaseLevelElement*>(level) &&
                                  IsKind(order->GetParent(level), {AS_DopeSheetLevelType::kPeg});
            if (!peg && !underPeg)
                pegsOnly = false;
        }
        // If an override tool is current, flipWithTransformTool returns false and nothing is
        // flipped; there is no fallback to flipPeg. A mixed selection, or any other tool, flips
        // the current peg alone.
        if ((m_currentToolNumber == kTransform || m_currentToolNumber == kStaticTransform) && pegsOnly) {
            flipWithTransformTool(false, true);
            return;
        }
        flipPeg(true);
    });
}

void SP_ScenePlanningToolManager::OnElementFlipHorizontal()
{
    Guarded([&] {
        if (AS_BaseLevelElement* element = Cells().GetCurrentBaseLevelElementPtr()) {
            CDopeSheetObj* scene = m_project ? m_project->GetCurrentDopeSheet() : nullptr;
            if (!scene)
                return;
            DC_UpdateElementCommand command(m_project, element->GetLevelId(),
                                            DC_UpdateElementCommand::eElementFlipHorizontal, {},
                                            scene->GetDopeSheetId());
            m_project->GetUndoRedoManager()->ExecuteCommand(&command, command.GetLabel());
            InvalidateAllViews();
            return;
        }
        // The tool number alone decides here; the selected levels are not examined as they are for
        // the vertical flip.
        if (m_currentToolNumber != kTransform && m_currentToolNumber != kStaticTransform)
            flipPeg(false);
        else
            flipWithTransformTool(true, false);
    });
}

void SP_ScenePlanningToolManager::updateFlip(GUT_CmdUI* cmd) const
{
    if (!cmd)
        return;
    AS_DopeSheetLevelObj* level = Cells().GetCurrentLevelPtr();
    bool enabled = false;
    // These kinds can be flipped under any tool, so neither the tool nor the canvas is checked for
    // them.
    if (IsKind(level, {AS_DopeSheetLevelType::kVectorDrawing, AS_DopeSheetLevelType::kBitmap,
                       AS_DopeSheetLevelType::kMediaLink, AS_DopeSheetLevelType::kPage})) {
        enabled = true;
    } else if (Cells().GetCurrentPegLevelPtr()) {
        const SP_ToolContext& context = *m_toolData.context;
        // Under a transform tool a peg is flipped by that tool, so a canvas must be present. Under
        // other tools flipPeg works on the function directly and needs none.
        enabled = (m_currentToolNumber != kTransform && m_currentToolNumber != kStaticTransform) ||
                  (context.m_canvas && context.m_canvas->GetCanvas());
    }
    cmd->SetEnabled(enabled);
}

void SP_ScenePlanningToolManager::OnUpdateElementFlipVertical(GUT_CmdUI* cmd) { updateFlip(cmd); }
void SP_ScenePlanningToolManager::OnUpdateElementFlipHorizontal(GUT_CmdUI* cmd) { updateFlip(cmd); }

// ---------------------------------------------------------------- keyframes

namespace {

// What the current tool keys.
struct KeyedParts {
    bool motion = false, rotation = false, scale = false, skew = false;
    bool Any() const { return motion || rotation || scale || skew; }
};

KeyedParts PartsKeyedBy(int tool)
{
    using T = SP_ScenePlanningToolManager;
    // Select and transform key all four parts, while the motion-point, rotate, scale and skew
    // tools key one each. With any other tool, such as the static transform, every flag stays
    // false and Any() turns the keyframe commands off.
    KeyedParts parts;
    parts.motion = tool == T::kSelect || tool == T::kTransform || tool == T::kMotionPoints;
    parts.rotation = tool == T::kSelect || tool == T::kTransform || tool == T::kRotate;
    parts.scale = tool == T::kSelect || tool == T::kTransform || tool == T::kScale;
    parts.skew = tool == T::kSelect || tool == T::kTransform || tool == T::kSkew;
    return parts;
}

} // namespace

// Finds the scene frame to key. This is the current frame unless the tool keys motion and a motion
// point is selected. The result is false only when that point is free in time or cannot be found.
bool SP_ScenePlanningToolManager::keyframeFrame(bool motion, int& frame) const
{
    frame = Cells().GetCurrentFrame();
    if (!motion || !MotionPointSelected())
        return true;
    // A point locked in time keys its own frame; a free point none.
    AS_PegLevelBase* peg = Cells().GetCurrentPegLevelBasePtr();
    C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
    // The index is checked against the path before the narrowing to short, so an index left over
    // from a longer path gives a null point.
    const int index = Cells().GetSelectedSplinePointIndex();
    C3DFunctionPoint* point =
        path && index >= 0 && index < path->GetPointCount() ? path->GetFunctionPoint(static_cast<short>(index))
                                                             : nullptr;
    if (!point || !point->GetLockedInTime())
        return false;
    // A point's frame may be fractional and is counted from the peg's start: 4.7 on a peg starting
    // at 10 gives scene frame 14.
    frame = static_cast<int>(std::trunc(point->GetFrame())) + peg->GetStartFrame();
    return true;
}

bool SP_ScenePlanningToolManager::keyframePossible(bool before, bool after) const
{
    const KeyedParts parts = PartsKeyedBy(m_currentToolNumber);
    int frame = 0;
    // The order matters: frame is filled in by keyframeFrame, and the comparisons with the peg's
    // range below rely on it.
    if (!m_project || !parts.Any() || !keyframeFrame(parts.motion, frame))
        return false;
    AS_PegLevelBase* peg = Cells().GetCurrentPegLevelBasePtr();
    if (!peg || !Cells().GetCurrentLevelPtr())
        return false;
    // A key holds the value on a side only where the element has frames on
    // that side: on its only frame there is nothing to key.
    return (before && frame > peg->GetStartFrame()) || (after && frame < peg->LastPegFrame());
}

void SP_ScenePlanningToolManager::addKeyframe(bool before, bool after)
{
    // A tool that keys nothing ends here, before any frame or level is looked up.
    const KeyedParts parts = PartsKeyedBy(m_currentToolNumber);
    if (!parts.Any())
        return;
    int frame = 0;
    if (!keyframeFrame(parts.motion, frame))
        return;
    AS_DopeSheetLevelObj* level = Cells().GetCurrentLevelPtr();
    AS_SPCompositionOrder* order = Cells().GetCompositionOrder();
    UT_UndoRedoManager* undo = m_project ? m_project->GetUndoRedoManager() : nullptr;
    if (!level || !order || !undo)
        return;
    // AddKeyFrame takes the level as an index in the composition order, not as an id or a pointer.
    const int index = order->GetIdxFromLevelId(level->GetLevelId());
    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    Guarded([&] {
        // A null result adds no undo step. If the call throws, Guarded reports it and again
        // nothing is added; the views are repainted in either case.
        if (UT_ComplexCommand* command =
                SP_Keyframe::AddKeyFrame(frame, index, false, before, after, parts.motion, parts.rotation,
                                         parts.scale, parts.skew, false, false,
                                         prefs && prefs->m_createConstantKeyFrame))
            undo->AddUndo(command, Tr("Add Keyframe"));
    });
    InvalidateAllViews();
}

void SP_ScenePlanningToolManager::OnAddLeftKeyframe() { addKeyframe(true, false); }
void SP_ScenePlanningToolManager::OnAddRightKeyframe() { addKeyframe(false, true); }
void SP_ScenePlanningToolManager::OnAddBothKeyframe() { addKeyframe(true, true); }

void SP_ScenePlanningToolManager::OnUpdateAddLeftKeyframe(GUT_CmdUI* cmd)
{
    // Keying to the left needs frames before the key: on a peg from 5 to 20 this is disabled at
    // frame 5 and enabled from 6 on.
    if (cmd)
        cmd->SetEnabled(keyframePossible(true, false));
}

void SP_ScenePlanningToolManager::OnUpdateAddRightKeyframe(GUT_CmdUI* cmd)
{
    // Keying to the right is the mirror case: on that peg it is enabled at frame 5 and disabled at
    // 20.
    if (cmd)
        cmd->SetEnabled(keyframePossible(false, true));
}

void SP_ScenePlanningToolManager::OnUpdateAddBothKeyframe(GUT_CmdUI* cmd)
{
    // One side with frames is enough, because keyframePossible joins the two tests with an or. The
    // item is therefore enabled at both ends of the peg and disabled only if the peg has no other
    // frame on either side.
    if (cmd)
        cmd->SetEnabled(keyframePossible(true, true));
}
