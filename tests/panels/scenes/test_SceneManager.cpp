// The scene manager on a project of a few scenes: new names, adding,
// deleting, reordering, showing and hiding, the properties dialog with its
// refusals, making a scene current, the context menu from its file and the
// notifications it follows. Every command is done, undone and redone with
// the project's stored bytes compared.
#include "ScenesTestSupport.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "core/geometry/VS_RGBA.h"
#include "core/settings/RM_CoreResource.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/forms/UI_ColorLabel.h"
#include "gui/style/UI_VorlZaskStyle.h"
#include "gui/widgets/UI_DragListBox.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "panels/scenes/GTL_DropDownHandlers.h"
#include "panels/scenes/SQ_SceneListDlg.h"
#include "panels/scenes/SQ_SceneListItem.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

using Kind = AS_DopeSheetUpdateData;

// Holds a project and a Scene Manager bound to it. Neither exists until a test calls Start, which
// may happen several times in one test.
class SceneManager : public ::testing::Test {
protected:
    void Start(const std::vector<const char*>& names)
    {
        // The panel goes before the project it is bound to.
        panel.reset();
        // The old project must be gone before the next is built. Its destructor clears the open
        // project and puts the former action registry back, and a plain assignment would run it
        // after the new constructor, undoing what that had just set.
        p.reset();
        p = std::make_unique<ScenesProject>(names);
        panel = std::make_unique<SQ_SceneListDlg>(nullptr);
        panel->FinishCreate();
        panel->SetAnimationSet(p->project.get());
        panel->resize(240, 300);
        panel->show();
        ASSERT_NE(panel->SceneList(), nullptr);
        // Forgets whatever was announced during the setup, so that a test sees only the notices of
        // its own actions.
        p->spy.heard.clear();
    }
    void TearDown() override
    {
        // Unbinds the panel while the project is still alive. The test for null covers a test that
        // ended before it had a panel.
        if (panel)
            panel->SetAnimationSet(nullptr);
        panel.reset();
        p.reset();
    }
    void Select(int row)
    {
        panel->SceneList()->setCurrentRow(row);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(panel->SelectedIndex(), row);
    }
    // Takes the names from the scenes behind the rows, not from the rows' texts. It therefore
    // checks which scenes are listed and in what order, and would not notice a stale label.
    std::string ListNames() const
    {
        std::string out;
        for (int i = 0; i < panel->SceneList()->count(); ++i)
            if (SQ_SceneListItem* item = panel->SceneItem(i))
                out += (out.empty() ? "" : ",") + item->GetDopeSheet()->GetName().utf8();
        return out;
    }
    std::string UndoLabel() const { return p->Undo().GetUndoLabel().utf8(); }
    // A point of the screen inside or outside an item's check box.
    QPoint BoxPoint(int row) const
    {
        UI_DragListBox* list = panel->SceneList();
        const QRect item = list->visualItemRect(list->item(row));
        // The shared box rectangle is relative to a row's top left corner and exists only while
        // there are items, so the list must not be empty here. The result is in screen
        // coordinates, as the click handler expects.
        return list->viewport()->mapToGlobal(item.topLeft() + SQ_SceneListItem::ms_pVisibilityRect->center());
    }
    QPoint NamePoint(int row) const
    {
        UI_DragListBox* list = panel->SceneList();
        const QRect item = list->visualItemRect(list->item(row));
        // Four pixels from the row's right edge and halfway down, well away from the box near the
        // left edge.
        return list->viewport()->mapToGlobal(QPoint(item.right() - 4, item.center().y()));
    }
    // The dialog's fields are found by object name. A renamed field would give null here, and the
    // callers use the result unchecked.
    static QLineEdit* NameEdit(QDialog* d) { return d->findChild<QLineEdit*>("m_nameEdit"); }
    static UI_ColorLabel* Colour(QDialog* d) { return d->findChild<UI_ColorLabel*>("m_backgroundColorPixmap"); }
    static void Ok(QDialog* d) { d->findChild<UI_OKCancelButtons*>("m_OKCancelButtons")->getOKButton()->click(); }
    static void Cancel(QDialog* d)
    {
        d->findChild<UI_OKCancelButtons*>("m_OKCancelButtons")->getCancelButton()->click();
    }

