/*
 * Runs one acquisition device at a time for the capture panel. Choosing a device opens a session
 * on it, wires the session's signals to this widget and to the preview, then fills the lists from
 * that session. Pictures come back through signals: previewed() shows them, while captured() also
 * filters them through the preview and hands the result to the controller. A failed open, a
 * disconnection and media without data all end in setCurrentDevice with a null device. The
 * manager, the preview and the bound controls must be set before ConnectControls(), which skips
 * those that are absent.
 */
#include "acquisition/capture/IA_CaptureWidget.h"

#include "acquisition/IA_PreviewWidget.h"
#include "acquisition/capture/IA_CaptureInterface.h"
#include "acquisition/devices/IMA_Device.h"
#include "acquisition/devices/IMA_DeviceManager.h"
#include "acquisition/devices/IMA_Session.h"
#include "acquisition/IMA_Interfaces.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/strings/UT_String.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// The context is fixed, and some results are compared with texts shown in controls ("None",
// "Disabled", the interval units), so a control's text must come out of translation the same way
// to match.
QString Tr(const char* text) { return QCoreApplication::translate("IA_CaptureWidget", text); }

// Six significant digits, so 300 on the scale "DPI" gives "300 DPI". updateResolutions() uses it
// both to add the entries and to find the current one; the two must stay formatted alike.
QString ResolutionText(double resolution, const QString& scale)
{
    return QString::number(resolution, 'g', 6) + QLatin1Char(' ') + scale;
}

// A QPointer is null when its control was not found or has since been destroyed, so callers need
// no checks of their own.
template <class T>
void Enable(const QPointer<T>& control, bool on)
{
    if (control)
        control->setEnabled(on);
}

} // namespace

IA_CaptureWidget::IA_CaptureWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    // Single shot: a check that should be followed by another has to arm the timer again, as
    // CheckMediaStatus() does.
    m_mediaTimer.setSingleShot(true);
    m_mediaTimer.setInterval(kMediaCheckMs);
    connect(&m_mediaTimer, &QTimer::timeout, this, &IA_CaptureWidget::CheckMediaStatus);
}

IA_CaptureWidget::~IA_CaptureWidget()
{
    // Both timers stop before the session goes, so neither can start a capture or a status check
    // during the teardown. The session is owned here and deleted by closeSession().
    m_autoTimer.stop();
    m_mediaTimer.stop();
    closeSession();
}

// A null root leaves the earlier bindings as they are; any other root replaces them all, with null
// where nothing matches.
void IA_CaptureWidget::BindControls(QWidget* root)
{
    if (!root)
        return;
    // The control's class is taken from the QPointer passed in: for m_deviceList, out.data() is a
    // QComboBox*, so T is QComboBox. A control of the right name but another class is not found.
    const auto bind = [root](auto& out, const char* name) {
        using T = std::remove_pointer_t<decltype(out.data())>;
        out = root->findChild<T*>(QString::fromLatin1(name));
    };
    bind(m_deviceList, "_deviceList");
    bind(m_sourceList, "_source");
    bind(m_resolutionList, "_resolution");
    bind(m_imageSizeList, "_imageSize");
    bind(m_keyingTypeList, "_keyingTypeComboBox");
    bind(m_onionSkinList, "_onionSkinComboBox");
    bind(m_aspectRatioList, "_aspectRatioComboBox");
    bind(m_intervalUnit, "_intervalUnit");
    bind(m_updatePreviewButton, "_updatePreview");
    bind(m_captureButton, "_scanButton");
    bind(m_deviceParamsButton, "_deviceParamsButton");
    bind(m_autoCaptureButton, "_autoScanButton");
    bind(m_lockButton, "_lockCaptureToolButton");
    bind(m_noiseReductionBox, "_noiseReductionCheckBox");
    bind(m_keyingGroup, "_keyingGroupBox");
    bind(m_lightTableGroup, "_lightTableGroupBox");
    bind(m_blendSlider, "_blendSlider");
    bind(m_intervalSpin, "_captureInterval");
}

