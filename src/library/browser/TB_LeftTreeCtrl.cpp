/*
 * Shows the project's scenes, clips and drawing elements next to the open libraries and their
 * catalogs, and runs the library commands on the selected row. A row carries an item id, and the
 * element behind it is looked up in m_items. Commands are handed this tree and the list pane, and
 * the pane methods adjust rows by node id. Project changes arrive through the two observer
 * methods. A drag is described by Facts, judged by TB_DecideDragOver and carried out by
 * DropObject. Commands that change the tree first call GetSelectedItemElem, which also sets
 * m_current.
 */
#include "library/browser/TB_LeftTreeCtrl.h"

#include "library/artlibrary/TB_LibraryFiles.h"

#include "app/shell/MainApplication.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/DB_Exception.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragUtil.h"
#include "document/project/AS_CompositionOrder.h"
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
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "library/browser/TB_PreviewCtrl.h"
#include "library/browser/TB_RightListCtrl.h"
#include "library/commands/TB_Commands.h"
#include "sheetcommands/clipboard/DC_ClipBoardInfo.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"
#include "sheetcommands/templates/DC_UpdateFromTemplate.h"
#include "sheetcommands/toolkit/DD_QtDragSource.h"
#include "app/editors/VZSAppCommandInterface.h"
#include "core/settings/UT_ConfigStrings.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "edittools/selection/DT_Selection.h"
#include "sheetcommands/templates/DC_TemplateCommands.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>


namespace {

UT_String Tr(const char* text) { return UT_LoadString(text); }
QString QTr(const char* text) { return Tr(text).ToQString(); }
UT_String U(const QString& text) { return UT_String(text); }

// The values come in pairs, open at an even number and closed right after it. SetupItem picks an
// open value and adds 1 for the closed picture, so a new kind has to be added as such a pair.
enum Icon {
    kElementOpen, kElementClosed, kSceneOpen, kSceneClosed, kProjectOpen, kProjectClosed, kCatalogOpen,
    kCatalogClosed, kLocalOpen, kLocalClosed, kGlobalOpen, kGlobalClosed, kGlobalOpenLock, kGlobalClosedLock
};
// Indexed by Icon, so the order must follow the enum: entry 12 is the open locked library and
// entry 13 its closed twin.
const char* const kIconFiles[14] = {
    "element_open", "element_closed", "scene_open", "scene_closed", "animation_open", "animation_closed",
    "catalog_open", "catalog_closed", "local_open", "local_closed", "global_open", "global_closed",
    "global_open_lock", "global_closed_lock"};

TB_CatalogRootNode* RootOf(const TB_ItemElem& element)
{
    return element.GetNode() ? element.GetNode()->GetRoot() : nullptr;
}

bool IsLibrary(const TB_ItemElem& element)
{
    return element.GetNode() && dynamic_cast<TB_CatalogRootNode*>(element.GetNode()) != nullptr;
}

bool IsGlobalLibrary(const TB_ItemElem& element)
{
    auto* root = dynamic_cast<TB_CatalogRootNode*>(element.GetNode());
    return root && root->IsGlobal();
}

// Joins the template folder and the save path. An invalid file spec comes back when either is
// missing, and OnProperty then shows the path as unknown.
PL_FileSpec LibraryFile(TB_CatalogRootNode* root)
{
    PL_FileSpec folder;
    if (!root || !root->GetTemplateFolder(folder) || root->GetSavePath().empty())
        return PL_FileSpec();
    folder.Add(root->GetSavePath());
    return folder;
}

// The element's catalog: the node itself when it is one, else its parent.
TB_CatalogNode* CatalogOf(const TB_ItemElem& element)
{
    if (auto* catalog = dynamic_cast<TB_CatalogNode*>(element.GetNode()))
        return catalog;
    return element.GetNode() ? element.GetNode()->GetParentCatalog() : nullptr;
}

} // namespace

// Decides from the facts alone and touches neither tree nor project, so key state and rows must be
// collected beforehand by Facts. The result is one action, or None to refuse the drop.
TB_DropAction TB_DecideDragOver(const TB_DragOverFacts& f)
{
    using T = TB_DragOverFacts::Target;
    using D = TB_DragOverFacts::Dragged;
    switch (f.target) {
    case T::None:
        return TB_DropAction::None;
    case T::LibraryNode:
        // A locked target refuses everything, before the kind of the dragged item is looked at.
        if (f.targetReadOnly)
            return TB_DropAction::None;
        switch (f.dragged) {
        case D::LibraryNode:
            // Refuses a node dropped on itself, a node dropped inside its own subtree and a whole
            // library. Dropping a node on the catalog that already holds it would move nothing, so
            // that is allowed just with the copy key: Arms dragged from Robots onto Robots gives
            // None, and Copy with the key down.
            if (f.draggedIsTarget || f.draggedIsAncestor || f.draggedIsLibrary || (f.draggedIsParent && !f.copyKey))
                return TB_DropAction::None;
            if (f.copyKey)
                return TB_DropAction::Copy;
            // A locked source cannot give up its node, so the move turns into a copy.
            return f.draggedReadOnly ? TB_DropAction::Copy : TB_DropAction::Move;
        case D::ProjectItem:
            return f.draggedHasProject ? TB_DropAction::Copy : TB_DropAction::None;
        case D::Nothing:
            // Reached when the drag started in neither the tree nor the list. Level descriptors in
            // the payload, or the copy key, are enough to allow a copy.
            return f.copyKey || f.levelDescriptors ? TB_DropAction::Copy : TB_DropAction::None;
        }
        return TB_DropAction::None;
    case T::Element:
        // Project rows need a project, and they refuse a catalog file. An element takes just
        // payloads with level descriptors, and its answer is a copy even with the link key down.
        if (!f.hasProject || f.catalogFile)
            return TB_DropAction::None;
        return f.levelDescriptors ? TB_DropAction::Copy : TB_DropAction::None;
    case T::SceneOrClip:
        if (!f.hasProject || f.catalogFile)
            return TB_DropAction::None;
        // Scenes and clips are the one kind of target that can answer with a link.
        return f.linkKey ? TB_DropAction::Link : TB_DropAction::Copy;
    case T::Project:
        return TB_DropAction::None;
    }
    return TB_DropAction::None;
}

// ---- construction ----

TB_LeftTreeCtrl::TB_LeftTreeCtrl(TB_ItemCol& items, TB_PreviewCtrl* preview, QWidget* parent)
    : QTreeWidget(parent), m_items(items), m_preview(preview)
{
    setObjectName("Template Browser Left Tree Ctrl");
    setSelectionMode(QAbstractItemView::SingleSelection);
    setRootIsDecorated(true);
    setColumnCount(1);
    setHeaderLabels({QTr("Category")});
    header()->hide();
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    // The array index is the Icon value, so the loop bound, the enum and the file list must change
    // together.
    for (int i = 0; i < 14; ++i)
        m_icons[i] = QPixmap::fromImage(RM_RenderResource::RM_LoadImage(
            UT_String((std::string("icons/TemplateBrowserLib/") + kIconFiles[i] + ".png").c_str())));

    // Registers the payload kinds the tree accepts. A kind whose type object is null is skipped.
    for (const DD_DragObjectType* type :
         {DD_DragVectorLevelDescriptor::s_pObjectType, DD_DragBitmapLevelDescriptor::s_pObjectType,
          DD_DragSoundLevelDescriptor::s_pObjectType, DD_DragPegLevelDescriptor::s_pObjectType,
          DD_DragEffectLevelDescriptor::s_pObjectType, DD_DragParamGroupLevelDescriptor::s_pObjectType,
          DD_DragCameraLevelDescriptor::s_pObjectType, DD_DragLevelDescriptorList::s_pObjectType,
          DD_DragTemplateFileDescriptor::s_pObjectType, DD_DragSoundFileDescriptor::s_pObjectType,
          DD_DragImageFileDescriptor::s_pObjectType, DD_DragMovieFileDescriptor::s_pObjectType,
          DD_DragCatalogFileDescriptor::s_pObjectType})
        if (type)
            AddSupportedObject(*type);
    viewport()->setAcceptDrops(true);
    // The drop receiver is tied to the viewport, not the widget, so drag positions are viewport
    // coordinates and ItemAt can pass them straight to itemAt.
    ConnectTo(DD_QtComponent(viewport()));
    GUT_ActionTargetList::GetInstance()->RegisterTarget(this);

    std::map<UT_String, RM_GuiResource::tMenuBarElem> loaded;
    const UI_Accelerators* keys = nullptr;
    if (MainApplication* app = MainApplication::Instance())
        keys = app->GetAccelerators();
    if (!keys)
        keys = UI_Accelerators::GetInstance();
    try {
        if (keys)
            RM_GuiResource::RM_LoadMenus(UT_String("template_browser_left_menus.xml"), *keys, this, &loaded);
    } catch (const std::exception& e) {
        // A broken menu file leaves the tree without its menu, never without the tree.
        qWarning("library tree menus: %s", e.what());
    }
    // Only the first menu named as the translated "context" is kept, and the destructor deletes
    // it. The others are deleted here because nothing else would hold on to them.
    for (auto& [name, entry] : loaded) {
        if (name == U(QCoreApplication::translate("Menu", "context")) && !m_menu)
            m_menu = entry.menu;
        else
            delete entry.menu;
    }

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &TB_LeftTreeCtrl::OnSelectionChanged);
    connect(this, &QTreeWidget::itemChanged, this, &TB_LeftTreeCtrl::OnItemRenamed);
    connect(this, &QWidget::customContextMenuRequested, this, &TB_LeftTreeCtrl::OnContextMenuRequested);
}

