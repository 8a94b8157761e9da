// The library tree in a real window over a real project: what it shows and
// how it follows the project, the library commands with answered dialogs,
// catalog editing recorded as undo steps, and the drag-over decision.

#include "BrowserEnv.h"

#include "gui/commands/GUT_CmdUI.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "edittools/selection/DT_Selection.h"
#include "library/browser/TB_LeftTreeCtrl.h"

#include "core/settings/RM_CoreResource.h"
#include "sheetcommands/clipboard/DC_ClipBoardInfo.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"

#include <QMenu>

#include "gui/ModalAnswerer.h"
#include "gui/StepScript.h"
#include "gui/XTestDriver.h"
#include "support/WaitFor.h"
#include "core/settings/UT_ConfigCore.h"
#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/window/CDopeSheetView.h"
#include "exposuresheet/window/DS_DopeSheetViewImpl.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QDomDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <map>

using namespace lb_test;

namespace {

// Fixture for the tests below: one plain window holds the library tree and the list beside it,
// joined to each other and to the project of BrowserFixture. A test usually fills the catalogs and
// the project first and calls Show() afterwards, because Show() builds the tree items from what is
// there. From then on it runs tree commands on the selected item and compares three views of the
// result: the tree items, the catalog nodes and the undo history.
class WindowTree : public BrowserFixture {
protected:
    void SetUp() override
    {
        // The base goes first, since the controls created below are handed its item collection and
        // its project.
        BrowserFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(640, 480);
        // Tree and list are created with the window as parent, so Qt deletes them with it and the
        // raw pointers are never deleted here.
        tree = new TB_LeftTreeCtrl(items, nullptr, window.get());
        tree->setGeometry(0, 0, 300, 460);
        list = new TB_RightListCtrl(items, nullptr, window.get(), nullptr, false);
        list->setGeometry(320, 0, 300, 460);
        list->ConnectToAnimationSet(project.get());
        // The panes need to know each other both ways: a selection in the tree decides what the
        // list shows, and an export started in the tree selects its new entry in the list.
        list->SetLeftPane(tree);
        tree->SetRightPane(list);
        tree->ConnectToAnimationSet(project.get());
    }
    // Builds the items before showing the window and returns once the window is exposed. A failed
    // ASSERT here leaves only this helper, not the calling test, which then goes on with a
    // recorded failure.
    void Show()
    {
        tree->CrtlSyncToRootNodes();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // Destroying the window destroys both controls while the project and the item collection
        // of the base still exist. In the other order they would be left holding objects that are
        // gone.
        window.reset();
        BrowserFixture::TearDown();
    }
    // Item texts below an item, depth-first, indented by two per level.
    std::vector<std::string> Lines(QTreeWidgetItem* item, int depth = 0) const
    {
        // The first entry is the item itself, the recursion appends each child's block after it.
        // "Cats" inside "Animals" inside "Local" is reached at depth 2 and becomes "    Cats" with
        // four spaces, so one flat vector shows both order and nesting.
        std::vector<std::string> out{std::string(size_t(depth) * 2, ' ') + item->text(0).toStdString()};
        for (int i = 0; i < item->childCount(); ++i)
            for (auto& line : Lines(item->child(i), depth + 1))
                out.push_back(line);
        return out;
    }
    // The commands work on the current selection, so tests call this before a command and again
    // whenever a command may have replaced the node.
    void Select(TB_Node* node) { tree->SelectNode(node, false); }
    UT_UndoRedoManager& Undo() { return *project->GetUndoRedoManager(); }
    // Reads the catalog itself, not the tree items, and only its direct children in stored order.
    // Comparing this with FindItem() or Lines() tells a catalog change apart from a display
    // change.
    std::vector<std::string> Children(TB_CatalogNode* catalog) const
    {
        std::vector<std::string> names;
        for (auto it = catalog->Begin(); it != catalog->End(); ++it)
            names.push_back((*it)->GetName().utf8());
        return names;
    }

    // The only owner here; tree and list below point into it and are invalid once it is reset.
    std::unique_ptr<QWidget> window;
    TB_LeftTreeCtrl* tree = nullptr;
    TB_RightListCtrl* list = nullptr;
};

// Checks the first build of the tree from an already filled project and library, then the caption
// sent for each kind of selection.
TEST_F(WindowTree, ProjectPartScenesElementsOnceAndCaptions)
{
    AddElement("Walk", {kRed});
    CDopeSheetObj* second = SourceScene("Second", kBlue, 2);
    // Without an entry in its composition order the second scene would have no "Art" line to show,
    // so the precondition is checked before the tree is.
    ASSERT_GT(second->GetSPCompositionOrder()->GetSize(), 0);
    auto* catalog = new TB_CatalogNode(local, U("Animals"), true);
    local->AddChild(catalog);
    auto* sub = new TB_CatalogNode(catalog, U("Cats"), true);
    catalog->AddChild(sub);
    Show();

    const std::vector<std::string> projectPart = Lines(tree->GetProjectItem());
    // "Walk" stands before "Foreground" because it was added before the tree was built. When an
    // element is announced to a tree that is already shown, as in DocumentChannelReactions, its
    // item comes last instead.
    EXPECT_EQ(projectPart, (std::vector<std::string>{"Animation", "  Scene", "    Walk", "    Foreground", "  Second", "    Art"}));
    EXPECT_EQ(Lines(tree->TopItem(1)), (std::vector<std::string>{"Local", "  Animals", "    Cats"}));

    // The spy starts after Show(), so it holds only captions caused by the selections below. Just
    // the last one is compared, as a selection may emit more than one.
    QSignalSpy captions(tree, &TB_LeftTreeCtrl::ChangeParentName);
    Select(sub);
    ASSERT_FALSE(captions.isEmpty());
    EXPECT_EQ(captions.last().at(0).toString(), "Library - Local\\Animals\\Cats");
    // Child 1 of the project is "Second" and its child 0 is "Art". Project captions join the names
    // with " : ", library captions with a backslash.
    tree->setCurrentItem(tree->GetProjectItem()->child(1)->child(0));
    EXPECT_EQ(captions.last().at(0).toString(), "Library - Animation : Second : Art");
    EXPECT_EQ(list->GetParentItemId(), tree->GetSelectedTreeItemId()) << "the list shows the selection";
}

// Sends the project's notifications by hand and checks the project part of the tree after each.
// The cases form one sequence: each expected list starts from the state the case before left, so
// they cannot be reordered or run singly.
TEST_F(WindowTree, DocumentChannelReactions)
{
    Show();
    auto* proxy = project->GetDopeSheetNotifProxy();
    using K = AS_DopeSheetUpdateData;
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> expected;
    };
    // Filled in by the "added" cases and used by the later ones through the reference captures,
    // hence declared outside the table and null until then.
    CDopeSheetObj* added = nullptr;
    AS_VectorGraphicLevelObj* level = nullptr;
    const std::vector<Case> cases = {
        {"a scene added",
         [&] {
             added = SourceScene("Added", kRed, 1);
             proxy->NotifyDopeSheet(nullptr, K::SceneAdded, *added);
         },
         {"Animation", "  Scene", "    Foreground", "  Added", "    Art"}},
        {"a scene renamed",
         [&] {
             added->Rename(U("Renamed"));
             proxy->NotifyDopeSheet(nullptr, K::SceneRenamed, *added);
         },
         {"Animation", "  Scene", "    Foreground", "  Renamed", "    Art"}},
        {"kind 6 ignored",
         [&] {
             // The scene really gets the new name, so a tree that refreshed on this kind would
             // show "Ignored". Keeping "Renamed" also shows that Rename() alone does not reach the
             // tree; the notification does.
             added->Rename(U("Ignored"));
             proxy->NotifyDopeSheet(nullptr, K::CurrentSceneChanging, *added);
         },
         {"Animation", "  Scene", "    Foreground", "  Renamed", "    Art"}},
        {"a scene removed",
         [&] { proxy->NotifyDopeSheet(nullptr, K::SceneRemoving, *added); },
         {"Animation", "  Scene", "    Foreground"}},
        {"an element added",
         [&] {
             level = AddElement("Walk", {kRed});
             // The list notifications name elements by their common level id, while the rename
             // below passes the level object itself.
             proxy->NotifyLevelList(nullptr, K::LevelsAdded, *scene, {}, {level->GetCommonLevelId()});
         },
         {"Animation", "  Scene", "    Foreground", "    Walk"}},
        {"an element renamed",
         [&] {
             level->SetLevelName(U("Run"));
             proxy->NotifyLevel(nullptr, K::LevelRenamed, *scene, level);
         },
         {"Animation", "  Scene", "    Foreground", "    Run"}},
        {"an element removed",
         [&] { proxy->NotifyLevelList(nullptr, K::LevelsRemoved, *scene, {}, {level->GetCommonLevelId()}); },
         {"Animation", "  Scene", "    Foreground"}},
    };
    // The two removal cases send only the notification and take nothing out of the project
    // themselves, so the item has to disappear on the strength of the message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(Lines(tree->GetProjectItem()), c.expected);
    }
}

