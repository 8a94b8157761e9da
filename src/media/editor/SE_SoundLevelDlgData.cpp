/*
 * Edits the sound clips of one element in a cell list that belongs to the caller, and tells
 * observers which kind of data changed. A typical edit copies the clip's descriptor, bounds the
 * new value against the sound or the neighbouring clips, writes the descriptor back and then
 * notifies; an unchanged value ends early without a notice. The list must stay sorted by start
 * frame, because the neighbour limits, the first and last frame queries and insertion rely on it.
 * Clip frames count from 0 with the stop frame excluded, while the playback range markers count
 * from 1. SetPars has to come before any clip is read. The rest builds the play list for the
 * element, runs lip-sync and draws waveforms from the same cells.
 */
#include "media/editor/SE_SoundLevelDlgData.h"

#include "core/platform/PL_DeviceContext.h"
#include "core/platform/PL_FileSpecs.h"
#include "document/sound/AS_SoundFileManager.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/sound/SE_SoundBuffer.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "media/MMX_Util.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

namespace {

// A looped clip plays at most this long, in seconds.
constexpr double kLongestLoopedPlay = 24000.0;

// The context string is the key Qt looks the text up under, so it has to match the one in the
// translation files. Qt gives back the source text when it finds no translation.
UT_String translated(const char* text) { return UT_String(QCoreApplication::translate("SE_SoundLevelDlgData", text)); }

} // namespace

SE_SoundLevelDlgData::SE_SoundLevelDlgData() = default;
SE_SoundLevelDlgData::~SE_SoundLevelDlgData() = default;

// ---- set-up and view state ----

void SE_SoundLevelDlgData::SetPars(std::vector<AS_DopeSheetSoundCell>* cells, bool& streamed, long frameRate,
                                   unsigned long colour)
{
    // Only the addresses are kept: the list and the flag must outlive this object or the next
    // SetPars, and edits show in them at once.
    m_cells = cells;
    m_streamed = &streamed;
    m_frameRate = frameRate;
    m_colour = colour;
    // The play list was built from the former cells, so it must not outlast them.
    m_playback.reset();
}

int SE_SoundLevelDlgData::GetNbOfBuffer() const { return m_cells ? static_cast<int>(m_cells->size()) : 0; }

bool SE_SoundLevelDlgData::Streamed() const { return m_streamed && *m_streamed; }

void SE_SoundLevelDlgData::SetStreamed(bool on)
{
    if (m_streamed)
        *m_streamed = on;
}

// The index is stored unchecked; -1 stands for no selection. The early return keeps an observer
// that sets the same selection again from starting another round of notices.
void SE_SoundLevelDlgData::SetSelection(int index)
{
    if (index == m_selection)
        return;
    m_selection = index;
    notify(SE_UpdateData::eSelection);
}

void SE_SoundLevelDlgData::SetZoomFactor(float zoom)
{
    zoom = std::clamp(zoom, 0.0f, 1.0f);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    notify(SE_UpdateData::eZoom);
}

// Linear in the zoom: 0 gives 12 pixels per second, 0.5 gives 486 and 1 gives 960. At 24 frames
// per second the two ends are 0.5 and 40 pixels per frame.
float SE_SoundLevelDlgData::GetPixelPerSecond() const { return 948.0f * m_zoom + 12.0f; }

float SE_SoundLevelDlgData::GetPixelPerFrame() const
{
    // A frame rate is never 0 in a project; guard the division all the same.
    return GetPixelPerSecond() / static_cast<float>(std::max(m_frameRate, 1L));
}

void SE_SoundLevelDlgData::SetRange(float a, float b)
{
    const float start = std::max(1.0f, a);
    const float end = std::max(a + 1.0f, b);
    if (start == m_rangeStart && end == m_rangeEnd)
        return;
    m_rangeStart = start;
    m_rangeEnd = end;
    notify(SE_UpdateData::ePlaybackRange);
}

