// The window's sound, media and lip-sync commands in a shown window: the
// sound element "Voice" holds a sox tone on frames 4-39; the drawing element
// "A" has the drawings m1..m8. A player manager double records its calls,
// keeps time of what plays and answers the mapping dialog.

#include "../DialogTestSupport.h"
#include "sheetcommands/SheetSoundSupport.h"

#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "exposuresheet/window/CDopeSheetView.h"
#include "exposuresheet/window/DS_DopeSheetViewImpl.h"
#include "gui/commands/GUT_CmdUI.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// One recorded call to a player. The fields a call has no value for keep their zero defaults, so
// {"stop"} equals another {"stop"} without its numbers being spelled out.
struct PlayerCall {
    std::string what;
    long end = 0;
    double rate = 0;
    double start = 0;
    // The times compare within 1e-9 because the expected start is computed here as a quotient such
    // as 8 / rate, which need not match the window's own arithmetic to the last bit. The name and
    // the end frame must match exactly.
    bool operator==(const PlayerCall& o) const
    {
        return what == o.what && end == o.end && std::abs(rate - o.rate) < 1e-9 && std::abs(start - o.start) < 1e-9;
    }
};

// GoogleTest finds this operator through the argument's namespace and uses it to print the calls
// when an expectation fails. It has to stay in the same namespace as PlayerCall.
std::ostream& operator<<(std::ostream& out, const PlayerCall& c)
{
    return out << c.what << "(" << c.end << ", " << c.rate << ", " << c.start << ")";
}

class RecordingPlayers;

// Stands in for the player of media sound. It plays nothing: it writes to its owner's call list
// and counts itself in and out of the owner's live total, so the owner must outlive it.
class MediaPlayerDouble : public SE_MediaSoundPlayerIntrf {
public:
    explicit MediaPlayerDouble(RecordingPlayers& owner);
    ~MediaPlayerDouble() override;
    void PlayMedia(double frameRate) override;
    void Stop() override;
    RecordingPlayers& owner;
};

class RecordingPlayers : public SE_SoundPlayerManagerAbstract {
public:
    // The fixture never hands this object to the window. Setting the base's m_impl is what
    // installs it, and the destructor clears the pointer again so that it does not refer to a dead
    // double after the test.
    RecordingPlayers() { m_impl = this; }
    ~RecordingPlayers() override { m_impl = nullptr; }
    bool IsFormatSupported(const UT_String& extension) override { return extension == "wav"; }
    // The buffer goes into the playing set but not into the recorded call, so the tests compare
    // the end, rate and start without naming a buffer. Starting a buffer that is already in the
    // set adds a call but no second entry.
    void PlayerStart(SE_SoundBufferIntrf* buffer, long end, double rate, double start) override
    {
        calls.push_back({"start", end, rate, start});
        playing.insert(buffer);
    }
    // The call is recorded even when the buffer was not playing, so a superfluous stop shows up in
    // the list.
    void PlayerStop(SE_SoundBufferIntrf* buffer) override
    {
        calls.push_back({"stop"});
        playing.erase(buffer);
    }
    void PlayerStopAll() override
    {
        calls.push_back({"stop all"});
        playing.clear();
    }
    // Nothing here runs out with time: a started buffer counts as playing until a stop call
    // removes it. The tests can therefore query the state after a start without racing a real
    // tone.
    bool PlayerIsPlaying(SE_SoundBufferIntrf* buffer) override { return playing.count(buffer) > 0; }
    // The caller receives a bare pointer and has to delete it. mediaPlayersLive drops only in the
    // player's destructor, so a player that was stopped but leaked still counts.
    SE_MediaSoundPlayerIntrf* CreateMediaSoundPlayer(const AS_CellIterator&) override
    {
        return new MediaPlayerDouble(*this);
    }
    SE_SoundConverterProgressIntrf* CreateLipSyncProgress(QWidget* parent) override
    {
        ++progressWindows;
        EXPECT_NE(parent, nullptr);
        return new SilentProgress;
    }
    // Plays the user in the mapping dialog: notes what was offered, then fills in the prepared
    // answer. The outputs are written even when answerAccept is false, so a caller that ignored
    // the return value would apply a cancelled mapping.
    bool LipSyncMapping(QWidget*, const UT_String& soundName, const std::vector<UT_String>& elements, int& chosen,
                        std::vector<UT_String>& mapping) override
    {
        askedSound = soundName.utf8();
        askedElements.clear();
        for (const UT_String& e : elements)
            askedElements.push_back(e.utf8());
        chosen = answerElement;
        mapping = answerMapping;
        return answerAccept;
    }

