// Drawing and media thumbnails: rendered once per modification stamp,
// unsynchronised on demand, destroyed per scene and element, reduced from the
// 3x render by the box reduction (checked against ImageMagick), and the media
// picture's plain background when the media cannot be loaded.

#include "render/SceneTestSupport.h"
#include "sheetcommands/SheetTestSupport.h"

#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/grid/DS_DopeSheetGridItem.h"
#include "exposuresheet/thumbnails/CThumbnailDrawingMgr.h"
#include "exposuresheet/thumbnails/DS_MediaThumbnailMgr.h"
#include "canvas/software/SR_BitMapCanvas.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "support/RunQueueClock.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A project whose scene holds element "Sq" with one drawing: a red square.
struct ThumbScene : SheetProject {
    // The builder draws into the scene and palette that the SheetProject base has already created,
    // since bases are constructed before members.
    ThumbScene() : build(scene->GetDopeSheetId(), scene, project->GetMainPaletteList())
    {
        level = build.Drawing("Sq", 0, 0, 0, 0, CM_Rgba(200, 40, 40, 255), 120);
        drawing = level->GetDrawing(level->GetCellDrawingId(0));
    }
    // Null when the drawing has no object or one of another type, so a test checks it once before
    // changing the art through it.
    GR_DrawingObj* Art() const { return dynamic_cast<GR_DrawingObj*>(drawing->GetDrawingObj()); }
    // The default -2 stands for the fixture's own scene. Another id is passed through unchanged,
    // which lets one drawing be cached under two scenes.
    CThumbnail* Update(CThumbnailDrawingMgr& mgr, AS_DopeSheetId sceneId = -2)
    {
        return mgr.UpdateThumbnail(sceneId == -2 ? scene->GetDopeSheetId() : sceneId, level->GetCommonLevelId(),
                                   drawing, project->GetMainPaletteList());
    }
    st::SceneBuilder build;
    AS_VectorGraphicLevelObj* level = nullptr;
    AS_DopeSheetDrawingObj* drawing = nullptr;
};

// Largest difference in red, green or blue over the pixels of a, with alpha left out. b must be at
// least as large as a, because a's coordinates index both images.
int MaxChannelDiff(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// ImageMagick's box reduction of the image to w x h.
QImage MagickBoxReduce(const QImage& big, int w, int h)
{
    // The directory and both pictures are deleted on return; the result is loaded into memory
    // before that.
    QTemporaryDir dir;
    const QString in = dir.filePath("big.png"), out = dir.filePath("small.png");
    if (!big.save(in))
        return {};
    QProcess p;
    // The "!" makes the size exact; without it the tool would keep the picture's proportions and
    // might return other dimensions than w x h.
    p.start("convert", {in, "-filter", "box", "-resize", QString("%1x%2!").arg(w).arg(h), out});
    // A timeout or a non-zero exit code gives a null image, as a failed save does, which the
    // caller can recognise by its size.
    if (!vztest::WaitForFinished(p, 30000) || p.exitCode() != 0)
        return {};
    return QImage(out).convertToFormat(QImage::Format_ARGB32);
}

TEST(DrawingThumbnail, RenderedOnceThenAgainOnlyAfterAStampChange)
{
    ThumbScene s;
    ASSERT_NE(s.Art(), nullptr);
    CThumbnailDrawingMgr mgr;
    // The counter is static and shared by all thumbnails in the process, so the tests compare
    // differences from a starting value.
    const long before = CThumbnail::RenderCount();
    CThumbnail* first = s.Update(mgr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), QSize(50, 50));
    // QPixmap changes its cache key when its contents change, so an equal key shows that the
    // picture was not redrawn, even behind the same pointer.
    const qint64 key = first->cacheKey();
    EXPECT_EQ(CThumbnail::RenderCount(), before + 1);

    CThumbnail* second = s.Update(mgr);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->cacheKey(), key) << "unchanged drawing: same picture";
    EXPECT_EQ(CThumbnail::RenderCount(), before + 1);

    // Only the modification stamp moves here; the shapes stay as they are. That alone is enough to
    // cause a second render.
    s.Art()->UpdateModificationFlags();
    CThumbnail* third = s.Update(mgr);
    EXPECT_EQ(CThumbnail::RenderCount(), before + 2);
    EXPECT_NE(third->cacheKey(), key);
    // The new picture replaces the old one under the same scene, element and drawing, so the cache
    // does not grow.
    EXPECT_EQ(mgr.CachedCount(), 1u);
}