void SE_SoundLevelDlgData::GetRange(float& start, float& end) const
{
    start = m_rangeStart;
    end = m_rangeEnd;
}

// Drops the fraction: a marker at 5.9 is reported as 5.
void SE_SoundLevelDlgData::GetPlaybackRangeSelection(int& start, int& end) const
{
    start = static_cast<int>(m_rangeStart);
    end = static_cast<int>(m_rangeEnd);
}

// ---- clip queries ----

AS_DopeSheetSoundCell& SE_SoundLevelDlgData::cell(int i) const
{
    // A null list has to be caught here, since at() can only check an index against a list that
    // exists; at() throws the same exception type for an index past the end. The reference
    // returned points into the vector, so inserting or erasing a cell makes it invalid.
    if (!m_cells || i < 0)
        throw std::out_of_range("sound clip index");
    return m_cells->at(static_cast<size_t>(i));
}

// Gives a copy. A change to it reaches the clip only through SetSoundDesc.
SE_SoundBufferDesc SE_SoundLevelDlgData::desc(int i) const
{
    SE_SoundBufferDesc d;
    cell(i).GetProperties(&d);
    return d;
}

// Length of the whole sound, not of the played part. GetSoundFormat's result is ignored, so a clip
// without a buffer yields the duration of a default format.
float SE_SoundLevelDlgData::duration(int i) const
{
    SE_SoundData::SoundFormat format;
    GetSoundFormat(i, format);
    return format.m_duration;
}

long SE_SoundLevelDlgData::GetStartFrame(int i) const { return desc(i).m_startFrame; }
long SE_SoundLevelDlgData::GetStopFrame(int i) const { return desc(i).m_stopFrame; }
float SE_SoundLevelDlgData::GetStartTime(int i) const { return desc(i).m_inTime; }
float SE_SoundLevelDlgData::GetStopTime(int i) const { return desc(i).m_outTime; }
float SE_SoundLevelDlgData::GetVolume(int i) const { return desc(i).m_volume; }
long SE_SoundLevelDlgData::GetLooping(int i) const { return desc(i).m_loopCount; }

bool SE_SoundLevelDlgData::GetEnvelope(int i, SE_EnvelopeDesc& envelope) const
{
    envelope = desc(i).m_envelope;
    return !envelope.empty();
}

SE_SoundBufferIntrf* SE_SoundLevelDlgData::GetSoundBuffer(int i) const { return cell(i).GetSoundBuffer(); }

bool SE_SoundLevelDlgData::GetSoundFormat(int i, SE_SoundData::SoundFormat& format) const
{
    SE_SoundBufferIntrf* buffer = GetSoundBuffer(i);
    if (!buffer) {
        format = SE_SoundData::SoundFormat();
        return false;
    }
    return buffer->GetSoundFormat(format);
}

void SE_SoundLevelDlgData::GetFileName(int i, UT_String& name) const { name = cell(i).GetSoundName(); }

long SE_SoundLevelDlgData::GetFirstStartFrame() const { return GetNbOfBuffer() > 0 ? GetStartFrame(0) : 0; }

// Takes the last cell as the latest one, which holds because the list is sorted and clips do not
// overlap.
long SE_SoundLevelDlgData::GetLastStopFrame() const
{
    return GetNbOfBuffer() > 0 ? GetStopFrame(GetNbOfBuffer() - 1) : 0;
}

void SE_SoundLevelDlgData::SetSoundDesc(int i, const SE_SoundBufferDesc& d) { cell(i).SetProperties(&d); }

// ---- clip changes ----

void SE_SoundLevelDlgData::notify(uint32_t flags)
{
    const SE_UpdateData data(flags);
    UpdateAllObserver(nullptr, data);
}

