#pragma once
// The application's one main window: it hosts the docked panels and the
// central editor and carries the menu bar and the status bar. Closing it
// closes the working document first (the save question); a refusal keeps
// it open. The docking layer takes the dock areas' tab bars from it.

#include "gui/docking/VZS_DockingInterfaces.h"

#include <QMainWindow>

class MainMainWindow : public QMainWindow, public VZS_MainWindowEx {
    Q_OBJECT
public:
    MainMainWindow();
    ~MainMainWindow() override;

    // Hooks around the window's stored state; nothing in this product.
    virtual void SaveState() const {}
    virtual void RestoreState() {}
    QTabBar* CreateTabBar(QWidget* parent) override;

    // The window title: the product's display name.
    void SetupTitle();

protected:
    void closeEvent(QCloseEvent* event) override;
    // No menu over the docks' and toolbars' area.
    QMenu* createPopupMenu() override;
};
