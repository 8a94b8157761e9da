// Palettes, the palette list, colour look-ups per scene and their records.
#include "ColourTestSupport.h"

#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"

#include <gtest/gtest.h>

namespace {

// The list answers an id it doesn't know with this same opaque red, so a missed look-up and a
// colour painted kRed have equal values. Where the difference matters, the tests compare the
// colour object or its name instead.
const CM_Rgba kRed(255, 0, 0, 255);
const CM_Rgba kBlue(0, 0, 255, 255);

// Makes a solid colour with one stop at position 0.0 in the palette's current style and hands it
// to the palette. If the palette already has more styles, AddColor gives the colour a version for
// those too, which ColourEditing checks. The returned pointer is for inspection and is not deleted
// by the caller.
CM_Color* Plain(CM_Palette* p, const char* name, const CM_Rgba& value)
{
    const CM_StyleId s = p->GetCurrentStyleId();
    // An id argument of 0 with false leaves the colour with an id of its own. The duplicate in
    // LookUpOrderAndSceneStyles passes an existing id's value and true to share that id.
    auto* c = new CM_Color(s, UT_String(name), CM_Color::Solid, 0, false);
    c->AddColorMarker(s, CM_GradientData(0.0, value));
    p->AddColor(c);
    return c;
}

// Gives the list's stored record as bytes, which the tests use as a measure of equality: two lists
// that store the same bytes count as the same.
std::vector<unsigned char> StoreBytes(const CM_PaletteList& list, int version = 64, bool sibling = false)
{
    MemStore m(version);
    // Must come before Store, because the version and this flag together decide whether a palette
    // record carries its hidden flag.
    m.store->SetSiblingDocument(sibling);
    list.Store(*m.store);
    return m.Bytes();
}

// Keeps the kind of each notification in order of arrival, so a test can check both what was sent
// to this observer and what was left out.
struct Recorder : CM_PaletteListObserverInterface {
    void OnUpdatePaletteList(const CM_PaletteListData& d) override { kinds.push_back(d.m_kind); }
    std::vector<int> kinds;
};

} // namespace

TEST(PaletteList, FixedColoursAndUnknownIds)
{
    CM_PaletteList list;
    struct Case {
        CM_ColorId_t id;
        const char* name;
        CM_Rgba value;
    };
    // The last two rows are an empty id and an id that no palette holds. Both give the NoColor
    // entry, so a caller gets a colour to paint with instead of a null pointer.
    const Case cases[] = {{kCM_NoColorId, "NoColor", kRed},
                          {kCM_EraserColorId, "EraserColor", CM_Rgba(255, 255, 255, 255)},
                          {kCM_DefaultColorId, "DefaultColor", CM_Rgba(178, 24, 17, 255)},
                          {CM_ColorId_t(), "NoColor", kRed},
                          {CM_ColorId_t(3), "NoColor", kRed}};
    // No scene has been added to this list, so the fixed colours must come back the same for a
    // usual scene id, a higher one and a negative one.
    for (AS_DopeSheetId scene : {0, 5, -1})
        for (const Case& k : cases) {
            const CM_StylizedColor sc = list.GetColor(scene, k.id);
            ASSERT_NE(sc.m_color, nullptr);
            EXPECT_EQ(sc.m_color->GetName(), UT_String(k.name));
            EXPECT_EQ(sc.m_style, list.GetBaseStyleId());
            auto* c = dynamic_cast<CM_Color*>(sc.m_color);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->Size(sc.m_style), 2);
            // Position 0.7 lies between the colour's two stops. A fixed colour must give its value
            // there too, not just at a stop.
            EXPECT_EQ(c->GetColor(sc.m_style, 0.7), k.value);
        }
    // The real colour is never a fixed one.
    EXPECT_EQ(list.GetRealColor(0, kCM_DefaultColorId).m_color, nullptr);
    EXPECT_TRUE(list.GetRecoveryFlag());
    EXPECT_FALSE(list.GetAutomaticColorUpdate());
    // The setter returns the value it replaces: the flag starts false, so setting true returns
    // false, and setting false afterwards returns true.
    EXPECT_FALSE(list.SetAutomaticColorUpdate(true));
    EXPECT_TRUE(list.SetAutomaticColorUpdate(false));
}

