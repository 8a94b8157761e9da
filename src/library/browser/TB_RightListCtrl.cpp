/*
 * Lists the items of a library catalog or the drawings of a level, with their texts, pictures,
 * sort order and property window. Each row holds only an id; the element behind it lives in
 * m_items, so adding and removing rows must keep the two in step. A refresh empties both, makes
 * the rows through MakeItem and joins them to the views in one go. Thumbnails are rendered on one
 * shared canvas and must be taken from it before the next render. Rendered library templates and
 * drawings are kept in QPixmapCache, where version ids and modification stamps tell whether a
 * picture is still current.
 */
#include "library/browser/TB_RightListCtrl.h"

#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/strings/UT_String.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/media/AS_MediaObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/templates/TB_CatalogRootNode.h"
#include "document/templates/TB_TemplateFile.h"
#include "document/templates/TB_TemplateKinds.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "library/browser/TB_PreviewCtrl.h"
#include "library/browser/TB_PropertyDialog.h"
#include "vector/drawing/GR_DrawingObj.h"

#include <QDateTime>
#include <QHeaderView>
#include <QPixmapCache>
#include <QResizeEvent>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <map>
#include <unordered_map>
#include <stdexcept>

namespace {

using Gui = UT_Config<GUT_ConfigGUI>;

// Counts the thumbnail renders started. Pictures found in the cache and calls refused before
// rendering do not count, so the figure shows how well the cache works.
long g_renders = 0;

UT_String Tr(const char* text) { return UT_LoadString(UT_String(text), nullptr); }
QString QTr(const char* text) { return Tr(text).ToQString(); }

QPixmap Icon(const char* name) { return QPixmap::fromImage(RM_RenderResource::RM_LoadImage(UT_String(name))); }

// Reduces a 64-bit difference to -1, 0 or 1 before it becomes an int. Two sizes 3,000,000,000
// bytes apart give 1, where a plain conversion to a 32-bit int would not fit.
int Sign(long long value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// The version each library picture in the cache was rendered from, by key:
// content replaced under the same file name must not show the old picture.
std::unordered_map<QString, UT_Id>& CachedVersions()
{
    // QPixmapCache may drop a picture by itself, so an entry here can outlive its picture. That
    // does no harm: the lookup in the pixmap cache decides whether there is a picture to use.
    static std::unordered_map<QString, UT_Id> versions;
    return versions;
}

// Both are dropped together, so that no version is left behind to be compared with a picture that
// is gone.
void RemoveCached(const QString& key)
{
    QPixmapCache::remove(key);
    CachedVersions().erase(key);
}

// The path is taken by value because its extension is changed here. An empty path gives an empty
// key, which the callers take to mean that the picture has no place in the cache.
QString LibraryKey(PL_FileSpec path)
{
    if (path.GetFilePath().empty())
        return {};
    path.SetExtension(UT_String("png"));
    return path.GetFilePath().ToQString();
}

// A drawing's picture, named by the drawing and the stamp it shows.
QString DrawingKey(const TB_ItemElem& element, uint64_t stamp)
{
    // Scene 1, level 3, drawing 7 at stamp 42 gives a key ending in 1/3/7/42. After an edit the
    // stamp differs, so the old picture can no longer be found under the new key.
    return QStringLiteral("vz-library-drawing/%1/%2/%3/%4")
        .arg(element.GetSceneId())
        .arg(element.GetLevelId().GetId())
        .arg(element.GetDrawingId().GetId())
        .arg(stamp);
}

// Null both for a missing drawing and for one whose content is not a GR_DrawingObj; neither has a
// thumbnail to render here.
GR_DrawingObj* ArtOf(AS_DopeSheetDrawingObj* drawing)
{
    return drawing ? dynamic_cast<GR_DrawingObj*>(drawing->GetDrawingObj()) : nullptr;
}

// Gives -1 for a node that has no modification time to offer. The properties are loaded on demand
// first, as the time is read from them.
long ModifTimeOf(const TB_Node* node)
{
    const auto* item = dynamic_cast<const TB_TemplateNode*>(node);
    if (!item)
        return -1;
    item->AutoLoadProperties();
    return item->GetModifTime();
}

QString VersionOf(const TB_Node* node)
{
    const auto* templ = dynamic_cast<const TB_VorlZaskTemplate*>(node);
    return templ ? QString::fromStdString(templ->GetVersion()) : QString();
}

// While a whole list is filled, the date format and the last date written:
// the items of a library saved together mostly share their time.
struct DateTexts {
    bool on = false;
    QString format;
    long time = -1;
    QString text;
};
DateTexts g_dates;

// Formats the node's time, or returns an empty text for -1. Outside a filling of the list, as for
// the property window, nothing is remembered and the format is translated on each call.
QString DateOf(const TB_Node* node)
{
    const long time = ModifTimeOf(node);
    if (time == -1)
        return {};
    if (!g_dates.on)
        return QDateTime::fromSecsSinceEpoch(time).toString(QTr("dd/MM/yyyy"));
    if (g_dates.format.isNull())
        g_dates.format = QTr("dd/MM/yyyy");
    // Only the last date is remembered: times 1000, 1000, 2000 are formatted twice, but 1000,
    // 2000, 1000 three times. The null text makes the first date of a filling go through here
    // whatever its time.
    if (g_dates.time != time || g_dates.text.isNull()) {
        g_dates.text = QDateTime::fromSecsSinceEpoch(time).toString(g_dates.format);
        g_dates.time = time;
    }
    return g_dates.text;
}

// Dates are remembered for one filling of the list only (the time zone and
// the translation may change between two).
struct DateTextsWhileFilling {
    // Starts with nothing remembered. The destructor switches the memory off again on each way out
    // of the filling, early returns included.
    DateTextsWhileFilling() { g_dates = DateTexts{true, QString(), -1, QString()}; }
    ~DateTextsWhileFilling() { g_dates = DateTexts{}; }
    DateTextsWhileFilling(const DateTextsWhileFilling&) = delete;
    DateTextsWhileFilling& operator=(const DateTextsWhileFilling&) = delete;
};

} // namespace

// ---- items ----

TB_RightListCtrlItem::TB_RightListCtrlItem(TB_RightListCtrl* list, const TB_ItemId& id)
    : UI_MultipleListViewItem(list), m_list(list), m_id(id), m_stamp(++GR_DrawingObjModif::m_globalVal)
{
}

// The direction flag is not used: the result is the ascending order, and whoever sorts turns it
// round for a descending one.
int TB_RightListCtrlItem::compare(const UI_MultipleListViewItem* other, int column, bool) const
{
    const auto* rhs = dynamic_cast<const TB_RightListCtrlItem*>(other);
    if (!rhs)
        return 1;
    return m_list->Compare(this, rhs, column);
}

// ---- the list ----

TB_RightListCtrl::TB_RightListCtrl(TB_ItemCol& items, TB_PreviewCtrl* preview, QWidget* parent, QWidget* companion,
                                   bool dropOption)
    : UI_MultipleListView(parent, "Template Browser Right List Ctrl"), m_items(items), m_preview(preview),
      m_companion(companion), m_adaptor(true, true, false, false, true, true, false), m_dropOption(dropOption)
{
    // Set before modeChanged is connected below, so OnModeChanged does not run, and refresh the
    // list, while the object is still being built.
    setMode(List);
    m_smallImage = Icon("icons/TemplateBrowserLib/small_bitmap.png");
    m_smallDrawing = Icon("icons/TemplateBrowserLib/small_drawing.png");
    m_smallError = Icon("icons/TemplateBrowserLib/small_error.png");
    m_smallMovie = Icon("icons/TemplateBrowserLib/small_movie.png");
    m_smallSound = Icon("icons/TemplateBrowserLib/small_sound.png");
    m_smallTemplate = Icon("icons/TemplateBrowserLib/small_template.png");
    m_largeError = Icon("icons/TemplateBrowserLib/large_error.png");
    m_largeMovie = Icon("icons/TemplateBrowserLib/large_movie.png");
    m_largeSound = Icon("icons/TemplateBrowserLib/large_sound.png");

    // Registers the kinds of dragged data with the list. A null type pointer is passed over, not
    // dereferenced.
    for (const DD_DragObjectType* type :
         {DD_DragVectorLevelDescriptor::s_pObjectType, DD_DragBitmapLevelDescriptor::s_pObjectType,
          DD_DragSoundLevelDescriptor::s_pObjectType, DD_DragPegLevelDescriptor::s_pObjectType,
          DD_DragEffectLevelDescriptor::s_pObjectType, DD_DragParamGroupLevelDescriptor::s_pObjectType,
          DD_DragCameraLevelDescriptor::s_pObjectType, DD_DragLevelDescriptorList::s_pObjectType,
          DD_DragTemplateFileDescriptor::s_pObjectType, DD_DragSoundFileDescriptor::s_pObjectType,
          DD_DragImageFileDescriptor::s_pObjectType, DD_DragMovieFileDescriptor::s_pObjectType,
          DD_DragFileDescriptor::s_pObjectType})
        if (type)
            AddSupportedObject(*type);
    ConnectTo(DD_QtComponent(viewport()));

    // The settings are held to at least 1 because the sizes are cast to unsigned below: a value of
    // -1 would turn into about four billion pixels.
    const int width = std::max(1, Gui::GetConfig(GUT_ConfigGUI::LibraryIconWidth));
    const int height = std::max(1, Gui::GetConfig(GUT_ConfigGUI::LibraryIconHeight));
    m_renderer.Setup(true, unsigned(width), unsigned(height), &m_canvas, nullptr, &m_adaptor, 32);

    // The order of the columns is a contract: SetItemTexts writes its texts by the same indexes 0
    // to 6 and Compare chooses its key by them. A column moved here must be moved in both.
    addColumn(QTr("Name"), 120);
    addColumn(QTr("Type"), 60);
    addColumn(QTr("Size"), 60);
    addColumn(QTr("Last Modified"), 100);
    addColumn(QTr("Version"), 50);
    addColumn(QTr("Artist Name"), 96);
    addColumn(QTr("Copyright"), 96);
    setColumnAlignment(0, Qt::AlignLeft);
    setColumnAlignment(1, Qt::AlignLeft);
    setColumnAlignment(2, Qt::AlignRight);
    setColumnAlignment(3, Qt::AlignHCenter);
    setColumnAlignment(4, Qt::AlignLeft);
    setColumnAlignment(5, Qt::AlignLeft);
    setColumnAlignment(6, Qt::AlignLeft);
    // Clicking a header sorts by that column; again, the other way.
    QHeaderView* header = listView()->header();
    header->setSectionsClickable(true);
    // With names sorted ascending, a click on Name gives descending and the next click ascending
    // again. A click on another column starts ascending, as m_sortColumn then differs.
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        SortItems(column, !(m_sortColumn == column && m_sortAscending));
    });

    try {
        // Each later use of m_properties tests it for null, since this construction can fail.
        m_properties = new TB_PropertyDialog(this);
    } catch (const std::exception&) {
        m_properties = nullptr; // reported by the dialog loader; the list works without it
    }
    GUT_ActionTargetList::GetInstance()->RegisterTarget(this);

    connect(this, qOverload<UI_MultipleListViewItem*>(&UI_MultipleListView::selectionChanged), this,
            &TB_RightListCtrl::OnSelectionChanged);
    connect(this, &UI_MultipleListView::doubleClicked, this,
            [this](UI_MultipleListViewItem* item, const QPoint&, int) { OnDoubleClicked(item); });
    connect(this, &UI_MultipleListView::modeChanged, this, [this](UI_MultipleListView::Mode) { OnModeChanged(); });
    connect(&m_timer, &QTimer::timeout, this, &TB_RightListCtrl::UpdateDrawingThumbnails);
    connect(this, &UI_MultipleListView::itemRenamed, this, &TB_RightListCtrl::OnItemRenamed);
    connect(this, &UI_MultipleListView::contextMenuRequested, this, &TB_RightListCtrl::OnContextMenuRequested);
    CreateMenus();
    setSelectionMode(Single);
    setFrameStyle(Gui::GetConfig(GUT_ConfigGUI::LibraryListFrameStyle) | QFrame::Plain);
    setAccessibleName(QTr("Library Items"));
}

