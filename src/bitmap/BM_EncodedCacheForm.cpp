// The encoded cache form of bitmap buffers that are not raw: the owner bitmap
// is kept on disk as a TGA file (the file that a project save later copies
// into the project). A developer block in the file keeps what TGA pixels
// cannot: the owner's layout, its annotation records and, for pixel types
// that do not survive a trip through 8-bit B, G, R, A, the exact pixel
// bytes. A reload therefore always refills the owner's own buffer, of the
// owner's own size and layout, whatever type the decoder hands back.
//
// Owners that are not plain rows of pixels (run-length bitmaps) and images
// too large for TGA are kept as raw bytes ("rdc"), as without a codec.

#include "bitmap/BM_EncodedCacheForm.h"

#include "bitmap/BM_CacheableBitmapBuffer.h"
#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_System.h"
#include "bitmap/BM_TGA.h"
#include "bitmap/BM_Util.h"
#include "core/base/UT_Logging.h"

#include <QDebug>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr char kMagic[4] = {'V', 'Z', 'C', 'F'};
constexpr uint32_t kVersion = 1;
constexpr size_t kBlockHeader = 9 * 4;
constexpr uint32_t kExactPixels = 1;

void put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
uint32_t get32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
    return v;
}

// Pixel types whose values come back unchanged from 8-bit B, G, R, A.
bool survivesTga(uint32_t format)
{
    switch (format) {
    case BM_PixelRgb24::kFormat:
    case BM_PixelBgr24::kFormat:
    case BM_PixelRgba32::kFormat:
    case BM_PixelBgra32::kFormat:
    case BM_PixelArgb32::kFormat:
    case BM_PixelGbar32::kFormat:
        return true;
    default:
        return false;
    }
}

// A map of the owner's type over bytes it does not own; null for a type the
// conversions cannot write.
std::unique_ptr<BM_Bitmap> wrapAs(uint32_t format, unsigned char* data, unsigned w, unsigned h, unsigned rowBytes)
{
    switch (format) {
    case BM_PixelRgb24::kFormat: return std::make_unique<BM_PixelMap<BM_PixelRgb24>>(data, w, h, rowBytes, false);
    case BM_PixelBgr24::kFormat: return std::make_unique<BM_PixelMap<BM_PixelBgr24>>(data, w, h, rowBytes, false);
    case BM_PixelRgba32::kFormat: return std::make_unique<BM_PixelMap<BM_PixelRgba32>>(data, w, h, rowBytes, false);
    case BM_PixelBgra32::kFormat: return std::make_unique<BM_PixelMap<BM_PixelBgra32>>(data, w, h, rowBytes, false);
    case BM_PixelArgb32::kFormat: return std::make_unique<BM_PixelMap<BM_PixelArgb32>>(data, w, h, rowBytes, false);
    case BM_PixelGbar32::kFormat: return std::make_unique<BM_PixelMap<BM_PixelGbar32>>(data, w, h, rowBytes, false);
    default: return nullptr;
    }
}

bool writeRaw(const BM_CacheableBitmapBuffer& buffer, const UT_String& target)
{
    DB_File file;
    if (!file.CreateForOutput(target))
        return false;
    bool ok = true;
    try {
        UT_CacheFiles::Write(file, buffer.Data(), buffer.Size());
    } catch (const DB_Exception&) {
        ok = false;
    }
    ok = file.Close() && ok;
    if (!ok || UT_CacheFiles::Length(target) != static_cast<long long>(buffer.Size())) {
        std::remove(target.utf8().c_str());
        return false;
    }
    return true;
}

UT_String writeEncoded(const BM_CacheableBitmapBuffer& buffer, const UT_String& path)
{
    const BM_UncompressedBitmap* owner = dynamic_cast<const BM_UncompressedBitmap*>(buffer.Bitmap());
    const unsigned char* data = buffer.Data();
    if (!data)
        return UT_String();
    if (owner && owner->GetWidth() <= BM_TGA::kMaxSide && owner->GetHeight() <= BM_TGA::kMaxSide &&
        owner->GetPixelDataSize() <= buffer.Size() &&
        static_cast<unsigned long long>(owner->GetRowBytes()) * owner->GetHeight() <= owner->GetPixelDataSize()) {
        const uint32_t format = owner->GetPixelFormat();
        const uint32_t pixelBytes = owner->GetPixelDataSize();
        const bool exact = !survivesTga(format);
        std::string block(kMagic, 4);
        put32(block, kVersion);
        put32(block, format);
        put32(block, owner->GetWidth());
        put32(block, owner->GetHeight());
        put32(block, owner->GetRowBytes());
        put32(block, pixelBytes);
        put32(block, buffer.Size());
        put32(block, exact ? kExactPixels : 0);
        if (exact)
            block.append(reinterpret_cast<const char*>(data), pixelBytes);
        block.append(reinterpret_cast<const char*>(data) + pixelBytes, buffer.Size() - pixelBytes);

        // A stale copy is replaced whole: written beside, then renamed over.
        const UT_String target = UT_CacheFiles::WithExtension(path, "tga");
        const UT_String partial = target + ".part";
        if (BM_TGA::Write(partial, *owner, BM_TGA::kAlphaBits | BM_TGA::kTopOrigin, true, &block)) {
            if (std::rename(partial.utf8().c_str(), target.utf8().c_str()) == 0)
                return target;
            std::remove(partial.utf8().c_str());
            return UT_String();
        }
    }
    const UT_String raw = UT_CacheFiles::WithExtension(path, "rdc");
    return writeRaw(buffer, raw) ? raw : UT_String();
}

