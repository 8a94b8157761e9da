/*
 * Loads, converts, saves and closes a project, and keeps the application's one working document. A
 * load fills m_project, m_settings and m_folder; an invalid m_folder means there is no place to
 * save to yet and leads to Save As. Both ways of saving meet in Save, which stores the project and
 * libraries and then commits through the save log. Save As builds a copy under a temporary name,
 * points the document at it and renames it into place after that commit. VZSWorkingDocument owns
 * the document through one global pointer, and the views are set up and torn down around it.
 */
#include "app/document/VZSDocument.h"

#include "app/shell/MainApplication.h"
#include "app/shell/MainMainWindow.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "core/base/UT_Progress.h"
#include "core/cache/UT_UnzipMgr.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/platform/PL_Bundle.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/DB_Exception.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/project/CDopeSheetObj.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_FileOperations.h"
#include "document/storage/DB_SaveLog.h"
#include "document/templates/TB_TemplateNode.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "motion/SPO_Settings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPixmap>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("VZSDocument", text)); }

constexpr const char* kMainExtension = "vzp";
constexpr const char* kFolderExtension = "vzpd";

// ext is given without its dot: "VZPD" matches "vzpd".
bool HasExtensionNoCase(const PL_FileSpec& item, const char* ext)
{
    return item.GetExtension().ToQString().compare(QLatin1String(ext), Qt::CaseInsensitive) == 0;
}

TB_TemplateMgr* Templates() { return TB_TemplateMgr::GetInstance(); }

// An item's path for the file system; empty when it cannot be expressed.
fs::path NativePath(const PL_FileSpec& item) { return fs::path(item.GetUTF8Path()); }

// stat follows links, so a link to a readable regular file passes too.
bool IsReadableRegularFile(const PL_FileSpec& item)
{
    const std::string p = item.GetUTF8Path();
    struct stat st {};
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), R_OK) == 0;
}

bool IsEmptyFolder(const PL_FileSpec& folder) { return folder.begin() == folder.end(); }

// True when inner lies strictly below outer (both canonical).
bool IsStrictlyInside(const UT_String& inner, const UT_String& outer)
{
    // Equal paths are not "inside"; the caller tests for equality itself.
    if (inner.empty() || outer.empty() || inner == outer)
        return false;
    const QString in = inner.ToQString();
    // The closing slash keeps "/p/Cat2" from counting as inside "/p/Cat".
    QString prefix = outer.ToQString();
    if (!prefix.endsWith('/'))
        prefix += '/';
    return in.startsWith(prefix);
}

// A name in folder that nothing has yet: base, a marker and a number.
PL_FileSpec FreeNameBeside(const PL_FileSpec& folder, const UT_String& base, const char* marker, const char* ext)
{
    // Base "Cat", marker "saving" and extension "vzpd" give ".Cat.saving-4711-1.vzpd" in process
    // 4711, then "-2" if that is taken. The process number keeps two running programs apart.
    for (int n = 1;; ++n) {
        PL_FileSpec candidate(folder);
        const QString name = QStringLiteral(".%1.%2-%3-%4%5")
                                 .arg(base.ToQString(), QLatin1String(marker))
                                 .arg(::getpid())
                                 .arg(n)
                                 .arg(ext ? QStringLiteral(".") + QLatin1String(ext) : QString());
        // The invalid spec is the failure sign; callers test it with IsValid.
        if (candidate.AddToFolder(UT_String(name)) != 0)
            return PL_FileSpec();
        // symlink_status does not follow links, so a dangling link also counts as a name in use.
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(NativePath(candidate), ec)))
            return candidate;
    }
}

void NoteAlert(const UT_String& title, const UT_String& text)
{
    UT_MessageBox(UT_MessageHandler::kInformation, title, text, UT_String(), UT_String(), UT_String());
}

// Holds the wait cursor object for the length of a scope; without a cursor manager m_cursor stays
// null and nothing happens.
struct WaitCursor {
    WaitCursor()
    {
        if (RM_CursorManagerInterface::m_instance)
            m_cursor = RM_CursorManagerInterface::m_instance->SetWaitCursor();
    }
    std::unique_ptr<GUT_WaitCursorInterface> m_cursor;
};

// Does nothing while the application or its main window does not exist.
void RefreshMainWindowTitle()
{
    if (MainApplication* app = MainApplication::Instance())
        if (MainMainWindow* window = app->MainWindow())
            window->SetupTitle();
}

} // namespace

// ---------------------------------------------------------------------------

VZSDocument::VZSDocument(QObject* parent) : TUI_DocumentInterface(parent) {}

VZSDocument::~VZSDocument()
{
    // The views are torn down first, while the project they show still exists. A document whose
    // load failed before the project was made has none to tear down.
    if (m_project) {
        VZSWorkingDocument::TearDownViews(this);
        delete m_project;
        m_project = nullptr;
    }
    // The open project and the template manager are shared by the program, not owned by one
    // document. An old document must therefore be destroyed before a new one fills them.
    CAnimationSetObj::SetOpenProject(nullptr);
    delete m_settings;
    m_settings = nullptr;
    if (TB_TemplateMgr* templates = Templates())
        templates->Clear();
}

