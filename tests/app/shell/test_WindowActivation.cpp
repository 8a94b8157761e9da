// The last menu closing: a focus-in the toolkit heard while the menu was open
// left it with a focus window and no active window; the program makes the
// window with the focus active.
#include "app/shell/AppTestSupport.h"
#include "support/WindowWait.h"

#include <QMenu>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

namespace {

// Shows window and makes it active, then opens a menu over it, tells the
// toolkit the focus came to the window while the menu was open (after it had
// left it), and closes the menu.
void FocusReturnsDuringAMenu(QWidget& window)
{
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(VzWaitActive(&window)) << VzWindowReport();
    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(nullptr);
    ASSERT_FALSE(window.isActiveWindow());
    QMenu menu;
    menu.addAction("item");
    menu.popup(window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == &menu; }, 20000));
    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
        window.windowHandle());
    ASSERT_FALSE(window.isActiveWindow()) << "the toolkit activates nothing while a menu is open";
    menu.close();
}

} // namespace

TEST(WindowActivation, TheWindowWithTheFocusIsActiveWhenTheLastMenuCloses)
{
    QWidget window;
    window.setWindowTitle("focused during a menu");
    ASSERT_NO_FATAL_FAILURE(FocusReturnsDuringAMenu(window));
    VZ_WAIT_TRUE(window.isActiveWindow()) << VzWindowReport();
    EXPECT_EQ(QApplication::activeWindow(), &window);
}
