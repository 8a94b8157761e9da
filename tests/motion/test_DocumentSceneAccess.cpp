// Scene planning's default access to the document: the global cell cursor
// and the pivots of vector drawing elements.

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/SP_SceneAccess.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <gtest/gtest.h>

#include <memory>

// Checks that a default-made SP_SceneAccess serves the document's global cell cursor and works out
// drawing pivots. One scene with one vector element feeds both parts: the cursor is set up on that
// scene, and selection changes made through the returned pointer are read back from the global
// object. Because the global outlives the test while the scene is local, the closing calls must
// detach it.
TEST(DocumentSceneAccess, TheGlobalCursorAndDrawingPivots)
{
    SP_SceneAccess defaults;
    CDopeSheetObj scene;
    scene.Initialize(1, UT_String("S"), nullptr);
    AS_VectorGraphicLevelObj* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String("V"), 1);
    scene.AddLevel(level, false);
    AS_GlobalCellIteratorObservable.Initialize(&scene, scene.GetSPCompositionOrder());

    SP_CellIterator* cursor = defaults.GetGlobalCellIterator();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor, defaults.GetGlobalCellIterator());
    EXPECT_EQ(cursor->GetSPCompositionOrder(), scene.GetSPCompositionOrder());
    EXPECT_EQ(cursor->GetCurrentLevelPtr(), level);
    cursor->SetEmptySelection();
    EXPECT_TRUE(AS_GlobalCellIteratorObservable.IsEmptySelection());
    cursor->SetSelection(level);
    EXPECT_TRUE(AS_GlobalCellIteratorObservable.IsLevelSelected(level->GetLevelId()));

    // Cell 0 shows a drawing whose pivot is never set, so the element's (5, 6, 7) is used; cell 1
    // shows one with its own (1, 2), which wins over the element. A null element gives x 0.
    level->SetRotationPivot(VS_Vector(5, 6, 7));
    const DopeSheetDrawingId plain = level->CreateDrawing();
    level->GetDrawing(plain)->SetDrawingObj(new GR_VectorDrawingObj);
    const DopeSheetDrawingId own = level->CreateDrawing();
    auto* pivoted = new GR_VectorDrawingObj;
    pivoted->SetPivot(1, 2);
    level->GetDrawing(own)->SetDrawingObj(pivoted);
    level->SetCellDrawingId(plain, 0);
    level->SetCellDrawingId(own, 1);
    const VS_Vector a = defaults.GetVectorDrawingPivot(level, 0);
    const VS_Vector b = defaults.GetVectorDrawingPivot(level, 1);
    EXPECT_EQ(a.x, 5);
    EXPECT_EQ(a.z, 7) << "the element's pivot";
    EXPECT_EQ(b.x, 1);
    EXPECT_EQ(b.y, 2);
    EXPECT_EQ(b.z, 0) << "the drawing's own pivot";
    EXPECT_EQ(defaults.GetVectorDrawingPivot(nullptr, 0).x, 0);

    AS_GlobalCellIteratorObservable.ResetCompOrder();
    AS_GlobalCellIteratorObservable.resetSelection();
}
