// How the scene is shown rather than timed: bar and background colours
// through the shared colour picker, showing and hiding elements (undoable),
// solo mode, effect parameters, collapse and expand, and moving the
// selection between layers.

#include "timeline/binding/TL_WebVorlLayerList.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/colour/CM_Color.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/project/PR_UserColorSettings.h"
#include "sheetcommands/DC_LevelCommands.h"
#include "timeline/layers/TL_LayerKinds.h"

#include <algorithm>
#include <memory>
#include <set>

namespace {
// Red goes into the low byte, green into the next and blue into the third, so red 255, green 128,
// blue 0 becomes 0x0080FF. openPicker takes the value apart in the same order, so the two have to
// change together.
unsigned long packColour(const PR_UserColorSettings::ColumnSettings& c)
{
    return static_cast<unsigned long>(c.m_red) | (static_cast<unsigned long>(c.m_green) << 8) |
           (static_cast<unsigned long>(c.m_blue) << 16);
}

// GetFirstLayer and GetNextLayer step through a position kept in the selection itself, so the walk
// is done on a copy and the caller's selection stays as it was. The result is -1 when no layer is
// selected.
int firstSelected(const TL_Selection& selection)
{
    TL_Selection walk = selection;
    return walk.GetFirstLayer();
}
} // namespace

// ---- colours ----

void TL_WebVorlLayerList::StopListeningToColorPicker()
{
    // The picker is shared, so it is released only while this list is still its listener. If
    // something else has taken it over in the meantime, that listener stays attached.
    UI_SharedColorPicker* picker = UI_SharedColorPicker::GetInstance();
    if (picker && picker->GetListener() == this)
        picker->SetListener(nullptr, false);
}

namespace {
// Unpacks the three bytes of c into a solid colour with one marker at position 0.0 and full alpha.
// The listener and starting colour are set before Show, so the picker comes up on the layer's
// present colour.
void openPicker(TL_WebVorlLayerList& list, unsigned long c)
{
    CM_SingleVersionColor colour(UT_String(), CM_Color::Solid, -1, false);
    colour.GetColor().AddColorMarker(colour.GetStyle(),
                                     CM_GradientData(0.0, CM_Rgba(static_cast<uint8_t>(c & 0xFF),
                                                                  static_cast<uint8_t>((c >> 8) & 0xFF),
                                                                  static_cast<uint8_t>((c >> 16) & 0xFF), 255)));
    UI_SharedColorPicker* picker = UI_SharedColorPicker::GetInstance();
    picker->SetListener(&list, colour, false);
    picker->Show();
}
} // namespace

// Opens the picker on the bar colour of the first selected layer. Nothing is changed here; the
// write happens in OnColorPickerChange when the picker reports a colour.
void TL_WebVorlLayerList::ChangeSelectionBarColor(TL_BasicWindow&)
{
    const TL_Layer* layer = GetInternalLayer(firstSelected(m_selection));
    if (!layer)
        return;
    // OnColorPickerChange reads this flag to choose between bar and background, so it has to be
    // set before the picker can report anything.
    m_colourTargetBackground = false;
    openPicker(*this, layer->GetTrack()->GetBarColor());
}

void TL_WebVorlLayerList::ChangeBackgroundColor(TL_BasicWindow&)
{
    const TL_Layer* layer = GetInternalLayer(firstSelected(m_selection));
    if (!layer)
        return;
    m_colourTargetBackground = true;
    openPicker(*this, layer->GetTrack()->GetBackgroundColor());
}

// Applies a picked colour to the first selected layer, looked up afresh on each call. The colour
// is written twice, to the track for display and to the project's settings under the level, and
// both must get the same value. No undo command is made.
void TL_WebVorlLayerList::OnColorPickerChange(const CM_SingleVersionColor& colour)
{
    const int index = firstSelected(m_selection);
    TL_Layer* layer = GetInternalLayer(index);
    AS_CompositionOrder* order = m_cursor ? m_cursor->GetCompositionOrder() : nullptr;
    PR_UserColorSettings* settings = m_project ? m_project->GetTimelineSettings() : nullptr;
    // The layer comes from this list and the level from the composition order, both under the same
    // index. The order may be shorter than the list, so the index is checked against its size
    // before GetLevelPtr.
    if (!layer || !order || !settings || index >= order->GetSize())
        return;
    AS_DopeSheetLevelObj* level = order->GetLevelPtr(static_cast<unsigned>(index));
    if (!level)
        return;
    // Only red, green and blue are carried on; the alpha of the picked colour is dropped, since
    // the packed track colour has no room for it.
    const CM_Rgba v = colour.GetColor().GetColor(colour.GetStyle());
    PR_UserColorSettings::ColumnSettings record;
    record.m_width = 100;
    record.m_red = v.r;
    record.m_green = v.g;
    record.m_blue = v.b;
    const unsigned long rgb = packColour(record);
    if (m_colourTargetBackground) {
        layer->GetTrack()->SetBackgroundColor(rgb);
        settings->SetBackgroundColorForLevelObj(*level, record);
    } else {
        layer->GetTrack()->SetBarColor(rgb);
        settings->SetSettingForLevelObj(*level, record);
    }
    // Sent after both writes, so that whoever reacts to it reads the new colour.
    m_project->GetDopeSheetNotifProxy()->NotifyPreferences(nullptr);
}

