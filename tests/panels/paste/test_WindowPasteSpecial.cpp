// The motion paste-special dialog: through a canvas view's real Paste
// Special with a motion point on the clipboard and the scene tool manager
// current, answered in its real window: the first run's ticks, OK disabled
// with nothing ticked, choices remembered after cancel, a paste of the FB
// position only (read back from the path), the pivot box that applies, and
// the transform boxes of a point free in time.
#include "panels/PanelsTestSupport.h"

#include "core/platform/PL_Clipboard.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "gui/ModalAnswerer.h"
#include "gui/panels/PanelTestSupport.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/CCatmullCurve.h"
#include "motion/SPO_Settings.h"
#include "panels/paste/CPasteSpecialDlg.h"
#include "scenetools/clipboard/SP_SplinePointClipboard.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"
#include "support/UndoRoundTrip.h"
#include "support/WaitFor.h"
#include "views/canvas/CCanvasView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

// Object names the tests use to find the check boxes in the real dialog. Read leaves out a name it
// can't find, but several tests dereference the lookup directly, so a box renamed in the dialog
// must be renamed here too. The "Pivot" part of two names also matters, because one test filters
// on it.
const char* const kBoxes[] = {"m_chMotionEW",     "m_chMotionNS",      "m_chMotionFB",   "m_chMotionTension",
                              "m_chMotionContinuity", "m_chMotionBias", "m_chRotationAngle", "m_chRotationPivot",
                              "m_chScaleNS",       "m_chScaleEW",       "m_chScalePivot"};

// The camera view as the edit command reaches it: the scene tool manager is
// its tool manager.
class SceneCanvas : public CCanvasView {
public:
    // The tool manager is borrowed, not owned, so it must outlive the view.
    explicit SceneCanvas(DT_ToolManager* tools) : CCanvasView(nullptr, true, "CameraView"), m_tools(tools) {}
    DT_ToolManager* GetToolManager() override { return m_tools; }
    // Drawing is a no-op, so the tests rest on dialog and document state and not on rendered
    // output.
    void Draw(CGraphicOps&) override {}

private:
    DT_ToolManager* m_tools;
};

// Both flags take part in equality, so a box that is unticked but enabled differs from one that is
// unticked and greyed out. Comparing two Boxes maps relies on this operator.
struct BoxState {
    bool ticked, enabled;
    bool operator==(const BoxState& o) const { return ticked == o.ticked && enabled == o.enabled; }
};
using Boxes = std::map<std::string, BoxState>;

// Takes a snapshot by value, which stays usable after the dialog has closed. A box that isn't
// found gets no entry, so a comparison with a full expected map fails and at() throws for that
// name.
Boxes Read(QWidget* dialog)
{
    Boxes out;
    for (const char* name : kBoxes)
        if (auto* box = dialog->findChild<QCheckBox*>(name))
            out[name] = {box->isChecked(), box->isEnabled()};
    return out;
}

// Returns null when the dialog has no button pair of that name.
QPushButton* OK(QWidget* dialog)
{
    auto* pair = dialog->findChild<UI_OKCancelButtons*>("m_OKCancelButtons");
    return pair ? pair->getOKButton() : nullptr;
}

// Clicks 6 pixels from the left edge at half height, for example (6, 10) in a widget 20 high. A
// check box reacts only over its indicator and label, so the centre of a box stretched wide by its
// layout could miss.
void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)); }

