// The library's undoable commands with recording panes: each done, undone
// and redone through the project's undo manager, the library's stored bytes
// compared at every step.

#include "BrowserEnv.h"

#include "library/commands/TB_Commands.h"
#include "document/project/AS_DopeSheetObservable.h"

using namespace lb_test;

namespace {

// Works on a local library with an empty catalog Keep beside Animals, which holds Cat.png and the
// catalog Birds with Robin.png. That gives a subtree to delete, an item to move and a place to
// move it to.
class LibraryCommands : public LibraryFixture {
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        SetUpLibraries();
        root = Root(0);
        keep = new TB_CatalogNode(root, U("Keep"), true);
        root->AddChild(keep);
        animals = new TB_CatalogNode(root, U("Animals"), true);
        root->AddChild(animals);
        birds = new TB_CatalogNode(animals, U("Birds"), true);
        animals->AddChild(birds);
        birds->AddChild(new TB_ImageFileNode(birds, U("Robin.png"), Data("robin").get(), true));
        animals->AddChild(new TB_ImageFileNode(animals, U("Cat.png"), Data("cat").get(), true));
    }
    UT_UndoRedoManager& Undo() { return *project->GetUndoRedoManager(); }

    // Declared before tree, whose initializer takes a reference to it. It holds the tree pane's
    // calls; the list pane's are in list.calls.
    std::vector<PaneCall> calls;
    RecordingList list;
    RecordingTree tree{calls};
    TB_CatalogRootNode* root = nullptr;
    TB_CatalogNode* keep = nullptr;
    TB_CatalogNode* animals = nullptr;
    TB_CatalogNode* birds = nullptr;
};

TEST_F(LibraryCommands, DeleteACatalogWithDescendants)
{
    const std::string before = StoredBytes(*root);
    // Ids are read before the command runs. Afterwards the nodes are looked up by id, and the
    // pointers to the deleted subtree are not used again.
    const UT_Id animalsId = animals->GetId(), birdsId = birds->GetId(), rootId = root->GetId();
    const UT_Id robinId = root->Find(U("Local/Animals/Birds/Robin.png"))->GetId();

    TB_DeleteNodeCommand command(animals, &list, &tree, 0);
    // Execute does the deletion and returns the command that reverts it, which the caller owns.
    // Run directly like this, nothing enters the history until AddUndo below.
    std::unique_ptr<UT_Command> inverse(command.Execute());
    ASSERT_TRUE(inverse);
    // The order counts: the item leaves the tree before the parent is told to refresh.
    EXPECT_EQ(calls, (std::vector<PaneCall>{{"tree.removeItem", animalsId.Value()},
                                            {"tree.update"},
                                            {"tree.remove", rootId.Value(), animalsId.Value()}}));
    // Both the catalog and an item two levels below it must be unregistered, not just the deleted
    // node.
    EXPECT_FALSE(Media().GetTemplateNode(animalsId));
    EXPECT_FALSE(Media().GetTemplateNode(robinId));
    const std::string after = StoredBytes(*root);
    Undo().AddUndo(std::move(inverse), U("&Delete"));

    // Cleared so that front() below is the first call of the undo. list.calls is not cleared,
    // which is why its last entry is checked instead.
    calls.clear();
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(StoredBytes(*root), before);
    // Same ids, registered again, under the same parent.
    TB_Node* back = Media().GetTemplateNode(animalsId);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetParent(), root);
    EXPECT_EQ(Media().GetTemplateNode(birdsId)->GetParent(), back);
    EXPECT_TRUE(Media().GetTemplateNode(robinId));
    EXPECT_EQ(calls.front(), (PaneCall{"tree.insertItem", animalsId.Value(), rootId.Value()}));
    EXPECT_EQ(list.calls.back(), (PaneCall{"list.add", rootId.Value(), animalsId.Value()}));

    ASSERT_TRUE(Undo().Redo());
    // Redo has to reach the bytes of the first execution, not merely some state without the
    // catalog.
    EXPECT_EQ(StoredBytes(*root), after);
    EXPECT_FALSE(Media().GetTemplateNode(animalsId));
}

