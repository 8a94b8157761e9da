// The overlay canvas's list and paths on canvases that log their frames: one
// without a kept front frame, one that keeps it.

#include "render/CCanvas.h"

#include "RenderHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Logs its frames; optionally keeps a front frame and draws into a window.
struct FrameCanvas : rt::DepthCanvas {
    // These two inherited flags, together with IsBackEqFront, decide whether the view can draw the
    // band over a kept frame or has to redraw the whole list.
    explicit FrameCanvas(bool keepsFront = false, bool window = false)
    {
        m_overlaySaved = keepsFront;
        m_windowCanvas = window;
    }
    // Null until the owner sets it. Every logging method writes through it, so it must be set
    // before the canvas is used.
    std::vector<std::string>* log = nullptr;
    bool refuse = false;
    bool refuseRestore = false;
    bool backEqFront = true;
    bool BeginDraw(bool, bool clear, bool) override
    {
        // A refused frame logs nothing, so an empty log proves that neither the objects nor
        // EndDraw were reached.
        if (refuse)
            return false;
        log->push_back(clear ? "begin clear" : "begin");
        return true;
    }
    void EndDraw(bool swap) override { log->push_back(swap ? "end swap" : "end"); }
    bool IsBackEqFront() override { return backEqFront; }
    void CopyOverlay() override { log->push_back("copy"); }
    bool RestoreOverlay() override
    {
        // Logged before the answer is given, so a refused restore can still be seen in the log.
        log->push_back("restore");
        return !refuseRestore;
    }
};

