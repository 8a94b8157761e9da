/*
 * Shows the drawings laid on the light table as a horizontal strip of tiles and keeps it in step
 * with the control's list of elements. A drawing arrives by key or by a drop from the sheet
 * window; the control makes the element and the strip appends a tile that merely points at it, so
 * the two have to be removed together. Document notifications refresh, rename or remove tiles,
 * while a timer and the colour editor ask the control whether a repaint is due. Clicks change an
 * element directly, and menu commands go through the control, using the tile index stored when the
 * context menu opened.
 */
#include "exposuresheet/lighttable/DS_SLTListBox.h"

#include "exposuresheet/lighttable/DS_StaticLightTableControl.h"
#include "exposuresheet/thumbnails/CThumbnailDrawingMgr.h"
#include "exposuresheet/window/CDopeSheetView.h"

#include "app/shell/MainApplication.h"
#include "core/geometry/VS_RGBA.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_Config.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/painting/GUT_DrawText.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "gui/style/UI_VorlZaskStyle.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

// ---------------------------------------------------------------- tiles

namespace {

// Counts the tiles alive in all strips. The first one creates the shared check box rectangle and
// the last one deletes it. There is no locking, so tiles belong on the GUI thread.
int g_liveTiles = 0;
QRect* g_visibilityRect = nullptr;

// Tiles are drawn and sized by their item.
class TileDelegate : public QStyledItemDelegate {
public:
    explicit TileDelegate(QListWidget* box) : QStyledItemDelegate(box), m_box(box) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The list is flat, so the model row is the item's index. An item that is not a tile is
        // simply not drawn.
        if (auto* tile = dynamic_cast<DS_SLTListBoxItem*>(m_box->item(index.row()))) {
            painter->save();
            // The tile paints in its own coordinates with 0,0 at its top left corner, the same
            // system the click tests use. Save and restore keep the shift from reaching the next
            // tile.
            painter->translate(option.rect.topLeft());
            tile->paint(painter, m_box);
            painter->restore();
        }
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* tile = dynamic_cast<DS_SLTListBoxItem*>(m_box->item(index.row()));
        // An invalid size leaves the choice to the view.
        return tile ? QSize(tile->width(m_box), tile->height(m_box)) : QSize();
    }

private:
    QListWidget* m_box;
};

// A raised frame around the inclusive rectangle.
void raisedFrame(QPainter* painter, const QWidget* box, const QRect& r)
{
    QStyleOptionFrame frame;
    // initFrom fills in the rectangle and state of the whole widget, so both have to be set after
    // it.
    frame.initFrom(box);
    frame.rect = r;
    frame.state = QStyle::State_Enabled | QStyle::State_Raised;
    frame.lineWidth = 1;
    box->style()->drawPrimitive(QStyle::PE_Frame, &frame, painter, box);
}

} // namespace

// Stores the addresses of the two pictures, not copies, so whoever owns them must outlive the
// tile. In this strip they are its own members.
DS_SLTListBoxItem::DS_SLTListBoxItem(DS_StaticLightTableElement* element, const QPixmap& overlay,
                                     const QPixmap& underlay)
    : m_element(element), m_overlay(&overlay), m_underlay(&underlay)
{
    if (g_liveTiles++ == 0) {
        const QSize box = UI_VorlZaskStyle::CheckBoxSizeHint();
        const int w = box.width(), h = box.height();
        // Centres the style's check box on 17,12, the middle of the first small frame. The corners
        // are inclusive and the second half is taken as w - w / 2, so odd sizes keep their full
        // width. A box 13 wide runs from 17 - 6 = 11 to 16 + 7 = 23, which is 13 pixels.
        g_visibilityRect = new QRect(QPoint(17 - w / 2, 12 - h / 2), QPoint(16 + (w - w / 2), 11 + (h - h / 2)));
    }
}

DS_SLTListBoxItem::~DS_SLTListBoxItem()
{
    if (--g_liveTiles == 0) {
        delete g_visibilityRect;
        g_visibilityRect = nullptr;
    }
}

// Null while no tile exists, and the pointer dies with the last tile, so it should not be kept.
const QRect* DS_SLTListBoxItem::VisibilityRect() { return g_visibilityRect; }

