// The strip of library covers and the art-library panel in real windows
// over a real project: choosing covers, cover pictures from a library's
// folder, template drags over a cover, the library commands with answered
// questions, and the panel's list switches.

#include "BrowserEnv.h"

#include "document/payloads/DD_DragFileDescriptor.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/ModalAnswerer.h"
#include "gui/StepScript.h"
#include "gui/XTestDriver.h"
#include "library/artlibrary/TB_ArtLibrary.h"
#include "library/artlibrary/TB_CategoriesSelector.h"
#include "support/UndoRoundTrip.h"
#include "support/WaitFor.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "edittools/selection/DT_Selection.h"
#include "views/tools/DT_DrawingToolManager.h"
#include "views/tools/DT_ToolContext.h"
#include "support/RunQueueClock.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QTest>

using namespace lb_test;

namespace {

// Does nothing when run. It is there to put one entry into the undo history, so that a count of
// zero later proves the history was cleared.
struct NoStep : UT_Command {
    UT_Command* Execute() override { return nullptr; }
};

// Joins a cover strip and a template list inside one window, over the project and libraries of the
// base fixture. A test first adds its libraries and files, then calls Show(), which builds the
// covers from whatever libraries exist at that moment. After that it drives the strip and checks
// both the strip and the list.
class WindowCategories : public BrowserFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first: the widgets below are built from its item collection and
        // its project.
        BrowserFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(640, 480);
        strip = new TB_CategoriesSelector(items, window.get());
        strip->setGeometry(0, 0, 600, strip->height());
        // The list starts at y 120, below the strip, which is 100 pixels high with the 90 pixel
        // skin cover. Both widgets are children of the window, so tests must not delete them.
        list = new TB_RightListCtrl(items, nullptr, window.get(), nullptr, false);
        list->setGeometry(0, 120, 600, 340);
        list->ConnectToAnimationSet(project.get());
        // The two panes are tied both ways. The strip's choice decides which library the list
        // shows, so a strip without its list would leave the list checks with nothing to follow.
        list->SetLeftPane(strip);
        strip->SetRightPane(list);
        strip->ConnectToAnimationSet(project.get());
    }
    // Kept apart from SetUp so that a test can still add libraries, templates or picture files
    // before the covers are made.
    void Show()
    {
        // Brings the covers in line with the manager's root nodes. It also drops covers: after the
        // manager is cleared, the same call leaves a count of 0.
        strip->CrtlSyncToRootNodes();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The window and its child widgets go while the project and the item collection they were
        // built on still exist; the base fixture is torn down after them.
        window.reset();
        BrowserFixture::TearDown();
    }
    // A writable global library in a folder of its own.
    TB_CatalogRootNode* Library(const std::string& name)
    {
        // The folder and the file carry the same name: "Third" gives Libs/Third/Third.vzc under
        // the test's temporary folder.
        const std::string dir = tmp.file("Libs/" + name);
        QDir().mkpath(QString::fromStdString(dir));
        TB_CatalogRootNode* root = Mgr().NewGlobalRootNode(F(dir + "/" + name + ".vzc"), U(name));
        // Unlocked by hand so that the library takes changes. A locked library refuses a cover
        // drop, for example.
        root->Lock(false);
        return root;
    }
    std::string SelectedName() const
    {
        TB_Node* node = strip->SelectedElement().GetNode();
        return node ? node->GetName().utf8() : std::string("<none>");
    }
    UT_UndoRedoManager& Undo() { return *project->GetUndoRedoManager(); }

    // Owns the strip and the list through Qt's parent relation. The two raw pointers below are
    // valid from SetUp until the window is reset in TearDown.
    std::unique_ptr<QWidget> window;
    TB_CategoriesSelector* strip = nullptr;
    TB_RightListCtrl* list = nullptr;
};

