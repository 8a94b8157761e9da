/*
 * Keeps the exposure of a drawing element as a vector with one cell per frame, each holding a
 * drawing id and a note, where id -1 stands for no drawing. The drawings belong to the common
 * part, so a lookup by frame first reads the id from the cell and then asks that part for the
 * drawing. Timing edits change only the cells, which grow on demand, and frames outside the vector
 * read as empty. Several edits depend on reading runs of equal ids before cells are blanked.
 * Records hold the base element, the properties and the cells in a fixed order, with another order
 * for file versions below 32.
 */
#include "document/drawings/AS_DrawingLevelObj.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DropMode.h"

#include <algorithm>
#include <climits>

CPersistentStore& operator<<(CPersistentStore& store, const CDopeSheetCellObj& cell)
{
    return store << cell.GetDrawingId() << cell.GetAnnotation();
}

// Must read the id and the note in the order in which operator<< writes them.
CPersistentStore& operator>>(CPersistentStore& store, CDopeSheetCellObj& cell)
{
    DopeSheetDrawingId id;
    UT_String note;
    store >> id >> note;
    cell.SetDrawingId(id);
    cell.SetAnnotation(note);
    return store;
}

// Compares as numbers only when both names give positive, different values, so "2" comes before
// "10", which plain text order would reverse. Otherwise text decides, as for "1" and "01", which
// have equal values.
bool DrawingNameSortPred::operator()(const UT_String& a, const UT_String& b) const
{
    const int na = UT_W2Int(a);
    const int nb = UT_W2Int(b);
    if (na != nb && na > 0 && nb > 0)
        return na < nb;
    return static_cast<const UT_String::Base&>(a) < static_cast<const UT_String::Base&>(b);
}

// ---- construction and records ----

void AS_DrawingLevelObj::Accept(BaseVisitor& visitor) { AcceptImpl<AS_DrawingLevelObj>(*this, visitor); }

// Leaves the element without a common part, so GetCommon() gives null until one is attached.
AS_DrawingLevelObj::AS_DrawingLevelObj(const AS_DopeSheetLevelType& kind) : AS_BaseLevelElement(nullptr, kind) {}

AS_DrawingLevelObj::AS_DrawingLevelObj(const DopeSheetLevelId& id, const AS_DopeSheetLevelType& kind,
                                       AS_CommonDrawingLevel* common)
    : AS_BaseLevelElement(common, id, kind)
{
}

AS_DrawingLevelObj::AS_DrawingLevelObj(const DopeSheetLevelId& id, const AS_DopeSheetLevelType& kind,
                                       AS_CommonDrawingLevel* common, AS_CommonPegLevelBase* pegSource)
    : AS_BaseLevelElement(common, id, kind, pegSource)
{
}

AS_DrawingLevelObj::~AS_DrawingLevelObj() = default;

// Null means either no common part or one that is not a drawing part, which is why the callers
// here test the result.
AS_CommonDrawingLevel* AS_DrawingLevelObj::GetCommon() const
{
    return dynamic_cast<AS_CommonDrawingLevel*>(AS_ClonableLevel::GetCommon());
}

void AS_DrawingLevelObj::storeCells(CPersistentStore& store) const
{
    store << static_cast<uint32_t>(m_cells.size());
    for (const CDopeSheetCellObj& cell : m_cells)
        store << cell;
}

void AS_DrawingLevelObj::loadCells(CPersistentStore& store)
{
    // A drawing id and a note count at least.
    const uint32_t count = store.ReadCount(8);
    // Read into a local vector and swapped in at the end: if a read throws, the element keeps its
    // former cells.
    Cells cells(count);
    for (CDopeSheetCellObj& cell : cells)
        store >> cell;
    m_cells.swap(cells);
}

void AS_DrawingLevelObj::loadBody(CPersistentStore& store)
{
    // From version 32 on the properties come before the cells. Older records hold the cells first,
    // then an integer, then the properties.
    if (store.GetFileVersion() >= 32) {
        PropertyLoad(store, false, false);
        loadCells(store);
    } else {
        loadCells(store);
        int32_t kind = 0;
        // Read only to move the store past it; the value is not used.
        store >> kind;
        PropertyLoad(store, false, false);
    }
}

