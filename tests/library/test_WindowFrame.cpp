// The library window: its names, its panes and buttons as the action
// registry allows them, and its panes connected to the open project.

#include "BrowserEnv.h"

#include "support/UndoRoundTrip.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "library/browser/TB_Frame.h"
#include "library/browser/TB_LeftTreeCtrl.h"
#include "vector/pages/GR_PageObj.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QMenu>
#include <QMetaMethod>
#include <QTest>
#include <QToolButton>

using namespace lb_test;

namespace {

// Goes through utf8() so that gtest can compare the label with a plain string literal and print it
// when they differ.
std::string Text(const UT_String& text) { return text.utf8(); }

// Keeps the action registry that was installed before the test and puts it back afterwards, so a
// test may install one that lives on its own stack. The helpers below prepare what the window
// reacts to: the registered actions, a template that holds a page, the cell cursor and the list's
// selection.
class WindowFrame : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        // Read after the base SetUp, so a registry installed there is the one that gets restored.
        previous = UI_Accelerators::GetInstance();
    }
    void TearDown() override
    {
        // By now the test body has returned and its local registry is destroyed, while the global
        // pointer may still refer to it. The pointer is moved back before the base class takes its
        // part down.
        UI_Accelerators::SetInstance(previous);
        BrowserFixture::TearDown();
    }
    // A registry holding only the named actions.
    void Only(UI_Accelerators& registry, std::initializer_list<const char*> ids)
    {
        // Each action is created with owner, a fixture member, which outlives the registry that is
        // local to the test body.
        for (const char* id : ids)
            registry.Add(QString::fromLatin1(id), UI_Accelerators::DrawingMode, QString(), QString(),
                         new GUT_Action(&owner, id));
        // Installed even when ids is empty, so Only(registry, {}) hides the actions of the earlier
        // registry. The global pointer now refers to the caller's local, which is why the tests
        // declare the registry before the frame: the frame is then destroyed first.
        UI_Accelerators::SetInstance(&registry);
    }
    // A template of one page element whose only drawing is a page.
    TB_VorlZaskTemplate* AddPageTemplate(const char* name)
    {
        // The source sheet joins the project, next to the scene, and stays there after the
        // template is built from it.
        auto* source = new CDopeSheetObj();
        source->Initialize(project->GetNextDopeSheetId(), U("Pages"), project->GetMainPaletteList());
        project->AddDopeSheet(source, -1);
        project->GetMainPaletteList()->AddNewScene(source->GetDopeSheetId());
        AS_PageLevelObj* page = AS_PageLevelObj::BuildLevel(U("Page"), source->GetNextLevelId());
        source->AddLevel(page, false);
        // One cell is created and the new drawing is put into it. The payload below covers 0 to 0,
        // so this single cell is all the template holds.
        page->CreateCells(0, true, 1);
        const DopeSheetDrawingId drawing = page->CreateDrawing();
        page->SetCellDrawingId(drawing, 0, 1);
        // This object is what sets the template apart from those of AddTemplate:
        // ItsVectorDrawingObjTemplate is expected to return false for it.
        page->GetDrawing(drawing)->SetDrawingObj(new GR_PageObj);
        AS_SPCompositionOrder* order = source->GetSPCompositionOrder();
        // Takes in every visible column of the sheet, so the page element is part of the payload
        // wherever the composition order places it.
        AS_COVisIdxCol columns;
        for (int i = 0; i < order->GetVisibleSize(AS_COVisIdx::AllGroup); ++i)
            columns.push_back(AS_COVisIdx(AS_COVisIdx::AllGroup, i));
        DD_CellItrDragAdapter payload(*source, *order, columns, 0, 0, DD_DragMode());
        auto* node = new TB_VorlZaskTemplate(local, U(name), payload, true);
        // The node joins the local library, but nothing is saved here. The caller runs Save() once
        // its templates are in place.
        local->AddChild(node);
        return node;
    }
    // The cursor on the element's first cell (a page element: no page
    // element chosen).
    void CursorOn(AS_DopeSheetLevelObj* level)
    {
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        // The selection is addressed by visible column, so the level id is first looked up in the
        // scene's composition order.
        const AS_COVisIdx column = order->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, level->GetLevelId());
        // The iterator is put on the scene before a selection is made in it, and the observers are
        // told last, when selection and current position already agree.
        AS_GlobalCellIteratorObservable.Initialize(scene, order);
        AS_GlobalCellIteratorObservable.SetSelection(0, column, 0, column);
        AS_GlobalCellIteratorObservable.SetCurrentPos(0, column);
        Moved();
    }
    // Tells the cursor's observers (the drawing tool manager) it moved.
    static void Moved()
    {
        // Sent by hand after the position is set, so the tests do not depend on the setters to
        // notify anyone.
        AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
        AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
    }
    void Select(TB_Frame& frame, const char* name)
    {
        TB_RightListCtrl* list = frame.GetList();
        // Lists the local library anew before looking for the name. A listing replaces its items,
        // so an item pointer from an earlier call must not be kept.
        list->Update(frame.GetItems().Find(local->GetId()));
        TB_RightListCtrlItem* item = Named(*list, name);
        // A fatal assertion in a helper leaves just the helper. The test goes on, with the failure
        // recorded under the item's name.
        ASSERT_NE(item, nullptr) << name;
        // Current and selected are separate states of the list. Both are set because the tests
        // read GetSelectedItemId afterwards.
        list->setCurrentItem(item);
        list->setSelected(item, true);
    }

    // Not owned; it is handed back to SetInstance in TearDown.
    UI_Accelerators* previous = nullptr;
    QObject owner;
};

