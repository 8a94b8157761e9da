// The binding's context menus built from the program's actions file: every
// item an action of the file with its receiver's slot, every menu built
// without an undefined action; then, in a real window over the panel bound
// to a project, right clicks on a row and on the empty area open their menus
// in order, and the structure edits chosen from them (with QTest keys) are
// one undo step each, compared by the project's stored bytes.

#include "timeline/edits/EditFixture.h"
#include "timeline/window/LayerListHandlerDouble.h"

#include "core/settings/UT_MessageHandler.h"
#include "exposuresheet/window/CDopeSheetView.h"
#include "gui/commands/GUT_Action.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "support/WaitFor.h"
#include "timeline/layers/TL_Layer.h"
#include "timeline/panel/TL_LayersView.h"
#include "timeline/panel/TL_Timeline.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"
#include "timeline/toolkit/TL_DockSplitter.h"

#include <QApplication>
#include <QMenu>
#include <QMetaMethod>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Fixture = EditFixtureOf<TL_WebVorlLayerList>;

// The action ids the binding builds its items from, as the layer list's construction lists them.
const std::set<std::string> kBuiltIds = {
    "changeStartFrame", "changeDuration", "changeLoops", "changeElementColor", "changeElementBkcolor",
    "defaultElementColor", "arrangeDetachfromparent", "arrangeAttachtonextobject", "elementSendBackward",
    "elementBringForward", "selectchildren", "dopesheetAddElement", "dopesheetDeleteElement",
    "dopesheetRenameElement", "cloneColumn", "duplicateElementSP", "addPegReparent", "clearPegsSP",
    "ToggleConstantZ", "insertElementAnnotation", "showsoundwaveforms", "timelineAddVectorElement", "addNoteVectorElement",
    "timelineAddImageElement", "timelineAddSoundElement", "addPegElement", "addCameraElement", "timelineAddMediaElement",
    "addColorFxElement", "addClipFxElement", "addDropShadowFxElement", "editCut", "editCopy", "editPaste",
    "elementBringToFront", "elementSendToBack", "collapseexpand", "showHideSP", "showAllSP", "hideAllOthersSP",
    "editSound", "addExposure", "removeExposure", "insertBlankFrame", "removeBlankFrame", "dopesheetSetExposure1",
    "dopesheetSetExposure2", "dopesheetSetExposure3", "dopesheetSetExposureCustom", "insertKeyframe",
    "removeKeyframe", "dopesheetAddNamedCells", "editDelete", "createCycle", "advancedCreateCycle",
    "duplicateDrawingSP", "showeffectparameters", "showalleffectsparameters", "hidealleffectsparameters",
    "extendExposure", "extendPegDuration", "lockLock", "lockUnlock", "lockLockAll", "lockUnlockAll",
    "lockLockAllOthers", "importFromFile", "dopesheetImportImages", "dopesheetImportImagesWithKeying",
    "dopesheetCaptureDevice", "MenuAcquireTWAIN", "MenuAcquireAndVectorizeTWAIN", "SelectSourceTWAIN",
    "pegSetConstantInterval", "pegSetNonConstantInterval", "importImageFromPlugin", "modifyLipsync",
    "dopesheet_ImportSound", "dopesheet_importMovie", "dopesheet_vectorizeBitmapLevel", "setAsNoteLevel",
    "unsetAsNoteLevel", "showAllNoteLevels", "hideAllNoteLevels"};

