// The paint and unpaint tools in the editor window: fills against line art
// (checked against ImageMagick's flood fill of the same frame), lines
// recoloured and hidden, gap closing at the zoom in force, the placement of
// gradients and textures, every frame at once, cursors, and undo.
#include "views/gl/PaintToolSupport.h"

#include "support/TempDir.h"
#include "support/UndoRoundTrip.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "drawtools/paint/DT_BasePaintTool.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/graphics/GR_Color.h"
#include "views/canvas/CCanvasView.h"
#include "views/tools/DT_ToolsSettings.h"
#include "vector/pages/GR_PageElementStyle.h"
#include "vector/pages/GR_PageObj.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace painttest;

namespace {

// Runs during static initialisation, before main, because Qt needs AA_ShareOpenGLContexts set
// before the application object is constructed. The bool is there only so that the lambda has a
// variable to initialise.
const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// Common starting state: a drawing on frame 0 of the vector element, three colours, the paint tool
// selected and red as the colour in use. The constructor body runs after all members are
// initialised, so the tool rows and the editor both exist when it starts.
struct PaintSetup {
    explicit PaintSetup(EditorFixture::Backend backend = EditorFixture::Backend::Painter) : editor(backend)
    {
        editor.Goto(editor.Vector(), 0);
        drawing = editor.MakeDrawing();
        ink = AddColour(editor, CM_Rgba(0, 0, 0, 255))->GetColorId();
        red = AddColour(editor, CM_Rgba(230, 20, 20, 255))->GetColorId();
        green = AddColour(editor, CM_Rgba(20, 200, 20, 255))->GetColorId();
        editor.DrawingTools().OnPaintTool();  // as the menu action does
        UseColour(editor, red);
        // With gap closing off, an area fills only if its outline is really closed. The gap tests
        // set their own value after construction.
        Context(editor).GetSettings()->m_gapValue = DT_ToolsSettings::kGapDisabled;
    }

    // Takes a model point, not a canvas pixel. The result is null where no contour surrounds the
    // point, which is how the tests recognise empty paper.
    UT_SharedPtr<GR_Color> FillAt(const GR_Point2d& p) const
    {
        GR_Contour* c = drawing->FindContainingContour(p);
        return c ? c->GetInsideColor() : UT_SharedPtr<GR_Color>();
    }
    int FillIdAt(const GR_Point2d& p) const
    {
        // A missing fill becomes 0, so a test can compare with one integer whether it expects a
        // colour or nothing.
        UT_SharedPtr<GR_Color> c = FillAt(p);
        return c ? int(c->GetColorID().Value()) : 0;
    }
    // Converts with the view as it is at the call. A point computed before a zoom no longer
    // matches the same canvas pixel afterwards, so zoom first and convert later.
    GR_Point2d M(int x, int y) { return ToModel(editor, QPoint(x, y)); }
    UT_String UndoLabel() const { return editor.Project()->GetUndoRedoManager()->GetUndoLabel(); }
    size_t UndoCount() const { return editor.Project()->GetUndoRedoManager()->GetUndoCount(); }

    // Before the editor: its manager makes its tools from the table, which
    // other tests of the program may have emptied.
    const bool rows = (DT_AddPaintToolRows(), true);
    EditorFixture editor;
    GR_VectorDrawingObj* drawing = nullptr;
    CM_ColorId_t ink, red, green;
};

// Pixels that differ between two frames of one size.
std::vector<bool> Changed(const QImage& a, const QImage& b)
{
    // One flag per pixel, row by row: pixel (x, y) sits at y * width + x, the same indexing
    // WithinAPixel uses.
    std::vector<bool> out(size_t(a.width()) * a.height(), false);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            out[size_t(y) * a.width() + x] = a.pixel(x, y) != b.pixel(x, y);
    return out;
}

// Whether every set pixel of a lies within one pixel of a set pixel of b.
bool WithinAPixel(const std::vector<bool>& a, const std::vector<bool>& b, int w, int h, int* strays)
{
    *strays = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixels clear in a, and pixels set in both masks, need no search. Only a set pixel
            // without an exact partner goes on to the neighbour test.
            if (!a[size_t(y) * w + x] || b[size_t(y) * w + x])
                continue;
            // Looks at the 3 by 3 block around the pixel. For a pixel at (10, 10), one set at (11,
            // 9) in b is near enough, while one at (12, 10) is two columns off and leaves a stray.
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    // The bounds come first in the chain so that the index is evaluated only for
                    // real pixels. Without them x = -1 would read the last pixel of the row above,
                    // and y = -1 would index outside the vector.
                    near = nx >= 0 && ny >= 0 && nx < w && ny < h && b[size_t(ny) * w + nx];
                }
            if (!near)
                ++*strays;
        }
    return *strays == 0;
}

// Every stroke of the drawing, in layer order (layers may be new objects
// after an undo and a redo).
std::vector<GR_VectorStroke*> AllStrokes(const GR_VectorDrawingObj& drawing)
{
    // The pointers belong to the layers, so the list is gathered afresh after each edit rather
    // than kept across one.
    std::vector<GR_VectorStroke*> out;
    for (int i = 0; i < drawing.GetLayerCount(); ++i)
        for (GR_VectorStroke* stroke : drawing.GetLayerAt(unsigned(i))->GetStrokes())
            out.push_back(stroke);
    return out;
}

