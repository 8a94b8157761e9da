// Tool cursors: the cursor manager's draw/erase bookkeeping, the flow
// through the drawing tool manager to the cursor service, and the overlay's
// canvas path (no overlay child) on a recording software canvas.
#include "views/DrawingEditSupport.h"
#include "views/RecordingRasterCanvas.h"

#include "render/CGraphicOpsRend.h"
#include "views/overlay/DT_Cursor.h"
#include "views/overlay/DT_OverlayWindow.h"

#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = DT_ToolManager::DrawingViewToolMessage;
using RM = RM_CursorManagerInterface;

// A cursor that logs where it is drawn and erased, into a shared log.
class LoggingCursor : public DT_Cursor {
public:
    // The log is held by reference, so the vector must still exist whenever a manager draws or
    // erases through this cursor.
    LoggingCursor(RM::Cursor value, std::string name, std::vector<std::string>& log)
        : DT_Cursor(value), m_name(std::move(name)), m_log(log)
    {
    }
    void DrawCursor(DT_OverlayWindow&, const UT_Point& p) override
    {
        // The entry is the verb, the name and the point, such as "draw a 5,5", so a test can
        // compare order and position with plain strings.
        m_log.push_back("draw " + m_name + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void EraseCursor(DT_OverlayWindow&, const UT_Point& p) override
    {
        m_log.push_back("erase " + m_name + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// Records what the cursor service was asked to show.
class RecordingCursorService : public RM_CursorManagerInterface {
public:
    // The initialiser saves the installed service before the body replaces it, and the destructor
    // puts it back. Nested instances must therefore end in the reverse order of their creation, as
    // locals in a scope do.
    RecordingCursorService() : m_previous(m_instance) { m_instance = this; }
    ~RecordingCursorService() override { m_instance = m_previous; }
    // Both overloads append one entry to each vector, so shown[i] and widgets[i] describe the same
    // call whichever overload was used.
    void ChangeCursor(Cursor value, const PL_Window& window) override
    {
        shown.push_back(value);
        widgets.push_back(window.GetQWidget());
    }
    void ChangeCursor(Cursor value, QWidget* widget) override
    {
        shown.push_back(value);
        widgets.push_back(widget);
    }
    std::unique_ptr<GUT_WaitCursorInterface> SetWaitCursor() override { return nullptr; }
    std::vector<int> shown;
    std::vector<QWidget*> widgets;

private:
    RM_CursorManagerInterface* m_previous;
};

// An overlay object on a widget that never shows: the canvas path.
struct CanvasPathOverlay {
    // Destroying the overlay window right after construction leaves the object without a drawing
    // child, which is what sends its drawing down the canvas path. The raw pointer needs no
    // delete, because Qt deletes it together with its parent widget.
    CanvasPathOverlay()
    {
        widget.resize(100, 80);
        overlay = new DT_OverlayWindow(&widget);
        overlay->DestroyOverlayWindow();
    }
    QWidget widget;
    DT_OverlayWindow* overlay; // a child of widget
};

// The steps run in order on one manager, and each starts from the state the one before left.
// Moving or removing a step changes what later ones must expect: the erase at 3,4 needs the draw
// at 3,4 two steps earlier.
TEST(CursorManager, DrawEraseUpdateAndFlushTable)
{
    // Declared before the manager and the cursors, so it is destroyed after all that may write to
    // it.
    std::vector<std::string> log;
    CanvasPathOverlay o;
    DT_OverlayWindow& overlay = *o.overlay;
    DT_CursorManager manager;
    UT_SharedPtr<DT_Cursor> a(new LoggingCursor(RM::kRectangle, "a", log));
    UT_SharedPtr<DT_Cursor> b(new LoggingCursor(RM::kLine, "b", log));

    // logged holds what this step alone adds, and value is the manager's cursor value once the
    // step has run.
    struct Step {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> logged;
        int value;
    };
    // The table separates the current cursor from the drawn one. SetCursor changes only the
    // current one, so after a is drawn at 3,4 and b becomes current, the value is already 14 while
    // the next update still erases a at 3,4 and then draws b at 9,9.
    const std::vector<Step> steps = {
        {"nothing current: nothing drawn", [&] { manager.DrawCursor(overlay, UT_Point(1, 1)); }, {}, 0},
        {"nothing current: no update", [&] { manager.UpdateCursor(overlay, UT_Point(2, 2)); }, {}, 0},
        {"nothing drawn: no erase", [&] { manager.EraseCursor(overlay); }, {}, 0},
        {"set a", [&] { manager.SetCursor(a); }, {}, 13},
        {"first update only draws", [&] { manager.UpdateCursor(overlay, UT_Point(5, 5)); }, {"draw a 5,5"}, 13},
        {"update erases at the old point", [&] { manager.UpdateCursor(overlay, UT_Point(7, 8)); },
         {"erase a 5,5", "draw a 7,8"}, 13},
        {"erase", [&] { manager.EraseCursor(overlay); }, {"erase a 7,8"}, 13},
        {"erase twice erases once", [&] { manager.EraseCursor(overlay); }, {}, 13},
        {"draw", [&] { manager.DrawCursor(overlay, UT_Point(3, 4)); }, {"draw a 3,4"}, 13},
        {"switch to b: a stays drawn", [&] { manager.SetCursor(b); }, {}, 14},
        {"update erases the drawn a, draws b", [&] { manager.UpdateCursor(overlay, UT_Point(9, 9)); },
         {"erase a 3,4", "draw b 9,9"}, 14},
        {"flush forgets without erasing", [&] { manager.FlushNextErase(); }, {}, 14},
        {"so the next erase does nothing", [&] { manager.EraseCursor(overlay); }, {}, 14},
        {"and the next update only draws", [&] { manager.UpdateCursor(overlay, UT_Point(1, 2)); }, {"draw b 1,2"},
         14},
        {"a value change shows at once", [&] { b->SetWindowsCursor(RM::kEraser); }, {}, 46},
        {"no current cursor: 0", [&] { manager.SetCursor(UT_SharedPtr<DT_Cursor>()); }, {}, 0},
        {"the drawn one can still be erased", [&] { manager.EraseCursor(overlay); }, {"erase b 1,2"}, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Clearing first keeps the entries of earlier steps out of the comparison.
        log.clear();
        s.run();
        EXPECT_EQ(log, s.logged);
        // The value is checked after every step because it follows the current cursor, not the
        // drawn one: in the last step b is erased while the value stays 0.
        EXPECT_EQ(int(manager.GetWindowsCursor()), s.value);
    }
}

// The manager holds one handle for the current cursor and another for the drawn one. Once the
// inner block ends, the local handle and the current one are gone, so the drawn handle must keep
// the object alive until its erase.
TEST(CursorManager, ACursorLivesAsLongAsAnyHandle)
{
    std::vector<std::string> log;
    CanvasPathOverlay o;
    DT_CursorManager manager;
    {
        UT_SharedPtr<DT_Cursor> c(new LoggingCursor(RM::kPoly, "c", log));
        manager.SetCursor(c);
        manager.DrawCursor(*o.overlay, UT_Point(4, 4));
        manager.SetCursor(UT_SharedPtr<DT_Cursor>());
    }
    // Only the drawn handle keeps it: erasing still reaches it.
    ASSERT_TRUE(manager.GetDrawnCursor());
    EXPECT_EQ(manager.GetDrawnCursor()->GetWindowsCursor(), RM::kPoly);
    // The erase has to reach the cursor before the manager lets go of its handle; the log entry
    // proves the first and the empty drawn cursor the second.
    manager.EraseCursor(*o.overlay);
    EXPECT_EQ(log.back(), "erase c 4,4");
    EXPECT_FALSE(manager.GetDrawnCursor());
}

class CursorFlow : public DrawingEditFixture {
public:
    // The base setup runs first, and the view is given its graphics object and canvas before the
    // manager learns of it, so the manager does not see a half-prepared view.
    void SetUp() override
    {
        DrawingEditFixture::SetUp();
        view.ops = &ops;
        view.canvas = &canvas;
        manager->SetDrawingView(&view);
        Goto(project.vector, 0);
        MakeDrawing();
    }
    void TearDown() override
    {
        // The view is a member of this class and is destroyed before the members of the base
        // fixture, so the manager has to drop its pointer here.
        manager->SetDrawingView(nullptr);
        DrawingEditFixture::TearDown();
    }
    // Sends one tool message with a pressure of 1 for each point, which keeps the two arrays the
    // same length as the count passed along. No keyboard flags are set and the window is a default
    // one.
    bool Send(Kind kind, std::vector<UT_Point> points)
    {
        std::vector<float> pressures(points.size(), 1.0f);
        return manager->HandleToolMessage(kind, PL_Keyboard::Flags(0), points.data(), pressures.data(),
                                          static_cast<int>(points.size()), PL_Window());
    }
    DT_CursorManager& Cursors() { return manager->GetCursorManager(); }

    ViewDouble view;
    CanvasPathOverlay overlay;
};

TEST_F(CursorFlow, ValueZeroBeforeAnyToolCursor)
{
    EXPECT_EQ(int(Cursors().GetWindowsCursor()), 0);
    EXPECT_FALSE(Cursors().GetCursor());
}

// The value travels from the tool through the cursor manager to the service, together with the
// drawing view's window. The service double installs itself when constructed, so it has to exist
// before SetCurrentCursor is called.
TEST_F(CursorFlow, SetCurrentCursorHandsTheToolsValueToTheService)
{
    RecordingCursorService service;
    brush->cursor = RM::kStroke;
    manager->SetCurrentCursor(UT_Point(3, 3));
    ASSERT_EQ(service.shown.size(), 1u);
    EXPECT_EQ(service.shown[0], RM::kStroke);
    EXPECT_EQ(service.widgets[0], &view.window);
    EXPECT_EQ(int(Cursors().GetWindowsCursor()), RM::kStroke);
    // The same cursor object, its value updated.
    const DT_Cursor* first = Cursors().GetCursor().get();
    // Only the tool's answer changes here. The pointer comparison shows that the existing cursor
    // object takes the new value instead of being replaced.
    brush->cursor = RM::kEraser;
    manager->SetCurrentCursor(UT_Point(4, 4));
    EXPECT_EQ(Cursors().GetCursor().get(), first);
    EXPECT_EQ(service.shown.back(), RM::kEraser);
}

TEST_F(CursorFlow, MessagesEraseFirstAndDrawAtTheLastPointWhenTheViewHasAnOverlay)
{
    // The overlay is what lets the manager draw at all; the next test runs the same kind of
    // message with a null one.
    view.overlay = overlay.overlay;
    std::vector<std::string> log;
    // A cursor left drawn from before the message.
    UT_SharedPtr<DT_Cursor> old(new LoggingCursor(RM::kLine, "old", log));
    Cursors().SetCursor(old);
    Cursors().DrawCursor(*overlay.overlay, UT_Point(1, 1));
    // Drops the entry of the setup draw, so the log holds only what the message itself causes.
    log.clear();

    brush->cursor = RM::kCross;
    ASSERT_TRUE(Send(Kind::kMove, {UT_Point(2, 2), UT_Point(3, 3), UT_Point(4, 4), UT_Point(5, 5), UT_Point(6, 7)}));
    // Exactly one erase, at the point where the old cursor was drawn. The tool's own cursor does
    // not write to this log, so its drawing is checked through the manager's drawn cursor and
    // position.
    EXPECT_EQ(log, std::vector<std::string>{"erase old 1,1"});
    ASSERT_TRUE(Cursors().GetDrawnCursor());
    EXPECT_EQ(Cursors().GetDrawnCursor().get(), Cursors().GetCursor().get());
    EXPECT_EQ(Cursors().GetDrawnCursor()->GetWindowsCursor(), RM::kCross);
    // Five points came in one message, yet the cursor ends at the last, 6,7, and not at any point
    // on the way.
    EXPECT_EQ(Cursors().GetDrawnPosition(), UT_Point(6, 7));

    // A press draws at its own point.
    ASSERT_TRUE(Send(Kind::kLeftButtonDown, {UT_Point(20, 30)}));
    EXPECT_EQ(Cursors().GetDrawnPosition(), UT_Point(20, 30));

    // Pointer moves and leaving, as the view reports them.
    manager->OnCursorMove(UT_Point(40, 41), *overlay.overlay);
    EXPECT_EQ(Cursors().GetDrawnPosition(), UT_Point(40, 41));
    // Leaving ends with no drawn cursor, so a later message has nothing of this one to erase.
    manager->OnCursorLeave(*overlay.overlay);
    EXPECT_FALSE(Cursors().GetDrawnCursor());
}

// The message still succeeds and still makes the tool's cursor current; just the drawing is left
// out. Current without drawn is therefore a normal state that callers must expect.
TEST_F(CursorFlow, WithoutAnOverlayNothingIsDrawn)
{
    view.overlay = nullptr;
    ASSERT_TRUE(Send(Kind::kMove, {UT_Point(2, 2), UT_Point(6, 7)}));
    EXPECT_TRUE(Cursors().GetCursor());
    EXPECT_FALSE(Cursors().GetDrawnCursor());
}

// A full draw and a tool reset both drop the drawn cursor without calling its erase, the same
// result as FlushNextErase. An erase here would show up in the log.
TEST_F(CursorFlow, AFullDrawAndAToolResetForgetTheDrawnCursor)
{
    view.overlay = overlay.overlay;
    struct Case {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"full draw", [&] { manager->Draw(ops); }},
        {"tool reset", [&] { manager->ResetCurrentTool(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        UT_SharedPtr<DT_Cursor> drawn(new LoggingCursor(RM::kLine, "d", log));
        Cursors().SetCursor(drawn);
        Cursors().DrawCursor(*overlay.overlay, UT_Point(8, 8));
        // Removes the draw entry, so an empty log afterwards means that run caused neither a draw
        // nor an erase.
        log.clear();
        c.run();
        EXPECT_FALSE(Cursors().GetDrawnCursor());
        // Forgotten, not erased.
        EXPECT_TRUE(log.empty());
    }
}

// ---------------------------------------------------------------- canvas path

struct CanvasPath : ::testing::Test {
    // The canvas size, the window coordinates and the projection all use 100 by 80. They must
    // agree, or the points would not come back at the pixels the tests pass in.
    CanvasPath() : canvas(100, 80)
    {
        ops.SetWindowCoord(0, 0, 100, 80);
        // Model units: device pixels, y up, origin at the centre.
        VS_Matrix p = VS_Matrix::CreateIdentity();
        // Scales pixels to the -1 to 1 range. Pixel 10,20 is model point -40,20: x gives -40 *
        // 2/100 = -0.8, which is column 10, and y gives 20 * 2/80 = 0.5, which is row 20 from the
        // top.
        p.m[0] = 2.0f / 100;
        p.m[5] = 2.0f / 80;
        ops.SetProjectionMatrix(p);
        bound = std::make_unique<GR_GraphicOpsCanvas>(ops, &canvas);
    }
    // Read from the widget's own palette, so the expected colours hold under whatever desktop
    // theme the test runs.
    QColor Highlight() const { return o.widget.palette().color(QPalette::Active, QPalette::Highlight); }
    static VS_RGBA Rgba(const QColor& c)
    {
        return VS_RGBA(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()), uint8_t(c.alpha()));
    }
    static void ExpectPoints(const RecordingRasterCanvas::Primitive& p, std::vector<QPointF> expected)
    {
        // A wrong count leaves this helper before the loop could index past the recorded points;
        // the calling test goes on.
        ASSERT_EQ(p.points.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(p.points[i].x(), expected[i].x(), 1e-3) << i;
            EXPECT_NEAR(p.points[i].y(), expected[i].y(), 1e-3) << i;
        }
    }
    CanvasPathOverlay o;
    RecordingRasterCanvas canvas;
    CGraphicOps ops;
    // Ties the canvas to the graphics object while it lives. Being declared last, it is destroyed
    // first, while both of them still exist.
    std::unique_ptr<GR_GraphicOpsCanvas> bound;
};

TEST_F(CanvasPath, RubberBandOverTheRestoredFrame)
{
    ASSERT_FALSE(o.overlay->HasDrawingContext());
    // The numbers are two corners, not a corner and a size: 10,20 and 40,60 give a rectangle 30
    // wide and 40 high.
    o.overlay->DrawSelectRect(ops, 10, 20, 40, 60, true);
    EXPECT_EQ(canvas.restores, 1);
    ASSERT_EQ(canvas.primitives.size(), 2u);
    const auto& fill = canvas.primitives[0];
    EXPECT_EQ(fill.kind, unsigned(VS_CanvasObjBuilder::TriangleStrip));
    // The fill is a darker highlight at alpha 50, so the frame shows through; the outline below
    // uses the plain highlight.
    QColor dark = Highlight().darker(120);
    dark.setAlpha(50);
    EXPECT_EQ(fill.colour, Rgba(dark));
    // Top-left, bottom-left, top-right, bottom-right, back at their pixels.
    ExpectPoints(fill, {{10, 20}, {10, 60}, {40, 20}, {40, 60}});
    const auto& outline = canvas.primitives[1];
    EXPECT_EQ(outline.kind, unsigned(VS_CanvasObjBuilder::Polyline));
    EXPECT_EQ(outline.colour, Rgba(Highlight()));
    ExpectPoints(outline, {{10, 20}, {40, 20}, {40, 60}, {10, 60}, {10, 20}});
    // One begin and one end for two primitives: fill and outline belong to the same canvas pass.
    EXPECT_EQ(canvas.begins, 1);
    EXPECT_EQ(canvas.ends, 1);

    // Erasing draws nothing: the next draw restores the frame first.
    o.overlay->EraseSelectRect(ops, 10, 20, 40, 60, true);
    EXPECT_EQ(canvas.primitives.size(), 2u);
    EXPECT_EQ(canvas.restores, 1);

    // A canvas that cannot restore its frame gets nothing.
    canvas.restoreAnswer = false;
    o.overlay->DrawSelectRect(ops, 1, 2, 3, 4, true);
    EXPECT_EQ(canvas.primitives.size(), 2u);
    EXPECT_EQ(canvas.begins, 1);
}

// The count is the number of newest segments, and n segments need n + 1 points: 2 draws the last
// three points of the path. The five points hold four segments, so 40 draws the same as 4, and 0
// draws nothing.
TEST_F(CanvasPath, LassoDrawsItsNewestSegmentsWithoutRestoring)
{
    const std::vector<UT_Point> path = {{5, 5}, {15, 6}, {25, 10}, {30, 20}, {28, 33}};
    struct Case {
        int count;
        std::vector<QPointF> drawn;
    } cases[] = {
        {0, {}},
        {1, {{30, 20}, {28, 33}}},
        {2, {{25, 10}, {30, 20}, {28, 33}}},
        {4, {{5, 5}, {15, 6}, {25, 10}, {30, 20}, {28, 33}}},
        {40, {{5, 5}, {15, 6}, {25, 10}, {30, 20}, {28, 33}}},
    };
    QColor light = Highlight().lighter(120);
    light.setAlpha(255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        canvas.primitives.clear();
        o.overlay->DrawLassoPath(ops, path, c.count, true);
        // No restore, because the segments drawn by earlier calls must stay on the canvas for the
        // lasso to grow.
        EXPECT_EQ(canvas.restores, 0);
        if (c.drawn.empty()) {
            EXPECT_TRUE(canvas.primitives.empty());
            continue;
        }
        ASSERT_EQ(canvas.primitives.size(), 1u);
        EXPECT_EQ(canvas.primitives[0].kind, unsigned(VS_CanvasObjBuilder::Polyline));
        EXPECT_EQ(canvas.primitives[0].colour, Rgba(light));
        ExpectPoints(canvas.primitives[0], c.drawn);
    }
    canvas.primitives.clear();
    // A single point forms no segment, so nothing is drawn even though three are asked for.
    o.overlay->DrawLassoPath(ops, {{1, 1}}, 3, true);
    EXPECT_TRUE(canvas.primitives.empty());
}

TEST_F(CanvasPath, TextCaretIsOneBlackLine)
{
    o.overlay->DrawTextCursor(ops, UT_Point(12, 10), UT_Point(12, 30));
    // Unlike the lasso, the caret restores the frame before drawing, which removes a caret drawn
    // earlier; this is why the erase below adds no primitive.
    EXPECT_EQ(canvas.restores, 1);
    ASSERT_EQ(canvas.primitives.size(), 1u);
    EXPECT_EQ(canvas.primitives[0].kind, unsigned(VS_CanvasObjBuilder::LineList));
    EXPECT_EQ(canvas.primitives[0].colour, VS_RGBA(0, 0, 0, 255));
    EXPECT_FLOAT_EQ(canvas.primitives[0].width, 1.0f);
    ExpectPoints(canvas.primitives[0], {{12, 10}, {12, 30}});
    o.overlay->EraseTextCursor(ops, UT_Point(12, 10), UT_Point(12, 30));
    EXPECT_EQ(canvas.primitives.size(), 1u);
    // Still no overlay child: the canvas path never makes one.
    EXPECT_EQ(o.overlay->GetOverlayWidget(), nullptr);
}

TEST_F(CanvasPath, NothingWithoutACanvas)
{
    // Ends the binding while the canvas and the graphics object live on. All three draw calls must
    // then return without even beginning a pass.
    bound.reset();
    o.overlay->DrawSelectRect(ops, 1, 1, 5, 5, true);
    o.overlay->DrawLassoPath(ops, {{1, 1}, {4, 4}}, 1, true);
    o.overlay->DrawTextCursor(ops, UT_Point(1, 1), UT_Point(1, 9));
    EXPECT_TRUE(canvas.primitives.empty());
    EXPECT_EQ(canvas.begins, 0);
}

} // namespace