TEST_F(WindowCategories, CoversFollowTheLibrariesAndWrapBothWays)
{
    // Added before Show(), so the strip finds it along with the fixture's own Local and Global
    // libraries: three covers, with Third at the end.
    Library("Third");
    Show();
    ASSERT_EQ(strip->CoverCount(), 3);
    EXPECT_EQ(SelectedName(), "Local") << "the first cover is chosen";
    EXPECT_EQ(strip->SelectionLabel()->text(), "1 / 3");
    EXPECT_EQ(list->GetParentItemId(), strip->Selected()->GetItemId()) << "the list shows the chosen library";
    // One cover plus 10 pixels: 90 + 10 = 100.
    EXPECT_EQ(strip->height(), strip->EmptyCover().height() + 10);
    EXPECT_EQ(strip->EmptyCover().size(), QSize(72, 90)) << "the skin's empty cover";

    struct Step {
        const char* what;
        std::function<void()> act;
        const char* chosen;
    };
    // The steps form a chain, each starting from the choice the one before it left: Local, back to
    // Third, on to Local, Global, then Local, Third, Global, Third. Moving or inserting a row
    // changes what the later rows must expect. The sixth panel would be index 5; with three covers
    // it ends at index 2.
    const std::vector<Step> steps = {
        {"prev on the first", [&] { strip->OnSelectPrev(); }, "Third"},
        {"next on the last", [&] { strip->OnSelectNext(); }, "Local"},
        {"next", [&] { strip->OnSelectNext(); }, "Global"},
        {"first panel", [&] { strip->OnShowTemplatesFirstPanel(); }, "Local"},
        {"sixth panel, clamped", [&] { strip->OnShowTemplatesSixthPanel(); }, "Third"},
        {"second panel", [&] { strip->OnShowTemplatesSecondPanel(); }, "Global"},
        {"a click on a cover", [&] { QTest::mouseClick(strip->Cover(2), Qt::LeftButton); }, "Third"},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(SelectedName(), s.chosen) << s.what;
    }
    // In library order on screen, the chosen one at full size.
    EXPECT_LT(strip->Cover(0)->x(), strip->Cover(1)->x());
    EXPECT_LT(strip->Cover(1)->x(), strip->Cover(2)->x());
    // The last step chose Third, so cover 2 is the one at full size.
    EXPECT_EQ(strip->Selected()->Scale(), 1.0);
    // Cover 0 is two places away from the chosen cover 2. The expected scale 0.7225 is 0.85
    // squared, and the opacity 0.3025 is 0.55 squared.
    EXPECT_NEAR(strip->Cover(0)->Scale(), 0.7225, 1e-12);
    EXPECT_NEAR(strip->Cover(0)->Opacity(), 0.3025, 1e-12);

    // Hovered with the real pointer: fainter covers light up and shrink.
    XTestDriver x;
    ASSERT_TRUE(x.IsOpen());
    TB_CategoriesSelectorItem* far = strip->Cover(0);
    x.MoveTo(far->mapToGlobal(far->rect().center()));
    // Pointer moves travel through the X server and come back as events some time later, so the
    // hover state is waited for and not read straight after the move.
    VZ_WAIT_TRUE_T(far->IsHovered(), 5000);
    EXPECT_EQ(far->PaintState().opacity, 1.0);
    // Hovering takes 0.04 off the scale: 0.7225 - 0.04 = 0.6825. The opacity goes to full,
    // whatever the distance from the chosen cover.
    EXPECT_NEAR(far->PaintState().scale, 0.6825, 1e-12);
    // The point (300, 400) lies over the list, well below the strip, so the pointer leaves the
    // cover.
    x.MoveTo(window->mapToGlobal(QPoint(300, 400)));
    VZ_WAIT_TRUE_T(!far->IsHovered(), 5000);
}

TEST_F(WindowCategories, PrevWithCoversButNoneChosenTakesTheLast)
{
    TB_CatalogRootNode* a = Library("A");
    TB_CatalogRootNode* b = Library("B");
    // Empties the manager, the fixture's libraries included, so that the strip starts without
    // covers. The pointers a and b are set again below before they are used.
    Mgr().Clear();
    Show();
    ASSERT_EQ(strip->CoverCount(), 0);
    // With no covers, both stepping on and choosing by index must leave the choice empty.
    strip->OnSelectNext();
    strip->setSelectedItemNdx(2);
    EXPECT_EQ(strip->Selected(), nullptr) << "nothing to choose";
    a = Library("A");
    b = Library("B");
    strip->AddRootCatalog(a, nullptr);
    // B is added with A's cover as the second argument and ends up behind it. The step back below
    // relies on B being the last cover.
    strip->AddRootCatalog(b, strip->Cover(0));
    ASSERT_EQ(strip->Selected(), nullptr) << "adding chooses nothing";
    // Nothing is chosen, so there is no cover to step back from. The strip takes the last of the
    // two, index 1.
    strip->OnSelectPrev();
    EXPECT_EQ(SelectedName(), "B");
}

