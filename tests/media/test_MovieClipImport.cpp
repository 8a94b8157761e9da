// Movies imported into a scene: one drawing per distinct picture, each equal
// to the picture ffmpeg's program extracts at the scene's frame rate; the
// opacity override; the sound element and its samples against ffmpeg's
// decode; insertion into an element at the cursor, undo and cancellation by
// the stored bytes; damaged movies through the general file importer.

#include "media/MovieClipFixtures.h"
#include "media/sound/SoundFixtures.h"
#include "sheetcommands/SheetTestSupport.h"
#include "support/UndoRoundTrip.h"

#include "bitmap/BM_CacheableBitmapBuffer.h"
#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/base/UT_Progress.h"
#include "core/cache/UT_InstanceFile.h"
#include "core/cache/UT_SimpleCacheMgr.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/payloads/UT_ImportCommandMakers.h"
#include "document/sound/AS_DopeSheetSoundCell.h"
#include "document/sound/AS_SoundFileManager.h"
#include "document/sound/AS_SoundLevel.h"
#include "media/MMX_MovieClipImportCommand.h"
#include "media/sound/MMX_QTSoundDataIterator.h"
#include "import/dispatch/IM_GeneralFileImporter.h"
#include "sheetcommands/DC_AbstractFileImporter.h"
#include "support/TempDir.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include <gtest/gtest.h>

#include <set>

using namespace movieclip;

namespace {

constexpr int kRate = 24;

// Counts the steps; from step `cancelAt` on the user has pressed cancel.
class StepProgress : public UT_Progress {
public:
    explicit StepProgress(int cancelAt = -1) : m_cancelAt(cancelAt) {}
    void SetRange(unsigned lower, unsigned upper, unsigned step) override
    {
        m_lower = lower;
        m_upper = upper;
        m_step = step;
    }
    unsigned GetLower() const override { return m_lower; }
    unsigned GetUpper() const override { return m_upper; }
    unsigned GetStep() const override { return m_step; }
    void NextStep() override { ++steps; }
    bool Cancelled() const override { return m_cancelAt >= 0 && steps >= m_cancelAt; }
    void SetPos(unsigned) override {}
    unsigned GetPos() const override { return unsigned(steps); }
    void PeekAndPump() override {}
    void SetMsg(const UT_String&) override {}
    void setCaption(const UT_String&) override {}
    void Show() override {}
    void Hide() override {}

    int steps = 0;

private:
    int m_cancelAt;
    unsigned m_lower = 0, m_upper = 0, m_step = 0;
};

class Quiet : public UT_MessageHandler {
public:
    int HandleMessage(MessageType, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        shown.push_back(text.utf8());
        return 1;
    }
    std::vector<std::string> shown;
};

// A picture as RGBA bytes (opaque maps read alpha 255) with its pixel type.
struct Pixels {
    uint32_t format = 0;
    QByteArray rgba;
};

Pixels Read(const BM_Bitmap& bitmap)
{
    Pixels out;
    out.format = bitmap.GetPixelFormat();
    const auto* map = dynamic_cast<const BM_UncompressedBitmap*>(&bitmap);
    if (!map)
        return out;
    BM_BufferRef ref;
    bitmap.GetRef(ref, false);
    const unsigned char* data = bitmap.GetConstData(ref);
    if (!data)
        return out;
    const int bytes = out.format == BM_PixelRgb24::kFormat ? 3 : 4;
    for (unsigned y = 0; y < bitmap.GetHeight(); ++y) {
        const unsigned char* row = data + size_t(y) * map->GetRowBytes();
        for (unsigned x = 0; x < bitmap.GetWidth(); ++x) {
            out.rgba.append(reinterpret_cast<const char*>(row + x * bytes), 3);
            out.rgba.append(bytes == 4 ? char(row[x * 4 + 3]) : char(255));
        }
    }
    return out;
}

// A scene at 24 frames a second with the bitmap element "Bmp" showing three
// drawings on frames 0 to 5 (two frames each); bitmaps cached in a private
// folder; sounds through a manager of the test's own.
class MovieImport : public ::testing::Test, public SheetProject {
protected:
    MovieImport()
    {
        UT_TempFolder::SetOverride(UT_String((cache.path() + "/").c_str()));
        // A bitmap memory budget of one cost unit (about ten pictures).
        budget = UT_SimpleCacheMgr::Instance()->MaxCost(kBitmapCache);
        UT_SimpleCacheMgr::Instance()->SetMaximumMemoryUsage(kBitmapCache, UT_SimpleCacheMgr::kCostUnit);
        project->SettingsChanged(kRate, 720, 540);
        AS_SoundFileManager::SetInstance(&sounds);
        AS_SoundLevel::SetFrameRateSource([] { return kRate; });
        previous = UT_GetMessageHandler();
        UT_SetMessageHandler(&messages);
        bmp = AS_BitmapLevelObj::BuildLevel(UT_String("Bmp"), scene->GetNextLevelId());
        scene->AddLevel(bmp, false);
        for (unsigned i = 0; i < 3; ++i) {
            const DopeSheetDrawingId id = bmp->CreateDrawing();
            Expose(bmp, id, i * 2, 2);
        }
    }
    ~MovieImport() override
    {
        UT_SetMessageHandler(previous);
        AS_SoundLevel::SetFrameRateSource(nullptr);
        AS_SoundFileManager::SetInstance(nullptr);
        UT_SimpleCacheMgr::Instance()->SetMaximumMemoryUsage(kBitmapCache, budget * UT_SimpleCacheMgr::kCostUnit);
        UT_TempFolder::SetOverride(UT_String());
    }

