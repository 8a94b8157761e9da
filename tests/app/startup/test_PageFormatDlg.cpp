// The page-format form: the page chosen in the preferences, the parameters
// it gives, Create storing the choice, and which buttons each host shows.
#include "app/startup/NewProjectTestSupport.h"

#include "app/startup/SU_PageFormatDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <array>

namespace {

class PageFormatTest : public NewProjectTest {
protected:
    void SetUp() override
    {
        NewProjectTest::SetUp();
        UseWidgetForm("SU_PageFormatWidget.ui");
    }
    // EXPECT is used because ASSERT cannot appear in a function that returns a value. A failed
    // load thus comes back as null, and callers must check for it before using the form.
    std::unique_ptr<SU_PageFormatDlg> Make(bool withCreate, bool withCancel)
    {
        auto w = LoadForm<SU_PageFormatDlg>();
        EXPECT_NE(w, nullptr);
        if (w != nullptr) {
            w->FinishCreate(withCreate, withCancel);
            w->InitializeContents();
        }
        return w;
    }
    // The last two numbers are width and height: Letter gives 640, 823 in portrait and 823, 640 in
    // landscape.
    static std::array<int, 3> Size(const SU_PageFormatDlg& w, QString* name = nullptr)
    {
        UT_String n;
        std::array<int, 3> v{};
        w.GetNewProjectParams(n, v[0], v[1], v[2]);
        if (name != nullptr)
            *name = n.ToQString();
        return v;
    }
    static QStringList Items(const QComboBox* combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i) + "=" + combo->itemData(i).toString();
        return items;
    }
};

TEST_F(PageFormatTest, FirstUseGivesLetterPortraitAndAnUntitledPage)
{
    auto w = Make(true, false);
    ASSERT_NE(w, nullptr);
    auto* formats = w->findChild<QComboBox*>("_PageFormat");
    // The number after "=" is the item data, and that is what Create stores, not the row: A4 sits
    // in row 0 but is stored as 6.
    EXPECT_EQ(Items(formats), (QStringList{"A4=6", "Letter=1"}));
    EXPECT_EQ(formats->currentText(), "Letter");
    EXPECT_TRUE(w->findChild<QRadioButton*>("_Portrait")->isChecked());
    EXPECT_FALSE(w->findChild<QRadioButton*>("_Landscape")->isChecked());
    QString name;
    EXPECT_EQ(Size(*w, &name), (std::array<int, 3>{1, 640, 823}));
    EXPECT_EQ(name, "Untitled");
    EXPECT_TRUE(w->windowTitle().endsWith(" - Page format"));
}

TEST_F(PageFormatTest, A4LandscapeThenCreateStoresTheChoice)
{
    auto w = Make(true, false);
    ASSERT_NE(w, nullptr);
    QSignalSpy created(w.get(), &SU_NewProjectWidgetInterface::CreateClicked);
    auto* formats = w->findChild<QComboBox*>("_PageFormat");
    // findText gives -1 for an unknown text, which would clear the selection, so this also relies
    // on the exact caption "A4".
    formats->setCurrentIndex(formats->findText("A4"));
    w->findChild<QRadioButton*>("_Landscape")->click();
    // Nothing is stored before Create.
    EXPECT_EQ(PR_Preferences::GetInstance()->m_pageFormat, 1);
    w->findChild<QPushButton*>("Create")->click();
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(PR_Preferences::GetInstance()->m_pageFormat, 6);
    EXPECT_EQ(PR_Preferences::GetInstance()->m_pageOrientation, 1);
    EXPECT_EQ(Size(*w), (std::array<int, 3>{1, 888, 622}));

    // The next form starts from the stored choice.
    auto next = Make(true, false);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->findChild<QComboBox*>("_PageFormat")->currentText(), "A4");
    EXPECT_TRUE(next->findChild<QRadioButton*>("_Landscape")->isChecked());
}

