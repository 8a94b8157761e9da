#pragma once
// A listener that does what the palette panel does with the tint dialog's
// notifications: recomputes the live palette from the dialog's copy, and on
// the final one records one undoable step first. Every notification is kept.

#include "PaletteTestSupport.h"

#include "colour/palette/CUI_TintOffsetDlg.h"
#include "document/colour/CUI_PaletteCommands.h"

namespace colourtest {

struct TintNotice {
    bool blend = false;
    CM_TintOffsetParam param; // offset mode
    CM_Rgba colour;           // blend mode
    int percent = 0;
    bool commit = false;
    CM_Palette* untinted = nullptr;
};

class ApplyingListener : public CUI_TintOffsetDlgInterface, public CUI_TintBlendDlgInterface {
public:
    ApplyingListener(PaletteFixture& f, CM_Palette* live) : m_f(f), m_live(live) {}

    void OnTintOffset(CM_Palette* untinted, CM_TintOffsetParam& param, bool commit) override
    {
        TintNotice n;
        n.param = param;
        n.commit = commit;
        n.untinted = untinted;
        notices.push_back(n);
        if (commit)
            Record(untinted, "Offset Style");
        m_live->Tint(*untinted, CM_TintOffsetFunc(param, commit));
    }
    void OnTintBlend(CM_Palette* untinted, const CM_Rgba& colour, int percent, bool commit) override
    {
        TintNotice n;
        n.blend = true;
        n.colour = colour;
        n.percent = percent;
        n.commit = commit;
        n.untinted = untinted;
        notices.push_back(n);
        if (commit)
            Record(untinted, "Blend Style");
        m_live->Tint(*untinted, CM_TintBlendFunc(colour, percent, commit));
    }
    int Commits() const
    {
        int n = 0;
        for (const TintNotice& t : notices)
            n += t.commit ? 1 : 0;
        return n;
    }

    std::vector<TintNotice> notices;

private:
    void Record(CM_Palette* untinted, const char* label)
    {
        m_f.undo.AddUndo(new CUI_TintPaletteCommand(m_f.list.get(), m_live->GetPaletteId(), untinted, -1),
                         UT_String(label));
    }
    PaletteFixture& m_f;
    CM_Palette* m_live;
};

} // namespace colourtest