    // The cursor on Bmp's cell at frame.
    AS_CellIterator At(int frame)
    {
        AS_CellIterator it = Select(bmp, frame, frame);
        it.SetCurrentPos(frame, it.GetTopLeft().m_visIdx);
        return it;
    }

    std::unique_ptr<UT_Command> Import(const QString& file, float alphaScale, UT_Progress* progress, bool newLevel,
                                       bool sound, int cursorFrame = 0, UT_String* message = nullptr)
    {
        MMX_MovieClipImportCommand command(PL_FileSpec(UT_String(file)), UT_String("clip"), kRate, alphaScale,
                                           *scene, *project, progress, At(cursorFrame), newLevel, sound);
        std::unique_ptr<UT_Command> undo(command.Execute());
        if (message)
            *message = command.GetMessageText();
        return undo;
    }

    template <class T>
    std::vector<T*> Levels() const
    {
        std::vector<T*> out;
        for (const auto& e : scene->GetLevelList())
            if (auto* l = dynamic_cast<T*>(e.m_level); l && !e.m_deleted)
                out.push_back(l);
        return out;
    }
    AS_BitmapLevelObj* Imported() const
    {
        for (AS_BitmapLevelObj* l : Levels<AS_BitmapLevelObj>())
            if (l != bmp)
                return l;
        return nullptr;
    }
    static const BM_Bitmap* BitmapAt(const AS_DrawingLevelObj& level, unsigned frame)
    {
        AS_DopeSheetDrawingObj* drawing = level.GetDrawing(frame);
        auto* art = drawing ? dynamic_cast<GR_BitmapDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
        return art && art->GetBitmap() ? art->GetBitmap()->GetBitmap(false) : nullptr;
    }

    // The scene's stored bytes with the id counters that may only advance put back.
    std::vector<UndoIdCounter> Counters()
    {
        CDopeSheetObj* s = scene;
        AS_BitmapLevelObj* b = bmp;
        return {{"last level id", [s] { return (long long)s->GetLastLevelId(); },
                 [s](long long v) { s->SetLastLevelId(int32_t(v)); }},
                {"drawing ids of Bmp", [b] { return (long long)b->GetCommon()->GetNextDrawingId(); },
                 [b](long long v) { b->GetCommon()->SetNextDrawingId(int32_t(v)); }}};
    }
    QByteArray StoredLive()
    {
        // Elements removed by an undo or a cancel stay marked for a redo;
        // a save leaves them out, so the comparison does too.
        scene->PurgeDeletedLevels();
        std::vector<long long> now;
        const std::vector<UndoIdCounter> counters = Counters();
        for (size_t i = 0; i < counters.size(); ++i) {
            now.push_back(counters[i].get());
            counters[i].set(counted[i]);
        }
        const QByteArray bytes = Stored();
        for (size_t i = 0; i < counters.size(); ++i)
            counters[i].set(now[i]);
        return bytes;
    }
    void KeepCounters()
    {
        counted.clear();
        for (const UndoIdCounter& c : Counters())
            counted.push_back(c.get());
    }

