/*
 * Keeps an element's media runs together with a per-frame column of run indices, and edits,
 * stores, copies and drops them. Lookups by frame go through m_cellCol and index straight into
 * m_runs, so an edit of the runs has to end in BuildCellCol, either directly or through
 * MergeAdjacentSequences. Larger edits are built from two steps: DeleteCells cuts frames out and
 * MoveAllMediaSequenceAfterFrame opens room, after which new runs are inserted and merged. Stored
 * elements refer to media as shared objects, while range payloads carry whole media bodies that
 * DropSequence resolves through the media manager, which must be set by then.
 */
#include "document/media/AS_MediaLinkLevelObj.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "document/elements/AS_CommonPegLevelBase.h"
#include "document/media/AS_MediaName.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DropMode.h"
#include "document/templates/TB_TemplateNode.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>

VZ_PERSISTENT_TYPE(AS_MediaLinkLevelObj, 12, nullptr);

namespace {

constexpr int kMediaLinkKind = 5;

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("AS_MediaLinkLevelObj", text)); }

// A drop mode that touches no peg function.
DD_DropMode CellsOnlyMode(int32_t readMode)
{
    // DeleteCells goes on to DeletePegCells when the mode has any peg function set, so edits that
    // replace cells pass this mode to leave the peg keys where they are.
    DD_DropMode mode;
    mode.SetReadMode(readMode);
    mode.SetVelocity(false);
    mode.SetMotion(false);
    mode.SetScaling(false);
    mode.SetRotation(false);
    mode.SetSkew(false);
    mode.SetPivotPath(false);
    return mode;
}

bool IsOldPathVersion(int version) { return version == 30 || version == 31; }

} // namespace

// ---- runs ----

AS_MediaSequence::AS_MediaSequence(AS_MediaObj* media, int start, int stop, unsigned linkOffset)
    : m_start(static_cast<uint32_t>(std::max(start, 0))), m_linkOffset(linkOffset), m_media(media)
{
    // A null media counts as length 0 here, so -1 then gives an empty run. With start 10 and a
    // media of 24 frames, the stop becomes 34.
    if (stop == -1)
        stop = start + (media ? std::max(media->GetLength(), 0) : 0);
    // A stop before the start is raised to it, because GetLength subtracts unsigned values and
    // would wrap.
    m_stop = static_cast<uint32_t>(std::max(stop, start));
}

int AS_MediaSequence::GetFrameInMediaObj(unsigned frame) const
{
    // A run from 10 with link offset 3 shows media frame 5 at element frame 12: 12 + 3 - 10. The
    // frame is not checked against the run, so callers test that first or use
    // ConvertLevelIndexToLinkIndex.
    return static_cast<int>(frame) + static_cast<int>(m_linkOffset) - static_cast<int>(m_start);
}

bool AS_MediaSequence::ConvertLevelIndexToLinkIndex(int frame, int& mediaFrame) const
{
    // Outside the run mediaFrame is left untouched.
    if (!Contains(frame))
        return false;
    mediaFrame = GetFrameInMediaObj(static_cast<unsigned>(frame));
    return true;
}

bool AS_MediaSequence::Overlapping(unsigned frame, unsigned count) const
{
    // The sum is formed in 64 bits so that a large frame plus count cannot wrap. A run that stops
    // exactly at frame does not overlap, since stops are exclusive.
    return static_cast<uint64_t>(m_start) < static_cast<uint64_t>(frame) + count && m_stop > frame;
}

UT_String AS_MediaSequence::GetName() const { return m_media ? m_media->GetName() : UT_String(); }

bool AS_MediaSequence::IsAdjacentCompatible(const AS_MediaSequence& other) const
{
    // Runs 0-5 with link 0 and 5-8 with link 5 join, since 0 + (5 - 0) is 5. One-frame holds 5-6
    // and 6-7 that both have link 2 do not, because the second would need link 3; this is what
    // keeps holds apart.
    return m_media == other.m_media && m_stop == other.m_start &&
           other.m_linkOffset == m_linkOffset + (m_stop - m_start);
}

void AS_MediaSequence::Store(CPersistentStore& store) const
{
    store << m_start << m_stop << m_linkOffset;
    store.StoreRegisteredObj(m_media.get());
}

void AS_MediaSequence::Load(CPersistentStore& store)
{
    store >> m_start >> m_stop >> m_linkOffset;
    // Equal values pass as an empty run; a stop below the start would make GetLength wrap.
    if (m_stop < m_start)
        store.ThrowUnexpected();
    // The load count before and after tells whether the reference brought in a new object or named
    // one registered earlier.
    const unsigned int before = store.GetRegisterList().LoadCount();
    CPersistentObjBase* object = store.LoadRegisteredObj();
    auto* media = dynamic_cast<AS_MediaObj*>(object);
    if (object && !media) {
        const unsigned int after = store.GetRegisterList().LoadCount();
        // An object of the wrong type is deleted only if this very call registered it. Its slot is
        // cleared first so that the register list does not keep a dangling pointer. An object from
        // an earlier reference belongs to someone else and is left alone.
        if (after > before && store.GetRegisteredObj(after - 1) == object) {
            store.ReplaceRegisteredObject(after - 1, nullptr);
            delete object;
        }
        store.ThrowUnexpected();
    }
    // Hold the loaded object first, so that one replaced below is freed.
    UT_SharedPtr<AS_MediaObj> loaded(media);
    m_media = loaded;
    AS_MediaManager* manager = AS_MediaManager::FindHolder(media);
    if (!manager)
        manager = AS_MediaManager::GetInstance();
    if (!media || !manager)
        return;
    // Media are matched by guid. An unknown one is handed to the manager, and a known one replaces
    // the loaded copy, so runs that play the same media end up pointing at one object.
    // IsAdjacentCompatible and the name lookups compare media by pointer and depend on this.
    AS_MediaObj* known = manager->Find(media->GetGuid());
    if (!known) {
        manager->RecoverLostMedia(IsOldPathVersion(store.GetFileVersion()), media);
    } else if (known != media) {
        // Later references in this store name the manager's object.
        unsigned int index = 0;
        if (store.GetRegisterList().GetRegisteredIdLoad(media, index))
            store.ReplaceRegisteredObject(index, known);
        m_media = known;
    }
}

