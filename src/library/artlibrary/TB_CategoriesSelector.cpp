/*
 * Shows libraries as a row of covers around the selected one and carries out the commands on them.
 * A cover is a button that holds an item id; the node behind it is looked up in the shared item
 * collection. A new selection goes through setSelected, which lays out the row, updates the label,
 * tells the list what to show and emits the caption. Dragging a template over a cover previews it
 * as thumbnail, and dropping it stores the choice in the library. Commands that discard a root
 * first leave a template scene and remove the cover.
 */
#include "library/artlibrary/TB_CategoriesSelector.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/settings/UT_SkinsManager.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/project/CDopeSheetObj.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_SaveLog.h"
#include "document/templates/TB_CatalogRootNode.h"
#include "document/templates/TB_TemplateKinds.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "library/artlibrary/TB_LibraryFiles.h"
#include "library/browser/TB_RightListCtrl.h"
#include "library/commands/TB_Commands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

using Gui = UT_Config<GUT_ConfigGUI>;

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("TB_CategoriesSelector", text)); }

// Chooses between two looks: a book picture with the thumbnail drawn into a window of it, or the
// bare thumbnail scaled to a height of 50. The setting is read on each call, but the strip takes
// its height and its empty cover from the value found at construction.
bool BookCovers() { return Gui::GetConfig(GUT_ConfigGUI::LibraryCatalogPictures); }

QRect ThumbnailWindow()
{
    return QRect(Gui::GetConfig(GUT_ConfigGUI::CatalogThumbnailLeft), Gui::GetConfig(GUT_ConfigGUI::CatalogThumbnailTop),
                 Gui::GetConfig(GUT_ConfigGUI::CatalogThumbnailWidth),
                 Gui::GetConfig(GUT_ConfigGUI::CatalogThumbnailHeight));
}

// Gives a null pixmap when there is no root, no folder or no such file, and also when the picture
// can't be read. Callers go on to their next source on null.
QPixmap FileInFolder(TB_CatalogRootNode* root, const char* name)
{
    PL_FileSpec folder;
    if (!root || !root->GetTemplateFolder(folder))
        return {};
    const PL_FileSpec file = TB_SafeFileName::InFolder(folder, UT_String(name));
    if (!file.IsValid() || !file.IsFile())
        return {};
    return QPixmap(file.GetFilePath().ToQString());
}

// Null for a null node and for a catalog, so a library's children can be passed in without a test.
TB_TemplateNode* AsTemplate(TB_Node* node)
{
    if (!node || node->GetFileType() != TB_Node::kTemplateFile)
        return nullptr;
    return dynamic_cast<TB_TemplateNode*>(node);
}

} // namespace

// ---- geometry ----

std::vector<TB_CoverPlace> TB_LayoutCovers(const std::vector<int>& widths, int selected, int stripWidth,
                                           int halfCover, int limit)
{
    // The result starts with the selected cover, goes on to its right and then to its left. An
    // empty row or an index out of range, such as -1 for no selection, gives no places.
    std::vector<TB_CoverPlace> places;
    const int n = int(widths.size());
    if (n == 0 || selected < 0 || selected >= n)
        return places;
    // k is the number of covers to the left. Up to the limit the row has two ends and these are
    // the covers before the selected one. Above it the row becomes a ring with half of the covers
    // on each side: with 7 covers, limit 5 and cover 0 selected, k is 3, the right side shows 0,
    // 1, 2, 3 and the left side 6, 5, 4.
    const int k = n > limit ? n / 2 : selected;
    const int start = stripWidth / 2 - halfCover;
    int x = start;
    for (int d = 0; k + d < n; ++d) {
        const int index = (selected + d) % n;
        // Each step away from the centre shrinks and fades a cover: at distance 2 the scale is
        // 0.7225 and the opacity 0.3025.
        const double scale = std::min(1.0, std::pow(0.85, d));
        const double opacity = std::min(1.0, std::pow(0.55, d));
        places.push_back({index, scale, opacity, QPoint(x, 5)});
        // The position moves on after placing, by the shrunken width. With a strip of 400, a half
        // cover of 50 and widths of 100, the covers start at 150, 250 and 335.
        x += int(widths[size_t(index)] * scale);
    }
    x = start;
    for (int d = 1; d <= k; ++d) {
        // The remainder is made non-negative, since in C++ (0 - 1) % 7 is -1; adding 7 and taking
        // the remainder again gives 6.
        const int index = ((selected - d) % n + n) % n;
        const double scale = std::min(1.0, std::pow(0.85, d));
        const double opacity = std::min(1.0, std::pow(0.55, d));
        // Here the position moves before placing, because a place is a left edge. The 5 is a gap,
        // found on this side alone: in the example above the first cover on the left starts at 150
        // - 90 = 60.
        x -= int(widths[size_t(index)] * scale + 5);
        places.push_back({index, scale, opacity, QPoint(x, 5)});
    }
    return places;
}

