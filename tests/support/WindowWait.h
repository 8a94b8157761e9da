#pragma once
// Waiting for a window to become the active one. When the wait runs out the
// failure says who holds the activation instead: the active, modal and popup
// widgets and every visible top-level window, so a run that failed on a
// machine nobody can watch still tells what was on its screen.

#include "WaitFor.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <string>

inline std::string VzDescribeWidget(const QWidget* w)
{
    if (!w)
        return "none";
    QString text = QString("%1 \"%2\"").arg(w->metaObject()->className(), w->windowTitle());
    if (!w->objectName().isEmpty())
        text += " #" + w->objectName();
    if (w->isMinimized())
        text += " minimised";
    if (w->windowModality() != Qt::NonModal)
        text += w->windowModality() == Qt::ApplicationModal ? " app-modal" : " window-modal";
    if (w->isWindow() && w->parentWidget())
        text += QString(" over %1").arg(w->parentWidget()->window()->metaObject()->className());
    return text.toStdString();
}

inline std::string VzWindowReport()
{
    std::string report = "active: " + VzDescribeWidget(QApplication::activeWindow()) +
                         "; modal: " + VzDescribeWidget(QApplication::activeModalWidget()) +
                         "; popup: " + VzDescribeWidget(QApplication::activePopupWidget()) + "; focus window: ";
    const QWindow* focus = QGuiApplication::focusWindow();
    report += focus ? (focus->objectName().isEmpty() ? std::string("unnamed") : focus->objectName().toStdString())
                    : std::string("none");
    report += "; shown:";
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            report += " [" + VzDescribeWidget(w) + "]";
    return report;
}

#define VZ_WAIT_ACTIVE(widget)                                                                           \
    ASSERT_TRUE(QTest::qWaitFor([&] { return (widget)->isActiveWindow(); }, 20000))                    \
        << "waited for " #widget " to be the active window; " << VzWindowReport()
