#include "app/commands/VZS_FileOpen.h"

#include "app/commands/VZS_ProjectPath.h"
#include "app/commands/VZS_RecentFileList.h"
#include "app/document/VZSDocument.h"
#include "app/shell/VZS_ComponentFactory.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

bool VZS_FileOpen(const PL_FileSpec& file, const std::function<bool()>& closeCurrent, VZS_RecentFileList* recent)
{
    if (closeCurrent && !closeCurrent())
        return false;
    // Setting up the views rebuilds the menu bar, which replaces the list:
    // the current one then takes the entry.
    QPointer<VZS_RecentFileList> list(recent);
    auto current = [&list, recent]() -> VZS_RecentFileList* {
        return recent == nullptr ? nullptr : list ? list.data() : VZS_RecentFileList::Application();
    };
    VZSWorkingDocument::Set(nullptr);
    auto* document = new VZSDocument(QCoreApplication::instance());
    const PL_FileSpec path = VZS_ResolveProjectPath(file);
    try {
        document->InitDocument(path);
        VZSWorkingDocument::Set(document);
        VZSWorkingDocument::SetUpViews(document);
        if (VZS_RecentFileList* r = current())
            r->Add(path);
        return true;
    } catch (...) {
        if (VZS_RecentFileList* r = current()) {
            const long index = r->GetFileSpecIndex(file);
            if (index >= 0)
                r->Remove(static_cast<unsigned long>(index));
        }
        if (VZSWorkingDocument::Get() == document)
            VZSWorkingDocument::Set(nullptr); // deletes it
        else
            delete document;
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            QMetaObject::invokeMethod(QCoreApplication::instance(), "OnOpenProjectWizard");
        });
        return false;
    }
}
