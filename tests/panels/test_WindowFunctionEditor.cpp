// The function-curve editor window as the application makes it: created by
// the shell's factory kind with the open project, observers added, shown on
// Xvfb. Selections go through the global cell iterator as other views make
// them; edits change the live function through the editor's adapter as a
// drag would, then apply.
#include "PanelsTestSupport.h"

#include "support/UndoRoundTrip.h"
#include "support/WaitFor.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/RM_CoreResource.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/docking/GUT_DockWidget.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"
#include "panels/controls/CCurveSelectors.h"
#include "panels/controls/CToolsDlg.h"
#include "panels/controls/CValuesDlg.h"
#include "panels/curves/CViewArea.h"
#include "panels/editor/SUI_FunctionEditorWnd.h"
#include "render/VZSAppRenderInterface.h"
#include "scenetools/DC_UpdateCameraCommand.h"
#include "scenetools/DC_UpdatePegCommand.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

using Notif = AS_DopeSheetUpdateData;
using Group = CFunctionEditor2::enToolsGroup;

// Records what the other views hear from the cursor channel.
class CursorNotes : public AS_CellIteratorObserverInterface {
public:
    // State and value of each notice in order of arrival; a test clears it to look at one action
    // alone.
    std::vector<std::pair<int, int>> seen;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& d) override { seen.emplace_back(d.m_state, d.m_value); }
};

// Stands in for the renderer so that a test can switch playback on and off; the remaining answers
// are constants.
class FakePlayback : public VZSAppRenderInterface {
public:
    bool playing = false;
    bool InPlayback() const override { return playing; }
    int GetOnionSkinPreviousDrawing() const override { return 0; }
    int GetOnionSkinNextDrawing() const override { return 0; }
    bool AutoLightTableEnabled() const override { return false; }
};

// Gives gtest a type that it can compare with a literal and print when a check fails.
std::string S(const UT_String& s) { return s.ToQString().toStdString(); }

// Builds a scene with two pegs and a camera and opens the editor on it. Peg starts at frame 5 and
// Peg2 at 0, so tests on Peg also show whether scene frames and the curve's own frames are kept
// apart.
class WindowFunctionEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stored before the window is made, so the sync box comes up checked; the frame sync test
        // relies on this and on the value 1 staying stored while the window lives.
        PR_Preferences::StoreUserPref(UT_String("Scene"), UT_String("SyncFrame"), 1);
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim("Scene");
        scene = project->GetCurrentDopeSheet();
        ASSERT_NE(scene, nullptr);
        peg = MakePeg("Peg", 5);
        peg2 = MakePeg("Peg2", 0);
        camera = AS_CameraLevelObj::BuildCamera(UT_String("Cam"), scene->GetNextLevelId(), 21, 640, 480);
        // The camera needs a varying field of view, since the editor shows no function for a
        // constant one.
        camera->SetConstantFOV(false);
        SetKeys(camera->GetFOVFunction(), {{0, 30.0}, {20, 60.0}});
        ASSERT_TRUE(scene->AddLevel(camera, false));
        // The global iterator must know the scene and its composition order before Select can
        // place the cursor in it.
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        AS_GlobalCellIteratorObservable.AddObserver(&cursorNotes);

        // Install registers the editor with the factory, so it has to run before the kind is read
        // and its createWindow checked.
        SUI_FunctionEditorWnd::Install();
        const auto& kind = VZS_ComponentFactory::Instance().functionEditor;
        ASSERT_TRUE(kind && kind->createWindow);
        SUI_FunctionEditorWndInterface* made = kind->createWindow(project.get(), nullptr, nullptr);
        // The factory returns the interface; the tests need the concrete window for its tool bars,
        // dock and status bar. A different class would give null and stop at the next line.
        window.reset(dynamic_cast<SUI_FunctionEditorWnd*>(made));
        ASSERT_NE(window, nullptr);
        editor = window->editor();
        editor->AddObservers();
        window->resize(900, 500);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Borrowed from the editor, as the editor is from the window: neither pointer is usable
        // after the window is reset.
        graph = editor->GetViewArea();
    }
    void TearDown() override
    {
        // The window can be empty here: the frame sync test destroys it itself, and gtest also
        // runs TearDown after a SetUp that stopped at an ASSERT.
        if (window)
            window->editor()->RemoveObservers();
        // The window goes while the project and its levels still exist, since the editor works on
        // the live functions of those levels. The project is deleted after it is no longer
        // registered as the open one.
        window.reset();
        AS_GlobalCellIteratorObservable.RemoveObserver(&cursorNotes);
        CAnimationSetObj::SetOpenProject(nullptr);
        project.reset();
        // The iterator is global and outlives the fixture, so its composition order and selection
        // are dropped before the next test builds another scene.
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.resetSelection();
        VZSAppRenderInterface::SetInstance(nullptr);
    }

    // Makes a peg whose six curves all have keys at frames 0 and 15. Key frames count from the
    // peg's start: with start 5 the key at 15 is reached at scene frame 20. The scene gets the
    // level, and the pointer returned is for use by the tests.
    AS_PegLevelObj* MakePeg(const char* name, int start)
    {
        AS_PegLevelObj* p = AS_PegLevelObj::BuildPeg(UT_String(name), scene->GetNextLevelId(), 16);
        EXPECT_TRUE(scene->AddLevel(p, false));
        p->SetStartFrame(start);
        // Rotation, scales and skewing end on different values (90, 2, 3 and 10), so reading the
        // wrong curve of a peg shows up as a wrong number.
        SetKeys(p->GetPegRotationAngle(), {{0, 0.0}, {15, 90.0}});
        SetKeys(p->GetPegScaleEW(), {{0, 1.0}, {15, 2.0}});
        SetKeys(p->GetPegScaleNS(), {{0, 1.0}, {15, 3.0}});
        SetKeys(p->GetPegSkewingAngle(), {{0, 0.0}, {15, 10.0}});
        SetPathKeys(p->GetPegMotionPath(), {{0, C3DPoint(0, 0, 0)}, {15, C3DPoint(30, 15, 0)}});
        SetPathKeys(p->GetPegPivotPoint(), {{0, C3DPoint(1, 1, 0)}, {15, C3DPoint(2, 1, 0)}});
        return p;
    }

    // A selection as the timeline makes it: the cursor on the element, then
    // the cursor channel's selection notice.
    void Select(AS_DopeSheetLevelObj* level, int frame = 0)
    {
        // The cursor is placed before the notice goes out, because an observer that asks the
        // iterator on being notified has to find the new element and frame. A null level stands
        // for no selection.
        AS_GlobalCellIteratorObservable.SetSelection(level);
        AS_GlobalCellIteratorObservable.SetCurrentFrame(frame);
        AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
        AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
    }

    enSPFunctionType Kind() const { return editor->GetSpec().m_kind; }
    void View(double& x, double& y, double& w, double& h) const { graph->GetWindowPosition(x, y, w, h); }

    // Declared before the window, so that even plain member destruction, which runs in reverse
    // order, takes the window first.
    std::unique_ptr<CAnimationSetObj> project;
    CDopeSheetObj* scene = nullptr;
    AS_PegLevelObj* peg = nullptr;
    AS_PegLevelObj* peg2 = nullptr;
    AS_CameraLevelObj* camera = nullptr;
    std::unique_ptr<SUI_FunctionEditorWnd> window;
    CFunctionEditor2* editor = nullptr;
    CViewArea* graph = nullptr;
    CursorNotes cursorNotes;
};

