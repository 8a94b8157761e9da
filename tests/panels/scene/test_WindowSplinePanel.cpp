// The motion-path point panel under a window manager: what it shows for a
// point of a peg that starts late, the point chosen by a typed frame, the
// controls enabled for first, last, locked and free points, each field's
// command with its label and the model after it (done, undone and redone by
// stored bytes), range warnings answered in real message boxes, the time
// lock, and the navigation buttons running the application's actions.
#include "SplinePanelTestSupport.h"

#include "gui/ModalAnswerer.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "motion/SPO_Settings.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <cmath>
#include <functional>

namespace {

using S = DC_UpdateSplineCommand;
using P = DC_UpdateSplinePointCommand;

// Types and clicks in the point panel, then compares the recorded commands, the undo stack and the
// model. Three frame counts meet here: path frames start at 0 with the peg, scene frames add the
// peg's start of 10, and the frame field counts scene frames from 1. Point 2 is thus path frame 6,
// scene frame 16 and field text 17. Most tests select a point, act once and expect either exactly
// one command or none; UndoRoundTrip carries the action through undo and redo and leaves it done.
class WindowSplinePanel : public SplinePanelTest {
protected:
    // Clicks 8 pixels from the left edge: a check box reacts only on its indicator and label, so
    // the centre of a wide one could miss.
    void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }

    // The index of the point at path frame f (-1 when none).
    int PointAt(double f) const
    {
        for (C3DFunctionPoint* p : path()->GetPointList())
            if (std::fabs(p->GetFrame() - f) < 1e-9)
                return p->GetPointNumber();
        return -1;
    }
    // A point free in time near path frame f (the path places it by its
    // position); its index.
    int AddFreePoint(double f)
    {
        // The curve is worked out before a position is read from it, and again after the
        // insertion, because the frames compared below depend on it.
        path()->DiscretizeCurve(true);
        const C3DPoint where = path()->ValueAt(f);
        short n = 0;
        path()->AddPoint(false, where, f, n, false, false, 0);
        path()->DiscretizeCurve(true);
        // A free point gets its frame from its position, so it is matched within 0.01 and not
        // exactly. Points locked in time are passed over even at the same frame.
        for (C3DFunctionPoint* p : path()->GetPointList())
            if (!p->GetLockedInTime() && std::fabs(p->GetFrame() - f) < 0.01)
                return p->GetPointNumber();
        return -1;
    }
};

TEST_F(WindowSplinePanel, ShowsThePointOnTheSceneTimeLine)
{
    UnitPreferences units(2, 0, true);
    peg->SetPegStaticScaleNS(2);
    peg->SetOffsetEW(3);
    ASSERT_NE(ShowPanel(0), nullptr);
    // Path frame 0 is scene frame 10, shown as 11.
    EXPECT_EQ(Text("frame"), "11");
    EXPECT_EQ(Child<QLabel>("name")->text().toStdString(), peg->GetDecoratedLevelName().utf8());
    SelectPoint(2);
    EXPECT_EQ(Text("frame"), "17");
    EXPECT_NEAR(Panel()->GetOffsetEW(), 23, 1e-6) << "path x 20 and the peg's offset 3";
    EXPECT_NEAR(Panel()->GetOffsetNS(), -5, 1e-6);
    EXPECT_NEAR(Panel()->GetOffsetFB(), 1, 1e-6);
    // The static scale of 2 times a keyed scale of 1; east-west has neither changed and stays 1.
    EXPECT_NEAR(Panel()->GetScaleNS(), 2, 1e-6);
    EXPECT_NEAR(Panel()->GetScaleEW(), 1, 1e-6);
    EXPECT_TRUE(Child<QCheckBox>("lockInTime")->isChecked());
}

TEST_F(WindowSplinePanel, TypedFrameSelectsTheNearestPoint)
{
    struct Row {
        const char* typed;
        int selected;
    };
    // The path frame is the typed number less 11. Typed 12,5 gives 1.5, which is 0.5 from the
    // point at 2 and 1.5 from the one at 0, so point 1 is chosen. Typed 100 gives 89 and typed 3
    // gives -8, both outside the peg, and the end points are taken.
    const Row rows[] = {
        {"15", 2},    // scene 14, path 4: points at 2 and 6 equally near, the later wins
        {"14", 1},    // path 3: nearer to 2
        {"17", 2},    // path 6: the key point itself
        {"12,5", 1},  // a comma is a decimal point: path 1.5
        {"100", 4},   // past the peg: its last frame
        {"3", 0},     // before the peg: its first frame
    };
    ASSERT_NE(ShowPanel(3), nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        // No row expects point 3, so starting from it makes every row prove a real change of
        // selection.
        SelectPoint(3);
        Type("frame", row.typed);
        EXPECT_EQ(Selected(), row.selected);
        EXPECT_TRUE(recorded.empty()) << "choosing a point is no command";
    }
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
}

