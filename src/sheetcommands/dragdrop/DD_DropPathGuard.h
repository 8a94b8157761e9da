#pragma once
// Where a payload may send the program to read files from. A payload's
// bitmap list and template path come from whoever made the payload; a file
// it names is read only when its canonical path lies inside the project's
// folder, an open library's folder or the private cache. The template
// library registers its open folders here.

#include "core/strings/UT_String.h"

#include <vector>

class CAnimationSetObj;
class DD_DragBmpList;

class DD_DropPathGuard {
public:
    // Whether the file (symbolic links resolved) lies inside a trusted folder.
    static bool IsTrusted(const UT_String& path, const CAnimationSetObj* project);
    // True when the list's template path and every file it names that
    // exists here are trusted; otherwise one warning is shown and the caller
    // drops the list.
    static bool Screen(const DD_DragBmpList& bitmaps, const CAnimationSetObj* project);

    // Open library folders (the template library keeps this list current).
    static void AddLibraryFolder(const UT_String& folder);
    static void RemoveLibraryFolder(const UT_String& folder);
    static std::vector<UT_String> GetLibraryFolders();
};
