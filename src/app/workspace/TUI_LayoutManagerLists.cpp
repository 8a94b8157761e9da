// The workspace manager's lists and storage (system layouts from the layout
// file, user layouts in the preferences), the workspace and Window menus and
// the workspace commands.

#include "app/workspace/TUI_LayoutManagerInterface.h"

#include "core/base/UT_Logging.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_MessageHandler.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/dialogs/GUT_MessageHandler.h"
#include "gui/shortcuts/UI_Accelerators.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QtDebug>

namespace {

// The main window's own position is stored under this same group, so a new key must differ from
// that one, from the two below and from the numbered record keys.
const UT_String kGroup("UserPosition/");
const UT_String kLayoutCount("layoutCount");
const UT_String kFullScreenDock("fullScreenDock");

// Keys count from zero, so the first record is "userposition0". Loading and saving both build
// their keys here; a change to the pattern leaves the records already stored unreachable.
UT_String PositionKey(int i)
{
    return UT_String(QStringLiteral("userposition%1").arg(i));
}

// Starts from a layout with id -1 and lets the stream fill it. A caller that needs a usable layout
// tests IsValid() on the result, as LoadPresetLayoutFromPref does.
TUI_Layout ReadRecord(const std::string& bytes)
{
    TUI_Layout layout(-1);
    // The length is passed explicitly because a record is binary and may hold zero bytes, at which
    // a plain C string would end.
    QByteArray data(bytes.data(), qsizetype(bytes.size()));
    QDataStream in(data);
    in >> layout;
    return layout;
}

// Adds an action of the shortcut table to the menu and validates it at once;
// an action that is not defined is skipped.
void AddAction(QMenu* menu, const char* id)
{
    UI_Accelerators* registry = UI_Accelerators::GetInstance();
    GUT_Action* action = registry ? registry->GetAction(QString::fromLatin1(id)) : nullptr;
    if (!action)
        return;
    action->addTo(menu);
    action->validateAction();
}

} // namespace

// ---------------------------------------------------------------- lists

bool TUI_LayoutManagerInterface::IsSystemLayout(int id) const
{
    return FirstSystemLayout(id) != nullptr;
}

// The system list is asked first: an id found in both lists counts as a system layout and not as a
// user one.
bool TUI_LayoutManagerInterface::IsUserDefinedLayout(int id) const
{
    if (IsSystemLayout(id))
        return false;
    for (const TUI_Layout& layout : m_userLayouts)
        if (layout.GetID() == id)
            return true;
    return false;
}

// Tells a user layout that stands in for a system layout from an independent one. The replaced id
// is kept in the user layout itself: 5 there gives true, while the -1 that CreateNewLayout sets
// gives false.
bool TUI_LayoutManagerInterface::DoesLayoutOverwriteSystemLayout(int id) const
{
    if (!IsUserDefinedLayout(id))
        return false;
    for (const TUI_Layout& layout : m_userLayouts)
        if (layout.GetID() == id)
            return layout.GetOverWritedLayout() > 0;
    return false;
}

// Returns the smallest free id from 5 up, so the id of a deleted layout is handed out again. With
// system layouts 1 to 4 and user layouts 5 and 7 the result is 6.
int TUI_LayoutManagerInterface::GetUniqueLayoutID() const
{
    // Ids 1 to 4 belong to the built-in layouts.
    for (int id = 5;; ++id) {
        // Both lists are searched, so a system layout with an id above 4 also blocks that id.
        bool used = IsSystemLayout(id);
        for (const TUI_Layout& layout : m_userLayouts)
            used = used || layout.GetID() == id;
        if (!used)
            return id;
    }
}

// Returns the list's own element, not a copy: writing through the pointer changes the stored
// layout, and erasing that element makes the pointer invalid.
TUI_Layout* TUI_LayoutManagerInterface::FirstUserLayout(int id)
{
    for (TUI_Layout& layout : m_userLayouts)
        if (layout.GetID() == id)
            return &layout;
    return nullptr;
}

const TUI_Layout* TUI_LayoutManagerInterface::FirstSystemLayout(int id) const
{
    for (const TUI_Layout& layout : m_systemLayouts)
        if (layout.GetID() == id)
            return &layout;
    return nullptr;
}