TEST_F(WindowFrame, FramesAreNamedLibraryThenLibraryThreeAndFour)
{
    UI_Accelerators registry;
    Only(registry, {});
    // The counter runs through the whole process, so the expected names depend on how many frames
    // earlier tests have made.
    const int before = TB_Frame::FramesMade();
    // All three frames are kept alive together, and the vector is destroyed before the registry
    // declared above it.
    std::vector<std::unique_ptr<TB_Frame>> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(std::make_unique<TB_Frame>(nullptr, true, UT_String(), false, false));
    std::vector<std::string> names;
    for (const auto& frame : frames)
        names.push_back(frame->objectName().toStdString());
    // The first frame of the process has no number, and the second is already number 3. With five
    // frames made before, the next is the sixth and gets 5 + 2 = 7, so the names are Library7,
    // Library8 and Library9.
    if (before == 0)
        EXPECT_EQ(names, (std::vector<std::string>{"Library", "Library3", "Library4"}));
    else
        EXPECT_EQ(names, (std::vector<std::string>{"Library" + std::to_string(before + 2),
                                                   "Library" + std::to_string(before + 3),
                                                   "Library" + std::to_string(before + 4)}));
}

TEST_F(WindowFrame, TheButtonRowNeedsAllThreeLibraryActions)
{
    struct Row {
        std::vector<const char*> actions;
        bool importButton;
        size_t libraryButtons;
    };
    // The import button depends on its own action alone. The other three buttons come together or
    // not at all: the second row lacks the export action and the fourth the create action, and
    // both expect 0 buttons, not 2.
    const Row rows[] = {
        {{"importTemplate", "tbLeftContextCreateLibrary", "tbLeftContextDeleteLibrary", "exportTemplate"}, true, 3},
        {{"importTemplate", "tbLeftContextCreateLibrary", "tbLeftContextDeleteLibrary"}, true, 0},
        {{"tbLeftContextCreateLibrary", "exportTemplate", "tbLeftContextDeleteLibrary"}, false, 3},
        {{"importTemplate", "exportTemplate", "tbLeftContextDeleteLibrary"}, true, 0},
        {{}, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.actions.size());
        // A registry for each row, declared before the frame so that it is still there while the
        // frame is destroyed.
        UI_Accelerators registry;
        for (const char* id : row.actions)
            registry.Add(QString::fromLatin1(id), UI_Accelerators::DrawingMode, QString(), QString(),
                         new GUT_Action(&owner, id));
        // Only() takes an initializer_list, which a vector cannot be passed as, so its steps are
        // repeated here.
        UI_Accelerators::SetInstance(&registry);
        TB_Frame frame(nullptr, false, UT_String(), true, false);
        EXPECT_EQ(frame.GetImportButton() != nullptr, row.importButton);
        ASSERT_EQ(frame.GetLibraryButtons().size(), row.libraryButtons);
        for (QToolButton* button : frame.GetLibraryButtons()) {
            // Size, minimum and maximum all have to be 32 by 32, otherwise a layout could stretch
            // or shrink the button.
            EXPECT_EQ(button->size(), QSize(32, 32));
            EXPECT_EQ(button->minimumSize(), QSize(32, 32));
            EXPECT_EQ(button->maximumSize(), QSize(32, 32));
        }
        // Tree and preview do not hang on the registry: the last row registers no action and still
        // expects them.
        ASSERT_NE(frame.GetTree(), nullptr);
        ASSERT_NE(frame.GetPreview(), nullptr);
        EXPECT_EQ(frame.GetList()->GetLeftPane(), frame.GetTree());
        // The row's registry goes out of scope at the end of this pass, so the global pointer is
        // moved off it first.
        UI_Accelerators::SetInstance(previous);
    }
    // Compact: the list alone, no tree and no library buttons.
    UI_Accelerators registry;
    // All four actions are registered here, so it is the compact flag and not the registry that
    // keeps the library buttons away.
    Only(registry, {"importTemplate", "tbLeftContextCreateLibrary", "tbLeftContextDeleteLibrary", "exportTemplate"});
    TB_Frame compact(nullptr, true, UT_String(), true, false);
    EXPECT_EQ(compact.GetTree(), nullptr);
    EXPECT_EQ(compact.GetPreview(), nullptr);
    EXPECT_TRUE(compact.GetLibraryButtons().empty());
    EXPECT_NE(compact.GetImportButton(), nullptr);
    EXPECT_EQ(compact.GetList()->mode(), UI_MultipleListView::LargeIcons);
}

