// The timeline's context menus, assembled from the binding's items each time
// the panel asks, and the availability questions the command handler's
// update slots put to the binding. Nothing here changes the document.

#include "timeline/binding/TL_WebVorlLayerList.h"

#include "document/drawings/AS_CellIterator.h"
#include "document/elements/AS_CellLevelInterface.h"
#include "document/elements/AS_ClonableLevel.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CDopeSheetObj.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "sheetcommands/clipboard/DC_ClipBoardInfo.h"
#include "timeline/layers/TL_LayerKinds.h"

#include <vector>

namespace {
// Lists the selected layers in the order the selection yields them, with -1 as the end mark. It
// walks a copy, because stepping changes the selection. The result may be empty, so callers must
// know that a layer is selected before they use front().
std::vector<int> selectedLayers(const TL_Selection& selection)
{
    std::vector<int> out;
    TL_Selection walk = selection;
    for (int i = walk.GetFirstLayer(); i != -1; i = walk.GetNextLayer())
        out.push_back(i);
    return out;
}

// A null layer gives false, since dynamic_cast of a null pointer is null. The availability tests
// below rely on this and pass lookup results straight in. Classes derived from Kind match as well.
template <class Kind>
bool is(const TL_Layer* layer)
{
    return dynamic_cast<const Kind*>(layer) != nullptr;
}

// A missing layer counts as 0 frames, so a test for at least one frame also turns away null.
int barFrames(const TL_Layer* layer) { return layer ? layer->GetTrack()->GetNumberOfFrames() : 0; }
} // namespace

// ---- menus ----

void TL_WebVorlLayerList::FillMenuForLayerSelection(TL_Menu& menu)
{
    TL_WebVorlMenuItems& items = m_menuItems;
    const TL_MenuItem& separator = TL_WebVorlMenuItems::Separator();
    const std::vector<int> selected = selectedLayers(m_selection);
    // With nothing selected there is no layer to act on, so the menu holds only the item for new
    // elements and the display items that need no selection.
    if (selected.empty()) {
        menu.AddItem(items.New());
        menu.AddItem(separator);
        menu.AddItem(items.DisplayWithoutSelection());
        return;
    }
    // The casts are needed because the submenus may be of different types, while a braced list in
    // a range-for must have a single element type. The sequence of the list is the sequence in the
    // menu.
    for (const TL_MenuItem* item : {static_cast<const TL_MenuItem*>(&items.AnnotationElements()), &separator,
                                    static_cast<const TL_MenuItem*>(&items.Arrange()), &separator,
                                    static_cast<const TL_MenuItem*>(&items.Display()), &separator,
                                    static_cast<const TL_MenuItem*>(&items.Lock()), &separator})
        menu.AddItem(*item);
    for (const char* id : {"cloneColumn", "duplicateElementSP", "dopesheetDeleteElement", "dopesheetRenameElement"})
        menu.AddItem(items.Item(id));
    menu.AddItem(separator);
    menu.AddItem(items.Item("clearPegsSP"));
    menu.AddItem(separator);
    menu.AddItem(items.Item("insertElementAnnotation"));
    // Only the first selected layer is looked at: the sound items appear when it is a sound layer,
    // whatever else is selected with it.
    if (is<TL_SoundLayer>(GetInternalLayer(selected.front()))) {
        menu.AddItem(separator);
        menu.AddItem(items.Item("editSound"));
        menu.AddItem(items.Item("modifyLipsync"));
    }
}

