// The start-up benchmark's peer: a bare Qt program launched the same way as
// vzstudio, showing one plain main window titled like an empty project.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.statusBar()->show();
    window.setWindowTitle(QStringLiteral("Bare Qt Main Window - Untitled"));
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
