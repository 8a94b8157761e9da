#pragma once
// The right-hand pane of the library browser: the items of the catalog the
// left pane selects (templates, images, sounds, movies; never catalogs), or
// the drawings of an element of the open project. Three view modes (large
// icons, list, details with seven columns); large pictures are rendered
// into one reused 80 x 80 software canvas and kept in the process-wide
// pixmap cache, and drawing pictures follow their drawing's modification
// stamp, checked once a second in icon mode only. Library commands keep the
// list in step through TB_RightListCtrlIntr.
//
// Cache keys never depend on addresses: a drawing's key names its scene,
// element and drawing ids and the stamp it was rendered from, so a drawing
// made where another was deleted never shows the other's picture; a
// library item's key is its picture file path, and the entry is dropped
// when the item's content changes (its version id moves).
//
// The list's own commands (TB_RightListCtrlCommands.cpp): import of files
// into the selected catalog, renaming and deleting items and drawings,
// dragging items out and payloads in, copying a drawing into the current
// frame, editing a template and returning to the scene. Each change is one
// undo step or nothing.

#include "document/templates/TB_CatalogNode.h"
#include "canvas/software/SR_BitMapCanvas.h"
#include "gui/views/UI_MultipleListView.h"
#include "library/items/TB_ItemId.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "render/frame/VS_FrameRenderer.h"
#include "sheetcommands/toolkit/DD_DropReceiver.h"

#include <QPixmap>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AS_DopeSheetDrawingObj;
class CPersistentObjBase;
class DT_DrawingToolManager;
class DD_DragLevelDescriptorList;
class DD_DragLevelList;
class QMenu;
class CAnimationSetObj;
class CDopeSheetObj;
class GUT_CmdUI;
class TB_PreviewCtrl;
class TB_PropertyDialog;
class TB_RightListCtrl;
class TB_TemplateNode;
class UT_UndoRedoManager;
class QMimeData;

class TB_RightListCtrlItem : public UI_MultipleListViewItem {
public:
    TB_RightListCtrlItem(TB_RightListCtrl* list, const TB_ItemId& id);
    int compare(const UI_MultipleListViewItem* other, int column, bool ascending) const override;
    const TB_ItemId& GetItemId() const { return m_id; }
    uint64_t GetModifStamp() const { return m_stamp; }
    void SetModifStamp(uint64_t stamp) { m_stamp = stamp; }
    // The picture shown in icon mode.
    const QPixmap& GetLargePicture() const { return m_large; }
    void SetLargePicture(const QPixmap& picture) { m_large = picture; }

private:
    QPixmap m_large;
    TB_RightListCtrl* m_list;
    TB_ItemId m_id;
    uint64_t m_stamp;
};

class TB_RightListCtrl : public UI_MultipleListView, public DD_DropReceiver, public TB_RightListCtrlIntr {
    Q_OBJECT
public:
    static constexpr int kThumbnailInterval = 1000;

    TB_RightListCtrl(TB_ItemCol& items, TB_PreviewCtrl* preview, QWidget* parent, QWidget* companion,
                     bool dropOption);
    ~TB_RightListCtrl() override;

    void ConnectToAnimationSet(CAnimationSetObj* project) { m_project = project; }
    CAnimationSetObj* GetAnimationSet() const { return m_project; }
    void SetLeftPane(TB_LeftTreeCtrlIntr* pane);
    TB_LeftTreeCtrlIntr* GetLeftPane() const { return m_leftPane; }
    TB_ItemId GetLeftPaneSelectedItemId() const;
    TB_ItemId GetSelectedItemId() const;
    TB_ItemId GetItemId(const TB_RightListCtrlItem* item) const { return item ? item->GetItemId() : TB_ItemId(0); }
    TB_ItemId GetDragItemId() const { return m_dragItem; }
    TB_ItemId GetParentItemId() const { return m_parent; }
    TB_ItemCol& GetItems() const { return m_items; }
    TB_PreviewCtrl* GetPreview() const { return m_preview; }
    TB_PropertyDialog* GetPropertyDialog() const { return m_properties; }
    bool IsThumbnailTimerActive() const { return m_timer.isActive(); }
    // Pictures rendered by every list so far (thumbnails and properties).
    static long RenderCount();

    void Refresh(TB_ItemId parent, bool keepPreview);
    void Update(TB_ItemId parent);
    void SetParentSelectedItemId(const TB_ItemId& id) { Refresh(id, true); }

