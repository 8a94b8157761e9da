#pragma once
// AS_CommonPegLevelBase: the common peg part (a peg's or an element's peg
// functions and static values, shared by clones) as the document model sees
// it. The motion model's AS_CommonPegLevel implements it; the document
// creates one through Create (by default the stored class registered under
// the common peg part's type id 10) and keeps it as an AS_CommonLevel.

#include "core/geometry/VS_Matrix.h"
#include "document/elements/AS_CommonLevel.h"

class C3DFunction;
class CFunctionBase;
class CFunctionBox;
class C3DFunctionBox;
class DD_DragDataStore;
class DD_DropMode;
class SP_Cube;

class AS_CommonPegLevelBase : public AS_CommonLevel {
public:
    // The value adjustment applied to dropped keys.
    struct Delta {
        double offsetX = 0;   // added to dropped motion-path x (east-west)
        double offsetY = 0;   // y (north-south)
        double offsetZ = 0;   // z (front-back)
        double rotation = 0;  // added to dropped rotation keys
        double skew = 0;      // added to dropped skew keys
        double scaleEW = 1;   // multiplies dropped scale EW keys
        double scaleNS = 1;   // multiplies dropped scale NS keys
    };

    explicit AS_CommonPegLevelBase(const AS_CommonLevelId& id = AS_CommonLevelId()) : AS_CommonLevel(id) {}
    ~AS_CommonPegLevelBase() override;

    // ---- functions of frame (owned by the part) ----
    virtual CFunctionBase* GetPegVelocity() const = 0;
    virtual CFunctionBase* GetPegRotationAngle() const = 0;
    virtual CFunctionBase* GetPegScaleNS() const = 0;
    virtual CFunctionBase* GetPegScaleEW() const = 0;
    virtual CFunctionBase* GetPegSkewingAngle() const = 0;
    virtual C3DFunction* GetPegPivotPoint() const = 0;
    virtual C3DFunction* GetPegMotionPath() const = 0;
    // The setters install without deleting the old function.
    virtual void SetPegVelocity(CFunctionBase* f) = 0;
    virtual void SetPegRotationAngle(CFunctionBase* f) = 0;
    virtual void SetPegScaleNS(CFunctionBase* f) = 0;
    virtual void SetPegScaleEW(CFunctionBase* f) = 0;
    virtual void SetPegSkewingAngle(CFunctionBase* f) = 0;
    virtual void SetPegPivotPoint(C3DFunction* f) = 0;
    virtual void SetPegMotionPath(C3DFunction* f) = 0;
    virtual CFunctionBox* GetPegVelocityBox() = 0;
    virtual CFunctionBox* GetPegRotationAngleBox() = 0;
    virtual CFunctionBox* GetPegScaleNSBox() = 0;
    virtual CFunctionBox* GetPegScaleEWBox() = 0;
    virtual CFunctionBox* GetPegSkewingAngleBox() = 0;
    virtual C3DFunctionBox* GetPegPivotPointBox() = 0;
    virtual C3DFunctionBox* GetPegMotionPathBox() = 0;

    // ---- values and flags ----
    virtual int GetPegDuration() const = 0;
    virtual void SetPegDuration(int duration) = 0;
    virtual bool GetProportionalScaling() const = 0;
    virtual void SetProportionalScaling(bool on) = 0;
    virtual bool IsVelocityScalingLinked() const = 0;
    virtual void SetVelocityScalingLink(bool on) = 0;
    virtual double GetPegStaticRotation() const = 0;
    virtual double GetPegStaticScaleNS() const = 0;
    virtual double GetPegStaticScaleEW() const = 0;
    virtual double GetPegStaticSkewing() const = 0;
    virtual void SetPegStaticRotation(double v) = 0;
    virtual void SetPegStaticScaleNS(double v) = 0;
    virtual void SetPegStaticScaleEW(double v) = 0;
    virtual void SetPegStaticSkewing(double v) = 0;
    virtual void SetConstantPivot(const VS_Vector& pivot) = 0;
    virtual bool GetPivotAppliesToScaling() const = 0;
    virtual void SetPivotAppliesToScaling(bool on) = 0;
    virtual bool IsRotationOrientedToPath() const = 0;
    virtual void SetRotationOrientedToPath(bool on) = 0;

    // ---- geometry and editing ----
    // The cube bounding the motion under m (without loops).
    virtual void GetBoundingCube(SP_Cube& cube, const VS_Matrix& m) = 0;
    virtual void RecalcBoundingCube(const VS_Matrix& m) = 0;
    // Removes count frames from every function from offset (relative to the
    // peg's start); returns the frame to pass to ResequenceFunctions.
    virtual int DeleteFrames(int offset, int count, const DD_DropMode& mode) = 0;
    virtual void ResequenceFunctions(int frame, bool flag) = 0;
    // The smallest key frame at or after frame over the functions and paths
    // (velocity only when asked); -1 when none.
    virtual int getNextKey(int frame, bool withVelocity) const = 0;

    // ---- drag properties ----
    virtual void CreateLevelProperties(DD_DragDataStore* store) = 0;
    virtual void DropLevelProperties(DD_DragDataStore* store, bool replace) = 0;
    virtual void CopyDroppedPeg() = 0;
    // Drops the peg functions of a payload into this part (frame, count,
    // current start frame, dropped start offset); returns the new start frame.
    virtual int DropSequence(long frame, long count, int currentStart, int startOffset, const DD_DropMode& mode,
                             const Delta& delta, const AS_DopeSheetId& sceneId) = 0;

    // A new part with the given name and id whose functions are copies of
    // this part's and whose static values and flags are this part's.
    virtual AS_CommonPegLevelBase* CreateCopy(const UT_String& name, const AS_CommonLevelId& id) const = 0;

    // A new default part with the given name and id (owned by the caller);
    // throws DB_Exception when no common peg part class is available.
    static AS_CommonPegLevelBase* Create(const UT_String& name, const AS_CommonLevelId& id);
    // Replaces how Create makes the default part (null restores the stored
    // class of type id 10); returns the previous maker.
    using Factory = AS_CommonPegLevelBase* (*)();
    static Factory SetFactory(Factory factory);
};
