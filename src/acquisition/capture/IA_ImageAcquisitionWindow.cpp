/*
 * Builds the capture window from a form and ties its controls to the live preview, the device
 * session and the capture controller. Load reads the form and FinishCreate then binds the
 * controls, fills them and connects them, in that order, because each step uses what the one
 * before it made. Choosing a device leads to a session, and its controls open up after the first
 * image or a short delay. Keying, effect and light-table slots read their control and push the
 * value into the preview widget, while the controller supplies the onion-skin drawing and reports
 * cursor, document and playback changes. Controls are held in guarded pointers and tested before
 * use, so a form may leave some out.
 */
#include "acquisition/capture/IA_ImageAcquisitionWindow.h"

#include "acquisition/IA_PreviewWidget.h"
#include "acquisition/IMA_Interfaces.h"
#include "acquisition/capture/IA_ImageAcquisitionControler.h"
#include "acquisition/devices/IMA_Device.h"
#include "acquisition/devices/IMA_DeviceManager.h"
#include "acquisition/devices/IMA_Session.h"
#include "app/shell/BAPP_Application.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/strings/UT_String.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "gui/forms/CUI_EyeDropper.h"
#include "gui/forms/UI_ColorLabel.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/resource/RM_GuiResource.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The free functions and the class share this one translation context; a text looked up under
// another context would not find its translation.
QString Tr(const char* text) { return QCoreApplication::translate("IA_ImageAcquisitionWindow", text); }

// A function-local static exists from its first use, so the folder can be set before any window is
// built. FinishCreate reads it once, so a later change does not reach a window already loaded.
QString& PluginProgramFolder()
{
    static QString folder;
    return folder;
}

// A control that the form does not have is passed over, which lets callers list their controls
// without a test for each.
template <class T>
void Enable(const QPointer<T>& control, bool on)
{
    if (control)
        control->setEnabled(on);
}

// Forms name the window by class: the top level is built as one.
struct RegisterWindowClass {
    // Runs during static initialisation. Load depends on it: its cast succeeds only when the
    // form's top level was built as this class.
    RegisterWindowClass()
    {
        UI_WidgetFactory::RegisterClass(QStringLiteral("IA_ImageAcquisitionWindow"),
                                        [](QWidget* parent, const QString& name) -> QWidget* {
                                            auto* window = new IA_ImageAcquisitionWindow(parent);
                                            window->setObjectName(name);
                                            return window;
                                        });
    }
};
const RegisterWindowClass g_registerWindowClass;

// The current scene's bitmap elements in composition order, by decorated name.
QStringList BitmapLevelNames()
{
    QStringList names;
    AS_CellIterator walk(AS_GlobalCellIteratorObservable);
    AS_SPCompositionOrder* order = walk.GetCompositionOrder();
    // The loop below handles a level before it asks for the next one, so an empty composition has
    // to be turned away here.
    if (!order || order->GetVisibleSize(AS_COVisIdx::AllGroup) <= 0)
        return names;
    walk.BeginFullIteration(true);
    do {
        AS_DopeSheetLevelObj* level = walk.GetCurrentLevelPtr();
        if (level && level->GetLevelType() == AS_DopeSheetLevelType::kBitmap)
            names << level->GetDecoratedLevelName().ToQString();
    } while (walk.NextLevel());
    return names;
}

// Matches on both the type of the pointer and the object name. A control that is missing, or is of
// another class than the pointer expects, leaves the pointer null.
template <class T>
void FindInto(QWidget* root, QPointer<T>& out, const char* name)
{
    out = root->findChild<T*>(QString::fromLatin1(name));
}

QIcon ResourceIcon(const char* name)
{
    return QIcon(RM_RenderResource::RM_LoadPixmap(UT_String(name)));
}

} // namespace

// The window has no children yet at this point, so nothing can be bound here; FinishCreate does
// that once the form is complete.
IA_ImageAcquisitionWindow::IA_ImageAcquisitionWindow(QWidget* parent, Qt::WindowFlags flags)
    : IA_CaptureWidget(parent, flags)
{
}

IA_ImageAcquisitionWindow::~IA_ImageAcquisitionWindow()
{
    // Mouse and keyboard grabs and the eye dropper go first, while the button and the preview they
    // work on still exist.
    SetMouseLocked(false);
    DisconnectEyeDropper();
    // The session goes before its manager's drivers.
    setCurrentDevice(static_cast<IMA_Device*>(nullptr));
    // The base class is parted from the manager and the controller before they are deleted, so it
    // keeps no pointer to either.
    setDeviceManager(nullptr);
    setController(nullptr);
    delete m_ownManager;
    m_ownManager = nullptr;
    delete m_controler;
    m_controler = nullptr;
}

CUI_EyeDropper* IA_ImageAcquisitionWindow::eyeDropper() const { return m_eyeDropper.data(); }

void IA_ImageAcquisitionWindow::SetPluginProgramFolder(const QString& folder) { PluginProgramFolder() = folder; }

