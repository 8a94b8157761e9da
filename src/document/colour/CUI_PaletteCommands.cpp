#include "document/colour/CUI_PaletteCommands.h"

#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"

#include <algorithm>

namespace {

void Send(CM_PaletteList* palettes, CM_PaletteListData::PaletteListNotif_t kind, const CM_ColorId_t& palette,
          const CM_ColorId_t& colour)
{
    CM_PaletteListData data(kind, palette);
    data.m_secondId = colour;
    palettes->UpdateAllObserver(nullptr, data);
}

// The colour a correction corrects, when a palette of the list holds it.
CM_Color* OriginalOf(CM_PaletteList* palettes, const CM_BaseColorObj* colour)
{
    const auto* corrected = dynamic_cast<const CM_CorrectedColor*>(colour);
    if (!corrected)
        return nullptr;
    CM_Palette* palette = palettes->GetPaletteForColor(corrected->GetOriginalId());
    return palette ? dynamic_cast<CM_Color*>(palette->GetColor(corrected->GetOriginalId())) : nullptr;
}

} // namespace

CUI_RemoveCorrectionColorCommand::CUI_RemoveCorrectionColorCommand(CM_PaletteList* palettes,
                                                                   const CM_ColorId_t& palette,
                                                                   const CM_ColorId_t& colour)
    : m_palettes(palettes), m_palette(palette), m_colour(colour)
{
}

UT_Command* CUI_RemoveCorrectionColorCommand::Execute()
{
    CM_Palette* palette = m_palettes ? m_palettes->GetPalette(m_palette) : nullptr;
    CM_Palette::iterator it = palette ? palette->Find(m_colour) : CM_Palette::iterator();
    if (!palette || it == palette->end()) {
        SetChangedNothing(true);
        return nullptr;
    }
    const int row = int(it - palette->begin());
    std::unique_ptr<CM_BaseColorObj> colour(palette->DetachColor(m_colour));
    bool registered = false;
    float alpha = 0.0f;
    if (CM_Color* original = OriginalOf(m_palettes, colour.get())) {
        for (const auto& [a, id] : original->GetCorrections())
            if (id == m_colour) {
                registered = true;
                alpha = a;
                break;
            }
        original->RemoveCorrection(m_colour);
    }
    Send(m_palettes, CM_PaletteListData::ColorRemoved, m_palette, m_colour);
    return new CUI_RestoreCorrectionColorCommand(m_palettes, m_palette, std::move(colour), row, registered, alpha);
}

CUI_RestoreCorrectionColorCommand::CUI_RestoreCorrectionColorCommand(CM_PaletteList* palettes,
                                                                     const CM_ColorId_t& palette,
                                                                     std::unique_ptr<CM_BaseColorObj> colour, int row,
                                                                     bool registered, float alpha)
    : m_palettes(palettes), m_palette(palette), m_colour(std::move(colour)), m_row(row), m_registered(registered),
      m_alpha(alpha)
{
}

CUI_RestoreCorrectionColorCommand::~CUI_RestoreCorrectionColorCommand() = default;

UT_Command* CUI_RestoreCorrectionColorCommand::Execute()
{
    CM_Palette* palette = m_palettes ? m_palettes->GetPalette(m_palette) : nullptr;
    if (!palette || !m_colour) {
        SetChangedNothing(true);
        return nullptr;
    }
    const CM_ColorId_t id = m_colour->GetColorId();
    CM_BaseColorObj* colour = m_colour.release();
    const int row = std::min<int>(m_row, int(palette->Size()));
    palette->InsertColor(colour, palette->begin() + row);
    if (m_registered)
        if (CM_Color* original = OriginalOf(m_palettes, colour))
            original->GetCorrections()[m_alpha] = id;
    Send(m_palettes, CM_PaletteListData::ColorAdded, m_palette, id);
    return new CUI_RemoveCorrectionColorCommand(m_palettes, m_palette, id);
}

CUI_UpdatePalettesCommand::CUI_UpdatePalettesCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette)
    : m_palettes(palettes), m_palette(palette)
{
}

UT_Command* CUI_UpdatePalettesCommand::Execute()
{
    if (m_palettes)
        Send(m_palettes, CM_PaletteListData::PalettesChanged, m_palette, CM_ColorId_t());
    return new CUI_UpdatePalettesCommand(m_palettes, m_palette);
}