    // The large picture of a library item (null when nothing could be drawn).
    QPixmap GetItemPixmaps(TB_TemplateNode* node);
    void CleanCatalogPixmapCache();
    // The list item showing the id, or null.
    TB_RightListCtrlItem* FindItem(const TB_ItemId& id) const;
    TB_RightListCtrlItem* ItemAt(int row) const;
    // The order of two list items in a column: negative, zero or positive.
    int Compare(const TB_RightListCtrlItem* lhs, const TB_RightListCtrlItem* rhs, int column) const;
    // Both views in the column's order (a header click does the same).
    void SortItems(int column, bool ascending);

    // Fills the property dialog for the element (the properties command
    // shows it first).
    void FillPropertyDialog(const TB_ItemElem& element);

    // TB_RightListCtrlIntr.
    void RefreshForRemove(const UT_Id& parent, const UT_Id& node) override;
    void RefreshForAdd(const UT_Id& parent, TB_Node* node) override;
    void RefreshForRename(const UT_Id& parent, const UT_Id& node) override;
    void triggerUpdate() override { UI_MultipleListView::triggerUpdate(); }

    // Drops of payloads onto the list make library items.
    DD_DropMode DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override;
    DD_DropMode DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override;
    void DragLeave() override {}
    bool DropObject(const DD_DropMode& mode, DD_DragObject& object) override;
    int CanRenderWith(const DD_DragObjectDescriptor& descriptor) const override;

    // Drags of the selected item (the icon modes call startDrag, the details
    // mode dragObject); the drag runs here and nothing is handed back.
    QMimeData* dragObject() override;
    void startDrag(Qt::DropActions actions) override;
    // The drag of the selected item, run by the given runner (the toolkit's
    // drag by default; tests answer with the mode a drop took).
    using DragRunner = std::function<DD_DropMode(const DD_DropMode& allowed, DD_DragObject& payload)>;
    void RunDrag(const DragRunner& runner);
    // What a drag of the element would offer, and its payload (null: none).
    std::unique_ptr<DD_DragObject> MakeDragObject(const TB_ItemElem& element, DD_DropMode& mode);
    bool IsDragging() const { return m_dragging; }

    // Imports files into the catalog the left pane selects, as one undo step.
    void Import(const UT_String& filter, const UT_String& label);
    // The chooser of the files to import: the toolkit's dialog unless
    // replaced (tests give files).
    std::function<std::vector<PL_FileSpec>(const UT_String& filter)> chooseFiles;
    // Deletes the selected item or drawing.
    void DeleteSelection();
    // The item's texts after in-place renaming.
    void OnItemRenamed(UI_MultipleListViewItem* item, int column, const QString& text);
    // Starts in-place renaming of the item (after the window is activated).
    void StartRenaming(TB_RightListCtrlItem* item);
    // Opens the template for editing.
    void EditMediaNode(const TB_ItemId& id);
    int GetReturnSceneId() const { return m_returnScene; }
    // Parses the first drawing of a payload for the drawing tool manager;
    // takes both lists over.
    void SetPreviewStrokes(std::unique_ptr<DD_DragLevelList>& levels,
                           std::unique_ptr<DD_DragLevelDescriptorList>& descriptors, int& count,
                           bool automaticColours);
    CPersistentObjBase* GetPreparsedDroppedDrawObj() const { return m_dropped.get(); }
    QMenu* GetContextMenu() const { return m_menu; }
    void CreateMenus();
    void SetDuplicateNamesAllowed(bool on) { m_duplicateNames = on; }
    // A host's switches: no copy, no paste, duplicate names, no context menu.
    void SetHostOptions(bool copyDisabled, bool pasteDisabled, bool duplicateNames, bool contextMenuDisabled)
    {
        m_copyDisabled = copyDisabled;
        m_pasteDisabled = pasteDisabled;
        m_duplicateNames = duplicateNames;
        m_contextMenuDisabled = contextMenuDisabled;
    }
    bool IsCopyDisabled() const { return m_copyDisabled; }
    bool IsPasteDisabled() const { return m_pasteDisabled; }
    bool IsContextMenuDisabled() const { return m_contextMenuDisabled; }
    // Where an exported item goes: the toolkit's dialog unless replaced.
    std::function<PL_FileSpec(const UT_String& name)> exportTarget;
    // The warning text of a name with a forbidden character.
    static UT_String InvalidCharacterText();
    // The drawing tool manager the list hands dropped drawings to: the
    // application's current one or its twin, unless replaced.
    static DT_DrawingToolManager* DrawingTools();
    static std::function<DT_DrawingToolManager*()> s_drawingTools;

public slots:
    void OnViewLargeIcon();
    void OnViewList();
    void OnViewDetails();
    void OnRefresh();
    void OnUpdateViewLargeIcon(GUT_CmdUI* cmdUI);
    void OnUpdateViewList(GUT_CmdUI* cmdUI);
    void OnUpdateViewDetails(GUT_CmdUI* cmdUI);
    void OnUpdateRefresh(GUT_CmdUI* cmdUI);
    void OnTbContextProperties();
    void OnDoubleClicked(UI_MultipleListViewItem* item);
    void OnSelectionChanged(UI_MultipleListViewItem* item);
    void OnModeChanged();
    void UpdateDrawingThumbnails();