// Carries a range marker along with a clip edge. It moves if it stands on the old edge or if the
// edge passes over it; otherwise it stays. With an edge going from 10 to 15, marker 11 (frame 10)
// and marker 13 (frame 12) both become 16, while marker 9 (frame 8) is left alone.
void SE_SoundLevelDlgData::moveMarker(float& marker, long oldFrame, long newFrame)
{
    // A marker m stands on frame m - 1.
    const double frame = static_cast<double>(marker) - 1.0;
    const double low = static_cast<double>(std::min(oldFrame, newFrame));
    const double high = static_cast<double>(std::max(oldFrame, newFrame));
    if (frame == static_cast<double>(oldFrame) || (frame > low && frame < high))
        marker = static_cast<float>(newFrame + 1);
}

// Limits a wanted start frame to the free room: not below 0, not before the previous clip's stop.
// The test against the clip's own stop comes last and so wins, which keeps the clip at least one
// frame long. With the previous stop at 20 and the own stop at 50, a wish of 5 gives 20 and a wish
// of 70 gives 49.
long SE_SoundLevelDlgData::ClipStartFrame(int i, long frame) const
{
    const SE_SoundBufferDesc own = desc(i);
    frame = std::max(frame, 0L);
    if (i > 0)
        frame = std::max(frame, GetStopFrame(i - 1));
    if (frame >= static_cast<long>(own.m_stopFrame))
        frame = static_cast<long>(own.m_stopFrame) - 1;
    return frame;
}

// Shared by both edges; the member pointer picks the start or the stop. newFrame must already be
// limited by ClipStartFrame or ClipStopFrame, as nothing is checked here.
void SE_SoundLevelDlgData::moveClipEdge(int i, uint32_t SE_SoundBufferDesc::*edge, long newFrame)
{
    SE_SoundBufferDesc d = desc(i);
    const long oldFrame = d.*edge;
    if (newFrame == oldFrame)
        return;
    // The markers are worked out on copies and set only after the clip is written and announced,
    // so an observer of the range change already reads the new clip frames.
    float start = m_rangeStart, end = m_rangeEnd;
    moveMarker(start, oldFrame, newFrame);
    moveMarker(end, oldFrame, newFrame);
    d.*edge = static_cast<uint32_t>(newFrame);
    SetSoundDesc(i, d);
    notify(SE_UpdateData::eClipFrames);
    SetRange(start, end);
}

void SE_SoundLevelDlgData::SetStartFrame(int i, long frame)
{
    moveClipEdge(i, &SE_SoundBufferDesc::m_startFrame, ClipStartFrame(i, frame));
}

// Counterpart of ClipStartFrame: the next clip's start is the upper limit, which may be touched
// because the stop frame is excluded. The minimum length of one frame is applied last and wins.
long SE_SoundLevelDlgData::ClipStopFrame(int i, long frame) const
{
    const SE_SoundBufferDesc own = desc(i);
    if (i + 1 < GetNbOfBuffer())
        frame = std::min(frame, GetStartFrame(i + 1));
    if (frame <= static_cast<long>(own.m_startFrame))
        frame = static_cast<long>(own.m_startFrame) + 1;
    return frame;
}

void SE_SoundLevelDlgData::SetStopFrame(int i, long frame)
{
    moveClipEdge(i, &SE_SoundBufferDesc::m_stopFrame, ClipStopFrame(i, frame));
}

// A start at or past the out time is refused by returning the present in time, so the caller sees
// no change. It is not moved to the nearest valid value.
float SE_SoundLevelDlgData::ClipStartTime(int i, float t) const
{
    const SE_SoundBufferDesc d = desc(i);
    t = std::max(t, 0.0f);
    return t >= d.m_outTime ? d.m_inTime : t;
}

void SE_SoundLevelDlgData::SetStartTime(int i, float t)
{
    SE_SoundBufferDesc d = desc(i);
    const float start = ClipStartTime(i, t);
    if (start == d.m_inTime)
        return;
    d.m_inTime = start;
    SetSoundDesc(i, d);
    notify(SE_UpdateData::ePlayedPart);
}

