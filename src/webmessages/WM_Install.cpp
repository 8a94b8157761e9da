/*
 * Gives the shell's component factory the functions through which it reaches the web messages. The
 * lambdas capture nothing and so stay valid after this function returns; the provider's state is
 * looked up at each call.
 */
#include "webmessages/WM_Install.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "gui/dialogs/WM_NestedDialog.h"
#include "webmessages/WM_MessageProvider.h"
#include "webmessages/WM_SideWebMessageDlg.h"
#include "webmessages/WM_WebMessageDlg.h"

#include <QPixmap>

void WM_InstallWebMessages()
{
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    VZS_ComponentFactory::WebMessages messages;
    messages.init = [](const WM_AppContext* context, bool fetch) { WM_MessageProvider::init(context, fetch); };
    messages.close = [] { WM_MessageProvider::close(); };
    messages.isSupportedContext = [](int context) {
        // The null test comes first, so without an application context the answer is false and the
        // provider is not asked.
        return WM_MessageProvider::appContext() != nullptr && WM_MessageProvider::isSupportedContext(context);
    };
    messages.runDialog = [](int context, QWidget*) {
        // exec() blocks until the popup is closed, and the dialog is destroyed when the lambda
        // returns.
        WM_WebMessageDlg dialog(context, nullptr, "webMessageDlg");
        dialog.exec();
    };
    factory.webMessages = messages;

    VZS_ComponentFactory::SideWebMessageDialog side;
    // The start page: with its context, the message shows and the arrows are
    // kept; without it the message is hidden. The toggle stays hidden.
    side.create = [](QDialog* nested, int context, const QPixmap& left, const QPixmap& right, bool arrows,
                     QWidget* parent) -> QDialog* {
        // A null dialog or one of another class gives a null result, so the caller must check it
        // before use.
        auto* page = qobject_cast<WM_NestedDialog*>(nested);
        if (!page)
            return nullptr;
        return new WM_SideWebMessageDlg(page, context, arrows ? left : QPixmap(), arrows ? right : QPixmap(),
                                        true, arrows, parent, "sideWebMessageDlg");
    };
    side.showsWebMessages = [](QDialog* dialog) {
        const auto* side = qobject_cast<WM_SideWebMessageDlg*>(dialog);
        return side != nullptr && side->showsMessage();
    };
    factory.sideWebMessageDialog = side;
}
