// The tint dialog in a real window, in both modes, answered like a user
// (typed values, clicked radio buttons and buttons) with a listener that
// applies every preview to a live palette as the palette panel does.
#include "TintTestSupport.h"

#include "gui/ModalAnswerer.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "support/WaitFor.h"

#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>

using namespace colourtest;

namespace {

// Runs every test twice, with the parameter false for offset mode and true for blend mode, and
// checks what the tint dialog reports to its listener. The dialog notifies from its constructor
// on; the listener records the notices and applies them to the live palette. Tests compare those
// notices, the live colours and the undo list with the state at opening. RunWith blocks in Exec
// until the callback has clicked OK or Cancel, so checks on the final state follow it.
const std::vector<CM_Rgba> kColours = {CM_Rgba(200, 40, 40, 255), CM_Rgba(10, 120, 230, 200),
                                       CM_Rgba(128, 128, 128, 128), CM_Rgba(255, 255, 0, 255)};

class WindowTintOffsetDlg : public ::testing::TestWithParam<bool> {
public:
    void SetUp() override
    {
        live = f.MakePalette("Skin", kColours);
        f.AddCorrection(live, 0, 1);
        listener = std::make_unique<ApplyingListener>(f, live);
        // Taken after the correction is added and before a dialog exists, since opening the dialog
        // already applies a first preview. Cancel and undo must both lead back to these values.
        opening = PaletteFixture::Values(live);
    }
    bool Blend() const { return GetParam(); }
    std::unique_ptr<CUI_TintOffsetDlg> Make()
    {
        // The listener implements both interfaces, so the cast selects the constructor and with it
        // the mode.
        if (Blend())
            return std::make_unique<CUI_TintOffsetDlg>(nullptr, static_cast<CUI_TintBlendDlgInterface*>(listener.get()),
                                                       live);
        return std::make_unique<CUI_TintOffsetDlg>(nullptr, static_cast<CUI_TintOffsetDlgInterface*>(listener.get()),
                                                   live);
    }
    template <class T>
    static T* Child(QWidget* dialog, const char* name)
    {
        T* w = dialog->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void Type(QWidget* dialog, const char* edit, const QString& text)
    {
        auto* e = Child<QLineEdit>(dialog, edit);
        e->setFocus();
        e->selectAll();
        // Emptied first, then typed key by key, so the dialog sees the values in between as well:
        // "120" passes through "1" and "12".
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }
    static void Click(QWidget* dialog, const char* name) { ModalAnswerer::Click(Child<QAbstractButton>(dialog, name)); }
    static void ClickOK(QWidget* dialog, bool ok)
    {
        auto* buttons = Child<UI_OKCancelButtons>(dialog, "m_OKCancelButtons");
        ModalAnswerer::Click(ok ? buttons->getOKButton() : buttons->getCancelButton());
    }
    int RunWith(CUI_TintOffsetDlg& dlg, ModalAnswerer::Answer answer)
    {
        ModalAnswerer answerer;
        answerer.Then(std::move(answer));
        const int result = dlg.Exec();
        EXPECT_TRUE(answerer.Failures().empty());
        // Without this count, a callback that never ran would let its checks be skipped unnoticed.
        EXPECT_EQ(answerer.Answered(), 1);
        return result;
    }

    PaletteFixture f;
    CM_Palette* live = nullptr;
    std::unique_ptr<ApplyingListener> listener;
    std::vector<CM_Rgba> opening;
};

} // namespace

TEST_P(WindowTintOffsetDlg, OpeningNotifiesOnceBeforeAnyTouchWithCommitFalse)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    auto dlg = Make();
    // The one notice comes from the constructor; Exec has not been called yet.
    ASSERT_EQ(listener->notices.size(), 1u);
    const TintNotice& n = listener->notices[0];
    EXPECT_FALSE(n.commit);
    EXPECT_EQ(n.untinted, dlg->GetUntintedPalette());
    // Previews start from this separate copy, so one preview does not build on the colours the
    // last one left in the live palette.
    EXPECT_NE(n.untinted, live);
    EXPECT_EQ(PaletteFixture::Ids(n.untinted), PaletteFixture::Ids(live)) << "a copy with the same ids";
    if (Blend()) {
        EXPECT_EQ(n.colour, CM_Rgba(0, 0, 0, 255));
        EXPECT_EQ(n.percent, 50);
        EXPECT_EQ(dlg->GetDialog()->windowTitle(), "Tint Blend");
        EXPECT_FALSE(Child<QLabel>(dlg->GetDialog(), "colorBox")->isHidden());
        EXPECT_EQ(Child<QLabel>(dlg->GetDialog(), "colorBox")->size(), QSize(22, 22));
    } else {
        EXPECT_EQ(n.param.m_alphaOffset, 0);
        EXPECT_EQ(n.param.m_blending, 1.0f);
        EXPECT_EQ(n.param.m_mode, 0);
        EXPECT_EQ(dlg->GetDialog()->windowTitle(), "Tint Offset");
        EXPECT_TRUE(Child<QLabel>(dlg->GetDialog(), "colorBox")->isHidden());
    }
    EXPECT_EQ(dlg->GetDialog()->objectName(), "CUI_OffsetTintDlg");
}

