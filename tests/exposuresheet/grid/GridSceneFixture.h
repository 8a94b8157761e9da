#pragma once
// A scene of every grid kind for the grid tests: a vector element "A" with
// drawing "1" on frames 0-2 and "2" on frames 3-7 (locked, with a note on
// frame 4), a bitmap element, a page element, a peg, and the sound element
// "Voice" with a tone made by sox on frames 0-23 in lip-sync mode.

#include "sheetcommands/SheetSoundSupport.h"

#include "document/drawings/AS_DrawingLevelKinds.h"
#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/grid/DS_DopeSheetGridItem.h"

class GridScene : public SoundSheet {
public:
    GridScene()
    {
        vector = AddVector("A");
        one = vector->CreateDrawing(UT_String("1"));
        two = vector->CreateDrawing(UT_String("2"));
        Expose(vector, one, 0, 3);
        Expose(vector, two, 3, 5);
        vector->LockDrawing(two, true);
        vector->SetCellAnnotation(4, UT_String("check the arm"));
        bitmap = AS_BitmapLevelObj::BuildLevel(UT_String("Img"), scene->GetNextLevelId());
        scene->AddLevel(bitmap, false);
        page = AS_PageLevelObj::BuildLevel(UT_String("Pg"), scene->GetNextLevelId());
        scene->AddLevel(page, false);
        EXPECT_GT(Place(0, 24), 0);
        if (AS_DopeSheetSoundCell* cell = voice->GetSoundCellAt(0))
            cell->SetLipSyncMode(true);
    }

    // The grid column of an element (visible index in the column group).
    int Column(AS_DopeSheetLevelObj* level) const
    {
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        return order->GetVisIdxFromIdx(AS_COVisIdx::ColumnGroup, order->GetIdxFromLevelId(level->GetLevelId()));
    }

    AS_VectorGraphicLevelObj* vector = nullptr;
    AS_BitmapLevelObj* bitmap = nullptr;
    AS_PageLevelObj* page = nullptr;
    DopeSheetDrawingId one, two;
};
