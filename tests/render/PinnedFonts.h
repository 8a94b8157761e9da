#pragma once
// The renderer's text tests see only the fonts of Debian's fonts-dejavu-core:
// fontconfig is pointed at the vector tests' configuration before anything in
// the process starts it.

#include "vector/text/FontManager.h"

#include <cstdlib>
#include <string>

namespace rt {

inline const bool kFontsPinned = [] {
    std::string path = VZ_TEST_DATA;
    path.replace(path.rfind("render/data"), 11, "vector/data/fonts.conf");
    setenv("FONTCONFIG_FILE", path.c_str(), 1);
    return true;
}();

// The index of DejaVu Sans book among the available fonts (~0u when missing).
inline unsigned Book()
{
    const FontManager::FontList* list = nullptr;
    FontManager::getAvailableFonts(list);
    for (unsigned i = 0; list && i < list->size(); ++i)
        if ((*list)[i].first == "DejaVu Sans book")
            return i;
    return ~0u;
}

} // namespace rt
