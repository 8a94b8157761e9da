#pragma once
// The undoable edits of a peg's motion path points and of single keys of its
// other functions: set the rotation, pivot-path or scale key at a frame
// (creating it when there is none), add or remove a motion point, and move
// a point or change its bias, tension, continuity, locks or constant
// interval. Frames in the records are scene frames; each command counts them
// from the peg's start frame before it touches a function.
//
// Adding or removing a point is undone by putting back a copy of the whole
// earlier path (with the velocity, for an addition): the add and delete
// commands own that backup until they install it, and destroy it when they
// are destroyed holding it (never executed, or dropped by the undo limits).

#include "core/base/AS_DopeSheetId.h"
#include "core/commands/UT_Command.h"
#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"
#include "gui/commands/GUT_CommandContext.h"
#include "motion/C3DFunction.h"

#include <memory>
#include <vector>

class AS_PegLevelBase;
class CAnimationSetObj;
class CFunctionBase;

class DC_UpdateSplineCommand : public UT_Command {
public:
    enum enSplineDataType : int {
        eSplineRotation = 0,
        eSplinePivot = 1,
        eSplineScale = 2,
        eSplineScaleEW = 3,
        eSplineScaleNS = 4
    };
    static constexpr int kKindCount = 5;

    // keyIndex -1 means the key at frame (made when missing); remove drops
    // that key instead. The first four fields serve the rotation, the first
    // three with point the pivot path, frame with the last six the scales.
    struct unSplineData_t {
        short keyIndex = -1;
        int frame = 0;
        bool remove = false;
        double value = 0;
        C3DPoint point;
        short keyIndexNS = -1, keyIndexEW = -1;
        bool removeNS = false, removeEW = false;
        double valueNS = 0, valueEW = 0;
    };

    DC_UpdateSplineCommand(CAnimationSetObj* project, DopeSheetLevelId level, enSplineDataType kind,
                           const unSplineData_t& data, const AS_DopeSheetId& scene);
    ~DC_UpdateSplineCommand() override;

    UT_Command* Execute() override;
    void RestoreContext() override { m_context.Restore(); }
    UT_String GetLabel() const { return GetLabel(m_kind); }
    static UT_String GetLabel(enSplineDataType kind);
    static const char* GetLabelText(enSplineDataType kind);

    enSplineDataType GetKind() const { return m_kind; }
    // After Execute the indices name the keys it set.
    const unSplineData_t& GetData() const { return m_data; }
    // A reverse of a change that makes or removes a key holds a copy of the
    // function as it was, and puts it back instead of removing or making
    // the key again: adding and removing a spline key reshapes the handles
    // of its neighbours, which the copy keeps exactly.
    bool HoldsBackup() const;

private:
    DC_UpdateSplineCommand* GetReverseCommand(AS_PegLevelBase& peg) const;

    enSplineDataType m_kind;
    unSplineData_t m_data;
    std::unique_ptr<CFunctionBase> m_rotationBackup, m_scaleNSBackup, m_scaleEWBackup;
    std::unique_ptr<C3DFunction> m_pivotBackup;
    DopeSheetLevelId m_level;
    CAnimationSetObj* m_project;
    GUT_CommandContext m_context;
};

class DC_UpdateSplinePointCommand : public UT_Command {
public:
    enum enSplinePointDataType : int {
        eSplinePointMove = 0,
        eSplinePointBias = 1,
        eSplinePointTension = 2,
        eSplinePointContinuity = 3,
        eSplinePointLockInTime = 4,
        eSplinePointLockInSpace = 5,
        eSplinePointConstantInterval = 6
    };
    static constexpr int kKindCount = 7;

    struct singleSplinePointData_t {
        short pointNumber = 0;
        float value = 0;
    };
    struct splinePointData_t {
        short pointNumber = 0;
        C3DPoint point;
        float value = 0;   // bias, tension or continuity
        double frame = 0;  // a scene frame (locks, constant interval)
        bool locked = false;
        bool constant = false;
        std::vector<singleSplinePointData_t> values; // every point, for allPoints
    };