struct Named : CCanvasObj {
    Named(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    void Draw(CGraphicOps& ops) override
    {
        // The suffix records whether a canvas was attached to the ops at the moment of drawing,
        // which checks the view's attaching along with the order.
        log->push_back(name + (VS_RendPart::VisualCanvas(ops) ? "" : " (no canvas)"));
    }
    std::vector<std::string>* log;
    std::string name;
};

struct Overlay {
    explicit Overlay(bool keepsFront = false, bool window = false) : canvas(keepsFront, window)
    {
        canvas.log = &log;
        view.SetWindow(PL_Window(), &canvas);
        // The null entry keeps its place in the list: grid is 0, null 1, drawing 2 and tools 3.
        // The indices passed to DrawFrom count it.
        view.AddCanvasObj(new Named(&log, "grid"));
        view.AddCanvasObj(nullptr);
        view.AddCanvasObj(new Named(&log, "drawing"));
        view.AddCanvasObj(new Named(&log, "tools"));
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        // Swapping empties the log, so each expectation sees just the calls made since the
        // previous one.
        out.swap(log);
        return out;
    }
    // The log is declared first because the canvas, the listed objects and the band all hold
    // pointers to it; it is therefore destroyed last.
    std::vector<std::string> log;
    FrameCanvas canvas;
    CCanvas view;
    CGraphicOps ops;
    Named band{&log, "band"};
};

using Log = std::vector<std::string>;

TEST(OverlayCanvas, DrawSkipsNullEntriesAndDrawFromStartsAtItsIndex)
{
    Overlay o;
    EXPECT_TRUE(o.view.Draw(o.ops));
    EXPECT_EQ(o.Take(), (Log{"begin clear", "grid", "drawing", "tools", "end swap"}));
    EXPECT_EQ(VS_RendPart::VisualCanvas(o.ops), &o.canvas) << "Draw leaves the canvas set";

    EXPECT_TRUE(o.view.DrawFrom(o.ops, 2));
    EXPECT_EQ(o.Take(), (Log{"begin", "drawing", "tools", "end swap"})) << "a partial redraw does not clear";
    // Index 4 equals the size of the list, the first value with nothing left to draw; 40 is far
    // beyond it. Both still open and close a frame.
    EXPECT_TRUE(o.view.DrawFrom(o.ops, 4));
    EXPECT_EQ(o.Take(), (Log{"begin", "end swap"}));
    EXPECT_TRUE(o.view.DrawFrom(o.ops, 40));
    EXPECT_EQ(o.Take(), (Log{"begin", "end swap"})) << "past the end: nothing between begin and end";

    EXPECT_TRUE(o.view.Draw(o.ops, o.band));
    EXPECT_EQ(o.Take(), (Log{"begin clear", "grid", "drawing", "tools", "band", "end swap"}));

    o.canvas.refuse = true;
    EXPECT_FALSE(o.view.Draw(o.ops));
    EXPECT_FALSE(o.view.DrawOverlay(o.ops, o.ops, o.band, false));
    EXPECT_FALSE(o.view.DrawObject(o.ops, o.band, false));
    EXPECT_TRUE(o.Take().empty());
}

TEST(OverlayCanvas, WithoutAKeptFrontTheListIsRedrawnAndSkipObjectLeavesTheBandOut)
{
    Overlay o;
    CGraphicOps overlayOps;
    TraceCanvas elsewhere;
    // A canvas is attached beforehand so that putting back the previous one can be told from
    // merely clearing it.
    rt::Attach(o.ops, &elsewhere);
    EXPECT_TRUE(o.view.BeginOverlay());
    EXPECT_TRUE(o.view.DrawOverlay(o.ops, overlayOps, o.band, true));
    // The log starts with the frame itself: BeginOverlay succeeded without copying anything, as
    // this canvas keeps no front frame.
    EXPECT_EQ(o.Take(), (Log{"begin clear", "grid", "drawing", "tools", "end swap"}));
    EXPECT_TRUE(o.view.DrawOverlay(o.ops, overlayOps, o.band, false));
    EXPECT_EQ(o.Take(), (Log{"begin clear", "grid", "drawing", "tools", "band", "end swap"}));
    EXPECT_EQ(VS_RendPart::VisualCanvas(o.ops), &elsewhere) << "the previous canvas is put back";
    EXPECT_EQ(VS_RendPart::VisualCanvas(overlayOps), nullptr);
    EXPECT_TRUE(o.view.EndOverlay()) << "nothing to end on such a canvas";
    // The local canvas is destroyed before o, so the ops inside o must not go on pointing to it.
    rt::Attach(o.ops, nullptr);
}

TEST(OverlayCanvas, AKeptFrontFrameTakesTheFastPath)
{
    Overlay o(true, true);
    EXPECT_FALSE(o.view.EndOverlay()) << "no overlay was begun";
    EXPECT_TRUE(o.view.BeginOverlay());
    EXPECT_TRUE(o.view.IsOverlayActive());
    EXPECT_EQ(o.Take(), (Log{"copy"}));
    // The kept frame holds the list without the band, so restoring it and drawing the band is
    // enough. The skip argument matters only when the list is redrawn.
    for (bool skip : {false, true}) {
        EXPECT_TRUE(o.view.DrawOverlay(o.ops, o.ops, o.band, skip));
        EXPECT_EQ(o.Take(), (Log{"restore", "begin", "band", "end swap"})) << "the band whatever skip says";
    }
    EXPECT_TRUE(o.view.DrawObject(o.ops, o.band, false));
    EXPECT_EQ(o.Take(), (Log{"begin", "band", "end swap"})) << "no restore";
    o.canvas.refuseRestore = true;
    // When the restore is refused the call stops with false before opening a frame, so the band is
    // not drawn over stale content.
    EXPECT_FALSE(o.view.DrawOverlay(o.ops, o.ops, o.band, false));
    EXPECT_EQ(o.Take(), (Log{"restore"}));
    // Ending succeeds once for each overlay begun; the second call finds none active and returns
    // false.
    EXPECT_TRUE(o.view.EndOverlay());
    EXPECT_FALSE(o.view.EndOverlay());

    // The back buffer no longer the front one: the full path.
    o.canvas.backEqFront = false;
    // Restoring would work again, so the missing "restore" in the log shows that the fast path was
    // not tried. With skip set, the band is now left out.
    o.canvas.refuseRestore = false;
    EXPECT_TRUE(o.view.DrawOverlay(o.ops, o.ops, o.band, true));
    EXPECT_EQ(o.Take(), (Log{"begin clear", "grid", "drawing", "tools", "end swap"}));
    EXPECT_TRUE(o.view.DrawObject(o.ops, o.band, true));
    EXPECT_EQ(o.Take(), (Log{"begin clear", "grid", "drawing", "tools", "end swap"}));

    // Keeping the front but not drawing into a window: the full path too.
    Overlay offWindow(true, false);
    EXPECT_TRUE(offWindow.view.DrawOverlay(offWindow.ops, offWindow.ops, offWindow.band, false));
    EXPECT_EQ(offWindow.Take(), (Log{"begin clear", "grid", "drawing", "tools", "band", "end swap"}));
}

TEST(OverlayCanvas, ComplexObjectDrawsItsMembersAndOwnsThem)
{
    Log log;
    GR_ComplexCanvasObj group;
    // The ops have no canvas attached, and the group passes them on unchanged, hence the suffix on
    // both names. The null member between them is skipped.
    group.Append(new Named(&log, "a"));
    group.Append(nullptr);
    group.Append(new Named(&log, "b"));
    CGraphicOps ops;
    group.Draw(ops);
    EXPECT_EQ(log, (Log{"a (no canvas)", "b (no canvas)"}));
    // Clearing empties the group but leaves it usable: drawing it afterwards does nothing.
    group.Clear();
    EXPECT_EQ(group.Count(), 0u);
    log.clear();
    group.Draw(ops);
    EXPECT_TRUE(log.empty());
}

} // namespace