// Unlike the overload that takes a file, this one sets up the views itself. If the factory has no
// documentViews, SetUpViews acts only for the working document, so VZSWorkingDocument::Set has to
// come before this call.
void VZSDocument::InitDocument()
{
    m_project = new CAnimationSetObj();
    CAnimationSetObj::SetOpenProject(m_project);
    m_project->InitializeEmptyAnim(UT_String());
    m_settings = new SPO_SettingsMgr(m_project);
    m_project->Set_AnimationSet_Name(Tr("Untitled"));
    // No folder yet: this makes save() go to Save As.
    m_folder = PL_FileSpec();
    m_project->CreateDefaultPalette();
    m_project->CreateDefaultPenStyles();
    InitTemplateManager();
    PointCellIteratorAtCurrentScene();
    VZSWorkingDocument::SetUpViews(this);
}

void VZSDocument::InitTemplateManager()
{
    TB_TemplateMgr* templates = Templates();
    if (!templates)
        return;
    // In this mode the local and global root nodes are not set here.
    if (UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::GlobalLibrariesOnly)) {
        templates->LoadGlobals();
        return;
    }
    templates->SetRootNode(Tr("Local"), true);
    templates->SetRootNode(Tr("Global"), false);
    templates->LoadPreferedGlobals();
}

void VZSDocument::PointCellIteratorAtCurrentScene()
{
    // Without a project or a current scene the shared iterator is left as it was.
    if (CDopeSheetObj* scene = m_project ? m_project->GetCurrentDopeSheet() : nullptr)
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
}

// A throw leaves the document half built, with whatever members were set before it. The caller
// must then delete the document, and the destructor releases those parts.
void VZSDocument::InitDocument(const PL_FileSpec& file)
{
    const std::unique_ptr<GUT_AdvancedProgress> progress =
        ShowProgress("progress_load.png", Tr("Opening Project"), Tr("Initializing the load process..."));
    // The project's views follow at once: holding "Completed..." on screen
    // would only delay them.
    if (progress)
        progress->SetCompletionText(UT_String());

    // working may become another file below; file stays as given, for the messages and for the
    // test of whether a conversion took place.
    PL_FileSpec working(file);
    const UT_String sourceExtension = file.GetExtension();
    if (!ExtractProjectFromConsumerProductFile(working))
        throw std::runtime_error("invalid consumer application project");
    // A native file comes back unchanged and gives false. A sibling product's file comes back as a
    // ".vzp" in its unpack folder and gives true.
    m_converted = working != file;

    m_project = new CAnimationSetObj();
    CAnimationSetObj::SetOpenProject(m_project);
    m_settings = new SPO_SettingsMgr(m_project);

    // The project's root is set from m_folder before a converted project gives m_folder up, so the
    // root still points at the unpacked files.
    m_folder = working;
    m_folder.Up();
    m_project->SetRootDirectory(m_folder);
    m_project->SetOpenedFileExtension(sourceExtension);
    // A native project is named after its folder: "/p/Cat.vzpd/Cat.vzp" gives "Cat". The unpack
    // folder's name means nothing to the user, so a converted one takes the file's name.
    m_project->Set_AnimationSet_Name(m_converted ? working.GetName(false) : m_folder.GetName(false));
    if (m_converted)
        m_folder = PL_FileSpec(); // the unpack folder stays the project's root until Save As

    // "Cat" becomes "Cat.vzp" and so does "Cat.txt". A folder "Cat.vzpd" that arrives here without
    // a main file becomes "Cat.vzp" beside it, and the test below is made on that path.
    if (!working.HasExtension(UT_String(kMainExtension))) {
        if (working.GetExtension().empty())
            working.AddExtension(UT_String(kMainExtension));
        else
            working.SetExtension(UT_String(kMainExtension));
    }
    // The message is shown here, before the throw, because VZS_FileOpen swallows the exception
    // without one.
    if (!IsReadableRegularFile(working)) {
        // A folder that is there but is no project is not "lost": say what
        // it is not.
        std::error_code ec;
        const std::string given = file.GetUTF8Path();
        // A folder that does end in ".vzpd" gets the second text, since it is named like a project
        // but its file was not found.
        if (!given.empty() && fs::is_directory(fs::path(given), ec) && !HasExtensionNoCase(file, kFolderExtension))
            UT_ErrorMessage(UT_FormatMessage(Tr("The folder %S is not a Vorl Zask Studio project.\nA project is a "
                                                "folder whose name ends in \".vzpd\", holding its project file.")
                                                 .c_str(),
                                             file.GetFilePath().c_str()));
        else
            UT_ErrorMessage(
                UT_FormatMessage(Tr("%S could not be found.\nThis file may have been moved, renamed or deleted.").c_str(),
                                 file.GetFilePath().c_str()));
        throw std::runtime_error("cannot open file");
    }

    InitTemplateManager();

    UT_UndoRedoManager* undo = m_project->GetUndoRedoManager();
    // Gathers the undo steps made during the load, so that a failure can cancel them together.
    undo->OpenUndoMark();
    if (!CDatabaseManager::LoadAnimationSet(working, m_project)) {
        undo->CancelUndoMark();
        throw std::runtime_error("cannot open file");
    }
    // The colour recoveries of the load would be one step; a project just
    // opened has no history.
    undo->CloseUndoMark(UT_String("color recovery"));
    // The markers come after the clearing, so that the empty history is what counts as unmodified
    // for libraries and project alike.
    undo->ClearAll();
    undo->SetGlobalTemplatesUnmodifiedMarker();
    undo->SetAnimationSetUnmodifiedMarker();

    UT_ProgressLogger::LogStep(UT_ProgressLogger::eStepType(0), Tr("Finalization and Cleanup..."));
    if (m_converted)
        m_project->AddDefaultColor();
    PointCellIteratorAtCurrentScene();
}

