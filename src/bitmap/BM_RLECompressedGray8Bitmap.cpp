/*
 * Packs 8-bit grey rows into zero and literal runs, expands them again, and reads the stored list
 * of square tiles that goes with such images. The encoding constructor runs each source row
 * through Sg_RleEncode, notes where its stream starts, puts the annotations behind the last stream
 * and hands the block to SetEncoded. Convert goes the other way, using the row offsets to find
 * each stream and m_pixelDataSize as the point where streams end and annotations begin. The
 * quadtree part is independent of this and only walks a byte list.
 */
#include "bitmap/BM_RLECompressedGray8Bitmap.h"

#include <climits>
#include <limits>
#include <new>

namespace {
// For 4000 this writes 255 (3600, leaving 400), then 241 (240, leaving 160), then 160. After the
// loop the length is below 3600, so the second prefix is at most 254 and the last byte stays below
// 240, which is how a decoder tells it from a prefix.
void appendLength(std::vector<unsigned char>& out, unsigned length)
{
    // Prefix bytes of 255 add 15 * 240 each; one more prefix takes the rest
    // of the multiple of 240; the final byte holds the remainder.
    while (length >= 15u * 240u) {
        out.push_back(255);
        length -= 15u * 240u;
    }
    if (length >= 240u)
        out.push_back(static_cast<unsigned char>(240u + length / 240u));
    out.push_back(static_cast<unsigned char>(length % 240u));
}
} // namespace

// The row 0 0 5 7 0 becomes the bytes 2, 2, 5, 7, 1. A row that starts with ink still gets a zero
// run of length 0 first, because the decoder tells the two kinds of run apart only by their turn.
std::vector<unsigned char> Sg_RleEncode(const unsigned char* row, unsigned count)
{
    std::vector<unsigned char> out;
    unsigned x = 0;
    while (x < count) {
        unsigned zeros = 0;
        while (x + zeros < count && row[x + zeros] == 0)
            ++zeros;
        appendLength(out, zeros);
        x += zeros;
        // Stopping here keeps an empty literal run from being written after zeros that reach the
        // end of the row.
        if (x >= count)
            break;
        unsigned literal = 0;
        while (x + literal < count && row[x + literal] != 0)
            ++literal;
        appendLength(out, literal);
        out.insert(out.end(), row + x, row + x + literal);
        x += literal;
    }
    // An empty row still gets one length byte, so no row stream is ever empty.
    if (count == 0)
        appendLength(out, 0);
    return out;
}

BM_RLECompressedGray8Bitmap::BM_RLECompressedGray8Bitmap() : BM_Bitmap(true, false) {}

BM_RLECompressedGray8Bitmap::BM_RLECompressedGray8Bitmap(const BM_PixelMap<BM_PixelGray8>& source)
    : BM_Bitmap(true, false)
{
    const unsigned width = source.GetWidth();
    const unsigned height = source.GetHeight();
    std::vector<unsigned char> encoded;
    std::vector<uint32_t> offsets;
    offsets.reserve(height);
    std::vector<unsigned char> annotations;
    {
        BM_BufferRef ref;
        const unsigned char* data = source.GetConstData(ref);
        // Without pixel data no offsets are collected; SetEncoded then fills them in, and all the
        // rows expand to zeros.
        if (data) {
            for (unsigned y = 0; y < height; ++y) {
                // Offsets are stored in 32 bits, so the size is tested before the cast can cut it.
                if (encoded.size() > std::numeric_limits<uint32_t>::max())
                    throw std::bad_alloc();
                offsets.push_back(static_cast<uint32_t>(encoded.size()));
                std::vector<unsigned char> row =
                    Sg_RleEncode(data + static_cast<size_t>(y) * source.GetRowBytes(), width);
                encoded.insert(encoded.end(), row.begin(), row.end());
            }
            if (source.GetSize() > source.GetPixelDataSize())
                annotations.assign(data + source.GetPixelDataSize(), data + source.GetSize());
        }
    }
    size_t total = encoded.size() + annotations.size();
    if (total > std::numeric_limits<uint32_t>::max())
        throw std::bad_alloc();
    unsigned char* bytes = total ? new unsigned char[total] : nullptr;
    if (!encoded.empty())
        std::memcpy(bytes, encoded.data(), encoded.size());
    if (!annotations.empty())
        std::memcpy(bytes + encoded.size(), annotations.data(), annotations.size());
    // The new bitmap takes over bytes here. The encoded size is passed apart from the total
    // because it marks where the annotations start.
    SetEncoded(bytes, static_cast<unsigned>(total), static_cast<unsigned>(encoded.size()), width, height, width,
               std::move(offsets));
}

BM_RLECompressedGray8Bitmap::BM_RLECompressedGray8Bitmap(const BM_RLECompressedGray8Bitmap& other)
    : BM_Bitmap(true, false)
{
    BM_Bitmap::operator=(other);
    // Unlike pixel maps, the encoded rows keep their annotation chain.
    m_pixelDataSize = other.m_pixelDataSize <= m_totalSize ? other.m_pixelDataSize : m_totalSize;
    m_rowLength = other.m_rowLength;
    m_rowOffsets = other.m_rowOffsets;
}

