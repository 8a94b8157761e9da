/*
 * Finds the localisations and skins in the resource folder and resolves resource names to files of
 * the current skin and language. Each manager scans its folders when it is constructed, reads one
 * small XML file per folder and takes the first usable entry as current. The lists and current
 * entries are static, while GetInstance creates the manager on first use. SetCurrentLocale changes
 * the selection, and GetResource, on which both image loaders rest, searches from the most
 * specific folder to the default skin.
 */
#include "core/settings/UT_SkinsManager.h"

#include "core/base/UT_Logging.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_ConfigCore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QXmlStreamReader>

#include <filesystem>
#include <functional>

namespace {

// Reads an XML file whose root must be rootName, handing each direct child
// of the root to child. False when the file cannot be opened, is not
// well-formed or has another root.
bool ReadXml(const UT_String& path, const char* rootName, const std::function<void(QXmlStreamReader&)>& child)
{
    QFile file(path.ToQString());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String(rootName))
        return false;
    // The callback must consume its element up to the end tag, or the loop would take nested
    // elements for children of the root. It runs before the rest of the file has been checked, so
    // callers must discard what they gathered when the result is false.
    while (xml.readNextStartElement())
        child(xml);
    // The rest must parse too: a damaged file is left out as a whole.
    while (!xml.atEnd())
        xml.readNext();
    return !xml.hasError();
}

UT_String ValueAttribute(const QXmlStreamReader& xml)
{
    // A missing attribute gives an empty string.
    return UT_String(xml.attributes().value(QLatin1String("value")).toString());
}

bool EqualNoCase(const UT_String& a, const UT_String& b)
{
    return a.compare_nocase(b) == 0;
}

bool Exists(const UT_String& path)
{
    std::error_code ec;
    // The error_code overload reports a failed check as false instead of throwing. A folder counts
    // as existing too.
    return std::filesystem::exists(std::filesystem::path(path.utf8()), ec);
}

QStringList SubFolders(const QString& folder, const QString& pattern)
{
    // Returns bare folder names, sorted by name as is QDir's default, which also decides the entry
    // that becomes current at start. A missing folder gives an empty list.
    return QDir(folder).entryList(QStringList{pattern}, QDir::Dirs | QDir::NoDotAndDotDot);
}

std::unique_ptr<UT_LocaleManager> g_localeManager;
std::unique_ptr<UT_SkinsManager> g_skinsManager;

} // namespace

std::vector<UT_LocaleManager::LocaleFileInfo> UT_LocaleManager::s_locales;
UT_LocaleManager::LocaleFileInfo UT_LocaleManager::s_current;
std::vector<UT_SkinsManager::LocaleSkinsInfo> UT_SkinsManager::s_skins;
UT_SkinsManager::LocaleSkinsInfo UT_SkinsManager::s_current;

// ---- Localisations ----

UT_LocaleManager::UT_LocaleManager()
{
    s_locales.clear();
    s_current = LocaleFileInfo();
    const QString root = RM_CoreResource::RM_GetResourceFolderPath().ToQString();
    for (const QString& folder : SubFolders(root, "*.lproj")) {
        LocaleFileInfo info;
        if (!LoadLocaleInfo(UT_String(root + "/" + folder + "/localeInfo.xml"), info))
            continue;
        info.folderName = UT_String(folder);
        // Counts only the folders that loaded: if the second of three is damaged, the others get 0
        // and 1.
        info.index = static_cast<int>(s_locales.size());
        s_locales.push_back(info);
    }
    // A copy, not a reference into the list, so it stays valid when the list is rebuilt.
    if (!s_locales.empty())
        s_current = s_locales.front();
}

UT_LocaleManager* UT_LocaleManager::GetInstance()
{
    if (!g_localeManager)
        g_localeManager = std::make_unique<UT_LocaleManager>();
    return g_localeManager.get();
}

bool UT_LocaleManager::LoadLocaleInfo(const UT_String& path, LocaleFileInfo& info)
{
    return ReadXml(path, "locale-def", [&info](QXmlStreamReader& xml) {
        if (xml.name() == QLatin1String("localizedName")) {
            info.localizedName = ValueAttribute(xml);
            qCDebug(lcSettings) << info.localizedName.ToQString();
        } else if (xml.name() == QLatin1String("shortName")) {
            info.shortName = ValueAttribute(xml);
        }
        // Attributes belong to the start tag and must be read before this call, which moves to the
        // end tag as ReadXml requires.
        xml.skipCurrentElement();
    });
}

void UT_LocaleManager::SetCurrentLocale(UT_String shortName)
{
    // The first match ignoring case wins; an unknown name leaves the current localisation as it
    // was.
    for (const LocaleFileInfo& info : s_locales) {
        if (EqualNoCase(info.shortName, shortName)) {
            s_current = info;
            return;
        }
    }
}

// ---- Skins ----

UT_SkinsManager::UT_SkinsManager()
    : m_language("en")
{
    // The list must be filled before its first entry can be chosen as current.
    GetLocalizedSkins();
    s_current = s_skins.empty() ? LocaleSkinsInfo() : s_skins.front();
}

UT_SkinsManager* UT_SkinsManager::GetInstance()
{
    if (!g_skinsManager)
        g_skinsManager = std::make_unique<UT_SkinsManager>();
    return g_skinsManager.get();
}

void UT_SkinsManager::GetLocalizedSkins()
{
    s_skins.clear();
    const QString styles = RM_CoreResource::RM_GetResourceFolderPath().ToQString() + "/Styles";
    for (const QString& folder : SubFolders(styles, "*.skin")) {
        LocaleSkinsInfo info;
        if (!LoadSkinInfo(UT_String(styles + "/" + folder + "/info.xml"), info))
            continue;
        info.skinFolderName = UT_String(folder);
        // Skins count from 1, unlike localisations, so GetSkinName(0) matches none and returns an
        // empty name.
        info.index = static_cast<int>(s_skins.size()) + 1;
        s_skins.push_back(info);
    }
}

