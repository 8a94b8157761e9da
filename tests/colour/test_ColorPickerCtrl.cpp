// The picker controller against a window that records what it is told: the
// listener protocol, the gradient editor data and the two ways of ending.
#include "ColourTestSupport.h"

#include "app/shell/VZS_ComponentFactory.h"

#include <gtest/gtest.h>

using namespace colourtest;

namespace {

// Either end of the pair may die first. If the controller does, ControllerDeleted() clears the
// back pointer and the destructor leaves the controller alone. If the window does, the destructor
// deletes the controller, so a non-null pointer here means that the controller is still to be
// ended.
struct FakeWindow : CUI_ColorPickerInterf {
    static inline FakeWindow* last = nullptr;
    static inline int alive = 0;
    // Not reset between tests, so a test has to compare it with a value read beforehand rather
    // than with a fixed number.
    static inline int controllerDeletedCalls = 0;

    explicit FakeWindow(CUI_ColorPickerCtrl* c) : controller(c)
    {
        last = this;
        ++alive;
    }
    // Deleting the window first ends the controller, as the real window does.
    ~FakeWindow() override
    {
        --alive;
        if (last == this)
            last = nullptr;
        // The member is cleared first, so nothing done while the controller ends can find it
        // through this window. InterfaceDeleted() has to come before the delete: it tells the
        // controller that its window is already going and must not be ended again.
        if (CUI_ColorPickerCtrl* c = controller) {
            controller = nullptr;
            c->InterfaceDeleted();
            delete c;
        }
    }
    void ControllerDeleted() override
    {
        ++controllerDeletedCalls;
        controller = nullptr;
    }
    void SetCurrentColor(const CM_SingleVersionColor& c, bool g) override
    {
        shown = c.GetColor().GetColor(c.GetStyle());
        gradient = g;
        ++setCalls;
    }
    void Enable(bool on) override { enabled = on; }
    void EnableGradientAndName(bool on) override { accessory = on; }
    void Show() override { visible = true; }
    void Hide() override { visible = false; }
    void SetWindowModality(bool) override {}
    void RedrawGradient() override { ++redraws; }

    CUI_ColorPickerCtrl* controller;
    CM_Rgba shown;
    bool gradient = false;
    bool enabled = false;
    bool accessory = false;
    bool visible = false;
    int setCalls = 0;
    int redraws = 0;
};

const CM_Rgba kRed(255, 0, 0, 255);
const CM_Rgba kBlue(0, 0, 255, 128);
const CM_Rgba kGreen(0, 200, 0, 255);

class PickerCtrl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The maker has to be in place before GetInstance(), because that call builds the
        // controller and, through the maker, the window that FakeWindow::last then names.
        CUI_ColorPickerInterf::SetMaker([](CUI_ColorPickerCtrl* c) -> CUI_ColorPickerInterf* {
            return new FakeWindow(c);
        });
        ctrl = CUI_ColorPickerCtrl::GetInstance();
        window = FakeWindow::last;
    }
    void TearDown() override
    {
        // The static function is used and not ctrl, since some tests have already ended the picker
        // and left ctrl and window dangling. The count of live windows is right only after this
        // call.
        CUI_ColorPickerCtrl::Destroy();
        CUI_ColorPickerInterf::SetMaker(nullptr);
        EXPECT_EQ(FakeWindow::alive, 0);
    }
    // A two-colour linear gradient red to green, attached with gradients.
    void AttachGradient()
    {
        auto g = Gradient(CM_Color::LinearGradient, {{0.0, kRed}, {1.0, kGreen}}, "Sky");
        ctrl->SetListener(&listener, *g, true);
    }

    CUI_ColorPickerCtrl* ctrl = nullptr;
    FakeWindow* window = nullptr;
    // As a member it outlives TearDown(), so the controller is destroyed while its attached
    // listener still exists.
    RecordingListener listener;
};

TEST_F(PickerCtrl, IsTheSharedPickerOnceMadeAndStartsAsTheTableSays)
{
    EXPECT_EQ(UI_SharedColorPicker::GetInstance(), ctrl);
    // Type 0 is how a plain colour reads in these tests; gradients compare with the CM_Color
    // constants.
    EXPECT_EQ(ctrl->GetColorType(), 0);
    EXPECT_EQ(ctrl->GetSelectedMarkerID(), 1);
    EXPECT_TRUE(ctrl->IsGradientAllowed());
    EXPECT_FALSE(ctrl->IsGradientMode());
    EXPECT_EQ(ctrl->GetGradient().GetColor().GetName(), "Gradient editor data");
    EXPECT_EQ(ctrl->GetGradient().GetColor().GetColorType(), CM_Color::LinearGradient);
    EXPECT_EQ(ctrl->GetListener(), nullptr);
}