TEST_F(LibraryCommands, MoveAndBack)
{
    const std::string before = StoredBytes(*root);
    TB_Node* cat = root->Find(U("Local/Animals/Cat.png"));
    const UT_Id catId = cat->GetId();
    TB_MoveNodeCommand command(cat, keep->GetId(), &list, &tree, 0);
    // ExecuteCommand runs the command and files its inverse in one step, unlike the direct Execute
    // in the delete test.
    ASSERT_TRUE(Undo().ExecuteCommand(&command, U("Move")));
    EXPECT_EQ(cat->GetParent(), keep);
    // The old parent is told to drop the item before the new parent is told to show it.
    EXPECT_EQ(list.calls, (std::vector<PaneCall>{{"list.remove", animals->GetId().Value(), catId.Value()},
                                                 {"list.add", keep->GetId().Value(), catId.Value()}}));
    // The inverse is itself a move with the ends swapped: it leads from Keep back to Animals.
    auto* back = dynamic_cast<const TB_MoveNodeCommand*>(Undo().GetUndoCommand());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetDestinationId(), animals->GetId());
    EXPECT_EQ(back->GetParentId(), keep->GetId());
    const std::string after = StoredBytes(*root);

    ASSERT_TRUE(Undo().Undo());
    // The same node object travels back and forth, so cat stays valid through undo and redo.
    EXPECT_EQ(cat->GetParent(), animals);
    EXPECT_EQ(StoredBytes(*root), before);
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(cat->GetParent(), keep);
    EXPECT_EQ(StoredBytes(*root), after);

    // A move a catalog refuses (into itself, its own parent) changes nothing
    // and keeps the history.
    const size_t count = Undo().GetUndoCount();
    // Birds lies inside Animals, so this move would cut the subtree off from the root and make it
    // its own ancestor.
    TB_MoveNodeCommand intoItself(animals, birds->GetId(), &list, &tree, 0);
    EXPECT_FALSE(Undo().ExecuteCommand(&intoItself, U("Move")));
    EXPECT_TRUE(intoItself.ChangedNothing());
    EXPECT_EQ(Undo().GetUndoCount(), count);
    EXPECT_EQ(StoredBytes(*root), after);
}

TEST_F(LibraryCommands, RenameACatalogAndARoot)
{
    // A saved library: the names on disk are known.
    root->SaveWasSuccessfull();
    const std::string before = StoredBytes(*root);
    // Takes the node's id rather than a pointer, so the node is looked up when the command runs.
    TB_RenameNodeCommand command(birds->GetId(), U("Songbirds"), &list, &tree, 0);
    std::unique_ptr<UT_Command> inverse(command.Execute());
    ASSERT_TRUE(inverse);
    EXPECT_EQ(birds->GetName().utf8(), "Songbirds");
    EXPECT_EQ(calls, (std::vector<PaneCall>{{"tree.rename", birds->GetId().Value()}}));
    // The list is told the parent's id first, since it shows the items of one catalog.
    EXPECT_EQ(list.calls, (std::vector<PaneCall>{{"list.rename", animals->GetId().Value(), birds->GetId().Value()}}));
    const std::string after = StoredBytes(*root);
    Undo().AddUndo(std::move(inverse), U("Rename"));
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(StoredBytes(*root), before);
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(StoredBytes(*root), after);

    // A root has no parent: the item list is not told.
    list.calls.clear();
    TB_RenameNodeCommand rootRename(root->GetId(), U("Project library"), &list, &tree, 0);
    std::unique_ptr<UT_Command> rootBack(rootRename.Execute());
    ASSERT_TRUE(rootBack);
    EXPECT_EQ(root->GetName().utf8(), "Project library");
    EXPECT_TRUE(list.calls.empty());
    // The inverse is run by hand, outside the history, so the command it returns has to be deleted
    // here.
    delete rootBack->Execute();
    EXPECT_EQ(root->GetName().utf8(), "Local");

    // A change of letter case alone changes nothing.
    TB_RenameNodeCommand sameName(keep->GetId(), U("KEEP"), &list, &tree, 0);
    // A rename that changes nothing returns null instead of an inverse, so there is nothing to
    // file for undo. "Keep" and "KEEP" count as the same name.
    EXPECT_EQ(sameName.Execute(), nullptr);
    EXPECT_TRUE(sameName.ChangedNothing());
}