TB_LeftTreeCtrl::~TB_LeftTreeCtrl()
{
    // Passing null takes this tree off the project's observer lists, so no later notification
    // reaches a destroyed object.
    ConnectToAnimationSet(nullptr);
    GUT_ActionTargetList::GetInstance()->UnregisterTarget(this);
    delete m_menu;
}

// Leaves the old project's two notifiers before joining those of the new one. Calling it again
// with the same project therefore does not register the tree twice. Rows are not touched here;
// CrtlSyncToRootNodes builds them.
void TB_LeftTreeCtrl::ConnectToAnimationSet(CAnimationSetObj* project)
{
    if (m_project) {
        if (auto* proxy = m_project->GetDopeSheetNotifProxy())
            proxy->RemoveObserver(this);
        if (auto* media = dynamic_cast<AS_MediaManager*>(m_project->GetMediaManager()))
            media->RemoveObserver(this);
    }
    m_project = project;
    if (m_project) {
        if (auto* proxy = m_project->GetDopeSheetNotifProxy())
            proxy->AddObserver(this);
        if (auto* media = dynamic_cast<AS_MediaManager*>(m_project->GetMediaManager()))
            media->AddObserver(this);
    }
}

// ---- filling ----

void TB_LeftTreeCtrl::CrtlSyncToRootNodes()
{
    // The project row comes first and the libraries follow in the manager's order. The -1 values
    // stand for no scene and no level, which separates this element from those of the scenes below
    // it.
    m_projectItem = InsertItem(TB_ItemElem(m_project, -1, AS_CommonLevelId(-1)), nullptr, nullptr, true);
    for (TB_CatalogRootNode* root : TB_TemplateMgr::GetInstance()->GetRootList())
        InsertItem(TB_ItemElem(root), nullptr, nullptr);
    // Selecting the first row raises the selection signal, which fills the list and the preview
    // and sets the caption.
    if (topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(0));
}

// Adds the element to m_items, creates its row and then fills in the children, so one call builds
// a whole subtree. Without a sibling to follow, the row goes last; with one at index 2, it goes to
// index 3.
TB_LeftTreeCtrlItem* TB_LeftTreeCtrl::InsertItem(const TB_ItemElem& element, TB_LeftTreeCtrlItem* parent,
                                                 TB_LeftTreeCtrlItem* after, bool isProject)
{
    const TB_ItemId id = m_items.Add(element);
    auto* item = new TB_LeftTreeCtrlItem(id);
    // Blocks the tree's signals until the method returns, so building rows does not look like a
    // selection change or a finished rename.
    const QSignalBlocker block(this);
    if (parent) {
        const int at = after ? parent->indexOfChild(after) + 1 : parent->childCount();
        parent->insertChild(at, item);
    } else {
        const int at = after ? indexOfTopLevelItem(after) + 1 : topLevelItemCount();
        insertTopLevelItem(at, item);
    }
    // Must be set before SetupItem and Populate, since both recognize the project row by comparing
    // with this pointer.
    if (isProject)
        m_projectItem = item;
    // The element keeps a pointer back to its row, which lets ItemOf go from an id to a row
    // without a search.
    if (TB_ItemElem* stored = m_items.Get(id))
        stored->SetTreeItem(item);
    SetupItem(item);
    Populate(item);
    return item;
}

// Adds the children that suit the kind of row: subcatalogs for a catalog, scenes and then clips
// for the project, drawing elements for a scene or clip. InsertItem calls back into this method,
// so the depth follows the data.
void TB_LeftTreeCtrl::Populate(TB_LeftTreeCtrlItem* item)
{
    const TB_ItemElem element = ElementOf(item);
    if (auto* catalog = element.GetCatalogNode()) {
        // A counter and not a flag, because filling is recursive: an inner call that ends must not
        // let list updates through while an outer one is still running.
        ++m_populating;
        for (auto it = catalog->Begin(); it != catalog->End(); ++it)
            if (dynamic_cast<TB_CatalogNode*>(*it))
                InsertItem(TB_ItemElem(*it), item, nullptr);
        --m_populating;
        return;
    }
    if (item == m_projectItem && m_project) {
        ++m_populating;
        for (CDopeSheetObj* scene : m_project->GetDopeSheetOrder())
            InsertItem(TB_ItemElem(m_project, scene->GetDopeSheetId(), AS_CommonLevelId(-1)), item, nullptr);
        if (auto* media = dynamic_cast<AS_MediaManager*>(m_project->GetMediaManager()))
            for (auto it = media->Begin(); it != media->End(); ++it)
                InsertItem(TB_ItemElem(m_project, (*it)->GetDopeSheetId(), (*it)->GetGuid()), item, nullptr);
        --m_populating;
        return;
    }
    if (element.IsMedia()) {
        AS_MediaObj* media = element.GetMediaObj();
        // A clip that cannot be loaded keeps its row but gets no children.
        if (!media || !media->Load())
            return;
        media->Edit();
        auto* holder = dynamic_cast<AS_MediaManager*>(m_project->GetMediaManager());
        auto* node = holder ? dynamic_cast<TB_TemplateNode*>(holder->GetTemplateNode(media->GetGuid())) : nullptr;
        if (!node)
            return;
        node->SetModif(true);
        node->UpdateVersionId();
        AddSceneLevels(item, media->GetDopeSheet());
        return;
    }
    if (element.IsDopeSheet())
        AddSceneLevels(item, element.GetDopeSheet());
}

// A level that appears several times in the composition order gets one row. For an order of A, B,
// A the ids seen stop the third entry, so the rows are A and B, in order of first appearance.
void TB_LeftTreeCtrl::AddSceneLevels(TB_LeftTreeCtrlItem* sceneItem, CDopeSheetObj* scene)
{
    if (!scene || !scene->GetSPCompositionOrder())
        return;
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    std::vector<AS_CommonLevelId> seen;
    for (int i = 0; i < order->GetSize(); ++i) {
        AS_DopeSheetLevelObj* level = order->GetLevelPtr(static_cast<unsigned>(i));
        if (!level || std::find(seen.begin(), seen.end(), level->GetCommonLevelId()) != seen.end())
            continue;
        seen.push_back(level->GetCommonLevelId());
        AddLevelIfValid(sceneItem, scene, level->GetCommonLevelId());
    }
}

void TB_LeftTreeCtrl::AddLevelIfValid(TB_LeftTreeCtrlItem* sceneItem, CDopeSheetObj* scene, AS_CommonLevelId id)
{
    // Only drawing levels get a row; other kinds in the composition order are passed over without
    // notice.
    if (!dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(id)))
        return;
    const TB_ItemElem& owner = ElementOf(sceneItem);
    if (owner.IsMedia()) {
        TB_ItemElem clip(m_project, owner.GetSceneId(), owner.GetMediaId());
        // A clip's element: the clip's scene with the element's level.
        TB_ItemElem element(m_project, scene->GetDopeSheetId(), id);
        InsertItem(element, sceneItem, nullptr);
        return;
    }
    InsertItem(TB_ItemElem(m_project, scene->GetDopeSheetId(), id), sceneItem, nullptr);
}

void TB_LeftTreeCtrl::AddClip(AS_MediaObj* media)
{
    if (!m_projectItem || m_projectItem->childCount() == 0 || !media)
        return;
    ++m_populating;
    InsertItem(TB_ItemElem(m_project, media->GetDopeSheetId(), media->GetGuid()), m_projectItem, nullptr);
    --m_populating;
}

// Removes a row with its subtree and also drops the ids from m_items. Null is accepted, so callers
// can pass the result of a failed search directly.
void TB_LeftTreeCtrl::RemoveItem(TB_LeftTreeCtrlItem* item)
{
    if (!item)
        return;
    // Children go first, from the last one down, so that the elements of the whole subtree leave
    // the collection and not just that of the top row.
    while (item->childCount() > 0)
        RemoveItem(item->Child(item->childCount() - 1));
    // These members are plain pointers to rows. Each must be cleared before the row is deleted, or
    // a later command would work on freed memory.
    if (item == m_current)
        m_current = nullptr;
    if (item == m_renaming)
        m_renaming = nullptr;
    if (item == m_projectItem)
        m_projectItem = nullptr;
    m_items.RemoveItem(item->GetItemId());
    // Taken out whole first: selection signals must never see a half-destroyed item.
    if (QTreeWidgetItem* parent = item->parent())
        parent->removeChild(item);
    else
        takeTopLevelItem(indexOfTopLevelItem(item));
    delete item;
}

// ---- display ----

const TB_ItemElem& TB_LeftTreeCtrl::ElementOf(const QTreeWidgetItem* item) const
{
    const auto* tree = static_cast<const TB_LeftTreeCtrlItem*>(item);
    // The returned reference points into m_items. Callers that go on to add or remove rows take a
    // copy of the element first.
    return tree ? m_items.At(tree->GetItemId()) : sg_emptyElem;
}

TB_LeftTreeCtrlItem* TB_LeftTreeCtrl::ItemOf(const TB_ItemId& id) const
{
    const TB_ItemElem& element = m_items.At(id);
    return static_cast<TB_LeftTreeCtrlItem*>(element.GetTreeItem());
}

