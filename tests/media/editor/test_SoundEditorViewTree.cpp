// The sound editor's view tree: coordinates, bindings, scrolling, states,
// press routing and pulses, on plain views and in a real scroller window.
#include "core/platform/PL_DeviceContext.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "media/editor/SE_ScrollerQt.h"
#include "media/editor/SE_View.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A view that records what reaches it.
class Probe : public SE_View {
public:
    Probe(int id, int w, int h, UT_Point at, SE_View* super, int iw = 0, int ih = 0)
    {
        Init(id, w, h, at, super, iw, ih);
    }
    void OnShow() override { log.push_back("show"); }
    void OnHide() override { log.push_back("hide"); }
    void OnMouseDown(int x, int y) override { downs.push_back(UT_Point(x, y)); }
    void OnMouseUp(int x, int y) override { ups.push_back(UT_Point(x, y)); }
    void OnDraw(PL_DeviceContext& ctx) override
    {
        ++draws;
        if (fill) {
            ctx.ChangeBrush(colour);
            ctx.FillRect(UT_Rect(0, 0, GetImageWidth() ? GetImageWidth() : GetWidth(), GetHeight()));
        }
    }
    // As the strips do: an overlay pass leaves the kept image alone.
    void Draw(PL_DeviceContext& ctx, bool updateOnly) override
    {
        if (updateOnly)
            ++overlays;
        else
            SE_View::Draw(ctx, updateOnly);
    }
    void OnPulse() override
    {
        ++pulses;
        if (onPulse)
            onPulse();
    }

    std::vector<std::string> log;
    std::vector<UT_Point> downs, ups;
    int draws = 0, overlays = 0, pulses = 0;
    bool fill = false;
    unsigned long colour = 0;
    std::function<void()> onPulse;
};

// A root without a widget, visible, active and enabled.
class Root : public SE_View {
public:
    Root(int w, int h)
    {
        Init(kRootId, w, h, UT_Point(0, 0), nullptr, w, h);
        m_visible = m_active = m_enabled = 1;
    }
};

TEST(SoundEditorViewTree, PointsConvertBothWaysThroughThreeScrolledLevels)
{
    Root root(400, 128);
    Probe* a = new Probe(1, 300, 100, UT_Point(10, 5), &root, 2000, 100);
    Probe* b = new Probe(2, 200, 60, UT_Point(50, 20), a, 900, 60);
    Probe* c = new Probe(3, 100, 30, UT_Point(7, 3), b, 100, 30);
    a->ScrollImageTo(120, 0);
    b->ScrollImageTo(33, 0);
    // c's frame origin: root 10 + a's 50 - 120 + b's 7 - 33.
    EXPECT_EQ(c->View2CWndPoint(UT_Point(0, 0)), UT_Point(10 + 50 - 120 + 7 - 33, 5 + 20 + 3));
    EXPECT_EQ(c->CWnd2ViewPoint(UT_Point(-86, 28)), UT_Point(0, 0));
    struct Row {
        SE_View* view;
        UT_Point p;
    } rows[] = {{a, {0, 0}}, {a, {-40, 300}}, {b, {17, -9}}, {b, {1000, 1}}, {c, {3, 4}}, {c, {-500, 77}}};
    for (const Row& r : rows) {
        EXPECT_EQ(r.view->View2CWndPoint(r.view->CWnd2ViewPoint(r.p)), r.p);
        EXPECT_EQ(r.view->CWnd2ViewPoint(r.view->View2CWndPoint(r.p)), r.p);
    }
    // Sub-views sit in their super-view's image: moving a view carries
    // them along by exactly as much on the widget.
    b->MoveViewBy(15, -4);
    EXPECT_EQ(c->View2CWndPoint(UT_Point(0, 0)), UT_Point(10 + 50 - 120 + 7 - 33 + 15, 5 + 20 + 3 - 4));
    EXPECT_EQ(c->GetViewPosition(), UT_Point(7, 3));
}

