/*
 * Two panes, a strip of library covers and a list of the chosen library, share one item
 * collection, so an id taken from the list can be looked up by the panel. Buttons run the
 * commands, and a timer polls whether each may run. Export copies the drawing selection through a
 * memory file and gives the copy to a command; import previews the chosen template and merges it
 * inside one undo mark. Both need a connected project and read the current position from the
 * global cell iterator. The destructor saves, then takes the panes down before the shared
 * collection goes.
 */
#include "library/artlibrary/TB_ArtLibrary.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/UT_ConfigStrings.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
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
#include "edittools/selection/DT_Selection.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "library/artlibrary/TB_CategoriesSelector.h"
#include "library/artlibrary/TB_LibraryFiles.h"
#include "library/browser/TB_RightListCtrl.h"
#include "render/CCanvas.h"
#include "sheetcommands/templates/DC_TemplateCommands.h"
#include "vector/drawing/GR_DrawingObj.h"
#include "views/scene/CSceneToolManagerInterface.h"
#include "views/tools/CDrawTool.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "core/store/CPersistentType.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"
#include "vector/pages/GR_PageObj.h"

#include <QCoreApplication>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QHBoxLayout>

#include <memory>

namespace {

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("TB_ArtLibrary", text)); }

// One map for the whole process, made by the first question. The pointer comes back by reference
// so that ItsVectorDrawingObjTemplate can store the new map in it; until then it is null, which
// ForgetTemplateAnswers has to allow for.
std::map<TB_ItemId, bool>*& Answers()
{
    static std::map<TB_ItemId, bool>* answers = nullptr;
    return answers;
}

} // namespace

TB_ArtLibrary::TB_ArtLibrary(DT_DrawingToolManager* manager, QWidget* parent) : QWidget(parent), m_tools(manager)
{
    setObjectName(QStringLiteral("TB_ArtLibrary"));
    setAccessibleName(Tr("Art Library").ToQString());
    auto* layout = new QVBoxLayout(this);
    m_selector = new TB_CategoriesSelector(m_items, this);
    m_list = new TB_RightListCtrl(m_items, nullptr, this, nullptr, false);
    m_list->setAccessibleName(Tr("Art Library Items").ToQString());
    layout->setContentsMargins(0, 0, 0, 0);
    // The strip sits above the list: left out of the layout it would lie
    // over the list's first row.
    layout->addWidget(m_selector);
    layout->addWidget(m_list, 1);
    m_list->SetHostOptions(true, true, true, true);
    // The panes are linked before any project is connected, because the first selection in the
    // strip already tells the list which library to show.
    m_list->SetLeftPane(m_selector);
    m_selector->SetRightPane(m_list);

    // The panel's commands as buttons: no menu of the shell carries them.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 2, 4, 2);
    // The order matters: UpdateButtons pairs its states with the buttons by index, so a command
    // added or moved here must be added or moved there too.
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"Previous Library", [this] { m_selector->OnSelectPrev(); }},
        {"Next Library", [this] { m_selector->OnSelectNext(); }},
        {"New Library", [this] { m_selector->OnNewLibrary(); }},
        {"Export Template", [this] { ExportTemplate(); }},
        {"Import Template", [this] { ImportTemplate(); }},
    };
    for (const auto& command : commands) {
        // A copy, since the table dies with the constructor while the click handler lives on.
        const std::function<void()> run = command.second;
        auto* button = new QToolButton(this);
        button->setText(Tr(command.first).ToQString());
        button->setAccessibleName(Tr(command.first).ToQString());
        // The states are refreshed right after the command instead of waiting up to 300 ms for the
        // timer.
        connect(button, &QToolButton::clicked, this, [run, this] {
            run();
            UpdateButtons();
        });
        row->addWidget(button);
        m_buttons.push_back(button);
    }
    row->addStretch();
    layout->addLayout(row);
    // Nothing here is told when the drawing selection or the current cell changes, so the buttons
    // are polled.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &TB_ArtLibrary::UpdateButtons);
    timer->start(300);

    GUT_ActionTargetList::GetInstance()->RegisterTarget(this);
}

TB_ArtLibrary::~TB_ArtLibrary()
{
    SaveTemplates();
    m_list->ConnectToAnimationSet(nullptr);
    m_list->SetLeftPane(nullptr);
    // The panes are deleted by hand because m_items, a member, would be destroyed before QWidget
    // deletes its children, and the strip's destructor still removes its covers from m_items. The
    // list may go first: the strip's destructor does not use it.
    delete m_list;
    m_list = nullptr;
    delete m_selector;
    m_selector = nullptr;
    GUT_ActionTargetList::GetInstance()->UnregisterTarget(this);
}

// Null disconnects both panes but leaves the covers in place. The strip is filled last, as filling
// it selects the first cover and so updates the list, which must by then have its project and its
// mode.
void TB_ArtLibrary::ConnectToAnimationSet(CAnimationSetObj* project)
{
    m_project = project;
    m_list->ConnectToAnimationSet(project);
    m_selector->ConnectToAnimationSet(project);
    m_list->setMode(UI_MultipleListView::LargeIcons);
    if (project)
        m_selector->CrtlSyncToRootNodes();
}