    static constexpr int kBitmapCache = 1;
    TestTempDir cache;
    long budget = 0;
    AS_SoundFileManager sounds;
    Quiet messages;
    UT_MessageHandler* previous = nullptr;
    AS_BitmapLevelObj* bmp = nullptr;
    std::vector<long long> counted;
};

} // namespace

// 12 pictures a second fill two scene frames each, 48 keep the picture shown
// at each frame; every drawing equals ffmpeg's picture for its frame.
TEST_F(MovieImport, OneDrawingPerDistinctPictureEqualToFfmpegsPictureAtEachFrame)
{
    const struct {
        const char* movie;
        int drawings;
        int exposure;
    } cases[] = {{"t12", 24, 2}, {"t48", 48, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movie);
        const QString file = Fixture(c.movie);
        ASSERT_FALSE(file.isEmpty());
        const size_t before = Levels<AS_BitmapLevelObj>().size();
        std::unique_ptr<UT_Command> undo = Import(file, 100.0f, nullptr, true, true);
        ASSERT_TRUE(undo);
        AS_BitmapLevelObj* level = Imported();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(Levels<AS_BitmapLevelObj>().size(), before + 1);
        ASSERT_EQ(int(level->GetCells().size()), c.drawings * c.exposure);
        // Pictures beyond the bitmap memory budget wait in the disk cache:
        // a long movie never has to fit in memory.
        std::set<const BM_Bitmap*> resident, all;
        for (unsigned frame = 0; frame < level->GetCells().size(); ++frame)
            if (const BM_Bitmap* bitmap = BitmapAt(*level, frame)) {
                all.insert(bitmap);
                if (const BM_CacheableBitmapBuffer* buffer = bitmap->GetBuffer().Raw(); buffer && buffer->Data())
                    resident.insert(bitmap);
            }
        EXPECT_LE(resident.size() * kWidth * kHeight * 3, size_t(UT_SimpleCacheMgr::kCostUnit));
        EXPECT_EQ(all.size(), size_t(c.drawings));
        const std::vector<QByteArray> reference = Extracted(file, kRate);
        ASSERT_EQ(int(reference.size()), c.drawings * c.exposure);
        std::set<int> ids;
        for (int frame = 0; frame < int(level->GetCells().size()); ++frame) {
            ids.insert(level->GetCellDrawingId(unsigned(frame)).GetId());
            EXPECT_EQ(level->GetCellDrawingId(unsigned(frame)),
                      level->GetCellDrawingId(unsigned(frame - frame % c.exposure)))
                << "frame " << frame;
            const BM_Bitmap* bitmap = BitmapAt(*level, unsigned(frame));
            ASSERT_NE(bitmap, nullptr) << "frame " << frame;
            const Pixels pixels = Read(*bitmap);
            EXPECT_EQ(pixels.format, BM_PixelRgb24::kFormat);
            EXPECT_TRUE(pixels.rgba == reference[size_t(frame)]) << "frame " << frame << " differs from ffmpeg's";
        }
        EXPECT_EQ(int(ids.size()), c.drawings);
        std::unique_ptr<UT_Command> redo(undo->Execute());
        scene->PurgeDeletedLevels();
        EXPECT_EQ(Imported(), nullptr);
    }
}