TEST_F(WindowFunctionEditor, KindFollowsTheSelectionAndIsRemembered)
{
    Select(peg);
    EXPECT_EQ(Kind(), kSPMotionPath); // nothing shown before: the motion path
    // The user picks Rotation in the curve picker with the keyboard.
    auto* picker = window->findChild<CCurvePickerDlg*>();
    // The entry is looked up by its kind rather than by a fixed index, as the list depends on the
    // element shown.
    ASSERT_NE(picker, nullptr);
    int target = -1;
    for (int i = 0; i < picker->count(); ++i)
        if (picker->KindAt(i) == kSPRotationAngle)
            target = i;
    ASSERT_GE(target, 0);
    picker->setFocus();
    // The arrow keys step entry by entry towards the target, so the entries in between become
    // current on the way; the check after the loop is on the last one.
    while (picker->currentIndex() != target)
        QTest::keyClick(picker, picker->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(Kind(), kSPRotationAngle);
    EXPECT_EQ(window->windowTitle().contains("Rotation"), true) << window->windowTitle().toStdString();

    // Rotation was picked while Peg was shown; Peg2 has not been shown yet, so the kind must carry
    // over from one peg to another.
    Select(peg2);
    EXPECT_EQ(Kind(), kSPRotationAngle);
    EXPECT_EQ(editor->GetLevel(), peg2);
    // A peg's Rotation does not exist on a camera, so the kind becomes the field of view. That
    // replaces the remembered kind, and the next peg starts from the motion path and not from the
    // earlier Rotation.
    Select(camera);
    EXPECT_EQ(Kind(), kSPFieldOfView);
    Select(peg);
    EXPECT_EQ(Kind(), kSPMotionPath); // after a camera: the motion path

    // The same element again (a cursor move within it) keeps kind and view.
    editor->OnCurveChanged(kSPSkewingAngle);
    // Values that no default view would produce: any refit or reset on the next selection would
    // show in at least one of the checks below.
    graph->SetWindowPosition(3, -20, 40, 77);
    graph->SetTranslate(2, 4);
    // Same peg, another frame: the notice is the same as for a new element, and the editor has to
    // tell the two apart by the level.
    Select(peg, 3);
    EXPECT_EQ(Kind(), kSPSkewingAngle);
    double x, y, w, h, tx, ty;
    View(x, y, w, h);
    graph->GetTranslate(tx, ty);
    EXPECT_DOUBLE_EQ(x, 3);
    EXPECT_DOUBLE_EQ(y, -20);
    EXPECT_DOUBLE_EQ(w, 40);
    EXPECT_DOUBLE_EQ(h, 77);
    EXPECT_DOUBLE_EQ(tx, 2);
    EXPECT_DOUBLE_EQ(ty, 4);
}

TEST_F(WindowFunctionEditor, ViewHeightPerKind)
{
    // With 0 the angles are shown in degrees and with 1 in radians, as the expected heights of 360
    // and 2 pi below bear out.
    UnitPrefs degrees(0, 3);
    Select(peg);
    struct Row {
        enSPFunctionType kind;
        double height;
    };
    // The seven peg kinds with the default height of their view, in the unit shown: a full turn
    // for the two angles, and fixed heights for the others.
    const Row rows[] = {{kSPScaleNS, 5},   {kSPRotationAngle, 360}, {kSPSkewingAngle, 360}, {kSPVelocity, 100},
                        {kSPMotionPath, 6}, {kSPPivotPoint, 6},      {kSPScaleEW, 5}};
    for (const Row& r : rows) {
        double x0, y0, w0, h0;
        // The width is read before the switch, because a change of kind resets the vertical range
        // but must leave the frames in view as they were.
        View(x0, y0, w0, h0);
        editor->OnCurveChanged(r.kind);
        double x, y, w, h;
        View(x, y, w, h);
        EXPECT_EQ(Kind(), r.kind);
        EXPECT_DOUBLE_EQ(h, r.height) << r.kind;
        EXPECT_DOUBLE_EQ(y, 0) << r.kind;
        EXPECT_DOUBLE_EQ(w, w0) << r.kind << ": the width stays";
        EXPECT_EQ(graph->m_angleSteps, r.kind == kSPRotationAngle || r.kind == kSPSkewingAngle) << r.kind;
    }
    {
        // Lives for this block alone. Rotation is then a full turn of 2 pi high, and the angle
        // steps, which go with degrees, are off.
        UnitPrefs radians(1, 3);
        editor->OnCurveChanged(kSPRotationAngle);
        double x, y, w, h;
        View(x, y, w, h);
        EXPECT_NEAR(h, 2 * std::numbers::pi, 1e-12);
        EXPECT_FALSE(graph->m_angleSteps);
    }
}

TEST_F(WindowFunctionEditor, ViewWidthFromTheLastKeyOrTheDefault)
{
    UnitPrefs degrees(0, 3);
    // A new element: the window starts at its start frame and is as wide as
    // the frame after its last key, at least 10 frames.
    struct Row {
        int start;
        std::vector<std::pair<int, double>> keys;
        double width;
    };
    // The last key at 15 gives 15 + 1 = 16; at 4 it gives 5, raised to the minimum of 10; at 39 it
    // gives 40. The start frame moves the left edge but does not widen the view: start 7 still
    // gives 40. A single key at 2 gives 3, so again 10.
    const Row rows[] = {{0, {{0, 0.0}, {15, 90.0}}, 16}, {0, {{0, 0.0}, {4, 9.0}}, 10}, {7, {{0, 0.0}, {39, 9.0}}, 40},
                        {3, {{2, 1.0}}, 10}};
    // Rotation is chosen on Peg first, so Peg2 comes up with Rotation too and its width is taken
    // from the keys set in the loop.
    Select(peg);
    editor->OnCurveChanged(kSPRotationAngle);
    for (const Row& r : rows) {
        // The start and the keys change while Peg is the one shown, so the selection that follows
        // is what makes the editor read them.
        peg2->SetStartFrame(r.start);
        SetKeys(peg2->GetPegRotationAngle(), r.keys);
        Select(peg2);
        ASSERT_EQ(Kind(), kSPRotationAngle);
        double x, y, w, h;
        View(x, y, w, h);
        EXPECT_DOUBLE_EQ(x, r.start);
        EXPECT_DOUBLE_EQ(w, r.width) << r.width;
        EXPECT_DOUBLE_EQ(y, 0);
        EXPECT_DOUBLE_EQ(h, 360);
        // Leaving Peg2 makes it a new element in the next round; selected twice in a row it would
        // keep the view of the row before.
        Select(peg);
    }
    // A camera whose field of view is constant shows nothing: 10 by 10.
    camera->SetConstantFOV(true);
    // The level is still a camera, but without a varying curve the kind is none, the default
    // duration 0 and the view falls back to its minimum.
    Select(camera);
    EXPECT_EQ(Kind(), kSPFunctionNone);
    EXPECT_EQ(editor->DefaultDuration(), 0);
    double x, y, w, h;
    View(x, y, w, h);
    EXPECT_DOUBLE_EQ(w, 10);
    EXPECT_DOUBLE_EQ(h, 10);
    // A camera with a curve: FOV, 150 high, as wide as its keys.
    camera->SetConstantFOV(false);
    // The camera is already the level shown, so the selection goes to a peg and back to have the
    // editor look at it afresh.
    Select(peg);
    Select(camera);
    EXPECT_EQ(Kind(), kSPFieldOfView);
    View(x, y, w, h);
    // The field of view has its last key at frame 20, and 20 + 1 gives 21.
    EXPECT_DOUBLE_EQ(w, 21);
    EXPECT_DOUBLE_EQ(h, 150);
    EXPECT_TRUE(graph->m_angleSteps);
}

TEST_F(WindowFunctionEditor, SceneNotificationsEmptyTheEditor)
{
    for (Notif::enNotifKind kind : {Notif::SceneRemoving, Notif::CurrentSceneChanged}) {
        // Selected again in each round, since the notice of the round before has left the editor
        // without a function.
        Select(peg);
        ASSERT_NE(editor->CurrentFunction(), nullptr);
        AS_DopeSheetUpdateData d;
        d.m_category = Notif::SceneCategory;
        d.m_kind = kind;
        d.m_scene = scene;
        // Just the notice is sent; the scene itself stays in place, so the editor empties because
        // of what it is told and not because the peg is gone.
        project->GetDopeSheetNotifProxy()->UpdateAllObserver(nullptr, d);
        EXPECT_EQ(editor->CurrentFunction(), nullptr) << kind;
        EXPECT_EQ(Kind(), kSPFunctionNone);
        EXPECT_EQ(window->windowTitle(), QString("Function Editor"));
        double x, y, w, h;
        View(x, y, w, h);
        EXPECT_DOUBLE_EQ(w, 10.0) << kind;
        EXPECT_DOUBLE_EQ(h, 10.0) << kind;
        // With no function there is nothing to scroll, so the bar is disabled and cannot move an
        // empty view.
        EXPECT_FALSE(editor->HorizontalScrollBar()->isEnabled());
    }
}

// ---------------------------------------------------------------- apply

QByteArray StorePeg(AS_PegLevelObj& peg)
{
    // The peg is written to memory, so that two states can be compared byte for byte without a
    // file on disk.
    DB_MemFile file;
    {
        // The store has its own scope so that its destructor has run before the buffer is read.
        CPersistentStore store(&file, true);
        // LoadPeg sets the same version; the two must agree, as the version tells the reader which
        // layout to expect.
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        EXPECT_TRUE(store.StoreObject(&peg));
    }
    // This QByteArray constructor copies the bytes, which is needed because the buffer belongs to
    // the local memory file.
    return QByteArray(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<int>(file.GetLength()));
}

// Reads back what StorePeg wrote and hands the new peg to the caller, who checks it for null. The
// peg is not added to a scene.
std::unique_ptr<AS_PegLevelObj> LoadPeg(const QByteArray& bytes)
{
    DB_MemFile file;
    file.Write(bytes.constData(), static_cast<unsigned long>(bytes.size()));
    // Writing leaves the position at the end; without going back to the start the store would find
    // nothing to read.
    file.Reset();
    CPersistentStore store(&file, false);
    store.SetFileVersion(CPersistentStore::kCurrentVersion);
    std::unique_ptr<AS_PegLevelObj> back(store.LoadDynamicAs<AS_PegLevelObj>());
    // Nothing left over means that loading consumed what storing wrote, so a field missing on the
    // reading side shows here even if the values agree.
    EXPECT_EQ(file.Remaining(), 0u);
    return back;
}

TEST_F(WindowFunctionEditor, ApplyEveryPegKindIsOneUndoStep)
{
    struct Row {
        enSPFunctionType kind;
        const char* label;
    };
    // The label is the undo text expected for the kind; the two scales share one.
    const Row rows[] = {{kSPScaleNS, "Scale Peg"},    {kSPScaleEW, "Scale Peg"},       {kSPRotationAngle, "Rotate Peg"},
                        {kSPSkewingAngle, "Shear Peg"}, {kSPVelocity, "Change Velocity"}, {kSPMotionPath, "Change Motion"},
                        {kSPPivotPoint, "Move Pivot Point"}};
    UT_UndoRedoManager* manager = project->GetUndoRedoManager();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        // From the second row on Peg is already the level shown, so it is OnCurveChanged that
        // brings the next kind, with the edits of earlier rows still in the peg.
        Select(peg);
        editor->OnCurveChanged(r.kind);
        CFunctionBase* f = editor->CurrentFunction();
        ASSERT_NE(f, nullptr);
        // Moving the last key has to change the value at frame 10, which needs another key before
        // it.
        ASSERT_GE(f->GetPointCount(), 2);
        short last = static_cast<short>(f->GetPointCount() - 1);
        graph->SelectKeyPoint(last);
        // Frame 10 lies between the keys at 0 and 15, so an edit of the last key is visible there
        // through the interpolation.
        const double before = f->ValueAt(10);
        double edited = 0;
        UndoRoundTrip trip(*project);
        // The edit sits inside the round trip together with the apply, because it already changes
        // the live function: a state taken after the drag would not be the one that undo has to
        // bring back.
        auto result = trip.Run([&] {
            if (r.kind == kSPVelocity) {
                // The velocity's ends are fixed: a key is added between them.
                f->AddPoint(false, false, 7, 20, false);
                // The added point changes the count, so the index is taken anew; the selection
                // check at the end of the lambda compares with this value.
                last = static_cast<short>(f->GetPointCount() - 1);
                graph->SelectKeyPoint(last);
            } else {
                // The drag: the last key's value changes through the adapter.
                CFunctionPoint* key = f->GetKeyPoint(last);
                double frame = key->GetFrame();
                // With the keys of MakePeg, rotation goes from 90 to 89.25 and the north-south
                // scale from 3 to 2.25; the frame stays, so the timing does not change.
                double value = key->GetValue() - 0.75;
                f->MovePoint(last, value, frame);
            }
            // Checked before the apply: the edit alone must already show in the function that the
            // editor works on.
            EXPECT_NE(f->ValueAt(10), before);
            edited = f->ValueAt(10);
            editor->ApplyChanges(true);
            EXPECT_EQ(S(manager->GetUndoLabel()), r.label);
            // The apply's own notifications did not reload the editor: the
            // key selected by the drag is still selected.
            EXPECT_EQ(graph->GetPointNumber(), last);
        });
        // The apply must have reached the undo stack, and the next check makes sure that it
        // changed the stored state, so a recorded command without effect fails too.
        EXPECT_TRUE(result.recorded);
        EXPECT_NE(result.before, result.done);
        // The editor reads the model after redo, and its backup is the model's copy.
        EXPECT_NEAR(editor->CurrentFunction()->ValueAt(10), edited, 1e-9);

        // Stored, loaded and stored again: the same bytes and values.
        const QByteArray bytes = StorePeg(*peg);
        std::unique_ptr<AS_PegLevelObj> loadedPeg = LoadPeg(bytes);
        ASSERT_NE(loadedPeg, nullptr);
        // The live peg holds doubles that the first store rounds. A loaded peg holds values
        // already rounded, so storing it and storing its own reload must give identical bytes, and
        // that is the pair compared.
        const QByteArray bytes2 = StorePeg(*loadedPeg);
        std::unique_ptr<AS_PegLevelObj> again = LoadPeg(bytes2);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(StorePeg(*again), bytes2);
        // Peg starts at 5 and its last key is at 15, so scene frames 0 to 20 cover the time before
        // the start and the whole curve.
        for (int t = 0; t <= 20; ++t) {
            // Keys are stored in single precision: the loaded peg and the
            // one loaded from its own store agree exactly, the live one to that precision.
            EXPECT_DOUBLE_EQ(again->GetPegRotationAngleValueAt(t), loadedPeg->GetPegRotationAngleValueAt(t));
            EXPECT_DOUBLE_EQ(again->GetPegScaleNSValueAt(t), loadedPeg->GetPegScaleNSValueAt(t));
            EXPECT_DOUBLE_EQ(again->GetPegScaleEWValueAt(t), loadedPeg->GetPegScaleEWValueAt(t));
            EXPECT_DOUBLE_EQ(again->GetPegSkewingAngleValueAt(t), loadedPeg->GetPegSkewingAngleValueAt(t));
            EXPECT_DOUBLE_EQ(again->GetPegVelocityValueAt(t), loadedPeg->GetPegVelocityValueAt(t));
            // The tolerance follows the size of the values: single precision keeps about seven
            // digits, so angles up to 90 get 1e-4 and scales up to 3 get 1e-5.
            EXPECT_NEAR(loadedPeg->GetPegRotationAngleValueAt(t), peg->GetPegRotationAngleValueAt(t), 1e-4);
            EXPECT_NEAR(loadedPeg->GetPegScaleNSValueAt(t), peg->GetPegScaleNSValueAt(t), 1e-5);
            EXPECT_NEAR(loadedPeg->GetPegScaleEWValueAt(t), peg->GetPegScaleEWValueAt(t), 1e-5);
            EXPECT_NEAR(loadedPeg->GetPegSkewingAngleValueAt(t), peg->GetPegSkewingAngleValueAt(t), 1e-4);
            const VS_Vector a = again->GetPegMotionPathValueAt(t), b = loadedPeg->GetPegMotionPathValueAt(t);
            EXPECT_FLOAT_EQ(a.x, b.x);
            EXPECT_FLOAT_EQ(a.y, b.y);
        }
    }
}