    // Declared before the panel, so that it is destroyed after it.
    std::unique_ptr<ScenesProject> p;
    std::unique_ptr<SQ_SceneListDlg> panel;
};

TEST_F(SceneManager, NewScenesTakeTheFirstFreeNameFromTwoAndGoAtTheEndAsOneStep)
{
    struct Case {
        std::vector<const char*> scenes;
        const char* added;
    };
    // The search starts at two and takes the first gap: Scene-2 and Scene-3 give Scene-4 although
    // Scene-1 is free, and Scene-1 and Scene-3 give Scene-2. The last case shows that the order of
    // the scenes plays no part.
    const Case cases[] = {
        {{"Scene-1"}, "Scene-2"},
        {{"Scene-1", "Scene-2"}, "Scene-3"},
        {{"Scene-2", "Scene-3"}, "Scene-4"},
        {{"Scene-1", "Scene-3"}, "Scene-2"},
        {{"Scene-3", "Scene-1", "Scene-2"}, "Scene-4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        Start(c.scenes);
        // With the first row selected, a scene inserted after the selection instead of at the end
        // would be caught.
        Select(0);
        const size_t before = p->project->GetDopeSheetOrder().size();
        ASSERT_EQ(SQ_SceneListDlg::NewSceneName(*p->project).utf8(), c.added);
        UndoRoundTrip trip = p->Trip();
        trip.Run([&] { panel->AddButton()->click(); });
        // Done, undone and redone: the scene stands last again.
        ASSERT_EQ(p->project->GetDopeSheetOrder().size(), before + 1);
        EXPECT_EQ(p->project->GetDopeSheetOrder().back()->GetName().utf8(), c.added);
        EXPECT_EQ(UndoLabel(), "Add Scene");
        EXPECT_EQ(ListNames(), p->Names());
        EXPECT_TRUE(panel->EraseButton()->isEnabled());
        // The new scene has its default camera and levels.
        EXPECT_NE(p->project->GetDopeSheetOrder().back()->GetDefaultCamera(), nullptr);
    }
    // Its own addition is appended without a notification to itself.
    Start({"Scene-1"});
    EXPECT_FALSE(panel->EraseButton()->isEnabled());
    // Calls the slot itself this time, so the list and the erase button are seen to follow without
    // a click.
    panel->OnNewScene();
    EXPECT_EQ(ListNames(), "Scene-1,Scene-2");
    EXPECT_TRUE(panel->EraseButton()->isEnabled());
    ASSERT_FALSE(p->spy.heard.empty());
    EXPECT_EQ(p->spy.heard.front().kind, Kind::SceneAdded);
}

TEST_F(SceneManager, DeleteNeedsTwoScenesAndSelectsTheClampedFormerIndex)
{
    Start({"A", "B", "C", "D"});
    struct Case {
        int selected;
        const char* after;
        int selectedAfter;
    };
    // The cases build on each other. Deleting row 3 of A,B,C,D leaves three rows, so the selection
    // is clamped to 2; deleting row 0 keeps 0; deleting row 1 of B,C leaves only B, so 1 becomes
    // 0.
    for (const Case& c : {Case{3, "A,B,C", 2}, Case{0, "B,C", 0}, Case{1, "B", 0}}) {
        SCOPED_TRACE(c.after);
        Select(c.selected);
        GUT_CmdUI update;
        panel->OnUpdateDeleteScene(&update);
        EXPECT_TRUE(update.IsEnabled());
        UndoRoundTrip trip = p->Trip();
        // Only one check is given, so the selection is tested just after the deletion and not
        // after the undo or redo.
        trip.Run([&] { panel->EraseButton()->click(); }, {[&] {
                                                              EXPECT_EQ(ListNames(), c.after);
                                                              EXPECT_EQ(panel->SelectedIndex(), c.selectedAfter);
                                                          }});
        EXPECT_EQ(UndoLabel(), "Delete Scene");
        EXPECT_EQ(p->Names(), c.after);
        EXPECT_EQ(ListNames(), c.after);
    }
    // One scene left: the button, the menu command and its update refuse.
    EXPECT_FALSE(panel->EraseButton()->isEnabled());
    GUT_CmdUI update;
    // Enabled by hand first, so that the refusal below can only come from the panel.
    update.SetEnabled(true);
    panel->OnUpdateDeleteScene(&update);
    EXPECT_FALSE(update.IsEnabled());
    const size_t steps = p->Undo().GetUndoCount();
    // The slot is called directly because a click on the disabled button would never reach it.
    panel->OnDeleteScene();
    EXPECT_EQ(p->Undo().GetUndoCount(), steps);
    EXPECT_EQ(p->Names(), "B");
    // No selection: nothing.
    Start({"A", "B"});
    panel->SceneList()->clearSelection();
    // Two scenes would allow a deletion, so only the missing selection can stop this one.
    panel->OnButtonErase();
    EXPECT_EQ(p->Names(), "A,B");
}

TEST_F(SceneManager, AMoveOfTheListReordersTheScenesAsOneStep)
{
    Start({"A", "B", "C"});
    Select(0);
    UndoRoundTrip trip = p->Trip();
    // Stands in for a drag. The target is a gap counted before the row is taken out: with three
    // rows, 3 is the gap after the last, so A moves from 0 to the end and gives B,C,A.
    trip.Run([&] { emit panel->SceneList()->ItemMoved(0, 3); },
             {[&] { EXPECT_EQ(ListNames(), "B,C,A"); }, [&] { EXPECT_EQ(ListNames(), "A,B,C"); }});
    EXPECT_EQ(UndoLabel(), "Reorder Scene");
    EXPECT_EQ(p->Names(), "B,C,A");
    EXPECT_EQ(ListNames(), "B,C,A");
}

TEST_F(SceneManager, AClickInsideTheBoxTogglesTheSceneAndAnyOtherClickDoesNot)
{
    Start({"A", "B"});
    Select(0);
    CDopeSheetObj* b = p->Scene(1);
    // BoxPoint reads through this pointer, so the test stops here if it is null.
    ASSERT_NE(SQ_SceneListItem::ms_pVisibilityRect, nullptr);
    // Another button, or the name: nothing.
    const size_t steps = p->Undo().GetUndoCount();
    // Each of the three calls fails one condition only: the button, the point, then the item.
    panel->OnSceneListClicked(Qt::RightButton, panel->SceneItem(1), BoxPoint(1));
    panel->OnSceneListClicked(Qt::LeftButton, panel->SceneItem(1), NamePoint(1));
    panel->OnSceneListClicked(Qt::LeftButton, nullptr, BoxPoint(1));
    EXPECT_EQ(p->Undo().GetUndoCount(), steps);
    EXPECT_TRUE(b->IsVisible());
    // The box of an unselected scene: hidden, then shown.
    UndoRoundTrip trip = p->Trip();
    // The row is looked up inside the action because a change of visibility refills the list, and
    // an item kept from before might no longer exist.
    trip.Run([&] { panel->OnSceneListClicked(Qt::LeftButton, panel->SceneItem(1), BoxPoint(1)); });
    EXPECT_EQ(UndoLabel(), "Hide Scene");
    EXPECT_FALSE(b->IsVisible());
    trip.Run([&] { panel->OnSceneListClicked(Qt::LeftButton, panel->SceneItem(1), BoxPoint(1)); });
    EXPECT_EQ(UndoLabel(), "Show Scene");
    EXPECT_TRUE(b->IsVisible());
    // Row 0 is still selected after both toggles of row 1 and their undos, so neither the click
    // nor the refills moved the selection.
    EXPECT_EQ(panel->SelectedIndex(), 0);
}

TEST_F(SceneManager, MakingCurrentNotifiesKindFiveAndIsNoStep)
{
    Start({"A", "B", "C"});
    Select(2);
    GUT_CmdUI update;
    panel->OnUpdateMakeCurrent(&update);
    EXPECT_TRUE(update.IsEnabled());
    const size_t steps = p->Undo().GetUndoCount();
    panel->OnMakeCurrent();
    EXPECT_EQ(p->Current(), p->Scene(2));
    EXPECT_EQ(p->spy.Kinds(), (std::vector<int>{Kind::CurrentSceneChanging, Kind::CurrentSceneChanged}));
    EXPECT_EQ(p->spy.heard.back().scene, p->Scene(2));
    // Set to true so that the false expected next is the panel's answer and not a leftover.
    update.SetEnabled(true);
    panel->OnUpdateMakeCurrent(&update);
    EXPECT_FALSE(update.IsEnabled());
    // A double click on the current scene still makes it current and says so.
    p->spy.heard.clear();
    panel->OnSceneListDoubleClicked(panel->SceneItem(2));
    EXPECT_EQ(p->spy.Kinds(), (std::vector<int>{Kind::CurrentSceneChanging, Kind::CurrentSceneChanged}));
    panel->OnSceneListDoubleClicked(panel->SceneItem(0));
    EXPECT_EQ(p->Current(), p->Scene(0));
    EXPECT_EQ(p->Undo().GetUndoCount(), steps);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetDopeSheet(), p->Scene(0));
    // Without a selection the update leaves the command as it was.
    panel->SceneList()->clearSelection();
    // Both states are tried, since one alone could not tell a command left as it was from one set
    // to that value.
    for (bool state : {false, true}) {
        update.SetEnabled(state);
        panel->OnUpdateMakeCurrent(&update);
        EXPECT_EQ(update.IsEnabled(), state);
    }
}

