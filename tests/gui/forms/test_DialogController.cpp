// Form loading and the dialog controller: forms written into a temporary
// resource folder, registered classes, help keys, and modal runs answered
// through the dialog's own buttons and the close shortcut.

#include "core/settings/UT_MessageHandler.h"
#include "core/strings/UT_StringTables.h"
#include "gui/GuiTestSupport.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/commands/GUT_Validators.h"
#include "gui/forms/UI_ColorLabel.h"
#include "gui/forms/UI_DialogController.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/kit/DUV_BuilderFactory.h"
#include "gui/kit/DUV_InterativeAnimatedElement.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "gui/widgets/UI_OKCancelButtons.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// Exercises form loading from XML text to live widgets to dialog results. Widget, Prop and Form
// compose .ui text, Put writes it below a temporary resource folder, and LoadDialog or the
// factory's load turns it into widgets that the tests look up by object name. The Forms fixture
// installs a recording message handler and an accelerator registry as shared instances and
// withdraws them after each test. Modal runs are answered from a timer, because the test itself
// waits inside Exec. The closing tests cover the factory's effect on plug-in folders and the order
// in which a controller and its dialog go.
void Put(const TempResources& res, const QString& rel, const QString& text)
{
    QDir().mkpath(QFileInfo(res.Path(rel)).absolutePath());
    QFile f(res.Path(rel));
    // A failed ASSERT returns from this helper alone; the calling test runs on and meets the
    // absent file at its own checks.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// The arguments go into the XML unescaped, so callers must pass text that is already valid there.
QString Widget(const QString& cls, const QString& name, const QString& inner = QString())
{
    return "<widget class=\"" + cls + "\" name=\"" + name + "\">" + inner + "</widget>";
}

// With stdset false the property carries stdset="0", the form format's mark for a dynamic
// property; the kit elements' action and overrideText are written that way.
QString Prop(const char* name, const QString& value, bool stdset = true)
{
    return QString("<property name=\"%1\"%2><string>%3</string></property>")
        .arg(name, stdset ? "" : " stdset=\"0\"", value);
}

// A form whose root is cls with the children inside a vertical layout.
QString Form(const QString& children, const QString& cls = "QDialog")
{
    return "<?xml version=\"1.0\"?><ui version=\"4.0\"><class>F</class>" +
           Widget(cls, "root",
                  "<layout class=\"QVBoxLayout\" name=\"lay\">" +
                      [&] {
                          QString items;
                          QString rest = children;
                          // Each child widget becomes one layout item.
                          int depth = 0, start = 0;
                          for (int i = 0; i < rest.size(); ++i) {
                              // At depth 0 the comma expression records where the outer widget
                              // starts and then yields 1; nested widgets just raise the depth. The
                              // closing tag does not match here, because its second character is a
                              // slash.
                              if (rest.mid(i, 7) == "<widget")
                                  depth += (depth == 0 ? (start = i, 1) : 1);
                              else if (rest.mid(i, 9) == "</widget>" && --depth == 0)
                                  items += "<item>" + rest.mid(start, i + 9 - start) + "</item>";
                          }
                          return items;
                      }() +
                      "</layout>") +
           "</ui>";
}

// Keeps the name it was given but does not call setObjectName, so finding it as "edit" relies on
// the loading step to name it. There is no Q_OBJECT here or in RegisteredSpinBox, so their
// metaObject reports the Qt base class and tests must use dynamic_cast.
class RegisteredLineEdit : public QLineEdit {
public:
    RegisteredLineEdit(QWidget* parent, const QString& name) : QLineEdit(parent), given(name) {}
    QString given;
};
class RegisteredSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
};

class Forms : public ::testing::Test {
protected:
    void SetUp() override
    {
        UT_SetMessageHandler(&messages);
        UI_Accelerators::SetInstance(&reg);
    }
    void TearDown() override
    {
        // The handler and the registry are members of this fixture, so the shared pointers have to
        // be cleared before the fixture is destroyed.
        UT_SetMessageHandler(nullptr);
        UI_Accelerators::SetInstance(nullptr);
        UT_StringTables::Instance().Reset();
    }
    TempResources res;
    UT_RecordingMessageHandler messages;
    UI_Accelerators reg;
    // Parent of the actions that tests create. Being declared last it is destroyed first, so the
    // actions go before the registry that lists them.
    QObject owner;
};

