#include "document/templates/TB_TemplateNode.h"

#include "core/base/UT_Logging.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/DB_Exception.h"
#include "document/media/AS_MediaObj.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_SaveLog.h"
#include "document/templates/TB_CatalogRootNode.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <list>
#include <memory>

namespace {
TB_TemplateMgr* s_installed = nullptr;
TB_TemplateMgr::FolderListener s_listener = nullptr;
// Handed out for the life of the process, across projects.
int s_catalogCounter = 0;

const char* const kGroup = "Template";
const char* const kCount = "GlobalTemplateCount";
const char* const kPath = "GlobalTemplatePath";
const char* const kDefaultFolderName = "Vorl Zask Studio - Global Library 5.0";

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("QObject", text)); }

UT_String PathKey(int index) { return UT_FormatMessage("%s%i", kPath, index); }

AS_MediaManager* Media() { return AS_MediaManager::GetInstance(); }

bool AddFilenameToPath(PL_FileSpec& folder, bool local)
{
    return folder.Add(UT_String(local ? "Local" : "Global")) == 0;
}

PL_FileSpec LibraryFile(const TB_CatalogRootNode& root)
{
    PL_FileSpec folder;
    if (!root.GetTemplateFolder(folder))
        return PL_FileSpec();
    PL_FileSpec file(folder);
    file.Add(root.GetSavePath());
    return file;
}

PL_FileSpec FolderOf(const PL_FileSpec& file)
{
    PL_FileSpec folder(file);
    folder.Up();
    return folder;
}

QString Canonical(const UT_String& path)
{
    return path.empty() ? QString() : QFileInfo(path.ToQString()).canonicalFilePath();
}

// Inside the application's own template folder: libraries there are never
// writable.
bool InResourceFolder(const PL_FileSpec& file)
{
    const QString resources = Canonical(UT_String(RM_CoreResource::RM_GetResourceFolderPath().ToQString() + "/Templates"));
    const QString folder = Canonical(FolderOf(file).GetFilePath());
    return !resources.isEmpty() && !folder.isEmpty() && (folder == resources || folder.startsWith(resources + "/"));
}

// A writable global library is held by its lock file while it is open, so
// that a second running copy of the program cannot write it too: that copy
// opens it read-only and says so.
void TakeWriteAccess(TB_CatalogRootNode* root)
{
    PL_FileSpec folder;
    if (!root->IsGlobal() || root->IsLocked() || root->HoldsLockFile() || !root->GetTemplateFolder(folder))
        return;
    root->Lock(true);
    if (root->Lock(false))
        return;
    const PL_FileSpec lock = root->GetLockFileSpec();
    const char* text =
        lock.IsValid() && lock.IsFile()
            ? "The library \"%1$S\" is being edited by another running copy of Vorl Zask Studio, which holds "
              "%2$S.\nIt is opened read-only here: changes to it can be made in that copy, or here once that copy "
              "has closed it."
            : "The library \"%1$S\" is opened read-only: its lock file %2$S cannot be made in its folder.";
    UT_WarningMessage(
        UT_FormatMessage(Tr(text).c_str(), root->GetName().c_str(), lock.GetDisplayFilePath(true).c_str()));
}

// A catalog file there to read, once a save of it that was interrupted (its
// catalog parked, or its journal left) is completed or undone. One that can
// be neither is read all the same, so that the reading layer says why.
bool CatalogToRead(const PL_FileSpec& file)
{
    if (!file.IsFile() && DB_SaveLog::Interrupted(FolderOf(file), file) &&
        !DB_SaveLog::Recover(FolderOf(file), file, nullptr, false))
        return true;
    return file.IsFile() && file.TestAccess(false) == 0;
}

void CannotOpen()
{
    UT_MessageBox(UT_MessageHandler::kWarning, Tr("Error"), Tr("Cannot open library"), Tr("OK"), UT_String(),
                  UT_String());
}

