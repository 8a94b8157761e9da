// The capture controller on a real project: captured frames become drawings
// under the global cursor (one frame on over a filled cell), a new element
// when armed, vectorised into vector elements, each capture one undo step
// undone and redone by the stored bytes; the onion-skin reference drawing;
// notices turned into signals.
#include "CaptureTestApplication.h"

#include "acquisition/capture/IA_ImageAcquisitionControler.h"

#include "sheetcommands/SheetTestSupport.h"
#include "support/TempDir.h"
#include "support/UndoRoundTrip.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/cache/UT_InstanceFile.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/elements/AS_DopeSheetLevelObjFactory.h"
#include "document/sound/AS_SoundLevel.h"
#include "import/dispatch/IM_GeneralFileImporter.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QImage Frame(int width, int height, QColor colour = Qt::red)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Black ink on white, for the vectoriser.
QImage Ink()
{
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(16, 12, 30, 20), Qt::black);
    return image;
}

class CaptureProject : public ::testing::Test, public SheetProject {
protected:
    CaptureProject()
    {
        UT_TempFolder::SetOverride(UT_String((m_cache.path() + "/").c_str()));
        walk = AddVector("Walk");
        Expose(walk, AddDrawing(walk, 1, 3.0), 0, 1);
        // Frames to move through: the cursor stops at the scene's last frame here.
        AS_VectorGraphicLevelObj* hold = AddVector("Hold");
        Expose(hold, AddDrawing(hold, 1, 5.0), 0, 10);
        bmp = AS_BitmapLevelObj::BuildLevel(UT_String("Bmp"), scene->GetNextLevelId());
        scene->AddLevel(bmp, false);
        project->SetCurrentDopeSheet(scene->GetDopeSheetId());
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        m_previousImporter = DC_AbstractFileImporter::_instance;
        DC_AbstractFileImporter::_instance = &importer;
        importer.ClearError();
        controller = std::make_unique<IA_ImageAcquisitionControler>();
        CaptureApp()->nextFrames = 0;
    }
    ~CaptureProject() override
    {
        controller.reset();
        importer.ClearError();
        DC_AbstractFileImporter::_instance = m_previousImporter;
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.resetSelection();
        AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(1, 0));
        UT_TempFolder::SetOverride(UT_String());
    }

    static AS_CellIteratorObservable& Cursor() { return AS_GlobalCellIteratorObservable; }
    int Column(AS_DopeSheetLevelObj* level) const
    {
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        return order->GetVisIdxFromIdx(AS_COVisIdx::AllGroup, order->GetIdxFromLevelId(level->GetLevelId()));
    }
    // The global cursor on one cell, selected.
    void Put(AS_DopeSheetLevelObj* level, int frame)
    {
        Cursor().SetCurrentPos(frame, AS_COVisIdx(AS_COVisIdx::AllGroup, Column(level)));
        Cursor().SetSelectionToCurrentPos();
    }
    // A drawing of the given width in the bitmap element, outside the undo history.
    void Draw(AS_DrawingLevelObj* level, int frame, int width)
    {
        Put(level, frame);
        BM_PixelMap<BM_PixelRgba32> pixels(static_cast<unsigned>(width), 3);
        ASSERT_TRUE(importer.ImportImageFromBuffer(pixels, Cursor(), true, nullptr));
        project->GetUndoRedoManager()->ClearAll();
    }
    static int Width(AS_DrawingLevelObj* level, int frame)
    {
        AS_DopeSheetDrawingObj* drawing = level->GetDrawing(static_cast<unsigned>(frame));
        auto* bitmap = drawing ? dynamic_cast<GR_BitmapDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
        return bitmap && bitmap->GetBitmap() ? bitmap->GetBitmap()->GetWidth() : 0;
    }
    AS_DrawingLevelObj* LevelNamed(const UT_String& name) const
    {
        AS_DrawingLevelObj* found = nullptr;
        int count = 0;
        for (const CDopeSheetObj::LevelListElem& e : scene->GetLevelList())
            if (!e.m_deleted && e.m_level->GetLevelName() == name) {
                found = dynamic_cast<AS_DrawingLevelObj*>(e.m_level);
                ++count;
            }
        EXPECT_LE(count, 1);
        return found;
    }
    int Living() const
    {
        int n = 0;
        for (const CDopeSheetObj::LevelListElem& e : scene->GetLevelList())
            n += e.m_deleted ? 0 : 1;
        return n;
    }
    QByteArray Live()
    {
        for (CDopeSheetObj* each : project->GetDopeSheetOrder())
            each->PurgeDeletedLevels();
        return Stored();
    }
    UndoRoundTrip Trip(AS_DrawingLevelObj* also = nullptr)
    {
        CDopeSheetObj* s = scene;
        std::vector<UndoIdCounter> counters{{"last level id", [s] { return (long long)s->GetLastLevelId(); },
                                             [s](long long v) { s->SetLastLevelId(int32_t(v)); }}};
        for (AS_DrawingLevelObj* level : {static_cast<AS_DrawingLevelObj*>(bmp), static_cast<AS_DrawingLevelObj*>(walk), also})
            if (level)
                counters.push_back({"drawing ids", [level] { return (long long)level->GetCommon()->GetNextDrawingId(); },
                                [level](long long v) { level->GetCommon()->SetNextDrawingId(int32_t(v)); }});
        UndoRoundTrip trip(*project, counters);
        trip.SetStore([this] {
            const QByteArray bytes = Live();
            return UndoRoundTrip::Bytes(bytes.begin(), bytes.end());
        });
        return trip;
    }
    UT_UndoRedoManager& Undo() { return *project->GetUndoRedoManager(); }

    TestTempDir m_cache;
    IM_GeneralFileImporter& importer = IM_GeneralFileImporter::stackInstance;
    AS_VectorGraphicLevelObj* walk = nullptr;
    AS_BitmapLevelObj* bmp = nullptr;
    std::unique_ptr<IA_ImageAcquisitionControler> controller;