void TL_WebVorlLayerList::FillMenuForTrackSelection(TL_Menu& menu)
{
    // The kind of the first selected layer picks the whole menu. Without a selection the menu is
    // left as it was passed in.
    const std::vector<int> selected = selectedLayers(m_selection);
    if (selected.empty())
        return;
    TL_WebVorlMenuItems& items = m_menuItems;
    const TL_MenuItem& separator = TL_WebVorlMenuItems::Separator();
    // Ids in order; "-" a separator.
    auto add = [&](std::initializer_list<const char*> ids) {
        // Only the first character is tested, so an item id must not begin with a hyphen or it
        // would turn into a separator.
        for (const char* id : ids) {
            if (id[0] == '-')
                menu.AddItem(separator);
            else
                menu.AddItem(items.Item(id));
        }
    };
    // The branches are tried from top to bottom and the first matching kind wins. A layer of a
    // kind not listed adds nothing.
    const TL_Layer* layer = GetInternalLayer(selected.front());
    if (is<TL_ElementLayer>(layer) || is<TL_MediaLayer>(layer)) {
        add({"dopesheetAddNamedCells", "insertBlankFrame", "-"});
        menu.AddItem(items.Exposure());
        add({"extendExposure", "-", "createCycle", "advancedCreateCycle", "duplicateDrawingSP"});
        // Media layers share the items above but fail this cast, so the import items are offered
        // on element layers only, split further into bitmap and other layers.
        if (const auto* element = dynamic_cast<const TL_ElementLayer*>(layer)) {
            add({"-", "importImageFromPlugin"});
            if (element->IsBitmapLayer()) {
                menu.AddItem(items.ImportImages());
                add({"dopesheet_importMovie", "dopesheet_vectorizeBitmapLevel"});
            } else {
                menu.AddItem(items.ImportAndVectorize());
            }
        }
        add({"-", "insertKeyframe", "removeKeyframe", "clearPegsSP", "-", "pegSetConstantInterval",
             "pegSetNonConstantInterval", "-", "editCut", "editCopy", "editPaste", "editDelete"});
    } else if (is<TL_SoundLayer>(layer)) {
        add({"dopesheet_ImportSound", "-", "changeStartFrame", "-"});
        // The sound menu takes cut, copy and paste from SecondItem, where the drawing menu takes
        // them from Item; delete is the same item in both.
        for (const char* id : {"editCut", "editCopy", "editPaste"})
            menu.AddItem(items.SecondItem(id));
        add({"editDelete", "-", "editSound", "modifyLipsync"});
    } else if (is<TL_PegLayer>(layer)) {
        add({"changeStartFrame", "changeLoops", "extendPegDuration", "-", "insertKeyframe", "removeKeyframe",
             "clearPegsSP", "-", "pegSetConstantInterval", "pegSetNonConstantInterval"});
    } else if (const auto* effect = dynamic_cast<const TL_EffectLayer*>(layer)) {
        // An effect that is not dynamic matches this branch but gets no items, so its menu stays
        // empty.
        if (effect->IsDynamic())
            add({"changeStartFrame", "changeDuration", "changeLoops", "-", "insertKeyframe", "removeKeyframe", "-"});
    } else if (is<TL_CameraLayer>(layer)) {
        add({"changeStartFrame", "-"});
    }
}

void TL_WebVorlLayerList::FillTracksViewMenu(TL_Menu& menu)
{
    TL_SimpleMenuItem& item = m_menuItems.Item("showsoundwaveforms");
    // The check mark is set from the member each time the menu is built, so it agrees with what
    // ShowSoundWaveform last stored.
    item.m_checked = m_showSoundWaveforms;
    menu.AddItem(item);
}

// ---- availability ----

namespace {
// A copy of the cursor reduced to its current position when it selects whole layers.
AS_CellIterator cursorCopy(const AS_CellIterator& cursor)
{
    // The reduction is made on the copy, so asking whether a command is available never alters the
    // binding's own cursor.
    AS_CellIterator copy = cursor;
    if (copy.IsWholeLevelsSelection())
        copy.SetSelectionToCurrentPos();
    return copy;
}
} // namespace

