#pragma once
// Palette files (extension "vzcp"): a signature, a version, the author's
// copyright and name, then palettes as tagged records with their textures'
// images inside.

#include "core/store/CPersistentStore.h"
#include "core/store/DB_File.h"
#include "core/platform/PL_FileSpecs.h"
#include "document/colour/CM_ColorDefs.h"

#include <list>
#include <memory>
#include <string>

class CM_Palette;
class CM_PaletteList;

struct CUI_Version {
    // "Palette - Vorlzask Animation (c)2006", written with its NUL.
    static const std::string& kSignature();
};

class CM_PaletteFileWriter {
public:
    // Creates (replaces) the file at once; the copyright and author come
    // from the user preferences.
    CM_PaletteFileWriter(CM_PaletteList* palettes, const std::list<CM_ColorId_t>& ids, PL_FileSpec& file);
    CM_PaletteFileWriter(const CM_PaletteFileWriter&) = delete;
    CM_PaletteFileWriter& operator=(const CM_PaletteFileWriter&) = delete;
    ~CM_PaletteFileWriter();

    // True at once for no ids (the file stays empty); false when the file
    // could not be created or written.
    bool ExportInFile();
    void SaveHeader(const std::string& signature, int version, const UT_String& copyright, const UT_String& author);
    // Every id must name a palette of the list (DB_Exception otherwise).
    void SaveBody(CM_PaletteList* palettes, std::list<CM_ColorId_t>& ids);

private:
    std::unique_ptr<DB_File> m_file;
    std::unique_ptr<CPersistentStore> m_store;
    CM_PaletteList* m_palettes;
    std::list<CM_ColorId_t> m_ids;
    UT_String m_copyright;
    UT_String m_author;
    bool m_created = false;
};

class CM_PaletteFileReader {
public:
    static const std::string& kSignature();
    static int kVersionCurrent() { return 64; }
    static const UT_String& kFileExtension();
    // "Vorl Zask Color Palette (*.vzcp)".
    static const UT_String& kFileFilter();
    // The versions document files are read in: 30, 31, 51 to 62 and 64.
    static bool IsVersionSupported(int version);

    // The list is the colour context while palettes are read.
    CM_PaletteFileReader(const PL_FileSpec& file, CM_PaletteList* palettes);
    CM_PaletteFileReader(const CM_PaletteFileReader&) = delete;
    CM_PaletteFileReader& operator=(const CM_PaletteFileReader&) = delete;
    ~CM_PaletteFileReader();

    // Replaces the list's content with new palettes (new palette and colour
    // ids, names and styles kept), which the caller then owns. Nothing
    // changes for a file that cannot be opened or has a refused header; a
    // damaged body raises DB_Exception.
    void GetPaletteList(std::list<CM_Palette*>& palettes);
    void LoadHeader();
    void LoadBody();

    bool IsValid() const { return m_valid; }
    int GetVersion() const { return m_version; }
    const std::string& GetSignature() const { return m_signature; }
    const UT_String& GetCopyright() const { return m_copyright; }
    const UT_String& GetAuthor() const { return m_author; }

private:
    void ClearRead();

    PL_FileSpec m_file;
    std::unique_ptr<CPersistentStore> m_store;
    std::string m_signature;
    int m_version = 0;
    UT_String m_copyright;
    UT_String m_author;
    std::list<CM_Palette*> m_read;
    bool m_valid = false;
    CM_PaletteList* m_palettes;
};