void AS_MediaSequence::CreateSequence(CPersistentStore& store, unsigned from, unsigned count, DB_RegisterObjList&,
                                      DD_DragBmpList*) const
{
    // A body is written even without a media, since DropSequence of the element reads one before
    // each run's numbers.
    if (m_media)
        m_media->Store(store);
    else
        AS_MediaObj().Store(store);
    // Cuts the run to the range and makes it relative to the range's first frame. Run 10-20 with
    // link 0, copied from 12 for 5 frames, is written as start 0, stop 5, link 2. The run must
    // overlap the range, as the caller ensures, or the subtractions would wrap.
    const uint64_t end = static_cast<uint64_t>(from) + count;
    const uint32_t start = m_start < from ? 0 : m_start - from;
    const uint32_t stop = static_cast<uint32_t>(std::min<uint64_t>(m_stop, end) - from);
    const uint32_t link = m_start < from ? m_linkOffset + (from - m_start) : m_linkOffset;
    store << start << stop << link;
}

void AS_MediaSequence::DropSequence(AS_MediaObj* media, unsigned from, CPersistentStore& store)
{
    uint32_t start = 0, stop = 0, link = 0;
    store >> start >> stop >> link;
    // The shifted stop must fit a signed 32-bit int, because frames are passed as int in the
    // lookups and edits. The sum is made in 64 bits so that the test itself cannot wrap.
    if (stop < start || static_cast<uint64_t>(from) + stop > 0x7fffffffu)
        store.ThrowUnexpected();
    m_media = media;
    m_start = from + start;
    m_stop = from + stop;
    m_linkOffset = link;
}

void AS_MediaSequence::GetSoundBufferIds(AS_SoundCol& col, bool onlyEnabled) const
{
    if (!m_media)
        return;
    std::vector<SE_SoundBufferIntrf*> buffers;
    // Each buffer of the media gets its own element, and all of them carry this run's link offset,
    // start and stop.
    m_media->GetSoundBuffers(buffers, onlyEnabled);
    for (SE_SoundBufferIntrf* buffer : buffers)
        col.push_back(AS_SoundColElem(buffer, static_cast<int>(m_linkOffset), static_cast<int>(m_start),
                                      static_cast<int>(m_stop)));
}

CPersistentStore& operator<<(CPersistentStore& store, const AS_MediaSequence& run)
{
    run.Store(store);
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, AS_MediaSequence& run)
{
    run.Load(store);
    return store;
}

// ---- element ----

AS_MediaLinkLevelObj::AS_MediaLinkLevelObj() : AS_BaseLevelElement(nullptr, AS_DopeSheetLevelType(kMediaLinkKind)) {}

AS_MediaLinkLevelObj::AS_MediaLinkLevelObj(const DopeSheetLevelId& id, AS_CommonSoundLevel* common)
    : AS_BaseLevelElement(common, id, AS_DopeSheetLevelType(kMediaLinkKind))
{
}

AS_MediaLinkLevelObj::AS_MediaLinkLevelObj(const DopeSheetLevelId& id, AS_CommonSoundLevel* common,
                                           AS_CommonPegLevelBase* pegSource)
    : AS_BaseLevelElement(common, id, AS_DopeSheetLevelType(kMediaLinkKind), pegSource)
{
}

AS_MediaLinkLevelObj::~AS_MediaLinkLevelObj() = default;

AS_MediaLinkLevelObj* AS_MediaLinkLevelObj::BuildLevel(const UT_String& name, const DopeSheetLevelId& id)
{
    // The common part takes its id from the same number as the element id.
    auto* common = new AS_CommonSoundLevel(AS_CommonLevelId(id.GetId()));
    common->SetLevelName(name);
    return new AS_MediaLinkLevelObj(id, common);
}

void AS_MediaLinkLevelObj::Accept(BaseVisitor& visitor) { AcceptImpl<AS_MediaLinkLevelObj>(*this, visitor); }

AS_CommonSoundLevel* AS_MediaLinkLevelObj::GetCommon() const
{
    // Gives null when the common part is not a sound common part.
    return dynamic_cast<AS_CommonSoundLevel*>(AS_ClonableLevel::GetCommon());
}

void AS_MediaLinkLevelObj::Store(CPersistentStore& store) const
{
    AS_BaseLevelElement::Store(store);
    PropertyStore(store);
}

void AS_MediaLinkLevelObj::Load(CPersistentStore& store)
{
    AS_BaseLevelElement::Load(store);
    PropertyLoad(store);
}

