// The GUI preference set: favourites without gaps, themes from the style
// folder, defaults, and a set never loaded storing nothing.
#include "app/preferences/PrefsTestSupport.h"

#include "app/preferences/PR_PrefsGUI.h"
#include "core/settings/RM_CoreResource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

using GuiPreferences = PrefsStoreTest;

// The store holds File0 = "a", File1 = "" and File2 = "c". Reading stops at the empty File1, so
// "c" is never reached and the list is just {"a"}.
TEST_F(GuiPreferences, FavouritesLoadUpToTheFirstEmptyEntry)
{
    Put("Favorite Prj List", "File0", "a");
    Put("Favorite Prj List", "File1", "");
    Put("Favorite Prj List", "File2", "c");
    PR_PrefsGUI prefs;
    prefs.LoadAllPreferences();
    EXPECT_EQ(prefs.m_favPrjList, QStringList{"a"});
}

TEST_F(GuiPreferences, FavouritesAreStoredWithoutGapsAfterTheOldGroupWent)
{
    Put("Favorite Prj List", "File0", "old0");
    // File5 is a key that a two-entry list never writes. It can only vanish if the whole old group
    // is dropped before the new entries are stored, which the exact key list below checks.
    Put("Favorite Prj List", "File5", "old5");
    PR_PrefsGUI prefs;
    prefs.LoadAllPreferences();
    // The empty middle entry takes no number when stored, so "c" becomes File1 and not File2. A
    // gap would lose "c" on the next load, because loading ends at the first empty entry.
    prefs.m_favPrjList = QStringList{"a", "", "c"};
    prefs.StoreAllPreferences();
    EXPECT_EQ(Jq(".[\"Favorite Prj List\"].dict | keys | join(\",\")"), "File0,File1");
    EXPECT_EQ(Jq(".[\"Favorite Prj List\"].dict.File0.string"), "a");
    EXPECT_EQ(Jq(".[\"Favorite Prj List\"].dict.File1.string"), "c");

    PR_PrefsGUI again;
    again.LoadAllPreferences();
    EXPECT_EQ(again.m_favPrjList, (QStringList{"a", "c"}));
}

TEST_F(GuiPreferences, DefaultsAndTheirRoundTrip)
{
    PR_PrefsGUI prefs;
    // Nothing is put into the store in this test, so what the fields hold after loading are the
    // defaults.
    prefs.LoadAllPreferences();
    EXPECT_EQ(prefs.m_iconSize, 48);
    EXPECT_EQ(prefs.m_appBGColor, 0xFFFFFF);
    EXPECT_FALSE(prefs.m_useAppBGImage);
    EXPECT_TRUE(prefs.m_advancedOptionsEnabled);
    EXPECT_TRUE(prefs.m_favPrjList.isEmpty());

    // Each of the four new values differs from its default, so a field that is not stored, or not
    // read back, shows up as a default in the second object.
    prefs.m_iconSize = 24;
    prefs.m_appBGColor = 0x00332211;
    prefs.m_useAppBGImage = true;
    prefs.m_advancedOptionsEnabled = false;
    prefs.StoreAllPreferences();
    EXPECT_EQ(Jq(".General.dict.iconSize.int"), "24");
    // The colour is stored as a plain decimal number: 0x00332211 is 3351057.
    EXPECT_EQ(Jq(".General.dict.appBGColor.int"), QString::number(0x00332211));
    EXPECT_EQ(Jq(".General.dict.useAppBGImage.int"), "1");
    EXPECT_EQ(Jq(".General.dict.advancedOptionsEnabled.int"), "0");

    PR_PrefsGUI again;
    again.LoadAllPreferences();
    EXPECT_EQ(again.m_iconSize, 24);
    EXPECT_EQ(again.m_appBGColor, 0x00332211);
    EXPECT_TRUE(again.m_useAppBGImage);
    EXPECT_FALSE(again.m_advancedOptionsEnabled);
}

