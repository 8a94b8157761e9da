// Workspaces a user names, saves, restores and deletes: the workspace menu,
// the ids new workspaces get, the commands' states and texts, the name
// prompt typed into; where they are stored (preferences read back by an
// independent reader, the layout file of layout-editing mode) and how the
// layout file is read.

#include "app/workspace/WorkspaceTestSupport.h"

#include "core/settings/PL_UserSettings.h"
#include "gui/commands/GUT_CmdUI.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/RunQueueClock.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Both the writing and the reading side use this group, slash included: the python reader below
// looks the values up under the same 'UserPosition/' key.
const UT_String kGroup("UserPosition/");

// A docking system layout as the layout file holds it.
TUI_Layout FileLayout(int id, const char* name)
{
    // The id comes from the constructor and survives the copy: FileLayout(5, "One") is read back
    // as id 5 further down. The copied docking info also makes the record count as valid; a bare
    // TUI_Layout is stored as not valid and ends the reading of a layout file.
    TUI_Layout layout(id);
    layout.CopyLayoutInfo(TUI_Layout::DefaultDockingLayout());
    layout.SetName(UT_String(name));
    return layout;
}

QString WriteLayoutFile(const TestTempDir& dir, const std::list<TUI_Layout>& layouts)
{
    // The file lives in the caller's temporary directory, so that directory has to outlive the
    // Start() that reads the path. The check is an EXPECT because a gtest ASSERT cannot be used in
    // a function that returns a value.
    const QString path = QString::fromStdString(dir.file("layouts.bin"));
    EXPECT_TRUE(TUI_LayoutManagerInterface::SavePresetLayoutInFile(UT_String(path), layouts));
    return path;
}

// "-" for a separator; a command by its action id; a workspace item as its
// text, id and check ("Default#2*").
QStringList Describe(const QMenu& menu)
{
    QStringList out;
    for (QAction* a : menu.actions()) {
        if (a->isSeparator()) {
            out << "-";
            continue;
        }
        // Commands are recognised by their QAction pointer and not by their text, because the
        // texts change with the current workspace ("Delete workspace" or "Delete \"Second\""). An
        // action matching none of the five is described as a workspace item.
        QString id;
        for (const char* c : {"newLayout", "saveLayout", "renameLayout", "restoreLayout", "deleteLayout"})
            if (UI_Accelerators::GetInstance()->GetAction(c)->GetQAction() == a)
                id = c;
        if (!id.isEmpty())
            out << id;
        else
            out << a->text() + "#" + QString::number(a->data().toInt()) + (a->isChecked() ? "*" : "");
    }
    return out;
}

// In menu order, since the tests append this list to the expected workspace items and compare the
// whole menu.
const QStringList kCommands = {"newLayout", "saveLayout", "renameLayout", "restoreLayout", "deleteLayout"};

// What an OnUpdate slot left in the command object: whether the command can be used, and its menu
// text.
struct Update {
    bool enabled;
    QString text;
};
template <class Slot>
Update Ask(TUI_LayoutManagerInterface& manager, Slot slot)
{
    // A new command object for each question, so no state or text from an earlier one can show up
    // in the answer. The slot is called directly, without opening a menu.
    GUT_CmdUI cmd;
    (manager.*slot)(&cmd);
    return {cmd.IsEnabled(), cmd.GetText().ToQString()};
}

class WindowWorkspaceLists : public WorkspaceTest {};

} // namespace

