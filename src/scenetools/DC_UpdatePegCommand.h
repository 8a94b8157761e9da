#pragma once
// DC_UpdatePegCommand: the one undoable change of a peg's motion. A caller
// describes the change as a kind and a value record, executes the command
// and keeps the reverse it returns; executing a reverse gives the next
// reverse, so undo and redo walk through the kind pairs.
//
// Ownership of functions: a function installed in the peg belongs to the
// peg; a reverse that takes the peg's own function (or a copy of it) owns it
// until it is executed. A command destroys every function its record still
// holds when it is destroyed; Execute hands them over (and destroys those
// it does not install), so an executed command holds none.

#include "core/base/AS_DopeSheetId.h"
#include "core/commands/UT_Command.h"
#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"
#include "gui/commands/GUT_CommandContext.h"

class AS_PegLevelBase;
class C3DFunction;
class CAnimationSetObj;
class CFunctionBase;

class DC_UpdatePegCommand : public UT_Command {
public:
    enum enPegDataType : int {
        ePegOffset = 0,
        ePegLoopFlag = 1,
        ePegLoopType = 2,
        ePegLoopValue = 3,
        ePegExtend = 4,
        ePegExtendRestore = 5,
        ePegRotationFunction = 6,
        ePegSkewFunction = 7,
        ePegScaleNSFunction = 8,
        ePegScaleEWFunction = 9,
        ePegVelocityFunction = 10,
        ePegPivotPath = 11,
        ePegRotationRestore = 12,
        ePegSkewRestore = 13,
        ePegScaleNSRestore = 14,
        ePegScaleEWRestore = 15,
        ePegPivotPathRestore = 16,
        ePegMotionPath = 17,
        ePegMotionPathRestore = 18,
        ePegTransform = 19,
        ePegTransformRestore = 20,
        ePegStaticScaleEW = 21,
        ePegStaticScaleNS = 22,
        ePegStaticRotation = 23,
        ePegStaticSkewing = 24,
        ePegKeepProportions = 25,
        ePegRetime = 26,
        ePegRetimeRestore = 27,
        ePegStartDuration = 28,
        ePegUnassigned = 29, // changes nothing, still notifies
        ePegPivotType = 30,
        ePegClear = 31,
        ePegClearRestore = 32,
        ePegClearKey = 33,
        ePegClearKeyRestore = 34,
        ePegGroupOnExport = 35,
        ePegAddCompositeForGroup = 36,
        ePegAddRemoveExposure = 37,
        ePegAddRemoveExposureRestore = 38,
        ePegConstantZ = 39,
        ePegStretch = 40,
        ePegStretchRestore = 41,
        ePegRotationOrientedToPath = 42
    };
    static constexpr int kKindCount = 43;

    // A plain value record: copying it copies the function pointers, never
    // the functions.
    struct stPegData_t {
        double value = 0;
        double value2 = 0;
        int loopType = 2;
        int frame = 0;
        int duration = 0;
        int startFrame = 0;
        CFunctionBase* function = nullptr;
        C3DFunction* path = nullptr;
        bool flag1 = false, flag2 = false, flag3 = false;
        double staticScaleEW = 1.0, staticScaleNS = 1.0;
        double offsetEW = 0, offsetNS = 0, offsetFB = 0;
        bool noSnap = false;
        C3DFunction* motionPath = nullptr;
        C3DFunction* pivotPath = nullptr;
        CFunctionBase* rotation = nullptr;
        CFunctionBase* skewing = nullptr;
        CFunctionBase* scaleEW = nullptr;
        CFunctionBase* scaleNS = nullptr;
        CFunctionBase* velocity = nullptr;
    };

    // The undo manager's byte estimate of a command without functions.
    static constexpr size_t kBaseSize = 356;

    DC_UpdatePegCommand(CAnimationSetObj* project, DopeSheetLevelId level, enPegDataType kind,
                        const stPegData_t& data, const AS_DopeSheetId& scene);
    ~DC_UpdatePegCommand() override;

    // Applies the kind to the peg of the current scene, notifies, returns
    // the reverse. A level id naming no peg changes nothing and returns
    // null with SetChangedNothing.
    UT_Command* Execute() override;
    size_t GetSize() const override;
    void RestoreContext() override { m_context.Restore(); }

    UT_String GetLabel() const { return GetLabel(m_kind); }
    static UT_String GetLabel(enPegDataType kind);
    // The untranslated label; empty for kinds used inside labelled steps.
    static const char* GetLabelText(enPegDataType kind);
    // The notification kind (category 5) an execution of the kind sends.
    static int NotificationKind(enPegDataType kind);

    enPegDataType GetKind() const { return m_kind; }
    const stPegData_t& GetData() const { return m_data; }
    DopeSheetLevelId GetLevelId() const { return m_level; }
    bool WasExecuted() const { return m_executed; }

    // ---- helpers on a record and a peg ----
    static void BackupAllFunctions(stPegData_t& data, AS_PegLevelBase* peg);
    static void BackupVeloFunction(stPegData_t& data, AS_PegLevelBase* peg);
    static void makePegDirty(AS_PegLevelBase& peg);
    void RestoreAllFunctions(AS_PegLevelBase* peg);
    void RestoreVeloFunction(AS_PegLevelBase* peg);

    // Widens the peg's range to hold frame (relative to its start); returns
    // the reverse of the change made, or null when none was needed.
    static UT_Command* fixPegStartNDuration(AS_PegLevelBase* peg, int frame, CAnimationSetObj* project);

private:
    DC_UpdatePegCommand* GetReverseCommand(AS_PegLevelBase* peg);
    AS_PegLevelBase* findPeg() const;
    void apply(AS_PegLevelBase* peg, const DC_UpdatePegCommand* reverse);
    void applyRetime(AS_PegLevelBase* peg);
    void applyAddRemoveExposure(AS_PegLevelBase* peg);
    void applyStretch(AS_PegLevelBase* peg);
    void applyClear(AS_PegLevelBase* peg);
    void applyClearRestore(AS_PegLevelBase* peg);
    void releaseFunctions();

    bool m_executed = false;
    enPegDataType m_kind;
    stPegData_t m_data;
    DopeSheetLevelId m_level;
    CAnimationSetObj* m_project;
    GUT_CommandContext m_context;
};