TEST_F(WindowCategories, ThumbnailFileInTheLibraryFolderShowsMergedIntoItsBook)
{
    TB_CatalogRootNode* lib = Library("Pictures");
    const QString dir = QString::fromStdString(tmp.file("Libs/Pictures"));
    QProcess magick;
    // A plain 72 by 90 picture, the size of the skin's empty cover. The PNG32 prefix makes
    // ImageMagick write 32-bit RGBA whatever the colours in the picture, so no palette file comes
    // out.
    magick.start("convert", {"-size", "72x90", "xc:#203080", "PNG32:" + dir + "/book.png"});
    ASSERT_TRUE(vztest::WaitForFinished(magick, 30000));
    // Red, with a lime block over x 25 to 74 at full height. That block is 50 by 60, nearly the
    // same shape as the 44 by 53 area of the book it is merged into.
    magick.start("convert", {"-size", "100x60", "xc:red", "-fill", "lime", "-draw", "rectangle 25,0 74,59",
                             "PNG32:" + dir + "/thumbnail.png"});
    ASSERT_TRUE(vztest::WaitForFinished(magick, 30000));
    // The library names no template as its cover, so the picture seen below must come from the
    // files in its folder.
    ASSERT_EQ(lib->GetThumbnailSource(), nullptr);
    // Shown after both files are written, since the covers are made here.
    Show();
    TB_CategoriesSelectorItem* cover = strip->CoverOf(lib->GetId());
    ASSERT_NE(cover, nullptr);
    ASSERT_TRUE(cover->HasCover());
    // The expected picture is built by merging the same two files into the 44 by 53 area at (16,
    // 22).
    const QImage expected =
        TB_MergeThumbnail(QPixmap(dir + "/book.png"), QPixmap(dir + "/thumbnail.png"), QRect(16, 22, 44, 53)).toImage();
    EXPECT_EQ(MagickDifferentPixels(cover->pixmap().toImage(), expected), 0);
    // Two pixels checked by plain colour, without leaning on the merge function. Point (30, 50)
    // lies inside the merged area, which spans x 16 to 59 and y 22 to 74, and shows the lime
    // block.
    EXPECT_EQ(cover->pixmap().toImage().pixelColor(30, 50), QColor(Qt::green));
    // Point (4, 4) lies outside the merged area, so the book's own colour must show through.
    EXPECT_EQ(cover->pixmap().toImage().pixelColor(4, 4), QColor(0x20, 0x30, 0x80));
    // The empty local library keeps the empty cover.
    EXPECT_FALSE(strip->CoverOf(local->GetId())->HasCover());
}

TEST_F(WindowCategories, TemplateDraggedOverItsCoverPreviewsAndDropKeepsIt)
{
    TB_CatalogRootNode* lib = Library("Drag");
    // Red is added first and so becomes the cover while no source is set. The order of these two
    // lines matters to the checks on the first cover.
    TB_VorlZaskTemplate* red = AddTemplate(lib, "Red.vzt", kRed, 1);
    TB_VorlZaskTemplate* blue = AddTemplate(lib, "Blue.vzt", kBlue, 1);
    TB_VorlZaskTemplate* other = AddTemplate(local, "Other.vzt", kBlue, 1);
    Show();
    TB_CategoriesSelectorItem* cover = strip->CoverOf(lib->GetId());
    ASSERT_NE(cover, nullptr);
    // The picture before any drag, kept as the reference for the leave and refusal checks.
    const QImage own = cover->pixmap().toImage();
    ASSERT_GT(ColourShare(own, QColor(200, 40, 40)), 0.005) << "the first template is the library's cover";
    const DD_DragTemplateFileDescriptor descriptor;
    // The drag message carries just a node id, so the cover has to find the template by that id.
    auto message = [](TB_Node* node) {
        DD_DragMessage m;
        m.m_sourceId = node->GetId();
        return m;
    };

    // Over its cover: blue shows; leaving restores red.
    EXPECT_TRUE(cover->DragEnter(message(blue), descriptor).IsCopy());
    EXPECT_GT(ColourShare(cover->pixmap().toImage(), QColor(40, 40, 200)), 0.005);
    EXPECT_TRUE(cover->DragOver(message(blue), descriptor).IsCopy());
    cover->DragLeave();
    EXPECT_EQ(MagickDifferentPixels(cover->pixmap().toImage(), own), 0);

    // Refused: another library's template, and any template of a locked library.
    struct Refusal {
        const char* what;
        TB_Node* node;
        bool lock;
    };
    for (const Refusal& r : {Refusal{"another library's template", other, false}, Refusal{"locked", blue, true}}) {
        // Set anew in each round: the first refuses a foreign template although the library is
        // writable, the second refuses the library's own template because it is locked.
        lib->Lock(r.lock);
        EXPECT_FALSE(cover->DragEnter(message(r.node), descriptor).IsCopy()) << r.what;
        EXPECT_EQ(MagickDifferentPixels(cover->pixmap().toImage(), own), 0) << r.what;
        cover->DragLeave();
    }
    // The last round left the library locked, and a locked one would refuse the drop below.
    lib->Lock(false);

    // Dropped: blue is the library's cover for good.
    ASSERT_TRUE(cover->DragEnter(message(blue), descriptor).IsCopy());
    std::unique_ptr<DD_DragObject> payload = Payload(kBlue, 1);
    EXPECT_TRUE(cover->DropObject(DD_DropMode(), *payload));
    // The source is the very node that was dragged, already in the library, and not a new template
    // made from the payload.
    EXPECT_EQ(lib->GetThumbnailSource(), blue);
    EXPECT_GT(ColourShare(cover->pixmap().toImage(), QColor(40, 40, 200)), 0.005);
    // Refreshing for Red, the first template, must not bring back the first-template rule: a
    // source that has been set goes before it.
    strip->RefreshForAdd(lib->GetId(), red);
    EXPECT_GT(ColourShare(cover->pixmap().toImage(), QColor(40, 40, 200)), 0.005) << "rebuilt from the source";
}