    std::vector<PlayerCall> calls;
    std::set<SE_SoundBufferIntrf*> playing;
    int mediaPlayersLive = 0;
    int mediaPlayersMade = 0;
    int progressWindows = 0;
    std::string askedSound;
    std::vector<std::string> askedElements;
    int answerElement = 0;
    std::vector<UT_String> answerMapping;
    bool answerAccept = true;
};

// The members are defined down here because they use fields of RecordingPlayers, which is only
// forward declared where the player class is written.
MediaPlayerDouble::MediaPlayerDouble(RecordingPlayers& o) : owner(o)
{
    ++owner.mediaPlayersLive;
    ++owner.mediaPlayersMade;
}
MediaPlayerDouble::~MediaPlayerDouble() { --owner.mediaPlayersLive; }
void MediaPlayerDouble::PlayMedia(double rate) { owner.calls.push_back({"media play", 0, rate, 0}); }
void MediaPlayerDouble::Stop() { owner.calls.push_back({"media stop"}); }

// Notes the titles of the windows shown while it lives.
class ShownWindows : public QObject {
public:
    // A filter on the application object sees the events of its other objects too, so a window
    // that opens and closes within a single command is still noticed.
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Child widgets get show events as well, and isWindow() leaves them out. The title is read
        // at the moment of showing, so one set later would be missed.
        if (event->type() == QEvent::Show)
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow())
                titles.push_back(w->windowTitle().toStdString());
        // Returning false passes the event on, so watching does not keep a window from showing.
        return false;
    }
    std::vector<std::string> titles;
};

// Sound elements get grid columns only when the column group takes them;
// the group's kinds are read when the project's scene is made.
struct SoundColumnsShown {
    // The whole set of flags is copied in the initialiser, before the body changes one of them,
    // and the destructor puts the copy back so that later tests see the former values.
    SoundColumnsShown() : saved(UT_Config<UT_ConfigCore>::_boolConfigs)
    {
        UT_Config<UT_ConfigCore>::_boolConfigs[UT_ConfigCore::kBool44] = false;
    }
    ~SoundColumnsShown() { UT_Config<UT_ConfigCore>::_boolConfigs = saved; }
    decltype(UT_Config<UT_ConfigCore>::_boolConfigs) saved;
};