// Rereads name, expand mark, editability and icon from the element, so it serves new rows and
// changed ones alike. The node test comes first, then the project row, and the level test is last.
void TB_LeftTreeCtrl::SetupItem(TB_LeftTreeCtrlItem* item)
{
    const TB_ItemElem& element = ElementOf(item);
    QString text;
    bool expandable = false;
    bool renamable = false;
    if (TB_Node* node = element.GetNode()) {
        text = node->GetName().ToQString();
        auto* catalog = element.GetCatalogNode();
        expandable = catalog && catalog->HasChildren();
        // Library nodes can be renamed in place unless locked. Project rows never get the editable
        // flag here.
        renamable = !node->IsLocked();
    } else if (item == m_projectItem) {
        text = QTr("Animation");
        expandable = true;
    } else if (element.IsMedia()) {
        if (AS_MediaObj* media = element.GetMediaObj())
            text = media->GetName().ToQString();
        expandable = true;
    } else if (element.IsDopeSheet()) {
        if (CDopeSheetObj* scene = element.GetDopeSheet())
            text = scene->GetName().ToQString();
        expandable = true;
    } else if (AS_DopeSheetLevelObj* level = element.GetLevel()) {
        text = level->GetLevelName().ToQString();
    }
    const QSignalBlocker block(this);
    item->setText(0, text);
    // A scene or catalog can show the expand mark before it has any child rows; the other rows
    // show it only when children exist.
    item->setChildIndicatorPolicy(expandable ? QTreeWidgetItem::ShowIndicator
                                             : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (renamable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    const bool selected = item->isSelected();
    int icon = kElementOpen;
    // The root test has to precede the plain node test, because a root is a node too and would
    // otherwise get the catalog icon.
    if (auto* root = dynamic_cast<TB_CatalogRootNode*>(element.GetNode()))
        icon = !root->IsGlobal() ? kLocalOpen : (root->IsLocked() ? kGlobalOpenLock : kGlobalOpen);
    else if (element.GetNode())
        icon = kCatalogOpen;
    else if (item == m_projectItem)
        icon = kProjectOpen;
    else if (element.IsMedia() || element.IsDopeSheet())
        icon = kSceneOpen;
    // A selected row shows the open picture and the others the closed one. For an unselected
    // global library without a lock that is kGlobalOpen, 10, plus 1, giving 11.
    item->setIcon(0, QIcon(m_icons[selected ? icon : icon + 1]));
}

// Goes over the whole tree because a selection change affects two rows: the one that opens and the
// one that closes.
void TB_LeftTreeCtrl::RefreshIcons()
{
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it)
        SetupItem(static_cast<TB_LeftTreeCtrlItem*>(*it));
}

// ---- lookups ----

TB_LeftTreeCtrlItem* TB_LeftTreeCtrl::Selected() const
{
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? nullptr : static_cast<TB_LeftTreeCtrlItem*>(chosen.front());
}

TB_ItemId TB_LeftTreeCtrl::GetSelectedTreeItemId() const
{
    TB_LeftTreeCtrlItem* item = Selected();
    return item ? item->GetItemId() : TB_ItemId();
}

// The item list asks for the selected library node (it matches the nodes a
// command adds or removes under it); an item of the project has none.
UT_Id TB_LeftTreeCtrl::GetSelectedItemId() const { return ElementOf(Selected()).GetGuid(); }

const TB_ItemElem& TB_LeftTreeCtrl::GetSelectedItemElem()
{
    // Storing the row is a side effect that callers depend on: OnTbLeftContextNewCatalog and
    // OnTbLeftContextRename use m_current right after this call.
    m_current = Selected();
    return ElementOf(m_current);
}

// Searches every row in tree order and compares node ids. Project rows have no node and are
// skipped. The cast is needed because Qt's iterator takes a non-const tree.
TB_LeftTreeCtrlItem* TB_LeftTreeCtrl::FindItem(const UT_Id& nodeId) const
{
    QTreeWidgetItemIterator it(const_cast<TB_LeftTreeCtrl*>(this));
    for (; *it; ++it) {
        const TB_ItemElem& element = ElementOf(*it);
        if (element.GetNode() && element.GetNode()->GetId() == nodeId)
            return static_cast<TB_LeftTreeCtrlItem*>(*it);
    }
    return nullptr;
}

// Looks only at direct children of the project row. The IsDopeSheet test matters because clips
// carry a scene id as well and sit in the same place.
TB_LeftTreeCtrlItem* TB_LeftTreeCtrl::SceneItem(AS_DopeSheetId scene) const
{
    if (!m_projectItem)
        return nullptr;
    for (int i = 0; i < m_projectItem->childCount(); ++i) {
        const TB_ItemElem& element = ElementOf(m_projectItem->child(i));
        if (element.IsDopeSheet() && element.GetSceneId() == scene)
            return m_projectItem->Child(i);
    }
    return nullptr;
}

TB_LeftTreeCtrlItem* TB_LeftTreeCtrl::ClipItem(const UT_Id& media) const
{
    if (!m_projectItem)
        return nullptr;
    for (int i = 0; i < m_projectItem->childCount(); ++i) {
        const TB_ItemElem& element = ElementOf(m_projectItem->child(i));
        if (element.IsMedia() && element.GetMediaId() == media)
            return m_projectItem->Child(i);
    }
    return nullptr;
}

// Goes through the scene row, so elements below a clip are not found this way.
TB_LeftTreeCtrlItem* TB_LeftTreeCtrl::ElementItem(AS_DopeSheetId scene, AS_CommonLevelId level) const
{
    TB_LeftTreeCtrlItem* sceneItem = SceneItem(scene);
    if (!sceneItem)
        return nullptr;
    for (int i = 0; i < sceneItem->childCount(); ++i)
        if (ElementOf(sceneItem->child(i)).GetLevelId() == level)
            return sceneItem->Child(i);
    return nullptr;
}

UT_UndoRedoManager* TB_LeftTreeCtrl::Undo() const { return m_project ? m_project->GetUndoRedoManager() : nullptr; }

AS_DopeSheetId TB_LeftTreeCtrl::CurrentScene() const
{
    return m_project && m_project->GetCurrentDopeSheet() ? m_project->GetCurrentDopeSheet()->GetDopeSheetId() : -1;
}

TB_RightListCtrlIntr* TB_LeftTreeCtrl::ListPane() const { return m_list; }

void TB_LeftTreeCtrl::ClearUndo()
{
    if (UT_UndoRedoManager* undo = Undo())
        undo->ClearAll();
}

// ---- pane interface ----

bool TB_LeftTreeCtrl::InsertTBItem(TB_Node* node, const UT_Id& parentId)
{
    // Returns false when the parent has no row here. A node that is not a catalog gets no row
    // either, yet still counts as handled, and the parent is refreshed because its expand mark may
    // change.
    TB_LeftTreeCtrlItem* parent = FindItem(parentId);
    if (!parent || !node)
        return false;
    if (dynamic_cast<TB_CatalogNode*>(node))
        InsertItem(TB_ItemElem(node), parent, nullptr);
    SetupItem(parent);
    return true;
}

bool TB_LeftTreeCtrl::RemoveTBItem(TB_Node*, const UT_Id& id)
{
    TB_LeftTreeCtrlItem* item = FindItem(id);
    if (!item)
        return false;
    // The parent is read before the removal, since the row is deleted by then and could no longer
    // be asked.
    TB_LeftTreeCtrlItem* parent = item->Parent();
    RemoveItem(item);
    if (parent)
        SetupItem(parent);
    return true;
}

void TB_LeftTreeCtrl::SetParentNameAndSort(TB_Node* node, const UT_Id& id)
{
    // Refreshes the renamed row, and the caption too if that row is selected. For a node below a
    // library the sibling rows are refreshed as well.
    TB_LeftTreeCtrlItem* item = FindItem(id);
    if (!item)
        return;
    SetupItem(item);
    if (item->isSelected())
        emit ChangeParentName(Caption(ElementOf(item)));
    if (node && !dynamic_cast<TB_CatalogRootNode*>(node) && item->Parent())
        for (int i = 0; i < item->Parent()->childCount(); ++i)
            SetupItem(item->Parent()->Child(i));
}

void TB_LeftTreeCtrl::NotifyRight()
{
    if (m_list)
        m_list->Update(GetSelectedTreeItemId());
}

// Climbs to the library first and then works down: the ancestors are expanded on the way and the
// node itself becomes the current row. A node without a row, such as a template, leaves just its
// ancestors open.
void TB_LeftTreeCtrl::SelectNode(TB_Node* node, bool open)
{
    if (!node)
        return;
    if (node->GetParent())
        SelectNode(node->GetParent(), true);
    if (TB_LeftTreeCtrlItem* item = FindItem(node->GetId())) {
        if (open)
            item->setExpanded(true);
        else
            setCurrentItem(item);
    }
}

// ---- selection and caption ----

QString TB_LeftTreeCtrl::Caption(const TB_ItemElem& element) const
{
    // Library nodes give a path from the root, as in "Library - Robots\Arms". Project rows give
    // parts divided by colons, as in "Library - Animation : Scene 1 : Body", and stop at the first
    // part that is missing.
    QString text = QTr("Library - ");
    if (TB_Node* node = element.GetNode()) {
        QStringList names;
        for (TB_Node* n = node; n; n = n->GetParent())
            names.prepend(n->GetName().ToQString());
        return text + names.join('\\');
    }
    text += QTr("Animation");
    if (element.GetSceneId() != -1) {
        if (CDopeSheetObj* scene = element.GetDopeSheet()) {
            text += " : " + scene->GetName().ToQString();
            if (AS_DopeSheetLevelObj* level = element.GetLevel())
                text += " : " + level->GetLevelName().ToQString();
        }
    }
    return text;
}

// Icons are refreshed before anything else, so they are also right when the selection has become
// empty. List, preview and caption then follow the new row.
void TB_LeftTreeCtrl::OnSelectionChanged()
{
    RefreshIcons();
    TB_LeftTreeCtrlItem* item = Selected();
    if (!item)
        return;
    const TB_ItemElem& element = ElementOf(item);
    if (!element.GetNode() && !element.GetProject())
        return;
    // Skipped while rows are being filled in, since the list would otherwise be rebuilt for
    // passing states.
    if (m_populating == 0)
        NotifyRight();
    if (m_preview)
        m_preview->SelectItem(item->GetItemId());
    emit ChangeParentName(Caption(element));
}

// ---- channels ----

void TB_LeftTreeCtrl::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    using K = AS_DopeSheetUpdateData;
    // The notice that comes before a change of scene is dropped.
    if (data.m_kind == K::CurrentSceneChanging || !m_project)
        return;
    // A notification without a scene gets -1, the value this tree uses for no scene.
    const AS_DopeSheetId sceneId = data.m_scene ? data.m_scene->GetDopeSheetId() : -1;
    const auto selectedSameLevel = [&](AS_CommonLevelId level) {
        // The list shows what belongs to the selected row, so it needs an update only when the
        // level that changed is the selected one.
        const TB_ItemElem& selected = ElementOf(Selected());
        return selected.IsLevel() && selected.GetLevelId() == level;
    };
    switch (data.m_category) {
    case K::SceneCategory:
        // The SceneItem test keeps a repeated notification from adding a second row for the same
        // scene.
        if (data.m_kind == K::SceneAdded && data.m_scene && m_projectItem && !SceneItem(sceneId)) {
            // Scenes come before clips, in the project's order.
            TB_LeftTreeCtrlItem* after = nullptr;
            // Ends with the last scene row, after which the new one is placed. With scenes at 0
            // and 1 and clips from 2 on, the new scene lands at 2 and the clips move down.
            for (int i = 0; i < m_projectItem->childCount(); ++i)
                if (ElementOf(m_projectItem->child(i)).IsDopeSheet())
                    after = m_projectItem->Child(i);
            if (after)
                InsertItem(TB_ItemElem(m_project, sceneId, AS_CommonLevelId(-1)), m_projectItem, after);
            else {
                // With no scene row to follow, InsertItem would leave the row behind the clips, so
                // it is taken out and put back at index 0.
                auto* item = InsertItem(TB_ItemElem(m_project, sceneId, AS_CommonLevelId(-1)), m_projectItem, nullptr);
                const QSignalBlocker block(this);
                m_projectItem->removeChild(item);
                m_projectItem->insertChild(0, item);
            }
        } else if (data.m_kind == K::SceneRemoving) {
            RemoveItem(SceneItem(sceneId));
        } else if (data.m_kind == K::SceneReordered + 0 || data.m_kind == K::SceneRenamed ||
                   data.m_kind == static_cast<K::enNotifKind>(3)) {
            if (TB_LeftTreeCtrlItem* item = SceneItem(sceneId))
                SetupItem(item);
        }
        break;
    case K::LevelCategory:
        if (data.m_kind == K::LevelsAdded || data.m_kind == K::LevelsCreated) {
            // Elements are added only if the scene has a row, and ids that are already shown are
            // left alone.
            if (TB_LeftTreeCtrlItem* item = SceneItem(sceneId))
                for (AS_CommonLevelId id : data.m_commonLevelIds)
                    if (!ElementItem(sceneId, id))
                        AddLevelIfValid(item, data.m_scene, id);
        } else if (data.m_kind == K::LevelsRemoved) {
            for (AS_CommonLevelId id : data.m_commonLevelIds)
                RemoveItem(ElementItem(sceneId, id));
        } else if (data.m_kind == K::LevelRenamed && data.m_level) {
            if (TB_LeftTreeCtrlItem* item = ElementItem(sceneId, data.m_level->GetCommonLevelId()))
                SetupItem(item);
            if (selectedSameLevel(data.m_level->GetCommonLevelId()))
                NotifyRight();
        }
        break;
    case K::DrawingLevelCategory:
    case K::TimingCategory: {
        AS_DopeSheetLevelObj* level = nullptr;
        // Drawing and timing changes leave the rows as they are; they matter only to the list
        // pane, and only for the level it is showing.
        if (data.m_kind == K::DrawingRenamed || data.m_kind == K::DrawingRemoved || data.m_kind == K::DrawingAdded)
            level = data.m_level;
        else if ((data.m_kind == K::TimingChanged || data.m_kind == K::CellsRemoved) && data.m_cellIterator)
            level = data.m_level;
        if (level && selectedSameLevel(level->GetCommonLevelId()))
            NotifyRight();
        break;
    }
    default:
        break;
    }
}

