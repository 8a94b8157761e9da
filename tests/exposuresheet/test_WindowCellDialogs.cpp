// The create-cell, exposure, extend-exposure, cycle and rename-cell dialogs
// in a real window: presets, the all-elements toggle, ranges and refusals.
#include "DialogTestSupport.h"

#include "exposuresheet/dialogs/DS_CellDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

namespace {

// Needs no scene: these dialogs work on plain values, so each test only builds a dialog and reads
// its getters.
class WindowCellDialogs : public DialogTest {};

TEST_F(WindowCellDialogs, ANewCreateCellDialogShowsOneBeforeAndNamedOnlyWhenAllowed)
{
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed);
        CCreateCellDialog dlg(allowed, nullptr);
        auto* count = Child<QSpinBox>(dlg, "m_numberEdit");
        auto* named = Child<QCheckBox>(dlg, "m_namedCheckBox");
        EXPECT_EQ(count->value(), 1);
        EXPECT_EQ(count->minimum(), 1);
        EXPECT_EQ(count->maximum(), 999);
        EXPECT_TRUE(dlg.GetBefore());
        // The argument decides both whether the box can be used and whether it starts ticked.
        EXPECT_EQ(dlg.GetNamed(), allowed);
        EXPECT_EQ(named->isEnabled(), allowed);
        EXPECT_FALSE(dlg.GetInAllElements());
        const int result = Run(dlg, [&] {
            QTest::mouseClick(Child<QRadioButton>(dlg, "m_afterButton"), Qt::LeftButton);
            Retype(count, QStringLiteral("12"));
            ClickOK(dlg);
        });
        EXPECT_EQ(result, 1);
        EXPECT_FALSE(dlg.GetBefore());
        EXPECT_EQ(dlg.GetNumber(), 12);
    }
}

// A starting state of the named box and the pairs expected after successive clicks on the
// all-elements box. The length of the list is also the number of clicks.
struct ToggleCase {
    const char* what;
    bool allowed, namedBefore;
    // After each click on the all-elements box: named checked, enabled.
    std::vector<std::pair<bool, bool>> states;
};

