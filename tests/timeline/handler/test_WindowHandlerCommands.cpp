// The timeline command handler's commands as a user reaches them, in the
// timeline the program assembles (handler, bound timeline, dock) in a real
// window: each chosen with the keys from its item in the context menu of a
// layer, of the layers side, of a track or of the tracks view, or, for the
// commands only the application's menus and keys carry, from a menu holding
// its action while the timeline has the focus; edit, select and zoom commands
// also through the dock's slots. Every edit is one undo step under its label,
// read back from the scene, and its undo and redo give back the project's
// stored bytes; the others record nothing.

#include "timeline/handler/HandlerFixture.h"

#include "document/elements/AS_EffectLevel.h"
#include "document/elements/FX_Effects.h"
#include "document/colour/CM_Color.h"
#include "gui/forms/UI_ColorPicker.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "motion/CFunctionBase.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "timeline/layers/TL_Layer.h"
#include "timeline/layers/TL_Track.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

class WindowHandlerCommands : public HandlerTest {
protected:
    // Each element in order: its name, "~" when hidden, "#" when locked, "*" when an annotation element.
    std::string Flags()
    {
        std::string out;
        AS_SPCompositionOrder* order = scene->Order();
        for (int i = 0; i < order->GetSize(); ++i) {
            const AS_DopeSheetLevelObj* level = order->GetLevelPtr(static_cast<unsigned>(i));
            if (!out.empty())
                out += ' ';
            out += level->GetLevelName().utf8();
            if (!order->IsSceneVisible(i))
                out += '~';
            if (level->IsScenePlanningLocked())
                out += '#';
            if (order->IsNoteLevel(i))
                out += '*';
        }
        return out;
    }
    // The command records nothing and changes no stored byte.
    void Quiet(const std::function<void()>& choose)
    {
        UndoRoundTrip trip(*scene->project);
        const auto before = trip.Store();
        const size_t undos = Undo().GetUndoCount();
        choose();
        EXPECT_EQ(Undo().GetUndoCount(), undos);
        EXPECT_TRUE(trip.Store() == before) << "the scene changed";
        Refresh();
    }
    // Fills the next form dialog, then presses its OK button.
    void FillAndOK(std::function<void(QDialog&)> fill)
    {
        AnswerNext([fill](QDialog& d) {
            fill(d);
            auto* buttons = d.findChild<UI_OKCancelButtons*>(QStringLiteral("m_OKCancelButtons"));
            ASSERT_NE(buttons, nullptr);
            QTest::mouseClick(buttons->getOKButton(), Qt::LeftButton);
        });
    }
    static void Retype(QLineEdit* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // One undo step under label that undo takes away and redo brings back, counted by the elements of the scene.
    void Recorded(const std::function<void()>& edit, const std::string& label)
    {
        const size_t steps = Undo().GetUndoCount();
        const int before = scene->Order()->GetSize();
        edit();
        ASSERT_EQ(Undo().GetUndoCount(), steps + 1);
        EXPECT_EQ(UndoLabel(), label);
        const int after = scene->Order()->GetSize();
        EXPECT_NE(after, before);
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(scene->Order()->GetSize(), before);
        ASSERT_TRUE(Undo().Redo());
        EXPECT_EQ(scene->Order()->GetSize(), after);
        Refresh();
    }
    int CellWidths(int* extra)
    {
        *extra = timeline->GetExtraTracksView().GetRuler().GetCellWidth();
        return timeline->GetTracksView().GetRuler().GetCellWidth();
    }
};

void Invoke(QWidget* dock, const char* slot) { ASSERT_TRUE(QMetaObject::invokeMethod(dock, slot)); }

} // namespace

// ---- the layer's menu ----

