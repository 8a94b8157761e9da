#pragma once
// Doubles for the sound element editor's tests: a clip buffer with a set
// format and, when asked, a made-up waveform overview; a cell list built
// from a table of placements; an observer recording each flags word.

#include "document/sound/AS_DopeSheetSoundCell.h"
#include "document/sound/SE_SoundBuffer.h"
#include "document/sound/SE_SoundData.h"
#include "media/editor/SE_SoundLevelDlgData.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace editfx {

// A buffer on a sound of the given duration and channel count. With an
// overview it answers GetWaveFormAmplitude from it (1500 pairs a second).
class ClipBuffer : public SE_SoundBufferIntrf {
public:
    ClipBuffer(float duration, int channels, const SE_WaveForm* overview = nullptr)
        : SE_SoundBufferIntrf(UT_SharedPtr<SE_SoundData>(new SE_SoundData))
    {
        SE_SoundData::SoundFormat format;
        format.m_sampleRate = 22050;
        format.m_bitsPerSample = 16;
        format.m_channels = static_cast<uint16_t>(channels);
        format.m_duration = duration;
        m_data->SetSoundFormat(format);
        if (overview)
            m_overview = *overview;
        m_hasOverview = overview != nullptr;
        ++s_live;
    }
    ~ClipBuffer() override { --s_live; }

    void ComputeWaveForm(UT_Progress*) override { ++m_computed; }
    void ComputeFormat() override { ++m_formatAsked; }
    bool IsDisplayable() const override { return m_hasOverview; }
    bool GetWaveFormAmplitude(SE_WaveForm& pairs, double from, double to, double& duration, bool& stereo) override
    {
        if (!m_hasOverview)
            return false;
        const auto a = static_cast<size_t>(from * 1500.0 + 0.5);
        const auto b = std::min(m_overview.size(), static_cast<size_t>(to * 1500.0 + 0.5));
        for (size_t i = a; i < b; ++i)
            pairs.push_back(m_overview[i]);
        duration = to - from;
        SE_SoundData::SoundFormat format;
        m_data->GetSoundFormat(format);
        stereo = format.m_channels == 2;
        return true;
    }
    long GetSize() const override { return 1000; }

    static inline int s_live = 0;
    int m_computed = 0;
    int m_formatAsked = 0;
    SE_WaveForm m_overview;
    bool m_hasOverview = false;
};

struct Placement {
    long start;
    long stop;
    float in = 0.0f;
    float out = 1.0f;
    float duration = 4.0f;
};

// A cell per placement, each with a new ClipBuffer (the caller deletes them
// with Release).
inline std::vector<AS_DopeSheetSoundCell> Cells(const std::vector<Placement>& placements)
{
    std::vector<AS_DopeSheetSoundCell> cells;
    for (const Placement& p : placements) {
        auto* buffer = new ClipBuffer(p.duration, 2);
        SE_SoundBufferDesc d;
        d.m_startFrame = static_cast<uint32_t>(p.start);
        d.m_stopFrame = static_cast<uint32_t>(p.stop);
        d.m_inTime = p.in;
        d.m_outTime = p.out;
        buffer->SetProperties(d);
        cells.emplace_back(buffer);
    }
    return cells;
}

inline void Release(std::vector<AS_DopeSheetSoundCell>& cells)
{
    for (AS_DopeSheetSoundCell& c : cells)
        delete c.GetSoundBuffer();
    cells.clear();
}

class Recorder : public SE_DataObserverInterface {
public:
    void OnUpdateSoundData(SE_UpdateData const& data) override { flags.push_back(data.GetFlags()); }
    std::vector<uint32_t> flags;
};

} // namespace editfx
