#pragma once
// A compact chooser of the open libraries: a strip of book covers, one per
// library, the chosen one centred at full size and the others smaller and
// fainter the further they are from it. Choosing a cover shows the library
// in the companion item list; a template dragged from the list onto its own
// library's cover previews it as the cover, and dropping it there makes it
// the library's cover for the session. It is the left pane of the
// art-library panel and carries the library commands (new, open, close,
// delete, write access), next and previous, and the first six by position.
//
// Deleting a library removes only the files the library names inside its
// folder (never through a link) and the folder only when that leaves it
// empty: a library may have been opened from any folder.

#include "document/templates/TB_CatalogNode.h"
#include "library/items/TB_ItemId.h"
#include "sheetcommands/toolkit/DD_DropReceiver.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

class CAnimationSetObj;
class GUT_CmdUI;
class QLabel;
class TB_CatalogRootNode;
class TB_CategoriesSelector;
class TB_RightListCtrl;
class TB_TemplateNode;
class UT_UndoRedoManager;

// ---- the strip's geometry, as pure functions ----

struct TB_CoverPlace {
    int index = 0; // the cover's position in library order
    double scale = 1.0;
    double opacity = 1.0;
    QPoint at;
    bool operator==(const TB_CoverPlace&) const = default;
};

// Where each cover goes with the selected one centred in a strip
// stripWidth wide: widths are the covers' own widths in library order,
// halfCover half the empty cover's width, limit the most covers laid out
// without wrapping around. One place per cover, selected first, then the
// covers to its right, then those to its left.
std::vector<TB_CoverPlace> TB_LayoutCovers(const std::vector<int>& widths, int selected, int stripWidth,
                                           int halfCover, int limit);

// How a cover is painted: its scale and opacity after hover and press, and
// where the picture goes in the scaled painter's coordinates.
struct TB_CoverPaint {
    double scale = 1.0;
    double opacity = 1.0;
    QPoint at;
};
TB_CoverPaint TB_PaintCover(double scale, double opacity, bool hovered, bool pressed, QSize size);

// The part of a thumbnail drawn into the book's window: a centred band of
// the full width when the window's width over height exceeds the
// thumbnail's (both in whole numbers), else a centred column of the full
// height.
QRect TB_ThumbnailSource(QSize window, QSize thumbnail);
// A copy of book with the thumbnail's source part drawn smoothly into the
// window, outlined with the painter's default pen.
QPixmap TB_MergeThumbnail(const QPixmap& book, const QPixmap& thumbnail, const QRect& window);

// ---- one cover ----

class TB_CategoriesSelectorItem : public QAbstractButton, public TB_LeftTreeCtrlItemIntr, public DD_DropReceiver {
    Q_OBJECT
public:
    TB_CategoriesSelectorItem(const TB_ItemId& id, TB_CategoriesSelector* selector);
    ~TB_CategoriesSelectorItem() override;

    const TB_ItemId& GetItemId() const { return m_id; }
    // A null picture is ignored; otherwise it becomes the cover.
    void setPixmap(const QPixmap& picture);
    const QPixmap& pixmap() const { return m_pixmap; }
    bool HasCover() const { return m_hasCover; }
    // Back to the empty cover.
    void ResetThumbnail();
    void SetScale(double scale) { m_scale = scale; }
    void SetOpacity(double opacity) { m_opacity = opacity; }
    double Scale() const { return m_scale; }
    double Opacity() const { return m_opacity; }
    bool IsHovered() const { return m_hovered; }
    bool IsPressed() const { return m_pressed; }
    // The scale, opacity and origin the next paint uses.
    TB_CoverPaint PaintState() const;

    // Drops: a template of the cover's own unlocked library.
    DD_DropMode DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override;
    DD_DropMode DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override;
    void DragLeave() override;
    bool DropObject(const DD_DropMode& mode, DD_DragObject& object) override;
    bool IsDragAccepted() const { return m_drag.accepted; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct DragOpInfo {
        bool accepted = false;
        UT_Id lastSeen;
    };

    TB_ItemId m_id;
    TB_CategoriesSelector* m_selector;
    DragOpInfo m_drag;
    QPixmap m_pixmap;
    bool m_hasCover = false;
    double m_scale = 1.0;
    double m_opacity = 1.0;
    bool m_pressed = false;
    bool m_hovered = false;
};

// ---- the strip ----

class TB_CategoriesSelector : public QWidget, public TB_LeftTreeCtrlIntr {
    Q_OBJECT
public:
    TB_CategoriesSelector(TB_ItemCol& items, QWidget* parent);
    ~TB_CategoriesSelector() override;

    // TB_LeftTreeCtrlIntr.
    void SetRightPane(TB_RightListCtrl* list) override { m_list = list; }
    void ConnectToAnimationSet(CAnimationSetObj* project) override { m_project = project; }
    void CrtlSyncToRootNodes() override;
    bool RemoveTBItem(TB_Node* node, const UT_Id& id) override;
    bool InsertTBItem(TB_Node* node, const UT_Id& parentId) override;
    void SetParentNameAndSort(TB_Node* node, const UT_Id& id) override;
    UT_Id GetSelectedItemId() const override;
    void RefreshForRemove(const UT_Id& parentId, const UT_Id& removedId) override;
    void RefreshForAdd(const UT_Id& parentId, TB_Node* node) override;
    void ReloadRoot() override { ReloadSelectedRoot(); }

