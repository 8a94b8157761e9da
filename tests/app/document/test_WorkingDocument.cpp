// The working document: opening native projects and sibling-product
// archives, the close question, undo and redo.

#include "app/document/DocumentTestSupport.h"

#include "core/cache/UT_UnzipMgr.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/store/DB_Exception.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/templates/TB_TemplateNode.h"
#include "gui/commands/GUT_CmdUI.h"

#include <QMetaMethod>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Checks the document class through the files it leaves on disk, the messages it reports and its
// reactions to scripted answers. The fixture's helpers build a project folder or an archive, a
// test document opens or closes it, and the recording message handler keeps what a user would have
// been shown. Templates, factory hooks and the open project pointer s_pAS are shared by the whole
// process, so tests put their own objects in place and look at what the document did to them. A
// replacement template manager is declared before the guard that installs it, so it is uninstalled
// before it dies.
class WorkingDocument : public DocumentTest {
protected:
    // A native project folder "<name>.vzpd" in the test folder, saved once.
    std::string SavedFolder(const std::string& name)
    {
        const std::string folder = dir.file(name + ".vzpd");
        // The document is destroyed on return, so the caller opens a project that exists on disk
        // alone.
        auto doc = SavedProject(folder);
        return folder;
    }
    // A sibling-product archive made from a saved project: the main file
    // renamed to each of names (the first newest), zipped from inside.
    std::string Archive(const std::string& archiveName, const std::vector<std::string>& names)
    {
        // The source folder has a fixed name and is removed at the end, which lets one test call
        // this again for a second archive.
        const std::string folder = SavedFolder("Source");
        const std::string main = folder + "/" + fs::path(archiveName).stem().string() + ".vzp";
        fs::rename(folder + "/Source.vzp", folder + "/" + names.front());
        // A fresh copy would be at least as new as its source, so each copy is set back one day
        // more than the one before: with three names the second is 24 hours older than the first
        // and the third 48.
        int age = 0;
        for (size_t i = 1; i < names.size(); ++i) {
            fs::copy_file(folder + "/" + names.front(), folder + "/" + names[i]);
            fs::last_write_time(folder + "/" + names[i],
                                fs::last_write_time(folder + "/" + names.front()) - std::chrono::hours(24 * ++age));
        }
        (void)main;
        const std::string archive = dir.file(archiveName);
        // Zipping "." from within the folder puts the project's files at the root of the archive,
        // with no Source.vzpd level above them.
        EXPECT_EQ(RunTool({"/usr/bin/zip", "-q", "-r", archive, "."}, folder), 0);
        fs::remove_all(folder);
        return archive;
    }
};

// Takes the template manager's place and turns the calls that act into text, with each bool as 0
// or 1: SaveTemplates(true, true) becomes "save 1 1". The two queries leave no entry; they answer
// from the flags, which a test sets to pretend that the library has changes.
struct RecordingTemplates : TB_TemplateMgr {
    QStringList calls;
    bool globalsModified = false;
    bool anyModified = false;
    void SetRootNode(const UT_String& name, bool local) override
    {
        calls << QStringLiteral("root %1 %2").arg(name.ToQString()).arg(local);
    }
    int LoadPreferedGlobals() override
    {
        calls << "preferred globals";
        return 0;
    }
    void SaveTemplates(bool globalsOnly, bool ask) override
    {
        calls << QStringLiteral("save %1 %2").arg(globalsOnly).arg(ask);
    }
    bool AreGlobalsTemplateModified() const override { return globalsModified; }
    bool IsSomethingModified() const override { return anyModified; }
    void SaveWasSuccessfull(bool globalsOnly) override { calls << QStringLiteral("saved %1").arg(globalsOnly); }
    void Clear() override { calls << "clear"; }
};

// Installs a manager for one scope. The destructor sets null, not the manager that was there
// before, so two of these must not be nested.
struct TemplatesInstalled {
    explicit TemplatesInstalled(TB_TemplateMgr* m) { TB_TemplateMgr::SetInstance(m); }
    ~TemplatesInstalled() { TB_TemplateMgr::SetInstance(nullptr); }
};

