// Structure edits of the whole binding over the fixture scene: z-order and
// attaching, showing and hiding all, annotation elements, locks, adding
// pegs, cameras and media and reparenting; each one undo step compared by
// the stored bytes, and each edit that finds nothing to change leaving the
// history as it was.

#include "timeline/edits/EditFixture.h"

#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_DrawingLevelKinds.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Fixture = EditFixtureOf<TL_WebVorlLayerList>;
using Edit = std::function<void(TL_WebVorlLayerList&)>;

// The names of the order, in order, separated by spaces.
std::string Names(const Fixture& f)
{
    std::string out;
    for (int i = 0; i < f.Order()->GetSize(); ++i) {
        if (!out.empty())
            out += ' ';
        out += f.Order()->GetLevelPtr(static_cast<unsigned>(i))->GetLevelName().utf8();
    }
    return out;
}

int FindByName(const Fixture& f, const std::string& name)
{
    for (int i = 0; i < f.Order()->GetSize(); ++i)
        if (f.Order()->GetLevelPtr(static_cast<unsigned>(i))->GetLevelName().utf8() == name)
            return i;
    return -1;
}

// One character per order entry, by a test of the entry.
std::string Flags(const Fixture& f, const std::function<bool(int)>& on)
{
    std::string out;
    for (int i = 0; i < f.Order()->GetSize(); ++i)
        out += on(i) ? '1' : '0';
    return out;
}

std::string Locks(const Fixture& f)
{
    return Flags(f, [&](int i) { return f.Order()->GetLevelPtr(static_cast<unsigned>(i))->IsScenePlanningLocked(); });
}
std::string Visible(const Fixture& f)
{
    return Flags(f, [&](int i) { return f.Order()->IsSceneVisible(i); });
}
std::string Notes(const Fixture& f)
{
    return Flags(f, [&](int i) { return f.Order()->IsNoteLevel(i); });
}

// Internal indices of the fixture by name: P 0, A 1, B 2, S 3, C 4, M 5, E 6, G 7, Pg 8.
struct ZCase {
    const char* what;
    std::vector<int> selected;
    Edit edit;
    const char* label; // empty: nothing changes and nothing is recorded
    const char* after;
    const char* parentOf; // a name whose parent is checked, with parent below
    const char* parent;
};

TEST(TimelineStructureEdits, ZOrderAndAttachingAmongSiblings)
{
    auto front = [](TL_WebVorlLayerList& b) { b.BringToFrontSelection(); };
    auto forward = [](TL_WebVorlLayerList& b) { b.BringForwardSelection(); };
    auto backward = [](TL_WebVorlLayerList& b) { b.SendBackwardSelection(); };
    auto back = [](TL_WebVorlLayerList& b) { b.SendToBackSelection(); };
    auto attach = [](TL_WebVorlLayerList& b) { b.AttachToNextObject(); };
    const char* const start = "P A B S C M E G Pg";
    const ZCase cases[] = {
        {"bring forward", {5}, forward, "Bring Forward", "P A B S M C E G Pg", "M", ""},
        {"bring forward a child", {2}, forward, "Bring Forward", "P B A S C M E G Pg", "B", "P"},
        {"send backward", {3}, backward, "Send Backward", "P A B C S M E G Pg", "S", ""},
        {"bring to front", {5}, front, "Bring To Front", "M P A B S C E G Pg", "M", ""},
        {"send to back", {3}, back, "Send To Back", "P A B C M E G Pg S", "S", ""},
        {"attach to the next object", {4}, attach, "Attach to Next Object", "P A B S M C E G Pg", "C", "M"},
        // No sibling to go to: no move, no step.
        {"first sibling forward", {0}, forward, "", start, "", ""},
        {"first sibling to front", {0}, front, "", start, "", ""},
        {"last sibling backward", {8}, backward, "", start, "", ""},
        {"last sibling to back", {8}, back, "", start, "", ""},
        {"last sibling attached", {8}, attach, "", start, "", ""},
        {"last child attached", {2}, attach, "", start, "", ""},
        {"nothing selected", {}, forward, "", start, "", ""},
    };
    for (const ZCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.Select(c.selected, 0);
        ASSERT_EQ(Names(f), start);
        if (*c.label)
            f.Step([&] { c.edit(f.binding); }, c.label);
        else
            f.NoStep([&] { c.edit(f.binding); });
        EXPECT_EQ(Names(f), c.after);
        if (*c.parentOf) {
            const int parent = f.Order()->GetParentIdx(FindByName(f, c.parentOf));
            EXPECT_EQ(parent == -1 ? std::string() : f.Order()->GetLevelPtr(static_cast<unsigned>(parent))->GetLevelName().utf8(),
                      c.parent);
        }
        EXPECT_EQ(f.binding.GetNumberOfInternalLayers(), f.Order()->GetSize());
    }
}

