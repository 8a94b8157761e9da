// Project save and Save As on real folders: the save's edge cases, faults
// injected at every file operation, Save As onto every kind of destination.

#include "app/document/DocumentTestSupport.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_File.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_FileIO.h"
#include "document/templates/TB_TemplateNode.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class ProjectSave : public DocumentTest {
protected:
    std::string MainFileOf(const TestDocument& doc) const
    {
        return doc.MainFile().GetFilePath().ToQString().toStdString();
    }
    // Writes the open project's main file as the given file version wrote it.
    static void StoreAsVersion(CAnimationSetObj& project, const std::string& mainFile, int version)
    {
        DB_File file;
        ASSERT_TRUE(file.CreateForOutput(PL_FileSpec(UT_String(QString::fromStdString(mainFile)))));
        {
            CPersistentStore store(&file);
            store.SetFileVersion(version);
            store.SetColorContext(project.GetMainPaletteList(), DB_FileIO::CurrentSceneId());
            DB_FileIO::WriteHeader(store, DB_FileIO::kProjectFile);
            project.Store(store);
        }
        ASSERT_TRUE(file.Close());
    }
    std::unique_ptr<TestDocument> Reopen(const std::string& mainFile)
    {
        CAnimationSetObj::SetOpenProject(nullptr);
        auto doc = std::make_unique<TestDocument>();
        EXPECT_EQ(Open(*doc, mainFile), "") << mainFile;
        return doc;
    }
    std::vector<std::string> ErrorAlerts() const
    {
        std::vector<std::string> out;
        for (const auto& r : messages.records)
            if (r.type == UT_MessageHandler::kError)
                out.push_back(r.text.ToQString().toStdString());
        return out;
    }
};

} // namespace

TEST_F(ProjectSave, OlderVersionsAskBeforeConverting)
{
    // Version 63 files are refused by the loader, so a project never holds
    // that version; 62 asks, 64 does not.
    struct Case {
        int version;
        int answer;          // 1 Yes, 0 No
        bool asked;
        bool written;
    } cases[] = {{62, 0, true, false}, {62, 1, true, true}, {64, 0, false, true}};
    for (const Case& c : cases) {
        const std::string folder = dir.file("V" + std::to_string(c.version) + "-" + std::to_string(c.answer) + ".vzpd");
        std::string main;
        {
            auto doc = SavedProject(folder);
            main = MainFileOf(*doc);
            StoreAsVersion(*doc->GetAnimationSet(), main, c.version);
        }
        auto doc = Reopen(main);
        ASSERT_EQ(doc->GetAnimationSet()->GetLoadedVersion(), c.version);
        Change(*doc);
        const FolderSnapshot before = Snapshot(folder);
        messages.records.clear();
        messages.messageAnswers = {c.answer};
        EXPECT_EQ(doc->DoFileSave(false, false), c.written) << c.version;
        ASSERT_EQ(messages.records.size(), c.asked ? 1u : 0u) << c.version;
        if (c.asked) {
            EXPECT_EQ(messages.records[0].type, UT_MessageHandler::kInformation);
            EXPECT_EQ(messages.records[0].button1.ToQString(), "Yes");
            EXPECT_EQ(messages.records[0].button2.ToQString(), "No");
            EXPECT_NE(messages.Texts()[0].find("Do you want to continue?"), std::string::npos);
        }
        if (!c.written) {
            EXPECT_EQ(Differences(Snapshot(folder), before), "") << "No writes nothing";
            EXPECT_TRUE(doc->IsDocumentDirty());
        } else {
            EXPECT_EQ(ReadBytes(main).substr(DB_FileIO::kSignatureBytes, 3), std::string("64") + '\0');
        }
        // A forced save never asks.
        messages.records.clear();
        EXPECT_TRUE(doc->DoFileSave(false, true));
        EXPECT_TRUE(messages.records.empty());
    }
}

