// Drawings the SWF optimiser can read where they are skip the copy it used to
// rewrite: the merge fills an empty drawing instead. Every layout here is
// exported twice, each time from a scene built afresh, once through the copy
// (the reference) and once read in place: the movies must be the same bytes
// and the palettes left the same.
#include "SwfDriverTestSupport.h"
#include "SwfPaintedArt.h"

#include "document/colour/CM_Texture.h"
#include "swf/FL_DrawingOptimizer.h"
#include "swf/export/FL_ExportDrawing.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <QFile>

#include <functional>
#include <random>

using namespace swfdriver;

namespace {

using swfart::Points;
using swfart::Square;
using swfart::Strokes;

std::vector<Points> Jittered(unsigned seed, int columns, int rows)
{
    std::mt19937 rng(seed);
    const auto unit = [&] { return double(rng() >> 8) / double(1u << 24); };
    std::vector<Points> out;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            double x = -2500.0 + (c + 0.2 + 0.2 * unit()) * 250.0, y = -1875.0 + (r + 0.2 + 0.2 * unit()) * 250.0;
            Points p{{x, y}};
            for (int k = 0; k < 3; ++k) {
                x += 30.0 + 20.0 * unit();
                y += 50.0 * (unit() - 0.5);
                p.push_back({x, y});
            }
            out.push_back(p);
        }
    return out;
}

struct Layout {
    const char* what;
    // Builds the scene; every drawing it makes goes into made.
    std::function<void(SceneBuilder&, std::vector<GR_VectorDrawingObj*>& made)> build;
    bool inPlace; // the optimiser reads every drawing where it is
};

} // namespace

