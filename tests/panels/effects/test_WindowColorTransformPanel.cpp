// The colour-transform panel under a window manager on an effect element of
// a real scene: which controls a frame enables, slider drags and key steps,
// typed values accepted and refused, key frames added and removed, and the
// flatten flag; every commit undone and redone by stored bytes.
#include "EffectPanelTestSupport.h"

#include "panels/effects/FXUI_ColorTransform.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "motion/CFunctionBase.h"

#include <QAbstractButton>
#include <QCheckBox>

namespace {

using CT = DC_UpdateColorTransformCommand;

// Fixture with one colour-transform effect that starts at scene frame 4. The tests name frames
// relative to that start, and the helpers add it before they set the scene's current frame. Values
// are read straight from the effect through F(), so a check of the model does not depend on what
// the panel shows.
class WindowColorTransformPanel : public EffectPanelTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first: it installs the command observer, and AddEffect needs the
        // scene.
        EffectPanelTest::SetUp();
        ct = new FX_ColorTransform();
        level = AddEffect(ct, kStart);
    }
    FXUI_ColorTransform* ShowPanel(int relativeFrame)
    {
        // Selection and frame are set before the panel exists, so that its first refresh already
        // finds them.
        AS_GlobalCellIteratorObservable.SetSelection(level);
        AS_GlobalCellIteratorObservable.SetCurrentFrame(kStart + relativeFrame);
        auto* p = Show<FXUI_ColorTransform>("forms/ColorTransformForm.ui", level);
        if (p) {
            // The frame is set once more after Show, so the refresh that follows is for
            // relativeFrame even if showing the panel moved the current frame. The result is null
            // when the panel could not be shown, which is why callers assert on it.
            AS_GlobalCellIteratorObservable.SetCurrentFrame(kStart + relativeFrame);
            p->Refresh();
        }
        return p;
    }
    void GoTo(int relativeFrame)
    {
        // The refresh is explicit, so the controls are up to date when GoTo returns. It needs a
        // panel that has been shown.
        AS_GlobalCellIteratorObservable.SetCurrentFrame(kStart + relativeFrame);
        panel->Refresh();
    }
    QAbstractButton* Button(const char* name) const { return panel->findChild<QAbstractButton*>(name); }
    CFunctionBase* F(int param) const
    {
        // Maps a panel parameter to the effect's function: the remainder by 4 picks the channel,
        // and 4 or more picks the offset. Parameter 6 gives channel 2, additive, which is the blue
        // offset.
        return ct->GetFunction(static_cast<FX_ColorTransform::Channel>(param % 4), param >= 4);
    }

    // Not zero, so that mixing up scene frames and relative frames shows: relative frame 7 is
    // scene frame 11.
    static constexpr int kStart = 4;
    FX_ColorTransform* ct = nullptr;
    AS_EffectLevel* level = nullptr;
};

TEST_F(WindowColorTransformPanel, FramesEnableTheControlsTable)
{
    struct Row {
        const char* what;
        int frame; // relative to the element's start
        // values stands for all eight fields and sliders together. They can be edited only where a
        // key exists, and the first and last frames have keys that can be neither added nor
        // removed.
        bool values, add, remove;
    } const rows[] = {
        {"inner non-key frame", 5, false, true, false}, {"inner key frame", 7, true, false, true},
        {"first frame", 0, true, false, false},         {"last frame", 19, true, false, false},
        {"outside after", 25, false, false, false},     {"outside before", -2, false, false, false},
    };
    // The key goes straight into the effect, past the panel, so the check at the end that no
    // command ran still holds.
    ct->AddKeyFrame(7);
    ASSERT_NE(ShowPanel(0), nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        GoTo(row.frame);
        for (int i = 0; i < FXUI_ColorTransform::kParamCount; ++i) {
            EXPECT_EQ(Field(FXUI_ColorTransform::FieldName(i))->isEnabled(), row.values) << i;
            EXPECT_EQ(Slider(FXUI_ColorTransform::SliderName(i))->isEnabled(), row.values) << i;
        }
        EXPECT_EQ(Button("addPoint")->isEnabled(), row.add);
        EXPECT_EQ(Button("removePoint")->isEnabled(), row.remove);
    }
    EXPECT_TRUE(effectCommands.empty());
}

