// The item list's commands: import, renaming, deletion, drags out and
// drops in, copying a drawing into the current frame, template editing and
// the drawing handed to the drawing tool manager for a template drop.

#include "library/browser/TB_RightListCtrl.h"

#include <QFileInfo>

#include "app/shell/MainApplication.h"
#include "app/shell/MainMainWindow.h"
#include "bitmap/BM_System.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/DB_Exception.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_File.h"
#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/drawings/DC_DrawingSelection.h"
#include "document/media/AS_MediaObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragSource.h"
#include "document/payloads/DD_DragUtil.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/SE_SoundBuffer.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/templates/TB_CatalogRootNode.h"
#include "document/templates/TB_TemplateFile.h"
#include "document/templates/TB_TemplateKinds.h"
#include "edittools/selection/DT_DrawingSelection.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "library/browser/TB_LeftTreeCtrl.h"
#include "library/commands/TB_Commands.h"
#include "library/items/TB_SwfTest.h"
#include "sheetcommands/DC_DrawingCommands.h"
#include "sheetcommands/DC_DrawingNoteCommands.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "sheetcommands/toolkit/DD_QtDragSource.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/pages/GR_PageObj.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTimer>

#include <set>

namespace {

using Gui = UT_Config<GUT_ConfigGUI>;

UT_String Tr(const char* text) { return UT_LoadString(UT_String(text), nullptr); }

// Null both for an element without a node, such as a drawing, and for a node that is not a
// catalog, so callers need a single test.
TB_CatalogNode* CatalogOf(const TB_ItemElem& element) { return dynamic_cast<TB_CatalogNode*>(element.GetNode()); }

// False for null, so the result of GetNode can be passed in unchecked.
bool IsTemplate(const TB_Node* node) { return node && node->GetFileType() == TB_Node::kTemplateFile; }

// The drawing tool manager: the current tool manager, or its twin.
DT_DrawingToolManager* AppDrawingTools()
{
    // Without an application current stays null, both casts below then give null, and the caller
    // gets null like in a view whose tool manager is of another kind.
    MainApplication* app = MainApplication::Instance();
    DT_ToolManagerInterface* current = app ? app->GetCurrentToolManager() : nullptr;
    if (auto* tools = dynamic_cast<DT_DrawingToolManager*>(current))
        return tools;
    if (auto* manager = dynamic_cast<DT_ToolManager*>(current))
        return dynamic_cast<DT_DrawingToolManager*>(manager->GetTwinToolManager());
    return nullptr;
}

// Shows the message and nothing more: putting the old text back and reopening the editor is left
// to OnItemRenamed.
void WarnRenaming(const UT_String& text)
{
    UT_MessageBox(UT_MessageHandler::kWarning, Tr("Error Renaming File"), text, UT_String(), UT_String(),
                  UT_String());
}

} // namespace

// Shared by the lists of the whole process; while it is empty, DrawingTools asks the application
// instead.
std::function<DT_DrawingToolManager*()> TB_RightListCtrl::s_drawingTools;

DT_DrawingToolManager* TB_RightListCtrl::DrawingTools()
{
    return s_drawingTools ? s_drawingTools() : AppDrawingTools();
}

// The quote, the bar and the dot are appended after the text lookup, so they are not part of the
// string that is looked up.
UT_String TB_RightListCtrl::InvalidCharacterText()
{
    // The characters a library file name may not hold, as the user types them.
    return UT_String(Tr("Invalid character : \\ / : * ? < > ").ToQString() + QChar('"') + QStringLiteral(" | ."));
}

// Null without a project. Import and DropObject then do nothing to the catalog, while renaming or
// deleting a library item still runs and throws its inverse command away.
UT_UndoRedoManager* TB_RightListCtrl::Undo() const
{
    return m_project ? m_project->GetUndoRedoManager() : nullptr;
}

// The id the commands record as the scene they were given in; -1 stands for no project or no
// current scene.
AS_DopeSheetId TB_RightListCtrl::CurrentScene() const
{
    return m_project && m_project->GetCurrentDopeSheet() ? m_project->GetCurrentDopeSheet()->GetDopeSheetId() : -1;
}

// Null for a drawing, which is an element without a node; the drawing commands test for that and
// then for IsDrawing.
TB_Node* TB_RightListCtrl::SelectedNode() const { return m_items.At(GetSelectedItemId()).GetNode(); }

// ---- menus ----

void TB_RightListCtrl::CreateMenus()
{
    // A host that wants no menu must call SetHostOptions before this. Setting the switch later
    // leaves the menu built, but OnContextMenuRequested tests the switch again and does not open
    // it.
    if (m_contextMenuDisabled)
        return;
    std::map<UT_String, RM_GuiResource::tMenuBarElem> loaded;
    const UI_Accelerators* keys = nullptr;
    if (MainApplication* app = MainApplication::Instance())
        keys = app->GetAccelerators();
    // The application's own shortcuts come first, the shared instance second. With neither, no
    // menu is loaded and m_menu stays null.
    if (!keys)
        keys = UI_Accelerators::GetInstance();
    try {
        if (keys)
            RM_GuiResource::RM_LoadMenus(UT_String("template_browser_right_menus.xml"), *keys, this, &loaded);
    } catch (const std::exception& e) {
        // A broken menu file leaves the list without its menu, never without the list.
        qWarning("library list menus: %s", e.what());
    }
    // Menus are matched by their translated name, so this lookup must use the same translation
    // context and word as the names the loader puts into the map.
    const UT_String context(QCoreApplication::translate("Menu", "context"));
    // Runs after a failed load too, so entries already in the map are still kept or deleted. The
    // first match becomes m_menu; a second call finds m_menu set and deletes what it loaded.
    for (auto& [name, entry] : loaded) {
        if (name == context && !m_menu)
            m_menu = entry.menu;
        else
            delete entry.menu;
    }
}

void TB_RightListCtrl::OnContextMenuRequested(UI_MultipleListViewItem*, const QPoint& point, int)
{
    // The item and the column are ignored, because the commands in the menu work on the selected
    // item.
    if (m_contextMenuDisabled || !m_menu)
        return;
    setFocus();
    m_menu->exec(point);
}

// ---- update slots ----

bool TB_RightListCtrl::ImportEnabled() const
{
    // Judged by m_parent, the element whose contents are listed, and not by the selected row:
    // importing needs no selection here. A parent without a node, as when drawings are listed,
    // takes no imports.
    const TB_ItemElem& parent = m_items.At(m_parent);
    return m_leftPane && parent.GetNode() && !parent.IsLocked();
}