// Puts bar and background of the first selected layer back to their defaults, in the settings as
// well as on the track. It works directly, without an undo command, like OnColorPickerChange.
void TL_WebVorlLayerList::SetSelectionDefaultColors()
{
    const int index = firstSelected(m_selection);
    TL_Layer* layer = GetInternalLayer(index);
    AS_CompositionOrder* order = m_cursor ? m_cursor->GetCompositionOrder() : nullptr;
    PR_UserColorSettings* settings = m_project ? m_project->GetTimelineSettings() : nullptr;
    if (!layer || !order || !settings || index >= order->GetSize())
        return;
    AS_DopeSheetLevelObj* level = order->GetLevelPtr(static_cast<unsigned>(index));
    if (!level)
        return;
    // The resets come before the setting is read back for the bar. Read earlier,
    // GetSettingForLevelObj would return the colour being discarded and the bar would keep it.
    settings->ResetSettingForLevelObj(*level);
    settings->ResetBackgroundColorForLevelObj(*level);
    layer->GetTrack()->SetBarColor(packColour(settings->GetSettingForLevelObj(*level)));
    layer->GetTrack()->ResetBackgroundColor();
    m_project->GetDopeSheetNotifProxy()->NotifyPreferences(nullptr);
}

// ---- visibility ----

void TL_WebVorlLayerList::UpdateInternalLayerShowState(int index, UT_ComplexCommand* complex, bool withChildren)
{
    const TL_Layer* layer = GetInternalLayer(index);
    AS_CompositionOrder* order = m_cursor ? m_cursor->GetCompositionOrder() : nullptr;
    if (!layer || !order || !m_project)
        return;
    // The list starts with the layer itself and grows by its children only when it is collapsed
    // and the caller asked for them. An expanded parent is changed alone, as its children have
    // rows of their own.
    std::vector<int> indices{index};
    // The layer's own flag is the state the scene is brought to. ShowHide, ShowAll and
    // ShowAllOtherElements therefore call SetVisibility before they come here; in the other order
    // the command would carry the old state.
    const bool shown = layer->IsShown();
    if (withChildren && order->IsCollapsed(index)) {
        // The toggle of a collapsed parent stands for its whole branch; showing leaves pegs as they are.
        for (int n = 0;; ++n) {
            // Children are asked for by position until a negative index ends the walk. If
            // collapsed layer 3 has a peg 4 and a drawing 5, hiding gathers {3, 4, 5} while
            // showing gathers {3, 5}.
            const int child = order->GetChildIndex(index, n, false);
            if (child == -2 || child < 0)
                break;
            if (shown && dynamic_cast<const TL_PegLayer*>(GetInternalLayer(child)))
                continue;
            indices.push_back(child);
        }
    }
    // Without a scene the command is given a default id. m_cursor needs no test of its own here,
    // because order was obtained through it and is not null.
    CDopeSheetObj* scene = m_cursor->GetDopeSheet();
    auto command = std::make_unique<DC_SetSceneVisibleCommand>(m_project, true, *m_cursor, indices, shown,
                                                               scene ? scene->GetDopeSheetId() : AS_DopeSheetId());
    if (complex) {
        // release() gives the command over to the group, so this function must not touch it
        // afterwards. Nothing runs yet: the caller executes the group as a whole, which makes Show
        // All a single undo step.
        complex->AddCommand(command.release());
        return;
    }
    if (UT_UndoRedoManager* undo = m_project->GetUndoRedoManager())
        undo->ExecuteCommand(command.get(), UT_String(tr(shown ? "Show" : "Hide")));
}

