// The preferences dialog driven like a user drives it: each control loads
// its stored value and, after OK and the store the exit writes, saves it
// back (read from the file with jq); validation of the scene-planning
// values; the sliders' labels; the notes; Cancel.
#include "app/preferences/PrefsTestSupport.h"

#include "app/preferences/PR_PreferencesDlg.h"
#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_Shader.h"
#include "core/cache/UT_Cache.h"
#include "gui/forms/UI_ColorLabel.h"
#include "gui/widgets/UI_OKCancelButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QDir>
#include <QSlider>
#include <QTabWidget>
#include "support/TypeInto.h"

#include <QTest>

#include <memory>

namespace {

// Runs the preferences dialog against a temporary store and follows a value all the way round: put
// into the store, loaded into a preferences object, shown in a control, changed, accepted, stored
// and read back with jq. A test fills the store before it opens the dialog, because opening is
// what loads the values. OK or Cancel ends the dialog, and a separate store call then writes the
// file. Messages go to a recorder, where the tests count them and read their text. The preferences
// object here is the fixture's own, apart from the application's shared one.
class WindowPreferencesDlg : public PrefsStoreTest {
protected:
    void SetUp() override
    {
        PrefsStoreTest::SetUp();
        // The note about restarting appears once per launch, and the tests may share one process,
        // so each test starts as if newly launched.
        PR_PreferencesDlg::ResetFSAANoteForTests();
        // A fixed memory size makes the megabytes in the slider's label the same on any machine.
        PR_Preferences::SetPhysicalMemoryForTests(8000000000LL);
    }
    void TearDown() override
    {
        // The dialog was given the address of the preferences object, so it goes before anything
        // it may use.
        m_dialog.reset();
        PR_Preferences::SetPhysicalMemoryForTests(0);
        PrefsStoreTest::TearDown();
    }
    // Loads the preferences from the store and shows the dialog on them.
    void Open()
    {
        // A fresh object at each opening, so what the dialog shows comes from the store and not
        // from an earlier dialog in the same test.
        m_prefs = std::make_unique<PR_Preferences>();
        m_prefs->LoadAllPreferences();
        m_dialog = std::make_unique<PR_PreferencesDlg>(m_prefs.get(), &m_registry, nullptr);
        m_dialog->Show();
        QDialog* d = m_dialog->GetDialog();
        d->activateWindow();
        // A failed ASSERT in a helper leaves the helper only; the test that called Open goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    }
    template <class T>
    T* W(const char* name)
    {
        T* w = m_dialog->GetDialog()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void ClickOK() { QTest::mouseClick(W<UI_OKCancelButtons>("m_OKCancelButtons")->getOKButton(), Qt::LeftButton); }
    void ClickCancel()
    {
        QTest::mouseClick(W<UI_OKCancelButtons>("m_OKCancelButtons")->getCancelButton(), Qt::LeftButton);
    }
    void ShowTab(const char* page)
    {
        auto* tabs = W<QTabWidget>("m_tabWidget");
        // The page is found by its name and not by its index, so the order of the tabs may change.
        tabs->setCurrentWidget(W<QWidget>(page));
    }
    // Types into an edit the way the keyboard does.
    void Retype(QLineEdit* edit, const QString& text)
    {
        VzRetype(edit, text);
    }
    // The exit's store, then the stored int.
    QString StoredInt(const char* group, const char* key)
    {
        // The store keeps a group as an object whose "dict" holds the keys, with the value under
        // the name of its type. A key that is not there comes back as the text "null", so a
        // missing value cannot pass for a number.
        return Jq(QStringLiteral(".[\"%1\"].dict[\"%2\"].int").arg(group, key));
    }

    // Declared before the dialog, which is given the addresses of this and of the preferences;
    // members are destroyed in reverse order.
    UI_Accelerators m_registry;
    std::unique_ptr<PR_Preferences> m_prefs;
    std::unique_ptr<PR_PreferencesDlg> m_dialog;
};

// Red sits in the lowest byte: Rgb(1, 2, 3) is 1 + 512 + 196608 = 197121.
int Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

TEST_F(WindowPreferencesDlg, EachControlLoadsItsKeyAndSavesItBack)
{
    // Check boxes: stored 0, shown ticked only where the box shows the opposite.
    const struct {
        const char* control;
        const char* group;
        const char* key;
        // True for the two boxes that show the opposite of their key. They start ticked on a
        // stored 0, and one click unticks them and stores 1, so all rows can expect the same "1"
        // at the end.
        bool inverted;
    } checks[] = {
        {"m_singleCellSelectionCheckBox", "General", "OldTimelineSelection", true},
        {"m_enableColorShadingCheckBox", "OnionSkinColor", "enableOSShade", false},
        {"_OSTransparent", "OnionSkinColor", "enableOSTransparency", false},
        {"m_staticEnableShadeCheckBox", "OnionSkinColor", "enableSLTShade", false},
        {"m_autoEnableShadeCheckBox", "OnionSkinColor", "enableALTShade", false},
        {"m_smoothTexturesCheckBox", "Renderer", "smoothTextures", false},
        {"m_smoothToolsCheckBox", "Renderer", "smoothTools", false},
        {"m_smoothPegsCheckBox", "Renderer", "smoothPegs", false},
        {"m_useFSAACheckBox", "Renderer", "OpenGLFSAA", false},
        {"m_useSmallTilesCheckBox", "Renderer", "conservativeTextureManagement", false},
        {"_useStencilForPencils", "Renderer", "useStencilForPencils", true},
        {"_tabletEventsIgnored", "Tablet", "Ignored", false},
        {"_tabletEventsByQt", "Tablet", "HandledByQt", false},
        {"_tabletPCWacomPatchCheckBox", "General", "InverseTabletPCPortraitCoordinates", false},
        {"_tabletWintabSupport", "Tablet", "WintabSupport", false},
        {"m_createConstantKeyFrameCheckBox", "Scene", "CreateConstantKeyFrame", false},
        {"m_useBoxHighlightingCheckBox", "Scene", "useBoxHiliting", false},
        {"m_createLinearSplineCheckBox", "Scene", "useLinearSpline", false},
        {"m_selectionVisible", "Scene", "selectionAlwaysVisible", false},
    };
    // Colours: stored as 0x00BBGGRR, shown as the colour, saved from the swatch.
    const struct {
        const char* control;
        const char* group;
        const char* key;
        // No colour occurs twice in the table and no red equals its blue, so a swatch tied to the
        // wrong key, or two swapped channels, would show.
        QColor stored;
        QColor chosen;
    } colours[] = {
        {"m_drawingPixmap", "UIColors", "drawingColor", QColor(1, 2, 3), QColor(10, 20, 30)},
        {"m_imagesPixmap", "UIColors", "imageColor", QColor(4, 5, 6), QColor(40, 50, 60)},
        {"m_soundsPixmap", "UIColors", "soundColor", QColor(7, 8, 9), QColor(70, 80, 90)},
        {"m_pegsPixmap", "UIColors", "pegColor", QColor(11, 12, 13), QColor(110, 120, 130)},
        {"m_effectParametersPixmap", "UIColors", "paramGroupColor", QColor(14, 15, 16), QColor(140, 150, 160)},
        {"m_effectsPixmap", "UIColors", "effectColor", QColor(17, 18, 19), QColor(170, 180, 190)},
        {"m_camerasPixmap", "UIColors", "cameraColor", QColor(21, 22, 23), QColor(210, 220, 230)},
        {"m_mediaPixmap", "UIColors", "mediaColor", QColor(24, 25, 26), QColor(240, 250, 255)},
        {"m_timelinePixmap", "UIColors", "timelineBGColor", QColor(27, 28, 29), QColor(0, 0, 1)},
        {"m_drawingCameraPixmap", "UIColors", "drawingViewBGColor", QColor(31, 32, 33), QColor(0, 1, 0)},
        {"m_previousDrawingColorPixmap", "OnionSkinColor", "colorBefore", QColor(34, 35, 36), QColor(1, 0, 0)},
        {"m_nextDrawingColorPixmap", "OnionSkinColor", "colorAfter", QColor(37, 38, 39), QColor(3, 2, 1)},
    };
    // Combo boxes and sliders: the stored value, the shown index, the index
    // chosen and the value stored for it.
    const struct {
        const char* control;
        const char* group;
        const char* key;
        // Index and stored value need not agree. The renderer's first item stands for 13 and its
        // second for 14; the third unit, index 2, is stored as 3; memory slider position 2 means
        // 64, and position 7 means 2048.
        int stored;
        int shown;
        int chosen;
        int saved;
    } indexed[] = {
        {"m_atStartupCombo", "General", "StartupBehavior", 3, 3, 4, 4},
        {"m_timeMeasurementComboBox", "UIColors", "timeMeasurementUnit", 2, 1, 0, 1},
        {"m_workspaceModeComboBox", "General", "LayoutMode", 1, 1, 0, 0},
        {"rendererType", "Renderer", "Type", 13, 0, 1, 14},
        {"m_coordinateUnitsComboBox", "UIUnits", "coordinateUnit", 1, 1, 2, 3},
        {"m_texturesImagesSlider", "Renderer", "bitmapMaximumResolutionSliderValue", 3, 3, 9, 9},
        {"m_memoryUsageSlider", "Renderer", "polygonCacheMemory", 64, 2, 7, 2048},
        {"m_bitmapMemoryUsageSlider", "Renderer", "bitmapRAMPercent", 30, 30, 55, 55},
    };

    for (const auto& c : checks)
        Put(c.group, c.key, 0);
    for (const auto& c : colours)
        Put(c.group, c.key, Rgb(c.stored.red(), c.stored.green(), c.stored.blue()));
    for (const auto& c : indexed)
        Put(c.group, c.key, c.stored);
    Put("Template", "name", "Ann");
    Put("Template", "copyright", "Ann & Co");
    // The three curve values are stored as whole hundredths: 50 is shown as "0.50" and -25 as
    // "-0.25".
    Put("Scene", "Tension", 50);
    Put("Scene", "Continuity", -25);
    Put("Scene", "Bias", 0);
    Open();

    for (const auto& c : checks) {
        auto* box = W<QCheckBox>(c.control);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), c.inverted) << c.control;
        // click() works without the box being on screen. That is needed here, since the boxes lie
        // on several tabs and two of them are hidden for good.
        box->click();
    }
    for (const auto& c : colours) {
        auto* swatch = W<UI_ColorLabel>(c.control);
        ASSERT_NE(swatch, nullptr);
        // The loaded colour is checked before it is replaced, so loading and saving are proved
        // separately.
        EXPECT_EQ(swatch->GetColor(), c.stored) << c.control;
        swatch->SetColor(c.chosen);
    }
    for (const auto& c : indexed) {
        // Looked up without the helper W, because null is a normal answer here: it means that the
        // row is about a slider.
        if (auto* combo = m_dialog->GetDialog()->findChild<QComboBox*>(c.control)) {
            EXPECT_EQ(combo->currentIndex(), c.shown) << c.control;
            // Setting the index from code does not emit the combo box's activated signal, so the
            // units handler has to be called by hand below.
            combo->setCurrentIndex(c.chosen);
            // The units choice is the user's: through the activation.
            if (QString(c.control) == "m_coordinateUnitsComboBox")
                m_dialog->OnCoordinateUnitsComboBoxActivated(c.chosen);
        } else {
            auto* slider = W<QSlider>(c.control);
            ASSERT_NE(slider, nullptr);
            EXPECT_EQ(slider->value(), c.shown) << c.control;
            slider->setValue(c.chosen);
        }
    }
    auto* name = W<QLineEdit>("m_userNameEdit");
    auto* copyright = W<QLineEdit>("m_copyrightEdit");
    EXPECT_EQ(name->text(), "Ann");
    EXPECT_EQ(copyright->text(), "Ann & Co");
    Retype(name, "Bob <b>");
    Retype(copyright, "B & B");
    EXPECT_EQ(W<QLineEdit>("m_defaultTensionEdit")->text(), "0.50");
    EXPECT_EQ(W<QLineEdit>("m_defaultContinuityEdit")->text(), "-0.25");
    EXPECT_EQ(W<QLineEdit>("m_defaultBiasEdit")->text(), "0.00");
    // A number that shows rounding: 0.29 times 100 is slightly less than 29 in binary floating
    // point, and cutting it off would store 28.
    Retype(W<QLineEdit>("m_defaultTensionEdit"), "0.29");
    // The lower end of the allowed range, which must be accepted and stored as -100.
    Retype(W<QLineEdit>("m_defaultBiasEdit"), "-1");