void AS_MediaLinkLevelObj::StoreWithoutCommon(CPersistentStore& store) const
{
    AS_BaseLevelElement::StoreWithoutCommon(store);
    PropertyStore(store);
}

void AS_MediaLinkLevelObj::LoadWithoutCommon(CPersistentStore& store)
{
    AS_BaseLevelElement::LoadWithoutCommon(store);
    PropertyLoad(store);
}

void AS_MediaLinkLevelObj::PropertyStore(CPersistentStore& store) const
{
    // The runs go before the base property block, and PropertyLoad reads in the same order;
    // changing one side alone would break the record.
    store << static_cast<uint32_t>(m_runs.size());
    for (const AS_MediaSequence& run : m_runs)
        store << run;
    AS_BaseLevelElement::PropertyStore(store);
}

void AS_MediaLinkLevelObj::PropertyLoad(CPersistentStore& store)
{
    // Three numbers and a reference at least.
    const uint32_t count = store.ReadCount(16);
    // Runs are read into a local vector and replace m_runs only after the checks below, so a
    // damaged record leaves the element's present runs as they were.
    std::vector<AS_MediaSequence> runs(count);
    for (AS_MediaSequence& run : runs)
        store >> run;
    // Runs must be sorted and apart: anything else is damage.
    for (size_t i = 1; i < runs.size(); ++i)
        if (runs[i].GetStartFrame() < runs[i - 1].GetStopFrame())
            store.ThrowUnexpected();
    // Checking the last stop is enough: each stop is at least its own start, and each start is at
    // least the stop before it, so the last stop is the largest.
    if (!runs.empty() && runs.back().GetStopFrame() > 0x7fffffffu)
        store.ThrowUnexpected();
    m_runs = std::move(runs);
    BuildCellCol();
    AS_BaseLevelElement::PropertyLoad(store, false, true);
}

AS_ClonableLevel* AS_MediaLinkLevelObj::Clone(const DopeSheetLevelId& id, bool withData)
{
    // The clone shares this element's common part, so a name set on the common part shows in both.
    // Duplicate makes a new common part instead.
    auto* clone = new AS_MediaLinkLevelObj(id, GetCommon(), GetCommonPegLevel());
    AS_BaseLevelElement::CloneCore(clone);
    if (withData)
        CloneData(clone);
    return clone;
}

AS_ClonableLevel* AS_MediaLinkLevelObj::Duplicate(const UT_String& name, DopeSheetLevelId id, bool withData)
{
    auto* common = new AS_CommonSoundLevel(AS_CommonLevelId(id.GetId()));
    common->SetLevelName(name);
    // Only the common part is new; the peg still starts from this element's peg, as in Clone.
    auto* copy = new AS_MediaLinkLevelObj(id, common, GetCommonPegLevel());
    AS_BaseLevelElement::CloneCore(copy);
    if (withData)
        CloneData(copy);
    return copy;
}

void AS_MediaLinkLevelObj::CloneData(AS_DopeSheetLevelObj* other) const
{
    AS_BaseLevelElement::CloneData(other);
    if (auto* target = dynamic_cast<AS_MediaLinkLevelObj*>(other)) {
        // The copied runs hold the same media objects, not copies of them. The column can be
        // copied as it is because its indices fit the copied runs.
        target->m_runs = m_runs;
        target->m_cellCol = m_cellCol;
        target->m_mediaManager = m_mediaManager;
    }
}

// ---- frames ----

long AS_MediaLinkLevelObj::FirstFrame() const { return m_runs.empty() ? 0 : m_runs.front().GetStartFrame(); }

long AS_MediaLinkLevelObj::LastFrame() const
{
    // The column is as long as the last run's stop, which is exclusive, so the last frame is one
    // less. An element without runs gives 0 here and in FirstFrame, and Range is what tells it
    // from a one-frame element.
    return m_cellCol.empty() ? 0 : static_cast<long>(m_cellCol.size()) - 1;
}

long AS_MediaLinkLevelObj::Range() const { return m_runs.empty() ? 0 : LastFrame() - FirstFrame() + 1; }

AS_MediaSequence* AS_MediaLinkLevelObj::GetMediaSequenceUnderSeq(int frame, int count)
{
    if (frame < 0 || static_cast<size_t>(frame) >= m_cellCol.size())
        return nullptr;
    // In a gap the column names the next run, so the test below decides whether that run counts.
    // With a run 5-8, frame 2 and count 1 give null because 5 is not below 3, while count 4 gives
    // the run because 5 is below 6. The pointer leads into m_runs and is lost once the runs are
    // changed.
    AS_MediaSequence& run = m_runs[static_cast<size_t>(m_cellCol[static_cast<size_t>(frame)])];
    return static_cast<long>(run.GetStartFrame()) < static_cast<long>(frame) + count ? &run : nullptr;
}

bool AS_MediaLinkLevelObj::IsEmpty(long from, long to)
{
    // Both ends are inclusive, hence the + 1: from 4 to 4 asks about one frame.
    return GetMediaSequenceUnderSeq(static_cast<int>(from), static_cast<int>(to - from + 1)) == nullptr;
}

bool AS_MediaLinkLevelObj::GetCellFrameSequence(int frame, int& mediaFrame)
{
    const AS_MediaSequence* run = GetMediaSequenceUnderSeq(frame, 1);
    if (!run)
        return false;
    mediaFrame = run->GetFrameInMediaObj(static_cast<unsigned>(frame)) + 1;
    return true;
}