// The command slots of the timeline's command handler.
const std::set<std::string> kHandlerSlots = {
    "OnDopeSheetAddElement()", "OnDopeSheetDeleteElement()", "OnDopeSheetRenameElement()", "OnCloneColumn()",
    "OnDuplicateColumn()", "OnInsertLevelAnnotation()", "OnAddVectorElement()", "OnAddNoteVectorElement()",
    "OnAddImageElement()", "OnAddSoundElement()", "OnAddPegElement()", "OnAddPegReparent()",
    "OnAddCameraElement()", "OnAddColorFxElement()", "OnAddClipFxElement()", "OnAddDropShadowFxElement()",
    "OnAddMediaElement()", "OnSelectAll()", "OnDeselectAll()", "OnSelectChilds()", "OnSelectChildren()",
    "OnSelectParent()", "OnSelectChild()", "OnSelectNextChild()", "OnSelectPreviousChild()", "OnShowAll()",
    "OnHideAll()", "OnShowHide()", "OnShowAllNoteLevels()", "OnHideAllNoteLevels()", "OnShowEffectParameters()",
    "OnShowAllEffectsParameters()", "OnHideAllEffectsParameters()", "OnChangeElementColor()",
    "OnDefaultElementColor()", "OnChangeElementBkColor()", "OnElementBringToFront()", "OnElementBringForward()",
    "OnElementSendBackward()", "OnElementSendToBack()", "OnSetExposureTo1()", "OnSetExposureTo2()",
    "OnSetExposureTo3()", "OnSetExposure()", "OnAddExposure()", "OnRemoveExposure()", "OnInsertBlankFrame()",
    "OnRemoveBlankFrame()", "OnInsertCells()", "OnExtendExposure()", "OnAddExposureKeyframe()",
    "OnRemoveExposureKeyframe()", "OnCut()", "OnCutSpecial()", "OnCopy()", "OnPaste()", "OnPasteSpecial()",
    "OnPasteSpecialAgain()", "OnDelete()", "OnCreateCycle()", "OnCreateAdvancedCycle()", "OnChangeBarStartFrame()",
    "OnChangeDuration()", "OnChangeNumberOfLoops()", "OnAttachToNextObject()", "OnDetachFromParent()",
    "OnCollapseExpand()", "OnClearPeg()", "OnClearSelectedPegs()", "OnToggleConstantZ()", "OnSetConstantKeyframe()",
    "OnSetNonConstantKeyframe()", "OnUniformLeftKeyframe()", "OnUniformRightKeyframe()", "OnAddDefaultKeyframe()",
    "OnUpdateDrawingsFromTemplate()", "OnDuplicateDrawing()", "OnCenterSelectedLevel()", "OnLockAll()",
    "OnUnlockAll()", "OnLock()", "OnUnlock()", "OnLockOthers()", "OnSetAsNoteLevel()", "OnUnsetAsNoteLevel()",
    "OnFileImport()", "OnFileCaptureDevice()", "OnFile_TWAIN_Acquire()", "OnFile_TWAIN_SelectSource()",
    "OnEditSound()", "OnChangeCurrentFrame()", "OnPlaybackRangeFree()", "OnPlaybackRangeAutomaticFit()",
    "OnChangePlaybackStartFrame()", "OnChangePlaybackEndFrame()", "OnShowSoundWaveforms()", "OnSoundPlayback()",
    "OnSoundScrubbing()", "OnZoomIn()", "OnZoomOut()"};

// Scanner and camera acquisition: its host is not built yet, so these items show disabled.
const std::set<std::string> kAcquisitionIds = {"dopesheetCaptureDevice", "MenuAcquireTWAIN",
                                               "MenuAcquireAndVectorizeTWAIN", "SelectSourceTWAIN"};

// Takes the signature in Qt's normalized form, "OnLock()" with the parentheses. indexOfSlot also
// searches the base classes and gives -1 when it finds nothing, so the index must be tested before
// method() is asked for the signature.
bool HasSlot(const QMetaObject& meta, const std::string& slot)
{
    const int index = meta.indexOfSlot(slot.c_str());
    return index >= 0 && meta.method(index).methodSignature().toStdString() == slot;
}

// The items of a popup: a submenu by its title, a separator "-", an action by its id.
QStringList Render(const QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->menu()->title() : a->objectName());
    return out;
}

// Looks at the direct entries only and returns the first match, or null. The title is compared
// with its mnemonic mark, so it is "Displa&y" and not "Display".
QMenu* Submenu(const QMenu* menu, const QString& title)
{
    for (QAction* a : menu->actions())
        if (a->menu() && a->menu()->title() == title)
            return a->menu();
    return nullptr;
}

// Skips entries that open a submenu and does not search inside them; an item of "New" is found
// only when that submenu is passed in. Null when the id is not there.
QAction* ItemOf(const QMenu* menu, const QString& id)
{
    for (QAction* a : menu->actions())
        if (!a->menu() && a->objectName() == id)
            return a;
    return nullptr;
}

// The action file's registry with the stand-in handler, shared by both suites.
struct Actions {
    // The registry is filled before its address is handed to the window class, because menus built
    // from then on look up their actions there. That pointer is static, so it serves every
    // TL_BasicWindowQT, and only one Actions should exist at a time.
    Actions()
    {
        RM_GuiResource::RM_LoadActions(UT_String("actions.xml"), registry, &owner);
        TL_BasicWindowQT::SetAccelerators(&registry);
    }
    // Runs before the members are destroyed, so the window class drops its pointer while the
    // registry is still alive.
    ~Actions() { TL_BasicWindowQT::SetAccelerators(nullptr); }
    QObject owner;
    UI_Accelerators registry;
    // Its list starts as null; a test or fixture that wants the commands to act on a scene has to
    // set it.
    LayerListHandlerDouble handler;
};

// ---- the items and the actions file (no window) ----

