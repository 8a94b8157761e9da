#pragma once
// Automatic lip-sync of sound cells: each cell's sound is read as 8 kHz
// 16-bit mono speech in chunks of 16 s, every chunk is recognised into a
// time list of mouths, and the time lists become one mouth code per frame
// written into the cell (1..7 for A..G, 8 for X).
//
// A chunk's codes are placed at the frame where its audio starts (rounded)
// and reach the frame where it ends, the previous code repeated over any
// gap, so mouths stay in step with long dialogue; a chunk that yields no
// mouth (too short, or no path through the network) adds nothing.
//
// The registered factory (LS_SoundConverterFactory) is installed as
// SE_SoundConverterFactory::_instance when the media library loads.

#include "document/sound/SE_SoundBuffer.h"

#include <vector>

class LipSyncAlgorithm : public SE_SoundConverter {
public:
    // Nothing for a null cell; otherwise the list form on that one cell.
    void CoreLipSyncCompute(AS_DopeSheetSoundCell* cell, double frameRate,
                            SE_SoundConverterProgressIntrf* progress) override;
    // Computes and stores the codes of every cell in order. The progress
    // object must not be null. Cancelling stops after the current cell,
    // which stays cleared; cells done before keep their codes. A cell whose
    // sound cannot be read is skipped. A fatal recogniser error (damaged
    // model data, exhausted memory) ends the run with one error message.
    // Refused without change while another computation runs: the
    // recogniser is not re-entrant and the progress window pumps events.
    void CoreLipSyncCompute(std::vector<AS_DopeSheetSoundCell*>& cells, double frameRate,
                            SE_SoundConverterProgressIntrf* progress) override;

    // The number of 16 s chunks the progress window is told to expect.
    static int EstimateChunks(const std::vector<AS_DopeSheetSoundCell*>& cells);
    // True while a computation runs.
    static bool IsRunning();

    static constexpr unsigned long kSampleRate = 8000;
    static constexpr unsigned long kChunkSamples = 128000;
};

class LS_SoundConverterFactory : public SE_SoundConverterFactory {
public:
    // Registers itself as the converter factory.
    LS_SoundConverterFactory();
    ~LS_SoundConverterFactory() override;
    UT_SharedPtr<SE_SoundConverter> Converter() override;
};