// Fills m_menuList with copies, system layouts first and independent user layouts after them.
// Because they are copies, a change to m_userLayouts shows in the menu after a rebuild and not
// before. With system layouts 1 and 2, user layout 5 replacing 2 and user layout 6 replacing
// nothing, all of one kind, the list becomes 1, 5, 6.
void TUI_LayoutManagerInterface::BuildLayoutListForLayoutMode(TUI_Layout::LayoutMode_t mode)
{
    m_menuList.clear();
    // Just this one bit of the mode is looked at, so two modes that differ elsewhere give the same
    // list.
    const bool docking = (mode & 4) != 0;
    // A user layout that replaces a system layout takes its place.
    for (const TUI_Layout& system : m_systemLayouts) {
        if (system.IsDockingMode() != docking)
            continue;
        const TUI_Layout* replacement = nullptr;
        for (const TUI_Layout& user : m_userLayouts)
            if (user.IsDockingMode() == docking && user.GetOverWritedLayout() == system.GetID()) {
                // The first match wins. A further user layout for the same system id is listed by
                // neither loop, since the second loop passes over layouts that replace a known
                // system layout.
                replacement = &user;
                break;
            }
        m_menuList.push_back(replacement ? *replacement : system);
    }
    // A user layout whose replaced system layout is not in the list ends up here too, so it stays
    // reachable as an independent entry.
    for (const TUI_Layout& user : m_userLayouts)
        if (user.IsDockingMode() == docking && !IsSystemLayout(user.GetOverWritedLayout()))
            m_menuList.push_back(user);
}

// ---------------------------------------------------------------- storage

void TUI_LayoutManagerInterface::LoadPresetLayoutFromFile(const UT_String& path, std::list<TUI_Layout>& list)
{
    // Layouts are appended to what the list already holds. A missing, unreadable or empty file
    // leaves the list as it was.
    QFile file(path.ToQString());
    if (path.empty() || !file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    QDataStream in(&file);
    // The count is a fixed 32-bit value, matching what SavePresetLayoutInFile writes first;
    // another type on either side would shift every record after it.
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count <= 0)
        return;
    // The count is outside input: at most kMaxFileLayouts records are read,
    // and a record that does not read whole ends the reading, as what
    // follows it cannot be found.
    const int n = std::min<qint32>(count, kMaxFileLayouts);
    // With a count of 3 and a second record that is cut short, one layout is appended and the
    // third is not tried.
    for (int i = 0; i < n; ++i) {
        TUI_Layout layout(-1);
        in >> layout;
        if (in.status() != QDataStream::Ok || !layout.IsValid())
            break;
        list.push_back(layout);
    }
}

// Gives one layout in the form that ReadRecord reads back. The file, by contrast, holds its
// records one after another in a single stream, without keys or lengths between them.
QByteArray TUI_LayoutManagerInterface::LayoutBytes(const TUI_Layout& layout)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << layout;
    return bytes;
}

