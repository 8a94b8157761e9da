// The application's commands that move the global cursor: frame by frame,
// drawing by drawing, to the first and last frame, in steps of three frames,
// and from element to element in the timeline and the exposure sheet. The
// application is the last receiver of the command chain, so they work from
// any window. Every refusal is silent and leaves the cursor as it was.
#include "app/shell/MainApplication.h"

#include "app/document/VZSDocument.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "gui/commands/GUT_CmdUI.h"

#include <algorithm>

namespace {

AS_CellIteratorObservable& Cursor()
{
    return AS_GlobalCellIteratorObservable;
}

// The frame commands stop at the scene's last visible frame instead of the
// frame limit when the product says so.
bool BoundedByScene()
{
    return UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kBool51_FrameNavigationBoundedByScene);
}

// The big steps move this many frames.
constexpr int kBigStep = 3;

} // namespace

namespace {

// A drawing gesture in progress in the drawing view holds the cursor.
bool DrawingToolInUse(const MainApplication& app)
{
    VZSEditorEnvironmentInterface* env = app.DrawingEnvironment();
    DT_DrawingToolManagerInterface* tools = env ? env->GetDrawingToolManager() : nullptr;
    return tools != nullptr && tools->ToolInUse();
}

// The three steps every move ends with: the selection collapsed to the new
// cell when asked, the timeline's title, and the notice on the cursor
// channel (state 2 after a collapse, else 0). With the application as
// sender its own observer is not called.
void FinishMove(MainApplication& app, bool collapse, AS_CellIteratorObserverInterface* sender)
{
    if (collapse)
        Cursor().SetSelectionToCurrentPos();
    app.UpdateTimelineTitle();
    AS_CellIteratorObserverData data(collapse ? AS_CellIteratorObserverData::SelectionChanged
                                              : AS_CellIteratorObserverData::FrameMoved);
    data.m_value = -1;
    Cursor().UpdateAllObserver(sender, data);
}

} // namespace

void MainApplication::OnGlobalNextFrame()
{
    if (!GetWorkingDoc() || DrawingToolInUse(*this))
        return;
    const bool hadSelection = !Cursor().IsEmptySelection();
    // Not clipped to the scene: the update slot bounds it by the frame limit.
    if (!Cursor().NextFrameUnbounded())
        return;
    FinishMove(*this, hadSelection, this);
}

void MainApplication::OnUpdateGlobalNextFrame(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    const int frame = Cursor().GetCurrentFrame();
    if (BoundedByScene())
        cmd->SetEnabled(frame != Cursor().GetMaxVisibleRange());
    else
        cmd->SetEnabled(frame + 1 < UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kInt1_MaxFrameCount));
}

void MainApplication::OnGlobalPrevFrame()
{
    if (!GetWorkingDoc() || DrawingToolInUse(*this))
        return;
    const bool hadSelection = !Cursor().IsEmptySelection();
    if (!Cursor().PreviousFrameUnbounded())
        return;
    FinishMove(*this, hadSelection, this);
}

void MainApplication::OnUpdateGlobalPrevFrame(GUT_CmdUI* cmd)
{
    // Nothing comes before the first frame, bounded or not.
    if (cmd)
        cmd->SetEnabled(GetWorkingDoc() != nullptr && Cursor().GetCurrentFrame() > 0);
}

void MainApplication::OnGlobalNextDrawing()
{
    if (!GetWorkingDoc() || DrawingToolInUse(*this))
        return;
    // Only a single cell at the position follows the cursor; a larger
    // selection stays as it is.
    const bool single = Cursor().IsOneCellSelection() && Cursor().IsAtTopLeft();
    if (!Cursor().NextDrawingUnbounded())
        return;
    FinishMove(*this, single, this);
}

// The drawing moves are tried on a copy of the cursor: enabled only when
// there is another drawing to go to in the current element.
void MainApplication::OnUpdateGlobalNextDrawing(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    AS_CellIterator probe(Cursor());
    cmd->SetEnabled(GetWorkingDoc() != nullptr && probe.NextDrawingUnbounded());
}

void MainApplication::OnGlobalPrevDrawing()
{
    if (!GetWorkingDoc() || DrawingToolInUse(*this))
        return;
    const bool single = Cursor().IsOneCellSelection() && Cursor().IsAtTopLeft();
    if (!Cursor().PreviousDrawingUnbounded())
        return;
    FinishMove(*this, single, this);
}

