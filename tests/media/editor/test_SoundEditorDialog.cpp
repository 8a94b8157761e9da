// The sound element editor dialog in a real window: typed fields against the
// edit data's values, the slider mappings, the buttons a selection enables,
// the lip-sync mouth under the frame pointer, playback of the element, and
// OK and Cancel through the edit command as one undo step.

#include "media/editor/EditCommandSupport.h"
#include "media/editor/EditDataSupport.h"
#include "media/sound/ManualSink.h"
#include "media/sound/SoundFixtures.h"

#include "core/settings/RM_CoreResource.h"
#include "document/sound/SE_SoundBuffer.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "media/editor/MMX_EditSoundLevelCmd.h"
#include "media/editor/SE_SingleWaveView.h"
#include "media/editor/SE_SoundElementEditorDlg.h"
#include "media/sound/MMX_AudioSink.h"
#include "support/UndoRoundTrip.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

constexpr int kFrameRate = 12;

// Searches the whole widget tree for both name and type. A miss is recorded as a failure but null
// is still returned, so a caller that uses the result at once depends on the name being right.
template <typename T>
T* Child(SE_SoundElementEditorDlg& dlg, const char* name)
{
    T* child = dlg.GetDialog()->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

void Type(QLineEdit* edit, const QString& text)
{
    // Backspace removes the selected old text even when the new text is empty, and Return commits
    // the entry the way a user would.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Two stand-in clips, frames 2..12 and 20..40000, in a shown dialog.
struct Editor {
    // The second clip runs to 40000 so that frame numbers beyond the largest allowed one can be
    // tried on it.
    explicit Editor(std::vector<editfx::Placement> placements = {{2, 12, 0.0f, 1.0f}, {20, 40000, 0.5f, 2.0f}})
        : cells(editfx::Cells(placements))
    {
        dlg = std::make_unique<SE_SoundElementEditorDlg>(nullptr);
        // The dialog keeps working on these cells, and streamed goes in by reference, so both are
        // members that outlive it.
        dlg->SetPars(&cells, streamed, kFrameRate, 0x00c08040);
        dlg->GetDialog()->show();
        // EXPECT rather than ASSERT, because a constructor cannot return the way ASSERT does.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg->GetDialog()));
    }
    ~Editor()
    {
        // The dialog goes first, while the buffers its cells point to still exist; Release then
        // deletes them.
        dlg.reset();
        editfx::Release(cells);
    }

    std::vector<AS_DopeSheetSoundCell> cells;
    bool streamed = true;
    std::unique_ptr<SE_SoundElementEditorDlg> dlg;
};

} // namespace

TEST(WindowSoundEditorDialog, TypedFieldsReachTheEditDataAndShowWhatItHolds)
{
    // The order must match the names array below, which is indexed by these values.
    enum Field { StartFrame, StopFrame, StartTime, Loops };
    struct Row {
        int clip;
        Field field;
        const char* typed;
        double stored; // the edit data's value afterwards
        const char* shown;
    };
    // Frame fields show the stored frame plus one. Typing 5 stores 4; typing 40000 would mean
    // 39999, is limited to 32766 and shows as 32767.
    const Row rows[] = {
        {0, StartFrame, "0", 0, "1"},          // below 1: frame 0
        {0, StartFrame, "5", 4, "5"},          // shown numbers count from 1
        {1, StartFrame, "40000", 32766, "32767"}, // above the largest frame number
        {1, StopFrame, "40000", 32766, "32767"},
        {0, StartTime, "0.25", 0.25, "0.250"},
        {0, Loops, "-3", 1, "0"}, // negatives as 0; a clip plays at least once, and one pass shows 0
        {0, Loops, "3", 3, "3"},
    };
    const char* names[] = {"startFrameEdit", "stopFrameEdit", "startTimeEdit", "loopCountEdit"};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(names[r.field]) + " " + r.typed);
        // A new dialog for each row, so no row starts from the values an earlier one left.
        Editor e;
        SE_SoundLevelDlgData& data = e.dlg->Data();
        // The fields act on the selected clip and are disabled without one, so the selection has
        // to come before typing.
        data.SetSelection(r.clip);
        auto* edit = Child<QLineEdit>(*e.dlg, names[r.field]);
        ASSERT_TRUE(edit->isEnabled());
        Type(edit, QString::fromLatin1(r.typed));
        double stored = 0;
        switch (r.field) {
        case StartFrame: stored = double(data.GetStartFrame(r.clip)); break;
        case StopFrame: stored = double(data.GetStopFrame(r.clip)); break;
        case StartTime: stored = double(data.GetStartTime(r.clip)); break;
        case Loops: stored = double(data.GetLooping(r.clip)); break;
        }
        // Exact comparison works across the field types because the frame numbers, loop counts and
        // 0.25 all have exact floating-point values.
        EXPECT_DOUBLE_EQ(stored, r.stored);
        EXPECT_EQ(edit->text(), QString::fromLatin1(r.shown));
        EXPECT_EQ(e.dlg->Result(), 0) << "Return in a field does not end the dialog";
        // Result is 0 after a Cancel as well as before any end, so only the visible window proves
        // that Return did not cancel.
        EXPECT_TRUE(e.dlg->GetDialog()->isVisible());
    }
}

