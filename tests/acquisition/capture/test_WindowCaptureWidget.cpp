// The capture widget with the steerable driver plug-in, its controls bound by
// object name in a small window: device sessions and their lists, media
// checks, single and live preview, a capture with its progress dialog and its
// cancelling, the timed auto-capture, and a capture into a real project.
#include "CaptureTestApplication.h"

#include "FakeDriverFixture.h"

#include "acquisition/IA_PreviewWidget.h"
#include "acquisition/capture/IA_CaptureInterface.h"
#include "acquisition/capture/IA_CaptureWidget.h"
#include "acquisition/capture/IA_ImageAcquisitionControler.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/cache/UT_InstanceFile.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "import/dispatch/IM_GeneralFileImporter.h"
#include "sheetcommands/SheetTestSupport.h"
#include "support/TempDir.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"
#include "core/settings/UT_MessageHandler.h"
#include "support/WaitFor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace {

// Records the frames handed on, and what the progress dialog said then.
class RecordingController : public IA_CaptureInterface {
public:
    explicit RecordingController(IA_CaptureWidget* widget) : m_widget(widget) {}
    // Called by the widget when a frame is ready to import, so the dialog's label and value are
    // read at that very moment. With no progress dialog only the frame is kept, and the two lists
    // can then differ in length.
    void captured(const QImage& image) override
    {
        frames.push_back(image);
        if (QProgressDialog* dialog = m_widget->captureProgressDialog())
            progressAtImport.push_back({dialog->labelText(), dialog->value()});
    }
    // A null image means there is no drawing for the light table, so these tests need no project.
    QImage getReferenceDrawing() override { return QImage(); }
    void SetCurrentDecoratedLevelName(const UT_String&) override {}
    void SetInsertLevel(bool) override {}

    std::vector<QImage> frames;
    std::vector<std::pair<QString, int>> progressAtImport;

private:
    // Not owned. It is followed only from within captured(), which the widget itself calls, so it
    // is alive then.
    IA_CaptureWidget* m_widget;
};

// The form's controls under their object names.
class CaptureForm : public QWidget {
public:
    CaptureForm()
    {
        auto* layout = new QVBoxLayout(this);
        // Names a control, puts it in the layout and hands it back as a plain QWidget, hence the
        // casts to the type just created. The layout makes the form its parent, so the form
        // deletes it.
        auto add = [&](QWidget* w, const char* name) {
            w->setObjectName(QString::fromLatin1(name));
            layout->addWidget(w);
            return w;
        };
        deviceList = static_cast<QComboBox*>(add(new QComboBox, "_deviceList"));
        source = static_cast<QComboBox*>(add(new QComboBox, "_source"));
        resolution = static_cast<QComboBox*>(add(new QComboBox, "_resolution"));
        imageSize = static_cast<QComboBox*>(add(new QComboBox, "_imageSize"));
        updatePreview = static_cast<QPushButton*>(add(new QPushButton("Update"), "_updatePreview"));
        scan = static_cast<QPushButton*>(add(new QPushButton("Capture"), "_scanButton"));
        params = static_cast<QPushButton*>(add(new QPushButton("Device"), "_deviceParamsButton"));
        lock = static_cast<QToolButton*>(add(new QToolButton, "_lockCaptureToolButton"));
        noise = static_cast<QCheckBox*>(add(new QCheckBox, "_noiseReductionCheckBox"));
        keyingType = static_cast<QComboBox*>(add(new QComboBox, "_keyingTypeComboBox"));
        keyingGroup = static_cast<QGroupBox*>(add(new QGroupBox, "_keyingGroupBox"));
        lightTable = static_cast<QGroupBox*>(add(new QGroupBox, "_lightTableGroupBox"));
        onionSkin = static_cast<QComboBox*>(add(new QComboBox, "_onionSkinComboBox"));
        // "Disabled" has to be entry 0 and stays selected by default; the aspect list's state
        // depends on it in the auto-capture test.
        onionSkin->addItems({"Disabled", "Bmp"});
        aspect = static_cast<QComboBox*>(add(new QComboBox, "_aspectRatioComboBox"));
        blend = static_cast<QSlider*>(add(new QSlider, "_blendSlider"));
        interval = static_cast<QSpinBox*>(add(new QSpinBox, "_captureInterval"));
        // A spin box stops at 99 by default and would clamp the 999 used by the long intervals.
        interval->setRange(1, 999);
        unit = static_cast<QComboBox*>(add(new QComboBox, "_intervalUnit"));
        unit->addItems({"msec", "sec", "min", "hour", "day"});
        unit->setCurrentIndex(1);
        autoScan = static_cast<QPushButton*>(add(new QPushButton("Start"), "_autoScanButton"));
        widget = new IA_CaptureWidget(this);
        layout->addWidget(widget);
        // A child of the capture widget, so it goes with the form. The widget is told of it
        // through setPreview(), not by object name.
        preview = new IA_PreviewWidget(widget);
    }

