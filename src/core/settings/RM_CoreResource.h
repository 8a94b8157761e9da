#pragma once
// The program's read-only resources: the resource folder beside the program
// (see PL_Bundle), looked up with its localisations, and the folders and
// files that live in it.

#include "core/strings/UT_String.h"

#include <list>

class QDir;
class QImage;
class QPixmap;
class QSize;

class RM_CoreResource {
public:
    // The absolute path of a resource, or empty when there is none. A name
    // with "/" names a file in a resource sub-folder. Each preferred
    // localisation's "<lang>.lproj" is searched before the folder itself.
    static UT_String RM_GetResourcePath(const UT_String& name);

    static UT_String RM_GetResourceFolderPath(); // the resource folder
    static UT_String RM_StyleSheetPath();        // resource folder + "/Styles/"
    static UT_String RM_TemplatePath();          // resource folder + "/Templates/"
    // "Tutorials/" in the folder that holds the program's folder (the folder
    // that holds the resource folder).
    static UT_String RM_TutorialPath();

    // Readable regular files "*.xml" of the "add-ons" resource folder, in the
    // folder listing's order.
    static std::list<UT_String> RM_GoodiesFilesList();

    // Catalog files ("*.vzc") of the built-in template libraries of
    // "Templates" and "LocalizedTemplates"; libraries under "Hidden" go to the
    // hidden list. Both lists are appended to, then sorted by library name.
    static void RM_TemplateCatalogFilesLists(std::list<UT_String>& visible, std::list<UT_String>& hidden);
    static void AddTemplatesFromSubDirs(std::list<UT_String>& files, const QDir& folder, bool includeHidden);
    // Sorted by the name of each file's folder, in code-unit order; stable.
    static std::list<UT_String> SortList(const std::list<UT_String>& files);
};

class RM_RenderResource {
public:
    // Fades are not applied on this platform; the value is accepted and unused.
    enum RM_Fade { kNoFade = 0, kFadeLight = 1, kFadeStrong = 2 };

    static QImage RM_LoadImage(const UT_String& name);
    // A scalable picture (SVG) drawn at size; any other picture as stored.
    static QImage RM_LoadImage(const UT_String& name, const QSize& size);
    static QPixmap RM_LoadPixmap(const UT_String& name);
    // Whether the named picture is drawn rather than stored as pixels.
    static bool RM_IsScalable(const UT_String& name);
    // The skin whose style-sheet folder ("Styles/<skin>/") may hold its own
    // copy of any picture: the copy there is loaded instead of the
    // resource's. Empty: none.
    static void RM_SetSkin(const UT_String& skin);
    static UT_String RM_GetSkin();
    // The path of the named picture: the skin's copy when there is one.
    static UT_String RM_GetImagePath(const UT_String& name);
    static QImage RM_LoadFadeWhiteImage(const UT_String& name, const RM_Fade& fade, const unsigned int& size);
    static QImage RM_LoadFadeToggleWhiteImage(const UT_String& name, const RM_Fade& fade,
                                              const unsigned int& size);
};
