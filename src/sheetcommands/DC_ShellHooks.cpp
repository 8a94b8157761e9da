// The commands of this library that lower ones make through hooks, installed
// when it loads: the rename of the in-place element name field and the
// application's change of frame rate and camera size.
#include "app/shell/VZS_ComponentFactory.h"
#include "gui/fields/GUT_RenameLineEdit.h"
#include "sheetcommands/DC_LevelCommands.h"
#include "sheetcommands/DC_SceneCommands.h"

namespace {

struct Installer {
    Installer()
    {
        GUT_RenameLineEdit::SetRenameCommandFactory([](CAnimationSetObj* project, bool notify,
                                                       const DopeSheetLevelId& level, const UT_String& name,
                                                       const AS_DopeSheetId& scene) -> UT_Command* {
            return new DC_RenameLevelCommand(project, notify, level, name, scene);
        });
        VZS_ComponentFactory::Instance().animationPropertiesCommand = VZS_ComponentFactory::AnimationPropertiesCommand{
            [](CAnimationSetObj* project, int frameRate, int width, int height) -> UT_Command* {
                return new DC_ChangeASPropertiesCommand(project, frameRate, width, height);
            }};
    }
};

const Installer g_installer;

} // namespace
