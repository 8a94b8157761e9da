// Colour recovery: colours a drawing names but the palettes lack come back,
// present colours follow the drawing when automatic update is on, and the
// whole recovery is one undo step that gives the palettes back exactly.
#include "ColourTestSupport.h"
#include "PaletteCommandSupport.h"

#include <functional>
#include <random>

namespace {

using Kind = CM_PaletteListData::PaletteListNotif_t;

// Makes a heap colour with one version only, the one for the given style. The tests put the
// pointer into a record and don't delete it: CM_RecoverPalette takes the colour out of the record.
// With id and keep left out, the colour gets an id of its own, which the caller reads back; cases
// that need a given id pass it with keep set.
CM_Color* Plain(const CM_StyleId& style, const char* name, const CM_Rgba& value, long long id = 0, bool keep = false)
{
    auto* c = new CM_Color(style, UT_String(name), CM_Color::Solid, id, keep);
    c->AddColorMarker(style, CM_GradientData(0.0, value));
    return c;
}

} // namespace

// The case lambdas reach the palettes through a RecoverColors&, so what they call on it has to be
// public.
class RecoverColors : public PaletteCommandTest {
public:
    // Searches the list anew on each call and gives null when no palette has the name. Fetch again
    // after an undo or redo rather than keeping the pointer.
    CM_Palette* Named(const char* name) const { return list->GetPaletteByName(UT_String(name)); }
};

namespace {

// One row of the EdgeCases table. The loop there runs build, then the recovery, then check, and
// compares the undo count and the notifications with the last two fields.
struct RecoveryCase {
    const char* name;
    bool automaticUpdate;
    // Fills the map (and the list, when the case needs it).
    std::function<void(RecoverColors&, CM_ColorRecoveryMap&)> build;
    // Runs right after the recovery and before the undo, so it sees the recovered palettes.
    std::function<void(RecoverColors&)> check;
    // With 0 the loop skips undo and redo and requires the list's bytes to be unchanged by the
    // recovery itself.
    size_t undoEntries;
    // Whether the observer hears anything at all; the loop separately requires the kind to be
    // PaletteColorsChanged, also where a palette was made.
    bool notified;
};

} // namespace