TEST_F(SceneManager, PropertiesRefuseBadAndTakenNamesAndChangeOnlyWhatChanged)
{
    Start({"A", "B"});
    Select(0);
    CDopeSheetObj* a = p->Scene(0);
    BoxRecorder boxes;
    // Declared after the recorder it refers to, so it is destroyed first.
    UT_MsgHandlerSetter setter(&boxes);
    const size_t steps = p->Undo().GetUndoCount();
    // Counts the rename notices for the first scene only; each comparison adds 0 or 1.
    auto kindEights = [&] {
        int n = 0;
        for (const ChannelSpy::Heard& h : p->spy.heard)
            n += h.category == Kind::SceneCategory && h.kind == Kind::SceneRenamed && h.scene == a;
        return n;
    };

    struct Refusal {
        const char* typed;
        const char* message;
    };
    for (const Refusal& r : {Refusal{"bad/name", "This name contains invalid characters; please choose a different one."},
                             Refusal{"B", "This name is already used by another scene; please choose a different one."}}) {
        SCOPED_TRACE(r.typed);
        boxes.boxes.clear();
        p->spy.heard.clear();
        // A new user for each refusal, so its count of showings and its queue start empty.
        DialogUser user;
        std::string shownAgain;
        user.Then([&](QDialog* d) {
            EXPECT_EQ(NameEdit(d)->text(), "A");
            // The whole name comes up selected, so typing replaces it.
            EXPECT_EQ(NameEdit(d)->selectedText(), "A");
            NameEdit(d)->setText(r.typed);
            Ok(d);
        });
        // A refusal has to bring the dialog up again, and this second answer cancels it. Without
        // it the dialog would wait until the user's deadline and be recorded as a failure.
        user.Then([&](QDialog* d) {
            shownAgain = NameEdit(d)->text().toStdString();
            Cancel(d);
        });
        // Returns only once the dialog is finished with. Meanwhile the user's timer gives the
        // answers from within the dialog's own event loop, so all the results can be read on the
        // next lines.
        panel->OnProperties();
        EXPECT_TRUE(user.failures.empty());
        EXPECT_EQ(user.Showings(), 2);
        EXPECT_EQ(shownAgain, r.typed); // the edited values stay
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].type, UT_MessageHandler::kWarning);
        EXPECT_EQ(boxes.boxes[0].title, "Error");
        EXPECT_EQ(boxes.boxes[0].text, r.message);
        EXPECT_EQ(p->Undo().GetUndoCount(), steps);
        EXPECT_EQ(a->GetName().utf8(), "A");
        // One notice for the whole visit, though the name was refused and the dialog then
        // cancelled.
        EXPECT_EQ(kindEights(), 1);
    }

    // The same name and colour: no command, still kind 8.
    {
        p->spy.heard.clear();
        DialogUser user;
        user.Then([&](QDialog* d) { Ok(d); });
        panel->OnProperties();
        EXPECT_EQ(user.Showings(), 1);
        EXPECT_EQ(p->Undo().GetUndoCount(), steps);
        EXPECT_EQ(kindEights(), 1);
    }

    // The colour alone: one step carrying the unchanged name.
    {
        // Kept to show at the end that the colour really changed, in case the scene had started
        // out with the one picked here.
        const VS_RGBA before = a->GetBackgroundColor();
        UndoRoundTrip trip = p->Trip();
        trip.Run([&] {
            // Lives only inside the action, so it no longer watches for dialogs while the step is
            // undone and redone.
            DialogUser user;
            user.Then([&](QDialog* d) {
                Colour(d)->SetColor(QColor(10, 20, 30));
                Ok(d);
            });
            panel->OnProperties();
            EXPECT_EQ(user.Showings(), 1);
        });
        EXPECT_EQ(UndoLabel(), "Change Scene Properties");
        EXPECT_EQ(a->GetName().utf8(), "A");
        // The colour was given without an alpha, which Qt takes as 255.
        EXPECT_EQ(a->GetBackgroundColor(), VS_RGBA(10, 20, 30, 255));
        EXPECT_NE(before, a->GetBackgroundColor());
    }

    // A bad name, then a good one: the colour picked before the refusal
    // still counts, and one step changes both.
    {
        boxes.boxes.clear();
        UndoRoundTrip trip = p->Trip();
        trip.Run([&] {
            DialogUser user;
            user.Then([&](QDialog* d) {
                Colour(d)->SetColor(QColor(200, 100, 0));
                NameEdit(d)->setText("x:y");
                Ok(d);
            });
            user.Then([&](QDialog* d) {
                // Only the name is typed this time. The colour expected below can therefore come
                // only from the first showing.
                NameEdit(d)->setText("Opening");
                Ok(d);
            });
            panel->OnProperties();
            EXPECT_EQ(user.Showings(), 2);
        });
        // The single box is the one for "x:y"; "Opening" is accepted without a word.
        EXPECT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(a->GetName().utf8(), "Opening");
        EXPECT_EQ(a->GetBackgroundColor(), VS_RGBA(200, 100, 0, 255));
        EXPECT_EQ(ListNames(), "Opening,B");
    }
    // No selection: no dialog.
    panel->SceneList()->clearSelection();
    // Has no answers queued. A dialog that did appear would be counted and rejected after the
    // deadline instead of blocking the test for good.
    DialogUser none;
    panel->OnProperties();
    EXPECT_EQ(none.Showings(), 0);
}

