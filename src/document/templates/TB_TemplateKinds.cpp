#include "document/templates/TB_TemplateKinds.h"

#include "core/store/DB_File.h"
#include "core/cache/UT_Cache.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"

#include <QFile>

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

PL_FileSpec TB_MovieFileNode::GetOrigFile() const { return PL_FileSpec(); }
