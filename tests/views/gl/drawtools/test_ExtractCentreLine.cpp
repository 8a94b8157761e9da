// Extract centre line: filled areas (all of them with nothing selected, else
// the selected ones) become centre lines in a new layer of type 9 with the
// pen's thickness and colour, inside the shapes near their middle, selected
// afterwards with the pencil lines that were; one undo step.
#include "ConvertSupport.h"

#include "drawtools/centreline/DT_CenterLineExtractor.h"
#include "vector/graphics/GR_PickableObj.h"

#include <gtest/gtest.h>

namespace {

const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

class Centre : public cvt::ConvertEditor {
public:
    Centre()
    {
        red = AddColour("red", CM_Rgba(200, 20, 20, 255));
        t.SetPen(7, 2, t.ink);
        Context().SetPenStyle(t.pen);
    }
    // A horizontal bar from x0 to x1 around the line y, 30 units high.
    GR_Layer* Bar(double x0, double x1, double y)
    {
        return AddLayer(GR_Layer::Brush, cvt::Polygon(cvt::Rect(x0, y - 15, x1, y + 15), red));
    }
    std::vector<GR_Layer*> CentreLayers() const { return dtt::LayersOfType(*drawing, GR_Layer::CentreLine); }
    long long AnyFill(double x, double y) const
    {
        for (int i = 0; i < drawing->GetLayerCount(); ++i)
            if (long long id = cvt::FillAt(drawing->GetLayerAt(unsigned(i)), x, y))
                return id;
        return 0;
    }
    // The centre lines within a bar, away from its ends, lie inside it and
    // on average near its middle line (the fitting follows the pen's
    // smoothing at the view's scale).
    void ExpectLinesAlong(double x0, double x1, double y)
    {
        int inside = 0;
        double off = 0.0;
        for (GR_Layer* layer : CentreLayers())
            for (const GR_StrokeData& s : dtt::StrokesOf(*layer)) {
                EXPECT_EQ(s.GetLineStyle().GetLineType(), GR_LineStyle::ThickLine);
                EXPECT_FLOAT_EQ(s.GetLineStyle().GetThickness(), 7.0f);
                EXPECT_EQ(s.GetLineStyle().GetColorID(), t.ink);
                // Away from the ends, where branches run to the corners.
                for (const GR_Point2d& p : dtt::Sample({s}, 10)) {
                    if (p.x < x0 + 20 || p.x > x1 - 20 || std::fabs(p.y - y) > 40)
                        continue;
                    ++inside;
                    off += std::fabs(p.y - y);
                    EXPECT_LT(std::fabs(p.y - y), 15.0) << p.x << "," << p.y;
                }
            }
        ASSERT_GT(inside, 10);
        EXPECT_LT(off / inside, 8.0);
    }
    CM_ColorId_t red;
};

TEST(ExtractCentreLine, WithNothingSelectedEveryFilledAreaBecomesCentreLinesUndoneExactly)
{
    Centre c;
    c.Bar(50, 250, 100);
    c.Bar(50, 250, 300);
    const auto before = StoredDrawingRecord(*c.drawing);
    const size_t steps = c.t.Undo().GetUndoCount();
    ASSERT_TRUE(c.Zone().IsEmpty());

    DT_CenterLineExtractor::ExtractCenterLine(c.Context());

    ASSERT_EQ(c.t.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(c.t.Undo().GetUndoLabel(), UT_String("Extract Centre Line"));
    ASSERT_FALSE(c.CentreLayers().empty());
    c.ExpectLinesAlong(50, 250, 100);
    c.ExpectLinesAlong(50, 250, 300);
    EXPECT_EQ(c.AnyFill(150, 100), 0) << "the areas are gone";
    EXPECT_EQ(c.AnyFill(150, 300), 0);
    for (GR_Layer* layer : c.CentreLayers())
        EXPECT_NE(c.Zone().FindLayer(*layer), c.Zone().GetLayers().end()) << "the centre lines are selected";
    const auto after = StoredDrawingRecord(*c.drawing);
    ASSERT_TRUE(c.t.Undo().Undo());
    EXPECT_TRUE(StoredDrawingRecord(*c.drawing) == before);
    ASSERT_TRUE(c.t.Undo().Redo());
    EXPECT_TRUE(StoredDrawingRecord(*c.drawing) == after);
}

TEST(ExtractCentreLine, WithASelectionOnlyTheSelectedAreasAndPencilLinesStaySelected)
{
    Centre c;
    GR_Layer* chosen = c.Bar(50, 250, 100);
    c.Bar(50, 250, 300);
    GR_Layer* pencil = c.AddLayer(GR_Layer::Pencil, {cvt::PencilLine({{400, 50}, {450, 200}},
                                                                     GR_LineStyle::ThickLine, 4, c.t.ink)});
    GR_Contour* contour = chosen->FindContainingContour(GR_Point2d(150, 100));
    ASSERT_NE(contour, nullptr);
    GR_SolidContourData area(contour, chosen);
    ASSERT_TRUE(c.Zone().AddToSelection(c.Access(), &area));
    c.SelectStrokes(*pencil);

    DT_CenterLineExtractor::ExtractCenterLine(c.Context());

    EXPECT_EQ(c.AnyFill(150, 100), 0);
    EXPECT_EQ(c.AnyFill(150, 300), c.red.Value()) << "the other area stays";
    ASSERT_FALSE(c.CentreLayers().empty());
    c.ExpectLinesAlong(50, 250, 100);
    for (GR_Layer* layer : c.CentreLayers())
        for (const GR_StrokeData& s : dtt::StrokesOf(*layer))
            for (const GR_Point2d& p : dtt::Sample({s}, 4))
                EXPECT_LT(p.y, 200.0) << "no centre line in the unselected area";
    ASSERT_EQ(pencil->GetStrokeCount(), 1u);
    EXPECT_TRUE(c.Zone().IsInSelection(pencil->GetStrokes().front())) << "the pencil line stays selected";
    for (GR_Layer* layer : c.CentreLayers())
        EXPECT_NE(c.Zone().FindLayer(*layer), c.Zone().GetLayers().end());
}

TEST(ExtractCentreLine, AnEmptyDrawingOrOneWithoutFillsRecordsNothing)
{
    Centre c;
    const size_t steps = c.t.Undo().GetUndoCount();
    DT_CenterLineExtractor::ExtractCenterLine(c.Context());
    EXPECT_EQ(c.t.Undo().GetUndoCount(), steps);
    c.AddLayer(GR_Layer::Pencil, {cvt::PencilLine({{40, 50}, {90, 60}}, GR_LineStyle::ThickLine, 4, c.t.ink)});
    const auto before = StoredDrawingRecord(*c.drawing);
    DT_CenterLineExtractor::ExtractCenterLine(c.Context());
    EXPECT_EQ(c.t.Undo().GetUndoCount(), steps);
    EXPECT_TRUE(StoredDrawingRecord(*c.drawing) == before);
}

} // namespace
