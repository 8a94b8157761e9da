// The capture window loaded from its form, with the steerable driver plug-in
// added to the window's own device manager: the controls as set up, the
// threshold sliders, keying, the eye dropper on the preview, the mouse lock,
// a capture without an image, and the one manager that holds the plug-ins.
#include "FakeDriverFixture.h"

#include "acquisition/IA_PreviewWidget.h"
#include "acquisition/capture/IA_ImageAcquisitionControler.h"
#include "acquisition/capture/IA_ImageAcquisitionDialog.h"
#include "acquisition/capture/IA_ImageAcquisitionWindow.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "gui/forms/CUI_EyeDropper.h"
#include "gui/forms/UI_ColorLabel.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QSlider>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// Polls the condition while running the event loop, so queued events and timers keep working
// during the wait. It returns as soon as the condition holds, so the 20000 ms are a ceiling and
// not a fixed cost. On a timeout it returns false and records no failure itself, so the caller has
// to assert on the result.
template <class F>
bool WaitFor(F done)
{
    return QTest::qWaitFor(done, 20000);
}

// Gives each test a shown window of its own, with the plug-in driver as the first driver of that
// window's device manager. The raw pointers are borrowed through the window and are not deleted
// here. A test that replaces the window must not go on using them, because SetUp does not run
// again to refresh them.
class WindowCaptureWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        BAPP_Application::setupMainThread();
        // No "Frameworks" beside this folder: the window's manager loads no
        // plug-in by itself; the steerable one is added below.
        IA_ImageAcquisitionWindow::SetPluginProgramFolder(QString::fromStdString(folder.path()));
        // The folder has to be set before this call, because the window's manager takes its
        // plug-ins from there. With a real set of plug-ins beside it, the driver list would no
        // longer start out empty.
        window.reset(IA_ImageAcquisitionWindow::Load(nullptr));
        ASSERT_NE(window, nullptr);
        manager = window->ownDeviceManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(manager->addDriver(QStringLiteral(VZ_TEST_FAKE_DRIVER)));
        // The front entry is the driver just added only because the manager had no others before.
        driver = manager->drivers().front();
        preview = window->findChild<IA_PreviewWidget*>("Preview");
        ASSERT_NE(preview, nullptr);
        window->resize(900, 520);
        // Showing the window also starts the manager's search for devices, as the last test of
        // this file checks. The wait for exposure matters to the tests that send mouse and key
        // events or compare visibility.
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Installed last, so messages raised while the window is being built do not reach the
        // recorder and a test finds its own message at the front of the records.
        messages = std::make_unique<UT_MsgHandlerSetter>(&recorder);
    }
    void TearDown() override
    {
        // The setter holds a pointer to the recorder, so it goes before the recorder does.
        messages.reset();
        window.reset();
        // Objects released with deleteLater would otherwise wait for an event loop that does not
        // run between tests. Flushing them here keeps leftovers out of the next test, one of which
        // counts the device managers under the application object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The folder is set through a static function, so without this it would outlast the test
        // and point to a deleted directory.
        IA_ImageAcquisitionWindow::SetPluginProgramFolder(QString());
    }

    // Looks up a child at any depth by its object name and class. The check is an EXPECT because
    // GoogleTest's ASSERT macros need a function that returns void. Callers use the result
    // straight away, so the name must be one the form has with a matching class.
    template <class T>
    T* Find(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Sends the events queued for the manager's socket at once, of whatever type (0 means no
    // filter). What the plug-in reports waits in that queue, so a test calls this before it looks
    // at the effect.
    void Deliver() { QCoreApplication::sendPostedEvents(manager->socket(), 0); }
    // A device announced by the plug-in and chosen by the user in the list.
    IMA_Device* Choose(const QString& id, const QString& type)
    {
        // The value is id, name and type separated by bars: Choose("a", "scanner") announces
        // "a|Device a|scanner".
        FakeDriverFixture_Command(driver->interfacePtr(), {{"announce", id + "|Device " + id + "|" + type}});
        Deliver();
        IMA_Device* device = manager->deviceForID(id);
        auto* list = Find<QComboBox>("_deviceList");
        const int index = list->findText(device ? device->deviceName() : QString());
        // Entry 0 is "None" and findText gives -1 for an unknown text, so a listed device has to
        // be at 1 or later.
        EXPECT_GE(index, 1);
        // Setting the index from code does not emit textActivated, since Qt keeps that signal for
        // the user's choice. Both steps are needed: the first moves the list, the second stands
        // for the user.
        list->setCurrentIndex(index);
        emit list->textActivated(list->currentText());
        return device;
    }
    // Sends named commands to a plug-in object in one changeProperties call. The names go into the
    // IMA_KEY_PROPERTIES list at rising indexes and each value is stored under its own name at
    // index 0. For example {{"resolutions", "150,300"}, {"scale", "dpi"}} gives the list
    // "resolutions", "scale" plus two values. The output parameters are dropped, so a test checks
    // the outcome through the window, manager or session.
    static void FakeDriverFixture_Command(IMA_ObjectInterface* object,
                                          std::initializer_list<std::pair<const char*, QVariant>> commands)
    {
        IMA_ParametersImpl in;
        IMA_ParametersImpl out;
        unsigned i = 0;
        for (const auto& [name, value] : commands) {
            in.setString(IMA_KEY_PROPERTIES, name, i++);
            in.setValue(name, value, 0);
        }
        object->changeProperties(&in, &out);
    }
    // Stands for a choice made by hand, in the same two steps as Choose but with the activated
    // signal that carries the index. The device list listens to textActivated instead, so a test
    // that uses this on it emits that signal as well.
    void SelectByUser(const char* list, int index)
    {
        auto* combo = Find<QComboBox>(list);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    static QStringList Items(QComboBox* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        return items;
    }
    // The user data of the entries in order. An entry added without data yields an invalid
    // QVariant, which the expected lists write as QVariant().
    static QVariantList Data(QComboBox* list)
    {
        QVariantList data;
        for (int i = 0; i < list->count(); ++i)
            data << list->itemData(i);
        return data;
    }

    TestTempDir folder;
    std::unique_ptr<IA_ImageAcquisitionWindow> window;
    IMA_DeviceManager* manager = nullptr;
    IMA_DeviceDriver* driver = nullptr;
    IA_PreviewWidget* preview = nullptr;
    // Declared before the setter that points to it. Members are destroyed in reverse order, so the
    // setter goes first even where TearDown did not reset it.
    UT_RecordingMessageHandler recorder;
    std::unique_ptr<UT_MsgHandlerSetter> messages;
};

} // namespace

