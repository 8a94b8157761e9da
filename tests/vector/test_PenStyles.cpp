/*
 * Pins down the behaviour of pens, pen lists, the shared pen manager and pressure maps, from
 * stored bytes up to observer notifications. The storage tests build records by hand with
 * PenRecord and load them through Reader, so a change of layout shows even when saving and loading
 * still agree with each other. The manager test works on global objects, so its steps depend on
 * their order and it must detach what it attached. The pressure tests use small maps whose results
 * can be worked out by hand.
 */
#include "StoreHelpers.h"
#include "core/store/CPersistentType.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "vector/graphics/CPenStyle.h"

#include <gtest/gtest.h>

namespace {

using namespace vz_vec_test;

// Appends unit by unit so that a zero can stand inside the string, which the stored names with
// smoothing behind a NUL need.
UT_String Units(std::initializer_list<unsigned short> units)
{
    UT_String s;
    for (unsigned short u : units)
        s += u;
    return s;
}

// Lays the fields out in stored order: minimum, maximum, shape, colour, name, then smoothing if
// asked for. The name goes through the store's own encoder, so string layout is not repeated here.
// The colour is fixed, so a pen compared with these bytes must be given the same one.
Bytes PenRecord(const UT_String& name, uint32_t smoothing, bool withSmoothing)
{
    Bytes b;
    PutU32(b, 4);      // minimum
    PutU32(b, 16);     // maximum
    PutU32(b, 2);      // shape
    // Needs more than 32 bits, so a colour cut to its low half would not compare equal.
    PutU64(b, 0x1234567890ull);
    Bytes text = Encode([&](CPersistentStore& s) { s << name; });
    b.insert(b.end(), text.begin(), text.end());
    if (withSmoothing)
        PutU32(b, smoothing);
    return b;
}

TEST(PenStyle, DefaultsAndLineStyle)
{
    CPenStyle pen;
    EXPECT_EQ(pen.GetMinSize(), 3u);
    EXPECT_EQ(pen.GetMaxSize(), 12u);
    EXPECT_EQ(pen.GetName(), UT_String("Pen"));
    EXPECT_EQ(pen.GetShape(), 0);
    EXPECT_EQ(pen.GetColorID(), CM_ColorId_t(-1));
    EXPECT_TRUE(pen.GetPressure());
    EXPECT_EQ(pen.GetSmoothing(), 2u);

    GR_LineStyle thick = pen.GetLineStyle();
    EXPECT_EQ(thick.GetLineType(), GR_LineStyle::ThickLine);
    EXPECT_EQ(thick.GetRawThickness(), 12.0f);
    EXPECT_TRUE(thick.GetLineFlag());
    // A maximum of zero switches to a thin line, whose raw thickness is 1 and not 0.
    pen.SetMaxSize(0);
    pen.SetColorID(CM_ColorId_t(9));
    GR_LineStyle thin = pen.GetLineStyle();
    EXPECT_EQ(thin.GetLineType(), GR_LineStyle::ThinLine);
    EXPECT_EQ(thin.GetRawThickness(), 1.0f);
    EXPECT_EQ(thin.GetColorID(), CM_ColorId_t(9));
}

TEST(PenStyle, RecordBytesAndRoundTrip)
{
    // The constructor takes smoothing (7) before shape (2), while the record holds shape third and
    // smoothing last.
    CPenStyle pen(4, 16, 7, 2, UT_String("Ink"));
    pen.SetColorID(CM_ColorId_t::FromInt64(0x1234567890ll));
    const Bytes b = Encode([&](CPersistentStore& s) { s << pen; });
    EXPECT_EQ(b, PenRecord(UT_String("Ink"), 7, true));

    Reader r(b);
    CPenStyle back;
    r.store >> back;
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_EQ(back.GetMinSize(), 4u);
    EXPECT_EQ(back.GetMaxSize(), 16u);
    EXPECT_EQ(back.GetShape(), 2);
    EXPECT_EQ(back.GetColorID(), pen.GetColorID());
    EXPECT_EQ(back.GetName(), UT_String("Ink"));
    EXPECT_EQ(back.GetSmoothing(), 7u);
}

// A name may carry smoothing in the unit after its first NUL. "Soft", 0, 7 read as version 51
// gives the name "Soft" and smoothing 7; as version 52 the name is still cut, but the separate
// field, 3, wins. A leading NUL gives an empty name, and units after the smoothing one are
// ignored.
TEST(PenStyle, SmoothingCarriedInTheName)
{
    const UT_String soft = Units({'S', 'o', 'f', 't', 0, 7});
    struct Case {
        UT_String stored;
        int version;
        bool field;
        uint32_t fieldValue;
        const char* name;
        uint32_t smoothing;
    } cases[] = {
        {soft, 51, false, 0, "Soft", 7},
        {soft, 52, true, 3, "Soft", 3},
        {Units({'S', 'o', 'f', 't', 0, 0}), 51, false, 0, "Soft", 0},
        {UT_String("Plain"), 51, false, 0, "Plain", 5},           // prior value kept
        {Units({'E', 'n', 'd', 0}), 51, false, 0, "End", 5},       // NUL at the end: prior value kept
        {Units({0, 4, 'x'}), 45, false, 0, "", 4},
    };
    for (const Case& c : cases) {
        Reader r(PenRecord(c.stored, c.fieldValue, c.field), c.version);
        CPenStyle pen;
        // Differs from the default of 2, so a load that reset smoothing instead of leaving it
        // alone would be noticed.
        pen.SetSmoothing(5);
        r.store >> pen;
        EXPECT_EQ(pen.GetName(), UT_String(c.name)) << c.name;
        EXPECT_EQ(pen.GetSmoothing(), c.smoothing) << c.name << " v" << c.version;
        EXPECT_EQ(r.Remaining(), 0u);
    }
}

TEST(PenStyle, TruncatedRecordThrows)
{
    Bytes b = PenRecord(UT_String("Pen"), 2, true);
    // The cuts fall inside the first number, right before the name (4 + 4 + 4 + 8 = 20 bytes), and
    // one byte short of a full smoothing field.
    for (size_t cut : {size_t(3), size_t(20), b.size() - 1}) {
        Reader r(Bytes(b.begin(), b.begin() + long(cut)));
        CPenStyle pen;
        EXPECT_THROW(r.store >> pen, DB_Exception) << cut;
    }
}

TEST(PenStyleList, AddFindRemoveAndNames)
{
    CPenStyleList list;
    CPenStyle noPressure(5, 20, 2, 1, UT_String("Brush"));
    noPressure.SetPressure(false);
    noPressure.SetColorID(CM_ColorId_t(44));
    list.AddPen(noPressure, 0);
    ASSERT_EQ(list.Size(), 1u);
    CPenStyle* added = *list.Begin();
    // Adding a pen without pressure raises its minimum to its maximum, 5 to 20, then turns
    // pressure on, so the width stays constant. The colour is not kept either.
    EXPECT_EQ(added->GetMinSize(), 20u);
    EXPECT_EQ(added->GetMaxSize(), 20u);
    EXPECT_TRUE(added->GetPressure());
    EXPECT_EQ(added->GetColorID(), CM_ColorId_t(-1));

    CPenStyle same(20, 20, 2, 1, UT_String("Brush"));
    EXPECT_EQ(list.Find(same), list.Begin());
    // The pen as it was before adding still finds its entry, although its own minimum is 5 and its
    // colour 44.
    EXPECT_EQ(list.Find(noPressure), list.Begin());
    CPenStyle other(20, 20, 3, 1, UT_String("Brush"));
    EXPECT_EQ(list.Find(other), list.End());

    list.AddStyle(1, 2, 0, 0, UT_String("First"), 0);
    // The list holds "First" and "Brush" by now, so index 2 equals the size and appends. "Brush"
    // sits at index 1, the one removed below.
    list.AddStyle(1, 2, 0, 0, UT_String("Last"), 2);
    EXPECT_EQ(list.At(0)->GetName(), UT_String("First"));
    EXPECT_EQ(list.At(2)->GetName(), UT_String("Last"));
    // Names compare without regard to case, but as a whole: a longer name with the same beginning
    // does not count.
    EXPECT_TRUE(list.CheckNameExist(UT_String("bRUSH")));
    EXPECT_FALSE(list.CheckNameExist(UT_String("Brushes")));
    list.RemovePen(1);
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_FALSE(list.CheckNameExist(UT_String("Brush")));
}

// Fixed answers for the configuration's overrides, enough to create an instance for the default
// pens test.
struct PenTestConfig : UT_ConfigCore {
    UT_String BuildProductName() const override { return UT_String("P"); }
    UT_String BuildProductNameText() const override { return UT_String("P"); }
    UT_String BuildProductNameTextForDisplay() const override { return UT_String("P"); }
    int GetProductNumber() const override { return 1; }
    int GetVersionNumber() const override { return 1; }
    UT_String GetVersionText() const override { return UT_String("1"); }
    UT_String BuildRegistryHeader() const override { return UT_String("H"); }
    UT_String Build_DD_MimeType() const override { return UT_String("m"); }
};

TEST(PenStyleList, DefaultsRoundTripAndRegistration)
{
    // An instance registered earlier in the same process is kept; the stub only fills a gap.
    if (!UT_Config<UT_ConfigCore>::GetInstance())
        UT_Config<UT_ConfigCore>::Register(new PenTestConfig);
    CPenStyleList list;
    list.CreateDefaultPenStyles();
    ASSERT_EQ(list.Size(), 5u);
    // Columns are minimum, maximum, smoothing and shape.
    const unsigned expected[5][4] = {{5, 20, 2, 0}, {1, 5, 2, 0}, {3, 12, 2, 0}, {10, 10, 2, 0}, {10, 25, 2, 3}};
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_EQ(list.At(i)->GetMinSize(), expected[i][0]);
        EXPECT_EQ(list.At(i)->GetMaxSize(), expected[i][1]);
        EXPECT_EQ(list.At(i)->GetSmoothing(), expected[i][2]);
        EXPECT_EQ(unsigned(list.At(i)->GetShape()), expected[i][3]);
        EXPECT_EQ(list.At(i)->GetName(), UT_String(("Pen " + std::to_string(i + 1)).c_str()));
    }

