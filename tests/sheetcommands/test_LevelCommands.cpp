// Removing and restoring elements with their clones, renaming, and the
// per-element switches.
#include "SheetTestSupport.h"
#include "support/UndoRoundTrip.h"

#include "document/elements/AS_PegLevelBase.h"
#include "sheetcommands/DC_LevelCommands.h"

#include <gtest/gtest.h>

namespace {

using Kind = AS_DopeSheetUpdateData;

// Runs the element commands on a scene with Anna, a clone that shares her drawings, and Bob, and
// checks three things: the scene's state, the notifications caught by the spy, and the undo stack.
// Most edits go through a round trip that compares stored bytes and leaves the edit done, so a
// test that wants the old state calls Undo once more. The constructor clears the spy last, so a
// test sees just its own notifications. Removed elements come back as new objects, so tests find
// them again by id.
class LevelCommands : public ::testing::Test, public SheetProject {
protected:
    LevelCommands()
    {
        anna = AddVector("Anna");
        drawing = AddDrawing(anna, 2, 1.0);
        Expose(anna, drawing, 0, 3);
        // Reading an element back turns its loop into a fixed length. Doing that beforehand keeps
        // the stored bytes equal when an element is removed and restored.
        anna->ChangeLoopTypeToFixedLength();
        cloneId = scene->CloneLevel(anna->GetLevelId(), DopeSheetLevelId(-1), false);
        clone = dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(cloneId));
        // The drawing was made on Anna, but the clone can expose it by the same id because the two
        // share it. It gets frames 4-5, apart from Anna's 0-2.
        Expose(clone, drawing, 4, 2);
        clone->ChangeLoopTypeToFixedLength();
        bob = AddVector("Bob");
        Expose(bob, AddDrawing(bob, 1, 9.0), 0, 1);
        bob->ChangeLoopTypeToFixedLength();
        // The cursor follows the scene, as when it is current.
        project->SetCurrentDopeSheet(scene->GetDopeSheetId());
        spy.Clear();
    }
    std::function<QByteArray()> stored() const
    {
        // The returned function stores the scene anew at each call, so one function serves for the
        // bytes before and after. It holds `this` and must not outlive the fixture.
        return [this] { return Stored(); };
    }
    const AS_DopeSheetUpdateData* Find(int kind) const
    {
        // Gives the first record of the kind, or null if there is none. The pointer leads into the
        // spy's own list, so it must not be used after spy.Clear().
        for (const AS_DopeSheetUpdateData& r : spy.records)
            if (r.m_kind == kind)
                return &r;
        return nullptr;
    }

    AS_VectorGraphicLevelObj* anna = nullptr;
    AS_VectorGraphicLevelObj* bob = nullptr;
    AS_DrawingLevelObj* clone = nullptr;
    // Stays usable when the clone is removed and restored, while the `clone` pointer does not.
    DopeSheetLevelId cloneId;
    DopeSheetDrawingId drawing;
};

TEST_F(LevelCommands, RemovingACloneOfAKeptElementGivesBackTheSharedPart)
{
    const AS_CommonLevelId common = anna->GetCommonLevelId();
    DC_RemoveLevelCommand remove(project.get(), true, scene->GetDopeSheetId(), {cloneId});
    ASSERT_TRUE(Undo().ExecuteCommand(&remove, UT_String("Delete Element")));
    // A negative index means that the order does not hold the element.
    EXPECT_LT(scene->GetSPCompositionOrder()->GetIdxFromLevelId(cloneId), 0) << "out of the scene's order";
    const AS_DopeSheetUpdateData* removing = Find(Kind::LevelsRemoved);
    ASSERT_NE(removing, nullptr);
    EXPECT_EQ(removing->m_levelIds, std::vector<DopeSheetLevelId>{cloneId});
    EXPECT_TRUE(removing->m_commonLevelIds.empty()) << "the common part stays with Anna";
    ASSERT_NE(Find(Kind::LevelRemovedRefresh), nullptr);
    // The removal must be announced before any other notification of this command.
    EXPECT_EQ(spy.kinds.front(), Kind::LevelsRemoved);
    // The clone is already gone, so the same removal finds nothing to do: it returns false and the
    // undo count stays at 1.
    DC_RemoveLevelCommand twice(project.get(), true, scene->GetDopeSheetId(), {cloneId});
    EXPECT_FALSE(Undo().ExecuteCommand(&twice, UT_String("Delete Element")));
    EXPECT_TRUE(twice.ChangedNothing());
    EXPECT_EQ(Undo().GetUndoCount(), 1u);

    // Drops the records of the removal, so that what is found below was sent by the undo.
    spy.Clear();
    ASSERT_TRUE(Undo().Undo());
    auto* back = dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(cloneId));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCommonLevelId(), common);
    EXPECT_EQ(back->GetCommon(), anna->GetCommon()) << "one shared part, not a copy";
    // Frame 5 is the last of the clone's two exposed frames, so its own cells are back as well as
    // the shared part.
    EXPECT_EQ(back->GetCellDrawingId(5u), drawing);
    const AS_DopeSheetUpdateData* added = Find(Kind::LevelsAdded);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->m_commonLevelIds.empty()) << "a clone's common id is not announced";

    // The restored clone must itself be removable, this time with the stored bytes compared.
    DC_RemoveLevelCommand again(project.get(), true, scene->GetDopeSheetId(), {cloneId});
    RunCommandRoundTrip(Undo(), again, stored(), "Delete Element");
}

