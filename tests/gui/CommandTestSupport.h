#pragma once
// Receivers for the command-routing tests: each logs which of its command
// and update slots ran, so a test reads the route a command took.

#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/commands/GUT_Validators.h"

#include <QApplication>
#include <QObject>
#include <QWidget>

#include <string>
#include <vector>

// The route log, shared by every receiver.
inline std::vector<std::string>& RouteLog()
{
    static std::vector<std::string> log;
    return log;
}

// The view a canvas delegates to: it alone has cut().
class RouteView : public QObject {
    Q_OBJECT
public slots:
    void cut() { RouteLog().push_back("view.cut"); }
    void updateCut(GUT_CmdUI*) { RouteLog().push_back("view.updateCut"); }
};

class RouteCanvas : public QWidget {
    Q_OBJECT
public:
    explicit RouteCanvas(QWidget* parent = nullptr) : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(80, 60);
    }
    RouteView view;
    int delegateAsks = 0;
public slots:
    void GetDelegate(QObject** delegate)
    {
        ++delegateAsks;
        *delegate = &view;
    }
    void copy() { RouteLog().push_back("canvas.copy"); }
    void updateCopy(GUT_CmdUI*) { RouteLog().push_back("canvas.updateCopy"); }
};

class RoutePanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
public slots:
    void paste() { RouteLog().push_back("panel.paste"); }
    void updatePaste(GUT_CmdUI*) { RouteLog().push_back("panel.updatePaste"); }
    // Also the view's slot: a focused canvas must reach the view first.
    void cut() { RouteLog().push_back("panel.cut"); }
};

class RouteDocument : public QObject {
    Q_OBJECT
public slots:
    void OnFileSave() { RouteLog().push_back("document.save"); }
    void OnUpdateFileSave(GUT_CmdUI* ui)
    {
        RouteLog().push_back("document.updateSave");
        ui->SetText("Save \"Doc\"");
    }
};

// A receiver whose update slot does what the test says.
class CommandReceiver : public QObject {
    Q_OBJECT
public:
    explicit CommandReceiver(const char* name = "receiver", QObject* parent = nullptr) : QObject(parent)
    {
        setObjectName(name);
    }
    bool enable = true;
    bool check = false;
    bool checkInMenu = true;
    QString text;
    int performed = 0;
    int updates = 0;
public slots:
    void OnToggle() { ++performed; check = !check; }
    void OnUpdateToggle(GUT_CmdUI* ui)
    {
        ++updates;
        if (!enable)
            ui->SetEnabled(false);
        ui->SetCheck(check, checkInMenu);
        if (!text.isEmpty())
            ui->SetText(UT_String(text));
    }
    void plain() { ++performed; }
    void takesInt(int) { ++performed; }
    void flag(int) { ++performed; }
    void withPointer(int*) { ++performed; }
};

// One of many targets of the idle-validation tests and benchmark.
class BusyReceiver : public QObject {
    Q_OBJECT
public:
    explicit BusyReceiver(int index) { setObjectName(QString("busy%1").arg(index)); }
    static inline int updates = 0;
public slots:
    void OnWork() {}
    void OnUpdateWork(GUT_CmdUI* ui)
    {
        ++updates;
        ui->SetCheck(true);
    }
};

// Runs queued events until neither validator has a pass pending.
inline void SettleValidators()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        if (!GUT_IdleTimeValidator::GetInstance()->IsPending() && !GUT_KeyPressValidator::GetInstance()->IsPending())
            return;
    }
}