TEST_F(WindowWorkspaceLists, ADockingStartWithNothingStoredOffersOneCheckedDefaultThenTheCommands)
{
    Start(TUI_Layout::kDocking);
    // The manager holds two system layouts, yet the menu checked below offers a single "Default"
    // with id 2.
    ASSERT_EQ(manager.SystemLayouts().size(), 2u);
    EXPECT_TRUE(manager.UserLayouts().empty());
    QMenu menu;
    manager.PopulateDropDownMenu(GUT_DropDownButtonHandler::WorkspaceDropDown, &menu);
    EXPECT_EQ(Describe(menu), QStringList({"Default#2*", "-"}) + kCommands);
    EXPECT_FALSE(menu.actions()[0]->isEnabled()) << "no project open yet";
    Open();
    // The same menu is filled a second time and must come out with the same entries, so filling
    // replaces the old actions instead of adding to them.
    manager.PopulateDropDownMenu(GUT_DropDownButtonHandler::WorkspaceDropDown, &menu);
    EXPECT_EQ(Describe(menu), QStringList({"Default#2*", "-"}) + kCommands);
    EXPECT_TRUE(menu.actions()[0]->isEnabled());
    // The built-in docking layout cannot be saved over, renamed, restored or deleted.
    EXPECT_FALSE(Ask(manager, &TUI_LayoutManagerInterface::OnUpdateSaveCurrentLayout).enabled);
    // With the built-in layout current the texts are the general ones; a user or file layout puts
    // its own name in them, as in "Save \"Second\"".
    EXPECT_EQ(Ask(manager, &TUI_LayoutManagerInterface::OnUpdateSaveCurrentLayout).text, "Save workspace");
    EXPECT_EQ(Ask(manager, &TUI_LayoutManagerInterface::OnUpdateRenameCurrentLayout).text, "Rename workspace");
    EXPECT_EQ(Ask(manager, &TUI_LayoutManagerInterface::OnUpdateRestoreCurrentLayout).text, "Restore workspace");
    EXPECT_EQ(Ask(manager, &TUI_LayoutManagerInterface::OnUpdateDeleteCurrentLayout).text, "Delete workspace");
    EXPECT_TRUE(Ask(manager, &TUI_LayoutManagerInterface::OnUpdateNewLayout).enabled);
}

// Ids for new workspaces start at 5 and skip those already taken. With nothing loaded, two new
// workspaces get 5 and 6; with "Studio" from the layout file holding 5, they get 6 and 7.
TEST_F(WindowWorkspaceLists, NewWorkspacesTakeTheFirstFreeIds)
{
    struct Case {
        bool fileLayout;
        int first, second;
        QStringList menu;
    };
    // File layouts are listed with the system ones before the first separator, user workspaces
    // between the two separators. The star has moved to the workspace made last.
    const Case cases[] = {
        {false, 5, 6, QStringList({"Default#2", "-", "First#5", "Second#6*", "-"}) + kCommands},
        {true, 6, 7, QStringList({"Default#2", "Studio#5", "-", "First#6", "Second#7*", "-"}) + kCommands},
    };
    for (const Case& c : cases) {
        TestTempDir dir;
        // The fixture is taken down and set up again by hand for each case, so the workspaces made
        // in the first case do not occupy ids 5 and 6 in the second.
        WorkspaceTest::TearDown();
        WorkspaceTest::SetUp();
        Start(TUI_Layout::kDocking, c.fileLayout ? WriteLayoutFile(dir, {FileLayout(5, "Studio")}) : QString());
        Open();
        // One answer for each prompt, in order. The object also records the starting text and the
        // title of each prompt, which are compared below.
        PromptUser user({"First", "Second"});
        manager.OnNewLayout();
        EXPECT_EQ(manager.currentLayout().GetID(), c.first);
        manager.OnNewLayout();
        EXPECT_EQ(manager.currentLayout().GetID(), c.second);
        EXPECT_EQ(manager.currentLayout().GetName().ToQString(), "Second");
        EXPECT_EQ(user.shown, QStringList({"User Workspace", "User Workspace"}));
        EXPECT_EQ(user.titles, QStringList({"Workspace Name", "Workspace Name"}));
        QMenu menu;
        manager.PopulateWorkspace(&menu);
        EXPECT_EQ(Describe(menu), c.menu) << c.fileLayout;
        EXPECT_EQ(Ask(manager, &TUI_LayoutManagerInterface::OnUpdateDeleteCurrentLayout).text, "Delete \"Second\"");
        EXPECT_EQ(Ask(manager, &TUI_LayoutManagerInterface::OnUpdateRenameCurrentLayout).text,
                  "Rename \"Second\"...");
        EXPECT_EQ(Ask(manager, &TUI_LayoutManagerInterface::OnUpdateSaveCurrentLayout).text, "Save \"Second\"");
        // Restore is meant for a saved copy of a file layout; a workspace the user made has
        // nothing to go back to.
        EXPECT_FALSE(Ask(manager, &TUI_LayoutManagerInterface::OnUpdateRestoreCurrentLayout).enabled);
        // Choosing a workspace in the menu applies it.
        manager.OnDropDownMenuActivated(GUT_DropDownButtonHandler::WorkspaceDropDown, c.first);
        EXPECT_EQ(manager.currentLayout().GetName().ToQString(), "First");
    }
}