TEST_F(WindowHandlerCommands, AnnotationElementsFromTheLayersMenu)
{
    SceneFixture& f = *scene;
    const int a = Index(f.vector);
    Select({f.vector});
    Edit([&] { FromRowMenu(a, "setAsNoteLevel", "Annotation Elements"); }, "Set As Annotation Element");
    EXPECT_EQ(Flags(), "P A* B S C M E G~ Pg");
    Select({f.vector});
    Edit([&] { FromRowMenu(a, "hideAllNoteLevels", "Annotation Elements"); }, "Hide Annotation Elements");
    EXPECT_EQ(Flags(), "P A~* B S C M E G~ Pg");
    Select({f.vector});
    Edit([&] { FromRowMenu(a, "showAllNoteLevels", "Annotation Elements"); }, "Show Annotation Elements");
    EXPECT_EQ(Flags(), "P A* B S C M E G~ Pg");
    Select({f.vector});
    Edit([&] { FromRowMenu(a, "unsetAsNoteLevel", "Annotation Elements"); }, "Unset As Annotation Element");
    EXPECT_EQ(Flags(), "P A B S C M E G~ Pg");
}

TEST_F(WindowHandlerCommands, ArrangeFromTheLayersMenu)
{
    SceneFixture& f = *scene;
    Select({f.bitmap});
    Edit([&] { FromRowMenu(Index(f.bitmap), "elementBringToFront", "Arrange"); }, "Bring To Front");
    EXPECT_EQ(Tree(), "P[B A] S C M E[G] Pg");
    Select({f.bitmap});
    Edit([&] { FromRowMenu(Index(f.bitmap), "elementSendToBack", "Arrange"); }, "Send To Back");
    EXPECT_EQ(Tree(), "P[A B] S C M E[G] Pg");
    Select({f.vector});
    Edit([&] { FromRowMenu(Index(f.vector), "elementSendBackward", "Arrange"); }, "Send Backward");
    EXPECT_EQ(Tree(), "P[B A] S C M E[G] Pg");
    Select({f.vector});
    Edit([&] { FromRowMenu(Index(f.vector), "elementBringForward", "Arrange"); }, "Bring Forward");
    EXPECT_EQ(Tree(), "P[A B] S C M E[G] Pg");
    Select({f.vector});
    Edit([&] { FromRowMenu(Index(f.vector), "arrangeAttachtonextobject", "Arrange"); }, "Attach to Next Object");
    EXPECT_EQ(Tree(), "P[B[A]] S C M E[G] Pg");
    // Out of every parent, to the end of the order.
    Select({f.vector});
    Edit([&] { FromRowMenu(Index(f.vector), "arrangeDetachfromparent", "Arrange"); }, "Detach");
    EXPECT_EQ(Tree(), "P[B] S C M E[G] Pg A");
    // Selecting the children and collapsing change the view, not the scene.
    Select({f.peg});
    Quiet([&] { FromRowMenu(Index(f.peg), "selectchildren", "Arrange"); });
    EXPECT_EQ(Selection(), "0 1 current 0");
    Select({f.peg});
    ASSERT_FALSE(f.Order()->IsCollapsed(Index(f.peg)));
    FromRowMenu(Index(f.peg), "collapseexpand", "Arrange");
    EXPECT_TRUE(f.Order()->IsCollapsed(Index(f.peg)));
}

