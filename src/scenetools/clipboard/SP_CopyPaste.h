#pragma once
// Copy, cut and paste of whole scene elements from the scene views, through
// the exposure-sheet clipboard (SP_ElementClipboardIntr). A copied element
// takes along the drawing elements directly under it; paste special
// remembers the drop mode chosen in its dialog for Paste Special Again.

#include "document/payloads/DD_DropMode.h"
#include "document/project/AS_CompositionOrder.h"

class CAnimationSetObj;
class TL_PasteSpecialDlgIntr;

class SP_CopyPaste {
public:
    explicit SP_CopyPaste(CAnimationSetObj* project);

    // A current element of a kind the exposure sheet copies (drawing,
    // bitmap, peg, media link).
    bool CanCopy() const;
    bool CanCut() const { return CanCopy(); }
    bool CanPaste() const;
    // Paste Special Again has a mode to reuse.
    bool HasRememberedMode() const { return m_remembered; }
    const DD_DropMode& GetRememberedMode() const { return m_mode; }

    void Copy();
    void Cut();
    // With special, the dialog (or, without one, the remembered mode)
    // chooses the mode; a cancelled dialog, or special with neither, pastes
    // nothing. False when nothing was pasted.
    bool Paste(bool special, TL_PasteSpecialDlgIntr* dialog, bool third);

    // The current element's layers, then those of each selected element,
    // sorted; false (collection untouched) without a current element.
    bool GetLayers(AS_COVisIdxCol& layers) const;
    // Adds v and the drawing-kind elements directly under it that follow it
    // in v's visibility group; deeper levels are not taken.
    static void GetSubLayers(AS_CompositionOrder* order, AS_COVisIdx v, AS_COVisIdxCol& layers);

private:
    CAnimationSetObj* m_project;
    DD_DropMode m_mode;
    bool m_remembered = false;
};
