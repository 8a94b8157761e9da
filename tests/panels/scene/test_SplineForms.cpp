// The forms of the motion-path point panel, its add-point dialog and the
// motion paste-special dialog: every object the code looks up is there, of
// the class it expects; the buttons get their four icons, the sliders span
// 0 to 1000, the point kinds are listed in value order.
#include "ScenePanelTestSupport.h"

#include "panels/paste/CPasteSpecialDlg.h"
#include "panels/scene/AddControlPointDlg.h"
#include "panels/scene/CSplineTabDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleValidator>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace {

// A widget passes if it is of the named class or derived from it, so a field listed as QLineEdit
// may be a subclass.
struct Control {
    const char* name;
    const char* className;
};

// Looks each name up among all nested children. A missing control ends this helper at once, since
// the pointer is used on the next line, while a wrong class is only noted and the loop goes on.
// The ASSERT is why the helper must return void.
void ExpectControls(QWidget* root, const std::vector<Control>& controls)
{
    for (const Control& c : controls) {
        QWidget* w = root->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_TRUE(w->inherits(c.className)) << c.name << " is " << w->metaObject()->className();
    }
}

TEST(SplineForms, PanelFormHoldsEveryControl)
{
    QStringList unknown;
    std::unique_ptr<CSplineTabDlg> panel(LoadScenePanel<CSplineTabDlg>("forms/SplineTabDlgForm.ui", &unknown));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(unknown.isEmpty()) << unknown.join(", ").toStdString();
    std::vector<Control> controls = {{"NS", "QLabel"},          {"EW", "QLabel"},
                                     {"FB", "QLabel"},          {"name", "QLabel"},
                                     {"addPoint", "QPushButton"}, {"removePoint", "QPushButton"},
                                     {"nextPoint", "QPushButton"}, {"previousPoint", "QPushButton"},
                                     {"lockInTime", "QCheckBox"}, {"constantKeyFrame", "QCheckBox"},
                                     {"tensionSlider", "QSlider"}, {"continuitySlider", "QSlider"},
                                     {"biasSlider", "QSlider"}};
    // Twelve number fields join the thirteen controls above, which makes 25 names for the helper
    // to check.
    for (const char* field : {"offsetNS", "offsetEW", "offsetFB", "pivotNS", "pivotEW", "scaleNS", "scaleEW",
                              "rotation", "tension", "continuity", "bias", "frame"})
        controls.push_back({field, "QLineEdit"});
    ExpectControls(panel.get(), controls);
    for (const char* name : {"addPoint", "removePoint", "nextPoint", "previousPoint"})
        EXPECT_FALSE(panel->findChild<QPushButton*>(name)->icon().isNull()) << name;
    // A QIcon made from a file name isn't null even when that file can't be read, so the icon test
    // above is not enough; here the four images are really decoded.
    for (const char* image : {"icons/next.png", "icons/previous.png", "icons/add.png", "icons/delete.png"})
        EXPECT_FALSE(QImage(RM_CoreResource::RM_GetResourcePath(UT_String(image)).ToQString()).isNull()) << image;
    for (const char* axis : {"NS", "EW", "FB"})
        EXPECT_FALSE(panel->findChild<QLabel*>(axis)->pixmap().isNull()) << axis;
    for (const char* name : {"tensionSlider", "continuitySlider", "biasSlider"}) {
        auto* s = panel->findChild<QSlider*>(name);
        // A QSlider holds whole numbers, so its range is also its resolution: 0 to 1000 gives 1001
        // positions for a parameter.
        EXPECT_EQ(s->minimum(), 0) << name;
        EXPECT_EQ(s->maximum(), 1000) << name;
    }
    // Before the first refresh the fields read 0.00; the parameters are wide
    // enough for "-0.00".
    for (QLineEdit* edit : panel->findChildren<QLineEdit*>())
        EXPECT_EQ(edit->text(), "0.00") << edit->objectName().toStdString();
    // Measured in the field's own font, so that the bound follows the font of the machine. If the
    // text with its two trailing spaces took 40 pixels, the field would need a minimum width of
    // 44. The text is measured on the tension field and the bound is checked on the bias field.
    const int width = QFontMetrics(panel->findChild<QLineEdit*>("tension")->font()).horizontalAdvance("-0.00  ") + 4;
    EXPECT_GE(panel->findChild<QLineEdit*>("bias")->minimumWidth(), width);
}