// Follows a new catalog through its in-place renaming, with two refused names and one accepted,
// and then through undo and redo.
TEST_F(WindowTree, NewCatalogEntersRenamingAndRenameRules)
{
    auto* taken = new TB_CatalogNode(local, U("Taken"), true);
    local->AddChild(taken);
    Show();
    Select(local);
    // Taken before the command, so that undoing both steps can be compared byte by byte with the
    // untouched library.
    const std::string before = StoredBytes(*local);
    tree->OnTbLeftContextNewCatalog();
    ASSERT_EQ(Children(local), (std::vector<std::string>{"Taken", "NewCatalog"}));
    ASSERT_TRUE(tree->IsRenaming()) << "a new catalog enters renaming";
    auto* editor = tree->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);

    struct Case {
        QString typed;
        const char* message; // null: accepted
        const char* name;
    };
    // A refused name keeps "NewCatalog" and restarts the renaming, which gives the next case its
    // editor. The accepted name therefore has to come last. "taken" collides with "Taken": the
    // comparison of names ignores case.
    const std::vector<Case> cases = {
        {"", "Please specify a filename.", "NewCatalog"},
        {"taken", "This name is already in use.", "NewCatalog"},
        {"Birds", nullptr, "Birds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        messages.records.clear();
        // Looked up again for each case, because the editor of the previous round may have been
        // closed and replaced when the renaming restarted.
        editor = tree->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << "renaming runs";
        editor->setText(c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // Gives the event loop time for work that is queued when the editor closes, such as
        // deleting it or opening the next one.
        QTest::qWait(50);
        if (c.message) {
            ASSERT_EQ(messages.records.size(), 1u);
            EXPECT_EQ(messages.records[0].title.utf8(), "Error Renaming File");
            EXPECT_EQ(messages.records[0].text.utf8(), c.message);
            EXPECT_TRUE(tree->IsRenaming()) << "renaming restarts";
        } else {
            EXPECT_TRUE(messages.records.empty());
            EXPECT_FALSE(tree->IsRenaming());
        }
        // The new catalog was appended after "Taken", so the last child is the one being renamed.
        EXPECT_EQ(Children(local).back(), c.name);
    }
    // New catalog and rename: two steps; undoing both gives the bytes back.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Children(local).back(), "NewCatalog");
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(StoredBytes(*local), before);
    ASSERT_TRUE(Undo().Redo());
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(Children(local).back(), "Birds");
    // The node is fetched from the catalog again and searched by its id, since the pointers from
    // before the undo need not be valid after the redo.
    EXPECT_NE(tree->FindItem((*std::prev(local->End()))->GetId()), nullptr) << "the tree follows redo";
}

// Copies a catalog into its sibling through the clipboard, deletes the original, and then undoes
// both steps in reverse order.
TEST_F(WindowTree, DeleteCatalogAndCopyPasteThroughTheClipboard)
{
    auto* catalog = new TB_CatalogNode(local, U("Animals"), true);
    local->AddChild(catalog);
    auto* other = new TB_CatalogNode(local, U("Other"), true);
    local->AddChild(other);
    AddTemplate(catalog, "walk.vzt", kRed, 2);
    Show();

    Select(catalog);
    tree->copy();
    Select(other);
    GUT_CmdUI paste;
    // The paste state is asked with the target already selected, as it depends on where the paste
    // would go as well as on the clipboard.
    tree->updatePaste(&paste);
    EXPECT_TRUE(paste.IsEnabled());
    tree->paste();
    ASSERT_EQ(Children(other), (std::vector<std::string>{"Animals"}));
    EXPECT_NE(tree->FindItem((*other->Begin())->GetId()), nullptr);

    Select(catalog);
    // The id is kept before the deletion, so that the search afterwards does not have to touch the
    // deleted node.
    const UT_Id gone = catalog->GetId();
    tree->OnTbLeftContextDelete();
    EXPECT_EQ(Children(local), (std::vector<std::string>{"Other"}));
    EXPECT_EQ(tree->FindItem(gone), nullptr);
    ASSERT_TRUE(Undo().Undo());
    // Undo appends the catalog at the end instead of restoring its old place: the order was
    // Animals, Other and is now Other, Animals.
    EXPECT_EQ(Children(local), (std::vector<std::string>{"Other", "Animals"}));
    // The second undo takes back the paste, which was the earlier of the two steps, and leaves
    // "Other" empty.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(Children(other).empty());
}

// Moves the tree into a dialog with a default button and ends a renaming there with Return. The
// key must reach the editor and go no further.
TEST_F(WindowTree, ReturnWhileRenamingEndsTheRenamingOnly)
{
    // In a dialog whose default button would take a Return the tree lets pass.
    QDialog dialog;
    dialog.resize(400, 400);
    // Declared after the dialog, so it is destroyed first and leaves the dialog's child list. The
    // dialog would otherwise try to delete an object on the stack.
    QPushButton ok("OK", &dialog);
    ok.setGeometry(300, 360, 80, 30);
    ok.setDefault(true);
    int clicked = 0;
    QObject::connect(&ok, &QPushButton::clicked, [&] { ++clicked; });
    tree->setParent(&dialog);
    tree->setGeometry(0, 0, 290, 350);
    tree->CrtlSyncToRootNodes();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    Select(local);
    tree->OnTbLeftContextNewCatalog();
    auto* editor = tree->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The editor opens with the name "NewCatalog"; selecting all makes the typed text replace it
    // instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, "Named");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(clicked, 0) << "Return ended the renaming, nothing else";
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Children(local).back(), "Named");
    // Back to the fixture's window before the dialog goes out of scope. A QWidget deletes its
    // children, and the list would keep a pointer to a deleted tree.
    tree->setParent(window.get());
}

