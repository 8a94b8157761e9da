#pragma once
// What a focus-in heard while a menu was open leaves behind, made on purpose:
// the window is shown and active, the toolkit hears the focus leave it, a
// menu opens over it, the toolkit hears the focus come back while the menu is
// open (it takes the focus window but, in a popup's time, no activation), and
// the menu closes. The X server's focus never moved. Needs Qt6::GuiPrivate.

#include "WindowWait.h"

#include <QMenu>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

inline void VzFocusReturnsDuringAMenu(QWidget& window)
{
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }, 20000)) << VzWindowReport();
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
    ASSERT_EQ(QGuiApplication::focusWindow(), window.windowHandle());
}