TEST(PaletteList, LookUpOrderAndSceneStyles)
{
    CM_PaletteList list;
    // The scene exists before the palettes, so both are entered in it with the style they have
    // when they are created.
    list.AddNewScene(1);
    CM_Palette* a = list.CreateNewPalette(UT_String("A"), UT_String("a1"));
    CM_Palette* b = list.CreateNewPalette(UT_String("B"), UT_String("b1"));
    CM_Color* ca = Plain(a, "x", kRed);
    // The same id in a later palette loses.
    auto* cb = new CM_Color(b->GetCurrentStyleId(), UT_String("dup"), CM_Color::Solid, ca->GetColorId().Value(), true);
    b->AddColor(cb);
    EXPECT_EQ(list.GetColor(1, ca->GetColorId()).m_color, ca);
    EXPECT_EQ(list.GetPaletteForColor(ca->GetColorId()), a);
    CM_Palette* where = nullptr;
    // The 7 is a value the search can't give here, so the 0 checked below proves that WhereIsColor
    // wrote the index.
    int index = 7;
    EXPECT_TRUE(list.WhereIsColor(ca->GetColorId(), where, index));
    EXPECT_EQ(where, a);
    EXPECT_EQ(index, 0);
    // A miss also writes both outputs, to null and -1. A caller that reuses its variables doesn't
    // keep the palette of an earlier hit.
    EXPECT_FALSE(list.WhereIsColor(CM_ColorId_t(), where, index));
    EXPECT_EQ(where, nullptr);
    EXPECT_EQ(index, -1);

    // Scene 1 shows a's first style; a second style made current later does
    // not change what the scene shows.
    const CM_StyleId first = a->GetCurrentStyleId();
    // Clone makes the new style the current one, which is why the first style's id had to be read
    // before this call.
    a->Clone(UT_String("a2"));
    const CM_StyleId second = a->GetCurrentStyleId();
    EXPECT_NE(first, second);
    EXPECT_EQ(list.GetColor(1, ca->GetColorId()).m_style, first);
    // A scene added now shows the first style too.
    list.AddNewScene(2);
    EXPECT_EQ(list.GetPaletteStyleFor(2, a->GetPaletteId()), first);
    // The choice belongs to one scene: scene 2 turns to the second style, while scene 1 was seen
    // above to stay on the first.
    list.SetPaletteStyleFor(2, a->GetPaletteId(), second);
    EXPECT_EQ(list.GetColor(2, ca->GetColorId()).m_style, second);
    // A scene the list was never told of: the palette's current style.
    a->SetCurrentType(0);
    // Scene 99 has no entry, so its answer follows the palette: the first style while type 0 is
    // current, the second once type 1 is. Scenes with an entry don't follow such a change.
    EXPECT_EQ(list.GetColor(99, ca->GetColorId()).m_style, first);
    a->SetCurrentType(1);
    EXPECT_EQ(list.GetColor(99, ca->GetColorId()).m_style, second);

    // A palette added later gets its current style in every scene.
    CM_Palette* c = list.CreateNewPalette(UT_String("C"), UT_String("c1"));
    EXPECT_EQ(list.GetPaletteStyleFor(1, c->GetPaletteId()), c->GetCurrentStyleId());
    EXPECT_EQ(list.GetPaletteStyleFor(2, c->GetPaletteId()), c->GetCurrentStyleId());

    // Changing scene makes each palette show that scene's style.
    list.OnSceneNotification(CM_PaletteList::CurrentSceneChanged, 1);
    EXPECT_EQ(a->GetCurrentStyleId(), first);
    list.OnSceneNotification(CM_PaletteList::CurrentSceneChanged, 2);
    EXPECT_EQ(a->GetCurrentStyleId(), second);

    // A removed scene parks its choices and gets them back.
    list.OnSceneNotification(CM_PaletteList::SceneRemoving, 2);
    EXPECT_EQ(list.GetSceneStyles().count(2), 0u);
    // GetRealColor still answers for the parked scene 2, with the style it had chosen. Scene 3 is
    // neither present nor parked and gets no colour, unlike GetColor, which falls back to the
    // palette's current style.
    EXPECT_EQ(list.GetRealColor(2, ca->GetColorId()).m_style, second);
    EXPECT_EQ(list.GetRealColor(2, ca->GetColorId()).m_color, ca);
    EXPECT_EQ(list.GetRealColor(3, ca->GetColorId()).m_color, nullptr);
    list.OnSceneNotification(CM_PaletteList::SceneAdded, 2);
    EXPECT_EQ(list.GetPaletteStyleFor(2, a->GetPaletteId()), second);
    // Adding the scene again moves its choices back instead of copying them, so nothing stays
    // parked.
    EXPECT_TRUE(list.GetRemovedSceneStyles().empty());
    list.OnSceneNotification(8, 3); // other kinds are ignored
    EXPECT_EQ(list.GetSceneStyles().count(3), 0u);
}