TEST_F(WindowFunctionEditor, FieldOfViewEditsIssueTheCameraCommandOfTheirKind)
{
    UT_UndoRedoManager* manager = project->GetUndoRedoManager();
    Select(camera);
    ASSERT_EQ(Kind(), kSPFieldOfView);
    // Kept from before the first edit, to show that a change of value leaves it alone.
    const int duration = camera->GetDuration();

    // A value change: kind 4, the camera keeps its timing.
    {
        CFunctionBase* f = editor->CurrentFunction();
        auto result = UndoRoundTrip(*project).Run([&] {
            // The last key stays at frame 20 and goes from 60 to 75.
            double frame = 20, value = 75;
            f->MovePoint(1, value, frame);
            editor->ApplyChanges(true);
        });
        EXPECT_TRUE(result.recorded);
        EXPECT_EQ(S(manager->GetUndoLabel()), "Change FOV");
        EXPECT_EQ(camera->GetDuration(), duration);
        EXPECT_NEAR(camera->GetFOVFunction()->ValueAt(20), 75, 1e-9);
    }
    // The last key to a later frame: kind 8 re-times the camera.
    {
        // The round trip above ended with undo and redo; selecting a peg and then the camera again
        // makes the editor start the second edit from the camera's present state.
        Select(peg);
        Select(camera);
        CFunctionBase* f = editor->CurrentFunction();
        auto result = UndoRoundTrip(*project).Run([&] {
            // The last key dragged ten frames later.
            camera->GetFOVFunction()->OffsetPoints(20, 10);
            // The keys were moved through the camera and are read through the editor's pointer:
            // both are the same live function, so the key from frame 20 is seen at 30.
            EXPECT_EQ(f->GetPointList().back()->GetFrame(), 30);
            editor->ApplyChanges(true);
        });
        EXPECT_TRUE(result.recorded);
        EXPECT_EQ(S(manager->GetUndoLabel()), "Change FOV");
        // The camera now lasts one frame past its last key, 30 + 1.
        EXPECT_EQ(camera->GetDuration(), 31);
        EXPECT_NE(result.before, result.done);
    }
}