    ClickOK();
    VZ_WAIT_TRUE(!m_dialog->IsVisible());
    EXPECT_EQ(m_dialog->Result(), 1);
    // What the application's exit writes.
    m_prefs->StoreAllPreferences();

    for (const auto& c : checks)
        EXPECT_EQ(StoredInt(c.group, c.key), "1") << c.control;
    for (const auto& c : colours)
        EXPECT_EQ(StoredInt(c.group, c.key), QString::number(Rgb(c.chosen.red(), c.chosen.green(), c.chosen.blue())))
            << c.control;
    for (const auto& c : indexed)
        EXPECT_EQ(StoredInt(c.group, c.key), QString::number(c.saved)) << c.control;
    // Characters with a meaning in markup must come back unchanged, as plain text.
    EXPECT_EQ(Jq(".Template.dict.name.string"), "Bob <b>");
    EXPECT_EQ(Jq(".Template.dict.copyright.string"), "B & B");
    EXPECT_EQ(StoredInt("Scene", "Tension"), "29");
    // Not edited in this test: the value went through the text "-0.25" and must come back as the
    // same number.
    EXPECT_EQ(StoredInt("Scene", "Continuity"), "-25");
    EXPECT_EQ(StoredInt("Scene", "Bias"), "-100");
}

TEST_F(WindowPreferencesDlg, IndexMapsAtTheirEdges)
{
    const struct {
        // The first four are what the store holds, the next four the items shown for them, and the
        // last two what is stored after OK without touching a control. In the first case unit 2
        // has no item, so index 0 is shown and the stored value becomes 0.
        int startup, unit, renderer, coordinate;
        int startupIndex, unitIndex, rendererIndex, coordinateIndex;
        int savedRenderer, savedCoordinate;
    } cases[] = {
        // A renderer type without an item shows the first and is saved as 13;
        // an unknown start-up value or unit shows the first item.
        {7, 5, 15, 2, 0, 0, 0, 0, 13, 0},
        {0, 1, 14, 3, 0, 0, 1, 2, 14, 3},
        {4, 2, 13, 0, 4, 1, 0, 0, 13, 0},
    };
    for (const auto& c : cases) {
        Put("General", "StartupBehavior", c.startup);
        Put("UIColors", "timeMeasurementUnit", c.unit);
        Put("Renderer", "Type", c.renderer);
        Put("UIUnits", "coordinateUnit", c.coordinate);
        Open();
        EXPECT_EQ(W<QComboBox>("m_atStartupCombo")->currentIndex(), c.startupIndex);
        EXPECT_EQ(W<QComboBox>("m_timeMeasurementComboBox")->currentIndex(), c.unitIndex);
        EXPECT_EQ(W<QComboBox>("rendererType")->currentIndex(), c.rendererIndex);
        // Ties the index to the item's name, so a reordered list would fail even though the
        // numbers still matched.
        EXPECT_EQ(W<QComboBox>("rendererType")->currentText(), c.rendererIndex == 0 ? "QPainter (software)" : "OpenGL");
        EXPECT_EQ(W<QComboBox>("m_coordinateUnitsComboBox")->currentIndex(), c.coordinateIndex);
        ClickOK();
        VZ_WAIT_TRUE(!m_dialog->IsVisible());
        m_prefs->StoreAllPreferences();
        EXPECT_EQ(StoredInt("Renderer", "Type"), QString::number(c.savedRenderer)) << c.renderer;
        EXPECT_EQ(StoredInt("UIUnits", "coordinateUnit"), QString::number(c.savedCoordinate)) << c.coordinate;
    }
}

TEST_F(WindowPreferencesDlg, ABadTensionOnOKIsRestoredAndTheDialogStaysOnTheScenePlanningTab)
{
    Put("Scene", "Tension", 75);
    Open();
    ShowTab("m_scenePlanningPage");
    auto* tension = W<QLineEdit>("m_defaultTensionEdit");
    Retype(tension, "1.5");
    EXPECT_EQ(tension->text(), "1.5") << "a number out of range may be typed";
    // OK from another tab (reached without the tab check) brings the
    // scene-planning tab back.
    {
        // With its signals blocked the tab widget changes page without the check that leaving the
        // scene-planning tab would start, so the bad value is still there when OK is clicked.
        const QSignalBlocker quiet(W<QTabWidget>("m_tabWidget"));
        W<QTabWidget>("m_tabWidget")->setCurrentIndex(0);
    }

    ClickOK();
    // The dialog is expected to stay, so there is no change to wait for; a wrong close gets a
    // moment to happen.
    QTest::qWait(50);
    EXPECT_TRUE(m_dialog->IsVisible());
    EXPECT_EQ(m_dialog->Result(), 0) << "the dialog did not end";
    // Back to the stored 75 hundredths, not cut down to the nearest allowed 1.0.
    EXPECT_EQ(tension->text(), "0.75");
    EXPECT_EQ(W<QTabWidget>("m_tabWidget")->currentWidget(), W<QWidget>("m_scenePlanningPage"));
    // One message and no more: bringing the tab back must not start a second check with a message
    // of its own.
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].type, UT_MessageHandler::kInformation);
    EXPECT_EQ(recorder.records[0].title, "Invalid input");
    EXPECT_EQ(recorder.records[0].text, "The value must remain between -1.0 and 1.0.");
    // The refused 1.5 must not have reached the preferences, even for a moment that OK would have
    // kept.
    EXPECT_DOUBLE_EQ(m_prefs->m_tension, 0.75);

    // Now valid: OK closes.
    ClickOK();
    VZ_WAIT_TRUE(!m_dialog->IsVisible());
    EXPECT_EQ(m_dialog->Result(), 1);
}

