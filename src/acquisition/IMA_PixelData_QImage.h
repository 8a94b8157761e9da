#pragma once
// The program's pixel buffer: made for every preview and capture, handed to a
// plug-in session to fill, maybe handed back later through the socket, and
// read at last as a toolkit image. Reference-counted (count 0 when made; the
// maker takes the first reference) and destroyed with its last reference, on
// whichever thread drops it.
//
// Formats with a pixel array: 0x200102 (an ARGB image, alpha kept) and
// 0x200103 (an RGB image, the fourth byte ignored); both keep a pixel as the
// native word 0xAARRGGBB, in memory blue, green, red, alpha on this
// little-endian machine. Code 3 (an image object given with setObject) and
// every other code get no array of ours.
//
// Locking: one recursive lock guards the count and the image. incRef, decRef,
// setSize, image() and the copy take it themselves; pixels, width, height,
// bytesPerPixel, bytesPerLine, getObject and setObject do not, so a writer on
// another thread brackets its work with lock() and unlock(). The lock is a
// standard recursive mutex: the race checker sees it (the toolkit's recursive
// mutex locks inside the toolkit, out of its sight).

#include "acquisition/IMA_Interfaces.h"

#include <QImage>

#include <mutex>

class IMA_PixelData_QImage : public IMA_PixelData {
public:
    // The first of the session's formats that is 3, 0x200102 or 0x200103;
    // 0 when none is.
    explicit IMA_PixelData_QImage(IMA_SessionInterface* session);
    explicit IMA_PixelData_QImage(unsigned long long pixelFormat);
    // Same format and a deep copy of the other's image, taken under its lock.
    IMA_PixelData_QImage(const IMA_PixelData_QImage& other);
    IMA_PixelData_QImage& operator=(const IMA_PixelData_QImage&) = delete;
    ~IMA_PixelData_QImage() override;

    void incRef() override;
    void decRef() override;
    IMA_PixelData* createCompatible() const override;
    IMA_PixelData* clone() const override;
    void lock() override;
    void unlock() override;
    unsigned long long pixelFormat() const override;
    void* pixels(unsigned int row) override;
    unsigned long long width() const override;
    unsigned long long height() const override;
    unsigned long long bytesPerPixel() const override;
    unsigned long long bytesPerLine() const override;
    // Zero sides become 1; a new image unless the image already has exactly
    // the asked size. Sides beyond what an image can hold give no image.
    void setSize(unsigned long long width, unsigned long long height) override;
    // The image (a QImage*), or null.
    void* getObject() const override;
    // Takes a QImage made with new (or null) as the image.
    void setObject(void* image) override;

    // Replaces the image by a new one of the format's kind (none for a format
    // without an array) and records the format.
    bool createImage(unsigned long long pixelFormat, unsigned long long width, unsigned long long height);
    // A copy of the image (sharing its pixels until either side writes), or a
    // null image.
    QImage image() const;
    // The current count (for checks).
    int refCount() const;

    // The format a session gets: the first listed that the program can hold.
    static unsigned long long chooseFormat(const unsigned long long* formats);

private:
    unsigned long long m_pixelFormat = 0;
    QImage* m_image = nullptr;
    mutable std::recursive_mutex m_lock;
    int m_refCount = 0;
};
