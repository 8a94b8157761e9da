// The palette manager lent to importer plug-ins: what it finds, what it adds,
// and that undoing an import gives back the project's stored bytes (palettes
// included) of before, redoing those of after.
#include "ImportTestSupport.h"

#include "support/UndoRoundTrip.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using RGBA = SDK_RGBA_Base<unsigned char>;

// Keeps the kind and first id of each notification in arrival order, so a test can compare the
// whole sequence at once. A test clears `heard` just before the call it wants to observe.
struct PaletteListSpy : CM_PaletteListObserverInterface {
    std::vector<std::pair<int, CM_ColorId_t>> heard;
    void OnUpdatePaletteList(const CM_PaletteListData& data) override { heard.push_back({data.m_kind, data.m_firstId}); }
};

// Builds an SDK gradient from a list of stops. The stops must fit the arrays inside
// `SDK_Gradient`, since the loop writes by index without a bound.
SDK_Gradient gradient(int kind, std::vector<std::pair<float, RGBA>> stops)
{
    // Value-initialised, so entries past `count` start as zero and two gradients built here differ
    // only by their arguments.
    SDK_Gradient g{};
    g.kind = kind;
    g.count = static_cast<int32_t>(stops.size());
    for (size_t i = 0; i < stops.size(); ++i) {
        g.positions[i] = stops[i].first;
        g.colors[i] = stops[i].second;
    }
    return g;
}

class PaletteManager : public ::testing::Test, public ImportProject {
protected:
    PaletteManager()
    {
        // Takes the project's first palette if there is one and creates one otherwise, so the
        // tests can pass `existing` to the manager without checking it.
        existing = paletteList()->GetNumberOfPalettes() ? paletteList()->GetPalette(0u)
                                                        : paletteList()->CreateNewPalette(UT_String("Characters"),
                                                                                          UT_String("Default"));
        // A solid colour the project holds already, in the palette's current style.
        existing->AddColors({CM_Rgba(12, 34, 56, 255)});
        // The colour just added is the last one in the palette. Its address is kept because a
        // later case checks that a look-up returns this very object, not an equal one.
        knownColour = existing->GetColors().back();
        // Registered after the set-up changes, so the spy does not record them.
        paletteList()->AddObserver(&listSpy);
    }
    ~PaletteManager() override
    {
        // The list was given the address of a member of this fixture, so it has to let go of it
        // before the members are destroyed.
        paletteList()->RemoveObserver(&listSpy);
        // Ends a run that a test left open, for example by stopping at a failed ASSERT, while the
        // project base class still exists.
        palettes()->ResetUndoRedo();
    }
    // A handle is the palette's own address under the SDK's type, so comparing two handles
    // compares two palettes.
    SDK_Palette* handle(CM_Palette* p) const { return reinterpret_cast<SDK_Palette*>(p); }
    IM_PaletteManagerImpl& pm() const { return *palettes(); }

    // One import: the steps gathered under one mark, then undo and redo
    // compared by the stored bytes.
    void ImportRoundTrip(const std::function<void()>& run)
    {
        UndoRoundTrip trip(*project);
        // The snapshot is copied byte by byte from the `QByteArray` into the container type that
        // `UndoRoundTrip` works with.
        trip.SetStore([this] {
            const QByteArray b = StoredAll();
            return UndoRoundTrip::Bytes(b.begin(), b.end());
        });
        const UndoRoundTrip::Result r = trip.Run([&] {
            Undo().OpenUndoMark();
            run();
            // The reset has to come before the mark is closed: whatever it records for palettes
            // filled in this run must belong to the same undo as the rest of the import.
            pm().ResetUndoRedo();
            Undo().CloseUndoMark(UT_String("Import"));
        });
        // If nothing changed, undo and redo would compare equal without proving anything. This is
        // why cases that only look something up also add a colour.
        EXPECT_NE(r.done, r.before) << "the import changed the stored project";
    }

    // Borrowed from the project, like `knownColour`; the fixture deletes neither.
    CM_Palette* existing = nullptr;
    CM_BaseColorObj* knownColour = nullptr;
    PaletteListSpy listSpy;
};

