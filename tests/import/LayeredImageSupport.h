#pragma once
// Shared by the layered-image tests: the fixtures folder, a factory that
// keeps what a reader hands over, a writer of small documents for the
// damaged and edge cases, and ImageMagick's compare as the pixel judge.
#include "import/layered/PSD_DrawingImporter.h"
#include "import/plugins/IM_FrameworkImpl.h"
#include "support/RunQueueClock.h"

#include <QImage>
#include <QProcess>
#include <QString>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace layered {

inline std::string Fixture(const std::string& name) { return std::string(VZ_TEST_DATA) + "/layered/" + name; }

inline SDK_FileSpec Spec(const std::string& path) { return IM_MakeFileSpec(UT_String(path.c_str())); }

// Keeps every bitmap handed over, as given.
class KeepingFactory : public SDK_BitmapFactory {
public:
    struct Kept {
        int width = 0, height = 0;
        std::vector<double> values;
        bool visible = true;
        std::vector<SDK_RGBA_Base<unsigned char>> pixels;
        std::u16string name;
    };
    SDK_Framework* GetFramework() override { return nullptr; }
    bool CancelImport() override { return ++asked > cancelAfter && cancelAfter >= 0; }
    void AddBitmap(const unsigned short* name, int width, int height, std::vector<double> values, bool visible,
                   const SDK_RGBA_Base<unsigned char>* pixels) override
    {
        Kept k;
        for (size_t i = 0; name && name[i] != 0; ++i)
            k.name.push_back(static_cast<char16_t>(name[i]));
        k.width = width;
        k.height = height;
        k.values = values;
        k.visible = visible;
        k.pixels.assign(pixels, pixels + size_t(width) * size_t(height));
        kept.push_back(std::move(k));
    }
    void AddBitmap(const unsigned short*, int, int, std::vector<double>, bool, const SDK_RGBA_Base<short>*) override {}

    std::vector<Kept> kept;
    int asked = 0;
    int cancelAfter = -1;
};

inline QImage ToImage(const KeepingFactory::Kept& k)
{
    QImage image(k.width, k.height, QImage::Format_RGBA8888);
    for (int y = 0; y < k.height; ++y)
        memcpy(image.scanLine(y), k.pixels.data() + size_t(y) * size_t(k.width), size_t(k.width) * 4);
    return image;
}

// ImageMagick's count of differing pixels between our image and a reference
// file (any form ImageMagick reads, "doc.psd[2]" included); -1 when compare
// could not run.
inline long DifferingPixels(const KeepingFactory::Kept& k, const std::string& reference, const std::string& folder)
{
    const QString ours = QString::fromStdString(folder) + "/ours.png";
    if (!ToImage(k).save(ours))
        return -1;
    QProcess compare;
    compare.start("compare", {"-metric", "AE", ours, QString::fromStdString(reference), "null:"});
    if (!vztest::WaitForFinished(compare, 60000) || compare.exitStatus() != QProcess::NormalExit)
        return -1;
    bool ok = false;
    const long n = QString::fromUtf8(compare.readAllStandardError()).trimmed().toLong(&ok);
    return ok ? n : -1;
}

// Big-endian bytes of a small document.
struct Bytes {
    std::string s;
    Bytes& u8(unsigned v)
    {
        s.push_back(char(v & 0xff));
        return *this;
    }
    Bytes& u16(unsigned v) { return u8(v >> 8).u8(v); }
    Bytes& u32(uint32_t v) { return u16(v >> 16).u16(v & 0xffff); }
    Bytes& raw(const std::string& b)
    {
        s += b;
        return *this;
    }
};

// Header, empty colour data and resources, the layer section, the composite.
inline std::string Document(uint32_t width, uint32_t height, unsigned channels, unsigned mode,
                            const std::string& layerSection, const std::string& composite, unsigned depth = 8)
{
    Bytes b;
    b.raw("8BPS").u16(1).u32(0).u16(0).u16(channels).u32(height).u32(width).u16(depth).u16(mode);
    b.u32(0).u32(0);
    b.u32(uint32_t(layerSection.size())).raw(layerSection);
    b.raw(composite);
    return b.s;
}

struct LayerChannel {
    int id;
    std::string data; // compression word included
};
struct LayerRecord {
    int32_t top, left, bottom, right;
    std::vector<LayerChannel> channels;
    unsigned opacity = 255;
    unsigned flags = 0;
};

// The layer and mask section of the records, their channel data after them.
inline std::string LayerSection(const std::vector<LayerRecord>& layers, int storedCount = 0x10000)
{
    Bytes info;
    info.u16(storedCount == 0x10000 ? unsigned(layers.size()) : unsigned(storedCount) & 0xffff);
    for (const LayerRecord& l : layers) {
        info.u32(uint32_t(l.top)).u32(uint32_t(l.left)).u32(uint32_t(l.bottom)).u32(uint32_t(l.right));
        info.u16(unsigned(l.channels.size()));
        for (const LayerChannel& c : l.channels)
            info.u16(unsigned(c.id) & 0xffff).u32(uint32_t(c.data.size()));
        info.raw("8BIMnorm").u8(l.opacity).u8(0).u8(l.flags).u8(0);
        // Extra data: no mask, no blending ranges, the name "L" padded to 4.
        info.u32(12).u32(0).u32(0).u8(1).raw("L").u16(0);
    }
    for (const LayerRecord& l : layers)
        for (const LayerChannel& c : l.channels)
            info.raw(c.data);
    Bytes section;
    section.u32(uint32_t(info.s.size())).raw(info.s);
    return section.s;
}

// Raw channel data of w x h bytes of one value.
inline std::string RawPlane(unsigned w, unsigned h, unsigned char value)
{
    return std::string("\0\0", 2) + std::string(size_t(w) * h, char(value));
}

} // namespace layered
