// The message widget, the quit popup and the side dialog in real windows
// (Xvfb): the pointer over the image map, links through a recording
// application context, a message arriving from the local server while the
// widget is open, the popup's place and button, the side dialog's toggle,
// size, Escape and result.
#include "webmessages/ProviderFixture.h"

#include "gui/dialogs/WM_NestedDialog.h"
#include "webmessages/WM_SideWebMessageDlg.h"
#include "webmessages/WM_WebMessageDlg.h"
#include "webmessages/WM_WebMessageWidget.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>

using namespace wmtest;

namespace {

// The provider is started anew for each test and shut down by the destructor of ProviderFixture.
// The tests see the default messages of the resource folder unless they point the loader at the
// local server themselves.
class WebMessageWidgets : public ::testing::Test, public ProviderFixture {
protected:
    // Port 0 and no refresh: nothing is fetched, so context 1 shows its 200 x 100 default picture
    // and context 2 has none.
    void SetUp() override { start(0, false); }

    // Waits for the window that holds the widget, so a child widget may be passed too. A failed
    // assertion leaves only this helper; the calling test goes on.
    static void shown(QWidget* w)
    {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    }

    // The wizard stand-in: a fixed 300 x 200 dialog.
    static WM_NestedDialog* wizard()
    {
        // Made without a parent, so the test that asks for it has to delete it.
        auto* nested = new WM_NestedDialog(nullptr, "wizard", true);
        nested->setFixedSize(300, 200);
        return nested;
    }

    // Its content doesn't matter; the side dialog only needs icons that are not null.
    static QPixmap icon()
    {
        QPixmap p(16, 16);
        p.fill(Qt::black);
        return p;
    }
};

TEST_F(WebMessageWidgets, PointerShowsAltTextAndClicksOpenTheFirstArea)
{
    QWidget window;
    auto* widget = new WM_WebMessageWidget(1, &window, "message");
    window.resize(300, 200);
    shown(&window);
    VZ_WAIT_TRUE(widget->size() == QSize(200, 100));

    // The areas are x 0 to 100 and x 50 to 150, both y 0 to 50. So (75, 25) lies in both, (120,
    // 25) in the second alone, and (180, 90) is on the picture but in neither. The last move shows
    // that the tip returns after being cleared.
    struct Move {
        QPoint at;
        const char* tip;
        Qt::CursorShape cursor;
    } moves[] = {
        {{75, 25}, "First", Qt::PointingHandCursor},  // both areas: the first listed
        {{120, 25}, "Second", Qt::PointingHandCursor},
        {{180, 90}, "", Qt::ArrowCursor},  // off every area: both cleared
        {{10, 10}, "First", Qt::PointingHandCursor},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.tip);
        QTest::mouseMove(widget, m.at);
        VZ_WAIT_TRUE(widget->toolTip() == QString::fromLatin1(m.tip));
        EXPECT_EQ(widget->cursor().shape(), m.cursor);
    }
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(75, 25));
    QTest::mouseClick(widget, Qt::RightButton, {}, QPoint(190, 95)); // nowhere: nothing
    // The whole list is compared, so a second page opened by either click would fail.
    EXPECT_EQ(app.opened, QStringList{QStringLiteral("https://vorlzask.example/first")});
}

TEST_F(WebMessageWidgets, MessageArrivingWhileOpenReplacesThePicture)
{
    // The two contexts get different numbers, so the wait for 90 cannot be met by the reply for
    // context 2.
    serve(QStringLiteral("m/start.xml"), reply(90));
    serve(QStringLiteral("m/quit.xml"), reply(91));
    // SetUp left the loader on a port where nothing listens; this points the same provider at the
    // local server before the refresh.
    WM_MessageProvider* p = provider(server().port());
    QWidget window;
    auto* widget = new WM_WebMessageWidget(1, &window, "message");
    shown(&window);
    VZ_WAIT_TRUE(widget->size() == QSize(200, 100));
    EXPECT_EQ(p->listenerCount(1), 1);
    int resizes = 0;
    QObject::connect(widget, &WM_WebMessageWidget::resized, [&resizes] { ++resizes; });

    p->updateRegistredMessage();
    settle(p);
    VZ_WAIT_TRUE(widget->message().info()->uniqueID() == 90);
    // The size of the picture the fixture serves as img/pic.png; the default was 200 x 100.
    EXPECT_EQ(widget->size(), QSize(60, 40)) << "the server's picture";
    EXPECT_EQ(widget->pixmap().size(), QSize(60, 40));
    EXPECT_EQ(resizes, 1);

    // Deleted ahead of its parent window so that the listener count can be read while the provider
    // is still there. Qt takes a deleted child out of its parent, so the window won't delete it
    // again.
    delete widget;
    EXPECT_EQ(p->listenerCount(1), 0) << "a destroyed widget is no listener";
}

