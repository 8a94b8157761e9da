/*
 * Turns the colours, gradients and textures met during an import into entries of one project
 * palette and hands back references to them. A plain colour is looked up with IsInMap, inserted
 * when absent and fetched with GetSmartPtrFromMap; a gradient is first stored by name and later
 * turned into a palette colour with a placement. Insertions into the palette start from GetPalette
 * and report failure once the list has dropped it. UpdatePaletteList and DeletePalette share
 * m_announced, which ties the removal notices to an earlier notice of the palette's arrival.
 */
#include "import/vectorart/IM_ColorPalette.h"

#include "bitmap/BM_Bitmap.h"
#include "bitmap/BM_Util.h"
#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"
#include "document/colour/CUI_PaletteCommands.h"
#include "document/project/AS_CommandScene.h"
#include "vector/graphics/GR_Color.h"

#include <QImage>

#include <algorithm>

CM_Rgba IM_CMYK::CmykToRgba() const
{
    // The subtraction is done in int, so it can fall below zero before the clamp: cyan 100 with
    // black 50 gives red 105, and cyan 100 with black 200 gives -45, held at 0.
    auto channel = [this](unsigned char v) { return static_cast<unsigned char>(std::max(0, 255 - black - v)); };
    return CM_Rgba(channel(cyan), channel(magenta), channel(yellow), 255);
}

IM_ColorPalette::IM_ColorPalette(const UT_String& name, CM_PaletteList* list, UT_UndoRedoManager* undo,
                                 CM_Palette* palette)
    : m_name(name), m_list(list), m_undo(undo)
{
    // A palette handed in is not renamed, and m_name then holds the name passed as it is. With
    // neither palette nor list m_palette stays null, and later insertions return failure.
    if (palette) {
        m_palette = palette;
        m_ownsPalette = false;
    } else if (list) {
        m_name = list->GetUniqueName(name);
        m_palette = list->CreateNewPalette(m_name, UT_LoadString(UT_String("Default"), nullptr));
    }
    if (m_palette)
        m_paletteId = m_palette->GetPaletteId();
}

IM_ColorPalette::~IM_ColorPalette()
{
    // The tables go first, so their colour references are dropped before the palette can be
    // deleted.
    m_colours.clear();
    m_gradients.clear();
    CM_Palette* palette = GetPalette();
    if (m_palette && (!palette || palette->Size() == 0)) {
        // A palette the list no longer holds gets no removal notices, so the flag is cleared
        // before DeletePalette reads it. An empty borrowed palette comes this way too, but
        // DeletePalette leaves it alone.
        m_announced = palette != nullptr && m_announced;
        DeletePalette();
    }
}

CM_Palette* IM_ColorPalette::GetPalette() const
{
    if (!m_palette)
        return nullptr;
    if (!m_list)
        return m_palette;
    // Only a palette the list still holds under our id is ours to touch.
    CM_Palette* held = m_list->GetPalette(m_paletteId);
    // An equal id is not enough: when the list holds another object under it, the result is null.
    return held == m_palette ? held : nullptr;
}

bool IM_ColorPalette::SetIsHidden(bool hidden)
{
    if (CM_Palette* palette = GetPalette())
        palette->SetHidden(hidden);
    return hidden;
}

UT_String IM_ColorPalette::nextName(const UT_String& name)
{
    if (!name.empty())
        return name;
    // The counter moves on for empty names alone: the first unnamed entry is "1", and named ones
    // in between use up no number.
    return UT_FormatMessage("%i", m_nameCounter++);
}