TEST_F(WindowPreferencesDlg, LeavingTheScenePlanningTabWithABadBiasBringsItBack)
{
    Put("Scene", "Bias", -30);
    Open();
    ShowTab("m_scenePlanningPage");
    // A minus sign alone can be typed, as the start of a negative number, but is no number when
    // the user leaves the tab.
    Retype(W<QLineEdit>("m_defaultBiasEdit"), "-");
    // Cleared so that the count below belongs to the click on the tab alone.
    recorder.records.clear();
    // The user clicks another tab.
    QTabBar* bar = W<QTabWidget>("m_tabWidget")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    VZ_WAIT_TRUE(W<QTabWidget>("m_tabWidget")->currentWidget() == W<QWidget>("m_scenePlanningPage"));
    // The stored -30 comes back as text, which also makes the value valid for the second try.
    EXPECT_EQ(W<QLineEdit>("m_defaultBiasEdit")->text(), "-0.30");
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].title, "Invalid input");

    // A good value lets the user leave.
    recorder.records.clear();
    // The same click as before; this time the field holds the restored -0.30, so the page changes
    // and no message appears.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    VZ_WAIT_TRUE(W<QTabWidget>("m_tabWidget")->currentIndex() == 2);
    EXPECT_TRUE(recorder.records.empty());
}

