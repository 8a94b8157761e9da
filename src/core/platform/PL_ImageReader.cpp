/*
 * Decodes image bytes from a caller's device or from a file it opens, by binding one toolkit
 * reader to one format of a fixed list. Construction does the probing: the hint is mapped to a
 * format and tried first, then the others in list order, and the first reader that accepts the
 * bytes is kept. Read then only works with that reader, checking the size before and after
 * decoding. If nothing fits or the file does not open, no reader is kept and Read answers
 * kUnreadable.
 */
#include "core/platform/PL_ImageReader.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cctype>

namespace {

std::string lower(std::string text)
{
    // The unsigned char step matters: tolower is undefined for the negative values a plain char
    // can hold.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

const std::vector<PL_ImageReader::Format>& PL_ImageReader::ReadableFormats()
{
    // Built on the first call and kept for the process, so image plug-ins that become available
    // later are not noticed.
    static const std::vector<Format> formats = [] {
        const std::vector<Format> wanted = {
            {"png", {"png"}},   {"jpeg", {"jpg", "jpeg", "jpe"}}, {"gif", {"gif"}},
            {"bmp", {"bmp", "dib"}}, {"tiff", {"tif", "tiff"}},     {"tga", {"tga"}},
        };
        const QList<QByteArray> installed = QImageReader::supportedImageFormats();
        std::vector<Format> out;
        for (const Format& f : wanted)
            if (installed.contains(f.name))
                out.push_back(f);
        return out;
    }();
    return formats;
}

QByteArray PL_ImageReader::FormatFor(const std::string& extensionOrName)
{
    // "JPG" becomes "jpg", which is no format name but is listed under "jpeg", so "jpeg" is
    // returned. A leading dot is not stripped: ".jpg" matches nothing.
    const std::string key = lower(extensionOrName);
    if (key.empty())
        return QByteArray();
    for (const Format& f : ReadableFormats())
        if (f.name.toStdString() == key || std::find(f.extensions.begin(), f.extensions.end(), key) != f.extensions.end())
            return f.name;
    return QByteArray();
}

bool PL_ImageReader::TooBig(unsigned long long width, unsigned long long height, unsigned bytesPerPixel,
                            unsigned long long maxBytes)
{
    // Sides come from 32-bit fields: the product of two and a byte count
    // cannot wrap 64 bits.
    return width * height * bytesPerPixel >= maxBytes;
}

PL_ImageReader::PL_ImageReader(QIODevice* device, const std::string& hint) : m_device(device)
{
    choose(hint);
}

PL_ImageReader::PL_ImageReader(const QString& path) : m_file(std::make_unique<QFile>(path))
{
    if (!m_file->open(QIODevice::ReadOnly))
        return;
    m_device = m_file.get();
    choose(QFileInfo(path).suffix().toStdString());
}

// Defined here because the header only forward-declares QFile and QImageReader, whose full types
// unique_ptr needs to delete them.
PL_ImageReader::~PL_ImageReader() = default;

void PL_ImageReader::choose(const std::string& hint)
{
    if (!m_device || !m_device->isReadable())
        return;
    const qint64 start = m_device->pos();
    // Each candidate gets a reader bound to its format alone: with automatic
    // detection off, the toolkit never hands the bytes to another plug-in.
    auto tryFormat = [&](const QByteArray& format) {
        // An earlier probe may have moved the device, so each one starts again from the image's
        // first byte. A sequential device cannot seek and is left where it is.
        if (!m_device->isSequential() && m_device->pos() != start && !m_device->seek(start))
            return false;
        auto reader = std::make_unique<QImageReader>(m_device, format);
        reader->setAutoDetectImageFormat(false);
        reader->setAllocationLimit(kAllocationLimitMB);
        if (!reader->canRead())
            return false;
        m_reader = std::move(reader);
        m_format = format;
        return true;
    };
    const QByteArray first = FormatFor(hint);
    if (!first.isEmpty() && tryFormat(first))
        return;
    for (const Format& f : ReadableFormats())
        if (f.name != first && tryFormat(f.name))
            return;
    if (!m_device->isSequential())
        m_device->seek(start);
}

QSize PL_ImageReader::GetDeclaredSize() const
{
    return m_reader ? m_reader->size() : QSize();
}

PL_ImageReader::Status PL_ImageReader::Read(QImage& image, unsigned long long maxBytes)
{
    image = QImage();
    if (!m_reader)
        return kUnreadable;
    const QSize size = m_reader->size();
    if (!size.isValid() || size.isEmpty())
        return kUnreadable;
    // The pixel type is known before decoding for most formats; without it the
    // smaller (no alpha) size is checked now and the exact one after decoding.
    const QImage::Format format = m_reader->imageFormat();
    const bool alpha = format != QImage::Format_Invalid &&
                       QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha;
    // With 1000 x 1000 pixels, unknown alpha and a maximum of 3,500,000, this check passes at
    // 3,000,000; if the decoded image has alpha, the later check refuses it at 4,000,000.
    if (TooBig(static_cast<unsigned>(size.width()), static_cast<unsigned>(size.height()), alpha ? 4 : 3, maxBytes))
        return kTooBig;
    // Decoded into a local, so the caller's image stays null on every failing return.
    QImage decoded;
    if (!m_reader->read(&decoded) || decoded.isNull())
        return kUnreadable;
    if (TooBig(static_cast<unsigned>(decoded.width()), static_cast<unsigned>(decoded.height()),
               decoded.hasAlphaChannel() ? 4 : 3, maxBytes))
        return kTooBig;
    image = std::move(decoded);
    return kDecoded;
}
