/*
 * Turns the fill and line styles of movie shapes into project palette colours, then into
 * references the drawing code can paint with. ImportShape must run on a shape before ConvertColor
 * sees its styles, because ConvertColor looks colours up and creates none. Styles with palette
 * information are found again through the palette list by their stored colour id, the others
 * through m_main by content. New palettes and colours are noted in m_table and m_added until
 * FinalizeImport reports them and empties both.
 */
#include "swf/import/FL_FlashImportPalette.h"

#include "core/geometry/VS_Matrix.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_PaletteListObserver.h"
#include "document/colour/CM_Texture.h"
#include "document/project/UT_MakeUnique.h"
#include "swf/flaMovie.h"
#include "swf/import/FL_FlashImportBitmap.h"
#include "vector/graphics/GR_Color.h"

#include <QImage>

namespace {

// Looked up on the first call and kept in a static, so the returned reference stays valid between
// calls.
const UT_String& normalStyleName()
{
    static const UT_String name = UT_LoadString(UT_String("Normal"), nullptr);
    return name;
}

// Null has two causes: the movie carries no palette information, or it has none under this style's
// flashKey. Callers treat both alike and fall back to m_main.
const flaPalette::ColourInfo* infoFor(const flaMovie& movie, const flaColor& colour)
{
    const flaPalette* information = movie.GetExistingPaletteInformation();
    return information ? information->GetColourInformation(colour.flashKey) : nullptr;
}

// The version list is tested first so that GetFirstStyle is not asked of a colour without
// versions; such a colour, a null one or another kind gives -1.
CM_StyleId firstStyle(const CM_BaseColorObj* colour)
{
    if (const auto* c = dynamic_cast<const CM_Color*>(colour))
        return c->GetVersions().empty() ? CM_StyleId(-1) : c->GetFirstStyle();
    if (const auto* t = dynamic_cast<const CM_Texture*>(colour))
        return t->GetVersions().empty() ? CM_StyleId(-1) : t->GetFirstStyle();
    return CM_StyleId(-1);
}

} // namespace

// ---- the main colour map ----

CM_BaseColorObj* FL_FlashImportPalette::MainColorMap::Find(const flaColor& colour) const
{
    const auto found = m_map.find(colour);
    return found == m_map.end() ? nullptr : found->second;
}

// ---- the import palette ----

FL_FlashImportPalette::FL_FlashImportPalette(const flaMovie& movie, CM_PaletteList& palettes, const UT_String& name,
                                             const AS_DopeSheetId& scene)
    : m_list(palettes), m_scene(scene), m_movie(movie), m_name(name)
{
}