// Qt 6 has no global strut: the sizes are the tile's own.
int DS_SLTListBoxItem::width(const QListWidget*) const { return kWidth; }
int DS_SLTListBoxItem::height(const QListWidget*) const { return kHeight; }

// True in the left of the two upper zones. It meets the layer zone without a gap: x = 34 belongs
// here, x = 35 to the layer button, and y = 25 to neither.
bool DS_SLTListBoxItem::OnVisiblityPixmap(const QPoint& p) const
{
    return p.x() >= 0 && p.x() <= 34 && p.y() >= 0 && p.y() <= 24;
}

bool DS_SLTListBoxItem::OnOverlayPixmap(const QPoint& p) const
{
    return p.x() >= 35 && p.x() <= 69 && p.y() >= 0 && p.y() <= 24;
}

// Draws from top to bottom: check box, layer button, picture, name. Visibility, layer, thumbnail
// and name are read from the element at each paint, so a change to it needs just a repaint.
void DS_SLTListBoxItem::paint(QPainter* painter, const QWidget* box) const
{
    if (!m_element || !painter || !box)
        return;
    QStyle* style = box->style();
    raisedFrame(painter, box, QRect(QPoint(1, 1), QPoint(33, 23)));

    QStyleOptionButton check;
    check.initFrom(box);
    // The fallback is what the shared rectangle gives for a 14 by 14 check box.
    check.rect = g_visibilityRect ? *g_visibilityRect : QRect(QPoint(10, 5), QPoint(23, 18));
    check.state = QStyle::State_Enabled | (m_element->m_visible ? QStyle::State_On : QStyle::State_Off);
    style->drawControl(QStyle::CE_CheckBox, &check, painter, box);

    const QRect layerBox(QPoint(36, 1), QPoint(68, 23));
    raisedFrame(painter, box, layerBox);
    const QPixmap& layer = m_element->m_layer == DS_StaticLightTableElement::kOverlay ? *m_overlay : *m_underlay;
    if (!layer.isNull()) {
        // The size is in device independent pixels, so a high resolution picture is centred by the
        // size it is drawn at. A 16 by 16 one lands at 52 - 8 + 1 = 45 and 12 - 8 + 1 = 5.
        const QSize s = layer.deviceIndependentSize().toSize();
        painter->drawPixmap(QRect(QPoint(layerBox.center().x() - s.width() / 2 + 1,
                                         layerBox.center().y() - s.height() / 2 + 1),
                                  s),
                            layer);
    }

    QStyleOptionFrame group;
    group.initFrom(box);
    // This frame encloses both the picture area and the name box below it.
    group.rect = QRect(QPoint(1, 26), QPoint(68, 110));
    group.state = QStyle::State_Enabled;
    style->drawPrimitive(QStyle::PE_FrameGroupBox, &group, painter, box);

    const QRect picture(QPoint(1, 26), QPoint(68, 88));
    if (m_element->m_thumbnail && !m_element->m_thumbnail->isNull()) {
        const QPixmap& t = *m_element->m_thumbnail;
        // Centred without scaling in an area of 68 by 63. A thumbnail of 60 by 45 goes to x = 1 +
        // 4 = 5 and y = 26 + 9 = 35.
        painter->drawPixmap(picture.left() + (picture.width() - t.width()) / 2,
                            picture.top() + (picture.height() - t.height()) / 2, t);
    }

    const QRect nameBox(QPoint(2, 92), QPoint(67, 109));
    raisedFrame(painter, box, nameBox);
    GUT_DrawText::DrawCenteredTextWithElipsis(*style, *painter, nameBox, box->palette(), true,
                                              m_element->m_name.ToQString());
}

// ---------------------------------------------------------------- the strip