TEST(DrawingThumbnail, UnsynchronisedUntilTheNextUpdate)
{
    ThumbScene s;
    CThumbnailDrawingMgr mgr;
    const AS_DopeSheetId id = s.scene->GetDopeSheetId();
    const AS_CommonLevelId common = s.level->GetCommonLevelId();
    // With no entry there is nothing out of date, so an unpainted drawing and a null drawing both
    // report true. False needs an existing entry.
    EXPECT_TRUE(mgr.IsSynchronizedThumbnail(id, common, s.drawing)) << "never painted";
    EXPECT_TRUE(mgr.IsSynchronizedThumbnail(id, common, nullptr));
    s.Update(mgr);
    EXPECT_TRUE(mgr.IsSynchronizedThumbnail(id, common, s.drawing));
    s.Art()->UpdateModificationFlags();
    EXPECT_FALSE(mgr.IsSynchronizedThumbnail(id, common, s.drawing)) << "drawing changed";
    s.Update(mgr);
    EXPECT_TRUE(mgr.IsSynchronizedThumbnail(id, common, s.drawing));

    // This makes the entry stale without touching the drawing's stamp, so the next update has to
    // render although the art is the same.
    mgr.UnSynchronizeThumbnail(id, common, s.drawing);
    EXPECT_FALSE(mgr.IsSynchronizedThumbnail(id, common, s.drawing));
    const long before = CThumbnail::RenderCount();
    s.Update(mgr);
    EXPECT_EQ(CThumbnail::RenderCount(), before + 1);
    EXPECT_TRUE(mgr.IsSynchronizedThumbnail(id, common, s.drawing));
}

TEST(DrawingThumbnail, DestroyedPerSceneAndElement)
{
    ThumbScene s;
    CThumbnailDrawingMgr mgr;
    const AS_DopeSheetId id = s.scene->GetDopeSheetId();
    // No scene with this id is created; the number only serves as a second cache key for the same
    // drawing.
    const AS_DopeSheetId other = id + 7;
    s.Update(mgr, id);
    s.Update(mgr, other);
    EXPECT_EQ(mgr.CachedCount(), 2u);
    mgr.DestroyThumbnailsForLevel(id, s.level->GetCommonLevelId());
    EXPECT_EQ(mgr.CachedCount(), 1u);
    const long before = CThumbnail::RenderCount();
    s.Update(mgr, other);
    EXPECT_EQ(CThumbnail::RenderCount(), before) << "the other scene's entry stays";
    s.Update(mgr, id);
    EXPECT_EQ(CThumbnail::RenderCount(), before + 1);
    // Both scene and element must match for an entry to be erased: the scene is right here, but
    // the element id is one too high.
    mgr.DestroyThumbnailsForLevel(id, AS_CommonLevelId(s.level->GetCommonLevelId().GetId() + 1));
    EXPECT_EQ(mgr.CachedCount(), 2u) << "another element's id erases nothing";
    mgr.DestroyAllThumbnails();
    EXPECT_EQ(mgr.CachedCount(), 0u);
}

TEST(DrawingThumbnail, ADrawingWithoutObjectGivesNoneAndStaysStale)
{
    SheetProject p;
    AS_VectorGraphicLevelObj* level = p.AddVector("Empty");
    AS_DopeSheetDrawingObj* drawing = level->GetDrawing(level->CreateDrawing());
    ASSERT_EQ(drawing->GetDrawingObj(), nullptr);
    CThumbnailDrawingMgr mgr;
    const AS_DopeSheetId id = p.scene->GetDopeSheetId();
    // The first request returns null but still leaves an entry in the cache, and that entry counts
    // as stale, unlike a drawing that was never asked for.
    EXPECT_EQ(mgr.UpdateThumbnail(id, level->GetCommonLevelId(), drawing, nullptr), nullptr);
    EXPECT_EQ(mgr.CachedCount(), 1u);
    EXPECT_FALSE(mgr.IsSynchronizedThumbnail(id, level->GetCommonLevelId(), drawing));
    // Asked again, the entry is drawn from what the renderer can draw.
    CThumbnail* again = mgr.UpdateThumbnail(id, level->GetCommonLevelId(), drawing, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->size(), QSize(50, 50));
}

TEST(DrawingThumbnail, BackgroundIsTheGridsBaseColourAndTheSquareIsRed)
{
    ThumbScene s;
    DS_DopeSheetGrid grid(10, 1);
    QPalette pal = grid.palette();
    // An unusual base colour makes sure that a matching corner comes from the grid's palette and
    // not from a default white.
    pal.setColor(QPalette::Base, QColor(10, 200, 90));
    grid.setPalette(pal);
    CThumbnailDrawingMgr mgr;
    mgr.Initialize(&grid);
    const QImage image = s.Update(mgr)->toImage().convertToFormat(QImage::Format_ARGB32);
    // The drawing is framed on its bounds enlarged by 100: the square sits in the middle.
    const QRgb corner = image.pixel(1, 1), middle = image.pixel(25, 25);
    // The three channel differences are added up, so the limit of 3 is for the whole pixel and not
    // for each channel.
    EXPECT_LE(std::abs(qGreen(corner) - 200) + std::abs(qRed(corner) - 10) + std::abs(qBlue(corner) - 90), 3);
    EXPECT_LE(std::abs(qRed(middle) - 200) + std::abs(qGreen(middle) - 40) + std::abs(qBlue(middle) - 40), 3);
}