TB_CoverPaint TB_PaintCover(double scale, double opacity, bool hovered, bool pressed, QSize size)
{
    TB_CoverPaint paint{scale, opacity, {}};
    // Hovering and pressing each take 0.04 off the scale, so both together take 0.08, and either
    // one makes a faded cover opaque.
    if (hovered) {
        paint.scale -= 0.04;
        paint.opacity = 1.0;
    }
    if (pressed) {
        paint.scale -= 0.04;
        paint.opacity = 1.0;
    }
    // The offset is half of the size that the scale takes away: a 100 by 100 cover hovered at
    // scale 1 is painted at 0.96 with an offset of 2, 2.
    paint.at = QPoint(int(size.width() * (1 - paint.scale) * 0.5), int(size.height() * (1 - paint.scale) * 0.5));
    return paint;
}

QRect TB_ThumbnailSource(QSize window, QSize thumbnail)
{
    // Also keeps zero sizes out of the divisions below.
    if (window.isEmpty() || thumbnail.isEmpty())
        return {};
    // Whole-number quotients, as the product always compared them.
    if (window.width() / window.height() > thumbnail.width() / thumbnail.height()) {
        // The window is wider in shape, so the full width is used and a middle band is cut out. A
        // 100 by 40 window (quotient 2) and an 80 by 60 thumbnail (quotient 1) give a band of 40 *
        // 80 / 100 = 32, starting at 14.
        const int band = window.height() * thumbnail.width() / window.width();
        return QRect(0, (thumbnail.height() - band) / 2, thumbnail.width(), band);
    }
    // Otherwise the full height is used with a centred column. A 100 by 60 window and a 90 by 50
    // thumbnail both have quotient 1, which gives a column 83 wide starting at 3.
    const int column = window.width() * thumbnail.height() / window.height();
    return QRect((thumbnail.width() - column) / 2, 0, column, thumbnail.height());
}

QPixmap TB_MergeThumbnail(const QPixmap& book, const QPixmap& thumbnail, const QRect& window)
{
    // A null book gives a null result, and a null thumbnail gives the plain book.
    QPixmap merged = book.copy();
    if (merged.isNull() || thumbnail.isNull())
        return merged;
    QPainter painter(&merged);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(QRectF(window), thumbnail, QRectF(TB_ThumbnailSource(window.size(), thumbnail.size())));
    // A default pen and no brush, so that the rectangle frames the thumbnail without filling over
    // it.
    painter.setPen(QPen());
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(window);
    return merged;
}

// ---- one cover ----

TB_CategoriesSelectorItem::TB_CategoriesSelectorItem(const TB_ItemId& id, TB_CategoriesSelector* selector)
    : QAbstractButton(selector), m_id(id), m_selector(selector)
{
    m_drag.lastSeen = UT_Id();
    if (BookCovers()) {
        // The size comes from the picture, as the layout reads the width of each cover.
        m_pixmap = selector->EmptyCover();
        resize(m_pixmap.size());
    } else {
        resize(50, 50);
    }
    if (DD_DragTemplateFileDescriptor::s_pObjectType)
        AddSupportedObject(*DD_DragTemplateFileDescriptor::s_pObjectType);
    setAcceptDrops(true);
    ConnectTo(DD_QtComponent(this));
}

TB_CategoriesSelectorItem::~TB_CategoriesSelectorItem() = default;

// A null picture changes nothing, so a failed lookup can't wipe a cover. Any other marks the cover
// as having one, after which UpdateThumbnailof leaves it alone until ResetThumbnail.
void TB_CategoriesSelectorItem::setPixmap(const QPixmap& picture)
{
    if (picture.isNull())
        return;
    m_pixmap = picture;
    m_hasCover = true;
    resize(picture.size());
    update();
}

// Makes the cover open to a new picture but doesn't look for one: callers follow up with
// UpdateThumbnailof. Without book covers the old pixmap stays on show until another replaces it.
void TB_CategoriesSelectorItem::ResetThumbnail()
{
    if (BookCovers()) {
        m_pixmap = m_selector->EmptyCover();
        resize(m_pixmap.size());
    }
    m_hasCover = false;
    update();
}

TB_CoverPaint TB_CategoriesSelectorItem::PaintState() const
{
    return TB_PaintCover(m_scale, m_opacity, m_hovered, m_pressed, size());
}

void TB_CategoriesSelectorItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const TB_CoverPaint paint = PaintState();
    painter.scale(paint.scale, paint.scale);
    painter.setOpacity(paint.opacity);
    painter.drawPixmap(paint.at, m_pixmap);
}

void TB_CategoriesSelectorItem::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    QAbstractButton::mousePressEvent(event);
    update();
}

void TB_CategoriesSelectorItem::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the base class call, which may emit clicked and so select and lay out this
    // cover.
    m_pressed = false;
    QAbstractButton::mouseReleaseEvent(event);
    update();
}

void TB_CategoriesSelectorItem::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    QAbstractButton::enterEvent(event);
    update();
}

void TB_CategoriesSelectorItem::leaveEvent(QEvent* event)
{
    m_hovered = false;
    QAbstractButton::leaveEvent(event);
    update();
}

DD_DropMode TB_CategoriesSelectorItem::DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor&)
{
    // DragOver comes here too, so the verdict is remembered per source id and the library is
    // searched again just when the id changes. UpdateThumbnailWith also shows the dragged template
    // on the cover when it accepts.
    if (!(message.m_sourceId == m_drag.lastSeen)) {
        m_drag.lastSeen = message.m_sourceId;
        m_drag.accepted = m_selector->UpdateThumbnailWith(this, message.m_sourceId);
    }
    DD_DropMode mode;
    // A drop here can only be a copy: the template stays where it is and merely becomes the
    // library's picture.
    mode.SetCopy(m_drag.accepted);
    mode.SetMove(false);
    mode.SetLink(false);
    return mode;
}

