#pragma once
// AS_PegLevelBase: the peg behaviour shared by pegs and by the elements that
// move like pegs (drawing and media link elements). It keeps the exposure
// side (start frame, offsets, loops, export flags) and reaches the functions
// and static values through the deriving class's common peg part. It
// evaluates the functions with looping, builds translation matrices, orients
// along the path, extends bounding cubes for loops and stores its values as
// the peg property record:
//
//   start frame int32; offsets NS, EW, FB (3 doubles); spline offsets NS,
//   EW, FB (3 doubles); loop bool; loop type int32; loop value int32 (a
//   double at versions 30 and 31); reserved int32; above 10000 group on
//   export and add composite for group (2 bools); above 10004 use drawing
//   pivot (bool).
//
// Looping: a peg of duration D repeats frames 0..D-1 of its functions; at
// every repetition a function keeps climbing by f(D) - f(0) and a path moves
// by P(D) - P(0), so a cycle ending higher than it starts keeps rising.

#include "core/geometry/VS_Matrix.h"
#include "core/base/AS_DopeSheetId.h"
#include "document/elements/AS_LevelIds.h"

class AS_CommonPegLevelBase;
class AS_SPCompositionOrder;
class C3DFunction;
class C3DFunctionBox;
class CFunctionBase;
class CFunctionBox;
class CPersistentObjBase;
class CPersistentStore;
class DB_RegisterObjList;
class DD_DropMode;
class SP_Cube;
class UT_String;

// The function kinds of a peg (the motion model's numbering).
enum enSPFunctionType {
    kSPScaleNS = 1,
    kSPScaleEW = 2,
    kSPRotationAngle = 3,
    kSPSkewingAngle = 4,
    kSPVelocity = 5,
    kSPMotionPath = 7,
    kSPPivotPoint = 8
};

class AS_PegLevelBase {
public:
    enum enPegLoopTypes_t : int32_t { LoopCycles = 0, LoopUntilFrame = 1, LoopFixedLength = 2 };

    // The start offset a capture made for an undo command records.
    static constexpr int UNDO_COMMAND_OFFSET = -1000000;

    struct PegValues {
        int32_t startFrame = 0;
        int32_t alternateStartFrame = 0;
        double offsetNS = 0, offsetEW = 0, offsetFB = 0;
        double splineOffsetNS = 0, splineOffsetEW = 0, splineOffsetFB = 0;
        int32_t loopType = LoopCycles;
        int32_t loopValue = 1;
        int32_t reserved = 0;
        bool groupOnExport = false;
        bool addCompositeForGroup = true;
        bool useDrawingPivot = false;
        bool loop = false;
    };

    AS_PegLevelBase();
    AS_PegLevelBase(const AS_PegLevelBase&) = default;
    AS_PegLevelBase& operator=(const AS_PegLevelBase&) = default;
    virtual ~AS_PegLevelBase();

    // ---- snapping the last key ----
    virtual bool ShouldSnapLastFrame(enSPFunctionType type);
    virtual void SnapLastFrame(enSPFunctionType type);

    virtual void GetBoundingCube(SP_Cube& cube, const VS_Matrix& m);
    virtual void RecalcBoundingCube(const VS_Matrix& m);
    // Both value sets back to their initial values.
    virtual void InitializePeg();
    virtual void DuplicateFrameProperties(int from, int to, bool flag, bool motionPathToo);
    virtual int Extension();
    virtual void SetConstantPivot(const VS_Vector& pivot);
    virtual bool IsVelocityScalingLinked();
    virtual void SetVelocityScalingLink(bool on);

