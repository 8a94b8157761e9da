/*
 * Keeps the sound cells of one level sorted by start frame and owns their buffers, which are
 * deleted when a cell is removed or the level is purged. Lookups by frame walk that list, and
 * edits are built from a few steps: split at a boundary, shift whole cells, remove, then merge
 * neighbours that continue each other. Sounds arrive from files, dropped bytes or payloads through
 * the sound manager and become buffers through the factory. Cells hold plain buffer pointers, so
 * copies for other owners must go through the cell's Clone(). The last part turns cells into
 * collected elements, waveform pairs and drag payloads.
 */
#include "document/sound/AS_SoundLevel.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/sound/AS_SoundFileManager.h"
#include "document/project/CAnimationSetObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DropMode.h"
#include "document/payloads/DD_SharedCellsBank.h"
#include "document/sound/SE_SoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

VZ_PERSISTENT_TYPE(AS_SoundLevel, 11, "AS_SoundLevel");
VZ_PERSISTENT_TYPE(AS_CommonSoundLevel, 15, "AS_CommonSoundLevel");

namespace {

// The open project's rate; 24 while no project is open.
int defaultFrameRate() { return CAnimationSetObj::s_pAS ? CAnimationSetObj::s_pAS->GetFrameRate() : 24; }
// A replaceable function pointer, so the conversions between frames and seconds follow the
// installed source; SetFrameRateSource(nullptr) brings the default back.
AS_SoundLevel::FrameRateSource s_frameRate = &defaultFrameRate;

// Two cells continue each other when the second starts within one sample
// at 22050 Hz of where the first one's sound ends.
constexpr double kMergeTolerance = 4.5351473e-5;

SE_SoundBufferFactoryAbstract* factory() { return SE_SoundBufferFactoryAbstract::m_impl; }

// Two cells with buffers match by their shared sound data, two without by name. A cell with a
// buffer never matches one without, even under the same name, so MergeSoundCells() keeps them
// apart.
bool sameSound(const AS_DopeSheetSoundCell& a, const AS_DopeSheetSoundCell& b)
{
    if (a.GetSoundBuffer() && b.GetSoundBuffer())
        return a.GetSoundData() == b.GetSoundData();
    if (!a.GetSoundBuffer() && !b.GetSoundBuffer())
        return a.GetSoundName() == b.GetSoundName();
    return false;
}

} // namespace

AS_SoundLevelBase::~AS_SoundLevelBase() = default;

void AS_SoundUtil::AS_CollectSound(AS_CellIterator& it, bool onlyEnabled, bool withMediaLinks, AS_SoundCol& col,
                                   int frameOffset)
{
    AS_SPCompositionOrder* order = it.GetCompositionOrder();
    if (!order)
        return;
    // In a do loop, continue jumps to the while condition, so a skipped level still advances the
    // iterator.
    do {
        AS_DopeSheetLevelObj* level = it.GetCurrentLevelPtr();
        if (!level || !order->IsSceneVisible(order->GetIdxFromLevelId(level->GetLevelId())))
            continue;
        if (level->GetLevelType() == AS_DopeSheetLevelType::kMediaLink && !withMediaLinks)
            continue;
        if (AS_SoundLevelBase* sound = level->ToSoundLevelBase())
            sound->CollectSound(col, onlyEnabled, frameOffset);
    } while (it.NextLevel());
}

// ---- AS_SoundColElem, AS_SoundCol ----

AS_SoundColElem::AS_SoundColElem(SE_SoundBufferIntrf* buffer) { Init(buffer); }

AS_SoundColElem::AS_SoundColElem(SE_SoundBufferIntrf* buffer, int linkOffset, int runStart, int runStop)
{
    Init(buffer);
    const int s = m_startFrame;
    const int e = m_endFrame;
    if (s <= linkOffset) {
        m_skip = linkOffset - s;
        m_endFrame = e - s - linkOffset + runStart;
        m_startFrame = runStart;
    } else {
        // The sound starts after the link offset, so none of it is skipped: offset 10, frames 14
        // to 30 and runStart 100 give 104 to 120.
        m_skip = 0;
        m_endFrame = runStart + e - linkOffset;
        m_startFrame = runStart + s - linkOffset;
    }
    m_endFrame = std::min(m_endFrame, runStop);
}

void AS_SoundColElem::Init(SE_SoundBufferIntrf* buffer)
{
    m_buffer = buffer;
    m_frameOffset = 0;
    m_skip = 0;
    if (buffer) {
        m_startFrame = static_cast<int32_t>(buffer->GetProperties().m_startFrame);
        m_endFrame = static_cast<int32_t>(buffer->GetProperties().m_stopFrame);
    }
}

void AS_SoundCol::Merge(const AS_SoundCol& other) { insert(end(), other.begin(), other.end()); }

void AS_SoundCol::AddOffset(int offset)
{
    for (AS_SoundColElem& e : *this)
        e.m_frameOffset += offset;
}

int AS_SoundCol::GetLastFrame() const
{
    int last = 0;
    for (const AS_SoundColElem& e : *this)
        last = std::max(last, e.m_frameOffset + e.m_endFrame);
    return last;
}

// ---- AS_SoundLevel: construction, records ----

AS_SoundLevel::AS_SoundLevel() : AS_ClonableLevel(nullptr, AS_DopeSheetLevelType::kSound) {}

AS_SoundLevel::AS_SoundLevel(const DopeSheetLevelId& id, AS_CommonSoundLevel* common)
    : AS_ClonableLevel(common, id, AS_DopeSheetLevelType::kSound)
{
}