TEST_F(WindowPreferencesDlg, SliderLabels)
{
    const struct {
        // Slider positions stand for 16 times a power of two, and a value between two steps goes
        // to the lower one: 31 gives 0, and 100 lies between 64 and 128 and gives 2. Below 16 the
        // answer stays 0, and above 2048 it stays 7.
        int stored;
        int shown;
    } memory[] = {{64, 2}, {16, 0}, {31, 0}, {32, 1}, {100, 2}, {2048, 7}, {5000, 7}, {0, 0}};
    for (const auto& m : memory)
        EXPECT_EQ(PR_PreferencesDlg::MemorySliderValueOf(m.stored), m.shown) << m.stored;

    Put("Renderer", "bitmapMaximumResolutionSliderValue", 3);
    Put("Renderer", "bitmapRAMPercent", 20);
    Open();
    auto* resolution = W<QSlider>("m_texturesImagesSlider");
    auto* label = W<QLabel>("_maxResolutionLabel");
    EXPECT_EQ(label->text(), "(600x600)");
    const char* texts[] = {"(200x200)", "(400x400)", "(500x500)", "(600x600)", "(800x800)",
                           "(1000x1000)", "(1200x1200)", "(1500x1500)", "(2000x2000)", "(Full)"};
    // Goes through all ten positions and ends at 9, which the last check of this test relies on.
    for (int v = 0; v <= 9; ++v) {
        resolution->setValue(v);
        EXPECT_EQ(label->text(), texts[v]) << v;
    }

    // 8 GB of memory counts as 1,024,000,000 bytes: 20% is 204 MB.
    auto* memLabel = W<QLabel>("_memUsageLabel");
    // The exact product is 204.8 million bytes, and the part after the point is dropped. At 21
    // percent it is 215.04, shown as 215.
    EXPECT_EQ(memLabel->text(), "(~ 204 MB)");
    auto* bitmap = W<QSlider>("m_bitmapMemoryUsageSlider");
    bitmap->setFocus();
    // A real key press moves the slider by a single step, from 20 to 21.
    QTest::keyClick(bitmap, Qt::Key_Right);
    EXPECT_EQ(bitmap->value(), 21);
    EXPECT_EQ(memLabel->text(), "(~215 MB)");
    // Cancel keeps the new percentage.
    ClickCancel();
    VZ_WAIT_TRUE(!m_dialog->IsVisible());
    EXPECT_EQ(m_dialog->Result(), 0);
    EXPECT_EQ(m_prefs->GetMaximumBitmapMemoryPercent(), 21);
    // The slider stands at 9 by now, yet the preferences still hold the stored 3, unlike the
    // percentage above.
    EXPECT_EQ(m_prefs->m_bitmapMaxResSliderValue, 3) << "the resolution follows OK only";
}

