#include "media/lipsync/LS_LipSincer.h"

#include "document/sound/SE_SoundBuffer.h"
#include "media/lipsync/LS_Config.h"
#include "media/lipsync/LS_Decoder.h"
#include "media/lipsync/LS_FrontEnd.h"
#include "media/lipsync/LS_Memory.h"
#include "media/lipsync/LS_ParmData.h"

#include <cerrno>
#include <climits>

std::unique_ptr<LipSincer> LipSincer::sLipSincer;

namespace {

// The decoder's progress channel on the computation's.
class ChunkProgress : public lipsync::DecodeProgress {
public:
    explicit ChunkProgress(SE_SoundConverterProgressIntrf* progress) : m_progress(progress) {}
    void SetMax(int frames) override { m_progress->SetMax(frames); }
    bool StepTo(int frame) override { return m_progress->StepTo(frame); }

private:
    SE_SoundConverterProgressIntrf* m_progress;
};

// The chunk's parameter data, closed however the decoding ends.
struct ChunkData {
    lipsync::DataFile file;
    ~ChunkData() { lipsync::SpClose(&file); }
};

} // namespace

LipSincer* LipSincer::Init(lipsync::LipSyncConfigAdaptor& adaptor)
{
    if (!sLipSincer) {
        const char* const name[] = {"nul"};
        lipsync::InitShell(1, name);
        lipsync::InitDecoder(adaptor);
        sLipSincer.reset(new LipSincer);
    }
    return sLipSincer.get();
}

void LipSincer::Dispose() { sLipSincer.reset(); }

int LipSincer::DecodeSound(short* samples, unsigned long byteCount, std::vector<OneMouth_t>& mouths,
                           SE_SoundConverterProgressIntrf* progress)
{
    // The recogniser's log-add and log operations test errno afterwards.
    errno = 0;
    lipsync::LipSyncConfigAdaptor adaptor;
    Init(adaptor);
    ChunkData data;
    lipsync::LipSyncEnc(samples, byteCount > INT_MAX ? INT_MAX : static_cast<int>(byteCount), &data.file);
    mouths.clear();
    std::vector<lipsync::OneMouth> found;
    ChunkProgress chunk(progress);
    int result = 0;
    try {
        result = lipsync::MatchData(&data.file, found, progress ? &chunk : nullptr);
    } catch (...) {
        lipsync::DisposePLR();
        throw;
    }
    lipsync::DisposePLR();
    mouths.reserve(found.size());
    for (const lipsync::OneMouth& m : found)
        mouths.push_back({m.mouth, m.duration});
    return result;
}

int LipSincer::MouthCode(std::int32_t label)
{
    return label >= 'A' && label <= 'G' ? label - 'A' + 1 : 8;
}

void LipSincer::TimeList2FrameList(const std::vector<OneMouth_t>& mouths, float frameRate, std::vector<int>& frames)
{
    // Frames are whole parts of t x f / 10^7 with t an exact integer: the
    // product is exact in double, so a boundary that falls on a frame is
    // never taken for the frame before.
    const double f = static_cast<double>(frameRate);
    auto frameOf = [f](long long t) { return static_cast<long long>(static_cast<double>(t) * f / 1e7); };
    long long previousStart = -1;
    long long previousEnd = -1;
    int previousCode = 0;
    long long t = 0;
    auto flush = [&] {
        for (long long k = previousStart; k < previousEnd; ++k)
            frames.push_back(previousCode);
    };
    for (const OneMouth_t& m : mouths) {
        const long long e = t + m.duration;
        const long long s = frameOf(t);
        const long long g = frameOf(e);
        if (s != previousStart && g > 0)
            flush();
        previousCode = MouthCode(m.mouth);
        t = e;
        previousEnd = g;
        previousStart = s;
    }
    flush();
}