void TB_ArtLibrary::SaveTemplates()
{
    TB_TemplateMgr* manager = TB_TemplateMgr::GetInstance();
    if (!manager)
        return;
    manager->SaveTemplates(false, false);
    manager->SaveWasSuccessfull(false);
}

bool TB_ArtLibrary::ItsVectorDrawingObjTemplate(const TB_ItemId& id)
{
    std::map<TB_ItemId, bool>*& answers = Answers();
    if (!answers)
        answers = new std::map<TB_ItemId, bool>;
    const auto known = answers->find(id);
    if (known != answers->end())
        return known->second;
    // Reached once per id: later calls answer from the map, even if the template has changed,
    // until ForgetTemplateAnswers empties it.
    const bool answer = TB_IsVectorDrawingTemplate(m_items.At(id).GetNode());
    (*answers)[id] = answer;
    return answer;
}

void TB_ArtLibrary::ForgetTemplateAnswers()
{
    if (Answers())
        Answers()->clear();
}

void TB_ArtLibrary::UpdateExportTemplate(GUT_CmdUI* cmdUI)
{
    auto* root = dynamic_cast<TB_CatalogRootNode*>(m_selector->SelectedElement().GetNode());
    // With 95 items export is still enabled; the one that makes 96 turns it off.
    cmdUI->SetEnabled(root && !root->IsLocked() && m_tools && !m_tools->IsSelectionEmpty() && isVisible() &&
                      m_list->count() < kMaxItems);
}

void TB_ArtLibrary::ExportTemplate()
{
    // Most conditions of UpdateExportTemplate are tested again, since the slot can be called
    // without the button. The item limit is not among them.
    auto* root = dynamic_cast<TB_CatalogRootNode*>(m_selector->SelectedElement().GetNode());
    if (!root || root->IsLocked() || !m_project || !m_tools || m_tools->IsSelectionEmpty())
        return;
    CDrawTool* tool = m_tools->GetCurrentSelectionTool();
    if (!tool || !tool->GetCurrentToolContext())
        return;
    // The command works on a copy of the selection: the tool keeps its own.
    auto file = std::make_unique<DB_MemFile>();
    {
        // The block ends the writing store before the file is reset and read back.
        CPersistentStore store(file.get(), true);
        m_tools->StoreSelection(store);
    }
    file->Reset();
    auto selection = std::make_unique<DT_Selection>();
    {
        // If the copy can't be restored, nothing has been changed yet and the export just ends.
        CPersistentStore store(file.get(), true);
        if (!selection->Restore(*tool->GetCurrentToolContext(), store))
            return;
    }
    const auto iterator = std::make_unique<AS_CellIterator>(AS_GlobalCellIteratorObservable);
    const AS_DopeSheetLevelObj* level = iterator->GetCurrentLevelPtr();
    // The id -1 stands for no current scene.
    const AS_DopeSheetId scene =
        m_project->GetCurrentDopeSheet() ? m_project->GetCurrentDopeSheet()->GetDopeSheetId() : AS_DopeSheetId(-1);
    auto command = std::make_unique<DC_NewTemplateFromSelectionCommand>(
        m_project, scene, true, root, *selection, tool->GetCurrentGrOps(), *iterator,
        level ? level->GetLevelName() : UT_String(), m_list, m_selector);
    // Execute hands back the command that undoes it, or null. The undo manager takes it over;
    // without a manager it is deleted here.
    if (UT_Command* inverse = command->Execute()) {
        UT_ConfigStrings* strings = UT_Config<UT_ConfigStrings>::GetInstance();
        if (UT_UndoRedoManager* undo = m_project->GetUndoRedoManager())
            undo->AddUndo(inverse, strings ? strings->GetTranslatedConfigString(UT_ConfigStrings::kExportTemplate)
                                           : Tr("Export Template"));
        else
            delete inverse;
    }
    // The name is read from the command after it has run, and the new item is found by it and made
    // the current one.
    if (UI_MultipleListViewItem* item = m_list->findItem(command->GetName().ToQString(), 0)) {
        m_list->setCurrentItem(item);
        m_list->setSelected(item, true);
        m_list->activateWindow();
    }
    if (m_list->count() >= kMaxItems)
        UT_MessageBox(UT_MessageHandler::kInformation, Tr("Maximum Number of Template Reached"),
                      Tr("You have reached the maximum number of Template. Please delete some one or create a new "
                         "collection."),
                      UT_String(), UT_String(), UT_String());
}

