// Global template libraries against crashes and against a second running
// copy of the program: a save killed at any file operation, a lock file
// taken by a process killed at any step, two processes on one library, and
// the saves that do not write every library.
#include "LibraryTestSupport.h"

#include "core/platform/PL_LockFile.h"
#include "core/settings/PR_Preferences.h"
#include "document/templates/TB_TemplateNode.h"

#include <QDir>

#include <csignal>
#include <functional>
#include <map>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lcs_test {

using namespace tb_test;

PL_FileSpec F(const std::string& path) { return PL_FileSpec(UT_String(path.c_str())); }

using Contents = std::map<std::string, std::string>;

// The library as its user sees it: every node by its full name, each item
// with the bytes it gives.
void Describe(const TB_CatalogNode& catalog, Contents& out)
{
    for (auto it = catalog.Begin(); it != catalog.End(); ++it) {
        const std::string name = (*it)->GetFullDisplayName().utf8();
        if (const auto* sub = dynamic_cast<const TB_CatalogNode*>(*it)) {
            out[name] = "<catalog>";
            Describe(*sub, out);
        } else if (const auto* item = dynamic_cast<const TB_TemplateNode*>(*it)) {
            out[name] = BytesOf(*item);
        }
    }
}

Contents Describe(const TB_CatalogRootNode& root)
{
    Contents out;
    out["<name>"] = root.GetName().utf8();
    Describe(root, out);
    return out;
}

std::string Show(const Contents& contents)
{
    std::string text;
    for (const auto& [name, bytes] : contents)
        text += name + "=" + bytes + "; ";
    return text;
}

// A folder's files written back as they were (the folders here are flat).
void Restore(const std::string& folder, const Contents& files)
{
    QDir(QString::fromStdString(folder)).removeRecursively();
    QDir().mkpath(QString::fromStdString(folder));
    for (const auto& [name, bytes] : files)
        WriteFile(folder + "/" + name, bytes);
}

// The files a save may leave behind for a moment that must never outlive
// the next open of the folder: its journal and parked files.
std::string Leftovers(const std::string& folder)
{
    std::string found;
    for (const auto& [name, bytes] : Listing(folder))
        if (name == DB_SaveLog::JournalName() || QString::fromStdString(name).endsWith(".deleted"))
            found += name + " ";
    return found;
}