std::vector<UT_String> ListedPaths()
{
    std::vector<UT_String> paths;
    const int count = PR_Preferences::LoadUserPref(UT_String(kGroup), UT_String(kCount), 0);
    for (int i = 1; i <= count; ++i)
        paths.push_back(PR_Preferences::LoadUserPathPref(UT_String(kGroup), PathKey(i), PL_FileSpec()).GetFilePath());
    return paths;
}

// Splits at "/", runs of separators counting as one.
std::vector<UT_String> Components(const UT_String& path)
{
    std::vector<UT_String> parts;
    UT_String current;
    for (unsigned short c : path) {
        if (c == '/') {
            if (!current.empty())
                parts.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty())
        parts.push_back(current);
    return parts;
}
} // namespace

TB_TemplateMgr::TB_TemplateMgr() = default;

TB_TemplateMgr::~TB_TemplateMgr() { Clear_priv(); }

TB_TemplateMgr* TB_TemplateMgr::GetInstance()
{
    if (s_installed)
        return s_installed;
    static TB_TemplateMgr manager;
    return &manager;
}

void TB_TemplateMgr::SetInstance(TB_TemplateMgr* manager) { s_installed = manager; }

void TB_TemplateMgr::SetFolderListener(FolderListener listener) { s_listener = listener; }

void TB_TemplateMgr::Announce(const PL_FileSpec& folder)
{
    if (s_listener && folder.IsValid())
        s_listener(folder.GetFilePath());
}

void TB_TemplateMgr::Clear() { Clear_priv(); }

void TB_TemplateMgr::Clear_priv()
{
    for (TB_CatalogRootNode* root : m_roots)
        delete root;
    for (TB_CatalogRootNode* root : m_hidden)
        delete root;
    m_roots.clear();
    m_hidden.clear();
}

// ---- registration ----

void TB_TemplateMgr::InsertRootNode(TB_CatalogRootNode* root, const PL_FileSpec& file, bool hidden)
{
    InsertNode(root, file.GetName(true), hidden);
    const PL_FileSpec folder = FolderOf(file);
    root->SetTemplateFolder(folder);
    Announce(folder);
}

void TB_TemplateMgr::InsertNode(TB_CatalogRootNode* root, const UT_String& savePath, bool hidden)
{
    (hidden ? m_hidden : m_roots).push_back(root);
    InsertNodeToMap(root);
    if (AS_MediaManager* media = Media())
        media->InsertTemplateNode(root);
    root->SetSavePath(savePath);
    root->SetThumbnailSavePath(UT_String());
}

void TB_TemplateMgr::InsertNodeToMap(TB_CatalogNode* catalog)
{
    AS_MediaManager* media = Media();
    if (!media)
        return;
    for (auto it = catalog->Begin(); it != catalog->End(); ++it) {
        media->InsertTemplateNode(*it);
        if (auto* sub = dynamic_cast<TB_CatalogNode*>(*it))
            InsertNodeToMap(sub);
    }
}

void TB_TemplateMgr::RemoveNodeFromMap(TB_CatalogNode* catalog)
{
    AS_MediaManager* media = Media();
    if (!media)
        return;
    for (auto it = catalog->Begin(); it != catalog->End(); ++it) {
        if (media->GetTemplateNode((*it)->GetId()) == *it)
            media->RemoveTemplateNode((*it)->GetId());
        if (auto* sub = dynamic_cast<TB_CatalogNode*>(*it))
            RemoveNodeFromMap(sub);
    }
}

// ---- folders ----

bool TB_TemplateMgr::GetTemplateFolder(PL_FileSpec& folder, bool local) const
{
    if (local) {
        const CAnimationSetObj* project = CAnimationSetObj::s_pAS;
        if (!project)
            return false;
        folder = project->GetRootDirectory();
        if (!folder.IsValid() || !folder.IsFolder())
            return false;
        return folder.Add(UT_String("Templates")) == 0;
    }
    folder = PR_Preferences::LoadUserPathPref(UT_String(kGroup), UT_String("globaltemplatepath"), PL_FileSpec());
    // Not chosen yet: the preferences' own default (the documents folder).
    if (!folder.IsValid())
        folder = PR_Preferences::GetInstance()->m_globalTemplatePath;
    if (!folder.IsValid() || !folder.IsFolder())
        return false;
    return folder.Add(UT_String(kDefaultFolderName)) == 0;
}