// Runs each case against the same fixture, so a case must leave the palettes as it found them; the
// closing undo and byte comparison see to that.
TEST_F(RecoverColors, EdgeCases)
{
    // Static so that lambdas with an empty capture list can use them: build writes the ids and
    // check reads them after the recovery.
    static CM_ColorId_t lost, first, second, keyed, keyedTexture, present;
    static const CM_StyleId foreignStyle;
    const RecoveryCase cases[] = {
        {"deleted colour, its palette present", false,
         [](RecoverColors& t, CM_ColorRecoveryMap& m) {
             // Recorded in the palette's second style, shown in the first.
             CM_Color* c = Plain(t.Style(1), "Gone", CM_Rgba(5, 6, 7, 255));
             // The id is read now because the recovery empties the record's colour pointer.
             lost = c->GetColorId();
             m[lost] = CM_ColorRecoveryInfo(t.base, c, t.Style(1));
         },
         [](RecoverColors& t) {
             // The recovered colour is appended, so it is the last entry of the palette. Its
             // single version has to serve both styles.
             const CM_BaseColorObj* back = t.ColorAt(t.base, t.base->Size() - 1);
             EXPECT_EQ(back->GetColorId(), lost);
             EXPECT_EQ(t.Value(back, t.Style(0)), CM_Rgba(5, 6, 7, 255));
             EXPECT_EQ(t.Value(back, t.Style(1)), CM_Rgba(5, 6, 7, 255));
         },
         1, true},
        {"foreign palette Skin", false,
         [](RecoverColors&, CM_ColorRecoveryMap& m) {
             CM_Color* a = Plain(foreignStyle, "A", CM_Rgba(1, 0, 0, 255));
             CM_Color* b = Plain(foreignStyle, "B", CM_Rgba(2, 0, 0, 255));
             // Creation order is not assumed to be id order, so the two are sorted here for the
             // comparison in check.
             first = std::min(a->GetColorId(), b->GetColorId());
             second = std::max(a->GetColorId(), b->GetColorId());
             // Inserted in reverse: the map's id order holds.
             m[b->GetColorId()] = CM_ColorRecoveryInfo(UT_String("Skin"), true, b, foreignStyle, UT_String("Dusk"));
             m[a->GetColorId()] = CM_ColorRecoveryInfo(UT_String("Skin"), true, a, foreignStyle, UT_String("Dusk"));
         },
         [](RecoverColors& t) {
             // A failed ASSERT in a lambda leaves only the lambda; the loop goes on with its undo
             // checks for the case.
             CM_Palette* skin = t.Named("Skin");
             ASSERT_NE(skin, nullptr);
             EXPECT_TRUE(skin->IsHidden());
             ASSERT_EQ(skin->GetNumberOfStyles(), 1u);
             EXPECT_EQ(skin->GetStyles()[0].m_name, UT_String("Dusk"));
             EXPECT_EQ(t.Ids(skin), (std::vector<CM_ColorId_t>{first, second}));
             // Asks by the palette's current style, not by foreignStyle: the case does not rely on
             // the new style having the recorded id.
             EXPECT_EQ(t.Value(skin->GetColor(first), skin->GetCurrentStyleId()), CM_Rgba(1, 0, 0, 255));
         },
         1, true},
        {"empty palette name", false,
         [](RecoverColors&, CM_ColorRecoveryMap& m) {
             CM_Color* c = Plain(foreignStyle, "C", CM_Rgba(3, 0, 0, 255));
             m[c->GetColorId()] = CM_ColorRecoveryInfo(UT_String(), false, c, foreignStyle, UT_String());
         },
         [](RecoverColors& t) {
             // Both names were recorded empty, and both the palette and its style fall back to
             // "Recovered".
             CM_Palette* p = t.Named("Recovered");
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->GetStyles()[0].m_name, UT_String("Recovered"));
             EXPECT_EQ(p->Size(), 1u);
         },
         1, true},
        {"colours recorded with id -1", false,
         [](RecoverColors& t, CM_ColorRecoveryMap& m) {
             // The colour's own id, -1, cannot identify it, so the map key has to become its id.
             // The recorded name "Whatever" is replaced too, by one that depends on whether a
             // colour or a texture was lost.
             CM_Color* c = Plain(t.Style(0), "Whatever", CM_Rgba(4, 0, 0, 255), -1, true);
             QImage image(2, 2, QImage::Format_ARGB32);
             image.fill(Qt::green);
             auto* tex = new CM_Texture(t.Style(0), UT_String("Whatever"), image, false, -1);
             // Each default-constructed id is a new one; were the two equal, the second record
             // would overwrite the first in the map.
             keyed = CM_ColorId_t();
             keyedTexture = CM_ColorId_t();
             m[keyed] = CM_ColorRecoveryInfo(t.base, c, t.Style(0));
             m[keyedTexture] = CM_ColorRecoveryInfo(t.base, tex, t.Style(0));
         },
         [](RecoverColors& t) {
             ASSERT_NE(t.base->GetColor(keyed), nullptr);
             EXPECT_EQ(t.base->GetColor(keyed)->GetName(), UT_String("Deleted colour"));
             ASSERT_NE(t.base->GetColor(keyedTexture), nullptr);
             EXPECT_EQ(t.base->GetColor(keyedTexture)->GetName(), UT_String("Deleted texture"));
         },
         1, true},
        {"the default colour, in no palette", true,
         [](RecoverColors& t, CM_ColorRecoveryMap& m) {
             // Automatic update is on, yet this id makes no palette, no undo entry and no
             // notification.
             m[kCM_DefaultColorId] = CM_ColorRecoveryInfo(UT_String(), false,
                                                          Plain(t.Style(0), "Default", CM_Rgba(178, 24, 17, 255),
                                                                kCM_DefaultColorId.Value(), true),
                                                          t.Style(0), UT_String());
         },
         [](RecoverColors& t) { EXPECT_EQ(t.Named("Recovered"), nullptr); },
         0, false},
        {"automatic update off", false,
         [](RecoverColors& t, CM_ColorRecoveryMap& m) {
             // The palette has 10,0,0 under this id and the record says 99,99,99; with update off
             // the palette's value wins.
             present = t.IdAt(t.base, 0);
             m[present] = CM_ColorRecoveryInfo(t.base, Plain(t.Style(0), "X", CM_Rgba(99, 99, 99, 255),
                                                               present.Value(), true), t.Style(0));
         },
         [](RecoverColors& t) { EXPECT_EQ(t.Value(t.ColorAt(t.base, 0), t.Style(0)), CM_Rgba(10, 0, 0, 255)); },
         0, false},
        {"automatic update on", true,
         [](RecoverColors& t, CM_ColorRecoveryMap& m) {
             // The same record as in the case before, now with update on: style 0 goes from 10 to
             // 99, while style 1, which the record does not name, stays at 10.
             present = t.IdAt(t.base, 0);
             m[present] = CM_ColorRecoveryInfo(t.base, Plain(t.Style(0), "X", CM_Rgba(99, 99, 99, 255),
                                                               present.Value(), true), t.Style(0));
         },
         [](RecoverColors& t) {
             EXPECT_EQ(t.Value(t.ColorAt(t.base, 0), t.Style(0)), CM_Rgba(99, 99, 99, 255));
             EXPECT_EQ(t.Value(t.ColorAt(t.base, 0), t.Style(1)), CM_Rgba(10, 0, 0, 255));
         },
         1, true},
        {"texture recorded, plain colour present", true,
         [](RecoverColors& t, CM_ColorRecoveryMap& m) {
             // The record has the id of a plain colour but holds a texture. The entry must keep
             // its kind and its 20,0,0, though the case still counts one undo step and a
             // notification.
             present = t.IdAt(t.base, 1);
             QImage image(2, 2, QImage::Format_ARGB32);
             image.fill(Qt::blue);
             auto* tex = new CM_Texture(t.Style(0), UT_String("T"), image, false, present.Value());
             m[present] = CM_ColorRecoveryInfo(t.base, tex, t.Style(0));
         },
         [](RecoverColors& t) {
             EXPECT_EQ(t.ColorAt(t.base, 1)->GetKindOfColor(), 0);
             EXPECT_EQ(t.Value(t.ColorAt(t.base, 1), t.Style(0)), CM_Rgba(20, 0, 0, 255));
         },
         1, true},
    };
    for (const RecoveryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the count at zero, so that it can be compared directly with the case's
        // undoEntries.
        undo()->ClearAll();
        list->SetAutomaticColorUpdate(c.automaticUpdate);
        // Taken before build, so a change that build made to the list outside undo would fail the
        // comparisons below.
        const auto before = ListBytes();
        CM_ColorRecoveryMap records;
        c.build(*this, records);
        // Drops what was heard during setup; only the recovery's own notifications count.
        observer.got.clear();
        CM_RecoverPalette(list, records, scene);
        // Colours are taken out of every record, also out of those that changed nothing, so a
        // caller must not use them afterwards.
        for (const auto& [id, r] : records)
            EXPECT_EQ(r.m_color, nullptr);
        c.check(*this);
        EXPECT_EQ(!observer.got.empty(), c.notified);
        for (const CM_PaletteListData& d : observer.got)
            EXPECT_EQ(d.m_kind, Kind::PaletteColorsChanged);
        // Fatal, since the steps below would undo the wrong thing; it ends the whole test, not
        // just this case.
        ASSERT_EQ(undo()->GetUndoCount(), c.undoEntries);
        if (c.undoEntries) {
            EXPECT_EQ(undo()->GetUndoLabel(), UT_String("Colour Recovery"));
            // The redo must reproduce these bytes. The second undo then puts the palettes back for
            // the next case.
            const auto after = ListBytes();
            ASSERT_TRUE(undo()->Undo());
            EXPECT_TRUE(ListBytes() == before) << "undo did not give the palettes back";
            ASSERT_TRUE(undo()->Redo());
            EXPECT_TRUE(ListBytes() == after) << "redo did not recover again";
            ASSERT_TRUE(undo()->Undo());
        }
        EXPECT_TRUE(ListBytes() == before);
    }
}

