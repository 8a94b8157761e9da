#pragma once
// Grey images held as run-length rows: each row alternates runs of zero bytes
// (no data) with runs of literal bytes, starting with a zero run. A run's
// length is zero or more prefix bytes 240-255 (each adding (p - 240) * 240)
// and a final byte 0-239.
//
// BM_Quadtree::TileInfo lists the square tiles of a grey image that hold ink.

#include "bitmap/BM_PixelMap.h"
#include "core/geometry/UT_Rect.h"

#include <vector>

class BM_RLECompressedGray8Bitmap : public BM_Bitmap {
public:
    // The format code of run-length grey images.
    static constexpr uint32_t kFormat = 0x0F08;

    BM_RLECompressedGray8Bitmap();
    // Encodes the rows of a grey map (its annotations are carried over).
    explicit BM_RLECompressedGray8Bitmap(const BM_PixelMap<BM_PixelGray8>& source);
    BM_RLECompressedGray8Bitmap(const BM_RLECompressedGray8Bitmap& other);

    uint32_t GetPixelFormat() const override { return kFormat; }
    BM_Bitmap* Duplicate() const override { return new BM_RLECompressedGray8Bitmap(*this); }

    // Adopts encoded rows: bytes (new[], owned) holding the row streams and
    // any annotations after encodedSize; offsets, one per row from the top.
    void SetEncoded(unsigned char* bytes, unsigned size, unsigned encodedSize, unsigned width, unsigned height,
                    unsigned rowLength, std::vector<uint32_t> rowOffsets);

    unsigned GetRowLength() const { return m_rowLength; }
    const std::vector<uint32_t>& GetRowOffsets() const { return m_rowOffsets; }

    // Expands source into target (rebuilt to source's size), keeping the
    // annotations. Rows whose stream is damaged decode as far as it goes.
    static void Convert(BM_PixelMap<BM_PixelGray8>& target, const BM_RLECompressedGray8Bitmap& source);

private:
    uint32_t m_rowLength = 0;
    std::vector<uint32_t> m_rowOffsets;
};

// Decodes one row stream from input (never reading at or past inputEnd) into
// count bytes at out; a run that goes beyond count is clipped and bytes a
// short stream does not give stay as they were. Returns the input position
// after the consumed runs.
template <class OutIt>
const unsigned char* Sg_RleDecode(unsigned count, OutIt out, const unsigned char* input,
                                  const unsigned char* inputEnd)
{
    unsigned produced = 0;
    bool zeroRun = true;
    while (produced < count && input < inputEnd) {
        unsigned length = 0;
        while (input < inputEnd && *input >= 240)
            length += (*input++ - 240u) * 240u;
        if (input >= inputEnd)
            break;
        length += *input++;
        unsigned take = length < count - produced ? length : count - produced;
        if (zeroRun) {
            for (unsigned i = 0; i < take; ++i)
                *out++ = 0;
        } else {
            unsigned available = static_cast<unsigned>(inputEnd - input);
            unsigned copy = take < available ? take : available;
            for (unsigned i = 0; i < copy; ++i)
                *out++ = input[i];
            if (length > available) {
                produced += copy;
                input = inputEnd;
                break;
            }
            input += length;
        }
        produced += take;
        zeroRun = !zeroRun;
    }
    return input;
}

// Encodes one row of count bytes as a run-length stream.
std::vector<unsigned char> Sg_RleEncode(const unsigned char* row, unsigned count);

class BM_Quadtree {
public:
    // A square tile: its top-left corner and side in pixels of the image.
    struct Tile {
        UT_Point position;
        int side = 0;
        bool operator==(const Tile& o) const { return position == o.position && side == o.side; }
    };

    class TileInfo;

    class TileIterator {
    public:
        TileIterator(const TileInfo* info, size_t position) : m_info(info), m_position(position) {}
        bool operator!=(const TileIterator& other) const { return m_position != other.m_position; }
        bool operator==(const TileIterator& other) const { return m_position == other.m_position; }
        TileIterator& operator++();
        Tile operator*() const;

    private:
        const TileInfo* m_info;
        size_t m_position;
    };

    class TileInfo {
    public:
        TileInfo() = default;
        void InitWithBuffer(const unsigned char* bytes, int length);
        TileIterator TileBegin() const;
        TileIterator TileEnd() const { return TileIterator(this, m_bytes.size()); }
        const std::vector<unsigned char>& Bytes() const { return m_bytes; }

    private:
        friend class TileIterator;
        std::vector<unsigned char> m_bytes;
    };
};
