#pragma once
// The line reader of the vector-art reader: lines of at most 511 bytes from
// a byte position, the search for a token, and numbers from a line. It reads
// the file through a window of its own, so walking a file line by line costs
// one read per window, not one seek per line.

#include <cstdio>
#include <string>
#include <vector>

class IM_FileToken {
public:
    static constexpr int kBufferLength = 512;

    explicit IM_FileToken(std::FILE* file);
    IM_FileToken(const IM_FileToken&) = delete;
    IM_FileToken& operator=(const IM_FileToken&) = delete;

    // '\r' when the file holds no '\n' at all, else '\n' (found on the first
    // call: a file without '\n' is read whole once).
    char GetEndOfLine();

    // The line from *from up to and including its end ('\n', '\r' or "\r\n"),
    // at most 511 bytes, its text ending at the first NUL; *to is the
    // position after it (from + 511 for a longer line, from at the end).
    void GetLine(const long long* from, std::string& line, long long* to);
    // Reads lines from *from until one holds the token; *at is the position
    // of the token's first byte. False when the file ends first.
    bool GetTokenPosition(const std::string& token, long long* at, const long long* from);

    // Reads n numbers of the text into out: text between the open and close
    // characters is passed over; a number may start one '-' early and runs
    // over "0123456789.eE+-" (trailing signs dropped). True when n were read.
    static bool GetFloatFromString(const std::string& text, unsigned n, float* out, char open, char close);

private:
    // Makes the window hold the bytes from pos on (as many as the file has,
    // up to a line's worth).
    void fill(long long pos);

    std::FILE* m_file;
    char m_eol = 0;
    std::vector<char> m_window;
    long long m_windowStart = -1;
    size_t m_windowSize = 0;
    bool m_windowReachesEnd = false;
};
