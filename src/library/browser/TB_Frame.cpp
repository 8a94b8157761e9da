/*
 * Builds the library window and brings a template from the list into the current drawing. The full
 * form puts tree, optional preview and list into splitters; the compact form has just the list,
 * filled from a catalog found by name. The panes are handed the same m_items, so an item id picked
 * in one can be looked up by another. ConnectToAnimationSet must supply a project before an import
 * can do anything. The import button and the double click both end in Import, which keeps loading,
 * parsing and merging under one undo mark.
 */
#include "library/browser/TB_Frame.h"

#include "app/shell/MainApplication.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/UT_ConfigStrings.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/CPersistentType.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/templates/TB_CatalogRootNode.h"
#include "document/templates/TB_TemplateKinds.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "library/artlibrary/TB_LibraryFiles.h"
#include "library/browser/TB_LeftTreeCtrl.h"
#include "library/browser/TB_PreviewCtrl.h"
#include "library/browser/TB_RightListCtrl.h"
#include "render/CCanvas.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"
#include "sheetcommands/templates/DC_TemplateCommands.h"
#include "vector/drawing/GR_DrawingObj.h"
#include "vector/pages/GR_PageObj.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Starts at 1 and is raised by each constructor, so it stands one above the number of frames
// built. It is not lowered when a frame goes, so a later frame does not reuse an object name.
int g_frames = 1;

UT_String Tr(const char* text) { return UT_LoadString(UT_String(text), nullptr); }

const UI_Accelerators* Keys()
{
    // While an application object exists its table is returned as it is, null included;
    // KnownAction tests the pointer for that reason.
    if (MainApplication* app = MainApplication::Instance())
        return app->GetAccelerators();
    return UI_Accelerators::GetInstance();
}

// Null means that the table or the id is missing. The constructor uses this as its test for
// whether a button can be built at all.
GUT_Action* KnownAction(const char* id)
{
    const UI_Accelerators* keys = Keys();
    return keys ? keys->GetAction(QString::fromLatin1(id)) : nullptr;
}

} // namespace

int TB_Frame::FramesMade() { return g_frames - 1; }

// Compares the parent of each open global library's folder with the cleaned path. With previous
// "/lib/", a library in "/lib/Robots" has the parent "/lib" and is marked, while one in
// "/lib/old/Robots" has "/lib/old" and is passed over. The search stops at the first match.
bool TB_Frame::KeepOutOfStoredLocations(const QString& previous)
{
    TB_TemplateMgr* manager = TB_TemplateMgr::GetInstance();
    if (!manager || previous.isEmpty())
        return false;
    const QString location = QDir::cleanPath(previous);
    for (TB_CatalogRootNode* root : manager->GetRootList()) {
        PL_FileSpec folder;
        if (!root || !root->IsGlobal() || !root->GetTemplateFolder(folder) || folder.GetFilePath().empty())
            continue;
        const QString parent = QFileInfo(QDir::cleanPath(folder.GetFilePath().ToQString())).path();
        if (parent == location) {
            root->m_defaultFolder = true;
            return true;
        }
    }
    return false;
}