void AS_DrawingLevelObj::Load(CPersistentStore& store)
{
    m_palettes = store.GetPalettes();
    m_sceneId = store.GetDopeSheetId();
    AS_BaseLevelElement::Load(store);
    AS_CommonDrawingLevel* common = GetCommon();
    // Checked before the body is read, because an element loaded this way must have a drawing
    // common part.
    if (!common)
        store.ThrowUnexpected();
    loadBody(store);
    common->SetCreator();
}

void AS_DrawingLevelObj::Store(CPersistentStore& store) const
{
    // This order must match the branch of loadBody for version 32 and above.
    AS_BaseLevelElement::Store(store);
    PropertyStore(store);
    storeCells(store);
}

// Unlike Load, accepts an element that has no common part and does not call SetCreator.
void AS_DrawingLevelObj::LoadWithoutCommon(CPersistentStore& store)
{
    m_palettes = store.GetPalettes();
    m_sceneId = store.GetDopeSheetId();
    AS_BaseLevelElement::LoadWithoutCommon(store);
    loadBody(store);
}

void AS_DrawingLevelObj::StoreWithoutCommon(CPersistentStore& store) const
{
    AS_BaseLevelElement::StoreWithoutCommon(store);
    PropertyStore(store);
    storeCells(store);
}

// ---- element operations ----

UT_String AS_DrawingLevelObj::GetExtension() const
{
    AS_CommonDrawingLevel* common = GetCommon();
    return common ? common->GetExtension() : UT_String();
}

UT_String AS_DrawingLevelObj::GetSubDir() const
{
    AS_CommonDrawingLevel* common = GetCommon();
    return common ? common->GetSubDir() : UT_String();
}

// The folder also goes to the common part, so it changes for every clone that shares it.
void AS_DrawingLevelObj::SetRootDir(const PL_FileSpec& folder)
{
    AS_BaseLevelElement::SetRootDir(folder);
    if (AS_CommonDrawingLevel* common = GetCommon())
        common->SetRoot(folder);
}

void AS_DrawingLevelObj::SetColorContext(CM_PaletteList* palettes, const AS_DopeSheetId& scene)
{
    m_palettes = palettes;
    m_sceneId = scene;
    if (AS_CommonDrawingLevel* common = GetCommon())
        common->SetColorContext(palettes, scene);
}

void AS_DrawingLevelObj::ClearModifiedFlag(bool clear)
{
    if (AS_CommonDrawingLevel* common = GetCommon())
        common->ClearModifiedFlag(clear);
}

void AS_DrawingLevelObj::DeleteAllFiles()
{
    if (AS_CommonDrawingLevel* common = GetCommon())
        common->DeleteAllDrawingFiles();
}

void AS_DrawingLevelObj::PurgeForDelete()
{
    AS_CommonDrawingLevel* common = GetCommon();
    // With a count above 1 the common part is still in use elsewhere, for example by a clone, so
    // it is purged only for the last holder.
    if (common && common->GetRefCount() == 1)
        common->PurgeForDelete();
}

void AS_DrawingLevelObj::DeleteDrawing(const DopeSheetDrawingId& id)
{
    if (AS_CommonDrawingLevel* common = GetCommon())
        common->DeleteDrawing(id);
}

// Takes a long long so that callers can pass sums and frame - 1 without overflow or a range test
// of their own. Any frame outside the cells gives -1, the same as an empty cell.
int32_t AS_DrawingLevelObj::idAt(long long frame) const
{
    if (frame < 0 || frame >= static_cast<long long>(m_cells.size()))
        return -1;
    return m_cells[static_cast<size_t>(frame)].GetDrawingId().GetId();
}

// Gives 0 both when the first cell is filled and when no cell is. Range() tells the two apart by
// looking at the cell itself.
long AS_DrawingLevelObj::FirstFrame() const
{
    for (size_t i = 0; i < m_cells.size(); ++i)
        if (!m_cells[i].IsEmpty())
            return static_cast<long>(i);
    return 0;
}

long AS_DrawingLevelObj::LastFrame() const
{
    for (size_t i = m_cells.size(); i > 0; --i)
        if (!m_cells[i - 1].IsEmpty())
            return static_cast<long>(i - 1);
    return 0;
}

