#pragma once
// Shared helpers of the SWF library tests: a size callback that records what
// it is told, an independent bit-string builder for expected bytes, and a
// runner for the outside programs that read our files.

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
    process.waitForFinished(120000);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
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
