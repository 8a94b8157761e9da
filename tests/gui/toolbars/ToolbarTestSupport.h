#pragma once
// What the toolbar tests share: a tool box that answers the commands of four
// exclusive tools (A, B, C of one group, D of another), a push command and a
// flag; the actions that name it; a resource folder with their icons; a
// preference store of the test's own.

#include "core/settings/PL_UserSettings.h"
#include "gui/GuiTestSupport.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "gui/toolbars/UI_CarbonToolBar.h"
#include "support/TempDir.h"

#include <QFile>
#include <QObject>
#include <QPainter>

#include <string>
#include <vector>

class ToolBox : public QObject {
    Q_OBJECT
public:
    explicit ToolBox(const char* name = "toolbox") { setObjectName(name); }
    int current = -1;            // the tool that is on (0..3), -1 none
    bool enabled[4] = {true, true, true, true};
    bool pushEnabled = true;
    QString pushText;            // replaces the push item's text when set
    bool pushCounts = false;     // each push names itself: "Pushed <n>"
    bool flag = false;
    std::vector<std::string> runs;

public slots:
    void OnToolA() { pick(0, "A"); }
    void OnToolB() { pick(1, "B"); }
    void OnToolC() { pick(2, "C"); }
    void OnToolD() { pick(3, "D"); }
    void OnUpdateToolA(GUT_CmdUI* ui) { tool(0, ui); }
    void OnUpdateToolB(GUT_CmdUI* ui) { tool(1, ui); }
    void OnUpdateToolC(GUT_CmdUI* ui) { tool(2, ui); }
    void OnUpdateToolD(GUT_CmdUI* ui) { tool(3, ui); }
    void OnPush()
    {
        runs.push_back("push");
        if (pushCounts)
            pushText = QString("Pushed %1").arg(runs.size());
    }
    void OnUpdatePush(GUT_CmdUI* ui)
    {
        ui->SetEnabled(pushEnabled);
        if (!pushText.isEmpty())
            ui->SetText(UT_String(pushText));
    }
    void OnFlag()
    {
        flag = !flag;
        runs.push_back("flag");
    }
    void OnUpdateFlag(GUT_CmdUI* ui)
    {
        ui->SetEnabled(true);
        ui->SetCheck(flag, false);
    }

private:
    void pick(int i, const char* name)
    {
        current = i;
        runs.push_back(name);
    }
    void tool(int i, GUT_CmdUI* ui)
    {
        ui->SetEnabled(enabled[i]);
        ui->SetCheck(current == i, true);
    }
};

// Icons in the test's resource folder, one solid colour each (the flag's
// icon is half transparent so the toggle look shows through).
struct ToolIcons {
    static QColor Colour(int i)
    {
        static const QColor colours[] = {QColor(200, 30, 30), QColor(30, 160, 30), QColor(40, 60, 210),
                                         QColor(220, 180, 20), QColor(120, 40, 160), QColor(10, 150, 150)};
        return colours[i % 6];
    }
    static void Put(const TempResources& res)
    {
        const char* names[] = {"icons/a.png", "icons/b.png", "icons/c.png", "icons/d.png", "icons/push.png"};
        for (int i = 0; i < 5; ++i)
            res.PutImage(names[i], Colour(i), QSize(32, 32));
        QImage flag(32, 32, QImage::Format_ARGB32);
        flag.fill(Qt::transparent);
        QPainter p(&flag);
        p.fillRect(QRect(8, 8, 16, 16), Colour(5));
        p.end();
        res.PutImage("icons/flag.png", flag);
    }
};

// The six actions, registered; owned by owner.
struct ToolActions {
    GUT_Action* a = nullptr;
    GUT_Action* b = nullptr;
    GUT_Action* c = nullptr;
    GUT_Action* d = nullptr;
    GUT_Action* push = nullptr;
    GUT_Action* flag = nullptr;

    static GUT_Action* Make(QObject* owner, UI_Accelerators& reg, const char* id, const char* text, const char* slot,
                            const char* icon, bool toggle, const char* target = "toolbox")
    {
        auto* action = new GUT_Action(QString(text), QKeySequence(), owner, id);
        action->Connect(GUT_ActionTarget(target), slot);
        action->setToggleAction(toggle);
        action->SetIconName(UT_String(icon), UT_String());
        reg.Add(id, UI_Accelerators::Global, "Tools", "", action);
        return action;
    }

    void Make(QObject* owner, UI_Accelerators& reg)
    {
        a = Make(owner, reg, "ToolA", "Tool A", "1OnToolA()", "icons/a.png", true);
        b = Make(owner, reg, "ToolB", "Tool B", "1OnToolB()", "icons/b.png", true);
        c = Make(owner, reg, "ToolC", "Tool C", "1OnToolC()", "icons/c.png", true);
        d = Make(owner, reg, "ToolD", "Tool D", "1OnToolD()", "icons/d.png", true);
        push = Make(owner, reg, "Push", "Push", "1OnPush()", "icons/push.png", false);
        flag = Make(owner, reg, "Flag", "Flag", "1OnFlag()", "icons/flag.png", true);
    }
};

inline void PutText(const TempResources& res, const QString& rel, const QString& text)
{
    QDir().mkpath(QFileInfo(res.Path(rel)).absolutePath());
    QFile f(res.Path(rel));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Points the preference store at a folder of the test's own.
class TempPreferences {
public:
    TempPreferences() { UserSettings::SetStoreFolders(m_dir.file("prefs"), m_dir.file("machine")); }
    ~TempPreferences() { UserSettings::SetStoreFolders("", ""); }
    TempPreferences(const TempPreferences&) = delete;
    TempPreferences& operator=(const TempPreferences&) = delete;

private:
    TestTempDir m_dir;
};