void TB_RightListCtrl::OnUpdateTbContextImportImage(GUT_CmdUI* cmdUI) { cmdUI->SetEnabled(ImportEnabled()); }
void TB_RightListCtrl::OnUpdateTbContextImportMovie(GUT_CmdUI* cmdUI) { cmdUI->SetEnabled(ImportEnabled()); }
void TB_RightListCtrl::OnUpdateTbContextImportSound(GUT_CmdUI* cmdUI) { cmdUI->SetEnabled(ImportEnabled()); }
void TB_RightListCtrl::OnUpdateTbContextImportTemplate(GUT_CmdUI* cmdUI) { cmdUI->SetEnabled(ImportEnabled()); }

void TB_RightListCtrl::OnUpdateContextRename(GUT_CmdUI* cmdUI)
{
    // A drawing has no node and so no lock to test; a library item must be unlocked.
    // OnContextRename repeats this condition.
    const TB_ItemElem& element = m_items.At(GetSelectedItemId());
    const bool drawing = !element.GetNode() && element.IsDrawing();
    cmdUI->SetText(drawing ? Tr("Rename Drawing") : Tr("&Rename Template"));
    cmdUI->SetEnabled((element.GetNode() && !element.IsLocked()) || drawing);
}

void TB_RightListCtrl::OnUpdateContextEdit(GUT_CmdUI* cmdUI)
{
    const TB_ItemElem& element = m_items.At(GetSelectedItemId());
    cmdUI->SetEnabled(IsTemplate(element.GetNode()) && !element.IsLocked());
}

void TB_RightListCtrl::OnUpdateTbReturnToScene(GUT_CmdUI* cmdUI)
{
    const UT_String pattern = Tr("Return to &Scene: %S");
    // The command makes sense while a template is the current scene, so this one test decides both
    // the state and the text.
    const bool editing = m_project && m_project->IsCurrDSaTemplate();
    cmdUI->SetEnabled(editing);
    if (!editing) {
        // No scene to return to: the item never shows a placeholder.
        cmdUI->SetText(Tr("Return to &Scene"));
        return;
    }
    // m_returnScene starts at -1 and can name a scene that is gone; the first scene in order then
    // stands in. OnTbReturnToScene chooses the same way, so the text names the scene the command
    // goes to.
    CDopeSheetObj* scene = m_project->GetDopeSheet(m_returnScene);
    if (!scene && !m_project->GetDopeSheetOrder().empty())
        scene = m_project->GetDopeSheetOrder().front();
    // The temporary strings live until the end of the full expression, so the c_str pointers hold
    // for the whole call. They must not be stored in variables beforehand.
    cmdUI->SetText(UT_FormatMessage(pattern.c_str(), scene ? scene->GetName().c_str() : UT_String().c_str()));
}

void TB_RightListCtrl::OnUpdateTbContextProperties(GUT_CmdUI* cmdUI) { cmdUI->SetEnabled(SelectedNode() != nullptr); }

void TB_RightListCtrl::OnUpdateTbCopyDrawingToScene(GUT_CmdUI* cmdUI)
{
    const TB_ItemElem& element = m_items.At(GetSelectedItemId());
    cmdUI->SetEnabled(!element.GetNode() && element.IsDrawing());
}

void TB_RightListCtrl::updateCopy(GUT_CmdUI* cmdUI)
{
    cmdUI->SetText(Tr("Copy Template"));
    cmdUI->SetEnabled(!m_copyDisabled && SelectedNode() != nullptr);
}

void TB_RightListCtrl::updatePaste(GUT_CmdUI* cmdUI)
{
    // Pasting goes into the left pane, so its tree decides the state. A left pane of another class
    // than TB_LeftTreeCtrl fails the cast and leaves the command off.
    auto* tree = dynamic_cast<TB_LeftTreeCtrl*>(m_leftPane);
    if (m_pasteDisabled || !tree) {
        cmdUI->SetEnabled(false);
        return;
    }
    tree->updatePaste(cmdUI);
}

void TB_RightListCtrl::OnUpdateClear(GUT_CmdUI* cmdUI)
{
    // The parent tells templates from drawings: a parent with a node is a catalog, one without
    // lists drawings. With an item selected in a locked catalog the first test fails on the lock
    // and the second on the node, so the last branch disables the command.
    const TB_ItemElem& parent = m_items.At(m_parent);
    const bool selected = selectedItem() != nullptr;
    if (selected && parent.GetNode() && !parent.IsLocked()) {
        cmdUI->SetText(Tr("Delete Template"));
        cmdUI->SetEnabled(!m_deleteDisabled);
    } else if (selected && !parent.GetNode()) {
        cmdUI->SetText(Tr("Delete Drawing"));
        cmdUI->SetEnabled(!m_deleteDisabled);
    } else {
        cmdUI->SetText(Tr("&Delete"));
        cmdUI->SetEnabled(false);
    }
}

// ---- simple commands ----

void TB_RightListCtrl::copy()
{
    // Tests the switch again although updateCopy disables the command, since the slot can be
    // called without going through the menu.
    if (m_copyDisabled || !m_leftPane || !selectedItem())
        return;
    m_leftPane->CopyToClipboard(m_items.At(GetSelectedItemId()));
}

void TB_RightListCtrl::paste()
{
    if (!m_pasteDisabled && m_leftPane)
        m_leftPane->Paste();
}

void TB_RightListCtrl::OnClear()
{
    // The switch is enforced here; DeleteSelection does not look at it, so a direct call deletes
    // regardless.
    if (!m_deleteDisabled)
        DeleteSelection();
}

void TB_RightListCtrl::OnContextRename()
{
    const TB_ItemElem& element = m_items.At(GetSelectedItemId());
    // Same condition as in OnUpdateContextRename, so a call that bypasses the menu state still
    // leaves locked items alone.
    if ((element.GetNode() && !element.IsLocked()) || (!element.GetNode() && element.IsDrawing()))
        StartRenaming(dynamic_cast<TB_RightListCtrlItem*>(selectedItem()));
}

void TB_RightListCtrl::OnContextEdit() { EditMediaNode(GetSelectedItemId()); }

void TB_RightListCtrl::OnTbContextImportImage()
{
    // The file filter comes from the bitmap system, which has to be initialized first; if that
    // fails no chooser opens.
    BM_System* bitmaps = BM_System::GetInstance();
    if (!bitmaps || !bitmaps->Initialize())
        return;
    UT_String extension, filter;
    bitmaps->GetExtensionAndFilterForImport(extension, filter);
    Import(filter, Tr("Import Image..."));
}