    // These pointers are set in the constructor and belong to the form through Qt's parent links,
    // so they are valid only as long as the form is.
    QComboBox *deviceList, *source, *resolution, *imageSize, *keyingType, *onionSkin, *aspect, *unit;
    QPushButton *updatePreview, *scan, *params, *autoScan;
    QToolButton* lock;
    QCheckBox* noise;
    QGroupBox *keyingGroup, *lightTable;
    QSlider* blend;
    QSpinBox* interval;
    IA_CaptureWidget* widget;
    IA_PreviewWidget* preview;
};

// Builds the widget on the base fixture's manager and fake driver. A test announces a device with
// Device(), picks it with Choose(), steers the open session with Command() and lets its answers in
// with Deliver().
class WindowCaptureWidget : public FakeDriverFixture {
protected:
    // The manager, controller and preview are given to the widget before its controls are bound
    // and connected, and the device list is filled last, when everything it might call on is in
    // place.
    void SetUp() override
    {
        FakeDriverFixture::SetUp();
        form = std::make_unique<CaptureForm>();
        w = form->widget;
        controller = std::make_unique<RecordingController>(w);
        w->setDeviceManager(manager.get());
        w->setController(controller.get());
        w->setPreview(form->preview);
        w->BindControls(form.get());
        w->ConnectControls();
        w->FillDeviceList();
        form->show();
        // From here on messages go to the recorder instead of a box on screen, which would block
        // the test.
        messages = std::make_unique<UT_MsgHandlerSetter>(&recorder);
    }
    // The form and its widget go before the controller and before the base fixture's manager,
    // because the widget has been given pointers to both.
    void TearDown() override
    {
        messages.reset();
        form.reset();
        controller.reset();
        FakeDriverFixture::TearDown();
    }

    // A device of the kind whose sessions offer what the commands say.
    IMA_Device* Device(const QString& id, const char* type,
                       std::initializer_list<std::pair<const char*, QVariant>> offer = {})
    {
        IMA_Device* device = Announce(id, QString::fromLatin1(type));
        // Settings go to the device before any session is opened, so a session chosen later starts
        // with them. If the announcement failed, null is returned and nothing is sent.
        if (device && offer.size() != 0)
            Command(device->interfacePtr(), offer);
        return device;
    }
    // The user picks the device by name in the list.
    void Choose(IMA_Device* device)
    {
        const int index = form->deviceList->findText(device->deviceName());
        // Entry 0 is "None" and -1 means not found, so a device can only stand at 1 or above.
        ASSERT_GE(index, 1);
        form->deviceList->setCurrentIndex(index);
        // Setting the index alone does not emit textActivated(), which stands for the user's
        // choice, so it is sent by hand.
        emit form->deviceList->textActivated(form->deviceList->currentText());
    }
    QStringList Items(QComboBox* list) const
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        return items;
    }
    // Needs an open session; a test that has chosen no device, or whose device was given up, must
    // not call it.
    IMA_SessionInterface* Session() const { return w->currentSession()->interfacePtr(); }

    std::unique_ptr<CaptureForm> form;
    IA_CaptureWidget* w = nullptr;
    std::unique_ptr<RecordingController> controller;
    UT_RecordingMessageHandler recorder;
    // Declared after the recorder so that it is destroyed first and never leaves a dead recorder
    // in place as the handler.
    std::unique_ptr<UT_MsgHandlerSetter> messages;
};

} // namespace

