// The library item list in a real window over a project with a saved local
// library: what each left selection lists, the order of every column, the
// panes kept in step by library commands, thumbnails against direct renders
// of the frame renderer, and the property dialog it fills.

#include "BrowserEnv.h"

#include "core/base/UT_Id.h"
#include "gui/commands/GUT_CmdUI.h"

#include <QHeaderView>
#include <QPixmapCache>
#include <QTableWidget>
#include <QTest>
#include <QUiLoader>
#include <QLabel>

using namespace lb_test;

namespace {

// Puts a list and a preview into a shown window, both working on the fixture's item collection and
// project. The list is given no left pane; tests that need a left selection pass in a
// SelectingTree, whose selected field they set by hand.
class WindowItemList : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(640, 480);
        // The preview is made first because the list takes it as an argument. Both are children of
        // window, which deletes them, so the raw pointers are valid until window is reset.
        preview = new TB_PreviewCtrl(items, window.get());
        preview->setGeometry(420, 0, 200, 200);
        preview->SetAnimationSet(project.get());
        list = new TB_RightListCtrl(items, preview, window.get(), nullptr, false);
        list->setGeometry(0, 0, 400, 460);
        list->ConnectToAnimationSet(project.get());
        window->show();
        // Icon rectangles and mouse clicks need a window that has been laid out and shown. A fatal
        // failure here makes gtest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The widgets refer to the item collection and the project, so they go before the base
        // class takes those down.
        window.reset();
        BrowserFixture::TearDown();
    }
    // Registers the node in the collection shared by list and preview, and gives the id under
    // which both can find it.
    TB_ItemId Id(TB_Node* node) { return items.Add(TB_ItemElem(node)); }
    // Reference pictures are drawn on the list's own background colour, so they can be compared
    // with its thumbnails pixel by pixel.
    QColor Base() const { return list->palette().color(QPalette::Base); }

    std::unique_ptr<QWidget> window;
    TB_PreviewCtrl* preview = nullptr;
    TB_RightListCtrl* list = nullptr;
};

TEST_F(WindowItemList, EachParentListsItsChildrenSortedByNameWithNewIds)
{
    auto* catalog = new TB_CatalogNode(local, U("Animals"), true);
    local->AddChild(catalog);
    AddTemplate(catalog, "beta.vzt", kRed, 2);
    // A catalog inside the catalog, which must be missing from the listing.
    catalog->AddChild(new TB_CatalogNode(catalog, U("Sub"), true));
    AddSound(catalog, "gamma.wav", "RIFF....");
    AddImage(catalog, "Alpha.png", Qt::blue);
    AS_VectorGraphicLevelObj* element = AddElement("Walk", {kRed, kBlue});
    ASSERT_TRUE(Save());

    struct Case {
        const char* what;
        TB_ItemElem parent;
        std::vector<std::string> names;
    };
    // The catalog's items were added as beta, gamma, Alpha, so the expected order cannot come from
    // insertion. Parents that have nothing to list, down to an empty element, must give an empty
    // list and not keep the rows of the case before.
    const std::vector<Case> cases = {
        {"catalog: items only, by name in any case", TB_ItemElem(catalog), {"Alpha.png", "beta.vzt", "gamma.wav"}},
        {"drawing element: its drawings", ElementOf(element), {"Walk-1", "Walk-2"}},
        {"scene", TB_ItemElem(project.get(), scene->GetDopeSheetId(), AS_CommonLevelId(-1)), {}},
        {"media clip", TB_ItemElem(project.get(), scene->GetDopeSheetId(), UT_Id()), {}},
        {"project root", TB_ItemElem(project.get(), -1, AS_CommonLevelId(-1)), {}},
        {"an item is no catalog", TB_ItemElem(*catalog->Begin()), {}},
        {"nothing", TB_ItemElem(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list->Update(items.Add(c.parent));
        EXPECT_EQ(Names(*list), c.names);
        if (!c.names.empty())
            EXPECT_EQ(list->currentItem(), list->ItemAt(0)) << "the first item is made current";
    }

    // A second listing of the same catalog issues new ids; the old ones leave the collection.
    const TB_ItemId parent = items.Add(TB_ItemElem(catalog));
    list->Refresh(parent, false);
    // The ids are copied out because the second Refresh replaces the items they are read from.
    std::vector<TB_ItemId> first;
    for (int row = 0; row < list->count(); ++row)
        first.push_back(list->ItemAt(row)->GetItemId());
    list->Refresh(parent, false);
    ASSERT_EQ(list->count(), 3);
    for (int row = 0; row < list->count(); ++row) {
        const TB_ItemId now = list->ItemAt(row)->GetItemId();
        EXPECT_TRUE(std::none_of(first.begin(), first.end(), [&](TB_ItemId old) { return old == now; }));
    }
    // An id that has left the collection may still be asked for: it gives an element without a
    // node.
    for (TB_ItemId old : first)
        EXPECT_EQ(items.At(old).GetNode(), nullptr);
    // Both kinds of listing ran on items whose data loads, so no message may have been shown.
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(WindowItemList, DetailsOnlyWhileTheLeftSelectionIsALibraryNode)
{
    AddTemplate(local, "a.vzt", kRed, 1);
    AS_VectorGraphicLevelObj* element = AddElement("Walk", {kRed});
    SelectingTree tree;
    list->SetLeftPane(&tree);
    // Passing null is no way to detach a pane. The tree is a local of this test, and the list goes
    // on asking it for the left selection.
    list->SetLeftPane(nullptr);
    EXPECT_EQ(list->GetLeftPane(), &tree) << "a null pane leaves the previous one";

    const TB_ItemId root = items.Add(TB_ItemElem(local));
    const TB_ItemId drawings = items.Add(ElementOf(element));
    tree.selected = UT_Id(1234); // not a library node the list knows
    list->Update(drawings);
    GUT_CmdUI details;
    // The update and the command are both tried: even when the disabled command is called
    // directly, the list has to refuse details.
    list->OnUpdateViewDetails(&details);
    EXPECT_FALSE(details.IsEnabled());
    list->OnViewDetails();
    EXPECT_EQ(list->mode(), UI_MultipleListView::List) << "a drawing element has no details";

    tree.selected = local->GetId();
    list->Update(root);
    list->OnUpdateViewDetails(&details);
    EXPECT_TRUE(details.IsEnabled());
    list->OnViewDetails();
    EXPECT_EQ(list->mode(), UI_MultipleListView::Details);
    // The tree still has the library selected here, so it is the listed parent that takes the list
    // out of details.
    list->Update(drawings);
    EXPECT_EQ(list->mode(), UI_MultipleListView::List) << "a non-library parent leaves details";
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"Walk-1"}));

    // Refresh lists again, or has the left pane read a locked library anew.
    tree.selected = local->GetId();
    list->Update(root);
    const TB_ItemId listed = list->ItemAt(0)->GetItemId();
    list->OnRefresh();
    EXPECT_EQ(tree.reloads, 0);
    // A new id shows that the item was listed again, while reloads at 0 shows that the left pane
    // was left alone.
    EXPECT_FALSE(list->ItemAt(0)->GetItemId() == listed);
    // Once the library is locked, the same command goes to the left pane, and the counter moves
    // from 0 to 1.
    ASSERT_TRUE(local->Lock(true));
    list->OnRefresh();
    EXPECT_EQ(tree.reloads, 1);
    // The lock is given back, so the library is not still locked when the fixture is torn down.
    local->Lock(false);

    // A companion widget sits at the right edge, vertically centred.
    QWidget companion(window.get());
    // The companion and the second list are locals with window as parent. They are destroyed when
    // the test returns, before window is, and Qt then takes them off its list of children.
    companion.resize(20, 20);
    // A list can also be built without a preview.
    TB_RightListCtrl other(items, nullptr, window.get(), &companion, false);
    other.setGeometry(10, 30, 300, 200);
    other.show();
    // The list starts at 10 and is 300 wide, so a companion of 20 begins at 290. Vertically, (200
    // - 20) / 2 = 90 below the list's top at 30 gives 120.
    EXPECT_EQ(companion.geometry(), QRect(10 + 300 - 20, 30 + 90, 20, 20));
}

