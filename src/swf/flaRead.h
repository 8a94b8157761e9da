#pragma once
// The input stream of the SWF library: the whole file in memory (inflated
// first when it is a "CWS" file), bit fields most significant bit first and
// little-endian integers. Every read is checked against the end of the
// current tag and of the data: a damaged file fails with formatError, never
// reads outside its bytes.

#include <cstdint>
#include <exception>
#include <iosfwd>
#include <stdexcept>
#include <vector>

struct SRECT {
    int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

struct MATRIX {
    int32_t scaleX = 0x10000, scaleY = 0x10000;
    int32_t rotateSkew0 = 0, rotateSkew1 = 0;
    int32_t translateX = 0, translateY = 0;
};

struct CXFORM {
    int32_t mult[4] = {256, 256, 256, 256}; // red, green, blue, alpha
    int32_t add[4] = {0, 0, 0, 0};
};

class flaRead {
public:
    // A compressed file that cannot be inflated to its stored length.
    class dekompressError : public std::exception {
    public:
        const char* what() const noexcept override { return "Compressed SWF could not be decompressed"; }
    };
    // A record that reaches past its tag or past the data.
    class formatError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Inflation never produces more than this many bytes per compressed byte,
    // nor more than kMaxInflated in all.
    static constexpr uint64_t kMaxInflationRatio = 1000;
    static constexpr uint64_t kMaxInflated = uint64_t(1) << 30;

    flaRead(int length, const void* data);
    explicit flaRead(std::istream& stream);
    // The bytes of one tag body kept for later decoding: never inflated, the
    // whole data is the current tag.
    struct RawTag {};
    flaRead(RawTag, const void* data, uint32_t length, float scale, uint16_t version);
    flaRead(const flaRead&) = delete;
    flaRead& operator=(const flaRead&) = delete;

    void Decompress();

    void GetHeader(unsigned char out[8]);
    int GetTag();
    // Shape records are mostly bit fields, read by the hundred thousand in a
    // large movie: a field inside the byte being read, or reaching into bytes
    // the tag holds, is taken here. The value, position and current byte come
    // out as reading byte by byte gives them; near the tag's end the fields
    // are read byte by byte, so one running past it fails where it leaves it.
    uint32_t GetBits(long n)
    {
        if (n >= 0 && n <= m_bitCount) {
            m_bitCount -= int(n);
            return (m_bitBuffer >> m_bitCount) & ((1u << n) - 1u);
        }
        if (n > 0 && n <= 32) {
            const uint32_t more = uint32_t(n) - uint32_t(m_bitCount);
            const uint32_t bytes = (more + 7u) >> 3;
            if (uint64_t(m_position) + bytes <= uint64_t(m_tagEnd)) {
                const unsigned char* p = m_data.data() + m_position;
                uint64_t acc = m_bitBuffer & ((1u << m_bitCount) - 1u);
                for (uint32_t i = 0; i < bytes; ++i)
                    acc = acc << 8 | p[i];
                m_position += bytes;
                m_bitBuffer = p[bytes - 1];
                m_bitCount = int(8u * bytes - more);
                return uint32_t((acc >> m_bitCount) & ((uint64_t(1) << n) - 1u));
            }
        }
        return getBitsAcross(n);
    }
    int32_t GetSBits(long n) { return SignExtend(GetBits(n), n); }
    // An n-bit field read as two's complement.
    static int32_t SignExtend(uint32_t value, long n)
    {
        if (n <= 0 || n >= 32)
            return static_cast<int32_t>(value);
        const uint32_t sign = 1u << (n - 1);
        return static_cast<int32_t>((value ^ sign) - sign);
    }
    unsigned short GetWord();
    short GetSWord();
    uint32_t GetDWord();
    unsigned char GetByte();
    // The NUL-terminated string at the position; it must end inside the tag.
    const char* GetString();
    void GetNBytes(int n, void* out);
    // Alpha << 24 | blue << 16 | green << 8 | red; alpha 255 when not read.
    uint32_t GetColor(bool withAlpha);
    void GetRect(SRECT* rect);
    void GetMatrix(MATRIX* matrix);
    void GetCxform(CXFORM* cxform, bool withAlpha, bool& hasMult, bool& hasAdd);
    // Copies the rest of the tag (RestOfTagLength() bytes) and moves past it.
    void ReadRestOfTagData(void* out);
    uint32_t RestOfTagLength() const;

    // Tag bookkeeping.
    uint32_t GetTagStart() const { return m_tagStart; }
    uint32_t GetTagEnd() const { return m_tagEnd; }
    uint32_t GetTagLength() const { return m_tagLength; }
    void SkipToTagEnd();
    // Tags read inside a container tag (DefineSprite) must end inside it.
    struct Container {
        uint32_t start, end, length, outer;
    };
    // From now on tag headers are read against the current tag's end.
    Container EnterContainer();
    // Back to the container tag, as if it had just been read.
    void LeaveContainer(const Container& container);
    // Back to the first byte (a kept tag decoded again).
    void Rewind() { m_position = 0; m_bitCount = 0; }
    // Drops the bits left of the current byte (records padded to a byte).
    void AlignToByte() { discardBits(); }

    uint32_t GetPosition() const { return m_position; }
    // The position in bits from the data's start, and back to one: the
    // position, current byte and bits left of it are set as reading the
    // fields before it byte by byte leaves them (a decoder that reads the
    // bytes itself hands the reader its place).
    uint64_t GetBitPosition() const { return uint64_t(m_position) * 8u - uint64_t(m_bitCount); }
    void SetBitPosition(uint64_t bits)
    {
        m_position = uint32_t((bits + 7u) >> 3);
        m_bitCount = int((8u - (bits & 7u)) & 7u);
        if (m_bitCount)
            m_bitBuffer = m_data[m_position - 1];
    }
    uint32_t GetLength() const { return static_cast<uint32_t>(m_data.size()); }
    const unsigned char* GetData() const { return m_data.data(); }
    uint16_t GetVersion() const { return m_version; }
    void SetVersion(uint16_t version) { m_version = version; }
    float GetScale() const { return m_scale; }
    void SetScale(float scale) { m_scale = scale; }

private:
    void discardBits() { m_bitCount = 0; }
    // A field reaching into the next bytes (or refused).
    uint32_t getBitsAcross(long n);
    void need(uint64_t bytes) const; // throws unless that many bytes are left in the tag
    uint32_t limit() const { return m_tagEnd; }

    uint16_t m_version = 0;
    uint32_t m_tagStart = 0;
    uint32_t m_tagEnd = 0;
    uint32_t m_tagLength = 0;
    uint32_t m_containerEnd = 0; // 0: tags reach to the end of the data
    uint32_t m_position = 0;
    int m_bitCount = 0;
    uint32_t m_bitBuffer = 0;
    std::vector<unsigned char> m_data;
    float m_scale = 1.0f;
};