// Under the effect E: its parameter group G (fixed), then Y and X. Bring To
// Front of X passes Y and stops before G.
TEST(TimelineStructureEdits, BringToFrontStopsAtASiblingThatCannotMove)
{
    Fixture f;
    for (const char* name : {"Y", "X"}) {
        f.scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String(name), f.scene->GetNextLevelId()), false);
        ASSERT_TRUE(f.Order()->ChangeParent(FindByName(f, name), FindByName(f, "E")));
    }
    f.Rebuild();
    ASSERT_EQ(Names(f), "P A B S C M E G Y X Pg");
    ASSERT_FALSE(f.binding.GetInternalLayer(FindByName(f, "G"))->IsMoveable());
    f.Select({FindByName(f, "X")}, 0);
    f.Step([&] { f.binding.BringToFrontSelection(); }, "Bring To Front");
    EXPECT_EQ(Names(f), "P A B S C M E G X Y Pg");
    EXPECT_EQ(f.Order()->GetParentIdx(FindByName(f, "X")), FindByName(f, "E"));
    // Now X follows the fixed group directly: nothing to pass.
    f.Select({FindByName(f, "X")}, 0);
    f.NoStep([&] { f.binding.BringToFrontSelection(); });
}

struct ShowCase {
    const char* what;
    std::vector<int> hidden;
    std::vector<int> selected;
    Edit edit;
    const char* label;
    const char* after;
};

TEST(TimelineStructureEdits, ShowAndHideAllAndAllOthers)
{
    auto showAll = [](TL_WebVorlLayerList& b) { b.ShowAll(true); };
    auto hideAll = [](TL_WebVorlLayerList& b) { b.ShowAll(false); };
    auto showOthers = [](TL_WebVorlLayerList& b) { b.ShowAllOtherElements(true); };
    auto hideOthers = [](TL_WebVorlLayerList& b) { b.ShowAllOtherElements(false); };
    const ShowCase cases[] = {
        {"hiding all hides pegs too", {}, {}, hideAll, "Hide All", "000000000"},
        {"showing all leaves hidden pegs hidden", {0, 3, 5}, {}, showAll, "Show All", "011111111"},
        {"hide others with nothing selected: every layer", {}, {}, hideOthers, "Hide All Others", "000000000"},
        {"show others with nothing selected: every layer", {0, 3, 5}, {}, showOthers, "Show All Others",
         "111111111"},
        {"hide others keeps the selection", {}, {1, 4}, hideOthers, "Hide All Others", "010010000"},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        for (int i : c.hidden)
            f.Order()->SetSceneVisible(i, false);
        f.Select(c.selected, 0);
        if (c.selected.empty())
            f.binding.SetInternalSelection(TL_Selection());
        f.Step([&] { c.edit(f.binding); }, c.label);
        EXPECT_EQ(Visible(f), c.after);
    }
}

TEST(TimelineStructureEdits, AnnotationElements)
{
    Fixture f;
    // Without annotation elements, showing or hiding them records nothing.
    f.NoStep([&] { f.binding.ShowHideAllNoteLevels(true); });
    f.NoStep([&] { f.binding.ShowHideAllNoteLevels(false); });
    // Nothing selected, or only a peg: nothing to mark, no step.
    f.binding.SetInternalSelection(TL_Selection());
    f.NoStep([&] { f.binding.SetAsNoteLevel(true); });
    f.Select({0}, 0);
    f.NoStep([&] { f.binding.SetAsNoteLevel(true); });

    // Of a peg and a drawing only the drawing is marked.
    f.Select({0, 1}, 0);
    f.Step([&] { f.binding.SetAsNoteLevel(true); }, "Set As Annotation Element");
    EXPECT_EQ(Notes(f), "010000000");
    // (The effect's parameter group G starts hidden in the scene.)
    ASSERT_EQ(Visible(f), "111111101");
    f.Step([&] { f.binding.ShowHideAllNoteLevels(false); }, "Hide Annotation Elements");
    EXPECT_EQ(Visible(f), "101111101");
    f.Step([&] { f.binding.ShowHideAllNoteLevels(true); }, "Show Annotation Elements");
    EXPECT_EQ(Visible(f), "111111101");
    f.Select({1}, 0);
    f.Step([&] { f.binding.SetAsNoteLevel(false); }, "Unset As Annotation Element");
    EXPECT_EQ(Notes(f), "000000000");
}

struct LockCase {
    const char* what;
    std::vector<int> locked;
    std::vector<int> selected;
    Edit edit;
    const char* label; // empty: no step
    const char* after;
};

