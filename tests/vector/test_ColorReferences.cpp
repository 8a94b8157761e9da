/*
 * Checks references to palette colours, which pair a colour id with a placement matrix, and the
 * transforms that turn such colours into drawn values. The references are built, moved, compared
 * and stored without a palette where possible; comparing and drawing go through a render context,
 * which looks the id up in its attached palettes. The kind of colour found there decides whether
 * the matrix matters. A context points to one transform at a time, so a test that installs a local
 * one puts the default back before leaving.
 */
#include "StoreHelpers.h"
#include "core/store/CPersistentType.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"
#include "vector/graphics/CColorList.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/graphics/GR_PickableObj.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace vz_vec_test;

CM_Color* AddColour(CM_Palette* p, const char* name, CM_Color::enColorType type, const CM_Rgba& value)
{
    // The colour is handed to the palette and the pointer returned is for reading. A gradient gets
    // a second marker at 1.0 with the same value, while a solid colour has just the one at 0.0.
    const CM_StyleId s = p->GetCurrentStyleId();
    auto* c = new CM_Color(s, UT_String(name), type, 0, false);
    c->AddColorMarker(s, CM_GradientData(0.0, value));
    if (type != CM_Color::Solid)
        c->AddColorMarker(s, CM_GradientData(1.0, value));
    p->AddColor(c);
    return c;
}

// The list is filled before it is attached to the context. ops is declared after list, so it is
// destroyed first and does not outlive the palettes it looks in.
struct Palettes {
    Palettes()
    {
        palette = list.CreateNewPalette(UT_String("P"), UT_String("s"));
        plain = AddColour(palette, "plain", CM_Color::Solid, CM_Rgba(10, 20, 30, 255));
        linear = AddColour(palette, "linear", CM_Color::LinearGradient, CM_Rgba(1, 2, 3, 255));
        radial = AddColour(palette, "radial", CM_Color::RadialGradient, CM_Rgba(1, 2, 3, 255));
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(Qt::red);
        texture = new CM_Texture(palette->GetCurrentStyleId(), UT_String("tex"), image, true);
        palette->AddColor(texture);
        ops.AttachPalettes(&list, 0);
    }
    CM_PaletteList list;
    CM_Palette* palette;
    CM_Color* plain;
    CM_Color* linear;
    CM_Color* radial;
    CM_Texture* texture;
    CGraphicOps ops;
};

// Compares matrices by what they do to a point, so a failure shows the point that went wrong
// rather than a matrix element.
void ExpectMaps(const GR_Matrix2x3& m, GR_Point2d from, GR_Point2d to)
{
    const GR_Point2d got = m.Transform(from);
    EXPECT_NEAR(got.x, to.x, 1e-12) << from.x << "," << from.y;
    EXPECT_NEAR(got.y, to.y, 1e-12) << from.x << "," << from.y;
}

TEST(ColorReference, ConstructionAndSharing)
{
    GR_Color none;
    EXPECT_EQ(none.GetColorID(), kCM_NoColorId);
    EXPECT_FALSE(none.IsMatrixInitialized());
    EXPECT_TRUE(none.GetMatrix().IsIdentity());
    GR_Color placed(CM_ColorId_t(7), GR_Matrix2x3::CreateScale(GR_Vector2d(2, 2)));
    EXPECT_TRUE(placed.IsMatrixInitialized());
    // The cast picks the constructor that takes a palette object; null gives a reference without a
    // colour.
    EXPECT_EQ(GR_Color(static_cast<const CM_BaseColorObj*>(nullptr)).GetColorID(), kCM_NoColorId);

    Palettes p;
    GR_Color fromPlain(p.plain);
    EXPECT_EQ(fromPlain.GetColorID(), p.plain->GetColorId());
    EXPECT_FALSE(fromPlain.IsMatrixInitialized());
    GR_Color fromTexture(p.texture);
    EXPECT_TRUE(fromTexture.IsMatrixInitialized());
    // The default placement of a texture follows from its image: 4 by 3 pixels become 40 by 30,
    // ten units to a pixel. A plain colour gets no matrix.
    EXPECT_EQ(fromTexture.GetMatrix(), GR_Matrix2x3::CreateScale(GR_Vector2d(40, 30)));
    GR_Color withMatrix(p.linear, GR_Matrix2x3::CreateTranslate(GR_Vector2d(1, 1)));
    EXPECT_TRUE(withMatrix.IsMatrixInitialized());

    UT_SharedPtr<GR_Color> a = GR_Color::CreateWith(CM_ColorId_t(5));
    EXPECT_EQ(a->GetRefCount(), 1);
    {
        UT_SharedPtr<GR_Color> b = a;
        EXPECT_EQ(a->GetRefCount(), 2);
    }
    EXPECT_EQ(a->GetRefCount(), 1);
    a = a;  // assigning an object to its own holder keeps it alive
    EXPECT_EQ(a->GetRefCount(), 1);
    a = nullptr;  // the last holder deletes it (the sanitizer build checks)
}