TEST_F(WindowItemList, ItemsWhoseDataFailedAreNamedAndListedAllTheSame)
{
    AddTemplate(local, "fine.vzt", kRed, 1);
    // Saved before the two failing nodes are added, so they take no part in the save.
    ASSERT_TRUE(Save());
    for (const char* name : {"lost.png", "Gone.wav"}) {
        TB_TemplateNode* node = std::string(name).ends_with(".png")
                                    ? static_cast<TB_TemplateNode*>(new TB_ImageFileNode(local, U(name), false))
                                    : static_cast<TB_TemplateNode*>(new TB_SoundFileNode(local, U(name), false));
        node->SetSavePath(U(name)); // no such file in the library folder
        local->AddChild(node);
    }
    // The files are missed when the parent is listed, so both the rows and the warning come from
    // this call.
    list->Update(items.Add(TB_ItemElem(local)));
    // The rows are sorted by name in any case, so Gone comes before lost. The warning names the
    // files in the order the library holds them, and puts both into one message.
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"fine.vzt", "Gone.wav", "lost.png"}));
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"Could not load these template files: lost.png, Gone.wav"}));
}

TEST_F(WindowItemList, CompareOrdersEachColumnAndHeaderClicksResort)
{
    // Sets the modification time of the file on disk and then has the node load it again, because
    // the node would otherwise keep the date it read before.
    auto older = [&](TB_TemplateNode* node, int year) {
        QFile file(node->GetOrigFile().GetFilePath().ToQString());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(year, 1, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
        file.close();
        node->LoadTemplateFromDisk(node->GetOrigFile());
    };
    // The lengths of the contents, 10 and 20 bytes, are what the size column is checked with.
    TB_SoundFileNode* a = AddSound(local, "a.wav", std::string(10, 'a'));
    TB_SoundFileNode* b = AddSound(local, "B.wav", std::string(20, 'b'));
    older(a, 2020);
    older(b, 2021);
    TB_ImageFileNode* c = AddImage(local, "c.png", Qt::red);
    // The two templates are chosen so that a comparison by character code would fail: "anna" comes
    // before "Bob" and "(c) w" before "(c) X" once case is ignored, while the versions v4.0 and
    // V4.0 count as equal.
    auto* t1 = new TB_VorlZaskTemplate(local, U("T1.vzt"), U("anna"), U("(c) X"), "v4.0",
                                       TemplateData(kRed, 1).get(), true);
    local->AddChild(t1);
    auto* t2 = new TB_VorlZaskTemplate(local, U("t2.vzt"), U("Bob"), U("(c) w"), "V4.0",
                                       TemplateData(kRed, 1).get(), true);
    local->AddChild(t2);
    AS_VectorGraphicLevelObj* element = AddElement("Walk", {kRed, kBlue});
    const TB_ItemElem walk = ElementOf(element);

    std::map<std::string, TB_RightListCtrlItem*> item;
    // Owns the items made by hand; the map beside it holds plain pointers for lookup by name.
    std::vector<std::unique_ptr<TB_RightListCtrlItem>> made;
    // Builds items directly, without a listing, so that nodes and drawings can be compared with
    // each other, which one parent would not bring together.
    auto make = [&](const std::string& name, const TB_ItemElem& e) {
        made.push_back(std::make_unique<TB_RightListCtrlItem>(list, items.Add(e)));
        item[name] = made.back().get();
    };
    make("a", TB_ItemElem(a));
    make("B", TB_ItemElem(b));
    make("c", TB_ItemElem(c));
    make("T1", TB_ItemElem(t1));
    make("t2", TB_ItemElem(t2));
    // The first drawing is found through cell 0 and the second by its name, so both ways to a
    // drawing id are used.
    make("d1", TB_ItemElem(walk, DopeSheetDrawingId(element->GetCellDrawingId(0))));
    make("d2", TB_ItemElem(walk, element->FindDrawing(U("2"))));

    struct Case {
        int column;
        const char* lhs;
        const char* rhs;
        int sign;
    };
    // Most pairs are of unequal rank, and several are tried both ways round, so a comparison that
    // ignores the order of its arguments fails.
    const std::vector<Case> cases = {
        {0, "a", "B", -1}, {0, "B", "a", 1}, {0, "T1", "t2", -1},          // names, any case
        {1, "a", "c", 1},  {1, "c", "T1", -1}, {1, "a", "B", 0},           // type numbers
        {2, "a", "B", -1}, {2, "B", "a", 1},  {2, "a", "a", 0},            // sizes
        {3, "a", "B", -1}, {3, "B", "a", 1},                               // dates
        {4, "T1", "a", 1}, {4, "a", "T1", -1}, {4, "a", "c", 0}, {4, "T1", "t2", 0}, // templates last, versions
        {5, "T1", "t2", -1}, {5, "t2", "T1", 1},                           // artists, any case
        {6, "T1", "t2", 1},                                                // copyrights, any case
        {7, "a", "B", 0},                                                  // no such column
        {0, "d1", "d2", -1}, {3, "d2", "d1", 1}, {6, "d1", "d2", -1},      // drawings by name in any column
        {0, "a", "d1", 0},   {2, "d2", "B", 0},                            // a node against a drawing
    };
    for (const Case& k : cases) {
        const int got = list->Compare(item.at(k.lhs), item.at(k.rhs), k.column);
        // Reduces the result to -1, 0 or 1, since the sign is what counts and not the size: 7
        // gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
        EXPECT_EQ((got > 0) - (got < 0), k.sign) << "column " << k.column << ": " << k.lhs << " vs " << k.rhs;
    }
    // These items were made with the list as their parent, so they are deleted before the real
    // listing is counted and sorted.
    made.clear();

    // Header clicks in details mode sort by that column, then the other way.
    SelectingTree tree;
    // Details are available while a library node is selected on the left, so the tree has to be in
    // place before OnViewDetails.
    tree.selected = local->GetId();
    list->SetLeftPane(&tree);
    list->Update(items.Add(TB_ItemElem(local)));
    list->OnViewDetails();
    ASSERT_EQ(list->mode(), UI_MultipleListView::Details);
    QHeaderView* header = list->listView()->header();
    // Clicks the middle of a column: a section that begins at 200 and is 100 wide is hit at 250.
    // The click goes to the viewport, where the header receives its mouse input.
    auto clickHeader = [&](int column) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    // Reads the rows of the details view itself, because the header sorts what is shown there.
    auto order = [&] {
        std::vector<std::string> names;
        for (int row = 0; row < list->listView()->topLevelItemCount(); ++row)
            names.push_back(list->listView()->topLevelItem(row)->text(0).toStdString());
        return names;
    };
    EXPECT_EQ(order(), (std::vector<std::string>{"a.wav", "B.wav", "c.png", "T1.vzt", "t2.vzt"}));
    // The three items without an artist compare as equal and stay in name order, ahead of the two
    // templates.
    clickHeader(5);
    EXPECT_EQ(order(), (std::vector<std::string>{"a.wav", "B.wav", "c.png", "T1.vzt", "t2.vzt"}))
        << "artists: none, then anna before Bob";
    clickHeader(2);
    const std::vector<std::string> bySize = order();
    EXPECT_EQ(bySize.at(0), "a.wav") << "10 bytes";
    clickHeader(2);
    const std::vector<std::string> reversed = order();
    EXPECT_EQ(reversed.back(), "a.wav") << "a second click reverses";
    // With five rows, reversing the order leaves the middle one, index 2, where it was.
    EXPECT_EQ(reversed.at(2), bySize.at(2));
    // The column before was left in descending order. A first click on another column starts
    // ascending again, as templates count as greater and are expected at the end.
    clickHeader(4);
    const std::vector<std::string> byVersion = order();
    EXPECT_EQ(std::vector<std::string>(byVersion.end() - 2, byVersion.end()),
              (std::vector<std::string>{"T1.vzt", "t2.vzt"}))
        << "templates after the other items";
}

// Icon mode lists a catalog in name order whether the catalog holds its
// items in that order or not, with or without a current item, and every
// item's date is its own file's, among items that share a date and not.
TEST_F(WindowItemList, IconOrderAndDatesHoldForCatalogsInAndOutOfOrder)
{
    // The file gets its date first and the node is loaded again afterwards, so the node carries
    // the new date.
    auto dated = [&](TB_TemplateNode* node, int year) {
        QFile file(node->GetOrigFile().GetFilePath().ToQString());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(year, 1, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
        file.close();
        node->LoadTemplateFromDisk(node->GetOrigFile());
    };
    auto* inOrder = new TB_CatalogNode(local, U("InOrder"), true);
    local->AddChild(inOrder);
    auto* outOfOrder = new TB_CatalogNode(local, U("OutOfOrder"), true);
    local->AddChild(outOfOrder);
    for (TB_CatalogNode* catalog : {inOrder, outOfOrder}) {
        // The first catalog is filled in name order and has two files of the same year. The second
        // is filled as f, d, E with three different years, so a date that stays behind when rows
        // are sorted would show.
        const std::vector<std::pair<const char*, int>> sounds =
            catalog == inOrder ? std::vector<std::pair<const char*, int>>{{"a.wav", 2020}, {"B.wav", 2020}, {"c.wav", 2021}}
                               : std::vector<std::pair<const char*, int>>{{"f.wav", 2021}, {"d.wav", 2020}, {"E.wav", 2022}};
        for (const auto& [name, year] : sounds)
            dated(AddSound(catalog, name, "RIFF...."), year);
    }
    SelectingTree tree;
    list->SetLeftPane(&tree);
    list->OnViewLargeIcon();
    // Joins the name with the text of column 3, the date, so a date shown beside the wrong item
    // changes the line.
    auto listed = [&] {
        std::vector<std::string> out;
        for (int row = 0; row < list->count(); ++row)
            out.push_back(list->ItemAt(row)->text(0).toStdString() + " " + list->ItemAt(row)->text(3).toStdString());
        return out;
    };
    struct Case {
        const char* what;
        TB_CatalogNode* catalog;
        bool current; // an item made current before the catalog is listed again
        std::vector<std::string> listing;
        const char* added; // sorted in second
    };
    // Two cases share each catalog, so a case has to leave its catalog as it found it.
    const std::vector<Case> cases = {
        {"in order", inOrder, false, {"a.wav 01/01/2020", "B.wav 01/01/2020", "c.wav 01/01/2021"}, "A0.wav"},
        {"in order, with a current item", inOrder, true,
         {"a.wav 01/01/2020", "B.wav 01/01/2020", "c.wav 01/01/2021"}, "A0.wav"},
        {"out of order", outOfOrder, false, {"d.wav 01/01/2020", "E.wav 01/01/2022", "f.wav 01/01/2021"}, "D0.wav"},
        {"out of order, with a current item", outOfOrder, true,
         {"d.wav 01/01/2020", "E.wav 01/01/2022", "f.wav 01/01/2021"}, "D0.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.selected = c.catalog->GetId();
        const TB_ItemId parent = Id(c.catalog);
        // Refresh does not make the first item current as Update does, so the list can be filled
        // without a current item.
        list->Refresh(parent, false);
        if (c.current) {
            // Row 1 is made current and the catalog listed once more, because a current item must
            // not disturb the order of the new listing.
            list->setCurrentItem(list->ItemAt(1));
            list->Refresh(parent, false);
        }
        EXPECT_EQ(listed(), c.listing);
        // An item added after the others is sorted in among them.
        TB_SoundFileNode* added = AddSound(c.catalog, c.added, "RIFF....");
        // Done before the list hears of the item, so its row is built with the 2019 date, a year
        // no other item has.
        dated(added, 2019);
        list->RefreshForAdd(c.catalog->GetId(), added);
        std::vector<std::string> withAdded = c.listing;
        // The new item goes second: with case ignored, "a.wav" and "A0.wav" agree in the first
        // letter, and the dot sorts before the digit 0. The same holds for "d.wav" and "D0.wav".
        withAdded.insert(withAdded.begin() + 1, std::string(c.added) + " 01/01/2019");
        EXPECT_EQ(listed(), withAdded);
        // Takes the extra item out again and lists the catalog anew, so the next case starts from
        // three items.
        c.catalog->DeleteChild(added);
        list->Refresh(parent, false);
    }
}

TEST_F(WindowItemList, LibraryCommandsReachOnlyTheSelectedParent)
{
    auto* other = new TB_CatalogNode(local, U("Other"), true);
    local->AddChild(other);
    TB_VorlZaskTemplate* walk = AddTemplate(local, "Walk.vzt", kRed, 1);
    ASSERT_TRUE(Save());
    SelectingTree tree;
    list->SetLeftPane(&tree);
    tree.selected = local->GetId();
    // Icon mode is set before the listing, so that the thumbnail is rendered and lands in the
    // cache.
    list->OnViewLargeIcon();
    list->Update(items.Add(TB_ItemElem(local)));
    ASSERT_EQ(Names(*list), (std::vector<std::string>{"Walk.vzt"}));
    // The cache key is the path of the template's picture file in the library folder: Walk.vzt is
    // kept under Walk.png.
    const QString key = QString::fromStdString(LocalDir() + "/Walk.png");
    QPixmap cached;
    ASSERT_TRUE(QPixmapCache::find(key, &cached)) << "the thumbnail is cached under its picture file";

    // Added: only under the selected parent, never a catalog.
    TB_ImageFileNode* image = AddImage(local, "Pic.png", Qt::green);
    TB_ImageFileNode* elsewhere = AddImage(other, "Else.png", Qt::green);
    // The left selection is still the local library, so news about a child of the other catalog
    // has to be ignored.
    list->RefreshForAdd(other->GetId(), elsewhere);
    // A local object that is not added to the library. It is passed under the selected parent, so
    // its being a catalog is the one reason to refuse it.
    TB_CatalogNode cat(local, U("Cat"), true);
    list->RefreshForAdd(local->GetId(), &cat); // a catalog is never listed
    list->RefreshForAdd(local->GetId(), image);
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"Pic.png", "Walk.vzt"}));

    // Renamed: the text follows only for the selected parent.
    image->Rename(U("Zed.png"));
    // With another parent selected the rename passes the list by, and the row keeps its old text.
    tree.selected = other->GetId();
    list->RefreshForRename(local->GetId(), image->GetId());
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"Pic.png", "Walk.vzt"}));
    tree.selected = local->GetId();
    list->RefreshForRename(local->GetId(), image->GetId());
    // The row takes the new text but keeps its place. Sorted again, Zed.png would stand after
    // Walk.vzt.
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"Zed.png", "Walk.vzt"}));

    // Removed: the item, its id, its cached picture and the preview's selection.
    const TB_ItemId walkId = items.Find(walk->GetId());
    // The preview is given the item before it is removed, to show that the removal reaches the
    // preview too.
    preview->SelectItem(walkId);
    ASSERT_EQ(preview->GetSelectedItemId(), walkId);
    tree.selected = other->GetId();
    list->RefreshForRemove(local->GetId(), walk->GetId());
    EXPECT_EQ(list->count(), 2) << "not the selected parent";
    tree.selected = local->GetId();
    // The same call as above. This time the left selection matches the parent, and the item goes.
    list->RefreshForRemove(local->GetId(), walk->GetId());
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"Zed.png"}));
    // The id is looked up through the node's own id, so the collection must no longer know the
    // node at all.
    EXPECT_FALSE(items.Find(walk->GetId()).IsValid());
    EXPECT_FALSE(QPixmapCache::find(key, &cached)) << "the thumbnail left the cache";
    // The preview lets the removed item go (it shows what the list selects now).
    EXPECT_FALSE(preview->GetSelectedItemId() == walkId);
}

