#pragma once
// The peg project of PegTestSupport.h with a drawing element, a camera, a
// colour-transform effect and a drop-shadow effect beside the peg, a motion
// path of four points, and a recorder of the scene-planning and effect
// notifications. Also the table runner of the update-command families: each
// row executed, read back, then undone and redone through the round trip.

#include "PegTestSupport.h"

#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/FX_Effects.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/CCatmullCurve.h"
#include "motion/SPO_Settings.h"

#include <functional>
#include <string>

// Every category-5 and category-8 notification, in order.
class SceneNotes : public AS_DopeSheetObserverInterface {
public:
    struct Note {
        int category, kind;
        AS_DopeSheetLevelObj* level;
        bool operator==(const Note& o) const { return category == o.category && kind == o.kind && level == o.level; }
    };
    std::vector<Note> seen;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override
    {
        if (data.m_category == AS_DopeSheetUpdateData::ScenePlanningCategory ||
            data.m_category == AS_DopeSheetUpdateData::EffectCategory)
            seen.push_back({data.m_category, int(data.m_kind), data.m_level});
    }
};

inline std::ostream& operator<<(std::ostream& os, const SceneNotes::Note& n)
{
    return os << "{" << n.category << ", " << n.kind << ", " << n.level << "}";
}

class SceneCommandTest : public PegProjectTest {
public:
    // Public, so the rows of a table can read the fixture.
    using PegProjectTest::peg;
    using PegProjectTest::project;
    using PegProjectTest::scene;

    void SetUp() override
    {
        PegProjectTest::SetUp();
        element = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Tree"), scene->GetNextLevelId());
        ASSERT_TRUE(scene->AddLevel(element, false));
        element->SetElementScaleEW(1.5);
        element->SetElementScaleNS(2.0);
        element->SetRotationPivot(VS_Vector(1, 2, 3));
        element->SetScalingPivot(VS_Vector(4, 5, 6));
        element->SetPegGhostPosition(VS_Vector(7, 8, 9));

        camera = AS_CameraLevelObj::BuildCamera(UT_String("Cam"), scene->GetNextLevelId(), 10, 640, 480);
        ASSERT_TRUE(scene->AddLevel(camera, false));
        camera->SetConstantFOV(false);
        SetKeys(camera->GetFOVFunction(), {{0, 30.0}, {9, 60.0}});

        colour = AS_EffectLevel::BuildLevel(UT_String("Tint"), scene->GetNextLevelId(), new FX_ColorTransform);
        ASSERT_TRUE(scene->AddLevel(colour, false));
        colour->SetStartFrame(2);
        shadowLevel = AS_EffectLevel::BuildLevel(UT_String("Shade"), scene->GetNextLevelId(), new FX_DropShadow);
        ASSERT_TRUE(scene->AddLevel(shadowLevel, false));
        shadow()->m_opacity = 0.3f;

        SetPathKeys(peg->GetPegMotionPath(), {{0, C3DPoint(0, 0, 0)}, {5, C3DPoint(10, 0, 0)},
                                              {10, C3DPoint(20, 10, 0)}, {15, C3DPoint(30, 15, 0)}});
        peg->GetPegMotionPath()->DiscretizeCurve(true);
        settings = std::make_unique<SPO_SettingsMgr>(project.get());
        project->GetDopeSheetNotifProxy()->AddObserver(&sceneNotes);
    }
    void TearDown() override
    {
        project->GetDopeSheetNotifProxy()->RemoveObserver(&sceneNotes);
        settings.reset();
        PegProjectTest::TearDown();
    }

    FX_ColorTransform* colourTransform() const { return dynamic_cast<FX_ColorTransform*>(colour->GetEffect()); }
    FX_DropShadow* shadow() const { return dynamic_cast<FX_DropShadow*>(shadowLevel->GetEffect()); }
    CCatmullCurve* path() const { return dynamic_cast<CCatmullCurve*>(peg->GetPegMotionPath()); }
    AS_DopeSheetId sceneId() const { return scene->GetDopeSheetId(); }
    UT_UndoRedoManager* manager() const { return project->GetUndoRedoManager(); }

    // The manager refuses the command: it changes nothing, notifies nothing
    // and leaves the history of one undo and one redo step as it was.
    void ExpectRefused(UT_Command& command, const UT_String& label)
    {
        sceneNotes.seen.clear();
        EXPECT_FALSE(manager()->ExecuteCommand(&command, label));
        EXPECT_TRUE(command.ChangedNothing());
        EXPECT_EQ(manager()->GetUndoCount(), 1u);
        EXPECT_EQ(manager()->GetRedoCount(), 1u);
        EXPECT_TRUE(sceneNotes.seen.empty());
    }

    AS_VectorGraphicLevelObj* element = nullptr;
    AS_CameraLevelObj* camera = nullptr;
    AS_EffectLevel* colour = nullptr;
    AS_EffectLevel* shadowLevel = nullptr;
    std::unique_ptr<SPO_SettingsMgr> settings;
    SceneNotes sceneNotes;
};

// One row of a family's table: how to build the command (in the fresh
// project of the row), what the project holds after it, and what its
// execution must say: label, reverse, notification.
struct CommandRow {
    std::string name;
    std::function<std::unique_ptr<UT_Command>(SceneCommandTest&)> make;
    std::string label;
    std::function<void(SceneCommandTest&)> check;
    // Reads the reverse the execution returned (its kind and record).
    std::function<void(SceneCommandTest&, UT_Command&)> checkReverse;
    SceneNotes::Note note; // level filled in by the row's levelOf
    std::function<AS_DopeSheetLevelObj*(SceneCommandTest&)> levelOf;
};

// Runs every row in a fresh project: Execute, read back the project, the
// reverse and the one notification, record the reverse as the undo step,
// then undo and redo through the harness (stored bytes compared), reading
// the project back again after the redo.
template <class Fixture>
void RunCommandTable(Fixture& t, const std::vector<CommandRow>& rows,
                     const std::function<std::string(UT_Command&)>& labelOf)
{
    for (const CommandRow& row : rows) {
        SCOPED_TRACE(row.name);
        t.TearDown();
        t.SetUp();
        std::unique_ptr<UT_Command> command = row.make(t);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(labelOf(*command), row.label);
        UndoRoundTrip trip(*t.project);
        auto result = trip.Run(
            [&] {
                t.sceneNotes.seen.clear();
                UT_Command* reverse = command->Execute();
                EXPECT_FALSE(command->ChangedNothing());
                ASSERT_NE(reverse, nullptr);
                row.check(t);
                if (row.checkReverse)
                    row.checkReverse(t, *reverse);
                SceneNotes::Note expected = row.note;
                expected.level = row.levelOf ? row.levelOf(t) : nullptr;
                ASSERT_EQ(t.sceneNotes.seen.size(), 1u);
                EXPECT_EQ(t.sceneNotes.seen[0], expected);
                t.manager()->AddUndo(reverse, UT_String(row.label.c_str()));
            },
            {{}, {}, [&] { row.check(t); }});
        EXPECT_FALSE(result.done == result.before) << "the row changed nothing stored";
    }
}
