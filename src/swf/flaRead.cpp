/*
 * Reads SWF data from memory or a stream, inflating a compressed movie up front so that the
 * getters work on plain bytes. GetTag sets the bounds of the current tag, and the getters check
 * against limit() before they move m_position, throwing formatError when a value would not fit.
 * Bit fields share a partly used byte in m_bitBuffer, while the byte-wise getters first call
 * discardBits and go on at the next whole byte. For nested tags, EnterContainer and LeaveContainer
 * bracket the inner GetTag calls.
 */
#include "swf/flaRead.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <istream>

flaRead::flaRead(int length, const void* data)
{
    // A negative length counts as empty, and null data with a positive length leaves zero bytes.
    const size_t n = length > 0 ? size_t(length) : 0;
    m_data.assign(n, 0);
    if (data && n)
        std::memcpy(m_data.data(), data, n);
    // Set before Decompress, which returns early for uncompressed data and would otherwise leave
    // no bound for reads before the first tag.
    m_tagEnd = GetLength();
    Decompress();
}

// Wraps a copy of a single tag's body. Decompress is not called, so a body that happens to start
// with 'C' is taken as it is.
flaRead::flaRead(RawTag, const void* data, uint32_t length, float scale, uint16_t version)
    : m_version(version), m_scale(scale)
{
    m_data.assign(length, 0);
    if (data && length)
        std::memcpy(m_data.data(), data, length);
    m_tagEnd = length;
    m_tagLength = length;
}

flaRead::flaRead(std::istream& stream)
{
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    stream.seekg(0, std::ios::beg);
    // tellg gives -1 on failure. Sizes beyond 32 bits are refused because positions and tag ends
    // are held as uint32_t.
    if (size < 0 || uint64_t(size) > 0xFFFFFFFFull)
        throw formatError("SWF file cannot be measured");
    // Read in steps, so a stream that lies about its size allocates only
    // what it really delivers.
    const size_t chunk = 1 << 20;
    while (stream && m_data.size() < size_t(size)) {
        const size_t old = m_data.size();
        const size_t step = std::min(chunk, size_t(size) - old);
        m_data.resize(old + step);
        stream.read(reinterpret_cast<char*>(m_data.data() + old), std::streamsize(step));
        // Cuts the buffer back to what arrived, so a short read leaves no zero bytes at the end.
        m_data.resize(old + size_t(stream.gcount()));
        if (stream.gcount() == 0)
            break;
    }
    m_tagEnd = GetLength();
    Decompress();
}

void flaRead::Decompress()
{
    // Anything not starting with 'C', or with nothing after the 8-byte header, is kept unchanged.
    if (m_data.size() <= 8 || m_data[0] != 'C')
        return;
    const uint32_t stored = uint32_t(m_data[4]) | uint32_t(m_data[5]) << 8 | uint32_t(m_data[6]) << 16 |
                            uint32_t(m_data[7]) << 24;
    const uint64_t packed = m_data.size() - 8;
    // Bounds the claimed size by a fixed maximum and by a multiple of the packed size, so a tiny
    // input cannot demand a huge output.
    const uint64_t cap = std::min(kMaxInflated, packed * kMaxInflationRatio);
    if (stored < 8 || uint64_t(stored) - 8 > cap)
        throw dekompressError();
    const size_t body = size_t(stored) - 8;

    std::vector<unsigned char> out;
    // Reserves at most about 1 MiB on the strength of the claimed size; beyond that the vector
    // grows only with bytes really produced.
    out.reserve(std::min<size_t>(body, size_t(1) << 20) + 8);
    // The header is not compressed. It is rewritten as "FWS" with version and length kept, so the
    // buffer reads like an uncompressed movie.
    out.insert(out.end(), {'F', 'W', 'S', m_data[3], m_data[4], m_data[5], m_data[6], m_data[7]});

    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw dekompressError();
    zs.next_in = m_data.data() + 8;
    zs.avail_in = static_cast<uInt>(packed);
    unsigned char window[65536];
    int rc = Z_OK;
    bool tooLong = false;
    // inflate returns Z_OK while there is more to do. Truncated input ends the loop with an error
    // code, which the check after inflateEnd rejects.
    while (rc == Z_OK) {
        zs.next_out = window;
        zs.avail_out = sizeof window;
        rc = inflate(&zs, Z_NO_FLUSH);
        const size_t produced = sizeof window - zs.avail_out;
        if (out.size() - 8 + produced > body) {
            tooLong = true; // more than the file claims: refused before it grows further
            break;
        }
        out.insert(out.end(), window, window + produced);
    }
    // Comes before the check that throws, so zlib's state is released on failure too.
    inflateEnd(&zs);
    if (tooLong || rc != Z_STREAM_END || out.size() != size_t(stored))
        throw dekompressError();
    m_data.swap(out);
    m_position = 0;
    m_tagEnd = GetLength();
}

