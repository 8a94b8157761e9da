// Layer moves and drag and drop through the binding: the refusal rules as
// one table, moves as one undo step, drag payload spans, drops over the
// layers side and over a track, and outside files imported after the drop.

#include "timeline/edits/EditFixture.h"

#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "sheetcommands/DC_AbstractFileImporter.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "timeline/toolkit/TL_DragObject.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const PL_Keyboard::Flags kNone(0);
const PL_Keyboard::Flags kLink(static_cast<int>(Qt::AltModifier | Qt::ControlModifier));

// Fixture order: 0 P, 1 A (in P), 2 B (in P), 3 S, 4 C, 5 M, 6 E, 7 G (in E, fixed), 8 Pg.
TEST(TimelineLayerMoves, TheMoveRulesAsATable)
{
    struct Case {
        const char* what;
        std::vector<int> selected;
        int target;
        bool asChild, below, allowed;
    };
    const Case cases[] = {
        {"right above the next sibling: nothing would move", {1}, 2, false, false, false},
        {"right below the previous sibling", {2}, 1, false, true, false},
        {"onto itself", {1}, 1, false, false, false},
        {"below the next sibling", {1}, 2, false, true, true},
        {"to the top level before the sound", {1}, 3, false, false, true},
        {"no sound under a peg", {3}, 0, true, false, false},
        {"no sound among a peg's children", {3}, 1, false, false, false},
        {"media under a peg", {5}, 0, true, false, true},
        {"a peg under its own child", {0}, 1, true, false, false},
        {"nothing under a camera", {1}, 4, true, false, false},
        {"not under a selected target", {0, 5}, 0, true, false, false},
        {"to no parent", {1}, -1, true, false, true},
        {"to the end", {1}, -1, false, false, true},
        {"above a parameter group (its neighbour is fixed)", {5}, 7, false, false, false},
        {"a parameter group alone follows its moveable effect", {7}, 8, false, false, true},
        {"a peg with its own child, below the media", {0, 1}, 5, false, true, true},
    };
    EditFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TL_Selection selection;
        for (int layer : c.selected)
            selection.AddLayer(layer);
        f.binding.SetInternalSelection(selection);
        EXPECT_EQ(f.binding.TestInternalMoveSelectionOnLayer(c.target, c.asChild, c.below), c.allowed);
        const int row = c.target == -1 ? -1 : f.binding.GetVisibleIndex(c.target);
        if (c.target == -1 || row != -1)
            EXPECT_EQ(f.binding.TestMoveSelectionOnLayer(row, c.asChild, c.below), c.allowed);
    }
    // An empty selection may go anywhere.
    f.binding.SetInternalSelection(TL_Selection());
    EXPECT_TRUE(f.binding.TestInternalMoveSelectionOnLayer(1, false, false));
}

// A peg moved with one of its children: only the peg moves, the child goes
// along in its subtree; one step that puts the order back.
TEST(TimelineLayerMoves, ASelectedDescendantIsNotMovedAlone)
{
    EditFixture f;
    f.Select({f.Index(f.peg), f.Index(f.vector)}, 0);
    const int row = f.binding.GetVisibleIndex(f.Index(f.media));
    ASSERT_TRUE(f.binding.TestMoveSelectionOnLayer(row, false, true));
    f.Step([&] { f.binding.MoveSelectionOnLayer(row, false, true); }, "Move");
    EXPECT_EQ(f.Index(f.media) + 1, f.Index(f.peg));
    EXPECT_EQ(f.Order()->GetParentIdx(f.Index(f.vector)), f.Index(f.peg));
    EXPECT_EQ(f.Order()->GetParentIdx(f.Index(f.bitmap)), f.Index(f.peg));
    EXPECT_EQ(f.Index(f.vector), f.Index(f.peg) + 1) << "the child keeps its place under the peg";
    EXPECT_EQ(f.binding.GetInternalLayer(f.Index(f.peg))->GetName().utf8(), "P");

    // Made a child: the media goes under the peg.
    f.Select({f.Index(f.media)}, 0);
    f.Step([&] { f.binding.MoveSelectionOnLayer(f.binding.GetVisibleIndex(f.Index(f.peg)), true, false); }, "Move");
    EXPECT_EQ(f.Order()->GetParentIdx(f.Index(f.media)), f.Index(f.peg));
}

