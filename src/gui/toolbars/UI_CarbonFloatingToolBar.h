#pragma once
// The floating tool palette: a small tool window holding one column of
// 40 x 40 buttons, each carrying one action or a group of actions with a
// menu. It is a named command target (an action naming it reaches its show
// slot), its buttons validate after idle passes, and its close box only
// hides it. Unlike the window toolbar, a palette button runs its action at
// once and validates right after.
//
// A palette may instead live in a dock of a main window (DockInto): its
// buttons then flow top to bottom into as many 40-pixel columns as the
// height its place leaves needs, and the user may float the dock, move it to
// the other side or close it. Visibility and position then are the dock's.

#include "gui/commands/GUT_CmdUI.h"

#include <QDockWidget>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <memory>
#include <vector>

class GUT_Action;
class QMainWindow;
class QMenu;

// One palette button. A single-action button shows its action's icon, in the
// toggle look while the action is on; a group button shows the last checked
// action of its group (the toggle look while any is on) with a small triangle
// and opens the group's menu when held.
class UI_BevelToolButton : public QToolButton {
    Q_OBJECT
public:
    // Both throw the integer -1 when there is no action to carry.
    UI_BevelToolButton(GUT_Action* action, QWidget* window, const QRect& cell);
    UI_BevelToolButton(const std::vector<GUT_Action*>& actions, QWidget* window, const QRect& cell);

    GUT_Action* GetCurrentAction() const { return m_current; }
    const std::vector<GUT_Action*>& GetActions() const { return m_actions; }
    bool IsGroup() const { return !m_actions.empty(); }
    // The control's value (single-action buttons): the action's checked state
    // at the last validation.
    bool GetValue() const { return m_value; }
    // Whether any action of the group was on at the last validation.
    bool GetIsOn() const { return m_isOn; }
    QIcon GetContent() const { return m_content; }
    QMenu* GetButtonMenu() const { return m_menu; }
    // The checked item of the menu (one-based), 0 without menu.
    int GetMenuValue() const;

    // The command of the button itself (-1) or of its menu item (1..n).
    // Every other id does nothing.
    void HandleCommand(int id);

    // The icon's place in the button: 32 x 32, centred.
    QRect IconRect() const;

public slots:
    void validate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setUp(QWidget* window, const QRect& cell);
    void setHelpTag(GUT_Action* action);
    void runAction(GUT_Action* action);

    GUT_Action* m_current = nullptr;
    std::vector<GUT_Action*> m_actions;
    std::vector<QIcon> m_icons;
    QIcon m_content;
    QMenu* m_menu = nullptr;
    bool m_value = false;
    bool m_isOn = false;
};

class UI_CarbonFloatingToolBar : public QObject {
    Q_OBJECT
public:
    explicit UI_CarbonFloatingToolBar(const char* name);
    ~UI_CarbonFloatingToolBar() override;

    void AddAction(GUT_Action* action);
    void AddActions(const std::vector<GUT_Action*>& actions);

    bool IsVisible() const;
    // The global position of the window's content and whether it is shown.
    void GetState(int& x, int& y, bool& visible) const;
    // Shows the window when visible is true (it never hides it), then moves
    // its content to (x, y) without raising it.
    void RestoreState(int x, int y, bool visible);

    // The widget holding the buttons: the palette's own window, or the
    // content of its dock while docked.
    QWidget* GetWindow() const { return m_window.get(); }
    const std::vector<UI_BevelToolButton*>& GetButtons() const { return m_buttons; }

    // Moves the buttons into a dock of the main window, added to the area
    // (left or right; the dock may go to either side). The dock is named
    // after the palette, so that the main window's saved state keeps its
    // place, and titled with the window's title. Docking again does nothing.
    void DockInto(QMainWindow* mainWindow, Qt::DockWidgetArea area);
    // Gives the buttons back to the palette's own window (hidden); the dock
    // goes. Also what happens when the main window deletes the dock.
    void Undock();
    bool IsDocked() const { return m_dock != nullptr; }
    QDockWidget* GetDock() const { return m_dock; }

public slots:
    void validate();
    void OnShowToolBar();
    void OnUpdateShowToolBar(GUT_CmdUI* record);

private:
    QRect newCell();

    std::unique_ptr<QWidget> m_window;
    std::vector<UI_BevelToolButton*> m_buttons;
    QPointer<QDockWidget> m_dock;
};
