// Adding and deleting scenes, project settings and scene properties.
#include "SheetTestSupport.h"
#include "support/UndoRoundTrip.h"

#include "core/geometry/VS_RGBA.h"
#include "motion/AS_CameraLevelObj.h"
#include "sheetcommands/DC_SceneCommands.h"

#include <gtest/gtest.h>

namespace {

using Kind = AS_DopeSheetUpdateData;

// Tests start with two scenes, the project's own as scene and second after it. second has one
// vector level whose drawing is exposed from frame 0, so a deletion has cells and art to bring
// back.
class SceneCommands : public ::testing::Test, public SheetProject {
protected:
    SceneCommands()
    {
        second = AddScene("Second");
        level = AddVector(second, "Bob");
        drawing = AddDrawing(level, 2, 4.0);
        Expose(level, drawing, 0, 4);
        // Elements read from a store hold their loop as a fixed length; a
        // scene re-read by undo does, so the one built here starts so too.
        level->ChangeLoopTypeToFixedLength();
        // FrameRateChangesAndUndoesWithOneNotificationEach expects two cameras, so second needs a
        // default camera too, in the project's current size.
        second->AddDefaultCamera(project->GetCameraWidth(), project->GetCameraHeight());
        // Drops whatever the setup above sent, so a test that counts records sees just what its
        // own commands cause.
        spy.Clear();
    }
    // Hands out a callable instead of bytes, because the round-trip harness has to take the stored
    // form again after each step. It captures this, so it must not outlive the fixture.
    std::function<QByteArray()> stored() const
    {
        return [this] { return Stored(); };
    }

    CDopeSheetObj* second = nullptr;
    AS_VectorGraphicLevelObj* level = nullptr;
    DopeSheetDrawingId drawing;
};

TEST_F(SceneCommands, DeletingTheCurrentLastSceneAndUndoingPutsItBackLast)
{
    // The ids are kept because the test looks the scene and level up afresh after undo, rather
    // than rely on second and level still pointing at live objects.
    const AS_DopeSheetId id = second->GetDopeSheetId();
    const DopeSheetLevelId bobId = level->GetLevelId();
    project->SetCurrentDopeSheet(id);
    spy.Clear();
    // Taken while second is current, but compared after undo when scene is current. The stored
    // bytes therefore must not depend on which scene is current.
    const QByteArray before = Stored();
    NotificationSpy manager; // the scene manager that asks
    DC_DeleteSceneCommand remove(project.get(), id, true, &manager);
    ASSERT_TRUE(Undo().ExecuteCommand(&remove, UT_String("Delete Scene")));
    EXPECT_EQ(project->GetDopeSheet(id), nullptr);
    EXPECT_EQ(project->GetCurrentDopeSheet(), scene) << "the one before becomes current";
    ASSERT_EQ(project->GetDopeSheetOrder().size(), 1u);
    const std::vector<int> removing{Kind::SceneRemoving, Kind::SceneRemoved};
    std::vector<int> seen;
    // Other kinds of notification may come in between. What counts is that SceneRemoving and
    // SceneRemoved arrive once each and in this order.
    for (int kind : spy.kinds)
        if (kind == Kind::SceneRemoving || kind == Kind::SceneRemoved)
            seen.push_back(kind);
    EXPECT_EQ(seen, removing);

    spy.Clear();
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Stored(), before);
    ASSERT_EQ(project->GetDopeSheetOrder().size(), 2u);
    // The deleted scene was at index 1 of 2, so coming back last means it regained its old
    // position.
    CDopeSheetObj* back = project->GetDopeSheetOrder().back();
    EXPECT_EQ(back->GetDopeSheetId(), id);
    EXPECT_EQ(project->GetCurrentDopeSheet(), scene) << "undo makes no scene current by itself";
    auto* bob = dynamic_cast<AS_DrawingLevelObj*>(back->GetLevelPtr(bobId));
    ASSERT_NE(bob, nullptr);
    // Frame 3 lies inside the exposure made by the constructor, so both the cell and the drawing
    // it refers to must be back, with the art loaded.
    EXPECT_EQ(bob->GetCellDrawingId(3u), drawing);
    ASSERT_NE(bob->GetDrawing(drawing), nullptr);
    EXPECT_NE(bob->GetDrawing(drawing)->GetLoadedDrawingObj(), nullptr);
    ASSERT_FALSE(spy.kinds.empty());
    EXPECT_EQ(spy.kinds.front(), Kind::SceneAdded);

    // Redo has to delete the scene that undo rebuilt, and the second undo has to rebuild it again
    // to the same bytes.
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(project->GetDopeSheet(id), nullptr);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Stored(), before);
}