TEST_F(ProjectSave, AFolderWithoutTheExtensionIsRenamedFirst)
{
    for (const std::string name : {"Old", "Old.bak"}) {
        const std::string saved = dir.file(name + "-src.vzpd");
        std::string main;
        {
            auto doc = SavedProject(saved);
            main = MainFileOf(*doc);
        }
        const std::string plain = dir.file(name);
        fs::rename(saved, plain);
        const std::string mainInPlain = plain + "/" + fs::path(main).filename().string();
        auto doc = Reopen(mainInPlain);
        Change(*doc);
        ASSERT_TRUE(doc->DoFileSave(false, false)) << name;
        EXPECT_FALSE(Exists(plain)) << name;
        EXPECT_EQ(doc->ProjectFolder().GetFilePath().ToQString().toStdString(), plain + ".vzpd");
        EXPECT_TRUE(Exists(plain + ".vzpd/" + name + ".vzp") || Exists(MainFileOf(*doc))) << name;
        EXPECT_EQ(recent.value(0).toStdString(), MainFileOf(*doc));
        EXPECT_TRUE(Exists(MainFileOf(*doc)));
    }
}

TEST_F(ProjectSave, AFailedFolderRenameWritesNothing)
{
    const std::string saved = dir.file("Src.vzpd");
    {
        auto doc = SavedProject(saved);
    }
    const std::string plain = dir.file("Plain");
    fs::rename(saved, plain);
    auto doc = Reopen(plain + "/Src.vzp");
    Change(*doc);
    // Something already holds the new name.
    fs::create_directories(plain + ".vzpd/keep");
    const FolderSnapshot before = Snapshot(plain);
    EXPECT_FALSE(doc->DoFileSave(false, false));
    EXPECT_EQ(Differences(Snapshot(plain), before), "");
    EXPECT_TRUE(Exists(plain + ".vzpd/keep"));
    ASSERT_EQ(ErrorAlerts().size(), 1u);
    EXPECT_NE(ErrorAlerts()[0].find("could not be renamed"), std::string::npos) << ErrorAlerts()[0];
    EXPECT_TRUE(doc->IsDocumentDirty());

    // The same through the seam.
    fs::remove_all(plain + ".vzpd");
    FailingOperations ops;
    ops.failAt = 0;
    OperationsSeam seam(&ops);
    messages.records.clear();
    EXPECT_FALSE(doc->DoFileSave(false, false));
    ASSERT_FALSE(ops.log.empty());
    EXPECT_EQ(ops.log[0].rfind("rename ", 0), 0u) << ops.log[0];
    EXPECT_EQ(ops.count, 1) << "nothing written after the refused rename";
    EXPECT_EQ(Differences(Snapshot(plain), before), "");
}

TEST_F(ProjectSave, OtherMainFilesGoOnlyWhenTheSaveCommits)
{
    // A.vzp and B.vzp in a project named B; Walk.old keeps Walk.vzp.
    struct Case {
        const char* projectName;
        const char* stray;
        const char* kept;
    } cases[] = {{"B", "A.vzp", "B.vzp"}, {"Walk.old", "Walk.old.vzp", "Walk.vzp"}};
    for (const Case& c : cases) {
        const std::string folder = dir.file(std::string(c.projectName) + "-case.vzpd");
        auto doc = SavedProject(folder);
        const std::string saved = MainFileOf(*doc);
        doc->GetAnimationSet()->Set_AnimationSet_Name(UT_String(c.projectName));
        fs::copy_file(saved, folder + "/" + c.stray, fs::copy_options::overwrite_existing);
        Change(*doc);
        ASSERT_TRUE(doc->DoFileSave(false, false)) << c.projectName;
        std::vector<std::string> mains;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".vzp")
                mains.push_back(e.path().filename().string());
        EXPECT_EQ(mains, std::vector<std::string>{c.kept}) << c.projectName;
    }
}

