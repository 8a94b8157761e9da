// The edit commands of the scene tool manager: copy, cut, paste and paste
// special of motion points and of whole elements.
#include "scenetools/manager/SP_ScenePlanningToolManager.h"

#include "core/settings/RM_CursorManagerInterface.h"
#include "core/settings/UT_ConfigStrings.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_PegLevelBase.h"
#include "gui/commands/GUT_CmdUI.h"
#include "motion/C3DFunction.h"
#include "scenetools/DC_SceneCommandSupport.h"
#include "scenetools/clipboard/SP_CopyPaste.h"
#include "scenetools/clipboard/SP_SplinePointClipboard.h"
#include "scenetools/clipboard/SP_SplinePointPaste.h"
#include "scenetools/clipboard/TL_PasteSpecialDlgIntr.h"
#include "scenetools/tools/SP_CanvasTool.h"
#include "scenetools/tools/SP_ToolContext.h"
#include "views/canvas/CPasteSpecialDlgIntr.h"

#include <memory>

namespace {

// Callers keep the result in a local, so it is released when their scope ends. It is null when
// there is no cursor manager, which callers need not check.
std::unique_ptr<GUT_WaitCursorInterface> waitCursor()
{
    RM_CursorManagerInterface* cursors = RM_CursorManagerInterface::m_instance;
    return cursors ? cursors->SetWaitCursor() : nullptr;
}

// The configured text is used when the settings exist; otherwise the fallback goes through
// translation, so the menu item still has a label.
UT_String configured(UT_ConfigStrings::StringConfig_t key, const char* fallback)
{
    UT_ConfigStrings* strings = UT_Config<UT_ConfigStrings>::GetInstance();
    return strings ? strings->GetTranslatedConfigString(key) : DC_SceneCommand::Translate(fallback);
}

void show(GUT_CmdUI* cmd, bool enabled, const UT_String& text)
{
    if (!cmd)
        return;
    cmd->SetEnabled(enabled);
    cmd->SetText(text);
}

// The selected motion point and its path, when there is one.
C3DFunctionPoint* selectedPoint(AS_PegLevelBase* peg, C3DFunction** path = nullptr)
{
    // The path is reported even when no point is selected, because updateCut needs it to count the
    // points. A negative index means no selected point and gives null without asking the path.
    C3DFunction* p = peg ? peg->GetPegMotionPath() : nullptr;
    if (path)
        *path = p;
    const int index = AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex();
    return p && index >= 0 ? p->GetFunctionPoint(static_cast<short>(index)) : nullptr;
}

} // namespace

// Tests the kind of selection and that a peg is current, not that the point itself still exists.
// MakeInfo makes that last check when the point is copied.
bool SP_ScenePlanningToolManager::IsMotionPointSelected() const
{
    return AS_GlobalCellIteratorObservable.GetSelectionType() == AS_CellIterator::kSplinePoint &&
           AS_GlobalCellIteratorObservable.GetCurrentPegLevelBasePtr() != nullptr;
}

bool SP_ScenePlanningToolManager::CopyMotionPoint()
{
    AS_PegLevelBase* peg = AS_GlobalCellIteratorObservable.GetCurrentPegLevelBasePtr();
    SP_SplinePointClipboardInfo info;
    // The order matters: the selection test also proves the peg non-null, and only then is it
    // dereferenced. When either test fails, Put is not reached and the clipboard keeps what it
    // had.
    if (!IsMotionPointSelected() ||
        !SP_SplinePointClipboard::MakeInfo(*peg, AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex(), info))
        return false;
    return SP_SplinePointClipboard::Put(info);
}

// A selected motion point takes precedence over the element that holds it. updateCopy tests in the
// same order, so its label names what this will copy.
void SP_ScenePlanningToolManager::copy()
{
    if (IsMotionPointSelected()) {
        auto wait = waitCursor();
        CopyMotionPoint();
        return;
    }
    m_copyPaste->Copy();
}

