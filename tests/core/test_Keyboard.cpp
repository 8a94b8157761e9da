/*
 * Checks how key codes, modifier masks and the live keyboard state become the program's own
 * answers, such as whether a drag copies or the space bar moves the view. Flags are built either
 * from a toolkit mask or from a bool, where true reads the keys held now and false gives an empty
 * set. Several answers also depend on switches in a static configuration map, so tests of those
 * answers hold a ProductKeys object that sets the switches and puts the old map back. The space
 * bar is not part of the flags: it is passed in separately and tracked by an installed listener.
 */
#include "core/platform/PL_Keyboard.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <map>

namespace {

using Flags = PL_Keyboard::Flags;
using Cfg = UT_Config<UT_ConfigCore>;

// Sets the product's keyboard switches for one test and restores the registry after.
class ProductKeys {
public:
    // The whole map is copied before the body changes it, so the destructor also undoes later
    // calls to Set and removes keys that were not there before.
    ProductKeys() : m_saved(Cfg::_boolConfigs)
    {
        Cfg::_boolConfigs[UT_ConfigCore::kBool5_PickerOverrideKey] = true;
        // This switch works the other way round: false leaves the move and zoom keys working, true
        // turns them off.
        Cfg::_boolConfigs[UT_ConfigCore::kBool7_MoveZoomOverrideKey] = false;
        Cfg::_boolConfigs[UT_ConfigCore::kBool8_RotateTool] = true;
        Cfg::_boolConfigs[UT_ConfigCore::kBool9_DragDropSpecialKey] = true;
    }
    ~ProductKeys() { Cfg::_boolConfigs = m_saved; }
    void Set(UT_ConfigCore::BoolConfig_t key, bool v) { Cfg::_boolConfigs[key] = v; }

private:
    Cfg::BoolMap m_saved;
};

TEST(Keyboard, KeyClasses)
{
    using K = PL_Keyboard::Key;
    EXPECT_TRUE(K(Qt::Key_Backspace).deleteKey());
    EXPECT_TRUE(K(Qt::Key_Delete).deleteKey());
    EXPECT_FALSE(K(Qt::Key_D).deleteKey());
    for (int k : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Meta, Qt::Key_Alt})
        EXPECT_TRUE(K(k).modifierKey()) << k;
    // Caps Lock is not treated as a modifier, unlike the four keys above.
    EXPECT_FALSE(K(Qt::Key_CapsLock).modifierKey());
    EXPECT_TRUE(K(Qt::Key_Left).leftArrowKey());
    EXPECT_TRUE(K(Qt::Key_Right).rightArrowKey());
    EXPECT_TRUE(K(Qt::Key_Up).upArrowKey());
    EXPECT_TRUE(K(Qt::Key_Down).downArrowKey());
    EXPECT_FALSE(K(Qt::Key_Up).downArrowKey());
    EXPECT_TRUE(K(Qt::Key_Escape).escapeKey());
    EXPECT_FALSE(K(Qt::Key_Space).escapeKey());
}

