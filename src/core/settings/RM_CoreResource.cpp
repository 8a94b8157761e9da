/*
 * Resolves resource names to paths by probing the file system on each call, so a file added or
 * removed later is noticed; the only state kept between calls is the skin name. Lookups that find
 * nothing return an empty path, and the image loaders turn that into a null picture. Every loader
 * goes through RM_GetImagePath, which tries the skin's folder first and then falls back to the
 * localised search of RM_GetResourcePath. The functions that name a folder only build its path and
 * do not check that it exists.
 */
#include "core/settings/RM_CoreResource.h"

#include "core/platform/PL_Bundle.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Callers append "/..." to the result and RM_TutorialPath takes parents of it, so it must not end
// in a slash. Normalising is purely textual: symbolic links stay unresolved.
std::string ResourceRoot()
{
    std::error_code ec;
    fs::path root = fs::absolute(PL_Bundle::ResourceFolder(), ec);
    std::string s = (ec ? fs::path(PL_Bundle::ResourceFolder()) : root).lexically_normal().string();
    // Normalising keeps a trailing slash, and the parent of "/opt/app/res/" would be
    // "/opt/app/res" itself. A lone "/" is kept.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// True for folders as well as files; a symbolic link counts only when its target exists.
bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

UT_String FromPath(const std::string& path)
{
    return UT_String(path);
}

// The name of the folder that holds path.
UT_String LibraryName(const UT_String& path)
{
    const size_t slash = path.rfind('/');
    if (slash == UT_String::npos || slash == 0)
        return UT_String();
    // "/res/Templates/Basic/a.vzc" gives "Basic"; "Basic/a.vzc" has no earlier slash, so the name
    // starts at 0.
    const size_t before = path.rfind('/', slash - 1);
    const size_t start = before == UT_String::npos ? 0 : before + 1;
    return path.substr(start, slash - start);
}

} // namespace

UT_String RM_CoreResource::RM_GetResourcePath(const UT_String& name)
{
    const std::string n = name.utf8();
    std::string sub, file;
    // "icons/tools/pen.png" splits into "icons/tools" and "pen.png". A leading slash alone leaves
    // sub empty, so "/pen.png" is looked up as "pen.png".
    if (const size_t slash = n.rfind('/'); slash != std::string::npos) {
        sub = n.substr(0, slash);
        file = n.substr(slash + 1);
    } else {
        file = n;
    }
    // An empty name or one ending in "/" would otherwise match a folder.
    if (file.empty())
        return UT_String();
    const std::string root = ResourceRoot();
    const std::string rel = sub.empty() ? file : sub + "/" + file;
    for (const std::string& lang : PL_Bundle::PreferredLocalizations()) {
        const std::string p = root + "/" + lang + ".lproj/" + rel;
        if (Exists(p))
            return FromPath(p);
    }
    const std::string p = root + "/" + rel;
    return Exists(p) ? FromPath(p) : UT_String();
}

UT_String RM_CoreResource::RM_GetResourceFolderPath()
{
    return FromPath(ResourceRoot());
}

UT_String RM_CoreResource::RM_StyleSheetPath()
{
    return FromPath(ResourceRoot() + "/Styles/");
}

UT_String RM_CoreResource::RM_TemplatePath()
{
    return FromPath(ResourceRoot() + "/Templates/");
}

UT_String RM_CoreResource::RM_TutorialPath()
{
    // A root of "/opt/app/res" gives the bundle "/opt/app", the holder "/opt" and the result
    // "/opt/Tutorials/".
    const fs::path bundle = fs::path(ResourceRoot()).parent_path();
    std::string holder = bundle.parent_path().string();
    // With the root "/app/res" the holder is "/", which would produce "//Tutorials/".
    if (holder == "/")
        holder.clear();
    return FromPath(holder + "/Tutorials/");
}

std::list<UT_String> RM_CoreResource::RM_GoodiesFilesList()
{
    std::list<UT_String> files;
    const std::string folder = ResourceRoot() + "/add-ons";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return files;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Without flags the match is case-sensitive, and "*" also accepts a leading dot.
        if (name == "." || name == ".." || ::fnmatch("*.xml", name.c_str(), 0) != 0)
            continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0)
            files.push_back(FromPath(path));
    }
    ::closedir(dir);
    return files;
}

