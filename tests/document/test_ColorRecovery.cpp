// Colour recovery records and the recovery hook.
#include "ColourTestSupport.h"

#include "document/colour/CM_ColorRecoveryInfo.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"

#include <gtest/gtest.h>

namespace {

// Returns a new colour that the caller must free or hand on. The 0 and false arguments make the
// colour take a fresh id, so two calls never give the same colour id.
CM_Color* NewRed(const CM_StyleId& s)
{
    auto* c = new CM_Color(s, UT_String("red"), CM_Color::Solid, 0, false);
    c->AddColorMarker(s, CM_GradientData(0.0, CM_Rgba(255, 0, 0, 255)));
    return c;
}

// Replaces the global recovery hook for its own lifetime and puts the previous one back when
// destroyed, so hooks must be destroyed in the reverse order of their creation. It takes over the
// colours it is given: the name is copied out first, then the colour is deleted.
struct CountingHook : CM_ColorRecoveryHook {
    // The old hook is saved in the initializer list, before the body overwrites _instance; the
    // other way round, the destructor would restore a pointer to this object.
    CountingHook() : previous(_instance) { _instance = this; }
    ~CountingHook() override { _instance = previous; }
    void RecoverPalette(CM_PaletteList* l, CM_ColorRecoveryMap& records, const AS_DopeSheetId& s) override
    {
        list = l;
        scene = s;
        for (auto& [id, info] : records) {
            names.push_back(info.m_color->GetName());
            delete info.m_color;
        }
    }
    CM_PaletteList* list = nullptr;
    AS_DopeSheetId scene = -1;
    std::vector<UT_String> names;
    CM_ColorRecoveryHook* previous;
};

} // namespace

TEST(ColorRecovery, ConstructorsTakeThePalettesNames)
{
    CM_PaletteList list;
    CM_Palette* p = list.CreateNewPalette(UT_String("Pal"), UT_String("Day"));
    p->SetHidden(true);
    const CM_StyleId s = p->GetCurrentStyleId();
    // The test keeps ownership here. The records and the copy made below hold the same pointer and
    // do not free it, so the colour has to outlive them.
    std::unique_ptr<CM_Color> c(NewRed(s));
    const CM_ColorRecoveryInfo with(p, c.get(), s);
    EXPECT_EQ(with.m_color, c.get());
    EXPECT_EQ(with.m_paletteName, UT_String("Pal"));
    EXPECT_TRUE(with.m_paletteHidden);
    EXPECT_EQ(with.m_styleName, UT_String("Day"));
    const CM_ColorRecoveryInfo without(nullptr, c.get(), s);
    EXPECT_TRUE(without.m_paletteName.empty());
    EXPECT_FALSE(without.m_paletteHidden);
    EXPECT_TRUE(without.m_styleName.empty());
    CM_ColorRecoveryInfo copy = with;
    EXPECT_EQ(copy.m_color, c.get());
    const CM_ColorRecoveryInfo empty;
    EXPECT_EQ(empty.m_color, nullptr);
}

TEST(ColorRecovery, RecordsByVersion)
{
    const CM_StyleId s = CM_StyleId::FromInt64(0x55);
    std::unique_ptr<CM_Color> c(NewRed(s));
    const CM_ColorRecoveryInfo info(UT_String("Pal"), true, c.get(), s, UT_String("Day"));
    struct Case {
        int version;
        bool sibling;
        bool hidden, styleId, styleName;
    };
    // The style id survives in all six rows. The hidden flag is lost below version 58, and at 58
    // also for a sibling document; the style name is lost at 55. A lost value reads as false or as
    // an empty string, although the stored record had both set.
    const Case cases[] = {{64, false, true, true, true},  {58, false, true, true, true},
                          {58, true, false, true, true},  {57, false, false, true, true},
                          {56, false, false, true, true}, {55, false, false, true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.version * 10 + k.sibling);
        MemStore m(k.version);
        // Writer and reader must be given the same version and the same sibling flag, as both
        // decide what the record carries. The check that no bytes remain shows that the two sides
        // agree on the layout.
        m.store->SetSiblingDocument(k.sibling);
        *m.store << info;
        CPersistentStore& r = m.Reader(k.version);
        r.SetSiblingDocument(k.sibling);
        CM_ColorRecoveryInfo back;
        r >> back;
        // Reading allocates the colour and leaves it to the caller. It is taken over before the
        // first ASSERT, which could otherwise return early and leak it.
        std::unique_ptr<CM_BaseColorObj> owned(back.m_color);
        EXPECT_EQ(m.file.Remaining(), 0u);
        ASSERT_NE(back.m_color, nullptr);
        EXPECT_EQ(back.m_color->GetColorId(), c->GetColorId());
        EXPECT_EQ(back.m_paletteName, UT_String("Pal"));
        EXPECT_EQ(back.m_paletteHidden, k.hidden);
        EXPECT_EQ(back.m_style, s);
        EXPECT_EQ(back.m_styleName, k.styleName ? UT_String("Day") : UT_String());
    }
}

