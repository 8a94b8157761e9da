/*
 * Exercises a page and the elements stacked on it, from creation and reordering to hit tests,
 * generated drawings and stored records. An element takes its frame from a style in the global
 * repository and places it with its own transformation; the background, the border, the world box
 * and the hit tests all follow from those two. Tests therefore begin by filling the repository
 * through Styles, and some empty it midway to see what happens without a style. The page keeps the
 * stacking order, the current element and a modification stamp, which the tests compare before and
 * after each step.
 */
#include "StoreHelpers.h"
#include "core/store/CPersistentType.h"
#include "core/store/DB_Exception.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/geometry/GR_SnapData.h"
#include "vector/text/GR_TextLayer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace vz_vec_test;

// Goes up the left side first, which is clockwise with y upward. The direction matters where
// strokes are coloured: with this winding, colour 1 is the inside. The first point is repeated to
// close the path.
GR_BezierPath2d Rect(double x0, double y0, double x1, double y1)
{
    GR_BezierPath2d p;
    p.Append(GR_Point2d(x0, y0), true);
    p.Append(GR_Point2d(x0, y1), true);
    p.Append(GR_Point2d(x1, y1), true);
    p.Append(GR_Point2d(x1, y0), true);
    p.Append(GR_Point2d(x0, y0), true);
    return p;
}

const UT_Id kWide = UT_Id::FromInt64(1000);   // frame 100 x 50 around (50, 25)
const UT_Id kSquare = UT_Id::FromInt64(1001);  // frame 10 x 10 at the origin
const UT_Id kSheet = UT_Id::FromInt64(500);   // Letter, portrait

// Fills the repository for one test and empties it at the end. The styles are handed over with new
// and not deleted here. The sheet has the smallest id, 500, so it is also what an unknown id
// resolves to. Declared first in each test, this object is destroyed after the pages that use the
// styles.
struct Styles {
    Styles()
    {
        auto& repo = GR_PageElementStyleRepository::Instance();
        repo.RemoveAll();
        auto* wide = new GR_PageElementStyle(GR_PageElementStyle::Type(1));
        wide->SetFrameCountour({Rect(0, 0, 100, 50)});
        repo.AddStyleWithID(wide, kWide);
        auto* square = new GR_PageElementStyle(GR_PageElementStyle::Type(1));
        square->SetFrameCountour({Rect(0, 0, 10, 10)});
        repo.AddStyleWithID(square, kSquare);
        repo.AddStyleWithID(new GR_PageStyle(UT_String("p"), UT_PageFormat::eLetter, UT_PageFormat::ePortrait),
                            kSheet);
    }
    ~Styles() { GR_PageElementStyleRepository::Instance().RemoveAll(); }
};

// Lists the ids from front to back.
std::vector<UT_Id> Order(const GR_PageObj& page) { return {page.GetZOrder().begin(), page.GetZOrder().end()}; }

// The value itself means nothing to the tests; they only ask whether it changed between two calls.
uint64_t Stamp(const GR_PageObj& page) { return page.GetModifCounter().GetValue(); }

// Passing no drawing still gives an element with content, as the restamping test relies on.
// Setting the style without adapting leaves the transformation alone, so the new element stands
// exactly where its frame is defined.
GR_PageElementObj* Element(GR_PageObj& page, const UT_Id& style)
{
    GR_PageElementObj* e = page.CreatePageElement(nullptr);
    e->SetStyleID(style, false);
    return e;
}

}  // namespace

TEST(Pages, ConstructionTakesThePreferredPageStyle)
{
    Styles styles;
    // Of the three styles only the sheet is a page style, and the page must choose it over the two
    // element styles.
    GR_PageObj page;
    EXPECT_EQ(kSheet, page.GetStyleID());
    EXPECT_EQ(kSheet, page.GetFrame().GetStyleID());
    // The pen width comes from the page style, whose pen is 5 wide by default.
    EXPECT_EQ(5u, page.GetFrame().GetElementPen().GetWidth());
    EXPECT_EQ(nullptr, page.GetFrame().GetOwner());
    // The sheet is generated: one background and one border stroke.
    ASSERT_TRUE(page.GetFrame().GetCurrentBackground());
    ASSERT_TRUE(page.GetFrame().GetCurrentBorder());
    EXPECT_TRUE(page.IsDrawingModified());
    EXPECT_TRUE(page.GetWorldBBox().IsEmpty());  // the frame is not part of it

    GR_PageElementStyleRepository::Instance().RemoveAll();
    GR_PageObj bare;  // no style: an id naming nothing, nothing generated
    // The page keeps a nonzero id even though no style answers to it, so a nonzero id alone does
    // not mean that a style exists.
    EXPECT_NE(UT_Id(0), bare.GetStyleID());
    EXPECT_EQ(nullptr, bare.GetFrame().GetCurrentBackground());
}

