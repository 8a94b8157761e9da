#pragma once
// DS_SLTListBox: the light-table strip at the bottom of the exposure-sheet
// window, one tile per drawing of the light-table control, left to right.
// The user shows, hides, overlays, underlays, removes and reorders tiles
// there; the strip follows the document so that tiles go with their drawing,
// element or scene, take new names and are rendered again with their
// drawings. Its commands are actions of the target "SLTListBox".
//
// DS_SLTListBoxItem: one tile, 70 x 112: a visibility check box and the
// overlay/underlay picture on top, the thumbnail, the drawing's name.

#include "document/colour/CM_PaletteListObserver.h"
#include "document/drawings/AS_DrawingKey.h"
#include "document/payloads/DD_DragObject.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "gui/widgets/UI_DragListBox.h"
#include "sheetcommands/toolkit/DD_DropReceiver.h"

#include <QListWidgetItem>
#include <QPixmap>
#include <QRect>

#include <memory>

class CAnimationSetObj;
class CDopeSheetView;
class DS_StaticLightTableControl;
class DS_StaticLightTableElement;
class GUT_CmdUI;
class QMenu;
class QTimer;
class UI_Accelerators;

class DS_SLTListBoxItem : public QListWidgetItem {
public:
    static constexpr int kWidth = 70;
    static constexpr int kHeight = 112;

    DS_SLTListBoxItem(DS_StaticLightTableElement* element, const QPixmap& overlay, const QPixmap& underlay);
    ~DS_SLTListBoxItem() override;

    DS_StaticLightTableElement* GetElement() const { return m_element; }
    int width(const QListWidget* box) const;
    int height(const QListWidget* box) const;
    // Tile-local zones (edges inclusive): the visibility check box and the
    // layer picture.
    bool OnVisiblityPixmap(const QPoint& p) const;
    bool OnOverlayPixmap(const QPoint& p) const;
    // Draws the tile with its top-left corner at the painter's origin.
    void paint(QPainter* painter, const QWidget* box) const;

    // The check box's rectangle shared by every tile (null without tiles).
    static const QRect* VisibilityRect();

private:
    DS_StaticLightTableElement* m_element;
    const QPixmap* m_overlay;
    const QPixmap* m_underlay;
};

class DS_SLTListBox : public UI_DragListBox,
                      public DD_DropReceiver,
                      public CM_ColorEditorObserverInterface,
                      public AS_DopeSheetObserverInterface {
    Q_OBJECT
public:
    static constexpr int kPollMs = 5000;

    explicit DS_SLTListBox(QWidget* parent = nullptr);
    ~DS_SLTListBox() override;

    void SetLightTableCtrl(DS_StaticLightTableControl* control) { m_control = control; }
    DS_StaticLightTableControl* GetLightTableCtrl() const { return m_control; }
    void SetDopeSheetView(CDopeSheetView* window) { m_window = window; }
    void SetAnimationSet(CAnimationSetObj* project);
    CAnimationSetObj* GetAnimationSet() const { return m_project; }

    void AddDrawing(const AS_DrawingKey& key);
    // Adds the drawings of the exposure-sheet selection; true when it held any.
    bool OnAddDopeSheetSelection();
    void RemoveDrawingInDopesheet(const AS_DopeSheetId& scene);
    void RemoveDrawingInLevel(const AS_CommonLevelId& level);
    void Remove_OneElement(AS_DrawingKey key);
    void AttachDetachDrawing(AS_DrawingKey key);
    void RenameDrawing(AS_DrawingKey key, const UT_String& name);
    // Stops the poll when no tile is left.
    void StopTimer();
    // Loads "dope_sheet_slt_menus.xml" with the registry's actions.
    void CreateMenus(const UI_Accelerators& registry);

    void OnUpdateColorEditor(const CM_ColorUpdateData& data) override;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;

    DD_DropMode DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override;
    DD_DropMode DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override;
    void DragLeave() override;
    bool DropObject(const DD_DropMode& mode, DD_DragObject& object) override;

    DS_SLTListBoxItem* Tile(int index) const;
    // The base colour of the strip's palette (0x00BBGGRR): the thumbnails' background.
    unsigned long BaseColour() const;
    QTimer* GetTimer() const { return m_timer; }
    QMenu* GetStripMenu() const { return m_menuAll; }
    QMenu* GetTileMenu() const { return m_menuElement; }
    // The menu a context request showed last (null before any).
    QMenu* LastShownMenu() const { return m_lastMenu; }
    const QPixmap& OverlayPixmap() const { return m_overlay; }
    const QPixmap& UnderlayPixmap() const { return m_underlay; }
    int DropCount() const { return m_drops; }

public slots:
    void OnRemove();
    void OnUpdateRemove(GUT_CmdUI* record);
    void OnRemoveAll();
    void OnUpdateRemoveAll(GUT_CmdUI* record);
    void OnUnderLayAll();
    void OnUpdateUnderLayAll(GUT_CmdUI* record);
    void OnOverLayAll();
    void OnUpdateOverLayAll(GUT_CmdUI* record);
    void OnShowAll();
    void OnUpdateShowAll(GUT_CmdUI* record);
    void OnHideAll();
    void OnUpdateHideAll(GUT_CmdUI* record);
    void OnShowHideElement();
    void OnUpdateShowHideElement(GUT_CmdUI* record);
    void OnHideAllOthers();
    void OnUpdateHideAllOthers(GUT_CmdUI* record);

    void OnTimer();
    void OnItemMoved(int from, int to);
    void OnClicked(int button, QListWidgetItem* tile, const QPoint& global);
    void OnContextMenuRequested(QListWidgetItem* tile, const QPoint& global);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void appendTile(DS_StaticLightTableElement* element);
    void removeTile(int index);
    void updateHasTiles(GUT_CmdUI* record);
    void fullRepaint();

    CAnimationSetObj* m_project = nullptr;
    CDopeSheetView* m_window = nullptr;
    DS_StaticLightTableControl* m_control = nullptr;
    DD_DragMessage m_message;
    std::unique_ptr<DD_QtComponent> m_component;
    QTimer* m_timer = nullptr;
    QPixmap m_overlay;
    QPixmap m_underlay;
    QMenu* m_menuAll = nullptr;
    QMenu* m_menuElement = nullptr;
    QMenu* m_lastMenu = nullptr;
    QListWidgetItem* m_pressed = nullptr;
    bool m_ownDrag = false;
    int m_drops = 0;
};