TEST_F(WindowCaptureWidget, ChoosingTheCurrentDeviceAgainClosesNothingAndChecksTheMediaAgain)
{
    IMA_Device* device = Device("a", "scanner");
    EXPECT_EQ(Items(form->deviceList), (QStringList{"None", "Device a"}));
    Choose(device);
    ASSERT_EQ(w->currentDevice(), device);
    IMA_Session* session = w->currentSession();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(w->mediaCheckTimer().isActive());
    EXPECT_EQ(w->mediaCheckTimer().interval(), 5000);
    // Stopped so that an active timer further down can only have been started by the second
    // choice. The accessor is const, hence the cast.
    const_cast<QTimer&>(w->mediaCheckTimer()).stop();

    Choose(device);
    EXPECT_EQ(w->currentSession(), session);
    // One live session together with the same pointer shows that the session was neither replaced
    // nor joined by a second one.
    EXPECT_EQ(Live("live_sessions"), 1);
    EXPECT_TRUE(w->mediaCheckTimer().isActive());
    EXPECT_EQ(w->mediaCheckTimer().interval(), 5000);

    // Another device: the first session closes.
    IMA_Device* other = Device("b", "scanner");
    Choose(other);
    EXPECT_EQ(w->currentDevice(), other);
    // Still one after the change of device, so the session on "a" was closed. The old pointer is
    // not compared, since a new session could get the same address.
    EXPECT_EQ(Live("live_sessions"), 1);
    EXPECT_NE(w->currentSession(), nullptr);
}

TEST_F(WindowCaptureWidget, ASessionThatCannotOpenIsSaidAndTheListGoesBackToNone)
{
    IMA_Device* device = Device("a", "scanner", {{"refuse_sessions", 1}});
    QString title, text;
    // The message box blocks inside Choose(), so its handling is queued beforehand. It waits for
    // the box to become the active modal window, notes what it says and presses Ok, without which
    // Choose() would not return.
    QTimer::singleShot(0, [&] {
        VZ_WAIT_TRUE(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr);
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Title and text are copied out because the box is gone by the time they are compared.
        title = box->windowTitle();
        text = box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->defaultButton(), nullptr);
        EXPECT_EQ(box->parentWidget(), w);
        box->button(QMessageBox::Ok)->click();
    });
    Choose(device);
    EXPECT_EQ(title, "Error");
    EXPECT_EQ(text, "Cannot open a session on device Device a.");
    EXPECT_EQ(w->currentDevice(), nullptr);
    EXPECT_EQ(w->currentSession(), nullptr);
    EXPECT_EQ(form->deviceList->currentIndex(), 0);
}