// Qt::UniqueConnection refuses a connection that already exists, so a repeated call does not make
// slots run twice. It works for member-function slots, not for lambdas.
void IA_CaptureWidget::ConnectControls()
{
    if (m_manager) {
        connect(m_manager, qOverload<IMA_Device*>(&IMA_DeviceManager::deviceAdded), this,
                &IA_CaptureWidget::deviceAdded, Qt::UniqueConnection);
        connect(m_manager, qOverload<IMA_Device*>(&IMA_DeviceManager::deviceDisconnected), this,
                &IA_CaptureWidget::deviceDisconnected, Qt::UniqueConnection);
    }
    // The user's choice only: the program's own changes of the list do not count.
    if (m_deviceList)
        connect(m_deviceList, &QComboBox::textActivated, this, qOverload<const QString&>(&IA_CaptureWidget::setCurrentDevice),
                Qt::UniqueConnection);
    // activated comes from the user's choice, so when updateImageSizes() selects the session's
    // current size, that size is not written back to the session.
    if (m_imageSizeList)
        connect(m_imageSizeList, qOverload<int>(&QComboBox::activated), this, &IA_CaptureWidget::imageSizeChanged,
                Qt::UniqueConnection);
    if (m_captureButton)
        connect(m_captureButton, &QPushButton::clicked, this, &IA_CaptureWidget::capture, Qt::UniqueConnection);
    if (m_updatePreviewButton)
        connect(m_updatePreviewButton, &QPushButton::clicked, this, &IA_CaptureWidget::updatePreview,
                Qt::UniqueConnection);
    if (m_deviceParamsButton)
        connect(m_deviceParamsButton, &QPushButton::clicked, this, &IA_CaptureWidget::showDeviceParamDlg,
                Qt::UniqueConnection);
    // One button both starts and stops: OnStartAutoCapture() looks at the running flag to tell
    // which is meant.
    if (m_autoCaptureButton)
        connect(m_autoCaptureButton, &QPushButton::clicked, this, &IA_CaptureWidget::OnStartAutoCapture,
                Qt::UniqueConnection);
}

void IA_CaptureWidget::FillDeviceList()
{
    if (!m_deviceList)
        return;
    m_deviceList->clear();
    // "None" must stay at index 0, since the error paths go back to it by that index. It carries
    // no device, so its data reads as a null pointer.
    m_deviceList->addItem(Tr("None"));
    if (!m_manager)
        return;
    std::vector<IMA_Device*> devices;
    m_manager->devices(devices);
    for (IMA_Device* device : devices)
        deviceAdded(device);
}

// The null test is needed: "None" holds no pointer, so a search for a null device would otherwise
// find entry 0.
int IA_CaptureWidget::deviceIndex(const IMA_Device* device) const
{
    if (!m_deviceList || !device)
        return -1;
    for (int i = 0; i < m_deviceList->count(); ++i)
        if (m_deviceList->itemData(i).value<QObject*>() == device)
            return i;
    return -1;
}

void IA_CaptureWidget::closeSession()
{
    if (!m_session)
        return;
    IMA_Session* session = m_session;
    // The member is cleared first, so a slot that runs while the session closes finds no session
    // instead of one half closed.
    m_session = nullptr;
    disconnect(session, nullptr, this, nullptr);
    // The preview is a receiver in its own right; disconnecting this widget does not remove its
    // captureBegin and captureEnd connections.
    if (m_preview)
        disconnect(session, nullptr, m_preview, nullptr);
    session->close();
    delete session;
}

void IA_CaptureWidget::scheduleMediaCheck()
{
    // Starting a running timer restarts it, so several calls in a row leave one pending check.
    m_mediaTimer.start(kMediaCheckMs);
}