class WindowPasteSpecial : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The remembered choices are static and outlive a dialog, so without this reset a test
        // would start from the ticks left by an earlier one.
        CPasteSpecialDlg::ResetRememberedChoices();
        CAnimationSetObj::SetOpenProject(doc.project.get());
        peg = AS_PegLevelObj::BuildPeg(UT_String("Peg"), doc.scene->GetNextLevelId(), 24);
        ASSERT_TRUE(doc.scene->AddLevel(peg, false));
        SetPathKeys(peg->GetPegMotionPath(),
                    {{0, C3DPoint(0, 0, 0)}, {6, C3DPoint(20, -5, 1)}, {23, C3DPoint(40, 10, 0)}});
        short n = 0;
        // Time 9.5 falls between the keys at 6 and 23, so the new point gets index 2 and the last
        // key moves to index 3. Point 1 is the key at frame 6, and point 2 is the one free in
        // time.
        peg->GetPegMotionPath()->AddPoint(false, C3DPoint(25, 1, 0), 9.5, n, false, false, 0);
        peg->GetPegMotionPath()->DiscretizeCurve(true);
        AS_GlobalCellIteratorObservable.Initialize(doc.scene, doc.scene->GetSPCompositionOrder());
        // Each object is handed a raw pointer to the one before: settings to tools, tools to view.
        // TearDown releases them in the opposite order.
        settings = std::make_unique<SPO_SettingsMgr>(doc.project.get());
        tools = std::make_unique<SP_ScenePlanningToolManager>(doc.project.get(), settings.get());
        tools->SelectTool(SP_ScenePlanningToolManager::kMotionPoints);
        tools->SetCurrentToolManager(true);
        view = std::make_unique<SceneCanvas>(tools.get());
        // Emptying the clipboard first means the availability check below can only succeed through
        // this Put.
        QGuiApplication::clipboard()->clear();
        SP_SplinePointClipboardInfo info;
        // The values differ from one another and from the path's own coordinates, so a field
        // pasted to the wrong place shows up. 7.5 and 0.5 are exact in binary floating point.
        info.m_x = 100;
        info.m_y = 200;
        info.m_z = 7.5f;
        info.m_tension = 0.5f;
        info.m_rotation = 45;
        info.m_scaleEW = 2;
        info.m_scaleNS = 3;
        info.m_pivotX = 4;
        info.m_pivotY = 5;
        ASSERT_TRUE(SP_SplinePointClipboard::Put(info));
        ASSERT_TRUE(PL_Clipboard::IsDataAvailable(PL_Clipboard::GetSplinePointClipboardFormat()));
        ASSERT_TRUE(VZ_PasteSpecialMakers::Instance().splinePoint) << "the panels install the dialog's maker";
    }
    void TearDown() override
    {
        // The view goes first because it still points at the tool manager, which in turn was built
        // on the settings.
        view.reset();
        tools.reset();
        settings.reset();
        QGuiApplication::clipboard()->clear();
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.resetSelection();
        CAnimationSetObj::SetOpenProject(nullptr);
        CPasteSpecialDlg::ResetRememberedChoices();
    }
    // Makes point n of the peg's path the current selection. The peg is selected first because the
    // visible index is looked up within the cursor's selection group; the frame is left as it was.
    void SelectPoint(int n)
    {
        AS_CellIteratorObservable& cursor = AS_GlobalCellIteratorObservable;
        cursor.SetSelection(peg);
        AS_SPCompositionOrder* order = doc.scene->GetSPCompositionOrder();
        cursor.SetCurrentPos(cursor.GetCurrentFrame(),
                             order->GetVisIdxFromLevelId(cursor.GetSelectionGroup(), peg->GetLevelId()));
        cursor.SelectSplinePoint(peg, n);
    }
    // Runs Paste Special with the answer; the boxes as the dialog opened.
    Boxes PasteSpecial(const ModalAnswerer::Answer& answer)
    {
        // The answer is queued before the command runs, since the command doesn't return until its
        // modal dialog closes. The boxes are read before the answer clicks anything, so the result
        // shows the opening state.
        Boxes seen;
        ModalAnswerer answers;
        answers.Then([&](QWidget* dialog) {
            seen = Read(dialog);
            answer(dialog);
        });
        view->OnEditPasteSpecial();
        // Exactly one dialog must have been answered. Without this, a command that opened nothing
        // would just return an empty map.
        EXPECT_EQ(answers.Answered(), 1);
        EXPECT_TRUE(answers.Failures().empty());
        return seen;
    }
    // Indexes count from zero in time order. The result is null if the point isn't a Catmull
    // point.
    CCatmullPoint* Point(int n) const
    {
        return dynamic_cast<CCatmullPoint*>(peg->GetPegMotionPath()->GetFunctionPoint(short(n)));
    }
    // The project's stored bytes, compared before and after to show that nothing in the document
    // changed.
    std::vector<unsigned char> Store() { return UndoRoundTrip(*doc.project).Store(); }

    TestDocument doc;
    // Added to the scene in SetUp and never deleted by the fixture.
    AS_PegLevelObj* peg = nullptr;
    std::unique_ptr<SPO_SettingsMgr> settings;
    std::unique_ptr<SP_ScenePlanningToolManager> tools;
    std::unique_ptr<SceneCanvas> view;
};

