#include "swf/flaBitmaps.h"

#include "swf/flaDump.h"
#include "swf/flaMovie.h"
#include "swf/flaRead.h"

#include <zlib.h>

#include <cstring>

// ---------------------------------------------------------------- JPEG

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

// Tag data may hold the encoding tables as a stream of their own (start,
// tables, end) right before the image's stream; writers such as ffmpeg's
// leave that first stream empty (FF D8 FF D9). Decoders take one stream, so
// the position of the tables stream's end marker when the image's start
// marker follows it; kNone when the data is one stream. Walks the marker
// segments, never the image data.
uint32_t tablesStreamEnd(const unsigned char* data, uint32_t length)
{
    if (length < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return kNone;
    uint32_t p = 2;
    while (uint64_t(p) + 4 <= length) {
        if (data[p] != 0xFF)
            return kNone;
        const unsigned char marker = data[p + 1];
        if (marker == 0xFF) { // fill byte
            ++p;
            continue;
        }
        if (marker == 0xD9)
            return data[p + 2] == 0xFF && data[p + 3] == 0xD8 ? p : kNone;
        if (marker == 0xDA || marker == 0xD8)
            return kNone; // the image itself begins: one stream
        const uint32_t segment = uint32_t(data[p + 2]) << 8 | data[p + 3];
        if (segment < 2)
            return kNone;
        p += 2 + segment;
    }
    return kNone;
}

// The stream of `data` as one JPEG stream: an empty tables stream is
// skipped, a full one joined to the image's stream (an owned copy).
void setStream(flaBitsJpegBase::JPEGData& out, const unsigned char* data, uint32_t length)
{
    const uint32_t end = tablesStreamEnd(data, length);
    if (end == kNone) {
        out.jpeg = data;
        out.jpegLength = length;
    } else if (end == 2) {
        out.jpeg = data + 4;
        out.jpegLength = length - 4;
    } else {
        auto* joined = new unsigned char[length - 4];
        std::memcpy(joined, data, end);
        std::memcpy(joined + end, data + end + 4, length - end - 4);
        out.jpeg = joined;
        out.jpegLength = length - 4;
        out.owned = true;
    }
}

} // namespace

void flaBitsJpegBase::JPEGData::Release()
{
    if (owned)
        delete[] jpeg;
    owned = false;
    jpeg = nullptr;
    jpegLength = 0;
    alpha = nullptr;
    alphaLength = 0;
}

flaBitsJpegBase::flaBitsJpegBase(unsigned int costCode, char* data, unsigned int length)
    : m_length(data ? length : 0), m_data(reinterpret_cast<unsigned char*>(data))
{
    m_costCode = costCode;
}

flaBitsJpegBase::~flaBitsJpegBase()
{
    delete[] m_data;
}

void flaBitsJpegBase::ReadFromFile(flaRead& reader)
{
    m_id = reader.GetWord();
    const uint32_t n = reader.RestOfTagLength();
    delete[] m_data;
    m_data = new unsigned char[n ? n : 1];
    reader.ReadRestOfTagData(m_data);
    m_length = n;
}

void flaBitsJpegBase::DumpInFileBase(flaDump& dump, unsigned short headerWord) const
{
    dump.SetCostCode(m_costCode);
    dump.DataU16(headerWord);
    dump.DataU32(m_length + 2);
    dump.DataU16(static_cast<unsigned short>(m_id));
    if (m_length)
        dump.ChunkDump(m_data, m_length);
    dump.SetCostCode(0);
}

bool flaBitsJpeg::InitJpegData(JPEGData& data) const
{
    data.Release();
    const int tables = m_movie ? m_movie->JPEGCopyTableSize() : 0;
    // Without tables the stream cannot be decoded; nor without its own marker.
    if (tables <= 0 || m_length < 2)
        return false;
    const uint32_t n = uint32_t(tables) + (m_length - 2);
    auto* stream = new unsigned char[n ? n : 1];
    m_movie->JPEGCopyTable(stream);
    std::memcpy(stream + tables, m_data + 2, m_length - 2);
    data.jpeg = stream;
    data.jpegLength = n;
    data.owned = true;
    return true;
}

bool flaBitsJpeg2::InitJpegData(JPEGData& data) const
{
    data.Release();
    static const unsigned char marker[4] = {0xFF, 0xD9, 0xFF, 0xD8};
    if (m_data == nullptr)
        return false;
    const bool prefixed = m_length >= 4 && std::memcmp(m_data, marker, 4) == 0;
    if (prefixed) {
        data.jpeg = m_data + 4;
        data.jpegLength = m_length - 4;
    } else {
        setStream(data, m_data, m_length);
    }
    return true;
}

