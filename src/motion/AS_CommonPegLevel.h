#pragma once
// AS_CommonPegLevel (stored type 10): the part of a peg that its clones
// share. It owns the peg's seven functions of frame (rotation, scale NS and
// EW, skew, velocity, motion path, pivot path) through holders whose
// addresses adapters and paths keep, the static values added to or
// multiplied with them, and a second attribute record that receives peg
// properties read from drag or clipboard data until a drop merges them.
//
// Record after the common-level part (version conditions on the file's):
//   duration int32; rotation, scale NS, scale EW functions (tagged); skew
//   function (above 51); velocity function, motion path, pivot path
//   (tagged); velocity scaling link bool; static scale EW, NS (float32);
//   static rotation double; static skew double (above 51); proportional
//   scaling bool; (31 and older: an unused level id int32); pivot applies to
//   scaling bool; rotation oriented to path bool (above 56).
// A slot holding something other than a function of the expected kind keeps
// the function in place.

#include "core/geometry/VS_Matrix.h"
#include "document/elements/AS_CommonPegLevelBase.h"
#include "motion/C3DFunction.h"
#include "motion/CFunctionBase.h"
#include "motion/SP_Cube.h"

class AS_CommonPegLevel : public AS_CommonPegLevelBase {
public:
    struct Attributes {
        Attributes() = default;
        Attributes(const Attributes&) = delete;
        // Deletes the motion path, pivot path, rotation, scale EW, scale NS,
        // skew and velocity, skipping empty slots.
        ~Attributes();
        // Takes over source's values and functions (source's function slots
        // are emptied); this record's own functions are deleted first.
        Attributes& operator=(Attributes& source);

        // Paths and velocity-based scales follow this record's velocity slot.
        void InitFunctionConnections();
        void DeleteFunctions();
        bool HasAllFunctions() const;

        int32_t duration = 0;
        int32_t durationUnset = 1;
        CFunctionBox rotation;
        CFunctionBox scaleNS;
        CFunctionBox scaleEW;
        CFunctionBox skew;
        CFunctionBox velocity;
        C3DFunctionBox motionPath;
        C3DFunctionBox pivotPath;
        bool velocityScalingLink = false;
        C2DPoint staticScale{0.0, 0.0}; // EW, NS
        double staticSkew = 0.0;
        double staticRotation = 0.0;
        bool proportionalScaling = false;
        bool pivotAppliesToScaling = false;
        bool loaded = false;
        bool rotationOrientedToPath = false;
    };

    // An empty common level with the defaults of a peg without frames.
    AS_CommonPegLevel();
    AS_CommonPegLevel(const UT_String& name, AS_CommonLevelId id, int duration);
    // An independent copy of source's functions and static values.
    AS_CommonPegLevel(const UT_String& name, AS_CommonLevelId id, const AS_CommonPegLevel* source);
    ~AS_CommonPegLevel() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // ---- functions ----
    CFunctionBase* GetPegRotationAngle() const override { return m_live.rotation.Get(); }
    CFunctionBase* GetPegScaleNS() const override { return m_live.scaleNS.Get(); }
    CFunctionBase* GetPegScaleEW() const override { return m_live.scaleEW.Get(); }
    CFunctionBase* GetPegSkewingAngle() const override { return m_live.skew.Get(); }
    CFunctionBase* GetPegVelocity() const override { return m_live.velocity.Get(); }
    C3DFunction* GetPegMotionPath() const override { return m_live.motionPath.Get(); }
    C3DFunction* GetPegPivotPoint() const override { return m_live.pivotPath.Get(); }
    // The setters install without deleting the old function (the caller
    // owns it from then on), then reconnect the functions.
    void SetPegRotationAngle(CFunctionBase* f) override;
    void SetPegScaleNS(CFunctionBase* f) override;
    void SetPegScaleEW(CFunctionBase* f) override;
    void SetPegSkewingAngle(CFunctionBase* f) override;
    void SetPegVelocity(CFunctionBase* f) override;
    void SetPegPivotPoint(C3DFunction* f) override;
    void SetPegMotionPath(C3DFunction* f) override;
    CFunctionBox* GetPegRotationAngleBox() override { return &m_live.rotation; }
    CFunctionBox* GetPegScaleNSBox() override { return &m_live.scaleNS; }
    CFunctionBox* GetPegScaleEWBox() override { return &m_live.scaleEW; }
    CFunctionBox* GetPegSkewingAngleBox() override { return &m_live.skew; }
    CFunctionBox* GetPegVelocityBox() override { return &m_live.velocity; }
    C3DFunctionBox* GetPegMotionPathBox() override { return &m_live.motionPath; }
    C3DFunctionBox* GetPegPivotPointBox() override { return &m_live.pivotPath; }

