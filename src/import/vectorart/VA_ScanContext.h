#pragma once
// The state one scan carries (the scanner's extra data): shared by the
// generated scanner and parser only.

#include "import/vectorart/VA_Grammar.h"

#include <cstdio>
#include <stdexcept>
#include <string>

struct VA_ScanContext {
    std::FILE* in = nullptr;
    char eol = '\n';
    VA_Builder* builder = nullptr;
    // Bytes taken from the input since the scan began (line-end folding keeps lengths).
    long long offset = 0;
    // Where the last "%AI5_EndRaster" of the input starts, -1 without one: a
    // raster section is skipped whole only when its end is still to come.
    long long lastEndRaster = -1;
    bool readError = false;
    // The last text matched: where it starts, its first bytes; and whether
    // the input ended (what a failed parse stopped at).
    long long lastStart = 0;
    std::string lastText;
    bool atEnd = false;
};

// The scanner cannot go on (its buffer cannot grow): the parse ends with 2.
struct VA_ScanFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads up to max bytes (at most 8192) and folds their line ends; 0 at the end.
size_t VA_ReadBlock(VA_ScanContext& context, char* buffer, size_t max);
// Counts a match into the offset and keeps it as the last text.
void VA_NoteMatch(VA_ScanContext& context, const char* text, size_t length);
// Fills lastEndRaster from the input's position on, then seeks back.
void VA_FindLastEndRaster(VA_ScanContext& context);