// The row counts visible rows and is turned into an internal index through m_visible; a row
// outside it is ignored. Children of a collapsed layer follow, and the change is its own undo
// step.
void TL_WebVorlLayerList::UpdateLayerShowState(int row)
{
    if (row < 0 || row >= static_cast<int>(m_visible.size()))
        return;
    UpdateInternalLayerShowState(m_visible[static_cast<size_t>(row)], nullptr, true);
}

// One state is chosen for the whole selection and then applied layer by layer. No group is passed
// on, so each layer's change reaches the undo manager as a separate command.
void TL_WebVorlLayerList::ShowHide()
{
    AS_COVisIdxCol range;
    AS_CompositionOrder* order = m_cursor ? m_cursor->GetCompositionOrder() : nullptr;
    if (!order || !GetSelectedLayerRange(range, true, false, false, false) || range.empty())
        return;
    // Show when some selected element other than a peg is hidden; pegs are only ever hidden here.
    bool show = false;
    // A single hidden element decides: one shown and one hidden drawing are both shown. If the
    // only hidden entries are pegs, show stays false and the whole selection is hidden.
    for (const AS_COVisIdx& entry : range) {
        const AS_DopeSheetLevelObj* level = order->GetLevelPtr(static_cast<unsigned>(entry.GetIndex()));
        if (!order->IsVisibleSceneVisible(entry) && level &&
            static_cast<int>(level->GetLevelType()) != AS_DopeSheetLevelType::kPeg) {
            show = true;
            break;
        }
    }
    for (const AS_COVisIdx& entry : range) {
        const int index = entry.GetIndex();
        TL_Layer* layer = GetInternalLayer(index);
        if (!layer || (show && dynamic_cast<TL_PegLayer*>(layer)))
            continue;
        // The flag must be set first, because UpdateInternalLayerShowState takes the wanted state
        // from it. Children are not asked for there, as the range already holds the hidden
        // children of collapsed layers.
        layer->SetVisibility(show);
        UpdateInternalLayerShowState(index, nullptr, false);
    }
}

namespace {
// Runs the gathered show-state commands as one step; nothing when none.
void executeAll(CAnimationSetObj* project, std::unique_ptr<UT_ComplexCommand> complex, const UT_String& label)
{
    if (!project || complex->IsEmpty())
        return;
    if (UT_UndoRedoManager* undo = project->GetUndoRedoManager())
        undo->ExecuteCommand(complex.get(), label);
}
} // namespace

// Walks internal indices instead of rows, so layers inside collapsed parents are reached by
// themselves and withChildren can be false. Showing passes over pegs, as ShowHide does, while
// hiding takes them too.
void TL_WebVorlLayerList::ShowAll(bool show)
{
    auto complex = std::make_unique<UT_ComplexCommand>();
    for (int i = 0; i < static_cast<int>(m_layers.size()); ++i) {
        TL_Layer* layer = m_layers[static_cast<size_t>(i)];
        if (show && dynamic_cast<TL_PegLayer*>(layer))
            continue;
        layer->SetVisibility(show);
        UpdateInternalLayerShowState(i, complex.get(), false);
    }
    executeAll(m_project, std::move(complex), UT_String(tr(show ? "Show All" : "Hide All")));
}

// Changes the layers outside the selection as one undo step. With layers 0 to 4 and a range of 1
// and 2, commands are gathered for 0, 3 and 4; with an empty range every layer is changed.
void TL_WebVorlLayerList::ShowAllOtherElements(bool show)
{
    // The selected layers with the hidden children of collapsed ones stay as they are.
    AS_COVisIdxCol range;
    GetSelectedLayerRange(range, true, false, false, false);
    std::set<int> kept;
    for (const AS_COVisIdx& entry : range)
        kept.insert(entry.GetIndex());
    auto complex = std::make_unique<UT_ComplexCommand>();
    for (int i = 0; i < static_cast<int>(m_layers.size()); ++i) {
        TL_Layer* layer = m_layers[static_cast<size_t>(i)];
        if (kept.count(i))
            continue;
        layer->SetVisibility(show);
        UpdateInternalLayerShowState(i, complex.get(), false);
    }
    executeAll(m_project, std::move(complex), UT_String(tr(show ? "Show All Others" : "Hide All Others")));
}

// ---- solo, effect parameters, waveforms ----