bool IM_ColorPalette::InsertIntoMapAndPalette(const UT_String& name, const IM_CMYK* cmyk, const CM_Rgba* rgba)
{
    // Duplicates are not checked here, so ask IsInMap first. A second entry of an equal value
    // would sit behind the first, where the lookups do not reach it.
    CM_Palette* palette = GetPalette();
    if ((!cmyk && !rgba) || !palette)
        return false;
    auto entry = std::make_unique<IM_ColorContainer>();
    if (cmyk)
        entry->cmyk = std::make_unique<IM_CMYK>(*cmyk);
    // The guard above leaves cmyk non-null whenever rgba is null. When both are given the RGBA
    // value is the one painted, and the CMYK value serves as a lookup key.
    entry->rgba = std::make_unique<CM_Rgba>(rgba ? *rgba : cmyk->CmykToRgba());
    entry->name = nextName(name);

    CM_SingleVersionColor value(entry->name, CM_Color::Solid, -1, false);
    value.GetColor().AddColorMarker(value.GetStyle(), CM_GradientData(0.0, *entry->rgba));
    auto* colour = new CM_Color(value.GetStyle(), entry->name, CM_Color::Solid, -1, false);
    colour->CopyValues(value.GetColor());
    palette->AddColor(colour);

    // The colour was made with id -1, so its id is read back from the object after it joined the
    // palette, and the reference is built on that.
    m_lastColorId = colour->GetColorId();
    entry->colour = GR_Color::CreateWith(m_lastColorId);
    m_colours.push_back(std::move(entry));
    return true;
}

bool IM_ColorPalette::IsInMap(const IM_CMYK* cmyk) const { return bool(GetSmartPtrFromMap(cmyk)); }

bool IM_ColorPalette::IsInMap(const CM_Rgba* rgba) const { return bool(GetSmartPtrFromMap(rgba)); }

UT_SharedPtr<GR_Color> IM_ColorPalette::GetSmartPtrFromMap(const IM_CMYK* cmyk) const
{
    if (cmyk)
        for (const auto& entry : m_colours)
            if (entry->cmyk && *entry->cmyk == *cmyk)
                return entry->colour;
    return UT_SharedPtr<GR_Color>();
}

UT_SharedPtr<GR_Color> IM_ColorPalette::GetSmartPtrFromMap(const CM_Rgba* rgba) const
{
    // Entries that came as CMYK match here too, since they carry an RGBA value: CMYK 0,0,0,0
    // stored without RGBA is found again as 255,255,255,255. The CMYK lookup skips entries that
    // have no CMYK value.
    if (rgba)
        for (const auto& entry : m_colours)
            if (entry->rgba && *entry->rgba == *rgba)
                return entry->colour;
    return UT_SharedPtr<GR_Color>();
}

IM_GradientContainer* IM_ColorPalette::InsertIntoGradMap(const UT_String& name, IM_GradientContainer* container)
{
    if (!container)
        return nullptr;
    while (container->stops.size() > kMaxGradientStops)
        container->stops.pop_back();
    // reset deletes the container stored earlier under this name, so a pointer got from
    // GetContainerFromMap is dead after the name is inserted again.
    m_gradients[name].reset(container);
    return container;
}

bool IM_ColorPalette::IsGradientInMap(const UT_String& name) const { return m_gradients.count(name) != 0; }

IM_GradientContainer* IM_ColorPalette::GetContainerFromMap(const UT_String& name) const
{
    const auto found = m_gradients.find(name);
    return found == m_gradients.end() ? nullptr : found->second.get();
}

bool IM_ColorPalette::InsertGradientIntoPalette(const GR_Matrix2x3& placement, const UT_String& name,
                                                UT_SharedPtr<GR_Color>& out)
{
    // On this failure out keeps its old reference. A stored gradient can be placed many times, and
    // each call that passes the check adds a new palette colour.
    const IM_GradientContainer* gradient = GetContainerFromMap(name);
    CM_Palette* palette = GetPalette();
    if (!gradient || !palette)
        return false;
    const auto kind = static_cast<CM_Color::enColorType>(gradient->kind);
    CM_SingleVersionColor value(nextName(UT_String()), kind, -1, false);
    for (const CM_GradientData& stop : gradient->stops)
        value.GetColor().AddColorMarker(value.GetStyle(), stop);
    auto* colour = new CM_Color(value.GetStyle(), nextName(UT_String()), kind, -1, false);
    colour->CopyValues(value.GetColor());
    colour->ChangeColorType(kind);
    palette->AddColor(colour);
    m_lastColorId = colour->GetColorId();
    out = GR_Color::CreateWith(m_lastColorId, placement);
    return bool(out);
}