// Counts from the first filled cell to the last one, gaps included. For the cells empty, A, A,
// empty, B, empty it takes first 1 and last 4 and returns 4.
long AS_DrawingLevelObj::Range() const
{
    if (m_cells.empty())
        return 0;
    const long first = FirstFrame();
    return m_cells[static_cast<size_t>(first)].IsEmpty() ? 0 : LastFrame() - first + 1;
}

long AS_DrawingLevelObj::LastDrawableFrame() const { return LastFrame(); }

// This is the index of the last cell, filled or not, so five cells give 4. Zero cells and one cell
// both give 0.
int AS_DrawingLevelObj::ComputeMaxRange() const
{
    return m_cells.empty() ? 0 : static_cast<int>(m_cells.size()) - 1;
}

// The range includes last. As the values are converted to unsigned, a last of -1 scans to the end
// of the cells, while a negative first skips the loop and gives true.
bool AS_DrawingLevelObj::IsEmpty(long first, long last)
{
    const unsigned long a = static_cast<unsigned long>(first);
    const unsigned long b = static_cast<unsigned long>(last);
    for (unsigned long f = a; f <= b && f < m_cells.size(); ++f)
        if (!m_cells[f].IsEmpty())
            return false;
    return true;
}

// The element keeps no pointer to the new store, so the caller has to free it.
DD_DragDataStore* AS_DrawingLevelObj::CreateLevelProperties()
{
    auto* data = new DD_DragDataStore();
    AS_BaseLevelElement::CreateDragProperties(data);
    return data;
}

void AS_DrawingLevelObj::DropProperties(DD_DragDataStore* data, bool replace)
{
    AS_BaseLevelElement::DropProperties(data, replace);
}

void AS_DrawingLevelObj::CloneCore(AS_DrawingLevelObj* target) { AS_BaseLevelElement::CloneCore(target); }

void AS_DrawingLevelObj::CloneData(AS_DopeSheetLevelObj* target) const
{
    AS_BaseLevelElement::CloneData(target);
    // A target that is not a drawing element gets only the base data. The cells are copied with
    // their ids, which mean something only in a common part holding those drawings.
    if (auto* drawingTarget = dynamic_cast<AS_DrawingLevelObj*>(target))
        drawingTarget->m_cells = m_cells;
}

// ---- drawings ----

AS_DopeSheetDrawingObj* AS_DrawingLevelObj::GetDrawing(unsigned int frame) const
{
    const int32_t id = idAt(frame);
    return id == -1 ? nullptr : GetDrawing(DopeSheetDrawingId(id));
}

AS_DopeSheetDrawingObj* AS_DrawingLevelObj::GetDrawing(DopeSheetDrawingId id) const
{
    AS_CommonDrawingLevel* common = GetCommon();
    return common ? common->GetDrawing(id) : nullptr;
}

AS_DopeSheetDrawingObj* AS_DrawingLevelObj::GetDrawing(const UT_String& name) const
{
    AS_CommonDrawingLevel* common = GetCommon();
    return common ? common->GetDrawing(name) : nullptr;
}

DopeSheetDrawingId AS_DrawingLevelObj::CreateDrawing() { return CreateDrawing(GetNextDrawingName()); }

// The common part owns the new drawing and the caller gets its id. Without a common part a default
// id comes back. No cell is changed, so the drawing is not exposed yet.
DopeSheetDrawingId AS_DrawingLevelObj::CreateDrawing(const UT_String& name)
{
    AS_CommonDrawingLevel* common = GetCommon();
    if (!common)
        return DopeSheetDrawingId();
    AS_DopeSheetDrawingObj& drawing = common->CreateDrawing();
    drawing.Init(drawing.GetDrawingId(), common);
    drawing.SetNameSuffix(name);
    return drawing.GetDrawingId();
}

DopeSheetDrawingId AS_DrawingLevelObj::FindDrawing(const UT_String& name)
{
    AS_DopeSheetDrawingObj* drawing = GetDrawing(name);
    return drawing ? drawing->GetDrawingId() : DopeSheetDrawingId();
}

UT_String AS_DrawingLevelObj::GetNextDrawingName() const
{
    AS_CommonDrawingLevel* common = GetCommon();
    return common ? common->GetNextDrawingName() : UT_String("1");
}

void AS_DrawingLevelObj::LockDrawing(const DopeSheetDrawingId& id, bool on)
{
    if (AS_DopeSheetDrawingObj* drawing = GetDrawing(id))
        drawing->LockDrawing(on);
}

