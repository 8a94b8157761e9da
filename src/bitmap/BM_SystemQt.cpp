#include "bitmap/BM_SystemQt.h"

#include "bitmap/BM_TGA.h"
#include "bitmap/BM_Util.h"
#include "core/platform/PL_ImageReader.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/payloads/DD_FileFormatSupport.h"
#include "document/payloads/UT_ImportProviderAbstract.h"
#include "document/sound/SE_SoundBuffer.h"
#include "document/storage/DB_ErrorLog.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QSysInfo>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

namespace {

BM_SystemQt s_system;
BM_SystemQt::VersionQuery s_frameworkVersion = nullptr;

// The program's answer to which files the payloads and the template library
// recognise: images through the bitmap system, sounds through the sound
// player manager, movies through the import provider; each is asked at the
// time of the question, so a gateway installed later counts.
class ProgramFormats : public DD_FileFormatSupport {
public:
    bool IsImageFormatSupported(const UT_String& extension) const override
    {
        return BM_System::m_impl && BM_System::m_impl->IsFormatSupported(extension);
    }
    bool IsMovieFormatSupported(const UT_String& extension) const override
    {
        return UT_ImportProviderAbstract::_instance &&
               UT_ImportProviderAbstract::_instance->IsMovieFormatSupported(extension);
    }
    bool IsSoundFormatSupported(const UT_String& extension) const override
    {
        return SE_SoundPlayerManagerAbstract::m_impl &&
               SE_SoundPlayerManagerAbstract::m_impl->IsFormatSupported(extension);
    }
};

ProgramFormats s_formats;

struct Registration {
    Registration()
    {
        BM_System::m_impl = &s_system;
        if (!DD_FileFormatSupport::GetInstance())
            DD_FileFormatSupport::SetInstance(&s_formats);
    }
} s_registration;

void reportTooBig(const UT_String& name)
{
    UT_String format = UT_LoadString(UT_String("Maximum file size limit reached.\n%S is too big and cannot be imported."),
                                     nullptr);
    UT_String text = UT_FormatMessage(format.c_str(), name.c_str());
    // The operation that runs a log shows it with its other messages; a load
    // outside such an operation tells the user at once.
    if (DB_ErrorLog* log = DB_ErrorLog::GetLive())
        log->AddErrorMessage(text);
    else
        UT_WarningMessage(text);
}

// The pixels of a map in one of the toolkit's byte layouts, read in place
// (ref keeps them loaded); null for any other map.
QImage viewOf(const BM_Bitmap& bitmap, BM_BufferRef& ref)
{
    QImage::Format format = QImage::Format_Invalid;
    if (bitmap.GetPixelFormat() == BM_PixelRgba32::kFormat)
        format = QImage::Format_RGBA8888;
    else if (bitmap.GetPixelFormat() == BM_PixelRgb24::kFormat)
        format = QImage::Format_RGB888;
    else if (bitmap.GetPixelFormat() == BM_PixelBgra32::kFormat)
        format = QImage::Format_ARGB32; // B, G, R, A is ARGB32 in memory here
    const auto* rows = dynamic_cast<const BM_UncompressedBitmap*>(&bitmap);
    if (format == QImage::Format_Invalid || !rows || QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return QImage();
    bitmap.GetRef(ref, true);
    const unsigned char* data = bitmap.GetConstData(ref);
    if (!data || bitmap.GetWidth() == 0 || bitmap.GetHeight() == 0)
        return QImage();
    return QImage(data, static_cast<int>(bitmap.GetWidth()), static_cast<int>(bitmap.GetHeight()),
                  static_cast<qsizetype>(rows->GetRowBytes()), format);
}

// The decoded pixels as RGB or RGBA rows: the toolkit converts, then each
// row is copied.
template <class P>
BM_Bitmap* copyRows(const QImage& image, QImage::Format format, bool persistent)
{
    // 32-bit decodes (ARGB32, B G R A in memory here) are swizzled straight
    // into the map: no second full-size image on the way.
    const bool swizzle = (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32) &&
                         QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const QImage rows = swizzle || image.format() == format ? image : image.convertToFormat(format);
    if (rows.isNull())
        return nullptr;
    const unsigned w = static_cast<unsigned>(rows.width()), h = static_cast<unsigned>(rows.height());
    auto map = std::make_unique<BM_PixelMap<P>>(w, h, typename BM_PixelMap<P>::OwnerPersData(true, persistent));
    BM_BufferRef ref;
    map->GetRef(ref, true);
    unsigned char* out = map->GetData(ref);
    if (!out || map->GetWidth() != w || map->GetHeight() != h)
        return nullptr;
    const bool opaque = rows.format() == QImage::Format_RGB32;
    for (unsigned y = 0; y < h; ++y) {
        unsigned char* d = out + y * static_cast<size_t>(map->GetRowBytes());
        const unsigned char* in = rows.constScanLine(static_cast<int>(y));
        if (!swizzle) {
            std::memcpy(d, in, w * sizeof(P));
            continue;
        }
        for (unsigned x = 0; x < w; ++x, in += 4, d += sizeof(P)) {
            d[0] = in[2];
            d[1] = in[1];
            d[2] = in[0];
            if constexpr (sizeof(P) == 4)
                d[3] = opaque ? 255 : in[3];
        }
    }
    return map.release();
}

} // namespace

void BM_SystemQt::SetFrameworkVersion(VersionQuery query) { s_frameworkVersion = query; }

bool BM_SystemQt::Initialize()
{
    if (s_frameworkVersion && s_frameworkVersion() <= 0x040FFFFF)
        return false;
    return !Sg_FindGraphicsExporterComponents().empty();
}

const BM_SystemQt::ExporterTable& BM_SystemQt::Sg_FindGraphicsExporterComponents()
{
    static const ExporterTable table = [] {
        ExporterTable out;
        // Each writer under its usual extension's first three letters; the
        // first writer found keeps an extension.
        out.emplace("tga", "tga");
        QMimeDatabase db;
        for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
            const QString name = QString::fromLatin1(format).toLower();
            const QMimeType type = db.mimeTypeForFile(QStringLiteral("file.") + name, QMimeDatabase::MatchExtension);
            QString suffix = type.isValid() && !type.isDefault() ? type.preferredSuffix() : QString();
            if (suffix.isEmpty())
                suffix = name;
            out.emplace(suffix.left(3).toLower().toStdString(), format.toStdString());
        }
        return out;
    }();
    return table;
}

