// The sound column of a scene and of an export range, through the media
// gateway: which clips a frame range takes, where each scene's clips land in
// the export, and an export that fails leaves nothing behind.

#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/sound/MMX_SoundTrack.h"
#include "media/MMX_MediaGateway.h"
#include "media/sound/SoundFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using Spans = std::vector<std::pair<int, int>>; // (offset + start, offset + stop)

// One sound object serves all clips of all tests. Its 10 seconds are 240 frames at 24 fps, well
// beyond the last stop frame used here, 30.
UT_SharedPtr<SE_SoundData> Tone()
{
    const QString path = soundfx::Folder() + "/collect.wav";
    if (!QFile::exists(path))
        soundfx::Run("sox", {"-n", "-r", "8000", "-c", "1", "-b", "16", path, "synth", "10", "sine", "300"});
    static UT_SharedPtr<SE_SoundData> sound = soundfx::SoundOf(path);
    return sound;
}

// A scene of frames 0 .. last (a drawing there) with the clips.
CDopeSheetObj* SceneWith(CAnimationSetObj& project, const Spans& clips, int last = 40)
{
    auto* scene = new CDopeSheetObj;
    scene->Initialize(project.GetNextDopeSheetId(), UT_String("S"), nullptr);
    auto* drawings = AS_VectorGraphicLevelObj::BuildLevel(UT_String("V"), 100);
    // The drawing on the last frame fixes the scene's length, so a clip may run past the scene's
    // end without making it longer in the export.
    drawings->SetCellDrawingId(drawings->CreateDrawing(), unsigned(last));
    scene->AddLevel(drawings, false);
    // One element per clip: clips of one element never overlap.
    int id = 1;
    for (auto [start, stop] : clips) {
        AS_SoundLevel* level = AS_SoundLevel::BuildLevel(UT_String("Snd"), DopeSheetLevelId(id++));
        SE_SoundBufferDesc desc;
        desc.m_startFrame = uint32_t(start);
        desc.m_stopFrame = uint32_t(stop);
        // Clip length in seconds at 24 fps: {12, 15} lasts 3 / 24 = 0.125 s.
        desc.m_outTime = float(stop - start) / 24.0f;
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_GT(level->Import(Tone(), desc), 0);
        scene->AddLevel(level, false);
    }
    project.AddDopeSheet(scene, 1000);
    return scene;
}

// Adds each element's offset to its own start and stop, so offset 100 with {12, 15} reads {112,
// 115}. Sorting keeps the checks independent of the order in which clips were collected.
Spans SpansOf(const AS_SoundCol& column)
{
    Spans got;
    for (const AS_SoundColElem& e : column)
        got.emplace_back(e.m_frameOffset + e.m_startFrame, e.m_frameOffset + e.m_endFrame);
    std::sort(got.begin(), got.end());
    return got;
}

// Keeps the project registered as the open one for the test's duration. The destructor's body runs
// before the member is destroyed, so the pointer is cleared while the project still exists.
struct Project {
    Project() { CAnimationSetObj::SetOpenProject(&project); }
    ~Project() { CAnimationSetObj::SetOpenProject(nullptr); }
    CAnimationSetObj project;
};

} // namespace

