// The menu bar on a display: menus opened and items chosen with real
// clicks; goodies choices reach a recording desktop stand-in with the right
// address (web pages as http(s), local pages as file URLs).
#include "app/menus/GUT_MenuHandlers.h"
#include "app/menus/MenuTestSupport.h"
#include "app/shell/MainMainWindow.h"
#include "app/shell/XdgOpenStandIn.h"
#include "core/settings/PR_Preferences.h"
#include "gui/commands/GUT_PopupMenu.h"
#include "support/WindowWait.h"

#include <QFile>
#include <QStatusBar>
#include <QUrl>

namespace {

class WindowMenus : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_window = App()->MainWindow();
        m_window->show();
        m_window->activateWindow();
        VZ_WAIT_ACTIVE(m_window);
    }
    void TearDown() override
    {
        // A test that stops early can leave its menu open; it is closed here before the menu bar
        // is rebuilt.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // The overlay goes first and the rebuild follows, so that the sample entries of the
        // goodies test are gone from the menus the next test opens.
        m_overlay.reset();
        App()->BuildMenus();
        ShellTest::TearDown();
    }
    MainMainWindow* m_window = nullptr;
    // Set by the goodies test alone; in the others it stays null and the reset in TearDown does
    // nothing.
    std::unique_ptr<ResourceOverlay> m_overlay;
};

TEST_F(WindowMenus, StatusBarShowsAndHidesFromTheViewMenu)
{
    QStatusBar* bar = App()->StatusBar();
    // Shown at the start, because the item's text depends on the bar: "Hide" while it is visible,
    // "Show" once it is hidden.
    bar->show();
    QMenu* view = OpenTop("&View");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(ItemTexts(view).contains("Hide Status Bar")) << ItemTexts(view).join("|").toStdString();
    Choose(view, "Hide Status Bar");
    VZ_WAIT_TRUE(bar->isHidden());
    view = OpenTop("&View");
    EXPECT_TRUE(ItemTexts(view).contains("Show Status Bar"));
    Choose(view, "Show Status Bar");
    VZ_WAIT_TRUE(bar->isVisible());
}

TEST_F(WindowMenus, APageFormatChosenInItsMenuIsCheckedNextTime)
{
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    const int format = prefs->m_pageFormat, orientation = prefs->m_pageOrientation;
    // Both start values differ from the choice made below, so Letter to A4 and portrait to
    // landscape each prove that the one item sets two preferences.
    prefs->m_pageFormat = UT_PageFormat::eLetter;
    prefs->m_pageOrientation = UT_PageFormat::ePortrait;
    QMenu* formats = OpenSub(OpenTop("Pages"), "Page format");
    ASSERT_NE(formats, nullptr);
    EXPECT_EQ(ItemTexts(formats).size(), 4);
    Choose(formats, "A4 - Landscape");
    VZ_WAIT_TRUE(prefs->m_pageFormat == UT_PageFormat::eA4);
    EXPECT_EQ(prefs->m_pageOrientation, UT_PageFormat::eLandscape);
    formats = OpenSub(OpenTop("Pages"), "Page format");
    ASSERT_NE(formats, nullptr);
    // All ticked items are gathered, not just the expected one, so a tick left on the former
    // format would fail the comparison.
    QStringList checked;
    for (QAction* a : formats->actions())
        if (a->isChecked())
            checked << a->text();
    EXPECT_EQ(checked, QStringList{"A4 - Landscape"});
    prefs->m_pageFormat = format;
    prefs->m_pageOrientation = orientation;
}