void TB_RightListCtrl::OnTbContextImportMovie()
{
    // Without a media manager the filter stays empty and the chooser still opens. The sound import
    // works the same way.
    UT_String extension, filter;
    if (SE_SoundPlayerManagerAbstract* media = SE_SoundPlayerManagerAbstract::m_impl)
        media->GetMovieImportFilter(extension, filter);
    Import(filter, Tr("Import Movie..."));
}

void TB_RightListCtrl::OnTbContextImportSound()
{
    UT_String extension, filter;
    if (SE_SoundPlayerManagerAbstract* media = SE_SoundPlayerManagerAbstract::m_impl)
        media->GetSoundImportFilter(extension, filter);
    Import(filter, Tr("Import Sound..."));
}

void TB_RightListCtrl::OnTbContextImportTemplate()
{
    Import(Tr("Vorl Zask Template (*.vzt);;All Files (*)"), Tr("Import Vorl Zask Template..."));
}

// ---- import ----

namespace {

// Why a file named as a template is not one; empty when its header is sound
// and its body is all there.
UT_String TemplateProblem(const PL_FileSpec& file)
{
    // Missing and empty files are told apart first, because opening or parsing them would give a
    // less exact reason.
    const QFileInfo info(file.GetFilePath().ToQString());
    if (!info.exists())
        return Tr("the file does not exist");
    if (info.size() == 0)
        return Tr("the file is empty");
    DB_File in;
    if (!in.OpenForInput(file))
        return Tr("the file cannot be read");
    try {
        // The store and the reader live inside the try block, so both are gone before the file is
        // closed, on success as well as after an exception.
        CPersistentStore store(&in, true);
        TB_VorlZaskTemplateReader reader(store, TB_VorlZaskTemplateReader::kHeader);
        // The signature is tested before the version, so a foreign file is reported as no template
        // rather than as an unsupported version.
        if (reader.GetSignature() != TB_Version::kSignature())
            return Tr("it is not a template file (its signature is wrong)");
        if (!reader.IsValid())
            return Tr("its template version is not supported");
        // From store version 58 on the header's body size is checked against what the file holds.
        // The call's result is not used: a short file is reported by an exception, which the
        // handler below turns into a reason. Older files are judged by their header alone.
        if (reader.GetStoreVersion() >= 58)
            store.CheckAvailable(reader.GetBodySize());
    } catch (const std::exception&) {
        in.Close();
        return Tr("the template is damaged or cut short");
    }
    in.Close();
    return {};
}

} // namespace

// The caller owns the returned node. Null and an exception mean the same to Import: the file is
// passed over and the next one is tried.
TB_Node* TB_RightListCtrl::MakeImportNode(TB_CatalogNode& catalog, const PL_FileSpec& file)
{
    return catalog.CreateNodeFromFile(file, TB_Utilities::GetFileFormat(file.GetExtension()), UT_String());
}

// Turns the chosen files into TB_NewNodeCommand objects run under one undo mark. With three files
// of which the second is refused, imported ends at 2 and one undo removes both; with none added
// the mark is cancelled and no step remains.
void TB_RightListCtrl::Import(const UT_String& filter, const UT_String& label)
{
    if (!m_leftPane)
        return;
    std::vector<PL_FileSpec> files;
    if (chooseFiles) {
        files = chooseFiles(filter);
    } else {
        MainApplication* app = MainApplication::Instance();
        files = GUT_FileDialog::GetOpenFileName(true, PL_FileSpec(UT_String(QDir::homePath())), filter,
                                                app ? static_cast<QWidget*>(app->MainWindow()) : nullptr, "LibraryImport", UT_String());
    }
    // Looked up after the chooser has closed, because a modal dialog runs its own event loop and
    // the selection can change meanwhile.
    TB_CatalogNode* catalog = CatalogOf(LeftSelection());
    UT_UndoRedoManager* undo = Undo();
    // These returns must stay ahead of OpenUndoMark, or the mark would be left open.
    if (!catalog || files.empty() || !undo)
        return;
    // The id outlives the node pointer, which is fetched again by this id after each executed
    // command.
    const UT_Id catalogId = catalog->GetId();
    // One log for the whole import: a file that cannot be stored shows here.
    const SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    // From here on a return has to close or cancel the mark first, as the early return in the loop
    // does.
    undo->OpenUndoMark();
    int imported = 0;
    bool protectedSkipped = false;
    UT_String refused;
    for (const PL_FileSpec& file : files) {
        // Protected files are merely noted, so several of them lead to one warning after the loop.
        if (TB_SwfTest::IsFormatSupported(file.GetExtension()) && TB_SwfTest::IsProtected(file)) {
            protectedSkipped = true;
            continue;
        }
        // A file named as a template that is none would become an item that
        // shows nothing, cannot be dropped and is lost at quit: it is refused.
        if (file.GetExtension().ToQString().compare("vzt", Qt::CaseInsensitive) == 0) {
            // The reasons are collected, one line for each refused file, and shown together once
            // the undo mark is settled.
            if (const UT_String reason = TemplateProblem(file); !reason.empty()) {
                refused += UT_FormatMessage(Tr("Cannot import file %S in library").c_str(), file.GetName(true).c_str()) +
                           UT_String(": ") + reason + UT_String("\n");
                continue;
            }
        }
        std::unique_ptr<TB_Node> node;
        try {
            node.reset(MakeImportNode(*catalog, file));
        } catch (const std::exception&) {
            node.reset();
        }
        if (!node)
            continue;
        // Copied now because the node is deleted before the command runs; the name is needed
        // afterwards to find the item that was added.
        const UT_String name = node->GetName();
        // The node is freed right after construction, so the command must have taken what it needs
        // from it by then.
        TB_NewNodeCommand command(node.get(), this, m_leftPane, catalogId, name, CurrentScene());
        node.reset();
        // Tested between construction and execution: a file that could not be stored is reported
        // before its command has changed the catalog. If the second of three files fails here, the
        // first stays as one undo step and the third is not tried.
        if (!errors->IsEmpty()) {
            UT_MessageBox(UT_MessageHandler::kError, Tr("Import Error"),
                          UT_FormatMessage(Tr("Cannot import file %S in library").c_str(), file.GetName(true).c_str()),
                          UT_String(), UT_String(), UT_String());
            // The files already added stay one undoable step; later files
            // are not tried.
            if (imported > 0)
                undo->CloseUndoMark(label);
            else
                undo->CancelUndoMark();
            return;
        }
        // A command that did not run is not counted, so a mark holding nothing but such commands
        // is cancelled at the end.
        if (!undo->ExecuteCommand(&command, label))
            continue;
        ++imported;
        // The catalog is looked up again by id, since running the command can replace the node
        // object the old pointer referred to. If it is gone the loop ends, and what was added so
        // far is still closed as a step.
        catalog = dynamic_cast<TB_CatalogNode*>(AS_MediaManager::GetInstance()
                                                    ? AS_MediaManager::GetInstance()->GetTemplateNode(catalogId)
                                                    : nullptr);
        if (!catalog)
            break;
        // The node made above no longer exists, so the item in the catalog is found by its name
        // and told which file it came from.
        for (auto it = catalog->Begin(); it != catalog->End(); ++it)
            if (auto* item = dynamic_cast<TB_TemplateNode*>(*it); item && item->GetName() == name)
                item->SetOrigFile(file);
    }
    // The mark is settled before the messages are shown, so no undo mark is open while a message
    // box waits for the user.
    if (imported > 0)
        undo->CloseUndoMark(label);
    else
        undo->CancelUndoMark();
    // Each reason ends with a line break; the last one is cut off. The text is not empty here, so
    // size minus one cannot wrap around.
    if (!refused.empty())
        UT_MessageBox(UT_MessageHandler::kError, Tr("Import Error"), refused.substr(0, refused.size() - 1), UT_String(),
                      UT_String(), UT_String());
    if (protectedSkipped)
        UT_MessageBox(UT_MessageHandler::kWarning, Tr("Import Error"), Tr("Could not import some protected SWF files"),
                      UT_String(), UT_String(), UT_String());
}

