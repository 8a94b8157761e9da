/*
 * Builds a movie in memory as one bit stream and stores it as a file. Writers pass through three
 * shared values: m_buffer, m_position (the next byte to store) and m_pending, whose top m_bitCount
 * bits wait for their byte to fill. Storing overwrites while m_position is inside the buffer and
 * appends once it reaches the end, so PutBits, PutBitBytes and PutWrittenAhead test for the end
 * before they append in bulk. Aligned values and raw chunks first push the pending byte out with
 * zero bits. WriteFileOnDisk leaves pending bits out, so the stream has to be padded before it is
 * called.
 */
#include "swf/flaDump.h"

#include "core/base/UT_Logging.h"
#include "core/platform/PL_FileSpecs.h"

#include <QFile>
#include <QSaveFile>

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

flaDump::flaDump(int scale, SizeCallback* callback)
    : m_scale(scale), m_callback(callback)
{
}

// Swapping hands the storage over without copying it. Bits still pending are dropped, so pad first
// if they matter; the callback, cost code, movie and written-ahead table stay set.
std::vector<unsigned char> flaDump::TakeBuffer()
{
    std::vector<unsigned char> out;
    out.swap(m_buffer);
    m_position = 0;
    m_pending = 0;
    m_bitCount = 0;
    return out;
}

bool flaDump::PutWrittenAhead(const void* character)
{
    // The stored bytes start on a byte boundary and are appended whole, so this works only with no
    // bits pending and the position at the end of the buffer.
    if (!m_ahead || m_bitCount != 0 || m_position != m_buffer.size())
        return false;
    const auto found = m_ahead->find(character);
    if (found == m_ahead->end())
        return false;
    const WrittenAhead& ahead = found->second;
    // Reports are replayed with the codes they were made under, not m_costCode, so the size report
    // adds up as if the tag had been written here.
    if (m_callback)
        for (const auto& [code, bits] : ahead.reports)
            m_callback->ReportBits(code, bits);
    m_buffer.insert(m_buffer.end(), ahead.bytes.begin(), ahead.bytes.end());
    m_position = uint32_t(m_buffer.size());
    return true;
}

void flaDump::putBit(bool bit)
{
    // The first bit of a byte lands in 0x80, the eighth in 0x01. m_bitCount stays within 0 to 7
    // between calls, because the eighth bit stores the byte and clears both fields.
    if (bit)
        m_pending |= static_cast<unsigned char>(0x80u >> m_bitCount);
    if (++m_bitCount == 8) {
        storeByte(m_pending);
        m_pending = 0;
        m_bitCount = 0;
    }
}

bool flaDump::WriteBits(const char* source, int bitCount, int width, bool packed)
{
    if (width != 8 && width != 16 && width != 32)
        width = 32;
    // A null source or a count of zero or less writes nothing, charges nothing and does not align,
    // yet still returns true.
    if (bitCount <= 0 || source == nullptr)
        return true;
    bitCount = std::min(bitCount, width);

    if (m_callback)
        m_callback->ReportBits(m_costCode, static_cast<unsigned int>(bitCount));
    if (!packed)
        WriteZeroToAlignBlock();

    // Assembled by shifts, so the result does not depend on the byte order of the host.
    uint32_t value = 0;
    for (int i = 0; i < width / 8; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(source[i])) << (8 * i);
    // The 64-bit type keeps the shift defined for width 32. The field is then moved to the top of
    // its width: 5 in 3 bits of width 8 becomes 0xA0.
    const uint64_t widthMask = (uint64_t(1) << width) - 1;
    const uint64_t shifted = (uint64_t(value) << (width - bitCount)) & widthMask;

    if (packed) {
        // The field's bits from the top of the width down, several at a time
        // into the free low part of the pending byte.
        int remaining = bitCount;
        int top = width; // bits above this index are done
        while (remaining > 0) {
            // Each pass takes what fits in the pending byte. With 6 bits pending, the 3-bit value
            // 5 (101) first gives 10 to complete the byte, then 1 goes to the top of the next,
            // leaving 0x80 with one bit pending.
            const int room = 8 - m_bitCount;
            const int n = std::min(room, remaining);
            const unsigned chunk = static_cast<unsigned>((shifted >> (top - n)) & ((1u << n) - 1));
            m_pending |= static_cast<unsigned char>(chunk << (room - n));
            m_bitCount += n;
            top -= n;
            remaining -= n;
            if (m_bitCount == 8) {
                storeByte(m_pending);
                m_pending = 0;
                m_bitCount = 0;
            }
        }
        return true;
    }

    // Bytes in memory order (least significant first), each from its top bit.
    for (int byte = 0; byte < width / 8 && bitCount > 0; ++byte) {
        const unsigned char b = static_cast<unsigned char>(shifted >> (8 * byte));
        if (bitCount >= 8 && m_bitCount == 0) {
            storeByte(b);
            bitCount -= 8;
            continue;
        }
        for (int bit = 7; bit >= 0 && bitCount > 0; --bit, --bitCount)
            putBit((b >> bit) & 1);
    }
    return true;
}