    // Stored as a tagged object and read back through the registry.
    const Bytes b = Encode([&](CPersistentStore& s) { EXPECT_TRUE(list.StoreObject(s)); });
    // Two bytes of type id, low byte first, and four of pen count come before the pens; b[2] is
    // the count's low byte.
    ASSERT_GE(b.size(), 6u);
    EXPECT_EQ(b[0] | (b[1] << 8), 201);
    EXPECT_EQ(b[2], 5);
    Reader r(b);
    std::unique_ptr<CPersistentObjBase> obj(r.store.LoadDynamic());
    auto* back = dynamic_cast<CPenStyleList*>(obj.get());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Size(), 5u);
    EXPECT_EQ(back->At(4)->GetName(), UT_String("Pen 5"));
    EXPECT_EQ(back->At(4)->GetMaxSize(), 25u);

    unsigned short id = 0;
    EXPECT_TRUE(CTypeInfoRepository::FindTypeId(typeid(CPenStyle), id));
    EXPECT_EQ(id, 200);
    EXPECT_TRUE(CTypeInfoRepository::FindTypeId(typeid(CPenStyleList), id));
    EXPECT_EQ(id, 201);
}

TEST(PenStyleList, DamagedCountsThrow)
{
    Bytes huge;
    PutU32(huge, 0xFFFFFFFFu);
    Reader r(huge);
    CPenStyleList list;
    EXPECT_THROW(list.Load(r.store), DB_Exception);
    EXPECT_EQ(list.Size(), 0u);

    Bytes two;
    PutU32(two, 2);
    Bytes one = PenRecord(UT_String("A"), 1, true);
    two.insert(two.end(), one.begin(), one.end());
    // Twenty zero bytes fill the numbers and the colour, so the next value is read where the name
    // begins.
    two.insert(two.end(), 20, 0);  // a second pen whose name cannot be read
    PutU32(two, 0x7FFFFFFFu);
    Reader r2(two);
    CPenStyleList partial;
    EXPECT_THROW(partial.Load(r2.store), DB_Exception);
    // Loading does not roll back: the pen read before the failure stays in the list.
    EXPECT_EQ(partial.Size(), 1u);
}