// ---- renaming ----

void TB_RightListCtrl::StartRenaming(TB_RightListCtrlItem* item)
{
    // Null is accepted, so callers can pass the result of a cast or a search directly.
    if (!item)
        return;
    if (QWidget* top = window())
        top->activateWindow();
    // The item is made current and selected before its editor opens, so commands that read the
    // selection refer to the item being renamed.
    setCurrentItem(item);
    setSelected(item, true);
    m_renameBefore = item->text(0);
    item->rename(0);
}

// A null text reopens the editor on what the item shows; other text, even an empty one, is written
// into the item first, so the user can go on from what was typed.
void TB_RightListCtrl::RestartRenaming(const TB_ItemId& id, const QString& text)
{
    // The editor is still closing: renaming starts again once it is gone.
    QTimer::singleShot(0, this, [this, id, text] {
        // The item is searched by id because the list can be refilled before the timer fires; an
        // item that is gone ends the retry. The list is the timer's context object, so nothing
        // runs once the list is destroyed.
        TB_RightListCtrlItem* item = FindItem(id);
        if (!item)
            return;
        if (!text.isNull())
            item->setText(0, text);
        StartRenaming(item);
    });
}

// Library items and drawings take separate paths: an item's name gets an extension and is checked
// within its catalog, a drawing's name loses its element prefix and is checked within its element.
// Refused names leave the document unchanged.
void TB_RightListCtrl::OnItemRenamed(UI_MultipleListViewItem* renamed, int column, const QString& text)
{
    auto* item = dynamic_cast<TB_RightListCtrlItem*>(renamed);
    if (!item || column != 0 || !m_leftPane)
        return;
    // The id and a copy of the element are kept, because the rename command can make the list
    // replace its items; afterwards the item is found again by id instead of through the old
    // pointer.
    const TB_ItemId id = item->GetItemId();
    const TB_ItemElem element = m_items.At(id);
    TB_Node* node = element.GetNode();
    AS_DopeSheetDrawingObj* drawing = !node && element.IsDrawing() ? element.GetDrawingObj() : nullptr;
    if (!node && !drawing)
        return;
    const QString name = node ? node->GetName().ToQString() : drawing->GetName().ToQString();
    if (text == name)
        return;
    // Puts the stored name back into the row. The list's signals are blocked meanwhile, so writing
    // the text cannot start another rename.
    const auto setBack = [&] {
        const QSignalBlocker block(this);
        SetItemTexts(item);
    };
    if (text.isEmpty()) {
        WarnRenaming(Tr("Please specify a filename."));
        setBack();
        RestartRenaming(id, QString());
        return;
    }
    if (node) {
        QString full = text;
        QString base = text;
        // The last dot splits the name. For an item with extension vzt, typing tree gives full
        // tree.vzt and base tree; typing tree.old keeps full as typed, again with base tree.
        const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            full += QLatin1Char('.') + node->GetFileExtension().ToQString();
        else
            base = text.left(dot);
        // The base alone is validated, because the full name holds the dot before the extension
        // and the dot is among the forbidden characters.
        if (!ValidateVZSName(UT_String(base))) {
            WarnRenaming(InvalidCharacterText());
            setBack();
            RestartRenaming(id, QString());
            return;
        }
        TB_CatalogNode* parent = node->GetParentCatalog();
        // Compared with the extension, so items of different types can share a base name. The test
        // is skipped for a node without a parent and where the host allows duplicates.
        if (parent && parent->IsDuplicateName(UT_String(full)) && !m_duplicateNames) {
            WarnRenaming(Tr("This name is already in use."));
            setBack();
            RestartRenaming(id, QString());
            return;
        }
        TB_RenameNodeCommand command(node->GetId(), UT_String(full), this, m_leftPane, CurrentScene());
        // Executed directly, which hands back the inverse command. The undo manager takes it over;
        // without a manager it is deleted here, and the rename stands but cannot be undone.
        UT_Command* inverse = command.Execute();
        if (UT_UndoRedoManager* undo = Undo(); undo && inverse)
            undo->AddUndo(inverse, Tr("Rename"));
        else
            delete inverse;
        if (TB_RightListCtrlItem* shown = FindItem(id))
            SetItemTexts(shown);
        // A new name can belong in another row, so the rows are sorted again by name, ascending,
        // where the setting asks for sorting.
        if (Gui::GetConfig(GUT_ConfigGUI::LibraryListSort))
            SortItems(0, true);
        return;
    }
    // The text is checked as typed, before the prefix is cut off. The editor reopens with that
    // same text instead of the stored name, so the user can correct the one character.
    if (!ValidateVZSName(UT_String(text))) {
        WarnRenaming(InvalidCharacterText());
        RestartRenaming(id, text);
        return;
    }
    AS_DrawingLevelObj* level = element.GetDrawingLevel();
    AS_CommonDrawingLevel* common = level ? level->GetCommon() : nullptr;
    // Drawings show as "<element>-<name>"; the name is the part after it.
    QString typed = text;
    // For an element named Body, typing Body-12 renames the drawing to 12, and typing 12 does the
    // same. Body- alone is not longer than the prefix, so it is kept whole as the name.
    const QString prefix = level ? level->GetLevelName().ToQString() + QLatin1Char('-') : QString();
    if (!prefix.isEmpty() && typed.startsWith(prefix) && typed.size() > prefix.size())
        typed = typed.mid(prefix.size());
    // Names are compared within the common level. Finding the drawing itself is no conflict, so
    // its own name passes.
    if (AS_DopeSheetDrawingObj* other = common ? common->GetDrawing(UT_String(typed)) : nullptr;
        other && other != drawing) {
        UT_InfoMessage(UT_FormatMessage(
            Tr("Cannot rename drawing %S. A drawing with the same name already exists. Specify a different name.")
                .c_str(),
            UT_String(text).c_str()));
        // Unlike the other refusals this one does not reopen the editor; the row goes back to the
        // stored name.
        setBack();
        return;
    }
    UT_UndoRedoManager* undo = Undo();
    if (!undo || !level)
        return;
    // Unlike the library rename this command runs through the undo manager, which is why a missing
    // manager or level ends the method before it.
    DC_RenameDrawingCommand command(m_project, true, element.GetSceneId(), level->GetLevelId(),
                                    element.GetDrawingId(), UT_String(typed),
                                    AS_CellIterator(AS_GlobalCellIteratorObservable), CurrentScene());
    undo->ExecuteCommand(&command, Tr("Rename Drawing"));
    if (TB_RightListCtrlItem* shown = FindItem(id))
        SetItemTexts(shown);
}

