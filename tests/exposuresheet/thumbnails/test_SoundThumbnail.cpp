// Waveform pictures of sound frames: bar geometry, the axes, a frame without
// samples, and a real tone made by sox.

#include "exposuresheet/grid/GridSceneFixture.h"
#include "exposuresheet/thumbnails/DS_SoundThumbnailMgr.h"

#include <gtest/gtest.h>

namespace {

bool Black(const QImage& image, int x, int y) { return image.pixelColor(x, y) == QColor(Qt::black); }

// Rows of column x that are black.
std::vector<int> BlackRows(const QImage& image, int x)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (Black(image, x, y))
            rows.push_back(y);
    return rows;
}

TEST(SoundThumbnail, WithoutSamplesOnlyBackgroundAndAxes)
{
    const QColor bg(237, 243, 254);
    for (const bool stereo : {false, true}) {
        const QImage image = DS_SoundThumbnailMgr::DrawWaveform({}, stereo, bg);
        ASSERT_EQ(image.size(), QSize(64, 50));
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool axis = stereo ? (x == 16 || x == 48) : x == 32;
                ASSERT_EQ(image.pixelColor(x, y), axis ? QColor(Qt::black) : bg) << x << "," << y << " " << stereo;
            }
    }
}

TEST(SoundThumbnail, HundredSamplesGiveOnePixelBarsTwoPerRow)
{
    // Mono, 100 samples of amplitude 40 (a = 10): bars 1 px high at y 0, 0, 1, 1, ...
    const SE_WaveForm pairs(100, {40, 0});
    const QImage image = DS_SoundThumbnailMgr::DrawWaveform(pairs, false, Qt::white);
    // Both ends of each bar (32 - 10 and 32 + 10) are black on every row,
    // just outside them is background.
    for (int y = 0; y < 50; ++y) {
        EXPECT_TRUE(Black(image, 22, y)) << y;
        EXPECT_TRUE(Black(image, 42, y)) << y;
        EXPECT_FALSE(Black(image, 21, y)) << y;
        EXPECT_FALSE(Black(image, 43, y)) << y;
    }
}

TEST(SoundThumbnail, TenSamplesGiveFivePixelBars)
{
    SE_WaveForm pairs(10, {0, 0});
    pairs[2] = {char(40), 0}; // y 10..14, a = 10
    const QImage image = DS_SoundThumbnailMgr::DrawWaveform(pairs, false, Qt::white);
    EXPECT_EQ(BlackRows(image, 22), (std::vector<int>{10, 11, 12, 13, 14}));
    // The outline is hollow: inside the bar at row 12 is background.
    EXPECT_FALSE(Black(image, 30, 12));
    EXPECT_TRUE(Black(image, 30, 10));
    EXPECT_TRUE(Black(image, 30, 14));
}

TEST(SoundThumbnail, StereoLeftMinimumSpansLeftZeroWidth33)
{
    SE_WaveForm pairs(50, {0, 0});
    pairs[0] = {char(-128), char(0)};
    const QImage image = DS_SoundThumbnailMgr::DrawWaveform(pairs, true, Qt::white);
    // Row 0 (the first bar, one pixel high): x 0..32 black, 33 not.
    for (int x = 0; x <= 32; ++x)
        EXPECT_TRUE(Black(image, x, 0)) << x;
    EXPECT_FALSE(Black(image, 33, 0));
    // A zero sample is a bar of width 1 on the axis: row 1 is black only at 16 and 48.
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(Black(image, x, 1), x == 16 || x == 48) << x;
}

class SoundThumbnailTone : public GridScene, public ::testing::Test {};

TEST_F(SoundThumbnailTone, ToneFrameDrawsBarsOnTheBackground)
{
    voice->GetSoundCellAt(0)->SetLipSyncMode(false);
    ASSERT_NE(voice->GetBufferAt(3), nullptr);
    voice->GetBufferAt(3)->ComputeWaveForm(nullptr);
    // Background 0x00BBGGRR: (237, 243, 254).
    const QImage image = DS_SoundThumbnailMgr::GetPixmap(voice, 3, 0xFEF3EDul).toImage();
    ASSERT_EQ(image.size(), QSize(64, 50));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(237, 243, 254));
    int off = 0;
    for (int x = 0; x < 64; ++x)
        if (x != 32 && Black(image, x, 25))
            ++off;
    EXPECT_GT(off, 0) << "the tone's bars leave the axis";
    // Past the sound: axis only.
    const QImage silent = DS_SoundThumbnailMgr::GetPixmap(voice, 200, 0xFFFFFFul).toImage();
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(Black(silent, x, 25), x == 32) << x;
}

} // namespace
