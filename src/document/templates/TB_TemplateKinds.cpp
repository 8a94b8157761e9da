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
PL_FileSpec g_folder;
unsigned g_serial = 0;

// The label's extension when it is a short run of letters and digits;
// nothing else of the label reaches the file name.
std::string safeExtension(const UT_String& label)
{
    const std::string text = label.utf8();
    const size_t dot = text.find_last_of('.');
    if (dot == std::string::npos || text.size() - dot - 1 == 0 || text.size() - dot - 1 > 5)
        return std::string();
    std::string ext;
    for (size_t i = dot + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return std::string();
        ext += c;
    }
    return ext;
}
} // namespace

void TB_VorlZaskTemplate::GetDragLevelList(std::unique_ptr<DD_DragLevelList>& levels,
                                           std::unique_ptr<DD_DragLevelDescriptorList>& descriptors,
                                           std::unique_ptr<DD_DragBmpList>& bitmaps, int&) const
{
    levels.reset();
    descriptors.reset();
    bitmaps.reset();
}

void TB_VorlZaskTemplate::SetExtractionFolder(const PL_FileSpec& folder) { g_folder = folder; }

PL_FileSpec TB_VorlZaskTemplate::GetExtractionFolder()
{
    if (g_folder.IsValid())
        return g_folder;
    const UT_String cache = UT_Cache::Instance() ? UT_Cache::Instance()->GetPrivateCacheFolder() : UT_String();
    if (cache.empty())
        return PL_FileSpec();
    return PL_FileSpec(cache + "/TemplateBitmaps");
}

void TB_VorlZaskTemplate::ExtractBitmapsFromTemplate(const PL_FileSpec& templateFile, DD_DragBmpList& bitmaps)
{
    if (!templateFile.IsValid() || templateFile.IsFolder() || templateFile.TestAccess(false) != 0)
        return;
    TB_TemplateBitmapReader* reader = TB_TemplateBitmapReader::GetInstance();
    if (!reader)
        return;
    std::vector<TB_EmbeddedBitmap> embedded;
    bool ok = reader->ReadEmbeddedBitmaps(templateFile, embedded);
    const PL_FileSpec folder = GetExtractionFolder();
    if (ok && !embedded.empty() && (!folder.IsValid() || (!folder.IsFolder() && folder.CreatePrivateFolder() != 0)))
        ok = false;
    for (const TB_EmbeddedBitmap& bitmap : embedded) {
        if (!ok)
            break;
        // A generated name: nothing the template says decides where it goes.
        std::string name = "tbm_" + std::to_string(++g_serial);
        const std::string ext = safeExtension(bitmap.m_label);
        if (!ext.empty())
            name += "." + ext;
        PL_FileSpec target(folder);
        if (target.Add(UT_String(name.c_str())) != 0) {
            ok = false;
            break;
        }
        QFile file(target.GetFilePath().ToQString());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(bitmap.m_bytes.data()),
                       static_cast<qint64>(bitmap.m_bytes.size())) != static_cast<qint64>(bitmap.m_bytes.size())) {
            ok = false;
            break;
        }
        bitmaps.AddBmpPath(bitmap.m_label, target.GetFilePath());
    }
    if (!ok)
        UT_WarningMessage(UT_FormatMessage("Unable to save template %S.", templateFile.GetFilePath().c_str()));
}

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

// ---- templates ----

namespace {
// The fixed start of a template file: the signature and its NUL.
const char kSignature[] = "Template - Vorlzask Technologies (c)2000";
const char kVersionText[] = "v5.0";

// The header and body of a template file for the levels of a payload;
// null when the payload carries no levels.
std::unique_ptr<DD_DragDataStore> TemplateBytes(const DD_DragObject& payload)
{
    const DD_DragParts parts = DD_DragUtil::GetDragParts(payload);
    if (!parts.levels || !parts.levelDescriptors)
        return nullptr;
    DB_MemFile body;
    {
        CPersistentStore store(&body, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        store.StoreObject(parts.levelDescriptors);
        store.StoreObject(parts.levels);
    }
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        store.StoreBuffer(reinterpret_cast<const unsigned char*>(kSignature), sizeof(kSignature));
        store.StoreBuffer(reinterpret_cast<const unsigned char*>(kVersionText), sizeof(kVersionText));
        store << UT_String() << UT_String();
        store << static_cast<uint32_t>(body.GetLength());
        store << (parts.bitmaps != nullptr);
        if (parts.bitmaps)
            store.StoreObject(parts.bitmaps);
        if (body.GetLength() > 0)
            store.StoreBuffer(body.GetBuffer(), body.GetLength());
    }
    const uint32_t length = file.GetLength();
    auto* bytes = new unsigned char[length];
    std::memcpy(bytes, file.GetBuffer(), length);
    return std::make_unique<DD_DragDataStore>(bytes, length);
}
} // namespace

TB_VorlZaskTemplate::TB_VorlZaskTemplate() { m_type = kTemplateFile; }

TB_VorlZaskTemplate::TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name, bool modified)
    : TB_TemplateNode(parent, name, kTemplateFile, modified)
{
}

TB_VorlZaskTemplate::TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name, const PL_FileSpec& file,
                                         bool modified)
    : TB_TemplateNode(parent, name, kTemplateFile, file, modified)
{
}

TB_VorlZaskTemplate::TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name,
                                         const DD_DragDataStore* data, bool modified)
    : TB_TemplateNode(parent, name, kTemplateFile, data, modified)
{
}

TB_VorlZaskTemplate::TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name, const DD_DragFile* file,
                                         bool modified)
    : TB_TemplateNode(parent, name, kTemplateFile, file, modified)
{
}

TB_VorlZaskTemplate::TB_VorlZaskTemplate(TB_CatalogNode* parent, const UT_String& name,
                                         const DD_DragObject& payload, bool modified)
    : TB_TemplateNode(parent, name, kTemplateFile, modified)
{
    std::unique_ptr<DD_DragDataStore> bytes = TemplateBytes(payload);
    if (bytes) {
        UpdateDataStore(bytes.get());
        SetModif(modified);
    }
}

DD_DragFileDescriptor* TB_VorlZaskTemplate::CreateDragFileDescriptor() const
{
    return new DD_DragTemplateFileDescriptor;
}

TB_Node* TB_VorlZaskTemplate::DuplicateNode() const
{
    AutoLoadFromFile();
    if (!PeekData())
        return nullptr;
    auto* copy = new TB_VorlZaskTemplate(GetParentCatalog(), GetName(), PeekData(), IsModif());
    ReleaseIfNotModified();
    return copy;
}