void TL_WebVorlLayerList::SetSoloMode(bool solo)
{
    // The mode is stored even when there is no composition order to apply it to.
    m_solo = solo;
    AS_CompositionOrder* order = m_cursor ? m_cursor->GetCompositionOrder() : nullptr;
    if (!order)
        return;
    // The list and the order can differ in length, so the walk stops at the shorter of the two.
    const int count = std::min(static_cast<int>(m_layers.size()), order->GetSize());
    // Two passes: first every layer gets the opposite of solo, then the selected ones are switched
    // back on. Solo with layer 2 of four selected gives off, off, on, off; leaving solo needs the
    // first pass only, which turns all on.
    for (int i = 0; i < count; ++i)
        order->SetConsidered(i, !solo);
    if (solo) {
        TL_Selection walk = m_selection;
        for (int i = walk.GetFirstLayer(); i != -1; i = walk.GetNextLayer()) {
            if (i >= 0 && i < order->GetSize())
                order->SetConsidered(i, true);
        }
    }
    if (m_project && m_cursor->GetDopeSheet())
        m_project->GetDopeSheetNotifProxy()->NotifyCompositionOrder(this, AS_DopeSheetUpdateData::CompositionOrderChanged,
                                                                    *m_cursor->GetDopeSheet());
}

// Acts on the first selected layer and does nothing if its index is outside the order.
void TL_WebVorlLayerList::ShowEffectParameters()
{
    const int index = firstSelected(m_selection);
    AS_CompositionOrder* order = m_cursor ? m_cursor->GetCompositionOrder() : nullptr;
    if (!order || index < 0 || index >= order->GetSize())
        return;
    TL_SimpleMenuItem& item = m_menuItems.Item("showeffectparameters");
    // The check mark is flipped first and its new value goes to the order, so the menu item holds
    // the state being applied.
    item.m_checked = !item.m_checked;
    order->SetIncludeChildGroups(index, item.m_checked);
    MarkForUpdate(true);
    NotifyListeners(0);
}

namespace {
// Covers the whole order, whatever is selected. A null order is accepted and leaves nothing
// changed; the callers still mark the list and notify.
void includeAllChildGroups(AS_CompositionOrder* order, bool on)
{
    if (!order)
        return;
    for (int i = 0; i < order->GetSize(); ++i)
        order->SetIncludeChildGroups(i, on);
}
} // namespace

void TL_WebVorlLayerList::ShowAllEffectsParameters()
{
    includeAllChildGroups(m_cursor ? m_cursor->GetCompositionOrder() : nullptr, true);
    MarkForUpdate(true);
    NotifyListeners(0);
}

void TL_WebVorlLayerList::HideAllEffectsParameters()
{
    includeAllChildGroups(m_cursor ? m_cursor->GetCompositionOrder() : nullptr, false);
    MarkForUpdate(true);
    NotifyListeners(0);
}

void TL_WebVorlLayerList::ShowSoundWaveform()
{
    // The member holds the state and the menu item only mirrors it. FillTracksViewMenu copies it
    // again whenever the menu is built.
    m_showSoundWaveforms = !m_showSoundWaveforms;
    m_menuItems.Item("showsoundwaveforms").m_checked = m_showSoundWaveforms;
    // Waveforms may be stale after a time without them.
    if (m_showSoundWaveforms)
        RecomputeWaveforms();
    NotifyListeners(0);
}

// ---- collapse and expand ----

namespace {
// Translates a visible row into an internal index. With visible {0, 1, 4}, row 2 gives 4, and row
// 3 or a negative row gives -1.
int internalOf(const std::vector<int>& visible, int row)
{
    return row >= 0 && row < static_cast<int>(visible.size()) ? visible[static_cast<size_t>(row)] : -1;
}
} // namespace

// Shared frame of the row commands: it finds the layer and the order, lets change write to both,
// then refreshes the list and tells the listeners last. Entries of m_visible must be valid
// positions in m_layers, since the index is used directly. As a template defined in this source
// file, it is meant for callers here.
template <class Change> void TL_WebVorlLayerList::ChangeRowDisplay(int row, Change change)
{
    const int index = internalOf(m_visible, row);
    AS_CompositionOrder* order = m_cursor ? m_cursor->GetCompositionOrder() : nullptr;
    if (index < 0 || !order)
        return;
    change(*m_layers[static_cast<size_t>(index)], *order, index);
    MarkForUpdate(true);
    Update(false);
    NotifyListeners(0);
}

// The state is kept in the layer and in the composition order, so both are written together;
// CollapseExpand and UpdateInternalLayerShowState read it from the order.
void TL_WebVorlLayerList::CollapseLayer(int row)
{
    ChangeRowDisplay(row, [](auto& layer, AS_CompositionOrder& order, int index) {
        layer.SetCollapsed(true);
        order.SetCollapsed(index, true);
    });
}

