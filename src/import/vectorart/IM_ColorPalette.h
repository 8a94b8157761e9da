#pragma once
// The palette of one import run: a new palette in the project that gathers
// the colours an importer meets (plain colours keyed by their CMYK or RGBA
// value, gradients from stops read in a file, textures from bitmaps), hands
// out the colour references strokes use, is announced to the palette list's
// observers once it holds colours, registers the undo of its creation, and
// goes again when the run adds nothing.
//
// The palette is known by its id as well as by pointer: an undo may take it
// out of the list (and delete it) while this object lives, so every use first
// finds it in the list again and never follows a pointer the list dropped.

#include "core/base/UT_SharedPtr.h"
#include "core/geometry/CM_Rgba.h"
#include "core/strings/UT_String.h"
#include "document/colour/CM_ColorDefs.h"
#include "vector/geometry/GR_Geometry.h"

#include <list>
#include <map>
#include <memory>
#include <utility>

class BM_Bitmap;
class CM_BaseColorObj;
class CM_Palette;
class CM_PaletteList;
class CM_Texture;
class GR_Color;
class UT_ComplexCommand;
class UT_UndoRedoManager;

// A CMYK value, one byte a channel.
class IM_CMYK {
public:
    IM_CMYK(unsigned char c, unsigned char m, unsigned char y, unsigned char k) : cyan(c), magenta(m), yellow(y), black(k) {}
    IM_CMYK(const IM_CMYK&) = default;
    IM_CMYK& operator=(const IM_CMYK&) = default;
    virtual ~IM_CMYK() = default;

    bool operator==(const IM_CMYK& o) const
    {
        return cyan == o.cyan && magenta == o.magenta && yellow == o.yellow && black == o.black;
    }
    bool operator!=(const IM_CMYK& o) const { return !(*this == o); }

    // R = max(0, 255 - K - C) and likewise for G (M) and B (Y); opaque.
    CM_Rgba CmykToRgba() const;

    unsigned char cyan, magenta, yellow, black;
};

// One plain colour of the palette's colour table.
class IM_ColorContainer {
public:
    virtual ~IM_ColorContainer() = default;
    std::unique_ptr<IM_CMYK> cmyk;  // none when the colour came as RGBA only
    std::unique_ptr<CM_Rgba> rgba;
    UT_SharedPtr<GR_Color> colour;
    UT_String name;
};

// One gradient read from a file: its kind (1 linear, 2 radial) and its stops
// in file order.
class IM_GradientContainer {
public:
    int kind = 1;
    std::list<CM_GradientData> stops;
};

class IM_ColorPalette {
public:
    static constexpr size_t kMaxGradientStops = 8;

    // Creates the palette in the list under a unique form of name (style
    // "Default"). A palette given instead is used and never removed.
    IM_ColorPalette(const UT_String& name, CM_PaletteList* list, UT_UndoRedoManager* undo, CM_Palette* palette = nullptr);
    IM_ColorPalette(const IM_ColorPalette&) = delete;
    IM_ColorPalette& operator=(const IM_ColorPalette&) = delete;
    // An empty palette still in the list leaves it; one with colours stays.
    virtual ~IM_ColorPalette();

    bool SetIsHidden(bool hidden);

    // A plain colour into the palette and the colour table: the RGBA value
    // when given, else the CMYK conversion; false without either.
    bool InsertIntoMapAndPalette(const UT_String& name, const IM_CMYK* cmyk, const CM_Rgba* rgba);
    bool IsInMap(const IM_CMYK* cmyk) const;
    bool IsInMap(const CM_Rgba* rgba) const;
    // The colour of the first entry of an equal value; none for null or no match.
    UT_SharedPtr<GR_Color> GetSmartPtrFromMap(const IM_CMYK* cmyk) const;
    UT_SharedPtr<GR_Color> GetSmartPtrFromMap(const CM_Rgba* rgba) const;

    // Keeps at most the first 8 stops; replaces an entry of that name. Takes
    // the container over and returns it.
    IM_GradientContainer* InsertIntoGradMap(const UT_String& name, IM_GradientContainer* container);
    bool IsGradientInMap(const UT_String& name) const;
    IM_GradientContainer* GetContainerFromMap(const UT_String& name) const;
    // The gradient of that name as a palette colour, out its reference with
    // the placement; false when the table has no such gradient.
    bool InsertGradientIntoPalette(const GR_Matrix2x3& placement, const UT_String& name, UT_SharedPtr<GR_Color>& out);

    // A plain colour with a given id, not entered in the colour table.
    std::pair<CM_BaseColorObj*, CM_StyleId> InsertIntoPalette(const CM_Rgba* rgba, long long colourId, bool keepId);
    // A texture colour from the bitmap (none when it cannot be made).
    std::pair<CM_Texture*, CM_StyleId> InsertTextureIntoPalette(const BM_Bitmap& bitmap);

    // Tells the list's observers once that the palette exists (kind 8);
    // false for an empty palette or when already told.
    bool UpdatePaletteList();
    // The undo of the palette's creation: into command when given, else onto
    // the undo manager under "Remove Palette".
    void AddUndoCommand(UT_ComplexCommand* command);
    // Takes an owned palette out of the list (kinds 9 and 10 around it when
    // it was announced) and forgets it.
    void DeletePalette();

    // The palette while the list still holds it, else null.
    CM_Palette* GetPalette() const;
    const CM_ColorId_t& GetPaletteId() const { return m_paletteId; }
    const UT_String& GetName() const { return m_name; }
    bool IsAnnounced() const { return m_announced; }
    const CM_ColorId_t& GetLastColorId() const { return m_lastColorId; }
    const std::list<std::unique_ptr<IM_ColorContainer>>& GetColorTable() const { return m_colours; }
    size_t GetGradientCount() const { return m_gradients.size(); }

private:
    // The given name, or the counter's next number.
    UT_String nextName(const UT_String& name);

    CM_ColorId_t m_lastColorId = CM_ColorId_t(-1);
    UT_String m_name;
    std::list<std::unique_ptr<IM_ColorContainer>> m_colours;
    std::map<UT_String, std::unique_ptr<IM_GradientContainer>> m_gradients;
    bool m_ownsPalette = true;
    CM_Palette* m_palette = nullptr;
    CM_ColorId_t m_paletteId = CM_ColorId_t(-1);
    int m_nameCounter = 1;
    CM_PaletteList* m_list;
    UT_UndoRedoManager* m_undo;
    bool m_announced = false;
};