bool readRaw(BM_CacheableBitmapBuffer& buffer, const UT_String& path)
{
    if (UT_CacheFiles::Length(path) != static_cast<long long>(buffer.Size()))
        return false;
    std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[buffer.Size()]);
    DB_File file;
    if (!data || !file.OpenForInput(path))
        return false;
    try {
        file.Read(data.get(), buffer.Size());
    } catch (const DB_Exception&) {
        return false;
    }
    buffer.AdoptLoadedData(data.release());
    return true;
}

bool readEncoded(BM_CacheableBitmapBuffer& buffer, const UT_String& path)
{
    qCDebug(lcCache) << "BM_CacheableBitmapBuffer::Load";
    if (PL_FileSpec(path).GetExtension() == "rdc")
        return readRaw(buffer, path);
    const UT_String file = UT_CacheFiles::WithExtension(path, "tga");
    const BM_UncompressedBitmap* owner = dynamic_cast<const BM_UncompressedBitmap*>(buffer.Bitmap());
    if (!owner || !UT_CacheFiles::IsReadable(file))
        return false;
    const unsigned w = owner->GetWidth(), h = owner->GetHeight(), rowBytes = owner->GetRowBytes();
    const uint32_t pixelBytes = owner->GetPixelDataSize();
    const unsigned total = buffer.Size();
    if (pixelBytes > total || static_cast<unsigned long long>(rowBytes) * h > pixelBytes)
        return false;

    std::string block;
    bool exact = false;
    if (BM_TGA::ReadDeveloperBlock(file, block)) {
        // Only a block that describes this very buffer is used.
        if (block.size() < kBlockHeader || std::memcmp(block.data(), kMagic, 4) != 0 || get32(block, 4) != kVersion ||
            get32(block, 8) != owner->GetPixelFormat() || get32(block, 12) != w || get32(block, 16) != h ||
            get32(block, 20) != rowBytes || get32(block, 24) != pixelBytes || get32(block, 28) != total)
            return false;
        exact = (get32(block, 32) & kExactPixels) != 0;
        const size_t expected = kBlockHeader + (exact ? pixelBytes : 0) + (total - pixelBytes);
        if (block.size() != expected)
            return false;
    } else if (pixelBytes != total) {
        return false; // the annotations are not in the file
    }

    std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[total]());
    if (!data)
        return false;
    if (exact) {
        std::memcpy(data.get(), block.data() + kBlockHeader, pixelBytes);
    } else {
        std::unique_ptr<BM_Bitmap> loaded(BM_System::GetInstance()->Load(PL_FileSpec(file), 0, true));
        if (!loaded || loaded->GetWidth() != w || loaded->GetHeight() != h)
            return false;
        const BM_UncompressedBitmap* decoded = dynamic_cast<const BM_UncompressedBitmap*>(loaded.get());
        if (decoded && decoded->GetPixelFormat() == owner->GetPixelFormat()) {
            // The same type: the rows are copied into the owner's row length
            // (a conversion would give the wrapper a buffer of its own).
            BM_BufferRef ref;
            const unsigned char* in = decoded->GetConstData(ref);
            const size_t rowLength = static_cast<size_t>(w) * (owner->GetDepth() / 8);
            if (!in || decoded->GetRowBytes() < rowLength || rowLength > rowBytes)
                return false;
            for (unsigned y = 0; y < h; ++y)
                std::memcpy(data.get() + static_cast<size_t>(y) * rowBytes,
                            in + static_cast<size_t>(y) * decoded->GetRowBytes(), rowLength);
        } else {
            std::unique_ptr<BM_Bitmap> into = wrapAs(owner->GetPixelFormat(), data.get(), w, h, rowBytes);
            if (!into || !BM_Util::Convert(*into, *loaded))
                return false;
        }
    }
    if (!block.empty() && total > pixelBytes)
        std::memcpy(data.get() + pixelBytes, block.data() + block.size() - (total - pixelBytes), total - pixelBytes);
    buffer.AdoptLoadedData(data.release());
    return true;
}

struct Registration {
    Registration() { BM_InstallEncodedCacheForm(); }
} s_registration;

} // namespace

void BM_InstallEncodedCacheForm() { BM_CacheableBitmapBuffer::SetEncodedForm(writeEncoded, readEncoded); }
