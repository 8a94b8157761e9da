#pragma once
// Two small controls of the curve editor: the row of projections of a 3D path
// and the preset-shape button with its menu. They only report the user's
// choice; the editor applies it.

#include "core/strings/UT_String.h"

#include <QToolButton>
#include <QWidget>

#include <array>
#include <map>

class QAction;
class QButtonGroup;
class QMenu;

class CProjectionDlg : public QWidget {
    Q_OBJECT
public:
    enum enProjection_t { eNorthSouth = 0, eEastWest = 1, eFrontBack = 2 };

    explicit CProjectionDlg(QWidget* parent);

    QToolButton* addButton(int id, const UT_String& iconPath);
    void EnableProjection(enProjection_t projection, bool enable);
    // Checks the button, even a disabled one; emits nothing.
    void SelectProjection(int projection);
    QToolButton* Button(int projection) const;

signals:
    void pressed(int projection);

public slots:
    void OnButtonClicked(int id);

private:
    std::array<QToolButton*, 3> m_buttons{};
    QButtonGroup* m_group = nullptr;
};

class CReshapeDlg : public QToolButton {
    Q_OBJECT
public:
    enum enReshape_t {
        eConstant = 0, eEaseInOut = 1, eExtremeEaseInOut = 2, eLinear = 3,
        eFastInOut = 4, eExtremeFastInOut = 5, eSlowAcceleration = 6, eSlowDeceleration = 7
    };

    explicit CReshapeDlg(QWidget* parent);

    void SetReshapeForm(int form);
    void EnableReshape(enReshape_t form, bool enable, bool keepCurrent);
    int CurrentForm() const { return m_current; }
    QMenu* Menu() const { return m_menu; }
    QAction* ActionOf(int form) const;

signals:
    void ReshapeClicked(int pShape, bool pApplyToAllSegments);

public slots:
    void OnShapeClicked();
    void OnShapeActivated(QAction* menuAction);

private:
    QMenu* m_menu = nullptr;
    std::map<int, QAction*> m_actions;
    std::array<bool, 8> m_enabled{};
    int m_current = 0;
    QAction* m_currentAction = nullptr;
};