// A stop before the in time falls back to the present out time; one past the end is cut to the
// sound's length. For a part of 2 to 5 s in a sound of 6 s, a wish of 1 gives 5 and a wish of 9
// gives 6.
float SE_SoundLevelDlgData::ClipStopTime(int i, float t) const
{
    const SE_SoundBufferDesc d = desc(i);
    if (t < d.m_inTime)
        t = d.m_outTime;
    return std::min(t, duration(i));
}

void SE_SoundLevelDlgData::SetStopTime(int i, float t)
{
    SE_SoundBufferDesc d = desc(i);
    const float stop = ClipStopTime(i, t);
    if (stop == d.m_outTime)
        return;
    d.m_outTime = stop;
    SetSoundDesc(i, d);
    notify(SE_UpdateData::ePlayedPart);
}

// Sets both ends at once by sliding the window back into the sound, so its length is kept where it
// fits. In a sound of 10 s, -1 to 2 becomes 0 to 3, and 8 to 12 becomes 6 to 10. The two setters
// for single ends would instead test one end against the other's old value.
void SE_SoundLevelDlgData::SetStartTimeStopTime(int i, float start, float stop)
{
    // Written as a negated comparison so that a NaN, for which every ordering is false, is refused
    // along with an empty or reversed window.
    if (!(start < stop))
        return;
    const float length = duration(i);
    if (start < 0.0f) {
        stop -= start;
        start = 0.0f;
    }
    if (stop > length) {
        start -= stop - length;
        stop = length;
        // A window longer than the sound keeps the whole sound.
        start = std::max(start, 0.0f);
    }
    SE_SoundBufferDesc d = desc(i);
    if (start == d.m_inTime && stop == d.m_outTime)
        return;
    d.m_inTime = start;
    d.m_outTime = stop;
    SetSoundDesc(i, d);
    notify(SE_UpdateData::ePlayedPart);
}

// A negative index, as with no selection, is ignored here, whereas the other setters throw through
// cell(). Observers are not notified of a volume change.
void SE_SoundLevelDlgData::SetVolume(int i, float volume)
{
    if (i < 0)
        return;
    SE_SoundBufferDesc d = desc(i);
    d.m_volume = std::clamp(volume, 0.0f, 10.0f);
    SetSoundDesc(i, d);
}

void SE_SoundLevelDlgData::SetEnvelope(int i, const SE_EnvelopeDesc& envelope)
{
    SE_SoundBufferDesc d = desc(i);
    if (d.m_envelope == envelope)
        return;
    d.m_envelope = envelope;
    SetSoundDesc(i, d);
    notify(SE_UpdateData::eEnvelope);
}

// Sets the repeat count and lengthens the clip on the strip if the repeats need more room.
// Lowering the count does not shorten the clip again.
void SE_SoundLevelDlgData::SetLooping(int i, long count)
{
    SE_SoundBufferDesc d = desc(i);
    const double played = static_cast<double>(d.m_outTime) - static_cast<double>(d.m_inTime);
    // An empty played part repeats nothing: there is no count to bound.
    if (!(played > 0.0))
        return;
    // The whole sound's length is taken off the longest play time before dividing by the played
    // part: a sound of 10 s with 4 s played gives 23990 / 4, so 5997 repeats at most. The
    // comparison is made in double, and the limit is held at 1 or more for sounds too long to
    // repeat.
    const double limit = std::trunc((kLongestLoopedPlay - duration(i)) / played);
    count = static_cast<long>(std::min(static_cast<double>(count), std::max(limit, 1.0)));
    // A clip plays at least once.
    count = std::max(count, 1L);
    if (count == static_cast<long>(d.m_loopCount))
        return;
    d.m_loopCount = static_cast<uint32_t>(count);
    // Frames needed for the repeats: a clip starting at 10 that plays 2 s three times at 24 frames
    // per second needs 10 + 144 = 154. A stop at 100 is moved to 154, or only to 120 if the next
    // clip starts there.
    const double needed = static_cast<double>(d.m_startFrame) +
                          std::trunc(played * static_cast<double>(count) * static_cast<double>(m_frameRate));
    if (needed > static_cast<double>(d.m_stopFrame)) {
        double stop = needed;
        if (i + 1 < GetNbOfBuffer())
            stop = std::min(stop, static_cast<double>(GetStartFrame(i + 1)));
        // The bound is the largest 32-bit unsigned value; converting a larger double to uint32_t
        // would be undefined.
        d.m_stopFrame = static_cast<uint32_t>(std::min(stop, 4294967295.0));
    }
    SetSoundDesc(i, d);
    notify(SE_UpdateData::eLooping);
}