// Returns null when the form has no path, cannot be opened, or has a top level of another class.
// FinishCreate runs only on a window that loaded, and the caller must be ready for null.
IA_ImageAcquisitionWindow* IA_ImageAcquisitionWindow::Load(QWidget* parent)
{
    const UT_String path = RM_CoreResource::RM_GetResourcePath(UT_String("forms/IA_ImageAcquisitionWindow.ui"));
    QFile file(path.ToQString());
    if (path.empty() || !file.open(QIODevice::ReadOnly))
        return nullptr;
    UI_WidgetFactory factory;
    QWidget* root = factory.load(&file, parent);
    auto* window = qobject_cast<IA_ImageAcquisitionWindow*>(root);
    if (!window) {
        // Either the form failed to load, and deleting null does nothing, or it gave a widget of
        // another class that nobody else would use.
        delete root;
        return nullptr;
    }
    file.close();
    window->FinishCreate();
    return window;
}

void IA_ImageAcquisitionWindow::FinishCreate()
{
    m_largeIconSize = style()->pixelMetric(QStyle::PM_LargeIconSize);
    BAPP_Application::setupMainThread();

    // The manager's parent is the application rather than the window, so the destructor deletes it
    // by hand at the point where the session is already gone.
    m_ownManager = new IMA_DeviceManager(false, QCoreApplication::instance());
    m_ownManager->setLoadOnDemand(true);
    if (!PluginProgramFolder().isEmpty())
        m_ownManager->setProgramFolder(PluginProgramFolder());
    // Made before MakeConnections and the first refDrawingChanged, both of which use the
    // controller without a null test.
    m_controler = new IA_ImageAcquisitionControler();
    setDeviceManager(m_ownManager);
    setController(m_controler);
    StopAutoCapture();
    // The pane starts out shown, so the first ShowTab hides it.
    m_optionsShown = true;
    setCurrentDevice(static_cast<IMA_Device*>(nullptr));

    BindWindowControls();
    SetUpControls();

    MakeConnections();

    // The signals that normally trigger these two are connected but have not fired yet, so the
    // element list and the reference drawing are fetched once by hand.
    refDopeSheetChanged();
    refDrawingChanged();
    if (m_keyingType)
        m_keyingType->setCurrentIndex(0);
    // Besides disabling the controls this sends the starting colour space, effect and onion-skin
    // state to the preview, since EnableControls ends by calling those slots.
    EnableControls(false);
}

void IA_ImageAcquisitionWindow::BindWindowControls()
{
    // The type of each member decides which class is searched for, so changing a member's type
    // also changes what the form must contain under that name.
    auto find = [this](auto& out, const char* name) { FindInto(this, out, name); };
    find(m_devices, "_deviceList");
    find(m_sources, "_source");
    find(m_resolutions, "_resolution");

    // The preview is made in code, not taken from the form, so it exists whatever the form holds;
    // the slots below use it without a null test.
    m_previewWidget = new IA_PreviewWidget(this);
    m_previewWidget->setObjectName(QStringLiteral("Preview"));
    setPreview(m_previewWidget);
    find(m_imageFrame, "_imageWidget");
    if (m_imageFrame) {
        // Without the frame the preview remains a plain child of the window with no layout to size
        // it.
        auto* layout = new QVBoxLayout(m_imageFrame);
        layout->addWidget(m_previewWidget, 0);
    }

    find(m_closeButton, "_closeCaptureButton");
    // The image-size label and list are also made in code and start hidden. They need to exist,
    // with the list named, before BindControls at the end looks for the controls.
    m_imageSizeLabel = new QLabel(Tr("Image Size:"), this);
    m_imageSizeLabel->hide();
    m_imageSizeList = new QComboBox(this);
    m_imageSizeList->setObjectName(QStringLiteral("_imageSize"));
    m_imageSizeList->setInsertPolicy(QComboBox::InsertAlphabetically);
    m_imageSizeList->hide();

    find(m_updatePreview, "_updatePreview");
    // A form without this button gets one made here, so both halves of the window find it.
    // SetUpControls hides it in either case.
    if (!m_updatePreview) {
        m_updatePreview = new QPushButton(Tr("Update"), this);
        m_updatePreview->setObjectName(QStringLiteral("_updatePreview"));
    }
    find(m_scanButton, "_scanButton");
    find(m_paramsButton, "_deviceParamsButton");
    find(m_lockButton, "_lockCaptureToolButton");
    find(m_tabWidget, "_tabWidget");
    find(m_optionsFrame, "_optionsFrame");
    find(m_noiseReduction, "_noiseReductionCheckBox");
    find(m_onionSkin, "_onionSkinComboBox");
    find(m_aspectRatio, "_aspectRatioComboBox");
    find(m_showTabButton, "_showTabToolButton");
    find(m_keyingType, "_keyingTypeComboBox");
    find(m_keyingGroup, "_keyingGroupBox");
    find(m_lightTableGroup, "_lightTableGroupBox");
    find(m_effect, "_effectComboBox");
    find(m_matte, "_matteCheckBox");
    find(m_lumaCorrection, "_lumaCorrection");
    find(m_hideBackground, "_hideBgCheckBox");
    find(m_pickedColour, "_pickedColour");
    find(m_pickColourButton, "_pickColourToolButton");
    find(m_intensity, "_effectFilterIntensityCB");
    find(m_blend, "_blendSlider");
    find(m_minimum, "_minimumSlider");
    find(m_maximum, "_maximumSlider");
    find(m_interval, "_captureInterval");
    find(m_intervalUnit, "_intervalUnit");
    find(m_autoScan, "_autoScanButton");
    find(m_autoCaptureGroup, "_autoCaptureGroupBox");
    find(m_labelMinimum, "labelMinimum");
    find(m_labelMaximum, "lblMaximum");
    find(m_labelIntensity, "labelIntensity");

    // The capture widget's own half finds the same controls.
    BindControls(this);
}