TEST_F(ProjectSave, EveryFailingFileOperationLeavesTheProjectAsItWas)
{
    // A save that renames the project (its old main file goes at commit) and
    // changes the main file: count its operations once, then fail each.
    const std::string folder = dir.file("Faults.vzpd");
    std::string oldMain;
    {
        auto doc = SavedProject(folder);
        oldMain = MainFileOf(*doc);
    }
    const FolderSnapshot before = Snapshot(folder);
    auto restore = [&] {
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto& [path, bytes] : before)
            if (path.back() == '/')
                fs::create_directories(folder + "/" + path);
            else
                std::ofstream(folder + "/" + path, std::ios::binary) << bytes;
    };
    auto prepare = [&] {
        auto doc = Reopen(oldMain);
        doc->GetAnimationSet()->Set_AnimationSet_Name(UT_String("Renamed"));
        Change(*doc, 30);
        return doc;
    };
    int total = 0;
    FolderSnapshot after;
    {
        FailingOperations counting;
        OperationsSeam seam(&counting);
        auto doc = prepare();
        ASSERT_TRUE(doc->DoFileSave(false, false));
        total = counting.count;
        after = Snapshot(folder);
    }
    ASSERT_GT(total, 3);
    restore();
    ASSERT_EQ(Differences(Snapshot(folder), before), "");

    for (int n = 0; n < total; ++n) {
        auto doc = prepare();
        FailingOperations failing;
        failing.failAt = n;
        messages.records.clear();
        recent.clear();
        bool saved = false;
        {
            OperationsSeam seam(&failing);
            saved = doc->DoFileSave(false, false);
        }
        const std::string step = failing.log.size() > size_t(n) ? failing.log[n] : "?";
        const FolderSnapshot now = Snapshot(folder);
        if (saved) {
            // Only a clean-up after the commit may fail without failing the save.
            EXPECT_EQ(now.count("Renamed.vzp"), 1u) << step;
            EXPECT_FALSE(doc->IsDocumentDirty()) << step;
            restore();
            continue;
        }
        EXPECT_EQ(Differences(now, before), "") << "failing " << step;
        EXPECT_TRUE(doc->IsDocumentDirty()) << step;
        EXPECT_TRUE(recent.isEmpty()) << step;
        ASSERT_EQ(ErrorAlerts().size(), 1u) << step;
        EXPECT_EQ(ErrorAlerts()[0].rfind("Error while saving the animation set.", 0), 0u) << ErrorAlerts()[0];
        auto reopened = Reopen(oldMain);
        EXPECT_EQ(reopened->GetAnimationSet()->GetFrameRate(), 12) << step;
    }
}

namespace {

// An undoable step that changes nothing but counts as a change.
class StepCommand : public UT_Command {
public:
    UT_Command* Execute() override { return new StepCommand; }
};

} // namespace

// A change recorded as an undo step, then saved: the project is unchanged
// (Save disabled, nothing asked at close); undoing the step changes it again,
// redoing it gives the saved state back.
TEST_F(ProjectSave, ASavedUndoStepLeavesTheProjectUnchanged)
{
    for (const bool saveAs : {false, true}) {
        SCOPED_TRACE(saveAs ? "Save As" : "Save");
        const std::string folder = dir.file(saveAs ? "StepsAs.vzpd" : "Steps.vzpd");
        auto doc = SavedProject(folder);
        UT_UndoRedoManager* undo = doc->GetAnimationSet()->GetUndoRedoManager();
        undo->AddUndo(new StepCommand, UT_String("Step"));
        ASSERT_TRUE(doc->IsDocumentDirty());
        if (saveAs) {
            doc->saveAsChoices.push_back(dir.file("Copy"));
            ASSERT_TRUE(doc->saveAs());
        } else {
            ASSERT_TRUE(doc->DoFileSave(false, false));
        }
        EXPECT_FALSE(doc->IsDocumentDirty());
        messages.records.clear();
        EXPECT_TRUE(doc->CanCloseDocument(true));
        EXPECT_TRUE(messages.records.empty()) << "closing asked";
        undo->Undo();
        EXPECT_TRUE(doc->IsDocumentDirty());
        undo->Redo();
        EXPECT_FALSE(doc->IsDocumentDirty());
    }
}

