/*
 * Holds one guarded pointer, created on first use, that Set replaces and Get reads without owning.
 */
#include "gui/dialogs/GUT_MainWindow.h"

#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget>& current()
{
    static QPointer<QWidget> window;
    return window;
}
} // namespace

void GUT_MainWindow::Set(QWidget* window)
{
    current() = window;
}

QWidget* GUT_MainWindow::Get()
{
    return current().data();
}
