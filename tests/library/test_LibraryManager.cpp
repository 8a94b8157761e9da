// The library manager: set-up of a project's libraries, saves inside the
// shared save log (and what a failed save leaves), the preferred list in the
// preference store, opening and closing, catalog names and the recovery of
// items of older projects.

#include "LibraryEnv.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "document/storage/DB_FileOperations.h"
#include "library/browser/TB_Frame.h"

#include <QProcess>

using namespace lb_test;

namespace {

// A library file with one catalog and one item, written outside any save.
void WriteLibrary(const std::string& folder, const std::string& file, const char* name, bool withItem = true)
{
    auto root = std::make_unique<TB_CatalogRootNode>(U(name));
    root->SetTemplateFolder(F(folder));
    root->SetSavePath(U(file));
    QDir().mkpath(QString::fromStdString(folder));
    auto* catalog = new TB_CatalogNode(root.get(), U("Animals"), true);
    root->AddChild(catalog);
    if (withItem) {
        WriteFile(folder + "/Bird.png", "png bytes");
        auto* item = new TB_ImageFileNode(catalog, U("Bird.png"), false);
        item->SetSavePath(U("Bird.png"));
        catalog->AddChild(item);
    }
    SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
    CDatabaseManager::StoreTemplateRoot(log->AddNewFileEntry(F(folder + "/" + file)), root.get());
    ASSERT_TRUE(log->Execute());
}

// A value of the group "Template" as the preference store holds it (each
// group a tagged dictionary of tagged values), read with jq; "null" when absent.
std::string Jq(const std::string& key)
{
    const std::string filter = ".Template[] | .[\"" + key + "\"] | if . == null then null else .[] end";
    QProcess jq;
    jq.start("jq", {"-r", QString::fromStdString(filter), QString::fromStdString(UserSettings::UserStoreFolder() + "/" + UserSettings::StoreFileName())});
    jq.waitForFinished();
    return jq.readAllStandardOutput().trimmed().toStdString();
}

// A path preference is stored as the hexadecimal bytes of a saved location
// that holds the path itself: the path as the store shows it, for comparing.
std::string HexOf(const std::string& text)
{
    return QByteArray::fromStdString(text).toHex().toUpper().toStdString();
}
// The path held by a stored location (the text between its header and end).
bool HoldsPath(const std::string& stored, const std::string& path)
{
    return stored.find(HexOf(path) + "00") != std::string::npos;
}

class LibraryManager : public LibraryFixture {};

// ---- set-up ----

TEST_F(LibraryManager, SetUpTable)
{
    struct Case {
        const char* label;
        bool localFile, globalFile;
        bool damagedLocal, damagedGlobal;
        bool locationIsFile;
        std::vector<std::string> names; // the open list after set-up
    } cases[] = {
        {"no files", false, false, false, false, false, {"Local", "Global"}},
        {"both files", true, true, false, false, false, {"Mine", "Shared"}},
        {"local unreadable", false, true, true, false, false, {"Shared"}},
        {"global unreadable", true, false, false, true, false, {"Mine"}},
        {"location not a folder", true, false, false, false, true, {"Mine", "Global"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TestTempDir place;
        const std::string projectDir = place.file("P");
        const std::string location = place.file("G");
        QDir().mkpath(QString::fromStdString(projectDir));
        project->SetRootDirectory(F(projectDir));
        const std::string globalDir = location + "/Vorl Zask Studio - Global Library 5.0";
        if (c.locationIsFile)
            WriteFile(location, "not a folder");
        else
            QDir().mkpath(QString::fromStdString(location));
        SetGlobalLocation(location);
        if (c.localFile)
            WriteLibrary(projectDir + "/Templates", "Local.vzc", "Mine");
        if (c.globalFile)
            WriteLibrary(globalDir, "Global.vzc", "Shared");
        if (c.damagedLocal)
            WriteFile(projectDir + "/Templates/Local.vzc", "damaged catalog");
        if (c.damagedGlobal)
            WriteFile(globalDir + "/Global.vzc", "damaged catalog");
        const auto before = Tree(place.path());

        {
            SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
            SetUpLibraries();
            EXPECT_EQ(errors->IsEmpty(), !c.damagedLocal && !c.damagedGlobal);
        }
        std::vector<std::string> names;
        for (TB_CatalogRootNode* root : Mgr().GetRootList())
            names.push_back(root->GetName().utf8());
        EXPECT_EQ(names, c.names);
        // Nothing is written or changed by set-up (the local folder is made),
        // but a writable global library holds its lock file while it is open.
        auto after = Tree(place.path());
        for (TB_CatalogRootNode* root : Mgr().GetRootList())
            if (root->HoldsLockFile())
                EXPECT_EQ(after.erase(QDir(QString::fromStdString(place.path()))
                                          .relativeFilePath(root->GetLockFileSpec().GetFilePath().ToQString())
                                          .toStdString()),
                          1u);
        after.erase("P/Templates");
        after.erase("G/Vorl Zask Studio - Global Library 5.0");
        auto expected = before;
        expected.erase("P/Templates");
        expected.erase("G/Vorl Zask Studio - Global Library 5.0");
        EXPECT_EQ(after, expected);
        for (TB_CatalogRootNode* root : Mgr().GetRootList()) {
            EXPECT_EQ(root->IsGlobal(), root->GetSavePath().utf8() == "Global.vzc");
            EXPECT_EQ(Media().GetTemplateNode(root->GetId()), root);
            PL_FileSpec folder;
            if (root->IsGlobal() && c.locationIsFile) {
                EXPECT_FALSE(root->GetTemplateFolder(folder));
            } else {
                ASSERT_TRUE(root->GetTemplateFolder(folder));
                EXPECT_EQ(folder.GetFilePath().utf8(), root->IsGlobal() ? globalDir : projectDir + "/Templates");
            }
            // The local library is always written by the next save.
            if (!root->IsGlobal())
                EXPECT_TRUE(root->IsSomethingModified());
        }
        if (c.locationIsFile) {
            Root(1)->SetModif(true);
            EXPECT_FALSE(Save());
            ASSERT_EQ(lastErrors.size(), 1u);
            EXPECT_EQ(lastErrors[0].utf8(),
                      "The global library path doesn't exist \n(In this case, you can go change the global "
                      "library path in the preferences\nand it will take effect immediately.)");
            EXPECT_EQ(lastHeadline.utf8(), "Unable to save the template libraries.");
            // Nothing of the failed save reached the disk.
            EXPECT_FALSE(Exists(projectDir + "/Templates/Local.vzc.new"));
            EXPECT_EQ(ReadFile(projectDir + "/Templates/Local.vzc"), before.at("P/Templates/Local.vzc"));
        }
        Mgr().Clear();
    }
}

// ---- saving ----

TEST_F(LibraryManager, SaveWritesOnlyAtTheCommitAndSaveAsFollowsTheProject)
{
    SetUpLibraries();
    TB_CatalogRootNode* local = Root(0);
    auto* catalog = new TB_CatalogNode(local, U("Animals"), true);
    local->AddChild(catalog);
    auto* item = new TB_ImageFileNode(catalog, U("Bird.png"), Data("png").get(), true);
    catalog->AddChild(item);
    {
        SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
        log->SetJournalFolder(F(ProjectDir()));
        Mgr().SaveTemplates(false, true);
        // Before the commit only temporaries exist.
        EXPECT_FALSE(Exists(LocalDir() + "/Local.vzc"));
        EXPECT_FALSE(Exists(LocalDir() + "/Bird.png"));
        ASSERT_TRUE(log->Execute());
    }
    Mgr().SaveWasSuccessfull(false);
    EXPECT_EQ(ReadFile(LocalDir() + "/Bird.png"), "png");
    ASSERT_TRUE(Exists(LocalDir() + "/Local.vzc"));
    EXPECT_FALSE(Mgr().IsSomethingModified());
    // Nothing but the two files (no temporaries left).
    EXPECT_EQ(Tree(LocalDir()).size(), 2u);

    // Save As: the project moves, the local library follows it.
    const std::string moved = tmp.file("Moved");
    QDir().mkpath(QString::fromStdString(moved));
    project->SetRootDirectory(F(moved));
    local->SetModif(true);
    ASSERT_TRUE(Save());
    EXPECT_TRUE(Exists(moved + "/Templates/Local.vzc"));
    std::unique_ptr<CPersistentObjBase> back(CDatabaseManager::LoadTemplateRoot(F(moved + "/Templates/Local.vzc")));
    auto* reread = dynamic_cast<TB_CatalogRootNode*>(back.get());
    ASSERT_TRUE(reread);
    EXPECT_TRUE(reread->Find(U("Local/Animals")));
}

// Fails the n-th operation of the save's file operations.
class FailingOps : public DB_FileOperations {
public:
    explicit FailingOps(int failAt) : m_failAt(failAt) {}
    int Rename(const PL_FileSpec& item, const UT_String& name) override
    {
        return Step() ? DB_FileOperations::Rename(item, name) : EIO;
    }
    int Move(const PL_FileSpec& from, const PL_FileSpec& to) override
    {
        return Step() ? DB_FileOperations::Move(from, to) : EIO;
    }
    int Copy(const PL_FileSpec& from, const PL_FileSpec& to) override
    {
        return Step() ? DB_FileOperations::Copy(from, to) : EIO;
    }
    int Delete(const PL_FileSpec& item) override { return Step() ? DB_FileOperations::Delete(item) : EIO; }
    int Sync(const PL_FileSpec& item) override { return Step() ? DB_FileOperations::Sync(item) : EIO; }
    int WriteFile(const PL_FileSpec& file, const std::string& bytes) override
    {
        return Step() ? DB_FileOperations::WriteFile(file, bytes) : EIO;
    }
    int count = 0;

private:
    bool Step() { return ++count != m_failAt; }
    int m_failAt;
};

TEST_F(LibraryManager, AFailureAtEachFileOperationLeavesEveryLibraryFileAsBefore)
{
    // A saved local and global library, then changes in both.
    SetUpLibraries();
    auto* item = new TB_ImageFileNode(Root(0), U("Bird.png"), Data("old bird").get(), true);
    Root(0)->AddChild(item);
    auto* shared = new TB_ImageFileNode(Root(1), U("Cat.png"), Data("old cat").get(), true);
    Root(1)->AddChild(shared);
    ASSERT_TRUE(Save());
    const auto localBefore = Tree(LocalDir());
    const auto globalBefore = Tree(DefaultGlobalDir());

    auto change = [&] {
        Mgr().Clear();
        SetUpLibraries();
        auto* bird = dynamic_cast<TB_TemplateNode*>(Root(0)->Find(U("Local/Bird.png")));
        ASSERT_TRUE(bird);
        bird->UpdateDataStore(Data("new bird").get());
        Root(0)->DeleteChild(bird);
        Root(0)->AddChild(new TB_ImageFileNode(Root(0), U("Dog.png"), Data("dog").get(), true));
        Root(1)->AddChild(new TB_CatalogNode(Root(1), U("More"), true));
    };
    // Count the operations of a save that succeeds.
    int total = 0;
    {
        TestTempDir scratch;
        FailingOps counting(0);
        change();
        DB_FileOperations::SetCurrent(&counting);
        const bool ok = Save();
        DB_FileOperations::SetCurrent(nullptr);
        ASSERT_TRUE(ok);
        total = counting.count;
        // Put the saved state back.
        for (const auto& [name, bytes] : localBefore)
            WriteFile(LocalDir() + "/" + name, bytes);
        QFile::remove(QString::fromStdString(LocalDir() + "/Dog.png"));
        for (const auto& [name, bytes] : globalBefore)
            WriteFile(DefaultGlobalDir() + "/" + name, bytes);
        ASSERT_EQ(Tree(LocalDir()), localBefore);
        ASSERT_EQ(Tree(DefaultGlobalDir()), globalBefore);
    }
    ASSERT_GT(total, 3);
    for (int failAt = 1; failAt <= total; ++failAt) {
        SCOPED_TRACE(failAt);
        change();
        FailingOps ops(failAt);
        DB_FileOperations::SetCurrent(&ops);
        const bool ok = Save();
        DB_FileOperations::SetCurrent(nullptr);
        if (ok) {
            // A failed flush after the last rename may still count as done;
            // then the libraries are saved, never half.
            EXPECT_EQ(ReadFile(LocalDir() + "/Dog.png"), "dog");
            for (const auto& [name, bytes] : globalBefore)
                WriteFile(DefaultGlobalDir() + "/" + name, bytes);
            for (const auto& [name, bytes] : localBefore)
                WriteFile(LocalDir() + "/" + name, bytes);
            QFile::remove(QString::fromStdString(LocalDir() + "/Dog.png"));
            continue;
        }
        EXPECT_EQ(Tree(LocalDir()), localBefore);
        EXPECT_EQ(Tree(DefaultGlobalDir()), globalBefore);
        // Nothing marked saved.
        EXPECT_TRUE(Root(0)->IsSomethingModified());
        EXPECT_TRUE(Root(1)->IsSomethingModified());
    }
}

TEST_F(LibraryManager, AGlobalsOnlySaveLeavesTheLocalLibraryAlone)
{
    SetUpLibraries();
    Root(1)->AddChild(new TB_CatalogNode(Root(1), U("Shared"), true));
    EXPECT_TRUE(Mgr().AreGlobalsTemplateModified());
    ASSERT_TRUE(Save(true));
    EXPECT_FALSE(Exists(LocalDir() + "/Local.vzc"));
    EXPECT_TRUE(Exists(DefaultGlobalDir() + "/Global.vzc"));
    EXPECT_TRUE(Root(0)->IsSomethingModified());
    EXPECT_FALSE(Mgr().AreGlobalsTemplateModified());
    EXPECT_TRUE(Mgr().IsSomethingModified());
}

// ---- the preferred list ----

TEST_F(LibraryManager, PreferredListInThePreferenceStore)
{
    // Three further libraries: a writable one, a read-only one and an old
    // one whose conversion the user declines.
    const std::string a = tmp.file("A"), b = tmp.file("B"), old = tmp.file("Old");
    WriteLibrary(a, "A.vzc", "A");
    WriteLibrary(b, "B.vzc", "B");
    WriteLibrary(old, "Old.vzc", "Old");
    SetUpLibraries();
    Mgr().OpenGlobalRootNode(F(a + "/A.vzc"), true, false, false);
    TB_CatalogRootNode* readOnly = Mgr().OpenGlobalRootNode(F(b + "/B.vzc"), true, false, true);
    TB_CatalogRootNode* older = Mgr().OpenGlobalRootNode(F(old + "/Old.vzc"), true, false, false);
    ASSERT_TRUE(readOnly && older);
    older->SetStoredVersion(63);
    EXPECT_TRUE(Mgr().IsGlobalTemplateListModified());
    const std::string bBytes = ReadFile(b + "/B.vzc");
    readOnly->SetModif(true);

    messages.messageReply = 2; // declines the conversion
    ASSERT_TRUE(Save());
    EXPECT_EQ(Jq("GlobalTemplateCount"), "2");
    EXPECT_TRUE(HoldsPath(Jq("GlobalTemplatePath1"), a + "/A.vzc"));
    EXPECT_TRUE(HoldsPath(Jq("GlobalTemplatePath2"), b + "/B.vzc"));
    EXPECT_EQ(Jq("GlobalTemplatePath3"), "null");
    EXPECT_EQ(ReadFile(b + "/B.vzc"), bBytes); // never rewritten
    EXPECT_TRUE(Mgr().IsGlobalTemplateListModified()); // the declined one still open

    // The next run opens the listed ones in order.
    Mgr().Clear();
    SetUpLibraries();
    ASSERT_EQ(Mgr().GetRootList().size(), 4u);
    EXPECT_EQ(Root(2)->GetName().utf8(), "A");
    EXPECT_EQ(Root(3)->GetName().utf8(), "B");
    EXPECT_FALSE(Mgr().IsGlobalTemplateListModified());

    // The previous-location mark: that library is left out of the list, and
    // the list keeps reading as changed while it is open.
    Root(2)->m_defaultFolder = true;
    ASSERT_TRUE(Save());
    EXPECT_EQ(Jq("GlobalTemplateCount"), "1");
    EXPECT_TRUE(HoldsPath(Jq("GlobalTemplatePath1"), b + "/B.vzc"));
    EXPECT_TRUE(Mgr().IsGlobalTemplateListModified());

    // A listed file that is gone: one warning, the others open.
    QFile::remove(QString::fromStdString(b + "/B.vzc"));
    Mgr().Clear();
    messages.records.clear();
    EXPECT_EQ(Mgr().LoadPreferedGlobals(), 1);
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].title.utf8(), "Error");
    EXPECT_EQ(messages.records[0].text.utf8(), "Cannot open library");
}

// When the global library location moves, the application marks the
// default library of the former location: saves stop listing it (so the
// next run opens the new location's default library), while a library in a
// folder of its own stays listed.
TEST_F(LibraryManager, TheFormerDefaultGlobalLibraryLeavesTheStoredListWhenTheLocationMoves)
{
    const std::string a = tmp.file("A");
    WriteLibrary(a, "A.vzc", "A");
    SetUpLibraries();
    ASSERT_TRUE(Mgr().OpenGlobalRootNode(F(a + "/A.vzc"), true, false, false));
    ASSERT_TRUE(Save());
    EXPECT_EQ(Jq("GlobalTemplateCount"), "1");
    const std::string before = GlobalLocation();
    const std::string moved = tmp.file("Moved");
    QDir().mkpath(QString::fromStdString(moved));
    SetGlobalLocation(moved);

    // The shell's hook, as the preferences dialog's change calls it (a
    // trailing separator names the same folder).
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    ASSERT_TRUE(factory.templateLibrary && factory.templateLibrary->keepOutOfStoredLocations);
    factory.templateLibrary->keepOutOfStoredLocations(QString::fromStdString(before + "/"));
    EXPECT_TRUE(Root(1)->m_defaultFolder) << "the former default library";
    EXPECT_FALSE(Root(2)->m_defaultFolder);
    ASSERT_TRUE(Save());
    EXPECT_EQ(Jq("GlobalTemplateCount"), "1");
    EXPECT_TRUE(HoldsPath(Jq("GlobalTemplatePath1"), a + "/A.vzc"));

    // A location holding no open library marks nothing.
    Root(1)->m_defaultFolder = false;
    EXPECT_FALSE(TB_Frame::KeepOutOfStoredLocations(QString::fromStdString(tmp.file("Elsewhere"))));
    EXPECT_FALSE(Root(1)->m_defaultFolder);
    EXPECT_FALSE(Root(2)->m_defaultFolder);
}

// ---- opening and closing ----

TEST_F(LibraryManager, OpenNewReloadCloseAndHiddenLibraries)
{
    const std::string a = tmp.file("A"), h = tmp.file("H");
    WriteLibrary(a, "A.vzc", "A");
    WriteLibrary(h, "H.vzc", "H");
    SetUpLibraries();
    EXPECT_EQ(Mgr().OpenGlobalRootNode(F(a + "/Missing.vzc"), true, false, false), nullptr);
    TB_CatalogRootNode* opened = Mgr().OpenGlobalRootNode(F(a + "/A.vzc"), true, false, false);
    TB_CatalogRootNode* hidden = Mgr().OpenGlobalRootNode(F(h + "/H.vzc"), true, true, true);
    ASSERT_TRUE(opened && hidden);
    EXPECT_FALSE(opened->IsLocked());
    EXPECT_TRUE(hidden->IsLocked());
    EXPECT_TRUE(Mgr().IsRootNodeLoaded(F(h + "/H.vzc")));
    EXPECT_FALSE(Mgr().IsTemplateLoaded(F(h + "/H.vzc")));
    EXPECT_TRUE(Mgr().IsTemplateLoaded(F(a + "/Other.vzc")));
    EXPECT_TRUE(Media().GetTemplateNode(hidden->GetId()));

    TB_CatalogRootNode* created = Mgr().NewGlobalRootNode(F(tmp.file("N") + "/N.vzc"), U("Fresh"));
    EXPECT_EQ(created->GetSavePath().utf8(), "N.vzc");
    EXPECT_FALSE(Exists(tmp.file("N") + "/N.vzc"));

    // Reload: a fresh copy from the file, appended; the old ids registered
    // again under the new nodes.
    TB_Node* animals = opened->Find(U("A/Animals"));
    ASSERT_TRUE(animals);
    const UT_Id animalsId = animals->GetId();
    opened->AddChild(new TB_CatalogNode(opened, U("Unsaved"), true));
    TB_CatalogRootNode* reloaded = Mgr().ReloadRootNode(opened);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(Mgr().GetRootList().back(), reloaded);
    EXPECT_FALSE(reloaded->Find(U("A/Unsaved")));
    EXPECT_EQ(Media().GetTemplateNode(animalsId), reloaded->Find(U("A/Animals")));

    // Closing a hidden one leaves the open list alone.
    const auto open = Mgr().GetRootList();
    const UT_Id hiddenId = hidden->GetId();
    EXPECT_TRUE(Mgr().DeleteRootNode(hidden));
    EXPECT_EQ(Mgr().GetRootList(), open);
    EXPECT_TRUE(Mgr().GetHiddenList().empty());
    EXPECT_FALSE(Media().GetTemplateNode(hiddenId));
}

TEST_F(LibraryManager, CatalogNamesRunOnAcrossProjects)
{
    const UT_String first = Mgr().GetNextCatalogName();
    const int n = std::stoi(first.utf8().substr(8));
    EXPECT_EQ(first.utf8(), "Catalog " + std::to_string(n));
    EXPECT_EQ(Mgr().GetNextCatalogName().utf8(), "Catalog " + std::to_string(n + 1));
    // Another project in between.
    Mgr().Clear();
    project = std::make_unique<CAnimationSetObj>();
    CAnimationSetObj::SetOpenProject(project.get());
    SetUpLibraries();
    EXPECT_EQ(Mgr().GetNextCatalogName().utf8(), "Catalog " + std::to_string(n + 2));
}

// ---- recovery ----

TEST_F(LibraryManager, RecoverTable)
{
    struct Case {
        const char* label;
        const char* path;
        bool writeFile;
        bool recovered;
    } cases[] = {
        {"B created under A", "Local/A/B/Bird.png", true, true},
        {"runs of separators", "Local//A///B/Bird.png", true, true},
        {"missing item file", "Local/A/B/Gone.png", false, false},
        {"up and out", "Local/A/../../Secret.png", true, false},
        {"dot", "Local/./A/B/Bird.png", true, false},
        {"no item", "Local", false, false},
    };
    WriteFile(tmp.file("Secret.png"), "secret");
    WriteFile(ProjectDir() + "/Secret.png", "secret");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetUpLibraries();
        Root(0)->AddChild(new TB_CatalogNode(Root(0), U("A"), true));
        if (c.writeFile)
            WriteFile(LocalDir() + "/A/B/Bird.png", "bird");
        TB_Node* node = Mgr().TryRecover(U(c.path), true);
        EXPECT_EQ(node != nullptr, c.recovered);
        auto* a = dynamic_cast<TB_CatalogNode*>(Root(0)->Find(U("Local/A")));
        ASSERT_TRUE(a);
        if (c.recovered) {
            EXPECT_EQ(a->GetChildCount(), 1u);
            EXPECT_EQ(node, Root(0)->Find(U("Local/A/B/Bird.png")));
            EXPECT_EQ(Media().GetTemplateNode(node->GetId()), node);
        } else {
            EXPECT_EQ(a->GetChildCount(), 0u);
        }
        Mgr().Clear();
        QDir(QString::fromStdString(LocalDir())).removeRecursively();
    }
}

} // namespace
