#pragma once
// A media gateway for the sound-export tests, until the media library installs
// its own: sound bytes decoded with FFmpeg's libraries (libavformat finds the
// stream in memory, libavcodec decodes it, libswresample converts its rate),
// and a scene mixer that places each sound element as the exposure sheet
// does: start and stop frames, in and out times, loops, volume, envelope.
//
// Install() puts the sound data factory, the buffer factory and the player
// manager in place; the destructor takes them out again.

#include "document/sound/AS_SoundLevel.h"
#include "document/sound/MMX_SoundTrack.h"
#include "document/sound/SE_SoundBuffer.h"
#include "document/sound/SE_SoundData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace swfsound {

// What a decoder tells of its source before decoding.
struct SourceFormat {
    unsigned long rate = 0;
    int channels = 0;
    int bits = 0;
    unsigned long samples = 0; // sample frames at the source rate
};

// The source's format; throws QT_Exception when FFmpeg finds no audio
// stream it can decode in the bytes.
SourceFormat Probe(const char* bytes, size_t size);
// Every sample of the bytes as interleaved 16-bit frames at that rate and
// channel count (1 or 2; mono goes to both sides at its own level, stereo
// to mono as the mean of its sides). Throws as Probe does.
std::vector<short> Decode(const char* bytes, size_t size, unsigned long rate, int channels);

// A RIFF WAVE file of 16-bit interleaved samples.
std::string WavBytes(const std::vector<short>& samples, unsigned long rate, int channels);

// The bytes of a sound data held in memory.
class MemorySoundData : public SE_SoundDataImplIntrf {
public:
    bool ReadFile(const PL_FileSpec&) override { return false; }
    bool ImportFile_priv(const PL_FileSpec&) override { return false; }
    bool ImportFile_priv(const char* bytes, unsigned long size) override;
    bool OpenFile_priv(const UT_String&, const PL_FileSpec&) override { return true; }
    unsigned long GetDataSize() override { return m_block.size(); }
    void AddData(const char* bytes, unsigned long size) override { m_block.append(bytes, size); }
    void LockData(char**) override {}
    void UnlockData(char**) override {}
    void LockData() override {}
    void UnlockData() override {}
    char** GetHandle() override;
    bool IsReadFailed() const override { return false; }

private:
    std::string m_block;
    char* m_pointer = nullptr;
};

class MemorySoundDataFactory : public SE_SoundDataAbstrFactory {
public:
    SE_SoundDataImplIntrf* CreateSoundData() override { return new MemorySoundData; }
};

// Reads a sound data through FFmpeg: the source's format at once, the
// samples at the format Begin asks for (16 bits only).
class FfmpegSoundIterator : public SE_SoundDataIteratorInterface {
public:
    explicit FfmpegSoundIterator(const UT_SharedPtr<SE_SoundData>& data);
    bool Begin(unsigned long rate, int bits, int channels) override;
    bool FillNextBuffer(void* out, unsigned long& frames) override;
    int GetChannels() const override { return m_format.channels; }
    unsigned long GetSampleRate() const override { return m_format.rate; }
    int GetSampleSize() const override { return m_format.bits; }
    unsigned long GetSampleCount() const override { return m_format.samples; }

private:
    UT_SharedPtr<SE_SoundData> m_data;
    SourceFormat m_format;
    std::vector<short> m_samples;
    int m_outChannels = 0;
    size_t m_at = 0;
};

class FfmpegSoundBuffer : public SE_SoundBufferIntrf {
public:
    explicit FfmpegSoundBuffer(const UT_SharedPtr<SE_SoundData>& data);
    ~FfmpegSoundBuffer() override;
    void ComputeWaveForm(UT_Progress*) override {}
    void ComputeFormat() override {}
    bool IsDisplayable() const override { return false; }
    bool GetWaveFormAmplitude(SE_WaveForm&, double, double, double&, bool&) override { return false; }
    long GetSize() const override { return 0; }
};

class FfmpegSoundBufferFactory : public SE_SoundBufferFactoryAbstract {
public:
    SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData> data, const SE_SoundBufferDesc& desc) override;
    // Spans the whole sound from frame 0; throws QT_Exception when the
    // format cannot be read.
    SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData> data, int frameRate) override;
    SE_SoundBufferIntrf* Clone(SE_SoundBufferIntrf* buffer) override;
    SE_SoundDataIteratorInterface* GetIterator(SE_SoundBufferIntrf* buffer) override;

    // Per sound name, how often its bytes were opened for reading (whole
    // sound buffers and decoding iterators).
    std::map<std::string, int> opened;
};

// The scene mix at the player's format. A clip sounds from sample
// floor((offset + start) x rate / fps) to floor((offset + stop) x rate / fps),
// `skip` frames into its play; it plays its sound from the in time to the
// out time (the sound's end when 0) loop-count times, each sample scaled by
// the volume and the envelope (linear between points, held past the ends,
// its times counted from the in time). Where no clip sounds,
// FillNextBuffer stops.
class FfmpegTrackMixer : public MMX_SoundTrackDataIterator {
public:
    FfmpegTrackMixer(unsigned long rate, int channels, int frameRate);
    void AddBuffers(const AS_SoundCol& column) override;
    bool Begin(unsigned long rate, int bits, int channels) override;
    bool FillNextBuffer(void* out, unsigned long& frames) override;
    void SetStopFrame(long frame) override { m_stop = frame; }
    void SeekToFrame(long frame) override { m_at = sampleOf(frame); }
    bool GetNextInterrestingFrame(long& frame) override;
    int GetChannels() const override { return m_channels; }
    unsigned long GetSampleRate() const override { return m_rate; }
    int GetSampleSize() const override { return 16; }

private:
    struct Clip {
        int64_t from = 0, to = 0; // the samples it covers
        int64_t startFrame = 0;   // with its offset
        int64_t skip = 0;         // samples of play already gone at `from`
        int64_t in = 0, length = 0, loops = 1;
        float volume = 1.0f;
        std::vector<SE_EnvelopeDesc::TimeAndLevels> envelope;
        const std::vector<short>* pcm = nullptr; // stereo at the mixer's rate
    };
    uint64_t sampleOf(long frame) const;
    bool sounds(const Clip& clip, int64_t at) const;
    float envelopeAt(const Clip& clip, int64_t position, int side) const;

    unsigned long m_rate;
    int m_channels;
    int m_fps;
    long m_stop = -1;
    uint64_t m_at = 0;
    std::vector<Clip> m_clips;
    std::map<const SE_SoundData*, std::vector<short>> m_decoded;
};

class FfmpegSoundManager : public SE_SoundPlayerManagerAbstract {
public:
    bool IsFormatSupported(const UT_String& extension) override;
    MMX_SoundTrackDataIterator* CreateSoundTrackDataIterator(bool flag, unsigned long rate, int bits, int channels,
                                                             int frameRate) override;
    int mixers = 0;
};

// Installs the three while it lives, restoring what was there before.
class Gateway {
public:
    Gateway();
    ~Gateway();
    Gateway(const Gateway&) = delete;
    Gateway& operator=(const Gateway&) = delete;

    // A sound data named name over the bytes.
    static UT_SharedPtr<SE_SoundData> Data(const std::string& name, const std::string& bytes);

    MemorySoundDataFactory dataFactory;
    FfmpegSoundBufferFactory buffers;
    FfmpegSoundManager manager;

private:
    SE_SoundDataAbstrFactory* m_previousData;
    SE_SoundBufferFactoryAbstract* m_previousBuffers;
    SE_SoundPlayerManagerAbstract* m_previousManager;
};

} // namespace swfsound
