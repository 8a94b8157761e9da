// A project sound's bytes as the decoding iterators read them: the sound
// made from the bytes under a name of each supported kind, its iterator
// chosen, its own format and the players' and lip-sync's formats decoded,
// and seeks to its start, middle, end and beyond. A damaged file may be
// refused (QT_Exception) or end early (false); it must never crash, hang or
// deliver more frames than its length.
//
// Input: byte 0 (the name's extension: wav, aif, aifc, au, mp3, m4a, by
// byte 0 mod 6), then the sound file's bytes.
#include "FuzzSupport.h"

#include "document/sound/MMX_SoundWriter.h"
#include "document/sound/QT_Exception.h"
#include "media/sound/MMX_QTSoundDataIterator.h"
#include "media/sound/MMX_SoundDataIterator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const char* const kNames[] = {"in.wav", "in.aif", "in.aifc", "in.au", "in.mp3", "in.m4a"};

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "sound data: %s\n", what);
    std::abort();
}

std::string Image(bool aifc, unsigned long rate, int bits, int channels, unsigned long frames)
{
    MMX_SoundWriter writer(aifc, rate, bits, channels);
    std::vector<unsigned char> samples(frames * unsigned(bits / 8 * channels));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<unsigned char>(128 + 100 * std::sin(0.1 * double(i)));
    writer.AddSamples(samples.data(), frames);
    unsigned long size = 0;
    const unsigned char* bytes = writer.GetData(size);
    return std::string(1, char(aifc ? 2 : 0)) + std::string(reinterpret_cast<const char*>(bytes), size);
}

// Reads at most `limit` frames; checks the count against the length.
void Drain(SE_SoundDataIteratorInterface& it, unsigned long limit)
{
    std::vector<unsigned char> buffer(4096 * 4 * 8);
    const unsigned long length = it.GetSampleCount();
    const unsigned long start = it.GetPosition();
    unsigned long total = 0;
    while (total < limit) {
        unsigned long frames = 4096;
        if (!it.FillNextBuffer(buffer.data(), frames)) {
            if (frames != 0)
                fault("false with frames");
            break;
        }
        if (frames == 0 || frames > 4096)
            fault("bad frame count");
        total += frames;
        if (start + total > length)
            fault("more frames than the length");
    }
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    return {Image(true, 22050, 16, 2, 300), Image(false, 11025, 8, 1, 301), Image(false, 44100, 16, 1, 500),
            Image(true, 8000, 8, 2, 64)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    UT_SharedPtr<SE_SoundData> sound(new SE_SoundData());
    sound->ImportFile_priv(reinterpret_cast<const char*>(data + 1), (unsigned long)(size - 1),
                           UT_String(kNames[data[0] % 6]));
    std::unique_ptr<SE_SoundDataIteratorInterface> it;
    try {
        it.reset(MMX_SoundDataIterator::CreateSoundIterator(sound));
    } catch (const QT_Exception&) {
        return 0;
    }
    if (!it)
        fault("a supported name gave no iterator");
    auto* decoder = dynamic_cast<MMX_SoundDataIterator*>(it.get());
    if (!decoder)
        fault("not a decoder");
    const int rate = decoder->GetSourceRate(), bits = decoder->GetSourceBits();
    const int channels = std::min(decoder->GetSourceChannels(), 8);
    if (it->Begin((unsigned long)rate, bits, channels))
        Drain(*it, 1u << 18);
    const struct {
        unsigned long rate;
        int bits, channels;
    } formats[] = {{22050, 16, 2}, {8000, 16, 1}, {11025, 8, 2}};
    for (const auto& f : formats) {
        if (!it->Begin(f.rate, f.bits, f.channels))
            fault("a player's format refused");
        Drain(*it, 1u << 16);
        const unsigned long length = it->GetSampleCount();
        for (unsigned long frame : {0ul, length / 2, length ? length - 1 : 0ul, length + 5}) {
            it->Seek(frame);
            if (it->GetPosition() != std::min(frame, length))
                fault("position after a seek");
            Drain(*it, 5000);
        }
        it->Seek(-3.0f);
        Drain(*it, 100);
    }
    return 0;
}
