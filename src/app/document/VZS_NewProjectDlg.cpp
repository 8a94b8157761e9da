/*
 * Builds a dialog out of two separately loaded forms and turns the user's answer into a name, a
 * frame rate and a size. The constructor does most of the work: it loads the outer dialog, places
 * the inner form in its frame, installs the button pair and joins the two by signals. Ask drives
 * the whole path, from construction through an optional run to reading the values back. The inner
 * form may be absent after construction, so the code that follows tests m_widget before using it.
 */
#include "app/document/VZS_NewProjectDlg.h"

#include "app/startup/SU_NewProjectWidgetInterface.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_MessageHandler.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/widgets/UI_OKCancelButtons.h"

#include <QDebug>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace {

const char* const kDialogForm = "forms/VZS_NewProjectDlg.ui";
const char* const kWidgetForm = "forms/SU_NewProjectWidget.ui";

// The new-project form built into frame, or null (with a console line)
// when it cannot be read or is not a new-project form.
SU_NewProjectWidgetInterface* LoadNewProjectWidget(QFrame* frame)
{
    // A null frame ends the load here, because the form needs it as its parent widget.
    if (frame == nullptr) {
        qWarning().noquote() << "New project: the dialog has no frame \"m_NewProjectFrame\"";
        return nullptr;
    }
    const UT_String path = RM_CoreResource::RM_GetResourcePath(UT_String(kWidgetForm));
    QFile file(path.ToQString());
    QWidget* root = nullptr;
    if (!path.empty() && file.open(QIODevice::ReadOnly)) {
        UI_WidgetFactory factory;
        root = factory.load(&file, frame);
    }
    // qobject_cast gives null both for a form that did not load and for a root widget of another
    // class, so one test covers both. Deleting a null root does nothing.
    auto* widget = qobject_cast<SU_NewProjectWidgetInterface*>(root);
    if (widget == nullptr) {
        delete root;
        qWarning().noquote() << "New project: the form" << kWidgetForm << "cannot be loaded";
    }
    return widget;
}

} // namespace

VZS_NewProjectDlgInterface::~VZS_NewProjectDlgInterface() = default;

VZS_NewProjectDlg::VZS_NewProjectDlg(QWidget* parent) : UI_DialogController(nullptr, nullptr)
{
    LoadDialog(kDialogForm, parent, true);
    QDialog* dialog = GetDialog();

    auto* frame = dialog->findChild<QFrame*>(QStringLiteral("m_NewProjectFrame"));
    m_widget = LoadNewProjectWidget(frame);
    if (m_widget != nullptr) {
        m_widget->FinishCreate(false, false);
        // The error is shown here and then thrown on, so construction fails and Ask can answer
        // false without a second message box.
        try {
            m_widget->InitializeContents();
        } catch (const std::exception& error) {
            UT_ErrorMessage(UT_String(error.what()));
            throw;
        }
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_widget, 0, Qt::AlignHCenter | Qt::AlignVCenter);
        m_widget->show();
    }

    m_buttons = InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    if (m_buttons != nullptr)
        m_buttons->getOKButton()->setText(tr("Create"));
    dialog->setWindowTitle(tr("New Project"));

    if (m_widget != nullptr && m_buttons != nullptr) {
        connect(m_widget, &SU_NewProjectWidgetInterface::ValidityOfParameters, m_buttons,
                &UI_OKCancelButtons::EnableBtnOK);
        // QPushButton::click does nothing on a disabled button, so Return cannot accept the dialog
        // while Create is disabled.
        connect(m_widget, &SU_NewProjectWidgetInterface::KeyEnterPress, m_buttons->getOKButton(),
                &QPushButton::click);
        // The slot exists only on the form with presets; the page-format
        // form remembers its choice itself.
        if (m_widget->metaObject()->indexOfSlot("OnSavePresetSettings()") >= 0)
            connect(m_buttons, SIGNAL(clickedOK()), m_widget, SLOT(OnSavePresetSettings()));
    } else if (m_buttons != nullptr) {
        m_buttons->EnableBtnOK(false);
    }
}

VZS_NewProjectDlg::~VZS_NewProjectDlg() = default;

int VZS_NewProjectDlg::Execute() { return Exec(); }

void VZS_NewProjectDlg::GetNewProjectParams(UT_String& name, int& frameRate, int& width, int& height) const
{
    // The const method only forwards to the form; the fixed values below are used just when no
    // form was loaded.
    if (m_widget != nullptr) {
        m_widget->GetNewProjectParams(name, frameRate, width, height);
        return;
    }
    name = UT_String();
    frameRate = 12;
    width = 500;
    height = 375;
}

bool VZS_NewProjectDlg::Ask(QWidget* parent, bool show, UT_String& name, int& frameRate, int& width, int& height)
{
    std::unique_ptr<VZS_NewProjectDlgInterface> dialog;
    try {
        dialog = std::make_unique<VZS_NewProjectDlg>(parent);
    } catch (const std::exception& error) {
        // Only a console line is written, since the user has already seen the error. The four
        // output arguments are untouched on this path.
        qWarning().noquote() << "New project:" << error.what();
        return false;
    }
    // With show false the short-circuit skips Execute, and the values go out as the form was
    // initialised. On Cancel the outputs keep what the caller had in them.
    if (show && dialog->Execute() != 1)
        return false;
    dialog->GetNewProjectParams(name, frameRate, width, height);
    return true;
}