// Runs body in a child process, which ends with body's result unless it is
// killed first; the wait status.
int InChild(const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int result = 99;
        try {
            result = body();
        } catch (...) {
        }
        ::_exit(result);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

bool Killed(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

// Kills its process at the n-th file operation of a save, as a crash or a
// power cut does.
class KillAtOperation : public DB_FileOperations {
public:
    explicit KillAtOperation(int n) : m_n(n) {}
    int Rename(const PL_FileSpec& item, const UT_String& name) override
    {
        step();
        return DB_FileOperations::Rename(item, name);
    }
    int Move(const PL_FileSpec& a, const PL_FileSpec& b) override
    {
        step();
        return DB_FileOperations::Move(a, b);
    }
    int Copy(const PL_FileSpec& a, const PL_FileSpec& b) override
    {
        step();
        return DB_FileOperations::Copy(a, b);
    }
    int Delete(const PL_FileSpec& item) override
    {
        step();
        return DB_FileOperations::Delete(item);
    }
    int Sync(const PL_FileSpec& item) override
    {
        step();
        return DB_FileOperations::Sync(item);
    }
    int WriteFile(const PL_FileSpec& file, const std::string& bytes) override
    {
        step();
        return DB_FileOperations::WriteFile(file, bytes);
    }

private:
    void step()
    {
        if (++m_count == m_n)
            ::kill(::getpid(), SIGKILL);
    }
    int m_n;
    int m_count = 0;
};

// The same for the steps of taking a lock file.
int s_killAtStep = 0;
int s_steps = 0;
void KillAtStep(const char*)
{
    if (++s_steps == s_killAtStep)
        ::kill(::getpid(), SIGKILL);
}

// A library manager of this test's own, installed as the process's one.
struct OwnManager {
    OwnManager() { TB_TemplateMgr::SetInstance(&mgr); }
    ~OwnManager()
    {
        mgr.Clear();
        TB_TemplateMgr::SetInstance(nullptr);
    }
    TB_TemplateMgr mgr;
};

TB_ImageFileNode* AddImage(TB_CatalogNode& parent, const char* name, const std::string& bytes)
{
    auto data = Data(bytes);
    auto* node = new TB_ImageFileNode(&parent, U(name), data.get(), true);
    parent.AddChild(node);
    return node;
}

class LibraryCrash : public LibraryTest {
protected:
    std::string Dir(const std::string& name) const { return tmp.file(name); }
    std::string CatalogOf(const std::string& name) const { return Dir(name) + "/" + name + ".vzc"; }

    // The libraries A and B as saved before, each with two items and a
    // catalog, and (when asked) a project folder with its main file.
    void MakeOldState(bool withProject)
    {
        OwnManager own;
        for (const char* name : {"A", "B"}) {
            QDir().mkpath(QString::fromStdString(Dir(name)));
            TB_CatalogRootNode* root = own.mgr.NewGlobalRootNode(F(CatalogOf(name)), U(name));
            AddImage(*root, "Sky.png", std::string("old sky of ") + name);
            root->AddChild(new TB_SoundFileNode(root, U("Song.wav"), Data("old song").get(), true));
            auto* animals = new TB_CatalogNode(root, U("Animals"), true);
            root->AddChild(animals);
            AddImage(*animals, "Bird.png", "old bird");
        }
        {
            SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
            own.mgr.SaveTemplates(true, false);
            ASSERT_TRUE(log->Execute()) << log->GetMessage().utf8();
        }
        if (withProject) {
            QDir().mkpath(QString::fromStdString(Dir("Project")));
            WriteFile(Dir("Project") + "/Walk.vzp", "old project");
        }
    }

    // What the folders hold, lock files aside (each process leaves its own).
    Contents Files(const std::string& folder) const
    {
        Contents files = Listing(folder);
        for (auto it = files.begin(); it != files.end();)
            it = QString::fromStdString(it->first).endsWith(".lock") ? files.erase(it) : std::next(it);
        return files;
    }

    // The save, as the program makes it: the libraries opened writable, then
    // changed (an item's bytes replaced, an item deleted, items and a
    // catalog added), then written through one save log, with the project's
    // main file first when there is a project.
    int ChangeAndSave(bool withProject, DB_FileOperations* ops)
    {
        OwnManager own;
        for (const char* name : {"A", "B"}) {
            TB_CatalogRootNode* root = own.mgr.OpenGlobalRootNode(F(CatalogOf(name)), true, false, false);
            if (!root || root->IsLocked())
                return 10;
            auto* sky = dynamic_cast<TB_TemplateNode*>(root->Find(U((std::string(name) + "/Sky.png").c_str())));
            TB_Node* song = root->Find(U((std::string(name) + "/Song.wav").c_str()));
            if (!sky || !song)
                return 11;
            sky->UpdateDataStore(Data(std::string("new sky of ") + name).get());
            root->DeleteChild(song);
            AddImage(*root, "Sun.png", "new sun");
            auto* plants = new TB_CatalogNode(root, U("Plants"), true);
            root->AddChild(plants);
            AddImage(*plants, "Tree.png", "new tree");
        }
        DB_FileOperations::SetCurrent(ops);
        bool ok = false;
        {
            SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
            SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
            if (withProject) {
                const PL_FileSpec temporary = log->AddNewFileEntry(F(Dir("Project") + "/Walk.vzp"));
                WriteFile(temporary.GetUTF8Path(), "new project");
            }
            own.mgr.SaveTemplates(true, false);
            ok = !log->IsFailed() && errors->IsEmpty() && log->Execute();
        }
        DB_FileOperations::SetCurrent(nullptr);
        return ok ? 0 : 12;
    }

    // Opens A and B as the next run of the program does, each as it is now.
    Contents OpenNow(const char* name, bool& writable)
    {
        OwnManager own;
        TB_CatalogRootNode* root = own.mgr.OpenGlobalRootNode(F(CatalogOf(name)), true, false, false);
        if (!root) {
            writable = false;
            return Contents{{"<unopenable>", ""}};
        }
        writable = !root->IsLocked() && root->HoldsLockFile();
        return Describe(*root);
    }
};

// A save of two global libraries killed at each of its file operations in
// turn, alone and within a project's save: each library opens afterwards as
// it was before the save or as the save made it (entries and bytes), the
// project too, nothing of the save is left in their folders, and the lock
// files of the killed process keep nobody out.
TEST_F(LibraryCrash, ASaveKilledAtAnyFileOperationLeavesTheOldOrTheNewLibrary)
{
    for (const bool withProject : {false, true}) {
        SCOPED_TRACE(withProject ? "within a project's save" : "the global libraries alone");
        QDir(QString::fromStdString(tmp.path())).removeRecursively();
        QDir().mkpath(QString::fromStdString(tmp.path()));
        MakeOldState(withProject);
        const std::map<std::string, Contents> oldFiles = {
            {"A", Files(Dir("A"))}, {"B", Files(Dir("B"))}, {"Project", Files(Dir("Project"))}};
        auto restore = [&] {
            for (const auto& [name, files] : oldFiles)
                Restore(Dir(name), files);
        };
        std::map<std::string, Contents> oldLibrary, newLibrary;
        bool writable = false;
        for (const char* name : {"A", "B"})
            oldLibrary[name] = OpenNow(name, writable);
        // The save without a kill gives the new state.
        ASSERT_TRUE(WIFEXITED(InChild([&] { return ChangeAndSave(withProject, nullptr); })));
        for (const char* name : {"A", "B"}) {
            newLibrary[name] = OpenNow(name, writable);
            ASSERT_NE(newLibrary[name], oldLibrary[name]);
            ASSERT_EQ(newLibrary[name].at(std::string(name) + "/Plants/Tree.png"), "new tree");
        }

        int kills = 0, oldSeen = 0, newSeen = 0;
        for (int n = 1;; ++n) {
            ASSERT_LT(n, 2000) << "the save never completed";
            SCOPED_TRACE(testing::Message() << "killed at file operation " << n);
            restore();
            KillAtOperation ops(n);
            const int status = InChild([&] { return ChangeAndSave(withProject, &ops); });
            const bool killed = Killed(status);
            ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;
            for (const char* name : {"A", "B"}) {
                SCOPED_TRACE(name);
                const Contents now = OpenNow(name, writable);
                EXPECT_TRUE(now == oldLibrary[name] || now == newLibrary[name])
                    << "opened as " << Show(now) << "\nold: " << Show(oldLibrary[name])
                    << "\nnew: " << Show(newLibrary[name]);
                EXPECT_TRUE(writable) << "the library does not open writable";
                EXPECT_EQ(Leftovers(Dir(name)), "");
                if (!killed)
                    EXPECT_EQ(now, newLibrary[name]);
                oldSeen += now == oldLibrary[name];
                newSeen += now == newLibrary[name];
            }
            if (withProject) {
                // The project's own open recovers its folder.
                UT_String message;
                EXPECT_TRUE(DB_SaveLog::Recover(F(Dir("Project")), F(Dir("Project") + "/Walk.vzp"), &message))
                    << message.utf8();
                const std::string main = ReadFile(Dir("Project") + "/Walk.vzp");
                EXPECT_TRUE(main == "old project" || main == "new project") << main;
                EXPECT_EQ(Leftovers(Dir("Project")), "");
            }
            for (const auto& record : messages.records)
                ADD_FAILURE() << "message: " << record.text.utf8();
            messages.records.clear();
            if (!killed)
                break;
            ++kills;
        }
        EXPECT_GT(kills, 10);
        EXPECT_GT(oldSeen, 0);
        EXPECT_GT(newSeen, 0);
    }
}

// The first save of the default global library (no file of it yet), killed
// at each file operation: the next set-up gives the library as it was (empty)
// or as saved, never none.
TEST_F(LibraryCrash, AFirstSaveOfTheDefaultLibraryKilledAnywhereStillSetsItUp)
{
    const std::string location = tmp.file("Location");
    const std::string folder = location + "/Vorl Zask Studio - Global Library 5.0";
    // The global library location, as the preferences give it.
    PR_Preferences::StoreUserPathPref(U("Template"), U("globaltemplatepath"), F(location));
    PL_FileSpec& preferred = PR_Preferences::GetInstance()->m_globalTemplatePath;
    const PL_FileSpec before = preferred;
    preferred = F(location);
    struct Reset {
        PL_FileSpec& value;
        PL_FileSpec old;
        ~Reset() { value = old; }
    } reset{preferred, before};
    auto setUp = [&](Contents& contents) {
        OwnManager own;
        own.mgr.SetRootNode(U("Global"), false);
        if (own.mgr.GetRootList().size() != 1)
            return false;
        contents = Describe(*own.mgr.GetRootList().front());
        return true;
    };
    Contents empty, saved;
    for (int n = 1;; ++n) {
        ASSERT_LT(n, 500) << "the save never completed";
        SCOPED_TRACE(testing::Message() << "killed at file operation " << n);
        QDir(QString::fromStdString(location)).removeRecursively();
        QDir().mkpath(QString::fromStdString(location));
        if (n == 1)
            ASSERT_TRUE(setUp(empty));
        KillAtOperation ops(n);
        const int status = InChild([&] {
            OwnManager own;
            own.mgr.SetRootNode(U("Global"), false);
            TB_CatalogRootNode* root = own.mgr.GetRootList().front();
            AddImage(*root, "Sky.png", "sky");
            DB_FileOperations::SetCurrent(&ops);
            SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
            own.mgr.SaveTemplates(true, false);
            return log->Execute() ? 0 : 1;
        });
        const bool killed = Killed(status);
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;
        Contents now;
        ASSERT_TRUE(setUp(now)) << "no global library";
        if (!killed) {
            saved = now;
            EXPECT_EQ(saved["Global/Sky.png"], "sky") << Show(saved);
            break;
        }
        EXPECT_TRUE(now == empty || now.count("Global/Sky.png")) << Show(now);
        if (now.count("Global/Sky.png"))
            EXPECT_EQ(now.at("Global/Sky.png"), "sky");
        EXPECT_EQ(Leftovers(folder), "");
    }
    EXPECT_EQ(empty.size(), 1u) << Show(empty);
}

// Taking a library's lock file, killed at each of its steps, with no lock
// file there, with one of a process that ended, and with an empty one left
// long ago: the next copy of the program always gets write access.
TEST_F(LibraryCrash, ALockKilledAtAnyStepKeepsNobodyOut)
{
    const std::string lock = LibPath("Lib.lock");
    struct Row {
        const char* what;
        std::function<void()> leave;
    };
    const Row rows[] = {
        {"no lock file", [] {}},
        {"a lock of a process that ended", [&] { WriteFile(lock, "999999999 " + PL_LockFile::HostName() + "\n"); }},
        {"an empty lock left long ago",
         [&] {
             WriteFile(lock, "");
             const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
             ::utimensat(AT_FDCWD, lock.c_str(), times, 0);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        int n = 1;
        for (;; ++n) {
            ASSERT_LT(n, 100) << "the lock was never taken";
            SCOPED_TRACE(testing::Message() << "killed at step " << n);
            ::unlink(lock.c_str());
            row.leave();
            const int status = InChild([&] {
                s_killAtStep = n;
                s_steps = 0;
                PL_LockFile::SetStepHook(&KillAtStep);
                auto root = NewRoot();
                root->Lock(true);
                const bool ok = root->Lock(false);
                PL_LockFile::SetStepHook(nullptr);
                // Ends holding it, as a copy that crashes later does.
                ::_exit(ok ? 0 : 1);
                return 1;
            });
            const bool killed = Killed(status);
            ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;
            auto root = NewRoot();
            root->Lock(true);
            EXPECT_TRUE(root->Lock(false)) << "locked out";
            EXPECT_TRUE(root->HoldsLockFile());
            PL_LockFile::Owner owner;
            EXPECT_TRUE(PL_LockFile::ReadOwner(F(lock), owner));
            EXPECT_EQ(owner.pid, static_cast<long>(::getpid()));
            root.reset();
            EXPECT_FALSE(Exists(lock));
            if (!killed)
                break;
        }
        EXPECT_GT(n, 2);
    }
}

// Two processes of the program on one global library: the first holds it
// writable; the second opens it read-only and is told who holds it; each
// saves, and what the first saved is what the library holds, also after
// the second's saves; once the first has closed it, the second takes write
// access and finds the first's work.
TEST_F(LibraryCrash, TwoCopiesOnOneLibrary)
{
    MakeOldState(false);
    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    auto send = [](int fd, char c) { return ::write(fd, &c, 1) == 1; };
    auto wait = [](int fd, char c) {
        char got = 0;
        return ::read(fd, &got, 1) == 1 && got == c;
    };
    std::fflush(nullptr);
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        int result = 1;
        {
            OwnManager own;
            TB_CatalogRootNode* root = own.mgr.OpenGlobalRootNode(F(CatalogOf("A")), true, false, false);
            if (root && !root->IsLocked() && send(toParent[1], 'o') && wait(toChild[0], 's')) {
                AddImage(*root, "First.png", "the first copy's work");
                {
                    SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
                    own.mgr.SaveTemplates(true, true);
                    if (log->Execute())
                        own.mgr.SaveWasSuccessfull(true);
                }
                if (send(toParent[1], 'd') && wait(toChild[0], 'q'))
                    result = root->IsSomethingModified() ? 2 : 0;
            }
        }
        ::_exit(result);
    }
    ASSERT_TRUE(wait(toParent[0], 'o'));

    OwnManager own;
    TB_CatalogRootNode* root = own.mgr.OpenGlobalRootNode(F(CatalogOf("A")), true, false, false);
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->IsLocked()) << "the second copy may write the library too";
    ASSERT_EQ(messages.records.size(), 1u);
    const std::string told = messages.records[0].text.utf8();
    EXPECT_EQ(messages.records[0].type, UT_MessageHandler::kWarning);
    EXPECT_NE(told.find("read-only"), std::string::npos) << told;
    EXPECT_NE(told.find("A.lock"), std::string::npos) << told;
    EXPECT_FALSE(root->Lock(false)) << "write access while the first copy holds it";

    auto saveHere = [&] {
        SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
        own.mgr.SaveTemplates(true, true);
        EXPECT_TRUE(log->Execute());
        own.mgr.SaveWasSuccessfull(true);
    };
    saveHere();
    ASSERT_TRUE(send(toChild[1], 's'));
    ASSERT_TRUE(wait(toParent[0], 'd'));
    const std::string saved = ReadFile(CatalogOf("A"));
    saveHere();
    EXPECT_EQ(ReadFile(CatalogOf("A")), saved) << "the second copy wrote over the first's save";
    ASSERT_TRUE(send(toChild[1], 'q'));
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        ::close(fd);

    // The first copy has closed it: write access, and its work is there.
    EXPECT_TRUE(root->Lock(false));
    root->Lock(true);
    TB_CatalogRootNode* fresh = own.mgr.ReloadRootNode(root);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->IsLocked()) << "a reload keeps the library's state";
    EXPECT_TRUE(fresh->Lock(false));
    EXPECT_EQ(Describe(*fresh).at("A/First.png"), "the first copy's work");
}

// Where no lock file can be made (here a folder holds its name), the library
// opens read-only, and the user is told why, not that another copy has it.
TEST_F(LibraryCrash, ALibraryWithoutALockFileOpensReadOnlyAndSaysWhy)
{
    MakeOldState(false);
    QDir().mkpath(QString::fromStdString(Dir("A") + "/A.lock"));
    messages.records.clear();
    OwnManager own;
    TB_CatalogRootNode* root = own.mgr.OpenGlobalRootNode(F(CatalogOf("A")), true, false, false);
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->IsLocked());
    ASSERT_EQ(messages.records.size(), 1u);
    const std::string told = messages.records[0].text.utf8();
    EXPECT_NE(told.find("cannot be made"), std::string::npos) << told;
    EXPECT_EQ(told.find("another running copy"), std::string::npos) << told;
}

