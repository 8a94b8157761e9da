#pragma once
// The undoable commands behind every change of a page's framed elements:
// create, insert, remove, restore, transform, change style, change pen
// style, change and restore stacking order. Elements are named by drawing
// key (scene, level, drawing, element id), never by pointer, so a command
// stays valid across undo and redo. Execute performs the change and returns
// the inverse; a command also carries its scene, the cell iterator as it was
// and a snapshot of the tool selection to bring back afterwards.

#include "core/base/AS_DopeSheetId.h"
#include "core/base/UT_Id.h"
#include "core/commands/UT_Command.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_DrawingKey.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "gui/commands/GUT_CommandContext.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/pages/GR_PageElementStyle.h"

#include <list>
#include <memory>
#include <vector>

class DT_DrawingToolManager;
class GR_PageElementObj;
class GR_PageObj;
class GR_VectorDrawingObj;

class DT_PageElementCommand : public UT_Command {
public:
    using KeyList = std::list<AS_DrawingKey>;
    using ElementList = std::list<GR_PageElementObj*>;

    DT_PageElementCommand(AS_DopeSheetId scene, DT_DrawingToolManager& manager);
    ~DT_PageElementCommand() override;
    size_t GetSize() const override;
    void RestoreContext() override;

    GR_PageObj* GetPageObjPtr(const AS_DrawingKey& key) const;
    GR_PageElementObj* GetPageElementObjPtr(const AS_DrawingKey& key) const;
    AS_DrawingKey GetPageElementObjId(GR_PageElementObj* element) const;
    KeyList KeysOf(const ElementList& elements) const;
    void UpdateAndRestore(AS_CellIteratorObserverData::State state);

    AS_DopeSheetId GetScene() const { return m_context.GetSceneId(); }
    const DB_MemFile* GetToolSelection() const { return m_toolSelection.get(); }
    // Takes the snapshot (may be null).
    void SetToolSelection(DB_MemFile* snapshot) { m_toolSelection.reset(snapshot); }
    const AS_CellIterator& GetCellIterator() const { return m_cellIterator; }
    void SetCellIterator(const AS_CellIterator& it) { m_cellIterator = it; }

protected:
    // A new snapshot of the current tool's selection (null when none).
    DB_MemFile* SnapshotToolSelection() const;
    // The scene and the cell iterator of this command passed on to an inverse.
    void Hand(DT_PageElementCommand& inverse) const;

    GUT_CommandContext m_context;
    std::unique_ptr<DB_MemFile> m_toolSelection;
    AS_CellIterator m_cellIterator;
    DT_DrawingToolManager& m_manager;
};

class DT_CreatePageElementCommand : public DT_PageElementCommand {
public:
    DT_CreatePageElementCommand(AS_DopeSheetId scene, const UT_Id& style, GR_PageObj* page,
                                GR_VectorDrawingObj* drawing, DT_DrawingToolManager& manager);
    UT_Command* Execute() override;
    size_t GetSize() const override { return 20; }
    GR_PageElementObj* GetCreated() const { return m_created; }

    // Where the cascade of new elements stands (class-wide).
    struct Offset {
        const GR_PageObj* page = nullptr;
        int x = 0;
        int y = 0;
        int count = 0;
    };
    static Offset _offset;
    // The visible area of the drawing view, in drawing units.
    static GR_Box2d VisibleArea(const DT_DrawingToolManager& manager);

private:
    UT_Id m_style;
    GR_PageObj* m_page;
    GR_VectorDrawingObj* m_drawing;
    GR_PageElementObj* m_created = nullptr;
};

class DT_InsertPageElementCommand : public DT_PageElementCommand {
public:
    DT_InsertPageElementCommand(AS_DopeSheetId scene, const ElementList& elements, GR_PageObj* page,
                                DT_DrawingToolManager& manager);
    UT_Command* Execute() override;
    size_t GetSize() const override { return 4 * m_elements.size() + 8; }

private:
    GR_PageObj* m_page;
    ElementList m_elements;
};

class DT_RemovePageElementCommand : public DT_PageElementCommand {
public:
    DT_RemovePageElementCommand(AS_DopeSheetId scene, const ElementList& elements, DT_DrawingToolManager& manager);
    DT_RemovePageElementCommand(AS_DopeSheetId scene, const KeyList& keys, DT_DrawingToolManager& manager);
    UT_Command* Execute() override;
    size_t GetSize() const override { return 20 * m_keys.size() + 4; }
    const KeyList& GetKeys() const { return m_keys; }

private:
    KeyList m_keys;
};

