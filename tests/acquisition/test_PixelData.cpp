// Pixel buffers: the format a session gets, sizes and their images, copies,
// handed-over objects and reference counts.
#include "acquisition/IMA_PixelData_QImage.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

// A session that only lists formats.
class FormatSession : public IMA_SessionInterface {
public:
    explicit FormatSession(std::vector<unsigned long long> formats) : m_formats(std::move(formats)) {}
    bool queryPropertyList(IMA_Parameters*) const override { return false; }
    bool queryProperties(IMA_Parameters const*, IMA_Parameters*) const override { return false; }
    void changeProperties(IMA_Parameters const*, IMA_Parameters*) override {}
    unsigned long long const* supportedPixelFormats() const override { return m_formats.data(); }
    void preview(IMA_Parameters const*, IMA_Parameters*, IMA_PixelData*) override {}
    void capture(IMA_Parameters const*, IMA_Parameters*, IMA_PixelData*) override {}
    bool cancelCapture(IMA_Parameters const*, IMA_Parameters*) override { return false; }
    void startPreviewing(IMA_Parameters const*, IMA_Parameters*, IMA_PixelData*) override {}
    void stopPreviewing(IMA_Parameters const*, IMA_Parameters*) override {}
    void close(IMA_Parameters*) override {}
    void showProperties(void*) override {}
    eMediaStatus mediaStarded() override { return eMediaNotStarted; }
    void setMediaStarted(eMediaStatus) override {}

private:
    std::vector<unsigned long long> m_formats;
};

// A buffer that tells when it goes.
class WatchedBuffer : public IMA_PixelData_QImage {
public:
    WatchedBuffer(unsigned long long format, bool* gone) : IMA_PixelData_QImage(format), m_gone(gone) {}
    ~WatchedBuffer() override { *m_gone = true; }

private:
    bool* m_gone;
};

void Fill(IMA_PixelData& buffer, unsigned seed)
{
    for (unsigned y = 0; y < buffer.height(); ++y) {
        auto* row = static_cast<uint32_t*>(buffer.pixels(y));
        for (unsigned x = 0; x < buffer.width(); ++x)
            row[x] = 0xff000000u | (seed * 977u + y * 131u + x);
    }
}

TEST(AcquisitionPixelData, SessionsGetTheFirstFormatTheProgramHolds)
{
    struct Row {
        std::vector<unsigned long long> listed;
        unsigned long long chosen;
    } rows[] = {
        {{1, 0x200103, 0x200102, 0x200203, 0x200202, 0}, 0x200103},
        {{0x200202, 0x200203, 0}, 0},
        {{2, 0x200102, 0x200103, 0}, 0x200102},
        {{1, 3, 0x200103, 0}, 3},
        {{0, 0x200103}, 0},                  // the list ends at its 0
        {std::vector<unsigned long long>(100, 0x200202), 0}, // no 0: read no further than a bound
    };
    for (const Row& r : rows) {
        FormatSession session(r.listed);
        IMA_PixelData_QImage buffer(&session);
        EXPECT_EQ(buffer.pixelFormat(), r.chosen);
        EXPECT_EQ(buffer.getObject(), nullptr);
    }
    EXPECT_EQ(IMA_PixelData_QImage(static_cast<IMA_SessionInterface*>(nullptr)).pixelFormat(), 0u);

    // No format the program holds: no image, whatever size is asked.
    FormatSession bigEndianOnly({0x200202, 0x200203, 0});
    IMA_PixelData_QImage none(&bigEndianOnly);
    none.setSize(64, 48);
    EXPECT_EQ(none.getObject(), nullptr);
    EXPECT_EQ(none.pixels(0), nullptr);
    EXPECT_EQ(none.width(), 0u);
    EXPECT_EQ(none.height(), 0u);
    EXPECT_EQ(none.bytesPerLine(), 0u);
    EXPECT_EQ(none.bytesPerPixel(), 0u);
    EXPECT_TRUE(none.image().isNull());
}

