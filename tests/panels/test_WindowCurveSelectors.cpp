// The curve picker and the curve-type list in a real window (Xvfb): entries by
// set and by flags, silent program changes, and a user's choice clicked in the
// open list, the current entry included.
#include "panels/controls/CCurveSelectors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Returns the labels in list order, so one comparison covers count, order and wording; an empty
// combo box gives an empty vector.
std::vector<std::string> Texts(const QComboBox& c)
{
    std::vector<std::string> out;
    for (int i = 0; i < c.count(); ++i)
        out.push_back(c.itemText(i).toStdString());
    return out;
}

class WindowCurveSelectors : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(400, 120);
        // Both combo boxes get the host as parent, so Qt deletes them with it and the raw pointers
        // must not be used once the host is gone.
        picker = new CCurvePickerDlg(host.get(), nullptr);
        picker->move(10, 10);
        types = new CCurveTypeDlg(kSPCurveNone, host.get(), nullptr);
        types->move(200, 10);
        host->show();
        // Choose sends real mouse and key events, which need a window that is on screen. A failed
        // ASSERT here also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
    void TearDown() override { host.reset(); }

    // Opens the list by a click and takes the entry with Return, as a user does.
    void Choose(QComboBox* combo, int index)
    {
        // The popup opens through the event loop, so its view is waited for; a key sent before it
        // shows would not reach the list.
        QTest::mouseClick(combo, Qt::LeftButton);
        VZ_WAIT_TRUE(combo->view()->isVisible());
        QAbstractItemView* v = combo->view();
        // This moves just the highlight in the popup. The combo box takes the entry on Return,
        // which is what makes it count as a user's choice.
        v->setCurrentIndex(v->model()->index(index, 0));
        QTest::keyClick(v, Qt::Key_Return);
        // Waiting for the popup to close lets a second Choose start with a click that opens the
        // list rather than one that lands on an open popup.
        VZ_WAIT_TRUE(!combo->view()->isVisible());
    }

    std::unique_ptr<QWidget> host;
    CCurvePickerDlg* picker = nullptr;
    CCurveTypeDlg* types = nullptr;
};

TEST_F(WindowCurveSelectors, PickerSets)
{
    QSignalSpy spy(picker, &CCurvePickerDlg::CurveSelected);
    // One call of EnableCurvePicker and the list it must give; texts and kinds run in parallel,
    // entry by entry.
    struct Case {
        bool enable;
        int set;
        bool proportional;
        std::vector<std::string> texts;
        std::vector<int> kinds;
        int current;
    };
    // Set 2 has the pivot path and set 3 lacks it, the proportional flag drops V-Scale, and set 1
    // holds FOV alone. Disabled, the picker shows a single None of kind 0 whatever the set, as 0
    // and 5 show.
    const std::vector<Case> cases = {
        {true, 2, false, {"Motion path", "Pivot path", "Velocity-based", "Rotation", "Skewing", "H-Scale", "V-Scale"},
         {7, 8, 5, 3, 4, 2, 1}, 0},
        {true, 2, true, {"Motion path", "Pivot path", "Velocity-based", "Rotation", "Skewing", "H-Scale"},
         {7, 8, 5, 3, 4, 2}, 0},
        {true, 3, false, {"Motion path", "Velocity-based", "Rotation", "Skewing", "H-Scale", "V-Scale"},
         {7, 5, 3, 4, 2, 1}, 0},
        {true, 3, true, {"Motion path", "Velocity-based", "Rotation", "Skewing", "H-Scale"}, {7, 5, 3, 4, 2}, 0},
        {true, 1, false, {"FOV"}, {6}, 0},
        {false, 0, false, {"None"}, {0}, 0},
        {false, 5, false, {"None"}, {0}, 0},
    };
    for (const Case& c : cases) {
        picker->EnableCurvePicker(c.enable, c.set, c.proportional);
        EXPECT_EQ(Texts(*picker), c.texts) << c.set;
        // This must stop the test on a mismatch, because the loop below indexes kinds by the
        // picker's own count.
        ASSERT_EQ(picker->count(), static_cast<int>(c.kinds.size()));
        for (int i = 0; i < picker->count(); ++i)
            EXPECT_EQ(static_cast<int>(picker->KindAt(i)), c.kinds[static_cast<size_t>(i)]);
        EXPECT_EQ(picker->currentIndex(), c.current);
        EXPECT_EQ(picker->isEnabled(), c.enable);
    }
    // No entry of that kind: nothing changes.
    picker->EnableCurvePicker(true, 2, true);
    // The proportional list has Rotation but no V-Scale, so the first call finds its entry and the
    // second leaves Rotation current.
    picker->SelectCurve(kSPRotationAngle);
    EXPECT_EQ(picker->currentText(), "Rotation");
    picker->SelectCurve(kSPScaleNS);
    EXPECT_EQ(picker->currentText(), "Rotation");
    EXPECT_EQ(spy.count(), 0); // rebuilding and selecting are silent
}

