// Journey: the start page a new user meets, and the workspace its Create
// opens: every panel of the default workspace inside the main window at a
// size to work in, on a small (1280 x 800) and a large (1920 x 1080) screen,
// and the tool palettes docked in it with an icon on every button.
#include "acceptance/journeys/AcJourneys.h"

#include <QHash>

namespace {

struct StartPageRow {
    AcBackend backend;
    QSize screen;
};

std::string RowName(const ::testing::TestParamInfo<StartPageRow>& info)
{
    return std::string(AcBackendName(info.param.backend)) + "_" + std::to_string(info.param.screen.width()) + "x" +
           std::to_string(info.param.screen.height());
}

QList<StartPageRow> Rows()
{
    QList<StartPageRow> rows;
    for (AcBackend backend : AcBackends())
        for (QSize screen : {QSize(1280, 800), QSize(1920, 1080)})
            rows.append({backend, screen});
    return rows;
}

class StartPage : public ::testing::TestWithParam<StartPageRow> {};

// A panel by its name (or its title): the largest showing object so named that is not one
// of the small things (a tab, an item, a button) that share names with panels.
AcNode Panel(AcSession& s, const QString& name)
{
    static const QStringList kSmall = {"page tab", "menu item", "push button", "toggle button",
                                       "check box", "label", "menu", "list item"};
    AcNode best;
    // A panel's title may name what it shows: "Timeline [Scene-1] - [Frame 1]".
    const QString pattern = "^" + QRegularExpression::escape(name) + "( \\[.*)?$";
    for (const AcNode& node : s.FindAll(AcQuery::Match("", pattern)))
        if (!kSmall.contains(node.role) &&
            (!best.IsValid() || node.rect.width() * node.rect.height() > best.rect.width() * best.rect.height()))
            best = node;
    return best;
}

// Whether a button's picture carries an icon: an empty button of the
// palette's kind is one flat face inside its bevel, so inside the bevel
// an icon shows as pixels well apart from the face's colour.
bool ShowsAnIcon(const QImage& button)
{
    const QRect inner = button.rect().adjusted(4, 4, -4, -4);
    if (inner.width() < 4 || inner.height() < 4)
        return false;
    QHash<QRgb, int> counts;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            ++counts[button.pixel(x, y)];
    QRgb face = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            face = it.key();
        }
    int apart = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QRgb p = button.pixel(x, y);
            const int d = std::abs(qRed(p) - qRed(face)) + std::abs(qGreen(p) - qGreen(face)) +
                          std::abs(qBlue(p) - qBlue(face));
            apart += d > 90 ? 1 : 0;
        }
    return apart >= 12;
}

TEST_P(StartPage, TheOfferedNameIsValidAndCreateOpensAUsableWorkspace)
{
    AcSession s(GetParam().backend, AcTestName(), GetParam().screen);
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
    AcWindow main = s.WaitWindow(AcProjectTitle("Untitled"), 60000);
    ASSERT_TRUE(main.IsValid());
    EXPECT_FALSE(s.Find(AcQuery::Role("push button", "Create")).IsValid()) << "the start page stayed";
    AcWaitWorkspace(s, main);
    main = s.WaitWindow(AcProjectTitle("Untitled"));
    s.Keep("workspace");
    // The window the workspace is laid out for: on the small screen the
    // whole of it.
    const QSize screen = GetParam().screen;
    EXPECT_GE(main.rect.width(), std::min(1280, screen.width() - 40)) << "the main window is narrower than its layout";
    EXPECT_GE(main.rect.height(), std::min(800, screen.height()) - 80) << "the main window is lower than its layout";

    // Every panel of the default workspace, shown inside the main window (a
    // panel behind a tab brought forward by its tab) at the size it is laid
    // out for: side panels about 300 wide, bottom panels about 230 high, the
    // drawing view taking what is left, the largest of all.
    const struct {
        const char* name;
        const char* tab;  // the tab that brings it forward, when it has one
        int minWidth, minHeight;
    } panels[] = {
        {"Drawing View", nullptr, 500, 300},  {"Timeline", "Timeline", 300, 150},
        {"Exposure Sheet", "Exposure Sheet", 250, 150}, {"Function Editor", "Function Editor", 300, 150},
        {"Properties", "Properties", 250, 200},          {"Pen", "Pen", 250, 180},
        {"Text", "Text", 250, 180},                      {"Cells", "Cells", 250, 180},
    };
    QRect drawingView;
    int largestOther = 0;
    for (const auto& p : panels) {
        SCOPED_TRACE(p.name);
        AcNode panel = Panel(s, p.name);
        if (!panel.IsValid() || !main.rect.contains(panel.rect)) {
            if (p.tab)
                for (const AcNode& tab : s.FindAll(AcQuery::Match("page tab", QString("^%1( |$)").arg(p.tab))))
                    if (main.rect.contains(tab.rect)) {
                        s.Click(tab);
                        break;
                    }
            s.WaitFor(
                [&] {
                    panel = Panel(s, p.name);
                    return panel.IsValid() && main.rect.contains(panel.rect);
                },
                10000, QString("%1 shown inside the main window").arg(p.name));
        }
        ASSERT_TRUE(panel.IsValid());
        s.Keep(QString("panel-%1").arg(&p - panels));
        EXPECT_TRUE(main.rect.contains(panel.rect)) << "outside the main window";
        EXPECT_GE(panel.rect.width(), p.minWidth) << "too narrow";
        EXPECT_GE(panel.rect.height(), p.minHeight) << "too low";
        if (&p == panels)
            drawingView = panel.rect;
        else
            largestOther = std::max(largestOther, panel.rect.width() * panel.rect.height());
    }
    EXPECT_GT(drawingView.width() * drawingView.height(), largestOther) << "the drawing view is not the largest panel";

    // The two tool palettes: docked inside the main window, beside the
    // drawing view, every button on them showing an icon.
    for (const char* title : {"Drawing Tools", "Sceneplanning Tools"}) {
        SCOPED_TRACE(title);
        AcNode palette;
        s.WaitFor([&] { return (palette = Panel(s, title)).IsValid(); }, 20000, QString("the %1 palette").arg(title));
        ASSERT_TRUE(palette.IsValid());
        EXPECT_TRUE(main.rect.contains(palette.rect)) << "the palette is outside the main window";
        // A tool's button is checkable (checked while it is the current
        // tool); a group's drops its list down.
        QList<AcNode> buttons;
        for (const char* role : {"push button", "check box", "button with drop down"})
            buttons += s.FindAll(AcQuery::Role(role), palette);
        EXPECT_GE(buttons.size(), 8) << "the palette has too few buttons";
        const QImage shot = s.Keep(QString("palette-%1").arg(QString(title).section(' ', 0, 0)));
        for (const AcNode& button : buttons) {
            EXPECT_TRUE(main.rect.contains(button.rect)) << button.description.toStdString();
            EXPECT_TRUE(ShowsAnIcon(shot.copy(button.rect)))
                << "a blank button: \"" << button.description.toStdString() << "\" at " << button.rect.x() << ","
                << button.rect.y();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, StartPage, ::testing::ValuesIn(Rows()), RowName);

} // namespace
