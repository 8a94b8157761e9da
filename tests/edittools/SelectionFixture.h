/*
 * Sets up a vector drawing that selection tests can fill with layers, strokes and squares, select
 * from, and send through a store and back. SetUp builds the manager and calls UseCell, which
 * points the manager, drawing and access at one cell, so the drawing helpers work on the cell set
 * last. Those helpers edit through access, while Sel() reaches the manager's selection, which
 * StoreSelection writes to a memory file and RestoreSelection reads back.
 */
#pragma once
// A drawing tool manager over a real project whose current drawing is a
// vector drawing the test builds through the manager's vector context.

#include "views/ToolTestSupport.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "edittools/selection/DT_Selection.h"
#include "vector/EditHelpers.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/graphics/GR_PickableObj.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/text/GR_TextLayer.h"

#include <gtest/gtest.h>

#include <memory>

class SelectionFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        manager = std::make_unique<DT_DrawingToolManager>(project.project.get());
        context = dynamic_cast<DT_VectorToolContext*>(manager->GetToolContext(1));
        ASSERT_NE(context, nullptr);
        cell.SetDrawingId(DopeSheetDrawingId(1));
        cell.SetDrawingObj(new GR_VectorDrawingObj);
        UseCell(cell);
    }
    void TearDown() override
    {
        // The manager lets go of the cell first, while both still exist. context came from this
        // manager and is not to be used after the reset.
        manager->SetCurrentDrawing(nullptr);
        manager.reset();
    }
    void UseCell(AS_DopeSheetDrawingObj& c)
    {
        manager->SetCurrentDrawing(&c);
        drawing = dynamic_cast<GR_VectorDrawingObj*>(c.GetDrawingObj());
        // Fetched after SetCurrentDrawing, because the context gives access to whichever drawing
        // is current. Switching cells without UseCell would leave the drawing member on the old
        // one.
        access = &context->GetCurrentDrawingAccess();
    }
    DT_DrawingSelection& Sel() { return manager->GetSelection().GetPaintedZoneSelection(); }

    GR_Layer* NewLayer() { return access->CreateLayerAbove(GR_Layer::General, nullptr); }
    // A square of four strokes with a fill inside.
    GR_Layer* FilledSquare(GR_Layer* layer, double x, double y, double s, int lineType = 2, int fill = 5)
    {
        access->BeginOperations(GR_DrawingAccess::TopologicalFill);
        et::Square(*access, layer, x, y, s, et::Colour(fill), lineType);
        access->EndOperations(false);
        return layer;
    }
    GR_VectorStroke* Stroke(GR_Layer* layer, std::initializer_list<TestPoint> pts, int lineType,
                            const UT_SharedPtr<GR_Color>& left = {}, const UT_SharedPtr<GR_Color>& right = {})
    {
        access->BeginOperations(GR_DrawingAccess::TopologicalFill);
        GR_VectorStroke* s = access->Insert(et::Line(pts, lineType, left, right), layer);
        access->EndOperations(false);
        return s;
    }
    static GR_Contour* ContourAt(const GR_Layer* layer, double x, double y)
    {
        return layer->FindContainingContour(GR_Point2d(x, y));
    }
    static GR_VectorStroke* FirstStroke(const GR_Layer* layer)
    {
        // The layer must have a stroke, as begin() of an empty collection can't be dereferenced.
        return const_cast<GR_VectorStroke*>(*layer->GetStrokes().begin());
    }
    std::unique_ptr<DB_MemFile> StoreSelection()
    {
        auto file = std::make_unique<DB_MemFile>();
        {
            // The store's scope ends before the file is rewound and handed over, so nothing writes
            // to it afterwards.
            CPersistentStore store(file.get(), true);
            Sel().Store(*context, store);
        }
        file->Reset();
        return file;
    }
    bool RestoreSelection(DB_MemFile& file, const DT_DrawingSelection::LayerTranslate* translate = nullptr)
    {
        // Rewinding here lets a test restore the same file more than once.
        file.Reset();
        CPersistentStore store(&file, true);
        return Sel().Restore(*context, store, translate);
    }

    ToolProject project;
    RecordingToolTable table;
    std::unique_ptr<DT_DrawingToolManager> manager;
    DT_VectorToolContext* context = nullptr;
    AS_DopeSheetDrawingObj cell;
    GR_VectorDrawingObj* drawing = nullptr;
    GR_DrawingAccess* access = nullptr;
};