TEST_F(WindowCaptureWidget, TheMediaStatusDecidesBetweenGivingUpAndCheckingAgain)
{
    // Status 2 gives the device up with one message; 0 keeps it and starts the timer for another
    // check; 1 keeps it and leaves the timer stopped.
    const struct {
        int status;
        bool keepsDevice;
        bool checksAgain;
        size_t messages;
    } cases[] = {{2, false, false, 1}, {0, true, true, 0}, {1, true, false, 0}};
    IMA_Device* device = Device("a", "motionCamera");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        recorder.records.clear();
        // Needed in each round: the first one ends with no device at all, while in the third the
        // same device is still current and choosing it starts the timer again.
        Choose(device);
        ASSERT_NE(w->currentSession(), nullptr);
        Command(Session(), {{"media", c.status}});
        // Choosing the device started the timer, so it is stopped here; whether it runs afterwards
        // is then the work of CheckMediaStatus() alone.
        const_cast<QTimer&>(w->mediaCheckTimer()).stop();
        w->CheckMediaStatus();
        EXPECT_EQ(w->currentDevice() != nullptr, c.keepsDevice);
        EXPECT_EQ(w->mediaCheckTimer().isActive(), c.checksAgain);
        if (c.checksAgain)
            EXPECT_EQ(w->mediaCheckTimer().interval(), 5000);
        // Must hold before records[0] is read, as the list is empty in the quiet cases.
        ASSERT_EQ(recorder.records.size(), c.messages);
        if (c.messages) {
            const auto& m = recorder.records[0];
            EXPECT_EQ(m.type, UT_MessageHandler::kError);
            EXPECT_EQ(m.title.utf8(), "Error");
            EXPECT_EQ(m.text.utf8(), "Cannot open a session on device Device a. Your device might be in use by "
                                     "another application. Please close that application and select your capture "
                                     "device again.");
            EXPECT_TRUE(m.button1.empty() && m.button2.empty() && m.button3.empty());
            EXPECT_EQ(form->deviceList->currentIndex(), 0);
            EXPECT_EQ(Live("live_sessions"), 0);
        }
    }
}

TEST_F(WindowCaptureWidget, ScannerResolutionsStopAtTheLargestDeviceResolution)
{
    // The same four values are offered each time. With "dpi" in either spelling the list ends at
    // 300, so the device's limit lies from 300 up to below 600; with "lpi" that limit is not
    // applied and all four stay.
    const struct {
        const char* scale;
        QStringList offered;
    } cases[] = {{"dpi", {"150 dpi", "300 dpi"}},
                 {"Dpi", {"150 Dpi", "300 Dpi"}},
                 {"lpi", {"150 lpi", "300 lpi", "600 lpi", "1200 lpi"}}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        // The counter gives every case a device of its own, "0", "1" and "2", so each choice opens
        // a new session with that case's settings.
        IMA_Device* device =
            Device(QString::number(n++), "scanner", {{"resolutions", "150,300,600,1200"}, {"scale", c.scale}});
        Choose(device);
        EXPECT_EQ(Items(form->resolution), c.offered);
        EXPECT_TRUE(form->resolution->isEnabled());
        EXPECT_EQ(form->resolution->currentIndex(), 0); // the session stands at 150
        // The number is kept as item data beside the text, so the unit need not be parsed off
        // again.
        EXPECT_EQ(form->resolution->itemData(1).toDouble(), 300.0);
    }
    IMA_Device* none = Device("none", "scanner", {{"resolutions", ""}});
    Choose(none);
    // With nothing to offer, the list is emptied of the previous device's entries and disabled.
    EXPECT_EQ(form->resolution->count(), 0);
    EXPECT_FALSE(form->resolution->isEnabled());
}

TEST_F(WindowCaptureWidget, SourcesAreListedAndTheSessionsOneSelected)
{
    // The session stands at "Flatbed", and the match respects case: "flatbed" is listed but not
    // selected, index -1. For "Glass,Flatbed" the selection is 1. The list is enabled whenever it
    // has an entry, selected or not.
    const struct {
        const char* sources;
        QStringList listed;
        int selected;
        bool enabled;
    } cases[] = {{"", {}, -1, false},
                 {"Flatbed", {"Flatbed"}, 0, true},
                 {"flatbed", {"flatbed"}, -1, true},
                 {"Glass,Flatbed", {"Glass", "Flatbed"}, 1, true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sources);
        Choose(Device(QString::number(n++), "scanner", {{"sources", c.sources}}));
        EXPECT_EQ(Items(form->source), c.listed);
        EXPECT_EQ(form->source->currentIndex(), c.selected);
        EXPECT_EQ(form->source->isEnabled(), c.enabled);
    }
}