TEST(WindowSoundEditorDialog, SlidersMapVolumeAndZoom)
{
    Editor e;
    SE_SoundLevelDlgData& data = e.dlg->Data();
    auto* zoom = Child<QSlider>(*e.dlg, "zoomSlider");
    auto* volume = Child<QSlider>(*e.dlg, "soundVolume");
    // The zoom slider counts hundredths, so its starting value of 33 is a factor of 0.33.
    EXPECT_EQ(zoom->value(), 33);
    EXPECT_FLOAT_EQ(data.GetZoomFactor(), 0.33f);
    zoom->setValue(50);
    EXPECT_FLOAT_EQ(data.GetZoomFactor(), 0.5f);

    data.SetSelection(1);
    // The volume is 1 + slider / 50: 0 gives 1, 50 gives 2, -25 gives 0.5, and a volume of 1.5
    // puts the slider at 25.
    EXPECT_EQ(volume->value(), 0); // volume 1
    volume->setValue(50);
    EXPECT_FLOAT_EQ(data.GetVolume(1), 2.0f);
    volume->setValue(-25);
    EXPECT_FLOAT_EQ(data.GetVolume(1), 0.5f);
    // Clip 0 is changed while clip 1 is selected; selecting it afterwards must bring the slider to
    // its stored volume.
    data.SetVolume(0, 1.5f);
    data.SetSelection(0);
    EXPECT_EQ(volume->value(), 25);
}

