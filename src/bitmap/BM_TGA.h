#pragma once
// Our own TGA writer (the toolkit reads TGA but cannot write it): uncompressed
// 32-bit true colour, pixels as B, G, R, A, rows from the bottom or (with the
// top-origin bit) from the top. Files may end with the TGA 2.0 footer (the
// toolkit's reader takes no file without it) and carry one block of our own
// bytes in a developer area, which other readers skip.

#include "core/strings/UT_String.h"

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

// Our developer block of a TGA file; false when the file has none or its
// footer, directory or block do not fit the file.
bool ReadDeveloperBlock(const UT_String& path, std::string& block);
} // namespace BM_TGA