// Changes path only on success. A file of no sibling product returns true at once with path
// untouched.
bool VZSDocument::ExtractProjectFromConsumerProductFile(PL_FileSpec& path)
{
    if (!ItIsConsumerProductProjectFile(path))
        return true;
    const UT_String unpacked = UT_UnzipMgr::GetInstance()->GetUnzipDir(path.GetFilePath(), true);
    // Nothing was unpacked, which the caller turns into a failed open.
    if (unpacked.empty())
        return false;
    PL_FileSpec folder(unpacked);
    const QString extension = path.GetExtension().ToQString();

    // The files "*.<extension>" directly in the folder, by name so that the
    // first listed of equally new files is always the same one.
    std::vector<PL_FileSpec> matches;
    for (const PL_FileSpec& item : folder) {
        // lstat looks at the entry itself, so a link in the unpacked archive is not taken for a
        // project file.
        struct stat st {};
        const std::string p = item.GetUTF8Path();
        if (!p.empty() && ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            item.GetExtension().ToQString().compare(extension, Qt::CaseInsensitive) == 0)
            matches.push_back(item);
    }
    std::sort(matches.begin(), matches.end());
    const PL_FileSpec* newest = nullptr;
    uint32_t newestTime = 0;
    for (const PL_FileSpec& item : matches) {
        const uint32_t time = UT_UnzipMgr::GetLastModificationUTCTime(item.GetFilePath());
        // The first file enters whatever its time. After that only a strictly later time wins:
        // with times 100, 200 and 200 the second file is kept.
        if (!newest || time > newestTime) {
            newest = &item;
            newestTime = time;
        }
    }
    if (!newest)
        return false;
    // A copy, so that the comparison and the rename below do not depend on the pointer into
    // matches.
    const PL_FileSpec candidate = *newest;
    // The deletions touch the unpack folder, not the archive the user opened.
    for (const PL_FileSpec& item : matches)
        if (item != candidate)
            item.Delete();
    if (!IsReadableRegularFile(candidate))
        return false;

    PL_FileSpec target(candidate);
    target.SetExtension(UT_String(kMainExtension));
    // "Cat.dol2" is to be used as "Cat.vzp". If a readable file already has that name, it is taken
    // and nothing is renamed.
    if (!IsReadableRegularFile(target)) {
        if (candidate.Rename(target.GetName(true)) != 0)
            return false;
    }
    // Assigned last, so the early returns above leave the caller's path alone.
    path = target;
    return true;
}

bool VZSDocument::IsDocumentDirty() const
{
    return m_project && m_project->IsSomethingModified();
}

// Joins folder and project name: "/p/Cat.vzpd" and "Cat" give "/p/Cat.vzpd/Cat.vzp". The result is
// invalid while the project has no folder of its own, as with a new or a converted one.
PL_FileSpec VZSDocument::MainFile() const
{
    if (!m_folder.IsValid() || !m_project)
        return PL_FileSpec();
    PL_FileSpec file(m_folder);
    if (file.AddToFolder(m_project->Get_AnimationSet_Name()) != 0)
        return PL_FileSpec();
    file.SetExtension(UT_String(kMainExtension));
    return file;
}

// ---------------------------------------------------------------------------
// Close question

bool VZSDocument::CanCloseDocument(bool quitting)
{
    // The global libraries outlive a single project, so their changes are tracked and asked about
    // apart from the project's.
    TB_TemplateMgr* templates = Templates();
    const bool globalsModified = templates && templates->AreGlobalsTemplateModified();
    if (!IsDocumentDirty() && !globalsModified)
        return true;
    // Two questions, each about one thing: the project when it changed, then
    // the global library when it changed.
    if (IsDocumentDirty()) {
        const UT_String name = m_project ? m_project->Get_AnimationSet_Name() : UT_String();
        // Answer 0 keeps the document open, 1 saves it, and any other answer goes on without
        // saving the project.
        const int answer = UT_AskSaveChange(quitting, name, UT_String());
        if (answer == 0)
            return false;
        // The save's result is the answer, so a failed save stops the close. The library question
        // below is not reached on this path.
        if (answer == 1)
            return m_folder.IsValid() ? DoFileSave(false, false) : saveAs();
    }
    // Past this line templates is not null, because globalsModified is true only with a template
    // manager.
    if (!globalsModified)
        return true;
    const int libraries =
        UT_AskSaveChange(quitting, UT_String(),
                         quitting ? Tr("Do you want to save the changes you made in the global library before quitting?")
                                  : Tr("Do you want to save the changes you made in the global library before "
                                       "closing the project?"));
    if (libraries == 0)
        return false;
    // A failed save of the libraries keeps the program open with them.
    if (libraries == 1 && templates->IsSomethingModified())
        return DoFileSave(true, false);
    // Reached when the library changes were declined or when the manager reports nothing modified
    // after all.
    return true;
}