TEST_F(WindowCaptureWidget, AMotionCameraPreviewsLiveAScannerAsksOneFrame)
{
    // Watches from before the first device is chosen, so its count covers both sessions.
    QSignalSpy first(w, &IA_CaptureWidget::FirstImageReceived);
    Choose(Device("cam", "motionCamera"));
    // A frequency of 8 asks for a running preview, which makes the update button needless; the 0
    // asked of the scanner below means one frame at a time.
    EXPECT_DOUBLE_EQ(w->currentSession()->sessionProperty("asked_frequence").toDouble(), 8.0);
    EXPECT_FALSE(form->noise->isHidden());
    EXPECT_TRUE(form->updatePreview->isHidden());
    EXPECT_EQ(form->imageSize->count(), 2);
    EXPECT_EQ(form->imageSize->currentText(), "320 X 240");

    Choose(Device("scan", "scanner"));
    EXPECT_DOUBLE_EQ(w->currentSession()->sessionProperty("asked_frequence").toDouble(), 0.0);
    EXPECT_TRUE(form->noise->isHidden());
    EXPECT_FALSE(form->updatePreview->isHidden());
    Command(Session(), {{"join", 1}});
    Deliver();
    // The single signal comes from the scanner's frame. The count must stay at 1 after another
    // updatePreview() in the same session.
    EXPECT_EQ(first.count(), 1);
    EXPECT_TRUE(w->firstImageReceived());
    EXPECT_EQ(form->preview->frame().size(), QSize(6, 5));
    // Later frames are not the first.
    w->updatePreview();
    Command(Session(), {{"join", 1}});
    Deliver();
    EXPECT_EQ(first.count(), 1);
}

