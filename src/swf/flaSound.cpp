/*
 * Takes sound from three kinds of source, which are WAV, AIFF or MP3 bytes, sound definition tags
 * and stream tags, and writes it out again as SWF tags. For raw bytes the container is found by
 * its signature, and the test that succeeds leaves the stream placed where the matching RipInfo
 * method goes on. For tags the format byte is read first, because it decides how the rest of the
 * tag is split. Sample data is carried as bytes and not decoded by the tag code. Each writer has
 * to produce the field order its reader expects, and tag lengths are either computed beforehand or
 * patched in afterwards.
 */
#include "swf/flaSound.h"

#include "document/sound/SE_SoundData.h"
#include "swf/flaDump.h"
#include "swf/flaRead.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <sstream>
#include <vector>

namespace {

// Overwrites four bytes written earlier, least significant first: 300 goes out as 2C 01 00 00.
// DumpSoundInFile uses it for a length known only at the end.
void patch32(flaDump& dump, int position, uint32_t value)
{
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    dump.FixData(position, bytes, 32, 32, false);
}

// Copies what is left of the tag into a new[] array that the caller has to take over; the callers
// here hand it to SetData. An empty rest gives a one-byte array with length 0, so the pointer
// always refers to real storage.
unsigned char* restOfTag(flaRead& reader, uint32_t& length)
{
    length = reader.RestOfTagLength();
    auto* data = new unsigned char[length ? length : 1];
    reader.ReadRestOfTagData(data);
    return data;
}

// Bytes of the MPEG header fields.
unsigned versionBits(unsigned long h) { return unsigned(h >> 19) & 3; }
// The field counts downwards: 3 is Layer I, 2 is Layer II, 1 is Layer III and 0 is reserved. In
// header 0xFFFB9000 the version field is 3 (MPEG-1), the layer field 1, the bitrate index 9 and
// the rate index 0.
unsigned layerBits(unsigned long h) { return unsigned(h >> 17) & 3; }
unsigned bitrateIndex(unsigned long h) { return unsigned(h >> 12) & 15; }
unsigned rateIndex(unsigned long h) { return unsigned(h >> 10) & 3; }

constexpr unsigned kLayer3 = 1;

} // namespace

// ---------------------------------------------------------------- sound info

bool flaSoundInfo::SetEnvelope(const EnvelopePoint* first, const EnvelopePoint* last)
{
    const ptrdiff_t count = last - first;
    // A refused range leaves the former envelope untouched. An empty range is accepted and gives
    // an envelope of no points, which still costs its count byte in the tag.
    if (count < 0 || count > kMaxEnvelopePoints)
        return false;
    std::copy(first, last, m_points);
    m_pointCount = static_cast<uint8_t>(count);
    m_hasEnvelope = true;
    return true;
}

// Reads the record whose flag byte holds the sync flags in its upper four bits and one presence
// bit for each optional field below. The fields follow in the order in point, out point, loops,
// envelope. The value of an absent field is not reset, so it means nothing unless its flag is set;
// operator== and the writer go by the flags accordingly.
void flaSoundInfo::Read(flaRead& reader)
{
    m_soundId = reader.GetWord();
    const unsigned char flags = reader.GetByte();
    m_syncFlags = flags >> 4;
    m_hasEnvelope = (flags & 0x08) != 0;
    m_hasLoops = (flags & 0x04) != 0;
    m_hasOutPoint = (flags & 0x02) != 0;
    m_hasInPoint = (flags & 0x01) != 0;
    if (m_hasInPoint)
        m_inPoint = reader.GetDWord();
    if (m_hasOutPoint)
        m_outPoint = reader.GetDWord();
    if (m_hasLoops)
        m_loopCount = reader.GetWord();
    // Cleared before the envelope is read, so a record without one, or one refused below, does not
    // keep the point count of an earlier read.
    m_pointCount = 0;
    if (m_hasEnvelope) {
        const unsigned char count = reader.GetByte();
        // Has to come before the loop: the count is a byte from the file and may be up to 255,
        // while m_points holds kMaxEnvelopePoints entries.
        if (count > kMaxEnvelopePoints)
            throw flaRead::formatError("SWF sound envelope of more than 8 points");
        for (int i = 0; i < count; ++i) {
            m_points[i].position = reader.GetDWord();
            m_points[i].left = reader.GetWord();
            m_points[i].right = reader.GetWord();
        }
        m_pointCount = count;
    }
}