TEST(ColorRecovery, Version54TakesTheLegacyStyle)
{
    MemStore m(54);
    CPersistentStore& w = *m.store;
    // The record is written by hand, and the C++ type of a value sets the number of bytes written,
    // hence the cast and the u suffix. It has no hidden flag, style id or style name, so m_style
    // must come from the legacy index 3 inside the texture.
    w << UT_String("Pal");
    w << static_cast<unsigned short>(124) << 3 << 0u; // a texture: legacy index 3, no versions
    w << UT_String("tex") << CM_ColorId_t::FromInt64(8);
    CM_ColorRecoveryInfo back;
    m.Reader(54) >> back;
    std::unique_ptr<CM_BaseColorObj> owned(back.m_color);
    EXPECT_EQ(m.file.Remaining(), 0u);
    ASSERT_NE(dynamic_cast<CM_Texture*>(back.m_color), nullptr);
    EXPECT_EQ(back.m_style, CM_StyleId(3));
    EXPECT_TRUE(back.m_styleName.empty());
}

TEST(ColorRecovery, NullOrForeignColoursRaise)
{
    MemStore m;
    const CM_ColorRecoveryInfo empty;
    EXPECT_THROW(*m.store << empty, DB_Exception);

    CM_PaletteList list;
    CM_Palette* p = list.CreateNewPalette(UT_String("P"), UT_String("s"));
    // Writes the fields in their usual order, name, hidden flag, object, style id and style name,
    // but with a palette where the colour belongs. The object itself loads, so the refusal has to
    // come from the check of its type, and m_color must stay null.
    MemStore foreign;
    *foreign.store << UT_String("P") << false;
    foreign.store->StoreObject(p);
    *foreign.store << CM_StyleId() << UT_String("s");
    CM_ColorRecoveryInfo back;
    EXPECT_THROW(foreign.Reader() >> back, DB_Exception);
    EXPECT_EQ(back.m_color, nullptr);

    // Truncated after the colour: the colour read is not leaked.
    std::unique_ptr<CM_Color> c(NewRed(CM_StyleId()));
    MemStore whole;
    *whole.store << CM_ColorRecoveryInfo(UT_String("P"), false, c.get(), CM_StyleId(), UT_String("s"));
    std::vector<unsigned char> bytes = whole.Bytes();
    // The style name "s" comes last and takes 4 bytes of length plus 2 for its one character.
    // Cutting 6 bytes removes just that, so the read fails when the colour has already been
    // allocated.
    bytes.resize(bytes.size() - 6);
    MemStore cut;
    PutBytes(cut.file, bytes);
    EXPECT_THROW(cut.Reader() >> back, DB_Exception);
}

TEST(ColorRecovery, HookOrFreeing)
{
    CM_PaletteList list;
    const CM_StyleId s;
    CM_ColorRecoveryMap records;
    // The record is the sole holder of the colour here, so the recovery call below has to dispose
    // of it. Afterwards the map entry remains and its pointer is null, which lets the second half
    // of the test fill the same entry again.
    records[CM_ColorId_t()] = CM_ColorRecoveryInfo(nullptr, NewRed(s), s);
    // The document library's own recovery: the colour is taken into the
    // list or freed (the leak checker watches).
    CM_RecoverPalette(&list, records, 3);
    EXPECT_EQ(records.begin()->second.m_color, nullptr);

    // From here to the end of the test the calls go to this hook. It deletes the colour but does
    // not clear m_color, so the null pointer expected at the end has to come from
    // CM_RecoverPalette.
    CountingHook hook;
    records.begin()->second.m_color = NewRed(s);
    CM_RecoverPalette(&list, records, 4);
    EXPECT_EQ(hook.list, &list);
    EXPECT_EQ(hook.scene, 4);
    EXPECT_EQ(hook.names, std::vector<UT_String>({UT_String("red")}));
    EXPECT_EQ(records.begin()->second.m_color, nullptr);
}
