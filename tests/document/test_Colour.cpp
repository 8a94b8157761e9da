// Colours, gradient stops and their evaluation, corrected colours, colour
// versions and the colour records.
#include "ColourTestSupport.h"

#include "core/store/CPersistentType.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_RecoverColors.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"
#include "support/StoredTypeDoubles.h"

#include <gtest/gtest.h>

namespace {

const CM_Rgba kRed(255, 0, 0, 255);
const CM_Rgba kBlue(0, 0, 255, 255);

// Copies the stops of one style, so a list taken earlier stays valid and unchanged while the test
// goes on to move or remove stops.
std::vector<CM_GradientData> Stops(const CM_Color& c, const CM_StyleId& s)
{
    std::vector<CM_GradientData> v;
    for (auto it = c.Begin(s), end = c.End(s); it != end; ++it)
        v.push_back(*it);
    return v;
}

} // namespace

TEST(Colour, StoredColourClassesAreTheRealOnes)
{
    // The doubles are registered first on purpose: the check is that these seven ids still lead to
    // the real classes afterwards.
    RegisterStoredTypeDoubles();
    struct Entry {
        unsigned short id;
        const std::type_info& type;
    };
    const Entry entries[] = {{120, typeid(CM_PaletteList)}, {121, typeid(CM_Color)},
                             {122, typeid(CM_Palette)},     {124, typeid(CM_Texture)},
                             {125, typeid(CM_ShareTextureData)}, {126, typeid(CM_CorrectedColor)},
                             {123, typeid(CM_RecoverColors)}};
    // Checks the mapping both ways: the class gives the id, and the id creates an object of that
    // class. The typeid of the dereferenced pointer names the created class, not the base class.
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.id);
        EXPECT_FALSE(IsStoredTypeDouble(e.id));
        unsigned short id = 0;
        ASSERT_TRUE(CTypeInfoRepository::FindTypeId(e.type, id));
        EXPECT_EQ(id, e.id);
        std::unique_ptr<CPersistentObjBase> made(CTypeInfoRepository::FindType(e.id)->CreateObject());
        EXPECT_TRUE(typeid(*made) == e.type);
    }
}

TEST(Colour, FixedIdsAndKeptIds)
{
    EXPECT_EQ(kCM_NoColorId.Value(), -1);
    EXPECT_EQ(kCM_NoColorId.Low(), 0xFFFFFFFFu);
    EXPECT_EQ(kCM_NoColorId.High(), 0xFFFFFFFFu);
    EXPECT_EQ(kCM_EraserColorId.Value(), 1);
    EXPECT_EQ(kCM_DefaultColorId.Value(), 2);
    const CM_StyleId s;
    // The last argument decides about the id: true keeps the number passed in, false ignores it
    // and generates a new one.
    CM_Color kept(s, UT_String("a"), CM_Color::Solid, 0x123456789LL, true);
    EXPECT_EQ(kept.GetColorId().Value(), 0x123456789LL);
    CM_Color fresh(s, UT_String("b"), CM_Color::Solid, 0x123456789LL, false);
    EXPECT_NE(fresh.GetColorId().Value(), 0x123456789LL);
    EXPECT_NE(fresh.GetColorId(), kept.GetColorId());
    // A default-constructed colour is the state that Load starts from: no colour id, but already
    // one version, and Solid.
    CM_Color loading;
    EXPECT_EQ(loading.GetColorId(), kCM_NoColorId);
    EXPECT_EQ(loading.GetVersions().size(), 1u);
    EXPECT_EQ(loading.GetColorType(), CM_Color::Solid);
}

TEST(Colour, PlainColourGetsTwoEqualStops)
{
    const CM_StyleId s;
    CM_Color c(s, UT_String("c"), CM_Color::Solid, 0, false);
    // The counter is read first so that the test does not depend on its starting value. Adding the
    // first stop to a solid colour uses two marker ids, one for position 0 and one for position 1,
    // and the call returns the second.
    const int before = c.GetMarkerCounter();
    EXPECT_EQ(c.AddColorMarker(s, CM_GradientData(0.0, kRed)), before + 2);
    const auto stops = Stops(c, s);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].m_position, 0.0);
    EXPECT_EQ(stops[1].m_position, 1.0);
    EXPECT_EQ(stops[0].m_color, kRed);
    EXPECT_EQ(stops[1].m_color, kRed);
    EXPECT_EQ(stops[0].m_markerId, before + 1);
    EXPECT_EQ(stops[1].m_markerId, before + 2);
    EXPECT_TRUE(c.IsOpaque(s));
    EXPECT_EQ(c.GetColor(s), kRed);
}