// The devices are listed on the first showing and before the base class handles the event, not
// while the form loads.
void IA_ImageAcquisitionWindow::showEvent(QShowEvent* event)
{
    ListDevices();
    IA_CaptureWidget::showEvent(event);
}

// Lists the manager's devices once per window; ReconnectDevice and showEvent both call it and
// whichever comes first does the work. Without a manager the flag stays down, so a later call can
// still list them.
void IA_ImageAcquisitionWindow::ListDevices()
{
    if (m_devicesListed || !m_ownManager)
        return;
    // Raised before the manager is asked, so a call that came back here in the meantime would
    // return at once.
    m_devicesListed = true;
    // Devices a driver announced since are listed already.
    std::vector<IMA_Device*> devices;
    m_ownManager->devices(devices);
    for (IMA_Device* device : devices)
        if (!m_devices || m_devices->findText(device->deviceName(), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            deviceAdded(device);
}

void IA_ImageAcquisitionWindow::SetUpControls()
{
    // Until the window shows, the list offers no device (see showEvent).
    if (m_devices) {
        m_devices->clear();
        // "None" has to be entry 0, because OnNoConnection selects it by index, while
        // OnCurrentDeviceChanged recognises it by its translated text. Both places must use the
        // same wording.
        m_devices->addItem(Tr("None"));
    }
    // A list shows its choice; screen readers need to know which list.
    if (m_devices)
        m_devices->setAccessibleName(Tr("Capture Device"));
    if (m_closeButton)
        m_closeButton->setEnabled(true);
    if (m_updatePreview)
        m_updatePreview->hide();
    if (m_lockButton) {
        m_lockButton->setAutoRaise(false);
        m_lockButton->setIcon(ResourceIcon("icons/ImageAcquisitionUI/mouseLock_on.png"));
        const QSize large(m_largeIconSize, m_largeIconSize);
        m_lockButton->setIconSize(large);
        m_lockButton->setFixedSize(large);
        m_lockButton->setCheckable(true);
        m_lockButton->setChecked(false);
        m_lockButton->setToolTip(Tr("Lock Mouse for Auto-Capture"));
    }
    if (m_tabWidget)
        m_tabWidget->setCurrentIndex(0);
    // Stays off until EnableControls finds a motion camera.
    if (m_noiseReduction) {
        m_noiseReduction->setChecked(false);
        m_noiseReduction->setEnabled(false);
    }
    if (m_onionSkin) {
        m_onionSkin->clear();
        m_onionSkin->addItem(Tr("Disabled"));
        m_onionSkin->setCurrentIndex(0);
    }
    // OnAspectRatioChange goes by position in the list, so the order of these entries must match
    // the cases there.
    if (m_aspectRatio) {
        m_aspectRatio->clear();
        m_aspectRatio->addItem(Tr("Keep Aspect Ratio"), 0);
        m_aspectRatio->addItem(Tr("Keep Aspect Ratio by Expanding"), 1);
        m_aspectRatio->addItem(Tr("Ignore Aspect Ratio"), 2);
        m_aspectRatio->setCurrentIndex(0);
    }
    if (m_showTabButton) {
        const QPixmap arrow = RM_RenderResource::RM_LoadPixmap(UT_String("icons/rightArrow.png"));
        m_showTabButton->setIcon(QIcon(arrow));
        m_showTabButton->setIconSize(arrow.size());
        m_showTabButton->setAutoRaise(true);
        m_showTabButton->setFixedSize(arrow.size() + QSize(15, 15));
        m_showTabButton->setToolTip(Tr("Show Capture Options"));
    }
    // The position is cast straight to a colour space in OnKeyingTypeChanged, and entry 3 is
    // treated as luma keying in EnableKeying. Inserting or reordering entries changes what the
    // preview does.
    if (m_keyingType) {
        m_keyingType->clear();
        m_keyingType->addItem(Tr("None"), 0);
        m_keyingType->addItem(Tr("Chroma Keying (YUV)"), 1);
        m_keyingType->addItem(Tr("Chroma Keying (RGB)"), 2);
        m_keyingType->addItem(Tr("Luma Keying (YUV)"), 3);
    }
    // Positions 1 to 5 are cast straight to an effect filter in OnEffectChange, so the order here
    // must follow that enumeration.
    if (m_effect) {
        m_effect->clear();
        m_effect->addItem(Tr("None"), 0);
        m_effect->addItem(Tr("Gaussian"), 1);
        m_effect->addItem(Tr("Mean"), 2);
        m_effect->addItem(Tr("Erode"), 3);
        m_effect->addItem(Tr("Dilate"), 4);
        m_effect->addItem(Tr("Distance"), 5);
        m_effect->setCurrentIndex(0);
    }
    if (m_matte)
        m_matte->setCheckable(true);
    if (m_lumaCorrection) {
        m_lumaCorrection->setCheckable(true);
        m_lumaCorrection->setChecked(false);
    }
    if (m_hideBackground) {
        m_hideBackground->setCheckable(true);
        m_hideBackground->setChecked(true);
    }
    // The colour and the blend are read from the preview, so the controls open showing what it
    // already uses.
    if (m_pickedColour)
        m_pickedColour->SetColor(m_previewWidget->chromaKeyColor());
    if (m_pickColourButton)
        m_pickColourButton->setCheckable(true);
    if (m_intensity) {
        m_intensity->clear();
        m_intensity->addItem(Tr("Low"), 0);
        m_intensity->addItem(Tr("High"), 1);
        m_intensity->setCurrentIndex(0);
    }
    if (m_blend) {
        m_blend->setRange(0, 100);
        // Adding 0.5 rounds instead of cutting off: a blend of 0.29 times 100 comes out just under
        // 29 in floating point and would otherwise show as 28.
        m_blend->setValue(int(m_previewWidget->blendAmount() * 100.0 + 0.5));
    }
    if (m_minimum) {
        m_minimum->setRange(0, 255);
        // The sliders start at 5 and 20, minimum below maximum, which is the order that
        // minimumChanged and maximumChanged keep from then on.
        m_minimum->setValue(5);
    }
    if (m_maximum) {
        m_maximum->setRange(0, 255);
        m_maximum->setValue(20);
    }
    // The range starts at 1, so an interval of zero cannot be entered.
    if (m_interval)
        m_interval->setRange(1, 999);
    if (m_intervalUnit) {
        m_intervalUnit->clear();
        m_intervalUnit->addItems({Tr("msec"), Tr("sec"), Tr("min"), Tr("hour"), Tr("day")});
        // Entry 1 is seconds.
        m_intervalUnit->setCurrentIndex(1);
    }
}

// Most lists use activated and the buttons use clicked, which Qt emits only for user actions.
// Filling a list or unchecking a button in code therefore triggers no slot, and code that needs
// the effect calls the slot itself.
void IA_ImageAcquisitionWindow::MakeConnections()
{
    connect(m_previewWidget, &IA_PreviewWidget::RemoveQueuedCaptureEvent, this,
            &IA_ImageAcquisitionWindow::RemoveQueuedCaptureEvent);
    // The manager's announcements, the device list's user choice, capture,
    // update, device parameters, auto-capture and the image-size list.
    ConnectControls();
    // Here currentIndexChanged is used, so a change made in code, such as the return to "None"
    // after a failed capture, also stops auto-capture and resets the controls.
    if (m_devices)
        connect(m_devices, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &IA_ImageAcquisitionWindow::OnCurrentDeviceChanged);
    connect(this, &IA_CaptureWidget::FirstImageReceived, this, &IA_ImageAcquisitionWindow::OnFirstImageReceived);
    auto activated = [this](QComboBox* list, void (IA_ImageAcquisitionWindow::*slot)()) {
        if (list)
            connect(list, qOverload<int>(&QComboBox::activated), this, slot);
    };
    activated(m_sources, &IA_ImageAcquisitionWindow::currentParamsChanged);
    activated(m_resolutions, &IA_ImageAcquisitionWindow::currentParamsChanged);
    activated(m_intensity, &IA_ImageAcquisitionWindow::EffectFilterIntensityChanged);
    activated(m_keyingType, &IA_ImageAcquisitionWindow::OnKeyingTypeChanged);
    activated(m_effect, &IA_ImageAcquisitionWindow::OnEffectChange);
    activated(m_onionSkin, &IA_ImageAcquisitionWindow::OnOnionSkinChange);
    activated(m_aspectRatio, &IA_ImageAcquisitionWindow::OnAspectRatioChange);
    // OnColorChanged has two overloads: the colour label uses the QColor one, the eye dropper the
    // QRgb one, and each checks its own sender.
    if (m_pickedColour)
        connect(m_pickedColour, &UI_ColorLabel::ColorChanged, this,
                qOverload<const QColor&>(&IA_ImageAcquisitionWindow::OnColorChanged));
    auto clicked = [this](QAbstractButton* button, void (IA_ImageAcquisitionWindow::*slot)()) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, slot);
    };
    // OnCloseCapture is itself a signal, so the click is simply passed on; the dialog around the
    // window accepts when it arrives.
    clicked(m_closeButton, &IA_ImageAcquisitionWindow::OnCloseCapture);
    clicked(m_pickColourButton, &IA_ImageAcquisitionWindow::ManageColorPicking);
    clicked(m_showTabButton, &IA_ImageAcquisitionWindow::ShowTab);
    clicked(m_matte, &IA_ImageAcquisitionWindow::OnUseMatte);
    clicked(m_lumaCorrection, &IA_ImageAcquisitionWindow::OnLumaCorrection);
    clicked(m_hideBackground, &IA_ImageAcquisitionWindow::OnHideBackground);
    clicked(m_lockButton, &IA_ImageAcquisitionWindow::OnLockCapture);
    if (m_blend)
        connect(m_blend, &QSlider::valueChanged, this, &IA_ImageAcquisitionWindow::blendChanged);
    for (QSlider* slider : {m_minimum.data(), m_maximum.data()}) {
        if (!slider)
            continue;
        connect(slider, &QSlider::sliderPressed, this, &IA_ImageAcquisitionWindow::SliderPressed);
        connect(slider, &QSlider::sliderReleased, this, &IA_ImageAcquisitionWindow::SliderReleased);
    }
    if (m_minimum)
        connect(m_minimum, &QSlider::valueChanged, this, &IA_ImageAcquisitionWindow::minimumChanged);
    if (m_maximum)
        connect(m_maximum, &QSlider::valueChanged, this, &IA_ImageAcquisitionWindow::maximumChanged);
    // The controller reports and the window reacts: new drawing, capture without an image, changed
    // document, and playback starting or stopping.
    connect(m_controler, &IA_CaptureInterface::refDrawingChanged, this, &IA_ImageAcquisitionWindow::refDrawingChanged);
    connect(m_controler, &IA_CaptureInterface::NoConnection, this, &IA_ImageAcquisitionWindow::OnNoConnection);
    connect(m_controler, &IA_CaptureInterface::refDopeSheetChanged, this,
            &IA_ImageAcquisitionWindow::refDopeSheetChanged);
    connect(m_controler, &IA_CaptureInterface::playbackStarted, this, &IA_ImageAcquisitionWindow::pauseSession);
    connect(m_controler, &IA_CaptureInterface::playbackStopped, this, &IA_ImageAcquisitionWindow::resumeSession);
}

