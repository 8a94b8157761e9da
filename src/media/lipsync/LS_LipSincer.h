#pragma once
// The recogniser as the lip-sync driver sees it: one chunk of 8 kHz speech
// to a time list of mouths, and a time list to one mouth code per frame.
// The recogniser's state is module state of the lip-sync library, so the
// object has no fields; it lives inside one run's memory arena.

#include <cstdint>
#include <memory>
#include <vector>

class SE_SoundConverterProgressIntrf;

namespace lipsync {
class LipSyncConfigAdaptor;
}

class LipSincer {
public:
    // One recognised segment: the mouth label's character ('A' to 'G', 'X')
    // and its length in 100 ns units.
    struct OneMouth_t {
        std::int32_t mouth;
        std::int32_t duration;
    };

    // The recogniser, loading the models through the adaptor on first use
    // (the console prefix becomes "nul"). Needs the run's arena open.
    static LipSincer* Init(lipsync::LipSyncConfigAdaptor& adaptor);
    static void Dispose();

    // Recognises one chunk of samples into mouths (cleared first): 0 when
    // done, -1 when the progress object cancelled. The recogniser's fatal
    // errors pass as lipsync::LipsyncException.
    static int DecodeSound(short* samples, unsigned long byteCount, std::vector<OneMouth_t>& mouths,
                           SE_SoundConverterProgressIntrf* progress);

    // Appends the frame codes of a time list (times from the chunk's start)
    // to frames: each segment covers the frames from the whole part of its
    // start time to the whole part of its end time; of segments starting
    // in one frame the later one is kept.
    static void TimeList2FrameList(const std::vector<OneMouth_t>& mouths, float frameRate, std::vector<int>& frames);

    // The code of a mouth label: 'A'..'G' give 1..7, anything else 8 (X).
    static int MouthCode(std::int32_t label);

    static std::unique_ptr<LipSincer> sLipSincer;
};
