/*
 * Ties a dialog built from a form file to a controller that decides its result. LoadDialog builds
 * the dialog and hands it to SetDialog, which also gives it the shortcut of the close command.
 * Exec runs it modally: Accept and Reject write m_result and hide the dialog, which ends the run,
 * and a dialog that closed by other means is mapped onto the same two slots. The dialog is held by
 * a QPointer, which turns null if its parent window deletes it first.
 */
#include "gui/forms/UI_DialogController.h"

#include "core/base/UT_Logging.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_MessageHandler.h"
#include "gui/commands/GUT_Action.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/shortcuts/GUT_ResourceXml.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "gui/widgets/UI_OKCancelButtons.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QShortcut>

#include <stdexcept>

UI_DialogController::UI_DialogController(QObject* parent, const char* name) : QObject(parent)
{
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
}

UI_DialogController::~UI_DialogController()
{
    // The dialog goes after the controller's own class is gone: hiding it
    // moves the focus, and a field losing it (editingFinished) must not call
    // a slot of the part already destroyed.
    if (QDialog* dialog = m_dialog.data()) {
        // disconnect works on one sender at a time, so the dialog and then its descendants are cut
        // off in turn.
        dialog->disconnect(this);
        for (QObject* child : dialog->findChildren<QObject*>())
            child->disconnect(this);
        delete dialog;
    }
}

void UI_DialogController::LoadDialog(const char* form, QWidget* parent, bool loadToolTips)
{
    const UT_String name(form != nullptr ? form : "");
    QDialog* dialog = nullptr;
    if (GUT_IsSafeResourceName(name)) {
        const UT_String path = RM_CoreResource::RM_GetResourcePath(name);
        QFile file(path.ToQString());
        if (!path.empty() && file.open(QIODevice::ReadOnly)) {
            UI_WidgetFactory factory;
            QWidget* root = factory.load(&file, parent);
            dialog = qobject_cast<QDialog*>(root);
            // The factory has built a whole widget tree by now; a root that is no dialog would
            // otherwise leak.
            if (dialog == nullptr)
                delete root;
        }
    }
    // A refused name, an empty path, an unreadable file and a root that is no dialog all arrive
    // here as null.
    if (dialog == nullptr) {
        const std::string message = "The form \"" + name.utf8() + "\" cannot be loaded.";
        UT_ErrorMessage(UT_String(message.c_str()));
        throw std::runtime_error(message);
    }
    SetDialog(dialog);
    // CustomizeWindowHint turns off the default title bar hints, leaving the title and the system
    // menu named here.
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint);
    if (loadToolTips)
        LoadToolTips(dialog);
}

void UI_DialogController::SetDialog(QDialog* dialog)
{
    // Deferred, so a handler of the old dialog that is still running can return first.
    if (m_dialog != nullptr && m_dialog != dialog)
        m_dialog->deleteLater();
    m_dialog = dialog;
    if (dialog == nullptr)
        return;
    const UI_Accelerators* registry = UI_Accelerators::GetInstance();
    GUT_Action* close = registry != nullptr ? registry->GetAction("CloseActiveWindow") : nullptr;
    if (close != nullptr && !close->accel().isEmpty()) {
        auto* shortcut = new QShortcut(close->accel(), dialog);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, dialog, &QDialog::close);
        // If another active shortcut has the same key, Qt emits this signal instead of activated;
        // the key then still closes the dialog.
        connect(shortcut, &QShortcut::activatedAmbiguously, dialog, &QDialog::close);
    }
}

int UI_DialogController::Exec()
{
    if (m_dialog == nullptr)
        return m_result;
    qCDebug(lcGui) << "UI_DialogController::Exec() -->flags = " << m_dialog->windowFlags();
    qCDebug(lcGui) << "UI_DialogController::Exec() -->parent = " << m_dialog->parent();
    qCDebug(lcGui) << "UI_DialogController::Exec() -->parentWidget = " << m_dialog->parentWidget();
    // -1 means undecided; Accept or Reject running during exec() replaces it.
    m_result = -1;
    // When Accept hides the dialog, exec() returns 0 (Rejected) although m_result is 1, so own
    // counts only while m_result is still -1.
    const int own = m_dialog->exec();
    // Closed by its own buttons, its close box or the close shortcut.
    if (m_result == -1) {
        if (own == QDialog::Accepted)
            Accept();
        else
            Reject();
    }
    return m_result;
}

void UI_DialogController::Show()
{
    if (m_dialog != nullptr)
        m_dialog->show();
}

void UI_DialogController::Hide()
{
    if (m_dialog != nullptr)
        m_dialog->hide();
}

bool UI_DialogController::IsVisible() const { return m_dialog != nullptr && m_dialog->isVisible(); }

// Hiding is what ends a running exec(); an override that returns without coming here leaves an
// open dialog up.
void UI_DialogController::Accept()
{
    m_result = 1;
    Hide();
}

void UI_DialogController::Reject()
{
    m_result = 0;
    Hide();
}

UI_OKCancelButtons* UI_DialogController::InstallOKCancelButtons(const UT_String& name)
{
    if (name.empty() || m_dialog == nullptr)
        return nullptr;
    auto* buttons = m_dialog->findChild<UI_OKCancelButtons*>(name.ToQString());
    if (buttons == nullptr)
        return nullptr;
    // Both slots are virtual, so these connections reach a subclass's override.
    connect(buttons, &UI_OKCancelButtons::clickedOK, this, &UI_DialogController::Accept);
    connect(buttons, &UI_OKCancelButtons::clickedCancel, this, &UI_DialogController::Reject);
    return buttons;
}

void UI_DialogController::LoadToolTips(QWidget* root)
{
    if (root == nullptr)
        return;
    // Only descendants are visited, not the root itself. A second pass would look up the finished
    // texts as if they were keys.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->toolTip().isEmpty())
            w->setToolTip(GUT_HelpString(w->toolTip()));
        if (!w->whatsThis().isEmpty())
            w->setWhatsThis(GUT_HelpString(w->whatsThis()));
    }
}

void UI_DialogController::InsureFocusLoss()
{
    // A line edit that loses the focus emits editingFinished, which commits text still being
    // typed. With no focus widget the cast gives null and the window test is not reached.
    QWidget* focus = QApplication::focusWidget();
    if (m_dialog != nullptr && qobject_cast<QLineEdit*>(focus) != nullptr && focus->window() == m_dialog)
        focus->clearFocus();
}