DD_DropMode TB_CategoriesSelectorItem::DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor)
{
    return DragEnter(message, descriptor);
}

void TB_CategoriesSelectorItem::DragLeave()
{
    // A fresh id: the next entry is looked at anew, whatever it carries.
    m_drag.lastSeen = UT_Id();
    // An accepted drag has put its preview on the cover. The reset must come first, because
    // UpdateThumbnailof skips a cover that already has a picture.
    if (m_drag.accepted) {
        m_drag.accepted = false;
        ResetThumbnail();
        m_selector->UpdateThumbnailof(this);
    }
}

bool TB_CategoriesSelectorItem::DropObject(const DD_DropMode&, DD_DragObject&)
{
    // Uses the remembered id, so it has to run before the id is replaced below.
    if (m_drag.accepted)
        m_selector->ResetThumbnailWith(this, m_drag.lastSeen);
    m_drag.accepted = false;
    m_drag.lastSeen = UT_Id();
    return true;
}

// ---- the strip ----

TB_CategoriesSelector::TB_CategoriesSelector(TB_ItemCol& items, QWidget* parent) : QWidget(parent), m_items(items)
{
    setObjectName(QStringLiteral("Template Browser Left Tree Ctrl"));
    setAccessibleName(Tr("Libraries").ToQString());
    if (BookCovers()) {
        m_empty = UT_SkinsManager::GetInstance()->LoadPixmap(UT_String("templateBrowser/emptyCatalog.png"));
        // Covers are placed 5 below the top edge, which leaves 5 free under an empty cover too.
        setFixedHeight(m_empty.height() + 10);
    } else {
        setFixedHeight(50);
    }
    m_label = new QLabel(this);
    m_label->hide();
    // The library window's tree answers to the same name: the strip takes
    // the named commands only while no other pane does, and never takes the
    // name from it.
    GUT_ActionTargetList* targets = GUT_ActionTargetList::GetInstance();
    if (!targets->IsRegistred(this)) {
        targets->RegisterTarget(this);
        m_registered = true;
    }
}

TB_CategoriesSelector::~TB_CategoriesSelector()
{
    if (m_registered) {
        GUT_ActionTargetList* targets = GUT_ActionTargetList::GetInstance();
        // The list would drop the name at destruction, whoever holds it now.
        disconnect(this, &QObject::destroyed, targets, nullptr);
        // The present holder of the name is looked up before this strip unregisters and is
        // registered again afterwards if it is another object, so it keeps receiving the named
        // commands.
        const QByteArray name = objectName().toUtf8();
        GUT_ActionTarget named(name.constData());
        targets->ResolveTarget(named);
        QObject* holder = named.GetObject();
        targets->UnregisterTarget(this);
        if (holder && holder != this)
            targets->RegisterTarget(holder);
    }
    m_selected = nullptr;
    // The covers are removed here because each still has an element in m_items, which belongs to
    // the owner of the strip and must outlive it.
    ClearCovers();
}

TB_CategoriesSelectorItem* TB_CategoriesSelector::Cover(int index) const
{
    // Null for an index out of range. Cover(CoverCount() - 1) therefore also works on an empty
    // strip, where AddCover takes null to mean the end.
    return index >= 0 && index < CoverCount() ? m_covers[size_t(index)].cover.get() : nullptr;
}

// Gives -1 when nothing is selected. The index is searched for each time, so it stays right when
// covers are inserted or removed.
int TB_CategoriesSelector::SelectedIndex() const
{
    for (int i = 0; i < CoverCount(); ++i)
        if (m_covers[size_t(i)].cover.get() == m_selected)
            return m_selected ? i : -1;
    return -1;
}

// Takes the id of a node, not an item id; the cover holds the latter, and the element stored under
// it gives the former.
TB_CategoriesSelectorItem* TB_CategoriesSelector::CoverOf(const UT_Id& nodeId) const
{
    for (const Item& item : m_covers)
        if (m_items.At(item.cover->GetItemId()).GetGuid() == nodeId)
            return item.cover.get();
    return nullptr;
}

// The reference points into the item collection, or to a shared empty element when nothing is
// selected. Copy the element before any step that may remove its cover.
const TB_ItemElem& TB_CategoriesSelector::SelectedElement() const
{
    return m_selected ? m_items.At(m_selected->GetItemId()) : sg_emptyElem;
}

TB_CatalogRootNode* TB_CategoriesSelector::SelectedRoot() const
{
    return dynamic_cast<TB_CatalogRootNode*>(SelectedElement().GetNode());
}

UT_Id TB_CategoriesSelector::GetSelectedItemId() const
{
    return m_selected ? m_items.At(m_selected->GetItemId()).GetGuid() : UT_Id(0);
}

UT_UndoRedoManager* TB_CategoriesSelector::Undo() const
{
    return m_project ? m_project->GetUndoRedoManager() : nullptr;
}

// Drops the whole undo history of the project. It is called before a library's root is deleted,
// and before a reload that finds changes.
void TB_CategoriesSelector::ClearUndo()
{
    if (UT_UndoRedoManager* undo = Undo())
        undo->ClearAll();
}

