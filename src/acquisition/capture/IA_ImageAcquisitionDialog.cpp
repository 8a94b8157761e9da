/*
 * Hosts the capture window in a modal dialog and answers the camera and scanner commands. A
 * namespace-scope constant hands the shell a factory for the dialog, and the dialog is a
 * registered command target for as long as it lives. The camera command runs ShowDialog, which
 * readies the window and its device, blocks in exec and then lets the device go. Scanner commands
 * are passed on by slot name to the exposure sheet's widget, looked up anew on each call. If the
 * window cannot be loaded, the dialog still exists, with its camera command disabled.
 */
#include "acquisition/capture/IA_ImageAcquisitionDialog.h"

#include "acquisition/capture/IA_ImageAcquisitionControler.h"
#include "acquisition/capture/IA_ImageAcquisitionWindow.h"
#include "acquisition/devices/IMA_Device.h"
#include "acquisition/devices/IMA_DeviceManager.h"
#include "app/shell/MainApplication.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "document/project/CAnimationSetObj.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace {

// The shell's capture-dialog kind.
struct CaptureDialogComponent {
    CaptureDialogComponent()
    {
        VZS_ComponentFactory::Instance().imageAcquisition = VZS_ComponentFactory::ImageAcquisition{
            [](const QString& name, QWidget* parent) -> IA_ImageAcquisitionDialogInterface* {
                return new IA_ImageAcquisitionDialog(name, parent);
            }};
    }
};
const CaptureDialogComponent g_captureDialogComponent;

// The exposure sheet's own command, with its own enabling.
QObject* SheetView()
{
    MainApplication* app = MainApplication::Instance();
    CDopeSheetViewInterface* view = app ? app->DopeSheetView() : nullptr;
    return view ? view->widget() : nullptr;
}

// The slot is found by name at run time, so a renamed slot in the sheet still compiles here and
// the command then does nothing. Without a sheet nothing happens either.
void ForwardToSheet(const char* slot)
{
    if (QObject* view = SheetView())
        QMetaObject::invokeMethod(view, slot, Qt::DirectConnection);
}

// invokeMethod returns false when the widget has no slot of that name taking a GUT_CmdUI*, so the
// command is greyed out just as it is without a sheet. When the call succeeds, the sheet's slot
// alone decides the state.
void UpdateFromSheet(const char* slot, GUT_CmdUI* cmd)
{
    QObject* view = SheetView();
    if (!view || !QMetaObject::invokeMethod(view, slot, Qt::DirectConnection, Q_ARG(GUT_CmdUI*, cmd)))
        cmd->SetEnabled(false);
}

} // namespace

IA_ImageAcquisitionDialog::IA_ImageAcquisitionDialog(const QString& title, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("ImageAcquisition"));
    GUT_ActionTargetList::GetInstance()->RegisterTarget(this);
    setWindowTitle(title.isEmpty() ? QCoreApplication::translate("IA_ImageAcquisitionDialog", "Capture") : title);
    m_window = IA_ImageAcquisitionWindow::Load(this);
    // The dialog stays registered even without a window; OnUpdateFileCaptureDevice and ShowDialog
    // test m_window for this case.
    if (!m_window)
        return;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_window, 0);
    resize(m_window->size());
    setSizePolicy(m_window->sizePolicy());
    connect(m_window, &IA_ImageAcquisitionWindow::OnCloseCapture, this, &QDialog::accept);
}

IA_ImageAcquisitionDialog::~IA_ImageAcquisitionDialog() { GUT_ActionTargetList::GetInstance()->UnregisterTarget(this); }

void IA_ImageAcquisitionDialog::OnFileCaptureDevice() { ShowDialog(false); }

void IA_ImageAcquisitionDialog::OnUpdateFileCaptureDevice(GUT_CmdUI* cmd)
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    cmd->SetEnabled(m_window && project && project->GetCurrentDopeSheet());
}

void IA_ImageAcquisitionDialog::OnFile_TWAIN_Acquire() { ForwardToSheet("OnTWAINAcquire"); }

void IA_ImageAcquisitionDialog::OnUpdateFile_TWAIN_Acquire(GUT_CmdUI* cmd) { UpdateFromSheet("OnUpdateTWAINAcquire", cmd); }

void IA_ImageAcquisitionDialog::OnFile_TWAIN_AcquireAndVectorize() { ForwardToSheet("OnTWAINAcquireAndVectorize"); }

void IA_ImageAcquisitionDialog::OnUpdateFile_TWAIN_AcquireAndVectorize(GUT_CmdUI* cmd)
{
    UpdateFromSheet("OnUpdateTWAINAcquireAndVectorize", cmd);
}

void IA_ImageAcquisitionDialog::OnFile_TWAIN_SelectSource() { ForwardToSheet("OnTWAINSelectSource"); }

void IA_ImageAcquisitionDialog::OnUpdateFile_TWAIN_SelectSource(GUT_CmdUI* cmd)
{
    // Unlike the two acquire commands, this one is decided here: it needs the sheet that will run
    // it and a working document.
    MainApplication* app = MainApplication::Instance();
    cmd->SetEnabled(SheetView() != nullptr && app && app->GetWorkingDoc() != nullptr);
}

bool IA_ImageAcquisitionDialog::ShowDialog(bool insertNewElement)
{
    if (!m_window)
        return false;
    m_window->controler()->SetInsertLevel(insertNewElement);
    // The project may have changed while the dialog was hidden (the window
    // can be built before any project is open).
    QMetaObject::invokeMethod(m_window, "refDopeSheetChanged", Qt::DirectConnection);
    m_window->ReconnectDevice();
    // While the dialog shows, devices that come and go are watched for; a
    // device plugged in while it was hidden is looked for at once.
    IMA_DeviceManager* manager = m_window->ownDeviceManager();
    if (manager) {
        manager->startPooling();
        QMetaObject::invokeMethod(manager, "poolTimer", Qt::DirectConnection);
    }
    // exec runs a nested event loop, so captures and device changes are handled inside this call.
    // What follows undoes what the showing started, whether it was accepted or not.
    const int result = exec();
    if (manager)
        manager->stopPooling();
    if (m_window->isAutoCaptureRunning())
        QMetaObject::invokeMethod(m_window, "OnStartAutoCapture", Qt::DirectConnection);
    // The controls go off while the session still exists; the device is released last.
    QMetaObject::invokeMethod(m_window, "EnableControls", Qt::DirectConnection, Q_ARG(bool, false));
    m_window->SetFirstImageReceived(false);
    m_window->setCurrentDevice(static_cast<IMA_Device*>(nullptr));
    return result == QDialog::Accepted;
}