TEST(ColorReference, Matrices)
{
    // The matrix takes the origin to the first point and (1, 0) to the second.
    GR_Matrix2x3 m = GR_Color::CalculateMatrixFrom2Point(GR_Point2d(1, 1), GR_Point2d(3, 1));
    ExpectMaps(m, GR_Point2d(0, 0), GR_Point2d(1, 1));
    ExpectMaps(m, GR_Point2d(1, 0), GR_Point2d(3, 1));
    m = GR_Color::CalculateMatrixFrom2Point(GR_Point2d(1, 1), GR_Point2d(1, 3));
    ExpectMaps(m, GR_Point2d(1, 0), GR_Point2d(1, 3));
    // Two equal points span no direction. The result is a collapsed matrix with zero scale, not an
    // error.
    m = GR_Color::CalculateMatrixFrom2Point(GR_Point2d(2, 2), GR_Point2d(2, 2));
    EXPECT_EQ(m.a, 0.0);
    EXPECT_EQ(m.d, 0.0);

    GR_Box2d box;
    box.AddClosed(GR_Point2d(0, 0));
    box.AddClosed(GR_Point2d(4, 2));
    // A radial gradient is centred in the box and reaches its edges: for 4 by 2 the centre is (2,
    // 1), so (1, 0) lands on (4, 1) and (0, 1) on (2, 2).
    m = GR_Color::GetDefaultMatrix(box, CM_Color::RadialGradient);
    ExpectMaps(m, GR_Point2d(1, 0), GR_Point2d(4, 1));
    ExpectMaps(m, GR_Point2d(0, 1), GR_Point2d(2, 2));
    // A linear gradient runs from the middle of the left edge to the middle of the right one.
    m = GR_Color::GetDefaultMatrix(box, CM_Color::LinearGradient);
    ExpectMaps(m, GR_Point2d(0, 0), GR_Point2d(0, 1));
    ExpectMaps(m, GR_Point2d(1, 0), GR_Point2d(4, 1));

    const GR_Matrix2x3 t = GR_Matrix2x3::CreateTranslate(GR_Vector2d(5, -1));
    // A null source still gives a reference, without a colour and with the movement as its matrix.
    UT_SharedPtr<GR_Color> moved = GR_Color::CopyMovedVersion(nullptr, t);
    EXPECT_EQ(moved->GetColorID(), kCM_NoColorId);
    EXPECT_EQ(moved->GetMatrix(), t);
    EXPECT_TRUE(moved->IsMatrixInitialized());
    GR_Color scaled(CM_ColorId_t(3), GR_Matrix2x3::CreateScale(GR_Vector2d(2, 2)));
    moved = GR_Color::CopyMovedVersion(&scaled, t);
    EXPECT_EQ(moved->GetColorID(), CM_ColorId_t(3));
    // (1, 0) is scaled to (2, 0) and then moved to (7, -1); the other order would give (12, -2).
    ExpectMaps(moved->GetMatrix(), GR_Point2d(1, 0), GR_Point2d(7, -1));  // scale first, then move
    GR_Color plainRef(CM_ColorId_t(4));
    EXPECT_TRUE(GR_Color::CopyMovedVersion(&plainRef, t)->IsMatrixInitialized());
}