// ---- covers ----

TB_CategoriesSelectorItem* TB_CategoriesSelector::AddCover(const TB_ItemElem& element, TB_CategoriesSelectorItem* after)
{
    // The element is stored first, because the cover is built around its id. A null or unknown
    // neighbour puts the cover at the end of the strip.
    const TB_ItemId id = m_items.Add(element);
    auto cover = std::make_unique<TB_CategoriesSelectorItem>(id, this);
    TB_CategoriesSelectorItem* raw = cover.get();
    connect(raw, &QAbstractButton::clicked, this, &TB_CategoriesSelector::OnCatalogClicked);
    auto at = m_covers.end();
    for (auto it = m_covers.begin(); after && it != m_covers.end(); ++it)
        if (it->cover.get() == after) {
            at = it + 1;
            break;
        }
    m_covers.insert(at, Item{std::move(cover)});
    // Lets SelectNode get from a node's element back to its cover.
    if (TB_ItemElem* stored = m_items.Get(id))
        stored->SetTreeItem(raw);
    if (element.GetNode())
        raw->setAccessibleName(element.GetNode()->GetName().ToQString());
    UpdateThumbnailof(raw);
    // Qt keeps a child hidden when it is created after its parent was shown, so it needs an
    // explicit show.
    raw->show();
    // The new cover shifts its neighbours, so the row is laid out again. With nothing selected
    // this waits for the next selection.
    if (m_selected)
        ScrollTo(SelectedIndex());
    return raw;
}

TB_CategoriesSelectorItem* TB_CategoriesSelector::AddRootCatalog(TB_CatalogRootNode* root,
                                                                 TB_CategoriesSelectorItem* after)
{
    return root ? AddCover(TB_ItemElem(root), after) : nullptr;
}

void TB_CategoriesSelector::RemoveCover(TB_CategoriesSelectorItem* cover)
{
    // Taken before the cover is erased, as it tells which neighbour to select afterwards.
    const int at = SelectedIndex();
    const auto it = std::find_if(m_covers.begin(), m_covers.end(),
                                 [cover](const Item& item) { return item.cover.get() == cover; });
    if (it == m_covers.end())
        return;
    std::unique_ptr<TB_CategoriesSelectorItem> gone = std::move(it->cover);
    m_covers.erase(it);
    // Silences the cover before it is destroyed.
    gone->disconnect();
    // Copied, because the element is removed after the cover that holds the id has been destroyed.
    const TB_ItemId id = gone->GetItemId();
    if (m_selected == gone.get())
        m_selected = nullptr;
    gone.reset();
    m_items.RemoveItem(id);
    // Cleared in any case, so that setSelected can't return early and the label and the list are
    // updated.
    m_selected = nullptr;
    if (m_covers.empty()) {
        UpdateSelectionLabel();
        return;
    }
    // The old index is used again: removing the selected B from A, B, C selects C at index 1, and
    // removing the selected C clamps 2 to 1 and selects B. With no selection before, -1 is clamped
    // to the first cover.
    setSelected(Cover(std::clamp(at, 0, CoverCount() - 1)));
}

// Removes covers and their elements without selecting a neighbour or telling the list; callers
// that need this do it themselves.
void TB_CategoriesSelector::ClearCovers()
{
    while (!m_covers.empty()) {
        std::unique_ptr<TB_CategoriesSelectorItem> gone = std::move(m_covers.back().cover);
        m_covers.pop_back();
        gone->disconnect();
        m_items.RemoveItem(gone->GetItemId());
    }
    m_selected = nullptr;
}

void TB_CategoriesSelector::CrtlSyncToRootNodes()
{
    // A second connection starts from an empty strip, never doubling covers.
    ClearCovers();
    // Nothing is selected while the covers are added, so the row is laid out once, by the
    // selection that follows.
    if (TB_TemplateMgr* manager = TB_TemplateMgr::GetInstance())
        for (TB_CatalogRootNode* root : manager->GetRootList())
            if (root)
                AddCover(TB_ItemElem(root), Cover(CoverCount() - 1));
    setSelectedItemNdx(0);
}

bool TB_CategoriesSelector::InsertTBItem(TB_Node* node, const UT_Id& parentId)
{
    // The new cover goes directly after the parent's. False tells the caller that the strip took
    // no item.
    TB_CategoriesSelectorItem* parent = CoverOf(parentId);
    // Only catalogs get covers: an item moved into a library is no library.
    if (!parent || !node || !node->IsCatalog())
        return false;
    AddCover(TB_ItemElem(node), parent);
    return true;
}

bool TB_CategoriesSelector::RemoveTBItem(TB_Node*, const UT_Id& id)
{
    TB_CategoriesSelectorItem* cover = CoverOf(id);
    if (!cover)
        return false;
    RemoveCover(cover);
    return true;
}

void TB_CategoriesSelector::SetParentNameAndSort(TB_Node*, const UT_Id& id)
{
    TB_CategoriesSelectorItem* cover = CoverOf(id);
    if (!cover)
        return;
    emit ChangeParentName(Caption(m_items.At(cover->GetItemId())));
    cover->update();
}

