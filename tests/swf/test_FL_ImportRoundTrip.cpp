// Export, then import: a reference scene written with the palette tag and
// read back into a new scene renders, frame by frame, like the original
// through the same camera, and its drawings use the original colour ids.
#include "SwfDriverTestSupport.h"

#include "document/colour/CM_PaletteList.h"
#include "motion/AS_CommonPegLevel.h"
#include "motion/C3DFunction.h"
#include "swf/flaMovie.h"
#include "swf/import/FL_FlashImportCommand.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <memory>
#include <vector>

using namespace swfdriver;

namespace {

// The vector drawings the scene's drawing elements show in frames 0..frames-1.
std::vector<GR_VectorDrawingObj*> Drawings(CDopeSheetObj& scene, int frames)
{
    std::vector<GR_VectorDrawingObj*> out;
    for (const auto& entry : scene.GetLevelList()) {
        auto* level = dynamic_cast<AS_VectorGraphicLevelObj*>(entry.m_level);
        if (!level || entry.m_deleted)
            continue;
        for (int f = 0; f < frames; ++f)
            if (AS_DopeSheetDrawingObj* cell = level->GetDrawing(unsigned(f)))
                if (auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj()))
                    out.push_back(drawing);
    }
    return out;
}

} // namespace

TEST(FlashRoundTrip, ExportedSceneImportedIntoANewSceneLooksLikeTheOriginal)
{
    constexpr int kFrames = 4;
    SceneBuilder original;
    original.Scene().SetBackgroundColor(VS_RGBA(255, 255, 255, 255));
    AS_CameraLevelObj* camera = original.Camera("camera");
    original.Scene().SetCurrentCamera(camera);
    original.Drawing("still", 900, -500, 0, 0, CM_Rgba(0, 0, 200, 255), 350, kFrames);
    original.Drawing("back", -1100, 600, 0, 0, CM_Rgba(0, 160, 60, 255), 500, kFrames);
    AS_PegLevelObj* peg = original.Peg("mover");
    original.Parent(original.Drawing("moved", -300, 0, 0, 0, CM_Rgba(220, 30, 30, 255), 300, kFrames), peg);
    double end = kFrames - 1;
    peg->GetPegCommon()->GetPegMotionPath()->MovePoint(1, C3DPoint(1200, -600, 0), end);
    const std::vector<const CM_Color*> colours = {original.Colour(CM_Rgba(0, 0, 200, 255)),
                                                  original.Colour(CM_Rgba(0, 160, 60, 255)),
                                                  original.Colour(CM_Rgba(220, 30, 30, 255))};

    Options options;
    options.paletteTag = true;
    auto exported = Export(original, options);
    ASSERT_TRUE(exported->written);
    ASSERT_EQ(exported->frames.size(), size_t(kFrames));

    // A new scene with palettes of its own, seen through the same camera.
    SceneBuilder imported(2);
    imported.Scene().SetBackgroundColor(VS_RGBA(255, 255, 255, 255));
    AS_CameraLevelObj* same = imported.Camera("camera");
    imported.Scene().SetCurrentCamera(same);
    FL_FlashImport import(UT_String("movie.swf"), imported.Scene(), nullptr);
    std::unique_ptr<flaMovie> movie(import.ReadMovie(PL_FileSpec(UT_String(exported->path)), nullptr, 0));
    ASSERT_TRUE(movie);
    std::vector<DopeSheetLevelId> levels;
    std::vector<CM_ColorId_t> newPalettes, addedColours;
    UT_String message;
    ASSERT_TRUE(import.BuildLevels(*movie, levels, newPalettes, addedColours, message));
    EXPECT_FALSE(levels.empty());
    EXPECT_TRUE(message.empty()) << message.utf8();

    ReferenceFrames before(original.Scene()), after(imported.Scene());
    // The threshold tells things apart here: an empty picture, or the first
    // frame where the peg has moved, falls well below it.
    QImage blank(int(kW), int(kH), QImage::Format_RGB32);
    blank.fill(Qt::white);
    const QImage first = before.Frame(0), last = before.Frame(kFrames - 1);
    EXPECT_LT(Psnr(blank, first), 28.0);
    EXPECT_LT(Psnr(first, last), 28.0);
    for (int f = 0; f < kFrames; ++f) {
        const QImage expected = before.Frame(f), got = after.Frame(f);
        const double psnr = Psnr(got, expected);
        EXPECT_GT(psnr, 28.0) << "frame " << f << ": PSNR " << psnr << " dB";
        if (!(psnr > 28.0)) {
            exported->folder.setAutoRemove(false);
            expected.save(exported->folder.filePath(QString("original%1.png").arg(f)));
            got.save(exported->folder.filePath(QString("imported%1.png").arg(f)));
            ADD_FAILURE() << "pictures kept in " << exported->folder.path().toStdString();
        }
    }

    // The colours came back under their own ids, and the drawings use them.
    const std::vector<GR_VectorDrawingObj*> drawings = Drawings(imported.Scene(), kFrames);
    for (const CM_Color* colour : colours) {
        SCOPED_TRACE(colour->GetColorId().Value());
        const auto* back = dynamic_cast<const CM_Color*>(
            imported.Palettes()->GetColor(imported.Scene().GetDopeSheetId(), colour->GetColorId()).m_color);
        ASSERT_NE(back, nullptr) << "no colour of the original id";
        EXPECT_EQ(back->GetName().utf8(), colour->GetName().utf8());
        bool used = false;
        for (GR_VectorDrawingObj* drawing : drawings)
            used = used || drawing->IsColorUsed(colour->GetColorId());
        EXPECT_TRUE(used);
    }
}