// ---- saves that cannot write every library ----

class LibrarySaveOutcome : public LibraryTest {
protected:
    std::string CatalogOf(const std::string& name) const { return tmp.file(name) + "/" + name + ".vzc"; }
    // A saved library of one item.
    void MakeLibrary(const std::string& name)
    {
        OwnManager own;
        QDir().mkpath(QString::fromStdString(tmp.file(name)));
        TB_CatalogRootNode* root = own.mgr.NewGlobalRootNode(F(CatalogOf(name)), U(name.c_str()));
        AddImage(*root, "Sky.png", "sky");
        SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
        own.mgr.SaveTemplates(true, false);
        ASSERT_TRUE(log->Execute());
    }
};

// A library whose folder cannot be used is reported; the project and the
// other libraries are still written, and that library keeps its changes.
TEST_F(LibrarySaveOutcome, AnUnusableLibraryFolderIsReportedAndTheRestIsWritten)
{
    MakeLibrary("Good");
    WriteFile(tmp.file("plain"), "a file, not a folder");
    QDir().mkpath(QString::fromStdString(tmp.file("Project")));
    OwnManager own;
    TB_CatalogRootNode* good = own.mgr.OpenGlobalRootNode(F(CatalogOf("Good")), true, false, false);
    TB_CatalogRootNode* bad = own.mgr.NewGlobalRootNode(F(tmp.file("plain") + "/Bad/Bad.vzc"), U("Bad"));
    ASSERT_TRUE(good && bad);
    AddImage(*good, "Sun.png", "sun");
    AddImage(*bad, "Moon.png", "moon");
    bool committed = false;
    std::vector<UT_String> errors;
    {
        SmPtr<DB_ErrorLog> errorLog = CDatabaseManager::GetErrorLog();
        {
            SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
            const PL_FileSpec temporary = log->AddNewFileEntry(F(tmp.file("Project") + "/Walk.vzp"));
            WriteFile(temporary.GetUTF8Path(), "project");
            own.mgr.SaveTemplates(true, true);
            EXPECT_FALSE(log->IsFailed());
            committed = log->Execute();
            EXPECT_EQ(log->GetMessage().utf8(), "");
        }
        errors = errorLog->GetMessages();
    }
    EXPECT_TRUE(committed);
    EXPECT_EQ(ReadFile(tmp.file("Project") + "/Walk.vzp"), "project");
    EXPECT_EQ(ReadFile(tmp.file("Good") + "/Sun.png"), "sun");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].utf8().find("The global library path doesn't exist"), std::string::npos) << errors[0].utf8();
    own.mgr.SaveWasSuccessfull(true);
    EXPECT_FALSE(good->IsSomethingModified());
    EXPECT_TRUE(bad->IsSomethingModified()) << "the library that was not written lost its changes";
}