// Must count exactly the bytes DumpSoundStartInFile writes after the tag header, since the length
// goes out first. The base of 3 is the id and the flag byte, and a point takes 4 + 2 + 2 bytes. An
// envelope of 8 points alone gives 3 + 1 + 64 = 68.
uint32_t flaSoundInfo::GetTagLength() const
{
    uint32_t length = 3;
    if (m_hasInPoint)
        length += 4;
    if (m_hasOutPoint)
        length += 4;
    if (m_hasLoops)
        length += 2;
    if (m_hasEnvelope)
        length += 1 + 8u * m_pointCount;
    return length;
}

void flaSoundInfo::DumpSoundStartInFile(flaDump& dump) const
{
    const uint32_t length = GetTagLength();
    // A tag header has six bits for the length, and 63 in them announces a 32-bit length instead,
    // so 63 itself already needs the long form. A record with loops only has length 5 and the
    // short header 15 << 6 | 5, which is 965.
    if (length >= 63) {
        dump.DataU16(static_cast<unsigned short>(15 << 6 | 0x3F));
        dump.DataU32(length);
    } else {
        dump.DataU16(static_cast<unsigned short>(15 << 6 | length));
    }
    dump.DataU16(static_cast<unsigned short>(m_soundId));
    // Four bits and four single bits fill one byte, so the values after them start on a byte
    // boundary. Their order mirrors the masks in Read.
    dump.UnsignedBits(m_syncFlags, 4);
    dump.Bit(m_hasEnvelope);
    dump.Bit(m_hasLoops);
    dump.Bit(m_hasOutPoint);
    dump.Bit(m_hasInPoint);
    if (m_hasInPoint)
        dump.DataU32(m_inPoint);
    if (m_hasOutPoint)
        dump.DataU32(m_outPoint);
    if (m_hasLoops)
        dump.DataU16(m_loopCount);
    if (m_hasEnvelope) {
        dump.DataU8(m_pointCount);
        for (int i = 0; i < m_pointCount; ++i) {
            dump.DataU32(m_points[i].position);
            dump.DataU16(m_points[i].left);
            dump.DataU16(m_points[i].right);
        }
    }
}

// Compares the flags first and then only the values whose flag is set, so leftovers in unused
// fields do not make two equal records differ.
bool flaSoundInfo::operator==(const flaSoundInfo& o) const
{
    if (m_soundId != o.m_soundId || m_syncFlags != o.m_syncFlags || m_hasEnvelope != o.m_hasEnvelope ||
        m_hasLoops != o.m_hasLoops || m_hasOutPoint != o.m_hasOutPoint || m_hasInPoint != o.m_hasInPoint)
        return false;
    if ((m_hasLoops && m_loopCount != o.m_loopCount) || (m_hasOutPoint && m_outPoint != o.m_outPoint) ||
        (m_hasInPoint && m_inPoint != o.m_inPoint))
        return false;
    if (m_hasEnvelope) {
        if (m_pointCount != o.m_pointCount)
            return false;
        for (int i = 0; i < m_pointCount; ++i)
            if (m_points[i].position != o.m_points[i].position || m_points[i].left != o.m_points[i].left ||
                m_points[i].right != o.m_points[i].right)
                return false;
    }
    return true;
}

// ---------------------------------------------------------------- sniffing

flaSound::flaSound(UT_SharedPtr<SE_SoundData> data)
    : m_data(std::move(data)), m_supported(true)
{
}

// Combines four bytes, which must be readable, into a number. Signatures are compared by passing
// both sides through it in the same byte order; "RIFF" gives 0x52494646 when read big-endian.
// Going through unsigned char keeps bytes from 0x80 up from being sign-extended into the higher
// ones.
unsigned long flaSound::ULong(const char* bytes, bool littleEndian)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    if (littleEndian)
        return (unsigned long)b[0] | (unsigned long)b[1] << 8 | (unsigned long)b[2] << 16 | (unsigned long)b[3] << 24;
    return (unsigned long)b[3] | (unsigned long)b[2] << 8 | (unsigned long)b[1] << 16 | (unsigned long)b[0] << 24;
}