TEST_F(WindowPreferencesDlg, TheAntiAliasingNoteShowsOncePerLaunch)
{
    Open();
    auto* fsaa = W<QCheckBox>("m_useFSAACheckBox");
    // Mouse clicks need the box on screen, so its page is brought to the front first.
    ShowTab("m_displayPage");
    // On the box itself: a check box takes clicks on its mark and text only.
    const QPoint mark(6, fsaa->height() / 2);
    // Remembered because an odd number of clicks must leave the box in the other state; this
    // proves that the clicks landed before their messages are counted.
    const bool before = fsaa->isChecked();
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(fsaa, Qt::LeftButton, {}, mark);
    EXPECT_NE(fsaa->isChecked(), before) << "three clicks reached the box";
    ClickCancel();
    Open();
    ShowTab("m_displayPage");
    QTest::mouseClick(W<QCheckBox>("m_useFSAACheckBox"), Qt::LeftButton, {}, mark);
    // Four clicks over two dialogs give one message, so the memory of having shown it does not
    // belong to the dialog.
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].type, UT_MessageHandler::kInformation);
    EXPECT_EQ(recorder.records[0].text, "This change only takes effect after restarting the application.");
}

TEST_F(WindowPreferencesDlg, ShowAllTipsAgainDeletesTheSilencedMessages)
{
    UT_DontShowThisAnnoyingMessageAgain(UT_String("first"));
    UT_DontShowThisAnnoyingMessageAgain(UT_String("second"));
    // Proves that the silenced messages are in the file before the button is tried; without it the
    // "null" below could mean that nothing had been stored at all.
    ASSERT_EQ(Jq(".AnnoyingMessage | type"), "object");
    Open();
    QTest::mouseClick(W<QPushButton>("m_showAllTipsAgainButton"), Qt::LeftButton);
    // Read straight after the click, with no OK and no store call: the button works on the file
    // itself.
    EXPECT_EQ(Jq(".AnnoyingMessage"), "null");
    EXPECT_TRUE(UT_ShouldShowThisAnnoyingMessage(UT_String("first")));
    EXPECT_TRUE(UT_ShouldShowThisAnnoyingMessage(UT_String("second")));
}

