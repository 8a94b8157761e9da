#pragma once
// DS_ButtonBar: the exposure-sheet window's toolbar ("xsheet_toolbar"): the
// application's element-add and display actions found by id (an id the
// action table does not know is left out), then the scene-list and
// context-menu buttons, plain actions that nothing validates.

#include "gui/commands/GUT_ToolBar.h"

#include <QStringList>

class QAction;
class UI_Accelerators;

class DS_ButtonBar : public GUT_ToolBar {
    Q_OBJECT
public:
    explicit DS_ButtonBar(QMainWindow* window);

    // The action ids, in toolbar order; empty strings are separators.
    static QStringList ActionIds();
    void UpdateShowToolBar(GUT_CmdUI* record) override;

    QAction* SceneListAction() const { return m_sceneList; }
    QAction* ContextMenuAction() const { return m_contextMenu; }

private:
    QMainWindow* m_window;
    QAction* m_sceneList = nullptr;
    QAction* m_contextMenu = nullptr;
};