void BM_RLECompressedGray8Bitmap::SetEncoded(unsigned char* bytes, unsigned size, unsigned encodedSize,
                                             unsigned width, unsigned height, unsigned rowLength,
                                             std::vector<uint32_t> rowOffsets)
{
    Set(bytes, size, width, height, true, m_buffer.IsPersistent());
    // This has to be set before the offsets are resized below, which use it as their fill value.
    m_pixelDataSize = encodedSize <= size ? encodedSize : size;
    m_rowLength = rowLength < width ? width : rowLength;
    m_rowOffsets = std::move(rowOffsets);
    // Rows without an offset get the end of the streams, which Convert takes as no data and leaves
    // zero. Surplus offsets are dropped.
    m_rowOffsets.resize(height, m_pixelDataSize);
}

void BM_RLECompressedGray8Bitmap::Convert(BM_PixelMap<BM_PixelGray8>& target,
                                          const BM_RLECompressedGray8Bitmap& source)
{
    const unsigned width = source.GetWidth();
    const unsigned height = source.GetHeight();
    target.Reconstruct(width, height);
    {
        BM_BufferRef ref;
        const BM_Bitmap::AnnotationData_t* end = source.AnnotationEnd(ref);
        for (const BM_Bitmap::AnnotationData_t* r = source.AnnotationBegin(ref); r && r != end;
             r = source.AnnotationNext(r, ref)) {
            // Copy the record before appending: it lives in the source buffer.
            std::vector<unsigned char> copy(r->bytes, r->bytes + r->Size());
            target.AppendAnnotation(reinterpret_cast<const BM_Bitmap::AnnotationData_t*>(copy.data()));
        }
    }
    // One buffer serves all rows. It holds the longer of row length and width, but only width
    // bytes of it reach the target.
    std::vector<unsigned char> row(source.m_rowLength > width ? source.m_rowLength : width, 0);
    BM_BufferRef sref, tref;
    target.GetRef(tref, true);
    const unsigned char* in = source.GetConstData(sref);
    unsigned char* out = target.GetData(tref);
    if (!in || !out)
        return;
    // The limit is the end of the streams, not of the whole buffer, so a damaged row cannot take
    // annotation bytes for pixels.
    const unsigned char* inEnd = in + source.m_pixelDataSize;
    for (unsigned y = 0; y < height && y < source.m_rowOffsets.size(); ++y) {
        uint32_t offset = source.m_rowOffsets[y];
        // The decoder leaves bytes untouched when a stream is short, so without this fill the
        // previous row would show through.
        std::fill(row.begin(), row.end(), 0);
        if (offset < source.m_pixelDataSize)
            Sg_RleDecode(static_cast<unsigned>(row.size()), row.begin(), in + offset, inEnd);
        std::memcpy(out + static_cast<size_t>(y) * target.GetRowBytes(), row.data(), width);
    }
}

// The bytes are one size exponent followed by records of five: level, column low and high, row low
// and high. A level of 255 ends the list. The buffer is copied, and null or a length of zero or
// less empties the list.
void BM_Quadtree::TileInfo::InitWithBuffer(const unsigned char* bytes, int length)
{
    if (!bytes || length <= 0) {
        m_bytes.clear();
        return;
    }
    m_bytes.assign(bytes, bytes + length);
}

BM_Quadtree::TileIterator BM_Quadtree::TileInfo::TileBegin() const
{
    if (m_bytes.size() <= 1 || m_bytes[1] == 255)
        return TileEnd();
    return TileIterator(this, 1);
}

BM_Quadtree::TileIterator& BM_Quadtree::TileIterator::operator++()
{
    const std::vector<unsigned char>& b = m_info->m_bytes;
    if (m_position >= b.size())
        return *this;
    m_position += 5;
    // Jumping to the size makes the iterator equal to TileEnd, both at the 255 mark and when the
    // bytes run out, so a loop using != stops.
    if (m_position >= b.size() || b[m_position] == 255)
        m_position = b.size();
    return *this;
}

BM_Quadtree::Tile BM_Quadtree::TileIterator::operator*() const
{
    const std::vector<unsigned char>& b = m_info->m_bytes;
    Tile t;
    // A last record with fewer than five bytes can still be reached by the iterator; it yields a
    // default tile with side 0.
    if (b.empty() || m_position >= b.size() || b.size() - m_position < 5 || b[m_position] == 255)
        return t;
    unsigned L = b[0];
    unsigned level = b[m_position];
    unsigned column = b[m_position + 1] | (b[m_position + 2] << 8);
    unsigned row = b[m_position + 3] | (b[m_position + 4] << 8);
    // Sizes are clamped to int: the bytes come from stored data.
    long long base = L >= 31 ? (1LL << 31) - 2 : (1LL << L) - 2;
    long long side = base;
    // With L = 7 the base is 126. A record with level 5 and column 3 gives shift -2, so side 126
    // >> 2 = 31 and x = 3 * 126 = 378: the position is scaled by the base, not by the side.
    int shift = static_cast<int>(level) - static_cast<int>(L);
    if (shift >= 0)
        side = shift >= 31 ? LLONG_MAX / 4 : base << shift;
    else
        side = -shift >= 63 ? 0 : base >> -shift;
    auto clamp = [](long long v) { return v > INT_MAX ? INT_MAX : static_cast<int>(v); };
    t.position = UT_Point(clamp(static_cast<long long>(column) * base), clamp(static_cast<long long>(row) * base));
    t.side = clamp(side);
    return t;
}