// ---- clip list ----

bool SE_SoundLevelDlgData::InsertIsOK(long frame) const
{
    if (frame < 0)
        return false;
    for (int i = 0; i < GetNbOfBuffer(); ++i)
        if (GetStartFrame(i) <= frame && frame < GetStopFrame(i))
            return false;
    return true;
}

void SE_SoundLevelDlgData::insertCell(long frame, SE_SoundBufferIntrf* buffer)
{
    // The stop frame of the new buffer is taken as its length in frames, so the buffer is expected
    // to start at frame 0.
    SE_SoundBufferDesc d = buffer->GetProperties();
    const long length = d.m_stopFrame;
    d.m_startFrame = static_cast<uint32_t>(frame);
    d.m_stopFrame = static_cast<uint32_t>(frame + length);
    // The first clip that starts later is both the insert position, which keeps the list sorted,
    // and the limit for the new stop. A sound of 50 frames placed at 30 before a clip at 60 gets
    // 30 to 60.
    auto next = std::find_if(m_cells->begin(), m_cells->end(), [frame](const AS_DopeSheetSoundCell& c) {
        return static_cast<long>(c.GetStartFrame()) > frame;
    });
    if (next != m_cells->end())
        d.m_stopFrame = std::min(d.m_stopFrame, next->GetStartFrame());
    AS_DopeSheetSoundCell added(buffer);
    added.SetProperties(&d);
    m_cells->insert(next, added);
    m_playback.reset();
}

void SE_SoundLevelDlgData::ImportSoundBuffer(long frame, QWidget* parent)
{
    // The order matters: the sound library is set up only once there is a list and the frame is
    // free.
    if (!m_cells || !InsertIsOK(frame) || !MMX_Util::Initialize())
        return;
    UT_String extension, filter;
    MMX_Util::MFCObtainDefaultExtensionAndFilterForImport(extension, filter);
    PL_FileSpec music;
    music.InitUserMusicFolder();
    const std::vector<PL_FileSpec> files =
        GUT_FileDialog::GetOpenFileName(false, music, filter, parent, "SoundImport", UT_String());
    AS_SoundFileManager* sounds = AS_SoundFileManager::GetInstance();
    SE_SoundBufferFactoryAbstract* factory = SE_SoundBufferFactoryAbstract::m_impl;
    for (const PL_FileSpec& file : files) {
        // Something that is not a file is passed over, while a failure further down ends the whole
        // import.
        if (!file.IsFile())
            continue;
        if (!sounds || !factory)
            return;
        UT_SharedPtr<SE_SoundData> sound = sounds->CreateImportedFile(file);
        if (!sound)
            return;
        SE_SoundBufferIntrf* buffer = nullptr;
        try {
            buffer = factory->Create(sound, static_cast<int>(m_frameRate));
        } catch (const std::exception&) {
            // An unreadable sound ends the import; clips placed before stay.
            buffer = nullptr;
        }
        if (!buffer)
            return;
        {
            // The waveform is computed before the cell joins the list, so observers told of the
            // new sound can draw it. The inner block destroys the progress window before that
            // notice goes out.
            GUT_ProgressWnd progress(parent, "SoundImportProgress", false);
            progress.setCaption(translated("Progress"));
            progress.Show();
            buffer->ComputeWaveForm(&progress);
            progress.Hide();
        }
        insertCell(frame, buffer);
        notify(SE_UpdateData::eSoundAdded);
    }
}

