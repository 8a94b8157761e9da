// The dock and splitter windows: pane widths, hidden panes, and the edit and
// zoom slots reaching the command handler by name.

#include "TimelineHandlerDouble.h"
#include "support/WaitFor.h"

#include "timeline/toolkit/TL_BasicWindowQT.h"
#include "timeline/toolkit/TL_DockSplitter.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The smallest pane that can stand in the splitter: the drop hook gets an empty body because these
// tests drop nothing.
struct Pane : TL_BasicWindow {
    void OnExternalDrop(unsigned long) override {}
};

// Puts three panes into a splitter and the splitter into a dock, shown as a real window. Dock,
// splitter and panes are front objects that each hold a Qt implementation; the tests go through it
// to reach the native widgets.
class WindowDockSplitter : public ::testing::Test {
protected:
    // The order matters: the panes take their implementations from the splitter, the dock is given
    // the splitter, and the native windows are asked for after Create(). With hideThird the pane
    // at index 2 is hidden before Create(), as in a layout that starts with a hidden column.
    void Build(bool hideThird)
    {
        auto* splitterImpl = new TL_SplitterWindowQT(&handler);
        splitter = std::make_unique<TL_SplitterWindow>(splitterImpl);
        for (Pane& pane : panes)
            pane.SetImplementation(splitterImpl->CreateBasicWindowImplementation());
        if (hideThird)
            splitterImpl->ShowBasicWindow(2, false);
        dock = std::make_unique<TL_DockWindow>(new TL_DockWindowQT(&handler, nullptr));
        dock->SetReference(splitter.get());
        dock->Create();
        native = static_cast<TL_QTDockWnd*>(dock->GetImplementation()->GetNativeWindow());
        qsplitter = static_cast<TL_QTSplitterWnd*>(splitter->GetImplementation()->GetNativeWindow());
        ASSERT_TRUE(native && qsplitter);
        native->resize(900, 300);
        native->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(native));
    }
    // Written out because the members would otherwise be destroyed in reverse order of
    // declaration, the dock first and the panes last, which is the opposite of the order needed.
    void TearDown() override
    {
        // The panes first, then the splitter, then the dock (which deletes the widgets).
        for (Pane& pane : panes)
            pane.SetImplementation(nullptr);
        splitter.reset();
        dock.reset();
    }
    // Goes from the pane through its implementation to the widget, so it works only between
    // Build() and TearDown().
    TL_QTWindowWidget* widget(int i) { return static_cast<TL_BasicWindowQT*>(panes[i].GetImplementation())->GetQTWindow(); }

    TimelineHandlerDouble handler;
    Pane panes[3];
    std::unique_ptr<TL_SplitterWindow> splitter;
    std::unique_ptr<TL_DockWindow> dock;
    // Both native pointers are borrowed and valid until TearDown() resets the dock; nothing here
    // deletes them.
    TL_QTDockWnd* native = nullptr;
    TL_QTSplitterWnd* qsplitter = nullptr;
};

} // namespace

TEST_F(WindowDockSplitter, PanesKeepTheirMinimumAndTheFirstKeepsItsWidth)
{
    Build(false);
    EXPECT_EQ(native->objectName(), QString("timeline"));
    EXPECT_EQ(native->centralWidget(), qsplitter);
    EXPECT_EQ(qsplitter->count(), 3);
    EXPECT_FALSE(qsplitter->childrenCollapsible());
    EXPECT_EQ(qsplitter->getChildWidget(1), widget(1));
    EXPECT_EQ(qsplitter->getChildWidget(3), nullptr);
    EXPECT_EQ(widget(0)->objectName(), QString("Window"));
    // 250 + 300 + 300 = 850 does not fill the 900 px window exactly and Qt spreads the difference,
    // so the first width is read back instead of being taken as 250.
    qsplitter->setSizes({250, 300, 300});
    QTest::qWait(50);
    const int first = widget(0)->width();
    native->resize(1200, 300);
    // The resize takes effect through the event loop. A splitter wider than 1000 px cannot belong
    // to the old 900 px window, so the new layout is in place once this holds.
    VZ_WAIT_TRUE(qsplitter->width() > 1000);
    QTest::qWait(50);
    EXPECT_EQ(widget(0)->width(), first);
    // Pushing a pane below 200 px is refused.
    qsplitter->setSizes({50, 50, 1100});
    QTest::qWait(50);
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(widget(i)->width(), 200) << i;
    // Three panes of at least 200 px make 600; the handles can only add to that.
    EXPECT_GE(qsplitter->minimumSizeHint().width(), 600);
}