// The order of the bases matters. They are constructed left to right, so SoundColumnsShown sets
// its flag before SoundSheet is constructed, and on destruction the flag is restored only after
// SoundSheet is gone. Swapping them would let the sheet be built under the old setting.
class WindowSoundOperations : public ::testing::Test, public SoundColumnsShown, public SoundSheet {
protected:
    // Builds the sheet first, then the visible order, then the cursor over that order, and the
    // window last. A failed ASSERT here makes GoogleTest skip the test body, while TearDown still
    // runs.
    void SetUp() override
    {
        a = AddVector("A");
        for (int i = 1; i <= 8; ++i)
            mouths.push_back(a->CreateDrawing(UT_String(("m" + std::to_string(i)).c_str())));
        Expose(a, mouths[0], 0, 2);
        ASSERT_GT(Place(4, 40), 0);
        scene->GetSPCompositionOrder()->UpdateVisibleLevels();
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        window = std::make_unique<CDopeSheetView>();
        window->resize(800, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // The window goes while the players and the scene still exist, because its controller may yet
    // stop a media player, which writes to players.calls. Resetting is harmless when a test has
    // already destroyed the window.
    void TearDown() override { window.reset(); }

    DS_DopeSheetViewImpl* Impl() const { return window->GetController(); }
    int Column(AS_DopeSheetLevelObj* level) const
    {
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        return order->GetVisIdxFromIdx(AS_COVisIdx::ColumnGroup, order->GetIdxFromLevelId(level->GetLevelId()));
    }
    // Frames first..last of an element selected on the global cursor, the
    // current cell at current (the top when negative).
    void SelectCells(AS_DopeSheetLevelObj* level, int first, int last, int current = -1)
    {
        AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        // The cursor addresses columns by visible position, so the level id is turned into an
        // order index and that into a visible index. AllGroup lets the helper serve sound, drawing
        // and media elements alike.
        const AS_COVisIdx column(AS_COVisIdx::AllGroup, order->GetVisIdxFromIdx(
                                                            AS_COVisIdx::AllGroup, order->GetIdxFromLevelId(level->GetLevelId())));
        cursor.SetSelection(first, column, last, column);
        cursor.SetCurrentPos(current < 0 ? first : current, column);
        // As the cursor's notification does: the grid shows it.
        Impl()->UpdateSelection(false);
    }
    // Runs a command slot of the window as its action does.
    void Slot(const char* name) { ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), name)) << name; }
    // Hands the update slot a fresh record in place of a menu item and returns what the slot
    // wrote, so a test can read the enabled state, check mark and text without opening a menu.
    GUT_CmdUI Update(void (CDopeSheetView::*slot)(GUT_CmdUI*))
    {
        GUT_CmdUI record;
        (window.get()->*slot)(&record);
        return record;
    }
    // Frame 10 lies inside the tone of frames 4-39. Call this only while a sound covers that
    // frame, since the cell is used without a null check.
    SE_SoundBufferIntrf* ToneBuffer() const { return voice->GetSoundCellAt(10)->GetSoundBuffer(); }
    UT_UndoRedoManager* Undo() const { return project->GetUndoRedoManager(); }

    RecordingPlayers players;
    CountingConverters converters;
    AS_VectorGraphicLevelObj* a = nullptr;
    std::vector<DopeSheetDrawingId> mouths;
    // Declared last, so it would be destroyed before the players and converters even without
    // TearDown.
    std::unique_ptr<CDopeSheetView> window;
};

} // namespace

// Each row selects cells, runs a play command and compares the complete list of calls, so an extra
// call fails as surely as a missing one.
TEST_F(WindowSoundOperations, PlaybackFromTheSelectionReachesThePlayer)
{
    struct Row {
        const char* name;
        AS_DopeSheetLevelObj* level;
        int first, last;
        const char* slot;
        std::vector<PlayerCall> calls;
    };
    const double rate = AS_SoundLevel::GetFrameRate();
    // Starts and ends count from the sound's first frame, 4. Frame 12 gives a start of (12 - 4) /
    // rate = 8 / rate, and one selected frame gives the end -1. Frames 10-19 give a start of 6 /
    // rate and an end of 19 - 4 = 15. The top frame decides which sound plays: with frames 1-12
    // selected, frame 1 has none, so nothing starts although frame 12 has one.
    const Row rows[] = {
        {"one frame plays to the end", voice, 12, 12, "OnPlayOneSound", {{"start", -1, rate, 8 / rate}}},
        {"a range stops at its bottom", voice, 10, 19, "OnPlaySound", {{"start", 15, rate, 6 / rate}}},
        {"the first frame of the sound", voice, 4, 4, "OnPlaySound", {{"start", -1, rate, 0}}},
        {"no sound under the top frame", voice, 1, 12, "OnPlaySound", {}},
        {"a drawing element", a, 0, 1, "OnPlaySound", {}},
    };
    for (const Row& r : rows) {
        // Only the call list is emptied, not the playing set. The tone of the first row still
        // counts as playing in the second, which expects a single start, so playing again must
        // issue no stop.
        players.calls.clear();
        SelectCells(r.level, r.first, r.last);
        Slot(r.slot);
        EXPECT_EQ(players.calls, r.calls) << r.name;
    }

    // Stopping one sound stops the players of its cells; the stop command
    // is enabled only while a selected sound plays.
    SelectCells(voice, 10, 19);
    Slot("OnPlaySound");
    EXPECT_TRUE(Impl()->IsSoundPlaying());
    EXPECT_TRUE(Update(&CDopeSheetView::OnUpdateStopSound).IsEnabled());
    // Drops the start call so that the comparison below sees the stop alone.
    players.calls.clear();
    Slot("OnStopSound");
    EXPECT_EQ(players.calls, std::vector<PlayerCall>{{"stop"}});
    EXPECT_FALSE(Update(&CDopeSheetView::OnUpdateStopSound).IsEnabled());
    // Leaves the tone playing, then moves the selection away from it. The player still holds the
    // buffer, yet the query has to say no because it looks at the selected cells.
    SelectCells(voice, 30, 30);
    Slot("OnPlaySound");
    SelectCells(voice, 0, 2);
    EXPECT_FALSE(Impl()->IsSoundPlaying()) << "the playing cell lies outside the selected frames";
    players.calls.clear();
    SelectCells(a, 0, 0);
    Slot("OnStopSound");
    EXPECT_TRUE(players.calls.empty()) << "one sound's stop needs a sound element";
    // The drawing element is still selected here, so this also shows that stopping everything does
    // not depend on the selection.
    Slot("OnStopAllSound");
    EXPECT_EQ(players.calls, std::vector<PlayerCall>{{"stop all"}});
    EXPECT_TRUE(players.playing.empty());
}

