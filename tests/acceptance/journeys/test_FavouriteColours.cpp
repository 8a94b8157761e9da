// Journey: the favourite colours. Window > Favourite Colours opens the panel
// of colour pots over the colour spectrum. The second pot chosen and a point
// of the spectrum clicked, the pot takes the spectrum's colour and so does
// the pen: a brush stroke is in that colour. Another pot chosen, then the
// second again, brings the favourite back into the pen for the next stroke.
#include "acceptance/journeys/AcCanvas.h"

namespace {

class FavouriteColours : public ::testing::TestWithParam<AcBackend> {};

int SpectrumCount(const QImage& shot, const QColor& colour) { return AcColourCount(shot, shot.rect(), colour, 6); }

TEST_P(FavouriteColours, ASpectrumColourBecomesAFavouriteAndThePensColour)
{
    AcSession s(GetParam(), AcTestName());
    AcCanvas c(s);
    ASSERT_TRUE(c.IsValid());

    const AcNode item = s.MenuItem({"Window", "Favourite Colours"});
    ASSERT_TRUE(item.IsValid()) << "no Favourite Colours in the Window menu";
    ASSERT_TRUE(item.Enabled()) << "Favourite Colours is disabled";
    s.CloseMenus();
    s.Choose({"Window", "Favourite Colours"});
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Favourite Colours$"), 20000).IsValid()) << "no panel";
    const AcNode spectrum = s.WaitNode(AcQuery::Role("", "Colour Spectrum"), 20000);
    const AcNode first = s.WaitNode(AcQuery::Role("", "Favourite Colour 1"), 20000);
    const AcNode second = s.WaitNode(AcQuery::Role("", "Favourite Colour 2"), 20000);
    ASSERT_TRUE(spectrum.IsValid() && first.IsValid() && second.IsValid());
    ASSERT_GT(spectrum.rect.width(), 40);
    s.WaitStill(spectrum.rect);
    s.Keep("panel");

    // A point well inside the spectrum, and its colour as shown.
    const QPoint at = spectrum.rect.topLeft() + QPoint(spectrum.rect.width() * 5 / 9, spectrum.rect.height() / 2);
    const QImage spectrumShot = s.Shot(spectrum.rect);
    const QColor picked = spectrumShot.pixelColor(at - spectrum.rect.topLeft());
    ASSERT_EQ(picked.alpha(), 255);
    const QImage potBefore = s.Shot(second.rect);
    EXPECT_LT(SpectrumCount(potBefore, picked), 10) << "the pot already has the colour";

    s.Click(second);
    s.WaitStill(second.rect);
    s.Click(at);
    ASSERT_TRUE(s.WaitFor([&] { return SpectrumCount(s.Shot(second.rect), picked) > 20; }, 20000, "the pot in the picked colour"));
    s.Keep("pot-picked");

    // The pen draws in the picked colour.
    c.Tool("Brush Tool");
    const QImage blank = c.Look("blank");
    EXPECT_LT(SpectrumCount(blank, picked), 10);
    const QPoint m = QRect(QPoint(0, 0), c.Rect().size()).center();
    c.Drag({m + QPoint(-120, -40), m + QPoint(120, -40)});
    const QImage stroke = c.LookChanged(blank, "stroke");
    EXPECT_GT(SpectrumCount(stroke, picked), 100) << "the stroke is not in the picked colour";

    // Another pot, then the favourite again: the next stroke has its colour.
    s.Click(first);
    s.WaitStill(first.rect);
    s.Click(second);
    s.WaitStill(second.rect);
    c.Tool("Brush Tool");
    const int before = SpectrumCount(stroke, picked);
    c.Drag({m + QPoint(-120, 60), m + QPoint(120, 60)});
    const QImage two = c.LookChanged(stroke, "second-stroke");
    EXPECT_GT(SpectrumCount(two, picked), before + 100) << "the favourite did not come back into the pen";
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, FavouriteColours, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