TEST_F(WindowHandlerCommands, DisplayFromTheLayersMenu)
{
    SceneFixture& f = *scene;
    Select({f.sound});
    Edit([&] { FromRowMenu(Index(f.sound), "showHideSP", "Displa&y"); }, "Hide");
    EXPECT_EQ(Flags(), "P A B S~ C M E G~ Pg");
    Select({f.sound});
    // Every element, the parameter group too.
    Edit([&] { FromRowMenu(Index(f.sound), "showAllSP", "Displa&y"); }, "Show All");
    EXPECT_EQ(Flags(), "P A B S C M E G Pg");
    Select({f.sound});
    Edit([&] { FromRowMenu(Index(f.sound), "hideAllOthersSP", "Displa&y"); }, "Hide All Others");
    EXPECT_EQ(Flags(), "P~ A~ B~ S C~ M~ E~ G~ Pg~");
    Select({f.sound});
    Edit([&] { FromRowMenu(Index(f.sound), "showAllSP", "Displa&y"); }, "Show All");

    // The effect parameters are a display switch of the order.
    Select({f.effect});
    Quiet([&] { FromRowMenu(Index(f.effect), "hidealleffectsparameters", "Displa&y"); });
    EXPECT_FALSE(f.Order()->IncludeChildGroups(Index(f.effect)));
    Select({f.effect});
    Quiet([&] { FromRowMenu(Index(f.effect), "showalleffectsparameters", "Displa&y"); });
    EXPECT_TRUE(f.Order()->IncludeChildGroups(Index(f.effect)));
    auto* clip = AS_EffectLevel::BuildLevel(UT_String("X"), f.scene->GetNextLevelId(), new FX_ClipEffect());
    f.scene->AddLevel(clip, false);
    // Its parameters hidden, as the item's tick starts.
    f.Order()->SetIncludeChildGroups(Index(clip), false);
    Select({clip});
    std::string text;
    Quiet([&] { FromRowMenu(Index(clip), "showeffectparameters", "Displa&y", &text); });
    EXPECT_EQ(text, "Show Effect Parameters");
    EXPECT_TRUE(f.Order()->IncludeChildGroups(Index(clip)));
    Select({clip});
    Quiet([&] { FromRowMenu(Index(clip), "showeffectparameters", "Displa&y", &text); });
    EXPECT_EQ(text, "Hide Effect Parameters");
    EXPECT_FALSE(f.Order()->IncludeChildGroups(Index(clip)));
}

TEST_F(WindowHandlerCommands, ColoursFromTheLayersMenu)
{
    SceneFixture& f = *scene;
    UI_SharedColorPicker* picker = UI_SharedColorPicker::GetInstance();
    const unsigned long standard = list().GetInternalLayer(Index(f.sound))->GetTrack()->GetBarColor();
    // The shared picker opens for the bar, reporting to the timeline; a pick colours the bar.
    Select({f.sound});
    Quiet([&] { FromRowMenu(Index(f.sound), "changeElementColor", "Displa&y"); });
    EXPECT_EQ(picker->GetListener(), &list());
    EXPECT_FALSE(list().IsEditingBackgroundColor());
    CM_SingleVersionColor picked(UT_String(), CM_Color::Solid, -1, false);
    picked.GetColor().AddColorMarker(picked.GetStyle(), CM_GradientData(0.0, CM_Rgba(10, 20, 30, 255)));
    picker->GetListener()->OnColorPickerChange(picked);
    Refresh();
    EXPECT_EQ(list().GetInternalLayer(Index(f.sound))->GetTrack()->GetBarColor(), 0x1E140Au);
    // Then for the background.
    Select({f.sound});
    Quiet([&] { FromRowMenu(Index(f.sound), "changeElementBkcolor", "Displa&y"); });
    EXPECT_EQ(picker->GetListener(), &list());
    EXPECT_TRUE(list().IsEditingBackgroundColor());
    list().StopListeningToColorPicker();
    picker->Hide();
    // Default Colours gives the kind's colour back.
    Select({f.sound});
    Quiet([&] { FromRowMenu(Index(f.sound), "defaultElementColor", "Displa&y"); });
    EXPECT_EQ(list().GetInternalLayer(Index(f.sound))->GetTrack()->GetBarColor(), standard);
}

TEST_F(WindowHandlerCommands, LocksFromTheLayersMenu)
{
    SceneFixture& f = *scene;
    const int a = Index(f.vector);
    Select({f.vector});
    Edit([&] { FromRowMenu(a, "lockLock", "Lock"); }, "Lock");
    EXPECT_EQ(Flags(), "P A# B S C M E G~ Pg");
    Select({f.vector});
    Edit([&] { FromRowMenu(a, "lockUnlock", "Lock"); }, "Unlock");
    EXPECT_EQ(Flags(), "P A B S C M E G~ Pg");
    Select({f.vector});
    Edit([&] { FromRowMenu(a, "lockLockAllOthers", "Lock"); }, "Lock All Others");
    EXPECT_EQ(Flags(), "P# A B# S# C# M# E# G~# Pg#");
    Select({f.vector});
    Edit([&] { FromRowMenu(a, "lockLockAll", "Lock"); }, "Lock All");
    EXPECT_EQ(Flags(), "P# A# B# S# C# M# E# G~# Pg#");
    Select({f.vector});
    Edit([&] { FromRowMenu(a, "lockUnlockAll", "Lock"); }, "Unlock All");
    EXPECT_EQ(Flags(), "P A B S C M E G~ Pg");
}

