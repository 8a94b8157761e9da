// A project's sound overview file (".wff" beside the sound in the project's
// "Sound" folder): read as a sound of the folder reads it, then used (drawn
// frame by frame as the exposure sheet's sound thumbnails draw it, mono and
// stereo), written in the binary form and read back to the same pairs; then
// taken by a sound buffer as the sound's overview without decoding the sound
// (there is none) and cut into stretches of time as the views ask for them.
//
// Input: the overview file's bytes.
#include "FuzzSupport.h"

#include "core/platform/PL_FileSpecs.h"
#include "document/sound/SE_SoundData.h"
#include "exposuresheet/thumbnails/DS_SoundThumbnailMgr.h"
#include "media/sound/MMX_SoundBuffer.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "sound overview: %s\n", what);
    std::abort();
}

std::unique_ptr<SE_WaveForm> readBytes(const std::string& bytes)
{
    FILE* f = std::tmpfile();
    if (!f)
        return nullptr;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    std::unique_ptr<SE_WaveForm> overview(SE_SoundData::ReadWaveForm(f));
    std::fclose(f);
    return overview;
}

std::string binary(const SE_WaveForm& pairs)
{
    std::string bytes("BINW");
    for (const auto& [a, b] : pairs) {
        bytes.push_back(a);
        bytes.push_back(b);
    }
    return bytes;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    SE_WaveForm tone;
    for (int i = 0; i < 1500; ++i)
        tone.emplace_back(char(i % 127), char(-(i % 128)));
    return {binary(tone), binary({}), "TXTW 3 4 -5 6 0x7f 0200 -128 127", "TXTW 1 2 3", "BINW\x01", "WAVE"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string folder = vzfuzz::FreshFolder("Sound");
    vzfuzz::WriteFile(folder + "/voice.wff", bytes);

    SE_SoundData sound;
    sound.OpenFile_priv(UT_String("voice.wav"), PL_FileSpec(UT_String(folder.c_str())));
    const SE_WaveForm* overview = sound.LoadWFFData();
    const std::unique_ptr<SE_WaveForm> direct = readBytes(bytes);
    if ((overview == nullptr) != (direct == nullptr))
        fault("the folder's reading and the stream's reading disagree");
    if (!overview)
        return 0;
    if (*overview != *direct)
        fault("the folder's reading and the stream's reading give different pairs");
    if (overview->size() > size / 2)
        fault("more pairs than the file has bytes for");

    // Drawn as the sheet draws a sound cell: the pairs of one frame at 24
    // frames a second (1500 pairs a second), the first frames only.
    const size_t perFrame = 1500 / 24;
    for (size_t from = 0, frames = 0; frames < 48 && (from < overview->size() || frames == 0);
         from += perFrame, ++frames) {
        const size_t to = std::min(overview->size(), from + perFrame);
        const SE_WaveForm frame(overview->begin() + std::min(from, to), overview->begin() + to);
        for (bool stereo : {false, true}) {
            const QImage image = DS_SoundThumbnailMgr::DrawWaveform(frame, stereo, QColor(255, 255, 255));
            if (image.width() != DS_SoundThumbnailMgr::kWidth || image.height() != DS_SoundThumbnailMgr::kHeight)
                fault("a thumbnail of another size");
        }
    }

    // Written back (as a save writes it) and read again: the same pairs.
    FILE* out = std::tmpfile();
    if (!out)
        return 0;
    if (!sound.WriteWaveForm(out))
        fault("the overview does not write");
    std::rewind(out);
    const std::unique_ptr<SE_WaveForm> back(SE_SoundData::ReadWaveForm(out));
    std::fclose(out);
    if (!back || *back != *overview)
        fault("the written overview reads back to other pairs");

    // The sound's format known (its length from the overview, stereo when
    // the first pair says so): the buffer takes the file as it is.
    UT_SharedPtr<SE_SoundData> shared(new SE_SoundData);
    shared->OpenFile_priv(UT_String("voice.wav"), PL_FileSpec(UT_String(folder.c_str())));
    SE_SoundData::SoundFormat format;
    format.m_sampleRate = 22050;
    format.m_bitsPerSample = 16;
    format.m_channels = !overview->empty() && (overview->front().first & 1) ? 2 : 1;
    format.m_duration = float(overview->size()) / 1500.0f;
    shared->SetSoundFormat(format);
    std::unique_ptr<SE_SoundBufferIntrf> buffer(
        MMX_SoundBufferFactory::Instance().Create(shared, SE_SoundBufferDesc()));
    if (!buffer || !static_cast<MMX_SoundBuffer*>(buffer.get())->SampleWaveForm(nullptr))
        fault("a saved overview is not taken");
    if (!shared->GetWFFData() || *shared->GetWFFData() != *overview)
        fault("the buffer's overview is not the saved one");
    const double length = double(format.m_duration);
    const double cuts[][2] = {{0, length}, {length / 3, length / 2}, {length / 2, length / 3},
                              {-1, length + 1}, {length, 2 * length + 1}, {0, 0}};
    for (const auto& cut : cuts) {
        SE_WaveForm pairs;
        double duration = 0;
        bool stereo = false;
        const bool ok = buffer->GetWaveFormAmplitude(pairs, cut[0], cut[1], duration, stereo);
        if (ok != (format.m_duration > 0.0f))
            fault("a stretch of a known overview refused, or of an empty one given");
        if (pairs.size() > overview->size())
            fault("a stretch longer than the overview");
        if (ok && stereo != (format.m_channels == 2))
            fault("a stretch with the other channel count");
    }
    return 0;
}