// Keeps a copy of each notification, so a test can check how many came and in what order.
struct Recorder : GR_PenStyleObserverInterface {
    std::vector<OB_PenStyleUpdateData> seen;
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& d) override { seen.push_back(d); }
};

TEST(PenStyleManager, InitSwitchAndFollow)
{
    GR_PenStyleObservable& obs = GR_GlobalPenStyleObservable();
    GR_PenStyleManager& mgr = GR_GlobalPenStyleManager();
    Recorder rec;
    obs.AddObserver(&rec);
    // Set before initialising, because the eraser pen takes this name too and both then follow the
    // pen in force.
    mgr.GetBrushPen().SetName(UT_String("Brush"));
    mgr.InitPenStyles();
    mgr.InitPenStyles();  // registers only once
    EXPECT_EQ(std::count(obs.GetObservers().begin(), obs.GetObservers().end(), &mgr), 1);
    // Both calls notify, though the manager is registered once.
    ASSERT_EQ(rec.seen.size(), 2u);
    EXPECT_EQ(rec.seen[0].kind, 0);
    EXPECT_TRUE(rec.seen[0].flags[0] && rec.seen[0].flags[3]);
    EXPECT_EQ(rec.seen[0].value1, 0);
    EXPECT_EQ(rec.seen[0].value2, 1);
    EXPECT_EQ(obs.m_penInForce, &mgr.GetBrushPen());
    EXPECT_EQ(mgr.GetBrushPen().GetMaxSize(), 12u);
    EXPECT_EQ(mgr.GetEraserPen().GetName(), UT_String("Brush"));
    EXPECT_TRUE(mgr.IsBrushMode() && mgr.BrushFollows() && mgr.EraserFollows());

    rec.seen.clear();
    mgr.switchToEraserStyle();
    mgr.switchToEraserStyle();  // notifies once
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(rec.seen[0].kind, 3);
    EXPECT_FALSE(rec.seen[0].flags[0]);
    EXPECT_TRUE(rec.seen[0].flags[1]);
    EXPECT_EQ(obs.m_penInForce, &mgr.GetEraserPen());
    EXPECT_FALSE(mgr.IsBrushMode());
    mgr.switchToBrushStyle();
    EXPECT_EQ(rec.seen.size(), 2u);
    EXPECT_EQ(obs.m_penInForce, &mgr.GetBrushPen());

    // A pen of the list chosen by the panel: the manager follows it by name.
    CPenStyle chosen(7, 30, 4, 1, UT_String("Brush"));
    obs.m_penInForce = &chosen;
    OB_PenStyleUpdateData data;
    data.kind = 0;
    obs.UpdateAllObserver(&rec, data);
    EXPECT_EQ(mgr.GetBrushPen().GetMaxSize(), 30u);
    EXPECT_EQ(mgr.GetCurrentPen().GetMaxSize(), 30u);

    // Renaming the pen in force while the brush follows renames the brush pen.
    mgr.GetEraserPen().SetName(UT_String("Eraser"));
    // Following is worked out again on an update: "Eraser" no longer matches the chosen pen's
    // "Brush".
    obs.UpdateAllObserver(nullptr, data);  // eraser no longer follows
    EXPECT_TRUE(mgr.BrushFollows());
    EXPECT_FALSE(mgr.EraserFollows());
    chosen.SetName(UT_String("Renamed"));
    // The new name matches neither pen, so the result rests on who followed before the rename.
    data.kind = 5;
    obs.UpdateAllObserver(nullptr, data);
    EXPECT_EQ(mgr.GetBrushPen().GetName(), UT_String("Renamed"));
    EXPECT_EQ(mgr.GetEraserPen().GetName(), UT_String("Eraser"));

    // A colour change reaches both pens.
    chosen.SetColorID(CM_ColorId_t(77));
    // The eraser takes the colour although it does not follow at this point.
    data.kind = 2;
    obs.UpdateAllObserver(nullptr, data);
    EXPECT_EQ(mgr.GetBrushPen().GetColorID(), CM_ColorId_t(77));
    EXPECT_EQ(mgr.GetEraserPen().GetColorID(), CM_ColorId_t(77));
    EXPECT_EQ(mgr.GetCurrentPen().GetColorID(), CM_ColorId_t(77));

    // Removing the brush pen from the list makes it a copy of the eraser pen.
    mgr.styleWasDelete(CPenStyle(1, 1, 0, 0, UT_String("Renamed")));
    EXPECT_EQ(mgr.GetBrushPen().GetName(), UT_String("Eraser"));
    // Both pens are called "Eraser" now, so the brush needs its own name before the eraser's is
    // deleted.
    mgr.GetBrushPen().SetName(UT_String("Brush"));
    mgr.styleWasDelete(CPenStyle(1, 1, 0, 0, UT_String("Eraser")));
    EXPECT_EQ(mgr.GetEraserPen().GetName(), UT_String("Brush"));

    // The global observable still points at the local pen and recorder; both must be let go before
    // they go out of scope.
    obs.m_penInForce = &mgr.GetBrushPen();
    obs.RemoveObserver(&rec);
}

