#pragma once
// What the tests of drawing edits share: the exposure-sheet commands made
// over the real cell model, a command gateway that names the manager, a tool
// with a selection of its own, and a project whose vector element holds a
// drawing in the cell the test chooses, edited through the vector context.

#include "views/ToolTestSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "render/CCanvas.h"
#include "sheetcommands/DC_DrawingCommands.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "sheetcommands/cells/DC_TimingCommands.h"
#include "vector/EditHelpers.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/tools/DT_SheetCommandFactory.h"
#include "views/undo/DT_UndoListener.h"
#include "views/undo/DT_VectorDrawingCommand.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The exposure-sheet commands of the sheet library, installed for a test.
class SheetCommands : public DT_SheetCommandFactory {
public:
    SheetCommands() : m_previous(_instance) { _instance = this; }
    ~SheetCommands() override { _instance = m_previous; }
    std::unique_ptr<UT_Command> MakeRemoveDrawingCommand(CAnimationSetObj* project, bool notify,
                                                         const AS_CellIterator& cell,
                                                         const AS_DopeSheetId& scene) override
    {
        ++removals;
        return std::make_unique<DC_RemoveDrawingCommand>(project, notify, cell, scene);
    }
    std::unique_ptr<UT_Command> MakeRestoreTimingCommand(CAnimationSetObj* project, bool notify, bool flag,
                                                         int length, std::vector<int>& timings, int mode,
                                                         const AS_CellIterator& cells,
                                                         const AS_DopeSheetId& scene) override
    {
        timingLengths.push_back(length);
        return std::make_unique<DC_RestoreTimingCommand>(project, notify, flag, length, timings, mode, cells, scene);
    }
    std::unique_ptr<UT_Command> MakeCreateCellsCommand(CAnimationSetObj* project, bool notify, unsigned count,
                                                       bool createDrawings, const AS_CellIterator& at,
                                                       const DD_DropMode& mode, const AS_DopeSheetId& scene) override
    {
        return std::make_unique<DC_CreateCellsCommand>(project, notify, count, createDrawings, at, mode, scene);
    }
    int removals = 0;
    std::vector<int> timingLengths;

private:
    DT_SheetCommandFactory* m_previous;
};

// The gateway naming the manager as the application's drawing tool manager.
class ManagerGateway : public GatewayDouble {
public:
    DT_DrawingToolManagerInterface* GetDrawingToolManager() override { return manager; }
    DT_DrawingToolManagerInterface* manager = nullptr;
};

// A tool whose selection is one number, written with the tool selection.
class SelectingTool : public RecordingTool {
public:
    using RecordingTool::RecordingTool;
    void OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float pressure) override
    {
        if (throwOnDown)
            throw std::runtime_error("the tool failed");
        RecordingTool::OnLButtonDown(flags, point, pressure);
    }
    void OnMouseMove(PL_Keyboard::Flags, const UT_Point*, const float*, unsigned count) override
    {
        calls.push_back("move" + std::to_string(count));
    }
    void OnLButtonDblClk(PL_Keyboard::Flags, const UT_Point&) override { calls.push_back("dblclk"); }
    void OnRButtonUp(PL_Keyboard::Flags, const UT_Point&) override { calls.push_back("rup"); }
    int GetCursor(const UT_Point& point) override
    {
        cursorPoints.push_back(point);
        return RecordingTool::GetCursor(point);
    }
    bool StoreSelection(CPersistentStore& store) override
    {
        store << selected;
        return true;
    }
    bool RestoreSelection(CPersistentStore& store) override
    {
        store >> selected;
        calls.push_back("restore-selection");
        return true;
    }
    void SetPenStyle(const CPenStyle&, const OB_PenStyleUpdateData&) const override { ++penStyles; }
    int32_t selected = 0;
    mutable int penStyles = 0;
    bool throwOnDown = false;
    std::vector<UT_Point> cursorPoints;
};

// The manager with its tool-in-use flag settable.
class TestManager : public DT_DrawingToolManager {
public:
    using DT_DrawingToolManager::DT_DrawingToolManager;
    using DT_DrawingToolManager::SetToolInUse;
};

// The recording tools, with the brush (7) as a selecting tool.
class SelectingToolTable : public RecordingToolTable {
public:
    SelectingToolTable()
    {
        DT_ToolTable::Instance().AddRow(1, 7, [](DT_ToolContext& context) -> CDrawTool* {
            return new SelectingTool(&context, 7, CDrawTool::kBaseMask, false);
        });
    }
};

inline std::vector<unsigned char> DrawingRecord(const GR_VectorDrawingObj& drawing)
{
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        drawing.Store(store);
    }
    return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// A project, the manager with the brush selected, its vector context on a
// render context and a canvas, and the global cell iterator on a cell of the
// vector element.
class DrawingEditFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        manager = std::make_unique<TestManager>(project.project.get());
        gateway.manager = manager.get();
        manager->SetCurrentToolManager(true);
        context = dynamic_cast<DT_VectorToolContext*>(manager->GetToolContext(1));
        ASSERT_NE(context, nullptr);
        context->SetGrOps(&ops);
        context->SetCanvas(&canvas);
        Goto(project.vector, 0);
        manager->SelectTool(DT_DrawingToolManager::kBrush);
        brush = dynamic_cast<SelectingTool*>(manager->GetDrawingTool());
        ASSERT_NE(brush, nullptr);
    }
    void TearDown() override
    {
        context->SetCanvas(nullptr);
        context->SetGrOps(nullptr);
        manager.reset();
    }
    // The cell of the element at the frame becomes current and selected.
    void Goto(AS_DopeSheetLevelObj* level, int frame)
    {
        AS_CellIteratorObservable& it = AS_GlobalCellIteratorObservable;
        const AS_COVisIdx column =
            project.scene->GetSPCompositionOrder()->GetVisIdxFromLevelId(it.GetSelectionGroup(), level->GetLevelId());
        it.SetSelection(frame, column, frame, column);
        it.SetCurrentPos(frame, column);
        it.UpdateAllObserver(nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::SelectionChanged));
    }
    // A drawing made in the current cell (exposed there), now current.
    GR_VectorDrawingObj* MakeDrawing()
    {
        AS_CellIterator it(AS_GlobalCellIteratorObservable);
        AS_DopeSheetDrawingObj* cell = it.CreateDrawing(nullptr);
        cell->CreateDrawing();
        AS_GlobalCellIteratorObservable.UpdateAllObserver(
            nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::SelectionChanged));
        return dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj());
    }
    GR_DrawingAccess& Access() { return context->GetCurrentDrawingAccess(); }
    UT_UndoRedoManager& Undo() { return *project.project->GetUndoRedoManager(); }
    // A new layer on top with one stroke, through the access.
    GR_Layer* AddStrokeLayer(double x)
    {
        GR_DrawingAccess& a = Access();
        GR_Layer* layer = a.CreateLayerAbove(GR_Layer::General, nullptr);
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        a.Insert(et::Line({{x, 0}, {x, 10}}, 2), layer);
        a.EndOperations(true);
        return layer;
    }
    void AddStrokeTo(GR_Layer* layer, double x)
    {
        GR_DrawingAccess& a = Access();
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        a.Insert(et::Line({{x, 20}, {x + 5, 30}}, 2), layer);
        a.EndOperations(true);
    }

    ToolProject project;
    SelectingToolTable table;
    ManagerGateway gateway;
    SheetCommands sheetCommands;
    std::unique_ptr<TestManager> manager;
    DT_VectorToolContext* context = nullptr;
    SelectingTool* brush = nullptr;
    CGraphicOps ops;
    CCanvas canvas;
};