// Removing a style has to keep three things in step: the palette's list of styles with its current
// index, the versions held by the colours, and the style each scene has chosen.
TEST(PaletteList, RemovingTheCurrentStyle)
{
    CM_PaletteList list;
    list.AddNewScene(0);
    CM_Palette* p = list.CreateNewPalette(UT_String("P"), UT_String("A"));
    Plain(p, "x", kRed);
    p->Clone(UT_String("B"));
    p->Clone(UT_String("C"));
    const CM_StyleId c = p->GetCurrentStyleId();
    // Gives scene 0 the style about to be removed, so that a choice pointing at a lost style has
    // to be replaced.
    list.SetPaletteStyleFor(0, p->GetPaletteId(), c);
    // A colour holding only C's version keeps it.
    auto* onlyC = new CM_Color(c, UT_String("onlyC"), CM_Color::Solid, 0, false);
    onlyC->AddColorMarker(c, CM_GradientData(0.0, kBlue));
    p->AddColor(onlyC);
    // AddColor completes a colour with a version per palette style, so the other versions can be
    // stripped only after it. Done earlier, the colour would gain A and B again and no longer be
    // the special case.
    onlyC->RemoveValuesExcept(c);
    list.RemovePaletteClone(p, c);
    ASSERT_EQ(p->GetNumberOfStyles(), 2u);
    EXPECT_EQ(p->GetStyles()[0].m_name, UT_String("A"));
    EXPECT_EQ(p->GetStyles()[0].m_index, 0u);
    EXPECT_EQ(p->GetStyles()[1].m_name, UT_String("B"));
    EXPECT_EQ(p->GetStyles()[1].m_index, 1u);
    // The styles were A, B and C at indexes 0, 1 and 2, with C current. Removing C leaves two, and
    // the current index drops from 2 to 1, which is B.
    EXPECT_EQ(p->GetCurrentType(), 1u);
    EXPECT_TRUE(onlyC->HasStyle(c));
    // The ordinary colour still has versions for A and B, so its version for C goes. The colour
    // above would have been left with none and keeps its one.
    EXPECT_FALSE(dynamic_cast<CM_Color*>(p->GetColors()[0])->HasStyle(c));
    // The scene that showed C now shows the palette's current style.
    EXPECT_EQ(list.GetPaletteStyleFor(0, p->GetPaletteId()), p->GetCurrentStyleId());
    EXPECT_TRUE(p->DoesStyleExist(UT_String("B")));
    EXPECT_FALSE(p->DoesStyleExist(UT_String("C")));
    EXPECT_EQ(p->GetStyleNdx(CM_StyleId()), 1u); // unknown: the current index
}

TEST(PaletteList, DefaultPaletteHas120NamedColours)
{
    // The project is declared outside the inner block so that it outlives the lists. The observer
    // count can then be read once more after they are destroyed.
    FakeProject project;
    {
        CM_PaletteList list(false);
        EXPECT_FALSE(list.IsUndoableRecovery());
        CM_Palette* p = list.CreateDefaultPalette();
        // The list was built with false, and creating the default palette is what turns undoable
        // recovery on.
        EXPECT_TRUE(list.IsUndoableRecovery());
        ASSERT_EQ(project.proxy.GetObserverCount(), 1u);
        EXPECT_EQ(p->GetName(), UT_String("Default"));
        EXPECT_EQ(p->GetStyles()[0].m_name, UT_String("Default"));
        ASSERT_EQ(p->Size(), 120u);
        const CM_StyleId s = p->GetCurrentStyleId();
        struct Case {
            int n;
            unsigned int rgb;
        };
        for (const Case& k : {Case{1, 0x000000}, Case{5, 0xF3D4B5}, Case{13, 0x212121}, Case{64, 0x00AEEF},
                              Case{100, 0xEC008C}, Case{120, 0x603913}}) {
            // Colour numbers start at 1 and positions at 0, so Colour 64 is read from position 63.
            auto* c = dynamic_cast<CM_Color*>(p->GetColors()[k.n - 1]);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->GetName(), UT_FormatMessage("Colour %d", k.n));
            // Splits the packed number into its channels: 0xF3D4B5 gives red 243, green 212 and
            // blue 181. Alpha is not part of the table and is expected to be 255.
            EXPECT_EQ(c->GetColor(s), CM_Rgba((k.rgb >> 16) & 0xFF, (k.rgb >> 8) & 0xFF, k.rgb & 0xFF, 255));
            EXPECT_EQ(c->Size(s), 2);
        }
        // Again: the same palette, the 120 colours once more.
        EXPECT_EQ(list.CreateDefaultPalette(), p);
        // A second call appends to the existing palette. Position 120 then starts the second
        // batch, whose names repeat from Colour 1, so colour names need not be unique within a
        // palette. Nor does the call register the list with the project a second time.
        ASSERT_EQ(p->Size(), 240u);
        EXPECT_EQ(p->GetColors()[120]->GetName(), UT_String("Colour 1"));
        EXPECT_EQ(list.GetNumberOfPalettes(), 1u);
        EXPECT_EQ(project.proxy.GetObserverCount(), 1u);

        CM_PaletteList templ;
        CM_Palette* t = templ.CreateTemplateDefaultPalette();
        ASSERT_EQ(t->Size(), 1u);
        EXPECT_EQ(dynamic_cast<CM_Color*>(t->GetColors()[0])->GetColor(t->GetCurrentStyleId()), CM_Rgba(0, 0, 0, 255));
        CM_PaletteList added;
        EXPECT_EQ(added.AddDefaultColor()->Size(), 120u);
    }
    // With the lists gone, no observer may remain, or the project would notify a destroyed object.
    EXPECT_EQ(project.proxy.GetObserverCount(), 0u);
}

