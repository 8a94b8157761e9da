#pragma once
// The start page's dialog when no web-message service is installed: the
// page alone, without a side panel. Like the page, it ignores Escape and
// the close request; it ends when the page it holds ends.

#include <QDialog>

class WM_NestedDialog;

class VZS_StartPageDialog : public QDialog {
    Q_OBJECT
public:
    VZS_StartPageDialog(WM_NestedDialog* nested, QWidget* parent);
    ~VZS_StartPageDialog() override;

    WM_NestedDialog* Nested() const { return m_nested; }

public slots:
    void reject() override;

private:
    WM_NestedDialog* m_nested;
};
