/*
 * Moves appearance settings and favourite projects between the members and the PR_Preferences
 * store. GetInstance builds the shared object on first use and fills the theme and icon-size
 * choices, but reads no stored values; that waits for LoadAllPreferences. Scalars live under the
 * "General" group, favourites under their own group as numbered keys starting at File0.
 */
#include "app/preferences/PR_PrefsGUI.h"

#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"

#include <QDir>

#include <memory>

const char* const PR_PrefsGUI::kFavPrjListGroup = "Favorite Prj List";
const char* const PR_PrefsGUI::kFavPrjKeyFormat = "File%d";

namespace {

std::unique_ptr<PR_PrefsGUI> g_instance;

const UT_String kGeneral("General");

UT_String FavKey(int n)
{
    return UT_String(QString::asprintf(PR_PrefsGUI::kFavPrjKeyFormat, n));
}

} // namespace

PR_PrefsGUI::PR_PrefsGUI()
{
    m_useAppBGImage = UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::AppBackgroundImageDefault);
}

PR_PrefsGUI::~PR_PrefsGUI() = default;

PR_PrefsGUI* PR_PrefsGUI::GetInstance()
{
    if (!g_instance) {
        g_instance = std::make_unique<PR_PrefsGUI>();
        g_instance->LoadThemes();
        g_instance->LoadIconSizes();
    }
    return g_instance.get();
}

void PR_PrefsGUI::LoadAllPreferences()
{
    m_loaded = true;
    LoadThemeSettings();
    LoadFavPrjList();
    m_advancedOptionsEnabled =
        PR_Preferences::LoadUserPref(kGeneral, UT_String("advancedOptionsEnabled"), 1) != 0;
}

void PR_PrefsGUI::StoreAllPreferences()
{
    // The two Store helpers below don't check this flag themselves. Called on an unloaded object,
    // StoreFavPrjList would delete the stored favourites and write back an empty list.
    if (!m_loaded)
        return;
    StoreThemeSettings();
    StoreFavPrjList();
    PR_Preferences::StoreUserPref(kGeneral, UT_String("advancedOptionsEnabled"), m_advancedOptionsEnabled ? 1 : 0);
}

void PR_PrefsGUI::LoadThemeSettings()
{
    m_iconSize = PR_Preferences::LoadUserPref(kGeneral, UT_String("iconSize"), 48);
    m_appBGColor = PR_Preferences::LoadUserPref(kGeneral, UT_String("appBGColor"), 0xFFFFFF);
    const int imageDefault = UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::AppBackgroundImageDefault) ? 1 : 0;
    // Only a stored 1 turns the image on; any other number reads as off.
    m_useAppBGImage = PR_Preferences::LoadUserPref(kGeneral, UT_String("useAppBGImage"), imageDefault) == 1;
}

void PR_PrefsGUI::StoreThemeSettings()
{
    PR_Preferences::StoreUserPref(kGeneral, UT_String("iconSize"), m_iconSize);
    PR_Preferences::StoreUserPref(kGeneral, UT_String("appBGColor"), m_appBGColor);
    PR_Preferences::StoreUserPref(kGeneral, UT_String("useAppBGImage"), m_useAppBGImage ? 1 : 0);
}

void PR_PrefsGUI::LoadFavPrjList()
{
    m_favPrjList.clear();
    const UT_String group(kFavPrjListGroup);
    // The list ends at the first empty entry.
    for (int n = 0;; ++n) {
        const UT_String value = PR_Preferences::LoadUserPref(group, FavKey(n), UT_String());
        if (value.empty())
            break;
        m_favPrjList << value.ToQString();
    }
}

void PR_PrefsGUI::StoreFavPrjList()
{
    const UT_String group(kFavPrjListGroup);
    // Clearing the group first removes leftovers of a longer list: going from three favourites to
    // two, the old File2 would otherwise survive and be loaded again.
    PR_Preferences::DeleteUserPref(group);
    int k = 0;
    for (const QString& path : m_favPrjList) {
        if (path.isEmpty())
            continue;
        // Numbered by k, not by list position, because loading stops at the first empty entry:
        // "a", "", "b" is stored as File0 = a and File1 = b, so b is still found.
        PR_Preferences::StoreUserPref(group, FavKey(k), UT_String(path));
        ++k;
    }
}

void PR_PrefsGUI::LoadThemes()
{
    m_themes.clear();
    const QDir styles(RM_CoreResource::RM_StyleSheetPath().ToQString());
    if (!styles.exists())
        return;
    for (const QString& name : styles.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        if (name.isEmpty() || name.startsWith('.'))
            continue;
        m_themes << name;
    }
}

void PR_PrefsGUI::LoadIconSizes()
{
    m_iconSizes = QStringList{"24", "32", "48"};
}