void AS_MediaLinkLevelObj::SetFirstFrame(int frame)
{
    if (m_runs.empty())
        return;
    // The delta is taken once before the loop, since FirstFrame reads the first run, which the
    // loop moves. Every run shifts by the same amount, so the gaps between them stay. A negative
    // target is treated as 0.
    const long delta = std::max(frame, 0) - FirstFrame();
    for (AS_MediaSequence& run : m_runs) {
        run.SetStartFrame(static_cast<unsigned>(run.GetStartFrame() + delta));
        run.SetStopFrame(static_cast<unsigned>(run.GetStopFrame() + delta));
    }
    BuildCellCol();
}

// ---- named cells ----

bool AS_MediaLinkLevelObj::GetCellName(int frame, UT_String& text)
{
    text.clear();
    const AS_MediaSequence* run = GetMediaSequenceUnderSeq(frame, 1);
    if (!run)
        return false;
    // The frame before is compared by media, not by run, so holds and later runs of the same media
    // keep showing numbers. A run from 10 with link 0 after a gap shows the media's name at 10 and
    // "| 2" at 11.
    const AS_MediaSequence* previous = frame > 0 ? GetMediaSequenceUnderSeq(frame - 1, 1) : nullptr;
    if (previous && previous->GetMediaObj() == run->GetMediaObj())
        text = UT_FormatMessage("| %d", run->GetFrameInMediaObj(static_cast<unsigned>(frame)) + 1);
    else
        text = run->GetName();
    return true;
}

UT_String AS_MediaLinkLevelObj::GetMediaAnnotation(int frame)
{
    const AS_MediaSequence* run = GetMediaSequenceUnderSeq(frame, 1);
    if (!run)
        return UT_String();
    AS_MediaObj* media = run->GetMediaObj();
    // A run without a media keeps the word for an unknown place. With a media, the text is passed
    // to GetFullPath to be filled.
    UT_String location = Tr("unknown");
    if (media)
        media->GetFullPath(location);
    UT_String length = Tr("0 (not loaded)");
    if (media && media->IsLoaded())
        length = UT_FormatMessage("%d", media->GetLength());
    const UT_String format =
        Tr("Name: %1$S\nLocation: %2$S\nFrames: %3$d to %4$d (%5$d frames)\nFirst media frame: %6$d of %7$S");
    const UT_String name = run->GetName();
    // Starts and link offsets are 0-based and get + 1 for display. The stop is exclusive, so it
    // already equals the 1-based last frame: run 0-5 reads as frames 1 to 5, 5 frames. The
    // arguments must keep the order of the numbered places in the format, which lets a translation
    // rearrange them.
    return UT_FormatMessage(format.c_str(), name.c_str(), location.c_str(), static_cast<int>(run->GetStartFrame()) + 1,
                            static_cast<int>(run->GetStopFrame()), static_cast<int>(run->GetLength()),
                            static_cast<int>(run->GetLinkOffset()) + 1, length.c_str());
}

void AS_MediaLinkLevelObj::GetNameCol(std::vector<AS_MediaName>& names)
{
    for (const AS_MediaSequence& run : m_runs) {
        AS_MediaObj* media = run.GetMediaObj();
        if (!media)
            continue;
        // Media already in the list are skipped, including those the caller put there from other
        // elements, so a media played by several runs is named once.
        const bool named = std::any_of(names.begin(), names.end(), [media](const AS_MediaName& n) {
            return n.GetMedia().get() == static_cast<UT_ShareBase*>(media);
        });
        const int length = media->GetLength();
        if (named || length <= 0)
            continue;
        AS_MediaName name;
        name.SetName(media->GetName());
        name.SetMedia(media);
        // Labels are the 1-based media frames, so a media of 3 frames gets "1", "2" and "3".
        for (int i = 1; i <= length; ++i)
            name.AddLabel(UT_FormatMessage("%i", i));
        names.push_back(name);
    }
}

void AS_MediaLinkLevelObj::GetCellName(unsigned frame, AS_MediaName& name)
{
    // The name is reset before the lookup, so a frame in a gap comes back with an empty name and
    // not the caller's old one.
    name.Reset();
    const AS_MediaSequence* run = GetMediaSequenceUnderSeq(static_cast<int>(frame), 1);
    if (!run)
        return;
    name.SetName(run->GetName());
    name.AddLabel(UT_FormatMessage("%i", run->GetFrameInMediaObj(frame) + 1));
}

void AS_MediaLinkLevelObj::SetCellName(const AS_MediaName& name, int mediaFrame, unsigned frame, unsigned count)
{
    // A name whose media is of another type, or null, changes nothing.
    if (auto* media = dynamic_cast<AS_MediaObj*>(name.GetMedia().get()))
        SetCellName(media, mediaFrame, static_cast<int>(frame), static_cast<int>(count));
}

void AS_MediaLinkLevelObj::SetCellName(AS_MediaObj* media, int mediaFrame, int frame, int count)
{
    if (!media || frame < 0 || count <= 0 || mediaFrame < 0)
        return;
    // Clears without closing, so later runs stay in place. It also rebuilds the column, which
    // insertIndexFor needs on the next line.
    DeleteCells(frame, count, CellsOnlyMode(DD_DropMode::kEmpty));
    size_t at = insertIndexFor(frame);
    // A hold is stored as one run per frame with the same link offset: holding media frame 7 for 3
    // frames from 20 gives 20-21, 21-22 and 22-23, all with link 7.
    for (int i = 0; i < count; ++i)
        m_runs.insert(m_runs.begin() + static_cast<long>(at++),
                      AS_MediaSequence(media, frame + i, frame + i + 1, static_cast<unsigned>(mediaFrame)));
    // Needed even when nothing joins, because the inserts have left the column out of date. The
    // first or last held frame may join a neighbour that continues the media.
    MergeAdjacentSequences();
}