TEST_F(WindowSplinePanel, EnablingTable)
{
    // Path frame 9.5 lies between the keys at 6 and 12, so the new point takes index 3 and the
    // last point moves from 4 to 5.
    const int free = AddFreePoint(9.5);
    ASSERT_EQ(free, 3);
    ASSERT_FALSE(path()->GetFunctionPoint(3)->GetLockedInTime());
    ASSERT_NE(ShowPanel(0), nullptr);
    struct Row {
        const char* what;
        int point;
        bool previous, next, remove, lock, constant, parameters, transforms;
    };
    // The end points can't be removed or unlocked and have no tension, continuity or bias to set,
    // but keep the constant box and the transforms. The free point is the other way round: its
    // parameters are open, while the constant box and the transforms are closed. Only a locked
    // inner point has everything.
    const Row rows[] = {
        {"first", 0, false, true, false, false, true, false, true},
        {"last", 5, true, false, false, false, true, false, true},
        {"locked", 2, true, true, true, true, true, true, true},
        {"free", 3, true, true, true, true, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SelectPoint(row.point);
        EXPECT_EQ(Child<QPushButton>("previousPoint")->isEnabled(), row.previous);
        EXPECT_EQ(Child<QPushButton>("nextPoint")->isEnabled(), row.next);
        EXPECT_EQ(Child<QPushButton>("removePoint")->isEnabled(), row.remove);
        EXPECT_EQ(Child<QCheckBox>("lockInTime")->isEnabled(), row.lock);
        EXPECT_EQ(Child<QCheckBox>("constantKeyFrame")->isEnabled(), row.constant);
        for (const char* name : {"tensionSlider", "continuitySlider", "biasSlider"})
            EXPECT_EQ(Child<QSlider>(name)->isEnabled(), row.parameters) << name;
        for (const char* name : {"tension", "continuity", "bias"})
            EXPECT_EQ(Field(name)->isEnabled(), row.parameters) << name;
        for (const char* name : {"rotation", "pivotNS", "pivotEW", "scaleNS", "scaleEW"})
            EXPECT_EQ(Field(name)->isEnabled(), row.transforms) << name;
        for (const char* name : {"frame", "offsetNS", "offsetEW", "offsetFB"})
            EXPECT_TRUE(Field(name)->isEnabled()) << name;
        EXPECT_TRUE(Child<QPushButton>("addPoint")->isEnabled());
    }
}

// One field edit and the command it must give. Exactly one of spline and point is set in each row:
// moves, tension, continuity and bias change the path's point, while pivot, scale and rotation are
// keyed on the peg at a frame. The empty one is compared too, so a command of the wrong family
// fails.
struct FieldRow {
    const char* field;
    const char* typed;
    std::optional<S::enSplineDataType> spline;
    std::optional<P::enSplinePointDataType> point;
    const char* label;
    // Reads the edited value back from the model, from the peg or from the point as the row needs.
    std::function<double(AS_PegLevelObj&, CCatmullPoint&)> model;
    double expected;
};

TEST_F(WindowSplinePanel, FieldCommitsTable)
{
    UnitPreferences units(2, 0, true);
    peg->SetPegStaticScaleNS(2);
    // Static parts under the keyed ones: the fields show and take the sums.
    peg->SetPegStaticRotation(10);
    const double at = 16; // point 2: path frame 6 of a peg starting at 10
    // For scale and rotation the field shows static and keyed parts together, so the model
    // functions combine them the same way. Typing 3 over a static scale of 2 must key 1.5, and
    // typing 30 over a static rotation of 10 must key 20.
    const FieldRow rows[] = {
        {"offsetEW", "5", {}, P::eSplinePointMove, "Move Point",
         [](AS_PegLevelObj&, CCatmullPoint& p) { return p.GetPosition().x; }, 5},
        {"offsetNS", "-3", {}, P::eSplinePointMove, "Move Point",
         [](AS_PegLevelObj&, CCatmullPoint& p) { return p.GetPosition().y; }, -3},
        {"offsetFB", "2.5", {}, P::eSplinePointMove, "Move Point",
         [](AS_PegLevelObj&, CCatmullPoint& p) { return p.GetPosition().z; }, 2.5},
        {"pivotNS", "4", S::eSplinePivot, {}, "Move Pivot Point",
         [at](AS_PegLevelObj& g, CCatmullPoint&) { return g.GetPegPivotPointValueAt(at, false).y; }, 4},
        {"pivotEW", "6", S::eSplinePivot, {}, "Move Pivot Point",
         [at](AS_PegLevelObj& g, CCatmullPoint&) { return g.GetPegPivotPointValueAt(at, false).x; }, 6},
        {"scaleNS", "3", S::eSplineScaleNS, {}, "Scale Peg",
         [at](AS_PegLevelObj& g, CCatmullPoint&) { return g.GetPegStaticScaleNS() * g.GetPegScaleNSValueAt(at); }, 3},
        {"scaleEW", "0.5", S::eSplineScaleEW, {}, "Scale Peg",
         [at](AS_PegLevelObj& g, CCatmullPoint&) { return g.GetPegStaticScaleEW() * g.GetPegScaleEWValueAt(at); },
         0.5},
        {"rotation", "30", S::eSplineRotation, {}, "Rotate Peg",
         [at](AS_PegLevelObj& g, CCatmullPoint&) {
             return g.GetPegStaticRotation() + g.GetPegRotationAngleValueAt(at);
         },
         30},
        {"tension", "0.5", {}, P::eSplinePointTension, "Change Tension",
         [](AS_PegLevelObj&, CCatmullPoint& p) { return p.GetTension(); }, 0.5},
        {"continuity", "-0.25", {}, P::eSplinePointContinuity, "Change Continuity",
         [](AS_PegLevelObj&, CCatmullPoint& p) { return p.GetContinuity(); }, -0.25},
        {"bias", "1", {}, P::eSplinePointBias, "Change Bias",
         [](AS_PegLevelObj&, CCatmullPoint& p) { return p.GetBias(); }, 1},
    };
    ASSERT_NE(ShowPanel(2), nullptr);
    int n = 0;
    for (const FieldRow& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " <- " + row.typed);
        SelectPoint(2);
        recorded.clear();
        // Even rows commit with Return and odd rows by leaving the field, so both ways run through
        // the one table.
        const Commit commit = n++ % 2 ? Commit::FocusOut : Commit::Return;
        // The three checks run after the action, after undo and after redo; the middle one is
        // empty here. Point(2) is asked for anew in each check, so no pointer to a point is held
        // across an undo.
        const auto trip = UndoRoundTrip(*doc.project).Run([&] { Type(row.field, row.typed, commit); }, {
            [&] { EXPECT_NEAR(row.model(*peg, *Point(2)), row.expected, 1e-4) << "after the doing"; },
            {},
            [&] { EXPECT_NEAR(row.model(*peg, *Point(2)), row.expected, 1e-4) << "after redo"; }});
        ASSERT_TRUE(trip.recorded);
        // Counts commands as they are built: the redo inside the round trip must not add a second
        // one.
        ASSERT_EQ(recorded.size(), 1u);
        const RecordedPathCommand& r = recorded[0];
        EXPECT_EQ(r.label, row.label);
        EXPECT_EQ(Undo().GetUndoLabel().utf8(), row.label);
        EXPECT_EQ(r.splineKind, row.spline);
        EXPECT_EQ(r.pointKind, row.point);
        EXPECT_FALSE(r.allPoints);
        if (r.pointKind)
            EXPECT_EQ(r.point.pointNumber, 2);
        if (r.splineKind)
            EXPECT_EQ(r.spline.frame, 16);
        // The panel shows the model's value again.
        EXPECT_NEAR(Panel()->GetFrame(), 17, 1e-9);
        // Empties the undo stack for the next row. The edits themselves stay in the model, so
        // later rows work on top of earlier ones.
        Undo().ClearAll();
    }
}

