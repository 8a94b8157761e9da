// The Drawing menu's commands on the selection of the current vector
// drawing: flips and quarter turns placed about the selection's centre, the
// stacking-order moves, merging layers, grouping and ungrouping. The
// selection operations record each as one undo step; bitmap, sound and
// media elements have no vector context, so nothing runs there.
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "edittools/operations/DT_SelectionUtil.h"
#include "edittools/selection/DT_DrawingSelection.h"
#include "edittools/selection/DT_Selection.h"
#include "gui/commands/GUT_CmdUI.h"
#include "vector/geometry/GR_Geometry.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"

#include <QCoreApplication>

#include <cmath>
#include <memory>

namespace {

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("DT_DrawingToolManager", text)); }

// An undo mark closed however the scope ends: the operation's several
// captures become one step under the label.
class MarkScope {
public:
    MarkScope(UT_UndoRedoManager* undo, UT_String label) : m_undo(undo), m_label(std::move(label))
    {
        if (m_undo)
            m_undo->OpenUndoMark();
    }
    ~MarkScope()
    {
        if (m_undo)
            m_undo->CloseUndoMark(m_label);
    }
    MarkScope(const MarkScope&) = delete;
    MarkScope& operator=(const MarkScope&) = delete;

private:
    UT_UndoRedoManager* m_undo;
    UT_String m_label;
};

// Held for the length of a long merge.
std::unique_ptr<GUT_WaitCursorInterface> WaitCursor()
{
    RM_CursorManagerInterface* cursors = RM_CursorManagerInterface::m_instance;
    return cursors ? cursors->SetWaitCursor() : nullptr;
}

} // namespace

DT_VectorToolContext* DT_DrawingToolManager::currentVectorContext() const
{
    return dynamic_cast<DT_VectorToolContext*>(GetCurrentToolContext());
}

bool DT_DrawingToolManager::selectionTransformable()
{
    if (IsSelectionEmpty() || IsLocked())
        return false;
    const CDrawTool* tool = GetToolForFeature(CDrawTool::kOwnsSelection);
    return tool && tool->IsSupportingFeature(CDrawTool::kTransformations);
}

void DT_DrawingToolManager::transformSelection(const GR_Matrix2x3& base, const UT_String& label)
{
    DT_VectorToolContext* context = currentVectorContext();
    if (!context || IsLocked())
        return;
    const GR_Matrix2x3 m = DT_SelectionUtil::BuildSelectionTransformationMatrix(*m_selection, base);
    MarkScope mark(context->GetUndoManager(), label);
    DT_SelectionUtil::TransformSelection(*context, *m_selection, m, true, label);
}

// ---------------------------------------------------------------- flips and turns

void DT_DrawingToolManager::OnFlipHorizontal()
{
    transformSelection(GR_Matrix2x3::CreateScale(GR_Vector2d(-1.0, 1.0)), Tr("Flip Horizontal"));
}

void DT_DrawingToolManager::OnFlipVertical()
{
    transformSelection(GR_Matrix2x3::CreateScale(GR_Vector2d(1.0, -1.0)), Tr("Flip Vertical"));
}

void DT_DrawingToolManager::OnRotate90CounterClockwise()
{
    transformSelection(GR_Matrix2x3::CreateRotate(M_PI / 2.0), Tr("Rotate 90\u00b0 CCW"));
}

void DT_DrawingToolManager::OnRotate180()
{
    transformSelection(GR_Matrix2x3::CreateRotate(M_PI), Tr("Rotate 180\u00b0"));
}

void DT_DrawingToolManager::OnRotate90Clockwise()
{
    transformSelection(GR_Matrix2x3::CreateRotate(3.0 * M_PI / 2.0), Tr("Rotate 90\u00b0 CW"));
}

void DT_DrawingToolManager::OnUpdateTransformSelectionCmd(GUT_CmdUI* cmd)
{
    cmd->SetEnabled(selectionTransformable());
}

void DT_DrawingToolManager::OnUpdateFlipHorizontal(GUT_CmdUI* cmd) { OnUpdateTransformSelectionCmd(cmd); }
void DT_DrawingToolManager::OnUpdateFlipVertical(GUT_CmdUI* cmd) { OnUpdateTransformSelectionCmd(cmd); }
void DT_DrawingToolManager::OnUpdateRotate90CounterClockwise(GUT_CmdUI* cmd) { OnUpdateTransformSelectionCmd(cmd); }
void DT_DrawingToolManager::OnUpdateRotate180(GUT_CmdUI* cmd) { OnUpdateTransformSelectionCmd(cmd); }
void DT_DrawingToolManager::OnUpdateRotate90Clockwise(GUT_CmdUI* cmd) { OnUpdateTransformSelectionCmd(cmd); }