AS_DrawingBox AS_DrawingLevelObj::GetBBox(int frame) const
{
    // Tested before the cast, which would turn a negative frame into a very large one.
    if (frame < 0)
        return {};
    AS_DopeSheetDrawingObj* drawing = GetDrawing(static_cast<unsigned>(frame));
    CPersistentObjBase* object = drawing ? drawing->GetDrawingObj() : nullptr;
    return object ? AS_DrawingObjServices::Get().GetWorldBBox(object) : AS_DrawingBox();
}

void AS_DrawingLevelObj::CopyPivotToDrawing(CPersistentObjBase*) {}

bool AS_DrawingLevelObj::SetDrawingFromDataStore(DopeSheetDrawingId id, DD_DragDataStore* data,
                                                 const AS_DopeSheetId& scene)
{
    if (!data || !data->GetStore())
        return false;
    CPersistentStore& inner = *data->GetStore();
    // The object is read with this element's palettes and the given scene. The store belongs to
    // the drag data, so its former context is saved here and put back on both the normal and the
    // failing path.
    const AS_DopeSheetId previousScene = inner.GetDopeSheetId();
    CM_PaletteList* previous = inner.SetColorContext(m_palettes, scene);
    CPersistentObjBase* object = nullptr;
    try {
        object = inner.LoadRegisteredObj();
    } catch (...) {
        inner.SetColorContext(previous, previousScene);
        throw;
    }
    inner.SetColorContext(previous, previousScene);
    // The store's identity table keeps the object it read: the drawing takes
    // it over (or it is freed) and the table entry is cleared so nothing
    // frees it twice.
    unsigned int index = 0;
    if (object && inner.GetRegisteredIdLoad(object, index))
        inner.ReplaceRegisteredObject(index, nullptr);
    AS_DopeSheetDrawingObj* drawing = GetDrawing(id);
    if (!drawing) {
        // Its table entry is already cleared, so nothing else would free the object.
        delete object;
        return false;
    }
    // The object can be null here. The drawing gets it before the pivot is copied, and the vector
    // override of CopyPivotToDrawing tests for null.
    drawing->SetDrawingObj(object);
    CopyPivotToDrawing(object);
    return true;
}

// ---- cells ----

DopeSheetDrawingId AS_DrawingLevelObj::GetCellDrawingId(unsigned frame) const { return idAt(frame); }

UT_String AS_DrawingLevelObj::GetCellAnnotation(int frame) const
{
    if (frame < 0 || static_cast<size_t>(frame) >= m_cells.size())
        return UT_String();
    return m_cells[static_cast<size_t>(frame)].GetAnnotation();
}

void AS_DrawingLevelObj::SetCellAnnotation(int frame, const UT_String& note)
{
    if (frame >= 0 && static_cast<size_t>(frame) < m_cells.size())
        m_cells[static_cast<size_t>(frame)].SetAnnotation(note);
}

void AS_DrawingLevelObj::SetCellDrawingId(DopeSheetDrawingId id, unsigned frame)
{
    SetCellDrawingId(id, frame, 1);
}

// Sets the id on count frames and grows the vector when needed: with three cells, frame 5 and
// count 2 give seven cells, of which 3 and 4 stay empty.
void AS_DrawingLevelObj::SetCellDrawingId(DopeSheetDrawingId id, unsigned frame, unsigned count)
{
    // Widened to size_t before adding, so the sum does not wrap around in unsigned where size_t is
    // wider.
    const size_t end = static_cast<size_t>(frame) + count;
    if (m_cells.size() < end)
        m_cells.resize(end);
    for (size_t f = frame; f < end; ++f)
        m_cells[f].SetDrawingId(id);
}

// Drops empty cells from the end but never goes below count cells. A cell with a note stops the
// trimming even if it exposes no drawing.
void AS_DrawingLevelObj::TrimEmptyCells(size_t count)
{
    while (m_cells.size() > count && m_cells.back().IsEmpty() && m_cells.back().GetAnnotation().empty())
        m_cells.pop_back();
}

