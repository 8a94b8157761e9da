// The camera and scene drop-downs: their menus filled as they open (ids,
// ticks, the separator and the application's command last) and the choice
// of an item: another camera as one undoable step, a scene made current
// with no step at all.
#include "ScenesTestSupport.h"

#include "gui/commands/GUT_Action.h"
#include "gui/toolbars/UI_DropDownMenu.h"
#include "panels/scenes/GTL_DropDownHandlers.h"

#include <QAction>

namespace {

using Kind = AS_DopeSheetUpdateData;

// One menu entry as the tests compare it. The defaulted comparison takes in all three members, so
// a whole menu can be checked as one vector, order included.
struct Item {
    std::string text;
    int id;
    bool ticked;
    bool operator==(const Item&) const = default;
};

// Lets googletest print an entry when a comparison fails: {"B", 1, true} reads "{B, 1, ticked}"
// and an unticked one "{A, 0}".
std::ostream& operator<<(std::ostream& os, const Item& i)
{
    return os << "{" << i.text << ", " << i.id << (i.ticked ? ", ticked}" : "}");
}

// The menu's items before the separator, then what follows it.
std::vector<Item> Items(QMenu& menu, QStringList& after)
{
    std::vector<Item> items;
    bool separated = false;
    for (QAction* a : menu.actions()) {
        // The separator itself goes in neither list; it only switches the texts that follow over
        // to "after".
        if (a->isSeparator()) {
            separated = true;
            continue;
        }
        // "after" is appended to and not cleared, so a caller reading a menu twice clears it in
        // between. An entry without data gets -100, an id that no expected entry has.
        if (separated)
            after << a->text();
        else
            items.push_back({a->text().toStdString(), a->data().isValid() ? a->data().toInt() : -100,
                             a->isCheckable() && a->isChecked()});
    }
    return items;
}

// Null when no entry has the id. The isValid test matters because an action without data would
// convert to 0 and pass for the entry with id 0. The tests trigger the result at once, so they ask
// only for ids the menu holds.
QAction* ItemWithId(QMenu& menu, int id)
{
    for (QAction* a : menu.actions())
        if (!a->isSeparator() && a->data().isValid() && a->data().toInt() == id)
            return a;
    return nullptr;
}

// Each test gets a project of its own with scenes A, B and C, A being current.
class DropDowns : public ::testing::Test {
protected:
    DropDowns() : p({"A", "B", "C"}) {}
    // Sends the signal a menu gives before it shows, so the handler fills it without a popup on
    // the screen.
    void Open(UI_DropDownMenu& menu) { emit menu.aboutToShow(); }
    // The expected label comes from the registry, so a reworded action does not break the tests.
    QString ActionText(const char* id) const { return p.registry.GetAction(id)->GetQAction()->text(); }

