/*
 * Checks page sizes, camera view sizes, printer ids, display texts and template paths for each
 * combination of paper format and orientation that matters. Static lookups give the values, and an
 * object holding a format and an orientation must agree with them after each change. Sizes are
 * tabulated in portrait, with landscape expected to be the same size with its sides exchanged.
 */
#include "core/geometry/UT_PageFormat.h"

#include <gtest/gtest.h>

namespace {

using PF = UT_PageFormat;

TEST(PageFormat, SizesTable)
{
    // Page sizes are whole millimetres. A4 is the one format here with its own view size; the
    // other named ones share 640 x 823. The last two rows cast numbers that match no named format:
    // they must give empty sizes and fall back to Letter for the printer.
    struct Case {
        PF::eFormat f;
        QSize page;
        QSize view;
        QPageSize::PageSizeId printer;
    } cases[] = {
        {PF::eLegal, {216, 356}, {640, 823}, QPageSize::Legal},
        {PF::eLetter, {216, 279}, {640, 823}, QPageSize::Letter},
        {PF::eA0, {841, 1189}, {640, 823}, QPageSize::A0},
        {PF::eA1, {594, 841}, {640, 823}, QPageSize::A1},
        {PF::eA2, {420, 594}, {640, 823}, QPageSize::A2},
        {PF::eA3, {297, 420}, {640, 823}, QPageSize::A3},
        {PF::eA4, {210, 297}, {622, 888}, QPageSize::A4},
        {PF::eA5, {148, 210}, {640, 823}, QPageSize::A5},
        {PF::eCustom, {200, 75}, {640, 823}, QPageSize::Custom},
        {PF::eFormat(9), {0, 0}, {0, 0}, QPageSize::Letter},
        {PF::eFormat(-1), {0, 0}, {0, 0}, QPageSize::Letter},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PF::sizeFor(c.f, PF::ePortrait), c.page) << c.f;
        // Landscape swaps the sides without asking which is longer. The custom page is 200 x 75 in
        // portrait already, so its landscape form is the upright 75 x 200.
        EXPECT_EQ(PF::sizeFor(c.f, PF::eLandscape), c.page.transposed()) << c.f;
        EXPECT_EQ(PF::sizeForCameraView(c.f, PF::ePortrait), c.view) << c.f;
        EXPECT_EQ(PF::sizeForCameraView(c.f, PF::eLandscape), c.view.transposed()) << c.f;
        for (PF::eOrientation o : {PF::ePortrait, PF::eLandscape}) {
            const PF pf(c.f, o);
            EXPECT_EQ(pf.getQTformat(), c.printer) << c.f;
            EXPECT_EQ(pf.size(), PF::sizeFor(c.f, o)) << c.f;
        }
    }
    // The toolkit agrees on the ISO and US sizes.
    for (PF::eFormat f : {PF::eLegal, PF::eLetter, PF::eA0, PF::eA3, PF::eA4, PF::eA5}) {
        // One millimetre of slack covers the rounding to whole numbers: Letter is 215.9 x 279.4 mm
        // and is listed as 216 x 279.
        const QSizeF mm = QPageSize::size(PF(f, PF::ePortrait).getQTformat(), QPageSize::Millimeter);
        EXPECT_NEAR(mm.width(), PF::sizeFor(f, PF::ePortrait).width(), 1.0) << f;
        EXPECT_NEAR(mm.height(), PF::sizeFor(f, PF::ePortrait).height(), 1.0) << f;
    }
}

TEST(PageFormat, KeepsSizeInStep)
{
    // The stored size has to follow both setters. Changing the format keeps the landscape
    // orientation, giving 279 x 216, and turning to portrait then swaps that to 216 x 279.
    PF pf(PF::eA4, PF::eLandscape);
    EXPECT_EQ(pf.size(), QSize(297, 210));
    EXPECT_EQ(pf.format(), PF::eA4);
    EXPECT_EQ(pf.orientation(), PF::eLandscape);
    pf.setFormat(PF::eLetter);
    EXPECT_EQ(pf.size(), QSize(279, 216));
    pf.setOrientation(PF::ePortrait);
    EXPECT_EQ(pf.size(), QSize(216, 279));
    const PF copy = pf;
    EXPECT_EQ(copy.size(), QSize(216, 279));
    EXPECT_EQ(PF::sizeForCameraView(PF::eA4, PF::ePortrait), QSize(622, 888));
    EXPECT_EQ(PF::sizeForCameraView(PF::eLegal, PF::eLandscape), QSize(823, 640));
}

TEST(PageFormat, TextsListAndTemplates)
{
    EXPECT_EQ(PF::getPageFormatText(PF::eA4).utf8(), "A4");
    EXPECT_EQ(PF::getPageFormatText(PF::eLetter).utf8(), "Letter");
    // Formats without a display name give an empty text, and the two-argument form still appends
    // the orientation, so A1 becomes " - Portrait" with nothing in front.
    EXPECT_TRUE(PF::getPageFormatText(PF::eA1).empty());
    EXPECT_EQ(PF::getPageFormatText(PF::eA1, PF::ePortrait).utf8(), " - Portrait");
    EXPECT_EQ(PF::getPageFormatText(PF::eA4, PF::eLandscape).utf8(), "A4 - Landscape");
    EXPECT_EQ(PF::getPageFormatText(PF::eLetter, PF::ePortrait).utf8(), "Letter - Portrait");

    // The list offers fewer formats than the enumeration knows, and its order is part of the
    // expectation. The fatal size check protects the indexing that follows.
    ASSERT_EQ(PF::getList().size(), 2u);
    EXPECT_EQ(PF::getList()[0], PF::eLetter);
    EXPECT_EQ(PF::getList()[1], PF::eA4);

    // Letter and A4 have a template for each orientation. For the other formats tried here the
    // path is empty, so a caller has to be ready for a page without a default template.
    struct Case {
        PF::eFormat f;
        PF::eOrientation o;
        const char* path;
    } cases[] = {
        {PF::eLetter, PF::ePortrait, "Templates/Pages/LetterPortrait.tpo"},
        {PF::eLetter, PF::eLandscape, "Templates/Pages/LetterLandscape.tpo"},
        {PF::eA4, PF::ePortrait, "Templates/Pages/A4Portrait.tpo"},
        {PF::eA4, PF::eLandscape, "Templates/Pages/A4Landscape.tpo"},
        {PF::eA3, PF::ePortrait, ""},
        {PF::eLegal, PF::eLandscape, ""},
        {PF::eCustom, PF::ePortrait, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PF(c.f, c.o).getDefaultPagePath(), c.path) << c.f << "/" << c.o;
}

} // namespace