TEST_F(SceneManager, TheContextMenuComesFromItsFileWithItsStates)
{
    Start({"A"});
    QMenu* menu = panel->ContextMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QString("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"Make Current", "-", "New Scene", "Delete", "-", "Properties..."}));
    // Finds an entry by its label, which the comparison above has already confirmed.
    auto item = [menu](const char* text) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    };
    Select(0);
    // Brings the entries' states up to date without popping the menu up.
    emit menu->aboutToShow();
    EXPECT_FALSE(item("Make Current")->isEnabled()); // the current scene
    EXPECT_FALSE(item("Delete")->isEnabled());        // the only scene
    EXPECT_TRUE(item("New Scene")->isEnabled());
    EXPECT_TRUE(item("Properties...")->isEnabled());
    // Its items reach the panel.
    item("New Scene")->trigger();
    // The search for a name starts at two, so the new scene is Scene-2 although there is no
    // Scene-1.
    EXPECT_EQ(p->Names(), "A,Scene-2");
    Select(1);
    // Sent again because the selection and the number of scenes have changed: row 1 is not
    // current, and with two scenes one may be deleted.
    emit menu->aboutToShow();
    EXPECT_TRUE(item("Make Current")->isEnabled());
    EXPECT_TRUE(item("Delete")->isEnabled());
    item("Make Current")->trigger();
    EXPECT_EQ(p->Current(), p->Scene(1));
    // The scene deleted here is the one just made current, so being current does not protect it.
    item("Delete")->trigger();
    EXPECT_EQ(p->Names(), "A");
    // Popped up on an item only.
    panel->OnContextMenuRequested(nullptr, QPoint(50, 50));
    EXPECT_FALSE(menu->isVisible());
    // The call returns with the menu open, so the test can look at it and must hide it itself
    // before the next check.
    panel->OnContextMenuRequested(panel->SceneItem(0), QPoint(50, 50));
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    // The context button: with a selected scene only.
    panel->SceneList()->clearSelection();
    panel->ContextButton()->click();
    EXPECT_FALSE(menu->isVisible());
    Select(0);
    panel->ContextButton()->click();
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

TEST_F(SceneManager, SceneNotificationsRefillTheListAndACurrentSceneChangeOnlyRepaints)
{
    Start({"A", "B"});
    struct Case {
        int category;
        int kind;
        bool refills;
    };
    // The last two rows pair kinds that refill the list with another category, so the panel has to
    // look at both values and not at the kind alone.
    const Case cases[] = {
        {Kind::SceneCategory, Kind::SceneAdded, true},        {Kind::SceneCategory, Kind::SceneRemoved, true},
        {Kind::SceneCategory, 3, true},                      {Kind::SceneCategory, Kind::SceneReordered, true},
        {Kind::SceneCategory, Kind::SceneVisibilityChanged, true}, {Kind::SceneCategory, Kind::SceneRenamed, true},
        {Kind::SceneCategory, Kind::SceneRemoving, false},    {Kind::SceneCategory, Kind::CurrentSceneChanging, false},
        {Kind::SceneCategory, Kind::CurrentSceneChanged, false}, {Kind::SceneCategory, Kind::LevelRenamed, false},
        {Kind::LevelCategory, Kind::SceneAdded, false},       {Kind::TimingCategory, Kind::SceneRenamed, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.category) + "/" + std::to_string(c.kind));
        // Each case has a name not used before (Renamed1, Renamed2 and so on), so the row can show
        // it only if the list was refilled after this rename.
        const std::string name = "Renamed" + std::to_string(++n);
        p->Scene(1)->Rename(UT_String(name.c_str()));
        AS_DopeSheetUpdateData data;
        data.m_category = c.category;
        data.m_kind = static_cast<Kind::enNotifKind>(c.kind);
        data.m_scene = p->Scene(1);
        p->project->GetDopeSheetNotifProxy()->UpdateAllObserver(nullptr, data);
        // Compares two truths: the row shows the new name exactly when the case says that it
        // refills.
        EXPECT_EQ(panel->SceneList()->item(1)->text().toStdString() == name, c.refills);
        // Bring the list up to date for the next case.
        panel->RefreshContent();
    }
}