TEST_F(WindowCategories, TemplateDraggedFromTheListOntoItsCoverThroughTheXServer)
{
    XTestDriver x;
    ASSERT_TRUE(x.IsOpen());
    TB_CatalogRootNode* lib = Library("Drag");
    AddTemplate(lib, "Red.vzt", kRed, 1);
    TB_VorlZaskTemplate* blue = AddTemplate(lib, "Blue.vzt", kBlue, 1);
    Show();
    // Moved before any screen position is worked out. The points used by the script come from
    // mapToGlobal and would be wrong after a later move.
    window->move(0, 0);
    list->setMode(UI_MultipleListView::LargeIcons);
    // Choosing the library makes the list show its two templates, so that Blue can be picked up
    // there.
    strip->SelectNode(lib);
    ASSERT_EQ(list->count(), 2);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    TB_CategoriesSelectorItem* cover = strip->CoverOf(lib->GetId());
    ASSERT_NE(cover, nullptr);
    // Exactly zero blue at the start, so any blue found later comes from the drag or the drop.
    ASSERT_EQ(ColourShare(cover->pixmap().toImage(), QColor(40, 40, 200)), 0.0) << "red is the cover at first";
    const QPoint from = list->iconView()->viewport()->mapToGlobal(
        list->iconView()->visualItemRect(Named(*list, "Blue.vzt")->iconEntry()).center());
    const QPoint to = cover->mapToGlobal(cover->rect().center());

    double previewShare = 0;
    StepScript script;
    script.Add("over the item", [&] { x.MoveTo(from); });
    script.Add("press", [&] { x.Press(1); }, 80);
    // Small moves with the button held, 4 to 24 pixels from the press, let the drag start near the
    // item before the long way to the cover. The distance d is captured by value because the step
    // runs after the loop has ended.
    for (int d : {4, 8, 12, 16, 24})
        script.Add("start moving", [&, d] { x.MoveTo(from + QPoint(d, -2)); }, 40);
    // An empty action with a condition: the script waits here until the list reports a running
    // drag, so the pointer does not set off too early.
    script.Add("drag running", [] {}, 30, [&] { return list->IsDragging(); });
    // Stops 2 pixels beside the target first, so that the cover sees a further move when the
    // pointer reaches its centre.
    script.Add("approach", [&] { x.MoveTo(to + QPoint(2, 2)); }, 80);
    script.Add("over the cover", [&] { x.MoveTo(to); }, 150);
    // The share is taken while the cover still accepts the drag. After the release the dropped
    // cover is blue too, and a preview could no longer be told from it.
    script.Add("previewed", [&] { previewShare = ColourShare(cover->pixmap().toImage(), QColor(40, 40, 200)); },
               30, [&] { return cover->IsDragAccepted(); });
    script.Add("release", [&] { x.Release(1); }, 100);
    script.Add("drag over", [] {}, 30, [&] { return !list->IsDragging(); });
    script.Start(20000);
    VZ_WAIT_TRUE_T(script.Finished(), 40000);
    EXPECT_EQ(script.Failure(), "");
    EXPECT_GT(previewShare, 0.005) << "the dragged template shows as the cover while over it";
    EXPECT_EQ(lib->GetThumbnailSource(), blue) << "dropped: the library's cover for good";
    EXPECT_GT(ColourShare(cover->pixmap().toImage(), QColor(40, 40, 200)), 0.005);
}