size_t Count(const std::vector<bool>& v)
{
    return size_t(std::count(v.begin(), v.end(), true));
}

// Compares two independent results: the pixels the tool changed between two grabs, and the pixels
// ImageMagick changed in a black and white copy of the first grab. Each set must lie within a
// pixel of the other.
TEST(PaintToolWindow, AClickInsideClosedLineArtFillsThatAreaAsAFloodFillWouldAndUndoesByteForByte)
{
    PaintSetup s(EditorFixture::Backend::OpenGL);
    // AddBox only appends strokes to the list; the single AddStrokes call below puts both boxes
    // into the drawing together.
    std::vector<GR_StrokeData> art;
    AddBox(s.editor, art, QRect(60, 60, 80, 100), s.ink);   // the area clicked
    AddBox(s.editor, art, QRect(170, 60, 80, 100), s.ink);  // a neighbour that must stay empty
    AddStrokes(s.editor, art);
    const QPoint click(100, 110);
    const GR_Point2d inside = s.M(100, 110);

    // Both grabs are converted to one format so that the later pixel comparison sees only
    // differences in colour.
    const QImage before = s.editor.Grab().convertToFormat(QImage::Format_RGB32);
    // The frame's line art alone (the field grid drawn under it is no boundary).
    QImage lineArt = before;
    for (int y = 0; y < lineArt.height(); ++y)
        for (int x = 0; x < lineArt.width(); ++x) {
            // A pixel counts as line when its brightest channel is below 80: (60, 70, 75) turns
            // black, (60, 70, 90) turns white. The flood then meets pure black walls on pure white
            // paper.
            const QRgb p = lineArt.pixel(x, y);
            lineArt.setPixel(x, y, std::max({qRed(p), qGreen(p), qBlue(p)}) < 80 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    TestTempDir dir;
    const QString art_png = QString::fromStdString(dir.file("art.png"));
    const QString filled_png = QString::fromStdString(dir.file("filled.png"));
    ASSERT_TRUE(lineArt.save(art_png));

    // The click goes through the round trip helper, and the fill checks after it expect the paint
    // to be in place again when Run returns.
    UndoRoundTrip trip(*s.editor.Project());
    const UndoRoundTrip::Result r = trip.Run([&] { Click(s.editor, click); });
    EXPECT_TRUE(r.recorded);
    EXPECT_EQ(s.UndoLabel(), UT_String("Paint Tool"));
    EXPECT_EQ(s.FillIdAt(inside), int(s.red.Value()));
    EXPECT_EQ(s.FillIdAt(s.M(210, 110)), 0) << "the neighbour stays empty";
    EXPECT_EQ(s.FillIdAt(s.M(20, 20)), 0) << "the paper stays empty";

    const QImage after = s.editor.Grab().convertToFormat(QImage::Format_RGB32);
    // Has to stop the test on a mismatch: Changed takes its range from the first image and reads
    // the second at the same coordinates.
    ASSERT_EQ(after.size(), before.size());
    const std::vector<bool> painted = Changed(before, after);

    // ImageMagick floods the same frame's line art from the click point.
    const QPoint px = click * s.editor.Canvas()->devicePixelRatio();
    // The click is in logical canvas coordinates while the grabbed image is in device pixels. With
    // a device pixel ratio of 2, (100, 110) becomes (200, 220) in the PNG. The 25% fuzz cannot
    // leak through the walls, as black and white are the full range apart.
    const int code = QProcess::execute("convert", {art_png, "-fill", "#ff00ff", "-fuzz", "25%", "-draw",
                                                   QString("color %1,%2 floodfill").arg(px.x()).arg(px.y()),
                                                   filled_png});
    // QProcess::execute gives a negative value if the program cannot be started or crashes, so a
    // machine without convert fails here rather than in the pixel comparison.
    ASSERT_EQ(code, 0);
    const QImage flooded = QImage(filled_png).convertToFormat(QImage::Format_RGB32);
    // The flood colour is neither black nor white, so every flooded pixel differs from the line
    // art and no other pixel does.
    const std::vector<bool> reference = Changed(lineArt, flooded);
    const int w = before.width(), h = before.height();
    // An empty first mask passes WithinAPixel trivially. Demanding a large count from both sides
    // keeps two blank results from agreeing with each other; the clicked box is about 80 by 100
    // pixels.
    EXPECT_GT(Count(reference), 1000u);
    EXPECT_GT(Count(painted), 1000u);
    int strays = 0;
    // The two directions catch different errors: this one finds paint that leaked out of the area,
    // the next finds holes left inside it. The one pixel of slack absorbs differences along the
    // edges of the lines.
    EXPECT_TRUE(WithinAPixel(painted, reference, w, h, &strays)) << strays << " painted pixels outside the flood";
    EXPECT_TRUE(WithinAPixel(reference, painted, w, h, &strays)) << strays << " flooded pixels left unpainted";

    // The area's own plain colour again changes nothing.
    const auto record = StoredDrawingRecord(*s.drawing);
    Click(s.editor, click);
    EXPECT_EQ(StoredDrawingRecord(*s.drawing), record);
}

// Three strokes form one chain, meeting at (120, 120) and (120, 60). The first two share colour,
// type and width; the third touches the second but has another colour, so recolouring must stop
// there.
TEST(PaintToolWindow, PaintRecoloursAHitLineAndTheLinesConnectedToItInTheSameStyle)
{
    PaintSetup s;
    const CM_ColorId_t other = AddColour(s.editor, CM_Rgba(0, 0, 200, 255))->GetColorId();
    // Unit gives the model length of one device pixel, so the lines are 5 pixels wide on screen
    // whatever the zoom.
    const float w = float(5 * Unit(s.editor));
    AddStrokes(s.editor, {Stroke({s.M(40, 120), s.M(120, 120)}, s.ink, GR_LineStyle::ThickLine, w),
                                            Stroke({s.M(120, 120), s.M(120, 60)}, s.ink, GR_LineStyle::ThickLine, w),
                                            Stroke({s.M(120, 60), s.M(200, 60)}, other, GR_LineStyle::ThickLine, w)});
    UndoRoundTrip trip(*s.editor.Project());
    trip.Run([&] { Click(s.editor, QPoint(80, 120)); });
    EXPECT_EQ(s.UndoLabel(), UT_String("Paint Tool"));
    // The two joined lines of one style may become one stroke; none keeps the ink.
    int recoloured = 0, inked = 0, kept = 0;
    for (GR_VectorStroke* stroke : AllStrokes(*s.drawing)) {
        // The three ids differ, so a stroke adds to at most one counter. Lines are counted by
        // colour and not by position because the edit may change how many strokes there are.
        const CM_ColorId_t id = stroke->GetLineStyle().GetColorID();
        recoloured += id == s.red;
        inked += id == s.ink;
        kept += id == other;
    }
    EXPECT_GE(recoloured, 1);
    EXPECT_EQ(inked, 0);
    EXPECT_EQ(kept, 1);
}

TEST(PaintToolWindow, UnpaintClearsAFillHidesConnectedLinesOfOneStyleAndLeavesPaperAlone)
{
    PaintSetup s;
    std::vector<GR_StrokeData> art;
    AddBox(s.editor, art, QRect(60, 60, 80, 100), s.ink);
    AddStrokes(s.editor, art);
    // Paints the box first so that there is a fill to remove. The assertion after it matters: on
    // an unfilled box the later check for 0 would pass without testing the unpaint tool.
    Click(s.editor, QPoint(100, 110));
    ASSERT_EQ(s.FillIdAt(s.M(100, 110)), int(s.red.Value()));

    s.editor.DrawingTools().OnUnpaintTool();
    UndoRoundTrip trip(*s.editor.Project());
    trip.Run([&] { Click(s.editor, QPoint(100, 110)); });
    EXPECT_EQ(s.UndoLabel(), UT_String("Unpaint Tool"));
    EXPECT_EQ(s.FillIdAt(s.M(100, 110)), 0);

    // Lines: the hit one and those joined to it in its style lose their line.
    const CM_ColorId_t lineInk = AddColour(s.editor, CM_Rgba(60, 60, 60, 255))->GetColorId();
    // Same chain as in the recolouring test, elsewhere on the canvas: two strokes of one style
    // meeting at (230, 200), then a green one joined at (230, 180). The click hits the middle of
    // the first.
    const float w = float(5 * Unit(s.editor));
    AddStrokes(s.editor, {Stroke({s.M(170, 200), s.M(230, 200)}, lineInk, GR_LineStyle::ThickLine, w),
                          Stroke({s.M(230, 200), s.M(230, 180)}, lineInk, GR_LineStyle::ThickLine, w),
                          Stroke({s.M(230, 180), s.M(290, 180)}, s.green, GR_LineStyle::ThickLine, w)});
    trip.Run([&] { Click(s.editor, QPoint(200, 200)); });
    // Lines of type 0 that separate no fills may be cleaned away by the batch.
    int shown = 0, others = 0;
    for (GR_VectorStroke* stroke : AllStrokes(*s.drawing)) {
        const GR_LineStyle& style = stroke->GetLineStyle();
        // A stroke counts as still shown only if it has both its colour and a nonzero line type.
        // The check therefore holds whether the unpainted strokes remain with type 0 or are gone
        // altogether.
        if (style.GetColorID() == lineInk && style.GetLineType() != 0)
            ++shown;
        if (style.GetColorID() == s.green) {
            EXPECT_EQ(style.GetLineType(), GR_LineStyle::ThickLine) << "another style stays";
            ++others;
        }
    }
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(others, 1);

    // Paper: nothing changes and nothing is recorded.
    const auto record = StoredDrawingRecord(*s.drawing);
    // The stored record shows that the drawing is unchanged; the step count shows that no empty
    // undo step was added either.
    const size_t steps = s.UndoCount();
    Click(s.editor, QPoint(20, 20));
    EXPECT_EQ(StoredDrawingRecord(*s.drawing), record);
    EXPECT_EQ(s.UndoCount(), steps);
}

// A box of thin lines whose top side has a gap of the given device width,
// centred on x = 0; the box is 60 device pixels wide and tall.
void AddGappedBox(PaintSetup& s, double gapPixels)
{
    // All lengths are scaled by the model size of a device pixel, so the gap has the requested
    // width on screen at any zoom. The view must therefore be at its final zoom before this is
    // called.
    const double unit = Unit(s.editor);
    const GR_Point2d c = s.M(160, 90);
    // Here gap is half the opening, measured from the centre column. With gapPixels 3 and a unit
    // of 0.5 it is 0.75, so the two ends lie 1.5 model units, or 3 pixels, apart.
    const double half = 30 * unit, gap = gapPixels * unit / 2.0;
    const double top = c.y, bottom = s.M(160, 150).y;
    const double x = c.x;
    // One open stroke that starts at the left edge of the gap, runs around the box and ends at its
    // right edge, so its two free ends are the only way out of the area.
    AddStrokes(s.editor, {Stroke({{x - gap, top}, {x - half, top}, {x - half, bottom}, {x + half, bottom},
                                  {x + half, top}, {x + gap, top}},
                                 s.ink, GR_LineStyle::ThinLine, 1.0f)});
}

TEST(PaintToolWindow, GapClosingBridgesGapsUpToTheSettingsScreenDistanceAtTheZoomInForce)
{
    // Setting n above 0 bridges up to 2 to the power n device pixels: 2, 4 and 8. The rows try a
    // gap on either side of each limit, such as 3 and 6 around 4 for setting 2. Setting 0 bridges
    // nothing.
    struct Case {
        int setting;
        double gap;     // device pixels
        bool fills;
    };
    const Case table[] = {
        {0, 1.0, false}, {1, 1.0, true},  {1, 3.0, false}, {2, 3.0, true},  {2, 6.0, false},
        {3, 6.0, true},  {3, 14.0, false},
    };
    // The same table at two zooms shows that the limit is kept in screen pixels: the model
    // distance changes with the zoom, the outcome must not.
    for (int zoomIns : {2, 3}) {
        for (const Case& c : table) {
            SCOPED_TRACE(testing::Message() << "zoom-ins " << zoomIns << " setting " << c.setting << " gap " << c.gap);
            PaintSetup s;
            for (int i = 0; i < zoomIns; ++i)
                s.editor.View().OnCanvasZoomIn();
            s.editor.Grab();
            Context(s.editor).GetSettings()->m_gapValue = DT_ToolsSettings::enGapValues(c.setting);
            // Even the widest setting, 8 pixels, must stay below the cap of 100 model units here.
            // Otherwise the cap and not the setting would decide which gaps close.
            ASSERT_LT(8 * Unit(s.editor), 100.0);
            AddGappedBox(s, c.gap);
            const GR_Point2d inside = s.M(160, 125);
            Click(s.editor, QPoint(160, 125));
            EXPECT_EQ(s.FillIdAt(inside) != 0, c.fills);
            if (c.setting > 0) {
                GR_Vector2d v(0, 0);
                // Works out the expected distance from the view itself: a vertical vector of 2, 4
                // or 8 device pixels is turned into model units and its length capped at 100. The
                // tool's values are static members, so they are read only after this case's own
                // click.
                Context(s.editor).GetGrOps()->DeviceToModel(GR_Vector2d(0, double(1 << c.setting)), v);
                EXPECT_DOUBLE_EQ(DT_BasePaintTool::m_epsilon, std::min(v.GetLength(), 100.0));
                EXPECT_TRUE(DT_BasePaintTool::m_useLineThickness);
            } else {
                EXPECT_EQ(DT_BasePaintTool::m_epsilon, 0.0);
                EXPECT_FALSE(DT_BasePaintTool::m_useLineThickness);
            }
            EXPECT_EQ(DT_BasePaintTool::m_minGapArea, 100.0);
        }
    }
}

TEST(PaintToolWindow, TheGapDistanceNeverExceedsOneHundredModelUnits)
{
    PaintSetup s;
    Context(s.editor).GetSettings()->m_gapValue = DT_ToolsSettings::kGapLarge;
    // Zooms out step by step until 8 pixels measure more than 100 model units. The step limit
    // keeps the loop finite, and the assertion after it tells whether the goal was reached.
    for (int i = 0; i < 12; ++i) {
        GR_Vector2d v(0, 0);
        Context(s.editor).GetGrOps()->DeviceToModel(GR_Vector2d(0, 8), v);
        if (v.GetLength() > 100.0)
            break;
        s.editor.View().OnCanvasZoomOut();
        s.editor.Grab();
    }
    GR_Vector2d v(0, 0);
    Context(s.editor).GetGrOps()->DeviceToModel(GR_Vector2d(0, 8), v);
    ASSERT_GT(v.GetLength(), 100.0) << "the view does not zoom out that far";
    // Nothing has been drawn, so this click has no area to fill. It is made for the gap distance
    // that the tool sets as it handles the click.
    Click(s.editor, QPoint(160, 120));
    EXPECT_EQ(DT_BasePaintTool::m_epsilon, 100.0);
    // Zoomed in, the distance is the setting's pixels.
    for (int i = 0; i < 12 && 8 * Unit(s.editor) >= 100.0; ++i) {
        s.editor.View().OnCanvasZoomIn();
        s.editor.Grab();
    }
    ASSERT_LT(8 * Unit(s.editor), 100.0);
    Click(s.editor, QPoint(160, 120));
    // The tolerance is a thousandth of the expected value: for a distance of 40 it allows 0.04.
    EXPECT_NEAR(DT_BasePaintTool::m_epsilon, 8 * Unit(s.editor), 1e-3 * 8 * Unit(s.editor));
}

TEST(PaintToolWindow, InsideAPageElementsFrameAnOpenAreaFillsAgainstTheFrameAndTheClosingLayerGoes)
{
    PaintSetup s;
    // The paint tool chosen by the setup stays selected while the editor moves to the page
    // element. From here on the test works on the page element's drawing and not on s.drawing.
    s.editor.Goto(s.editor.Page(), 0);
    AS_CellIterator it(AS_GlobalCellIteratorObservable);
    AS_DopeSheetDrawingObj* cell = it.CreateDrawing(nullptr);
    ASSERT_NE(cell, nullptr);
    cell->CreateDrawing();
    auto* page = dynamic_cast<GR_PageObj*>(cell->GetDrawingObj());
    ASSERT_NE(page, nullptr);
    // A frame of 160 by 120 pixels around the canvas centre.
    auto* style = new GR_PageElementStyle(GR_PageElementStyle::Type(0));
    GR_BezierPath2d frame;
    // The first corner is repeated at the end to close the frame's outline.
    for (const QPoint& p : {QPoint(80, 180), QPoint(240, 180), QPoint(240, 60), QPoint(80, 60), QPoint(80, 180)})
        frame.Append(s.M(p.x(), p.y()), true);
    style->SetFrameCountour({frame});
    // The page element refers to its style by id, so the style is put in the repository under this
    // id before the element is given it.
    const UT_Id styleId = UT_Id::FromInt64(7300);
    GR_PageElementStyleRepository::Instance().AddStyleWithID(style, styleId);
    GR_PageElementObj* element = page->CreatePageElement(new GR_VectorDrawingObj);
    element->SetStyleID(styleId, false);
    page->AddPageElement(element, true);
    page->SetCurrentPageElement(element);
    // Announces the new selection to the editor. The assertion on the current drawing below
    // confirms that strokes and clicks will now go to the element's content.
    AS_GlobalCellIteratorObservable.UpdateAllObserver(
        nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::SelectionChanged));
    GR_VectorDrawingObj* content = element->GetContent();
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(Context(s.editor).GetCurrentDrawingAccess().GetCurrentDrawing(), content);

    // One line across the frame: above it an area open but for the frame.
    AddStrokes(s.editor, {Stroke({s.M(40, 120), s.M(280, 120)}, s.ink, GR_LineStyle::ThickLine,
                                 float(3 * Unit(s.editor)))});
    const int layers = content->GetLayerCount();
    UndoRoundTrip trip(*s.editor.Project());
    // The line runs from column 40 to 280 and the frame from 80 to 240, so the line cuts right
    // across it. The click at row 90 falls between the frame's top at 60 and the line at 120; only
    // the frame closes the other three sides.
    trip.Run([&] { Click(s.editor, QPoint(160, 90)); });
    EXPECT_EQ(s.UndoLabel(), UT_String("Paint Tool"));
    // Asks the element's content directly, since FillAt looks in the drawing made by the setup.
    GR_Contour* filled = content->FindContainingContour(s.M(160, 90));
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->GetInsideColor()->GetColorID(), s.red);
    EXPECT_EQ(content->FindContainingContour(s.M(160, 150)), nullptr) << "below the line stays empty";
    EXPECT_EQ(content->FindContainingContour(s.M(20, 20)), nullptr) << "outside the frame stays empty";
    for (int i = 0; i < content->GetLayerCount(); ++i)
        EXPECT_NE(int(content->GetLayerAt(unsigned(i))->GetType()), 7) << "the closing layer is gone";
    // The fill may leave an extra layer behind, so only a lower bound is checked.
    EXPECT_GE(content->GetLayerCount(), layers);
}