// A null key is a real key here: it finds the palette for styles without information. The pointer
// leads into m_table, so a later push_back can invalidate it.
FL_FlashImportPalette::PaletteEntry* FL_FlashImportPalette::findEntry(const flaPalette::Palette* key)
{
    for (PaletteEntry& entry : m_table)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

void FL_FlashImportPalette::ImportShape(const flaGeometry& shape)
{
    // This entry has to exist before any style is added, since GetPalette does not create one for
    // a null key and AddOne would then discard the colour. It is made even if no style turns out
    // to need it; FinalizeImport removes it when empty.
    if (!findEntry(nullptr)) {
        const UT_String name =
            UT_MakeUnique<CM_PaletteList>(&m_list, &CM_PaletteList::DoesNameExist).MakeUnique(m_name);
        CM_Palette* palette = m_list.CreateNewPalette(name, normalStyleName());
        m_table.push_back({nullptr, palette, palette->GetPaletteId(), false});
    }
    ColorAdder adder(*this);
    for (const flaSubGeometry* part : shape.GetSubGeometries()) {
        adder.AddSome(part->GetLines().begin(), part->GetLines().end());
        adder.AddSome(part->GetFills().begin(), part->GetFills().end());
    }
}

// The stages are lookup of the palette colour, choice of a starting frame by colour kind, and
// placement of that frame by the style and geometry matrices. Plain colours skip the last two and
// get a reference without a matrix.
UT_SharedPtr<GR_Color> FL_FlashImportPalette::ConvertColor(const flaColor* colour, const VS_Matrix& matrix)
{
    if (!colour)
        return UT_SharedPtr<GR_Color>();
    // A style met before in this shape: the palettes do not change while a
    // shape's edges are converted, so the lookups below would find the same.
    if (const auto known = m_temporary.find(colour); known != m_temporary.end())
        return known->second;
    CM_BaseColorObj* paletteColour = m_main.Find(*colour);
    CM_StyleId style(-1);
    if (paletteColour) {
        style = firstStyle(paletteColour);
    } else if (const flaPalette::ColourInfo* info = infoFor(m_movie, *colour)) {
        const CM_StylizedColor found = m_list.GetColor(m_scene, CM_MakeId(info->GetColourId(), true));
        paletteColour = found.m_color;
        style = found.m_style;
    }
    // A style that got no palette colour (an unknown kind) has nothing to
    // point at: a reference to the "no colour" entry would paint nothing
    // while looking like a colour.
    if (!paletteColour || paletteColour->GetColorId() == kCM_NoColorId)
        return UT_SharedPtr<GR_Color>();

    int frameWidth = 0, frameHeight = 0;
    m_movie.GetFrameSize(frameWidth, frameHeight);
    // Falls back to 1 because the frames below are divided by this width.
    const double w = frameWidth > 0 ? double(frameWidth) : 1.0;
    bool placed = true;
    GR_Matrix2x3 canonical;
    const auto* texture = dynamic_cast<const CM_Texture*>(paletteColour);
    if (paletteColour->GetKindOfColor() == 1 && texture) {
        const QImage* image = texture->GetBitmap(style);
        const double bw = image ? image->width() : 0, bh = image ? image->height() : 0;
        // Both sides are divided by the frame width, which keeps the image's proportions. With w =
        // 1000, a 200 by 100 image gets an x axis of 0.01 and a y axis of -0.005 starting at
        // 0.005, so it runs downwards to 0. A missing image gives zero axes, which the determinant
        // test below catches.
        canonical = GR_Matrix2x3(GR_Vector2d(bw / w / 20.0, 0), GR_Vector2d(0, -bh / w / 20.0),
                                 GR_Point2d(0, bh / w / 20.0));
    } else if (const auto* c = dynamic_cast<const CM_Color*>(paletteColour);
               c && c->GetColorType() == CM_Color::LinearGradient) {
        // Along x the frame is centred on 0: it starts at -819.2 / w and is 1638.4 / w long,
        // ending at +819.2 / w. The radial frame below starts at the centre instead, so its axes
        // are half as long.
        canonical = GR_Matrix2x3(GR_Vector2d(1638.4 / w, 0), GR_Vector2d(0, -1638.4 / w),
                                 GR_Point2d(-819.2 / w, -819.2 / w));
    } else if (c && c->GetColorType() == CM_Color::RadialGradient) {
        canonical = GR_Matrix2x3(GR_Vector2d(819.2 / w, 0), GR_Vector2d(0, -819.2 / w), GR_Point2d(0, 0));
    } else {
        placed = false;
    }

    UT_SharedPtr<GR_Color> reference;
    if (placed) {
        const flaMatrix& s = colour->matrix;
        const GR_Matrix2x3 style2x3(s.a, s.b, s.c, s.d, s.tx, s.ty);
        // Only the two axes and the origin of the larger matrix are taken over. The order of the
        // product matters: the starting frame is placed by the style, and that result by the
        // geometry.
        const GR_Matrix2x3 geometry(matrix[0], matrix[1], matrix[4], matrix[5], matrix[12], matrix[13]);
        GR_Matrix2x3 r = (canonical * style2x3) * geometry;
        if (r.Determinant() == 0.0) {
            // A flat placement (a zero scale in the file) would paint nothing
            // sensible: give the fill a usable frame at the same origin.
            const GR_Point2d origin(r.e, r.f);
            // The surviving axis is kept and a perpendicular of equal length replaces the other.
            // Axes (3, 4) and (6, 8) have determinant 3 * 8 - 4 * 6 = 0; they become (3, 4) and
            // (-4, 3), with determinant 25.
            if (r.a != 0.0 && r.b != 0.0)
                r = GR_Matrix2x3(GR_Vector2d(r.a, r.b), GR_Vector2d(-r.b, r.a), origin);
            else if (r.c != 0.0 && r.d != 0.0)
                r = GR_Matrix2x3(GR_Vector2d(-r.d, r.c), GR_Vector2d(-r.c, r.d), origin);
            else
                r = GR_Matrix2x3(GR_Vector2d(1, 0), GR_Vector2d(0, 1), origin);
        }
        reference = GR_Color::CreateWith(paletteColour->GetColorId(), r);
    } else {
        reference = GR_Color::CreateWith(paletteColour->GetColorId());
    }
    // The key is the style's address and the stored reference already contains the geometry
    // matrix. ClearTemporaryMap must therefore be called before another shape or another matrix,
    // or a stale placement would be returned.
    m_temporary[colour] = reference;
    return reference;
}

bool FL_FlashImportPalette::FinalizeImport(std::vector<CM_ColorId_t>& newPalettes,
                                           std::vector<CM_ColorId_t>& addedColours)
{
    // Colours added to palettes the project already had count as a change even when no new palette
    // survives the loop.
    bool added = !m_added.empty();
    for (const PaletteEntry& entry : m_table) {
        if (entry.existed)
            continue;
        // Found again by id: only a palette the list still holds is touched.
        CM_Palette* palette = m_list.GetPalette(entry.paletteId);
        if (!palette)
            continue;
        if (palette->Size() == 0) {
            m_list.RemovePalette(entry.paletteId);
            continue;
        }
        CM_PaletteListData data(CM_PaletteListData::PaletteAdded, entry.paletteId);
        m_list.UpdateAllObserver(nullptr, data);
        newPalettes.push_back(entry.paletteId);
        added = true;
    }
    addedColours.insert(addedColours.end(), m_added.begin(), m_added.end());
    // The table goes because its keys and palette pointers serve one import only; a later
    // ImportShape would start with a fresh null-key entry.
    m_table.clear();
    m_added.clear();
    return added;
}

// ---- adding the colours of one shape ----

UT_String ColorAdder::GetNextName() { return UT_FormatMessage("%i", m_owner.m_nameCounter++); }

// The table is asked before the project's names. A palette created here for an earlier style thus
// keeps existed = false, though a search by name would now find it.
std::pair<CM_Palette*, bool> ColorAdder::GetPalette(const flaPalette::ColourInfo* info)
{
    const flaPalette::Palette* key = info ? info->GetPalette() : nullptr;
    if (FL_FlashImportPalette::PaletteEntry* entry = m_owner.findEntry(key))
        return {m_owner.m_list.GetPalette(entry->paletteId), entry->existed};
    if (!key)
        return {nullptr, false};
    const UT_String& name = key->GetName();
    FL_FlashImportPalette::PaletteEntry entry;
    entry.key = key;
    entry.palette = m_owner.m_list.GetPaletteByName(name);
    entry.existed = entry.palette != nullptr;
    if (!entry.palette)
        entry.palette = m_owner.m_list.CreateNewPalette(name, normalStyleName());
    entry.paletteId = entry.palette->GetPaletteId();
    m_owner.m_table.push_back(entry);
    return {entry.palette, entry.existed};
}

// The stored id is passed on so that the lookups by id in AddOne and ConvertColor find this colour
// later. Without information each call uses up one number of the shared name counter.
CM_Color* ColorAdder::NewCM_Colour(const flaPalette::ColourInfo* info, CM_Color::enColorType type)
{
    if (info)
        return new CM_Color(CM_StyleId(), info->GetName(), type, info->GetColourId(), true);
    return new CM_Color(CM_StyleId(), GetNextName(), type, 0, false);
}

CM_Color* ColorAdder::GetOneGradient(const flaColor* colour, const flaPalette::ColourInfo* info,
                                     CM_Color::enColorType type)
{
    CM_Color* made = NewCM_Colour(info, type);
    const CM_StyleId style = made->GetFirstStyle();
    // The count comes from the movie, so it is capped at the size of the step arrays. Ratios are
    // scaled from 0..255 to 0..1: 51 becomes 0.2.
    const int count = std::min<int>(colour->gradient.count, flaGradientSteps::kMaxSteps);
    for (int i = 0; i < count; ++i) {
        const flaRGBA& c = colour->gradient.colors[i];
        made->AddColorMarker(style, CM_GradientData(colour->gradient.ratios[i] / 255.0,
                                                    CM_Rgba(c.red, c.green, c.blue, c.alpha)));
    }
    return made;
}

// Makes at most one palette colour per distinct style. Two gradients without information that
// differ only in their matrix share a colour, and ConvertColor gives each its own placement.
void ColorAdder::AddOne(const flaColor* colour)
{
    if (!colour)
        return;
    const flaPalette::ColourInfo* info = infoFor(m_owner.m_movie, *colour);
    bool needed;
    if (info) {
        const CM_StylizedColor found = m_owner.m_list.GetColor(m_owner.m_scene, CM_MakeId(info->GetColourId(), true));
        needed = !found.m_color || found.m_color->GetColorId() == kCM_NoColorId;
    } else {
        needed = m_owner.m_main.Find(*colour) == nullptr;
    }
    // A kind outside the known range makes nothing here, so ConvertColor later finds no colour and
    // returns an empty reference.
    if (!needed || int(colour->kind) > int(flaColor::Bitmap) || int(colour->kind) < 0)
        return;

    CM_BaseColorObj* made = nullptr;
    auto plain = [&](const flaRGBA& rgba) {
        CM_Color* c = NewCM_Colour(info, CM_Color::Solid);
        c->AddColorMarker(c->GetFirstStyle(), CM_GradientData(0.0, CM_Rgba(rgba.red, rgba.green, rgba.blue, rgba.alpha)));
        return c;
    };
    switch (colour->kind) {
    case flaColor::LinearGradient:
        made = GetOneGradient(colour, info, CM_Color::LinearGradient);
        break;
    case flaColor::RadialGradient:
        made = GetOneGradient(colour, info, CM_Color::RadialGradient);
        break;
    case flaColor::Bitmap: {
        const unsigned id = static_cast<unsigned>(colour->bitmapId);
        if (info)
            made = FL_FlashImportBitmap::ImportBitmap(m_owner.m_movie, id, info->GetName(), info->GetColourId());
        else
            made = FL_FlashImportBitmap::ImportBitmap(m_owner.m_movie, id, GetNextName());
        // An unreadable bitmap becomes a solid red colour, so the style still has something to
        // refer to. Without information the failed attempt has already used a name: if it took
        // "3", the replacement is called "4".
        if (!made) {
            flaRGBA red;
            red.red = 255;
            made = plain(red);
        }
        break;
    }
    default:
        made = plain(colour->colour);
        break;
    }

    // Asked for only now, so a palette record whose colours the project already holds creates no
    // palette. Until AddColor takes the colour it belongs to this function, hence the delete.
    const auto [palette, existed] = GetPalette(info);
    if (!palette) {
        delete made;
        return;
    }
    palette->AddColor(made);
    if (!info)
        m_owner.m_main.Add(*colour, made);
    // Colours in new palettes are not listed one by one, because FinalizeImport reports those
    // palettes whole.
    if (existed)
        m_owner.m_added.push_back(made->GetColorId());
}