// Follows a file layout through save, second save and restore. Saving never changes "Studio" (id
// 5) itself: it creates a user layout with id 6 that points back to 5 and stands in for it in the
// menu, and restoring removes that copy.
TEST_F(WindowWorkspaceLists, SavingAFileLayoutMakesACopyInItsPlaceThatRestoreTakesBack)
{
    TestTempDir dir;
    Start(TUI_Layout::kDocking, WriteLayoutFile(dir, {FileLayout(5, "Studio")}));
    Open();
    manager.OnWorkspaceActivated(5);
    ASSERT_EQ(manager.currentLayout().GetID(), 5);
    // Wait until the palette is really showing, so that hiding it below is a true change to the
    // layout that gets saved.
    VZ_WAIT_TRUE(Dock(15)->isVisible());
    const Update save = Ask(manager, &TUI_LayoutManagerInterface::OnUpdateSaveCurrentLayout);
    EXPECT_TRUE(save.enabled);
    EXPECT_EQ(save.text, "Save \"Studio\"");
    EXPECT_FALSE(Ask(manager, &TUI_LayoutManagerInterface::OnUpdateRestoreCurrentLayout).enabled);
    // A file layout can be saved but not renamed, and there is nothing to restore until a copy
    // exists.
    EXPECT_FALSE(Ask(manager, &TUI_LayoutManagerInterface::OnUpdateRenameCurrentLayout).enabled);

    // The user hides the colour palette and saves.
    Dock(15)->hide();
    manager.OnSaveCurrentLayout();
    EXPECT_EQ(manager.currentLayout().GetID(), 6);
    // The link to id 5 is what marks layout 6 as a copy and not as a workspace of its own.
    EXPECT_EQ(manager.currentLayout().GetOverWritedLayout(), 5);
    ASSERT_EQ(manager.UserLayouts().size(), 1u);
    EXPECT_TRUE(manager.DoesLayoutOverwriteSystemLayout(6));
    QMenu menu;
    manager.PopulateWorkspace(&menu);
    // The copy takes the place and the name of "Studio" among the system layouts, now with id 6,
    // and the user part of the menu stays empty although UserLayouts() holds one entry.
    EXPECT_EQ(Describe(menu), QStringList({"Default#2", "Studio#6*", "-"}) + kCommands);
    const Update restore = Ask(manager, &TUI_LayoutManagerInterface::OnUpdateRestoreCurrentLayout);
    EXPECT_TRUE(restore.enabled);
    EXPECT_EQ(restore.text, "Restore \"Studio\"");
    // A copy is removed through Restore, so Delete stays off for it.
    EXPECT_FALSE(Ask(manager, &TUI_LayoutManagerInterface::OnUpdateDeleteCurrentLayout).enabled);
    EXPECT_FALSE(Ask(manager, &TUI_LayoutManagerInterface::OnUpdateRenameCurrentLayout).enabled);
    // Saving again updates the copy in place.
    manager.OnSaveCurrentLayout();
    // The current layout is already the copy, so no second copy of "Studio" is added.
    EXPECT_EQ(manager.UserLayouts().size(), 1u);

    manager.OnRestoreCurrentLayout();
    EXPECT_EQ(manager.currentLayout().GetID(), 5);
    EXPECT_TRUE(manager.UserLayouts().empty());
    // The palette comes back because the file layout still has it visible; the hidden state was
    // kept in the removed copy alone.
    VZ_WAIT_TRUE(Dock(15)->isVisible());
    manager.PopulateWorkspace(&menu);
    EXPECT_EQ(Describe(menu), QStringList({"Default#2", "Studio#5*", "-"}) + kCommands);
}

