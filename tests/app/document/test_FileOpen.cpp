// Opening a project as the working document: which file a path opens, what a
// failed open leaves behind (no document, the entry out of the recent list,
// the start page asked for once the event loop turns), and a refused close.
#include "app/commands/VZS_FileOpen.h"
#include "app/commands/VZS_RecentFileList.h"
#include "app/document/DocumentTestSupport.h"
#include "core/settings/PR_Preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// Each test saves real projects in the test folder and opens them through VZS_FileOpen, with a
// recent list that belongs to the test. The hooks set in SetUp write what the open triggers into
// calls, so a test can tell a new document's views from a request for the start page. Tests clear
// calls after their own preparation and before the open they check.
class FileOpen : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        VZS_ComponentFactory::DocumentViews views;
        views.onNewDocument = [this] { calls << "views new"; };
        VZS_ComponentFactory::Instance().documentViews = views;
        VZS_ComponentFactory::DocumentCommands commands;
        // Only the slot name is recorded, so the expected entry is the bare
        // "OnOpenProjectWizard()".
        commands.run = [this](const QString& slot, const QString&) { calls << slot; };
        VZS_ComponentFactory::Instance().documentCommands = commands;
        list = std::make_unique<VZS_RecentFileList>(UT_String("Test Recent"), UT_String("File%d"), 10u, nullptr);
    }
    void TearDown() override
    {
        VZSWorkingDocument::Set(nullptr);
        list.reset();
        // The list is stored under its own preference name, and removing that here keeps entries
        // from reaching the next test.
        PR_Preferences::DeleteUserPref(UT_String("Test Recent"));
        DocumentTest::TearDown();
    }
    QStringList calls;
    std::unique_ptr<VZS_RecentFileList> list;
};

TEST_F(FileOpen, PathsAreResolvedToTheMainFile)
{
    PL_FileSpec main;
    {
        auto doc = SavedProject(dir.file("Walk"));
        main = doc->MainFile();
    }
    // Drops whatever saving the project recorded, so the later check sees the open alone.
    calls.clear();
    ASSERT_TRUE(main.IsFile());
    PL_FileSpec folder(main);
    folder.Up();
    ASSERT_EQ(folder.GetExtension(), UT_String("vzpd"));

    // The folder holding Walk.vzp, then the same folder after the main file
    // was renamed by hand.
    ASSERT_TRUE(VZS_FileOpen(folder, nullptr, list.get()));
    ASSERT_NE(VZSWorkingDocument::Get(), nullptr);
    EXPECT_EQ(VZSWorkingDocument::Get()->MainFile(), main);
    EXPECT_EQ(list->GetFileSpec(0), main);
    EXPECT_EQ(calls, QStringList{"views new"});
    // Lets the first document go, so the next non-null Get() can only come from the second open.
    VZSWorkingDocument::Set(nullptr);

    // Built separately from main, so the expected path does not depend on what Rename does to the
    // object it is called on.
    PL_FileSpec old(folder);
    ASSERT_EQ(old.Add(UT_String("Old.vzp")), 0);
    ASSERT_EQ(main.Rename(UT_String("Old.vzp")), 0);
    ASSERT_TRUE(VZS_FileOpen(folder, nullptr, list.get()));
    ASSERT_NE(VZSWorkingDocument::Get(), nullptr);
    EXPECT_EQ(list->GetFileSpec(0), old);
    EXPECT_TRUE(messages.records.empty());
}

TEST_F(FileOpen, AFailedOpenLeavesNoDocumentAndBringsTheStartPageBack)
{
    QDir().mkpath(QString::fromStdString(dir.file("Plain")));
    // An empty file is enough: the folder and a .vzp of the same name exist, yet the open must
    // still refuse it. The temporary QFile closes at the end of the statement.
    QFile(QString::fromStdString(dir.file("Plain/Plain.vzp"))).open(QIODevice::WriteOnly);
    // A project folder whose main file is gone, still in the recent list.
    QDir().mkpath(QString::fromStdString(dir.file("Gone.vzpd")));
    QFile(QString::fromStdString(dir.file("Gone.vzpd/notes.txt"))).open(QIODevice::WriteOnly);
    // The entry is the folder, not a main file, because a failed open removes the path it was
    // given.
    list->Add(PL_FileSpec(UT_String(dir.file("Gone.vzpd"))));
    ASSERT_EQ(list->GetSize(), 1u);

    const struct {
        const char* given;
        const char* says;
    } rows[] = {{"Plain", "is not a Vorl Zask Studio project"},
                {"Gone.vzpd", "could not be found"},
                {"Missing.vzpd", "could not be found"}};
    for (const auto& [given, says] : rows) {
        SCOPED_TRACE(given);
        calls.clear();
        messages.records.clear();
        EXPECT_FALSE(VZS_FileOpen(PL_FileSpec(UT_String(dir.file(given))), nullptr, list.get()));
        EXPECT_EQ(VZSWorkingDocument::Get(), nullptr);
        ASSERT_EQ(messages.Texts().size(), 1u);
        EXPECT_NE(messages.Texts()[0].find(says), std::string::npos) << messages.Texts()[0];
        EXPECT_TRUE(calls.isEmpty()) << "the start page waits for the event loop";
        // Delivers the queued start page request, which must not run inside VZS_FileOpen itself.
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, QStringList{"OnOpenProjectWizard()"});
    }
    EXPECT_EQ(list->GetSize(), 0u) << "the entry as passed in left the list";
}

TEST_F(FileOpen, ARefusedCloseKeepsTheOpenDocument)
{
    auto doc = SavedProject(dir.file("Keep"));
    const PL_FileSpec main = doc->MainFile();
    calls.clear();
    VZSWorkingDocument::Set(doc.release());
    VZSDocument* open = VZSWorkingDocument::Get();
    // The callback answers the question whether the open document may close; false ends the open
    // before the list or the views change.
    EXPECT_FALSE(VZS_FileOpen(main, [] { return false; }, list.get()));
    EXPECT_EQ(VZSWorkingDocument::Get(), open);
    EXPECT_EQ(list->GetSize(), 0u);
    EXPECT_TRUE(calls.isEmpty());
}

} // namespace