TEST(SoundEditorViewTree, BindingsFollowTheSuperViewsSizeAndScroll)
{
    struct Row {
        const char* name;
        SE_View::BoolRect binding;
        UT_Point location; // after the super-view grew by (40, 10)
        int width, height;
        UT_Point onWidget; // frame origin on the widget after it scrolled by (25, 0)
    } rows[] = {
        {"none", {}, {20, 10}, 50, 30, {20 + 10 - 25, 10}},
        {"left", {true, false, false, false}, {20, 10}, 50, 30, {30, 10}},
        {"right", {false, false, true, false}, {60, 10}, 50, 30, {70, 10}},
        {"left right", {true, false, true, false}, {20, 10}, 90, 30, {30, 10}},
        {"bottom", {false, false, false, true}, {20, 20}, 50, 30, {20 + 10 - 25, 20}},
        {"all", {true, true, true, true}, {20, 10}, 90, 40, {30, 10}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Root root(400, 128);
        Probe* super = new Probe(1, 200, 100, UT_Point(10, 0), &root, 1000, 100);
        Probe* sub = new Probe(2, 50, 30, UT_Point(20, 10), super);
        sub->SetBinding(r.binding);
        super->ResizeViewBy(40, 10);
        EXPECT_EQ(sub->GetViewPosition(), r.location);
        EXPECT_EQ(sub->GetWidth(), r.width);
        EXPECT_EQ(sub->GetHeight(), r.height);
        super->ScrollImageBy(25, 0);
        EXPECT_EQ(sub->View2CWndPoint(UT_Point(0, 0)), r.onWidget);
    }
}

TEST(SoundEditorViewTree, PinnedScrollsStayInsideTheImage)
{
    struct Row {
        int image, frame, start, delta;
        int position;
        bool scrolled;
    } rows[] = {
        {50, 100, 0, 30, 0, false},    // image narrower than the frame
        {50, 100, 0, -30, 0, false},
        {1000, 100, 0, 950, 900, true}, // past the end
        {1000, 100, 500, -800, 0, true},
        {1000, 100, 500, 20, 520, true},
        {1000, 100, 900, 1, 900, false},
    };
    for (const Row& r : rows) {
        Root root(400, 128);
        Probe* v = new Probe(1, r.frame, 20, UT_Point(0, 0), &root, r.image, 20);
        v->ScrollImageTo(r.start, 0);
        EXPECT_EQ(v->ScrollPinnedImageBy(r.delta, 0), r.scrolled) << r.image << " " << r.delta;
        EXPECT_EQ(v->GetImagePosition().x, r.position) << r.image << " " << r.delta;
    }
}

TEST(SoundEditorViewTree, ReconcilingPullsTheImageBackIntoTheFrame)
{
    Root root(400, 128);
    Probe* v = new Probe(1, 100, 20, UT_Point(0, 0), &root, 300, 20);
    v->ScrollImageTo(200, 0);
    v->ResizeViewBy(50, 0); // 200 + 150 > 300
    EXPECT_EQ(v->GetImagePosition().x, 150);
    v->ResizeImageBy(-200, 0); // image 100 narrower than the frame
    EXPECT_EQ(v->GetImagePosition().x, 0);
    v->ResizeImageBy(900, 0);
    v->ScrollImageTo(40, 0);
    v->ReconcileFrameAndImage(); // inside: nothing moves
    EXPECT_EQ(v->GetImagePosition().x, 40);
}

TEST(SoundEditorViewTree, VisibilityFollowsTheThreeStateRules)
{
    Root root(400, 128);
    Probe* super = new Probe(1, 200, 100, UT_Point(0, 0), &root);
    Probe* sub = new Probe(2, 50, 30, UT_Point(0, 0), super);
    super->SuperSetVisible(true);
    ASSERT_EQ(super->VisibleState(), 1);
    ASSERT_EQ(sub->VisibleState(), 1);

    // Hidden under a visible super-view: the super-view hiding and showing
    // again does not bring it back; its own SetVisible(true) does.
    sub->SetVisible(false);
    EXPECT_EQ(sub->VisibleState(), 0);
    super->SetVisible(false);
    super->SetVisible(true);
    EXPECT_EQ(super->VisibleState(), 1);
    EXPECT_EQ(sub->VisibleState(), 0);
    sub->SetVisible(true);
    EXPECT_EQ(sub->VisibleState(), 1);

    // Shown under a hidden super-view: latent until the super-view shows.
    super->SetVisible(false);
    EXPECT_EQ(sub->VisibleState(), 2);
    sub->SetVisible(false);
    sub->SetVisible(true);
    EXPECT_EQ(sub->VisibleState(), 2);
    super->SetVisible(true);
    EXPECT_EQ(sub->VisibleState(), 1);
    EXPECT_EQ(sub->log, (std::vector<std::string>{"show", "hide", "show", "hide", "show"}));

    // Enabling and activity follow the same rules.
    sub->SetEnable(false);
    super->SuperSetEnable(true);
    EXPECT_EQ(sub->EnabledState(), 0);
    super->SetEnable(false);
    sub->SetEnable(true);
    EXPECT_EQ(sub->EnabledState(), 2);
    super->SetActive(false);
    sub->SetActive(true);
    EXPECT_EQ(sub->ActiveState(), 2);
    super->SetActive(true);
    EXPECT_EQ(sub->ActiveState(), 1);
}

TEST(SoundEditorViewTree, PressesGoToTheTopmostVisibleEnabledSubView)
{
    Root root(400, 128);
    root.SetVisible(true);
    Probe* host = new Probe(1, 400, 128, UT_Point(0, 0), &root, 1000, 128);
    Probe* under = new Probe(2, 100, 50, UT_Point(100, 10), host);
    Probe* over = new Probe(3, 100, 50, UT_Point(150, 20), host);
    host->SuperSetVisible(true);
    host->SuperSetEnable(true);
    host->ScrollImageTo(60, 0);

    // Frame point (100, 30) is image point (160, 30): in both; the later one takes it.
    SE_View::sLastViewClicked = nullptr;
    host->MouseDown(100, 30);
    ASSERT_EQ(over->downs.size(), 1u);
    EXPECT_EQ(over->downs[0], UT_Point(10, 10));
    EXPECT_TRUE(under->downs.empty());
    EXPECT_EQ(SE_View::sLastViewClicked, over);

    // Right and bottom edges are outside; a disabled view lets the press through.
    over->SetEnable(false);
    host->MouseDown(100, 30);
    EXPECT_EQ(under->downs.size(), 1u);
    host->MouseDown(140, 30); // image x 200: under's right edge
    EXPECT_TRUE(host->downs.size() == 1u && host->downs[0] == UT_Point(200, 30));
    EXPECT_EQ(SE_View::sLastViewClicked, host);
}

// A scroller in a window with a scroll bar under it.
struct Window {
    Window()
    {
        auto* layout = new QVBoxLayout(&top);
        scroller = new SE_ScrollerQt(&top);
        bar = new QScrollBar(Qt::Horizontal, &top);
        layout->addWidget(scroller);
        layout->addWidget(bar);
        scroller->Init(nullptr, bar);
        top.resize(500, 170);
    }
    void Show()
    {
        top.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
        QTest::qWait(30);
    }
    QWidget top;
    SE_ScrollerQt* scroller;
    QScrollBar* bar;
};

TEST(WindowSoundEditorScroller, ReleaseGoesToTheViewThatTookThePress)
{
    Window w;
    Probe* view = new Probe(1, 0, 0, UT_Point(0, 0), nullptr, 3000, 128);
    Probe* clip = new Probe(2, 100, 50, UT_Point(200, 40), view);
    w.scroller->InstallView(view);
    w.Show();
    view->ScrollImageTo(150, 0);

    QTest::mousePress(w.scroller, Qt::LeftButton, {}, QPoint(60, 50));
    QTest::mouseRelease(w.scroller, Qt::LeftButton, {}, QPoint(70, 55));
    ASSERT_EQ(clip->downs.size(), 1u);
    EXPECT_EQ(clip->downs[0], UT_Point(10, 10));
    ASSERT_EQ(clip->ups.size(), 1u);
    EXPECT_EQ(clip->ups[0], UT_Point(20, 15)); // widget point in the clip's image
    EXPECT_EQ(SE_View::sLastViewClicked, nullptr);

    // Off every sub-view the strip itself takes the press and the release.
    QTest::mousePress(w.scroller, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(w.scroller, Qt::LeftButton, {}, QPoint(6, 5));
    EXPECT_EQ(view->downs.size(), 1u);
    EXPECT_EQ(view->ups.size(), 1u);
    // A release nobody pressed for reaches no view.
    QTest::mouseRelease(w.scroller, Qt::LeftButton, {}, QPoint(60, 50));
    EXPECT_EQ(clip->ups.size(), 1u);
    EXPECT_EQ(view->ups.size(), 1u);
}

TEST(WindowSoundEditorScroller, ViewsMayStopPulsesFromTheirOwnTick)
{
    Window w;
    Probe* view = new Probe(1, 0, 0, UT_Point(0, 0), nullptr, 3000, 128);
    Probe* a = new Probe(2, 10, 10, UT_Point(0, 0), view);
    Probe* b = new Probe(3, 10, 10, UT_Point(0, 0), view);
    w.scroller->InstallView(view);
    w.Show();
    // Whichever ticks first stops itself and the other one.
    a->onPulse = [&] { a->StopPulse(); b->StopPulse(); };
    b->onPulse = [&] { b->StopPulse(); a->StopPulse(); };
    a->StartPulse();
    b->StartPulse();
    EXPECT_TRUE(w.scroller->IsPulsing());
    QTest::qWait(60);
    EXPECT_EQ(a->pulses + b->pulses, 1);
    EXPECT_FALSE(w.scroller->IsPulsing());

    // A view that stops itself on its third tick, then is gone.
    a->pulses = 0;
    a->onPulse = [&] {
        if (a->pulses == 3)
            a->StopPulse();
    };
    a->StartPulse();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.scroller->IsPulsing(); }, 2000));
    EXPECT_EQ(a->pulses, 3);
    a->StartPulse();
    delete a; // leaves the pulse set on its way out
    EXPECT_FALSE(w.scroller->IsPulsing());
}

