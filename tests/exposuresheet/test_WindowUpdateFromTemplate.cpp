// An update from template as the exposure sheet runs it: the query fills
// the records, the validation dialog shows one row per record, the user
// keeps only the new drawing checked, and the update makes that drawing
// alone, as one undo step.
#include "DialogTestSupport.h"

#include "sheetcommands/CellTestSupport.h"
#include "sheetcommands/templates/TemplateLibraryDouble.h"

#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/media/AS_MediaObj.h"
#include "document/payloads/DD_DrawingUpdateInfo.h"
#include "exposuresheet/dialogs/DS_ValidateDrawingsDlg.h"
#include "sheetcommands/templates/DC_UpdateFromTemplate.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "exposuresheet/window/CDopeSheetView.h"
#include "gui/commands/GUT_CmdUI.h"

#include <QTreeWidget>

#include <algorithm>
#include <set>

namespace {

// Fixture with a library scene next to the scene being edited. The library's Walk level has two
// drawings and is the source of a stored template, which DropAsNew places in the edited scene.
// Tests then change the library level and store its cells again, so that the template is ahead of
// the dropped copy.
class WindowUpdateFromTemplate : public DialogTest, public CellScene {
protected:
    WindowUpdateFromTemplate()
    {
        media = dynamic_cast<AS_MediaManager*>(project->GetMediaManager());
        library = AddScene("Library");
        walk = AddVector(library, "Walk");
        // Drawing 1 is exposed at frame 0 and drawing 2 at frame 1, one frame each. A test adds
        // drawing 3 at frame 2.
        for (int i = 0; i < 2; ++i)
            Expose(walk, AddDrawing(walk, 1 + i, 5.0 * (i + 1)), static_cast<unsigned>(i), 1);
    }
    // The media manager is given a plain pointer while the fixture owns the node, so the node is
    // taken out here, before the members are destroyed. It is null if a test stopped before
    // creating it.
    ~WindowUpdateFromTemplate() override
    {
        if (node)
            media->RemoveTemplateNode(node->GetId());
    }
    // Covers the Walk column from frame 0 to last inclusive, so Cells(1) holds two drawings and
    // Cells(2) holds three.
    DD_CellItrDragAdapter Cells(int last) const
    {
        const AS_COVisIdx column =
            library->GetSPCompositionOrder()->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, walk->GetLevelId());
        return DD_CellItrDragAdapter(*library, *library->GetSPCompositionOrder(), {column}, 0, last, DD_DragMode());
    }
    // Drops the stored template into the edited scene as a copy that carries the template's id and
    // version. Returns the new level, found by its name, or null if no level called Walk is there.
    AS_DrawingLevelObj* DropAsNew()
    {
        std::unique_ptr<DD_DragLevelList> levels;
        std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
        std::unique_ptr<DD_DragBmpList> bitmaps;
        int version = 0;
        node->GetDragLevelList(levels, descriptors, bitmaps, version);
        // The lists are released to the adapter, so the locals no longer delete them.
        DD_CellItrDragAdapter adapter(levels.release(), descriptors.release(), bitmaps.release());
        DD_DropMode mode(DD_DropMode::kInsert);
        mode.SetCopy(true);
        mode.SetTemplateSource(node->GetId(), node->GetVersionId());
        // The drop's own undo command is deleted at the end of this method and not recorded here;
        // the tests look only at the undo step of the update.
        std::unique_ptr<UT_Command> undo(adapter.DropToDopsheetObject(project.get(), *scene, *Order(), mode, true,
                                                                      AS_COVisIdx(AS_COVisIdx::AllGroup, 0), 0, false));
        for (int i = 0; i < Order()->GetSize(); ++i)
            if (auto* level = dynamic_cast<AS_DrawingLevelObj*>(Order()->GetLevelPtr(static_cast<unsigned>(i))))
                if (level->GetLevelName().utf8() == "Walk")
                    return level;
        return nullptr;
    }
    // A set, so comparing names does not depend on the order in which the level stores its
    // drawings.
    static std::set<std::string> Names(AS_DrawingLevelObj* level)
    {
        std::set<std::string> names;
        for (auto it = level->GetCommon()->BeginDrawing(); it != level->GetCommon()->EndDrawing(); ++it)
            names.insert(it->second.GetNameSuffix().utf8());
        return names;
    }

    AS_MediaManager* media = nullptr;
    CDopeSheetObj* library = nullptr;
    AS_VectorGraphicLevelObj* walk = nullptr;
    std::unique_ptr<StoredTemplate> node;
};