void flaRead::need(uint64_t bytes) const
{
    // Added in 64 bits, so a large count cannot wrap round and seem to fit.
    if (uint64_t(m_position) + bytes > uint64_t(limit()))
        throw formatError("SWF record reaches past its tag");
}

void flaRead::GetHeader(unsigned char out[8])
{
    GetNBytes(8, out);
}

// Reads a tag header and leaves the position at the body. 0x0243 is code 9 with length 3; a length
// of 0x3F means a 32-bit length follows. It does not skip the previous tag, so callers must finish
// that one or call SkipToTagEnd first.
int flaRead::GetTag()
{
    discardBits();
    // A tag header is read against the data (or the tag holding it), not the
    // previous tag.
    const uint32_t outer = m_containerEnd ? m_containerEnd : GetLength();
    m_tagEnd = outer;
    const unsigned short word = GetWord();
    const int code = word >> 6;
    uint32_t length = word & 0x3F;
    if (length == 0x3F)
        length = GetDWord();
    m_tagStart = m_position;
    m_tagLength = length;
    const uint64_t end = uint64_t(m_position) + length;
    if (end > outer)
        throw formatError("SWF tag reaches past the end of the data");
    m_tagEnd = static_cast<uint32_t>(end);
    return code;
}

// Call it after the container's own GetTag and before the first inner one: the current tag's end
// becomes the limit for inner tags. The returned state holds the outer limit as well, so
// containers can nest.
flaRead::Container flaRead::EnterContainer()
{
    const Container saved{m_tagStart, m_tagEnd, m_tagLength, m_containerEnd};
    m_containerEnd = m_tagEnd;
    return saved;
}

// Restores the bounds but not the position; SkipToTagEnd then moves past whatever is left of the
// container.
void flaRead::LeaveContainer(const Container& container)
{
    discardBits();
    m_tagStart = container.start;
    m_tagEnd = container.end;
    m_tagLength = container.length;
    m_containerEnd = container.outer;
}

void flaRead::SkipToTagEnd()
{
    discardBits();
    // The maximum keeps a position already past the tag's end from moving back.
    m_position = std::max(m_position, m_tagEnd);
}

uint32_t flaRead::getBitsAcross(long n)
{
    if (n < 0 || n > 32)
        throw formatError("SWF bit field wider than 32 bits");
    // As many bits at a time as the current byte holds.
    uint32_t value = 0;
    while (n > 0) {
        if (m_bitCount == 0) {
            need(1);
            m_bitBuffer = m_data[m_position++];
            m_bitCount = 8;
        }
        const int take = n < m_bitCount ? int(n) : m_bitCount;
        m_bitCount -= take;
        // Bits come from the top of each byte down. From 0xB4 (10110100) a 5-bit read gives 10110
        // = 22 and leaves 100; a following 6-bit read takes those three and then the top three of
        // the next byte.
        value = (value << take) | ((m_bitBuffer >> m_bitCount) & ((1u << take) - 1u));
        n -= take;
    }
    return value;
}

unsigned char flaRead::GetByte()
{
    discardBits();
    need(1);
    return m_data[m_position++];
}

unsigned short flaRead::GetWord()
{
    discardBits();
    need(2);
    const unsigned short v = static_cast<unsigned short>(m_data[m_position] | m_data[m_position + 1] << 8);
    m_position += 2;
    return v;
}

short flaRead::GetSWord()
{
    return static_cast<short>(GetWord());
}