// Cells do not delete their buffers, so the level has to.
AS_SoundLevel::~AS_SoundLevel() { PurgeForDelete(); }

AS_SoundLevel* AS_SoundLevel::BuildLevel(const UT_String& name, const DopeSheetLevelId& id)
{
    auto* common = new AS_CommonSoundLevel(AS_CommonLevelId(id.GetId()));
    common->SetLevelName(name);
    return new AS_SoundLevel(id, common);
}

int AS_SoundLevel::GetFrameRate()
{
    const int rate = s_frameRate ? s_frameRate() : defaultFrameRate();
    // Never below 1, because callers divide by the rate.
    return rate > 0 ? rate : 1;
}

void AS_SoundLevel::SetFrameRateSource(FrameRateSource source) { s_frameRate = source ? source : &defaultFrameRate; }

void AS_SoundLevel::Load(CPersistentStore& store)
{
    AS_ClonableLevel::Load(store);
    if (!dynamic_cast<AS_CommonSoundLevel*>(GetCommon()))
        store.ThrowUnexpected();
    PropertyLoad(store);
}

void AS_SoundLevel::Store(CPersistentStore& store) const
{
    AS_ClonableLevel::Store(store);
    PropertyStore(store);
}

void AS_SoundLevel::StoreWithoutCommon(CPersistentStore& store) const
{
    AS_ClonableLevel::StoreWithoutCommon(store);
    PropertyStore(store);
}

void AS_SoundLevel::LoadWithoutCommon(CPersistentStore& store)
{
    AS_ClonableLevel::LoadWithoutCommon(store);
    PropertyLoad(store);
}

void AS_SoundLevel::PropertyStore(CPersistentStore& store) const
{
    store << static_cast<uint32_t>(m_cells.size());
    for (const AS_DopeSheetSoundCell& cell : m_cells)
        store << cell;
    // PropertyLoad() makes the same version test; the two must change together, or the data after
    // the cells is misread.
    if (store.GetFileVersion() > 36)
        store << m_enabled;
}

void AS_SoundLevel::PropertyLoad(CPersistentStore& store)
{
    // Deletes the present buffers first, so loading replaces the cells instead of adding to them.
    PurgeForDelete();
    const uint32_t count = store.ReadCount(kSoundCellMinStoredSize);
    for (uint32_t i = 0; i < count; ++i) {
        AS_DopeSheetSoundCell cell;
        store >> cell;
        // From here the element owns the buffer.
        m_cells.push_back(cell);
    }
    // FirstFrame(), LastFrame(), Import() and insertSorted() rely on this order; a stable sort
    // keeps cells with equal starts as stored.
    std::stable_sort(m_cells.begin(), m_cells.end());
    if (store.GetFileVersion() > 36)
        store >> m_enabled;
    else
        m_enabled = false;
}

AS_ClonableLevel* AS_SoundLevel::Clone(const DopeSheetLevelId& id, bool withCells)
{
    auto* common = dynamic_cast<AS_CommonSoundLevel*>(GetCommon());
    if (!common)
        return nullptr;
    // The clone shares the common level, whereas Duplicate() builds a new one under the new name.
    auto* clone = new AS_SoundLevel(id, common);
    CloneCore(clone);
    if (withCells)
        CloneData(clone);
    return clone;
}

AS_ClonableLevel* AS_SoundLevel::Duplicate(const UT_String& name, DopeSheetLevelId id, bool withCells)
{
    AS_SoundLevel* copy = BuildLevel(name, id);
    CloneCore(copy);
    if (withCells)
        CloneData(copy);
    return copy;
}

void AS_SoundLevel::CloneData(AS_DopeSheetLevelObj* other) const
{
    AS_ClonableLevel::CloneData(other);
    auto* target = dynamic_cast<AS_SoundLevel*>(other);
    if (!target)
        return;
    for (const AS_DopeSheetSoundCell& cell : m_cells) {
        // Each cell needs its own buffer here; copying the pointer would let both levels delete
        // the same one.
        AS_DopeSheetSoundCell copy;
        cell.Clone(copy);
        target->m_cells.push_back(copy);
    }
    std::stable_sort(target->m_cells.begin(), target->m_cells.end());
}

void AS_SoundLevel::ClearModifiedFlag(bool clear)
{
    if (AS_CommonLevel* common = GetCommon())
        common->ClearModifiedFlag(clear);
}

// ---- frames ----

long AS_SoundLevel::FirstFrame() const { return m_cells.empty() ? 0 : m_cells.front().GetStartFrame(); }

long AS_SoundLevel::LastFrame() const
{
    // Inclusive, unlike the cell's stop frame: 34 gives 33. An empty level gives 0 as well, so use
    // Range() to tell it from a cell on frame 0.
    return m_cells.empty() ? 0 : static_cast<long>(m_cells.back().GetStopFrame()) - 1;
}

long AS_SoundLevel::Range() const { return m_cells.empty() ? 0 : LastFrame() - FirstFrame() + 1; }

long AS_SoundLevel::ComputeMaxRange() const
{
    if (m_cells.empty())
        return 0;
    return static_cast<long>(m_cells.back().GetStopFrame()) - static_cast<long>(m_cells.front().GetStartFrame());
}

