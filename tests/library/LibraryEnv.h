/*
 * Turns plain strings into the library's string and path types, takes byte snapshots of folders
 * and of stored nodes, and supplies panes that log the calls they get. The fixture opens a project
 * in temporary folders and empties the shared library manager before and after the test. A test
 * then normally calls SetUpLibraries, changes nodes, and calls Save, which runs the manager's save
 * inside the shared save log and leaves its messages in lastErrors and lastHeadline. Comparing
 * StoredBytes or Tree results from before and after shows whether an undo or a failed save left a
 * trace.
 */
#pragma once
// The library tests' shared pieces: an open project whose root folder, the
// global library location and the resources are temporary folders, a
// message recorder, and recording panes.

#include "support/TempDir.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"
#include "document/payloads/DD_DragDataStore.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "core/store/DB_MemFile.h"
#include "document/media/AS_MediaObj.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_SaveLog.h"
#include "document/templates/TB_CatalogRootNode.h"
#include "document/templates/TB_TemplateKinds.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lb_test {

inline UT_String U(const std::string& text) { return UT_String(text.c_str()); }
inline PL_FileSpec F(const std::string& path) { return PL_FileSpec(U(path)); }

// Makes the parent folders first, because QFile::open does not create them. A failed ASSERT here
// returns from this helper alone; the calling test is marked failed but runs on.
inline void WriteFile(const std::string& path, const std::string& bytes)
{
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// An unreadable file gives "<missing>", so comparisons can tell it from an empty file, which gives
// "".
inline std::string ReadFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::string("<missing>");
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The store gets a heap copy, so it never points into the string argument. In a call such as
// AddChild(new TB_ImageFileNode(..., Data("cat").get(), true)) the store itself lives until the
// end of that full expression, and the raw pointer must not be kept beyond it.
inline std::unique_ptr<DD_DragDataStore> Data(const std::string& bytes)
{
    auto* copy = new unsigned char[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), copy);
    return std::make_unique<DD_DragDataStore>(copy, bytes.size());
}

inline bool Exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

// Every file below folder (relative path -> bytes).
inline std::map<std::string, std::string> Tree(const std::string& folder)
{
    std::map<std::string, std::string> out;
    const QDir base(QString::fromStdString(folder));
    // Folders still to be read, used as a stack instead of recursion. The order of visits does not
    // matter, since the map sorts by relative path.
    std::vector<QString> pending{base.absolutePath()};
    while (!pending.empty()) {
        const QDir dir(pending.back());
        pending.pop_back();
        // Hidden entries are listed too, so a leftover dot file shows up in a comparison. Without
        // NoDotAndDotDot the walk would push "." again and again and never end.
        for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const std::string rel = base.relativeFilePath(info.absoluteFilePath()).toStdString();
            if (info.isDir()) {
                // Folders get an entry of their own, so an empty folder that appears or vanishes
                // also changes the result.
                out[rel] = "<dir>";
                pending.push_back(info.absoluteFilePath());
            } else {
                out[rel] = ReadFile(info.absoluteFilePath().toStdString());
            }
        }
    }
    return out;
}

// A root's tagged form with its subtree (the bytes the commands compare).
inline std::string StoredBytes(const TB_Node& node)
{
    DB_MemFile file;
    CPersistentStore store(&file, true);
    // Set before the node writes, so that two snapshots are taken in the same format and can be
    // compared byte for byte.
    store.SetFileVersion(CPersistentStore::kCurrentVersion);
    node.Store(store);
    const unsigned char* p = file.GetBuffer();
    // A null buffer becomes an empty string. The length is passed because the bytes are binary and
    // may hold zeros.
    return p ? std::string(reinterpret_cast<const char*>(p), file.GetLength()) : std::string();
}

// One logged pane call. Numbers a call does not have stay 0, so {"tree.update"} equals a logged
// update. The meaning of a and b depends on the call: "list.add" holds parent then node,
// "tree.insertItem" holds node then parent.
struct PaneCall {
    std::string what;
    int64_t a = 0;
    int64_t b = 0;
    bool operator==(const PaneCall&) const = default;
};

// Lets a failed gtest comparison print calls readably, for example list.add(3,7).
inline std::ostream& operator<<(std::ostream& out, const PaneCall& c)
{
    return out << c.what << "(" << c.a << "," << c.b << ")";
}

class RecordingList : public TB_RightListCtrlIntr {
public:
    void RefreshForRemove(const UT_Id& parent, const UT_Id& id) override
    {
        calls.push_back({"list.remove", parent.Value(), id.Value()});
    }
    void RefreshForAdd(const UT_Id& parent, TB_Node* node) override
    {
        calls.push_back({"list.add", parent.Value(), node->GetId().Value()});
    }
    void RefreshForRename(const UT_Id& parent, const UT_Id& id) override
    {
        calls.push_back({"list.rename", parent.Value(), id.Value()});
    }
    void triggerUpdate() override { calls.push_back({"list.update"}); }
    std::vector<PaneCall> calls;
};