void TL_WebVorlLayerList::ExpandLayer(int row)
{
    ChangeRowDisplay(row, [](auto& layer, AS_CompositionOrder& order, int index) {
        layer.SetCollapsed(false);
        order.SetCollapsed(index, false);
    });
}

// show is captured by value and written to the layer and the order alike, in the same way as the
// collapsed state.
void TL_WebVorlLayerList::ShowChildElements(int row, bool show)
{
    ChangeRowDisplay(row, [show](auto& layer, AS_CompositionOrder& order, int index) {
        layer.SetShowChildElements(show);
        order.SetShowChildElements(index, show);
    });
}

void TL_WebVorlLayerList::CollapseExpand()
{
    AS_COVisIdxCol range;
    AS_CompositionOrder* order = m_cursor ? m_cursor->GetCompositionOrder() : nullptr;
    if (!order || !GetSelectedLayerRange(range, true, false, false, false) || range.empty())
        return;
    // The first entry of the range decides for all. An expanded layer followed by a collapsed one
    // leaves both collapsed, and a second call then expands both.
    const bool collapse = !order->IsCollapsedVisible(range.front());
    for (const AS_COVisIdx& entry : range)
        order->SetCollapsedVisible(entry, collapse);
    MarkForUpdate(true);
    Update(false);
    NotifyListeners(0);
}

// ---- navigation ----

int TL_WebVorlLayerList::StepTarget(bool next) const
{
    // Gives the row to move to, or -1 for no move. With five rows and nothing selected, next
    // starts at row 0 and previous at row 4. Several selected layers give -1, as there is no
    // single row to step from.
    const TL_Selection selection = GetSelection();
    const int rows = GetNumberOfLayers();
    if (selection.GetNumberOfLayers() == 0)
        return rows > 0 ? (next ? 0 : rows - 1) : -1;
    const int current = selection.GetCurrentSelectedLayer();
    if (selection.GetNumberOfLayers() != 1 || current < 0)
        return -1;
    // There is no wrapping round: the last row has no next and the first no previous.
    if (next)
        return current < rows - 1 ? current + 1 : -1;
    return current > 0 ? current - 1 : -1;
}

// When StepTarget finds no row, the selection stays and the listeners hear nothing.
void TL_WebVorlLayerList::NextLevel()
{
    const int target = StepTarget(true);
    if (target == -1)
        return;
    SetSelection(TL_Selection(target));
    NotifySelectionListeners();
}

void TL_WebVorlLayerList::PreviousLevel()
{
    const int target = StepTarget(false);
    if (target == -1)
        return;
    SetSelection(TL_Selection(target));
    NotifySelectionListeners();
}

void TL_WebVorlLayerList::SelectAll()
{
    AS_CompositionOrder* order = m_cursor ? m_cursor->GetCompositionOrder() : nullptr;
    if (!order)
        return;
    TL_Selection all;
    // These are indices of the composition order, not rows, which is why the result goes to
    // SetInternalSelection and not to SetSelection.
    for (int i = 0; i < order->GetSize(); ++i)
        all.AddLayer(i);
    all.SetCurrentSelectedLayer(0);
    SetInternalSelection(all);
    NotifySelectionListeners();
    NotifyListeners(0);
}

void TL_WebVorlLayerList::SelectChildren()
{
    // AddChildsToSelection extends the selection it is given, so it works on a copy that is then
    // installed through SetInternalSelection.
    TL_Selection selection = m_selection;
    AddChildsToSelection(selection);
    SetInternalSelection(selection);
    NotifySelectionListeners();
    NotifyListeners(0);
}

namespace {
// The current scene's order and the cursor's level in it; false without a level.
bool cursorLevel(AS_CellIterator* cursor, AS_CompositionOrder*& order, DopeSheetLevelId& level, int& own, int& parent)
{
    // own and parent are indices in the scene's order, while level is the lasting id. The outputs
    // count only when true is returned; even then parent can be negative, which SelectParent tests
    // for.
    CDopeSheetObj* scene = cursor ? cursor->GetDopeSheet() : nullptr;
    order = scene ? scene->GetSPCompositionOrder() : nullptr;
    if (!order || cursor->GetCurrentLevelIdx(AS_COVisIdx::AllGroup) == -1)
        return false;
    level = cursor->GetCurrentLevelId();
    own = order->GetIdxFromLevelId(level);
    parent = order->GetParentIdx(level);
    return own != -1;
}
} // namespace