BM_Bitmap* BM_SystemQt::Decode(PL_ImageReader& reader, unsigned depth, bool persistent, const UT_String* name)
{
    const unsigned long long limit = static_cast<unsigned long long>(PR_Preferences::GetMaximumSingleBitmapSize());
    // The reader refuses by the image's own bytes per pixel (4 with alpha,
    // else 3); a 24-bit result of an image with alpha may be larger.
    const unsigned long long readLimit = depth == 24 ? limit / 3 * 4 + 4 : limit;
    QImage image;
    bool tooBig = false;
    switch (reader.Read(image, readLimit)) {
    case PL_ImageReader::kDecoded: {
        const unsigned resultDepth = depth ? depth : (image.hasAlphaChannel() ? 32 : 24);
        tooBig = PL_ImageReader::TooBig(static_cast<unsigned>(image.width()), static_cast<unsigned>(image.height()),
                                        std::max(resultDepth / 8, 1u), limit);
        if (!tooBig)
            return FromImage(image, persistent, resultDepth);
        break;
    }
    case PL_ImageReader::kTooBig:
        tooBig = true;
        break;
    case PL_ImageReader::kUnreadable:
        break;
    }
    if (tooBig && name)
        reportTooBig(*name);
    return nullptr;
}

namespace {

void reportUnreadable(const UT_String& name, const std::string& reason)
{
    UT_String format = UT_LoadString(UT_String("%S cannot be imported: %S."), nullptr);
    UT_String text = UT_FormatMessage(format.c_str(), name.c_str(), UT_String(reason.c_str()).c_str());
    if (DB_ErrorLog* log = DB_ErrorLog::GetLive())
        log->AddErrorMessage(text);
    else
        UT_WarningMessage(text);
}

bool isTGA(const std::string& extension)
{
    return extension.size() == 3 && std::tolower(static_cast<unsigned char>(extension[0])) == 't' &&
           std::tolower(static_cast<unsigned char>(extension[1])) == 'g' &&
           std::tolower(static_cast<unsigned char>(extension[2])) == 'a';
}

} // namespace