TEST_F(ProjectSave, ErrorsAreCollectedIntoOneAlertAndTheRecentListGainsTheMainFile)
{
    auto doc = SavedProject(dir.file("Recent.vzpd"));
    Change(*doc);
    ASSERT_TRUE(doc->DoFileSave(false, false));
    EXPECT_EQ(recent, QStringList{QString::fromStdString(dir.file("Recent.vzpd/Recent.vzp"))});
    EXPECT_TRUE(messages.records.empty());

    struct Failing : TB_TemplateMgr {
        void SaveTemplates(bool, bool) override
        {
            SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
            errors->AddErrorMessage(UT_String("The local library path doesn't exist /x"));
            errors->AddErrorMessage(UT_String("Unable to save template Trees."));
        }
    } templates;
    TB_TemplateMgr::SetInstance(&templates);
    Change(*doc, 25);
    recent.clear();
    EXPECT_FALSE(doc->DoFileSave(false, true));
    TB_TemplateMgr::SetInstance(nullptr);
    ASSERT_EQ(ErrorAlerts().size(), 1u);
    const std::string alert = ErrorAlerts()[0];
    EXPECT_NE(alert.find("Error while saving the animation set."), std::string::npos);
    EXPECT_NE(alert.find("The local library path doesn't exist /x"), std::string::npos);
    EXPECT_NE(alert.find("Unable to save template Trees."), std::string::npos);
    EXPECT_TRUE(recent.isEmpty());
    EXPECT_TRUE(doc->IsDocumentDirty());
}

TEST_F(ProjectSave, SaveAsOntoEveryKindOfDestination)
{
    struct Case {
        const char* name;
        const char* setup;   // what is at the destination
        const char* choice;  // relative to the test folder; P is the project
        std::vector<int> answers;
        bool result;
        bool questioned;
        const char* note;    // text of the note, when one
    } cases[] = {
        {"empty folder", "empty", "Dest", {}, true, false, nullptr},
        {"missing parents", "", "a/b/Dest", {}, true, false, nullptr},
        {"non-empty, Yes", "full", "Dest", {1}, true, true, nullptr},
        {"non-empty, No", "full", "Dest", {0}, false, true, "Save As operation cancelled."},
        {"own folder", "", "P", {1}, true, true, nullptr},
        {"own folder with slashes", "", "./x/..//P.vzpd", {1}, true, true, nullptr},
        {"own folder through a link", "link", "Link", {1}, true, true, nullptr},
        {"inside the project", "", "P.vzpd/Scene-001/Inner", {}, false, false, "inside"},
        {"around the project", "", "", {}, false, false, "inside"},
        {"a file in the way", "file", "Dest", {}, false, false, "Could not create destination directory"},
    };
    for (const Case& c : cases) {
        TestTempDir place;
        const std::string root = place.path();
        fs::create_directories(root + "/x");
        std::string projectFolder = root + "/P.vzpd";
        std::string choice = root + "/" + c.choice;
        if (std::string(c.name) == "around the project") {
            projectFolder = root + "/Outer.vzpd/P.vzpd";
            choice = root + "/Outer";
        }
        auto doc = SavedProject(projectFolder);
        // Something of the user's own in the project must survive.
        std::ofstream(projectFolder + "/notes.txt") << "mine";
        const std::string setup = c.setup;
        std::string dest = choice + (fs::path(choice).extension() == ".vzpd" ? "" : ".vzpd");
        if (setup == "empty")
            fs::create_directories(dest);
        if (setup == "full") {
            fs::create_directories(dest + "/old");
            std::ofstream(dest + "/old/file") << "old";
        }
        if (setup == "file")
            std::ofstream(dest) << "in the way";
        if (setup == "link")
            fs::create_directory_symlink(projectFolder, dest);
        const FolderSnapshot projectBefore = Snapshot(projectFolder);
        const FolderSnapshot destBefore = Exists(dest) ? Snapshot(dest) : FolderSnapshot();

        Change(*doc);
        messages.records.clear();
        messages.messageAnswers.assign(c.answers.begin(), c.answers.end());
        doc->saveAsChoices.push_back(choice);
        EXPECT_EQ(doc->saveAs(), c.result) << c.name;

        const bool question = !messages.records.empty() && messages.records[0].type == UT_MessageHandler::kWarning &&
                              messages.Texts()[0].find("already exists") != std::string::npos;
        EXPECT_EQ(question, c.questioned) << c.name;
        if (c.note) {
            bool found = false;
            for (const std::string& t : messages.Texts())
                found = found || t.find(c.note) != std::string::npos;
            EXPECT_TRUE(found) << c.name;
        }
        EXPECT_TRUE(Exists(projectFolder + "/notes.txt")) << c.name << ": the project lost a file";
        // Nothing is left beside the destination under a temporary name.
        for (const auto& e : fs::directory_iterator(fs::path(dest).parent_path()))
            EXPECT_EQ(e.path().filename().string().find(".saving"), std::string::npos) << c.name;
        if (!c.result) {
            EXPECT_EQ(Differences(Snapshot(projectFolder), projectBefore), "") << c.name;
            if (setup != "link")
                EXPECT_EQ(Differences(Exists(dest) ? Snapshot(dest) : FolderSnapshot(), destBefore), "") << c.name;
            EXPECT_TRUE(doc->IsDocumentDirty()) << c.name;
            continue;
        }
        EXPECT_FALSE(doc->IsDocumentDirty()) << c.name;
        const std::string name = std::string(c.name).rfind("own folder", 0) == 0 ? "P" : "Dest";
        EXPECT_EQ(doc->GetAnimationSet()->Get_AnimationSet_Name().ToQString().toStdString(), name) << c.name;
        EXPECT_TRUE(Exists(dest + "/" + name + ".vzp")) << c.name;
        if (name == "Dest") {
            EXPECT_EQ(doc->ProjectFolder().GetFilePath().ToQString().toStdString(), dest);
            EXPECT_FALSE(Exists(dest + "/old")) << c.name << ": the replaced content is gone";
            EXPECT_TRUE(Exists(dest + "/notes.txt")) << c.name << ": the project's files were copied";
            EXPECT_FALSE(Exists(dest + "/P.vzp")) << c.name << ": the copied old main file is deleted";
            EXPECT_EQ(Differences(Snapshot(projectFolder), projectBefore), "") << c.name << ": the old project is untouched";
        }
    }
}

