/*
 * Registers each menu as an action target when it is built, removes it when it is destroyed, and
 * pops it up at the pointer in OnDropDown.
 */
#include "gui/toolbars/UI_DropDownMenu.h"

#include "gui/commands/GUT_CommandRouter.h"

#include <QCursor>

UI_DropDownMenu::UI_DropDownMenu(QWidget* parent, const QString& name) : QMenu(parent)
{
    // Set before registering, because the menu is a target under this name.
    setObjectName(name);
    GUT_ActionTargetList* targets = GUT_ActionTargetList::GetInstance();
    if (targets->IsRegistred(this))
        targets->UnregisterTarget(this);
    targets->RegisterTarget(this);
}

UI_DropDownMenu::~UI_DropDownMenu() { GUT_ActionTargetList::GetInstance()->UnregisterTarget(this); }

void UI_DropDownMenu::SetHandler(GUT_DropDownButtonHandler::eDropDownType type, GUT_DropDownButtonHandler* handler)
{
    if (handler)
        handler->ConnectToDropDownMenu(type, this);
}

void UI_DropDownMenu::OnDropDown()
{
    const QList<QAction*> items = actions();
    popup(QCursor::pos(), items.isEmpty() ? nullptr : items.front());
}
