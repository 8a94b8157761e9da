#pragma once
// The main window's camera and scene drop-downs: each menu is filled as it
// opens (item ids 0, 1, 2, ... mapped to what they stand for) and the chosen
// id switches the current scene's camera (one undoable step) or the
// project's current scene (no undo step). Each handler is a child of its
// menu and lives as long as it.

#include "gui/commands/GUT_DropDownButtonHandler.h"

#include <QObject>

#include <map>

class AS_DopeSheetLevelObj;
class CAnimationSetObj;
class CDopeSheetObj;

class GTL_CameraDropDownhandler : public QObject, public GUT_DropDownButtonHandler {
    Q_OBJECT
public:
    GTL_CameraDropDownhandler(QObject* parent, CAnimationSetObj* project);

    void PopulateDropDownMenu(GUT_DropDownButtonHandler::eDropDownType type, QMenu* menu) override;
    void OnDropDownMenuActivated(GUT_DropDownButtonHandler::eDropDownType type, int id) override;

    const std::map<int, AS_DopeSheetLevelObj*>& ItemMap() const { return m_itemMap; }

private:
    CAnimationSetObj* m_animationSet;
    std::map<int, AS_DopeSheetLevelObj*> m_itemMap;
};

class GTL_SceneDropDownhandler : public QObject, public GUT_DropDownButtonHandler {
    Q_OBJECT
public:
    GTL_SceneDropDownhandler(QObject* parent, CAnimationSetObj* project);

    void PopulateDropDownMenu(GUT_DropDownButtonHandler::eDropDownType type, QMenu* menu) override;
    void OnDropDownMenuActivated(GUT_DropDownButtonHandler::eDropDownType type, int id) override;

    const std::map<int, CDopeSheetObj*>& ItemMap() const { return m_itemMap; }

private:
    CAnimationSetObj* m_animationSet;
    std::map<int, CDopeSheetObj*> m_itemMap;
};
