/*
 * Fills the shell's component factory with lambdas that build the scene panel and the two
 * drop-down handlers, each returned as a pointer to its interface.
 */
#include "panels/scenes/SQ_Install.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "panels/scenes/GTL_DropDownHandlers.h"
#include "panels/scenes/SQ_SceneListDlg.h"

void SQ_InstallScenes()
{
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    factory.sceneList = VZS_ComponentFactory::SceneList{
        [](QWidget* parent) -> SQ_SceneListDlgInterface* { return new SQ_SceneListDlg(parent); }};
    factory.dropDownHandlers = VZS_ComponentFactory::DropDownHandlers{
        [](QObject* menu, CAnimationSetObj* project) -> GUT_DropDownButtonHandler* {
            return new GTL_CameraDropDownhandler(menu, project);
        },
        [](QObject* menu, CAnimationSetObj* project) -> GUT_DropDownButtonHandler* {
            return new GTL_SceneDropDownhandler(menu, project);
        }};
}

namespace {

// Runs the installation during static initialisation; the lambda returns true only because a
// namespace-scope constant needs a value.
const bool s_installed = [] {
    SQ_InstallScenes();
    return true;
}();

} // namespace
