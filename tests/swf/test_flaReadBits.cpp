// Bit fields read several bits at a time give what reading them one bit at
// a time gives: the values, the position after each read, and where a field
// running past the data fails.
#include "swf/flaRead.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// Named: the test programs are built in unity batches.
namespace readbits {

// One bit at a time, most significant first, a new byte only when the last
// is used up; the byte reads drop what is left of the current byte.
struct BitByBit {
    const std::vector<unsigned char>& data;
    uint32_t position = 0;
    int left = 0;
    unsigned byte = 0;

    bool Bits(long n, uint32_t& value)
    {
        value = 0;
        for (long i = 0; i < n; ++i) {
            if (left == 0) {
                if (position >= data.size())
                    return false;
                byte = data[position++];
                left = 8;
            }
            --left;
            value = (value << 1) | ((byte >> left) & 1u);
        }
        return true;
    }
    bool Byte(unsigned& value)
    {
        left = 0;
        if (position >= data.size())
            return false;
        value = data[position++];
        return true;
    }
};

} // namespace readbits

TEST(flaReadBits, FieldsOfEveryWidthReadAsBitByBit)
{
    // Rows: seed, bytes of data, widest field.
    const struct {
        unsigned seed;
        size_t bytes;
        long widest;
    } rows[] = {{1, 64, 32}, {2, 200, 8}, {3, 17, 13}, {4, 1, 9}, {5, 400, 32}, {6, 0, 3}, {7, 33, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.seed);
        std::mt19937 rng(row.seed);
        std::vector<unsigned char> data(row.bytes);
        for (unsigned char& b : data)
            b = static_cast<unsigned char>(rng());
        flaRead reader(flaRead::RawTag{}, data.data(), uint32_t(data.size()), 1.0f, 8);
        readbits::BitByBit reference{data};
        int reads = 0;
        for (;; ++reads) {
            const unsigned kind = rng() % 10;
            if (kind == 0) {
                unsigned expected = 0;
                if (!reference.Byte(expected)) {
                    EXPECT_THROW(reader.GetByte(), flaRead::formatError);
                    break;
                }
                ASSERT_EQ(reader.GetByte(), expected) << "read " << reads;
            } else {
                const long n = long(rng() % unsigned(row.widest + 1));
                uint32_t expected = 0;
                if (!reference.Bits(n, expected)) {
                    EXPECT_THROW(reader.GetBits(n), flaRead::formatError) << n << " bits, read " << reads;
                    EXPECT_EQ(reader.GetPosition(), reference.position);
                    break;
                }
                if (kind == 1 && n > 0) {
                    const uint32_t sign = n < 32 ? 1u << (n - 1) : 0u;
                    ASSERT_EQ(reader.GetSBits(n), n < 32 ? int32_t((expected ^ sign) - sign) : int32_t(expected))
                        << n << " bits, read " << reads;
                } else {
                    ASSERT_EQ(reader.GetBits(n), expected) << n << " bits, read " << reads;
                }
            }
            ASSERT_EQ(reader.GetPosition(), reference.position) << "read " << reads;
        }
        EXPECT_GE(reads, int(row.bytes) / 8);
    }
    // Past 32 bits is refused before anything is read.
    const std::vector<unsigned char> data(8, 0xA5);
    flaRead reader(flaRead::RawTag{}, data.data(), uint32_t(data.size()), 1.0f, 8);
    EXPECT_THROW(reader.GetBits(33), flaRead::formatError);
    EXPECT_EQ(reader.GetPosition(), 0u);
    EXPECT_EQ(reader.GetBits(12), 0xA5Au);
}