void AS_MediaLinkLevelObj::CreateCells(int frame, bool shift, int count)
{
    // Without shift there is nothing to do: an empty cell is simply a frame that no run covers.
    if (shift)
        MoveAllMediaSequenceAfterFrame(frame, count);
}

void AS_MediaLinkLevelObj::DeleteCells(int frame, int count, const DD_DropMode& mode)
{
    if (frame < 0 || count <= 0)
        return;
    // Closing pulls later runs back over the deleted frames; otherwise the frames become a gap.
    const bool closing = mode.GetReadMode() == DD_DropMode::kRemove;
    const long f = frame;
    const long e = f + count;
    std::vector<AS_MediaSequence> runs;
    std::vector<UT_SharedPtr<AS_MediaObj>> removed;
    for (const AS_MediaSequence& run : m_runs) {
        const long start = run.GetStartFrame();
        const long stop = run.GetStopFrame();
        // The run reaches past both ends, so it splits. Deleting 3 frames from 12 out of run 10-20
        // with link 0 leaves 10-12 and a tail with link 5, which lies at 15-20, or at 12-17 when
        // closing.
        if (start < f && stop > e) {
            AS_MediaSequence head = run;
            head.SetStopFrame(static_cast<unsigned>(f));
            AS_MediaSequence tail = run;
            tail.SetLinkOffset(static_cast<unsigned>(run.GetFrameInMediaObj(static_cast<unsigned>(e))));
            tail.SetStartFrame(static_cast<unsigned>(closing ? f : e));
            tail.SetStopFrame(static_cast<unsigned>(closing ? stop - count : stop));
            runs.push_back(head);
            runs.push_back(tail);
        } else if (start < f && stop > f) {
            AS_MediaSequence head = run;
            head.SetStopFrame(static_cast<unsigned>(f));
            runs.push_back(head);
        } else if (start < f) {
            // Ends at or before the deleted range, so it is kept unchanged.
            runs.push_back(run);
        } else if (stop <= e) {
            // Lies wholly inside the range. The media is remembered so the manager can be told
            // once the run is gone.
            removed.push_back(run.GetMediaPtr());
        } else if (start < e) {
            AS_MediaSequence tail = run;
            // The front is cut off, so the link moves on by the frames lost. Deleting 4 frames
            // from 8 out of run 10-20 adds 2 to the link and leaves 12-20, or 8-16 when closing.
            tail.SetLinkOffset(static_cast<unsigned>(run.GetLinkOffset() + (e - start)));
            tail.SetStartFrame(static_cast<unsigned>(closing ? f : e));
            tail.SetStopFrame(static_cast<unsigned>(closing ? stop - count : stop));
            runs.push_back(tail);
        } else {
            AS_MediaSequence moved = run;
            if (closing) {
                moved.SetStartFrame(static_cast<unsigned>(start - count));
                moved.SetStopFrame(static_cast<unsigned>(stop - count));
            }
            runs.push_back(moved);
        }
    }
    m_runs = std::move(runs);
    // Closing can bring two matching runs together, and the column has to be rebuilt in either
    // case.
    MergeAdjacentSequences();
    if (m_mediaManager) {
        for (UT_SharedPtr<AS_MediaObj>& media : removed) {
            // The list gives up its own reference before the manager is called, and m_runs has
            // already dropped the deleted run, so neither of them still holds the media for it.
            // Media of runs that were only shortened are not passed on.
            AS_MediaObj* object = media.get();
            media = nullptr;
            if (object)
                m_mediaManager->ReleaseMediaObj(object);
        }
    }
    if (mode.IsAnyPegFunction())
        DeletePegCells(frame, count, mode, frame);
}

int AS_MediaLinkLevelObj::GetCurrentExposure(int& frame)
{
    // Beyond the column a single empty frame is reported and frame stays as it is, so callers must
    // check the column's end themselves to stop.
    if (frame < 0 || static_cast<size_t>(frame) >= m_cellCol.size())
        return 1;
    size_t k = static_cast<size_t>(m_cellCol[static_cast<size_t>(frame)]);
    const AS_MediaSequence& run = m_runs[k];
    // In a gap the result is the number of frames left before the next run, counted from frame,
    // which is not moved back to the gap's start.
    if (static_cast<long>(run.GetStartFrame()) > frame)
        return static_cast<int>(run.GetStartFrame()) - frame;
    AS_MediaObj* media = run.GetMediaObj();
    const int shown = run.GetFrameInMediaObj(static_cast<unsigned>(frame));
    long start = frame;
    long end = frame + 1;
    // Back over one-frame holds of the same media frame.
    for (size_t i = k; i > 0; --i) {
        // For a hold, frame is moved back to its start and the whole length is returned: media
        // frame 4 held over 5, 6 and 7, asked at 6, gives frame 5 and length 3. Inside a longer
        // run every frame shows another media frame, so the result there is 1.
        const AS_MediaSequence& previous = m_runs[i - 1];
        // Only the last frame of the previous run is compared, and start goes back by one. A
        // longer run can therefore add just its final frame, because the run before it no longer
        // ends at the new start.
        if (static_cast<long>(previous.GetStopFrame()) != start || previous.GetMediaObj() != media ||
            previous.GetFrameInMediaObj(previous.GetStopFrame() - 1) != shown)
            break;
        --start;
    }
    // On over the following holds.
    for (size_t i = k; i + 1 < m_runs.size(); ++i) {
        const AS_MediaSequence& next = m_runs[i + 1];
        if (static_cast<long>(m_runs[i].GetStopFrame()) != end || static_cast<long>(next.GetStartFrame()) != end ||
            next.GetMediaObj() != media || static_cast<int>(next.GetLinkOffset()) != shown)
            break;
        ++end;
    }
    frame = static_cast<int>(start);
    return static_cast<int>(end - start);
}

