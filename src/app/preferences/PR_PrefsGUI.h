#pragma once
// The appearance preferences of the workspace (icon size, application
// background colour and image), the advanced-options switch and the list of
// favourite projects. Loaded once during start-up and stored when the
// application ends; a set that was never loaded stores nothing, so the
// user's values are never replaced by defaults. The favourite list is
// written back without gaps.

#include <QString>
#include <QStringList>

class PR_PrefsGUI {
public:
    PR_PrefsGUI(); // lists the themes and icon sizes
    virtual ~PR_PrefsGUI();

    static PR_PrefsGUI* GetInstance();

    void LoadAllPreferences();
    void StoreAllPreferences();
    void LoadThemeSettings();
    void StoreThemeSettings();
    void LoadFavPrjList();
    void StoreFavPrjList();
    // The sub-folders of the style folder, skipping hidden ones.
    void LoadThemes();
    void LoadIconSizes();

    bool IsLoaded() const { return m_loaded; }

    QStringList m_themes;
    QStringList m_iconSizes;
    int m_iconSize = 48;
    QStringList m_favPrjList;
    int m_appBGColor = 0xFFFFFF; // red in the low byte, then green, then blue
    bool m_useAppBGImage = false;
    bool m_advancedOptionsEnabled = true;

    static const char* const kFavPrjListGroup;
    static const char* const kFavPrjKeyFormat;

private:
    bool m_loaded = false;
};
