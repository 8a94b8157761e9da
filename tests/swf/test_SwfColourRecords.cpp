// The SWF export reads drawings in place and gives the palettes what a copy's
// store and load would: the colour records a store writes. Where no stroke
// holds a colour they are found from the lines alone; here they are compared
// with the drawing's own records on a table of drawings.
#include "SwfDriverTestSupport.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "swf/export/FL_ExportDrawing.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

using namespace swfdriver;

namespace {

void Line(GR_VectorDrawingObj& drawing, GR_Layer* layer, double y, const GR_LineStyle& style,
          UT_SharedPtr<GR_Color> fill = UT_SharedPtr<GR_Color>())
{
    CGraphicOps ops;
    GR_DrawingAccess access(&ops);
    access.SetCurrentDrawing(&drawing);
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    GR_StrokeData data;
    data.Append(GR_Point2d(-100, y), true);
    data.Append(GR_Point2d(100, y + 10), true);
    data.SetLineStyle(style);
    data.SetColor(fill, 0);
    access.Insert(data, layer);
    access.EndOperations(true);
}

} // namespace

TEST(SwfColourRecords, LinesAloneGiveTheDrawingsOwnRecords)
{
    SceneBuilder s;
    CM_Palette* second = s.Palettes()->CreateNewPalette(UT_String("Second"), UT_String("s"));
    const CM_ColorId_t a = s.Colour(CM_Rgba(10, 20, 30, 255))->GetColorId();
    const CM_ColorId_t b = rt::AddColour(second, CM_Rgba(200, 0, 0, 255))->GetColorId();
    const CM_ColorId_t missing = UT_Id::FromInt64(777777);
    const auto line = [](GR_LineStyle::LineType type, CM_ColorId_t id) { return GR_LineStyle(type, id, 4.0f, true); };
    struct Case {
        const char* what;
        std::vector<std::vector<GR_LineStyle>> layers;
        bool filled;
    };
    const std::vector<Case> cases = {
        {"no strokes", {{}}, false},
        {"one colour", {{line(GR_LineStyle::ThickLine, a), line(GR_LineStyle::ThickLine, a)}}, false},
        {"two palettes over two layers, a thin line, a missing colour, an edge without line",
         {{line(GR_LineStyle::ThickLine, a), line(GR_LineStyle::ThinLine, b)},
          {line(GR_LineStyle::ThickLine, missing), line(GR_LineStyle::NoLine, b)}},
         false},
        {"a filled stroke: the drawing's own records", {{line(GR_LineStyle::ThickLine, a)}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GR_VectorDrawingObj drawing;
        double y = 0;
        for (const auto& styles : c.layers) {
            GR_Layer* layer = rt::AddLayer(drawing);
            for (const GR_LineStyle& style : styles)
                Line(drawing, layer, y += 30, style, c.filled ? GR_Color::CreateWith(b) : UT_SharedPtr<GR_Color>());
        }
        DB_MemFile memory;
        CPersistentStore store(&memory, true);
        store.SetColorContext(s.Palettes(), s.Scene().GetDopeSheetId());
        CM_ColorRecoveryMap want, got;
        drawing.BuildColorRecoveryMap(store, want);
        FL_ExportDrawing::BuildColourRecords(drawing, store, got);
        ASSERT_EQ(got.size(), want.size());
        for (auto g = got.begin(), w = want.begin(); g != got.end(); ++g, ++w) {
            EXPECT_EQ(g->first, w->first);
            EXPECT_EQ(g->second.m_color, w->second.m_color);
            EXPECT_EQ(g->second.m_style, w->second.m_style);
            EXPECT_EQ(g->second.m_paletteName.utf8(), w->second.m_paletteName.utf8());
            EXPECT_EQ(g->second.m_paletteHidden, w->second.m_paletteHidden);
            EXPECT_EQ(g->second.m_styleName.utf8(), w->second.m_styleName.utf8());
        }
        if (!c.layers.front().empty())
            EXPECT_FALSE(want.empty());
    }
}