TEST(Pages, StackingOrder)
{
    Styles styles;
    GR_PageObj page;
    GR_PageElementObj* a = Element(page, kWide);
    GR_PageElementObj* b = Element(page, kWide);
    GR_PageElementObj* c = Element(page, kWide);
    // The ids are copied now because b is deleted further down, and its id is still needed to show
    // that the lookup fails.
    const UT_Id A = a->GetID(), B = b->GetID(), C = c->GetID();
    // A new element goes in front of the others, so the list is the reverse of the order of
    // creation.
    EXPECT_EQ((std::vector<UT_Id>{C, B, A}), Order(page));
    // This number counts from the back, the opposite way to the list: a is last in {C, B, A} and
    // has 0.
    EXPECT_EQ(0, page.GetPageElementZOrder(a));
    EXPECT_EQ(1, page.GetPageElementZOrder(b));
    EXPECT_EQ(2, page.GetPageElementZOrder(c));

    // The other elements keep their order among themselves: {C, B, A} becomes {A, C, B}.
    page.BringToFront(a);
    EXPECT_EQ((std::vector<UT_Id>{A, C, B}), Order(page));
    uint64_t s = Stamp(page);
    page.BringToFront(a);  // already in front: nothing, no stamp
    EXPECT_EQ(s, Stamp(page));
    page.BringForward(a);
    EXPECT_EQ(s, Stamp(page));

    page.SendBackward(a);  // one place back
    EXPECT_EQ((std::vector<UT_Id>{C, A, B}), Order(page));
    EXPECT_NE(s, Stamp(page));
    s = Stamp(page);
    page.BringForward(b);  // one place forward
    EXPECT_EQ((std::vector<UT_Id>{C, B, A}), Order(page));
    EXPECT_NE(s, Stamp(page));
    s = Stamp(page);
    page.SendBackward(a);  // already at the back
    EXPECT_EQ(s, Stamp(page));
    page.SendToBack(c);
    EXPECT_EQ((std::vector<UT_Id>{B, A, C}), Order(page));

    // Current element, deletion and an unknown element.
    EXPECT_TRUE(page.SetCurrentPageElement(b));
    EXPECT_EQ(b, page.GetCurrentPageElement());
    // Deleting the current element also clears the selection, so the page does not keep the id of
    // something that is gone. The pointer b must not be used after this.
    EXPECT_TRUE(page.DeletePageElement(b));
    EXPECT_EQ(UT_Id(0), page.GetCurrentPageElementID());
    EXPECT_EQ(nullptr, page.GetPageElementByID(B));
    EXPECT_EQ((std::vector<UT_Id>{A, C}), Order(page));
    // Null counts as nothing to delete and reports success.
    EXPECT_TRUE(page.DeletePageElement(nullptr));
    // An element that belongs to no page. Selecting it must fail by pointer and by id alike.
    GR_PageElementObj stray(nullptr, nullptr);
    EXPECT_FALSE(page.SetCurrentPageElement(&stray));
    EXPECT_FALSE(page.SetCurrentPageElementByID(stray.GetID()));
    // An element that is not on the page gets the number of elements, here 2, which is one past
    // the last valid position.
    EXPECT_EQ(2, page.GetPageElementZOrder(&stray));
    EXPECT_TRUE(page.SetCurrentPageElementByID(C));
    // Id 0 is a valid request that clears the selection, unlike an unknown id, which is refused.
    EXPECT_TRUE(page.SetCurrentPageElementByID(UT_Id(0)));
    EXPECT_EQ(nullptr, page.GetCurrentPageElement());

    // Moving an element to another page.
    GR_PageObj other;
    GR_PageElementObj* o = Element(other, kWide);
    // Changing the owner takes the element out of the old page's stacking and lookup and puts it
    // in front on the new page. Its id stays the same, so the same pointer is found there under A.
    a->SetOwner(&other, true);
    EXPECT_EQ((std::vector<UT_Id>{C}), Order(page));
    EXPECT_EQ(nullptr, page.GetPageElementByID(A));
    EXPECT_EQ((std::vector<UT_Id>{A, o->GetID()}), Order(other));
    EXPECT_EQ(a, other.GetPageElementByID(A));
    EXPECT_TRUE(page.ContainsDrawing(c->GetContent()));
    EXPECT_FALSE(page.ContainsDrawing(a->GetContent()));

    // Removal keeps the element alive and unbound.
    EXPECT_TRUE(other.RemovePageElement(o));
    EXPECT_FALSE(other.RemovePageElement(o));
    EXPECT_EQ(nullptr, o->GetOwner());
    // Adding it again sets the owner and places the element in front.
    other.AddPageElement(o, true);
    EXPECT_EQ(&other, o->GetOwner());
    EXPECT_EQ(o->GetID(), other.GetZOrder().front());
}