bool AS_SoundLevel::IsEmpty(long from, long to)
{
    const auto f = static_cast<uint32_t>(from);
    const auto t = static_cast<uint32_t>(to);
    // The to frame is included and a cell's stop is not: a cell with start 10 and stop 34 does not
    // touch a range from 34 but does touch one ending at 10.
    for (const AS_DopeSheetSoundCell& cell : m_cells)
        if (cell.GetStartFrame() <= t && cell.GetStopFrame() > f)
            return false;
    return true;
}

bool AS_SoundLevel::IsEditable(long from, long to)
{
    // Only the cells under the two end frames are looked at. A looped cell there must be covered
    // exactly: with start 10 and stop 34, from 10 to 33 is accepted and from 12 to 33 is not.
    for (const long frame : {from, to}) {
        const AS_DopeSheetSoundCell* cell = GetSoundCellAt(static_cast<int>(frame));
        if (cell && !cell->IsEditable())
            return from == static_cast<long>(cell->GetStartFrame()) &&
                   to == static_cast<long>(cell->GetStopFrame()) - 1;
    }
    return true;
}

// ---- cells by frame ----

int AS_SoundLevel::indexAt(long frame) const
{
    // Tested before the cast, which would turn a negative frame into a huge one.
    if (frame < 0)
        return -1;
    const auto f = static_cast<unsigned long>(frame);
    for (size_t i = 0; i < m_cells.size(); ++i)
        if (m_cells[i].GetStartFrame() <= f && f < m_cells[i].GetStopFrame())
            return static_cast<int>(i);
    return -1;
}

AS_DopeSheetSoundCell* AS_SoundLevel::GetSoundCellAt(int frame)
{
    const int i = indexAt(frame);
    return i < 0 ? nullptr : &m_cells[static_cast<size_t>(i)];
}

const AS_DopeSheetSoundCell* AS_SoundLevel::GetSoundCellAt(int frame) const
{
    const int i = indexAt(frame);
    return i < 0 ? nullptr : &m_cells[static_cast<size_t>(i)];
}

SE_SoundBufferIntrf* AS_SoundLevel::GetBufferAt(int frame) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    return cell ? cell->GetSoundBuffer() : nullptr;
}

UT_SharedPtr<SE_SoundData> AS_SoundLevel::GetSoundData(int frame) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    return cell ? cell->GetSoundData() : UT_SharedPtr<SE_SoundData>();
}

bool AS_SoundLevel::GetSoundDesc(long frame, SE_SoundBufferDesc* desc) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(static_cast<int>(frame));
    return cell && cell->GetProperties(desc);
}

bool AS_SoundLevel::SetSoundDesc(long frame, SE_SoundBufferDesc* desc)
{
    AS_DopeSheetSoundCell* cell = GetSoundCellAt(static_cast<int>(frame));
    return cell && cell->SetProperties(desc);
}

int AS_SoundLevel::FindSoundStartFrame(int frame) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    return cell ? static_cast<int>(cell->GetStartFrame()) : -1;
}

bool AS_SoundLevel::GetSoundRangeAt(long frame, long& first, long& last) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(static_cast<int>(frame));
    if (!cell)
        return false;
    first = cell->GetStartFrame();
    last = static_cast<long>(cell->GetStopFrame()) - 1;
    return true;
}

bool AS_SoundLevel::GetCellName(int frame, UT_String& name) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    name = cell ? cell->GetSoundName() : UT_String();
    return cell != nullptr;
}

int AS_SoundLevel::GetSoundCellType(int frame) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    if (!cell)
        return 2;
    return cell->InLipSyncMode() ? 0 : 1;
}

// ---- lip-sync by frame ----

bool AS_SoundLevel::InLipSyncMode(int frame) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    return cell && cell->InLipSyncMode();
}

bool AS_SoundLevel::IsLipSyncValid(int frame) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    return cell && cell->LipSyncIsValid();
}

void AS_SoundLevel::ValidateLipSync(int frame)
{
    if (AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame))
        cell->ValidateLipSync();
}

int AS_SoundLevel::GetLipSyncInfo(int frame) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    int mouth = 0;
    UT_String name;
    // A result of 0 can only mean that there is no entry, since the cell reports a stored 0 as 8.
    return cell && cell->GetLipSyncInfo(frame, mouth, name) ? mouth : 0;
}

bool AS_SoundLevel::GetLipSyncName(int frame, UT_String& name) const
{
    name.clear();
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    int mouth = 0;
    return cell && cell->GetLipSyncInfo(frame, mouth, name);
}

void AS_SoundLevel::SetLipSyncInfo(int frame, int mouth)
{
    if (AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame))
        cell->SetLipSyncInfo(frame, mouth, true);
}

void AS_SoundLevel::SetLipSyncName(int frame, const UT_String& name)
{
    if (AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame))
        cell->SetLipSyncInfo(frame, name);
}

bool AS_SoundLevel::ContainLipSync() const
{
    return std::any_of(m_cells.begin(), m_cells.end(), [](const auto& c) { return c.LipSyncInfoExist(); });
}

void AS_SoundLevel::ComputeLipSync(int frame, SE_SoundConverterProgressIntrf* progress)
{
    AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    SE_SoundConverterFactory* converters = SE_SoundConverterFactory::_instance;
    if (!cell || !converters)
        return;
    if (UT_SharedPtr<SE_SoundConverter> converter = converters->Converter())
        converter->CoreLipSyncCompute(cell, static_cast<double>(GetFrameRate()), progress);
}

