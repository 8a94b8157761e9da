// The command handler's selection commands: all, none, the children of the
// selected layer, and the moves to the parent, the first child and the
// siblings of the cursor's element; the scroll to the cursor's element. The
// select-all, deselect and delete the scene tools forward arrive here too.

#include "timeline/document/TL_TimelineCommandHandlerQT.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/commands/GUT_CmdUI.h"
#include "timeline/document/TL_WebVorlTimeline.h"
#include "timeline/layers/TL_Layer.h"

namespace {

// Null stands for "no timeline bound", which the slots below test before they act.
TL_WebVorlLayerList* listOf(TL_WebVorlTimeline* timeline) { return timeline ? &timeline->GetWebVorlLayerList() : nullptr; }

void enable(GUT_CmdUI* cmdUI, bool on)
{
    if (cmdUI)
        cmdUI->SetEnabled(on);
}

// The cursor's element in the order of its scene, with its parent (-1: top level); false without one.
struct CursorElement {
    // Borrowed from the scene, not owned. It can be null while found is false, so callers must
    // test found before they use it or call Siblings. Each update slot builds a fresh object, so
    // nothing outlives a change of the cursor or scene.
    AS_CompositionOrder* order = nullptr;
    int own = -1;
    int parent = -1;
    bool found = false;

    CursorElement()
    {
        // A reference is enough here, since the cursor is only read and not moved.
        const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
        CDopeSheetObj* scene = cursor.GetDopeSheet();
        order = scene ? scene->GetSPCompositionOrder() : nullptr;
        // Leaves every index at its default, so an absent scene, order or current level all end up
        // as found being false.
        if (!order || cursor.GetCurrentLevelIdx(AS_COVisIdx::AllGroup) == -1)
            return;
        const DopeSheetLevelId level = cursor.GetCurrentLevelId();
        own = order->GetIdxFromLevelId(level);
        parent = order->GetParentIdx(level);
        // The level may be missing from the order even though the cursor has one, so found depends
        // on the index and not on the cursor.
        found = own != -1;
    }
    // Its place among its parent's children, and how many they are.
    void Siblings(int& place, int& count) const
    {
        // Requires found, because order is used without a test. With children at 4, 7 and 9 and
        // own at 7, place becomes 1 and count 3. If own is not among them, place stays -1.
        place = -1;
        count = 0;
        for (int n = 0;; ++n) {
            // The children are asked for one by one until a negative index ends the row. A parent
            // of -1 asks for the top-level elements, so those have siblings too.
            const int sibling = order->GetChildIndex(parent, n, true);
            if (sibling < 0)
                break;
            if (sibling == own)
                place = n;
            // The loop goes on after own is found, because the count needs the whole row.
            ++count;
        }
    }
};

} // namespace

bool TL_TimelineCommandHandlerQT::IsDeletePossible()
{
    // Answers the caller directly instead of setting a menu item; without a timeline nothing can
    // be deleted.
    return m_timeline && m_timeline->GetWebVorlLayerList().IsDeleteCellsPossible();
}

void TL_TimelineCommandHandlerQT::OnSelectAll()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->SelectAll();
}

void TL_TimelineCommandHandlerQT::OnDeselectAll()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->DeselectAll();
}

void TL_TimelineCommandHandlerQT::OnUpdateDeselectAll(GUT_CmdUI* cmdUI)
{
    const TL_WebVorlLayerList* list = listOf(m_timeline);
    enable(cmdUI, list && list->GetInternalSelection().GetNumberOfLayers() > 0);
}

void TL_TimelineCommandHandlerQT::OnSelectChilds()
{
    TL_WebVorlLayerList* list = listOf(m_timeline);
    if (!list)
        return;
    // The children are added to a local copy, which is then set back on the list. The listeners
    // are told only after that, so they read the new selection and not the old one.
    TL_Selection selection = list->GetInternalSelection();
    list->AddChildsToSelection(selection);
    list->SetInternalSelection(selection);
    list->NotifySelectionListeners();
    list->NotifyListeners(0);
}