// ---- set-up ----

void TB_TemplateMgr::SetRootNode(const UT_String& name, bool local) { GetInstance()->SetRootNode_priv(name, local); }

void TB_TemplateMgr::SetRootNode_priv(const UT_String& name, bool local)
{
    PL_FileSpec folder;
    const bool folderOk = GetTemplateFolder(folder, local);
    std::unique_ptr<TB_CatalogRootNode> root;
    if (folderOk) {
        folder.CreateFolder();
        PL_FileSpec file(folder);
        if (folder.TestAccess(false) == 0 && AddFilenameToPath(file, local) && file.AddExtension(UT_String("vzc")) == 0 &&
            CatalogToRead(file)) {
            try {
                root.reset(dynamic_cast<TB_CatalogRootNode*>(CDatabaseManager::LoadTemplateRoot(file)));
            } catch (...) {
                // The reading layer has logged it; the file stays as it is and
                // this role gets no library.
                return;
            }
            if (!root) {
                CDatabaseManager::GetErrorLog()->AddErrorMessage(
                    UT_FormatMessage(Tr("Unable to load the library %S").c_str(), file.GetName(true).c_str()));
                return;
            }
        }
    }
    if (!root)
        root = std::make_unique<TB_CatalogRootNode>(name);
    root->SetGlobal(!local);
    TB_CatalogRootNode* raw = root.release();
    InsertNode(raw, UT_String(local ? "Local.vzc" : "Global.vzc"), false);
    if (folderOk) {
        raw->SetTemplateFolder(folder);
        Announce(folder);
    }
    if (local)
        raw->SetModif(true);
    else
        TakeWriteAccess(raw);
}

int TB_TemplateMgr::LoadPreferedGlobals()
{
    const std::vector<UT_String> paths = ListedPaths();
    for (const UT_String& path : paths)
        if (!OpenGlobalRootNode(PL_FileSpec(path), true, false, false))
            CannotOpen();
    return static_cast<int>(paths.size());
}

void TB_TemplateMgr::LoadGlobals()
{
    std::list<UT_String> shipped;
    std::list<UT_String> hidden;
    RM_CoreResource::RM_TemplateCatalogFilesLists(shipped, hidden);
    LoadCataloglist_priv(std::vector<UT_String>(shipped.begin(), shipped.end()), false, true);
    LoadCataloglist_priv(std::vector<UT_String>(hidden.begin(), hidden.end()), true, true);
    LoadCataloglist_priv(ListedPaths(), false, false);
}

void TB_TemplateMgr::LoadCataloglist_priv(const std::vector<UT_String>& paths, bool hidden, bool readOnly)
{
    for (const UT_String& path : paths)
        if (!OpenGlobalRootNode(PL_FileSpec(path), true, hidden, readOnly))
            CannotOpen();
}

// ---- opening and closing ----

TB_CatalogRootNode* TB_TemplateMgr::OpenGlobalRootNode(const PL_FileSpec& file, bool insert, bool hidden, bool readOnly)
{
    if (!file.IsValid() || !CatalogToRead(file))
        return nullptr;
    std::unique_ptr<TB_CatalogRootNode> root;
    try {
        root.reset(dynamic_cast<TB_CatalogRootNode*>(CDatabaseManager::LoadTemplateRoot(file)));
    } catch (...) {
        return nullptr;
    }
    if (!root)
        return nullptr;
    TB_CatalogRootNode* raw = root.release();
    if (insert)
        InsertRootNode(raw, file, hidden);
    else
        raw->SetTemplateFolder(FolderOf(file));
    if (readOnly || InResourceFolder(file))
        raw->Lock(true);
    // One not registered is a copy being made (a reload): its caller gives
    // it its state.
    if (insert)
        TakeWriteAccess(raw);
    return raw;
}

