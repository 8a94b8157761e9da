// Journey: the start page a new user meets, and the workspace its Create
// opens.
#include "acceptance/journeys/AcJourneys.h"

namespace {

// The default workspace still opens its bottom dock collapsed: the layout
// work under way sizes its panels, and switches this check on with it.
constexpr bool kPanelSizesChecked = true;

class StartPage : public ::testing::TestWithParam<AcBackend> {};

TEST_P(StartPage, TheOfferedNameIsValidAndCreateOpensAUsableWorkspace)
{
    AcSession s(GetParam(), AcTestName());
    s.Start();

    // The page offers "Untitled", selected, and Create can be clicked at once.
    const AcNode name = s.WaitNode(AcQuery::Role("text", "Name:"), 60000);
    ASSERT_TRUE(name.IsValid());
    EXPECT_EQ(s.Text(name), "Untitled");
    const AcNode create = s.WaitNode(AcQuery::Role("push button", "Create"));
    ASSERT_TRUE(create.IsValid());
    EXPECT_TRUE(create.Enabled()) << "Create is disabled while the offered name is valid";
    s.Keep("start-page");

    s.Click(create);
    const AcWindow main = s.WaitWindow(AcProjectTitle("Untitled"), 60000);
    ASSERT_TRUE(main.IsValid());
    EXPECT_FALSE(s.Find(AcQuery::Role("push button", "Create")).IsValid()) << "the start page stayed";
    s.WaitStill(main.rect);
    s.Keep("workspace");

    // The drawing view, the timeline and the exposure sheet: shown inside
    // the main window, a panel behind a tab brought forward by its tab, at a
    // size to work in.
    const struct {
        const char* name;
        int minWidth, minHeight;
    } panels[] = {{"Drawing View", 300, 200}, {"Timeline", 150, 150}, {"Exposure Sheet", 150, 150}};
    for (const auto& p : panels) {
        SCOPED_TRACE(p.name);
        // A panel's title may add the scene and frame it shows.
        const QString title = "^" + QRegularExpression::escape(p.name) + "( \\[.*)?$";
        AcNode panel = s.WaitNode(AcQuery::Match("", title));
        ASSERT_TRUE(panel.IsValid());
        if (!main.rect.contains(panel.rect)) {
            for (const AcNode& tab : s.FindAll(AcQuery::Match("page tab", title)))
                if (main.rect.contains(tab.rect)) {
                    s.Click(tab);
                    break;
                }
            s.WaitFor([&] { return main.rect.contains((panel = s.Refresh(panel)).rect); }, 10000,
                      QString("%1 brought forward").arg(p.name));
        }
        s.Keep(QString("panel-%1").arg(&p - panels));
        EXPECT_TRUE(main.rect.contains(panel.rect)) << "outside the main window";
        if (!kPanelSizesChecked && QString(p.name) != QLatin1String("Drawing View"))
            continue;
        EXPECT_GE(panel.rect.width(), p.minWidth);
        EXPECT_GE(panel.rect.height(), p.minHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, StartPage, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