TEST_F(WindowWorkspaceLists, DeletingTheCurrentUserWorkspaceAppliesDefaultAndDropsIt)
{
    Start(TUI_Layout::kDocking);
    Open();
    VZ_WAIT_TRUE(Dock(15)->isVisible());
    // Hidden before the workspace is made, so "Mine" holds a layout without the palette. Its
    // return after the deletion shows that Default was really applied, not just made the current
    // id.
    Dock(15)->hide();
    PromptUser user({"Mine"});
    manager.OnNewLayout();
    ASSERT_EQ(manager.currentLayout().GetName().ToQString(), "Mine");
    EXPECT_TRUE(Ask(manager, &TUI_LayoutManagerInterface::OnUpdateDeleteCurrentLayout).enabled);
    manager.OnDeleteCurrentLayout();
    EXPECT_EQ(manager.currentLayout().GetID(), 2);
    EXPECT_TRUE(manager.UserLayouts().empty());
    VZ_WAIT_TRUE(Dock(15)->isVisible());
    QMenu menu;
    manager.PopulateWorkspace(&menu);
    EXPECT_EQ(Describe(menu), QStringList({"Default#2*", "-"}) + kCommands);
    // Nothing more to delete.
    manager.OnDeleteCurrentLayout();
    // Calling the slot while the built-in layout is current changes nothing.
    EXPECT_EQ(manager.currentLayout().GetID(), 2);
}

TEST_F(WindowWorkspaceLists, RenamingToAnEmptyNameShowsTheMessageAndAsksAgain)
{
    Start(TUI_Layout::kDocking);
    Open();
    {
        // The block ends this prompt user before the next one is created.
        PromptUser user({"Mine"});
        manager.OnNewLayout();
    }
    // Held by pointer so it can be ended before the later prompt users take over. Its two answers
    // are an empty name, which is refused, and then "Ours".
    auto user = std::make_unique<PromptUser>(QStringList({"", "Ours"}));
    manager.OnRenameCurrentLayout();
    // The second prompt starts from what was just entered, the empty text, and not from the old
    // name "Mine".
    EXPECT_EQ(user->shown, QStringList({"Mine", ""}));
    EXPECT_EQ(user->titles, QStringList({"Rename workspace", "Rename workspace"}));
    user.reset();
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].text.ToQString(), "The name cannot be empty.");
    EXPECT_EQ(recorder.records[0].type, UT_MessageHandler::kWarning);
    EXPECT_TRUE(recorder.records[0].title.empty());
    EXPECT_EQ(manager.currentLayout().GetName().ToQString(), "Ours");
    // The list entry has to be renamed along with the current layout, since the menu and the
    // stored preferences are built from the list.
    EXPECT_EQ(manager.UserLayouts().front().GetName().ToQString(), "Ours");
    QMenu menu;
    manager.PopulateWorkspace(&menu);
    EXPECT_EQ(Describe(menu), QStringList({"Default#2", "-", "Ours#5*", "-"}) + kCommands);
    // Cancelled: nothing changes.
    {
        // No answers at all stands for cancelling: the prompt appears once, with the present name,
        // and is not repeated.
        PromptUser cancels({});
        manager.OnRenameCurrentLayout();
        EXPECT_EQ(cancels.shown, QStringList({"Ours"}));
        EXPECT_EQ(manager.currentLayout().GetName().ToQString(), "Ours");
    }
    // An empty new name is asked again with the starting text.
    PromptUser again({"", "Next"});
    manager.OnNewLayout();
    // Unlike renaming, a new workspace starts again from "User Workspace" after an empty name, and
    // no message appears: the recorder still holds the single warning from the rename.
    EXPECT_EQ(again.shown, QStringList({"User Workspace", "User Workspace"}));
    EXPECT_EQ(manager.currentLayout().GetName().ToQString(), "Next");
    EXPECT_EQ(recorder.records.size(), 1u);
}

TEST_F(WindowWorkspaceLists, TheNamePromptTakesOnlyLettersDigitsUnderscoresSpacesAndHyphens)
{
    Start(TUI_Layout::kDocking);
    Open();
    // Of the typed text, "!", "é", "/", "?" and "." are dropped, which leaves "Ab_1 -xZ". The
    // accented letter goes too, so not all letters are accepted.
    PromptUser user({"Ab_1 -x!é/?.Z"});
    manager.OnNewLayout();
    ASSERT_EQ(user.typed.size(), 1);
    EXPECT_EQ(user.typed[0], "Ab_1 -xZ");
    EXPECT_EQ(manager.currentLayout().GetName().ToQString(), "Ab_1 -xZ");
}