TEST(AcquisitionPixelData, SizesMakeImagesOfTheFormatsKind)
{
    struct Row {
        unsigned long long format;
        QImage::Format image;
    } rows[] = {{0x200102, QImage::Format_ARGB32}, {0x200103, QImage::Format_RGB32}};
    for (const Row& r : rows) {
        IMA_PixelData_QImage buffer(r.format);
        buffer.setSize(5, 3);
        ASSERT_NE(buffer.getObject(), nullptr);
        EXPECT_EQ(buffer.image().format(), r.image);
        EXPECT_EQ(buffer.width(), 5u);
        EXPECT_EQ(buffer.height(), 3u);
        EXPECT_EQ(buffer.bytesPerPixel(), 4u);
        EXPECT_EQ(buffer.bytesPerLine(), 20u);
        // Rows lie bytesPerLine apart from row 0; none past the last.
        EXPECT_EQ(static_cast<char*>(buffer.pixels(2)) - static_cast<char*>(buffer.pixels(0)), 40);
        EXPECT_EQ(buffer.pixels(3), nullptr);
        // Memory order blue, green, red, alpha: one native word 0xAARRGGBB.
        auto* bytes = static_cast<unsigned char*>(buffer.pixels(0));
        bytes[0] = 0x30, bytes[1] = 0x20, bytes[2] = 0x10, bytes[3] = 0xff;
        EXPECT_EQ(buffer.image().pixel(0, 0), 0xff102030u);
    }

    // Zero sides make a 1 x 1 image, a new one each time.
    IMA_PixelData_QImage zero(0x200102);
    zero.setSize(0, 0);
    ASSERT_NE(zero.getObject(), nullptr);
    EXPECT_EQ(zero.width(), 1u);
    EXPECT_EQ(zero.height(), 1u);
    // Every image gets its own serial number: a new one shows in the key.
    const qint64 firstKey = static_cast<QImage*>(zero.getObject())->cacheKey();
    zero.setSize(0, 0);
    EXPECT_EQ(zero.width(), 1u);
    EXPECT_EQ(zero.image().size(), QSize(1, 1));
    EXPECT_NE(static_cast<QImage*>(zero.getObject())->cacheKey(), firstKey);

    // The same size keeps the pixels; another size discards them.
    IMA_PixelData_QImage kept(0x200103);
    kept.setSize(4, 4);
    Fill(kept, 7);
    const QImage before = kept.image();
    void* image = kept.getObject();
    kept.setSize(4, 4);
    EXPECT_EQ(kept.getObject(), image);
    EXPECT_EQ(kept.image(), before);
    EXPECT_EQ(static_cast<QImage*>(image)->cacheKey(), before.cacheKey());
    kept.setSize(4, 5);
    EXPECT_EQ(kept.height(), 5u);

    // Sides no image can hold give none, rather than a wrapped-around size.
    IMA_PixelData_QImage tooWide(0x200102);
    tooWide.setSize((1ull << 32) + 5, 2);
    EXPECT_EQ(tooWide.width(), 0u);
    EXPECT_EQ(tooWide.pixels(0), nullptr);

    // Format 3 holds no array of its own until an image is handed over.
    IMA_PixelData_QImage object(3);
    object.setSize(8, 8);
    EXPECT_EQ(object.getObject(), nullptr);
}

TEST(AcquisitionPixelData, CloneIsADeepCopyAndCompatibleIsEmpty)
{
    IMA_PixelData_QImage source(0x200102);
    source.setSize(6, 4);
    Fill(source, 3);
    IMA_PixelDataPtr copy(source.clone());
    auto* c = static_cast<IMA_PixelData_QImage*>(copy.p);
    EXPECT_EQ(c->refCount(), 1); // made with 0, the holder took one
    EXPECT_EQ(c->pixelFormat(), 0x200102u);
    EXPECT_EQ(c->image(), source.image());
    EXPECT_NE(c->pixels(0), source.pixels(0));
    // Writing either leaves the other.
    static_cast<uint32_t*>(source.pixels(1))[2] = 0x12345678u;
    EXPECT_NE(c->image().pixel(2, 1), 0x12345678u);

    IMA_PixelDataPtr compatible(source.createCompatible());
    EXPECT_EQ(compatible->pixelFormat(), 0x200102u);
    EXPECT_EQ(compatible->getObject(), nullptr);
    EXPECT_EQ(static_cast<IMA_PixelData_QImage*>(compatible.p)->refCount(), 1);

    // A buffer without an image clones to one without.
    IMA_PixelData_QImage empty(0x200103);
    IMA_PixelDataPtr emptyCopy(empty.clone());
    EXPECT_EQ(emptyCopy->getObject(), nullptr);
}

TEST(AcquisitionPixelData, HandedOverObjectsAreOwned)
{
    bool gone = false;
    IMA_PixelDataPtr holder(new WatchedBuffer(3, &gone));
    auto* image = new QImage(3, 2, QImage::Format_ARGB32);
    image->fill(0xff0000ffu);
    holder->setObject(image);
    EXPECT_EQ(holder->getObject(), image);
    EXPECT_EQ(holder->width(), 3u);
    EXPECT_EQ(static_cast<IMA_PixelData_QImage*>(holder.p)->image().pixel(1, 1), 0xff0000ffu);
    holder->setObject(image); // the same object again stays (and stays owned once)
    holder->setObject(new QImage(1, 1, QImage::Format_RGB32)); // the first is deleted (ASan watches)
    EXPECT_EQ(holder->width(), 1u);
    holder->setObject(nullptr);
    EXPECT_EQ(holder->pixels(0), nullptr);
    EXPECT_FALSE(gone);
    holder = nullptr;
    EXPECT_TRUE(gone);
}

TEST(AcquisitionPixelData, ReferencesFromHoldersAndTheLastOneDestroys)
{
    bool gone = false;
    auto* buffer = new WatchedBuffer(0x200103, &gone);
    EXPECT_EQ(buffer->refCount(), 0);
    {
        IMA_PixelDataPtr a(buffer);
        IMA_PixelDataPtr b;
        b = a;
        b = a; // again: no change
        EXPECT_EQ(buffer->refCount(), 2);
        IMA_PixelDataPtr c(b);
        c = c.p; // itself: kept alive through the swap
        EXPECT_EQ(buffer->refCount(), 3);
        buffer->incRef(); // a plug-in keeping it
        c = nullptr;
        b = IMA_PixelDataPtr();
        EXPECT_EQ(buffer->refCount(), 2);
        EXPECT_FALSE(gone);
    }
    EXPECT_FALSE(gone);
    EXPECT_EQ(buffer->refCount(), 1);
    buffer->decRef(); // the plug-in's, the last
    EXPECT_TRUE(gone);
}

} // namespace