// Creation order matters here: the preview comes first because tree and list take its pointer, and
// the tree comes before the list so that the two can be linked afterwards. In the compact form the
// splitters, the tree and the preview stay null, and later code tests for that.
TB_Frame::TB_Frame(QWidget* parent, bool compact, const UT_String& catalogName, bool withPreview, bool listOption)
    : QWidget(parent), m_catalogName(catalogName)
{
    // The second frame is "Library3": the counter moves before the suffix is read.
    const int before = g_frames++;
    setObjectName(before == 1 ? QStringLiteral("Library") : QStringLiteral("Library%1").arg(g_frames));
    GUT_ActionTargetList::GetInstance()->RegisterTarget(this);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    QFrame* treeFrame = nullptr;
    if (!compact) {
        m_horizontal = new QSplitter(Qt::Horizontal, this);
        m_horizontal->setObjectName(QStringLiteral("Horizonal Splitter"));
        m_vertical = new QSplitter(Qt::Vertical, m_horizontal);
        m_vertical->setObjectName(QStringLiteral("Vertical Splitter"));
        if (withPreview)
            m_preview = new TB_PreviewCtrl(m_items, m_vertical);
        treeFrame = new QFrame(m_vertical);
        auto* treeLayout = new QVBoxLayout(treeFrame);
        treeLayout->setContentsMargins(0, 0, 0, 0);
        m_tree = new TB_LeftTreeCtrl(m_items, m_preview, treeFrame);
        treeLayout->addWidget(m_tree);
    }
    // In the compact form m_horizontal is null, so the list starts without a parent and gets one
    // when it is added to a layout below.
    m_list = new TB_RightListCtrl(m_items, m_preview, m_horizontal, nullptr, listOption);
    if (!compact)
        layout->addWidget(m_horizontal);

    if (m_preview && m_vertical) {
        m_preview->setMinimumHeight(60);
        m_horizontal->setStretchFactor(m_horizontal->indexOf(m_vertical), 0);
        m_vertical->setStretchFactor(m_vertical->indexOf(m_preview), 0);
        m_horizontal->setCollapsible(m_horizontal->indexOf(m_vertical), false);
    } else {
        // Without a preview the list shows large icons, and a double click imports the template
        // directly.
        m_list->setMode(UI_MultipleListView::LargeIcons);
        connect(m_list, &UI_MultipleListView::doubleClicked, this,
                [this](UI_MultipleListViewItem* item, const QPoint&, int) { OnRightDoubleClicked(item); });
    }

    m_list->SetLeftPane(m_tree);
    if (m_tree) {
        m_tree->SetRightPane(m_list);
        connect(m_tree, &TB_LeftTreeCtrl::ChangeParentName, this, &TB_Frame::setCaption);
    }

    // The shared action only tells that the command exists and lends its tool tip. The button gets
    // an action of its own, connected to this frame; the leading 1 in the slot name is the mark
    // Qt's SLOT macro puts before a slot.
    if (GUT_Action* import = KnownAction("importTemplate"); import && m_list) {
        auto* holder = new QFrame(this);
        holder->setFrameStyle(QFrame::NoFrame);
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        m_importAction = new GUT_Action(this, "importTemplate");
        m_importAction->Connect(GUT_ActionTarget(this), "1ImportTemplate()");
        m_importButton = new QToolButton(holder);
        m_importAction->addTo(m_importButton);
        m_importButton->setToolTip(import->toolTip());
        m_importButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_importButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_importButton->setAccessibleName(Tr("Import Template").ToQString());
        column->addWidget(m_list);
        column->addWidget(m_importButton);
        if (compact)
            layout->addWidget(holder);
        else
            m_horizontal->addWidget(holder);
    } else if (compact) {
        layout->addWidget(m_list);
    }

    GUT_Action* create = KnownAction("tbLeftContextCreateLibrary");
    GUT_Action* remove = KnownAction("tbLeftContextDeleteLibrary");
    GUT_Action* exporting = KnownAction("exportTemplate");
    // The row of buttons appears only when the tree and all three actions are there; otherwise
    // m_libraryButtons stays empty.
    if (m_tree && create && remove && exporting) {
        auto* row = new QFrame(treeFrame);
        row->setFrameShape(QFrame::NoFrame);
        auto* buttons = new QHBoxLayout(row);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->addStretch();
        for (GUT_Action* action : {create, remove, exporting}) {
            auto* button = new QToolButton(row);
            action->addTo(button);
            button->setIconSize(QSize(32, 32));
            button->setFixedSize(32, 32);
            button->setAccessibleName(action->text());
            buttons->addWidget(button);
            m_libraryButtons.push_back(button);
        }
        buttons->addStretch();
        treeFrame->layout()->addWidget(row);
    }
    setAccessibleName(Tr("Library").ToQString());
}

TB_Frame::~TB_Frame()
{
    // The panes go with the widget tree after this object's members: they
    // must not reach the collection or the project once those are gone.
    if (m_list)
        m_list->ConnectToAnimationSet(nullptr);
    // The list is deleted by itself because the compact form has no splitter to take it along.
    // Deleting a child widget removes it from its parent, so the splitter does not delete it a
    // second time.
    delete m_list;
    m_list = nullptr;
    delete m_horizontal;
    m_horizontal = nullptr;
}