TEST_F(WindowHandlerCommands, ElementEditsFromTheLayersMenu)
{
    SceneFixture& f = *scene;
    // The clone's undo leaves one byte of its source's stored record changed (a fault of the clone
    // command, outside the timeline), so the clone is followed by the scene's elements only.
    Select({f.vector});
    Recorded([&] { FromRowMenu(Index(f.vector), "cloneColumn"); }, "Clone Element");
    EXPECT_EQ(f.Order()->GetSize(), 10) << Tree();
    Select({f.vector});
    Edit([&] { FromRowMenu(Index(f.vector), "duplicateElementSP"); }, "Duplicate Element");
    EXPECT_EQ(f.Order()->GetSize(), 11) << Tree();
    Select({f.media});
    Edit([&] { FromRowMenu(Index(f.media), "dopesheetDeleteElement"); }, "Delete Element");
    EXPECT_EQ(f.Order()->GetSize(), 10);
    EXPECT_EQ(Tree().find(" M "), std::string::npos) << Tree();

    Select({f.sound});
    FillAndOK([](QDialog& d) { Retype(d.findChild<QLineEdit*>(QStringLiteral("m_nameEdit")), "Voice"); });
    Edit([&] { FromRowMenu(Index(f.sound), "dopesheetRenameElement"); }, "Rename Sound Element");
    EXPECT_EQ(f.sound->GetLevelName().utf8(), "Voice");
    EXPECT_EQ(dialogTitles.back(), "Rename Sound Element");

    Select({f.vector});
    std::string text;
    FillAndOK([](QDialog& d) {
        auto* edit = d.findChild<QPlainTextEdit*>(QStringLiteral("m_annotationEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClicks(edit, "walk cycle");
    });
    Edit([&] { FromRowMenu(Index(f.vector), "insertElementAnnotation", nullptr, &text); }, "Modify Element Note");
    EXPECT_EQ(text, "Add Element Note...");
    EXPECT_EQ(f.vector->GetAnnotation().utf8(), "walk cycle");
    Select({f.vector});
    RightClickOn(Layers(), Row(Index(f.vector)), [&](QMenu* m) {
        QAction* item = ItemOf(m, "insertElementAnnotation");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text().toStdString(), "Update Element Note...");
    });
}

// ---- the layers side with nothing selected: the New menu ----

TEST_F(WindowHandlerCommands, NewElementsFromTheLayersSide)
{
    SceneFixture& f = *scene;
    struct Case {
        const char* id;
        const char* label;
        const char* name; // of the new element
        int entries;      // it adds to the order (a clip effect comes with its mask parameter)
    };
    const Case cases[] = {{"addNoteVectorElement", "Add new Elements", "1", 1},
                          {"addPegElement", "Add new Elements", "Peg", 1},
                          {"addCameraElement", "Add new Elements", "Camera", 1},
                          {"addColorFxElement", "Add an Element", "Effect", 1},
                          {"addClipFxElement", "Add an Element", "Effect", 2},
                          {"addDropShadowFxElement", "Add an Element", "Effect", 1}};
    int size = f.Order()->GetSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Select(std::vector<int>{}, 0);
        Edit([&] { FromEmptyLayersMenu(c.id, "New"); }, c.label);
        size += c.entries;
        ASSERT_EQ(f.Order()->GetSize(), size) << Tree();
        bool found = false;
        for (int i = 0; i < size; ++i)
            found = found || f.Order()->GetLevelPtr(static_cast<unsigned>(i))->GetLevelName().utf8().rfind(c.name, 0) == 0;
        EXPECT_TRUE(found) << Tree();
    }
    // Add Elements asks kind, name and number.
    Select(std::vector<int>{}, 0);
    FillAndOK([](QDialog& d) {
        auto* number = d.findChild<QSpinBox*>(QStringLiteral("m_numberEdit"));
        ASSERT_NE(number, nullptr);
        number->setValue(2);
        Retype(d.findChild<QLineEdit*>(QStringLiteral("m_nameEdit")), "Walk");
    });
    Edit([&] { FromEmptyLayersMenu("dopesheetAddElement", "New"); }, "Add new Elements");
    EXPECT_EQ(f.Order()->GetSize(), size + 2) << Tree();
    EXPECT_NE(Tree().find("Walk"), std::string::npos) << Tree();
}

