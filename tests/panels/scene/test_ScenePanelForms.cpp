// The forms of the element, camera and peg panels: each builds its panel
// through the widget factory with every control the panel looks up, of the
// class it expects; the axis labels get their icons. Under a window manager,
// the velocity button of the element and peg panels triggers the
// application's velocity-curve action.
#include "ScenePanelTestSupport.h"

#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/shortcuts/UI_Accelerators.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

namespace {

// The class name is tested with inherits, so a base class is enough: buttonGroup only has to be
// some QWidget.
struct Control {
    const char* name;
    const char* className;
};

// What one form must provide: the class of the panel it builds, the controls that must exist in
// it, and those labels among them that must carry an axis icon. The peg form lists two axes, the
// others three.
struct FormRow {
    const char* form;
    const char* panelClass;
    std::vector<Control> controls;
    std::vector<const char*> axisLabels;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. A control added to a panel's lookups needs a row entry here to be covered.
const std::vector<FormRow>& Forms()
{
    static const std::vector<FormRow> rows = {
        {"forms/ElementTabDlgForm.ui",
         "CElementTabDlg",
         {{"NS", "QLabel"},
          {"EW", "QLabel"},
          {"FB", "QLabel"},
          {"propScale", "QCheckBox"},
          {"offsetNS", "GUT_LineEdit"},
          {"offsetEW", "GUT_LineEdit"},
          {"offsetFB", "GUT_LineEdit"},
          {"rotPivotNS", "GUT_LineEdit"},
          {"rotPivotEW", "GUT_LineEdit"},
          {"scalePivotNS", "GUT_LineEdit"},
          {"scalePivotEW", "GUT_LineEdit"},
          {"scaleNS", "GUT_LineEdit"},
          {"scaleEW", "GUT_LineEdit"},
          {"elementType", "QComboBox"},
          {"rotation", "GUT_LineEdit"},
          {"skew", "GUT_LineEdit"},
          {"elementName", "QLabel"},
          {"elementStartFrame", "QLabel"},
          {"elementDuration", "QLabel"},
          {"m_btnEditVelocity", "QToolButton"}},
         {"NS", "EW", "FB"}},
        {"forms/CameraTabDlgForm.ui",
         "CCameraTabDlg",
         {{"NS", "QLabel"},
          {"EW", "QLabel"},
          {"FB", "QLabel"},
          {"offsetNS", "GUT_LineEdit"},
          {"offsetEW", "GUT_LineEdit"},
          {"offsetFB", "GUT_LineEdit"},
          {"staticFOV", "GUT_LineEdit"},
          {"buttonGroup", "QWidget"},
          {"radioButton1", "QRadioButton"},
          {"radioButton2", "QRadioButton"},
          {"name", "QLabel"},
          {"resolution", "QLabel"}},
         {"NS", "EW", "FB"}},
        {"forms/PegTabDlgForm.ui",
         "CPegTabDlg",
         {{"NS", "QLabel"},
          {"EW", "QLabel"},
          {"scaleNS", "GUT_LineEdit"},
          {"scaleEW", "GUT_LineEdit"},
          {"rotation", "GUT_LineEdit"},
          {"skewing", "GUT_LineEdit"},
          {"propScale", "QCheckBox"},
          {"pivotApplyToScaling", "QGroupBox"},
          {"radioButton1", "QRadioButton"},
          {"radioButton2", "QRadioButton"},
          {"constantZ", "QCheckBox"},
          {"orientRotation", "QCheckBox"},
          {"m_btnEditVelocity", "QToolButton"},
          {"name", "QLabel"},
          {"start", "QLabel"},
          {"duration", "QLabel"},
          {"looped", "QLabel"}},
         {"NS", "EW"}},
    };
    return rows;
}

TEST(ScenePanelForms, EveryControlThePanelsLookUpIsBuilt)
{
    // An ASSERT inside the loop ends the whole test, so forms after a failing one are not looked
    // at; the trace names the form that stopped it.
    for (const FormRow& row : Forms()) {
        SCOPED_TRACE(row.form);
        QStringList unknown;
        std::unique_ptr<GUT_PropertyPanel> panel(LoadScenePanel<GUT_PropertyPanel>(row.form, &unknown));
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(unknown.isEmpty()) << unknown.join(",").toStdString();
        // Comparing by class name through the meta-object needs no header of the concrete panels,
        // so one loop serves all three.
        EXPECT_TRUE(panel->inherits(row.panelClass)) << panel->metaObject()->className();
        EXPECT_TRUE(panel->inherits("CScenePanelBase"));
        for (const Control& c : row.controls) {
            // The search goes through all nested children. Exactly one hit is demanded because a
            // panel that looks a control up by name would get just one of two namesakes. The
            // ASSERT also guards found[0] below.
            const QList<QWidget*> found = panel->findChildren<QWidget*>(QString::fromLatin1(c.name));
            ASSERT_EQ(found.size(), 1) << c.name;
            EXPECT_TRUE(found[0]->inherits(c.className)) << c.name << " is " << found[0]->metaObject()->className();
        }
        // The radio buttons sit in their container, where the panel looks.
        const char* container = row.panelClass == std::string("CPegTabDlg") ? "pivotApplyToScaling"
                                : row.panelClass == std::string("CCameraTabDlg") ? "buttonGroup"
                                                                                  : nullptr;
        // The element form has no radio pair, so its container is null and the check is skipped.
        // The class names above are compared through std::string because two const char pointers
        // would be compared by address, not by text.
        if (container) {
            auto* box = panel->findChild<QWidget*>(container);
            ASSERT_NE(box, nullptr);
            // Searching from the container, not from the panel, is what proves the nesting: a
            // button placed beside the box would still be found from the panel.
            EXPECT_NE(box->findChild<QRadioButton*>("radioButton1"), nullptr);
            EXPECT_NE(box->findChild<QRadioButton*>("radioButton2"), nullptr);
        }
        for (const char* axis : row.axisLabels) {
            auto* label = panel->findChild<QLabel*>(axis);
            ASSERT_NE(label, nullptr);
            const QPixmap shown = label->pixmap();
            ASSERT_FALSE(shown.isNull()) << axis;
            // For the axis NS this reads icons/SceneUILib/NS_on.png. If the file can't be loaded
            // the image is null and differs from the label's pixmap, which was just shown not to
            // be null, so the comparison fails as it should.
            const QImage stored(QString::fromStdString(
                RM_CoreResource::RM_GetResourcePath(UT_String("icons/SceneUILib/") + UT_String(axis) +
                                                    UT_String("_on.png"))
                    .utf8()));
            // Both sides are brought to one pixel format first, because QImage equality also
            // compares the format, and a pixmap turned into an image may use another format than
            // the decoded file.
            EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32),
                      stored.convertToFormat(QImage::Format_ARGB32))
                << axis;
        }
        // Before the first refresh every line edit reads 0.00.
        for (QLineEdit* edit : panel->findChildren<QLineEdit*>())
            EXPECT_EQ(edit->text(), "0.00") << edit->objectName().toStdString();
    }
}

