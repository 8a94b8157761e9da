// The palette of an import run: CMYK conversion, colour names, gradient
// stops, the one announcement, its undo step, and its removal.
#include "ImportTestSupport.h"

#include "import/vectorart/IM_ColorPalette.h"

#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "vector/graphics/GR_Color.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PaletteSpy : public CM_PaletteListObserverInterface {
public:
    // Stored as plain numbers, in the order of arrival, so that a test can compare the whole
    // sequence at once.
    void OnUpdatePaletteList(const CM_PaletteListData& data) override { kinds.push_back(int(data.m_kind)); }
    std::vector<int> kinds;
};

// The palette list gets only the address of the spy, so the destructor must take it out again
// before the spy is destroyed.
class ImportPalette : public ::testing::Test, public ImportProject {
protected:
    ImportPalette() { paletteList()->AddObserver(&spy); }
    ~ImportPalette() override { paletteList()->RemoveObserver(&spy); }

    // In palette order, so that a test checks names and positions together.
    std::vector<std::string> colourNames(const CM_Palette* palette) const
    {
        std::vector<std::string> out;
        for (const CM_BaseColorObj* c : palette->GetColors())
            out.push_back(c->GetName().ToQString().toStdString());
        return out;
    }
    size_t paletteCount() const { return paletteList()->GetNumberOfPalettes(); }

    PaletteSpy spy;
};

TEST(ImportCMYK, ConversionTable)
{
    struct Case {
        IM_CMYK cmyk;
        CM_Rgba rgba;
    };
    // Each channel is 255 less its ink less black, and not below 0. For cyan 100 and black 200,
    // red is 255 - 100 - 200 = -45 and becomes 0, while green and blue are 255 - 200 = 55. Alpha
    // is 255 throughout.
    const std::vector<Case> cases = {
        {{0, 0, 0, 0}, {255, 255, 255, 255}},
        {{255, 0, 0, 0}, {0, 255, 255, 255}},
        {{0, 0, 0, 128}, {127, 127, 127, 255}},
        {{100, 0, 0, 200}, {0, 55, 55, 255}},
        {{0, 0, 0, 255}, {0, 0, 0, 255}},
        {{10, 20, 30, 0}, {245, 235, 225, 255}},
    };
    for (const Case& c : cases) {
        const CM_Rgba got = c.cmyk.CmykToRgba();
        EXPECT_EQ(got, c.rgba) << int(c.cmyk.cyan) << " " << int(c.cmyk.magenta) << " " << int(c.cmyk.yellow) << " "
                               << int(c.cmyk.black) << " gave " << int(got.r) << " " << int(got.g) << " " << int(got.b);
    }
    EXPECT_TRUE(IM_CMYK(1, 2, 3, 4) == IM_CMYK(1, 2, 3, 4));
    // Differs only in black, so the comparison has to include the fourth component.
    EXPECT_FALSE(IM_CMYK(1, 2, 3, 4) == IM_CMYK(1, 2, 3, 5));
}

