// The activation wait the window tests share (support/WindowWait.h), in a
// plain application without the program's own mend: a window the toolkit
// believes inactive while the X server keeps its focus on it comes back,
// where asking the window manager again changes nothing.
#include "support/WindowWait.h"

#include <QMenu>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

TEST(WindowActivation, AWindowTheToolkitLostWhileTheServerKeptItsFocusIsActiveAgain)
{
    const qsizetype windowsBefore = QApplication::topLevelWidgets().size();
    QWidget window;
    window.setWindowTitle("activation");
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }, 20000)) << VzWindowReport();

    // What a focus-in heard while a menu was open leaves: the toolkit gives
    // the focus window to the window but, in a popup's time, no activation,
    // and keeps that when the menu closes. The server's focus has not moved.
    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(nullptr);
    ASSERT_FALSE(window.isActiveWindow());
    {
        QMenu menu;
        menu.addAction("item");
        menu.popup(window.mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == &menu; }, 20000));
        QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
            window.windowHandle());
        menu.close();
    }
    ASSERT_EQ(QGuiApplication::focusWindow(), window.windowHandle());
    ASSERT_FALSE(window.isActiveWindow());
    window.activateWindow();
    EXPECT_FALSE(QTest::qWaitFor([&] { return window.isActiveWindow(); }, 1000))
        << "asking again brought it back: the wait below proves nothing";

    EXPECT_TRUE(VzWaitActive(&window)) << VzWindowReport();
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore + 1) << "the window that took the focus is gone";
}
