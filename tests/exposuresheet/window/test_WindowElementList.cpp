// The element list and its rows in a shown exposure-sheet window: the eye
// clicks, the row clicks, reordering rows inside and outside a peg group,
// and the header marker drawn while a column header is dragged. The list
// rows' shared check-box rectangle and hit test.

#include "SheetOperationsFixture.h"

#include "exposuresheet/elementlist/DS_ElementListItem.h"
#include "exposuresheet/elementlist/DS_TableHeaderHack.h"
#include "exposuresheet/grid/DS_GridHeader.h"
#include "motion/AS_PegLevelObj.h"
#include "gui/style/UI_VorlZaskStyle.h"

#include <QImage>
#include <QStyle>

namespace {

class WindowElementList : public SheetOperationsTest {
protected:
    void SetUp() override
    {
        showElementList = true;
        SheetOperationsTest::SetUp();
        ASSERT_TRUE(List()->isVisible());
        ASSERT_GT(List()->viewport()->width(), 50);
    }
    void TearDown() override
    {
        PR_Preferences::StoreUserPref(UT_String(CDopeSheetView::kShowElementListKey), UT_String(), 0);
        SheetOperationsTest::TearDown();
    }
    CVZTListBox* List() const { return Impl()->GetElementList(); }
    int RowOf(AS_DopeSheetLevelObj* level) const
    {
        for (int r = 0; r < List()->count(); ++r)
            if (List()->PositionAt(r) == Position(level))
                return r;
        return -1;
    }
    int Position(AS_DopeSheetLevelObj* level) const
    {
        return scene->GetSPCompositionOrder()->GetIdxFromLevelId(level->GetLevelId());
    }
    // A point of a row in the list's viewport: on its check box, or on its name.
    QPoint EyeOf(int row) const
    {
        const QRect item = List()->visualItemRect(List()->item(row));
        return item.topLeft() + DS_ElementListItem::VisibilityRect()->center();
    }
    QPoint NameOf(int row) const
    {
        const QRect item = List()->visualItemRect(List()->item(row));
        return QPoint(item.left() + DS_ElementListItem::VisibilityRect()->right() + 20, item.center().y());
    }
    void Click(const QPoint& at) { QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, at); }
    bool Visible(AS_DopeSheetLevelObj* level) const { return scene->GetSPCompositionOrder()->IsLevelVisible(Position(level)); }
};

} // namespace

TEST_F(WindowElementList, RowsShareOneCheckBoxRectangleAndHitOnlyOnIt)
{
    ASSERT_GE(List()->count(), 2);
    ASSERT_NE(DS_ElementListItem::VisibilityRect(), nullptr);
    const QSize check = UI_VorlZaskStyle::CheckBoxSizeHint();
    const QRect shared = *DS_ElementListItem::VisibilityRect();
    EXPECT_EQ(shared.left(), 3);
    EXPECT_EQ(shared.width(), check.width());
    EXPECT_EQ(shared.height(), check.height());
    const int rowHeight = List()->ItemAt(0)->height(List());
    EXPECT_EQ(shared.top(), (rowHeight - check.height()) / 2);

    // A click left of x 3 misses; the box's centre line hits.
    const QRect first = List()->visualItemRect(List()->item(0));
    const QPoint mid(first.left(), first.top() + shared.center().y());
    DS_ElementListItem* row = List()->ItemAt(0);
    EXPECT_FALSE(row->OnVisibilityPixmap(List()->viewport()->mapToGlobal(mid + QPoint(2, 0))));
    EXPECT_TRUE(row->OnVisibilityPixmap(List()->viewport()->mapToGlobal(mid + QPoint(shared.center().x(), 0))));
    EXPECT_TRUE(row->OnVisibilityPixmap(List()->viewport()->mapToGlobal(mid + QPoint(3, 0))));

    // An empty name: the box and its margins only.
    DS_ElementListItem empty(nullptr, nullptr, 7, QString(), true);
    EXPECT_EQ(empty.width(List()), check.width() + 6);
    EXPECT_GT(row->width(List()), check.width() + 6);

    // The first row gone, the second still paints its box.
    const int before = DS_ElementListItem::InstanceCount();
    delete List()->takeItem(0);
    EXPECT_EQ(DS_ElementListItem::InstanceCount(), before - 1);
    ASSERT_NE(DS_ElementListItem::VisibilityRect(), nullptr);
    // The list lays its rows out again on the next turn of the event loop.
    QTest::qWait(50);
    const QImage shot = List()->viewport()->grab().toImage();
    const QRect box = shared.translated(List()->visualItemRect(List()->item(0)).topLeft());
    const QColor background = shot.pixelColor(List()->viewport()->width() - 2, box.center().y());
    int differing = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            differing += shot.pixelColor(x, y) != background ? 1 : 0;
    EXPECT_GT(differing, box.width()) << "no check box painted";

}