    // ---- values and flags ----
    int GetPegDuration() const override { return m_live.duration; }
    // Stores the value as given; the duration-unset flag becomes value <= 0.
    void SetPegDuration(int duration) override;
    bool IsDurationUnset() const { return m_live.durationUnset != 0; }
    bool GetProportionalScaling() const override { return m_live.proportionalScaling; }
    void SetProportionalScaling(bool on) override { m_live.proportionalScaling = on; }
    bool IsVelocityScalingLinked() const override { return m_live.velocityScalingLink; }
    void SetVelocityScalingLink(bool on) override { m_live.velocityScalingLink = on; }
    double GetPegStaticRotation() const override { return m_live.staticRotation; }
    double GetPegStaticScaleNS() const override { return m_live.staticScale.GetNS(); }
    double GetPegStaticScaleEW() const override { return m_live.staticScale.GetEW(); }
    double GetPegStaticSkewing() const override { return m_live.staticSkew; }
    void SetPegStaticRotation(double v) override { m_live.staticRotation = v; }
    void SetPegStaticScaleNS(double v) override { m_live.staticScale.SetNS(v); }
    void SetPegStaticScaleEW(double v) override { m_live.staticScale.SetEW(v); }
    void SetPegStaticSkewing(double v) override { m_live.staticSkew = v; }
    // Every pivot-path key gets the position; the path is sampled again.
    void SetConstantPivot(const VS_Vector& pivot) override;
    void SetConstantPivot(const C3DPoint& pivot);
    bool GetPivotAppliesToScaling() const override { return m_live.pivotAppliesToScaling; }
    void SetPivotAppliesToScaling(bool on) override { m_live.pivotAppliesToScaling = on; }
    bool IsRotationOrientedToPath() const override { return m_live.rotationOrientedToPath; }
    void SetRotationOrientedToPath(bool on) override { m_live.rotationOrientedToPath = on; }

    // Sets the duration (clamped at 0) and, with create, new default
    // functions; in every case the static values and flags to their
    // defaults.
    virtual void InitializePegCommon(int duration, bool create);

    // ---- key queries (frames relative to the peg, keys truncated) ----
    int getNextKey(int frame, bool withVelocity) const override;
    int getRelativeFirstFrameWithKeyFrame(bool withVelocity) const;
    int getRelativeLastFrameWithKeyFrame(bool withVelocity) const;

    // ---- bounding cube of the motion path's samples under m ----
    void RecalcBoundingCube(const VS_Matrix& m) override;
    void GetBoundingCube(SP_Cube& out, const VS_Matrix& m) override;
    bool IsBoundingCubeValid() const { return m_cubeValid; }

    void shiftAllKeyFrames(int delta);
    bool fixMotionPathLooseKeys(int& frame, int mode);

    // ---- sequence editing ----
    void ResequenceFunctions(int duration, bool fixVelocity) override;
    // Inserts (count > 0) or removes (count < 0) frames at a frame.
    void CreateFrames(int at, int count);
    int DeleteFrames(int start, int count, const DD_DropMode& mode) override;
    bool isDropSequenceEmpty(const DD_DropMode& mode, int start, int count, int& first, int& last,
                             bool withVelocity) const;
    void InsertFunctionRange(int sourceStart, int count, int targetStart, const DD_DropMode& mode,
                             const Delta& delta);
    int DropSequence(long frame, long count, int currentStart, int startOffset, const DD_DropMode& mode,
                     const Delta& delta, const AS_DopeSheetId& sceneId) override;
    // Keeps the velocity spanning the frames over which it is used; true
    // when the velocity changed.
    virtual bool adjustVelocity(bool extend);

    // ---- drag properties ----
    void CreateLevelProperties(DD_DragDataStore* store) override;
    void DropLevelProperties(DD_DragDataStore* store, bool flag) override;
    void CopyDroppedPeg() override;
    AS_CommonPegLevelBase* CreateCopy(const UT_String& name, const AS_CommonLevelId& id) const override;

    // The peg property record of one attribute record.
    void PropertyStore(CPersistentStore& store) const;
    void PropertyLoad(CPersistentStore& store, bool intoDropped);

    const Attributes& GetLiveAttributes() const { return m_live; }
    const Attributes& GetDroppedAttributes() const { return m_dropped; }
    Attributes& DroppedAttributes() { return m_dropped; }

private:
    static void propertyStore(CPersistentStore& store, const Attributes& a);
    // The keys of the selected functions of a record as truncated frames.
    template <class Visit>
    static void forEachKeyFrame(const Attributes& a, bool withVelocity, Visit visit);

    Attributes m_live;
    Attributes m_dropped;
    bool m_cubeValid = false;
    SP_Cube m_cube;
};
