/*
 * Drives a motion-path point panel through the same global cell cursor it follows in the program,
 * and keeps what the panel executed for the tests to read. SetUp builds the peg and its path,
 * binds the cursor to the new scene and installs the observer that fills recorded. ShowPanel then
 * creates the panel, and SelectPoint moves the cursor and notifies its observers, which is how a
 * chosen point reaches the panel. A test edits the widgets found with Child and compares recorded,
 * previews, Selected and the path itself.
 */
#pragma once
// The motion-path point panel on a real project: a peg of 24 frames starting
// at scene frame 10 whose path (built with the motion model's own point
// insertion) has key points at path frames 0, 2, 6, 12 and 23. Every path
// command the panel executes is recorded with its label; warnings go through
// the GUI's message handler as real modal boxes.

#include "ScenePanelTestSupport.h"

#include "gui/dialogs/GUT_MessageHandler.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/CCatmullCurve.h"
#include "panels/scene/CSplineTabDlg.h"
#include "scenetools/DC_MotionPathCommands.h"

#include <QSlider>

// The command's class decides what is filled: splineKind with spline, pointKind with allPoints and
// point, or added. A command of another class leaves just its label, so read spline or point only
// after checking that its kind has a value.
struct RecordedPathCommand {
    std::string label;
    std::optional<DC_UpdateSplineCommand::enSplineDataType> splineKind;
    DC_UpdateSplineCommand::unSplineData_t spline;
    std::optional<DC_UpdateSplinePointCommand::enSplinePointDataType> pointKind;
    bool allPoints = false;
    DC_UpdateSplinePointCommand::splinePointData_t point;
    bool added = false;
};

// The document channel's scene-planning notifications of kind 33.
class PreviewNotes : public AS_DopeSheetObserverInterface {
public:
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override
    {
        if (data.m_category == AS_DopeSheetUpdateData::ScenePlanningCategory &&
            data.m_kind == AS_DopeSheetUpdateData::SplinePointChanged)
            ++count;
    }
    int count = 0;
};

class SplinePanelTest : public ScenePanelTest {
protected:
    void SetUp() override
    {
        ScenePanelTest::SetUp();
        peg = AS_PegLevelObj::BuildPeg(UT_String("Peg"), doc.scene->GetNextLevelId(), 24);
        ASSERT_TRUE(doc.scene->AddLevel(peg, false));
        // Path frames count from the peg's start, so the key at path frame 2 lies at scene frame
        // 12.
        peg->SetStartFrame(10);
        // The last key sits at 23, the final frame of a 24-frame peg, so the path covers the peg's
        // whole length.
        SetPathKeys(peg->GetPegMotionPath(), {{0, C3DPoint(0, 0, 0)},
                                              {2, C3DPoint(10, 5, 0)},
                                              {6, C3DPoint(20, -5, 1)},
                                              {12, C3DPoint(30, 0, 2)},
                                              {23, C3DPoint(40, 10, 0)}});
        path()->DiscretizeCurve(true);
        AS_GlobalCellIteratorObservable.Initialize(doc.scene, doc.scene->GetSPCompositionOrder());
        // The observer captures the fixture, so it is usable only while the fixture lives. It
        // copies values out of the command and does not hold on to the reference.
        CScenePanelBase::SetCommandObserver([this](const UT_Command& command, const UT_String& label) {
            RecordedPathCommand r;
            r.label = label.utf8();
            if (auto* s = dynamic_cast<const DC_UpdateSplineCommand*>(&command)) {
                r.splineKind = s->GetKind();
                r.spline = s->GetData();
            } else if (auto* p = dynamic_cast<const DC_UpdateSplinePointCommand*>(&command)) {
                r.pointKind = p->GetKind();
                r.allPoints = p->GetAllPoints();
                r.point = p->GetData();
            } else if (dynamic_cast<const DC_AddSplinePointCommand*>(&command)) {
                r.added = true;
            }
            recorded.push_back(r);
        });
        doc.project->GetDopeSheetNotifProxy()->AddObserver(&previews);
    }
    void TearDown() override
    {
        // Unregistered while the project is still at hand, before the base class tears down and
        // before the previews member is destroyed.
        doc.project->GetDopeSheetNotifProxy()->RemoveObserver(&previews);
        ScenePanelTest::TearDown();
    }

    CCatmullCurve* path() const { return dynamic_cast<CCatmullCurve*>(peg->GetPegMotionPath()); }
    // The index counts key points, not frames: Point(2) is the key at path frame 6.
    CCatmullPoint* Point(int n) const { return dynamic_cast<CCatmullPoint*>(path()->GetFunctionPoint(short(n))); }

    // Builds and shows the panel with point n selected.
    CSplineTabDlg* ShowPanel(int n)
    {
        auto* p = Show<CSplineTabDlg>("forms/SplineTabDlgForm.ui", peg);
        if (p)
            SelectPoint(n);
        return p;
    }
    void SelectPoint(int n)
    {
        AS_CellIteratorObservable& cursor = AS_GlobalCellIteratorObservable;
        cursor.SetSelection(peg);
        AS_SPCompositionOrder* order = doc.scene->GetSPCompositionOrder();
        // Keeps the current frame and moves only to the row that shows the peg.
        cursor.SetCurrentPos(cursor.GetCurrentFrame(),
                             order->GetVisIdxFromLevelId(cursor.GetSelectionGroup(), peg->GetLevelId()));
        cursor.SelectSplinePoint(peg, n);
        // Sent last, so that observers read a finished selection; the event loop then runs once so
        // that queued updates are done before the test looks.
        AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
        AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
        QApplication::processEvents();
    }
    int Selected() const { return AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex(); }
    CSplineTabDlg* Panel() const { return dynamic_cast<CSplineTabDlg*>(panel); }
    template <class W>
    W* Child(const char* name) const
    {
        return panel->findChild<W*>(QString::fromLatin1(name));
    }

    AS_PegLevelObj* peg = nullptr;
    std::vector<RecordedPathCommand> recorded;
    PreviewNotes previews;
    GUT_MessageHandler messages;
};
