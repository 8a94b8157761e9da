// A project's sound overview file (".wff" beside the sound in the project's
// "Sound" folder): read as a sound of the folder reads it, then used (drawn
// frame by frame as the exposure sheet's sound thumbnails draw it, mono and
// stereo), written in the binary form and read back to the same pairs.
//
// Input: the overview file's bytes.
#include "FuzzSupport.h"

#include "core/platform/PL_FileSpecs.h"
#include "document/sound/SE_SoundData.h"
#include "exposuresheet/thumbnails/DS_SoundThumbnailMgr.h"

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
    return 0;
}