TEST(Colour, GradientStopsInsertAfterEqualPositions)
{
    const CM_StyleId s;
    CM_Color c(s, UT_String("g"), CM_Color::LinearGradient, 0, false);
    // A gradient does not double its first stop as a solid colour does. The stops are added as
    // 0.5, 0.2, 0.5 and end up as b, a, d: sorted by position, with the later of two equal
    // positions behind the earlier.
    const int a = c.AddColorMarker(s, CM_GradientData(0.5, kRed));
    const int b = c.AddColorMarker(s, CM_GradientData(0.2, kBlue));
    const int d = c.AddColorMarker(s, CM_GradientData(0.5, kBlue));
    const auto stops = Stops(c, s);
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[0].m_markerId, b);
    EXPECT_EQ(stops[1].m_markerId, a);
    EXPECT_EQ(stops[2].m_markerId, d);
    // Moving a stop re-sorts; removing one returns the next position.
    CM_GradientData moved = c.GetColorMarker(s, b);
    moved.m_position = 0.9;
    // The copied stop carries its marker id, which is how the call finds the stop to change. With
    // b moved from 0.2 to 0.9 the order becomes a, d, b.
    c.ModifyColorMarker(s, moved, false);
    EXPECT_EQ(Stops(c, s).back().m_markerId, b);
    auto next = c.RemoveColorMarker(s, a);
    EXPECT_EQ((*next).m_markerId, d);
    EXPECT_EQ(c.Size(s), 2);
    c.Clear(s);
    EXPECT_EQ(c.Size(s), 0);
    // A style without stops counts as opaque.
    EXPECT_TRUE(c.IsOpaque(s));
}

TEST(Colour, GradientEvaluationTable)
{
    const CM_StyleId s;
    CM_Color c(s, UT_String("g"), CM_Color::LinearGradient, 0, false);
    c.AddColorMarker(s, CM_GradientData(0.25, kRed));
    c.AddColorMarker(s, CM_GradientData(0.75, kBlue));
    struct Case {
        double t;
        CM_Rgba expected;
    };
    // Outside the two stops the nearest one applies, also for positions below 0 or above 1.
    // Halfway, 127.5 is cut to 127 in both channels. At 0.375 the share is 0.125 / 0.5 = 0.25, so
    // red is 191.25, cut to 191, and blue 63.75, cut to 63.
    const Case cases[] = {
        {0.1, kRed},  {0.25, kRed}, {0.5, CM_Rgba(127, 0, 127, 255)}, {0.75, kBlue}, {0.9, kBlue},
        {-1.0, kRed}, {2.0, kBlue}, {0.0, kRed},                      {1.0, kBlue},
        // 0.375: a quarter of the way, truncated toward zero.
        {0.375, CM_Rgba(191, 0, 63, 255)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.t);
        EXPECT_EQ(c.GetColor(s, k.t), k.expected);
    }
}

TEST(Colour, CloseStopsAndLastStopAtOne)
{
    const CM_StyleId s;
    CM_Color c(s, UT_String("g"), CM_Color::RadialGradient, 0, false);
    // The first two stops are 0.0000005 apart. Plain interpolation at 0.5000002 would mix 40
    // percent of the way, to (153, 0, 102); the expected result is the upper stop unmixed.
    c.AddColorMarker(s, CM_GradientData(0.5, kRed));
    c.AddColorMarker(s, CM_GradientData(0.5000005, kBlue));
    c.AddColorMarker(s, CM_GradientData(1.0, CM_Rgba(0, 255, 0, 255)));
    // Between two stops less than 1e-6 apart: the upper one.
    EXPECT_EQ(c.GetColor(s, 0.5000002), kBlue);
    // A position exactly on the last stop has no stop above it and must still give that stop's
    // colour.
    EXPECT_EQ(c.GetColor(s, 1.0), CM_Rgba(0, 255, 0, 255));
}