TEST_F(WindowItemList, IconModeThumbnailsMatchTheFrameRenderer)
{
    TB_VorlZaskTemplate* walk = AddTemplate(local, "Walk.vzt", kRed, 3);
    TB_ImageFileNode* pic = AddImage(local, "Pic.png", QColor(30, 160, 60));
    AddSound(local, "Snd.wav", "RIFF");
    ASSERT_TRUE(Save());
    AS_VectorGraphicLevelObj* element = AddElement("Walk", {kRed, kBlue});

    const TB_ItemId root = items.Add(TB_ItemElem(local));
    const TB_ItemId drawings = items.Add(ElementOf(element));
    // List mode renders no drawing; icon mode renders each.
    long before = TB_RightListCtrl::RenderCount();
    // Listing drawings in list mode must leave the render counter where it was and the timer off.
    list->Update(drawings);
    EXPECT_EQ(TB_RightListCtrl::RenderCount(), before);
    EXPECT_FALSE(list->IsThumbnailTimerActive());
    // From here on drawings can change while they are shown, so the timer that looks for changes
    // has to run.
    list->OnViewLargeIcon();
    EXPECT_TRUE(list->IsThumbnailTimerActive());

    struct Case {
        TB_ItemId parent;
        std::string name;
        QImage reference;
        QColor ink;
    };
    // The references are rendered without the list, on the same background. Each also names the
    // colour its art is painted in, for the check that the art can be seen.
    const std::vector<Case> cases = {
        {root, "Walk.vzt", DirectItem(*walk, Base()), QColor(200, 40, 40)},
        {root, "Pic.png", DirectItem(*pic, Base()), QColor(30, 160, 60)},
        {drawings, "Walk-1", DirectDrawing(element->GetDrawing(element->FindDrawing(U("1"))), scene, Base()),
         QColor(200, 40, 40)},
        {drawings, "Walk-2", DirectDrawing(element->GetDrawing(element->FindDrawing(U("2"))), scene, Base()),
         QColor(40, 40, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->Update(c.parent);
        TB_RightListCtrlItem* item = Named(*list, c.name);
        ASSERT_NE(item, nullptr);
        const QImage got = item->GetLargePicture().toImage();
        ASSERT_FALSE(c.reference.isNull());
        // Two blank pictures would be equal as well, so the reference has to show at least some of
        // the ink before the comparison means anything.
        EXPECT_GT(ColourShare(c.reference, c.ink), 0.01) << "the reference shows the art";
        EXPECT_EQ(MagickDifferentPixels(got, c.reference), 0);
    }
    list->Update(root);
    // A sound has no frame to render and shows a fixed icon. The file is converted to the
    // thumbnail's pixel format, as QImage compares images of different formats as unequal.
    EXPECT_EQ(Named(*list, "Snd.wav")->GetLargePicture().toImage(),
              QImage(QString::fromStdString(std::string(VZ_SOURCE_ROOT) +
                                            "/resources/icons/TemplateBrowserLib/large_sound.png"))
                  .convertToFormat(Named(*list, "Snd.wav")->GetLargePicture().toImage().format()));

    // A double click shows the item in the preview.
    TB_RightListCtrlItem* walkItem = Named(*list, "Walk.vzt");
    // The rectangle is in viewport coordinates, and the viewport is also where an item view
    // receives its mouse events.
    const QRect rect = list->iconView()->visualItemRect(walkItem->iconEntry());
    QTest::mousePress(list->iconView()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseRelease(list->iconView()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->iconView()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(preview->GetSelectedItemId(), walkItem->GetItemId());
    // The template was made three frames long, so the count shows that the preview loaded this
    // item and not just its id.
    EXPECT_EQ(preview->GetFrameCount(), 3);

    list->OnViewDetails();
    EXPECT_FALSE(list->IsThumbnailTimerActive()) << "only icon mode runs the timer";
}

TEST_F(WindowItemList, AChangedDrawingIsRenderedAgainAtTheNextTickInIconModeOnly)
{
    AS_VectorGraphicLevelObj* element = AddElement("Walk", {kRed});
    const DopeSheetDrawingId id = element->FindDrawing(U("1"));
    auto* art = dynamic_cast<GR_VectorDrawingObj*>(element->GetDrawing(id)->GetDrawingObj());
    const TB_ItemId drawings = items.Add(ElementOf(element));
    // Icon mode comes before the listing, so the first picture is already rendered when it is
    // read.
    list->OnViewLargeIcon();
    list->Update(drawings);
    const QImage first = list->ItemAt(0)->GetLargePicture().toImage();

    long before = TB_RightListCtrl::RenderCount();
    // Calls the timer's work directly, so the step does not depend on real time passing.
    list->UpdateDrawingThumbnails();
    EXPECT_EQ(TB_RightListCtrl::RenderCount(), before) << "unchanged: kept";

    rt::AddPaintedSquare(*art, 12, build->Colour(kBlue), ops); // through the edit facade
    // The list's timer needs the event loop to fire, so the old picture is still expected right
    // after the edit.
    EXPECT_EQ(list->ItemAt(0)->GetLargePicture().toImage(), first) << "not before the tick";
    list->OnViewList();
    // Counted anew after the change of mode, so that just the call below is measured.
    before = TB_RightListCtrl::RenderCount();
    list->UpdateDrawingThumbnails();
    EXPECT_EQ(TB_RightListCtrl::RenderCount(), before) << "list mode renders nothing";
    list->OnViewLargeIcon(); // entering icon mode brings drawings up to date at once
    const QImage changed = list->ItemAt(0)->GetLargePicture().toImage();
    // Shows that the blue square is in the picture before it is compared with a direct render. The
    // low bound allows for a small square.
    EXPECT_GT(ColourShare(changed, QColor(40, 40, 200)), 0.005);
    EXPECT_EQ(MagickDifferentPixels(changed, DirectDrawing(element->GetDrawing(id), scene, Base())), 0);

    rt::AddPaintedSquare(*art, 6, build->Colour(kRed), ops);
    before = TB_RightListCtrl::RenderCount();
    list->UpdateDrawingThumbnails(); // the one-second tick
    // One drawing changed, so exactly one render is expected, not a fresh pass over a whole
    // listing.
    EXPECT_EQ(TB_RightListCtrl::RenderCount(), before + 1);
    EXPECT_EQ(MagickDifferentPixels(list->ItemAt(0)->GetLargePicture().toImage(),
                                    DirectDrawing(element->GetDrawing(id), scene, Base())),
              0);

    // The list's own timer brings the next change.
    const QImage shown = list->ItemAt(0)->GetLargePicture().toImage();
    rt::AddPaintedSquare(*art, 3, build->Colour(kBlue), ops);
    // Runs the event loop for up to ten seconds, so the list's own timer can fire. The check ends
    // as soon as the picture differs.
    QTRY_VERIFY_WITH_TIMEOUT(list->ItemAt(0)->GetLargePicture().toImage() != shown, 10000);
}

// Pictures are cached under names, never under addresses: a drawing made
// where another was deleted (same element, same drawing id) and a template
// whose content was replaced show their own new pictures.
TEST_F(WindowItemList, CachedPicturesNeverOutliveWhatTheyShow)
{
    AS_VectorGraphicLevelObj* element = AddElement("Walk", {kRed});
    const DopeSheetDrawingId id = element->FindDrawing(U("1"));
    const TB_ItemId drawings = items.Add(ElementOf(element));
    list->OnViewLargeIcon();
    list->Update(drawings);
    // The red picture has to be shown first; otherwise there would be no old picture that could
    // come back later.
    ASSERT_GT(ColourShare(list->ItemAt(0)->GetLargePicture().toImage(), QColor(200, 40, 40)), 0.01);

    element->DeleteDrawing(id);
    // A new drawing under the same id, as an undone drop and a new one make it.
    auto* art = new GR_VectorDrawingObj;
    // Inserted under the id just deleted, so a picture remembered by element and drawing id alone
    // would be the red one.
    element->GetCommon()->InsertDrawing(id).SetDrawingObj(art);
    rt::AddPaintedSquare(*art, 30, build->Colour(kBlue), ops);
    list->Update(drawings);
    EXPECT_GT(ColourShare(list->ItemAt(0)->GetLargePicture().toImage(), QColor(40, 40, 200)), 0.01);
    // The red share must be exactly zero: any red left would come from the picture of the deleted
    // drawing.
    EXPECT_EQ(ColourShare(list->ItemAt(0)->GetLargePicture().toImage(), QColor(200, 40, 40)), 0.0);

    TB_VorlZaskTemplate* walk = AddTemplate(local, "Walk.vzt", kRed, 1);
    ASSERT_TRUE(Save());
    const TB_ItemId root = items.Add(TB_ItemElem(local));
    list->Update(root);
    ASSERT_GT(ColourShare(Named(*list, "Walk.vzt")->GetLargePicture().toImage(), QColor(200, 40, 40)), 0.01);
    // Node, name and file stay the same and just the content turns from red to blue, so the name
    // alone must not bring back the old thumbnail.
    walk->UpdateDataStore(TemplateData(kBlue, 1).get());
    list->Update(root);
    const QImage now = Named(*list, "Walk.vzt")->GetLargePicture().toImage();
    EXPECT_GT(ColourShare(now, QColor(40, 40, 200)), 0.01);
    EXPECT_EQ(ColourShare(now, QColor(200, 40, 40)), 0.0);
}

TEST_F(WindowItemList, PropertiesOfATemplateThenOfAnImage)
{
    // The last argument gives the template a peg above its drawing element, so it has two levels
    // to show, each six frames long.
    TB_VorlZaskTemplate* walk = AddTemplate(local, "Walk.vzt", kRed, 6, true);
    TB_ImageFileNode* pic = AddImage(local, "Pic.png", Qt::green);
    ASSERT_TRUE(Save());
    TB_PropertyDialog* dialog = list->GetPropertyDialog();
    ASSERT_NE(dialog, nullptr);
    QDialog* form = dialog->GetDialog();
    // findChild gives null for a label the form lacks, and that would be dereferenced here, so
    // each name used below has to exist in the form.
    auto text = [&](const char* name) { return form->findChild<QLabel*>(name)->text().toStdString(); };
    // Reads the table as pairs of both columns, level type and count, so that order and content
    // are compared at once.
    auto rows = [&] {
        std::vector<std::pair<std::string, std::string>> out;
        QTableWidget* table = dialog->GetDetailsTable();
        for (int row = 0; row < table->rowCount(); ++row)
            out.emplace_back(table->item(row, 0)->text().toStdString(), table->item(row, 1)->text().toStdString());
        return out;
    };
    // The dialog is filled from an element that was not selected or listed, so the filling cannot
    // lean on the current row.
    list->FillPropertyDialog(TB_ItemElem(walk));
    EXPECT_EQ(text("m_filenameLabel"), "Walk.vzt");
    EXPECT_EQ(text("m_typeLabel"), walk->GetFileTypeAsString().utf8());
    EXPECT_EQ(text("m_sizeLabel"), std::to_string(walk->GetSize()));
    EXPECT_EQ(text("m_versionLabel"), walk->GetVersion());
    EXPECT_EQ(text("m_sourceLabel"), "");
    std::unique_ptr<DD_DragLevelList> levels;
    std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
    std::unique_ptr<DD_DragBmpList> bitmaps;
    int version = 0;
    // Reads the levels back from the template, so the expected rows come from its own data.
    walk->GetDragLevelList(levels, descriptors, bitmaps, version);
    ASSERT_TRUE(descriptors);
    ASSERT_EQ(descriptors->CountObjectDescriptor(), 2u);
    const std::string peg = TB_Utilities::GetLevelTypeAsString(descriptors->GetLevelDescriptor(0)).utf8();
    const std::string art = TB_Utilities::GetLevelTypeAsString(descriptors->GetLevelDescriptor(1)).utf8();
    // Each row names a level's type and its six frames. The second is indented by two spaces
    // because that level hangs below the peg.
    EXPECT_EQ(rows(), (std::vector<std::pair<std::string, std::string>>{{peg, "6"}, {"  " + art, "6"}}));
    const QImage shown = form->findChild<QLabel*>("m_pixmapLabel")->pixmap().toImage();
    EXPECT_FALSE(shown.isNull());
    EXPECT_EQ(MagickDifferentPixels(shown, DirectItem(*walk, Base())), 0) << "rendered by force in list mode";

    // Shown from the selection, then refilled as the user clicks another item.
    list->Update(items.Add(TB_ItemElem(local)));
    // The entry is looked up by name at each click, so the rectangle belongs to the listing shown
    // at that moment.
    auto click = [&](const char* name) {
        const QRect rect = list->iconView()->visualItemRect(Named(*list, name)->iconEntry());
        QTest::mouseClick(list->iconView()->viewport(), Qt::LeftButton, {}, rect.center());
    };
    click("Walk.vzt");
    list->OnTbContextProperties();
    ASSERT_TRUE(dialog->IsVisible());
    EXPECT_EQ(text("m_filenameLabel"), "Walk.vzt");
    EXPECT_EQ(rows().size(), 2u);
    // The dialog is already open, so this click alone has to refill it. The template's two rows
    // must go, as an image adds none.
    click("Pic.png");
    EXPECT_EQ(text("m_filenameLabel"), "Pic.png");
    EXPECT_TRUE(rows().empty()) << "only the image's rows (none) remain";
    // A link that can be resolved is shown by the full display name of its source.
    pic->SetLinkSrcId(walk->GetId());
    list->FillPropertyDialog(TB_ItemElem(pic));
    EXPECT_EQ(text("m_sourceLabel"), walk->GetFullDisplayName().utf8());
    pic->SetLinkSrcId(UT_Id());
    // An id that leads to no node is reported in words and not left blank. The label stays empty
    // for the template above, which was given no link.
    list->FillPropertyDialog(TB_ItemElem(pic));
    EXPECT_EQ(text("m_sourceLabel"), "unknown link");
}

// A plain TEST, since the dialog needs neither a project nor a library. The form holds two of the
// widgets the dialog looks for, and the calls for the rest have to pass without effect.
TEST(WindowPropertyDialog, AFormWithoutTheDetailsTableStillBuilds)
{
    auto* form = new QDialog;
    auto* name = new QLabel(form);
    name->setObjectName("m_filenameLabel");
    auto* size = new QLabel(form);
    size->setObjectName("m_sizeLabel");
    TB_PropertyDialog dialog(form);
    EXPECT_EQ(dialog.GetDetailsTable(), nullptr);
    dialog.SetFilename("Walk.vzt");
    dialog.SetSize(1234);
    // Version, picture and table have no widget in this form. Reaching the checks at the end shows
    // that the calls did not touch a null pointer.
    dialog.SetVersion("v5.0");
    dialog.SetPixmap(QPixmap(8, 8));
    dialog.ClearDetailsTable();
    dialog.AddDetailElement("Drawing", 3);
    EXPECT_EQ(name->text(), "Walk.vzt");
    EXPECT_EQ(size->text(), "1234");
}

} // namespace

namespace {

// Everything the two views show of a listing, row by row: the texts, flags,
// pictures and selection of both entries of each item, where its details row
// is, and the current rows and sort column of the views.
std::vector<std::string> Shown(TB_RightListCtrl& list)
{
    // Reduces a picture to its size and a hash, so it fits into a line of text. Converting to one
    // pixel format first makes equal pictures hash alike, however each was stored.
    const auto picture = [](const QIcon& icon) {
        const QImage image = icon.pixmap(QSize(80, 80)).toImage().convertToFormat(QImage::Format_ARGB32);
        return std::to_string(image.width()) + "x" + std::to_string(image.height()) + "#" +
               std::to_string(qHash(QByteArrayView(image.constBits(), image.sizeInBytes())));
    };
    std::vector<std::string> out;
    IconView* icons = list.iconView();
    ListView* rows = list.listView();
    out.push_back("mode " + std::to_string(int(list.mode())) + ", " + std::to_string(icons->count()) + " icons, " +
                  std::to_string(rows->topLevelItemCount()) + " rows");
    for (int row = 0; row < icons->count(); ++row) {
        // An icon entry that lacks an item is written down and not skipped, so the number of lines
        // still matches the number of entries.
        auto* entry = dynamic_cast<IconViewItem*>(icons->item(row));
        if (!entry || !entry->owner()) {
            out.push_back("an entry without an item");
            continue;
        }
        // Goes from the icon entry through its item to the details row. The row number written
        // below then shows whether both views keep their entries in the same order.
        ListViewItem* details = entry->owner()->listEntry();
        std::string line = "row " + std::to_string(rows->indexOfTopLevelItem(details)) + ": " +
                           entry->text().toStdString() + " flags " + std::to_string(int(entry->flags())) + " " +
                           picture(entry->icon()) + (entry->isSelected() ? " selected" : "") + " |";
        // A star after a text marks a column that can be renamed.
        for (int column = 0; column < rows->columnCount(); ++column)
            line += " " + details->text(column).toStdString() + (details->renameEnabled(column) ? "*" : "") + " |";
        line += " flags " + std::to_string(int(details->flags())) + (details->dragEnabled() ? " drag " : " ") +
                picture(details->icon(0)) + (details->isSelected() ? " selected" : "");
        out.push_back(line);
    }
    // A view without a current row gives -1 here, so "no current item" is compared like any other
    // state.
    out.push_back("current " + std::to_string(icons->currentRow()) + " / " +
                  std::to_string(rows->indexOfTopLevelItem(rows->currentItem())) + ", sorted by " +
                  std::to_string(rows->header()->sortIndicatorSection()) + " " +
                  std::to_string(int(rows->header()->sortIndicatorOrder())));
    return out;
}

} // namespace

TEST_F(WindowItemList, AListingMadeInOneGoShowsWhatItemsAddedOneByOneShow)
{
    using Gui = UT_Config<GUT_ConfigGUI>;
    // Remembers the global sort switch and puts it back in the destructor, which also runs when a
    // fatal assertion leaves the test early.
    struct SortSwitchBack {
        bool was = Gui::GetConfig(GUT_ConfigGUI::LibraryListSort);
        ~SortSwitchBack() { Gui::_boolConfigs[GUT_ConfigGUI::LibraryListSort] = was; }
    } sortSwitchBack;
    // Names in and out of order, two that differ only by case (kept in the
    // order they came), and every kind of item.
    const std::vector<std::vector<const char*>> catalogs = {
        {"a.wav", "B.png", "c.vzt", "d.wav"},
        {"f.vzt", "d.wav", "X.png", "x.wav", "E.vzt", "a.png", "Z.wav"},
    };
    // Counts the items over both catalogs and makes them differ. The third, c.vzt, becomes a red
    // template of 1 + 3 % 3 = 1 frame; the second, B.png, gets the hue 2 * 47 = 94, and the first,
    // a.wav, is one byte long.
    int made = 0;
    auto add = [&](TB_CatalogNode* catalog, const std::string& name) {
        ++made;
        if (name.ends_with(".vzt"))
            AddTemplate(catalog, name.c_str(), made % 2 ? kRed : kBlue, 1 + made % 3);
        else if (name.ends_with(".png"))
            AddImage(catalog, name.c_str(), QColor::fromHsv((made * 47) % 360, 200, 200));
        else
            AddSound(catalog, name.c_str(), std::string(size_t(made), 'x'));
    };
    SelectingTree tree;
    list->SetLeftPane(&tree);
    struct Mode {
        // The name goes into the trace, and the member pointer lets both ways of filling the list
        // switch modes with the same call.
        const char* what;
        void (TB_RightListCtrl::*set)();
    };
    const std::vector<Mode> modes = {{"list", &TB_RightListCtrl::OnViewList},
                                     {"large icons", &TB_RightListCtrl::OnViewLargeIcon},
                                     {"details", &TB_RightListCtrl::OnViewDetails}};
    for (size_t c = 0; c < catalogs.size(); ++c) {
        auto* catalog = new TB_CatalogNode(local, U(("Catalog " + std::to_string(c)).c_str()), true);
        local->AddChild(catalog);
        for (const char* name : catalogs[c])
            add(catalog, name);
        // An empty catalog gives the first way of filling a listing without rows to begin from.
        auto* empty = new TB_CatalogNode(local, U(("Empty " + std::to_string(c)).c_str()), true);
        local->AddChild(empty);
        // Two catalogs, sorted and unsorted, in three modes make twelve comparisons.
        for (bool sorted : {true, false}) {
            Gui::_boolConfigs[GUT_ConfigGUI::LibraryListSort] = sorted;
            for (const Mode& m : modes) {
                SCOPED_TRACE(std::string("catalog ") + std::to_string(c) + (sorted ? ", sorted, " : ", unsorted, ") +
                             m.what);
                // One by one: the catalog's items join an empty listing as
                // each was added.
                tree.selected = empty->GetId();
                list->Refresh(Id(empty), false);
                (list->*m.set)();
                // Just the left selection moves to the full catalog, without a listing.
                // RefreshForAdd then accepts the children while the list is still empty.
                tree.selected = catalog->GetId();
                Id(catalog); // known to the list, as a selected parent is
                // A copy of the child pointers, so the loop does not walk the catalog's own
                // container while the list is working with it.
                std::vector<TB_Node*> children(catalog->Begin(), catalog->End());
                for (TB_Node* child : children)
                    list->RefreshForAdd(catalog->GetId(), child);
                const std::vector<std::string> oneByOne = Shown(*list);
                // One line for each item, plus the mode line at the start and the line on the
                // current rows at the end.
                ASSERT_EQ(oneByOne.size(), catalogs[c].size() + 2);
                // Update makes the first item current and Refresh does not. A second snapshot with
                // row 0 current is therefore taken, to be held against Update.
                list->setCurrentItem(list->ItemAt(0));
                const std::vector<std::string> oneByOneWithCurrent = Shown(*list);
                // In one go: the catalog listed.
                list->Refresh(Id(catalog), false);
                (list->*m.set)();
                // Every line has to agree, so a shortcut taken for whole listings may not change a
                // text, flag, picture or row that single additions would have produced.
                EXPECT_EQ(Shown(*list), oneByOne);
                list->Update(Id(catalog));
                EXPECT_EQ(Shown(*list), oneByOneWithCurrent);
            }
        }
    }
}