TEST(SplineForms, AddPointDialogForm)
{
    // The dialog is built but not run, so its widgets can be read without anyone to answer it.
    AddControlPointDlg dialog(nullptr, 11);
    ASSERT_NE(dialog.GetDialog(), nullptr);
    ExpectControls(dialog.GetDialog(), {{"frame", "QLineEdit"}, {"type", "QComboBox"},
                                        {"m_OKCancelButtons", "UI_OKCancelButtons"}});
    // The frame is shown without padding decimals: 11 gives "11", and 12.5 at the end of this test
    // gives "12.5".
    EXPECT_EQ(dialog.FrameField()->text(), "11");
    ASSERT_EQ(dialog.TypeList()->count(), 2);
    EXPECT_EQ(dialog.TypeList()->currentIndex(), 0);
    // The validator only knows general limits, not the length of a peg. Frame 25 on a 24-frame peg
    // therefore passes it, and has to be refused after OK is pressed.
    const auto* validator = qobject_cast<const QDoubleValidator*>(dialog.FrameField()->validator());
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(validator->bottom(), 1);
    EXPECT_EQ(validator->top(), 10000000);
    EXPECT_EQ(validator->decimals(), 2);
    EXPECT_EQ(AddControlPointDlg(nullptr, 12.5).FrameField()->text(), "12.5");
}

TEST(SplineForms, PasteSpecialDialogForm)
{
    // The choices are remembered by the class and not by one dialog, so an earlier test in the
    // same process could change the initial check marks read at the end of this one.
    CPasteSpecialDlg::ResetRememberedChoices();
    CPasteSpecialDlg dialog(nullptr);
    ASSERT_NE(dialog.GetDialog(), nullptr);
    std::vector<Control> controls = {{"m_OKCancelButtons", "UI_OKCancelButtons"}};
    // Pairs each check box with the key of its help text. The names are used twice, first to prove
    // that the boxes exist and then to read their texts.
    const std::pair<const char*, const char*> help[] = {
        {"m_chMotionEW", "IDS_WHATSTHIS_PASTESPECIAL_EW"},
        {"m_chMotionNS", "IDS_WHATSTHIS_PASTESPECIAL_NS"},
        {"m_chMotionFB", "IDS_WHATSTHIS_PASTESPECIAL_FB"},
        {"m_chMotionTension", "IDS_WHATSTHIS_PASTESPECIAL_TENSION"},
        {"m_chMotionContinuity", "IDS_WHATSTHIS_PASTESPECIAL_CONTINUITY"},
        {"m_chMotionBias", "IDS_WHATSTHIS_PASTESPECIAL_BIAS"},
        {"m_chRotationAngle", "IDS_WHATSTHIS_PASTESPECIAL_ANGLE"},
        {"m_chRotationPivot", "IDS_WHATSTHIS_PASTESPECIAL_ROTATIONPIVOT"},
        {"m_chScaleNS", "IDS_WHATSTHIS_PASTESPECIAL_SCALENS"},
        {"m_chScaleEW", "IDS_WHATSTHIS_PASTESPECIAL_SCALEEW"},
        {"m_chScalePivot", "IDS_WHATSTHIS_PASTESPECIAL_SCALEPIVOT"}};
    // Only the pointer is stored, which is fine as the names are string literals.
    for (const auto& [name, key] : help)
        controls.push_back({name, "QCheckBox"});
    ExpectControls(dialog.GetDialog(), controls);
    for (const auto& [name, key] : help) {
        const QString text = dialog.Box(name)->whatsThis();
        // Both checks are needed: a missing help text could show as nothing or as the bare key,
        // and neither may reach the user.
        EXPECT_FALSE(text.isEmpty()) << name;
        EXPECT_NE(text, QString::fromLatin1(key)) << name << ": the key's text, not the key";
    }
    // A run's first dialog, before it knows the point.
    EXPECT_TRUE(dialog.Box("m_chMotionEW")->isChecked());
    // Not all boxes start checked: motion in EW does and bias does not. Both rely on the reset at
    // the top of this test.
    EXPECT_FALSE(dialog.Box("m_chMotionBias")->isChecked());
    EXPECT_TRUE(dialog.IsDataValid());
}

} // namespace