TEST_F(WindowUpdateFromTemplate, TheDialogShowsWhatTheQueryFoundAndOnlyCheckedDrawingsAreUpdated)
{
    node = std::make_unique<StoredTemplate>(UT_String("walk"), Cells(1));
    media->InsertTemplateNode(node.get());
    // The drop has to come before the third drawing is added, or the copy would already contain it
    // and there would be nothing new to update.
    AS_DrawingLevelObj* target = DropAsNew();
    ASSERT_NE(target, nullptr);
    // The template gains a third drawing.
    Expose(walk, AddDrawing(walk, 3, 40.0), 2, 1);
    node->SetContent(Cells(2));

    DC_UpdateFromTemplate update(project.get(), AS_CellIterator(scene, Order()), {Column(target)});
    DD_DrawingUpdateInfoCol records;
    update.CheckChangedDrawings(records);
    // One record for each drawing of the template, including the two the target already has, so
    // the user's choice really matters.
    ASSERT_EQ(records.Size(), 3u);

    DS_ValidateDrawingsDlg dlg(records, nullptr);
    auto* list = Child<QTreeWidget>(dlg, "m_listView");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // Stays -1 if no row names the third drawing, which the assertion after the loop catches.
    int newRow = -1;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1).startsWith("Walk-3"))
            newRow = i;
    ASSERT_GE(newRow, 0);
    const int result = Run(dlg, [&] {
        // Unchecks every row first, so the space key then checks just the new one. The list needs
        // the focus and the right current row for the key to reach it.
        QTest::mouseClick(Child<QPushButton>(dlg, "m_clearAllButton"), Qt::LeftButton);
        list->setFocus();
        list->setCurrentItem(list->topLevelItem(newRow));
        QTest::keyClick(list, Qt::Key_Space);
        ClickOK(dlg);
    });
    ASSERT_EQ(result, 1);

    const UndoRoundTrip::Result r = Trip({target}).Run([&] {
        // The update receives only the records and the colour, so the rows the user left checked
        // reach it through the same records the dialog was given.
        UT_ComplexCommand* undo = update.Update(records, dlg.GetUpdateColor());
        ASSERT_NE(undo, nullptr);
        Undo().AddUndo(undo, UT_String("Update Drawings"));
    });
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(Names(target), (std::set<std::string>{"1", "2", "3"}));
}

} // namespace

namespace {

TEST_F(WindowUpdateFromTemplate, TheWindowsCommandAsksTheDialogAndRecordsOneStep)
{
    node = std::make_unique<StoredTemplate>(UT_String("walk"), Cells(1));
    media->InsertTemplateNode(node.get());
    AS_DrawingLevelObj* target = DropAsNew();
    ASSERT_NE(target, nullptr);
    Expose(walk, AddDrawing(walk, 3, 40.0), 2, 1);
    node->SetContent(Cells(2));

    // The column index read below comes from the visible order, so that order is refreshed first.
    Order()->UpdateVisibleLevels();
    AS_GlobalCellIteratorObservable.Initialize(scene, Order());
    const int column = Order()->GetVisIdxFromLevelId(AS_COVisIdx::ColumnGroup, target->GetLevelId()).GetIndex();
    ASSERT_GE(column, 0);
    // The window's command takes no arguments, so the target column is given to it through the
    // shared selection, here a single cell at frame 0.
    AS_GlobalCellIteratorObservable.SetSelection(AS_COVisIdx::ColumnGroup, 0, column, 0, column);
    AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::ColumnGroup, column));
    CDopeSheetView window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    GUT_CmdUI record;
    // The same selection has to enable the command before it is run.
    window.OnUpdateUpdateDrawingsFromTemplate(&record);
    EXPECT_TRUE(record.IsEnabled());

    // Cancelled: nothing.
    WhenModal<QDialog>([](QDialog* d) { d->reject(); });
    // Compared with a count taken beforehand, not with zero, so earlier steps on the stack do not
    // matter.
    const size_t steps = Undo().GetUndoCount();
    window.OnUpdateDrawingsFromTemplate();
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_EQ(Names(target), (std::set<std::string>{"1", "2"}));

    // Accepted with every drawing checked.
    const UndoRoundTrip::Result r = Trip({target}).Run([&] {
        // Armed anew before the command, which opens a second dialog and blocks until that one is
        // closed.
        WhenModal<QDialog>([](QDialog* d) {
            auto* all = d->findChild<QPushButton*>("m_selectAllButton");
            ASSERT_NE(all, nullptr);
            QTest::mouseClick(all, Qt::LeftButton);
            auto* pair = d->findChild<UI_OKCancelButtons*>("m_OKCancelButtons");
            ASSERT_NE(pair, nullptr);
            QTest::mouseClick(pair->getOKButton(), Qt::LeftButton);
        });
        window.OnUpdateDrawingsFromTemplate();
        // The command records its step itself, under the same label that the previous test passed
        // by hand.
        EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Update Drawings");
    });
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(Names(target), (std::set<std::string>{"1", "2", "3"}));
}

} // namespace
