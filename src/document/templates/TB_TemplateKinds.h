#pragma once
// The library entries a drop on a scene tells apart: a template (whose cells
// the library rebuilds as a payload) and a movie file (an SWF movie or any
// other movie). The template library derives its node classes from these.
//
// Bitmaps embedded in a template file are written out only into the folder
// of extracted template bitmaps (under the per-instance cache unless the
// program sets another), under generated names; a path named inside the
// template is only a label to look the file up by, never a place to write.

#include "core/base/UT_SharedPtr.h"
#include "document/media/AS_MediaObj.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"
#include "document/templates/TB_TemplateNode.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class DD_DragBmpList;
class DD_DragLevelDescriptorList;
class DD_DragLevelList;

class AS_MediaObj;
class DD_DragObject;

// A template: levels taken from a scene for reuse. Its data is a template
// file without the bitmap section (TB_TemplateFile.h); the bitmaps its
// drawings use travel in the file's bitmap section, appended when the item
// file is written and unpacked before the template's levels are built.
//
// Bitmap files are read for the section only from the private cache folder
// and the open project's "Bitmap" folders (canonical paths), whatever the
// template's own bitmap list names; anything else gives an empty entry.
class TB_VorlZaskTemplate : public TB_TemplateNode {
public:
    using BitmapPathMap = std::map<UT_String, UT_String>;

    using TB_TemplateNode::TB_TemplateNode;
    TB_VorlZaskTemplate();
    TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name, bool modified);
    // The whole file, then its header read; not modified.
    TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name, const PL_FileSpec& file, bool modified);
    // A copy of data (version 64, no bitmap path map).
    TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name, const DD_DragDataStore* data, bool modified);
    TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name, const UT_String& artist,
                        const UT_String& copyright, const std::string& version, const DD_DragDataStore* data,
                        bool modified);
    // A copy of the library template the drag file names, with its author,
    // version text and bitmap path map.
    TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name, const DD_DragFile* file, bool modified);
    // A template holding the levels of a cells payload (header and body of
    // a template file); holds no data when the payload has no levels.
    TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name, const DD_DragObject& payload, bool modified);
    ~TB_VorlZaskTemplate() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    DD_DragFileDescriptor* CreateDragFileDescriptor() const override;
    UT_String GetArtistName() const override;
    UT_String GetCopyright() const override;
    TB_Node* DuplicateNode() const override;
    DD_DragObject* ConvertToDragObject() const override;
    void AutoLoadFromFile() const override;
    // Writes the data, then appends the bitmap section.
    void SaveTemplateToDisk(const PL_FileSpec& file) const override;
    // Loads header and body only (a version 58 file's bitmap section stays
    // on disk); false, without data, for a file that is not a template.
    bool LoadTemplateFromDisk(const PL_FileSpec& file) override;

    std::string GetVersion() const;
    // The store version of the header; 0 when it could not be read.
    int GetStoredVersion() const { return m_storedVersion; }
    const BitmapPathMap& GetBitmapPathMap() const { return m_bitmapPaths; }

    // Reads the header of the data: author, version, bitmap path map.
    bool ExtractInfo();
    // Makes the data from a cells payload; nothing without levels.
    void Drop(const DD_DragObject& payload);
    // Makes the data again from the loaded media object.
    void RecreateTemplateStore() const;
    // The media object (made with create, loaded with load), or null.
    AS_MediaObj* GetMediaObj(bool create, bool load) const;

    // The template's cells as a payload (the caller owns the parts); either
    // list may come back null when the template cannot be read.
    virtual void GetDragLevelList(std::unique_ptr<DD_DragLevelList>& levels,
                                  std::unique_ptr<DD_DragLevelDescriptorList>& descriptors,
                                  std::unique_ptr<DD_DragBmpList>& bitmaps, int& version) const;
    // A drag object of the template's levels; null without both lists. With
    // transfer the lists pass into the drag object, otherwise they stay the
    // caller's.
    virtual DD_DragObject* ConvertToDragObject(std::unique_ptr<DD_DragLevelList>& levels,
                                               std::unique_ptr<DD_DragLevelDescriptorList>& descriptors,
                                               int& version, bool transfer) const;

    // Writes the bitmaps embedded in the template file into the extraction
    // folder under generated names, created exclusively (no link followed)
    // with each length bounded by the bytes left in the file, and records,
    // in the bitmap list, each label with the file that now holds it. A label
    // that is a plain file name is also given to the drawings in the private
    // cache folder, unless a file of that name is there already (kept).
    // Nothing happens for a folder or a file that cannot be read, nor below
    // version 58; a failure is shown as a warning.
    static void ExtractBitmapsFromTemplate(const PL_FileSpec& templateFile, DD_DragBmpList& bitmaps);
    static void ExtractBitmapsFromTemplate(const PL_FileSpec& templateFile);
    // The same from the template's data; failures are ignored.
    void ExtractBitmapsFromTemplate() const;
    // Appends the bitmap section for the map (temporary path -> project
    // path) to a template file; nothing when it cannot be accessed.
    static void AppendBitmapsToTemplate(const PL_FileSpec& templateFile, const BitmapPathMap& bitmaps);
    // Where extracted bitmaps go (empty: a folder in the private cache).
    static void SetExtractionFolder(const PL_FileSpec& folder);
    static PL_FileSpec GetExtractionFolder();
    // Whether a bitmap source may be read into a template: inside the
    // private cache folder or a "Bitmap" folder of the open project.
    static bool IsAllowedBitmapSource(const UT_String& path);