ModalAnswerer::Answer Cancel() { return ModalAnswerer::ClickButton("Cancel"); }

TEST_F(WindowPasteSpecial, FirstRunTicksOnAKeyPoint)
{
    SelectPoint(1);
    const auto before = Store();
    const Boxes seen = PasteSpecial(Cancel());
    // All eleven boxes are listed, so a missing box fails as well as a wrong tick. The two pivot
    // boxes differ: the rotation one can be ticked, while the scale one is greyed out.
    const Boxes expected = {
        {"m_chMotionEW", {true, true}},       {"m_chMotionNS", {true, true}},
        {"m_chMotionFB", {true, true}},       {"m_chMotionTension", {false, true}},
        {"m_chMotionContinuity", {false, true}}, {"m_chMotionBias", {false, true}},
        {"m_chRotationAngle", {true, true}},  {"m_chRotationPivot", {false, true}},
        {"m_chScaleNS", {true, true}},        {"m_chScaleEW", {true, true}},
        {"m_chScalePivot", {false, false}}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(Store() == before) << "cancel pastes nothing";
    EXPECT_EQ(doc.project->GetUndoRedoManager()->GetUndoCount(), 0u);
}

TEST_F(WindowPasteSpecial, NothingTickedDisablesOK)
{
    SelectPoint(1);
    std::vector<bool> okStates;
    PasteSpecial([&](QWidget* dialog) {
        // Five states are recorded: as opened, all cleared, bias on, bias off, scale EW on. The
        // expected run is true, false, true, false, true, so OK must follow every change in both
        // directions.
        okStates.push_back(OK(dialog)->isEnabled());
        for (const char* name : kBoxes) {
            auto* box = dialog->findChild<QCheckBox*>(name);
            // Disabled boxes are skipped because they ignore clicks.
            if (box->isEnabled() && box->isChecked())
                Click(box);
        }
        okStates.push_back(OK(dialog)->isEnabled());
        Click(dialog->findChild<QCheckBox*>("m_chMotionBias"));
        okStates.push_back(OK(dialog)->isEnabled());
        Click(dialog->findChild<QCheckBox*>("m_chMotionBias"));
        okStates.push_back(OK(dialog)->isEnabled());
        Click(dialog->findChild<QCheckBox*>("m_chScaleEW"));
        okStates.push_back(OK(dialog)->isEnabled());
        ModalAnswerer::Click(ModalAnswerer::Button(dialog, "Cancel"));
    });
    EXPECT_EQ(okStates, (std::vector<bool>{true, false, true, false, true}));
}

TEST_F(WindowPasteSpecial, CancelledChoicesAreOfferedAgain)
{
    SelectPoint(1);
    PasteSpecial([](QWidget* dialog) {
        // Each click flips a first-run tick: EW and rotation go off, tension comes on. The boxes
        // left alone are checked below as well, so resetting or clearing everything on cancel
        // would fail.
        Click(dialog->findChild<QCheckBox*>("m_chMotionEW"));
        Click(dialog->findChild<QCheckBox*>("m_chMotionTension"));
        Click(dialog->findChild<QCheckBox*>("m_chRotationAngle"));
        ModalAnswerer::Click(ModalAnswerer::Button(dialog, "Cancel"));
    });
    const Boxes again = PasteSpecial(Cancel());
    EXPECT_FALSE(again.at("m_chMotionEW").ticked);
    EXPECT_TRUE(again.at("m_chMotionTension").ticked);
    EXPECT_FALSE(again.at("m_chRotationAngle").ticked);
    EXPECT_TRUE(again.at("m_chMotionNS").ticked);
    EXPECT_TRUE(again.at("m_chScaleNS").ticked);
}

TEST_F(WindowPasteSpecial, OnlyFrontBackPastesOnlyTheFBPosition)
{
    SelectPoint(1);
    // A non-zero offset makes the conversion of the FB value visible; at zero, the copied and
    // stored values would be equal.
    peg->SetOffsetFB(1.5);
    const C3DPoint before = Point(1)->GetPosition();
    const float tension = Point(1)->GetTension();
    const double rotation = peg->GetPegRotationAngleValueAt(6);
    const auto trip = UndoRoundTrip(*doc.project).Run([&] {
        PasteSpecial([](QWidget* dialog) {
            for (const char* name : kBoxes) {
                auto* box = dialog->findChild<QCheckBox*>(name);
                // Clicks a box only when its tick differs from the wanted one, so FB, already
                // ticked on a first run, is left alone and the other ticked boxes are cleared.
                if (box->isChecked() != (std::string(name) == "m_chMotionFB") && box->isEnabled())
                    Click(box);
            }
            ModalAnswerer::Click(ModalAnswerer::Button(dialog, "OK"));
        });
    });
    ASSERT_TRUE(trip.recorded);
    const C3DPoint after = Point(1)->GetPosition();
    // 7.5 less the offset of 1.5 gives 6. The key started at 1, so a skipped paste and a paste
    // that ignored the offset would both fail.
    EXPECT_FLOAT_EQ(after.z, 7.5f - 1.5f) << "the copied FB position, relative to the peg's offset";
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.y, before.y);
    EXPECT_FLOAT_EQ(Point(1)->GetTension(), tension);
    EXPECT_DOUBLE_EQ(peg->GetPegRotationAngleValueAt(6), rotation);
    // Remembered for the next run.
    EXPECT_FALSE(CPasteSpecialDlg::m_shouldPasteMotionX);
    EXPECT_TRUE(CPasteSpecialDlg::m_shouldPasteMotionZ);
    EXPECT_FALSE(CPasteSpecialDlg::m_shouldPasteRotation);
}