BM_Bitmap* BM_SystemQt::DecodeTGA(const unsigned char* bytes, size_t size, unsigned depth, bool persistent,
                                  const UT_String* name)
{
    const unsigned long long limit = static_cast<unsigned long long>(PR_Preferences::GetMaximumSingleBitmapSize());
    QImage image;
    std::string reason;
    switch (BM_TGA::Decode(bytes, size, limit, image, reason)) {
    case BM_TGA::ReadStatus::kDecoded:
        return FromImage(image, persistent, depth);
    case BM_TGA::ReadStatus::kTooBig:
        if (name)
            reportTooBig(*name);
        return nullptr;
    case BM_TGA::ReadStatus::kDamaged:
        if (name)
            reportUnreadable(*name, reason);
        return nullptr;
    }
    return nullptr;
}

BM_Bitmap* BM_SystemQt::FromImage(const QImage& image, bool persistent, unsigned depth)
{
    if (image.isNull())
        return nullptr;
    if (depth == 0)
        depth = image.hasAlphaChannel() ? 32 : 24;
    try {
        if (depth == 24)
            return copyRows<BM_PixelRgb24>(image, QImage::Format_RGB888, persistent);
        return copyRows<BM_PixelRgba32>(image, QImage::Format_RGBA8888, persistent);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

BM_Bitmap* BM_SystemQt::Load(const PL_FileSpec& file, unsigned depth, bool persistent)
{
    if (!Initialize() || !file.IsFile())
        return nullptr;
    const UT_String name = file.GetName(true);
    if (isTGA(file.GetExtension().utf8())) {
        QFile in(file.GetFilePath().ToQString());
        if (!in.open(QIODevice::ReadOnly)) {
            reportUnreadable(name, "the file cannot be opened");
            return nullptr;
        }
        // No TGA the reader takes needs more than its largest run-length
        // form (a packet byte per pixel besides the pixel): a longer file
        // is read only that far.
        const unsigned long long limit = static_cast<unsigned long long>(PR_Preferences::GetMaximumSingleBitmapSize());
        const qint64 most = static_cast<qint64>(std::min<unsigned long long>(limit / 4 * 5 + (1u << 20), 1ull << 40));
        const QByteArray bytes = in.read(std::min(in.size(), most));
        return DecodeTGA(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<size_t>(bytes.size()),
                         depth, persistent, &name);
    }
    PL_ImageReader reader(file.GetFilePath().ToQString());
    return Decode(reader, depth, persistent, &name);
}

BM_Bitmap* BM_SystemQt::Load(const BM_StoredBitmap& stored, unsigned depth)
{
    if (!Initialize() || !stored.GetBuffer() || stored.GetBufferSize() == 0)
        return nullptr;
    if (isTGA(stored.GetExtension()))
        return DecodeTGA(reinterpret_cast<const unsigned char*>(stored.GetBuffer()), stored.GetBufferSize(), depth,
                         false, nullptr);
    QByteArray bytes = QByteArray::fromRawData(stored.GetBuffer(), static_cast<qsizetype>(stored.GetBufferSize()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    PL_ImageReader reader(&buffer, stored.GetExtension());
    return Decode(reader, depth, false, nullptr);
}

BM_Bitmap* BM_SystemQt::LoadForTWAIN(void* imageHandle)
{
    const QImage* image = static_cast<const QImage*>(imageHandle);
    if (!image || image->isNull())
        return nullptr;
    if (PL_ImageReader::TooBig(static_cast<unsigned>(image->width()), static_cast<unsigned>(image->height()),
                               image->hasAlphaChannel() ? 4 : 3,
                               static_cast<unsigned long long>(PR_Preferences::GetMaximumSingleBitmapSize()))) {
        reportTooBig(UT_String("image"));
        return nullptr;
    }
    return FromImage(*image, false);
}

bool BM_SystemQt::Save(const PL_FileSpec& file, const BM_Bitmap& bitmap, const char* extension, unsigned long type)
{
    if (!file.IsValid())
        return false;
    BM_StoredBitmap stored(extension, type);
    if (!Store(bitmap, kBestQuality, stored) || !stored.GetBuffer())
        return false;
    const std::string path = file.GetUTF8Path();
    FILE* out = file.get_fs("wb");
    if (!out)
        return false;
    bool ok = std::fwrite(stored.GetBuffer(), 1, stored.GetBufferSize(), out) == stored.GetBufferSize();
    ok = std::fflush(out) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        // A full disk leaves part of the image behind: never a file anyone
        // can use. Only a plain file is removed (the path may name a device).
        std::error_code ec;
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec)))
            std::filesystem::remove(path, ec);
    }
    return ok;
}