void TB_Frame::setCaption(const QString& caption) { setWindowTitle(caption); }

void TB_Frame::ReloadVZSTemplates()
{
    if (m_tree)
        m_tree->OpenTemplateLibrary();
}

// Null disconnects the panes. With a tree, the rows are built from the project and the libraries;
// without one, the catalogs are gathered here and the list is pointed at one of them.
void TB_Frame::ConnectToAnimationSet(CAnimationSetObj* project)
{
    m_project = project;
    if (m_list)
        m_list->ConnectToAnimationSet(project);
    if (m_preview)
        m_preview->SetAnimationSet(project);
    if (m_tree) {
        m_tree->ConnectToAnimationSet(project);
        if (project)
            m_tree->CrtlSyncToRootNodes();
        return;
    }
    if (!project)
        return;
    // The compact window lists the catalog named at construction.
    const std::function<void(TB_CatalogNode*)> add = [&](TB_CatalogNode* catalog) {
        // Adds a catalog before its subcatalogs, depth first. Templates are left out because only
        // catalogs can be the list's parent.
        m_items.Add(TB_ItemElem(catalog));
        for (auto it = catalog->Begin(); it != catalog->End(); ++it)
            if (auto* child = dynamic_cast<TB_CatalogNode*>(*it); child && child->IsCatalog())
                add(child);
    };
    if (TB_TemplateMgr* manager = TB_TemplateMgr::GetInstance())
        for (TB_CatalogRootNode* root : manager->GetRootList())
            if (root)
                add(root);
    // The first entry whose node carries the wanted name wins. If none matches, the list keeps the
    // parent it had.
    for (auto it = m_items.Begin(); it != m_items.End(); ++it)
        if (TB_Node* node = it->second.GetNode(); node && node->GetName() == m_catalogName) {
            m_list->SetParentSelectedItemId(it->first);
            break;
        }
}

bool TB_Frame::ItsVectorDrawingObjTemplate(const TB_ItemId& id) const
{
    return TB_IsVectorDrawingTemplate(m_items.At(id).GetNode());
}

void TB_Frame::UpdateImportTemplate(GUT_CmdUI* cmdUI)
{
    UT_ConfigStrings* strings = UT_Config<UT_ConfigStrings>::GetInstance();
    cmdUI->SetText(strings ? strings->GetTranslatedConfigString(UT_ConfigStrings::kImportTemplate)
                           : Tr("Import Template"));
    if (!m_list) {
        cmdUI->SetEnabled(false);
        return;
    }
    // Updating the command also repairs the selection: a current item that is not the selected one
    // gets selected, so that the id read next belongs to it.
    if (UI_MultipleListViewItem* current = m_list->currentItem(); current && m_list->selectedItem() != current)
        m_list->setSelected(current, true);
    const TB_ItemId selected = m_list->GetSelectedItemId();
    const auto* item = dynamic_cast<const TB_TemplateNode*>(m_items.At(selected).GetNode());
    const AS_CellIterator& it = AS_GlobalCellIteratorObservable;
    AS_DopeSheetLevelObj* level = it.GetCurrentLevelPtr();
    // A page level with no element at the current cell blocks vector drawing templates. A template
    // that holds a page stays available there.
    const bool pageWithoutElement = level && level->GetLevelType() == AS_DopeSheetLevelType::kPage &&
                                    !it.GetCurrentPageElement();
    cmdUI->SetEnabled(item && isVisible() && !(ItsVectorDrawingObjTemplate(selected) && pageWithoutElement));
}

// Anything but a TB_VorlZaskTemplate in the selection is ignored, as is an empty selection. The
// current drawing is loaded first, which the double click does not ask for.
void TB_Frame::ImportTemplate()
{
    if (!m_list)
        return;
    auto* templ = dynamic_cast<TB_VorlZaskTemplate*>(m_items.At(m_list->GetSelectedItemId()).GetNode());
    if (templ)
        Import(templ, true, ItsVectorDrawingObjTemplate(m_list->GetSelectedItemId()), false);
}