TEST(Colour, VersionsPerStyle)
{
    // Default construction gives a new style id each time, so these three are different.
    const CM_StyleId day, night, dusk;
    CM_Color c(day, UT_String("v"), CM_Color::Solid, 0, false);
    c.AddColorMarker(day, CM_GradientData(0.0, kRed));
    c.RemoveVersion(day); // never the last one
    EXPECT_TRUE(c.HasStyle(day));
    c.DuplicateStyle(day, night);
    // The duplicated version starts with the red stops of day. They are cleared first so that the
    // blue stop counts as the first one again and fills the whole solid colour.
    c.Clear(night);
    c.AddColorMarker(night, CM_GradientData(0.0, kBlue));
    c.AddNewVersion(night, c.GetVersion(day)); // left unchanged
    EXPECT_EQ(c.GetColor(night), kBlue);
    EXPECT_EQ(c.GetColor(day), kRed);
    // Moves the version to another key: the stops are then found under dusk and no longer under
    // night. Changing a style to itself must not drop the version, which the next lines check.
    c.ChangeStyle(night, dusk);
    EXPECT_FALSE(c.HasStyle(night));
    EXPECT_EQ(c.GetColor(dusk), kBlue);
    c.ChangeStyle(dusk, dusk);
    EXPECT_TRUE(c.HasStyle(dusk));
    c.RemoveValuesExcept(dusk);
    EXPECT_EQ(c.GetVersions().size(), 1u);
    EXPECT_EQ(c.GetFirstStyle(), dusk);
    // A style the colour lacks reads as no stops, not as damage.
    EXPECT_EQ(c.Size(day), 0);

    CM_Color other(day, UT_String("o"), CM_Color::LinearGradient, 0, false);
    for (int i = 0; i < 5; ++i)
        other.AddColorMarker(day, CM_GradientData(0.1 * i, kRed));
    // Replaces the full set of versions, so dusk disappears and day comes back with five stops.
    // The marker counter ends one above that of the source.
    c.CopyValues(other);
    EXPECT_FALSE(c.HasStyle(dusk));
    EXPECT_EQ(c.Size(day), 5);
    EXPECT_EQ(c.GetMarkerCounter(), other.GetMarkerCounter() + 1);
    EXPECT_EQ(c.GetColorType(), CM_Color::Solid); // type is not copied
    // Reads style day of the other colour and stores it here as style night. Unlike CopyValues,
    // this also takes over the colour type.
    c.ModifyColor(night, day, other);
    EXPECT_EQ(c.GetColorType(), CM_Color::LinearGradient);
    EXPECT_EQ(c.Size(night), 5);
}

TEST(Colour, CorrectionsMap)
{
    const CM_StyleId s;
    CM_Color c(s, UT_String("c"), CM_Color::Solid, 0, false);
    const CM_ColorId_t a, b;
    // The keys are floats that are looked up by exact value; 0.5 and 0.25 have exact binary forms,
    // so the lookups below can find them.
    c.GetCorrections()[0.5f] = a;
    c.GetCorrections()[0.25f] = b;
    CM_ColorId_t found(0);
    EXPECT_TRUE(c.FindCorrection(0.5f, found));
    EXPECT_EQ(found, a);
    EXPECT_FALSE(c.FindCorrection(0.75f, found));
    // Removal goes by the colour id, not by the factor, so the entry at 0.25 stays.
    c.RemoveCorrection(a);
    EXPECT_FALSE(c.FindCorrection(0.5f, found));
    EXPECT_TRUE(c.FindCorrection(0.25f, found));
}

