#pragma once
// The device-facing half of the capture panel: the current device and the
// session open on it, the source, resolution and image-size lists filled from
// that session, live or single-frame preview into the preview widget, a
// capture with its progress dialog (session status 0 to 200, then 210 while
// filtering and 220 while importing), and the timed auto-capture.
//
// It has no layout of its own: a window lays out the form, then binds its
// controls by object name (BindControls) and connects them (ConnectControls).
// Every control is optional.
//
// Whatever the device does, the device, its session and the lists stay
// consistent: a session that cannot open, or whose media never starts, brings
// the panel back to no device ("None"). While the session's media has not
// started the status is checked again every kMediaCheckMs.
//
// The auto-capture interval is counted in 64 bits; a wait beyond the timer's
// largest interval is chained over several timer periods, so long intervals
// (up to 999 days) never wrap.
//
// GUI thread only.

#include "acquisition/IA_PreviewWidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>

class IA_CaptureInterface;
class IMA_Device;
class IMA_DeviceManager;
class IMA_Session;

class IA_CaptureWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMediaCheckMs = 5000;
    static constexpr double kPreviewFps = 8.0;
    static constexpr int kProgressRange = 400;
    static constexpr int kFilteringValue = 210;
    static constexpr int kImportingValue = 220;

    explicit IA_CaptureWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~IA_CaptureWidget() override;

    // Not owned.
    void setDeviceManager(IMA_DeviceManager* manager) { m_manager = manager; }
    void setController(IA_CaptureInterface* controller) { m_controller = controller; }
    void setPreview(IA_PreviewWidget* preview) { m_preview = preview; }
    IMA_DeviceManager* deviceManager() const { return m_manager; }
    IA_CaptureInterface* controller() const { return m_controller; }
    IA_PreviewWidget* preview() const { return m_preview; }

    // Finds the form's controls under root by object name and class.
    void BindControls(QWidget* root);
    // The window's connections: the device manager's announcements, the
    // device list's user choice, and the buttons.
    void ConnectControls();
    // The device list: "None", then the manager's devices.
    void FillDeviceList();
    // The list entry of a device, or -1.
    int deviceIndex(const IMA_Device* device) const;

    // Read-only views for the window and the tests.
    IMA_Session* currentSession() const { return m_session; }
    bool firstImageReceived() const { return m_firstImage; }
    bool isAutoCaptureRunning() const { return m_autoCaptureRunning; }
    // The whole wait between two auto-captures, and what is left of it.
    qint64 autoCaptureInterval() const { return m_autoInterval; }
    qint64 autoCaptureRemaining() const { return m_autoRemaining; }
    const QTimer& autoCaptureTimer() const { return m_autoTimer; }
    const QTimer& mediaCheckTimer() const { return m_mediaTimer; }
    QProgressDialog* captureProgressDialog() const { return m_progress; }
    // The unit list's factor for its text ("msec" 1 ... "day" 86400000); 1
    // for any other text.
    static qint64 UnitFactor(const QString& unit);
    // The timer period for what is left of a wait: at most the timer's
    // largest interval, at least 1 ms.
    static int TimerPeriod(qint64 remaining);

    void StopAutoCapture();
    void EnableAutoCaptureControls(bool on);

signals:
    void close();
    void FirstImageReceived();

public slots:
    IMA_Device* currentDevice() const { return m_device; }
    void setCurrentDevice(IMA_Device* device);
    void setCurrentDevice(const QString& deviceName);
    void CheckMediaStatus();
    void updatePreview();
    void updateResolutions();
    void updateSources();
    void updateImageSizes();
    void capture();
    void cancelCapture();
    void SetFirstImageReceived(bool received) { m_firstImage = received; }

protected slots:
    void deviceAdded(IMA_Device* device);
    void deviceDisconnected(IMA_Device* device);
    void currentDeviceDisconnected();
    void previewed(QImage image);
    void captured(QImage image);
    void showDeviceParamDlg();
    void imageSizeChanged(int index);
    void OnStartAutoCapture();
    void VerifyOnionSkinOptions();
    void updateCaptureProgressDialog(double completion);
    void closeCaptureProgressDialog();

private slots:
    void autoCaptureTick();

private:
    void closeSession();
    void scheduleMediaCheck();

    IMA_DeviceManager* m_manager = nullptr;
    IA_CaptureInterface* m_controller = nullptr;
    IMA_Device* m_device = nullptr;
    IMA_Session* m_session = nullptr;
    QPointer<IA_PreviewWidget> m_preview;

    QPointer<QComboBox> m_deviceList;
    QPointer<QComboBox> m_sourceList;
    QPointer<QComboBox> m_resolutionList;
    QPointer<QComboBox> m_imageSizeList;
    QPointer<QPushButton> m_updatePreviewButton;
    QPointer<QPushButton> m_captureButton;
    QPointer<QAbstractButton> m_lockButton;
    QPointer<QCheckBox> m_noiseReductionBox;
    QPointer<QPushButton> m_deviceParamsButton;
    QPointer<QComboBox> m_keyingTypeList;
    QPointer<QGroupBox> m_keyingGroup;
    QPointer<QGroupBox> m_lightTableGroup;
    QPointer<QComboBox> m_onionSkinList;
    QPointer<QComboBox> m_aspectRatioList;
    QPointer<QSlider> m_blendSlider;
    QPointer<QSpinBox> m_intervalSpin;
    QPointer<QComboBox> m_intervalUnit;
    QPointer<QPushButton> m_autoCaptureButton;

    QPointer<QProgressDialog> m_progress;
    QTimer m_autoTimer;
    QTimer m_mediaTimer;
    qint64 m_autoInterval = 0;
    qint64 m_autoRemaining = 0;
    bool m_autoTimerConnected = false;
    bool m_firstImage = false;
    bool m_autoCaptureRunning = false;
};