TEST_F(WindowCaptureWidget, ACaptureShowsItsProgressThenFiltersAndImports)
{
    Choose(Device("a", "scanner", {{"capture_ui", 0}}));
    // Holds the capture back until the "step" command, so the dialog can be examined while the
    // capture is still under way.
    Command(Session(), {{"gated", 1}});
    w->capture();
    // A QPointer turns null when the dialog is deleted, which the end of the test relies on.
    QPointer<QProgressDialog> dialog = w->captureProgressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Capture");
    EXPECT_EQ(dialog->labelText(), "Capturing...");
    EXPECT_EQ(dialog->minimum(), 0);
    EXPECT_EQ(dialog->maximum(), 400);
    // Left on, these would make QProgressDialog reset or hide itself on reaching its maximum. The
    // widget decides for itself when the dialog closes.
    EXPECT_FALSE(dialog->autoClose());
    EXPECT_FALSE(dialog->autoReset());
    EXPECT_TRUE(dialog->isVisible());
    std::vector<std::pair<QString, int>> shown;
    QProgressBar* bar = dialog->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    // The dialog has no signal for its value, so its inner bar is watched. The label is read at
    // each change, which pairs every value with the text shown at that moment.
    QObject::connect(bar, &QProgressBar::valueChanged,
                     [&](int value) { shown.push_back({dialog->labelText(), value}); });
    // The capture itself fills the first 200 of the 400, rounded down: 0.25 gives 50, and 0.999
    // gives 199.8 and so 199.
    for (const auto& [status, value] : std::vector<std::pair<double, int>>{{0.0, 0}, {0.25, 50}, {0.999, 199}}) {
        QMetaObject::invokeMethod(w, "updateCaptureProgressDialog", Q_ARG(double, status));
        EXPECT_EQ(dialog->value(), value);
    }
    // Drops the values from the direct calls above, so that only those of the real capture remain.
    shown.clear();

    Command(Session(), {{"step", 1}, {"join", 1}});
    Deliver();
    // The finished capture stands at 200 under the old label; filtering and importing then add 10
    // each. Pairing label and value shows that the label changes before the value does.
    EXPECT_EQ(shown, (std::vector<std::pair<QString, int>>{
                         {"Capturing...", 200}, {"Applying filters...", 210}, {"Importing...", 220}}));
    ASSERT_EQ(controller->frames.size(), 1u);
    EXPECT_EQ(controller->frames[0].size(), QSize(6, 5));
    // Seen from inside captured(): the dialog already says "Importing..." when the frame is handed
    // over.
    EXPECT_EQ(controller->progressAtImport,
              (std::vector<std::pair<QString, int>>{{"Importing...", 220}}));
    // The session's end of the capture closes the dialog.
    EXPECT_EQ(w->captureProgressDialog(), nullptr);
    // The widget has let go of the dialog by now, but the object itself waits for its deferred
    // deletion, which needs this push without an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(WindowCaptureWidget, CancellingRemovesTheCancelButtonAndImportsNothing)
{
    Choose(Device("a", "scanner", {{"capture_ui", 0}}));
    Command(Session(), {{"gated", 1}});
    w->capture();
    QPointer<QProgressDialog> dialog = w->captureProgressDialog();
    ASSERT_NE(dialog, nullptr);
    // The dialog has no other push button, so a search by type finds the cancel button.
    QPushButton* cancel = dialog->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The session knows of the cancelling at once, although the capture is still held back and has
    // not ended.
    EXPECT_TRUE(w->currentSession()->isCaptureCancelled());
    EXPECT_EQ(w->captureProgressDialog(), dialog.data()); // open until the session ends the capture
    EXPECT_EQ(dialog->labelText(), "Cancelling Capture...");
    ASSERT_NE(dialog->findChild<QPushButton*>(), nullptr);
    // The click is still being handled by this very button when the cancelling starts, so it is
    // only hidden at first and removed by a queued call.
    EXPECT_TRUE(dialog->findChild<QPushButton*>()->isHidden());
    // Queued calls arrive as MetaCall events; sending those meant for the dialog runs the removal
    // now.
    QCoreApplication::sendPostedEvents(dialog, QEvent::MetaCall);
    EXPECT_EQ(dialog->findChild<QPushButton*>(), nullptr);

    // The held capture has to be let go so that the session can end it; only then does the dialog
    // close, and the frame is not passed on.
    Command(Session(), {{"step", 1}, {"join", 1}});
    Deliver();
    EXPECT_TRUE(controller->frames.empty());
    EXPECT_EQ(w->captureProgressDialog(), nullptr);
}

TEST_F(WindowCaptureWidget, ADeviceWithItsOwnCaptureInterfaceGetsNoProgressDialog)
{
    Choose(Device("a", "scanner")); // the plug-in's sessions have one by default
    w->capture();
    EXPECT_EQ(w->captureProgressDialog(), nullptr);
    Command(Session(), {{"join", 1}});
    Deliver();
    // Leaving out the progress dialog changes nothing for the frame, which still reaches the
    // controller.
    EXPECT_EQ(controller->frames.size(), 1u);
}

TEST_F(WindowCaptureWidget, AutoCaptureWaitsTheIntervalWithTheControlsDisabled)
{
    Choose(Device("a", "motionCamera"));
    // The interval is kept in 64 bits because QTimer counts in int milliseconds. 999 hours are 999
    // * 3600000 = 3596400000 ms, above INT_MAX (2147483647), so the timer gets INT_MAX as its
    // period and the rest is waited out over several ticks.
    const struct {
        int value;
        const char* unit;
        qint64 interval;
        int period;
    } cases[] = {{2, "sec", 2000, 2000},
                 {5, "msec", 5, 5},
                 {3, "min", 180000, 180000},
                 {999, "hour", 3596400000LL, INT_MAX},
                 {999, "day", 86313600000LL, INT_MAX}};
    // The start button is not in the list, as it must stay usable to stop the capture. The aspect
    // list is checked apart because it stays disabled afterwards too.
    QList<QWidget*> controls{form->scan, form->lock, form->keyingType, form->interval, form->unit,
                             form->lightTable, form->onionSkin, form->keyingGroup, form->noise, form->params};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " " + c.unit);
        form->interval->setValue(c.value);
        form->unit->setCurrentText(c.unit);
        QTest::mouseClick(form->autoScan, Qt::LeftButton);
        EXPECT_TRUE(w->isAutoCaptureRunning());
        EXPECT_EQ(w->autoCaptureInterval(), c.interval);
        EXPECT_TRUE(w->autoCaptureTimer().isActive());
        // A repeating timer: each tick leads on to the next without a new start.
        EXPECT_FALSE(w->autoCaptureTimer().isSingleShot());
        EXPECT_EQ(w->autoCaptureTimer().interval(), c.period);
        EXPECT_EQ(form->autoScan->text(), "Stop");
        for (QWidget* control : controls)
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_FALSE(form->aspect->isEnabled());

        QTest::mouseClick(form->autoScan, Qt::LeftButton);
        EXPECT_FALSE(w->isAutoCaptureRunning());
        EXPECT_FALSE(w->autoCaptureTimer().isActive());
        EXPECT_EQ(form->autoScan->text(), "Start");
        for (QWidget* control : controls)
            EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_FALSE(form->aspect->isEnabled()); // the onion skin is "Disabled"
    }
}

