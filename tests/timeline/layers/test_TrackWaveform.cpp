// The columns of a sound track's waveform read the pairs of their own
// half-open range only, never the first pair of the next column and never a
// pair past the last: a single loud window of samples lifts exactly one
// column, wherever the column boundaries fall.

#include "sheetcommands/SheetSoundSupport.h"

#include "document/sound/AS_SoundLevel.h"
#include "timeline/layers/BindingDouble.h"
#include "timeline/layers/TL_LayerKinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// 16-bit mono PCM of frames samples at rate, silent but for value over samples [from, to).
std::string SpikeWav(int rate, int frames, int from, int to, int16_t value)
{
    std::string out;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    const auto bytes = static_cast<uint32_t>(frames * 2);
    out += "RIFF";
    put32(36 + bytes);
    out += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(static_cast<uint32_t>(rate));
    put32(static_cast<uint32_t>(rate * 2));
    put16(2);
    put16(16);
    out += "data";
    put32(bytes);
    for (int i = 0; i < frames; ++i)
        put16(static_cast<uint16_t>(i >= from && i < to ? value : 0));
    return out;
}

class TrackWaveform : public SoundEnvironmentHolder, public SheetProject, public ::testing::Test {
protected:
    // One second at 15000 Hz on frames 0-23: 1500 pairs of 10 samples each.
    std::vector<int> Heights(int pairFrom, int pairTo, int width)
    {
        const std::string path = env.file("spike.wav");
        WriteFileBytes(path, SpikeWav(15000, 15000, pairFrom * 10, pairTo * 10, 30000));
        UT_SharedPtr<SE_SoundData> data = env.manager().CreateImportedFile(PL_FileSpec(UT_String(path.c_str())));
        AS_SoundLevel* level = AS_SoundLevel::BuildLevel(UT_String("Spike"), scene->GetNextLevelId());
        scene->AddLevel(level, false);
        SE_SoundBufferDesc desc;
        desc.m_startFrame = 0;
        desc.m_stopFrame = 24;
        desc.m_inTime = 0.0f;
        desc.m_outTime = 1.0f;
        EXPECT_GT(level->Import(data, desc), 0);
        if (SE_SoundBufferIntrf* buffer = level->GetBufferAt(0))
            buffer->ComputeWaveForm(nullptr);
        TestBinding list;
        TL_SoundLayer layer(nullptr, UT_String("Spike"), 1, true, false, false, true, 0, 24, 0, 0, false, 0,
                            UT_String(), false, level, list);
        return layer.WaveformColumnHeights(0, 23, width);
    }
    static std::vector<int> Tall(const std::vector<int>& heights)
    {
        std::vector<int> out;
        for (size_t i = 0; i < heights.size(); ++i)
            if (heights[i] > 0)
                out.push_back(static_cast<int>(i));
        return out;
    }
};

TEST_F(TrackWaveform, ASpikeOnAColumnBoundaryLiftsThatColumnOnly)
{
    // 120 columns over 1500 pairs: 12.5 a column; pair 125 begins column 10.
    const std::vector<int> heights = Heights(125, 126, 120);
    ASSERT_EQ(heights.size(), 120u);
    EXPECT_EQ(Tall(heights), std::vector<int>({10}));
    EXPECT_EQ(heights[10], (117 * 13) >> 7);
}

TEST_F(TrackWaveform, TheLastColumnReadsTheLastPairAndNothingPast)
{
    // The last pair alone is loud: the last column shows it.
    EXPECT_EQ(Tall(Heights(1499, 1500, 120)), std::vector<int>({119}));
    // More columns than pairs: each column reads at least one pair, the last within range.
    const std::vector<int> wide = Heights(1499, 1500, 2000);
    ASSERT_EQ(wide.size(), 2000u);
    EXPECT_EQ(wide.back(), (117 * 13) >> 7);
    EXPECT_EQ(wide.front(), 0);
}

TEST_F(TrackWaveform, WithoutALevelOrAWidthTheColumnsAreFlat)
{
    TestBinding list;
    TL_SoundLayer layer(nullptr, UT_String("None"), 1, true, false, false, true, 0, 24, 0, 0, false, 0, UT_String(),
                        false, nullptr, list);
    EXPECT_EQ(layer.WaveformColumnHeights(0, 23, 7), std::vector<int>(7, 0));
    EXPECT_TRUE(layer.WaveformColumnHeights(0, 23, 0).empty());
}

} // namespace
