// Dense art both ways keeps its output: three frames of 300 pencil strokes
// each (the dense-art benchmark's strokes), exported by the driver, give the
// same file, byte for byte, as when this was recorded; imported back, the
// same drawings (their stored size and their pictures). A faster export or
// import must leave both as they are.
#include "SwfDenseArtScene.h"
#include "SwfDriverTestSupport.h"

#include "document/colour/CM_Texture.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "swf/flaMovie.h"
#include "swf/import/FL_FlashImportCommand.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <QCryptographicHash>
#include <QFile>

#include <random>

using namespace swfdriver;
using swfdense::DenseScene;

namespace {

// A square of side 2·half centred on (x, y) in a layer of its own, its
// inside painted with the fill and edged by the line.
void PaintedSquare(GR_VectorDrawingObj& drawing, double x, double y, double half, UT_SharedPtr<GR_Color> fill,
                   int lineType, CM_ColorId_t line, float thickness)
{
    CGraphicOps ops;
    GR_DrawingAccess access(&ops);
    access.SetCurrentDrawing(&drawing);
    GR_Layer* layer = rt::AddLayer(drawing);
    GR_StrokeData data;
    for (const GR_Point2d& p : std::vector<GR_Point2d>{
             {x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}, {x - half, y - half}})
        data.Append(p, true);
    data.SetLineStyle(GR_LineStyle(GR_LineStyle::LineType(lineType), line, thickness, true));
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(data, layer);
    access.EndOperations(true);
    if (const GR_Contour* face = rt::FaceAt(layer, GR_Point2d(x, y)))
        access.SetContourColor(const_cast<GR_Contour*>(face), fill);
}

QByteArray Sha256(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

} // namespace

TEST(SwfDenseArt, ExportAndImportGiveTheRecordedOutput)
{
    constexpr unsigned kFrames = 3;
    SceneBuilder s;
    DenseScene(s, kFrames);
    auto e = Export(s);
    ASSERT_TRUE(e->written);
    ASSERT_EQ(e->frames.size(), size_t(kFrames));
    QFile file(e->path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(Sha256(bytes).toStdString(), "dbcfb3ea2d81ca357922ea4ee9f670712e4744989baddab56f6866f66db22c8a") << bytes.size() << " bytes";

    SceneBuilder back(2);
    back.Scene().SetCurrentCamera(back.Camera("camera"));
    FL_FlashImport import(UT_String("dense.swf"), back.Scene(), nullptr);
    std::unique_ptr<flaMovie> movie(import.ReadMovie(PL_FileSpec(UT_String(e->path)), nullptr, 0));
    ASSERT_TRUE(movie);
    std::vector<DopeSheetLevelId> levels;
    std::vector<CM_ColorId_t> newPalettes, addedColours;
    UT_String message;
    ASSERT_TRUE(import.BuildLevels(*movie, levels, newPalettes, addedColours, message));
    // Every drawing the import built, as stored, in level and frame order.
    QByteArray stored;
    int drawings = 0;
    for (const DopeSheetLevelId& id : levels)
        if (auto* level = dynamic_cast<AS_VectorGraphicLevelObj*>(back.Scene().GetLevelPtr(id)))
            for (unsigned f = 0; f < kFrames; ++f)
                if (AS_DopeSheetDrawingObj* cell = level->GetDrawing(f))
                    if (auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj())) {
                        DB_MemFile memory;
                        CPersistentStore out(&memory, true);
                        drawing->Store(out);
                        stored += QByteArray(reinterpret_cast<const char*>(memory.GetBuffer()), int(memory.GetLength()));
                        ++drawings;
                    }
    EXPECT_EQ(drawings, int(kFrames));
    // The stored drawings name the colours the import made, whose ids are
    // new on every run: their size is compared, and what they look like.
    EXPECT_EQ(stored.size(), 88302);
    ReferenceFrames frames(back.Scene());
    QByteArray pixels;
    for (unsigned f = 0; f < kFrames; ++f) {
        const QImage frame = frames.Frame(int(f));
        int inked = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                inked += frame.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_GT(inked, 5000) << "the strokes are seen in frame " << f;
        pixels += QByteArray(reinterpret_cast<const char*>(frame.constBits()), int(frame.sizeInBytes()));
    }
    EXPECT_EQ(Sha256(pixels).toStdString(), "edb355f6fe158d3d7d1ff2346fcd13c3cf41c53a904af428b3906242a935d779");
}

TEST(SwfDenseArt, PaintedLayersGiveTheRecordedBytes)
{
    // Overlapping squares in layers of their own (the layer merge has work),
    // gradients, a texture, one fill object on two squares, thick and thin
    // edges, a second frame of the same drawing and one of another.
    SceneBuilder s;
    s.Scene().SetBackgroundColor(VS_RGBA(255, 255, 255, 255));
    s.Scene().SetCurrentCamera(s.Camera("camera"));
    CM_Palette* palette = s.Palettes()->CreateNewPalette(UT_String("Ramps"), UT_String("s"));
    const CM_Rgba blue(0, 40, 220, 255), black(10, 10, 10, 255);
    CM_Color* linear = rt::AddColour(palette, CM_Rgba(250, 220, 0, 255), CM_Color::LinearGradient, &blue);
    CM_Color* radial = rt::AddColour(palette, CM_Rgba(255, 255, 255, 255), CM_Color::RadialGradient, &black);
    QImage image(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, qRgb(40 + x * 24, 150, 40 + y * 24));
    auto* texture = new CM_Texture(palette->GetCurrentStyleId(), UT_String("Weave"), image, true, 9101);
    palette->AddColor(texture);
    const CM_ColorId_t ink = s.Colour(CM_Rgba(120, 0, 90, 255))->GetColorId();
    const UT_SharedPtr<GR_Color> green = GR_Color::CreateWith(s.Colour(CM_Rgba(0, 150, 60, 255))->GetColorId());
    const auto gradient = [](const CM_Color* c, double scale, double x, double y) {
        GR_Matrix2x3 m = GR_Matrix2x3::CreateScale(GR_Vector2d(scale, scale));
        m.e = x, m.f = y;
        return GR_Color::CreateWith(c->GetColorId(), m);
    };
    auto* first = new GR_VectorDrawingObj;
    PaintedSquare(*first, -1000, 400, 600, gradient(linear, 1000, -1000, 400), GR_LineStyle::ThinLine, ink, 1.0f);
    PaintedSquare(*first, -500, 200, 500, green, GR_LineStyle::ThickLine, ink, 10.0f);
    PaintedSquare(*first, 900, 400, 500, gradient(radial, 500, 900, 400), GR_LineStyle::ThinLine, ink, 1.0f);
    PaintedSquare(*first, 1300, -300, 400, green, GR_LineStyle::ThickLine, ink, 6.0f);
    PaintedSquare(*first, 0, -700, 500,
                  GR_Color::CreateWith(texture->GetColorId(), GR_Matrix2x3::CreateScale(GR_Vector2d(60, 60))),
                  GR_LineStyle::ThickLine, ink, 12.0f);
    AS_VectorGraphicLevelObj* level = LevelOf(s, "art", first, 0, 0, 2);
    auto* second = new GR_VectorDrawingObj;
    PaintedSquare(*second, 200, 100, 700, green, GR_LineStyle::ThinLine, ink, 1.0f);
    PaintedSquare(*second, 600, 500, 400, gradient(linear, 800, 600, 500), GR_LineStyle::ThickLine, ink, 8.0f);
    const DopeSheetDrawingId id = level->CreateDrawing();
    level->GetDrawing(id)->SetDrawingObj(second);
    level->SetCellDrawingId(id, 2, 1);
    auto e = Export(s);
    ASSERT_TRUE(e->written);
    ASSERT_EQ(e->frames.size(), size_t(3));
    QFile file(e->path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(Sha256(bytes).toStdString(), "1cb172ec067628d92eea82e878794b1280e1dc0c2f7d52a57ccd0d50df099ec6") << bytes.size() << " bytes";
}
