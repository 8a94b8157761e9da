// The import options dialog in a real window: the groups shown for the
// enabled kinds, the remembered choices read from and written to the
// preference file, and the answers the importers read.

#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"
#include "document/payloads/UT_ImportOptionDlg.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "media/MMX_ImportOptionDlg.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each test starts with an empty preference store of its own.
class WindowImportOptions : public ::testing::Test {
protected:
    WindowImportOptions() { UserSettings::SetStoreFolders(tmp.file("user"), tmp.file("machine")); }
    ~WindowImportOptions() override { UserSettings::SetStoreFolders(std::string(), std::string()); }

    static void Store(int checked, int alpha)
    {
        PR_Preferences::StoreUserPref(UT_String("Import"), UT_String("checkedItems"), checked);
        PR_Preferences::StoreUserPref(UT_String("Import"), UT_String("alphaScale"), alpha);
    }
    // The "Import" group as the preference file holds it.
    QString StoredFile() const
    {
        QFile file(QString::fromStdString(UserSettings::UserStoreFolder() + "/" + UserSettings::StoreFileName()));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Reads the stored value back through a fresh read of the file.
    static int Read(const char* key) { return PR_Preferences::LoadUserPref(UT_String("Import"), UT_String(key), -1); }

    // Runs the dialog modally and presses OK (or Cancel) in its window.
    static bool RunAndPress(MMX_ImportOptionDlg& dlg, bool ok, const std::function<void()>& before = {})
    {
        QTimer::singleShot(0, [&] {
            QDialog* window = dlg.GetDialog();
            if (!QTest::qWaitForWindowExposed(window))
                ADD_FAILURE() << "the dialog never showed";
            if (before)
                before();
            auto* buttons = window->findChild<UI_OKCancelButtons*>(QStringLiteral("m_OKCancelButtons"));
            QTest::mouseClick(ok ? buttons->getOKButton() : buttons->getCancelButton(), Qt::LeftButton);
        });
        return dlg.ExecOverriden();
    }

    static bool Shown(const MMX_ImportOptionDlg& dlg, const char* group)
    {
        const QGroupBox* box = dlg.GetDialog()->findChild<QGroupBox*>(QString::fromLatin1(group));
        return box && box->isVisible();
    }

    TestTempDir tmp;
};

} // namespace

TEST_F(WindowImportOptions, FirstUseShowsScaleCheckedAndOpacityFifty)
{
    MMX_ImportOptionDlg dlg(15, nullptr);
    EXPECT_EQ(dlg.GetChecked(), 8);
    bool checkedSeen = false;
    ASSERT_TRUE(RunAndPress(dlg, true, [&] {
        checkedSeen = dlg.ScaleBox()->isChecked();
        EXPECT_EQ(dlg.AlphaEdit()->text(), "50");
        EXPECT_FALSE(dlg.AlphaBox()->isChecked());
        EXPECT_FALSE(dlg.AlphaEdit()->isEnabled()) << "the opacity follows its box";
        for (const char* group : {"movieOptions", "groupBox", "gbPSDOptions", "gbImageOptions"})
            EXPECT_TRUE(Shown(dlg, group)) << group;
    }));
    EXPECT_TRUE(checkedSeen);
    EXPECT_FLOAT_EQ(dlg.GetAlphaScale(), 100.0f);
    EXPECT_TRUE(dlg.GetIfImageScaled()) << "the ticked box keeps images at their own size";
    EXPECT_FLOAT_EQ(dlg.GetImageScaleFactor(), 1.0f);
    EXPECT_EQ(Read("checkedItems"), 8);
    EXPECT_EQ(Read("alphaScale"), 50);
}

