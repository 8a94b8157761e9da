#pragma once
// The palette-list commands the drawing commands record: taking an added
// colour correction out again (with its inverse, which puts it back where it
// was, registered as the correction it was) and refreshing the palette
// observers when a step that changed palettes is undone or redone.

#include "core/commands/UT_Command.h"
#include "document/colour/CM_ColorDefs.h"

#include <memory>

class CM_BaseColorObj;
class CM_PaletteList;

// Executing removes the corrected colour from its palette and from its
// original colour's corrections; the inverse restores both.
class CUI_RemoveCorrectionColorCommand : public UT_Command {
public:
    CUI_RemoveCorrectionColorCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette, const CM_ColorId_t& colour);
    UT_Command* Execute() override;

private:
    CM_PaletteList* m_palettes;
    CM_ColorId_t m_palette;
    CM_ColorId_t m_colour;
};

// The inverse: the colour (owned until put back) at its row, and its entry
// in the original colour's corrections.
class CUI_RestoreCorrectionColorCommand : public UT_Command {
public:
    CUI_RestoreCorrectionColorCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette,
                                      std::unique_ptr<CM_BaseColorObj> colour, int row, bool registered,
                                      float alpha);
    ~CUI_RestoreCorrectionColorCommand() override;
    UT_Command* Execute() override;

private:
    CM_PaletteList* m_palettes;
    CM_ColorId_t m_palette;
    std::unique_ptr<CM_BaseColorObj> m_colour;
    int m_row;
    bool m_registered;
    float m_alpha;
};

// The update command of a step: tells the palette observers that the
// palettes changed (PalettesChanged, the palette's id first); its own
// inverse, so it runs on undo and on redo.
class CUI_UpdatePalettesCommand : public UT_Command {
public:
    CUI_UpdatePalettesCommand(CM_PaletteList* palettes, const CM_ColorId_t& palette);
    UT_Command* Execute() override;

private:
    CM_PaletteList* m_palettes;
    CM_ColorId_t m_palette;
};