TEST(WindowSoundEditorDialog, SelectionAndFramePointerEnableTheButtons)
{
    Editor e;
    SE_SoundLevelDlgData& data = e.dlg->Data();
    auto* startFrame = Child<QLineEdit>(*e.dlg, "startFrameEdit");
    auto* del = Child<QPushButton>(*e.dlg, "deleteButton");
    auto* import = Child<QPushButton>(*e.dlg, "importButton");
    auto* lipSync = Child<QPushButton>(*e.dlg, "lipSyncButton");
    auto* name = Child<QLabel>(*e.dlg, "soundName");

    // No selection: fields off and neutral.
    EXPECT_FALSE(startFrame->isEnabled());
    // The neutral values are frame 0, shown as 1, and a single pass, shown as 0 loops.
    EXPECT_EQ(startFrame->text(), QStringLiteral("1"));
    EXPECT_EQ(Child<QLineEdit>(*e.dlg, "loopCountEdit")->text(), QStringLiteral("0"));
    EXPECT_FALSE(del->isEnabled());
    EXPECT_FALSE(lipSync->isEnabled());
    EXPECT_TRUE(import->isEnabled()) << "frame 0 is free";

    data.SetSelection(1);
    EXPECT_TRUE(startFrame->isEnabled());
    // Clip 1 starts on frame 20, and the field counts from 1.
    EXPECT_EQ(startFrame->text(), QStringLiteral("21"));
    EXPECT_EQ(Child<QLineEdit>(*e.dlg, "startTimeEdit")->text(), QStringLiteral("0.500"));
    EXPECT_TRUE(del->isEnabled());
    EXPECT_TRUE(lipSync->isEnabled());
    // These values come from the format ClipBuffer sets: 4 seconds, 22050 samples a second, 16
    // bits and two channels.
    EXPECT_EQ(Child<QLabel>(*e.dlg, "soundProperties")->text(), QStringLiteral("4.000 Sec 22.050 Khz 16 Bits Stereo"));
    (void)name;

    // The pointer on frame 6 (cell 5) lies inside clip 0: nothing can be imported there.
    e.dlg->LevelView()->SetPlaybackPointer(6, ePointerToNearEdge);
    EXPECT_EQ(Child<QLabel>(*e.dlg, "currentFrame")->text(), QStringLiteral("6"));
    EXPECT_FALSE(import->isEnabled());
    // Position 15 is cell 14, in the gap between clip 0, which ends at 12, and clip 1, which
    // starts at 20.
    e.dlg->LevelView()->SetPlaybackPointer(15, ePointerToNearEdge);
    EXPECT_TRUE(import->isEnabled());

    // Delete erases the selected clip.
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(data.GetNbOfBuffer(), 1);
    // One clip is left, but erasing the selected one leaves nothing selected, so Delete is off
    // again.
    EXPECT_FALSE(del->isEnabled());
}