// ---------------------------------------------------------------- stacking order

void DT_DrawingToolManager::OnSendToFront()
{
    if (DT_VectorToolContext* context = currentVectorContext())
        DT_SelectionUtil::SendToFront(*context, *m_selection);
}

void DT_DrawingToolManager::OnSendToBack()
{
    if (DT_VectorToolContext* context = currentVectorContext())
        DT_SelectionUtil::SendToBack(*context, *m_selection);
}

void DT_DrawingToolManager::OnSendUpOneLayer()
{
    if (DT_VectorToolContext* context = currentVectorContext())
        DT_SelectionUtil::UpOneLayer(*context, *m_selection);
}

void DT_DrawingToolManager::OnSendDownOneLayer()
{
    if (DT_VectorToolContext* context = currentVectorContext())
        DT_SelectionUtil::DownOneLayer(*context, *m_selection);
}

void DT_DrawingToolManager::OnUpdateSendToFront(GUT_CmdUI* cmd)
{
    cmd->SetEnabled(!m_playback && selectionTransformable());
}

void DT_DrawingToolManager::OnUpdateSendToBack(GUT_CmdUI* cmd)
{
    cmd->SetEnabled(!m_playback && selectionTransformable());
}

void DT_DrawingToolManager::OnUpdateSendUpOneLayer(GUT_CmdUI* cmd) { OnUpdateTransformSelectionCmd(cmd); }
void DT_DrawingToolManager::OnUpdateSendDownOneLayer(GUT_CmdUI* cmd) { OnUpdateTransformSelectionCmd(cmd); }

// ---------------------------------------------------------------- merging layers

void DT_DrawingToolManager::OnMergeXLayersTo1()
{
    DT_VectorToolContext* context = currentVectorContext();
    if (!context)
        return;
    std::unique_ptr<GUT_WaitCursorInterface> wait = WaitCursor();
    DT_SelectionUtil::MergeSelectionIntoOneLayer(*context, *m_selection);
    InvalidateView();
}

void DT_DrawingToolManager::OnMergeXLayersToN()
{
    DT_VectorToolContext* context = currentVectorContext();
    if (!context)
        return;
    std::unique_ptr<GUT_WaitCursorInterface> wait = WaitCursor();
    DT_SelectionUtil::MergeSelectionIntoNLayer(*context, *m_selection);
    InvalidateView();
}

void DT_DrawingToolManager::OnUpdateMergeXLayersTo1(GUT_CmdUI* cmd) { OnUpdateTransformSelectionCmd(cmd); }
void DT_DrawingToolManager::OnUpdateMergeXLayersToN(GUT_CmdUI* cmd) { OnUpdateTransformSelectionCmd(cmd); }

// ---------------------------------------------------------------- groups

void DT_DrawingToolManager::OnGroupSelection()
{
    if (DT_VectorToolContext* context = currentVectorContext())
        DT_SelectionUtil::Group(*context, *m_selection);
}

void DT_DrawingToolManager::OnUnGroupSelection()
{
    if (DT_VectorToolContext* context = currentVectorContext())
        DT_SelectionUtil::Ungroup(*context, *m_selection);
}

void DT_DrawingToolManager::OnUpdateGroupSelection(GUT_CmdUI* cmd)
{
    bool enabled = false;
    if (currentVectorContext()) {
        const DT_DrawingSelection& zones = m_selection->GetPaintedZoneSelection();
        const CDrawTool* tool = GetToolForFeature(CDrawTool::kOwnsSelection);
        // Text groups only with text, art only with art.
        const bool art = zones.HasContour() || zones.HasLineStyle();
        const bool text = zones.HasText();
        enabled = (zones.CountPrimaryObjects() > 1 || zones.CountPrimaryTextObjects() > 1) && tool &&
                  tool->IsSupportingFeature(CDrawTool::kTransformations) && (text != art);
    }
    cmd->SetEnabled(enabled);
}

void DT_DrawingToolManager::OnUpdateUnGroupSelection(GUT_CmdUI* cmd)
{
    cmd->SetEnabled(currentVectorContext() && m_selection->GetPaintedZoneSelection().DetermineIfHasGroups());
}