TEST_F(WindowSoundOperations, TheMediaSoundPlayerIsReplacedByEachPlayAndStopped)
{
    Slot("OnPlayMediaSound");
    Slot("OnPlayMediaSound");
    // Media playback is expected to receive the project's frame rate, whereas the sound commands
    // above are checked against AS_SoundLevel's.
    const double rate = project->GetFrameRate();
    // The second play stops the first player before starting its own. The counts below add that
    // the first was deleted too: two made, one alive.
    EXPECT_EQ(players.calls, (std::vector<PlayerCall>{{"media play", 0, rate, 0}, {"media stop"}, {"media play", 0, rate, 0}}));
    EXPECT_EQ(players.mediaPlayersMade, 2);
    EXPECT_EQ(players.mediaPlayersLive, 1);
    EXPECT_EQ(Impl()->GetMediaSoundPlayer() != nullptr, true);
    Slot("OnStopMediaSound");
    EXPECT_EQ(players.mediaPlayersLive, 0);
    EXPECT_EQ(Impl()->GetMediaSoundPlayer(), nullptr);
    Slot("OnStopMediaSound");
    EXPECT_EQ(players.calls.back(), PlayerCall{"media stop"});
    // The count completes the check on the last call: play, stop, play, stop make four, so a
    // second stop would make five and still end in "media stop".
    EXPECT_EQ(players.calls.size(), 4u) << "stopping without a player stops nothing";
    // The controller stops the player it leaves behind.
    Slot("OnPlayMediaSound");
    window.reset();
    EXPECT_EQ(players.mediaPlayersLive, 0);
    EXPECT_EQ(players.calls.back(), PlayerCall{"media stop"});
}

TEST_F(WindowSoundOperations, SelectingTheSoundAroundTheCurrentCell)
{
    struct Row {
        const char* name;
        const char* slot;
        int top, bottom;
    };
    const Row rows[] = {
        {"before", "OnSelectSoundFromBegin", 4, 10},
        {"after", "OnSelectSoundToEnd", 10, 39},
        {"whole", "OnSelectSound", 4, 39},
    };
    for (const Row& r : rows) {
        // Each command changes the selection, so every row starts again from frame 10. From there
        // the tone reaches up to 4 and down to 39.
        SelectCells(voice, 10, 10);
        Slot(r.slot);
        const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
        EXPECT_EQ(cursor.GetTopFrame(), r.top) << r.name;
        EXPECT_EQ(cursor.GetBottomFrame(), r.bottom) << r.name;
    }
    SelectCells(voice, 10, 10);
    UT_String name;
    // The labels carry the cell's own name, so the expected texts are built from it and do not
    // depend on how the support code names the tone.
    ASSERT_TRUE(voice->GetCellName(10, name));
    EXPECT_EQ(Update(&CDopeSheetView::OnUpdateSelectSound).GetText(), UT_String(("Select " + name.utf8()).c_str()));
    EXPECT_EQ(Update(&CDopeSheetView::OnUpdateRemoveSound).GetText(), UT_String(("Delete Sound " + name.utf8()).c_str()));
    // Frame 1 lies before the tone, so there is nothing to select and the commands must be
    // disabled.
    SelectCells(voice, 1, 1);
    EXPECT_FALSE(Update(&CDopeSheetView::OnUpdateSelectSound).IsEnabled());
    EXPECT_FALSE(Update(&CDopeSheetView::OnUpdateSelectSoundToEnd).IsEnabled());
}

