#include "document/templates/TB_TemplateKinds.h"

#include "core/store/DB_File.h"
#include "core/cache/UT_Cache.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/store/DB_MemFile.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragUtil.h"
#include "document/templates/TB_CatalogRootNode.h"

#include <QFile>

#include <cstring>

namespace {
TB_TemplateBitmapReader* g_reader = nullptr;
} // namespace

TB_TemplateBitmapReader::~TB_TemplateBitmapReader() = default;

TB_TemplateBitmapReader* TB_TemplateBitmapReader::SetInstance(TB_TemplateBitmapReader* reader)
{
    TB_TemplateBitmapReader* previous = g_reader;
    g_reader = reader;
    return previous;
}

TB_TemplateBitmapReader* TB_TemplateBitmapReader::GetInstance() { return g_reader; }

int TB_MovieFileNode::GetType() const
{
    return GetFileExtension().ToQString().compare(QStringLiteral("swf"), Qt::CaseInsensitive) == 0 ? 0 : 1;
}

// ---- the stored node classes ----

VZ_PERSISTENT_TYPE(TB_CatalogRootNode, 100, "TB_CatalogRootNode");
VZ_PERSISTENT_TYPE(TB_CatalogNode, 101, "TB_CatalogNode");
VZ_PERSISTENT_TYPE(TB_MovieFileNode, 103, "TB_MovieFileNode");
VZ_PERSISTENT_TYPE(TB_SoundFileNode, 104, "TB_SoundFileNode");
VZ_PERSISTENT_TYPE(TB_VorlZaskTemplate, 105, "TB_VorlZaskTemplate");
VZ_PERSISTENT_TYPE(TB_ImageFileNode, 106, "TB_ImageFileNode");

// ---- file items ----

#define TB_DEFINE_FILE_ITEM(Class, Type, Descriptor)                                                              \
    Class::Class() { m_type = Type; }                                                                              \
    Class::Class(TB_CatalogNode* parent, const UT_String& name, bool modified)                                    \
        : TB_TemplateNode(parent, name, Type, modified)                                                            \
    {                                                                                                              \
    }                                                                                                              \
    Class::Class(TB_CatalogNode* parent, const UT_String& name, const PL_FileSpec& file, bool modified)           \
        : TB_TemplateNode(parent, name, Type, file, modified)                                                      \
    {                                                                                                              \
    }                                                                                                              \
    Class::Class(TB_CatalogNode* parent, const UT_String& name, const DD_DragDataStore* data, bool modified)      \
        : TB_TemplateNode(parent, name, Type, data, modified)                                                      \
    {                                                                                                              \
    }                                                                                                              \
    Class::Class(TB_CatalogNode* parent, const UT_String& name, const DD_DragFile* file, bool modified)           \
        : TB_TemplateNode(parent, name, Type, file, modified)                                                      \
    {                                                                                                              \
    }                                                                                                              \
    DD_DragFileDescriptor* Class::CreateDragFileDescriptor() const { return new Descriptor; }                      \
    TB_Node* Class::DuplicateNode() const                                                                          \
    {                                                                                                              \
        AutoLoadFromFile();                                                                                        \
        if (!PeekData())                                                                                           \
            return nullptr;                                                                                        \
        auto* copy = new Class(GetParentCatalog(), GetName(), PeekData(), IsModif());                              \
        ReleaseIfNotModified();                                                                                    \
        return copy;                                                                                               \
    }

TB_DEFINE_FILE_ITEM(TB_ImageFileNode, kImageFile, DD_DragImageFileDescriptor)
TB_DEFINE_FILE_ITEM(TB_SoundFileNode, kSoundFile, DD_DragSoundFileDescriptor)
TB_DEFINE_FILE_ITEM(TB_MovieFileNode, kMovieFile, DD_DragMovieFileDescriptor)