TEST(WindowSoundEditorScroller, WholeTreeIsDrawnOnlyForWidthScrollOrFullRefresh)
{
    Window w;
    Probe* view = new Probe(1, 0, 0, UT_Point(0, 0), nullptr, 3000, 128);
    Probe* block = new Probe(2, 100, 50, UT_Point(600, 40), view);
    block->fill = true;
    block->colour = 0x0000ff; // red
    view->SetBinding({true, true, true, true});
    w.scroller->InstallView(view);
    w.Show();
    EXPECT_EQ(w.bar->maximum(), 3000 - w.scroller->width());
    EXPECT_EQ(w.bar->pageStep(), w.scroller->width());

    auto full = [&] { return w.scroller->FullDrawCount(); };
    auto repaint = [&] { w.scroller->repaint(); };
    const int before = full();
    const int overlays = view->overlays;
    repaint();
    repaint();
    EXPECT_EQ(full(), before);
    EXPECT_EQ(view->overlays, overlays + 2);
    EXPECT_EQ(view->draws, before); // OnDraw runs only with the whole tree

    // The scroll bar scrolls the installed view, which draws it all again.
    w.bar->setValue(550);
    EXPECT_EQ(view->GetImagePosition().x, 550);
    repaint();
    EXPECT_EQ(full(), before + 1);
    const QImage shot = w.scroller->grab().toImage();
    EXPECT_EQ(shot.pixelColor(60, 60), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(49, 60), QColor(255, 255, 255));

    // Scrolled by the view: the bar follows.
    view->ScrollImageTo(100, 0);
    EXPECT_EQ(w.bar->value(), 100);
    repaint();
    EXPECT_EQ(full(), before + 2);
    view->Refresh(false);
    repaint();
    EXPECT_EQ(full(), before + 2);
    view->Refresh(true);
    repaint();
    EXPECT_EQ(full(), before + 3);
    w.top.resize(560, 170);
    QTest::qWait(30);
    repaint();
    EXPECT_EQ(full(), before + 4);
    EXPECT_EQ(view->GetWidth(), w.scroller->width());
    EXPECT_EQ(w.bar->maximum(), 3000 - w.scroller->width());

    // The image narrows: the bar's range with it.
    view->ResizeImageTo(w.scroller->width() + 40, 128);
    EXPECT_EQ(w.bar->maximum(), 40);
    EXPECT_EQ(view->GetImagePosition().x, 40);
}