void TB_CategoriesSelector::RefreshForAdd(const UT_Id& parentId, TB_Node*)
{
    // A cover's picture can come from the first child of its library, so adding or removing a
    // child makes the strip choose again. The node itself isn't used, which is why
    // RefreshForRemove can pass null.
    for (const Item& item : m_covers)
        if (m_items.At(item.cover->GetItemId()).GetGuid() == parentId) {
            item.cover->ResetThumbnail();
            UpdateThumbnailof(item.cover.get());
        }
}

void TB_CategoriesSelector::RefreshForRemove(const UT_Id& parentId, const UT_Id&)
{
    RefreshForAdd(parentId, nullptr);
}

// ---- pictures ----

QPixmap TB_CategoriesSelector::BookPicture(TB_CatalogRootNode* root) const
{
    // Null without book covers; Merged ignores the book then. Otherwise a library without a
    // readable book picture gets the empty cover.
    if (!BookCovers())
        return {};
    const QPixmap book = FileInFolder(root, "book.png");
    return book.isNull() ? m_empty : book;
}

QPixmap TB_CategoriesSelector::Merged(const QPixmap& book, const QPixmap& thumbnail) const
{
    if (BookCovers())
        return TB_MergeThumbnail(book, thumbnail, ThumbnailWindow());
    // The aspect ratio is kept, so covers differ in width: a 200 by 100 thumbnail becomes 100 by
    // 50.
    return thumbnail.scaledToHeight(50, Qt::FastTransformation);
}

QPixmap TB_CategoriesSelector::TemplatePicture(TB_TemplateNode* node) const
{
    // The list supplies the pictures, so until it is linked a template has none.
    if (!node || !m_list)
        return {};
    return m_list->GetItemPixmaps(node);
}

void TB_CategoriesSelector::UpdateThumbnailof(TB_CategoriesSelectorItem* cover)
{
    // Tries three sources in turn and takes the first that yields a picture: the chosen source
    // node, the thumbnail file in the library's folder, and the first child if it is a template.
    // If all fail, the cover stays as it is and remains open to a later try.
    if (!cover || cover->HasCover())
        return;
    auto* root = dynamic_cast<TB_CatalogRootNode*>(m_items.At(cover->GetItemId()).GetNode());
    if (!root)
        return;
    const QPixmap book = BookPicture(root);
    QPixmap thumbnail;
    if (TB_TemplateNode* source = AsTemplate(root->GetThumbnailSource()))
        thumbnail = TemplatePicture(source);
    if (thumbnail.isNull())
        thumbnail = FileInFolder(root, "thumbnail.png");
    if (thumbnail.isNull() && root->Begin() != root->End())
        thumbnail = TemplatePicture(AsTemplate(*root->Begin()));
    if (thumbnail.isNull())
        return;
    cover->setPixmap(Merged(book, thumbnail));
}

bool TB_CategoriesSelector::UpdateThumbnailWith(TB_CategoriesSelectorItem* cover, const UT_Id& nodeId)
{
    // Changes the cover but not the library, so a drag that leaves can be undone by choosing the
    // picture again. A locked library refuses.
    auto* root = cover ? dynamic_cast<TB_CatalogRootNode*>(m_items.At(cover->GetItemId()).GetNode()) : nullptr;
    if (!root || root->IsLocked())
        return false;
    // Only direct children count, so a template from another library or from a nested catalog is
    // refused.
    for (auto it = root->Begin(); it != root->End(); ++it)
        if ((*it)->GetId() == nodeId) {
            TB_TemplateNode* templ = AsTemplate(*it);
            const QPixmap picture = TemplatePicture(templ);
            if (!templ || picture.isNull())
                return false;
            cover->setPixmap(Merged(BookPicture(root), picture));
            return true;
        }
    return false;
}

void TB_CategoriesSelector::ResetThumbnailWith(TB_CategoriesSelectorItem* cover, const UT_Id& nodeId)
{
    auto* root = cover ? dynamic_cast<TB_CatalogRootNode*>(m_items.At(cover->GetItemId()).GetNode()) : nullptr;
    if (!root || root->IsLocked())
        return;
    for (auto it = root->Begin(); it != root->End(); ++it)
        if ((*it)->GetId() == nodeId) {
            // This is what makes the choice last: the source is set on the root first, and
            // UpdateThumbnailof then finds it ahead of the other sources.
            root->SetThumbnailSource(*it);
            cover->ResetThumbnail();
            UpdateThumbnailof(cover);
            return;
        }
}

// ---- selection and layout ----

void TB_CategoriesSelector::ScrollTo(int selectedIndex)
{
    // Real widths are passed in, since covers may differ in size. An index of -1 yields no places
    // and moves nothing.
    std::vector<int> widths;
    for (const Item& item : m_covers)
        widths.push_back(item.cover->width());
    const int half = BookCovers() ? m_empty.width() / 2 : 25;
    for (const TB_CoverPlace& place :
         TB_LayoutCovers(widths, selectedIndex, width(), half, Gui::GetConfig(GUT_ConfigGUI::LibraryCategoryLimit))) {
        TB_CategoriesSelectorItem* cover = Cover(place.index);
        cover->SetScale(place.scale);
        cover->SetOpacity(place.opacity);
        cover->move(place.at);
        cover->update();
    }
}

void TB_CategoriesSelector::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The row is centred in the strip's width, so a new width moves every cover.
    if (m_selected)
        ScrollTo(SelectedIndex());
}

