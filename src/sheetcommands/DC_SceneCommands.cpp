/*
 * Runs scene edits as commands whose Execute makes the change and returns a new command that puts
 * the earlier state back. Adding and deleting are each other's inverse: delete captures the scene
 * in an add command, and add returns a delete for the scene it rebuilt. The two property commands
 * invert themselves, returning a second instance of their own class filled with the values read
 * just before the change. When a command cannot run, it sets its changed-nothing flag and returns
 * null instead of an inverse.
 */
#include "sheetcommands/DC_SceneCommands.h"

#include "core/geometry/VS_RGBA.h"
#include "document/colour/CM_PaletteList.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

#include <algorithm>
#include <memory>

namespace {

AS_DopeSheetNotifProxy* Proxy(CAnimationSetObj* project)
{
    return project ? project->GetDopeSheetNotifProxy() : nullptr;
}

} // namespace

// The scene is read only during construction and this class keeps no pointer to it, so a delete
// command can build this and then remove the scene. With a null scene the id is -1 and nothing is
// streamed.
DC_AddSceneCommand::DC_AddSceneCommand(CAnimationSetObj* project, unsigned int position, CDopeSheetObj* scene,
                                       AS_DopeSheetObserverInterface* sender)
    : UT_StreamCommand(scene ? scene->GetDopeSheetId() : AS_DopeSheetId(-1),
                       project ? project->GetMainPaletteList() : nullptr),
      m_project(project), m_position(position), m_sender(sender)
{
    if (scene)
        StreamIn(scene);
}

UT_Command* DC_AddSceneCommand::Execute()
{
    // The new scene is owned here until release() hands it to the project, so a failed read frees
    // it on return.
    auto scene = std::make_unique<CDopeSheetObj>();
    if (!m_project || !StreamOut(scene.get())) {
        SetChangedNothing(true);
        return nullptr;
    }
    scene->AddDefaultCamera(m_project->GetCameraWidth(), m_project->GetCameraHeight());
    CDopeSheetObj* added = scene.release();
    m_project->AddDopeSheet(added, static_cast<int>(m_position));
    if (AS_DopeSheetNotifProxy* proxy = Proxy(m_project))
        proxy->NotifyDopeSheet(m_sender, AS_DopeSheetUpdateData::SceneAdded, *added);
    // Undoing an add also deletes the scene's files, and its notices carry no sender.
    return new DC_DeleteSceneCommand(m_project, added->GetDopeSheetId(), true, nullptr);
}

DC_DeleteSceneCommand::DC_DeleteSceneCommand(CAnimationSetObj* project, const AS_DopeSheetId& scene,
                                             bool deleteFiles, AS_DopeSheetObserverInterface* sender)
    : UT_StreamCommand(scene, nullptr), m_project(project), m_scene(scene), m_deleteFiles(deleteFiles),
      m_sender(sender)
{
}

UT_Command* DC_DeleteSceneCommand::Execute()
{
    CDopeSheetObj* scene = m_project ? m_project->GetDopeSheet(m_scene) : nullptr;
    // Because one arm is a temporary, the conditional yields a temporary too: order is a separate
    // copy of the list, kept alive by the reference.
    const std::vector<CDopeSheetObj*>& order = m_project ? m_project->GetDopeSheetOrder()
                                                         : std::vector<CDopeSheetObj*>();
    const auto at = std::find(order.begin(), order.end(), scene);
    // The project keeps at least one scene, and only its own scenes go.
    if (!scene || at == order.end() || order.size() < 2) {
        SetChangedNothing(true);
        return nullptr;
    }
    // The index goes back to AddDopeSheet on undo: deleting the second of three scenes stores
    // position 1.
    const auto position = static_cast<unsigned int>(at - order.begin());
    // Must come before DeleteDopeSheet, since the constructor streams the live scene.
    auto* inverse = new DC_AddSceneCommand(m_project, position, scene, nullptr);
    AS_DopeSheetNotifProxy* proxy = Proxy(m_project);
    if (proxy)
        proxy->NotifyDopeSheet(m_sender, AS_DopeSheetUpdateData::SceneRemoving, *scene);
    m_project->DeleteDopeSheet(m_scene, m_deleteFiles);
    if (proxy)
        proxy->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::SceneRemoved, *scene);
    return inverse;
}

DC_ChangeASPropertiesCommand::DC_ChangeASPropertiesCommand(CAnimationSetObj* project, int frameRate,
                                                           int cameraWidth, int cameraHeight)
    : m_project(project), m_frameRate(frameRate), m_cameraWidth(cameraWidth), m_cameraHeight(cameraHeight)
{
}

UT_Command* DC_ChangeASPropertiesCommand::Execute()
{
    if (!m_project) {
        SetChangedNothing(true);
        return nullptr;
    }
    // Takes the current settings before SettingsChanged replaces them; built later, undo would
    // restore the new values.
    auto* inverse = new DC_ChangeASPropertiesCommand(m_project, m_project->GetFrameRate(),
                                                     m_project->GetCameraWidth(), m_project->GetCameraHeight());
    m_project->SettingsChanged(m_frameRate, m_cameraWidth, m_cameraHeight);
    if (AS_DopeSheetNotifProxy* proxy = Proxy(m_project))
        proxy->NotifyAnimSettings(nullptr);
    return inverse;
}

DC_ChangeSceneProperties::DC_ChangeSceneProperties(CAnimationSetObj* project, const AS_DopeSheetId& scene,
                                                   const UT_String& name, const unsigned long& colour)
    : m_project(project), m_scene(scene), m_name(name), m_colour(colour)
{
}

DC_ChangeSceneProperties::DC_ChangeSceneProperties(CAnimationSetObj* project, const AS_DopeSheetId& scene,
                                                   const UT_String& name, unsigned long colour, unsigned char alpha)
    : m_project(project), m_scene(scene), m_name(name), m_colour(colour), m_alpha(alpha)
{
}

UT_Command* DC_ChangeSceneProperties::Execute()
{
    CDopeSheetObj* scene = m_project ? m_project->GetDopeSheet(m_scene) : nullptr;
    if (!scene) {
        SetChangedNothing(true);
        return nullptr;
    }
    const VS_RGBA old = scene->GetBackgroundColor();
    // Packs red into the lowest byte: red 0x11, green 0x22, blue 0x33 give 0x332211. The call to
    // SetBackgroundColor below unpacks in the same order, so the two must change together.
    const unsigned long oldColour = static_cast<unsigned long>(old.red) | (static_cast<unsigned long>(old.green) << 8)
                                    | (static_cast<unsigned long>(old.blue) << 16);
    // Uses the private constructor, as the public one would leave alpha at 255 and undo would lose
    // a translucent background.
    auto* inverse = new DC_ChangeSceneProperties(m_project, m_scene, scene->GetName(), oldColour, old.alpha);
    scene->Rename(m_name);
    scene->SetBackgroundColor(VS_RGBA(static_cast<unsigned char>(m_colour & 0xFF),
                                      static_cast<unsigned char>((m_colour >> 8) & 0xFF),
                                      static_cast<unsigned char>((m_colour >> 16) & 0xFF), m_alpha));
    // Sent once, after both name and colour are set, so a colour-only change is also announced as
    // SceneRenamed.
    if (AS_DopeSheetNotifProxy* proxy = Proxy(m_project))
        proxy->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::SceneRenamed, *scene);
    return inverse;
}