namespace {
// The state must be cleared before the seek: a signature read from too short a stream sets the
// fail bit, and seekg does nothing while it is set.
void rewind(std::istream& stream, std::streampos start)
{
    stream.clear();
    stream.seekg(start);
}
} // namespace

// On success the stream stands 12 bytes further, behind the form type, where the first chunk
// begins. On failure it is back where it was, ready for the next test.
bool flaSound::IsWAV(std::istream& stream)
{
    const std::streampos start = stream.tellg();
    char head[12];
    if (stream.read(head, 12) && ULong(head, false) == ULong("RIFF", false) &&
        ULong(head + 8, false) == ULong("WAVE", false))
        return true;
    rewind(stream, start);
    return false;
}

bool flaSound::IsAIFF(std::istream& stream)
{
    const std::streampos start = stream.tellg();
    char head[12];
    if (stream.read(head, 12) && ULong(head, false) == ULong("FORM", false) &&
        (ULong(head + 8, false) == ULong("AIFF", false) || ULong(head + 8, false) == ULong("AIFC", false))) {
        // Steps back over the form type, so that what reads on can tell AIFF from AIFC; the stream
        // ends up 8 bytes past the start.
        stream.seekg(-4, std::ios::cur);
        return true;
    }
    rewind(stream, start);
    return false;
}

// Besides the eleven sync bits this refuses the reserved values: version 1, layer 0, bitrate index
// 15, rate index 3 and emphasis 2. Bitrate index 0, the free format, passes here, and it is
// MP3FrameLength that returns 0 for it.
bool flaSound::IsValidMP3FrameHeader(unsigned long header)
{
    header &= 0xFFFFFFFFul;
    return (header & 0xFFE00000ul) == 0xFFE00000ul && versionBits(header) != 1 && layerBits(header) != 0 &&
           bitrateIndex(header) != 15 && rateIndex(header) != 3 && (header & 3) != 2;
}

unsigned long flaSound::MP3SampleRate(unsigned long header)
{
    static const unsigned long rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    const unsigned index = rateIndex(header);
    if (index == 3)
        return 0;
    const unsigned version = versionBits(header);
    // Rows are ordered MPEG-1, MPEG-2, MPEG-2.5, while the version field holds 3, 2 and 0 for
    // them. The reserved value 1 also falls into the last row, so validity has to be checked
    // separately.
    return rates[version == 3 ? 0 : version == 2 ? 1 : 2][index];
}

unsigned long flaSound::MP3FrameLength(unsigned long header)
{
    static const unsigned mpeg1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const unsigned mpeg2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    if (layerBits(header) != kLayer3)
        return 0;
    const unsigned long rate = MP3SampleRate(header);
    const bool one = versionBits(header) == 3;
    const unsigned long kbps = (one ? mpeg1 : mpeg2)[bitrateIndex(header)];
    if (rate == 0 || kbps == 0) // free format cannot be measured
        return 0;
    const unsigned long padding = (header >> 9) & 1;
    // A Layer III frame holds 1152 samples in MPEG-1 and 576 in the later versions, which makes
    // 144 or 72 bytes per bit of rate and hertz; the extra 1000 turns kbit/s into bit/s. 128
    // kbit/s at 44100 Hz gives 18432000 / 44100 = 417, or 418 with the padding bit.
    return (one ? 144000ul : 72000ul) * kbps / rate + padding;
}