TB_RightListCtrl::~TB_RightListCtrl()
{
    m_timer.stop();
    // The collection is not touched here: the host may have destroyed it
    // already (children go after the host's members). The views' signals
    // must not reach this part of the object while the base empties them.
    disconnect(this, nullptr, this, nullptr);
    clear();
    m_renderer.SetRenderScene(nullptr);
}

long TB_RightListCtrl::RenderCount() { return g_renders; }

// A null pane is ignored, so a pane once set cannot be taken away with this call.
void TB_RightListCtrl::SetLeftPane(TB_LeftTreeCtrlIntr* pane)
{
    if (pane)
        m_leftPane = pane;
}

// With a tree pane its selection counts; used without one, the list goes by the parent it was last
// asked to show.
TB_ItemId TB_RightListCtrl::GetLeftPaneSelectedItemId() const
{
    return m_leftPane ? m_items.Find(m_leftPane->GetSelectedItemId()) : m_parent;
}

const TB_ItemElem& TB_RightListCtrl::LeftSelection() const { return m_items.At(GetLeftPaneSelectedItemId()); }

// Tells whether the given library node is the one whose content is listed. Without a pane, a
// parent that has no node, such as a level, matches no id.
bool TB_RightListCtrl::IsLeftSelection(const UT_Id& parent) const
{
    if (m_leftPane)
        return m_leftPane->GetSelectedItemId() == parent;
    const TB_ItemElem& element = m_items.At(m_parent);
    return element.GetNode() && element.GetNode()->GetId() == parent;
}

