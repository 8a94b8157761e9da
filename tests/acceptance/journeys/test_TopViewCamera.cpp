// Journey: the camera moved in the top view. In a new project, Window > Top
// View, the Static Transform Tool selects the camera by a click on its V,
// then drags the V 60 pixels east: the V shows moved at once, and Undo puts
// it back where it was.
#include "acceptance/journeys/AcCanvas.h"

namespace {

// The camera's V: its dark red (unselected) or red (selected) pixels; the
// default camera's V is grey.
bool IsCameraRed(QRgb p) { return qRed(p) >= 48 && qGreen(p) < 40 && qBlue(p) < 40; }

// The V's apex: the lowest of its pixels (the V opens upwards), the mean x of
// that row.
QPoint Apex(const QImage& shot)
{
    for (int y = shot.height() - 1; y >= 0; --y) {
        int sum = 0, count = 0;
        for (int x = 0; x < shot.width(); ++x)
            if (IsCameraRed(shot.pixel(x, y))) {
                sum += x;
                ++count;
            }
        if (count)
            return QPoint(sum / count, y);
    }
    return QPoint(-1, -1);
}

// A pixel of the V's left arm, some rows above its apex.
QPoint OnArm(const QImage& shot, const QPoint& apex, int above)
{
    const int y = apex.y() - above;
    for (int x = apex.x(); x >= 0 && y >= 0; --x)
        if (IsCameraRed(shot.pixel(x, y)))
            return QPoint(x, y);
    return apex;
}

// A tool button known by its tip, which adds its key in brackets.
AcNode ToolButton(AcSession& s, const QString& description)
{
    AcNode found;
    s.WaitFor(
        [&] {
            for (const AcNode& node : s.FindAll(AcQuery::Role("", "")))
                if (node.description == description || node.description.startsWith(description + " (")) {
                    found = node;
                    return true;
                }
            return false;
        },
        20000, "the " + description + " button");
    return found;
}

class TopViewCamera : public ::testing::TestWithParam<AcBackend> {};

TEST_P(TopViewCamera, TheStaticTransformToolMovesTheCameraAndUndoPutsItBack)
{
    AcSession s(GetParam(), AcTestName());
    const AcWindow main = AcStartWithNewProject(s);
    ASSERT_TRUE(main.IsValid());

    // A rectangle drawn first: the scene has an element beside the camera.
    const AcNode drawing = s.WaitNode(AcQuery::Role("filler", "Drawing View"));
    ASSERT_TRUE(drawing.IsValid());
    const QPoint c = drawing.Centre();
    AcChooseTool(s, "Rectangle Tool");
    s.Drag({c - QPoint(100, 60), c + QPoint(100, 60)});
    s.WaitStill(drawing.rect);

    s.Choose({"Window", "Top View"});
    AcNode view = s.WaitNode(AcQuery::Role("filler", "Top View"));
    ASSERT_TRUE(view.IsValid());
    s.WaitFor([&] { return (view = s.Refresh(view)).rect.width() >= 200 && view.rect.height() >= 160; }, 10000,
              "the top view at a usable size");
    const QRect area = view.rect;
    const AcNode tool = ToolButton(s, "Static Transform Tool");
    ASSERT_TRUE(tool.IsValid());
    s.Click(tool);
    s.WaitStill(area);

    // A click on the V selects the camera; the press that drags it lies
    // apart from the click, so that the two never make a double click.
    const QImage unselected = s.Shot(area);
    const QPoint first = Apex(unselected);
    ASSERT_GE(first.x(), 0) << "the top view shows no camera";
    s.Click(area.topLeft() + OnArm(unselected, first, 30));
    s.WaitStill(area);
    const QImage placed = s.Keep("top-placed", area);
    const QPoint apex = Apex(placed);
    // Selected, the V turns bright red: its smoothed edge may gain a row.
    ASSERT_LE((apex - first).manhattanLength(), 2) << "a click moved the camera";
    const QPoint grip = area.topLeft() + OnArm(placed, apex, 12);
    const QPoint by(60, 0);
    s.Drag({grip, grip + by}, 12);
    s.WaitStill(area);
    s.WaitFor([&] { return std::abs(Apex(s.Shot(area)).x() - apex.x() - by.x()) <= 6; }, 10000,
              "the camera's V 60 pixels east");
    const QPoint moved = Apex(s.Keep("top-moved", area));
    EXPECT_NEAR(moved.x() - apex.x(), by.x(), 6);
    EXPECT_NEAR(moved.y(), apex.y(), 6);

    // One step, named as the tool's moves are.
    const AcNode bar = s.WaitNode(AcQuery::Role("tool bar", "MainWindowToolbar"));
    EXPECT_TRUE(s.WaitNode(AcQuery::Role("push button", "Undo Transform"), 20000, bar).IsValid());
    s.Key("ctrl+z");
    s.WaitFor([&] { return std::abs(Apex(s.Shot(area)).x() - apex.x()) <= 2; }, 10000, "the V back by Undo");
    const QPoint back = Apex(s.Keep("top-undone", area));
    EXPECT_NEAR(back.x(), apex.x(), 2);
    EXPECT_NEAR(back.y(), apex.y(), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, TopViewCamera, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
