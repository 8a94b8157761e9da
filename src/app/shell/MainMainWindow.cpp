#include "app/shell/MainMainWindow.h"

#include "app/shell/MainApplication.h"
#include "app/document/VZSDocument.h"
#include "document/project/CAnimationSetObj.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "gui/docking/GUT_MainWindowDock.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

MainMainWindow::MainMainWindow() : QMainWindow(nullptr, Qt::WindowFlags())
{
    setObjectName("MainMainWindow");
    // A first size until the workspace places the window.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        resize(area.width() * 3 / 4, area.height() * 3 / 4);
    }
}

MainMainWindow::~MainMainWindow() = default;

QTabBar* MainMainWindow::CreateTabBar(QWidget* parent)
{
    return new GUT_MainWindowTabBar(parent);
}

void MainMainWindow::SetupTitle()
{
    // The application decides between docking and floating layouts.
    if (MainApplication* app = MainApplication::Instance()) {
        app->SetupMainWindowTitle();
        return;
    }
    QString title = UT_Config<UT_ConfigCore>::GetInstance()->BuildProductNameTextForDisplay().ToQString();
    if (const VZSDocument* document = VZSWorkingDocument::Get(); document && document->GetAnimationSet())
        title += QStringLiteral(" - ") + document->GetAnimationSet()->Get_AnimationSet_Name().ToQString();
    setWindowTitle(title);
}

void MainMainWindow::closeEvent(QCloseEvent* event)
{
    MainApplication* app = MainApplication::Instance();
    if (app && !app->CloseWorkingDoc(true)) {
        event->ignore();
        return;
    }
    SaveState();
    QMainWindow::closeEvent(event);
    // Without a global menu bar the main window is the program: closing it
    // quits through the quit command.
    if (app && event->isAccepted())
        QTimer::singleShot(0, app, &MainApplication::OnQuit);
}

QMenu* MainMainWindow::createPopupMenu()
{
    return nullptr;
}