void TB_ArtLibrary::UpdateImportTemplate(GUT_CmdUI* cmdUI)
{
    const TB_ItemId selected = m_list->GetSelectedItemId();
    const bool item = dynamic_cast<TB_TemplateNode*>(m_items.At(selected).GetNode()) != nullptr;
    const AS_CellIterator& it = AS_GlobalCellIteratorObservable;
    AS_DopeSheetLevelObj* level = it.GetCurrentLevelPtr();
    // On a page level with no element at the current position, a template for which
    // ItsVectorDrawingObjTemplate is true can't be imported. That question is asked last, so it is
    // put and remembered just when the position makes it matter.
    const bool pageWithoutElement =
        level && level->GetLevelType() == AS_DopeSheetLevelType::kPage && !it.GetCurrentPageElement();
    cmdUI->SetEnabled(item && isVisible() && !(pageWithoutElement && ItsVectorDrawingObjTemplate(selected)));
}

void TB_ArtLibrary::ImportTemplate()
{
    const TB_ItemId selected = m_list->GetSelectedItemId();
    // A null project leaves undo null as well, so testing undo first protects the call on
    // m_project at the end of the condition.
    auto* templ = dynamic_cast<TB_VorlZaskTemplate*>(m_items.At(selected).GetNode());
    UT_UndoRedoManager* undo = m_project ? m_project->GetUndoRedoManager() : nullptr;
    if (!templ || !m_tools || !undo || !m_project->GetCurrentDopeSheet())
        return;
    // A copy of the global position, so the level is looked up at the same place before and after
    // the command.
    const AS_CellIterator iterator(AS_GlobalCellIteratorObservable);
    CCanvasViewInterface* view = m_tools->GetDrawingView();
    CGraphicOps* ops = view ? view->GetGrOps() : nullptr;
    // The client rectangle of the scene-planning twin's view.
    UT_Rect client;
    // If any link of this chain is missing, the rectangle stays as it was constructed and the
    // import goes on.
    if (auto* scene = dynamic_cast<CSceneToolManagerInterface*>(m_tools->GetTwinToolManager()))
        if (CSceneViewInterface* sceneView = scene->GetCurrentView())
            if (CCanvas* canvas = sceneView->GetCanvas())
                canvas->GetWindow().GetClientRect(client);

    // From here on each way out must either cancel or close this mark.
    undo->OpenUndoMark();
    std::unique_ptr<DD_DragLevelList> levels;
    std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
    std::unique_ptr<DD_DragBmpList> bitmaps;
    int version = 0;
    templ->GetDragLevelList(levels, descriptors, bitmaps, version);
    // The list turns the strokes into a drawing object, which the next line fetches, so this call
    // has to come first.
    m_list->SetPreviewStrokes(levels, descriptors, version, false);
    auto* dropped = dynamic_cast<GR_DrawingObj*>(m_list->GetPreparsedDroppedDrawObj());
    // Looked up anew for each use rather than kept, as the command in between may change the
    // composition order.
    auto visibleLevel = [&]() -> AS_DrawingLevelObj* {
        AS_SPCompositionOrder* order = iterator.GetCompositionOrder();
        return order ? dynamic_cast<AS_DrawingLevelObj*>(order->GetLevelVisiblePtr(iterator.GetCurrentPos().m_visIdx))
                     : nullptr;
    };
    // The level holds the dropped drawing just while the command runs.
    if (AS_DrawingLevelObj* level = visibleLevel())
        level->SetDroppedVectorDrObj(dropped);
    const GR_Box2d box = dropped ? dropped->GetWorldBBox() : GR_Box2d();
    DC_ImportAndMergeTemplateCommand command(templ, m_project, m_project->GetCurrentDopeSheet()->GetDopeSheetId(),
                                             iterator, true, client, box, ops, ItsVectorDrawingObjTemplate(selected),
                                             nullptr);
    UT_Command* inverse = nullptr;
    try {
        // A standard exception is reported and then treated like a null result, so both end in the
        // cancelled mark below.
        inverse = command.Execute();
    } catch (const std::exception& e) {
        UT_ErrorMessage(UT_String(e.what()));
        inverse = nullptr;
    }
    // Runs after success and after a caught exception alike, so the level doesn't keep a pointer
    // to the list's preview object.
    if (AS_DrawingLevelObj* level = visibleLevel())
        level->SetDroppedVectorDrObj(nullptr);
    if (!inverse) {
        undo->CancelUndoMark();
        return;
    }
    // Added before the mark is closed, so that the step falls inside it.
    undo->AddUndo(inverse, Tr("Import Template"));
    undo->CloseUndoMark(Tr("Import Template"));
}

void TB_ArtLibrary::UpdateButtons()
{
    if (m_buttons.size() < 5)
        return;
    // The update slots fill these local objects instead of a menu entry, and the results are
    // copied to the buttons.
    GUT_CmdUI prev, next, create, exporting, importing;
    m_selector->OnUpdateSelectPrev(&prev);
    m_selector->OnUpdateSelectNext(&next);
    m_selector->OnUpdateNewLibrary(&create);
    UpdateExportTemplate(&exporting);
    UpdateImportTemplate(&importing);
    const GUT_CmdUI* states[] = {&prev, &next, &create, &exporting, &importing};
    for (size_t i = 0; i < 5; ++i)
        m_buttons[i]->setEnabled(states[i]->IsEnabled());
}