TEST_F(WindowFunctionEditor, UndoAndRedoSlotsTakeFreshBackups)
{
    Select(peg);
    editor->OnCurveChanged(kSPRotationAngle);
    CFunctionBase* f = editor->CurrentFunction();
    graph->SelectKeyPoint(1);
    double frame = 15, value = 45;
    // The key goes from 90 to 45, which gives undo and redo two clearly different values to
    // restore.
    f->MovePoint(1, value, frame);
    editor->ApplyChanges(false);
    editor->OnUndo();
    // The peg is asked by scene frame, so its start of 5 is added; the backup below is a bare
    // function and is asked by its own frame 15. Both mean the same key.
    EXPECT_NEAR(peg->GetPegRotationAngleValueAt(15 + 5), 90, 1e-9);
    ASSERT_NE(editor->GetBackupFunction(), nullptr);
    // A drag writes straight into the live function, so the backup must be a separate object or it
    // would lose the value from before the drag.
    EXPECT_NE(editor->GetBackupFunction(), peg->GetPegRotationAngle());
    EXPECT_NEAR(editor->GetBackupFunction()->ValueAt(15), 90, 1e-9);
    editor->OnRedo();
    // Redo takes a new backup as well; a backup left from the undo would still read 90 here.
    EXPECT_NEAR(editor->GetBackupFunction()->ValueAt(15), 45, 1e-9);
}

