#pragma once
// Our own TGA writer (the toolkit reads TGA but cannot write it): uncompressed
// 32-bit true colour, rows from the bottom, pixels as B, G, R, A. A file may
// carry one block of our own bytes in a TGA 2.0 developer area (directory and
// footer after the pixels), which readers of plain TGA skip.

#include "core/UT_String.h"

#include <string>

class BM_Bitmap;

namespace BM_TGA {
// Each side is stored as 16 bits.
constexpr unsigned kMaxSide = 65535;
constexpr unsigned kHeaderBytes = 18;
// The developer-area tag of our block.
constexpr unsigned short kDeveloperTag = 0x565A;

// Writes bitmap to path. descriptor is the header's last byte (0: no
// attribute bits declared; 8: eight alpha bits). False, leaving no file,
// when the bitmap is empty, has a side above kMaxSide, cannot be converted,
// or any write or the close fails.
bool Write(const UT_String& path, const BM_Bitmap& bitmap, unsigned char descriptor,
           const std::string* developerBlock = nullptr);

// Our developer block of a TGA file; false when the file has none or its
// footer, directory or block do not fit the file.
bool ReadDeveloperBlock(const UT_String& path, std::string& block);
} // namespace BM_TGA