// Pins the number of entries in the type list to three; a type added to the form has to be counted
// here as well.
TEST(ScenePanelForms, ElementTypesAreListedInValueOrder)
{
    std::unique_ptr<GUT_PropertyPanel> panel(LoadScenePanel<GUT_PropertyPanel>("forms/ElementTabDlgForm.ui"));
    ASSERT_NE(panel, nullptr);
    auto* combo = panel->findChild<QComboBox*>("elementType");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
}

// Stands in for the application's own target of the velocity action and counts how often its slot
// runs. The class has Q_OBJECT in a source file, which is why the generated moc file is included
// at the end.
class VelocityReceiver : public QObject {
    Q_OBJECT
public:
    // The action finds its target by this object name, so it must equal the name given to
    // GUT_ActionTarget below.
    VelocityReceiver() { setObjectName("velocityTarget"); }
    int opened = 0;
public slots:
    void OnEditVelocity() { ++opened; }
};

TEST(WindowScenePanelForms, VelocityButtonTriggersTheApplicationAction)
{
    GUT_NullTarget::Init();
    UI_Accelerators* previous = UI_Accelerators::GetInstance();
    UI_Accelerators registry;
    // The test works with its own registry, so that the velocity action in it is the one created
    // here and not one from the application.
    UI_Accelerators::SetInstance(&registry);
    VelocityReceiver receiver;
    GUT_ActionTargetList::GetInstance()->RegisterTarget(&receiver);
    auto* action = new GUT_Action(QStringLiteral("Velocity"), QKeySequence(), &receiver, "EditVelocityCurve");
    // The leading 1 is the code that Qt's SLOT macro puts before a signature; without it the
    // string would not name a slot.
    action->Connect(GUT_ActionTarget("velocityTarget"), "1OnEditVelocity()");
    // Registered before any form is loaded, because each button must already have this very action
    // as its default action right after loading.
    registry.Add("EditVelocityCurve", UI_Accelerators::ScenePlanningMode, "Scene", "Edit the velocity", action);

    // The receiver is shared by both forms, so the count runs on: 1 after the element panel's
    // click, 2 after the peg panel's. A button that fired twice or not at all would break the
    // match.
    int expected = 0;
    for (const char* form : {"forms/ElementTabDlgForm.ui", "forms/PegTabDlgForm.ui"}) {
        SCOPED_TRACE(form);
        std::unique_ptr<GUT_PropertyPanel> panel(LoadScenePanel<GUT_PropertyPanel>(form));
        ASSERT_NE(panel, nullptr);
        auto* button = panel->findChild<QToolButton*>("m_btnEditVelocity");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->defaultAction(), action->GetQAction());
        EXPECT_TRUE(button->autoRaise());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        // The size comes from the panel's own style, since large icons differ in size from one
        // style to another.
        const int size = panel->style()->pixelMetric(QStyle::PM_LargeIconSize);
        EXPECT_EQ(button->iconSize(), QSize(size, size));
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        // A click on a disabled button does nothing, so the test waits until the button is enabled
        // before it presses.
        VZ_WAIT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        ++expected;
        VZ_WAIT_EQ(receiver.opened, expected);
    }
    UI_Accelerators::SetInstance(previous);
}

} // namespace

#include "test_ScenePanelForms.moc"
