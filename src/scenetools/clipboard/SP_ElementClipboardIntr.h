#pragma once
// The exposure-sheet clipboard as the scene views reach it: the library
// that owns the exposure-sheet clipboard commands sits above this one and
// installs an implementation; without one, copy, cut and paste of scene
// elements do nothing and paste is never offered.

#include "document/project/AS_CompositionOrder.h"

class AS_CellIterator;
class CAnimationSetObj;
class CDopeSheetObj;
class DD_DropMode;
class UT_String;

class SP_ElementClipboardIntr {
public:
    virtual ~SP_ElementClipboardIntr() = default;

    // The clipboard holds an exposure-sheet item.
    virtual bool IsItemAvailable() = 0;
    // Puts the cells of the layers at the frame (with their elements) on
    // the clipboard; nothing goes on the undo list.
    virtual void Copy(CAnimationSetObj* project, CDopeSheetObj* scene, AS_SPCompositionOrder* order,
                      const AS_COVisIdxCol& layers, int frame) = 0;
    // Copies and removes the iterator's selection as one undo step under
    // the label.
    virtual void Cut(CAnimationSetObj* project, const AS_CellIterator& selection, const DD_DropMode& mode,
                     const UT_String& label) = 0;
    // Pastes at the iterator's position as one undo step; false, with
    // nothing changed and no message, when the target refuses the item.
    virtual bool Paste(CAnimationSetObj* project, AS_CellIterator& at, const DD_DropMode& mode) = 0;

    // The installed implementation (not owned), or null.
    static SP_ElementClipboardIntr* Get();
    // Returns the one installed before.
    static SP_ElementClipboardIntr* Install(SP_ElementClipboardIntr* clipboard);
};
