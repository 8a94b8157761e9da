// Command routing without a display: update-slot naming, targets, invoking by
// name, validation of actions, the validators' arming rules, popup menus,
// toolbars, drop-down handlers, paste redirection and the exporter list.
#include "CommandTestSupport.h"
#include "GuiTestSupport.h"

#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_DropDownButtonHandler.h"
#include "gui/commands/GUT_ExporterList.h"
#include "gui/commands/GUT_PasteRedirector.h"
#include "gui/commands/GUT_PopupMenu.h"
#include "gui/commands/GUT_ToolBar.h"

#include <QCheckBox>
#include <QDialog>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimerEvent>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// ---- update-slot naming ----

struct NamingCase {
    const char* slot;
    const char* update;
};

// A prefix of On or Do in any mix of case counts when no lower-case letter follows it, and Update
// goes in behind it: OnFileClose gives OnUpdateFileClose, and on gives onUpdate. Otherwise the
// word goes in front, with a capital U if the name starts with a capital, and the name's first
// letter is raised: cut gives updateCut, Ab gives UpdateAb. The argument list is replaced by the
// record pointer, and an empty text stays empty.
TEST(CommandNaming, UpdateSlotNames)
{
    const NamingCase cases[] = {
        {"1OnFileClose()", "1OnUpdateFileClose(GUT_CmdUI*)"},
        {"1DoExport()", "1DoUpdateExport(GUT_CmdUI*)"},
        {"1done()", "1updateDone(GUT_CmdUI*)"},          // "do" then a lower-case letter
        {"1cut()", "1updateCut(GUT_CmdUI*)"},
        {"1ExportTemplate()", "1UpdateExportTemplate(GUT_CmdUI*)"},
        {"1oNX()", "1oNUpdateX(GUT_CmdUI*)"},            // any mix of case
        {"1onx()", "1updateOnx(GUT_CmdUI*)"},
        {"1dO_it()", "1dOUpdate_it(GUT_CmdUI*)"},
        {"1Ondo()", "1UpdateOndo(GUT_CmdUI*)"},           // "On" then a lower-case letter
        {"1x()", "1updateX(GUT_CmdUI*)"},                 // one letter
        {"1X()", "1UpdateX(GUT_CmdUI*)"},
        {"1on()", "1onUpdate(GUT_CmdUI*)"},               // two letters: On/Do rule
        {"1Do()", "1DoUpdate(GUT_CmdUI*)"},
        {"1ok()", "1updateOk(GUT_CmdUI*)"},
        {"1Ab()", "1UpdateAb(GUT_CmdUI*)"},
        {"1_hide()", "1update_hide(GUT_CmdUI*)"},         // not a letter: nothing to capitalise
        {"", ""},
    };
    for (const NamingCase& c : cases)
        EXPECT_EQ(GUT_NullTarget::GenerateUpdateSlotName(c.slot), c.update) << c.slot;
}

// The lookup compares characters, so callers have to write a signature as Qt's meta-object stores
// it. One extra space makes a slot count as absent. The leading 1 is the code that Qt's SLOT()
// puts in front; 2 marks a signal.
TEST(CommandNaming, SlotsMatchAsExactText)
{
    CommandReceiver r;
    EXPECT_TRUE(GUT_NullTarget::RespondsToSlot(&r, "1plain()"));
    EXPECT_TRUE(GUT_NullTarget::RespondsToSlot(&r, "1OnUpdateToggle(GUT_CmdUI*)"));
    EXPECT_TRUE(GUT_NullTarget::RespondsToSlot(&r, "1deleteLater()")); // base classes count
    EXPECT_FALSE(GUT_NullTarget::RespondsToSlot(&r, "plain()"));       // no code character
    EXPECT_FALSE(GUT_NullTarget::RespondsToSlot(&r, "2plain()"));
    EXPECT_FALSE(GUT_NullTarget::RespondsToSlot(&r, "1plain( )"));     // never normalised
    EXPECT_FALSE(GUT_NullTarget::RespondsToSlot(&r, "1OnUpdateToggle(GUT_CmdUI *)"));
    EXPECT_FALSE(GUT_NullTarget::RespondsToSlot(&r, "1missing()"));
    EXPECT_FALSE(GUT_NullTarget::RespondsToSlot(&r, nullptr));
    EXPECT_FALSE(GUT_NullTarget::RespondsToSlot(nullptr, "1plain()"));
}

// ---- invoking by name ----

