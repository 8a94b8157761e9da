/*
 * Puts a real timeline into a shown widget over a project in memory and records what it sends to
 * the sound players, the cursor channel and the settings channel. SetUp leaves the timeline
 * unconnected, so a test can prepare the cursor and the settings first, then call Connect, then
 * Spy. The recording players and iterators write into the one log held by the player manager, so
 * its lines give the order of calls across these objects. The channels keep their observers by
 * address, so TearDown takes the timeline and the spies off them before it frees anything.
 */
#pragma once
// The bound timeline in a real window over a project in memory (the scene of
// every element kind, BindingFixture.h, plus an empty second scene), its
// settings, spies on the cursor and settings channels, and a sound-player
// manager that records what the timeline asks of it.

#include "sheetcommands/SheetSoundSupport.h"
#include "support/WaitFor.h"
#include "timeline/layers/BindingFixture.h"

#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/sound/MMX_SoundTrack.h"
#include "motion/SPO_Settings.h"
#include "timeline/document/TL_WebVorlTimeline.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"
#include "timeline/toolkit/TL_DockSplitter.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// ---- a player manager that records ----

struct SoundLog {
    std::vector<std::string> lines;
    // Objects created and not yet destroyed. Clear leaves both counts alone, so a player that
    // outlives its use still shows after the lines have been emptied.
    int livePlayers = 0;
    int liveIterators = 0;
    void Add(const std::string& line) { lines.push_back(line); }
    void Clear() { lines.clear(); }
};

class RecordingFrameTrack : public MMX_FrameTrackDataIterator {
public:
    explicit RecordingFrameTrack(SoundLog& log) : m_log(log) { ++m_log.liveIterators; }
    ~RecordingFrameTrack() override
    {
        --m_log.liveIterators;
        m_log.Add("delete frame track");
    }
    void AddBuffers(const AS_SoundCol& column) override
    {
        m_log.Add("frame track buffers " + std::to_string(column.size()));
    }
    void TriggerFrame(unsigned long frame) override { m_log.Add("trigger " + std::to_string(frame)); }

private:
    // The log belongs to the player manager, and the destructor still writes to it, so the manager
    // has to outlive its iterators and players.
    SoundLog& m_log;
};

class RecordingSoundTrack : public MMX_SoundTrackDataIterator {
public:
    explicit RecordingSoundTrack(SoundLog& log) : m_log(log) { ++m_log.liveIterators; }
    ~RecordingSoundTrack() override
    {
        --m_log.liveIterators;
        m_log.Add("delete sound track");
    }
    void AddBuffers(const AS_SoundCol& column) override
    {
        m_log.Add("sound track buffers " + std::to_string(column.size()));
    }

private:
    SoundLog& m_log;
};

class RecordingPlayer : public MMX_SoundPlayer {
public:
    // Takes ownership of the iterator: deleting the player deletes it too, so the caller must not
    // free it as well.
    RecordingPlayer(SoundLog& log, SE_SoundDataIteratorInterface* iterator) : m_log(log), m_iterator(iterator)
    {
        ++m_log.livePlayers;
    }
    ~RecordingPlayer() override
    {
        --m_log.livePlayers;
        // The destructor's body runs before its members are destroyed, so "delete player" is
        // logged ahead of the iterator's own "delete frame track" or "delete sound track".
        m_log.Add("delete player");
    }
    void Play() override { m_log.Add("play"); }
    void StartFrameMode() override { m_log.Add("start frame mode"); }
    void StopFrameMode() override { m_log.Add("stop frame mode"); }
    void DoFrameMode(int frame, float rate) override
    {
        // The cast drops the fraction of the rate: frame 3 at 12.5 is logged as "frame 3 at 12".
        m_log.Add("frame " + std::to_string(frame) + " at " + std::to_string(static_cast<int>(rate)));
    }

private:
    SoundLog& m_log;
    std::unique_ptr<SE_SoundDataIteratorInterface> m_iterator;
};

class RecordingPlayerManager : public SE_SoundPlayerManagerAbstract {
public:
    // Installs itself as the implementation behind the abstract manager, and the destructor clears
    // that pointer. Keep one of these alive at a time, since destroying one would also unhook
    // another.
    RecordingPlayerManager() { SE_SoundPlayerManagerAbstract::m_impl = this; }
    ~RecordingPlayerManager() override { SE_SoundPlayerManagerAbstract::m_impl = nullptr; }

