#pragma once
// Shared helpers of the SWF library tests: a size callback that records what
// it is told, an independent bit-string builder for expected bytes, and a
// runner for the outside programs that read our files.

#include "support/RunQueueClock.h"
#include "swf/flaDump.h"

#include <QProcess>
#include <QStringList>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace swftest {

using Bytes = std::vector<unsigned char>;

class RecordingCallback : public flaDump::SizeCallback {
public:
    void ReportBits(unsigned int costCode, unsigned int bitCount) override
    {
        bitsPerCode[costCode] += bitCount;
        ++calls;
    }
    uint64_t Total() const
    {
        uint64_t total = 0;
        for (const auto& [code, bits] : bitsPerCode)
            total += bits;
        return total;
    }
    std::map<unsigned int, uint64_t> bitsPerCode;
    int calls = 0;
};

// Builds expected bytes bit by bit, most significant bit first, the way the
// SWF format lays out its bit-packed records; independent of flaDump.
class BitString {
public:
    BitString& bits(const std::string& text)
    {
        for (char c : text)
            if (c == '0' || c == '1')
                m_bits.push_back(c == '1');
        return *this;
    }
    BitString& field(int64_t value, int count) // two's complement, low `count` bits
    {
        for (int i = count - 1; i >= 0; --i)
            m_bits.push_back(((static_cast<uint64_t>(value) >> i) & 1) != 0);
        return *this;
    }
    BitString& align()
    {
        while (m_bits.size() % 8)
            m_bits.push_back(false);
        return *this;
    }
    BitString& u8(unsigned v) { return align().field(v & 0xFF, 8); }
    BitString& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    BitString& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    BitString& str(const std::string& s)
    {
        for (unsigned char c : s)
            u8(c);
        return u8(0);
    }
    BitString& raw(const Bytes& bytes)
    {
        for (unsigned char b : bytes)
            u8(b);
        return *this;
    }
    Bytes bytes() const
    {
        Bytes out((m_bits.size() + 7) / 8, 0);
        for (size_t i = 0; i < m_bits.size(); ++i)
            if (m_bits[i])
                out[i / 8] |= static_cast<unsigned char>(0x80u >> (i % 8));
        return out;
    }
    size_t size() const { return m_bits.size(); }

private:
    std::vector<bool> m_bits;
};

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline ProcessResult RunProgram(const QString& program, const QStringList& arguments, const QString& folder = {})
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    ProcessResult result;
    if (!process.waitForStarted(30000)) {
        result.err = "cannot start " + program.toStdString();
        return result;
    }
    if (!vztest::FinishOrStop(process, 120000)) {
        result.err = program.toStdString() + " did not end within 2 minutes of its own time and was stopped\n";
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput().toStdString();
    result.err += process.readAllStandardError().toStdString();
    return result;
}

// One tag of a written file, walked by its header words alone.
struct Tag {
    int code = 0;
    size_t start = 0;  // the header's first byte
    bool longForm = false;
    Bytes body;
};

// The tags from `offset` to the End tag (included) or the end of the bytes.
inline std::vector<Tag> WalkTags(const Bytes& bytes, size_t offset)
{
    std::vector<Tag> tags;
    while (offset + 2 <= bytes.size()) {
        Tag t;
        t.start = offset;
        const unsigned word = bytes[offset] | bytes[offset + 1] << 8;
        t.code = int(word >> 6);
        size_t length = word & 0x3F;
        offset += 2;
        if (length == 0x3F) {
            t.longForm = true;
            length = size_t(bytes[offset]) | size_t(bytes[offset + 1]) << 8 | size_t(bytes[offset + 2]) << 16 |
                     size_t(bytes[offset + 3]) << 24;
            offset += 4;
        }
        if (offset + length > bytes.size())
            break;
        t.body.assign(bytes.begin() + long(offset), bytes.begin() + long(offset + length));
        offset += length;
        tags.push_back(t);
        if (t.code == 0)
            break;
    }
    return tags;
}

// Where the tags of a whole file begin: after the RECT, rate and frame count.
inline size_t FirstTagOffset(const Bytes& file)
{
    const int nbits = file[8] >> 3;
    return 8 + size_t((5 + 4 * nbits + 7) / 8) + 4;
}

inline std::vector<int> Codes(const std::vector<Tag>& tags)
{
    std::vector<int> codes;
    for (const Tag& t : tags)
        codes.push_back(t.code);
    return codes;
}

inline std::string Hex(const Bytes& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

} // namespace swftest
