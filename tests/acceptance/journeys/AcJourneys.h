#pragma once
// Steps many journeys share, each done as a user does it.
#include "acceptance/driver/AcDriver.h"
#include "acceptance/driver/AcImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

// The main window's title with a project open; changed: marked as changed
// since it was last saved.
inline QRegularExpression AcProjectTitle(const QString& project, bool changed = false)
{
    return QRegularExpression("^Vorl Zask Studio [0-9.]+ - " + QRegularExpression::escape(project) +
                              (changed ? "\\*$" : "$"));
}

// Every file under a folder (relative path to bytes), to tell what a run
// changed on disk.
using AcFolderBytes = std::map<QString, QByteArray>;
AcFolderBytes AcSnapshot(const QString& folder);
// The paths that differ between two snapshots, for failure messages.
std::string AcDifferences(const AcFolderBytes& a, const AcFolderBytes& b);

// Starts the program and creates a project from its start page with the
// name it offers ("Untitled"); the main window naming it.
// Waits for the window titled title (the main window, or in the floating
// workspace the drawing view) once the project is created.
AcWindow AcStartWithNewProject(AcSession& s, const QStringList& args = {},
                               const QRegularExpression& title = AcProjectTitle("Untitled"));
// Waits until the workspace of a project just opened in window has its
// panels (none fails: the journey's own waits say what is missing).
void AcWaitWorkspace(AcSession& s, const AcWindow& window);

// Chooses a drawing tool from the Tools menu and waits until its palette
// button shows it chosen: the program takes a menu's command after the
// input already queued, so a drag sent at once could reach the old tool.
void AcChooseTool(AcSession& s, const QString& tool);
// Waits until the palette shows tool as the current tool, however it was chosen.
void AcWaitTool(AcSession& s, const QString& tool);

// Escape closes an open drop-down list (known by one of its items), and what
// comes next waits until it has gone: while open, the list holds the pointer
// and the keyboard, so a click or key sent before the program has closed it
// only reaches the list, and is lost.
void AcCloseList(AcSession& s, const QString& item);

// The exposure sheet's current cell, found on screen by its highlight, in
// screen coordinates (empty when none shows within the wait).
QRect AcSheetCurrentCell(AcSession& s, const AcNode& cells);

// The sheet's cells as they show above the main window's status bar, which
// names the element at the cursor and follows the elements' changes (the
// cells' own area reaches below the window).
QRect AcSheetArea(AcSession& s, const AcNode& cells);

// An item of a cell's Import submenu, left open: the cell's menu (a right
// click), its importFromFoot-th row from the foot, then in the submenu the
// itemFromFoot-th row from the foot; its place and whether it shows enabled
// (dark text). Popup menus are not in the accessibility tree: their rows are
// found on screen.
struct AcMenuEntry {
    QPoint at;
    bool enabled = false;
    bool IsValid() const { return !at.isNull(); }
};
AcMenuEntry AcCellImportItem(AcSession& s, QPoint cell, int importFromFoot, int itemFromFoot, const QString& name);
// The itemFromFoot-th row from the foot of the menu a right click at the
// point opens, left open (found on screen as above).
AcMenuEntry AcPopupItem(AcSession& s, QPoint at, int itemFromFoot, const QString& name);

// Quits as a user does (ctrl+q, or File > Quit with viaMenu) and closes the
// quit popup's message with its "Close" button; true when the program ended
// without asking anything else.
bool AcQuit(AcSession& s, bool viaMenu = false);
// The rest of a quit already asked for (its questions answered): closes the
// quit popup's message and waits for the end.
bool AcFinishQuit(AcSession& s);

// The timeline panel: the largest node named after it (waited for up to a
// minute), or an invalid node.
AcNode AcTimelinePanel(AcSession& s);
// The showing node named in a library window's item list (waited for up to
// ms), or an invalid node.
AcNode AcLibraryListItem(AcSession& s, const AcNode& list, const QString& name, int ms = 30000);
// An image imported into the library shown by its tree item, from the item
// list's context menu (its first item, Import Image...): true once its item
// shows in the list.
bool AcImportIntoLibrary(AcSession& s, const AcNode& library, const AcNode& list, const QString& image);
// A file's bytes, empty when it cannot be read.
QByteArray AcFileBytes(const QString& path);

// The Edit menu's Undo item text (without its shortcut), read with the menu
// open, then closed.
QString AcUndoText(AcSession& s);

// The import options dialog, when it is up: its OK pressed (true), after
// `before` has had the dialog's node; false when no such dialog shows.
bool AcAnswerImportOptions(AcSession& s, const std::function<void(const AcNode& dialog)>& before = {});
// Waits for the import options dialog (up to ms) and presses its OK.
bool AcWaitAndAnswerImportOptions(AcSession& s, int ms = 30000,
                                  const std::function<void(const AcNode& dialog)>& before = {});

#ifdef VZ_DD_PEER
// Drags a file from another program (as a file manager offers it: a URI
// list) and drops it at the point; what that program said of the drag's end
// ("drag ended 1": the target offered to copy, "drag ended 0": refused),
// once the program has finished the drop or asks its import options, which
// the caller answers (AcWaitAndAnswerImportOptions).
QByteArray AcDragFileFromAnotherProgram(AcSession& s, const QString& file, QPoint to);
#endif

// The name given to each back end's row of a table.
struct AcBackendRowName {
    std::string operator()(const ::testing::TestParamInfo<AcBackend>& info) const
    {
        return AcBackendName(info.param);
    }
};