void MainApplication::OnUpdateGlobalPrevDrawing(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    AS_CellIterator probe(Cursor());
    cmd->SetEnabled(GetWorkingDoc() != nullptr && probe.PreviousDrawingUnbounded());
}

void MainApplication::OnFirstFrame()
{
    const bool hadSelection = !Cursor().IsEmptySelection();
    Cursor().SetCurrentFrame(0);
    FinishMove(*this, hadSelection, nullptr);
}

void MainApplication::OnUpdateFirstFrame(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(Cursor().GetCurrentFrame() != 0);
}

void MainApplication::OnLastFrame()
{
    const bool hadSelection = !Cursor().IsEmptySelection();
    if (!Cursor().LastDrawableFrame())
        return;
    FinishMove(*this, hadSelection, nullptr);
}

void MainApplication::OnUpdateLastFrame(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(Cursor().GetCurrentFrame() != Cursor().GetMaxVisibleRange());
}

void MainApplication::OnNextFrameBigStep()
{
    const int frame = Cursor().GetCurrentFrame();
    const int last = Cursor().GetMaxVisibleRange();
    if (frame == last)
        return;
    const bool hadSelection = !Cursor().IsEmptySelection();
    // From beyond the last visible frame the step goes back to it.
    Cursor().SetCurrentFrame(std::min(frame + kBigStep, last));
    FinishMove(*this, hadSelection, nullptr);
}

void MainApplication::OnUpdateNextFrameBigStep(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(GetWorkingDoc() != nullptr && Cursor().GetCurrentFrame() != Cursor().GetMaxVisibleRange());
}

void MainApplication::OnPreviousFrameBigStep()
{
    const int frame = Cursor().GetCurrentFrame();
    if (frame == 0)
        return;
    const bool hadSelection = !Cursor().IsEmptySelection();
    Cursor().SetCurrentFrame(std::max(frame - kBigStep, 0));
    FinishMove(*this, hadSelection, nullptr);
}

void MainApplication::OnUpdatePreviousFrameBigStep(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(GetWorkingDoc() != nullptr && Cursor().GetCurrentFrame() > 0);
}

void MainApplication::OnGlobalNextLevel()
{
    if (!GetWorkingDoc() || DrawingToolInUse(*this) || !m_timeline)
        return;
    if (TL_WebVorlLayerListInterface* layers = m_timeline->GetLayerList())
        layers->NextLevel();
}

void MainApplication::OnGlobalPrevLevel()
{
    if (!GetWorkingDoc() || DrawingToolInUse(*this) || !m_timeline)
        return;
    if (TL_WebVorlLayerListInterface* layers = m_timeline->GetLayerList())
        layers->PreviousLevel();
}

// The element moves follow the timeline's selection: enabled while it
// has an element to go to.
void MainApplication::OnUpdateGlobalNextLevel(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    TL_WebVorlLayerListInterface* layers = m_timeline ? m_timeline->GetLayerList() : nullptr;
    cmd->SetEnabled(GetWorkingDoc() != nullptr && layers != nullptr && layers->CanStepLevel(true));
}

void MainApplication::OnUpdateGlobalPrevLevel(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    TL_WebVorlLayerListInterface* layers = m_timeline ? m_timeline->GetLayerList() : nullptr;
    cmd->SetEnabled(GetWorkingDoc() != nullptr && layers != nullptr && layers->CanStepLevel(false));
}

void MainApplication::OnGlobalNextDopeSheetLevel()
{
    CDopeSheetViewInterface* sheet = DopeSheetView();
    if (!GetWorkingDoc() || !sheet || DrawingToolInUse(*this))
        return;
    sheet->NextLevel();
}

void MainApplication::OnGlobalPrevDopeSheetLevel()
{
    CDopeSheetViewInterface* sheet = DopeSheetView();
    if (!GetWorkingDoc() || !sheet || DrawingToolInUse(*this))
        return;
    sheet->PreviousLevel();
}

// The column moves, as the exposure sheet makes them, on a copy of the
// cursor in the sheet's columns.
void MainApplication::OnUpdateGlobalNextDopeSheetLevel(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    AS_DopeSheetCellIterator probe(Cursor());
    cmd->SetEnabled(GetWorkingDoc() != nullptr && DopeSheetView() != nullptr && probe.NextLevelUnbounded());
}

void MainApplication::OnUpdateGlobalPrevDopeSheetLevel(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    AS_DopeSheetCellIterator probe(Cursor());
    cmd->SetEnabled(GetWorkingDoc() != nullptr && DopeSheetView() != nullptr && probe.PreviousLevelUnbounded());
}