// ---------------------------------------------------------------------------
// Undo and redo: a command may throw (the tool library's do); the failure is
// reported and never crosses the event loop.

void VZSDocument::undo()
{
    if (!m_project)
        return;
    try {
        m_project->GetUndoRedoManager()->Undo();
    } catch (const DB_Exception& e) {
        UT_ErrorMessage(e.GetMessage());
    } catch (const std::exception& e) {
        UT_ErrorMessage(UT_String(e.what()));
    }
}

void VZSDocument::redo()
{
    if (!m_project)
        return;
    try {
        m_project->GetUndoRedoManager()->Redo();
    } catch (const DB_Exception& e) {
        UT_ErrorMessage(e.GetMessage());
    } catch (const std::exception& e) {
        UT_ErrorMessage(UT_String(e.what()));
    }
}

void VZSDocument::updateUndo(GUT_CmdUI* cmd) const
{
    if (!cmd)
        return;
    // A missing project is treated like an empty history.
    const UT_UndoRedoManager* undo = m_project ? m_project->GetUndoRedoManager() : nullptr;
    // The plain text is put back here, as the item may still show the label of a step that is
    // gone.
    if (!undo || undo->IsUndoListEmpty()) {
        cmd->SetText(Tr("&Undo"));
        cmd->SetEnabled(false);
        return;
    }
    // A step labelled "Draw" makes the item read "&Undo Draw".
    cmd->SetText(UT_FormatMessage(Tr("&Undo %S").c_str(), undo->GetUndoLabel().c_str()));
    cmd->SetEnabled(true);
}

void VZSDocument::updateRedo(GUT_CmdUI* cmd) const
{
    if (!cmd)
        return;
    const UT_UndoRedoManager* undo = m_project ? m_project->GetUndoRedoManager() : nullptr;
    // Follows updateUndo, with the redo list and its label.
    if (!undo || undo->IsRedoListEmpty()) {
        cmd->SetText(Tr("&Redo"));
        cmd->SetEnabled(false);
        return;
    }
    cmd->SetText(UT_FormatMessage(Tr("&Redo %S").c_str(), undo->GetRedoLabel().c_str()));
    cmd->SetEnabled(true);
}

// ---------------------------------------------------------------------------
// Save

bool VZSDocument::save()
{
    // A new or converted project has no valid folder and so goes to Save As, as does every project
    // when SaveAlwaysAsks is set.
    if (m_folder.IsValid() && !UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::SaveAlwaysAsks))
        DoFileSave(false, false);
    else
        saveAs();
    return true;
}

void VZSDocument::updateSave(GUT_CmdUI* cmd) const
{
    if (cmd)
        cmd->SetEnabled(IsDocumentDirty());
}

// Tells the user what a save will do to the file format, and asks where the step cannot be taken
// back. True lets the save go on.
bool VZSDocument::UpgradeWantedOrNotNeeded() const
{
    // No question is needed here: the project is written to a new place and the opened file stays
    // as it is.
    if (m_converted) {
        NoteAlert(UT_String(), Tr("Saving the project will convert the animation to version 5.0 of Vorl Zask Studio.\n"
                                  "The original file will remain unchanged."));
        return true;
    }
    // A project loaded with version 63 or lower needs consent; from 64 on, this passes silently.
    if (m_project && m_project->GetLoadedVersion() <= 63) {
        const int answer =
            UT_MessageBox(UT_MessageHandler::kInformation, UT_String(),
                          Tr("Saving the project will convert the animation to version 5.0 of Vorl Zask Studio.\n"
                             "Once converted, you will not be able to open this project in a previous version of "
                             "Vorl Zask Studio.\nDo you want to continue?"),
                          UT_String("Yes"), UT_String("No"), UT_String());
        // 1 stands for the first button, "Yes".
        return answer == 1;
    }
    return true;
}

bool VZSDocument::DoFileSave(bool globalsOnly, bool force)
{
    return Save(globalsOnly, force, nullptr);
}