// The panel is assembled by hand here, because the controls must be disturbed after loading but
// before Initialize.
TEST_F(WindowColorTransformPanel, AFreshPanelMovesEverySliderAtItsFirstShowing)
{
    AS_GlobalCellIteratorObservable.SetSelection(level);
    host = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(host.get());
    auto* p = LoadScenePanel<FXUI_ColorTransform>("forms/ColorTransformForm.ui");
    ASSERT_NE(p, nullptr);
    panel = p;
    layout->addWidget(p);
    // Controls somewhere else than the effect's values (1 and 0), unseen by
    // the panel: only a first refresh that always moves them puts them back.
    for (int i = 0; i < FXUI_ColorTransform::kParamCount; ++i) {
        QSlider* s = Slider(FXUI_ColorTransform::SliderName(i));
        ASSERT_NE(s, nullptr);
        // Without the blocker the panel would hear of the new position and could react to it, and
        // the controls would no longer differ unseen.
        const QSignalBlocker block(s);
        // 17 is neither 500 nor 0, the positions expected below, so a slider that is left alone
        // fails the test.
        s->setValue(17);
    }
    p->Initialize(&doc);
    host->show();
    for (int i = 0; i < 4; ++i) {
        // A multiplier of 1 stands at position 500, the middle of 0 to 1000.
        EXPECT_EQ(Slider(FXUI_ColorTransform::SliderName(i))->value(), 500) << i;
        EXPECT_EQ(Text(FXUI_ColorTransform::FieldName(i)), "1") << i;
    }
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(Slider(FXUI_ColorTransform::SliderName(i))->value(), 0) << i;
        EXPECT_EQ(Text(FXUI_ColorTransform::FieldName(i)), "0") << i;
    }
}

TEST_F(WindowColorTransformPanel, DraggingTheRedMultiplierCommitsOnceOnRelease)
{
    ASSERT_NE(ShowPanel(0), nullptr);
    QSlider* red = Slider("multRedSlider");
    // The slider has 1001 positions. With fewer pixels than that some values have no pixel of
    // their own, and XOf might find none for 600 or 750.
    red->setMinimumWidth(1100);
    host->adjustSize();
    // The new width has to reach the slider before Drag measures its groove and handle.
    QApplication::processEvents();
    ASSERT_EQ(red->value(), 500);
    std::vector<std::string> shown;
    UndoRoundTripHooks hooks;
    hooks.afterUndo = [&] { EXPECT_EQ(Text("multRedEdit"), "1"); };
    hooks.afterRedo = [&] { EXPECT_EQ(Text("multRedEdit"), "1.5"); };
    UndoRoundTrip(*doc.project)
        .Run(
            [&] {
                // Drag calls back once after the press and once for each value, so three texts are
                // collected: 1 at position 500, 1.2 at 600 and 1.5 at 750.
                Drag(red, {600, 750}, [&](int) {
                    shown.push_back(Text("multRedEdit"));
                    // The preview never reaches the model or the history.
                    EXPECT_EQ(Undo().GetUndoCount(), 0u);
                    EXPECT_DOUBLE_EQ(F(0)->ValueAt(0), 1.0);
                });
            },
            hooks);
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "1.2", "1.5"}));
    ASSERT_EQ(effectCommands.size(), 1u);
    EXPECT_EQ(effectCommands[0].label, "Change Colour Transform");
    EXPECT_EQ(effectCommands[0].kind, CT::eCTRedMultiplicative);
    EXPECT_DOUBLE_EQ(effectCommands[0].value, 1.5);
    EXPECT_EQ(Undo().GetUndoCount(), 1u);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Change Colour Transform");
    EXPECT_DOUBLE_EQ(F(0)->ValueAt(0), 1.5);
    EXPECT_TRUE(F(0)->IsKeyPoint(0));
    // The green multiplier has its own function and must not move with red.
    EXPECT_DOUBLE_EQ(F(1)->ValueAt(0), 1.0);
}

TEST_F(WindowColorTransformPanel, ArrowKeysOnAFocusedSliderCommitOneStepEach)
{
    // Frame 19 is the element's last frame, so the offsets can be edited there without adding a
    // key first.
    ASSERT_NE(ShowPanel(19), nullptr);
    QSlider* offset = Slider("addGreenSlider");
    offset->setFocus(Qt::TabFocusReason);
    VZ_WAIT_TRUE(offset->hasFocus());
    UndoRoundTrip(*doc.project).Run([&] { QTest::keyClick(offset, Qt::Key_Right); });
    // The second step is sent on top of the redone first one. Two key presses have to give two
    // commands and two undo steps, not one merged step.
    QTest::keyClick(offset, Qt::Key_Right);
    EXPECT_EQ(Undo().GetUndoCount(), 2u);
    ASSERT_EQ(effectCommands.size(), 2u);
    EXPECT_EQ(effectCommands[1].kind, CT::eCTGreenAdditive);
    // Parameter 5 is the green offset. One position is one unit, so two steps from 0 give 2.
    EXPECT_DOUBLE_EQ(F(5)->ValueAt(19), 2.0);
    EXPECT_EQ(Text("addGreenEdit"), "2");
    // The key at the first frame is untouched.
    EXPECT_DOUBLE_EQ(F(5)->ValueAt(0), 0.0);
}