TEST(Colour, CanvasObjectsFollowTheColour)
{
    // Without a canvas, a registry that ignores every call is installed.
    EXPECT_EQ(VS_CanvasObjRegisterIntrf::_instance, VS_NullCanvasObjRegister::Get());
    EXPECT_EQ(CM_CanvasRegistry(), VS_NullCanvasObjRegister::Get());
    // Must exist before the colour is created, because the constructor already makes the first
    // registry call.
    RecordingCanvasRegistry registry;
    int id = 0;
    {
        // The inner block ends the colour's life while the registry is still there to record it.
        // The id is copied to the outer variable because it is compared after the colour is gone.
        CM_Color c(CM_StyleId(), UT_String("c"), CM_Color::Solid, 0, false);
        id = RecordingCanvasRegistry::Id(c.GetCanvasObjId());
        ASSERT_EQ(registry.calls.size(), 1u);
        EXPECT_EQ(registry.calls[0].kind, 'G');
        EXPECT_EQ(registry.calls[0].id, id);
    }
    ASSERT_EQ(registry.calls.size(), 2u);
    EXPECT_EQ(registry.calls[1].kind, 'D');
    EXPECT_EQ(registry.calls[1].id, id);
}

TEST(Colour, RecordLayoutAndRoundTrip)
{
    // The ids are fixed numbers with eight different bytes, so a swapped word or byte would show
    // up in the expected record.
    const CM_StyleId s = CM_StyleId::FromInt64(0x0102030405060708LL);
    CM_Color c(s, UT_String("Ab"), CM_Color::LinearGradient, 0x1122334455667788LL, true);
    c.AddColorMarker(s, CM_GradientData(0.5, CM_Rgba(1, 2, 3, 4)));
    const CM_ColorId_t corrected = CM_ColorId_t::FromInt64(9);
    c.GetCorrections()[0.5f] = corrected;

    MemStore m;
    ASSERT_TRUE(m.store->StoreObject(&c));
    // Numbers are stored with the low byte first. A string is its length in characters, in 4
    // bytes, followed by 2 bytes per character, so "Ab" takes 8. The type id at the front is
    // written by StoreObject; Store alone, as used in the tests below, starts with the colour
    // type. A change here breaks the reading of stored records.
    const std::vector<unsigned char> expected = {
        121, 0,                                         // type id
        1, 0, 0, 0,                                     // LinearGradient
        1, 0, 0, 0,                                     // one version
        8, 7, 6, 5, 4, 3, 2, 1,                         // style id, low word first
        1, 0, 0, 0,                                     // one stop
        0, 0, 0, 0, 0, 0, 0xE0, 0x3F,                   // 0.5
        1, 2, 3, 4,                                     // colour
        1, 0, 0, 0,                                     // marker id
        2, 0, 0, 0, 'A', 0, 'b', 0,                     // name
        0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, // colour id
        1, 0, 0, 0,                                     // one correction
        0, 0, 0, 0x3F,                                  // 0.5f
        9, 0, 0, 0, 0, 0, 0, 0,                         // its id
    };
    EXPECT_EQ(m.Bytes(), expected);

    // LoadDynamic reads the type id first and creates the matching class from it, so it pairs with
    // StoreObject, just as Load pairs with Store.
    std::unique_ptr<CPersistentObjBase> back(m.Reader().LoadDynamic());
    auto* r = dynamic_cast<CM_Color*>(back.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetName(), UT_String("Ab"));
    EXPECT_EQ(r->GetColorId(), c.GetColorId());
    EXPECT_EQ(r->GetColorType(), CM_Color::LinearGradient);
    ASSERT_EQ(r->GetVersions().size(), 1u);
    ASSERT_EQ(r->Size(s), 1);
    EXPECT_EQ(r->GetColor(s), CM_Rgba(1, 2, 3, 4));
    EXPECT_EQ(r->GetCorrections(), c.GetCorrections());
}

TEST(Colour, CorrectionsOnlyAbove56)
{
    const CM_StyleId s;
    CM_Color c(s, UT_String("c"), CM_Color::Solid, 0, false);
    c.AddColorMarker(s, CM_GradientData(0.0, kRed));
    c.GetCorrections()[0.5f] = CM_ColorId_t();
    // At version 56 the correction is left out when storing and the reader does not look for it;
    // from 57 on it is kept. No bytes may remain in either case, or the two sides would disagree
    // on the layout.
    for (int version : {56, 57}) {
        SCOPED_TRACE(version);
        MemStore m(version);
        c.Store(*m.store);
        CM_Color r;
        r.Load(m.Reader(version));
        EXPECT_EQ(m.file.Remaining(), 0u);
        EXPECT_EQ(r.GetCorrections().size(), version == 56 ? 0u : 1u);
    }
}

