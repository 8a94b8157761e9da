// The action combo box in a real popup: choices, the separator and command
// rows; commands validated when the list opens (a disabled one neither
// closes the list nor runs); a command row never becomes the value, its
// click closes the list and runs it; choices added later stay above the
// commands; ampersands are not shown; forms build the box by class name.
#include "app/shell/AppTestSupport.h"

#include "app/startup/SU_FileLabelWidget.h"
#include "app/widgets/GUT_ActionComboBox.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/forms/UI_WidgetFactory.h"

#include <QBuffer>
#include <QListWidget>
#include <QTest>

#include <memory>

namespace {

// Stands in for a program part that carries out commands. The tests set the enabled flags and read
// the run counters. Only the On slots are connected by name in SetUp, yet the OnUpdate slots are
// expected to be called too, so each pair must keep its matching names. Q_OBJECT in a source file
// also needs the .moc include at the end.
class PaletteCommands : public QObject {
    Q_OBJECT
public:
    bool newEnabled = true;
    bool deleteEnabled = false;
    int newRuns = 0;
    int deleteRuns = 0;
public slots:
    void OnNewPalette() { ++newRuns; }
    void OnUpdateNewPalette(GUT_CmdUI* cmd) { cmd->SetEnabled(newEnabled); }
    void OnDeletePalette() { ++deleteRuns; }
    void OnUpdateDeletePalette(GUT_CmdUI* cmd) { cmd->SetEnabled(deleteEnabled); }
};

// Every test starts with the box shown and five rows: choices at 0 and 1, the separator at 2, and
// the commands at 3 and 4. Tests that change the lists have to count the rows anew.
class WindowActionComboBox : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // This name must equal the one given to GUT_ActionTarget below, since the actions find
        // their receiver by it.
        m_target.setObjectName("paletteCommands");
        GUT_ActionTargetList::GetInstance()->RegisterTarget(&m_target);
        m_new = new GUT_Action(QString("&New Palette..."), QKeySequence(), &m_owner, "NewPalette");
        // The leading 1 is the code Qt's SLOT macro puts before a slot's signature, written out by
        // hand here.
        m_new->Connect(GUT_ActionTarget("paletteCommands"), "1OnNewPalette()");
        // The label loses every ampersand, the doubled pair included, so this text is shown as
        // "Delete  Forget" with two spaces.
        m_delete = new GUT_Action(QString("&Delete && Forget"), QKeySequence(), &m_owner, "DeletePalette");
        m_delete->Connect(GUT_ActionTarget("paletteCommands"), "1OnDeletePalette()");
        m_box = std::make_unique<GUT_ActionComboBox>(nullptr);
        // The blanks around Default are deliberate: the row is expected to show the trimmed text.
        m_box->SetItemsList({"  Default  ", "Skin tones"});
        m_box->SetActionsList({m_new, m_delete});
        m_box->resize(220, 26);
        m_box->move(200, 200);
        m_box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_box.get()));
    }
    void TearDown() override
    {
        // The box goes first, so no row can still reach for the target while it is being
        // unregistered.
        m_box.reset();
        GUT_ActionTargetList::GetInstance()->UnregisterTarget(&m_target);
        ShellTest::TearDown();
    }
    QListWidget* List() const { return m_box->ListView(); }
    // Gives null for an ordinary choice, because only the separator and the commands have a widget
    // of this class on their row.
    GUT_ActionComboBoxItem* Row(int row) const
    {
        return qobject_cast<GUT_ActionComboBoxItem*>(List()->itemWidget(List()->item(row)));
    }
    bool PopupShown() const { return List()->isVisible(); }
    void OpenPopup()
    {
        m_box->showPopup();
        // Row 3 is the first command in the standard lists. Waiting for its widget, and not just
        // for the list, makes sure that it can be clicked.
        VZ_WAIT_TRUE(PopupShown() && Row(3) && Row(3)->isVisible());
        QTest::qWait(50);
    }

    PaletteCommands m_target;
    QObject m_owner;
    GUT_Action* m_new = nullptr;
    GUT_Action* m_delete = nullptr;
    std::unique_ptr<GUT_ActionComboBox> m_box;
};