DS_SLTListBox::DS_SLTListBox(QWidget* parent) : UI_DragListBox(parent, "SLTListBox")
{
    setObjectName(QStringLiteral("SLTListBox"));
    m_timer = new QTimer(this);
    // The strip has no selection; the menu commands find their tile through the control's context
    // index instead.
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setItemDelegate(new TileDelegate(this));
    CM_GlobalColorEditorObservable.AddObserver(this);
    // A level type that has not been registered has a null pointer and is skipped, so its drags
    // are not accepted.
    for (const DD_DragObjectType* type :
         {DD_DragVectorLevelDescriptor::s_pObjectType, DD_DragBitmapLevelDescriptor::s_pObjectType})
        if (type)
            AddSupportedObject(*type);
    viewport()->setAcceptDrops(true);
    m_component = std::make_unique<DD_QtComponent>(viewport());
    ConnectTo(*m_component);
    // Installed after the drop receiver's filter, so it sees the strip's own
    // reordering drags first.
    viewport()->installEventFilter(this);
    // Loaded before any tile exists, since tiles keep pointers to these members.
    m_overlay = QPixmap::fromImage(RM_RenderResource::RM_LoadImage(UT_String("icons/DopeSheetLib/slt_overlay.png")));
    m_underlay =
        QPixmap::fromImage(RM_RenderResource::RM_LoadImage(UT_String("icons/DopeSheetLib/slt_underlay.png")));
    GUT_ActionTargetList::GetInstance()->RegisterTarget(this);
    // Without an application there are no accelerators and so no menus; the context menu request
    // then does nothing.
    if (MainApplication* app = MainApplication::Instance())
        CreateMenus(*app->GetAccelerators());
    connect(this, &UI_DragListBox::ItemMoved, this, &DS_SLTListBox::OnItemMoved);
    connect(m_timer, &QTimer::timeout, this, &DS_SLTListBox::OnTimer);
}

DS_SLTListBox::~DS_SLTListBox()
{
    // The observers are removed first, so no notification can reach a half destroyed strip.
    CM_GlobalColorEditorObservable.RemoveObserver(this);
    if (m_project)
        m_project->GetDopeSheetNotifProxy()->RemoveObserver(this);
    m_timer->stop();
    // Tiles go before the pictures they point at.
    clear();
    // The viewport belongs to the base class and outlives this part of the object, so it must stop
    // calling the filter here.
    viewport()->removeEventFilter(this);
}

void DS_SLTListBox::SetAnimationSet(CAnimationSetObj* project)
{
    if (project)
        project->GetDopeSheetNotifProxy()->AddObserver(this);
    else if (m_project)
        m_project->GetDopeSheetNotifProxy()->RemoveObserver(this);
    m_project = project;
    StopTimer();
}

DS_SLTListBoxItem* DS_SLTListBox::Tile(int index) const { return dynamic_cast<DS_SLTListBoxItem*>(item(index)); }

// The strip's background in COLORREF form, handed to the control when an element is made. It
// follows the current colour group, so it can differ between an active and an inactive window.
unsigned long DS_SLTListBox::BaseColour() const
{
    return QColorToCOLORREF(palette().color(palette().currentColorGroup(), QPalette::Base));
}

void DS_SLTListBox::appendTile(DS_StaticLightTableElement* element)
{
    // The list takes ownership of the new tile; the element stays with the control.
    addItem(new DS_SLTListBoxItem(element, m_overlay, m_underlay));
}

// takeItem gives the tile back to the caller, so it must be deleted here. A bad index yields null,
// which delete ignores.
void DS_SLTListBox::removeTile(int index) { delete takeItem(index); }

void DS_SLTListBox::fullRepaint() { viewport()->update(); }

void DS_SLTListBox::AddDrawing(const AS_DrawingKey& key)
{
    if (!m_control)
        return;
    // A null element means the control added nothing, and no tile is made for it.
    if (DS_StaticLightTableElement* element = m_control->Add_Element(key, BaseColour()))
        appendTile(element);
}

// Adds every drawing in the sheet's selection, level by level, and returns whether the selection
// held a drawing at all. A private iterator made from the global cursor does the walking, so the
// user's cursor stays put.
bool DS_SLTListBox::OnAddDopeSheetSelection()
{
    AS_DopeSheetCellIterator it(AS_GlobalCellIteratorObservable);
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    bool found = false;
    if (m_control && scene && it.TopLeft()) {
        const unsigned long colour = BaseColour();
        do {
            do {
                AS_DopeSheetDrawingObj* drawing = it.GetDrawing();
                // In a do loop, continue jumps to the condition, so an empty cell still moves on
                // to the next drawing.
                if (!drawing)
                    continue;
                // Set before the control is asked, so a selection whose drawings are all turned
                // down by the control still counts as found and starts the timer.
                found = true;
                // The empty id, as the document's drawing notifications carry it.
                const AS_DrawingKey key(scene->GetDopeSheetId(), it.GetCommonLevelId(), drawing->GetDrawingId(),
                                        UT_Id(-1));
                if (DS_StaticLightTableElement* element = m_control->Add_Element(
                        drawing, key, it.GetCellName(), colour, project->GetCurrentPaletteList(), true))
                    appendTile(element);
            } while (it.NextDrawing());
        } while (it.NextTopLevel());
    }
    if (found)
        m_timer->start(kPollMs);
    return found;
}