// Shows the horizontal-resize cursor over its frame.
class Edge : public Probe {
public:
    using Probe::Probe;
    bool OnAdjustCursor(int, int) override
    {
        ChangeCursor(7);
        return true;
    }
};

TEST(WindowSoundEditorScroller, ViewsSetTheCursorThroughTheCursorManager)
{
    Window w;
    Probe* view = new Probe(1, 0, 0, UT_Point(0, 0), nullptr, 3000, 128);
    new Edge(2, 10, 50, UT_Point(100, 40), view);
    view->SetBinding({true, true, true, true});
    w.scroller->InstallView(view);
    w.Show();
    auto move = [&](QPoint p) {
        QMouseEvent event(QEvent::MouseMove, p, w.scroller->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.scroller, &event);
    };
    move(QPoint(105, 60));
    EXPECT_TRUE(w.scroller->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(w.scroller->cursor().shape(), Qt::SizeHorCursor);
    move(QPoint(300, 60));
    EXPECT_FALSE(w.scroller->testAttribute(Qt::WA_SetCursor));
}

TEST(WindowSoundEditorScroller, FormsBuildTheScrollerByClassName)
{
    ASSERT_TRUE(UI_WidgetFactory::IsRegistered("SE_ScrollerQt"));
    QByteArray form = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>Editor</class>
<widget class="QWidget" name="Editor">
 <layout class="QVBoxLayout" name="layout">
  <item><widget class="SE_ScrollerQt" name="levelScroller"/></item>
 </layout>
</widget>
<customwidgets><customwidget><class>SE_ScrollerQt</class><extends>QWidget</extends></customwidget></customwidgets>
</ui>)";
    QBuffer buffer(&form);
    buffer.open(QIODevice::ReadOnly);
    UI_WidgetFactory factory;
    std::unique_ptr<QWidget> top(factory.load(&buffer));
    ASSERT_TRUE(top);
    auto* scroller = top->findChild<SE_ScrollerQt*>("levelScroller");
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->height(), SE_ScrollerQt::kHeight);
    EXPECT_TRUE(scroller->hasMouseTracking());
    EXPECT_EQ(scroller->GetId(), SE_View::kRootId);
}

} // namespace
