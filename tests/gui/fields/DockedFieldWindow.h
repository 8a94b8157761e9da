#pragma once
// A main window with an application-wide Return shortcut and a docked panel
// that counts the Return keys reaching it, around one field that has the
// focus: where a field must keep Return to itself.
#include "support/WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

class KeyCountingPanel : public QWidget {
public:
    using QWidget::QWidget;
    int returns = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            ++returns;
        QWidget::keyPressEvent(e);
    }
};

struct DockedFieldWindow {
    // Shows the window with the field 'make' puts in the panel, and focuses it.
    void Open(const std::function<QWidget*(QWidget* panel)>& make)
    {
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        shortcut = new QAction("Go", window.get());
        shortcut->setShortcut(QKeySequence(Qt::Key_Return));
        shortcut->setShortcutContext(Qt::ApplicationShortcut);
        window->addAction(shortcut);
        auto* dock = new QDockWidget("Panel", window.get());
        panel = new KeyCountingPanel;
        auto* layout = new QVBoxLayout(panel);
        field = make(panel);
        layout->addWidget(field);
        dock->setWidget(panel);
        window->addDockWidget(Qt::LeftDockWidgetArea, dock);
        window->resize(400, 300);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        field->setFocus();
        VZ_WAIT_EQ(QApplication::focusWidget(), field);
    }

    std::unique_ptr<QMainWindow> window;
    QAction* shortcut = nullptr;
    KeyCountingPanel* panel = nullptr;
    QWidget* field = nullptr;
};