TEST_F(WindowCaptureWidget, EachTimerTickCapturesAndALongWaitCapturesOnlyAtItsEnd)
{
    Choose(Device("a", "motionCamera"));
    // Stands in for one period of waiting. QTimer's timeout is a private signal, so it is invoked
    // by name, directly. Joining and delivering every time makes sure that a capture started by a
    // tick shows up in the frames.
    auto tick = [&] {
        QMetaObject::invokeMethod(const_cast<QTimer*>(&w->autoCaptureTimer()), "timeout", Qt::DirectConnection);
        Command(Session(), {{"join", 1}});
        Deliver();
    };
    form->interval->setValue(2);
    form->unit->setCurrentText("sec");
    QTest::mouseClick(form->autoScan, Qt::LeftButton);
    tick();
    tick();
    EXPECT_EQ(controller->frames.size(), 2u);
    EXPECT_EQ(w->autoCaptureTimer().interval(), 2000);
    QTest::mouseClick(form->autoScan, Qt::LeftButton);

    controller->frames.clear();
    form->interval->setValue(999);
    form->unit->setCurrentText("day");
    QTest::mouseClick(form->autoScan, Qt::LeftButton);
    const qint64 wait = 86313600000LL;
    // Division rounded up: 86313600000 / 2147483647 is about 40.2, so the wait takes 40 full
    // periods and a shorter last one.
    const int periods = int((wait + INT_MAX - 1) / INT_MAX); // 41
    // Runs 40 of the 41 ticks, leaving out the one that ends the wait.
    for (int i = 1; i < periods; ++i)
        tick();
    EXPECT_TRUE(controller->frames.empty());
    // After 40 full periods 86313600000 - 85899345880 = 414254120 ms are left. That fits an int,
    // so the timer is set to exactly this for the last stretch.
    EXPECT_EQ(w->autoCaptureRemaining(), wait - qint64(periods - 1) * INT_MAX);
    EXPECT_EQ(w->autoCaptureTimer().interval(), int(wait - qint64(periods - 1) * INT_MAX));
    tick();
    EXPECT_EQ(controller->frames.size(), 1u);
    // The last tick captures once and starts the whole wait over, with the period back at INT_MAX.
    EXPECT_EQ(w->autoCaptureRemaining(), wait);
    EXPECT_EQ(w->autoCaptureTimer().interval(), INT_MAX);
    QTest::mouseClick(form->autoScan, Qt::LeftButton);
}