TEST(Colour, LoadRaisesTheMarkerCounter)
{
    const CM_StyleId s;
    CM_Color c(s, UT_String("c"), CM_Color::LinearGradient, 0, false);
    CM_GradientData a(0.0, kRed), b(1.0, kBlue);
    a.m_markerId = 3;
    b.m_markerId = 7;
    CM_GradientVector stops = {a, b};
    // Sets the stops with their marker ids as given, without drawing new ids from the counter.
    // Loading must then raise the counter to the largest id plus one, 8, so that the next stop
    // gets 9 and cannot collide with stop 7.
    c.ModifyVersion(s, stops);
    MemStore m;
    c.Store(*m.store);
    CM_Color r;
    ASSERT_EQ(r.GetMarkerCounter(), 0);
    r.Load(m.Reader());
    EXPECT_EQ(r.GetMarkerCounter(), 8);
    EXPECT_EQ(r.AddColorMarker(s, CM_GradientData(0.5, kRed)), 9);
}

TEST(Colour, MarkerIdsBeyondTheBoundAreDamage)
{
    // The counter goes one past the largest stored id: the largest id that
    // loads still leaves room for new markers, a larger one is refused
    // before any counting (INT_MAX once overflowed the counter).
    struct Case {
        int32_t id;
        bool loads;
    };
    const CM_StyleId s;
    // The cases lie on both sides of the bound. A negative id is accepted and does not lower the
    // counter: with ids 2 and -5 it becomes 2 + 1 = 3, and the next stop gets 4.
    for (const Case& k : {Case{CM_GradientData::kMaxMarkerId, true}, Case{CM_GradientData::kMaxMarkerId + 1, false},
                          Case{INT32_MAX, false}, Case{-5, true}}) {
        SCOPED_TRACE(k.id);
        CM_Color c(s, UT_String("c"), CM_Color::LinearGradient, 0, false);
        CM_GradientData a(0.0, kRed), b(1.0, kBlue);
        a.m_markerId = 2;
        b.m_markerId = k.id;
        c.ModifyVersion(s, CM_GradientVector{a, b});
        MemStore m;
        c.Store(*m.store);
        CM_Color r;
        if (!k.loads) {
            EXPECT_THROW(r.Load(m.Reader()), DB_Exception);
            continue;
        }
        r.Load(m.Reader());
        const int32_t counter = std::max(k.id, 2) + 1;
        EXPECT_EQ(r.GetMarkerCounter(), counter);
        EXPECT_EQ(r.AddColorMarker(s, CM_GradientData(0.5, kRed)), counter + 1);
    }
}

