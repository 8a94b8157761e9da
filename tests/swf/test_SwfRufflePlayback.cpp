// Exported movies played by an independent SWF player: Ruffle, in headless
// Chromium, from a page served on 127.0.0.1 (tests/swf/node/ruffle_frames.mjs),
// each chosen frame against the frame renderer's picture of the same scene
// frame. Shapes with gradients and a texture, text, a bitmap, a moving peg,
// a media link played as a sprite and the preloader; plain and compressed.
#include "SwfDriverTestSupport.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_VZTBitmap.h"
#include "document/colour/CM_Texture.h"
#include "motion/AS_CommonPegLevel.h"
#include "motion/C3DFunction.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <functional>

using namespace swfdriver;

namespace {

// A pixel differs when one of its channels is more than 8 % of full scale
// away; a frame agrees when at most 1.5 % of its pixels differ.
constexpr int kFuzz = 20; // 8 % of 255, rounded down
constexpr double kMostDiffering = 0.015;

double DifferingShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    long long differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            differing += d > kFuzz;
        }
    return double(differing) / (double(a.width()) * a.height());
}

QString PlayerFolder() { return QStringLiteral(VZ_SWF_PLAYER_DIR); }

// The movie's root frames (counted from 1) as Ruffle shows them; empty
// images, with the failure recorded, when the player cannot show them.
std::map<int, QImage> RuffleFrames(const Exported& e, const std::vector<int>& frames)
{
    const QString out = e.folder.filePath("ruffle");
    QDir().mkpath(out);
    QStringList arguments = {QString(VZ_SOURCE_ROOT) + "/tests/swf/node/ruffle_frames.mjs", PlayerFolder(), e.path,
                             out};
    for (const int f : frames)
        arguments << QString::number(f);
    // The script bounds each frame itself and closes its browser.
    QProcess node;
    node.start("node", arguments);
    EXPECT_TRUE(node.waitForStarted(30000));
    node.waitForFinished(-1);
    const int exitCode = node.exitStatus() == QProcess::NormalExit ? node.exitCode() : -1;
    EXPECT_EQ(exitCode, 0) << "Ruffle said:\n"
                           << node.readAllStandardError().toStdString() << node.readAllStandardOutput().toStdString();
    std::map<int, QImage> images;
    for (const int f : frames)
        images[f] = QImage(out + QString("/frame%1.png").arg(f)).convertToFormat(QImage::Format_RGB32);
    return images;
}

// A square of side 2·half centred on (x, y), painted with the fill.
void PaintedSquare(GR_VectorDrawingObj& drawing, double x, double y, double half, UT_SharedPtr<GR_Color> fill,
                   int lineType = GR_LineStyle::ThinLine, long long lineColour = 0, float thickness = 1.0f)
{
    CGraphicOps ops;
    GR_DrawingAccess access(&ops);
    access.SetCurrentDrawing(&drawing);
    GR_Layer* layer = rt::AddLayer(drawing);
    GR_StrokeData data;
    for (const GR_Point2d& p : std::vector<GR_Point2d>{
             {x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}, {x - half, y - half}})
        data.Append(p, true);
    data.SetLineStyle(GR_LineStyle(GR_LineStyle::LineType(lineType), CM_ColorId_t(lineColour), thickness, true));
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    access.Insert(data, layer);
    access.EndOperations(true);
    if (const GR_Contour* face = rt::FaceAt(layer, GR_Point2d(x, y)))
        access.SetContourColor(const_cast<GR_Contour*>(face), fill);
}

UT_SharedPtr<GR_Color> Paint(const CM_Color* colour, double scale = 1.0, double x = 0, double y = 0)
{
    GR_Matrix2x3 m = GR_Matrix2x3::CreateScale(GR_Vector2d(scale, scale));
    m.e = x;
    m.f = y;
    return GR_Color::CreateWith(colour->GetColorId(), m);
}