// A command that records an inverse of itself, or throws.
struct LabelledCommand : UT_Command {
    bool throwOnExecute = false;
    int* runs = nullptr;
    UT_Command* Execute() override
    {
        // Throws before counting, so a refused run leaves the counter as it was.
        if (throwOnExecute)
            throw std::runtime_error("the tool library refused");
        if (runs)
            ++*runs;
        // The inverse shares the counter but not throwOnExecute, so undo and redo of a working
        // command keep counting and do not throw.
        auto* inverse = new LabelledCommand;
        inverse->runs = runs;
        return inverse;
    }
};

} // namespace

TEST_F(WorkingDocument, TheRoutedSlotsAreDeclaredInOrder)
{
    const QMetaObject& base = TUI_DocumentInterface::staticMetaObject;
    QStringList names;
    // Starting at methodOffset leaves out what the base classes declare. The loop reads the
    // signatures from the meta-object, so renaming, reordering or adding a slot, or changing a
    // parameter type, fails the comparison.
    for (int i = base.methodOffset(); i < base.methodCount(); ++i)
        names << QString::fromLatin1(base.method(i).methodSignature());
    EXPECT_EQ(names, (QStringList{"save()", "updateSave(GUT_CmdUI*)", "saveAs()", "undo()", "updateUndo(GUT_CmdUI*)",
                                  "redo()", "updateRedo(GUT_CmdUI*)", "ItIsConsumerProductProjectFile(PL_FileSpec)"}));
    // The extension is compared without regard to case, and it has to be an extension: "/a/rvp"
    // has the letters but no dot. The digit counts too, as .Dol2 is accepted and .dol4 is not.
    struct Case {
        const char* path;
        bool consumer;
    } cases[] = {{"/a/Foo.RVP", true}, {"/a/b.kvp", true}, {"/a/c.Dol2", true}, {"/a/d.dol4", false},
                 {"/a/e.vzp", false}, {"/a/rvp", false}};
    for (const Case& c : cases)
        EXPECT_EQ(TUI_DocumentInterface::ItIsConsumerProductProjectFile(PL_FileSpec(UT_String(c.path))), c.consumer)
            << c.path;
}

TEST_F(WorkingDocument, ANewProjectIsUntitledWithoutFolderAndSetsUpTheLibraries)
{
    RecordingTemplates templates;
    TemplatesInstalled installed(&templates);
    int newDocuments = 0;
    // The first hook counts new documents; the second is left empty.
    VZS_ComponentFactory::Instance().documentViews = VZS_ComponentFactory::DocumentViews{[&] { ++newDocuments; }, {}};
    {
        // The inner block ends the document's life before the last two checks, which look at what
        // its destruction leaves behind.
        auto doc = NewDocument();
        EXPECT_EQ(doc->GetAnimationSet()->Get_AnimationSet_Name().ToQString(), "Untitled");
        EXPECT_EQ(CAnimationSetObj::s_pAS, doc->GetAnimationSet());
        EXPECT_FALSE(doc->ProjectFolder().IsValid());
        EXPECT_FALSE(doc->IsDocumentDirty());
        EXPECT_NE(doc->GetSPOSettingMgr(), nullptr);
        EXPECT_EQ(newDocuments, 1);
    }
    EXPECT_EQ(CAnimationSetObj::s_pAS, nullptr);
    // The local root is set before the global one, and the preferred globals load after both.
    // "clear" comes last, when the document is destroyed.
    EXPECT_EQ(templates.calls, (QStringList{"root Local 1", "root Global 0", "preferred globals", "clear"}));
}

TEST_F(WorkingDocument, OpensANativeProjectWithoutUndoHistory)
{
    const std::string folder = SavedFolder("Walk");
    TestDocument doc;
    // Open returns the error text, so an empty string means success.
    ASSERT_EQ(Open(doc, folder + "/Walk.vzp"), "");
    EXPECT_EQ(doc.GetAnimationSet()->Get_AnimationSet_Name().ToQString(), "Walk");
    EXPECT_EQ(doc.ProjectFolder().GetFilePath().ToQString().toStdString(), folder);
    EXPECT_FALSE(doc.IsConverted());
    EXPECT_FALSE(doc.IsDocumentDirty());
    // An entry left over from loading would let the user undo part of the opening itself.
    EXPECT_TRUE(doc.GetAnimationSet()->GetUndoRedoManager()->IsUndoListEmpty());
    EXPECT_TRUE(messages.records.empty());
}