// The payload of a dragged selection spans its cells, or the bars of its
// layers when whole layers are dragged.
TEST(TimelineLayerMoves, TheDragPayloadSpansTheSelection)
{
    EditFixture f;
    f.Select({f.Index(f.vector)}, 0);
    std::unique_ptr<TL_DragObject> whole(f.binding.CreateSelectionDragObject(false, false));
    ASSERT_TRUE(whole);
    EXPECT_EQ(f.binding.GetDragObjectNumberOfLayers(*whole), 1);
    EXPECT_EQ(f.binding.GetDragObjectFirstFrame(*whole), 0);
    EXPECT_EQ(f.binding.GetDragObjectNumberOfFrames(*whole), 8);

    f.Select({f.Index(f.vector), f.Index(f.bitmap)}, 2, TL_CellsSelection(2, 3));
    std::unique_ptr<TL_DragObject> cells(f.binding.CreateSelectionDragObject(false, false));
    ASSERT_TRUE(cells);
    EXPECT_EQ(f.binding.GetDragObjectNumberOfLayers(*cells), 2);
    EXPECT_EQ(f.binding.GetDragObjectFirstFrame(*cells), 2);
    EXPECT_EQ(f.binding.GetDragObjectNumberOfFrames(*cells), 3);

    // With its children the peg's payload holds its subtree.
    f.Select({f.Index(f.peg)}, 0);
    std::unique_ptr<TL_DragObject> tree(f.binding.CreateSelectionDragObject(true, false));
    ASSERT_TRUE(tree);
    EXPECT_EQ(f.binding.GetDragObjectNumberOfLayers(*tree), 3);
}

// Payloads over the layers side: a link into a template scene is refused,
// a sound never becomes a child.
TEST(TimelineLayerMoves, PayloadsOverTheLayersSide)
{
    EditFixture f;
    DD_DragLevelDescriptorList sounds;
    sounds.AddObjectDescriptor(new DD_DragSoundLevelDescriptor(1, true), true);
    DD_DragLevelDescriptorList drawings;
    drawings.AddObjectDescriptor(new DD_DragVectorLevelDescriptor(1, true, false), true);
    TL_DDDragObject soundDrag(sounds);
    TL_DDDragObject drawingDrag(drawings);
    const int pegRow = f.binding.GetVisibleIndex(f.Index(f.peg));
    const int cameraRow = f.binding.GetVisibleIndex(f.Index(f.camera));
    DD_DropMode mode;

    EXPECT_FALSE(f.binding.TestExternalMoveOnLayer(soundDrag, mode, pegRow, kNone, true, false));
    EXPECT_TRUE(f.binding.TestExternalMoveOnLayer(drawingDrag, mode, pegRow, kNone, true, false));
    EXPECT_TRUE(mode.IsCopy());
    EXPECT_FALSE(f.binding.TestExternalMoveOnLayer(drawingDrag, mode, cameraRow, kNone, true, false));
    // Between top-level layers anything goes.
    EXPECT_TRUE(f.binding.TestExternalMoveOnLayer(soundDrag, mode, cameraRow, kNone, false, false));
    // Among a peg's children a bare level list is not taken, nor a sound.
    const int childRow = f.binding.GetVisibleIndex(f.Index(f.vector));
    EXPECT_FALSE(f.binding.TestExternalMoveOnLayer(drawingDrag, mode, childRow, kNone, false, false));

    EXPECT_TRUE(f.binding.TestExternalMoveOnLayer(drawingDrag, mode, cameraRow, kLink, false, false));
    EXPECT_TRUE(mode.IsLink());
    f.project->SetCurrentDopeSheet(f.scene, CAnimationSetObj::TemplateScene);
    EXPECT_FALSE(f.binding.TestExternalMoveOnLayer(drawingDrag, mode, cameraRow, kLink, false, false));
    EXPECT_TRUE(f.binding.TestExternalMoveOnLayer(drawingDrag, mode, cameraRow, kNone, false, false));
    f.project->SetCurrentDopeSheet(f.scene, CAnimationSetObj::ProjectScene);
}