TB_CatalogRootNode* TB_TemplateMgr::NewGlobalRootNode(const PL_FileSpec& file, const UT_String& name)
{
    auto* root = new TB_CatalogRootNode(name);
    root->SetGlobal(true);
    InsertRootNode(root, file, false);
    TakeWriteAccess(root);
    return root;
}

bool TB_TemplateMgr::DeleteRootNode(TB_CatalogRootNode* root)
{
    if (!root)
        return false;
    RemoveNodeFromMap(root);
    if (AS_MediaManager* media = Media())
        if (media->GetTemplateNode(root->GetId()) == root)
            media->RemoveTemplateNode(root->GetId());
    for (RootList* list : {&m_roots, &m_hidden})
        list->erase(std::remove(list->begin(), list->end(), root), list->end());
    delete root;
    return true;
}

TB_CatalogRootNode* TB_TemplateMgr::ReloadRootNode(TB_CatalogRootNode* root)
{
    PL_FileSpec folder;
    if (!root || !root->GetTemplateFolder(folder) || !folder.IsFolder())
        return nullptr;
    PL_FileSpec file(folder);
    file.Add(root->GetSavePath());
    TB_CatalogRootNode* fresh = OpenGlobalRootNode(file, false, false, false);
    if (!fresh)
        return nullptr;
    // The copy keeps the library's state: read-only stays read-only, and the
    // lock file of a writable one passes to it once the old copy let it go.
    const bool locked = root->IsLocked();
    DeleteRootNode(root);
    InsertRootNode(fresh, file, false);
    if (locked)
        fresh->Lock(true);
    else
        TakeWriteAccess(fresh);
    return fresh;
}

bool TB_TemplateMgr::IsTemplateLoaded(const PL_FileSpec& file) const
{
    const PL_FileSpec folder = FolderOf(file);
    return std::any_of(m_roots.begin(), m_roots.end(), [&](const TB_CatalogRootNode* root) {
        PL_FileSpec own;
        return root->GetTemplateFolder(own) && own.GetFilePath() == folder.GetFilePath();
    });
}

bool TB_TemplateMgr::IsRootNodeLoaded(const PL_FileSpec& file) const
{
    auto same = [&](const TB_CatalogRootNode* root) { return LibraryFile(*root).GetFilePath() == file.GetFilePath(); };
    return std::any_of(m_roots.begin(), m_roots.end(), same) || std::any_of(m_hidden.begin(), m_hidden.end(), same);
}

// ---- saving ----

bool TB_TemplateMgr::ResolveFolder(TB_CatalogRootNode* root, PL_FileSpec& folder) const
{
    if (root->IsGlobal() && root->GetTemplateFolder(folder))
        return true;
    PL_FileSpec previous;
    root->GetTemplateFolder(previous);
    if (GetTemplateFolder(folder, !root->IsGlobal())) {
        // The local library follows the project wherever it was saved.
        if (folder.GetFilePath() != previous.GetFilePath()) {
            qCDebug(lcLibrary) << "library folder taken from its default:" << (root->IsGlobal() ? "global" : "local")
                               << folder.GetFilePath().ToQString();
            root->SetTemplateFolder(folder);
            Announce(folder);
        }
        return true;
    }
    qCDebug(lcLibrary) << "no folder for the library" << root->GetName().ToQString();
    return root->GetTemplateFolder(folder);
}

void TB_TemplateMgr::SaveTemplates(bool globalsOnly, bool ask) { GetInstance()->SaveTemplates_priv(globalsOnly, ask); }