TEST(LayerListActions, EveryBuiltItemIsAnActionOfTheFileBoundToItsReceiversSlot)
{
    Actions actions;
    TL_WebVorlLayerList list;
    const std::vector<std::string> built = list.GetMenuItems().GetActionIds();
    // The set comparison finds missing and extra ids but would hide a repeated one. The size check
    // after it compares the unreduced list, so an id built twice fails there.
    EXPECT_EQ(std::set<std::string>(built.begin(), built.end()), kBuiltIds);
    EXPECT_EQ(built.size(), kBuiltIds.size());
    int toHandler = 0;
    for (const std::string& id : kBuiltIds) {
        SCOPED_TRACE(id);
        GUT_Action* action = actions.registry.GetAction(QString::fromStdString(id));
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->text().isEmpty());
        const std::string target = action->GetTarget().GetName().toStdString();
        // A slot string made by Qt's SLOT() starts with the code character '1', which is not part
        // of the signature: "1OnCut()" becomes "OnCut()".
        const std::string slot = action->GetSlot().substr(1);
        if (kAcquisitionIds.count(id)) {
            EXPECT_EQ(target, "ImageAcquisition");
        } else if (target == "TimeLine") {
            ++toHandler;
            // Two checks with different aims: the first holds the actions file to the list of
            // handler commands above, the second makes sure the double can receive the command in
            // the window tests.
            EXPECT_TRUE(kHandlerSlots.count(slot)) << slot;
            EXPECT_TRUE(HasSlot(LayerListHandlerDouble::staticMetaObject, slot)) << slot;
        } else {
            // Imports and lip-sync: the exposure sheet answers them.
            EXPECT_EQ(target, "DopeSheetView");
            EXPECT_TRUE(HasSlot(CDopeSheetView::staticMetaObject, slot)) << slot;
        }
    }
    // Of the 84 ids above, 4 are acquisition items and 8 go to the exposure sheet (imports,
    // vectorizing and lip-sync), which leaves 72. An id that moves to another target changes this
    // count even if its slot exists there.
    EXPECT_EQ(toHandler, 72);
}

// Every menu the binding fills, for every kind of first selected layer and for none, builds with the file's
// actions; with the handler present its items are enabled, the acquisition items are not.
TEST(LayerListActions, WalkingEveryMenuRaisesNoUndefinedAction)
{
    Actions actions;
    Fixture f;
    actions.handler.list = &f.binding;
    // The double braces make a list that already holds one empty selection. With the fixture's
    // nine layers added one by one that gives 10 selections, and three menus each make 30 popups.
    std::vector<std::vector<int>> selections{{}};
    for (int i = 0; i < f.Order()->GetSize(); ++i)
        selections.push_back({i});
    // Gathered over all popups and checked once after the loops, since no single selection has to
    // show every item.
    std::set<std::string> seen;
    for (const std::vector<int>& selection : selections) {
        SCOPED_TRACE(selection.empty() ? -1 : selection.front());
        f.Select(selection, 0);
        using Fill = void (TL_WebVorlLayerList::*)(TL_Menu&);
        // A braced list in a range-for needs one element type. The casts give the three member
        // pointers that type, whether a method is inherited or overloaded.
        for (Fill fill : {static_cast<Fill>(&TL_WebVorlLayerList::FillMenuForLayerSelection),
                          static_cast<Fill>(&TL_WebVorlLayerList::FillMenuForTrackSelection),
                          static_cast<Fill>(&TL_WebVorlLayerList::FillTracksViewMenu)}) {
            TL_Menu menu;
            (f.binding.*fill)(menu);
            TL_BasicWindowQT window;
            QMenu popup;
            // Turns the toolkit's menu description into Qt actions, looked up in the registry that
            // Actions installed; an id the registry does not know is expected to show as an
            // exception.
            EXPECT_NO_THROW(window.CreateQTMenu(menu, &popup));
            // A std::function and not auto, because the lambda calls itself for submenus. It
            // returns void, as ASSERT_NE needs; a failed assertion leaves only the menu level
            // being walked.
            std::function<void(QMenu*)> walk = [&](QMenu* m) {
                // The popup is never opened, so the signal is sent by hand to let the items
                // refresh their state. It has to come before isEnabled() is read, and each submenu
                // gets its own.
                emit m->aboutToShow();
                for (QAction* a : m->actions()) {
                    if (a->isSeparator())
                        continue;
                    if (a->menu()) {
                        walk(a->menu());
                        continue;
                    }
                    const std::string id = a->objectName().toStdString();
                    seen.insert(id);
                    GUT_Action* action = actions.registry.GetAction(a->objectName());
                    ASSERT_NE(action, nullptr) << id;
                    // Items aimed at neither the acquisition target nor the handler are left out
                    // here: with no exposure sheet in this test, their enabled state says nothing.
                    if (kAcquisitionIds.count(id))
                        EXPECT_FALSE(a->isEnabled()) << id;
                    else if (action->GetTarget().GetName() == "TimeLine")
                        EXPECT_TRUE(a->isEnabled()) << id;
                }
            };
            walk(&popup);
        }
    }
    // The layer, empty-area, track and tracks-view menus reach every item but the ones only the
    // application's menus and keys use.
    for (const char* id : {"lockLockAllOthers", "MenuAcquireTWAIN", "addPegElement", "showsoundwaveforms",
                           "dopesheet_importMovie", "extendPegDuration", "modifyLipsync"})
        EXPECT_TRUE(seen.count(id)) << id;
}