TEST_F(WindowCategories, LibraryCommandsWithAnsweredQuestions)
{
    Show();
    // Later checks compare with this count, so they do not depend on how many libraries the
    // fixture opens.
    const int before = strip->CoverCount();
    // New: the next free "Catalog N" folder of the default global folder.
    QDir().mkpath(QString::fromStdString(DefaultGlobalDir() + "/Catalog 1"));
    // The name comes from the folders on disk: Catalog 1 exists as an empty folder, so the new
    // library has to take another name.
    strip->OnNewLibrary();
    ASSERT_EQ(strip->CoverCount(), before + 1);
    // A new library is put at the end of the root list, which is how the test gets hold of it here
    // and below.
    TB_CatalogRootNode* made = Mgr().GetRootList().back();
    EXPECT_EQ(SelectedName(), made->GetName().utf8()) << "the new library is chosen";
    EXPECT_NE(made->GetName().utf8(), "Catalog 1") << "a taken folder is passed over";
    const std::string name = made->GetName().utf8();
    const std::string dir = DefaultGlobalDir() + "/" + name;
    EXPECT_TRUE(Exists(dir + "/" + name + ".vzc"));
    EXPECT_FALSE(made->IsLocked());

    // Delete: only its files go; an unrelated file keeps the folder.
    WriteFile(dir + "/notes.txt", "mine");
    messages.records.clear();
    // Reply 0 answers No and 1 answers Yes. The reply stays set until it is changed, so the second
    // deletion further down is also answered Yes.
    messages.messageReply = 0;
    strip->OnDeleteLibrary();
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].text.utf8(), "Are you sure you want to remove the collection?");
    EXPECT_EQ(strip->CoverCount(), before + 1) << "No keeps it";
    messages.messageReply = 1;
    strip->OnDeleteLibrary();
    EXPECT_EQ(strip->CoverCount(), before);
    EXPECT_FALSE(Exists(dir + "/" + name + ".vzc"));
    EXPECT_TRUE(Exists(dir + "/notes.txt")) << "a file the library does not name stays";

    // A second library deleted from an emptied folder takes the folder.
    strip->OnNewLibrary();
    // The path is worked out before the deletion, while the library can still be asked for its
    // name.
    const std::string dir2 = DefaultGlobalDir() + "/" + Mgr().GetRootList().back()->GetName().utf8();
    strip->OnDeleteLibrary();
    EXPECT_FALSE(Exists(dir2));

    // Lock: a writable library without changes turns read-only at once,
    // clearing the history; a lock file held elsewhere refuses the way back.
    strip->OnNewLibrary();
    TB_CatalogRootNode* lib = Mgr().GetRootList().back();
    // Marks the library as saved. With changes pending, switching the lock would bring up a
    // question, and this part checks that none comes.
    lib->SaveWasSuccessfull();
    // One entry in the history, so that the count of 0 after the switch shows it was cleared and
    // had not been empty from the start.
    Undo().AddUndo(new NoStep(), U("Step"));
    messages.records.clear();
    strip->OnLock();
    // Fetched again from the manager after the switch, and the earlier pointer is not used any
    // more.
    lib = Mgr().GetRootList().back();
    EXPECT_TRUE(lib->IsLocked());
    EXPECT_TRUE(messages.records.empty()) << "no question without changes";
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
    PL_FileSpec lock = lib->GetLockFileSpec();
    // Stands in for a second running program that holds the library: the lock file exists before
    // this test asks for write access.
    WriteFile(lock.GetUTF8Path(), "another copy");
    strip->SelectNode(lib);
    // The library is read-only now, so the same command tries to make it writable and meets the
    // foreign lock file.
    strip->OnLock();
    // The whole list of warnings is compared, so a second warning would fail the test as well.
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"Cannot obtain write access on this library"}));
    EXPECT_TRUE(Mgr().GetRootList().back()->IsLocked());
    QFile::remove(QString::fromStdString(lock.GetUTF8Path()));

    // Close with changes: the question; the last library closed leaves no
    // cover chosen and the list empty.
    Mgr().Clear();
    strip->CrtlSyncToRootNodes();
    ASSERT_EQ(strip->CoverCount(), 0);
    strip->OnNewLibrary();
    lib = Mgr().GetRootList().back();
    auto* catalog = new TB_CatalogNode(lib, U("Changed"), true);
    // Adding a catalog is the change that makes closing ask its question.
    lib->AddChild(catalog);
    messages.records.clear();
    messages.messageReply = 0;
    strip->OnCloseLibrary();
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].text.utf8(),
              "Closing a modified library. Changes done to this library will not be saved.\nDo you want to close "
              "this library?");
    // Answered No: the one library stays open. After Yes below, the count falls to 0 and the label
    // reads "0 / 0".
    EXPECT_EQ(strip->CoverCount(), 1);
    messages.messageReply = 1;
    strip->OnCloseLibrary();
    EXPECT_EQ(strip->CoverCount(), 0);
    EXPECT_EQ(strip->Selected(), nullptr);
    EXPECT_EQ(strip->SelectionLabel()->text(), "0 / 0");
    EXPECT_EQ(list->count(), 0);
}

