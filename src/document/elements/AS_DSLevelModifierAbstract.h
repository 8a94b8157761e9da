#pragma once
// What the document needs of the canvas views: merging a dropped drawing
// into the drawing a page or vector element exposes at a frame (drop write
// mode 4). The views install the modifier; without one nothing is merged.
// The modifier builds its own render context from the element's palette
// list and scene id. The dropped drawing stays the caller's: the modifier
// copies what it merges.

#include "core/base/AS_DopeSheetId.h"

class AS_PageLevelObj;
class AS_SPCompositionOrder;
class AS_VectorGraphicLevelObj;
class CAnimationSetObj;
class CM_PaletteList;
class CPersistentObjBase;
class DD_DropMode;
class UT_ComplexCommand;
struct AS_DropOffset;

class AS_DSLevelModifierAbstract {
public:
    virtual ~AS_DSLevelModifierAbstract();

    virtual void MergeIn(AS_PageLevelObj* level, CPersistentObjBase* drawing, CM_PaletteList* palettes,
                         CAnimationSetObj* project, AS_SPCompositionOrder& order, const AS_DopeSheetId& sceneId,
                         const DD_DropMode& mode, const AS_DropOffset& offset, int frame,
                         UT_ComplexCommand* command) = 0;
    virtual void MergeIn(AS_VectorGraphicLevelObj* level, CPersistentObjBase* drawing, CM_PaletteList* palettes,
                         CAnimationSetObj* project, AS_SPCompositionOrder& order, const AS_DopeSheetId& sceneId,
                         const DD_DropMode& mode, const AS_DropOffset& offset, int frame,
                         UT_ComplexCommand* command) = 0;

    // The installed modifier (not owned), or null.
    static AS_DSLevelModifierAbstract* _instance;
};