    ScenesProject p;
};

TEST_F(DropDowns, TheCameraMenuListsTheDefaultCameraThenTheScenesCamerasAndTheAddCommand)
{
    CDopeSheetObj* scene = p.Current();
    AS_DopeSheetLevelObj* defaultCamera = scene->GetDefaultCamera();
    ASSERT_NE(defaultCamera, nullptr);
    // The ticks expected below rest on this: a scene just added uses its default camera.
    ASSERT_EQ(scene->GetCurrentCamera(), defaultCamera);
    UI_DropDownMenu menu(nullptr, "cameraDropDown");
    auto* handler = new GTL_CameraDropDownhandler(&menu, p.project.get());
    menu.SetHandler(GUT_DropDownButtonHandler::CameraDropDown, handler);

    // No camera element: the default camera alone, ticked.
    Open(menu);
    QStringList after;
    EXPECT_EQ(Items(menu, after), (std::vector<Item>{{defaultCamera->GetDecoratedLevelName().utf8(), 0, true}}));
    EXPECT_EQ(after, QStringList{ActionText("addCameraElementDropDown")});
    EXPECT_EQ(menu.actions().back(), p.registry.GetAction("addCameraElementDropDown")->GetQAction());
    // The map holds the cameras only; the add command that follows the separator has no entry in
    // it.
    EXPECT_EQ(handler->ItemMap().size(), 1u);

    // Two cameras of the scene, in the scene's order (a new element goes on
    // top); the first added current.
    AS_CameraLevelObj* one = p.AddCamera(scene, "Wide");
    AS_CameraLevelObj* two = p.AddCamera(scene, "Close");
    scene->SetCurrentCamera(one);
    // Points the global iterator at the scene with its order as it stands after the two additions.
    AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
    Open(menu);
    after.clear();
    const std::vector<Item> items = Items(menu, after);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], (Item{defaultCamera->GetDecoratedLevelName().utf8(), 0, false}));
    // Ids follow the menu's order, not that of creation: "Close" was added last and so lies on top
    // with id 1, while "Wide" comes under it with id 2.
    EXPECT_EQ(items[1], (Item{two->GetDecoratedLevelName().utf8(), 1, false}));
    EXPECT_EQ(items[2], (Item{one->GetDecoratedLevelName().utf8(), 2, true}));
    EXPECT_EQ(after, QStringList{ActionText("addCameraElementDropDown")});
    // Filled again, not added to.
    Open(menu);
    after.clear();
    EXPECT_EQ(Items(menu, after).size(), 3u);
    EXPECT_EQ(after.size(), 1);
}

TEST_F(DropDowns, ChoosingAnotherCameraIsOneCameraChangeStepAndTheCurrentOneAddsNothing)
{
    CDopeSheetObj* scene = p.Current();
    AS_DopeSheetLevelObj* defaultCamera = scene->GetDefaultCamera();
    AS_CameraLevelObj* one = p.AddCamera(scene, "Wide");
    AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
    UI_DropDownMenu menu(nullptr, "cameraDropDown");
    auto* handler = new GTL_CameraDropDownhandler(&menu, p.project.get());
    menu.SetHandler(GUT_DropDownButtonHandler::CameraDropDown, handler);
    Open(menu);

    const size_t steps = p.Undo().GetUndoCount();
    ItemWithId(menu, 0)->trigger(); // the current camera
    EXPECT_EQ(p.Undo().GetUndoCount(), steps);
    // With one added camera the valid ids are 0 and 1, so these lie below, just past and far past
    // the range. The handler is called directly because no entry carries them.
    for (int id : {-1, 2, 7})
        handler->OnDropDownMenuActivated(GUT_DropDownButtonHandler::CameraDropDown, id);
    EXPECT_EQ(p.Undo().GetUndoCount(), steps);
    EXPECT_EQ(scene->GetCurrentCamera(), defaultCamera);

    UndoRoundTrip trip = p.Trip();
    // The three checks run after the choice is done, undone and redone, in that order.
    trip.Run([&] { ItemWithId(menu, 1)->trigger(); },
             {[&] { EXPECT_EQ(scene->GetCurrentCamera(), one); },
              [&] { EXPECT_EQ(scene->GetCurrentCamera(), defaultCamera); },
              [&] { EXPECT_EQ(scene->GetCurrentCamera(), one); }});
    EXPECT_EQ(p.Undo().GetUndoLabel().utf8(), "Camera Change");
    // Back through the menu.
    Open(menu);
    QStringList after;
    EXPECT_TRUE(Items(menu, after)[1].ticked);
    ItemWithId(menu, 0)->trigger();
    EXPECT_EQ(scene->GetCurrentCamera(), defaultCamera);
    // One undo leads back to "Wide", so the return to the default camera was a step of its own.
    ASSERT_TRUE(p.Undo().Undo());
    EXPECT_EQ(scene->GetCurrentCamera(), one);
}

