#pragma once
// The program's read-only resources: the resource folder beside the program
// (see PL_Bundle), looked up with its localisations, and the folders and
// files that live in it.

#include "core/strings/UT_String.h"

#include <list>

class QDir;
class QImage;
class QPixmap;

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
    static QPixmap RM_LoadPixmap(const UT_String& name);
    static QImage RM_LoadFadeWhiteImage(const UT_String& name, const RM_Fade& fade, const unsigned int& size);
    static QImage RM_LoadFadeToggleWhiteImage(const UT_String& name, const RM_Fade& fade,
                                              const unsigned int& size);
};