    DC_UpdateSplinePointCommand(CAnimationSetObj* project, DopeSheetLevelId level, enSplinePointDataType kind,
                                bool allPoints, const splinePointData_t& data, const AS_DopeSheetId& scene);

    // Null with SetChangedNothing for a missing peg or point, and for the
    // constant interval of a path that is no Kochanek-Bartels curve.
    UT_Command* Execute() override;
    void RestoreContext() override { m_context.Restore(); }
    UT_String GetLabel() const { return GetLabel(m_kind); }
    static UT_String GetLabel(enSplinePointDataType kind);
    static const char* GetLabelText(enSplinePointDataType kind);

    enSplinePointDataType GetKind() const { return m_kind; }
    bool GetAllPoints() const { return m_allPoints; }
    const splinePointData_t& GetData() const { return m_data; }

    // For a panel previewing an all-points slider; kind 1 bias, 2 tension,
    // 3 continuity. Points of another kind of path read 0 and take nothing.
    static void CopyAllPointParams(const C3DFunctionPointList& points, std::vector<singleSplinePointData_t>& values,
                                   int kind);
    static void ApplyAllPointParams(C3DFunctionPointList& points, const std::vector<singleSplinePointData_t>& values,
                                    int kind);
    static void RestoreAndSetAllPointParams(C3DFunctionPointList& points, std::vector<singleSplinePointData_t>& values,
                                            int kind, float value);

private:
    DC_UpdateSplinePointCommand* GetReverseCommand(AS_PegLevelBase& peg, C3DFunction& path) const;

    enSplinePointDataType m_kind;
    bool m_allPoints;
    splinePointData_t m_data;
    DopeSheetLevelId m_level;
    CAnimationSetObj* m_project;
    GUT_CommandContext m_context;
};

class DC_AddSplinePointCommand : public UT_Command {
public:
    // With restore the command copies the peg's present motion path and
    // velocity and puts them back when executed (the reverse of an addition).
    DC_AddSplinePointCommand(CAnimationSetObj* project, DopeSheetLevelId level, C3DPoint& point, double frame,
                             bool lockInTime, const AS_DopeSheetId& scene, bool constantKey, bool linearSpline,
                             bool restore);
    ~DC_AddSplinePointCommand() override;

    UT_Command* Execute() override;
    void RestoreContext() override { m_context.Restore(); }
    UT_String GetLabel() const;

    // The index of the added point, -1 before it was added.
    short GetIndex() const { return m_index; }
    bool IsRestore() const { return m_restore; }
    bool HoldsBackup() const { return m_pathBackup != nullptr || m_velocityBackup != nullptr; }

private:
    bool m_restore;
    std::unique_ptr<C3DFunction> m_pathBackup;
    std::unique_ptr<CFunctionBase> m_velocityBackup;
    short m_index = -1;
    C3DPoint m_point;
    double m_frame;
    bool m_lockInTime;
    bool m_constantKey;
    bool m_linearSpline;
    DopeSheetLevelId m_level;
    CAnimationSetObj* m_project;
    GUT_CommandContext m_context;
};

class DC_DeleteSplinePointCommand : public UT_Command {
public:
    // With restore the command copies the peg's present motion path and puts
    // it back when executed (the reverse of a removal).
    DC_DeleteSplinePointCommand(CAnimationSetObj* project, DopeSheetLevelId level, short pointIndex,
                                const AS_DopeSheetId& scene, bool restore);
    ~DC_DeleteSplinePointCommand() override;

    // Null with SetChangedNothing for a missing peg, path or point.
    UT_Command* Execute() override;
    void RestoreContext() override { m_context.Restore(); }
    UT_String GetLabel() const;

    short GetPointIndex() const { return m_pointIndex; }
    bool IsRestore() const { return m_restore; }
    bool HoldsBackup() const { return m_pathBackup != nullptr; }

private:
    bool m_restore;
    std::unique_ptr<C3DFunction> m_pathBackup;
    short m_pointIndex;
    DopeSheetLevelId m_level;
    CAnimationSetObj* m_project;
    GUT_CommandContext m_context;
};