void AS_SoundLevel::SetActiveLipSync(int frame, SE_SoundConverterProgressIntrf* progress)
{
    AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    if (!cell)
        return;
    // progress doubles as the switch: null turns the mode off and keeps the mouths. Turning it on
    // computes them only when there are none, so earlier ones are not overwritten.
    cell->SetLipSyncMode(progress != nullptr);
    if (progress && !cell->LipSyncInfoExist())
        ComputeLipSync(frame, progress);
}

// ---- cell lists ----

void AS_SoundLevel::GetBuffers(std::vector<SE_SoundBufferIntrf*>& buffers) const
{
    for (const AS_DopeSheetSoundCell& cell : m_cells)
        buffers.push_back(cell.GetSoundBuffer());
}

void AS_SoundLevel::GetSoundCellList(std::vector<AS_DopeSheetSoundCell>& cells) const
{
    cells.clear();
    for (const AS_DopeSheetSoundCell& cell : m_cells) {
        // The copies have buffers of their own that the level does not track; whoever takes the
        // list has to delete them or hand them to SetSoundCellList().
        AS_DopeSheetSoundCell copy;
        cell.Clone(copy);
        cells.push_back(copy);
    }
}

void AS_SoundLevel::SetSoundCellList(const std::vector<AS_DopeSheetSoundCell>& cells)
{
    // The level takes over the buffers in the list. They must not be buffers it already holds,
    // because the purge deletes those before the list is copied.
    PurgeForDelete();
    m_cells = cells;
    std::stable_sort(m_cells.begin(), m_cells.end());
}

void AS_SoundLevel::Remove(AS_DopeSheetSoundCell* cell)
{
    // By the cell itself: cells of missing sounds all have a null buffer.
    for (auto it = m_cells.begin(); it != m_cells.end(); ++it) {
        if (&*it == cell) {
            delete it->GetSoundBuffer();
            // Moves the later cells, so pointers into m_cells are no longer valid after this call.
            m_cells.erase(it);
            return;
        }
    }
}

void AS_SoundLevel::Remove(int frame)
{
    if (AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame))
        Remove(cell);
}

void AS_SoundLevel::PurgeForDelete()
{
    for (AS_DopeSheetSoundCell& cell : m_cells)
        delete cell.GetSoundBuffer();
    m_cells.clear();
}

// ---- editing ----

void AS_SoundLevel::ShiftSoundCell(AS_DopeSheetSoundCell* cell, int delta)
{
    SE_SoundBufferDesc desc;
    if (!cell || !cell->GetProperties(&desc))
        return;
    // Computed in a wider signed type so that a negative delta subtracts. Start and stop move
    // together and the in time stays, so SetProperties() leaves the mouths and the valid flag as
    // they are.
    desc.m_startFrame = static_cast<uint32_t>(static_cast<long long>(desc.m_startFrame) + delta);
    desc.m_stopFrame = static_cast<uint32_t>(static_cast<long long>(desc.m_stopFrame) + delta);
    cell->SetProperties(&desc);
}

void AS_SoundLevel::MoveAllSoundCellAfterFrame(int first, int last, int delta)
{
    // A cell counts by its start frame alone, so one that starts before first and reaches past it
    // stays put; callers split it beforehand.
    auto moves = [&](AS_DopeSheetSoundCell& cell) {
        const long long start = cell.GetStartFrame();
        if (start >= first && start <= last)
            ShiftSoundCell(&cell, delta);
    };
    // Moving later starts with the last cell, moving earlier with the first, so that no cell
    // passes through a neighbour on the way: for 10 to 20 and 20 to 30 with delta 5, the second
    // goes to 25 first.
    if (delta > 0)
        std::for_each(m_cells.rbegin(), m_cells.rend(), moves);
    else
        std::for_each(m_cells.begin(), m_cells.end(), moves);
}

void AS_SoundLevel::SplitSoundCell(AS_DopeSheetSoundCell* cell, long frame)
{
    if (!cell)
        return;
    const long start = cell->GetStartFrame();
    const long stop = cell->GetStopFrame();
    // A split at the first frame or at the stop would leave an empty half, so it does nothing.
    if (!(start < frame && frame < stop))
        return;
    size_t index = 0;
    while (index < m_cells.size() && &m_cells[index] != cell)
        ++index;
    if (index == m_cells.size())
        return;
    // Cloned before trimming, while the cell still has its full range. Start 10, stop 34 and frame
    // 20 trim 14 frames from the cell, leaving 10 to 20, and 10 from the tail, leaving 20 to 34.
    AS_DopeSheetSoundCell tail;
    cell->Clone(tail);
    cell->TrimFrameAtEnd(stop - frame);
    tail.TrimFrameAtStart(frame - start);
    // Placing the tail directly behind keeps the order. The insert can move the storage, so cell
    // must not be used afterwards.
    m_cells.insert(m_cells.begin() + static_cast<long>(index) + 1, tail);
}

