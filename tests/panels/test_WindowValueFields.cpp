// The curve editor's value fields in a real window (Xvfb): typed with QTest,
// their commits read with QSignalSpy.
#include "gui/fields/GUT_LineEdit.h"
#include "panels/controls/CValuesDlg.h"
#include "panels/controls/DoubleRoundUp.h"

#include <QApplication>
#include <QBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The cut works on the decimal text: binary multiplication would turn 0.57
// into 0.5699 and 1.005 into 1.0049.
struct Cut {
    // One row holds the typed text, the text expected after the cut to four decimals, and the
    // number expected from it. The same rows feed the direct test of the cut and the test that
    // types into the value field.
    const char* typed;
    const char* shown;
    double sent;
};
// Digits past the fourth are dropped, not rounded: 1.23459 becomes 1.2345, and -1.23456 becomes
// -1.2345, toward zero. Short numbers are padded with zeros, a comma becomes a point, exponents
// are written out before the cut, and a negative number cut down to zero loses its sign.
const Cut kCuts[] = {
    {"0.57", "0.5700", 0.57},       {"1.005", "1.0050", 1.005},     {"1.23459", "1.2345", 1.2345},
    {"-1.23456", "-1.2345", -1.2345}, {"3.14159", "3.1415", 3.1415}, {"7", "7.0000", 7.0},
    {"2,5", "2.5000", 2.5},         {"-0.00009", "0.0000", 0.0},    {"123456789.987654", "123456789.9876", 123456789.9876},
    {"1e-5", "0.0000", 0.0},        {"4.1", "4.1000", 4.1},          {"0.29", "0.2900", 0.29},
};

TEST(ValueCut, CutsOnTheDecimalText)
{
    DoubleRoundUp cut(nullptr, 4);
    for (const Cut& c : kCuts) {
        QString t = QString::fromUtf8(c.typed);
        // Rewrites the string in place, so t holds the cut text for both checks below.
        cut.roundDouble(t);
        EXPECT_EQ(t.toStdString(), c.shown) << c.typed;
        // Exact comparison of doubles works here because both sides come from decimal text of the
        // same value: 0.5700 and 0.57 parse to the same double.
        EXPECT_EQ(CDecimalValidator::ReadNumber(t), c.sent) << c.typed;
    }
    // A precision of -1 turns the cut off and leaves the text as it is.
    DoubleRoundUp none(nullptr, -1);
    QString t = "1.23456789";
    none.roundDouble(t);
    EXPECT_EQ(t, "1.23456789");
    // With precision 0 the decimal point goes too, and -9.99 becomes -9, not -10.
    DoubleRoundUp whole(nullptr, 0);
    t = "-9.99";
    whole.roundDouble(t);
    EXPECT_EQ(t, "-9");
}

TEST(ValueCut, ValidatorBoundsAndComma)
{
    DoubleRoundUp cut(nullptr, 4);
    // The validator does not enforce the four places while typing; surplus digits are accepted and
    // only roundDouble removes them.
    EXPECT_EQ(cut.decimals(), 1000);
    EXPECT_TRUE(std::isinf(cut.bottom()) && cut.bottom() < 0);
    EXPECT_TRUE(std::isinf(cut.top()) && cut.top() > 0);
    int pos = 0;
    QString t = "12,75";
    // validate takes the text by reference and replaces the comma itself, so t has to be compared
    // after the call.
    EXPECT_EQ(cut.validate(t, pos), QValidator::Acceptable);
    EXPECT_EQ(t, "12.75");
    t = "12a";
    EXPECT_EQ(cut.validate(t, pos), QValidator::Invalid);
    // Text that is no number reads as 0.0, so a caller cannot tell it from a typed zero.
    EXPECT_EQ(CDecimalValidator::ReadNumber("abc"), 0.0);
}

