#pragma once
// Skins and localisations of the user interface.
//
// A skin is a folder "<name>.skin" under the resource folder's "Styles", with
// an "info.xml" (root "def-skin") listing per language the sub-folder holding
// that language's resources and the skin's name in that language. The skins
// manager lists the skins, keeps the current skin and language, and resolves
// resource names to the file the current skin provides.
//
// A localisation is a folder "<lang>.lproj" of the resource folder with a
// "localeInfo.xml" (root "locale-def") giving its display and short names.

#include "core/strings/UT_String.h"

#include <memory>
#include <vector>

class QImage;
class QPixmap;

class UT_LocaleManager {
public:
    struct LocaleFileInfo {
        UT_String folderName;    // the ".lproj" folder's name
        UT_String localizedName;
        UT_String shortName;
        int index = 0;           // position in the list, from 0
    };

    // Lists the localisations of the resource folder; the first becomes current.
    UT_LocaleManager();
    static UT_LocaleManager* GetInstance();

    // False when the file cannot be opened or parsed or its root is not "locale-def".
    static bool LoadLocaleInfo(const UT_String& path, LocaleFileInfo& info);

    // The first listed localisation whose short name equals shortName, case
    // ignored, becomes current; nothing changes when there is none.
    void SetCurrentLocale(UT_String shortName);

    static const std::vector<LocaleFileInfo>& GetLocales() { return s_locales; }
    static const LocaleFileInfo& GetCurrentLocale() { return s_current; }

private:
    static std::vector<LocaleFileInfo> s_locales;
    static LocaleFileInfo s_current;
};

class UT_SkinsManager {
public:
    struct LanguageFolders {
        UT_String language;
        UT_String folder;
    };
    struct SkinsLocalizedName {
        UT_String localizedName;
        UT_String language;
    };
    struct LocaleSkinsInfo {
        UT_String skinFolderName;                  // with its ".skin" extension
        int index = 0;                             // from 1, in list order
        std::vector<SkinsLocalizedName> localizedNames;
        std::vector<LanguageFolders> languageFolders;
    };

    // Language "en"; lists the skins and makes the first one current.
    UT_SkinsManager();
    static UT_SkinsManager* GetInstance();

    // Lists the skins of the resource folder again.
    void GetLocalizedSkins();
    // False when the file cannot be opened or parsed or its root is not
    // "def-skin"; otherwise appends the file's language entries to info.
    static bool LoadSkinInfo(const UT_String& path, LocaleSkinsInfo& info);

    UT_String GetSkinName(unsigned long index) const;
    bool GetSkin(UT_String name, LocaleSkinsInfo& info) const;
    // The language of the first skin with an entry whose language or folder
    // is text (the last such entry of that skin); empty when none has one.
    UT_String GetLang(UT_String text) const;
    UT_String GetCurrentLangFolder(const UT_String& language) const;
    void SetCurrentLocale(UT_String skinName, UT_String language);

    // The file of the current skin for name, falling back to other language
    // folders and to the default skin; the "Styles" folder when none has it.
    UT_String GetResource(const UT_String& name) const;
    UT_String GetImageDirectory(const UT_String& name) const { return GetResource(name); }
    QPixmap LoadPixmap(const UT_String& name) const;
    QImage LoadImage(const UT_String& name) const;

    const UT_String& GetCurrentLanguage() const { return m_language; }
    static const std::vector<LocaleSkinsInfo>& GetSkins() { return s_skins; }
    static const LocaleSkinsInfo& GetCurrentSkin() { return s_current; }

private:
    UT_String m_language;
    static std::vector<LocaleSkinsInfo> s_skins;
    static LocaleSkinsInfo s_current;
};