private:
    bool recreate() const;

    mutable UT_SharedPtr<AS_MediaObj> m_media;
    mutable UT_String m_artist;
    mutable UT_String m_copyright;
    mutable std::string m_version;
    mutable int m_storedVersion = 0;
    mutable BitmapPathMap m_bitmapPaths;
};

// One bitmap embedded in a template file: the label its drawings name it by
// and its bytes.
struct TB_EmbeddedBitmap {
    UT_String m_label;
    std::vector<unsigned char> m_bytes;
};

// Reads the embedded bitmaps of a template file (the library installs it).
class TB_TemplateBitmapReader {
public:
    virtual ~TB_TemplateBitmapReader();
    // False when the file cannot be read as a template.
    virtual bool ReadEmbeddedBitmaps(const PL_FileSpec& templateFile, std::vector<TB_EmbeddedBitmap>& bitmaps) = 0;

    // Installed reader (not owned), or null; returns the previous one.
    static TB_TemplateBitmapReader* SetInstance(TB_TemplateBitmapReader* reader);
    static TB_TemplateBitmapReader* GetInstance();
};

// The file items: the bytes of an image, sound or movie file.
#define TB_DECLARE_FILE_ITEM(Class)                                                                               \
public:                                                                                                            \
    using TB_TemplateNode::TB_TemplateNode;                                                                        \
    Class();                                                                                                       \
    Class(TB_CatalogNode* parent, const UT_String& name, bool modified);                                           \
    Class(TB_CatalogNode* parent, const UT_String& name, const PL_FileSpec& file, bool modified);                  \
    Class(TB_CatalogNode* parent, const UT_String& name, const DD_DragDataStore* data, bool modified);             \
    Class(TB_CatalogNode* parent, const UT_String& name, const DD_DragFile* file, bool modified);                  \
    DD_DragFileDescriptor* CreateDragFileDescriptor() const override;                                              \
    /* A copy holding the bytes; null when they cannot be loaded. */                                               \
    TB_Node* DuplicateNode() const override;

class TB_ImageFileNode : public TB_TemplateNode {
    TB_DECLARE_FILE_ITEM(TB_ImageFileNode)
};

class TB_SoundFileNode : public TB_TemplateNode {
    TB_DECLARE_FILE_ITEM(TB_SoundFileNode)
};

class TB_MovieFileNode : public TB_TemplateNode {
    TB_DECLARE_FILE_ITEM(TB_MovieFileNode)
    // 0 for an SWF movie (file type "swf", any case), 1 for any other.
    virtual int GetType() const;
};