void GradientsAndTexture(SceneBuilder& s, st::MediaDrop&)
{
    CM_Palette* palette = s.Palettes()->CreateNewPalette(UT_String("Ramps"), UT_String("s"));
    const CM_Rgba yellow(250, 220, 0, 255), blue(0, 40, 220, 255), black(10, 10, 10, 255);
    CM_Color* linear = rt::AddColour(palette, yellow, CM_Color::LinearGradient, &blue);
    CM_Color* radial = rt::AddColour(palette, CM_Rgba(255, 255, 255, 255), CM_Color::RadialGradient, &black);
    QImage image(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgb(40 + x * 12, 150, 40 + y * 12));
    auto* texture = new CM_Texture(palette->GetCurrentStyleId(), UT_String("Weave"), image, true, 9001);
    palette->AddColor(texture);
    CM_Color* ink = s.Colour(CM_Rgba(120, 0, 90, 255));
    auto* drawing = new GR_VectorDrawingObj;
    PaintedSquare(*drawing, -1200, 500, 500, Paint(linear, 1000, -1200, 500));
    PaintedSquare(*drawing, 1200, 500, 500, Paint(radial, 500, 1200, 500));
    PaintedSquare(*drawing, 0, -700, 500,
                  GR_Color::CreateWith(texture->GetColorId(), GR_Matrix2x3::CreateScale(GR_Vector2d(60, 60))), 4,
                  ink->GetColorId().Value(), 12.0f);
    LevelOf(s, "art", drawing, 0, 0, 1);
}

void TextOverArt(SceneBuilder& s, st::MediaDrop&)
{
    s.Drawing("under", 0, 0, 0, 0, CM_Rgba(230, 200, 160, 255), 900, 1);
    auto* drawing = new GR_VectorDrawingObj;
    PaintedSquare(*drawing, 0, -600, 300, Paint(s.Colour(CM_Rgba(0, 120, 60, 255))));
    ASSERT_TRUE(AddText(*drawing, "Vorl AV", s.Colour(CM_Rgba(30, 30, 140, 255)), 96))
        << "DejaVu Sans (fonts-dejavu-core) is needed";
    LevelOf(s, "words", drawing, -800, 200, 1);
}

// Six frames: a bitmap, a still drawing, one that changes on frame 3, and a
// drawing on a peg moving from the centre to (1200, 600).
void BitmapAndPeg(SceneBuilder& s, st::MediaDrop&)
{
    auto picture = std::make_unique<BM_PixelMap<BM_PixelRgb24>>(96, 64);
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 96; ++x)
            picture->SetPixelAt(x, y, BM_PixelRgb24{static_cast<unsigned char>(x * 2), 90,
                                                    static_cast<unsigned char>(y * 3)});
    auto* bitmap = AS_BitmapLevelObj::BuildLevel(UT_String("photo"), DopeSheetLevelId(500));
    const DopeSheetDrawingId photo = bitmap->CreateDrawing();
    bitmap->GetDrawing(photo)->SetDrawingObj(new GR_BitmapDrawingObj(new BM_VZTBitmap(picture.release())));
    bitmap->SetCellDrawingId(photo, 0, 6);
    bitmap->SetOffsetEW(-900);
    bitmap->SetOffsetNS(500);
    s.Scene().AddLevel(bitmap, false);
    s.Drawing("still", 700, -400, 0, 0, CM_Rgba(0, 0, 200, 255), 250, 6);
    AS_VectorGraphicLevelObj* changing = s.Drawing("changing", -700, -500, 0, 0, CM_Rgba(0, 160, 0, 255), 200, 3);
    CGraphicOps ops;
    const DopeSheetDrawingId big = changing->CreateDrawing();
    auto* drawing = new GR_VectorDrawingObj;
    rt::AddPaintedSquare(*drawing, 400, s.Colour(CM_Rgba(0, 160, 0, 255)), ops);
    changing->GetDrawing(big)->SetDrawingObj(drawing);
    changing->SetCellDrawingId(big, 3, 3);
    AS_PegLevelObj* peg = s.Peg("mover");
    s.Parent(s.Drawing("moved", 0, 0, 0, 0, CM_Rgba(220, 30, 30, 255), 300, 6), peg);
    double end = 9;
    peg->GetPegCommon()->GetPegMotionPath()->MovePoint(1, C3DPoint(1200, 600, 0), end);
}

// A media shown in two runs, so exported as one sprite sent to its frame
// where each run starts and playing on by itself within it.
void SpriteClip(SceneBuilder& s, st::MediaDrop& drop)
{
    AS_MediaObj* media = drop.Media("walk", 2147483000, [](SceneBuilder& m) {
        AS_VectorGraphicLevelObj* walker = m.Drawing("walker", -600, 0, 0, 0, CM_Rgba(0, 0, 200, 255), 250, 4);
        const DopeSheetDrawingId other = walker->CreateDrawing();
        auto* drawing = new GR_VectorDrawingObj;
        PaintedSquare(*drawing, 600, 0, 250, Paint(m.Colour(CM_Rgba(220, 120, 0, 255))));
        walker->GetDrawing(other)->SetDrawingObj(drawing);
        walker->SetCellDrawingId(other, 2, 2);
    });
    AS_MediaLinkLevelObj* link = s.Link("link", nullptr);
    link->SetSequences({AS_MediaSequence(media, 0, 2, 0), AS_MediaSequence(media, 3, 6, 1)});
    s.Drawing("stage", 0, -900, 0, 0, CM_Rgba(120, 120, 120, 255), 300, 6);
}

