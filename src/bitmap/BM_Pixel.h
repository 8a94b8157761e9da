#pragma once
// The pixel types of raster images: bytes in memory order, 16-bit words
// little-endian. Each type states its bits per pixel and its format code
// (layout number << 8 | bits per pixel).

#include <cstdint>

// Sub-byte grey types: the value is the grey level of one pixel; the pixels of
// a row are packed from the most significant bits of each byte.
struct BM_Pixel1 {
    static constexpr unsigned kBits = 1;
    static constexpr uint32_t kFormat = 0x0101;
    unsigned char v;
};

struct BM_Pixel2 {
    static constexpr unsigned kBits = 2;
    static constexpr uint32_t kFormat = 0x0202;
    unsigned char v;
};

struct BM_Pixel4 {
    static constexpr unsigned kBits = 4;
    static constexpr uint32_t kFormat = 0x0404;
    unsigned char v;
};

// One byte: a packed colour (red 2 bits, green 3, blue 3) when converted with
// colour types, a grey byte with grey types; also serves as an alpha plane.
struct BM_Pixel8 {
    static constexpr unsigned kBits = 8;
    static constexpr uint32_t kFormat = 0x0808;
    unsigned char v;
};

struct BM_PixelGray8 {
    static constexpr unsigned kBits = 8;
    static constexpr uint32_t kFormat = 0x0008;
    unsigned char v;
};

// Word: bit 0 alpha, bits 1-5 red, 6-10 green, 11-15 blue.
struct BM_PixelArgb16 {
    static constexpr unsigned kBits = 16;
    static constexpr uint32_t kFormat = 0x1310;
    uint16_t w;
};

// Word: bits 0-4 red, 5-9 green, 10-14 blue, bit 15 alpha.
struct BM_PixelBgra16 {
    static constexpr unsigned kBits = 16;
    static constexpr uint32_t kFormat = 0x1410;
    uint16_t w;
};

struct BM_PixelRgb24 {
    static constexpr unsigned kBits = 24;
    static constexpr uint32_t kFormat = 0x1818;
    unsigned char r, g, b;
};

struct BM_PixelBgr24 {
    static constexpr unsigned kBits = 24;
    static constexpr uint32_t kFormat = 0x1918;
    unsigned char b, g, r;
};

// Hue is an 8-bit angle: 256 units make the circle, 0 red, 85 green, 170 blue.
struct BM_PixelHsv24 {
    static constexpr unsigned kBits = 24;
    static constexpr uint32_t kFormat = 0x1A18;
    unsigned char h, s, v;
};

struct BM_PixelArgb32 {
    static constexpr unsigned kBits = 32;
    static constexpr uint32_t kFormat = 0x2020;
    unsigned char a, r, g, b;
};

// The exchange type with QImage: read as a little-endian word it is the
// toolkit's non-premultiplied ARGB32 pixel.
struct BM_PixelBgra32 {
    static constexpr unsigned kBits = 32;
    static constexpr uint32_t kFormat = 0x2120;
    unsigned char b, g, r, a;
};

struct BM_PixelGbar32 {
    static constexpr unsigned kBits = 32;
    static constexpr uint32_t kFormat = 0x2220;
    unsigned char g, b, a, r;
};

struct BM_PixelRgba32 {
    static constexpr unsigned kBits = 32;
    static constexpr uint32_t kFormat = 0x2320;
    unsigned char r, g, b, a;
};

struct BM_PixelHsva32 {
    static constexpr unsigned kBits = 32;
    static constexpr uint32_t kFormat = 0x2420;
    unsigned char h, s, v, a;
};

struct BM_PixelRgba64 {
    static constexpr unsigned kBits = 64;
    static constexpr uint32_t kFormat = 0x4140;
    uint16_t r, g, b, a;
};

static_assert(sizeof(BM_PixelRgb24) == 3 && sizeof(BM_PixelHsv24) == 3);
static_assert(sizeof(BM_PixelArgb16) == 2 && sizeof(BM_PixelBgra16) == 2);
static_assert(sizeof(BM_PixelRgba32) == 4 && sizeof(BM_PixelRgba64) == 8);

// Bytes in one row of a map of the given bits per pixel and width: rows below
// 32 bits per pixel are padded to a multiple of 4 bytes.
constexpr uint32_t BM_RowBytes(unsigned bits, uint32_t width)
{
    if (bits == 64)
        return width * 8u;
    if (bits == 32)
        return width * 4u;
    return ((width * bits + 7u) / 8u + 3u) & ~3u;
}
