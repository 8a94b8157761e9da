/*
 * Edits volume envelopes and moves sound placement records to and from the store. Envelope points
 * are expected in ascending time order, which the interpolation and the drag limits depend on.
 * Current records go through the two stream operators, which must list the fields in the same
 * order. Old records take two steps: loading yields raw fade positions in samples, and a later
 * call, made once the sample rate is known, turns them into envelope points relative to the in
 * time.
 */
#include "document/sound/SE_SoundBufferDesc.h"

#include "core/store/CPersistentStore.h"

#include <algorithm>
#include <cfloat>

// ---- SE_EnvelopeDesc ----

bool SE_EnvelopeDesc::AddPoint(const TimeAndLevels& point)
{
    if (m_points.size() >= m_maxPoints)
        return false;
    // Goes to the end without looking at its time, so the caller must add points in ascending
    // order.
    m_points.push_back(point);
    return true;
}

bool SE_EnvelopeDesc::AddPoint(float t)
{
    if (m_points.size() >= m_maxPoints || t < 0.0f)
        return false;
    if (m_points.empty()) {
        m_points.push_back({t, 1.0f, 1.0f});
        return true;
    }
    // Finds the first point at or after t, so a new point with the same time as an existing one
    // lands in front of it.
    auto next = std::find_if(m_points.begin(), m_points.end(), [t](const TimeAndLevels& p) { return p.m_time >= t; });
    if (next == m_points.end()) {
        // Beyond the last point the envelope stays level, so its levels are carried on.
        const TimeAndLevels& last = m_points.back();
        m_points.push_back({t, last.m_level1, last.m_level2});
        return true;
    }
    // The first gap starts at time 0 with the first point's levels.
    const TimeAndLevels previous = next == m_points.begin()
                                       ? TimeAndLevels{0.0f, next->m_level1, next->m_level2}
                                       : *(next - 1);
    TimeAndLevels point{t, next->m_level1, next->m_level2};
    const float span = next->m_time - previous.m_time;
    // Neighbours at one time: the later one's levels (no division by zero).
    if (span > 0.0f) {
        // For points at 0 s with level 0 and 2 s with level 1, t = 0.5 gives f = 0.25 and a level
        // of 0.25.
        const float f = (t - previous.m_time) / span;
        point.m_level1 = previous.m_level1 + (next->m_level1 - previous.m_level1) * f;
        point.m_level2 = previous.m_level2 + (next->m_level2 - previous.m_level2) * f;
    }
    m_points.insert(next, point);
    return true;
}

void SE_EnvelopeDesc::MovePoint(unsigned long index, float time, float level, bool channel)
{
    if (index >= m_points.size())
        return;
    // A point may meet its neighbours but not pass them, which keeps the times ascending. The
    // first point is bounded below by 0 and the last has no practical upper bound.
    const float low = index == 0 ? 0.0f : m_points[index - 1].m_time;
    const float high = index + 1 == m_points.size() ? FLT_MAX : m_points[index + 1].m_time;
    TimeAndLevels& p = m_points[index];
    p.m_time = std::max(low, std::min(time, high));
    const float clamped = std::max(0.0f, std::min(level, 1.0f));
    if (channel)
        p.m_level1 = clamped;
    else
        p.m_level2 = clamped;
}

void SE_EnvelopeDesc::RemovePoint(unsigned long index)
{
    if (index < m_points.size())
        m_points.erase(m_points.begin() + static_cast<long>(index));
}

// The fades replace the whole envelope, dropping points set earlier.
void SE_EnvelopeDesc::FadeIn(float t) { m_points = {{0.0f, 0.0f, 0.0f}, {t, 1.0f, 1.0f}}; }

void SE_EnvelopeDesc::FadeOut(float t, float end) { m_points = {{t, 1.0f, 1.0f}, {end, 0.0f, 0.0f}}; }

void SE_EnvelopeDesc::FadeInAndFadeOut(float in, float out, float end)
{
    m_points = {{0.0f, 0.0f, 0.0f}, {in, 1.0f, 1.0f}, {out, 1.0f, 1.0f}, {end, 0.0f, 0.0f}};
}

// ---- SE_SoundBufferDesc ----