TEST_F(WindowSoundOperations, RemovingAndImportingASoundByName)
{
    UndoRoundTrip trip(*project);
    const UT_String name = ToneBuffer()->GetSoundName();
    // The import below finds the sound by this name, so an empty one would leave the test without
    // a subject.
    ASSERT_FALSE(name.empty());

    // Imported by name at frame 50 through the grid's record, while the
    // tone's buffer is registered under that name.
    SelectCells(voice, 50, 50);
    DS_WebVorlGridUpdateData record;
    record.kind = DS_WebVorlGridUpdateData::ImportSound;
    record.name = name;
    // After the round trip the import is in force, which is why the list of starts holds both 4
    // and 50.
    auto r = trip.Run([&] { Impl()->OnUpdateWebVorlGrid(record); });
    EXPECT_EQ(Starts(), (std::vector<uint32_t>{4, 50}));
    EXPECT_EQ(Undo()->GetUndoLabel(), UT_String("Import Sound"));
    EXPECT_NE(r.before, r.done);

    // An unknown name does nothing.
    const size_t steps = Undo()->GetUndoCount();
    SelectCells(voice, 60, 60);
    record.name = UT_String("no such sound");
    Impl()->OnUpdateWebVorlGrid(record);
    EXPECT_EQ(Undo()->GetUndoCount(), steps);
    EXPECT_EQ(Starts(), (std::vector<uint32_t>{4, 50}));

    // Removing the sound at the current cell.
    SelectCells(voice, 12, 12);
    trip.Run([&] { Slot("OnRemoveSound"); });
    EXPECT_EQ(Starts(), (std::vector<uint32_t>{50}));
    EXPECT_EQ(Undo()->GetUndoLabel(), UT_String("Remove Sound"));
    // Not on a drawing element.
    SelectCells(a, 0, 0);
    const size_t after = Undo()->GetUndoCount();
    Slot("OnRemoveSound");
    EXPECT_EQ(Undo()->GetUndoCount(), after);
}

TEST_F(WindowSoundOperations, TheWaveformIsComputedWhenThumbnailsShow)
{
    const UT_String name = ToneBuffer()->GetSoundName();
    DS_WebVorlGridUpdateData record;
    record.kind = DS_WebVorlGridUpdateData::ImportSound;
    record.name = name;
    for (bool thumbnails : {false, true}) {
        Impl()->m_showThumbnails = thumbnails;
        // The second import goes to another frame so that it does not land on the sound the first
        // pass left behind: a tone of 36 frames placed at 100 covers 100-135.
        const int frame = thumbnails ? 200 : 100;
        SelectCells(voice, frame, frame);
        // Created anew in each pass and only after the selection, so the titles come from this
        // pass's import alone.
        ShownWindows shown;
        Impl()->OnUpdateWebVorlGrid(record);
        const bool progressShown =
            std::find(shown.titles.begin(), shown.titles.end(), "Computing waveform...") != shown.titles.end();
        EXPECT_EQ(progressShown, thumbnails);
        // These merely receive results. The check is that the imported sound's buffer can deliver
        // amplitudes at all.
        SE_WaveForm pairs;
        double duration = 0;
        bool stereo = false;
        if (thumbnails)
            EXPECT_TRUE(voice->GetSoundCellAt(frame)->GetSoundBuffer()->GetWaveFormAmplitude(pairs, 0, 0.5, duration,
                                                                                            stereo));
    }
}

