// The vectorisation driver reading the bitmap drawings of a scene through
// the document's cell cursor.

#include "bitmap/BM_CellIteratorVectorizeCells.h"
#include "bitmap/BM_VZTBitmap.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CDopeSheetObj.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include <gtest/gtest.h>

TEST(CellIteratorVectorizeCells, BitmapDrawingsOfTheCurrentElement)
{
    // AddLevel puts the newest level at index 0, so the vector level added first is pushed to
    // index 1. The position set near the end relies on that.
    CDopeSheetObj scene;
    scene.Initialize(1, UT_String("S"), nullptr);
    AS_BitmapLevelObj* bitmap = AS_BitmapLevelObj::BuildLevel(UT_String("Scan"), 2);
    AS_VectorGraphicLevelObj* vector = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink"), 1);
    scene.AddLevel(vector, false);
    scene.AddLevel(bitmap, false); // index 0
    const DopeSheetDrawingId withImage = bitmap->CreateDrawing();
    bitmap->GetDrawing(withImage)->SetDrawingObj(new GR_BitmapDrawingObj(new BM_VZTBitmap()));
    const DopeSheetDrawingId withoutImage = bitmap->CreateDrawing();
    bitmap->GetDrawing(withoutImage)->SetDrawingObj(new GR_BitmapDrawingObj());
    // The first drawing covers frames 0 to 2 and the second covers frame 4 only. Frame 3 stays
    // empty, and the last used frame is 4.
    bitmap->SetCellDrawingId(withImage, 0, 3);
    bitmap->SetCellDrawingId(withoutImage, 4, 1);

    AS_CellIterator cursor(&scene, scene.GetSPCompositionOrder());
    BM_CellIteratorVectorizeCells cells(cursor);
    EXPECT_TRUE(cells.HasBitmapElement());
    EXPECT_EQ(cells.LastFrame(), 4);
    GR_BitmapDrawingObj* drawing = nullptr;
    DopeSheetDrawingId id;
    BM_VZTBitmap* payload = nullptr;
    ASSERT_TRUE(cells.GetBitmapDrawing(1, drawing, id, payload));
    EXPECT_EQ(id, withImage);
    EXPECT_EQ(payload, drawing->GetBitmap());
    EXPECT_FALSE(cells.GetBitmapDrawing(3, drawing, id, payload)) << "an empty cell";
    EXPECT_FALSE(cells.GetBitmapDrawing(4, drawing, id, payload)) << "a drawing without image";
    int frame = 2;
    // The frame is passed by reference and moved back to the start of its exposure: 2 becomes 0,
    // and the result is the full length of 3, not what is left of it.
    EXPECT_EQ(cells.GetCurrentExposure(frame), 3);
    EXPECT_EQ(frame, 0);

    // A copy keeps its own cursor; a vector element is no bitmap element.
    std::unique_ptr<BM_VectorizeCells> copy = cells.Clone();
    // Moving the original cursor to the vector level must not reach the clone. Wrappers built from
    // the moved cursor see no bitmap level and report 0 as their last frame.
    cursor.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, 1));
    EXPECT_TRUE(copy->HasBitmapElement());
    EXPECT_FALSE(BM_CellIteratorVectorizeCells(cursor).HasBitmapElement());
    EXPECT_EQ(BM_CellIteratorVectorizeCells(cursor).LastFrame(), 0);
}