TEST_F(ImportPalette, NamesColoursAndGradientStops)
{
    const size_t before = paletteCount();
    IM_ColorPalette palette(UT_String("Illustrator"), paletteList(), &Undo());
    ASSERT_NE(palette.GetPalette(), nullptr);
    // The palette is in the list from construction on, before it has any colour.
    EXPECT_EQ(paletteCount(), before + 1);

    const IM_CMYK red(0, 255, 255, 0);
    const CM_Rgba blue(0, 0, 255, 255);
    // Without any colour nothing is added and no number is used up: the next unnamed colour is
    // still "1".
    EXPECT_FALSE(palette.InsertIntoMapAndPalette(UT_String(), nullptr, nullptr));
    EXPECT_TRUE(palette.InsertIntoMapAndPalette(UT_String(), &red, nullptr));
    EXPECT_TRUE(palette.InsertIntoMapAndPalette(UT_String(), nullptr, &blue));
    EXPECT_TRUE(palette.IsInMap(&red));
    EXPECT_TRUE(palette.IsInMap(&blue));
    const CM_Rgba redRgba(255, 0, 0, 255);
    EXPECT_TRUE(palette.IsInMap(&redRgba)) << "a CMYK colour is found by its converted value too";
    // The cast picks the overload, as a bare nullptr would fit both the CMYK and the RGBA version.
    EXPECT_FALSE(palette.GetSmartPtrFromMap(static_cast<const IM_CMYK*>(nullptr)));
    const UT_SharedPtr<GR_Color> first = palette.GetSmartPtrFromMap(&red);
    ASSERT_TRUE(first);
    // The colour handed out for drawing refers to the palette's entry by its id.
    EXPECT_EQ(first->GetColorID(), palette.GetPalette()->GetColors()[0]->GetColorId());

    // Ten stops: the first eight are kept.
    auto* gradient = new IM_GradientContainer;
    gradient->kind = 2;
    // Red rises by 20 with each stop, which makes the cut visible: the eighth stop has i = 7 and
    // therefore red 140.
    for (int i = 0; i < 10; ++i)
        gradient->stops.emplace_back(i / 9.0, CM_Rgba(static_cast<unsigned char>(i * 20), 0, 0, 255));
    // The container is passed as a raw pointer and is not deleted by this test.
    palette.InsertIntoGradMap(UT_String("(Ten)"), gradient);
    ASSERT_TRUE(palette.IsGradientInMap(UT_String("(Ten)")));
    const IM_GradientContainer* kept = palette.GetContainerFromMap(UT_String("(Ten)"));
    ASSERT_EQ(kept->stops.size(), 8u);
    EXPECT_EQ(kept->stops.back().m_color.r, 140);

    UT_SharedPtr<GR_Color> fill;
    const GR_Matrix2x3 placement(2, 0, 0, 2, 10, 20);
    // An unknown name gives false and leaves the output colour empty.
    EXPECT_FALSE(palette.InsertGradientIntoPalette(placement, UT_String("(None)"), fill));
    EXPECT_FALSE(fill);
    ASSERT_TRUE(palette.InsertGradientIntoPalette(placement, UT_String("(Ten)"), fill));
    EXPECT_EQ(fill->GetMatrix(), placement);
    // "1" and "2" for the plain colours, "3" for the gradient's value and
    // "4" for its palette colour; the next colour is "5".
    EXPECT_TRUE(palette.InsertIntoMapAndPalette(UT_String(), nullptr, &redRgba));
    EXPECT_TRUE(palette.InsertIntoMapAndPalette(UT_String("Named"), nullptr, &blue));
    // Equal values are not merged: the red came in again as "5" and the blue again as "Named". The
    // name "3" is missing because the gradient's value took that number.
    EXPECT_EQ(colourNames(palette.GetPalette()), (std::vector<std::string>{"1", "2", "4", "5", "Named"}));
    auto* colour = dynamic_cast<CM_Color*>(palette.GetPalette()->GetColors()[2]);
    ASSERT_NE(colour, nullptr);
    // Follows from the kind 2 set on the container above.
    EXPECT_EQ(colour->GetColorType(), CM_Color::RadialGradient);
    EXPECT_EQ(colour->Size(palette.GetPalette()->GetCurrentStyleId()), 8);
    EXPECT_EQ(palette.GetLastColorId(), palette.GetPalette()->GetColors()[4]->GetColorId());
}