TEST_F(WindowFrame, TheWindowShowsTheProjectAndItsLibrariesAndTheCompactOneItsCatalog)
{
    auto* animals = new TB_CatalogNode(local, U("Animals"), true);
    local->AddChild(animals);
    AddImage(animals, "Cat.png", Qt::green);
    ASSERT_TRUE(Save());
    UI_Accelerators registry;
    Only(registry, {"importTemplate"});
    TB_Frame frame(nullptr, false, UT_String(), true, false);
    frame.ConnectToAnimationSet(project.get());
    TB_LeftTreeCtrl* tree = frame.GetTree();
    QStringList tops;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tops << tree->topLevelItem(i)->text(0);
    // A lower bound, since further top-level entries would do no harm. The message names those
    // that were found.
    EXPECT_GE(tree->topLevelItemCount(), 2) << tops.join(", ").toStdString();
    EXPECT_TRUE(tree->FindItem(local->GetId())) << "the local library is shown";
    EXPECT_TRUE(tree->FindItem(animals->GetId())) << "with its catalogs";

    // The compact window lists the catalog it was given.
    TB_Frame compact(nullptr, true, U("Animals"), false, false);
    // This window has no tree to select in, so its list has to be filled by the connection itself,
    // from the catalog name passed to the constructor.
    compact.ConnectToAnimationSet(project.get());
    EXPECT_EQ(Names(*compact.GetList()), (std::vector<std::string>{"Cat.png"}));
    // A null project disconnects the window while the project still exists.
    compact.ConnectToAnimationSet(nullptr);
    frame.ConnectToAnimationSet(nullptr);
}

TEST_F(WindowFrame, ImportTemplateIsEnabledForItemsOfAVisibleWindow)
{
    AddTemplate(local, "Walk.vzt", kRed, 1);
    ASSERT_TRUE(Save());
    UI_Accelerators registry;
    Only(registry, {"importTemplate"});
    TB_Frame frame(nullptr, false, UT_String(), true, false);
    frame.ConnectToAnimationSet(project.get());
    TB_RightListCtrl* list = frame.GetList();
    list->Update(frame.GetItems().Find(local->GetId()));
    ASSERT_EQ(Names(*list), (std::vector<std::string>{"Walk.vzt"}));
    // Makes the item current without selecting it, so that the check at the end can tell whether
    // the update selected it.
    list->setCurrentItem(list->ItemAt(0));
    GUT_CmdUI ui;
    // The update is called directly and not through a menu. The label is set even though the
    // action stays disabled.
    frame.UpdateImportTemplate(&ui);
    EXPECT_EQ(Text(ui.GetText()), "Import Template");
    EXPECT_FALSE(ui.IsEnabled()) << "a hidden window";
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // The same ui object is used again, so the update has to switch it from disabled to enabled
    // and cannot rely on a fresh state.
    frame.UpdateImportTemplate(&ui);
    EXPECT_TRUE(ui.IsEnabled());
    EXPECT_TRUE(list->selectedItem()) << "the current item became selected";
    EXPECT_TRUE(frame.ItsVectorDrawingObjTemplate(list->GetSelectedItemId())) << "no page in the template";
    frame.ConnectToAnimationSet(nullptr);
}