TEST_F(WindowSplinePanel, ProportionalScalingSetsBothScales)
{
    UnitPreferences units(2, 0, true);
    peg->SetPegStaticScaleNS(2);
    peg->SetProportionalScaling(true);
    ASSERT_NE(ShowPanel(2), nullptr);
    EXPECT_FALSE(Field("scaleEW")->isEnabled());
    // Typing 4 over the static north-south scale of 2 keys 2, and the single eSplineScale command
    // carries that 2 for both directions. That is why the east-west field is closed to typing.
    const auto trip = UndoRoundTrip(*doc.project).Run([&] { Type("scaleNS", "4"); });
    ASSERT_TRUE(trip.recorded);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].splineKind, S::eSplineScale);
    EXPECT_EQ(recorded[0].label, "Scale Peg");
    EXPECT_DOUBLE_EQ(recorded[0].spline.valueNS, 2);
    EXPECT_DOUBLE_EQ(recorded[0].spline.valueEW, 2);
    EXPECT_NEAR(peg->GetPegScaleNSValueAt(16), 2, 1e-6);
    EXPECT_NEAR(peg->GetPegScaleEWValueAt(16), 2, 1e-6);
}

TEST_F(WindowSplinePanel, UnchangedValuesOnlyReformat)
{
    UnitPreferences units(2, 0, true);
    ASSERT_NE(ShowPanel(2), nullptr);
    for (const char* name : {"offsetEW", "tension", "rotation"}) {
        SCOPED_TRACE(name);
        const std::string shown = Text(name);
        // The text may go on after the number, so only the part before the first space is parsed.
        const double value = QString::fromStdString(shown).split(' ').front().toDouble();
        // Adds less than the field shows: a tension of 0 is typed as 0.0004. That must count as no
        // change, or merely passing through a field would fill the undo stack.
        Type(name, QString::number(value + 0.0004, 'f', 4).toUtf8().constData());
        EXPECT_EQ(Text(name), shown) << "the field is rewritten in its normal form";
    }
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
}