// Two steps per scene frame over whole seconds only: 2.9 s at 24 frames a
// second gives 2 x 24 x 2 although 70 frames are filled. A step is taken
// per picture captured (35) and per cell placed (70).
TEST_F(MovieImport, ProgressRangeCountsWholeSecondsTwoStepsPerFrame)
{
    StepProgress progress;
    std::unique_ptr<UT_Command> undo = Import(Fixture("t29"), 100.0f, &progress, true, false);
    ASSERT_TRUE(undo);
    EXPECT_EQ(progress.GetLower(), 0u);
    EXPECT_EQ(progress.GetUpper(), 2u * kRate * 2u);
    EXPECT_EQ(progress.GetStep(), 1u);
    ASSERT_NE(Imported(), nullptr);
    EXPECT_EQ(Imported()->GetCells().size(), 70u);
    EXPECT_EQ(progress.steps, 35 + 70);
}

// Opacity between 0 and 100 overrides every pixel's alpha; 0 and 100 keep
// the movie's own alpha or opacity.
TEST_F(MovieImport, AlphaScaleOverridesOnlyStrictlyBetweenZeroAndHundred)
{
    const struct {
        const char* movie;
        float scale;
        uint32_t format;
        int alpha; // every pixel's alpha, or -1: ffmpeg's picture exactly
    } cases[] = {{"t12", 50.0f, BM_PixelRgba32::kFormat, 128}, {"t12", 0.0f, BM_PixelRgb24::kFormat, -1},
                 {"t12", 100.0f, BM_PixelRgb24::kFormat, -1},  {"rgba", 100.0f, BM_PixelRgba32::kFormat, -1},
                 {"rgba", 0.0f, BM_PixelRgba32::kFormat, -1},  {"rgba", 50.0f, BM_PixelRgba32::kFormat, 128},
                 {"rgba", 99.9f, BM_PixelRgba32::kFormat, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.movie) + " at " + std::to_string(c.scale));
        const QString file = Fixture(c.movie);
        ASSERT_FALSE(file.isEmpty());
        std::unique_ptr<UT_Command> undo = Import(file, c.scale, nullptr, true, false);
        ASSERT_TRUE(undo);
        AS_BitmapLevelObj* level = Imported();
        ASSERT_NE(level, nullptr);
        const std::vector<QByteArray> reference = Extracted(file, kRate);
        ASSERT_EQ(reference.size(), level->GetCells().size());
        for (unsigned frame : {0u, unsigned(reference.size() - 1)}) {
            const Pixels pixels = Read(*BitmapAt(*level, frame));
            EXPECT_EQ(pixels.format, c.format);
            ASSERT_EQ(pixels.rgba.size(), reference[frame].size());
            std::set<int> alphas;
            bool sameColours = true;
            for (int i = 0; i < pixels.rgba.size(); i += 4) {
                alphas.insert(uint8_t(pixels.rgba[i + 3]));
                sameColours = sameColours && pixels.rgba.mid(i, 3) == reference[frame].mid(i, 3);
            }
            EXPECT_TRUE(sameColours) << "frame " << frame;
            if (c.alpha >= 0)
                EXPECT_EQ(alphas, std::set<int>{c.alpha}) << "frame " << frame;
            else
                EXPECT_TRUE(pixels.rgba == reference[frame]) << "frame " << frame << ": alpha differs";
            if (std::string(c.movie) == "rgba" && c.alpha < 0)
                EXPECT_GT(alphas.size(), 10u) << "the movie's own alpha runs across the picture";
        }
        std::unique_ptr<UT_Command> redo(undo->Execute());
        scene->PurgeDeletedLevels();
    }
}

// A sound-only movie: a 1-frame sound element alone with sound import, and
// nothing without it.
TEST_F(MovieImport, SoundOnlyMovieMakesOnlyASoundElement)
{
    const QString file = Fixture("soundonly");
    ASSERT_FALSE(file.isEmpty());
    const size_t bitmaps = Levels<AS_BitmapLevelObj>().size();
    EXPECT_FALSE(Import(file, 100.0f, nullptr, true, false));
    EXPECT_TRUE(Levels<AS_SoundLevel>().empty());

    StepProgress progress;
    UT_String message;
    std::unique_ptr<UT_Command> undo = Import(file, 100.0f, &progress, true, true, 0, &message);
    ASSERT_TRUE(undo);
    EXPECT_TRUE(message.empty());
    EXPECT_EQ(progress.GetUpper(), 0u);
    EXPECT_EQ(Levels<AS_BitmapLevelObj>().size(), bitmaps);
    ASSERT_EQ(Levels<AS_SoundLevel>().size(), 1u);
    AS_SoundLevel* sound = Levels<AS_SoundLevel>().front();
    EXPECT_EQ(sound->GetCells().size(), 1u);
    EXPECT_EQ(sound->FirstFrame(), 0);
    EXPECT_NEAR(double(sound->ComputeMaxRange()), kRate, 2.0) << "one second of sound";
}

