#pragma once
// The group tool button of docked toolbars: one button carrying several tool
// commands in its menu and showing the one that is on. After every idle pass
// it takes the icon, tool tip and help text of the first action that is on,
// the disabled look of its current action, and (when exclusive) checks
// itself while a tool of its group is on.

#include <QToolButton>

#include <vector>

class GUT_Action;
class QMenu;

class UI_DrawingToolButton : public QToolButton {
    Q_OBJECT
public:
    UI_DrawingToolButton(QWidget* parent, bool exclusive);
    ~UI_DrawingToolButton() override;

    void addTool(GUT_Action* action);

    GUT_Action* GetCurrentAction() const { return m_current; }
    const std::vector<GUT_Action*>& GetActions() const { return m_actions; }
    bool IsExclusive() const { return m_exclusive; }

public slots:
    void buttonActivated();
    void actionDeleted(QObject* action);
    void validateToolAction();

private:
    void showAction(GUT_Action* action);

    GUT_Action* m_current = nullptr;
    bool m_exclusive;
    bool m_enabledShown = false;
    std::vector<GUT_Action*> m_actions;
};