TEST_F(ProjectSave, AFailingSaveAsKeepsTheOldFolderAndReportsFailure)
{
    const std::string folder = dir.file("Copied.vzpd");
    const std::string dest = dir.file("Dest.vzpd");
    {
        auto doc = SavedProject(folder);
    }
    auto makeDest = [&] {
        fs::remove_all(dest);
        fs::create_directories(dest + "/old");
        std::ofstream(dest + "/old/file") << "old";
    };
    makeDest();
    const FolderSnapshot projectBefore = Snapshot(folder);
    const FolderSnapshot destBefore = Snapshot(dest);
    // Fail every operation in turn: the copies, the flush, the save's own
    // steps and the final renames.
    int failures = 0;
    for (int n = 0;; ++n) {
        ASSERT_LT(n, 500);
        auto doc = Reopen(folder + "/Copied.vzp");
        Change(*doc);
        FailingOperations failing;
        failing.failAt = n;
        messages.records.clear();
        messages.messageAnswers = {1};
        doc->saveAsChoices.push_back(dir.file("Dest"));
        bool result = false;
        {
            OperationsSeam seam(&failing);
            result = doc->saveAs();
        }
        if (failing.count <= n) {
            EXPECT_TRUE(result) << "nothing failed";
            break;
        }
        const std::string step = failing.log[n];
        EXPECT_EQ(Differences(Snapshot(folder), projectBefore), "") << step;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const std::string name = e.path().filename().string();
            if (result && step.rfind("delete ", 0) == 0 && name.find(".replaced-") != std::string::npos) {
                fs::remove_all(e.path()); // the replaced folder whose deletion failed
                continue;
            }
            EXPECT_EQ(name.rfind(".Dest.", 0), std::string::npos) << step << " left " << e.path();
        }
        if (result) {
            // Only a clean-up may fail without failing Save As: the copy is whole.
            EXPECT_TRUE(Exists(dest + "/Dest.vzp")) << step;
            EXPECT_FALSE(Exists(dest + "/old")) << step;
            EXPECT_FALSE(doc->IsDocumentDirty()) << step;
            makeDest();
            continue;
        }
        ++failures;
        EXPECT_EQ(doc->ProjectFolder().GetFilePath().ToQString().toStdString(), folder) << step;
        EXPECT_EQ(doc->GetAnimationSet()->Get_AnimationSet_Name().ToQString(), "Copied") << step;
        EXPECT_EQ(doc->GetAnimationSet()->GetRootDirectory().GetFilePath().ToQString().toStdString(), folder) << step;
        EXPECT_TRUE(doc->IsDocumentDirty()) << step;
        EXPECT_EQ(Differences(Snapshot(dest), destBefore), "") << step;
        EXPECT_FALSE(messages.records.size() < 2) << step << ": the failure is reported";
    }
    EXPECT_GT(failures, 5);
}

