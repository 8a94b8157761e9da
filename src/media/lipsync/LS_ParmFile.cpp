/*
 * Converts parameter data and 8000 Hz speech between memory and byte strings. WriteParmFile and
 * ReadParmFile use a 12-byte big-endian header followed by the frames, turned value by value in
 * units of 2 or 4 bytes; shortValues picks the unit for both, which keeps them inverse to each
 * other. The wave pair works on little-endian RIFF data and handles one layout, 16-bit mono PCM.
 * The block ReadParmFile allocates belongs to df, and SpClose releases it.
 */
#include "media/lipsync/LS_ParmFile.h"

#include <cstdint>
#include <cstring>

namespace lipsync {

namespace {

void put32be(std::string& s, std::uint32_t v)
{
    // Shifts act on the value, not on its bytes in memory, so the output is the same on any host.
    for (int i = 3; i >= 0; --i)
        s.push_back(char((v >> (8 * i)) & 0xff));
}

void put16be(std::string& s, std::uint16_t v)
{
    s.push_back(char(v >> 8));
    s.push_back(char(v & 0xff));
}

std::uint32_t get32be(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint16_t get16be(const unsigned char* p)
{
    return std::uint16_t(p[0] << 8 | p[1]);
}

std::uint32_t get32le(const unsigned char* p)
{
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

std::uint16_t get16le(const unsigned char* p)
{
    return std::uint16_t(p[1] << 8 | p[0]);
}

bool shortValues(short kind)
{
    // Must agree with SampNComp, which counts 2 bytes per component for the same two kinds.
    return (kind & BASEMASK) == WAVEFORM || (kind & BASEMASK) == IREFC;
}

} // namespace

std::string WriteParmFile(const DataFile& df)
{
    std::string s;
    const long bytes = long(df.nSamples) * df.sampSize;
    s.reserve(std::size_t(12 + (bytes > 0 ? bytes : 0)));
    // hdrSize and format are not stored; ReadParmFile sets them to 12 and 2.
    put32be(s, std::uint32_t(df.nSamples));
    put32be(s, std::uint32_t(df.sampPeriod));
    put16be(s, std::uint16_t(df.sampSize));
    put16be(s, std::uint16_t(df.parmKind));
    const unsigned char* p = df.data;
    if (shortValues(df.parmKind)) {
        for (long i = 0; i + 1 < bytes; i += 2) {
            std::uint16_t v;
            std::memcpy(&v, p + i, 2);
            put16be(s, v);
        }
    } else {
        // The float's bits pass through an integer unchanged. An incomplete value at the end would
        // not be written.
        for (long i = 0; i + 3 < bytes; i += 4) {
            std::uint32_t v;
            std::memcpy(&v, p + i, 4);
            put32be(s, v);
        }
    }
    return s;
}

void ReadParmFile(const std::string& bytes, DataFile* df)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // Has to precede the header reads, and it keeps the size() - 12 below from wrapping.
    if (bytes.size() < 12)
        Error(19, "GetHMMHeaderInfo: Bad Numbers in HMM format header");
    const std::int32_t nSamples = std::int32_t(get32be(p));
    const std::int32_t period = std::int32_t(get32be(p + 4));
    const std::int16_t size = std::int16_t(get16be(p + 8));
    const std::int16_t kind = std::int16_t(get16be(p + 10));
    const bool shorts = shortValues(kind);
    // The limits are those of SpOp, with one more: a frame must hold whole values, so that the
    // copy loops end exactly at need.
    if (size <= 0 || nSamples < 0 || (kind & 0x8000) || (kind & BASEMASK) > 8 || period <= 0 ||
        period > 1000000 || (size % (shorts ? 2 : 4)) != 0)
        Error(19, "GetHMMHeaderInfo: Bad Numbers in HMM format header");
    const unsigned long need = (unsigned long)nSamples * (unsigned long)size;
    // 100 frames of 36 bytes need 3600 bytes, hence a file of at least 3612. Bytes beyond that are
    // ignored.
    if (need > bytes.size() - 12)
        Error(19, "LoadData: Header needs %ld bytes of data, the file holds %ld", long(need),
              long(bytes.size() - 12));
    df->nSamples = nSamples;
    df->sampPeriod = period;
    df->sampSize = size;
    df->hdrSize = 12;
    df->format = 2;
    df->parmKind = kind;
    df->data = static_cast<unsigned char*>(ArenaCalloc(need > 0 ? need : 1, 1));
    if (!df->data)
        Error(2, "LoadData: Cannot allocate memory for file data");
    // Zero for a file without frames, although one byte is allocated, so a later PutSample grows
    // the block.
    df->dataSize = std::int32_t(need);
    const unsigned char* src = p + 12;
    if (shorts) {
        for (unsigned long i = 0; i < need; i += 2) {
            const std::uint16_t v = get16be(src + i);
            std::memcpy(df->data + i, &v, 2);
        }
    } else {
        for (unsigned long i = 0; i < need; i += 4) {
            // The value is assembled in host order and stored bit for bit, so no float conversion
            // takes place.
            const std::uint32_t v = get32be(src + i);
            std::memcpy(df->data + i, &v, 4);
        }
    }
}

std::vector<short> ReadWave8k(const std::string& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    if (n < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        Error(999, "SpOpen: No Convertor for format %s", "(not a RIFF WAVE file)");
    bool haveFormat = false;
    std::vector<short> samples;
    std::size_t at = 12;
    // A chunk header takes 8 bytes; with that much left, n - body cannot wrap.
    while (at + 8 <= n) {
        const unsigned char* chunk = p + at;
        const std::uint32_t len = get32le(chunk + 4);
        const std::size_t body = at + 8;
        const std::size_t avail = n - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below reach up to byte 16 of the chunk body; a longer format chunk
            // is accepted and its rest skipped.
            if (len < 16 || len > avail)
                Error(999, "SpOpen: No Convertor for format %s", "(damaged format chunk)");
            const unsigned char* f = p + body;
            const unsigned format = get16le(f), channels = get16le(f + 2), bits = get16le(f + 14);
            const std::uint32_t rate = get32le(f + 4);
            if (format != 1 || channels != 1 || rate != 8000 || bits != 16)
                Error(999, "SpOpen: No Convertor for format %s", "(not 16-bit mono PCM at 8000 Hz)");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                Error(999, "SpOpen: No Convertor for format %s", "(data before the format chunk)");
            // A data chunk whose length runs past the end (a stream cut
            // short) gives what the file holds.
            const std::size_t take = (len < avail ? len : avail) / 2;
            // An odd last byte is dropped: 7 bytes give 3 samples. The first data chunk ends the
            // search, and an empty one gives no samples.
            samples.resize(take);
            for (std::size_t i = 0; i < take; ++i)
                samples[i] = short(get16le(p + body + 2 * i));
            return samples;
        }
        if (len > avail)
            break;
        // Chunks start at even offsets, so a body of 5 bytes takes up 6. A 16-byte format chunk at
        // 12 puts the next chunk at 20 + 16 = 36.
        at = body + len + (len & 1);
    }
    Error(999, "SpOpen: No Convertor for format %s", "(no data chunk)");
    return samples;
}

std::string WriteWave8k(const std::vector<short>& samples)
{
    std::string s;
    auto le32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s.push_back(char((v >> (8 * i)) & 0xff));
    };
    auto le16 = [&](std::uint16_t v) {
        s.push_back(char(v & 0xff));
        s.push_back(char(v >> 8));
    };
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    s += "RIFF";
    // Counts what follows this field: 4 for WAVE, 24 for the format chunk and 8 for the data
    // header. 100 samples give 200 data bytes, 236 here and a file of 244.
    le32(36 + dataBytes);
    s += "WAVEfmt ";
    le32(16);
    le16(1);
    le16(1);
    le32(8000);
    // Bytes per second: 8000 samples of 2 bytes.
    le32(16000);
    le16(2);
    le16(16);
    s += "data";
    le32(dataBytes);
    for (short v : samples)
        le16(std::uint16_t(v));
    return s;
}

} // namespace lipsync