// OnLock() switches the write access of the selected library: a new library starts writable, and
// each call releases or takes the access. The last part lets a second process create the lock file
// first, so that taking it must fail.
TEST_F(WindowTree, WriteAccessTakenReleasedAndHeldElsewhere)
{
    const std::string dir = tmp.file("Shared");
    QDir().mkpath(QString::fromStdString(dir));
    Show();
    // The hook answers in place of the folder dialog, so the command runs without waiting for a
    // user.
    tree->chooseFolder = [&](const QString&) { return QString::fromStdString(dir); };
    tree->OnNewLibrary();
    // The library file is named after its folder: the folder "Shared" gives "Shared/Shared.vzc",
    // and its lock file follows the same pattern.
    const std::string file = dir + "/Shared.vzc";
    ASSERT_TRUE(Exists(file)) << "a new library is written at once";
    TB_CatalogRootNode* shared = Mgr().GetRootList().back();
    const std::string lock = dir + "/Shared.lock";

    // Release: read-only, no lock file.
    Select(shared);
    tree->OnLock();
    // The root is fetched anew after each switch, because the library may have been loaded again
    // and the earlier pointer may no longer be the one in the list.
    shared = Mgr().GetRootList().back();
    EXPECT_TRUE(shared->IsLocked());
    EXPECT_FALSE(Exists(lock));
    // Take: writable, lock file present.
    Select(shared);
    tree->OnLock();
    shared = Mgr().GetRootList().back();
    EXPECT_FALSE(shared->IsLocked());
    EXPECT_TRUE(Exists(lock));
    // Releases once more, so that no lock file of this process is left when the other process
    // writes its own.
    Select(shared);
    tree->OnLock();
    shared = Mgr().GetRootList().back();
    EXPECT_FALSE(Exists(lock));

    // Another running copy holds the lock file.
    QProcess other;
    // The child writes the lock file, closes it and only then prints and flushes "held". Waiting
    // for that output guarantees that the file exists before access is requested. The sleep keeps
    // its writer running during the check.
    other.start("python3", {"-c", QString("import time,os\nf=open(%1,'w');f.write('other copy');f.close()\n"
                                          "print('held',flush=True)\ntime.sleep(60)")
                                      .arg("'" + QString::fromStdString(lock) + "'")});
    ASSERT_TRUE(other.waitForReadyRead(10000));
    messages.records.clear();
    Select(shared);
    const std::string bytes = StoredBytes(*shared);
    tree->OnLock();
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"Cannot obtain write access on this library"}));
    EXPECT_TRUE(Mgr().GetRootList().back()->IsLocked());
    // The refused request must leave the content as it was, even if the library was read again
    // while trying.
    EXPECT_EQ(StoredBytes(*Mgr().GetRootList().back()), bytes);
    other.kill();
    other.waitForFinished();
}

// Takes a library from creation over a second attempt on the same folder and its properties to its
// deletion, and checks which files each step leaves on disk.
TEST_F(WindowTree, NewOpenAndDeleteLibraryKeepsUnrelatedFiles)
{
    const std::string dir = tmp.file("Lib");
    QDir().mkpath(QString::fromStdString(dir));
    Show();
    tree->chooseFolder = [&](const QString&) { return QString::fromStdString(dir); };
    tree->OnNewLibrary();
    TB_CatalogRootNode* lib = Mgr().GetRootList().back();
    EXPECT_EQ(lib->GetName().utf8(), "Lib");
    EXPECT_FALSE(lib->IsLocked());

    // The same folder again: already open, asked again (then cancelled).
    int asked = 0;
    // The first call returns the folder that is already open, the second an empty string, which
    // stands for cancel. A count of 2 shows both that the user is asked again after the warning
    // and that cancelling ends the loop.
    tree->chooseFolder = [&](const QString&) { return ++asked == 1 ? QString::fromStdString(dir) : QString(); };
    messages.records.clear();
    tree->OnNewLibrary();
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(Warnings().size(), 1u);

    // Properties.
    Select(lib);
    messages.records.clear();
    tree->OnProperty();
    ASSERT_EQ(messages.records.size(), 1u);
    // The spaces before the line break and at the end are part of the text, and the comparison is
    // exact.
    EXPECT_EQ(messages.records[0].text.utf8(), "Library: Lib \nPath: " + dir + "/Lib.vzc ");

    // Delete: its files and nothing else; an unrelated file keeps the folder.
    WriteFile(dir + "/notes.txt", "mine");
    // One unrelated file lies inside the library folder and one beside it. Both must survive, and
    // the first is also the reason why the folder itself stays.
    WriteFile(tmp.file("outside.txt"), "outside");
    Select(lib);
    messages.records.clear();
    const UT_Id libId = lib->GetId();
    tree->OnDeleteLibrary();
    EXPECT_FALSE(Exists(dir + "/Lib.vzc"));
    EXPECT_TRUE(Exists(dir + "/notes.txt"));
    EXPECT_TRUE(Exists(tmp.file("outside.txt")));
    EXPECT_EQ(tree->FindItem(libId), nullptr);

    // A second library in an emptied folder: the folder goes with it.
    const std::string dir2 = tmp.file("Lib2");
    QDir().mkpath(QString::fromStdString(dir2));
    tree->chooseFolder = [&](const QString&) { return QString::fromStdString(dir2); };
    tree->OnNewLibrary();
    Select(Mgr().GetRootList().back());
    tree->OnDeleteLibrary();
    EXPECT_FALSE(Exists(dir2));
}