// Needs exactly one selected layer, then asks the level under the cursor. The cast gives null both
// for a missing level and for one that is not an AS_ClonableLevel, and either means no.
bool TL_WebVorlLayerList::CanCloneSelection() const
{
    if (m_selection.GetNumberOfLayers() != 1 || !m_cursor)
        return false;
    const auto* level = dynamic_cast<const AS_ClonableLevel*>(m_cursor->GetCurrentLevelPtr());
    return level && level->IsClonable();
}

// Built like CanCloneSelection but asks IsDuplicatable, so a level may allow one and refuse the
// other.
bool TL_WebVorlLayerList::CanDuplicateSelection() const
{
    if (m_selection.GetNumberOfLayers() != 1 || !m_cursor)
        return false;
    const auto* level = dynamic_cast<const AS_ClonableLevel*>(m_cursor->GetCurrentLevelPtr());
    return level && level->IsDuplicatable();
}

bool TL_WebVorlLayerList::CanDragSelectionBars(PL_Keyboard::Flags) const { return m_selection.GetNumberOfLayers() > 0; }

// Effect parameter layers cannot be renamed. The count is tested first, so front() is reached only
// when the selection has a layer.
bool TL_WebVorlLayerList::CanRenameSelection() const
{
    return m_selection.GetNumberOfLayers() == 1 &&
           !is<TL_EffectPrmLayer>(GetInternalLayer(selectedLayers(m_selection).front()));
}

// One layer that is missing or cannot be stretched refuses the whole selection. The loop only
// looks for a refusal, so an empty selection gives true and callers that need a layer must test
// for it.
bool TL_WebVorlLayerList::CanStretchSelectionFromStart() const
{
    for (int i : selectedLayers(m_selection)) {
        const TL_Layer* layer = GetInternalLayer(i);
        if (!layer || !layer->CanStretchBarFromStart())
            return false;
    }
    return true;
}

// Same rule as for the start, with the layers asked about their end; again an empty selection
// gives true.
bool TL_WebVorlLayerList::CanStretchSelectionFromEnd() const
{
    for (int i : selectedLayers(m_selection)) {
        const TL_Layer* layer = GetInternalLayer(i);
        if (!layer || !layer->CanStretchBarFromEnd())
            return false;
    }
    return true;
}

bool TL_WebVorlLayerList::CanAddDefaultKeyframe() const
{
    // The transform tool is number 2.
    return m_toolManager && m_toolManager->GetCurrentToolID() == 2;
}

bool TL_WebVorlLayerList::IsCreateCyclePossible() const
{
    // With whole layers selected, the question is put to a copy of the cursor reduced to its
    // current position.
    return m_selection.GetNumberOfLayers() == 1 && m_cursor && cursorCopy(*m_cursor).GetNamedCellLevel();
}

// ChangeBackgroundColor works on the first selected layer alone, so exactly one is asked for.
bool TL_WebVorlLayerList::IsChangeBackgroundPossible() const { return m_selection.GetNumberOfLayers() == 1; }
bool TL_WebVorlLayerList::IsInsertNotePossible() const { return m_selection.GetNumberOfLayers() == 1; }
// CollapseExpand, like ShowHide, runs over the whole selected range, so one layer or more will do.
bool TL_WebVorlLayerList::IsCollapseExpandPossible() const { return m_selection.GetNumberOfLayers() > 0; }
bool TL_WebVorlLayerList::IsShowHidePossible() const { return m_selection.GetNumberOfLayers() > 0; }

// True for no cell as well as for one, and true without asking about cells when no layer is
// selected. It rules out a multiple selection; it does not promise that a cell exists.
bool TL_WebVorlLayerList::IsOneCellSelected() const
{
    TL_Selection walk = m_selection;
    if (walk.GetFirstLayer() == -1)
        return true;
    return walk.GetCells().GetNumberOfCells() < 2;
}

