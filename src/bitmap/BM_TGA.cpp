/*
 * Writes bitmaps as uncompressed 32-bit TGA, to a file or to a string, and reads TGA data back
 * into a QImage. Both writing calls convert the source to B, G, R, A first and then run one
 * template, which is handed either a file sink or a memory sink. The sinks remember trouble
 * themselves, so the verdict on a write comes from closing the sink. A developer block can be
 * stored behind the pixels and is found again from the end of the file: footer, directory, block.
 * Decoding checks the header and the sizes before it allocates the image, and hands the image over
 * only once every pixel is stored.
 */
#include "bitmap/BM_TGA.h"

#include "bitmap/BM_Util.h"
#include "core/platform/PL_FileSpecs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

constexpr char kFooterSignature[] = "TRUEVISION-XFILE.";
// Two 4-byte offsets and the 18 bytes of the signature with its NUL: 4 + 4 + 18 = 26.
constexpr unsigned kFooterBytes = 26;

// Low byte first on any machine: 640 (0x0280) becomes 80 02. Higher bits are dropped, so callers
// must pass values that fit 16 bits.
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
    // Each byte is widened before the shift; as an int, a top byte of 0x80 or more would run into
    // the sign bit.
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
            // symlink_status looks at the link itself, so a symbolic link does not count as a
            // plain file and stays. The error_code forms report a failure without throwing a
            // filesystem error out of the destructor.
            std::error_code ec;
            const std::filesystem::path p(PL_FileSpec(m_path).GetUTF8Path());
            if (std::filesystem::is_regular_file(std::filesystem::symlink_status(p, ec)))
                std::filesystem::remove(p, ec);
        }
    }
    bool IsOpen() const { return m_file != nullptr; }
    bool Write(const void* bytes, size_t n)
    {
        // The first failure sticks: later writes do nothing and Close returns false, which lets
        // writeTga ignore the result of each single write.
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
        // Flushing is skipped after a failed write, but fclose stands on the left of its && and so
        // runs in either case. Needs an open file, and clears m_file so that the destructor does
        // not close it again.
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
    // Holds a reference, so the string must outlive this object; its former content is dropped
    // here.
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
    // The header keeps each side in 16 bits; put16 would turn a width of 65537 into 1.
    if (width == 0 || height == 0 || width > BM_TGA::kMaxSide || height > BM_TGA::kMaxSide)
        return false;
    // The directory entry has only 32 bits for the size of the block.
    if (developerBlock && developerBlock->size() > 0xFFFFFFFFull)
        return false;
    // writeTga takes the sides from the converted map, so they must equal the ones checked above.
    return BM_Util::Convert(bgra, bitmap) && bgra.GetWidth() == width && bgra.GetHeight() == height;
}