void TB_LeftTreeCtrl::OnUpdateMediaManager(const AS_MediaManagerUpdateData& data)
{
    AS_MediaObj* media = data.GetMediaObj();
    if (!media)
        return;
    switch (data.GetOperation()) {
    case AS_MediaManagerUpdateData::MediaAdded:
        AddClip(media);
        break;
    case AS_MediaManagerUpdateData::MediaReleased:
        RemoveItem(ClipItem(media->GetGuid()));
        break;
    case AS_MediaManagerUpdateData::NodeRemoved:
        // The clip's row is built anew rather than refreshed, because its children were made from
        // the node that is now gone. The new row goes to the end of the project's children.
        RemoveItem(ClipItem(media->GetGuid()));
        AddClip(media);
        break;
    }
}

// ---- library commands ----

void TB_LeftTreeCtrl::LeaveTemplateScene()
{
    // Does nothing unless the current scene belongs to a template. The commands that close, delete
    // or reload call this before they touch nodes, so the project is not left standing in a scene
    // that is about to vanish.
    if (!m_project || !m_project->IsCurrDSaTemplate() || m_project->GetDopeSheetOrder().empty())
        return;
    CDopeSheetObj* first = m_project->GetDopeSheetOrder().front();
    m_project->SetCurrentDopeSheet(first, CAnimationSetObj::ProjectScene);
    if (auto* proxy = m_project->GetDopeSheetNotifProxy())
        proxy->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::CurrentSceneChanged, *first);
}

void TB_LeftTreeCtrl::RemoveLibraryItem(TB_CatalogRootNode* root)
{
    if (root)
        RemoveItem(FindItem(root->GetId()));
}