// Takes an internal index, not a row. The layer is made both the sole selected and the current
// one, and selection listeners are told before the general ones.
void TL_WebVorlLayerList::selectOneLayer(int index)
{
    TL_Selection one(index);
    one.SetCurrentSelectedLayer(index);
    SetInternalSelection(one);
    NotifySelectionListeners();
    NotifyListeners(0);
}

// Walks the children of the cursor level's parent until its own index has gone by, then selects
// the one after. With siblings 2, 5, 7 and own 5, found turns true at 5 and 7 is selected; from 7
// the walk ends and the selection stays.
void TL_WebVorlLayerList::SelectNextChild()
{
    AS_CompositionOrder* order = nullptr;
    DopeSheetLevelId level(-1);
    int own = -1;
    int parent = -1;
    if (!cursorLevel(m_cursor, order, level, own, parent))
        return;
    bool found = false;
    for (int n = 0;; ++n) {
        const int sibling = order->GetChildIndex(parent, n, true);
        if (sibling < 0)
            return;
        if (found) {
            selectOneLayer(sibling);
            return;
        }
        found = sibling == own;
    }
}

// Same walk as SelectNextChild, but it remembers the sibling passed last. With siblings 2, 5, 7,
// own 5 selects 2; for own 2 previous is still -1 and nothing changes.
void TL_WebVorlLayerList::SelectPreviousChild()
{
    AS_CompositionOrder* order = nullptr;
    DopeSheetLevelId level(-1);
    int own = -1;
    int parent = -1;
    if (!cursorLevel(m_cursor, order, level, own, parent))
        return;
    int previous = -1;
    for (int n = 0;; ++n) {
        const int sibling = order->GetChildIndex(parent, n, true);
        if (sibling < 0)
            return;
        if (sibling == own) {
            if (previous != -1)
                selectOneLayer(previous);
            return;
        }
        previous = sibling;
    }
}

void TL_WebVorlLayerList::SelectChild()
{
    AS_CompositionOrder* order = nullptr;
    DopeSheetLevelId level(-1);
    int own = -1;
    int parent = -1;
    if (!cursorLevel(m_cursor, order, level, own, parent))
        return;
    // Back to the child this level was left from, while it is still below it.
    if (auto remembered = m_rememberedChildren.find(level); remembered != m_rememberedChildren.end()) {
        // The child is remembered by id because indices shift when layers are added, moved or
        // removed. An id no longer in the order gives -1, and the first child is taken instead.
        const int child = order->GetIdxFromLevelId(remembered->second);
        if (child != -1 && order->IsAncestorOf(own, child)) {
            selectOneLayer(child);
            return;
        }
    }
    // A level without children gives a negative index here and the selection is left alone.
    const int first = order->GetChildIndex(level, 0, true);
    if (first >= 0)
        selectOneLayer(first);
}

void TL_WebVorlLayerList::SelectParent()
{
    AS_CompositionOrder* order = nullptr;
    DopeSheetLevelId level(-1);
    int own = -1;
    int parent = -1;
    if (!cursorLevel(m_cursor, order, level, own, parent) || parent < 0)
        return;
    // Noted under the parent's id for SelectChild, so going up from the third child and down again
    // returns to the third, not the first. A later climb from another child replaces the entry.
    m_rememberedChildren[order->GetLevelId(parent)] = level;
    selectOneLayer(parent);
}

void TL_WebVorlLayerList::CenterOnSelectedLevel()
{
    AS_CompositionOrder* order = m_cursor ? m_cursor->GetCompositionOrder() : nullptr;
    if (!order || m_cursor->GetCurrentLevelIdx(AS_COVisIdx::AllGroup) == -1)
        return;
    int a = order->GetIdxFromLevelId(m_cursor->GetCurrentLevelId());
    // Climbs from the cursor's level towards the root until a layer shown in the timeline is
    // found. If none is, the view is not scrolled.
    while (a != -1) {
        if (order->IsTimelineVisible(a)) {
            const int row = GetVisibleIndex(a);
            if (row == -1)
                return;
            // Rows have equal height, so the offset is a plain product: row 3 at a height of 20
            // scrolls to 60.
            scrollViewsTo(row * TL_Layer::GetLayerHeight());
            return;
        }
        // Inside a collapsed parent: the row of the nearest shown ancestor.
        a = order->GetParentIdx(a);
    }
}