// Switches the panel to a device, or to none when it is null. The old session is closed before the
// new one is opened, so two are not held at once. Passing the device already in use keeps its
// session and only arms the media check again.
void IA_CaptureWidget::setCurrentDevice(IMA_Device* device)
{
    if (device != m_device) {
        if (m_device)
            disconnect(m_device, nullptr, this, nullptr);
        // From here until a new session has opened, the panel has neither device nor session.
        // After a failed open, choosing the same device again is therefore a change and tries once
        // more.
        m_device = nullptr;
        closeSession();
        if (!device) {
            m_mediaTimer.stop();
            if (m_preview)
                m_preview->ClearPreview(QImage());
            return;
        }
        // FirstImageReceived is to be sent anew for the new device.
        m_firstImage = false;
        Enable(m_keyingTypeList, true);
        IMA_Session* session = device->openSession();
        if (!session) {
            QMessageBox box(QMessageBox::Warning, Tr("Error"),
                            Tr("Cannot open a session on device %1.").arg(device->deviceName()), QMessageBox::Ok,
                            this);
            box.setDefaultButton(static_cast<QPushButton*>(nullptr));
            box.exec();
            setCurrentDevice(static_cast<IMA_Device*>(nullptr));
            // A change of index made here does not emit textActivated, so it does not come back
            // into setCurrentDevice().
            if (m_deviceList)
                m_deviceList->setCurrentIndex(0);
            return;
        }
        // Device and session are stored together, after the open has succeeded. The list updates
        // and the slots below read m_session, so this has to come before them.
        m_device = device;
        m_session = session;
        connect(device, &IMA_Device::disconnected, this, &IA_CaptureWidget::currentDeviceDisconnected);
        connect(session, qOverload<QImage>(&IMA_Session::previewed), this, &IA_CaptureWidget::previewed);
        if (m_preview) {
            // The preview's capture slots are its own (protected): connected by name.
            connect(session, SIGNAL(captureBegin()), m_preview, SLOT(captureBegin()));
            connect(session, SIGNAL(captureEnd()), m_preview, SLOT(captureEnd()));
        }
        connect(session, qOverload<QImage>(&IMA_Session::captured), this, &IA_CaptureWidget::captured);
        connect(session, &IMA_Session::captureStatus, this, &IA_CaptureWidget::updateCaptureProgressDialog);
        connect(session, &IMA_Session::captureEnd, this, &IA_CaptureWidget::closeCaptureProgressDialog);
        updateSources();
        updateResolutions();
        updateImageSizes();
        // A motion camera sends a running preview, so the button for a single one is hidden and
        // the noise reduction box shown. Other device types get the reverse and one preview now.
        // Both start after the signals are connected, so the first picture is not missed.
        if (device->deviceType() == IMA_Device::MotionCamera) {
            session->startPreviewing(kPreviewFps);
            if (m_noiseReductionBox)
                m_noiseReductionBox->show();
            if (m_updatePreviewButton)
                m_updatePreviewButton->hide();
        } else {
            if (m_updatePreviewButton)
                m_updatePreviewButton->show();
            if (m_noiseReductionBox)
                m_noiseReductionBox->hide();
            updatePreview();
        }
    }
    scheduleMediaCheck();
}

// Finds the device for a name and passes it on. A name that matches no device, such as "None",
// leaves chosen null and so closes the current session.
void IA_CaptureWidget::setCurrentDevice(const QString& deviceName)
{
    IMA_Device* chosen = nullptr;
    // Two devices may share a name: the entry chosen names its own device.
    if (m_manager && m_deviceList && m_deviceList->currentText() == deviceName) {
        std::vector<IMA_Device*> devices;
        m_manager->devices(devices);
        // The stored pointer is only compared with the devices the manager lists now, not used
        // itself, so an entry whose device is no longer listed matches nothing.
        QObject* entry = m_deviceList->currentData().value<QObject*>();
        for (IMA_Device* device : devices)
            if (device == entry)
                chosen = device;
    }
    // Reached when the name is not the list's current text or its entry matched no device; the
    // first device of that name is taken.
    if (!chosen && m_manager) {
        std::vector<IMA_Device*> devices;
        m_manager->devices(devices);
        for (IMA_Device* device : devices) {
            if (device->deviceName() == deviceName) {
                chosen = device;
                break;
            }
        }
    }
    setCurrentDevice(chosen);
}