// ---- the panel in a real window ----

class MenuTimeline : public TL_Timeline {
public:
    using TL_Timeline::TL_Timeline;
    // Nothing in these tests depends on the playback range, so the hook is left empty.
    void AdjustPlaybackRange(bool) override {}
};

// Runs the real panel in a window over a scene that Bind() can replace. A right click goes to the
// layers widget, the popup's items are resolved through actions, and the chosen command reaches
// the double, which runs it on the binding that the panel shows. The panel, the double and the
// fixture must therefore change scenes together.
class WindowLayerListMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        top = std::make_unique<QWidget>();
        top->setGeometry(60, 60, 900, 420);
        auto* splitter = new TL_SplitterWindowQT(nullptr);
        panel = std::make_unique<MenuTimeline>(splitter);
        // The parent is set before Create(), so the splitter is made as a child of top and not as
        // a window of its own.
        splitter->SetParentNativeWindow(top.get());
        panel->Create();
        native = static_cast<QWidget*>(splitter->GetNativeWindow());
        native->setGeometry(0, 0, 900, 420);
        Bind();
        top->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));
        // Updated once more with the window on screen, and the wait lets pending layout and paint
        // events through before the first click.
        panel->Update();
        QTest::qWait(30);
    }
    void TearDown() override
    {
        // The panel and the double both point at the fixture's binding, so both let go of it
        // before the fixture is destroyed; the panel and its parent window follow.
        panel->SetLayerList(nullptr);
        actions.handler.list = nullptr;
        fixture.reset();
        panel.reset();
        top.reset();
        // Checked last, so messages raised during the teardown count too. The streamed text is
        // evaluated only when the expectation fails, and then there is a first record to show.
        EXPECT_TRUE(errors.records.empty()) << errors.records.front().text.utf8();
    }
    // A fresh scene under the panel.
    void Bind()
    {
        // Null on the first call, from SetUp(); the later calls come from a test that wants a
        // fresh scene for each of its cases.
        if (fixture) {
            panel->SetLayerList(nullptr);
            actions.handler.list = nullptr;
            // The old scene lets go of the shared cursor before the new one takes it.
            fixture.reset();
        }
        fixture = std::make_unique<Fixture>();
        // The binding reads the new scene before the panel receives it, so the rows the panel
        // draws and the indices the tests use agree.
        fixture->Rebuild();
        actions.handler.list = &fixture->binding;
        panel->SetLayerList(&fixture->binding);
        panel->Update();
    }
    // The widget that takes the mouse events. Positions from Row() and Empty() are relative to it,
    // not to the window.
    QWidget* Layers() { return static_cast<TL_BasicWindowQT*>(panel->GetLayersView().GetImplementation())->GetQTWindow(); }
    // The middle of the row of an internal layer, on its name.
    QPoint Row(int internal)
    {
        // Internal and visible indices differ when rows are hidden from the list, and a negative
        // one means that the layer has no row to click. Rows are 19 px high and the middle lies 9
        // px down: visible row 2 is at 19 * 2 + 9 = 47 px below the header.
        const int row = fixture->binding.GetVisibleIndex(internal);
        EXPECT_GE(row, 0);
        return {150, TL_LayersView::kHeaderHeight + 19 * row + 9};
    }
    // 40 px below the last row: with nine layers 19 * 9 + 40 = 211 px below the header. It is
    // computed on each call, so it moves down as elements are added.
    QPoint Empty() { return {150, TL_LayersView::kHeaderHeight + 19 * fixture->binding.GetNumberOfLayers() + 40}; }
    // With no modifier the clicked row becomes the selection; with Ctrl it is added to the rows
    // already selected.
    void Click(QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(Layers(), Qt::LeftButton, modifiers, at);
        QTest::qWait(10);
    }
    static QMenu* OpenPopup()
    {
        // Waits at most 200 times 10 ms, about 2 seconds, then gives null so that the caller can
        // fail instead of hanging.
        for (int i = 0; i < 200; ++i) {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && menu->isVisible())
                return menu;
            QTest::qWait(10);
        }
        return nullptr;
    }
    // A right click at p; script runs on the popup while it is open, then whatever is still open closes.
    void RightClick(QPoint p, const std::function<void(QMenu*)>& script)
    {
        // The press does not return while the popup is open, so the script has to be scheduled
        // first; the zero timer then fires inside the popup's event loop. The lambda refers to
        // locals of this function, which is sound because the timer is a local too and cannot fire
        // after the return.
        bool ran = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ran = true;
            QMenu* menu = OpenPopup();
            EXPECT_NE(menu, nullptr);
            if (menu)
                script(menu);
            // Closes from the innermost popup outwards, as activePopupWidget() gives the one
            // opened last. A popup left open, after an empty script or a failed assertion, would
            // keep the press from returning.
            while (QWidget* open = QApplication::activePopupWidget())
                open->close();
        });
        timer.start(0);
        QTest::mousePress(Layers(), Qt::RightButton, {}, p);
        QTest::mouseRelease(Layers(), Qt::RightButton, {}, p);
        // False would mean that the press came back without running an event loop, that is,
        // without a popup.
        EXPECT_TRUE(ran);
        QTest::qWait(10);
    }
    // Opens the submenu titled title with the keys, then chooses the item of id with Return.
    static void Choose(QMenu* menu, const QString& title, const QString& id)
    {
        // Reaches one level down only. The submenu is made active and opened with Right, as Return
        // goes to a menu that is on screen; the enabled check comes before the key because a
        // disabled item would ignore it and the failure would show up later as a missing undo
        // step.
        QMenu* sub = Submenu(menu, title);
        ASSERT_NE(sub, nullptr) << title.toStdString();
        menu->setActiveAction(sub->menuAction());
        QTest::keyClick(menu, Qt::Key_Right);
        VZ_WAIT_TRUE(sub->isVisible());
        QAction* item = ItemOf(sub, id);
        ASSERT_NE(item, nullptr) << id.toStdString();
        ASSERT_TRUE(item->isEnabled()) << id.toStdString();
        sub->setActiveAction(item);
        QTest::keyClick(sub, Qt::Key_Return);
    }

    // Declared first and so destroyed last: the registry and the double outlive the panel, whose
    // popups and commands use them.
    Actions actions;
    UT_RecordingMessageHandler errors;
    // After errors, so that the setter is destroyed while the recorder it installed still exists.
    UT_MsgHandlerSetter setter{&errors};
    std::unique_ptr<Fixture> fixture;
    std::unique_ptr<QWidget> top;
    std::unique_ptr<MenuTimeline> panel;
    QWidget* native = nullptr;
};