void AS_SoundLevel::MergeSoundCells()
{
    const double rate = GetFrameRate();
    size_t i = 0;
    while (m_cells.size() >= 2 && i + 1 < m_cells.size()) {
        AS_DopeSheetSoundCell& a = m_cells[i];
        AS_DopeSheetSoundCell& b = m_cells[i + 1];
        SE_SoundBufferDesc da, db;
        const bool placed = a.GetProperties(&da) && b.GetProperties(&db);
        // The frames must touch and the sound must run on across the joint: at 24 frames a second,
        // 24 frames from in time 0.0 end at 1.0, which is where b's in time has to be, within the
        // tolerance.
        const bool merge =
            placed && sameSound(a, b) && da.m_stopFrame == db.m_startFrame && da.m_envelope == db.m_envelope &&
            std::fabs((static_cast<double>(da.m_stopFrame) - da.m_startFrame) / rate + da.m_inTime - db.m_inTime) <=
                kMergeTolerance;
        if (!merge) {
            ++i;
            continue;
        }
        da.m_stopFrame = db.m_stopFrame;
        da.m_outTime = db.m_outTime;
        // Extends a before the mouths are copied, because SetLipSyncInfo() ignores frames at or
        // past the stop. The in time is unchanged, so the mouths of a are not shifted.
        a.SetProperties(&da);
        if (b.LipSyncInfoExist()) {
            // The joined cell loses its valid flag when b had none. GetMouths() hands over raw
            // values, so a stored 0 remains 0 instead of turning into 8.
            const bool invalidate = !b.GetLipSyncValidFlag();
            const auto& mouths = b.GetMouths();
            const auto& names = b.GetMouthNames();
            for (size_t k = 0; k < mouths.size(); ++k)
                a.SetLipSyncInfo(static_cast<long>(db.m_startFrame + k), mouths[k], invalidate);
            for (size_t k = 0; k < names.size(); ++k)
                a.SetLipSyncInfo(static_cast<long>(db.m_startFrame + k), names[k]);
        }
        Remove(&m_cells[i + 1]);
        // The search starts over, so a chain of pieces collapses into one cell. The references a
        // and b are not used again after the removal.
        i = 0;
    }
}

void AS_SoundLevel::CreateCells(int frame, bool, int count)
{
    // Split first, so that the part from frame on is a cell of its own and can move. A cell from
    // 10 to 34 with frame 20 and count 5 becomes 10 to 20 and 25 to 39.
    SplitSoundCell(GetSoundCellAt(frame), frame);
    MoveAllSoundCellAfterFrame(frame, static_cast<int>(LastFrame()), count);
}

void AS_SoundLevel::EmptyCells(int frame, int count)
{
    // Cutting at both ends means that the loop removes whole cells lying inside the range, while
    // frames outside keep their sound. Nothing is shifted.
    SplitSoundCell(GetSoundCellAt(frame), frame);
    SplitSoundCell(GetSoundCellAt(frame + count), frame + count);
    for (int f = frame; f < frame + count; ++f)
        Remove(f);
}

void AS_SoundLevel::DeleteCells(int frame, int count, const DD_DropMode& mode)
{
    EmptyCells(frame, count);
    if (mode.GetReadMode() == DD_DropMode::kRemove) {
        // Closes the gap. Taking 20 to 25 out of 10 to 34 leaves 10 to 20 and, after the move, 20
        // to 29; they stay two cells because the sound jumps by five frames between them.
        MoveAllSoundCellAfterFrame(frame, static_cast<int>(LastFrame()), -count);
        MergeSoundCells();
    }
}

// ---- sounds in ----

void AS_SoundLevel::insertSorted(const AS_DopeSheetSoundCell& cell)
{
    const auto at = std::upper_bound(m_cells.begin(), m_cells.end(), cell);
    m_cells.insert(at, cell);
}

long AS_SoundLevel::Import(const PL_FileSpec& file, long frame)
{
    AS_SoundFileManager* manager = AS_SoundFileManager::GetInstance();
    if (!manager)
        return 0;
    return Import(manager->CreateImportedFile(file), frame);
}

long AS_SoundLevel::Import(UT_SharedPtr<SE_SoundData> sound, long frame)
{
    // A null sound is accepted here and gives 0, which is how a failed CreateImportedFile() comes
    // back through the file overload.
    if (!sound || frame < 0 || GetSoundCellAt(static_cast<int>(frame)) || !factory())
        return 0;
    SE_SoundBufferIntrf* buffer = nullptr;
    try {
        buffer = factory()->Create(sound, GetFrameRate());
    } catch (const std::exception&) {
        return 0;
    }
    if (!buffer)
        return 0;
    SE_SoundBufferDesc desc = buffer->GetProperties();
    desc.m_startFrame = static_cast<uint32_t>(frame);
    desc.m_stopFrame += static_cast<uint32_t>(frame);
    // A later cell limits the new one; the out time stays.
    for (const AS_DopeSheetSoundCell& cell : m_cells) {
        // The cells are sorted, so the first later one is the nearest. A sound of 48 frames put at
        // 10 would stop at 58; a cell starting at 40 cuts it to 40, and 30 frames are placed.
        if (cell.GetStartFrame() > desc.m_startFrame) {
            if (cell.GetStartFrame() <= desc.m_stopFrame)
                desc.m_stopFrame = cell.GetStartFrame();
            break;
        }
    }
    buffer->SetProperties(desc);
    insertSorted(AS_DopeSheetSoundCell(buffer));
    return static_cast<long>(buffer->GetProperties().m_stopFrame) - buffer->GetProperties().m_startFrame;
}

long AS_SoundLevel::Import(UT_SharedPtr<SE_SoundData> sound, SE_SoundBufferDesc& desc)
{
    if (!sound || GetSoundCellAt(static_cast<int>(desc.m_startFrame)) || !factory())
        return 0;
    // Uses the description as given: the stop is not cut at a later cell, so the caller makes room
    // first.
    SE_SoundBufferIntrf* buffer = factory()->Create(sound, desc);
    if (!buffer)
        return 0;
    insertSorted(AS_DopeSheetSoundCell(buffer));
    return static_cast<long>(buffer->GetProperties().m_stopFrame) - buffer->GetProperties().m_startFrame;
}