// The pointer is stored as QObject* because deviceIndex() and setCurrentDevice() read it back as
// that type.
void IA_CaptureWidget::deviceAdded(IMA_Device* device)
{
    // The list is filled from the manager and then told of the same devices
    // again: each device has one entry, whichever comes first.
    if (device && m_deviceList && deviceIndex(device) < 0)
        m_deviceList->addItem(device->deviceName(), QVariant::fromValue(static_cast<QObject*>(device)));
}

void IA_CaptureWidget::deviceDisconnected(IMA_Device* device)
{
    if (!device)
        return;
    if (m_deviceList) {
        const int index = deviceIndex(device);
        if (index >= 0)
            m_deviceList->removeItem(index);
    }
    // A device other than the current one loses just its entry. If currentDeviceDisconnected() ran
    // first, m_device is already null and this does not match.
    if (device == m_device)
        setCurrentDevice(static_cast<IMA_Device*>(nullptr));
}

// Called by the device's own signal, so the session is dropped even when no manager announces the
// loss.
void IA_CaptureWidget::currentDeviceDisconnected()
{
    setCurrentDevice(static_cast<IMA_Device*>(nullptr));
}

// Run by the media timer. Without a session it returns without arming the timer, which ends the
// checks until a device is set again.
void IA_CaptureWidget::CheckMediaStatus()
{
    if (!m_session || !m_session->interfacePtr())
        return;
    switch (m_session->interfacePtr()->mediaStarded()) {
    case IMA_SessionInterface::eMediaNoData: {
        // The name is taken from the list now, while the entry is still selected; below, the list
        // goes back to "None".
        const UT_String first(Tr("Cannot open a session on device %1.")
                                  .arg(m_deviceList ? m_deviceList->currentText() : QString()));
        const UT_String second(Tr("Your device might be in use by another application. Please close that "
                                  "application and select your capture device again."));
        UT_MessageBox(UT_MessageHandler::kError, UT_String(Tr("Error")),
                      UT_FormatMessage("%S %S", first.c_str(), second.c_str()), UT_String(), UT_String(),
                      UT_String());
        setCurrentDevice(static_cast<IMA_Device*>(nullptr));
        if (m_deviceList)
            m_deviceList->setCurrentIndex(0);
        break;
    }
    case IMA_SessionInterface::eMediaNotStarted:
        scheduleMediaCheck();
        break;
    // Any other status ends the checks for this session.
    default:
        break;
    }
}