// ---------------------------------------------------------------- sync

TEST_F(WindowFunctionEditor, GraphFrameBecomesTheScenesFrame)
{
    FakePlayback playback;
    VZSAppRenderInterface::SetInstance(&playback);
    Select(peg, 0);
    // Does what a pick in the graph does: the graph takes the frame, then its signal tells the
    // editor. The notes are cleared first, so afterwards they hold just what this pick caused.
    auto pick = [&](int frame) {
        cursorNotes.seen.clear();
        graph->SelectFrame(frame);
        emit graph->ViewAreaSelChanged(CViewArea::kSelectFrame);
    };
    pick(12);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 12);
    // One notice per pick: a second one would make the other views update twice for a single move.
    ASSERT_EQ(cursorNotes.seen.size(), 1u);
    EXPECT_EQ(cursorNotes.seen[0], std::make_pair(2, -1));
    EXPECT_EQ(editor->GetLevel(), peg); // its own notice does not reach the editor

    // The scene is already at 12, so the other views hear nothing.
    pick(12); // already current
    EXPECT_TRUE(cursorNotes.seen.empty());

    // During playback a pick in the graph must not move the scene's frame, so 14 is ignored and 12
    // stays.
    playback.playing = true;
    pick(14);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 12);
    EXPECT_TRUE(cursorNotes.seen.empty());
    playback.playing = false;

    // The sync box, clicked: off, and the preference is not written yet.
    QCheckBox* box = window->SyncBox();
    // Checked from the start because SetUp stored 1 before the window was made.
    ASSERT_TRUE(box->isChecked());
    // The click goes near the left edge, where a check box has its indicator.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(editor->SyncFlag());
    pick(16);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 12);
    EXPECT_TRUE(cursorNotes.seen.empty());
    // The default 7 is neither of the stored values, so the result tells a stored 1 from a missing
    // preference.
    EXPECT_EQ(PR_Preferences::LoadUserPref(UT_String("Scene"), UT_String("SyncFrame"), 7), 1);

    // Clicking it on again syncs the frame the graph shows.
    cursorNotes.seen.clear();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    // Frame 16 was picked while the box was off and had no effect then; switching sync on makes up
    // for it without another pick.
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 16);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));

    // Without a function nothing is synchronised.
    Select(nullptr, 3);
    // Empties the editor directly, whatever the selection notice has done, so the frame below is
    // picked with no function shown.
    editor->InitForLevel(nullptr);
    box->setChecked(true);
    // setChecked does not emit clicked, as a real click would, so the slot is called by hand to
    // pass the new state on.
    editor->OnCheckBoxSyncFrame();
    pick(9);
    // The scene keeps frame 3 from the selection above although the sync box is on.
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), 3);
    box->setChecked(false);
    editor->OnCheckBoxSyncFrame();

    // The same order as in TearDown, which then skips the editor because the window is empty.
    editor->RemoveObservers();
    window.reset();
    // Destroying the window writes the preference. The box ended unchecked, so 0 is stored, and
    // the default 7 shows that it really was.
    EXPECT_EQ(PR_Preferences::LoadUserPref(UT_String("Scene"), UT_String("SyncFrame"), 7), 0);
}