bool AS_SoundLevel::DropSound(const unsigned char* bytes, unsigned int size, const UT_String& name,
                              unsigned int frame, const DD_DropMode& mode, unsigned int& length)
{
    length = 0;
    AS_SoundFileManager* manager = AS_SoundFileManager::GetInstance();
    UT_SharedPtr<SE_SoundData> sound = manager ? manager->CreateWithPtr(name, bytes, size) : nullptr;
    if (!sound)
        return false;
    // The sound is now listed in the manager, but no cell is placed and length stays 0.
    if (mode.GetWriteMode() == DD_DropMode::kKeepExposure)
        return true;
    if (mode.GetWriteMode() == DD_DropMode::kInsert) {
        if (!factory())
            return false;
        // The gap needs the length before the sound can be placed, so a temporary buffer is made
        // for its frame count and deleted at once.
        std::unique_ptr<SE_SoundBufferIntrf> whole;
        try {
            whole.reset(factory()->Create(sound, GetFrameRate()));
        } catch (const std::exception&) {
            return false;
        }
        if (!whole)
            return false;
        const unsigned int n = whole->GetProperties().m_stopFrame - whole->GetProperties().m_startFrame;
        whole.reset();
        // Import() refuses an occupied frame and shortens a sound at the next cell, so the split
        // and the move have to come first.
        SplitSoundCell(GetSoundCellAt(static_cast<int>(frame)), frame);
        MoveAllSoundCellAfterFrame(static_cast<int>(frame), static_cast<int>(LastFrame()), static_cast<int>(n));
        Import(sound, static_cast<long>(frame));
        length = n;
        return true;
    }
    // Without insertion nothing moves, so length may be cut by a later cell, or be 0 when the
    // frame is occupied.
    length = static_cast<unsigned int>(Import(sound, static_cast<long>(frame)));
    return true;
}

CPersistentObjBase* AS_SoundLevel::CreateSequence(long from, long count, DB_RegisterObjList& shared,
                                                  const DD_DragMode&, const AS_DopeSheetId&, DD_DragBmpList*)
{
    // Held by a smart pointer until the end, so an exception frees the payload; release() then
    // passes it to the caller.
    auto payload = std::make_unique<DD_DragDataStore>();
    CPersistentStore& store = *payload->GetStore();
    const double rate = GetFrameRate();
    const long end = from + count;
    std::vector<const AS_DopeSheetSoundCell*> cells;
    for (const AS_DopeSheetSoundCell& cell : m_cells)
        if (static_cast<long>(cell.GetStartFrame()) < end && static_cast<long>(cell.GetStopFrame()) > from)
            cells.push_back(&cell);
    store << static_cast<uint32_t>(cells.size());
    for (const AS_DopeSheetSoundCell* cell : cells) {
        SE_SoundBufferDesc desc;
        cell->GetProperties(&desc);
        // Frames are stored relative to from. With from 20, count 10 and 24 frames a second, a
        // cell from 10 to 34 with in time 0 is stored as 0 to 10 with in time 10 / 24, about
        // 0.417.
        const long start = desc.m_startFrame;
        const long stop = desc.m_stopFrame;
        const long copiedStart = std::max(start, from);
        if (start < from) {
            desc.m_startFrame = 0;
            desc.m_inTime = static_cast<float>(desc.m_inTime + static_cast<double>(from - start) / rate);
        } else {
            desc.m_startFrame = static_cast<uint32_t>(start - from);
        }
        if (stop > end) {
            desc.m_stopFrame = static_cast<uint32_t>(count);
            desc.m_outTime = static_cast<float>(desc.m_inTime + static_cast<double>(count) / rate);
        } else {
            desc.m_stopFrame = static_cast<uint32_t>(stop - from);
        }
        store << cell->GetSoundName() << desc;
        const bool mouths = cell->LipSyncInfoExist();
        store << mouths;
        if (mouths) {
            store << cell->GetLipSyncValidFlag() << cell->InLipSyncMode();
            // One mouth and name per stored frame, without a count: DropSequence() derives the
            // same number from the description, so the pairs must match it exactly.
            const long frames = static_cast<long>(desc.m_stopFrame) - static_cast<long>(desc.m_startFrame);
            for (long k = 0; k < frames; ++k) {
                int mouth = 0;
                UT_String name;
                if (!cell->GetLipSyncInfo(copiedStart + k, mouth, name))
                    mouth = 0;
                store << static_cast<int32_t>(mouth) << name;
            }
        }
        // The bytes of each sound travel once per payload.
        UT_SharedPtr<SE_SoundData> sound = cell->GetSoundData();
        // A size of 0 stands for bytes that came earlier in the payload and for a cell without
        // sound data; the reader then looks the name up in its bank.
        if (!sound || shared.IsRegistered(sound.get())) {
            store << static_cast<uint32_t>(0);
            continue;
        }
        unsigned long size = 0;
        const char* bytes = sound->GetSoundDataPtr(size);
        if (!bytes || size > 0xFFFFFFFFul)
            size = 0;
        store << static_cast<uint32_t>(size);
        store.StoreBuffer(reinterpret_cast<const unsigned char*>(bytes), static_cast<unsigned int>(size));
        if (bytes)
            sound->UnlockData();
        shared.RegisterStore(sound.get());
    }
    return payload.release();
}

