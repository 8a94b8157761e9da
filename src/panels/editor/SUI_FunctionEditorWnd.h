#pragma once
// The function-curve editor's top-level window: the editor in the middle,
// five tool bars on top, the frame and value in the status bar with the sync
// box and two toggles, and the value fields in a dock that moves between the
// right and the bottom edge as the window's proportions change.

#include "app/editors/VZS_EditorInterfaces.h"
#include "gui/widgets/UI_MultipleDirectionWidgetInterface.h"
#include "panels/editor/CFunctionEditor2.h"

#include <QMainWindow>
#include <QStatusBar>

#include <map>
#include <vector>

class GUT_DockWidget;
class QCheckBox;
class QLabel;
class QToolBar;
class QToolButton;

class SU_FctEditorStatusBar : public QStatusBar {
    Q_OBJECT
public:
    SU_FctEditorStatusBar(QWidget* parent, QCheckBox* syncBox);
    void SetFrame(int frame);
    void SetValue(double value);
    QLabel* FrameLabel() const { return m_frame; }
    QLabel* ValueLabel() const { return m_value; }
    QToolButton* PanelToggle() const { return m_panelToggle; }
    QToolButton* ToolBarToggle() const { return m_toolBarToggle; }

signals:
    void showEditingPanel(bool show);
    void showToolBar(bool show);

public slots:
    void OnShowHideEditingPanel(bool show) { emit showEditingPanel(show); }
    void OnShowHideToolBar(bool show) { emit showToolBar(show); }

private:
    QLabel* m_frame;
    QLabel* m_value;
    QCheckBox* m_syncBox;
    QToolButton* m_panelToggle;
    QToolButton* m_toolBarToggle;
};

class SUI_FctEditorPanel : public UI_MultipleDirectionWidgetInterface {
    Q_OBJECT
public:
    explicit SUI_FctEditorPanel(QWidget* parent);
    void AddWidget(QWidget* widget);
    void UpdateLayout() override;

private:
    QBoxLayout* m_box = nullptr;
    std::vector<QWidget*> m_widgets;
};

class SUI_FunctionEditorWnd : public QMainWindow, public SUI_FunctionEditorWndInterface {
    Q_OBJECT
public:
    SUI_FunctionEditorWnd(CAnimationSetObj* project, SPO_SettingsMgr* settings, QWidget* parent = nullptr);

    // Makes this window the one the shell creates for the curve editor.
    static void Install();

    QWidget* widget() override { return this; }
    CFunctionEditor2* editor() override { return m_editor; }

    void ShowTool(CFunctionEditor2::enToolsGroup group, bool show);
    void UpdateFrameValue(double frame, double value);
    void SetEditionPanelArea(Qt::DockWidgetArea area);
    void UpdatePanelPosition(const QSize& size);

    QToolBar* ToolBarOf(CFunctionEditor2::enToolsGroup group) const { return m_toolBars.at(group); }
    bool GroupWish(CFunctionEditor2::enToolsGroup group) const { return m_groupVisible.at(group); }
    SU_FctEditorStatusBar* StatusBar() const { return m_statusBar; }
    GUT_DockWidget* Dock() const { return m_dock; }
    SUI_FctEditorPanel* Panel() const { return m_panel; }
    QCheckBox* SyncBox() const { return m_syncBox; }

public slots:
    void OnShowHideToolBar(bool show);
    void OnShowHideEditingPanel(bool show);

protected:
    QMenu* createPopupMenu() override { return nullptr; }
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CFunctionEditor2* m_editor = nullptr;
    // The dock the editor sits in, watched for its tab being brought forward.
    QWidget* m_watchedDock = nullptr;
    bool m_toolBarsShown = true;
    std::map<CFunctionEditor2::enToolsGroup, QToolBar*> m_toolBars;
    std::map<CFunctionEditor2::enToolsGroup, bool> m_groupVisible;
    SU_FctEditorStatusBar* m_statusBar = nullptr;
    SUI_FctEditorPanel* m_panel = nullptr;
    GUT_DockWidget* m_dock = nullptr;
    QCheckBox* m_syncBox = nullptr;
};
