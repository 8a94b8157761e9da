#include "document/colour/CM_PaletteFile.h"

#include "core/settings/PR_Preferences.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/storage/TB_VersionSupport.h"

const std::string& CUI_Version::kSignature()
{
    static const std::string s_signature = "Palette - Vorlzask Animation (c)2006";
    return s_signature;
}

// ---- writer ----

CM_PaletteFileWriter::CM_PaletteFileWriter(CM_PaletteList* palettes, const std::list<CM_ColorId_t>& ids,
                                           PL_FileSpec& file)
    : m_file(std::make_unique<DB_File>()), m_palettes(palettes), m_ids(ids)
{
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    m_copyright = prefs->m_copyright;
    m_author = prefs->m_userName;
    // The constructor does not report a failed creation; the result is kept for ExportInFile to
    // return.
    m_created = m_file->CreateForOutput(file);
    m_store = std::make_unique<CPersistentStore>(m_file.get(), true);
    m_store->SetFileVersion(CM_PaletteFileReader::kVersionCurrent());
}

CM_PaletteFileWriter::~CM_PaletteFileWriter()
{
    // The store works on the raw file pointer, so it goes before the file is closed.
    m_store.reset();
    m_file->Close();
}

bool CM_PaletteFileWriter::ExportInFile()
{
    if (m_ids.empty())
        return true;
    if (!m_created)
        return false;
    try {
        SaveHeader(CUI_Version::kSignature(), CM_PaletteFileReader::kVersionCurrent(), m_copyright, m_author);
        SaveBody(m_palettes, m_ids);
    } catch (const DB_Exception&) {
        m_file->Close();
        return false;
    }
    return m_file->Close();
}

void CM_PaletteFileWriter::SaveHeader(const std::string& signature, int version, const UT_String& copyright,
                                      const UT_String& author)
{
    m_store->WriteStringNull(signature.c_str());
    *m_store << version << copyright << author;
}

void CM_PaletteFileWriter::SaveBody(CM_PaletteList* palettes, std::list<CM_ColorId_t>& ids)
{
    *m_store << static_cast<uint32_t>(ids.size());
    for (const CM_ColorId_t& id : ids) {
        // An id without a palette ends the export through an exception, which ExportInFile turns
        // into false, because the count already written must match the records that follow.
        CM_Palette* palette = palettes ? palettes->GetPalette(id) : nullptr;
        if (!palette || !m_store->StoreObject(palette))
            m_store->ThrowUnexpected();
    }
}

// ---- reader ----

const std::string& CM_PaletteFileReader::kSignature()
{
    return CUI_Version::kSignature();
}

const UT_String& CM_PaletteFileReader::kFileExtension()
{
    static const UT_String s_extension("vzcp");
    return s_extension;
}

const UT_String& CM_PaletteFileReader::kFileFilter()
{
    static const UT_String s_filter = UT_String("Vorl Zask Color Palette") + " (*." + kFileExtension() + ")";
    return s_filter;
}

bool CM_PaletteFileReader::IsVersionSupported(int version)
{
    return ::IsVersionSupported(version);
}

CM_PaletteFileReader::CM_PaletteFileReader(const PL_FileSpec& file, CM_PaletteList* palettes)
    : m_file(file), m_palettes(palettes)
{
}

CM_PaletteFileReader::~CM_PaletteFileReader()
{
    ClearRead();
}

void CM_PaletteFileReader::ClearRead()
{
    for (CM_Palette* p : m_read)
        delete p;
    m_read.clear();
}

void CM_PaletteFileReader::GetPaletteList(std::list<CM_Palette*>& palettes)
{
    DB_File file;
    if (!file.OpenForInput(m_file))
        return;
    m_valid = false;
    m_store = std::make_unique<CPersistentStore>(&file, true);
    m_store->SetColorContext(m_palettes, m_store->GetDopeSheetId());
    try {
        LoadHeader();
        if (m_valid) {
            LoadBody();
            for (CM_Palette* p : palettes)
                delete p;
            // After the swap m_read holds the caller's old pointers, already deleted above. It is
            // only cleared, since ClearRead would delete them a second time.
            palettes.swap(m_read);
            m_read.clear();
        }
    } catch (...) {
        ClearRead();
        m_store.reset();
        file.Close();
        throw;
    }
    m_store.reset();
    file.Close();
}

void CM_PaletteFileReader::LoadHeader()
{
    m_valid = false;
    try {
        // The signature has 36 characters, 37 with its NUL, so it fits in these 38 bytes.
        char signature[38] = {};
        if (!m_store->ReadStringNull(signature, sizeof(signature))) {
            m_signature.clear();
            return;
        }
        m_signature = signature;
        if (m_signature != kSignature())
            return;
        *m_store >> m_version;
    } catch (const DB_Exception&) {
        return;
    }
    const bool accepted = IsVersionSupported(m_version);
    if (accepted)
        m_store->SetFileVersion(m_version);
    *m_store >> m_copyright >> m_author;
    m_valid = accepted;
}

void CM_PaletteFileReader::LoadBody()
{
    ClearRead();
    int count = 0;
    *m_store >> count;
    // A palette record takes at least 26 bytes with its type id.
    if (count < 0 || static_cast<unsigned long long>(count) * 26 > m_store->GetStream()->Remaining())
        m_store->ThrowDamaged();
    for (int i = 0; i < count; ++i) {
        CM_Palette temporary;
        m_store->LoadObject(&temporary);
        // The copy gets new ids, so reading one file twice does not yield the same ids again. It
        // joins m_read before Copy runs, so that ClearRead frees it if Copy throws.
        auto* palette = new CM_Palette(temporary.GetName(), UT_String());
        m_read.push_back(palette);
        palette->Copy(temporary);
    }
}
