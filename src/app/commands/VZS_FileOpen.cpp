/*
 * Replaces the working document by one loaded from a file. The new document becomes the working
 * one only after its load, and a throw from loading or from setting up the views ends in the one
 * catch block.
 */
#include "app/commands/VZS_FileOpen.h"

#include "app/commands/VZS_ProjectPath.h"
#include "app/commands/VZS_RecentFileList.h"
#include "app/document/VZSDocument.h"
#include "app/shell/VZS_ComponentFactory.h"

#include <QCoreApplication>
#include <QTimer>

bool VZS_FileOpen(const PL_FileSpec& file, const std::function<bool()>& closeCurrent, VZS_RecentFileList* recent)
{
    if (closeCurrent && !closeCurrent())
        return false;
    // This deletes the old document, whose destructor clears the shared open project and
    // templates; run later, it would clear the new document's.
    VZSWorkingDocument::Set(nullptr);
    auto* document = new VZSDocument(QCoreApplication::instance());
    const PL_FileSpec path = VZS_ResolveProjectPath(file);
    try {
        document->InitDocument(path);
        VZSWorkingDocument::Set(document);
        VZSWorkingDocument::SetUpViews(document);
        if (recent)
            recent->Add(path);
        return true;
    } catch (...) {
        if (recent) {
            const long index = recent->GetFileSpecIndex(file);
            if (index >= 0)
                recent->Remove(static_cast<unsigned long>(index));
        }
        // A throw from SetUpViews arrives with the document already set, hence the two ways to
        // delete it.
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