// Counts the calls and then forwards to the base class, so that the result and the visibility
// still change as they do in a plain controller.
class CountingController : public UI_DialogController {
public:
    int accepts = 0, rejects = 0;
    void Accept() override
    {
        ++accepts;
        UI_DialogController::Accept();
    }
    void Reject() override
    {
        ++rejects;
        UI_DialogController::Reject();
    }
};

} // namespace

TEST_F(Forms, MissingBadOrNonDialogFormIsReportedAndThrows)
{
    Put(res, "forms/Broken.ui", "<ui><widget");
    Put(res, "forms/Plain.ui", Form(Widget("QLabel", "l"), "QWidget"));
    // This is a well-formed dialog form outside the forms folder, so the load through
    // "forms/../Styles" can fail on its path alone and not on its content.
    Put(res, "Styles/Skin.ui", Form(Widget("QLabel", "l")));
    for (const char* form : {"forms/Missing.ui", "forms/Broken.ui", "forms/Plain.ui", "forms/../Styles/Skin.ui"}) {
        UI_DialogController c;
        // The handler is shared by the four cases; without clearing it the count of exactly one
        // message would hold for the first case only.
        messages.records.clear();
        try {
            c.LoadDialog(form, nullptr, false);
            ADD_FAILURE() << form;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(form), std::string::npos) << e.what();
        }
        // A failed load has to report once as well as throw, and both texts must contain the form
        // name as the caller wrote it.
        ASSERT_EQ(messages.records.size(), 1u) << form;
        EXPECT_EQ(messages.records[0].type, UT_MessageHandler::kError);
        EXPECT_NE(messages.records[0].text.utf8().find(form), std::string::npos);
        EXPECT_EQ(c.GetDialog(), nullptr);
    }
}