TEST_F(WindowCategories, OpenAsksAgainForAnOpenOrUnreadableLibrary)
{
    // Two libraries on disk, written by the program; the second closed.
    Show();
    const auto fileOf = [&](TB_CatalogRootNode* root) {
        const std::string n = root->GetName().utf8();
        return DefaultGlobalDir() + "/" + n + "/" + n + ".vzc";
    };
    strip->OnNewLibrary();
    // Both paths are taken while the libraries are open, since fileOf asks the node for its name.
    const std::string open = fileOf(Mgr().GetRootList().back());
    strip->OnNewLibrary();
    const std::string name = Mgr().GetRootList().back()->GetName().utf8();
    const std::string file = fileOf(Mgr().GetRootList().back());
    ASSERT_TRUE(Exists(open));
    ASSERT_TRUE(Exists(file));
    WriteFile(tmp.file("Broken/Broken.vzc"), "not a library");
    // Creating a library also chooses it, so the second one is closed here and the first stays
    // open.
    strip->OnCloseLibrary();
    // Count and choice are noted after the close. Opening may add one cover and must leave the
    // choice alone.
    const int covers = strip->CoverCount();
    const std::string chosen = SelectedName();

    // Builds an answer for one file dialog. The path is captured by value because the answer runs
    // later, when the dialog is up.
    const auto pick = [](const std::string& path) {
        return [path](QWidget* dialog) {
            auto* d = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(d, nullptr);
            // The names fileNameEdit and buttonBox belong to the widgets inside Qt's own file
            // dialog. A native system dialog has no such children, and the lookups would return
            // null.
            auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromStdString(path));
            auto* box = d->findChild<QDialogButtonBox*>("buttonBox");
            ASSERT_NE(box, nullptr);
            QPushButton* button = box->button(QDialogButtonBox::Open);
            ASSERT_NE(button, nullptr);
            // The Open button may become enabled a little after the text is set, so it is waited
            // for before the click.
            ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 5000));
            ModalAnswerer::Click(button);
        };
    };
    ModalAnswerer answers;
    // Three answers for a single call of the open command: the first file is already open and the
    // second cannot be read, so each brings a warning and the dialog again. The third opens and
    // ends the loop.
    answers.Then(pick(open));
    answers.Then(pick(tmp.file("Broken/Broken.vzc")));
    answers.Then(pick(file));
    messages.records.clear();
    strip->OnOpenLibrary();
    EXPECT_TRUE(answers.Failures().empty()) << ::testing::PrintToString(answers.Failures());
    EXPECT_EQ(Warnings(), (std::vector<std::string>{
                              "A template library in this folder is already opened. Choose a different template "
                              "library.",
                              "Cannot open following library:\nPath:\"" + tmp.file("Broken/Broken.vzc") + "\""}));
    // Three files were picked and one cover was added.
    ASSERT_EQ(strip->CoverCount(), covers + 1);
    EXPECT_EQ(Mgr().GetRootList().back()->GetName().utf8(), name);
    EXPECT_EQ(SelectedName(), chosen) << "opening chooses nothing";
}

TEST_F(WindowCategories, DeletingAChosenCatalogIsOneStep)
{
    Show();
    auto* catalog = new TB_CatalogNode(local, U("Animals"), true);
    local->AddChild(catalog);
    strip->SelectNode(local);
    // A fresh object for each query, so that a state left by an earlier update cannot pass for the
    // new answer.
    GUT_CmdUI ui;
    strip->OnUpdateTbLeftContextDelete(&ui);
    EXPECT_FALSE(ui.IsEnabled()) << "a library is no catalog to delete";
    // Gives the catalog a cover of its own next to its library's, so that it can be chosen in the
    // strip.
    ASSERT_TRUE(strip->InsertTBItem(catalog, local->GetId()));
    strip->setSelected(strip->CoverOf(catalog->GetId()));
    ASSERT_EQ(SelectedName(), "Animals");
    GUT_CmdUI on;
    strip->OnUpdateTbLeftContextDelete(&on);
    EXPECT_TRUE(on.IsEnabled());
    EXPECT_EQ(on.GetText().utf8(), "&Delete");
    // The library's stored form with the catalog in it, to be compared after the undo.
    const std::string bytes = StoredBytes(*local);
    // Copied before the deletion, so that the lookup below does not touch the catalog afterwards.
    const UT_Id catalogId = catalog->GetId();
    strip->OnTbLeftContextDelete();
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "&Delete");
    EXPECT_EQ(strip->CoverOf(catalogId), nullptr) << "its cover went with it";
    ASSERT_TRUE(Undo().Undo());
    // A single undo has to bring the library back byte for byte; a deletion split into two steps
    // would leave a difference here.
    EXPECT_EQ(StoredBytes(*local), bytes);
}

// Needs no window of its own: each test builds a whole panel, which brings its own strip and list.
class WindowArtLibrary : public BrowserFixture {};