void TB_CategoriesSelector::setSelectedItemNdx(int index)
{
    if (m_covers.empty())
        return;
    setSelected(Cover(std::clamp(index, 0, CoverCount() - 1)));
}

// Selecting the cover that is already selected does nothing, not even an update of the list;
// RemoveCover clears m_selected first for that reason. Null and covers that aren't in the strip
// are ignored.
void TB_CategoriesSelector::setSelected(TB_CategoriesSelectorItem* cover)
{
    if (!cover || cover == m_selected)
        return;
    const auto it = std::find_if(m_covers.begin(), m_covers.end(),
                                 [cover](const Item& item) { return item.cover.get() == cover; });
    if (it == m_covers.end())
        return;
    // Set before the calls below, which read the selection from m_selected.
    m_selected = cover;
    ScrollTo(int(it - m_covers.begin()));
    UpdateSelectionLabel();
    NotifyRight();
    emit ChangeParentName(Caption(SelectedElement()));
}

void TB_CategoriesSelector::OnCatalogClicked(bool)
{
    setSelected(qobject_cast<TB_CategoriesSelectorItem*>(sender()));
}

void TB_CategoriesSelector::OnSelectNext()
{
    if (m_covers.empty())
        return;
    const int at = SelectedIndex();
    // Wraps around: with 3 covers, index 2 leads to 0. With none selected the first cover is
    // taken.
    setSelected(Cover(at < 0 ? 0 : (at + 1) % CoverCount()));
}

void TB_CategoriesSelector::OnSelectPrev()
{
    if (m_covers.empty())
        return;
    // With no cover selected the step back lands on the last cover.
    const int at = SelectedIndex();
    setSelected(Cover(at <= 0 ? CoverCount() - 1 : at - 1));
}

void TB_CategoriesSelector::OnUpdateSelectNext(GUT_CmdUI* ui) { ui->SetEnabled(isVisible()); }
void TB_CategoriesSelector::OnUpdateSelectPrev(GUT_CmdUI* ui) { ui->SetEnabled(isVisible()); }

void TB_CategoriesSelector::UpdateSelectionLabel()
{
    // The index is shown from 1, so no selection reads as 0, for example "0 / 3".
    m_label->setText(QString::asprintf("%i / %i", SelectedIndex() + 1, CoverCount()));
}

void TB_CategoriesSelector::NotifyRight()
{
    // With no selection an invalid id goes to the list.
    if (m_list)
        m_list->Update(m_selected ? m_selected->GetItemId() : TB_ItemId());
}

void TB_CategoriesSelector::UpdateRight() { NotifyRight(); }

// Works from the outermost catalog inwards, so the innermost one that has a cover ends up
// selected. For a node without a cover, such as a template, that is a catalog enclosing it.
void TB_CategoriesSelector::SelectNode(TB_Node* node)
{
    if (!node)
        return;
    if (TB_CatalogNode* parent = node->GetParentCatalog())
        SelectNode(parent);
    const TB_ItemId id = m_items.Find(node->GetId());
    if (!id.IsValid())
        return;
    // The element found may belong to something other than a cover, hence the checked cast.
    if (auto* cover = dynamic_cast<TB_CategoriesSelectorItem*>(m_items.At(id).GetTreeItem()))
        setSelected(cover);
}

QString TB_CategoriesSelector::Caption(const TB_ItemElem& element) const
{
    QString text = Tr("Library - ").ToQString();
    if (TB_Node* node = element.GetNode()) {
        QString enclosing;
        QStringList names;
        // Walks up and prepends, so the outermost name comes first: a node Heads in Cats in the
        // library Zoo reads "Library - Zoo\Cats\Heads", before translation.
        for (TB_Node* n = node->GetParent(); n; n = n->GetParent())
            names.prepend(n->GetName().ToQString());
        for (const QString& name : names)
            enclosing += name + "\\";
        return text + enclosing + node->GetName().ToQString();
    }
    text += Tr("Animation").ToQString();
    if (CDopeSheetObj* scene = element.GetDopeSheet()) {
        text += " : " + scene->GetName().ToQString();
        if (AS_DopeSheetLevelObj* level = element.GetLevel())
            text += " : " + level->GetLevelName().ToQString();
    }
    return text;
}

// ---- library commands ----

void TB_CategoriesSelector::LeaveTemplateScene()
{
    // Does nothing unless the current scene is a template. Callers use it before a node or a root
    // goes, since the scene being edited could be part of it.
    if (!m_project || !m_project->IsCurrDSaTemplate() || m_project->GetDopeSheetOrder().empty())
        return;
    CDopeSheetObj* first = m_project->GetDopeSheetOrder().front();
    // The first scene of the project becomes current, and the observers are then told, as they
    // would otherwise go on with the old scene.
    m_project->SetCurrentDopeSheet(first, CAnimationSetObj::ProjectScene);
    if (auto* proxy = m_project->GetDopeSheetNotifProxy())
        proxy->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::CurrentSceneChanged, *first);
}

void TB_CategoriesSelector::OnUpdateTbLeftContextDelete(GUT_CmdUI* ui)
{
    const TB_ItemElem& element = SelectedElement();
    // A root can't be deleted this way; whole libraries go through OnDeleteLibrary.
    ui->SetEnabled(element.GetNode() && !element.IsLocked() && !dynamic_cast<TB_CatalogRootNode*>(element.GetNode()));
    ui->SetText(Tr("&Delete"));
}