// Loads the real action file and checks two things: the tree builds its context menu from the
// registry, and each action aimed at the tree names a slot it has.
TEST_F(WindowTree, ContextMenuNamesTheTreesSlots)
{
    // The program's command registry, from its action file.
    UI_Accelerators registry;
    QObject owner;
    UI_Accelerators* previous = UI_Accelerators::GetInstance();
    RM_GuiResource::RM_LoadActions(UT_String("actions.xml"), registry, &owner);
    UI_Accelerators::SetInstance(&registry);
    TB_LeftTreeCtrl withMenu(items, nullptr, window.get());
    // The tree reads the registry while it is constructed, so the global instance is replaced only
    // for that one line. It is restored before the first ASSERT, which could otherwise leave the
    // test with a pointer to a local object.
    UI_Accelerators::SetInstance(previous);
    ASSERT_NE(withMenu.GetContextMenu(), nullptr) << "the context menu is loaded";
    QStringList texts;
    // Separators are not counted, and the mnemonic marks are removed so that a failure prints
    // readable names.
    for (QAction* a : withMenu.GetContextMenu()->actions())
        if (!a->isSeparator())
            texts << a->text().remove('&');
    EXPECT_EQ(texts.size(), 12) << texts.join(", ").toStdString();

    QDomDocument doc;
    QFile file(QString::fromStdString(RM_CoreResource::RM_GetResourcePath(UT_String("actions.xml")).utf8()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(doc.setContent(&file));
    const QDomNodeList all = doc.elementsByTagName("action");
    int mine = 0;
    for (int i = 0; i < all.count(); ++i) {
        const QDomElement e = all.at(i).toElement();
        // Actions are assigned by object name: the tree's objectName() has to equal the target
        // attribute in the file, or the count at the end drops.
        if (e.attribute("target") != tree->objectName())
            continue;
        ++mine;
        // indexOfSlot() compares normalized signatures only. For example "f( const QString & )"
        // has to become "f(QString)" before it can be found.
        const QByteArray slot = QMetaObject::normalizedSignature(e.attribute("slot").toLatin1());
        // A slot that is missing gives -1. This catches a slot renamed in the class but not in the
        // action file, which the compiler cannot see.
        EXPECT_GE(tree->metaObject()->indexOfSlot(slot.constData()), 0) << slot.constData();
    }
    // The menu's twelve and the library window's create and delete buttons.
    EXPECT_EQ(mine, 14);
}

// Exports a drawing selection as a template at the edge of the limit. With 95 entries the command
// is offered and adds number 96; with 96 it is disabled.
TEST_F(WindowTree, ExportFromTheDrawingSelectionUpToTheLimit)
{
    AS_VectorGraphicLevelObj* walk = AddElement("Walk", {kRed});
    // 95 templates: the export is still offered.
    const std::unique_ptr<DD_DragDataStore> data = TemplateData(kBlue, 1);
    // The names run from T0.vzt to T94.vzt, all made from the same payload. One more export gives
    // exactly 96.
    for (int i = 0; i < 95; ++i)
        local->AddChild(new TB_VorlZaskTemplate(local, U(("T" + std::to_string(i) + ".vzt").c_str()), data.get(), true));
    Show();
    Select(local);
    ASSERT_EQ(list->count(), 95);

    // The cursor on Walk's drawing; the selection is its painted square.
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    const AS_COVisIdx column = order->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, walk->GetLevelId());
    // The iterator is global state shared with the program. It has to be given the scene and its
    // order before a selection and a position can be set, and the export takes its name from the
    // element under that position.
    AS_GlobalCellIteratorObservable.Initialize(scene, order);
    AS_GlobalCellIteratorObservable.SetSelection(0, column, 0, column);
    AS_GlobalCellIteratorObservable.SetCurrentPos(0, column);
    auto* art = dynamic_cast<GR_VectorDrawingObj*>(walk->GetDrawing(walk->GetCellDrawingId(0))->GetDrawingObj());
    ASSERT_NE(art, nullptr);
    bool present = false;
    // These two hooks supply the drawing selection in place of a drawing window. Both read the
    // same flag, so the enabled state and the export itself agree on whether a selection exists.
    tree->hasDrawingSelection = [&] { return present; };
    tree->copyDrawingSelection = [&](TB_LeftTreeCtrl::DrawingSelection& copy) {
        // The copy owns the new selection, while the operations object is only borrowed from the
        // fixture.
        copy.selection = std::make_unique<DT_Selection>();
        copy.selection->GetPaintedZoneSelection().AddToSelection(*art->GetBottomLayerNode()->GetLayer());
        copy.ops = &ops;
        return present;
    };
    auto enabled = [&] {
        GUT_CmdUI ui;
        tree->UpdateExportTemplate(&ui);
        return ui.IsEnabled();
    };
    EXPECT_FALSE(enabled()) << "no drawing selection";
    present = true;
    EXPECT_TRUE(enabled());

    messages.records.clear();
    tree->ExportTemplate();
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Export Template");
    ASSERT_EQ(Children(local).size(), 96u) << (messages.records.empty() ? "" : messages.records[0].text.utf8());
    EXPECT_EQ(list->count(), 96);
    EXPECT_EQ(Children(local).back(), "Walk.vzt") << "named after the cursor's element";
    ASSERT_NE(list->GetSelectedItemId(), TB_ItemId(0));
    EXPECT_EQ(items.Get(list->GetSelectedItemId())->GetNode()->GetName().utf8(), "Walk.vzt") << "the new entry is selected";
    // The export succeeds and still produces a message: the notice comes with the template that
    // reaches the limit, not only with a later attempt.
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].title.utf8(), "Maximum Number of Template Reached");
    EXPECT_EQ(messages.records[0].text.utf8(),
              "You have reached the maximum number of Template. Please delete some one or create a new collection.");
    EXPECT_FALSE(enabled()) << "96 items";

    // Undone, the template is gone again; a read-only library takes none.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(list->count(), 95);
    EXPECT_TRUE(enabled());
    local->Lock(true);
    EXPECT_FALSE(enabled());
    // Called directly, although the command is disabled, so the refusal has to come from the
    // command and not only from its menu state.
    tree->ExportTemplate();
    EXPECT_EQ(list->count(), 95);
}