TEST_F(LevelCommands, AnElementRemovedWithItsCloneComesBackWholeThenAsItsClone)
{
    // Anna stands before her clone here; the loop settings test lists the clone first, so both
    // orders are covered.
    const std::vector<DopeSheetLevelId> both{anna->GetLevelId(), cloneId};
    const AS_DopeSheetId sceneId = scene->GetDopeSheetId();
    DC_RemoveLevelCommand remove(project.get(), true, sceneId, both);
    const CommandRoundTrip trip = RunCommandRoundTrip(Undo(), remove, stored(), "Delete Element");
    EXPECT_NE(trip.before, trip.after);
    const AS_DopeSheetUpdateData* removing = Find(Kind::LevelsRemoved);
    ASSERT_NE(removing, nullptr);
    // Two elements are removed but one common id is reported, since they share one part and no
    // element is left to keep it.
    EXPECT_EQ(removing->m_commonLevelIds.size(), 1u) << "the shared part goes";
    // The round trip left both elements removed.
    ASSERT_TRUE(Undo().Undo());
    auto* first = dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(both[0]));
    auto* second = dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(both[1]));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetCommon(), second->GetCommon());
    // The drawing's content must be loaded again too, not just its entry in the element.
    EXPECT_NE(first->GetDrawing(drawing)->GetLoadedDrawingObj(), nullptr);
}

// Reading an element turns its loop into a fixed length; removing and
// adding back gives its loop settings as they were, whole or as a clone.
TEST_F(LevelCommands, RemovedElementsComeBackWithTheirLoopSettings)
{
    const struct {
        const char* what;
        bool loop;
        AS_PegLevelBase::enPegLoopTypes_t type;
        int value;
    } cases[] = {
        {"a new element's defaults", false, AS_PegLevelBase::LoopCycles, 1},
        {"three cycles", true, AS_PegLevelBase::LoopCycles, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass makes its own Cara, as the undo at the end of the pass before leaves that one
        // in the scene. Her loop is not turned into a fixed length as in the constructor, because
        // that would replace the settings under test.
        AS_VectorGraphicLevelObj* cara = AddVector("Cara");
        Expose(cara, AddDrawing(cara, 1, 4.0), 0, 2);
        const DopeSheetLevelId caraId = cara->GetLevelId();
        const DopeSheetLevelId caraClone = scene->CloneLevel(caraId, DopeSheetLevelId(-1), false);
        // The braced list needs a single element type, so Cara is cast to the base type that
        // GetLevelPtr returns.
        for (AS_DopeSheetLevelObj* level : {static_cast<AS_DopeSheetLevelObj*>(cara), scene->GetLevelPtr(caraClone)}) {
            auto* peg = dynamic_cast<AS_PegLevelBase*>(level);
            ASSERT_NE(peg, nullptr);
            // The clone has loop settings of its own, so they are set on both elements.
            peg->SetLoopFlag(c.loop);
            peg->SetLoopType(c.type);
            peg->SetLoopValue(c.value);
        }
        DC_RemoveLevelCommand remove(project.get(), true, scene->GetDopeSheetId(), {caraClone, caraId});
        RunCommandRoundTrip(Undo(), remove, stored(), "Delete Element");
        ASSERT_TRUE(Undo().Undo());
        // Added back, the elements are new objects.
        for (const DopeSheetLevelId& id : {caraId, caraClone}) {
            auto* back = dynamic_cast<AS_PegLevelBase*>(scene->GetLevelPtr(id));
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->GetLoopType(), c.type);
            EXPECT_EQ(back->GetLoopValue(), c.value);
        }
    }
}