// The sound track's samples are ffmpeg's decode of it; a track that cannot
// be decoded leaves the pictures and says so.
TEST_F(MovieImport, SoundTrackSamplesMatchFfmpegAndABadTrackLeavesThePictures)
{
    UT_String message;
    std::unique_ptr<UT_Command> undo = Import(Fixture("sine"), 100.0f, nullptr, true, true, 0, &message);
    ASSERT_TRUE(undo);
    EXPECT_TRUE(message.empty());
    ASSERT_NE(Imported(), nullptr);
    EXPECT_EQ(Imported()->GetCells().size(), size_t(kRate));
    ASSERT_EQ(Levels<AS_SoundLevel>().size(), 1u);
    const std::vector<AS_DopeSheetSoundCell>& cells = Levels<AS_SoundLevel>().front()->GetCells();
    ASSERT_EQ(cells.size(), 1u);
    ASSERT_NE(cells.front().GetSoundBuffer(), nullptr);
    MMX_QTSoundDataIterator it(cells.front().GetSoundBuffer()->GetSoundData());
    ASSERT_TRUE(it.Begin(22050, 16, 1));
    std::vector<uint8_t> ours(size_t(it.GetSampleCount()) * 2);
    unsigned long frames = it.GetSampleCount();
    ASSERT_TRUE(it.FillNextBuffer(ours.data(), frames));
    ours.resize(frames * 2);
    const std::vector<uint8_t> theirs = soundfx::Reference(Fixture("sine"), 22050, 16, 1, true);
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_TRUE(ours == theirs) << "samples differ from ffmpeg's decode";
    std::unique_ptr<UT_Command> redo(undo->Execute());
    scene->PurgeDeletedLevels();

    undo = Import(Fixture("badsound"), 100.0f, nullptr, true, true, 0, &message);
    ASSERT_TRUE(undo);
    EXPECT_EQ(message.utf8(), "The media sound could not been imported.");
    ASSERT_NE(Imported(), nullptr);
    EXPECT_EQ(Imported()->GetCells().size(), size_t(kRate));
    EXPECT_EQ(Levels<AS_SoundLevel>().size(), 1u) << "the empty sound element stays";
}

// Into Bmp at frame 3: the 48 cells are inserted there and Bmp's later
// cells move down by 48; the import is one undo step that gives back the
// stored bytes. No sound comes this way unless asked for.
TEST_F(MovieImport, CurrentElementModeInsertsAtTheCursorAndUndoRemovesExactlyThoseCells)
{
    const DopeSheetDrawingId third = bmp->GetCellDrawingId(4);
    const size_t bitmaps = Levels<AS_BitmapLevelObj>().size();
    UndoRoundTrip trip(*project, Counters());
    UT_UndoRedoManager* manager = project->GetUndoRedoManager();
    const UndoRoundTrip::Result r = trip.Run([&] {
        std::unique_ptr<UT_Command> undo = Import(Fixture("t12"), 100.0f, nullptr, false, true, 3);
        ASSERT_TRUE(undo);
        manager->AddUndo(undo.release(), UT_String("Insert Files"));
        EXPECT_EQ(Levels<AS_BitmapLevelObj>().size(), bitmaps) << "no new element";
        EXPECT_TRUE(Levels<AS_SoundLevel>().empty()) << "a movie without sound";
        ASSERT_EQ(bmp->GetCells().size(), 6u + 48u);
        EXPECT_EQ(bmp->GetCellDrawingId(3 + 48), bmp->GetCellDrawingId(2)) << "frame 3 moved down";
        EXPECT_EQ(bmp->GetCellDrawingId(4 + 48), third);
        for (unsigned frame = 3; frame < 3 + 48; ++frame)
            EXPECT_NE(BitmapAt(*bmp, frame), nullptr) << frame;
    });
    EXPECT_TRUE(r.recorded);

    // With its sound too: the sound element is one more thing the same
    // step takes back.
    const UndoRoundTrip::Result withSound = trip.Run([&] {
        std::unique_ptr<UT_Command> undo = Import(Fixture("sine"), 100.0f, nullptr, false, true, 1);
        ASSERT_TRUE(undo);
        manager->AddUndo(undo.release(), UT_String("Insert Files"));
        EXPECT_EQ(Levels<AS_SoundLevel>().size(), 1u);
    }, UndoRoundTripHooks{nullptr, [&] { scene->PurgeDeletedLevels(); }, nullptr});
    EXPECT_TRUE(withSound.recorded);
}