TEST_F(WindowCaptureWindow, TheFormTopLevelIsBuiltAsTheWindowClass)
{
    EXPECT_TRUE(UI_WidgetFactory::IsRegistered("IA_ImageAcquisitionWindow"));
    EXPECT_EQ(preview->parentWidget(), Find<QFrame>("_imageWidget"));
}

// Every control as set up, and as set up again in a window built after the
// user changed them: nothing is kept.
TEST_F(WindowCaptureWindow, TheControlsStartFromTheSameValuesEveryTime)
{
    // Looks the controls up through the window member on each call, so the same lambda serves the
    // second window. It avoids the preview, manager and driver members, which still refer to the
    // first one.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        struct ListCase {
            const char* name;
            QStringList items;
            QVariantList data;
            int current;
        };
        // Entries, user data and current index of each list. The interval unit is the one list
        // that does not start at its first entry: index 1 is "sec".
        const std::vector<ListCase> lists{
            {"_deviceList", {"None"}, {QVariant()}, 0},
            {"_onionSkinComboBox", {"Disabled"}, {QVariant()}, 0},
            {"_aspectRatioComboBox",
             {"Keep Aspect Ratio", "Keep Aspect Ratio by Expanding", "Ignore Aspect Ratio"},
             {0, 1, 2},
             0},
            {"_keyingTypeComboBox",
             {"None", "Chroma Keying (YUV)", "Chroma Keying (RGB)", "Luma Keying (YUV)"},
             {0, 1, 2, 3},
             0},
            {"_effectComboBox", {"None", "Gaussian", "Mean", "Erode", "Dilate", "Distance"}, {0, 1, 2, 3, 4, 5}, 0},
            {"_effectFilterIntensityCB", {"Low", "High"}, {0, 1}, 0},
            {"_intervalUnit", {"msec", "sec", "min", "hour", "day"}, {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}, 1},
        };
        for (const ListCase& c : lists) {
            auto* list = Find<QComboBox>(c.name);
            EXPECT_EQ(Items(list), c.items) << c.name;
            EXPECT_EQ(Data(list), c.data) << c.name;
            EXPECT_EQ(list->currentIndex(), c.current) << c.name;
        }
        struct SliderCase {
            const char* name;
            int min, max, value;
        };
        // The thresholds start at 5 and 20, so the minimum is already below the maximum, as the
        // slider test further down requires.
        for (const SliderCase& c : std::vector<SliderCase>{
                 {"_blendSlider", 0, 100, 50}, {"_minimumSlider", 0, 255, 5}, {"_maximumSlider", 0, 255, 20}}) {
            auto* slider = Find<QSlider>(c.name);
            EXPECT_EQ(slider->minimum(), c.min) << c.name;
            EXPECT_EQ(slider->maximum(), c.max) << c.name;
            EXPECT_EQ(slider->value(), c.value) << c.name;
        }
        auto* interval = Find<QSpinBox>("_captureInterval");
        EXPECT_EQ(interval->minimum(), 1);
        EXPECT_EQ(interval->maximum(), 999);
        struct BoxCase {
            const char* name;
            bool checked, enabled;
        };
        // The hide-background box starts checked although it is disabled: its value is ready for
        // the moment keying enables it.
        for (const BoxCase& c : std::vector<BoxCase>{{"_noiseReductionCheckBox", false, false},
                                                     {"_lumaCorrection", false, false},
                                                     {"_hideBgCheckBox", true, false}}) {
            auto* box = Find<QCheckBox>(c.name);
            EXPECT_EQ(box->isChecked(), c.checked) << c.name;
            EXPECT_EQ(box->isEnabled(), c.enabled) << c.name;
        }
        auto* lock = Find<QToolButton>("_lockCaptureToolButton");
        // The large icon size depends on the style in use, so it is asked from the style and not
        // written as a number. Equal minimum and maximum sizes pin the button to that size.
        const int large = window->style()->pixelMetric(QStyle::PM_LargeIconSize);
        EXPECT_TRUE(lock->isCheckable());
        EXPECT_FALSE(lock->isChecked());
        EXPECT_FALSE(lock->autoRaise());
        EXPECT_EQ(lock->iconSize(), QSize(large, large));
        EXPECT_EQ(lock->minimumSize(), QSize(large, large));
        EXPECT_EQ(lock->maximumSize(), QSize(large, large));
        EXPECT_EQ(lock->toolTip(), "Lock Mouse for Auto-Capture");
        EXPECT_FALSE(lock->icon().isNull());
        auto* showTab = Find<QToolButton>("_showTabToolButton");
        EXPECT_TRUE(showTab->autoRaise());
        EXPECT_EQ(showTab->toolTip(), "Show Capture Options");
        EXPECT_EQ(showTab->maximumSize(), showTab->iconSize() + QSize(15, 15));
        EXPECT_TRUE(Find<QPushButton>("_closeCaptureButton")->isEnabled());
        // isHidden tells the widget's own state. The second window is not shown before it is
        // checked, and there isVisible would be false for every control, hidden or not.
        EXPECT_TRUE(Find<QPushButton>("_updatePreview")->isHidden());
        EXPECT_EQ(Find<QTabWidget>("_tabWidget")->currentIndex(), 0);
        EXPECT_TRUE(Find<QToolButton>("_pickColourToolButton")->isCheckable());
        EXPECT_FALSE(Find<QPushButton>("_scanButton")->isEnabled());
        EXPECT_TRUE(window->optionsShown());
        // The hidden image-size pair, children of the window.
        ASSERT_NE(window->imageSizeLabel(), nullptr);
        EXPECT_EQ(window->imageSizeLabel()->text(), "Image Size:");
        EXPECT_TRUE(window->imageSizeLabel()->isHidden());
        EXPECT_EQ(window->imageSizeLabel()->parentWidget(), window.get());
        EXPECT_TRUE(window->imageSizeList()->isHidden());
        EXPECT_EQ(window->imageSizeList()->insertPolicy(), QComboBox::InsertAlphabetically);
    };
    check("first window");

    // Changes that must not carry over: an open device, three lists, two sliders, a check box and
    // the options pane.
    Choose("a", "scanner");
    // Keying comes before the click on the hide-background box, which starts disabled, and click()
    // does nothing on a disabled button.
    SelectByUser("_keyingTypeComboBox", 2);
    SelectByUser("_effectComboBox", 3);
    SelectByUser("_intervalUnit", 4);
    Find<QSlider>("_blendSlider")->setValue(80);
    Find<QSlider>("_maximumSlider")->setValue(90);
    Find<QCheckBox>("_hideBgCheckBox")->click();
    Find<QToolButton>("_showTabToolButton")->click();
    // Destroys the first window before the second is built. The next line alone would build the
    // new one first, and two windows would exist for a moment.
    window.reset();
    window.reset(IA_ImageAcquisitionWindow::Load(nullptr));
    ASSERT_NE(window, nullptr);
    check("second window");
}