// The fixture places the value fields next to a plain line edit in an active window. Commits
// depend on keyboard focus: Type enters text in one field, then either Return or a move of the
// focus to the other edit ends the entry. Tests read the result from ValuesChanged, which carries
// the field and the number, and from the text left in the field.
class WindowValueFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        auto* box = new QHBoxLayout(host.get());
        dlg = new CValuesDlg(host.get());
        // Stands outside the dialog, so focusing it takes the focus away from whichever value
        // field had it.
        other = new QLineEdit(host.get());
        box->addWidget(dlg);
        box->addWidget(other);
        host->show();
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        // A widget gets keyboard focus only in the active window; without this wait, Focus could
        // time out.
        VZ_WAIT_TRUE(QApplication::activeWindow() == host.get());
    }
    void TearDown() override { host.reset(); }

    GUT_LineEdit* Edit(int f) { return dlg->GetLineEdit(f); }
    void Focus(QWidget* w)
    {
        w->setFocus(Qt::OtherFocusReason);
        VZ_WAIT_TRUE(w->hasFocus());
    }
    void Type(int f, const char* text)
    {
        Focus(Edit(f));
        // Selecting everything first makes the first key replace the old text, including a "---",
        // instead of adding to it.
        Edit(f)->selectAll();
        QTest::keyClicks(Edit(f), QString::fromUtf8(text));
    }

    std::unique_ptr<QWidget> host;
    CValuesDlg* dlg = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(WindowValueFields, SetFieldTexts)
{
    // A whole number is shown without decimals, 2.0 as "2", while any fraction gets four places,
    // 2.25 as "2.2500".
    dlg->SetField(CValuesDlg::eValue, 2.0, false);
    EXPECT_EQ(Edit(1)->text(), "2");
    dlg->SetField(CValuesDlg::eValue, 2.25, false);
    EXPECT_EQ(Edit(1)->text(), "2.2500");
    dlg->SetField(CValuesDlg::eValue, -0.33333, false);
    EXPECT_EQ(Edit(1)->text(), "-0.3333");
    dlg->SetField(CValuesDlg::eFrame, -3, false);
    EXPECT_EQ(Edit(0)->text(), "-3");
    // With the third argument true the field shows "---" whatever number is passed, and reads back
    // as 0.0 rather than 5.5.
    dlg->SetField(CValuesDlg::eDist1, 5.5, true);
    EXPECT_EQ(Edit(2)->text(), "---");
    EXPECT_EQ(dlg->GetField(CValuesDlg::eDist1), 0.0);
    EXPECT_EQ(dlg->GetLineEdit(-1), nullptr);
    // Valid indexes run from 0 to 5; one step outside on either side gives null.
    EXPECT_EQ(dlg->GetLineEdit(6), nullptr);
    EXPECT_NE(dlg->GetLineEdit(5), nullptr);
    // This variant has only fields 0 and 1, so index 2 is already outside.
    C1DValuesDlg one(nullptr);
    EXPECT_EQ(one.GetLineEdit(2), nullptr);
    EXPECT_NE(one.GetLineEdit(1), nullptr);
}

TEST_F(WindowValueFields, TypedCutTable)
{
    QSignalSpy spy(dlg, &CValuesDlg::ValuesChanged);
    for (const Cut& c : kCuts) {
        // Cleared for each row, so spy[0] is the signal of this row.
        spy.clear();
        Type(CValuesDlg::eValue, c.typed);
        QTest::keyClick(Edit(1), Qt::Key_Return);
        EXPECT_EQ(Edit(1)->text().toStdString(), c.shown) << c.typed;
        // Exactly one signal per Return: the commit must not be reported a second time.
        ASSERT_EQ(spy.count(), 1) << c.typed;
        EXPECT_EQ(spy[0][0].value<CValuesDlg::enFields_t>(), CValuesDlg::eValue);
        EXPECT_EQ(spy[0][1].toDouble(), c.sent) << c.typed;
        EXPECT_EQ(Edit(1)->selectedText(), Edit(1)->text()); // Return selects the whole text
    }
    // The frame is sent as typed.
    spy.clear();
    // Unlike the value field, the frame field neither cuts nor pads: 120.5 stays "120.5" and does
    // not become "120.5000".
    Type(CValuesDlg::eFrame, "120.5");
    QTest::keyClick(Edit(0), Qt::Key_Return);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].value<CValuesDlg::enFields_t>(), CValuesDlg::eFrame);
    EXPECT_EQ(spy[0][1].toDouble(), 120.5);
    EXPECT_EQ(Edit(0)->text(), "120.5");
}