void TL_TimelineCommandHandlerQT::OnUpdateSelectChilds(GUT_CmdUI* cmdUI)
{
    const TL_WebVorlLayerList* list = listOf(m_timeline);
    bool possible = false;
    if (list) {
        TL_Selection selection = list->GetInternalSelection();
        if (selection.GetNumberOfLayers() == 1) {
            // One layer with a deeper one right after it: it has children.
            const int index = selection.GetFirstLayer();
            const TL_Layer* layer = list->GetInternalLayer(index);
            // The bounds test keeps the last layer from looking past the end; it has no next layer
            // and so no children.
            const TL_Layer* next = index + 1 < list->GetNumberOfInternalLayers() ? list->GetInternalLayer(index + 1)
                                                                                 : nullptr;
            // Layers are listed with children right after their parent, so one neighbour settles
            // it: depths 1 and 2 mean a child, 1 and 1 a sibling.
            possible = layer && next && next->GetDepth() > layer->GetDepth();
        }
    }
    enable(cmdUI, possible);
}

void TL_TimelineCommandHandlerQT::OnSelectChildren()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->SelectChildren();
}

void TL_TimelineCommandHandlerQT::OnUpdateSelectChildren(GUT_CmdUI* cmdUI)
{
    const TL_WebVorlLayerList* list = listOf(m_timeline);
    enable(cmdUI, list && list->IsSelectChildrenPossible());
}

// The four moves need a bound list only to act; their states come from the cursor alone.

void TL_TimelineCommandHandlerQT::OnSelectParent()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->SelectParent();
}

void TL_TimelineCommandHandlerQT::OnUpdateSelectParent(GUT_CmdUI* cmdUI)
{
    const CursorElement element;
    // A top-level element is found but has parent -1, so there is nothing to move up to.
    enable(cmdUI, element.found && element.parent != -1);
}

void TL_TimelineCommandHandlerQT::OnSelectChild()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->SelectChild();
}

void TL_TimelineCommandHandlerQT::OnUpdateSelectChild(GUT_CmdUI* cmdUI)
{
    const CursorElement element;
    // The first child is enough to know. The found test must come first, since order may be null
    // without it.
    enable(cmdUI, element.found && element.order->GetChildIndex(element.own, 0, true) >= 0);
}

void TL_TimelineCommandHandlerQT::OnSelectNextChild()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->SelectNextChild();
}

void TL_TimelineCommandHandlerQT::OnUpdateSelectNextChild(GUT_CmdUI* cmdUI)
{
    const CursorElement element;
    int place = -1;
    int count = 0;
    if (element.found)
        element.Siblings(place, count);
    // The first test matters: with place -1 and count 3, place + 1 is 0, which is below 3 and
    // would enable the command for an element that was not found.
    enable(cmdUI, place >= 0 && place + 1 < count);
}

void TL_TimelineCommandHandlerQT::OnSelectPreviousChild()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->SelectPreviousChild();
}

void TL_TimelineCommandHandlerQT::OnUpdateSelectPreviousChild(GUT_CmdUI* cmdUI)
{
    const CursorElement element;
    int place = -1;
    int count = 0;
    if (element.found)
        element.Siblings(place, count);
    // Greater than zero rules out both the first sibling (0) and no element at all (-1).
    enable(cmdUI, place > 0);
}

void TL_TimelineCommandHandlerQT::OnCenterSelectedLevel()
{
    if (TL_WebVorlLayerList* list = listOf(m_timeline))
        list->CenterOnSelectedLevel();
}

void TL_TimelineCommandHandlerQT::OnUpdateCenterSelectedLevel(GUT_CmdUI* cmdUI)
{
    // The state depends on the cursor's level alone; the bound list is tested only when the
    // command runs.
    enable(cmdUI, AS_GlobalCellIteratorObservable.GetCurrentLevelPtr() != nullptr);
}