TEST_F(WindowSoundOperations, ShowingHidingAndRecomputingLipSync)
{
    UndoRoundTrip trip(*project);
    SelectCells(voice, 10, 10);
    EXPECT_FALSE(voice->InLipSyncMode(10));
    // The command is a toggle: the first run shows lip-sync and analyses the sound, the next one
    // hides it. One analysis after the whole round trip means that the steps of the trip did not
    // analyse again.
    trip.Run([&] { Slot("OnActiveLipSync"); });
    EXPECT_EQ(Undo()->GetUndoLabel(), UT_String("Show Lip-Sync"));
    EXPECT_TRUE(voice->InLipSyncMode(10));
    EXPECT_EQ(converters.Analyses(), 1);
    EXPECT_EQ(players.progressWindows, 1);
    EXPECT_TRUE(Update(&CDopeSheetView::OnUpdateActiveLipSync).IsChecked());

    trip.Run([&] { Slot("OnActiveLipSync"); });
    EXPECT_EQ(Undo()->GetUndoLabel(), UT_String("Hide Lip-Sync"));
    EXPECT_FALSE(voice->InLipSyncMode(10));
    EXPECT_EQ(converters.Analyses(), 1) << "hiding analyses nothing";

    Slot("OnActiveLipSync");
    // Marks the analysis as out of date by hand, so that the recompute has stale data to replace.
    voice->GetSoundCellAt(10)->SetLipSyncValidFlag(false);
    EXPECT_TRUE(Update(&CDopeSheetView::OnUpdateRecomputeLipSync).IsEnabled());
    trip.Run([&] { Slot("OnRecomputeLipSync"); });
    EXPECT_EQ(Undo()->GetUndoLabel(), UT_String("Recompute Lip-Sync"));
    // Only a lower bound, because the total also includes anything the second showing analysed.
    EXPECT_GE(converters.Analyses(), 2);
}

TEST_F(WindowSoundOperations, RecomputeIsOfferedWheneverLipSyncShowsOnASound)
{
    struct Row {
        const char* what;
        bool lipSync;
        int frame;
        bool enabled;
    };
    const Row rows[] = {
        {"lip-sync on, freshly analysed", true, 10, true},
        {"lip-sync off", false, 10, false},
        {"no sound at the cursor", false, 1, false},
    };
    for (const Row& r : rows) {
        SelectCells(voice, 10, 10);
        // The command toggles, so it runs only when the state differs from the row's. It must run
        // while frame 10 is selected; the cursor moves to the row's frame afterwards. The first
        // row switches lip-sync on, the second off, and the third finds it off already.
        if (voice->InLipSyncMode(10) != r.lipSync)
            Slot("OnActiveLipSync");
        SelectCells(voice, r.frame, r.frame);
        EXPECT_EQ(Update(&CDopeSheetView::OnUpdateRecomputeLipSync).IsEnabled(), r.enabled) << r.what;
    }
    SelectCells(a, 0, 0);
    EXPECT_FALSE(Update(&CDopeSheetView::OnUpdateRecomputeLipSync).IsEnabled()) << "a drawing column";
}

TEST_F(WindowSoundOperations, SettingAMouthByHandRecordsOnlyAChange)
{
    UndoRoundTrip trip(*project);
    SelectCells(voice, 10, 10);
    Slot("OnActiveLipSync");
    EXPECT_TRUE(Update(&CDopeSheetView::OnUpdateLipSyncMouthC).IsEnabled());
    const int before = voice->GetLipSyncInfo(10);
    // The analysis decides the mouth at frame 10, so the test picks one that is sure to differ: D
    // (4) if C (3) is already there, otherwise C. Without this choice the first command might
    // change nothing and record no undo step.
    const char* slot = before == 3 ? "OnLipSyncMouthD" : "OnLipSyncMouthC";
    const int wanted = before == 3 ? 4 : 3;
    trip.Run([&] { Slot(slot); });
    EXPECT_EQ(voice->GetLipSyncInfo(10), wanted);
    EXPECT_EQ(Undo()->GetUndoLabel(), UT_String("Rename Cell"));
    const size_t steps = Undo()->GetUndoCount();
    Slot(slot);
    EXPECT_EQ(Undo()->GetUndoCount(), steps) << "the same mouth records nothing";
    Slot("OnLipSyncMouthX");
    EXPECT_EQ(voice->GetLipSyncInfo(10), 8);
}