TEST(Pages, ContentChangesRestampThePage)
{
    Styles styles;
    GR_PageObj page;
    GR_PageElementObj* e = Element(page, kWide);
    // The stamp is taken after the element has been made, so the change seen below can only come
    // from the content.
    const uint64_t s = Stamp(page);
    // The call goes to the content alone; the page has to learn of it without being told by the
    // test.
    e->GetContent()->UpdateModificationFlags();
    EXPECT_NE(s, Stamp(page));
    EXPECT_TRUE(page.IsDrawingModified());
}

TEST(Pages, GeneratedBorderAndBackground)
{
    Styles styles;
    GR_PageObj page;
    GR_PageElementObj* e = Element(page, kWide);
    // The width of 12 differs from the page style's 5, so the border's thickness shows that the
    // element's own pen is used.
    e->SetElementPen(GR_PageElmPenStyle(VS_RGBA(1, 2, 3, 255), 12));
    // Moves the frame without the content. The generated strokes must appear at x = 1000 to 1100,
    // which shows that they are made in page coordinates, not in those of the frame.
    e->AddTransformation(GR_Matrix2x3::CreateTranslate(GR_Vector2d(1000, 0)), false);
    CGraphicOps ops;
    GR_VectorDrawingObj* bg = e->GetBackground(ops);
    GR_VectorDrawingObj* border = e->GetBorder(ops);
    ASSERT_TRUE(bg && border);
    // A second request returns the same drawing as long as nothing has changed.
    EXPECT_EQ(bg, e->GetBackground(ops));
    ASSERT_EQ(1, bg->GetLayerCount());
    const GR_Layer* bl = bg->GetLayerAt(0u);
    EXPECT_EQ(GR_Layer::General, bl->GetType());
    ASSERT_EQ(1u, bl->GetStrokeCount());
    const GR_VectorStroke* s = *bl->GetStrokes().begin();
    EXPECT_EQ(GR_Point2d(1000, 0), s->GetPath().GetBox().GetMin());
    EXPECT_EQ(GR_Point2d(1100, 50), s->GetPath().GetBox().GetMax());
    // The facade resolves the placeholder onto the frame's inside face; the
    // outside stays unfilled.
    const GR_Contour* inside = bl->FindContainingContour(GR_Point2d(1050, 25));
    ASSERT_TRUE(inside && inside->GetInsideColor());
    EXPECT_EQ(kCM_DefaultColorId, inside->GetInsideColor()->GetColorID());
    // At most one side of the stroke may be coloured, since a fill on both would spill outside the
    // frame.
    EXPECT_FALSE(s->GetColor(0) && s->GetColor(1));
    // Outside the frame there may be no contour at all or one without a colour; both count as
    // unfilled.
    const GR_Contour* outside = bl->FindContainingContour(GR_Point2d(900, 25));
    EXPECT_TRUE(!outside || !outside->GetInsideColor());

    const GR_Layer* ol = border->GetLayerAt(0u);
    EXPECT_EQ(3, int(ol->GetType()));
    ASSERT_EQ(1u, ol->GetStrokeCount());
    const GR_VectorStroke* t = *ol->GetStrokes().begin();
    // The border is a line only, so neither side has a fill; the fill belongs to the background
    // drawing.
    EXPECT_FALSE(t->GetColor(0));
    EXPECT_FALSE(t->GetColor(1));
    EXPECT_EQ(4, int(t->GetLineStyle().GetLineType()));
    // The stroke carries the default colour id and not the pen's RGB value. Of the pen, the width
    // is what shows up in it.
    EXPECT_EQ(kCM_DefaultColorId, t->GetLineStyle().GetColorID());
    EXPECT_EQ(12.0f, t->GetLineStyle().GetRawThickness());

    // A change of the transformation regenerates them.
    e->SetBBox(e->GetWorldBBox());
    EXPECT_NE(nullptr, e->GetCurrentBorder());
    // Without a style nothing is generated and nothing is hit.
    GR_PageElementStyleRepository::Instance().RemoveAll();
    // Marking the element dirty makes it work from its style again, which is now gone. The
    // drawings disappear and the box becomes empty, so a point that lay inside before no longer
    // hits.
    e->SetDirty(true);
    EXPECT_EQ(nullptr, e->GetCurrentBackground());
    EXPECT_TRUE(e->GetWorldBBox().IsEmpty());
    EXPECT_FALSE(e->IsIntersecting(GR_Point2d(1050, 25), 1.0));
}