TEST_F(WindowMenus, GoodiesChoicesReachTheDesktopWithTheRightAddress)
{
    m_overlay = std::make_unique<ResourceOverlay>();
    // The space in the name matters: it has to survive the way into a file URL and back to the
    // same path.
    const std::string page = m_overlay->Path() + "/add-ons/walk cycle.html";
    m_overlay->Write("add-ons/walk cycle.html", "<html><body>walk</body></html>");
    m_overlay->Write("add-ons/goodies.xml",
                     "<tutorials name=\"Samples\">"
                     "<tutorial><caption>Site</caption><target>https://example.org/a?b=1</target></tutorial>"
                     "<tutorial><caption>Local page</caption><target>$TUTO-unused</target></tutorial>"
                     "<tutorial><caption>Walk page</caption><target>" + page + "</target></tutorial>"
                     "</tutorials>");
    // The rebuild comes after both files are written, since the Goodies entries are made from
    // them.
    App()->BuildMenus();
    XdgOpenStandIn desktop;

    QMenu* samples = OpenSub(OpenTop("Goodies"), "Samples");
    ASSERT_NE(samples, nullptr);
    EXPECT_EQ(ItemTexts(samples), (QStringList{"Site", "Walk page"})) << "a missing local file is no entry";
    Choose(samples, "Site");
    VZ_WAIT_EQ(desktop.Recorded().size(), 1);
    EXPECT_EQ(desktop.Recorded().at(0), "https://example.org/a?b=1");

    // A local page counts as a web target, and opens as a file.
    samples = OpenSub(OpenTop("Goodies"), "Samples");
    ASSERT_NE(samples, nullptr);
    Choose(samples, "Walk page");
    VZ_WAIT_EQ(desktop.Recorded().size(), 2);
    // Compared as a decoded path, so the test does not depend on how the space is written in the
    // URL.
    EXPECT_EQ(QUrl(desktop.Recorded().at(1)).toLocalFile(), QString::fromStdString(page));
    EXPECT_TRUE(desktop.Recorded().at(1).startsWith("file:///")) << desktop.Recorded().at(1).toStdString();

    QMenu* goodies = OpenTop("Goodies");
    ASSERT_NE(goodies, nullptr);
    EXPECT_EQ(ItemTexts(goodies).last(), "Get more Goodies online...");
    Choose(goodies, "Get more Goodies online...");
    VZ_WAIT_EQ(desktop.Recorded().size(), 3);
    EXPECT_EQ(desktop.Recorded().at(2), GUT_TutorialsMenuHandler::GoodiesAddress().ToQString());
}

TEST_F(WindowMenus, OnlyHttpAndHttpsAreWebAddresses)
{
    XdgOpenStandIn desktop;
    TestTempDir dir;
    // The file is really created, and the same path is then passed with both values of isFile;
    // either way a file URL must come out.
    const QString local = QString::fromStdString(dir.file("page.htm"));
    QFile page(local);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    const struct {
        QString address;
        bool isFile;
        QString expected; // empty: refused, nothing reaches the desktop
    } cases[] = {
        {"http://example.org/x", false, "http://example.org/x"},
        {"https://example.org/y", false, "https://example.org/y"},
        {local, false, QUrl::fromLocalFile(local).toString()},
        {local, true, QUrl::fromLocalFile(local).toString()},
        {"javascript:alert(1)", false, ""},
        {"ftp://example.org/z", false, ""},
        {"", false, ""},
    };
    // Counts the accepted addresses so far. The first four cases bring it to 4, and the three
    // refused ones must leave the record at that length.
    int n = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(MainApplication::ShowURL(UT_String(c.address), c.isFile), !c.expected.isEmpty())
            << c.address.toStdString();
        if (c.expected.isEmpty()) {
            // There is no event to wait for when nothing should happen, so a wrongly opened
            // address gets a fixed time to show up.
            QTest::qWait(100);
            EXPECT_EQ(desktop.Recorded().size(), n) << c.address.toStdString();
            continue;
        }
        ++n;
        VZ_WAIT_EQ(desktop.Recorded().size(), n);
        EXPECT_EQ(QUrl(desktop.Recorded().last()), QUrl(c.expected)) << c.address.toStdString();
    }
}

} // namespace

// The Window menu belongs to the workspace manager: filled anew at every
// opening, also after the menus were rebuilt, never growing.
TEST_F(WindowMenus, TheWindowMenuIsFilledAnewAtEveryOpening)
{
    QMenu* window = OpenTop("&Window");
    ASSERT_NE(window, nullptr);
    const QStringList first = ItemTexts(window);
    window->close();
    EXPECT_EQ(first.count("Workspaces>"), 1) << first.join("|").toStdString();
    EXPECT_EQ(first.value(0), "Minimize");
    EXPECT_EQ(first.value(1), "Bring All to Front");
    window = OpenTop("&Window");
    ASSERT_NE(window, nullptr);
    // The whole list is compared: items added to the old ones instead of replacing them would make
    // it longer than the first.
    EXPECT_EQ(ItemTexts(window), first);
    window->close();
    App()->BuildMenus();
    window = OpenTop("&Window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ItemTexts(window), first);
    window->close();
}
