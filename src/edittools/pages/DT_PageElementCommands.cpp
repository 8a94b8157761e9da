/*
 * Carries out edits to the elements on a page as undoable commands: Execute makes the change and
 * returns the command that reverses it, or null when there was nothing to do. Creating and
 * inserting are undone by a removal, a removal by a restore from a serialized record, and
 * transforms, styles and pens by the same command with the opposite values. Elements are
 * remembered by key, not by pointer, because undo and redo delete and reload the objects; a key is
 * resolved again at each use and may then find nothing. An inverse that records state is built
 * before the change, while one that looks up a newly added element is built after it. Observers
 * are told of the change last, followed by the stored tool selection if the command holds one.
 */
#include "edittools/pages/DT_PageElementCommands.h"

#include "app/editors/VZS_EditorInterfaces.h"
#include "core/store/CPersistentStore.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CDopeSheetObj.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/pages/GR_PageObj.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/undo/DT_VectorDrawingCommand.h"

#include <algorithm>
#include <cmath>

namespace {

// Every page level of the scene, the current one first.
std::vector<AS_PageLevelObj*> pageLevels()
{
    // The current level is tested first and then skipped in the composition order, so it is not
    // listed twice. Searches that stop at the first match therefore reach the page being edited
    // soonest. Without a scene or a composition order the result holds at most the current level.
    std::vector<AS_PageLevelObj*> out;
    const AS_CellIterator& it = AS_GlobalCellIteratorObservable;
    AS_DopeSheetLevelObj* current = it.GetCurrentLevelPtr();
    if (auto* page = dynamic_cast<AS_PageLevelObj*>(current))
        out.push_back(page);
    if (CDopeSheetObj* scene = it.GetDopeSheet())
        if (AS_SPCompositionOrder* order = scene->GetSPCompositionOrder())
            for (int i = 0; i < order->GetSize(); ++i) {
                AS_DopeSheetLevelObj* level = order->GetLevelPtr(unsigned(i));
                if (level == current)
                    continue;
                if (auto* page = dynamic_cast<AS_PageLevelObj*>(level))
                    out.push_back(page);
            }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- base

DT_PageElementCommand::DT_PageElementCommand(AS_DopeSheetId scene, DT_DrawingToolManager& manager)
    : m_context(scene), m_cellIterator(AS_GlobalCellIteratorObservable), m_manager(manager)
{
}

DT_PageElementCommand::~DT_PageElementCommand() = default;

size_t DT_PageElementCommand::GetSize() const { return 4; }

void DT_PageElementCommand::RestoreContext() { m_context.Restore(); }

// Resolves only the level and drawing parts of the key, and does so in the scene that is current
// now, not in one looked up from the key. Null comes back when there is no scene, the level is not
// a page level, or the drawing is gone or is not a page, so callers have to test the result.
GR_PageObj* DT_PageElementCommand::GetPageObjPtr(const AS_DrawingKey& key) const
{
    CDopeSheetObj* scene = AS_GlobalCellIteratorObservable.GetDopeSheet();
    if (!scene)
        return nullptr;
    auto* level = dynamic_cast<AS_PageLevelObj*>(scene->GetLevelPtr(key.GetCommonLevelId()));
    AS_DopeSheetDrawingObj* drawing = level ? level->GetDrawing(key.GetDrawingId()) : nullptr;
    return drawing ? dynamic_cast<GR_PageObj*>(drawing->GetDrawingObj()) : nullptr;
}

GR_PageElementObj* DT_PageElementCommand::GetPageElementObjPtr(const AS_DrawingKey& key) const
{
    GR_PageObj* page = GetPageObjPtr(key);
    return page ? page->GetPageElementByID(key.GetUId()) : nullptr;
}

// Finds the key by scanning the frames of the page levels and comparing pointers. The element must
// already be in a page's element list: before it is added, or after it is deleted, the search
// yields an empty key. The passed pointer is dereferenced only after a match.
AS_DrawingKey DT_PageElementCommand::GetPageElementObjId(GR_PageElementObj* element) const
{
    CDopeSheetObj* scene = AS_GlobalCellIteratorObservable.GetDopeSheet();
    if (!element || !scene)
        return AS_DrawingKey();
    for (AS_PageLevelObj* level : pageLevels()) {
        // The last frame is included, hence the comparison with <= below; a level whose LastFrame
        // is 0 still has frame 0 examined.
        const long last = level->LastFrame();
        for (long frame = 0; frame <= last; ++frame) {
            AS_DopeSheetDrawingObj* drawing = level->GetDrawing(unsigned(frame));
            auto* page = drawing ? dynamic_cast<GR_PageObj*>(drawing->GetDrawingObj()) : nullptr;
            if (!page)
                continue;
            for (const auto& entry : page->GetElements())
                if (entry.second == element)
                    return AS_DrawingKey(scene->GetDopeSheetId(), level->GetCommonLevelId(),
                                         drawing->GetDrawingId(), element->GetID());
        }
    }
    return AS_DrawingKey();
}

// The result has one key per element in the same order. An element that isn't found contributes an
// empty key instead of being dropped, so positions still match the input list.
DT_PageElementCommand::KeyList DT_PageElementCommand::KeysOf(const ElementList& elements) const
{
    KeyList keys;
    for (GR_PageElementObj* element : elements)
        keys.push_back(GetPageElementObjId(element));
    return keys;
}

// Ends an Execute once the data has changed. The cell selection remembered by the command comes
// back first, so observers are notified with that position current, and the tool selection is
// restored only after they have run. A command without a stored tool selection, such as one
// executed for the first time, leaves the tool's selection as it is.
void DT_PageElementCommand::UpdateAndRestore(AS_CellIteratorObserverData::State state)
{
    if (m_cellIterator.GetAbsoluteSelection() != AS_GlobalCellIteratorObservable.GetAbsoluteSelection())
        AS_GlobalCellIteratorObservable.CopySelection(m_cellIterator);
    AS_CellIteratorObserverData data(state);
    data.m_value = -1;
    AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
    if (m_toolSelection)
        DT_VectorDrawingCommand::RestoreCurrentToolSelection(m_manager, *m_toolSelection);
}

// Take the snapshot before the change, since it is what undo brings back. The caller is
// responsible for the returned file: it goes to the inverse through SetToolSelection, or is
// deleted if no inverse is made.
DB_MemFile* DT_PageElementCommand::SnapshotToolSelection() const
{
    return DT_VectorDrawingCommand::StoreCurrentToolSelection(m_manager);
}

// The constructor has already filled the inverse with the global cell position of that moment,
// which can differ from this command's when the inverse is built before UpdateAndRestore. Copying
// this command's position makes do and undo return to the same cell.
void DT_PageElementCommand::Hand(DT_PageElementCommand& inverse) const { inverse.m_cellIterator = m_cellIterator; }

// ---------------------------------------------------------------- create

DT_CreatePageElementCommand::Offset DT_CreatePageElementCommand::_offset;

DT_CreatePageElementCommand::DT_CreatePageElementCommand(AS_DopeSheetId scene, const UT_Id& style, GR_PageObj* page,
                                                         GR_VectorDrawingObj* drawing, DT_DrawingToolManager& manager)
    : DT_PageElementCommand(scene, manager), m_style(style), m_page(page), m_drawing(drawing)
{
}

// Maps the two opposite corners of the view window to world coordinates and takes 30 units off at
// the second corner, in x and in y. With corners (0, 1000) and (1500, 0) the area runs from (0,
// 30) to (1470, 1000). Without a view, default graphics operations supply the window.
GR_Box2d DT_CreatePageElementCommand::VisibleArea(const DT_DrawingToolManager& manager)
{
    CCanvasViewInterface* view = manager.GetDrawingView();
    CGraphicOps* viewOps = view ? view->GetGrOps() : nullptr;
    CGraphicOps ops = viewOps ? CGraphicOps(*viewOps) : CGraphicOps();
    const UT_Rect& device = ops.GetWindowCoord();
    GR_Point2d p0, p1;
    ops.DeviceToWorld(UT_Point(0, 0), p0);
    ops.DeviceToWorld(UT_Point(device.Right() - device.Left(), device.Bottom() - device.Top()), p1);
    GR_Box2d area;
    area.AddClosed(GR_Point2d(p0.x, p1.y + 30)).AddClosed(GR_Point2d(p1.x - 30, p0.y));
    return area;
}

// Fits the new element into a frame 2000 units wide, shifts it if it follows another one on the
// same page, and makes it the current element. The undo is a removal by key.
UT_Command* DT_CreatePageElementCommand::Execute()
{
    if (!m_page)
        return nullptr;
    DB_MemFile* snapshot = SnapshotToolSelection();
    const GR_Box2d visible = VisibleArea(m_manager);
    GR_PageElementObj* element = m_page->CreatePageElement(m_drawing);
    element->SetStyleID(m_style, true);
    m_created = element;

    const GR_Box2d world = element->GetWorldBBox();
    const double w = world.IsEmpty() ? 0.0 : world.GetWidth();
    const double h = world.IsEmpty() ? 0.0 : world.GetHeight();
    // A frame without width is made square.
    const double ratio = w != 0.0 ? h / w : 1.0;
    // The height follows the proportions of the element's box. A box of 400 by 200 gives ratio 0.5
    // and a frame from (-1000, 1000) to (1000, 0); an empty box gives ratio 1 and a square.
    GR_Box2d frame;
    frame.AddClosed(GR_Point2d(-1000, 1000)).AddClosed(GR_Point2d(1000, 1000 - 2000 * ratio));
    // A frame that doesn't fit wholly in the visible area keeps its size but is placed with one
    // corner on the centre of that area. With the centre at (500, 500), a frame of 2000 by 1000
    // then spans (500, 500) to (2500, 1500).
    if (!visible.IsContaining(frame)) {
        const GR_Point2d c = visible.GetCenter();
        const double fw = frame.GetWidth(), fh = frame.GetHeight();
        frame.SetEmpty();
        frame.AddClosed(c).AddClosed(GR_Point2d(c.x + fw, c.y + fh));
    }
    element->SetBBox(frame);

    // Successive elements on one page are cascaded so that they don't cover each other exactly.
    // The state is static, thus shared by all create commands, and starts over when the owner page
    // changes. The first element stays put and stores (30, -30); the second moves by that and
    // advances the state to (60, -60), which the third uses. The stored page pointer is only
    // compared here, not dereferenced.
    if (element->GetOwner() == _offset.page) {
        const GR_Rect2d rect = world.GetRect();
        const GR_Point2d corner(double(float(rect.first.x)), double(float(rect.second.y)));
        GR_Vector2d move(_offset.x, _offset.y);
        const GR_Point2d moved(corner.x + move.x, corner.y + move.y);
        bool translate = true;
        if (visible.IsContaining(moved)) {
            _offset.x += 30;
            _offset.y -= 30;
        } else {
            // The diagonal has left the visible area, so a new one starts at x 0, another 30 units
            // down for each restart: count 1 gives a move of (0, -30), count 2 gives (0, -60). If
            // that start is outside as well, the cascade is cleared for this page and the element
            // isn't shifted.
            _offset.x = 0;
            ++_offset.count;
            _offset.y = -30 * _offset.count;
            move = GR_Vector2d(0, _offset.y);
            if (!visible.IsContaining(GR_Point2d(corner.x, corner.y + move.y))) {
                _offset = Offset{_offset.page, 0, 0, 0};
                translate = false;
            }
        }
        if (translate)
            element->AddTransformation(GR_Matrix2x3::CreateTranslate(move), false);
    } else {
        _offset = Offset{element->GetOwner(), 30, -30, 0};
    }
    // The element becomes current before observers receive the picked notification, so they
    // already find it on the page.
    m_page->SetCurrentPageElement(element);
    UpdateAndRestore(AS_CellIteratorObserverData::PageElementPicked);
    // Built only now because the constructor turns the pointer into a key by searching the pages,
    // which needs the element in place.
    auto* inverse = new DT_RemovePageElementCommand(GetScene(), ElementList{element}, m_manager);
    Hand(*inverse);
    inverse->SetToolSelection(snapshot);
    return inverse;
}

UT_Command* DT_MakeCreatePageElementCommand(AS_DopeSheetId scene, const UT_Id& style, GR_PageObj* page,
                                            GR_VectorDrawingObj* drawing, DT_DrawingToolManager* manager)
{
    // The command keeps a reference to the manager, so without a manager no command can be built.
    return manager ? new DT_CreatePageElementCommand(scene, style, page, drawing, *manager) : nullptr;
}

// ---------------------------------------------------------------- insert

DT_InsertPageElementCommand::DT_InsertPageElementCommand(AS_DopeSheetId scene, const ElementList& elements,
                                                         GR_PageObj* page, DT_DrawingToolManager& manager)
    : DT_PageElementCommand(scene, manager), m_page(page), m_elements(elements)
{
}

// Works on the element pointers it was given, which must be non-null and still alive. That holds
// for one run only: its undo is a removal, whose own undo reloads the elements from a record, so
// redo doesn't come back to these pointers.
UT_Command* DT_InsertPageElementCommand::Execute()
{
    if (!m_page)
        return nullptr;
    DB_MemFile* snapshot = SnapshotToolSelection();
    for (GR_PageElementObj* element : m_elements) {
        element->SetOwner(m_page, false);
        m_page->AddPageElement(element, true);
    }
    UpdateAndRestore(AS_CellIteratorObserverData::SelectionChanged);
    auto* inverse = new DT_RemovePageElementCommand(GetScene(), m_elements, m_manager);
    Hand(*inverse);
    inverse->SetToolSelection(snapshot);
    return inverse;
}

// ---------------------------------------------------------------- remove

DT_RemovePageElementCommand::DT_RemovePageElementCommand(AS_DopeSheetId scene, const ElementList& elements,
                                                         DT_DrawingToolManager& manager)
    : DT_PageElementCommand(scene, manager)
{
    // Pointers become keys here, while the elements are still on their pages. A restore creates
    // new objects, so a pointer kept across undo and redo would dangle.
    m_keys = KeysOf(elements);
}

DT_RemovePageElementCommand::DT_RemovePageElementCommand(AS_DopeSheetId scene, const KeyList& keys,
                                                         DT_DrawingToolManager& manager)
    : DT_PageElementCommand(scene, manager), m_keys(keys)
{
}

UT_Command* DT_RemovePageElementCommand::Execute()
{
    // Keys whose element is gone are skipped; nothing found, nothing done.
    KeyList present;
    for (const AS_DrawingKey& key : m_keys)
        if (GetPageElementObjPtr(key))
            present.push_back(key);
    if (present.empty()) {
        SetChangedNothing(true);
        return nullptr;
    }
    // The restore command serializes the elements and the page order in its constructor, so it has
    // to exist before the first deletion below. The tool selection is captured ahead of the
    // deletion for the same reason.
    auto* inverse = new DT_RestorePageElementCommand(GetScene(), present, m_manager);
    Hand(*inverse);
    inverse->SetToolSelection(SnapshotToolSelection());
    for (const AS_DrawingKey& key : present)
        if (GR_PageElementObj* element = GetPageElementObjPtr(key))
            if (GR_PageObj* page = element->GetOwner())
                page->DeletePageElement(element);
    UpdateAndRestore(AS_CellIteratorObserverData::PageElementPicked);
    return inverse;
}

// ---------------------------------------------------------------- restore

DT_RestorePageElementCommand::DT_RestorePageElementCommand(AS_DopeSheetId scene, const KeyList& keys,
                                                           DT_DrawingToolManager& manager)
    : DT_PageElementCommand(scene, manager)
{
    // Record layout: the element count, then each element followed by its key, then the page
    // count, then each page's order list followed by the id of its current element. Execute reads
    // in exactly this order, so a change on one side needs the same change on the other. Pages are
    // listed in the order their first element appears.
    CPersistentStore store(&m_record, true);
    std::vector<std::pair<AS_DrawingKey, GR_PageElementObj*>> present;
    for (const AS_DrawingKey& key : keys)
        if (GR_PageElementObj* element = GetPageElementObjPtr(key))
            present.emplace_back(key, element);
    // The count is taken from the elements actually found, not from the keys passed in, so it
    // agrees with the number of objects that follow.
    store << int32_t(present.size());
    std::vector<GR_PageObj*> pages;
    for (const auto& [key, element] : present) {
        store.StoreObject(element);
        store << key;
        if (GR_PageObj* page = element->GetOwner())
            if (std::find(pages.begin(), pages.end(), page) == pages.end())
                pages.push_back(page);
    }
    store << uint32_t(pages.size());
    for (GR_PageObj* page : pages) {
        page->StoreOrderList(store);
        store << page->GetCurrentPageElementID();
    }
    m_record.Reset();
}

// Reloads the elements as new objects, adds them to their pages and only then applies the stored
// order lists, which name elements that must be present again.
UT_Command* DT_RestorePageElementCommand::Execute()
{
    DB_MemFile* snapshot = SnapshotToolSelection();
    m_record.Reset();
    CPersistentStore store(&m_record, true);
    int32_t count = 0;
    store >> count;
    ElementList loaded;
    std::vector<GR_PageObj*> pages;
    for (int32_t i = 0; i < count; ++i) {
        CPersistentObjBase* object = store.LoadDynamic();
        // The key is read even when the object turns out to be unusable; otherwise the next object
        // would be read from the wrong position.
        AS_DrawingKey key;
        store >> key;
        auto* element = dynamic_cast<GR_PageElementObj*>(object);
        GR_PageObj* page = element ? GetPageObjPtr(key) : nullptr;
        // No page has taken the object over, so it is deleted here. This also covers a loaded
        // object that isn't a page element, and a null one, for which delete does nothing.
        if (!page) {
            delete object;
            continue;
        }
        element->SetOwner(page, false);
        page->AddPageElement(element, false);
        loaded.push_back(element);
        if (std::find(pages.begin(), pages.end(), page) == pages.end())
            pages.push_back(page);
    }
    const uint32_t stored = store.ReadCount(8);
    for (uint32_t p = 0; p < stored; ++p) {
        if (p < pages.size()) {
            pages[p]->UpdateOrderList(store);
            UT_Id current(0);
            store >> current;
            pages[p]->SetCurrentPageElementByID(current);
        } else {
            // A page not found again: its part of the record is read past.
            const uint32_t n = store.ReadCount(8);
            // The bound is <= because the current element's id follows the order list: a list of 3
            // ids means 4 ids to read past.
            for (uint32_t i = 0; i <= n; ++i) {
                UT_Id skipped(0);
                store >> skipped;
            }
        }
    }
    m_record.Reset();
    UpdateAndRestore(AS_CellIteratorObserverData::PageElementPicked);
    // The loaded elements are on their pages by now, so the constructor can find their keys. These
    // pointers aren't needed after that.
    auto* inverse = new DT_RemovePageElementCommand(GetScene(), loaded, m_manager);
    Hand(*inverse);
    inverse->SetToolSelection(snapshot);
    return inverse;
}

// ---------------------------------------------------------------- transform

DT_TransformPageElementCommand::DT_TransformPageElementCommand(AS_DopeSheetId scene, const ElementList& elements,
                                                               const GR_Matrix2x3& matrix,
                                                               DT_DrawingToolManager& manager, bool preMultiply)
    : DT_PageElementCommand(scene, manager), m_matrix(matrix), m_preMultiply(preMultiply)
{
    m_keys = KeysOf(elements);
}

DT_TransformPageElementCommand::DT_TransformPageElementCommand(AS_DopeSheetId scene, const KeyList& keys,
                                                               const GR_Matrix2x3& matrix,
                                                               DT_DrawingToolManager& manager, bool preMultiply)
    : DT_PageElementCommand(scene, manager), m_keys(keys), m_matrix(matrix), m_preMultiply(preMultiply)
{
}

// Undo applies the inverse matrix on the same side as the original, so the two cancel out: a
// translation by (30, -30) is undone by one of (-30, 30). A matrix without an inverse, such as a
// scale by 0 in one direction, is refused before anything is touched, since it could not be
// undone.
UT_Command* DT_TransformPageElementCommand::Execute()
{
    GR_Matrix2x3 inverseMatrix;
    const bool any = std::any_of(m_keys.begin(), m_keys.end(),
                                 [this](const AS_DrawingKey& key) { return GetPageElementObjPtr(key) != nullptr; });
    if (!any || !inverseMatrix.MatrixInverse(m_matrix)) {
        SetChangedNothing(true);
        return nullptr;
    }
    auto* inverse = new DT_TransformPageElementCommand(GetScene(), m_keys, inverseMatrix, m_manager, m_preMultiply);
    Hand(*inverse);
    inverse->SetToolSelection(SnapshotToolSelection());
    for (const AS_DrawingKey& key : m_keys)
        if (GR_PageElementObj* element = GetPageElementObjPtr(key))
            element->AddTransformation(m_matrix, m_preMultiply);
    UpdateAndRestore(AS_CellIteratorObserverData::SelectionChanged);
    return inverse;
}

// ---------------------------------------------------------------- style

DT_ChangePageElementStyleCommand::DT_ChangePageElementStyleCommand(const UT_Id& style, const KeyList& keys,
                                                                   AS_DopeSheetId scene,
                                                                   DT_DrawingToolManager& manager)
    : DT_PageElementCommand(scene, manager), m_keys(keys), m_style(style)
{
}

// Gives each key its own style, which is what undo needs when the elements had different styles
// before. The list must not be empty, because Execute takes an empty list to mean the single style
// in m_style; the inverse meets this, as it is built only after at least one element was found.
DT_ChangePageElementStyleCommand::DT_ChangePageElementStyleCommand(const StyleList& styles, const KeyList& keys,
                                                                   AS_DopeSheetId scene,
                                                                   DT_DrawingToolManager& manager)
    : DT_PageElementCommand(scene, manager), m_keys(keys), m_styles(styles), m_style(-1)
{
}

UT_Command* DT_ChangePageElementStyleCommand::Execute()
{
    // Equal lengths guarantee that the iterator advanced once per key below never passes the end
    // of the style list.
    if (!m_styles.empty() && m_styles.size() != m_keys.size()) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Keys whose element is gone are skipped together with their style.
    KeyList keys;
    StyleList previous;
    bool changed = false;
    auto next = m_styles.begin();
    DB_MemFile* snapshot = SnapshotToolSelection();
    for (const AS_DrawingKey& key : m_keys) {
        // The style is taken before the element is looked up, so the pairs stay aligned. With keys
        // A, B, C and styles 1, 2, 3, a missing B still leaves 3 for C, and the inverse then lists
        // just A and C with their former styles.
        const UT_Id style = m_styles.empty() ? m_style : *next++;
        GR_PageElementObj* element = GetPageElementObjPtr(key);
        if (!element)
            continue;
        keys.push_back(key);
        previous.push_back(element->GetStyleID());
        changed = true;
        element->SetStyleID(style, true);
    }
    if (!changed) {
        // No inverse exists to take over the snapshot, so it is released here.
        delete snapshot;
        SetChangedNothing(true);
        return nullptr;
    }
    UpdateAndRestore(AS_CellIteratorObserverData::SelectionChanged);
    auto* inverse = new DT_ChangePageElementStyleCommand(previous, keys, GetScene(), m_manager);
    Hand(*inverse);
    inverse->SetToolSelection(snapshot);
    return inverse;
}

// ---------------------------------------------------------------- pen style

DT_ChangePageElemPenStyleCommand::DT_ChangePageElemPenStyleCommand(AS_DopeSheetId scene,
                                                                   const ElementList& elements,
                                                                   DT_DrawingToolManager& manager,
                                                                   const PenList& pens)
    : DT_PageElementCommand(scene, manager), m_pens(pens)
{
    m_keys = KeysOf(elements);
}

DT_ChangePageElemPenStyleCommand::DT_ChangePageElemPenStyleCommand(AS_DopeSheetId scene, const KeyList& keys,
                                                                   DT_DrawingToolManager& manager,
                                                                   const PenList& pens)
    : DT_PageElementCommand(scene, manager), m_keys(keys), m_pens(pens)
{
}

// Replaces pens pairwise and collects the former ones for the inverse, which is the same kind of
// command. Only elements really changed enter the inverse, so its two lists have equal length.
UT_Command* DT_ChangePageElemPenStyleCommand::Execute()
{
    KeyList keys;
    PenList previous;
    auto next = m_pens.begin();
    for (const AS_DrawingKey& key : m_keys) {
        GR_PageElementObj* element = GetPageElementObjPtr(key);
        if (!element)
            continue;
        // Once the pens are used up, the remaining elements keep theirs. With an empty pen list no
        // key is collected and the command reports that nothing changed.
        if (next == m_pens.end())
            break;
        keys.push_back(key);
        previous.push_back(element->GetElementPen());
        element->SetElementPen(*next++);
        element->SetDirty(true);
    }
    if (keys.empty()) {
        SetChangedNothing(true);
        return nullptr;
    }
    UpdateAndRestore(AS_CellIteratorObserverData::PageElementPicked);
    return new DT_ChangePageElemPenStyleCommand(GetScene(), keys, m_manager, previous);
}

// ---------------------------------------------------------------- stacking order

DT_ChangePageElementZOrderCommand::DT_ChangePageElementZOrderCommand(AS_DopeSheetId scene,
                                                                     const ElementList& elements,
                                                                     DT_DrawingToolManager& manager,
                                                                     ZOrderAction action)
    : DT_PageElementCommand(scene, manager), m_action(action)
{
    m_keys = KeysOf(elements);
}

DT_ChangePageElementZOrderCommand::DT_ChangePageElementZOrderCommand(AS_DopeSheetId scene, const KeyList& keys,
                                                                     DT_DrawingToolManager& manager,
                                                                     ZOrderAction action)
    : DT_PageElementCommand(scene, manager), m_keys(keys), m_action(action)
{
}

// Moves the elements one after another in key order, each on its own page, so with several
// elements on a page the outcome depends on the order of the list.
UT_Command* DT_ChangePageElementZOrderCommand::Execute()
{
    const bool any = std::any_of(m_keys.begin(), m_keys.end(), [this](const AS_DrawingKey& key) {
        GR_PageElementObj* element = GetPageElementObjPtr(key);
        return element && element->GetOwner();
    });
    if (!any) {
        SetChangedNothing(true);
        return nullptr;
    }
    // The order is recorded whole instead of being reversed by the opposite action, which would
    // not always lead back: B brought to the front of A, B, C gives A, C, B, and sending it to the
    // back then gives B, A, C. The constructor does the recording, so this precedes the moves.
    auto* inverse = new DT_RestorePageElementZOrderCommand(GetScene(), m_keys, m_manager, m_action);
    Hand(*inverse);
    inverse->SetToolSelection(SnapshotToolSelection());
    for (const AS_DrawingKey& key : m_keys) {
        GR_PageElementObj* element = GetPageElementObjPtr(key);
        GR_PageObj* page = element ? element->GetOwner() : nullptr;
        if (!page)
            continue;
        switch (m_action) {
        case BringToFront:
            page->BringToFront(element);
            break;
        case BringForward:
            page->BringForward(element);
            break;
        case SendBackward:
            page->SendBackward(element);
            break;
        case SendToBack:
            page->SendToBack(element);
            break;
        }
    }
    UpdateAndRestore(AS_CellIteratorObserverData::PageElementPicked);
    return inverse;
}

DT_RestorePageElementZOrderCommand::DT_RestorePageElementZOrderCommand(
    AS_DopeSheetId scene, const KeyList& keys, DT_DrawingToolManager& manager,
    DT_ChangePageElementZOrderCommand::ZOrderAction action)
    : DT_PageElementCommand(scene, manager), m_keys(keys), m_action(action)
{
    // The record holds each key with a flag, and the page's order list only where the flag is
    // true, at the first key of that page. For keys a and b on one page and c on another, the
    // flags are true, false, true and two lists are written. The action is kept merely for redo.
    CPersistentStore store(&m_record, true);
    store << uint32_t(m_keys.size());
    std::vector<GR_PageObj*> seen;
    for (const AS_DrawingKey& key : m_keys) {
        store << key;
        // A key whose element is gone records no order.
        GR_PageElementObj* element = GetPageElementObjPtr(key);
        GR_PageObj* page = element ? element->GetOwner() : nullptr;
        const bool first = page && std::find(seen.begin(), seen.end(), page) == seen.end();
        store << first;
        if (first) {
            seen.push_back(page);
            page->StoreOrderList(store);
        }
    }
    m_record.Reset();
}

// Puts the recorded order lists back. The inverse needs only the keys and the action, and records
// the order afresh when it is executed itself.
UT_Command* DT_RestorePageElementZOrderCommand::Execute()
{
    auto* inverse = new DT_ChangePageElementZOrderCommand(GetScene(), m_keys, m_manager, m_action);
    Hand(*inverse);
    inverse->SetToolSelection(SnapshotToolSelection());
    m_record.Reset();
    CPersistentStore store(&m_record, true);
    const uint32_t count = store.ReadCount(4);
    for (uint32_t i = 0; i < count; ++i) {
        AS_DrawingKey key;
        store >> key;
        bool hasOrder = false;
        store >> hasOrder;
        if (!hasOrder)
            continue;
        // The page is looked up by level and drawing alone, so its order is restored even if the
        // element named by the key no longer exists.
        if (GR_PageObj* page = GetPageObjPtr(key)) {
            page->UpdateOrderList(store);
        } else {
            const uint32_t n = store.ReadCount(8);
            // Here the list is not followed by a current element id, so exactly n ids are read
            // past to reach the next key.
            for (uint32_t k = 0; k < n; ++k) {
                UT_Id skipped(0);
                store >> skipped;
            }
        }
    }
    m_record.Reset();
    UpdateAndRestore(AS_CellIteratorObserverData::PageElementPicked);
    return inverse;
}