void AS_DrawingLevelObj::CreateCells(int frame, bool insert, int count)
{
    if (frame < 0 || count < 0)
        return;
    const size_t at = static_cast<size_t>(frame);
    const size_t n = static_cast<size_t>(count);
    if (m_cells.size() < at)
        m_cells.resize(at + 1);
    // Inserting moves the later cells back by count; the other two branches blank the range in
    // place.
    if (insert) {
        m_cells.insert(m_cells.begin() + static_cast<long>(at), n, CDopeSheetCellObj());
    } else if (m_cells.size() < at + n) {
        // Cutting back first blanks the old cells from this frame on, which a plain resize would
        // keep. With five cells, frame 3 and count 4, the vector shrinks to 3 and grows to 7,
        // leaving cells 3 to 6 blank.
        m_cells.resize(at);
        m_cells.resize(at + n);
    } else {
        std::fill_n(m_cells.begin() + static_cast<long>(at), n, CDopeSheetCellObj());
    }
}

// Touches cells only in drawing timing mode and clips count at the end of the vector. kRemove
// closes the gap, so later frames move up; other modes blank the cells, notes included. The caller
// decides about the pegs, which are handled here without a limit.
void AS_DrawingLevelObj::deleteCells(int frame, int count, const DD_DropMode& mode, bool pegs)
{
    if (mode.IsDrawingTiming() && frame >= 0 && static_cast<size_t>(frame) < m_cells.size() && count > 0) {
        const size_t at = static_cast<size_t>(frame);
        const size_t n = std::min(static_cast<size_t>(count), m_cells.size() - at);
        auto first = m_cells.begin() + static_cast<long>(at);
        if (mode.GetReadMode() == DD_DropMode::kRemove)
            m_cells.erase(first, first + static_cast<long>(n));
        else
            std::fill_n(first, n, CDopeSheetCellObj());
    }
    if (pegs)
        DeletePegCells(frame, count, mode, -1);
}

void AS_DrawingLevelObj::DeleteCells(int frame, int count, const DD_DropMode& mode)
{
    deleteCells(frame, count, mode, mode.IsAnyPegFunction());
}

// Clamps both values because deleteCells takes int. SetCellName writes to the same frames right
// afterwards, so the default mode must leave the cells in place and not remove them.
void AS_DrawingLevelObj::EmptyCells(unsigned frame, unsigned count, bool pegs)
{
    const long long f = std::min<long long>(frame, INT_MAX);
    const long long n = std::min<long long>(count, INT_MAX);
    deleteCells(static_cast<int>(f), static_cast<int>(n), DD_DropMode(), pegs);
}

// Widens a deletion of n frames at a to the end of the exposure it stops in, so the drawing before
// it can take over the whole run. With cells A A B B B C, a = 2, n = 1 and no limit, it steps over
// frames 3 and 4 and returns 3. With limit 4 it stops before frame 4 and returns 2. It returns
// plain n when the frame before a or the last deleted frame is empty.
int AS_DrawingLevelObj::GetNumberFrameToRemove(int a, int n, int limitFrame) const
{
    long long limit = limitFrame;
    long long k = 0;
    if (limit < 0) {
        limit = INT_MAX;
    } else {
        // k reaches from the limit to the end of the run that holds frame limit + n - 1. A
        // deletion overlapping that stretch is not widened below.
        k = n;
        const int32_t d = idAt(limit + n - 1);
        // The test for -1 is needed for the loop to end, since idAt gives -1 for every frame past
        // the last cell.
        if (d != -1)
            for (long long f = limit + n; idAt(f) == d; ++f)
                ++k;
    }
    if (idAt(static_cast<long long>(a) - 1) == -1)
        return n;
    long long e = static_cast<long long>(a) + n;
    if (limit < e && a <= limit + k)
        return n;
    // Keeps the loop below from following empty cells, which would never end beyond the vector.
    if (idAt(e - 1) == -1)
        return n;
    const int32_t h = idAt(e - 1);
    long long r = n;
    for (;;) {
        if (idAt(e) != h)
            break;
        if (limit >= a && limit <= e)
            break;
        ++e;
        ++r;
    }
    return static_cast<int>(std::min<long long>(r, INT_MAX));
}