// ---------------------------------------------------------------- navigation

TEST_F(WindowFunctionEditor, ScrollBarsSlidersAndWheel)
{
    Select(peg);
    editor->OnCurveChanged(kSPRotationAngle);
    QScrollBar* hs = editor->HorizontalScrollBar();
    QScrollBar* vs = editor->VerticalScrollBar();
    QSlider* hz = editor->HorizontalSlider();
    QSlider* vz = editor->VerticalSlider();
    // The scroll bars count in thousandths of the view's width and height, the sliders in
    // thousandths of the scale: 100 to 2000 stands for 0.1 to 2.0.
    EXPECT_EQ(hs->minimum(), -1000);
    EXPECT_EQ(hs->maximum(), 1000);
    EXPECT_EQ(hz->minimum(), 100);
    EXPECT_EQ(hz->maximum(), 2000);
    double x, y, w, h, tx, ty, sx, sy;
    View(x, y, w, h);
    hs->setValue(200);
    graph->GetTranslate(tx, ty);
    // The horizontal bar moves the content against its own direction, hence the minus: with a view
    // 16 wide, 200 gives -3.2.
    EXPECT_NEAR(tx, 0.001 * w * -200, 1e-4);
    vs->setValue(-300);
    graph->GetTranslate(tx, ty);
    // The vertical bar keeps its sign: with a view 360 high, -300 gives -108.
    EXPECT_NEAR(ty, 0.001 * h * -300, 1e-3);
    hz->setValue(1500);
    vz->setValue(700);
    graph->GetScale(sx, sy);
    EXPECT_NEAR(sx, 1.5, 1e-6);
    EXPECT_NEAR(sy, 0.7, 1e-6);

    // A zoom moves the sliders and bars with it.
    editor->OnCanvasZoomIn();
    graph->GetScale(sx, sy);
    graph->GetTranslate(tx, ty);
    // These are the formulas from above solved for the control, cut to whole numbers as the
    // controls hold integers; the horizontal bar again takes the opposite sign.
    EXPECT_EQ(hz->value(), static_cast<int>(1000 * sx));
    EXPECT_EQ(vz->value(), static_cast<int>(1000 * sy));
    EXPECT_EQ(hs->value(), static_cast<int>(-1000 * tx / w));
    EXPECT_EQ(vs->value(), static_cast<int>(1000 * ty / h));
    // Fit resets them.
    editor->OnToolBtnClicked(SUI_FECommon::kFitToWindow);
    // Fit goes back to scale 1, which is 1000 on the slider, and to no translation.
    EXPECT_EQ(hz->value(), 1000);
    EXPECT_EQ(hs->value(), 0);

    // Ctrl+wheel zooms in and out; a plain wheel scrolls.
    auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
        // The event is aimed at the middle of the editor, with matching local and global
        // positions. A delta of 120 is one notch of a common mouse wheel.
        const QPointF at(editor->width() / 2.0, editor->height() / 2.0);
        QWheelEvent e(at, editor->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                      false);
        // sendEvent delivers at once, so the scale can be read directly after the call.
        QApplication::sendEvent(editor, &e);
    };
    graph->GetScale(sx, sy);
    const double before = sx;
    wheel(120, Qt::ControlModifier);
    graph->GetScale(sx, sy);
    EXPECT_GT(sx, before);
    // One notch out would just take back the notch in; the second brings the scale below where it
    // started.
    wheel(-120, Qt::ControlModifier);
    wheel(-120, Qt::ControlModifier);
    graph->GetScale(sx, sy);
    EXPECT_LT(sx, before);
    const int v = vs->value();
    wheel(-40, Qt::NoModifier);
    // The bar moves by the delta with its sign reversed, so -40 adds 40.
    EXPECT_EQ(vs->value(), v + 40);
}

TEST_F(WindowFunctionEditor, SpaceHoldsTheGrabberAndTabSelectsTheValue)
{
    Select(peg);
    editor->OnCurveChanged(kSPRotationAngle);
    // A tool other than the grabber is needed first, so that its return after Space can be seen.
    editor->OnToolBtnClicked(SUI_FECommon::kZoom);
    editor->setFocus();
    QTest::keyPress(editor, Qt::Key_Space);
    EXPECT_EQ(editor->CurrentTool(), SUI_FECommon::kGrabber);
    // A held key repeats its press. If the repeat stored the current tool again, the grabber would
    // be remembered and the release could not bring the zoom tool back.
    QTest::keyPress(editor, Qt::Key_Space, {}, -1); // a second press while held changes nothing
    EXPECT_EQ(editor->CurrentTool(), SUI_FECommon::kGrabber);
    QTest::keyRelease(editor, Qt::Key_Space);
    EXPECT_EQ(editor->CurrentTool(), SUI_FECommon::kZoom);

    // The value field has text just when a key is selected and the controls have been refreshed,
    // so both come before the Tab.
    graph->SelectKeyPoint(1);
    editor->RefreshControls();
    // The release alone is sent: Qt uses the press of Tab to move the focus between widgets.
    QTest::keyRelease(editor, Qt::Key_Tab);
    auto* values = window->findChild<CValuesDlg*>();
    ASSERT_NE(values, nullptr);
    auto* edit = reinterpret_cast<QLineEdit*>(values->GetLineEdit(CValuesDlg::eValue));
    ASSERT_NE(edit, nullptr);
    // Two empty strings would satisfy the next comparison, so there must be text first.
    EXPECT_FALSE(edit->text().isEmpty());
    EXPECT_EQ(edit->selectedText(), edit->text());
}

