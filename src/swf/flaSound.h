#pragma once
// Sounds of a movie: event sounds (DefineSound, triggered by StartSound tags
// carrying a flaSoundInfo), the streamed soundtrack (SoundStreamHead2 and one
// SoundStreamBlock per frame), and the recognition of sound files whose MP3
// data can go into a movie as it is. Everything else is encoded as ADPCM
// (FL_Adpcm) by the exporter.

#include "core/base/UT_SharedPtr.h"
#include "document/sound/SE_SoundData.h"
#include "swf/flaTypes.h"

#include <cstdint>
#include <iosfwd>
#include <list>

class flaDump;
class flaRead;

// The SOUNDINFO of a StartSound tag, with its sound id.
class flaSoundInfo {
public:
    struct EnvelopePoint {
        uint32_t position = 0; // in 44 kHz samples
        uint16_t left = 0;
        uint16_t right = 0;
    };
    static constexpr int kMaxEnvelopePoints = 8;
    enum SyncBits : uint8_t { SyncNoMultiple = 0x1, SyncStop = 0x2 };

    flaSoundInfo() = default;
    explicit flaSoundInfo(int soundId) : m_soundId(soundId) {}

    int GetSoundId() const { return m_soundId; }
    void SetSoundId(int id) { m_soundId = id; }
    // The high nibble of the flags byte: two reserved bits, SyncStop, SyncNoMultiple.
    uint8_t GetSyncFlags() const { return m_syncFlags; }
    void SetSyncFlags(uint8_t flags) { m_syncFlags = flags & 0x0F; }
    bool IsSyncStop() const { return (m_syncFlags & SyncStop) != 0; }

    void SetInPoint(uint32_t sample) { m_inPoint = sample; m_hasInPoint = true; }
    void SetOutPoint(uint32_t sample) { m_outPoint = sample; m_hasOutPoint = true; }
    void SetLoopCount(uint16_t loops) { m_loopCount = loops; m_hasLoops = true; }
    // Copies the points of the range; more than 8 points are refused (false,
    // nothing changes).
    bool SetEnvelope(const EnvelopePoint* first, const EnvelopePoint* last);

    bool HasInPoint() const { return m_hasInPoint; }
    bool HasOutPoint() const { return m_hasOutPoint; }
    bool HasLoops() const { return m_hasLoops; }
    bool HasEnvelope() const { return m_hasEnvelope; }
    uint32_t GetInPoint() const { return m_inPoint; }
    uint32_t GetOutPoint() const { return m_outPoint; }
    uint16_t GetLoopCount() const { return m_loopCount; }
    int GetEnvelopePointCount() const { return m_pointCount; }
    const EnvelopePoint& GetEnvelopePoint(int index) const { return m_points[index]; }

    // The sound id and the SOUNDINFO. An envelope of more than 8 points is
    // damage (flaRead::formatError).
    void Read(flaRead& reader);
    // The body's length: 3, + 4 per point in time, + 2 with loops, + 1 + 8 per
    // envelope point.
    uint32_t GetTagLength() const;
    // A StartSound tag (code 15); the long header from 63 bytes on.
    void DumpSoundStartInFile(flaDump& dump) const;

    bool operator==(const flaSoundInfo& other) const;

private:
    int32_t m_soundId = -1;
    uint8_t m_syncFlags = 0;
    bool m_hasEnvelope = false;
    uint8_t m_pointCount = 0;
    EnvelopePoint m_points[kMaxEnvelopePoints];
    bool m_hasLoops = false;
    uint16_t m_loopCount = 0;
    bool m_hasOutPoint = false;
    uint32_t m_outPoint = 0;
    bool m_hasInPoint = false;
    uint32_t m_inPoint = 0;
};

class flaSound {
public:
    enum CompressFormat_e { NotCompressed = 0, ADPCM = 1, MP3 = 2 };

    flaSound() = default;
    // Holds a reference to the data and starts supported.
    explicit flaSound(UT_SharedPtr<SE_SoundData> data);
    flaSound(const flaSound&) = delete;
    flaSound& operator=(const flaSound&) = delete;

    // True when the data is MP3 that goes into the movie as it is (its
    // settings and bytes are then taken over); false for WAV, AIFF, anything
    // else and a sound without bytes: the exporter encodes the samples.
    bool RipInfo();
    // The same test on bytes held elsewhere.
    bool RipInfoFromBytes(const char* bytes, unsigned long size);

    // Sniffing. Each leaves the stream where it found a match (IsMP3: at the
    // frame header) or, failing, cleared and at its start.
    static bool IsWAV(std::istream& stream);
    static bool IsAIFF(std::istream& stream);
    // MPEG audio layer III only: an ID3v2 tag in front is skipped by its
    // size, and a header counts only when a second valid header of the same
    // kind follows at the frame length it gives (or the data ends there).
    static bool IsMP3(std::istream& stream);
    static bool IsValidMP3FrameHeader(unsigned long header);
    static unsigned long ULong(const char* bytes, bool littleEndian);
    // The bytes of an MPEG audio frame with this header (0 when not computable).
    static unsigned long MP3FrameLength(unsigned long header);
    // The MPEG sample rate of a header (0 for the reserved index).
    static unsigned long MP3SampleRate(unsigned long header);
    // The SWF rate class of a sample rate: 44100, 22050, 11025 or 5500.
    static unsigned long RateClass(unsigned long rate);
    // The DefineSound rate code of a rate: 0 to 3.
    static int RateCode(unsigned long rate);