TEST(Keyboard, FlagsFromToolkitMask)
{
    // The toolkit's Control is the program's Command, and its Meta is the program's Control.
    // Buttons and modifiers use separate bits of the mask, so one int can carry both. The keypad
    // bit has no counterpart and is dropped.
    struct Case {
        int mask;
        uint32_t bits;
    } cases[] = {
        {Qt::ShiftModifier, Flags::kShift},
        {Qt::ControlModifier, Flags::kCommand},
        {Qt::MetaModifier, Flags::kControl},
        {Qt::AltModifier, Flags::kOption},
        {Qt::RightButton, Flags::kRightButton},
        {Qt::MiddleButton, Flags::kMiddleButton},
        {Qt::LeftButton, Flags::kLeftButton},
        {int(Qt::ShiftModifier | Qt::AltModifier) | Qt::LeftButton, Flags::kShift | Flags::kOption | Flags::kLeftButton},
        {Qt::KeypadModifier, 0},
        {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Flags(c.mask).bits(), c.bits) << std::hex << c.mask;
    // The cast to int picks the constructor that takes a mask; a bool argument would mean
    // something else.
    const Flags ctrl(int(Qt::ControlModifier));
    EXPECT_TRUE(ctrl.IsCommandPressed());
    EXPECT_FALSE(ctrl.IsControlPressed());
    EXPECT_TRUE(Flags(int(Qt::ShiftModifier)) != Flags(int(Qt::AltModifier)));
    EXPECT_FALSE(Flags(int(Qt::ShiftModifier)) != Flags(int(Qt::ShiftModifier)));
}

TEST(Keyboard, Meanings)
{
    ProductKeys product;
    // The letters follow the program's meanings, not the toolkit's names: C is Control, which the
    // toolkit calls Meta, and M is Command, which it calls Control.
    const int S = Qt::ShiftModifier, C = Qt::MetaModifier, O = Qt::AltModifier, M = Qt::ControlModifier;
    // The values index the map of answers, and kCount must stay last because it ends the loop over
    // the queries.
    enum Q {
        kSelect, kPaint, kMove, kZoom, kRotate, kPicker, kCopy, kLink, kSpecial, kLasso, kAddPoint, kCount
    };
    auto answers = [](const Flags& f, bool space) {
        std::map<int, bool> a;
        a[kSelect] = f.IsSelectOverrideKeyPressed(space);
        a[kPaint] = f.IsPaintOverrideKeyPressed(space);
        a[kMove] = f.IsMoveOverrideKeyPressed(space);
        a[kZoom] = f.IsZoomOverrideKeyPressed(space);
        a[kRotate] = f.IsRotateOverrideKeyPressed(space);
        a[kPicker] = f.IsPickerOverrideKeyPressed(space);
        a[kCopy] = f.IsDragCopyKeyPressed();
        a[kLink] = f.IsDragLinkKeyPressed();
        a[kSpecial] = f.IsDragDropSpecialKeyPressed();
        // Six queries share one answer, which is true only if they all agree, so a row that lists
        // kLasso proves each of them.
        a[kLasso] = f.IsLassoKeyPressed() && f.IsDiscontinuousSelection() && f.IsRenameExposureKeyPressed() &&
                    f.ContourEditorBreakHandle() && f.PerspectiveMirrorPoint() && f.DragLoopMode();
        // Both queries must hold here as well.
        a[kAddPoint] = f.ContourEditorAddControlPoint() && f.IsDragCopyDuringSelectOverrideKeyPressed();
        return a;
    };
    struct Case {
        const char* name;
        int mask;
        bool space;
        // Lists the queries that must answer yes; every query left out must answer no.
        std::initializer_list<int> yes;
    } cases[] = {
        {"nothing", 0, false, {}},
        {"space alone moves", 0, true, {kMove}},
        {"control and space zoom", C, true, {kZoom, kSpecial}},
        {"control, option and space still zoom", C | O, true, {kZoom, kSpecial, kAddPoint, kCopy}},
        {"control and command rotate", C | M, false, {kRotate, kSpecial, kLasso}},
        {"option alone picks", O, false, {kPicker, kCopy, kAddPoint}},
        {"shift alone paints", S, false, {kPaint}},
        {"shift and space: neither", S, true, {}},
        {"command selects", M, false, {kSelect, kLasso}},
        {"command and shift select", M | S, false, {kSelect, kLasso}},
        {"command and space: no select", M, true, {kLasso}},
        {"option and command link", O | M, false, {kSelect, kLink, kLasso, kAddPoint}},
        {"control alone", C, false, {kSpecial}},
    };
    // Extra keys can cancel an answer as well as add one. Command alone selects, but Control with
    // Command rotates and no longer selects; Option alone copies and picks, but with Command it
    // links and does neither.
    for (const auto& c : cases) {
        const auto a = answers(Flags(c.mask), c.space);
        for (int q = 0; q < kCount; ++q) {
            bool expected = false;
            for (int y : c.yes)
                expected |= y == q;
            // at() throws for a missing entry, so a query added to the enum but not to the answers
            // cannot pass as false.
            EXPECT_EQ(a.at(q), expected) << c.name << ", query " << q;
        }
    }
    const Flags sm(S | M);
    EXPECT_TRUE(sm.IsShiftPressed() && sm.IsCommandPressed() && !sm.IsAlternatePressed() && !sm.IsControlPressed());

    // The switches of the configuration.
    product.Set(UT_ConfigCore::kBool7_MoveZoomOverrideKey, true);
    // The same space bar input moved the view in the table above; only the switch has changed.
    EXPECT_FALSE(Flags(0).IsMoveOverrideKeyPressed(true));
    EXPECT_FALSE(Flags(C).IsZoomOverrideKeyPressed(true));
    product.Set(UT_ConfigCore::kBool8_RotateTool, false);
    EXPECT_FALSE(Flags(C | M).IsRotateOverrideKeyPressed(false));
    product.Set(UT_ConfigCore::kBool5_PickerOverrideKey, false);
    EXPECT_FALSE(Flags(O).IsPickerOverrideKeyPressed(false));
    product.Set(UT_ConfigCore::kBool9_DragDropSpecialKey, false);
    EXPECT_FALSE(Flags(C).IsDragDropSpecialKeyPressed());
}

TEST(Keyboard, EmptyFlagsAnswerNoModifier)
{
    ProductKeys product;
    const Flags none(false);
    EXPECT_EQ(none.bits(), 0u);
    EXPECT_FALSE(none.IsShiftPressed() || none.IsControlPressed() || none.IsAlternatePressed() ||
                 none.IsCommandPressed() || none.IsLassoKeyPressed() || none.IsDragCopyKeyPressed() ||
                 none.IsDragLinkKeyPressed() || none.IsDragDropSpecialKeyPressed() ||
                 none.IsPaintOverrideKeyPressed(false) || none.IsPickerOverrideKeyPressed(false) ||
                 none.IsSelectOverrideKeyPressed(false));
    // Moving needs the space bar and no modifier, so an empty set of flags still answers yes when
    // space is passed as held.
    EXPECT_TRUE(none.IsMoveOverrideKeyPressed(true));
}

TEST(Keyboard, LiveStateFollowsTheKeyboard)
{
    QWindow window;
    window.resize(50, 50);
    window.show();
    PL_Keyboard::InstallSpaceBarTracker();
    // The test needs a known start: space must read as released before the first press.
    ASSERT_FALSE(PL_Keyboard::IsSpacePressed());

    QTest::keyPress(&window, Qt::Key_Space);
    EXPECT_TRUE(PL_Keyboard::IsSpacePressed());
    // Auto-repeat changes nothing.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);
    // A held key sends repeated releases flagged as auto-repeat. Taking one for a real release
    // would drop the state while the key is still down.
    QCoreApplication::sendEvent(&window, &repeatRelease);
    EXPECT_TRUE(PL_Keyboard::IsSpacePressed());
    // Pressing another key must not clear the state of the space bar.
    QTest::keyPress(&window, Qt::Key_A);
    EXPECT_TRUE(PL_Keyboard::IsSpacePressed());
    QTest::keyRelease(&window, Qt::Key_Space);
    EXPECT_FALSE(PL_Keyboard::IsSpacePressed());

    // Modifiers held now, read with the toolkit's meanings.
    QTest::keyPress(&window, Qt::Key_Control, Qt::ControlModifier);
    const Qt::KeyboardModifiers platform = QGuiApplication::queryKeyboardModifiers();
    // The flags are a snapshot taken at construction, so they still show the key when they are
    // compared after its release.
    const Flags held(true);
    // The release comes before the assertion, which would otherwise leave the key held for later
    // tests if it failed.
    QTest::keyRelease(&window, Qt::Key_Control, Qt::NoModifier);
    ASSERT_EQ(platform, Qt::ControlModifier) << "the platform reports the held key";
    EXPECT_EQ(held.bits(), uint32_t(Flags::kCommand));
    EXPECT_EQ(Flags(true).bits(), 0u);
}

} // namespace