TEST_F(WindowPasteSpecial, PivotBoxFollowsPivotAppliesToScaling)
{
    for (bool scaling : {false, true}) {
        SCOPED_TRACE(scaling ? "pivot applies to scaling" : "pivot applies to rotation");
        // Needed on each pass, because OK in the first pass overwrites the remembered choices.
        CPasteSpecialDlg::ResetRememberedChoices();
        CPasteSpecialDlg::m_shouldPastePivotPoint = true;
        peg->SetPivotAppliesToScaling(scaling);
        SP_SplinePointPasteSpec spec;
        CPasteSpecialDlg dialog(nullptr);
        // The dialog is run directly, without the view, so the spec it fills can be examined. True
        // keeps the transform boxes available; the next test passes false and finds them greyed
        // out.
        dialog.SetPars(&spec, peg, true);
        ModalAnswerer answers;
        Boxes seen;
        answers.Then([&](QWidget* window) {
            seen = Read(window);
            // Only the pivot that applies stays ticked.
            for (const char* name : kBoxes) {
                auto* box = window->findChild<QCheckBox*>(name);
                if (box->isChecked() && box->isEnabled() && std::string(name).find("Pivot") == std::string::npos)
                    Click(box);
            }
            ModalAnswerer::Click(ModalAnswerer::Button(window, "OK"));
        });
        // Exec returns 1 for OK and 0 for Cancel.
        EXPECT_EQ(dialog.Exec(), 1);
        const char* active = scaling ? "m_chScalePivot" : "m_chRotationPivot";
        const char* inactive = scaling ? "m_chRotationPivot" : "m_chScalePivot";
        EXPECT_EQ(seen.at(active), (BoxState{true, true}));
        EXPECT_EQ(seen.at(inactive), (BoxState{false, false}));
        EXPECT_TRUE(spec.m_pivot);
        EXPECT_FALSE(spec.m_positionX || spec.m_rotation || spec.m_scaleEW || spec.m_scaleNS);
        // One remembered flag serves both pivot boxes, so it must survive OK although the box that
        // doesn't apply was unticked.
        EXPECT_TRUE(CPasteSpecialDlg::m_shouldPastePivotPoint);
    }
}