// ---- deleting ----

void TB_RightListCtrl::DeleteSelection()
{
    auto* item = dynamic_cast<TB_RightListCtrlItem*>(selectedItem());
    if (!m_leftPane || !item)
        return;
    // The row to select afterwards, taken before anything is removed. Of five rows, deleting row 2
    // keeps 2, where the next item moves up; deleting row 4 gives 3; deleting a sole row gives -1
    // and clears the selection.
    int kept = index(item);
    if (kept == count() - 1)
        kept = kept - 1;
    // Copied, because the list item and its entry can disappear during the deletion while the
    // element is still needed.
    const TB_ItemElem element = m_items.At(item->GetItemId());
    UT_UndoRedoManager* undo = Undo();
    if (TB_Node* node = element.GetNode()) {
        auto* templ = dynamic_cast<TB_VorlZaskTemplate*>(node);
        AS_MediaObj* clip = templ ? templ->GetMediaObj(false, false) : nullptr;
        // A template whose clip is the current scene is being edited; removing it first would
        // leave the project on a scene that is gone. Without a project scene to go to, the switch
        // is skipped.
        if (m_project && clip && clip->GetDopeSheet() && clip->GetDopeSheet() == m_project->GetCurrentDopeSheet() &&
            !m_project->GetDopeSheetOrder().empty()) {
            // The template open for editing goes: back to the first scene first.
            CDopeSheetObj* first = m_project->GetDopeSheetOrder().front();
            m_project->SetCurrentDopeSheet(first, CAnimationSetObj::ProjectScene);
            if (auto* proxy = m_project->GetDopeSheetNotifProxy())
                proxy->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::CurrentSceneChanged, *first);
        }
        // The command is given this list and the left pane and updates both through their
        // interfaces, so this branch needs no refresh; the drawing branch below refreshes the list
        // itself.
        TB_DeleteNodeCommand command(node, this, m_leftPane, CurrentScene());
        UT_Command* inverse = command.Execute();
        if (undo && inverse)
            undo->AddUndo(inverse, Tr("&Delete"));
        else
            delete inverse;
    } else if (element.IsDrawing()) {
        AS_DrawingLevelObj* level = element.GetDrawingLevel();
        if (!m_project || !undo || !level)
            return;
        DC_DrawingSelection selection;
        selection.BuildSelectionFromDrawing(
            m_project, AS_DrawingKey(element.GetSceneId(), level->GetCommonLevelId(), element.GetDrawingId(), UT_Id(-1)));
        // Asked only for a drawing some cell shows.
        const bool exposed = selection.BeginCell() != selection.EndCell();
        // Answer 1 is the first button, Yes. Another answer leaves the drawing and the selection
        // as they are.
        if (exposed &&
            UT_MessageBox(UT_MessageHandler::kInformation, UT_String(),
                          Tr("This drawing is in use. Do you wish to delete it?"), Tr("Yes"), Tr("No"),
                          UT_String()) != 1)
            return;
        // The drawing's own scene, which need not be the current one.
        const AS_DopeSheetId scene = element.GetSceneId();
        DC_RemoveDrawingCommand command(m_project, selection, true, AS_CellIterator(AS_GlobalCellIteratorObservable),
                                        scene);
        undo->ExecuteCommand(&command, Tr("&Delete"));
        RefreshAllItem(true);
    }
    // Looked up after the list was updated, so the row number now refers to the remaining items.
    if (TB_RightListCtrlItem* next = kept >= 0 ? ItemAt(kept) : nullptr) {
        setCurrentItem(next);
        setSelected(next, true);
    } else {
        clearSelection();
    }
}

// ---- dragging out ----

std::unique_ptr<DD_DragObject> TB_RightListCtrl::MakeDragObject(const TB_ItemElem& element, DD_DropMode& mode)
{
    // The three modes are switched off explicitly, so an element that is neither a library item
    // nor a drawing offers nothing.
    mode = DD_DropMode();
    mode.SetCopy(false);
    mode.SetMove(false);
    mode.SetLink(false);
    if (TB_Node* node = element.GetNode()) {
        mode.SetCopy(true);
        // Moving takes the item out of its catalog, so a locked item offers copy and link but no
        // move.
        mode.SetMove(!node->IsLocked());
        mode.SetLink(true);
        try {
            // Tested before the general case because this class has its own conversion with more
            // arguments.
            if (auto* templ = dynamic_cast<TB_VorlZaskTemplate*>(node)) {
                std::unique_ptr<DD_DragLevelList> levels;
                std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
                int version = 0;
                return std::unique_ptr<DD_DragObject>(templ->ConvertToDragObject(levels, descriptors, version, true));
            }
            return std::unique_ptr<DD_DragObject>(node->ConvertToDragObject());
        } catch (const std::exception&) {
            // A failed conversion looks to the caller like an element with no payload: RunDrag
            // gives up before it opens an undo mark.
            return nullptr;
        }
    }
    if (!element.IsDrawing())
        return nullptr;
    CDopeSheetObj* scene = element.GetDopeSheet();
    AS_DrawingLevelObj* level = element.GetDrawingLevel();
    AS_DopeSheetDrawingObj* drawing = element.GetDrawingObj();
    if (!scene || !level || !drawing)
        return nullptr;
    // Drawings can be copied out but neither moved nor linked.
    mode.SetCopy(true);
    return std::make_unique<DD_DrawingDragAdapter>(scene, level, drawing);
}