void DS_SLTListBox::RemoveDrawingInDopesheet(const AS_DopeSheetId& scene)
{
    // Runs backwards, because removing a tile shifts those after it. With matches at 1 and 3,
    // taking out 3 first leaves 1 where it was.
    for (int i = count() - 1; i >= 0; --i) {
        DS_SLTListBoxItem* tile = Tile(i);
        if (!tile || !tile->GetElement() || tile->GetElement()->m_key.GetDopeSheetId() != scene)
            continue;
        // A copy, because the element that holds the key is gone once the control has removed it.
        const AS_DrawingKey key = tile->GetElement()->m_key;
        if (m_control && m_control->Remove_Element(key))
            removeTile(i);
    }
    StopTimer();
}

void DS_SLTListBox::RemoveDrawingInLevel(const AS_CommonLevelId& level)
{
    // Backwards for the same reason as in the scene version above.
    for (int i = count() - 1; i >= 0; --i) {
        DS_SLTListBoxItem* tile = Tile(i);
        if (!tile || !tile->GetElement() || tile->GetElement()->m_key.GetCommonLevelId() != level)
            continue;
        const AS_DrawingKey key = tile->GetElement()->m_key;
        if (m_control && m_control->Remove_Element(key))
            removeTile(i);
    }
    StopTimer();
}

// Takes the key by value, so it stays valid even if the caller passed the one stored in the
// element being removed. It stops at the first match, as a drawing is expected to have one tile.
void DS_SLTListBox::Remove_OneElement(AS_DrawingKey key)
{
    for (int i = 0; i < count(); ++i) {
        DS_SLTListBoxItem* tile = Tile(i);
        if (!tile || !tile->GetElement() || tile->GetElement()->m_key != key)
            continue;
        // The tile points at the element: it goes first.
        if (m_control && m_control->Find(key)) {
            removeTile(i);
            m_control->Remove_Element(key);
        }
        return;
    }
}

// Refreshes the tile of a changed drawing twice: at once, and again when control is back in the
// event loop. A key without a tile does nothing, so it can be called for any drawing in the
// document.
void DS_SLTListBox::AttachDetachDrawing(AS_DrawingKey key)
{
    for (int i = 0; i < count(); ++i) {
        DS_SLTListBoxItem* tile = Tile(i);
        if (!tile || !tile->GetElement() || tile->GetElement()->m_key != key)
            continue;
        if (m_control) {
            // The palette list comes from the drawing's own scene, which need not be the current
            // one. A missing scene gives a null list.
            CDopeSheetObj* scene = DS_StaticLightTableControl::SceneOf(key);
            m_control->AttachDetach_Drawing(tile->GetElement(), scene ? scene->GetPalList() : nullptr);
        }
        fullRepaint();
        // A drawing is cleared or replaced right after the notification: the
        // picture is made again once that change is through, so the tile
        // does not keep showing what the drawing was.
        QTimer::singleShot(0, this, [this, key] {
            DS_StaticLightTableElement* element = m_control ? m_control->Find(key) : nullptr;
            if (!element)
                return;
            CDopeSheetObj* scene = DS_StaticLightTableControl::SceneOf(key);
            m_control->AttachDetach_Drawing(element, scene ? scene->GetPalList() : nullptr);
            fullRepaint();
        });
        return;
    }
}

void DS_SLTListBox::RenameDrawing(AS_DrawingKey key, const UT_String& name)
{
    for (int i = 0; i < count(); ++i) {
        DS_SLTListBoxItem* tile = Tile(i);
        if (!tile || !tile->GetElement() || tile->GetElement()->m_key != key)
            continue;
        tile->GetElement()->m_name = name;
        fullRepaint();
        return;
    }
}

void DS_SLTListBox::StopTimer()
{
    // Despite being called after many kinds of removal, it has an effect just when the strip is
    // empty; while tiles remain the polling goes on.
    if (count() == 0)
        m_timer->stop();
}