TEST_F(WindowSplinePanel, ScaleOfAPegWithStaticScaleZeroBuildsNothing)
{
    UnitPreferences units(2, 0, true);
    // The keyed scale is the typed value divided by the static one, and 2 divided by 0 has no
    // usable result. The edit must end before a command exists, leaving the stored bytes equal and
    // the keyed scale finite.
    peg->SetPegStaticScaleNS(0);
    ASSERT_NE(ShowPanel(2), nullptr);
    const std::string shown = Text("scaleNS");
    const auto before = UndoRoundTrip(*doc.project).Store();
    Type("scaleNS", "2");
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
    EXPECT_EQ(Text("scaleNS"), shown) << "the held value is shown again";
    EXPECT_TRUE(UndoRoundTrip(*doc.project).Store() == before);
    EXPECT_TRUE(std::isfinite(peg->GetPegScaleNSValueAt(16)));
}

TEST_F(WindowSplinePanel, OutOfRangeParametersWarnAndChangeNothing)
{
    UT_MsgHandlerSetter handler(&messages);
    ASSERT_NE(ShowPanel(2), nullptr);
    // Set on the model directly, so the point is selected again to bring the panel up to date. A
    // value other than 0 also shows that a refused edit keeps the old tension and doesn't reset
    // it.
    Point(2)->SetTension(0.25f);
    SelectPoint(2);
    struct Row {
        const char* field;
        const char* typed;
        const char* warning;
    };
    const Row rows[] = {{"tension", "1.5", "The maximum value is 1"},
                        {"continuity", "-1.5", "The minimum value is -1"},
                        {"bias", "2", "The maximum value is 1"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        const std::string shown = Text(row.field);
        const auto before = UndoRoundTrip(*doc.project).Store();
        // Set up before the typing, because a modal box runs its own event loop and Type can't
        // return until something closes it.
        ModalAnswerer answers;
        std::string seen;
        answers.Then([&](QWidget* box) {
            if (auto* m = qobject_cast<QMessageBox*>(box))
                seen = m->text().toStdString();
            QTest::keyClick(box, Qt::Key_Return);
        });
        Type(row.field, row.typed);
        VZ_WAIT_EQ(answers.Answered(), 1);
        EXPECT_TRUE(answers.Failures().empty());
        EXPECT_EQ(seen, row.warning);
        EXPECT_TRUE(recorded.empty());
        EXPECT_EQ(Undo().GetUndoCount(), 0u);
        EXPECT_TRUE(UndoRoundTrip(*doc.project).Store() == before) << "the point is as it was";
        EXPECT_EQ(Text(row.field), shown);
        EXPECT_FLOAT_EQ(Point(2)->GetTension(), 0.25f);
        // The field keeps the focus of its window; the window has it back
        // once the box is gone and the window is active again (on a busy
        // display the window manager may be slow to hand activation back).
        VZ_WAIT_TRUE(QApplication::activeModalWidget() == nullptr);
        QWidget* window = Field(row.field)->window();
        // focusWidget names the window's chosen widget even while the window is inactive, whereas
        // hasFocus needs the active window. So the first is checked at once and the second after
        // activation.
        EXPECT_EQ(window->focusWidget(), Field(row.field));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        EXPECT_TRUE(Field(row.field)->hasFocus());
    }
    // The bounds themselves are values.
    const auto trip = UndoRoundTrip(*doc.project).Run([&] { Type("tension", "-1"); });
    ASSERT_TRUE(trip.recorded);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].pointKind, P::eSplinePointTension);
    EXPECT_FLOAT_EQ(Point(2)->GetTension(), -1.0f);
    EXPECT_FLOAT_EQ(Panel()->ReferenceValue(P::eSplinePointTension), -1.0f);
}