    bool IsFormatSupported(const UT_String&) override { return true; }
    void BuildSoundTrackForOneScene(AS_CellIterator& iterator, int shift, AS_SoundCol& column) override
    {
        // The base class does the real building. The line is logged afterwards, so the size is
        // what the column holds once the scene's sounds are in.
        SE_SoundPlayerManagerAbstract::BuildSoundTrackForOneScene(iterator, shift, column);
        log.Add("column " + std::to_string(column.size()));
    }
    MMX_FrameTrackDataIterator* CreateFrameTrackDataIterator(unsigned long rate, int bits, int channels,
                                                             int frameRate) override
    {
        log.Add("new frame track " + format(rate, bits, channels, frameRate));
        // The bare pointer passes to the caller. It is normally handed on to CreateSoundPlayer,
        // whose player frees it; until then it counts in liveIterators.
        return new RecordingFrameTrack(log);
    }
    MMX_SoundTrackDataIterator* CreateSoundTrackDataIterator(bool flag, unsigned long rate, int bits, int channels,
                                                             int frameRate) override
    {
        log.Add(std::string("new sound track ") + (flag ? "1 " : "0 ") + format(rate, bits, channels, frameRate));
        return new RecordingSoundTrack(log);
    }
    MMX_SoundPlayer* CreateSoundPlayer(SE_SoundDataIteratorInterface* iterator) override
    {
        // The log tells the two iterator kinds apart by their run-time type. Whatever is not a
        // frame track, a null pointer included, is logged as a sound track.
        log.Add(dynamic_cast<MMX_FrameTrackDataIterator*>(iterator) ? "new player on frame track"
                                                                     : "new player on sound track");
        return new RecordingPlayer(log, iterator);
    }

    SoundLog log;

private:
    static std::string format(unsigned long rate, int bits, int channels, int frameRate)
    {
        return std::to_string(rate) + " " + std::to_string(bits) + " " + std::to_string(channels) + " " +
               std::to_string(frameRate);
    }
};

// ---- spies ----

struct CursorSpy : AS_CellIteratorObserverInterface {
    std::vector<std::pair<int, int>> heard; // (kind, frame)
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override
    {
        // The notification carries no frame, so it is read from the global iterator at the moment
        // of hearing. A sender that notified before setting the frame would show up here with the
        // old number.
        heard.emplace_back(data.m_state, AS_GlobalCellIteratorObservable.GetCurrentFrame());
    }
};

struct SettingsSpy : SPO_SettingsObserverInterface {
    std::vector<int> kinds;
    void OnUpdateSPSettings(const SPO_SettingsUpdateData& data) override { kinds.push_back(data.m_kind); }
};

// The timeline, counting what reaches it on the cursor and settings channels.
class CountingTimeline : public TL_WebVorlTimeline {
public:
    using TL_WebVorlTimeline::TL_WebVorlTimeline;
    int cursorCalls = 0;
    int settingsCalls = 0;
    // Counts first and then forwards, so the timeline behaves as it would without the counter.
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override
    {
        ++cursorCalls;
        TL_WebVorlTimeline::OnUpdateCellIterator(data);
    }
    void OnUpdateSPSettings(const SPO_SettingsUpdateData& data) override
    {
        ++settingsCalls;
        TL_WebVorlTimeline::OnUpdateSPSettings(data);
    }
};

// ---- the fixture ----

class BoundTimelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sound = std::make_unique<SoundEnvironmentHolder>();
        players = std::make_unique<RecordingPlayerManager>();
        scene = std::make_unique<SceneFixture>();
        other = new CDopeSheetObj();
        // The scene needs its id before it is added below, because the palette list is told of the
        // new scene by that id.
        other->Initialize(scene->project->GetNextDopeSheetId(), UT_String("Other"),
                          scene->project->GetMainPaletteList());
        scene->project->AddDopeSheet(other, -1);
        scene->project->GetMainPaletteList()->AddNewScene(other->GetDopeSheetId());
        settings = std::make_unique<SPO_SettingsMgr>(scene->project.get());

        top = std::make_unique<QWidget>();
        top->setGeometry(40, 40, 1000, 260);
        // The splitter is made without a parent so that the timeline can be built on it; it gets
        // the Qt widget as its native parent before Create runs.
        auto* splitter = new TL_SplitterWindowQT(nullptr);
        timeline = std::make_unique<CountingTimeline>(splitter);
        splitter->SetParentNativeWindow(top.get());
        timeline->Create();
        native = static_cast<QWidget*>(splitter->GetNativeWindow());
        native->setGeometry(0, 0, 1000, 260);
        top->show();
        // Mouse events and visibility checks need a window that is really on screen. A failure
        // here is fatal, so gtest skips the test body but still runs TearDown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));
    }
    void TearDown() override
    {
        // Disconnecting comes first, while the project, the settings and the cursor channel still
        // exist for the timeline to leave.
        if (timeline)
            timeline->ConnectToDataSet(nullptr, nullptr, nullptr);
        // The global observable outlives the fixture, so a spy left on it would be a dangling
        // pointer in the next test. The flags are false when Spy was not called.
        if (cursorSpyOn)
            AS_GlobalCellIteratorObservable.RemoveObserver(&cursorSpy);
        if (settingsSpyOn)
            settings->RemoveObserver(&settingsSpy);
        // The order matters: the timeline goes before the widget it lives in, the settings before
        // the project they were built on, and the player manager after the timeline, whose players
        // may still log as they are deleted.
        timeline.reset();
        top.reset();
        settings.reset();
        scene.reset();
        players.reset();
        sound.reset();
    }

    void Connect()
    {
        timeline->ConnectToDataSet(scene->project.get(), &AS_GlobalCellIteratorObservable, settings.get());
        // Runs the event loop briefly, so that the layout and paint events caused by connecting
        // are handled before a test measures or clicks.
        QTest::qWait(20);
    }
    // Spies registered after the timeline.
    void Spy()
    {
        // Call once per test, since TearDown removes each spy a single time.
        AS_GlobalCellIteratorObservable.AddObserver(&cursorSpy);
        settings->AddObserver(&settingsSpy);
        cursorSpyOn = settingsSpyOn = true;
    }
    // A two-second tone on the sound element, frames 0 to 24.
    void GiveSceneSound()
    {
        // The ASSERTs below leave this helper and not the calling test, which goes on without
        // sound unless it checks for a fatal failure itself.
        const PL_FileSpec file = sound->env.Tone("tone.wav", 2.0);
        UT_SharedPtr<SE_SoundData> data = sound->env.manager().CreateImportedFile(file);
        ASSERT_TRUE(data);
        SE_SoundBufferDesc desc;
        desc.m_startFrame = 0;
        desc.m_stopFrame = 24;
        desc.m_inTime = 0.0f;
        desc.m_outTime = 1.0f;
        ASSERT_GT(scene->sound->Import(data, desc), 0);
    }
    static QWidget* widget(TL_BasicWindow& view)
    {
        // The cast is unchecked, so the view must be one implemented by TL_BasicWindowQT.
        return static_cast<TL_BasicWindowQT*>(view.GetImplementation())->GetQTWindow();
    }
    QWidget* tracksWidget() { return widget(timeline->GetTracksView()); }
    // Read from the ruler at each call, so positions follow its present width. With cells 12 wide,
    // frameOnRuler(3) gives x = 3 * 12 + 6 = 42; there is no scroll offset in it, so frame 0 must
    // be at the left edge.
    int cellWidth() { return timeline->GetTracksView().GetRuler().GetCellWidth(); }
    // The middle of a frame's cell on the ruler, in the tracks view's widget.
    QPoint frameOnRuler(int frame) { return QPoint(frame * cellWidth() + cellWidth() / 2, 6); }
    int frameRate() const { return scene->project->GetFrameRate(); }

    std::unique_ptr<SoundEnvironmentHolder> sound;
    std::unique_ptr<RecordingPlayerManager> players;
    std::unique_ptr<SceneFixture> scene;
    CDopeSheetObj* other = nullptr;
    std::unique_ptr<SPO_SettingsMgr> settings;
    std::unique_ptr<QWidget> top;
    std::unique_ptr<CountingTimeline> timeline;
    QWidget* native = nullptr;
    CursorSpy cursorSpy;
    SettingsSpy settingsSpy;
    bool cursorSpyOn = false;
    bool settingsSpyOn = false;
};
