// The movie exporter with the movie-export component of this library: a
// project with three drawings, the third held for three frames, written as
// a movie and read back: one picture per frame, in order, each drawing its
// own picture and a held drawing the same picture each frame.

#include "render/SceneTestSupport.h"

#include "core/base/UT_Progress.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "document/project/CAnimationSetObj.h"
#include "export/EX_QuickTimeExporter.h"
#include "media/MMX_ExportFrames.h"
#include "media/MMX_Movie.h"
#include "support/TempDir.h"

#include "canvas/software/SR_BitMapCanvas.h"
#include "render/frame/SR_BitMapRenderer.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Records the messages the exporter shows.
class Messages : public UT_MessageHandler {
public:
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
                   const UT_String&) override
    {
        // The type's number goes in front of the text, so one string checks both: "1 Unknown
        // error" is a message of type 1.
        shown.push_back(std::to_string(int(type)) + " " + text.utf8());
        return 1;
    }
    std::vector<std::string> shown;
};

// Counts steps and cancels after a number of them.
class Progress : public UT_Progress {
public:
    // The default of -1 turns cancelling off, since Cancelled first asks for a limit of zero or
    // more. A limit of 0 would report a cancel before any position is set.
    explicit Progress(int cancelAfter = -1) : m_cancelAfter(cancelAfter) {}
    void SetRange(unsigned lower, unsigned upper, unsigned step) override
    {
        m_lower = lower;
        m_upper = upper;
        m_step = step;
    }
    unsigned GetLower() const override { return m_lower; }
    unsigned GetUpper() const override { return m_upper; }
    unsigned GetStep() const override { return m_step; }
    void NextStep() override {}
    // With a limit of 2 this turns true at the second SetPos and stays true, because the count
    // never goes down.
    bool Cancelled() const override { return m_cancelAfter >= 0 && positions >= m_cancelAfter; }
    void SetPos(unsigned pos) override
    {
        // Counts calls, not distinct values: setting the same position twice adds two.
        ++positions;
        m_pos = pos;
    }
    unsigned GetPos() const override { return m_pos; }
    void PeekAndPump() override { ++pumps; }
    void SetMsg(const UT_String&) override {}
    void setCaption(const UT_String&) override {}
    void Show() override {}
    void Hide() override {}

    int positions = 0;
    int pumps = 0;

private:
    int m_cancelAfter;
    unsigned m_lower = 0, m_upper = 0, m_step = 0, m_pos = 0;
};

// One scene whose element shows drawing 1 on frame 1, drawing 2 on frame 2
// and drawing 3 on frames 3 to 5: squares of growing size.
class ThreeDrawings {
public:
    // The scene needs its id before the builder is made, because the builder is given that id
    // along with the scene. The rate of 12 and the size of 160 x 120 set here are the values the
    // tests later expect in the export settings and in the movie.
    ThreeDrawings()
    {
        project.SettingsChanged(12, 160, 120);
        auto* scene = new CDopeSheetObj;
        scene->Initialize(project.GetNextDopeSheetId(), UT_String("S"), &palettes);
        builder = std::make_unique<st::SceneBuilder>(scene->GetDopeSheetId(), scene, &palettes);
        AS_VectorGraphicLevelObj* level = builder->Drawing("A", 0, 0, 0, 0, CM_Rgba(200, 40, 40, 255), 40, 1);
        CM_Color* colour = builder->Colour(CM_Rgba(200, 40, 40, 255));
        const double halves[] = {120, 200};
        unsigned frame = 1;
        // The level already has its first drawing from the builder, with 40 where these have 120
        // and 200. Cell positions count from zero: 120 goes to position 1 for one frame and 200 to
        // position 2 for three, so the animation is 1 + 1 + 3 = 5 frames long.
        for (double half : halves) {
            const DopeSheetDrawingId id = level->CreateDrawing();
            auto* drawing = new GR_VectorDrawingObj;
            level->GetDrawing(id)->SetDrawingObj(drawing);
            rt::AddPaintedSquare(*drawing, half, colour, ops);
            level->SetCellDrawingId(id, frame, frame == 1 ? 1u : 3u);
            ++frame;
        }
        AS_CameraLevelObj* camera = builder->Camera("camera");
        builder->Scene().SetCurrentCamera(camera);
        project.AddDopeSheet(scene, 1000);
        project.SetCurrentDopeSheet(scene, CAnimationSetObj::ProjectScene);
        CAnimationSetObj::SetOpenProject(&project);
    }
    // The open project is held in static state and points at a member of this object. The
    // destructor body runs before the members are destroyed, so the pointer is cleared while the
    // project still exists.
    ~ThreeDrawings() { CAnimationSetObj::SetOpenProject(nullptr); }