TEST(Colour, Version54ListsBecomeStylesByIndex)
{
    MemStore m(54);
    CPersistentStore& w = *m.store;
    w << 0 << 2u;      // Solid; legacy style index 2
    w << 3u;           // three lists
    // The old lists carry no style id, so the position in the record becomes the style: list k is
    // read as CM_StyleId(k). The red channel holds k as well, which shows whether a list ended up
    // under the wrong style.
    for (unsigned char k = 0; k < 3; ++k) {
        w << 1u;
        w << CM_GradientData(0.0, CM_Rgba(k, 0, 0, 255));
    }
    w << UT_String("old") << CM_ColorId_t::FromInt64(77);
    CM_Color r;
    r.Load(m.Reader(54));
    EXPECT_EQ(m.file.Remaining(), 0u);
    EXPECT_EQ(r.GetLegacyStyleId(), CM_StyleId(2));
    ASSERT_EQ(r.GetVersions().size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(r.GetColor(CM_StyleId(k)).r, k);
    EXPECT_TRUE(r.GetCorrections().empty());
}

TEST(Colour, DamagedRecordsRaise)
{
    const CM_StyleId s;
    CM_Color c(s, UT_String("c"), CM_Color::Solid, 0, false);
    c.AddColorMarker(s, CM_GradientData(0.0, kRed));
    MemStore m;
    c.Store(*m.store);
    std::vector<unsigned char> bytes = m.Bytes();
    // Every truncation raises DB_Exception.
    for (size_t n = 0; n < bytes.size(); ++n) {
        DB_MemFile f;
        PutBytes(f, std::vector<unsigned char>(bytes.begin(), bytes.begin() + n));
        CPersistentStore s2(&f, true);
        CM_Color r;
        EXPECT_THROW(r.Load(s2), DB_Exception) << n;
    }
    // An unknown colour type.
    bytes[0] = 7;
    DB_MemFile f;
    PutBytes(f, bytes);
    CPersistentStore s3(&f, true);
    CM_Color r;
    EXPECT_THROW(r.Load(s3), DB_Exception);
    // A huge stop count.
    bytes[0] = 0;
    bytes[16] = 0xFF;
    bytes[17] = 0xFF;
    DB_MemFile g;
    PutBytes(g, bytes);
    CPersistentStore s4(&g, true);
    CM_Color r2;
    EXPECT_THROW(r2.Load(s4), DB_Exception);
}

TEST(Colour, CorrectedColourFollowsItsOriginal)
{
    FakeProject project(std::string(), 0);
    CM_PaletteList list;
    list.AddNewScene(0);
    CM_Palette* p = list.CreateNewPalette(UT_String("P"), UT_String("S"));
    const CM_StyleId s = p->GetCurrentStyleId();
    auto* red = new CM_Color(s, UT_String("red"), CM_Color::Solid, 0, false);
    red->AddColorMarker(s, CM_GradientData(0.0, kRed));
    p->AddColor(red);
    const CM_ColorId_t redId = red->GetColorId();
    // The first four arguments are the red, green, blue and alpha factors. The correction stores
    // no stops of its own but names its original by id and looks it up in the list, so 255 * 0.5
    // gives the alpha of 127 and the two stops counted below are those of red.
    auto* half = new CM_CorrectedColor(1.0, 1.0, 1.0, 0.5, s, &list, redId);
    p->AddColor(half);
    EXPECT_EQ(half->GetName(), UT_String("Correction"));
    EXPECT_TRUE(half->IsCorrection());
    EXPECT_EQ(half->GetColor(s), CM_Rgba(255, 0, 0, 127));
    EXPECT_EQ(half->GetColor(s, 0.5), CM_Rgba(255, 0, 0, 127));
    EXPECT_FALSE(half->IsOpaque(s));
    EXPECT_TRUE(red->IsOpaque(s));
    EXPECT_EQ(half->Size(s), 2);
    // Both variables are outputs. The flag starts as true so that the false expected for a found
    // original must be written by the call.
    bool missing = true;
    CM_StyleId used = s;
    EXPECT_EQ(half->GetOriginalColor(missing, used), red);
    EXPECT_FALSE(missing);
    EXPECT_EQ(used, s);

    // An edit through the correction changes the original.
    CM_GradientData stop = half->GetColorMarker(s, 1);
    stop.m_color = kBlue;
    half->ModifyColorMarker(s, stop, false);
    EXPECT_EQ(red->GetColor(s), kBlue);
    EXPECT_EQ(half->GetColor(s), CM_Rgba(0, 0, 255, 127));

    // The original gone: "DefaultColor" of the current scene, corrected.
    p->RemoveColor(redId);
    // The factors still apply to the replacement: 1.0 leaves 178, 24 and 17 as they are, and 0.5
    // turns the alpha into 127. The style reported back is now the base style of the list, not the
    // one asked for.
    EXPECT_EQ(half->GetColor(s), CM_Rgba(178, 24, 17, 127));
    EXPECT_EQ(half->GetOriginalColor(missing, used)->GetName(), UT_String("DefaultColor"));
    EXPECT_TRUE(missing);
    EXPECT_EQ(used, list.GetBaseStyleId());

    // Without a palette list there is no original.
    CM_CorrectedColor lone(1, 1, 1, 1, s, nullptr, redId);
    EXPECT_EQ(lone.GetOriginalColor(missing, used), nullptr);
    EXPECT_EQ(lone.Size(s), 0);
}

TEST(Colour, CorrectedColourThatIsItsOwnOriginalStaysBounded)
{
    CM_PaletteList list;
    CM_Palette* p = list.CreateNewPalette(UT_String("P"), UT_String("S"));
    const CM_StyleId s = p->GetCurrentStyleId();
    // Builds a loop: this colour has id 12345 and names 0 as its original, the next has id 0 and
    // names 12345. SetColorId is needed because the constructor does not take an id for the
    // correction itself.
    auto* self = new CM_CorrectedColor(1, 1, 1, 0.5, s, &list, CM_ColorId_t(0));
    self->SetColorId(CM_ColorId_t(12345));
    auto* loop = new CM_CorrectedColor(1, 1, 1, 0.5, s, &list, CM_ColorId_t(12345));
    loop->SetColorId(CM_ColorId_t(0));
    p->AddColor(self);
    p->AddColor(loop);
    // Two corrections naming each other end on "DefaultColor".
    EXPECT_EQ(self->GetColor(s), CM_Rgba(178, 24, 17, 127));
    EXPECT_EQ(self->Size(s), 2);
}

TEST(Colour, CorrectedColourRecordTakesTheStoresPaletteList)
{
    CM_PaletteList list;
    const CM_StyleId s;
    // Four different factors, so that a changed order in the record would be noticed. They have
    // exact binary forms, which allows the plain equality checks below.
    CM_CorrectedColor c(0.5, 0.25, 1.0, 0.75, s, &list, CM_ColorId_t::FromInt64(42));
    MemStore m;
    m.store->StoreObject(&c);
    CPersistentStore& r = m.Reader();
    // The record holds only the id of the original, and a pointer to the list cannot be stored.
    // The reader therefore has to be given the list before LoadDynamic, and the loaded correction
    // takes it from there.
    r.SetColorContext(&list, 3);
    std::unique_ptr<CPersistentObjBase> back(r.LoadDynamic());
    auto* cc = dynamic_cast<CM_CorrectedColor*>(back.get());
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->GetPaletteList(), &list);
    EXPECT_EQ(cc->GetOriginalId().Value(), 42);
    EXPECT_EQ(cc->GetRedFactor(), 0.5);
    EXPECT_EQ(cc->GetGreenFactor(), 0.25);
    EXPECT_EQ(cc->GetBlueFactor(), 1.0);
    EXPECT_EQ(cc->GetAlphaFactor(), 0.75);
    EXPECT_EQ(cc->GetColorId(), c.GetColorId());
    EXPECT_EQ(m.file.Remaining(), 0u);
}