TB_ItemId TB_RightListCtrl::GetSelectedItemId() const
{
    return GetItemId(dynamic_cast<TB_RightListCtrlItem*>(selectedItem()));
}

TB_RightListCtrlItem* TB_RightListCtrl::ItemAt(int row) const
{
    return dynamic_cast<TB_RightListCtrlItem*>(itemAt(row));
}

// Walks the rows one by one and returns null when the id is not listed. The callers rely on that
// for elements that are in m_items but not in this list.
TB_RightListCtrlItem* TB_RightListCtrl::FindItem(const TB_ItemId& id) const
{
    for (int row = 0; row < count(); ++row)
        if (TB_RightListCtrlItem* item = ItemAt(row); item && item->GetItemId() == id)
            return item;
    return nullptr;
}

// ---- listing ----

void TB_RightListCtrl::Refresh(TB_ItemId parent, bool keepPreview)
{
    // Stored first, because RefreshAllItem reads its parent from m_parent. Details is left when
    // the parent has no library node, as drawings fill no column but the name. OnModeChanged
    // refreshes for LargeIcons only, so this switch does not fill the list twice.
    m_parent = parent;
    if (!m_items.At(parent).GetNode() && mode() == Details)
        setMode(List);
    RefreshAllItem(keepPreview);
}

void TB_RightListCtrl::Update(TB_ItemId parent)
{
    Refresh(parent, false);
    if (TB_RightListCtrlItem* first = ItemAt(0))
        setCurrentItem(first);
}

// Removes the listed elements from m_items along with the rows. The ids are read from the rows, so
// the preview and the collection are dealt with before clear() destroys them.
void TB_RightListCtrl::ClearListCtrl()
{
    for (int row = 0; row < count(); ++row) {
        TB_RightListCtrlItem* item = ItemAt(row);
        if (!item)
            continue;
        if (m_preview && m_preview->GetSelectedItemId() == item->GetItemId())
            m_preview->ClearSelection();
        m_items.RemoveItem(item->GetItemId());
    }
    clear();
}

void TB_RightListCtrl::RefreshAllItem(bool keepPreview)
{
    // Kept as a copy, not as an id: ClearListCtrl removes the listed elements from the collection
    // and MakeItem adds them again, so the previewed item has to be found afterwards by what it
    // refers to.
    TB_ItemElem kept;
    if (m_preview)
        kept = m_items.At(m_preview->GetSelectedItemId());
    ClearListCtrl();
    // Also a copy, since AddItem changes m_items while the parent is still being read.
    const TB_ItemElem parent = m_items.At(m_parent);
    QStringList failed;
    const DateTextsWhileFilling dates;
    const bool sorted = Gui::GetConfig(GUT_ConfigGUI::LibraryListSort);
    // The items join the views together once all are made, in name order
    // when the list is sorted, so that sorting them afterwards moves nothing.
    struct Fill {
        // Opens the fill on construction and closes it on destruction, so that BeginFill is
        // matched by EndFill on the early return below and when an exception passes through.
        Fill(TB_RightListCtrl& list, bool sorted, size_t& joined) : list(list), sorted(sorted), joined(joined)
        {
            list.BeginFill();
        }
        ~Fill()
        {
            // Read before EndFill, while the waiting items can still be counted. The caller
            // compares this number with the rows of both views.
            joined = list.FillItems().size();
            if (sorted) {
                std::vector<UI_MultipleListViewItem*>& items = list.FillItems();
                // The casts rely on the waiting items all coming from MakeItem. Case does not
                // count: the names b, A, a become A, a, b, and the stable sort leaves A before a
                // as they came.
                const auto before = [this](const UI_MultipleListViewItem* a, const UI_MultipleListViewItem* b) {
                    return list.Compare(static_cast<const TB_RightListCtrlItem*>(a),
                                        static_cast<const TB_RightListCtrlItem*>(b), 0) < 0;
                };
                if (!std::is_sorted(items.begin(), items.end(), before))
                    std::stable_sort(items.begin(), items.end(), before);
            }
            list.EndFill();
        }
        Fill(const Fill&) = delete;
        Fill& operator=(const Fill&) = delete;
        TB_RightListCtrl& list;
        bool sorted;
        size_t& joined;
    };
    // Declared before the fill, which writes to it from its destructor: on the early return the
    // fill is destroyed first, while this variable still exists.
    size_t joined = 0;
    std::optional<Fill> fill;
    fill.emplace(*this, sorted, joined);
    if (TB_CatalogNode* catalog = parent.GetCatalogNode()) {
        // Goes through a copy of the child pointers, so that a change to the catalog's own list
        // while files are being loaded does not disturb the loop.
        std::vector<TB_Node*> children(catalog->Begin(), catalog->End());
        for (TB_Node* child : children) {
            // Catalogs inside this one are not listed; RefreshForAdd passes over them as well.
            if (!child || child->IsCatalog())
                continue;
            AddItem(child);
            // Asked after AddItem, which is what reads the template's file. The names are
            // collected so that one message at the end covers all failures.
            if (const auto* item = dynamic_cast<const TB_TemplateNode*>(child); item && item->HasFailToLoad())
                failed << child->GetName().ToQString();
        }
    } else if (!parent.GetNode() && !parent.GetProject()) {
        // Neither a library node nor a project means there is nothing to list. The list stays
        // empty, and the fill is still closed by its destructor.
        return;
    } else if (!parent.GetNode() && parent.IsLevel()) {
        if (AS_DrawingLevelObj* level = parent.GetDrawingLevel()) {
            AS_CommonDrawingLevel* common = level->GetCommon();
            // The ids are gathered before any item is made, so that the iterator is not in use
            // while AddItem works with the level's drawings.
            std::vector<DopeSheetDrawingId> ids;
            for (auto it = common ? common->BeginDrawing() : AS_CommonDrawingLevel::DrawingMap::iterator();
                 common && it != common->EndDrawing(); ++it)
                ids.push_back(it->first);
            for (const DopeSheetDrawingId& id : ids)
                AddItem(parent, id);
        }
    }
    // Ends the fill here and not at the end of the function: the tests below need the rows in the
    // views and joined filled in.
    fill.reset();
    // The fill put every item in name order in both views: nothing to move.
    if (sorted && size_t(count()) == joined && size_t(listView()->topLevelItemCount()) == joined)
        SetSortColumn(0, true);
    else if (sorted)
        SortItems(0, true);
    if (keepPreview && m_preview) {
        // Cleared first, as the preview may show an element that is not in this list and so was
        // not cleared with the rows. If the kept element is gone after the refresh, the preview
        // stays empty.
        m_preview->ClearSelection();
        const auto found = std::find_if(m_items.Begin(), m_items.End(), TB_EqualAllId(kept));
        if (found != m_items.End() && (kept.GetNode() || kept.GetProject()))
            m_preview->SelectItem(found->first);
    }
    if (!failed.isEmpty())
        UT_WarningMessage(UT_FormatMessage(Tr("Could not load these template files: %S").c_str(),
                                           UT_String(failed.join(QStringLiteral(", "))).c_str()));
}