TEST_F(WindowElementList, TheRectangleLivesWhileAnyRowDoes)
{
    List()->Clear();
    // The fixture's own empty item is the last one alive.
    {
        DS_ElementListItem lone(nullptr, nullptr, 1, QString("x"), true);
        EXPECT_EQ(DS_ElementListItem::InstanceCount(), 1);
        EXPECT_NE(DS_ElementListItem::VisibilityRect(), nullptr);
    }
    EXPECT_EQ(DS_ElementListItem::InstanceCount(), 0);
    EXPECT_EQ(DS_ElementListItem::VisibilityRect(), nullptr);
    Impl()->ReloadListBox();
    ASSERT_NE(DS_ElementListItem::VisibilityRect(), nullptr);
    EXPECT_EQ(DS_ElementListItem::VisibilityRect()->left(), 3);
}

TEST_F(WindowElementList, EyeClicksShowAndHideButNeverTheLastVisible)
{
    ASSERT_EQ(List()->count(), 2);
    RoundTrip([&] { Click(EyeOf(RowOf(a))); }, "Hide Element");
    EXPECT_FALSE(Visible(a));
    EXPECT_EQ(List()->GetVisibleLevelCount(), 1);
    // The remaining visible element's eye: nothing.
    ExpectNothing([&] { Click(EyeOf(RowOf(b))); });
    EXPECT_TRUE(Visible(b));
    // A hidden element's row away from its eye: neither shown nor scrolled to.
    Current(b);
    Impl()->UpdateSelection(false);
    const int column = Grid()->currentLevel();
    ExpectNothing([&] { Click(NameOf(RowOf(a))); });
    EXPECT_EQ(Grid()->currentLevel(), column);
    RoundTrip([&] { Click(EyeOf(RowOf(a))); }, "Show Element");
    EXPECT_TRUE(Visible(a));
}

TEST_F(WindowElementList, ARowClickScrollsTheGridToItsColumn)
{
    Current(b);
    Impl()->UpdateSelection(false);
    ASSERT_EQ(Grid()->currentLevel(), Column(b));
    ExpectNothing([&] { Click(NameOf(RowOf(a))); });
    EXPECT_EQ(Grid()->currentLevel(), Column(a));
}

TEST_F(WindowElementList, ReorderInsideAPegGroupCarriesPositionsAndOutsideItStays)
{
    // Order: peg P holding A and B, then C.
    AS_VectorGraphicLevelObj* c = AddVector("C");
    AS_PegLevelObj* peg = AS_PegLevelObj::BuildPeg(UT_String("P"), scene->GetNextLevelId(), 20);
    scene->AddLevel(peg, false);
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    order->ChangeParent(Position(b), Position(peg));
    order->ChangeParent(Position(a), Position(peg));
    order->UpdateVisibleLevels();
    Impl()->InternalUpdate();
    Impl()->ReloadListBox();
    ASSERT_EQ(List()->count(), 3);
    ASSERT_EQ(order->GetParentIdx(Position(a)), Position(peg));
    ASSERT_EQ(order->GetParentIdx(Position(c)), -1);

    // A dropped outside its peg: refused (no line is drawn for it), the
    // rows stay and nothing is sent.
    std::vector<int> rows;
    for (int r = 0; r < List()->count(); ++r)
        rows.push_back(List()->PositionAt(r));
    // Some drop outside the group is refused.
    bool refused = false;
    for (int t = 0; t <= List()->count(); ++t) {
        int f = RowOf(a), tt = t;
        if (t != RowOf(a) && t != RowOf(a) + 1 && !List()->ConvertMove(f, tt)) {
            refused = true;
            ExpectNothing([&] { List()->OnItemMoved(RowOf(a), t); });
        }
    }
    EXPECT_TRUE(refused);
    std::vector<int> now;
    for (int r = 0; r < List()->count(); ++r)
        now.push_back(List()->PositionAt(r));
    EXPECT_EQ(now, rows);

    // Inside its group: A and B trade places; the event carries positions.
    const int aBefore = Position(a), bBefore = Position(b);
    int f = RowOf(a), t = RowOf(b) > RowOf(a) ? RowOf(b) + 1 : RowOf(b);
    ASSERT_TRUE(List()->ConvertMove(f, t));
    EXPECT_EQ(f, aBefore) << "a composition-order position, not a row";
    RoundTrip([&] { List()->OnItemMoved(RowOf(a), RowOf(b) > RowOf(a) ? RowOf(b) + 1 : RowOf(b)); },
              "Reorder Element");
    EXPECT_NE(Position(a), aBefore);
    EXPECT_NE(Position(b), bBefore);
    EXPECT_EQ(order->GetParentIdx(Position(a)), Position(peg));
}

