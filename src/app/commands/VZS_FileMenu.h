#pragma once
// The File menu of the main window until the menu files come: "&Close" (the
// open document closes, asking about unsaved changes, and the start page
// follows) and "Open &Recent", filled from the application's recent-file list
// as it opens. A chosen entry
// that is still readable opens on the next event-loop turn, after the open
// document agreed to close (closeCurrent); opened runs after every open
// and close.

#include <functional>

class QMenu;
class QMenuBar;

QMenu* VZS_AddFileMenu(QMenuBar* bar, std::function<bool()> closeCurrent, std::function<void()> opened);