TEST_F(WindowValueFields, ReturnAlwaysFocusLossOnlyOnChange)
{
    dlg->SetField(CValuesDlg::eValue, 4.0, false);
    dlg->SetField(CValuesDlg::eDist2, 0.0, true);
    QSignalSpy spy(dlg, &CValuesDlg::ValuesChanged);
    Focus(Edit(1));
    // Return commits even when nothing was edited, so pressing it twice sends two signals.
    QTest::keyClick(Edit(1), Qt::Key_Return);
    QTest::keyClick(Edit(1), Qt::Key_Return);
    EXPECT_EQ(spy.count(), 2);
    Focus(other); // unchanged: nothing
    EXPECT_EQ(spy.count(), 2);
    Focus(Edit(4)); // "---" left unedited: nothing
    Focus(other);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(Edit(4)->text(), "---");
    Type(CValuesDlg::eDist2, "1.23456");
    // Losing the focus commits an edited field just as Return does, with the same cut: 1.23456 is
    // sent and shown as 1.2345.
    Focus(other);
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy[2][0].value<CValuesDlg::enFields_t>(), CValuesDlg::eDist2);
    EXPECT_EQ(spy[2][1].toDouble(), 1.2345);
    EXPECT_EQ(Edit(4)->text(), "1.2345");
    // Here the cursor goes back to the start with nothing selected, whereas Return keeps the whole
    // text selected.
    EXPECT_FALSE(Edit(4)->hasSelectedText());
    EXPECT_EQ(Edit(4)->cursorPosition(), 0);
    // Committed: leaving it again unchanged sends nothing.
    Focus(Edit(4));
    Focus(other);
    EXPECT_EQ(spy.count(), 3);
}

TEST_F(WindowValueFields, EscapeRestoresEveryField)
{
    dlg->SetField(CValuesDlg::eFrame, 12, false);
    dlg->SetField(CValuesDlg::eValue, 2.5, false);
    dlg->SetField(CValuesDlg::eDist1, 0, true);
    Focus(other);
    QSignalSpy spy(dlg, &CValuesDlg::ValuesChanged);
    // Fields 0 and 2 are changed without having the focus, so Escape pressed in field 1 must
    // restore them as well, to what SetField last showed, "---" included.
    Edit(0)->setText("99");
    Edit(2)->setText("7");
    Type(CValuesDlg::eValue, "8.8");
    QTest::keyClick(Edit(1), Qt::Key_Escape);
    EXPECT_EQ(Edit(0)->text(), "12");
    EXPECT_EQ(Edit(1)->text(), "2.5000");
    EXPECT_EQ(Edit(2)->text(), "---");
    EXPECT_EQ(spy.count(), 0);
    Focus(other); // restored: the focus loss finds nothing changed
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(WindowValueFields, DirectionRebuildsOverSameFields)
{
    // Remembers the widgets by address, to show later that a change of direction moves the same
    // edits and creates no new ones.
    QWidget* fields[6];
    for (int i = 0; i < 6; ++i)
        fields[i] = Edit(i);
    auto* box = qobject_cast<QBoxLayout*>(dlg->layout());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->direction(), QBoxLayout::TopToBottom);
    EXPECT_EQ(box->count(), 4); // three groups and the stretch
    dlg->setLayoutDirection(UI_MultipleDirectionWidgetInterface::eHorizontal);
    // Fetched again, because the change of direction may have replaced the layout and the earlier
    // pointer must not be relied on.
    box = qobject_cast<QBoxLayout*>(dlg->layout());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->direction(), QBoxLayout::LeftToRight);
    EXPECT_EQ(box->count(), 4);
    // Still six, not twelve: the rebuild leaves no second set of edits behind.
    EXPECT_EQ(dlg->findChildren<GUT_LineEdit*>().size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Edit(i), fields[i]);
    QApplication::processEvents();
    // In a row the right group stands right of the left group.
    VZ_WAIT_TRUE(Edit(4)->mapTo(dlg, QPoint()).x() > Edit(2)->mapTo(dlg, QPoint()).x());
    EXPECT_GT(Edit(2)->mapTo(dlg, QPoint()).x(), Edit(0)->mapTo(dlg, QPoint()).x());
    dlg->setLayoutDirection(UI_MultipleDirectionWidgetInterface::eVertical);
    QApplication::processEvents();
    // Back in a column the groups stand one below the other, so the same pair is now compared by
    // y.
    VZ_WAIT_TRUE(Edit(4)->mapTo(dlg, QPoint()).y() > Edit(2)->mapTo(dlg, QPoint()).y());
    EXPECT_EQ(dlg->findChildren<GUT_LineEdit*>().size(), 6);
    // Switches off fields 2 to 5 only; 0 and 1 stay enabled.
    dlg->EnableBezierFields(false);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Edit(i)->isEnabled(), i < 2);
}

} // namespace