// Mask 1: the movie group alone; the layer and scale choices stored before
// stay as they were, the movie's are taken from the window.
TEST_F(WindowImportOptions, MovieMaskShowsOnlyTheMovieGroupAndKeepsTheOtherChoices)
{
    Store(2 | 4, 50);
    MMX_ImportOptionDlg dlg(1, nullptr);
    ASSERT_TRUE(RunAndPress(dlg, true, [&] {
        EXPECT_TRUE(Shown(dlg, "movieOptions"));
        for (const char* group : {"groupBox", "gbPSDOptions", "gbImageOptions"})
            EXPECT_FALSE(Shown(dlg, group)) << group;
        QTest::mouseClick(dlg.AlphaBox(), Qt::LeftButton, {}, QPoint(4, dlg.AlphaBox()->height() / 2));
        EXPECT_TRUE(dlg.AlphaEdit()->isEnabled());
        dlg.AlphaEdit()->selectAll();
        QTest::keyClicks(dlg.AlphaEdit(), "30");
    }));
    EXPECT_FLOAT_EQ(dlg.GetAlphaScale(), 30.0f);
    EXPECT_FALSE(dlg.GetPsdLayerPreserve()) << "a disabled box answers false";
    EXPECT_EQ(Read("checkedItems"), 1 | 2 | 4);
    EXPECT_EQ(Read("alphaScale"), 30);
    const QJsonObject stored = QJsonDocument::fromJson(StoredFile().toUtf8()).object();
    EXPECT_TRUE(StoredFile().contains("checkedItems") && StoredFile().contains("alphaScale")) << StoredFile().toStdString();
    EXPECT_FALSE(stored.isEmpty());

    // Cancel stores nothing.
    MMX_ImportOptionDlg again(1, nullptr);
    EXPECT_FALSE(RunAndPress(again, false, [&] { again.AlphaBox()->setChecked(false); }));
    EXPECT_EQ(Read("checkedItems"), 1 | 2 | 4);
}

// A stored opacity of 150 is shown as it is and answered as 100; with its
// box unchecked the answer is 100 whatever the text; text that is no number
// reads 0 and is stored as 0.
TEST_F(WindowImportOptions, OpacityIsLimitedWhenReadAndHundredWithoutItsBox)
{
    const struct {
        int checked;
        const char* text; // typed over the stored 150, or null
        float answer;
        int stored;
    } cases[] = {{1, nullptr, 100.0f, 150}, {0, nullptr, 100.0f, 150}, {1, "abc", 0.0f, 0}, {0, "abc", 100.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.checked) + (c.text ? c.text : ""));
        Store(c.checked, 150);
        MMX_ImportOptionDlg dlg(1, nullptr);
        EXPECT_EQ(dlg.AlphaEdit()->text(), "150");
        ASSERT_TRUE(RunAndPress(dlg, true, [&] {
            if (c.text) {
                // Past the validator, as a paste of any text would be.
                dlg.AlphaEdit()->setText(c.text);
            }
        }));
        EXPECT_FLOAT_EQ(dlg.GetAlphaScale(), c.answer);
        EXPECT_EQ(Read("alphaScale"), c.stored);
    }
}

// The scale answer ("keep images at their own size"): true only for an
// enabled, ticked box.
TEST_F(WindowImportOptions, ScaleAnswerNeedsAnEnabledTickedBox)
{
    const struct {
        int enabled;
        int checked;
        bool scaled;
    } cases[] = {{1, 8, false}, {8, 8, true}, {8, 0, false}, {1, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.enabled) + "/" + std::to_string(c.checked));
        Store(c.checked, 50);
        MMX_ImportOptionDlg dlg(c.enabled, nullptr);
        EXPECT_EQ(dlg.ScaleBox()->isChecked(), c.checked == 8);
        EXPECT_EQ(dlg.ScaleBox()->isEnabled(), c.enabled == 8);
        EXPECT_EQ(dlg.GetIfImageScaled(), c.scaled);
        EXPECT_EQ(dlg.GetEnabled(), c.enabled);
    }
}

// The maker the media library installs gives this dialog to the importers,
// which enable their kinds afterwards.
TEST_F(WindowImportOptions, InstalledMakerGivesTheDialog)
{
    std::unique_ptr<UT_ImportOptionDlg> made = UT_ImportOptionDlg::Make(0, nullptr);
    auto* dlg = dynamic_cast<MMX_ImportOptionDlg*>(made.get());
    ASSERT_NE(dlg, nullptr);
    made->SetEnabled(UT_ImportOptionDlg::kLayeredBitmap | UT_ImportOptionDlg::kImage);
    EXPECT_TRUE(dlg->PsdBox()->isEnabled());
    EXPECT_FALSE(dlg->IllustratorBox()->isEnabled());
    dlg->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg->GetDialog()));
    EXPECT_TRUE(Shown(*dlg, "gbPSDOptions"));
    EXPECT_FALSE(Shown(*dlg, "movieOptions"));
    dlg->Hide();
}