// Each row edits another parameter, so no row depends on a value left by an earlier one. The red
// row leaves the field after Return as well, and that must not commit a second time.
TEST_F(WindowColorTransformPanel, TypedValuesCommitTable)
{
    struct Row {
        const char* field;
        const char* typed;
        Commit commit;
        int param;
        double value;
        const char* shown;
    } const rows[] = {
        {"multGreenEdit", "1,25", Commit::Return, 1, 1.25, "1.25"},
        {"multAlphaEdit", "0.5", Commit::FocusOut, 3, 0.5, "0.5"},
        {"multRedEdit", "2", Commit::ReturnThenFocusOut, 0, 2.0, "2"},
        {"addBlueEdit", "-40", Commit::Return, 6, -40, "-40"},
        {"addAlphaEdit", "255", Commit::FocusOut, 7, 255, "255"},
    };
    // Frame 9 lies inside the element, where the fields are disabled unless the frame has a key.
    ct->AddKeyFrame(9);
    ASSERT_NE(ShowPanel(9), nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " <- " + row.typed);
        // Emptied for each row, so that the count of one below means this row's commit alone.
        effectCommands.clear();
        // Read before typing, since it is the text that undo has to bring back.
        const std::string before = Text(row.field);
        UndoRoundTripHooks hooks;
        hooks.afterUndo = [&] { EXPECT_EQ(Text(row.field), before); };
        hooks.afterRedo = [&] { EXPECT_EQ(Text(row.field), row.shown); };
        UndoRoundTrip(*doc.project).Run([&] { Type(row.field, row.typed, row.commit); }, hooks);
        ASSERT_EQ(effectCommands.size(), 1u);
        EXPECT_EQ(effectCommands[0].label, "Change Colour Transform");
        EXPECT_EQ(effectCommands[0].kind, row.param);
        EXPECT_DOUBLE_EQ(F(row.param)->ValueAt(9), row.value);
        EXPECT_EQ(Text(row.field), row.shown);
        // Where the slider must follow the typed value: a multiplier of 1.25 goes to 625 and 0.5
        // to 250, while an offset of -40 is its own position.
        const int position = row.param < 4 ? static_cast<int>(row.value * 500) : static_cast<int>(row.value);
        EXPECT_EQ(Slider(FXUI_ColorTransform::SliderName(row.param))->value(), position);
        Undo().ClearAll();
    }
}

// A refused entry shows its warning, puts the old text back and leaves both the command list and
// the history empty.
TEST_F(WindowColorTransformPanel, OutOfRangeEntriesAreRefusedWithTheirBound)
{
    struct Row {
        const char* field;
        const char* typed;
        const char* warning;
        const char* shown;
    } const rows[] = {
        {"multBlueEdit", "2.5", "The maximum value is 2.00", "1"},
        {"addRedEdit", "-300", "The minimum value is -255.00", "0"},
    };
    ASSERT_NE(ShowPanel(0), nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        RecordingMessages messages;
        if (row.typed[0] == '-') {
            // The offset's validator stops a key press that leaves its range;
            // a text set otherwise is still checked when the field is left.
            Field(row.field)->setFocus(Qt::MouseFocusReason);
            VZ_WAIT_TRUE(Field(row.field)->hasFocus());
            Field(row.field)->setText(QString::fromLatin1(row.typed));
            // Moving the focus to the sink is what makes the field check its text here, as no
            // Return is sent.
            sink->setFocus(Qt::TabFocusReason);
            VZ_WAIT_TRUE(sink->hasFocus());
        } else {
            Type(row.field, row.typed, Commit::ReturnThenFocusOut);
        }
        // Exactly one warning: leaving the field after a refused Return must not repeat it.
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{row.warning});
        EXPECT_EQ(Text(row.field), row.shown);
    }
    EXPECT_TRUE(effectCommands.empty());
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
}

TEST_F(WindowColorTransformPanel, AnUnchangedTextCommitsNothingAndIsReformatted)
{
    // SetKeys replaces the function's keys without a command, so the history starts empty. The key
    // at frame 0 gives the field its 1.5.
    SetKeys(F(0), {{0, 1.5}, {19, 1.0}});
    ASSERT_NE(ShowPanel(0), nullptr);
    ASSERT_EQ(Text("multRedEdit"), "1.5");
    // The text differs from the one shown but the number does not, so the panel has to compare
    // values and not strings to commit nothing.
    Type("multRedEdit", "1.50", Commit::FocusOut);
    EXPECT_EQ(Text("multRedEdit"), "1.5");
    EXPECT_TRUE(effectCommands.empty());
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
}