TEST_F(WindowPreferencesDlg, ChoosingInchesDisablesAndTicksShowUnits)
{
    // The value 3 is the "fields" item. Show units is stored as 0, so the tick that appears later
    // can come only from the change of unit.
    Put("UIUnits", "coordinateUnit", 3);
    Put("UIUnits", "showUnits", 0);
    Open();
    ShowTab("m_scenePlanningPage");
    auto* units = W<QComboBox>("m_coordinateUnitsComboBox");
    auto* show = W<QCheckBox>("m_showUnitsCheckBox");
    EXPECT_EQ(units->currentText(), "fields");
    EXPECT_TRUE(show->isEnabled());
    EXPECT_FALSE(show->isChecked());
    // Up from "fields" is "inches", as the keyboard chooses it.
    units->setFocus();
    // The key counts as the user's own choice and so sets off the activated signal, which
    // setCurrentIndex would not.
    QTest::keyClick(units, Qt::Key_Up);
    EXPECT_EQ(units->currentText(), "inches");
    EXPECT_FALSE(show->isEnabled());
    EXPECT_TRUE(show->isChecked());
    ClickOK();
    VZ_WAIT_TRUE(!m_dialog->IsVisible());
    m_prefs->StoreAllPreferences();
    // The user did not touch this box, but the tick forced by inches is saved like any other.
    EXPECT_EQ(StoredInt("UIUnits", "showUnits"), "1");
    EXPECT_EQ(StoredInt("UIUnits", "coordinateUnit"), "1");
}