TEST(PaletteList, UniqueNames)
{
    CM_PaletteList list;
    // These names take up the first choices, so that the cases below have to count past them.
    for (const char* n : {"Default", "Default 2", "Element x", "1", "2", "Tone 0"})
        list.CreateNewPalette(UT_String(n), UT_String("s"));
    struct Case {
        const char* in;
        const char* out;
    };
    // A trailing counter is raised rather than extended: Default 2 becomes Default 3, not Default
    // 2 2. A name that is just a number counts on as well: 1 gives 3 because 2 is taken. The 0 in
    // Tone 0 is not treated as a counter, so a 2 is appended. A free name comes back unchanged.
    const Case cases[] = {{"Default", "Default 3"}, {"Default 2", "Default 3"}, {"Element x", "Element x 2"},
                          {"1", "3"},               {"Tone 0", "Tone 0 2"},    {"Fresh", "Fresh"}};
    for (const Case& k : cases)
        EXPECT_EQ(list.GetUniqueName(UT_String(k.in)), UT_String(k.out)) << k.in;
    // A copy takes a unique name, new ids, and no corrected colours.
    CM_Palette* d = list.GetPaletteByName(UT_String("Default"));
    CM_Color* red = Plain(d, "red", kRed);
    // A corrected colour refers to its original by id. The copy gives its colours new ids and
    // leaves this one out, so it holds two of the three colours.
    d->AddColor(new CM_CorrectedColor(1, 1, 1, 0.5, d->GetCurrentStyleId(), &list, red->GetColorId()));
    d->AddColor(new CM_Texture(d->GetCurrentStyleId(), UT_String("tex"), CM_TextureImage::Placeholder(), true));
    CM_Palette* copy = list.CreateCopy(*d);
    EXPECT_EQ(copy->GetName(), UT_String("Default 3"));
    EXPECT_NE(copy->GetPaletteId(), d->GetPaletteId());
    ASSERT_EQ(copy->Size(), 2u);
    EXPECT_NE(copy->GetColors()[0]->GetColorId(), red->GetColorId());
    EXPECT_EQ(copy->GetColors()[0]->GetName(), UT_String("red"));
    // Palette and colour ids are new in the copy but the style ids are kept, so a style id alone
    // does not tell which palette is meant.
    EXPECT_EQ(copy->GetStyles()[0].m_styleId, d->GetStyles()[0].m_styleId);
    // The texture sits at position 2 in the source but at 1 in the copy, because the corrected
    // colour between it and the red was dropped.
    auto* t0 = dynamic_cast<CM_Texture*>(d->GetColors()[2]);
    auto* t1 = dynamic_cast<CM_Texture*>(copy->GetColors()[1]);
    ASSERT_NE(t1, nullptr);
    const CM_StyleId s = d->GetCurrentStyleId();
    // Both textures point at the same image data, so copying a palette does not duplicate its
    // images. The tiling flag comes across as well.
    EXPECT_EQ(t0->GetVersion(s).GetShared(), t1->GetVersion(s).GetShared());
    EXPECT_TRUE(t1->IsTile(s));
}