TEST(Pages, StyleChangesKeepTheWorldBox)
{
    Styles styles;
    GR_PageObj page;
    GR_PageElementObj* e = Element(page, kWide);
    e->AddTransformation(GR_Matrix2x3::CreateTranslate(GR_Vector2d(-30, 7)), false);
    const GR_Box2d before = e->GetWorldBBox();
    // Adapting changes the transformation so that the new frame fills the old box. The frame
    // shrinks from 100 x 50 to 10 x 10, so the scales become 100 / 10 = 10 and 50 / 10 = 5.
    e->SetStyleID(kSquare, true);
    const GR_Box2d after = e->GetWorldBBox();
    EXPECT_EQ(before.GetMin(), after.GetMin());
    EXPECT_EQ(before.GetMax(), after.GetMax());
    EXPECT_EQ(10.0, e->GetTransformation().a);
    EXPECT_EQ(5.0, e->GetTransformation().d);
    // Without adapting, the new frame stands where the transformation puts it.
    e->SetStyleID(kWide, false);
    // The horizontal scale of 10 stays in force, so the frame of width 100 now spans 1000.
    EXPECT_EQ(1000.0, e->GetWorldBBox().GetWidth());

    GR_Box2d target;
    // A box without width is accepted. The horizontal scale becomes 0, while the vertical one is
    // 60 / 50, and the box read back is still exact.
    target.SetPoints(GR_Point2d(10, 20), GR_Point2d(10, 80));
    e->SetBBox(target);
    EXPECT_EQ(0.0, e->GetTransformation().a);  // flattened to a line
    EXPECT_EQ(GR_Point2d(10, 20), e->GetWorldBBox().GetMin());
    EXPECT_EQ(GR_Point2d(10, 80), e->GetWorldBBox().GetMax());
}

TEST(Pages, HitTests)
{
    Styles styles;
    GR_PageObj page;
    GR_PageElementObj* e = Element(page, kWide);
    EXPECT_TRUE(e->IsIntersecting(GR_Point2d(50, 25), 0.5));
    EXPECT_TRUE(e->IsIntersecting(GR_Point2d(101, 25), 2.0));   // outside, within the tolerance
    EXPECT_FALSE(e->IsIntersecting(GR_Point2d(105, 25), 2.0));
    // The tolerance applies in frame space.
    e->AddTransformation(GR_Matrix2x3::CreateScale(GR_Vector2d(10, 10)), false);
    // Seen from the frame the point lies at 1010 / 10 = 101, one unit past the edge and within the
    // tolerance of 2, although it is ten units away on the page. The next point maps to 103 and
    // misses.
    EXPECT_TRUE(e->IsIntersecting(GR_Point2d(1010, 250), 2.0));
    EXPECT_FALSE(e->IsIntersecting(GR_Point2d(1030, 250), 2.0));
    GR_BezierPath2d lasso = Rect(-10, -10, 2000, 1000);
    EXPECT_TRUE(e->IsIntersecting(lasso));  // inside the lasso
    // The element covers 0 to 1000 by 0 to 500, and this path cuts its lower edge. Neither shape
    // contains the other, so the crossing itself must count.
    EXPECT_TRUE(e->IsIntersecting(Rect(500, -100, 600, 100)));  // crossing it
    EXPECT_FALSE(e->IsIntersecting(Rect(3000, 3000, 3100, 3100)));
    std::list<GR_PageElementObj*> hit;
    // Added last, so it is in front and comes first in the result: hits are reported from front to
    // back.
    GR_PageElementObj* f = Element(page, kSquare);
    page.GetIntersectingPageElements(lasso, hit);
    EXPECT_EQ((std::list<GR_PageElementObj*>{f, e}), hit);
    // The page itself does not count as hit, even by a lasso that catches both of its elements.
    EXPECT_FALSE(page.IsIntersecting(lasso));
    // A flat element cannot be hit by a point.
    e->AddTransformation(GR_Matrix2x3::CreateScale(GR_Vector2d(0, 1)), false);
    EXPECT_FALSE(e->IsIntersecting(GR_Point2d(0, 250), 5.0));
}