TEST_F(ProjectSave, ASaveAsCopyDiffersOnlyInTheMainFileName)
{
    const std::string folder = dir.file("Orig.vzpd");
    auto doc = SavedProject(folder);
    fs::create_directories(folder + "/Sound");
    std::ofstream(folder + "/Sound/take.wav") << "RIFF....";
    doc->saveAsChoices.push_back(dir.file("Copy"));
    ASSERT_TRUE(doc->saveAs());
    fs::rename(dir.file("Copy.vzpd/Copy.vzp"), dir.file("Copy.vzpd/Orig.vzp"));
    EXPECT_EQ(RunTool({"/usr/bin/diff", "-r", folder, dir.file("Copy.vzpd")}), 0);
}

TEST_F(ProjectSave, RoundTripGivesAByteIdenticalMainFile)
{
    // New project, Save As, a forced save in place: the same bytes.
    std::string first;
    {
        auto doc = NewDocument();
        doc->saveAsChoices.push_back(dir.file("Round"));
        // What the save told the user names the step that refused.
        ASSERT_TRUE(doc->saveAs()) << ::testing::PrintToString(messages.Texts());
        first = ReadBytes(dir.file("Round.vzpd/Round.vzp"));
        ASSERT_TRUE(doc->DoFileSave(false, true));
        EXPECT_EQ(ReadBytes(dir.file("Round.vzpd/Round.vzp")) == first, true);
    }
    ASSERT_FALSE(first.empty());
    // Reopened and stored again, twice: the bytes stand.
    std::string second;
    {
        auto doc = Reopen(dir.file("Round.vzpd/Round.vzp"));
        ASSERT_TRUE(doc->DoFileSave(false, true));
        second = ReadBytes(dir.file("Round.vzpd/Round.vzp"));
    }
    auto doc = Reopen(dir.file("Round.vzpd/Round.vzp"));
    ASSERT_TRUE(doc->DoFileSave(false, true));
    EXPECT_EQ(ReadBytes(dir.file("Round.vzpd/Round.vzp")) == second, true);
    EXPECT_EQ(second.size(), first.size());
}

TEST_F(ProjectSave, ANewOrConvertedProjectSavesThroughSaveAs)
{
    auto doc = NewDocument();
    Change(*doc);
    EXPECT_TRUE(doc->save()) << "save always answers true";
    EXPECT_EQ(doc->saveAsAsked, 1) << "no folder: Save As";
    EXPECT_TRUE(doc->IsDocumentDirty());

    // A converted project: the note once, then the dialog; the unpacked files
    // are copied and the old main file among them deleted.
    const std::string src = dir.file("Src.vzpd");
    {
        auto saved = SavedProject(src);
    }
    fs::rename(src + "/Src.vzp", src + "/Foo.rvp");
    ASSERT_EQ(RunTool({"/usr/bin/zip", "-q", "-r", dir.file("Foo.rvp"), "."}, src), 0);
    TestDocument converted;
    ASSERT_EQ(Open(converted, dir.file("Foo.rvp")), "");
    ASSERT_TRUE(converted.IsConverted());
    messages.records.clear();
    converted.saveAsChoices.push_back(dir.file("Converted"));
    EXPECT_TRUE(converted.save());
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].type, UT_MessageHandler::kInformation);
    EXPECT_NE(messages.Texts()[0].find("The original file will remain unchanged."), std::string::npos);
    EXPECT_FALSE(converted.IsConverted());
    EXPECT_TRUE(Exists(dir.file("Converted.vzpd/Converted.vzp")));
    EXPECT_FALSE(Exists(dir.file("Converted.vzpd/Foo.vzp")));
    EXPECT_EQ(converted.ProjectFolder().GetFilePath().ToQString().toStdString(), dir.file("Converted.vzpd"));
}
