/*
 * Checks page and element styles: the geometry a paper format yields, the records styles are
 * stored in, and the global repository that hands styles out by id. Most record tests encode an
 * object to bytes, read it back with a Reader and compare, while the damage test edits or cuts the
 * bytes and expects DB_Exception. A styleable element holds only an id and resolves it through the
 * repository, so the test that fills the repository clears it before and after. The rest covers
 * pen colours taken from palettes, the style observers and the registered type ids.
 */
#include "StoreHelpers.h"
#include "core/store/CPersistentType.h"
#include "core/store/DB_Exception.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/pages/GR_PageElementStyle.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace vz_vec_test;

// The repository is one instance for the whole process, so a style left behind would change what
// another test finds. Clearing on both ends covers leftovers from before as well as the test's
// own, even when an ASSERT leaves the test early.
struct RepositoryReset {
    RepositoryReset() { GR_PageElementStyleRepository::Instance().RemoveAll(); }
    ~RepositoryReset() { GR_PageElementStyleRepository::Instance().RemoveAll(); }
};

// Runs along the bottom edge first, which is counter-clockwise with y upward, and closes by
// repeating the first point. A rectangle therefore has five points, all on the curve.
GR_BezierPath2d Rect(double x0, double y0, double x1, double y1)
{
    GR_BezierPath2d p;
    p.Append(GR_Point2d(x0, y0), true);
    p.Append(GR_Point2d(x1, y0), true);
    p.Append(GR_Point2d(x1, y1), true);
    p.Append(GR_Point2d(x0, y1), true);
    p.Append(GR_Point2d(x0, y0), true);
    return p;
}

// Copies the points into a vector so that two paths can be compared with one EXPECT_EQ. Whether a
// point is on or off the curve is not part of the comparison.
std::vector<GR_Point2d> Points(const GR_BezierPath2d& p)
{
    std::vector<GR_Point2d> out;
    for (unsigned i = 0; i < p.GetNumPoints(); ++i)
        out.push_back(p.GetPoint(i));
    return out;
}

// Goes through StoreObject and LoadDynamicAs, the path for whole objects, unlike the tests that
// call Store and Load directly. The check for no remaining bytes catches a reader that takes less
// than the writer wrote, even if the values it did read look right. The result may be null, so
// callers that inspect several fields assert it first.
template <class T>
std::unique_ptr<T> RoundTrip(const T& object)
{
    const Bytes bytes = Encode([&](CPersistentStore& s) { s.StoreObject(&object); });
    Reader r(bytes);
    std::unique_ptr<T> back(r.store.LoadDynamicAs<T>());
    EXPECT_EQ(0u, r.Remaining());
    return back;
}

// Overrides the change hook and notes each call, so a test can tell how often it ran, which old id
// it was given and whether adapting was asked for.
class Recorder : public GR_StyleableElement {
public:
    void OnStyleChanged(const UT_Id& old, bool adapt) override { calls.emplace_back(old, adapt); }
    std::vector<std::pair<UT_Id, bool>> calls;
};

}  // namespace