// ---- placement ----

GR_Matrix2x3 Along(const GR_Point2d& start, const GR_Vector2d& v)
{
    // Builds the matrix that takes (0, 0) to start and (1, 0) to start + v, by scaling, then
    // turning, then moving. With start (10, 20) and v (3, 4) the scale is 5 and the unit x axis
    // ends at (13, 24).
    const double l = v.GetLength();
    return GR_Matrix2x3::CreateScale(GR_Vector2d(l, l)) * GR_Matrix2x3::CreateRotate(v.GetRadian()) *
           GR_Matrix2x3::CreateTranslate(GR_Vector2d(start.x, start.y));
}

void ExpectNear(const GR_Matrix2x3& a, const GR_Matrix2x3& b)
{
    EXPECT_NEAR(a.a, b.a, 1e-9);
    EXPECT_NEAR(a.b, b.b, 1e-9);
    EXPECT_NEAR(a.c, b.c, 1e-9);
    EXPECT_NEAR(a.d, b.d, 1e-9);
    EXPECT_NEAR(a.e, b.e, 1e-9);
    EXPECT_NEAR(a.f, b.f, 1e-9);
}

// Outcome of one paint gesture, with start and end in model units. The colour stays null if
// nothing was filled, so callers assert it before reading its matrix.
struct Placed {
    UT_SharedPtr<GR_Color> colour;
    GR_Box2d box;
    GR_Point2d start, end;
};