TEST(Pages, WorldBoxAndSnapData)
{
    Styles styles;
    GR_PageObj page;
    GR_PageElementObj* a = Element(page, kWide);
    GR_PageElementObj* b = Element(page, kSquare);
    // The 10 x 10 square moves to 200..210 by 300..310, so the upper corner of the page's box
    // comes from b and the lower one from a.
    b->AddTransformation(GR_Matrix2x3::CreateTranslate(GR_Vector2d(200, 300)), false);
    const GR_Box2d box = page.GetWorldBBox();
    EXPECT_EQ(GR_Point2d(0, 0), box.GetMin());
    EXPECT_EQ(GR_Point2d(210, 310), box.GetMax());
    (void)a;
    GR_SnapData snap;
    // A box far from everything else, put in beforehand to show that the page clears old entries
    // before it adds its own.
    snap.Add(GR_Box2d().SetPoints(GR_Point2d(-9999, -9999), GR_Point2d(-9998, -9998)));
    page.GetSnapData(snap);
    const auto& pos = snap.GetPositions();
    const auto& minX = pos.at(GR_SnapData::MinX);
    // Cleared first; the elements, then the sheet's four edges (Letter: 5000 wide).
    EXPECT_EQ(0u, minX.count(-9999));
    EXPECT_EQ(1u, minX.count(0));
    EXPECT_EQ(1u, minX.count(200));
    EXPECT_EQ(1u, minX.count(-2500));
    // Each edge of the sheet goes in as a flat box, so its minimum and maximum are equal across
    // the edge. That is why 2500 is found among the minima; the sheet as a single box would give
    // only -2500 there. In the same way the bottom edge, -3229, appears among the maxima.
    EXPECT_EQ(1u, minX.count(2500));  // the right edge, a flat box
    const auto& maxY = pos.at(GR_SnapData::MaxY);
    EXPECT_EQ(1u, maxY.count(3229));
    EXPECT_EQ(1u, maxY.count(-3229));  // the bottom edge
}

TEST(Pages, ContentFollowsATransformation)
{
    Styles styles;
    GR_PageObj page;
    auto* content = new GR_VectorDrawingObj();
    auto* layer = new GR_Layer(content, GR_Layer::General);
    content->InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
    GR_StrokeData data;
    data.GetPath() = Rect(0, 0, 10, 10);
    data.SetLineStyle(GR_LineStyle(GR_LineStyle::LineType(4), kCM_DefaultColorId, 3.0f, true));
    GR_LayerFriend::InsertInLayer(layer, data);
    auto* text = new GR_TextLayer();
    content->InsertTextNodeAt(UT_NodePosition{0, 0}, *new GR_TextNode(text));
    GR_PageElementObj* e = page.CreatePageElement(content);
    e->SetStyleID(kWide, false);
    // With true the content moves along with the frame, both the strokes and the text layer.
    e->AddTransformation(GR_Matrix2x3::CreateTranslate(GR_Vector2d(5, 6)), true);
    // The strokes were replaced through the facade: the layer holds a moved copy.
    ASSERT_EQ(1, content->GetLayerCount());
    // The layer is fetched again because the move replaced its contents; the pointer from the
    // setup is not relied on.
    layer = content->GetLayerAt(0u);
    ASSERT_EQ(1u, layer->GetStrokeCount());
    EXPECT_EQ(GR_Point2d(5, 6), (*layer->GetStrokes().begin())->GetPath().GetBox().GetMin());
    // The stroke is inserted anew, so its line style has to be carried over with it.
    EXPECT_EQ(3.0f, (*layer->GetStrokes().begin())->GetLineStyle().GetRawThickness());
    EXPECT_EQ(GR_Point2d(5, 6), text->getLocation());
    EXPECT_TRUE(content->IsDrawingModified());
    // With false the frame moves alone: the strokes stay at (5, 6), while the horizontal offset
    // becomes 5 + 1 = 6.
    e->AddTransformation(GR_Matrix2x3::CreateTranslate(GR_Vector2d(1, 1)), false);
    EXPECT_EQ(GR_Point2d(5, 6), (*layer->GetStrokes().begin())->GetPath().GetBox().GetMin());
    EXPECT_EQ(6.0, e->GetTransformation().e);

    // The copy: its own id, no page, the same style and placement; content
    // layers and text layers copied.
    std::unique_ptr<GR_PageElementObj> copy(e->Dupliate());
    EXPECT_NE(e->GetID(), copy->GetID());
    EXPECT_EQ(nullptr, copy->GetOwner());
    EXPECT_EQ(kWide, copy->GetStyleID());
    EXPECT_FALSE(copy->GetStyleFlag());
    EXPECT_EQ(e->GetTransformation(), copy->GetTransformation());
    ASSERT_EQ(1, copy->GetContent()->GetLayerCount());
    EXPECT_EQ(1u, copy->GetContent()->GetLayerAt(0u)->GetStrokeCount());
    EXPECT_EQ(1, copy->GetContent()->GetTextLayerCount());
    EXPECT_EQ(GR_Point2d(5, 6), copy->GetContent()->GetTextLayerAt(0u)->getLocation());
}