    // The covers in display (library) order.
    int CoverCount() const { return int(m_covers.size()); }
    TB_CategoriesSelectorItem* Cover(int index) const;
    TB_CategoriesSelectorItem* CoverOf(const UT_Id& nodeId) const;
    TB_CategoriesSelectorItem* Selected() const { return m_selected; }
    // The selected cover's position, -1 when none.
    int SelectedIndex() const;
    const TB_ItemElem& SelectedElement() const;
    QLabel* SelectionLabel() const { return m_label; }
    const QPixmap& EmptyCover() const { return m_empty; }
    TB_ItemCol& GetItems() const { return m_items; }
    TB_RightListCtrl* GetRightPane() const { return m_list; }

    // A cover for the library right after the given cover (at the end
    // without one); the selection stays as it is.
    TB_CategoriesSelectorItem* AddRootCatalog(TB_CatalogRootNode* root, TB_CategoriesSelectorItem* after);
    // Selects the cover of the node's library (nested nodes included).
    void SelectNode(TB_Node* node);
    TB_CatalogRootNode* ReloadSelectedRoot();
    // The cover's picture from its library: book.png of the folder or the
    // empty cover, with the thumbnail source, thumbnail.png or the first
    // template merged in; kept when the cover already has one.
    void UpdateThumbnailof(TB_CategoriesSelectorItem* cover);
    // The cover shows the library's direct template child of that id; false
    // (cover unchanged) for anything else or a locked library.
    bool UpdateThumbnailWith(TB_CategoriesSelectorItem* cover, const UT_Id& nodeId);
    // Makes that child the library's thumbnail source and rebuilds the cover.
    void ResetThumbnailWith(TB_CategoriesSelectorItem* cover, const UT_Id& nodeId);
    // The picture the item list renders for a template (null: none).
    QPixmap TemplatePicture(TB_TemplateNode* node) const;

signals:
    void ChangeParentName(QString caption);

public slots:
    void setSelectedItemNdx(int index);
    void setSelected(TB_CategoriesSelectorItem* cover);
    void OnUpdateTbLeftContextDelete(GUT_CmdUI* ui);
    void OnTbLeftContextDelete();
    void OnUpdateTbLeftContextNewCatalog(GUT_CmdUI* ui);
    void OnTbLeftContextNewCatalog() {}
    void OnUpdateLock(GUT_CmdUI* ui);
    void OnLock();
    void OnNewLibrary();
    void OnUpdateNewLibrary(GUT_CmdUI* ui);
    void OnOpenLibrary();
    void OnUpdateOpenLibrary(GUT_CmdUI* ui);
    void OnDeleteLibrary();
    void OnUpdateDeleteLibrary(GUT_CmdUI* ui);
    void OnUpdateCloseLibrary(GUT_CmdUI* ui);
    void OnCloseLibrary();
    void OnCatalogClicked(bool checked);
    void OnSelectNext();
    void OnUpdateSelectNext(GUT_CmdUI* ui);
    void OnSelectPrev();
    void OnUpdateSelectPrev(GUT_CmdUI* ui);
    void UpdateSelectionLabel();
    void UpdateRight();
    void OnShowTemplatesFirstPanel() { setSelectedItemNdx(0); }
    void OnShowTemplatesSecondPanel() { setSelectedItemNdx(1); }
    void OnShowTemplatesThirdPanel() { setSelectedItemNdx(2); }
    void OnShowTemplatesFourthPanel() { setSelectedItemNdx(3); }
    void OnShowTemplatesFifthPanel() { setSelectedItemNdx(4); }
    void OnShowTemplatesSixthPanel() { setSelectedItemNdx(5); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Item {
        std::unique_ptr<TB_CategoriesSelectorItem> cover;
    };

    TB_CategoriesSelectorItem* AddCover(const TB_ItemElem& element, TB_CategoriesSelectorItem* after);
    void RemoveCover(TB_CategoriesSelectorItem* cover);
    void ClearCovers();
    void ScrollTo(int selectedIndex);
    void NotifyRight();
    QString Caption(const TB_ItemElem& element) const;
    QPixmap BookPicture(TB_CatalogRootNode* root) const;
    QPixmap Merged(const QPixmap& book, const QPixmap& thumbnail) const;
    void LeaveTemplateScene();
    void ClearUndo();
    UT_UndoRedoManager* Undo() const;
    TB_CatalogRootNode* SelectedRoot() const;

    TB_ItemCol& m_items;
    CAnimationSetObj* m_project = nullptr;
    TB_RightListCtrl* m_list = nullptr;
    QPixmap m_empty;
    TB_CategoriesSelectorItem* m_selected = nullptr;
    std::vector<Item> m_covers;
    QLabel* m_label = nullptr;
    bool m_registered = false;
};
