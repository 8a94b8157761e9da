#pragma once
// Shared steps of the sound-export tests: the FFmpeg gateway installed for
// each test, fixtures made by sox and ffmpeg in a temporary folder, tones
// made in memory, and the signal-to-noise ratio of two sample runs.

#include "SwfSoundGateway.h"
#include "SwfTestSupport.h"

#include "core/settings/UT_MessageHandler.h"
#include "document/sound/AS_SoundLevel.h"
#include "swf/FL_Adpcm.h"
#include "swf/flaTypes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace swfsound {

inline std::vector<short> ReadShorts(const std::string& bytes)
{
    std::vector<short> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// Interleaved stereo at 22050 Hz: freq on the left, 1.5 x freq at half the
// amplitude on the right.
inline std::vector<short> Tone(size_t frames, double freq, double amplitude = 8000)
{
    std::vector<short> pcm(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        pcm[2 * i] = short(amplitude * std::sin(2 * M_PI * freq * double(i) / 22050));
        pcm[2 * i + 1] = short(amplitude * 0.5 * std::sin(2 * M_PI * freq * 1.5 * double(i) / 22050));
    }
    return pcm;
}

// One stream block decoded by the object library's own ADPCM decoder.
inline std::vector<short> DecodeBlock(const flaBuffer& block, unsigned frames)
{
    FL_Adpcm decoder(true, 0);
    std::vector<short> out(size_t(frames) * 2);
    decoder.Decompress(block.GetData(), block.GetLength(), out.data(), frames);
    return out;
}

// In decibels, over the shorter of the two.
inline double Snr(const std::vector<short>& ref, const std::vector<short>& got)
{
    double signal = 0, noise = 0;
    for (size_t i = 0; i < std::min(ref.size(), got.size()); ++i) {
        signal += double(ref[i]) * ref[i];
        noise += (double(ref[i]) - got[i]) * (double(ref[i]) - got[i]);
    }
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

inline int TwentyFour() { return 24; }

// The gateway, 24 frames per second of sound placement and a recording
// message handler for one test.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AS_SoundLevel::SetFrameRateSource(&TwentyFour);
        previous = UT_GetMessageHandler();
        UT_SetMessageHandler(&messages);
    }
    void TearDown() override
    {
        UT_SetMessageHandler(previous);
        AS_SoundLevel::SetFrameRateSource(nullptr);
    }

    static UT_SharedPtr<SE_SoundData> Data(const QString& name, const QByteArray& bytes)
    {
        return Gateway::Data(name.toStdString(), bytes.toStdString());
    }
    static UT_SharedPtr<SE_SoundData> Wav(const QString& name, const std::vector<short>& stereo)
    {
        return Gateway::Data(name.toStdString(), WavBytes(stereo, 22050, 2));
    }
    // A fixture file made by a program, read as bytes.
    QByteArray Make(const QString& program, const QStringList& args, const QString& file)
    {
        const swftest::ProcessResult r = swftest::RunProgram(program, args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }
    // A 16-bit sine made by sox at that rate and channel count.
    QByteArray Sox(const QString& file, int rate, int channels, double seconds, int freq = 440)
    {
        return Make("sox", {"-n", "-r", QString::number(rate), "-c", QString::number(channels), "-b", "16",
                            dir.filePath(file), "synth", QString::number(seconds), "sine", QString::number(freq)},
                    file);
    }
    // A file decoded by the ffmpeg program to interleaved 16-bit samples.
    std::vector<short> FfmpegDecode(const QString& path, const QStringList& extra = {})
    {
        QStringList args = {"-v", "error", "-i", path};
        args << extra << QStringList{"-f", "s16le", "-"};
        const swftest::ProcessResult r = swftest::RunProgram("ffmpeg", args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return ReadShorts(r.out);
    }

    QTemporaryDir dir;
    Gateway gateway;
    UT_RecordingMessageHandler messages;
    UT_MessageHandler* previous = nullptr;
};

} // namespace swfsound