// Stores what changed, commits it, then marks it as saved. force writes the project even with
// globalsOnly or without changes. afterCommit, which may be empty, runs once the files are
// committed and before anything is marked saved; if it returns false the save counts as failed, so
// it has to undo its own steps.
bool VZSDocument::Save(bool globalsOnly, bool force, const std::function<bool()>& afterCommit)
{
    if (!m_project)
        return false;
    // The title and the enabled items follow once the save is over, its
    // progress window gone: before that, a refresh the window's pumping let
    // through would show the project saved while its last files are written.
    const UT_UndoRedoManager::ChangeHold hold;
    const std::unique_ptr<GUT_AdvancedProgress> progress =
        ShowProgress("progress_save.png", Tr("Saving Project"), Tr("Initializing the save process..."));
    // The error log is released last: its messages show in one alert once
    // the save is over.
    SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    // Locals are destroyed in reverse order, so this log goes before errors, and errors goes
    // before the progress window. Keep the declarations in this order.
    SmPtr<DB_SaveLog> saveLog = CDatabaseManager::GetSaveLog();
    // A headline set earlier is kept.
    if (!errors->IsHeadlineSet())
        errors->SetHeadline(Tr("Error while saving the animation set."));
    WaitCursor wait;

    // With globalsOnly and no force this whole block is skipped, and the project's own changes
    // stay unsaved.
    if ((!globalsOnly && m_project->IsSomethingModified()) || force) {
        if (!m_folder.IsValid()) {
            errors->AddErrorMessage(Tr("The project has no folder to be saved in."));
            return false;
        }
        // An older folder "Cat" becomes "Cat.vzpd". The full name is kept, so "Cat.v2" becomes
        // "Cat.v2.vzpd".
        if (!HasExtensionNoCase(m_folder, kFolderExtension)) {
            // The folder gets the project extension before anything is written;
            // when it cannot, nothing is.
            const UT_String newName = m_folder.GetName(true) + "." + kFolderExtension;
            PL_FileSpec renamed(m_folder);
            renamed.Up();
            renamed.AddToFolder(newName);
            std::error_code ec;
            int error = 0;
            // An entry of that name, even a dangling link, stops the rename with EEXIST instead of
            // being replaced.
            if (fs::exists(fs::symlink_status(NativePath(renamed), ec)))
                error = EEXIST;
            else
                error = DB_FileOperations::Current().Rename(m_folder, newName);
            if (error != 0) {
                errors->AddErrorMessage(UT_FormatMessage(Tr("The folder \"%S\" could not be renamed to \"%S\".").c_str(),
                                                         m_folder.GetDisplayFilePath(true).c_str(), newName.c_str()));
                return false;
            }
            // m_folder and the project's root directory must change together: the store writes to
            // the first, while Save As copies from the second.
            m_folder = renamed;
            m_project->SetRootDirectory(m_folder);
        }
        // A forced save does not ask, because saveAs has put the question before it gets here.
        if (!force && !UpgradeWantedOrNotNeeded())
            return false;
        // Other main files of the folder (earlier names of the project) are
        // queued for deletion by the store: they go only when the save commits.
        CDatabaseManager::StoreAnimationSet(m_folder, m_project);
    }

    TB_TemplateMgr* templates = Templates();
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    // Both the factory entry and its function may be unset; either counts as no browser.
    const bool browser = factory.templateLibrary && factory.templateLibrary->browserExists &&
                         factory.templateLibrary->browserExists();
    // Remembers that the libraries had changes before the commit. Only then does the second
    // SaveTemplates call, the one with false, follow after it.
    bool librariesSaved = false;
    if (templates) {
        // Without a browser the templates are written only by a forced save, and librariesSaved
        // stays false.
        if (!browser) {
            if (force)
                templates->SaveTemplates(globalsOnly, true);
        } else if (!globalsOnly) {
            // A full save takes changes in any library. If force alone led here, the templates are
            // stored, but the second pass after the commit is left out.
            librariesSaved = templates->IsSomethingModified();
            if (librariesSaved || force)
                templates->SaveTemplates(globalsOnly, true);
        } else {
            // For the global libraries a change counts from either side, the manager's own flag or
            // the undo history. Save(true, false) with such a change skips the project, stores the
            // templates, commits, and leaves the recent list and m_converted alone.
            librariesSaved = templates->AreGlobalsTemplateModified() ||
                             m_project->GetUndoRedoManager()->IsModified(true);
            if (librariesSaved || force)
                templates->SaveTemplates(globalsOnly, true);
        }
    }

    UT_ProgressLogger::LogStep(UT_ProgressLogger::eStepType(0), Tr("Finalization and Cleanup..."));
    // The commit runs even when storing has logged errors; the next test then keeps the save from
    // counting as a success.
    const bool committed = saveLog->Execute();
    // The order matters: afterCommit moves folders, so it may run only after a commit without
    // errors.
    if (committed && errors->IsEmpty() && (!afterCommit || afterCommit())) {
        if (librariesSaved && templates)
            templates->SaveTemplates(globalsOnly, false);
        // MainFile is asked after afterCommit has run. During Save As m_folder already names the
        // destination by then, so the recent list does not receive the temporary folder.
        if (!globalsOnly) {
            if (factory.recentFiles && factory.recentFiles->addFile)
                factory.recentFiles->addFile(MainFile().GetFilePath().ToQString());
            m_project->SaveWasSuccessfull();
            // The project now has a native file of its own, so the next save does not announce a
            // conversion again.
            m_converted = false;
        }
        if (templates)
            templates->SaveWasSuccessfull(globalsOnly);
        else if (!globalsOnly)
            // No template library holds changes of its own: the steps since
            // the last save are the project's, and this save covers them.
            m_project->GetUndoRedoManager()->SetGlobalTemplatesUnmodifiedMarker();
        return true;
    }
    // Passed to the error log so that it appears in the same alert as the other messages.
    if (!saveLog->GetMessage().empty())
        errors->AddErrorMessage(saveLog->GetMessage());
    return false;
}

// ---------------------------------------------------------------------------
// Save As

UT_String VZSDocument::CanonicalPath(const PL_FileSpec& item)
{
    // The existing part of the path is resolved and the rest is tidied as text, so a folder not
    // made yet works too: "/p/../q/New.vzpd/" gives "/q/New.vzpd" if no links are involved. Empty
    // means that the path could not be resolved.
    const std::string native = item.GetUTF8Path();
    if (native.empty())
        return UT_String();
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(fs::path(native), ec);
    if (ec)
        return UT_String();
    std::string text = canonical.lexically_normal().string();
    // A trailing slash would make equal folders compare as different. The size test keeps the root
    // "/" itself.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return UT_String(QString::fromUtf8(text.c_str()));
}