class DT_RestorePageElementCommand : public DT_PageElementCommand {
public:
    // Records the keyed elements, their pages' stacking orders and current elements.
    DT_RestorePageElementCommand(AS_DopeSheetId scene, const KeyList& keys, DT_DrawingToolManager& manager);
    UT_Command* Execute() override;
    size_t GetSize() const override { return m_record.GetLength() + sizeof(*this); }

private:
    DB_MemFile m_record;
};

class DT_TransformPageElementCommand : public DT_PageElementCommand {
public:
    DT_TransformPageElementCommand(AS_DopeSheetId scene, const ElementList& elements, const GR_Matrix2x3& matrix,
                                   DT_DrawingToolManager& manager, bool preMultiply);
    DT_TransformPageElementCommand(AS_DopeSheetId scene, const KeyList& keys, const GR_Matrix2x3& matrix,
                                   DT_DrawingToolManager& manager, bool preMultiply);
    UT_Command* Execute() override;
    size_t GetSize() const override { return 20 * m_keys.size() + 52; }
    const GR_Matrix2x3& GetMatrix() const { return m_matrix; }
    bool GetPreMultiply() const { return m_preMultiply; }

private:
    KeyList m_keys;
    GR_Matrix2x3 m_matrix;
    bool m_preMultiply;
};

class DT_ChangePageElementStyleCommand : public DT_PageElementCommand {
public:
    using StyleList = std::list<UT_Id>;
    // Every element gets the one style.
    DT_ChangePageElementStyleCommand(const UT_Id& style, const KeyList& keys, AS_DopeSheetId scene,
                                     DT_DrawingToolManager& manager);
    // Each element gets the style at its place in the list.
    DT_ChangePageElementStyleCommand(const StyleList& styles, const KeyList& keys, AS_DopeSheetId scene,
                                     DT_DrawingToolManager& manager);
    UT_Command* Execute() override;
    size_t GetSize() const override { return m_toolSelection ? m_toolSelection->GetLength() : 0; }

private:
    KeyList m_keys;
    StyleList m_styles;
    UT_Id m_style;
};

class DT_ChangePageElemPenStyleCommand : public DT_PageElementCommand {
public:
    using PenList = std::vector<GR_PageElmPenStyle>;
    DT_ChangePageElemPenStyleCommand(AS_DopeSheetId scene, const ElementList& elements,
                                     DT_DrawingToolManager& manager, const PenList& pens);
    DT_ChangePageElemPenStyleCommand(AS_DopeSheetId scene, const KeyList& keys, DT_DrawingToolManager& manager,
                                     const PenList& pens);
    UT_Command* Execute() override;
    size_t GetSize() const override { return sizeof(*this); }

private:
    KeyList m_keys;
    PenList m_pens;
};

class DT_ChangePageElementZOrderCommand : public DT_PageElementCommand {
public:
    enum ZOrderAction : int { BringToFront = 0, BringForward = 1, SendBackward = 2, SendToBack = 3 };
    DT_ChangePageElementZOrderCommand(AS_DopeSheetId scene, const ElementList& elements,
                                      DT_DrawingToolManager& manager, ZOrderAction action);
    DT_ChangePageElementZOrderCommand(AS_DopeSheetId scene, const KeyList& keys, DT_DrawingToolManager& manager,
                                      ZOrderAction action);
    UT_Command* Execute() override;
    size_t GetSize() const override { return sizeof(*this); }

private:
    KeyList m_keys;
    ZOrderAction m_action;
};

class DT_RestorePageElementZOrderCommand : public DT_PageElementCommand {
public:
    // Records the stacking order of every page the keyed elements are on.
    DT_RestorePageElementZOrderCommand(AS_DopeSheetId scene, const KeyList& keys, DT_DrawingToolManager& manager,
                                       DT_ChangePageElementZOrderCommand::ZOrderAction action);
    UT_Command* Execute() override;
    size_t GetSize() const override { return m_record.GetLength() + sizeof(*this); }

private:
    KeyList m_keys;
    DT_ChangePageElementZOrderCommand::ZOrderAction m_action;
    DB_MemFile m_record;
};

// The creation command the drawing tool manager's "Add panel" and "Add Bubble" run.
UT_Command* DT_MakeCreatePageElementCommand(AS_DopeSheetId scene, const UT_Id& style, GR_PageObj* page,
                                            GR_VectorDrawingObj* drawing, DT_DrawingToolManager* manager);
