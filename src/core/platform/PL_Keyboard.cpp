/*
 * Translates toolkit key codes and modifier or button masks into the program's own flags, and
 * decides which gesture or temporary tool a combination stands for. A Flags value is made from a
 * given mask or from the live keyboard; its queries then test those bits, some of them with user
 * settings and a space bar state handed in by the caller. The space bar is no modifier in the
 * toolkit, so an event filter on the application records it in one shared tracker.
 */
#include "core/platform/PL_Keyboard.h"

#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

bool CoreBool(UT_ConfigCore::BoolConfig_t key)
{
    return UT_Config<UT_ConfigCore>::GetConfig(key);
}

// Follows the space bar through the application's key events. Auto-repeated
// presses change nothing; losing the application's focus lets the key go, as
// its release will go elsewhere.
class SpaceBarTracker : public QObject {
public:
    explicit SpaceBarTracker(QObject* parent) : QObject(parent) {}
    bool pressed = false;

protected:
    // Only watches: the base class returns false, so the event goes on to its receiver. One key
    // press can pass here several times on its way from window to widget, which is harmless
    // because the state is assigned, not toggled.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space && !key->isAutoRepeat())
                pressed = event->type() == QEvent::KeyPress;
            break;
        }
        case QEvent::ApplicationStateChange:
            if (QGuiApplication::applicationState() != Qt::ApplicationActive)
                pressed = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The application owns the tracker; QPointer turns null when it is deleted, so a later application
// object gets a new one.
QPointer<SpaceBarTracker> g_tracker;

} // namespace

bool PL_Keyboard::Key::modifierKey() const
{
    return m_code == Qt::Key_Shift || m_code == Qt::Key_Control || m_code == Qt::Key_Meta ||
           m_code == Qt::Key_Alt;
}

bool PL_Keyboard::Key::leftArrowKey() const { return m_code == Qt::Key_Left; }
bool PL_Keyboard::Key::rightArrowKey() const { return m_code == Qt::Key_Right; }
bool PL_Keyboard::Key::upArrowKey() const { return m_code == Qt::Key_Up; }
bool PL_Keyboard::Key::downArrowKey() const { return m_code == Qt::Key_Down; }
bool PL_Keyboard::Key::escapeKey() const { return m_code == Qt::Key_Escape; }
bool PL_Keyboard::Key::returnKey() const { return m_code == Qt::Key_Return || m_code == Qt::Key_Enter; }
bool PL_Keyboard::Key::deleteKey() const { return m_code == Qt::Key_Backspace || m_code == Qt::Key_Delete; }

// One int can carry both kinds of input, since the toolkit's modifier and mouse button values do
// not overlap. Control maps to kCommand and Meta to kControl, so ControlModifier with LeftButton
// gives kCommand and kLeftButton. Bits not tested here, such as the keypad modifier, are dropped.
PL_Keyboard::Flags::Flags(int qtMask)
{
    const unsigned mask = static_cast<unsigned>(qtMask);
    if (mask & Qt::ShiftModifier)
        m_bits |= kShift;
    if (mask & Qt::AltModifier)
        m_bits |= kOption;
    if (mask & Qt::ControlModifier)
        m_bits |= kCommand;
    if (mask & Qt::MetaModifier)
        m_bits |= kControl;
    if (mask & Qt::RightButton)
        m_bits |= kRightButton;
    if (mask & Qt::MiddleButton)
        m_bits |= kMiddleButton;
    if (mask & Qt::LeftButton)
        m_bits |= kLeftButton;
}