TEST_F(PickerCtrl, GradientsRefusedMakeTheColourPlainAndHideTheAccessory)
{
    AttachGradient();
    EXPECT_TRUE(window->accessory);
    auto g = Gradient(CM_Color::RadialGradient, {{0.0, kBlue}, {0.5, kRed}, {1.0, kGreen}});
    // The refused gradient is reduced to its marker at 0.0, which is kBlue with alpha 128 kept. It
    // has three markers, so the count of two below shows that the editor data still comes from
    // AttachGradient().
    ctrl->SetListener(&listener, *g, false);
    EXPECT_EQ(ctrl->GetColorType(), 0);
    EXPECT_FALSE(ctrl->IsGradientMode());
    EXPECT_FALSE(window->accessory);
    EXPECT_FALSE(window->gradient);
    EXPECT_EQ(window->shown, kBlue);
    // The gradient editor keeps what it had.
    EXPECT_EQ(Markers(ctrl->GetGradient()).size(), 2u);
    EXPECT_TRUE(listener.changes.empty());
}

TEST_F(PickerCtrl, APlainColourWithGradientsAllowedIsOfferedAsALinearGradient)
{
    auto p = Plain(kBlue, "Water");
    ctrl->SetListener(&listener, *p, true);
    EXPECT_FALSE(ctrl->IsGradientMode());
    EXPECT_EQ(ctrl->GetColorType(), 0);
    const auto markers = Markers(ctrl->GetGradient());
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(ctrl->GetGradient().GetColor().GetColorType(), CM_Color::LinearGradient);
    EXPECT_EQ(markers[0].m_position, 0.0);
    EXPECT_EQ(markers[1].m_position, 1.0);
    EXPECT_EQ(markers[0].m_color, kBlue);
    EXPECT_EQ(markers[1].m_color, kBlue);
    EXPECT_EQ(ctrl->GetSelectedMarkerID(), markers[0].m_markerId);
    EXPECT_EQ(ctrl->GetCurrentColor().GetColor().GetName(), "Water");
    EXPECT_TRUE(window->enabled);
    EXPECT_GE(window->redraws, 1);
}

TEST_F(PickerCtrl, GradientModeOffMakesThePlainSelectedColourAndOnRestoresTheGradient)
{
    AttachGradient();
    ASSERT_TRUE(ctrl->IsGradientMode());
    const auto markers = Markers(ctrl->GetGradient());
    // Choosing the second marker makes the result unambiguous: turning gradient mode off must give
    // green, while a fallback to the first marker would give red.
    ctrl->SetSelectedMarker(markers[1].m_markerId);
    EXPECT_EQ(window->shown, kGreen); // the window shows the marker for editing
    ctrl->OnGradient(false);
    EXPECT_EQ(ctrl->GetColorType(), 0);
    EXPECT_EQ(ctrl->GetCurrentColor().GetColor().GetColor(ctrl->GetCurrentColor().GetStyle()), kGreen);
    EXPECT_EQ(ctrl->GetCurrentColor().GetColor().GetName(), "Sky");
    ctrl->OnGradient(true);
    EXPECT_EQ(ctrl->GetColorType(), CM_Color::LinearGradient);
    const auto back = Markers(ctrl->GetCurrentColor());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].m_color, kRed);
    EXPECT_EQ(back[1].m_color, kGreen);
    // Mode switches arrive as type changes, off and then on, and neither they nor the choice of a
    // marker count as a colour change.
    EXPECT_EQ(listener.typeChanges, (std::vector<bool>{false, true}));
    EXPECT_TRUE(listener.changes.empty());
}

TEST_F(PickerCtrl, APickInGradientModeChangesOnlyTheSelectedMarker)
{
    AttachGradient();
    const auto before = Markers(ctrl->GetGradient());
    ctrl->SetSelectedMarker(before[1].m_markerId);
    // The pick is a plain colour, yet it lands in the selected marker: red to green becomes red to
    // blue, while the marker keeps its ID and its position 1.0. The edit has to appear in the
    // current colour too, not just in the editor data.
    ctrl->OnColorChange(*Plain(kBlue, "Sky"));
    const auto after = Markers(ctrl->GetGradient());
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].m_color, kRed);
    EXPECT_EQ(after[1].m_color, kBlue);
    EXPECT_EQ(after[1].m_markerId, before[1].m_markerId);
    EXPECT_EQ(after[1].m_position, 1.0);
    EXPECT_EQ(Markers(ctrl->GetCurrentColor())[1].m_color, kBlue);
    EXPECT_EQ(ctrl->GetColorType(), CM_Color::LinearGradient);
    // The listener gets a plain colour and reads the gradient itself.
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].type, 0);
    EXPECT_EQ(listener.changes[0].colour, kBlue);
    EXPECT_EQ(listener.changes[0].name, "Sky");
}

TEST_F(PickerCtrl, APlainPickReplacesTheColourAndIsReportedOnce)
{
    ctrl->SetListener(&listener, *Plain(kRed, "Ink"), false);
    ctrl->OnColorChange(*Plain(kGreen, "Ink"));
    EXPECT_EQ(ctrl->GetCurrentColor().GetColor().GetColor(ctrl->GetCurrentColor().GetStyle()), kGreen);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].colour, kGreen);
}