// False as well when no device is current, so callers need no separate test.
bool IA_ImageAcquisitionWindow::CurrentIsMotionCamera() const
{
    return currentDevice() && currentDevice()->deviceType() == IMA_Device::MotionCamera;
}

// ---- devices and enabling ----

void IA_ImageAcquisitionWindow::ReconnectDevice()
{
    // The dialog calls this before it is shown, so before showEvent has had a chance to list the
    // devices.
    ListDevices();
    // refDopeSheetChanged leaves the list without a choice when the remembered element is gone.
    // The empty text is turned back into "Disabled" here.
    if (m_onionSkin && m_onionSkin->currentText().isEmpty())
        m_onionSkin->setCurrentIndex(0);
    setCurrentDevice(m_devices ? m_devices->currentText() : QString());
}

void IA_ImageAcquisitionWindow::OnCurrentDeviceChanged(int)
{
    // Auto-capture must not run on into another device, so it stops on every change of the list,
    // "None" included.
    StopAutoCapture();
    if (!m_devices || m_devices->currentText() == Tr("None")) {
        EnableControls(false);
        return;
    }
    // The list reports the change before the choice reaches setCurrentDevice:
    // the device asked about is the one current now.
    if (currentDevice() && !CurrentIsMotionCamera())
        QTimer::singleShot(kEnableDelayMs, this, [this] { EnableControls(true); });
}