TEST_F(LibraryCommands, NewNodeThroughTheCatalogsMaker)
{
    // Starts without a parent and with a generated name; the command supplies both when it runs,
    // so the node ends up as "Plants" under Keep.
    auto fresh = std::make_unique<TB_CatalogNode>(nullptr, Mgr().GetNextCatalogName(), true);
    // Read now, because the node is moved into the command two lines below.
    const UT_Id freshId = fresh->GetId();
    std::unique_ptr<UT_Command> command =
        keep->MakeNewNodeCommand(std::move(fresh), &list, &tree, keep->GetId(), U("Plants"), 0);
    ASSERT_TRUE(dynamic_cast<TB_NewNodeCommand*>(command.get()));
    // The command exists but has not run yet; this is the state undo must return to.
    const std::string before = StoredBytes(*root);
    ASSERT_TRUE(Undo().ExecuteCommand(command.get(), U("New Catalog")));
    TB_Node* added = Media().GetTemplateNode(freshId);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->GetName().utf8(), "Plants");
    EXPECT_EQ(added->GetParent(), keep);
    EXPECT_EQ(calls.front(), (PaneCall{"tree.insertItem", freshId.Value(), keep->GetId().Value()}));
    const std::string after = StoredBytes(*root);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(StoredBytes(*root), before);
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(StoredBytes(*root), after);
}

// Commands whose node is gone change nothing and keep both histories.
TEST_F(LibraryCommands, ANodeNoLongerRegisteredChangesNothing)
{
    TB_RenameNodeCommand first(keep->GetId(), U("Kept"), &list, &tree, 0);
    // The rename, undo, redo and undo leave one entry waiting to be redone, which the refused
    // commands below must not drop.
    std::unique_ptr<UT_Command> undoRename(first.Execute());
    Undo().AddUndo(std::move(undoRename), U("Rename"));
    ASSERT_TRUE(Undo().Undo()); // one redo entry
    ASSERT_TRUE(Undo().Redo());
    ASSERT_TRUE(Undo().Undo());
    ASSERT_EQ(Undo().GetRedoCount(), 1u);

    // Both commands are made while Birds is still registered. It is then deleted behind their
    // back, so they must notice by its id that it is gone and not touch the old pointer.
    TB_DeleteNodeCommand deleteIt(birds, &list, &tree, 0);
    TB_MoveNodeCommand moveIt(birds, keep->GetId(), &list, &tree, 0);
    animals->DeleteChild(birds);
    // Taken after the deletion, so a difference later can come only from the refused commands.
    const std::string before = StoredBytes(*root);
    for (UT_Command* command : std::initializer_list<UT_Command*>{&deleteIt, &moveIt}) {
        EXPECT_FALSE(Undo().ExecuteCommand(command, U("x")));
        EXPECT_TRUE(command->ChangedNothing());
    }
    // A payload-less new-node command under a catalog that is gone.
    TB_NewNodeCommand orphan(keep, &list, &tree, UT_Id(12345), UT_String(), 0);
    // No catalog is registered under this id, so there is no place to add a node.
    EXPECT_FALSE(Undo().ExecuteCommand(&orphan, U("x")));
    EXPECT_EQ(Undo().GetRedoCount(), 1u);
    EXPECT_EQ(StoredBytes(*root), before);
}