TEST(WindowSoundEditorDialog, TheMouthUnderThePointerShowsWithItsName)
{
    Editor e;
    // Set directly on the cells the dialog was given; the pointer moves below make it read them.
    // Cells count from the start of the element, not of the clip, so cell 4 lies under pointer 5.
    e.cells[0].SetLipSyncInfo(4, 3, false); // mouth C on cell 4
    e.cells[0].SetLipSyncInfo(4, UT_String("ah"));
    // A different mouth on the neighbouring cell, so that a pointer off by one would show a wrong
    // letter.
    e.cells[0].SetLipSyncInfo(5, 8, false);
    auto* label = Child<QLabel>(*e.dlg, "lipsyncUserName");
    auto* preview = Child<QLabel>(*e.dlg, "lipsyncPreview");
    auto* mouthC = Child<QToolButton>(*e.dlg, "lipSyncC");
    auto* mouthA = Child<QToolButton>(*e.dlg, "lipSyncA");
    const QImage mouthXPicture = RM_RenderResource::RM_LoadImage(UT_String("icons/LipSyncLib/MouthX_big.png"));
    const QImage mouthCPicture = RM_RenderResource::RM_LoadImage(UT_String("icons/LipSyncLib/MouthC_big.png"));
    // If both pictures loaded as the same image, or both failed to load, the comparisons below
    // could not tell the mouths apart.
    ASSERT_NE(mouthXPicture.convertToFormat(QImage::Format_ARGB32_Premultiplied),
              mouthCPicture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // The picture has passed through a pixmap, which may change its pixel format, and images in
    // different formats do not compare equal. Both sides are therefore converted to one format.
    auto shown = [&] { return preview->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); };

    e.dlg->LevelView()->SetPlaybackPointer(5, ePointerToNearEdge);
    EXPECT_EQ(label->text(), QStringLiteral("ah(C)"));
    EXPECT_EQ(shown(), mouthCPicture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_TRUE(mouthC->isEnabled());

    // Cell 14 belongs to no clip, so the resting mouth X is shown and there is no frame whose
    // mouth a button could set.
    e.dlg->LevelView()->SetPlaybackPointer(15, ePointerToNearEdge); // no lip-sync there
    EXPECT_EQ(label->text(), QString());
    EXPECT_EQ(shown(), mouthXPicture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_FALSE(mouthC->isEnabled());

    // A mouth button sets the mouth of the frame under the pointer.
    e.dlg->LevelView()->SetPlaybackPointer(5, ePointerToNearEdge);
    QTest::mouseClick(mouthA, Qt::LeftButton);
    int mouth = 0;
    UT_String name;
    // Only the mouth number changes, from 3 (C) to 1 (A). The name stays, so the label goes from
    // ah(C) to ah(A).
    ASSERT_TRUE(e.cells[0].GetLipSyncInfo(4, mouth, name));
    EXPECT_EQ(mouth, 1);
    EXPECT_EQ(label->text(), QStringLiteral("ah(A)"));
}

// A sox-made sound, frames 0 to 10, played into manual-clock sinks.
struct Playing {
    Playing()
    {
        // The maker is global and captures this object, so only one Playing may exist at a time,
        // and the destructor has to clear it.
        MMX_AudioSink::s_maker = [this] {
            auto sink = std::make_unique<ManualSink>();
            // The sink itself passes to whoever asked for it. This plain pointer lets a test
            // advance the clock but does not keep the sink alive.
            sinks.push_back(sink.get());
            return std::unique_ptr<MMX_AudioSink>(std::move(sink));
        };
        SE_SoundBufferIntrf* buffer =
            SE_SoundBufferFactoryAbstract::m_impl->Create(soundfx::SoundOf(soundfx::Fixture("aiff")), kFrameRate);
        // Starting from the buffer's own properties keeps everything but the two frame numbers as
        // the factory set it.
        SE_SoundBufferDesc d = buffer->GetProperties();
        d.m_startFrame = 0;
        d.m_stopFrame = 10;
        buffer->SetProperties(d);
        cells.emplace_back(buffer);
        dlg = std::make_unique<SE_SoundElementEditorDlg>(nullptr);
        dlg->SetPars(&cells, streamed, kFrameRate, 0);
    }
    ~Playing()
    {
        // Destroying the dialog first ends any playback while the sinks' maker and the sound
        // buffers are still there.
        dlg.reset();
        MMX_AudioSink::s_maker = nullptr;
        editfx::Release(cells);
    }
    std::vector<AS_DopeSheetSoundCell> cells;
    bool streamed = false;
    std::unique_ptr<SE_SoundElementEditorDlg> dlg;
    std::vector<ManualSink*> sinks;
};

TEST(WindowSoundEditorDialog, PlayingTheElementPastTheRangeEndStartsAtTheRangeStart)
{
    Playing p;
    int start = 0, end = 0;
    p.dlg->Data().GetPlaybackRangeSelection(start, end);
    // The pointer must be able to differ between the range's end and frame 1, or the restart could
    // not be seen.
    ASSERT_GT(end, 1);
    p.dlg->LevelView()->SetPlaybackPointer(end + 3, ePointerToNearEdge);
    auto* play = Child<QToolButton>(*p.dlg, "playStopLevel");
    auto* next = Child<QToolButton>(*p.dlg, "nextFrameLevel");
    // Checking the button starts playback just as a click does; unchecking it stops it.
    play->setChecked(true);
    ASSERT_NE(p.dlg->Player(), nullptr);
    EXPECT_TRUE(p.dlg->PlayingLevel());
    EXPECT_EQ(p.dlg->LevelView()->GetPlaybackPointer(), 1);
    EXPECT_TRUE(play->isChecked());
    EXPECT_TRUE(play->isEnabled());
    EXPECT_FALSE(next->isEnabled()) << "no stepping while playing";
    EXPECT_TRUE(p.dlg->PlaybackTimer()->isActive());
    // In milliseconds, so the pointer is refreshed 20 times a second.
    EXPECT_EQ(p.dlg->PlaybackTimer()->interval(), 50);

    // Stepping does nothing while a player exists.
    p.dlg->OnNextFramelevel();
    EXPECT_EQ(p.dlg->LevelView()->GetPlaybackPointer(), 1);
    // A second play does not start another player.
    MMX_SoundPlayer* first = p.dlg->Player();
    p.dlg->OnPlaylevel();
    EXPECT_EQ(p.dlg->Player(), first);

    // Stopping by the user keeps the pointer where it is.
    play->setChecked(false);
    EXPECT_EQ(p.dlg->Player(), nullptr);
    // The clock was never advanced, so 1 is where playback stood. A jump to the range's end would
    // show here.
    EXPECT_EQ(p.dlg->LevelView()->GetPlaybackPointer(), 1);
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(p.dlg->PlaybackTimer()->isActive());
}

TEST(WindowSoundEditorDialog, OkOrCancelWhilePlayingStopsPlayback)
{
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        Playing p;
        p.dlg->Data().SetSelection(0);
        int result = -1;
        bool wasPlaying = false;
        // Exec blocks until a button ends the dialog, so the input is queued first and runs once
        // its event loop starts. The captured locals stay valid because Exec returns only after
        // the click.
        QTimer::singleShot(0, [&] {
            Child<QToolButton>(*p.dlg, "playStopWave")->setChecked(true);
            // Remembered here because the player is gone once Exec returns. A player without
            // PlayingLevel is playing the single sound, not the element.
            wasPlaying = p.dlg->Player() != nullptr && !p.dlg->PlayingLevel();
            auto* buttons = Child<UI_OKCancelButtons>(*p.dlg, "m_OKCancelButtons");
            QTest::mouseClick(ok ? buttons->getOKButton() : buttons->getCancelButton(), Qt::LeftButton);
        });
        result = p.dlg->Exec();
        EXPECT_TRUE(wasPlaying);
        EXPECT_EQ(result, ok ? 1 : 0);
        EXPECT_EQ(p.dlg->Player(), nullptr);
        EXPECT_FALSE(Child<QToolButton>(*p.dlg, "playStopWave")->isChecked());
    }
}

namespace {

// Joins the real dialog to the edit command on a real project, where the tests above work on loose
// cells or with a double. Command takes the dialog by reference and keeps only its address, so
// each test creates the dialog first.
class EditorThroughCommand : public ::testing::Test, public editfx::SoundProject {
protected:
    void SetUp() override
    {
        // Clip 0 starts on frame 2, so typing 1, which is frame 0, is a real change; an unchanged
        // copy would make OK give no undo step.
        ASSERT_GT(Place(stereo, 2, 12, 0.0f, 1.0f), 0);
        ASSERT_GT(Place(mono, 20, 30, 0.25f, 0.75f), 0);
    }
    std::unique_ptr<MMX_EditSoundLevelCmd> Command(SE_SoundElementEditorDlg& dlg)
    {
        auto command = std::make_unique<MMX_EditSoundLevelCmd>(project.get(), At(2), scene->GetDopeSheetId());
        command->setDialog(&dlg);
        command->setProgressWnd(&progress);
        return command;
    }
    // Selects clip 0, types frame 1 as its start and ends with OK or Cancel.
    void EditThenEnd(SE_SoundElementEditorDlg& dlg, bool ok)
    {
        // Must be queued before EditProperties, which blocks in the dialog. The flag is captured
        // by value because this function has returned by the time the timer fires.
        QTimer::singleShot(0, [&dlg, ok] {
            dlg.Data().SetSelection(0);
            Type(Child<QLineEdit>(dlg, "startFrameEdit"), QStringLiteral("1"));
            auto* buttons = Child<UI_OKCancelButtons>(dlg, "m_OKCancelButtons");
            QTest::mouseClick(ok ? buttons->getOKButton() : buttons->getCancelButton(), Qt::LeftButton);
        });
    }
    editfx::ProgressRecorder progress;
    editfx::StopCounter players;
};

} // namespace

TEST_F(EditorThroughCommand, CancelLeavesTheStoredBytes)
{
    const QByteArray before = Stored();
    SE_SoundElementEditorDlg dlg(nullptr);
    auto command = Command(dlg);
    EditThenEnd(dlg, false);
    EXPECT_FALSE(command->EditProperties(0));
    // The typed start had already reached the edit data when Cancel was clicked, so equal bytes
    // show that the change stayed in the copy.
    EXPECT_EQ(Stored(), before);
}

TEST_F(EditorThroughCommand, OkIsOneUndoStep)
{
    SE_SoundElementEditorDlg dlg(nullptr);
    auto command = Command(dlg);
    EditThenEnd(dlg, true);
    ASSERT_TRUE(command->EditProperties(0));
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        SE_SoundBufferDesc first;
        voice->GetCells()[0].GetProperties(&first);
        // The typed 1 is stored as frame 0.
        EXPECT_EQ(first.m_startFrame, 0u);
    };
    UndoRoundTrip(*project).RunCommand(std::move(command), UT_String("Edit Sound Element"), hooks);
}