// Looks for the first Layer III frame that another frame confirms and leaves the stream at that
// frame. The search uses a copy of the rest of the stream, so reading it leaves the end-of-file
// state set, which is cleared before either way out.
bool flaSound::IsMP3(std::istream& stream)
{
    const std::streampos start = stream.tellg();
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    const size_t size = bytes.size();
    size_t at = 0;
    // ID3v2 tags (cover art, texts) in front of the audio hold bytes that
    // look like frame headers: skip them whole.
    while (at + 10 <= size && bytes[at] == 'I' && bytes[at + 1] == 'D' && bytes[at + 2] == '3' &&
           bytes[at + 3] != 0xFF && bytes[at + 4] != 0xFF && (bytes[at + 6] | bytes[at + 7] | bytes[at + 8] | bytes[at + 9]) < 0x80) {
        // The size is stored with seven bits to the byte: 00 00 02 01 means 2 * 128 + 1 = 257. The
        // ten header bytes are not included in it, nor is the ten-byte footer that flag 0x10
        // announces, so this tag ends at 267 without a footer. A size reaching past the data ends
        // both loops and the result is false.
        const size_t length = size_t(bytes[at + 6]) << 21 | size_t(bytes[at + 7]) << 14 | size_t(bytes[at + 8]) << 7 |
                              size_t(bytes[at + 9]);
        at += 10 + length + ((bytes[at + 5] & 0x10) ? 10 : 0);
    }
    const auto headerAt = [&](size_t i) {
        return (unsigned long)bytes[i] << 24 | (unsigned long)bytes[i + 1] << 16 | (unsigned long)bytes[i + 2] << 8 |
               (unsigned long)bytes[i + 3];
    };
    for (size_t i = at; i + 4 <= size; ++i) {
        if (bytes[i] != 0xFF || bytes[i + 1] < 0xE0)
            continue;
        const unsigned long header = headerAt(i);
        if (!IsValidMP3FrameHeader(header) || layerBits(header) != kLayer3)
            continue;
        const unsigned long length = MP3FrameLength(header);
        // A length of 0 means a frame that cannot be measured, so there is no place to look for
        // its successor.
        if (length < 4)
            continue;
        const size_t next = i + length;
        // A frame ending exactly with the data has no successor and is accepted by itself.
        // Otherwise the next header must be present; bitrate, padding and the protection bit are
        // left out of the comparison, so streams of variable bitrate pass.
        bool confirmed = next == size;
        if (!confirmed && next + 4 <= size) {
            const unsigned long second = headerAt(next);
            // The same version, layer and sample rate: a stream, not a chance.
            confirmed = IsValidMP3FrameHeader(second) && (second & 0xFFFE0C00ul) == (header & 0xFFFE0C00ul);
        }
        if (confirmed) {
            stream.clear();
            stream.seekg(start + std::streamoff(i));
            return true;
        }
    }
    rewind(stream, start);
    return false;
}

// Rounds any rate to one of the four an SWF format byte can name: 48000 becomes 44100, 32000
// becomes 22050, 12000 becomes 11025 and 8000 becomes 5500.
unsigned long flaSound::RateClass(unsigned long rate)
{
    if (rate > 33075)
        return 44100;
    if (rate >= 16358)
        return 22050;
    if (rate >= 8251)
        return 11025;
    return 5500;
}

// The two-bit code of a rate. The four values RateClass returns give 0 to 3, the inverse of the
// table in readFormat.
int flaSound::RateCode(unsigned long rate)
{
    if (rate <= 8250)
        return 0;
    if (rate <= 16537)
        return 1;
    if (rate <= 33075)
        return 2;
    return 3;
}

// Stores the rounded rate but marks the sound unsupported when rounding changed it. Of the nine
// MP3 rates, 44100, 22050 and 11025 stay as they are.
void flaSound::SetMP3SampleRate(unsigned long header)
{
    const unsigned long rate = MP3SampleRate(header);
    m_sampleRate = RateClass(rate);
    if (rate != m_sampleRate)
        m_supported = false;
}

// The argument is a byte count: this allocates the buffer that MP3RipInfo fills afterwards, so it
// has to run before the read. The sample count gets a fixed maximum.
void flaSound::SetMP3SampleCount(unsigned long bytes)
{
    m_samples.SetData(new unsigned char[bytes ? bytes : 1], uint32_t(bytes));
    m_sampleCount = 0x7FFFFFFF; // the exporter knows the duration
}