TEST(PaletteList, ColourEditing)
{
    CM_PaletteList list;
    list.AddNewScene(0);
    EXPECT_TRUE(list.GetOrAddColor(0, kRed).empty()); // no palette: nothing to add to
    CM_Palette* p = list.CreateNewPalette(UT_String("P"), UT_String("A"));
    // The second style is made before the colours, so they must be given versions for both.
    p->Clone(UT_String("B"));
    CM_Color* r1 = Plain(p, "r1", kRed);
    CM_Color* b = Plain(p, "b", kBlue);
    CM_Color* r2 = Plain(p, "r2", kRed);
    EXPECT_EQ(r1->GetVersions().size(), 2u);
    // The result holds every colour with the wanted value, in palette order. The blue between the
    // two reds is passed over.
    const std::vector<CM_ColorId_t> reds = list.GetOrAddColor(0, kRed);
    EXPECT_EQ(reds, (std::vector<CM_ColorId_t>{r1->GetColorId(), r2->GetColorId()}));
    // No colour matches green, so one named Auto is added and its id is the single result.
    const std::vector<CM_ColorId_t> green = list.GetOrAddColor(0, CM_Rgba(0, 255, 0, 255));
    ASSERT_EQ(green.size(), 1u);
    CM_BaseColorObj* autoColor = p->GetColor(green[0]);
    ASSERT_NE(autoColor, nullptr);
    EXPECT_EQ(autoColor->GetName(), UT_String("Auto"));
    // Given a version for each of the palette's styles, and no other.
    auto* ac = dynamic_cast<CM_Color*>(autoColor);
    EXPECT_EQ(ac->GetVersions().size(), 2u);
    EXPECT_TRUE(ac->HasStyle(p->GetStyleFromNdx(0)));
    EXPECT_TRUE(ac->HasStyle(p->GetStyleFromNdx(1)));
    EXPECT_FALSE(ac->HasStyle(list.GetBaseStyleId()));

    // Dropped puts the first colour in front of the second: r1, b, r2, Auto becomes r2, r1, b,
    // Auto. With an empty target id, as in the next call, the colour goes to the end.
    p->Dropped(r2->GetColorId(), r1->GetColorId());
    EXPECT_EQ(p->GetColors()[0], r2);
    p->Dropped(r2->GetColorId(), CM_ColorId_t());
    EXPECT_EQ(p->GetColors().back(), r2);
    // The id is read before the removal so that the look-up afterwards doesn't need the colour
    // object.
    const CM_ColorId_t bId = b->GetColorId();
    p->RemoveColor(bId);
    EXPECT_EQ(p->GetColor(bId), nullptr);
    EXPECT_EQ(p->Size(), 3u);
    EXPECT_EQ(p->Find(CM_ColorId_t()), p->end());
}

TEST(PaletteList, VisibilityAndInsert)
{
    CM_PaletteList list;
    CM_Palette* a = list.CreateNewPalette(UT_String("A"), UT_String("s"));
    CM_Palette* b = list.CreateNewPalette(UT_String("B"), UT_String("s"));
    CM_Palette* c = list.CreateNewPalette(UT_String("C"), UT_String("s"));
    b->SetHidden(true);
    c->SetHidden(true);
    EXPECT_EQ(list.GetNumberOfVisiblePalettes(), 1u);
    EXPECT_EQ(list.GetNextVisiblePalette(0), a);
    // The search wraps round the end of the list: B at 1 and C at 2 are hidden, so it comes back
    // to A at 0. With no visible palette it stops and gives null.
    EXPECT_EQ(list.GetNextVisiblePalette(1), a);
    EXPECT_EQ(list.GetNextVisiblePalette(2), a);
    a->SetHidden(true);
    EXPECT_EQ(list.GetNextVisiblePalette(1), nullptr);
    c->SetHidden(false);
    EXPECT_EQ(list.GetNextVisiblePalette(0), c);
    // A palette already in the list is refused, which keeps it from being listed twice.
    EXPECT_FALSE(list.Insert(b, 0));
    auto* d = new CM_Palette(UT_String("D"), UT_String("s"));
    EXPECT_TRUE(list.Insert(d, 1));
    // The unsigned argument selects look-up by position, while an id argument selects look-up by
    // palette id. A position past the end gives null.
    EXPECT_EQ(list.GetPalette(1u), d);
    EXPECT_EQ(list.GetPalette(d->GetPaletteId()), d);
    EXPECT_EQ(list.GetPalette(9u), nullptr);
    list.RemovePalette(d->GetPaletteId());
    EXPECT_EQ(list.GetNumberOfPalettes(), 3u);
}