// Copies everything below source into destination, which must exist and be empty. On false a
// partial copy may remain, which the caller deletes.
bool VZSDocument::CopyFolderContent(const PL_FileSpec& source, const PL_FileSpec& destination,
                                    GUT_ProgressWnd* progress)
{
    const fs::path from = NativePath(source);
    const fs::path to = NativePath(destination);
    if (from.empty() || to.empty())
        return false;
    std::error_code ec;
    // The listing is complete before the first copy, which gives the progress range and keeps the
    // walk apart from the writing.
    std::vector<fs::directory_entry> entries;
    // A folder is listed before its contents, so its copy exists when they are copied. Links to
    // folders are not entered.
    for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    if (ec)
        return false;
    if (progress) {
        progress->SetRange(0, static_cast<unsigned>(entries.size()), 1);
        progress->Show();
    }
    DB_FileOperations& ops = DB_FileOperations::Current();
    std::vector<PL_FileSpec> files;
    // Starts with the destination itself, because its own entries have to reach the disk as well.
    std::vector<PL_FileSpec> folders{destination};
    for (const fs::directory_entry& entry : entries) {
        // From "/a/Cat.vzpd" to "/b/New", the entry "/a/Cat.vzpd/x/1.png" goes to
        // "/b/New/x/1.png".
        const fs::path target = to / entry.path().lexically_relative(from);
        const PL_FileSpec targetSpec(UT_String(QString::fromUtf8(target.c_str())));
        const fs::file_status status = entry.symlink_status(ec);
        if (ec)
            return false;
        // Tested on the entry's own status: a link is copied as a link with the same target text,
        // not as the file it points at.
        if (fs::is_symlink(status)) {
            const fs::path link = fs::read_symlink(entry.path(), ec);
            if (ec)
                return false;
            fs::create_symlink(link, target, ec);
            if (ec)
                return false;
        } else if (fs::is_directory(status)) {
            // create_directory returns false without an error when the folder is already there; in
            // a fresh destination that is a failure too.
            if (!fs::create_directory(target, ec) || ec)
                return false;
            folders.push_back(targetSpec);
        } else if (fs::is_regular_file(status)) {
            const PL_FileSpec sourceSpec(UT_String(QString::fromUtf8(entry.path().c_str())));
            if (ops.Copy(sourceSpec, targetSpec) != 0)
                return false;
            files.push_back(targetSpec);
        }
        // Devices, pipes and sockets are no part of a project.
        if (progress) {
            // Pumping events lets the progress window repaint during a long copy.
            progress->NextStep();
            progress->PeekAndPump();
        }
    }
    // The copy is on the disk before a save commits beside it.
    return ops.SyncAll(files, folders, nullptr) == 0;
}

PL_FileSpec VZSDocument::AskSaveAsPath()
{
    QWidget* window = MainApplication::Instance() ? MainApplication::Instance()->MainWindow() : nullptr;
    // The main window takes no input while the dialog is open, so no command can change the
    // project under it.
    if (window)
        window->setEnabled(false);
    PL_FileSpec documents;
    documents.InitUserDocumentsFolder();
    const PL_FileSpec chosen =
        GUT_FileDialog::GetSaveAsFileName(documents, m_project->Get_AnimationSet_Name(), Tr("All Files (*.*)"),
                                          UT_String(), nullptr, "OpenSaveDoc", Tr("Save As"));
    if (window)
        window->setEnabled(true);
    // An invalid spec means that no path was chosen; saveAs then stops.
    return chosen;
}

std::unique_ptr<GUT_AdvancedProgress> VZSDocument::ShowProgress(const char* picture, const UT_String& title,
                                                                const UT_String& mainText)
{
    // The caller keeps the returned object for as long as the work lasts.
    auto progress = std::make_unique<GUT_AdvancedProgress>();
    const std::string path = PL_Bundle::FindResource("icons", picture);
    // A missing picture gives an empty pixmap and does not stop the load or save.
    progress->Show(path.empty() ? QPixmap() : QPixmap(QString::fromStdString(path)), title, mainText,
                   Tr("Completed..."), false);
    return progress;
}

std::unique_ptr<GUT_ProgressWnd> VZSDocument::ShowCopyProgress()
{
    auto progress = std::make_unique<GUT_ProgressWnd>(nullptr, "Save As", true);
    progress->setCaption(Tr("Save As"));
    // The copy loop does not look for a cancel, so none is offered.
    progress->DisallowCancel();
    return progress;
}