void TB_CategoriesSelector::OnTbLeftContextDelete()
{
    // A copy, not a reference: the deletion may remove the cover and with it the stored element.
    const TB_ItemElem element = SelectedElement();
    TB_Node* node = element.GetNode();
    if (!node || dynamic_cast<TB_CatalogRootNode*>(node))
        return;
    if (element.IsLocked()) {
        QApplication::beep();
        return;
    }
    LeaveTemplateScene();
    // Read after leaving the template scene, so the command is given the scene the project is in
    // now. The value -1 stands for none.
    const AS_DopeSheetId scene =
        m_project && m_project->GetCurrentDopeSheet() ? m_project->GetCurrentDopeSheet()->GetDopeSheetId() : -1;
    TB_DeleteNodeCommand command(node, m_list, this, scene);
    UT_Command* inverse = command.Execute();
    // The undo manager takes the inverse over; without one it is deleted here, and deleting null
    // does no harm.
    if (inverse && Undo())
        Undo()->AddUndo(inverse, Tr("&Delete"));
    else
        delete inverse;
    NotifyRight();
}

void TB_CategoriesSelector::OnUpdateTbLeftContextNewCatalog(GUT_CmdUI* ui)
{
    const TB_ItemElem& element = SelectedElement();
    ui->SetEnabled(element.GetNode() && !element.IsLocked());
}

void TB_CategoriesSelector::OnUpdateLock(GUT_CmdUI* ui)
{
    TB_CatalogRootNode* root = SelectedRoot();
    const bool global = root && root->IsGlobal();
    ui->SetEnabled(global);
    // The check mark means unlocked, not locked.
    ui->SetCheck(global && !root->IsLocked());
}

void TB_CategoriesSelector::OnLock()
{
    TB_CatalogRootNode* root = SelectedRoot();
    if (!root)
        return;
    TB_ToggleLibraryLock(root, [this] { ClearUndo(); }, [this] { return ReloadSelectedRoot(); });
}

// Returns the root that stands after the reload, which may be a different object, so callers must
// go on with the result and not with the old pointer. Null means that nothing was reloaded,
// because no node is selected or its library isn't global.
TB_CatalogRootNode* TB_CategoriesSelector::ReloadSelectedRoot()
{
    TB_Node* node = SelectedElement().GetNode();
    if (!node)
        return nullptr;
    TB_CatalogRootNode* root = node->GetRoot();
    if (!root || !root->IsGlobal())
        return nullptr;
    // Kept as text, because the node itself may not survive the reload.
    const UT_String path = node->GetFullDisplayName();
    LeaveTemplateScene();
    if (root->IsSomethingModified())
        ClearUndo();
    // The cover and the list let go of the old root before the manager replaces it.
    if (TB_CategoriesSelectorItem* cover = CoverOf(root->GetId()))
        RemoveCover(cover);
    if (m_list)
        m_list->Update(TB_ItemId());
    TB_CatalogRootNode* fresh = TB_TemplateMgr::GetInstance()->ReloadRootNode(root);
    // A null answer is taken to mean that the old root still stands, so it gets a cover again.
    if (!fresh)
        fresh = root;
    // The reloaded library moves to the end of the strip.
    AddCover(TB_ItemElem(fresh), Cover(CoverCount() - 1));
    TB_Node* again = fresh->Find(path);
    // Goes back to the node that was selected, or to the root if its path is no longer found.
    SelectNode(again ? again : fresh);
    return fresh;
}

void TB_CategoriesSelector::OnNewLibrary()
{
    TB_TemplateMgr* manager = TB_TemplateMgr::GetInstance();
    PL_FileSpec folder;
    if (!manager || !manager->GetTemplateFolder(folder, false))
        return;
    // CreateFolder returns 0 on success, here as below.
    if (!folder.IsFolder() && folder.CreateFolder() != 0)
        return;
    PL_FileSpec sub;
    // Names are drawn from the manager until neither a file nor a folder has that name, so an
    // existing library isn't overwritten. This relies on the manager giving a different name each
    // time.
    for (;;) {
        sub = TB_SafeFileName::InFolder(folder, TB_SafeFileName::Map(manager->GetNextCatalogName()));
        if (!sub.IsValid())
            return;
        if (!sub.IsFile() && !sub.IsFolder())
            break;
    }
    if (sub.CreateFolder() != 0)
        return;
    const UT_String name = sub.GetName(true);
    // The library file lies in its own folder and bears its name: a folder Cats holds
    // Cats/Cats.vzc.
    PL_FileSpec file = sub;
    if (file.Add(name) != 0 || file.AddExtension(UT_String("vzc")) != 0)
        return;
    TB_CatalogRootNode* root = manager->NewGlobalRootNode(file, file.GetName(false));
    if (!root)
        return;
    TB_CategoriesSelectorItem* cover = AddCover(TB_ItemElem(root), Cover(CoverCount() - 1));
    root->Lock(false);
    root->SetModif(true);
    // Written at once, so the library is on disk like one made in the tree.
    try {
        root->SetStoredVersion(TB_CatalogRootNode::kCurrentVersion);
        CDatabaseManager::StoreTemplateRoot(file, root);
    } catch (const std::exception& e) {
        // A failed write is logged and no more: the library stays open and its cover is still
        // selected.
        CDatabaseManager::GetSaveLog()->SetFailed(true);
        CDatabaseManager::GetErrorLog()->AddErrorMessage(UT_String(e.what()));
    }
    setSelected(cover);
}