// Needs one layer with named cells whose selected frames are not empty. Whole-layer selections are
// judged at the current position, through cursorCopy.
bool TL_WebVorlLayerList::IsEditExposurePossible() const
{
    if (m_selection.GetNumberOfLayers() != 1 || !m_cursor)
        return false;
    const AS_CellIterator copy = cursorCopy(*m_cursor);
    AS_DopeSheetLevelObj* level = copy.GetCurrentLevelPtr();
    return copy.GetNamedCellLevel() && level && !level->IsEmpty(copy.GetTopFrame(), copy.GetBottomFrame());
}

// The counterpart of IsEditExposurePossible for blanks: a single cell must be selected, and top is
// passed as both ends so that just that frame is asked about.
bool TL_WebVorlLayerList::IsRemoveBlankFramePossible() const
{
    if (m_selection.GetNumberOfLayers() != 1 || !m_cursor)
        return false;
    const AS_CellIterator copy = cursorCopy(*m_cursor);
    AS_DopeSheetLevelObj* level = copy.GetCurrentLevelPtr();
    return copy.GetNamedCellLevel() && level && copy.IsOneCellSelection() &&
           level->IsEmpty(copy.GetTopFrame(), copy.GetTopFrame());
}

bool TL_WebVorlLayerList::IsExtendExposurePossible(bool& oneHeldCell) const
{
    // Set before the first return, so the caller gets a definite value on every path.
    oneHeldCell = false;
    if (m_selection.GetNumberOfLayers() == 0)
        return false;
    if (m_cursor) {
        const AS_CellIterator copy = cursorCopy(*m_cursor);
        AS_DopeSheetLevelObj* level = copy.GetCurrentLevelPtr();
        const int top = copy.GetTopFrame();
        // Narrower than the return value, which asks only for a selected layer. For a single cell
        // at frame 5, the level must not be empty over 0 to 5 nor at 5 itself.
        oneHeldCell = copy.GetNamedCellLevel() && level && !level->IsEmpty(0, top) && !level->IsEmpty(top, top) &&
                      copy.IsOneCellSelection();
    }
    return true;
}

// first is always false; second receives the oneHeldCell answer of IsExtendExposurePossible.
bool TL_WebVorlLayerList::IsExtendPossible(bool& first, bool& second) const
{
    first = false;
    return IsExtendExposurePossible(second);
}

namespace {
// The one selected layer, or null unless exactly one is selected.
const TL_Layer* onlyLayer(const TL_WebVorlLayerList& list, const TL_Selection& selection)
{
    if (selection.GetNumberOfLayers() != 1)
        return nullptr;
    TL_Selection walk = selection;
    return list.GetInternalLayer(walk.GetFirstLayer());
}
} // namespace

// onlyLayer gives null unless exactly one layer is selected, and is<> turns null into false, so no
// separate count is needed. The tests below follow the same pattern.
bool TL_WebVorlLayerList::IsEditSelectionPossible() const { return is<TL_SoundLayer>(onlyLayer(*this, m_selection)); }

bool TL_WebVorlLayerList::IsShowEffectParametersPossible() const
{
    return is<TL_EffectLayer>(onlyLayer(*this, m_selection));
}

// One suitable layer is enough: movable layers at depths 1 and 3 selected together give true
// because of the second. A layer at depth 1 or less does not count.
bool TL_WebVorlLayerList::IsDetachFromParentPossible() const
{
    for (int i : selectedLayers(m_selection)) {
        const TL_Layer* layer = GetInternalLayer(i);
        if (layer && layer->GetDepth() >= 2 && layer->IsMoveable())
            return true;
    }
    return false;
}

bool TL_WebVorlLayerList::IsAttachToNextObjectPossible() const
{
    const TL_Layer* layer = onlyLayer(*this, m_selection);
    if (!layer || !layer->IsMoveable())
        return false;
    // front() has an element here, because onlyLayer returned a layer.
    // FindInternalSameLevelNextLayerIndex gives -1 when there is no next layer, and otherwise the
    // move onto it is tested without being carried out.
    const int next = FindInternalSameLevelNextLayerIndex(selectedLayers(m_selection).front());
    return next != -1 && TestInternalMoveSelectionOnLayer(next, true, false);
}

