// Journey: the function editor opens on the curve that changes. A new
// project's drawing, exposed over twelve frames (Extend Exposure... in its
// cell's menu), is keyed with the transform tool in the camera view at frame
// 1 and again at frame 12 a little further east: opened, the function editor
// shows the east-west projection of the motion path, a curve that climbs and
// lies inside the view, from its first key to its last.
#include "acceptance/journeys/AcCanvas.h"

namespace {

// A node known by its description (a tool button's tip adds its key in
// brackets).
AcNode WaitDescribed(AcSession& s, const QString& role, const QString& description, int ms = 20000)
{
    AcNode found;
    s.WaitFor(
        [&] {
            for (const AcNode& node : s.FindAll(AcQuery::Role(role)))
                if (node.description == description || node.description.startsWith(description + " (")) {
                    found = node;
                    return true;
                }
            return false;
        },
        ms, QString("a node described \"%1\"").arg(description));
    return found;
}

// The editor's graph: the box of its pale yellow paper in a shot.
QRect PaperBox(const QImage& shot)
{
    QRect box;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() >= 250 && c.green() >= 250 && c.blue() >= 210 && c.blue() <= 235)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// The box of the curve's green inside an area of a shot.
QRect CurveBox(const QImage& shot, const QRect& area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.green() >= 150 && c.red() <= 90 && c.blue() <= 90)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// The ink pixel nearest to p (within radius) in a shot, or p itself.
QPoint NearestInk(const QImage& shot, QPoint p, int radius = 8)
{
    QPoint best = p;
    int bestDistance = radius * radius + 1;
    for (int y = p.y() - radius; y <= p.y() + radius; ++y)
        for (int x = p.x() - radius; x <= p.x() + radius; ++x) {
            const int d = (x - p.x()) * (x - p.x()) + (y - p.y()) * (y - p.y());
            if (shot.rect().contains(x, y) && AcIsInk(shot.pixel(x, y)) && d < bestDistance) {
                best = QPoint(x, y);
                bestDistance = d;
            }
        }
    return best;
}

class CurveEditor : public ::testing::TestWithParam<AcBackend> {};

TEST_P(CurveEditor, AHorizontalMoveBetweenTwoKeysOpensOnTheEastWestCurveFittedToTheView)
{
    AcSession s(GetParam(), AcTestName());
    const AcWindow main = AcStartWithNewProject(s);
    ASSERT_TRUE(main.IsValid());

    // Something to move: a rectangle with a stroke across it, drawn in the chosen ink.
    ASSERT_TRUE(AcChooseInk(s));
    const AcNode drawing = s.WaitNode(AcQuery::Role("filler", "Drawing View"));
    ASSERT_TRUE(drawing.IsValid());
    const QPoint c = drawing.Centre();
    AcChooseTool(s, "Rectangle Tool");
    s.Drag({c - QPoint(120, 80), c + QPoint(120, 80)});
    // A stroke inside it to take hold of: the outline is the transform
    // box's edge, which scales.
    AcChooseTool(s, "Line Tool");
    s.Drag({c - QPoint(80, 30), c + QPoint(80, 30)});
    s.WaitStill(drawing.rect);

    // The drawing shows in frame 1 only: its exposure extended to frame 12
    // from its cell's menu (Exposure, third row from the menu's foot).
    const AcNode sheetTab = s.WaitNode(AcQuery::Match("page tab", "^Exposure Sheet( |$)"));
    if (sheetTab.IsValid())
        s.Click(sheetTab);
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    ASSERT_TRUE(cells.IsValid());
    s.WaitStill(cells.rect);
    const QRect cell = AcSheetCurrentCell(s, cells);
    ASSERT_FALSE(cell.isEmpty());
    s.Click(cell.center());
    // A drawing cell's menu from its foot: Send to Light Table, Update
    // Drawings from Template..., Import, Create Advanced Cycle..., Create
    // Cycle..., Exposure; in Exposure: Remove, Add, Extend Exposure...
    const AcMenuEntry extend = AcCellImportItem(s, cell.center(), 6, 3, "extend-exposure");
    ASSERT_TRUE(extend.IsValid());
    ASSERT_TRUE(extend.enabled) << "Extend Exposure... is disabled";
    s.Click(extend.at);
    const AcWindow dialog = s.WaitWindow(QRegularExpression("^Extend Exposure$"));
    ASSERT_TRUE(dialog.IsValid());
    s.Key("ctrl+a");
    s.Type("12");
    s.Key("Return");
    ASSERT_TRUE(s.WaitNoWindow(QRegularExpression("^Extend Exposure$")));
    s.WaitStill(cells.rect);

    // The camera view, where the scene tools work.
    s.Choose({"Window", "Camera View"});
    AcNode view;
    s.WaitFor(
        [&] {
            view = s.Find(AcQuery::Role("filler", "Camera View"));
            return view.IsValid() && view.rect.width() >= 300 && view.rect.height() >= 200;
        },
        20000, "the camera view at a usable size");
    ASSERT_TRUE(view.IsValid());
    const QRect camera = view.rect;
    const QPoint empty = camera.topLeft() + QPoint(20, 20);
    s.Click(empty);
    s.WaitStill(camera);

    const AcNode transform = WaitDescribed(s, "", "Transform Tool");
    ASSERT_TRUE(transform.IsValid());
    s.Click(transform);

    // A key at the current frame: the element picked on its outline, then
    // dragged east from another point of it (two clicks apart never make a
    // double click).
    auto keyEast = [&](const QString& step, int by) {
        SCOPED_TRACE(step.toStdString());
        const QImage shot = s.Keep("camera-" + step, camera);
        const QRect box = AcInkBox(shot);
        ASSERT_FALSE(box.isEmpty()) << "the camera view shows no drawing";
        // Points on the inner stroke, which runs from a sixth to five sixths
        // of the box's width, away from the pivot at its middle.
        auto onStroke = [&](double t) {
            const QPoint p(box.left() + int(box.width() * (1.0 / 6 + t * 2 / 3)),
                           box.top() + int(box.height() * (5.0 / 16 + t * 6 / 16)));
            return camera.topLeft() + NearestInk(shot, p);
        };
        const QPoint pick = onStroke(0.05), grip = onStroke(0.2);
        s.Click(pick);
        s.WaitStill(camera);
        s.Drag({grip, grip + QPoint(by, 0)}, 10);
        s.WaitStill(camera);
        const QRect moved = AcInkBox(s.Keep("camera-" + step + "-moved", camera));
        EXPECT_GT(moved.center().x(), box.center().x() + by / 2) << "the drag did not move the drawing east";
    };
    keyEast("frame1", 20);

    // Frame 12, the drawing further east.
    s.Click(empty);
    for (int frame = 2; frame <= 12; ++frame)
        s.Key("period");
    ASSERT_TRUE(s.WaitNode(AcQuery::Role("page tab", "Timeline [Scene-1] - [Frame 12]")).IsValid());
    s.WaitStill(camera);
    keyEast("frame12", 80);

    // The function editor, brought forward in the main window.
    for (const AcNode& tab : s.FindAll(AcQuery::Role("page tab", "Function Editor")))
        if (main.rect.contains(tab.rect)) {
            s.Click(tab);
            break;
        }
    const AcNode editor = s.WaitNode(AcQuery::Role("frame", "Function Editor"));
    ASSERT_TRUE(editor.IsValid());
    EXPECT_TRUE(s.WaitNode(AcQuery::Role("combo box", "Motion path"), 20000, editor).IsValid());
    const AcNode eastWest = WaitDescribed(s, "", "Projection East/West");
    ASSERT_TRUE(eastWest.IsValid());
    EXPECT_TRUE(s.WaitFor([&] { return s.Refresh(eastWest).Checked(); }, 10000, "the east-west projection shown"));

    // The curve climbs from key to key, and all of it shows on the paper.
    const AcNode frame = s.Refresh(editor);
    s.WaitStill(frame.rect);
    const QImage shot = s.Keep("function-editor", frame.rect);
    const QRect paper = PaperBox(shot);
    ASSERT_GT(paper.height(), 30) << "no graph paper in the function editor";
    const QRect curve = CurveBox(shot, paper);
    ASSERT_FALSE(curve.isEmpty()) << "no curve on the paper";
    // A flat curve is a line of 2 pixels.
    EXPECT_GT(curve.height(), 3) << "the curve shown is flat: " << curve.height() << " px high";
    // From the first key at the paper's left to the last at its right.
    EXPECT_LT(curve.left(), paper.left() + paper.width() / 5) << "the first key is not in view";
    // Past the last key the curve runs on flat to the view's right edge:
    // there only when that key's value shows.
    EXPECT_FALSE(CurveBox(shot, QRect(paper.right() - 8, paper.top(), 8, paper.height())).isEmpty())
        << "the curve leaves the view before its last key";
    EXPECT_GT(curve.top(), paper.top() + 1) << "the curve leaves the view at its top";
    EXPECT_LT(curve.bottom(), paper.bottom() - 1) << "the curve leaves the view at its foot";
}

INSTANTIATE_TEST_SUITE_P(Backends, CurveEditor, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