// A missing file is not found; a folder that is no project is said to be
// no project. Both name the path as passed.
TEST_F(WorkingDocument, AMissingFileOrAFolderIsReportedWithThePathAsPassed)
{
    const std::string folder = SavedFolder("Walk");
    // The "/./" makes the path differ from its normalised form, so a message built from a tidied
    // path would not match.
    const std::string missing = dir.file("Gone.vzpd") + "/./Gone.vzp";
    const std::string notFound = " could not be found.\nThis file may have been moved, renamed or deleted.";
    // "nowhere" lacks the project ending as well, yet it must get the not found text: whether the
    // path exists is settled before what kind of folder it is.
    const struct {
        std::string path, message;
    } rows[] = {
        {missing, missing + notFound},
        {dir.file("nowhere"), dir.file("nowhere") + notFound},
        {dir.path(), "The folder " + dir.path() +
                         " is not a Vorl Zask Studio project.\nA project is a folder whose name ends in \".vzpd\", "
                         "holding its project file."},
    };
    for (const auto& r : rows) {
        messages.records.clear();
        TestDocument doc;
        EXPECT_EQ(Open(doc, r.path), "cannot open file") << r.path;
        ASSERT_EQ(messages.records.size(), 1u) << r.path;
        EXPECT_EQ(messages.records[0].type, UT_MessageHandler::kError);
        EXPECT_EQ(messages.Texts()[0], r.message);
    }
}

TEST_F(WorkingDocument, SiblingArchivesAreUnpackedAfreshKeepingTheNewestFile)
{
    for (const std::string& archiveName : {std::string("Foo.RVP"), std::string("Comic.kvp")}) {
        const std::string ext = fs::path(archiveName).extension().string();
        // Both inner files carry the archive's own extension, so the choice between them rests on
        // their times, not on their kind.
        const std::string archive = Archive(archiveName, {"Newest" + ext, "Older" + ext});
        std::string firstRoot;
        // The same archive is opened twice, with the first document already destroyed, to show
        // that the second opening does not take over the folder of the first.
        for (int round = 0; round < 2; ++round) {
            TestDocument doc;
            ASSERT_EQ(Open(doc, archive), "") << archiveName;
            const std::string root = doc.GetAnimationSet()->GetRootDirectory().GetFilePath().ToQString().toStdString();
            EXPECT_TRUE(doc.IsConverted());
            EXPECT_FALSE(doc.ProjectFolder().IsValid()) << "no folder until Save As";
            // The project is named after the kept file, not the archive: Foo.RVP opens as
            // "Newest".
            EXPECT_EQ(doc.GetAnimationSet()->Get_AnimationSet_Name().ToQString(), "Newest");
            EXPECT_NE(root.find("/UnzipCache/"), std::string::npos) << root;
            EXPECT_TRUE(Exists(root + "/Newest.vzp"));
            EXPECT_FALSE(Exists(root + "/Older" + ext)) << "the other files of the extension are deleted";
            EXPECT_FALSE(Exists(root + "/Newest" + ext)) << "the kept file became the main file";
            // Both kinds are converted, but only .kvp counts as a sibling product project; the
            // Foo.RVP pass expects false here.
            EXPECT_EQ(doc.GetAnimationSet()->IsSiblingProductProject(), ext == ".kvp");
            if (round == 0)
                firstRoot = root;
            else
                EXPECT_NE(root, firstRoot) << "unpacked afresh into a new folder";
        }
    }
}

