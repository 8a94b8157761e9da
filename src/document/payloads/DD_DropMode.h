#pragma once
// DD_DropMode: the value record that travels with every drag, drop, paste,
// cut and cell removal: the action taken, how cells are written into a
// target (write mode) and leave a removed range (read mode), what a dropped
// drawing whose name exists does, where created drawings take their template
// ids from, and which parts of an element travel.
//
// Stream record (no type id, 46 bytes): copy, move, link (bool); write, read,
// drawing mode, template source kind (int32); template id, template version
// id (64-bit); velocity, motion, scaling, rotation, skew, pivot path, create
// keyframe, auto-extend exposure, drawing timing, key-frame mode, update
// colours (bool). The peg-to-vector and vector-to-peg flags are run-time
// only and are left as they were by a read.

#include "core/base/UT_Id.h"

#include <cstdint>

class CPersistentStore;

class DD_DropMode {
public:
    // Write mode w and read mode w-1 are each other's inverse.
    enum WriteMode : int32_t { kInsert = 1, kOverwrite = 2, kKeepExposure = 3, kMerge = 4 };
    enum ReadMode : int32_t { kRemove = 0, kEmpty = 1, kEmptyKeepPegs = 2, kMergeRead = 3 };
    enum TemplateSource : int32_t { kNoTemplate = 0, kModeTemplate = 1, kFrameTemplate = 2 };

    DD_DropMode();
    explicit DD_DropMode(WriteMode mode);

    // Copy set, overwrite (clipboard copy, cut and paste).
    static DD_DropMode GetClipBoardDefault();
    // Overwrite; auto-extend and key-frame mode from core configuration bool 3.
    static DD_DropMode GetSPDefault();

    bool IsDrop() const { return m_copy || m_move || m_link; }
    // Motion, scaling, rotation and skew all set.
    bool IsAllPegFunctions() const { return m_motion && m_scaling && m_rotation && m_skew; }
    bool IsAnyPegFunction() const
    {
        return m_velocity || m_motion || m_scaling || m_rotation || m_skew || m_pivotPath;
    }
    bool IsPegToVec() const { return m_pegToVector; }

    void SetTemplateSource(const UT_Id& templateId, const UT_Id& versionId);

    // out = this with write and read modes reflected from this write mode;
    // returns out's write mode.
    int32_t ReflectWrite(DD_DropMode& out) const;
    // out = the drop mode of the inverse operation.
    void Reverse(DD_DropMode& out) const;

    bool operator==(const DD_DropMode&) const = default;

    // Accessors.
    bool IsCopy() const { return m_copy; }
    void SetCopy(bool on) { m_copy = on; }
    bool IsMove() const { return m_move; }
    void SetMove(bool on) { m_move = on; }
    bool IsLink() const { return m_link; }
    void SetLink(bool on) { m_link = on; }
    int32_t GetWriteMode() const { return m_writeMode; }
    void SetWriteMode(int32_t mode) { m_writeMode = mode; }
    int32_t GetReadMode() const { return m_readMode; }
    void SetReadMode(int32_t mode) { m_readMode = mode; }
    int32_t GetDrawingMode() const { return m_drawingMode; }
    void SetDrawingMode(int32_t mode) { m_drawingMode = mode; }
    int32_t GetTemplateSourceKind() const { return m_templateSource; }
    void SetTemplateSourceKind(int32_t kind) { m_templateSource = kind; }
    const UT_Id& GetTemplateId() const { return m_templateId; }
    const UT_Id& GetTemplateVersionId() const { return m_templateVersionId; }
    bool IsVelocity() const { return m_velocity; }
    void SetVelocity(bool on) { m_velocity = on; }
    bool IsMotion() const { return m_motion; }
    void SetMotion(bool on) { m_motion = on; }
    bool IsScaling() const { return m_scaling; }
    void SetScaling(bool on) { m_scaling = on; }
    bool IsRotation() const { return m_rotation; }
    void SetRotation(bool on) { m_rotation = on; }
    bool IsSkew() const { return m_skew; }
    void SetSkew(bool on) { m_skew = on; }
    bool IsPivotPath() const { return m_pivotPath; }
    void SetPivotPath(bool on) { m_pivotPath = on; }
    bool IsCreateKeyframe() const { return m_createKeyframe; }
    void SetCreateKeyframe(bool on) { m_createKeyframe = on; }
    bool IsAutoExtendExposure() const { return m_autoExtend; }
    void SetAutoExtendExposure(bool on) { m_autoExtend = on; }
    bool IsDrawingTiming() const { return m_drawingTiming; }
    void SetDrawingTiming(bool on) { m_drawingTiming = on; }
    bool IsKeyFrameMode() const { return m_keyFrameMode; }
    void SetKeyFrameMode(bool on) { m_keyFrameMode = on; }
    bool IsUpdateColors() const { return m_updateColors; }
    void SetUpdateColors(bool on) { m_updateColors = on; }
    void SetPegToVec(bool on) { m_pegToVector = on; }
    bool IsVecToPeg() const { return m_vectorToPeg; }
    void SetVecToPeg(bool on) { m_vectorToPeg = on; }

    friend CPersistentStore& operator<<(CPersistentStore& store, const DD_DropMode& mode);
    friend CPersistentStore& operator>>(CPersistentStore& store, DD_DropMode& mode);

private:
    bool m_copy = false;
    bool m_move = false;
    bool m_link = false;
    int32_t m_writeMode = kInsert;
    int32_t m_readMode = kEmpty;
    int32_t m_drawingMode = 2;
    int32_t m_templateSource = kNoTemplate;
    UT_Id m_templateId = UT_Id(0);
    UT_Id m_templateVersionId = UT_Id(0);
    bool m_velocity = true;
    bool m_motion = true;
    bool m_scaling = true;
    bool m_rotation = true;
    bool m_skew = true;
    bool m_pivotPath = true;
    bool m_createKeyframe = false;
    bool m_autoExtend = false;
    bool m_drawingTiming = true;
    bool m_keyFrameMode = false;
    bool m_updateColors = false;
    bool m_pegToVector = false;
    bool m_vectorToPeg = false;
};