void TB_TemplateMgr::SaveTemplates_priv(bool globalsOnly, bool ask)
{
    // A save of the libraries alone (no project save holds the log): it is
    // committed here, where its outcome is known, rather than unchecked when
    // the last handle goes.
    const bool ownLog = DB_SaveLog::GetLive() == nullptr;
    const SmPtr<DB_SaveLog> saveLog = CDatabaseManager::GetSaveLog();
    const SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    if (!errors->IsHeadlineSet())
        errors->SetHeadline(Tr("Unable to save the template libraries."));
    m_unwritten.clear();
    m_commitFailed = false;
    PL_FileSpec defaultFolder;
    GetTemplateFolder(defaultFolder, false);
    int count = 0;
    for (TB_CatalogRootNode* root : m_roots) {
        if (globalsOnly && !root->IsGlobal())
            continue;
        if (root->IsGlobal() && !root->UpgradeWantedOrNotNeeded(ask)) {
            // Not written: its changes wait for a save that may convert it.
            m_unwritten.insert(root->GetId());
            continue;
        }
        PL_FileSpec own;
        const bool ownFolder = root->GetTemplateFolder(own);
        PL_FileSpec folder;
        const bool known = ResolveFolder(root, folder);
        if (root->IsGlobal() && known && folder.GetFilePath() != defaultFolder.GetFilePath() &&
            !root->m_defaultFolder) {
            PL_FileSpec file(folder);
            file.Add(root->GetSavePath());
            PR_Preferences::StoreUserPathPref(UT_String(kGroup), PathKey(++count), file);
        }
        if (root->IsLocked())
            continue;
        if (known && (folder.IsFolder() || folder.CreateFolder() == 0) && folder.IsFolder()) {
            const PL_FileSpec target = TB_SafeFileName::InFolder(folder, root->GetSavePath());
            if (!target.IsValid()) {
                saveLog->SetFailed(true);
                errors->AddErrorMessage(
                    UT_FormatMessage(Tr("Unable to save the library %S").c_str(), root->GetSavePath().c_str()));
                m_unwritten.insert(root->GetId());
                continue;
            }
            // Each library folder keeps the record of its part of the save,
            // which is completed or undone when the library is next opened.
            saveLog->AddJournalFolder(folder);
            try {
                const PL_FileSpec temporary = saveLog->AddNewFileEntry(target);
                CDatabaseManager::StoreTemplateRoot(temporary, root);
                root->SetStoredVersion(TB_CatalogRootNode::kCurrentVersion);
            } catch (const DB_Exception&) {
                saveLog->SetFailed(true);
                m_unwritten.insert(root->GetId());
            } catch (const std::exception& e) {
                saveLog->SetFailed(true);
                errors->AddErrorMessage(UT_String(e.what()));
                m_unwritten.insert(root->GetId());
            }
            continue;
        }
        // An untouched library that never had a folder holds nothing to
        // lose: it is not written, and no missing folder is reported.
        if (!ownFolder && !root->IsSomethingModified())
            continue;
        UT_String message = UT_FormatMessage(
            Tr(root->IsGlobal() ? "The global library path doesn't exist %1$S" : "The local library path doesn't exist %1$S")
                .c_str(),
            folder.GetDisplayFilePath(true).c_str());
        if (!ownFolder && root->IsGlobal()) {
            message += "\n";
            message += Tr("(In this case, you can go change the global library path in the preferences\nand it will "
                          "take effect immediately.)");
        }
        // Reported, and the library keeps its changes; the others and the
        // project are still written.
        errors->AddLeftOutMessage(message);
        m_unwritten.insert(root->GetId());
    }
    PR_Preferences::StoreUserPref(UT_String(kGroup), UT_String(kCount), count);
    if (ownLog && !saveLog->Execute()) {
        m_commitFailed = true;
        if (!saveLog->GetMessage().empty())
            errors->AddErrorMessage(saveLog->GetMessage());
    }
}