TEST(ColorReference, LookTheSame)
{
    // For a solid colour the placement has no visible effect and is ignored. Gradients and
    // textures must match in id and in every bit of the matrix.
    Palettes p;
    const GR_Matrix2x3 m1 = GR_Matrix2x3::CreateScale(GR_Vector2d(3, 3));
    GR_Matrix2x3 m2 = m1;
    m2.a = std::nextafter(m2.a, 10.0);  // one bit apart
    GR_Color plainA(p.plain->GetColorId(), m1), plainB(p.plain->GetColorId(), m2);
    EXPECT_TRUE(plainA.LookTheSame(plainB, p.ops));
    GR_Color plainC(p.plain->GetColorId());
    EXPECT_TRUE(plainA.LookTheSame(plainC, p.ops));  // the initialised flag is not compared
    GR_Color linA(p.linear->GetColorId(), m1), linB(p.linear->GetColorId(), m2), linC(p.linear->GetColorId(), m1);
    EXPECT_FALSE(linA.LookTheSame(linB, p.ops));
    EXPECT_TRUE(linA.LookTheSame(linC, p.ops));
    GR_Color radA(p.radial->GetColorId(), m1);
    // The matrices are equal here, so the differing ids alone decide.
    EXPECT_FALSE(linA.LookTheSame(radA, p.ops));
    GR_Color texA(p.texture->GetColorId(), m1), texB(p.texture->GetColorId(), m2), texC(p.texture->GetColorId(), m1);
    EXPECT_FALSE(texA.LookTheSame(texB, p.ops));
    EXPECT_TRUE(texA.LookTheSame(texC, p.ops));
    EXPECT_FALSE(texA.LookTheSame(plainA, p.ops));
    // Ids missing from every palette resolve to "NoColor": the same id still
    // looks the same, two ids never do.
    GR_Color unknownA(CM_ColorId_t(123456)), unknownB(CM_ColorId_t(123457));
    EXPECT_FALSE(unknownA.LookTheSame(unknownB, p.ops));
    CGraphicOps bare;
    EXPECT_TRUE(plainA.LookTheSame(GR_Color(p.plain->GetColorId(), m1), bare));
    // Without palettes the kind of colour is unknown, so even a solid one is compared with its
    // matrix.
    EXPECT_FALSE(plainA.LookTheSame(plainB, bare));
}