// Every action the list's menu and the window's buttons name reaches a slot
// of its target, with an update slot of the generated name.
TEST_F(WindowFrame, TheMenuAndButtonsNameTheirTargetsSlots)
{
    UI_Accelerators registry;
    // Loads the real action table here, not the bare actions of Only(), because targets and slots
    // are what is checked.
    RM_GuiResource::RM_LoadActions(UT_String("actions.xml"), registry, &owner);
    UI_Accelerators::SetInstance(&registry);
    TB_Frame frame(nullptr, false, UT_String(), true, false);
    QMenu* menu = frame.GetList()->GetContextMenu();
    ASSERT_NE(menu, nullptr) << "the list's context menu is loaded";
    int checked = 0;
    for (const char* id : {"tbImportImage", "tbImportMovie", "tbImportSound", "tbImportTemplate", "tbEditTemplate",
                           "tbReturnToScene", "tbCopyDrawingToScene", "tbRenameItem", "tbDeleteItem", "tbCopyItem",
                           "tbPasteItem", "tbViewLargeIcon", "tbViewList", "tbViewDetails", "tbRefresh",
                           "tbItemProperties", "exportTemplate", "importTemplate", "tbLeftContextCreateLibrary",
                           "tbLeftContextDeleteLibrary"}) {
        SCOPED_TRACE(id);
        GUT_Action* action = registry.GetAction(QString::fromLatin1(id));
        ASSERT_NE(action, nullptr);
        const QByteArray target = action->GetTarget().GetName();
        // Any target other than these two names is looked up among the list's slots, so an action
        // aimed elsewhere fails at the slot check unless the list happens to have that slot.
        const QMetaObject* meta = target == "Library" ? &TB_Frame::staticMetaObject
                                  : target == "Template Browser Left Tree Ctrl" ? &TB_LeftTreeCtrl::staticMetaObject
                                                                                : &TB_RightListCtrl::staticMetaObject;
        // Drops the code digit that Qt's SLOT() puts before a signature, since the meta object
        // knows signatures without it. On an empty string substr(1) would throw.
        const std::string slot = action->GetSlot().substr(1);
        EXPECT_GE(meta->indexOfSlot(QMetaObject::normalizedSignature(slot.c_str())), 0) << slot;
        // An update slot of the generated name takes a GUT_CmdUI*.
        const std::string update = action->GetUpdateSlot().substr(1);
        // Cuts the signature at the bracket: a name followed by "(GUT_CmdUI*)" leaves the bare
        // name.
        const QByteArray updateName = QByteArray::fromStdString(update.substr(0, update.find('(')));
        // methodCount() includes inherited methods. An action whose update name matches no method
        // passes unchecked; where the name exists, the full signature has to agree.
        for (int i = 0; i < meta->methodCount(); ++i)
            if (meta->method(i).name() == updateName)
                EXPECT_EQ(meta->method(i).methodSignature().toStdString(), update);
        ++checked;
    }
    // Guards against ids dropping out of the list above: it must hold 20.
    EXPECT_EQ(checked, 20);
    EXPECT_EQ(frame.GetLibraryButtons().size(), 3u);
}