void SP_ScenePlanningToolManager::updateCopy(GUT_CmdUI* cmd)
{
    if (IsMotionPointSelected())
        show(cmd, true, DC_SceneCommand::Translate("&Copy Point"));
    else if (m_copyPaste->CanCopy())
        show(cmd, true, configured(UT_ConfigStrings::kCopyCell, "&Copy Cell"));
    else
        show(cmd, false, DC_SceneCommand::Translate("&Copy"));
}

void SP_ScenePlanningToolManager::cut()
{
    if (IsMotionPointSelected()) {
        auto wait = waitCursor();
        // The copy has to come first, while the selected point still exists to be read. copy()
        // repeats the selection test and so takes its point branch here.
        copy();
        // The first and last points stay: the tool refuses to delete them.
        PerformDelete(true);
        return;
    }
    m_copyPaste->Cut();
}

void SP_ScenePlanningToolManager::updateCut(GUT_CmdUI* cmd)
{
    if (IsMotionPointSelected()) {
        C3DFunction* path = nullptr;
        selectedPoint(AS_GlobalCellIteratorObservable.GetCurrentPegLevelBasePtr(), &path);
        const int index = AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex();
        // Only interior points can be cut. With five points, indexes 1 to 3 pass and the ends, 0
        // and 4, do not. The cast to int keeps the subtraction signed, so an empty list gives -1
        // rather than a huge value.
        if (path && index > 0 && index < static_cast<int>(path->GetPointList().size()) - 1) {
            show(cmd, true, DC_SceneCommand::Translate("Cu&t Point"));
            return;
        }
    }
    if (m_copyPaste->CanCut())
        show(cmd, true, configured(UT_ConfigStrings::kCutCell, "Cu&t Cell"));
    else
        show(cmd, false, DC_SceneCommand::Translate("Cu&t"));
}

// What the clipboard holds decides the route, not what is selected: a motion point there goes to
// the chosen tool, anything else to the element paste. The views are redrawn whether or not
// something was pasted.
void SP_ScenePlanningToolManager::paste()
{
    if (SP_SplinePointClipboard::IsAvailable())
        PerformPastePoint(nullptr);
    else
        m_copyPaste->Paste(false, nullptr, true);
    InvalidateAllViews();
}

void SP_ScenePlanningToolManager::updatePaste(GUT_CmdUI* cmd)
{
    if (SP_SplinePointClipboard::IsAvailable()) {
        // A point on the clipboard that the tool cannot take disables the command; it does not
        // fall back to pasting cells, because paste() would not either.
        if (m_selectedTool && m_selectedTool->CanPerformPastePoint())
            show(cmd, true, DC_SceneCommand::Translate("&Paste Point"));
        else
            show(cmd, false, DC_SceneCommand::Translate("&Paste"));
    } else if (m_copyPaste->CanPaste()) {
        show(cmd, true, configured(UT_ConfigStrings::kPasteCell, "&Paste Cell"));
    } else {
        show(cmd, false, DC_SceneCommand::Translate("&Paste"));
    }
}

// The dialog's type selects the kind of paste. A timeline dialog pastes elements, and a
// CPasteSpecialDlgIntr pastes a point using its answers. Without a dialog, or with one of another
// type, the cast result is null and the point is pasted with the tool's own settings.
void SP_ScenePlanningToolManager::OnEditPasteSpecial(UT_Dialog* dialog)
{
    if (!dialog)
        PerformPastePoint(nullptr);
    else if (auto* timeline = dynamic_cast<TL_PasteSpecialDlgIntr*>(dialog))
        m_copyPaste->Paste(true, timeline, true);
    else
        PerformPastePoint(dynamic_cast<CPasteSpecialDlgIntr*>(dialog));
    InvalidateAllViews();
}

void SP_ScenePlanningToolManager::OnUpdateEditPasteSpecial(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    if (SP_SplinePointClipboard::IsAvailable())
        cmd->SetEnabled(m_selectedTool && m_selectedTool->CanPerformPastePoint());
    else
        cmd->SetEnabled(m_copyPaste->CanPaste());
}

void SP_ScenePlanningToolManager::OnEditPasteSpecialAgain()
{
    // Without a remembered mode there is nothing to repeat (and no dialog).
    if (!m_copyPaste->HasRememberedMode())
        return;
    // The null dialog makes Paste reuse the remembered mode instead of asking.
    m_copyPaste->Paste(true, nullptr, true);
    InvalidateAllViews();
}

