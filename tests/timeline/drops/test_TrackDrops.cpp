// Drops on the tracks: whole bars moved along their tracks, cells moved or
// copied inside the timeline, payloads from elsewhere written in with the
// write and read modes the held keys choose, the drag-and-drop special
// dialog, a looping peg keeping its loop and a library file's template ids.
// Every drop is checked by the project's stored bytes through undo and redo.

#include "timeline/drops/DropTestSupport.h"
#include "timeline/edits/EditFixture.h"

#include "document/media/AS_MediaObj.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/templates/AS_NodeMap.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/templates/TB_TemplateNode.h"
#include "scenetools/clipboard/TL_PasteSpecialDlgIntr.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"
#include "timeline/toolkit/TL_DragObject.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/AS_CameraLevelObj.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const PL_Keyboard::Flags kNone(0);
const PL_Keyboard::Flags kShift(static_cast<int>(Qt::ShiftModifier));
// Alt plays the drag-copy key.
const PL_Keyboard::Flags kCopyKey(static_cast<int>(Qt::AltModifier));

// The drawings of a drawing element's cells, "-" for an empty cell.
std::string Cells(const AS_VectorGraphicLevelObj* level, const std::vector<DopeSheetDrawingId>& drawings)
{
    std::string out;
    for (unsigned f = 0; f < level->GetCells().size(); ++f) {
        const DopeSheetDrawingId id = level->GetCellDrawingId(f);
        char c = '-';
        for (size_t k = 0; k < drawings.size(); ++k)
            if (id.IsValid() && id == drawings[k])
                c = static_cast<char>('0' + k);
        if (id.IsValid() && c == '-')
            c = 'n';
        out += c;
    }
    return out;
}

// The dialog of the special key: records what it was shown and answers as told.
class SpecialDialog : public TL_PasteSpecialDlgIntr {
public:
    int Exec() override
    {
        ++runs;
        return answer;
    }
    int Result() const override { return answer; }
    void Show() override {}
    void Hide() override {}
    bool IsVisible() const override { return false; }
    void SetDropMode(const DD_DropMode& mode) override { shown = mode; }
    DD_DropMode GetDropMode() const override { return chosen; }

    int answer = 0;
    int runs = 0;
    DD_DropMode shown;
    DD_DropMode chosen;
};

// The file drop handler the dispatcher hands file payloads to: records the
// mode of each drop and drops nothing.
class RecordingFileDrops : public DD_FileDropHandler {
public:
    RecordingFileDrops() : m_previous(Install(this)) {}
    ~RecordingFileDrops() override { Install(m_previous); }
    DD_DropMode CanDrop(const DD_DropMode& mode, const std::string&, const std::string&, const AS_COVisIdx&) override
    {
        return mode;
    }
    UT_Command* DropToDopsheetObject(const DD_FileDropParts&, CDopeSheetObj&, AS_SPCompositionOrder&,
                                     const DD_DropMode& mode, bool, const AS_COVisIdx& column, int frame, bool,
                                     CAnimationSetObj*, bool) override
    {
        modes.push_back(mode);
        columns.push_back(column.GetIndex());
        frames.push_back(frame);
        return nullptr;
    }
    std::vector<DD_DropMode> modes;
    std::vector<int> columns, frames;

private:
    DD_FileDropHandler* m_previous;
};

// A library entry whose content has a version.
class VersionedNode : public TB_TemplateNode {
public:
    VersionedNode(const UT_Id& id, const UT_Id& version)
        : TB_TemplateNode(id, UT_String("Walk")), m_version(version)
    {
    }
    UT_Id GetVersionId() const override { return m_version; }

private:
    UT_Id m_version;
};

// Sets the product's drag-and-drop special key (Super) on for one test.
class SpecialKeyOn {
public:
    SpecialKeyOn() : m_saved(UT_Config<UT_ConfigCore>::_boolConfigs)
    {
        UT_Config<UT_ConfigCore>::_boolConfigs[UT_ConfigCore::kBool9_DragDropSpecialKey] = true;
    }
    ~SpecialKeyOn() { UT_Config<UT_ConfigCore>::_boolConfigs = m_saved; }

private:
    UT_Config<UT_ConfigCore>::BoolMap m_saved;
};
const PL_Keyboard::Flags kSpecial(static_cast<int>(Qt::MetaModifier));

