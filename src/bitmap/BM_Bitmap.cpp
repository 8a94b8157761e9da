/*
 * Keeps an image's bytes in one swappable buffer, with annotation records appended straight after
 * the pixels. m_totalSize counts everything and m_pixelDataSize marks where the annotations start,
 * so the two differ once a record is added. Readers pass a BM_BufferRef, which is filled on first
 * use and supplies the pointer. Set and AppendAnnotation replace the bytes inside an existing
 * buffer object and create one only when there is none.
 */
#include "bitmap/BM_Bitmap.h"

#include <limits>
#include <new>
#include <vector>

// The bitmap always owns its buffer object; "owner" and "own" decide who owns
// the bytes and whether the buffer may be swapped out (bytes the bitmap does
// not own are never swapped out).

BM_Bitmap::BM_Bitmap(bool owner, bool persistent)
    : m_buffer(nullptr, 0, true, persistent || !owner)
{
}

// With size 0 no buffer object is made; only the dimensions are recorded.
BM_Bitmap::BM_Bitmap(unsigned size, unsigned width, unsigned height, bool owner, bool persistent)
    : m_buffer(nullptr, 0, true, persistent || !owner)
{
    if (size != 0) {
        // The empty parentheses zero the bytes, so a new image starts out as all zeros.
        unsigned char* data = new unsigned char[size]();
        m_buffer.Assign(new BM_CacheableBitmapBuffer(this, data, size, true, false, false), size, true,
                        persistent || !owner);
    }
    m_totalSize = size;
    m_width = width;
    m_height = height;
    // The bytes were allocated here, so they belong to the bitmap even when owner is false; owner
    // only affects whether the buffer may be swapped out.
    m_ownData = true;
    if (size != 0)
        takeAndDropRef();
    m_pixelDataSize = size;
}

BM_Bitmap::BM_Bitmap(unsigned char* data, unsigned size, unsigned width, unsigned height, bool own, bool raw,
                     bool persistent)
    : m_buffer(nullptr, 0, true, persistent || !own)
{
    // A buffer object is created even for null data or size 0, unlike in the constructor above.
    // With own false the caller keeps the bytes and must keep them alive while the bitmap uses
    // them.
    m_buffer.Assign(new BM_CacheableBitmapBuffer(this, data, size, own, persistent, raw), size, true,
                    persistent || !own);
    m_totalSize = size;
    m_width = width;
    m_height = height;
    m_ownData = own;
    m_pixelDataSize = size;
    if (size != 0)
        takeAndDropRef();
    // A raw image goes to the single file at once, so that it can later be
    // dropped from memory without being written again.
    if (raw && !m_buffer.IsPersistent() && data && size != 0)
        m_buffer.WriteCopyToCache(true);
}

BM_Bitmap::~BM_Bitmap()
{
    // Hands an existing buffer null data, and creates none where there was none, because data and
    // size are both zero.
    Set(nullptr, 0, 0, 0, true, false);
    m_pixelDataSize = 0;
}

void BM_Bitmap::takeAndDropRef()
{
    // The ref is local, so it is given back when the function returns.
    BM_BufferRef ref;
    m_buffer.GetRef(ref, true);
}

// Leaves m_pixelDataSize as it was; a caller that changes where the pixels end must set it
// afterwards, as the assignment operator and the destructor do.
void BM_Bitmap::Set(unsigned char* data, unsigned size, unsigned width, unsigned height, bool own, bool persistent)
{
    m_width = width;
    m_height = height;
    if (BM_CacheableBitmapBuffer* buffer = m_buffer.Raw()) {
        buffer->TransferData(this, data, size, own, persistent, false);
        m_buffer.Touch(size);
    } else if (data || size) {
        m_buffer.Assign(new BM_CacheableBitmapBuffer(this, data, size, own, persistent, false), size, true,
                        persistent || !own);
    }
    m_ownData = own;
    // Comes last because it takes a ref for a non-zero size, and the new bytes must be in place by
    // then.
    SetSize(size);
}

void BM_Bitmap::SetSize(unsigned size)
{
    m_totalSize = size;
    if (size != 0)
        takeAndDropRef();
}

