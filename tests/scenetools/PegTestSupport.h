/*
 * Gives each test an open project whose peg has two keys in each of its six functions, at frames 0
 * and 15. SetUp touches state that outlives the fixture, namely the open-project pointer and the
 * global cell iterator, and TearDown has to release both. Command builds an update command for the
 * peg, and RoundTrip sends one through the undo harness. The free helpers turn keys into plain
 * vectors and back, so that a test can compare them directly.
 */
#pragma once
// A project with one scene holding one peg, open for the test, with the
// global cell iterator on that scene; helpers to give the peg's functions
// keys and to read them back.

#include "support/UndoRoundTrip.h"

#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_CommonPegLevel.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunction.h"
#include "motion/CFunctionBase.h"
#include "scenetools/DC_UpdatePegCommand.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

// Records the scene-planning notifications.
class PegNotes : public AS_DopeSheetObserverInterface {
public:
    struct Note {
        int category, kind;
        AS_DopeSheetLevelObj* level;
    };
    std::vector<Note> seen;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override
    {
        // Other categories are dropped, so the size of seen counts scene-planning notes alone.
        if (data.m_category == AS_DopeSheetUpdateData::ScenePlanningCategory)
            seen.push_back({data.m_category, int(data.m_kind), data.m_level});
    }
};

// Sets the snapping preference for its lifetime.
class SnapPref {
public:
    // The old value is read in the initialiser list, before the body overwrites it. Nested
    // instances restore correctly, as they are destroyed in reverse order.
    explicit SnapPref(bool on) : m_old(PR_Preferences::GetInstance()->m_shouldSnapLastFrame)
    {
        PR_Preferences::GetInstance()->m_shouldSnapLastFrame = on;
    }
    ~SnapPref() { PR_Preferences::GetInstance()->m_shouldSnapLastFrame = m_old; }

private:
    bool m_old;
};

using KeyList = std::vector<std::pair<int, double>>;

// Replaces a function's keys.
inline void SetKeys(CFunctionBase* f, const KeyList& keys)
{
    // Without the clearing, old keys at frames the list does not name would stay beside the new
    // ones.
    f->clearAllPoints();
    for (auto [frame, value] : keys)
        f->AddPoint(true, false, frame, value, true);
}

// A copy of the function with other keys (the caller owns it).
inline CFunctionBase* KeyedCopy(CFunctionBase* f, const KeyList& keys)
{
    // The copy is made before the keys are replaced, so f keeps its own.
    CFunctionBase* copy = f->Duplicate(true);
    SetKeys(copy, keys);
    return copy;
}

// Reads the keys in point-list order. The cast drops any fraction of a frame: 7.5 would be listed
// as 7.
inline KeyList Keys(CFunctionBase* f)
{
    KeyList out;
    for (const CFunctionPoint* p : f->GetPointList())
        out.emplace_back(static_cast<int>(p->GetFrame()), p->GetValue());
    return out;
}

inline void SetPathKeys(C3DFunction* path, const std::vector<std::pair<int, C3DPoint>>& keys)
{
    path->clearAllPoints();
    for (auto& [frame, position] : keys) {
        // Each key passes a fresh index of 0, so nothing carries over from the key before. The
        // position precedes the frame here, the reverse of the order in SetKeys.
        short index = 0;
        path->AddPoint(false, position, frame, index, true, false, 0);
    }
}

// Lists frames without positions, so a point that only moved in space does not show in the result.
inline std::vector<int> PathFrames(C3DFunction* path)
{
    std::vector<int> out;
    for (const C3DFunctionPoint* p : path->GetPointList())
        out.push_back(static_cast<int>(p->GetFrame()));
    return out;
}

class PegProjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim("Scene");
        scene = project->GetCurrentDopeSheet();
        ASSERT_NE(scene, nullptr);
        peg = AS_PegLevelObj::BuildPeg(UT_String("Peg"), scene->GetNextLevelId(), 16);
        ASSERT_TRUE(scene->AddLevel(peg, false));
        // The start is 5, yet the keys below run from 0 to 15, matching the length of 16 given to
        // BuildPeg, and not from 5 to 20.
        peg->SetStartFrame(5);
        SetKeys(peg->GetPegRotationAngle(), {{0, 0.0}, {15, 90.0}});
        SetKeys(peg->GetPegScaleEW(), {{0, 1.0}, {15, 2.0}});
        SetKeys(peg->GetPegScaleNS(), {{0, 1.0}, {15, 3.0}});
        SetKeys(peg->GetPegSkewingAngle(), {{0, 0.0}, {15, 10.0}});
        SetPathKeys(peg->GetPegMotionPath(), {{0, C3DPoint(0, 0, 0)}, {15, C3DPoint(30, 15, 0)}});
        // Both pivot keys hold the same point, so the pivot stays constant while the other five
        // functions change between their two keys.
        SetPathKeys(peg->GetPegPivotPoint(), {{0, C3DPoint(1, 1, 0)}, {15, C3DPoint(1, 1, 0)}});
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        // The observer is added last, so notes holds nothing from the building above.
        project->GetDopeSheetNotifProxy()->AddObserver(&notes);
    }
    void TearDown() override
    {
        // The proxy is reached through the project, so this must come before the reset.
        project->GetDopeSheetNotifProxy()->RemoveObserver(&notes);
        // Cleared while the project still exists, so that the global pointer is not left dangling.
        CAnimationSetObj::SetOpenProject(nullptr);
        project.reset();
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.resetSelection();
    }

    std::unique_ptr<DC_UpdatePegCommand> Command(DC_UpdatePegCommand::enPegDataType kind,
                                                 const DC_UpdatePegCommand::stPegData_t& data)
    {
        // The command is given the ids of the peg and its scene, not pointers to them.
        return std::make_unique<DC_UpdatePegCommand>(project.get(), peg->GetLevelId(), kind, data,
                                                     scene->GetDopeSheetId());
    }
    // Runs a command through the undo round trip under its label.
    UndoRoundTrip::Result RoundTrip(DC_UpdatePegCommand::enPegDataType kind,
                                    const DC_UpdatePegCommand::stPegData_t& data,
                                    const UndoRoundTripHooks& hooks = {})
    {
        auto command = Command(kind, data);
        // The label is read first because the command is moved away in the next statement.
        const UT_String label = command->GetLabel();
        return UndoRoundTrip(*project).RunCommand(std::move(command), label, hooks);
    }
    // The peg's index in the global iterator's composition order.
    int PegIndex() const
    {
        // Returns -1 both when the iterator has no order and when the peg is not in it. Levels are
        // compared by address.
        AS_SPCompositionOrder* order = AS_GlobalCellIteratorObservable.GetCompositionOrder();
        if (!order)
            return -1;
        for (int i = 0; i < order->GetSize(); ++i)
            if (order->GetLevelPtr(static_cast<unsigned>(i)) == peg)
                return i;
        return -1;
    }

    std::unique_ptr<CAnimationSetObj> project;
    CDopeSheetObj* scene = nullptr;
    AS_PegLevelObj* peg = nullptr;
    PegNotes notes;
};