// Expects the stream at a frame header, where IsMP3 leaves it. size counts from the start of the
// stream, so what was skipped in front is subtracted: with a 267-byte tag in a file of 10000
// bytes, 9733 are kept.
bool flaSound::MP3RipInfo(std::istream& stream, unsigned long size)
{
    const std::streampos at = stream.tellg();
    char head[4];
    if (!stream.read(head, 4))
        return false;
    stream.seekg(at);
    const unsigned long header = ULong(head, false);
    m_format = MP3;
    m_formatCode = MP3;
    // Channel mode 3 is mono; the other three modes, joint stereo and dual channel among them,
    // carry two channels.
    m_channels = ((header >> 6) & 3) == 3 ? 1 : 2;
    const unsigned long bytes = size - static_cast<unsigned long>(at);
    SetMP3SampleCount(bytes);
    m_sampleSize = 16;
    SetMP3SampleRate(header);
    stream.read(reinterpret_cast<char*>(const_cast<unsigned char*>(m_samples.GetData())), std::streamsize(bytes));
    return true;
}

bool flaSound::RipInfoFromBytes(const char* bytes, unsigned long size)
{
    if (bytes == nullptr || size == 0)
        return false;
    // The tests run on a copy made with an explicit size, so zero bytes do not cut it short. A
    // failed test puts the stream back for the next. MP3 comes last because it searches all the
    // data and could find frames inside another container.
    std::istringstream stream(std::string(bytes, size));
    if (IsWAV(stream))
        return WAVRipInfo(stream);
    if (IsAIFF(stream))
        return AIFFRipInfo(stream);
    if (IsMP3(stream))
        return MP3RipInfo(stream, size);
    return false;
}

bool flaSound::RipInfo()
{
    if (!m_data)
        return false;
    unsigned long size = 0;
    const char* bytes = m_data->GetSoundDataPtr(size);
    if (bytes == nullptr)
        return false;
    const bool taken = RipInfoFromBytes(bytes, size);
    // Unlocking at this point is possible because the parsing worked on its own copy of the bytes.
    // A null pointer above returns without an unlock.
    m_data->UnlockData();
    return taken;
}

// ---------------------------------------------------------------- tags

void flaSound::readFormat(flaRead& reader)
{
    const uint32_t format = reader.GetBits(4);
    // The raw code is kept for values above 2, for which m_format stays as it was. The four fields
    // make up one byte: 0x2F is format 2, 44100 Hz, 16 bits and two channels.
    m_formatCode = uint8_t(format);
    if (format <= 2)
        m_format = static_cast<CompressFormat_e>(format);
    static const unsigned long rates[4] = {5500, 11025, 22050, 44100};
    m_sampleRate = rates[reader.GetBits(2)];
    m_sampleSize = reader.GetBits(1) ? 16 : 8;
    m_channels = static_cast<unsigned short>(reader.GetBits(1) + 1);
}

void flaSound::ReadSoundNotCompress(flaRead& reader)
{
    // Only the bytes the tag holds: a sample count in the header promises
    // nothing.
    uint32_t length = 0;
    unsigned char* data = restOfTag(reader, length);
    m_samples.SetData(data, length);
}

void flaSound::ReadSoundADPCM(flaRead& reader) { ReadSoundNotCompress(reader); }

void flaSound::ReadSoundMP3(flaRead& reader)
{
    // The signed seek count stands before the frames and is kept apart from them; DumpSoundMP3
    // writes it back in the same place.
    m_samples.seekSamples = reader.GetSWord();
    uint32_t length = 0;
    unsigned char* data = restOfTag(reader, length);
    m_samples.SetData(data, length);
}

void flaSound::ReadSoundFromFile(flaRead& reader)
{
    m_soundId = reader.GetWord();
    readFormat(reader);
    m_sampleCount = reader.GetDWord();
    switch (m_format) {
    case ADPCM:
        ReadSoundADPCM(reader);
        break;
    case MP3:
        ReadSoundMP3(reader);
        break;
    default:
        ReadSoundNotCompress(reader);
        break;
    }
}

// Both kinds of stream head are read alike, so the flag goes unused. The sample count is a 16-bit
// count per block here, not the 32-bit total of a sound definition, and the samples themselves
// arrive later in the stream blocks.
void flaSound::ReadSoundStreamFromFile(bool, flaRead& reader)
{
    m_streamed = true;
    m_playback = reader.GetByte();
    readFormat(reader);
    m_sampleCount = reader.GetWord();
}