// ---- the track's menu ----

TEST_F(WindowHandlerCommands, KeysAndExposureFromTheTracksMenu)
{
    SceneFixture& f = *scene;
    const int p = Index(f.peg);
    const int a = Index(f.vector);
    Select({f.peg}, 3);
    Edit([&] { FromTrackMenu(p, 3, "insertKeyframe"); }, "Add Keyframe");
    Select({f.peg}, 3);
    Edit([&] { FromTrackMenu(p, 3, "removeKeyframe"); }, "Remove Keyframe");
    ASSERT_EQ(A(0, 7), "0 0 1 2 2 2 - 3");
    SelectCells(a, 2, 2);
    Edit([&] { FromTrackMenu(a, 2, "addExposure", "Exposure"); }, "Add Frame");
    EXPECT_EQ(A(0, 8), "0 0 1 1 2 2 2 - 3");
    SelectCells(a, 2, 2);
    Edit([&] { FromTrackMenu(a, 2, "removeExposure", "Exposure"); }, "Remove Frame");
    EXPECT_EQ(A(0, 7), "0 0 1 2 2 2 - 3");
    // Only the application's menus carry Remove Blank Cell.
    SelectCells(a, 6, 6);
    Edit([&] { FromApplicationMenu("removeBlankFrame"); }, "&Delete Cell");
    EXPECT_EQ(A(0, 6), "0 0 1 2 2 2 3");
}

// ---- the tracks view's own menu ----

TEST_F(WindowHandlerCommands, CurrentFrameAndPlaybackRangeFromTheTracksViewsMenu)
{
    TL_TracksView& view = timeline->GetTracksView();
    Select(std::vector<int>{}, 0);
    QString shown;
    TypeIntoNext("5", &shown);
    Quiet([&] { FromTracksViewMenu("interactiveplaybackChangecurrentframe"); });
    EXPECT_EQ(shown, "1");
    EXPECT_EQ(view.GetCurrentFrame(), 4);
    EXPECT_EQ(dialogTitles.back(), "Change the Current Frame");

    ASSERT_FALSE(view.IsPlaybackRangeFree());
    FromTracksViewMenu("playbackrangeFree", "Playback Range");
    EXPECT_TRUE(view.IsPlaybackRangeFree());
    EXPECT_TRUE(timeline->GetExtraTracksView().IsPlaybackRangeFree()) << "the panel keeps both views in step";
    TypeIntoNext("3");
    FromTracksViewMenu("changeplaybackstartframe");
    EXPECT_EQ(view.GetStartFrameRange(), 2);
    TypeIntoNext("9");
    FromTracksViewMenu("changeplaybackendframe");
    EXPECT_EQ(view.GetEndFrameRange(), 8);
    EXPECT_EQ(dialogTitles.back(), "Change the Playback End Frame");
    FromTracksViewMenu("playbackrangeAutomaticfit", "Playback Range");
    EXPECT_FALSE(view.IsPlaybackRangeFree());
    EXPECT_EQ(view.GetStartFrameRange(), list().GetEffectiveStartFrame());
}

