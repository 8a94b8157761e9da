#pragma once
// What a stored drawing keeps of each colour it uses, so that the colour can
// be found again or recreated when the drawing is read into another project
// or outlives the colour.

#include "core/base/AS_DopeSheetId.h"
#include "core/store/CPersistentStore.h"
#include "document/colour/CM_ColorVersion.h"

#include <map>

class CM_Palette;
class CM_PaletteList;

struct CM_ColorRecoveryInfo {
    // Null colour, a fresh style id, empty names, not hidden.
    CM_ColorRecoveryInfo() = default;
    // With a palette: its name, hidden flag and the style's name.
    CM_ColorRecoveryInfo(const CM_Palette* palette, CM_BaseColorObj* color, const CM_StyleId& style);
    CM_ColorRecoveryInfo(const UT_String& paletteName, bool hidden, CM_BaseColorObj* color, const CM_StyleId& style,
                         const UT_String& styleName);
    // Copies share the colour; nobody here deletes it (the reader of a
    // record owns the colour read).

    CM_BaseColorObj* m_color = nullptr;
    CM_StyleId m_style;
    UT_String m_paletteName;
    bool m_paletteHidden = false;
    UT_String m_styleName;
};

// Palette name, hidden flag (from version 58, not in the sibling product's
// version 58), the colour as a tagged object, style id (from 55), style
// name (from 56). A null colour, or a record holding anything but a colour
// object, raises DB_Exception.
CPersistentStore& operator<<(CPersistentStore& store, const CM_ColorRecoveryInfo& info);
CPersistentStore& operator>>(CPersistentStore& store, CM_ColorRecoveryInfo& info);

typedef std::map<CM_ColorId_t, CM_ColorRecoveryInfo> CM_ColorRecoveryMap;

// Colour recovery, done by the colour commands once they are linked: finds
// or recreates the palettes and colours of the records in the list.
class CM_ColorRecoveryHook {
public:
    virtual ~CM_ColorRecoveryHook();
    // Takes the records' colour objects over (deletes or keeps them).
    virtual void RecoverPalette(CM_PaletteList* palettes, CM_ColorRecoveryMap& records, const AS_DopeSheetId& scene) = 0;

    // Null until the colour commands install theirs.
    static CM_ColorRecoveryHook* _instance;
};

// Runs the installed recovery; without one, only frees the records' colours.
// The records' colour pointers are null afterwards in both cases.
void CM_RecoverPalette(CM_PaletteList* palettes, CM_ColorRecoveryMap& records, const AS_DopeSheetId& scene);