// Settles where the project may go before anything is written. The project's own folder ends in a
// forced save in place; another folder goes to SaveAsInto.
bool VZSDocument::saveAs()
{
    if (!m_project)
        return false;
    if (!UpgradeWantedOrNotNeeded())
        return true;
    PL_FileSpec chosen = AskSaveAsPath();
    if (!chosen.IsValid())
        return false;
    WaitCursor wait;
    // "Cat" becomes "Cat.vzpd"; a name that has the extension already is kept.
    if (!chosen.HasExtension(UT_String(kFolderExtension)))
        chosen.AddExtension(UT_String(kFolderExtension));
    const UT_String shown = chosen.GetDisplayFilePath(true);
    const UT_String title = Tr("Save As");

    // Folders are compared as the file system resolves them: "..", doubled
    // "/" and links spell the same folder in many ways.
    const UT_String destination = CanonicalPath(chosen);
    // Empty for a project without a folder, so own below is false for it.
    const UT_String ownFolder = m_folder.IsValid() ? CanonicalPath(m_folder) : UT_String();
    // Differs from ownFolder for a converted project, whose root is the unpack folder.
    const UT_String root = m_project->GetRootDirectory().IsValid() ? CanonicalPath(m_project->GetRootDirectory())
                                                                   : UT_String();
    const bool own = !ownFolder.empty() && destination == ownFolder;
    if (destination.empty()) {
        NoteAlert(title, UT_FormatMessage(Tr("Could not create destination directory \"%S\".").c_str(), shown.c_str()));
        return false;
    }
    // With the project in "/p/Cat.vzpd", the destination "/p/Cat.vzpd/New.vzpd" would lie within
    // the folder being copied. A destination that holds the project would take it away when
    // replaced.
    if (!own) {
        for (const UT_String& project : {ownFolder, root}) {
            // An empty path stands for a folder that does not exist or could not be resolved, and
            // has nothing to compare.
            if (project.empty())
                continue;
            if (destination == project || IsStrictlyInside(destination, project) ||
                IsStrictlyInside(project, destination)) {
                NoteAlert(title, UT_FormatMessage(Tr("The project cannot be saved into \"%S\": that folder is inside "
                                                     "the project or holds it.")
                                                      .c_str(),
                                                  shown.c_str()));
                return false;
            }
        }
    }

    std::error_code ec;
    // status follows a link and symlink_status does not. A link to a folder therefore passes as a
    // folder, while a dangling link exists but is no folder and is refused.
    const fs::file_status status = fs::status(NativePath(chosen), ec);
    const bool exists = fs::exists(fs::symlink_status(NativePath(chosen), ec));
    if (exists && !fs::is_directory(status)) {
        NoteAlert(title, UT_FormatMessage(Tr("Could not create destination directory \"%S\".").c_str(), shown.c_str()));
        return false;
    }
    // An empty folder is replaced without asking.
    if (exists && !IsEmptyFolder(chosen)) {
        const int answer = UT_MessageBox(
            UT_MessageHandler::kWarning, title,
            UT_FormatMessage(Tr("Destination \"%S\" already exists.\n\nDo you want to overwrite it?").c_str(),
                             shown.c_str()),
            UT_String("Yes"), UT_String("No"), UT_String());
        if (answer != 1) {
            NoteAlert(title, Tr("Save As operation cancelled."));
            return false;
        }
        if (own)
            return DoFileSave(false, true);
    } else if (own) {
        // The project's own folder, now empty or gone, is written in place; there is nothing to
        // overwrite and so no question.
        return DoFileSave(false, true);
    }
    // The resolved path from here on: the folders built and replaced are the
    // ones the checks above looked at.
    return SaveAsInto(PL_FileSpec(destination), exists);
}

