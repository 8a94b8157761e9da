#pragma once
// Sound fixtures of the media benchmarks: a sound file read into sound data,
// and the 32-clip scene mix (a 60 s stereo sound at 24 fps, 8-point envelopes,
// 2 to 5 loops of a 3 to 10 s stretch keyed every 30 frames, 2 minutes of
// scene) with the same clips rendered by sox for its `sox -m` peer.

#include "BenchScratch.h"

#include "document/sound/AS_SoundLevel.h"
#include "media/sound/MMX_SoundBuffer.h"

#include <QByteArray>
#include <QFile>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

inline UT_SharedPtr<SE_SoundData> BenchSoundData(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    UT_SharedPtr<SE_SoundData> s(new SE_SoundData());
    s->ImportFile_priv(bytes.constData(), (unsigned long)bytes.size(),
                       UT_String(std::filesystem::path(path).filename().string().c_str()));
    return s;
}

struct BenchSceneMix32 {
    static constexpr int kFps = 24;
    static constexpr unsigned long kRate = 22050;
    static constexpr long kSceneFrames = 120 * kFps;

    std::vector<std::unique_ptr<SE_SoundBufferIntrf>> buffers;
    AS_SoundCol column;
    std::vector<std::string> padded; // each clip as sox renders it, padded to its key

    explicit BenchSceneMix32(const std::string& folder)
    {
        const std::string file = folder + "/minute.wav";
        if (!std::filesystem::exists(file))
            BenchRun("sox -n -r 22050 -c 2 -b 16 " + file + " synth 60 sine 300-900 sawtooth 140 gain -12");
        const UT_SharedPtr<SE_SoundData> s = BenchSoundData(file);
        for (int i = 0; i < 32; ++i) {
            SE_SoundBufferDesc desc;
            const float length = 3.0f + float(i % 8);
            desc.m_inTime = float(i % 40);
            desc.m_outTime = desc.m_inTime + length;
            desc.m_loopCount = uint32_t(2 + i % 4);
            desc.m_startFrame = uint32_t(i * 30);
            desc.m_stopFrame = uint32_t(kSceneFrames);
            for (int p = 0; p < 8; ++p)
                desc.m_envelope.AddPoint({float(p) * length * float(desc.m_loopCount) / 7.0f,
                                          float(0.5 + 0.5 * std::sin(p + i)), float(0.5 + 0.5 * std::cos(p + i))});
            buffers.emplace_back(MMX_SoundBufferFactory::Instance().Create(s, desc));
            column.emplace_back(buffers.back().get());
            const std::string clip = folder + "/clip" + std::to_string(i) + ".wav";
            const unsigned long s0 = (unsigned long)(float(kRate) * desc.m_inTime);
            const unsigned long L = (unsigned long)(float(kRate) * desc.m_outTime) - s0;
            const unsigned long pad =
                (unsigned long)std::ceil(float(desc.m_startFrame) * float(kRate) / float(kFps));
            BenchRun("sox -D " + file + " " + clip + " trim " + std::to_string(s0) + "s " + std::to_string(L) +
                     "s repeat " + std::to_string(desc.m_loopCount - 1) + " pad " + std::to_string(pad) + "s");
            padded.push_back(clip);
        }
    }

    // sox mixing the same clips into nothing.
    std::string SoxMixCommand() const
    {
        std::string command = "sox -D -m";
        for (const std::string& clip : padded)
            command += " -v 1 " + clip;
        return command + " -t raw -e signed-integer -b 16 /dev/null";
    }
};