TEST_F(WindowSplinePanel, LockInTimeTakesTheNearerFreeWholeFrame)
{
    struct Row {
        const char* what;
        std::vector<int> keys; // extra key points at these path frames
        double lockedAt;       // path frame; negative: refused with a beep
    };
    // The free point sits near path frame 4.6, so 5 is nearer (0.4 away) than 4 (0.6 away). With a
    // key on 5 it takes 4, and with keys on both it has nowhere to go and stays free.
    const Row rows[] = {
        {"nearer frame free", {}, 5},
        {"nearer frame taken", {5}, 4},
        {"both taken", {4, 5}, -1},
    };
    ASSERT_NE(ShowPanel(0), nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The path is built anew for each row. It has no key at 6, so the free point starts
        // between the keys at 2 and 12 before the row's extra keys come in.
        std::vector<std::pair<int, C3DPoint>> keys = {
            {0, C3DPoint(0, 0, 0)}, {2, C3DPoint(10, 5, 0)}, {12, C3DPoint(30, 0, 2)}, {23, C3DPoint(40, 10, 0)}};
        for (int k : row.keys)
            keys.push_back({k, C3DPoint(float(k), 1, 0)});
        // Extra keys were appended at the end and have to be put back in frame order before the
        // path is built.
        std::sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.first < b.first; });
        SetPathKeys(path(), keys);
        const int free = AddFreePoint(4.6);
        ASSERT_GE(free, 0);
        SelectPoint(free);
        recorded.clear();
        auto* box = Child<QCheckBox>("lockInTime");
        ASSERT_TRUE(box->isEnabled());
        ASSERT_FALSE(box->isChecked());
        if (row.lockedAt < 0) {
            const auto before = UndoRoundTrip(*doc.project).Store();
            // The click ticks the box by itself, so a refused lock must also untick it, or the
            // panel would show a lock the point doesn't have.
            Click(box);
            EXPECT_TRUE(recorded.empty());
            EXPECT_EQ(Undo().GetUndoCount(), 0u);
            EXPECT_TRUE(UndoRoundTrip(*doc.project).Store() == before);
            EXPECT_FALSE(box->isChecked()) << "the panel shows the point as it stays";
            continue;
        }
        const auto trip = UndoRoundTrip(*doc.project).Run([&] { Click(box); });
        ASSERT_TRUE(trip.recorded);
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].pointKind, P::eSplinePointLockInTime);
        EXPECT_EQ(recorded[0].label, "Lock in Time");
        EXPECT_TRUE(recorded[0].point.locked);
        EXPECT_DOUBLE_EQ(recorded[0].point.frame, 10 + row.lockedAt) << "a scene frame";
        // PointAt matches to 1e-9, so this finds the point only if it moved onto the whole frame;
        // one left at 4.6 would give -1.
        const int locked = PointAt(row.lockedAt);
        ASSERT_GE(locked, 0);
        EXPECT_TRUE(path()->GetFunctionPoint(short(locked))->GetLockedInTime());
        Undo().ClearAll();
    }
}