// The width is fixed at 5000 units, from -2500 to 2500, and the height follows from the paper's
// proportions. An odd height cannot be halved evenly: 7071 gives -3535 below and 3536 above, so
// the two parts still add up to 7071. Landscape A4 gives int(210 x 5000 / 297) = 3535, split into
// -1767 and 1768.
TEST(PageStyle, WorldBoxFromTheFormat)
{
    struct Case {
        UT_PageFormat::eFormat format;
        UT_PageFormat::eOrientation orientation;
        double y0, y1;
    };
    // 210 x 297: H = int(297 x 5000 / 210) = 7071; halves toward zero.
    const Case cases[] = {{UT_PageFormat::eA4, UT_PageFormat::ePortrait, -3535, 3536},
                          {UT_PageFormat::eA4, UT_PageFormat::eLandscape, -1767, 1768},
                          {UT_PageFormat::eA5, UT_PageFormat::ePortrait, -3547, 3547},
                          {UT_PageFormat::eLetter, UT_PageFormat::ePortrait, -3229, 3229}};
    for (const Case& c : cases) {
        const GR_PageStyle style(UT_String("s"), c.format, c.orientation);
        const GR_Box2d box = style.GetPageWorldBBox();
        EXPECT_EQ(GR_Point2d(-2500, c.y0), box.GetMin()) << c.format << c.orientation;
        EXPECT_EQ(GR_Point2d(2500, c.y1), box.GetMax()) << c.format << c.orientation;
        ASSERT_EQ(1u, style.GetFrameCountour().size());
        // The outline starts at the lower left and goes up the left side first, so the order of
        // the points, and with it the winding, is pinned as well as the box.
        const std::vector<GR_Point2d> frame = Points(style.GetFrameCountour().front());
        const std::vector<GR_Point2d> expected = {{-2500, c.y0}, {-2500, c.y1}, {2500, c.y1}, {2500, c.y0},
                                                  {-2500, c.y0}};
        EXPECT_EQ(expected, frame);
        EXPECT_EQ(GR_PageElementStyle::ePage, style.GetType());
        EXPECT_EQ(5u, style.GetPen().GetWidth());
        EXPECT_EQ(VS_RGBA(0, 0, 0, 255), style.GetPen().GetColor());
        EXPECT_EQ(VS_RGBA(255, 255, 255, 255), style.GetBackgroundColor());
    }
    // A page twice as high as wide.
    GR_Box2d twice = GR_PageStyle::PageWorldBBox(UT_PageFormat(UT_PageFormat::eCustom, UT_PageFormat::eLandscape));
    // Here the landscape custom size is still higher than wide: int(200 x 5000 / 75) = 13333, and
    // half of it cut toward zero is 6666.
    EXPECT_EQ(GR_Point2d(-2500, -6666), twice.GetMin());  // 75 x 200: H = 13333
    EXPECT_EQ(GR_Point2d(2500, 6667), twice.GetMax());
}

TEST(PageStyle, RecordsRoundTripAndKeepLandscape)
{
    GR_PageStyle style(UT_String("x"), UT_PageFormat::eA4, UT_PageFormat::eLandscape);
    // Four different channel values make a swapped or dropped channel show up after the round
    // trip.
    style.SetBackgroundColor(VS_RGBA(1, 2, 3, 4));
    style.SetPen(GR_PageElmPenStyle(VS_RGBA(9, 8, 7, 6), 33));
    auto back = RoundTrip(style);
    ASSERT_TRUE(back);
    EXPECT_EQ(GR_PageElementStyle::ePage, back->GetType());
    EXPECT_EQ(UT_PageFormat::eA4, back->pageFormat().format());
    EXPECT_EQ(UT_PageFormat::eLandscape, back->pageFormat().orientation());
    EXPECT_EQ(QSize(297, 210), back->pageFormat().size());
    EXPECT_EQ(style.GetPageWorldBBox().GetMax(), back->GetPageWorldBBox().GetMax());
    EXPECT_EQ(VS_RGBA(1, 2, 3, 4), back->GetBackgroundColor());
    EXPECT_EQ(style.GetPen(), back->GetPen());
    ASSERT_EQ(1u, back->GetFrameCountour().size());
    EXPECT_EQ(Points(style.GetFrameCountour().front()), Points(back->GetFrameCountour().front()));

    // Portrait of every format comes back portrait.
    for (int f = UT_PageFormat::eLegal; f <= UT_PageFormat::eCustom; ++f) {
        // Both orientations are tried for each format, because a record that lost the orientation
        // would still pass with portrait alone.
        for (auto o : {UT_PageFormat::ePortrait, UT_PageFormat::eLandscape}) {
            GR_PageStyle s(UT_String("x"), UT_PageFormat::eFormat(f), o);
            EXPECT_EQ(o, RoundTrip(s)->pageFormat().orientation()) << f;
        }
    }

    // The plain base style has no format to derive a frame from, so its contours are set by hand
    // and must all come back from the record, in order. Its pen is left alone and must equal a
    // default-built one.
    GR_PageElementStyle element(GR_PageElementStyle::Type(7));
    element.SetFrameCountour({Rect(0, 0, 100, 50), Rect(10, 10, 20, 20)});
    element.SetBackgroundColor(VS_RGBA(5, 6, 7, 8));
    auto e = RoundTrip(element);
    ASSERT_TRUE(e);
    EXPECT_EQ(7, e->GetType());
    ASSERT_EQ(2u, e->GetFrameCountour().size());
    EXPECT_EQ(Points(Rect(10, 10, 20, 20)), Points(e->GetFrameCountour().back()));
    EXPECT_EQ(VS_RGBA(5, 6, 7, 8), e->GetBackgroundColor());
    EXPECT_EQ(GR_PageElmPenStyle(), e->GetPen());
}

