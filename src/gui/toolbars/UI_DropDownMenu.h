#pragma once
// A named menu that commands open at the pointer: it is the action target
// of its name (a later menu of the same name takes over), so a command with
// that target and the slot "OnDropDown()" pops it up. A drop-down handler
// fills it each time it opens and receives the chosen item.

#include "gui/commands/GUT_DropDownButtonHandler.h"

#include <QMenu>

class UI_DropDownMenu : public QMenu {
    Q_OBJECT
public:
    UI_DropDownMenu(QWidget* parent, const QString& name);
    ~UI_DropDownMenu() override;

    void SetHandler(GUT_DropDownButtonHandler::eDropDownType type, GUT_DropDownButtonHandler* handler);

public slots:
    virtual void OnDropDown();
};
