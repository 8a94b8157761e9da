/*
 * Makes a toolbar that can be reached by name as a command target and, given a window, docks it
 * there. The update method reports visibility as the check mark, and the slot toggles it.
 */
#include "gui/commands/GUT_ToolBar.h"

#include "gui/commands/GUT_CommandRouter.h"

#include <QMainWindow>

GUT_ToolBar::GUT_ToolBar(const QString& title, QMainWindow* window, QWidget*, bool, const char* name,
                         Qt::WindowFlags)
    : QToolBar(title, window)
{
    setUp(window, name);
}

GUT_ToolBar::GUT_ToolBar(QMainWindow* window, const char* name) : QToolBar(window) { setUp(window, name); }

void GUT_ToolBar::setUp(QMainWindow* window, const char* name)
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    // Must follow setObjectName, because the target list files the object under its name.
    GUT_ActionTargetList::GetInstance()->RegisterTarget(this);
    if (window)
        window->addToolBar(this);
}

void GUT_ToolBar::UpdateShowToolBar(GUT_CmdUI* record)
{
    if (!record)
        return;
    record->SetEnabled(true);
    record->SetCheck(isVisible(), true);
}

void GUT_ToolBar::OnShowToolBar()
{
    if (!isVisible()) {
        show();
        // A minimised window still counts as visible, so it is restored here rather than hidden.
        raise();
    } else if (isMinimized()) {
        showNormal();
        raise();
    } else {
        hide();
    }
}

void GUT_ToolBar::KeepVertical()
{
    connect(this, &QToolBar::orientationChanged, this, &GUT_ToolBar::TrackOrientation, Qt::UniqueConnection);
}