TEST_F(WorkingDocument, EmptyAndHostileArchivesAreRefusedWithoutWritingOutsideTheCache)
{
    // Shared by all the cases as the place where nothing may appear.
    const std::string outside = dir.file("outside");
    fs::create_directories(outside);
    const std::string script = dir.file("make.py");
    // The arguments are the kind, the archive to write, the outside folder and the entry limit,
    // which "count" exceeds by one. "dotdot" climbs towards the root and then descends the full
    // path of outside, so an unpacker that followed it would write there. "size" overwrites the
    // stated unpacked size in both the central and the local headers, so whichever one a reader
    // consults gives the huge figure, though each entry really holds 1024 bytes.
    std::ofstream(script) << R"(import sys, zipfile, struct
kind, path, outside = sys.argv[1], sys.argv[2], sys.argv[3]
if kind == 'empty':
    zipfile.ZipFile(path, 'w').close()
elif kind == 'dotdot':
    with zipfile.ZipFile(path, 'w') as z:
        z.writestr('A.rvp', 'x')
        z.writestr('../../../../../../../../..' + outside + '/evil.txt', 'pwned')
elif kind == 'absolute':
    with zipfile.ZipFile(path, 'w') as z:
        z.writestr('A.rvp', 'x')
        z.writestr(outside + '/evil.txt', 'pwned')
elif kind == 'count':
    with zipfile.ZipFile(path, 'w') as z:
        for i in range(int(sys.argv[4]) + 1):
            z.writestr('f%d' % i, '')
elif kind == 'size':
    # Small entries declaring 4 GiB each once unpacked: 12 GiB in all.
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name in ('A.rvp', 'B.bin', 'C.bin'):
            z.writestr(name, b'\0' * 1024)
    data = bytearray(open(path, 'rb').read())
    for sig, offset in ((b'PK\x01\x02', 24), (b'PK\x03\x04', 22)):
        at = data.find(sig)
        while at >= 0:
            struct.pack_into('<I', data, at + offset, 0xFFFFFFF0)
            at = data.find(sig, at + 4)
    open(path, 'wb').write(data)
)";
    // A link in the archive, made by Info-ZIP zip keeping links as links.
    const std::string linkFolder = dir.file("links");
    fs::create_directories(linkFolder);
    std::ofstream(linkFolder + "/A.rvp") << "x";
    fs::create_symlink(outside, linkFolder + "/escape");
    // The file name has to be the kind plus ".rvp", because the loop below builds the path that
    // way and does not run the script for this case.
    ASSERT_EQ(RunTool({"/usr/bin/zip", "-q", "-y", "-r", dir.file("link.rvp"), "."}, linkFolder), 0);

    struct Case {
        const char* kind;
        // Null marks the archive that breaks no rule but holds nothing; it expects the plain
        // "Cannot open file!" in place of the refusal text.
        const char* expected;
    } cases[] = {{"empty", nullptr},
                 {"dotdot", "invalid consumer application project"},
                 {"absolute", "invalid consumer application project"},
                 {"count", "invalid consumer application project"},
                 {"size", "invalid consumer application project"},
                 {"link", "invalid consumer application project"}};
    for (const Case& c : cases) {
        const std::string archive = dir.file(std::string(c.kind) + ".rvp");
        // The limit is passed from the constant, so the "count" case still goes one over it when
        // the limit changes.
        if (std::string(c.kind) != "link")
            ASSERT_EQ(RunTool({"python3", script, c.kind, archive, outside,
                           std::to_string(UT_ZipUnzipUtils::kMaxEntries)}),
                      0)
                << c.kind;
        messages.records.clear();
        TestDocument doc;
        const std::string error = Open(doc, archive);
        if (c.expected)
            EXPECT_EQ(error, c.expected) << c.kind;
        else
            EXPECT_EQ(error, "Cannot open file!") << c.kind;
        EXPECT_TRUE(messages.records.empty()) << c.kind << ": fails silently";
        EXPECT_FALSE(Exists(outside + "/evil.txt")) << c.kind;
        // Wider than the check for evil.txt: a file of any name, also one written through the
        // link, would show here.
        EXPECT_TRUE(fs::is_empty(outside)) << c.kind;
    }
}

