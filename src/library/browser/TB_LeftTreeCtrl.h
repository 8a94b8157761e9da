#pragma once
// The left pane of the library browser: the open project (scenes, clips and
// their drawing elements) above every open library with its catalogs. Items
// hold only their TB_ItemId; everything else is looked up in the shared item
// collection, so a node deleted and rebuilt by an undo is found again by id.
//
// The tree carries the library commands (new, open, close, delete, write
// access, properties) and the catalog commands (new, rename, delete, copy,
// paste, drag and drop). Every change to a library is one command recorded
// in the project's undo manager, or nothing; a refused command beeps.
//
// Deleting a library removes only files that resolve inside its template
// folder: a save path that climbs out, an absolute path elsewhere or a
// symbolic link is left alone, and the folder goes only when empty.

#include "document/media/AS_MediaObj.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/templates/TB_CatalogNode.h"
#include "library/items/TB_ItemId.h"
#include "sheetcommands/toolkit/DD_DropReceiver.h"

#include "document/payloads/DD_DragObject.h"

#include <QPixmap>
#include <QTreeWidget>

#include <functional>
#include <memory>

class CAnimationSetObj;
class CDopeSheetObj;
class CGraphicOps;
class DT_Selection;
class GUT_CmdUI;
class QMenu;
class TB_CatalogRootNode;
class TB_LeftTreeCtrl;
class TB_PreviewCtrl;
class UT_UndoRedoManager;

class TB_LeftTreeCtrlItem : public QTreeWidgetItem, public TB_LeftTreeCtrlItemIntr {
public:
    TB_LeftTreeCtrlItem(const TB_ItemId& id) : m_id(id) {}
    const TB_ItemId& GetItemId() const { return m_id; }
    TB_LeftTreeCtrlItem* Child(int i) const { return static_cast<TB_LeftTreeCtrlItem*>(child(i)); }
    TB_LeftTreeCtrlItem* Parent() const { return static_cast<TB_LeftTreeCtrlItem*>(parent()); }

private:
    TB_ItemId m_id;
};

// What a drag passing over an item offers, reduced to plain facts so the
// decision can be checked case by case.
struct TB_DragOverFacts {
    enum class Target { None, LibraryNode, Element, SceneOrClip, Project };
    Target target = Target::None;
    bool targetReadOnly = false;
    bool hasProject = true;
    // What is dragged from the library window.
    enum class Dragged { Nothing, LibraryNode, ProjectItem };
    Dragged dragged = Dragged::Nothing;
    bool draggedIsTarget = false;
    bool draggedIsAncestor = false;
    bool draggedIsLibrary = false;
    bool draggedIsParent = false;
    bool draggedReadOnly = false;
    bool draggedHasProject = true;
    bool copyKey = false;
    bool linkKey = false;
    bool levelDescriptors = false;
    bool catalogFile = false;
};

enum class TB_DropAction { None, Copy, Move, Link };
TB_DropAction TB_DecideDragOver(const TB_DragOverFacts& facts);