TB_RightListCtrlItem* TB_RightListCtrl::AddItem(TB_Node* node) { return MakeItem(TB_ItemElem(node)); }

TB_RightListCtrlItem* TB_RightListCtrl::AddItem(const TB_ItemElem& element, DopeSheetDrawingId drawing)
{
    return MakeItem(TB_ItemElem(element, drawing));
}

// Makes the row for one element. The element goes into m_items first, because the texts and
// pictures set below are looked up there through the row's id.
TB_RightListCtrlItem* TB_RightListCtrl::MakeItem(const TB_ItemElem& element)
{
    const TB_ItemId id = m_items.Add(element);
    auto* item = new TB_RightListCtrlItem(this, id);
    // A template's texts and picture both come from its file: read it once
    // for the two, not once for each.
    const auto* templ = dynamic_cast<const TB_VorlZaskTemplate*>(element.GetNode());
    // True only if the properties were not loaded before. A template that was loaded already is
    // left alone below, as this function did not load it.
    const bool hold = templ && !templ->ArePropertiesLoaded();
    if (hold)
        templ->AutoLoadFromFile();
    SetItemTexts(item);
    SetItemPixmaps(item, true);
    if (hold)
        templ->ReleaseIfNotModified();
    // A library node can be renamed unless it is locked, and a drawing can be renamed too; the
    // setting can turn both off.
    const bool renamable = (element.GetNode() && !element.IsLocked()) || element.IsDrawing();
    item->setRenameEnabled(0, renamable && Gui::GetConfig(GUT_ConfigGUI::LibraryRename));
    item->setDragEnabled(true);
    return item;
}

// Writes all seven columns on each call, so it also serves to bring an existing row up to date
// after a rename. A drawing has a name and nothing else, and its other columns are blanked.
void TB_RightListCtrl::SetItemTexts(TB_RightListCtrlItem* item)
{
    const TB_ItemElem& element = m_items.At(item->GetItemId());
    if (TB_Node* node = element.GetNode()) {
        item->setText(0, node->GetName().ToQString());
        item->setText(1, node->GetFileTypeAsString().ToQString());
        item->setText(2, QString::number(static_cast<qulonglong>(node->GetSize())));
        item->setText(3, DateOf(node));
        item->setText(4, VersionOf(node));
        item->setText(5, node->GetArtistName().ToQString());
        item->setText(6, node->GetCopyright().ToQString());
        return;
    }
    AS_DopeSheetDrawingObj* drawing = element.IsDrawing() ? element.GetDrawingObj() : nullptr;
    item->setText(0, drawing ? drawing->GetName().ToQString() : QString());
    for (int column = 1; column < 7; ++column)
        item->setText(column, QString());
}

// ---- pictures ----

QPixmap TB_RightListCtrl::TakeCanvasPicture()
{
    const QImage* image = m_canvas.GetImage();
    // A null pixmap tells the callers there is no picture: they show a fallback and, for
    // templates, put nothing in the cache.
    if (!image || image->isNull())
        return {};
    QPixmap picture = QPixmap::fromImage(*image);
    // The canvas draws through a pointer to its image's pixels: a picture
    // sharing them would change with the next drawing, so the canvas then
    // takes a new image. A pixmap mostly copies them as it converts them,
    // and the canvas keeps its image.
    if (!image->isDetached()) {
        // The size is read before Create replaces the image. The new one has the same size and the
        // same 32 bits as set up in the constructor, and the window is set again to cover it.
        unsigned width = 0;
        unsigned height = 0;
        m_canvas.GetDimension(width, height);
        m_canvas.Create(width, height, 32);
        m_canvas.SetWindowPos(0, 0, width, height);
    }
    return picture;
}

