#include "app/menus/VZS_AcceleratorHandler.h"

#include "app/shell/MainApplication.h"
#include "gui/commands/GUT_Action.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "gui/widgets/UI_HotKeyButton.h"

#include <QApplication>
#include <QKeyEvent>

VZS_AcceleratorHandler::VZS_AcceleratorHandler(QWidget* widget, QApplication* application)
    : QObject(application), m_widget(widget)
{
    setObjectName("Accelerator Handler");
    if (application)
        application->installEventFilter(this);
}

VZS_AcceleratorHandler::~VZS_AcceleratorHandler()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

QKeySequence VZS_AcceleratorHandler::SequenceOf(const QKeyEvent& event)
{
    const int key = event.key();
    const Qt::KeyboardModifiers mods = event.modifiers();
    int code = key;
    if ((mods & Qt::ShiftModifier) && !UI_HotKeyButton::IsShiftKey(key))
        code |= Qt::SHIFT;
    if (mods & Qt::ControlModifier)
        code |= Qt::CTRL;
    if (mods & Qt::AltModifier)
        code |= Qt::ALT;
    if (mods & Qt::MetaModifier)
        code |= Qt::META;
    return QKeySequence(code);
}

bool VZS_AcceleratorHandler::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(object, event);
    // A key press from the window system reaches the filter first on its
    // window, then on the focus widget: only deliveries to widgets count. A
    // key no action takes is passed on to the parents and looked up again
    // there, with the same answer.
    if (!object->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
        return false;
    default:
        break;
    }
    if (key->key() == 0 || key->key() == Qt::Key_unknown)
        return false;
    const QKeySequence sequence = SequenceOf(*key);
    const MainApplication* app = MainApplication::Instance();
    if (app && app->GetPreventShortcuts())
        return false;
    // A shortcut being recorded into a hot-key button is the button's.
    if (QWidget* focus = QApplication::focusWidget(); focus && focus->inherits("UI_HotKeyButton"))
        return false;
    const UI_Accelerators* registry = UI_Accelerators::GetInstance();
    const UI_Accelerators::ActionInfo* info = registry ? registry->GetActionInfo(sequence) : nullptr;
    if (!info || !info->action)
        return false;
    // Only the action found is validated (activateAction does it) before it
    // runs: a pass over every action costs a hundred times the dispatch, and
    // the key-press validator brings the others up to date once the event
    // loop is idle.
    info->action->activateAction();
    return true;
}