bool AS_SoundLevel::DropSequence(long from, long count, CPersistentObjBase& data, const DD_DropMode& mode,
                                 DD_SharedCellsBankList& banks, DB_RegisterObjList& shared, bool,
                                 const AS_DopeSheetId&, AS_SPCompositionOrder&, CAnimationSetObj*,
                                 UT_ComplexCommand*, std::set<UT_String>&)
{
    // The bank maps a name in the payload to the name the sound got here, which can differ because
    // CreateWithPtr() may have to pick a free one.
    DD_SharedCellsBank* bank = banks.FindBank(UT_String(SoundBankName()));
    if (!bank) {
        bank = new DD_SharedCellsBank(GetLevelId(), UT_String(SoundBankName()), GetCommonLevelId());
        banks.AddBank(bank, true);
    }
    const bool keep = mode.GetWriteMode() == DD_DropMode::kKeepExposure;
    // Room is made before any cell is read: insertion shifts what follows by count, another mode
    // empties the range, and keeping the exposure touches no cells.
    if (!keep) {
        SplitSoundCell(GetSoundCellAt(static_cast<int>(from)), from);
        if (mode.GetWriteMode() == DD_DropMode::kInsert)
            MoveAllSoundCellAfterFrame(static_cast<int>(from), static_cast<int>(LastFrame()), static_cast<int>(count));
        else
            DeleteCells(static_cast<int>(from), static_cast<int>(count), DD_DropMode());
    }
    auto* payload = dynamic_cast<DD_DragDataStore*>(&data);
    if (!payload || !payload->GetStore())
        return false;
    CPersistentStore& store = *payload->GetStore();
    // Reading begins at the start each time, so the same payload can be dropped again.
    store.Rewind();
    const int version = store.GetFileVersion();
    AS_SoundFileManager* manager = AS_SoundFileManager::GetInstance();

    const uint32_t cells = store.ReadCount(4 + 28 + 1 + 4);
    for (uint32_t c = 0; c < cells; ++c) {
        UT_String name;
        store >> name;
        if (version <= 40) {
            UT_String dropped;
            store >> dropped;
        }
        SE_SoundBufferDesc desc;
        long fadeIn = -1, fadeOut = -1;
        if (version < 32)
            desc.LoadOldFormat(store, fadeIn, fadeOut);
        else
            store >> desc;
        bool hasMouths = false, valid = false, lipSyncMode = false;
        std::vector<int32_t> mouths;
        std::vector<UT_String> mouthNames;
        store >> hasMouths;
        if (hasMouths) {
            store >> valid >> lipSyncMode;
            const long long frames =
                std::max<long long>(0, static_cast<long long>(desc.m_stopFrame) - desc.m_startFrame);
            // Each frame takes at least 8 bytes, an int32 mouth and the length of its name, so 10
            // frames need 80; the check comes before the vectors grow.
            store.CheckAvailable(static_cast<unsigned long long>(frames) * 8);
            for (long long k = 0; k < frames; ++k) {
                int32_t mouth = 0;
                UT_String mouthName;
                store >> mouth >> mouthName;
                mouths.push_back(mouth);
                mouthNames.push_back(mouthName);
            }
        }
        const uint32_t size = store.ReadCount(1);
        UT_SharedPtr<SE_SoundData> sound;
        if (size > 0) {
            std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
            store.LoadBuffer(bytes.get(), size);
            if (manager)
                sound = manager->CreateWithPtr(name, bytes.get(), size);
            if (sound) {
                bank->AddCell(name, sound->GetName());
                shared.RegisterLoad(sound.get());
            }
        } else if (manager) {
            // Without bytes the sound must have come with an earlier cell of this name. An unknown
            // name leaves sound null, and the cell is skipped.
            const UT_String known = bank->FindCell(name);
            if (!known.empty())
                sound = manager->Find(known);
        }
        desc.m_startFrame = static_cast<uint32_t>(desc.m_startFrame + from);
        desc.m_stopFrame = static_cast<uint32_t>(desc.m_stopFrame + from);
        // The whole record has been read by now, so skipping it leaves the store at the next cell.
        if (keep || !sound)
            continue;
        Import(sound, desc);
        AS_DopeSheetSoundCell* cell = GetSoundCellAt(static_cast<int>(desc.m_startFrame));
        if (!cell)
            continue;
        if (hasMouths) {
            // Sets the stored flag first, and the false below keeps SetLipSyncInfo() from clearing
            // it while the mouths are filled in.
            cell->ClearLipSync(valid);
            cell->SetLipSyncMode(lipSyncMode);
            for (size_t k = 0; k < mouths.size(); ++k) {
                cell->SetLipSyncInfo(static_cast<long>(desc.m_startFrame + k), mouths[k], false);
                cell->SetLipSyncInfo(static_cast<long>(desc.m_startFrame + k), mouthNames[k]);
            }
        }
        // The correction goes straight to the buffer, past the cell, so an in time it changes does
        // not shift the mouths just written.
        if (version < 32) {
            if (SE_SoundBufferIntrf* buffer = cell->GetSoundBuffer()) {
                buffer->ComputeFormat();
                SE_SoundData::SoundFormat format;
                if (buffer->GetSoundFormat(format)) {
                    SE_SoundBufferDesc fixed = buffer->GetProperties();
                    fixed.FixForOldFormat(fadeIn, fadeOut, format.m_sampleRate);
                    buffer->SetProperties(fixed);
                }
            }
        }
        // Comes last because it may delete or move cells, after which the cell pointer is no
        // longer valid, and because it carries the finished mouths along.
        MergeSoundCells();
    }
    return false;
}