// The preview holds a plain pointer to the drawing that m_dropped owns, so it is cleared when a
// drag ends. The drawing itself stays until the next SetPreviewStrokes call or the end of the
// list.
void TB_RightListCtrl::ResetDropState()
{
    if (DT_DrawingToolManager* tools = DrawingTools()) {
        DT_DrawingToolManager::DragPreview& preview = tools->GetDragPreview();
        preview.object = nullptr;
        preview.dropOption = false;
        preview.drawingSelection.reset();
        preview.selection.reset();
    }
}

// Builds the payload, runs the drag inside an undo mark and then clears the drag state. The runner
// must not return before the drop is over, because the payload is destroyed at the end of this
// method.
void TB_RightListCtrl::RunDrag(const DragRunner& runner)
{
    auto* item = dynamic_cast<TB_RightListCtrlItem*>(selectedItem());
    if (!item)
        return;
    // A copy, since a drop can change the item collection while the drag is still running.
    const TB_ItemElem element = m_items.At(item->GetItemId());
    DD_DropMode allowed;
    std::unique_ptr<DD_DragObject> payload = MakeDragObject(element, allowed);
    if (!payload)
        return;
    // Set for library items alone; DropObject reads it as the source node when the drop lands in
    // this same list.
    if (element.GetNode())
        m_dragItem = item->GetItemId();
    if (const DD_DragBmpList* bitmaps = DD_DragUtil::GetDragParts(*payload).bitmaps) {
        // The dragged template's pictures must be on disk before a drop reads them.
        if (!bitmaps->GetTemplatePath().empty())
            TB_VorlZaskTemplate::ExtractBitmapsFromTemplate(PL_FileSpec(bitmaps->GetTemplatePath()));
        else if (auto* templ = dynamic_cast<TB_VorlZaskTemplate*>(element.GetNode()))
            templ->ExtractBitmapsFromTemplate();
    }
    // Opened before the drag so that what the drop changes falls inside the mark.
    // CloseDragUndoMark ends it after the runner, whether that returned or threw.
    UT_UndoRedoManager* undo = Undo();
    if (undo)
        undo->OpenUndoMark();
    // While this is set, DragEnter accepts a drop on this list with the copy key alone, so letting
    // an item go where it came from does nothing.
    m_dragging = true;
    DD_DropMode done;
    done.SetCopy(false);
    try {
        done = runner(allowed, *payload);
    } catch (const std::exception&) {
        // A drag that threw is reported as one that copied nothing.
        done = DD_DropMode();
        done.SetCopy(false);
    }
    TB_LeftTreeCtrl::CloseDragUndoMark(undo, done);
    m_dragItem = TB_ItemId();
    m_dragging = false;
    ResetDropState();
}

void TB_RightListCtrl::startDrag(Qt::DropActions)
{
    // Qt's proposed actions are ignored; what is allowed comes from MakeDragObject. The id is read
    // before the drag starts, so the runner does not depend on a later selection.
    const TB_ItemId dragged = GetSelectedItemId();
    RunDrag([this, dragged](const DD_DropMode& allowed, DD_DragObject& payload) {
        DD_DragSource source;
        auto* native = new DD_QtDragSource(source, this);
        // Templates alone carry their node id along with the drag.
        if (TB_Node* node = m_items.At(dragged).GetNode(); node && node->GetFileType() == TB_Node::kTemplateFile)
            native->SetGUID(node->GetId());
        source.SetNativeDragSource(native);
        // Blocks until the drop or a cancel. The source lives on this stack frame, so the drag has
        // to be finished by the time the call returns.
        return source.DoDragAndDrop(allowed, payload);
    });
}

// The drag has already run when this returns, so null tells the view there is nothing left to
// start.
QMimeData* TB_RightListCtrl::dragObject()
{
    startDrag(Qt::CopyAction);
    return nullptr;
}

// ---- drops ----

int TB_RightListCtrl::CanRenderWith(const DD_DragObjectDescriptor& descriptor) const
{
    return DD_DropReceiver::CanRenderWith(descriptor);
}

DD_DropMode TB_RightListCtrl::DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor)
{
    DD_DropMode mode;
    mode.SetCopy(false);
    mode.SetMove(false);
    mode.SetLink(false);
    const DD_DragLevelDescriptorList* levels = nullptr;
    const DD_DragExternalFileDescriptor* external = nullptr;
    const DD_DragFileDescriptor* file = nullptr;
    const DD_DragObjectDescriptorList* list = nullptr;
    // Fills in the pointers that match the payload's kind; of the four, the level descriptors
    // alone matter here.
    DD_DragUtil::GetDragDescriptorInfo(descriptor, levels, external, file, list);
    const TB_ItemElem& target = LeftSelection();
    // The copy key does two things: it permits dropping an item of this list back into it, and it
    // admits payloads without level descriptors. A file dragged in without the key is refused, and
    // with the key is accepted if the other conditions hold. The pointer must be over empty space,
    // not over an item.
    const bool accept = m_leftPane && (!m_dragging || message.m_copyKey) &&
                        Gui::GetConfig(GUT_ConfigGUI::LibraryListDrops) && target.GetNode() && !target.IsLocked() &&
                        (message.m_copyKey || levels) && !itemAt(QPoint(message.m_x, message.m_y));
    mode.SetCopy(accept);
    return mode;
}

DD_DropMode TB_RightListCtrl::DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor)
{
    // Tested again on each move, because the answer depends on the pointer position and on the
    // copy key.
    return DragEnter(message, descriptor);
}

