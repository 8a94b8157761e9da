// Journey: the scene. A drawing is moved in the camera view with the static
// transform tool and the Properties offset follows; animated with the
// transform tool, its motion point turned by 30 degrees in the Properties
// shows as a rotation in the camera view and as the function editor's
// rotation value; the timeline's tab names the current frame; after every
// step the toolbar's Undo and Redo read as the Edit menu's.
#include "acceptance/journeys/AcCanvas.h"

namespace {

const QSize kUsable(300, 200);

bool Usable(const QRect& r) { return r.width() >= kUsable.width() && r.height() >= kUsable.height(); }

// A node known by its description (the tool tip of a field or a button
// without a name of its own; a command's tip adds its key in brackets).
AcNode Described(AcSession& s, const QString& role, const QString& description, const AcNode& within = AcNode())
{
    // A tool button's tip names its key after its name: "Transform Tool (Alt+Shift+F)".
    for (const AcNode& node : s.FindAll(AcQuery::Role(role), within))
        if (node.description == description || node.description.startsWith(description + " ("))
            return node;
    return AcNode();
}

AcNode WaitDescribed(AcSession& s, const QString& role, const QString& description, int ms = 20000)
{
    AcNode found;
    s.WaitFor([&] { return (found = Described(s, role, description)).IsValid(); }, ms,
              QString("a %1 described \"%2\"").arg(role.isEmpty() ? QStringLiteral("node") : role, description));
    return found;
}

// What an Undo or Redo item reads and whether it can be chosen.
struct Item {
    QString text;
    bool enabled = false;
    bool operator==(const Item& o) const { return text == o.text && enabled == o.enabled; }
};

QString Describe(const Item& item)
{
    return QString("\"%1\" (%2)").arg(item.text, item.enabled ? "enabled" : "disabled");
}

// The toolbar's Undo and Redo, as they read once the toolbar is still.
std::pair<Item, Item> ToolbarUndoRedo(AcSession& s)
{
    const AcNode bar = s.WaitNode(AcQuery::Role("tool bar", "MainWindowToolbar"));
    s.WaitStill(bar.rect, 5000);
    Item undo, redo;
    for (const AcNode& button : s.FindAll(AcQuery::Match("push button", "^(Undo|Redo)( |$)"), bar)) {
        Item& item = button.name.startsWith("Undo") ? undo : redo;
        item.text = button.name;
        item.enabled = button.Enabled();
    }
    return {undo, redo};
}

// The Edit menu's Undo and Redo, read with the menu open, then closed.
std::pair<Item, Item> MenuUndoRedo(AcSession& s)
{
    Item undo, redo;
    const AcNode edit = s.MenuItem({"Edit"});
    if (!edit.IsValid())
        return {undo, redo};
    s.Click(edit);
    AcNode menu;
    s.WaitFor(
        [&] {
            for (const AcNode& child : s.Children(edit))
                if (child.role == QLatin1String("popup menu") && child.Showing()) {
                    menu = child;
                    return true;
                }
            return false;
        },
        10000, "the Edit menu open");
    for (const AcNode& item : menu.IsValid() ? s.Children(menu) : QList<AcNode>()) {
        const QString text = item.name.section(QLatin1Char('\t'), 0, 0);
        if (item.role != QLatin1String("menu item"))
            continue;
        if (text.startsWith("Undo") && undo.text.isEmpty())
            undo = {text, s.Refresh(item).Enabled()};
        else if (text.startsWith("Redo") && redo.text.isEmpty())
            redo = {text, s.Refresh(item).Enabled()};
    }
    s.CloseMenus();
    return {undo, redo};
}

// The toolbar has been read first: a menu opening refreshes the actions it
// shows, and the toolbar must not need that.
void ExpectUndoLabelsAgree(AcSession& s, const QString& step, const QString& undoLabel = QString())
{
    SCOPED_TRACE(step.toStdString());
    const auto [barUndo, barRedo] = ToolbarUndoRedo(s);
    const auto [menuUndo, menuRedo] = MenuUndoRedo(s);
    EXPECT_FALSE(menuUndo.text.isEmpty()) << "no Undo in the Edit menu";
    EXPECT_EQ(Describe(barUndo).toStdString(), Describe(menuUndo).toStdString()) << "toolbar against Edit menu";
    EXPECT_EQ(Describe(barRedo).toStdString(), Describe(menuRedo).toStdString()) << "toolbar against Edit menu";
    if (!undoLabel.isEmpty())
        EXPECT_EQ(menuUndo.text.toStdString(), ("Undo " + undoLabel).toStdString());
}

// The box of the drawing's strokes: the ink the journey chose as the pen's
// colour in the Colour Palette panel.
QRect InkBox(const QImage& shot) { return AcInkBox(shot); }

// The ink pixel nearest to p (within radius) in a shot, or p itself.
QPoint NearestInk(const QImage& shot, QPoint p, int radius = 8)
{
    QPoint best = p;
    int bestDistance = radius * radius + 1;
    for (int y = p.y() - radius; y <= p.y() + radius; ++y)
        for (int x = p.x() - radius; x <= p.x() + radius; ++x) {
            if (!shot.rect().contains(x, y))
                continue;
            const int d = (x - p.x()) * (x - p.x()) + (y - p.y()) * (y - p.y());
            if (AcIsInk(shot.pixel(x, y)) && d < bestDistance) {
                best = QPoint(x, y);
                bestDistance = d;
            }
        }
    return best;
}

// A field's value without its unit or direction letter ("3.25 N" -> 3.25).
double Number(const QString& text, bool* ok)
{
    return text.section(QLatin1Char(' '), 0, 0).toDouble(ok);
}

class Scene : public ::testing::TestWithParam<AcBackend> {};

TEST_P(Scene, ADrawingMovedAndTurnedInTheCameraViewShowsInTheProperties)
{
    AcSession s(GetParam(), AcTestName());
    const AcWindow main = AcStartWithNewProject(s);
    ASSERT_TRUE(main.IsValid());

    // The timeline's tab names the scene and the frame from the start.
    EXPECT_TRUE(s.WaitNode(AcQuery::Role("page tab", "Timeline [Scene-1] - [Frame 1]")).IsValid());

    // A rectangle with a stroke inside it, drawn in the drawing view in the
    // ink chosen in the Colour Palette panel.
    ASSERT_TRUE(AcChooseInk(s));
    // The panel may share its dock with the Properties, which the journey
    // reads and types into: their tab comes forward again.
    const AcNode propertiesTab = s.Find(AcQuery::Role("page tab", "Properties"));
    if (propertiesTab.IsValid() && propertiesTab.Showing()) {
        const AcNode colours = s.Find(AcQuery::Role("list", "Colours"));
        const QImage before = colours.IsValid() ? s.Shot(colours.rect) : QImage();
        s.Click(propertiesTab);
        if (!before.isNull())
            s.WaitFor([&] { return AcChangedPixels(before, s.Shot(colours.rect)) > 0; }, 20000,
                      "the Properties in front of the Colour Palette");
    }
    const AcNode drawing = s.WaitNode(AcQuery::Role("filler", "Drawing View"));
    ASSERT_TRUE(drawing.IsValid());
    const QPoint c = drawing.Centre();
    AcChooseTool(s, "Rectangle Tool");
    s.Drag({c - QPoint(100, 60), c + QPoint(100, 60)});
    AcChooseTool(s, "Line Tool");
    s.Drag({c - QPoint(50, 20), c + QPoint(50, 20)});
    s.WaitStill(drawing.rect);
    ExpectUndoLabelsAgree(s, "drawn", "Line Tool");

    // The camera view, at a size to work in.
    QRect camera;
    s.Choose({"Window", "Camera View"});
    AcNode view = s.WaitNode(AcQuery::Role("filler", "Camera View"));
    ASSERT_TRUE(view.IsValid());
    // It opens where it was last and widens to a usable size at once.
    s.WaitFor([&] { return Usable((view = s.Refresh(view)).rect); }, 10000, "the camera view at a usable size");
    EXPECT_TRUE(Usable(view.rect)) << "the camera view opens " << view.rect.width() << " x " << view.rect.height();
    // Its key closes it and brings it back, as often as the user likes.
    for (int round = 0; round < 2; ++round) {
        s.Key("ctrl+2");
        s.WaitFor([&] { return !s.Find(AcQuery::Role("filler", "Camera View")).IsValid(); }, 10000,
                  "the camera view closed by its key");
        s.Key("ctrl+2");
        s.WaitFor(
            [&] {
                view = s.Find(AcQuery::Role("filler", "Camera View"));
                return view.IsValid() && Usable(view.rect);
            },
            10000, "the camera view back at a usable size by its key");
    }
    ASSERT_TRUE(view.IsValid());
    camera = view.rect;
    // The scene-planning tools work in the view the user works in.
    s.Click(camera.topLeft() + QPoint(20, 20));
    s.WaitStill(camera);
    const QImage placed = s.Keep("camera-placed", camera);
    const QRect placedBox = InkBox(placed);
    ASSERT_FALSE(placedBox.isEmpty()) << "the camera view shows no drawing";

    // The static transform tool moves the element: the camera view shows it
    // moved by the drag, and the Properties offset follows.
    const AcNode staticTool = WaitDescribed(s, "", "Static Transform Tool");
    ASSERT_TRUE(staticTool.IsValid());
    s.Click(staticTool);
    // Points on the inner stroke, away from the pivot at its middle and the
    // box's handles: the stroke runs from a quarter to three quarters of the
    // rectangle's width and from a third to two thirds of its height. The
    // click that selects and the press that drags lie apart, so that the two
    // never make a double click.
    auto onStroke = [&](double t) {
        const QPoint p(placedBox.left() + int(placedBox.width() * (0.25 + 0.5 * t)),
                       placedBox.top() + int(placedBox.height() * (1.0 / 3 + t / 3)));
        return camera.topLeft() + NearestInk(placed, p);
    };
    const QPoint pick = onStroke(0.05), grip = onStroke(0.25);
    s.Click(pick);
    const AcNode offsetNS = WaitDescribed(s, "text", "Offset of the element along the north-south axis");
    const AcNode offsetEW = WaitDescribed(s, "text", "Offset of the element along the east-west axis");
    ASSERT_TRUE(offsetNS.IsValid() && offsetEW.IsValid());
    EXPECT_EQ(s.Text(offsetNS).toStdString(), "0 N");
    EXPECT_EQ(s.Text(offsetEW).toStdString(), "0 E");
    const QPoint by(80, -40);
    s.Drag({grip, grip + by}, 12);
    s.WaitStill(camera);
    // Up and to the right: north and east.
    s.WaitFor([&] { return s.Text(offsetEW) != QLatin1String("0 E"); }, 10000, "the offset to follow the move");
    bool okNS = false, okEW = false;
    const QString ns = s.Text(offsetNS), ew = s.Text(offsetEW);
    EXPECT_GT(Number(ns, &okNS), 0.0) << ns.toStdString();
    EXPECT_TRUE(okNS && ns.endsWith(" N")) << ns.toStdString();
    EXPECT_GT(Number(ew, &okEW), 0.0) << ew.toStdString();
    EXPECT_TRUE(okEW && ew.endsWith(" E")) << ew.toStdString();
    ExpectUndoLabelsAgree(s, "moved", "Transform");

    // Undo and Redo from the toolbar: the offset goes back and comes again,
    // and the toolbar names the next steps at once, as the Edit menu does.
    const AcNode bar = s.WaitNode(AcQuery::Role("tool bar", "MainWindowToolbar"));
    const AcNode undoButton = s.WaitNode(AcQuery::Role("push button", "Undo Transform"), 20000, bar);
    ASSERT_TRUE(undoButton.IsValid());
    s.Click(undoButton);
    s.WaitFor([&] { return s.Text(offsetEW) == QLatin1String("0 E"); }, 10000, "the offset to go back");
    ExpectUndoLabelsAgree(s, "undone from the toolbar");
    const AcNode redoButton = s.WaitNode(AcQuery::Role("push button", "Redo Transform"), 20000, bar);
    ASSERT_TRUE(redoButton.IsValid());
    s.Click(redoButton);
    s.WaitFor([&] { return s.Text(offsetEW) == ew; }, 10000, "the offset to come again");
    ExpectUndoLabelsAgree(s, "redone from the toolbar", "Transform");
    // Nothing selected, the drawing alone shows where it went.
    s.Click(camera.topLeft() + QPoint(20, 20));
    s.WaitStill(camera);
    const QRect movedBox = InkBox(s.Keep("camera-moved", camera));
    EXPECT_LE((movedBox.center() - placedBox.center() - by).manhattanLength(), 6)
        << "moved from " << placedBox.center().x() << "," << placedBox.center().y() << " to "
        << movedBox.center().x() << "," << movedBox.center().y();
    EXPECT_LE(std::abs(movedBox.width() - placedBox.width()), 4);
    EXPECT_LE(std::abs(movedBox.height() - placedBox.height()), 4);
    ExpectUndoLabelsAgree(s, "deselected", "Transform");

    // The transform tool animates: a drag keys the motion at this frame.
    const AcNode transformTool = WaitDescribed(s, "", "Transform Tool");
    ASSERT_TRUE(transformTool.IsValid());
    s.Click(transformTool);
    const QPoint moved = grip + by;
    s.Click(pick + by);
    s.Drag({moved, moved + QPoint(-30, 0)}, 8);
    s.WaitStill(camera);
    ExpectUndoLabelsAgree(s, "animated", "Transform");
    s.Keep("camera-animated", camera);

    // Its motion point in the Properties, turned by 30 degrees.
    s.Choose({"Element", "Next Motion Point"});
    const AcNode rotation = WaitDescribed(s, "text", "Rotation angle at the motion point");
    ASSERT_TRUE(rotation.IsValid());
    const QImage unturned = s.Keep("camera-unturned", camera);
    s.Click(rotation);
    s.Key("ctrl+a");
    s.Type("30");
    s.Key("Return");
    s.WaitFor([&] { return s.Text(rotation).startsWith("30"); }, 10000, "the rotation field to read 30");
    s.WaitStill(camera);
    ExpectUndoLabelsAgree(s, "turned");
    const QRect unturnedBox = InkBox(unturned);
    const QRect turnedBox = InkBox(s.Keep("camera-turned", camera));
    // The 200 x 120 rectangle turned by 30 degrees spans about 233 x 204.
    EXPECT_GT(turnedBox.height() - unturnedBox.height(), unturnedBox.height() / 3)
        << unturnedBox.height() << " -> " << turnedBox.height();
    EXPECT_GT(turnedBox.width(), unturnedBox.width()) << unturnedBox.width() << " -> " << turnedBox.width();

    // The function editor's rotation curve reads 30 at this frame.
    for (const AcNode& tab : s.FindAll(AcQuery::Role("page tab", "Function Editor")))
        if (main.rect.contains(tab.rect)) {
            s.Click(tab);
            break;
        }
    const AcNode editor = s.WaitNode(AcQuery::Role("frame", "Function Editor"));
    ASSERT_TRUE(editor.IsValid());
    const AcNode curve =
        s.WaitNode(AcQuery::Match("combo box", "^(Motion path|Rotation|Skewing|H-Scale|V-Scale|Velocity-based)$"));
    ASSERT_TRUE(curve.IsValid());
    if (curve.name != QLatin1String("Rotation")) {
        s.Click(curve);
        const AcNode item = s.WaitNode(AcQuery::Role("list item", "Rotation"));
        ASSERT_TRUE(item.IsValid());
        s.Click(item);
    }
    const AcNode value = s.WaitNode(AcQuery::Match("label", "^Value : "));
    ASSERT_TRUE(value.IsValid());
    s.WaitFor([&] { return s.Text(value) == QLatin1String("Value : 30.0000"); }, 10000,
              "the function editor to read 30 (it reads \"" + s.Text(value) + "\")");
    s.Keep("function-editor");

    // The next frame: the timeline's tab follows.
    s.Click(camera.topLeft() + QPoint(20, 20));
    s.Key("period");
    EXPECT_TRUE(s.WaitNode(AcQuery::Role("page tab", "Timeline [Scene-1] - [Frame 2]")).IsValid());
}

INSTANTIATE_TEST_SUITE_P(Backends, Scene, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