// Three image files over a track at frame 10 show a three-frame ghost there.
TEST(TimelineLayerMoves, ThreeFilesOverATrackShowAThreeFrameGhost)
{
    EditFixture f;
    DD_DragExternalFileDescriptor files;
    files.m_paths = {UT_String("/tmp/a.png"), UT_String("/tmp/b.png"), UT_String("/tmp/c.png")};
    TL_DDDragObject drag(files);
    EXPECT_EQ(f.binding.GetDragObjectFirstFrame(drag), 0);
    EXPECT_EQ(f.binding.GetDragObjectNumberOfLayers(drag), 3);
    EXPECT_EQ(f.binding.GetDragObjectNumberOfFrames(drag), 3);
    const int row = f.binding.GetVisibleIndex(f.Index(f.bitmap));
    DD_DropMode mode;
    ASSERT_TRUE(f.binding.TestExternalMoveOnTrack(drag, mode, row, kNone, 10, 0, false));
    EXPECT_TRUE(mode.IsCopy());
    TL_Layer* layer = f.binding.GetInternalLayer(f.Index(f.bitmap));
    EXPECT_EQ(layer->GetGhostStartFrame(), 10);
    EXPECT_EQ(layer->GetGhostNumberOfFrames(), 3);
    for (int i = 0; i < f.binding.GetNumberOfInternalLayers(); ++i) {
        if (i != f.Index(f.bitmap))
            EXPECT_EQ(f.binding.GetInternalLayer(i)->GetGhostNumberOfFrames(), 0) << i;
    }
    f.binding.ClearExternalMoveOnLayer();
    EXPECT_EQ(layer->GetGhostNumberOfFrames(), 0);
}

// Layered files become one bitmap element each; a failing importer makes nothing.
class LayeredImporter : public DC_AbstractFileImporter {
public:
    LayeredImporter() { _instance = this; }
    ~LayeredImporter() override { _instance = nullptr; }
    bool IsFormatSupported(const UT_String&, int) override { return false; }
    bool IsFormatInSet(const UT_String& extension, int set) override
    {
        return extension.utf8() == "psd" && (set == kSetLayeredBitmaps || set == kSetImages);
    }
    bool AddAndInsertIllustratorFile(int, const std::vector<PL_FileSpec>& files, bool, UT_ComplexCommand* command,
                                     AS_CellIterator& target, bool, UT_Progress*, bool notify, bool after, bool,
                                     bool) override
    {
        calls.push_back(static_cast<int>(files.size()));
        if (fail)
            return false;
        for (const PL_FileSpec& file : files)
            AddBitmapElement(1, file.GetName(false), 0, target, notify, command, !after);
        return true;
    }
    bool ImportImageFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, bool, UT_Progress*,
                         bool) override
    {
        return false;
    }
    bool ImportSoundFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, bool,
                         UT_Progress*) override
    {
        return false;
    }
    bool ImportFlashFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, bool,
                         UT_Progress*) override
    {
        return false;
    }
    bool ImportMovieFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, float, UT_Progress*,
                         bool, bool, bool) override
    {
        return false;
    }
    std::vector<int> calls;
    bool fail = false;
};