TEST(SceneListItem, SizesAndTheSharedCheckBoxFollowTheMarkTheBoxAndTheFont)
{
    ScenesProject p({"A", "A much longer scene name"});
    UI_DragListBox list;
    const QPixmap mark = QPixmap::fromImage(RM_RenderResource::RM_LoadImage(UT_String("icons/SequenceUI/current.png")));
    ASSERT_FALSE(mark.isNull());
    // The mark's width of 10 is written out as a number in the widths and the rectangle below.
    EXPECT_EQ(mark.size(), QSize(10, 12));
    // The count and the rectangle are shared by all items of the program, so tests that ran
    // earlier must have deleted theirs.
    EXPECT_EQ(SQ_SceneListItem::ms_numInst, 0);
    EXPECT_EQ(SQ_SceneListItem::ms_pVisibilityRect, nullptr);
    for (const QFont& font : {QFont("DejaVu Sans", 8), QFont("DejaVu Sans", 20)}) {
        list.setFont(font);
        auto* first = new SQ_SceneListItem(&list, p.project.get(), p.Scene(0), mark);
        auto* second = new SQ_SceneListItem(&list, p.project.get(), p.Scene(1), mark);
        const QSize box = UI_VorlZaskStyle::CheckBoxSizeHint();
        const QFontMetrics metrics(font);
        // The tallest of the box, the mark and a line of text with two pixels added decides the
        // height. The large font is there to let the text decide.
        const int h = std::max({box.height(), mark.height(), metrics.lineSpacing() + 2});
        EXPECT_EQ(first->height(&list), h);
        EXPECT_EQ(first->width(&list), 10 + box.width() + 12 + metrics.horizontalAdvance("A"));
        EXPECT_EQ(second->width(&list), 10 + box.width() + 12 + metrics.horizontalAdvance("A much longer scene name"));
        EXPECT_EQ(SQ_SceneListItem::ms_numInst, 2);
        ASSERT_NE(SQ_SceneListItem::ms_pVisibilityRect, nullptr);
        // The box starts 6 pixels after the 10 of the mark, at x = 16, and is centred in the row
        // with the half rounded down: a row 20 high with a box 13 high would put it at y = 3.
        EXPECT_EQ(*SQ_SceneListItem::ms_pVisibilityRect,
                  QRect(10 + 6, (h - box.height()) / 2, box.width(), box.height()));
        // Deletes both items. With the last one the shared rectangle goes too, so the next font
        // gets one worked out afresh instead of the old height's.
        list.clear();
        EXPECT_EQ(SQ_SceneListItem::ms_numInst, 0);
        EXPECT_EQ(SQ_SceneListItem::ms_pVisibilityRect, nullptr);
    }
}