void AS_MediaLinkLevelObj::GetRangeTiming(const int& from, const int& to, std::vector<int>& timings)
{
    int frame = from;
    while (frame >= 0 && static_cast<size_t>(frame) < m_cellCol.size() && frame <= to) {
        // GetCurrentExposure moves its argument back to the exposure's start, so a copy is passed.
        // An exposure that began before from is reported at full length, and the walk goes on
        // after its end.
        int start = frame;
        const int length = GetCurrentExposure(start);
        timings.push_back(length);
        frame = start + length;
    }
}

void AS_MediaLinkLevelObj::SetTiming(unsigned frame, int frames, int length, int& first, int& end)
{
    if (frame >= m_cellCol.size()) {
        first = -1;
        end = -1;
        return;
    }
    long current = frame;
    bool firstSet = false;
    while (frames > 0) {
        // Walks exposure by exposure and gives each one the new length. Consecutive media frames
        // 0, 1 and 2 at 0-3, with frames 3 and length 2, become holds at 0-2, 2-4 and 4-6, and end
        // is 6.
        int s = static_cast<int>(current);
        const int n = GetCurrentExposure(s);
        if (!firstSet) {
            first = s;
            firstSet = true;
        }
        // Deleting exposures can shorten the column, so the walk may run out of cells before
        // frames is used up.
        if (static_cast<size_t>(s) >= m_cellCol.size())
            break;
        const AS_MediaSequence* run = GetMediaSequenceUnderSeq(s, 1);
        // Gaps keep their length and are stepped over, though they still use up frames.
        if (!run) {
            frames -= static_cast<int>(s + n - current);
            current = s + n;
            continue;
        }
        // DeleteCells replaces m_runs, after which run points at nothing, so the media and its
        // frame are read first. The counted pointer holds the media while the deleted runs give it
        // up.
        UT_SharedPtr<AS_MediaObj> media = run->GetMediaPtr();
        const int shown = run->GetFrameInMediaObj(static_cast<unsigned>(s));
        DeleteCells(s, n, CellsOnlyMode(DD_DropMode::kRemove));
        if (length > 0) {
            // Opens the room for the hold. If the deletion joined the runs on both sides, this
            // also splits them again at s, so the hold goes between them.
            MoveAllMediaSequenceAfterFrame(s, length);
            size_t at = insertIndexFor(s);
            for (int i = 0; i < length; ++i)
                m_runs.insert(m_runs.begin() + static_cast<long>(at++),
                              AS_MediaSequence(media.get(), s + i, s + i + 1, static_cast<unsigned>(shown)));
            MergeAdjacentSequences();
        }
        // frames counts old frames from current on. With a hold over 5-7 and current at 6, s is 5
        // and n is 3, so 2 are used. A length of 0 leaves current at s, where the following
        // exposure now lies.
        frames -= static_cast<int>(s + n - current);
        current = s + std::max(length, 0);
    }
    end = static_cast<int>(current);
}

// ---- runs ----

void AS_MediaLinkLevelObj::SetSequences(const std::vector<AS_MediaSequence>& runs)
{
    m_runs = runs;
    // Only the order is put right here; the caller must pass runs that do not overlap. Runs are
    // not merged either.
    std::stable_sort(m_runs.begin(), m_runs.end());
    BuildCellCol();
}

size_t AS_MediaLinkLevelObj::insertIndexFor(long frame) const
{
    // Relies on a column that matches m_runs. In a gap it gives the next run's index, which is the
    // place where a run starting at frame belongs.
    if (frame >= 0 && static_cast<size_t>(frame) < m_cellCol.size())
        return static_cast<size_t>(m_cellCol[static_cast<size_t>(frame)]);
    return m_runs.size();
}

void AS_MediaLinkLevelObj::insertSorted(const AS_MediaSequence& run)
{
    // Leaves the column out of date, so the caller has to finish with MergeAdjacentSequences, as
    // DropSequence does after its last run.
    const auto at = std::upper_bound(m_runs.begin(), m_runs.end(), run);
    m_runs.insert(at, run);
}