uint32_t flaRead::GetDWord()
{
    discardBits();
    need(4);
    const unsigned char* p = m_data.data() + m_position;
    m_position += 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Returns a pointer into the reader's own buffer, not a copy, so it must not be used after the
// reader is gone.
const char* flaRead::GetString()
{
    discardBits();
    const unsigned char* begin = m_data.data() + m_position;
    // Never before begin, even if the position lies past the limit; the search range is then empty
    // and the call throws.
    const unsigned char* end = m_data.data() + std::max(limit(), m_position);
    const unsigned char* nul = std::find(begin, end, 0);
    if (nul == end)
        throw formatError("SWF string does not end inside its tag");
    m_position += static_cast<uint32_t>(nul - begin) + 1;
    return reinterpret_cast<const char*>(begin);
}

void flaRead::GetNBytes(int n, void* out)
{
    discardBits();
    if (n < 0)
        throw formatError("negative SWF byte count");
    need(uint64_t(n));
    if (n > 0)
        std::memcpy(out, m_data.data() + m_position, size_t(n));
    m_position += uint32_t(n);
}

uint32_t flaRead::GetColor(bool withAlpha)
{
    discardBits();
    need(withAlpha ? 4 : 3);
    const uint32_t r = m_data[m_position], g = m_data[m_position + 1], b = m_data[m_position + 2];
    const uint32_t a = withAlpha ? m_data[m_position + 3] : 255u;
    m_position += withAlpha ? 4 : 3;
    // Red ends up in the lowest byte: FF 80 00 without alpha gives 0xFF0080FF.
    return a << 24 | b << 16 | g << 8 | r;
}

void flaRead::GetRect(SRECT* rect)
{
    discardBits();
    // One 5-bit width serves all four values, which are packed without padding, both x before both
    // y.
    const int n = static_cast<int>(GetBits(5));
    rect->xmin = GetSBits(n);
    rect->xmax = GetSBits(n);
    rect->ymin = GetSBits(n);
    rect->ymax = GetSBits(n);
}

void flaRead::GetMatrix(MATRIX* matrix)
{
    discardBits();
    if (GetBits(1)) {
        const int n = static_cast<int>(GetBits(5));
        matrix->scaleX = GetSBits(n);
        matrix->scaleY = GetSBits(n);
    } else {
        // 1.0 in 16.16 fixed point, so a matrix without a scale part leaves sizes unchanged.
        matrix->scaleX = matrix->scaleY = 0x10000;
    }
    if (GetBits(1)) {
        const int n = static_cast<int>(GetBits(5));
        matrix->rotateSkew0 = GetSBits(n);
        matrix->rotateSkew1 = GetSBits(n);
    } else {
        matrix->rotateSkew0 = matrix->rotateSkew1 = 0;
    }
    const int n = static_cast<int>(GetBits(5));
    matrix->translateX = GetSBits(n);
    matrix->translateY = GetSBits(n);
}

void flaRead::GetCxform(CXFORM* cxform, bool withAlpha, bool& hasMult, bool& hasAdd)
{
    discardBits();
    // The add flag is stored before the mult flag, yet the mult values come before the add values;
    // swapping either order would misread the bits.
    hasAdd = GetBits(1) != 0;
    hasMult = GetBits(1) != 0;
    const int n = static_cast<int>(GetBits(4));
    const int count = withAlpha ? 4 : 3;
    for (int i = 0; i < 4; ++i)
        cxform->mult[i] = hasMult && i < count ? GetSBits(n) : 256;
    for (int i = 0; i < 4; ++i)
        cxform->add[i] = hasAdd && i < count ? GetSBits(n) : 0;
}

uint32_t flaRead::RestOfTagLength() const
{
    // Gives 0 when the position is at or past the limit, where the unsigned subtraction would
    // wrap.
    return m_position < limit() ? limit() - m_position : 0;
}

// The buffer must hold RestOfTagLength() bytes. With a null pointer the bytes are skipped.
void flaRead::ReadRestOfTagData(void* out)
{
    discardBits();
    const uint32_t n = RestOfTagLength();
    if (n && out)
        std::memcpy(out, m_data.data() + m_position, n);
    m_position += n;
}