void AS_DrawingLevelObj::DeleteCells(int frame, int count, const DD_DropMode& mode, int limit)
{
    int extension = 0;
    int32_t exposed = -1;
    if (mode.IsDrawingTiming() && mode.GetReadMode() != DD_DropMode::kRemove && frame > 0 &&
        mode.IsAutoExtendExposure()) {
        exposed = idAt(frame - 1);
        // Measured before anything is deleted, because the run can no longer be recognized once
        // its cells are blank. In key frame mode the previous drawing takes over the widened
        // range, otherwise just count frames.
        if (exposed != -1)
            extension = mode.IsKeyFrameMode() ? GetNumberFrameToRemove(frame, count, limit) : count;
    }
    if (!mode.IsDrawingTiming()) {
        if (mode.IsAnyPegFunction())
            DeletePegCells(frame, count, mode, limit);
        return;
    }
    // Pegs are switched off here because deleteCells would pass no limit; the call at the end
    // passes the real one.
    deleteCells(frame, count, mode, false);
    // For A A B B B C with frame 2, count 1 and extension 3, cell 2 is blanked and A is then
    // written to frames 2 to 4, giving A A A A A C.
    if (extension > 0)
        SetCellDrawingId(DopeSheetDrawingId(exposed), static_cast<unsigned>(frame), static_cast<unsigned>(extension));
    if (mode.IsAnyPegFunction())
        DeletePegCells(frame, count, mode, limit);
}

// Reports the range without changing cells, using the same measure as DeleteCells in key frame
// mode. The plain count comes back when nothing is to be extended.
int AS_DrawingLevelObj::ComputeDeleteCellsRange(int frame, int count, const DD_DropMode& mode, int limit)
{
    if (mode.GetReadMode() != DD_DropMode::kRemove && frame > 0 && mode.IsAutoExtendExposure() &&
        mode.IsKeyFrameMode())
        return GetNumberFrameToRemove(frame, count, limit);
    return count;
}

void AS_DrawingLevelObj::SetCellName(const UT_String& name, unsigned frame, unsigned count)
{
    const size_t end = static_cast<size_t>(frame) + count;
    if (m_cells.size() < end)
        m_cells.resize(end);
    // Blanked before the lookup, so an unknown name leaves the frames empty and their former notes
    // are gone as well.
    EmptyCells(frame, count, false);
    const DopeSheetDrawingId id = FindDrawing(name);
    if (id.GetId() == -1)
        return;
    for (size_t f = end; f > frame; --f)
        m_cells[f - 1].SetDrawingId(id);
}

void AS_DrawingLevelObj::SetCellName(const AS_MediaName& name, int index, unsigned frame, unsigned count)
{
    SetCellName(name.GetLabel(index), frame, count);
}

// Gives exactly one label, empty if the frame shows no drawing. The label is the name suffix,
// while the other overload returns the drawing's GetName().
void AS_DrawingLevelObj::GetCellName(unsigned frame, AS_MediaName& name)
{
    name.Reset();
    if (AS_CommonDrawingLevel* common = GetCommon())
        name.SetName(common->GetLevelName());
    AS_DopeSheetDrawingObj* drawing = GetDrawing(frame);
    name.AddLabel(drawing ? drawing->GetNameSuffix() : UT_String());
}

UT_String AS_DrawingLevelObj::GetCellName(unsigned frame) const
{
    AS_DopeSheetDrawingObj* drawing = GetDrawing(frame);
    return drawing ? drawing->GetName() : UT_String();
}

// Appends a single entry whose labels are the names of all drawings in the common part, exposed or
// not, in the order of DrawingNameSortPred. Nothing is appended when there are no drawings.
void AS_DrawingLevelObj::GetNameCol(std::vector<AS_MediaName>& names)
{
    AS_CommonDrawingLevel* common = GetCommon();
    if (!common || common->GetDrawingCount() == 0)
        return;
    AS_MediaName name;
    name.SetName(common->GetLevelName());
    for (auto it = common->BeginDrawing(); it != common->EndDrawing(); ++it)
        name.AddLabel(it->second.GetNameSuffix());
    std::sort(name.GetLabels().begin(), name.GetLabels().end(), DrawingNameSortPred());
    names.push_back(name);
}

// Writes a blank cell for a frame past the end, so LoadCell finds one cell record in either case.
void AS_DrawingLevelObj::StoreCell(CPersistentStore& store, unsigned frame) const
{
    store << (frame < m_cells.size() ? m_cells[frame] : CDopeSheetCellObj());
}