TEST(WindowSoundEditorDialog, PlayingTheSoundNearItsEndRestartsFromTheClipStart)
{
    struct Row {
        float pointer; // seconds in the sound
        float shownAfterPlay;
    };
    SE_SoundData::SoundFormat format;
    {
        // Opened only to read the sound's format, and closed by the scope before the rows below
        // install their own sink maker.
        Playing probe;
        probe.dlg->Data().GetSoundFormat(0, format);
    }
    const float duration = float(format.m_duration);
    const float sample = 1.0f / float(format.m_sampleRate);
    // Times are derived from the sound's real length. Three samples before the end is inside the
    // limit of six and restarts at 0; a tenth of a second before it is far outside and plays from
    // there.
    const Row rows[] = {
        {0.25f, 0.25f},                   // plays from the pointer
        {duration - 3 * sample, 0.0f},    // within 6 samples of the end: from the start
        {duration - 0.1f, duration - 0.1f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pointer);
        Playing p;
        p.dlg->Data().SetSelection(0);
        p.dlg->WaveView()->SetPlaybackPointer(r.pointer, ePointerToNearEdge);
        Child<QToolButton>(*p.dlg, "playStopWave")->setChecked(true);
        ASSERT_NE(p.dlg->Player(), nullptr);
        EXPECT_FALSE(p.dlg->PlayingLevel());
        // The clock stands still, so the pointer shows where playback began.
        EXPECT_NEAR(p.dlg->WaveView()->GetPlaybackPointer(), r.shownAfterPlay, 1e-4);
        EXPECT_FALSE(Child<QToolButton>(*p.dlg, "rewindWave")->isEnabled());
        Child<QToolButton>(*p.dlg, "playStopWave")->setChecked(false);
        EXPECT_EQ(p.dlg->Player(), nullptr);
    }
}