PL_Keyboard::Flags::Flags(bool live)
{
    // A plain QCoreApplication has no keyboard to ask, so the flags then keep their initial state,
    // as they do when live is false.
    if (!live || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Asks for the state at this moment, not the one of the last event handled. Mouse buttons are
    // not part of it, so live flags never hold a button bit.
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    *this = Flags(int(mods.toInt()) & int(Qt::KeyboardModifierMask));
}

bool PL_Keyboard::Flags::IsShiftPressed() const { return has(kShift); }
bool PL_Keyboard::Flags::IsControlPressed() const { return has(kControl); }
bool PL_Keyboard::Flags::IsAlternatePressed() const { return has(kOption); }
bool PL_Keyboard::Flags::IsCommandPressed() const { return has(kCommand); }
// Several gestures from here on share kCommand; the caller's context decides which one is meant.
bool PL_Keyboard::Flags::IsDiscontinuousSelection() const { return has(kCommand); }
bool PL_Keyboard::Flags::IsLassoKeyPressed() const { return has(kCommand); }
bool PL_Keyboard::Flags::IsRenameExposureKeyPressed() const { return has(kCommand); }
bool PL_Keyboard::Flags::ContourEditorBreakHandle() const { return has(kCommand); }
bool PL_Keyboard::Flags::PerspectiveMirrorPoint() const { return has(kCommand); }
bool PL_Keyboard::Flags::DragLoopMode() const { return has(kCommand); }
bool PL_Keyboard::Flags::ContourEditorAddControlPoint() const { return has(kOption); }
bool PL_Keyboard::Flags::IsDragCopyDuringSelectOverrideKeyPressed() const { return has(kOption); }

// Excludes kCommand so that copy and link never both hold: Option alone copies, Option with
// Command links.
bool PL_Keyboard::Flags::IsDragCopyKeyPressed() const
{
    return has(kOption) && !has(kCommand);
}

bool PL_Keyboard::Flags::IsDragLinkKeyPressed() const
{
    return has(kOption) && has(kCommand);
}

// Control is excluded because Control with Command belongs to the rotate override. Shift and
// Option are ignored, so Command with Option still selects.
bool PL_Keyboard::Flags::IsSelectOverrideKeyPressed(bool space) const
{
    return has(kCommand) && !has(kControl) && !space;
}

bool PL_Keyboard::Flags::IsPaintOverrideKeyPressed(bool space) const
{
    return has(kShift) && !has(kControl) && !has(kOption) && !has(kCommand) && !space;
}

// Space alone moves and Control with space zooms. Turning kBool7_MoveZoomOverrideKey on disables
// both, the opposite sense of the settings tested below, which enable their keys.
bool PL_Keyboard::Flags::IsMoveOverrideKeyPressed(bool space) const
{
    return space && !has(kControl) && !has(kOption) && !has(kShift) && !has(kCommand) &&
           !CoreBool(UT_ConfigCore::kBool7_MoveZoomOverrideKey);
}

// Option is not tested, so Control, Option and space together still zoom.
bool PL_Keyboard::Flags::IsZoomOverrideKeyPressed(bool space) const
{
    return has(kControl) && space && !has(kShift) && !has(kCommand) &&
           !CoreBool(UT_ConfigCore::kBool7_MoveZoomOverrideKey);
}

bool PL_Keyboard::Flags::IsRotateOverrideKeyPressed(bool space) const
{
    return has(kControl) && has(kCommand) && !has(kOption) && !has(kShift) && !space &&
           CoreBool(UT_ConfigCore::kBool8_RotateTool);
}

bool PL_Keyboard::Flags::IsPickerOverrideKeyPressed(bool space) const
{
    return has(kOption) && !has(kControl) && !has(kShift) && !has(kCommand) && !space &&
           CoreBool(UT_ConfigCore::kBool5_PickerOverrideKey);
}

// Looks at Control alone; other modifiers held with it do not matter.
bool PL_Keyboard::Flags::IsDragDropSpecialKeyPressed() const
{
    return has(kControl) && CoreBool(UT_ConfigCore::kBool9_DragDropSpecialKey);
}

// Repeated calls are harmless, and a call before the application exists does nothing, so a later
// one can still install the filter.
void PL_Keyboard::InstallSpaceBarTracker()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || g_tracker)
        return;
    g_tracker = new SpaceBarTracker(app);
    app->installEventFilter(g_tracker);
}

// Installs the tracker on demand, but a space bar already held at that moment reads as up: its
// repeats are ignored until it is pressed anew. Installing early avoids this.
bool PL_Keyboard::IsSpacePressed()
{
    InstallSpaceBarTracker();
    return g_tracker && g_tracker->pressed;
}