TEST(DrawingThumbnail, ReductionMatchesImageMagicksBoxReduction)
{
    // A missing tool fails the test and does not skip it, so the comparison cannot silently drop
    // out of a run.
    if (QStandardPaths::findExecutable("convert").isEmpty())
        GTEST_FAIL() << "ImageMagick convert is needed";
    ThumbScene s;
    CThumbnailDrawingMgr mgr;
    const QImage small = s.Update(mgr)->toImage().convertToFormat(QImage::Format_ARGB32);
    // The canvas still holds the 3x render the thumbnail came from.
    ASSERT_NE(mgr.GetCanvas()->GetImage(), nullptr);
    // The canvas is read straight after the only update, before another render could replace its
    // picture. Its 150 pixels a side are 3 times the thumbnail's 50.
    const QImage big = mgr.GetCanvas()->GetImage()->convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(big.size(), QSize(150, 150));
    const QImage magick = MagickBoxReduce(big, 50, 50);
    ASSERT_EQ(magick.size(), QSize(50, 50));
    // The square's anti-aliased edges make the reduction non-trivial.
    int mixed = 0;
    // Counts pixels that are neither grey nor full red. Half red over white, about (228, 148,
    // 148), counts; white has equal channels and the square's inside has red 200, so neither does.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            mixed += qRed(small.pixel(x, y)) != qGreen(small.pixel(x, y)) && qRed(small.pixel(x, y)) != 200;
    EXPECT_GT(mixed, 0);
    // Two levels per channel leave room for the two programs rounding the averages differently.
    EXPECT_LE(MaxChannelDiff(small, magick), 2);

    // A noise picture, where every pixel of each 3x3 block differs.
    QImage noise(150, 150, QImage::Format_ARGB32);
    // A fixed seed gives the same noise on each run, and unsigned overflow in the generator wraps
    // by definition, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 150; ++x) {
            // The colour is taken from the upper three bytes of the seed. The lowest bits of such
            // a generator repeat after very few steps and would leave patterns in the noise.
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, qRgb(int(seed >> 24), int((seed >> 16) & 255), int((seed >> 8) & 255)));
        }
    EXPECT_LE(MaxChannelDiff(CThumbnail::Reduce(noise, 50, 50), MagickBoxReduce(noise, 50, 50)), 2);
}

TEST(MediaThumbnail, AMediaThatCannotLoadGivesTheBackground)
{
    auto* media = new AS_MediaObj();
    std::unique_ptr<AS_MediaLinkLevelObj> link(AS_MediaLinkLevelObj::BuildLevel(UT_String("clip"), 5));
    link->SetSequences({AS_MediaSequence(media, 0, 10, 0)});
    // A sequence does lie under frame 3, so the plain picture expected below comes from the media
    // and not from an empty frame.
    ASSERT_NE(link->GetMediaSequenceUnderSeq(3, 1), nullptr);
    // The colour is packed as 0x00BBGGRR: 0x00FE00ED means red 0xED, green 0 and blue 0xFE.
    // Unequal red and blue would show a swapped channel order.
    const QImage image = DS_MediaThumbnailMgr::GetPixmap(link.get(), 3, 0x00FE00EDul).toImage();
    ASSERT_EQ(image.size(), QSize(50, 50));
    // The mask drops alpha, so just the three colour channels have to match.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, qRgb(0xED, 0, 0xFE) & 0xFFFFFF) << x << "," << y;
}

TEST(MediaThumbnail, TheMediaFrameUnderTheExposureFrameThroughTheDefaultCamera)
{
    SheetProject p;
    st::MediaDrop drop;
    // The lambda fills the media's own scene with one square in a colour that the other thumbnail
    // tests do not use.
    AS_MediaObj* media = drop.Media("clip", 2147483000, [](st::SceneBuilder& m) {
        m.Drawing("one", 0, 0, 0, 0, CM_Rgba(120, 40, 200, 255), 400);
    });
    std::unique_ptr<AS_MediaLinkLevelObj> link(AS_MediaLinkLevelObj::BuildLevel(UT_String("clip"), 5));
    link->SetSequences({AS_MediaSequence(media, 0, 10, 0)});
    const QImage image = DS_MediaThumbnailMgr::GetPixmap(link.get(), 2, 0x00FFFFFFul).toImage();
    ASSERT_EQ(image.size(), QSize(50, 50));
    // The square, larger than the camera's field, covers the middle.
    const QRgb middle = image.pixel(25, 25);
    EXPECT_LE(std::abs(qRed(middle) - 120) + std::abs(qGreen(middle) - 40) + std::abs(qBlue(middle) - 200), 4);
    ASSERT_TRUE(media->GetDopeSheet());
    auto* camera = dynamic_cast<AS_CameraLevelObj*>(media->GetDopeSheet()->GetDefaultCamera());
    ASSERT_NE(camera, nullptr);
    // A width of 50 would mean that the thumbnail's size had been left in the media's camera after
    // rendering.
    EXPECT_NE(camera->GetWidth(), 50.0) << "the camera's size is restored";
}

} // namespace