// Makes a deep copy. The new bytes are ready before Set replaces the old ones, so a failed
// allocation leaves this bitmap unchanged. If the source's bytes can't be obtained, the result has
// size 0 but still takes its width and height.
BM_Bitmap& BM_Bitmap::operator=(const BM_Bitmap& other)
{
    if (&other == this)
        return *this;
    unsigned char* copy = nullptr;
    unsigned size = 0;
    if (other.m_totalSize != 0) {
        BM_BufferRef ref;
        other.GetRef(ref, true);
        if (const unsigned char* data = other.GetConstData(ref)) {
            copy = new unsigned char[other.m_totalSize];
            std::memcpy(copy, data, other.m_totalSize);
            size = other.m_totalSize;
        }
    }
    // This bitmap keeps its own persistence rather than taking the source's.
    Set(copy, size, other.m_width, other.m_height, true, m_buffer.IsPersistent());
    m_pixelDataSize = m_totalSize;
    return *this;
}

// Rebuilds the buffer with the record at its end. An image of 1000 bytes and an accepted record of
// 24 give 1024 in total, while m_pixelDataSize stays 1000, so the record is found right after the
// pixels.
void BM_Bitmap::AppendAnnotation(const AnnotationData_t* record)
{
    if (!record)
        return;
    // The length comes from the record itself, and that many bytes are copied below, so the record
    // must really be that long.
    uint32_t recordSize = record->Size();
    if (recordSize < kMinimumAnnotationSize)
        return;
    // Added in 64 bits so that the sum cannot wrap before it is checked against the 32-bit limit.
    uint64_t newSize = static_cast<uint64_t>(m_totalSize) + recordSize;
    if (newSize > std::numeric_limits<uint32_t>::max())
        throw std::bad_alloc();
    // Declared outside the block so that it still holds the old bytes when they are copied below.
    BM_BufferRef ref;
    const unsigned char* current = nullptr;
    if (m_totalSize != 0) {
        GetRef(ref, true);
        current = GetConstData(ref);
        if (!current)
            return; // a missing image has nothing to annotate
    }
    unsigned char* bytes = new unsigned char[newSize];
    if (current)
        std::memcpy(bytes, current, m_totalSize);
    std::memcpy(bytes + m_totalSize, record->bytes, recordSize);
    if (BM_CacheableBitmapBuffer* buffer = m_buffer.Raw()) {
        buffer->TransferData(this, bytes, static_cast<unsigned>(newSize), true, false, false);
        m_buffer.Touch(static_cast<unsigned>(newSize));
    } else {
        m_buffer.Assign(new BM_CacheableBitmapBuffer(this, bytes, static_cast<unsigned>(newSize), true, false, false),
                        static_cast<unsigned>(newSize), true, m_buffer.IsPersistent());
    }
    // The joined bytes were allocated here, so the bitmap owns them even if it had borrowed the
    // earlier ones.
    m_ownData = true;
    m_totalSize = static_cast<uint32_t>(newSize);
}

// Builds a record from an 8-byte header, type then size, followed by the payload. The size
// includes the header: a payload of 16 bytes is stored as 24. The temporary record may go
// afterwards because its bytes are copied.
void BM_Bitmap::AppendAnnotation(int32_t type, const void* payload, uint32_t payloadSize)
{
    if (payloadSize > std::numeric_limits<uint32_t>::max() - 8)
        return;
    std::vector<unsigned char> bytes(8 + static_cast<size_t>(payloadSize));
    uint32_t size = 8 + payloadSize;
    std::memcpy(bytes.data(), &type, 4);
    std::memcpy(bytes.data() + 4, &size, 4);
    if (payloadSize)
        std::memcpy(bytes.data() + 8, payload, payloadSize);
    AppendAnnotation(reinterpret_cast<const AnnotationData_t*>(bytes.data()));
}