// Deletes the buffer as well as the cell, so pointers obtained earlier from GetSoundBuffer for
// this clip are dead afterwards. Later clips move down by one index.
void SE_SoundLevelDlgData::EraseSoundBuffer(int i)
{
    AS_DopeSheetSoundCell& erased = cell(i);
    delete erased.GetSoundBuffer();
    m_cells->erase(m_cells->begin() + i);
    if (m_selection == i)
        m_selection = -1;
    else if (m_selection > i)
        --m_selection; // the selection stays on its clip
    // Its elements were made from the buffers, one of which is now gone.
    m_playback.reset();
    notify(SE_UpdateData::eSoundRemoved);
}

// Moves several clips at once; the map gives new start frames by clip index, and clips not in it
// stay put. The move is done completely or not at all: the first loop only checks and computes, so
// its returns leave cells, selection and range untouched.
void SE_SoundLevelDlgData::MoveSounds(const std::map<int, long>& moves)
{
    const int count = GetNbOfBuffer();
    if (count == 0)
        return;
    // Remembered by buffer, because the sort may change the clip's index. A selected clip without
    // a buffer cannot be found again and ends up unselected.
    SE_SoundBufferIntrf* selected = m_selection >= 0 && m_selection < count ? GetSoundBuffer(m_selection) : nullptr;
    float startMarker = m_rangeStart, endMarker = m_rangeEnd;

    std::vector<long> future(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto it = moves.find(i);
        future[static_cast<size_t>(i)] = it != moves.end() ? it->second : GetStartFrame(i);
    }
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Sorting indices rather than cells keeps the link to the old list: order[position] is the old
    // index of the clip that will stand at that position. With starts of 40 and 10 the order is 1,
    // 0.
    std::stable_sort(order.begin(), order.end(),
                     [&future](int a, int b) { return future[static_cast<size_t>(a)] < future[static_cast<size_t>(b)]; });

    // Starting from 0 makes the overlap test below refuse negative start frames too.
    long previousEnd = 0;
    bool moved = false;
    for (int position = 0; position < count; ++position) {
        const int i = order[static_cast<size_t>(position)];
        const long start = future[static_cast<size_t>(i)];
        if (start < previousEnd)
            return;
        // Catches what the overlap test lets through: after a clip of no length, the next one
        // could begin on the very same frame.
        if (position > 0 && start == future[static_cast<size_t>(order[static_cast<size_t>(position - 1)])])
            return;
        const long oldStart = GetStartFrame(i), oldStop = GetStopFrame(i);
        const long stop = start + (oldStop - oldStart);
        previousEnd = stop;
        if (start != oldStart)
            moved = true;
        // Markers follow only clips that keep their place in the order. For a clip going from
        // 10-20 to 22-32, a start marker at 11 is not touched by the stop edge and goes to 23 with
        // the start edge.
        if (position == i && start != oldStart) {
            // A marker moves once, with the first edge of the clip it stands on.
            const float s = startMarker;
            moveMarker(startMarker, oldStop, stop);
            if (startMarker == s)
                moveMarker(startMarker, oldStart, start);
            const float e = endMarker;
            moveMarker(endMarker, oldStart, start);
            if (endMarker == e)
                moveMarker(endMarker, oldStop, stop);
        }
    }
    if (!moved)
        return;

    std::vector<AS_DopeSheetSoundCell> rebuilt;
    rebuilt.reserve(static_cast<size_t>(count));
    int newSelection = -1;
    for (int position = 0; position < count; ++position) {
        const int i = order[static_cast<size_t>(position)];
        AS_DopeSheetSoundCell c = (*m_cells)[static_cast<size_t>(i)];
        SE_SoundBufferDesc d;
        c.GetProperties(&d);
        // The stop frame is shifted by the same amount as the start, so the clip keeps its length:
        // 10 to 25 moved to 40 ends at 55.
        const long shift = future[static_cast<size_t>(i)] - static_cast<long>(d.m_startFrame);
        d.m_startFrame = static_cast<uint32_t>(future[static_cast<size_t>(i)]);
        d.m_stopFrame = static_cast<uint32_t>(static_cast<long>(d.m_stopFrame) + shift);
        c.SetProperties(&d);
        if (selected && c.GetSoundBuffer() == selected)
            newSelection = position;
        rebuilt.push_back(c);
    }
    *m_cells = rebuilt;
    // Assigned directly, so observers get no selection notice, only the one for changed clip
    // frames. That notice comes once list and selection agree again.
    m_selection = newSelection;
    notify(SE_UpdateData::eClipFrames);
    SetRange(startMarker, endMarker);
}

