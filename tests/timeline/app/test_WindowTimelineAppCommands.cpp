// The application's own commands reaching the docked timeline in the
// program's main window: Cut, Copy, Paste and Delete chosen from the menu
// bar's Edit menu and the canvas zoom keys pressed while the timeline has
// the keyboard go through the dock's slots to the timeline's command
// handler; the playback range is changed from the tracks view's menu
// through the handler's slots. Each edit is one undo step read back from
// the scene and taken back by undo to the stored bytes; every test starts
// from a new project.

#include "timeline/app/AppTimelineFixture.h"

#include "app/document/VZSDocument.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "motion/SPO_Settings.h"
#include "timeline/toolkit/TL_DockSplitter.h"
#include "timeline/views/TL_TracksView.h"

#include <QLineEdit>
#include <QMenuBar>

namespace {

class WindowTimelineAppCommands : public AppTimelineDrawingTest {
protected:
    // The timeline's tracks have the keyboard, in the active main window.
    void FocusTimeline()
    {
        window->raise();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        Tracks()->setFocus(Qt::MouseFocusReason);
        VZ_WAIT_TRUE(Tracks()->hasFocus());
    }
    // The first object of the command chain from the recorded focus widget
    // up its parents that takes the slot (the router's own test).
    static QObject* ChainReceiver(const char* slot)
    {
        const std::string signature = std::string("1") + slot;
        for (QObject* o = GUT_NullTarget::GetFocusWidget(); o; o = o->parent())
            if (GUT_NullTarget::RespondsToSlot(o, signature.c_str()))
                return o;
        return nullptr;
    }
    // Cells first to last of the drawing's track, by a click and a shift-click.
    void SelectCells(int first, int last)
    {
        const int row = Row(drawing);
        Click(Tracks(), TrackAt(row, first));
        if (last != first)
            Click(Tracks(), TrackAt(row, last), Qt::ShiftModifier);
    }
    // The menu bar's menu of that title opened by a click on it, the
    // timeline focused first.
    void OpenMenuBarMenu(const QString& title, QMenu*& menu)
    {
        FocusTimeline();
        QMenuBar* bar = ShellApp()->GlobalMenuBar();
        ASSERT_NE(bar, nullptr);
        QAction* titled = nullptr;
        for (QAction* a : bar->actions())
            if (a->menu() && a->text().remove('&') == title)
                titled = a;
        ASSERT_NE(titled, nullptr) << title.toStdString();
        menu = titled->menu();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(titled).center());
        VZ_WAIT_TRUE(menu->isVisible());
    }
    // An item of a menu of the menu bar, the menu opened by a click on its
    // title and the item chosen with the keys, the timeline focused.
    void FromMenuBar(const QString& title, const char* id)
    {
        QMenu* menu = nullptr;
        ASSERT_NO_FATAL_FAILURE(OpenMenuBarMenu(title, menu));
        // The commands go to the focus widget's chain: the timeline's dock takes them.
        EXPECT_EQ(GUT_NullTarget::GetFocusWidget(), Tracks());
        if (GUT_Action* action = UI_Accelerators::GetInstance()->GetAction(QString::fromLatin1(id))) {
            QObject* receiver = ChainReceiver(action->GetSlot().c_str() + 1);
            EXPECT_NE(qobject_cast<TL_QTDockWnd*>(receiver), nullptr)
                << id << " goes to " << (receiver ? receiver->metaObject()->className() : "nobody");
        }
        Choose(menu, QString::fromLatin1(id));
        VZ_WAIT_TRUE(!menu->isVisible());
        QApplication::processEvents();
        EXPECT_TRUE(Tracks()->hasFocus()) << "the menu took the keyboard from the timeline";
    }
    // Whether the menu bar's item is enabled as its menu shows it (the menu
    // opened and closed again).
    void ExpectEnabledInMenuBar(const QString& title, const char* id, bool enabled)
    {
        QMenu* menu = nullptr;
        ASSERT_NO_FATAL_FAILURE(OpenMenuBarMenu(title, menu));
        QAction* item = Item(menu, QString::fromLatin1(id));
        EXPECT_NE(item, nullptr) << id;
        EXPECT_EQ(item && item->isEnabled(), enabled) << id;
        QTest::keyClick(menu, Qt::Key_Escape);
        VZ_WAIT_TRUE(!menu->isVisible());
    }
    // A frame number typed into the next dialog, then Return.
    void TypeIntoNextDialog(const QString& typed)
    {
        modals.Then([typed](QWidget* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr) << dialog->metaObject()->className();
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    }
    // An item of the tracks view's own menu (a right click below the rows),
    // through a submenu when one is named.
    void FromTracksViewMenu(const char* id, const char* submenu = nullptr)
    {
        const QPoint below(CellWidth() * 2, RulerHeight() + kRow * List().GetNumberOfLayers() + 12);
        ASSERT_LT(below.y(), Tracks()->height() - 4);
        MenuOn(Tracks(), below, [&](QMenu* menu) {
            if (submenu) {
                QMenu* sub = Submenu(menu, QString::fromUtf8(submenu));
                ASSERT_NE(sub, nullptr) << submenu;
                menu->setActiveAction(sub->menuAction());
                QTest::keyClick(menu, Qt::Key_Right);
                VZ_WAIT_TRUE(sub->isVisible());
                menu = sub;
            }
            Choose(menu, QString::fromLatin1(id));
        });
        VZ_WAIT_TRUE(modals.Pending() == 0);
        QApplication::processEvents();
    }
    // The cell width of the tracks view and of the extra one (shown or not).
    std::pair<int, int> CellWidths()
    {
        return {timeline->GetTracksView().GetRuler().GetCellWidth(),
                timeline->GetExtraTracksView().GetRuler().GetCellWidth()};
    }

};

// Copy, Paste, Cut and Delete of the menu bar's Edit menu on cells selected
// in the drawing's track; the sheet shows each result.
TEST_F(WindowTimelineAppCommands, EditMenuCommandsReachTheTimelineThroughItsDock)
{
    const QString edit = "Edit";
    // Nothing selected in the timeline: nothing to cut or delete.
    Click(Tracks(), QPoint(5, RulerHeight() + kRow * List().GetNumberOfLayers() + 8));
    ExpectEnabledInMenuBar(edit, "CanvasCut", false);
    ExpectEnabledInMenuBar(edit, "CanvasClear", false);

    // Copy: the clipboard only, no step.
    SelectCells(2, 3);
    const size_t steps = Undo().GetUndoCount();
    const UndoRoundTrip::Bytes before = Stored();
    FromMenuBar(edit, "CanvasCopy");
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_TRUE(Stored() == before);

    struct Case {
        const char* what;
        int first, last; // the cells selected first
        const char* id;
        const char* label;
        const char* after; // the drawing's cells 0 to 10 afterwards
    };
    const Case cases[] = {
        {"pasted at frame 8", 8, 8, "CanvasPaste", "Paste", ". 1 1 1 1 1 1 1 1 1 ."},
        {"frames 8 and 9 cut", 8, 9, "CanvasCut", "Cu&t", ". 1 1 1 1 1 1 1 . . ."},
        {"frame 1 deleted", 1, 1, "CanvasClear", "&Delete Cell", ". . 1 1 1 1 1 1 . . ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectCells(c.first, c.last);
        ExpectEnabledInMenuBar(edit, c.id, true);
        Step([&] { FromMenuBar(edit, c.id); }, c.label);
        EXPECT_EQ(Cells(drawing, 11), c.after);
        ExpectSheetFollows(c.what);
        EXPECT_EQ(SheetCells(drawing, 11), Cells(drawing, 11));
    }
}

// The canvas zoom commands, given keys as a user gives them, pressed while
// the timeline has the keyboard: both tracks views zoom, the hidden extra
// one included; nothing is recorded.
TEST_F(WindowTimelineAppCommands, ZoomKeysReachBothTracksViewsThroughTheDock)
{
    UI_Accelerators* keys = UI_Accelerators::GetInstance();
    ASSERT_NE(keys, nullptr);
    ASSERT_NE(keys->GetAction("OnCanvasZoomIn"), nullptr);
    UI_Accelerators::KeySequenceMap saved, chosen;
    keys->GetKeySequenceMap(saved);
    chosen = saved;
    chosen["OnCanvasZoomIn"].first = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F7);
    chosen["OnCanvasZoomOut"].first = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F8);
    keys->LoadFromKeySequenceMap(chosen);
    ASSERT_FALSE(timeline->IsExtraTracksViewShown());
    const auto start = CellWidths();
    const size_t steps = Undo().GetUndoCount();