TEST_F(WindowArtLibrary, PanelListSwitchesAnswerCacheAndSaveOnDelete)
{
    TB_VorlZaskTemplate* templ = AddTemplate(local, "Walk.vzt", kRed, 1);
    // Made without a drawing tool manager, so there can be no drawing selection. That alone keeps
    // export off below, while import depends on the chosen template.
    auto panel = std::make_unique<TB_ArtLibrary>(nullptr, nullptr);
    panel->resize(480, 400);
    panel->ConnectToAnimationSet(project.get());
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    TB_RightListCtrl* panelList = panel->GetList();
    EXPECT_EQ(panelList->mode(), UI_MultipleListView::LargeIcons);
    EXPECT_TRUE(panelList->IsCopyDisabled());
    EXPECT_TRUE(panelList->IsPasteDisabled());
    EXPECT_TRUE(panelList->IsContextMenuDisabled());
    EXPECT_EQ(panel->GetSelector()->CoverCount(), int(Mgr().GetRootList().size()));
    EXPECT_GE(panelList->y(), panel->GetSelector()->y() + panel->GetSelector()->height()) << "the strip above the list";
    ASSERT_EQ(panelList->count(), 1);

    // Without a drawing selection, export is off; import is on for a template.
    panelList->setSelected(panelList->ItemAt(0), true);
    GUT_CmdUI exporting, importing;
    panel->UpdateExportTemplate(&exporting);
    panel->UpdateImportTemplate(&importing);
    EXPECT_FALSE(exporting.IsEnabled());
    EXPECT_TRUE(importing.IsEnabled());

    // The page answer is remembered for the process: the item gone from
    // the panel's collection still answers as before.
    const TB_ItemId id = panelList->GetSelectedItemId();
    // The answers belong to the class and not to one panel. Emptying them first means the answer
    // below is worked out anew and not left over from another test.
    TB_ArtLibrary::ForgetTemplateAnswers();
    EXPECT_TRUE(panel->ItsVectorDrawingObjTemplate(id));
    (void)templ;

    // Deleting the panel saves every open library.
    local->SetModif(true);
    {
        // The log is fetched before the panel is destroyed and executed after it. The file is
        // looked for once the block has let go of the log.
        SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
        log->SetJournalFolder(F(ProjectDir()));
        panel.reset();
        EXPECT_TRUE(log->Execute());
    }
    EXPECT_TRUE(Exists(LocalDir() + "/Local.vzc"));
}

} // namespace

namespace {

TEST_F(WindowArtLibrary, ExportOverARealDrawingToolManagerUpToTheLimit)
{
    AS_VectorGraphicLevelObj* walk = AddElement("Walk", {kRed});
    const std::unique_ptr<DD_DragDataStore> data = TemplateData(kBlue, 1);
    // 95 templates, one short of the limit of 96, so a single export is enough to reach it.
    for (int i = 0; i < 95; ++i)
        local->AddChild(new TB_VorlZaskTemplate(local, U(("T" + std::to_string(i) + ".vzt").c_str()), data.get(), true));
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    const AS_COVisIdx column = order->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, walk->GetLevelId());
    AS_GlobalCellIteratorObservable.Initialize(scene, order);
    // Selects the one cell at row 0 in Walk's column and then puts the current position there. The
    // exported template later carries that element's name, Walk.vzt.
    AS_GlobalCellIteratorObservable.SetSelection(0, column, 0, column);
    AS_GlobalCellIteratorObservable.SetCurrentPos(0, column);