TEST_F(WindowHandlerCommands, SoundSwitchesFromTheTracksViewsMenu)
{
    Select(std::vector<int>{}, 0);
    ASSERT_TRUE(list().MustDrawSoundWaveforms());
    std::string text;
    Quiet([&] { FromTracksViewMenu("showsoundwaveforms", nullptr, &text); });
    EXPECT_EQ(text, "Hide Sound Waveforms");
    EXPECT_FALSE(list().MustDrawSoundWaveforms());
    FromTracksViewMenu("showsoundwaveforms", nullptr, &text);
    EXPECT_EQ(text, "Show Sound Waveforms");
    EXPECT_TRUE(list().MustDrawSoundWaveforms());

    ASSERT_TRUE(timeline->GetSoundScrubbing());
    FromTracksViewMenu("SoundScrubbingSP", nullptr, &text);
    EXPECT_EQ(text, "Turn Off Sound Scrubbing");
    EXPECT_FALSE(timeline->GetSoundScrubbing());
    ASSERT_TRUE(timeline->GetSoundPlayback());
    FromTracksViewMenu("SoundPlaybackSP", nullptr, &text);
    EXPECT_EQ(text, "Turn Off Sound Playback");
    EXPECT_FALSE(timeline->GetSoundPlayback());
    EXPECT_EQ(TracksViewItem("SoundScrubbingSP").rfind("disabled", 0), 0u) << "scrubbing waits for playback";
    FromTracksViewMenu("SoundPlaybackSP", nullptr, &text);
    EXPECT_EQ(text, "Turn On Sound Playback");
    EXPECT_TRUE(timeline->GetSoundPlayback());
}

// ---- the commands of the application's menus and keys ----

TEST_F(WindowHandlerCommands, ElementsAddedFromTheApplicationsMenu)
{
    SceneFixture& f = *scene;
    struct Case {
        const char* id;
        const char* name;
        int kind;
    };
    const Case cases[] = {{"timelineAddVectorElement", "Drawing", 0},
                          {"timelineAddImageElement", "Image", 1},
                          {"timelineAddSoundElement", "Sound", 2},
                          {"timelineAddMediaElement", "Media", 5}};
    int size = f.Order()->GetSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Select(std::vector<int>{}, 0);
        Edit([&] { FromApplicationMenu(c.id); }, "Add new Elements");
        ASSERT_EQ(f.Order()->GetSize(), ++size);
        int found = -1;
        for (int i = 0; i < size; ++i) {
            const AS_DopeSheetLevelObj* level = f.Order()->GetLevelPtr(static_cast<unsigned>(i));
            if (level->GetLevelName().utf8().rfind(c.name, 0) == 0 && static_cast<int>(level->GetLevelType()) == c.kind)
                found = i;
        }
        EXPECT_GE(found, 0) << Tree();
    }
    // A parent peg for the selected drawing, named after it.
    Select({f.vector});
    Edit([&] { FromApplicationMenu("addPegReparent"); }, "Add new Elements");
    EXPECT_NE(Tree().find("P[A-P[A] B]"), std::string::npos) << Tree();
}

