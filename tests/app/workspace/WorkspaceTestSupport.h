#pragma once
// What the workspace tests share: the program's manager over a main window of
// the test's own with every window of the product registered, the stored
// workspace preferences emptied first, and a stand-in user for the name
// prompt that types what the test queues.

#include "app/shell/AppTestSupport.h"
#include "app/workspace/TUI_LayoutManagerInterface.h"
#include "core/settings/PR_Preferences.h"
#include "gui/commands/GUT_Action.h"
#include "gui/docking/GUT_MainWindowDock.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "gui/toolbars/UI_CarbonFloatingToolBar.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

struct WorkspaceWindowName {
    int id;
    const char* name;
};
inline const WorkspaceWindowName kWorkspaceWindows[] = {
    {2, "DrawingViewWindow"},    {3, "CameraViewWindow"},      {4, "TopViewWindow"},
    {5, "SideViewWindow"},       {6, "DopeSheetWindow"},       {7, "TemplateBrowserWindow"},
    {8, "SceneListWindow"},      {9, "FonctionEditorWindow"},  {10, "TimeLineWindow"},
    {11, "ElementPropertiesWindow"}, {12, "FontWindow"},       {13, "CellsWindow"},
    {14, "PenWindow"},           {15, "ColorWindow"},
};

// Answers the name prompts as they come: each queued text replaces the
// field's content key by key and OK is pressed; with nothing queued the
// prompt is cancelled. Records what each prompt showed first and what the
// field held after typing.
class PromptUser : public QObject {
public:
    explicit PromptUser(QStringList answers) : m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, &PromptUser::Poll);
        m_timer.start(20);
    }
    QStringList shown;   // the field's text when the prompt opened
    QStringList typed;   // the field's text after typing
    QStringList titles;

private:
    void Poll()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == m_last.data() || !dialog->isVisible())
            return;
        auto* edit = dialog->findChild<QLineEdit*>("value");
        if (!edit)
            return;
        m_last = dialog;
        shown << edit->text();
        titles << dialog->windowTitle();
        if (m_answers.isEmpty()) {
            dialog->findChild<QPushButton*>("cancel")->click();
            return;
        }
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Key by key, as typed; characters beyond ASCII as their text.
        for (const QChar c : m_answers.takeFirst()) {
            if (c.unicode() < 128)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        typed << edit->text();
        dialog->findChild<QPushButton*>("default")->click();
    }

    QStringList m_answers;
    QTimer m_timer;
    QPointer<QDialog> m_last;
};

class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App(); // start-up ran: the shortcut table holds the program's actions
        ASSERT_NE(UI_Accelerators::GetInstance(), nullptr);
        PR_Preferences::DeleteUserPref(UT_String("UserPosition/"));
        PR_Preferences::GetInstance()->SetSartingLayoutID(0);
        PR_Preferences::GetInstance()->SetEditLayoutMode(false);
        m_messages = std::make_unique<UT_MsgHandlerSetter>(&recorder);
    }
    void TearDown() override
    {
        if (manager.ProjectOpen())
            manager.ClosingApplication();
        for (auto& w : wrappers)
            manager.RemoveWindows(w->windowId(), false);
        manager.DeleteToolBars();
        wrappers.clear();
        contents.clear();
        m_messages.reset();
        PR_Preferences::DeleteUserPref(UT_String("UserPosition/"));
        PR_Preferences::GetInstance()->SetSartingLayoutID(0);
    }
    void Start(int mode, const QString& layoutFile = QString())
    {
        main.resize(1000, 700);
        manager.Init(&main, UT_String(layoutFile), mode);
        for (const WorkspaceWindowName& w : kWorkspaceWindows) {
            contents.push_back(std::make_unique<QLabel>(w.name));
            wrappers.push_back(std::make_unique<VZS_Window>(UT_String(w.name), UT_String(w.name),
                                                            contents.back().get(), w.id == 2 ? 1 : 0,
                                                            VZS_Window::WindowID(w.id)));
            manager.AddWindows(wrappers.back().get());
        }
    }
    // What opening a project does: tool bars, then the layout applied.
    void Open()
    {
        manager.LoadToolBars();
        manager.UpdateLayout();
    }
    QDockWidget* Dock(int id) { return qobject_cast<QDockWidget*>(manager.GetWindow(id)->window()); }
    static QAction* Command(const char* id)
    {
        GUT_Action* action = UI_Accelerators::GetInstance()->GetAction(QString::fromLatin1(id));
        return action ? action->GetQAction() : nullptr;
    }

    UT_RecordingMessageHandler recorder;
    QMainWindow main;
    TUI_LayoutManagerMacImpl manager;
    std::vector<std::unique_ptr<QLabel>> contents;
    std::vector<std::unique_ptr<VZS_Window>> wrappers;

private:
    std::unique_ptr<UT_MsgHandlerSetter> m_messages;
};