UT_UndoRedoManager& Undo(EditFixture& f) { return f.Undo(); }
int Row(EditFixture& f, const AS_DopeSheetLevelObj* level) { return f.binding.GetVisibleIndex(f.Index(level)); }

// A's cells from..from+count-1 as the timeline drags them.
std::unique_ptr<TL_DragObject> DragCells(EditFixture& f, int from, int count)
{
    f.Select({f.Index(f.vector)}, from, TL_CellsSelection(from, count));
    return std::unique_ptr<TL_DragObject>(f.binding.CreateSelectionDragObject(false, false));
}

// The same payload as it arrives from another window: a copy read back
// through the payload stream.
std::unique_ptr<TL_DragObject> Arrived(EditFixture& f, TL_DragObject& dragged)
{
    auto* dd = dynamic_cast<TL_DDDragObject*>(&dragged);
    DD_DropMode mode;
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        DD_DragUtilCmd::StoreDragObjectToStore(store, *dd->GetNativeDragObject(), mode);
    }
    file.Reset();
    CPersistentStore store(&file, false);
    store.SetFileVersion(CPersistentStore::kCurrentVersion);
    std::unique_ptr<DD_DragObject> read(DD_DragUtilCmd::GetDragObjectFromStore(store, mode, true));
    return std::make_unique<TL_DDDragObject>(std::move(read), f.project.get());
}

// As a drag started by the timeline: its undo mark around the drop, left
// open by the drop and closed as "Move".
void InDrag(EditFixture& f, const std::function<void()>& drop)
{
    Undo(f).OpenUndoMark();
    drop();
    EXPECT_TRUE(Undo(f).IsUndoMarkOpen()) << "the drop closed the drag's mark";
    Undo(f).CloseUndoMark(UT_String("Move"));
}

} // namespace

// Whole bars dragged five frames right: each selected bar starts five
// frames later, no cell is copied, all in the drag's step.
TEST(TimelineTrackDrops, WholeBarsMoveTheirStartsAndCopyNoCell)
{
    EditFixture f;
    auto* camera = dynamic_cast<AS_CameraLevelObj*>(f.camera);
    ASSERT_NE(camera, nullptr);
    // A camera with a field-of-view animation has a bar.
    camera->SetConstantFOV(false);
    const int cameraStart = camera->GetStartFrame();
    f.Select({f.Index(f.peg), f.Index(f.camera)}, 0);
    std::unique_ptr<TL_DragObject> drag(f.binding.CreateSelectionDragObject(false, false));
    ASSERT_TRUE(drag);
    const std::string cellsBefore = Cells(f.vector, f.drawings);
    const int levels = f.Order()->GetSize();
    DD_DropMode mode;
    mode.SetMove(true);
    f.Step([&] { InDrag(f, [&] { f.binding.ExternalMoveOnTrack(*drag, mode, Row(f, f.peg), kNone, 5, 5, true); }); },
           "Move");
    EXPECT_EQ(f.peg->GetStartFrame(), 5);
    EXPECT_EQ(camera->GetStartFrame(), cameraStart + 5);
    EXPECT_EQ(Cells(f.vector, f.drawings), cellsBefore);
    EXPECT_EQ(f.Order()->GetSize(), levels);

    // Without a drag around it, the start change is the step.
    f.Select({f.Index(f.peg)}, 0);
    std::unique_ptr<TL_DragObject> again(f.binding.CreateSelectionDragObject(false, false));
    f.Step([&] { f.binding.ExternalMoveOnTrack(*again, mode, Row(f, f.peg), kNone, 10, 5, true); },
           "Change the Start Frame");
    EXPECT_EQ(f.peg->GetStartFrame(), 10);
}

