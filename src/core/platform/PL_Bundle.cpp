/*
 * Finds resource files on disk, preferring localised copies. FindResource joins the two halves:
 * ResourceFolder gives the root and PreferredLocalizations the order of the language folders to
 * try. Both consult overrides that share one mutex.
 */
#include "core/platform/PL_Bundle.h"

#include <QLocale>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::mutex g_mutex;
std::string g_resourceOverride;
std::vector<std::string> g_langOverride;
} // namespace

std::string PL_Bundle::ExecutableFolder()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without a readable link the current directory stands in for the program's folder.
    if (ec)
        return fs::current_path(ec).string();
    return exe.parent_path().string();
}

std::string PL_Bundle::ResourceFolder()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_resourceOverride.empty())
            return g_resourceOverride;
    }
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("VZ_RESOURCES"); env && *env)
        return env;
    return ExecutableFolder() + "/resources";
}

void PL_Bundle::SetResourceFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_resourceOverride = folder;
}

std::vector<std::string> PL_Bundle::PreferredLocalizations()
{
    std::vector<std::string> langs;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        langs = g_langOverride;
    }
    if (langs.empty()) {
        for (const QString& name : QLocale::system().uiLanguages()) {
            // Only the language part is kept, so "fr-CA" gives "fr". Two variants of one language
            // give a duplicate, which merely repeats a lookup.
            std::string lang = name.section('-', 0, 0).toStdString();
            if (!lang.empty())
                langs.push_back(lang);
        }
    }
    // An "en" already in the list keeps its place: {"en", "fr"} is returned as it is.
    bool hasEnglish = false;
    for (const std::string& l : langs)
        hasEnglish |= l == "en";
    if (!hasEnglish)
        langs.push_back("en");
    return langs;
}

void PL_Bundle::SetPreferredLocalizations(const std::vector<std::string>& langs)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_langOverride = langs;
}

std::string PL_Bundle::FindResource(const std::string& subFolder, const std::string& fileName)
{
    // g_mutex is not recursive and both helpers lock it, so it must not be held here.
    const fs::path root = ResourceFolder();
    std::error_code ec;
    auto candidate = [&](const fs::path& base) {
        fs::path p = subFolder.empty() ? base / fileName : base / subFolder / fileName;
        // With ec, a missing path gives false instead of throwing.
        return fs::is_regular_file(p, ec) ? p.string() : std::string();
    };
    for (const std::string& lang : PreferredLocalizations()) {
        std::string p = candidate(root / (lang + ".lproj"));
        if (!p.empty())
            return p;
    }
    return candidate(root);
}
