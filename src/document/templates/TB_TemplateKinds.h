#pragma once
// The library entries a drop on a scene tells apart: a template (whose cells
// the library rebuilds as a payload) and a movie file (an SWF movie or any
// other movie). The template library derives its node classes from these.
//
// Bitmaps embedded in a template file are written out only into the folder
// of extracted template bitmaps (under the per-instance cache unless the
// program sets another), under generated names; a path named inside the
// template is only a label to look the file up by, never a place to write.

#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"
#include "document/templates/TB_TemplateNode.h"

#include <memory>
#include <vector>

class DD_DragBmpList;
class DD_DragLevelDescriptorList;
class DD_DragLevelList;

class DD_DragObject;

class TB_VorlZaskTemplate : public TB_TemplateNode {
public:
    using TB_TemplateNode::TB_TemplateNode;
    TB_VorlZaskTemplate();
    TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name, bool modified);
    TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name, const PL_FileSpec& file, bool modified);
    TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name, const DD_DragDataStore* data, bool modified);
    TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name, const DD_DragFile* file, bool modified);
    // A template holding the levels of a cells payload (header and body of
    // a template file); holds no data when the payload has no levels.
    TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name, const DD_DragObject& payload, bool modified);

    DD_DragFileDescriptor* CreateDragFileDescriptor() const override;
    TB_Node* DuplicateNode() const override;

    // The template's cells as a payload (the caller owns the parts); either
    // list may come back null when the template cannot be read.
    virtual void GetDragLevelList(std::unique_ptr<DD_DragLevelList>& levels,
                                  std::unique_ptr<DD_DragLevelDescriptorList>& descriptors,
                                  std::unique_ptr<DD_DragBmpList>& bitmaps, int& version) const;

    // Writes the bitmaps embedded in the template file into the extraction
    // folder under generated names and records, in the bitmap list, each
    // label with the file that now holds it. Nothing happens for a folder
    // or a file that cannot be read; a failure is shown as a warning.
    static void ExtractBitmapsFromTemplate(const PL_FileSpec& templateFile, DD_DragBmpList& bitmaps);
    // Where extracted bitmaps go (empty: a folder in the private cache).
    static void SetExtractionFolder(const PL_FileSpec& folder);
    static PL_FileSpec GetExtractionFolder();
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