// A texture whose flushes are counted.
class CountingShader : public VS_Shader {
public:
    // The counter belongs to the test, and the shader keeps its address, so the shader has to be
    // gone before the counter is.
    explicit CountingShader(int* flushes) : m_flushes(flushes) {}
    void Draw(CGraphicOps&, VS_ColorTransform*, bool, const VS_Vector&, const VS_Vector&, unsigned char) override {}
    unsigned UsedMemory() const override { return 0; }
    void FlushTexture() override { ++*m_flushes; }

private:
    int* m_flushes;
};

TEST_F(WindowPreferencesDlg, AChangedResolutionOrTilingFlushesTheTextures)
{
    int flushes = 0;
    const VS_CanvasObjId id = VS_CanvasObjIdFriend::CreateCanvasObjId(VS_CanvasObjIdFriend::GetUniqueId());
    // Registered with the shared manager, because the dialog knows nothing of this shader; a flush
    // can reach it only by way of the manager's objects.
    VS_CanvasObjManager::Instance().AddCanvasObj(id, SmPtr<VS_Shader>(new CountingShader(&flushes)), 0.0f);

    const struct {
        int resolution;      // new slider value, -1 unchanged
        bool toggleTiles;
        int expectedFlushes;
    } cases[] = {{-1, false, 0}, {5, false, 1}, {-1, true, 1}};
    // Stored once, before the loop. The second case moves the slider from 2 to 5, and the third
    // opens with that 5, so its one flush comes from the tiles alone.
    Put("Renderer", "bitmapMaximumResolutionSliderValue", 2);
    for (const auto& c : cases) {
        // Set to zero before the dialog opens, so a flush caused by loading would be counted as
        // well and would fail the first case.
        flushes = 0;
        Open();
        if (c.resolution >= 0)
            W<QSlider>("m_texturesImagesSlider")->setValue(c.resolution);
        if (c.toggleTiles)
            W<QCheckBox>("m_useSmallTilesCheckBox")->click();
        ClickOK();
        VZ_WAIT_TRUE(!m_dialog->IsVisible());
        EXPECT_EQ(flushes, c.expectedFlushes) << c.resolution << " " << c.toggleTiles;
        m_prefs->StoreAllPreferences();
    }
    // The manager outlives the test, and the shader would go on pointing at a counter that no
    // longer exists.
    VS_CanvasObjManager::Instance().DestroyAllCanvasObj(id);
}