// A template the project uses as a clip: its rename announces the clip's
// scene (kind 8) so that the views showing the clip show the new name, and
// undo gives the old name and the library's stored bytes back, on a saved
// library as on one never saved (whose items have no name on disk yet).
class LibraryClipRename : public BrowserFixture {
protected:
    UT_UndoRedoManager& Undo() { return *project->GetUndoRedoManager(); }
};

TEST_F(LibraryClipRename, RenamingATemplateUsedAsAClipAnnouncesItsScene)
{
    // Keeps the kind and scene of scene notices and ignores the other categories, so the
    // comparisons below see nothing else.
    struct Recorder : AS_DopeSheetObserverInterface {
        void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override
        {
            if (data.m_category == AS_DopeSheetUpdateData::SceneCategory)
                seen.emplace_back(data.m_kind, data.m_scene);
        }
        std::vector<std::pair<int, CDopeSheetObj*>> seen;
    };
    // The first pass ends redone, so its template is still called Run.vzt when the second pass
    // renames Jump.vzt to that same name.
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved library" : "never-saved library");
        TB_VorlZaskTemplate* walk = AddTemplate(local, saved ? "Walk.vzt" : "Jump.vzt", kRed, 2);
        if (saved)
            ASSERT_TRUE(Save());
        AS_MediaObj* clip = walk->GetMediaObj(true, true);
        ASSERT_TRUE(clip && clip->GetDopeSheet()) << "the template is not used as a clip";
        CDopeSheetObj* clipScene = clip->GetDopeSheet();
        const std::string oldName = walk->GetName().utf8();
        // Taken after the clip is made, so that making it does not count as a change of the
        // rename.
        const std::string before = StoredBytes(*local);

        Recorder recorder;
        AS_DopeSheetNotifProxy* channel = AS_DopeSheetNotifProxy::GetInstance();
        ASSERT_TRUE(channel);
        // Added after the set-up, so that its notices are not recorded. The recorder is local to
        // this pass and is removed at the end, before it is destroyed.
        channel->AddObserver(&recorder);
        RecordingList list;
        // There is no tree pane here: the command gets null for it and must manage with the list
        // alone.
        TB_RenameNodeCommand command(walk->GetId(), U("Run"), &list, nullptr, scene->GetDopeSheetId());
        ASSERT_TRUE(Undo().ExecuteCommand(&command, U("Rename")));
        // The new name is given without an extension, and the template keeps its own: "Run"
        // becomes "Run.vzt".
        EXPECT_EQ(walk->GetName().utf8(), "Run.vzt");
        EXPECT_EQ(clipScene->GetName().utf8(), AS_MediaObj::SceneName(U("Run.vzt")).utf8());
        const std::vector<std::pair<int, CDopeSheetObj*>> renamed{{AS_DopeSheetUpdateData::SceneRenamed, clipScene}};
        // Exactly one notice is expected, for the clip's own scene and not for the scene that
        // shows it.
        EXPECT_EQ(recorder.seen, renamed);
        EXPECT_EQ(list.calls, (std::vector<PaneCall>{{"list.rename", local->GetId().Value(), walk->GetId().Value()}}));
        const std::string after = StoredBytes(*local);
        // Compared inside EXPECT_TRUE, so a failure does not print the whole binary contents.
        EXPECT_TRUE(after != before);

        recorder.seen.clear();
        ASSERT_TRUE(Undo().Undo());
        EXPECT_EQ(walk->GetName().utf8(), oldName);
        EXPECT_EQ(clipScene->GetName().utf8(), AS_MediaObj::SceneName(U(oldName)).utf8());
        // Undo is a rename too, so it must announce the same scene again; otherwise views would go
        // on showing "Run".
        EXPECT_EQ(recorder.seen, renamed);
        EXPECT_TRUE(StoredBytes(*local) == before) << "undone, the library stores other bytes";
        ASSERT_TRUE(Undo().Redo());
        EXPECT_TRUE(StoredBytes(*local) == after) << "redone, the library stores other bytes";
        channel->RemoveObserver(&recorder);
    }
}

} // namespace