TEST(ColorReference, RecordsBeforeAndFromVersion32)
{
    // All matrix elements and all bytes of the id differ, so a swapped field or byte would show.
    // The record is one byte, six doubles and the id, 57 bytes in all.
    GR_Color c(CM_ColorId_t::FromInt64(0x0102030405060708ll), GR_Matrix2x3(1, 2, 3, 4, 5, 6));
    const Bytes b = Encode([&](CPersistentStore& s) { c.Store(s); });
    Bytes expected = {1};
    for (double v : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        PutU64(expected, u);
    }
    PutU64(expected, 0x0102030405060708ull);
    EXPECT_EQ(b, expected);
    Reader r(b);
    GR_Color back;
    back.Load(r.store);
    EXPECT_EQ(back.GetColorID(), c.GetColorID());
    EXPECT_EQ(back.GetMatrix(), c.GetMatrix());
    EXPECT_TRUE(back.IsMatrixInitialized());

    // Builds the older layout: two points and the id, 40 bytes with no leading byte. The 31 given
    // to the reader selects it.
    auto old = [](double x1, double y1, double x2, double y2) {
        Bytes o;
        for (double v : {x1, y1, x2, y2}) {
            uint64_t u;
            std::memcpy(&u, &v, 8);
            PutU64(o, u);
        }
        PutU64(o, 42);
        return o;
    };
    // Four zeros stand for no placement, so the matrix stays uninitialised, while the id is still
    // read.
    Reader zeros(old(0, 0, 0, 0), 31);
    GR_Color z;
    z.Load(zeros.store);
    EXPECT_FALSE(z.IsMatrixInitialized());
    EXPECT_EQ(z.GetColorID(), CM_ColorId_t(42));
    Reader axis(old(1, 1, 3, 1), 31);
    GR_Color a;
    a.Load(axis.store);
    EXPECT_TRUE(a.IsMatrixInitialized());
    ExpectMaps(a.GetMatrix(), GR_Point2d(1, 0), GR_Point2d(3, 1));
    // The older record must be used up exactly, or whatever follows it in a store would be read
    // from the wrong place.
    EXPECT_EQ(axis.Remaining(), 0u);

    // Damage: truncated records and non-finite placements.
    Reader shortRead(Bytes(b.begin(), b.end() - 1));
    GR_Color s;
    EXPECT_THROW(s.Load(shortRead.store), DB_Exception);
    // Eight bytes of 0xFF after the leading byte turn the first matrix element into a NaN, which
    // Load must reject.
    Bytes nan = b;
    std::memset(nan.data() + 1, 0xFF, 8);
    Reader nanRead(nan);
    EXPECT_THROW(s.Load(nanRead.store), DB_Exception);

    // Registered under 205: a tagged round trip creates a GR_Color.
    const Bytes tagged = Encode([&](CPersistentStore& st) { EXPECT_TRUE(c.StoreObject(st)); });
    // The type number goes in front of the record as two bytes, the low one first: 205, then 0.
    EXPECT_EQ(tagged[0] | (tagged[1] << 8), 205);
    Reader tr(tagged);
    // LoadDynamic returns a new object that the caller owns; the cast then proves its actual
    // class.
    std::unique_ptr<CPersistentObjBase> obj(tr.store.LoadDynamic());
    auto* loaded = dynamic_cast<GR_Color*>(obj.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetMatrix(), c.GetMatrix());
}

TEST(ColorReference, TransformsOfPaletteColours)
{
    Palettes p;
    EXPECT_EQ(p.ops.ApplyColor(p.plain->GetColorId()), VS_RGBA(10, 20, 30, 255));
    GR_GraphicOpsConstantColorTransform constant(VS_RGBA(9, 9, 9, 9));
    {
        // The guard puts the earlier transform back at the end of the block, and the later checks
        // on p.ops rely on that.
        GR_ColorTransformAutoSetter guard(p.ops);
        guard.Set(&constant);
        EXPECT_EQ(p.ops.ApplyColor(p.plain->GetColorId()), VS_RGBA(9, 9, 9, 9));
    }
    GR_GraphicNormalColorTransform half;
    // Halves red alone, so 10 becomes 5 and the other channels stay.
    half.m_mul[0] = 0.5f;
    EXPECT_EQ(half.GetColor(CM_StylizedColor(p.plain, p.palette->GetCurrentStyleId())), VS_RGBA(5, 20, 30, 255));
    // Textures and missing colours answer opaque black, untransformed.
    half.m_add[2] = 100.0f;
    // The offset of 100 would show in the blue channel if it were applied to the black answer.
    EXPECT_EQ(half.GetColor(CM_StylizedColor(p.texture, p.palette->GetCurrentStyleId())), VS_RGBA(0, 0, 0, 255));
    EXPECT_EQ(half.GetColor(CM_StylizedColor()), VS_RGBA(0, 0, 0, 255));
    // An unknown id draws as "NoColor".
    EXPECT_EQ(p.ops.ApplyColor(CM_ColorId_t(987654)), VS_RGBA(255, 0, 0, 255));
    // Without palettes nothing is looked up.
    CGraphicOps bare;
    EXPECT_EQ(bare.GetColor(p.plain->GetColorId()).m_color, nullptr);
    EXPECT_EQ(bare.ApplyColor(p.plain->GetColorId()), VS_RGBA(0, 0, 0, 255));

    // The picking transform answers its current colour for every palette colour.
    GR_PickingColorTransform pick;
    pick.BeginPickableObj(new GR_PickableObj);
    p.ops.SetColorTransform(&pick);
    EXPECT_EQ(p.ops.ApplyColor(p.plain->GetColorId()), VS_RGBA(1, 0, 0, 255));
    EXPECT_EQ(pick.GetColor(UT_SharedPtr<GR_Color>(), p.plain), VS_RGBA(1, 0, 0, 255));
    EXPECT_EQ(pick.GetColor(UT_SharedPtr<GR_Color>(), p.plain, 0.5f), VS_RGBA(1, 0, 0, 255));
    // pick is destroyed before p, so the context must let go of it first.
    p.ops.SetColorTransform(CGraphicOps::GetDefaultColorTransform());
}