void AS_MediaLinkLevelObj::MoveAllMediaSequenceAfterFrame(int frame, int delta)
{
    if (frame < 0)
        frame = 0;
    std::vector<AS_MediaSequence> runs;
    for (const AS_MediaSequence& run : m_runs) {
        const long start = run.GetStartFrame();
        const long stop = run.GetStopFrame();
        if (start >= frame) {
            AS_MediaSequence moved = run;
            moved.SetStartFrame(static_cast<unsigned>(std::max(start + delta, 0L)));
            moved.SetStopFrame(static_cast<unsigned>(std::max(stop + delta, 0L)));
            runs.push_back(moved);
        } else if (stop > frame) {
            // A run across frame is split so that its later part moves and goes on with the same
            // media frames. Run 0-10 with link 0, frame 4 and delta 3 give 0-4 and 7-13 with link
            // 4.
            AS_MediaSequence head = run;
            head.SetStopFrame(static_cast<unsigned>(frame));
            AS_MediaSequence tail = run;
            tail.SetLinkOffset(static_cast<unsigned>(run.GetFrameInMediaObj(static_cast<unsigned>(frame))));
            tail.SetStartFrame(static_cast<unsigned>(std::max(frame + static_cast<long>(delta), 0L)));
            tail.SetStopFrame(static_cast<unsigned>(std::max(stop + delta, 0L)));
            runs.push_back(head);
            runs.push_back(tail);
        } else {
            runs.push_back(run);
        }
    }
    m_runs = std::move(runs);
    // The runs are not merged here, so callers that fill the opened room do that afterwards.
    BuildCellCol();
}

bool AS_MediaLinkLevelObj::ExtendSequenceUnderSeq(int frame, int count)
{
    bool changed = false;
    for (size_t i = 0; i < m_runs.size(); ++i) {
        AS_MediaSequence& run = m_runs[i];
        if (static_cast<long>(run.GetStopFrame()) <= frame ||
            static_cast<long>(run.GetStartFrame()) > static_cast<long>(frame) + count)
            continue;
        const int length = run.GetMediaObj() ? std::max(run.GetMediaObj()->GetLength(), 0) : 0;
        // The run restarts at media frame 0 and takes the media's full length, but stops where the
        // next run starts. Run 10-15 with link 3 and a media of 20 frames, followed by a run at
        // 22, becomes 10-22 with link 0. Without a media the run shrinks to nothing.
        uint32_t stop = run.GetStartFrame() + static_cast<uint32_t>(length);
        if (i + 1 < m_runs.size())
            stop = std::min(stop, m_runs[i + 1].GetStartFrame());
        if (run.GetLinkOffset() != 0 || run.GetStopFrame() != stop)
            changed = true;
        run.SetLinkOffset(0);
        run.SetStopFrame(stop);
    }
    BuildCellCol();
    return changed;
}

void AS_MediaLinkLevelObj::MergeAdjacentSequences()
{
    size_t i = 0;
    while (i + 1 < m_runs.size()) {
        // After a merge i stays put, because the grown run may also join the one that follows.
        if (m_runs[i].IsAdjacentCompatible(m_runs[i + 1])) {
            m_runs[i].MergeAdjacent(m_runs[i + 1]);
            m_runs.erase(m_runs.begin() + static_cast<long>(i) + 1);
        } else {
            ++i;
        }
    }
    BuildCellCol();
}

void AS_MediaLinkLevelObj::BuildCellCol()
{
    m_cellCol.clear();
    if (m_runs.empty())
        return;
    // Runs 2-4 and 6-7 give the column 0 0 0 0 1 1 1: each run also claims the gap before it. The
    // sizing relies on the last run having the largest stop.
    m_cellCol.resize(m_runs.back().GetStopFrame());
    uint32_t from = 0;
    for (size_t k = 0; k < m_runs.size(); ++k) {
        const uint32_t to = std::min<uint32_t>(m_runs[k].GetStopFrame(), static_cast<uint32_t>(m_cellCol.size()));
        for (uint32_t f = from; f < to; ++f)
            m_cellCol[f] = static_cast<int32_t>(k);
        // Never goes back, so frames given to an earlier run are not overwritten.
        from = std::max(from, to);
    }
}

// ---- sound ----

void AS_MediaLinkLevelObj::GetSoundBufferIds(AS_SoundCol& col, bool onlyEnabled) const
{
    for (const AS_MediaSequence& run : m_runs)
        run.GetSoundBufferIds(col, onlyEnabled);
}

void AS_MediaLinkLevelObj::CollectSound(AS_SoundCol& col, bool onlyEnabled, int frameOffset)
{
    // The offset is applied to a separate collection, so elements already in col are not shifted
    // with it.
    AS_SoundCol mine;
    GetSoundBufferIds(mine, onlyEnabled);
    mine.AddOffset(frameOffset);
    col.Merge(mine);
}

// ---- drag and drop ----

CPersistentObjBase* AS_MediaLinkLevelObj::CreateSequence(long from, long count, DB_RegisterObjList& shared,
                                                         const DD_DragMode& mode, const AS_DopeSheetId&,
                                                         DD_DragBmpList* bitmaps)
{
    if (from < 0 || count < 0)
        return nullptr;
    auto payload = std::make_unique<DD_DragDataStore>();
    CPersistentStore& store = *payload->GetStore();
    // Runs are gathered first because their number has to be written ahead of them.
    std::vector<const AS_MediaSequence*> runs;
    for (const AS_MediaSequence& run : m_runs)
        if (run.Overlapping(static_cast<unsigned>(from), static_cast<unsigned>(count)))
            runs.push_back(&run);
    store << static_cast<int32_t>(runs.size());
    for (const AS_MediaSequence* run : runs)
        run->CreateSequence(store, static_cast<unsigned>(from), static_cast<unsigned>(count), shared, bitmaps);
    // For undo, unless the offset is to be kept, the fixed marker value is stored. Otherwise it is
    // the element's start frame relative to the range: start 12 and from 10 give 2.
    const int offset = mode.IsForUndo() && !mode.IsKeepOffset() ? AS_PegLevelBase::UNDO_COMMAND_OFFSET
                                                                 : GetStartFrame() - static_cast<int>(from);
    payload->SetOffset(new DD_DragOffset(offset));
    return payload.release();
}