// A motion camera is usable once a frame has arrived, so its controls wait for that and not for
// the timer in OnCurrentDeviceChanged.
void IA_ImageAcquisitionWindow::OnFirstImageReceived() { EnableControls(true); }

// Sets the controls that depend on having a working device, then calls the keying and onion-skin
// slots, whose controls also depend on the choices in their lists. Those slots write to the
// preview too.
void IA_ImageAcquisitionWindow::EnableControls(bool on)
{
    Enable(m_scanButton, on);
    Enable(m_autoScan, on);
    Enable(m_autoCaptureGroup, on);
    Enable(m_lockButton, on);
    Enable(m_lightTableGroup, on);
    Enable(m_onionSkin, on);
    // The session is tested first, so this can be called with no device open.
    Enable(m_paramsButton, on && currentSession() && currentSession()->hasPropertiesDialog());
    Enable(m_noiseReduction, on && CurrentIsMotionCamera());
    Enable(m_keyingType, on);
    Enable(m_keyingGroup, on);
    OnKeyingTypeChanged();
    OnOnionSkinChange();
}

// Each value is written to the session and then read back, so the list ends up on what the session
// took. If 600 is asked for and the session answers 300, the list moves to the 300 entry. Moving
// it in code emits no activated signal, so the slot is not entered again. A disabled list is left
// alone.
void IA_ImageAcquisitionWindow::currentParamsChanged()
{
    IMA_Session* session = currentSession();
    if (!session)
        return;
    if (m_resolutions && m_resolutions->isEnabled()) {
        session->setResolution(currentResolution());
        setResolution(session->resolution());
    }
    if (m_sources && m_sources->isEnabled()) {
        session->setSource(currentSource());
        setSource(session->source());
    }
}

namespace {
// This text is the key between list and session: an entry is matched by formatting each number,
// not by parsing. With the scale "dpi", 300.0 gives "300 dpi" and 72.5 gives "72.5 dpi". Entries
// written in any other way would not be found.
QString ResolutionText(double resolution, const QString& scale)
{
    return Tr("%1 %2").arg(QString::number(resolution, 'g')).arg(scale);
}
} // namespace

// Returns -1 when there is no session, the list is missing or disabled, or its text matches none
// of the session's resolutions.
double IA_ImageAcquisitionWindow::currentResolution() const
{
    IMA_Session* session = currentSession();
    if (!m_resolutions || !m_resolutions->isEnabled() || !session)
        return -1;
    const QString scale = session->resolutionScale();
    for (double resolution : session->resolutions())
        if (ResolutionText(resolution, scale) == m_resolutions->currentText())
            return resolution;
    return -1;
}

