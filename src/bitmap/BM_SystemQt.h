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
    bool Initialize() override { return true; }
    BM_Bitmap* Load(const PL_FileSpec& file, unsigned flags, bool persistent) override;
    BM_Bitmap* Load(const BM_StoredBitmap& stored, unsigned flags) override;
    // The handle is a QImage* handed over by the acquisition host.
    BM_Bitmap* LoadForTWAIN(void* imageHandle) override;
    // "tga" goes to our writer (eight alpha bits declared, rows from the top); any other
    // extension the toolkit can write goes to its writer.
    bool Save(const PL_FileSpec& file, const BM_Bitmap& bitmap, const char* extension, unsigned long flags) override;
    // Encodes into the stored bitmap's extension ("png" when it has none).
    bool Store(const BM_Bitmap& bitmap, unsigned flags, BM_StoredBitmap& stored) override;
    bool GetMimeTypeFromExtension(const std::string& extension, std::string& mimeType) override;
    // extensions: "*.png;*.jpg;..."; filter: "Images (*.png *.jpg ...)".
    bool GetExtensionAndFilterForImport(UT_String& extensions, UT_String& filter) override;
    using BM_System::GetExtensionAndFilterForImport;
    FormatTable& Sg_FindGraphicsImporterFormat() override;

    // A map of the decoded image: Rgb24 without alpha, else Rgba32; owner,
    // persistent as asked. Null for a null image.
    static BM_Bitmap* FromImage(const QImage& image, bool persistent);

private:
    // name is for the message about an image over the maximum size.
    static BM_Bitmap* Decode(PL_ImageReader& reader, const UT_String& name, bool persistent);

    FormatTable m_formats;
    bool m_formatsFilled = false;
};