TEST(PressureMap, AppendAndLookUp)
{
    CPressureMap map;
    map.Append(1.0f, 0.0f);
    // Pressure comes first, position second. A lower second sample pulls the first down to it, 1.0
    // to 0.4; a higher one leaves it, as in the next map.
    map.Append(0.4f, 3.0f);
    ASSERT_EQ(map.Samples().size(), 2u);
    EXPECT_FLOAT_EQ(map.Samples()[0].pressure, 0.4f);
    // A repeated position adds no sample and keeps the higher pressure: 0.3 changes nothing, 0.9
    // replaces 0.4.
    map.Append(0.3f, 3.0f);
    ASSERT_EQ(map.Samples().size(), 2u);
    EXPECT_FLOAT_EQ(map.Samples()[1].pressure, 0.4f);
    map.Append(0.9f, 3.0f);
    EXPECT_FLOAT_EQ(map.Samples()[1].pressure, 0.9f);

    CPressureMap line;
    line.Append(0.2f, 0.0f);
    line.Append(0.6f, 10.0f);
    // Halfway between the samples: 0.2 + 0.5 * 0.4 = 0.4. Positions outside the range take the
    // nearest end's pressure.
    EXPECT_FLOAT_EQ(line.GetPressureAt(5.0f), 0.4f);
    EXPECT_FLOAT_EQ(line.GetPressureAt(-1.0f), 0.2f);
    EXPECT_FLOAT_EQ(line.GetPressureAt(12.0f), 0.6f);

    // A hint walked along the stroke moves from segment to segment.
    CPressureMap walk;
    for (int i = 0; i < 5; ++i)
        walk.Append(float(i) * 0.1f, float(i));
    // Starts at -1 for no segment yet; each lookup leaves the index of the sample at or before the
    // position, and may skip segments, as from 1 to 3.
    int hint = -1;
    EXPECT_FLOAT_EQ(walk.GetPressureAt(0.5f, hint), 0.05f);
    EXPECT_EQ(hint, 0);
    EXPECT_FLOAT_EQ(walk.GetPressureAt(1.5f, hint), 0.15f);
    EXPECT_EQ(hint, 1);
    EXPECT_FLOAT_EQ(walk.GetPressureAt(3.5f, hint), 0.35f);
    EXPECT_EQ(hint, 3);
    EXPECT_FLOAT_EQ(walk.GetPressureAt(9.0f, hint), 0.4f);
    EXPECT_EQ(hint, 4);
}