TEST_F(ImportPalette, AnnouncedOnceUndoneAsRemovePaletteAndKeptWithColours)
{
    const QByteArray before = StoredAll();
    const size_t steps = Undo().GetUndoCount();
    {
        IM_ColorPalette palette(UT_String("Illustrator"), paletteList(), &Undo());
        EXPECT_FALSE(palette.UpdatePaletteList()) << "an empty palette is not announced";
        EXPECT_TRUE(spy.kinds.empty());
        const IM_CMYK ink(0, 0, 0, 255);
        palette.InsertIntoMapAndPalette(UT_String(), &ink, nullptr);
        EXPECT_TRUE(palette.UpdatePaletteList());
        // The second call has nothing left to announce, and the spy below has seen one message
        // only.
        EXPECT_FALSE(palette.UpdatePaletteList());
        EXPECT_EQ(spy.kinds, std::vector<int>{CM_PaletteListData::PaletteAdded});
        // Without a command the step goes into the history given to the constructor.
        palette.AddUndoCommand(nullptr);
        EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
        // The history names the step after the stored inverse, which removes the palette.
        EXPECT_EQ(Undo().GetUndoLabel().ToQString().toStdString(), "Remove Palette");
    }
    // A palette with colours outlives its import object.
    ASSERT_NE(paletteList()->GetPaletteByName(UT_String("Illustrator")), nullptr);
    // The import object is gone by now, so the history step must work without it.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(paletteList()->GetPaletteByName(UT_String("Illustrator")), nullptr);
    EXPECT_EQ(StoredAll(), before);
    ASSERT_TRUE(Undo().Redo());
    EXPECT_NE(paletteList()->GetPaletteByName(UT_String("Illustrator")), nullptr);
}

TEST_F(ImportPalette, RemovalEmptyAndAfterDeletePalette)
{
    const QByteArray before = StoredAll();
    const size_t count = paletteCount();
    {
        // An empty palette goes with its object, silently (never announced).
        IM_ColorPalette palette(UT_String("Illustrator"), paletteList(), &Undo());
        EXPECT_EQ(paletteCount(), count + 1);
    }
    // The destructor took out the palette because it had no colours.
    EXPECT_EQ(paletteCount(), count);
    EXPECT_TRUE(spy.kinds.empty());
    EXPECT_EQ(StoredAll(), before);

    {
        IM_ColorPalette palette(UT_String("Illustrator"), paletteList(), &Undo());
        const CM_Rgba grey(128, 128, 128, 255);
        palette.InsertIntoMapAndPalette(UT_String(), nullptr, &grey);
        palette.UpdatePaletteList();
        // Removes the palette although it has a colour, whereas the destructor would have kept it.
        palette.DeletePalette();
        EXPECT_EQ(palette.GetPalette(), nullptr);
        EXPECT_EQ(paletteCount(), count);
        EXPECT_EQ(spy.kinds, (std::vector<int>{CM_PaletteListData::PaletteAdded, CM_PaletteListData::PaletteRemoving,
                                               CM_PaletteListData::PaletteRemoved}));
        // From here on the spy should stay empty: neither a second call nor the destructor may
        // send anything.
        spy.kinds.clear();
        palette.DeletePalette();
    }
    // The destructor after DeletePalette removes nothing more.
    EXPECT_TRUE(spy.kinds.empty());
    EXPECT_EQ(paletteCount(), count);
    EXPECT_EQ(StoredAll(), before);
}

TEST_F(ImportPalette, APaletteTakenOutByUndoIsNeverTouchedAgain)
{
    const size_t count = paletteCount();
    IM_ColorPalette palette(UT_String("Illustrator"), paletteList(), &Undo());
    const IM_CMYK ink(10, 20, 30, 40);
    palette.InsertIntoMapAndPalette(UT_String(), &ink, nullptr);
    palette.UpdatePaletteList();
    palette.AddUndoCommand(nullptr);
    // Undone while the import object still exists, so the object has to notice that its palette
    // has left the list.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(paletteCount(), count);
    // The list no longer holds it: nothing is added to it, and the object's
    // end (checked by the address sanitizer) reads nothing of it.
    EXPECT_EQ(palette.GetPalette(), nullptr);
    // The same colour was accepted before the undo. Now it is refused because there is no palette
    // to take it.
    EXPECT_FALSE(palette.InsertIntoMapAndPalette(UT_String(), &ink, nullptr));
    EXPECT_FALSE(palette.UpdatePaletteList());
}

} // namespace