TEST(PageStyle, RecordBytesAndDamage)
{
    GR_PageElmPenStyle pen(VS_RGBA(1, 2, 3, 4), 0x01020304);
    // The width comes first, as a little-endian 32-bit number, so 0x01020304 is written 4, 3, 2,
    // 1. The colour follows as four bytes in the order of the VS_RGBA arguments.
    EXPECT_EQ((Bytes{4, 3, 2, 1, 1, 2, 3, 4}), Encode([&](CPersistentStore& s) { pen.Store(s); }));

    GR_PageStyle page(UT_String("x"), UT_PageFormat::eA4, UT_PageFormat::ePortrait);
    Bytes bytes = Encode([&](CPersistentStore& s) { page.Store(s); });
    // The format is the last int32 of the record; 42 names no format.
    bytes[bytes.size() - 4] = 42;
    Reader bad(bytes);
    GR_PageStyle read;
    EXPECT_THROW(read.Load(bad.store), DB_Exception);
    // Setting the top byte makes the number negative, which tests the lower end of the range where
    // 42 tests the upper.
    bytes[bytes.size() - 4] = 0xFF, bytes[bytes.size() - 1] = 0xFF;  // -1
    Reader negative(bytes);
    EXPECT_THROW(read.Load(negative.store), DB_Exception);

    // A contour count beyond the stream, and a cut record.
    Bytes counted;
    PutU32(counted, 0);
    // The stream ends right after this count, so the very first contour cannot be read. The load
    // must raise DB_Exception and not act on the number.
    PutU32(counted, 1000000);
    Reader big(counted);
    GR_PageElementStyle s;
    EXPECT_THROW(s.Load(big.store), DB_Exception);
    Bytes cut = Encode([&](CPersistentStore& st) { page.Store(st); });
    // The format takes the last four bytes, so cutting six also removes two bytes of what stands
    // before it. That matters because the record is read here by the base class, whose load must
    // fail on its own fields.
    cut.resize(cut.size() - 6);
    Reader shortRead(cut);
    EXPECT_THROW(s.Load(shortRead.store), DB_Exception);
}

TEST(PageStyle, DuplicateCopiesEverything)
{
    GR_PageStyle page(UT_String("x"), UT_PageFormat::eA3, UT_PageFormat::eLandscape);
    page.SetBackgroundColor(VS_RGBA(3, 3, 3, 3));
    // Duplicate hands over a new object that the caller owns. The cast proves that the copy is
    // still a page style although it is returned as the base type.
    std::unique_ptr<GR_PageElementStyle> copy(page.Duplicate());
    auto* p = dynamic_cast<GR_PageStyle*>(copy.get());
    ASSERT_TRUE(p);
    EXPECT_EQ(UT_PageFormat::eA3, p->pageFormat().format());
    EXPECT_EQ(UT_PageFormat::eLandscape, p->pageFormat().orientation());
    EXPECT_EQ(VS_RGBA(3, 3, 3, 3), p->GetBackgroundColor());
    EXPECT_EQ(Points(page.GetFrameCountour().front()), Points(p->GetFrameCountour().front()));

    GR_PageElementStyle element(GR_PageElementStyle::Type(5));
    element.SetFrameCountour({Rect(0, 0, 1, 1)});
    element.SetPen(GR_PageElmPenStyle(VS_RGBA(1, 1, 1, 1), 2));
    std::unique_ptr<GR_PageElementStyle> e(element.Duplicate());
    EXPECT_EQ(5, e->GetType());
    EXPECT_EQ(element.GetPen(), e->GetPen());
    EXPECT_EQ(1u, e->GetFrameCountour().size());
}