// Builds a fresh play list on each call. It stays owned by this object: the pointer is good until
// the next call, SetPars, or a clip being added or erased.
AS_SoundCol* SE_SoundLevelDlgData::InitLevelPlayBack()
{
    m_playback = std::make_unique<AS_SoundCol>();
    for (int i = 0; i < GetNbOfBuffer(); ++i)
        if (SE_SoundBufferIntrf* buffer = GetSoundBuffer(i)) // a missing sound plays nothing
            m_playback->push_back(AS_SoundColElem(buffer));
    return m_playback.get();
}

// ---- lip-sync ----

namespace {

// The cell whose placement covers frame, or null.
AS_DopeSheetSoundCell* cellCovering(std::vector<AS_DopeSheetSoundCell>* cells, long frame)
{
    if (!cells)
        return nullptr;
    for (AS_DopeSheetSoundCell& c : *cells) {
        SE_SoundBufferIntrf* buffer = c.GetSoundBuffer();
        if (!buffer)
            continue;
        const SE_SoundBufferDesc& d = buffer->GetProperties();
        if (static_cast<long>(d.m_startFrame) <= frame && frame < static_cast<long>(d.m_stopFrame))
            return &c;
    }
    return nullptr;
}

} // namespace

bool SE_SoundLevelDlgData::LipSyncExistAtFrame(long frame) const
{
    const AS_DopeSheetSoundCell* c = cellCovering(m_cells, frame);
    return c && c->LipSyncInfoExist();
}

bool SE_SoundLevelDlgData::GetLipSyncInfo(long frame, UT_String& name, int& code) const
{
    const AS_DopeSheetSoundCell* c = cellCovering(m_cells, frame);
    return c && c->GetLipSyncInfo(frame, code, name);
}

// Does nothing on a frame no clip covers, and sends no notice, so the caller has to refresh its
// own display.
void SE_SoundLevelDlgData::SetLipSyncInfo(long frame, int code)
{
    if (AS_DopeSheetSoundCell* c = cellCovering(m_cells, frame))
        c->SetLipSyncInfo(frame, code, true);
}

// The clip is looked up first, so a bad index throws even if no converter is available. Without a
// factory or a converter nothing is computed.
void SE_SoundLevelDlgData::ComputeLipSync(int i, QWidget* parent)
{
    AS_DopeSheetSoundCell& target = cell(i);
    SE_SoundConverterFactory* factory = SE_SoundConverterFactory::_instance;
    if (!factory)
        return;
    UT_SharedPtr<SE_SoundConverter> converter = factory->Converter();
    if (!converter)
        return;
    // Stays null without a player manager, and the computation then runs with a null progress.
    // Otherwise the unique_ptr frees the progress object on return.
    std::unique_ptr<SE_SoundConverterProgressIntrf> progress;
    if (SE_SoundPlayerManagerAbstract::m_impl)
        progress.reset(SE_SoundPlayerManagerAbstract::m_impl->CreateLipSyncProgress(parent));
    converter->CoreLipSyncCompute(&target, static_cast<double>(m_frameRate), progress.get());
}

// ---- drawing ----

