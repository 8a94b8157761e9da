// The recent-file list against a preference store of its own: order and
// capacity, the stored keys (read back with jq), the write-through that keeps
// a change when the list object is replaced, and the submenu it fills.
#include "app/commands/VZS_RecentFileList.h"
#include "app/preferences/PrefsTestSupport.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "core/settings/PR_Preferences.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>

#include <memory>

namespace {

class RecentFileListTest : public PrefsStoreTest {
protected:
    std::unique_ptr<VZS_RecentFileList> MakeList()
    {
        auto list = std::make_unique<VZS_RecentFileList>(UT_String("Recent Files List"), UT_String("File%d"), 10u,
                                                         nullptr);
        list->ReadList();
        return list;
    }
    // A project folder name.vzpd holding name.vzp, or a plain file.
    PL_FileSpec Project(const std::string& name)
    {
        QDir().mkpath(QString::fromStdString(TempPath(name + ".vzpd")));
        return File(name + ".vzpd/" + name + ".vzp");
    }
    PL_FileSpec File(const std::string& relative)
    {
        QFile f(QString::fromStdString(TempPath(relative)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return PL_FileSpec(UT_String(TempPath(relative)));
    }
    static PL_FileSpec Stored(const char* key)
    {
        return PR_Preferences::LoadUserPathPref(UT_String("Recent Files List"), UT_String(key), PL_FileSpec());
    }
    QString StoredKeys() { return Jq("[.[\"Recent Files List\"].dict // {} | keys[]] | join(\",\")"); }
    static QStringList Names(const VZS_RecentFileList& list)
    {
        QStringList names;
        for (unsigned long p = 0; p < list.GetSize(); ++p)
            names << list.GetFileSpec(p).GetName(false).ToQString();
        return names;
    }
    static QStringList MenuTexts(QMenu& menu)
    {
        QStringList texts;
        for (QAction* a : menu.actions())
            texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
        return texts;
    }
};

TEST_F(RecentFileListTest, ElevenOpenedKeepTheLastTenNewestFirst)
{
    auto list = MakeList();
    QStringList expected;
    for (int i = 0; i < 11; ++i) {
        const std::string name = "P" + std::to_string(i);
        list->Add(Project(name));
        expected.prepend(QString::fromStdString(name));
    }
    expected.removeLast();
    EXPECT_EQ(Names(*list), expected);
    EXPECT_EQ(list->GetFileSpecIndex(Project("P0")), -1);

    // Reopening moves the entry to the front without growing the list.
    list->Add(Project("P4"));
    ASSERT_EQ(list->GetSize(), 10u);
    EXPECT_EQ(list->GetFileSpec(0), Project("P4"));
    EXPECT_EQ(list->GetFileSpecIndex(Project("P4")), 0);
    EXPECT_EQ(list->GetFileSpec(5).GetName(false), UT_String("P6"));
    EXPECT_FALSE(list->GetFileSpec(10).IsValid());

    // Written through: the store holds File0..File9 in the same order.
    EXPECT_EQ(StoredKeys(), "File0,File1,File2,File3,File4,File5,File6,File7,File8,File9");
    EXPECT_EQ(Stored("File0"), Project("P4"));
    EXPECT_EQ(Stored("File9"), Project("P1"));
}

TEST_F(RecentFileListTest, GapsAndMissingFilesCloseUpWhenRewritten)
{
    const PL_FileSpec a = Project("A"), b = Project("B"), gone = Project("Gone");
    PR_Preferences::StoreUserPathPref(UT_String("Recent Files List"), UT_String("File0"), a);
    PR_Preferences::StoreUserPathPref(UT_String("Recent Files List"), UT_String("File2"), b);
    PR_Preferences::StoreUserPathPref(UT_String("Recent Files List"), UT_String("File3"), gone);
    ASSERT_EQ(gone.Delete(), 0);

    auto list = MakeList();
    EXPECT_EQ(Names(*list), QStringList({"A", "B"}));
    list->WriteList();
    EXPECT_EQ(StoredKeys(), "File0,File1");
    EXPECT_EQ(Stored("File0"), a);
    EXPECT_EQ(Stored("File1"), b);
}

TEST_F(RecentFileListTest, ChangesSurviveTheListBeingReplacedWithoutAWrite)
{
    const PL_FileSpec a = Project("A"), b = Project("B"), c = Project("C");
    {
        auto list = MakeList();
        list->Add(a);
        list->Add(b);
        list->Add(c);
        list->WriteList();
        // After the last explicit write: an open, a removal. The menu bar is
        // then rebuilt, which drops this object without writing it.
        list->Add(a);
        list->Remove(2); // B
        list->Remove(7); // past the end: nothing
    }
    auto relaunched = MakeList();
    EXPECT_EQ(Names(*relaunched), QStringList({"A", "C"}));

    // The menu's clear, too, reaches the store at once.
    QMenu menu;
    relaunched->ConnectToMenu(&menu);
    emit menu.aboutToShow();
    QAction* clear = menu.actions().last();
    ASSERT_TRUE(clear->isEnabled());
    clear->trigger();
    EXPECT_EQ(relaunched->GetSize(), 0u);
    relaunched.reset();
    EXPECT_EQ(StoredKeys(), "");
    EXPECT_EQ(MakeList()->GetSize(), 0u);
}

TEST_F(RecentFileListTest, FileThatCannotBeReadIsNotAddedButAnOldEntryStillGoes)
{
    auto list = MakeList();
    const PL_FileSpec a = Project("A");
    list->Add(a);
    ASSERT_EQ(a.Delete(), 0);
    list->Add(a); // found no more: nothing removed, nothing inserted
    list->Add(PL_FileSpec(UT_String(TempPath("never.vzp"))));
    EXPECT_EQ(list->GetSize(), 1u);
    // The vanished entry is dropped when the menu fills, and the store follows.
    QMenu menu;
    list->ConnectToMenu(&menu);
    emit menu.aboutToShow();
    EXPECT_EQ(list->GetSize(), 0u);
    EXPECT_EQ(StoredKeys(), "");
}

TEST_F(RecentFileListTest, MenuShowsProjectNamesAndChoosingReportsThePosition)
{
    auto list = MakeList();
    QMenu menu;
    list->ConnectToMenu(&menu);
    emit menu.aboutToShow();
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions().at(0)->text(), "&Clear Menu");
    EXPECT_FALSE(menu.actions().at(0)->isEnabled());

    list->Add(File("Cat.rvp"));
    list->Add(Project("Walk"));
    emit menu.aboutToShow();
    EXPECT_EQ(MenuTexts(menu), QStringList({"Walk", "Cat", "|", "&Clear Menu"}));
    EXPECT_TRUE(menu.actions().last()->isEnabled());

    QSignalSpy chosen(list.get(), &VZS_RecentFileList::FileSelected);
    menu.actions().at(1)->trigger();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 1);