// Level names in scene order, separated by single spaces, so one string comparison checks a whole
// reordering. The untouched fixture reads "P A B S C M E G Pg".
std::string Names(const Fixture& f)
{
    std::string out;
    for (int i = 0; i < f.Order()->GetSize(); ++i)
        out += (out.empty() ? "" : " ") + f.Order()->GetLevelPtr(static_cast<unsigned>(i))->GetLevelName().utf8();
    return out;
}

// Gives the index in the scene order, or -1. Indices move when elements are added or reordered, so
// checks made after an edit look names up again; with equal names the first one wins.
int FindByName(const Fixture& f, const std::string& name)
{
    for (int i = 0; i < f.Order()->GetSize(); ++i)
        if (f.Order()->GetLevelPtr(static_cast<unsigned>(i))->GetLevelName().utf8() == name)
            return i;
    return -1;
}

// One character per element, index 0 on the left: "010000000" says that of nine elements only the
// one at index 1 has the property.
std::string Flags(const Fixture& f, const std::function<bool(int)>& on)
{
    std::string out;
    for (int i = 0; i < f.Order()->GetSize(); ++i)
        out += on(i) ? '1' : '0';
    return out;
}

} // namespace

TEST_F(WindowLayerListMenus, RowAndEmptyAreaMenusHoldTheirSubmenusInOrder)
{
    // A menu written as Render() gives it: submenu titles with their mnemonic mark, "-" for
    // separators and ids for plain items. The camera's menu is the common part, and the sound row
    // is compared with this list plus its additions.
    const QStringList layerMenu{"Annotation Elements", "-", "Arrange", "-", "Displa&y", "-", "Lock", "-",
                                "cloneColumn", "duplicateElementSP", "dopesheetDeleteElement",
                                "dopesheetRenameElement", "-", "clearPegsSP", "-", "insertElementAnnotation"};
    RightClick(Row(fixture->Index(fixture->camera)), [&](QMenu* menu) {
        EXPECT_EQ(Render(menu), layerMenu);
        struct Sub {
            const char* title;
            QStringList items;
        };
        const Sub subs[] = {
            {"Annotation Elements", {"setAsNoteLevel", "unsetAsNoteLevel", "-", "showAllNoteLevels", "hideAllNoteLevels"}},
            {"Arrange", {"elementBringToFront", "elementBringForward", "elementSendBackward", "elementSendToBack", "-",
                         "collapseexpand", "selectchildren", "-", "arrangeAttachtonextobject",
                         "arrangeDetachfromparent"}},
            {"Displa&y", {"showHideSP", "showAllSP", "hideAllOthersSP", "-", "showeffectparameters",
                          "showalleffectsparameters", "hidealleffectsparameters", "-", "changeElementColor",
                          "changeElementBkcolor", "defaultElementColor"}},
            {"Lock", {"lockLock", "lockUnlock", "lockLockAll", "lockUnlockAll", "lockLockAllOthers"}},
        };
        for (const Sub& s : subs) {
            const QMenu* sub = Submenu(menu, s.title);
            // Must stop here on null, since Render() reads the menu it is given.
            ASSERT_NE(sub, nullptr) << s.title;
            EXPECT_EQ(Render(sub), s.items) << s.title;
        }
        // The items show the file's texts.
        EXPECT_EQ(ItemOf(menu, "cloneColumn")->text(), "Clone Element");
    });
    // The row clicked is the selection.
    EXPECT_EQ(fixture->binding.GetInternalSelection().GetFirstLayer(), fixture->Index(fixture->camera));

    // A sound row adds its sound items.
    RightClick(Row(fixture->Index(fixture->sound)), [&](QMenu* menu) {
        EXPECT_EQ(Render(menu), layerMenu + QStringList({"-", "editSound", "modifyLipsync"}));
    });

    RightClick(Empty(), [&](QMenu* menu) {
        // With no row under the pointer only the creation and display menus remain, and "Displa&y"
        // here holds two items instead of the row menu's longer list.
        EXPECT_EQ(Render(menu), (QStringList{"New", "-", "Displa&y"}));
        EXPECT_EQ(Render(Submenu(menu, "New")),
                  (QStringList{"timelineAddVectorElement", "timelineAddImageElement", "timelineAddSoundElement", "timelineAddMediaElement",
                               "addNoteVectorElement", "-", "addCameraElement", "addPegElement", "-",
                               "addColorFxElement", "addClipFxElement", "addDropShadowFxElement", "-",
                               "dopesheetAddElement"}));
        EXPECT_EQ(Render(Submenu(menu, "Displa&y")),
                  (QStringList{"showalleffectsparameters", "hidealleffectsparameters"}));
    });
    // The sound row was selected by the click before, so zero shows that a right click on the
    // empty area clears the selection.
    EXPECT_EQ(fixture->binding.GetInternalSelection().GetNumberOfLayers(), 0);
}