// Cells moved inside the timeline leave their place first, copied with the
// drag-copy key they stay; from elsewhere, Shift inserts and no Shift
// overwrites.
TEST(TimelineTrackDrops, CellDropsAsATable)
{
    struct Case {
        const char* what;
        bool internal;
        PL_Keyboard::Flags keys;
        int from, count, at;
        // The drawings of A after the drop ("n": a new drawing).
        const char* after;
    };
    // A starts as 0 0 1 2 2 2 - 3. From elsewhere the drops are made with the
    // special key, the dialog choosing no extension of exposures.
    const PL_Keyboard::Flags shiftSpecial(static_cast<int>(Qt::ShiftModifier | Qt::MetaModifier));
    const Case cases[] = {
        {"moved inside: the source emptied, overwritten at 4", true, kNone, 0, 2, 4, "--1200-3"},
        {"copied inside: the source stays", true, kCopyKey, 0, 2, 4, "001200-3"},
        {"from elsewhere without Shift: overwritten", false, kSpecial, 0, 2, 3, "001002-3"},
        {"from elsewhere with Shift: inserted", false, shiftSpecial, 0, 2, 3, "00100222-3"},
    };
    SpecialKeyOn specialKey;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditFixture f;
        std::unique_ptr<TL_DragObject> dragged = DragCells(f, c.from, c.count);
        ASSERT_TRUE(dragged);
        std::unique_ptr<TL_DragObject> drag = c.internal ? std::move(dragged) : Arrived(f, *dragged);
        DD_DropMode mode;
        mode.SetCopy(!c.internal || c.keys.IsDragCopyKeyPressed());
        mode.SetMove(c.internal && !c.keys.IsDragCopyKeyPressed());
        if (c.internal) {
            f.Step([&] {
                InDrag(f, [&] {
                    f.binding.ExternalMoveOnTrack(*drag, mode, Row(f, f.vector), c.keys, c.at, c.at - c.from, true);
                });
            }, "Move");
        } else {
            SpecialDialog dialog;
            dialog.answer = 1;
            dialog.chosen = f.binding.GetRememberedDragDropMode();
            dialog.chosen.SetAutoExtendExposure(false);
            f.binding.SetPasteSpecialDialog(&dialog);
            f.Step([&] { f.binding.ExternalMoveOnTrack(*drag, mode, Row(f, f.vector), c.keys, c.at, 0, false); },
                   "Insert Files");
            f.binding.SetPasteSpecialDialog(nullptr);
        }
        EXPECT_EQ(Cells(f.vector, f.drawings), c.after);
    }
}

// A move without the timeline's drag around it shows its two parts: the
// source cells deleted ("Delete Cells"), then the drop.
TEST(TimelineTrackDrops, AMoveDeletesTheSourceCellsFirst)
{
    EditFixture f;
    std::unique_ptr<TL_DragObject> drag = DragCells(f, 0, 2);
    DD_DropMode mode;
    mode.SetMove(true);
    const size_t steps = Undo(f).GetUndoCount();
    f.binding.ExternalMoveOnTrack(*drag, mode, Row(f, f.vector), kNone, 4, 4, true);
    ASSERT_EQ(Undo(f).GetUndoCount(), steps + 2);
    EXPECT_EQ(f.UndoLabel(), "Insert Files");
    ASSERT_TRUE(Undo(f).Undo());
    EXPECT_EQ(f.UndoLabel(), "Delete Cells");
    EXPECT_EQ(Cells(f.vector, f.drawings), "--1222-3");
    EXPECT_FALSE(Undo(f).IsUndoMarkOpen());
}