    void OnTbContextImportImage();
    void OnTbContextImportMovie();
    void OnTbContextImportSound();
    void OnTbContextImportTemplate();
    void OnUpdateTbContextImportImage(GUT_CmdUI* cmdUI);
    void OnUpdateTbContextImportMovie(GUT_CmdUI* cmdUI);
    void OnUpdateTbContextImportSound(GUT_CmdUI* cmdUI);
    void OnUpdateTbContextImportTemplate(GUT_CmdUI* cmdUI);
    void OnContextRename();
    void OnUpdateContextRename(GUT_CmdUI* cmdUI);
    void OnContextEdit();
    void OnUpdateContextEdit(GUT_CmdUI* cmdUI);
    void OnTbReturnToScene();
    void OnUpdateTbReturnToScene(GUT_CmdUI* cmdUI);
    void OnUpdateTbContextProperties(GUT_CmdUI* cmdUI);
    void OnTbCopyDrawingToScene();
    void OnUpdateTbCopyDrawingToScene(GUT_CmdUI* cmdUI);
    void OnTbContextExport();
    void OnUpdateTbContextExport(GUT_CmdUI* cmdUI);
    void copy();
    void updateCopy(GUT_CmdUI* cmdUI);
    void paste();
    void updatePaste(GUT_CmdUI* cmdUI);
    void OnClear();
    void OnUpdateClear(GUT_CmdUI* cmdUI);
    void OnContextMenuRequested(UI_MultipleListViewItem* item, const QPoint& point, int column);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The library node an imported file becomes (null: passed over).
    virtual TB_Node* MakeImportNode(TB_CatalogNode& catalog, const PL_FileSpec& file);

private:
    void RefreshAllItem(bool keepPreview);
    void ClearListCtrl();
    TB_RightListCtrlItem* AddItem(TB_Node* node);
    TB_RightListCtrlItem* AddItem(const TB_ItemElem& element, DopeSheetDrawingId drawing);
    TB_RightListCtrlItem* MakeItem(const TB_ItemElem& element);
    void SetItemTexts(TB_RightListCtrlItem* item);
    void SetItemPixmaps(TB_RightListCtrlItem* item, bool useCache);
    bool RenderTemplateThumbnail(TB_TemplateNode* node, bool force);
    bool RenderDrawingThumbnail(AS_DopeSheetDrawingObj* drawing, CDopeSheetObj* scene, bool force);
    QPixmap TakeCanvasPicture();
    void RemoveFromPixmapCache(const TB_ItemElem& element);
    // The element the left pane selects (the parent without a left pane).
    const TB_ItemElem& LeftSelection() const;
    bool IsLeftSelection(const UT_Id& parent) const;
    QPixmap RenderedPicture(const TB_ItemElem& element);
    bool ImportEnabled() const;
    UT_UndoRedoManager* Undo() const;
    AS_DopeSheetId CurrentScene() const;
    TB_Node* SelectedNode() const;
    void RestartRenaming(const TB_ItemId& id, const QString& text);
    void ResetDropState();

    TB_ItemCol& m_items;
    TB_PreviewCtrl* m_preview;
    QWidget* m_companion;
    TB_LeftTreeCtrlIntr* m_leftPane = nullptr;
    bool m_dragging = false;
    TB_ItemId m_dragItem;
    TB_ItemId m_parent;
    CAnimationSetObj* m_project = nullptr;
    int m_returnScene = -1;
    SR_BitMapCanvasQImage m_canvas;
    SR_BitMapRenderer m_adaptor;
    VS_FrameRenderer m_renderer;
    QTimer m_timer;
    QPixmap m_smallImage, m_smallDrawing, m_smallError, m_smallMovie, m_smallSound, m_smallTemplate;
    QPixmap m_largeError, m_largeMovie, m_largeSound;
    TB_PropertyDialog* m_properties = nullptr;
    bool m_dropOption;
    bool m_copyDisabled = false;
    bool m_pasteDisabled = false;
    bool m_duplicateNames = false;
    bool m_deleteDisabled = false;
    bool m_contextMenuDisabled = false;
    // The sort column and order of rows already in that order.
    void SetSortColumn(int column, bool ascending);
    int m_sortColumn = 0;
    bool m_sortAscending = true;
    QMenu* m_menu = nullptr;
    std::unique_ptr<CPersistentObjBase> m_dropped;
    // Text the renamed item showed before the editor opened.
    QString m_renameBefore;
};