// The low bits of m_pending are already zero, so storing it as it stands pads it. The padding is
// charged too: 3 bits pending cost 5 more. On a byte boundary nothing happens.
void flaDump::WriteZeroToAlignBlock()
{
    if (m_bitCount == 0)
        return;
    if (m_callback)
        m_callback->ReportBits(m_costCode, static_cast<unsigned int>(8 - m_bitCount));
    storeByte(m_pending);
    m_pending = 0;
    m_bitCount = 0;
}

void flaDump::DataU8(unsigned char value)
{
    const char bytes[1] = {static_cast<char>(value)};
    WriteBits(bytes, 8, 8, false);
}

// Low byte first: 0x083F is stored as 3F 08. Pending bits are padded out before it.
void flaDump::DataU16(unsigned short value)
{
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    WriteBits(bytes, 16, 16, false);
}

void flaDump::DataU32(uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
    WriteBits(bytes, 32, 32, false);
}

void flaDump::DataU64(const char* source, int, bool)
{
    ChunkDump(source, 8);
}

// The cast keeps the two's complement pattern, and WriteBits takes its low bits: -3 in 5 bits goes
// out as 11101. The caller must pick a width that holds the sign bit.
void flaDump::SignedBits(int32_t value, int bitCount)
{
    const uint32_t u = static_cast<uint32_t>(value);
    const char bytes[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                           static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
    WriteBits(bytes, bitCount, 32, true);
}

void flaDump::UnsignedBits(uint32_t value, int bitCount)
{
    SignedBits(static_cast<int32_t>(value), bitCount);
}

void flaDump::Bit(bool value)
{
    const char byte = value ? 1 : 0;
    WriteBits(&byte, 1, 8, true);
}

void flaDump::PutBits(uint64_t value, int bitCount)
{
    if (bitCount <= 0)
        return;
    bitCount = std::min(bitCount, 64);
    if (m_callback)
        m_callback->ReportBits(m_costCode, static_cast<unsigned int>(bitCount));
    if (m_position == m_buffer.size()) {
        // At the end of the buffer: the bytes are made in a word and appended at once.
        if (bitCount > 48) {
            // appendBits takes at most 48 bits, so a wider field goes in two parts: 50 bits as the
            // upper 18, then the lower 32.
            appendBits(value >> 32, bitCount - 32);
            bitCount = 32;
        }
        appendBits(value, bitCount);
        return;
    }
    // The pending byte completed, then whole bytes, then what is left pending.
    while (bitCount >= 8 - m_bitCount) {
        // Overwriting inside the buffer goes through storeByte. With 3 bits pending and a 10-bit
        // value, the top 5 bits complete the byte and the low 5 become the new pending bits.
        const int room = 8 - m_bitCount;
        bitCount -= room;
        storeByte(static_cast<unsigned char>(m_pending | ((value >> bitCount) & ((1u << room) - 1))));
        m_pending = 0;
        m_bitCount = 0;
    }
    if (bitCount > 0) {
        m_pending |= static_cast<unsigned char>((value & ((1u << bitCount) - 1)) << (8 - m_bitCount - bitCount));
        m_bitCount += bitCount;
    }
}

void flaDump::PutBitBytes(const unsigned char* bytes, std::size_t count)
{
    if (count == 0)
        return;
    // The bulk path below only appends, so inside the buffer each byte goes through PutBits, which
    // overwrites and makes its own report of 8 bits.
    if (m_position != m_buffer.size()) {
        for (std::size_t i = 0; i < count; ++i)
            PutBits(bytes[i], 8);
        return;
    }
    if (m_callback)
        m_callback->ReportBits(m_costCode, static_cast<unsigned int>(count * 8));
    // Each byte goes out behind the pending bits, whose count stays as it is.
    const std::size_t at = m_buffer.size();
    m_buffer.resize(at + count);
    unsigned char* out = m_buffer.data() + at;
    if (m_bitCount == 0) {
        std::memcpy(out, bytes, count);
    } else {
        // Each output byte joins the carried bits to the top of the next input byte. With 3 bits
        // pending as 0xA0, an input of 0xFF gives 0xBF and carries 0xE0.
        const int shift = m_bitCount;
        unsigned char carry = m_pending;
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = static_cast<unsigned char>(carry | (bytes[i] >> shift));
            carry = static_cast<unsigned char>(bytes[i] << (8 - shift));
        }
        m_pending = carry;
    }
    m_position += uint32_t(count);
}