void AS_SoundLevel::CollectSound(AS_SoundCol& col, bool onlyEnabled, int frameOffset)
{
    if (onlyEnabled && !m_enabled)
        return;
    for (const AS_DopeSheetSoundCell& cell : m_cells) {
        if (!cell.GetSoundBuffer())
            continue;
        // The element borrows the buffer; the level still owns it, so the collection must not
        // outlive the cells.
        AS_SoundColElem e(cell.GetSoundBuffer());
        e.m_frameOffset = frameOffset;
        col.push_back(e);
    }
}

// ---- display ----

void AS_SoundLevel::GetWaveFormAmplitude(int from, int to, SE_WaveForm& pairs, bool& stereo) const
{
    pairs.clear();
    stereo = false;
    const long long rate = GetFrameRate();
    const double R = static_cast<double>(rate);
    // 1500 pairs stand for one second: at 24 frames a second, frame from + 12 begins at pair 750.
    auto pairIndex = [&](long long f) { return static_cast<size_t>((f - from) * 1500 / rate); };
    auto padTo = [&](size_t n) {
        if (pairs.size() < n)
            pairs.resize(n, {0, 0});
    };
    long long f = from;
    while (f <= to) {
        const AS_DopeSheetSoundCell* cell = GetSoundCellAt(static_cast<int>(f));
        if (!cell) {
            ++f;
            continue;
        }
        // Fills with zero pairs up to this frame, so a gap before the cell keeps its width.
        padTo(pairIndex(f));
        SE_SoundBufferDesc desc;
        cell->GetProperties(&desc);
        const long long start = desc.m_startFrame;
        const long long stop = desc.m_stopFrame;
        const double L = static_cast<double>(desc.m_outTime) - desc.m_inTime;
        SE_SoundBufferIntrf* buffer = cell->GetSoundBuffer();
        // A cell of no duration (or of a missing sound) has no pairs of
        // its own: the padding stands for it.
        if (buffer && L > 0.0) {
            // T is the length of all repetitions and E the second, counted from the cell's start,
            // at which drawing ends: the range, the cell's stop or T, whichever comes first.
            const double T = desc.m_loopCount * L;
            const double E =
                std::min(static_cast<double>(std::min<long long>(to + 1, stop) - start) / R, T);
            double t = static_cast<double>(f - start) / R;
            // Finds the repetition under f. With L = 0.5 and three loops, offset 30 at 24 frames a
            // second is t = 1.25, so i = 2 and 0.25 remains.
            auto i = static_cast<long long>(t / L);
            t -= static_cast<double>(i) * L;
            for (; i < static_cast<long long>(desc.m_loopCount); ++i) {
                const double a = desc.m_inTime + t;
                // Cuts the repetition in which E falls: with E = 1.4, i = 2 and L = 0.5 it ends
                // 0.4 after the in time.
                const double b = std::min(static_cast<double>(desc.m_outTime),
                                          E + desc.m_inTime - static_cast<double>(i) * L);
                if (a > b)
                    break;
                double duration = 0.0;
                bool two = false;
                buffer->GetWaveFormAmplitude(pairs, a, b, duration, two);
                stereo = stereo || two;
                // Only the first repetition drawn can start part-way; the next ones start at the
                // in time.
                t = 0.0;
            }
        }
        // Jumps past the cell's other frames, which this pass has dealt with; going no further
        // than to + 1 ends the loop.
        f = std::min<long long>(stop, static_cast<long long>(to) + 1);
    }
    padTo(static_cast<size_t>((static_cast<long long>(to) + 1 - from) * 1500 / rate));
}

bool AS_SoundLevel::GetInfoForWaveCell(int frame, double& begin, double& end, double& clippedEnd) const
{
    const AS_DopeSheetSoundCell* cell = GetSoundCellAt(frame);
    SE_SoundBufferDesc desc;
    if (!cell || !cell->GetProperties(&desc))
        return false;
    const double R = GetFrameRate();
    // With in time 0.5, start 10 and frame 22 at 24 frames a second, begin is 0.5 + 12 / 24 = 1.0
    // and end about 1.042; only clippedEnd heeds the out time.
    begin = desc.m_inTime + (frame - static_cast<double>(desc.m_startFrame)) / R;
    end = begin + 1.0 / R;
    clippedEnd = std::min(end, static_cast<double>(desc.m_outTime));
    return true;
}

// ---- drag properties ----

DD_DragDataStore* AS_SoundLevel::CreateLevelProperties()
{
    auto data = std::make_unique<DD_DragDataStore>();
    CreateDragProperties(data.get());
    *data->GetStore() << m_enabled;
    return data.release();
}

void AS_SoundLevel::DropProperties(DD_DragDataStore* data, bool take)
{
    if (!take || !data || !data->GetStore())
        return;
    CPersistentStore& store = *data->GetStore();
    const int version = store.GetFileVersion();
    // Payloads of these two versions start with a double that has to be read away before the base
    // properties.
    if (version == 30 || version == 31) {
        double dropped = 0.0;
        store >> dropped;
    }
    AS_DopeSheetLevelObj::DropProperties(data, true);
    // Older payloads have no flag, and the level keeps its own, whereas PropertyLoad() clears it.
    if (version > 36)
        store >> m_enabled;
}