bool BM_SystemQt::Store(const BM_Bitmap& bitmap, unsigned quality, BM_StoredBitmap& stored)
{
    if (!Initialize())
        return false;
    std::string ext = stored.GetExtension();
    Sg_LowerCase(ext);
    const ExporterTable& exporters = Sg_FindGraphicsExporterComponents();
    const auto writer = exporters.find(ext);
    if (writer == exporters.end())
        return false;
    QByteArray bytes;
    if (writer->second == "tga") {
        std::string encoded;
        if (!BM_TGA::Encode(bitmap, BM_TGA::kAlphaBits | BM_TGA::kTopOrigin, true, encoded))
            return false;
        bytes = QByteArray::fromStdString(encoded);
    } else {
        // The writers only read: the map's own rows when the toolkit has
        // their layout, else a converted copy.
        BM_BufferRef ref;
        QImage image = viewOf(bitmap, ref);
        if (image.isNull())
            BM_Util::Convert(bitmap, image);
        if (image.isNull())
            return false;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter out(&buffer, QByteArray::fromStdString(writer->second));
        if (writer->second == "jpeg" || writer->second == "jpg")
            out.setQuality(quality <= 100 ? static_cast<int>(quality) : 100);
        if (!out.canWrite() || !out.write(image))
            return false;
    }
    if (bytes.isEmpty() || static_cast<unsigned long long>(bytes.size()) > std::numeric_limits<unsigned>::max())
        return false;
    stored.Allocate(static_cast<unsigned>(bytes.size()));
    if (!stored.GetBuffer())
        return false;
    stored.CopyBuffer(bytes.constData(), static_cast<unsigned>(bytes.size()));
    return true;
}

bool BM_SystemQt::GetMimeTypeFromExtension(const std::string& extension, std::string& mimeType)
{
    std::string ext = extension;
    Sg_LowerCase(ext);
    if (ext.empty())
        return false;
    // A listed extension only: a mere part of one ("jp", "if") names no
    // format, and a wrong type would steer the decoder to the wrong reader.
    QMimeDatabase db;
    for (const auto& [description, extensions] : Sg_FindGraphicsImporterFormat()) {
        if (!extensions.count(ext))
            continue;
        for (const std::string& e : extensions) {
            const QMimeType type = db.mimeTypeForFile(QString::fromStdString("file." + e), QMimeDatabase::MatchExtension);
            if (type.isValid() && !type.isDefault()) {
                mimeType = type.name().toStdString();
                return true;
            }
        }
    }
    return false;
}

BM_System::FormatTable& BM_SystemQt::Sg_FindGraphicsImporterFormat()
{
    if (m_formatsFilled)
        return m_formats;
    m_formatsFilled = true;
    // Only what the decoding offers: a format listed here that the reader
    // then refused would be a broken promise to the open dialogs.
    QMimeDatabase db;
    for (const PL_ImageReader::Format& format : PL_ImageReader::ReadableFormats()) {
        const QMimeType type = db.mimeTypeForFile(QString::fromStdString("file." + format.extensions.front()),
                                                  QMimeDatabase::MatchExtension);
        std::string description = type.isValid() && !type.isDefault() ? type.comment().toStdString() : std::string();
        if (description.empty())
            description = format.name.toUpper().toStdString() + " image";
        m_formats[description].insert(format.extensions.begin(), format.extensions.end());
    }
    return m_formats;
}

bool BM_SystemQt::GetExtensionAndFilterForImport(UT_String& extension, UT_String& filter)
{
    extension = UT_String("bmp");
    FormatTable shown;
    for (const auto& [description, exts] : Sg_FindGraphicsImporterFormat())
        for (const std::string& ext : exts)
            if (ext != "pnt")
                shown[description].insert(ext);
    if (shown.empty())
        return false;
    // The layout of the sound and movie filters: every pattern in the first
    // group, one group per format, then all files.
    std::string all, groups;
    for (const auto& [description, exts] : shown) {
        std::string patterns;
        for (const std::string& ext : exts)
            patterns += (patterns.empty() ? "*." : " *.") + ext;
        all += (all.empty() ? "" : " ") + patterns;
        groups += description + " (" + patterns + ");;";
    }
    filter = UT_LoadString(UT_String("Supported Image Formats"), nullptr) + " (" + UT_String(all) + ");;" +
             UT_String(groups) + UT_LoadString(UT_String("All Files"), nullptr) + " (*)";
    return true;
}
