#pragma once
// Adding and deleting scenes, and changing the project's settings and a
// scene's name and background colour. No scene context and no notify flag:
// these always notify. The scene-list commands keep a whole scene as a
// stream; deleting and re-adding keeps the scene's id and place.

#include "core/base/AS_DopeSheetId.h"
#include "core/commands/UT_StreamCommand.h"
#include "core/strings/UT_String.h"

class AS_DopeSheetObserverInterface;
class CAnimationSetObj;
class CDopeSheetObj;

class DC_AddSceneCommand : public UT_StreamCommand {
public:
    // Streams the scene at once (project's main palettes, the scene's id).
    DC_AddSceneCommand(CAnimationSetObj* project, unsigned int position, CDopeSheetObj* scene,
                       AS_DopeSheetObserverInterface* sender);

    // A stream that does not read back leaves the project unchanged and
    // changes nothing.
    UT_Command* Execute() override;

private:
    CAnimationSetObj* m_project;
    unsigned int m_position;
    AS_DopeSheetObserverInterface* m_sender;
};

class DC_DeleteSceneCommand : public UT_StreamCommand {
public:
    DC_DeleteSceneCommand(CAnimationSetObj* project, const AS_DopeSheetId& scene, bool deleteFiles,
                          AS_DopeSheetObserverInterface* sender);

    // Refused (changed nothing) for the project's only scene and for a scene
    // the project does not hold.
    UT_Command* Execute() override;

private:
    CAnimationSetObj* m_project;
    AS_DopeSheetId m_scene;
    bool m_deleteFiles;
    AS_DopeSheetObserverInterface* m_sender;
};

class DC_ChangeASPropertiesCommand : public UT_Command {
public:
    DC_ChangeASPropertiesCommand(CAnimationSetObj* project, int frameRate, int cameraWidth, int cameraHeight);
    UT_Command* Execute() override;
    size_t GetSize() const override { return sizeof(*this); }

private:
    CAnimationSetObj* m_project;
    int m_frameRate;
    int m_cameraWidth;
    int m_cameraHeight;
};

class DC_ChangeSceneProperties : public UT_Command {
public:
    // colour: 0x00BBGGRR; the scene gets it opaque.
    DC_ChangeSceneProperties(CAnimationSetObj* project, const AS_DopeSheetId& scene, const UT_String& name,
                             const unsigned long& colour);
    // A scene the project does not hold: changed nothing.
    UT_Command* Execute() override;

private:
    // The inverse puts the alpha back too, so undo restores the stored bytes.
    DC_ChangeSceneProperties(CAnimationSetObj* project, const AS_DopeSheetId& scene, const UT_String& name,
                             unsigned long colour, unsigned char alpha);

    CAnimationSetObj* m_project;
    AS_DopeSheetId m_scene;
    UT_String m_name;
    unsigned long m_colour;
    unsigned char m_alpha = 255;
};
