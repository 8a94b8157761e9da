#pragma once
// The undoable changes of a camera: its position, name, frame size, field
// of view, start frame and duration (DC_UpdateCameraCommand), and the choice
// of a scene's current camera (DC_SetCurrentCameraCommand). Each reads the
// camera's present state into its reverse before it changes anything, and
// notifies the views (category 5) when it changed something, so an undo or
// redo never leaves a view or panel stale.

#include "core/base/AS_DopeSheetId.h"
#include "core/commands/UT_Command.h"
#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"
#include "gui/commands/GUT_CommandContext.h"

#include <memory>

class AS_CameraLevelObj;
class CAnimationSetObj;
class CFunctionBase;

class DC_UpdateCameraCommand : public UT_Command {
public:
    enum enCameraDataType : int {
        eCameraOffset = 0,
        eCameraRename = 1,
        eCameraHeight = 2,
        eCameraWidth = 3,
        eCameraFOV = 4,
        eCameraStartFrame = 5,
        eCameraDuration = 6,
        eCameraDurationRestore = 7,
        eCameraStartAndDuration = 8,
        eCameraStartAndDurationRestore = 9
    };
    static constexpr int kKindCount = 10;

    // duration: the start frame for kind 5; constantFOV: the constant flag
    // for kind 4, the first re-timing option for kinds 6 and 8; flag2: the
    // second re-timing option; name: read by kind 1 (copied); function: a
    // field-of-view function whose points the camera's function takes. The
    // command owns function from construction on.
    struct stCAMERA_DATA_t {
        double offsetEW = 0, offsetNS = 0, offsetFB = 0;
        double value = 0;
        int duration = 0;
        int startFrame = 0;
        bool constantFOV = false;
        bool flag2 = false;
        const UT_String* name = nullptr;
        CFunctionBase* function = nullptr;
    };

    DC_UpdateCameraCommand(CAnimationSetObj* project, DopeSheetLevelId level, enCameraDataType kind,
                           const stCAMERA_DATA_t& data, const AS_DopeSheetId& scene);
    ~DC_UpdateCameraCommand() override;

    // The reverse, or null with SetChangedNothing when a rename is refused
    // or the level names no camera of the current scene.
    UT_Command* Execute() override;
    void RestoreContext() override { m_context.Restore(); }

    UT_String GetLabel() const { return GetLabel(m_kind); }
    static UT_String GetLabel(enCameraDataType kind);
    static const char* GetLabelText(enCameraDataType kind);
    static enCameraDataType ReverseKind(enCameraDataType kind);
    // The notification kind (category 5) a change of the kind sends.
    static int NotificationKind(enCameraDataType kind);
    bool ValidName(const UT_String& name) const;

    enCameraDataType GetKind() const { return m_kind; }
    // The record; name and function point at what the command holds.
    stCAMERA_DATA_t GetData() const;

private:
    DC_UpdateCameraCommand* GetReverseCommand(AS_CameraLevelObj& camera) const;
    // True when it wrote anything.
    bool apply(AS_CameraLevelObj& camera);

    stCAMERA_DATA_t m_data;
    enCameraDataType m_kind;
    CAnimationSetObj* m_project;
    UT_String m_name;
    std::unique_ptr<CFunctionBase> m_function;
    DopeSheetLevelId m_level;
    GUT_CommandContext m_context;
};

// Makes another camera the current camera of a scene; the reverse swaps
// the two ids back.
class DC_SetCurrentCameraCommand : public UT_Command {
public:
    DC_SetCurrentCameraCommand(CAnimationSetObj* project, const AS_DopeSheetId& scene,
                               DopeSheetLevelId previousCamera, DopeSheetLevelId newCamera);

    // Null with SetChangedNothing when the scene or the new camera is missing.
    UT_Command* Execute() override;
    size_t GetSize() const override { return 32; }
    void RestoreContext() override { m_context.Restore(); }
    UT_String GetLabel() const;
    DC_SetCurrentCameraCommand* GetReverseCommand() const;

    DopeSheetLevelId GetPreviousCamera() const { return m_previous; }
    DopeSheetLevelId GetNewCamera() const { return m_new; }

private:
    CAnimationSetObj* m_project;
    AS_DopeSheetId m_scene;
    DopeSheetLevelId m_previous;
    DopeSheetLevelId m_new;
    GUT_CommandContext m_context;
};
