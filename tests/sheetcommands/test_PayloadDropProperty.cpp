// A property over 40 seeded random scenes and selections: a selection
// stored as a payload, dropped as new elements into an empty scene and
// stored again gives the same bytes; the drop undone gives the empty
// scene's bytes back, redone the dropped ones.
#include "SheetTestSupport.h"
#include "SheetSoundSupport.h"
#include "support/UndoRoundTrip.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DropMode.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

struct Shape {
    int columns = 0;
    int firstColumn = 0, lastColumn = 0;
    int firstFrame = 0, lastFrame = 0;
};

// Vector elements with a few drawings each, exposed in runs of 1 to 4
// frames with empty stretches, over up to 24 frames.
Shape BuildScene(SheetProject& p, std::mt19937& rng)
{
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Shape shape;
    shape.columns = pick(1, 4);
    // The elements first: their ids follow one another, as the drop gives them.
    std::vector<AS_VectorGraphicLevelObj*> elements;
    AS_SPCompositionOrder* order = p.scene->GetSPCompositionOrder();
    for (int c = 0; c < shape.columns; ++c) {
        elements.push_back(p.AddVector(("E" + std::to_string(c)).c_str()));
        // Each behind the one before, so the ids rise from column to column.
        if (c > 0)
            order->ReorderLevel(order->GetIdxFromLevelId(elements[c]->GetLevelId()),
                                order->GetIdxFromLevelId(elements[c - 1]->GetLevelId()), false);
    }
    for (AS_VectorGraphicLevelObj* level : elements) {
        std::vector<DopeSheetDrawingId> drawings;
        const int count = pick(1, 4);
        for (int d = 0; d < count; ++d)
            drawings.push_back(SheetProject::AddDrawing(level, pick(0, 3), pick(0, 1000) / 10.0));
        const int length = pick(0, 24);
        int frame = 0;
        while (frame < length) {
            const int run = pick(1, 4);
            if (pick(0, 3) != 0)
                SheetProject::Expose(level, drawings[static_cast<size_t>(pick(0, count - 1))],
                                     static_cast<unsigned>(frame), static_cast<unsigned>(run));
            frame += run;
        }
    }
    shape.firstColumn = pick(0, shape.columns - 1);
    shape.lastColumn = pick(shape.firstColumn, shape.columns - 1);
    shape.firstFrame = pick(0, 10);
    shape.lastFrame = shape.firstFrame + pick(0, 14);
    return shape;
}

AS_COVisIdxCol Columns(int first, int last)
{
    AS_COVisIdxCol columns;
    for (int c = first; c <= last; ++c)
        columns.push_back(AS_COVisIdx(AS_COVisIdx::AllGroup, c));
    return columns;
}

Bytes StoredSelection(CDopeSheetObj& scene, const AS_COVisIdxCol& columns, int first, int last)
{
    std::unique_ptr<DB_MemFile> file(DD_DragUtilCmd::StoreSelection(scene, *scene.GetSPCompositionOrder(), columns,
                                                                     first, last, DD_DragMode(),
                                                                     DD_DropMode::GetClipBoardDefault()));
    return Bytes(file->GetBuffer(), file->GetBuffer() + file->GetLength());
}

TEST(PayloadDropProperty, StoreDropStoreGivesTheSameBytesAndTheDropUndoesExactly)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        Bytes stored;
        Shape shape;
        DopeSheetLevelId firstId;
        {
            SheetProject source;
            shape = BuildScene(source, rng);
            AS_SPCompositionOrder* order = source.scene->GetSPCompositionOrder();
            // The elements as a project read back holds them: reading turns a
            // cycle loop into a fixed length, and so does the drop.
            for (int i = 0; i < order->GetSize(); ++i)
                SettleAsReloaded(order->GetLevelPtr(static_cast<unsigned>(i)));
            firstId = order->GetVisibleLevelId(AS_COVisIdx::AllGroup, shape.firstColumn);
            stored = StoredSelection(*source.scene, Columns(shape.firstColumn, shape.lastColumn), shape.firstFrame,
                                     shape.lastFrame);
        }

        // An empty scene whose next element takes the first dropped column's
        // id, so that the elements' identities match.
        SheetProject target;
        target.scene->SetLastLevelId(firstId.GetId() - 1);
        AS_SPCompositionOrder* order = target.scene->GetSPCompositionOrder();
        const int existing = order->GetVisibleSize(AS_COVisIdx::AllGroup);
        UndoRoundTrip trip(*target.project,
                           {{"level ids", [&] { return static_cast<long long>(target.scene->GetLastLevelId()); },
                             [&](long long v) { target.scene->SetLastLevelId(static_cast<int32_t>(v)); }}});
        const auto result = trip.Run([&] {
            DB_MemFile file;
            file.Write(stored.data(), stored.size());
            file.Reset();
            CPersistentStore store(&file, true);
            store.SetFileVersion(CPersistentStore::kCurrentVersion);
            DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
            std::unique_ptr<DD_DragObject> payload(DD_DragUtilCmd::GetDragObjectFromStore(store, mode, false));
            ASSERT_TRUE(payload);
            unsigned levels = 0, frames = 0;
            UT_Command* undo = DD_DragUtilCmd::DropObjectToDopeSheet(
                *payload, nullptr, nullptr, mode, target.project.get(), *target.scene, *order,
                AS_COVisIdx(AS_COVisIdx::AllGroup, 0), shape.firstFrame, true, false, false, true, levels, frames);
            ASSERT_NE(undo, nullptr);
            target.Undo().AddUndo(undo, UT_String("Paste"));
        }, Purging(*target.project, {}));
        ASSERT_TRUE(result.recorded);
        // The dropped columns stand in front of what the empty scene had.
        const int dropped = order->GetVisibleSize(AS_COVisIdx::AllGroup) - existing;
        ASSERT_EQ(dropped, shape.lastColumn - shape.firstColumn + 1);
        EXPECT_TRUE(StoredSelection(*target.scene, Columns(0, dropped - 1), shape.firstFrame, shape.lastFrame) ==
                    stored)
            << "columns " << shape.firstColumn << "-" << shape.lastColumn << ", frames " << shape.firstFrame << "-"
            << shape.lastFrame;
    }
}

} // namespace