void flaDump::appendBits(uint64_t value, int bitCount)
{
    // The pending bits (the top m_bitCount of m_pending) ahead of the
    // field's: at most 7 + 48 bits.
    const int total = m_bitCount + bitCount;
    // The mask drops bits of value above the field, which is why PutBits can pass its lower half
    // unmasked.
    const uint64_t word = (uint64_t(m_pending >> (8 - m_bitCount)) << bitCount) |
                          (value & ((uint64_t(1) << bitCount) - 1));
    // With 6 bits pending, a 12-bit field makes 18: two whole bytes are appended and 2 bits stay
    // pending. At most 55 bits give 6 whole bytes, so bytes[8] is large enough.
    const int whole = total >> 3, rest = total & 7;
    unsigned char bytes[8];
    for (int i = 0; i < whole; ++i)
        bytes[i] = static_cast<unsigned char>(word >> (total - 8 * (i + 1)));
    m_buffer.insert(m_buffer.end(), bytes, bytes + whole);
    m_position += uint32_t(whole);
    // When rest is 0 the mask is 0 too, so m_pending becomes zero, as the next write that ORs into
    // it requires.
    m_pending = static_cast<unsigned char>((word & ((1u << rest) - 1)) << (8 - rest));
    m_bitCount = rest;
}

void flaDump::StringPrint(const std::string& text)
{
    for (char c : text)
        DataU8(static_cast<unsigned char>(c));
    DataU8(static_cast<unsigned char>(0));
}

// A null source returns before aligning, while a length of 0 with a valid source still pads the
// pending byte. Inside the buffer the chunk overwrites what is there, and the buffer grows only by
// the part that reaches past its end.
void flaDump::ChunkDump(const void* source, unsigned int length)
{
    if (source == nullptr)
        return;
    WriteZeroToAlignBlock();
    if (length > 0) {
        if (size_t(m_position) + length > m_buffer.size())
            m_buffer.resize(size_t(m_position) + length);
        std::memcpy(m_buffer.data() + m_position, source, length);
        m_position += length;
    }
    if (m_callback)
        m_callback->ReportBits(m_costCode, length * 8u);
}

void flaDump::FixData(int position, const char* source, int width, int bitCount, bool packed)
{
    if (packed) {
        qCWarning(lcSwf, "Error: Can't fix a not align byte");
        return;
    }
    if (width != 8 && width != 16 && width != 32)
        width = 32;
    // A patch only ever rewrites bytes that exist: one reaching past the end
    // would leave a hole or grow the movie behind the writer's back.
    if (position < 0 || size_t(position) + size_t(width / 8) > m_buffer.size()) {
        // With 10 bytes written, a 32-bit patch fits at position 6 at the latest, since 6 + 4 =
        // 10.
        qCWarning(lcSwf, "Error: Can't fix data outside the written bytes");
        return;
    }
    // WriteBits works on the members themselves, so they are saved, set up for the patch and
    // restored. Without clearing the pending bits, its alignment step would store them at the
    // patched position; without a null callback, the placeholder's bits would be charged twice.
    SizeCallback* const callback = m_callback;
    const uint32_t position0 = m_position;
    const unsigned char pending = m_pending;
    const int pendingCount = m_bitCount;
    // Bits still pending belong at the end, not at the patched place.
    m_callback = nullptr;
    m_pending = 0;
    m_bitCount = 0;
    m_position = static_cast<uint32_t>(position);
    WriteBits(source, bitCount, width, false);
    m_position = position0;
    m_pending = pending;
    m_bitCount = pendingCount;
    m_callback = callback;
}

int flaDump::GetSignedBitNumber(double magnitude)
{
    double t = std::trunc(std::fabs(magnitude));
    if (!(t < 2147483647.0))
        t = 2147483647.0; // NaN and out-of-range values take the widest field
    const int m = static_cast<int>(t);
    // 5.9 truncates to 5, which takes 3 bits and a sign bit, so 4. The largest value, 2147483647,
    // gives 31 + 1 = 32.
    return m == 0 ? 2 : GetBitNumber(m) + 1;
}

