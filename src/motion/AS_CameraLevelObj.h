#pragma once
// Cameras. AS_CommonCameraLevel (stored type 9) is the shared part and adds
// nothing to the common level. AS_CameraLevelObj (stored type 7, level type
// 4) keeps all of a camera's data: its position in scene space (it looks
// towards -z with +y up), the size of its frame and its field of view,
// constant or animated by a function of frame relative to its start frame.
//
// Record after the clonable part (no version condition): position NS, EW,
// FB, height, width (doubles); constant field of view bool; field of view
// double; the field-of-view function (tagged); start frame, duration int32.

#include "document/elements/AS_ClonableLevel.h"
#include "document/elements/AS_CommonLevel.h"
#include "motion/CFunctionBase.h"

class AS_CommonCameraLevel : public AS_CommonLevel {
public:
    AS_CommonCameraLevel() = default;
    AS_CommonCameraLevel(const UT_String& name, AS_CommonLevelId id);
    // Takes name and id only.
    AS_CommonCameraLevel(const UT_String& name, AS_CommonLevelId id, const AS_CommonCameraLevel* source);
    ~AS_CommonCameraLevel() override;
};

class AS_CameraLevelObj : public AS_ClonableLevel {
public:
    static constexpr double kMinFOV = 10.0;
    static constexpr double kMaxFOV = 150.0;

    // Without a common part (a read fills it): duration 10, 640 x 480.
    AS_CameraLevelObj();
    AS_CameraLevelObj(DopeSheetLevelId id, AS_CommonCameraLevel* common, int duration, int width, int height);
    ~AS_CameraLevelObj() override;

    static AS_CameraLevelObj* BuildCamera(const UT_String& name, DopeSheetLevelId id, int duration, int width,
                                          int height);

    // Start 0, position (0, 0, the default distance), the size (640 x 480
    // for zeros), a constant field of view of 30 degrees and a spline at 30
    // over the duration.
    void InitializeCamera(int duration, int width, int height);
    // The z at which the default field of view spans the 12-field world.
    static double DefaultDistance();

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    void StoreWithoutCommon(CPersistentStore& store) const override;
    void LoadWithoutCommon(CPersistentStore& store) override;
    void PropertyStore(CPersistentStore& store) const;
    void PropertyLoad(CPersistentStore& store);
    // A read function replaces (and deletes) the one in the slot; anything
    // else leaves the slot alone.
    static void LoadFunction(CPersistentStore& store, CFunctionBox& box);

    void ClearModifiedFlag(bool) override {}
    // 0 while the field of view is constant, else the duration.
    long Range() const override;
    long FirstFrame() const override { return m_startFrame; }
    long LastFrame() const override { return FirstFrame() + Range(); }

    // Degrees at a scene frame, within [10, 150].
    double GetFOVValueAt(double frame);
    double ClipFOV(double fov) const;

    // ---- copies ----
    // Position, size, field of view, a copy of source's function, start
    // frame and duration.
    void PropertyCopy(const AS_CameraLevelObj* source);
    // The dope-sheet level's data, then this camera's properties, into target.
    void CloneData(AS_DopeSheetLevelObj* target) const override;
    AS_ClonableLevel* Duplicate(const UT_String& name, DopeSheetLevelId id, bool withFiles) override;
    bool IsDuplicatable() const override { return true; }
    AS_ClonableLevel* Clone(const DopeSheetLevelId& id, bool withData) override;
    bool IsClonable() const override { return false; }

    // ---- drag and drop ----
    DD_DragDataStore* CreateLevelProperties() override;
    void DropProperties(DD_DragDataStore* data, bool flag) override;
    CPersistentObjBase* CreateSequence(long frame, long count, DB_RegisterObjList& shared, const DD_DragMode& mode,
                                       const AS_DopeSheetId& sceneId, DD_DragBmpList* bitmaps) override;
    bool DropSequence(long frame, long count, CPersistentObjBase& data, const DD_DropMode& mode,
                      DD_SharedCellsBankList& bank, DB_RegisterObjList& shared, bool flag,
                      const AS_DopeSheetId& sceneId, AS_SPCompositionOrder& order, CAnimationSetObj* project,
                      UT_ComplexCommand* command, std::set<UT_String>& warnings) override;

    // ---- fields ----
    int GetDuration() const { return m_duration; }
    void SetDuration(int d) { m_duration = d; }
    int GetStartFrame() const { return m_startFrame; }
    void SetStartFrame(int f) { m_startFrame = f; }
    double GetPositionNS() const { return m_positionNS; }
    double GetPositionEW() const { return m_positionEW; }
    double GetPositionFB() const { return m_positionFB; }
    void SetPositionNS(double v) { m_positionNS = v; }
    void SetPositionEW(double v) { m_positionEW = v; }
    void SetPositionFB(double v) { m_positionFB = v; }
    double GetWidth() const { return m_width; }
    double GetHeight() const { return m_height; }
    void SetWidth(double v) { m_width = v; }
    void SetHeight(double v) { m_height = v; }
    bool IsConstantFOV() const { return m_constantFOV; }
    void SetConstantFOV(bool on) { m_constantFOV = on; }
    double GetFOV() const { return m_fov; }
    void SetFOV(double v) { m_fov = v; }
    CFunctionBase* GetFOVFunction() const { return m_fovFunction.Get(); }
    // The slot the field-of-view adapter keeps.
    CFunctionBox* GetFOVFunctionBox() { return &m_fovFunction; }

private:
    int32_t m_duration = 10;
    int32_t m_startFrame = 0;
    double m_positionNS = 0.0;
    double m_positionEW = 0.0;
    double m_positionFB = 0.0;
    double m_height = 480.0;
    double m_width = 640.0;
    CFunctionBox m_fovFunction;
    bool m_constantFOV = true;
    double m_fov = 30.0;
};
