/*
 * Shows alerts and questions as message boxes and turns the button pressed into 1, 2 or 0. The
 * three handler calls first ask CanShowWindows and pass the message to the console or base handler
 * when it says no. HandleMessage and AskSaveChange compare button pointers, while
 * HandleAnnoyingMessage fills its box through CreateQMessageBox with standard buttons, whose codes
 * TranslateQResult maps. The two prompts at the end share one dialog builder and read the typed
 * text back by the line edit's object name.
 */
#include "gui/dialogs/GUT_MessageHandler.h"

#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "gui/dialogs/GUT_MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

QString productName()
{
    const UT_String name = UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kString10_ProductName);
    return name.empty() ? QCoreApplication::applicationName() : name.ToQString();
}

QMessageBox::Icon iconFor(UT_MessageHandler::MessageType type)
{
    switch (type) {
    case UT_MessageHandler::kError: return QMessageBox::Critical;
    case UT_MessageHandler::kWarning: return QMessageBox::Warning;
    case UT_MessageHandler::kInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Alerts stay above floating tool windows and block the whole application.
void makeAlert(QMessageBox& box)
{
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

} // namespace

// The application object is checked first: a missing one, or one without widget support, fails the
// cast before the platform is asked. On the two platforms named, nobody could see or close a box,
// and exec could wait forever.
bool GUT_MessageHandler::CanShowWindows()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

int GUT_MessageHandler::HandleMessage(MessageType type, const UT_String& title, const UT_String& text,
                                      const UT_String& button1, const UT_String& button2,
                                      const UT_String& button3)
{
    if (!CanShowWindows())
        return UT_ConsoleMessageHandler().HandleMessage(type, title, text, button1, button2, button3);

    QMessageBox box(iconFor(type), productName(), QString(), QMessageBox::NoButton, nullptr);
    if (title.empty()) {
        box.setText(text.ToQString());
    } else {
        box.setText(title.ToQString());
        box.setInformativeText(text.ToQString());
    }
    // A button exists only when every one before it was given.
    QAbstractButton* byDefault = nullptr;
    QAbstractButton* cancel = nullptr;
    QAbstractButton* other = nullptr;
    // With "Replace", "" and "Skip" the box shows only Replace, since the third label is looked at
    // only inside the second's branch.
    if (!button1.empty()) {
        byDefault = box.addButton(button1.ToQString(), QMessageBox::AcceptRole);
        if (!button2.empty()) {
            cancel = box.addButton(button2.ToQString(), QMessageBox::RejectRole);
            if (!button3.empty())
                other = box.addButton(button3.ToQString(), QMessageBox::DestructiveRole);
        }
    } else {
        byDefault = box.addButton(QMessageBox::Ok);
    }
    box.setDefaultButton(static_cast<QPushButton*>(byDefault));
    // Escape counts as the cancel button and gives 0; in a box with one button it presses that
    // button and gives 1.
    box.setEscapeButton(cancel ? cancel : (other ? nullptr : byDefault));
    makeAlert(box);
    box.exec();

    QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == byDefault)
        return 1;
    // The null test matters: without it, no clicked button would equal a third button that was not
    // added, and the answer would be 2.
    if (clicked && clicked == other)
        return 2;
    return 0;
}

// Each wording is a whole sentence so that it can be translated as one, and the name goes in after
// the lookup because the key holds the %1. Closing "Plan" ends in "before closing?".
QString GUT_MessageHandler::AskSaveText(bool quitting, const UT_String& documentName)
{
    return quitting
        ? QCoreApplication::translate("GUT_MessageHandler",
                                      "Do you want to save the changes you made in the document \u201c%1\u201d "
                                      "before quitting?")
              .arg(documentName.ToQString())
        : QCoreApplication::translate("GUT_MessageHandler",
                                      "Do you want to save the changes you made in the document \u201c%1\u201d "
                                      "before closing?")
              .arg(documentName.ToQString());
}

int GUT_MessageHandler::AskSaveChange(bool quitting, const UT_String& documentName, const UT_String& message)
{
    if (!CanShowWindows())
        return UT_MessageHandler::AskSaveChange(quitting, documentName, message);

    // Without a document the message is the whole question (the global
    // library's, say): it never reads as if it were about a document.
    const bool ownQuestion = documentName.empty() && !message.empty();
    QMessageBox box(QMessageBox::Warning, productName(),
                    ownQuestion ? message.ToQString() : AskSaveText(quitting, documentName), QMessageBox::NoButton,
                    nullptr);
    // No message gives the standard warning about lost changes; a message with a document name is
    // shown here, below the question. A message without a name is already the question, so the
    // standard warning follows it instead of a repeat.
    box.setInformativeText(message.empty() || ownQuestion
                               ? QCoreApplication::translate("GUT_MessageHandler",
                                                             "Your changes will be lost if you don't save them.")
                               : message.ToQString());
    QPushButton* save = box.addButton(QMessageBox::Save);
    QPushButton* discard = box.addButton(QCoreApplication::translate("GUT_MessageHandler", "Don't Save"),
                                         QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // Return saves and Escape cancels, so neither key throws changes away.
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    makeAlert(box);
    box.exec();

    if (box.clickedButton() == save)
        return 1;
    if (box.clickedButton() == discard)
        return 2;
    return 0;
}

// Shows the text with an OK button and a check box. The flag is cleared first, so the console path
// reports false; otherwise it follows the check box, however the box was closed.
int GUT_MessageHandler::HandleAnnoyingMessage(MessageType type, const UT_String& text, bool& dontShowAgain)
{
    dontShowAgain = false;
    if (!CanShowWindows())
        return UT_ConsoleMessageHandler().HandleMessage(type, UT_String(), text, UT_String(), UT_String(),
                                                        UT_String());

    AnnoyingMessageBox box;
    CreateQMessageBox(box, type, UT_String(), text, UT_String(), UT_String(), UT_String());
    makeAlert(box);
    const int result = box.exec();
    if (box.CheckBox()->isChecked())
        dontShowAgain = true;
    return TranslateQResult(result);
}

AnnoyingMessageBox::AnnoyingMessageBox(QWidget* parent)
    : QMessageBox(parent)
{
    // This replaces the whole set of window flags, so it has to come before makeAlert adds the
    // stay-on-top flag, which it would otherwise wipe out.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    m_checkBox = new QCheckBox(QObject::tr("Don't show this again"), this);
    // The box lays the check box out above its buttons.
    setCheckBox(m_checkBox);
}

// Standard buttons are used and only relabelled, so exec still returns the codes that
// TranslateQResult knows. Unlike in HandleMessage, the second and third labels are independent: a
// third without a second gives OK and Abort.
void CreateQMessageBox(QMessageBox& box, UT_MessageHandler::MessageType type, const UT_String& title,
                       const UT_String& text, const UT_String& button1, const UT_String& button2,
                       const UT_String& button3)
{
    box.setIcon(type == UT_MessageHandler::kError     ? QMessageBox::Critical
                : type == UT_MessageHandler::kWarning ? QMessageBox::Warning
                                                      : QMessageBox::Information);
    box.setWindowTitle(title.empty() ? productName() : title.ToQString());
    box.setText(text.ToQString());
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    if (!button1.empty())
        ok->setText(button1.ToQString());
    if (!button3.empty()) {
        QPushButton* abort = box.addButton(QMessageBox::Abort);
        abort->setText(button3.ToQString());
        // Escape then gives Abort, which translates to 2, even when a Cancel button is there too.
        box.setEscapeButton(abort);
    }
    if (!button2.empty()) {
        QPushButton* cancel = box.addButton(QMessageBox::Cancel);
        cancel->setText(button2.ToQString());
    }
    box.setDefaultButton(ok);
    // A disabled main window (a file dialog is up) would disable the box too.
    QWidget* main = GUT_MainWindow::Get();
    // A parent set by the caller is kept. The flags are passed along because setParent without
    // them would clear the window flags and embed the box in the main window.
    if (!box.parentWidget() && main && main->isEnabled())
        box.setParent(main, box.windowFlags());
}

int TranslateQResult(int result)
{
    if (result == QMessageBox::Ok)
        return 1;
    if (result == QMessageBox::Abort)
        return 2;
    return 0;
}

// ---- Prompts ----

QDialog* GUT_ModalDialogs::CreateDialog(QWidget* parent, const UT_String& title, const UT_String& label,
                                        const QString& initial, QValidator* validator)
{
    auto* dialog = new QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    dialog->setModal(true);
    dialog->setWindowTitle(title.ToQString());

    auto* column = new QVBoxLayout(dialog);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addSpacing(12);

    auto* row = new QHBoxLayout;
    row->addSpacing(12);
    row->addWidget(new QLabel(label.ToQString(), dialog));
    row->addSpacing(10);
    auto* edit = new QLineEdit(dialog);
    // GetDialogValue finds the edit by this name; the two have to change together.
    edit->setObjectName("value");
    edit->setMinimumWidth(128);
    edit->setText(initial);
    // The edit does not take ownership, so the validator has to stay alive while the dialog is in
    // use.
    if (validator)
        edit->setValidator(validator);
    row->addWidget(edit);
    row->addSpacing(12);
    column->addLayout(row);
    column->addSpacing(15);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QObject::tr("C&ancel"), dialog);
    cancel->setObjectName("cancel");
    cancel->setDefault(false);
    // With auto-default on, Cancel would take over the Return key whenever it had the focus; off,
    // Return stays with OK.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(cancel);
    buttons->addSpacing(10);
    auto* ok = new QPushButton(QObject::tr("OK"), dialog);
    ok->setObjectName("default");
    ok->setDefault(true);
    ok->setAutoDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    return dialog;
}

QString GUT_ModalDialogs::GetDialogValue(QDialog* dialog)
{
    auto* edit = dialog ? dialog->findChild<QLineEdit*>("value") : nullptr;
    return edit ? edit->text() : QString();
}

bool GUT_ModalDialogs::AskForOneNumber(QWidget* parent, const UT_String& title, const UT_String& label, int& value,
                                       QValidator* validator)
{
    std::unique_ptr<QDialog> dialog(CreateDialog(parent, title, label, QString::number(value), validator));
    if (dialog->exec() != QDialog::Accepted)
        return false;
    bool ok = false;
    // Base 10 is fixed, so "012" reads as 12. Empty or unreadable text counts as 0 and then meets
    // the lower bound like any other number.
    int number = GetDialogValue(dialog.get()).toInt(&ok, 10);
    if (!ok)
        number = 0;
    // OK closes the dialog without asking the validator, which lets unfinished input stand in the
    // edit. With a range of 5 to 100, an emptied field gives 0 and is raised to 5. Another
    // validator type, or none, skips this step.
    if (auto* bounds = qobject_cast<QIntValidator*>(validator); bounds && number < bounds->bottom())
        number = bounds->bottom();
    value = number;
    return true;
}

bool GUT_ModalDialogs::AskForOneString(QWidget* parent, const UT_String& title, const UT_String& label,
                                       UT_String& value, QValidator* validator)
{
    std::unique_ptr<QDialog> dialog(CreateDialog(parent, title, label, value.ToQString(), validator));
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // An accepted empty field is an answer too and replaces the old text.
    value = UT_String(GetDialogValue(dialog.get()));
    return true;
}
