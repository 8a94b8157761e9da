#pragma once
// The timeline as the program assembles it (ClipboardTimelineFixture.h: the
// command handler, the bound timeline on a splitter of the handler, the dock
// window, the program's actions file) with what the handler's tests add:
// selections set the way a click in the panel sets them, the state an update
// slot gives through the command router, context menus of both sides of the
// panel and an application menu holding one action, chosen with the keys, a
// fixture-owned answerer for modal dialogs, and the undo round trip with the
// scene's id counters.

#include "timeline/clipboard/ClipboardTimelineFixture.h"
#include "timeline/edits/EditFixture.h"

#include "gui/commands/GUT_CmdUI.h"
#include "timeline/panel/TL_LayersView.h"

#include <QLineEdit>

class HandlerTest : public ClipboardTimelineTest {
protected:
    void TearDown() override
    {
        answerer.stop();
        ClipboardTimelineTest::TearDown();
    }

    QWidget* Layers() { return widget(timeline->GetLayersView()); }
    int Index(const AS_DopeSheetLevelObj* level) { return scene->Index(level); }

    // The scene changed behind the timeline: rebuild and repaint.
    void Refresh()
    {
        list().MarkForUpdate(true);
        list().Update(true);
        timeline->Update();
        QTest::qWait(10);
    }
    // Internal layers selected (the first current) with cells, the cursor at frame on the first.
    void Select(const std::vector<int>& layers, int frame = 0, TL_CellsSelection cells = TL_CellsSelection())
    {
        Refresh();
        AS_GlobalCellIteratorObservable.SetCurrentPos(
            frame, AS_COVisIdx(AS_COVisIdx::AllGroup, layers.empty() ? 0 : layers.front()));
        TL_Selection selection;
        for (int layer : layers)
            selection.AddLayer(layer, cells);
        selection.SetCurrentSelectedLayer(layers.empty() ? -1 : layers.front());
        list().SetInternalSelection(selection);
        list().NotifySelectionListeners();
        timeline->Update();
        QTest::qWait(5);
    }
    void Select(std::initializer_list<const AS_DopeSheetLevelObj*> levels, int frame = 0)
    {
        std::vector<int> layers;
        for (const AS_DopeSheetLevelObj* level : levels)
            layers.push_back(Index(level));
        Select(layers, frame);
    }

    // What the command's update slot gives, as the router asks it: "enabled" or "disabled", then
    // " checked" (and " in menu" when the menu shows the mark), then the text in quotes when one was set.
    std::string State(const char* slot)
    {
        GUT_CmdUI record;
        const std::string s = std::string("1") + slot + "()";
        GUT_NullTarget::ValidateAction(handler.get(), s, GUT_NullTarget::GenerateUpdateSlotName(s), record);
        std::string out = record.IsEnabled() ? "enabled" : "disabled";
        if (record.IsChecked())
            out += " checked";
        if (record.IsCheckedInMenu())
            out += " in menu";
        if (!record.GetText().empty())
            out += " \"" + record.GetText().utf8() + "\"";
        return out;
    }