TEST_F(WindowSplinePanel, ButtonsRunTheApplicationActions)
{
    GUT_NullTarget::Init();
    // The instance is global to the application. It is kept here and put back at the end, because
    // the local registry dies with this test.
    UI_Accelerators* previous = UI_Accelerators::GetInstance();
    UI_Accelerators registry;
    UI_Accelerators::SetInstance(&registry);
    QObject owner;
    RM_GuiResource::RM_LoadActions(UT_String("actions.xml"), registry, &owner);
    // Checked by name, so that an action absent from the resource fails here and not later as a
    // button that does nothing.
    for (const char* id : {"navPrevSplinePoint", "navNextSplinePoint", "deleteSplinePoint"})
        ASSERT_NE(registry.GetAction(QString::fromLatin1(id)), nullptr) << id;
    // The tool manager gets a pointer to settings, so settings is declared first and outlives it.
    SPO_SettingsMgr settings(doc.project.get());
    auto tools = std::make_unique<SP_ScenePlanningToolManager>(doc.project.get(), &settings);
    tools->SelectTool(SP_ScenePlanningToolManager::kMotionPoints);
    tools->SetCurrentToolManager(true);

    ASSERT_NE(ShowPanel(2), nullptr);
    Click(Child<QPushButton>("nextPoint"));
    // Waits for the selection, since the button only starts an action and the panel follows its
    // result.
    VZ_WAIT_EQ(Selected(), 3);
    EXPECT_EQ(Text("frame"), "23");
    Click(Child<QPushButton>("previousPoint"));
    VZ_WAIT_EQ(Selected(), 2);
    Click(Child<QPushButton>("previousPoint"));
    VZ_WAIT_EQ(Selected(), 1);
    EXPECT_EQ(Text("frame"), "13");

    // Point 1 is selected by now, the key at path frame 2. Five points become four, and no point
    // is left at that frame.
    const auto trip = UndoRoundTrip(*doc.project).Run([&] { Click(Child<QPushButton>("removePoint")); });
    EXPECT_TRUE(trip.recorded) << "a removal is one undo step";
    EXPECT_EQ(path()->GetPointCount(), 4);
    EXPECT_EQ(PointAt(2), -1);
    EXPECT_EQ(Undo().GetUndoCount(), 1u);

    // The tools go while the local registry is still the current instance; only then is the former
    // one put back.
    tools.reset();
    UI_Accelerators::SetInstance(previous);
}

TEST_F(WindowSplinePanel, AnEditOfAPegThatWentIsDropped)
{
    ASSERT_NE(ShowPanel(2), nullptr);
    ASSERT_GE(doc.scene->DeleteLevel(peg->GetLevelId(), false), 0);
    doc.scene->PurgeDeletedLevels();
    // The level has been purged from the scene, so the fixture's pointer is cleared and not used
    // again.
    peg = nullptr;
    // Goes through each kind of edit the panel has: a move, a parameter, a keyed transform, the
    // check box and a slider key. Each must find the peg gone and build nothing.
    Type("offsetEW", "40");
    Type("tension", "0.5");
    Type("rotation", "12");
    QTest::mouseClick(Child<QCheckBox>("lockInTime"), Qt::LeftButton, {}, QPoint(6, 6));
    auto* slider = Child<QSlider>("tensionSlider");
    slider->setFocus(Qt::TabFocusReason);
    VZ_WAIT_TRUE(slider->hasFocus());
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
}

TEST_F(WindowSplinePanel, RefreshesNeverExecuteACommand)
{
    ASSERT_NE(ShowPanel(2), nullptr);
    SendEveryNotification();
    // The model is changed behind the panel, so the next refresh really moves the controls. Qt
    // signals a slider's new value even when code sets it, and the panel must not take that for a
    // user's edit.
    Point(2)->SetTension(0.75f);
    Point(2)->SetConstant(true);
    peg->SetProportionalScaling(true);
    SendEveryNotification();
    // The slider runs from 0 to 1000 for -1 to 1, so 0.75 stands at (0.75 + 1) * 500 = 875.
    EXPECT_EQ(Child<QSlider>("tensionSlider")->value(), 875);
    EXPECT_TRUE(Child<QCheckBox>("constantKeyFrame")->isChecked());
    EXPECT_FALSE(Field("scaleEW")->isEnabled());
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
}

} // namespace