void SE_SoundLevelDlgData::DrawWave(PL_DeviceContext& dc, SE_WaveForm::const_iterator begin,
                                    SE_WaveForm::const_iterator end, long right, double x, double step, double scale,
                                    long centre, bool left)
{
    const auto y = [scale, centre](int v) { return static_cast<int>(scale * v + static_cast<double>(centre)); };
    dc.MoveTo(UT_Point(static_cast<int>(x), static_cast<int>(centre)));
    bool newColumn = true;
    int count = 0, low = 0, high = 0;
    for (auto it = begin; it != end && x < static_cast<double>(right); ++it) {
        // Overview values are signed bytes whatever the platform's char.
        const int v = static_cast<signed char>(left ? it->first : it->second);
        if (newColumn) {
            low = high = v;
            count = 0;
            newColumn = false;
        } else {
            low = std::min(low, v);
            high = std::max(high, v);
        }
        ++count;
        const int p = static_cast<int>(x);
        x += step;
        const int q = static_cast<int>(x);
        // Still in the same pixel column, so more values are gathered before drawing. A column
        // left unfinished when the data ends is not drawn.
        if (q == p)
            continue;
        dc.LineTo(UT_Point(p, y(low)));
        // After the stroke from low to high the pen goes to the last value, so the line to the
        // next column starts where the signal left off. A single value needs no stroke.
        if (count > 1) {
            dc.LineTo(UT_Point(p, y(high)));
            dc.LineTo(UT_Point(p, y(v)));
        }
        newColumn = true;
    }
}

void SE_SoundLevelDlgData::DrawWave(int i, PL_DeviceContext& dc, float pixelsPerSecond, const UT_Point& origin,
                                    const UT_Size& size, float startTime, float endTime, unsigned long colour,
                                    bool split) const
{
    // For a height of 100 the middle line is at 50 and the two channel lines are at 25 and 75
    // below the origin.
    const int h = size.height;
    const int centre = origin.y + h / 2;
    const int upper = origin.y + h / 4;
    const int lower = origin.y + 3 * (h / 4);
    dc.SetAntiAliasing(false);
    dc.ChangePen(colour, 1);

    SE_SoundBufferIntrf* buffer = GetSoundBuffer(i);
    SE_SoundData::SoundFormat format;
    GetSoundFormat(i, format);
    // A sound that cannot be shown gets flat lines in place of a wave, two for stereo or split
    // display and one otherwise. Smoothing must be switched on again on this way out too.
    if (!buffer || !buffer->IsDisplayable()) {
        const auto flat = [&dc, &origin, &size](int yLine) {
            dc.MoveTo(UT_Point(origin.x, yLine));
            dc.LineTo(UT_Point(origin.x + size.width, yLine));
        };
        if (format.m_channels == 2 || split) {
            flat(upper);
            flat(lower);
        } else {
            flat(centre);
        }
        dc.SetAntiAliasing(true);
        return;
    }

    const float length = format.m_duration;
    startTime = std::clamp(startTime, 0.0f, length);
    // A negative end time means up to the end of the sound.
    if (endTime < 0.0f || endTime > length)
        endTime = length;
    SE_WaveForm pairs;
    double covered = 0.0;
    bool stereo = false;
    if (buffer->GetWaveFormAmplitude(pairs, startTime, endTime, covered, stereo) && !pairs.empty()) {
        // Pixels per pair, from the time the returned pairs really span: 100 pixels per second, 2
        // s and 400 pairs give 0.5, so two pairs share a column.
        const double step = static_cast<double>(pixelsPerSecond) * covered / static_cast<double>(pairs.size());
        const long right = origin.x + size.width;
        if (stereo || split) {
            // Values run from -128 to 127, so a divisor of 512 keeps a channel within its half of
            // the height; the single wave below uses 256 and fills the whole height.
            const double scale = static_cast<double>(h) / 512.0;
            DrawWave(dc, pairs.begin(), pairs.end(), right, origin.x, step, scale, upper, true);
            DrawWave(dc, pairs.begin(), pairs.end(), right, origin.x, step, scale, lower, false);
        } else {
            DrawWave(dc, pairs.begin(), pairs.end(), right, origin.x, step, static_cast<double>(h) / 256.0, centre,
                     true);
        }
    }
    dc.SetAntiAliasing(true);
}
