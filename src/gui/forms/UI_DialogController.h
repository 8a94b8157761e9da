#pragma once
// The base of the dialogs laid out in form files: loads the form, owns the
// dialog, runs it and reports how it ended. Subclasses find their controls
// in the dialog and may override Accept and Reject.

#include "core/strings/UT_String.h"

#include <QObject>
#include <QPointer>

#include <QDialog>

class QWidget;
class UI_OKCancelButtons;

class UI_DialogController : public QObject {
    Q_OBJECT
public:
    explicit UI_DialogController(QObject* parent = nullptr, const char* name = nullptr);
    ~UI_DialogController() override;

    // Loads "forms/..." from the resource folder. A form that is missing,
    // unreadable or not a dialog is reported through the message gateway and
    // throws std::runtime_error naming the form.
    void LoadDialog(const char* form, QWidget* parent, bool loadToolTips = true);
    // Takes the dialog; the one before goes once control is back in the event loop.
    void SetDialog(QDialog* dialog);
    QDialog* GetDialog() const { return m_dialog; }

    // Modal run; the result is 1 after Accept, 0 after Reject.
    int Exec();
    void Show();
    void Hide();
    bool IsVisible() const;
    void SetResult(int result) { m_result = result; }
    int Result() const { return m_result; }

    UI_OKCancelButtons* InstallOKCancelButtons(const UT_String& name);
    // Tool tips and what's-this texts of the form are help keys: they become
    // the help texts.
    static void LoadToolTips(QWidget* root);
    void InsureFocusLoss();
    static void CorrectCustomFont(QWidget*) {}

public slots:
    virtual void Accept();
    virtual void Reject();

private:
    QPointer<QDialog> m_dialog;
    int m_result = 0;
};
