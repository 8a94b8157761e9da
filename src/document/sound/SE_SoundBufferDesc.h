#pragma once
// How one sound cell places its sound: the portion of the sound it plays
// (in and out time, seconds), the element frames it covers (start frame
// inclusive, stop frame exclusive), how often the portion repeats, its volume
// and its volume envelope.
//
// Record (files of version 32 and later):
//   in time float32, out time float32, start frame uint32, stop frame uint32,
//   loop count uint32, volume float32, envelope: uint32 count, then per point
//   time, first level, second level (float32 each). The envelope's point
//   limit is not stored (always 8).
// Versions 30 and 31 hold an older form (LoadOldFormat) whose fades become an
// envelope once the sound's sample rate is known (FixForOldFormat).

#include <cstdint>
#include <vector>

class CPersistentStore;

class SE_EnvelopeDesc {
public:
    // Time in seconds from the in time, then the level of each channel (0..1).
    struct TimeAndLevels {
        float m_time = 0.0f;
        float m_level1 = 1.0f;
        float m_level2 = 1.0f;
        bool operator==(const TimeAndLevels&) const = default;
    };

    explicit SE_EnvelopeDesc(uint32_t maxPoints = 8) : m_maxPoints(maxPoints) {}
    SE_EnvelopeDesc(const SE_EnvelopeDesc&) = default;
    SE_EnvelopeDesc& operator=(const SE_EnvelopeDesc&) = default;

    // Appends while fewer points than the limit are present.
    bool AddPoint(const TimeAndLevels& point);
    // Inserts a point at time t with the levels the envelope has there
    // (linear between neighbours; the later neighbour's levels where both
    // neighbours lie at the same time). Refused at the limit or for t < 0.
    bool AddPoint(float t);
    // Index out of range: ignored. The time is held between the neighbours,
    // the level to [0, 1]; channel true sets the first channel's level.
    void MovePoint(unsigned long index, float time, float level, bool channel);
    void RemovePoint(unsigned long index);
    void FadeIn(float t);
    void FadeOut(float t, float end);
    void FadeInAndFadeOut(float in, float out, float end);

    const std::vector<TimeAndLevels>& GetPoints() const { return m_points; }
    std::vector<TimeAndLevels>& GetPoints() { return m_points; }
    uint32_t GetMaxPoints() const { return m_maxPoints; }
    bool empty() const { return m_points.empty(); }

    // Point by point; the limit is not compared.
    bool operator==(const SE_EnvelopeDesc& other) const { return m_points == other.m_points; }

private:
    std::vector<TimeAndLevels> m_points;
    uint32_t m_maxPoints;
};

class SE_SoundBufferDesc {
public:
    SE_SoundBufferDesc() = default;
    SE_SoundBufferDesc(const SE_SoundBufferDesc&) = default;
    SE_SoundBufferDesc& operator=(const SE_SoundBufferDesc&) = default;

    // Files before version 32: the fade positions (in samples, -1 for none)
    // become the envelope once the sample rate is known.
    void FixForOldFormat(long fadeIn, long fadeOut, unsigned long sampleRate);
    // Reads the old record and gives its fade positions.
    void LoadOldFormat(CPersistentStore& store, long& fadeIn, long& fadeOut);

    bool operator==(const SE_SoundBufferDesc&) const = default;

    float m_inTime = 0.0f;
    float m_outTime = 0.0f;
    uint32_t m_startFrame = 0;
    uint32_t m_stopFrame = 0;
    uint32_t m_loopCount = 1;
    float m_volume = 1.0f;
    SE_EnvelopeDesc m_envelope;
};

CPersistentStore& operator<<(CPersistentStore& store, const SE_SoundBufferDesc& desc);
CPersistentStore& operator>>(CPersistentStore& store, SE_SoundBufferDesc& desc);