// The saves that ask nothing (the art library's, the one at project close)
// leave a library of an older version unwritten: it keeps its changes for
// a save that asks; and a save that does not commit marks nothing saved.
TEST_F(LibrarySaveOutcome, SavesThatAskNothingKeepWhatTheyDidNotWrite)
{
    struct Row {
        const char* what;
        std::function<void(TB_TemplateMgr&)> save;
        bool failing;
    };
    const Row rows[] = {
        {"the art library's save",
         [](TB_TemplateMgr& m) {
             m.SaveTemplates(false, false);
             m.SaveWasSuccessfull(false);
         },
         false},
        {"the save at close",
         [](TB_TemplateMgr& m) {
             m.SaveTemplates(false, false);
             m.SaveTemplates(false, false);
             m.SaveWasSuccessfull(true);
         },
         false},
        {"the art library's save, not committed",
         [](TB_TemplateMgr& m) {
             m.SaveTemplates(false, false);
             m.SaveWasSuccessfull(false);
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MakeLibrary("Older");
        MakeLibrary("Current");
        const std::string olderBytes = ReadFile(CatalogOf("Older"));
        const std::string currentBytes = ReadFile(CatalogOf("Current"));
        OwnManager own;
        TB_CatalogRootNode* older = own.mgr.OpenGlobalRootNode(F(CatalogOf("Older")), true, false, false);
        TB_CatalogRootNode* current = own.mgr.OpenGlobalRootNode(F(CatalogOf("Current")), true, false, false);
        ASSERT_TRUE(older && current);
        older->SetStoredVersion(62);
        AddImage(*older, "Sun.png", "sun");
        AddImage(*current, "Moon.png", "moon");
        messages.records.clear();
        struct FailRenames : DB_FileOperations {
            int Rename(const PL_FileSpec&, const UT_String&) override { return EIO; }
        } fail;
        if (row.failing)
            DB_FileOperations::SetCurrent(&fail);
        row.save(own.mgr);
        DB_FileOperations::SetCurrent(nullptr);
        for (const auto& record : messages.records)
            EXPECT_EQ(record.text.utf8().find("convert"), std::string::npos) << "a save that asks nothing asked";
        EXPECT_EQ(ReadFile(CatalogOf("Older")), olderBytes);
        EXPECT_TRUE(older->IsSomethingModified()) << "the older library's changes were dropped";
        EXPECT_TRUE(own.mgr.AreGlobalsTemplateModified());
        if (row.failing) {
            EXPECT_EQ(ReadFile(CatalogOf("Current")), currentBytes);
            EXPECT_TRUE(current->IsSomethingModified()) << "a save that failed counted as done";
        } else {
            EXPECT_NE(ReadFile(CatalogOf("Current")), currentBytes);
            EXPECT_FALSE(current->IsSomethingModified());
        }
    }
}

} // namespace lcs_test