void TB_CategoriesSelector::OnUpdateNewLibrary(GUT_CmdUI* ui) { ui->SetEnabled(isVisible()); }

void TB_CategoriesSelector::OnOpenLibrary()
{
    TB_TemplateMgr* manager = TB_TemplateMgr::GetInstance();
    PL_FileSpec documents;
    documents.InitUserDocumentsFolder();
    // The dialog comes back after a library that is already loaded and after one that can't be
    // opened. The loop ends with a cancelled dialog or an opened library.
    for (;;) {
        const std::vector<PL_FileSpec> files = GUT_FileDialog::GetOpenFileName(
            false, documents, Tr("Template Library(*.vzc)"), window(), "OpenLibrary", UT_String());
        if (files.empty())
            return;
        const PL_FileSpec& file = files.front();
        if (manager->IsTemplateLoaded(file)) {
            UT_WarningMessage(Tr("A template library in this folder is already opened. Choose a different template "
                                 "library."));
            continue;
        }
        TB_CatalogRootNode* root = nullptr;
        try {
            root = manager->OpenGlobalRootNode(file, true, false, false);
        } catch (const std::exception&) {
            // An exception is treated like a null root, so both lead to the same warning.
            root = nullptr;
        }
        if (root) {
            // The cover is added at the end and the selection stays where it was.
            AddCover(TB_ItemElem(root), Cover(CoverCount() - 1));
            return;
        }
        // The path is filled in after translation, so a translated text may place it where it
        // likes.
        UT_WarningMessage(UT_String(
            Tr("Cannot open following library:\nPath:\"%S\"").ToQString().replace("%S", file.GetFilePath().ToQString())));
    }
}

void TB_CategoriesSelector::OnUpdateOpenLibrary(GUT_CmdUI* ui) { ui->SetEnabled(isVisible()); }

void TB_CategoriesSelector::OnCloseLibrary()
{
    TB_CatalogRootNode* root = SelectedRoot();
    if (!root || !root->IsGlobal())
        return;
    // The answer 1 is the first button, Yes; anything else keeps the library open. An unmodified
    // library is closed without asking.
    if (root->IsSomethingModified() &&
        UT_MessageBox(UT_MessageHandler::kInformation, UT_String(),
                      Tr("Closing a modified library. Changes done to this library will not be saved.\nDo you want "
                         "to close this library?"),
                      Tr("Yes"), Tr("No"), UT_String()) != 1)
        return;
    LeaveTemplateScene();
    ClearUndo();
    if (m_list)
        m_list->CleanCatalogPixmapCache();
    // The cover is looked up by the root's id and its element refers to the root, so it has to go
    // before the root is deleted.
    if (TB_CategoriesSelectorItem* cover = CoverOf(root->GetId()))
        RemoveCover(cover);
    TB_TemplateMgr::GetInstance()->DeleteRootNode(root);
    if (m_list)
        m_list->Update(TB_ItemId());
}

void TB_CategoriesSelector::OnUpdateCloseLibrary(GUT_CmdUI* ui)
{
    TB_CatalogRootNode* root = SelectedRoot();
    ui->SetEnabled(root && root->IsGlobal());
}

void TB_CategoriesSelector::OnDeleteLibrary()
{
    TB_CatalogRootNode* root = SelectedRoot();
    if (!root || !root->IsGlobal())
        return;
    if (UT_MessageBox(UT_MessageHandler::kInformation, UT_String(),
                      Tr("Are you sure you want to remove the collection?"), Tr("Yes"), Tr("No"), UT_String()) != 1)
        return;
    // Remembered before the cover is removed, as the removal already changes the selection.
    const int at = SelectedIndex();
    LeaveTemplateScene();
    ClearUndo();
    if (m_list)
        m_list->CleanCatalogPixmapCache();
    if (TB_CategoriesSelectorItem* cover = CoverOf(root->GetId()))
        RemoveCover(cover);
    // Only the library's own files go, and its folder only when then empty.
    TB_DeleteLibraryFiles(root);
    // The root is deleted last, since the search for the cover and the deletion of the files both
    // still read it.
    TB_TemplateMgr::GetInstance()->DeleteRootNode(root);
    if (m_list)
        m_list->Update(TB_ItemId());
    // RemoveCover has already selected the cover at this index, or the new last one, so this finds
    // it selected and tells the list nothing.
    setSelectedItemNdx(at);
    // Fills the list, emptied above, with the library now selected once control is back in the
    // event loop. With the strip as context, Qt drops the call if the strip is destroyed before
    // then.
    QTimer::singleShot(0, this, &TB_CategoriesSelector::UpdateRight);
}

void TB_CategoriesSelector::OnUpdateDeleteLibrary(GUT_CmdUI* ui)
{
    TB_CatalogRootNode* root = SelectedRoot();
    ui->SetEnabled(root && !root->IsLocked() && isVisible());
}
