#pragma once
// Objects that fill a menu each time it opens and handle its choices. One
// catcher per drop-down kind turns a menu's signals into calls with that kind.

#include <QObject>

#include <map>

class QMenu;
class QWidget;
class SignalCatcher;

class GUT_DropDownButtonHandler {
public:
    enum eDropDownType : int {
        WindowList = 0,
        WorkspaceDropDown = 1,
        CameraDropDown = 2,
        SceneDropDown = 3,
        GoodiesMenu = 4,
        LanguageMenu = 5,
        SkinMenu = 6,
        PageFormatMenu = 7,
    };

    GUT_DropDownButtonHandler() = default;
    GUT_DropDownButtonHandler(const GUT_DropDownButtonHandler&) = delete;
    GUT_DropDownButtonHandler& operator=(const GUT_DropDownButtonHandler&) = delete;
    virtual ~GUT_DropDownButtonHandler();

    virtual void PopulateDropDownMenu(eDropDownType type, QMenu* menu) = 0;
    virtual void OnDropDownMenuActivated(eDropDownType type, int id) = 0;

    // From now on each opening of menu fills it through PopulateDropDownMenu
    // and each chosen item (its id in the action's data) reaches
    // OnDropDownMenuActivated, both with type.
    void ConnectToDropDownMenu(eDropDownType type, QMenu* menu);

private:
    std::map<eDropDownType, SignalCatcher*> m_catchers;
};

class SignalCatcher : public QObject {
    Q_OBJECT
public:
    SignalCatcher(GUT_DropDownButtonHandler* handler, GUT_DropDownButtonHandler::eDropDownType type);

public slots:
    void PopulateDropDownMenu(QWidget* menu);
    void OnDropDownMenuActivated(int id);

private:
    GUT_DropDownButtonHandler* m_handler;
    GUT_DropDownButtonHandler::eDropDownType m_type;
};