// ---------------------------------------------------------------- storage

TEST_F(WindowWorkspaceLists, ProjectCloseStoresTheUserLayoutsForTheNextStartAndAnIndependentReader)
{
    Start(TUI_Layout::kDocking);
    Open();
    PromptUser user({"Mine", "Yours"});
    manager.OnNewLayout();
    manager.OnNewLayout();
    // Copied before closing, as the reference for what the next manager reads back.
    const std::list<TUI_Layout> made = manager.UserLayouts();
    manager.ClosingApplication();
    // The fallback of -1 keeps a missing count apart from a stored one. The starting layout is 6
    // because "Yours" was current at closing.
    EXPECT_EQ(PR_Preferences::LoadUserPref(kGroup, UT_String("layoutCount"), -1), 2);
    EXPECT_EQ(PR_Preferences::GetInstance()->GetSartingLayoutID(), 6);

    // Read back from the store file with python3.
    const QString store = QString::fromStdString(UserSettings::UserStoreFolder() + "/" + UserSettings::StoreFileName());
    // Each stored value is a hex string of big-endian fields: marker, version, id, a one-byte
    // valid flag, mode, then the name as a byte length and UTF-16 text. "Mine" is thus a length of
    // 8 followed by 8 bytes. The marker is masked to 32 bits because it is read as a signed
    // number. Reading stops after the name.
    const char* script = R"PY(
import json, struct, sys
d = json.load(open(sys.argv[1]))['UserPosition/']['dict']
def record(hexed):
    b = bytes.fromhex(hexed); p = [0]
    def i32():
        v = struct.unpack_from('>i', b, p[0])[0]; p[0] += 4; return v
    def qstr():
        n = struct.unpack_from('>I', b, p[0])[0]; p[0] += 4
        if n == 0xFFFFFFFF: return None
        s = b[p[0]:p[0]+n].decode('utf-16-be'); p[0] += n; return s
    assert i32() & 0xFFFFFFFF == 0xA0B0C0D0
    ver = i32(); lid = i32(); valid = b[p[0]]; p[0] += 1; mode = i32(); name = qstr()
    return '%d %d %d %d %s' % (ver, lid, valid, mode, name)
print(d['layoutCount']['int'])
print(record(d['userposition0']['string']))
print(record(d['userposition1']['string']))
print(record(d['fullScreenDock']['string']))
)PY";
    QProcess python;
    python.start("python3", {"-c", script, store});
    ASSERT_TRUE(vztest::WaitForFinished(python, 30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "2");
    // In order: version 64, id 5, valid, mode 4, name. The full-screen layout below differs in its
    // mode, 5.
    EXPECT_EQ(lines[1], "64 5 1 4 Mine");
    EXPECT_EQ(lines[2], "64 6 1 4 Yours");
    EXPECT_EQ(lines[3], "64 4 1 5 " + QObject::tr("Default"));

    // The next start reads them back whole and starts with the last one.
    QMainWindow other;
    // A second manager with its own window stands for the next program start; it shares nothing
    // with the first but the stored preferences.
    TUI_LayoutManagerMacImpl next;
    next.Init(&other, UT_String(), TUI_Layout::kDocking);
    ASSERT_EQ(next.UserLayouts().size(), 2u);
    EXPECT_TRUE(next.UserLayouts().front() == made.front());
    EXPECT_TRUE(next.UserLayouts().back() == made.back());
    EXPECT_EQ(next.currentLayout().GetID(), 6);
    // Default and the two user workspaces.
    EXPECT_EQ(next.MenuList().size(), 3u);
}