std::pair<CM_BaseColorObj*, CM_StyleId> IM_ColorPalette::InsertIntoPalette(const CM_Rgba* rgba, long long colourId,
                                                                           bool keepId)
{
    CM_Palette* palette = GetPalette();
    if (!palette || !rgba)
        return {nullptr, CM_StyleId(-1)};
    const UT_String name = nextName(UT_String());
    CM_SingleVersionColor value(name, CM_Color::Solid, colourId, keepId);
    value.GetColor().AddColorMarker(value.GetStyle(), CM_GradientData(0.0, *rgba));
    auto* colour = new CM_Color(value.GetStyle(), name, CM_Color::Solid, colourId, keepId);
    colour->CopyValues(value.GetColor());
    palette->AddColor(colour);
    m_lastColorId = colour->GetColorId();
    return {colour, value.GetStyle()};
}

std::pair<CM_Texture*, CM_StyleId> IM_ColorPalette::InsertTextureIntoPalette(const BM_Bitmap& bitmap)
{
    CM_Palette* palette = GetPalette();
    // The name is taken before the checks, so a failed call still uses up a number.
    const UT_String name = nextName(UT_String());
    const CM_StyleId style;
    if (!palette)
        return {nullptr, style};
    QImage image;
    BM_Util::Convert(bitmap, image);
    // A bitmap that does not convert shows up as a null image; no texture is made then and the
    // palette is unchanged.
    if (image.isNull())
        return {nullptr, style};
    auto* texture = new CM_Texture(style, name, image, false);
    palette->AddColor(texture);
    m_lastColorId = texture->GetColorId();
    return {texture, style};
}

bool IM_ColorPalette::UpdatePaletteList()
{
    CM_Palette* palette = GetPalette();
    // Refusing an empty palette lets the caller ask again after each file, until one has brought a
    // colour.
    if (!palette || !m_list || palette->Size() == 0 || m_announced)
        return false;
    m_list->UpdateAllObserver(nullptr, CM_PaletteListData(CM_PaletteListData::PaletteAdded, m_paletteId));
    m_announced = true;
    return true;
}

void IM_ColorPalette::AddUndoCommand(UT_ComplexCommand* command)
{
    if (!m_list || !m_palette)
        return;
    auto* remove = new CUI_RemovePaletteCommand(m_list, m_paletteId, false, AS_CurrentCommandScene());
    if (command)
        command->AddCommand(remove);
    else if (m_undo)
        m_undo->AddUndo(remove, UT_LoadString(UT_String("Remove Palette"), nullptr));
    else
        delete remove;
}

void IM_ColorPalette::DeletePalette()
{
    if (!m_ownsPalette || !m_palette)
        return;
    // Read before the first notice, which goes out ahead of the removal. The pointer is dropped
    // before the second notice, so GetPalette returns null to whoever asks during it, while the id
    // stays because that notice carries it. A repeated call ends at the guard above.
    const bool held = GetPalette() != nullptr;
    if (m_announced && m_list)
        m_list->UpdateAllObserver(nullptr, CM_PaletteListData(CM_PaletteListData::PaletteRemoving, m_paletteId));
    if (held && m_list)
        m_list->RemovePalette(m_paletteId);
    m_palette = nullptr;
    if (m_announced && m_list) {
        m_list->UpdateAllObserver(nullptr, CM_PaletteListData(CM_PaletteListData::PaletteRemoved, m_paletteId));
        m_announced = false;
    }
}