TEST_F(GuiPreferences, OnlyAOneReadsAsTheBackgroundImage)
{
    // An ordinary int-to-bool conversion would turn 2 into true. The loader takes 1 alone as true,
    // which matches the 1 and 0 that storing writes.
    Put("General", "useAppBGImage", 2);
    PR_PrefsGUI prefs;
    prefs.LoadAllPreferences();
    EXPECT_FALSE(prefs.m_useAppBGImage);
}

TEST_F(GuiPreferences, ASetNeverLoadedWritesNothing)
{
    Put("General", "iconSize", 32);
    Put("Favorite Prj List", "File0", "kept");
    QFile file(StoreFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes are compared, not the parsed values, so even a rewrite with the same content
    // but another layout would fail the test.
    const QByteArray before = file.readAll();
    file.close();

    PR_PrefsGUI prefs;
    // The list differs from the stored "kept", so a store that did write would have to change the
    // file.
    prefs.m_favPrjList = QStringList{"other"};
    prefs.StoreAllPreferences();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // Storing does not mark the set as loaded either, so a later store is held back in the same
    // way.
    EXPECT_FALSE(prefs.IsLoaded());
}

TEST_F(GuiPreferences, ThemesAreTheVisibleSubFoldersOfTheStyleFolder)
{
    const QString styles = RM_CoreResource::RM_StyleSheetPath().ToQString();
    ASSERT_TRUE(QDir(styles).exists()) << styles.toStdString();
    // The program's own resources.
    PR_PrefsGUI prefs;
    prefs.LoadThemes();
    QStringList expected;
    // Hidden entries are asked for on purpose and then dropped by their leading dot, so the
    // expected list does not lean on what QDir hides by default.
    for (const QFileInfo& info : QDir(styles).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (info.isDir() && !info.fileName().startsWith('.'))
            expected << info.fileName();
    // QStringList::sort compares case-sensitively, which may differ from QDir's listing order;
    // m_themes has to follow the sorted order.
    expected.sort();
    EXPECT_EQ(prefs.m_themes, expected);
    // Without a theme known by name, two empty lists would compare equal and prove nothing.
    EXPECT_TRUE(prefs.m_themes.contains("Default_mac"));

    // A hidden folder and a plain file added there are not themes.
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    // The process id in both names keeps test runs that go on at the same time from using the same
    // path.
    const QString hidden = styles + "/.hiddenTheme" + suffix;
    const QString plain = styles + "/plainfile" + suffix;
    ASSERT_TRUE(QDir().mkpath(hidden));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // This second load on the same object must also replace the list: if it appended, every theme
    // would appear twice.
    prefs.LoadThemes();
    // The result is already held in m_themes, so both entries can be removed from the shared style
    // folder before the check.
    QDir(hidden).removeRecursively();
    QFile::remove(plain);
    EXPECT_EQ(prefs.m_themes, expected);
}

TEST_F(GuiPreferences, IconSizesAndTheShellRegistration)
{
    PR_PrefsGUI prefs;
    prefs.LoadIconSizes();
    EXPECT_EQ(prefs.m_iconSizes, (QStringList{"24", "32", "48"}));
    // The process-wide set has the sizes without a LoadIconSizes call in this test.
    EXPECT_EQ(PR_PrefsGUI::GetInstance()->m_iconSizes, (QStringList{"24", "32", "48"}));

    // The shell's own registration loads and stores the process-wide set.
    VZS_ComponentFactory::Instance().InstallShellDefaults();
    ASSERT_TRUE(VZS_ComponentFactory::Instance().guiPreferences);
    Put("General", "iconSize", 32);
    VZS_ComponentFactory::Instance().guiPreferences->load();
    EXPECT_TRUE(PR_PrefsGUI::GetInstance()->IsLoaded());
    // 32 differs from the default of 48, so it can only have come from the store through the load
    // hook. The 24 set next has to travel back through the store hook.
    EXPECT_EQ(PR_PrefsGUI::GetInstance()->m_iconSize, 32);
    PR_PrefsGUI::GetInstance()->m_iconSize = 24;
    VZS_ComponentFactory::Instance().guiPreferences->store();
    EXPECT_EQ(Jq(".General.dict.iconSize.int"), "24");
}

} // namespace
