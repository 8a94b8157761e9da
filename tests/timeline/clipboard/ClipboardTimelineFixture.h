#pragma once
// The timeline as the program assembles it (command handler, bound timeline
// on a splitter of that handler, dock window around it) over a project in
// memory (the scene of every element kind), in a real window on the X
// server, with the program's actions file for its context menus. Helpers
// select cells with the mouse, choose context-menu items with the keys,
// answer modal dialogs, read the display's clipboard with xclip and run an
// edit through the undo round trip.

#include "timeline/layers/BindingFixture.h"

#include "core/settings/UT_ConfigStrings.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "motion/SPO_Settings.h"
#include "sheetcommands/clipboard/DC_ClipBoardInfo.h"
#include "support/UndoRoundTrip.h"
#include "support/WaitFor.h"
#include "timeline/document/TL_TimelineCommandHandlerQT.h"
#include "timeline/document/TL_TimelineDockWindow.h"
#include "timeline/document/TL_WebVorlTimeline.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"
#include "timeline/toolkit/TL_DockSplitter.h"
#include "support/RunQueueClock.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ClipboardTimelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest timeline_window)";
        GUT_NullTarget::Init();
        // The product's strings, which some undo labels are.
        if (!UT_Config<UT_ConfigStrings>::GetInstance())
            UT_Config<UT_ConfigStrings>::Register(new UT_ConfigStrings);
        RM_GuiResource::RM_LoadActions(UT_String("actions.xml"), registry, &owner);
        TL_BasicWindowQT::SetAccelerators(&registry);
        scene = std::make_unique<SceneFixture>();
        // The image element gets cells too: drawings 0 0 1 1 at frames 0..3.
        scene->bitmap->CreateCells(0, false, 4);
        bitmapDrawings = {scene->bitmap->CreateDrawing(), scene->bitmap->CreateDrawing()};
        scene->bitmap->SetCellDrawingId(bitmapDrawings[0], 0, 2);
        scene->bitmap->SetCellDrawingId(bitmapDrawings[1], 2, 2);
        settings = std::make_unique<SPO_SettingsMgr>(scene->project.get());

        // As the application builds it: handler, timeline on a splitter of the handler, dock.
        handler = std::make_unique<TL_TimelineCommandHandlerQT>();
        timeline = std::make_unique<TL_WebVorlTimeline>(new TL_SplitterWindowQT(handler.get()));
        handler->SetTimeline(timeline.get());
        dock = std::make_unique<TL_TimelineDockWindow>(handler.get(), nullptr);
        dock->SetReference(timeline.get());
        dock->Create();
        dockWidget = dock->GetNativeWindow();
        ASSERT_NE(dockWidget, nullptr);
        dockWidget->setGeometry(40, 40, 1100, 320);
        timeline->ConnectToDataSet(scene->project.get(), &AS_GlobalCellIteratorObservable, settings.get());
        dockWidget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dockWidget));
        QTest::qWait(50);
        list().Update(true);
        timeline->Update();
        QTest::qWait(20);
    }
    void TearDown() override
    {
        for (QTimer* pending : answers.findChildren<QTimer*>())
            delete pending;
        while (QWidget* open = QApplication::activePopupWidget())
            open->close();
        // Taking the clipboard back ends any xclip serving it.
        QGuiApplication::clipboard()->setText("done");
        QTest::qWait(30);
        if (timeline)
            timeline->ConnectToDataSet(nullptr, nullptr, nullptr);
        timeline.reset();
        dock.reset();
        handler.reset();
        settings.reset();
        scene.reset();
        TL_BasicWindowQT::SetAccelerators(nullptr);
        EXPECT_TRUE(messages.records.empty()) << messages.records.front().text.utf8();
    }

    TL_WebVorlLayerList& list() { return timeline->GetWebVorlLayerList(); }
    UT_UndoRedoManager& Undo() { return *scene->project->GetUndoRedoManager(); }
    std::string UndoLabel() { return Undo().GetUndoLabel().utf8(); }
    static QWidget* widget(TL_BasicWindow& view)
    {
        return static_cast<TL_BasicWindowQT*>(view.GetImplementation())->GetQTWindow();
    }
    QWidget* Tracks() { return widget(timeline->GetTracksView()); }
    QWidget* Dock() { return dockWidget; }

    // The middle of a frame's cell on the track of an internal layer, in the tracks view.
    QPoint Cell(int internal, int frame)
    {
        const int row = list().GetVisibleIndex(internal);
        EXPECT_GE(row, 0);
        TL_TimelineRuler& ruler = timeline->GetTracksView().GetRuler();
        const int cw = ruler.GetCellWidth();
        return {frame * cw + cw / 2, ruler.GetHeight() + 19 * row + 9};
    }
    // Below the last row: a click there empties the selection.
    QPoint Empty()
    {
        TL_TimelineRuler& ruler = timeline->GetTracksView().GetRuler();
        return {ruler.GetCellWidth() * 2, ruler.GetHeight() + 19 * list().GetNumberOfLayers() + 12};
    }
    void Deselect()
    {
        QTest::mouseClick(Tracks(), Qt::LeftButton, {}, Empty());
        QTest::qWait(10);
        list().Update(true);
    }
    // Frames first..last on a track selected with a drag of the mouse.
    void SelectCells(int internal, int first, int last)
    {
        QWidget* w = Tracks();
        Deselect();
        QTest::mousePress(w, Qt::LeftButton, {}, Cell(internal, first));
        QTest::mouseMove(w, Cell(internal, last));
        QTest::mouseRelease(w, Qt::LeftButton, {}, Cell(internal, last));
        QTest::qWait(10);
        list().Update(true);
    }
    // The selection in internal layers: "layer" for a whole layer, "layer:start+count" for cells, current last.
    std::string Selection()
    {
        TL_Selection s = list().GetInternalSelection();
        std::string out;
        for (int i = s.GetFirstLayer(); i != -1; i = s.GetNextLayer()) {
            out += std::to_string(i);
            if (s.GetCells().IsCell())
                out += ":" + std::to_string(s.GetCells().GetStartCell()) + "+" +
                       std::to_string(s.GetCells().GetNumberOfCells());
            out += ' ';
        }
        return out + "current " + std::to_string(s.GetCurrentSelectedLayer());
    }

    static QMenu* OpenPopup()
    {
        for (int i = 0; i < 300; ++i) {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && menu->isVisible())
                return menu;
            QTest::qWait(10);
        }
        return nullptr;
    }
    static QAction* ItemOf(const QMenu* menu, const QString& id)
    {
        for (QAction* a : menu->actions())
            if (!a->menu() && a->objectName() == id)
                return a;
        return nullptr;
    }
    // A right click at p on the tracks view; script runs on the popup, then whatever is still open closes.
    void RightClick(QPoint p, const std::function<void(QMenu*)>& script)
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
        QTest::mousePress(Tracks(), Qt::RightButton, {}, p);
        QTest::mouseRelease(Tracks(), Qt::RightButton, {}, p);
        EXPECT_TRUE(ran);
        QTest::qWait(10);
        list().Update(true);
    }
    // Chooses the item of id from the context menu of a right click at p, with the keys.
    void Choose(QPoint p, const char* id, std::string* text = nullptr)
    {
        RightClick(p, [&](QMenu* menu) {
            QAction* item = ItemOf(menu, QString::fromLatin1(id));
            ASSERT_NE(item, nullptr) << id;
            ASSERT_TRUE(item->isEnabled()) << id;
            if (text)
                *text = item->text().toStdString();
            menu->setActiveAction(item);
            QTest::keyClick(menu, Qt::Key_Return);
        });
    }
    // Whether the item of id is enabled in the context menu of a right click at p.
    bool Enabled(QPoint p, const char* id)
    {
        bool enabled = false;
        RightClick(p, [&](QMenu* menu) {
            QAction* item = ItemOf(menu, QString::fromLatin1(id));
            ASSERT_NE(item, nullptr) << id;
            enabled = item->isEnabled();
        });
        return enabled;
    }

    // Once the next modal dialog is up, act on it (typing with QTest keys; it ends it with Return or Escape).
    // Counts the dialogs that came up.
    void Answer(std::function<void(QDialog&)> act)
    {
        // Owned by the fixture, so an answer that never came is dropped with the test.
        auto* timer = new QTimer(&answers);
        timer->setInterval(10);
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [this, timer, tries, act] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible()) {
                timer->stop();
                timer->deleteLater();
                ++dialogs;
                dialogTitles.push_back(dialog->windowTitle().toStdString());
                act(*dialog);
                if (dialog->isVisible()) {
                    ADD_FAILURE() << "the dialog stayed open";
                    dialog->reject();
                }
            } else if (++*tries > 2000) {
                timer->stop();
                timer->deleteLater();
                ADD_FAILURE() << "no dialog came up";
            }
        });
        timer->start();
    }
    // Fails the test when a modal dialog shows while watching (and closes it).
    struct NoDialog {
        QTimer timer;
        bool seen = false;
        NoDialog()
        {
            timer.setInterval(5);
            QObject::connect(&timer, &QTimer::timeout, [this] {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    seen = true;
                    dialog->reject();
                }
            });
            timer.start();
        }
        ~NoDialog() { EXPECT_FALSE(seen) << "a dialog came up"; }
    };

    // xclip's output while the event loop serves the clipboard.
    static QByteArray Xclip(const QStringList& args)
    {
        QProcess xclip;
        xclip.start("xclip", QStringList{"-selection", "clipboard", "-o"} + args);
        EXPECT_TRUE(xclip.waitForStarted(5000));
        QByteArray out;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                out += xclip.readAllStandardOutput();
                return xclip.state() == QProcess::NotRunning;
            },
            10000));
        return out + xclip.readAllStandardOutput();
    }
    // Another program (xclip) takes the clipboard and offers bytes under the exposure-sheet format.
    static void OfferFromOutside(const QByteArray& bytes)
    {
        QProcess xclip;
        xclip.start("xclip", {"-selection", "clipboard", "-t", DC_ClipBoardInfo::GetFormat().ToQString(), "-i"});
        ASSERT_TRUE(xclip.waitForStarted(5000));
        xclip.write(bytes);
        xclip.closeWriteChannel();
        // xclip goes on serving from the background once it has read its input.
        ASSERT_TRUE(vztest::WaitForFinished(xclip, 10000));
        VZ_WAIT_TRUE_T(DC_ClipBoardInfo::IsClipboardDataAvailable(), 10000);
    }

    // The cells of a drawing element from first to last: the index of its drawing in known, "n" for another
    // drawing, "-" for an empty cell.
    static std::string Cells(AS_DrawingLevelObj* level, const std::vector<DopeSheetDrawingId>& known, int first,
                             int last)
    {
        std::string out;
        for (int f = first; f <= last; ++f) {
            if (!out.empty())
                out += ' ';
            const DopeSheetDrawingId id = level->GetCellDrawingId(static_cast<unsigned>(f));
            if (id.GetId() == -1) {
                out += '-';
                continue;
            }
            bool found = false;
            for (size_t i = 0; i < known.size() && !found; ++i)
                if (known[i] == id) {
                    out += std::to_string(i);
                    found = true;
                }
            if (!found)
                out += 'n';
        }
        return out;
    }
    std::string A(int first, int last) { return Cells(scene->vector, scene->drawings, first, last); }
    std::string B(int first, int last) { return Cells(scene->bitmap, bitmapDrawings, first, last); }

    // The drawing-id counters of the two drawing elements may advance across undo.
    std::vector<UndoIdCounter> DrawingCounters()
    {
        std::vector<UndoIdCounter> counters;
        for (AS_DrawingLevelObj* level : {static_cast<AS_DrawingLevelObj*>(scene->vector),
                                          static_cast<AS_DrawingLevelObj*>(scene->bitmap)}) {
            AS_CommonDrawingLevel* common = level->GetCommon();
            counters.push_back({level->GetLevelName().utf8() + " next drawing id",
                                [common] { return static_cast<long long>(common->GetNextDrawingId()); },
                                [common](long long v) { common->SetNextDrawingId(static_cast<int32_t>(v)); }});
        }
        return counters;
    }
    // One undo step under label, undo and redo compared by the project's stored bytes.
    UndoRoundTrip::Result Step(const std::function<void()>& edit, const std::string& label)
    {
        UndoRoundTrip trip(*scene->project, DrawingCounters());
        UndoRoundTrip::Result result = trip.Run([&] {
            edit();
            EXPECT_EQ(UndoLabel(), label);
        });
        list().Update(true);
        return result;
    }
    // The edit changes no stored byte and leaves the undo and redo history as it was.
    void NoStep(const std::function<void()>& edit)
    {
        UndoRoundTrip trip(*scene->project);
        const auto before = trip.Store();
        const size_t undos = Undo().GetUndoCount();
        const size_t redos = Undo().GetRedoCount();
        const std::string undoLabel = UndoLabel();
        const std::string redoLabel = Undo().GetRedoLabel().utf8();
        edit();
        EXPECT_EQ(Undo().GetUndoCount(), undos);
        EXPECT_EQ(Undo().GetRedoCount(), redos);
        EXPECT_EQ(UndoLabel(), undoLabel);
        EXPECT_EQ(Undo().GetRedoLabel().utf8(), redoLabel);
        EXPECT_FALSE(Undo().IsUndoMarkOpen());
        EXPECT_TRUE(trip.Store() == before) << "the scene changed";
        list().Update(true);
    }
    // An undo step and a redo step on the history, so that a history left alone can be told from one wiped.
    void FillHistory()
    {
        const int b = scene->Index(scene->bitmap);
        SelectCells(b, 3, 3);
        list().DeleteCells();
        SelectCells(b, 1, 1);
        list().DeleteCells();
        ASSERT_EQ(Undo().GetUndoCount(), 2u);
        ASSERT_TRUE(Undo().Undo());
        ASSERT_EQ(Undo().GetRedoCount(), 1u);
        list().Update(true);
    }

    QObject owner;
    UI_Accelerators registry;
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter{&messages};
    std::unique_ptr<SceneFixture> scene;
    std::vector<DopeSheetDrawingId> bitmapDrawings;
    std::unique_ptr<SPO_SettingsMgr> settings;
    std::unique_ptr<TL_TimelineCommandHandlerQT> handler;
    std::unique_ptr<TL_WebVorlTimeline> timeline;
    std::unique_ptr<TL_TimelineDockWindow> dock;
    QWidget* dockWidget = nullptr;
    int dialogs = 0;
    QObject answers;
    std::vector<std::string> dialogTitles;
};
