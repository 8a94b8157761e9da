/*
 * Writes and reads the records that let a drawing find or recreate its colours, and passes a map
 * of them to the recovery hook. Both stream operators follow one field order and the same version
 * limits, so a change to one needs the same change in the other. Reading ends with the record's
 * raw colour pointer as the one handle on a new object, which CM_RecoverPalette or another owner
 * must then take.
 */
#include "document/colour/CM_ColorRecoveryInfo.h"

#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_Texture.h"

#include <memory>

CM_ColorRecoveryInfo::CM_ColorRecoveryInfo(const CM_Palette* palette, CM_BaseColorObj* color, const CM_StyleId& style)
    : m_color(color), m_style(style)
{
    if (palette) {
        m_paletteName = palette->GetName();
        m_paletteHidden = palette->IsHidden();
        // GetStyleName falls back to the palette's current style, so an unknown style id still
        // yields that style's name.
        m_styleName = palette->GetStyleName(style);
    }
}

CM_ColorRecoveryInfo::CM_ColorRecoveryInfo(const UT_String& paletteName, bool hidden, CM_BaseColorObj* color,
                                           const CM_StyleId& style, const UT_String& styleName)
    : m_color(color), m_style(style), m_paletteName(paletteName), m_paletteHidden(hidden), m_styleName(styleName)
{
}

namespace {
// Version 57 has no flag, 58 has it unless the store is a sibling document, and 59 has it in both.
bool HasHiddenFlag(const CPersistentStore& store)
{
    const int version = store.GetFileVersion();
    return version > 57 && !(version == 58 && store.IsSiblingDocument());
}
} // namespace

CPersistentStore& operator<<(CPersistentStore& store, const CM_ColorRecoveryInfo& info)
{
    // Checked before the first write, so a null colour leaves no half-written record.
    if (!info.m_color)
        store.ThrowUnexpected();
    store << info.m_paletteName;
    if (HasHiddenFlag(store))
        store << info.m_paletteHidden;
    if (!store.StoreObject(info.m_color))
        store.ThrowUnexpected();
    if (store.GetFileVersion() >= 55)
        store << info.m_style;
    if (store.GetFileVersion() >= 56)
        store << info.m_styleName;
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, CM_ColorRecoveryInfo& info)
{
    UT_String paletteName;
    bool hidden = false;
    store >> paletteName;
    if (HasHiddenFlag(store))
        store >> hidden;
    // The later reads can throw; until release() the pointer frees the colour if they do.
    std::unique_ptr<CM_BaseColorObj> object(CM_LoadColorObject(store));
    CM_BaseColorObj* color = object.get();
    CM_StyleId style;
    // Below 55 the record holds no style id, so it comes from the index that the colour's own
    // versions were stored with.
    if (store.GetFileVersion() < 55) {
        if (auto* c = dynamic_cast<CM_Color*>(color))
            style = c->GetLegacyStyleId();
        else if (auto* t = dynamic_cast<CM_Texture*>(color))
            style = t->GetLegacyStyleId();
    } else {
        store >> style;
    }
    UT_String styleName;
    if (store.GetFileVersion() >= 56)
        store >> styleName;
    object.release();
    info = CM_ColorRecoveryInfo(paletteName, hidden, color, style, styleName);
    return store;
}

CM_ColorRecoveryHook::~CM_ColorRecoveryHook() = default;

CM_ColorRecoveryHook* CM_ColorRecoveryHook::_instance = nullptr;

void CM_RecoverPalette(CM_PaletteList* palettes, CM_ColorRecoveryMap& records, const AS_DopeSheetId& scene)
{
    if (CM_ColorRecoveryHook::_instance) {
        CM_ColorRecoveryHook::_instance->RecoverPalette(palettes, records, scene);
    } else {
        for (auto& [id, info] : records)
            delete info.m_color;
    }
    // Cleared even after the hook ran, so that a CM_ColorRecoveryMapOwner around the map does not
    // delete the colours again.
    for (auto& [id, info] : records)
        info.m_color = nullptr;
}