TEST_F(WindowWorkspaceLists, ACountOfThreeWithPositionOneMissingLoadsOnlyTheFirst)
{
    const auto bytes = [](const TUI_Layout& l) {
        // The length is passed on because the bytes contain zeros, which would cut the string
        // short.
        const QByteArray b = TUI_LayoutManagerInterface::LayoutBytes(l);
        return std::string(b.constData(), size_t(b.size()));
    };
    // A missing position ends the loading, so "Three" at position 2 is not reached although the
    // count covers it. Once position 1 exists but cannot be read, it is passed over and ids 5 and
    // 7 are loaded.
    PR_Preferences::StoreUserPref(kGroup, UT_String("layoutCount"), 3);
    PR_Preferences::StoreUserBinaryPref(kGroup, UT_String("userposition0"), bytes(FileLayout(5, "One")));
    PR_Preferences::StoreUserBinaryPref(kGroup, UT_String("userposition2"), bytes(FileLayout(7, "Three")));
    std::list<TUI_Layout> read;
    TUI_LayoutManagerInterface::LoadPresetLayoutFromPref(read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.front().GetID(), 5);
    // A damaged entry is skipped, the ones after it still read.
    PR_Preferences::StoreUserBinaryPref(kGroup, UT_String("userposition1"), "damaged");
    read.clear();
    TUI_LayoutManagerInterface::LoadPresetLayoutFromPref(read);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.back().GetID(), 7);
    // Without "fullScreenDock" the built-in full-screen docking layout.
    EXPECT_TRUE(TUI_LayoutManagerInterface::GetLastFullScreenDockingLayout() ==
                TUI_Layout::DefaultFullScreenDockingLayout());
}

TEST_F(WindowWorkspaceLists, LayoutEditingModeWritesTheRunsLayoutsIntoTheWorkingDirectory)
{
    TestTempDir dir;
    // The working directory belongs to the whole process, so it is remembered here and put back
    // after closing.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.path())));
    PR_Preferences::GetInstance()->SetEditLayoutMode(true);
    Start(TUI_Layout::kDocking);
    Open();
    {
        PromptUser user({"Alpha", "Beta"});
        manager.OnNewLayout();
        manager.OnNewLayout();
    }
    const std::list<TUI_Layout> made = manager.UserLayouts();
    QStringList console;
    {
        // The debug category is on just while closing, when the layouts are written and logged.
        LogCapture log(QStringLiteral("vz.workspace.debug=true"));
        manager.ClosingApplication();
        console = log.Texts();
    }
    // The mode and the directory are put back before the checks, so a failed ASSERT below leaves
    // neither changed for later tests.
    PR_Preferences::GetInstance()->SetEditLayoutMode(false);
    QDir::setCurrent(before);

    const QString file = QString::fromStdString(dir.file("vzs_mac_layouts.bin"));
    ASSERT_TRUE(QFile::exists(file));
    std::list<TUI_Layout> read;
    TUI_LayoutManagerInterface::LoadPresetLayoutFromFile(UT_String(file), read);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(read.front() == made.front());
    EXPECT_TRUE(read.back() == made.back());
    // An independent reader walks the file: count, then whole records.
    const char* script = R"PY(
import struct, sys
b = open(sys.argv[1], 'rb').read(); p = 0
def i32():
    global p; v = struct.unpack_from('>i', b, p)[0]; p += 4; return v
def u32():
    global p; v = struct.unpack_from('>I', b, p)[0]; p += 4; return v
def blob():
    global p; n = u32()
    if n == 0xFFFFFFFF: return b''
    s = b[p:p+n]; p += n; return s
n = i32(); out = [str(n)]
for _ in range(n):
    assert u32() == 0xA0B0C0D0
    ver = i32(); lid = i32(); valid = b[p]; p += 1; mode = i32(); name = blob().decode('utf-16-be')
    for _ in range(i32()):
        i32(); i32(); i32(); i32(); i32(); p += 1; i32(); c = i32(); p += 4 * c
    central = i32(); state = blob(); over = i32()
    for _ in range(i32()):
        i32(); i32(); p += 1; blob()
    out.append('%d %s %d %d %d' % (lid, name, mode, central, len(state)))
assert p == len(b)
print(';'.join(out))
)PY";
    // The script must end exactly at the last byte, or its assertion fails and the exit code is
    // not 0. For each record it reports id, name, mode, central value and length of the window
    // state, as in "5 Alpha 4 2" and the length.
    QProcess python;
    python.start("python3", {"-c", script, file});
    ASSERT_TRUE(vztest::WaitForFinished(python, 30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QString("2;5 Alpha 4 2 %1;6 Beta 4 2 %2")
                  .arg(made.front().GetMainWindowState().size())
                  .arg(made.back().GetMainWindowState().size()));
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // A four-byte count and then the records back to back, with no separators or lengths between
    // them.
    EXPECT_EQ(raw.size(), 4 + TUI_LayoutManagerInterface::LayoutBytes(made.front()).size() +
                              TUI_LayoutManagerInterface::LayoutBytes(made.back()).size());
    for (const TUI_Layout& layout : made) {
        const QString name = layout.GetName().ToQString();
        EXPECT_TRUE(console.contains("Stream (in char) of layout " + name + " --> " +
                                     QString(TUI_LayoutManagerInterface::LayoutBytes(layout).toHex().toUpper())))
            << name.toStdString();
        EXPECT_TRUE(console.contains("Stream of the mainwindow state of " + name + " --> " +
                                     QString(layout.GetMainWindowState().toHex().toUpper())))
            << name.toStdString();
        // With an empty state the message checked above would match without any hex in it.
        EXPECT_FALSE(layout.GetMainWindowState().isEmpty());
    }
}