    // The middle of a row of an internal layer on the layers side.
    QPoint Row(int internal)
    {
        const int row = list().GetVisibleIndex(internal);
        EXPECT_GE(row, 0);
        return {std::min(150, Layers()->width() / 2), TL_LayersView::kHeaderHeight + 19 * row + 9};
    }
    // A right click at p of w; script runs on the popup while it is open; whatever stays open closes.
    void RightClickOn(QWidget* w, QPoint p, const std::function<void(QMenu*)>& script)
    {
        bool ran = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ran = true;
            QMenu* menu = OpenPopup();
            EXPECT_NE(menu, nullptr) << "no context menu";
            if (menu)
                script(menu);
            while (QWidget* open = QApplication::activePopupWidget())
                open->close();
        });
        timer.start(0);
        QTest::mousePress(w, Qt::RightButton, {}, p);
        QTest::mouseRelease(w, Qt::RightButton, {}, p);
        VZ_WAIT_TRUE(ran);
        QTest::qWait(10);
        list().Update(true);
    }
    static QMenu* SubmenuOf(const QMenu* menu, const QString& title)
    {
        for (QAction* a : menu->actions())
            if (a->menu() && a->menu()->title() == title)
                return a->menu();
        return nullptr;
    }
    // The item of id in the popup, or in its submenu of title (opened with the Right key), chosen with Return.
    static void Pick(QMenu* menu, const char* id, const char* submenu, std::string* text)
    {
        if (submenu) {
            QMenu* sub = SubmenuOf(menu, QString::fromUtf8(submenu));
            ASSERT_NE(sub, nullptr) << submenu;
            menu->setActiveAction(sub->menuAction());
            QTest::keyClick(menu, Qt::Key_Right);
            VZ_WAIT_TRUE(sub->isVisible());
            menu = sub;
        }
        QAction* item = ItemOf(menu, QString::fromLatin1(id));
        ASSERT_NE(item, nullptr) << id;
        ASSERT_TRUE(item->isEnabled()) << id;
        if (text)
            *text = item->text().toStdString();
        menu->setActiveAction(item);
        QTest::keyClick(menu, Qt::Key_Return);
    }
    // From the context menu of a layer's row.
    void FromRowMenu(int internal, const char* id, const char* submenu = nullptr, std::string* text = nullptr)
    {
        RightClickOn(Layers(), Row(internal), [&](QMenu* m) { Pick(m, id, submenu, text); });
    }
    // From the context menu of the layers side below the rows (nothing selected there).
    void FromEmptyLayersMenu(const char* id, const char* submenu = nullptr)
    {
        const QPoint below(60, TL_LayersView::kHeaderHeight + 19 * list().GetNumberOfLayers() + 12);
        RightClickOn(Layers(), below, [&](QMenu* m) { Pick(m, id, submenu, nullptr); });
    }
    // From the context menu of a frame of a layer's track.
    void FromTrackMenu(int internal, int frame, const char* id, const char* submenu = nullptr)
    {
        RightClickOn(Tracks(), Cell(internal, frame), [&](QMenu* m) { Pick(m, id, submenu, nullptr); });
    }
    // From the tracks view's own menu (a click below the rows, nothing selected).
    void FromTracksViewMenu(const char* id, const char* submenu = nullptr, std::string* text = nullptr)
    {
        RightClickOn(Tracks(), Empty(), [&](QMenu* m) { Pick(m, id, submenu, text); });
    }
    // The state of an item in the tracks view's own menu: "enabled"/"disabled", " checked", its text.
    std::string TracksViewItem(const char* id, const char* submenu = nullptr)
    {
        std::string out;
        RightClickOn(Tracks(), Empty(), [&](QMenu* m) {
            if (submenu) {
                m = SubmenuOf(m, QString::fromUtf8(submenu));
                ASSERT_NE(m, nullptr) << submenu;
                emit m->aboutToShow();
            }
            QAction* item = ItemOf(m, QString::fromLatin1(id));
            ASSERT_NE(item, nullptr) << id;
            out = std::string(item->isEnabled() ? "enabled" : "disabled") + (item->isChecked() ? " checked" : "") +
                  " \"" + item->text().toStdString() + "\"";
        });
        return out;
    }
    // From an application menu holding the action of id, the timeline focused, chosen with the keys.
    void FromApplicationMenu(const char* id)
    {
        GUT_Action* action = registry.GetAction(QString::fromLatin1(id));
        ASSERT_NE(action, nullptr) << id;
        Tracks()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Tracks()->window()));
        Tracks()->setFocus();
        QMenu menu;
        action->addTo(&menu);
        QTimer timer;
        timer.setSingleShot(true);
        bool ran = false;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ran = true;
            ASSERT_TRUE(menu.isVisible());
            QAction* item = menu.actions().value(0);
            ASSERT_NE(item, nullptr);
            EXPECT_TRUE(item->isEnabled()) << id;
            menu.setActiveAction(item);
            QTest::keyClick(&menu, Qt::Key_Return);
        });
        timer.start(20);
        menu.exec(Dock()->mapToGlobal(QPoint(20, 20)));
        EXPECT_TRUE(ran);
        QTest::qWait(10);
        list().Update(true);
    }

    // Once the next modal dialog is up (polled by a timer of the fixture), act on it.
    void AnswerNext(std::function<void(QDialog&)> act)
    {
        answerer.stop();
        QObject::disconnect(&answerer, nullptr, nullptr, nullptr);
        answerer.setInterval(10);
        auto tries = std::make_shared<int>(0);
        QObject::connect(&answerer, &QTimer::timeout, [this, tries, act] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible()) {
                answerer.stop();
                ++dialogs;
                dialogTitles.push_back(dialog->windowTitle().toStdString());
                act(*dialog);
                if (dialog->isVisible()) {
                    ADD_FAILURE() << "the dialog stayed open";
                    dialog->reject();
                }
            } else if (++*tries > 1000) {
                answerer.stop();
                ADD_FAILURE() << "no dialog came up";
            }
        });
        answerer.start();
    }
    // Types into the dialog's first line edit (replacing it), then Return.
    void TypeIntoNext(const QString& typed, QString* shown = nullptr)
    {
        AnswerNext([typed, shown](QDialog& d) {
            auto* edit = d.findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            if (shown)
                *shown = edit->text();
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, typed);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    }

    // The counters an element edit may advance: the scene's level ids and the drawing ids.
    std::vector<UndoIdCounter> Counters()
    {
        std::vector<UndoIdCounter> counters = DrawingCounters();
        CDopeSheetObj* s = scene->scene;
        counters.push_back({"last level id", [s] { return static_cast<long long>(s->GetLastLevelId()); },
                            [s](long long v) { s->SetLastLevelId(static_cast<int32_t>(v)); }});
        return counters;
    }
    // One undo step under label (do, undo, redo compared by the stored bytes); elements an undo or redo
    // reads back from a snapshot are compared as reading gives them, deleted ones purged as a save does.
    UndoRoundTrip::Result Edit(const std::function<void()>& edit, const std::string& label)
    {
        for (CDopeSheetObj* each : scene->project->GetDopeSheetOrder())
            each->PurgeDeletedLevels();
        std::vector<DopeSheetLevelId> before;
        for (int i = 0; i < scene->Order()->GetSize(); ++i) {
            before.push_back(scene->Order()->GetLevelId(i));
            SettleAsReloaded(scene->Order()->GetLevelPtr(static_cast<unsigned>(i)));
        }
        UndoRoundTrip trip(*scene->project, Counters());
        UndoRoundTripHooks hooks;
        hooks.afterUndo = [this] {
            for (CDopeSheetObj* each : scene->project->GetDopeSheetOrder())
                each->PurgeDeletedLevels();
        };
        UndoRoundTrip::Result result = trip.Run(
            [&] {
                edit();
                EXPECT_EQ(UndoLabel(), label);
                for (int i = 0; i < scene->Order()->GetSize(); ++i)
                    if (std::find(before.begin(), before.end(), scene->Order()->GetLevelId(i)) == before.end())
                        SettleAsReloaded(scene->Order()->GetLevelPtr(static_cast<unsigned>(i)));
            },
            hooks);
        Refresh();
        return result;
    }

    // The names of the scene's elements in composition order, children in brackets after their parent.
    std::string Tree()
    {
        std::string out;
        AS_SPCompositionOrder* order = scene->Order();
        std::function<void(int)> walk = [&](int parent) {
            for (int n = 0;; ++n) {
                const int i = order->GetChildIndex(parent, n, true);
                if (i < 0)
                    return;
                if (!out.empty() && out.back() != '[')
                    out += ' ';
                out += order->GetLevelPtr(static_cast<unsigned>(i))->GetLevelName().utf8();
                if (order->GetChildIndex(i, 0, true) >= 0) {
                    out += '[';
                    walk(i);
                    out += ']';
                }
            }
        };
        walk(-1);
        return out;
    }

    QTimer answerer;
};