// Out needs IsOpen, Write, Written and Close. An early false leaves the sink unclosed; for a file,
// the destructor of OutFile then closes and removes it.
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
    // Fields left at zero mean no image ID and no colour map, so the pixels start directly behind
    // the header.
    unsigned char header[BM_TGA::kHeaderBytes] = {};
    header[2] = 2; // uncompressed true colour
    put16(header + 12, width);
    put16(header + 14, height);
    header[16] = 32;
    // The same descriptor chooses the row order below, so the order in the file agrees with what
    // the header tells a reader.
    header[17] = descriptor;
    out.Write(header, sizeof header);
    // Only the pixels of a row go out, without any padding up to the stride: a width of 3 gives 12
    // bytes.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t stride = bgra.GetRowBytes();
    if (descriptor & BM_TGA::kTopOrigin) {
        for (unsigned y = 0; y < height; ++y)
            out.Write(pixels + y * stride, rowBytes);
    } else {
        // Counts down without passing below zero in an unsigned: for height 2, y is 1, then 0,
        // then the test ends the loop.
        for (unsigned y = height; y-- > 0;)
            out.Write(pixels + y * stride, rowBytes);
    }

    // A developer block brings the footer with it even when footer is false, since the directory
    // can be found only through the footer.
    if (footer || developerBlock) {
        // Zero stays in the footer when there is no directory; ReadDeveloperBlock refuses it as
        // lying inside the header.
        unsigned long long directoryAt = 0;
        if (developerBlock) {
            const unsigned long long blockAt = out.Written();
            out.Write(developerBlock->data(), developerBlock->size());
            directoryAt = out.Written();
            // All offsets are stored in 32 bits. The check covers the directory and footer still
            // to come, and blockAt, being no larger than directoryAt, fits too.
            if (directoryAt + 12 + kFooterBytes > 0xFFFFFFFFull)
                return false;
            // A 2-byte count and one 10-byte entry: tag (2), offset (4), size (4).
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
    // Must come before OutFile, which opens with "wb" and empties an existing file: a bitmap
    // refused here leaves that file as it was.
    if (!prepare(bitmap, developerBlock, bgra))
        return false;
    OutFile out(path);
    return writeTga(out, bgra, descriptor, footer, developerBlock);
}

bool BM_TGA::Encode(const BM_Bitmap& bitmap, unsigned char descriptor, bool footer, std::string& bytes,
                    const std::string* developerBlock)
{
    BM_PixelMap<BM_PixelBgra32> bgra(BM_PixelMap<BM_PixelBgra32>::OwnerPersData(true, true));
    // When this refuses, bytes still has its old content; OutBytes clears it only afterwards.
    // After a later failure bytes may hold part of an image, so use it only on true.
    if (!prepare(bitmap, developerBlock, bgra))
        return false;
    OutBytes out(bytes);
    return writeTga(out, bgra, descriptor, footer, developerBlock);
}

// Takes the first directory entry with our tag. Rely on block only when the result is true; it may
// then still be empty, as a stored size of 0 counts as found.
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
    // The cast to long loses nothing as long as callers first check the offset against the file
    // length, which itself came from ftell as a long.
    auto readAt = [&](unsigned long long at, void* into, size_t n) {
        return std::fseek(file, static_cast<long>(at), SEEK_SET) == 0 && std::fread(into, 1, n, file) == n;
    };
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long end = std::ftell(file);
    // Also catches the -1 of a failed ftell, and keeps length - kFooterBytes from wrapping below
    // zero.
    if (end < static_cast<long>(kHeaderBytes + kFooterBytes))
        return false;
    const unsigned long long length = static_cast<unsigned long long>(end);
    unsigned char footer[kFooterBytes];
    if (!readAt(length - kFooterBytes, footer, kFooterBytes) ||
        std::memcmp(footer + 8, kFooterSignature, sizeof kFooterSignature) != 0)
        return false;
    const unsigned long long directoryAt = get32(footer + 4);
    // The directory must start behind the header and have room for its 2-byte count before the
    // footer.
    if (directoryAt < kHeaderBytes || directoryAt + 2 > length - kFooterBytes)
        return false;
    unsigned char countBytes[2];
    if (!readAt(directoryAt, countBytes, 2))
        return false;
    const unsigned count = get16(countBytes);
    // Checked before the vector is sized, so a false count cannot ask for more memory than the
    // file has bytes.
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
        // The block must lie between header and directory, where writeTga puts it. Both values are
        // 32-bit numbers held in 64 bits, so the sum cannot wrap, and the resize below stays under
        // the file length.
        if (at < kHeaderBytes || at + size > directoryAt)
            return false;
        block.resize(size);
        return size == 0 || readAt(at, block.data(), size);
    }
    return false;
}