class TB_LeftTreeCtrl : public QTreeWidget,
                        public TB_LeftTreeCtrlIntr,
                        public DD_DropReceiver,
                        public AS_DopeSheetObserverInterface,
                        public AS_MediaManagerObserverInterface {
    Q_OBJECT
public:
    static constexpr int kMaxTemplates = 96;

    TB_LeftTreeCtrl(TB_ItemCol& items, TB_PreviewCtrl* preview, QWidget* parent);
    ~TB_LeftTreeCtrl() override;

    // TB_LeftTreeCtrlIntr.
    void SetRightPane(TB_RightListCtrl* list) override { m_list = list; }
    void ConnectToAnimationSet(CAnimationSetObj* project) override;
    void CrtlSyncToRootNodes() override;
    bool RemoveTBItem(TB_Node* node, const UT_Id& id) override;
    bool InsertTBItem(TB_Node* node, const UT_Id& parentId) override;
    void SetParentNameAndSort(TB_Node* node, const UT_Id& id) override;
    UT_Id GetSelectedItemId() const override;
    bool CopyToClipboard(const TB_ItemElem& element) override;
    void Paste() override { paste(); }
    void ReloadRoot() override { ReloadSelectedRoot(); }
    void triggerUpdate() override { viewport()->update(); }

    // Drops.
    // Ends the undo mark a drag out opened, named by what the drop did (none
    // cancels it); the tree and the item list share it.
    static void CloseDragUndoMark(UT_UndoRedoManager* undo, const DD_DropMode& done);

    DD_DropMode DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override;
    DD_DropMode DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override;
    void DragLeave() override {}
    bool DropObject(const DD_DropMode& mode, DD_DragObject& payload) override;
    int CanRenderWith(const DD_DragObjectDescriptor& descriptor) const override;
    // A drop onto the item (pastes come here with no dragged element).
    bool DropObject(TB_LeftTreeCtrlItem* target, const TB_ItemElem& dragged, const DD_DropMode& mode,
                    DD_DragObject& payload);

    // Channels.
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateMediaManager(const AS_MediaManagerUpdateData& data) override;

    // Lookups.
    TB_ItemId GetSelectedTreeItemId() const;
    const TB_ItemElem& GetSelectedItemElem();
    TB_LeftTreeCtrlItem* FindItem(const UT_Id& nodeId) const;
    TB_LeftTreeCtrlItem* ItemOf(const TB_ItemId& id) const;
    TB_LeftTreeCtrlItem* GetProjectItem() const { return m_projectItem; }
    TB_LeftTreeCtrlItem* TopItem(int i) const { return static_cast<TB_LeftTreeCtrlItem*>(topLevelItem(i)); }
    const TB_ItemElem& ElementOf(const QTreeWidgetItem* item) const;
    TB_ItemCol& GetItems() const { return m_items; }
    QMenu* GetContextMenu() const { return m_menu; }
    bool IsRenaming() const { return m_renaming != nullptr; }
    TB_ItemId GetDraggedItemId() const { return m_dragged; }
    void SelectNode(TB_Node* node, bool open);
    void NotifyRight();
    TB_CatalogRootNode* ReloadSelectedRoot();
    void OpenTemplateLibrary();
    // The template payload of an element with the actions it allows; null
    // when it has none.
    std::unique_ptr<DD_DragObject> GetDragObject(const TB_ItemElem& element, DD_DropMode& mode);
    // The drag-over decision at the last message for the dragged element.
    TB_DragOverFacts Facts(TB_LeftTreeCtrlItem* target, const TB_ItemElem& dragged, const DD_DragMessage& message,
                           const DD_DragObjectDescriptor* descriptor) const;

    // Choosers for the library commands: the toolkit's dialogs unless
    // replaced. An empty result means cancelled.
    std::function<QString(const QString& start)> chooseFolder;

    // The drawing selection a template is exported from: whether there is
    // one, and a copy of it with the selection tool's render context. By
    // default the drawing tool manager's (the current one, else its twin).
    struct DrawingSelection {
        std::unique_ptr<DT_Selection> selection;
        CGraphicOps* ops = nullptr;
    };
    std::function<bool()> hasDrawingSelection;
    std::function<bool(DrawingSelection& copy)> copyDrawingSelection;

signals:
    void ChangeParentName(QString caption);

public slots:
    void OnNewLibrary();
    void OnOpenLibrary();
    void OnCloseLibrary();
    void OnDeleteLibrary();
    void OnLock();
    void OnProperty();
    void OnUpdateCloseLibrary(GUT_CmdUI* ui);
    void OnUpdateDeleteLibrary(GUT_CmdUI* ui);
    void OnUpdateLock(GUT_CmdUI* ui);
    void OnUpdateProperty(GUT_CmdUI* ui);
    void ExportTemplate();
    void UpdateExportTemplate(GUT_CmdUI* ui);
    void OnTbLeftContextNewCatalog();
    void OnTbLeftContextRename();
    void OnTbLeftContextDelete();
    void OnUpdateTbLeftContextNewCatalog(GUT_CmdUI* ui);
    void OnUpdateTbLeftContextRename(GUT_CmdUI* ui);
    void OnUpdateTbLeftContextDelete(GUT_CmdUI* ui);
    void copy();
    void paste();
    void updateCopy(GUT_CmdUI* ui);
    void updatePaste(GUT_CmdUI* ui);
    void OnSelectionChanged();
    void OnItemRenamed(QTreeWidgetItem* item, int column);
    void OnContextMenuRequested(const QPoint& pos);
    void clearSelection() {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void startDrag(Qt::DropActions actions) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    TB_LeftTreeCtrlItem* InsertItem(const TB_ItemElem& element, TB_LeftTreeCtrlItem* parent,
                                    TB_LeftTreeCtrlItem* after, bool isProject = false);
    void Populate(TB_LeftTreeCtrlItem* item);
    void AddSceneLevels(TB_LeftTreeCtrlItem* sceneItem, CDopeSheetObj* scene);
    void AddLevelIfValid(TB_LeftTreeCtrlItem* sceneItem, CDopeSheetObj* scene, AS_CommonLevelId level);
    void AddClip(AS_MediaObj* media);
    void RemoveItem(TB_LeftTreeCtrlItem* item);
    void SetupItem(TB_LeftTreeCtrlItem* item);
    void RefreshIcons();
    TB_LeftTreeCtrlItem* SceneItem(AS_DopeSheetId scene) const;
    TB_LeftTreeCtrlItem* ElementItem(AS_DopeSheetId scene, AS_CommonLevelId level) const;
    TB_LeftTreeCtrlItem* ClipItem(const UT_Id& media) const;
    TB_LeftTreeCtrlItem* ItemAt(const DD_DragMessage& message) const;
    TB_LeftTreeCtrlItem* Selected() const;
    const TB_ItemElem& DraggedElement() const;
    QString Caption(const TB_ItemElem& element) const;
    void StartRenaming(TB_LeftTreeCtrlItem* item);
    void LeaveTemplateScene();
    void ClearUndo();
    UT_UndoRedoManager* Undo() const;
    AS_DopeSheetId CurrentScene() const;
    TB_RightListCtrlIntr* ListPane() const;
    void RemoveLibraryItem(TB_CatalogRootNode* root);
    bool OpenLibraryFile(const PL_FileSpec& file, bool& askAgain);
    bool DropToLevel(AS_DopeSheetLevelObj* level, CDopeSheetObj* scene, DD_DragObject& payload,
                     const DD_DropMode& mode);
    bool DropToDopeSheet(CDopeSheetObj* scene, DD_DragObject& payload, const DD_DropMode& mode);

    TB_ItemCol& m_items;
    TB_PreviewCtrl* m_preview;
    TB_RightListCtrl* m_list = nullptr;
    CAnimationSetObj* m_project = nullptr;
    int m_populating = 0;
    DD_DragMessage m_lastMessage;
    TB_ItemId m_dragged;
    TB_LeftTreeCtrlItem* m_current = nullptr;
    TB_LeftTreeCtrlItem* m_projectItem = nullptr;
    TB_LeftTreeCtrlItem* m_renaming = nullptr;
    QString m_renameBefore;
    QPixmap m_icons[14];
    QMenu* m_menu = nullptr;
};
