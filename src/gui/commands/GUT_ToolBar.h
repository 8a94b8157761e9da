#pragma once
// A toolbar registered as a command target under its object name, so that
// an action with that target and the slot OnShowToolBar() shows, hides and
// checks it.

#include "gui/commands/GUT_CmdUI.h"

#include <QToolBar>

class QMainWindow;

class GUT_ToolBar : public QToolBar {
    Q_OBJECT
public:
    // The extra parent, flag and window flags have no effect.
    GUT_ToolBar(const QString& title, QMainWindow* window, QWidget* parent, bool, const char* name,
                Qt::WindowFlags = {});
    GUT_ToolBar(QMainWindow* window, const char* name);

    virtual void UpdateShowToolBar(GUT_CmdUI* record);
    void KeepVertical();

public slots:
    void LoadPosition() {}
    void SavePosition() {}
    void OnShowToolBar();
    void OnUpdateShowToolBar(GUT_CmdUI* record) { UpdateShowToolBar(record); }
    void TrackOrientation(Qt::Orientation) {}

private:
    void setUp(QMainWindow* window, const char* name);
};
