/*
 * Applies one kind of change to a camera and hands back the command that undoes it. Execute finds
 * the camera in the current scene, has GetReverseCommand read the present state, then lets apply
 * write the values that differ; the views are notified only if something was written. Re-timing
 * alters the points of the field-of-view function, which numbers alone cannot bring back, so the
 * re-timing kinds reverse into restore kinds that carry a copy of the function. A second, smaller
 * command switches a scene's current camera by swapping two ids.
 */
#include "scenetools/DC_UpdateCameraCommand.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/CFunctionBase.h"
#include "scenetools/DC_SceneCommandSupport.h"

#include <vector>

namespace {

// Writes the function to memory in its stored form, so that two functions can be compared by
// content. A null function gives an empty vector.
std::vector<unsigned char> storedBytes(const CFunctionBase* f)
{
    if (!f)
        return {};
    DB_MemFile file;
    {
        // The inner scope destroys the store before the buffer is copied, so whatever it still
        // writes on closing is included. The fixed version makes both sides of a comparison use
        // the same format.
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        f->Store(store);
    }
    return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// Duplicate is not a const method, hence the cast. The caller owns the copy; in GetReverseCommand
// it passes to the new command through the record.
CFunctionBase* copyOf(const CFunctionBase* f) { return f ? const_cast<CFunctionBase*>(f)->Duplicate(true) : nullptr; }

// The camera's field-of-view function takes the points of source; true when
// that changed what the camera stores.
bool copyPoints(AS_CameraLevelObj& camera, CFunctionBase* source)
{
    // A null source leaves the camera's function as it is; it does not clear it.
    if (!source)
        return false;
    CFunctionBase* mine = camera.GetFOVFunction();
    if (!mine) {
        // The camera receives its own duplicate, because source stays owned by the command.
        camera.GetFOVFunctionBox()->Set(source->Duplicate(true));
        return true;
    }
    // Equal bytes count as no change, which keeps Execute from notifying the views for nothing.
    if (storedBytes(mine) == storedBytes(source))
        return false;
    mine->MakeCopy(source, true);
    return true;
}

} // namespace

// Takes ownership of data.function, so a record that carries a function may be given to one
// command only; a second would delete it again. The name is copied because the caller's string may
// be a local, as it is in GetReverseCommand. Both raw pointers are then cleared in m_data, and
// GetData fills them in afresh.
DC_UpdateCameraCommand::DC_UpdateCameraCommand(CAnimationSetObj* project, DopeSheetLevelId level,
                                               enCameraDataType kind, const stCAMERA_DATA_t& data,
                                               const AS_DopeSheetId& scene)
    : m_data(data), m_kind(kind), m_project(project), m_function(data.function), m_level(level),
      m_context(scene)
{
    if (m_data.name)
        m_name = *m_data.name;
    m_data.name = nullptr;
    m_data.function = nullptr;
}

// Defined here, where CFunctionBase is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
DC_UpdateCameraCommand::~DC_UpdateCameraCommand() = default;

// The pointers in the returned record are borrowed from the command and are valid only while it
// lives. The function must not be handed to another command, which would take ownership of it.
DC_UpdateCameraCommand::stCAMERA_DATA_t DC_UpdateCameraCommand::GetData() const
{
    stCAMERA_DATA_t d = m_data;
    if (m_kind == eCameraRename)
        d.name = &m_name;
    d.function = m_function.get();
    return d;
}

const char* DC_UpdateCameraCommand::GetLabelText(enCameraDataType kind)
{
    switch (kind) {
    case eCameraOffset: return "Move Camera";
    case eCameraRename: return "Rename Camera";
    case eCameraHeight:
    case eCameraWidth: return "Resize Camera";
    case eCameraFOV: return "Change FOV";
    case eCameraStartFrame: return "";
    case eCameraDuration:
    case eCameraDurationRestore:
    case eCameraStartAndDuration:
    case eCameraStartAndDurationRestore: return "Change Duration";
    }
    return "";
}

UT_String DC_UpdateCameraCommand::GetLabel(enCameraDataType kind)
{
    return DC_SceneCommand::Translate(GetLabelText(kind));
}

// Re-timing and restoring alternate along the undo history. Changing a stored duration of 40 to 60
// with kind 6 gives a reverse of kind 7 holding 40 and the old points; executing that gives a kind
// 6 again, holding 60, which re-times the function anew.
DC_UpdateCameraCommand::enCameraDataType DC_UpdateCameraCommand::ReverseKind(enCameraDataType kind)
{
    switch (kind) {
    case eCameraDuration: return eCameraDurationRestore;
    case eCameraDurationRestore: return eCameraDuration;
    case eCameraStartAndDuration: return eCameraStartAndDurationRestore;
    case eCameraStartAndDurationRestore: return eCameraStartAndDuration;
    default: return kind;
    }
}

int DC_UpdateCameraCommand::NotificationKind(enCameraDataType kind)
{
    return kind == eCameraFOV ? AS_DopeSheetUpdateData::CameraFOVChanged : AS_DopeSheetUpdateData::CameraChanged;
}

bool DC_UpdateCameraCommand::ValidName(const UT_String& name) const
{
    return DC_SceneCommand::NameIsFree(m_project, name);
}

DC_UpdateCameraCommand* DC_UpdateCameraCommand::GetReverseCommand(AS_CameraLevelObj& camera) const
{
    stCAMERA_DATA_t r;
    UT_String name;
    // Durations are recorded as stored, not as the range a constant field of
    // view reads as (0): undo then gives back the stored duration too.
    switch (m_kind) {
    case eCameraOffset:
        r.offsetEW = camera.GetPositionEW();
        r.offsetNS = camera.GetPositionNS();
        r.offsetFB = camera.GetPositionFB();
        break;
    case eCameraRename:
        name = camera.GetLevelName();
        // Points at a local, which is enough because the constructor copies the string before this
        // method returns.
        r.name = &name;
        break;
    case eCameraHeight: r.value = camera.GetHeight(); break;
    case eCameraWidth: r.value = camera.GetWidth(); break;
    case eCameraFOV:
        r.constantFOV = camera.IsConstantFOV();
        r.value = camera.GetFOV();
        r.function = copyOf(camera.GetFOVFunction());
        break;
    case eCameraStartFrame: r.duration = camera.GetStartFrame(); break;
    case eCameraDuration:
    case eCameraStartAndDuration:
        // The forward kinds also need the function as it was, since ChangeDuration is about to
        // alter it; the fallthrough then adds the numbers. The restore kinds skip the copy because
        // their reverse re-times the function instead.
        r.function = copyOf(camera.GetFOVFunction());
        [[fallthrough]];
    case eCameraDurationRestore:
    case eCameraStartAndDurationRestore:
        r.duration = camera.GetDuration();
        r.startFrame = camera.GetStartFrame();
        // The two re-timing options travel through the restore command unused, so that a redo
        // re-times with the same options as the first execution.
        r.constantFOV = m_data.constantFOV;
        r.flag2 = m_data.flag2;
        break;
    }
    return new DC_UpdateCameraCommand(m_project, m_level, ReverseKind(m_kind), r, m_context.GetSceneId());
}

bool DC_UpdateCameraCommand::apply(AS_CameraLevelObj& camera)
{
    const stCAMERA_DATA_t& d = m_data;
    bool changed = false;
    // Writes a value only when it differs from the present one and notes that in changed, which
    // becomes the result of apply.
    auto set = [&changed](auto get, auto setter, auto value) {
        if (get() != value) {
            setter(value);
            changed = true;
        }
    };
    auto setStart = [&](int start) {
        set([&] { return camera.GetStartFrame(); }, [&](int v) { camera.SetStartFrame(v); }, start);
    };
    auto setDuration = [&](int duration) {
        set([&] { return camera.GetDuration(); }, [&](int v) { camera.SetDuration(v); }, duration);
    };
    // Kinds 6 and 8: the range a constant field of view reads as 0 decides.
    auto retime = [&] {
        // A constant field of view has range 0, so for it any nonzero duration gets past this
        // test, even one equal to the stored duration.
        if (camera.Range() == d.duration)
            return;
        camera.SetDuration(d.duration);
        // The function takes its duration as a short, so the value has to be at most 32767 to
        // arrive unchanged.
        if (CFunctionBase* f = camera.GetFOVFunction())
            f->ChangeDuration(static_cast<short>(d.duration), false, d.constantFOV, d.flag2);
        changed = true;
    };
    switch (m_kind) {
    case eCameraOffset:
        set([&] { return camera.GetPositionEW(); }, [&](double v) { camera.SetPositionEW(v); }, d.offsetEW);
        set([&] { return camera.GetPositionNS(); }, [&](double v) { camera.SetPositionNS(v); }, d.offsetNS);
        set([&] { return camera.GetPositionFB(); }, [&](double v) { camera.SetPositionFB(v); }, d.offsetFB);
        break;
    case eCameraRename:
        if (camera.GetLevelName() != m_name) {
            camera.SetLevelName(m_name);
            changed = true;
        }
        break;
    case eCameraHeight:
        set([&] { return camera.GetHeight(); }, [&](double v) { camera.SetHeight(v); }, d.value);
        break;
    case eCameraWidth:
        set([&] { return camera.GetWidth(); }, [&](double v) { camera.SetWidth(v); }, d.value);
        break;
    case eCameraFOV:
        // The raw value is tested first, so a value the camera already has is not clipped. A
        // different one is clipped and compared again: a request beyond the limit writes nothing
        // when the camera already sits at that limit.
        if (d.value != camera.GetFOV())
            set([&] { return camera.GetFOV(); }, [&](double v) { camera.SetFOV(v); }, camera.ClipFOV(d.value));
        set([&] { return camera.IsConstantFOV(); }, [&](bool v) { camera.SetConstantFOV(v); }, d.constantFOV);
        // The points come last, so they have the final word over the two setters above. With |=
        // the copy runs even when changed is already true.
        changed |= copyPoints(camera, m_function.get());
        break;
    case eCameraStartFrame: setStart(d.duration); break;
    case eCameraDuration: retime(); break;
    case eCameraDurationRestore:
        // The duration is set without ChangeDuration here; the saved points replace the re-timed
        // ones, so a second re-timing would only distort them.
        setDuration(d.duration);
        changed |= copyPoints(camera, m_function.get());
        break;
    case eCameraStartAndDuration:
        setStart(d.startFrame);
        retime();
        break;
    case eCameraStartAndDurationRestore:
        setStart(d.startFrame);
        setDuration(d.duration);
        changed |= copyPoints(camera, m_function.get());
        break;
    }
    return changed;
}

UT_Command* DC_UpdateCameraCommand::Execute()
{
    CDopeSheetObj* scene = m_project ? m_project->GetCurrentDopeSheet() : nullptr;
    auto* camera = scene ? dynamic_cast<AS_CameraLevelObj*>(scene->FindCamera(m_level)) : nullptr;
    // A taken or unwritable name and a missing camera change nothing; the
    // history stays.
    if (!camera || (m_kind == eCameraRename && !DC_SceneCommand::AcceptsName(m_project, m_name))) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Has to come before apply, which overwrites the state being recorded. The reverse is returned
    // even if apply finds nothing to write.
    DC_UpdateCameraCommand* reverse = GetReverseCommand(*camera);
    if (apply(*camera))
        DC_SceneCommand::Notify(m_project, AS_DopeSheetUpdateData::ScenePlanningCategory,
                                static_cast<AS_DopeSheetUpdateData::enNotifKind>(NotificationKind(m_kind)), camera);
    return reverse;
}

// ---- current camera ----

DC_SetCurrentCameraCommand::DC_SetCurrentCameraCommand(CAnimationSetObj* project, const AS_DopeSheetId& scene,
                                                       DopeSheetLevelId previousCamera, DopeSheetLevelId newCamera)
    : m_project(project), m_scene(scene), m_previous(previousCamera), m_new(newCamera), m_context(scene)
{
}

UT_String DC_SetCurrentCameraCommand::GetLabel() const { return DC_SceneCommand::Translate("Camera Change"); }

// A command from camera 3 to camera 7 gives one from 7 to 3. The way back rests on the id passed
// as previousCamera, not on the scene's camera at execution, so the caller must pass the camera
// that is really current.
DC_SetCurrentCameraCommand* DC_SetCurrentCameraCommand::GetReverseCommand() const
{
    return new DC_SetCurrentCameraCommand(m_project, m_scene, m_new, m_previous);
}

UT_Command* DC_SetCurrentCameraCommand::Execute()
{
    // The scene is looked up by its own id, so the choice can be changed in a scene that is not
    // the current one.
    CDopeSheetObj* scene = m_project ? m_project->GetDopeSheet(m_scene) : nullptr;
    AS_DopeSheetLevelObj* camera = scene ? scene->FindCamera(m_new) : nullptr;
    if (!camera) {
        SetChangedNothing(true);
        return nullptr;
    }
    scene->SetCurrentCamera(camera);
    // The views follow the current scene's camera; another scene's choice
    // is read when that scene becomes current.
    if (scene == m_project->GetCurrentDopeSheet())
        DC_SceneCommand::Notify(m_project, AS_DopeSheetUpdateData::ScenePlanningCategory,
                                AS_DopeSheetUpdateData::CurrentCameraChanged, camera);
    return GetReverseCommand();
}