TEST_F(WindowCurveSelectors, UserChoiceEmitsEvenTheCurrentEntry)
{
    picker->EnableCurvePicker(true, 2, false);
    QSignalSpy spy(picker, &CCurvePickerDlg::CurveSelected);
    // In set 2 without the proportional flag, index 3 is Rotation and index 6 is V-Scale; the
    // rebuilt list starts at index 0.
    Choose(picker, 3);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].value<enSPFunctionType>(), kSPRotationAngle);
    EXPECT_EQ(picker->currentText(), "Rotation");
    // Rotation is already current, so an index-change signal would stay silent here; the second
    // emission shows that the choice itself is reported.
    Choose(picker, 3);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[1][0].value<enSPFunctionType>(), kSPRotationAngle);
    Choose(picker, 6);
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy[2][0].value<enSPFunctionType>(), kSPScaleNS);
}

TEST_F(WindowCurveSelectors, CurveTypeListFromFlags)
{
    // Two spies tell a user's choice (activated) from a mere change of index
    // (currentIndexChanged). QComboBox emits activated for user actions, not for calls from code.
    QSignalSpy activated(types, qOverload<int>(&QComboBox::activated));
    QSignalSpy changed(types, qOverload<int>(&QComboBox::currentIndexChanged));
    types->EnableCurveType(true, true, true, true);
    EXPECT_EQ(Texts(*types), (std::vector<std::string>{"Interpolation", "Spline", "Velocity-based"}));
    // The second argument governs Interpolation: without it Spline moves from index 1 to 0 and
    // Velocity-based from 2 to 1, so an index has a meaning just for the current list.
    types->EnableCurveType(true, false, true, true);
    EXPECT_EQ(Texts(*types), (std::vector<std::string>{"Spline", "Velocity-based"}));
    EXPECT_EQ(types->GetCurveType(1), kSPCurveVelocityBased);
    EXPECT_EQ(types->GetCurveType(0), kSPCurveSpline);
    types->SelectCurveType(kSPCurveVelocityBased);
    EXPECT_EQ(types->currentIndex(), 1);
    types->SelectCurveType(kSPCurveNone); // none: unchanged
    EXPECT_EQ(types->currentIndex(), 1);
    EXPECT_EQ(activated.count(), 0);
    // Two rebuilds and a selection from code have happened by now, and neither signal was raised.
    EXPECT_EQ(changed.count(), 0);
    // Index 1 is already current, so this too is a choice that changes nothing and still has to be
    // reported.
    Choose(types, 1);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(types->GetCurveType(activated[0][0].toInt()), kSPCurveVelocityBased);
    types->EnableCurveType(false, false, false, false);
    EXPECT_EQ(types->count(), 0);
    EXPECT_FALSE(types->isEnabled());
}

} // namespace