// Opens the library that comes with the program, reads its templates and checks that it is opened
// once, stays read-only and is entered in the preferences.
TEST_F(WindowTree, TheShippedLibraryOpensReadOnlyOnceAndIsRemembered)
{
    const std::string shippedFile =
        RM_CoreResource::RM_GetResourcePath(UT_String("Templates/Vorl Zask Templates.vzc")).utf8();
    const QString folder = QFileInfo(QString::fromStdString(shippedFile)).absolutePath();
    // Maps each file name in the folder to its bytes, so comparing two snapshots finds changed,
    // added and removed files alike. A file that cannot be opened has no entry, which is why the
    // library file is checked separately below.
    auto snapshot = [&] {
        std::map<QString, QByteArray> bytes;
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            QFile f(folder + "/" + name);
            if (f.open(QIODevice::ReadOnly))
                bytes[name] = f.readAll();
        }
        return bytes;
    };
    const auto before = snapshot();
    ASSERT_EQ(before.count("Vorl Zask Templates.vzc"), 1u) << folder.toStdString();
    Show();
    const size_t open = Mgr().GetRootList().size();
    tree->OpenTemplateLibrary();
    ASSERT_EQ(Mgr().GetRootList().size(), open + 1);
    TB_CatalogRootNode* shipped = Mgr().GetRootList().back();
    EXPECT_TRUE(shipped->IsLocked()) << "read-only";
    EXPECT_EQ(Lines(tree->TopItem(tree->topLevelItemCount() - 1)),
              (std::vector<std::string>{"Vorl Zask Templates", "  Scenery"}));
    // Its templates, written by this program, give their cells.
    std::vector<std::string> readable;
    // A std::function is needed because the lambda calls itself for nested catalogs. These are
    // entered where they stand among their siblings, so the names come out depth-first.
    std::function<void(TB_CatalogNode*)> walk = [&](TB_CatalogNode* catalog) {
        for (auto it = catalog->Begin(); it != catalog->End(); ++it) {
            if (auto* sub = dynamic_cast<TB_CatalogNode*>(*it)) {
                walk(sub);
            } else if (auto* templ = dynamic_cast<TB_VorlZaskTemplate*>(*it)) {
                std::unique_ptr<DD_DragLevelList> levels;
                std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
                std::unique_ptr<DD_DragBmpList> bitmaps;
                int version = 0;
                templ->GetDragLevelList(levels, descriptors, bitmaps, version);
                // A template counts only if both lists come back and hold at least one level. One
                // that cannot be decoded is missing from the result, and the comparison below
                // fails.
                if (levels && descriptors && levels->CountLevel() > 0)
                    readable.push_back(templ->GetName().utf8());
            }
        }
    };
    walk(shipped);
    EXPECT_EQ(readable, (std::vector<std::string>{"Ball.vzt", "Walk.vzt", "Sky.vzt"}));
    // Listed among the global libraries the preferences remember.
    const int count = PR_Preferences::LoadUserPref(U("Template"), U("GlobalTemplateCount"), 0);
    std::vector<std::string> listed;
    for (int i = 1; i <= count; ++i)
        listed.push_back(PR_Preferences::LoadUserPathPref(U("Template"), UT_FormatMessage("GlobalTemplatePath%i", i),
                                                         PL_FileSpec())
                             .GetFilePath()
                             .utf8());
    EXPECT_NE(std::find(listed.begin(), listed.end(), shippedFile), listed.end());
    // Asked again (a later start): nothing more is opened; the shipped
    // files are never written.
    tree->OpenTemplateLibrary();
    EXPECT_EQ(Mgr().GetRootList().size(), open + 1);
    EXPECT_TRUE(snapshot() == before);
}

// Drags out of the tree run through the X server's pointer: the toolkit's
// drag loop follows only real events.
TEST_F(WindowTree, DragsOutThroughTheXServer)
{
    XTestDriver x;
    ASSERT_TRUE(x.IsOpen());
    // These settings are global to the process, so the whole map is saved here and put back at the
    // end of the test.
    const UT_CoreConfig::IntMap savedInts = UT_CoreConfig::_intConfigs;
    UT_CoreConfig::_intConfigs[UT_ConfigCore::kInt13_DopeSheetColumnWidth] = 100;
    UT_CoreConfig::_intConfigs[UT_ConfigCore::kInt14_DopeSheetColumnResetWidth] = 60;
    // Stored before the sheet is constructed further down, so that the new view can start with
    // them.
    PR_Preferences::StoreUserPref(UT_String(CDopeSheetView::kShowElementListKey), UT_String(), 0);
    PR_Preferences::StoreUserPref(UT_String(CDopeSheetView::kShowLightTableKey), UT_String(), 0);
    AddElement("Walk", {kRed, kBlue});
    auto* animals = new TB_CatalogNode(local, U("Animals"), true);
    local->AddChild(animals);
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    order->UpdateVisibleLevels();
    AS_GlobalCellIteratorObservable.Initialize(scene, order);
    Show();
    window->move(0, 0);
    tree->expandAll();
    auto sheet = std::make_unique<CDopeSheetView>();
    sheet->resize(560, 420);
    // The window covers x from 0 to 640 and the sheet x from 680 to 1240, so they do not overlap
    // and each global point belongs to one of them at most.
    sheet->move(680, 0);
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    // Showing the sheet may have taken the activation, and the drag has to start in the tree's
    // window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // visualItemRect() is given in viewport coordinates and needs visible items, which is why the
    // tree was expanded before.
    auto centre = [&](QTreeWidgetItem* item) {
        return tree->viewport()->mapToGlobal(tree->visualItemRect(item).center());
    };
    // Performs one complete drag from press to release. The steps come from a script because the
    // toolkit's drag loop blocks the code that started it until the button is released.
    auto drag = [&](QPoint from, QPoint to) {
        StepScript script;
        script.Add("over the item", [&] { x.MoveTo(from); });
        script.Add("press", [&] { x.Press(1); }, 80);
        // Moves in small steps so that the toolkit sees the pointer pass its drag start distance
        // with the button held. The offset is captured by value, since the steps run after this
        // loop has ended.
        for (int d : {4, 8, 12, 16, 24})
            script.Add("start moving", [&, d] { x.MoveTo(from + QPoint(d, 2)); }, 40);
        // The dragged item id is nonzero only while a drag runs. Waiting for it here, and for zero
        // after the release, ties the script to the real state instead of to fixed delays.
        script.Add("drag running", [] {}, 30, [&] { return tree->GetDraggedItemId() != TB_ItemId(0); });
        // Several moves near the target let it receive enter and move events and accept the drag
        // before the button is released.
        script.Add("approach", [&] { x.MoveTo(to + QPoint(2, 2)); }, 80);
        script.Add("over the target", [&] { x.MoveTo(to); }, 150);
        script.Add("rest", [&] { x.MoveTo(to + QPoint(1, 0)); }, 150);
        script.Add("release", [&] { x.Release(1); }, 100);
        script.Add("drag over", [] {}, 30, [&] { return tree->GetDraggedItemId() == TB_ItemId(0); });
        script.Start(20000);
        // The script's own limit of 20000 is shorter than the 40000 waited here, so a stuck step
        // ends the script first and Failure() can report it.
        VZ_WAIT_TRUE_T(script.Finished(), 40000);
        EXPECT_EQ(script.Failure(), "");
    };

    // A catalog dropped where nothing takes it: no step, nothing changed.
    const std::string bytes = StoredBytes(*local);
    const size_t steps = Undo().GetUndoCount();
    // The point lies below both windows, which end at y 480 and y 420, so neither the tree nor the
    // sheet receives the drop.
    drag(centre(tree->FindItem(animals->GetId())), QPoint(1000, 900));
    EXPECT_EQ(Undo().GetUndoCount(), steps) << "a drag without drop left a step";
    EXPECT_EQ(StoredBytes(*local), bytes);

    // The element copied onto the sheet, right of its last column: one
    // "Copy" step adding an element with Walk's drawings.
    QTreeWidgetItem* walkItem = nullptr;
    for (int i = 0; i < tree->GetProjectItem()->child(0)->childCount(); ++i)
        if (tree->GetProjectItem()->child(0)->child(i)->text(0) == "Walk")
            walkItem = tree->GetProjectItem()->child(0)->child(i);
    ASSERT_NE(walkItem, nullptr);
    DS_DopeSheetGrid* grid = sheet->GetController()->GetGrid();
    // 20 pixels from the right edge of the grid, where the few columns of this scene do not reach.
    const QPoint emptyColumns = grid->viewport()->mapToGlobal(QPoint(grid->viewport()->width() - 20, 30));
    const int levels = order->GetSize();
    drag(centre(walkItem), emptyColumns);
    // The drop may be carried out after the drag loop has ended, so the new element is waited for
    // before its undo step is checked.
    VZ_WAIT_TRUE_T(order->GetSize() > levels, 10000);
    EXPECT_EQ(order->GetSize(), levels + 1);
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Copy");
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(order->GetSize(), levels);
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(order->GetSize(), levels + 1);
    // The sheet goes while the changed column widths are still in force; the saved settings return
    // only afterwards.
    sheet.reset();
    UT_CoreConfig::_intConfigs = savedInts;
}