TEST(Pages, CrossingFrameContoursAreCut)
{
    Styles styles;
    const UT_Id crossed = UT_Id::FromInt64(1002);
    auto* style = new GR_PageElementStyle(GR_PageElementStyle::Type(1));
    // Two squares that overlap in the square from (5, 5) to (10, 10). Their outlines cross at (5,
    // 10) and (10, 5), points that neither path has as a corner.
    style->SetFrameCountour({Rect(0, 0, 10, 10), Rect(5, 5, 15, 15)});
    GR_PageElementStyleRepository::Instance().AddStyleWithID(style, crossed);
    GR_PageObj page;
    GR_PageElementObj* e = Element(page, crossed);
    CGraphicOps ops;
    // Each outline is cut where the other crosses it.
    const GR_Layer* border = e->GetBorder(ops)->GetLayerAt(0u);
    // Without cutting there would be one stroke for each outline, so more than two shows that they
    // were split.
    EXPECT_LT(2u, border->GetStrokeCount());
    int ends105 = 0, ends510 = 0;
    for (const GR_VectorStroke* s : border->GetStrokes()) {
        for (const GR_Point2d& a : {s->GetPath().GetFromPoint(), s->GetPath().GetToPoint()}) {
            // Each comparison adds 0 or 1, so the counters hold the number of stroke ends that lie
            // exactly on each crossing.
            ends105 += a == GR_Point2d(10, 5);
            ends510 += a == GR_Point2d(5, 10);
        }
    }
    // Two pieces of each outline meet at each crossing.
    EXPECT_EQ(4, ends105);
    EXPECT_EQ(4, ends510);
    // The background covers both frames and their overlap.
    const GR_Layer* bg = e->GetBackground(ops)->GetLayerAt(0u);
    // One point lies in the first square alone, one in the overlap and one in the second square
    // alone.
    for (const GR_Point2d p : {GR_Point2d(2, 2), GR_Point2d(7, 7), GR_Point2d(13, 13)}) {
        const GR_Contour* c = bg->FindContainingContour(p);
        ASSERT_TRUE(c && c->GetInsideColor()) << p.x;
        EXPECT_EQ(kCM_DefaultColorId, c->GetInsideColor()->GetColorID());
    }
    // The pieces inside the overlap part equal fills and are cleaned up:
    // only the outline of the union is left.
    const GR_Box2d overlap = GR_Box2d().SetPoints(GR_Point2d(5, 5), GR_Point2d(10, 10));
    // The first outline starts at (0, 0) and leaves two pieces: from there to (5, 10), and from
    // (10, 5) back. The second starts inside the overlap and leaves one, from (5, 10) round to
    // (10, 5). That makes three.
    EXPECT_EQ(3u, bg->GetStrokeCount());
    for (const GR_VectorStroke* s : bg->GetStrokes())
        EXPECT_FALSE(overlap.IsContaining(s->GetPath().GetBox()));
}

