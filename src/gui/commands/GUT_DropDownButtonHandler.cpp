/*
 * Turns a menu's signals into two virtual calls on the handler, tagged with the drop-down kind
 * given at connection. Each kind gets a single catcher, made on first use and shared by the menus
 * connected under that kind. The handler owns its catchers, and deleting them ends their menu
 * connections.
 */
#include "gui/commands/GUT_DropDownButtonHandler.h"

#include "gui/commands/GUT_PopupMenu.h"

#include <QMenu>

#include <exception>

GUT_DropDownButtonHandler::~GUT_DropDownButtonHandler()
{
    for (auto& [type, catcher] : m_catchers)
        delete catcher;
}

void GUT_DropDownButtonHandler::ConnectToDropDownMenu(eDropDownType type, QMenu* menu)
{
    SignalCatcher*& catcher = m_catchers[type];
    if (!catcher)
        catcher = new SignalCatcher(this, type);
    if (!menu)
        return;
    // The catcher is the connection's context object, so the lambda cannot run once the catcher is
    // deleted.
    QObject::connect(menu, &QMenu::aboutToShow, catcher, [catcher, menu]() { catcher->PopulateDropDownMenu(menu); });
    if (auto* idMenu = qobject_cast<GUT_IdMenu*>(menu)) {
        QObject::connect(idMenu, &GUT_IdMenu::activated, catcher, &SignalCatcher::OnDropDownMenuActivated);
    } else {
        // QMenu also emits triggered for actions of its sub-menus; the contains test leaves those
        // out.
        QObject::connect(menu, &QMenu::triggered, catcher, [catcher, menu](QAction* action) {
            if (menu->actions().contains(action) && action->data().isValid())
                catcher->OnDropDownMenuActivated(GUT_MenuItemId(action));
        });
    }
}

SignalCatcher::SignalCatcher(GUT_DropDownButtonHandler* handler, GUT_DropDownButtonHandler::eDropDownType type)
    : m_handler(handler), m_type(type)
{
}

void SignalCatcher::PopulateDropDownMenu(QWidget* menu)
{
    try {
        m_handler->PopulateDropDownMenu(m_type, qobject_cast<QMenu*>(menu));
    } catch (const std::exception& e) {
        qWarning("PopulateDropDownMenu: %s", e.what());
    }
}

void SignalCatcher::OnDropDownMenuActivated(int id)
{
    try {
        m_handler->OnDropDownMenuActivated(m_type, id);
    } catch (const std::exception& e) {
        qWarning("OnDropDownMenuActivated: %s", e.what());
    }
}