    // The drawing tool manager with the select tool holding Walk's square.
    DT_DrawingToolManager tools(project.get());
    AS_DopeSheetDrawingObj* cell = walk->GetDrawing(walk->GetCellDrawingId(0));
    tools.SetCurrentDrawing(cell);
    // The render context a drawing view would give the tools.
    tools.GetToolContext(1)->SetGrOps(&ops);
    tools.SelectTool(DT_DrawingToolManager::kSelect);
    ASSERT_NE(tools.GetCurrentSelectionTool(), nullptr);
    auto* art = dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj());
    ASSERT_NE(art, nullptr);

    auto panel = std::make_unique<TB_ArtLibrary>(&tools, nullptr);
    panel->resize(480, 400);
    panel->ConnectToAnimationSet(project.get());
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    ASSERT_EQ(panel->GetList()->count(), 95);
    // Asks the panel afresh at each call, since the answer changes with the drawing selection, the
    // chosen cover and the number of items.
    auto enabled = [&] {
        GUT_CmdUI ui;
        panel->UpdateExportTemplate(&ui);
        return ui.IsEnabled();
    };
    EXPECT_FALSE(enabled()) << "nothing selected in the drawing";
    // Takes in the whole bottom layer of the drawing, so the selection is no longer empty and
    // export has something to take.
    tools.GetSelection().GetPaintedZoneSelection().AddToSelection(*art->GetBottomLayerNode()->GetLayer());
    ASSERT_FALSE(tools.IsSelectionEmpty());
    EXPECT_TRUE(enabled()) << "95 items";

    messages.records.clear();
    panel->ExportTemplate();
    EXPECT_EQ(project->GetUndoRedoManager()->GetUndoLabel().utf8(), "Export Template");
    ASSERT_EQ(panel->GetList()->count(), 96);
    // The export brings the list from 95 to 96, and reaching the limit is announced in the same
    // step, once.
    ASSERT_EQ(messages.records.size(), 1u) << "told once";
    EXPECT_EQ(messages.records[0].title.utf8(), "Maximum Number of Template Reached");
    EXPECT_EQ(messages.records[0].text.utf8(),
              "You have reached the maximum number of Template. Please delete some one or create a new collection.");
    ASSERT_NE(panel->GetList()->GetSelectedItemId(), TB_ItemId(0));
    EXPECT_EQ(panel->GetItems().At(panel->GetList()->GetSelectedItemId()).GetNode()->GetName().utf8(), "Walk.vzt");
    // The drawing selection is still there, so it is the count that turns export off now.
    EXPECT_FALSE(enabled()) << "96 items";

    // Another library with room takes exports; a chosen catalog does not.
    panel->GetSelector()->OnSelectNext();
    EXPECT_TRUE(enabled()) << "the global library";
    auto* catalog = new TB_CatalogNode(local, U("Sub"), true);
    local->AddChild(catalog);
    ASSERT_TRUE(panel->GetSelector()->InsertTBItem(catalog, local->GetId()));
    panel->GetSelector()->SelectNode(catalog);
    // The new catalog is empty, so the refusal comes from its being a catalog and not from the
    // limit.
    EXPECT_FALSE(enabled()) << "a catalog inside a library";
    // Selection, panel and current drawing are let go in this order while the tool manager the
    // panel was given still exists.
    tools.GetSelection().Clear();
    panel.reset();
    tools.SetCurrentDrawing(nullptr);
}

} // namespace

namespace {

TEST_F(WindowArtLibrary, ImportMergesTheTemplateIntoTheDrawingAsOneStep)
{
    AS_VectorGraphicLevelObj* walk = AddElement("Walk", {kRed});
    AddTemplate(local, "Blue.vzt", kBlue, 1);
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    const AS_COVisIdx column = order->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, walk->GetLevelId());
    AS_GlobalCellIteratorObservable.Initialize(scene, order);
    // Points the shared cell selection at Walk's first cell, the same cell whose drawing is handed
    // to the tools below.
    AS_GlobalCellIteratorObservable.SetSelection(0, column, 0, column);
    AS_GlobalCellIteratorObservable.SetCurrentPos(0, column);
    DT_DrawingToolManager tools(project.get());
    AS_DopeSheetDrawingObj* cell = walk->GetDrawing(walk->GetCellDrawingId(0));
    tools.SetCurrentDrawing(cell);
    tools.GetToolContext(1)->SetGrOps(&ops);

    auto panel = std::make_unique<TB_ArtLibrary>(&tools, nullptr);
    panel->resize(480, 400);
    panel->ConnectToAnimationSet(project.get());
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    ASSERT_EQ(panel->GetList()->count(), 1);
    // Import works on the template chosen in the list, so one has to be selected first.
    panel->GetList()->setSelected(panel->GetList()->ItemAt(0), true);

    UndoRoundTrip trip(*project);
    // Tells the round trip how to turn the state into bytes: the whole scene is written to a file
    // in memory. Two states count as equal when these bytes are.
    trip.SetStore([&] {
        DB_MemFile file;
        {
            // The inner block ends the store before the buffer is read, so that whatever it still
            // holds on to is in the file by then.
            CPersistentStore store(&file, true);
            store.SetFileVersion(CPersistentStore::kCurrentVersion);
            // Set before the scene is stored, so that its colours are written against the
            // project's main palettes.
            store.SetColorContext(project->GetMainPaletteList(), scene->GetDopeSheetId());
            EXPECT_TRUE(store.StoreObject(scene));
        }
        return UndoRoundTrip::Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    });
    const UndoRoundTrip::Result r = trip.Run([&] { panel->ImportTemplate(); });
    // Without this check, an import that changed nothing would also pass an undo comparison.
    EXPECT_NE(r.done, r.before) << "the drawing took the template's art";
    EXPECT_EQ(project->GetUndoRedoManager()->GetUndoLabel().utf8(), "Import Template");
    // The panel was given a pointer to the tool manager, so it goes first, and the tools then let
    // go of the drawing.
    panel.reset();
    tools.SetCurrentDrawing(nullptr);
}

} // namespace
