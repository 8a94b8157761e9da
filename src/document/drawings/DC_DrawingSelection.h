#pragma once
// DC_DrawingSelection: a set of drawings of the project, each named by its
// drawing key, with the exposure cells that show it and, when needed, the
// drawing's stored content. The undoable drawing commands build one from a
// selection of cells, keep it in their snapshot and read it back.
//
// Stored form (operator<< / >>): uint32 entry count; per entry the drawing
// key and its cells (uint32 count; per cell int32 element id, int32 frame).
// The contents are written apart (StoreDrawings / LoadDrawings): per entry
// one shared-object reference, null for an entry without content.
//
// DC_Level: helpers that create and clone elements for the import and
// element-creation commands.

#include "core/store/CPersistentStore.h"
#include "document/drawings/AS_DrawingKey.h"
#include "document/elements/AS_LevelIds.h"

#include <memory>
#include <vector>

class AS_CellIterator;
class AS_DopeSheetLevelObj;
class CAnimationSetObj;
class CDopeSheetObj;
class CPersistentStore;
class DD_DragDataStore;
class UT_String;

class DC_DrawingSelection {
public:
    struct CellInfo {
        CellInfo() = default;
        CellInfo(const DopeSheetLevelId& level, int32_t frame) : m_levelId(level), m_frame(frame) {}
        bool operator==(const CellInfo&) const = default;
        DopeSheetLevelId m_levelId;
        int32_t m_frame = 0;
    };
    using CellVector = std::vector<CellInfo>;

    class DrawingInfo {
    public:
        DrawingInfo() = default;
        explicit DrawingInfo(const AS_DrawingKey& key, DD_DragDataStore* content = nullptr);
        // Copies key and cells; the content moves to the copy.
        DrawingInfo(const DrawingInfo& other);
        DrawingInfo& operator=(const DrawingInfo& other);
        ~DrawingInfo();

        const AS_DrawingKey& GetKey() const { return m_key; }
        CellVector& GetCells() { return m_cells; }
        const CellVector& GetCells() const { return m_cells; }
        CellVector::const_iterator BeginCell() const { return m_cells.begin(); }
        CellVector::const_iterator EndCell() const { return m_cells.end(); }
        DD_DragDataStore* GetContent() const { return m_content.get(); }
        // Takes the content (deleting the previous one).
        void SetContent(DD_DragDataStore* content);

        friend CPersistentStore& operator<<(CPersistentStore& store, const DrawingInfo& info);
        friend CPersistentStore& operator>>(CPersistentStore& store, DrawingInfo& info);

    private:
        AS_DrawingKey m_key;
        CellVector m_cells;
        mutable std::unique_ptr<DD_DragDataStore> m_content;
    };
    using DrawingVector = std::vector<DrawingInfo>;

    void AddDrawing(const AS_DrawingKey& key);
    void AddDrawing(const AS_CellIterator& it, DopeSheetDrawingId drawing);
    void AddDrawing(const AS_DrawingKey& key, DD_DragDataStore* content);
    // Every drawing shown by a cell of the iterator's selection, once; with
    // cells, each new entry gets every cell of the scene that shows it.
    void BuildSelectionFromIterator(const AS_CellIterator& it, bool withCells);
    bool BuildSelectionFromDrawing(CDopeSheetObj* scene, DrawingInfo& info);
    bool BuildSelectionFromDrawing(CAnimationSetObj* project, const AS_DrawingKey& key);

    DrawingVector::const_iterator BeginDrawing() const { return m_drawings.begin(); }
    DrawingVector::const_iterator EndDrawing() const { return m_drawings.end(); }
    DrawingVector::iterator BeginDrawing() { return m_drawings.begin(); }
    DrawingVector::iterator EndDrawing() { return m_drawings.end(); }
    size_t GetDrawingCount() const { return m_drawings.size(); }
    bool IsEmpty() const { return m_drawings.empty(); }
    // The cells of the only entry; an empty range unless there is exactly one.
    CellVector::const_iterator BeginCell() const;
    CellVector::const_iterator EndCell() const;

    void StoreDrawings(CPersistentStore& store) const;
    void LoadDrawings(CPersistentStore& store);

    friend CPersistentStore& operator<<(CPersistentStore& store, const DC_DrawingSelection& selection);
    friend CPersistentStore& operator>>(CPersistentStore& store, DC_DrawingSelection& selection);

private:
    DrawingVector m_drawings;
};

CPersistentStore& operator<<(CPersistentStore& store, const DC_DrawingSelection::CellInfo& cell);
CPersistentStore& operator>>(CPersistentStore& store, DC_DrawingSelection::CellInfo& cell);

template <>
struct DB_MinStoredSize<DC_DrawingSelection::CellInfo> {
    static constexpr unsigned int value = 8;
};
template <>
struct DB_MinStoredSize<DC_DrawingSelection::DrawingInfo> {
    static constexpr unsigned int value = 16;
};

class DC_Level {
public:
    // count elements of the kind named after name (unique in the scene);
    // the first created, or null when the name cannot be made unique or the
    // factory makes none (elements made before stay).
    static AS_DopeSheetLevelObj* DC_CreateLevel(CDopeSheetObj* scene, unsigned int count, const UT_String& name,
                                                const AS_DopeSheetLevelType& kind, int arg,
                                                std::vector<DopeSheetLevelId>& ids,
                                                std::vector<AS_CommonLevelId>& commonIds);
    static bool DC_CloneLevel(CDopeSheetObj* scene, const DopeSheetLevelId& source, DopeSheetLevelId& newId,
                              bool withFiles);
    static void DC_BuildCommonLevelIds(CDopeSheetObj& scene, std::vector<DopeSheetLevelId> ids,
                                       std::vector<AS_CommonLevelId>& commonIds);
};