    // ---- the common part's functions ----
    virtual CFunctionBox* GetPegVelocityBox();
    virtual CFunctionBox* GetPegRotationAngleBox();
    virtual CFunctionBox* GetPegScaleNSBox();
    virtual CFunctionBox* GetPegScaleEWBox();
    virtual CFunctionBox* GetPegSkewingAngleBox();
    virtual C3DFunctionBox* GetPegPivotPointBox();
    virtual C3DFunctionBox* GetPegMotionPathBox();
    virtual CFunctionBase* GetPegVelocity();
    virtual CFunctionBase* GetPegRotationAngle();
    virtual CFunctionBase* GetPegScaleNS();
    virtual CFunctionBase* GetPegScaleEW();
    virtual CFunctionBase* GetPegSkewingAngle();
    virtual void SetPegVelocity(CFunctionBase* f);
    virtual void SetPegRotationAngle(CFunctionBase* f);
    virtual void SetPegScaleNS(CFunctionBase* f);
    virtual void SetPegScaleEW(CFunctionBase* f);
    virtual void SetPegSkewingAngle(CFunctionBase* f);
    virtual C3DFunction* GetPegPivotPoint();
    virtual C3DFunction* GetPegMotionPath();
    virtual void SetPegPivotPoint(C3DFunction* f);
    virtual void SetPegMotionPath(C3DFunction* f);
    virtual int GetPegDuration();
    virtual bool GetProportionalScaling();
    virtual double GetPegStaticRotation();
    virtual double GetPegStaticScaleNS();
    virtual double GetPegStaticScaleEW();
    virtual double GetPegStaticSkewing();
    // Forwards; a duration of 0 also sets the start frame to 0.
    virtual void SetPegDuration(int duration);
    virtual void SetProportionalScaling(bool on);
    virtual void SetPegStaticRotation(double v);
    virtual void SetPegStaticScaleNS(double v);
    virtual void SetPegStaticScaleEW(double v);
    virtual void SetPegStaticSkewing(double v);

    // ---- values at a scene frame, loops applied ----
    virtual VS_Vector GetPegMotionPathValueAt(double frame);
    virtual void GetPegMotionPathBracketedFramePoint(int frame, VS_Vector& point, VS_Vector& before,
                                                     VS_Vector& after);
    virtual double GetPegScaleNSValueAt(double frame);
    virtual double GetPegScaleEWValueAt(double frame);
    // The pivot path's point; unless raw, moved by the drawing child's pivot
    // when the use-drawing-pivot flag is set.
    virtual VS_Vector GetPegPivotPointValueAt(double frame, bool raw);
    virtual double GetPegVelocityValueAt(double frame);
    virtual double GetPegRotationAngleValueAt(double frame);
    virtual double GetPegSkewingAngleValueAt(double frame);
    virtual bool GetPivotAppliesToScaling();
    virtual void SetPivotAppliesToScaling(bool on);
    virtual void SetRotationOrientedToPath(bool on);
    virtual bool IsRotationOrientedToPath();
    // Degrees (-180 to 180) of the path's direction at frame, negated; 0 when
    // rotation does not follow the path.
    virtual double GetPegOrientPathRotation(double frame);

    // ---- the exposure side ----
    virtual double GetSplineOffsetNS();
    virtual double GetSplineOffsetEW();
    virtual double GetSplineOffsetFB();
    virtual double GetOffsetNS();
    virtual double GetOffsetEW();
    virtual double GetOffsetFB();
    virtual int GetStartFrame();
    // True only with the flag set and a duration above 1; a set flag with a
    // shorter duration is cleared.
    virtual bool GetLoopFlag();
    // For LoopUntilFrame at least start + duration - 1.
    virtual int GetLoopValue();
    virtual enPegLoopTypes_t GetLoopType();
    virtual void SetSplineOffsetNS(double v);
    virtual void SetSplineOffsetEW(double v);
    virtual void SetSplineOffsetFB(double v);
    virtual void SetOffsetNS(double v);
    virtual void SetOffsetEW(double v);
    virtual void SetOffsetFB(double v);
    virtual void SetStartFrame(int frame);
    virtual void SetLoopFlag(bool on);
    virtual void SetLoopType(enPegLoopTypes_t type);
    virtual void SetLoopValue(int value);

