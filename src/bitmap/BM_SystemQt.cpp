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
#include <QImage>
#include <QImageWriter>
#include <QMimeDatabase>

#include <cstring>
#include <limits>

namespace {

BM_SystemQt s_system;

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

} // namespace

BM_Bitmap* BM_SystemQt::Decode(PL_ImageReader& reader, const UT_String& name, bool persistent)
{
    QImage image;
    switch (reader.Read(image, static_cast<unsigned long long>(PR_Preferences::GetMaximumSingleBitmapSize()))) {
    case PL_ImageReader::kDecoded:
        return FromImage(image, persistent);
    case PL_ImageReader::kTooBig:
        reportTooBig(name);
        return nullptr;
    case PL_ImageReader::kUnreadable:
        break;
    }
    return nullptr;
}

BM_Bitmap* BM_SystemQt::FromImage(const QImage& image, bool persistent)
{
    if (image.isNull())
        return nullptr;
    try {
        BM_Bitmap* map = nullptr;
        if (image.hasAlphaChannel())
            map = new BM_PixelMap<BM_PixelRgba32>(BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, persistent));
        else
            map = new BM_PixelMap<BM_PixelRgb24>(BM_PixelMap<BM_PixelRgb24>::OwnerPersData(true, persistent));
        BM_Util::Convert(image, *map);
        if (map->GetWidth() != static_cast<unsigned>(image.width()) ||
            map->GetHeight() != static_cast<unsigned>(image.height())) {
            delete map;
            return nullptr;
        }
        return map;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

BM_Bitmap* BM_SystemQt::Load(const PL_FileSpec& file, unsigned, bool persistent)
{
    if (!file.IsFile())
        return nullptr;
    PL_ImageReader reader(file.GetFilePath().ToQString());
    return Decode(reader, file.GetName(true), persistent);
}

BM_Bitmap* BM_SystemQt::Load(const BM_StoredBitmap& stored, unsigned)
{
    if (!stored.GetBuffer() || stored.GetBufferSize() == 0)
        return nullptr;
    QByteArray bytes = QByteArray::fromRawData(stored.GetBuffer(), static_cast<qsizetype>(stored.GetBufferSize()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    PL_ImageReader reader(&buffer, stored.GetExtension());
    return Decode(reader, UT_String(stored.GetExtension()), false);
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

bool BM_SystemQt::Save(const PL_FileSpec& file, const BM_Bitmap& bitmap, const char* extension, unsigned long)
{
    std::string ext = extension ? extension : "";
    Sg_LowerCase(ext);
    if (ext.empty() || !file.IsValid())
        return false;
    if (ext == "tga")
        return BM_TGA::Write(file.GetFilePath(), bitmap, BM_TGA::kAlphaBits | BM_TGA::kTopOrigin, true);
    QImage image;
    BM_Util::Convert(bitmap, image);
    if (image.isNull())
        return false;
    QImageWriter writer(file.GetFilePath().ToQString(), QByteArray::fromStdString(ext));
    if (!writer.canWrite())
        return false;
    return writer.write(image);
}

// For JPEG the flags are the quality, 0 to 100 (the movie export's setting).
bool BM_SystemQt::Store(const BM_Bitmap& bitmap, unsigned flags, BM_StoredBitmap& stored)
{
    std::string ext = stored.GetExtension().empty() ? std::string("png") : stored.GetExtension();
    Sg_LowerCase(ext);
    QImage image;
    BM_Util::Convert(bitmap, image);
    if (image.isNull())
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArray::fromStdString(ext));
    if ((ext == "jpg" || ext == "jpeg") && flags <= 100)
        writer.setQuality(static_cast<int>(flags));
    if (!writer.canWrite() || !writer.write(image))
        return false;
    if (bytes.size() > std::numeric_limits<unsigned>::max())
        return false;
    stored.Allocate(static_cast<unsigned>(bytes.size()));
    if (!stored.GetBuffer())
        return false;
    stored.CopyBuffer(bytes.constData(), static_cast<unsigned>(bytes.size()));
    stored.SetExtension(ext.c_str());
    return true;
}

bool BM_SystemQt::GetMimeTypeFromExtension(const std::string& extension, std::string& mimeType)
{
    std::string ext = extension;
    Sg_LowerCase(ext);
    if (ext.empty())
        return false;
    QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(QString::fromStdString("file." + ext), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return false;
    mimeType = type.name().toStdString();
    return true;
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

bool BM_SystemQt::GetExtensionAndFilterForImport(UT_String& extensions, UT_String& filter)
{
    std::set<std::string> all;
    for (const auto& [description, exts] : Sg_FindGraphicsImporterFormat())
        all.insert(exts.begin(), exts.end());
    if (all.empty())
        return false;
    std::string list, patterns;
    for (const std::string& ext : all) {
        list += (list.empty() ? "*." : ";*.") + ext;
        patterns += (patterns.empty() ? "*." : " *.") + ext;
    }
    extensions = UT_String(list);
    filter = UT_LoadString(UT_String("Images"), nullptr) + " (" + UT_String(patterns) + ")";
    return true;
}
