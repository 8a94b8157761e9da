#pragma once
// The exposure sheet's tests run in an application object that answers the
// application's next-frame action (target "qApp", slot OnGlobalNextFrame) as
// the program's application does for the global cursor: one frame on, a
// selection collapsed onto the new cell, every observer told.

#include <QApplication>

class SheetTestApplication : public QApplication {
    Q_OBJECT
public:
    SheetTestApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    // How often the action ran.
    int nextFrames = 0;

public slots:
    void OnGlobalNextFrame();
};