// Chooses the small and large picture of a row. Both start as the error picture, so an unknown
// type or a render that fails shows as an error and not as an empty place.
void TB_RightListCtrl::SetItemPixmaps(TB_RightListCtrlItem* item, bool useCache)
{
    const TB_ItemElem& element = m_items.At(item->GetItemId());
    QPixmap small = m_smallError;
    QPixmap large = m_largeError;
    if (TB_Node* node = element.GetNode()) {
        switch (node->GetFileType()) {
        case TB_Node::kImageFile:
            small = m_smallImage;
            // Outside LargeIcons this render is refused and the large picture stays the error one.
            // It is not seen in those modes, and OnModeChanged refreshes the list on the switch to
            // large icons.
            if (RenderTemplateThumbnail(dynamic_cast<TB_TemplateNode*>(node), false))
                large = TakeCanvasPicture();
            break;
        case TB_Node::kSoundFile:
            small = m_smallSound;
            large = m_largeSound;
            break;
        case TB_Node::kTemplateFile: {
            small = m_smallTemplate;
            // Unlike images, templates get their picture in any mode, since GetItemPixmaps forces
            // the render and keeps the result in the cache.
            const QPixmap picture = GetItemPixmaps(dynamic_cast<TB_TemplateNode*>(node));
            if (!picture.isNull())
                large = picture;
            break;
        }
        case TB_Node::kMovieFile:
            small = m_smallMovie;
            large = m_largeMovie;
            break;
        default: break;
        }
    } else if (element.IsDrawing()) {
        small = m_smallDrawing;
        AS_DopeSheetDrawingObj* drawing = element.GetDrawingObj();
        GR_DrawingObj* art = ArtOf(drawing);
        // Read once, before rendering, so that the key, the cache entry and the row all speak of
        // the same state of the drawing.
        const uint64_t stamp = art ? art->GetModifCounter().GetValue() : 0;
        const QString key = DrawingKey(element, stamp);
        QPixmap cached;
        if (useCache && art && QPixmapCache::find(key, &cached)) {
            large = cached;
            // The key names the stamp, so the picture is current.
            item->SetModifStamp(stamp);
        } else if (RenderDrawingThumbnail(drawing, element.GetDopeSheet(), false)) {
            const QPixmap picture = TakeCanvasPicture();
            // With the row at stamp 41 and the drawing now at 42, the picture under 41 is removed
            // and the new one stored under 42. When no render takes place the row keeps its old
            // stamp, so UpdateDrawingThumbnails still sees the difference later.
            if (item->GetModifStamp() != stamp)
                QPixmapCache::remove(DrawingKey(element, item->GetModifStamp()));
            QPixmapCache::insert(key, picture);
            item->SetModifStamp(stamp);
            large = picture;
        }
    }
    item->SetLargePicture(large);
    item->setPixmaps(small, large);
}

// Returns the template's picture from the cache or renders it now. The file's own name makes the
// key; for a node being renamed, or one without a valid file, the path it would be saved under in
// its root is used. With neither, the picture is rendered but not cached.
QPixmap TB_RightListCtrl::GetItemPixmaps(TB_TemplateNode* node)
{
    if (!node)
        return {};
    // The key is worked out from names alone: the file itself is checked
    // when its picture is made, and a file that cannot be read leaves none.
    PL_FileSpec path = node->IsRename() ? PL_FileSpec() : node->GetNamedFile();
    PL_FileSpec folder;
    if (const TB_CatalogRootNode* root = node->GetRoot();
        !path.IsValid() && root && root->GetTemplateFolder(folder))
        path = root->GetSavePath(node->GetName());
    const QString key = LibraryKey(path);
    const UT_Id version = node->GetVersionId();
    if (!key.isEmpty()) {
        const auto known = CachedVersions().find(key);
        // A picture rendered from another version of the node is dropped here, so the lookup below
        // fails and a new one is made.
        if (known != CachedVersions().end() && !(known->second == version))
            RemoveCached(key);
        QPixmap cached;
        if (QPixmapCache::find(key, &cached) && !cached.isNull())
            return cached;
    }
    if (!RenderTemplateThumbnail(node, true))
        return {};
    const QPixmap picture = TakeCanvasPicture();
    // A null picture is not stored, so a template that could not be drawn is tried again the next
    // time.
    if (!key.isEmpty() && !picture.isNull()) {
        QPixmapCache::insert(key, picture);
        CachedVersions()[key] = version;
    }
    return picture;
}

// Forgets the picture of a library node. A node without a root is left alone, as its key is built
// from the root's save path. Drawings have no node and fall under the same test.
void TB_RightListCtrl::RemoveFromPixmapCache(const TB_ItemElem& element)
{
    TB_Node* node = element.GetNode();
    const TB_CatalogRootNode* root = node ? node->GetRoot() : nullptr;
    if (!root)
        return;
    const QString key = LibraryKey(root->GetSavePath(node->GetName()));
    if (!key.isEmpty())
        RemoveCached(key);
    // A renamed or moved node's picture may sit under its item file's name.
    const QString fileKey = LibraryKey(node->GetFileName());
    if (!fileKey.isEmpty() && !node->GetFileName().IsFolder())
        RemoveCached(fileKey);
}

void TB_RightListCtrl::CleanCatalogPixmapCache()
{
    for (int row = 0; row < count(); ++row)
        if (TB_RightListCtrlItem* item = ItemAt(row))
            RemoveFromPixmapCache(m_items.At(item->GetItemId()));
}

// Leaves the picture on m_canvas and returns true; the caller has to take it with
// TakeCanvasPicture before anything else is rendered. Returns false, with the canvas untouched,
// when the mode does not call for pictures and force is not set, or when there is no media.
bool TB_RightListCtrl::RenderTemplateThumbnail(TB_TemplateNode* node, bool force)
{
    if (!node || (mode() != LargeIcons && !force))
        return false;
    AS_MediaObj* media = nullptr;
    // Owns a media object made just for this picture and keeps it alive until the render has
    // returned; media itself is a plain pointer.
    UT_SharedPtr<AS_MediaObj> temporary;
    if (auto* templ = dynamic_cast<TB_VorlZaskTemplate*>(node))
        media = templ->GetMediaObj(false, false);
    // A template that offers its own media is drawn even without a project. For other nodes the
    // media manager makes the object, and this is done only when a project is set.
    if (!media && m_project) {
        if (AS_MediaManager* manager = AS_MediaManager::GetInstance()) {
            temporary = manager->CreateMediaObjPtr(*node, 0);
            media = temporary.get();
        }
    }
    if (!media)
        return false;
    // Done before each render, here and for drawings, so that the textures of earlier thumbnails
    // do not pile up while a long list is filled.
    m_adaptor.FreeTextureMemory();
    ++g_renders;
    return VS_RenderUtil::RenderMediaAsSceneOrDrawing(&m_canvas, QColorToVS_RGBA(palette().color(QPalette::Base)),
                                                      &m_adaptor, m_renderer, media, 0,
                                                      Gui::GetConfig(GUT_ConfigGUI::LibraryThumbnailOption), true);
}

