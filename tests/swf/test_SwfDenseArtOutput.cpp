// Dense art both ways keeps its output: three frames of 300 pencil strokes
// each (the dense-art benchmark's strokes), exported by the driver, give the
// same file, byte for byte, as when this was recorded; imported back, the
// same drawings (their stored size and their pictures). A faster export or
// import must leave both as they are.
#include "SwfDriverTestSupport.h"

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

namespace {

using Polyline = std::vector<std::pair<double, double>>;

// As bench/bench_swfdense.cpp draws them: 20 x 15 short strokes of four
// points on a jittered grid, from raw generator words.
std::vector<Polyline> Strokes(unsigned frame)
{
    std::mt19937 rng(1234u + frame);
    const auto unit = [&] { return double(rng() >> 8) / double(1u << 24); };
    std::vector<Polyline> strokes;
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 20; ++c) {
            double x = -2500.0 + (c + 0.2 + 0.2 * unit()) * 250.0, y = -1875.0 + (r + 0.2 + 0.2 * unit()) * 250.0;
            Polyline p{{x, y}};
            for (int k = 0; k < 3; ++k) {
                x += 30.0 + 20.0 * unit();
                y += 50.0 * (unit() - 0.5);
                p.push_back({x, y});
            }
            strokes.push_back(p);
        }
    return strokes;
}

void DenseScene(SceneBuilder& s, unsigned frames)
{
    s.Scene().SetBackgroundColor(VS_RGBA(255, 255, 255, 255));
    s.Scene().SetCurrentCamera(s.Camera("camera"));
    AS_VectorGraphicLevelObj* level = s.Drawing("art", 0, 0, 0, 0, CM_Rgba(20, 20, 20, 255), 10, 1);
    const CM_ColorId_t ink = s.Colour(CM_Rgba(30, 30, 160, 255))->GetColorId();
    CGraphicOps ops;
    for (unsigned f = 0; f < frames; ++f) {
        const DopeSheetDrawingId id = f == 0 ? level->GetCellDrawingId(0) : level->CreateDrawing();
        auto* drawing = new GR_VectorDrawingObj;
        GR_DrawingAccess access(&ops);
        access.SetCurrentDrawing(drawing);
        auto* layer = new GR_Layer(drawing, GR_Layer::General);
        drawing->InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        for (const Polyline& p : Strokes(f)) {
            GR_StrokeData data;
            for (const auto& [x, y] : p)
                data.Append(GR_Point2d(x, y), true);
            data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, ink, 4.0f, true));
            access.Insert(data, layer);
        }
        access.EndOperations(true);
        level->GetDrawing(id)->SetDrawingObj(drawing);
        level->SetCellDrawingId(id, f, 1);
    }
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