TEST(SoundCollector, ARangeTakesTheClipsThatSoundInIt)
{
    ASSERT_EQ(SE_SoundPlayerManagerAbstract::m_impl, &MMX_MediaGateway::Instance());
    Project p;
    // Range 10..20 (both included) against clips [start, stop).
    CDopeSheetObj* scene = SceneWith(p.project, {{12, 15}, {5, 11}, {19, 25}, {2, 30}, {20, 22}, {0, 10}, {21, 26}});
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    struct Case {
        const char* rule;
        std::pair<int, int> clip;
        bool taken;
    };
    const Case cases[] = {
        {"starts inside", {12, 15}, true},
        {"ends inside", {5, 11}, true},
        {"starts inside, ends after", {19, 25}, true},
        {"spans the range", {2, 30}, true},
        {"starts on the last frame", {20, 22}, true},
        {"ends where the range starts", {0, 10}, false},
        {"starts after the range", {21, 26}, false},
    };
    AS_CellIterator it(scene, order);
    it.SetSelection(AS_COVisIdx::AllGroup, 10, 0, 20, order->GetVisibleSize(AS_COVisIdx::AllGroup) - 1);
    AS_SoundCol column;
    // The shift is added to the scene's own frames and not counted from the range's start: {12,
    // 15} lands on {112, 115}, not on {102, 105}.
    MMX_SoundTrackExporter::BuildSoundTrackForOneScene(it, 100, column);
    const Spans got = SpansOf(column);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const std::pair<int, int> moved{c.clip.first + 100, c.clip.second + 100};
        EXPECT_EQ(std::count(got.begin(), got.end(), moved), c.taken ? 1 : 0);
    }
    // The loop finds each expected clip once; the total rules out anything beyond those five.
    EXPECT_EQ(got.size(), 5u);

    // One frame: the clip starting on it.
    AS_CellIterator one(scene, order);
    one.SetSelection(AS_COVisIdx::AllGroup, 20, 0, 20, order->GetVisibleSize(AS_COVisIdx::AllGroup) - 1);
    column.clear();
    MMX_SoundTrackExporter::BuildSoundTrackForOneScene(one, 0, column);
    // Clips already sounding on frame 20 are taken too. {12, 15} is over by then and {21, 26} has
    // not begun.
    EXPECT_EQ(SpansOf(column), (Spans{{2, 30}, {19, 25}, {20, 22}}));
}

TEST(SoundCollector, ExportPlacesEachSceneAfterThePreviousAndFailsEmpty)
{
    Project p;
    SceneWith(p.project, {{0, 4}, {6, 12}}, 9); // frames 0..9
    SceneWith(p.project, {{3, 5}}, 4);          // frames 0..4
    AS_SceneExportIterator all;
    all.InitIterator(&p.project, AS_SceneExportIterator::kNoData);
    AS_SoundCol column;
    column.emplace_back(nullptr); // cleared first
    MMX_SoundTrackExporter::DoExport(all, column);
    // The first scene fills export frames 0 to 9, so the second starts at 10 and {3, 5} becomes
    // {13, 15}. {6, 12} keeps its full length although its scene ends on frame 9.
    EXPECT_EQ(SpansOf(column), (Spans{{0, 4}, {6, 12}, {13, 15}}));

    // One scene from its fourth frame: its frame 3 is the export's frame 0.
    p.project.SetCurrentDopeSheet(p.project.GetDopeSheetOrder().front(), CAnimationSetObj::ProjectScene);
    AS_SceneExportIterator part;
    part.InitIterator(&p.project, true, 4, 10);
    MMX_SoundTrackExporter::DoExport(part, column);
    // Everything moves back by 3. {0, 4} becomes {-3, 1}: a clip begun before the export keeps a
    // negative start instead of being trimmed.
    EXPECT_EQ(SpansOf(column), (Spans{{-3, 1}, {3, 9}}));

    // A scene that fails: nothing of the scenes before it stays.
    struct Failing : MMX_MediaGateway {
        // The first scene goes through the real gateway and the second throws, so the failure
        // comes when the export has already collected clips.
        void BuildSoundTrackForOneScene(AS_CellIterator& it, int shift, AS_SoundCol& out) override
        {
            if (++calls == 2)
                throw std::runtime_error("scene failed");
            MMX_MediaGateway::BuildSoundTrackForOneScene(it, shift, out);
        }
        int calls = 0;
    } failing;
    // Points at a local object, so the gateway must be put back before the test ends. EXPECT_THROW
    // lets the test carry on to that line even when the check fails.
    SE_SoundPlayerManagerAbstract::m_impl = &failing;
    AS_SceneExportIterator again;
    again.InitIterator(&p.project, AS_SceneExportIterator::kNoData);
    EXPECT_THROW(MMX_SoundTrackExporter::DoExport(again, column), std::runtime_error);
    SE_SoundPlayerManagerAbstract::m_impl = &MMX_MediaGateway::Instance();
    EXPECT_EQ(failing.calls, 2);
    // column also came in holding the two clips of the previous export, and those must be gone as
    // well.
    EXPECT_TRUE(column.empty());
}
