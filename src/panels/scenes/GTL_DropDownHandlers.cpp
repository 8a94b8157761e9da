/*
 * Fills the camera and scene drop-down menus and carries out the user's pick. Filling numbers the
 * items from 0 and stores each object's pointer in m_itemMap under the same number; a pick looks
 * that number up again. Since the document can change between the two steps, the stored pointer is
 * first compared with what the project holds now. A camera change then runs as a command through
 * the undo manager, while a scene change goes through SQ_MakeSceneCurrent.
 */
#include "panels/scenes/GTL_DropDownHandlers.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_PopupMenu.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "panels/scenes/SQ_SceneSwitch.h"
#include "scenetools/DC_UpdateCameraCommand.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <exception>

namespace {

// Appends an item carrying id, ticked when asked.
void AddItem(QMenu* menu, const QString& text, int id, bool ticked)
{
    QAction* action = nullptr;
    // A GUT_IdMenu takes the id itself on insertion; in another menu the id travels in the
    // action's data.
    if (auto* idMenu = qobject_cast<GUT_IdMenu*>(menu)) {
        action = idMenu->findItem(idMenu->insertItem(text, id));
    } else {
        action = menu->addAction(text);
        action->setData(id);
    }
    // Only the ticked item is made checkable, and this has to come before setChecked, which has no
    // effect on a QAction that is not checkable.
    if (action && ticked) {
        action->setCheckable(true);
        action->setChecked(true);
    }
}

// The separator and the application's command of that id, brought up to date.
void AddCommand(QMenu* menu, const char* id)
{
    menu->addSeparator();
    const UI_Accelerators* registry = UI_Accelerators::GetInstance();
    // Without a registry or a command of that id, the menu just ends with the separator.
    if (GUT_Action* action = registry ? registry->GetAction(QString::fromLatin1(id)) : nullptr) {
        action->addTo(menu);
        action->validateAction();
    }
}

// With three items, 0 to 2 pass. The sign is tested before the cast, which would turn -1 into a
// huge number.
bool InRange(int id, size_t count) { return id >= 0 && static_cast<size_t>(id) < count; }

// A menu filled before a change of the document may map a camera or a scene
// that is gone: only ones still there are followed (compared, never read).
bool IsCameraOf(const CDopeSheetObj& scene, const AS_DopeSheetLevelObj* level)
{
    if (level == scene.GetDefaultCamera())
        return true;
    const AS_SPCompositionOrder* order = scene.GetSPCompositionOrder();
    // A scene without a composition order skips the loop, leaving the default camera as the only
    // match.
    for (int i = 0; order && i < order->GetSize(); ++i)
        if (order->GetLevelPtr(static_cast<unsigned>(i)) == level)
            return true;
    return false;
}

bool IsSceneOf(const CAnimationSetObj& project, const CDopeSheetObj* scene)
{
    const std::vector<CDopeSheetObj*>& order = project.GetDopeSheetOrder();
    return std::find(order.begin(), order.end(), scene) != order.end();
}

} // namespace

// ---- camera ----

GTL_CameraDropDownhandler::GTL_CameraDropDownhandler(QObject* parent, CAnimationSetObj* project)
    : QObject(parent), m_animationSet(project)
{
}

void GTL_CameraDropDownhandler::PopulateDropDownMenu(GUT_DropDownButtonHandler::eDropDownType, QMenu* menu)
{
    if (!menu)
        return;
    menu->clear();
    // Emptied before the early return, so that a menu filled without a scene leaves no old
    // pointers behind for a later pick.
    m_itemMap.clear();
    CDopeSheetObj* scene = m_animationSet ? m_animationSet->GetCurrentDopeSheet() : nullptr;
    if (!scene)
        return;
    AS_DopeSheetLevelObj* current = scene->GetCurrentCamera();
    int id = 0;
    if (AS_DopeSheetLevelObj* defaultCamera = scene->GetDefaultCamera()) {
        AddItem(menu, defaultCamera->GetDecoratedLevelName().ToQString(), id, defaultCamera == current);
        // The number grows only when an item is added, so the ids stay without gaps and the map's
        // size can serve as the upper bound in InRange.
        m_itemMap[id++] = defaultCamera;
    }
    AS_CellIterator it = AS_GlobalCellIteratorObservable;
    it.BeginVisibleFullIteration(true);
    // The do loop reads a level before it first advances, so an empty selection has to be ruled
    // out here.
    if (!it.IsEmptySelection())
        do {
            if (AS_DopeSheetLevelObj* camera = it.GetCurrentCameraLevelPtr()) {
                AddItem(menu, camera->GetDecoratedLevelName().ToQString(), id, camera == current);
                m_itemMap[id++] = camera;
            }
        } while (it.NextLevel());
    AddCommand(menu, "addCameraElementDropDown");
}

void GTL_CameraDropDownhandler::OnDropDownMenuActivated(GUT_DropDownButtonHandler::eDropDownType, int id)
{
    if (!InRange(id, m_itemMap.size()) || !m_animationSet)
        return;
    const auto found = m_itemMap.find(id);
    CDopeSheetObj* scene = m_animationSet->GetCurrentDopeSheet();
    AS_DopeSheetLevelObj* chosen = found != m_itemMap.end() ? found->second : nullptr;
    // Picking the current camera again ends here and adds no undo step. IsCameraOf must pass
    // before chosen is dereferenced for its id below.
    if (!scene || !chosen || !scene->GetCurrentCamera() || chosen == scene->GetCurrentCamera() ||
        !IsCameraOf(*scene, chosen))
        return;
    DC_SetCurrentCameraCommand command(m_animationSet, scene->GetDopeSheetId(),
                                       scene->GetCurrentCamera()->GetLevelId(), chosen->GetLevelId());
    // A failure in the command is shown as a message and does not escape into the Qt code that
    // delivered the pick. Without an undo manager the command is not run.
    try {
        if (UT_UndoRedoManager* undo = m_animationSet->GetUndoRedoManager())
            undo->ExecuteCommand(&command, command.GetLabel());
    } catch (const std::exception& e) {
        UT_ErrorMessage(UT_String(QString::fromUtf8(e.what())));
    }
}

// ---- scene ----

GTL_SceneDropDownhandler::GTL_SceneDropDownhandler(QObject* parent, CAnimationSetObj* project)
    : QObject(parent), m_animationSet(project)
{
}

void GTL_SceneDropDownhandler::PopulateDropDownMenu(GUT_DropDownButtonHandler::eDropDownType, QMenu* menu)
{
    if (!menu)
        return;
    menu->clear();
    m_itemMap.clear();
    if (!m_animationSet)
        return;
    int id = 0;
    for (CDopeSheetObj* scene : m_animationSet->GetDopeSheetOrder()) {
        AddItem(menu, scene->GetName().ToQString(), id, scene == m_animationSet->GetCurrentDopeSheet());
        // The id equals the scene's place in the project order when the menu was filled, so the
        // third scene gets 2.
        m_itemMap[id++] = scene;
    }
    AddCommand(menu, "ndNewscene");
}

// Unlike the camera handler, this one does not filter out a pick of the scene that is already
// current; it is passed on like the others.
void GTL_SceneDropDownhandler::OnDropDownMenuActivated(GUT_DropDownButtonHandler::eDropDownType, int id)
{
    if (!InRange(id, m_itemMap.size()))
        return;
    const auto found = m_itemMap.find(id);
    if (found != m_itemMap.end() && m_animationSet && IsSceneOf(*m_animationSet, found->second))
        SQ_MakeSceneCurrent(m_animationSet, found->second);
}
