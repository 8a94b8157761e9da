#include "bitmap/BM_TGA.h"

#include "bitmap/BM_Util.h"
#include "core/platform/PL_FileSpecs.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

constexpr char kFooterSignature[] = "TRUEVISION-XFILE.";
constexpr unsigned kFooterBytes = 26;

void put16(unsigned char* at, unsigned v)
{
    at[0] = static_cast<unsigned char>(v & 0xFF);
    at[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
void put32(unsigned char* at, unsigned long long v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}
unsigned get16(const unsigned char* at) { return at[0] | (at[1] << 8); }
unsigned long long get32(const unsigned char* at)
{
    return static_cast<unsigned long long>(at[0]) | (static_cast<unsigned long long>(at[1]) << 8) |
           (static_cast<unsigned long long>(at[2]) << 16) | (static_cast<unsigned long long>(at[3]) << 24);
}

// Closes the file on every path; a failed close is a failed write.
class OutFile {
public:
    explicit OutFile(const UT_String& path) : m_path(path), m_file(PL_FileSpec(path).get_fs("wb")) {}
    ~OutFile()
    {
        if (m_file)
            std::fclose(m_file);
        // A partial file is removed; never anything but a plain file (the
        // path may name a device).
        if (!m_kept) {
            std::error_code ec;
            const std::filesystem::path p(PL_FileSpec(m_path).GetUTF8Path());
            if (std::filesystem::is_regular_file(std::filesystem::symlink_status(p, ec)))
                std::filesystem::remove(p, ec);
        }
    }
    bool IsOpen() const { return m_file != nullptr; }
    bool Write(const void* bytes, size_t n)
    {
        if (!m_ok)
            return false;
        if (n && std::fwrite(bytes, 1, n, m_file) != n)
            m_ok = false;
        m_written += n;
        return m_ok;
    }
    unsigned long long Written() const { return m_written; }
    bool Close()
    {
        bool ok = m_ok && std::fflush(m_file) == 0;
        ok = std::fclose(m_file) == 0 && ok;
        m_file = nullptr;
        m_kept = ok;
        return ok;
    }

private:
    UT_String m_path;
    FILE* m_file;
    bool m_ok = true;
    bool m_kept = false;
    unsigned long long m_written = 0;
};

} // namespace

namespace {

// The same bytes in memory.
class OutBytes {
public:
    explicit OutBytes(std::string& bytes) : m_bytes(bytes) { m_bytes.clear(); }
    bool IsOpen() const { return true; }
    bool Write(const void* bytes, size_t n)
    {
        m_bytes.append(static_cast<const char*>(bytes), n);
        return true;
    }
    unsigned long long Written() const { return m_bytes.size(); }
    bool Close() { return true; }

private:
    std::string& m_bytes;
};

// The pixels as B, G, R, A; false for what the format cannot hold.
bool prepare(const BM_Bitmap& bitmap, const std::string* developerBlock, BM_PixelMap<BM_PixelBgra32>& bgra)
{
    const unsigned width = bitmap.GetWidth();
    const unsigned height = bitmap.GetHeight();
    if (width == 0 || height == 0 || width > BM_TGA::kMaxSide || height > BM_TGA::kMaxSide)
        return false;
    if (developerBlock && developerBlock->size() > 0xFFFFFFFFull)
        return false;
    return BM_Util::Convert(bgra, bitmap) && bgra.GetWidth() == width && bgra.GetHeight() == height;
}

template <class Out>
bool writeTga(Out& out, const BM_PixelMap<BM_PixelBgra32>& bgra, unsigned char descriptor, bool footer,
          const std::string* developerBlock)
{
    const unsigned width = bgra.GetWidth();
    const unsigned height = bgra.GetHeight();
    BM_BufferRef ref;
    const unsigned char* pixels = bgra.GetConstData(ref);
    if (!pixels || !out.IsOpen())
        return false;
    unsigned char header[BM_TGA::kHeaderBytes] = {};
    header[2] = 2; // uncompressed true colour
    put16(header + 12, width);
    put16(header + 14, height);
    header[16] = 32;
    header[17] = descriptor;
    out.Write(header, sizeof header);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t stride = bgra.GetRowBytes();
    if (descriptor & BM_TGA::kTopOrigin) {
        for (unsigned y = 0; y < height; ++y)
            out.Write(pixels + y * stride, rowBytes);
    } else {
        for (unsigned y = height; y-- > 0;)
            out.Write(pixels + y * stride, rowBytes);
    }

    if (footer || developerBlock) {
        unsigned long long directoryAt = 0;
        if (developerBlock) {
            const unsigned long long blockAt = out.Written();
            out.Write(developerBlock->data(), developerBlock->size());
            directoryAt = out.Written();
            if (directoryAt + 12 + kFooterBytes > 0xFFFFFFFFull)
                return false;
            unsigned char directory[12];
            put16(directory, 1);
            put16(directory + 2, BM_TGA::kDeveloperTag);
            put32(directory + 4, blockAt);
            put32(directory + 8, developerBlock->size());
            out.Write(directory, sizeof directory);
        }
        unsigned char tail[kFooterBytes] = {};
        put32(tail + 4, directoryAt);
        std::memcpy(tail + 8, kFooterSignature, sizeof kFooterSignature); // with its NUL
        out.Write(tail, sizeof tail);
    }
    return out.Close();
}

} // namespace

bool BM_TGA::Write(const UT_String& path, const BM_Bitmap& bitmap, unsigned char descriptor, bool footer,
                   const std::string* developerBlock)
{
    // Persistent: a scratch copy never goes to the disk cache.
    BM_PixelMap<BM_PixelBgra32> bgra(BM_PixelMap<BM_PixelBgra32>::OwnerPersData(true, true));
    if (!prepare(bitmap, developerBlock, bgra))
        return false;
    OutFile out(path);
    return writeTga(out, bgra, descriptor, footer, developerBlock);
}

bool BM_TGA::Encode(const BM_Bitmap& bitmap, unsigned char descriptor, bool footer, std::string& bytes,
                    const std::string* developerBlock)
{
    BM_PixelMap<BM_PixelBgra32> bgra(BM_PixelMap<BM_PixelBgra32>::OwnerPersData(true, true));
    if (!prepare(bitmap, developerBlock, bgra))
        return false;
    OutBytes out(bytes);
    return writeTga(out, bgra, descriptor, footer, developerBlock);
}

bool BM_TGA::ReadDeveloperBlock(const UT_String& path, std::string& block)
{
    block.clear();
    FILE* file = PL_FileSpec(path).get_fs("rb");
    if (!file)
        return false;
    struct Closer {
        FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{file};
    auto readAt = [&](unsigned long long at, void* into, size_t n) {
        return std::fseek(file, static_cast<long>(at), SEEK_SET) == 0 && std::fread(into, 1, n, file) == n;
    };
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long end = std::ftell(file);
    if (end < static_cast<long>(kHeaderBytes + kFooterBytes))
        return false;
    const unsigned long long length = static_cast<unsigned long long>(end);
    unsigned char footer[kFooterBytes];
    if (!readAt(length - kFooterBytes, footer, kFooterBytes) ||
        std::memcmp(footer + 8, kFooterSignature, sizeof kFooterSignature) != 0)
        return false;
    const unsigned long long directoryAt = get32(footer + 4);
    if (directoryAt < kHeaderBytes || directoryAt + 2 > length - kFooterBytes)
        return false;
    unsigned char countBytes[2];
    if (!readAt(directoryAt, countBytes, 2))
        return false;
    const unsigned count = get16(countBytes);
    if (directoryAt + 2 + 10ull * count > length - kFooterBytes)
        return false;
    std::vector<unsigned char> entries(10ull * count);
    if (count && !readAt(directoryAt + 2, entries.data(), entries.size()))
        return false;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char* e = entries.data() + 10ull * i;
        if (get16(e) != kDeveloperTag)
            continue;
        const unsigned long long at = get32(e + 2);
        const unsigned long long size = get32(e + 6);
        if (at < kHeaderBytes || at + size > directoryAt)
            return false;
        block.resize(size);
        return size == 0 || readAt(at, block.data(), size);
    }
    return false;
}