TEST(SwfExportInPlace, ReadingInPlaceWritesTheBytesOfTheCopy)
{
    // A thick edge in an ink of the palettes.
    const auto thickIn = [](SceneBuilder& s) {
        return GR_LineStyle(GR_LineStyle::ThickLine, s.Colour(CM_Rgba(20, 20, 20, 255))->GetColorId(), 6.0f, true);
    };
    std::vector<Layout> layouts = {
        {"dense short strokes, two frames",
         [](SceneBuilder& s, std::vector<GR_VectorDrawingObj*>& made) {
             const CM_ColorId_t ink = s.Colour(CM_Rgba(30, 30, 160, 255))->GetColorId();
             const GR_LineStyle style(GR_LineStyle::ThickLine, ink, 4.0f, true);
             auto* a = new GR_VectorDrawingObj;
             made.push_back(a);
             Strokes(*a, Jittered(7, 20, 15), style);
             AS_VectorGraphicLevelObj* level = LevelOf(s, "dense", a, 0, 0, 1);
             auto* b = new GR_VectorDrawingObj;
             made.push_back(b);
             Strokes(*b, Jittered(8, 20, 15), style);
             const DopeSheetDrawingId id = level->CreateDrawing();
             level->GetDrawing(id)->SetDrawingObj(b);
             level->SetCellDrawingId(id, 1, 1);
         },
         true},
        {"strokes crossing in one layer, a repeated stroke, a closed one, curves",
         [](SceneBuilder& s, std::vector<GR_VectorDrawingObj*>& made) {
             const CM_ColorId_t ink = s.Colour(CM_Rgba(200, 30, 30, 255))->GetColorId();
             const GR_LineStyle style(GR_LineStyle::ThickLine, ink, 5.0f, true);
             std::vector<Points> paths;
             for (int k = 0; k < 6; ++k) {
                 paths.push_back({{-1500.0 + 500 * k, -1200}, {-1400.0 + 500 * k, 1200}});
                 paths.push_back({{-1800, -1000.0 + 400 * k}, {1800, -900.0 + 400 * k}});
             }
             paths.push_back({{-1800, -1000}, {1800, -900}});
             paths.push_back({{-300, -300}, {300, -300}, {300, 300}, {-300, 300}, {-300, -300}});
             auto* d = new GR_VectorDrawingObj;
             made.push_back(d);
             Strokes(*d, paths, style);
             Strokes(*d, {{{-2000, 1500}, {-1000, 2500}, {0, 500}, {1000, 1500}}, {{-2000, 1400}, {-900, 2200}, {100, 300}, {1200, 1800}}},
                     style, true);
             LevelOf(s, "crossing", d, 0, 0, 2);
         },
         true},
        {"painted squares over each other in five layers, one fill object twice, gradients, a texture",
         [thickIn](SceneBuilder& s, std::vector<GR_VectorDrawingObj*>& made) {
             const GR_LineStyle thick = thickIn(s);
             CM_Palette* palette = s.Palettes()->CreateNewPalette(UT_String("Ramps"), UT_String("s"));
             const CM_Rgba blue(0, 40, 220, 255), black(10, 10, 10, 255);
             CM_Color* linear = rt::AddColour(palette, CM_Rgba(250, 220, 0, 255), CM_Color::LinearGradient, &blue);
             CM_Color* radial = rt::AddColour(palette, CM_Rgba(255, 255, 255, 255), CM_Color::RadialGradient, &black);
             QImage image(8, 8, QImage::Format_RGB32);
             for (int y = 0; y < 8; ++y)
                 for (int x = 0; x < 8; ++x)
                     image.setPixel(x, y, qRgb(40 + x * 24, 150, 40 + y * 24));
             auto* texture = new CM_Texture(palette->GetCurrentStyleId(), UT_String("Weave"), image, true, 9102);
             palette->AddColor(texture);
             const CM_ColorId_t ink = s.Colour(CM_Rgba(120, 0, 90, 255))->GetColorId();
             GR_LineStyle edge = thick;
             edge.SetColorID(ink);
             edge.SetThickness(8.0f);
             const UT_SharedPtr<GR_Color> green = GR_Color::CreateWith(s.Colour(CM_Rgba(0, 150, 60, 255))->GetColorId());
             const auto gradient = [](const CM_Color* c, double scale, double x, double y) {
                 GR_Matrix2x3 m = GR_Matrix2x3::CreateScale(GR_Vector2d(scale, scale));
                 m.e = x, m.f = y;
                 return GR_Color::CreateWith(c->GetColorId(), m);
             };
             auto* d = new GR_VectorDrawingObj;
             made.push_back(d);
             Square(*d, -1000, 400, 600, gradient(linear, 1000, -1000, 400), edge);
             Square(*d, -500, 200, 500, green, edge);
             Square(*d, 900, 400, 500, gradient(radial, 500, 900, 400), edge);
             Square(*d, 1300, -300, 400, green, edge);
             Square(*d, 0, -700, 500,
                    GR_Color::CreateWith(texture->GetColorId(), GR_Matrix2x3::CreateScale(GR_Vector2d(60, 60))), edge);
             LevelOf(s, "painted", d, 0, 0, 2);
         },
         true},
        {"far apart layers share a merged layer; lines of two inks crossing painted squares; an unpainted square",
         [thickIn](SceneBuilder& s, std::vector<GR_VectorDrawingObj*>& made) {
             const GR_LineStyle thick = thickIn(s);
             const UT_SharedPtr<GR_Color> red = GR_Color::CreateWith(s.Colour(CM_Rgba(220, 0, 0, 255))->GetColorId());
             auto* d = new GR_VectorDrawingObj;
             made.push_back(d);
             Square(*d, -1500, 0, 300, red, thick);
             GR_LineStyle blue = thick;
             blue.SetColorID(s.Colour(CM_Rgba(0, 0, 200, 255))->GetColorId());
             Strokes(*d, {{{-1600, -100}, {1600, 100}}, {{-1600, 100}, {1600, -100}}}, blue);
             Square(*d, 1500, 0, 300, red, thick);
             Strokes(*d, {{{1400, -100}, {1600, 100}}}, thick);
             Square(*d, -1500, 1200, 300, UT_SharedPtr<GR_Color>(), thick);
             LevelOf(s, "apart", d, 0, 0, 1);
         },
         true},
        {"a matte: its layers merged into one",
         [thickIn](SceneBuilder& s, std::vector<GR_VectorDrawingObj*>& made) {
             const GR_LineStyle thick = thickIn(s);
             AS_EffectLevel* clip = s.Effect("clip", new FX_ClipEffect);
             AS_ParamGroupLevel* group = s.Param("matte group");
             s.Parent(group, clip);
             const UT_SharedPtr<GR_Color> black = GR_Color::CreateWith(s.Colour(CM_Rgba(0, 0, 0, 255))->GetColorId());
             auto* d = new GR_VectorDrawingObj;
             made.push_back(d);
             Square(*d, -200, 0, 400, black, thick);
             Square(*d, 200, 100, 300, black, thick);
             AS_VectorGraphicLevelObj* matte = LevelOf(s, "matte", d, 0, 0, 2);
             s.Parent(matte, group);
             s.Parent(s.Drawing("clipped", -50, 0), clip);
         },
         true},
        {"a thin line: copied",
         [thickIn](SceneBuilder& s, std::vector<GR_VectorDrawingObj*>& made) {
             const CM_ColorId_t ink = s.Colour(CM_Rgba(0, 90, 0, 255))->GetColorId();
             auto* d = new GR_VectorDrawingObj;
             made.push_back(d);
             Square(*d, 0, 0, 400, GR_Color::CreateWith(ink), thickIn(s));
             Strokes(*d, {{{-500, -500}, {500, 500}}, {{-500, 500}, {500, -500}}},
                     GR_LineStyle(GR_LineStyle::ThinLine, ink, 1.0f, true));
             LevelOf(s, "thin", d, 0, 0, 1);
         },
         false},
    };
    layouts.push_back({"lines of colour 0 (no colour once loaded): copied",
                       [](SceneBuilder& s, std::vector<GR_VectorDrawingObj*>& made) {
                           const UT_SharedPtr<GR_Color> red =
                               GR_Color::CreateWith(s.Colour(CM_Rgba(220, 0, 0, 255))->GetColorId());
                           const GR_LineStyle uncoloured(GR_LineStyle::ThickLine, CM_ColorId_t(0), 6.0f, true);
                           auto* d = new GR_VectorDrawingObj;
                           made.push_back(d);
                           Square(*d, -1500, 0, 300, red, uncoloured);
                           Strokes(*d, {{{-1600, -100}, {1600, 100}}, {{-1600, 100}, {1600, -100}}}, uncoloured);
                           LevelOf(s, "uncoloured", d, 0, 0, 1);
                       },
                       false});
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        QByteArray bytes[2];
        std::string palettes[2];
        for (int inPlace = 0; inPlace < 2; ++inPlace) {
            SceneBuilder s;
            s.Scene().SetBackgroundColor(VS_RGBA(255, 255, 255, 255));
            s.Scene().SetCurrentCamera(s.Camera("camera"));
            std::vector<GR_VectorDrawingObj*> made;
            layout.build(s, made);
            ASSERT_FALSE(made.empty());
            for (const GR_VectorDrawingObj* d : made)
                EXPECT_EQ(FL_DrawingOptimizer::CanReadInPlace(*d), layout.inPlace);
            FL_ExportDrawing::SetReadInPlace(inPlace == 1);
            auto e = Export(s, Options{});
            FL_ExportDrawing::SetReadInPlace(true);
            ASSERT_TRUE(e->written);
            QFile file(e->path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            bytes[inPlace] = file.readAll();
            palettes[inPlace] = PaletteSummary(*s.Palettes());
        }
        EXPECT_GT(bytes[0].size(), 60);
        EXPECT_TRUE(bytes[0] == bytes[1]) << bytes[0].size() << " and " << bytes[1].size() << " bytes";
        EXPECT_EQ(palettes[0], palettes[1]);
    }
}
