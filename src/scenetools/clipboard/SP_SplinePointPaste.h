#pragma once
// The undoable changes a pasted motion point makes to the selected point of
// a peg: its position, its tension, continuity and bias, and the peg's
// pivot, rotation and scale keys at the point's frame. Each builds its
// commands only for the values the paste choice names; with a complex
// command they are appended to it (the caller executes the whole), without
// one each is executed at once as one undo step "&Paste Point". Each
// returns whether it built anything.

#include "scenetools/clipboard/SP_SplinePointClipboard.h"

class AS_PegLevelBase;
class C3DFunctionPoint;
class C3DPoint;
class CAnimationSetObj;
class UT_Command;
class UT_ComplexCommand;

class SP_SplinePointPaste {
public:
    static UT_String PasteLabel();

    static bool Motion(CAnimationSetObj* project, UT_ComplexCommand* complex, const C3DPoint& position,
                       const SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg, C3DFunctionPoint* point);
    static bool MotionProperties(CAnimationSetObj* project, UT_ComplexCommand* complex,
                                 const SP_SplinePointClipboardInfo& info, const SP_SplinePointPasteSpec& spec,
                                 AS_PegLevelBase* peg, C3DFunctionPoint* point);
    static bool Pivot(CAnimationSetObj* project, UT_ComplexCommand* complex, const C3DPoint& pivot,
                      const SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg, C3DFunctionPoint* point);
    static bool Rotation(CAnimationSetObj* project, UT_ComplexCommand* complex, float angle,
                         const SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg, C3DFunctionPoint* point);
    static bool Scale(CAnimationSetObj* project, UT_ComplexCommand* complex, float horizontal, float vertical,
                      const SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg, C3DFunctionPoint* point);

    // Every change the paste choice names, gathered into one complex
    // command (null when nothing was chosen); the caller executes it.
    static UT_ComplexCommand* Special(CAnimationSetObj* project, const SP_SplinePointClipboardInfo& info,
                                      const SP_SplinePointPasteSpec& spec, AS_PegLevelBase* peg,
                                      C3DFunctionPoint* point);

private:
    // Appends, or executes under PasteLabel and releases.
    static void Hand(CAnimationSetObj* project, UT_ComplexCommand* complex, UT_Command* command);
};
