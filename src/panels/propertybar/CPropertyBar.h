#pragma once
// The property bar: one page stack holding the element, camera, peg,
// motion-path point, colour-transform and drop-shadow panels, showing the one
// that fits the kind of the current selection. It follows only the global
// cursor's selection notifications and turns the page only when the kind
// worked out from the selection differs from the one worked out before, so
// moving the frame or reselecting within one kind rebuilds nothing. It edits
// nothing itself: every field belongs to the hosted panels.

#include "gui/panels/GUT_PropertyPanel.h"

class QStackedWidget;

class CPropertyBar : public GUT_PropertyPanel {
    Q_OBJECT
public:
    enum PanelType {
        kBlank = 0,
        kElement = 1,
        kPeg = 2,
        kCamera = 3,
        kSplinePoint = 4,
        kColorTransform = 5,
        kDropShadow = 6,
    };
    static constexpr int kPanelCount = 7;

    CPropertyBar(QWidget* parent, const char* name);
    ~CPropertyBar() override;

    void DisplayPanel(PanelType kind);
    void SetWorkingDoc(TUI_DocumentInterface* doc) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;
    // The hosted panels refresh themselves.
    void Refresh() override {}

    // The panel kind the global cursor's selection asks for; `previous` when
    // the selection matches no kind (several kinds at once, a page element).
    static PanelType Classify(PanelType previous);

    QStackedWidget* PageStack() const { return m_stack; }
    QWidget* BlankPage() const { return m_blank; }
    // The hosted panel of a kind; null for the blank page or a form that gave no panel.
    GUT_PropertyPanel* Panel(PanelType kind) const;
    PanelType ShownKind() const { return m_shown; }
    PanelType ComputedKind() const { return m_computed; }

    // The form of a panel kind (null for the blank page).
    static const char* FormOf(PanelType kind);

private:
    QStackedWidget* m_stack = nullptr;
    QWidget* m_blank = nullptr;
    GUT_PropertyPanel* m_panels[kPanelCount] = {};
    PanelType m_computed = kBlank;
    PanelType m_shown = kBlank;
};
