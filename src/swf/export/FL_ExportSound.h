#pragma once
// The project's sounds in an exported movie: one streamed soundtrack mixed
// from the sound elements of every exported scene (22050 Hz stereo 5-bit
// ADPCM, one block per movie frame), and event sounds started where a sound
// cell begins (ADPCM, or MP3 data taken over as it is).
//
// Stream blocks do not all hold the same count: block n ends at sample
// floor((n + 1) x 22050 / fps), so the sound never drifts from its frames
// (a fixed 918 samples at 24 fps would fall half a second behind in ten
// minutes). The stream head announces the truncated count.

#include "core/base/UT_SharedPtr.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/sound/SE_SoundData.h"

#include <map>
#include <set>

class AS_CellIterator;
class FL_FlashExport;
class FL_SizeReporter;
class SE_SoundBufferIntrf;
class SE_SoundDataIteratorInterface;
class flaBuffer;
class flaFrame;
class flaMovie;
class flaSound;

class FL_ExportSound {
public:
    static constexpr unsigned long kStreamRate = 22050;

    FL_ExportSound(FL_FlashExport* driver, flaMovie& movie, FL_SizeReporter& sizeReporter);
    FL_ExportSound(const FL_ExportSound&) = delete;
    FL_ExportSound& operator=(const FL_ExportSound&) = delete;

    // Once per scene in the preparing pass: the scene's sound elements
    // (media links too with includeMedia), moved to the scene's first movie
    // frame. The first call records the scene's top frame.
    void CollectStreamedSounds(const AS_CellIterator& iterator, unsigned offset, bool includeMedia);
    // Sound elements gathered elsewhere (already placed at their movie frames).
    void AddStreamedSounds(const AS_SoundCol& sounds) { m_streamed.Merge(sounds); }
    // True when a collected element plays that buffer.
    bool AlreadyExportAsStream(const SE_SoundBufferIntrf* buffer) const;
    // Mixes and writes the stream over the body's frames 0 .. total - 1.
    void ExportAllStreams(int total);
    // The movie frame of body frame 0 (2 behind a preloader).
    void SetFirstMovieFrame(int frame) { m_firstMovieFrame = frame < 0 ? 0 : frame; }
    // The event sound of the level at the element frame, into movie frame
    // `movieFrame`: a start at the cell's first frame, a stop at its last
    // frame when its loops would run past it.
    void ExportLevel(flaFrame& movieFrame, unsigned frame, const AS_SoundLevel& level, unsigned parentItem);

    const AS_SoundCol& GetStreamedSounds() const { return m_streamed; }
    FL_FlashExport* GetDriver() const { return m_driver; }
    unsigned GetFirstFrame() const { return m_firstFrame; }

    // The sample that ends stream block n at that frame rate.
    static unsigned long StreamBlockEnd(unsigned long n, int frameRate);
    // The samples of stream block n.
    static unsigned StreamBlockSamples(unsigned long n, int frameRate);
    // The event rate of a source rate: 5500, 11025, 22050 or 44100.
    static unsigned long EventSampleRate(unsigned long sourceRate);

private:
    flaSound* soundFor(const UT_SharedPtr<SE_SoundData>& data, unsigned parentItem);

    std::map<const SE_SoundData*, flaSound*> m_sounds;
    // Sound data that could not be converted: tried and reported once.
    std::map<const SE_SoundData*, UT_SharedPtr<SE_SoundData>> m_failed;
    FL_FlashExport* m_driver;
    flaMovie& m_movie;
    FL_SizeReporter& m_sizeReporter;
    AS_SoundCol m_streamed;
    unsigned m_firstFrame = 0;
    int m_firstMovieFrame = 0;
    bool m_collected = false;
};

// One ADPCM block of blockSamples frames (5-bit codes, stereo for 2
// channels) from count interleaved 16-bit frames; a shorter input is padded
// with silence, a longer one cut.
void MakeADPCMBuffer(const short* samples, unsigned long count, unsigned long blockSamples, int channels,
                     flaBuffer& out);
// The data decoded at its event rate and compressed as ADPCM; null (after
// the format error) when it cannot be decoded or holds no samples.
flaSound* ConvertSoundADPCM(const UT_SharedPtr<SE_SoundData>& data);
// A new sound with those properties and no bytes yet.
flaSound* SoundFilePartialConvert(int channels, unsigned long sampleRate, unsigned long sampleCount, int sampleSize);
// Begins the iterator at the event rate of its source, 16 bits when
// force16 (else the source's size), the source's channel count.
bool ResetSoundFile(SE_SoundDataIteratorInterface& iterator, bool force16);
