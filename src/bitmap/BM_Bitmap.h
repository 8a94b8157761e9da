#pragma once
// Raster images. A BM_Bitmap keeps its bytes in one buffer held through a
// cacheable pointer, so an image nobody uses can be swapped out to the disk
// cache and is loaded again when its pixels are touched. Behind the pixel data
// the buffer may carry a chain of typed records, the annotations.
//
// A buffer whose cached copy could not be read back is missing: its data
// pointer is null and every operation treats the image as having no pixels.

#include "bitmap/BM_CacheableBitmapBuffer.h"
#include "bitmap/BM_Pixel.h"
#include "bitmap/UT_CacheablePtr.h"

#include <cstdint>
#include <cstring>

using BM_BufferRef = UT_CacheablePtrRef<BM_CacheableBitmapBuffer>;

class BM_Bitmap {
public:
    enum AnnotationType_t : int32_t { eMinimumGrey = 1, eMaximumGrey = 2, eTileList = 4 };

    struct AnnotationDataHeader_t {
        int32_t type;
        uint32_t size; // bytes, including the 8-byte header
    };

    // A record as it lies in the buffer (any alignment): the header, then the
    // payload.
    struct AnnotationData_t {
        unsigned char bytes[8];
        AnnotationDataHeader_t Header() const
        {
            AnnotationDataHeader_t h;
            std::memcpy(&h.type, bytes, 4);
            std::memcpy(&h.size, bytes + 4, 4);
            return h;
        }
        int32_t Type() const { return Header().type; }
        uint32_t Size() const { return Header().size; }
        const unsigned char* Payload() const { return bytes + 8; }
    };
    static constexpr uint32_t kMinimumAnnotationSize = 12;

    BM_Bitmap(bool owner, bool persistent);
    BM_Bitmap(unsigned size, unsigned width, unsigned height, bool owner, bool persistent);
    BM_Bitmap(unsigned char* data, unsigned size, unsigned width, unsigned height, bool own, bool raw,
              bool persistent);
    BM_Bitmap(const BM_Bitmap&) = delete;
    virtual ~BM_Bitmap();

    virtual uint32_t GetPixelFormat() const = 0;
    virtual BM_Bitmap* Duplicate() const = 0;
    unsigned GetDepth() const { return GetPixelFormat() & 0xFF; }

    void Set(unsigned char* data, unsigned size, unsigned width, unsigned height, bool own, bool persistent);
    void SetSize(unsigned size);
    BM_Bitmap& operator=(const BM_Bitmap& other);

    // Appends a copy of the record (ignored when null or shorter than 12 bytes).
    void AppendAnnotation(const AnnotationData_t* record);
    void AppendAnnotation(int32_t type, const void* payload, uint32_t payloadSize);
    // The chain, walked while ref keeps the buffer loaded. Null when the
    // bitmap has no bytes.
    const AnnotationData_t* AnnotationBegin(BM_BufferRef& ref) const;
    const AnnotationData_t* AnnotationEnd(BM_BufferRef& ref) const;
    const AnnotationData_t* AnnotationNext(const AnnotationData_t* record, BM_BufferRef& ref) const;

    unsigned GetWidth() const { return m_width; }
    unsigned GetHeight() const { return m_height; }
    unsigned GetSize() const { return m_totalSize; }
    unsigned GetPixelDataSize() const { return m_pixelDataSize; }
    void SetPixelDataSize(unsigned size) { m_pixelDataSize = size; }
    bool OwnsData() const { return m_ownData; }

    UT_CacheablePtr<BM_CacheableBitmapBuffer>& GetBuffer() const { return m_buffer; }
    // Takes a reference on the buffer (restoring it); with use, the memory
    // cache is told.
    void GetRef(BM_BufferRef& ref, bool use) const { m_buffer.GetRef(ref, use); }
    // The bytes through a held reference, for writing (marks the buffer
    // changed) or for reading. Null when the image has no bytes.
    unsigned char* GetData(BM_BufferRef& ref) const;
    const unsigned char* GetConstData(BM_BufferRef& ref) const;
    // True when the image should have bytes but its cached copy was lost.
    bool IsMissing() const;

protected:
    void takeAndDropRef();

    mutable UT_CacheablePtr<BM_CacheableBitmapBuffer> m_buffer;
    uint32_t m_totalSize = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    bool m_ownData = true;
    uint32_t m_pixelDataSize = 0;
};

// An annotation carrying one value: read from a bitmap (the last record of
// type T, else the default) or built to be appended.
template <class V, int32_t T>
class BM_PixelValueAnnotation {
public:
    BM_PixelValueAnnotation(const BM_Bitmap& bitmap, V defaultValue) : m_value(defaultValue)
    {
        BM_BufferRef ref;
        const BM_Bitmap::AnnotationData_t* end = bitmap.AnnotationEnd(ref);
        for (const BM_Bitmap::AnnotationData_t* r = bitmap.AnnotationBegin(ref); r && r != end;
             r = bitmap.AnnotationNext(r, ref)) {
            if (r->Type() == T && r->Size() >= 8 + sizeof(V))
                std::memcpy(&m_value, r->Payload(), sizeof(V));
        }
        build();
    }
    explicit BM_PixelValueAnnotation(V value) : m_value(value) { build(); }

    V GetValue() const { return m_value; }
    const BM_Bitmap::AnnotationData_t* Record() const
    {
        return reinterpret_cast<const BM_Bitmap::AnnotationData_t*>(m_record);
    }

private:
    static constexpr uint32_t kSize = (8 + sizeof(V) + 3) & ~3u;
    void build()
    {
        std::memset(m_record, 0, sizeof m_record);
        int32_t type = T;
        uint32_t size = kSize;
        std::memcpy(m_record, &type, 4);
        std::memcpy(m_record + 4, &size, 4);
        std::memcpy(m_record + 8, &m_value, sizeof(V));
    }
    V m_value;
    unsigned char m_record[kSize];
};

using BM_MinimumGreyAnnotation = BM_PixelValueAnnotation<unsigned char, BM_Bitmap::eMinimumGrey>;
using BM_MaximumGreyAnnotation = BM_PixelValueAnnotation<unsigned char, BM_Bitmap::eMaximumGrey>;

// Plain rows of pixels with a fixed row length; row 0 is the first row of
// the buffer.
class BM_UncompressedBitmap : public BM_Bitmap {
public:
    BM_UncompressedBitmap(bool owner, bool persistent) : BM_Bitmap(owner, persistent) {}
    BM_UncompressedBitmap(unsigned size, unsigned width, unsigned height, bool owner, bool persistent)
        : BM_Bitmap(size, width, height, owner, persistent)
    {
    }
    BM_UncompressedBitmap(unsigned char* data, unsigned size, unsigned width, unsigned height, bool own)
        : BM_Bitmap(data, size, width, height, own, false, false)
    {
    }

    virtual void SetPixelAt(int x, int y, const BM_PixelBgra32& colour) = 0;

    // data + y * row bytes + (depth * x) / 8; null when the image has no
    // bytes. Coordinates are not checked.
    unsigned char* GetPixelAddressAt(unsigned x, unsigned y);
    const unsigned char* GetPixelAddressAt(unsigned x, unsigned y) const;

    unsigned GetRowBytes() const { return m_rowBytes; }

protected:
    uint32_t m_rowBytes = 0;
};