TEST_F(DropDowns, TheSceneMenuListsTheScenesInOrderWithTheCurrentTickedAndTheNewSceneCommand)
{
    // The second scene is made current so that a tick put on the first entry by default would
    // fail.
    p.project->SetCurrentDopeSheet(p.Scene(1), CAnimationSetObj::ProjectScene);
    UI_DropDownMenu menu(nullptr, "sceneDropDown");
    auto* handler = new GTL_SceneDropDownhandler(&menu, p.project.get());
    menu.SetHandler(GUT_DropDownButtonHandler::SceneDropDown, handler);
    Open(menu);
    QStringList after;
    EXPECT_EQ(Items(menu, after), (std::vector<Item>{{"A", 0, false}, {"B", 1, true}, {"C", 2, false}}));
    EXPECT_EQ(after, QStringList{ActionText("ndNewscene")});
    EXPECT_EQ(menu.actions().back(), p.registry.GetAction("ndNewscene")->GetQAction());
    EXPECT_EQ(handler->ItemMap().at(2), p.Scene(2));

    // Without a project the menu stays empty.
    UI_DropDownMenu empty(nullptr, "sceneDropDown2");
    empty.SetHandler(GUT_DropDownButtonHandler::SceneDropDown, new GTL_SceneDropDownhandler(&empty, nullptr));
    // An entry put in beforehand shows that opening clears the menu even without a project; a menu
    // empty from the start would prove nothing.
    empty.addAction("left over");
    Open(empty);
    EXPECT_TRUE(empty.actions().isEmpty());
}

TEST_F(DropDowns, ChoosingASceneEvenTheCurrentOneMakesItCurrentAndSaysSoWithNoStep)
{
    UI_DropDownMenu menu(nullptr, "sceneDropDown");
    auto* handler = new GTL_SceneDropDownhandler(&menu, p.project.get());
    menu.SetHandler(GUT_DropDownButtonHandler::SceneDropDown, handler);
    Open(menu);
    const size_t steps = p.Undo().GetUndoCount();
    struct Case {
        int id;
        int current;
    };
    // Scene 2 is chosen twice: the second time it is already current and must still be announced
    // in full. The last case goes back to scene 0, which the final check relies on.
    for (const Case& c : {Case{2, 2}, Case{2, 2}, Case{0, 0}}) {
        SCOPED_TRACE(c.id);
        p.spy.heard.clear();
        ItemWithId(menu, c.id)->trigger();
        EXPECT_EQ(p.Current(), p.Scene(c.current));
        EXPECT_EQ(AS_GlobalCellIteratorObservable.GetDopeSheet(), p.Scene(c.current));
        // An ASSERT, since the lines below read the last notice and need the list not to be empty.
        ASSERT_EQ(p.spy.Kinds(), (std::vector<int>{Kind::CurrentSceneChanging, Kind::CurrentSceneChanged}));
        EXPECT_EQ(p.spy.heard.back().scene, p.Scene(c.current));
        EXPECT_EQ(p.spy.heard.back().category, Kind::SceneCategory);
    }
    EXPECT_EQ(p.Undo().GetUndoCount(), steps);
    p.spy.heard.clear();
    // Three scenes give ids 0 to 2, so 3 is the first past the end. Such an id must neither switch
    // nor announce anything.
    for (int id : {-1, 3, 100})
        handler->OnDropDownMenuActivated(GUT_DropDownButtonHandler::SceneDropDown, id);
    EXPECT_TRUE(p.spy.heard.empty());
    EXPECT_EQ(p.Current(), p.Scene(0));
}

TEST_F(DropDowns, AMenuFilledBeforeASceneWentAwayDoesNotFollowIt)
{
    UI_DropDownMenu menu(nullptr, "sceneDropDown");
    auto* handler = new GTL_SceneDropDownhandler(&menu, p.project.get());
    menu.SetHandler(GUT_DropDownButtonHandler::SceneDropDown, handler);
    Open(menu);
    // The menu is not opened again after this, so it still has an entry for id 2 whose scene is
    // gone. The handler has to notice that when the id arrives, instead of making a deleted scene
    // current.
    p.project->DeleteDopeSheet(p.Scene(2)->GetDopeSheetId(), false);
    p.spy.heard.clear();
    handler->OnDropDownMenuActivated(GUT_DropDownButtonHandler::SceneDropDown, 2);
    EXPECT_TRUE(p.spy.heard.empty());
    EXPECT_EQ(p.Current(), p.Scene(0));
}

} // namespace
