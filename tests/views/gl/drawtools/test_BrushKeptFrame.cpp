// The brush's live stroke on the QPainter back end: a move batch draws on
// the frame the canvas widget keeps and the widget shows again only the
// rectangle the batch drew on, without the view drawing.
#include "views/gl/drawtools/BrushTestSupport.h"

#include "core/settings/PR_Preferences.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "views/canvas/VZSCanvasWidgets.h"

#include <gtest/gtest.h>

using namespace brushtest;

namespace {

// Grows a box by one pixel-sized rectangle for each difference, so the result is the smallest
// rectangle holding them all, and an empty one when the images are equal. Both images must have
// the same size, since the loops run over the first one's.
QRect Changed(const QImage& a, const QImage& b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(BrushKeptFrame, AMoveBatchShowsAgainOnlyTheRectangleItDrewOn)
{
    DT_RegisterBrushTools();
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    const bool fsaa = prefs->m_openGLFSAA;
    // The preferences object outlives this test, so the value read above is put back at the end.
    prefs->m_openGLFSAA = false;
    SheetCommands sheet;
    EditorFixture editor(EditorFixture::Backend::Painter);
    editor.Goto(editor.Vector(), 0);
    GR_VectorDrawingObj* drawing = editor.MakeDrawing();
    Use<CFreehandTool>(editor, DT_DrawingToolManager::kBrush, Pen(ViewOps(editor), 6, 6, false, 2));
    auto* raster = qobject_cast<VZSCanvasWidget*>(editor.Canvas());
    ASSERT_NE(raster, nullptr);
    QWidget* canvas = editor.Canvas();
    const QRect whole = raster->rect();

    QTest::mousePress(canvas, Qt::LeftButton, {}, {50, 50});
    QTest::mouseMove(canvas, {80, 60});
    // Paints still pending from choosing the tool and from the press are delivered here, before
    // the count is taken, so that they are not charged to the batches below.
    QCoreApplication::processEvents();
    const int viewPaints = raster->ViewPaintCount();
    struct Step {
        QPoint to;
    };
    int batches = 0;
    for (const Step step : {Step{{120, 70}}, Step{{160, 110}}, Step{{170, 40}}}) {
        SCOPED_TRACE(step.to.x());
        // A deep copy, taken before the move, since the batch draws into this same frame.
        const QImage before = static_cast<QImage*>(raster->FrameDevice())->copy();
        QTest::mouseMove(canvas, step.to);
        QCoreApplication::processEvents();
        const QImage after = *static_cast<QImage*>(raster->FrameDevice());
        const QRect changed = Changed(before, after);
        ASSERT_FALSE(changed.isEmpty()) << "the batch drew";
        const QRect shown = raster->LastShownRect();
        // The shown rectangle may be larger than the change but not smaller, or the widget would
        // keep stale pixels.
        EXPECT_TRUE(shown.contains(changed))
            << "changed " << changed.x() << "," << changed.y() << " " << changed.width() << "x" << changed.height()
            << "; shown " << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        // The second step spans 40 by 40 pixels; with a tip radius of 6 on each side that is about
        // 52 by 52.
        EXPECT_LT(shown.width() * shown.height(), whole.width() * whole.height() / 8) << "not the whole widget";
        EXPECT_TRUE(IsInk(after.pixel(step.to)));
        ++batches;
    }
    EXPECT_EQ(batches, 3);
    EXPECT_EQ(raster->ViewPaintCount(), viewPaints) << "the view did not draw";
    // What the widget shows is the kept frame, the stroke on it.
    const QImage shown = Shown(canvas);
    EXPECT_TRUE(IsInk(shown.pixel(120, 70)));
    EXPECT_TRUE(IsInk(shown.pixel(160, 110)));
    // About 28 pixels from the stroke's nearest point, (170, 40), well beyond the tip's radius.
    EXPECT_FALSE(IsInk(shown.pixel(150, 20)));

    // The whole stroke, four moves long, becomes a single layer at the release.
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, {170, 40});
    EXPECT_EQ(drawing->GetLayerCount(), 1);
    prefs->m_openGLFSAA = fsaa;
}

} // namespace