// Asks for a folder until one works or the user cancels. The library file takes the folder's name:
// choosing "/art/Robots" leads to "/art/Robots/Robots.vzc". If that file exists it is opened,
// otherwise a new library is created and stored.
void TB_LeftTreeCtrl::OnNewLibrary()
{
    PL_FileSpec start = PR_Preferences::LoadUserPathPref(U("Template"), U("ExportDir"), PL_FileSpec());
    const TB_ItemElem& selected = GetSelectedItemElem();
    // With a library selected, the dialog starts in the folder that contains it, so a new library
    // can be placed beside it. The saved preference remains the start if that folder cannot be
    // accessed.
    if (auto* root = dynamic_cast<TB_CatalogRootNode*>(selected.GetNode())) {
        PL_FileSpec folder;
        if (root->GetTemplateFolder(folder)) {
            folder.Up();
            if (folder.TestAccess(false) == 0)
                start = folder;
        }
    }
    TB_TemplateMgr* mgr = TB_TemplateMgr::GetInstance();
    for (;;) {
        const QString chosen = chooseFolder ? chooseFolder(start.GetFilePath().ToQString())
                                            : QFileDialog::getExistingDirectory(
                                                  window(), QTr("Create Library"), start.GetFilePath().ToQString(),
                                                  QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        if (chosen.isEmpty())
            return;
        PL_FileSpec folder{U(chosen)};
        if (!folder.IsFolder())
            return;
        const UT_String name = folder.GetName(true);
        if (name.empty())
            continue;
        PL_FileSpec file = folder;
        file.Add(name);
        file.AddExtension(U("vzc"));
        if (mgr->IsTemplateLoaded(file)) {
            UT_WarningMessage(Tr("A template library was already found in the specified folder. Choose a "
                                 "different folder for your new template library."));
            continue;
        }
        if (file.IsFile()) {
            // OpenLibraryFile has already told the user about the failure; again just sends the
            // loop back to the folder dialog.
            bool again = false;
            if (!OpenLibraryFile(file, again) && again)
                continue;
            break;
        }
        TB_CatalogRootNode* root = mgr->NewGlobalRootNode(file, name);
        if (!root)
            return;
        InsertItem(TB_ItemElem(root), nullptr, nullptr);
        root->Lock(false);
        root->SetModif(true);
        // The library is already in the tree at this point. A failure to store it goes to the save
        // and error logs and does not take the row away.
        try {
            root->SetStoredVersion(64);
            CDatabaseManager::StoreTemplateRoot(file, root);
        } catch (const std::exception& e) {
            CDatabaseManager::GetSaveLog()->SetFailed(true);
            CDatabaseManager::GetErrorLog()->AddErrorMessage(UT_String(e.what()));
        }
        break;
    }
    if (topLevelItemCount() > 0)
        m_current = TopItem(topLevelItemCount() - 1);
}

// Returns true when the library was opened and its row added. Both failures, already open and not
// readable, warn the user and set askAgain, so the caller decides whether to show its dialog
// again.
bool TB_LeftTreeCtrl::OpenLibraryFile(const PL_FileSpec& file, bool& askAgain)
{
    TB_TemplateMgr* mgr = TB_TemplateMgr::GetInstance();
    askAgain = false;
    if (mgr->IsTemplateLoaded(file)) {
        UT_WarningMessage(Tr("A template library in this folder is already opened. Choose a different template "
                             "library."));
        askAgain = true;
        return false;
    }
    TB_CatalogRootNode* root = nullptr;
    try {
        // An exception and a null result are treated alike, so the user gets the same message with
        // the path for both.
        root = mgr->OpenGlobalRootNode(file, true, false, false);
    } catch (const std::exception&) {
        root = nullptr;
    }
    if (!root) {
        UT_WarningMessage(UT_String(
            QTr("Cannot open following library:\nPath:\"%S\"").replace("%S", file.GetFilePath().ToQString())));
        askAgain = true;
        return false;
    }
    InsertItem(TB_ItemElem(root), nullptr, nullptr);
    return true;
}

void TB_LeftTreeCtrl::OnOpenLibrary()
{
    PL_FileSpec documents;
    documents.InitUserDocumentsFolder();
    for (;;) {
        const std::vector<PL_FileSpec> files = GUT_FileDialog::GetOpenFileName(
            false, documents, U("Template Library(*.vzc)"), window(), "OpenLibrary", UT_String());
        if (files.empty())
            return;
        bool again = false;
        if (OpenLibraryFile(files.front(), again) || !again)
            return;
    }
}

// The order of the steps counts: leave the template scene, drop the cached pictures and the undo
// history, remove the rows, and delete the root last. The element is copied at the start because
// its entry in m_items goes with the row.
void TB_LeftTreeCtrl::OnCloseLibrary()
{
    const TB_ItemElem element = GetSelectedItemElem();
    auto* root = dynamic_cast<TB_CatalogRootNode*>(element.GetNode());
    if (!root || !root->IsGlobal())
        return;
    // Answer 1 is the first button, Yes; any other answer keeps the library open. An unmodified
    // library is closed without a question.
    if (root->IsSomethingModified() &&
        UT_MessageBox(UT_MessageHandler::kInformation, UT_String(),
                      Tr("Closing a modified library. Changes done to this library will not be saved.\nDo you want "
                         "to close this library?"),
                      Tr("Yes"), Tr("No"), UT_String()) != 1)
        return;
    LeaveTemplateScene();
    if (m_list)
        m_list->CleanCatalogPixmapCache();
    // Recorded steps may concern nodes of this library, so the history is emptied before those
    // nodes are deleted.
    ClearUndo();
    RemoveLibraryItem(root);
    TB_TemplateMgr::GetInstance()->DeleteRootNode(root);
    if (m_list)
        m_list->Update(TB_ItemId());
    m_current = nullptr;
}

void TB_LeftTreeCtrl::OnDeleteLibrary()
{
    const TB_ItemElem element = GetSelectedItemElem();
    auto* root = dynamic_cast<TB_CatalogRootNode*>(element.GetNode());
    if (!root || !root->IsGlobal())
        return;
    if (UT_MessageBox(UT_MessageHandler::kInformation, UT_String(),
                      Tr("Are you sure you want to remove the collection?"), Tr("Yes"), Tr("No"), UT_String()) != 1)
        return;
    LeaveTemplateScene();
    ClearUndo();
    // The files are removed while the root still exists, since the helper is given the root to
    // work from.
    TB_DeleteLibraryFiles(root);
    RemoveLibraryItem(root);
    TB_TemplateMgr::GetInstance()->DeleteRootNode(root);
    if (m_list)
        m_list->Update(TB_ItemId());
    m_current = nullptr;
}

// Replaces the selected global library with a freshly read one at the same place in the tree and
// returns it. Null means that the selection has no node or does not belong to a global library.
TB_CatalogRootNode* TB_LeftTreeCtrl::ReloadSelectedRoot()
{
    const TB_ItemElem element = GetSelectedItemElem();
    TB_Node* node = element.GetNode();
    if (!node)
        return nullptr;
    // The path is saved as text because the node pointer cannot be relied on after the reload. It
    // is used below to find the matching node in the new library.
    const UT_String path = node->GetFullDisplayName();
    TB_CatalogRootNode* root = node->GetRoot();
    if (!root || !root->IsGlobal())
        return nullptr;
    LeaveTemplateScene();
    if (root->IsSomethingModified())
        ClearUndo();
    TB_LeftTreeCtrlItem* rootItem = FindItem(root->GetId());
    const int at = rootItem ? indexOfTopLevelItem(rootItem) : -1;
    // The row above serves as the anchor, since the library's own row is about to go. A library at
    // index 2 remembers row 1 and is put back at index 2.
    TB_LeftTreeCtrlItem* before = at > 0 ? TopItem(at - 1) : nullptr;
    RemoveItem(rootItem);
    if (m_list)
        m_list->Update(TB_ItemId());
    TB_CatalogRootNode* fresh = TB_TemplateMgr::GetInstance()->ReloadRootNode(root);
    // If the reload gives nothing, the old root is shown again, so the library does not drop out
    // of the tree.
    if (!fresh)
        fresh = root;
    InsertItem(TB_ItemElem(fresh), nullptr, before);
    TB_Node* again = fresh->Find(path);
    // A node that no longer exists in the reloaded library makes the selection fall back to the
    // library itself.
    SelectNode(again ? again : fresh, false);
    return fresh;
}

void TB_LeftTreeCtrl::OnLock()
{
    const TB_ItemElem element = GetSelectedItemElem();
    auto* root = dynamic_cast<TB_CatalogRootNode*>(element.GetNode());
    if (!root || !root->IsGlobal())
        return;
    // The helper receives the two tree operations it may need, clearing the history and reloading
    // the library, as callbacks. When it returns false the icons stay as they are.
    if (!TB_ToggleLibraryLock(root, [this] { ClearUndo(); }, [this] { return ReloadSelectedRoot(); }))
        return;
    RefreshIcons();
    OnSelectionChanged();
}

void TB_LeftTreeCtrl::OnProperty()
{
    const TB_ItemElem& element = GetSelectedItemElem();
    TB_CatalogRootNode* root = RootOf(element);
    if (!root)
        return;
    const PL_FileSpec file = LibraryFile(root);
    const QString path = file.IsValid() ? file.GetFilePath().ToQString() : QTr("Unknown ");
    UT_MessageBox(UT_MessageHandler::kInformation, UT_String(),
                  UT_String(QTr("Library: %1$S \nPath: %2$S ")
                                .replace("%1$S", root->GetName().ToQString())
                                .replace("%2$S", path)),
                  UT_String(), UT_String(), UT_String());
}

// Adds the library that ships with the application, and does nothing if its file is missing or
// already loaded. Repeated calls through ReloadVZSTemplates therefore do not add a second row.
void TB_LeftTreeCtrl::OpenTemplateLibrary()
{
    const PL_FileSpec file(RM_CoreResource::RM_GetResourcePath(U("Templates/Vorl Zask Templates.vzc")));
    TB_TemplateMgr* mgr = TB_TemplateMgr::GetInstance();
    if (!file.IsFile() || mgr->IsRootNodeLoaded(file))
        return;
    TB_CatalogRootNode* root = mgr->OpenGlobalRootNode(file, true, false, true);
    if (!root)
        return;
    // Locked before the row is created, so SetupItem shows the lock icon and leaves the name
    // uneditable from the start.
    root->Lock(true);
    InsertItem(TB_ItemElem(root), nullptr, nullptr);
    mgr->SaveTemplates(true, true);
}

void TB_LeftTreeCtrl::OnUpdateCloseLibrary(GUT_CmdUI* ui) { ui->SetEnabled(IsGlobalLibrary(ElementOf(Selected()))); }

void TB_LeftTreeCtrl::OnUpdateDeleteLibrary(GUT_CmdUI* ui)
{
    const TB_ItemElem& element = ElementOf(Selected());
    ui->SetEnabled(IsGlobalLibrary(element) && !element.IsLocked() && isVisible());
}

void TB_LeftTreeCtrl::OnUpdateLock(GUT_CmdUI* ui)
{
    const TB_ItemElem& element = ElementOf(Selected());
    ui->SetEnabled(IsGlobalLibrary(element));
    // The check mark means unlocked: a global library that can be changed shows it, a locked one
    // does not.
    ui->SetCheck(IsGlobalLibrary(element) && !element.IsLocked());
}

void TB_LeftTreeCtrl::OnUpdateProperty(GUT_CmdUI* ui) { ui->SetEnabled(ElementOf(Selected()).GetNode() != nullptr); }

// ---- a template from the drawing selection ----

namespace {

// The drawing tool manager: the current tool manager when it draws, else
// its twin.
DT_DrawingToolManager* DrawingTools()
{
    // Tries the current manager, then its twin, and at last the application's own drawing tool
    // manager. The result can be null, and the callers test for that.
    VZSAppCommandInterface* app = VZSAppCommandInterface::_instance;
    if (!app)
        return nullptr;
    DT_ToolManagerInterface* current = app->GetCurrentToolManager();
    if (auto* drawing = dynamic_cast<DT_DrawingToolManager*>(current))
        return drawing;
    if (auto* manager = dynamic_cast<DT_ToolManager*>(current))
        if (auto* twin = dynamic_cast<DT_DrawingToolManager*>(manager->GetTwinToolManager()))
            return twin;
    return dynamic_cast<DT_DrawingToolManager*>(app->GetDrawingToolManager());
}

bool DrawingSelectionPresent()
{
    DT_DrawingToolManager* tools = DrawingTools();
    return tools && !tools->IsSelectionEmpty() && tools->GetCurrentSelectionTool();
}

// The selection goes through a memory stream: the command works on a copy
// while the tool keeps its own.
bool CopyDrawingSelection(TB_LeftTreeCtrl::DrawingSelection& copy)
{
    DT_DrawingToolManager* tools = DrawingTools();
    CDrawTool* tool = tools ? tools->GetCurrentSelectionTool() : nullptr;
    if (!tool || tools->IsSelectionEmpty() || !tool->GetCurrentToolContext())
        return false;
    DB_MemFile file;
    {
        // The writing store lives in its own block so that it is gone before the file is rewound
        // and read by the second one.
        CPersistentStore store(&file, true);
        tools->StoreSelection(store);
    }
    file.Reset();
    copy.selection = std::make_unique<DT_Selection>();
    {
        CPersistentStore store(&file, true);
        if (!copy.selection->Restore(*tool->GetCurrentToolContext(), store))
            return false;
    }
    copy.ops = tool->GetCurrentGrOps();
    return copy.ops != nullptr;
}

} // namespace

void TB_LeftTreeCtrl::UpdateExportTemplate(GUT_CmdUI* ui)
{
    const TB_ItemElem& element = ElementOf(Selected());
    // A hook, if set, answers in place of the real drawing tools. ExportTemplate treats
    // copyDrawingSelection the same way.
    const bool present = hasDrawingSelection ? hasDrawingSelection() : DrawingSelectionPresent();
    // Exporting needs an unlocked library itself as the selected row, not a catalog inside it, and
    // a list that still holds fewer than kMaxTemplates items.
    ui->SetEnabled(IsLibrary(element) && !element.IsLocked() && present && isVisible() &&
                   (!m_list || m_list->count() < kMaxTemplates));
}

// Copies the drawing selection, turns it into a template in the selected library and then selects
// the new entry in the list. The conditions are tested again here, because the command may be
// called without a fresh UpdateExportTemplate.
void TB_LeftTreeCtrl::ExportTemplate()
{
    const TB_ItemElem element = GetSelectedItemElem();
    auto* root = dynamic_cast<TB_CatalogRootNode*>(element.GetNode());
    if (!root || root->IsLocked() || !m_project)
        return;
    DrawingSelection copy;
    if (!(copyDrawingSelection ? copyDrawingSelection(copy) : CopyDrawingSelection(copy)) || !copy.selection)
        return;
    const AS_CellIterator cursor(AS_GlobalCellIteratorObservable);
    const AS_DopeSheetLevelObj* level = cursor.GetCurrentLevelPtr();
    // The template is named after the level at the cursor, or gets an empty name when there is
    // none. The command may settle on another, so the search below asks it for the final name.
    const UT_String name = level ? level->GetLevelName() : UT_String();
    DC_NewTemplateFromSelectionCommand command(m_project, CurrentScene(), true, root, *copy.selection, copy.ops,
                                               cursor, name, ListPane(), this);
    if (UT_Command* inverse = command.Execute()) {
        UT_ConfigStrings* strings = UT_Config<UT_ConfigStrings>::GetInstance();
        Undo()->AddUndo(inverse, strings ? strings->GetTranslatedConfigString(UT_ConfigStrings::kExportTemplate)
                                         : Tr("Export Template"));
    }
    m_current = nullptr;
    if (!m_list)
        return;
    for (int row = 0; row < m_list->count(); ++row)
        if (TB_RightListCtrlItem* item = m_list->ItemAt(row); item && item->text(0) == command.GetName().ToQString()) {
            m_list->setCurrentItem(item);
            m_list->setSelected(item, true);
            break;
        }
    m_list->activateWindow();
    // True from kMaxTemplates items on, the same limit at which UpdateExportTemplate turns the
    // command off. The user is told right after the export that filled the library.
    if (m_list->count() > kMaxTemplates - 1)
        UT_MessageBox(UT_MessageHandler::kInformation, Tr("Maximum Number of Template Reached"),
                      Tr("You have reached the maximum number of Template. Please delete some one or create a new "
                         "collection."),
                      UT_String(), UT_String(), UT_String());
}

// ---- catalog commands ----

void TB_LeftTreeCtrl::StartRenaming(TB_LeftTreeCtrlItem* item)
{
    if (!item)
        return;
    // Both members must be set before the editor opens: OnItemRenamed accepts a change only for
    // m_renaming, and it compares the new text with m_renameBefore.
    m_renaming = item;
    m_renameBefore = item->text(0);
    setCurrentItem(item);
    scrollToItem(item);
    editItem(item, 0);
    // Return in the editor ends the renaming; it must not reach a shortcut.
    if (QWidget* editor = indexWidget(indexFromItem(item)))
        editor->installEventFilter(this);
}

bool TB_LeftTreeCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // Accepting the ShortcutOverride makes Qt deliver the key to the editor as a normal key press
    // instead of firing a shortcut.
    if (event->type() == QEvent::ShortcutOverride && m_renaming) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}

