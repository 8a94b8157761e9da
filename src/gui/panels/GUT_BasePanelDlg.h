#pragma once
// The life cycle every panel follows: finish creation, refresh everything,
// refresh what depends on the frame, commit a field when it loses focus.

#include <QWidget>

class GUT_BasePanelDlg : public QWidget {
    Q_OBJECT
public:
    GUT_BasePanelDlg(QWidget* parent, const char* name);
    ~GUT_BasePanelDlg() override;

    // Called by the creator once the panel's widgets exist.
    virtual void FinishCreate() {}
    // Re-reads everything the panel shows.
    virtual void Refresh() = 0;
    // Re-reads what depends on the current frame.
    virtual void RefreshForFrameChange() {}
    // Commits the value of the field being edited.
    virtual void OnEditLostFocus() {}

public slots:
    // Connected to the fields' lost-focus and Return signals. A focus change
    // caused by the commit itself does not commit again.
    void OnLineEditLostFocus();

private:
    bool m_inFocusHandling = false;
};