enum class Kind { Plain, Linear, Radial, Tile, NoTile };

// Adds a zoomed view, one closed box and a colour of the requested kind to the base setup, whose
// constructor has already selected the tool and made the ink.
struct PlacementSetup : PaintSetup {
    explicit PlacementSetup(Kind kind, double maxUnit = 0.5)
    {
        // Fine enough that a whole model unit is less than a pixel.
        for (int i = 0; i < 16 && Unit(editor) >= maxUnit; ++i) {
            // Stops once a pixel is smaller than maxUnit, or after 16 steps. The grab follows each
            // zoom before Unit is read again.
            editor.View().OnCanvasZoomIn();
            editor.Grab();
        }
        // About 200 by 140 pixels, its sides a whole number of units and a
        // half apart, so that whole distances to two sides can tie.
        const double unit = Unit(editor);
        const GR_Point2d o = ToModel(editor, QPoint(60, 190));
        // With a unit of 0.4 the box is 80.5 wide. A point 40.3 from one side and 40.2 from the
        // other is then 40 whole units from both, over a range of positions and not just at the
        // exact centre.
        const double w = std::floor(200 * unit) + 0.5, h = std::floor(140 * unit) + 0.5;
        // The origin is the lower left corner, as model y grows upwards on the canvas. Repeating
        // it as the fifth point lets the loop take p[i] and p[i + 1] for all four sides.
        const GR_Point2d p[5] = {o, {o.x + w, o.y}, {o.x + w, o.y + h}, {o.x, o.y + h}, o};
        std::vector<GR_StrokeData> art;
        for (int i = 0; i < 4; ++i)
            art.push_back(Stroke({p[i], p[i + 1]}, ink, GR_LineStyle::ThickLine, float(3 * unit)));
        AddStrokes(editor, art);
        switch (kind) {
        case Kind::Plain: colour = red; break;
        case Kind::Linear: colour = AddColour(editor, CM_Rgba(255, 0, 0, 255), CM_Color::LinearGradient)->GetColorId(); break;
        case Kind::Radial: colour = AddColour(editor, CM_Rgba(255, 0, 0, 255), CM_Color::RadialGradient)->GetColorId(); break;
        case Kind::Tile: colour = AddTexture(editor, 4, 3, true)->GetColorId(); break;
        case Kind::NoTile: colour = AddTexture(editor, 4, 3, false)->GetColorId(); break;
        }
        UseColour(editor, colour);
    }
    // Performs a click or a drag and then looks up the fill at the starting point, which must
    // therefore lie inside the box. The box returned is that of the contour found there.
    Placed Paint(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers = {})
    {
        Placed p;
        p.start = ToModel(editor, from);
        p.end = ToModel(editor, to);
        if (from == to)
            Click(editor, from, modifiers);
        else
            Drag(editor, from, to, modifiers);
        GR_Contour* c = drawing->FindContainingContour(p.start);
        if (c) {
            p.colour = c->GetInsideColor();
            p.box = c->GetBox();
        }
        return p;
    }
    CM_ColorId_t colour;
};