// Outside files dropped on the layers side are imported after the drop
// event has returned, as one "Insert Files" step; nothing made cancels the
// drop's undo mark.
TEST(TimelineLayerMoves, OutsideFilesDroppedOnTheLayersAreOneInsertFilesStep)
{
    TestTempDir dir;
    std::vector<UT_String> paths;
    for (const char* name : {"sky.psd", "hills.psd"}) {
        QFile file(QString::fromStdString(dir.file(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("8BPS");
        paths.emplace_back(dir.file(name).c_str());
    }
    LayeredImporter importer;
    EditFixture f;
    // New elements bring the scene's cameras to the project's frame size: let them have it already.
    f.project->SettingsChanged(f.project->GetFrameRate(), 640, 480);
    DD_DragExternalFileDescriptor files;
    files.m_paths = paths;
    TL_DDDragObject drag(files);
    DD_DropMode mode;
    mode.SetCopy(true);
    const int row = f.binding.GetVisibleIndex(f.Index(f.camera));

    f.Step(
        [&] {
            f.binding.ExternalMoveOnLayer(drag, mode, row, kNone, false, false);
            EXPECT_TRUE(importer.calls.empty()) << "not while the drop event runs";
            EXPECT_TRUE(f.binding.GetPendingExtFileDrop().pending);
            VZ_WAIT_TRUE(!f.binding.GetPendingExtFileDrop().pending);
        },
        "Insert Files", f.LevelIdCounter());
    ASSERT_EQ(importer.calls, std::vector<int>{2});
    EXPECT_EQ(f.Order()->GetSize(), 11);
    EXPECT_EQ(f.binding.GetInternalSelection().GetNumberOfLayers(), 0);

    importer.fail = true;
    f.NoStep([&] {
        f.binding.ExternalMoveOnLayer(drag, mode, row, kNone, false, false);
        VZ_WAIT_TRUE(!f.binding.GetPendingExtFileDrop().pending);
    });
    EXPECT_EQ(importer.calls.size(), 2u);
}

} // namespace

namespace {

// A payload of cells dropped between layers becomes new elements there, as
// one step; dropped as a child it goes under the target in the same step.
TEST(TimelineLayerMoves, ALevelPayloadDroppedOnTheLayersMakesNewElements)
{
    for (bool asChild : {false, true}) {
        SCOPED_TRACE(asChild);
        EditFixture f;
        // New elements bring the scene's cameras to the project's frame size: let them have it already.
        f.project->SettingsChanged(f.project->GetFrameRate(), 640, 480);
        f.Select({f.Index(f.vector)}, 0);
        std::unique_ptr<TL_DragObject> drag(f.binding.CreateSelectionDragObject(false, false));
        ASSERT_TRUE(drag);
        DD_DropMode mode;
        mode.SetCopy(true);
        const int target = asChild ? f.Index(f.peg) : f.Index(f.camera);
        f.Step(
            [&] {
                f.binding.ExternalMoveOnLayer(*drag, mode, f.binding.GetVisibleIndex(target), kNone, asChild, false);
            },
            "Insert Files", f.LevelIdCounter());
        ASSERT_EQ(f.Order()->GetSize(), 10);
        int made = -1;
        for (int i = 0; i < f.Order()->GetSize(); ++i) {
            auto* level = dynamic_cast<AS_VectorGraphicLevelObj*>(f.Order()->GetLevelPtr(static_cast<unsigned>(i)));
            if (level && level != f.vector)
                made = i;
        }
        ASSERT_NE(made, -1);
        auto* copy = dynamic_cast<AS_VectorGraphicLevelObj*>(f.Order()->GetLevelPtr(static_cast<unsigned>(made)));
        EXPECT_EQ(copy->Range(), 8);
        EXPECT_EQ(f.Order()->GetParentIdx(made), asChild ? f.Index(f.peg) : -1);
        EXPECT_EQ(f.binding.GetInternalSelection().GetNumberOfLayers(), 0);
    }
}

} // namespace
