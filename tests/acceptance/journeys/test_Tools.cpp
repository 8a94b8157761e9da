// Journey: every drawing tool, chosen by its button in the drawing tool
// palette, used once in a cell of its own in the drawing view of a new
// project. Each leaves ink where the user drew (or takes it away) at once,
// and the view shows the same after the next frame and back.
#include "acceptance/journeys/AcCanvas.h"

#include <functional>

namespace {

// A point of a cell where ink is expected, or expected gone.
struct Mark {
    QPoint p;
    bool ink = true;
    int radius = 4;
};

struct Cell {
    QRect r;  // the cell's drawing area in the view
    QPoint Mid() const { return r.center(); }
    QPoint Left() const { return QPoint(r.left(), r.center().y()); }
    QPoint Right() const { return QPoint(r.right(), r.center().y()); }
    QPoint At(double fx, double fy) const
    {
        return QPoint(r.left() + int(fx * r.width()), r.top() + int(fy * r.height()));
    }
};

struct ToolCase {
    const char* name;
    // Uses the tool in the cell; the marks to find in the view afterwards.
    std::function<QList<Mark>(AcCanvas&, const Cell&)> use;
};

QPoint Between(QPoint a, QPoint b) { return (a + b) / 2; }

// A horizontal pencil line across the cell, drawn to work on.
void PencilLine(AcCanvas& c, const Cell& cell)
{
    c.Tool("Pencil Tool");
    c.Drag({cell.Left(), cell.Mid(), cell.Right()});
}

void Rectangle(AcCanvas& c, const Cell& cell)
{
    c.Tool("Rectangle Tool");
    c.Drag({cell.At(0.15, 0.15), cell.At(0.85, 0.85)});
}

QList<Mark> Polyline(AcCanvas& c, const Cell& cell, bool byReturn)
{
    const QPoint a = cell.At(0.1, 0.8), b = cell.At(0.5, 0.2), e = cell.At(0.9, 0.8);
    c.Tool("Polyline Tool");
    c.Click(a);
    c.Click(b);
    if (byReturn) {
        c.Click(e);
        c.Session().Key("Return");
    } else {
        c.Session().DoubleClick(c.At(e));
    }
    return {{Between(a, b)}, {Between(b, e)}};
}

const QList<ToolCase>& Cases()
{
    static const QList<ToolCase> cases = {
        {"Brush Tool",
         [](AcCanvas& c, const Cell& cell) -> QList<Mark> {
             c.Tool("Brush Tool");
             c.Drag({cell.Left(), cell.Mid(), cell.Right()});
             return {{cell.Mid()}, {cell.At(0.2, 0.5)}, {cell.At(0.8, 0.5)}};
         }},
        {"Pencil Tool",
         [](AcCanvas& c, const Cell& cell) -> QList<Mark> {
             PencilLine(c, cell);
             return {{cell.Mid()}, {cell.At(0.2, 0.5)}, {cell.At(0.8, 0.5)}};
         }},
        {"Line Tool",
         [](AcCanvas& c, const Cell& cell) -> QList<Mark> {
             c.Tool("Line Tool");
             c.Drag({cell.At(0.1, 0.1), cell.At(0.9, 0.9)});
             return {{cell.Mid()}, {cell.At(0.25, 0.25)}, {cell.At(0.75, 0.75)}, {cell.At(0.75, 0.25), false}};
         }},
        {"Rectangle Tool",
         [](AcCanvas& c, const Cell& cell) -> QList<Mark> {
             Rectangle(c, cell);
             return {{cell.At(0.5, 0.15)}, {cell.At(0.15, 0.5)}, {cell.At(0.85, 0.5)}, {cell.At(0.5, 0.85)},
                     {cell.Mid(), false, 10}};
         }},
        {"Ellipse Tool",
         [](AcCanvas& c, const Cell& cell) -> QList<Mark> {
             c.Tool("Ellipse Tool");
             c.Drag({cell.At(0.15, 0.15), cell.At(0.85, 0.85)});
             // Its box is the drag's: ink at the middles of the box's sides.
             return {{cell.At(0.5, 0.15)}, {cell.At(0.15, 0.5)}, {cell.At(0.85, 0.5)}, {cell.At(0.5, 0.85)},
                     {cell.Mid(), false, 10}, {cell.At(0.17, 0.17), false, 3}};
         }},
        {"Polyline Tool", [](AcCanvas& c, const Cell& cell) { return Polyline(c, cell, true); }},
        {"Polyline Tool (double-click)", [](AcCanvas& c, const Cell& cell) { return Polyline(c, cell, false); }},
        {"Paint Tool",
         [](AcCanvas& c, const Cell& cell) -> QList<Mark> {
             Rectangle(c, cell);
             c.Tool("Paint Tool");
             c.Click(cell.Mid());
             return {{cell.Mid(), true, 0}, {cell.At(0.3, 0.3), true, 0}, {cell.At(0.05, 0.5), false, 3}};
         }},
        {"Unpaint Tool",
         [](AcCanvas& c, const Cell& cell) -> QList<Mark> {
             Rectangle(c, cell);
             const QImage outlined = c.Look();
             c.Tool("Paint Tool");
             c.Click(cell.Mid());
             c.LookChanged(outlined, "unpaint-painted");
             c.Tool("Unpaint Tool");
             c.Click(cell.Mid());
             return {{cell.Mid(), false, 10}, {cell.At(0.5, 0.15)}};
         }},
        {"Eraser Tool",
         [](AcCanvas& c, const Cell& cell) -> QList<Mark> {
             PencilLine(c, cell);
             c.Tool("Eraser Tool");
             c.Drag({cell.At(0.5, 0.1), cell.Mid(), cell.At(0.5, 0.9)});
             return {{cell.At(0.2, 0.5)}, {cell.At(0.8, 0.5)}};
         }},
        {"Select Tool",
         [](AcCanvas& c, const Cell& cell) -> QList<Mark> {
             c.Tool("Pencil Tool");
             c.Drag({cell.At(0.1, 0.3), cell.At(0.4, 0.3)});
             c.Tool("Select Tool");
             // A click selects the stroke; a press on it then moves it (apart,
             // so that the two never make a double click).
             // The press is away from the middle, where the pivot sits.
             c.Click(cell.At(0.35, 0.3));
             c.Drag({cell.At(0.15, 0.3), cell.At(0.35, 0.5), cell.At(0.55, 0.7)});
             return {{cell.At(0.25, 0.3), false, 2}, {cell.At(0.65, 0.7)}, {cell.At(0.55, 0.7)}};
         }},
        {"Contour Editor Tool",
         [](AcCanvas& c, const Cell& cell) -> QList<Mark> {
             c.Tool("Line Tool");
             c.Drag({cell.At(0.1, 0.3), cell.At(0.9, 0.3)});
             c.Tool("Contour Editor Tool");
             // A click selects the stroke; a press on its middle bends it.
             c.Click(cell.At(0.25, 0.3));
             c.Drag({cell.At(0.5, 0.3), cell.At(0.5, 0.5), cell.At(0.5, 0.8)});
             return {{cell.At(0.5, 0.3), false, 2}, {cell.At(0.5, 0.8), true, 8}, {cell.At(0.1, 0.3)},
                     {cell.At(0.9, 0.3)}};
         }},
        {"Cutter Tool",
         [](AcCanvas& c, const Cell& cell) -> QList<Mark> {
             PencilLine(c, cell);
             const QImage whole = c.Look();
             c.Tool("Cutter Tool");
             // A cutting line across the pencil line leaves no mark of its own...
             c.Drag({cell.At(0.6, 0.1), cell.At(0.6, 0.5), cell.At(0.6, 0.9)});
             const QRect changed = AcChangedBox(whole, c.Look("cutter-cut"), 40);
             EXPECT_TRUE(changed.isEmpty() || QRect(cell.At(0.6, 0.5) - QPoint(12, 12), QSize(25, 25)).contains(changed))
                 << "the cutting line stays on screen";
             // ...but the line is in two: the part right of it moves alone.
             c.Tool("Select Tool");
             c.Click(cell.At(0.9, 0.5));
             c.Drag({cell.At(0.7, 0.5), cell.At(0.7, 0.7), cell.At(0.7, 0.9)});
             return {{cell.At(0.8, 0.5), false, 3}, {cell.At(0.8, 0.9)}, {cell.At(0.3, 0.5)}};
         }},
        {"Text Tool",
         [](AcCanvas& c, const Cell& cell) -> QList<Mark> {
             c.Tool("Text Tool");
             c.Click(cell.At(0.2, 0.5));
             c.Session().Type("Ab");
             c.Look("text-typed");
             c.Session().Key("Escape");
             return {};
         }},
    };
    return cases;
}

class Tools : public ::testing::TestWithParam<AcBackend> {};

TEST_P(Tools, EachToolFromThePaletteDrawsWhereTheUserDrewAndItLasts)
{
    AcSession s(GetParam(), AcTestName());
    // As a returning user: the first run writes anti-aliasing back on, and
    // the OpenGL canvas of every later run starts from it.
    s.SeedPreference("Renderer", "OpenGLFSAA", 1);
    AcCanvas c(s);
    ASSERT_TRUE(c.IsValid());
    const QRect view(QPoint(0, 0), c.Rect().size());
    // Four by four cells, away from the view's edges and scroll bars.
    const QRect area = view.adjusted(60, 40, -60, -40);
    auto cellAt = [&](int i) {
        const int w = area.width() / 4, h = area.height() / 4;
        const QRect r(area.left() + (i % 4) * w, area.top() + (i / 4) * h, w, h);
        return Cell{r.adjusted(w / 8, h / 6, -w / 8, -h / 6)};
    };

    struct Done {
        QString name;
        Cell cell;
        QList<Mark> marks;
    };
    QList<Done> done;
    auto expectMarks = [](const QImage& shot, const Done& d, const char* when) {
        for (const Mark& m : d.marks)
            EXPECT_EQ(AcInked(shot, m.p, m.radius), m.ink)
                << d.name.toStdString() << " " << when << ": " << (m.ink ? "no ink" : "ink") << " near (" << m.p.x()
                << ", " << m.p.y() << ")";
        if (d.name == QLatin1String("Eraser Tool"))
            EXPECT_TRUE(AcGapNear(shot, d.cell.Mid())) << "Eraser Tool " << when << ": no gap";
        if (d.name == QLatin1String("Text Tool")) {
            // "Ab" in ink to the right of the click, inside the cell.
            const QRect box = AcInkBox(shot, d.cell.r.adjusted(-10, -40, 10, 40));
            EXPECT_FALSE(box.isEmpty()) << "Text Tool " << when << ": no letters";
            if (!box.isEmpty()) {
                EXPECT_LE(std::abs(box.left() - d.cell.At(0.2, 0.5).x()), 12) << "Text Tool " << when;
                EXPECT_GE(box.width(), 8) << "Text Tool " << when;
            }
        }
    };

    int i = 0;
    for (const ToolCase& tool : Cases()) {
        SCOPED_TRACE(tool.name);
        const Cell cell = cellAt(i++);
        const QImage before = c.Look();
        Done d{tool.name, cell, tool.use(c, cell)};
        QString file = QString(tool.name).toLower().remove(QRegularExpression("[^a-z]"));
        const QImage now = c.LookChanged(before, file);
        expectMarks(now, d, "at once");
        if (d.name == QLatin1String("Eraser Tool")) {
            // The field grid under the eraser's path stays as it was.
            const QRect above(cell.At(0.5, 0.1) - QPoint(6, 0), cell.At(0.5, 0.4) + QPoint(6, 0));
            EXPECT_EQ(AcChangedPixels(before.copy(above), now.copy(above), 24), 0) << "the eraser took the grid";
        }
        done << d;
    }

    const QImage next = c.NextFrameAndBack("frame");
    EXPECT_TRUE(AcInkBox(next, area).isEmpty()) << "frame 2 shows ink";
    const QImage back = c.Look("back");
    for (const Done& d : done)
        expectMarks(back, d, "after the next frame and back");
}

INSTANTIATE_TEST_SUITE_P(Backends, Tools, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