TEST(TimelineStructureEdits, TheFiveLocks)
{
    auto lock = [](TL_WebVorlLayerList& b) { b.Lock(); };
    auto unlock = [](TL_WebVorlLayerList& b) { b.Unlock(); };
    auto lockAll = [](TL_WebVorlLayerList& b) { b.LockAll(); };
    auto unlockAll = [](TL_WebVorlLayerList& b) { b.UnlockAll(); };
    auto lockOthers = [](TL_WebVorlLayerList& b) { b.LockOthers(); };
    const std::vector<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8};
    const LockCase cases[] = {
        {"lock the selection", {}, {1, 3}, lock, "Lock", "010100000"},
        {"unlock the selection", all, {1, 3}, unlock, "Unlock", "101011111"},
        {"lock all", {}, {1}, lockAll, "Lock All", "111111111"},
        {"unlock all", all, {}, unlockAll, "Unlock All", "000000000"},
        {"lock all others with nothing selected locks every element", {}, {}, lockOthers, "Lock All Others",
         "111111111"},
        {"lock all others keeps the selection as it is", {3}, {1, 3}, lockOthers, "Lock All Others", "101111111"},
        {"lock with nothing selected", {}, {}, lock, "", "000000000"},
        {"unlock with nothing selected", all, {}, unlock, "", "111111111"},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        for (int i : c.locked)
            f.Order()->GetLevelPtr(static_cast<unsigned>(i))->SetScenePlanningLock(true);
        f.Select(c.selected, 0);
        if (c.selected.empty())
            f.binding.SetInternalSelection(TL_Selection());
        if (*c.label)
            f.Step([&] { c.edit(f.binding); }, c.label);
        else
            f.NoStep([&] { c.edit(f.binding); });
        EXPECT_EQ(Locks(f), c.after);
    }
}

TEST(TimelineStructureEdits, AddingPegsCamerasAndMedia)
{
    Fixture f;
    f.Select({3}, 0);
    f.Step([&] { f.binding.AddPegElement(); }, "Add new Elements", f.LevelIdCounter());
    const int peg = FindByName(f, "Peg");
    ASSERT_NE(peg, -1);
    EXPECT_EQ(static_cast<int>(f.Order()->GetLevelPtr(static_cast<unsigned>(peg))->GetLevelType()),
              AS_DopeSheetLevelType::kPeg);
    // A second peg gets a name of its own.
    f.Step([&] { f.binding.AddPegElement(); }, "Add new Elements", f.LevelIdCounter());
    EXPECT_EQ(f.Order()->GetSize(), 11);
    int pegs = 0;
    for (int i = 0; i < f.Order()->GetSize(); ++i)
        pegs += f.Order()->GetLevelPtr(static_cast<unsigned>(i))->GetLevelName().utf8() == "Peg";
    EXPECT_EQ(pegs, 1);

    f.Step([&] { f.binding.AddCameraElement(); }, "Add new Elements", f.LevelIdCounter());
    EXPECT_NE(FindByName(f, "Camera"), -1);
    f.Step([&] { f.binding.AddMediaElement(); }, "Add new Elements", f.LevelIdCounter());
    EXPECT_NE(FindByName(f, "Media"), -1);

    // In a template scene media elements are refused with a warning.
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    f.project->SetCurrentDopeSheet(f.scene, CAnimationSetObj::TemplateScene);
    f.NoStep([&] { f.binding.AddMediaElement(); });
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].text.utf8(), "Not allowed in template edit mode.");
    f.project->SetCurrentDopeSheet(f.scene, CAnimationSetObj::ProjectScene);
}

TEST(TimelineStructureEdits, APegAddedToAFullSceneAddsNothing)
{
    Fixture f;
    while (f.Order()->GetSize() < f.binding.GetMaxNumberOfLayers())
        f.scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String("F") + UT_String(std::to_string(f.Order()->GetSize())),
                                                               f.scene->GetNextLevelId()),
                          false);
    f.Select({0}, 0);
    f.NoStep([&] { f.binding.AddPegElement(); });
    EXPECT_EQ(f.Order()->GetSize(), 10000);
    EXPECT_EQ(FindByName(f, "Peg"), -1);
}

TEST(TimelineStructureEdits, ReparentingThreeElementsIsOneStep)
{
    Fixture f;
    f.Select({1, 2, 4}, 0);
    f.Step([&] { f.binding.AddPegReparent(); }, "Add new Elements", f.LevelIdCounter());
    EXPECT_EQ(f.Order()->GetSize(), 12);
    for (const char* name : {"A", "B", "C"}) {
        SCOPED_TRACE(name);
        const int peg = FindByName(f, std::string(name) + "-P");
        ASSERT_NE(peg, -1);
        EXPECT_EQ(f.Order()->GetParentIdx(FindByName(f, name)), peg);
        EXPECT_EQ(static_cast<int>(f.Order()->GetLevelPtr(static_cast<unsigned>(peg))->GetLevelType()),
                  AS_DopeSheetLevelType::kPeg);
    }
    // The pegs over A and B stay under P, where A and B were.
    EXPECT_EQ(f.Order()->GetParentIdx(FindByName(f, "A-P")), FindByName(f, "P"));
    // One undo takes all three away.
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(Names(f), "P A B S C M E G Pg");
}

} // namespace