TEST(ColorList, IndexColours)
{
    // The list numbers colours from 1 in the order it first sees them and puts the number in the
    // red channel. Asking for a known colour again returns its old number.
    Palettes p;
    CColorList list;
    const CM_StyleId style = p.palette->GetCurrentStyleId();
    EXPECT_EQ(list.GetColor(CM_StylizedColor(p.plain, style)), VS_RGBA(1, 0, 0, 255));
    EXPECT_EQ(list.GetColor(CM_StylizedColor(p.linear, style)), VS_RGBA(2, 0, 0, 255));
    EXPECT_EQ(list.GetColor(CM_StylizedColor(p.plain, style)), VS_RGBA(1, 0, 0, 255));
    const GR_Matrix2x3 m = GR_Matrix2x3::CreateScale(GR_Vector2d(5, 5));
    EXPECT_EQ(list.GetTexture(CM_StylizedColor(p.texture, style), m), VS_RGBA(3, 0, 0, 255));
    EXPECT_EQ(list.GetTexture(CM_StylizedColor(p.plain, style), m), VS_RGBA(1, 0, 0, 255));
    // Five calls, three entries: the second request for plain and the one through GetTexture found
    // the first.
    EXPECT_EQ(list.Size(), 3u);

    // 0 is not a number the list gives out, and 4 is past the last entry; both yield an empty
    // reference.
    EXPECT_FALSE(list.GetColorObj(0u));
    EXPECT_FALSE(list.GetColorObj(4u));
    ASSERT_TRUE(list.GetColorObj(1u));
    EXPECT_EQ(list.GetColorObj(1u)->GetColorID(), p.plain->GetColorId());
    EXPECT_FALSE(list.GetColorObj(1u)->IsMatrixInitialized());
    EXPECT_EQ(list.GetColorObj(3u)->GetMatrix(), m);
    // This overload answers a fixed colour and adds no entry, as the 4 given to the next new
    // colour shows.
    EXPECT_EQ(list.GetColor(UT_SharedPtr<GR_Color>(), p.plain), VS_RGBA(0, 255, 255, 255));

    // As the active transform of a render context.
    p.ops.SetColorTransform(&list);
    EXPECT_EQ(p.ops.ApplyColor(p.radial->GetColorId()), VS_RGBA(4, 0, 0, 255));
    p.ops.SetColorTransform(CGraphicOps::GetDefaultColorTransform());
    // A reference handed out stays alive after the list is cleared.
    UT_SharedPtr<GR_Color> kept = list.GetColorObj(2u);
    list.clear();
    EXPECT_EQ(list.Size(), 0u);
    EXPECT_EQ(kept->GetColorID(), p.linear->GetColorId());
    // Clearing restarts the numbering: linear was 2 before and is 1 now.
    EXPECT_EQ(list.GetColor(CM_StylizedColor(p.linear, style)), VS_RGBA(1, 0, 0, 255));
}

} // namespace
