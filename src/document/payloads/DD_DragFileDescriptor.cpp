#include "document/payloads/DD_DragFileDescriptor.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_ConfigCore.h"
#include "document/payloads/DD_FileFormatSupport.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <algorithm>

VZ_PERSISTENT_TYPE(DD_DragFileDescriptor, 69, "DragFileDescriptor");
VZ_PERSISTENT_TYPE(DD_DragTemplateFileDescriptor, 57, "DragTemplateFileDescriptor");
VZ_PERSISTENT_TYPE(DD_DragSoundFileDescriptor, 58, "DragSoundFileDescriptor");
VZ_PERSISTENT_TYPE(DD_DragImageFileDescriptor, 59, "DragImageFileDescriptor");
VZ_PERSISTENT_TYPE(DD_DragMovieFileDescriptor, 60, "DragMovieFileDescriptor");
VZ_PERSISTENT_TYPE(DD_DragCatalogFileDescriptor, 74, "DD_DragCatalogFileDescriptor");
VZ_PERSISTENT_TYPE(DD_DragFile, 71, "DragFile");
VZ_PERSISTENT_TYPE(DD_DragExternalFileDescriptor, 76, "DD_DragExternalFileDescriptor");

// ---- file descriptors ----

DD_DEFINE_DRAG_OBJECT_TYPE(DD_DragFileDescriptor, DD_DragObjectDescriptor)

DD_DragFileDescriptor::~DD_DragFileDescriptor() = default;

std::string DD_DragFileDescriptor::GetDragCompareInfo() const { return "MML"; }

#define DD_DEFINE_FILE_DESCRIPTOR_KIND(Class, code)                          \
    DD_DEFINE_DRAG_OBJECT_TYPE(Class, DD_DragFileDescriptor)                 \
    Class::~Class() = default;                                               \
    std::string Class::GetDragCompareInfo() const { return code; }

DD_DEFINE_FILE_DESCRIPTOR_KIND(DD_DragTemplateFileDescriptor, "VZT")
DD_DEFINE_FILE_DESCRIPTOR_KIND(DD_DragSoundFileDescriptor, "SND")
DD_DEFINE_FILE_DESCRIPTOR_KIND(DD_DragImageFileDescriptor, "BMP")
DD_DEFINE_FILE_DESCRIPTOR_KIND(DD_DragMovieFileDescriptor, "MOV")
DD_DEFINE_FILE_DESCRIPTOR_KIND(DD_DragCatalogFileDescriptor, "CAT")

DD_DragFileDescriptor* DD_DragFileDescriptor::CreateFileDescriptor(const UT_String& extension)
{
    if (extension.empty())
        return nullptr;
    const UT_String templateExtension = UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kString8_TemplateExtension);
    if (!templateExtension.empty() && extension.compare_nocase(templateExtension) == 0)
        return new DD_DragTemplateFileDescriptor;
    if (DD_FileFormatSupport::IsImage(extension))
        return new DD_DragImageFileDescriptor;
    if (extension.compare_nocase(UT_String("swf")) == 0 || DD_FileFormatSupport::IsMovie(extension))
        return new DD_DragMovieFileDescriptor;
    if (DD_FileFormatSupport::IsSound(extension))
        return new DD_DragSoundFileDescriptor;
    return nullptr;
}

// ---- DD_DragFile ----

void DD_DragFile::Store(CPersistentStore& store) const { store << m_guid << m_name; }

void DD_DragFile::Load(CPersistentStore& store) { store >> m_guid >> m_name; }

// ---- outside files ----

void DD_CleanExtFilePath::operator()(UT_String& line) const
{
    // A list's last line may come without its line end: then nothing of the
    // path is cut.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    const QByteArray ascii = line.ToQString().toLatin1();
    const QString decoded = QUrl::fromPercentEncoding(ascii);
    QString path = QUrl(decoded).toString(QUrl::RemoveScheme);
    // "file:///a" prints as "///a" (an empty authority): keep one "/".
    if (path.startsWith(QLatin1String("//")))
        path.remove(0, 1);
    while (path.startsWith(QLatin1String("//")))
        path.remove(0, 1);
    line = UT_String(path);
}

DD_DEFINE_DRAG_OBJECT_TYPE(DD_DragExternalFileDescriptor, DD_DragObjectDescriptor)

DD_DragExternalFileDescriptor::DD_DragExternalFileDescriptor(std::vector<UT_String> paths, bool clean)
{
    if (clean)
        std::for_each(paths.begin(), paths.end(), DD_CleanExtFilePath());
    const UT_String templateExtension = UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kString8_TemplateExtension);
    for (UT_String& path : paths) {
        const UT_String extension = PL_FileSpec(path).GetExtension();
        if (DD_FileFormatSupport::IsImage(extension))
            m_paths.push_back(std::move(path));
        else if (!templateExtension.empty() && extension.compare_nocase(templateExtension) == 0)
            m_templates.push_back(std::move(path));
    }
}

DD_DragExternalFileDescriptor::~DD_DragExternalFileDescriptor() = default;

std::string DD_DragExternalFileDescriptor::GetDragCompareInfo() const { return "EFL"; }

DD_DragExternalFileDescriptor* DD_DragExternalFileDescriptor::FromUriList(const std::string& uriList)
{
    std::vector<UT_String> lines;
    size_t start = 0;
    while (start < uriList.size()) {
        size_t end = uriList.find('\n', start);
        const bool last = end == std::string::npos;
        // The line keeps its CR and, when present, its LF: cleaning drops them.
        std::string line = uriList.substr(start, last ? std::string::npos : end - start + 1);
        if (!line.empty() && line != "\n" && line != "\r\n")
            lines.push_back(UT_String(line));
        if (last)
            break;
        start = end + 1;
    }
    return new DD_DragExternalFileDescriptor(std::move(lines), true);
}
