#pragma once
// What the working document's tests share: a document whose Save As dialog
// and progress windows are scripted away, a message handler answering from a
// queue, a file-operation seam that fails its n-th operation, and folder
// snapshots (every item with its bytes) to compare a folder before and after.

#include "app/document/VZSDocument.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/storage/DB_FileOperations.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>

class TestDocument : public VZSDocument {
public:
    // The next Save As choices; an empty text cancels the dialog.
    std::deque<std::string> saveAsChoices;
    int saveAsAsked = 0;

protected:
    PL_FileSpec AskSaveAsPath() override
    {
        ++saveAsAsked;
        if (saveAsChoices.empty())
            return PL_FileSpec();
        const std::string next = saveAsChoices.front();
        saveAsChoices.pop_front();
        return next.empty() ? PL_FileSpec() : PL_FileSpec(UT_String(QString::fromStdString(next)));
    }
    std::unique_ptr<GUT_AdvancedProgress> ShowProgress(const char*, const UT_String&, const UT_String&) override
    {
        return nullptr;
    }
    std::unique_ptr<GUT_ProgressWnd> ShowCopyProgress() override { return nullptr; }
};

// Answers messages and save questions from queues (1 when a queue is empty).
class ScriptedMessages : public UT_RecordingMessageHandler {
public:
    std::deque<int> messageAnswers;
    std::deque<int> saveAnswers;

    int HandleMessage(MessageType type, const UT_String& title, const UT_String& text, const UT_String& b1,
                      const UT_String& b2, const UT_String& b3) override
    {
        UT_RecordingMessageHandler::HandleMessage(type, title, text, b1, b2, b3);
        return pop(messageAnswers);
    }
    int AskSaveChange(bool quitting, const UT_String& name, const UT_String& message) override
    {
        UT_RecordingMessageHandler::AskSaveChange(quitting, name, message);
        return pop(saveAnswers);
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const Record& r : records)
            out.push_back(r.text.ToQString().toStdString());
        return out;
    }

private:
    static int pop(std::deque<int>& answers)
    {
        if (answers.empty())
            return 1;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Counts every file operation of a save; the one numbered failAt (from 0)
// fails with EIO.
class FailingOperations : public DB_FileOperations {
public:
    int failAt = -1;
    int count = 0;
    std::vector<std::string> log;

    int Rename(const PL_FileSpec& item, const UT_String& name) override
    {
        return step("rename " + path(item), [&] { return DB_FileOperations::Rename(item, name); });
    }
    int Move(const PL_FileSpec& from, const PL_FileSpec& to) override
    {
        return step("move " + path(from), [&] { return DB_FileOperations::Move(from, to); });
    }
    int Copy(const PL_FileSpec& from, const PL_FileSpec& to) override
    {
        return step("copy " + path(from), [&] { return DB_FileOperations::Copy(from, to); });
    }
    int Delete(const PL_FileSpec& item) override
    {
        return step("delete " + path(item), [&] { return DB_FileOperations::Delete(item); });
    }
    int Sync(const PL_FileSpec& item) override
    {
        return step("sync " + path(item), [&] { return DB_FileOperations::Sync(item); });
    }
    int WriteFile(const PL_FileSpec& file, const std::string& bytes) override
    {
        return step("write " + path(file), [&] { return DB_FileOperations::WriteFile(file, bytes); });
    }

private:
    static std::string path(const PL_FileSpec& f) { return f.GetFilePath().ToQString().toStdString(); }
    template <class F>
    int step(const std::string& what, F&& run)
    {
        log.push_back(what);
        if (count++ == failAt)
            return 5; // EIO
        return run();
    }
};

// Installs a seam for the lifetime of the object.
struct OperationsSeam {
    explicit OperationsSeam(DB_FileOperations* ops) { DB_FileOperations::SetCurrent(ops); }
    ~OperationsSeam() { DB_FileOperations::SetCurrent(nullptr); }
};

// Every item below a folder (relative path; "/" ends folders, "@" links)
// with the bytes of each file.
using FolderSnapshot = std::map<std::string, std::string>;
FolderSnapshot Snapshot(const std::string& folder);
// The items that differ between two snapshots, for failure messages.
std::string Differences(const FolderSnapshot& a, const FolderSnapshot& b);
std::string ReadBytes(const std::string& file);
bool Exists(const std::string& path);
// Runs a shell-free command line; its exit status.
int RunTool(const std::vector<std::string>& argv, const std::string& workingFolder = std::string());

class DocumentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A new document with a new, untitled project.
    std::unique_ptr<TestDocument> NewDocument();
    // Opens a file; the exception's text, empty on success.
    std::string Open(TestDocument& doc, const std::string& file);
    // A project saved into folder (created by Save As) and the document.
    std::unique_ptr<TestDocument> SavedProject(const std::string& folder);
    // Makes the project dirty with a change stored in its main file.
    static void Change(TestDocument& doc, int frameRate = 24);

    TestTempDir dir;
    ScriptedMessages messages;
    std::unique_ptr<UT_MsgHandlerSetter> handler;
    QStringList recent;

    static inline TestTempDir* s_cache = nullptr;
};