TEST(PaletteList, FollowsTheDocumentChannel)
{
    FakeProject project;
    MemStore m;
    {
        CM_PaletteList written;
        written.CreateNewPalette(UT_String("P"), UT_String("A"));
        written.Store(*m.store);
    }
    CM_PaletteList list;
    list.Load(m.Reader()); // a list read registers itself
    ASSERT_EQ(project.proxy.GetObserverCount(), 1u);
    CM_Palette* p = list.GetPalette(0u);
    const CM_StyleId a = p->GetCurrentStyleId();
    // The clone is now current, yet scene 7, added next, must still start on the first style.
    p->Clone(UT_String("B"));
    const CM_StyleId b = p->GetCurrentStyleId();
    project.Notify(AS_DopeSheetUpdateData::SceneAdded, 7);
    EXPECT_EQ(list.GetPaletteStyleFor(7, p->GetPaletteId()), a);
    list.SetPaletteStyleFor(7, p->GetPaletteId(), b);
    project.Notify(AS_DopeSheetUpdateData::SceneAdded, 8);
    // Puts the palette on the first style, so that finding the second one below can only come from
    // the scene change.
    p->SetCurrentType(0);
    project.Notify(AS_DopeSheetUpdateData::CurrentSceneChanged, 7);
    EXPECT_EQ(p->GetCurrentStyleId(), b);
    project.Notify(AS_DopeSheetUpdateData::SceneRemoving, 7);
    EXPECT_EQ(list.GetSceneStyles().count(7), 0u);
    project.Notify(AS_DopeSheetUpdateData::SceneRenamed, 9); // ignored
    EXPECT_EQ(list.GetSceneStyles().count(9), 0u);
    project.Notify(AS_DopeSheetUpdateData::SceneAdded, 7);
    EXPECT_EQ(list.GetPaletteStyleFor(7, p->GetPaletteId()), b);
}

TEST(PaletteList, PaletteChannelSkipsTheSender)
{
    CM_PaletteList list;
    Recorder one, two;
    list.AddObserver(&one);
    list.AddObserver(&two);
    const CM_ColorId_t palette;
    // The first argument names the sender, which is skipped. So this message, kind 8, reaches just
    // the second observer, while a null sender in the next call lets kind 14 reach both.
    list.UpdateAllObserver(&one, CM_PaletteListData(CM_PaletteListData::PaletteAdded, palette));
    list.UpdateAllObserver(nullptr, CM_PaletteListData(CM_PaletteListData::PaletteTinted, palette));
    EXPECT_EQ(one.kinds, std::vector<int>({14}));
    EXPECT_EQ(two.kinds, std::vector<int>({8, 14}));
    list.RemoveObserver(&two);
    list.UpdateAllObserver(nullptr, CM_PaletteListData(CM_PaletteListData::ColorAdded, palette));
    EXPECT_EQ(two.kinds.size(), 2u);
    // The colour-editor channel.
    struct Editor : CM_ColorEditorObserverInterface {
        void OnUpdateColorEditor(const CM_ColorUpdateData& d) override { seen.push_back(d.m_colorId); }
        std::vector<CM_ColorId_t> seen;
    } editor;
    CM_GlobalColorEditorObservable.AddObserver(&editor);
    CM_ColorUpdateData edit;
    CM_GlobalColorEditorObservable.UpdateAllObserver(nullptr, edit);
    // The observable is global and outlives this local editor, so the editor has to be taken off
    // before its scope ends.
    CM_GlobalColorEditorObservable.RemoveObserver(&editor);
    EXPECT_EQ(editor.seen, std::vector<CM_ColorId_t>({edit.m_colorId}));
    const CM_PaletteListData d(CM_PaletteListData::ColorEdited, palette);
    EXPECT_EQ(d.m_firstId, palette);
    EXPECT_EQ(d.m_position, 0);
}

