#pragma once
// An open project with one scene and the exposure-sheet window over it: the
// drawing element "A" (drawing "1" on frames 0-2, "2" on frames 3-7) and
// "B" (drawing "x" on frames 0-1). The window is built as the shell builds
// it; the spy hears the document and cursor channels.

#include "sheetcommands/SheetTestSupport.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "exposuresheet/elementlist/CVZTListBox.h"
#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/lighttable/DS_SLTListBox.h"
#include "exposuresheet/window/CDopeSheetView.h"
#include "exposuresheet/window/DS_DopeSheetViewImpl.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_ConfigCore.h"
#include "gui/commands/GUT_CmdUI.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

class SheetWindowTest : public ::testing::Test, public SheetProject {
protected:
    void SetUp() override
    {
        // The product's column widths: 100 by default, 60 after a reset.
        savedInts = UT_CoreConfig::_intConfigs;
        UT_CoreConfig::_intConfigs[UT_ConfigCore::kInt13_DopeSheetColumnWidth] = 100;
        UT_CoreConfig::_intConfigs[UT_ConfigCore::kInt14_DopeSheetColumnResetWidth] = 60;
        PR_Preferences::StoreUserPref(UT_String(CDopeSheetView::kShowElementListKey), UT_String(), 0);
        PR_Preferences::StoreUserPref(UT_String(CDopeSheetView::kShowLightTableKey), UT_String(), 0);
        a = AddVector("A");
        one = a->CreateDrawing(UT_String("1"));
        two = a->CreateDrawing(UT_String("2"));
        Expose(a, one, 0, 3);
        Expose(a, two, 3, 5);
        b = AddVector("B");
        x = b->CreateDrawing(UT_String("x"));
        Expose(b, x, 0, 2);
        scene->GetSPCompositionOrder()->UpdateVisibleLevels();
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
    }
    void TearDown() override
    {
        window.reset();
        UT_CoreConfig::_intConfigs = savedInts;
    }

    CDopeSheetView* MakeWindow(int width = 800, int height = 600)
    {
        window = std::make_unique<CDopeSheetView>();
        window->resize(width, height);
        spy.Clear();
        return window.get();
    }
    DS_DopeSheetViewImpl* Impl() const { return window->GetController(); }
    DS_DopeSheetGrid* Grid() const { return Impl()->GetGrid(); }

    // The grid column of an element.
    int Column(AS_DopeSheetLevelObj* level) const
    {
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        return order->GetVisIdxFromIdx(AS_COVisIdx::ColumnGroup, order->GetIdxFromLevelId(level->GetLevelId()));
    }
    // Selects frames first..last of an element on the global cursor, the
    // current cell at the top, without telling anyone.
    void SelectCells(AS_DopeSheetLevelObj* level, int first, int last)
    {
        AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
        const AS_COVisIdx column(AS_COVisIdx::ColumnGroup, Column(level));
        cursor.SetSelection(first, column, last, column);
        cursor.SetCurrentPos(first, column);
    }
    static int StoredFlag(const char* key) { return PR_Preferences::LoadUserPref(UT_String(key), UT_String(), -1); }

    std::unique_ptr<CDopeSheetView> window;
    UT_CoreConfig::IntMap savedInts;
    AS_VectorGraphicLevelObj* a = nullptr;
    AS_VectorGraphicLevelObj* b = nullptr;
    DopeSheetDrawingId one, two, x;
};