    FocusTimeline();
    EXPECT_NE(qobject_cast<TL_QTDockWnd*>(ChainReceiver("OnCanvasZoomIn()")), nullptr);
    EXPECT_NE(qobject_cast<TL_QTDockWnd*>(ChainReceiver("OnCanvasZoomOut()")), nullptr);
    QTest::keyClick(Tracks(), Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    const auto in = CellWidths();
    EXPECT_GT(in.first, start.first);
    EXPECT_GT(in.second, start.second) << "the hidden tracks view did not zoom";
    FocusTimeline();
    QTest::keyClick(Tracks(), Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(CellWidths(), start) << "zoomed out, both views are as they were";
    QTest::keyClick(Tracks(), Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    const auto out = CellWidths();
    EXPECT_LT(out.first, start.first);
    EXPECT_LT(out.second, start.second) << "the hidden tracks view did not zoom";
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    keys->LoadFromKeySequenceMap(saved);
}

// Playback range: freed, its start and end typed into the dialogs of the
// tracks view's menu, fitted to the scene again; the scene-planning settings
// hold each value.
TEST_F(WindowTimelineAppCommands, PlaybackRangeFromTheTracksViewsMenuThroughTheHandler)
{
    SPO_SettingsMgr* settings = VZSWorkingDocument::Get()->GetSPOSettingMgr();
    ASSERT_NE(settings, nullptr);
    TL_TracksView& view = timeline->GetTracksView();
    ASSERT_FALSE(view.IsPlaybackRangeFree());
    FromTracksViewMenu("playbackrangeFree", "Playback Range");
    EXPECT_TRUE(view.IsPlaybackRangeFree());
    EXPECT_TRUE(settings->IsPlaybackFreeRange());
    TypeIntoNextDialog("3");
    FromTracksViewMenu("changeplaybackstartframe");
    EXPECT_EQ(view.GetStartFrameRange(), 2);
    EXPECT_EQ(settings->GetPlaybackStartFrame(), 2);
    TypeIntoNextDialog("12");
    FromTracksViewMenu("changeplaybackendframe");
    EXPECT_EQ(view.GetEndFrameRange(), 11);
    EXPECT_EQ(settings->GetPlaybackEndFrame(), 11);
    FromTracksViewMenu("playbackrangeAutomaticfit", "Playback Range");
    EXPECT_FALSE(view.IsPlaybackRangeFree());
    EXPECT_FALSE(settings->IsPlaybackFreeRange());
    EXPECT_EQ(view.GetStartFrameRange(), List().GetEffectiveStartFrame());
}

} // namespace