TEST(PageStyle, RepositoryFallsBackToTheSmallestId)
{
    RepositoryReset reset;
    auto& repo = GR_PageElementStyleRepository::Instance();
    // With no styles at all there is nothing to fall back to, so the result is null.
    EXPECT_EQ(nullptr, repo.GetStyle(UT_Id(5)));
    auto* a = new GR_PageElementStyle(GR_PageElementStyle::Type(1));
    auto* b = new GR_PageElementStyle(GR_PageElementStyle::Type(1));
    // The larger id goes in first, so the later fallback to the style with id 10 cannot be
    // explained by the order of adding.
    EXPECT_TRUE(repo.AddStyleWithID(b, UT_Id(20)));
    EXPECT_TRUE(repo.AddStyleWithID(a, UT_Id(10)));
    auto* dup = new GR_PageElementStyle();
    // An id that is taken is refused and the caller keeps the object, hence the delete below. The
    // two accepted styles are left to the repository.
    EXPECT_FALSE(repo.AddStyleWithID(dup, UT_Id(10)));
    delete dup;
    EXPECT_EQ(a, repo.GetStyle(UT_Id(10)));
    EXPECT_EQ(b, repo.GetStyle(UT_Id(20)));
    // An unknown id yields the style with the smallest id, not null. A pointer from GetStyle
    // therefore does not prove that the id exists; IsStyleExists answers that.
    EXPECT_EQ(a, repo.GetStyle(UT_Id(99)));
    EXPECT_TRUE(repo.IsStyleExists(UT_Id(20)));
    EXPECT_FALSE(repo.IsStyleExists(UT_Id(99)));
    EXPECT_EQ(2u, repo.GetStyleList().size());

    Recorder r;
    EXPECT_EQ(a, r.GetStyle());  // id 0 names nothing
    // The element starts with id 0, so this sets the value it already has, and the hook must stay
    // silent.
    r.SetStyleID(UT_Id(0), true);
    EXPECT_TRUE(r.calls.empty());
    r.SetStyleID(UT_Id(20), false);
    ASSERT_EQ(1u, r.calls.size());
    // The hook receives the id that was replaced, here 0, and the new one is read from the element
    // itself.
    EXPECT_EQ(UT_Id(0), r.calls[0].first);
    EXPECT_FALSE(r.calls[0].second);
    EXPECT_EQ(b, r.GetStyle());
    // Repeating the id is no change even though the adapt argument differs from the last call.
    r.SetStyleID(UT_Id(20), true);
    EXPECT_EQ(1u, r.calls.size());
}

TEST(PageStyle, BindingRecordRoundTrips)
{
    Recorder r;
    // Each of the eight bytes differs, so a wrong byte order or a lost half of the id cannot pass
    // unnoticed.
    r.SetStyleID(UT_Id::FromInt64(0x1122334455667788LL), true);
    r.SetStyleFlag(true);
    r.SetElementPen(GR_PageElmPenStyle(VS_RGBA(4, 5, 6, 7), 9));
    Bytes bytes = Encode([&](CPersistentStore& s) { r.StoreStyle(s); });
    // The id takes 8 bytes, the two bools one each and the pen 8, its width and its colour, which
    // makes 18.
    ASSERT_EQ(8u + 1 + 1 + 8, bytes.size());
    EXPECT_EQ(0, bytes[8]);  // the unused bool is written false
    bytes[8] = 1;            // and ignored on reading
    Reader rd(bytes);
    Recorder back;
    back.LoadStyle(rd.store);
    EXPECT_EQ(r.GetStyleID(), back.GetStyleID());
    EXPECT_TRUE(back.GetStyleFlag());
    EXPECT_EQ(r.GetElementPen(), back.GetElementPen());
    EXPECT_TRUE(back.calls.empty());  // loading a binding is not a style change
}

