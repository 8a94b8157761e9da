#pragma once
// The application's main window as the shell hands it over: the toolkit has
// no main widget of its own, and message boxes (their parent) and progress
// dialogs (minimising together) need it. Null until the shell sets it; the
// entry is cleared when the window is destroyed.

class QWidget;

namespace GUT_MainWindow {
void Set(QWidget* window);
QWidget* Get();
} // namespace GUT_MainWindow