void TB_LeftTreeCtrl::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTreeWidget::closeEditor(editor, hint);
    // This hint means the edit was abandoned, as with Escape. No changed text will follow, so the
    // renaming state is ended here.
    if (hint == QAbstractItemDelegate::RevertModelCache)
        m_renaming = nullptr;
}

// Creates the catalog as one undo step and opens the name editor on its row. With a template as
// the element, the new catalog goes into the parent of that template.
void TB_LeftTreeCtrl::OnTbLeftContextNewCatalog()
{
    const TB_ItemElem element = GetSelectedItemElem();
    TB_CatalogNode* catalog = CatalogOf(element);
    if (!catalog || !m_current)
        return;
    if (catalog->IsLocked()) {
        QApplication::beep();
        return;
    }
    const UT_String name = catalog->GetUniqName(Tr("NewCatalog"));
    auto node = std::make_unique<TB_CatalogNode>(catalog, name, true);
    // The id is noted now, because it is the key by which the row is found once the command has
    // run.
    const UT_Id nodeId = node->GetId();
    auto command = std::make_unique<TB_NewNodeCommand>(node.get(), ListPane(), this, catalog->GetId(), name,
                                                      CurrentScene());
    // Problems met while building the command show up in the error log, so it is checked before
    // the command is executed.
    if (!CDatabaseManager::GetErrorLog()->IsEmpty()) {
        UT_MessageBox(UT_MessageHandler::kError, Tr("Error"), Tr("Cannot create catalog"), UT_String(), UT_String(),
                      UT_String());
        return;
    }
    // Kept apart from m_current, which removals can clear and which this method resets at its end.
    TB_LeftTreeCtrlItem* at = m_current;
    if (UT_UndoRedoManager* undo = Undo())
        undo->ExecuteCommand(command.get(), Tr("New Catalog"));
    at->setExpanded(true);
    QTreeWidgetItemIterator it(at);
    for (++it; *it; ++it)
        if (ElementOf(*it).GetNode() && ElementOf(*it).GetNode()->GetId() == nodeId) {
            StartRenaming(static_cast<TB_LeftTreeCtrlItem*>(*it));
            break;
        }
    m_current = nullptr;
}

void TB_LeftTreeCtrl::OnTbLeftContextRename()
{
    const TB_ItemElem element = GetSelectedItemElem();
    if (!element.GetNode())
        return;
    if (element.IsLocked()) {
        QApplication::beep();
        return;
    }
    StartRenaming(m_current);
}

void TB_LeftTreeCtrl::OnItemRenamed(QTreeWidgetItem* changed, int)
{
    auto* item = static_cast<TB_LeftTreeCtrlItem*>(changed);
    // Other changes to an item also raise this signal. Only the row put into renaming by
    // StartRenaming is taken as a rename by the user.
    if (item != m_renaming)
        return;
    // Cleared before anything else, so the text changes made further down are not taken for
    // another rename.
    m_renaming = nullptr;
    const QString text = item->text(0);
    const TB_ItemElem element = ElementOf(item);
    TB_Node* node = element.GetNode();
    if (text == m_renameBefore || !node)
        return;
    const auto refuse = [&](const char* message) {
        UT_MessageBox(UT_MessageHandler::kWarning, Tr("Error Renaming File"), Tr(message), UT_String(), UT_String(),
                      UT_String());
        {
            const QSignalBlocker block(this);
            item->setText(0, m_renameBefore);
        }
        // The editor is still closing: renaming restarts once it is gone.
        QTimer::singleShot(0, this, [this, id = item->GetItemId()] { StartRenaming(ItemOf(id)); });
    };
    if (text.isEmpty())
        return refuse("Please specify a filename.");
    // A library has no parent catalog, so the test for duplicate names is left out for it.
    TB_CatalogNode* parent = node->GetParentCatalog();
    if (parent && parent->IsDuplicateName(U(text)))
        return refuse("This name is already in use.");
    TB_RenameNodeCommand command(node->GetId(), U(text), ListPane(), this, CurrentScene());
    UT_Command* inverse = command.Execute();
    // The inverse command goes to the undo manager, or is deleted here when there is no manager to
    // take it.
    if (inverse && Undo())
        Undo()->AddUndo(inverse, Tr("Rename"));
    else
        delete inverse;
    SetupItem(item);
    m_current = nullptr;
}

void TB_LeftTreeCtrl::OnTbLeftContextDelete()
{
    const TB_ItemElem element = GetSelectedItemElem();
    TB_Node* node = element.GetNode();
    // Whole libraries are turned away here, as they have their own commands for closing and
    // deleting.
    if (!node || IsLibrary(element))
        return;
    if (element.IsLocked()) {
        QApplication::beep();
        return;
    }
    LeaveTemplateScene();
    TB_DeleteNodeCommand command(node, ListPane(), this, CurrentScene());
    UT_Command* inverse = command.Execute();
    if (inverse && Undo())
        Undo()->AddUndo(inverse, Tr("&Delete"));
    else
        delete inverse;
    NotifyRight();
    m_current = nullptr;
}

void TB_LeftTreeCtrl::OnUpdateTbLeftContextNewCatalog(GUT_CmdUI* ui)
{
    const TB_ItemElem& element = ElementOf(Selected());
    ui->SetEnabled(element.GetNode() && !element.IsLocked());
}