TEST(Pages, VectorisedBitmapTexturesFollowTheArt)
{
    Styles styles;
    GR_PageObj page;
    auto* content = new GR_VectorDrawingObj();
    const GR_Matrix2x3 texture = GR_Matrix2x3::CreateScale(GR_Vector2d(2, 2));
    UT_SharedPtr<GR_Color> colour = GR_Color::CreateWith(CM_ColorId_t(7), texture);
    // Both layers get the same square with the same colour object, so any difference after the
    // move comes from the layer's type.
    auto addLayer = [&](GR_Layer::LayerType type, unsigned at) {
        auto* layer = new GR_Layer(content, type);
        content->InsertNodeAt(UT_NodePosition{0, at}, *new GR_LayerNode(layer));
        GR_StrokeData data;
        data.GetPath() = Rect(0, 0, 10, 10);
        data.SetColor(colour, 1);  // the inside of the clockwise square
        GR_LayerFriend::InsertInLayer(layer, data);
    };
    addLayer(GR_Layer::General, 0);
    addLayer(GR_Layer::LayerType(102), 1);
    GR_PageElementObj* e = page.CreatePageElement(content);
    e->SetStyleID(kWide, false);
    const GR_Matrix2x3 m = GR_Matrix2x3::CreateTranslate(GR_Vector2d(5, 6));
    e->AddTransformation(m, true);
    ASSERT_EQ(2, content->GetLayerCount());
    // The squares have moved to 5..15 by 6..16, and (10, 11) is their centre.
    const GR_Contour* plain = content->GetLayerAt(0u)->FindContainingContour(GR_Point2d(10, 11));
    const GR_Contour* art = content->GetLayerAt(1u)->FindContainingContour(GR_Point2d(10, 11));
    ASSERT_TRUE(plain && plain->GetInsideColor() && art && art->GetInsideColor());
    // In the General layer the texture keeps its matrix although the stroke moved; in the layer of
    // type 102 the move is multiplied into it.
    EXPECT_EQ(texture, plain->GetInsideColor()->GetMatrix());
    EXPECT_EQ(CM_ColorId_t(7), art->GetInsideColor()->GetColorID());
    EXPECT_EQ(texture * m, art->GetInsideColor()->GetMatrix());
    // Both layers were given this one object. Changing it in place would also have altered the
    // texture of the layer that must stay as it is, so the moved layer needs a colour of its own.
    EXPECT_EQ(texture, colour->GetMatrix());  // the shared original is not changed
    EXPECT_EQ(GR_Point2d(5, 6), (*content->GetLayerAt(1u)->GetStrokes().begin())->GetPath().GetBox().GetMin());

    // The copy is pasted: same colours and placements, no shared colour object.
    std::unique_ptr<GR_PageElementObj> copy(e->Dupliate());
    ASSERT_EQ(2, copy->GetContent()->GetLayerCount());
    EXPECT_EQ(GR_Layer::LayerType(102), copy->GetContent()->GetLayerAt(1u)->GetType());
    const GR_Contour* copied = copy->GetContent()->GetLayerAt(1u)->FindContainingContour(GR_Point2d(10, 11));
    ASSERT_TRUE(copied && copied->GetInsideColor());
    EXPECT_EQ(texture * m, copied->GetInsideColor()->GetMatrix());
    EXPECT_NE(art->GetInsideColor().get(), copied->GetInsideColor().get());
}