TEST(WindowSoundEditorDialog, TheOneSoundVariant)
{
    std::vector<AS_DopeSheetSoundCell> cells = editfx::Cells({{0, 30, 1.25f, 2.75f, 4.0f}});
    bool streamed = false;
    {
        // The inner scope destroys the dialog before the cells' buffers are released.
        SE_SimpleSoundLevelEditorDlg dlg(nullptr);
        dlg.SetPars(&cells, streamed, kFrameRate, 0);
        // Widgets of a window that is not shown all report themselves invisible, so the two checks
        // for hidden parts mean something only after this.
        dlg.GetDialog()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.GetDialog()));
        EXPECT_FALSE(Child<QWidget>(dlg, "levelScroller")->isVisible());
        EXPECT_FALSE(Child<QWidget>(dlg, "levelScrollBar")->isVisible());
        EXPECT_EQ(Child<QSlider>(dlg, "zoomSlider")->value(), 0);
        // With a single sound there is nothing to choose, so its clip is selected from the start
        // and Delete works at once.
        EXPECT_EQ(dlg.Data().GetSelection(), 0);
        // The times appear as whole numbers: 1.25 shows as 1 and 2.75 as 3, so the value is
        // rounded and not cut off.
        EXPECT_EQ(Child<QLineEdit>(dlg, "startTimeEdit")->text(), QStringLiteral("1"));
        EXPECT_EQ(Child<QLineEdit>(dlg, "stopTimeEdit")->text(), QStringLiteral("3"));
        EXPECT_TRUE(Child<QPushButton>(dlg, "deleteButton")->isEnabled());
        EXPECT_FALSE(Child<QPushButton>(dlg, "importButton")->isEnabled());
        QTest::mouseClick(Child<QPushButton>(dlg, "deleteButton"), Qt::LeftButton);
        EXPECT_EQ(dlg.Data().GetNbOfBuffer(), 0);
        EXPECT_TRUE(Child<QPushButton>(dlg, "importButton")->isEnabled()) << "import only without a clip";
    }
    editfx::Release(cells);
}