    // Builds a new iterator at each call, so an export and a direct rendering can each walk the
    // frames from the start.
    AS_SceneExportIterator WholeAnimation()
    {
        AS_SceneExportIterator it;
        it.InitIterator(&project, AS_SceneExportIterator::kNoData);
        return it;
    }

    // Members are destroyed in reverse order, so the palettes must stay declared first: the
    // builder and the scene were both given their address.
    CM_PaletteList palettes;
    CAnimationSetObj project;
    std::unique_ptr<st::SceneBuilder> builder;
    CGraphicOps ops;
};

// The colours must match exactly, but alpha is forced to opaque on both sides, so a picture that
// carries alpha can equal one that does not. The size check comes first because b is read at a's
// coordinates.
bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) | 0xFF000000u) != (b.pixel(x, y) | 0xFF000000u))
                return false;
    return true;
}

// Measures how large the painted square is. Its colour (200, 40, 40) passes all three limits,
// while white fails on green and blue and black fails on red.
int RedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90;
        }
    return n;
}

} // namespace

TEST(MovieExport, EveryFrameOfTheAnimationBecomesOnePictureInOrder)
{
    ThreeDrawings p;
    TestTempDir tmp;
    const PL_FileSpec file(UT_String(tmp.file("preview.mov").c_str()));
    {
        // The inner block ends the QFile's life, which closes the file, before the exporter is
        // given the same path.
        QFile stale(file.GetFilePath().ToQString());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("an older file in the way");
    }
    EX_QuickTimeExporter exporter;
    ASSERT_TRUE(exporter.PrepareExport(EX_QuickTimeExporter::kQuickTimeMovie, file, p.WholeAnimation(), nullptr));
    // Read after PrepareExport and before DoExport, so these are the values the preparation took
    // from the project.
    const QT_AtomContainer settings = exporter.Component()->GetSettingsAsAtomContainer();
    EXPECT_EQ(EX_QuickTimeExporter::TryGetCodecType(settings), 0x726C6520u) << "the Animation codec";
    EX_TemporalSettings temporal;
    ASSERT_TRUE(EX_TemporalSettings::Read(settings, temporal));
    // The rate has 16 fraction bits: 12 frames a second is 12 x 65536 = 786432.
    EXPECT_EQ(temporal.frameRate, 12 << 16);
    int width = 0, height = 0;
    EX_QuickTimeExporter::TryGetVideoSize(settings, width, height);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);
    // Starts at 1, so the 0 expected below can only have come from the settings.
    uint8_t sound = 1;
    ASSERT_TRUE(QT_AtomContainerGetParameter(settings, 0, 0x656E736F, 1, &sound));
    EXPECT_EQ(sound, 0) << "no sound in the project";
    Progress progress;
    ASSERT_TRUE(exporter.DoExport(&progress, nullptr));
    EXPECT_EQ(progress.GetUpper(), 65536u);
    // One position for each of the five frames, although the range runs to 65536 and not to the
    // frame count.
    EXPECT_EQ(progress.positions, 5);
    EXPECT_GE(progress.pumps, 6);

    MMX_Movie movie(file.GetFilePath());
    ASSERT_EQ(movie.FrameCount(), 5);
    EXPECT_EQ(movie.NaturalSize(), QSize(160, 120));
    EXPECT_NEAR(movie.Duration(), 5.0 / 12.0, 1e-6);
    QImage pictures[5];
    for (int i = 0; i < 5; ++i)
        pictures[i] = movie.Picture(i);
    // Pictures 0 to 2 are the three different drawings; 3 and 4 repeat the third and are compared
    // with it below.
    const int sizes[3] = {RedPixels(pictures[0]), RedPixels(pictures[1]), RedPixels(pictures[2])};
    EXPECT_GT(sizes[0], 0);
    EXPECT_LT(sizes[0], sizes[1]) << "each drawing is bigger than the one before";
    EXPECT_LT(sizes[1], sizes[2]);
    EXPECT_TRUE(SamePixels(pictures[2], pictures[3])) << "a held drawing repeats";
    EXPECT_TRUE(SamePixels(pictures[3], pictures[4]));

    // What the movie holds is what the frame renderer draws of each frame.
    SR_BitMapCanvasQImage canvas;
    // Must have the movie's size, because SamePixels rejects pictures of different sizes.
    canvas.Create(160, 120, 32);
    SR_BitMapRenderer renderer(true, true, true, true, true, true, false);
    MMX_BitmapExporter frames(&renderer, &canvas, p.WholeAnimation(), nullptr);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(frames.RenderFrame(i));
        EXPECT_TRUE(SamePixels(*canvas.GetImage(), pictures[i])) << "frame " << i;
    }
    EXPECT_FALSE(frames.RenderFrame(5)) << "past the last frame";
}