TEST_F(WindowElementList, HeaderDragMarksItsOwnPlaceAndARefusedBoundaryInRed)
{
    AS_VectorGraphicLevelObj* c = AddVector("C");
    AS_PegLevelObj* peg = AS_PegLevelObj::BuildPeg(UT_String("P"), scene->GetNextLevelId(), 20);
    scene->AddLevel(peg, false);
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    order->ChangeParent(Position(b), Position(peg));
    order->ChangeParent(Position(a), Position(peg));
    order->UpdateVisibleLevels();
    Impl()->InternalUpdate();
    auto* header = qobject_cast<DS_GridHeader*>(Grid()->elementHeader());
    ASSERT_NE(header, nullptr);
    auto* hack = Grid()->findChild<DS_TableHeaderHack*>();
    ASSERT_NE(hack, nullptr);
    const int moved = Column(a);
    const QPoint press(header->SectionPos(moved) + header->SectionSize(moved) / 2, header->height() / 2);
    QTest::mousePress(header, Qt::LeftButton, {}, press);

    // Over its own boundaries: the section is highlighted, no line.
    const int ownRight = header->SectionPos(moved + 1) - 2;
    QTest::mouseMove(header, QPoint(press.x() + QApplication::startDragDistance() + 1, press.y()));
    QTest::mouseMove(header, QPoint(ownRight, press.y()));
    ASSERT_TRUE(header->IsMovingSection());
    const QImage own = header->grab().toImage();
    EXPECT_TRUE(hack->CurrentLine() == moved || hack->CurrentLine() == moved + 1);

    // Find a boundary the grid refuses for A and hover it.
    int refusedLine = -1;
    for (int line = 0; line <= Grid()->numLevels(); ++line) {
        if (line == moved || line == moved + 1)
            continue;
        int f = moved, t = line;
        if (!DS_DopeSheetGrid::GetAbsoluteColumnIndexForMove(*order, f, t)) {
            refusedLine = line;
            break;
        }
    }
    ASSERT_GE(refusedLine, 0) << "no refused boundary in this order";
    const int boundary = header->SectionPos(refusedLine);
    const int x = std::clamp(boundary + (refusedLine == Grid()->numLevels() ? -2 : 2), 0, header->width() - 1);
    QTest::mouseMove(header, QPoint(x, press.y()));
    const QImage shot = header->grab().toImage();
    EXPECT_EQ(hack->CurrentLine(), refusedLine);
    const int d = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    const qreal ratio = shot.devicePixelRatio();
    auto red = [&](int px, int py) {
        const QColor color = shot.pixelColor(int(px * ratio), int(py * ratio));
        return color.red() > 200 && color.green() < 60 && color.blue() < 60;
    };
    // The double box's top line and its left edge, in red.
    EXPECT_TRUE(red(boundary, 2)) << "no top line of the box";
    EXPECT_TRUE(red(boundary - d / 2, header->height() / 2)) << "no left edge of the box";
    EXPECT_TRUE(red(boundary - d / 2 + 1, header->height() / 2));
    // Over its own place nothing red was drawn.
    int redOwn = 0;
    for (int yy = 0; yy < own.height(); ++yy)
        for (int xx = 0; xx < own.width(); ++xx) {
            const QColor color = own.pixelColor(xx, yy);
            redOwn += color.red() > 200 && color.green() < 60 && color.blue() < 60 ? 1 : 0;
        }
    EXPECT_EQ(redOwn, 0);
    // Dropped there: refused, nothing recorded.
    ExpectNothing([&] { QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(x, press.y())); });

    // A header drag the grid allows: grid event 0, one undo step.
    int allowedFrom = -1, allowedLine = -1;
    for (int from = 0; from < Grid()->numLevels() && allowedFrom < 0; ++from)
        for (int line = 0; line <= Grid()->numLevels(); ++line) {
            int f = from, t = line;
            if (line != from && line != from + 1 && DS_DopeSheetGrid::GetAbsoluteColumnIndexForMove(*order, f, t)) {
                allowedFrom = from;
                allowedLine = line;
                break;
            }
        }
    ASSERT_GE(allowedFrom, 0);
    const std::vector<std::string> before = Columns();
    const QPoint start(header->SectionPos(allowedFrom) + header->SectionSize(allowedFrom) / 2, press.y());
    const int target = allowedLine == Grid()->numLevels() ? header->SectionPos(allowedLine) - 2
                                                          : header->SectionPos(allowedLine) + 2;
    QTest::mousePress(header, Qt::LeftButton, {}, start);
    QTest::mouseMove(header, QPoint(start.x() + (target > start.x() ? 1 : -1) * (QApplication::startDragDistance() + 1),
                                    start.y()));
    QTest::mouseMove(header, QPoint(target, start.y()));
    RoundTrip([&] { QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(target, start.y())); }, "Reorder Element");
    EXPECT_NE(Columns(), before);
}
