#pragma once
// The New Project dialog: the new-project form of "forms/SU_NewProjectWidget.ui"
// in a modal frame with Create and Cancel. Create is enabled only while the
// form reports valid values; Return in the form presses it; pressing it
// remembers the values as the last-used preset.

#include "core/strings/UT_String.h"
#include "gui/forms/UI_DialogController.h"

class SU_NewProjectWidgetInterface;
class UI_OKCancelButtons;

class VZS_NewProjectDlgInterface {
public:
    virtual ~VZS_NewProjectDlgInterface();
    // 1 when the user chose Create, 0 otherwise.
    virtual int Execute() = 0;
    virtual void GetNewProjectParams(UT_String& name, int& frameRate, int& width, int& height) const = 0;
};

class VZS_NewProjectDlg : public UI_DialogController, public VZS_NewProjectDlgInterface {
    Q_OBJECT
public:
    // A dialog form that cannot be loaded is reported and throws
    // std::runtime_error; so does a presets file the form cannot read. A
    // new-project form that cannot be loaded leaves the dialog without one:
    // Create stays disabled, Cancel works.
    explicit VZS_NewProjectDlg(QWidget* parent);
    ~VZS_NewProjectDlg() override;

    int Execute() override;
    // Without a new-project form: an empty name, 12, 500 and 375.
    void GetNewProjectParams(UT_String& name, int& frameRate, int& width, int& height) const override;

    // The New Project command's question: the dialog made with parent and,
    // when show is set, run (otherwise its initial values answer). True with
    // the values when the user chose Create. A dialog that cannot be made
    // was reported already; the answer is then false and nothing throws.
    static bool Ask(QWidget* parent, bool show, UT_String& name, int& frameRate, int& width, int& height);

    SU_NewProjectWidgetInterface* NewProjectWidget() const { return m_widget; }
    UI_OKCancelButtons* Buttons() const { return m_buttons; }

private:
    SU_NewProjectWidgetInterface* m_widget = nullptr;
    UI_OKCancelButtons* m_buttons = nullptr;
};