TEST(PageStyle, PenColourFromThePalettes)
{
    CM_PaletteList list;
    // The palette list is declared before the graphics context that is given its address, so it is
    // destroyed after it.
    CM_Palette* palette = list.CreateNewPalette(UT_String("P"), UT_String("s"));
    const CM_StyleId st = palette->GetCurrentStyleId();
    auto* c = new CM_Color(st, UT_String("c"), CM_Color::Solid, 0, false);
    // A solid colour with a single marker for the palette's current style, so the lookup has one
    // possible answer, alpha included.
    c->AddColorMarker(st, CM_GradientData(0.0, CM_Rgba(10, 20, 30, 200)));
    palette->AddColor(c);
    CGraphicOps ops;
    ops.AttachPalettes(&list, 0);
    GR_PageElmPenStyle pen(VS_RGBA(1, 1, 1, 1), 77);
    pen.SetColorFromID(c->GetColorId(), &ops);
    EXPECT_EQ(VS_RGBA(10, 20, 30, 200), pen.GetColor());
    // Taking a colour from the palette replaces the colour alone; the width stays at 77.
    EXPECT_EQ(77u, pen.GetWidth());
    // Without palettes, or without a context, no colour is found: black.
    CGraphicOps bare;
    pen.SetColorFromID(c->GetColorId(), &bare);
    EXPECT_EQ(VS_RGBA(0, 0, 0, 255), pen.GetColor());
    // The pen is already black from the call before. Giving it another colour first makes sure
    // that the black seen next comes from the call with the null context.
    pen.SetColor(VS_RGBA(1, 1, 1, 1));
    pen.SetColorFromID(c->GetColorId(), nullptr);
    EXPECT_EQ(VS_RGBA(0, 0, 0, 255), pen.GetColor());
}

TEST(PageStyle, ObservableSkipsTheSender)
{
    // Counts its notifications and keeps the last flag, which shows both who was told and that the
    // data arrived.
    struct Obs : GR_ElementStyleObserverInterface {
        void OnUpdateElementStyleEditor(const OB_ElementStyleUpdateData& d) override
        {
            ++n;
            flag = d.flag1;
        }
        int n = 0;
        bool flag = false;
    } a, b;
    GR_ElementStyleObservable obs;
    obs.AddObserver(&a);
    obs.AddObserver(&b);
    OB_ElementStyleUpdateData d;
    EXPECT_EQ(UT_Id(0), d.id);
    d.flag1 = true;
    // The first argument names the sender. It is left out, so an editor does not get its own
    // change back, while the other observer is told once.
    obs.UpdateAllObserver(&a, d);
    EXPECT_EQ(0, a.n);
    EXPECT_EQ(1, b.n);
    EXPECT_TRUE(b.flag);
    obs.SetCurrentType(GR_PageElementStyle::ePage);
    obs.SetCurrentStyle(GR_PageElementStyle::ePage, UT_Id(4));
    // The current style is kept for each type separately: setting it for ePage leaves the other
    // type at id 0.
    EXPECT_EQ(UT_Id(4), obs.GetCurrentStyle(obs.GetCurrentType()));
    EXPECT_EQ(UT_Id(0), obs.GetCurrentStyle(GR_PageElementStyle::Type(1)));
    obs.RemoveObserver(&a);
    obs.RemoveObserver(&b);
}

TEST(PageStyle, RegisteredWithTheirIds)
{
    unsigned short id = 0;
    // The lookup fills id in only when it finds the name, so a failed one must stop the test
    // before a stale number is compared.
    ASSERT_TRUE(CTypeInfoRepository::FindTypeIdByName("GR_PageElementStyle", id));
    EXPECT_EQ(208, id);
    ASSERT_TRUE(CTypeInfoRepository::FindTypeIdByName("GR_PageStyle", id));
    EXPECT_EQ(209, id);
    ASSERT_TRUE(CTypeInfoRepository::FindTypeIdByName("GR_PageElmPenStyle", id));
    EXPECT_EQ(210, id);
    GR_PageElmPenStyle pen(VS_RGBA(1, 2, 3, 4), 6);
    // A pen can also be stored as an object of its own, apart from any style or element that
    // contains one.
    EXPECT_EQ(pen, *RoundTrip(pen));
}
