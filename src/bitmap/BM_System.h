#pragma once
// BM_System: the one gateway through which images are decoded and encoded:
// files into bitmaps and back, bitmaps into encoded bytes (BM_StoredBitmap)
// and back, the import formats on offer and a plain TGA writer of our own.
//
// The base answers "unavailable" everywhere (loads give null, saves false,
// no format is supported). The working codec registers itself as m_impl at
// static initialisation (BM_SystemQt, over QImageReader / QImageWriter).

#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"

#include <map>
#include <set>
#include <string>

class BM_Bitmap;

// Encoded image bytes with the format they are in.
class BM_StoredBitmap {
public:
    explicit BM_StoredBitmap(const char* extension = nullptr, unsigned long type = 0);
    BM_StoredBitmap(const BM_StoredBitmap&) = delete;
    BM_StoredBitmap& operator=(const BM_StoredBitmap&) = delete;
    ~BM_StoredBitmap();

    char* GetBuffer() const { return m_buffer; }
    unsigned GetBufferSize() const { return m_size; }
    const std::string& GetExtension() const { return m_extension; }
    unsigned long GetType() const { return m_type; }
    void SetExtension(const char* extension);

    // Frees the current buffer, then allocates size bytes (none for 0). Out
    // of memory leaves no buffer and size 0.
    void Allocate(unsigned size);
    // The size after encoding into a larger allocation; the bytes stay.
    void Truncate(unsigned size);
    // Copies count bytes to the start of the buffer (at most its size).
    void CopyBuffer(const char* bytes, unsigned count);
    // Adopts bytes (new[]) and size; the previous buffer is not released.
    void SetBuffer(char* bytes, unsigned size);
    void Destroy();

private:
    char* m_buffer = nullptr;
    unsigned m_size = 0;
    std::string m_extension;
    unsigned long m_type = 0;
};

class BM_System {
public:
    using FormatTable = std::map<std::string, std::set<std::string>>;

    virtual ~BM_System() = default;

    virtual bool Initialize() { return false; }
    // A new bitmap owned by the caller (its buffer persistent as asked), or null.
    virtual BM_Bitmap* Load(const PL_FileSpec& file, unsigned flags, bool persistent);
    virtual BM_Bitmap* Load(const BM_StoredBitmap& stored, unsigned flags);
    virtual BM_Bitmap* LoadForTWAIN(void* imageHandle);
    virtual bool Save(const PL_FileSpec& file, const BM_Bitmap& bitmap, const char* extension, unsigned long flags);
    virtual bool Store(const BM_Bitmap& bitmap, unsigned flags, BM_StoredBitmap& stored);
    virtual bool IsFormatSupported(const UT_String& extension);
    virtual bool IsFormatSupported(const PL_FileSpec& file);
    virtual bool GetMimeTypeFromExtension(const std::string& extension, std::string& mimeType);
    // An uncompressed 32-bit TGA for the exchange with the other product:
    // bottom-up rows of B, G, R, A, no attribute bits declared, no footer.
    virtual bool SaveTGAForQuillet(const PL_FileSpec& file, const BM_Bitmap& bitmap);
    virtual bool GetExtensionAndFilterForImport(UT_String& extensions, UT_String& filter);
    virtual bool GetExtensionAndFilterForImport(FormatTable& formats);
    // Format description -> its extensions (lower case).
    virtual FormatTable& Sg_FindGraphicsImporterFormat();

    // The registered codec, else a base made on first use.
    static BM_System* GetInstance();
    static void Sg_LowerCase(std::string& text);

    // The registered implementation (not owned); null for none.
    static BM_System* m_impl;

private:
    FormatTable m_emptyTable;
};

// Keeps (true) or drops (false) paths by whether the codec supports them.
struct BM_SystemSupportedFormatPredicate {
    explicit BM_SystemSupportedFormatPredicate(bool keepSupported) : m_keepSupported(keepSupported) {}
    bool operator()(const UT_String& path) const;
    bool m_keepSupported;
};