TEST_F(WorkingDocument, UndoAndRedoTextsAndFailingCommands)
{
    auto doc = NewDocument();
    UT_UndoRedoManager* undo = doc->GetAnimationSet()->GetUndoRedoManager();
    GUT_CmdUI undoItem, redoItem;
    // Starts out enabled so that the disabled state checked below can only come from updateUndo.
    undoItem.SetEnabled(true);
    doc->updateUndo(&undoItem);
    doc->updateRedo(&redoItem);
    EXPECT_EQ(undoItem.GetText().ToQString(), "&Undo");
    EXPECT_FALSE(undoItem.IsEnabled());
    EXPECT_EQ(redoItem.GetText().ToQString(), "&Redo");
    EXPECT_FALSE(redoItem.IsEnabled());

    int runs = 0;
    LabelledCommand command;
    command.runs = &runs;
    // Runs the command once, and what lands on the undo list is the inverse it returned. The
    // counter is 1 here, 2 when undo executes that inverse, and 3 when redo executes the inverse
    // of the inverse.
    ASSERT_TRUE(undo->ExecuteCommand(&command, UT_String("Paint")));
    doc->updateUndo(&undoItem);
    EXPECT_EQ(undoItem.GetText().ToQString(), "&Undo Paint");
    EXPECT_TRUE(undoItem.IsEnabled());
    EXPECT_TRUE(doc->IsDocumentDirty());
    doc->undo();
    EXPECT_EQ(runs, 2);
    doc->updateRedo(&redoItem);
    EXPECT_EQ(redoItem.GetText().ToQString(), "&Redo Paint");
    EXPECT_TRUE(redoItem.IsEnabled());
    doc->redo();
    EXPECT_EQ(runs, 3);

    // A step whose command throws is reported, never thrown on.
    auto* failing = new LabelledCommand;
    failing->throwOnExecute = true;
    // Put on the list without being executed, so it throws for the first time inside undo(). It
    // lies above "Paint" and is therefore the step that gets undone.
    undo->AddUndo(failing, UT_String("Fill"));
    EXPECT_NO_THROW(doc->undo());
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].type, UT_MessageHandler::kError);
    EXPECT_EQ(messages.Texts()[0], "the tool library refused");
}

TEST_F(WorkingDocument, TheCloseQuestion)
{
    struct Case {
        const char* name;
        bool dirty;
        bool globals;
        // 0 cancels, 1 saves and 2 goes on without saving. In {2, 0} the project's changes are
        // given up first, and the Cancel to the library's question still stops the close.
        std::vector<int> answers;  // to the save questions, in order
        bool expected;
        int questions;
        const char* saved;         // "project", "globals" or ""
    } cases[] = {
        {"clean", false, false, {}, true, 0, ""},
        {"cancel", true, false, {0}, false, 1, ""},
        {"don't save", true, false, {2}, true, 1, ""},
        {"save", true, false, {1}, true, 1, "project"},
        {"don't save, globals cancel", true, true, {2, 0}, false, 2, ""},
        {"don't save, globals save", true, true, {2, 1}, true, 2, "globals"},
        {"don't save, globals don't", true, true, {2, 2}, true, 2, ""},
        {"clean, globals changed: the library's question alone", false, true, {2}, true, 1, ""},
        {"clean, globals changed, saved", false, true, {1}, true, 1, "globals"},
    };
    for (const Case& c : cases) {
        RecordingTemplates templates;
        templates.globalsModified = c.globals;
        templates.anyModified = c.globals;
        TemplatesInstalled installed(&templates);
        // The row's index keeps the folders apart: the first row uses Close-0.vzpd with the main
        // file Close-0.vzp.
        const std::string folder = dir.file(std::string("Close-") + std::to_string(&c - cases) + ".vzpd");
        auto doc = SavedProject(folder);
        // Read before the change is made, so a difference after closing means that the project was
        // written.
        const std::string before = ReadBytes(folder + "/" + fs::path(folder).stem().string() + ".vzp");
        if (c.dirty)
            Change(*doc);
        messages.saveAnswers.assign(c.answers.begin(), c.answers.end());
        // Setting up the project may have called the templates too; from here the list holds what
        // closing does.
        templates.calls.clear();
        EXPECT_EQ(doc->CanCloseDocument(true), c.expected) << c.name;
        size_t asked = 0;
        // The project's question names it and adds nothing; the library's
        // names no project and is a question of its own.
        for (const auto& r : messages.records)
            if (r.kind == UT_RecordingMessageHandler::Kind::AskSaveChange) {
                ++asked;
                EXPECT_TRUE(r.quitting);
                // When the library has changes its question is the last one: the second of two for
                // a changed project, the first and only one for a clean project.
                const bool library = c.globals && asked == size_t(c.questions);
                EXPECT_EQ(r.text.ToQString(),
                          library ? "Do you want to save the changes you made in the global library before quitting?"
                                  : "")
                    << c.name;
                // The handler is given the document's name for the project's question and an empty
                // one for the library's.
                EXPECT_EQ(r.documentName.empty(), library) << c.name << ": the library's question names the project";
            }
        EXPECT_EQ(asked, size_t(c.questions)) << c.name;
        const std::string after = ReadBytes(folder + "/" + fs::path(folder).stem().string() + ".vzp");
        EXPECT_EQ(after != before, std::string(c.saved) == "project") << c.name;
        // "saved 1" is the success note for the globals, so it must be missing both when they were
        // declined and when the close was cancelled.
        EXPECT_EQ(templates.calls.contains("saved 1"), std::string(c.saved) == "globals") << c.name;
    }
}