TEST_F(WindowPasteSpecial, TransformsOfAPointFreeInTimeAreNeitherShownNorPasted)
{
    ASSERT_FALSE(Point(2)->GetLockedInTime());
    // Only transforms remembered: on a free point nothing applies, so OK
    // stays disabled.
    CPasteSpecialDlg::m_shouldPasteMotionX = CPasteSpecialDlg::m_shouldPasteMotionY =
        CPasteSpecialDlg::m_shouldPasteMotionZ = false;
    // After the reset in SetUp, rotation and scaling are still remembered as ticked, so with the
    // pivot added every transform would be offered if the point allowed it.
    CPasteSpecialDlg::m_shouldPastePivotPoint = true;
    {
        SP_SplinePointPasteSpec spec;
        CPasteSpecialDlg dialog(nullptr);
        dialog.SetPars(&spec, peg, false);
        ModalAnswerer answers;
        Boxes seen;
        // Starts as true so that the check below fails if the answer never runs.
        bool okEnabled = true;
        answers.Then([&](QWidget* window) {
            seen = Read(window);
            okEnabled = OK(window)->isEnabled();
            ModalAnswerer::Click(ModalAnswerer::Button(window, "Cancel"));
        });
        EXPECT_EQ(dialog.Exec(), 0);
        for (const char* name :
             {"m_chRotationAngle", "m_chRotationPivot", "m_chScaleNS", "m_chScaleEW", "m_chScalePivot"})
            EXPECT_EQ(seen.at(name), (BoxState{false, false})) << name;
        EXPECT_FALSE(okEnabled);
        EXPECT_FALSE(spec.Any()) << "a cancelled dialog writes no paste choices";
    }
    // With the motion chosen again, the paste choices carry no transform.
    CPasteSpecialDlg::ResetRememberedChoices();
    SelectPoint(2);
    const C3DPoint before = Point(2)->GetPosition();
    // The number of rotation keys is compared after the paste, since a pasted rotation could show
    // up as an added key.
    const auto rotationKeys = peg->GetPegRotationAngle()->GetPointList().size();
    PasteSpecial(ModalAnswerer::ClickButton("OK"));
    // The reset had turned rotation and scaling back on, so finding them false shows that OK
    // stored the greyed-out boxes as not chosen.
    EXPECT_FALSE(CPasteSpecialDlg::m_shouldPasteRotation);
    EXPECT_FALSE(CPasteSpecialDlg::m_shouldPasteScaleX);
    EXPECT_FALSE(CPasteSpecialDlg::m_shouldPasteScaleY);
    EXPECT_FALSE(CPasteSpecialDlg::m_shouldPastePivotPoint);
    EXPECT_EQ(peg->GetPegRotationAngle()->GetPointList().size(), rotationKeys);
    EXPECT_NE(Point(2)->GetPosition().x, before.x) << "the position was pasted";
}

} // namespace
