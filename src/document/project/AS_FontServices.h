#pragma once
// The fonts of vector drawings: the project record writes the names of the
// font numbers its drawings use and renumbers them against the running
// system's font list when it is read. Fonts and text layers belong to the
// vector library, above the document; it installs these services when it
// loads. The project services' defaults delegate to them (none installed:
// no drawings, no fonts).

#include "core/strings/UT_String.h"

#include <map>
#include <set>
#include <vector>

class AS_DopeSheetLevelObj;
class CPersistentObjBase;

class AS_FontServices {
public:
    virtual ~AS_FontServices();

    // The vector drawings of a vector or page element (pages through their
    // page elements), in drawing order, loaded when not in memory.
    virtual std::vector<CPersistentObjBase*> GetFontDrawings(AS_DopeSheetLevelObj* level) = 0;
    // The vector drawings of one drawing object already in memory: a
    // vector drawing itself, a page's through its page elements (the base:
    // the object itself).
    virtual std::vector<CPersistentObjBase*> GetContentFontDrawings(CPersistentObjBase* content);
    // Adds the font numbers the drawing's text uses.
    virtual void GetUsedFonts(CPersistentObjBase* drawing, std::set<unsigned int>& fonts) = 0;
    // Renumbers the fonts of every text layer and marks the drawing modified.
    virtual void SwapFonts(CPersistentObjBase* drawing, const std::map<unsigned int, unsigned int>& renumber) = 0;
    // The names of the running system's fonts; a font's number is its position.
    virtual std::vector<UT_String> GetAvailableFonts() = 0;
    // Appends a font name (with style flags) to the list.
    virtual void AddFont(const UT_String& name, int flags) = 0;

    static AS_FontServices* Get();
    // Installs services (not owned; null removes); returns the previous ones.
    static AS_FontServices* Set(AS_FontServices* services);
};
