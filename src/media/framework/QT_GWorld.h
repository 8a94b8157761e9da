#pragma once
// The media layer's off-screen pixel surface over a QImage, and the byte
// buffers that stand where the framework's relocatable handles were.
//
// Surface formats: 0 and 32 are 32-bit ARGB in the processor's byte order
// (QImage::Format_ARGB32: bytes B, G, R, A on this little-endian host),
// 24 is 24-bit RGB (Format_RGB888); the other layout codes of the pixel
// format table ('24BG', 'RGBA', 16) are accepted for the surfaces that
// other code hands over. Errors throw QT_Exception.

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstddef>
#include <vector>

constexpr unsigned long QT_FourCC(const char (&c)[5])
{
    return (static_cast<unsigned long>(static_cast<unsigned char>(c[0])) << 24) |
           (static_cast<unsigned long>(static_cast<unsigned char>(c[1])) << 16) |
           (static_cast<unsigned long>(static_cast<unsigned char>(c[2])) << 8) |
           static_cast<unsigned long>(static_cast<unsigned char>(c[3]));
}

class QT_GWorld {
public:
    using GWorldPixelFormat = unsigned long;

    // A surface of bounds filled with background (black without one).
    // Throws -157 for a format it cannot make, 'nilp' when no memory.
    QT_GWorld(const QRect& bounds, GWorldPixelFormat format, unsigned long flags = 0,
              const QColor* background = nullptr);
    virtual ~QT_GWorld();
    QT_GWorld(const QT_GWorld&) = delete;
    QT_GWorld& operator=(const QT_GWorld&) = delete;

    // A new size and format; the pixels start black. Throws like the
    // constructor, the flags as the code when nothing better is known.
    void Update(const QRect& bounds, GWorldPixelFormat format, unsigned long flags);
    short GetPixDepth() const;
    void ClearImage(unsigned char red, unsigned char green, unsigned char blue);
    char* GetPixelLine(unsigned row);
    // The byte of each component inside one pixel; bytes per pixel is 4 and
    // the indices stay as given for a layout outside the table.
    void GetPixelFormat(unsigned char& bytesPerPixel, unsigned char& redIndex, unsigned char& greenIndex,
                        unsigned char& blueIndex, unsigned char& alphaIndex) const;
    // The layout code of the surface: 24, '24BG', 'RGBA', 'BGRA' or the
    // pixel size for anything else.
    unsigned long GetLayoutCode() const;

    const QRect& GetBounds() const { return m_bounds; }
    QImage& GetImage() { return m_image; }
    const QImage& GetImage() const { return m_image; }

private:
    static QImage::Format FormatFor(GWorldPixelFormat format);

    QImage m_image;
    QRect m_bounds;
};

// A growable byte buffer that one owner holds (null allowed).
class auto_handle {
public:
    using Handle = std::vector<char>*;

    auto_handle() = default;
    // size bytes, zeroed; throws -108 when no memory.
    explicit auto_handle(unsigned long size);
    // A copy of size bytes of data; throws -108 when no memory.
    auto_handle(const void* data, unsigned long size);
    ~auto_handle() { delete m_handle; }
    auto_handle(const auto_handle&) = delete;
    auto_handle& operator=(const auto_handle&) = delete;

    Handle get() const { return m_handle; }
    Handle reset(Handle handle);
    Handle release();
    unsigned size() const { return m_handle ? static_cast<unsigned>(m_handle->size()) : 0u; }

private:
    Handle m_handle = nullptr;
};