TEST(PaintToolWindow, PlacementOfPlainColoursAndGradients)
{
    const QPoint a(150, 125), b(190, 95);
    {
        SCOPED_TRACE("plain colour: the default placement");
        PlacementSetup s(Kind::Plain);
        Placed p = s.Paint(a, a);
        ASSERT_TRUE(p.colour);
        // The expected matrix depends on the area's box and not on where the click landed.
        ExpectNear(p.colour->GetMatrix(), GR_Color::GetDefaultMatrix(p.box, CM_Color::Solid));
    }
    {
        SCOPED_TRACE("linear gradient drag, then a click replaces the placement");
        PlacementSetup s(Kind::Linear);
        Placed p = s.Paint(a, b);
        ASSERT_TRUE(p.colour);
        EXPECT_EQ(p.colour->GetColorID(), s.colour);
        ExpectNear(p.colour->GetMatrix(), Along(p.start, p.end - p.start));
        // Paints the area that already holds the dragged gradient, so a matrix left over from the
        // first gesture would show up here.
        Placed q = s.Paint(a, a + QPoint(1, 2));  // within 2 pixels: a click
        ASSERT_TRUE(q.colour);
        ExpectNear(q.colour->GetMatrix(), GR_Color::GetDefaultMatrix(q.box, CM_Color::LinearGradient));
        EXPECT_EQ(s.UndoLabel(), UT_String("Paint Tool"));
    }
    {
        SCOPED_TRACE("Shift turns the drag to a multiple of 15 degrees");
        PlacementSetup s(Kind::Linear);
        // Shift goes down once the drag is under way (held before the press
        // it would call up another tool).
        const QPoint to = a + QPoint(60, -22);  // about 20 degrees up
        QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, {}, a);
        QTest::mouseMove(s.editor.Canvas(), a + QPoint(30, -11));
        // The modifier object is created between the move and the release and lives to the end of
        // the block, so Shift is down when the drag ends. Paint cannot be used, as it passes its
        // modifiers for the whole gesture.
        XTestModifiers held(Qt::ShiftModifier);
        QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, Qt::ShiftModifier, to);
        GR_Contour* c = s.drawing->FindContainingContour(ToModel(s.editor, a));
        ASSERT_NE(c, nullptr);
        Placed p{c->GetInsideColor(), c->GetBox(), ToModel(s.editor, a), ToModel(s.editor, to)};
        ASSERT_TRUE(p.colour);
        EXPECT_EQ(s.UndoLabel(), UT_String("Paint Tool"));
        const GR_Matrix2x3& m = p.colour->GetMatrix();
        // The first matrix row is the image of the x axis, so its angle is the direction of the
        // gradient. The raw drag of 60 across and 22 up is about 20.1 degrees, nearer to 15 than
        // to 30.
        const double degrees = std::atan2(m.b, m.a) * 180.0 / M_PI;
        // 15 degrees, less what truncating the end point to whole pixels turns.
        EXPECT_NEAR(degrees, 15.0, 0.5);
    }
}