bool UT_SkinsManager::LoadSkinInfo(const UT_String& path, LocaleSkinsInfo& info)
{
    // Gathered in locals and copied over only after the whole file has parsed, so a damaged file
    // leaves info untouched.
    std::vector<LanguageFolders> folders;
    std::vector<SkinsLocalizedName> names;
    const bool ok = ReadXml(path, "def-skin", [&](QXmlStreamReader& xml) {
        if (xml.name() != QLatin1String("local")) {
            xml.skipCurrentElement();
            return;
        }
        UT_String lang, folder, localized;
        // Ends on the closing tag of this "local" element, where ReadXml expects the reader, so no
        // further skip is needed. Its children may come in any order, and an absent one leaves its
        // string empty.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("lang"))
                lang = ValueAttribute(xml);
            else if (xml.name() == QLatin1String("folder"))
                folder = ValueAttribute(xml);
            else if (xml.name() == QLatin1String("localized"))
                localized = ValueAttribute(xml);
            xml.skipCurrentElement();
        }
        // The two records take their values in opposite order: language before folder here,
        // localised name before language in the next line.
        folders.push_back({lang, folder});
        names.push_back({localized, lang});
    });
    if (!ok)
        return false;
    info.languageFolders.insert(info.languageFolders.end(), folders.begin(), folders.end());
    info.localizedNames.insert(info.localizedNames.end(), names.begin(), names.end());
    return true;
}

UT_String UT_SkinsManager::GetSkinName(unsigned long index) const
{
    for (const LocaleSkinsInfo& skin : s_skins)
        if (static_cast<unsigned long>(skin.index) == index)
            return skin.skinFolderName;
    return UT_String();
}

bool UT_SkinsManager::GetSkin(UT_String name, LocaleSkinsInfo& info) const
{
    for (const LocaleSkinsInfo& skin : s_skins) {
        if (EqualNoCase(skin.skinFolderName, name)) {
            info = skin;
            return true;
        }
    }
    return false;
}

UT_String UT_SkinsManager::GetLang(UT_String text) const
{
    // Accepts a language or its folder name and returns the language: with an entry "en" and
    // "English", both give "en". Unlike the skin lookup it is case-sensitive, so "english" finds
    // nothing there. The first skin with a match decides, and within that skin the last matching
    // entry does.
    for (const LocaleSkinsInfo& skin : s_skins) {
        bool found = false;
        UT_String language;
        for (const LanguageFolders& entry : skin.languageFolders) {
            if (entry.language == text || entry.folder == text) {
                found = true;
                language = entry.language;
            }
        }
        if (found)
            return language;
    }
    return UT_String();
}

UT_String UT_SkinsManager::GetCurrentLangFolder(const UT_String& language) const
{
    for (const LanguageFolders& entry : s_current.languageFolders)
        if (EqualNoCase(entry.language, language))
            return entry.folder;
    return UT_String();
}

void UT_SkinsManager::SetCurrentLocale(UT_String skinName, UT_String language)
{
    // The language is looked up across all skins, not just the chosen one. An unknown language
    // leaves m_language empty, whereas an unknown skin name keeps the current skin.
    m_language = GetLang(language);
    LocaleSkinsInfo skin;
    if (GetSkin(skinName, skin))
        s_current = skin;
}

UT_String UT_SkinsManager::GetResource(const UT_String& name) const
{
    const UT_String styles = RM_CoreResource::RM_GetResourceFolderPath() + "/Styles";
    // This folder is also the answer when the name is empty or no candidate exists, so a returned
    // path does not prove that the resource was found.
    UT_String result = styles;
    if (!name.empty()) {
        const UT_String skin = styles + "/" + s_current.skinFolderName;
        const UT_String fallback = styles + "/" + UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kString22_DefaultSkin);
        std::vector<UT_String> candidates;
        // Order is priority. With skin "Blue.skin", language folder "English" and name "a.png", it
        // tries Blue.skin/English/a.png, Blue.skin/a.png, the skin's other language folders, then
        // the default skin with and without "English". An empty language folder only doubles a
        // slash, which file systems ignore.
        candidates.push_back(skin + "/" + GetCurrentLangFolder(m_language) + "/" + name);
        candidates.push_back(skin + "/" + name);
        for (const LanguageFolders& entry : s_current.languageFolders)
            candidates.push_back(skin + "/" + GetCurrentLangFolder(entry.language) + "/" + name);
        // The language folder name comes from the current skin's entries even though the path lies
        // in the default skin.
        candidates.push_back(fallback + "/" + GetCurrentLangFolder(m_language) + "/" + name);
        candidates.push_back(fallback + "/" + name);
        for (const UT_String& candidate : candidates) {
            if (Exists(candidate)) {
                result = candidate;
                break;
            }
        }
    }
    // Done after the search, so candidates are tested as built and just the returned path is
    // normalised.
    for (auto& unit : result)
        if (unit == '\\')
            unit = '/';
    return result;
}

QPixmap UT_SkinsManager::LoadPixmap(const UT_String& name) const
{
    // A resource that was not found resolves to a folder, which loads as a null pixmap, so callers
    // can test isNull. QPixmap needs a running QGuiApplication.
    return QPixmap(GetResource(name).ToQString());
}

QImage UT_SkinsManager::LoadImage(const UT_String& name) const
{
    // Same lookup, but QImage does not depend on the window system, so this also works without a
    // GUI application.
    return QImage(GetResource(name).ToQString());
}