// The layout file's count is outside input: bounded, and reading stops at
// the first record that is not valid.
TEST(WorkspaceLayoutFile, CountIsCappedAndReadingStopsAtTheFirstInvalidRecord)
{
    TestTempDir dir;
    const QString path = QString::fromStdString(dir.file("layouts.bin"));
    // The raw write adds no length in front of a record, which matches the real file. Opening for
    // writing empties the file, so nothing of an earlier case remains.
    const auto write = [&](qint32 count, const std::vector<QByteArray>& records) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QDataStream out(&f);
        out << count;
        for (const QByteArray& r : records)
            out.writeRawData(r.constData(), int(r.size()));
    };
    const auto rec = [](int id) { return TUI_LayoutManagerInterface::LayoutBytes(FileLayout(id, "L")); };
    QByteArray wrongMagic = rec(9);
    // Changes the first byte of the marker and leaves the rest of the record whole.
    wrongMagic[0] = 0x11;
    QByteArray notValid;
    {
        TUI_Layout invalid(10);
        QDataStream out(&notValid, QIODevice::WriteOnly);
        out << invalid; // stored as not valid
    }
    struct Case {
        const char* what;
        qint32 count;
        std::vector<QByteArray> records;
        size_t expected;
    };
    // More records than the loader accepts, so that its ceiling ends the reading and not the end
    // of the file.
    std::vector<QByteArray> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(rec(5 + i));
    // The count is an upper bound, not a promise: 2000000000 over three records gives 3, and -5
    // gives none. Unlike the preferences, where a damaged entry is skipped, a bad second record
    // hides the good third one and leaves 1. Records carry no overall length, so the start of the
    // next one is known only after decoding the one before.
    const Case cases[] = {
        {"three records", 3, {rec(5), rec(6), rec(7)}, 3},
        {"a huge count over three records", 2000000000, {rec(5), rec(6), rec(7)}, 3},
        {"a negative count", -5, {rec(5)}, 0},
        {"a wrong magic in the middle", 3, {rec(5), wrongMagic, rec(7)}, 1},
        {"a record stored as not valid", 3, {rec(5), notValid, rec(7)}, 1},
        {"a truncated last record", 2, {rec(5), rec(6).left(40)}, 1},
        {"more records than the ceiling", 300, many, size_t(TUI_LayoutManagerInterface::kMaxFileLayouts)},
    };
    for (const Case& c : cases) {
        write(c.count, c.records);
        std::list<TUI_Layout> list;
        TUI_LayoutManagerInterface::LoadPresetLayoutFromFile(UT_String(path), list);
        EXPECT_EQ(list.size(), c.expected) << c.what;
    }
    // A file that does not exist gives an empty list.
    std::list<TUI_Layout> none;
    TUI_LayoutManagerInterface::LoadPresetLayoutFromFile(UT_String(dir.file("missing.bin")), none);
    EXPECT_TRUE(none.empty());
}