TEST_F(SceneManager, TheRowsShowTheCurrentMarkAndTheBoxOfTheirVisibility)
{
    Start({"A", "B", "C"});
    p->Scene(2)->SetVisible(false);
    // The scene was hidden directly and not by a command of the panel, so the list is refilled by
    // hand.
    panel->RefreshContent();
    Select(0);
    UI_DragListBox* list = panel->SceneList();
    QApplication::processEvents();
    // Converted to a fixed format so that pixels can be compared with qRgb values and crops with
    // each other.
    const QImage shot = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto row = [&](int i) { return list->visualItemRect(list->item(i)); };
    // The mark's fill at x = 3 + 4 in the current row only.
    auto markAt = [&](int i) {
        const QRect r = row(i);
        int green = 0;
        // Counts pixels of exactly the mark's green in the ten columns it covers, over the row's
        // full height. Blended edge pixels do not count, so the check below asks for more than ten
        // and not for an exact number.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = 3; x < 13; ++x)
                green += shot.pixel(x, y) == qRgb(40, 130, 60);
        return green;
    };
    EXPECT_GT(markAt(0), 10);
    EXPECT_EQ(markAt(1), 0);
    EXPECT_EQ(markAt(2), 0);
    // The boxes of the two unselected rows differ: one ticked, one not;
    // the two ticked ones are alike.
    const QRect box = *SQ_SceneListItem::ms_pVisibilityRect;
    // Moves the shared rectangle to the given row and cuts the box out of the first picture, not
    // the later one.
    auto crop = [&](int i) { return shot.copy(box.translated(row(i).topLeft())); };
    EXPECT_NE(crop(1), crop(2));
    panel->OnSceneListDoubleClicked(panel->SceneItem(2));
    // Takes the selection off row 0, so its box is painted without the highlight and can be
    // compared with the unselected row 1 of the first picture. Both scenes are visible, so the
    // boxes must match.
    Select(2);
    QApplication::processEvents();
    const QImage after = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(after.copy(box.translated(row(0).topLeft())), crop(1)); // unselected, ticked
}