bool TL_WebVorlLayerList::IsChangeNumberOfLoopsPossible() const
{
    // The bar must be longer than one frame. GetLoopUnit comes last, so it is asked only about a
    // peg or effect layer that exists.
    const TL_Layer* layer = onlyLayer(*this, m_selection);
    // A loop of no frames (a peg of peg duration 1, an effect of duration 0) cannot be counted.
    return (is<TL_PegLayer>(layer) || is<TL_EffectLayer>(layer)) && barFrames(layer) > 1 && GetLoopUnit(layer) > 0;
}

bool TL_WebVorlLayerList::IsChangeDurationPossible() const
{
    // With 100 frames at most, a bar starting at 98 leaves 2 and is accepted, while one starting
    // at 99 leaves 1 and is refused. The kind tests come first and stop a null layer before
    // GetTrack is called on it.
    const TL_Layer* layer = onlyLayer(*this, m_selection);
    // The prompt asks for 2 frames at least: a bar starting too late has no room for them.
    return (is<TL_PegLayer>(layer) || is<TL_CameraLayer>(layer) || is<TL_EffectLayer>(layer)) &&
           barFrames(layer) >= 1 && GetMaxNumberOfFrames() - layer->GetTrack()->GetStartFrame() >= 2;
}

// Accepts more kinds than IsChangeDurationPossible, adding element, sound and media layers, and
// asks only that the bar has a frame.
bool TL_WebVorlLayerList::IsChangeBarStartFramePossible() const
{
    const TL_Layer* layer = onlyLayer(*this, m_selection);
    return (is<TL_PegLayer>(layer) || is<TL_ElementLayer>(layer) || is<TL_CameraLayer>(layer) ||
            is<TL_EffectLayer>(layer) || is<TL_SoundLayer>(layer) || is<TL_MediaLayer>(layer)) &&
           barFrames(layer) >= 1;
}

// Peg, camera and effect layers are not among the kinds accepted here, though their bars can have
// a start frame changed.
bool TL_WebVorlLayerList::IsInsertCellsPossible() const
{
    const TL_Layer* layer = onlyLayer(*this, m_selection);
    return (is<TL_ElementLayer>(layer) || is<TL_SoundLayer>(layer) || is<TL_MediaLayer>(layer)) &&
           barFrames(layer) > 0;
}

bool TL_WebVorlLayerList::IsSelectChildrenPossible() const
{
    const TL_Layer* layer = onlyLayer(*this, m_selection);
    if (!layer)
        return false;
    // Children follow their parent directly in the list, so looking at the next layer is enough:
    // depths 1 then 2 mean a child, 1 then 1 do not. For the last layer there is no next, and the
    // answer is false.
    const TL_Layer* next = GetInternalLayer(selectedLayers(m_selection).front() + 1);
    return next && next->GetDepth() > layer->GetDepth();
}

bool TL_WebVorlLayerList::IsCellsSelectionEditable() const
{
    AS_CellIterator rectangle;
    // Without a selected rectangle there is nothing to edit, so the answer is no, not an empty
    // yes.
    if (!GetSelectedIterator(rectangle))
        return false;
    const int top = rectangle.GetTopFrame();
    const int bottom = rectangle.GetBottomFrame();
    // Every level in the rectangle must be editable over the same frames, top to bottom; the first
    // that is not settles it. Entries without a level are passed over.
    for (bool more = rectangle.FirstLevel(); more; more = rectangle.NextLevel()) {
        AS_DopeSheetLevelObj* level = rectangle.GetCurrentLevelPtr();
        if (level && !level->IsEditable(top, bottom))
            return false;
    }
    return true;
}

bool TL_WebVorlLayerList::IsPasteCellsPossible() const
{
    return DC_ClipBoardInfo::IsClipboardDataAvailable() && IsCellsSelectionEditable();
}