TEST_F(WindowLayerListMenus, NewPegChosenWithKeysIsOneStep)
{
    Fixture& f = *fixture;
    const auto newPeg = [&] {
        // Goes by arrow keys all the way, without setActiveAction(), so that the order of the
        // items and the keyboard handling of the nested menu are tested too.
        RightClick(Empty(), [](QMenu* menu) {
            // Down to "New", Right into it.
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Right);
            QMenu* sub = Submenu(menu, "New");
            ASSERT_NE(sub, nullptr);
            // The submenu has to be on screen before it gets keys of its own.
            VZ_WAIT_TRUE(sub->isVisible());
            // Down past the drawing and camera items to the peg, then Return.
            for (int i = 0; i < 12 && !(sub->activeAction() && sub->activeAction()->objectName() == "addPegElement");
                 ++i)
                QTest::keyClick(sub, Qt::Key_Down);
            // The peg is the seventh item after the separators are left out, and the limit of 12
            // presses is enough to pass all eleven items once. The two assertions tell a submenu
            // without an active item from one where the loop stopped elsewhere.
            ASSERT_NE(sub->activeAction(), nullptr);
            ASSERT_EQ(sub->activeAction()->objectName(), "addPegElement");
            QTest::keyClick(sub, Qt::Key_Return);
        });
    };
    f.Step(newPeg, "Add new Elements", f.LevelIdCounter());
    ASSERT_NE(FindByName(f, "Peg"), -1);
    // Nine elements before the first command, ten after it and eleven after the second.
    EXPECT_EQ(f.Order()->GetSize(), 10);
    f.Step(newPeg, "Add new Elements", f.LevelIdCounter());
    EXPECT_EQ(f.Order()->GetSize(), 11);
    std::set<std::string> names;
    for (int i = 0; i < f.Order()->GetSize(); ++i)
        names.insert(f.Order()->GetLevelPtr(static_cast<unsigned>(i))->GetLevelName().utf8());
    // As many different names as elements, so the second peg did not get the name "Peg" again.
    EXPECT_EQ(names.size(), 11u);
    // Each choice reached the handler exactly once; an item triggered twice would leave a third
    // entry.
    EXPECT_EQ(actions.handler.calls, (QStringList{"OnAddPegElement", "OnAddPegElement"}));
}

