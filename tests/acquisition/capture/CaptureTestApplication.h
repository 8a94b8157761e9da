#pragma once
// The capture tests run in an application object that answers the
// application's next-frame action (slot OnGlobalNextFrame on the
// application) as the program does for the global cursor: one frame on, a
// selection collapsed onto the new cell, the cursor channel told.

#include <QApplication>

class CaptureTestApplication : public QApplication {
    Q_OBJECT
public:
    CaptureTestApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    int nextFrames = 0;
    // The action does nothing, as while a drawing tool is in use.
    bool refuseNextFrame = false;

public slots:
    void OnGlobalNextFrame();
};

inline CaptureTestApplication* CaptureApp() { return static_cast<CaptureTestApplication*>(qApp); }