// Fills a list with the cases that are easy to lose in a record: two scenes with different
// choices, a hidden palette, a gradient, a corrected colour and a texture. It is then stored, read
// and stored again.
TEST(PaletteList, RecordRoundTripIsByteIdentical)
{
    CM_PaletteList list;
    list.AddNewScene(0);
    list.AddNewScene(4);
    CM_Palette* a = list.CreateDefaultPalette();
    a->Clone(UT_String("Night"));
    CM_Palette* b = list.CreateNewPalette(UT_String("Hidden"), UT_String("One"));
    b->SetHidden(true);
    CM_Color* g = Plain(b, "grad", kRed);
    g->ChangeColorType(CM_Color::RadialGradient);
    g->AddColorMarker(b->GetCurrentStyleId(), CM_GradientData(0.5, kBlue));
    b->AddColor(new CM_CorrectedColor(1, 1, 1, 0.5, b->GetCurrentStyleId(), &list, g->GetColorId()));
    b->AddColor(new CM_Texture(b->GetCurrentStyleId(), UT_String("tex"), CM_TextureImage::Placeholder(), false));
    list.SetPaletteStyleFor(4, a->GetPaletteId(), a->GetStyleFromNdx(1));

    const std::vector<unsigned char> bytes = StoreBytes(list);
    MemStore m;
    PutBytes(m.file, bytes);
    CM_PaletteList back;
    back.Load(m.Reader());
    // Equal bytes alone would not show that the reader took the whole record, so the file must
    // also be used up.
    EXPECT_EQ(m.file.Remaining(), 0u);
    EXPECT_EQ(m.reader->GetPalettes(), &back);
    EXPECT_EQ(StoreBytes(back), bytes);
    ASSERT_EQ(back.GetNumberOfPalettes(), 2u);
    EXPECT_TRUE(back.GetPalette(1u)->IsHidden());
    EXPECT_EQ(back.GetPaletteStyleFor(4, a->GetPaletteId()), a->GetStyleFromNdx(1));
    // The corrected colour found its list through the store.
    auto* cc = dynamic_cast<CM_CorrectedColor*>(back.GetPalette(1u)->GetColors()[1]);
    ASSERT_NE(cc, nullptr);
    // The original list is still alive here, so this tells a link to the list just read from one
    // to the list that was stored.
    EXPECT_EQ(cc->GetPaletteList(), &back);
    // The factors 1, 1, 1 and 0.5 leave red as it is and halve the alpha: 255 * 0.5 is 127.5,
    // which comes out as 127.
    EXPECT_EQ(cc->GetColor(back.GetPalette(1u)->GetCurrentStyleId()), CM_Rgba(255, 0, 0, 127));
    EXPECT_EQ(back.GetColor(4, g->GetColorId()).m_color->GetName(), UT_String("grad"));
}

TEST(PaletteList, HiddenFlagByVersionAndProduct)
{
    CM_PaletteList list;
    CM_Palette* p = list.CreateNewPalette(UT_String("P"), UT_String("s"));
    p->SetHidden(true);
    Plain(p, "c", kRed);
    struct Case {
        int version;
        bool sibling;
        bool hasFlag;
    };
    // The hidden flag is in the record from version 58 on, but for the sibling document from 59
    // on. The four cases stand on either side of both limits.
    for (const Case& k : {Case{57, false, false}, Case{58, true, false}, Case{58, false, true}, Case{59, true, true}}) {
        SCOPED_TRACE(k.version * 10 + k.sibling);
        const std::vector<unsigned char> bytes = StoreBytes(list, k.version, k.sibling);
        const std::vector<unsigned char> current = StoreBytes(list, 64);
        // There is one palette and its flag takes one byte, so a record without it is shorter by
        // exactly one.
        EXPECT_EQ(bytes.size() + (k.hasFlag ? 0 : 1), current.size());
        MemStore m;
        PutBytes(m.file, bytes);
        CPersistentStore& r = m.Reader(k.version);
        // The reader must be told of the sibling document as the writer was. Otherwise it would
        // look for the flag where none was written, or miss one that was.
        r.SetSiblingDocument(k.sibling);
        CM_PaletteList back;
        back.Load(r);
        EXPECT_EQ(m.file.Remaining(), 0u);
        EXPECT_EQ(back.GetPalette(0u)->IsHidden(), k.hasFlag);
    }
}

TEST(PaletteList, Version54FileMovesVersionsToStyleIds)
{
    // Two styles (the second current), one colour with a version per style index.
    MemStore m(54);
    CPersistentStore& w = *m.store;
    w << 1;                                         // one palette
    w << UT_String("Old") << CM_ColorId_t::FromInt64(500) << 1u; // current style 1
    // A version 54 style is an index and a name with no style id, so the reader has to make the
    // ids itself.
    w << 2u << 0u << UT_String("Day") << 1u << UT_String("Night");
    w << 1u;                                        // one colour
    w << static_cast<unsigned short>(121) << 0 << 1 << 2u; // CM_Color, Solid, legacy index 1, 2 lists
    // The stop lists stand in style index order, each with its count in front: red belongs to Day
    // and blue to Night.
    w << 1u << CM_GradientData(0.0, kRed);
    w << 1u << CM_GradientData(0.0, kBlue);
    w << UT_String("c") << CM_ColorId_t::FromInt64(600);
    CM_PaletteList list;
    list.Load(m.Reader(54));
    EXPECT_EQ(m.file.Remaining(), 0u);
    CM_Palette* p = list.GetPalette(0u);
    ASSERT_NE(p, nullptr);
    const CM_StyleId day = p->GetStyleFromNdx(0), night = p->GetStyleFromNdx(1);
    // The new ids must not be the old indexes in disguise. Such ids would repeat in every palette
    // read from an old file.
    EXPECT_NE(day, CM_StyleId(0));
    EXPECT_NE(night, CM_StyleId(1));
    auto* c = dynamic_cast<CM_Color*>(p->GetColor(CM_ColorId_t::FromInt64(600)));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetVersions().size(), 2u);
    EXPECT_EQ(c->GetColor(day), kRed);
    EXPECT_EQ(c->GetColor(night), kBlue);
    // Every scene shows the style that was current in the file.
    EXPECT_EQ(list.GetLegacyStyles().size(), 1u);
    // The file names no scenes, so the list holds the current style back until it is told which
    // scenes exist. This call hands it to scenes 0 and 1 and empties the store of pending styles.
    list.CheckIntegrity({0, 1});
    EXPECT_TRUE(list.GetLegacyStyles().empty());
    EXPECT_EQ(list.GetPaletteStyleFor(0, p->GetPaletteId()), night);
    EXPECT_EQ(list.GetPaletteStyleFor(1, p->GetPaletteId()), night);
}