// The mode a file payload is dropped with, as the dispatcher receives it:
// write and read modes by Shift, the action from the drop, the drawing
// option from the drop unless the remembered one is 1, the library
// entry's template ids with create-keyframe cleared. Such a drop that
// yields no command records nothing and leaves no mark open.
TEST(TimelineTrackDrops, TheWorkingModeOfAFileDropAsATable)
{
    SpecialKeyOn specialKey;
    EditFixture f;
    auto* media = dynamic_cast<AS_MediaManager*>(f.project->GetMediaManager());
    ASSERT_NE(media, nullptr);
    const UT_Id templateId(0x5151), version(0x77);
    VersionedNode node(templateId, version);
    ASSERT_TRUE(media->GetNodeMap().Insert(&node));
    struct Case {
        const char* what;
        PL_Keyboard::Flags keys;
        UT_Id file;
        int rememberedDrawing, droppedDrawing;
        int write, read, drawing;
        UT_Id versionSeen;
    };
    const Case cases[] = {
        {"Shift: write 1, read 0", kShift, templateId, 0, 2, 1, 0, 2, version},
        {"no Shift: write 2, read 1", kNone, templateId, 0, 3, 2, 1, 3, version},
        {"a remembered drawing option 1 stays", kNone, templateId, 1, 3, 2, 1, 1, version},
        {"no library entry: version 0", kNone, UT_Id(0x9999), 0, 2, 2, 1, 2, UT_Id(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingFileDrops drops;
        auto payload = std::make_unique<DD_DragObject>(new DD_DragFile(c.file, UT_String("Walk")),
                                                       new DD_DragImageFileDescriptor(), nullptr,
                                                       DD_DragObject::kDefaultDataVersion);
        TL_DDDragObject drag(std::move(payload), f.project.get());
        DD_DropMode mode;
        mode.SetCopy(true);
        mode.SetMove(false);
        mode.SetDrawingMode(c.droppedDrawing);
        // The special dialog sets the remembered mode.
        SpecialDialog dialog;
        dialog.answer = 1;
        dialog.chosen = DD_DropMode::GetSPDefault();
        dialog.chosen.SetDrawingMode(c.rememberedDrawing);
        dialog.chosen.SetCreateKeyframe(true);
        f.binding.SetPasteSpecialDialog(&dialog);
        f.NoStep([&] { f.binding.ExternalMoveOnTrack(drag, mode, Row(f, f.bitmap), kSpecial, 6, 0, false); });
        f.binding.SetPasteSpecialDialog(nullptr);
        ASSERT_EQ(dialog.runs, 1);
        f.NoStep([&] { f.binding.ExternalMoveOnTrack(drag, mode, Row(f, f.bitmap), c.keys, 6, 0, false); });
        ASSERT_EQ(drops.modes.size(), 2u);
        const DD_DropMode& seen = drops.modes.back();
        EXPECT_EQ(drops.columns.back(), f.Index(f.bitmap));
        EXPECT_EQ(drops.frames.back(), 6);
        EXPECT_EQ(seen.GetWriteMode(), c.write);
        EXPECT_EQ(seen.GetReadMode(), c.read);
        EXPECT_EQ(seen.GetDrawingMode(), c.drawing);
        EXPECT_TRUE(seen.IsCopy());
        EXPECT_FALSE(seen.IsMove());
        EXPECT_EQ(seen.GetTemplateSourceKind(), DD_DropMode::kModeTemplate);
        EXPECT_EQ(seen.GetTemplateId(), c.file);
        EXPECT_EQ(seen.GetTemplateVersionId(), c.versionSeen);
        EXPECT_FALSE(seen.IsCreateKeyframe());
    }
    media->GetNodeMap().Remove(templateId);
}

// The special key asks with the drag-and-drop dialog: a refusal changes
// nothing, not even the remembered mode; an acceptance is remembered.
TEST(TimelineTrackDrops, TheSpecialKeyAsksAndACancelChangesNothing)
{
    SpecialKeyOn specialKey;
    ASSERT_TRUE(kSpecial.IsDragDropSpecialKeyPressed());
    EditFixture f;
    std::unique_ptr<TL_DragObject> dragged = DragCells(f, 0, 2);
    std::unique_ptr<TL_DragObject> drag = Arrived(f, *dragged);
    SpecialDialog dialog;
    f.binding.SetPasteSpecialDialog(&dialog);
    const DD_DropMode before = f.binding.GetRememberedDragDropMode();
    DD_DropMode mode;
    mode.SetCopy(true);
    f.NoStep([&] { f.binding.ExternalMoveOnTrack(*drag, mode, Row(f, f.vector), kSpecial, 3, 0, false); });
    EXPECT_EQ(dialog.runs, 1);
    EXPECT_TRUE(dialog.shown == before);
    EXPECT_TRUE(f.binding.GetRememberedDragDropMode() == before);
    EXPECT_EQ(Cells(f.vector, f.drawings), "001222-3");

    dialog.answer = 1;
    dialog.chosen = before;
    dialog.chosen.SetAutoExtendExposure(!before.IsAutoExtendExposure());
    f.Step([&] { f.binding.ExternalMoveOnTrack(*drag, mode, Row(f, f.vector), kSpecial, 3, 0, false); },
           "Insert Files");
    EXPECT_EQ(dialog.runs, 2);
    EXPECT_TRUE(f.binding.GetRememberedDragDropMode() == dialog.chosen);
    f.binding.SetPasteSpecialDialog(nullptr);
}

// A drop on a looping peg's track inside its loop keeps the loop flag,
// type and value; outside it, what the drop wrote stays.
TEST(TimelineTrackDrops, ALoopingPegKeepsItsLoopInsideItsLoopRange)
{
    for (bool inside : {true, false}) {
        SCOPED_TRACE(inside);
        EditFixture f;
        AS_PegLevelObj* other = AS_PegLevelObj::BuildPeg(UT_String("Q"), f.scene->GetNextLevelId(), 4);
        f.AddLevel(other);
        f.peg->SetLoopFlag(true);
        f.peg->SetLoopType(AS_PegLevelBase::LoopFixedLength);
        f.peg->SetLoopValue(30);
        f.Rebuild();
        f.Select({f.Index(other)}, 0);
        std::unique_ptr<TL_DragObject> dragged(f.binding.CreateSelectionDragObject(false, false));
        ASSERT_TRUE(dragged);
        std::unique_ptr<TL_DragObject> drag = Arrived(f, *dragged);
        DD_DropMode mode;
        mode.SetCopy(true);
        const int frame = inside ? 2 : 40;
        f.Step([&] { f.binding.ExternalMoveOnTrack(*drag, mode, Row(f, f.peg), kNone, frame, 0, false); },
               "Insert Files");
        const bool kept = f.peg->GetLoopFlag() && f.peg->GetLoopType() == AS_PegLevelBase::LoopFixedLength &&
                          f.peg->GetLoopValue() == 30;
        EXPECT_EQ(kept, inside) << f.peg->GetLoopFlag() << " " << f.peg->GetLoopType() << " "
                                << f.peg->GetLoopValue();
    }
}

// Cells from elsewhere dropped with the remembered mode (exposures extended
// up to the drop, written over): past A's last cell the last exposure is
// held up to the drop; inside A's range the cells from the drop on are
// kept as keys. Each is one step that undo takes back to the stored bytes.
TEST(TimelineTrackDrops, ADropFromElsewhereExtendsTheExposureAndUndoesIt)
{
    struct Case {
        const char* what;
        bool emptyEnd; // A ends with an empty cell
        int at;
        const char* after;
    };
    // A starts as 0 0 1 2 2 2 - 3; cells 0 and 1 (drawing 0 twice) come.
    const Case cases[] = {
        {"after the last cell: 3 held up to the drop", false, 10, "001222-33300"},
        {"right after the last cell", false, 8, "001222-300"},
        {"after an empty last cell", true, 10, "001222-33300"},
        {"onto an empty last cell", true, 8, "001222-300"},
        {"inside A's range", false, 4, "001200-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditFixture f;
        if (c.emptyEnd) {
            f.vector->CreateCells(8, false, 1);
            ASSERT_EQ(Cells(f.vector, f.drawings), "001222-3-");
        }
        std::unique_ptr<TL_DragObject> dragged = DragCells(f, 0, 2);
        ASSERT_TRUE(dragged);
        std::unique_ptr<TL_DragObject> drag = Arrived(f, *dragged);
        DD_DropMode mode;
        mode.SetCopy(true);
        ASSERT_TRUE(f.binding.GetRememberedDragDropMode().IsAutoExtendExposure());
        AS_CommonDrawingLevel* common = f.vector->GetCommon();
        const std::vector<UndoIdCounter> counters = {
            {"next drawing id", [common] { return static_cast<long long>(common->GetNextDrawingId()); },
             [common](long long v) { common->SetNextDrawingId(static_cast<int32_t>(v)); }}};
        const auto result = f.Step([&] {
            f.binding.ExternalMoveOnTrack(*drag, mode, Row(f, f.vector), kNone, c.at, 0, false);
        }, "Insert Files", counters);
        EXPECT_EQ(Cells(f.vector, f.drawings), c.after);
        EXPECT_TRUE(result.undone == result.before);
    }
}