// A preview of one frame is a movie of one frame's length whose picture the
// playback reads (it had no length and could not be shown).
TEST(MovieExport, AOneFrameMovieLastsOneFrameAndShowsItsPicture)
{
    ThreeDrawings p;
    TestTempDir tmp;
    const PL_FileSpec file(UT_String(tmp.file("one.mov").c_str()));
    AS_SceneExportIterator first;
    // The range from 1 to 1 includes both ends and gives a single frame, a twelfth of a second at
    // the project's rate.
    first.InitIterator(&p.project, false, 1, 1);
    EX_QuickTimeExporter exporter;
    ASSERT_TRUE(exporter.PrepareExport(EX_QuickTimeExporter::kQuickTimeMovie, file, first, nullptr));
    Progress progress;
    ASSERT_TRUE(exporter.DoExport(&progress, nullptr));
    MMX_Movie movie(file.GetFilePath());
    ASSERT_EQ(movie.FrameCount(), 1);
    EXPECT_NEAR(movie.Duration(), 1.0 / 12.0, 1e-6);
    const QImage picture = movie.Picture(movie.FrameAt(0.0));
    // Checked before counting, because a null picture would simply count as zero red pixels.
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(RedPixels(picture), 0);
}

TEST(MovieExport, AFormatWithoutComponentSaysUnknownErrorAndACancelEndsTheExport)
{
    ThreeDrawings p;
    TestTempDir tmp;
    Messages messages;
    // Declared after the handler, so it is destroyed before the object it points at.
    UT_MsgHandlerSetter setter(&messages);
    const PL_FileSpec file(UT_String(tmp.file("out.xxx").c_str()));
    EX_QuickTimeExporter avi;
    EXPECT_FALSE(avi.PrepareExport(uint32_t(0x58585858), file, p.WholeAnimation(), nullptr));
    EXPECT_EQ(messages.shown, std::vector<std::string>{"1 Unknown error"});
    // After a failed preparation DoExport reports failure too.
    EXPECT_FALSE(avi.DoExport(nullptr, nullptr));

    const PL_FileSpec movie(UT_String(tmp.file("cancelled.mov").c_str()));
    EX_QuickTimeExporter cancelled;
    ASSERT_TRUE(cancelled.PrepareExport(EX_QuickTimeExporter::kQuickTimeMovie, movie, p.WholeAnimation(), nullptr));
    // The export stops at the second of five positions and returns false.
    Progress progress(2);
    EXPECT_FALSE(cancelled.DoExport(&progress, nullptr));
    EXPECT_EQ(progress.positions, 2);

    // The size the caller imposes wins over the camera's.
    EX_QuickTimeExporter small;
    // Set before PrepareExport, the step after which the settings already hold a video size.
    small.SetOverrideSize(40, 30);
    ASSERT_TRUE(small.PrepareExport(EX_QuickTimeExporter::kQuickTimeMovie, movie, p.WholeAnimation(), nullptr));
    // A null progress is accepted: the export runs to its end without one.
    ASSERT_TRUE(small.DoExport(nullptr, nullptr));
    EXPECT_EQ(MMX_Movie(movie.GetFilePath()).NaturalSize(), QSize(40, 30));
}