TEST_F(PageFormatTest, ButtonsAndSpacingFollowTheHost)
{
    const struct {
        bool withCreate, withCancel;
        bool createShown, cancelShown, spacingShown;
    } cases[] = {
        {true, false, true, false, false},
        {false, false, false, false, false},
        {true, true, true, true, true},
        {false, true, false, true, false},
    };
    for (const auto& c : cases) {
        auto w = Make(c.withCreate, c.withCancel);
        ASSERT_NE(w, nullptr);
        const std::string what = std::to_string(c.withCreate) + "," + std::to_string(c.withCancel);
        // isHidden tells whether the widget itself was hidden. isVisible would be false for every
        // child here, because the form is never shown.
        EXPECT_EQ(!w->findChild<QPushButton*>("Create")->isHidden(), c.createShown) << what;
        EXPECT_EQ(!w->findChild<QPushButton*>("Cancel")->isHidden(), c.cancelShown) << what;
        EXPECT_EQ(!w->findChild<QFrame*>("spacing")->isHidden(), c.spacingShown) << what;
        QSignalSpy created(w.get(), &SU_NewProjectWidgetInterface::CreateClicked);
        QSignalSpy cancelled(w.get(), &SU_NewProjectWidgetInterface::CancelClicked);
        // click() also works on a hidden button, so a count of zero proves that the unwanted
        // button sends no signal, not merely that it is out of sight.
        w->findChild<QPushButton*>("Create")->click();
        w->findChild<QPushButton*>("Cancel")->click();
        EXPECT_EQ(created.count(), c.withCreate ? 1 : 0) << what;
        EXPECT_EQ(cancelled.count(), c.withCancel ? 1 : 0) << what;
    }
}

TEST_F(PageFormatTest, TheParametersAreAlwaysValid)
{
    // Make cannot be used here: the signal comes during FinishCreate, so the spy has to be
    // attached between loading and that call.
    auto w = LoadForm<SU_PageFormatDlg>();
    ASSERT_NE(w, nullptr);
    QSignalSpy validity(w.get(), &SU_NewProjectWidgetInterface::ValidityOfParameters);
    w->FinishCreate(false, false);
    ASSERT_EQ(validity.count(), 1);
    EXPECT_TRUE(validity.at(0).at(0).toBool());
}

TEST_F(PageFormatTest, AFormatOutsideTheListSelectsNothingAndCreateStoresFormatZero)
{
    // 3 is neither of the codes in the list (6 and 1), and 7 matches no orientation button. Both
    // must be set before the form is made.
    PR_Preferences::GetInstance()->m_pageFormat = 3;
    PR_Preferences::GetInstance()->m_pageOrientation = 7;
    auto w = Make(true, false);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->findChild<QComboBox*>("_PageFormat")->currentIndex(), -1);
    EXPECT_EQ(w->OrientationGroup()->checkedId(), -1);
    // Create with nothing selected overwrites the stored 3 with 0, and the form still gives a
    // usable size, the same as Letter portrait.
    w->findChild<QPushButton*>("Create")->click();
    EXPECT_EQ(PR_Preferences::GetInstance()->m_pageFormat, 0);
    EXPECT_EQ(Size(*w), (std::array<int, 3>{1, 640, 823}));
}

TEST_F(PageFormatTest, AFormWithOnlyPortraitMakesNoGroup)
{
    UseWidgetForm("SU_PageFormatPortraitOnly.ui");
    // 1 is landscape, for which this form has no button. Portrait stays unchecked, yet the size
    // below still follows the stored value: 823 wide, 640 high.
    PR_Preferences::GetInstance()->m_pageOrientation = 1;
    auto w = Make(true, false);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->OrientationGroup(), nullptr);
    // Looks for a group left among the form's children, which the null accessor alone would not
    // reveal.
    EXPECT_EQ(w->findChildren<QButtonGroup*>().size(), 0);
    EXPECT_FALSE(w->findChild<QRadioButton*>("_Portrait")->isChecked());
    QSignalSpy created(w.get(), &SU_NewProjectWidgetInterface::CreateClicked);
    w->findChild<QPushButton*>("Create")->click();
    EXPECT_EQ(created.count(), 1);
    // With no group to ask, Create leaves the stored orientation as it was and still stores the
    // format.
    EXPECT_EQ(PR_Preferences::GetInstance()->m_pageOrientation, 1);
    EXPECT_EQ(PR_Preferences::GetInstance()->m_pageFormat, 1);
    EXPECT_EQ(Size(*w), (std::array<int, 3>{1, 823, 640}));
}

} // namespace
