// Journey: editing what was drawn. The select tool drags a stroke by the
// drag's distance; the eraser takes away what it crossed, for good; a
// contour-editor bend and a scissor's cut show at once. Undo gives back each
// earlier picture exactly, redo each later one.
#include "acceptance/journeys/AcCanvas.h"

#include <functional>

namespace {

class Edit : public ::testing::TestWithParam<AcBackend> {};

TEST_P(Edit, EditsShowAtOnceAndUndoAndRedoGiveThePicturesBack)
{
    AcSession s(GetParam(), AcTestName());
    AcCanvas c(s);
    ASSERT_TRUE(c.IsValid());
    const QPoint m = QRect(QPoint(0, 0), c.Rect().size()).center();
    // Each picture is looked at with the pencil chosen, so that no tool's
    // own marks (selection boxes, anchors) are in it.
    QList<QImage> pictures;
    auto settle = [&](const QString& name) {
        c.Tool("Pencil Tool");
        const QImage shot = c.LookChanged(pictures.isEmpty() ? QImage() : pictures.back(), name);
        pictures << shot;
        return shot;
    };
    pictures << c.Look("empty");
    // What an edit shows at once, without a tool change: a busy program
    // may show the view still for a moment before it has taken the whole
    // drag, so the view is awaited to show it, never for longer than a user
    // would wait.
    auto atOnce = [&](const QImage& before, const QString& name, const std::function<bool(const QImage&)>& shows) {
        QImage now = c.LookChanged(before, name);
        s.WaitFor(
            [&] {
                if (!shows(now))
                    now = c.Look(name);
                return shows(now);
            },
            10000, name);
        return now;
    };

    // Two pencil strokes: one to move, one to erase, bend and cut.
    const QPoint a = m + QPoint(-300, -150), b = m + QPoint(-100, -150);
    const QPoint l = m + QPoint(-200, 80), r = m + QPoint(200, 80);
    c.Tool("Pencil Tool");
    c.Drag({a, b});
    c.Drag({l, m + QPoint(0, 80), r});
    const QImage drawn = settle("drawn");
    const QRect strokeBox = AcInkBox(drawn, QRect(a - QPoint(30, 30), b + QPoint(30, 30)));
    ASSERT_FALSE(strokeBox.isEmpty()) << "the pencil drew nothing";

    // Select and drag: the stroke moves by the drag's distance.
    const QPoint by(120, 60);
    c.Tool("Select Tool");
    // The click that selects and the press that drags lie apart, so that
    // the two never make a double click; neither is at the middle, where
    // the pivot sits.
    const QPoint grip = a + (b - a) / 4;
    c.Click(b - (b - a) / 4);
    const QImage selected = c.LookChanged(drawn, "selected");
    c.Drag({grip, grip + by / 2, grip + by});
    {
        // At once (the selection's handles cover the stroke's ends).
        const QImage now = atOnce(selected, "moved-at-once",
                                  [&](const QImage& i) { return AcInked(i, grip + by) && !AcInked(i, grip, 2); });
        EXPECT_TRUE(AcInked(now, grip + by)) << "the stroke does not show where it was dragged";
        EXPECT_FALSE(AcInked(now, grip, 2)) << "the stroke still shows where it was";
    }
    const QImage moved = settle("moved");
    const QRect movedBox = AcInkBox(moved, strokeBox.adjusted(-20, -20, 20, 20).united(
                                               strokeBox.translated(by).adjusted(-20, -20, 20, 20)));
    EXPECT_LE((movedBox.topLeft() - (strokeBox.topLeft() + by)).manhattanLength(), 3)
        << "moved to (" << movedBox.x() << ", " << movedBox.y() << "), expected (" << strokeBox.x() + by.x() << ", "
        << strokeBox.y() + by.y() << ")";
    EXPECT_LE(std::abs(movedBox.width() - strokeBox.width()) + std::abs(movedBox.height() - strokeBox.height()), 3);

    // The eraser across the long stroke: the gap shows at once and stays
    // after the next frame and back.
    const QPoint cutAt = m + QPoint(-100, 80);
    c.Tool("Eraser Tool");
    c.Drag({cutAt - QPoint(0, 50), cutAt, cutAt + QPoint(0, 50)});
    EXPECT_TRUE(AcGapNear(atOnce(moved, "erased-at-once", [&](const QImage& i) { return AcGapNear(i, cutAt); }), cutAt))
        << "no gap where the eraser went";
    const QImage erased = settle("erased");
    EXPECT_TRUE(AcGapNear(erased, cutAt)) << "the gap closed again at a tool change";
    EXPECT_TRUE(AcInked(erased, cutAt - QPoint(40, 0))) << "the eraser took too much";
    c.NextFrameAndBack("erased-frame");
    EXPECT_TRUE(AcSameImage(c.Look("erased-back"), erased)) << "the erased picture changed at the next frame and back";

    // A contour-editor bend of the stroke's right part shows at once, as
    // thick as the stroke.
    const QPoint bendFrom = m + QPoint(100, 80), bendTo = m + QPoint(100, 180);
    c.Tool("Contour Editor Tool");
    c.Click(bendFrom - QPoint(50, 0));
    c.Drag({bendFrom, (bendFrom + bendTo) / 2, bendTo});
    {
        const int thickness = AcInkCount(drawn, r - QPoint(40, 0), 6);
        const QImage now = atOnce(erased, "bent-at-once", [&](const QImage& i) {
            return AcInkCount(i, bendTo, 20) >= thickness && !AcInked(i, bendFrom, 2);
        });
        // A bend follows the drag without passing through its end exactly.
        EXPECT_GE(AcInkCount(now, bendTo, 20), thickness) << "the bent stroke does not show at once";
        EXPECT_FALSE(AcInked(now, bendFrom, 2)) << "the stroke still shows where it was before the bend";
    }
    const QImage bent = settle("bent");
    EXPECT_GE(AcInkCount(bent, bendTo, 20), 6);

    // The scissor: a box around the left part cuts it free, a drag moves
    // the piece away; both show at once.
    // A point of the piece away from its middle, where the pivot sits.
    const QPoint piece = m + QPoint(-145, 80);
    AcChooseTool(s, "Scissor Tool");
    c.Drag({m + QPoint(-240, 40), m + QPoint(-130, 120)});
    c.Drag({piece, piece + QPoint(0, 60), piece + QPoint(0, 120)});
    {
        const QImage now = atOnce(bent, "cut-at-once", [&](const QImage& i) {
            return AcReddishCount(i, piece, 3) == 0 && AcReddishCount(i, piece + QPoint(0, 120), 4) >= 9;
        });
        // While held the piece shows washed lighter; nothing stays behind.
        EXPECT_EQ(AcReddishCount(now, piece, 3), 0) << "the piece still shows where it was cut";
        EXPECT_GE(AcReddishCount(now, piece + QPoint(0, 120), 4), 9) << "the piece does not show where it went";
    }
    const QImage cut = settle("cut");
    EXPECT_FALSE(AcInked(cut, piece, 3));
    EXPECT_TRUE(AcInked(cut, piece + QPoint(0, 120)));

    // Undo steps back through every picture, redo forward again.
    for (int i = pictures.size() - 2; i >= 1; --i) {
        s.Key("ctrl+z");
        const QImage now = c.LookAs(pictures[i], QString("undo-%1").arg(i));
        EXPECT_TRUE(AcSameImage(now, pictures[i])) << "undo to picture " << i << ": "
                                                   << AcChangedPixels(now, pictures[i], 0) << " pixels differ";
    }
    for (int i = 2; i < pictures.size(); ++i) {
        s.Key("ctrl+shift+z");
        const QImage now = c.LookAs(pictures[i], QString("redo-%1").arg(i));
        EXPECT_TRUE(AcSameImage(now, pictures[i])) << "redo to picture " << i << ": "
                                                   << AcChangedPixels(now, pictures[i], 0) << " pixels differ";
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Edit, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