TEST(PaintToolWindow, RadialClicksReachTheFartherEdgesComparedInWholeUnitsWithTiesToTheMaximum)
{
    // Asks for a finer zoom than the other placement tests. The positions that tie span only a
    // quarter of a model unit, so columns must be no more than about a tenth apart for the scan to
    // land on one.
    PlacementSetup probe(Kind::Radial, 0.1);
    GR_Contour* c0 = nullptr;
    {
        // The area's box once painted, to choose the click points.
        Placed p = probe.Paint(QPoint(150, 120), QPoint(150, 120));
        ASSERT_TRUE(p.colour);
        c0 = probe.drawing->FindContainingContour(p.start);
        ASSERT_NE(c0, nullptr);
    }
    const GR_Box2d box = c0->GetBox();
    const double lo = box.GetMin().x, hi = box.GetMax().x;
    // A device column nearer the maximum edge whose whole distances tie, and
    // one where they do not.
    int tie = -1, nearMax = -1;
    // Takes the first column of each sort. In a box 20.5 wide, 10.3 from the minimum and 10.2 from
    // the maximum tie at 10, while 11.3 and 9.2 do not. The 5 pixel margin keeps the second sort
    // clear of the side line.
    for (int x = 60; x < 260; ++x) {
        const double mx = ToModel(probe.editor, QPoint(x, 120)).x;
        const double toMin = mx - lo, toMax = hi - mx;
        if (toMax < toMin && long(toMax) == long(toMin) && tie < 0)
            tie = x;
        if (long(toMax) < long(toMin) && nearMax < 0 && mx < hi - 5 * Unit(probe.editor))
            nearMax = x;
    }
    // Both start at -1, so a scan that found no suitable column fails here instead of clicking at
    // a bogus place.
    ASSERT_GE(tie, 0);
    ASSERT_GE(nearMax, 0);
    // In the tied column the radius must reach for the maximum edge although the minimum edge is
    // slightly farther. In the other column the minimum edge is farther by whole units and wins.
    for (auto [x, toMaxEdge] : {std::pair{tie, true}, std::pair{nearMax, false}}) {
        SCOPED_TRACE(testing::Message() << "column " << x);
        Placed p = probe.Paint(QPoint(x, 125), QPoint(x, 125));
        ASSERT_TRUE(p.colour);
        const double toMinY = p.start.y - p.box.GetMin().y, toMaxY = p.box.GetMax().y - p.start.y;
        // The expected vector runs from the click to the corner where the two chosen edges meet.
        // The y edge follows the same rule as x: the minimum is taken only if the maximum is
        // nearer in whole units, and a tie goes to the maximum.
        GR_Vector2d v(toMaxEdge ? p.box.GetMax().x - p.start.x : p.box.GetMin().x - p.start.x,
                      long(toMaxY) < long(toMinY) ? p.box.GetMin().y - p.start.y : p.box.GetMax().y - p.start.y);
        ExpectNear(p.colour->GetMatrix(), Along(p.start, v));
    }
    // A drag places the radius along it.
    Placed d = probe.Paint(QPoint(150, 120), QPoint(180, 100));
    ASSERT_TRUE(d.colour);
    ExpectNear(d.colour->GetMatrix(), Along(d.start, d.end - d.start));
}

