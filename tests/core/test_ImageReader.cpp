// Image decoding: the formats offered, the format chosen from the bytes
// whatever the hint, and the size bound before and after decoding.

#include "core/platform/PL_ImageReader.h"
#include "support/DamagedImages.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <set>

namespace {

// The ASSERT macros need a function that returns void, so a failed save is only recorded here, and
// the caller goes on with whatever bytes were written.
QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

} // namespace

TEST(ImageReader, FormatNamesAndExtensions)
{
    std::set<QByteArray> offered;
    for (const PL_ImageReader::Format& f : PL_ImageReader::ReadableFormats())
        offered.insert(f.name);
    for (const QByteArray& name : offered)
        EXPECT_TRUE((std::set<QByteArray>{"png", "jpeg", "gif", "bmp", "tiff", "tga"}.count(name))) << name.constData();
    struct Case {
        const char* key;
        const char* format;
    };
    // Keys match in any letter case, and the short spellings "jpg" and "tif" map to the full
    // names. An unknown or empty key gives an empty name, not an error.
    for (const Case& c : {Case{"PNG", "png"}, Case{"jpg", "jpeg"}, Case{"JPEG", "jpeg"}, Case{"tif", "tiff"},
                          Case{"Tga", "tga"}, Case{"icns", ""}, Case{"webp", ""}, Case{"", ""}, Case{"ppm", ""}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(PL_ImageReader::FormatFor(c.key), QByteArray(c.format));
    }
}

TEST(ImageReader, TheBytesDecideTheFormat)
{
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    struct Case {
        const char* written;
        const char* hint;
        const char* chosen;
    };
    // The hint may be right, wrong, empty or a format that is not offered. PNG bytes hinted as
    // "jpg" must still come out as "png".
    for (const Case& c : {Case{"png", "png", "png"}, Case{"png", "jpg", "png"}, Case{"bmp", "", "bmp"},
                          Case{"tiff", "icns", "tiff"}, Case{"jpeg", "tga", "jpeg"}}) {
        SCOPED_TRACE(std::string(c.written) + " named " + c.hint);
        QByteArray bytes = Encoded(image, c.written);
        // The buffer keeps a pointer to bytes, so bytes is declared first and outlives both the
        // buffer and the reader.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        PL_ImageReader reader(&buffer, c.hint);
        EXPECT_EQ(reader.GetFormat(), QByteArray(c.chosen));
        // Format and size are asked for before Read, so neither query may use up the data that
        // decoding needs.
        EXPECT_EQ(reader.GetDeclaredSize(), QSize(5, 3));
        QImage decoded;
        ASSERT_EQ(reader.Read(decoded, 1000), PL_ImageReader::kDecoded);
        EXPECT_EQ(decoded.size(), QSize(5, 3));
    }

    // Bytes no offered format reads, and a device that reads nothing.
    QByteArray icon = image_test::HugeIconFile();
    QBuffer buffer(&icon);
    buffer.open(QIODevice::ReadOnly);
    PL_ImageReader reader(&buffer, "icns");
    // The "icns" hint must not be echoed back: with no matching format the name stays empty.
    EXPECT_TRUE(reader.GetFormat().isEmpty());
    QImage none;
    EXPECT_EQ(reader.Read(none, 1000), PL_ImageReader::kUnreadable);
    EXPECT_TRUE(none.isNull());
    // Building a reader on a missing path is allowed. The failure shows up as the status of Read.
    PL_ImageReader missing(QString("/nonexistent/folder/x.png"));
    EXPECT_EQ(missing.Read(none, 1000), PL_ImageReader::kUnreadable);
}

TEST(ImageReader, TheBoundCountsBytesPerPixel)
{
    // 5 x 3 pixels: 45 bytes without alpha, 60 with; the bound is exclusive.
    struct Case {
        QImage::Format format;
        unsigned long long maxBytes;
        PL_ImageReader::Status status;
    };
    // RGB32 takes four bytes a pixel in memory, but its PNG has no alpha and counts as three: 5 x
    // 3 x 3 = 45, so a bound of 46 passes and 45 does not.
    for (const Case& c : {Case{QImage::Format_RGB32, 46, PL_ImageReader::kDecoded},
                          Case{QImage::Format_RGB32, 45, PL_ImageReader::kTooBig},
                          Case{QImage::Format_ARGB32, 61, PL_ImageReader::kDecoded},
                          Case{QImage::Format_ARGB32, 60, PL_ImageReader::kTooBig}}) {
        SCOPED_TRACE(c.maxBytes);
        QImage image(5, 3, c.format);
        image.fill(QColor(1, 2, 3, 100));
        QByteArray bytes = Encoded(image, "png");
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        PL_ImageReader reader(&buffer);
        QImage decoded;
        EXPECT_EQ(reader.Read(decoded, c.maxBytes), c.status);
        // A refused image must leave the output null, so a caller never sees a partial picture.
        EXPECT_EQ(decoded.isNull(), c.status != PL_ImageReader::kDecoded);
    }
    // The product is 17179344900, too large for 32 bits, so this also catches a size computed in
    // int. The ull suffix keeps the expected value in 64 bits.
    EXPECT_FALSE(PL_ImageReader::TooBig(65535, 65535, 4, 65535ull * 65535 * 4 + 1));
    EXPECT_TRUE(PL_ImageReader::TooBig(65535, 65535, 4, 65535ull * 65535 * 4));
}