void RM_CoreResource::RM_TemplateCatalogFilesLists(std::list<UT_String>& visible, std::list<UT_String>& hidden)
{
    const QString root = QString::fromStdString(ResourceRoot());
    for (const char* sub : {"Templates", "LocalizedTemplates"}) {
        const QDir folder(root + "/" + sub);
        if (!folder.exists())
            continue;
        // The false keeps "Hidden" from being read as a library here; its own libraries lie one
        // level deeper, as in "Templates/Hidden/Basic/a.vzc".
        AddTemplatesFromSubDirs(visible, folder, false);
        const QDir hiddenFolder(folder.filePath("Hidden"));
        if (hiddenFolder.exists())
            AddTemplatesFromSubDirs(hidden, hiddenFolder, true);
    }
    visible = SortList(visible);
    hidden = SortList(hidden);
}

// Looks exactly one level down: catalogs directly in folder or deeper than a library are not
// found.
void RM_CoreResource::AddTemplatesFromSubDirs(std::list<UT_String>& files, const QDir& folder, bool includeHidden)
{
    const QStringList libraries = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& library : libraries) {
        if (library == "Hidden" && !includeHidden)
            continue;
        const QDir libraryFolder(folder.filePath(library));
        const QStringList catalogs = libraryFolder.entryList(QStringList{"*.vzc"}, QDir::Files);
        for (const QString& catalog : catalogs)
            files.push_back(UT_String(libraryFolder.absolutePath() + QDir::separator() + catalog));
    }
}

std::list<UT_String> RM_CoreResource::SortList(const std::list<UT_String>& files)
{
    std::vector<std::pair<UT_String, UT_String>> keyed;
    keyed.reserve(files.size());
    for (const UT_String& f : files)
        keyed.emplace_back(LibraryName(f), f);
    // Stability keeps same-named libraries in the order they were added, "Templates" before
    // "LocalizedTemplates".
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::list<UT_String> sorted;
    for (auto& k : keyed)
        sorted.push_back(std::move(k.second));
    return sorted;
}

namespace {

// Built on first use, so it is ready even for a call made during static initialisation.
UT_String& SkinName()
{
    static UT_String skin;
    return skin;
}

} // namespace

void RM_RenderResource::RM_SetSkin(const UT_String& skin) { SkinName() = skin; }

UT_String RM_RenderResource::RM_GetSkin() { return SkinName(); }

UT_String RM_RenderResource::RM_GetImagePath(const UT_String& name)
{
    // A skin's name and the picture's are both confined to the resources.
    const std::string skin = SkinName().utf8();
    const std::string n = name.utf8();
    // The skin must be a single folder name, while the picture may lie in sub-folders. Any ".."
    // rejects the skin lookup, even in "a..b.png"; the name then goes to the ordinary search.
    if (!skin.empty() && !n.empty() && skin.find('/') == std::string::npos && skin != ".." && skin != "." &&
        n.front() != '/' && n.find("..") == std::string::npos) {
        const std::string p = ResourceRoot() + "/Styles/" + skin + "/" + n;
        struct stat st;
        if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return FromPath(p);
    }
    return RM_CoreResource::RM_GetResourcePath(name);
}

// Judged by the suffix alone; the file is not opened.
bool RM_RenderResource::RM_IsScalable(const UT_String& name)
{
    const QString n = name.ToQString();
    return n.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) ||
           n.endsWith(QLatin1String(".svgz"), Qt::CaseInsensitive);
}

QImage RM_RenderResource::RM_LoadImage(const UT_String& name)
{
    const UT_String path = RM_GetImagePath(name);
    if (path.empty())
        return QImage();
    return QImage(path.ToQString());
}

QImage RM_RenderResource::RM_LoadImage(const UT_String& name, const QSize& size)
{
    // A size with either side zero or negative counts as empty and yields the picture as stored.
    if (!RM_IsScalable(name) || size.isEmpty())
        return RM_LoadImage(name);
    const UT_String path = RM_GetImagePath(name);
    if (path.empty())
        return QImage();
    QImageReader reader(path.ToQString());
    // Must be set before read, so that the drawing is rendered at this size rather than resampled.
    // The proportions are not preserved.
    reader.setScaledSize(size);
    QImage image = reader.read();
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32);
}

// A pixmap needs a running GUI application; the QImage loaders do not.
QPixmap RM_RenderResource::RM_LoadPixmap(const UT_String& name)
{
    QPixmap pixmap;
    const UT_String path = RM_GetImagePath(name);
    if (!path.empty())
        pixmap.load(path.ToQString(), nullptr, Qt::AutoColor);
    return pixmap;
}

QImage RM_RenderResource::RM_LoadFadeWhiteImage(const UT_String& name, const RM_Fade&, const unsigned int&)
{
    return RM_LoadImage(name);
}

QImage RM_RenderResource::RM_LoadFadeToggleWhiteImage(const UT_String& name, const RM_Fade&, const unsigned int&)
{
    return RM_LoadImage(name);
}
