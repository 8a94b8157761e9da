#pragma once
// Our own TGA writer (the toolkit reads TGA but cannot write it): uncompressed
// 32-bit true colour, pixels as B, G, R, A, rows from the bottom or (with the
// top-origin bit) from the top. Files may end with the TGA 2.0 footer (the
// toolkit's reader takes no file without it) and carry one block of our own
// bytes in a developer area, which other readers skip.

#include "core/strings/UT_String.h"

#include <QImage>

#include <string>

class BM_Bitmap;

namespace BM_TGA {
// Each side is stored as 16 bits.
constexpr unsigned kMaxSide = 65535;
constexpr unsigned kHeaderBytes = 18;
// The developer-area tag of our block.
constexpr unsigned short kDeveloperTag = 0x565A;

// Descriptor bits: eight alpha bits; rows stored from the top. Files we keep
// use both: every reader then sees the same rows, including those that
// ignore the origin bit.
constexpr unsigned char kAlphaBits = 8;
constexpr unsigned char kTopOrigin = 0x20;

// Writes bitmap to path. descriptor is the header's last byte (0: bottom
// origin, no attribute bits declared, as the exchange file has it). False, leaving no file,
// when the bitmap is empty, has a side above kMaxSide, cannot be converted,
// or any write or the close fails.
bool Write(const UT_String& path, const BM_Bitmap& bitmap, unsigned char descriptor, bool footer,
           const std::string* developerBlock = nullptr);
// The same file's bytes into bytes; false in the same cases.
bool Encode(const BM_Bitmap& bitmap, unsigned char descriptor, bool footer, std::string& bytes,
            const std::string* developerBlock = nullptr);

// The reader: every TGA kind other programs write (colour-mapped, true
// colour and grey; raw and run-length; 8, 15/16, 24 and 32 bits; rows and
// columns from any corner). The bytes are untrusted: every size comes from
// the header and is checked against the bytes there are and against
// maxBytes (width x height x 4) before anything is allocated.
enum class ReadStatus { kDecoded, kDamaged, kTooBig };
// image: ARGB32 (not premultiplied) when the file has alpha, else RGB32.
// reason: why the file was refused (kDamaged), for the user.
ReadStatus Decode(const unsigned char* bytes, size_t size, unsigned long long maxBytes, QImage& image,
                  std::string& reason);

// Our developer block of a TGA file; false when the file has none or its
// footer, directory or block do not fit the file.
bool ReadDeveloperBlock(const UT_String& path, std::string& block);
} // namespace BM_TGA