void SE_SoundBufferDesc::FixForOldFormat(long fadeIn, long fadeOut, unsigned long sampleRate)
{
    if (sampleRate == 0)
        return;
    const double rate = static_cast<double>(sampleRate);
    // Positions count from the start of the sound and envelope times from the in time: sample
    // 44100 at rate 44100 with an in time of 0.25 gives 0.75 s.
    const float tin = static_cast<float>(static_cast<double>(fadeIn) / rate - m_inTime);
    const float tout = static_cast<float>(static_cast<double>(fadeOut) / rate - m_inTime);
    // The envelope spans all repeats: in 0.25, out 2.25 and two loops end at 4 s.
    const float end = (m_outTime - m_inTime) * static_cast<float>(m_loopCount);
    const bool hasIn = fadeIn >= 0;
    const bool hasOut = fadeOut >= 0;
    if (hasIn && hasOut)
        m_envelope.FadeInAndFadeOut(tin, tout, end);
    else if (hasIn)
        m_envelope.FadeIn(tin);
    else if (hasOut)
        m_envelope.FadeOut(tout, end);
}

void SE_SoundBufferDesc::LoadOldFormat(CPersistentStore& store, long& fadeIn, long& fadeOut)
{
    // 112 is the full record: 16 bytes of times, 12 of counts, 4 single bytes, 8 entries of 8
    // bytes and 16 dropped bytes. What is skipped must still be read, so that the store stands at
    // the record's end.
    store.CheckAvailable(112);
    double in = 0.0, out = 0.0;
    store >> in >> out >> m_startFrame >> m_stopFrame >> m_loopCount;
    m_inTime = static_cast<float>(in);
    m_outTime = static_cast<float>(out);
    signed char b[4] = {};
    for (signed char& c : b)
        store >> c;
    struct OldEntry {
        int32_t position;
        int16_t kind;
    } entries[8] = {};
    for (OldEntry& e : entries) {
        unsigned char padding[2];
        store >> e.position >> e.kind;
        store.LoadBuffer(padding, 2);
    }
    for (int i = 0; i < 4; ++i) {
        uint32_t dropped = 0;
        store >> dropped;
    }
    int type = std::max(b[1], b[3]);
    if (type >= 4)
        type = 0;
    // -1 marks a fade as absent and stays in place for the types and kinds not handled below.
    fadeIn = -1;
    fadeOut = -1;
    switch (type) {
    case 1:
        if (entries[0].kind == 0)
            fadeIn = entries[1].position;
        else if (entries[0].kind == 1)
            fadeOut = entries[0].position;
        break;
    case 2:
        // One position serves both fades: the level rises up to it and falls from there on.
        fadeIn = fadeOut = entries[1].position;
        break;
    case 3:
        fadeIn = entries[1].position;
        fadeOut = entries[2].position;
        break;
    default:
        break;
    }
}

CPersistentStore& operator<<(CPersistentStore& store, const SE_SoundBufferDesc& desc)
{
    store << desc.m_inTime << desc.m_outTime << desc.m_startFrame << desc.m_stopFrame << desc.m_loopCount
          << desc.m_volume;
    const auto& points = desc.m_envelope.GetPoints();
    store << static_cast<uint32_t>(points.size());
    for (const auto& p : points)
        store << p.m_time << p.m_level1 << p.m_level2;
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, SE_SoundBufferDesc& desc)
{
    store >> desc.m_inTime >> desc.m_outTime >> desc.m_startFrame >> desc.m_stopFrame >> desc.m_loopCount >>
        desc.m_volume;
    // One stored point takes 12 bytes, three float32 values.
    const uint32_t count = store.ReadCount(12);
    // The limit is never stored: a record holding more points is damaged.
    if (count > desc.m_envelope.GetMaxPoints())
        store.ThrowDamaged();
    // Filling the vector directly bypasses the limit in AddPoint, which is why the count is
    // compared beforehand.
    auto& points = desc.m_envelope.GetPoints();
    points.clear();
    for (uint32_t i = 0; i < count; ++i) {
        SE_EnvelopeDesc::TimeAndLevels p;
        store >> p.m_time >> p.m_level1 >> p.m_level2;
        points.push_back(p);
    }
    return store;
}