// Builds the two context menus from the menu file and may be called again, for instance with other
// accelerators. The old menus are deleted and the pointers cleared first, so a failed load leaves
// null pointers, not dangling ones.
void DS_SLTListBox::CreateMenus(const UI_Accelerators& registry)
{
    delete m_menuAll;
    delete m_menuElement;
    m_menuAll = m_menuElement = m_lastMenu = nullptr;
    std::map<UT_String, RM_GuiResource::tMenuBarElem> loaded;
    try {
        RM_GuiResource::RM_LoadMenus(UT_String("dope_sheet_slt_menus.xml"), registry, this, &loaded);
    } catch (const std::exception& e) {
        // A broken menu file leaves the strip without menus, never without the strip.
        qWarning("light-table menus: %s", e.what());
    }
    const auto take = [&](const char* name) -> QMenu* {
        // Menus are stored under their translated titles, so the lookup has to translate the name
        // in the same way.
        const auto found = loaded.find(UT_String(QCoreApplication::translate("Menu", name)));
        if (found == loaded.end())
            return nullptr;
        QMenu* menu = found->second.menu;
        // Taking the entry out of the map saves this menu from the clean-up loop below, which
        // deletes whatever is left.
        loaded.erase(found);
        return menu;
    };
    m_menuAll = take("sltAll");
    m_menuElement = take("sltElement");
    for (auto& [text, elem] : loaded)
        delete elem.menu;
}

// ---------------------------------------------------------------- observers

void DS_SLTListBox::OnUpdateColorEditor(const CM_ColorUpdateData& data)
{
    // The control decides whether the colour concerns one of its elements; unrelated edits cost no
    // repaint.
    if (m_control && m_control->CheckColorUpdate(data.m_colorId))
        fullRepaint();
}

void DS_SLTListBox::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    // Scene and level removals are handled first, whatever category they carry. The category test
    // that follows would otherwise filter them out.
    switch (data.m_kind) {
    // A change of current scene leaves the strip as it is, so it can hold drawings from several
    // scenes.
    case AS_DopeSheetUpdateData::CurrentSceneChanging:
        return;
    case AS_DopeSheetUpdateData::SceneRemoving:
        if (data.m_scene)
            RemoveDrawingInDopesheet(data.m_scene->GetDopeSheetId());
        return;
    case AS_DopeSheetUpdateData::LevelsRemoved:
        for (const AS_CommonLevelId& id : data.m_commonLevelIds)
            RemoveDrawingInLevel(id);
        return;
    default:
        break;
    }
    if (data.m_category != AS_DopeSheetUpdateData::DrawingLevelCategory)
        return;
    switch (data.m_kind) {
    case AS_DopeSheetUpdateData::DrawingRenamed:
        if (data.m_drawing)
            RenameDrawing(data.m_drawingKey, data.m_drawing->GetName());
        break;
    // An added drawing can carry a key the strip already shows, so it is refreshed like a cleared
    // one. Adding to the document does not by itself put a drawing on the light table.
    case AS_DopeSheetUpdateData::DrawingCleared:
    case AS_DopeSheetUpdateData::DrawingAdded:
        AttachDetachDrawing(data.m_drawingKey);
        break;
    // This arrives while the drawing is still being removed, so the tile and element go before the
    // drawing does.
    case AS_DopeSheetUpdateData::DrawingRemoving:
        Remove_OneElement(data.m_drawingKey);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- drops

DD_DropMode DS_SLTListBox::DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor&)
{
    DD_DropMode mode;
    // The link mode is offered while the owning sheet window is the one dragging. Other drags get
    // the default mode, and DropObject refuses them.
    mode.SetLink(m_window && m_window->IsDoDrag());
    m_message = message;
    return mode;
}

DD_DropMode DS_SLTListBox::DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor)
{
    // The answer does not depend on the position, so moving gives the same result as entering.
    return DragEnter(message, descriptor);
}

void DS_SLTListBox::DragLeave() {}

// The dropped payload is not read: the drop takes the sheet's current selection, which is what the
// window is dragging. It reports success even if that selection holds no drawings.
bool DS_SLTListBox::DropObject(const DD_DropMode&, DD_DragObject&)
{
    if (!m_window || !m_window->IsDoDrag())
        return false;
    ++m_drops;
    OnAddDopeSheetSelection();
    return true;
}