TEST_F(WindowPreferencesDlg, HiddenControlsAndTheFirstTab)
{
    Open();
    // isHidden asks whether the control itself was hidden. A control that is merely on another tab
    // is not visible either, so a check of visibility would prove nothing for most pages.
    for (const char* name : {"m_modeButtonGroup", "m_globalRadio", "m_drawingRadio", "m_scenePlanningRadio",
                             "m_language", "m_languageLabel", "m_langChangeLabel", "m_d3dDisableHardwareAcceleration",
                             "m_d3dDisableOverlay", "_styleComboBox", "_styleGroupBox", "_themePreviewLbl",
                             "m_timelinePixmap", "m_timelineLabel", "_tabletPCWacomPatchCheckBox",
                             "_tabletWintabSupport"})
        EXPECT_TRUE(W<QWidget>(name)->isHidden()) << name;
    EXPECT_EQ(W<QTabWidget>("m_tabWidget")->currentIndex(), 0);
    EXPECT_TRUE(W<QRadioButton>("m_globalRadio")->isChecked());
}

// The folder chooser answers what the test says.
class ScriptedFolderDlg : public PR_PreferencesDlg {
public:
    using PR_PreferencesDlg::PR_PreferencesDlg;
    // Left empty, it stands for a cancelled chooser.
    QString answer;
    QString askedAt;

protected:
    QString ChooseFolder(const QString& start) override
    {
        // The start folder is kept, so the test can check that the chooser opens at the current
        // library.
        askedAt = start;
        return answer;
    }
};

TEST_F(WindowPreferencesDlg, BrowsingForTheGlobalLibraryChangesTheWorkingFolderOnly)
{
    const QString first = QString::fromStdString(TempPath("first"));
    const QString second = QString::fromStdString(TempPath("second"));
    QDir().mkpath(first);
    QDir().mkpath(second);
    PR_Preferences prefs;
    prefs.LoadAllPreferences();
    // Set on the object by hand and not through the store, so the starting folder is known to be
    // the first one.
    prefs.m_globalTemplatePath = PL_FileSpec(UT_String(first));
    ScriptedFolderDlg dialog(&prefs, &m_registry, nullptr);
    dialog.Show();
    auto* edit = dialog.GetDialog()->findChild<QLineEdit*>("m_globalLibraryEdit");
    EXPECT_EQ(edit->text(), first);

    // Cancelled: nothing changes.
    QTest::mouseClick(dialog.GetDialog()->findChild<QPushButton*>("m_globalLibraryBrowseButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.askedAt, first);
    EXPECT_EQ(edit->text(), first);
    EXPECT_TRUE(recorder.records.empty());

    dialog.answer = second;
    // The edit and the message follow the browse at once, while the preferences keep the first
    // folder until the dialog is accepted.
    QTest::mouseClick(dialog.GetDialog()->findChild<QPushButton*>("m_globalLibraryBrowseButton"), Qt::LeftButton);
    EXPECT_EQ(edit->text(), second);
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].title, "Vorl Zask Studio");
    EXPECT_EQ(recorder.records[0].text, "This change will be applied to all new animation sets.");
    EXPECT_EQ(prefs.m_globalTemplatePath.GetFilePath().ToQString(), first) << "only OK saves it";
    // Called directly in place of a click on OK.
    dialog.Accept();
    EXPECT_EQ(prefs.m_globalTemplatePath.GetFilePath().ToQString(), second);
}

TEST_F(WindowPreferencesDlg, CancelLeavesThePreferencesAsTheyWere)
{
    Put("Template", "name", "Ann");
    // Type 14 is the second item, so choosing index 0 below is a real change that would be saved
    // as 13.
    Put("Renderer", "Type", 14);
    Open();
    Retype(W<QLineEdit>("m_userNameEdit"), "Zed");
    W<QComboBox>("rendererType")->setCurrentIndex(0);
    W<QCheckBox>("m_smoothPegsCheckBox")->click();
    ClickCancel();
    VZ_WAIT_TRUE(!m_dialog->IsVisible());
    EXPECT_EQ(m_dialog->Result(), 0);
    EXPECT_EQ(m_prefs->m_userName, "Ann");
    EXPECT_EQ(m_prefs->RendererType(), 14);
    // Nothing is stored for this key, so the box starts from the default, true; the click unticks
    // it, and Cancel must drop that.
    EXPECT_TRUE(m_prefs->m_smoothPegs);
}

} // namespace
