#pragma once
// One concrete bitmap class per pixel type: rows of pixels of type P, padded
// as BM_RowBytes says.

#include "bitmap/BM_Bitmap.h"
#include "bitmap/BM_PixelOps.h"

#include <cstring>
#include <new>

template <class P>
class BM_PixelMap : public BM_UncompressedBitmap {
public:
    using Pixel = P;

    // Owner and persistent flags of the buffer's cacheable pointer.
    struct OwnerPersData {
        OwnerPersData(bool owner = true, bool persistent = false) : first(owner), second(persistent) {}
        OwnerPersData(int owner) : first(owner != 0), second(false) {}
        bool first;
        bool second;
    };

    static constexpr uint32_t RowBytesFor(uint32_t width) { return BM_RowBytes(P::kBits, width); }

    BM_PixelMap(unsigned width, unsigned height, OwnerPersData flags = OwnerPersData())
        : BM_UncompressedBitmap(checkedSize(width, height), width, height, flags.first, flags.second)
    {
        m_rowBytes = static_cast<uint32_t>(RowBytesFor64(width));
    }
    explicit BM_PixelMap(OwnerPersData flags) : BM_UncompressedBitmap(flags.first, flags.second) {}
    BM_PixelMap() : BM_UncompressedBitmap(true, false) {}
    BM_PixelMap(const BM_PixelMap& other) : BM_UncompressedBitmap(true, false) { *this = other; }

    // Wraps caller bytes (rows are not copied); own decides whether the map
    // frees them and whether it may swap them out.
    BM_PixelMap(unsigned char* data, unsigned width, unsigned height, bool own)
        : BM_UncompressedBitmap(data, checkedSize(width, height), width, height, own)
    {
        m_rowBytes = static_cast<uint32_t>(RowBytesFor64(width));
    }
    BM_PixelMap(unsigned char* data, unsigned width, unsigned height, unsigned rowBytes, bool own)
        : BM_UncompressedBitmap(data, checkedSize(rowBytes, height, 8), width, height, own)
    {
        m_rowBytes = rowBytes;
    }

    BM_PixelMap& operator=(const BM_PixelMap& other)
    {
        if (&other == this)
            return *this;
        BM_Bitmap::operator=(other);
        m_rowBytes = other.m_rowBytes;
        return *this;
    }

    uint32_t GetPixelFormat() const override { return P::kFormat; }
    BM_Bitmap* Duplicate() const override { return new BM_PixelMap(*this); }

    // Re-dimensions the map to zero-filled rows; annotations are dropped.
    void Reconstruct(unsigned width, unsigned height)
    {
        unsigned size = checkedSize(width, height);
        uint32_t rowBytes = static_cast<uint32_t>(RowBytesFor64(width));
        unsigned char* data = size ? new unsigned char[size]() : nullptr;
        m_rowBytes = rowBytes;
        Set(data, size, width, height, true, m_buffer.IsPersistent());
        m_pixelDataSize = m_totalSize;
    }

    // Adopts caller bytes with the given row length.
    void Reconstruct(unsigned char* data, unsigned width, unsigned height, unsigned rowBytes, bool own,
                     bool persistent)
    {
        m_rowBytes = rowBytes;
        Set(data, checkedSize(rowBytes, height, 8), width, height, own, persistent);
        m_pixelDataSize = m_totalSize;
    }

    P* GetPixelAt(unsigned x, unsigned y) { return reinterpret_cast<P*>(GetPixelAddressAt(x, y)); }
    const P* GetPixelAt(unsigned x, unsigned y) const
    {
        return reinterpret_cast<const P*>(GetPixelAddressAt(x, y));
    }

    // Stores one pixel; sub-byte pixels go into their bits of the holding
    // byte, leftmost pixel in the high bits.
    void SetPixelAt(unsigned x, unsigned y, const P& pixel)
    {
        BM_BufferRef ref;
        if (m_buffer.RefCount() == 0)
            m_buffer.GetRef(ref, true);
        unsigned char* at = GetPixelAddressAt(x, y);
        if (!at)
            return;
        if constexpr (P::kBits < 8) {
            constexpr unsigned perByte = 8 / P::kBits;
            constexpr unsigned mask = (1u << P::kBits) - 1u;
            unsigned shift = (perByte - 1 - (x % perByte)) * P::kBits;
            *at = static_cast<unsigned char>((*at & ~(mask << shift)) | ((pixel.v & mask) << shift));
        } else {
            std::memcpy(at, &pixel, sizeof(P));
        }
    }

    void SetPixelAt(int x, int y, const BM_PixelBgra32& colour) override
    {
        SetPixelAt(static_cast<unsigned>(x), static_cast<unsigned>(y), BM_PixelFromBgra32<P>(colour));
    }

private:
    // Bytes for a map, refusing sizes beyond 32 bits. With bits 0 the first
    // argument is already a row length in bytes.
    static unsigned checkedSize(uint64_t widthOrRowBytes, uint64_t height, unsigned bits = 0)
    {
        uint64_t row = bits == 8 ? widthOrRowBytes : RowBytesFor64(widthOrRowBytes);
        uint64_t size = row * height;
        if (size > 0xFFFFFFFFull)
            throw std::bad_alloc();
        return static_cast<unsigned>(size);
    }
    static uint64_t RowBytesFor64(uint64_t width)
    {
        if (P::kBits == 64)
            return width * 8;
        if (P::kBits == 32)
            return width * 4;
        return ((width * P::kBits + 7) / 8 + 3) & ~uint64_t(3);
    }
};