// Logs into a vector owned by the caller, which must outlive the pane. RecordingList keeps its own
// vector, so the order between a tree call and a list call is not recorded.
class RecordingTree : public TB_LeftTreeCtrlIntr {
public:
    explicit RecordingTree(std::vector<PaneCall>& sink) : calls(sink) {}
    void SetRightPane(TB_RightListCtrl*) override {}
    void ConnectToAnimationSet(CAnimationSetObj*) override {}
    void CrtlSyncToRootNodes() override {}
    bool RemoveTBItem(TB_Node*, const UT_Id& id) override
    {
        calls.push_back({"tree.removeItem", id.Value()});
        return true;
    }
    bool InsertTBItem(TB_Node* node, const UT_Id& parent) override
    {
        calls.push_back({"tree.insertItem", node->GetId().Value(), parent.Value()});
        return true;
    }
    void SetParentNameAndSort(TB_Node*, const UT_Id& id) override { calls.push_back({"tree.rename", id.Value()}); }
    UT_Id GetSelectedItemId() const override { return UT_Id(0); }
    void RefreshForRemove(const UT_Id& parent, const UT_Id& id) override
    {
        calls.push_back({"tree.remove", parent.Value(), id.Value()});
    }
    void RefreshForAdd(const UT_Id& parent, TB_Node* node) override
    {
        calls.push_back({"tree.add", parent.Value(), node->GetId().Value()});
    }
    void ReloadRoot() override {}
    void triggerUpdate() override { calls.push_back({"tree.update"}); }
    std::vector<PaneCall>& calls;
};

// An open project saved in a temporary folder, and a global library
// location beside it.
class LibraryFixture : public ::testing::Test {
protected:
    // The project is made the open one before its folders and the global location are set, and the
    // manager is emptied last.
    void SetUp() override
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        handler = std::make_unique<UT_MsgHandlerSetter>(&messages);
        QDir().mkpath(QString::fromStdString(ProjectDir()));
        QDir().mkpath(QString::fromStdString(GlobalLocation()));
        project->SetRootDirectory(F(ProjectDir()));
        SetGlobalLocation(GlobalLocation());
        // Preferences outlive a single test, so a count stored by an earlier one is put back to 0.
        PR_Preferences::StoreUserPref(U("Template"), U("GlobalTemplateCount"), 0);
        TB_TemplateMgr::GetInstance()->Clear();
    }
    // Runs before the members are destroyed, so the libraries are cleared while the project still
    // exists and is still the open one.
    void TearDown() override
    {
        TB_TemplateMgr::GetInstance()->Clear();
        CAnimationSetObj::SetOpenProject(nullptr);
    }

    static void SetGlobalLocation(const std::string& path)
    {
        PR_Preferences::StoreUserPathPref(U("Template"), U("globaltemplatepath"), F(path));
    }
    std::string ProjectDir() const { return tmp.file("Project"); }
    std::string GlobalLocation() const { return tmp.file("GlobalLocation"); }
    // Must match the folder name the library code uses below the location; tests look for
    // Global.vzc here.
    std::string DefaultGlobalDir() const { return GlobalLocation() + "/Vorl Zask Studio - Global Library 5.0"; }
    std::string LocalDir() const { return ProjectDir() + "/Templates"; }
    TB_TemplateMgr& Mgr() { return *TB_TemplateMgr::GetInstance(); }
    AS_MediaManager& Media() { return *AS_MediaManager::GetInstance(); }

    // The project save's library part: write, commit, mark saved; true when
    // it committed with an empty error log.
    bool Save(bool globalsOnly = false)
    {
        SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
        bool ok = false;
        {
            SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
            log->SetJournalFolder(F(ProjectDir()));
            Mgr().SaveTemplates(globalsOnly, true);
            // On a failure the log is marked failed before it is executed, and the result of that
            // run is ignored, so ok stays false.
            if (!log->IsFailed() && errors->IsEmpty()) {
                ok = log->Execute();
            } else {
                log->SetFailed(true);
                log->Execute();
            }
            // Copied on both paths, so after a good save the fields do not show an earlier
            // failure.
            lastErrors = errors->GetMessages();
            lastHeadline = errors->GetHeadline();
        }
        if (ok)
            Mgr().SaveWasSuccessfull(globalsOnly);
        return ok;
    }

    // The standard set-up of a project's libraries.
    void SetUpLibraries()
    {
        // The order fixes the indexes: when both open, Root(0) is the local library, Root(1) the
        // global one, and the preferred ones follow from Root(2).
        Mgr().SetRootNode(U("Local"), true);
        Mgr().SetRootNode(U("Global"), false);
        Mgr().LoadPreferedGlobals();
    }

    TB_CatalogRootNode* Root(size_t i) { return Mgr().GetRootList().at(i); }

    // Members are destroyed in reverse order: the handler setter before the messages it points to,
    // and the project before its temporary folder.
    TestTempDir tmp;
    std::unique_ptr<CAnimationSetObj> project;
    UT_RecordingMessageHandler messages;
    std::unique_ptr<UT_MsgHandlerSetter> handler;
    std::vector<UT_String> lastErrors;
    UT_String lastHeadline;
};

} // namespace lb_test