// Names the payload, stores it through a TB_NewNodeCommand as one undo step and, if the name had
// to be changed, opens it for renaming. False tells the caller that the drop was not taken.
bool TB_RightListCtrl::DropObject(const DD_DropMode& mode, DD_DragObject& payload)
{
    if (!m_leftPane || (m_dragging && !mode.IsCopy()))
        return false;
    const TB_ItemElem target = LeftSelection();
    if (!target.GetNode())
        return false;
    TB_CatalogNode* catalog = CatalogOf(target);
    if (!catalog)
        return true;
    if (!mode.IsCopy() && !mode.IsMove())
        return false;
    UT_String base;
    bool nameChanged = false;
    const UT_String extension = catalog->DetermineFileName(base, payload, mode, nullptr, nameChanged);
    const UT_String wanted(base.ToQString() + QLatin1Char('.') + extension.ToQString());
    // If the wanted name is already used in the catalog the unique name differs from it, and that
    // difference marks the item for renaming below.
    const UT_String name = catalog->GetUniqName(wanted);
    if (!(name == wanted))
        nameChanged = true;
    // Known when the drag began in this list; payloads from elsewhere pass null.
    TB_Node* source = m_dragging ? m_items.At(m_dragItem).GetNode() : nullptr;
    std::unique_ptr<TB_NewNodeCommand> command;
    const SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    try {
        command = std::make_unique<TB_NewNodeCommand>(payload, this, m_leftPane, catalog->GetId(), name,
                                                      CurrentScene(), source);
    } catch (const std::exception& e) {
        // An exception is entered into the log. A missing undo manager is caught by the same test
        // below, so these cases end in one message with the catalog untouched.
        errors->AddErrorMessage(UT_String(e.what()));
    }
    UT_UndoRedoManager* undo = Undo();
    if (!command || !errors->IsEmpty() || !undo) {
        UT_MessageBox(UT_MessageHandler::kError, Tr("Error"), Tr("Cannot add to catalog"), UT_String(), UT_String(),
                      UT_String());
        return false;
    }
    undo->ExecuteCommand(command.get(), Tr("Add to catalog"));
    // The name was just made unique in the catalog, so the first row carrying it is the new item;
    // its editor opens so the user can choose a better name.
    if (nameChanged) {
        for (int row = 0; row < count(); ++row) {
            TB_RightListCtrlItem* item = ItemAt(row);
            TB_Node* node = item ? m_items.At(item->GetItemId()).GetNode() : nullptr;
            if (node && node->GetName() == name) {
                StartRenaming(item);
                break;
            }
        }
    }
    return true;
}

// ---- copying a drawing into the current frame ----

void TB_RightListCtrl::OnTbCopyDrawingToScene()
{
    // Builds the same payload as a drag of the drawing and drops it at the current cell, so the
    // menu command and the drag follow the same conversion.
    const TB_ItemElem element = m_items.At(GetSelectedItemId());
    bool done = false;
    if (!element.GetNode() && element.IsDrawing() && m_project && element.GetDopeSheet() &&
        element.GetDrawingLevel() && element.GetDrawingObj()) {
        DD_DrawingDragAdapter payload(element.GetDopeSheet(), element.GetDrawingLevel(), element.GetDrawingObj());
        const DD_DragParts parts = DD_DragUtil::GetDragParts(payload);
        const AS_CellIterator iterator(AS_GlobalCellIteratorObservable);
        if (parts.levelDescriptors && parts.levels && iterator.GetDopeSheet() && iterator.GetCompositionOrder()) {
            DD_DropMode mode;
            mode.SetCopy(true);
            mode.SetWriteMode(2);
            mode.SetReadMode(1);
            // The payload's type is compared with the cell's before anything is changed; a
            // mismatch comes back as a mode without copy, and the message at the end is shown.
            const DD_DropMode checked = DD_CellItrDragAdapter::CanDrop(
                mode, parts.levelDescriptors->GetDragCompareInfo(),
                DD_CellItrDragAdapter::CreateCellItrCompareInfo(iterator), iterator.GetCurrentPos().m_visIdx);
            if (checked.IsCopy()) {
                std::unique_ptr<UT_Command> inverse(payload.DropToDopsheetObject(m_project, iterator, checked, false,
                                                                                 true));
                // The undo manager takes the inverse over, hence the release; if there is no
                // manager the unique pointer frees it.
                if (inverse && Undo()) {
                    Undo()->AddUndo(inverse.release(), Tr("Copy Drawing"));
                    done = true;
                }
            }
        }
    }
    if (!done)
        UT_ErrorMessage(Tr("Unable to copy the drawing to the current frame. Wrong Element Type."));
}

// ---- editing a template ----

void TB_RightListCtrl::EditMediaNode(const TB_ItemId& id)
{
    // Ids of drawings, images and sounds fail this cast, so callers may pass the id of whatever is
    // selected.
    auto* templ = dynamic_cast<TB_VorlZaskTemplate*>(m_items.At(id).GetNode());
    if (!templ || !m_project)
        return;
    AS_MediaObj* clip = templ->GetMediaObj(true, true);
    CDopeSheetObj* scene = clip ? clip->GetDopeSheet() : nullptr;
    if (!scene)
        return;
    // Opening for editing already counts as a change: the new version id makes the item's cached
    // picture out of date.
    templ->SetModif(true);
    templ->UpdateVersionId();
    // The default levels are added in the camera's size before the switch, so the scene has them
    // when it becomes current. A palette is created just where none is visible.
    scene->AddDefaultLevels(m_project->GetCameraWidth(), m_project->GetCameraHeight());
    if (CM_PaletteList* palettes = scene->GetPalList(); palettes && palettes->GetNumberOfVisiblePalettes() == 0)
        palettes->CreateTemplateDefaultPalette();
    clip->Edit();
    // Remembered while a project scene is still current, hence before the switch below. Opening a
    // second template from within the first leaves the value alone, so returning still leads to
    // the scene and not to the first template.
    if (m_project->IsCurrDSaScene() && m_project->GetCurrentDopeSheet())
        m_returnScene = m_project->GetCurrentDopeSheet()->GetDopeSheetId();
    m_project->SetCurrentDopeSheet(scene, CAnimationSetObj::TemplateScene);
    // Sent after the switch, so observers that ask the project for its current scene get the new
    // one.
    if (auto* proxy = m_project->GetDopeSheetNotifProxy())
        proxy->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::CurrentSceneChanged, *scene);
}