TEST_F(LevelCommands, RenameRoundTripsAndRefusesNamesThatCannotNameFiles)
{
    DC_RenameLevelCommand rename(project.get(), true, bob->GetLevelId(), UT_String("Bert"), scene->GetDopeSheetId());
    RunCommandRoundTrip(Undo(), rename, stored(), "Rename element");
    EXPECT_EQ(bob->GetLevelName(), UT_String("Bert"));
    ASSERT_NE(Find(Kind::LevelRenamed), nullptr);
    // The record points at the same object as before: a rename changes the element in place and
    // does not replace it.
    EXPECT_EQ(Find(Kind::LevelRenamed)->m_level, bob);
    // Counted after the accepted rename, so the refused ones below must leave the stack at this
    // size.
    const size_t steps = Undo().GetUndoCount();
    for (const char* name : {"a/b", ""}) {
        DC_RenameLevelCommand refused(project.get(), true, bob->GetLevelId(), UT_String(name), scene->GetDopeSheetId());
        EXPECT_FALSE(Undo().ExecuteCommand(&refused, UT_String("Rename element"))) << name;
        EXPECT_TRUE(refused.ChangedNothing());
        EXPECT_EQ(Undo().GetUndoCount(), steps);
    }
    // No element has this id, so even a usable name is refused.
    DC_RenameLevelCommand stranger(project.get(), true, DopeSheetLevelId(999), UT_String("X"), scene->GetDopeSheetId());
    EXPECT_FALSE(Undo().ExecuteCommand(&stranger, UT_String("Rename element")));
    EXPECT_EQ(bob->GetLevelName(), UT_String("Bert"));
}

TEST_F(LevelCommands, SwitchMapsSetAndRestoreAndAnEmptyMapDoesNothing)
{
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    // The switch commands address elements by their index in the composition order, not by level
    // id.
    const int a = order->GetIdxFromLevelId(anna->GetLevelId());
    const int b = order->GetIdxFromLevelId(bob->GetLevelId());
    DC_LockLayerCommand lock(project.get(), true, AS_GlobalCellIteratorObservable, {{a, true}, {b, true}},
                             scene->GetDopeSheetId());
    // Executed directly and not through the undo stack, so the caller owns the returned inverse
    // and runs it by hand below.
    std::unique_ptr<UT_Command> unlock(lock.Execute());
    EXPECT_TRUE(anna->IsScenePlanningLocked());
    EXPECT_TRUE(bob->IsScenePlanningLocked());
    ASSERT_EQ(spy.records.size(), 1u);
    EXPECT_EQ(spy.records[0].m_kind, Kind::LevelLockChanged);
    // Two elements change but one notification is sent, and it carries the element with the lower
    // index: with a = 1 and b = 0 that would be Bob.
    EXPECT_EQ(spy.records[0].m_level, order->GetLevelPtr(static_cast<unsigned>(std::min(a, b))));
    std::unique_ptr<UT_Command> relock(unlock->Execute());
    EXPECT_FALSE(anna->IsScenePlanningLocked());
    EXPECT_FALSE(bob->IsScenePlanningLocked());

    DC_SetLayerAsNoteCommand note(project.get(), true, AS_GlobalCellIteratorObservable, {{b, true}},
                                  scene->GetDopeSheetId());
    RunCommandRoundTrip(Undo(), note, stored(), "Set As Annotation Element");
    EXPECT_TRUE(order->IsNoteLevel(b));
    // Unlike the maps above, this takes a list of indexes and one value for all of them.
    DC_SetSceneVisibleCommand hide(project.get(), true, AS_GlobalCellIteratorObservable, std::vector<int>{a, b},
                                   false, scene->GetDopeSheetId());
    RunCommandRoundTrip(Undo(), hide, stored(), "Hide");
    EXPECT_FALSE(order->IsSceneVisible(a));
    EXPECT_FALSE(order->IsSceneVisible(b));

    spy.Clear();
    const QByteArray before = Stored();
    for (auto which : {DC_LevelSwitchCommand::kLock, DC_LevelSwitchCommand::kNote,
                       DC_LevelSwitchCommand::kSceneVisible}) {
        DC_LevelSwitchCommand empty(which, project.get(), true, AS_GlobalCellIteratorObservable, {},
                                    scene->GetDopeSheetId());
        // An empty map still gives back a command, itself with an empty map, and not null.
        std::unique_ptr<UT_Command> inverse(empty.Execute());
        ASSERT_NE(inverse, nullptr);
        EXPECT_TRUE(dynamic_cast<DC_LevelSwitchCommand*>(inverse.get())->GetValues().empty());
    }
    EXPECT_EQ(Stored(), before);
    // Neither the stored bytes nor the listeners may notice a command without values.
    EXPECT_TRUE(spy.kinds.empty());
}

TEST_F(LevelCommands, WithoutNotifyRemovingAndRestoringIsSilent)
{
    // The second argument turns the notifications off, and the inverse must keep that setting: the
    // round trip also undoes and redoes, and the spy must still be empty.
    DC_RemoveLevelCommand remove(project.get(), false, scene->GetDopeSheetId(), {bob->GetLevelId()});
    RunCommandRoundTrip(Undo(), remove, stored(), "Delete Element");
    EXPECT_TRUE(spy.kinds.empty());
    // Notifications are on here, but the id is unknown, so the command is refused and records no
    // step.
    DC_RemoveLevelCommand nothing(project.get(), true, scene->GetDopeSheetId(), {DopeSheetLevelId(999)});
    const size_t steps = Undo().GetUndoCount();
    EXPECT_FALSE(Undo().ExecuteCommand(&nothing, UT_String("Delete Element")));
    EXPECT_EQ(Undo().GetUndoCount(), steps);
}

} // namespace