TEST_F(WindowActionComboBox, ChoicesSeparatorAndCommands)
{
    ASSERT_EQ(List()->count(), 5);
    EXPECT_EQ(List()->item(0)->text(), "Default");
    EXPECT_EQ(List()->item(1)->text(), "Skin tones");
    EXPECT_EQ(List()->item(0)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    ASSERT_NE(Row(2), nullptr);
    EXPECT_EQ(Row(2)->Kind(), GUT_ActionComboBoxItem::kSeparator);
    // Without flags the list itself can neither select nor enable the row. A command still
    // receives its click, because its own widget covers the row.
    EXPECT_EQ(List()->item(2)->flags(), Qt::NoItemFlags);
    EXPECT_EQ(List()->item(2)->sizeHint(), QSize(100, 8));
    EXPECT_EQ(Row(3)->Kind(), GUT_ActionComboBoxItem::kAction);
    EXPECT_EQ(Row(3)->Action(), m_new);
    EXPECT_EQ(List()->item(3)->flags(), Qt::NoItemFlags);
    EXPECT_TRUE(List()->item(3)->text().isEmpty());
    // Ampersands removed.
    EXPECT_EQ(Row(3)->Label()->ShownText(), "New Palette...");
    EXPECT_EQ(Row(4)->Label()->ShownText(), "Delete  Forget");
    // The box counts only choices, while the list's count of 5 includes the separator and the
    // commands.
    EXPECT_EQ(m_box->itemCount(), 2);
    EXPECT_EQ(m_box->view()->objectName(), "actionsListView");

    // No commands: the choices alone, no separator.
    m_box->SetActionsList({});
    EXPECT_EQ(List()->count(), 2);
    // Two choices, the separator and one command make 4 rows. UnloadActions then takes away the
    // separator together with the command and leaves 2.
    m_box->SetActionsList({m_new});
    EXPECT_EQ(List()->count(), 4);
    m_box->ListView()->UnloadActions();
    EXPECT_EQ(List()->count(), 2);
}

TEST_F(WindowActionComboBox, ADisabledCommandNeitherClosesNorRuns)
{
    m_box->setCurrentIndex(1);
    OpenPopup();
    EXPECT_TRUE(Row(3)->isEnabled());
    EXPECT_FALSE(Row(4)->isEnabled());
    EXPECT_FALSE(Row(4)->Label()->isEnabled());
    QTest::mouseClick(Row(4), Qt::LeftButton);
    // Nothing should happen here, so there is no condition to wait for. The fixed pause gives a
    // wrong close or run time to show up.
    QTest::qWait(200);
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(m_target.deleteRuns, 0);
    EXPECT_EQ(m_box->currentIndex(), 1);
    // Validated each time the list opens.
    m_box->hidePopup();
    VZ_WAIT_TRUE(!PopupShown());
    // Changed while the list is closed, so only a fresh validation at the next opening can enable
    // the row.
    m_target.deleteEnabled = true;
    OpenPopup();
    EXPECT_TRUE(Row(4)->isEnabled());
    QTest::mouseClick(Row(4), Qt::LeftButton);
    VZ_WAIT_EQ(m_target.deleteRuns, 1);
    VZ_WAIT_TRUE(!PopupShown());
}

TEST_F(WindowActionComboBox, ACommandRowRunsAndNeverBecomesTheValue)
{
    m_box->setCurrentIndex(1);
    OpenPopup();
    QTest::mouseMove(Row(3), Row(3)->rect().center());
    VZ_WAIT_TRUE(Row(3)->Hovered());
    QTest::mouseClick(Row(3), Qt::LeftButton);
    VZ_WAIT_EQ(m_target.newRuns, 1);
    VZ_WAIT_TRUE(!PopupShown());
    EXPECT_EQ(m_box->currentIndex(), 1);
    EXPECT_EQ(m_box->currentText(), "Skin tones");
    // An ordinary choice is taken as the value and runs nothing.
    m_box->setCurrentIndex(1);
    OpenPopup();
    // An ordinary choice has no widget to click, so the click goes to the list's viewport at the
    // centre of the item's rectangle.
    const QRect first = List()->visualItemRect(List()->item(0));
    QTest::mouseMove(List()->viewport(), first.center());
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, first.center());
    VZ_WAIT_TRUE(!PopupShown());
    EXPECT_EQ(m_box->currentIndex(), 0);
    EXPECT_EQ(m_target.newRuns, 1);
}

TEST_F(WindowActionComboBox, AChoiceAddedAfterTheCommandsStaysAboveThem)
{
    // The new choice lands at row 2 and moves the separator to 3 and the commands to 4 and 5.
    m_box->addNormalItem("Pastels");
    EXPECT_EQ(m_box->itemCount(), 3);
    ASSERT_EQ(List()->count(), 6);
    EXPECT_EQ(List()->item(2)->text(), "Pastels");
    EXPECT_EQ(Row(3)->Kind(), GUT_ActionComboBoxItem::kSeparator);
    EXPECT_EQ(Row(4)->Action(), m_new);
    EXPECT_EQ(Row(5)->Action(), m_delete);
    // Setting the choices drops the commands as well, leaving a single row. SetActionsList
    // therefore has to come after SetItemsList, as it does in SetUp.
    m_box->SetItemsList({"Only"});
    EXPECT_EQ(m_box->itemCount(), 1);
    EXPECT_EQ(List()->count(), 1);
}

TEST_F(WindowActionComboBox, FormsBuildItByName)
{
    QByteArray form = R"(<?xml version="1.0"?><ui version="4.0"><widget class="QWidget" name="root">
        <widget class="GUT_ActionComboBox" name="palettes"/></widget></ui>)";
    // QBuffer works directly on the byte array, which must live as long as the buffer.
    QBuffer buffer(&form);
    buffer.open(QIODevice::ReadOnly);
    UI_WidgetFactory factory;
    // Loaded without a parent, the root widget belongs to the test, and deleting it takes the
    // combo box with it.
    std::unique_ptr<QWidget> root(factory.load(&buffer, nullptr));
    ASSERT_NE(root, nullptr);
    auto* box = root->findChild<GUT_ActionComboBox*>("palettes");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->ListView(), nullptr);
}

} // namespace

#include "test_WindowActionComboBox.moc"