// ---------------------------------------------------------------- commands

void DS_SLTListBox::updateHasTiles(GUT_CmdUI* record)
{
    if (record)
        record->SetEnabled(count() > 0);
}

// Works on the tile stored by the last context menu request. The index is -1 after a click beside
// the tiles, and the command then does nothing.
void DS_SLTListBox::OnRemove()
{
    const int i = m_control ? m_control->GetContextIndex() : -1;
    DS_SLTListBoxItem* tile = i >= 0 ? Tile(i) : nullptr;
    if (!tile || !tile->GetElement())
        return;
    // The key is copied before the tile is deleted, as the control needs it afterwards to find the
    // element.
    const AS_DrawingKey key = tile->GetElement()->m_key;
    removeTile(i);
    m_control->Remove_Element(key);
    StopTimer();
}
void DS_SLTListBox::OnUpdateRemove(GUT_CmdUI* record) { updateHasTiles(record); }

void DS_SLTListBox::OnRemoveAll()
{
    // The tiles go before the control drops the elements they point at.
    clear();
    if (m_control)
        m_control->RemoveAll();
    StopTimer();
}
void DS_SLTListBox::OnUpdateRemoveAll(GUT_CmdUI* record) { updateHasTiles(record); }

void DS_SLTListBox::OnUnderLayAll()
{
    // False puts all elements in the underlay; the overlay command passes true to the same method.
    if (m_control)
        m_control->OverUnderLayAll(false);
    fullRepaint();
}
void DS_SLTListBox::OnUpdateUnderLayAll(GUT_CmdUI* record) { updateHasTiles(record); }

void DS_SLTListBox::OnOverLayAll()
{
    if (m_control)
        m_control->OverUnderLayAll(true);
    fullRepaint();
}
void DS_SLTListBox::OnUpdateOverLayAll(GUT_CmdUI* record) { updateHasTiles(record); }

void DS_SLTListBox::OnShowAll()
{
    if (m_control)
        m_control->ShowHideAll(true);
    fullRepaint();
}
void DS_SLTListBox::OnUpdateShowAll(GUT_CmdUI* record) { updateHasTiles(record); }

void DS_SLTListBox::OnHideAll()
{
    if (m_control)
        m_control->ShowHideAll(false);
    fullRepaint();
}
void DS_SLTListBox::OnUpdateHideAll(GUT_CmdUI* record) { updateHasTiles(record); }

void DS_SLTListBox::OnShowHideElement()
{
    const int i = m_control ? m_control->GetContextIndex() : -1;
    DS_SLTListBoxItem* tile = i >= 0 ? Tile(i) : nullptr;
    if (!tile || !tile->GetElement())
        return;
    // A non-null tile implies a control here, because the index stays -1 without one.
    m_control->ShowHideCurrent(tile->GetElement()->m_key);
    fullRepaint();
}
void DS_SLTListBox::OnUpdateShowHideElement(GUT_CmdUI* record) { updateHasTiles(record); }

void DS_SLTListBox::OnHideAllOthers()
{
    const int i = m_control ? m_control->GetContextIndex() : -1;
    DS_SLTListBoxItem* tile = i >= 0 ? Tile(i) : nullptr;
    if (!tile || !tile->GetElement())
        return;
    m_control->HideAllOthers(tile->GetElement()->m_key);
    fullRepaint();
}
void DS_SLTListBox::OnUpdateHideAllOthers(GUT_CmdUI* record) { updateHasTiles(record); }

// ---------------------------------------------------------------- gestures

void DS_SLTListBox::OnTimer()
{
    // The timer polls for drawings that changed without a notification handled above, and repaints
    // when the control reports one.
    if (count() > 0 && m_control && m_control->CheckDrawingUpdate())
        fullRepaint();
}

void DS_SLTListBox::OnItemMoved(int from, int to) { MoveItem(from, to); }