// QSaveFile writes to a temporary file and puts it in place of the old one at commit(). On each
// path that returns false the previous layout file keeps its content.
bool TUI_LayoutManagerInterface::SavePresetLayoutInFile(const UT_String& name, const std::list<TUI_Layout>& list)
{
    QSaveFile file(name.ToQString());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out << qint32(list.size());
    for (const TUI_Layout& layout : list) {
        out << layout;
        // The record is serialised a second time for the log alone; the file already has its copy
        // from the line above.
        const QByteArray record = LayoutBytes(layout);
        const QByteArray state = layout.GetMainWindowState();
        const QString layoutName = layout.GetName().ToQString();
        qCDebug(lcWorkspace).noquote() << "Stream (in char) of layout " + layoutName + " --> " +
                                              ToHex(std::string(record.constData(), size_t(record.size()))).ToQString();
        qCDebug(lcWorkspace).noquote() << "Stream of the mainwindow state of " + layoutName + " --> " +
                                              ToHex(std::string(state.constData(), size_t(state.size()))).ToQString();
    }
    // The stream's status sees only what reached the file's buffer: the
    // buffer's own write is checked before the file replaces the old one.
    if (out.status() != QDataStream::Ok || !file.flush() || file.error() != QFileDevice::NoError) {
        // After this the temporary file is thrown away, and commit() must not be counted on to
        // save anything.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Appends the user layouts stored one per key. A key without data ends the loop, while a record
// that reads as invalid is just passed over: with a count of 3 and a damaged record 1, records 0
// and 2 are still loaded. This works here, unlike in the file, because the key tells where the
// next record begins.
void TUI_LayoutManagerInterface::LoadPresetLayoutFromPref(std::list<TUI_Layout>& list)
{
    const int count = PR_Preferences::LoadUserPref(kGroup, kLayoutCount, 0);
    for (int i = 0; i < count; ++i) {
        const std::string bytes = PR_Preferences::LoadUserBinaryPref(kGroup, PositionKey(i));
        if (bytes.empty())
            break;
        TUI_Layout layout = ReadRecord(bytes);
        if (layout.IsValid())
            list.push_back(layout);
    }
}

// Writes the count first and then one record per layout. Old records beyond the new count are not
// removed: going from four layouts to two leaves "userposition2" and "userposition3" in place, and
// the count of 2 keeps the loader from reaching them.
void TUI_LayoutManagerInterface::SavePresetLayoutInPref(const std::list<TUI_Layout>& list)
{
    PR_Preferences::StoreUserPref(kGroup, kLayoutCount, int(list.size()));
    // The current layout's id goes along with the list, so m_current must already be the layout to
    // start with next time.
    if (PR_Preferences* prefs = PR_Preferences::GetInstance())
        prefs->SetSartingLayoutID(m_current.GetID());
    int i = 0;
    for (const TUI_Layout& layout : list) {
        const QByteArray bytes = LayoutBytes(layout);
        PR_Preferences::StoreUserBinaryPref(kGroup, PositionKey(i++),
                                            std::string(bytes.constData(), size_t(bytes.size())));
    }
    // The entry for full-screen docking must already exist in m_perMode, as at() does not create
    // one. GetLastFullScreenDockingLayout reads this record back.
    const QByteArray full = LayoutBytes(m_perMode.at(TUI_Layout::kFullScreenDocking));
    PR_Preferences::StoreUserBinaryPref(kGroup, kFullScreenDock, std::string(full.constData(), size_t(full.size())));
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    // In this mode the list just stored in the preferences also replaces the content of the layout
    // file.
    if (prefs && prefs->EditSystemLayoutMode())
        SavePresetLayoutInFile(LayoutFileName(), list);
}

// Falls back to the built-in full-screen layout as long as none has been stored.
TUI_Layout TUI_LayoutManagerInterface::GetLastFullScreenDockingLayout()
{
    const std::string bytes = PR_Preferences::LoadUserBinaryPref(kGroup, kFullScreenDock);
    if (bytes.empty())
        return TUI_Layout::DefaultFullScreenDockingLayout();
    return ReadRecord(bytes);
}

// ---------------------------------------------------------------- menus

void TUI_LayoutManagerInterface::PopulateWorkspace(QMenu* menu)
{
    if (!menu)
        return;
    menu->clear();
    // Each entry carries its layout id as data, which is how a click finds its way back to
    // OnWorkspaceActivated. The check mark compares ids, so m_current must be up to date before
    // the menu is filled.
    const auto addItem = [&](const TUI_Layout& layout, const QString& text) {
        QAction* item = menu->addAction(text);
        item->setData(layout.GetID());
        item->setCheckable(true);
        item->setChecked(layout.GetID() == m_current.GetID());
        item->setEnabled(ProjectOpen());
    };
    // Counts the entries of the first group. The separator is added when both groups have entries:
    // with five layouts in the list and three counted, 5 > 3 holds; with three of three it does
    // not.
    size_t i = 0;
    for (const TUI_Layout& layout : m_menuList) {
        // The first group holds system layouts and the user layouts standing in for them; the
        // independent ones follow in the loop below, so each layout gets exactly one entry.
        if (!IsSystemLayout(layout.GetID()) && !DoesLayoutOverwriteSystemLayout(layout.GetID()))
            continue;
        // The bytes are held in a local because translate() takes a plain pointer, which must stay
        // valid during the call. Names in this group go through translation; the names of
        // independent user layouts are shown as typed.
        const QByteArray name = layout.GetName().ToQString().toUtf8();
        addItem(layout, QCoreApplication::translate("Workspaces", name.constData()));
        ++i;
    }
    if (i > 0 && m_menuList.size() > i)
        menu->addSeparator();
    for (const TUI_Layout& layout : m_menuList)
        if (!IsSystemLayout(layout.GetID()) && !DoesLayoutOverwriteSystemLayout(layout.GetID()))
            addItem(layout, layout.GetName().ToQString());
    menu->addSeparator();
    for (const char* id : {"newLayout", "saveLayout", "renameLayout", "restoreLayout", "deleteLayout"})
        AddAction(menu, id);
}

// The submenu is made once and then added to the menu again at each filling. Its parent is the
// menu of the first call and is deleted along with it, after which the next call makes a new one.
void TUI_LayoutManagerInterface::AddWorksapceSubMenu(QMenu* menu)
{
    if (!menu)
        return;
    if (!m_workspaceSubMenu) {
        auto* sub = new QMenu(tr("Workspaces"), menu);
        m_workspaceSubMenu = sub;
        // Resets the stored pointer when the parent menu takes the submenu down; without it the
        // next call would add a deleted menu.
        connect(sub, &QObject::destroyed, this, &TUI_LayoutManagerInterface::WorkspaceSubMenuDestroyed);
        // Filling at the moment of opening keeps names, check marks and the enabled state current,
        // so no command has to update the submenu itself.
        connect(sub, &QMenu::aboutToShow, this, &TUI_LayoutManagerInterface::PopulateWorkspaceSubMenu);
        // QMenu also emits this signal for actions of menus nested inside it, hence the test that
        // the action is the submenu's own.
        connect(sub, &QMenu::triggered, this, [this, sub](QAction* action) {
            // The commands' own actions carry no id and run by their routing.
            if (sub->actions().contains(action) && action->data().isValid())
                OnWorkspaceSubMenuActivated(action->data().toInt());
        });
    }
    menu->addMenu(m_workspaceSubMenu);
}

void TUI_LayoutManagerInterface::WorkspaceSubMenuDestroyed()
{
    m_workspaceSubMenu = nullptr;
}

void TUI_LayoutManagerInterface::PopulateWorkspaceSubMenu()
{
    PopulateWorkspace(m_workspaceSubMenu);
}

void TUI_LayoutManagerInterface::OnWorkspaceSubMenuActivated(int id)
{
    OnWorkspaceActivated(id);
}

// Looks the id up in m_menuList, so a layout of the other docking kind is not found there; an
// unknown id does nothing.
void TUI_LayoutManagerInterface::OnWorkspaceActivated(int id)
{
    for (const TUI_Layout& layout : m_menuList)
        if (layout.GetID() == id) {
            // A copy is handed on because the loop's reference points into m_menuList and would
            // dangle if the list were rebuilt during the call. The loop is left right after for
            // the same reason.
            const TUI_Layout chosen = layout;
            SetCurrentLayout(chosen, true);
            return;
        }
}

// The Workspaces submenu outlives clear(): its menu action belongs to the submenu, not to this
// menu, so the same object can be added again.
void TUI_LayoutManagerInterface::PopulateWindowMenu(QMenu* menu)
{
    if (!menu)
        return;
    menu->clear();
    menu->addSeparator();
    AddWorksapceSubMenu(menu);
    menu->addSeparator();
    AddShowHideWindowsActions(menu);
}

// The Window menu filled above has no items with ids of their own, so there is nothing to answer
// here. TUI_LayoutManagerMacImpl adds such items for its palettes and handles them in its own
// method.
void TUI_LayoutManagerInterface::OnMenuWindowActivated(int) {}

// The configuration gives the order of window ids, with -1 standing for a separator. An id without
// a window is left out.
void TUI_LayoutManagerInterface::AddShowHideWindowsActions(QMenu* menu)
{
    GUT_ConfigGUI* config = UT_Config<GUT_ConfigGUI>::GetInstance();
    if (!menu || !config)
        return;
    std::list<int> order;
    config->GetWindowsMenuOrder(order);
    for (int id : order) {
        if (id == -1) {
            menu->addSeparator();
            continue;
        }
        TUI_Window* window = GetWindow(id);
        if (!window)
            continue;
        // The command's name is built from the window's object name: "ColorWindow" gives
        // "ColorWindowShowHide". Renaming a window object therefore also needs the shortcut table
        // changed, or the entry silently drops out of the menu.
        AddAction(menu, (window->objectName() + "ShowHide").toLatin1().constData());
        // The favourite colours float beside the palette rather than dock:
        // their command follows the palette's.
        if (window->objectName() == QLatin1String("ColorWindow"))
            AddAction(menu, "FavoriteColorWindowShowHide");
    }
}

// ---------------------------------------------------------------- commands

bool TUI_LayoutManagerInterface::AskWorkspaceName(const QString& title, const QString& label, UT_String& name)
{
    // The pattern must match the whole text: "My Layout-2" passes, a name with an accented letter
    // does not. Empty input counts as unfinished rather than wrong, so the callers test for it
    // themselves. The validator can live on the stack because the dialog is modal and done with it
    // on return.
    QRegularExpressionValidator validator(QRegularExpression(QStringLiteral("[A-Za-z0-9_ -]+")));
    return GUT_ModalDialogs::AskForOneString(m_mainWindow, UT_String(title), UT_String(label), name, &validator);
}

// Captures the windows as they stand into a new independent user layout and returns a copy of it.
// The caller makes it the current one.
TUI_Layout TUI_LayoutManagerInterface::CreateNewLayout(const UT_String& name)
{
    // Hidden tool windows are brought back before the capture; otherwise the layout would record
    // them as closed. OnSaveCurrentLayout keeps the same order.
    if (m_floatingToolsHidden)
        OnShowFloatingTools();
    SaveActualWindowsState(m_current);
    TUI_Layout layout(GetUniqueLayoutID());
    layout.CopyLayoutInfo(m_current);
    // Name and replaced id are set after the copy, so whatever CopyLayoutInfo brings over, the
    // layout has its own name and replaces no system layout.
    layout.SetName(name);
    layout.SetOverWritedLayout(-1);
    m_userLayouts.push_back(layout);
    BuildLayoutListForLayoutMode(layout.GetLayoutMode());
    return layout;
}

void TUI_LayoutManagerInterface::OnNewLayout()
{
    for (;;) {
        // Set inside the loop, so after an empty entry the dialog offers the default name again.
        // Cancelling is the way out without a new layout.
        UT_String name(tr("User Workspace"));
        if (!AskWorkspaceName(tr("Workspace Name"), tr("Enter Workspace Name:"), name))
            return;
        if (name.empty())
            continue;
        // Passing false makes the layout current without arranging the windows, which already
        // stand as just captured.
        SetCurrentLayout(CreateNewLayout(name), false);
        return;
    }
}

void TUI_LayoutManagerInterface::OnUpdateNewLayout(GUT_CmdUI* cmdUI)
{
    cmdUI->SetEnabled(ProjectOpen());
}

// A system layout is not changed itself: saving it adds a user layout that replaces it. With
// system layout 5 current and 6 already taken, the new layout gets id 7 and the replaced id 5, and
// the menu shows 7 in the place of 5. A current user layout is overwritten where it is. This
// changes the lists in memory; SavePresetLayoutInPref is what stores them.
void TUI_LayoutManagerInterface::OnSaveCurrentLayout()
{
    if (m_floatingToolsHidden)
        OnShowFloatingTools();
    SaveActualWindowsState(m_current);
    if (IsSystemLayout(m_current.GetID())) {
        TUI_Layout layout(GetUniqueLayoutID());
        layout.CopyLayoutInfo(m_current);
        layout.SetOverWritedLayout(m_current.GetID());
        m_userLayouts.push_back(layout);
        BuildLayoutListForLayoutMode(layout.GetLayoutMode());
        SetCurrentLayout(layout, false);
    } else if (TUI_Layout* user = FirstUserLayout(m_current.GetID())) {
        *user = m_current;
        // The entry in m_menuList is still the old copy; without the rebuild, choosing it from the
        // menu would bring back the state before saving.
        BuildLayoutListForLayoutMode(m_current.GetLayoutMode());
    }
}

void TUI_LayoutManagerInterface::OnUpdateSaveCurrentLayout(GUT_CmdUI* cmdUI)
{
    const int id = m_current.GetID();
    // Ids 1 to 4 cannot be saved from the menu, while a system layout with a higher id can and
    // then goes through the replacing branch of OnSaveCurrentLayout.
    const bool enabled = ProjectOpen() && !(id >= 1 && id <= 4);
    cmdUI->SetEnabled(enabled);
    cmdUI->SetText(enabled ? UT_FormatMessage(UT_String(tr("Save \"%S\"")).c_str(), m_current.GetName().c_str())
                           : UT_String(tr("Save workspace")));
}

void TUI_LayoutManagerInterface::OnRenameCurrentLayout()
{
    UT_String name = m_current.GetName();
    for (;;) {
        if (!AskWorkspaceName(tr("Rename workspace"), tr("Workspace Name:"), name))
            return;
        if (name.empty()) {
            UT_MessageBox(UT_MessageHandler::kWarning, UT_String(), UT_String(tr("The name cannot be empty.")),
                          UT_String(), UT_String(), UT_String());
            continue;
        }
        break;
    }
    // Looked up once the dialogs are closed. A current layout that is not in the user list has no
    // entry to rename, and the command ends here.
    TUI_Layout* user = FirstUserLayout(m_current.GetID());
    if (!user)
        return;
    user->SetName(name);
    BuildLayoutListForLayoutMode(m_current.GetLayoutMode());
    // A copy, so that SetCurrentLayout does not work from a reference into the list. The name has
    // to be changed in the list before, as the current layout takes it from there.
    const TUI_Layout renamed = *user;
    SetCurrentLayout(renamed, false);
}

void TUI_LayoutManagerInterface::OnUpdateRenameCurrentLayout(GUT_CmdUI* cmdUI)
{
    const int id = m_current.GetID();
    // A user layout that replaces a system layout is excluded as well: the menu lists it among the
    // system entries, under a translated name.
    const bool enabled = ProjectOpen() && !IsSystemLayout(id) && !DoesLayoutOverwriteSystemLayout(id);
    cmdUI->SetEnabled(enabled);
    cmdUI->SetText(enabled
                       ? UT_FormatMessage(UT_String(tr("Rename \"%S\"...")).c_str(), m_current.GetName().c_str())
                       : UT_String(tr("Rename workspace")));
}

// Drops the user layout that replaced a system layout and goes back to that system layout. If user
// layout 6 replaces 5, then 6 is erased, 5 is laid out and takes its place in the menu again. For
// an independent layout the lookup finds nothing and the method returns.
void TUI_LayoutManagerInterface::OnRestoreCurrentLayout()
{
    const TUI_Layout* system = FirstSystemLayout(m_current.GetOverWritedLayout());
    if (!system)
        return;
    const TUI_Layout restored = *system;
    for (auto it = m_userLayouts.begin(); it != m_userLayouts.end(); ++it)
        if (it->GetID() == m_current.GetID()) {
            // Erasing makes the iterator invalid, so the loop must end before its next step.
            m_userLayouts.erase(it);
            break;
        }
    SetCurrentLayout(restored, true);
    // Rebuilt after the erase, so that the system layout no longer finds a replacement.
    BuildLayoutListForLayoutMode(m_current.GetLayoutMode());
}

void TUI_LayoutManagerInterface::OnUpdateRestoreCurrentLayout(GUT_CmdUI* cmdUI)
{
    const bool enabled = ProjectOpen() && DoesLayoutOverwriteSystemLayout(m_current.GetID());
    cmdUI->SetEnabled(enabled);
    cmdUI->SetText(enabled ? UT_FormatMessage(UT_String(tr("Restore \"%S\"")).c_str(), m_current.GetName().c_str())
                           : UT_String(tr("Restore workspace")));
}

void TUI_LayoutManagerInterface::OnDeleteCurrentLayout()
{
    for (auto it = m_userLayouts.begin(); it != m_userLayouts.end(); ++it) {
        // A layout that replaces a system layout is passed over: OnRestoreCurrentLayout is the way
        // to remove it.
        if (it->GetID() != m_current.GetID() || IsSystemLayout(it->GetOverWritedLayout()))
            continue;
        m_userLayouts.erase(it);
        // The deleted layout was the one on screen, so the built-in layout for the same mode is
        // put in its place at once.
        SetCurrentLayout(TUI_Layout::DefaultLayout(m_current.GetLayoutMode()), true);
        BuildLayoutListForLayoutMode(m_current.GetLayoutMode());
        return;
    }
}

void TUI_LayoutManagerInterface::OnUpdateDeleteCurrentLayout(GUT_CmdUI* cmdUI)
{
    const int id = m_current.GetID();
    // This condition and the one for Restore exclude each other: a replacing layout can be
    // restored, an independent one deleted.
    const bool enabled = ProjectOpen() && IsUserDefinedLayout(id) && !DoesLayoutOverwriteSystemLayout(id);
    cmdUI->SetEnabled(enabled);
    cmdUI->SetText(enabled ? UT_FormatMessage(UT_String(tr("Delete \"%S\"")).c_str(), m_current.GetName().c_str())
                           : UT_String(tr("Delete workspace")));
}

void TUI_LayoutManagerInterface::OnLoadDefaultLayout()
{
    // Without a project nothing is on screen to arrange: the built-in layout
    // only becomes the one the next project opens with.
    SetCurrentLayout(TUI_Layout::DefaultLayout(m_current.GetLayoutMode()), ProjectOpen());
}
