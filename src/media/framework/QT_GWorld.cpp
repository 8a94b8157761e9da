/*
 * Wraps a QImage as a pixel buffer chosen by a format code, and implements an owning holder for a
 * block of bytes. FormatFor maps codes to Qt formats on the way in; GetLayoutCode maps the Qt
 * format back to a code for the byte order in memory. GetPixelFormat turns that code into channel
 * offsets for use on the rows from GetPixelLine. Failures to create a buffer surface as
 * QT_Exception.
 */
#include "media/framework/QT_GWorld.h"

#include "document/sound/QT_Exception.h"

#include <QSysInfo>

#include <cstring>
#include <new>
#include <stdexcept>

namespace {
constexpr long kInvalidPixelDepth = -157;
constexpr long kMemoryFull = -108;
} // namespace

QImage::Format QT_GWorld::FormatFor(GWorldPixelFormat format)
{
    switch (format) {
    case 0:
    case 32:
    case QT_FourCC("BGRA"): return QImage::Format_ARGB32;
    case 24: return QImage::Format_RGB888;
    case QT_FourCC("24BG"): return QImage::Format_BGR888;
    case QT_FourCC("RGBA"): return QImage::Format_RGBA8888;
    case 16: return QImage::Format_RGB16;
    default: return QImage::Format_Invalid;
    }
}

QT_GWorld::QT_GWorld(const QRect& bounds, GWorldPixelFormat format, unsigned long, const QColor* background)
    : m_bounds(bounds)
{
    const QImage::Format qformat = FormatFor(format);
    if (qformat == QImage::Format_Invalid)
        throw QT_Exception(kInvalidPixelDepth);
    m_image = QImage(bounds.size(), qformat);
    // QImage is null for empty bounds as well as after a failed allocation.
    if (m_image.isNull())
        throw QT_Exception(QT_Exception::kNilPointer);
    m_image.fill(background ? *background : QColor(0, 0, 0));
}

QT_GWorld::~QT_GWorld() = default;

// The new image is built aside and moved in last, so a throw leaves the old pixels and bounds in
// place. Old content is not carried over.
void QT_GWorld::Update(const QRect& bounds, GWorldPixelFormat format, unsigned long flags)
{
    const QImage::Format qformat = FormatFor(format);
    if (qformat == QImage::Format_Invalid)
        throw QT_Exception(kInvalidPixelDepth);
    QImage image(bounds.size(), qformat);
    if (image.isNull())
        throw QT_Exception(flags ? static_cast<long>(flags) : QT_Exception::kNilPointer);
    image.fill(QColor(0, 0, 0));
    m_image = std::move(image);
    m_bounds = bounds;
}

short QT_GWorld::GetPixDepth() const { return static_cast<short>(m_image.depth()); }

void QT_GWorld::ClearImage(unsigned char red, unsigned char green, unsigned char blue)
{
    m_image.fill(QColor(red, green, blue));
}

// QImage pads rows to a multiple of 4 bytes: 5 pixels of 24 bits fill 15 bytes, but the next row
// starts at 16. Pointers from before an Update no longer belong to the image.
char* QT_GWorld::GetPixelLine(unsigned row) { return reinterpret_cast<char*>(m_image.scanLine(static_cast<int>(row))); }

// Need not return the code the image was made with: 0 and 32 come back as BGRA on a little-endian
// host.
unsigned long QT_GWorld::GetLayoutCode() const
{
    switch (m_image.format()) {
    case QImage::Format_RGB888: return 24;
    case QImage::Format_BGR888: return QT_FourCC("24BG");
    case QImage::Format_RGBA8888: return QT_FourCC("RGBA");
    case QImage::Format_ARGB32:
        // The processor's order: B, G, R, A in memory on a little-endian host.
        return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? QT_FourCC("BGRA") : 32;
    default: return static_cast<unsigned long>(m_image.depth());
    }
}

void QT_GWorld::GetPixelFormat(unsigned char& bytesPerPixel, unsigned char& redIndex, unsigned char& greenIndex,
                               unsigned char& blueIndex, unsigned char& alphaIndex) const
{
    bytesPerPixel = 4;
    auto set = [&](unsigned char bytes, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
        bytesPerPixel = bytes;
        redIndex = r;
        greenIndex = g;
        blueIndex = b;
        alphaIndex = a;
    };
    switch (GetLayoutCode()) {
    // Three-byte pixels have no alpha: index 3 is the first byte after the pixel.
    case 24: set(3, 0, 1, 2, 3); break;
    case QT_FourCC("24BG"): set(3, 2, 1, 0, 3); break;
    case 32: set(4, 1, 2, 3, 0); break;
    case QT_FourCC("RGBA"): set(4, 0, 1, 2, 3); break;
    case QT_FourCC("BGRA"): set(4, 2, 1, 0, 3); break;
    case QT_FourCC("ABGR"): set(4, 3, 2, 1, 0); break;
    default: break;
    }
}

// A size beyond the vector's limit throws length_error, reported like exhausted memory. Size 0
// gives an empty buffer, not a null handle.
auto_handle::auto_handle(unsigned long size)
{
    try {
        m_handle = new std::vector<char>(size);
    } catch (const std::bad_alloc&) {
        throw QT_Exception(kMemoryFull);
    } catch (const std::length_error&) {
        throw QT_Exception(kMemoryFull);
    }
}

auto_handle::auto_handle(const void* data, unsigned long size) : auto_handle(size)
{
    if (size)
        std::memcpy(m_handle->data(), data, size);
}

// Passing the handle already held keeps it alive instead of deleting it.
auto_handle::Handle auto_handle::reset(Handle handle)
{
    if (handle != m_handle)
        delete m_handle;
    m_handle = handle;
    return handle;
}

// The buffer is not freed here; it passes to the caller.
auto_handle::Handle auto_handle::release()
{
    Handle h = m_handle;
    m_handle = nullptr;
    return h;
}
