#pragma once
// SP_Keyframe: adding, deleting, making uniform and making constant the keys
// of a peg at a frame or over a range, across a chosen group of its
// functions. Each operation edits copies of the functions and hands every
// changed copy to a DC_UpdatePegCommand; it returns the reverses gathered in
// a complex command, already done, which the caller records with AddUndo
// under its own label (SetConstantInterval returns forward commands the
// caller executes). The project is the open one, the scene its current
// scene, the peg found through the global cell iterator.

class AS_PegLevelBase;
class C3DFunction;
class CFunctionBase;
class UT_ComplexCommand;

class SP_Keyframe {
public:
    // Scene frames. Null when nothing was done.
    static UT_ComplexCommand* AddKeyFrame(int firstFrame, int lastFrame, int level, bool addKey, bool before,
                                          bool after, bool motion, bool rotation, bool scale, bool skew,
                                          bool velocity, bool pivot, bool constantKey);
    static UT_ComplexCommand* AddKeyFrame(int frame, int level, bool addKey, bool before, bool after, bool motion,
                                          bool rotation, bool scale, bool skew, bool velocity, bool pivot,
                                          bool constantKey);
    static UT_ComplexCommand* DeleteKeyframe(int firstFrame, int lastFrame, int level, bool motion, bool rotation,
                                             bool scale, bool skew, bool velocity, bool pivot);
    static UT_ComplexCommand* DeleteKeyframe(int frame, int level, bool motion, bool rotation, bool scale, bool skew,
                                             bool velocity, bool pivot);
    static UT_ComplexCommand* UniformKeyframe(int frame, int level, bool backward, bool forward, bool motion,
                                              bool rotation, bool scale);
    // Frame relative to the peg's start; adds unexecuted commands.
    static void SetConstantInterval(AS_PegLevelBase* peg, int frame, bool constant, bool motion, bool rotation,
                                    bool scale, bool skew, UT_ComplexCommand* complex);

    // ---- on one function, frames relative to the peg's start ----
    static void AddKeyframeToFunction(CFunctionBase* function, int frame, bool before, bool after, bool unused);
    static void AddKeyframeToFunction(C3DFunction* path, int frame, bool before, bool after, bool constantKey);
    static void UniformKeyframeToFunction(CFunctionBase* function, int frame, bool backward, bool forward);
    static void UniformKeyframeTo3DFunction(C3DFunction* path, int frame, bool backward, bool forward);
};