TEST(PaintToolWindow, PlacementOfTextures)
{
    const QPoint a(150, 125), b(120, 100);
    {
        SCOPED_TRACE("tiled click: one tile ten bitmaps wide, centred");
        PlacementSetup s(Kind::Tile);
        Placed p = s.Paint(a, a);
        ASSERT_TRUE(p.colour);
        // The bitmap is 4 by 3, so the tile measures 40 by 30 model units. A click at (100, 50)
        // gives a tile from (80, 35) to (120, 65).
        ExpectNear(p.colour->GetMatrix(), GR_Matrix2x3::CreateScale(GR_Vector2d(40, 30)) *
                                              GR_Matrix2x3::CreateTranslate(GR_Vector2d(p.start.x - 20, p.start.y - 15)));
    }
    {
        SCOPED_TRACE("tiled drag");
        PlacementSetup s(Kind::Tile);
        Placed p = s.Paint(a, b);
        ASSERT_TRUE(p.colour);
        ExpectNear(p.colour->GetMatrix(), Along(p.start, p.end - p.start));
    }
    // An untiled texture has to cover the area whichever way it is turned, so click and drag share
    // the checks and differ only in the expected direction.
    for (bool drag : {false, true}) {
        SCOPED_TRACE(drag ? "untiled drag" : "untiled click");
        PlacementSetup s(Kind::NoTile);
        Placed p = s.Paint(a, drag ? b : a);
        ASSERT_TRUE(p.colour);
        const GR_Matrix2x3& m = p.colour->GetMatrix();
        // The x axis runs along the drag (or to the right for a click).
        const GR_Vector2d dir = drag ? (p.end - p.start).GetNormalizedVector() : GR_Vector2d(1, 0);
        const GR_Vector2d xAxis(m.a, m.b);
        EXPECT_NEAR(xAxis.GetNormalizedVector().x, dir.x, 1e-9);
        EXPECT_NEAR(xAxis.GetNormalizedVector().y, dir.y, 1e-9);
        // The unit square covers the box exactly: every corner inside, each side touched.
        GR_Matrix2x3 inv;
        // The inverse carries the area's corners into the texture's own unit square. A matrix that
        // cannot be inverted stops the test, as the limits below would mean nothing.
        ASSERT_TRUE(inv.MatrixInverse(m));
        // The extremes start far outside the range so that the first corner replaces them. An
        // affine map takes its extremes over a box at the corners, so four points suffice. An
        // image twice too wide would give a spread in u of 0.5, not 1.
        double minU = 1e9, maxU = -1e9, minV = 1e9, maxV = -1e9;
        const GR_Point2d lo = p.box.GetMin(), hi = p.box.GetMax();
        for (const GR_Point2d& corner : {lo, GR_Point2d(hi.x, lo.y), hi, GR_Point2d(lo.x, hi.y)}) {
            const GR_Point2d u = inv.Transform(corner);
            minU = std::min(minU, u.x);
            maxU = std::max(maxU, u.x);
            minV = std::min(minV, u.y);
            maxV = std::max(maxV, u.y);
        }
        EXPECT_NEAR(minU, 0.0, 1e-9);
        EXPECT_NEAR(maxU, 1.0, 1e-9);
        EXPECT_NEAR(minV, 0.0, 1e-9);
        EXPECT_NEAR(maxV, 1.0, 1e-9);
    }
}