TEST_F(WindowCellDialogs, TheAllElementsBoxKeepsCellsBlankAndGivesTheNamedBoxBack)
{
    // In the second row the first click unticks and disables the named box, and the second click
    // enables it with its tick restored. In the first row it comes back enabled but unticked, as
    // the user had left it. Where naming is not allowed it stays disabled throughout.
    const ToggleCase cases[] = {
        {"allowed, named off", true, false, {{false, false}, {false, true}, {false, false}}},
        {"allowed, named on", true, true, {{false, false}, {true, true}, {false, false}, {true, true}}},
        {"not allowed", false, false, {{false, false}, {false, false}, {false, false}}},
    };
    for (const ToggleCase& c : cases) {
        SCOPED_TRACE(c.what);
        CCreateCellDialog dlg(c.allowed, nullptr);
        auto* named = Child<QCheckBox>(dlg, "m_namedCheckBox");
        auto* all = Child<QCheckBox>(dlg, "m_inAllElementsCheckBox");
        std::vector<std::pair<bool, bool>> seen;
        const int result = Run(dlg, [&] {
            // A new dialog starts with the box ticked when naming is allowed, so only the first
            // row needs this click.
            if (named->isEnabled() && named->isChecked() != c.namedBefore)
                QTest::mouseClick(named, Qt::LeftButton, {}, QPoint(5, named->height() / 2));
            EXPECT_EQ(named->isChecked(), c.namedBefore);
            for (size_t i = 0; i < c.states.size(); ++i) {
                QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(5, all->height() / 2));
                seen.emplace_back(named->isChecked(), named->isEnabled());
            }
            ClickOK(dlg);
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(seen, c.states);
        // The all-elements box starts off, so an odd number of clicks leaves it on. Three clicks
        // end ticked, four end unticked.
        EXPECT_EQ(dlg.GetInAllElements(), c.states.size() % 2 == 1);
    }
}

TEST_F(WindowCellDialogs, ExtendExposureFromFrameNineRefusesNineAndAcceptsTen)
{
    DS_ExtendExposureDlg dlg(9, nullptr);
    // Run as the timeline runs it: through the interface.
    DS_ExtendExposureDlgInterface& asInterface = dlg;
    asInterface.SetFrame(9);
    auto* frame = Child<QSpinBox>(dlg, "m_frameEdit");
    EXPECT_EQ(frame->minimum(), 1);
    EXPECT_EQ(frame->maximum(), 16000);
    // The preset is selected, so the first digit a user types replaces it.
    EXPECT_EQ(frame->findChild<QLineEdit*>()->selectedText(), QStringLiteral("9"));
    const int result = Run(dlg, [&] {
        // Frame 9 is still in the field, so this OK is refused: the dialog reports the error and
        // stays open, which lets the same session go on with 10.
        ClickOK(dlg);
        EXPECT_TRUE(dlg.GetDialog()->isVisible());
        Retype(frame, QStringLiteral("10"));
        ClickOK(dlg);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(asInterface.GetFrame(), 10);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].title, "Error");
    // The smallest accepted frame is one past the 9 the dialog was opened with.
    EXPECT_EQ(recorder.messages[0].text, "Frame number must be greater or equal to 10");
}

TEST_F(WindowCellDialogs, ExtendExposureMaximumIsKeptBetweenOneAndSixteenThousand)
{
    DS_ExtendExposureDlg dlg(0, nullptr);
    auto* frame = Child<QSpinBox>(dlg, "m_frameEdit");
    // Pairs of requested and resulting maximum. Both bounds clamp: 0 becomes 1 and 20000 becomes
    // 16000. The later rows show that the maximum can shrink to 500 and grow again.
    const std::pair<unsigned, int> cases[] = {{0, 1}, {20000, 16000}, {500, 500}, {16000, 16000}};
    for (const auto& c : cases) {
        static_cast<DS_ExtendExposureDlgInterface&>(dlg).setMaxValue(c.first);
        EXPECT_EQ(frame->maximum(), c.second) << c.first;
    }
    dlg.setFirstFrame(4);
    // The getter returns one more than the value set, so 4 comes back as 5.
    EXPECT_EQ(dlg.GetFirstFrame(), 5);
}

TEST_F(WindowCellDialogs, ExposureAndCycleSpinsStayInTheirRanges)
{
    {
        CExposureDialog dlg(nullptr);
        dlg.SetFrames(4);
        auto* spin = Child<QSpinBox>(dlg, "m_framesEdit");
        EXPECT_EQ(spin->minimum(), 1);
        EXPECT_EQ(spin->maximum(), 999);
        EXPECT_EQ(spin->findChild<QLineEdit*>()->selectedText(), QStringLiteral("4"));
        const int result = Run(dlg, [&] {
            Retype(spin, QStringLiteral("1000"));
            EXPECT_EQ(spin->value(), 100); // the fourth digit does not fit
            Retype(spin, QStringLiteral("6"));
            ClickOK(dlg);
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(dlg.GetFrames(), 6);
    }
    {
        DS_CreateCycleDlg dlg(nullptr);
        auto* spin = Child<QSpinBox>(dlg, "m_cycleEdit");
        EXPECT_EQ(spin->minimum(), 2);
        EXPECT_EQ(spin->maximum(), 100);
        const int result = Run(dlg, [&] {
            Retype(spin, QStringLiteral("7"));
            // Up steps from the number just typed, so 7 becomes 8 without a Return in between.
            QTest::keyClick(spin, Qt::Key_Up);
            ClickOK(dlg);
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(dlg.GetCycle(), 8);
        // Stepping below the minimum stops there.
        spin->setValue(2);
        spin->stepDown();
        EXPECT_EQ(dlg.GetCycle(), 2);
        spin->setValue(100);
        spin->stepUp();
        // The spin box does not wrap round from 100 to 2.
        EXPECT_EQ(dlg.GetCycle(), 100);
    }
}

// Either message or name is set, never both: message for a refusal, name for an accepted result.
struct RenameCellCase {
    const char* what;
    const char* preset;
    const char* typed; // null: keep the preset
    const char* message;
    const char* name;
};

TEST_F(WindowCellDialogs, RenameCellTrimsAndRefusesInvalidAndEmptyNames)
{
    // SetName does not filter its text, so a colon can reach the field and OK has to refuse it.
    // Blanks, tabs and line feeds are removed at both ends, which turns the third preset into 12b.
    const RenameCellCase cases[] = {
        {"a colon preset", "a:b", nullptr, "Invalid character : \\ / : * ? < > \" | .", nullptr},
        {"emptied", "12", "", "The name of the cell cannot be empty.", nullptr},
        {"trimmed", "\t 12b \n", nullptr, nullptr, "12b"},
        {"typed", "1", "Head", nullptr, "Head"},
    };
    for (const RenameCellCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder belongs to the fixture, which lives for the whole test, so messages of the
        // previous row would otherwise be counted in this one.
        recorder.messages.clear();
        CRenameCellDlg dlg(true, nullptr);
        dlg.SetName(UT_String(c.preset));
        auto* edit = Child<QLineEdit>(dlg, "m_nameEdit");
        const int result = Run(dlg, [&] {
            if (c.typed != nullptr)
                Retype(edit, QString::fromUtf8(c.typed));
            ClickOK(dlg);
            // A refused OK leaves the dialog open, and Cancel is then needed to end it with 0.
            // After an accepted OK it is already closed.
            if (c.message != nullptr)
                ClickCancel(dlg);
        });
        if (c.message != nullptr) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(recorder.Texts(), std::vector<std::string>{c.message});
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(dlg.GetName().utf8(), c.name);
        }
    }
}

TEST_F(WindowCellDialogs, RenameCellOfAnImageSaysImage)
{
    // The first argument picks the wording of title and label: true for a drawing, false for an
    // image.
    CRenameCellDlg image(false, nullptr);
    EXPECT_EQ(image.GetDialog()->windowTitle(), QStringLiteral("Rename Image"));
    EXPECT_EQ(Child<QLabel>(image, "m_nameLabel")->text(), QStringLiteral("Image Name:"));
    CRenameCellDlg drawing(true, nullptr);
    EXPECT_EQ(drawing.GetDialog()->windowTitle(), QStringLiteral("Rename Drawing"));
    EXPECT_EQ(Child<QLabel>(drawing, "m_nameLabel")->text(), QStringLiteral("Drawing Name:"));
}

} // namespace