TEST(Pages, RecordsRoundTrip)
{
    Styles styles;
    Bytes bytes;
    // What must be compared later is copied out here, because the page and its elements are
    // destroyed before the record is read.
    std::vector<UT_Id> ids, order;
    UT_Id current(0);
    {
        GR_PageObj page;
        GR_PageElementObj* a = Element(page, kWide);
        GR_PageElementObj* b = Element(page, kSquare);
        GR_PageElementObj* c = Element(page, kWide);
        // The six values all differ, so two entries swapped in the record would be noticed.
        a->AddTransformation(GR_Matrix2x3(2, 0.5, -0.25, 3, 7, 8), false);
        b->SetStyleFlag(true);
        // Gives the order A, C, B, which is neither the order of creation nor its reverse. Only a
        // stored stacking can bring it back.
        page.BringToFront(a);
        page.SetCurrentPageElement(b);
        ids = {a->GetID(), b->GetID(), c->GetID()};
        order = Order(page);
        current = b->GetID();
        bytes = Encode([&](CPersistentStore& s) { s.StoreObject(&page); });
    }
    // Read back into an empty repository: the styles come with the page.
    GR_PageElementStyleRepository::Instance().RemoveAll();
    Reader r(bytes);
    std::unique_ptr<GR_PageObj> back(r.store.LoadDynamicAs<GR_PageObj>());
    ASSERT_TRUE(back);
    EXPECT_EQ(0u, r.Remaining());
    EXPECT_EQ(order, Order(*back));
    EXPECT_EQ(current, back->GetCurrentPageElementID());
    // The sheet's frame is not counted among the elements; only the three made above are.
    EXPECT_EQ(3u, back->GetElements().size());
    auto& repo = GR_PageElementStyleRepository::Instance();
    EXPECT_TRUE(repo.IsStyleExists(kWide));
    EXPECT_TRUE(repo.IsStyleExists(kSquare));
    EXPECT_TRUE(repo.IsStyleExists(kSheet));
    // The sheet must come back as a page style and not just as its base class, or its format would
    // be lost.
    EXPECT_NE(nullptr, dynamic_cast<GR_PageStyle*>(repo.GetStyle(kSheet)));
    EXPECT_EQ(kSheet, back->GetStyleID());
    const GR_PageElementObj* a = back->GetPageElementByID(ids[0]);
    ASSERT_TRUE(a);
    EXPECT_EQ(GR_Matrix2x3(2, 0.5, -0.25, 3, 7, 8), a->GetTransformation());
    // The owner is the page that was read, so the link is set up again on loading.
    EXPECT_EQ(back.get(), a->GetOwner());
    EXPECT_TRUE(back->GetPageElementByID(ids[1])->GetStyleFlag());
    // Generated drawings are rebuilt, not read.
    EXPECT_NE(nullptr, a->GetCurrentBackground());
    EXPECT_NE(nullptr, back->GetFrame().GetCurrentBorder());

    // A style already in the repository stays in use.
    GR_PageElementStyle* kept = repo.GetStyle(kWide);
    Reader again(bytes);
    std::unique_ptr<GR_PageObj> twice(again.store.LoadDynamicAs<GR_PageObj>());
    EXPECT_EQ(kept, repo.GetStyle(kWide));
}

TEST(Pages, DamagedRecordsRaise)
{
    Styles styles;
    GR_PageObj page;
    Element(page, kWide);
    const Bytes good = Encode([&](CPersistentStore& s) { page.Store(s); });
    // Three bytes end inside the first 32-bit number, half the length ends somewhere in the
    // middle, and the last cut lacks a single byte. Each is loaded into a fresh page, so one
    // failed load cannot influence the next.
    for (size_t cut : {size_t(3), good.size() / 2, good.size() - 1}) {
        Reader r(Bytes(good.begin(), good.begin() + long(cut)));
        GR_PageObj p;
        EXPECT_THROW(p.Load(r.store), DB_Exception) << cut;
    }
    // A stacking that names an element the page does not have.
    GR_PageObj p2;
    // One entry followed by its 64-bit id. The record is complete, so the failure must come from
    // the id, which p2 has no element for.
    Bytes order;
    PutU32(order, 1);
    PutU64(order, 424242);
    Reader bad(order);
    EXPECT_THROW(p2.LoadOrderList(bad.store), DB_Exception);
    // An element entry that holds another kind of object.
    Bytes wrong = Encode([&](CPersistentStore& s) {
        s << uint32_t(0) << uint32_t(1);
        // The pen is a registered type that reads back well by itself, so the load has to reject
        // it for its kind and not for its bytes.
        GR_PageElmPenStyle pen;
        s.StoreObject(&pen);
    });
    Reader w(wrong);
    GR_PageObj p3;
    EXPECT_THROW(p3.Load(w.store), DB_Exception);
    // The stacking sub-record round trips on its own.
    Bytes sub = Encode([&](CPersistentStore& s) { page.StoreOrderList(s); });
    Reader u(sub);
    // Applied to the page that wrote it, which still has the element. One entry, not two, shows
    // that the order is replaced and not appended to.
    page.UpdateOrderList(u.store);
    EXPECT_EQ(1u, page.GetZOrder().size());
}

TEST(Pages, Registered)
{
    unsigned short id = 0;
    ASSERT_TRUE(CTypeInfoRepository::FindTypeIdByName("GR_PageObj", id));
    EXPECT_EQ(206, id);
    ASSERT_TRUE(CTypeInfoRepository::FindTypeIdByName("GR_PageElementObj", id));
    EXPECT_EQ(207, id);
}