struct PlaybackCase {
    const char* what;
    std::function<void(SceneBuilder&, st::MediaDrop&)> build;
    Options options;
    size_t frames;
    std::vector<int> chosen; // scene frames, from 0
};

Options With(bool preloader, bool compression)
{
    Options o;
    o.preloader = preloader;
    o.compression = compression;
    return o;
}

} // namespace

// Each chosen frame as Ruffle plays the movie agrees with the frame
// renderer's picture of that scene frame: at most 1.5 % of the pixels
// differ by more than 8 %. Ruffle's errors fail the case.
TEST(RufflePlayback, ExportedMoviesPlayAsTheFrameRendererDrawsThem)
{
    ASSERT_TRUE(QFileInfo::exists(PlayerFolder() + "/ruffle.js"))
        << "the SWF player is installed by scripts/deps.sh into third_party/ruffle and copied by the build";
    const PlaybackCase cases[] = {
        {"gradients, a texture and pencil lines", GradientsAndTexture, {}, 1, {0}},
        {"text over painted art", TextOverArt, {}, 1, {0}},
        {"a bitmap, a drawing changing and a moving peg", BitmapAndPeg, {}, 6, {0, 3, 5}},
        {"a media link played as a sprite", SpriteClip, {}, 6, {1, 2, 4, 5}},
        {"behind the preloader, compressed", BitmapAndPeg, With(true, true), 6, {0, 4}},
    };
    for (const PlaybackCase& c : cases) {
        SCOPED_TRACE(c.what);
        st::MediaDrop drop;
        SceneBuilder s;
        s.Scene().SetBackgroundColor(VS_RGBA(255, 255, 255, 255));
        c.build(s, drop);
        if (HasFatalFailure())
            return;
        auto e = Export(s, c.options);
        ASSERT_TRUE(e->written);
        const int first = e->driver->GetFirstBodyFrame();
        ASSERT_EQ(e->frames.size(), c.frames + size_t(first));
        std::vector<int> movieFrames;
        for (const int f : c.chosen)
            movieFrames.push_back(first + f + 1);
        const std::map<int, QImage> shown = RuffleFrames(*e, movieFrames);
        ReferenceFrames reference(s.Scene());
        for (const int f : c.chosen) {
            const QImage expected = reference.Frame(f);
            const QImage& played = shown.at(first + f + 1);
            const double share = DifferingShare(played, expected);
            EXPECT_LE(share, kMostDiffering) << "scene frame " << f << ": " << share * 100 << " % differ, kept in "
                                             << e->folder.path().toStdString();
            if (!(share <= kMostDiffering)) {
                e->folder.setAutoRemove(false);
                expected.save(e->folder.filePath(QString("reference%1.png").arg(f)));
            }
        }
    }
}

// The comparison tells frames apart: the moving peg's last frame as Ruffle
// shows it is far from the renderer's first frame, and from its own.
TEST(RufflePlayback, TheWrongFrameFailsTheComparison)
{
    ASSERT_TRUE(QFileInfo::exists(PlayerFolder() + "/ruffle.js")) << "the SWF player is installed by scripts/deps.sh";
    st::MediaDrop drop;
    SceneBuilder s;
    s.Scene().SetBackgroundColor(VS_RGBA(255, 255, 255, 255));
    BitmapAndPeg(s, drop);
    auto e = Export(s);
    ASSERT_TRUE(e->written);
    const std::map<int, QImage> shown = RuffleFrames(*e, {6});
    ReferenceFrames reference(s.Scene());
    EXPECT_LE(DifferingShare(shown.at(6), reference.Frame(5)), kMostDiffering);
    EXPECT_GT(DifferingShare(shown.at(6), reference.Frame(0)), kMostDiffering);
    EXPECT_GT(DifferingShare(shown.at(6), reference.Frame(2)), kMostDiffering);
}