TEST_F(WebMessageWidgets, PopupIsCentredAndItsCloseButtonWorks)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        int context;
        QSize size; // context 2's default picture is missing
    } cases[] = {{1, QSize(200, 100)}, {2, QSize(100, 45)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        WM_WebMessageDlg dialog(c.context);
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
        dialog.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(50); // the widget's own first update
        EXPECT_EQ(dialog.size(), c.size);
        EXPECT_EQ(dialog.frameGeometry().center(), screen.center());
        QToolButton* close = dialog.closeButton();
        EXPECT_EQ(close->objectName(), QStringLiteral("closeBtn"));
        EXPECT_TRUE(close->isVisible());
        // The 80 x 25 button keeps 10 pixels from the right and bottom edges. For 200 x 100 it
        // sits at (110, 65) and ends at 190 and 90; for 100 x 45 it sits at (10, 10), with the
        // same margin on all sides.
        EXPECT_EQ(close->geometry(), QRect(c.size.width() - 90, c.size.height() - 35, 80, 25));
        QTest::mouseClick(close, Qt::LeftButton);
        VZ_WAIT_TRUE(!dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

TEST_F(WebMessageWidgets, SideDialogToggleAndSize)
{
    WM_NestedDialog* nested = wizard();
    {
        // Null icons never show the toggle, whatever the flags.
        ConsoleCapture console;
        // One null icon is enough: the right one is valid here.
        WM_SideWebMessageDlg side(nested, 1, QPixmap(), icon(), false, true);
        shown(&side);
        EXPECT_TRUE(console.lines().contains(QStringLiteral("WM_ASSERT: \"!_leftPxm.isNull() && !_rightPxm.isNull()\"")));
        EXPECT_FALSE(side.toggleButton()->isVisible());
        // Called by name because there is no visible button to click; even toggling the message
        // must not bring the button up.
        QMetaObject::invokeMethod(&side, "onShowHideWebMessage");
        EXPECT_FALSE(side.toggleButton()->isVisible());
        EXPECT_EQ(side.palette().color(side.backgroundRole()), WM_SideWebMessageDlg::background());
    }
    // The wizard is used again below. Had it remained a child of the first side dialog, it would
    // have been destroyed with it.
    ASSERT_EQ(nested->parent(), nullptr) << "the wizard is given back";

    WM_SideWebMessageDlg side(nested, 1, icon(), icon(), false, true);
    shown(&side);
    // The wizard's 300 plus the picture's 200 in width; the height is that of the wizard, the
    // taller of the two.
    VZ_WAIT_TRUE(side.size() == QSize(500, 200));
    QToolButton* toggle = side.toggleButton();
    ASSERT_TRUE(toggle->isVisible());
    EXPECT_EQ(toggle->size(), QSize(31, 31));
    // Flush with the right edge and centred on the height: 200 / 2 less half of 31, rounded down
    // to 15, gives y = 85.
    EXPECT_EQ(toggle->pos(), QPoint(500 - 31, 100 - 15));

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(side.showsMessage());
    EXPECT_EQ(side.size(), QSize(300, 200)) << "the wizard's size at once";
    EXPECT_FALSE(side.messageWidget()->isVisible());
    QTest::mouseClick(toggle, Qt::LeftButton);
    VZ_WAIT_TRUE(side.size() == QSize(500, 200));
    EXPECT_TRUE(side.messageWidget()->isVisible());
    delete nested;
}

TEST_F(WebMessageWidgets, SideDialogEndsWithTheWizardAndIgnoresEscapeWhenEmbedded)
{
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        WM_NestedDialog* nested = wizard();
        WM_SideWebMessageDlg side(nested, 1, icon(), icon(), true, true);
        side.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&side));
        // -1 is neither Accepted nor Rejected, so the value read afterwards must have been set by
        // the wizard's end. Rejected is 0, which a new dialog already reports.
        side.setResult(-1);
        if (accept)
            nested->accept();
        else
            nested->reject();
        EXPECT_FALSE(side.isVisible());
        EXPECT_EQ(side.result(), accept ? QDialog::Accepted : QDialog::Rejected);
        delete nested;
    }

    struct Case {
        const char* what;
        bool embedded;
    } cases[] = {{"embedded", true}, {"window", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WM_NestedDialog* nested = wizard();
        QWidget host;
        host.resize(600, 300);
        auto* side = new WM_SideWebMessageDlg(nested, 1, icon(), icon(), true, true);
        // Qt::Widget makes it a plain child, not a window of its own. Changing the parent also
        // hides a widget, hence the separate show() below.
        if (c.embedded)
            side->setParent(&host, Qt::Widget);
        shown(c.embedded ? &host : side);
        side->show();
        side->setResult(-1);
        QTest::keyClick(side, Qt::Key_Escape);
        EXPECT_EQ(side->isVisible(), c.embedded);
        // Embedded, the -1 is still there: Escape neither closed the dialog nor touched its
        // result.
        EXPECT_EQ(side->result(), c.embedded ? -1 : int(QDialog::Rejected));
        // The side dialog goes first and gives the wizard back, which is why the wizard is then
        // deleted separately.
        delete side;
        delete nested;
    }
}

} // namespace