bool TL_WebVorlLayerList::IsDeleteCellsPossible() const
{
    if (m_selection.GetNumberOfLayers() == 0)
        return false;
    const bool whole = m_cursor && m_cursor->IsWholeLevelsSelection();
    // Selected cells or whole selected layers both qualify, and a missing cursor counts as no
    // whole-layer selection. The frames must be editable as well, since deleting changes them.
    return (m_selection.HasCellSelected() || whole) && IsCellsSelectionEditable();
}

// One level of a listed kind is enough, unlike IsCellsSelectionEditable, where one bad level
// refuses all. A selection of an effect and a drawing can therefore be copied.
bool TL_WebVorlLayerList::IsCopyCellsPossible() const
{
    AS_CellIterator rectangle;
    if (!GetSelectedIterator(rectangle))
        return false;
    for (bool more = rectangle.FirstLevel(); more; more = rectangle.NextLevel()) {
        const TL_Layer* layer = GetInternalLayer(rectangle.GetCurrentLevelIdx(AS_COVisIdx::AllGroup));
        if (is<TL_PegLayer>(layer) || is<TL_ElementLayer>(layer) || is<TL_SoundLayer>(layer) ||
            is<TL_MediaLayer>(layer))
            return true;
    }
    return false;
}

// Cutting copies and then removes, so it needs both the copyable kind and editable frames.
bool TL_WebVorlLayerList::IsCutCellsPossible() const { return IsCopyCellsPossible() && IsCellsSelectionEditable(); }

bool TL_WebVorlLayerList::IsSelectionCanBeDeleted() const
{
    if (!IsSelectionComplete() || !m_cursor)
        return false;
    CDopeSheetObj* scene = m_cursor->GetDopeSheet();
    AS_CompositionOrder* order = m_cursor->GetCompositionOrder();
    if (!scene || !order)
        return false;
    TL_Selection withChildren = m_selection;
    // AddChildsToSelection is not const, hence the cast, but it is given a local copy, so
    // m_selection keeps its layers. Children are added because they are judged for deletion along
    // with their parents.
    const_cast<TL_WebVorlLayerList*>(this)->AddChildsToSelection(withChildren);
    std::vector<DopeSheetLevelId> ids;
    for (int i : selectedLayers(withChildren)) {
        if (i < 0 || i >= order->GetSize())
            continue;
        AS_DopeSheetLevelObj* level = order->GetLevelPtr(static_cast<unsigned>(i));
        // The current camera stays, also when it is only a child of the selection.
        if (is<TL_CameraLayer>(GetInternalLayer(i)) && level && level == scene->GetCurrentCamera())
            return false;
        ids.push_back(order->GetLevelId(i));
    }
    // An empty list means no selected layer was found in the order, and that is a no. Otherwise
    // the scene judges the whole list at once, children included.
    return !ids.empty() && scene->CanDeleteLevelList(ids);
}

// Looks for one level in the selected range whose type equals any of the three numbers. Entries
// without a level are skipped.
bool TL_WebVorlLayerList::HasAtLeastOneLevelSelectedOfType(int a, int b, int c) const
{
    AS_COVisIdxCol range;
    AS_CompositionOrder* order = m_cursor ? m_cursor->GetCompositionOrder() : nullptr;
    if (!order || !GetSelectedLayerRange(range, true, true, false, false))
        return false;
    for (const AS_COVisIdx& entry : range) {
        const AS_DopeSheetLevelObj* level = order->GetLevelPtr(static_cast<unsigned>(entry.GetIndex()));
        if (!level)
            continue;
        const int kind = static_cast<int>(level->GetLevelType());
        if (kind == a || kind == b || kind == c)
            return true;
    }
    return false;
}

// The third argument repeats the first because three are required, so only types 0 and 1 are
// looked for.
bool TL_WebVorlLayerList::HasAtLeastOneDrawingSelected() const { return HasAtLeastOneLevelSelectedOfType(0, 1, 0); }
