#pragma once
// The colours of an imported movie: every fill and line style of its shapes
// becomes a palette colour of the project (identical styles share one), and
// every use of a style a colour reference to it, placed by a matrix for
// gradients and bitmaps. A movie this program wrote carries its palette tag:
// styles then go back into palettes of the stored names with the stored
// colour ids and names, and colours the project still holds are reused.
//
// The palettes are kept in the order the import met them, so the palettes
// announced and reported at the end never follow memory addresses.

#include "core/base/UT_SharedPtr.h"
#include "core/strings/UT_String.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_ColorDefs.h"
#include "swf/flaGeometry.h"
#include "swf/flaPalette.h"
#include "vector/graphics/GR_Color.h"

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

class CM_BaseColorObj;
class CM_Palette;
class CM_PaletteList;
class VS_Matrix;
class flaMovie;

class FL_FlashImportPalette {
public:
    // Styles without palette information, by content (never by matrix).
    class MainColorMap {
    public:
        CM_BaseColorObj* Find(const flaColor& colour) const;
        void Add(const flaColor& colour, CM_BaseColorObj* paletteColour) { m_map.emplace(colour, paletteColour); }
        size_t Size() const { return m_map.size(); }

    private:
        std::map<flaColor, CM_BaseColorObj*, flaColor::LessIgnoreMatrix> m_map;
    };

    // One palette the import uses: the palette record of the movie's palette
    // information it stands for (null: the new palette of styles without
    // one), the palette, and whether it was in the project before.
    struct PaletteEntry {
        const flaPalette::Palette* key = nullptr;
        CM_Palette* palette = nullptr;
        CM_ColorId_t paletteId;
        bool existed = false;
    };

    FL_FlashImportPalette(const flaMovie& movie, CM_PaletteList& palettes, const UT_String& name,
                          const AS_DopeSheetId& scene);
    FL_FlashImportPalette(const FL_FlashImportPalette&) = delete;
    FL_FlashImportPalette& operator=(const FL_FlashImportPalette&) = delete;

    // Adds the palette colours every style of the shape needs.
    void ImportShape(const flaGeometry& shape);
    // The reference for one style under the geometry matrix; none for no
    // style, and none for a style that has no palette colour.
    UT_SharedPtr<GR_Color> ConvertColor(const flaColor* colour, const VS_Matrix& matrix);
    void ClearTemporaryMap() { m_temporary.clear(); }
    // Removes the new palettes left empty, announces the others (appending
    // their ids to newPalettes) and appends the colours added to palettes that
    // existed before to addedColours. True when the import added anything.
    bool FinalizeImport(std::vector<CM_ColorId_t>& newPalettes, std::vector<CM_ColorId_t>& addedColours);

    const MainColorMap& GetMainColorMap() const { return m_main; }
    const std::vector<PaletteEntry>& GetPaletteTable() const { return m_table; }
    const std::vector<CM_ColorId_t>& GetAddedColours() const { return m_added; }
    CM_PaletteList& GetPaletteList() const { return m_list; }
    const AS_DopeSheetId& GetSceneId() const { return m_scene; }

private:
    friend class ColorAdder;
    PaletteEntry* findEntry(const flaPalette::Palette* key);

    MainColorMap m_main;
    std::unordered_map<const flaColor*, UT_SharedPtr<GR_Color>> m_temporary;
    CM_PaletteList& m_list;
    AS_DopeSheetId m_scene;
    std::vector<PaletteEntry> m_table; // in order of creation
    std::vector<CM_ColorId_t> m_added;
    const flaMovie& m_movie;
    UT_String m_name;
    int m_nameCounter = 0;
};

// Adds the palette colours of one shape's styles.
class ColorAdder {
public:
    explicit ColorAdder(FL_FlashImportPalette& owner) : m_owner(owner) {}

    template <class It>
    void AddSome(It first, It last)
    {
        for (; first != last; ++first)
            AddOne(*first);
    }
    void AddOne(const flaColor* colour);
    // "0", "1"... shared by colours and textures.
    UT_String GetNextName();
    // The palette for a style (the new palette without information) and
    // whether it was in the project before.
    std::pair<CM_Palette*, bool> GetPalette(const flaPalette::ColourInfo* info);
    CM_Color* NewCM_Colour(const flaPalette::ColourInfo* info, CM_Color::enColorType type);
    CM_Color* GetOneGradient(const flaColor* colour, const flaPalette::ColourInfo* info, CM_Color::enColorType type);

private:
    FL_FlashImportPalette& m_owner;
};