// Calls DropObject() directly, without a pointer, to check three drops: a copy that needs a new
// name, a move refused because of a collision and a move that succeeds.
TEST_F(WindowTree, DropsOntoCatalogsCopyRenameAndRefusedMove)
{
    auto* animals = new TB_CatalogNode(local, U("Animals"), true);
    local->AddChild(animals);
    auto* other = new TB_CatalogNode(local, U("Other"), true);
    local->AddChild(other);
    TB_VorlZaskTemplate* walk = AddTemplate(animals, "walk.vzt", kRed, 2);
    // The same name in both catalogs sets up the collision for the refused move.
    AddTemplate(other, "walk.vzt", kBlue, 1);
    Show();
    const std::string before = StoredBytes(*local);

    // A catalog copied onto its own parent: a unique name, which enters renaming.
    DD_DropMode allowed;
    // Fills in the permitted modes as well as returning the payload: a catalog may be copied or
    // moved, but not linked.
    auto payload = tree->GetDragObject(TB_ItemElem(animals), allowed);
    ASSERT_TRUE(payload);
    EXPECT_TRUE(allowed.IsCopy() && allowed.IsMove() && !allowed.IsLink());
    DD_DropMode copy;
    copy.SetCopy(true);
    ASSERT_TRUE(tree->DropObject(tree->FindItem(local->GetId()), TB_ItemElem(animals), copy, *payload));
    ASSERT_EQ(Children(local).size(), 3u);
    const std::string copied = Children(local).back();
    EXPECT_NE(copied, "Animals");
    EXPECT_TRUE(tree->IsRenaming());
    tree->findChild<QLineEdit*>()->setText("Copied");
    QTest::keyClick(tree->findChild<QLineEdit*>(), Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(Children(local).back(), "Copied");
    // The drop and the renaming after it are two separate steps. The lower one is labelled "Move
    // to Catalog" even though this was a copy.
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Rename");
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Move to Catalog");
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(StoredBytes(*local), before);
    // Only the drop is redone, so the catalog carries the generated unique name again and not
    // "Copied".
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(Children(local).back(), copied);

    // A move onto a catalog holding that name: refused, nothing recorded.
    const size_t steps = Undo().GetUndoCount();
    messages.records.clear();
    DD_DropMode move;
    move.SetMove(true);
    auto walkPayload = tree->GetDragObject(TB_ItemElem(walk), allowed);
    ASSERT_TRUE(walkPayload);
    tree->DropObject(tree->FindItem(other->GetId()), TB_ItemElem(walk), move, *walkPayload);
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"A template with this name already exist"}));
    EXPECT_EQ(Children(animals), (std::vector<std::string>{"walk.vzt"}));
    EXPECT_EQ(Children(other), (std::vector<std::string>{"walk.vzt"}));
    EXPECT_EQ(Undo().GetUndoCount(), steps);

    // A move without collision: one "Move" step, undone and redone.
    auto* empty = new TB_CatalogNode(local, U("Empty"), true);
    local->AddChild(empty);
    // AddChild() changed only the catalog. The tree needs the item as well, since the drop target
    // below is found through it.
    tree->InsertTBItem(empty, local->GetId());
    // Uses the payload from the refused move again, which is possible because that move left the
    // template in its old catalog.
    tree->DropObject(tree->FindItem(empty->GetId()), TB_ItemElem(walk), move, *walkPayload);
    EXPECT_EQ(Children(empty), (std::vector<std::string>{"walk.vzt"}));
    EXPECT_TRUE(Children(animals).empty());
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Move");
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Children(animals), (std::vector<std::string>{"walk.vzt"}));
    ASSERT_TRUE(Undo().Redo());
    EXPECT_TRUE(Children(animals).empty());
}

// Runs each editing route against a read-only library and compares its stored bytes at the end, so
// a partial change would show up too.
TEST_F(WindowTree, ReadOnlyLibraryRefusesEditsWithoutChange)
{
    const std::string dir = tmp.file("Shared");
    QDir().mkpath(QString::fromStdString(dir));
    Show();
    tree->chooseFolder = [&](const QString&) { return QString::fromStdString(dir); };
    tree->OnNewLibrary();
    TB_CatalogRootNode* shared = Mgr().GetRootList().back();
    Select(shared);
    tree->OnLock(); // released: read-only
    shared = Mgr().GetRootList().back();
    ASSERT_TRUE(shared->IsLocked());
    Select(shared);
    const std::string bytes = StoredBytes(*shared);
    GUT_CmdUI ui;
    tree->OnUpdateTbLeftContextNewCatalog(&ui);
    EXPECT_FALSE(ui.IsEnabled());
    // Both commands are called although the update handler disables them, so they have to check
    // the library themselves. No editor may open either.
    tree->OnTbLeftContextNewCatalog();
    tree->OnTbLeftContextRename();
    EXPECT_FALSE(tree->IsRenaming());
    DD_DropMode copy;
    copy.SetCopy(true);
    // This catalog was added after Show() and has no tree item. It serves only as a drag source,
    // for which the node is enough.
    auto* catalog = new TB_CatalogNode(local, U("Animals"), true);
    local->AddChild(catalog);
    DD_DropMode allowed;
    auto payload = tree->GetDragObject(TB_ItemElem(catalog), allowed);
    EXPECT_FALSE(tree->DropObject(tree->FindItem(shared->GetId()), TB_ItemElem(catalog), copy, *payload));
    EXPECT_EQ(StoredBytes(*shared), bytes);
    // A library itself gives no payload.
    EXPECT_FALSE(tree->GetDragObject(TB_ItemElem(shared), allowed));
}