TEST(PressureMap, Smooth)
{
    CPressureMap map;
    map.Append(0.0f, 0.0f);
    map.Append(1.0f, 1.0f);
    map.Append(0.0f, 2.0f);
    // A first pressure of zero counts as 1, and the end samples repeat beyond the ends. Over 1, 1,
    // 0 the averages of three are 3/3, 2/3 and 1/3; positions stay.
    map.Smooth(1, 1);
    EXPECT_FLOAT_EQ(map.Samples()[0].pressure, 1.0f);
    EXPECT_FLOAT_EQ(map.Samples()[1].pressure, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(map.Samples()[2].pressure, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(map.Samples()[2].position, 2.0f);

    CPressureMap zero;
    zero.Append(0.5f, 0.0f);
    zero.Append(0.2f, 1.0f);
    zero.Append(0.9f, 2.0f);
    // With zero as the second argument the pressures stay put; the 0.2 at the front comes from
    // appending, not from smoothing.
    zero.Smooth(3, 0);
    EXPECT_FLOAT_EQ(zero.Samples()[0].pressure, 0.2f);
    EXPECT_FLOAT_EQ(zero.Samples()[2].pressure, 0.9f);

    CPressureMap single;
    single.Append(0.0f, 0.0f);
    single.Smooth(1, 2);
    EXPECT_FLOAT_EQ(single.Samples()[0].pressure, 1.0f);
}

} // namespace