TEST_F(PickerCtrl, OnGradientDoesNothingWhileGradientsAreRefused)
{
    ctrl->SetListener(&listener, *Plain(kRed), false);
    ctrl->OnGradient(true);
    EXPECT_FALSE(ctrl->IsGradientMode());
    EXPECT_EQ(ctrl->GetColorType(), 0);
    EXPECT_TRUE(listener.typeChanges.empty());
}

TEST_F(PickerCtrl, ANewListenerHearsNothingOfItsOwnColourAndADetachedOneNothingMore)
{
    RecordingListener first;
    ctrl->SetListener(&first, *Plain(kRed), true);
    ctrl->SetListener(&listener, *Plain(kGreen), true);
    // This overload takes no colour, so the controller goes on with green, as the window check
    // below confirms.
    ctrl->SetListener(&listener, true); // again, with its current colour
    EXPECT_TRUE(listener.changes.empty());
    EXPECT_TRUE(listener.typeChanges.empty());
    EXPECT_TRUE(first.changes.empty());
    EXPECT_EQ(window->shown, kGreen);
    // Detaching disables the window, yet picks and closings can still be sent to the controller;
    // without a listener they must end there.
    ctrl->SetListener(nullptr, false);
    EXPECT_FALSE(window->enabled);
    ctrl->OnColorChange(*Plain(kBlue));
    ctrl->OnWindowClosed();
    EXPECT_TRUE(listener.changes.empty());
    EXPECT_TRUE(listener.closings.empty());
}

TEST_F(PickerCtrl, ClosingTheWindowReportsTheCurrentColour)
{
    ctrl->SetListener(&listener, *Plain(kBlue), false);
    ctrl->OnWindowClosed();
    ASSERT_EQ(listener.closings.size(), 1u);
    EXPECT_EQ(listener.closings[0], kBlue);
}

TEST_F(PickerCtrl, DestroyingTheControllerFirstEndsTheWindowOnce)
{
    CUI_ColorPickerCtrl::Destroy();
    EXPECT_EQ(FakeWindow::alive, 0);
    EXPECT_EQ(CUI_ColorPickerCtrl::Existing(), nullptr);
    // The shared picker still returns an object when no controller exists, and that object answers
    // null for the listener. Existing() reports the absence without making a controller.
    EXPECT_NE(UI_SharedColorPicker::GetInstance(), nullptr);
    EXPECT_EQ(UI_SharedColorPicker::GetInstance()->GetListener(), nullptr);
    CUI_ColorPickerCtrl::Destroy(); // nothing left to end
}

TEST_F(PickerCtrl, DeletingTheWindowFirstEndsTheControllerOnce)
{
    const int told = FakeWindow::controllerDeletedCalls;
    // The destructor of FakeWindow deletes the controller, so from here on ctrl and window both
    // dangle and the picker is reached through static functions.
    delete window;
    EXPECT_EQ(FakeWindow::alive, 0);
    EXPECT_EQ(CUI_ColorPickerCtrl::Existing(), nullptr);
    EXPECT_EQ(FakeWindow::controllerDeletedCalls, told); // the window had gone
    // The shared picker starts a new one on demand.
    UI_SharedColorPicker::GetInstance()->SetListener(&listener, *Plain(kRed), false);
    // The fixture's maker is still installed, so attaching a listener builds a new controller
    // together with a new FakeWindow. TearDown() ends both.
    ASSERT_NE(CUI_ColorPickerCtrl::Existing(), nullptr);
    EXPECT_EQ(FakeWindow::alive, 1);
}

TEST(PickerStarter, AskingAboutTheListenerOrDetachingMakesNoPicker)
{
    // No fixture runs here, so no maker is set. Ending any leftover picker first means that a
    // picker found at the end was made by the calls below.
    CUI_ColorPickerCtrl::Destroy();
    UI_SharedColorPicker* shared = UI_SharedColorPicker::GetInstance();
    EXPECT_EQ(shared->GetListener(), nullptr);
    shared->SetListener(nullptr, false);
    shared->Hide();
    EXPECT_EQ(CUI_ColorPickerCtrl::Existing(), nullptr);
}

TEST_F(PickerCtrl, TheShellsKindHidesWithoutMakingAPickerAndDestroysIt)
{
    const auto& kind = VZS_ComponentFactory::Instance().colourPicker;
    ASSERT_TRUE(kind && kind->hide && kind->destroy);
    // Set by hand, because nothing here has shown the window and hiding it would otherwise change
    // nothing.
    window->visible = true;
    kind->hide();
    EXPECT_FALSE(window->visible);
    kind->destroy();
    EXPECT_EQ(CUI_ColorPickerCtrl::Existing(), nullptr);
    EXPECT_EQ(FakeWindow::alive, 0);
    kind->hide(); // no picker is made to be hidden
    EXPECT_EQ(CUI_ColorPickerCtrl::Existing(), nullptr);
}

} // namespace