// ---------------------------------------------------------------- window

TEST_F(WindowFunctionEditor, PanelFollowsTheWindowsProportions)
{
    GUT_DockWidget* dock = window->Dock();
    // Resizes, lets the event loop run so that the dock can be moved, and reports where it ended
    // up.
    auto areaAfter = [&](int w, int h) {
        window->resize(w, h);
        QTest::qWait(50);
        return window->dockWidgetArea(dock);
    };
    // The panel is first put on the side it should not keep, so that finding it on the right
    // proves the window moved it. At 1000 by 400 the window is clearly wide.
    window->SetEditionPanelArea(Qt::BottomDockWidgetArea);
    EXPECT_EQ(areaAfter(1000, 400), Qt::RightDockWidgetArea);
    EXPECT_EQ(dock->width(), 143);
    window->SetEditionPanelArea(Qt::BottomDockWidgetArea);
    // At 700 by 600 neither side wins, so the panel stays where it was put: at the bottom here,
    // and on the right in the next check.
    EXPECT_EQ(areaAfter(700, 600), Qt::BottomDockWidgetArea);
    window->SetEditionPanelArea(Qt::RightDockWidgetArea);
    EXPECT_EQ(areaAfter(700, 600), Qt::RightDockWidgetArea);
    // Twice as high as wide, the window moves the panel to the bottom, with a fixed height there
    // in place of the fixed width on the right; its controls then run horizontally.
    EXPECT_EQ(areaAfter(400, 800), Qt::BottomDockWidgetArea);
    EXPECT_EQ(dock->height(), 85);
    EXPECT_EQ(window->Panel()->layoutDirection(), UI_MultipleDirectionWidgetInterface::eHorizontal);
}

TEST_F(WindowFunctionEditor, HiddenToolBarsKeepTheGroupsWishes)
{
    Select(peg);
    editor->OnCurveChanged(kSPRotationAngle);
    QToolButton* toggle = window->StatusBar()->ToolBarToggle();
    // This first click hides the tool bars, and the one further down brings them back.
    QTest::mouseClick(toggle, Qt::LeftButton);
    for (int g = 0; g < 5; ++g)
        EXPECT_FALSE(window->ToolBarOf(Group(g))->isVisible()) << g;
    // The kind changes while the bars are hidden. The groups it needs must be noted without any
    // bar appearing.
    editor->OnCurveChanged(kSPMotionPath);
    for (int g = 0; g < 5; ++g)
        EXPECT_FALSE(window->ToolBarOf(Group(g))->isVisible()) << g;
    QTest::mouseClick(toggle, Qt::LeftButton);
    // What the motion path asks for, not what was visible when the bars were hidden under
    // Rotation; the two groups outside the set have to stay hidden.
    const std::set<int> shown = {CFunctionEditor2::kToolBar, CFunctionEditor2::kCurvePicker,
                                 CFunctionEditor2::kProjection};
    for (int g = 0; g < 5; ++g)
        EXPECT_EQ(window->ToolBarOf(Group(g))->isVisible(), shown.count(g) == 1) << g;
}

TEST_F(WindowFunctionEditor, StatusTextsPanelToggleAndNoContextMenu)
{
    // The frame is cut to a whole number, 12.7 to 12 and not rounded to 13, while the value is
    // shown with four decimals.
    window->UpdateFrameValue(12.7, 1.5);
    EXPECT_EQ(window->StatusBar()->FrameLabel()->text(), QString("Frames : 12"));
    EXPECT_EQ(window->StatusBar()->ValueLabel()->text(), QString("Value : 1.5000"));

    GUT_DockWidget* dock = window->Dock();
    // Noted before hiding, so that the panel can be checked to return to the same side.
    const Qt::DockWidgetArea area = window->dockWidgetArea(dock);
    ASSERT_TRUE(dock->isVisible());
    QToolButton* toggle = window->StatusBar()->PanelToggle();
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(dock->isVisible());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(window->dockWidgetArea(dock), area);

    // No menu over the tool bars or the dock.
    for (QWidget* w : {static_cast<QWidget*>(window->ToolBarOf(CFunctionEditor2::kToolBar)), static_cast<QWidget*>(dock)}) {
        // A QMainWindow offers by default a menu of its docks and tool bars on such an event, from
        // which the user could hide them past the window's own toggles.
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(w, &e);
        // Gives a popup time to show up before its absence is checked.
        QTest::qWait(20);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

TEST_F(WindowFunctionEditor, IconsOfTheWindow)
{
    EXPECT_FALSE(RM_RenderResource::RM_LoadPixmap(UT_String("icons/magnifier.png")).isNull());
    // Found by object name, so the label has to keep the name magnifier.
    auto* corner = window->findChild<QLabel*>(QStringLiteral("magnifier"));
    ASSERT_NE(corner, nullptr);
    EXPECT_FALSE(corner->pixmap().isNull());
    for (QToolButton* b : {window->StatusBar()->PanelToggle(), window->StatusBar()->ToolBarToggle()}) {
        const QIcon icon = b->icon();
        // QIcon falls back to the picture of the other state when one is missing, so neither would
        // be null; the comparison at the end is what catches a state without its own picture.
        const QImage on = icon.pixmap(24, QIcon::Normal, QIcon::On).toImage();
        const QImage off = icon.pixmap(24, QIcon::Normal, QIcon::Off).toImage();
        EXPECT_FALSE(on.isNull());
        EXPECT_FALSE(off.isNull());
        EXPECT_NE(on, off);
    }
}

} // namespace

namespace {

// What the shell's velocity command does through the interfaces it sees:
// the editor of the window it created, on kind 5.
TEST_F(WindowFunctionEditor, ShellInterfaceOpensTheVelocity)
{
    Select(peg);
    // From here to the call of OnCurveChanged just the interfaces are used; the concrete editor
    // serves to check the result.
    SUI_FunctionEditorWndInterface* shellView = window.get();
    ASSERT_EQ(shellView->widget(), window.get());
    CFunctionEditor2Interface* shellEditor = shellView->editor();
    // The interface takes the kind as a plain int, hence the cast from the enumeration.
    shellEditor->OnCurveChanged(static_cast<int>(kSPVelocity));
    EXPECT_EQ(Kind(), kSPVelocity);
    EXPECT_NE(editor->CurrentFunction(), nullptr);
    double x, y, w, h;
    View(x, y, w, h);
    EXPECT_DOUBLE_EQ(h, 100);
}

// The apply's notice reaches the other observers once, with the kind's
// notification, and never the editor itself.
TEST_F(WindowFunctionEditor, ApplyTellsTheOtherObservers)
{
    // Keeps the notices of the scene planning category, with their kind and a 1 if a level came
    // with them; other categories are dropped.
    struct Notes : AS_DopeSheetObserverInterface {
        std::vector<std::pair<int, int>> seen;
        void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& d) override
        {
            if (d.m_category == Notif::ScenePlanningCategory)
                seen.emplace_back(d.m_kind, d.m_level ? 1 : 0);
        }
    } notes;
    project->GetDopeSheetNotifProxy()->AddObserver(&notes);
    Select(peg);
    editor->OnCurveChanged(kSPRotationAngle);
    graph->SelectKeyPoint(1);
    double frame = 15, value = 30;
    editor->CurrentFunction()->MovePoint(1, value, frame);
    editor->ApplyChanges(true);
    // Removed before the first ASSERT, because a failed one leaves the test at once and the proxy
    // would keep a pointer to a local object that is gone.
    project->GetDopeSheetNotifProxy()->RemoveObserver(&notes);
    ASSERT_FALSE(notes.seen.empty());
    // The last notice is compared, so the apply has to end with the peg's change and name the peg
    // as its level.
    EXPECT_EQ(notes.seen.back(), std::make_pair(int(Notif::PegChanged), 1));
    // A reload of the editor would have dropped the selected key, so this shows that its own
    // notice did not come back to it.
    EXPECT_EQ(graph->GetPointNumber(), 1);
    // The key at 15 plus the peg's start of 5 gives scene frame 20.
    EXPECT_NEAR(peg->GetPegRotationAngleValueAt(20), 30, 1e-9);
}

} // namespace