void SP_ScenePlanningToolManager::OnUpdateEditPasteSpecialAgain(GUT_CmdUI* cmd)
{
    // Both conditions are needed: the mode outlives the clipboard contents it was chosen for, and
    // new contents may arrive before any mode was chosen.
    if (cmd)
        cmd->SetEnabled(m_copyPaste->CanPaste() && m_copyPaste->HasRememberedMode());
}

// Settles the paste settings first, then reads the clipboard, and finally lets the tool apply the
// point. Reading after the dialog closes means the point pasted is the one on the clipboard at
// that moment. False covers a missing tool, a cancelled dialog and an empty or refused clipboard,
// as well as the tool's own refusal.
bool SP_ScenePlanningToolManager::PerformPastePoint(CPasteSpecialDlgIntr* dialog)
{
    // The tool the user chose pastes, also while an override is current.
    SP_CanvasTool* tool = m_selectedTool;
    if (!tool)
        return false;
    SP_SplinePointPasteSpec spec;
    if (dialog) {
        AS_PegLevelBase* peg = AS_GlobalCellIteratorObservable.GetCurrentPegLevelBasePtr();
        C3DFunctionPoint* point = selectedPoint(peg);
        // The dialog gets the address of the local spec, which has to stay in scope until Exec
        // returns. With no selected point, the locked-in-time flag is passed as false.
        dialog->SetPars(&spec, peg, point && point->GetLockedInTime());
        // Only a result of 1 counts as acceptance; any other value ends the paste before the
        // clipboard is read.
        if (dialog->Exec() != 1)
            return false;
    } else {
        tool->GetPasteSpecs(spec);
    }
    SP_SplinePointClipboardInfo info;
    UT_String error;
    // An absent item ends quietly, whereas a damaged one shows the reason that Decode wrote into
    // error.
    switch (SP_SplinePointClipboard::Get(info, error)) {
    case SP_SplinePointClipboard::kNoItem:
        return false;
    case SP_SplinePointClipboard::kRefused:
        UT_ErrorMessage(error);
        return false;
    case SP_SplinePointClipboard::kRead:
        break;
    }
    // The third argument tells the tool whether the spec comes from a dialog or from its own
    // defaults.
    return tool->PerformPastePoint(*m_toolData.context, info, dialog != nullptr, spec);
}

// This and the four methods after it add the manager's project and forward to SP_SplinePointPaste.
// Each passes on the caller's complex command, so one paste can gather several properties in the
// same command.
bool SP_ScenePlanningToolManager::PastePointMotion(UT_ComplexCommand* command, const C3DPoint& position,
                                                   SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg,
                                                   C3DFunctionPoint* point)
{
    return SP_SplinePointPaste::Motion(m_project, command, position, spec, peg, point);
}

bool SP_ScenePlanningToolManager::PastePointMotionProperties(UT_ComplexCommand* command,
                                                             const SP_SplinePointClipboardInfo& info,
                                                             SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg,
                                                             C3DFunctionPoint* point)
{
    return SP_SplinePointPaste::MotionProperties(m_project, command, info, spec, peg, point);
}

bool SP_ScenePlanningToolManager::PastePointPivot(UT_ComplexCommand* command, const C3DPoint& pivot,
                                                  SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg,
                                                  C3DFunctionPoint* point)
{
    return SP_SplinePointPaste::Pivot(m_project, command, pivot, spec, peg, point);
}

bool SP_ScenePlanningToolManager::PastePointRotation(UT_ComplexCommand* command, float angle,
                                                     SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg,
                                                     C3DFunctionPoint* point)
{
    return SP_SplinePointPaste::Rotation(m_project, command, angle, spec, peg, point);
}

bool SP_ScenePlanningToolManager::PastePointScale(UT_ComplexCommand* command, float horizontal, float vertical,
                                                  SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg,
                                                  C3DFunctionPoint* point)
{
    return SP_SplinePointPaste::Scale(m_project, command, horizontal, vertical, spec, peg, point);
}
