#pragma once
// The working image codec over the toolkit's image readers and writers
// (the image-format plug-ins add TGA reading and TIFF). TGA files are written
// by our own writer. Registered as BM_System::m_impl at static
// initialisation.
//
// Decoding goes through PL_ImageReader: only the formats the program reads
// are offered (the import-format table lists exactly those), and images
// whose declared width x height x bytes per pixel reach the maximum
// single-bitmap size are refused with a message before any pixel is decoded.

#include "bitmap/BM_System.h"

class PL_ImageReader;
class QImage;

class BM_SystemQt : public BM_System {
public:
    // The media framework's version query (installed by the media library):
    // the codec works only with a framework above 0x040FFFFF. Unset, the
    // codec stands on the toolkit alone.
    using VersionQuery = long (*)();
    static void SetFrameworkVersion(VersionQuery query);

    // A framework recent enough and at least one writer.
    bool Initialize() override;
    // depth: 0 for the image's own (32 with alpha, else 24), 24 or 32. An
    // image over the maximum single-bitmap size at that depth is refused;
    // a file load says so in the error log.
    BM_Bitmap* Load(const PL_FileSpec& file, unsigned depth, bool persistent) override;
    BM_Bitmap* Load(const BM_StoredBitmap& stored, unsigned depth) override;
    // The handle is a QImage* handed over by the acquisition host.
    BM_Bitmap* LoadForTWAIN(void* imageHandle) override;
    // Store, then the bytes as one block; true only when they were all
    // written and the file closed cleanly (a partial file is removed).
    bool Save(const PL_FileSpec& file, const BM_Bitmap& bitmap, const char* extension, unsigned long type) override;
    // Encodes with the writer of the stored bitmap's extension (any case);
    // false, touching nothing, when no writer has it. For JPEG, quality is
    // the encoder's quality when at most 100, else the best.
    bool Store(const BM_Bitmap& bitmap, unsigned quality, BM_StoredBitmap& stored) override;
    // The MIME type of the importer that lists the extension (any case).
    bool GetMimeTypeFromExtension(const std::string& extension, std::string& mimeType) override;
    // extension "bmp"; filter "Supported Image Formats (...);;...;;All Files (*)".
    bool GetExtensionAndFilterForImport(UT_String& extension, UT_String& filter) override;
    using BM_System::GetExtensionAndFilterForImport;
    FormatTable& Sg_FindGraphicsImporterFormat() override;

    // Extension (lower case, at most three letters) -> the writer's format
    // name; "tga" is our own writer.
    using ExporterTable = std::map<std::string, std::string>;
    static const ExporterTable& Sg_FindGraphicsExporterComponents();

    // The JPEG quality a Save asks for: the best.
    static constexpr unsigned kBestQuality = 1024;

    // A map of the decoded image: Rgb24 for depth 24, else Rgba32 (depth 0:
    // Rgba32 only with alpha); owner, persistent as asked. Null for a null
    // image.
    static BM_Bitmap* FromImage(const QImage& image, bool persistent, unsigned depth = 0);

private:
    // name: for the message about an image over the maximum size (null: no
    // message).
    static BM_Bitmap* Decode(PL_ImageReader& reader, unsigned depth, bool persistent, const UT_String* name);
    // TGA through our own reader (the toolkit's takes only a few kinds);
    // a refused file is reported with its reason when name is given.
    static BM_Bitmap* DecodeTGA(const unsigned char* bytes, size_t size, unsigned depth, bool persistent,
                                const UT_String* name);

    FormatTable m_formats;
    bool m_formatsFilled = false;
};
