/*
 * Sets up an in-memory project with one open scene and turns its state into things a test can
 * compare. SheetProject opens the project and then hangs its spy on the document channel and on
 * the global cell-iterator channel, and its destructor undoes both. Derived fixtures add elements
 * and drawings, expose the drawings in cells and select them with an iterator. A test then reads
 * the spy's lists, or compares serialized bytes taken before and after a command.
 */
#pragma once
// A project with one open scene for the exposure-sheet command tests, a spy
// on the document and cell-iterator channels, and the project's stored
// bytes (every scene in order, in a single-stream store that carries the
// drawings' art inline).

#include "core/commands/UT_UndoRedoManager.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/colour/CM_PaletteList.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/geometry/GR_LineStyle.h"

#include <QByteArray>

#include <memory>
#include <vector>

// What the observers heard, in order: document kinds and, apart, the
// cell-iterator channel's states.
class NotificationSpy : public AS_DopeSheetObserverInterface, public AS_CellIteratorObserverInterface {
public:
    // Filled in step with records: the same index in both lists is the same notification.
    std::vector<int> kinds;
    std::vector<AS_DopeSheetUpdateData> records;
    // Kept in a list of its own, so a test cannot tell from it how cursor and document
    // notifications interleaved.
    std::vector<int> cursorStates;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override
    {
        kinds.push_back(data.m_kind);
        records.push_back(data);
    }
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override
    {
        cursorStates.push_back(data.m_state);
    }
    // Called once a fixture is built, so that the notifications of its own setup do not count in
    // the test.
    void Clear()
    {
        kinds.clear();
        records.clear();
        cursorStates.clear();
    }
};

class SheetProject {
public:
    SheetProject()
    {
        project = std::make_unique<CAnimationSetObj>();
        // The open project is a raw pointer to what the unique_ptr owns; the destructor has to
        // reset it before the project is freed.
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim("Scene");
        scene = project->GetCurrentDopeSheet();
        // Joins after the first scene exists, so the spy does not hear that scene being made.
        project->GetDopeSheetNotifProxy()->AddObserver(&spy);
        AS_GlobalCellIteratorObservable.AddObserver(&spy);
    }
    ~SheetProject()
    {
        // This observable is global and outlives the fixture; left registered, the spy would be
        // called after its destruction. Both removals run in the destructor body, while project
        // and spy still exist.
        AS_GlobalCellIteratorObservable.RemoveObserver(&spy);
        project->GetDopeSheetNotifProxy()->RemoveObserver(&spy);
        CAnimationSetObj::SetOpenProject(nullptr);
    }

    CDopeSheetObj* AddScene(const char* name)
    {
        // Handed to the project as a raw pointer; callers use the result but do not delete it. The
        // member scene keeps pointing at the first scene.
        auto* added = new CDopeSheetObj();
        added->Initialize(project->GetNextDopeSheetId(), UT_String(name), project->GetMainPaletteList());
        project->AddDopeSheet(added, -1);
        project->GetMainPaletteList()->AddNewScene(added->GetDopeSheetId());
        return added;
    }

    static AS_VectorGraphicLevelObj* AddVector(CDopeSheetObj* in, const char* name)
    {
        AS_VectorGraphicLevelObj* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String(name), in->GetNextLevelId());
        in->AddLevel(level, false);
        return level;
    }
    AS_VectorGraphicLevelObj* AddVector(const char* name) { return AddVector(scene, name); }

    // A drawing whose art is one layer with `strokes` strokes (distinct per seed).
    static DopeSheetDrawingId AddDrawing(AS_DrawingLevelObj* level, int strokes, double seed)
    {
        // The id comes back on each path. With no strokes, or on an element whose art is not
        // vector, the drawing exists but gets no layer.
        const DopeSheetDrawingId id = level->CreateDrawing();
        AS_DopeSheetDrawingObj* drawing = level->GetDrawing(id);
        drawing->CreateDrawing();
        auto* art = dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj());
        if (!art || strokes == 0)
            return id;
        auto* layer = new GR_Layer(art, GR_Layer::General);
        art->InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
        for (int i = 0; i < strokes; ++i) {
            // Each stroke is one segment, shifted by 10 per index: seed 10 and i = 1 give (20, 10)
            // to (25, 17).
            GR_StrokeData data;
            data.GetPath().Append(GR_Point2d(seed + i * 10, seed), true);
            data.GetPath().Append(GR_Point2d(seed + i * 10 + 5, seed + 7), true);
            data.SetLineStyle(GR_LineStyle());
            auto* stroke = new GR_VectorStroke(data, layer);
            // A refused stroke has no owner in the layer and is freed here.
            if (!layer->Insert(stroke))
                delete stroke;
        }
        return id;
    }

    static void Expose(AS_DrawingLevelObj* level, DopeSheetDrawingId id, unsigned first, unsigned count)
    {
        // Cells are appended before they are set. With 2 cells, first 3 and count 2, need is 5, so
        // 3 cells are created from index 2 and the drawing goes into 3 and 4.
        const size_t need = first + count;
        if (level->GetCells().size() < need)
            level->CreateCells(static_cast<int>(level->GetCells().size()), false,
                               static_cast<int>(need - level->GetCells().size()));
        level->SetCellDrawingId(id, first, count);
    }

    static AS_CellIterator Select(CDopeSheetObj* in, AS_DopeSheetLevelObj* level, int first, int last)
    {
        AS_SPCompositionOrder* order = in->GetSPCompositionOrder();
        AS_CellIterator it(in, order);
        // Selections count in visible columns, so the level id is turned into an order index first
        // and then into a visible one.
        const int column = order->GetVisIdxFromIdx(AS_COVisIdx::AllGroup, order->GetIdxFromLevelId(level->GetLevelId()));
        it.SetSelection(AS_COVisIdx::AllGroup, first, column, last, column);
        return it;
    }
    AS_CellIterator Select(AS_DopeSheetLevelObj* level, int first, int last) { return Select(scene, level, first, last); }

    QByteArray Stored() const
    {
        // The inner block destroys the store before the buffer is read, so anything its destructor
        // still writes is in the bytes.
        DB_MemFile file;
        {
            CPersistentStore store(&file, true);
            store.SetFileVersion(CPersistentStore::kCurrentVersion);
            // Scenes are written in project order, so a changed order changes the bytes even when
            // the scenes themselves do not.
            for (CDopeSheetObj* each : project->GetDopeSheetOrder())
                each->Store(store);
        }
        return QByteArray(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<int>(file.Size()));
    }

    // The art of a drawing as bytes; empty when it has none.
    static QByteArray Art(AS_DrawingLevelObj* level, DopeSheetDrawingId id)
    {
        // A missing drawing and one without loaded art both give empty bytes; a test that must
        // tell them apart has to check the drawing itself.
        AS_DopeSheetDrawingObj* drawing = level->GetDrawing(id);
        CPersistentObjBase* art = drawing ? drawing->GetLoadedDrawingObj() : nullptr;
        if (!art)
            return {};
        DB_MemFile file;
        {
            CPersistentStore store(&file, true);
            store.SetFileVersion(CPersistentStore::kCurrentVersion);
            store.StoreObject(art);
        }
        return QByteArray(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<int>(file.Size()));
    }

    UT_UndoRedoManager& Undo() const { return *project->GetUndoRedoManager(); }

    // Declared before project and so destroyed after it: the observer is still there while the
    // project is torn down.
    NotificationSpy spy;
    std::unique_ptr<CAnimationSetObj> project;
    CDopeSheetObj* scene = nullptr;
};