// Cancelled at the k-th step, in capture (24 pictures) or in placement (48
// cells), in either mode: the scene's stored bytes are those of before.
TEST_F(MovieImport, CancelAtAnyStepLeavesTheStoredBytesAsBefore)
{
    KeepCounters();
    const QByteArray before = StoredLive();
    for (const bool newLevel : {true, false})
        for (const int k : {1, 2, 24, 25, 26, 71, 72}) {
            SCOPED_TRACE(std::string(newLevel ? "new element" : "current element") + ", step " + std::to_string(k));
            StepProgress progress(k);
            EXPECT_FALSE(Import(Fixture("t12"), 100.0f, &progress, newLevel, true, 3));
            EXPECT_EQ(progress.steps, k) << "stops at the cancelled step";
            EXPECT_TRUE(StoredLive() == before);
        }
}

// Damaged and truncated movies fail as a file the importer cannot import,
// never a crash; a cursor off any bitmap element imports nothing.
TEST_F(MovieImport, DamagedMoviesAreFilesTheImporterCannotImport)
{
    // The general file importer of the import library (other tests may have
    // put another in its place).
    DC_AbstractFileImporter* importer = &IM_GeneralFileImporter::stackInstance;
    ASSERT_NE(UT_MovieClipImportCommandMaker::_instance, nullptr) << "installed when the media library loads";
    const struct {
        const char* movie;
        bool imported;
    } cases[] = {{"cut", false}, {"noise", false}, {"cutstart", false}, {"t12", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movie);
        const QString file = Fixture(c.movie);
        ASSERT_FALSE(file.isEmpty());
        importer->ClearError();
        UT_ComplexCommand complex;
        AS_CellIterator cursor = At(0);
        const bool imported = importer->ImportMovieFile({PL_FileSpec(UT_String(file))}, cursor, &complex, 100.0f,
                                                        nullptr, true, true, true);
        EXPECT_EQ(imported, c.imported);
        const std::vector<UT_String>& errors = importer->GetErrors();
        if (!c.imported) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors.front().utf8().find("Cannot import file"), std::string::npos) << errors.front().utf8();
        } else {
            EXPECT_TRUE(errors.empty());
            ASSERT_NE(Imported(), nullptr);
            EXPECT_EQ(Imported()->GetCells().size(), 48u);
            std::unique_ptr<UT_Command> redo(complex.Execute());
            scene->PurgeDeletedLevels();
        }
        importer->ClearError();
    }
    // The cursor on a vector element: nothing imported, nothing changed.
    AS_VectorGraphicLevelObj* vector = AddVector("Walk");
    AS_CellIterator onVector = Select(vector, 0, 0);
    KeepCounters();
    const QByteArray before = StoredLive();
    MMX_MovieClipImportCommand command(PL_FileSpec(UT_String(Fixture("t12"))), UT_String("clip"), kRate, 100.0f,
                                       *scene, *project, nullptr, onVector, false, false);
    EXPECT_EQ(command.Execute(), nullptr);
    EXPECT_TRUE(StoredLive() == before);
}