TEST_F(WindowDockSplitter, APaneHiddenBeforeCreationStartsHiddenAndASecondHideChangesNothing)
{
    Build(true);
    EXPECT_FALSE(widget(2)->isVisible());
    EXPECT_TRUE(widget(1)->isVisible());
    EXPECT_EQ(qsplitter->GetHiddenColumn(), 2);
    auto* impl = static_cast<TL_SplitterWindowQT*>(splitter->GetImplementation());
    // One column can be hidden at a time: while 2 is hidden, a request to hide 1 is ignored and
    // GetHiddenColumn() stays 2. Showing 2 sets it to -1, and only then can column 0 be hidden.
    impl->ShowBasicWindow(1, false);
    EXPECT_TRUE(widget(1)->isVisible());
    EXPECT_EQ(qsplitter->GetHiddenColumn(), 2);
    impl->ShowBasicWindow(2, true);
    EXPECT_TRUE(widget(2)->isVisible());
    EXPECT_EQ(qsplitter->GetHiddenColumn(), -1);
    impl->ShowBasicWindow(0, false);
    EXPECT_FALSE(widget(0)->isVisible());
    splitter->SetVisible(false);
    EXPECT_FALSE(qsplitter->isVisible());
}

TEST_F(WindowDockSplitter, EditAndZoomSlotsReachTheHandlerByName)
{
    Build(false);
    widget(1)->setFocus();
    // The dock's slot names differ from the handler's, and the two lists are paired by position:
    // "OnClear" must arrive as "OnDelete", "selectAll" as "OnSelectAll".
    const char* names[] = {"cut", "copy", "paste", "OnClear", "OnEditCutSpecial", "OnEditPasteSpecial",
                           "OnEditPasteSpecialAgain", "selectAll", "deselect", "OnCanvasZoomIn", "OnCanvasZoomOut"};
    // invokeMethod returns false for a slot it cannot find, so a renamed dock slot fails here
    // under its own name.
    for (const char* slot : names)
        ASSERT_TRUE(QMetaObject::invokeMethod(native, slot)) << slot;
    EXPECT_EQ(handler.calls, (QStringList{"OnCut", "OnCopy", "OnPaste", "OnDelete", "OnCutSpecial", "OnPasteSpecial",
                                          "OnPasteSpecialAgain", "OnSelectAll", "OnDeselectAll", "OnZoomIn",
                                          "OnZoomOut"}));
    handler.calls.clear();
    const char* updates[] = {"updateCut", "updateCopy", "updatePaste", "OnUpdateClear", "OnUpdateEditCutSpecial",
                             "OnUpdateEditPasteSpecial", "OnUpdateEditPasteSpecialAgain", "updateDeselect",
                             "OnUpdateCanvasZoomIn", "OnUpdateCanvasZoomOut"};
    for (const char* slot : updates) {
        GUT_CmdUI ui;
        // Starts disabled, so an enabled state afterwards proves that the handler's update slot
        // received this very object.
        ui.SetEnabled(false);
        GUT_CmdUI* p = &ui;
        // The argument data is the address of the value, and the value is itself a pointer, hence
        // &p and not &ui. The direct connection runs the slot before the call returns, while ui is
        // still alive.
        ASSERT_TRUE(QMetaObject::invokeMethod(native, slot, Qt::DirectConnection, QGenericArgument("GUT_CmdUI*", &p)))
            << slot;
        EXPECT_TRUE(ui.IsEnabled()) << slot;
    }
    EXPECT_EQ(handler.calls, (QStringList{"OnUpdateCut", "OnUpdateCopy", "OnUpdatePaste", "OnUpdateDelete",
                                          "OnUpdateCutSpecial", "OnUpdatePasteSpecial", "OnUpdatePasteSpecialAgain",
                                          "OnUpdateDeselectAll", "OnUpdateZoomIn", "OnUpdateZoomOut"}));
    UT_String title("Timeline");
    static_cast<TL_DockWindowQT*>(dock->GetImplementation())->setCaption(title);
    EXPECT_EQ(native->windowTitle(), QString("Timeline"));
}