TEST(PaletteList, CheckIntegrityCompletesScenes)
{
    CM_PaletteList list;
    CM_Palette* a = list.CreateNewPalette(UT_String("A"), UT_String("s"));
    list.AddNewScene(0);
    list.SetPaletteStyleFor(5, CM_ColorId_t(), CM_StyleId()); // scene 5 lacks palette A
    // Scene 2 is unknown to the list and gets added. Scene 5 is not among the ids passed but is
    // kept and completed, so three scenes remain.
    list.CheckIntegrity({0, 2});
    EXPECT_EQ(list.GetSceneStyles().size(), 3u);
    for (AS_DopeSheetId scene : {0, 2, 5})
        EXPECT_EQ(list.GetSceneStyles().at(scene).count(a->GetPaletteId()), 1u) << scene;
}

TEST(PaletteList, NonColourObjectsAndDamageRaise)
{
    // A palette record whose colour list holds a palette.
    CM_Palette inner(UT_String("inner"), UT_String("s"));
    MemStore m;
    CPersistentStore& w = *m.store;
    w << UT_String("P") << CM_ColorId_t() << 0u << 1u << 0u << UT_String("s") << CM_StyleId() << false;
    w << 1u;
    ASSERT_TRUE(w.StoreObject(&inner));
    CM_Palette p;
    EXPECT_THROW(p.Load(m.Reader()), DB_Exception);
    // A failed read leaves the palette without colours instead of half filled.
    EXPECT_EQ(p.Size(), 0u);

    // Palettes nested in colour lists many thousands deep: refused at the
    // first foreign type id, never followed down.
    MemStore deep;
    for (int level = 0; level < 50000; ++level) {
        *deep.store << static_cast<unsigned short>(122) << UT_String("P") << CM_ColorId_t() << 0u << 1u << 0u
                    << UT_String("s") << CM_StyleId() << false << 1u;
    }
    CPersistentStore& dr = deep.Reader();
    unsigned short tag = 0;
    // The type id is taken off here because Load starts at the palette's name, after the id.
    dr >> tag;
    CM_Palette outer;
    EXPECT_THROW(outer.Load(dr), DB_Exception);

    // Current style past the styles, no styles, huge counts, truncation.
    struct Case {
        unsigned int current, styles;
    };
    // In the first case the current index is 1 but the single style has index 0. In the second
    // there is no style that could be current.
    for (const Case& k : {Case{1, 1}, Case{0, 0}}) {
        MemStore d;
        *d.store << UT_String("P") << CM_ColorId_t() << k.current << k.styles;
        for (unsigned int i = 0; i < k.styles; ++i)
            *d.store << i << UT_String("s") << CM_StyleId();
        *d.store << false << 0u;
        CM_Palette q;
        EXPECT_THROW(q.Load(d.Reader()), DB_Exception);
    }
    CM_PaletteList list;
    CM_Palette* good = list.CreateDefaultPalette();
    good->Clone(UT_String("2"));
    list.AddNewScene(0);
    const std::vector<unsigned char> bytes = StoreBytes(list);
    // Cuts the record at every 97th byte, starting with nothing at all. The loop ends below the
    // full size, so the complete record is not among the cuts and each one must raise.
    for (size_t n = 0; n < bytes.size(); n += 97) {
        MemStore t;
        PutBytes(t.file, std::vector<unsigned char>(bytes.begin(), bytes.begin() + n));
        CM_PaletteList back;
        EXPECT_THROW(back.Load(t.Reader()), DB_Exception) << n;
    }
    MemStore huge;
    *huge.store << 0x7FFFFFFF;
    CM_PaletteList back;
    // The record claims 2147483647 palettes and then ends. Reading it must raise an exception
    // instead of trusting the count.
    EXPECT_THROW(back.Load(huge.Reader()), DB_Exception);
}