namespace {

TEST(DrawingThumbnail, TheGridDrawsTheThumbnailAboveTheTextWhenThumbnailsAreShown)
{
    ThumbScene s;
    DS_DopeSheetGrid grid(10, 1);
    DS_DopeSheetGridItem item(&grid);
    item.SetProject(s.project.get(), s.scene);
    grid.SetCellSource(&item);
    CThumbnailDrawingMgr mgr;
    mgr.Initialize(&grid);
    grid.SetThumbnailDrawingManager(&mgr);
    grid.resize(300, 400);
    // The level id is first turned into an index in the composition order and then into a visible
    // column, because the grid counts visible columns.
    const int col = s.scene->GetSPCompositionOrder()->GetVisIdxFromIdx(
        AS_COVisIdx::ColumnGroup, s.scene->GetSPCompositionOrder()->GetIdxFromLevelId(s.level->GetLevelId()));
    ASSERT_EQ(col, 0);
    // Off: no thumbnail is asked for.
    (void)grid.viewport()->grab();
    // Grabbing forces a full paint, so the empty cache shows that the paint code itself asks for
    // no thumbnail while the switch is off.
    EXPECT_EQ(mgr.CachedCount(), 0u);
    grid.SetShowThumbnail(true);
    // The rows are laid out again after the switch, and the cell height of 80 checked below
    // depends on it.
    grid.AdjustAllRows();
    const QImage shown = grid.viewport()->grab().toImage();
    EXPECT_EQ(mgr.CachedCount(), 1u) << "one drawing exposed on every frame";
    const QRect cell = grid.frameCellGeometry(1, col);
    ASSERT_EQ(cell.height(), 80);
    // Centred horizontally, 5 pixels below the cell's top: the square's middle.
    const QRgb middle = shown.pixel(cell.left() + (99 - 50) / 2 + 25, cell.top() + 5 + 25);
    EXPECT_LE(std::abs(qRed(middle) - 200) + std::abs(qGreen(middle) - 40) + std::abs(qBlue(middle) - 40), 3);
    // Painting again renders nothing new.
    const long before = CThumbnail::RenderCount();
    (void)grid.viewport()->grab();
    EXPECT_EQ(CThumbnail::RenderCount(), before);
}

} // namespace

namespace {

TEST(DrawingThumbnail, SizeFollowsTheConfigurationSwitch)
{
    // These tables are static and shared by the whole process, so copies are kept and put back at
    // the end. The loop uses EXPECT only: an ASSERT would return before the tables are restored.
    const auto bools = UT_Config<UT_ConfigCore>::_boolConfigs;
    const auto ints = UT_Config<GUT_ConfigGUI>::_intConfigs;
    struct Case {
        bool guiSize;
        QSize expected;
    };
    // The second size has unequal sides, so a swap of width and height would be noticed. With the
    // switch off, 50 x 50 is expected even though 63 and 47 are configured.
    for (const Case c : {Case{false, QSize(50, 50)}, Case{true, QSize(63, 47)}}) {
        UT_Config<UT_ConfigCore>::_boolConfigs[UT_ConfigCore::kBool22_GUIThumbnailSize] = c.guiSize;
        UT_Config<GUT_ConfigGUI>::_intConfigs[GUT_ConfigGUI::ThumbnailWidth] = 63;
        UT_Config<GUT_ConfigGUI>::_intConfigs[GUT_ConfigGUI::ThumbnailHeight] = 47;
        ThumbScene s;
        CThumbnailDrawingMgr mgr;
        EXPECT_EQ(CThumbnailDrawingMgr::ThumbnailSize(), c.expected);
        EXPECT_EQ(s.Update(mgr)->size(), c.expected) << c.guiSize;
        // For 63 x 47 the canvas has to be 189 x 141.
        EXPECT_EQ(mgr.GetCanvas()->GetImage()->size(), c.expected * 3) << "rendered at three times the size";
    }
    UT_Config<UT_ConfigCore>::_boolConfigs = bools;
    UT_Config<GUT_ConfigGUI>::_intConfigs = ints;
}

} // namespace