void TB_RightListCtrl::OnTbReturnToScene()
{
    if (!m_project || !m_project->IsCurrDSaTemplate())
        return;
    CDopeSheetObj* scene = m_project->GetDopeSheet(m_returnScene);
    // The remembered scene can have been deleted during the editing; the first scene in order then
    // takes its place.
    if (!scene && !m_project->GetDopeSheetOrder().empty())
        scene = m_project->GetDopeSheetOrder().front();
    if (!scene)
        return;
    m_project->SetCurrentDopeSheet(scene, CAnimationSetObj::ProjectScene);
    if (auto* proxy = m_project->GetDopeSheetNotifProxy())
        proxy->NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::CurrentSceneChanged, *scene);
    // The list is filled again after the return.
    OnRefresh();
}

// ---- exporting an item ----

void TB_RightListCtrl::OnUpdateTbContextExport(GUT_CmdUI* cmdUI)
{
    const auto* item = dynamic_cast<const TB_TemplateNode*>(SelectedNode());
    cmdUI->SetEnabled(item != nullptr);
}

void TB_RightListCtrl::OnTbContextExport()
{
    auto* item = dynamic_cast<TB_TemplateNode*>(SelectedNode());
    if (!item)
        return;
    PL_FileSpec target;
    if (exportTarget) {
        target = exportTarget(item->GetName());
    } else {
        MainApplication* app = MainApplication::Instance();
        target = GUT_FileDialog::GetSaveAsFileName(PL_FileSpec(UT_String(QDir::homePath())), item->GetName(),
                                                   Tr("All Files (*)"), item->GetFileExtension(),
                                                   app ? static_cast<QWidget*>(app->MainWindow()) : nullptr, "LibraryExport", UT_String());
    }
    // An empty or invalid target means that no file was chosen and ends the export without a
    // message.
    if (!target.IsValid() || target.GetFilePath().empty())
        return;
    std::unique_ptr<DD_DragDataStore> data(item->GetDataStore());
    QFile out(target.GetFilePath().ToQString());
    // Evaluated left to right: missing data, a file that will not open and a write shorter than
    // the data each make this false and lead to the same message. Without data the target is not
    // opened, so an existing file is not truncated.
    const bool written = data && out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         out.write(reinterpret_cast<const char*>(data->GetBuffer()),
                                   static_cast<qint64>(data->GetStoreSize())) ==
                             static_cast<qint64>(data->GetStoreSize());
    if (!written)
        UT_ErrorMessage(UT_FormatMessage(Tr("Unable to export %S.").c_str(), item->GetName().c_str()));
}

// ---- the dropped template drawing ----

void TB_RightListCtrl::SetPreviewStrokes(std::unique_ptr<DD_DragLevelList>& levelsIn,
                                         std::unique_ptr<DD_DragLevelDescriptorList>& descriptorsIn, int&,
                                         bool automaticColours)
{
    // Only needed for the parse.
    const std::unique_ptr<DD_DragLevelList> levels = std::move(levelsIn);
    // Not read here, but taken from the caller all the same, so both lists are freed on return and
    // the caller's pointers are left empty.
    const std::unique_ptr<DD_DragLevelDescriptorList> descriptors = std::move(descriptorsIn);
    DT_DrawingToolManager* tools = DrawingTools();
    if (tools)
        tools->GetDragPreview().shown = false;
    // Frees the previous drawing while the preview may still point to it. Nothing up to the
    // assignment of preview.object below may use that pointer.
    m_dropped.reset();
    // The first frame of the first sequence of the first level is used. If one of them is missing
    // or of another kind, frame stays null and no drawing is parsed.
    DD_DragLevel* level = levels && levels->CountLevel() > 0 ? levels->GetLevel(0) : nullptr;
    auto* sequence = level && level->CountSequences() > 0 ? dynamic_cast<DD_DragSequence*>(level->GetSequence(0))
                                                          : nullptr;
    auto* frame = sequence && sequence->CountFrames() > 0 ? dynamic_cast<DD_DragFrame*>(sequence->GetFrame(0))
                                                          : nullptr;
    if (frame && dynamic_cast<DD_DragDataStore*>(frame->GetDataFrame())) {
        try {
            DB_RegisterObjList shared;
            std::set<UT_String> warnings;
            // The project's main palettes serve as the fallback; the current scene's own list,
            // when it has one, replaces them.
            CM_PaletteList* palettes = m_project ? m_project->GetMainPaletteList() : nullptr;
            if (m_project && m_project->GetCurrentDopeSheet() && m_project->GetCurrentDopeSheet()->GetPalList())
                palettes = m_project->GetCurrentDopeSheet()->GetPalList();
            m_dropped.reset(AS_DrawingLevelObj::LoadDrawingFromDataStore(frame, shared, palettes, automaticColours,
                                                                         CurrentScene(), warnings));
        } catch (const std::exception&) {
            m_dropped.reset();
        }
    }
    // Stays empty when nothing could be parsed, so the preview gets a valid selection object in
    // that case too.
    auto selection = std::make_shared<DT_DrawingSelection>();
    // A vector drawing adds its layers and its text layers; a page adds the layers of each
    // element's current border. Another kind of drawing leaves the selection empty.
    if (auto* vector = dynamic_cast<GR_VectorDrawingObj*>(m_dropped.get())) {
        for (int i = 0; i < vector->GetLayerCount(); ++i)
            if (GR_Layer* layer = vector->GetLayerAt(unsigned(i)))
                selection->AddToSelection(*layer);
        for (int i = 0; i < vector->GetTextLayerCount(); ++i)
            if (GR_TextLayer* text = vector->GetTextLayerAt(unsigned(i)))
                selection->AddToSelection(*text);
    } else if (auto* page = dynamic_cast<GR_PageObj*>(m_dropped.get())) {
        for (const auto& entry : page->GetElements())
            if (GR_VectorDrawingObj* border = entry.second ? entry.second->GetCurrentBorder() : nullptr)
                for (int i = 0; i < border->GetLayerCount(); ++i)
                    if (GR_Layer* layer = border->GetLayerAt(unsigned(i)))
                        selection->AddToSelection(*layer);
    }
    // Tested this late because the parsed drawing is also handed out by
    // GetPreparsedDroppedDrawObj, which works without a tool manager.
    if (!tools)
        return;
    DT_DrawingToolManager::DragPreview& preview = tools->GetDragPreview();
    // A plain pointer: the list keeps ownership, and ResetDropState or the next call replaces it.
    // The drop option counts only together with a drawing, so a failed parse turns it off.
    preview.object = m_dropped.get();
    preview.dropOption = m_dropped ? m_dropOption : false;
    preview.drawingSelection = selection;
}