TEST_F(PaletteManager, EdgeCases)
{
    const RGBA red{200, 10, 10, 255};
    const RGBA known{12, 34, 56, 255};
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // All cases run in turn on the same project, so each one measures sizes and counts relative to
    // values it reads at its own start.
    const std::vector<Case> cases = {
        {"the same colour twice is one colour",
         [&] {
             const size_t before = existing->Size();
             SDK_ColorID* a = pm().FindOrAddColor(handle(existing), red);
             // The second call must find what the first one added within the same run: same
             // handle, and the palette grows by one, not two.
             SDK_ColorID* b = pm().FindOrAddColor(handle(existing), red);
             EXPECT_EQ(a, b);
             EXPECT_EQ(existing->Size(), before + 1);
             auto* colour = dynamic_cast<CM_Color*>(IM_PaletteManagerImpl::ToColor(a));
             // A failed ASSERT leaves only this lambda. `ImportRoundTrip` still resets the manager
             // and closes the mark, so the next case starts with no mark open.
             ASSERT_NE(colour, nullptr);
             EXPECT_EQ(colour->GetColorType(), CM_Color::Solid);
             EXPECT_EQ(colour->GetColor(existing->GetCurrentStyleId()).Packed(), CM_Rgba(200, 10, 10, 255).Packed());
         }},
        {"a colour the palette holds is found, nothing added",
         [&] {
             const size_t before = existing->Size();
             // A look-up that finds its colour must not record an undo step, so the count is
             // compared as well as the palette size.
             const size_t steps = Undo().GetUndoCount();
             SDK_ColorID* found = pm().FindOrAddColor(handle(existing), known);
             ASSERT_NE(found, nullptr);
             EXPECT_EQ(IM_PaletteManagerImpl::ToColor(found), knownColour);
             EXPECT_EQ(existing->Size(), before);
             EXPECT_EQ(Undo().GetUndoCount(), steps);
             // Something must change for the round trip: one new colour.
             pm().AddColor(handle(existing), red);
         }},
        {"a colour of a new palette has no step; undo takes the palette",
         [&] {
             const unsigned palettesBefore = paletteList()->GetNumberOfPalettes();
             SDK_Palette* fresh = pm().AddPalette("Imported");
             pm().FindOrAddColor(fresh, red);
             // The known bytes are not looked for in a palette of this run.
             SDK_ColorID* again = pm().FindOrAddColor(fresh, known);
             EXPECT_NE(again, nullptr);
             // Red and the known colour make two, although `existing` already holds the known
             // bytes: a look-up is confined to the palette it is given.
             EXPECT_EQ(IM_PaletteManagerImpl::ToPalette(fresh)->Size(), 2u);
             EXPECT_EQ(paletteList()->GetNumberOfPalettes(), palettesBefore + 1);
         }},
        {"equal stops of another kind give the first gradient",
         [&] {
             const SDK_Gradient radial = gradient(0, {{0.0f, red}, {1.0f, known}});
             const SDK_Gradient linear = gradient(3, {{0.0f, red}, {1.0f, known}});
             SDK_GradientID* a = pm().FindOrAddGradient(handle(existing), radial);
             // The stops equal those of the first gradient and the ordering of gradients ignores
             // the kind, so this returns the first handle and the colour stays radial.
             SDK_GradientID* b = pm().FindOrAddGradient(handle(existing), linear);
             EXPECT_EQ(a, b);
             auto* colour = dynamic_cast<CM_Color*>(IM_PaletteManagerImpl::ToColor(a));
             ASSERT_NE(colour, nullptr);
             EXPECT_EQ(colour->GetColorType(), CM_Color::RadialGradient);
             EXPECT_EQ(colour->GetName(), UT_String("Gradient"));
             EXPECT_EQ(colour->Size(existing->GetCurrentStyleId()), 2);
             // `AddGradient` is called with a single stop and another kind: kind 1 becomes a
             // linear gradient, where kind 0 above became a radial one.
             SDK_GradientID* c = pm().AddGradient(handle(existing), gradient(1, {{0.5f, red}}));
             EXPECT_EQ(dynamic_cast<CM_Color*>(IM_PaletteManagerImpl::ToColor(c))->GetColorType(),
                       CM_Color::LinearGradient);
         }},
        {"a palette name taken gives a unique variant; find returns the one there",
         [&] {
             const UT_String name = existing->GetName();
             const std::string utf8 = name.ToQString().toStdString();
             // Asked before the palette is added; afterwards this name would itself be taken and
             // the answer would differ.
             const UT_String expected = paletteList()->GetUniqueName(name);
             SDK_Palette* made = pm().AddPalette(utf8.c_str());
             EXPECT_NE(IM_PaletteManagerImpl::ToPalette(made), existing);
             EXPECT_NE(expected, name);
             EXPECT_EQ(IM_PaletteManagerImpl::ToPalette(made)->GetName(), expected);
             EXPECT_EQ(pm().FindOrAddPalette(utf8.c_str()), handle(existing));
             // Without a colour the new palette would be removed at the reset, and the round trip
             // would find the project unchanged.
             pm().AddColor(made, red);
         }},
        {"an empty new palette is removed at the reset and leaves no step",
         [&] {
             const unsigned palettesBefore = paletteList()->GetNumberOfPalettes();
             SDK_Palette* empty = pm().AddPalette("Nothing");
             // The id is read before the reset, because the reset removes the palette and the
             // handle must not be used after that.
             const CM_ColorId_t id = IM_PaletteManagerImpl::ToPalette(empty)->GetPaletteId();
             const size_t marked = Undo().GetUndoCount();
             pm().ResetUndoRedo();
             EXPECT_EQ(paletteList()->GetPalette(id), nullptr);
             EXPECT_EQ(paletteList()->GetNumberOfPalettes(), palettesBefore);
             EXPECT_EQ(Undo().GetUndoCount(), marked);
             pm().AddColor(handle(existing), red);
         }},
        {"the same texture twice is two textures, each undone",
         [&] {
             // Four pixels for a texture of 2 by 2; the array has to hold width times height
             // entries.
             const RGBA px[4] = {red, known, known, red};
             const size_t before = existing->Size();
             SDK_TextureID* a = pm().AddTexture(handle(existing), 2, 2, px, true);
             // Textures are not looked up by content: equal pixels still give a second object, and
             // the palette grows by two.
             SDK_TextureID* b = pm().AddTexture(handle(existing), 2, 2, px, false);
             EXPECT_NE(a, b);
             EXPECT_EQ(existing->Size(), before + 2);
             auto* texture = dynamic_cast<CM_Texture*>(IM_PaletteManagerImpl::ToColor(a));
             ASSERT_NE(texture, nullptr);
             EXPECT_EQ(texture->GetKindOfColor(), 1);
             EXPECT_EQ(texture->GetName(), UT_String("Texture"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportRoundTrip(c.run);
    }
}

TEST_F(PaletteManager, AStepLessEmptyPaletteDoesNotOutliveItsRun)
{
    // The palette made empty is gone, and undo has nothing to stumble on: the
    // only step of the run is the colour added to the existing palette.
    Undo().OpenUndoMark();
    pm().AddPalette("Empty");
    pm().AddColor(handle(existing), RGBA{1, 2, 3, 4});
    pm().ResetUndoRedo();
    Undo().CloseUndoMark(UT_String("Import"));
    // The whole marked run counts as one entry on the undo stack.
    ASSERT_EQ(Undo().GetUndoCount(), 1u);
    const QByteArray after = StoredAll();
    // An ASSERT, since the redo and the byte comparison below mean something only if the undo
    // worked.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(Undo().Redo());
    EXPECT_EQ(StoredAll(), after);
}

TEST_F(PaletteManager, TheResetAnnouncesFilledNewPalettesAndForgetsTheRun)
{
    SDK_Palette* fresh = pm().AddPalette("Imported");
    // Adding to a palette of this run records no step of its own, so the single step counted after
    // the reset stands for the palette together with its colour.
    SDK_ColorID* colour = pm().FindOrAddColor(fresh, RGBA{9, 9, 9, 9});
    // Drops anything heard while the palette was being made; only the reset's own announcement is
    // compared.
    listSpy.heard.clear();
    pm().ResetUndoRedo();
    // The handle is still valid after the reset, because a palette holding a colour is kept.
    const CM_ColorId_t id = IM_PaletteManagerImpl::ToPalette(fresh)->GetPaletteId();
    EXPECT_EQ(listSpy.heard, (std::vector<std::pair<int, CM_ColorId_t>>{{CM_PaletteListData::PaletteAdded, id}}));
    EXPECT_TRUE(pm().GetNewPalettes().empty());
    EXPECT_EQ(Undo().GetUndoCount(), 1u) << "one step takes the palette out";
    // Forgotten: the same bytes are now looked for in the palette (now an
    // existing one) and found there.
    EXPECT_EQ(pm().FindOrAddColor(fresh, RGBA{9, 9, 9, 9}), colour);
    EXPECT_EQ(Undo().GetUndoCount(), 1u);
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(paletteList()->GetPalette(id), nullptr);
}

TEST(GradientOrder, StopCountThenPositionsThenColoursKindIgnored)
{
    const RGBA a{1, 2, 3, 4};
    const RGBA b{1, 2, 3, 5};
    // The stop count decides first: one stop sorts before two, although its position 0.5 is
    // greater than 0.0.
    EXPECT_TRUE(gradient(0, {{0.5f, a}}) < gradient(0, {{0.0f, a}, {1.0f, a}}));
    // With equal counts the position decides: 0.1 sorts before 0.2, although `b` is the greater
    // colour. Only with equal positions, as in the next line, does alpha 4 against 5 matter.
    EXPECT_TRUE(gradient(0, {{0.1f, b}}) < gradient(0, {{0.2f, a}}));
    EXPECT_TRUE(gradient(0, {{0.1f, a}}) < gradient(0, {{0.1f, b}}));
    // Neither of the two is less than the other, so an ordered look-up treats them as the same
    // gradient whatever their kind.
    EXPECT_FALSE(gradient(0, {{0.1f, a}}) < gradient(1, {{0.1f, a}}));
    EXPECT_FALSE(gradient(1, {{0.1f, a}}) < gradient(0, {{0.1f, a}}));
    SDK_Gradient junk = gradient(0, {{0.1f, a}});
    junk.positions[5] = 9.0f; // past the count: ignored
    EXPECT_FALSE(junk < gradient(0, {{0.1f, a}}));
    EXPECT_FALSE(gradient(0, {{0.1f, a}}) < junk);
}

} // namespace