TEST(PaintToolWindow, ShiftWithAltPaintsTheSameSpotOnEveryFrameOfTheElementInOneStep)
{
    PaintSetup s;
    AS_CellIterator it(AS_GlobalCellIteratorObservable);
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(s.editor.Vector());
    ASSERT_NE(level, nullptr);
    std::vector<GR_VectorDrawingObj*> drawings{s.drawing};
    std::vector<GR_StrokeData> art;
    AddBox(s.editor, art, QRect(60, 60, 80, 100), s.ink);
    AddStrokes(s.editor, art);
    // The second frame gets its own drawing with the same strokes, so one model point lies inside
    // a closed box in both.
    s.editor.Goto(s.editor.Vector(), 1);
    drawings.push_back(s.editor.MakeDrawing());
    AddStrokes(s.editor, art);
    // The second drawing is exposed at frame 2 as well.
    AS_DopeSheetDrawingObj* second = level->GetDrawing(1u);
    ASSERT_NE(second, nullptr);
    // Two drawings now fill three frames. Painting every frame thus meets the second drawing
    // twice, and the result must still be one undo step.
    level->SetCellDrawingId(second->GetDrawingId(), 2, 1);
    ASSERT_EQ(level->GetDrawing(2u), second);
    s.editor.Goto(s.editor.Vector(), 0);
    s.editor.Grab();

    const GR_Point2d inside = s.M(100, 110);
    const size_t steps = s.UndoCount();
    {
        // GetCursor takes no modifiers, so the keys have to be held for real while it is asked.
        // The inner block releases them before the results are checked.
        XTestModifiers held(Qt::ShiftModifier | Qt::AltModifier);
        EXPECT_EQ(s.editor.DrawingTools().GetDrawingTool()->GetCursor(UT_Point(0, 0)),
                  RM_CursorManagerInterface::kAutoPaint);
        Click(s.editor, QPoint(100, 110), Qt::ShiftModifier | Qt::AltModifier);
    }
    EXPECT_EQ(s.UndoCount(), steps + 1);
    for (GR_VectorDrawingObj* d : drawings) {
        GR_Contour* c = d->FindContainingContour(inside);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetInsideColor()->GetColorID(), s.red);
    }
    // A single undo must empty both drawings, which shows that the one recorded step covers them
    // all and not just the frame on view.
    ASSERT_TRUE(s.editor.Project()->GetUndoRedoManager()->Undo());
    for (GR_VectorDrawingObj* d : drawings)
        EXPECT_EQ(d->FindContainingContour(inside), nullptr);
}

TEST(PaintToolWindow, CursorsWithAndWithoutShiftAndAlt)
{
    PaintSetup s;
    struct Row {
        int tool;
        Qt::KeyboardModifiers keys;
        int cursor;
    };
    // Shift or Alt alone leaves the ordinary cursor; only both together call up the automatic one,
    // for either tool.
    const Row rows[] = {
        {DT_DrawingToolManager::kPaint, {}, RM_CursorManagerInterface::kPaintCursor},
        {DT_DrawingToolManager::kPaint, Qt::ShiftModifier, RM_CursorManagerInterface::kPaintCursor},
        {DT_DrawingToolManager::kPaint, Qt::ShiftModifier | Qt::AltModifier, RM_CursorManagerInterface::kAutoPaint},
        {DT_DrawingToolManager::kUnpaint, {}, RM_CursorManagerInterface::kUnpaint},
        {DT_DrawingToolManager::kUnpaint, Qt::AltModifier, RM_CursorManagerInterface::kUnpaint},
        {DT_DrawingToolManager::kUnpaint, Qt::ShiftModifier | Qt::AltModifier,
         RM_CursorManagerInterface::kAutoUnpaint},
    };
    for (const Row& r : rows) {
        s.editor.DrawingTools().SelectTool(DT_DrawingToolManager::ToolEnum(r.tool));
        // Made anew for each row and destroyed at the end of the pass, so the keys of one row are
        // not still down when the next tool is selected.
        XTestModifiers held(r.keys);
        EXPECT_EQ(s.editor.DrawingTools().GetDrawingTool()->GetCursor(UT_Point(10, 10)), r.cursor)
            << r.tool << " " << int(r.keys);
    }
}

} // namespace
