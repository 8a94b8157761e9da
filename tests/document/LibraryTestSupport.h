#pragma once
// Template libraries on disk for the library tests: a real open project (its
// media manager registers the nodes), a library folder in a temporary
// folder, saves through the shared save log, and file helpers.

#include "../support/TempDir.h"

#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "core/store/DB_MemFile.h"
#include "document/media/AS_MediaObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_FileOperations.h"
#include "document/storage/DB_SaveLog.h"
#include "document/templates/TB_CatalogRootNode.h"
#include "document/templates/TB_TemplateKinds.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tb_test {

using Bytes = std::vector<unsigned char>;

inline UT_String U(const char* text) { return UT_String(text); }

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

inline std::string ReadFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::string("<missing>");
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

inline bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

// Every entry of a folder (hidden ones too) with its bytes ("<dir>" for folders).
inline std::map<std::string, std::string> Listing(const std::string& folder)
{
    std::map<std::string, std::string> out;
    const QDir dir(QString::fromStdString(folder));
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const std::string name = info.fileName().toStdString();
        out[name] = info.isDir() ? std::string("<dir>") : ReadFile(info.filePath().toStdString());
    }
    return out;
}

inline std::unique_ptr<DD_DragDataStore> Data(const std::string& bytes)
{
    auto* copy = new unsigned char[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), copy);
    return std::make_unique<DD_DragDataStore>(copy, bytes.size());
}

inline std::string BytesOf(const TB_TemplateNode& node)
{
    std::unique_ptr<unsigned char[]> copy(node.CloneFileBuffer());
    if (!copy)
        return std::string("<none>");
    return std::string(reinterpret_cast<const char*>(copy.get()), node.GetSize());
}

// A store over bytes written by write, read back by read.
inline Bytes Write(int version, bool oneFile, const std::function<void(CPersistentStore&)>& write)
{
    DB_MemFile file;
    CPersistentStore store(&file, oneFile);
    store.SetFileVersion(version);
    write(store);
    const unsigned char* p = file.GetBuffer();
    return p ? Bytes(p, p + file.GetLength()) : Bytes();
}

inline unsigned long Read(int version, bool oneFile, const Bytes& bytes,
                          const std::function<void(CPersistentStore&)>& read)
{
    DB_MemFile file;
    if (!bytes.empty())
        file.Write(bytes.data(), bytes.size());
    file.Reset();
    CPersistentStore store(&file, oneFile);
    store.SetFileVersion(version);
    read(store);
    return file.Remaining();
}

// An open project for the nodes to register with, a message recorder and a
// library folder.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        handler = std::make_unique<UT_MsgHandlerSetter>(&messages);
        folder = PL_FileSpec(UT_String(tmp.file("Lib").c_str()));
        ASSERT_EQ(folder.CreateFolder(), 0);
    }
    void TearDown() override
    {
        DB_FileOperations::SetCurrent(nullptr);
        CAnimationSetObj::SetOpenProject(nullptr);
    }

    AS_MediaManager& Media() { return *AS_MediaManager::GetInstance(); }
    std::string LibPath(const std::string& name = std::string()) const
    {
        return name.empty() ? tmp.file("Lib") : tmp.file("Lib") + "/" + name;
    }

    // A global library "Lib" in the folder, saved as "Lib.vzc".
    std::unique_ptr<TB_CatalogRootNode> NewRoot(bool global = true)
    {
        auto root = std::make_unique<TB_CatalogRootNode>(U("Lib"));
        root->SetGlobal(global);
        root->SetTemplateFolder(folder);
        root->SetSavePath(U("Lib.vzc"));
        return root;
    }

    // An item file written into the folder and a node of it under parent.
    template <class Node>
    Node* AddSavedItem(TB_CatalogNode& parent, const char* name, const std::string& bytes)
    {
        WriteFile(LibPath(name), bytes);
        auto* node = new Node(&parent, U(name), false);
        node->SetSavePath(U(name));
        parent.AddChild(node);
        node->SetModif(false);
        return node;
    }

    // Writes the library through the shared save log; true when the save
    // committed (the library is then marked saved).
    bool Save(TB_CatalogRootNode& root)
    {
        SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
        bool ok = true;
        {
            SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
            const PL_FileSpec catalog = TB_SafeFileName::InFolder(folder, root.GetSavePath());
            const PL_FileSpec temporary = log->AddNewFileEntry(catalog);
            try {
                CDatabaseManager::StoreTemplateRoot(temporary, &root);
            } catch (const DB_Exception&) {
                log->SetFailed(true);
            }
            ok = !log->IsFailed() && errors->IsEmpty();
            if (ok) {
                ok = log->Execute();
            } else {
                // Nothing is committed: the temporaries go.
                log->SetFailed(true);
                log->Execute();
            }
            lastErrors = errors->GetMessages();
        }
        if (ok)
            root.SaveWasSuccessfull();
        return ok;
    }

    std::unique_ptr<TB_CatalogRootNode> LoadRoot()
    {
        auto* object = CDatabaseManager::LoadTemplateRoot(PL_FileSpec(UT_String(LibPath("Lib.vzc").c_str())));
        auto* root = dynamic_cast<TB_CatalogRootNode*>(object);
        if (root)
            root->SetTemplateFolder(folder);
        return std::unique_ptr<TB_CatalogRootNode>(root);
    }

    TestTempDir tmp;
    PL_FileSpec folder;
    std::unique_ptr<CAnimationSetObj> project;
    UT_RecordingMessageHandler messages;
    std::unique_ptr<UT_MsgHandlerSetter> handler;
    std::vector<UT_String> lastErrors;
};

} // namespace tb_test