// Over a page element with no page element chosen, a template of drawings
// cannot be imported; a template holding a page can, and over a drawing
// element both can.
TEST_F(WindowFrame, ImportTemplateOverAPageElementNeedsATemplateWithAPage)
{
    AddTemplate(local, "Walk.vzt", kRed, 1);
    AddPageTemplate("Sheet.vzt");
    ASSERT_TRUE(Save());
    AS_VectorGraphicLevelObj* art = AddElement("Art", {kBlue});
    AS_PageLevelObj* page = AS_PageLevelObj::BuildLevel(U("Page"), scene->GetNextLevelId());
    scene->AddLevel(page, false);
    UI_Accelerators registry;
    Only(registry, {"importTemplate"});
    TB_Frame frame(nullptr, false, UT_String(), true, false);
    frame.ConnectToAnimationSet(project.get());
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    struct Row {
        const char* item;
        AS_DopeSheetLevelObj* cursor;
        bool vectorDrawing;
        bool enabled;
    };
    // Each template is tried over each element, and one of the four pairs is refused: drawings
    // over the page element. The vectorDrawing column follows the template alone, the enabled
    // column needs both.
    const Row rows[] = {{"Walk.vzt", page, true, false},
                        {"Sheet.vzt", page, false, true},
                        {"Walk.vzt", art, true, true},
                        {"Sheet.vzt", art, false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.item) + (row.cursor == page ? " over the page element" : " over the drawing"));
        Select(frame, row.item);
        CursorOn(row.cursor);
        EXPECT_EQ(frame.ItsVectorDrawingObjTemplate(frame.GetList()->GetSelectedItemId()), row.vectorDrawing);
        GUT_CmdUI ui;
        frame.UpdateImportTemplate(&ui);
        EXPECT_EQ(ui.IsEnabled(), row.enabled);
    }
    // The iterator is global and outlives this test, so it is taken off the scene and its
    // composition order before the fixture drops them.
    AS_GlobalCellIteratorObservable.Initialize(nullptr, nullptr);
    frame.ConnectToAnimationSet(nullptr);
}

// The import into the current drawing is one step "Import Template", into a
// drawing the cell held and into one the import had to make: undo gives the
// project's stored bytes back, redo those of the import.
TEST_F(WindowFrame, ImportingATemplateIsOneStepThatUndoAndRedoGiveBack)
{
    AddTemplate(local, "Walk.vzt", kRed, 1);
    ASSERT_TRUE(Save());
    AS_VectorGraphicLevelObj* art = AddElement("Art", {kBlue});
    DT_DrawingToolManager tools(project.get());
    // A static hook that captures a local by reference, so it has to be cleared before tools goes
    // out of scope.
    TB_RightListCtrl::s_drawingTools = [&] { return &tools; };
    UI_Accelerators registry;
    Only(registry, {"importTemplate"});
    TB_Frame frame(nullptr, false, UT_String(), true, false);
    frame.ConnectToAnimationSet(project.get());
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    Select(frame, "Walk.vzt");
    for (const bool emptyCell : {false, true}) {
        SCOPED_TRACE(emptyCell ? "an empty cell" : "a drawing");
        // Run in both passes, so each starts from frame 0 of the element whatever the import
        // before it did to the cursor.
        CursorOn(art);
        if (emptyCell) {
            // The element was made with a single drawing, so frame 3 serves as the cell without
            // one. The column stays the one CursorOn chose.
            AS_GlobalCellIteratorObservable.SetSelection(3, AS_GlobalCellIteratorObservable.GetLeftIdx(), 3,
                                                         AS_GlobalCellIteratorObservable.GetLeftIdx());
            AS_GlobalCellIteratorObservable.SetCurrentPos(3, AS_GlobalCellIteratorObservable.GetLeftIdx());
            // CursorOn has already announced frame 0; without a second notice the tool manager
            // would still be working with that position.
            Moved();
        }
        // A new trip for each pass, so its starting bytes include what the pass before left in the
        // project.
        UndoRoundTrip trip(*project);
        const UndoRoundTrip::Result r = trip.Run([&] { frame.ImportTemplate(); });
        ASSERT_TRUE(r.recorded);
        // Without this check an import that did nothing would pass the round trip, as undo and
        // redo would have nothing to give back.
        EXPECT_FALSE(r.done == r.before) << "the import changed nothing";
        EXPECT_EQ(project->GetUndoRedoManager()->GetUndoLabel().utf8(), "Import Template");
        EXPECT_EQ(tools.GetDragPreview().object, frame.GetList()->GetPreparsedDroppedDrawObj())
            << "the template's drawing went to the drawing tool manager";
        // Two null pointers would satisfy the comparison above, so the object is also required to
        // exist.
        EXPECT_NE(tools.GetDragPreview().object, nullptr);
    }
    TB_RightListCtrl::s_drawingTools = nullptr;
    AS_GlobalCellIteratorObservable.Initialize(nullptr, nullptr);
    frame.ConnectToAnimationSet(nullptr);
}

} // namespace