// The lists act on the user's choice alone: a change the program makes
// leaves the preview as it was; the same entry chosen by the user applies.
TEST_F(WindowCaptureWindow, ListsFollowTheUsersChoiceOnly)
{
    // Turns the capture controls on by calling the slot by name, so no device has to be opened for
    // this test.
    QMetaObject::invokeMethod(window.get(), "EnableControls", Q_ARG(bool, true));
    // Gives the effect a value other than its starting one, so the effect case below can tell
    // "left as it was" (1) from "reset" (0).
    SelectByUser("_effectComboBox", 1);
    struct Case {
        const char* list;
        int entry;
        std::function<double()> seen;
        double before, after;
    };
    // Each case reads the preview twice. For the effect list, setting entry 4 from code leaves the
    // preview at 1, and emitting activated(4) then brings it to 4. The intensity is not the entry
    // number: entry 0 stands for 1.0 and entry 1 for 2.0.
    const std::vector<Case> cases{
        {"_keyingTypeComboBox", 2, [&] { return double(preview->colorSpace()); }, 0, 2},
        {"_effectComboBox", 4, [&] { return double(preview->effectFilter()); }, 1, 4},
        {"_effectFilterIntensityCB", 1, [&] { return preview->effectFilterIntensity(); }, 1.0, 2.0},
        {"_aspectRatioComboBox", 2, [&] { return double(preview->onionSkinAspectRatio()); }, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        auto* list = Find<QComboBox>(c.list);
        list->setCurrentIndex(c.entry);
        EXPECT_EQ(c.seen(), c.before);
        emit list->activated(c.entry);
        EXPECT_EQ(c.seen(), c.after);
    }
}

// The show-tab button hides the options pane and shows it again, its arrow
// turning each time.
TEST_F(WindowCaptureWindow, TheShowTabButtonTogglesTheOptionsPane)
{
    auto* button = Find<QToolButton>("_showTabToolButton");
    auto* pane = Find<QFrame>("_optionsFrame");
    // Icons cannot be compared directly, so the arrow is rendered at the button's size and the
    // pixels are compared.
    auto arrow = [&] { return button->icon().pixmap(button->iconSize()).toImage(); };
    const QImage first = arrow();
    ASSERT_TRUE(pane->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(pane->isVisible());
    EXPECT_FALSE(window->optionsShown());
    EXPECT_FALSE(arrow() == first);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(window->optionsShown());
    EXPECT_TRUE(arrow() == first);
}

// A source or resolution the user picks goes to the session, and the list
// shows what the session then reports; the program's own changes send nothing.
TEST_F(WindowCaptureWindow, TheChosenSourceAndResolutionGoToTheSession)
{
    // The device is announced by hand here and not through Choose, because its resolutions have to
    // be set before it is chosen and its session opens.
    FakeDriverFixture_Command(driver->interfacePtr(), {{"announce", "s|Device s|scanner"}});
    Deliver();
    IMA_Device* device = manager->deviceForID("s");
    ASSERT_NE(device, nullptr);
    FakeDriverFixture_Command(device->interfacePtr(), {{"resolutions", "150,300"}, {"scale", "dpi"}});
    auto* devices = Find<QComboBox>("_deviceList");
    devices->setCurrentIndex(devices->findText("Device s"));
    emit devices->textActivated(devices->currentText());
    IMA_Session* session = window->currentSession();
    ASSERT_NE(session, nullptr);
    auto* resolutions = Find<QComboBox>("_resolution");
    auto* sources = Find<QComboBox>("_source");
    ASSERT_EQ(Items(resolutions), QStringList({"150 dpi", "300 dpi"}));
    // Nothing has been picked yet: the first resolution is current, and its text "150 dpi" reads
    // back as 150.
    EXPECT_EQ(window->currentResolution(), 150.0);

    SelectByUser("_resolution", 1);
    // The session is asked as well as the list, since the list alone would show the new text even
    // if nothing had been sent.
    EXPECT_EQ(session->resolution(), 300.0);
    EXPECT_EQ(resolutions->currentText(), "300 dpi");
    EXPECT_EQ(window->currentResolution(), 300.0);
    SelectByUser("_source", sources->findText("Document Feeder"));
    EXPECT_EQ(session->source(), "Document Feeder");
    EXPECT_EQ(window->currentSource(), "Document Feeder");

    // Moves both lists without the activated signal. The session has to stay at 300 and "Document
    // Feeder", though the lists now show other entries.
    resolutions->setCurrentIndex(0);
    sources->setCurrentIndex(sources->findText("Flatbed"));
    EXPECT_EQ(session->resolution(), 300.0);
    EXPECT_EQ(session->source(), "Document Feeder");
    // A text no resolution of the session gives.
    resolutions->addItem("999 dpi");
    resolutions->setCurrentIndex(resolutions->count() - 1);
    // The current resolution follows the text shown, and -1 marks a text that matches none of the
    // session's resolutions.
    EXPECT_EQ(window->currentResolution(), -1.0);
    // Values the session does not offer are refused: 600 is not among 150 and 300, and source
    // names are compared with their case.
    EXPECT_FALSE(window->setResolution(600));
    EXPECT_TRUE(window->setSource("Flatbed"));
    EXPECT_FALSE(window->setSource("flatbed"));
}

// The capture controls come on when the device delivers its first picture
// (a motion camera's first live frame, a scanner's preview) and go off
// again with "None".
TEST_F(WindowCaptureWindow, TheControlsComeOnWhenTheDeviceDelivers)
{
    // (The keying type list comes on with the choice itself.)
    const char* const followers[] = {"_scanButton", "_autoScanButton", "_lockCaptureToolButton",
                                     "_onionSkinComboBox", "_deviceParamsButton"};
    // Asks for a plain QWidget, so one lambda covers buttons and lists alike.
    auto on = [&](const char* name) { return Find<QWidget>(name)->isEnabled(); };
    auto expectAll = [&](bool expected) {
        for (const char* name : followers)
            EXPECT_EQ(on(name), expected) << name;
    };
    struct Case {
        const char* type;
        bool noiseReduction;
    };
    // Numbers the devices so that the second case announces a new id, "d1", to the same window.
    int n = 0;
    for (const Case& c : std::vector<Case>{{"scanner", false}, {"motionCamera", true}}) {
        SCOPED_TRACE(c.type);
        Choose(QString("d%1").arg(n++), c.type);
        ASSERT_NE(window->currentSession(), nullptr);
        // Choosing the device opens the session but does not yet enable these controls.
        expectAll(false);
        if (std::string(c.type) == "motionCamera") {
            // A motion camera gets one live frame on command. It is queued by the time the call
            // returns, and Deliver then hands it to the window. The scanner's picture arrives
            // without a command, so that branch waits for it.
            FakeDriverFixture_Command(window->currentSession()->interfacePtr(), {{"send_previews", 1}, {"join", 1}});
            Deliver();
        } else {
            ASSERT_TRUE(WaitFor([&] { return on("_scanButton"); }));
        }
        expectAll(true);
        EXPECT_EQ(on("_noiseReductionCheckBox"), c.noiseReduction);
        SelectByUser("_deviceList", 0);
        // SelectByUser emitted only the index signal, and the device list acts on the text one.
        emit Find<QComboBox>("_deviceList")->textActivated("None");
        expectAll(false);
        EXPECT_FALSE(on("_noiseReductionCheckBox"));
    }
}

// The two thresholds stay at least one step apart. A slider that would reach or pass the other
// stops one short of it, and the other one does not move.
TEST_F(WindowCaptureWindow, AThresholdSliderNeverPassesTheOther)
{
    SelectByUser("_keyingTypeComboBox", 1);
    auto* minimum = Find<QSlider>("_minimumSlider");
    auto* maximum = Find<QSlider>("_maximumSlider");
    struct Case {
        bool moveMinimum;
        int to;
        int minimumAfter, maximumAfter;
    };
    // The rows build on each other, starting from 5 and 20. Minimum to 20 meets the maximum and
    // becomes 19, and 200 gives 19 again. After the minimum goes to 7, maximum to 7 becomes 8, and
    // so does 0. Moving it to 120 is free. Reordering the rows changes the expected values.
    for (const Case& c : std::vector<Case>{{true, 20, 19, 20},
                                           {true, 200, 19, 20},
                                           {true, 7, 7, 20},
                                           {false, 7, 7, 8},
                                           {false, 0, 7, 8},
                                           {false, 120, 7, 120}}) {
        (c.moveMinimum ? minimum : maximum)->setValue(c.to);
        EXPECT_EQ(minimum->value(), c.minimumAfter) << c.to;
        EXPECT_EQ(maximum->value(), c.maximumAfter) << c.to;
        // The preview has to receive the limited value, not the one asked for.
        EXPECT_EQ(preview->minimum(), c.minimumAfter) << c.to;
        EXPECT_EQ(preview->maximum(), c.maximumAfter) << c.to;
    }

    // Held down, a threshold slider suspends the effect on the matte.
    QMetaObject::invokeMethod(window.get(), "EnableControls", Q_ARG(bool, true));
    SelectByUser("_effectComboBox", 1);
    for (QSlider* slider : {minimum, maximum}) {
        // Asks the style where the handle is drawn. A press beside it would land on the groove,
        // which need not count as holding the slider down.
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        const QPoint handle =
            slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
        QTest::mousePress(slider, Qt::LeftButton, {}, handle);
        EXPECT_TRUE(slider->isSliderDown());
        EXPECT_TRUE(preview->effectFilterSuspended());
        QTest::mouseRelease(slider, Qt::LeftButton, {}, handle);
        EXPECT_FALSE(preview->effectFilterSuspended());
        // Suspending leaves the chosen effect in place, so it applies again on release without
        // being set anew.
        EXPECT_EQ(preview->effectFilter(), IMA_Filters::eGaussian);
    }
}

TEST_F(WindowCaptureWindow, TheKeyingTypeEnablesItsControls)
{
    Choose("a", "scanner");
    // The controls come on some time after the device is chosen, so the test waits out that delay
    // with 200 ms to spare.
    QTest::qWait(IA_ImageAcquisitionWindow::kEnableDelayMs + 200);
    ASSERT_TRUE(Find<QPushButton>("_scanButton")->isEnabled());
    // With an effect already chosen, the intensity column of the table depends on the keying type
    // alone.
    SelectByUser("_effectComboBox", 2);
    struct Case {
        int keying;
        IMA_Filters::t_ColorSpace space;
        bool pick, luma, thresholds, intensity;
    };
    // Chroma keying enables the colour picker and luma keying the luma correction, while the other
    // controls come on with either. The table returns to 0 at the end to show that the controls go
    // off again.
    for (const Case& c : std::vector<Case>{{0, IMA_Filters::eNone, false, false, false, false},
                                           {1, IMA_Filters::eChromaYUV, true, false, true, true},
                                           {2, IMA_Filters::eChromaRGB, true, false, true, true},
                                           {3, IMA_Filters::eLumaYUV, false, true, true, true},
                                           {0, IMA_Filters::eNone, false, false, false, false}}) {
        SCOPED_TRACE(c.keying);
        SelectByUser("_keyingTypeComboBox", c.keying);
        EXPECT_EQ(preview->colorSpace(), c.space);
        EXPECT_EQ(Find<QToolButton>("_pickColourToolButton")->isEnabled(), c.pick);
        EXPECT_EQ(Find<UI_ColorLabel>("_pickedColour")->isEnabled(), c.pick);
        EXPECT_EQ(Find<QCheckBox>("_lumaCorrection")->isEnabled(), c.luma);
        for (const char* name : {"_minimumSlider", "_maximumSlider"})
            EXPECT_EQ(Find<QSlider>(name)->isEnabled(), c.thresholds) << name;
        for (const char* name : {"labelMinimum", "lblMaximum"})
            EXPECT_EQ(Find<QLabel>(name)->isEnabled(), c.thresholds) << name;
        for (const char* name : {"_matteCheckBox", "_hideBgCheckBox"})
            EXPECT_EQ(Find<QCheckBox>(name)->isEnabled(), c.thresholds) << name;
        EXPECT_EQ(Find<QComboBox>("_effectComboBox")->isEnabled(), c.thresholds);
        EXPECT_EQ(Find<QComboBox>("_effectFilterIntensityCB")->isEnabled(), c.intensity);
        EXPECT_EQ(Find<QLabel>("labelIntensity")->isEnabled(), c.intensity);
    }
    // Keying on, no effect: no intensity.
    SelectByUser("_keyingTypeComboBox", 1);
    // The intensity needs both a keying type and an effect. The table covered the missing keying
    // type, and this covers the missing effect.
    SelectByUser("_effectComboBox", 0);
    EXPECT_FALSE(Find<QComboBox>("_effectFilterIntensityCB")->isEnabled());
    EXPECT_EQ(preview->effectFilter(), IMA_Filters::eNoEffect);
}

TEST_F(WindowCaptureWindow, AColourClickedInThePreviewBecomesTheKeyColour)
{
    IMA_Device* device = Choose("a", "scanner");
    ASSERT_NE(device, nullptr);
    // Makes the device's picture ready and delivers it, because the dropper needs a frame to take
    // a colour from.
    FakeDriverFixture_Command(window->currentSession()->interfacePtr(), {{"join", 1}});
    Deliver();
    ASSERT_FALSE(preview->frame().isNull());
    QTest::qWait(IA_ImageAcquisitionWindow::kEnableDelayMs + 200);
    // The pick button is enabled only under chroma keying, and a click on a disabled button would
    // not open the dropper.
    SelectByUser("_keyingTypeComboBox", 1);

    auto* pick = Find<QToolButton>("_pickColourToolButton");
    QTest::mouseClick(pick, Qt::LeftButton);
    ASSERT_NE(window->eyeDropper(), nullptr);
    EXPECT_TRUE(preview->eyeDropperMode());
    // Paints at once and not at the next turn of the event loop, so the displayed pixmap, position
    // and size read below are up to date.
    preview->repaint();
    ASSERT_FALSE(preview->displayPixmap().isNull());
    // The centre of the picture as displayed, in the preview's coordinates. A picture shown at
    // (10, 0) with a size of 400 by 300 would give (210, 150).
    const QPoint at = preview->displayPosition() + QPoint(preview->displaySize().width() / 2,
                                                           preview->displaySize().height() / 2);
    // Read before the click, since picking a colour ends the dropper.
    const QColor expected = QColor::fromRgba(window->eyeDropper()->GetCurrentColor(at));
    QTest::mouseClick(preview, Qt::LeftButton, {}, at);
    EXPECT_EQ(Find<UI_ColorLabel>("_pickedColour")->GetColor(), expected);
    EXPECT_EQ(preview->chromaKeyColor(), expected);
    EXPECT_FALSE(pick->isChecked());
    // The dropper goes away only after the click has been handled, so its end is waited for while
    // the colour is checked at once.
    ASSERT_TRUE(WaitFor([&] { return window->eyeDropper() == nullptr; }));
    EXPECT_FALSE(preview->eyeDropperMode());
}

TEST_F(WindowCaptureWindow, WithTheMouseLockedAClickAnywhereCapturesAndAKeyEndsTheLock)
{
    Choose("a", "scanner");
    FakeDriverFixture_Command(window->currentSession()->interfacePtr(), {{"join", 1}});
    Deliver();
    QTest::qWait(IA_ImageAcquisitionWindow::kEnableDelayMs + 200);
    auto* lock = Find<QToolButton>("_lockCaptureToolButton");
    auto* scan = Find<QPushButton>("_scanButton");
    auto* close = Find<QPushButton>("_closeCaptureButton");
    QSignalSpy closed(window.get(), &IA_ImageAcquisitionWindow::OnCloseCapture);
    // Attached to the current session, so it has to come after Choose has opened one.
    QSignalSpy begun(window->currentSession(), &IMA_Session::captureBegin);

    lock->click();
    ASSERT_TRUE(window->isMouseLocked());
    // Qt sends mouse events to the grabbing widget wherever the pointer is, which is how a click
    // anywhere reaches the capture button.
    EXPECT_EQ(QWidget::mouseGrabber(), scan);
    EXPECT_EQ(window->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(window->cursor().hotSpot(), QPoint(0, 0));
    // A click over the close button goes to the capture button.
    const QPoint overClose = close->mapTo(window->window(), close->rect().center());
    // The click goes to the native window and not to the close button. QTest hands a click on a
    // widget straight to that widget, which would bypass the grab under test.
    QTest::mouseClick(window->window()->windowHandle(), Qt::LeftButton, {}, overClose);
    ASSERT_TRUE(WaitFor([&] { return begun.count() == 1; }));
    // Checked after the capture has begun, when the click has surely been handled: the close
    // button under the pointer did not receive it.
    EXPECT_EQ(closed.count(), 0);

    // Sent through the native window for the same reason, so that the keyboard grab decides who
    // gets the key.
    QTest::keyClick(window->window()->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(window->isMouseLocked());
    EXPECT_FALSE(lock->isChecked());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);

    // Unchecking the button ends it as well.
    lock->click();
    ASSERT_TRUE(window->isMouseLocked());
    // setChecked does not emit clicked, so the slot is called by name to act on the new state.
    lock->setChecked(false);
    QMetaObject::invokeMethod(window.get(), "OnLockCapture");
    EXPECT_FALSE(window->isMouseLocked());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // Both grabs have to be released, or a later test would find its input going to the wrong
    // widget.
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
}

TEST_F(WindowCaptureWindow, ACaptureWithoutAnImageSaysSoAndReturnsToNone)
{
    IMA_Device* device = Choose("a", "scanner");
    ASSERT_NE(device, nullptr);
    FakeDriverFixture_Command(window->currentSession()->interfacePtr(), {{"blank_from", 1}});
    // The shot comes back at once, with no image.
    window->currentSession()->capture(true, false, false);
    // The message goes to the recorder set in SetUp, so the test can read it without a dialog to
    // close.
    ASSERT_TRUE(WaitFor([&] { return !recorder.records.empty(); }));
    const auto& record = recorder.records.front();
    EXPECT_EQ(record.type, UT_MessageHandler::kError);
    EXPECT_EQ(record.title.ToQString(), "Error");
    // Twenty spaces separate the two sentences, and the comparison includes them.
    EXPECT_EQ(record.text.ToQString(),
              QString("No image received. Your device might be in use by another application.") + QString(20, ' ') +
                  "Please close that application and select your capture device again.");
    EXPECT_TRUE(record.button1.empty() && record.button2.empty() && record.button3.empty());
    EXPECT_EQ(Find<QComboBox>("_deviceList")->currentText(), "None");
    EXPECT_TRUE(preview->frame().isNull());
    // The list is back on "None" by the time the message is recorded, but the session ends later,
    // so its end is waited for.
    ASSERT_TRUE(WaitFor([&] { return window->currentSession() == nullptr; }));
    EXPECT_EQ(window->currentDevice(), nullptr);
    // The device is free: it opens again at once.
    auto* list = Find<QComboBox>("_deviceList");
    // Not done through Choose, which would announce the device a second time.
    list->setCurrentIndex(list->findText(device->deviceName()));
    emit list->textActivated(list->currentText());
    EXPECT_NE(window->currentSession(), nullptr);
}

TEST_F(WindowCaptureWindow, DroppingQueuedFramesEmptiesTheOwnQueueAndMakesNoSecondDeviceManager)
{
    // Counts the managers that are direct children of the application object. Each comparison adds
    // 0 or 1.
    auto managers = [] {
        int count = 0;
        for (QObject* child : qApp->children())
            count += qobject_cast<IMA_DeviceManager*>(child) != nullptr;
        return count;
    };
    ASSERT_EQ(managers(), 1);
    // Live frames waiting in the window's own manager's queue.
    Choose("cam", "motionCamera");
    ASSERT_NE(window->currentSession(), nullptr);
    // Deliver is left out on purpose: the three frames have to stay in the queue for the signal
    // below to have something to drop.
    FakeDriverFixture_Command(window->currentSession()->interfacePtr(), {{"send_previews", 3}, {"join", 1}});
    ASSERT_EQ(manager->socket()->pendingPreviews(), 3);
    emit preview->RemoveQueuedCaptureEvent();
    EXPECT_EQ(manager->socket()->pendingPreviews(), 0);
    EXPECT_EQ(managers(), 1);
    EXPECT_EQ(manager->drivers().size(), 1);
}

// What the driver was asked about live previews while the scene played (the
// cursor's notices, a tick per frame shown, then the stop): a motion
// camera's previews stop with playback and start again (at the usual rate)
// once it stops; other devices preview no live pictures.
TEST_F(WindowCaptureWindow, PlaybackPausesAMotionCamerasPreviewAndResumesIt)
{
    // Sends a playback state through the global observable, as if the scene's cursor had reported
    // it, with no sender.
    auto notify = [](AS_CellIteratorObserverData::State state) {
        AS_CellIteratorObserverData data(state);
        AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
    };
    struct Case {
        const char* type;
        const char* chosen;  // the log once the device is chosen
        const char* playing; // after two frames of playback
        const char* resumed; // once playback stopped
    };
    int n = 0;
    // The driver's log separates its entries with semicolons. For the camera, choosing it gives
    // "start 8", the two ticks add one "stop" each, and the end of playback adds one more "start
    // 8". The scanner's log stays empty throughout.
    for (const Case& c : std::vector<Case>{{"motionCamera", "start 8", "start 8;stop;stop", "start 8;stop;stop;start 8"},
                                           {"scanner", "", "", ""}}) {
        SCOPED_TRACE(c.type);
        Choose(QString("d%1").arg(n++), c.type);
        IMA_Session* session = window->currentSession();
        ASSERT_NE(session, nullptr);
        auto log = [&] { return session->sessionProperty("preview_log").toString().toStdString(); };
        EXPECT_EQ(log(), c.chosen);
        notify(AS_CellIteratorObserverData::PlaybackTick);
        notify(AS_CellIteratorObserverData::PlaybackTick);
        EXPECT_EQ(log(), c.playing);
        notify(AS_CellIteratorObserverData::PlaybackStopped);
        // Not at once: the resumption waits for the playback to wind down.
        EXPECT_EQ(log(), c.playing);
        // Waits only where the log is due to change. For the scanner the expected text is the same
        // before and after, so a wait would end at once and prove nothing.
        if (std::string(c.resumed) != c.playing)
            EXPECT_TRUE(WaitFor([&] { return log() == c.resumed; })) << log();
        // Five times the delay leaves room for a late or repeated start to show up in the log,
        // which must still be the same.
        QTest::qWait(IA_ImageAcquisitionWindow::kResumeDelayMs * 5);
        EXPECT_EQ(log(), c.resumed);
    }
}

// A device the window's manager has from its start (a driver that lists its
// devices as it starts) is in the device list once, as is a device added
// later.
TEST(WindowCaptureWindowDevices, EachDeviceIsListedOnce)
{
    // Works without the fixture, because here the manager has to find the plug-in itself and have
    // its devices from the start.
    BAPP_Application::setupMainThread();
    TestTempDir root;
    // The program folder is "bin", and plug-ins are looked for in the "Frameworks" folder beside
    // it, so both are made under one root. The link below puts the driver there without copying
    // it.
    ASSERT_TRUE(QDir(QString::fromStdString(root.path())).mkpath("bin"));
    ASSERT_TRUE(QDir(QString::fromStdString(root.path())).mkpath("Frameworks"));
    ASSERT_TRUE(QFile::link(QStringLiteral(VZ_TEST_FAKE_DRIVER),
                            QString::fromStdString(root.file("Frameworks/libstillgrab.so"))));
    // Has to be in place before the window is shown, since the driver lists its devices as it
    // starts. Entries are separated by semicolons and have the same id, name and type form as the
    // announce command.
    qputenv("VZ_FAKE_DRIVER_AT_START", "s1|Scanner One|scanner;s2|Scanner Two|scanner");
    IA_ImageAcquisitionWindow::SetPluginProgramFolder(QString::fromStdString(root.file("bin")));
    std::unique_ptr<IA_ImageAcquisitionWindow> window(IA_ImageAcquisitionWindow::Load(nullptr));
    ASSERT_NE(window, nullptr);
    // The devices are looked for when the window first shows.
    window->show();
    // The environment belongs to the whole process, so the variable is removed once the driver has
    // read it.
    qunsetenv("VZ_FAKE_DRIVER_AT_START");
    IA_ImageAcquisitionWindow::SetPluginProgramFolder(QString());
    auto* list = window->findChild<QComboBox*>("_deviceList");
    ASSERT_NE(list, nullptr);
    const auto items = [list] {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    };
    EXPECT_EQ(items(), (QStringList{"None", "Scanner One", "Scanner Two"}));
    IMA_DeviceManager* manager = window->ownDeviceManager();
    ASSERT_NE(manager, nullptr);
    // Delivers whatever was still queued from the start. The list has to stay the same: a device
    // that was listed at the start and then announced from the queue must not appear twice.
    QCoreApplication::sendPostedEvents(manager->socket(), 0);
    EXPECT_EQ(items(), (QStringList{"None", "Scanner One", "Scanner Two"}));
    // Two devices of one name are two entries, each choosing its own device.
    ASSERT_FALSE(manager->drivers().empty());
    IMA_ParametersImpl in, out;
    in.setString(IMA_KEY_PROPERTIES, "announce", 0);
    in.setValue("announce", QString("s3|Scanner One|scanner"), 0);
    manager->drivers().front()->interfacePtr()->changeProperties(&in, &out);
    QCoreApplication::sendPostedEvents(manager->socket(), 0);
    EXPECT_EQ(items(), (QStringList{"None", "Scanner One", "Scanner Two", "Scanner One"}));
    // Entries 1 and 3 both read "Scanner One", so the text in the signal cannot tell them apart.
    // Only the current index leads to "s3", which is why it is set before the signal is emitted.
    list->setCurrentIndex(3);
    emit list->textActivated(list->currentText());
    ASSERT_NE(window->currentDevice(), nullptr);
    EXPECT_EQ(window->currentDevice()->deviceID(), "s3");
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Building the window (every new or opened project builds one, hidden) asks
// no driver for devices: a scanner driver's discovery takes seconds. The
// device list is filled when the window first shows.
TEST(WindowCaptureWindowDevices, TheDevicesAreLookedForWhenTheWindowFirstShows)
{
    BAPP_Application::setupMainThread();
    TestTempDir folder;
    // The folder is empty, so the manager has no drivers and the list can hold only "None". The
    // test is about when the search happens, not what it finds.
    IA_ImageAcquisitionWindow::SetPluginProgramFolder(QString::fromStdString(folder.path()));
    std::unique_ptr<IA_ImageAcquisitionWindow> window(IA_ImageAcquisitionWindow::Load(nullptr));
    ASSERT_NE(window, nullptr);
    IMA_DeviceManager* manager = window->ownDeviceManager();
    ASSERT_NE(manager, nullptr);
    // Turns of the event loop while the window stays hidden.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(manager->isInitialised()) << "the drivers were asked for devices before the window showed";
    auto* list = window->findChild<QComboBox*>("_deviceList");
    ASSERT_NE(list, nullptr);
    // Before the window shows, the list already has its "None" entry and nothing else.
    EXPECT_EQ(list->count(), 1);
    window->show();
    // Checked without running the event loop, so the search has to happen within show() itself.
    EXPECT_TRUE(manager->isInitialised());
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->itemText(0), "None");
    window.reset();
    // Completes the pending deletions here, so that nothing of this window is left for a test that
    // runs later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    IA_ImageAcquisitionWindow::SetPluginProgramFolder(QString());
}
