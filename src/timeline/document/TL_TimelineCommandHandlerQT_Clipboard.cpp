// The command handler's cell clipboard and cell insertion: each slot runs the
// layer list's edit; each update slot enables it by the list's own test.
#include "timeline/document/TL_TimelineCommandHandlerQT.h"

#include "gui/commands/GUT_CmdUI.h"
#include "timeline/document/TL_WebVorlTimeline.h"

namespace {
// Enabled by a test of the list; disabled without a timeline.
template <class Test>
void enableBy(TL_WebVorlTimeline* timeline, GUT_CmdUI* cmdUI, Test test)
{
    // The test is called only with a timeline bound, so the lambdas passed in can use the list
    // without checking. A null cmdUI skips everything, the test included.
    if (cmdUI)
        cmdUI->SetEnabled(timeline && test(timeline->GetWebVorlLayerList()));
}
} // namespace

void TL_TimelineCommandHandlerQT::OnDelete()
{
    if (m_timeline)
        m_timeline->GetWebVorlLayerList().DeleteCells();
}

void TL_TimelineCommandHandlerQT::OnUpdateDelete(GUT_CmdUI* cmdUI)
{
    // The lambda takes the list as const, so an update slot cannot edit cells while it only asks
    // whether the command is possible.
    enableBy(m_timeline, cmdUI, [](const TL_WebVorlLayerList& list) { return list.IsDeleteCellsPossible(); });
}

void TL_TimelineCommandHandlerQT::OnCut()
{
    // The flag tells a plain cut from a cut special; OnCutSpecial makes the same call with true.
    if (m_timeline)
        m_timeline->GetWebVorlLayerList().CutCells(false);
}

void TL_TimelineCommandHandlerQT::OnUpdateCut(GUT_CmdUI* cmdUI)
{
    enableBy(m_timeline, cmdUI, [](const TL_WebVorlLayerList& list) { return list.IsCutCellsPossible(); });
}

void TL_TimelineCommandHandlerQT::OnCutSpecial()
{
    if (m_timeline)
        m_timeline->GetWebVorlLayerList().CutCells(true);
}

// Cut special needs nothing beyond what a cut needs, so it shares that test and the two commands
// are enabled together.
void TL_TimelineCommandHandlerQT::OnUpdateCutSpecial(GUT_CmdUI* cmdUI) { OnUpdateCut(cmdUI); }

void TL_TimelineCommandHandlerQT::OnCopy()
{
    if (m_timeline)
        m_timeline->GetWebVorlLayerList().CopyCells();
}

void TL_TimelineCommandHandlerQT::OnUpdateCopy(GUT_CmdUI* cmdUI)
{
    enableBy(m_timeline, cmdUI, [](const TL_WebVorlLayerList& list) { return list.IsCopyCellsPossible(); });
}

void TL_TimelineCommandHandlerQT::OnPaste()
{
    // The three paste commands differ only in these flags: plain paste passes false and false,
    // paste special true and true, and paste special again true and false.
    if (m_timeline)
        m_timeline->GetWebVorlLayerList().PasteCells(false, false);
}

void TL_TimelineCommandHandlerQT::OnUpdatePaste(GUT_CmdUI* cmdUI)
{
    enableBy(m_timeline, cmdUI, [](const TL_WebVorlLayerList& list) { return list.IsPasteCellsPossible(); });
}

void TL_TimelineCommandHandlerQT::OnPasteSpecial()
{
    if (m_timeline)
        m_timeline->GetWebVorlLayerList().PasteCells(true, true);
}

// The paste test does not depend on the flags, so all three paste commands share it.
void TL_TimelineCommandHandlerQT::OnUpdatePasteSpecial(GUT_CmdUI* cmdUI) { OnUpdatePaste(cmdUI); }

void TL_TimelineCommandHandlerQT::OnPasteSpecialAgain()
{
    if (m_timeline)
        m_timeline->GetWebVorlLayerList().PasteCells(true, false);
}

void TL_TimelineCommandHandlerQT::OnUpdatePasteSpecialAgain(GUT_CmdUI* cmdUI) { OnUpdatePaste(cmdUI); }

void TL_TimelineCommandHandlerQT::OnInsertCells()
{
    // The list chooses how to insert; this slot passes no selection or count.
    if (m_timeline)
        m_timeline->GetWebVorlLayerList().InsertCells();
}

void TL_TimelineCommandHandlerQT::OnUpdateInsertCells(GUT_CmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    // A null list stands for no timeline, which lets the checks below use one pointer.
    const TL_WebVorlLayerList* list = m_timeline ? &m_timeline->GetWebVorlLayerList() : nullptr;
    const bool possible = list && list->IsInsertCellsPossible();
    // possible can be true only with a non-null list, so the text choice below may use list
    // directly. While the command is disabled its text is left as it was.
    cmdUI->SetEnabled(possible);
    // One cell asks with the dialog; a range inserts at once.
    if (possible)
        cmdUI->SetText(UT_String(list->IsOneCellSelected() ? tr("Insert Cell...") : tr("Insert Cell")));
}
