#include "app/commands/VZS_FileMenu.h"

#include "app/commands/VZS_FileOpen.h"
#include "app/commands/VZS_RecentFileList.h"
#include "app/document/VZSDocument.h"
#include "app/shell/MainApplication.h"
#include "app/shell/VZS_ComponentFactory.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

namespace {
void OpenRecent(VZS_RecentFileList* list, int position, const std::function<bool()>& closeCurrent,
                const std::function<void()>& opened)
{
    // The application's own command when it runs (the list is its list).
    if (MainApplication* app = MainApplication::Instance(); app && list == app->GetRecentFileList()) {
        QMetaObject::invokeMethod(app, "OpenRecent", Q_ARG(int, position));
        return;
    }
    const PL_FileSpec file = list->GetFileSpec(static_cast<unsigned long>(position));
    // A file gone since the menu filled: nothing (the list drops it next time).
    if (!file.IsValid() || file.TestAccess(false) != 0)
        return;
    if (closeCurrent && !closeCurrent())
        return;
    QPointer<VZS_RecentFileList> guard(list);
    // Leave the menu first; the open pumps events of its own.
    QTimer::singleShot(0, QCoreApplication::instance(), [guard, file, opened] {
        VZS_FileOpen(file, nullptr, guard.data());
        if (opened)
            opened();
    });
}
} // namespace

QMenu* VZS_AddFileMenu(QMenuBar* bar, std::function<bool()> closeCurrent, std::function<void()> opened)
{
    QMenu* file = bar->addMenu(QCoreApplication::translate("VZS_FileMenu", "&File"));
    file->setObjectName("_fileMenu");
    QAction* close = file->addAction(QCoreApplication::translate("VZS_FileMenu", "&Close"));
    close->setObjectName("_fileClose");
    QObject::connect(file, &QMenu::aboutToShow, close, [close] { close->setEnabled(VZSWorkingDocument::Get()); });
    QObject::connect(close, &QAction::triggered, file, [closeCurrent, opened] {
        if (!VZSWorkingDocument::Get() || (closeCurrent && !closeCurrent()))
            return;
        if (opened)
            opened();
        // The start page comes once the menu has closed.
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            QMetaObject::invokeMethod(QCoreApplication::instance(), "OnOpenProjectWizard");
        });
    });
    QMenu* recent = file->addMenu(QCoreApplication::translate("VZS_FileMenu", "Open &Recent"));
    recent->setObjectName("_recentMenu");
    // The list may be replaced; the menu binds to whichever is current as it
    // opens (this connection runs before the list's own).
    QObject::connect(recent, &QMenu::aboutToShow, recent, [recent, closeCurrent, opened] {
        VZS_RecentFileList* list = VZS_RecentFileList::Application();
        if (list->Menu() == recent)
            return;
        list->ConnectToMenu(recent);
        QObject::connect(list, &VZS_RecentFileList::FileSelected, recent,
                         [list, closeCurrent, opened](int position) { OpenRecent(list, position, closeCurrent, opened); });
        QMetaObject::invokeMethod(list, "PopulateMenu", Qt::DirectConnection);
    });
    return file;
}