void IA_CaptureWidget::updateSources()
{
    if (!m_sourceList)
        return;
    m_sourceList->clear();
    const QStringList sources = m_session ? m_session->sources() : QStringList();
    if (sources.isEmpty()) {
        m_sourceList->setEnabled(false);
        return;
    }
    m_sourceList->addItems(sources);
    // findText gives -1 when the session's source is not in the list, and the list then shows no
    // selection.
    m_sourceList->setCurrentIndex(
        m_sourceList->findText(m_session->source(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_sourceList->setEnabled(true);
}

void IA_CaptureWidget::updateResolutions()
{
    if (!m_resolutionList)
        return;
    m_resolutionList->clear();
    const QList<double> resolutions = m_session ? m_session->resolutions() : QList<double>();
    if (resolutions.isEmpty()) {
        m_resolutionList->setEnabled(false);
        return;
    }
    const QString scale = m_session->resolutionScale();
    const bool dpi = scale.toUpper() == QLatin1String("DPI");
    for (double resolution : resolutions) {
        // The upper limit applies to resolutions in DPI, in whatever letter case the scale is
        // written; values on another scale are all listed.
        if (dpi && resolution > PR_Preferences::MAXIMUM_DEVICE_DPI)
            continue;
        m_resolutionList->addItem(ResolutionText(resolution, scale), resolution);
    }
    // The current value is found by its text, so tiny differences do not matter: 299.9999996 and
    // 300 both read "300 DPI". If the limit above left the current value out, nothing is selected.
    m_resolutionList->setCurrentIndex(m_resolutionList->findText(
        ResolutionText(m_session->resolution(), scale), Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_resolutionList->setEnabled(true);
}

void IA_CaptureWidget::updateImageSizes()
{
    if (!m_imageSizeList)
        return;
    m_imageSizeList->clear();
    const QList<QSize> sizes = m_session ? m_session->imageSizes() : QList<QSize>();
    if (sizes.isEmpty()) {
        m_imageSizeList->setEnabled(false);
        return;
    }
    for (const QSize& size : sizes)
        m_imageSizeList->addItem(QString::number(size.width()) + QStringLiteral(" X ") + QString::number(size.height()),
                                 size);
    // The QSize stored with each entry is compared, not its text; a current size that is not
    // listed leaves no selection.
    m_imageSizeList->setCurrentIndex(m_imageSizeList->findData(m_session->imageSize()));
}

void IA_CaptureWidget::imageSizeChanged(int index)
{
    if (!m_session || !m_imageSizeList)
        return;
    const QVariant data = m_imageSizeList->itemData(index);
    // Index -1 gives an invalid variant, which is ignored. The exact type is tested because
    // canConvert alone also accepts types that merely convert to QSize.
    if (data.canConvert<QSize>() && data.metaType() == QMetaType::fromType<QSize>())
        m_session->setImageSize(data.toSize());
}

void IA_CaptureWidget::updatePreview()
{
    if (m_session)
        m_session->preview(true, true);
}

// FirstImageReceived goes out once per device, at the first image that is not null. The flag is
// set before the signal, so a slot that leads back here does not send it twice. Null images still
// go to the preview.
void IA_CaptureWidget::previewed(QImage image)
{
    if (!m_firstImage && !image.isNull()) {
        m_firstImage = true;
        emit FirstImageReceived();
    }
    if (m_preview)
        m_preview->setImage(image);
}

void IA_CaptureWidget::showDeviceParamDlg()
{
    if (m_session && m_session->hasPropertiesDialog())
        m_session->showPropertiesDialog(this);
}

// Called by the capture button and by the auto-capture timer. The picture is not returned here: it
// arrives in captured().
void IA_CaptureWidget::capture()
{
    if (!m_session)
        return;
    // No dialog is made when captureTriggerUI() is true, and one still open from an earlier
    // capture is used again.
    if (!m_progress && !m_session->captureTriggerUI()) {
        auto* dialog = new QProgressDialog(Tr("Capturing..."), Tr("Cancel"), 0, kProgressRange, this);
        dialog->setWindowTitle(Tr("Capture"));
        // With both switched off, the dialog does not close or reset itself on reaching its
        // maximum; closeCaptureProgressDialog() ends it.
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->show();
        // The dialog's own answer to its cancel button would reset it: the session decides.
        disconnect(dialog, &QProgressDialog::canceled, nullptr, nullptr);
        connect(dialog, &QProgressDialog::canceled, this, &IA_CaptureWidget::cancelCapture);
        // Stored before the session starts capturing, so status signals sent from within capture()
        // already find the dialog.
        m_progress = dialog;
    }
    // A box that is checked but disabled counts as off. Auto-capture disables it while running, so
    // timed captures go without noise reduction.
    const bool noiseReduction = m_noiseReductionBox && m_noiseReductionBox->isEnabled() &&
                                m_noiseReductionBox->isChecked();
    m_session->capture(true, !noiseReduction, noiseReduction);
}

void IA_CaptureWidget::updateCaptureProgressDialog(double completion)
{
    if (!m_progress)
        return;
    m_progress->setLabelText(Tr("Capturing..."));
    // A completion of 0.5 gives 100 and 1.0 gives 200, half of the range; the steps in captured()
    // go on from there. Fractions are cut off.
    m_progress->setValue(int(completion * 200));
    m_progress->show();
}

void IA_CaptureWidget::closeCaptureProgressDialog()
{
    if (m_progress) {
        // The call may come from a signal of the dialog itself, so deletion waits for the event
        // loop. Clearing the pointer makes the next capture build a new dialog.
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    raise();
    setFocus();
}

void IA_CaptureWidget::cancelCapture()
{
    if (m_session)
        m_session->cancelCapture();
    // Tested after the session's call, since a captureEnd sent from within it would already have
    // closed the dialog. Otherwise the dialog stays up, showing the new label, until the session
    // ends the capture or a picture arrives.
    if (m_progress) {
        // The button is usually the sender: hidden now, removed once its click has returned.
        if (auto* button = m_progress->findChild<QPushButton*>())
            button->hide();
        QPointer<QProgressDialog> dialog = m_progress;
        // Queued with the dialog as context, so the call is dropped if the dialog is destroyed
        // first. An empty text removes the cancel button.
        QMetaObject::invokeMethod(
            m_progress.data(),
            [dialog] {
                if (dialog)
                    dialog->setCancelButtonText(QString());
            },
            Qt::QueuedConnection);
        m_progress->setLabelText(Tr("Cancelling Capture..."));
    }
}

// Takes the session's picture through filtering to the controller. Cancellation is tested on
// entry, before filtering and before the import, so a cancelled picture is not passed on. A
// session that has gone counts as cancelled.
void IA_CaptureWidget::captured(QImage image)
{
    auto cancelled = [this] { return !m_session || m_session->isCaptureCancelled(); };
    if (cancelled()) {
        closeCaptureProgressDialog();
        return;
    }
    if (m_progress) {
        m_progress->setLabelText(Tr("Applying filters..."));
        m_progress->setValue(kFilteringValue);
        // Painted at once, because filtering then keeps the GUI thread busy and a normal update
        // would wait until it is over.
        m_progress->repaint();
    }
    if (cancelled()) {
        closeCaptureProgressDialog();
        return;
    }
    QImage filtered = image;
    if (m_preview) {
        // The preview receives the picture as it came; only the controller gets the filtered one.
        // Without a preview the picture is passed on unfiltered.
        m_preview->setImage(image);
        filtered = m_preview->FilterCapturedImage(image);
    }
    if (cancelled()) {
        closeCaptureProgressDialog();
        return;
    }
    if (m_progress) {
        m_progress->setLabelText(Tr("Importing..."));
        m_progress->setValue(kImportingValue);
        m_progress->repaint();
    }
    if (m_controller)
        m_controller->captured(filtered);
}

// Gives milliseconds per unit, so 2 "min" makes 120000. 64 bits are needed because 25 days,
// 2160000000 ms, is already beyond a 32-bit int.
qint64 IA_CaptureWidget::UnitFactor(const QString& unit)
{
    if (unit == Tr("msec"))
        return 1;
    if (unit == Tr("sec"))
        return 1000;
    if (unit == Tr("min"))
        return 60000;
    if (unit == Tr("hour"))
        return 3600000;
    if (unit == Tr("day"))
        return 86400000;
    return 1;
}

// A wait of 30 days, 2592000000 ms, gives a first period of 2147483647. The lower bound matters
// too: a QTimer with interval 0 fires on each pass of the event loop.
int IA_CaptureWidget::TimerPeriod(qint64 remaining)
{
    return int(std::clamp<qint64>(remaining, 1, INT_MAX));
}

void IA_CaptureWidget::OnStartAutoCapture()
{
    // Connected once, at the first use; a second connection would make each timeout count twice.
    if (!m_autoTimerConnected) {
        connect(&m_autoTimer, &QTimer::timeout, this, &IA_CaptureWidget::autoCaptureTick);
        m_autoTimer.setSingleShot(false);
        m_autoTimerConnected = true;
    }
    if (m_autoCaptureRunning) {
        StopAutoCapture();
        return;
    }
    const qint64 value = m_intervalSpin ? m_intervalSpin->value() : 1;
    const qint64 factor = UnitFactor(m_intervalUnit ? m_intervalUnit->currentText() : QString());
    // An interval of 0 becomes 1 ms. The first capture comes after a full wait, not at the start.
    m_autoInterval = std::max<qint64>(1, value * factor);
    m_autoRemaining = m_autoInterval;
    m_autoTimer.start(TimerPeriod(m_autoRemaining));
    if (m_autoCaptureButton)
        m_autoCaptureButton->setText(Tr("Stop"));
    // The start button is not among these controls, so it stays usable for stopping.
    EnableAutoCaptureControls(false);
    m_autoCaptureRunning = true;
}

void IA_CaptureWidget::autoCaptureTick()
{
    // A wait longer than one timer period runs over several: capture only at its end.
    m_autoRemaining -= m_autoTimer.interval();
    if (m_autoRemaining > 0) {
        // Setting the interval of a running timer restarts it. In the 30-day example 444516353 ms
        // are left after the first timeout, and the second one captures.
        m_autoTimer.setInterval(TimerPeriod(m_autoRemaining));
        return;
    }
    // The next wait is set up before capturing, so it is in place whatever happens in capture().
    m_autoRemaining = m_autoInterval;
    m_autoTimer.setInterval(TimerPeriod(m_autoRemaining));
    capture();
}

void IA_CaptureWidget::StopAutoCapture()
{
    // When nothing runs, the controls keep their state instead of being enabled.
    if (!m_autoCaptureRunning)
        return;
    m_autoTimer.stop();
    if (m_autoCaptureButton)
        m_autoCaptureButton->setText(Tr("Start"));
    EnableAutoCaptureControls(true);
    m_autoCaptureRunning = false;
}

void IA_CaptureWidget::EnableAutoCaptureControls(bool on)
{
    Enable(m_lockButton, on);
    Enable(m_captureButton, on);
    // Being allowed is not enough here: the button also needs a session that has a properties
    // dialog, and the noise reduction box below needs a motion camera.
    Enable(m_deviceParamsButton, on && m_session && m_session->hasPropertiesDialog());
    Enable(m_keyingTypeList, on);
    Enable(m_intervalSpin, on);
    Enable(m_intervalUnit, on);
    if (m_noiseReductionBox)
        m_noiseReductionBox->setEnabled(on && m_device && m_device->deviceType() == IMA_Device::MotionCamera &&
                                        !(m_deviceList && m_deviceList->currentText() == Tr("None")));
    Enable(m_lightTableGroup, on);
    Enable(m_onionSkinList, on);
    Enable(m_keyingGroup, on);
    // Comes last because it reads whether the onion skin list is enabled, which the lines above
    // may have changed, directly or through a parent group.
    VerifyOnionSkinOptions();
}

void IA_CaptureWidget::VerifyOnionSkinOptions()
{
    if (!m_onionSkinList)
        return;
    // isEnabled() is false under a disabled parent too. Aspect ratio and blend thus follow both
    // the list's state and its choice.
    const bool on = m_onionSkinList->isEnabled() && m_onionSkinList->currentText() != Tr("Disabled");
    Enable(m_aspectRatioList, on);
    Enable(m_blendSlider, on);
}