TEST_F(WindowColorTransformPanel, KeyFramesAreAddedAndRemovedOnlyInsideTheEffect)
{
    // Frame 5 is inside the element and has no key, the one case in which a key can be added.
    ASSERT_NE(ShowPanel(5), nullptr);
    ASSERT_TRUE(Button("addPoint")->isEnabled());
    UndoRoundTripHooks hooks;
    // The buttons have to follow undo and redo: without the key adding is possible again, with it
    // removing is.
    hooks.afterUndo = [&] { EXPECT_TRUE(Button("addPoint")->isEnabled()); };
    hooks.afterRedo = [&] { EXPECT_TRUE(Button("removePoint")->isEnabled()); };
    UndoRoundTrip(*doc.project).Run([&] { QTest::mouseClick(Button("addPoint"), Qt::LeftButton); }, hooks);
    ASSERT_EQ(effectCommands.size(), 1u);
    EXPECT_EQ(effectCommands[0].label, "Add CT KeyFrame");
    // One click puts a key into all eight functions, and the removal below takes all eight away. A
    // partial set would leave the frame half editable.
    for (int i = 0; i < FXUI_ColorTransform::kParamCount; ++i)
        EXPECT_TRUE(F(i)->IsKeyPoint(5)) << i;
    EXPECT_TRUE(Field("multRedEdit")->isEnabled());

    UndoRoundTrip(*doc.project).Run([&] { QTest::mouseClick(Button("removePoint"), Qt::LeftButton); });
    ASSERT_EQ(effectCommands.size(), 2u);
    EXPECT_EQ(effectCommands[1].label, "Remove CT KeyFrame");
    for (int i = 0; i < FXUI_ColorTransform::kParamCount; ++i)
        EXPECT_FALSE(F(i)->IsKeyPoint(5)) << i;

    // Outside the element's frames the slots act on nothing.
    const size_t steps = Undo().GetUndoCount();
    // The element covers relative frames 0 to 19, so -1 and 20 are the nearest frames outside it
    // on either side.
    for (int frame : {-1, 20, 25}) {
        GoTo(frame);
        auto* ctPanel = static_cast<FXUI_ColorTransform*>(panel);
        // The slots are called directly because the buttons are disabled at these frames and a
        // click would not reach them. The slots must check the frame range themselves.
        ctPanel->OnAddKeyFrame();
        ctPanel->OnRemoveKeyFrame();
    }
    EXPECT_EQ(effectCommands.size(), 2u);
    EXPECT_EQ(Undo().GetUndoCount(), steps);
}

TEST_F(WindowColorTransformPanel, FlattenStaysOutOfTheHistoryButIsAChangeThatIsSaved)
{
    ASSERT_NE(ShowPanel(0), nullptr);
    QCheckBox* flatten = panel->findChild<QCheckBox*>("flattenCB");
    ASSERT_NE(flatten, nullptr);
    // Building the scene may have left the project marked as modified. The mark is cleared first,
    // so that the one found after the click comes from the flag.
    doc.project->SaveWasSuccessfull();
    ASSERT_FALSE(doc.project->IsSomethingModified());
    // The click lands near the left edge, on the box itself. The middle of a stretched check box
    // may lie beyond its label, where a click does nothing.
    QTest::mouseClick(flatten, Qt::LeftButton, {}, QPoint(6, flatten->height() / 2));
    EXPECT_TRUE(ct->GetFlatten());
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
    EXPECT_TRUE(effectCommands.empty());
    EXPECT_TRUE(doc.project->IsSomethingModified());

    // Saved and read back, the flag is there.
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        // Writer and reader are given the same version, so Store and Load agree on the layout of
        // the data.
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        ct->Store(store);
    }
    // Goes back to the beginning of the file once the writing store is gone, so that the reading
    // store finds what was written.
    file.Reset();
    FX_ColorTransform loaded;
    {
        CPersistentStore store(&file, false);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        loaded.Load(store);
    }
    EXPECT_TRUE(loaded.GetFlatten());

    // A refresh shows the model's flag without toggling it again.
    ct->SetFlatten(false);
    panel->Refresh();
    EXPECT_FALSE(flatten->isChecked());
    EXPECT_FALSE(ct->GetFlatten());
}

TEST_F(WindowColorTransformPanel, RefreshesNeverExecuteACommand)
{
    ct->AddKeyFrame(3);
    ASSERT_NE(ShowPanel(3), nullptr);
    // The notifications come first, then one refresh each for the first frame, the key at 3, a
    // frame without a key, the last frame and one outside. Each may move or disable controls, and
    // a control that took such a change for user input would run a command.
    SendEveryNotification();
    for (int frame : {0, 3, 5, 19, 30})
        GoTo(frame);
    EXPECT_TRUE(effectCommands.empty());
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
}

} // namespace