namespace {

bool writeAll(QFileDevice& file, const unsigned char* data, size_t length)
{
    // A device may accept less than it is offered, so the loop goes on from where the last write
    // stopped. A write of zero bytes counts as failure, which keeps it from looping forever.
    while (length > 0) {
        const qint64 chunk = static_cast<qint64>(std::min<size_t>(length, size_t(1) << 30));
        const qint64 written = file.write(reinterpret_cast<const char*>(data), chunk);
        if (written <= 0)
            return false;
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

bool flaDump::WriteFileOnDisk(const PL_FileSpec& file, bool& compress)
{
    const std::string path = file.GetUTF8Path();
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));

    // A regular file (or a new one) is written beside its place and renamed
    // over it at the end, so a failed write leaves nothing behind; an existing
    // device or pipe is written directly, never replaced.
    std::error_code ec;
    // The error_code form reports a failed lookup in ec instead of throwing. A directory is not
    // special: it goes to QSaveFile, whose open fails and leads to the warning below.
    const auto status = path.empty() ? std::filesystem::file_status{} : std::filesystem::status(path, ec);
    const bool special = !path.empty() && !ec && std::filesystem::exists(status) &&
                         !std::filesystem::is_regular_file(status) && !std::filesystem::is_directory(status);
    QSaveFile saveFile;
    QFile directFile;
    QFileDevice* out = nullptr;
    bool opened = false;
    if (!path.empty()) {
        if (special) {
            directFile.setFileName(name);
            opened = directFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
            out = &directFile;
        } else {
            saveFile.setFileName(name);
            opened = saveFile.open(QIODevice::WriteOnly);
            out = &saveFile;
        }
    }
    if (!opened) {
        qCWarning(lcSwf, "Cannot open file for write: %s", path.c_str());
        return false;
    }

    // Only the write state is reset; m_buffer keeps its bytes. After this call, even a failed one,
    // further writes start over at position 0 and overwrite them.
    m_pending = 0;
    m_bitCount = 0;
    m_position = 0;

    std::vector<unsigned char> packedBody;
    unsigned char header[8];
    bool written = false;
    bool compressed = false;
    // The first 8 bytes (signature, version and length) stay uncompressed in a SWF file, so there
    // must be something after them to compress.
    if (compress && m_buffer.size() > 8) {
        const size_t n = m_buffer.size() - 8;
        // Room for data that does not shrink: a buffer of 10008 bytes gets 10008 + 10 + 12 =
        // 10030. capacity goes into zlib as the room and comes back as the packed size.
        const float bound = static_cast<float>(m_buffer.size()) + static_cast<float>(n) * 0.001f + 12.0f;
        uLongf capacity = static_cast<uLongf>(bound);
        packedBody.resize(capacity);
        const int rc = ::compress(packedBody.data(), &capacity, m_buffer.data() + 8, static_cast<uLong>(n));
        // Packed data is used only when smaller than the plain body; otherwise, or when zlib
        // fails, the plain buffer is written below.
        if (rc == Z_OK && capacity < n) {
            header[0] = 'C';
            header[1] = 'W';
            header[2] = 'S';
            // Compressed movies exist from SWF 6 on, so a lower version is raised to 6 in the
            // file's header while m_buffer keeps its own. The length copied next remains that of
            // the uncompressed movie.
            header[3] = std::max<unsigned char>(m_buffer[3], 6);
            std::memcpy(header + 4, m_buffer.data() + 4, 4);
            written = writeAll(*out, header, 8) && writeAll(*out, packedBody.data(), capacity);
            // Set even if writing failed, so that the plain copy is not written after a partial
            // compressed one.
            compressed = true;
        }
    }
    if (!compressed)
        written = writeAll(*out, m_buffer.data(), m_buffer.size());

    bool closed = false;
    if (written) {
        if (out == &saveFile) {
            // What the writes left in the file's buffer goes out here: commit()
            // alone would rename a file its own flush failed to fill.
            closed = saveFile.flush() && saveFile.error() == QFileDevice::NoError;
            if (closed)
                closed = saveFile.commit();
            else
                saveFile.cancelWriting();
        } else {
            // The error is read both before and after close(), so a failure on either side counts.
            closed = directFile.flush() && directFile.error() == QFileDevice::NoError;
            directFile.close();
            closed = closed && directFile.error() == QFileDevice::NoError;
        }
    } else if (out == &saveFile) {
        saveFile.cancelWriting();
    }
    if (!written || !closed) {
        qCWarning(lcSwf, "Cannot write file: %s", path.c_str());
        return false;
    }
    // Reached only on success; on failure the caller's flag keeps the value it came with.
    compress = compressed;
    return true;
}