private:
    DC_AbstractFileImporter* m_previousImporter = nullptr;
};

} // namespace

TEST_F(CaptureProject, ArmedOnceTwoCapturesMakeOneNewElementHoldingBothFramesOneFrameApart)
{
    for (const bool nameTaken : {false, true}) {
        SCOPED_TRACE(nameTaken ? "name taken" : "name free");
        if (nameTaken) {
            auto* taken = AS_BitmapLevelObj::BuildLevel(UT_String("Image Capture"), scene->GetNextLevelId());
            scene->AddLevel(taken, false);
            AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        }
        const UT_String expected = scene->UniqLevelName(UT_String("Image Capture"));
        EXPECT_EQ(expected == UT_String("Image Capture"), !nameTaken);
        const int elements = Living();
        Put(walk, 0);
        controller->SetInsertLevel(true);

        // First capture: the element, then the frame in it, two steps.
        const QByteArray before = Live();
        const int32_t lastId = scene->GetLastLevelId();
        const size_t steps = Undo().GetUndoCount();
        controller->captured(Frame(8, 4));
        EXPECT_FALSE(controller->InsertLevel());
        const QByteArray afterFirst = Live();
        ASSERT_EQ(Undo().GetUndoCount(), steps + 2);
        EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Camera Capture Import");
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Capture Image Import");
        ASSERT_TRUE(Undo().Undo());
        {
            // The element id counter may stay advanced; compared put back.
            const int32_t advanced = scene->GetLastLevelId();
            scene->SetLastLevelId(lastId);
            EXPECT_EQ(Live(), before);
            scene->SetLastLevelId(advanced);
        }
        ASSERT_TRUE(Undo().Redo());
        ASSERT_TRUE(Undo().Redo());
        EXPECT_EQ(Live(), afterFirst);

        AS_DrawingLevelObj* made = LevelNamed(expected);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetLevelType(), AS_DopeSheetLevelType::kBitmap);
        EXPECT_EQ(Column(made), 0);
        EXPECT_EQ(Width(made, 0), 8);
        EXPECT_EQ(controller->CaptureLevelName(), made->GetDecoratedLevelName());

        // Second capture: the same element, one frame on, one step.
        Put(made, 0);
        UndoRoundTrip trip = Trip(made);
        trip.Run([&] { controller->captured(Frame(6, 4)); });
        EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Camera Capture Import");
        EXPECT_EQ(Living(), elements + 1);
        EXPECT_EQ(LevelNamed(expected), made);
        EXPECT_EQ(Width(made, 0), 8);
        EXPECT_EQ(Width(made, 1), 6);
        EXPECT_EQ(Cursor().GetCurrentFrame(), 1);
        Undo().ClearAll();
    }
}

