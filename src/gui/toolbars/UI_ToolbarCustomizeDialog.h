#pragma once
// The sheet where the user arranges a window toolbar: the items it allows
// (with separator, space and flexible space), the items it shows, the
// default set, and the display mode and size. OK applies and stores them.

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class UI_CarbonToolBar;

class UI_ToolbarCustomizeDialog : public QDialog {
    Q_OBJECT
public:
    UI_ToolbarCustomizeDialog(UI_CarbonToolBar* toolbar, QWidget* parent);

    // The arrangement as it stands in the sheet.
    QStringList Identifiers() const;
    void SetIdentifiers(const QStringList& identifiers);

    QListWidget* GetAllowedList() const { return m_allowed; }
    QListWidget* GetCurrentList() const { return m_current; }
    QPushButton* GetAddButton() const { return m_add; }
    QPushButton* GetRemoveButton() const { return m_remove; }
    QPushButton* GetUpButton() const { return m_up; }
    QPushButton* GetDownButton() const { return m_down; }
    QPushButton* GetDefaultButton() const { return m_default; }
    QComboBox* GetModeBox() const { return m_mode; }
    QCheckBox* GetSmallBox() const { return m_small; }

public slots:
    void OnAdd();
    void OnRemove();
    void OnMoveUp();
    void OnMoveDown();
    void OnDefaultSet();
    void OnApply();

private:
    void addRow(QListWidget* list, const QString& identifier, int row = -1);
    QString describe(const QString& identifier) const;

    UI_CarbonToolBar* m_toolbar;
    QListWidget* m_allowed;
    QListWidget* m_current;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_up;
    QPushButton* m_down;
    QPushButton* m_default;
    QComboBox* m_mode;
    QCheckBox* m_small;
};