    void SetMP3SampleRate(unsigned long header);

    // DefineSound (code 14).
    void ReadSoundFromFile(flaRead& reader);
    // SoundStreamHead / SoundStreamHead2.
    void ReadSoundStreamFromFile(bool head2, flaRead& reader);
    // One SoundStreamBlock of this stream: a new buffer (the caller owns it).
    flaBuffer* ReadSoundStreamBlockFromFile(flaRead& reader) const;
    // The DefineSound tag, once; charged to the sound's cost code.
    void DumpSoundInFile(flaDump& dump);

    unsigned int GetCostCode() const { return m_costCode; }
    void SetCostCode(unsigned int code) { m_costCode = code; }
    bool IsSupported() const { return m_supported; }
    bool IsWritten() const { return m_written; }
    void ClearWritten() { m_written = false; }
    CompressFormat_e GetCompressFormat() const { return m_format; }
    void SetCompressFormat(CompressFormat_e format) { m_format = format; m_formatCode = uint8_t(format); }
    // The format field as stored (3 little-endian raw, 4 to 6 Nellymoser...),
    // which GetCompressFormat folds into the three formats the writer knows.
    unsigned GetFormatCode() const { return m_formatCode; }
    unsigned short GetChannels() const { return m_channels; }
    void SetChannels(unsigned short channels) { m_channels = channels; }
    unsigned long GetSampleRate() const { return m_sampleRate; }
    void SetSampleRate(unsigned long rate) { m_sampleRate = rate; }
    unsigned short GetSampleSize() const { return m_sampleSize; }
    void SetSampleSize(unsigned short bits) { m_sampleSize = bits; }
    unsigned long GetSampleCount() const { return m_sampleCount; }
    void SetSampleCount(unsigned long count) { m_sampleCount = count; }
    // The bytes as they go into the tag (takes ownership, new[]).
    void SetSamples(unsigned char* data, uint32_t length) { m_samples.SetData(data, length); }
    uint32_t GetSize() const { return m_samples.GetLength(); }
    const unsigned char* GetSamplePtr() const { return m_samples.GetData(); }
    flaBuffer& GetBuffer() { return m_samples; }
    const flaBuffer& GetBuffer() const { return m_samples; }
    int GetSoundId() const { return m_soundId; }
    void SetSoundId(int id) { m_soundId = id; }
    bool IsStreamed() const { return m_streamed; }
    uint8_t GetPlayback() const { return m_playback; }
    const UT_SharedPtr<SE_SoundData>& GetSoundData() const { return m_data; }

private:
    bool WAVRipInfo(std::istream&) { return false; }
    bool AIFFRipInfo(std::istream&) { return false; }
    bool MP3RipInfo(std::istream& stream, unsigned long size);
    void SetMP3SampleCount(unsigned long bytes);
    void readFormat(flaRead& reader);
    void DumpSoundNotCompress(flaDump& dump) const;
    void DumpSoundADPCM(flaDump& dump) const;
    void DumpSoundMP3(flaDump& dump) const;
    void ReadSoundNotCompress(flaRead& reader);
    void ReadSoundADPCM(flaRead& reader);
    void ReadSoundMP3(flaRead& reader);

    unsigned int m_costCode = 0;
    UT_SharedPtr<SE_SoundData> m_data;
    bool m_supported = false;
    bool m_written = false;
    CompressFormat_e m_format = NotCompressed;
    uint8_t m_formatCode = 0;
    unsigned short m_channels = 1;
    unsigned long m_sampleRate = 5500;
    unsigned short m_sampleSize = 16;
    unsigned long m_sampleCount = 0;
    flaBuffer m_samples;
    int32_t m_soundId = -1;
    bool m_streamed = false;
    uint8_t m_playback = 0;
};

using flaSoundList = std::list<flaSound*>;

// The streamed soundtrack of a timeline: 22050 Hz stereo ADPCM, one block per
// frame. Inactive while the samples per frame are 0.
class flaStreamedSound {
public:
    flaStreamedSound& Activate(unsigned short samplesPerFrame)
    {
        m_samplesPerFrame = samplesPerFrame;
        return *this;
    }
    bool IsActive() const { return m_samplesPerFrame != 0; }
    unsigned short GetSamplesPerFrame() const { return m_samplesPerFrame; }
    // SoundStreamHead2 (code 45, length 4); nothing when inactive.
    void DumpHeader(flaDump& dump) const;
    // SoundStreamBlock (code 19, long header); nothing for an empty buffer.
    void DumpBlock(flaDump& dump, const flaBuffer& block) const;

private:
    unsigned short m_samplesPerFrame = 0;
};