// The counterpart of RenderTemplateThumbnail for drawings, with the same rule: true means the
// picture is on m_canvas and has to be taken before the next render.
bool TB_RightListCtrl::RenderDrawingThumbnail(AS_DopeSheetDrawingObj* drawing, CDopeSheetObj* scene, bool force)
{
    if ((mode() != LargeIcons && !force) || !ArtOf(drawing))
        return false;
    m_adaptor.FreeTextureMemory();
    ++g_renders;
    VS_RenderUtil::RenderDrawing(drawing, scene, &m_canvas, QColorToVS_RGBA(palette().color(QPalette::Base)),
                                 &m_adaptor, true, true);
    return true;
}

// Runs on the timer and on entering LargeIcons. It compares each drawing's modification counter
// with the stamp its row shows and redraws the rows that differ, so an idle tick costs a walk over
// the rows but no render.
void TB_RightListCtrl::UpdateDrawingThumbnails()
{
    if (mode() != LargeIcons)
        return;
    for (int row = 0; row < count(); ++row) {
        TB_RightListCtrlItem* item = ItemAt(row);
        if (!item)
            continue;
        const TB_ItemElem& element = m_items.At(item->GetItemId());
        if (!element.IsDrawing() || element.GetNode())
            continue;
        GR_DrawingObj* art = ArtOf(element.GetDrawingObj());
        // The cache is passed over: the drawing has changed since this row's picture was made.
        // SetItemPixmaps then records the new stamp, which stops the next tick from drawing it
        // again.
        if (art && art->GetModifCounter().GetValue() != item->GetModifStamp())
            SetItemPixmaps(item, false);
    }
}

// ---- ordering ----

