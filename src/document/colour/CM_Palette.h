#pragma once
// A palette: a named, ordered list of colour objects that it owns, and the
// named styles every one of its colours keeps a version for.

#include "core/store/CPersistentStore.h"
#include "core/strings/UT_String.h"
#include "document/colour/CM_Color.h"

#include <map>
#include <vector>

// One style of a palette.
struct CM_PaletteType {
    CM_PaletteType() = default;
    CM_PaletteType(unsigned int index, const UT_String& name, const CM_StyleId& style)
        : m_index(index), m_name(name), m_styleId(style) {}

    unsigned int m_index = 0; // its position in the palette's style list
    UT_String m_name;
    CM_StyleId m_styleId;
};

// Index (uint32), name, style id (absent below version 55: a fresh id).
CPersistentStore& operator<<(CPersistentStore& store, const CM_PaletteType& t);
CPersistentStore& operator>>(CPersistentStore& store, CM_PaletteType& t);
template <>
struct DB_MinStoredSize<CM_PaletteType> {
    static constexpr unsigned int value = 8;
};

// Id look-up over the colours of a palette (pointers not owned).
class CM_ColorMap {
public:
    // False, changing nothing, when the id is already present.
    bool AddColor(CM_BaseColorObj* color);
    // Erases the entry of the colour's id when that entry is this colour.
    void RemoveColor(const CM_BaseColorObj* color);
    CM_BaseColorObj* GetColor(const CM_ColorId_t& id) const;
    size_t Size() const { return m_map.size(); }

private:
    std::map<CM_ColorId_t, CM_BaseColorObj*> m_map;
};

class CM_Palette : public CPersistentObjBase {
public:
    typedef std::vector<CM_BaseColorObj*> ColorVector;
    typedef ColorVector::iterator iterator;
    typedef ColorVector::const_iterator const_iterator;

    // Empty name, a fresh id, no styles, no colour map: for reading.
    CM_Palette();
    // A fresh id and one style of that name.
    CM_Palette(const UT_String& name, const UT_String& styleName);
    CM_Palette(const CM_Palette&) = delete;
    CM_Palette& operator=(const CM_Palette&) = delete;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    ~CM_Palette() override;

    const UT_String& GetName() const { return m_name; }
    void SetName(const UT_String& name) { m_name = name; }
    const CM_ColorId_t& GetPaletteId() const { return m_id; }
    bool IsHidden() const { return m_hidden; }
    void SetHidden(bool hidden) { m_hidden = hidden; }

    // ---- styles ----
    const std::vector<CM_PaletteType>& GetStyles() const { return m_styles; }
    unsigned int GetNumberOfStyles() const { return static_cast<unsigned int>(m_styles.size()); }
    // Renames the current style.
    void SetStyleName(const UT_String& name);
    UT_String GetStyleName(const CM_StyleId& style) const;
    // The style's index; the current index when the palette has no such style.
    unsigned int GetStyleNdx(const CM_StyleId& style) const;
    // A fresh id that matches no style when the index is past the end.
    CM_StyleId GetStyleFromNdx(unsigned int index) const;
    CM_StyleId GetCurrentStyleId() const { return GetStyleFromNdx(m_current); }
    unsigned int GetCurrentType() const { return m_current; }
    void SetCurrentType(unsigned int index) { m_current = index; }
    // Makes the style current when the palette has it.
    void SetCurrentStyle(const CM_StyleId& style);
    bool DoesStyleExist(const UT_String& name) const;
    // Adds a style copied from the current one and makes it current.
    void Clone(const UT_String& styleName);
    // The style Clone copied the style from, while both are in this palette
    // object (null otherwise; never stored): what the undo of a duplication
    // shows again.
    const CM_StyleId* ClonedFrom(const CM_StyleId& style) const;
    bool HasStyle(const CM_StyleId& style) const;
    void RemoveStyle(const CM_StyleId& style);

    // ---- colours ----
    const ColorVector& GetColors() const { return m_colors; }
    size_t Size() const { return m_colors.size(); }
    iterator begin() { return m_colors.begin(); }
    iterator end() { return m_colors.end(); }
    const_iterator begin() const { return m_colors.begin(); }
    const_iterator end() const { return m_colors.end(); }
    iterator Find(const CM_ColorId_t& id);
    CM_BaseColorObj* GetColor(const CM_ColorId_t& id) const;
    // Ids, in palette order, of the plain colours whose style value equals rgba.
    std::vector<CM_ColorId_t> GetColors(const CM_StyleId& style, const CM_Rgba& rgba) const;
    // Takes the colour over.
    void AddColor(CM_BaseColorObj* color);
    void InsertColor(CM_BaseColorObj* color, iterator position);
    void AddColors(const std::vector<CM_Rgba>& values);
    void InsertDefaultColor();
    void InsertTemplateDefaultColor();
    // Remove and delete; the colour must be present (nothing happens otherwise).
    void RemoveColor(const CM_ColorId_t& id);
    iterator RemoveColor(iterator position);
    // Takes the colour out without deleting it (the caller owns it); null
    // when absent.
    CM_BaseColorObj* DetachColor(const CM_ColorId_t& id);
    // Moves a colour before the target colour, or to the end.
    void Dropped(const CM_ColorId_t& id, const CM_ColorId_t& target);

    // Appends copies of the source's colours (fresh ids) and takes its styles.
    void Copy(const CM_Palette& source);
    void BuildColorMap();
    void ClearModifiedFlag(bool) {}

    // Recomputes every colour of the source's current style with the function,
    // from the source palette (a copy of this one taken before the tint).
    template <class Func>
    void Tint(const CM_Palette& source, Func func);

    // The 120 colours of a new default palette.
    static const std::vector<CM_Rgba>& DefaultColors();

private:
    void InsertImpl(CM_BaseColorObj* color, iterator position);
    CM_ColorMap& Map();
    void Unmap(CM_BaseColorObj* color);

    UT_String m_name;
    CM_ColorId_t m_id;
    bool m_hidden = false;
    ColorVector m_colors;
    std::vector<CM_PaletteType> m_styles;
    unsigned int m_current = 0;
    std::unique_ptr<CM_ColorMap> m_map;
    std::map<CM_StyleId, CM_StyleId> m_cloneSources; // copy -> the style it was copied from
};

// Visible palettes are offered by the colour panels.
struct CM_PaletteNotHidden {
    bool operator()(const CM_Palette* p) const { return p && !p->IsHidden(); }
};

template <class Func>
void CM_Palette::Tint(const CM_Palette& source, Func func)
{
    const CM_StyleId style = source.GetCurrentStyleId();
    for (size_t i = 0; i < source.m_colors.size() && i < m_colors.size(); ++i) {
        if (m_colors[i]->IsCorrection())
            continue;
        func(CM_StylizedColor(const_cast<CM_BaseColorObj*>(source.m_colors[i]), style),
             CM_StylizedColor(m_colors[i], style));
    }
}
