#pragma once
// Hosts the element, camera, peg and effect panels in one window: the page shown
// follows the kind of the current selection (camera, element, peg, colour
// transform, drop shadow, a motion-path point, or none)
// and changes only when that kind changes. Installed as the shell's property
// bar (docking layouts) and properties window (the other layouts) while no
// other host is installed.

#include "gui/panels/GUT_PropertyPanel.h"

class QStackedWidget;

class CScenePanelStack : public GUT_PropertyPanel {
    Q_OBJECT
public:
    enum Page { kNone = 0, kElement = 1, kCamera = 2, kPeg = 3, kColorTransform = 4, kDropShadow = 5, kSplinePoint = 6 };
    static constexpr int kPageCount = 7;

    CScenePanelStack(QWidget* parent, const char* name);
    ~CScenePanelStack() override;

    void SetWorkingDoc(TUI_DocumentInterface* doc) override;
    void Refresh() override;

    // The kind of page the current selection asks for.
    static Page PageFor();
    Page CurrentPage() const { return m_page; }
    // The panel of a page (null for none, or when its form failed).
    GUT_PropertyPanel* PanelOf(Page page) const;

    // Fills the shell's property-bar and properties-window kinds when empty.
    static void InstallIntoShell();

private:
    QStackedWidget* m_stack = nullptr;
    QWidget* m_empty = nullptr;
    GUT_PropertyPanel* m_panels[kPageCount] = {};
    Page m_page = kNone;
};