    // ---- matrices ----
    // Translation to the motion path's point plus the offsets.
    virtual void GetTranslationMatrix(VS_Matrix& m, double frame);
    virtual void GetTranslationRotationMatrix(VS_Matrix& m, double frame) = 0;
    // Translation by the offsets alone.
    virtual void GetStaticTranslationMatrix(VS_Matrix& m, double frame);
    virtual void GetInvTranslationRotationMatrix(VS_Matrix& m, double frame) = 0;

    virtual bool GetGroupOnExport();
    virtual void SetGroupOnExport(bool on);
    virtual bool GetAddCompositeForGroup();
    virtual void SetAddCompositeForGroup(bool on);
    virtual bool GetUseDrawingPivot();
    virtual void SetUseDrawingPivot(bool on);
    // Unless already LoopFixedLength: loop value = PegRange(), type fixed length.
    virtual void ChangeLoopTypeToFixedLength();

    virtual void GetMatrix(VS_Matrix& m, double frame, bool orientToPath) = 0;
    virtual void GetMatrix(VS_Matrix& m, double frame) = 0;
    virtual void GetMatrixWithoutOrientRotation(VS_Matrix& m, double frame) = 0;
    virtual const DopeSheetLevelId& GetLevelId() const = 0;
    virtual UT_String GetDecoratedLevelName() const = 0;
    virtual AS_CommonPegLevelBase* GetCommonPegLevel() const = 0;

    // Frames after the start, limited by the loop when looping.
    virtual double GetClippedFrameNumber(double frame, bool looping, enPegLoopTypes_t type);
    virtual double GetPegFunctionValue(CFunctionBase* f, double frame);
    virtual VS_Vector GetPegFunctionPoint(C3DFunction* path, double frame, bool handles, VS_Vector* h1,
                                          VS_Vector* h2);
    virtual void AdjustPointForLoops(C3DFunction* path, VS_Vector& point, double frame, bool handles,
                                     VS_Vector* h1, VS_Vector* h2);

    // ---- not virtual ----
    // Frames the peg covers, loops included (by the stored loop flag).
    int PegRange();
    int FirstPegFrame();
    int LastPegFrame();
    int LastPegFrameWithLoops();

    void SetCompositionOrder(AS_SPCompositionOrder* order) { m_order = order; }
    AS_SPCompositionOrder* GetCompositionOrder() const { return m_order; }

    // Copies loop settings, start frame, offsets and export flags from source
    // through its getters (not the reserved field).
    void ClonePegCore(AS_PegLevelBase* source);

    void PegPropertyStore(CPersistentStore& store) const;
    // saving false, apply true: a normal load (a start frame above 999999
    //   reads as 0);
    // saving true, apply true: into the values in use, the stored start frame
    //   into their alternate start frame (the start frame does not change);
    // saving true, apply false: into the saved values.
    void PegPropertyLoad(CPersistentStore& store, bool saving, bool apply);

    // Removes the peg frames of a cell deletion (nothing for read mode 2).
    void DeletePegCells(int first, int count, const DD_DropMode& mode, int limit);

    const PegValues& GetPegValues() const { return m_values; }
    const PegValues& GetSavedPegValues() const { return m_saved; }
    // The element classes read and change the two sets around drops.
    PegValues& PegValuesInUse() { return m_values; }
    PegValues& SavedPegValues() { return m_saved; }
    // Undoing a drop: the saved set takes its alternate start frame as its
    // start frame and becomes the set in use.
    void RestoreSavedPegValues();
    // The peg functions of a dropped sequence. The offset object's start
    // offset (or the alternate start frame in use without one) decides: the
    // undo marker restores the saved values and the dropped copy of the
    // peg; a peg the identity table already holds only takes the start
    // frame; otherwise the peg drops the functions and is registered.
    // False without a peg part.
    bool DropPegFunctions(long frame, long count, CPersistentObjBase* offsetObject, const DD_DropMode& mode,
                          DB_RegisterObjList& shared, const AS_DopeSheetId& sceneId);

private:
    AS_SPCompositionOrder* m_order = nullptr;
    PegValues m_saved;
    PegValues m_values;
};
