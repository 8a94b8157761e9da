#pragma once
// Waiting for a window to become the active one. When the wait runs out the
// failure says who holds the activation instead: the active, modal and popup
// widgets, the X server's focus and every visible top-level window, so a run that failed on a
// machine nobody can watch still tells what was on its screen.

#include "WaitFor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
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

// What the X server and the window manager say: the window with the
// keyboard focus and the one the manager calls active, by name.
inline std::string VzXFocusReport()
{
    std::string report;
    for (const char* ask : {"getwindowfocus", "getactivewindow"}) {
        QProcess xdotool;
        xdotool.start("xdotool", {ask, "getwindowname"});
        const bool answered = xdotool.waitForFinished(5000) && xdotool.exitCode() == 0;
        report += std::string(report.empty() ? "X focus: " : "; WM active: ") +
                  (answered ? xdotool.readAllStandardOutput().trimmed().toStdString() : std::string("?"));
    }
    return report;
}

inline std::string VzWindowReport()
{
    std::string report = "active: " + VzDescribeWidget(QApplication::activeWindow()) +
                         "; modal: " + VzDescribeWidget(QApplication::activeModalWidget()) +
                         "; popup: " + VzDescribeWidget(QApplication::activePopupWidget()) + "; " +
                         VzXFocusReport() + "; shown:";
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            report += " [" + VzDescribeWidget(w) + "]";
    return report;
}

// Qt's activation and the X server's focus can part: under load a focus-in
// can reach the toolkit while a closing dialog or menu still holds the
// activation, and Qt drops it. The server's focus stays on the window, so
// asking the window manager again changes nothing and sends no new event;
// the window stays inactive for the toolkit until the focus really moves, as
// when a user clicks another window and back. The wait does that for the
// test: after a while without the activation, a small window of its own takes
// the focus and closes, and the window is asked again.
inline bool VzWaitActive(QWidget* widget, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    qint64 nextMove = 2000;
    while (!widget->isActiveWindow()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        if (clock.elapsed() >= nextMove && widget->isVisible() && !QApplication::activeModalWidget() &&
            !QApplication::activePopupWidget()) {
            QWidget other;
            other.setWindowTitle("focus elsewhere");
            other.resize(40, 40);
            other.show();
            other.activateWindow();
            static_cast<void>(QTest::qWaitFor([&] { return other.isActiveWindow(); }, 3000));
            other.hide();
            widget->activateWindow();
            nextMove = clock.elapsed() + 4000;
        }
        QTest::qWait(10);
    }
    return true;
}

#define VZ_WAIT_ACTIVE(widget) \
    ASSERT_TRUE(VzWaitActive(&*(widget))) << "waited for " #widget " to be the active window; " << VzWindowReport()