TEST_P(WindowTintOffsetDlg, RangesValidatorsAndStartValues)
{
    auto dlg = Make();
    QWidget* d = dlg->GetDialog();
    // One control with its limits in both modes. Offsets are signed and blend values are absolute,
    // so hue runs from -360 to 360 in one mode and from 0 to 360 in the other.
    struct Row {
        const char* slider;
        const char* edit;
        int offsetMin, offsetMax, offsetStart;
        int blendMin, blendMax, blendStart;
    };
    // Start values of the red, green, blue and hue controls come from the form (0).
    const std::vector<Row> rows = {
        {"alphaSlider", "alphaLineEdit", -255, 255, 0, 0, 255, 255},
        {"blendingSlider", "blendingLineEdit", 0, 100, 100, 0, 100, 50},
        {"rSlider", "rLineEdit", -255, 255, 0, 0, 255, 0},
        {"gSlider", "gLineEdit", -255, 255, 0, 0, 255, 0},
        {"bSlider", "bLineEdit", -255, 255, 0, 0, 255, 0},
        {"hSlider", "hLineEdit", -360, 360, 0, 0, 360, 0},
        {"sSlider", "sLineEdit", -100, 100, 0, 0, 100, 100},
        {"vSlider", "vLineEdit", -100, 100, 0, 0, 100, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.slider);
        auto* slider = Child<QSlider>(d, r.slider);
        auto* edit = Child<QLineEdit>(d, r.edit);
        const int lo = Blend() ? r.blendMin : r.offsetMin, hi = Blend() ? r.blendMax : r.offsetMax;
        const int start = Blend() ? r.blendStart : r.offsetStart;
        EXPECT_EQ(slider->minimum(), lo);
        EXPECT_EQ(slider->maximum(), hi);
        EXPECT_EQ(slider->value(), start);
        EXPECT_EQ(edit->text(), QString::number(start));
        auto* v = qobject_cast<const QIntValidator*>(edit->validator());
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->bottom(), lo);
        EXPECT_EQ(v->top(), hi);
    }
    EXPECT_TRUE(Child<QRadioButton>(d, "rgbRadioButton")->isChecked());
    EXPECT_EQ(Child<QStackedWidget>(d, "widgetStack")->currentIndex(), 0);
}

TEST_P(WindowTintOffsetDlg, TypedTextMovesItsSliderAndALoneMinusMovesItToZero)
{
    auto dlg = Make();
    QWidget* d = dlg->GetDialog();
    const int result = RunWith(*dlg, [&](QWidget* shown) {
        ASSERT_EQ(shown, d);
        EXPECT_EQ(QApplication::activeModalWidget()->objectName(), "CUI_OffsetTintDlg")
            << "the shell keeps the floating windows shown for this name";
        Type(d, "rLineEdit", "40");
        EXPECT_EQ(Child<QSlider>(d, "rSlider")->value(), 40);
        Type(d, "blendingLineEdit", "53");
        EXPECT_EQ(Child<QSlider>(d, "blendingSlider")->value(), 53);
        if (!Blend()) {
            // "-" on its own is the start of a negative number: its slider goes to 0.
            for (const char* e : {"alphaLineEdit", "rLineEdit", "hLineEdit", "sLineEdit"}) {
                // Moves the slider off 0 first; otherwise the check after "-" would pass without
                // the slider having moved. 25 lies within all four ranges.
                Type(d, e, "25");
                Type(d, e, "-");
                const QString slider = QString(e).replace("LineEdit", "Slider");
                EXPECT_EQ(Child<QSlider>(d, slider.toLatin1().constData())->value(), 0) << e;
                // The minus must stay in the field, or the user could not go on to type a negative
                // number.
                EXPECT_EQ(Child<QLineEdit>(d, e)->text(), "-");
            }
        } else {
            // The blend percentage is the one typed (53 * 0.01f lies below 0.53).
            EXPECT_EQ(listener->notices.back().percent, 53);
            const QPixmap swatch = Child<QLabel>(d, "colorBox")->pixmap();
            ASSERT_FALSE(swatch.isNull());
            EXPECT_EQ(QColor(swatch.toImage().pixel(1, 1)), QColor(40, 0, 0)) << "the swatch shows the blend colour";
        }
        ClickOK(d, false);
    });
    EXPECT_EQ(result, 0);
}

