#pragma once
// The template file ("vzt"): what a library writes for a template and what
// it reads back from other users and from older versions of the program.
//
// Layout (little-endian; strings in the object store's encoding for the
// version the header names, so UTF-8 at 31 and Mac Roman at 40 and below):
//   1  signature     "Template - Vorlzask Technologies (c)2000" and a NUL
//   2  version text  8-bit text and a NUL ("v5.0" when written)
//   3  copyright     string
//   4  artist        string
//   5  body size     uint32, bytes of fields 7 and 8     (version 58 and above)
//   6  bitmap flag   bool                                (version 58 and above)
//   6a bitmap list   tagged DD_DragBmpList (77)          (flag set)
//   7  descriptors   tagged DD_DragLevelDescriptorList (56)
//   8  levels        tagged DD_DragLevelList (66)
//   9  bitmap section, after a library save (version 58 and above):
//      uint32 count, per entry: name (string), uint32 length, the bytes;
//      a bitmap that could not be found has an empty name and length 0.
// Fields 7 and 8 (the body) are written by a store of their own, so a reader
// skips them by the body size to reach the bitmap section.
//
// Version texts and the store versions they stand for, in lookup order:
//   "v5.0" 64, "v4.5.1" 61, "v4.5" 58, "v4.0" 57, "v3.5" 56, "3.0" 53,
//   "2.0" 51, "1.0" 30, "1.2" 31, "Preview 1.1" 40 (not readable).
//
// A file that is not a template (signature, missing NUL within 42 bytes,
// unknown or unreadable version, a stream ending inside the signature or
// the version text) gives an invalid reader and never throws; damage after
// the version text raises DB_Exception.

#include "core/strings/UT_String.h"

#include <cstdint>
#include <memory>
#include <string>

class CPersistentStore;
class DD_DragBmpList;
class DD_DragLevelDescriptor;
class DD_DragLevelDescriptorList;
class DD_DragLevelList;

#include "document/storage/TB_VersionSupport.h"

struct TB_Version {
    static std::string kSignature();
    static std::string kVersionCurrent();
    static std::string kVersion4_5_1();
    static std::string kVersion4_5();
    static std::string kVersion4_0();
    static std::string kVersion3_5();
    static std::string kVersion3_0();
    static std::string kVersion2_0();
    static std::string kVersionGM();
    static std::string kVersionMac1_2();
    static std::string kVersionPreview1_1();
    // The store version a version text names; 0 for an unknown text.
    static int StoreVersionOf(const std::string& text);
    static bool IsVersionSupported(int version) { return ::IsVersionSupported(version); }
};

class TB_VorlZaskTemplateReader {
public:
    enum Section { kHeader = 0, kHeaderAndBody = 1 };

    // Reads from the store's position; afterwards the store stands after the
    // header, or after the body with kHeaderAndBody (valid header only).
    TB_VorlZaskTemplateReader(CPersistentStore& store, Section section);
    ~TB_VorlZaskTemplateReader();
    TB_VorlZaskTemplateReader(const TB_VorlZaskTemplateReader&) = delete;
    TB_VorlZaskTemplateReader& operator=(const TB_VorlZaskTemplateReader&) = delete;

    bool IsValid() const { return m_valid; }
    const std::string& GetSignature() const { return m_signature; }
    const std::string& GetFileVersion() const { return m_version; }
    int GetStoreVersion() const { return m_storeVersion; }
    UT_String GetCopyright() const { return m_copyright; }
    UT_String GetArtistName() const { return m_artist; }
    uint32_t GetBodySize() const { return m_bodySize; }

    // With take the caller owns the object and the reader forgets it;
    // otherwise the reader keeps it. Each may be null.
    DD_DragLevelDescriptorList* GetLevelDescriptorList(bool take);
    DD_DragLevelList* GetLevelList(bool take);
    DD_DragBmpList* GetBmpList(bool take);

private:
    void readHeader(CPersistentStore& store);

    std::string m_signature;
    std::string m_version;
    int m_storeVersion = 0;
    UT_String m_copyright;
    UT_String m_artist;
    uint32_t m_bodySize = 0;
    bool m_valid = false;
    std::unique_ptr<DD_DragLevelDescriptorList> m_descriptors;
    std::unique_ptr<DD_DragLevelList> m_levels;
    std::unique_ptr<DD_DragBmpList> m_bitmaps;
};

class TB_VorlZaskTemplateWriter {
public:
    // Writes fields 1 to 8 into the store at its position. The objects stay
    // the caller's; bitmaps may be null. The body size and bitmap flag are
    // written only when the store's version is 58 or more.
    TB_VorlZaskTemplateWriter(CPersistentStore& store, const std::string& signature, const UT_String& copyright,
                              const UT_String& artist, const std::string& version,
                              const DD_DragLevelDescriptorList* descriptors, const DD_DragLevelList* levels,
                              const DD_DragBmpList* bitmaps);

    static void SaveHeader(CPersistentStore& store, const std::string& signature, const std::string& version,
                           const UT_String& copyright, const UT_String& artist, uint32_t bodySize,
                           const DD_DragBmpList* bitmaps);
    static void SaveBody(CPersistentStore& store, const DD_DragLevelDescriptorList* descriptors,
                         const DD_DragLevelList* levels);
};

class TB_Utilities {
public:
    // The level kind code of a descriptor (0xE816 drawing ... 0xE831
    // parameter group); 0 for any other descriptor and for none.
    static int GetLevelType(const DD_DragLevelDescriptor* descriptor);
    // Its translated name; empty for any other descriptor and for none.
    static UT_String GetLevelTypeAsString(const DD_DragLevelDescriptor* descriptor);
    // The file format of a path or extension: template 1, image 2, movie 3,
    // sound 4, anything else 0 (the kinds of TB_CatalogNode::CreateNodeFromFile).
    static int GetFileFormat(const UT_String& path);
};
