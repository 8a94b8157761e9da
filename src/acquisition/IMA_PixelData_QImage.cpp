/*
 * Holds one image in a pixel format picked from a session's list and gives row access to its
 * memory. The format is settled at construction, setSize then makes the image through createImage,
 * and a writer fills it row by row through pixels; setObject can put in a finished image instead.
 * The buffer deletes its image when it is replaced and itself when decRef drops the last
 * reference, so it must be made with new if it is counted.
 */
#include "acquisition/IMA_PixelData_QImage.h"

#include <climits>

namespace {

// A plug-in's format list is read up to its ending 0, and never further than
// this, should the 0 be missing.
constexpr int kMaxListedFormats = 64;

} // namespace

// The list's own order decides: if BGRX32 stands before BGRA32, BGRX32 is chosen. The result 0
// means no usable format, and createImage makes no image for it.
unsigned long long IMA_PixelData_QImage::chooseFormat(const unsigned long long* formats)
{
    if (!formats)
        return 0;
    for (int i = 0; i < kMaxListedFormats && formats[i] != IMA_PIXELFORMAT_END; ++i) {
        const unsigned long long f = formats[i];
        if (f == IMA_PIXELFORMAT_IMAGE_OBJECT || f == IMA_PIXELFORMAT_BGRA32 || f == IMA_PIXELFORMAT_BGRX32)
            return f;
    }
    return 0;
}

IMA_PixelData_QImage::IMA_PixelData_QImage(IMA_SessionInterface* session)
    : m_pixelFormat(session ? chooseFormat(session->supportedPixelFormats()) : 0)
{
}

IMA_PixelData_QImage::IMA_PixelData_QImage(unsigned long long pixelFormat) : m_pixelFormat(pixelFormat) {}

IMA_PixelData_QImage::IMA_PixelData_QImage(const IMA_PixelData_QImage& other) : IMA_PixelData()
{
    // The other's lock must be held before its fields are read, so they are copied in the body and
    // not in the initialiser list. The count is not copied: the copy starts at 0 with a lock of
    // its own.
    std::lock_guard<std::recursive_mutex> guard(other.m_lock);
    m_pixelFormat = other.m_pixelFormat;
    if (other.m_image) {
        // A copy of its own: the toolkit would otherwise share the pixels.
        m_image = new QImage(other.m_image->copy());
    }
}

IMA_PixelData_QImage::~IMA_PixelData_QImage() { delete m_image; }

void IMA_PixelData_QImage::incRef()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    ++m_refCount;
}

void IMA_PixelData_QImage::decRef()
{
    // The decision is made under the lock but the deletion waits until the guard is gone, since
    // the guard would otherwise unlock a destroyed mutex. For the same reason a caller must not
    // hold lock() while dropping the last reference.
    bool last;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        last = m_refCount-- == 1;
    }
    if (last)
        delete this;
}

IMA_PixelData* IMA_PixelData_QImage::createCompatible() const
{
    // Only the format carries over; there is no image until setSize, createImage or setObject.
    return new IMA_PixelData_QImage(m_pixelFormat);
}

IMA_PixelData* IMA_PixelData_QImage::clone() const { return new IMA_PixelData_QImage(*this); }

void IMA_PixelData_QImage::lock() { m_lock.lock(); }

void IMA_PixelData_QImage::unlock() { m_lock.unlock(); }

unsigned long long IMA_PixelData_QImage::pixelFormat() const { return m_pixelFormat; }

void* IMA_PixelData_QImage::pixels(unsigned int row)
{
    if (!m_image || m_image->isNull() || row >= static_cast<unsigned int>(m_image->height()))
        return nullptr;
    // If the pixels are shared with a copy from image(), scanLine first gives this image its own,
    // so the address can change. Fetch row pointers again after image() has been called.
    return m_image->scanLine(int(row));
}

unsigned long long IMA_PixelData_QImage::width() const { return m_image ? static_cast<unsigned long long>(m_image->width()) : 0; }

unsigned long long IMA_PixelData_QImage::height() const
{
    return m_image ? static_cast<unsigned long long>(m_image->height()) : 0;
}

unsigned long long IMA_PixelData_QImage::bytesPerPixel() const
{
    return m_image ? static_cast<unsigned long long>(m_image->depth() / 8) : 0;
}

unsigned long long IMA_PixelData_QImage::bytesPerLine() const
{
    // Step from row to row by this number, since an image given through setObject may have padded
    // rows.
    return m_image ? static_cast<unsigned long long>(m_image->bytesPerLine()) : 0;
}

bool IMA_PixelData_QImage::createImage(unsigned long long pixelFormat, unsigned long long width,
                                       unsigned long long height)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The old image goes first, which ends its row pointers and any pointer from getObject.
    delete m_image;
    m_image = nullptr;
    m_pixelFormat = pixelFormat;
    QImage::Format format = QImage::Format_Invalid;
    if (pixelFormat == IMA_PIXELFORMAT_BGRA32)
        format = QImage::Format_ARGB32;
    else if (pixelFormat == IMA_PIXELFORMAT_BGRX32)
        format = QImage::Format_RGB32;
    // Sides an image cannot hold give none, rather than a wrapped-around size.
    if (format != QImage::Format_Invalid && width <= INT_MAX && height <= INT_MAX)
        m_image = new QImage(int(width), int(height), format);
    // True does not mean that an image exists; without one, width() and height() read 0.
    return true;
}

void IMA_PixelData_QImage::setSize(unsigned long long width, unsigned long long height)
{
    // createImage takes the same lock again, which works because it is recursive. If the size
    // already matches, the old pixels stay as they are.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The asked sides decide whether the image changes; a zero side still
    // makes an image one pixel wide or high, new each time.
    if (!m_image || static_cast<unsigned long long>(m_image->width()) != width ||
        static_cast<unsigned long long>(m_image->height()) != height)
        createImage(m_pixelFormat, width ? width : 1, height ? height : 1);
}

void* IMA_PixelData_QImage::getObject() const { return m_image; }

void IMA_PixelData_QImage::setObject(void* image)
{
    QImage* taken = static_cast<QImage*>(image);
    // Giving back the image already held must not delete it. Otherwise the buffer becomes the
    // owner of the new image, and m_pixelFormat stays as it was.
    if (taken == m_image)
        return;
    delete m_image;
    m_image = taken;
}

QImage IMA_PixelData_QImage::image() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_image ? *m_image : QImage();
}

int IMA_PixelData_QImage::refCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_refCount;
}