TEST_F(Forms, WindowFlagsAndASecondLoadReplacesTheFirst)
{
    Put(res, "forms/A.ui", Form(Widget("QLabel", "a")));
    Put(res, "forms/B.ui", Form(Widget("QLabel", "b")));
    UI_DialogController c;
    EXPECT_EQ(c.Result(), 0);
    c.LoadDialog("forms/A.ui", nullptr, false);
    // QPointer turns null when the dialog is deleted, which lets the test tell a pending deletion
    // from a finished one.
    QPointer<QDialog> first = c.GetDialog();
    ASSERT_NE(first, nullptr);
    // The comparison is exact, so an extra flag such as a close button hint would fail it as
    // surely as a missing one.
    EXPECT_EQ(first->windowFlags(),
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint);
    c.LoadDialog("forms/B.ui", nullptr, false);
    EXPECT_NE(c.GetDialog(), first.data());
    EXPECT_NE(c.GetDialog()->findChild<QWidget*>("b"), nullptr);
    EXPECT_FALSE(first.isNull()); // deleted later, not at once
    // No event loop runs in this test, so the deferred deletions must be delivered by hand before
    // the pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

TEST_F(Forms, OKCancelButtonsReachAcceptAndReject)
{
    Put(res, "forms/OK.ui", Form(Widget("UI_OKCancelButtons", "okCancel") + Widget("QLabel", "other")));
    CountingController c;
    c.LoadDialog("forms/OK.ui", nullptr, false);
    // An empty name, a widget of another class and a name that is not in the form each give null,
    // and the sum below shows that none of them triggered a slot.
    EXPECT_EQ(c.InstallOKCancelButtons(UT_String("")), nullptr);
    EXPECT_EQ(c.InstallOKCancelButtons(UT_String("other")), nullptr);
    EXPECT_EQ(c.InstallOKCancelButtons(UT_String("nothing")), nullptr);
    EXPECT_EQ(c.accepts + c.rejects, 0);
    UI_OKCancelButtons* b = c.InstallOKCancelButtons(UT_String("okCancel"));
    ASSERT_NE(b, nullptr);
    c.Show();
    b->getOKButton()->click();
    EXPECT_EQ(c.accepts, 1);
    EXPECT_EQ(c.Result(), 1);
    EXPECT_FALSE(c.IsVisible());
    // The dialog is already hidden by the accept, yet its Cancel button still reaches Reject, and
    // the result goes back from 1 to 0.
    b->getCancelButton()->click();
    EXPECT_EQ(c.rejects, 1);
    EXPECT_EQ(c.Result(), 0);
}

TEST_F(Forms, HelpKeysBecomeHelpTexts)
{
    Put(res, "UI_HelpStrings.strings", "\"tip.name\" = \"The name\";\n\"what.name\" = \"Long help\";\n");
    // The tables are shared by the process, so they are reset once the strings file has been
    // written and before the form asks for its keys.
    UT_StringTables::Instance().Reset();
    Put(res, "forms/Tips.ui",
        Form(Widget("QLineEdit", "named", Prop("toolTip", "tip.name") + Prop("whatsThis", "what.name")) +
             Widget("QLabel", "nokey", Prop("toolTip", "no.such.key")) + Widget("QLabel", "bare")));
    UI_DialogController c;
    // The last argument asks for keys to be replaced by help texts; the second controller below
    // loads the same form with false and keeps "tip.name".
    c.LoadDialog("forms/Tips.ui", nullptr, true);
    QDialog* d = c.GetDialog();
    EXPECT_EQ(d->findChild<QWidget*>("named")->toolTip(), "The name");
    EXPECT_EQ(d->findChild<QWidget*>("named")->whatsThis(), "Long help");
    // A key without an entry stays as the tooltip text instead of becoming empty.
    EXPECT_EQ(d->findChild<QWidget*>("nokey")->toolTip(), "no.such.key");
    EXPECT_TRUE(d->findChild<QWidget*>("bare")->toolTip().isEmpty());

    UI_DialogController raw;
    raw.LoadDialog("forms/Tips.ui", nullptr, false);
    EXPECT_EQ(raw.GetDialog()->findChild<QWidget*>("named")->toolTip(), "tip.name");
}

TEST_F(Forms, ClassesBuiltByNameAndRegistrations)
{
    const QString form = Form(Widget("QLineEdit", "edit") + Widget("QSpinBox", "spin") +
                              Widget("GUT_SpinBox", "gspin") + Widget("UI_ColorLabel", "colour") +
                              Widget("Q3ButtonGroup", "bg") + Widget("Q3GroupBox", "gb") +
                              Widget("Q3Frame", "fr") + Widget("Q3TextEdit", "te") + Widget("Q3ListBox", "lb") +
                              Widget("Q3WidgetStack", "ws") + Widget("NoSuchClass", "x"));
    Put(res, "forms/All.ui", form);

    // Loads without a parent, so the caller owns the returned root and puts it into a unique_ptr.
    auto loadForm = [&](UI_WidgetFactory& f) {
        QFile file(res.Path("forms/All.ui"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return f.load(&file, nullptr);
    };
    {
        UI_WidgetFactory plain;
        std::unique_ptr<QWidget> root(loadForm(plain));
        ASSERT_NE(root, nullptr);
        // One unknown class is recorded by name and does not stop the rest of the form from being
        // built.
        EXPECT_EQ(plain.UnknownClasses(), QStringList({"NoSuchClass"}));
        // Without a registration the plain Qt class names already produce the GUT_ widgets; the
        // registrations below must take precedence over that mapping.
        EXPECT_EQ(root->findChild<QWidget*>("edit")->metaObject()->className(), QString("GUT_LineEdit"));
        EXPECT_EQ(root->findChild<QWidget*>("spin")->metaObject()->className(), QString("GUT_SpinBox"));
        EXPECT_EQ(root->findChild<QWidget*>("gspin")->metaObject()->className(), QString("GUT_SpinBox"));
    }

    QString seenName;
    UI_WidgetFactory::RegisterClass("QLineEdit", [](QWidget* p, const QString& n) {
        return new RegisteredLineEdit(p, n);
    });
    // This creator captures the local seenName by reference, so it must be unregistered before the
    // test ends.
    UI_WidgetFactory::RegisterClass("QSpinBox", [&](QWidget* p, const QString& n) {
        seenName = n;
        auto* s = new RegisteredSpinBox(p);
        s->setObjectName(n);
        return s;
    });
    UI_WidgetFactory::RegisterClass("GUT_SpinBox", [](QWidget* p, const QString&) { return new RegisteredSpinBox(p); });
    UI_WidgetFactory factory;
    std::unique_ptr<QWidget> root(loadForm(factory));
    // An empty creator removes the registration. It is done before the next ASSERT, because an
    // early return would otherwise leave the creators in the static registry for later tests.
    UI_WidgetFactory::RegisterClass("QLineEdit", {});
    UI_WidgetFactory::RegisterClass("QSpinBox", {});
    UI_WidgetFactory::RegisterClass("GUT_SpinBox", {});
    EXPECT_FALSE(UI_WidgetFactory::IsRegistered("QSpinBox"));
    ASSERT_NE(root, nullptr);

    EXPECT_EQ(factory.UnknownClasses(), QStringList({"NoSuchClass"}));
    auto* edit = dynamic_cast<RegisteredLineEdit*>(root->findChild<QWidget*>("edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->given, "edit");
    EXPECT_EQ(seenName, "spin");
    EXPECT_NE(dynamic_cast<RegisteredSpinBox*>(root->findChild<QWidget*>("spin")), nullptr);
    EXPECT_NE(dynamic_cast<RegisteredSpinBox*>(root->findChild<QWidget*>("gspin")), nullptr);
    EXPECT_NE(qobject_cast<UI_ColorLabel*>(root->findChild<QWidget*>("colour")), nullptr);
    auto* bg = qobject_cast<QGroupBox*>(root->findChild<QWidget*>("bg"));
    ASSERT_NE(bg, nullptr);
    // The old button group class becomes a group box with a QButtonGroup inside it, so both parts
    // are checked.
    EXPECT_NE(bg->findChild<QButtonGroup*>(), nullptr);
    EXPECT_NE(qobject_cast<QGroupBox*>(root->findChild<QWidget*>("gb")), nullptr);
    EXPECT_EQ(root->findChild<QWidget*>("fr")->metaObject()->className(), QString("QFrame"));
    EXPECT_NE(qobject_cast<QTextEdit*>(root->findChild<QWidget*>("te")), nullptr);
    EXPECT_NE(qobject_cast<QListWidget*>(root->findChild<QWidget*>("lb")), nullptr);
    EXPECT_NE(qobject_cast<QStackedWidget*>(root->findChild<QWidget*>("ws")), nullptr);
}

namespace {
// OnGrid is the slot the command connects to, while OnUpdateGrid is what the validation pass is
// expected to call; counting it shows whether the action is being validated.
class GridTarget : public QObject {
    Q_OBJECT
public:
    int updates = 0;
public slots:
    void OnGrid() {}
    void OnUpdateGrid(GUT_CmdUI*) { ++updates; }
};
} // namespace

TEST_F(Forms, KitElementsPolishedAndTheirActionsValidatedWhileTheyLive)
{
    GridTarget target;
    target.setObjectName("gridTarget");
    GUT_ActionTargetList::GetInstance()->RegisterTarget(&target);
    auto* grid = new GUT_Action(QString("Grid"), QKeySequence(), &owner, "Grid");
    // The leading "1" is the prefix that Qt's SLOT macro puts before a signature, written out here
    // by hand.
    grid->Connect(GUT_ActionTarget("gridTarget"), "1OnGrid()");
    reg.Add("Grid", UI_Accelerators::Global, "View", "", grid);
    // A plain QAction that is put into the builder's map but never added to the accelerator
    // registry, so the form also names an action that has no GUT_Action behind it.
    QAction stray("stray");
    auto actions = reg.GetSimpleActionMap();
    DUV_BuilderFactory::ActionMap map;
    for (const auto& [id, a] : actions)
        map.insert(id, a);
    map.insert("Stray", &stray);
    // The actions and the builders must be in place before the form is loaded, because the
    // elements look up their action while they are polished during the load.
    DUV_BuilderFactory::setActions(map);
    DUV_BuilderFactory::registerBuilders();

    Put(res, "forms/Kit.ui",
        Form(Widget("DUV_InterativeAnimatedElement", "anim", Prop("action", "Grid", false) + Prop("overrideText", "Grid", false)) +
             Widget("DUV_InterativeAnimatedElement", "stray", Prop("action", "Stray", false) + Prop("overrideText", "Stray", false))));
    QFile file(res.Path("forms/Kit.ui"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    UI_WidgetFactory factory;
    std::unique_ptr<QWidget> root(factory.load(&file, nullptr));
    ASSERT_NE(root, nullptr);
    auto* anim = root->findChild<DUV_InterativeAnimatedElement*>("anim");
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->defaultAction(), grid->GetQAction()); // polished
    DUV_BuilderFactory::UsedActionMap left;
    // The map of used actions must come back empty, which shows that the load has already taken
    // over what the polishing recorded.
    DUV_BuilderFactory::getActionUsed(left);
    EXPECT_TRUE(left.isEmpty());

    GUT_IdleTimeValidator::GetInstance()->OnValidate();
    EXPECT_EQ(target.updates, 1);
    // Deleting a child removes it from its parent, so root will not delete it again. With this
    // element gone the second validation pass must leave the count at 1.
    delete anim;
    GUT_IdleTimeValidator::GetInstance()->OnValidate();
    EXPECT_EQ(target.updates, 1);
    // The map holds pointers to the local stray action and to actions owned by the fixture, so it
    // is emptied before they go.
    DUV_BuilderFactory::setActions({});
}

// Modal runs: the dialog ended by its own button, the close shortcut, or
// the controller's slots.
using WindowForms = Forms;

TEST_F(WindowForms, ExecMapsTheWayTheDialogEnded)
{
    auto* close = new GUT_Action(QString("Close"), QKeySequence("Ctrl+W"), &owner, "CloseActiveWindow");
    reg.Add("CloseActiveWindow", UI_Accelerators::Global, "Window", "", close);
    Put(res, "forms/Run.ui", Form(Widget("QPushButton", "ok", Prop("text", "OK")) + Widget("QLineEdit", "edit")));

    enum How { OwnAccept, CloseShortcut, ControllerReject, ControllerAccept };
    struct Case {
        How how;
        // Each case names the value Exec must return and how often each override runs: an accept
        // gives 1 with one Accept, a reject gives 0 with one Reject.
        int result, accepts, rejects;
    } cases[] = {
        {OwnAccept, 1, 1, 0},
        {CloseShortcut, 0, 0, 1},
        {ControllerReject, 0, 0, 1},
        {ControllerAccept, 1, 1, 0},
    };
    for (const Case& c : cases) {
        CountingController ctl;
        ctl.LoadDialog("forms/Run.ui", nullptr, false);
        QDialog* d = ctl.GetDialog();
        // The button ends the dialog through QDialog's own slot, not through the controller, yet
        // the table still expects the controller's Accept to run once.
        QObject::connect(d->findChild<QPushButton*>("ok"), &QPushButton::clicked, d, &QDialog::accept);
        bool done = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Waits until the dialog is the active window, since the shortcut depends on it, and
            // ignores the ticks that follow the answer.
            if (done || !d->isActiveWindow())
                return;
            // Set before the dialog is ended, so that a later tick cannot answer a second time.
            done = true;
            switch (c.how) {
            case OwnAccept:
                QTest::mouseClick(d->findChild<QPushButton*>("ok"), Qt::LeftButton);
                break;
            case CloseShortcut:
                // The key goes to the line edit, so the shortcut has to work while a text field is
                // the target of the typing.
                QTest::keyClick(d->findChild<QLineEdit*>("edit"), Qt::Key_W, Qt::ControlModifier);
                break;
            case ControllerReject:
                ctl.Reject();
                break;
            case ControllerAccept:
                ctl.Accept();
                break;
            }
        });
        poll.start(20);
        // If the window never becomes active this ends Exec after five seconds, and the check of
        // done then reports the case. The dialog is the context object, so the timer does not fire
        // for a dialog that is already deleted.
        QTimer::singleShot(5000, d, &QDialog::reject); // never hangs
        EXPECT_EQ(ctl.Exec(), c.result) << int(c.how);
        EXPECT_TRUE(done) << int(c.how);
        EXPECT_EQ(ctl.accepts, c.accepts) << int(c.how);
        EXPECT_EQ(ctl.rejects, c.rejects) << int(c.how);
    }
}

#include "test_DialogController.moc"

namespace {

// Whether a Qt Designer plug-in (they sit in the plug-ins' "designer"
// folder) is mapped into this process.
bool DesignerPluginLoaded()
{
    QFile maps("/proc/self/maps");
    // When the map cannot be read the answer is true, so the test fails visibly instead of passing
    // without having looked.
    if (!maps.open(QIODevice::ReadOnly))
        return true;
    return maps.readAll().contains("/designer/");
}

TEST(FormLoader, LoadsNoDesignerPluginAndKeepsThePluginFolders)
{
    const QStringList paths = QCoreApplication::libraryPaths();
    {
        UI_WidgetFactory factory;
        // A second factory lives at the same time as the first, so the folder list must come back
        // unchanged after overlapping lifetimes as well as after a single one.
        UI_WidgetFactory nested;
        QWidget* built = factory.createWidget("QPushButton", nullptr, "button");
        ASSERT_NE(built, nullptr);
        delete built;
    }
    EXPECT_FALSE(DesignerPluginLoaded());
    EXPECT_EQ(QCoreApplication::libraryPaths(), paths);
}

// A controller whose field tells it when editing ends, as the export
// dialogs' path fields do; its destructor notes when its own part is gone.
struct ControllerLog {
    // The log lives outside the controller, so it can be written during the controller's
    // destruction and read after it.
    bool gone = false;
    bool calledWhenGone = false;
};

class FieldController : public UI_DialogController {
public:
    explicit FieldController(ControllerLog* log) : m_log(log)
    {
        auto* dialog = new QDialog;
        auto* field = new QLineEdit(dialog);
        field->setObjectName(QStringLiteral("field"));
        SetDialog(dialog);
        // The lambda captures the log pointer and not the controller, so it can be run late
        // without touching destroyed members. The connection's context is this, which Qt drops
        // only when the QObject base is destroyed; that is later than the body of the base
        // controller's destructor, so the disconnection has to happen earlier for the test to
        // pass.
        connect(field, &QLineEdit::editingFinished, this, [log] {
            if (log->gone)
                log->calledWhenGone = true;
        });
    }
    // A derived destructor runs before its base, so gone is already true while the base class
    // takes the dialog down.
    ~FieldController() override { m_log->gone = true; }

private:
    ControllerLog* m_log;
};

TEST(WindowDialogController, AFieldLosingTheFocusAsTheDialogGoesCallsNothingOfTheGoneController)
{
    ControllerLog log;
    auto controller = std::make_unique<FieldController>(&log);
    QDialog* dialog = controller->GetDialog();
    dialog->show();
    dialog->activateWindow();
    // The field can hold the keyboard focus only in an active window, and without the focus there
    // would be none to lose when the dialog goes.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 20000));
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("field"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 20000));
    // Typing leaves an edit pending, so that losing the focus has something to finish.
    QTest::keyClicks(field, "walk");
    // Hiding the dialog as it is deleted takes the focus from the field.
    controller.reset();
    EXPECT_TRUE(log.gone);
    EXPECT_FALSE(log.calledWhenGone);
}

} // namespace
