#pragma once
// The capture panel as users meet it: the form "forms/IA_ImageAcquisitionWindow.ui"
// loaded with this class as its top level, its controls bound into the
// capture widget, the window's own device manager (the only one that loads
// the capture plug-ins) and the capture controller, plus keying and effect
// filters, the light table, the eye dropper for the key colour, the mouse
// lock and the options pane.
//
// Nothing on the panel is stored: every control starts from the same values
// each time the window is built. The lists react to the user's choice only
// (activated), apart from the device list's index change.
//
// While the mouse is locked the capture button holds the mouse (a click
// anywhere captures, nothing else is reached) and the window holds the
// keyboard and filters its own events: a key press ends the lock.
//
// GUI thread only.

#include "acquisition/capture/IA_CaptureWidget.h"

#include <QColor>
#include <QPointer>
#include <QRgb>

class CUI_EyeDropper;
class IA_ImageAcquisitionControler;
class QComboBox;
class QFrame;
class QLabel;
class QTabWidget;
class QToolButton;
class UI_ColorLabel;

class IA_ImageAcquisitionWindow : public IA_CaptureWidget {
    Q_OBJECT
public:
    static constexpr int kEnableDelayMs = 3000;
    static constexpr int kResumeDelayMs = 10;

    explicit IA_ImageAcquisitionWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~IA_ImageAcquisitionWindow() override;

    // The form loaded under parent; null when it cannot be read or its top
    // level is not this class.
    static IA_ImageAcquisitionWindow* Load(QWidget* parent);
    // Where the window's device manager looks for the plug-ins' program
    // folder; empty (the default) is the running program's folder. Taken
    // when a window is set up.
    static void SetPluginProgramFolder(const QString& folder);

    void FinishCreate();
    void ReconnectDevice();
    bool setSource(const QString& name);
    bool setResolution(double resolution);
    QString currentSource() const;
    double currentResolution() const;
    void EnableKeying(bool on);
    void ConnectEyeDropper();
    void DisconnectEyeDropper();

    // Read-only views for the dialog and the tests.
    IMA_DeviceManager* ownDeviceManager() const { return m_ownManager; }
    IA_ImageAcquisitionControler* controler() const { return m_controler; }
    CUI_EyeDropper* eyeDropper() const;
    bool optionsShown() const { return m_optionsShown; }
    bool isMouseLocked() const { return m_mouseLocked; }
    QLabel* imageSizeLabel() const { return m_imageSizeLabel; }
    QComboBox* imageSizeList() const { return m_imageSizeList; }

signals:
    void OnCloseCapture();

protected slots:
    void OnFirstImageReceived();
    void OnCurrentDeviceChanged(int index);
    void EnableControls(bool on);
    void ManageColorPicking();
    void ShowTab();
    void ColorPicked();
    void OnColorChanged(const QColor& colour);
    void OnColorChanged(QRgb colour);
    void OnColorSelected(QRgb colour);
    void blendChanged(int value);
    void minimumChanged(int value);
    void maximumChanged(int value);
    void SliderPressed();
    void SliderReleased();
    void EffectFilterIntensityChanged();
    void OnKeyingTypeChanged();
    void OnEffectChange();
    void OnUseMatte();
    void OnLumaCorrection();
    void OnHideBackground();
    void OnAspectRatioChange();
    void OnOnionSkinChange();
    void refDrawingChanged();
    void OnNoConnection();
    void refDopeSheetChanged();
    void pauseSession();
    void resumeSession();
    void currentParamsChanged();
    void OnLockCapture();
    void RemoveQueuedCaptureEvent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BindWindowControls();
    void SetUpControls();
    void ListDevices();
    void MakeConnections();
    void SetMouseLocked(bool locked);
    bool CurrentIsMotionCamera() const;

    IMA_DeviceManager* m_ownManager = nullptr;
    IA_ImageAcquisitionControler* m_controler = nullptr;
    IA_PreviewWidget* m_previewWidget = nullptr;
    QPointer<CUI_EyeDropper> m_eyeDropper;

    QPointer<QComboBox> m_devices;
    QPointer<QComboBox> m_sources;
    QPointer<QComboBox> m_resolutions;
    QPointer<QFrame> m_imageFrame;
    QPointer<QPushButton> m_closeButton;
    QPointer<QPushButton> m_updatePreview;
    QPointer<QPushButton> m_scanButton;
    QPointer<QPushButton> m_paramsButton;
    QPointer<QToolButton> m_lockButton;
    QPointer<QTabWidget> m_tabWidget;
    QPointer<QFrame> m_optionsFrame;
    QPointer<QCheckBox> m_noiseReduction;
    QPointer<QComboBox> m_onionSkin;
    QPointer<QComboBox> m_aspectRatio;
    QPointer<QToolButton> m_showTabButton;
    QPointer<QComboBox> m_keyingType;
    QPointer<QGroupBox> m_keyingGroup;
    QPointer<QGroupBox> m_lightTableGroup;
    QPointer<QComboBox> m_effect;
    QPointer<QCheckBox> m_matte;
    QPointer<QCheckBox> m_lumaCorrection;
    QPointer<QCheckBox> m_hideBackground;
    QPointer<UI_ColorLabel> m_pickedColour;
    QPointer<QToolButton> m_pickColourButton;
    QPointer<QComboBox> m_intensity;
    QPointer<QSlider> m_blend;
    QPointer<QSlider> m_minimum;
    QPointer<QSlider> m_maximum;
    QPointer<QSpinBox> m_interval;
    QPointer<QComboBox> m_intervalUnit;
    QPointer<QPushButton> m_autoScan;
    QPointer<QGroupBox> m_autoCaptureGroup;
    QPointer<QLabel> m_labelMinimum;
    QPointer<QLabel> m_labelMaximum;
    QPointer<QLabel> m_labelIntensity;
    QLabel* m_imageSizeLabel = nullptr;
    QComboBox* m_imageSizeList = nullptr;

    int m_largeIconSize = 32;
    bool m_optionsShown = false;
    bool m_mouseLocked = false;
    // Looking for devices loads the drivers, and a scanner driver's network
    // discovery takes seconds: it waits until the window is first shown.
    bool m_devicesListed = false;
};