TEST_F(SceneCommands, DeleteRoundTripsAndTheOnlyOrAStrangeSceneIsRefused)
{
    // Deletes the first scene, where the test above deletes the last. The round trip leaves the
    // command carried out, so one scene remains for the refusals below.
    DC_DeleteSceneCommand remove(project.get(), scene->GetDopeSheetId(), true, nullptr);
    RunCommandRoundTrip(Undo(), remove, stored(), "Delete Scene");
    ASSERT_EQ(project->GetDopeSheetOrder().size(), 1u);
    const size_t steps = Undo().GetUndoCount();
    // second is now the sole scene and no scene has id 55. Both commands must fail without adding
    // an undo step.
    DC_DeleteSceneCommand only(project.get(), second->GetDopeSheetId(), true, nullptr);
    DC_DeleteSceneCommand stranger(project.get(), AS_DopeSheetId(55), true, nullptr);
    for (DC_DeleteSceneCommand* command : {&only, &stranger}) {
        EXPECT_FALSE(Undo().ExecuteCommand(command, UT_String("Delete Scene")));
        EXPECT_TRUE(command->ChangedNothing());
        EXPECT_EQ(Undo().GetUndoCount(), steps);
    }
    EXPECT_NE(project->GetCurrentDopeSheet(), nullptr);
}

TEST_F(SceneCommands, SceneColourIsOpaqueAndUndoRestoresNameColourAndAlpha)
{
    // The alpha of 40 differs from the 255 the command sets, so undo passes just when alpha is
    // restored along with the colour.
    second->SetBackgroundColor(VS_RGBA(10, 20, 30, 40));
    const UT_String name = second->GetName();
    // The low byte of the colour number is red: 0x0000FF gives red 255, green 0 and blue 0. The
    // number carries no alpha, and the result is opaque.
    DC_ChangeSceneProperties change(project.get(), second->GetDopeSheetId(), UT_String("Red"), 0x0000FFul);
    RunCommandRoundTrip(Undo(), change, stored(), "Change Scene Properties");
    EXPECT_EQ(second->GetName(), UT_String("Red"));
    EXPECT_EQ(second->GetBackgroundColor(), VS_RGBA(255, 0, 0, 255));
    spy.Clear();
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(second->GetName(), name);
    EXPECT_EQ(second->GetBackgroundColor(), VS_RGBA(10, 20, 30, 40));
    // Name and colour change together, yet undo sends one record, of kind SceneRenamed.
    ASSERT_EQ(spy.records.size(), 1u);
    EXPECT_EQ(spy.records[0].m_kind, Kind::SceneRenamed);
    EXPECT_EQ(spy.records[0].m_scene, second);

    DC_ChangeSceneProperties stranger(project.get(), AS_DopeSheetId(55), UT_String("X"), 0ul);
    const size_t steps = Undo().GetUndoCount();
    EXPECT_FALSE(Undo().ExecuteCommand(&stranger, UT_String("Change Scene Properties")));
    EXPECT_EQ(Undo().GetUndoCount(), steps);
}

TEST_F(SceneCommands, FrameRateChangesAndUndoesWithOneNotificationEach)
{
    const int rate = project->GetFrameRate();
    const int width = project->GetCameraWidth(), height = project->GetCameraHeight();
    DC_ChangeASPropertiesCommand change(project.get(), 24, 640, 480);
    ASSERT_TRUE(Undo().ExecuteCommand(&change, UT_String("Change Animation Properties")));
    EXPECT_EQ(project->GetFrameRate(), 24);
    EXPECT_EQ(project->GetCameraWidth(), 640);
    // The loop skips a scene whose default camera is missing or of another type, so the count
    // proves that both cameras were really compared.
    int cameras = 0;
    for (CDopeSheetObj* each : project->GetDopeSheetOrder())
        if (auto* camera = dynamic_cast<AS_CameraLevelObj*>(each->GetDefaultCamera())) {
            ++cameras;
            EXPECT_EQ(camera->GetWidth(), 640.0);
            EXPECT_EQ(camera->GetHeight(), 480.0);
        }
    EXPECT_EQ(cameras, 2) << "every scene's camera follows";
    // Rate, size and two cameras changed, but listeners hear of it once.
    EXPECT_EQ(spy.records.size(), 1u);
    EXPECT_EQ(spy.records.back().m_category, Kind::AnimSettingsCategory);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(project->GetFrameRate(), rate);
    EXPECT_EQ(project->GetCameraWidth(), width);
    EXPECT_EQ(project->GetCameraHeight(), height);
    // spy was not cleared after the command, so two records mean one for the change and one for
    // its undo.
    EXPECT_EQ(spy.records.size(), 2u);
    EXPECT_EQ(change.GetSize(), sizeof(DC_ChangeASPropertiesCommand));
}

} // namespace