void TB_Frame::OnRightDoubleClicked(UI_MultipleListViewItem* item)
{
    auto* entry = dynamic_cast<TB_RightListCtrlItem*>(item);
    auto* templ = entry ? dynamic_cast<TB_VorlZaskTemplate*>(m_items.At(entry->GetItemId()).GetNode()) : nullptr;
    if (templ)
        Import(templ, false, true, true);
}

// Runs the merge command between opening and closing an undo mark. The template's levels are
// parsed by the list first, because the command needs the bounding box of the resulting drawing.
void TB_Frame::Import(TB_VorlZaskTemplate* templ, bool loadDrawing, bool vectorDrawing, bool alwaysRecord)
{
    const AS_CellIterator iterator(AS_GlobalCellIteratorObservable);
    DT_DrawingToolManager* tools = TB_RightListCtrl::DrawingTools();
    UT_UndoRedoManager* undo = m_project ? m_project->GetUndoRedoManager() : nullptr;
    // A non-null undo manager also proves that m_project is set, which makes the dereference after
    // it valid.
    if (!tools || !undo || !m_project->GetCurrentDopeSheet())
        return;
    CCanvasViewInterface* view = tools->GetDrawingView();
    CGraphicOps* ops = view ? view->GetGrOps() : nullptr;
    UT_Rect client;
    if (CCanvas* canvas = view ? view->GetCanvas() : nullptr)
        canvas->GetWindow().GetClientRect(client);

    undo->OpenUndoMark();
    bool loaded = false;
    if (loadDrawing)
        tools->LoadDrawingObj(&loaded);
    std::unique_ptr<DD_DragLevelList> levels;
    std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
    std::unique_ptr<DD_DragBmpList> bitmaps;
    int version = 0;
    templ->GetDragLevelList(levels, descriptors, bitmaps, version);
    // The list has to parse the strokes before GetPreparsedDroppedDrawObj is asked for the result.
    m_list->SetPreviewStrokes(levels, descriptors, version, false);
    auto* dropped = dynamic_cast<GR_DrawingObj*>(m_list->GetPreparsedDroppedDrawObj());
    // The level under the cursor holds the parsed drawing only while the command runs. The pointer
    // is taken back below after a caught failure as well, since the exception does not leave this
    // method.
    if (AS_SPCompositionOrder* order = iterator.GetCompositionOrder())
        if (auto* level = dynamic_cast<AS_DrawingLevelObj*>(order->GetLevelVisiblePtr(iterator.GetCurrentPos().m_visIdx)))
            level->SetDroppedVectorDrObj(dropped);
    // Without a parsed drawing the box is empty: the command places the art itself.
    const GR_Box2d box = dropped ? dropped->GetWorldBBox() : GR_Box2d();
    DC_ImportAndMergeTemplateCommand command(templ, m_project, m_project->GetCurrentDopeSheet()->GetDopeSheetId(),
                                             iterator, true, client, box, ops, vectorDrawing, nullptr);
    UT_Command* inverse = nullptr;
    try {
        inverse = command.Execute();
    } catch (const std::exception& e) {
        UT_ErrorMessage(UT_String(e.what()));
        inverse = nullptr;
    }
    if (AS_SPCompositionOrder* order = iterator.GetCompositionOrder())
        if (auto* level = dynamic_cast<AS_DrawingLevelObj*>(order->GetLevelVisiblePtr(iterator.GetCurrentPos().m_visIdx)))
            level->SetDroppedVectorDrObj(nullptr);
    // Without an inverse there is nothing to undo, so the mark opened above is cancelled and no
    // step appears in the history.
    if (!inverse) {
        undo->CancelUndoMark();
        return;
    }
    // The merge is recorded even into a drawing the load just made: undo
    // then takes the art out before the drawing, and redo puts both back.
    (void)alwaysRecord;
    (void)loaded;
    undo->AddUndo(inverse, Tr("Import Template"));
    undo->CloseUndoMark(Tr("Import Template"));
}
