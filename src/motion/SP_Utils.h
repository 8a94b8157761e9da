#pragma once
// Scene-planning helpers: the standard composition of a level matrix, its
// exact inverse and the reverse decomposition; the walk up the parent chain
// of a composition order; pivot links between a peg and its first vector
// drawing child; object offsets; and two thin accessors through which peg
// operations reach the range operations of their functions.
//
// Matrices act on row vectors (p' = p x M), the left factor of a product
// acting first; angles are degrees.

#include "core/geometry/VS_Matrix.h"
#include "document/elements/AS_LevelIds.h"

class AS_DopeSheetLevelObj;
class AS_SPCompositionOrder;
class C3DFunction;
class C3DPoint;
class CFunctionBase;

class SP_FunctionAccessor {
public:
    SP_FunctionAccessor() = default;
    explicit SP_FunctionAccessor(CFunctionBase* f) : m_function(f) {}
    void OffsetPoints(int from, int delta);
    void Resequence();
    CFunctionBase* m_function = nullptr;
};

class SP_3DFunctionAccessor {
public:
    SP_3DFunctionAccessor() = default;
    explicit SP_3DFunctionAccessor(C3DFunction* f) : m_function(f) {}
    void OffsetPoints(int from, int delta);
    void Resequence();
    C3DFunction* m_function = nullptr;
};

class SP_Utils {
public:
    // Kinds of GetParentMatrix: which matrix each peg parent contributes.
    enum enParentMatrixKind {
        kFullMatrix = 0,
        kTranslationRotation = 1,
        kTranslationThenTranslationRotation = 2,
        kInverseTranslationRotation = 3,
        kTranslation = 4,
        kTranslationThenFull = 5,
        kWithoutOrientation = 6
    };

    // Scale about scaleCentre, skew and rotate about rotationCentre, move by
    // position (only x and y of the centres and of the scale take part; a
    // zero scale factor is taken as 0.001).
    static void ComposeStandardMatrix(VS_Matrix& m, VS_Vector position, double rotation, double skew,
                                      VS_Vector scale, VS_Vector scaleCentre, VS_Vector rotationCentre);
    // The exact inverse (a zero scale factor gives 1000).
    static void ComposeStandardMatrixInverse(VS_Matrix& m, VS_Vector position, double rotation, double skew,
                                             VS_Vector scale, VS_Vector scaleCentre, VS_Vector rotationCentre);
    // Rotation, skew (degrees) and scale of the upper 2x2 of a composed
    // matrix; a degenerate matrix gives zeros.
    static void ExtractComponents(const VS_Matrix& m, bool flipX, bool flipY, double& rotation, double& skew,
                                  VS_Vector& scale);

    // The matrices of the ancestors of level, nearest first (a null order is
    // the global cursor's order); stops at the peg whose id is stopAt.
    static void GetParentMatrix(const AS_SPCompositionOrder* order, int frame, DopeSheetLevelId level, int kind,
                                VS_Matrix& out, DopeSheetLevelId stopAt);
    // Kind 0 over the global cursor's order; a null level is the cursor's.
    static void GetParentMatrix(VS_Matrix& out, int frame, AS_DopeSheetLevelObj* level);

    // Offsets of pegs and elements, position of cameras; false otherwise.
    static bool GetObjectOffset(AS_DopeSheetLevelObj* level, C3DPoint& offset);
    static AS_DopeSheetLevelObj* GetFirstVectorDrawingChild(AS_SPCompositionOrder* order, DopeSheetLevelId parent);
    static bool HasPivotLinkedParent(AS_SPCompositionOrder* order, AS_DopeSheetLevelObj* level, bool& isFirstChild);
    static bool HasPivotLinkedParent(AS_DopeSheetLevelObj* level, bool& isFirstChild);
    // The pivot of parent's first vector drawing child at frame, moved by the
    // child's matrix; false without order or such a child.
    static bool GetChildPivot(AS_SPCompositionOrder* order, DopeSheetLevelId parent, int frame, C3DPoint& pivot);
};