// The recovery still has to add the colour to such a list; only the undo entry is left out.
TEST_F(RecoverColors, ATemporaryListRecordsNothing)
{
    CM_PaletteList temporary(false);
    // Has the same name as a palette of the fixture's list; the record's name must be looked up in
    // the list passed in.
    temporary.CreateNewPalette(UT_String("Base"), UT_String("Day"));
    CM_ColorRecoveryMap records;
    CM_Color* c = Plain(CM_StyleId(), "Lost", CM_Rgba(1, 2, 3, 255));
    const CM_ColorId_t id = c->GetColorId();
    records[id] = CM_ColorRecoveryInfo(UT_String("Base"), false, c, CM_StyleId(), UT_String());
    CM_RecoverPalette(&temporary, records, scene);
    EXPECT_NE(temporary.GetPaletteByName(UT_String("Base"))->GetColor(id), nullptr);
    EXPECT_EQ(undo()->GetUndoCount(), 0u);
}

TEST_F(RecoverColors, APasteThatMadeAPaletteIsUndoneWholeAndRedoneWithTheSameIds)
{
    const auto before = ListBytes();
    const CM_StyleId theirs;
    CM_ColorRecoveryMap records;
    std::vector<CM_ColorId_t> ids;
    for (int i = 0; i < 3; ++i) {
        CM_Color* c = Plain(theirs, "Pasted", CM_Rgba(i, i, i, 255));
        ids.push_back(c->GetColorId());
        records[c->GetColorId()] = CM_ColorRecoveryInfo(UT_String("Props"), false, c, theirs, UT_String("Day"));
    }
    // The map hands the records over in id order, so the new palette's colours are expected in
    // that order.
    std::sort(ids.begin(), ids.end());
    // As the select tool pastes: inside its own undo mark.
    undo()->OpenUndoMark();
    CM_RecoverPalette(list, records, scene);
    undo()->CloseUndoMark(UT_String("Paste"));
    CM_Palette* props = Named("Props");
    ASSERT_NE(props, nullptr);
    // The id is kept rather than the pointer, as the undo removes the palette.
    const CM_ColorId_t propsId = props->GetPaletteId();
    const auto after = ListBytes();

    observer.got.clear();
    ASSERT_TRUE(undo()->Undo());
    EXPECT_EQ(Named("Props"), nullptr);
    EXPECT_TRUE(ListBytes() == before);
    // Exactly these two, in this order: the colours that go with the palette are not reported
    // separately.
    EXPECT_EQ(observer.Kinds(), std::vector<int>({Kind::PaletteRemoving, Kind::PaletteRemoved}));
    EXPECT_EQ(observer.got[0].m_firstId, propsId);

    ASSERT_TRUE(undo()->Redo());
    props = Named("Props");
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->GetPaletteId(), propsId);
    EXPECT_EQ(Ids(props), ids);
    EXPECT_TRUE(ListBytes() == after);
}

