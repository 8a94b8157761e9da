#pragma once
// PL_ImageReader: the one way the program decodes image bytes (image files,
// stored bitmaps, texture records), over the toolkit's image readers.
//
// Only the formats the program reads are offered: PNG, JPEG, GIF, BMP, TIFF
// and TGA, as far as the toolkit has them installed. Every other image
// plug-in on the machine is one more parser of untrusted bytes (one of them
// asks for gigabytes on a header of a few dozen bytes), so none is ever
// asked, not even to guess a format. The format comes from the bytes, the
// hint (a file extension) being tried first.
//
// Decoding is bounded before any pixel is decoded: the image must declare
// its size, and width x height x bytes per pixel (4 with alpha, else 3) must
// stay below the caller's maximum; the reader's allocation limit keeps a
// damaged header from claiming more, and the decoded image is checked again.

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>
#include <string>
#include <vector>

class QFile;
class QIODevice;
class QImageReader;
class QString;

class PL_ImageReader {
public:
    enum Status { kDecoded, kUnreadable, kTooBig };

    struct Format {
        QByteArray name;                     // the toolkit's format name
        std::vector<std::string> extensions; // lower case, the usual one first
    };

    // The reader's allocation limit in megabytes: room for a 16-bit-per-channel
    // decode of the largest image accepted.
    static constexpr int kAllocationLimitMB = 256;

    // The formats offered, in the order bytes are probed (TGA, which has no
    // signature, last); those the toolkit lacks are left out.
    static const std::vector<Format>& ReadableFormats();
    // The offered format a file extension or format name (any case) stands
    // for; empty for none.
    static QByteArray FormatFor(const std::string& extensionOrName);

    // device: open for reading, at the image's first byte; not owned, it
    // must outlive the reader. hint: an extension or format name tried first.
    explicit PL_ImageReader(QIODevice* device, const std::string& hint = std::string());
    // A file; its extension is the hint.
    explicit PL_ImageReader(const QString& path);
    PL_ImageReader(const PL_ImageReader&) = delete;
    PL_ImageReader& operator=(const PL_ImageReader&) = delete;
    ~PL_ImageReader();

    // The offered format that reads the bytes; empty when none does.
    const QByteArray& GetFormat() const { return m_format; }
    // The size the image declares (invalid when unreadable or undeclared).
    QSize GetDeclaredSize() const;

    // Decodes into image (null unless kDecoded). kTooBig when the declared
    // or decoded width x height x bytes per pixel reaches maxBytes; kUnreadable
    // when no offered format reads the bytes, the size is not declared or
    // decoding fails.
    Status Read(QImage& image, unsigned long long maxBytes);

    // Whether width x height x bytesPerPixel reaches maxBytes.
    static bool TooBig(unsigned long long width, unsigned long long height, unsigned bytesPerPixel,
                       unsigned long long maxBytes);

private:
    void choose(const std::string& hint);

    std::unique_ptr<QFile> m_file;
    QIODevice* m_device = nullptr;
    std::unique_ptr<QImageReader> m_reader;
    QByteArray m_format;
};