const BM_Bitmap::AnnotationData_t* BM_Bitmap::AnnotationBegin(BM_BufferRef& ref) const
{
    if (m_totalSize == 0)
        return nullptr;
    const unsigned char* data = GetConstData(ref);
    if (!data)
        return nullptr;
    // Taking the smaller value keeps the start inside the buffer. With no annotations both sizes
    // are equal, so begin equals end and a loop over the records does not run.
    uint32_t start = m_pixelDataSize < m_totalSize ? m_pixelDataSize : m_totalSize;
    return reinterpret_cast<const AnnotationData_t*>(data + start);
}

// Points one past the last byte, so it is for comparison only and must not be read as a record.
// Use the same ref as for AnnotationBegin, so that both pointers lie in one buffer.
const BM_Bitmap::AnnotationData_t* BM_Bitmap::AnnotationEnd(BM_BufferRef& ref) const
{
    if (m_totalSize == 0)
        return nullptr;
    const unsigned char* data = GetConstData(ref);
    if (!data)
        return nullptr;
    return reinterpret_cast<const AnnotationData_t*>(data + m_totalSize);
}

// Steps by the record's stored size: from offset 1000 with size 24 it reaches 1024, which is the
// end in a buffer of 1024 bytes. A null record also gives the end.
const BM_Bitmap::AnnotationData_t* BM_Bitmap::AnnotationNext(const AnnotationData_t* record, BM_BufferRef& ref) const
{
    const AnnotationData_t* end = AnnotationEnd(ref);
    if (!record || record == end || !end)
        return end;
    const unsigned char* at = record->bytes;
    const unsigned char* stop = end->bytes;
    // A damaged chain (a record too short, or running past the end) ends here.
    if (stop - at < 8)
        return end;
    uint32_t size = record->Size();
    // A size below 8 is refused because a zero would return the same record forever. Comparing
    // with the bytes left avoids forming a pointer beyond the buffer.
    if (size < 8 || size > static_cast<size_t>(stop - at))
        return end;
    return reinterpret_cast<const AnnotationData_t*>(at + size);
}

// A ref that is already filled is used as it is, so repeated calls with one ref stay on the same
// buffer. Returns null when there is no buffer.
unsigned char* BM_Bitmap::GetData(BM_BufferRef& ref) const
{
    if (ref.empty())
        m_buffer.GetRef(ref, true);
    BM_CacheableBitmapBuffer* buffer = ref.get();
    return buffer ? buffer->Data() : nullptr;
}

const unsigned char* BM_Bitmap::GetConstData(BM_BufferRef& ref) const
{
    if (ref.empty())
        m_buffer.GetRef(ref, true);
    const BM_CacheableBitmapBuffer* buffer = ref.cget();
    return buffer ? buffer->Data() : nullptr;
}

bool BM_Bitmap::IsMissing() const
{
    // Looks at the buffer object without taking a ref. A bitmap with no buffer counts as empty,
    // not missing.
    const BM_CacheableBitmapBuffer* buffer = m_buffer.Raw();
    return buffer && buffer->Missing();
}

unsigned char* BM_UncompressedBitmap::GetPixelAddressAt(unsigned x, unsigned y)
{
    BM_CacheableBitmapBuffer* buffer = m_buffer.Object();
    if (!buffer || !buffer->Data())
        return nullptr;
    // With 100 bytes per row and a depth of 24, x 3 and y 2 give 200 + 72 / 8 = 209. Below 8 bits
    // the division drops the remainder, so at depth 1 pixel 10 gives byte 1 and the caller picks
    // the bit. Coordinates are not checked against the image size.
    return buffer->Data() + static_cast<size_t>(y) * m_rowBytes + (static_cast<size_t>(GetDepth()) * x) / 8;
}

const unsigned char* BM_UncompressedBitmap::GetPixelAddressAt(unsigned x, unsigned y) const
{
    // The const reference selects the read-only form of Object.
    const UT_CacheablePtr<BM_CacheableBitmapBuffer>& ptr = m_buffer;
    const BM_CacheableBitmapBuffer* buffer = ptr.Object();
    if (!buffer || !buffer->Data())
        return nullptr;
    return buffer->Data() + static_cast<size_t>(y) * m_rowBytes + (static_cast<size_t>(GetDepth()) * x) / 8;
}