flaBitsJpeg2* flaBitsJpeg2::FromJpeg(unsigned int costCode, const unsigned char* jpeg, uint32_t length)
{
    auto* data = new char[size_t(length) + 4];
    const char marker[4] = {char(0xFF), char(0xD9), char(0xFF), char(0xD8)};
    std::memcpy(data, marker, 4);
    if (length)
        std::memcpy(data + 4, jpeg, length);
    return new flaBitsJpeg2(costCode, data, length + 4);
}

bool flaBitsJpeg3::InitJpegData(JPEGData& data) const
{
    data.Release();
    if (m_data == nullptr || m_length < 4)
        return false;
    const uint32_t n = uint32_t(m_data[0]) | uint32_t(m_data[1]) << 8 | uint32_t(m_data[2]) << 16 |
                       uint32_t(m_data[3]) << 24;
    if (n > m_length - 4)
        return false;
    setStream(data, m_data + 4, n);
    const uint32_t rest = m_length - 4 - n;
    data.alpha = rest ? m_data + 4 + n : nullptr;
    data.alphaLength = rest;
    return true;
}

flaBitsJpeg3* flaBitsJpeg3::FromJpeg(unsigned int costCode, const unsigned char* jpeg, uint32_t length,
                                     const unsigned char* alpha, uint32_t pixelCount)
{
    uLongf packed = compressBound(pixelCount);
    std::vector<unsigned char> alphaData(packed);
    if (compress(alphaData.data(), &packed, alpha, pixelCount) != Z_OK)
        return nullptr;
    const uint64_t total = 4 + uint64_t(length) + packed;
    if (total > 0xFFFFFFF0u)
        return nullptr;
    auto* data = new char[total];
    for (int i = 0; i < 4; ++i)
        data[i] = char(length >> (8 * i));
    if (length)
        std::memcpy(data + 4, jpeg, length);
    std::memcpy(data + 4 + length, alphaData.data(), packed);
    return new flaBitsJpeg3(costCode, data, uint32_t(total));
}

// ---------------------------------------------------------------- lossless

void flaBitsLosslessBase::ReadFromFile(flaRead& reader)
{
    m_id = reader.GetWord();
    m_format = reader.GetByte();
    m_width = reader.GetWord();
    m_height = reader.GetWord();
    m_count = m_format == 3 ? uint32_t(reader.GetByte()) + 1 : 1;
    const uint32_t n = reader.RestOfTagLength();
    delete[] m_data;
    m_data = new unsigned char[n ? n : 1];
    reader.ReadRestOfTagData(m_data);
    m_length = n;
}

void flaBitsLosslessBase::SetBitmap(unsigned char format, uint16_t width, uint16_t height, uint32_t colourCount,
                                    unsigned char* data, uint32_t length)
{
    if (data != m_data)
        delete[] m_data;
    m_format = format;
    m_width = width;
    m_height = height;
    // A colour table holds 1 to 256 entries.
    m_count = format == 3 ? (colourCount < 1 ? 1 : colourCount > 256 ? 256 : colourCount) : 1;
    m_data = data;
    m_length = data ? length : 0;
}

void flaBitsLosslessBase::dump(flaDump& dump, unsigned short headerWord) const
{
    dump.SetCostCode(m_costCode);
    dump.DataU16(headerWord);
    dump.DataU32(m_length + 7 + (m_format == 3 ? 1 : 0));
    dump.DataU16(static_cast<unsigned short>(m_id));
    dump.DataU8(m_format);
    dump.DataU16(m_width);
    dump.DataU16(m_height);
    if (m_format == 3)
        dump.DataU8(static_cast<unsigned char>(m_count - 1));
    if (m_length)
        dump.ChunkDump(m_data, m_length);
    dump.SetCostCode(0);
}

// ---------------------------------------------------------------- container

flaJPEGContainer::~flaJPEGContainer()
{
    for (flaBitsJpegBase* bitmap : *this)
        delete bitmap;
}

flaBitsJpegBase* flaJPEGContainer::Find(unsigned int id) const
{
    for (flaBitsJpegBase* bitmap : *this)
        if (bitmap->GetId() >= 0 && unsigned(bitmap->GetId()) == id)
            return bitmap;
    return nullptr;
}