// Each edit chosen from a menu on a fresh scene: one step under its label, undo and redo by the stored bytes.
TEST_F(WindowLayerListMenus, StructureEditsFromTheMenusAreOneStepEach)
{
    // Indices of the fixture's elements in their first order, the one Names() shows as "P A B S C
    // M E G Pg". Index 7 has no constant because no case uses it. They hold only until an edit
    // reorders the scene.
    enum { kP = 0, kA = 1, kB = 2, kS = 3, kC = 4, kM = 5, kE = 6, kPg = 8 };
    // One row of the table: prepare sets up the scene, the clicks choose the selection, submenu
    // and id name the item, label is the expected undo text and check looks at the result.
    struct Case {
        const char* what;
        std::function<void(Fixture&)> prepare;
        // Internal indices, clicked in this order. If rightClick names one of them, the whole
        // selection is kept: Ctrl on A and S, then a right click on S, locks both and gives
        // "010100000".
        std::vector<int> ctrlClicks; // rows selected with Ctrl before the right click
        int rightClick;              // internal index; -1: the empty area
        const char* submenu;
        const char* id;
        const char* label;
        std::function<void(Fixture&)> check;
    };
    auto visible = [](Fixture& f) { return Flags(f, [&](int i) { return f.Order()->IsSceneVisible(i); }); };
    auto locks = [](Fixture& f) {
        return Flags(f, [&](int i) { return f.Order()->GetLevelPtr(static_cast<unsigned>(i))->IsScenePlanningLocked(); });
    };
    // Locks directly on the levels, not through a command, so the unlock cases start from a fully
    // locked scene without an earlier undo step.
    auto lockAll = [](Fixture& f) {
        for (int i = 0; i < f.Order()->GetSize(); ++i)
            f.Order()->GetLevelPtr(static_cast<unsigned>(i))->SetScenePlanningLock(true);
    };
    auto nothing = [](Fixture&) {};
    // The expected strings follow from the nine-element order. Bring Forward moves M from index 5
    // to 4, just before C; Send Backward moves S from 3 to 4, just after C; Hide All Others on C,
    // index 4, leaves "000010000". The lambdas refer to the helpers above, which live as long as
    // the table.
    const Case cases[] = {
        {"add camera", nothing, {}, -1, "New", "addCameraElement", "Add new Elements",
         [](Fixture& f) { EXPECT_NE(FindByName(f, "Camera"), -1); }},
        {"show all leaves hidden pegs hidden",
         [](Fixture& f) {
             // One hidden peg and one hidden sound: Show All brings back the sound at index 3 but
             // not the peg at index 0, hence "011111111".
             f.Order()->SetSceneVisible(kP, false);
             f.Order()->SetSceneVisible(kS, false);
         },
         {}, kA, "Displa&y", "showAllSP", "Show All", [&](Fixture& f) { EXPECT_EQ(visible(f), "011111111"); }},
        {"hide all others", nothing, {}, kC, "Displa&y", "hideAllOthersSP", "Hide All Others",
         [&](Fixture& f) { EXPECT_EQ(visible(f), "000010000"); }},
        {"bring to front", nothing, {}, kM, "Arrange", "elementBringToFront", "Bring To Front",
         [](Fixture& f) { EXPECT_EQ(Names(f), "M P A B S C E G Pg"); }},
        {"bring forward", nothing, {}, kM, "Arrange", "elementBringForward", "Bring Forward",
         [](Fixture& f) { EXPECT_EQ(Names(f), "P A B S M C E G Pg"); }},
        {"send backward", nothing, {}, kS, "Arrange", "elementSendBackward", "Send Backward",
         [](Fixture& f) { EXPECT_EQ(Names(f), "P A B C S M E G Pg"); }},
        {"send to back", nothing, {}, kS, "Arrange", "elementSendToBack", "Send To Back",
         [](Fixture& f) { EXPECT_EQ(Names(f), "P A B C M E G Pg S"); }},
        {"attach to next object", nothing, {}, kC, "Arrange", "arrangeAttachtonextobject", "Attach to Next Object",
         [](Fixture& f) { EXPECT_EQ(f.Order()->GetParentIdx(FindByName(f, "C")), FindByName(f, "M")); }},
        {"set as annotation element: only the drawing", nothing, {kP, kA}, kA, "Annotation Elements", "setAsNoteLevel",
         "Set As Annotation Element",
         [](Fixture& f) { EXPECT_EQ(Flags(f, [&](int i) { return f.Order()->IsNoteLevel(i); }), "010000000"); }},
        {"hide annotation elements", [](Fixture& f) { f.Order()->SetNoteLevel(kA, true); }, {}, kS,
         "Annotation Elements", "hideAllNoteLevels", "Hide Annotation Elements",
         [&](Fixture& f) { EXPECT_EQ(visible(f), "101111101"); }},
        {"lock", nothing, {kA, kS}, kS, "Lock", "lockLock", "Lock", [&](Fixture& f) { EXPECT_EQ(locks(f), "010100000"); }},
        {"unlock", lockAll, {}, kS, "Lock", "lockUnlock", "Unlock",
         [&](Fixture& f) { EXPECT_EQ(locks(f), "111011111"); }},
        {"lock all", nothing, {}, kS, "Lock", "lockLockAll", "Lock All",
         [&](Fixture& f) { EXPECT_EQ(locks(f), "111111111"); }},
        {"unlock all", lockAll, {}, kS, "Lock", "lockUnlockAll", "Unlock All",
         [&](Fixture& f) { EXPECT_EQ(locks(f), "000000000"); }},
        {"lock all others", nothing, {}, kS, "Lock", "lockLockAllOthers", "Lock All Others",
         [&](Fixture& f) { EXPECT_EQ(locks(f), "111011111"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, so the indices of the enum are valid again and no case sees
        // the edits of the one before.
        Bind();
        Fixture& f = *fixture;
        c.prepare(f);
        // prepare changed the scene behind the binding's back, so the binding reads it again and
        // the panel is redrawn before the rows are clicked.
        f.Rebuild();
        panel->Update();
        QTest::qWait(10);
        for (int row : c.ctrlClicks)
            Click(Row(row), Qt::ControlModifier);
        // Taken before the step runs, as the edit itself may add or move rows.
        const QPoint at = c.rightClick == -1 ? Empty() : Row(c.rightClick);
        // The whole path from right click to chosen item lies inside the step, so a selection
        // change that recorded an undo step of its own would be noticed.
        f.Step([&] { RightClick(at, [&](QMenu* menu) { Choose(menu, c.submenu, c.id); }); }, c.label,
               f.LevelIdCounter());
        c.check(f);
    }
}

// Three elements selected with clicks get a parent peg each, named after them, as one step; a lock of
// every other element with nothing selected locks every element.
TEST_F(WindowLayerListMenus, ReparentingAndActionsWithoutASelection)
{
    Fixture& f = *fixture;
    // The first click has no modifier and starts a new selection; the two with Ctrl add to it,
    // which gives three.
    Click(Row(f.Index(f.vector)));
    Click(Row(f.Index(f.bitmap)), Qt::ControlModifier);
    Click(Row(f.Index(f.camera)), Qt::ControlModifier);
    ASSERT_EQ(f.binding.GetInternalSelection().GetNumberOfLayers(), 3);
    GUT_Action* reparent = actions.registry.GetAction("addPegReparent");
    ASSERT_NE(reparent, nullptr);
    // No menu is opened that would refresh the state, so it is validated by hand before
    // isEnabled() is read.
    reparent->validateAction();
    ASSERT_TRUE(reparent->isEnabled());
    f.Step([&] { reparent->GetQAction()->trigger(); }, "Add new Elements", f.LevelIdCounter());
    // The peg is named after its element: "A" gets the parent "A-P". Both sides are looked up by
    // name because the new pegs shift the indices.
    for (const char* name : {"A", "B", "C"})
        EXPECT_EQ(f.Order()->GetParentIdx(FindByName(f, name)), FindByName(f, std::string(name) + "-P")) << name;
    // Nine elements and three new pegs.
    EXPECT_EQ(f.Order()->GetSize(), 12);

    // Nothing selected: the empty area deselects.
    RightClick(Empty(), [](QMenu*) {});
    ASSERT_EQ(f.binding.GetInternalSelection().GetNumberOfLayers(), 0);
    GUT_Action* lockOthers = actions.registry.GetAction("lockLockAllOthers");
    ASSERT_NE(lockOthers, nullptr);
    // With nothing selected every element counts as another one, so all twelve are locked, the
    // pegs included.
    f.Step([&] { lockOthers->GetQAction()->trigger(); }, "Lock All Others");
    EXPECT_EQ(Flags(f, [&](int i) { return f.Order()->GetLevelPtr(static_cast<unsigned>(i))->IsScenePlanningLocked(); }),
              std::string(12, '1'));
    // The same rule for visibility: no element is spared, and all twelve flags end at 0.
    GUT_Action* hideOthers = actions.registry.GetAction("hideAllOthersSP");
    f.Step([&] { hideOthers->GetQAction()->trigger(); }, "Hide All Others");
    EXPECT_EQ(Flags(f, [&](int i) { return f.Order()->IsSceneVisible(i); }), std::string(12, '0'));
}