TEST_P(WindowTintOffsetDlg, SwitchingToHsvResetsAlphaAndBlendingButKeepsRgb)
{
    auto dlg = Make();
    QWidget* d = dlg->GetDialog();
    RunWith(*dlg, [&](QWidget*) {
        Type(d, "rLineEdit", "40");
        Type(d, "alphaLineEdit", "30");
        Type(d, "blendingLineEdit", "70");
        const size_t before = listener->notices.size();
        Click(d, "hsvRadioButton");
        EXPECT_EQ(Child<QStackedWidget>(d, "widgetStack")->currentIndex(), 1);
        // These are the opening values for each mode, replacing the typed 30 and 70; red is not
        // among the reset controls and keeps 40.
        EXPECT_EQ(Child<QSlider>(d, "alphaSlider")->value(), Blend() ? 255 : 0);
        EXPECT_EQ(Child<QLineEdit>(d, "alphaLineEdit")->text(), Blend() ? "255" : "0");
        EXPECT_EQ(Child<QSlider>(d, "blendingSlider")->value(), Blend() ? 50 : 100);
        EXPECT_EQ(Child<QSlider>(d, "rSlider")->value(), 40);
        EXPECT_EQ(Child<QLineEdit>(d, "rLineEdit")->text(), "40");
        // Two controls are reset and the page changes, yet one notice is expected, so the resets
        // must not each send their own.
        ASSERT_EQ(listener->notices.size(), before + 1) << "the preview changes at once";
        if (Blend()) {
            // HSV 0, 100 %, 100 %: pure red.
            EXPECT_EQ(listener->notices.back().colour, CM_Rgba(255, 0, 0, 255));
        } else {
            EXPECT_EQ(listener->notices.back().param.m_mode, 1);
        }
        Click(d, "rgbRadioButton");
        EXPECT_EQ(Child<QStackedWidget>(d, "widgetStack")->currentIndex(), 0);
        ClickOK(d, false);
    });
}

TEST_P(WindowTintOffsetDlg, OkCommitsExactlyOnceAfterAnyNumberOfPreviews)
{
    auto dlg = Make();
    QWidget* d = dlg->GetDialog();
    const int result = RunWith(*dlg, [&](QWidget*) {
        for (const char* v : {"10", "60", "120"})
            Type(d, "gLineEdit", v);
        Type(d, "alphaLineEdit", "100");
        // The typing has changed the live palette several times, but previews must leave no undo
        // step.
        EXPECT_EQ(listener->Commits(), 0);
        EXPECT_EQ(f.undo.GetUndoCount(), 0u);
        ClickOK(d, true);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(listener->Commits(), 1);
    // The commit has to be the last notice; a preview after it would change the palette outside
    // the undo step.
    EXPECT_TRUE(listener->notices.back().commit);
    ASSERT_EQ(f.undo.GetUndoCount(), 1u);
    EXPECT_EQ(f.undo.GetUndoLabel().ToQString(), Blend() ? "Blend Style" : "Offset Style");
    EXPECT_NE(PaletteFixture::Values(live), opening);
    // One undo must reach the opening values, not those of the last preview, so the recorded step
    // has to start from before the dialog opened.
    ASSERT_TRUE(f.undo.Undo());
    EXPECT_EQ(PaletteFixture::Values(live), opening);
}

TEST_P(WindowTintOffsetDlg, CancelGivesEveryColourItsValueAtOpeningAndRecordsNothing)
{
    auto dlg = Make();
    QWidget* d = dlg->GetDialog();
    const int result = RunWith(*dlg, [&](QWidget*) {
        Type(d, "rLineEdit", "90");
        Type(d, "blendingLineEdit", "100");
        Click(d, "hsvRadioButton");
        Type(d, "hLineEdit", "120");
        Type(d, "vLineEdit", Blend() ? "40" : "-40");
        // Guards the last check: had no preview reached the palette, it would equal the opening
        // values anyway.
        EXPECT_NE(PaletteFixture::Values(live), opening) << "the previews changed the live palette";
        ClickOK(d, false);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(listener->Commits(), 0);
    EXPECT_EQ(f.undo.GetUndoCount(), 0u);
    // Cancel restores the colours through a last, uncommitted notice with neutral values: 0
    // percent in blend mode, zero offsets at full blending in offset mode.
    const TintNotice& last = listener->notices.back();
    if (Blend()) {
        EXPECT_EQ(last.percent, 0);
    } else {
        // Back to 0 although the dialog was left in HSV, where the notices carry 1.
        EXPECT_EQ(last.param.m_mode, 0);
        EXPECT_EQ(last.param.m_blending, 1.0f);
        EXPECT_EQ(last.param.m_alphaOffset, 0);
        EXPECT_EQ(last.param.m_offsets.rgb[0], 0);
    }
    EXPECT_EQ(PaletteFixture::Values(live), opening);
}

// The generator names the runs by mode, giving for example
// Window/WindowTintOffsetDlg.RangesValidatorsAndStartValues/Blend; the names must be unique and
// contain no spaces.
INSTANTIATE_TEST_SUITE_P(Window, WindowTintOffsetDlg, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Blend" : "Offset"; });