TEST(CommandInvoke, RefusedCallsThrowWithTheMethodText)
{
    CommandReceiver r;
    GUT_NullTarget::PerformSlot(&r, "1plain()");
    EXPECT_EQ(r.performed, 1);

    auto message = [](auto&& call) {
        try {
            call();
        } catch (const std::invalid_argument& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    // The three refusals word the method differently: this one keeps the code character and drops
    // the arguments, the pointer form drops both, and the bool form drops the code and keeps
    // (int). The texts are compared whole, so a change of wording shows.
    EXPECT_EQ(message([&] { GUT_NullTarget::PerformSlot(&r, "1takesInt(int)"); }),
              "CommandReceiver::1takesInt slot not reconized");
    EXPECT_EQ(message([&] { GUT_NullTarget::PerformSlotWithArg(&r, "1plain(GUT_CmdUI*)", static_cast<void*>(nullptr)); }),
              "CommandReceiver::plain slot not reconized");
    EXPECT_EQ(message([&] { GUT_NullTarget::PerformSlotWithArg(&r, "1flag(int)", true); }),
              "CommandReceiver::flag(int) slot not reconized");
    EXPECT_EQ(r.performed, 1);

    int value = 0;
    // The argument travels as void* while the signature says int*; the slot is chosen by the
    // signature text, not by the C++ type of the argument.
    GUT_NullTarget::PerformSlotWithArg(&r, "1withPointer(int*)", static_cast<void*>(&value));
    EXPECT_EQ(r.performed, 2);
    // Null object or signature: nothing.
    GUT_NullTarget::PerformSlot(nullptr, "1plain()");
    GUT_NullTarget::PerformSlot(&r, nullptr);
    EXPECT_EQ(r.performed, 2);
}

// The refusal is caught inside the action: the trigger returns normally, a warning carries the
// text, and activated is not emitted. The expected warning has to be announced before the trigger.
TEST(CommandInvoke, NoExceptionLeavesAnActivation)
{
    CommandReceiver r("refuser");
    GUT_ActionTargetList::GetInstance()->RegisterTarget(&r);
    GUT_Action action(nullptr, "refused");
    action.Connect(GUT_ActionTarget("refuser"), "1takesInt(int)");
    QSignalSpy activated(&action, &GUT_Action::activated);
    QTest::ignoreMessage(QtWarningMsg, "activateAction: CommandReceiver::1takesInt slot not reconized");
    EXPECT_NO_THROW(action.GetQAction()->trigger());
    EXPECT_EQ(activated.count(), 0);
    EXPECT_EQ(r.performed, 0);
}

// ---- targets ----

TEST(CommandTargets, RegistrationReplacementAndQApp)
{
    GUT_ActionTargetList* list = GUT_ActionTargetList::GetInstance();
    GUT_ActionTarget app("qApp");
    ASSERT_TRUE(list->ResolveTarget(app));
    EXPECT_EQ(app.GetObject(), qApp);

    // A target without a name resolves although it has no object; the null object stands for the
    // chain walk.
    GUT_ActionTarget chain;
    EXPECT_TRUE(list->ResolveTarget(chain));
    EXPECT_EQ(chain.GetObject(), nullptr);

    // A failed lookup is not remembered: the same target resolves further down, once the name is
    // registered.
    GUT_ActionTarget early("replaced");
    EXPECT_FALSE(list->ResolveTarget(early));

    auto first = std::make_unique<CommandReceiver>("replaced");
    list->RegisterTarget(first.get());
    EXPECT_TRUE(list->IsRegistred(first.get()));
    ASSERT_TRUE(list->ResolveTarget(early));
    EXPECT_EQ(early.GetObject(), first.get());

    // A second registration under the name wins for new lookups. A target that has resolved before
    // keeps its cached object, so early and late now differ.
    CommandReceiver second("replaced");
    list->RegisterTarget(&second);
    GUT_ActionTarget late("replaced");
    ASSERT_TRUE(list->ResolveTarget(late));
    EXPECT_EQ(late.GetObject(), &second);
    EXPECT_EQ(early.GetObject(), first.get()) << "a cached target goes on using the first";

    // Copies are live targets too: destruction reaches them.
    GUT_ActionTarget copy(early);
    EXPECT_EQ(copy.GetObject(), first.get());

    // The first one is destroyed: its caches clear and the name goes, so the
    // second no longer resolves by name either.
    first.reset();
    EXPECT_EQ(early.GetObject(), nullptr);
    EXPECT_EQ(copy.GetObject(), nullptr);
    EXPECT_FALSE(list->ResolveTarget(early));
    GUT_ActionTarget fresh("replaced");
    EXPECT_FALSE(list->ResolveTarget(fresh));
    EXPECT_EQ(late.GetObject(), &second) << "caches of the survivor stay";
    // Being alive does not count as registered: second lost its place when the destruction of
    // first took the shared name away, and it has to register again.
    EXPECT_FALSE(list->IsRegistred(&second));

    list->RegisterTarget(&second);
    EXPECT_TRUE(list->ResolveTarget(fresh));
    EXPECT_EQ(fresh.GetObject(), &second);

    // Explicit unregistering clears every cache of it as well.
    list->UnregisterTarget(&second);
    EXPECT_EQ(fresh.GetObject(), nullptr);
    EXPECT_EQ(late.GetObject(), nullptr);
    list->RegisterTarget(nullptr); // ignored
}

TEST(CommandTargets, RenamedThenDestroyedLeavesNoEntry)
{
    GUT_ActionTargetList* list = GUT_ActionTargetList::GetInstance();
    auto object = std::make_unique<CommandReceiver>("oldName");
    list->RegisterTarget(object.get());
    // Renaming does not move the existing entry, so after the next call the object is listed under
    // both names. Its destruction has to remove both, since a leftover one would hand out a
    // dangling pointer.
    object->setObjectName("newName");
    list->RegisterTarget(object.get());
    GUT_ActionTarget byOld("oldName");
    ASSERT_TRUE(list->ResolveTarget(byOld));
    object.reset();
    EXPECT_EQ(byOld.GetObject(), nullptr);
    GUT_ActionTarget oldAgain("oldName"), newAgain("newName");
    EXPECT_FALSE(list->ResolveTarget(oldAgain)) << "no entry may point at the dead object";
    EXPECT_FALSE(list->ResolveTarget(newAgain));
}

TEST(CommandTargets, DestroyedTargetDisablesItsAction)
{
    auto target = std::make_unique<CommandReceiver>("doomed");
    GUT_ActionTargetList::GetInstance()->RegisterTarget(target.get());
    GUT_Action action(nullptr, "doomedAction");
    action.Connect(GUT_ActionTarget("doomed"), "1plain()");
    action.validateAction();
    EXPECT_TRUE(action.isEnabled());
    target.reset();
    action.validateAction();
    EXPECT_FALSE(action.isEnabled());
    action.GetQAction()->trigger(); // must not reach the dead object
    // Registering again under the name brings it back.
    CommandReceiver again("doomed");
    GUT_ActionTargetList::GetInstance()->RegisterTarget(&again);
    // The last validation left the action disabled, so it is enabled by hand. The target is looked
    // up again by name at the trigger, since the earlier cache was cleared.
    action.GetQAction()->setEnabled(true);
    action.GetQAction()->trigger();
    EXPECT_EQ(again.performed, 1);
}

// ---- the chain without focus ----

TEST(CommandChain, WithoutFocusOrDocumentOnlyTheApplication)
{
    // The active document and the focus are shared state: both have to be empty for the walk to
    // reach the application alone.
    GUT_NullTarget::SetActiveDocument(nullptr);
    ASSERT_EQ(GUT_NullTarget::GetFocusWidget(), nullptr);
    GUT_CmdUI record;
    GUT_NullTarget::ValidateAction(nullptr, "1closeAllWindows()", "1updateCloseAllWindows(GUT_CmdUI*)", record);
    EXPECT_TRUE(record.IsEnabled());

    // An existing document takes no part until it is made the active one, so the same request is
    // disabled here and enabled further down.
    RouteDocument document;
    GUT_CmdUI none;
    GUT_NullTarget::ValidateAction(nullptr, "1OnFileSave()", "1OnUpdateFileSave(GUT_CmdUI*)", none);
    EXPECT_FALSE(none.IsEnabled());

    RouteLog().clear();
    GUT_NullTarget::SetActiveDocument(&document);
    GUT_CmdUI save;
    GUT_NullTarget::ValidateAction(nullptr, "1OnFileSave()", "1OnUpdateFileSave(GUT_CmdUI*)", save);
    EXPECT_TRUE(save.IsEnabled());
    EXPECT_EQ(save.GetText(), "Save \"Doc\"");
    GUT_NullTarget::PerformAction(nullptr, "1OnFileSave()");
    EXPECT_EQ(RouteLog(), (std::vector<std::string>{"document.updateSave", "document.save"}));
    GUT_NullTarget::SetActiveDocument(nullptr);
}

TEST(CommandChain, ExplicitTargetIsTheWholeWalk)
{
    // The canvas is a child of the panel. With an explicit target the walk does not climb to the
    // parent, so the panel's paste() is not found, and the empty log shows that its update slot
    // was not asked either.
    RoutePanel panel;
    RouteCanvas canvas(&panel);
    RouteLog().clear();
    GUT_CmdUI record;
    // The panel has paste(); the explicit canvas and its view do not.
    GUT_NullTarget::ValidateAction(&canvas, "1paste()", "1updatePaste(GUT_CmdUI*)", record);
    EXPECT_FALSE(record.IsEnabled());
    EXPECT_TRUE(RouteLog().empty());
    // Its delegate is part of the walk.
    GUT_NullTarget::ValidateAction(&canvas, "1cut()", "1updateCut(GUT_CmdUI*)", record);
    EXPECT_TRUE(record.IsEnabled());
    EXPECT_EQ(RouteLog(), (std::vector<std::string>{"view.updateCut"}));
}

// ---- validation of actions ----

class ActionValidation : public ::testing::Test {
protected:
    // The target is registered before the action is used. The members are destroyed in reverse
    // order, the action before its receiver.
    void SetUp() override
    {
        receiver = std::make_unique<CommandReceiver>("validated");
        GUT_ActionTargetList::GetInstance()->RegisterTarget(receiver.get());
        action = std::make_unique<GUT_Action>(QString("Toggle"), QKeySequence(), nullptr, "toggle");
        action->Connect(GUT_ActionTarget("validated"), "1OnToggle()");
    }
    std::unique_ptr<CommandReceiver> receiver;
    std::unique_ptr<GUT_Action> action;
};

// Validation first enables the action when a target has the slot, then runs the update slot, which
// can switch it off again. With check set and enable untouched the result is enabled and checked;
// with enable false it is disabled.
TEST_F(ActionValidation, EnabledBeforeTheUpdateSlotRuns)
{
    receiver->check = true;
    action->validateAction();
    EXPECT_TRUE(action->isEnabled()) << "an update slot that only checks leaves the item enabled";
    EXPECT_TRUE(action->isOn());
    EXPECT_TRUE(action->isToggleAction()) << "becomes checkable when first checked";
    receiver->enable = false;
    action->validateAction();
    EXPECT_FALSE(action->isEnabled());

    // A slot nobody has: disabled, no update slot anywhere is called.
    GUT_Action lost(nullptr, "lost");
    lost.Connect(GUT_ActionTarget("validated"), "1OnMissing()");
    const int updates = receiver->updates;
    lost.validateAction();
    EXPECT_FALSE(lost.isEnabled());
    EXPECT_EQ(receiver->updates, updates);

    // No slot: nothing changes, nothing performed.
    GUT_Action empty(nullptr, "empty");
    empty.validateAction();
    EXPECT_TRUE(empty.isEnabled());
}

TEST_F(ActionValidation, UpdateTextLosesItsAmpersands)
{
    // Both the mnemonic mark and the doubled ampersand go: "&Hide && Seek" loses three characters,
    // and the two blanks round the pair remain side by side. Popup menu items keep theirs.
    receiver->text = "&Hide && Seek";
    action->validateAction();
    EXPECT_EQ(action->text(), "Hide  Seek");
    EXPECT_EQ(action->GetQAction()->text(), "Hide  Seek");
}

// The key is stored in the action and shown behind a tab in the item text, while QAction's own
// shortcut stays empty. If it were set, Qt would act on the key as well as the accelerator
// handler.
TEST_F(ActionValidation, ShortcutLabelsTheItemOnly)
{
    GUT_Action keyed(QString("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X), nullptr, "keyed");
    EXPECT_EQ(keyed.text(), "Cut");
    EXPECT_EQ(keyed.accel(), QKeySequence(Qt::CTRL | Qt::Key_X));
    EXPECT_TRUE(keyed.GetQAction()->shortcut().isEmpty()) << "the accelerator handler dispatches keys";
    EXPECT_TRUE(keyed.GetQAction()->text().startsWith("Cut\t"));
    keyed.setAccel(QKeySequence());
    EXPECT_EQ(keyed.GetQAction()->text(), "Cut");
}

TEST_F(ActionValidation, ModalDialogBlocksMenuChoicesButNotCheckBoxes)
{
    QWidget host;
    auto* box = new QCheckBox("Toggle", &host);
    action->addTo(box);
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_NE(QApplication::activeModalWidget(), nullptr);

    action->GetQAction()->trigger(); // a menu choice or its shortcut
    // A trigger that does not come from the check box is refused while the dialog is modal, and
    // the shared action stays disabled for the box too.
    EXPECT_EQ(receiver->performed, 0);
    EXPECT_FALSE(action->isEnabled()) << "left disabled until the next validation";
    EXPECT_FALSE(box->isEnabled());
    GUT_IdleTimeValidator::GetInstance()->OnValidate();
    EXPECT_TRUE(action->isEnabled()) << "a validation that no menu or key started";
    EXPECT_TRUE(box->isEnabled());

    // A click validates, performs, and the click's idle pass shows the
    // check the update slot gives afterwards.
    box->click();
    EXPECT_EQ(receiver->performed, 1);
    GUT_IdleTimeValidator::GetInstance()->OnValidate();
    // The receiver flips its check when performed, so one click ends checked and a second one
    // unchecked. The box takes over the new state in the pass just run.
    EXPECT_TRUE(box->isChecked()) << "shows the check the update slot gave";
    EXPECT_TRUE(box->isEnabled());
    box->click();
    EXPECT_EQ(receiver->performed, 2);
    GUT_IdleTimeValidator::GetInstance()->OnValidate();
    EXPECT_FALSE(box->isChecked());

    dialog.hide();
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    action->GetQAction()->trigger();
    EXPECT_EQ(receiver->performed, 3);
}

TEST_F(ActionValidation, DestroyedToolbarStopsIdleValidation)
{
    QMainWindow window;
    auto* first = new QToolBar(&window);
    auto* second = new QToolBar(&window);
    action->addTo(first);
    action->addTo(second);
    // One pass calls the update slot once although the action sits in two toolbars. Deleting the
    // first toolbar ends the idle connection as a whole, so the count stays at 1 with the second
    // toolbar still there. Adding the action again connects it anew, and the count becomes 2.
    GUT_IdleTimeValidator::GetInstance()->OnValidate();
    EXPECT_EQ(receiver->updates, 1) << "connected once for both toolbars";
    delete first;
    GUT_IdleTimeValidator::GetInstance()->OnValidate();
    EXPECT_EQ(receiver->updates, 1);
    action->addTo(second);
    GUT_IdleTimeValidator::GetInstance()->OnValidate();
    EXPECT_EQ(receiver->updates, 2);
}

TEST_F(ActionValidation, AddToResetsAndIgnoresOtherWidgets)
{
    receiver->enable = false;
    action->validateAction();
    ASSERT_FALSE(action->isEnabled());
    QWidget plain;
    // A widget of a kind the action does not attach to changes nothing, not even the enabled
    // state. Attaching to a tool button resets it to enabled although the receiver still says no;
    // the next validation decides again.
    action->addTo(&plain);
    EXPECT_FALSE(action->isEnabled()) << "nothing attached to a plain widget";
    QToolButton button;
    action->addTo(&button);
    EXPECT_TRUE(action->isEnabled());
    EXPECT_EQ(button.defaultAction(), action->GetQAction());
}

TEST(ActionIcons, KindOfIconFollowsTheCheckableFlag)
{
    TempResources res;
    res.PutImage("icons/tool.png", Qt::red);
    res.PutImage("icons/tool_off.png", Qt::blue);
    res.PutImage("icons/tool_on.png", Qt::green);
    auto centre = [](const QIcon& icon, QIcon::State state) {
        return icon.pixmap(QSize(8, 8), 1.0, QIcon::Normal, state).toImage().pixel(4, 4);
    };

    GUT_Action none(nullptr, "noIcon");
    none.SetIconName(UT_String(), UT_String("icons/tool_on.png"));
    EXPECT_TRUE(none.iconSet().isNull());
    EXPECT_EQ(none.GetIconNameToggle(), "icons/tool_on.png");

    GUT_Action plain(nullptr, "plainIcon");
    plain.SetIconName(UT_String("icons/tool.png"), UT_String());
    EXPECT_EQ(centre(plain.iconSet(), QIcon::Off), QColor(Qt::red).rgb());
    EXPECT_EQ(plain.GetIconName(), "icons/tool.png");

    // Checkable with one name: "_off" gives the unchecked state.
    GUT_Action one(nullptr, "oneName");
    // The flag is set before the names, so it is known when the icon is built. The role of the
    // first name depends on the second: alone it is the checked image, with tool_off.png as the
    // unchecked one; together with a second name it becomes the unchecked image and the second the
    // checked one.
    one.setToggleAction(true);
    one.SetIconName(UT_String("icons/tool.png"), UT_String());
    EXPECT_EQ(centre(one.iconSet(), QIcon::On), QColor(Qt::red).rgb());
    EXPECT_EQ(centre(one.iconSet(), QIcon::Off), QColor(Qt::blue).rgb());

    GUT_Action two(nullptr, "twoNames");
    two.setToggleAction(true);
    two.SetIconName(UT_String("icons/tool.png"), UT_String("icons/tool_on.png"));
    EXPECT_EQ(centre(two.iconSet(), QIcon::On), QColor(Qt::green).rgb());
    EXPECT_EQ(centre(two.iconSet(), QIcon::Off), QColor(Qt::red).rgb());
}

// ---- validators ----

class Validators : public ::testing::Test {
protected:
    // Works off a pass left pending by an earlier test, then puts in a clock the test can move.
    // Time starts at 0 and stands still unless a test sets now.
    void SetUp() override
    {
        SettleValidators();
        now = 0;
        GUT_IdleTimeValidator::GetInstance()->SetClock([this] { return now; });
    }
    // The clock captures this fixture, so it has to be taken out before the fixture is destroyed.
    void TearDown() override
    {
        SettleValidators();
        GUT_IdleTimeValidator::GetInstance()->SetClock(nullptr);
    }
    // sendEvent delivers at once and still goes through the application's event filters. The event
    // loop does not run, so an armed pass stays pending until it is settled.
    static void Send(QObject* to, QEvent* event) { QCoreApplication::sendEvent(to, event); }
    int64_t now = 0;
};

TEST_F(Validators, StalePassStopsBlockingAtTwoSeconds)
{
    GUT_IdleTimeValidator* idle = GUT_IdleTimeValidator::GetInstance();
    QWidget widget;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    Send(&widget, &press);
    ASSERT_TRUE(idle->IsPending());
    QPaintEvent paint(QRect(0, 0, 1, 1));
    // The press at time 0 armed the pass. A paint event arms nothing, but its arrival makes the
    // validator look at the age: 1999 is below the limit and the pass still blocks, 2000 reaches
    // it and the pass is dropped.
    now = 1999;
    Send(&widget, &paint);
    EXPECT_TRUE(idle->IsPending()) << "1999 ms still blocks";
    now = 2000;
    Send(&widget, &paint);
    EXPECT_FALSE(idle->IsPending()) << "2000 ms no longer blocks";
    Send(&widget, &press);
    EXPECT_TRUE(idle->IsPending());
    const uint64_t passes = idle->GetPassCount();
    SettleValidators();
    EXPECT_GE(idle->GetPassCount(), passes + 1);
    EXPECT_FALSE(idle->IsPending());
}

TEST_F(Validators, OnlyUserEventsArmAPass)
{
    GUT_IdleTimeValidator* idle = GUT_IdleTimeValidator::GetInstance();
    // Swallows whatever it gets: the application filter has already seen it.
    struct Sink : QObject {
        // The test sends bare QEvent objects of mouse, key and wheel types. A real widget would
        // cast them to their subclasses and read members that are not there, so the sink takes
        // them without looking.
        bool event(QEvent*) override { return true; }
    } sink;
    struct Case {
        QEvent::Type type;
        bool arms;
    };
    // Housekeeping that follows every pass must never arm one.
    const Case cases[] = {
        {QEvent::Timer, false},        {QEvent::MouseMove, false},       {QEvent::Paint, false},
        {QEvent::Leave, false},        {QEvent::MetaCall, false},        {QEvent::DeferredDelete, false},
        {QEvent::LayoutRequest, false}, {QEvent::Polish, false},         {QEvent::PolishRequest, false},
        {QEvent::ActionChanged, false}, {QEvent::ActionAdded, false},    {QEvent::ActionRemoved, false},
        {QEvent::StyleChange, false},  {QEvent::ToolTip, false},         {QEvent::Move, false},
        {QEvent::Resize, false},       {QEvent::UpdateRequest, false},   {QEvent::HoverMove, false},
        {QEvent::ChildAdded, false},   {QEvent::CursorChange, false},    {QEvent::User, false},
        {QEvent::EnabledChange, false}, {QEvent::TabletPress, false},
        {QEvent::MouseButtonPress, true}, {QEvent::MouseButtonRelease, true}, {QEvent::KeyPress, true},
        {QEvent::Wheel, true},         {QEvent::FocusIn, true},          {QEvent::Show, true},
        {QEvent::Hide, true},          {QEvent::WindowActivate, true},
    };
    for (const Case& c : cases) {
        // A pass armed by the row before would still be pending and make a false row fail, so the
        // state is emptied first.
        SettleValidators();
        ASSERT_FALSE(idle->IsPending());
        // A plain event of the type is enough: the filter reads the type only.
        QEvent event(c.type);
        Send(&sink, &event);
        EXPECT_EQ(idle->IsPending(), c.arms) << "event type " << int(c.type);
    }
}

TEST_F(Validators, PassCostsOneTimerAndRunsEveryItem)
{
    GUT_IdleTimeValidator* idle = GUT_IdleTimeValidator::GetInstance();
    CommandReceiver r("burst");
    int runs = 0;
    // The context object of the connection: when it dies at the end of the test, the lambda with
    // its reference to runs is disconnected from the shared validator.
    QObject probe;
    QObject::connect(idle, &GUT_IdleTimeValidator::validate, &probe, [&] { ++runs; });
    QWidget widget;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    for (int i = 0; i < 50; ++i)
        Send(&widget, &press);
    SettleValidators();
    EXPECT_EQ(runs, 1) << "a burst of events costs one pass";
    // ConnectItem connects a receiver once however often it is called.
    idle->ConnectItem(&r, SLOT(plain()));
    idle->ConnectItem(&r, SLOT(plain()));
    // Calls the pass directly. Two connections would raise performed to 2; one DisconnectItem is
    // enough to undo both calls.
    idle->OnValidate();
    EXPECT_EQ(r.performed, 1);
    idle->DisconnectItem(&r, SLOT(plain()));
    idle->OnValidate();
    EXPECT_EQ(r.performed, 1);
}

// ---- popup menus ----

TEST(PopupMenus, InlineItemsValidateAndPerform)
{
    CommandReceiver r("popupTarget");
    GUT_ActionTargetList::GetInstance()->RegisterTarget(&r);
    GUT_PopupMenu menu(nullptr, "Edit");
    EXPECT_EQ(menu.title(), "Edit");
    // The last argument is the id and comes back unchanged. An item without one, like the next,
    // gets an id below -1, which keeps generated ids apart from 7.
    const int toggle = menu.InsertItem("Toggle", GUT_ActionTarget("popupTarget"), "1OnToggle()",
                                       QKeySequence(Qt::CTRL | Qt::Key_K), -1, 7);
    const int ghost = menu.InsertItem("Ghost", GUT_ActionTarget("noSuchTarget"), "1plain()");
    // Index 0 puts the item in front of the two inserted before it; its id still finds it, as ids
    // do not depend on position.
    const int first = menu.InsertItem("First", GUT_ActionTarget("popupTarget"), "1plain()", QKeySequence(), 0);
    EXPECT_EQ(toggle, 7);
    EXPECT_LT(ghost, -1);
    EXPECT_EQ(menu.actions().first(), menu.findItem(first)) << "inserted at index 0";
    EXPECT_TRUE(menu.text(toggle).endsWith("\t" + QKeySequence(Qt::CTRL | Qt::Key_K).toString(QKeySequence::NativeText)));
    EXPECT_TRUE(menu.findItem(toggle)->shortcut().isEmpty());

    r.check = true;
    r.checkInMenu = false;
    r.text = "T&oggle it";
    // Emitting aboutToShow validates the items without opening the menu. The text from the update
    // slot replaces the whole label, the tab and shortcut included.
    emit menu.aboutToShow();
    EXPECT_TRUE(menu.isItemEnabled(toggle));
    EXPECT_FALSE(menu.isItemChecked(toggle)) << "checked on buttons only";
    EXPECT_EQ(menu.text(toggle), "T&oggle it") << "menu items keep ampersands";
    EXPECT_FALSE(menu.isItemEnabled(ghost));

    menu.findItem(toggle)->trigger();
    EXPECT_EQ(r.performed, 1);
    menu.findItem(ghost)->trigger();
    menu.activateAction(12345); // unknown id
    EXPECT_EQ(r.performed, 1);

    r.checkInMenu = true;
    emit menu.aboutToShow();
    EXPECT_FALSE(menu.isItemChecked(toggle)) << "the toggle ran: check is now false";
    r.check = true;
    emit menu.aboutToShow();
    EXPECT_TRUE(menu.isItemChecked(toggle));
}

TEST(PopupMenus, FindItemSearchesDepthFirst)
{
    QWidget root;
    auto* bar = new QWidget(&root);
    auto* file = new QMenu("File", bar);
    auto* recent = new QMenu("Recent", file);
    // This menu is a direct child of the root, nearer than recent but behind bar. A search level
    // by level would return it; depth first goes through everything under bar before.
    auto* other = new QMenu("Recent", &root);
    EXPECT_EQ(GUT_PopupMenu::FindItem(&root, "File"), file);
    EXPECT_EQ(GUT_PopupMenu::FindItem(&root, "Recent"), recent) << "the first child is searched first";
    EXPECT_EQ(GUT_PopupMenu::FindItem(file, "Recent"), recent);
    EXPECT_EQ(GUT_PopupMenu::FindItem(&root, "Nothing"), nullptr);
    (void)other;
}

// ---- toolbars ----

TEST(ToolBars, ShowHideCommandAndItsCheck)
{
    QMainWindow window;
    // The constructor places the bar in the window and registers it under its object name, which
    // is how the action below finds it without a RegisterTarget call.
    auto* bar = new GUT_ToolBar(&window, "drawingBar");
    EXPECT_EQ(bar->objectName(), "drawingBar");
    EXPECT_EQ(window.toolBarArea(bar), Qt::TopToolBarArea);
    // A child widget counts as visible once its window is shown, so the show command can be judged
    // only after this.
    window.show();
    ASSERT_TRUE(bar->isVisible());

    GUT_Action toggle(QString("Drawing Bar"), QKeySequence(), nullptr, "showDrawingBar");
    toggle.Connect(GUT_ActionTarget("drawingBar"), "1OnShowToolBar()");
    QMenu menu;
    toggle.addTo(&menu);
    emit menu.aboutToShow();
    EXPECT_TRUE(toggle.isEnabled());
    EXPECT_TRUE(toggle.isOn());

    toggle.GetQAction()->trigger();
    EXPECT_FALSE(bar->isVisible());
    emit menu.aboutToShow();
    EXPECT_FALSE(toggle.isOn()) << "opening the menu again shows it unchecked";
    toggle.GetQAction()->trigger();
    EXPECT_TRUE(bar->isVisible());

    GUT_ToolBar titled("Scene", &window, nullptr, false, "sceneBar");
    EXPECT_EQ(titled.windowTitle(), "Scene");
    EXPECT_TRUE(GUT_ActionTargetList::GetInstance()->IsRegistred(&titled));
    delete bar;
    GUT_ActionTarget gone("drawingBar");
    EXPECT_FALSE(GUT_ActionTargetList::GetInstance()->ResolveTarget(gone));
}

// ---- drop-down handlers ----

class RecordingHandler : public GUT_DropDownButtonHandler {
public:
    std::vector<std::pair<int, QMenu*>> populated;
    std::vector<std::pair<int, int>> chosen;
    // Clears first, as the call comes again when the menu is next about to show. An id menu
    // carries the number itself, a plain QMenu carries it as action data. The numbers contain the
    // type, 100 + 5 = 105 and 200 + 6 = 206, so a choice shows which menu it came from.
    void PopulateDropDownMenu(eDropDownType type, QMenu* menu) override
    {
        populated.emplace_back(type, menu);
        if (auto* ids = qobject_cast<GUT_IdMenu*>(menu)) {
            ids->clear();
            ids->insertItem("One", 100 + type);
        } else {
            menu->clear();
            menu->addAction("Plain")->setData(200 + type);
        }
    }
    void OnDropDownMenuActivated(eDropDownType type, int id) override { chosen.emplace_back(type, id); }
};

TEST(DropDownHandlers, EachGetsOnlyItsOwnMenusAndType)
{
    RecordingHandler language;
    RecordingHandler skins;
    GUT_IdMenu languageMenu(nullptr, "Language");
    GUT_IdMenu secondLanguage(nullptr, "Language 2");
    QMenu skinMenu("Skin");
    language.ConnectToDropDownMenu(GUT_DropDownButtonHandler::LanguageMenu, &languageMenu);
    language.ConnectToDropDownMenu(GUT_DropDownButtonHandler::LanguageMenu, &secondLanguage);
    skins.ConnectToDropDownMenu(GUT_DropDownButtonHandler::SkinMenu, &skinMenu);

    emit languageMenu.aboutToShow();
    emit skinMenu.aboutToShow();
    emit secondLanguage.aboutToShow();
    ASSERT_EQ(language.populated.size(), 2u);
    EXPECT_EQ(language.populated[0], std::make_pair(5, static_cast<QMenu*>(&languageMenu)));
    EXPECT_EQ(language.populated[1], std::make_pair(5, static_cast<QMenu*>(&secondLanguage)));
    ASSERT_EQ(skins.populated.size(), 1u);
    EXPECT_EQ(skins.populated[0], std::make_pair(6, &skinMenu));

    // The items exist only after aboutToShow has filled the menus. The handlers do not share
    // choices: language sees 5 with 105, skins 6 with 206.
    languageMenu.findItem(105)->trigger();
    skinMenu.actions().first()->trigger();
    EXPECT_EQ(language.chosen, (std::vector<std::pair<int, int>>{{5, 105}}));
    EXPECT_EQ(skins.chosen, (std::vector<std::pair<int, int>>{{6, 206}}));
}

// ---- paste redirection ----

class Paster : public GUT_PasteStrategyInterface {
public:
    explicit Paster(bool claims) : claims(claims) {}
    bool claims;
    int asked = 0;
    int pasted = 0;
    // Answers whether this one takes the paste; a claimant also enables the record. claims is
    // public so that the test can change the answer midway.
    bool updatePasteStrategy(GUT_CmdUI* record) override
    {
        ++asked;
        if (claims)
            record->SetEnabled(true);
        return claims;
    }
    void pasteStrategy() override { ++pasted; }
};

TEST(PasteRedirection, FirstRegisteredClaimantPastes)
{
    GUT_PasteRedirector& redirector = GUT_PasteRedirector::GetInstance();
    Paster refusing(false), first(true), second(true);
    redirector.paste(); // nothing current: nothing happens
    redirector.RegisterPaster(&refusing);
    redirector.RegisterPaster(&first);
    redirector.RegisterPaster(&second);
    redirector.RegisterPaster(nullptr);
    GUT_CmdUI record;
    // updatePaste asks in order of registration and makes the first claimant current; paste then
    // goes to that one. Here refusing is asked and declines, first claims, and second is not
    // reached.
    redirector.updatePaste(&record);
    redirector.paste();
    EXPECT_EQ(first.pasted, 1);
    EXPECT_EQ(second.pasted, 0);
    EXPECT_EQ(second.asked, 0) << "asking stops at the first claim";
    EXPECT_EQ(refusing.asked, 1);

    // Nobody claims: the current strategy stays.
    first.claims = second.claims = false;
    redirector.updatePaste(&record);
    redirector.paste();
    EXPECT_EQ(first.pasted, 2);

    // Removing the current strategy clears it, so the next paste does nothing until an update
    // picks another.
    redirector.UnregisterPaster(&first);
    EXPECT_EQ(redirector.GetCurrentStrategy(), nullptr);
    redirector.paste();
    second.claims = true;
    redirector.updatePaste(&record);
    redirector.paste();
    EXPECT_EQ(second.pasted, 1);
    // The redirector outlives this test and holds pointers to locals, so what was registered is
    // taken out again.
    redirector.UnregisterPaster(&second);
    redirector.UnregisterPaster(&refusing);
    redirector.UnregisterPaster(nullptr);
}

} // namespace

// ---- exporter list ----

// The export subsystem's base class, as far as this test needs it.
class EX_ExporterBase {
public:
    // The class stands outside the unnamed namespace so that it is the same type the exporter list
    // uses. The virtual destructor is needed because the caller deletes through this base.
    virtual ~EX_ExporterBase() = default;
    virtual std::string Format() const = 0;
};

namespace {

class NamedExporter : public EX_ExporterBase {
public:
    explicit NamedExporter(std::string name) : m_name(std::move(name)) {}
    std::string Format() const override { return m_name; }

private:
    std::string m_name;
};

class TwoExporters : public GUT_ExporterListSource {
public:
    void AppendExporters(std::vector<EX_ExporterBase*>& exporters) override
    {
        exporters.push_back(new NamedExporter("swf"));
        exporters.push_back(new NamedExporter("movie"));
    }
};

TEST(ExporterList, EmptyWithoutASourceOwnedByTheCaller)
{
    // The null entry shows that the list is cleared and not appended to, also without a source.
    std::vector<EX_ExporterBase*> list{nullptr};
    GUT_GetExporterList(list);
    EXPECT_TRUE(list.empty()) << "cleared, and nothing installed";

    TwoExporters source;
    GUT_ExporterListSource::Install(&source);
    GUT_GetExporterList(list);
    // The source is withdrawn while it still exists; the exporters already handed out stay valid.
    GUT_ExporterListSource::Install(nullptr);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Format(), "swf");
    EXPECT_EQ(list[1]->Format(), "movie");
    for (EX_ExporterBase* e : list)
        delete e; // the caller's; the sanitizer reports a leak or a double free
    // The list still holds the deleted pointers here; the call clears them without using them.
    GUT_GetExporterList(list);
    EXPECT_TRUE(list.empty());
}

} // namespace