TEST_F(RecoverColors, TheUndoRecordRoundTripsAndRefusesDamage)
{
    CM_Palette* emptied = list->CreateNewPalette(UT_String("Empty"), UT_String("Day"));
    std::vector<CM_ColorRecoveryInfo> records;
    // These records point at colours that still belong to the palette, unlike the ones handed to
    // CM_RecoverPalette.
    records.emplace_back(base, ColorAt(base, 0), Style(0));
    records.emplace_back(UT_String("Other"), true, ColorAt(base, 1), Style(1), UT_String("Night"));
    std::vector<CM_Palette*> palettes{emptied};
    CM_RecoverColors command(&records, &palettes, true, list, scene);
    EXPECT_EQ(command.GetRecords(), nullptr) << "the caller keeps the vectors";
    EXPECT_EQ(command.GetSize(), command.GetBuffer()->GetLength() + 24);

    // A command built from the caller's vectors holds only its buffer; streaming it into an empty
    // one gives that one records of its own.
    CM_RecoverColors loaded;
    ASSERT_TRUE(command.StreamOut(&loaded));
    ASSERT_NE(loaded.GetRecords(), nullptr);
    MemStore mem;
    // The context is set on the writing store and again on the reading one, each time before an
    // object goes through.
    mem.store->SetColorContext(list, scene);
    ASSERT_TRUE(mem.store->StoreObject(&loaded));
    CM_RecoverColors again;
    CPersistentStore& in = mem.Reader();
    in.SetColorContext(list, scene);
    in.LoadObject(&again);
    ASSERT_EQ(again.GetRecords()->size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const CM_ColorRecoveryInfo& a = records[i];
        const CM_ColorRecoveryInfo& b = (*again.GetRecords())[i];
        EXPECT_EQ(b.m_paletteName, a.m_paletteName);
        EXPECT_EQ(b.m_paletteHidden, a.m_paletteHidden);
        EXPECT_EQ(b.m_style, a.m_style);
        EXPECT_EQ(b.m_styleName, a.m_styleName);
        EXPECT_EQ(b.m_color->GetColorId(), a.m_color->GetColorId());
        EXPECT_EQ(b.m_color->GetName(), a.m_color->GetName());
    }
    ASSERT_EQ(again.GetStoredPalettes()->size(), 1u);
    EXPECT_EQ((*again.GetStoredPalettes())[0]->GetPaletteId(), emptied->GetPaletteId());
    EXPECT_EQ((*again.GetStoredPalettes())[0]->GetName(), UT_String("Empty"));

    // Damage: counts past the bytes, and entries of another class.
    struct Damage {
        const char* what;
        std::function<void(CPersistentStore&)> write;
    };
    // Valid only while entry 2 is a CM_Color; the cast itself checks nothing.
    CM_Color* colour = static_cast<CM_Color*>(ColorAt(base, 2));
    // Each body follows the order Load reads: record count, then per record name, hidden flag and
    // colour, then palette count and palettes. As a signed number 0xfffffff0 is -16, and
    // 0x7fffffff is 2147483647, the largest.
    const Damage damages[] = {
        {"record count", [](CPersistentStore& s) { s << static_cast<uint32_t>(0x7fffffff); }},
        {"negative count", [](CPersistentStore& s) { s << static_cast<uint32_t>(0xfffffff0u); }},
        {"palette count",
         [](CPersistentStore& s) { s << static_cast<uint32_t>(0) << static_cast<uint32_t>(1000); }},
        {"a palette where a colour belongs",
         [this](CPersistentStore& s) {
             s << static_cast<uint32_t>(1) << UT_String("Base") << false;
             s.StoreObject(base);
         }},
        {"a colour where a palette belongs",
         [colour](CPersistentStore& s) {
             s << static_cast<uint32_t>(0) << static_cast<uint32_t>(1);
             s.StoreObject(colour);
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        MemStore bad;
        bad.store->SetColorContext(list, scene);
        d.write(*bad.store);
        CPersistentStore& r = bad.Reader();
        r.SetColorContext(list, scene);
        CM_RecoverColors victim;
        // Load is called directly because the bodies hold no object header. After the throw no
        // partly filled vector may be visible.
        EXPECT_THROW(victim.Load(r), DB_Exception);
        EXPECT_EQ(victim.GetRecords(), nullptr);
    }
}

TEST_F(RecoverColors, RandomRecordsEndCleanly)
{
    // Any store may name the type: random bodies give a record or DB_Exception.
    std::mt19937 rng(123);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 96);
    for (int round = 0; round < 2000; ++round) {
        std::vector<unsigned char> bytes(length(rng));
        // About 200 of 256 bytes are cut down to 0 to 3. Fully random counts would nearly all be
        // too large and end the load at once; small ones let it get to the later fields.
        for (auto& b : bytes)
            b = static_cast<unsigned char>(byte(rng) < 200 ? byte(rng) % 4 : byte(rng));
        MemStore mem;
        PutBytes(mem.file, bytes);
        CPersistentStore& in = mem.Reader();
        in.SetColorContext(list, scene);
        CM_RecoverColors loaded;
        // Only DB_Exception is caught, so any other exception fails the test.
        try {
            loaded.Load(in);
            ASSERT_NE(loaded.GetRecords(), nullptr);
            for (const CM_ColorRecoveryInfo& r : *loaded.GetRecords())
                EXPECT_NE(r.m_color, nullptr);
        } catch (const DB_Exception&) {
            EXPECT_EQ(loaded.GetRecords(), nullptr);
        }
    }
}

TEST_F(RecoverColors, OddRecordsNeverDuplicateOrThrow)
{
    // A scene the list was not told of still finds a present colour.
    const CM_ColorId_t present = IdAt(base, 0);
    // An unchanged size shows that no second entry was added for the id.
    const size_t size = base->Size();
    CM_ColorRecoveryMap records;
    records[present] = CM_ColorRecoveryInfo(base, Plain(Style(0), "X", CM_Rgba(1, 1, 1, 255), present.Value(), true),
                                            Style(0));
    CM_RecoverPalette(list, records, 999);
    EXPECT_EQ(base->Size(), size);
    EXPECT_EQ(undo()->GetUndoCount(), 0u);

    // A record whose colour lacks the recorded style keeps its own version.
    const CM_StyleId elsewhere;
    // Another new style id, so neither the recorded style nor the palette's own matches the
    // colour's single version.
    CM_Color* c = Plain(CM_StyleId(), "Odd", CM_Rgba(7, 7, 7, 255));
    const CM_ColorId_t id = c->GetColorId();
    records.clear();
    records[id] = CM_ColorRecoveryInfo(UT_String("Base"), false, c, elsewhere, UT_String());
    CM_RecoverPalette(list, records, scene);
    ASSERT_NE(base->GetColor(id), nullptr);
    EXPECT_EQ(Value(base->GetColor(id), base->GetCurrentStyleId()), CM_Rgba(7, 7, 7, 255));
    EXPECT_EQ(undo()->GetUndoCount(), 1u);
}