// Returns false and leaves the choice as it was when the list is missing or disabled, or does not
// offer this resolution.
bool IA_ImageAcquisitionWindow::setResolution(double resolution)
{
    if (!m_resolutions || !m_resolutions->isEnabled())
        return false;
    const QString scale = currentSession() ? currentSession()->resolutionScale() : QString();
    const int index =
        m_resolutions->findText(ResolutionText(resolution, scale), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    m_resolutions->setCurrentIndex(index);
    return true;
}

// Empty when the list is missing or disabled.
QString IA_ImageAcquisitionWindow::currentSource() const
{
    if (!m_sources || !m_sources->isEnabled())
        return QString();
    return m_sources->currentText();
}

// The name must match an entry exactly, including case; otherwise the choice stays and the result
// is false.
bool IA_ImageAcquisitionWindow::setSource(const QString& name)
{
    if (!m_sources || !m_sources->isEnabled())
        return false;
    const int index = m_sources->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    m_sources->setCurrentIndex(index);
    return true;
}

// ---- keying and effects ----

void IA_ImageAcquisitionWindow::OnKeyingTypeChanged()
{
    // With no choice the index is -1, which falls outside 1 to 3 and counts as no keying. Entry 2
    // passes on colour space 2 and enables the keying controls.
    const int entry = m_keyingType ? m_keyingType->currentIndex() : 0;
    const bool keying = entry >= 1 && entry <= 3;
    m_previewWidget->setColorSpace(keying ? IMA_Filters::t_ColorSpace(entry) : IMA_Filters::t_ColorSpace(0));
    EnableKeying(keying);
}

// Luma keying works on brightness, so the colour picker and swatch go off and luma correction
// comes on; the chroma types do the reverse. The range sliders, matte, background and effect
// follow the flag for every type.
void IA_ImageAcquisitionWindow::EnableKeying(bool on)
{
    const bool luma = m_keyingType && m_keyingType->currentIndex() == 3;
    if (luma && on) {
        Enable(m_lumaCorrection, true);
        Enable(m_pickColourButton, false);
        Enable(m_pickedColour, false);
    } else {
        Enable(m_lumaCorrection, false);
        Enable(m_pickColourButton, on);
        Enable(m_pickedColour, on);
    }
    Enable(m_minimum, on);
    Enable(m_maximum, on);
    Enable(m_labelMinimum, on);
    Enable(m_labelMaximum, on);
    Enable(m_matte, on);
    Enable(m_hideBackground, on);
    Enable(m_effect, on);
    // Whether the effect intensity can be used depends on the keying type as well, so it is worked
    // out again here.
    OnEffectChange();
}

void IA_ImageAcquisitionWindow::OnEffectChange()
{
    const int entry = m_effect ? m_effect->currentIndex() : 0;
    const int effect = entry >= 1 && entry <= 5 ? entry : 0;
    const bool keying = m_keyingType && m_keyingType->currentIndex() != 0;
    // Intensity needs both an effect and a keying type. The effect itself is handed to the preview
    // whether or not keying is on.
    Enable(m_intensity, effect != 0 && keying);
    Enable(m_labelIntensity, effect != 0 && keying);
    m_previewWidget->setEffectFilter(IMA_Filters::t_EffectFilter(effect));
}

void IA_ImageAcquisitionWindow::EffectFilterIntensityChanged()
{
    // "Low" is 1.0 and "High" is 2.0; with no list or no choice it is 1.0.
    const double intensity = m_intensity && m_intensity->currentIndex() == 1 ? 2.0 : 1.0;
    if (intensity != m_previewWidget->effectFilterIntensity())
        m_previewWidget->setEffectFilterIntensity(intensity);
}

void IA_ImageAcquisitionWindow::OnUseMatte()
{
    if (m_matte)
        m_previewWidget->setMatte(m_matte->isChecked());
}

void IA_ImageAcquisitionWindow::OnLumaCorrection()
{
    if (m_lumaCorrection)
        m_previewWidget->setLumaCorrection(m_lumaCorrection->isChecked());
}

void IA_ImageAcquisitionWindow::OnHideBackground()
{
    if (m_hideBackground)
        m_previewWidget->setBackground(m_hideBackground->isChecked());
}

// Keeps the minimum below the maximum by moving the slider back. With the maximum at 20, dragging
// the minimum to 25 sets the slider to 19; that emits valueChanged again, and 19 passes the test
// and reaches the preview.
void IA_ImageAcquisitionWindow::minimumChanged(int value)
{
    if (value >= m_previewWidget->maximum()) {
        // Arrives again as a valid value.
        if (m_minimum && m_maximum)
            m_minimum->setValue(m_maximum->value() - 1);
        return;
    }
    if (double(value) != m_previewWidget->minimum())
        m_previewWidget->setMinimum(value);
}

void IA_ImageAcquisitionWindow::maximumChanged(int value)
{
    // The mirror of minimumChanged: with the minimum at 5, dragging the maximum down to 3 puts it
    // at 6, which comes back through this slot and is accepted.
    if (value <= m_previewWidget->minimum()) {
        if (m_minimum && m_maximum)
            m_maximum->setValue(m_minimum->value() + 1);
        return;
    }
    if (double(value) != m_previewWidget->maximum())
        m_previewWidget->setMaximum(value);
}

// The flag holds for the length of a drag of either range slider. Press and release must stay
// connected as a pair, or the flag would remain set.
void IA_ImageAcquisitionWindow::SliderPressed() { m_previewWidget->SetForceStopEffectFilter(true); }

void IA_ImageAcquisitionWindow::SliderReleased() { m_previewWidget->SetForceStopEffectFilter(false); }

// ---- light table ----

void IA_ImageAcquisitionWindow::refDopeSheetChanged()
{
    VerifyOnionSkinOptions();
    if (!m_onionSkin)
        return;
    // The choice is carried over by name, because positions shift when elements are added, removed
    // or reordered. If the element is gone, findText gives -1 and the list shows no choice.
    const QString remembered = m_onionSkin->currentText();
    m_onionSkin->clear();
    m_onionSkin->addItem(Tr("Disabled"));
    m_onionSkin->addItems(BitmapLevelNames());
    m_onionSkin->setCurrentIndex(m_onionSkin->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void IA_ImageAcquisitionWindow::OnOnionSkinChange()
{
    VerifyOnionSkinOptions();
    if (!m_onionSkin || m_onionSkin->currentText() == Tr("Disabled")) {
        m_previewWidget->setShowOnionSkin(false);
        return;
    }
    m_previewWidget->setShowOnionSkin(true);
    // The controller looks the drawing up by this name, so it has to be set before
    // refDrawingChanged asks for the drawing.
    m_controler->SetCurrentDecoratedLevelName(UT_String(m_onionSkin->currentText()));
    refDrawingChanged();
}

// Also runs on the controller's signal, which is how the onion skin keeps up with the cursor and
// the document without the user touching the list.
void IA_ImageAcquisitionWindow::refDrawingChanged()
{
    VerifyOnionSkinOptions();
    m_previewWidget->setBackgroundImage(m_controler->getReferenceDrawing());
}

void IA_ImageAcquisitionWindow::OnAspectRatioChange()
{
    // A missing list or any position other than 1 or 2 means keeping the aspect ratio.
    const int entry = m_aspectRatio ? m_aspectRatio->currentIndex() : 0;
    IA_PreviewWidget::t_aspectRatio mode = IA_PreviewWidget::eKeepAspectRatio;
    if (entry == 1)
        mode = IA_PreviewWidget::eKeepAspectRatioByExpanding;
    else if (entry == 2)
        mode = IA_PreviewWidget::eIgnoreAspectRatio;
    m_previewWidget->setOnionSkinAspectRatio(mode);
}

void IA_ImageAcquisitionWindow::blendChanged(int value)
{
    // The slider's 0 to 100 becomes 0.0 to 1.0, so 35 gives 0.35. An unchanged value is not sent
    // on to the preview.
    const double blend = value / 100.0;
    if (blend != m_previewWidget->blendAmount())
        m_previewWidget->setBlend(blend);
}

// ---- key colour ----

void IA_ImageAcquisitionWindow::ManageColorPicking()
{
    // The button's checked state decides, so this can be called from a click or from the timer in
    // OnColorSelected. Calling it twice in the same state is harmless: a second dropper is not
    // made, and deleting none does nothing.
    if (m_pickColourButton && m_pickColourButton->isChecked()) {
        m_previewWidget->setEyeDropperMode(true);
        ConnectEyeDropper();
    } else {
        m_previewWidget->setEyeDropperMode(false);
        DisconnectEyeDropper();
    }
}

void IA_ImageAcquisitionWindow::ConnectEyeDropper()
{
    if (m_eyeDropper)
        return;
    // The dropper starts from the picture, position and size displayed at this moment; the
    // ImageChanged connection below brings it the later ones.
    auto* dropper = new CUI_EyeDropper(m_previewWidget, m_previewWidget->displayPixmap().toImage(),
                                       m_previewWidget->displayPosition(), m_previewWidget->displaySize());
    m_eyeDropper = dropper;
    connect(dropper, &CUI_EyeDropper::ColorChanged, this, qOverload<QRgb>(&IA_ImageAcquisitionWindow::OnColorChanged));
    connect(dropper, &CUI_EyeDropper::ColorSelected, this, &IA_ImageAcquisitionWindow::OnColorSelected);
    connect(m_previewWidget, &IA_PreviewWidget::ImageChanged, dropper, &CUI_EyeDropper::OnImageChanged);
}

// May be called with no dropper present, as the destructor does.
void IA_ImageAcquisitionWindow::DisconnectEyeDropper()
{
    delete m_eyeDropper.data();
    m_eyeDropper = nullptr;
}

// While the pointer moves, only the swatch follows. The key colour in the preview changes when a
// colour is selected. A call from anything but the current dropper is ignored.
void IA_ImageAcquisitionWindow::OnColorChanged(QRgb colour)
{
    if (!m_eyeDropper || sender() != m_eyeDropper.data())
        return;
    if (m_pickedColour)
        m_pickedColour->SetColor(QColor::fromRgba(colour));
}

void IA_ImageAcquisitionWindow::OnColorSelected(QRgb colour)
{
    if (!m_eyeDropper || sender() != m_eyeDropper.data())
        return;
    if (m_pickedColour)
        m_pickedColour->SetColor(QColor::fromRgba(colour));
    // Reads the colour from the swatch, so the swatch has to be set first.
    ColorPicked();
    // Unchecking in code emits no clicked signal, hence the timer that calls ManageColorPicking to
    // end the picking.
    if (m_pickColourButton)
        m_pickColourButton->setChecked(false);
    // Not from inside the dropper's own event handling: it is deleted there.
    QTimer::singleShot(1, this, &IA_ImageAcquisitionWindow::ManageColorPicking);
}

// A colour changed on the swatch itself takes effect in the preview at once, unlike the dropper's
// passing colours.
void IA_ImageAcquisitionWindow::OnColorChanged(const QColor& colour)
{
    if (!m_pickedColour || sender() != m_pickedColour.data())
        return;
    m_pickedColour->SetColor(colour);
    ColorPicked();
}

// The swatch is the one source of the key colour; without it the preview keeps the colour it has.
void IA_ImageAcquisitionWindow::ColorPicked()
{
    if (m_pickedColour)
        m_previewWidget->setChromaKeyColor(m_pickedColour->GetColor());
}

// ---- mouse lock ----

void IA_ImageAcquisitionWindow::OnLockCapture() { SetMouseLocked(m_lockButton && m_lockButton->isChecked()); }

void IA_ImageAcquisitionWindow::SetMouseLocked(bool locked)
{
    // Grabs and event filters are taken and given back once per change of state. This also lets
    // the destructor unlock without knowing whether a lock is on.
    if (locked == m_mouseLocked)
        return;
    m_mouseLocked = locked;
    if (locked) {
        setCursor(RM_GuiResource::RM_LoadCursor(UT_String("cc_cursor.png"), 0, 0));
        // Every press comes to the capture button, whose filtered press
        // captures (a click ending off the button would not); key presses
        // come to the window, where they end the lock.
        if (m_scanButton) {
            m_scanButton->installEventFilter(this);
            m_scanButton->grabMouse();
        }
        installEventFilter(this);
        grabKeyboard();
    } else {
        // Gives back everything the lock took. It must be complete, since a grab left behind would
        // keep sending input to this window.
        unsetCursor();
        if (m_scanButton) {
            m_scanButton->releaseMouse();
            m_scanButton->removeEventFilter(this);
        }
        releaseKeyboard();
        removeEventFilter(this);
        // A key press ends the lock without a click on the button, so its checked look is
        // corrected here. setChecked emits no clicked signal, so OnLockCapture is not called
        // again.
        if (m_lockButton && m_lockButton->isChecked())
            m_lockButton->setChecked(false);
    }
}

bool IA_ImageAcquisitionWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (m_mouseLocked && (watched == this || (m_scanButton && watched == m_scanButton.data()))) {
        switch (event->type()) {
        case QEvent::KeyPress:
            // Whichever key it is, it ends the lock and goes no further, so it cannot also work a
            // control.
            SetMouseLocked(false);
            return true;
        case QEvent::MouseButtonPress:
            // The button of the mouse is not looked at: each press takes one capture.
            capture();
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // The press captured already: no click of the button as well.
            return true;
        default:
            break;
        }
    }
    return IA_CaptureWidget::eventFilter(watched, event);
}

// ---- options pane ----

void IA_ImageAcquisitionWindow::ShowTab()
{
    if (m_showTabButton) {
        // The flag still holds the state before the change: a pane that is shown is about to be
        // hidden and gets the left arrow, and the other way round.
        const char* icon = m_optionsShown ? "icons/leftArrow.png" : "icons/rightArrow.png";
        m_showTabButton->setIcon(ResourceIcon(icon));
    }
    if (m_optionsFrame)
        m_optionsFrame->setVisible(!m_optionsShown);
    m_optionsShown = !m_optionsShown;
}

// ---- live preview during playback ----

void IA_ImageAcquisitionWindow::pauseSession()
{
    // Only motion cameras run a live preview that has to give way to playback; for other devices
    // both slots do nothing.
    if (CurrentIsMotionCamera() && currentSession())
        currentSession()->stopPreviewing();
}

void IA_ImageAcquisitionWindow::resumeSession()
{
    if (!CurrentIsMotionCamera() || !currentSession())
        return;
    // The session may be deleted during the delay, and the guarded pointer then turns null. If
    // another session has taken its place, that one is not started from here.
    QPointer<IMA_Session> session = currentSession();
    QTimer::singleShot(kResumeDelayMs, this, [this, session] {
        // Still the window's session (not closed meanwhile).
        if (session && session == currentSession())
            session->startPreviewing(kPreviewFps);
    });
}

void IA_ImageAcquisitionWindow::RemoveQueuedCaptureEvent()
{
    // The window's own manager holds the queue the preview frames wait in.
    if (m_ownManager)
        m_ownManager->RemoveQueuedCaptureEvent();
}

// ---- a capture without an image ----

void IA_ImageAcquisitionWindow::OnNoConnection()
{
    // The session is marked as giving no data before the message appears, and only if it has an
    // interface to mark.
    if (IMA_Session* session = currentSession())
        if (session->interfacePtr())
            session->interfacePtr()->setMediaStarted(IMA_SessionInterface::eMediaNoData);
    UT_MessageBox(UT_MessageHandler::kError, UT_String(Tr("Error")),
                  UT_String(Tr("No image received. Your device might be in use by another application.                    "
                               "Please close that application and select your capture device again.")),
                  UT_String(), UT_String(), UT_String());
    StopAutoCapture();
    if (m_devices)
        m_devices->setCurrentIndex(0);
    // Called directly as well, because setCurrentIndex emits nothing when the list already stands
    // on entry 0, and there may be no list at all.
    OnCurrentDeviceChanged(0);
    m_previewWidget->ClearPreview(QImage());
    // The list says "None": the device is let go as well, so the session's
    // own media check does not report the failure a second time and the
    // device can be chosen again at once. Not here: the session is still
    // delivering the capture that brought us here.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Checked again when the queued call runs: if another device has been chosen in the
            // meantime, it is kept.
            if (!m_devices || m_devices->currentIndex() == 0)
                setCurrentDevice(static_cast<IMA_Device*>(nullptr));
        },
        Qt::QueuedConnection);
}
