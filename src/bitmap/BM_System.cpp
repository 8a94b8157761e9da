#include "bitmap/BM_System.h"

#include "bitmap/BM_TGA.h"

#include <cstring>
#include <new>

BM_System* BM_System::m_impl = nullptr;

// ---- BM_StoredBitmap ----

BM_StoredBitmap::BM_StoredBitmap(const char* extension, unsigned long type)
    : m_extension(extension ? extension : ""), m_type(type)
{
}

BM_StoredBitmap::~BM_StoredBitmap() { Destroy(); }

void BM_StoredBitmap::SetExtension(const char* extension) { m_extension = extension ? extension : ""; }

void BM_StoredBitmap::Allocate(unsigned size)
{
    Destroy();
    if (size == 0)
        return;
    m_buffer = new (std::nothrow) char[size];
    m_size = m_buffer ? size : 0;
}

void BM_StoredBitmap::Truncate(unsigned size) { m_size = size; }

void BM_StoredBitmap::CopyBuffer(const char* bytes, unsigned count)
{
    if (!m_buffer || !bytes)
        return;
    std::memcpy(m_buffer, bytes, count < m_size ? count : m_size);
}

void BM_StoredBitmap::SetBuffer(char* bytes, unsigned size)
{
    m_buffer = bytes;
    m_size = size;
}

void BM_StoredBitmap::Destroy()
{
    delete[] m_buffer;
    m_buffer = nullptr;
    m_size = 0;
}

// ---- BM_System: the codec that is not there ----

BM_Bitmap* BM_System::Load(const PL_FileSpec&, unsigned, bool) { return nullptr; }
BM_Bitmap* BM_System::Load(const BM_StoredBitmap&, unsigned) { return nullptr; }
BM_Bitmap* BM_System::LoadForTWAIN(void*) { return nullptr; }
bool BM_System::Save(const PL_FileSpec&, const BM_Bitmap&, const char*, unsigned long) { return false; }
bool BM_System::Store(const BM_Bitmap&, unsigned, BM_StoredBitmap&) { return false; }
bool BM_System::GetMimeTypeFromExtension(const std::string&, std::string&) { return false; }
bool BM_System::GetExtensionAndFilterForImport(UT_String&, UT_String&) { return false; }

bool BM_System::GetExtensionAndFilterForImport(FormatTable& formats)
{
    formats = Sg_FindGraphicsImporterFormat();
    return true;
}

BM_System::FormatTable& BM_System::Sg_FindGraphicsImporterFormat() { return m_emptyTable; }

bool BM_System::IsFormatSupported(const UT_String& extension)
{
    if (!Initialize())
        return false;
    std::string ext = UT_W2S(extension);
    Sg_LowerCase(ext);
    for (const auto& [description, extensions] : Sg_FindGraphicsImporterFormat())
        if (extensions.count(ext))
            return true;
    return false;
}

bool BM_System::IsFormatSupported(const PL_FileSpec& file) { return IsFormatSupported(file.GetExtension()); }

bool BM_System::SaveTGAForQuillet(const PL_FileSpec& file, const BM_Bitmap& bitmap)
{
    return BM_TGA::Write(file.GetFilePath(), bitmap, 0, false);
}

BM_System* BM_System::GetInstance()
{
    if (m_impl)
        return m_impl;
    static BM_System fallback;
    return &fallback;
}

void BM_System::Sg_LowerCase(std::string& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

bool BM_SystemSupportedFormatPredicate::operator()(const UT_String& path) const
{
    bool supported = BM_System::GetInstance()->IsFormatSupported(PL_FileSpec(path));
    return m_keepSupported ? supported : !supported;
}