void AS_DrawingLevelObj::LoadCell(CPersistentStore& store, unsigned frame)
{
    CDopeSheetCellObj cell;
    // Read before the vector grows, so a read that throws leaves the cells unchanged.
    store >> cell;
    if (m_cells.size() <= frame)
        m_cells.resize(static_cast<size_t>(frame) + 1);
    m_cells[frame] = cell;
}

// Returns the length of the run at frame and moves frame to its start: in A A B B B, frame 3
// becomes 2 and the result is 3. An empty cell is counted only forward from frame. Outside the
// cells, or in empty cells reaching the end, the result is 1 and frame stays.
int AS_DrawingLevelObj::GetCurrentExposure(int& frame)
{
    if (frame < 0 || static_cast<size_t>(frame) >= m_cells.size())
        return 1;
    const int32_t id = idAt(frame);
    size_t start = static_cast<size_t>(frame);
    if (id != -1)
        while (start > 0 && m_cells[start - 1].GetDrawingId().GetId() == id)
            --start;
    size_t end = start;
    while (end < m_cells.size() && m_cells[end].GetDrawingId().GetId() == id)
        ++end;
    // A run of empty cells reaching the end is no exposure.
    if (end == m_cells.size() && id == -1)
        return 1;
    frame = static_cast<int>(start);
    return static_cast<int>(end - start);
}

void AS_DrawingLevelObj::GetRangeTiming(const int& first, const int& last, std::vector<int>& lengths)
{
    int position = first;
    while (position >= 0 && static_cast<size_t>(position) < m_cells.size() && position <= last) {
        // This call may move position back to the start of its run, so the first run counts in
        // full: in A A B B B, a range from 3 to 4 gives one length of 3. The result is at least 1,
        // so the loop moves on.
        const int n = GetCurrentExposure(position);
        lengths.push_back(n);
        position += n;
    }
}

// Gives each exposure touched by n frames from frame the same length. In A A B C C with frame 0, n
// = 5 and length 3, the runs become AAA BBB CCC, first is 0 and last is 9, one past the rewritten
// part. A frame outside the cells or a length below 1 sets both to -1.
void AS_DrawingLevelObj::SetTiming(unsigned frame, int n, int length, int& first, int& last)
{
    if (frame >= m_cells.size() || length < 1) {
        first = last = -1;
        return;
    }
    size_t f = frame;
    long long remaining = n;
    const int32_t id = idAt(static_cast<long long>(f));
    // Backs up to the start of the run so that it is retimed whole; remaining grows with each
    // step, so the same end frame is still covered.
    if (id != -1)
        while (f > 0 && m_cells[f - 1].GetDrawingId().GetId() == id) {
            --f;
            ++remaining;
        }
    first = static_cast<int>(f);
    // Rebuilt in one pass: retiming many exposures stays linear.
    Cells out(m_cells.begin(), m_cells.begin() + static_cast<long>(f));
    out.reserve(m_cells.size());
    size_t read = f;
    while (remaining > 0 && read < m_cells.size()) {
        // Empty cells are copied one by one and never stretched or shortened, so gaps keep their
        // length.
        if (m_cells[read].IsEmpty()) {
            out.push_back(m_cells[read]);
            ++read;
            --remaining;
            continue;
        }
        const int32_t runId = m_cells[read].GetDrawingId().GetId();
        size_t runEnd = read;
        while (runEnd < m_cells.size() && m_cells[runEnd].GetDrawingId().GetId() == runId)
            ++runEnd;
        const size_t i = runEnd - read;
        // May fall below zero when a run goes past the requested frames; that run is still retimed
        // in full.
        remaining -= static_cast<long long>(i);
        const size_t keep = std::min(i, static_cast<size_t>(length));
        // The kept cells carry their notes along, while cells added below to reach the length get
        // only the drawing id.
        out.insert(out.end(), m_cells.begin() + static_cast<long>(read),
                   m_cells.begin() + static_cast<long>(read + keep));
        for (size_t k = i; k < static_cast<size_t>(length); ++k)
            out.emplace_back(DopeSheetDrawingId(runId));
        read = runEnd;
    }
    // Taken before the untouched rest is appended, because last has to mark the end of the retimed
    // part.
    const size_t written = out.size();
    out.insert(out.end(), m_cells.begin() + static_cast<long>(read), m_cells.end());
    m_cells.swap(out);
    last = static_cast<int>(written);
}