// Turns a left click into a toggle of visibility or layer, depending on the zone hit.
void DS_SLTListBox::OnClicked(int button, QListWidgetItem* item, const QPoint& global)
{
    auto* tile = dynamic_cast<DS_SLTListBoxItem*>(item);
    if (button != Qt::LeftButton || !tile || !tile->GetElement())
        return;
    // Brings the global point into the tile's own coordinates. For a tile whose corner is at 140,0
    // in the viewport, a click at 180,10 becomes 40,10 and falls in the layer zone.
    const QPoint local = viewport()->mapFromGlobal(global) - visualItemRect(tile).topLeft();
    DS_StaticLightTableElement* element = tile->GetElement();
    if (tile->OnVisiblityPixmap(local))
        element->m_visible = !element->m_visible;
    else if (tile->OnOverlayPixmap(local))
        element->m_layer = element->m_layer == DS_StaticLightTableElement::kOverlay
                               ? DS_StaticLightTableElement::kUnderlay
                               : DS_StaticLightTableElement::kOverlay;
    else
        return;
    // The element was changed directly, without the control knowing, so the canvas has to be told.
    // Clicks on the picture or name have returned before this.
    if (m_control)
        m_control->Refresh_Canvas();
    viewport()->update(visualItemRect(tile));
}

void DS_SLTListBox::OnContextMenuRequested(QListWidgetItem* item, const QPoint& global)
{
    // The whole feature can be switched off in the settings.
    if (!UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::DopeSheetContextMenus))
        return;
    QMenu* menu = nullptr;
    const int index = item ? row(item) : -1;
    if (index >= 0) {
        // Stored before the menu opens, because popup returns at once and the chosen command reads
        // the index later.
        if (m_control)
            m_control->SetContextIndex(index);
        menu = m_menuElement;
    } else {
        // Clears the index left by an earlier menu, so a command for one tile cannot act on that
        // old tile.
        if (m_control)
            m_control->SetContextIndex(-1);
        menu = m_menuAll;
    }
    if (!menu)
        return;
    m_lastMenu = menu;
    menu->popup(global);
}

void DS_SLTListBox::mousePressEvent(QMouseEvent* e)
{
    // Remembers where the press began; a click counts if the release is over the same tile.
    m_pressed = itemAt(e->position().toPoint());
    UI_DragListBox::mousePressEvent(e);
}

void DS_SLTListBox::mouseReleaseEvent(QMouseEvent* e)
{
    UI_DragListBox::mouseReleaseEvent(e);
    // The pointer is cleared before the click is handled, so it does not survive this press. It is
    // compared and not dereferenced.
    QListWidgetItem* pressed = m_pressed;
    m_pressed = nullptr;
    QListWidgetItem* over = itemAt(e->position().toPoint());
    if (over && over == pressed)
        OnClicked(static_cast<int>(e->button()), over, e->globalPosition().toPoint());
}

void DS_SLTListBox::contextMenuEvent(QContextMenuEvent* e)
{
    // itemAt expects viewport coordinates, hence the mapping from the global position. Null means
    // the click fell beside the tiles.
    OnContextMenuRequested(itemAt(viewport()->mapFromGlobal(e->globalPos())), e->globalPos());
    e->accept();
}

// Sorts drag events on the viewport between the list's own reordering and the drop receiver.
// Returning true ends the event here, which is why the list's handlers are called by hand;
// returning false lets it go on to the receiver's filter.
bool DS_SLTListBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != viewport())
        return UI_DragListBox::eventFilter(watched, event);
    // Tiles dragged within the strip are the list's own business; the drop
    // receiver only sees drags of the document's payloads.
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        // Decided once on entry and kept in m_ownDrag for the moves that follow, until the drag
        // leaves or drops.
        m_ownDrag = UI_DragListBox::DragObject::canDecode(e->mimeData());
        if (m_ownDrag)
            dragEnterEvent(e);
        return m_ownDrag;
    }
    case QEvent::DragMove:
        if (m_ownDrag)
            dragMoveEvent(static_cast<QDragMoveEvent*>(event));
        return m_ownDrag;
    case QEvent::DragLeave:
        if (m_ownDrag) {
            // Reset before the handler runs, so the next drag starts fresh whatever the handler
            // does.
            m_ownDrag = false;
            dragLeaveEvent(static_cast<QDragLeaveEvent*>(event));
            return true;
        }
        return false;
    case QEvent::Drop:
        if (m_ownDrag) {
            m_ownDrag = false;
            dropEvent(static_cast<QDropEvent*>(event));
            return true;
        }
        return false;
    default:
        return UI_DragListBox::eventFilter(watched, event);
    }
}
