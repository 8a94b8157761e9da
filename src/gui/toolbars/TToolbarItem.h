#pragma once
// One item of a window toolbar: a push item (one action), a toggle item (one
// checkable action, off and on icons) or a menu button (several actions, the
// icon of the last checked one, a menu of all). Items validate their actions
// after idle passes; a click first closes the open popups and then queues
// the action, so the click has finished before the command runs, and a
// validation pass follows the command.

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QToolButton>

#include "gui/commands/GUT_Action.h"

#include <vector>

class QMenu;
class UI_CarbonToolBar;

class TToolbarItem : public QToolButton {
    Q_OBJECT
public:
    enum Kind { kPush, kToggle, kMenuButton };

    static TToolbarItem* CreatePush(UI_CarbonToolBar* toolbar, const QString& identifier, GUT_Action* action,
                                    const QIcon& icon);
    static TToolbarItem* CreateToggle(UI_CarbonToolBar* toolbar, const QString& identifier, GUT_Action* action,
                                      const QIcon& offIcon, const QIcon& onIcon);
    // Null unless there are at least two actions and as many icons.
    static TToolbarItem* CreatePopup(UI_CarbonToolBar* toolbar, const QString& identifier,
                                     const std::vector<GUT_Action*>& actions, const std::vector<QIcon>& icons);

    Kind GetKind() const { return m_kind; }
    const QString& GetIdentifier() const { return m_identifier; }
    QString GetLabel() const { return m_label; }
    void SetLabel(const QString& label);
    bool GetOnState() const { return m_onState; }
    int GetCurrentIndex() const { return m_currentIndex; }
    std::vector<GUT_Action*> GetActions() const;
    QMenu* GetItemMenu() const { return m_menu; }
    // The icon the item shows now.
    QIcon GetImage() const { return icon(); }

    // A command of the item's menu: the one-based index of an action. Zero or
    // past the last action does nothing.
    void HandleCommand(int id);

    // Regular or small display size of the menu button (26 x 24 or 34 x 32).
    void SetSmall(bool small);

public slots:
    void validate();
    // The item was clicked (single-action items).
    void PerformAction();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TToolbarItem(UI_CarbonToolBar* toolbar, const QString& identifier, Kind kind,
                 const std::vector<GUT_Action*>& actions, const std::vector<QIcon>& icons);
    void buildMenu();
    void showCurrent();
    void run(GUT_Action* action);

    UI_CarbonToolBar* m_toolbar;
    QString m_identifier;
    QString m_label;
    Kind m_kind;
    // Actions are not owned; one destroyed reads as null and is passed over.
    std::vector<QPointer<GUT_Action>> m_actions;
    std::vector<QIcon> m_icons;
    QMenu* m_menu = nullptr;
    bool m_onState = false;
    int m_currentIndex = -1;
    bool m_small = false;
};
