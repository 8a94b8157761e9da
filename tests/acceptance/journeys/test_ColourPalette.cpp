// Journey: the Colour Palette panel. Shown through Window > Colour Palette,
// it lists the new project's palette; a colour chosen there is the colour of
// the next brush stroke in the drawing view, and choosing another colour
// changes the stroke after it, not the one before.
#include "acceptance/journeys/AcCanvas.h"

namespace {

class ColourPalette : public ::testing::TestWithParam<AcBackend> {};

int Near(const QImage& shot, const QColor& colour, int tolerance = 40)
{
    return AcColourCount(shot, shot.rect(), colour, tolerance);
}

TEST_P(ColourPalette, AColourChosenInThePanelIsTheNextBrushStrokes)
{
    AcSession s(GetParam(), AcTestName());
    AcCanvas c(s);
    ASSERT_TRUE(c.IsValid());

    // Blue, "Colour 4" of the new palette, chosen in the panel (shown from
    // the Window menu and left open).
    const QColor blue(0, 0, 255), green(0, 255, 0);
    ASSERT_TRUE(AcChooseColourRow(s, 3));
    const AcNode list = s.WaitNode(AcQuery::Role("list", "Colours"));
    ASSERT_TRUE(list.IsValid());
    EXPECT_TRUE(list.Showing());
    s.Keep("panel", list.rect.adjusted(-4, -60, 4, 40));
    const AcNode view = s.WaitNode(AcQuery::Role("filler", "Drawing View"));
    ASSERT_TRUE(view.IsValid());
    const QRect area = view.rect;
    auto at = [&](QPoint local) { return area.topLeft() + local; };
    const QPoint mid(area.width() / 2, area.height() / 2);

    // Each stroke is judged once the view has changed and is still again.
    auto stroke = [&](const QList<QPoint>& points, const QString& name) {
        const QImage before = s.Shot(area);
        c.Tool("Brush Tool");
        s.Drag(points);
        s.WaitFor([&] { return AcChangedPixels(before, s.Shot(area)) > 0; }, 20000, name + " drawn");
        s.WaitStill(area);
        return s.Keep(name, area);
    };
    const QImage first = stroke({at(mid - QPoint(80, 30)), at(mid - QPoint(0, 30)), at(mid + QPoint(80, -30))},
                                "blue-stroke");
    EXPECT_GT(Near(first, blue), 60) << "the stroke is not in the colour chosen";
    EXPECT_EQ(Near(first, green), 0);

    // Green, "Colour 3": the next stroke is green, the first stays blue.
    ASSERT_TRUE(AcChooseColourRow(s, 2));
    const QImage second =
        stroke({at(mid + QPoint(-80, 40)), at(mid + QPoint(0, 40)), at(mid + QPoint(80, 40))}, "green-stroke");
    EXPECT_GT(Near(second, green), 60) << "the second stroke is not in the second colour";
    EXPECT_GE(Near(second, blue), Near(first, blue) * 9 / 10) << "the first stroke changed colour";
}

// The floating workspace has property tabs; their "Colour Palette" tab is
// the same panel, and a colour chosen there is the next stroke's too.
TEST_P(ColourPalette, ThePropertyTabsPageChoosesTheNextBrushStrokesColour)
{
    AcSession s(GetParam(), AcTestName());
    s.SeedPreference("General", "LayoutMode", 1);
    AcCanvas c(s, QRegularExpression("^Drawing View - Untitled$"));
    ASSERT_TRUE(c.IsValid());

    AcNode tab = s.Find(AcQuery::Role("page tab", "Colour Palette"));
    if (!tab.IsValid()) {
        s.Choose({"Window", "Properties"});
        tab = s.WaitNode(AcQuery::Role("page tab", "Colour Palette"));
    }
    ASSERT_TRUE(tab.IsValid()) << "the property tabs show no Colour Palette tab";
    s.Click(tab);
    const QColor blue(0, 0, 255);
    ASSERT_TRUE(AcChooseColourRow(s, 3));
    const AcNode list = s.WaitNode(AcQuery::Role("list", "Colours"));
    ASSERT_TRUE(list.IsValid());
    s.Keep("tab", list.rect.adjusted(-4, -60, 4, 40));

    const AcNode view = s.WaitNode(AcQuery::Role("filler", "Drawing View"));
    ASSERT_TRUE(view.IsValid());
    const QRect area = view.rect;
    const QPoint mid = area.center();
    const QImage before = s.Shot(area);
    c.Tool("Brush Tool");
    s.Drag({mid - QPoint(80, 0), mid, mid + QPoint(80, 0)});
    s.WaitFor([&] { return AcChangedPixels(before, s.Shot(area)) > 0; }, 20000, "the stroke drawn");
    s.WaitStill(area);
    EXPECT_GT(Near(s.Keep("stroke", area), blue), 60) << "the stroke is not in the colour chosen on the tab";
}

INSTANTIATE_TEST_SUITE_P(Backends, ColourPalette, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
