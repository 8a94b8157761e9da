#pragma once
// The GUI's user-message handler: alerts, the ask-to-save question and
// silenceable information boxes, all application-modal and above floating
// tool windows. Where no window can be shown (no widget application, or the
// offscreen and minimal platforms) it writes to the console instead and
// answers with the default button, so nothing waits for a user who cannot
// answer.
//
// Also here: GUT_ModalDialogs, the two one-field prompts.

#include "core/settings/UT_MessageHandler.h"

#include <QMessageBox>

class QCheckBox;
class QDialog;
class QValidator;
class QWidget;

class GUT_MessageHandler : public UT_MessageHandler {
public:
    GUT_MessageHandler() = default;
    ~GUT_MessageHandler() override = default;

    // 1 the default (first) button, 2 the third, 0 the cancel button.
    int HandleMessage(MessageType type, const UT_String& title, const UT_String& text, const UT_String& button1,
                      const UT_String& button2, const UT_String& button3) override;
    // 1 save, 2 do not save, 0 cancel; worded for quitting or for closing.
    int AskSaveChange(bool quitting, const UT_String& documentName, const UT_String& message) override;
    int HandleAnnoyingMessage(MessageType type, const UT_String& text, bool& dontShowAgain) override;

    // Whether message windows can be shown in this process.
    static bool CanShowWindows();
    // The question of AskSaveChange as shown.
    static QString AskSaveText(bool quitting, const UT_String& documentName);
};

// A message box with a "Don't show this again" check box.
class AnnoyingMessageBox : public QMessageBox {
    Q_OBJECT
public:
    explicit AnnoyingMessageBox(QWidget* parent = nullptr);
    QCheckBox* CheckBox() const { return m_checkBox; }

private:
    QCheckBox* m_checkBox;
};

// Fills a message box: icon by type (0 critical, 1 warning, else
// information), the title (the product's name when empty), OK always, Cancel
// when button2 is given, Abort (the escape button) when button3 is given;
// given texts relabel OK, Cancel and Abort. The parent is the main window
// while that is enabled.
void CreateQMessageBox(QMessageBox& box, UT_MessageHandler::MessageType type, const UT_String& title,
                       const UT_String& text, const UT_String& button1, const UT_String& button2,
                       const UT_String& button3);
// OK gives 1, Abort 2, anything else 0.
int TranslateQResult(int result);

class GUT_ModalDialogs {
public:
    // The number typed; one below the validator's minimum gives the minimum.
    // The validator must be a QIntValidator. False (value kept) when cancelled.
    static bool AskForOneNumber(QWidget* parent, const UT_String& title, const UT_String& label, int& value,
                                QValidator* validator);
    // The text typed; the validator may be null. False (value kept) when cancelled.
    static bool AskForOneString(QWidget* parent, const UT_String& title, const UT_String& label,
                                UT_String& value, QValidator* validator);

    // The prompt: label, a line edit named "value", "C&ancel" ("cancel") and
    // "OK" ("default"). Owned by the caller.
    static QDialog* CreateDialog(QWidget* parent, const UT_String& title, const UT_String& label,
                                 const QString& initial, QValidator* validator);
    static QString GetDialogValue(QDialog* dialog);
};