TEST_F(WindowSoundOperations, TheMappingExposesTheChosenDrawingsFrameByFrame)
{
    // Mouths by hand: frames 4-39 cycle 1..8, frames 0-3 have none.
    AS_DopeSheetSoundCell* cell = voice->GetSoundCellAt(10);
    // Set directly on the cell, so the mouths come from the loop below and not from an analysis.
    cell->SetLipSyncMode(true);
    // The mouths are stored by sheet frame, not by offset into the sound. Frame 4 gets 1, frame 11
    // gets 8, frame 12 gets 1 again and frame 39 gets 1 + 35 % 8 = 4.
    for (long f = 4; f < 40; ++f)
        cell->SetLipSyncInfo(f, static_cast<int>(1 + (f - 4) % 8), false);
    // The position in the answer stands for the mouth: entry 0 is the drawing for mouth 1, entry 7
    // the one for mouth 8.
    for (int i = 1; i <= 8; ++i)
        players.answerMapping.push_back(UT_String(("m" + std::to_string(i)).c_str()));
    // An index into the offered elements, where "A" is the only one.
    players.answerElement = 0;

    UndoRoundTrip trip(*project);
    SelectCells(voice, 10, 10);
    trip.Run([&] { Slot("OnApplyLipsync"); });
    EXPECT_EQ(Undo()->GetUndoLabel(), UT_String("Modify Lip-Sync Mapping..."));
    EXPECT_EQ(players.askedSound, "Voice");
    EXPECT_EQ(players.askedElements, std::vector<std::string>{a->GetDecoratedLevelName().utf8()});
    for (int f = 0; f < 40; ++f) {
        const UT_String name = a->GetCellName(static_cast<unsigned>(f));
        // Frames 0-3 have no mouth and take the drawing of mouth 8, replacing the m1 that SetUp
        // exposed at the start. From frame 4 on, the expected name repeats the cycle of the
        // mouths.
        const std::string expected = f < 4 ? "A-m8" : "A-m" + std::to_string(1 + (f - 4) % 8);
        EXPECT_EQ(name.utf8(), expected) << "frame " << f;
    }

    // Cancelled: nothing.
    players.answerAccept = false;
    const size_t steps = Undo()->GetUndoCount();
    Slot("OnApplyLipsync");
    EXPECT_EQ(Undo()->GetUndoCount(), steps);
}

TEST_F(WindowSoundOperations, TheMappingWithoutDrawingElementsWarns)
{
    ASSERT_GE(scene->DeleteLevel(a->GetLevelId(), false), 0);
    // The level is gone, so the fixture's pointer must not be used again. The visible order,
    // cursor and grid are then refreshed in the same sequence as in SetUp, because they were built
    // with the deleted column.
    a = nullptr;
    scene->GetSPCompositionOrder()->UpdateVisibleLevels();
    AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
    Impl()->UpdateGrid();
    MessageRecorder recorder;
    // Declared after the recorder, so it is destroyed first and the message handler is released
    // while the recorder still exists.
    UT_MsgHandlerSetter setter(&recorder);
    SelectCells(voice, 10, 10);
    const size_t steps = Undo()->GetUndoCount();
    Slot("OnApplyLipsync");
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"No drawing element to apply lipsync to."});
    EXPECT_EQ(Undo()->GetUndoCount(), steps);
    EXPECT_TRUE(players.askedSound.empty()) << "no dialog";
}

TEST_F(WindowSoundOperations, MediaExtendRecordsOnlyWhenASequenceWasExtended)
{
    AS_MediaLinkLevelObj* clips = AS_MediaLinkLevelObj::BuildLevel(UT_String("Clips"), scene->GetNextLevelId());
    scene->AddLevel(clips, false);
    // The sequences span 2-9 and 12-14, so the selection 20-21 touches neither, while 3-4 below
    // falls into the first.
    clips->SetSequences({AS_MediaSequence(nullptr, 2, 9, 1), AS_MediaSequence(nullptr, 12, 14, 0)});
    // The new element has no visible column until the order is updated. The cursor and the grid
    // follow, since SelectCells needs a position for it.
    scene->GetSPCompositionOrder()->UpdateVisibleLevels();
    AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
    Impl()->UpdateGrid();

    SelectCells(clips, 20, 21);
    const size_t steps = Undo()->GetUndoCount();
    Slot("OnMediaExtend");
    EXPECT_EQ(Undo()->GetUndoCount(), steps) << "nothing under the selection";

    UndoRoundTrip trip(*project);
    SelectCells(clips, 3, 4);
    EXPECT_TRUE(Update(&CDopeSheetView::OnUpdateMediaExtend).IsEnabled());
    spy.Clear();
    auto r = trip.Run([&] { Slot("OnMediaExtend"); });
    // Guards against an undo step that carries the right label but leaves the sheet as it was.
    EXPECT_NE(r.before, r.done);
    EXPECT_EQ(Undo()->GetUndoLabel(), UT_String("Reset Media"));
}