void TB_RightListCtrl::SortItems(int column, bool ascending)
{
    // The icon view keeps its own order: put its entries back in ours.
    IconView* icons = iconView();
    // Descending turns the comparison round rather than the finished list, so equal items keep
    // their order both ways: a, A, b sorted descending gives b, a, A. Entries without one of our
    // rows behind them count as equal.
    const auto before = [&](QListWidgetItem* a, QListWidgetItem* b) {
        const auto* lhs = dynamic_cast<TB_RightListCtrlItem*>(static_cast<IconViewItem*>(a)->owner());
        const auto* rhs = dynamic_cast<TB_RightListCtrlItem*>(static_cast<IconViewItem*>(b)->owner());
        if (!lhs || !rhs)
            return false;
        const int order = Compare(lhs, rhs, column);
        return ascending ? order < 0 : order > 0;
    };
    std::vector<QListWidgetItem*> entries;
    entries.reserve(static_cast<size_t>(icons->count()));
    for (int row = 0; row < icons->count(); ++row)
        entries.push_back(icons->item(row));
    // Entries already in order, with no current or selected entry that
    // taking them out would drop, are left where they are (a list filled in
    // name order, as a catalog mostly is).
    const bool inOrder = std::is_sorted(entries.begin(), entries.end(), before);
    const bool inPlace = inOrder && !icons->currentItem() && icons->selectedItems().isEmpty();
    // The details view sorts stably with the same comparison, so rows in
    // the icon view's order, which is in order, would stay where they are.
    ListView* rows = listView();
    // The rows can be left alone only if the two views hold the same number of entries and,
    // checked one by one below, the same item at each position.
    bool rowsInOrder = inOrder && rows->topLevelItemCount() == icons->count();
    for (int row = 0; rowsInOrder && row < icons->count(); ++row) {
        const UI_MultipleListViewItem* owner = static_cast<IconViewItem*>(entries[size_t(row)])->owner();
        rowsInOrder = owner && owner->listEntry() == rows->topLevelItem(row);
    }
    if (!inPlace) {
        entries.clear();
        // takeItem hands each entry over to this function, so every one has to be added again
        // after sorting; one left out would belong to nobody.
        while (icons->count() > 0)
            entries.push_back(icons->takeItem(0));
        std::stable_sort(entries.begin(), entries.end(), before);
        for (QListWidgetItem* entry : entries)
            icons->addItem(entry);
    }
    // Either way the column and direction are recorded, which the header click reads to decide on
    // the next direction.
    if (rowsInOrder)
        SetSortColumn(column, ascending);
    else {
        rows->sortItems(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        m_sortColumn = column;
        m_sortAscending = ascending;
    }
}

void TB_RightListCtrl::SetSortColumn(int column, bool ascending)
{
    // What the details view's sort sets besides moving rows.
    listView()->header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_sortColumn = column;
    m_sortAscending = ascending;
}

// Gives the ascending order of two rows as -1, 0 or 1, or as the sign of a text comparison. Pairs
// that cannot be compared, such as a library node and a drawing, count as equal, which leaves them
// in place under a stable sort.
int TB_RightListCtrl::Compare(const TB_RightListCtrlItem* lhs, const TB_RightListCtrlItem* rhs, int column) const
{
    if (!lhs || !rhs)
        return 0;
    const TB_ItemElem& a = m_items.At(lhs->GetItemId());
    const TB_ItemElem& b = m_items.At(rhs->GetItemId());
    // Drawings go by name whichever column is asked for, since their other columns are empty.
    if (!a.GetNode() && !b.GetNode()) {
        if (!a.IsDrawing() || !b.IsDrawing())
            return 0;
        AS_DopeSheetDrawingObj* da = a.GetDrawingObj();
        AS_DopeSheetDrawingObj* db = b.GetDrawingObj();
        return UT_CompareNoCase(da ? da->GetName() : UT_String(), db ? db->GetName() : UT_String());
    }
    const TB_Node* x = a.GetNode();
    const TB_Node* y = b.GetNode();
    if (!x || !y)
        return 0;
    switch (column) {
    case 0: return UT_CompareNoCase(x->GetName(), y->GetName());
    // Types are ordered by their enum value, which need not be the alphabetical order of the texts
    // in the column.
    case 1: return Sign(static_cast<long long>(x->GetFileType()) - static_cast<long long>(y->GetFileType()));
    case 2:
        // The sign of the difference: sizes far apart must not wrap.
        return Sign(static_cast<long long>(x->GetSize()) - static_cast<long long>(y->GetSize()));
    case 3: {
        // Compares the times and not the texts shown: 2 January appears as 02/01 and 1 February as
        // 01/02, which as text would sort the wrong way round. A node without a time has -1, one
        // second before 1970, and so comes ahead of items dated later.
        const long tx = ModifTimeOf(x);
        const long ty = ModifTimeOf(y);
        const QDateTime dx = QDateTime::fromSecsSinceEpoch(tx);
        const QDateTime dy = QDateTime::fromSecsSinceEpoch(ty);
        return dx < dy ? -1 : (dy < dx ? 1 : 0);
    }
    case 4: {
        const bool tx = x->GetFileType() == TB_Node::kTemplateFile;
        const bool ty = y->GetFileType() == TB_Node::kTemplateFile;
        // Only templates have a version, so in ascending order they come after all other items,
        // which are equal among themselves.
        if (tx != ty)
            return tx ? 1 : -1;
        if (!tx)
            return 0;
        return UT_CompareNoCase(UT_String(VersionOf(x)), UT_String(VersionOf(y)));
    }
    case 5: return UT_CompareNoCase(x->GetArtistName(), y->GetArtistName());
    case 6: return UT_CompareNoCase(x->GetCopyright(), y->GetCopyright());
    default: return 0;
    }
}

// ---- keeping in step with library commands ----

void TB_RightListCtrl::RefreshForAdd(const UT_Id& parent, TB_Node* node)
{
    if (!node || node->IsCatalog())
        return;
    // The list changes only if the parent is known to the collection and is the one shown. Other
    // additions appear when their catalog is listed.
    if (!m_items.Find(parent).IsValid() || !IsLeftSelection(parent))
        return;
    AddItem(node);
    // The new row joins at the end, so the list is sorted again. This goes back to ascending
    // names, whatever header was clicked last.
    if (Gui::GetConfig(GUT_ConfigGUI::LibraryListSort))
        SortItems(0, true);
}

void TB_RightListCtrl::RefreshForRemove(const UT_Id& parent, const UT_Id& node)
{
    const TB_ItemId parentId = m_items.Find(parent);
    const TB_ItemId nodeId = m_items.Find(node);
    if (!parentId.IsValid() || !nodeId.IsValid() || !IsLeftSelection(parent))
        return;
    // A copy, so that the element can still be used whatever deleting the row sets off.
    const TB_ItemElem element = m_items.At(nodeId);
    // FindItem gives null for an element that is not in the list, and deleting null does nothing.
    delete FindItem(nodeId);
    if (element.GetNode() && !element.GetNode()->GetSavePath().empty())
        RemoveFromPixmapCache(element);
    // Comes after the picture's removal, which needs the node to work out its cache keys. The
    // preview test below compares ids only and no longer needs the entry.
    m_items.RemoveItem(nodeId);
    if (m_preview && m_preview->GetSelectedItemId() == nodeId)
        m_preview->ClearSelection();
}

void TB_RightListCtrl::RefreshForRename(const UT_Id& parent, const UT_Id& node)
{
    const TB_ItemId parentId = m_items.Find(parent);
    const TB_ItemId nodeId = m_items.Find(node);
    if (!parentId.IsValid() || !nodeId.IsValid())
        return;
    // Without a tree pane the parent is not compared at all; FindItem then decides whether there
    // is a row to update.
    if (m_leftPane && !(m_leftPane->GetSelectedItemId() == parent))
        return;
    // Only the texts are rewritten. The row keeps its place and its picture until the next refresh
    // or sort.
    if (TB_RightListCtrlItem* item = FindItem(nodeId))
        SetItemTexts(item);
}

// ---- view commands ----

void TB_RightListCtrl::OnViewLargeIcon()
{
    if (mode() != LargeIcons)
        setMode(LargeIcons);
}

void TB_RightListCtrl::OnViewList()
{
    if (mode() != List)
        setMode(List);
}

void TB_RightListCtrl::OnViewDetails()
{
    // Details needs a library node on the left, the same rule by which Refresh leaves that mode
    // and OnUpdateViewDetails disables the command.
    if (mode() != Details && LeftSelection().GetNode())
        setMode(Details);
}

void TB_RightListCtrl::OnRefresh()
{
    const TB_ItemElem& selection = LeftSelection();
    // For a locked node the tree pane reloads the whole root instead of this list being filled
    // again. The return keeps the selection, a reference into m_items, from being read after that.
    if (m_leftPane && selection.GetNode() && selection.IsLocked()) {
        m_leftPane->ReloadRoot();
        return;
    }
    RefreshAllItem(true);
}

void TB_RightListCtrl::OnUpdateViewLargeIcon(GUT_CmdUI* cmdUI)
{
    cmdUI->SetEnabled(true);
    cmdUI->SetCheck(mode() == LargeIcons);
}

void TB_RightListCtrl::OnUpdateViewList(GUT_CmdUI* cmdUI)
{
    cmdUI->SetEnabled(true);
    cmdUI->SetCheck(mode() == List);
}

void TB_RightListCtrl::OnUpdateViewDetails(GUT_CmdUI* cmdUI)
{
    cmdUI->SetEnabled(LeftSelection().GetNode() != nullptr);
    cmdUI->SetCheck(mode() == Details);
}

void TB_RightListCtrl::OnUpdateRefresh(GUT_CmdUI* cmdUI)
{
    cmdUI->SetText(Tr("Refresh"));
    cmdUI->SetEnabled(true);
}

void TB_RightListCtrl::OnDoubleClicked(UI_MultipleListViewItem* item)
{
    if (m_preview)
        m_preview->SelectItem(GetItemId(dynamic_cast<TB_RightListCtrlItem*>(item)));
}

// Called with null when nothing is selected any more, which empties the preview.
void TB_RightListCtrl::OnSelectionChanged(UI_MultipleListViewItem* item)
{
    if (!item) {
        if (m_preview)
            m_preview->ClearSelection();
        return;
    }
    // The preview shows the item chosen, as the large icons do: waiting
    // for a double click left it empty for every template and image.
    if (m_preview)
        m_preview->SelectItem(GetItemId(dynamic_cast<TB_RightListCtrlItem*>(item)));
    // The property window is filled only while it is open, since that may render a picture and
    // read the template's elements. OnTbContextProperties fills it when it is opened.
    if (m_properties && m_properties->IsVisible())
        FillPropertyDialog(m_items.At(GetItemId(dynamic_cast<TB_RightListCtrlItem*>(item))));
}

void TB_RightListCtrl::OnModeChanged()
{
    // Repeats the constructor's connection for the viewport in use after the switch, so that drag
    // and drop works in the new mode.
    ConnectTo(DD_QtComponent(viewport()));
    // The timer serves the drawing thumbnails, which are shown in LargeIcons only, so it rests in
    // the other modes.
    if (mode() != LargeIcons) {
        m_timer.stop();
        return;
    }
    UpdateDrawingThumbnails();
    m_timer.start(kThumbnailInterval);
    // Images and drawings listed in another mode have no rendered large picture yet, so the rows
    // are made again now that rendering is allowed.
    OnRefresh();
}

void TB_RightListCtrl::resizeEvent(QResizeEvent* event)
{
    UI_MultipleListView::resizeEvent(event);
    if (!m_companion)
        return;
    // At the list's right edge, vertically centred, wherever the companion lives.
    QWidget* home = m_companion->parentWidget();
    // move() takes coordinates of the companion's parent, so the list's corner goes through global
    // coordinates into that parent. A companion without a parent is a window of its own and takes
    // the global position as it is.
    const QPoint origin = home ? home->mapFromGlobal(mapToGlobal(QPoint())) : mapToGlobal(QPoint());
    // A list of 300 by 200 with a companion of 20 by 40 puts it at 280, 80 from the list's corner.
    m_companion->move(origin + QPoint(width() - m_companion->width(), (height() - m_companion->height()) / 2));
    m_companion->raise();
}

// ---- properties ----

void TB_RightListCtrl::OnTbContextProperties()
{
    if (!m_properties)
        return;
    m_properties->Show();
    FillPropertyDialog(m_items.At(GetSelectedItemId()));
}

// Fills the window from one element. Fields with no value are written as empty too, so that
// nothing stays from the item shown before.
void TB_RightListCtrl::FillPropertyDialog(const TB_ItemElem& element)
{
    if (!m_properties)
        return;
    TB_PropertyDialog& dialog = *m_properties;
    TB_Node* node = element.GetNode();
    if (!node) {
        // An element without a node, a drawing or nothing at all, blanks every text through one
        // loop over the setters; a drawing then still gets its picture.
        for (auto setter : {&TB_PropertyDialog::SetArtistName, &TB_PropertyDialog::SetCopyright,
                            &TB_PropertyDialog::SetFilename, &TB_PropertyDialog::SetType,
                            &TB_PropertyDialog::SetModified, &TB_PropertyDialog::SetVersion,
                            &TB_PropertyDialog::SetSource})
            (dialog.*setter)(QString());
        dialog.SetSize(0);
        dialog.ClearDetailsTable();
        QPixmap picture;
        // Rendering is forced, as the window shows a picture in any list mode.
        if (element.IsDrawing() && RenderDrawingThumbnail(element.GetDrawingObj(), element.GetDopeSheet(), true))
            picture = TakeCanvasPicture();
        dialog.SetPixmap(picture);
        return;
    }
    dialog.SetArtistName(node->GetArtistName().ToQString());
    dialog.SetCopyright(node->GetCopyright().ToQString());
    dialog.SetFilename(node->GetName().ToQString());
    dialog.SetSize(static_cast<long>(node->GetSize()));
    dialog.SetType(node->GetFileTypeAsString().ToQString());
    dialog.SetModified(DateOf(node));
    dialog.SetVersion(VersionOf(node));
    QString source;
    // An id of 0 means the node is not a link, and the source stays empty. A link whose target the
    // manager cannot find is shown as unknown.
    if (!(node->GetLinkSrcId() == UT_Id(0))) {
        AS_MediaManager* manager = AS_MediaManager::GetInstance();
        TB_Node* linked = manager ? manager->GetTemplateNode(node->GetLinkSrcId()) : nullptr;
        source = linked ? linked->GetFullDisplayName().ToQString() : QTr("unknown link");
    }
    dialog.SetSource(source);
    dialog.ClearDetailsTable();
    QPixmap picture;
    switch (node->GetFileType()) {
    case TB_Node::kSoundFile: picture = m_largeSound; break;
    case TB_Node::kTemplateFile:
    case TB_Node::kImageFile:
    case TB_Node::kMovieFile:
        // Images and movies are rendered here as well, although the list itself shows a fixed icon
        // for movies. If the render fails the picture is cleared.
        if (RenderTemplateThumbnail(dynamic_cast<TB_TemplateNode*>(node), true))
            picture = TakeCanvasPicture();
        break;
    default: break;
    }
    dialog.SetPixmap(picture);
    auto* templ = dynamic_cast<TB_VorlZaskTemplate*>(node);
    if (!templ)
        return;
    std::unique_ptr<DD_DragLevelList> levels;
    std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
    std::unique_ptr<DD_DragBmpList> bitmaps;
    int version = 0;
    // One call fills all three lists. Only the descriptors are read here; the others are freed on
    // return.
    templ->GetDragLevelList(levels, descriptors, bitmaps, version);
    if (!descriptors)
        return;
    for (unsigned i = 0; i < descriptors->CountObjectDescriptor(); ++i) {
        const DD_DragLevelDescriptor* descriptor = descriptors->GetLevelDescriptor(i);
        if (!descriptor)
            continue;
        // Adds up the lengths of the element's sequences, not the span they cover: sequences of 10
        // and 5 frames give 15, whatever gap lies between them.
        long frames = 0;
        for (unsigned s = 0; s < descriptor->CountSequences(); ++s) {
            long start = 0;
            long length = 0;
            if (descriptor->GetSequence(s, start, length))
                frames += length;
        }
        // Two spaces for each level below the first: depth 1 gives none and depth 3 gives four.
        // The max keeps depth 0 from asking for a negative number of spaces.
        const QString indent(2 * std::max(0, descriptor->GetDepth() - 1), QLatin1Char(' '));
        dialog.AddDetailElement(indent + TB_Utilities::GetLevelTypeAsString(descriptor).ToQString(),
                                static_cast<int>(frames));
    }
}