TEST(Colour, SingleVersionCopies)
{
    const CM_StyleId day, night;
    CM_Color c(day, UT_String("two"), CM_Color::LinearGradient, 0, false);
    c.AddColorMarker(day, CM_GradientData(0.0, kRed));
    c.DuplicateStyle(day, night);
    c.Clear(night);
    c.AddColorMarker(night, CM_GradientData(0.3, kBlue));
    // Takes over name, type and the stops of the one style asked for, but gets a colour id of its
    // own, so it is independent of the source colour.
    CM_SingleVersionColor one(c, night);
    EXPECT_EQ(one.GetStyle(), night);
    EXPECT_NE(one.GetColor().GetColorId(), c.GetColorId());
    EXPECT_EQ(one.GetColor().GetName(), UT_String("two"));
    EXPECT_EQ(one.GetColor().GetColorType(), CM_Color::LinearGradient);
    ASSERT_EQ(one.GetColor().GetVersions().size(), 1u);
    EXPECT_EQ(one.GetColor().GetColor(night), kBlue);

    CM_SingleVersionColor fresh(UT_String("new"), CM_Color::Solid, 0, false);
    // The stops are stored under the style that fresh already has, not under night, which is why
    // the check asks with fresh.GetStyle(). The type changes from Solid to LinearGradient along
    // with them.
    fresh.ModifyColor(one);
    EXPECT_EQ(fresh.GetColor().GetColor(fresh.GetStyle()), kBlue);
    EXPECT_EQ(fresh.GetColor().GetColorType(), CM_Color::LinearGradient);
}