TEST(ScenesRegistration, TheLibraryFillsTheShellsSceneListAndDropDownKinds)
{
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    ASSERT_TRUE(factory.sceneList && factory.sceneList->createDialog);
    // Made without a parent, so the pointer here is its owner.
    std::unique_ptr<SQ_SceneListDlgInterface> made(factory.sceneList->createDialog(nullptr));
    auto* dialog = dynamic_cast<SQ_SceneListDlg*>(made.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "Scene Manager");
    // The interface hands out the dialog itself as its widget, not a wrapper round it.
    EXPECT_EQ(made->widget(), dialog);

    ASSERT_TRUE(factory.dropDownHandlers && factory.dropDownHandlers->newCamera && factory.dropDownHandlers->newScene);
    // Declared before the menu, so the menu and the handlers it owns are destroyed while the
    // project still exists.
    ScenesProject p;
    QMenu menu;
    GUT_DropDownButtonHandler* camera = factory.dropDownHandlers->newCamera(&menu, p.project.get());
    GUT_DropDownButtonHandler* scene = factory.dropDownHandlers->newScene(&menu, p.project.get());
    auto* c = dynamic_cast<GTL_CameraDropDownhandler*>(camera);
    auto* s = dynamic_cast<GTL_SceneDropDownhandler*>(scene);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(s, nullptr);
    // Children of their menu, which deletes them.
    EXPECT_EQ(c->parent(), &menu);
    EXPECT_EQ(s->parent(), &menu);
}

} // namespace