    // A destroyed menu is forgotten, a new one takes its place.
    {
        auto other = std::make_unique<QMenu>();
        list->ConnectToMenu(other.get());
    }
    EXPECT_EQ(list->Menu(), nullptr);
    list->ConnectToMenu(&menu);
    emit menu.aboutToShow();
    EXPECT_EQ(menu.actions().size(), 4);
}

// Two projects of one name are told apart by the folder holding each; a
// name's "&" shows as itself.
TEST_F(RecentFileListTest, ProjectsOfOneNameShowTheirFolders)
{
    auto list = MakeList();
    QMenu menu;
    list->ConnectToMenu(&menu);
    for (const char* folder : {"a/Walk.vzpd", "b/Walk.vzpd"})
        QDir().mkpath(QString::fromStdString(TempPath(folder)));
    list->Add(File("a/Walk.vzpd/Walk.vzp"));
    list->Add(File("b/Walk.vzpd/Walk.vzp"));
    list->Add(Project("Tom & Jerry"));
    emit menu.aboutToShow();
    const QString a = QString::fromStdString(TempPath("a"));
    const QString b = QString::fromStdString(TempPath("b"));
    EXPECT_EQ(MenuTexts(menu), QStringList({"Tom && Jerry", QString("Walk \u2014 ") + b, QString("Walk \u2014 ") + a,
                                            "|", "&Clear Menu"}));
    EXPECT_TRUE(menu.actions().at(1)->toolTip().startsWith(b + "/Walk.vzpd")) << menu.actions().at(1)->toolTip().toStdString();
}

TEST_F(RecentFileListTest, TheShellsListTakesSavedProjectsAndIsWrittenAtExit)
{
    delete VZS_RecentFileList::Application(); // read afresh from this test's store
    const PL_FileSpec old = Project("Old");
    PR_Preferences::StoreUserPathPref(UT_String("Recent Files List"), UT_String("File0"), old);
    VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
    f.InstallShellDefaults();
    ASSERT_TRUE(f.recentFiles && f.recentFiles->addFile && f.recentFiles->writeList);

    f.recentFiles->addFile(Project("Saved").GetFilePath().ToQString());
    EXPECT_EQ(Stored("File0"), Project("Saved"));
    EXPECT_EQ(Stored("File1"), old);
    PR_Preferences::DeleteUserPref(UT_String("Recent Files List"));
    f.recentFiles->writeList();
    EXPECT_EQ(StoredKeys(), "File0,File1");
    EXPECT_EQ(VZS_RecentFileList::Application()->objectName(), "Recent File List");
    delete VZS_RecentFileList::Application();
}

} // namespace