void TB_LeftTreeCtrl::OnUpdateTbLeftContextRename(GUT_CmdUI* ui)
{
    const TB_ItemElem& element = ElementOf(Selected());
    ui->SetEnabled(element.GetNode() && !element.IsLocked());
    ui->SetText(IsLibrary(element) ? Tr("&Rename Library...") : Tr("&Rename Catalog..."));
}

void TB_LeftTreeCtrl::OnUpdateTbLeftContextDelete(GUT_CmdUI* ui)
{
    const TB_ItemElem& element = ElementOf(Selected());
    ui->SetEnabled(element.GetNode() && !element.IsLocked() && !IsLibrary(element));
    ui->SetText(Tr("&Delete"));
}

// Returns the payload for an element and sets in mode what may be done with it. Null means that
// the element cannot be dragged, which holds for libraries, scenes, clips and the project row.
std::unique_ptr<DD_DragObject> TB_LeftTreeCtrl::GetDragObject(const TB_ItemElem& element, DD_DropMode& mode)
{
    mode.SetCopy(false);
    mode.SetMove(false);
    mode.SetLink(false);
    if (TB_Node* node = element.GetNode()) {
        if (IsLibrary(element))
            return nullptr;
        mode.SetCopy(true);
        // Moving takes the node away from its catalog, so a locked node offers a copy only.
        mode.SetMove(!node->IsLocked());
        try {
            return std::unique_ptr<DD_DragObject>(node->ConvertToDragObject());
        } catch (const DB_Exception&) {
            UT_MessageBox(UT_MessageHandler::kWarning, Tr("Error"),
                          UT_String(QTr("The file of \"%1\" is corrupted.").arg(node->GetName().ToQString())),
                          UT_String(), UT_String(), UT_String());
            return nullptr;
        }
    }
    // Elements of the project can be copied out but not moved or linked. Both the scene and the
    // drawing level must still exist.
    if (element.IsLevel() && !element.IsMedia()) {
        CDopeSheetObj* scene = element.GetDopeSheet();
        AS_DrawingLevelObj* level = element.GetDrawingLevel();
        if (!scene || !level)
            return nullptr;
        mode.SetCopy(true);
        mode.SetWriteMode(0);
        return std::make_unique<DD_DrawingDragAdapter>(scene, level);
    }
    return nullptr;
}

bool TB_LeftTreeCtrl::CopyToClipboard(const TB_ItemElem& element)
{
    DD_DropMode mode;
    std::unique_ptr<DD_DragObject> payload = GetDragObject(element, mode);
    return payload && DC_ClipBoardInfo::SetDragObjectToClipboard(*payload, mode);
}

void TB_LeftTreeCtrl::copy() { CopyToClipboard(GetSelectedItemElem()); }

void TB_LeftTreeCtrl::paste()
{
    DD_DropMode mode;
    std::unique_ptr<DD_DragObject> payload(DC_ClipBoardInfo::GetDragObjectFromClipboard(mode, false));
    if (!payload)
        return;
    DD_DropMode copy;
    copy.SetCopy(true);
    // Pastes as a copy whatever mode the clipboard recorded. The empty dragged element means that
    // no source node is known, so DropObject will not start a rename after the paste.
    DropObject(Selected(), TB_ItemElem(), copy, *payload);
}

void TB_LeftTreeCtrl::updateCopy(GUT_CmdUI* ui) { ui->SetEnabled(true); }

void TB_LeftTreeCtrl::updatePaste(GUT_CmdUI* ui)
{
    const TB_ItemElem& element = ElementOf(Selected());
    // Accepts any unlocked library node, and a scene or element row of the project. The project
    // row itself is not a target, which matches the drag rules.
    const bool target = (element.GetNode() && !element.IsLocked()) ||
                        (!element.GetNode() && element.GetProject() && (element.IsLevel() || element.IsDopeSheet()));
    ui->SetEnabled(target && DC_ClipBoardInfo::IsClipboardDataAvailable());
    if (ui->IsEnabled())
        ui->SetText(Tr("Paste Template"));
}

// ---- dragging out ----

void TB_LeftTreeCtrl::CloseDragUndoMark(UT_UndoRedoManager* undo, const DD_DropMode& done)
{
    if (!undo)
        return;
    // The mode that the drag ended with names the undo step. With none of the three set nothing
    // was dropped, and the open mark is cancelled.
    if (done.IsCopy())
        undo->CloseUndoMark(Tr("Copy"));
    else if (done.IsMove())
        undo->CloseUndoMark(Tr("Move"));
    else if (done.IsLink())
        undo->CloseUndoMark(Tr("Link"));
    else
        undo->CancelUndoMark();
}

void TB_LeftTreeCtrl::startDrag(Qt::DropActions)
{
    TB_LeftTreeCtrlItem* item = Selected();
    if (!item)
        return;
    // Remembered for the length of the drag so that DragOver and DropObject can tell which node is
    // moving. It is cleared on both ways out, or a later drag from elsewhere would be taken for
    // this one.
    m_dragged = item->GetItemId();
    DD_DropMode allowed;
    std::unique_ptr<DD_DragObject> payload = GetDragObject(ElementOf(item), allowed);
    if (!payload) {
        m_dragged = TB_ItemId();
        return;
    }
    UT_UndoRedoManager* undo = Undo();
    // The mark is opened before the drag starts, so that whatever the drop records becomes one
    // step. The drop methods see the open mark and do not open another.
    if (undo)
        undo->OpenUndoMark();
    DD_DropMode done;
    try {
        DD_DragSource source;
        source.SetNativeDragSource(new DD_QtDragSource(source, this));
        done = source.DoDragAndDrop(allowed, *payload);
    } catch (const std::exception&) {
        // A failed drag is reported as no action, which makes CloseDragUndoMark cancel the mark.
        done = DD_DropMode();
        done.SetCopy(false);
    }
    CloseDragUndoMark(undo, done);
    m_dragged = TB_ItemId();
}

// ---- drops ----

TB_LeftTreeCtrlItem* TB_LeftTreeCtrl::ItemAt(const DD_DragMessage& message) const
{
    return static_cast<TB_LeftTreeCtrlItem*>(itemAt(QPoint(message.m_x, message.m_y)));
}

// The tree's own drag comes first, then the list's. An empty element means that the drag began in
// neither, for example in another view.
const TB_ItemElem& TB_LeftTreeCtrl::DraggedElement() const
{
    if (m_dragged.IsValid())
        return m_items.At(m_dragged);
    if (m_list && m_list->GetDragItemId().IsValid())
        return m_items.At(m_list->GetDragItemId());
    return sg_emptyElem;
}

// Turns rows, nodes, keys and payload into the plain values that TB_DecideDragOver works on.
// Without a row under the pointer just the key, project and payload facts are filled in, and the
// target keeps its initial value.
TB_DragOverFacts TB_LeftTreeCtrl::Facts(TB_LeftTreeCtrlItem* target, const TB_ItemElem& dragged,
                                        const DD_DragMessage& message,
                                        const DD_DragObjectDescriptor* descriptor) const
{
    using T = TB_DragOverFacts::Target;
    using D = TB_DragOverFacts::Dragged;
    TB_DragOverFacts f;
    f.copyKey = message.m_copyKey;
    f.linkKey = message.m_linkKey;
    f.hasProject = m_project != nullptr;
    if (descriptor) {
        const DD_DragLevelDescriptorList* levels = nullptr;
        const DD_DragExternalFileDescriptor* external = nullptr;
        const DD_DragFileDescriptor* file = nullptr;
        const DD_DragObjectDescriptorList* list = nullptr;
        DD_DragUtil::GetDragDescriptorInfo(*descriptor, levels, external, file, list);
        f.levelDescriptors = levels != nullptr;
        f.catalogFile = dynamic_cast<const DD_DragCatalogFileDescriptor*>(file) != nullptr;
    }
    if (!target)
        return f;
    const TB_ItemElem& element = ElementOf(target);
    if (TB_Node* node = element.GetNode()) {
        f.target = T::LibraryNode;
        f.targetReadOnly = node->IsLocked();
        if (TB_Node* d = dragged.GetNode()) {
            f.dragged = D::LibraryNode;
            f.draggedIsTarget = d->GetId() == node->GetId();
            TB_CatalogNode* catalog = CatalogOf(element);
            // Asked of the catalog that would receive the node, so a drag of Robots\Arms onto
            // Robots\Arms\Left is seen as a drop into the node's own subtree.
            f.draggedIsAncestor = catalog && catalog->IsAParent(d);
            f.draggedIsLibrary = d->GetParent() == nullptr;
            // True when the target is the node's present parent; the name is meant from the
            // target's side.
            f.draggedIsParent = d->GetParent() && d->GetParent()->GetId() == node->GetId();
            f.draggedReadOnly = d->IsLocked();
        } else if (dragged.GetProject() || dragged.GetSceneId() != -1) {
            f.dragged = D::ProjectItem;
            f.draggedHasProject = dragged.GetProject() != nullptr;
        }
    } else if (target == m_projectItem) {
        f.target = T::Project;
    } else if (element.IsMedia() || element.IsDopeSheet()) {
        f.target = T::SceneOrClip;
    } else if (element.IsLevel()) {
        f.target = T::Element;
    }
    return f;
}

static DD_DropMode ModeFor(TB_DropAction action)
{
    DD_DropMode mode;
    mode.SetCopy(action == TB_DropAction::Copy);
    mode.SetMove(action == TB_DropAction::Move);
    mode.SetLink(action == TB_DropAction::Link);
    return mode;
}