// Drops one template first on an element, which gains drawings, and then on the scene, which gains
// elements. Each drop is undone and redone.
TEST_F(WindowTree, TemplateOntoElementAndOntoScene)
{
    AS_VectorGraphicLevelObj* element = AddElement("Walk", {kRed});
    TB_VorlZaskTemplate* walk = AddTemplate(local, "walk.vzt", kBlue, 3);
    Show();
    const size_t drawingsBefore = element->GetCommon()->GetDrawingCount();
    DD_DropMode allowed;
    auto payload = tree->GetDragObject(TB_ItemElem(walk), allowed);
    ASSERT_TRUE(payload);
    DD_DropMode copy;
    copy.SetCopy(true);
    TB_LeftTreeCtrlItem* sceneItem = tree->GetProjectItem()->Child(0);
    TB_LeftTreeCtrlItem* elementItem = nullptr;
    // Found by its text and not by position, as the order of the elements depends on when they
    // were added.
    for (int i = 0; i < sceneItem->childCount(); ++i)
        if (sceneItem->child(i)->text(0) == "Walk")
            elementItem = sceneItem->Child(i);
    ASSERT_NE(elementItem, nullptr);

    // The empty source element stands for a drag that has no tree item behind it, so the drop has
    // to work from the payload alone.
    ASSERT_TRUE(tree->DropObject(elementItem, TB_ItemElem(), copy, *payload));
    ASSERT_FALSE(Undo().IsUndoListEmpty());
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "internal");
    const size_t drawingsAfter = element->GetCommon()->GetDrawingCount();
    EXPECT_GT(drawingsAfter, drawingsBefore) << "the template's drawings reach the element";
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(element->GetCommon()->GetDrawingCount(), drawingsBefore);
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(element->GetCommon()->GetDrawingCount(), drawingsAfter);

    // Onto the scene: its elements are added.
    const int columns = scene->GetSPCompositionOrder()->GetSize();
    ASSERT_TRUE(tree->DropObject(sceneItem, TB_ItemElem(), copy, *payload));
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "internal drop to dopesheet from library");
    EXPECT_GT(scene->GetSPCompositionOrder()->GetSize(), columns);
    // The scene had two children before, Foreground and Walk, so more than two means that the tree
    // added items by itself.
    EXPECT_GT(sceneItem->childCount(), 2) << "the tree follows the new elements";
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(scene->GetSPCompositionOrder()->GetSize(), columns);
    ASSERT_TRUE(Undo().Redo());
    EXPECT_GT(scene->GetSPCompositionOrder()->GetSize(), columns);
}

// Gives the templates of a library save paths that lead out of its folder, by "..", by a link and
// by an absolute path, and deletes the library. Only files that really lie in the folder may go.
TEST_F(WindowTree, DeletingALibraryNeverReachesOutsideItsFolder)
{
    namespace fs = std::filesystem;
    const std::string dir = tmp.file("Hostile");
    QDir().mkpath(QString::fromStdString(dir));
    Show();
    tree->chooseFolder = [&](const QString&) { return QString::fromStdString(dir); };
    tree->OnNewLibrary();
    TB_CatalogRootNode* lib = Mgr().GetRootList().back();
    const std::string victim = tmp.file("victim.txt");
    const std::string linked = tmp.file("linked.txt");
    WriteFile(victim, "keep");
    WriteFile(linked, "keep");
    // The link lies inside the folder but its target does not, so the path alone looks like an
    // ordinary library file.
    fs::create_symlink(linked, dir + "/link.vzt");
    WriteFile(dir + "/inside.vzt", "item");
    struct Path {
        const char* save;
        const char* thumbnail;
    };
    // Save paths a damaged or hostile catalog file may hold.
    const std::vector<Path> paths = {
        {"../victim.txt", ""},
        {"inside.vzt", ""},
        {"link.vzt", ""},
        {"a.vzt", "../victim.txt"},
    };
    int n = 0;
    for (const Path& p : paths) {
        TB_VorlZaskTemplate* node = AddTemplate(lib, ("n" + std::to_string(n++) + ".vzt").c_str(), kRed, 1);
        // The paths are set on the nodes after they were created, as loading a catalog file with
        // such entries would leave them. From the folder "Hostile", "../victim.txt" is the victim
        // file one level up.
        node->SetSavePath(U(p.save));
        node->SetThumbnailSavePath(U(p.thumbnail));
    }
    AddTemplate(lib, "abs.vzt", kRed, 1)->SetSavePath(U(victim));
    Select(lib);
    tree->OnDeleteLibrary();
    EXPECT_EQ(ReadFile(victim), "keep");
    EXPECT_EQ(ReadFile(linked), "keep");
    // The counterpart to the checks above: an ordinary relative path is deleted, so the survivors
    // are not explained by a deletion that did nothing.
    EXPECT_FALSE(Exists(dir + "/inside.vzt"));
    EXPECT_FALSE(Exists(dir + "/Hostile.vzc"));
    // is_symlink() looks at the link itself and not at its target, so it tells that the link is
    // still there.
    EXPECT_TRUE(fs::is_symlink(dir + "/link.vzt")) << "a link is never followed nor removed";
    EXPECT_TRUE(Exists(dir)) << "the folder still holds the link";
}

// A template added to the media manager appears in the project part of a tree, but only if the
// project item already has children.
TEST_F(WindowTree, ClipsFollowTheMediaManager)
{
    TB_VorlZaskTemplate* walk = AddTemplate(local, "walk.vzt", kBlue, 2);
    Show();
    // The project item has children (the scene): an added clip is listed.
    AS_MediaObj* clip = Media().FindOrAddTemplate(*walk);
    ASSERT_NE(clip, nullptr);
    const std::vector<std::string> lines = Lines(tree->GetProjectItem());
    // Two spaces of indentation place the clip directly below the project item, beside the scenes
    // and not inside one.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  walk.vzt"), lines.end()) << ::testing::PrintToString(lines);

    // A tree whose project item is empty does not list an added clip.
    TB_ItemCol others;
    TB_LeftTreeCtrl empty(others, nullptr, window.get());
    empty.ConnectToAnimationSet(project.get());
    empty.CrtlSyncToRootNodes();
    // takeChild() hands over ownership of the item, so it has to be deleted here.
    while (empty.GetProjectItem()->childCount() > 0)
        delete empty.GetProjectItem()->takeChild(0);
    // A second template is needed because the first is already known to the manager and would be
    // found instead of added.
    TB_VorlZaskTemplate* run = AddTemplate(local, "run.vzt", kRed, 1);
    Media().FindOrAddTemplate(*run);
    EXPECT_EQ(empty.GetProjectItem()->childCount(), 0);
}

