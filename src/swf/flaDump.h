#pragma once
// The one output stream of the SWF library: bit fields (most significant bit
// first) and little-endian integers packed into a growable buffer held in
// memory. Length fields are written as placeholders and patched in place with
// FixData. Every bit written is charged to the current cost code through the
// size callback, so a size report can tell what each part of a movie costs.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class PL_FileSpec;
class flaMovie;

class flaDump {
public:
    // Receives the cost of every write; must be cheap, it is called per write.
    class SizeCallback {
    public:
        virtual ~SizeCallback() = default;
        virtual void ReportBits(unsigned int costCode, unsigned int bitCount) = 0;
    };

    flaDump(int scale, SizeCallback* callback);

    // The primitive under every other write. `source` points at width / 8 bytes
    // of a little-endian value; the low `bitCount` bits are written. Packed:
    // as a bit field, most significant bit first. Not packed: the pending byte
    // is completed first and the bytes go in memory order.
    bool WriteBits(const char* source, int bitCount, int width, bool packed);

    void WriteZeroToAlignBlock();
    void PadLastByte() { WriteZeroToAlignBlock(); }

    // Aligned little-endian integers. The int overloads keep a literal 0 from
    // reading as a null source pointer.
    void DataU8(unsigned char value);
    void DataU8(int value) { DataU8(static_cast<unsigned char>(value)); }
    void DataU16(unsigned short value);
    void DataU16(int value) { DataU16(static_cast<unsigned short>(value)); }
    void DataU32(uint32_t value);
    void DataU32(int value) { DataU32(static_cast<uint32_t>(value)); }

    // Bit fields (packed) or aligned values of 8, 16 and 32 bits; a negative
    // value keeps its low `bitCount` bits (two's complement).
    void DataU8(const char* source, int bitCount, bool packed) { WriteBits(source, bitCount, 8, packed); }
    void DataU16(const char* source, int bitCount, bool packed) { WriteBits(source, bitCount, 16, packed); }
    void DataU32(const char* source, int bitCount, bool packed) { WriteBits(source, bitCount, 32, packed); }
    // Eight aligned bytes in memory order; the other arguments are not used.
    void DataU64(const char* source, int bitCount, bool packed);

    // Convenience for signed and unsigned bit fields of up to 32 bits.
    void SignedBits(int32_t value, int bitCount);
    void UnsignedBits(uint32_t value, int bitCount);

    void Bit(bool value);
    // The low `bitCount` bits of value (at most 64), most significant first,
    // as one packed field: the same bits as writing its parts one after the
    // other, charged to the cost code in one report.
    void PutBits(uint64_t value, int bitCount);
    // The count bytes' bits, most significant first, as one packed field:
    // the same bits as PutBits(bytes[i], 8) for each byte in turn, charged
    // to the cost code in one report.
    void PutBitBytes(const unsigned char* bytes, std::size_t count);
    void StringPrint(const std::string& text); // the bytes, then one NUL
    void ChunkDump(const void* source, unsigned int length);

    int GetCurrentPosition() const { return static_cast<int>(m_position); }
    // Rewrites bytes already written (tag lengths). Refused for a packed
    // field. Costs nothing in the size report; bits still pending stay pending.
    void FixData(int position, const char* source, int width, int bitCount, bool packed);

    // Significant bits of the value taken as unsigned; 1 for 0.
    static int GetBitNumber(int value)
    {
        const uint32_t u = static_cast<uint32_t>(value);
        return u == 0 ? 1 : std::bit_width(u);
    }
    // The width of a group of signed fields whose largest magnitude is m
    // (truncated toward zero): 2 for 0, else the significant bits plus a sign bit.
    static int GetSignedBitNumber(double magnitude);

    // Side mode 2, the only one the writer has, keeps points as they are.
    void TransformCoordFromPegSide(int&, int&) const {}

    // Stores the buffer as a file; `compress` is in-out: asked for, and on
    // return whether the file on disk is compressed. False on any failure, and
    // then no new file is left behind.
    bool WriteFileOnDisk(const PL_FileSpec& file, bool& compress);

    int GetScale() const { return m_scale; }
    int GetSideMode() const { return m_sideMode; }
    unsigned int GetCostCode() const { return m_costCode; }
    void SetCostCode(unsigned int code) { m_costCode = code; }
    // The root movie being written: text takes its frame width and fonts
    // from it (null outside a movie's write).
    void SetMovie(const flaMovie* movie) { m_movie = movie; }
    const flaMovie* GetMovie() const { return m_movie; }
    SizeCallback* GetCallback() const { return m_callback; }
    const std::vector<unsigned char>& GetBuffer() const { return m_buffer; }
    // The bytes written, the buffer left empty.
    std::vector<unsigned char> TakeBuffer();
    int GetPendingBitCount() const { return m_bitCount; }

    // A character's tag written beforehand into a dump of its own (the same
    // scale, the character's cost code), with every size report it made, in
    // order: where the character is written, these bytes and reports stand
    // for writing it there.
    struct WrittenAhead {
        std::vector<unsigned char> bytes;
        std::vector<std::pair<unsigned int, unsigned int>> reports;
    };
    using WrittenAheadTable = std::unordered_map<const void*, WrittenAhead>;
    // The tags written ahead, by character (not owned; null for none).
    void SetWrittenAhead(const WrittenAheadTable* table) { m_ahead = table; }
    // The character's tag written ahead, appended as its writing here would
    // append it; false, with nothing written, when there is none or bits
    // are pending.
    bool PutWrittenAhead(const void* character);

private:
    void storeByte(unsigned char byte)
    {
        if (m_position == m_buffer.size())
            m_buffer.push_back(byte);
        else
            m_buffer[m_position] = byte;
        ++m_position;
    }
    void putBit(bool bit);
    // PutBits at the end of the buffer, for 1 to 48 bits.
    void appendBits(uint64_t value, int bitCount);

    std::vector<unsigned char> m_buffer;
    unsigned char m_pending = 0;
    int m_bitCount = 0;
    uint32_t m_position = 0;
    int32_t m_scale;
    int32_t m_sideMode = 2;
    SizeCallback* m_callback;
    unsigned int m_costCode = 0;
    const flaMovie* m_movie = nullptr;
    const WrittenAheadTable* m_ahead = nullptr;
};