TEST_F(CaptureProject, AFilledCellMovesOneFrameOnAnEmptyCellIsFilled)
{
    Draw(bmp, 0, 5);
    const struct {
        const char* what;
        int from;
        bool actionRefused;
        int landsAt;
        int nextFrames;
    } cases[] = {{"filled cell, the next-frame action does nothing", 0, true, 1, 1},
                 {"filled cell", 0, false, 1, 1},
                 {"empty cell", 3, false, 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put(bmp, c.from);
        CaptureApp()->nextFrames = 0;
        CaptureApp()->refuseNextFrame = c.actionRefused;
        UndoRoundTrip trip = Trip();
        trip.Run([&] { controller->captured(Frame(11, 2)); });
        EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Camera Capture Import");
        CaptureApp()->refuseNextFrame = false;
        EXPECT_EQ(CaptureApp()->nextFrames, c.nextFrames);
        EXPECT_EQ(Cursor().GetCurrentFrame(), c.landsAt);
        EXPECT_EQ(Width(bmp, c.landsAt), 11);
        EXPECT_EQ(Width(bmp, 0), c.landsAt == 0 ? 11 : 5); // never replaced nor pushed on
        EXPECT_EQ(controller->CaptureLevelName(), bmp->GetDecoratedLevelName());
    }
}

TEST_F(CaptureProject, AVectorElementVectorisesTheFrameInOneStep)
{
    Put(walk, 2);
    ASSERT_EQ(walk->GetDrawing(2u), nullptr);
    UndoRoundTrip trip = Trip();
    trip.Run([&] { controller->captured(Ink()); });
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Bitmap Vectorization Import");
    AS_DopeSheetDrawingObj* drawing = walk->GetDrawing(2u);
    ASSERT_NE(drawing, nullptr);
    EXPECT_NE(drawing->GetDrawingObj(), nullptr);
    EXPECT_FALSE(Art(walk, drawing->GetDrawingId()).isEmpty());
    EXPECT_EQ(CaptureApp()->nextFrames, 0);
}

TEST_F(CaptureProject, SoundAndCameraElementsDropTheCaptureAndANullFrameIsNoConnection)
{
    auto* voice = AS_SoundLevel::BuildLevel(UT_String("Voice"), scene->GetNextLevelId());
    scene->AddLevel(voice, false);
    AS_DopeSheetLevelObj* camera = AS_DopeSheetLevelObjFactory::_instance.CreateLevel(
        AS_DopeSheetLevelType::kCamera, UT_String("Cam"), scene->GetNextLevelId(), 0, 720, 540);
    ASSERT_NE(camera, nullptr);
    scene->AddLevel(camera, false);
    AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
    QSignalSpy noConnection(controller.get(), &IA_CaptureInterface::NoConnection);
    const struct {
        const char* what;
        AS_DopeSheetLevelObj* level;
        QImage frame;
        int noConnections;
    } cases[] = {{"sound", voice, Frame(4, 4), 0},
                 {"camera", camera, Frame(4, 4), 0},
                 {"null frame", bmp, QImage(), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put(c.level, 0);
        noConnection.clear();
        const QByteArray before = Live();
        const size_t steps = Undo().GetUndoCount();
        controller->captured(c.frame);
        EXPECT_EQ(Undo().GetUndoCount(), steps);
        EXPECT_EQ(Live(), before);
        EXPECT_EQ(noConnection.count(), c.noConnections);
        EXPECT_EQ(CaptureApp()->nextFrames, 0);
    }
}

TEST_F(CaptureProject, TheReferenceIsTheDrawingWhereTheNextCaptureLands)
{
    Draw(bmp, 0, 4);
    Draw(bmp, 1, 5);
    Draw(bmp, 2, 6);
    auto* scan = AS_BitmapLevelObj::BuildLevel(UT_String("Scan"), scene->GetNextLevelId());
    scene->AddLevel(scan, false);
    AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
    Draw(scan, 1, 9);
    const UT_String Bmp = bmp->GetDecoratedLevelName();
    const UT_String Scan = scan->GetDecoratedLevelName();
    const struct {
        const char* what;
        UT_String reference;
        AS_DopeSheetLevelObj* at;
        int frame;
        bool armed;
        int width; // 0: a null image
    } cases[] = {
        {"other element, filled cell: one frame on", Bmp, walk, 0, false, 5},
        {"other element, empty cell: this frame", Bmp, walk, 2, false, 6},
        {"armed: a new element fills this frame", Bmp, walk, 0, true, 4},
        {"capture element, filled cell", Bmp, bmp, 1, false, 5},
        {"capture element, empty cell: the frame before", Bmp, bmp, 3, false, 6},
        {"capture element, empty cell at frame 0: none", Scan, scan, 0, false, 0},
        {"capture element, empty cell after a drawing", Scan, scan, 2, false, 9},
        {"no drawing there", Bmp, walk, 3, false, 0},
        {"no element of that name", UT_String("Nope"), walk, 0, false, 0},
        {"not a bitmap element", walk->GetDecoratedLevelName(), bmp, 0, false, 0},
        {"none chosen", UT_String("None"), walk, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put(c.at, c.frame);
        controller->SetInsertLevel(c.armed);
        controller->SetCurrentDecoratedLevelName(c.reference);
        const QImage reference = controller->getReferenceDrawing();
        EXPECT_EQ(reference.isNull() ? 0 : reference.width(), c.width);
        if (c.width != 0)
            EXPECT_EQ(controller->CaptureLevelName(), c.at->GetDecoratedLevelName());
        EXPECT_EQ(Cursor().GetCurrentFrame(), c.frame); // only looked
    }
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
}

TEST_F(CaptureProject, NoticesOfTheCursorAndTheDocumentBecomeSignals)
{
    QSignalSpy drawing(controller.get(), &IA_CaptureInterface::refDrawingChanged);
    QSignalSpy started(controller.get(), &IA_CaptureInterface::playbackStarted);
    QSignalSpy stopped(controller.get(), &IA_CaptureInterface::playbackStopped);
    QSignalSpy sheet(controller.get(), &IA_CaptureInterface::refDopeSheetChanged);
    auto counts = [&] {
        return std::vector<int>{int(drawing.count()), int(started.count()), int(stopped.count()), int(sheet.count())};
    };
    auto clear = [&] {
        for (QSignalSpy* spy : {&drawing, &started, &stopped, &sheet})
            spy->clear();
    };
    // Through the cursor channel the controller registered on.
    for (int state = 0; state <= 7; ++state) {
        SCOPED_TRACE(state);
        clear();
        AS_CellIteratorObserverData data(static_cast<AS_CellIteratorObserverData::State>(state));
        Cursor().UpdateAllObserver(nullptr, data);
        const std::vector<int> expected{state == 0 || state == 2, state == 4, state == 6, 0};
        EXPECT_EQ(counts(), expected);
    }
    for (int kind = 0; kind <= 30; ++kind) {
        SCOPED_TRACE(kind);
        clear();
        AS_DopeSheetUpdateData data;
        data.m_kind = static_cast<AS_DopeSheetUpdateData::enNotifKind>(kind);
        controller->OnUpdateDopeSheetObj(data);
        const bool changed = kind == 9 || kind == 11 || kind == 15 || kind == 16;
        EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0, changed}));
    }
    // Registered on the project's document channel: a new element is heard.
    clear();
    project->GetDopeSheetNotifProxy()->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::LevelsCreated, *scene);
    EXPECT_EQ(sheet.count(), 1);
    controller.reset();
    clear();
    Cursor().UpdateAllObserver(nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::FrameMoved));
    project->GetDopeSheetNotifProxy()->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::LevelsCreated, *scene);
}