bool AS_MediaLinkLevelObj::DropSequence(long from, long count, CPersistentObjBase& data, const DD_DropMode& mode,
                                        DD_SharedCellsBankList&, DB_RegisterObjList& shared, bool,
                                        const AS_DopeSheetId& sceneId, AS_SPCompositionOrder&, CAnimationSetObj*,
                                        UT_ComplexCommand*, std::set<UT_String>&)
{
    if (from < 0 || count < 0)
        return false;
    const int32_t writeMode = mode.GetWriteMode();
    // Refused before anything is changed.
    if (writeMode == DD_DropMode::kKeepExposure)
        return false;
    // Overwriting empties the range and leaves later runs in place; the other modes push later
    // runs back by count. Both come before the runs are read, so the insertions below find the
    // range free.
    if (writeMode == DD_DropMode::kOverwrite)
        DeleteCells(static_cast<int>(from), static_cast<int>(count), CellsOnlyMode(DD_DropMode::kEmpty));
    else
        MoveAllMediaSequenceAfterFrame(static_cast<int>(from), static_cast<int>(count));

    auto* payload = dynamic_cast<DD_DragDataStore*>(&data);
    if (!payload || !payload->GetStore())
        return false;
    CPersistentStore& store = *payload->GetStore();
    // Reading begins at the front whatever was read before, which lets one payload be dropped more
    // than once.
    store.Rewind();
    // A media body takes at least a guid and a string count; a run's numbers 12 bytes.
    const int32_t runs = static_cast<int32_t>(store.ReadCount(24));
    for (int32_t i = 0; i < runs; ++i) {
        // The body is read into a temporary that dies with each pass. The run plays the object the
        // manager returns for it, so loaded itself never gets into m_runs.
        AS_MediaObj loaded;
        loaded.Load(store);
        if (!m_mediaManager)
            return false;
        AS_MediaObj* media = m_mediaManager->FindOrAddMedia(loaded);
        AS_MediaSequence run;
        run.DropSequence(media, static_cast<unsigned>(from), store);
        // An empty run would cover no frame and only clutter the list.
        if (run.GetLength() > 0)
            insertSorted(run);
    }
    MergeAdjacentSequences();
    if (mode.IsAnyPegFunction())
        dropPegFunctions(from, count, payload->GetOffset(), mode, shared, sceneId);
    return true;
}

bool AS_MediaLinkLevelObj::dropPegFunctions(long from, long count, CPersistentObjBase* offsetObject,
                                            const DD_DropMode& mode, DB_RegisterObjList& shared,
                                            const AS_DopeSheetId& sceneId)
{
    return DropPegFunctions(from, count, offsetObject, mode, shared, sceneId);
}

bool AS_MediaLinkLevelObj::DropMedia(const TB_TemplateNode& node, int frame, const DD_DropMode& mode,
                                     unsigned& length)
{
    if (mode.GetWriteMode() == DD_DropMode::kKeepExposure || !m_mediaManager || frame < 0)
        return false;
    // The media must be loaded before its length is read, since that length decides how much room
    // is made.
    AS_MediaObj* media = m_mediaManager->FindOrAddTemplate(node);
    if (!media || !media->Load())
        return false;
    const int mediaLength = media->GetLength();
    if (mediaLength <= 0) {
        // A media without frames has nothing to show.
        length = 0;
        return false;
    }
    AS_MediaSequence run(media, frame, frame + mediaLength, 0);
    if (mode.GetWriteMode() == DD_DropMode::kInsert) {
        MoveAllMediaSequenceAfterFrame(frame, mediaLength);
    } else if (GetMediaSequenceUnderSeq(frame, 1)) {
        length = 0;
        return true;
    }
    const auto at = std::upper_bound(m_runs.begin(), m_runs.end(), run);
    // Cuts the media to the free space: 10 frames dropped at 5 with the next run at 12 become
    // 5-12, and length is 7. After an insert the later runs have already moved beyond the media's
    // end.
    if (at != m_runs.end() && at->GetStartFrame() < run.GetStopFrame())
        run.SetStopFrame(at->GetStartFrame());
    length = run.GetLength();
    m_runs.insert(at, run);
    MergeAdjacentSequences();
    return true;
}

DD_DragDataStore* AS_MediaLinkLevelObj::CreateLevelProperties()
{
    auto* data = new DD_DragDataStore();
    AS_BaseLevelElement::CreateDragProperties(data);
    return data;
}

void AS_MediaLinkLevelObj::DropProperties(DD_DragDataStore* data, bool take)
{
    AS_BaseLevelElement::DropProperties(data, take);
}

void AS_MediaLinkLevelObj::PurgeForDelete()
{
    // The runs go first so that their references to media are gone when the manager cleans up. The
    // column is cleared with them because its indices would point past an empty m_runs.
    m_runs.clear();
    m_cellCol.clear();
    if (m_mediaManager)
        m_mediaManager->Cleanup();
}