// Creates a library, closes it and opens it again, first through its folder and then through the
// file dialog, and ends with the question asked when a changed library is closed.
TEST_F(WindowTree, OpenAndCloseLibrariesWithAnsweredDialogs)
{
    // A library on disk, written by the program, not open.
    const std::string dir = tmp.file("OnDisk");
    QDir().mkpath(QString::fromStdString(dir));
    Show();
    tree->chooseFolder = [&](const QString&) { return QString::fromStdString(dir); };
    tree->OnNewLibrary();
    Select(Mgr().GetRootList().back());
    tree->OnCloseLibrary();
    // With the library closed, the last root is again the one that was there before it.
    ASSERT_EQ(Mgr().GetRootList().back()->GetName().utf8(), "Global");
    // New library in that folder: the existing file is opened instead.
    tree->OnNewLibrary();
    ASSERT_EQ(Mgr().GetRootList().back()->GetName().utf8(), "OnDisk");
    TB_CatalogRootNode* lib = Mgr().GetRootList().back();
    Select(lib);
    tree->OnCloseLibrary();

    // Open: an unreadable file is asked again, then the real one opens.
    WriteFile(tmp.file("Broken/Broken.vzc"), "not a library");
    // Returns an answer for one file dialog: it enters the path and presses Open. The path is
    // captured by value, because the argument is a temporary that is gone when the dialog appears.
    const auto pick = [](const std::string& path) {
        return [path](QWidget* dialog) {
            auto* d = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(d, nullptr);
            // The object names are those of Qt's own file dialog. A native dialog of the platform
            // has no such children, and the check would fail.
            auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromStdString(path));
            auto* box = d->findChild<QDialogButtonBox*>("buttonBox");
            ASSERT_NE(box, nullptr);
            QPushButton* open = box->button(QDialogButtonBox::Open);
            ASSERT_NE(open, nullptr);
            // The Open button may become enabled only after the text change has been processed, so
            // the click waits for it.
            ASSERT_TRUE(QTest::qWaitFor([&] { return open->isEnabled(); }, 5000));
            ModalAnswerer::Click(open);
        };
    };
    // The answers are queued before the command, which blocks in its dialog until it is answered.
    // The second one is used when the unreadable file has led to a new dialog.
    ModalAnswerer answers;
    answers.Then(pick(tmp.file("Broken/Broken.vzc")));
    answers.Then(pick(dir + "/OnDisk.vzc"));
    messages.records.clear();
    tree->OnOpenLibrary();
    EXPECT_TRUE(answers.Failures().empty()) << ::testing::PrintToString(answers.Failures());
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], "Cannot open following library:\nPath:\"" + tmp.file("Broken/Broken.vzc") + "\"");
    ASSERT_EQ(Mgr().GetRootList().back()->GetName().utf8(), "OnDisk");

    // Close with changes: the question; "No" keeps it open, "Yes" closes.
    lib = Mgr().GetRootList().back();
    // Changing the catalog directly is enough to make the library count as modified, which brings
    // up the question on closing.
    auto* catalog = new TB_CatalogNode(lib, U("Changed"), true);
    lib->AddChild(catalog);
    Select(lib);
    messages.records.clear();
    messages.messageReply = 0;
    tree->OnCloseLibrary();
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].text.utf8(),
              "Closing a modified library. Changes done to this library will not be saved.\nDo you want to close "
              "this library?");
    // The same node is still in the list, so declining neither closes nor reloads the library. It
    // also stays selected, which the second close relies on.
    EXPECT_EQ(Mgr().GetRootList().back(), lib);
    messages.messageReply = 1;
    tree->OnCloseLibrary();
    // Only the pointer value is compared; the node it pointed to may no longer exist.
    EXPECT_NE(Mgr().GetRootList().back(), lib);
}

// Puts bytes that are no valid payload on the clipboard under the program's own format. Paste has
// to report this and leave both the library and the undo history alone.
TEST_F(WindowTree, UndecodablePasteChangesNothing)
{
    auto* catalog = new TB_CatalogNode(local, U("Animals"), true);
    local->AddChild(catalog);
    Show();
    Select(catalog);
    tree->OnTbLeftContextNewCatalog(); // one step in the history
    // Escape closes the editor, so the paste below goes to the tree. The snapshot after it already
    // contains the new catalog.
    QTest::keyClick(tree->findChild<QLineEdit*>(), Qt::Key_Escape);
    const std::string before = StoredBytes(*local);
    const size_t steps = Undo().GetUndoCount();
    // Bytes of another program under our clipboard format.
    DB_MemFile file;
    const char garbage[] = "\x01\xff\xfe not a payload at all";
    // sizeof includes the terminating zero, so that byte is part of the data too.
    file.Write(garbage, sizeof garbage);
    file.Reset();
    ASSERT_TRUE(DC_ClipBoardInfo::SetClipboardData(file));
    messages.records.clear();
    Select(catalog);
    tree->paste();
    EXPECT_FALSE(messages.records.empty()) << "the paste is refused with a message";
    EXPECT_EQ(StoredBytes(*local), before);
    // The count stays the same as well, so the refused paste leaves no empty step that a user
    // would have to undo.
    EXPECT_EQ(Undo().GetUndoCount(), steps);
}

// ---- the drag-over decision ----

TEST(TreeDragOver, DecisionTable)
{
    using T = TB_DragOverFacts::Target;
    using D = TB_DragOverFacts::Dragged;
    using A = TB_DropAction;
    // The starting point is one library node dragged over another, which alone gives Move. The
    // setter then changes what a case is about, and everything else keeps the defaults of the
    // struct.
    const auto node = [](std::function<void(TB_DragOverFacts&)> set) {
        TB_DragOverFacts f;
        f.target = T::LibraryNode;
        f.dragged = D::LibraryNode;
        set(f);
        return f;
    };
    struct Case {
        const char* what;
        TB_DragOverFacts facts;
        A expected;
    };
    // Rows that end in None although the copy key is held show which rules the key cannot
    // override: a read-only target, the item itself and the project root. Over its own parent the
    // key does decide, turning None into Copy.
    const std::vector<Case> cases = {
        {"no item", TB_DragOverFacts{}, A::None},
        {"read-only target", node([](auto& f) { f.targetReadOnly = true; f.copyKey = true; }), A::None},
        {"own parent", node([](auto& f) { f.draggedIsParent = true; }), A::None},
        {"own parent with copy key", node([](auto& f) { f.draggedIsParent = true; f.copyKey = true; }), A::Copy},
        {"onto itself", node([](auto& f) { f.draggedIsTarget = true; f.copyKey = true; }), A::None},
        {"onto a descendant", node([](auto& f) { f.draggedIsAncestor = true; }), A::None},
        {"a library root dragged", node([](auto& f) { f.draggedIsLibrary = true; }), A::None},
        {"writable source moves", node([](auto&) {}), A::Move},
        {"read-only source copies", node([](auto& f) { f.draggedReadOnly = true; }), A::Copy},
        {"project item onto a catalog", node([](auto& f) { f.dragged = D::ProjectItem; }), A::Copy},
        {"project item without project",
         node([](auto& f) { f.dragged = D::ProjectItem; f.draggedHasProject = false; }), A::None},
        {"outside payload without cells", node([](auto& f) { f.dragged = D::Nothing; }), A::None},
        {"outside cells", node([](auto& f) { f.dragged = D::Nothing; f.levelDescriptors = true; }), A::Copy},
        {"element with cells", node([](auto& f) { f.target = T::Element; f.levelDescriptors = true; }), A::Copy},
        {"element without cells", node([](auto& f) { f.target = T::Element; }), A::None},
        {"catalog payload on element",
         node([](auto& f) { f.target = T::Element; f.levelDescriptors = true; f.catalogFile = true; }), A::None},
        {"scene", node([](auto& f) { f.target = T::SceneOrClip; }), A::Copy},
        {"scene with link key", node([](auto& f) { f.target = T::SceneOrClip; f.linkKey = true; }), A::Link},
        {"catalog payload on scene", node([](auto& f) { f.target = T::SceneOrClip; f.catalogFile = true; }),
         A::None},
        {"scene without project", node([](auto& f) { f.target = T::SceneOrClip; f.hasProject = false; }), A::None},
        {"project root", node([](auto& f) { f.target = T::Project; f.copyKey = true; }), A::None},
    };
    // EXPECT and the printed name let one run report each row that fails, not just the first.
    for (const Case& c : cases)
        EXPECT_EQ(TB_DecideDragOver(c.facts), c.expected) << c.what;
}

} // namespace