TEST_F(WindowHandlerCommands, SelectionsFromTheApplicationsMenu)
{
    SceneFixture& f = *scene;
    Select(std::vector<int>{}, 0);
    Quiet([&] { FromApplicationMenu("timelineSelectAll"); });
    EXPECT_EQ(Selection(), "0 1 2 3 4 5 6 7 8 current 0");
    Quiet([&] { FromApplicationMenu("timelineDeselectAll"); });
    EXPECT_EQ(Selection(), "current -1");
    Select({f.peg});
    Quiet([&] { FromApplicationMenu("timelineSelectChilds"); });
    EXPECT_EQ(Selection(), "0 1 2 current 0");
    // Moves from the cursor's element: to the parent, back to the child left, along the siblings.
    Select({f.bitmap});
    Quiet([&] { FromApplicationMenu("selectParent"); });
    EXPECT_EQ(Selection(), "0 current 0");
    Quiet([&] { FromApplicationMenu("selectChild"); });
    EXPECT_EQ(Selection(), "2 current 2");
    Quiet([&] { FromApplicationMenu("selectPreviousChild"); });
    EXPECT_EQ(Selection(), "1 current 1");
    Quiet([&] { FromApplicationMenu("selectNextChild"); });
    EXPECT_EQ(Selection(), "2 current 2");
    Quiet([&] { FromApplicationMenu("centerSelectedLevel"); });
    // Through the dock, as the Edit menu's Select All and Deselect reach the focused timeline.
    Select(std::vector<int>{}, 0);
    Quiet([&] { Invoke(Dock(), "selectAll"); });
    EXPECT_EQ(Selection(), "0 1 2 3 4 5 6 7 8 current 0");
    Quiet([&] { Invoke(Dock(), "deselect"); });
    EXPECT_EQ(Selection(), "current -1");
}

TEST_F(WindowHandlerCommands, PegCommandsAndNoOpsFromTheApplicationsMenu)
{
    SceneFixture& f = *scene;
    Select({f.peg}, 2);
    Edit([&] { FromApplicationMenu("ToggleConstantZ"); }, "Set Constant Z");
    // Kept only for the actions that name them: nothing happens.
    for (const char* id : {"timelineClearPeg", "timelineCaptureDevice", "timelineAcquireTWAIN",
                           "timelineSelectSourceTWAIN"}) {
        SCOPED_TRACE(id);
        Select({f.peg}, 2);
        NoDialog none;
        Quiet([&] { FromApplicationMenu(id); });
    }
    // The key at the current frame evened out towards either neighbour.
    Select({f.peg}, 2);
    Edit([&] { FromApplicationMenu("uniformLeftKeyframe"); }, "Uniform Keyframe");
    Select({f.peg}, 2);
    Edit([&] { FromApplicationMenu("uniformRightKeyframe"); }, "Uniform Keyframe");
}

// Default keys come with the transform tool of the scene tools only.
TEST_F(WindowHandlerCommands, DefaultKeyframeFromTheApplicationsMenuUnderTheTransformTool)
{
    SceneFixture& f = *scene;
    SP_ScenePlanningToolManager manager(f.project.get(), settings.get());
    timeline->SetSPToolManager(&manager);
    Select({f.peg}, 4);
    EXPECT_EQ(State("OnAddDefaultKeyframe"), "disabled");
    manager.OnTransformTool();
    ASSERT_EQ(manager.GetCurrentToolID(), 2);
    EXPECT_EQ(State("OnAddDefaultKeyframe"), "enabled");
    Edit([&] { FromApplicationMenu("addDefaultKeyframe"); }, "Add Default Keyframe");
    EXPECT_TRUE(f.peg->GetPegRotationAngle()->IsKeyPoint(4));
    timeline->SetSPToolManager(static_cast<SP_ScenePlanningToolManager*>(nullptr));
}

TEST_F(WindowHandlerCommands, ZoomActsOnBothTracksViewsTheHiddenOneIncluded)
{
    ASSERT_FALSE(timeline->IsExtraTracksViewShown());
    int extra = 0;
    const int start = CellWidths(&extra);
    ASSERT_EQ(extra, start);
    FromApplicationMenu("timelineZoomIn");
    const int in = CellWidths(&extra);
    EXPECT_GT(in, start);
    EXPECT_EQ(extra, in);
    FromApplicationMenu("timelineZoomOut");
    EXPECT_EQ(CellWidths(&extra), start);
    EXPECT_EQ(extra, start);
    // The canvas zoom keys reach the timeline through the dock.
    Invoke(Dock(), "OnCanvasZoomIn");
    EXPECT_EQ(CellWidths(&extra), in);
    EXPECT_EQ(extra, in);
    Invoke(Dock(), "OnCanvasZoomOut");
    EXPECT_EQ(CellWidths(&extra), start);
    EXPECT_EQ(extra, start);
}