// Returns a block the caller owns. The method changes nothing in the head, whose format decides
// whether sample count and seek count are split off first. An MP3 block shorter than those four
// bytes throws, and the block is freed before the exception goes on.
flaBuffer* flaSound::ReadSoundStreamBlockFromFile(flaRead& reader) const
{
    auto* block = new flaBuffer;
    try {
        if (m_format == MP3) {
            block->sampleCount = reader.GetWord();
            block->seekSamples = reader.GetSWord();
        }
        uint32_t length = 0;
        unsigned char* data = restOfTag(reader, length);
        block->SetData(data, length);
    } catch (...) {
        delete block;
        throw;
    }
    return block;
}

void flaSound::DumpSoundNotCompress(flaDump& dump) const { dump.ChunkDump(m_samples.GetData(), m_samples.GetLength()); }

void flaSound::DumpSoundADPCM(flaDump& dump) const { DumpSoundNotCompress(dump); }

void flaSound::DumpSoundMP3(flaDump& dump) const
{
    // Only a stream block has the sample count in front of the seek count; a sound definition has
    // its total in the tag's own header fields.
    if (m_streamed)
        dump.DataU16(static_cast<unsigned short>(m_samples.sampleCount));
    // 0 for a sound built from a file; a sound read from a movie keeps its own.
    dump.DataU16(static_cast<unsigned short>(m_samples.seekSamples));
    dump.ChunkDump(m_samples.GetData(), m_samples.GetLength());
}

// Writes the definition once, however many places refer to the sound; m_written turns later calls
// into no-ops. The long tag form is used in every case because the length is not known until the
// data is out.
void flaSound::DumpSoundInFile(flaDump& dump)
{
    if (m_written)
        return;
    m_written = true;
    dump.SetCostCode(m_costCode);
    dump.DataU16(static_cast<unsigned short>(14 << 6 | 0x3F));
    const int lengthAt = dump.GetCurrentPosition();
    dump.DataU32(0u);
    dump.DataU16(static_cast<unsigned short>(m_soundId));
    dump.UnsignedBits(uint32_t(m_format), 4);
    dump.UnsignedBits(uint32_t(RateCode(m_sampleRate)), 2);
    dump.Bit(m_sampleSize != 8);
    dump.Bit(m_channels > 1);
    dump.DataU32(uint32_t(m_sampleCount));
    switch (m_format) {
    case ADPCM:
        DumpSoundADPCM(dump);
        break;
    case MP3:
        DumpSoundMP3(dump);
        break;
    default:
        DumpSoundNotCompress(dump);
        break;
    }
    dump.WriteZeroToAlignBlock();
    // The length excludes the tag header and its own four bytes, hence the 4. 1000 bytes of
    // uncompressed data give 2 + 1 + 4 + 1000 = 1007. The alignment has to come first, so that the
    // position counts whole bytes.
    patch32(dump, lengthAt, uint32_t(dump.GetCurrentPosition() - lengthAt - 4));
    dump.SetCostCode(0);
}

// ---------------------------------------------------------------- stream

void flaStreamedSound::DumpHeader(flaDump& dump) const
{
    if (!IsActive())
        return;
    // Tag 45 in the short form; the 4 covers the two format bytes and the 16-bit sample count
    // below and must change with them.
    dump.DataU16(static_cast<unsigned short>(45 << 6 | 4));
    dump.DataU8(0x00); // playback fields: left to the player
    // ADPCM (1), 22 kHz (2), 16-bit (1), stereo (1).
    dump.DataU8(0x1B);
    dump.DataU16(m_samplesPerFrame);
}

void flaStreamedSound::DumpBlock(flaDump& dump, const flaBuffer& block) const
{
    // An empty block writes no tag at all. Otherwise the block's bytes follow the length directly,
    // and its sample and seek counts are not written, in keeping with the ADPCM format DumpHeader
    // announces.
    if (block.GetLength() == 0 || block.GetData() == nullptr)
        return;
    dump.DataU16(static_cast<unsigned short>(19 << 6 | 0x3F));
    dump.DataU32(block.GetLength());
    dump.ChunkDump(block.GetData(), block.GetLength());
}