namespace {

// A 5-bit value in 8 bits: to 16 bits rounded, then down to 8 truncated,
// as ImageMagick does, so both programs show the same colours.
unsigned widen5(unsigned v) { return (65535u * v * 2 + 31) / 62 / 257; }

// Reads one pixel of the stored kind into an ARGB value.
struct PixelKind {
    unsigned bytes = 0;   // per stored value
    unsigned bits = 0;    // 8 (grey or index), 15, 16, 24, 32
    bool grey = false;
    bool alpha = false;   // the value carries alpha
    unsigned argb(const unsigned char* p) const
    {
        switch (bits) {
        // Multiplying copies the grey into all three colours: 0x80 gives 0x808080. Colour-map
        // indexes do not come here; Decode looks them up in its palette.
        case 8: return 0xFF000000u | (p[0] * 0x010101u);
        case 15:
        case 16: {
            // Five bits each of red, green and blue from the top down, under one spare or alpha
            // bit. 0x7C10 has red 31, green 0, blue 16, which widen5 makes 255, 0, 131. If the
            // value carries alpha, its clear top bit makes this pixel fully transparent.
            const unsigned v = p[0] | (p[1] << 8);
            const unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
            const unsigned a = !alpha || (v & 0x8000) ? 255u : 0u;
            return (a << 24) | (widen5(r) << 16) | (widen5(g) << 8) | widen5(b);
        }
        case 24: return 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
        default: return ((alpha ? unsigned(p[3]) : 255u) << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
        }
    }
};

} // namespace

// The image is null unless the result is kDecoded. The reason is set for kDamaged, emptied on
// success and left alone for kTooBig.
BM_TGA::ReadStatus BM_TGA::Decode(const unsigned char* bytes, size_t size, unsigned long long maxBytes,
                                  QImage& image, std::string& reason)
{
    image = QImage();
    auto damaged = [&](const char* why) {
        reason = why;
        return ReadStatus::kDamaged;
    };
    if (size == 0)
        return damaged("the file is empty");
    if (size < kHeaderBytes)
        return damaged("the file is shorter than a TGA header");
    const unsigned char* h = bytes;
    const unsigned idLength = h[0];
    const unsigned mapType = h[1];
    const unsigned type = h[2];
    const unsigned mapFirst = get16(h + 3);
    const unsigned mapLength = get16(h + 5);
    const unsigned mapBits = h[7];
    const unsigned width = get16(h + 12);
    const unsigned height = get16(h + 14);
    const unsigned bits = h[16];
    const unsigned descriptor = h[17];

    // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3. Type 8 stays 8 and type 12
    // becomes 4, so both are refused below.
    const bool rle = type >= 9;
    const unsigned kind = rle ? type - 8 : type;
    if (kind != 1 && kind != 2 && kind != 3)
        return damaged(type == 0 ? "the file holds no image data" : "the image type is not a TGA image type");
    if (mapType > 1)
        return damaged("the colour map type is not 0 or 1");
    if (kind == 1 && mapType != 1)
        return damaged("a colour-mapped image has no colour map");
    if (width == 0 || height == 0)
        return damaged("the image has no pixels (a side is 0)");

    PixelKind pixel;
    PixelKind map;
    const unsigned alphaBits = descriptor & 0x0F;
    if (kind == 1) {
        if (bits != 8 && bits != 16)
            return damaged("the colour-mapped pixel size is not 8 or 16 bits");
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
            return damaged("the colour map entry size is not 15, 16, 24 or 32 bits");
        if (mapLength == 0)
            return damaged("the colour map is empty");
        map.bits = mapBits;
        map.bytes = (mapBits + 7) / 8;
        // With 16 bits the top bit is alpha only when the descriptor counts exactly one alpha bit;
        // 32-bit entries carry alpha whatever it says.
        map.alpha = (mapBits == 32) || (mapBits == 16 && alphaBits == 1);
        pixel.bits = bits;
        pixel.bytes = bits / 8;
    } else if (kind == 2) {
        if (bits != 15 && bits != 16 && bits != 24 && bits != 32)
            return damaged("the true-colour pixel size is not 15, 16, 24 or 32 bits");
        pixel.bits = bits;
        pixel.bytes = (bits + 7) / 8;
        pixel.alpha = bits == 32 || (bits == 16 && alphaBits == 1);
    } else {
        if (bits != 8)
            return damaged("the grey pixel size is not 8 bits");
        pixel.bits = 8;
        pixel.bytes = 1;
        pixel.grey = true;
    }
    const bool alpha = kind == 1 ? map.alpha : pixel.alpha;

    // Sizes in 64 bits: the sides are 16-bit, the product fits easily.
    const unsigned long long pixels = static_cast<unsigned long long>(width) * height;
    // Four bytes per pixel whatever the file stores, because the QImage below is 32-bit. Reaching
    // the limit is already too much: 1000 x 1000 needs a limit above 4,000,000.
    if (pixels * 4 >= maxBytes)
        return ReadStatus::kTooBig;
    // A colour map in a true-colour or grey image is not used, but its bytes must still be skipped
    // to reach the pixels.
    const unsigned long long mapBytes = mapType == 1 ? static_cast<unsigned long long>(mapLength) * ((mapBits + 7) / 8) : 0;
    const unsigned long long dataAt = kHeaderBytes + idLength + mapBytes;
    // Must precede the subtraction below, which would wrap, and it also guarantees that the
    // palette loop reads inside the data.
    if (dataAt > size)
        return damaged("the file ends inside its colour map");
    const unsigned long long available = size - dataAt;
    // Both size tests run before the image is allocated. The run-length one is only a lower bound:
    // 300 pixels of 24 bits need at least 3 packets of 4 bytes, 12 in all. The decoding loop
    // therefore checks each packet again.
    if (!rle && pixels * pixel.bytes > available)
        return damaged("the file ends before its pixels do");
    // A run-length packet holds at most 128 pixels in 1 + one value's bytes.
    if (rle && (pixels + 127) / 128 * (1 + pixel.bytes) > available)
        return damaged("the file ends before its pixels do");

    std::vector<unsigned> palette;
    if (kind == 1) {
        palette.resize(mapLength);
        const unsigned char* at = bytes + kHeaderBytes + idLength;
        for (unsigned i = 0; i < mapLength; ++i)
            palette[i] = map.argb(at + static_cast<size_t>(i) * map.bytes);
    }
    // A damaged index is refused rather than guessed.
    bool badIndex = false;
    auto value = [&](const unsigned char* p) -> unsigned {
        if (kind != 1)
            return pixel.argb(p);
        const unsigned index = pixel.bytes == 1 ? p[0] : get16(p);
        // The first comparison keeps the subtraction from wrapping. With mapFirst 16 and mapLength
        // 4, indexes 16 to 19 select palette entries 0 to 3, while 15 and 20 are bad.
        if (index < mapFirst || index - mapFirst >= mapLength) {
            badIndex = true;
            return 0;
        }
        return palette[index - mapFirst];
    };

    QImage out(static_cast<int>(width), static_cast<int>(height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // QImage is null when its memory cannot be had; that is reported as a size problem, not as
    // damage.
    if (out.isNull())
        return ReadStatus::kTooBig;
    const bool rightToLeft = descriptor & 0x10;
    const bool topToBottom = descriptor & 0x20;
    // n counts pixels in file order, and without flags the file starts at the bottom left. In a 4
    // x 3 image pixel 1 goes to x 1, y 2; with both flags set it goes to x 2, y 0.
    auto store = [&](unsigned long long n, unsigned argb) {
        const unsigned row = static_cast<unsigned>(n / width);
        const unsigned column = static_cast<unsigned>(n % width);
        const int y = static_cast<int>(topToBottom ? row : height - 1 - row);
        const int x = static_cast<int>(rightToLeft ? width - 1 - column : column);
        reinterpret_cast<unsigned*>(out.scanLine(y))[x] = argb;
    };
    const unsigned char* at = bytes + dataAt;
    const unsigned char* end = bytes + size;
    if (!rle) {
        for (unsigned long long n = 0; n < pixels; ++n, at += pixel.bytes)
            store(n, value(at));
    } else {
        unsigned long long n = 0;
        while (n < pixels) {
            if (at >= end)
                return damaged("the file ends before its pixels do");
            const unsigned head = *at++;
            // The low seven bits hold the count less one: 0x83 and 0x03 both mean four pixels.
            // Clipping to what is left keeps store inside the image when the last packet is too
            // long. Since n runs over the whole image, a packet may cross row ends.
            const unsigned long long count = std::min<unsigned long long>((head & 0x7F) + 1, pixels - n);
            // High bit set: one value repeated count times. Clear: count separate values follow.
            if (head & 0x80) {
                if (static_cast<size_t>(end - at) < pixel.bytes)
                    return damaged("the file ends before its pixels do");
                const unsigned v = value(at);
                at += pixel.bytes;
                for (unsigned long long i = 0; i < count; ++i)
                    store(n++, v);
            } else {
                if (static_cast<unsigned long long>(end - at) < count * pixel.bytes)
                    return damaged("the file ends before its pixels do");
                for (unsigned long long i = 0; i < count; ++i, at += pixel.bytes)
                    store(n++, value(at));
            }
        }
    }
    // value only notes a bad index and goes on, so the whole result is dropped here, while image
    // is still null.
    if (badIndex)
        return damaged("a pixel names a colour the colour map does not have");
    image = std::move(out);
    reason.clear();
    return ReadStatus::kDecoded;
}