namespace {

// Whether the graph's window holds the shown axis of a path at every frame.
bool ViewHoldsPath(CViewArea* graph, C3DFunction* path, double offset, int axis, int last)
{
    double x, y, w, h;
    graph->GetWindowPosition(x, y, w, h);
    // The window has to start at frame 0 or before and reach the last frame; otherwise part of the
    // curve is cut off at the sides.
    if (x > 0 || x + w < last)
        return false;
    // Tested at whole frames, so a peak between two frames is not looked at.
    for (int f = 0; f <= last; ++f) {
        // Axis 1 takes x, axis 2 takes z and any other value y. The offset is added before the
        // conversion, so it is in the same unit as the path.
        const C3DPoint p = path->ValueAt(f);
        // Shown in the user's unit, as the graph converts it.
        const double v = graph->FtoD(offset + (axis == 1 ? p.x : axis == 2 ? p.z : p.y));
        // A fitted view may end exactly on the highest or lowest value, so rounding gets a small
        // margin.
        if (v < y - 1e-9 || v > y + h + 1e-9)
            return false;
    }
    return true;
}

} // namespace

TEST_F(WindowFunctionEditor, AMoveAlongOneAxisOpensOnThatAxisFittedToTheView)
{
    AS_PegLevelObj* slide = MakePeg("Slide", 0);
    // Selected while it does not move yet, then moved east by 30 between two
    // keys with the editor closed: opened, it shows the east-west curve.
    SetPathKeys(slide->GetPegMotionPath(), {{0, C3DPoint(0, 0, 0)}, {15, C3DPoint(0, 0, 0)}});
    // The two keys are at the same place, so no axis stands out and the projection stays at 0,
    // which shows y.
    Select(slide);
    editor->OnCurveChanged(kSPMotionPath);
    ASSERT_EQ(Kind(), kSPMotionPath);
    EXPECT_EQ(editor->ProjectionAxis(), 0);
    // The path changes while the window is hidden and no selection follows, so it is showing the
    // window that has to choose the axis and fit the view.
    window->hide();
    SetPathKeys(slide->GetPegMotionPath(), {{0, C3DPoint(0, 0, 0)}, {15, C3DPoint(30, 0, 0)}});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // x goes from 0 to 30 while y stays 0: on axis 0 the curve would be a flat line, so the editor
    // turns to axis 1.
    EXPECT_EQ(editor->ProjectionAxis(), 1);
    EXPECT_TRUE(ViewHoldsPath(graph, slide->GetPegMotionPath(), editor->PathAxisOffset(), 1, 15));

    // Chosen afresh after another element: the axis it moves along again.
    editor->OnProjectionChanged(0);
    // The detour over Peg2 makes Slide a new element again, so the axis 0 set by hand just before
    // gives way to the one that moves.
    Select(peg2);
    Select(slide);
    EXPECT_EQ(editor->ProjectionAxis(), 1);
    EXPECT_TRUE(ViewHoldsPath(graph, slide->GetPegMotionPath(), editor->PathAxisOffset(), 1, 15));

    // A path that moves along the shown axis keeps it.
    AS_PegLevelObj* lift = MakePeg("Lift", 0);
    // This path moves on both axes, by 5 in x and by -40 in y, so the axis 0 shown has movement of
    // its own.
    SetPathKeys(lift->GetPegMotionPath(), {{0, C3DPoint(0, 0, 0)}, {15, C3DPoint(5, -40, 0)}});
    editor->OnProjectionChanged(0);
    Select(lift);
    EXPECT_EQ(editor->ProjectionAxis(), 0);
    // y falls to -40, so a view that began at 0 would miss the curve; the window has to reach
    // below zero.
    EXPECT_TRUE(ViewHoldsPath(graph, lift->GetPegMotionPath(), editor->PathAxisOffset(), 0, 15));
}
