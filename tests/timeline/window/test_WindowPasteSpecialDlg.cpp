// The timeline's paste-special dialog from its form in a real window: the
// boxes each configuration lets the user change, the boxes that follow
// others as they are clicked, and a drop mode shown and read back.

#include "exposuresheet/DialogTestSupport.h"

#include "timeline/dialogs/TL_PasteSpecialDlg.h"
#include "views/canvas/CCanvasView.h"

#include <QCheckBox>

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the paste-special dialog through its check boxes and compares what it shows with what it
// returns. The box names, in one fixed order, serve as lookup keys and as the layout of a state
// string, so an expected string is read column by column against them. The click test shows a drop
// mode, clicks boxes while the dialog runs, takes the string and then accepts. The round-trip test
// compares the mode read back after OK with the one shown, and the last test gets its dialog from
// a registered maker.
const char* const kBoxes[] = {"m_chMotion",           "m_chRotation",        "m_chScaling",     "m_chPivotPath",
                              "m_chVelocity",         "m_chSkew",            "m_chCreateKeyframe",
                              "m_chDrawingTiming",    "m_chDrawing",         "m_chAutoExtendExposure",
                              "m_chKeyFrameMode",     "m_chUpdateColors"};

class WindowPasteSpecialDlg : public DialogTest {
protected:
    // "E" enabled or "-" disabled, then "x" checked or "." not, per box in kBoxes' order.
    static std::string States(TL_PasteSpecialDlg& dlg)
    {
        std::string out;
        for (const char* name : kBoxes) {
            QCheckBox* box = dlg.GetCheckBox(name);
            EXPECT_NE(box, nullptr) << name;
            // EXPECT_NE lets the function go on, so a missing box has to end it here before the
            // pointer is used; the short string then fails the caller's comparison as well.
            if (!box)
                return out;
            out += box->isEnabled() ? 'E' : '-';
            out += box->isChecked() ? 'x' : '.';
            out += ' ';
        }
        // Each box adds three characters, the last a space. Without the final one, twelve boxes
        // give 35 characters, which is the form of the literals in the cases.
        out.pop_back();
        return out;
    }
    static void Click(TL_PasteSpecialDlg& dlg, const char* name)
    {
        QCheckBox* box = dlg.GetCheckBox(name);
        ASSERT_NE(box, nullptr);
        // Qt ignores clicks on a disabled widget, so a case that clicks a greyed box must fail
        // here instead of comparing a state that never changed.
        ASSERT_TRUE(box->isEnabled()) << name;
        // A check box reacts only on its indicator and label, which may cover less than the
        // widget, so the click goes near the left edge and not to the centre.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
};

TEST_F(WindowPasteSpecialDlg, EachConfigurationHasItsTitleAndReadsTheFormsBoxes)
{
    const std::pair<TL_PasteSpecialDlgIntr::Config, const char*> titles[] = {
        {TL_PasteSpecialDlgIntr::kCutSpecial, "Timeline Cut Special Preferences"},
        {TL_PasteSpecialDlgIntr::kDragAndDrop, "Timeline Drag & Drop Preferences"},
        {TL_PasteSpecialDlgIntr::kPasteSpecial, "Timeline Paste Special Preferences"},
        {TL_PasteSpecialDlgIntr::kAddDefaultKeyframe, "Add Default Keyframe"}};
    for (const auto& [config, title] : titles) {
        TL_PasteSpecialDlg dlg(config, nullptr);
        EXPECT_EQ(dlg.GetDialog()->windowTitle().toStdString(), title);
        EXPECT_EQ(dlg.GetDialog()->objectName().toStdString(), "TL_PasteSpecialDlg");
        EXPECT_TRUE(dlg.GetDialog()->isModal());
        for (const char* name : kBoxes)
            EXPECT_NE(dlg.GetCheckBox(name), nullptr) << name;
        EXPECT_NE(dlg.GetDialog()->findChild<UI_OKCancelButtons*>("m_OKCancelButtons"), nullptr);
    }
}

struct ClickCase {
    const char* what;
    TL_PasteSpecialDlgIntr::Config config;
    // Clicked in this order; a name given twice toggles its box twice, and an empty list checks
    // the state as first shown.
    std::vector<const char*> clicks;
    // States after the clicks (box order as kBoxes).
    const char* after;
};

TEST_F(WindowPasteSpecialDlg, BoxesFollowTheBoxesTheyDependOnAsTheUserClicks)
{
    // The shown mode: every peg function, timing with auto-extend and keyframe mode, drawings, colours.
    DD_DropMode start;
    // Motion, rotation, scaling, pivot path, velocity, skew and drawing timing are not set here:
    // the expected strings rely on a default mode having them on.
    start.SetAutoExtendExposure(true);
    start.SetKeyFrameMode(true);
    start.SetDrawingMode(1);
    start.SetUpdateColors(true);
    start.SetCreateKeyframe(true);
    // In the first case column 8, timing, is unchecked: drawings and colours go grey but keep
    // their check, while auto-extend and keyframe mode lose theirs. In the drag and drop case
    // velocity goes from "Ex" locked as "-x" to "E." and back to "-x", so locking also checks the
    // box.
    const ClickCase cases[] = {
        {"timing off in paste special", TL_PasteSpecialDlgIntr::kPasteSpecial, {"m_chDrawingTiming"},
         "Ex Ex Ex Ex Ex Ex Ex E. -x -. -. -x"},
        {"timing off then on: auto-extend and keyframe mode stay off", TL_PasteSpecialDlgIntr::kPasteSpecial,
         {"m_chDrawingTiming", "m_chDrawingTiming"}, "Ex Ex Ex Ex Ex Ex Ex Ex Ex E. -. Ex"},
        {"auto-extend off greys keyframe mode", TL_PasteSpecialDlgIntr::kPasteSpecial, {"m_chAutoExtendExposure"},
         "Ex Ex Ex Ex Ex Ex Ex Ex Ex E. -. Ex"},
        {"cut special: all three transforms lock path and velocity", TL_PasteSpecialDlgIntr::kCutSpecial, {},
         "Ex Ex Ex -x -x Ex Ex Ex Ex Ex Ex Ex"},
        {"cut special: rotation off gives them back unchecked", TL_PasteSpecialDlgIntr::kCutSpecial,
         {"m_chRotation"}, "Ex E. Ex E. E. Ex Ex Ex Ex Ex Ex Ex"},
        {"drag and drop: rotation off and on locks them again", TL_PasteSpecialDlgIntr::kDragAndDrop,
         {"m_chRotation", "m_chPivotPath", "m_chRotation"}, "Ex Ex Ex -x -x Ex Ex Ex Ex Ex Ex Ex"},
        {"paste special leaves path and velocity alone", TL_PasteSpecialDlgIntr::kPasteSpecial,
         {"m_chRotation", "m_chVelocity"}, "Ex E. Ex Ex E. Ex Ex Ex Ex Ex Ex Ex"},
        {"default keyframe: only the six peg boxes", TL_PasteSpecialDlgIntr::kAddDefaultKeyframe,
         {"m_chSkew", "m_chPivotPath"}, "Ex Ex Ex E. Ex E. -x -x -x -x -x -x"},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        TL_PasteSpecialDlg dlg(c.config, nullptr);
        dlg.SetDropMode(start);
        std::string after;
        const int result = Run(dlg, [&] {
            for (const char* name : c.clicks)
                Click(dlg, name);
            // Taken before OK, while the dialog is still open with the boxes as the clicks left
            // them.
            after = States(dlg);
            ClickOK(dlg);
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(WindowPasteSpecialDlg, AModeShownComesBackTheSameAndCancelReportsIt)
{
    DD_DropMode modes[3];
    // The default: drawing setting 2 shows drawings unchecked and comes back as 2.
    modes[1].SetMotion(false);
    modes[1].SetSkew(false);
    modes[1].SetCreateKeyframe(true);
    modes[1].SetDrawingMode(1);
    modes[1].SetUpdateColors(true);
    modes[2].SetRotation(false);
    modes[2].SetPivotPath(false);
    modes[2].SetVelocity(false);
    modes[2].SetDrawingTiming(true);
    modes[2].SetAutoExtendExposure(true);
    modes[2].SetKeyFrameMode(true);
    for (const DD_DropMode& mode : modes) {
        TL_PasteSpecialDlg dlg(TL_PasteSpecialDlgIntr::kPasteSpecial, nullptr);
        dlg.SetDropMode(mode);
        EXPECT_EQ(dlg.GetCheckBox("m_chDrawing")->isChecked(), mode.GetDrawingMode() == 1);
        EXPECT_EQ(Run(dlg, [&] { ClickOK(dlg); }), 1);
        EXPECT_EQ(dlg.Result(), 1);
        // Compares the whole mode, so the dialog must remember what a box cannot show: an
        // unchecked drawings box alone does not tell setting 2 from other values than 1.
        EXPECT_TRUE(dlg.GetDropMode() == mode);
    }
    TL_PasteSpecialDlg dlg(TL_PasteSpecialDlgIntr::kPasteSpecial, nullptr);
    EXPECT_EQ(Run(dlg, [&] { ClickCancel(dlg); }), 0);
    EXPECT_EQ(dlg.Result(), 0);
}

TEST_F(WindowPasteSpecialDlg, TheCanvasPasteSpecialMakerBuildsThePasteConfiguration)
{
    const auto& maker = VZ_PasteSpecialMakers::Instance().timeline;
    ASSERT_TRUE(static_cast<bool>(maker));
    // The maker hands over a raw pointer that the caller must delete. The argument 2 selects the
    // paste configuration, while 7 below gives no dialog at all.
    std::unique_ptr<UT_Dialog> made(maker(nullptr, 2));
    auto* dlg = dynamic_cast<TL_PasteSpecialDlg*>(made.get());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetConfig(), TL_PasteSpecialDlgIntr::kPasteSpecial);
    EXPECT_EQ(std::unique_ptr<UT_Dialog>(maker(nullptr, 7)), nullptr);
}

} // namespace