// Copies the project to a temporary sibling of the destination, saves into it, and swaps it in
// after the commit. Until the swap, the destination is untouched. replaceExisting tells whether
// something stands at the destination that has to be moved aside.
bool VZSDocument::SaveAsInto(const PL_FileSpec& destination, bool replaceExisting)
{
    const UT_String shown = destination.GetDisplayFilePath(true);
    if (!destination.IsValid())
        return false;
    const UT_String title = Tr("Save As");
    auto cannotCreate = [&] {
        NoteAlert(title, UT_FormatMessage(Tr("Could not create destination directory \"%S\".").c_str(), shown.c_str()));
        return false;
    };
    DB_FileOperations& ops = DB_FileOperations::Current();

    PL_FileSpec parent(destination);
    parent.Up();
    // Missing parent folders are made first, since the temporary folder goes into the same parent.
    if (!parent.IsFolder() && parent.CreateFolder() != 0)
        return cannotCreate();
    const UT_String newName = destination.GetName(false);
    // The new project is built beside the destination under a name of its
    // own; the destination is replaced only once that save committed.
    const PL_FileSpec building = FreeNameBeside(parent, newName, "saving", kFolderExtension);
    // Being in the same parent as the destination, the finished folder can take its place by a
    // rename instead of a second copy.
    if (!building.IsValid() || building.CreateFolder() != 0)
        return cannotCreate();

    // The three values that are switched for the save, kept for restore.
    const PL_FileSpec oldFolder = m_folder;
    const PL_FileSpec oldRoot = m_project->GetRootDirectory();
    const UT_String oldName = m_project->Get_AnimationSet_Name();
    // Puts the document back on its old folder and name and drops the temporary folder. It must
    // run only while building still has its temporary name.
    auto restore = [&] {
        m_folder = oldFolder;
        m_project->Set_AnimationSet_Name(oldName);
        m_project->SetRootDirectory(oldRoot);
        ops.Delete(building);
        RefreshMainWindowTitle();
    };

    // A new project may have no readable root; then nothing is copied and Save fills the empty
    // folder.
    if (oldRoot.IsValid() && oldRoot.IsFolder() && oldRoot.TestAccess(false) == 0) {
        bool copied = false;
        {
            // The window closes at the end of this inner block, before a message can be shown.
            const std::unique_ptr<GUT_ProgressWnd> progress = ShowCopyProgress();
            copied = CopyFolderContent(oldRoot, building, progress.get());
        }
        if (!copied) {
            // The document still points at its old folder here, so deleting the copy is all the
            // undoing needed.
            ops.Delete(building);
            UT_MessageBox(UT_MessageHandler::kWarning, title,
                          UT_FormatMessage(Tr("The project could not be copied into \"%S\". Nothing was saved.").c_str(),
                                           shown.c_str()),
                          UT_String(), UT_String(), UT_String());
            return false;
        }
        // The copy contains the main file under the old name. Saving "Cat" as "Dog" would
        // otherwise leave "Cat.vzp" beside "Dog.vzp", two main files in one folder.
        PL_FileSpec oldMain(building);
        oldMain.AddToFolder(oldName);
        oldMain.SetExtension(UT_String(kMainExtension));
        ops.Delete(oldMain);
    }

    // All three change before Save, which writes into m_folder under the project's name.
    m_folder = building;
    m_project->Set_AnimationSet_Name(newName);
    m_project->SetRootDirectory(building);

    // Forced, so that the whole project is written even when nothing changed. The function runs
    // inside Save, which is why it can use these locals by reference.
    const bool saved = Save(false, true, [&] {
        PL_FileSpec parked;
        if (replaceExisting) {
            // The old folder is moved aside, for instance to ".Cat.replaced-4711-1", rather than
            // deleted, so that it can be put back if the next rename fails.
            parked = FreeNameBeside(parent, newName, "replaced", nullptr);
            if (!parked.IsValid() || ops.Rename(destination, parked.GetName(true)) != 0) {
                CDatabaseManager::GetErrorLog()->AddErrorMessage(
                    UT_FormatMessage(Tr("\"%S\" could not be replaced.").c_str(), shown.c_str()));
                return false;
            }
        }
        // On failure the parked folder gets its name back. The new one keeps its temporary name,
        // and restore deletes it.
        if (ops.Rename(building, destination.GetName(true)) != 0) {
            if (parked.IsValid())
                ops.Rename(parked, destination.GetName(true));
            CDatabaseManager::GetErrorLog()->AddErrorMessage(
                UT_FormatMessage(Tr("\"%S\" could not be replaced.").c_str(), shown.c_str()));
            return false;
        }
        // Set before Save goes on, because Save takes the path for the recent list from here.
        m_folder = destination;
        m_project->SetRootDirectory(destination);
        // By now the new project is in place, so a leftover old folder is logged and does not fail
        // the save.
        if (parked.IsValid() && ops.Delete(parked) != 0)
            qWarning().noquote() << "Save As: the replaced folder stays at" << parked.GetFilePath().ToQString();
        return true;
    });
    // Save returns true once its function has, so a false here means that the temporary folder was
    // not renamed into place.
    if (!saved) {
        restore();
        return false;
    }
    RefreshMainWindowTitle();
    return true;
}

// ---------------------------------------------------------------------------

namespace {
// The working document; VZSWorkingDocument::Set deletes what it points at when another takes its
// place.
VZSDocument* g_working = nullptr;
}

VZSDocument* VZSWorkingDocument::Get() { return g_working; }

// Takes ownership of document. Null closes the present one, and setting the same document again
// deletes nothing.
void VZSWorkingDocument::Set(VZSDocument* document)
{
    // The previous one is deleted while it is still the working document, so
    // the application's tear-down sees it and lets it go.
    if (VZSDocument* previous = g_working; previous && previous != document)
        delete previous;
    g_working = document;
    // Directs the router's save, undo and redo commands to the new document, or to none.
    GUT_NullTarget::SetActiveDocument(document);
}

// Forgets the document without deleting it and without telling the views.
void VZSWorkingDocument::Release()
{
    g_working = nullptr;
}

void VZSWorkingDocument::SetUpViews(VZSDocument* document)
{
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    // An installed documentViews replaces the application's own handling, even when its function
    // is empty.
    if (factory.documentViews) {
        if (factory.documentViews->onNewDocument)
            factory.documentViews->onNewDocument();
    } else if (MainApplication* app = MainApplication::Instance(); app && document && g_working == document)
        app->OnNewDocument();
}

// Called from the document's destructor. Without documentViews the application hears of it only
// for the working document, so one that failed before it was set goes quietly.
void VZSWorkingDocument::TearDownViews(VZSDocument* document)
{
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    if (factory.documentViews) {
        if (factory.documentViews->onCloseDocument)
            factory.documentViews->onCloseDocument();
    } else if (MainApplication* app = MainApplication::Instance(); app && document && g_working == document)
        app->OnCloseDocument();
}

void VZSWorkingDocument::Install()
{
    // The functions read g_working when they are called, so one installation serves later
    // documents too. With no document open, canClose agrees at once.
    VZS_ComponentFactory::WorkingDocument kind;
    kind.isOpen = [] { return g_working != nullptr; };
    kind.canClose = [](bool quitting) { return !g_working || g_working->CanCloseDocument(quitting); };
    kind.destroy = [] { Set(nullptr); };
    VZS_ComponentFactory::Instance().workingDocument = kind;
}