TEST_F(WorkingDocument, AFailedSaveAsStopsTheCloseQuestion)
{
    auto doc = NewDocument();
    Change(*doc);
    messages.saveAnswers = {1};
    // One choice is queued and the first attempt uses it up, so the second close below finds none
    // and behaves like a cancelled dialog.
    doc->saveAsChoices.push_back(dir.file("Blocked"));
    // Save As adds ".vzpd" to the chosen name, so this plain file occupies the path where the
    // project folder has to be made.
    std::ofstream(dir.file("Blocked.vzpd")) << "a file in the way";
    EXPECT_FALSE(doc->CanCloseDocument(false));
    EXPECT_TRUE(doc->IsDocumentDirty());

    // Cancelled dialog: no folder chosen, closing stops too.
    messages.saveAnswers = {1};
    EXPECT_FALSE(doc->CanCloseDocument(false));
}

TEST_F(WorkingDocument, AFailedSaveOfTheGlobalLibrariesKeepsTheDocumentOpen)
{
    struct FailingTemplates : RecordingTemplates {
        void SaveTemplates(bool globalsOnly, bool ask) override
        {
            // The base still records the call, which shows below that the save was tried and not
            // skipped.
            RecordingTemplates::SaveTemplates(globalsOnly, ask);
            // SaveTemplates returns nothing, so the failure is told through the shared error log;
            // the close has to look there before it goes on.
            CDatabaseManager::GetErrorLog()->AddErrorMessage(UT_String("The global library path doesn't exist"));
        }
    } templates;
    templates.globalsModified = templates.anyModified = true;
    auto doc = SavedProject(dir.file("Lib.vzpd"));
    // Installed after the project was made, so the recorded calls come from the close and not from
    // the setup.
    TemplatesInstalled installed(&templates);
    VZS_ComponentFactory::TemplateLibrary library;
    library.browserExists = [] { return true; };
    VZS_ComponentFactory::Instance().templateLibrary = library;
    // The project is unchanged: the library's question comes alone.
    messages.saveAnswers = {1};
    EXPECT_FALSE(doc->CanCloseDocument(true));
    EXPECT_TRUE(templates.calls.contains("save 1 1"));
    // A failed save must not be confirmed, or the library would count as stored while its changes
    // exist in memory alone.
    EXPECT_FALSE(templates.calls.contains("saved 1"));
}

TEST_F(WorkingDocument, TheFactoryKindReachesTheWorkingDocument)
{
    VZSWorkingDocument::Install();
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    ASSERT_TRUE(factory.workingDocument);
    EXPECT_FALSE(factory.workingDocument->isOpen());
    // Made with new and passed on as a bare pointer, because the working document owns it from Set
    // until destroy() below.
    auto* doc = new TestDocument;
    doc->InitDocument();
    VZSWorkingDocument::Set(doc);
    // Set was called directly, yet the factory's functions see the document: both sides work on
    // the same one.
    EXPECT_TRUE(factory.workingDocument->isOpen());
    Change(*doc);
    messages.saveAnswers = {0};
    EXPECT_FALSE(factory.workingDocument->canClose(false));
    // destroy() asks nothing: the close has just been refused and the project is still changed,
    // but the document goes all the same. A caller who wants the question must call canClose
    // first.
    factory.workingDocument->destroy();
    EXPECT_EQ(VZSWorkingDocument::Get(), nullptr);
    EXPECT_EQ(CAnimationSetObj::s_pAS, nullptr);
}