TEST(WindowSoundEditorDialog, LoopOnPlaysTheRangeAgainUntilStopped)
{
    Playing p;
    int start = 0, end = 0;
    p.dlg->Data().GetPlaybackRangeSelection(start, end);
    // Set before playback starts, so the first pass already knows that it has to repeat.
    Child<QToolButton>(*p.dlg, "loopLevel")->setChecked(true);
    Child<QToolButton>(*p.dlg, "playStopLevel")->setChecked(true);
    ASSERT_NE(p.dlg->Player(), nullptr);
    // Hears the sound out on the manual clock, a tick at a time, until the
    // pointer has come back to frame 1 after reaching the range's end.
    int highest = 1;
    bool again = false;
    // Bounded so that a dialog that never repeats fails instead of hanging: 400 ticks of 0.05
    // seconds are 20 seconds of sound.
    for (int tick = 0; tick < 400 && !again; ++tick) {
        // The newest sink is the one in use; earlier ones may already have been destroyed.
        if (!p.sinks.empty())
            p.sinks.back()->Advance(0.05);
        // The streaming thread queues the next blocks meanwhile.
        QTest::qWait(5);
        // Called by hand so that every tick updates the pointer, however the real timer happens to
        // fire during the wait.
        p.dlg->OnPlaybackTimer();
        const int pointer = p.dlg->LevelView()->GetPlaybackPointer();
        // Playback also begins on frame 1, so a pointer of 1 counts only once it has been beyond
        // 3. The highest value is updated afterwards and thus covers earlier ticks only.
        again = highest > 3 && pointer == 1;
        highest = std::max(highest, pointer);
    }
    EXPECT_TRUE(again) << "the element did not play again; the pointer reached " << highest;
    EXPECT_NE(p.dlg->Player(), nullptr) << "still playing";
    EXPECT_TRUE(p.dlg->PlayingLevel());
    // Stopped by the user: the pointer stays, it does not jump to the range end.
    const int pointer = p.dlg->LevelView()->GetPlaybackPointer();
    Child<QToolButton>(*p.dlg, "playStopLevel")->setChecked(false);
    EXPECT_EQ(p.dlg->Player(), nullptr);
    EXPECT_EQ(p.dlg->LevelView()->GetPlaybackPointer(), pointer);
    // Just after the restart the pointer is near the beginning, so a jump to the end on stopping
    // would be noticed.
    EXPECT_LT(pointer, end);
}

TEST(WindowSoundEditorDialog, WithoutLoopThePlayEndsOnTheRangeEnd)
{
    Playing p;
    int start = 0, end = 0;
    p.dlg->Data().GetPlaybackRangeSelection(start, end);
    Child<QToolButton>(*p.dlg, "playStopLevel")->setChecked(true);
    ASSERT_NE(p.dlg->Player(), nullptr);
    // Ends as soon as the dialog drops its player by itself; nothing here unchecks the play
    // button.
    for (int tick = 0; tick < 400 && p.dlg->Player(); ++tick) {
        if (!p.sinks.empty())
            p.sinks.back()->Advance(0.05);
        QTest::qWait(5);
        p.dlg->OnPlaybackTimer();
    }
    EXPECT_EQ(p.dlg->Player(), nullptr);
    // Playback that runs out leaves the pointer on the range's end, unlike a stop by the user,
    // which leaves it where it was.
    EXPECT_EQ(p.dlg->LevelView()->GetPlaybackPointer(), end);
    // The dialog has to reset its own button, or the next click would uncheck it instead of
    // playing.
    EXPECT_FALSE(Child<QToolButton>(*p.dlg, "playStopLevel")->isChecked());
    EXPECT_TRUE(Child<QToolButton>(*p.dlg, "nextFrameLevel")->isEnabled());
}