DD_DropMode TB_LeftTreeCtrl::DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor)
{
    // DropObject is given no position, so the last message is stored here and tells it later which
    // row was hit.
    m_lastMessage = message;
    return ModeFor(TB_DecideDragOver(Facts(ItemAt(message), DraggedElement(), message, &descriptor)));
}

DD_DropMode TB_LeftTreeCtrl::DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor)
{
    return DragOver(message, descriptor);
}

int TB_LeftTreeCtrl::CanRenderWith(const DD_DragObjectDescriptor& descriptor) const
{
    const DD_DragLevelDescriptorList* levels = nullptr;
    const DD_DragExternalFileDescriptor* external = nullptr;
    const DD_DragFileDescriptor* file = nullptr;
    const DD_DragObjectDescriptorList* list = nullptr;
    DD_DragUtil::GetDragDescriptorInfo(descriptor, levels, external, file, list);
    // Checks the most specific part of the payload first: its levels, then its file, and the whole
    // descriptor only if neither is present.
    if (levels)
        return DD_DropReceiver::CanRenderWith(*levels);
    if (file)
        return DD_DropReceiver::CanRenderWith(*file);
    return DD_DropReceiver::CanRenderWith(descriptor);
}

bool TB_LeftTreeCtrl::DropObject(const DD_DropMode& mode, DD_DragObject& payload)
{
    TB_LeftTreeCtrlItem* target = ItemAt(m_lastMessage);
    if (!target)
        return false;
    return DropObject(target, DraggedElement(), mode, payload);
}

// Sends a payload to the target's catalog, level or scene. It serves both drag and paste and
// checks the lock itself, because a paste does not pass through TB_DecideDragOver.
bool TB_LeftTreeCtrl::DropObject(TB_LeftTreeCtrlItem* target, const TB_ItemElem& dragged, const DD_DropMode& mode,
                                 DD_DragObject& payload)
{
    if (!target)
        return false;
    const TB_ItemElem element = ElementOf(target);
    if (element.GetNode()) {
        TB_CatalogNode* catalog = CatalogOf(element);
        if (!catalog || catalog->IsLocked())
            return false;
        TB_Node* draggedNode = dragged.GetNode();
        bool renamed = false;
        UT_String name;
        UT_String extension;
        try {
            // Asks the catalog for a name and an extension and learns through renamed whether the
            // name had to change. With the name Walk and the extension abc, the full name becomes
            // Walk.abc.
            extension = catalog->DetermineFileName(name, payload, mode, draggedNode, renamed);
        } catch (const std::exception&) {
            UT_WarningMessage(Tr("Paste now allowed here."));
            return false;
        }
        if (!extension.empty())
            name = UT_String((name.ToQString() + "." + extension.ToQString()));
        const UT_String unique = catalog->GetUniqName(name);
        // A name that had to be made unique counts as renamed as well. This blocks a move and, for
        // a copy of a known node, opens the name editor afterwards.
        renamed = renamed || unique != name;
        const UT_Id targetId = target->GetItemId().IsValid() ? element.GetNode()->GetId() : UT_Id();
        if (!mode.IsMove()) {
            try {
                auto command = std::make_unique<TB_NewNodeCommand>(payload, ListPane(), this, catalog->GetId(),
                                                                   unique, CurrentScene(), draggedNode);
                if (!CDatabaseManager::GetErrorLog()->IsEmpty()) {
                    UT_MessageBox(UT_MessageHandler::kError, Tr("Error"), Tr("Cannot move to Catalog"), UT_String(),
                                  UT_String(), UT_String());
                    return false;
                }
                if (UT_UndoRedoManager* undo = Undo())
                    undo->ExecuteCommand(command.get(), Tr("Move to Catalog"));
            } catch (const std::exception&) {
                UT_WarningMessage(Tr("Paste now allowed here."));
            }
        } else {
            // A move keeps the node's name, so a clash is reported and nothing is changed. True is
            // still returned, as the drop has been dealt with.
            if (renamed || !draggedNode) {
                UT_WarningMessage(Tr("A template with this name already exist"));
                return true;
            }
            TB_MoveNodeCommand command(draggedNode, catalog->GetId(), ListPane(), this, CurrentScene());
            if (UT_UndoRedoManager* undo = Undo())
                undo->ExecuteCommand(&command, Tr("Move"));
        }
        // Only copies get here with renamed set, because a renamed move has returned already. The
        // search starts at the target row and runs on in tree order to the first node with the
        // unique name.
        if (renamed && draggedNode) {
            TB_LeftTreeCtrlItem* from = FindItem(targetId);
            if (from) {
                from->setExpanded(true);
                QTreeWidgetItemIterator it(from);
                for (; *it; ++it) {
                    TB_Node* n = ElementOf(*it).GetNode();
                    if (n && n->GetName() == unique) {
                        StartRenaming(static_cast<TB_LeftTreeCtrlItem*>(*it));
                        break;
                    }
                }
            }
        }
        return true;
    }
    CDopeSheetObj* scene = element.GetDopeSheet();
    if (!scene)
        return false;
    if (element.IsLevel())
        return DropToLevel(element.GetLevel(), scene, payload, mode);
    if (element.IsDopeSheet() || element.IsMedia())
        return DropToDopeSheet(scene, payload, mode);
    return false;
}

bool TB_LeftTreeCtrl::DropToLevel(AS_DopeSheetLevelObj* level, CDopeSheetObj* scene, DD_DragObject& payload,
                                  const DD_DropMode& given)
{
    DD_DropMode mode = given;
    if (mode.IsCopy()) {
        mode.SetReadMode(2);
        mode.SetWriteMode(3);
    }
    DD_DragParts parts = DD_DragUtil::GetDragParts(payload);
    // If the payload's file belongs to a template known to this project's media, its node id and
    // version are passed along in the mode as the source.
    if (parts.file && m_project) {
        if (auto* media = dynamic_cast<AS_MediaManager*>(m_project->GetMediaManager()))
            if (auto* node = dynamic_cast<TB_TemplateNode*>(media->GetTemplateNode(parts.file->GetGuid())))
                mode.SetTemplateSource(node->GetId(), node->GetVersionId());
    }
    if (!parts.levels || !parts.levelDescriptors || !level)
        return false;
    DD_TemplateUpdateDragAdapter adapter(parts.levels, parts.levelDescriptors, parts.bitmaps);
    AS_CellIterator cursor(scene, scene->GetSPCompositionOrder());
    // Colours recovered on the way belong to the same gesture: one step.
    UT_UndoRedoManager* undo = Undo();
    // Opens a mark only when none is open. During a drag from this tree startDrag has one open
    // already, and closing it here would end the step too early.
    const bool ownMark = undo && !undo->IsUndoMarkOpen();
    if (ownMark)
        undo->OpenUndoMark();
    UT_Command* command = adapter.DropToLevel(m_project, *scene, cursor, mode, level);
    if (command && undo)
        undo->AddUndo(command, UT_String("internal"));
    else
        delete command;
    if (ownMark)
        undo->CloseUndoMark(UT_String("internal"));
    // The parts stay the payload's.
    adapter.ReleaseDragDataObject();
    adapter.ReleaseDragObjectDescriptor();
    adapter.ReleaseDragBmpList();
    return true;
}

bool TB_LeftTreeCtrl::DropToDopeSheet(CDopeSheetObj* scene, DD_DragObject& payload, const DD_DropMode& given)
{
    DD_DropMode mode = given;
    // Reads the keyboard at the moment of the drop, so Shift counts if it is held then, whatever
    // its state was when the drag began.
    if (mode.IsCopy() && (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier)) {
        mode.SetReadMode(2);
        mode.SetWriteMode(3);
    }
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    if (!order)
        return false;
    // The index equals the group's visible size, one past its last column. With four visible
    // levels at 0 to 3 the drop goes to 4, behind them all.
    const AS_COVisIdx column(3, order->GetVisibleSize(AS_COVisIdx::eVisGroup(3)));
    unsigned levels = 0, frames = 0;
    const UT_String label("internal drop to dopesheet from library");
    UT_UndoRedoManager* undo = Undo();
    const bool ownMark = undo && !undo->IsUndoMarkOpen();
    if (ownMark)
        undo->OpenUndoMark();
    UT_Command* command = DD_DragUtilCmd::DropObjectToDopeSheet(payload, nullptr, nullptr, mode, m_project, *scene,
                                                               *order, column, 0, true, false, false, true, levels,
                                                               frames);
    if (command && undo)
        undo->AddUndo(command, label);
    else
        delete command;
    // Only a mark opened here is ended here: closed when a command was recorded, cancelled when
    // the payload produced none.
    if (ownMark) {
        if (command)
            undo->CloseUndoMark(label);
        else
            undo->CancelUndoMark();
    }
    return command != nullptr;
}

// ---- keys and menu ----

void TB_LeftTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    QTreeWidget::keyPressEvent(event);
    // The base class has handled the key by now; accepting it keeps Return from travelling on to
    // the parent widgets while a name is being edited.
    if (m_renaming && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        event->accept();
}

bool TB_LeftTreeCtrl::event(QEvent* event)
{
    // Does for events sent to the tree itself what eventFilter does for those of the editor
    // widget, so Return is kept from shortcuts whichever of the two has the focus.
    if (event->type() == QEvent::ShortcutOverride && m_renaming) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QTreeWidget::event(event);
            event->accept();
            return true;
        }
    }
    return QTreeWidget::event(event);
}

void TB_LeftTreeCtrl::OnContextMenuRequested(const QPoint& pos)
{
    // The tree takes the focus before the menu opens, so focus is already here when a command is
    // chosen. The position arrives in viewport coordinates and is mapped from there.
    setFocus();
    if (m_menu)
        m_menu->exec(viewport()->mapToGlobal(pos));
}
