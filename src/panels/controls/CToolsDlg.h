#pragma once
// The curve editor's tool bar: Select, Grabber and Zoom (exclusive), the grid
// switch, fit to window, add and delete key, lock in time. Every click is one
// ToolBtnClicked with the tool; the editor checks, enables and hides buttons.

#include "core/strings/UT_String.h"
#include "panels/curves/SUI_FECommon.h"

#include <QToolBar>

#include <array>
#include <map>

class QButtonGroup;
class QToolButton;

class CToolsDlg : public QToolBar {
    Q_OBJECT
public:
    explicit CToolsDlg(QWidget* parent);

    void SetIs1DEditor(bool is1D) { m_is1D = is1D; }
    bool Is1DEditor() const { return m_is1D; }
    void ToggleButton(SUI_FECommon::enFEDTools_t tool, bool on);
    void EnableButton(SUI_FECommon::enFEDTools_t tool, bool enable);
    void ShowButton(SUI_FECommon::enFEDTools_t tool, bool show);
    QToolButton* Button(int tool) const;

signals:
    void ToolBtnClicked(SUI_FECommon::enFEDTools_t tool);

public slots:
    void OnClickedBtnArrow();
    void OnClickedBtnGrab();
    void OnClickedBtnZoom();
    void OnClickedBtnGrid();
    void OnClickedBtnFit();
    void OnClickedBtnAdd();
    void OnClickedBtnDelete();
    void OnClickedBtnLock();

private:
    void createToolsDlg();
    QToolButton* addButton(QWidget* parent, bool checkable, const UT_String& icon, SUI_FECommon::enFEDTools_t tool);

    bool m_is1D = false;
    std::array<QToolButton*, 8> m_buttons{};
    std::map<int, QAction*> m_actions;
    QButtonGroup* m_group = nullptr;
};