void TB_TemplateMgr::SaveWasSuccessfull(bool globalsOnly)
{
    // Nothing of a save that did not commit counts as saved.
    if (m_commitFailed) {
        m_commitFailed = false;
        return;
    }
    for (TB_CatalogRootNode* root : m_roots)
        if (!root->IsLocked() && (!globalsOnly || root->IsGlobal()) && !m_unwritten.count(root->GetId()))
            root->SaveWasSuccessfull();
    if (CAnimationSetObj* project = CAnimationSetObj::s_pAS)
        if (UT_UndoRedoManager* undo = project->GetUndoRedoManager())
            undo->SetGlobalTemplatesUnmodifiedMarker();
}

bool TB_TemplateMgr::IsGlobalTemplateListModified() const
{
    PL_FileSpec defaultFolder;
    GetTemplateFolder(defaultFolder, false);
    const std::vector<UT_String> listed = ListedPaths();
    size_t i = 0;
    for (TB_CatalogRootNode* root : m_roots) {
        if (!root->IsGlobal())
            continue;
        PL_FileSpec folder;
        if (!ResolveFolder(root, folder) || folder.GetFilePath() == defaultFolder.GetFilePath())
            continue;
        PL_FileSpec file(folder);
        file.Add(root->GetSavePath());
        if (i >= listed.size() || listed[i] != file.GetFilePath())
            return true;
        ++i;
    }
    return listed.size() != i;
}

bool TB_TemplateMgr::IsSomethingModified() const
{
    for (const TB_CatalogRootNode* root : m_roots)
        if (root->IsSomethingModified())
            return true;
    return IsGlobalTemplateListModified();
}

bool TB_TemplateMgr::AreGlobalsTemplateModified() const
{
    for (const TB_CatalogRootNode* root : m_roots)
        if (root->IsGlobal() && !root->IsLocked() && root->IsSomethingModified())
            return true;
    return IsGlobalTemplateListModified();
}

// ---- recovery and names ----

TB_Node* TB_TemplateMgr::TryRecover(const UT_String& path, bool local) const
{
    PL_FileSpec base;
    if (!GetTemplateFolder(base, local))
        return nullptr;
    if (!local)
        base.Up();
    const std::vector<UT_String> parts = Components(path);
    if (parts.size() < 2)
        return nullptr;
    // The path comes from an older project file: every component must be one
    // plain name, and the file must stay inside the base folder.
    PL_FileSpec current(base);
    for (size_t i = 1; i < parts.size(); ++i) {
        if (!TB_SafeFileName::IsSafe(parts[i]))
            return nullptr;
        current.Add(parts[i]);
        const bool last = i + 1 == parts.size();
        if (last ? !(current.IsFile() && current.TestAccess(false) == 0) : !current.IsFolder())
            return nullptr;
    }
    const QString baseCanonical = Canonical(base.GetFilePath());
    const QString fileCanonical = Canonical(current.GetFilePath());
    if (baseCanonical.isEmpty() || !fileCanonical.startsWith(baseCanonical + "/"))
        return nullptr;

    auto found = std::find_if(m_roots.begin(), m_roots.end(),
                              [&](const TB_CatalogRootNode* root) { return root->IsGlobal() != local; });
    if (found == m_roots.end())
        return nullptr;
    TB_CatalogNode* catalog = *found;
    UT_String sofar = catalog->GetName();
    size_t i = 1;
    for (; i + 1 < parts.size(); ++i) {
        const UT_String next = sofar + "/" + parts[i];
        auto* sub = dynamic_cast<TB_CatalogNode*>(catalog->Find(next));
        if (!sub)
            break;
        catalog = sub;
        sofar = next;
    }
    for (; i + 1 < parts.size(); ++i) {
        auto* sub = new TB_CatalogNode(catalog, parts[i], true);
        catalog->AddChild(sub);
        catalog = sub;
    }
    TB_Node* node = TB_Node::BuildNode(current, catalog);
    if (node)
        catalog->AddChild(node);
    return node;
}

UT_String TB_TemplateMgr::GetNextCatalogName()
{
    return UT_FormatMessage(Tr("Catalog %d").c_str(), ++s_catalogCounter);
}