TEST_F(WindowCaptureWidget, ADisconnectedDeviceLeavesTheListAndTheCurrentOneFallsBackToNone)
{
    IMA_Device* a = Device("a", "scanner");
    Device("b", "scanner");
    Choose(a);
    // Withdraws the device whose session is open. The pointer a is not used after this.
    Command(driver->interfacePtr(), {{"withdraw", "a"}});
    Deliver();
    EXPECT_EQ(Items(form->deviceList), (QStringList{"None", "Device b"}));
    // No other device is taken up in its place, although "b" is still listed.
    EXPECT_EQ(w->currentDevice(), nullptr);
    EXPECT_EQ(w->currentSession(), nullptr);
}

namespace {

// The widget handing its frames to the real controller over a project with
// one bitmap element.
class WindowCaptureIntoProject : public WindowCaptureWidget, public SheetProject {
protected:
    // The base sets everything up with the recording controller first; the last line swaps in the
    // real one, once the scene, the iterator and the importer it works with are ready.
    void SetUp() override
    {
        WindowCaptureWidget::SetUp();
        UT_TempFolder::SetOverride(UT_String((m_cache.path() + "/").c_str()));
        bmp = AS_BitmapLevelObj::BuildLevel(UT_String("Bmp"), scene->GetNextLevelId());
        scene->AddLevel(bmp, false);
        project->SetCurrentDopeSheet(scene->GetDopeSheetId());
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, 0));
        AS_GlobalCellIteratorObservable.SetSelectionToCurrentPos();
        // Process-wide, so the old importer is kept and put back in TearDown().
        m_previousImporter = DC_AbstractFileImporter::_instance;
        DC_AbstractFileImporter::_instance = &IM_GeneralFileImporter::stackInstance;
        real = std::make_unique<IA_ImageAcquisitionControler>();
        w->setController(real.get());
    }
    // The widget outlives the real controller here, so it is told to forget it before the
    // controller is destroyed. The base comes last because it takes down the form and the driver.
    void TearDown() override
    {
        w->setController(nullptr);
        real.reset();
        DC_AbstractFileImporter::_instance = m_previousImporter;
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.resetSelection();
        UT_TempFolder::SetOverride(UT_String());
        WindowCaptureWidget::TearDown();
    }

    TestTempDir m_cache;
    AS_BitmapLevelObj* bmp = nullptr;
    std::unique_ptr<IA_ImageAcquisitionControler> real;
    DC_AbstractFileImporter* m_previousImporter = nullptr;
};

} // namespace

TEST_F(WindowCaptureIntoProject, TheCaptureButtonPutsTheFrameIntoTheElementAsOneStep)
{
    // The frame goes into the element the iterator stands on, so the rest of the test depends on
    // this being "Bmp".
    ASSERT_EQ(AS_GlobalCellIteratorObservable.GetCurrentLevelPtr(), bmp);
    Choose(Device("a", "scanner", {{"capture_ui", 0}}));
    // Goes through the bound button, so the connection made by ConnectControls() is tested along
    // with the capture.
    QTest::mouseClick(form->scan, Qt::LeftButton);
    // The capture is not held back here, but its end is noticed only when events are delivered, so
    // the dialog is still open.
    ASSERT_NE(w->captureProgressDialog(), nullptr);
    Command(Session(), {{"join", 1}});
    Deliver();
    EXPECT_EQ(w->captureProgressDialog(), nullptr);
    UT_UndoRedoManager& undo = *project->GetUndoRedoManager();
    // Taking the frame in may change several things in the project, but one undo has to take them
    // all back.
    ASSERT_EQ(undo.GetUndoCount(), 1u);
    EXPECT_EQ(undo.GetUndoLabel().utf8(), "Camera Capture Import");
    AS_DopeSheetDrawingObj* drawing = bmp->GetDrawing(0u);
    auto* bitmap = drawing ? dynamic_cast<GR_BitmapDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
    ASSERT_TRUE(bitmap && bitmap->GetBitmap());
    // The size of the plug-in's frame, 6 by 5: the picture gets into the drawing without being
    // scaled.
    EXPECT_EQ(bitmap->GetBitmap()->GetWidth(), 6);
    EXPECT_EQ(bitmap->GetBitmap()->GetHeight(), 5);
}
