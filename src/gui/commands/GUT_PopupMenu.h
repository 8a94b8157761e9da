#pragma once
// Menus whose items carry an int id (in the action's data) and report the
// chosen item through activated(int); GUT_PopupMenu adds items entered with a
// target and a slot, validated when the menu opens.

#include "core/strings/UT_String.h"
#include "gui/commands/GUT_CommandRouter.h"

#include <QKeySequence>
#include <QMenu>

#include <map>
#include <string>

class GUT_IdMenu : public QMenu {
    Q_OBJECT
public:
    explicit GUT_IdMenu(QWidget* parent = nullptr, const QString& title = QString());

    // Adds an item at index (-1 appends) under id (-1: a new id of the
    // menu's choosing, always negative); returns the id.
    int insertItem(const QString& text, int id = -1, int index = -1);
    int insertSeparator(int index = -1);
    void removeItem(int id);

    QAction* findItem(int id) const;
    // -1 when the action is not an item of this menu.
    int idOf(const QAction* action) const;
    QString text(int id) const;
    void changeItem(int id, const QString& text);
    bool isItemEnabled(int id) const;
    void setItemEnabled(int id, bool on);
    bool isItemChecked(int id) const;
    void setItemChecked(int id, bool on);

signals:
    void activated(int id);

private slots:
    void onTriggered(QAction* action);

private:
    int m_nextId = -2;
};

// The id of an item of any menu, read from its action's data; -1 when none.
int GUT_MenuItemId(const QAction* action);

class GUT_PopupMenu : public GUT_IdMenu {
    Q_OBJECT
public:
    GUT_PopupMenu(QWidget* parent, const char* name);

    // The shortcut is appended after a tab so the menu shows it; it is not bound.
    int InsertItem(const UT_String& text, const GUT_ActionTarget& target, const char* slot,
                   const QKeySequence& accel = QKeySequence(), int index = -1, int id = -1);

    // The first sub-menu titled title among parent's descendants, depth first.
    static QMenu* FindItem(const QObject* parent, const QString& title);

public slots:
    void validateMenu();
    void activateAction(int id);

private:
    struct ActionInvoker {
        GUT_ActionTarget target;
        std::string slot;
        std::string updateSlot;
    };
    std::map<int, ActionInvoker> m_invokers;
};
