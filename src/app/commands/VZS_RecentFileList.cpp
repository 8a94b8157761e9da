/*
 * Keeps the recent projects in step between memory, the user preferences and a menu. m_entries is
 * the source for both others: Add, Remove and Clear rewrite the preferences, and PopulateMenu
 * rebuilds the menu as it is about to show. A menu item carries its position in m_entries, which
 * OnTriggered reads back and OnActivated turns into FileSelected or, past the end, into a clear.
 */
#include "app/commands/VZS_RecentFileList.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "core/settings/PR_Preferences.h"
#include "gui/panels/TUI_DocumentInterface.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <algorithm>
#include <vector>

VZS_RecentFileList::VZS_RecentFileList(const UT_String& section, const UT_String& keyFormat,
                                       unsigned int capacity, QObject* parent)
    : QObject(parent), m_section(section), m_keyFormat(keyFormat), m_capacity(capacity)
{
    setObjectName("Recent File List");
    m_entries.reserve(capacity);
}

namespace {
// Turns null by itself when the list is destroyed, so Application() then makes a new one instead
// of returning a dangling pointer.
QPointer<VZS_RecentFileList> g_applicationList;
} // namespace

void VZS_RecentFileList::SetApplication(VZS_RecentFileList* list)
{
    // The list that was current is not deleted here; its owner keeps that duty.
    g_applicationList = list;
}

VZS_RecentFileList* VZS_RecentFileList::Application()
{
    QPointer<VZS_RecentFileList>& list = g_applicationList;
    if (!list) {
        list = new VZS_RecentFileList(UT_String("Recent Files List"), UT_String("File%d"), 10u,
                                      QCoreApplication::instance());
        list->ReadList();
    }
    return list;
}

void VZS_RecentFileList::Install()
{
    // The functions ask Application() when they are called, so they follow a list that replaces
    // the present one later.
    VZS_ComponentFactory::RecentFiles kind;
    kind.writeList = [] { Application()->WriteList(); };
    kind.addFile = [](const QString& mainFile) { Application()->Add(PL_FileSpec(UT_String(mainFile))); };
    VZS_ComponentFactory::Instance().recentFiles = kind;
}

UT_String VZS_RecentFileList::Key(unsigned int position) const
{
    // The format "File%d" and position 3 give "File3".
    return UT_FormatMessage(m_keyFormat.utf8().c_str(), position);
}

void VZS_RecentFileList::ReadList()
{
    m_entries.clear();
    // Gaps close up while reading: with File0 and File2 stored, the entries get positions 0 and 1.
    for (unsigned int p = 0; p < m_capacity; ++p) {
        PL_FileSpec file = PR_Preferences::LoadUserPathPref(m_section, Key(p), PL_FileSpec());
        if (!file.IsValid())
            continue;
        PL_FileSpec::SavableID id;
        if (file.GetSavableID(id, nullptr) == 0)
            m_entries.push_back(id);
    }
}

void VZS_RecentFileList::WriteList() const
{
    // All keys go first; otherwise a list that shrank from five entries to four would leave its
    // old File4 behind.
    for (unsigned int p = 0; p < m_capacity; ++p)
        PR_Preferences::DeleteUserPref(m_section, Key(p));
    for (size_t p = 0; p < m_entries.size(); ++p) {
        PL_FileSpec file;
        // An entry that does not resolve leaves its key out, a gap that ReadList skips.
        if (file.IFileSpec(m_entries[p], nullptr) == 0)
            PR_Preferences::StoreUserPathPref(m_section, Key(static_cast<unsigned int>(p)), file);
    }
}

void VZS_RecentFileList::Add(const PL_FileSpec& file)
{
    // A file already listed moves to the front and pushes nothing out. A new file in a full list
    // of ten drops the last entry, leaving nine, and then becomes the tenth at position 0.
    const long found = GetFileSpecIndex(file);
    if (found >= 0)
        m_entries.erase(m_entries.begin() + found);
    else if (!m_entries.empty() && m_entries.size() >= m_capacity)
        m_entries.pop_back();
    PL_FileSpec::SavableID id;
    // A file without a savable ID is not inserted, though the list is still written below.
    if (m_capacity > 0 && file.GetSavableID(id, nullptr) == 0)
        m_entries.insert(m_entries.begin(), id);
    WriteList();
}

void VZS_RecentFileList::Remove(unsigned long position)
{
    if (position >= m_entries.size())
        return;
    m_entries.erase(m_entries.begin() + static_cast<long>(position));
    WriteList();
}

void VZS_RecentFileList::Clear()
{
    m_entries.clear();
    WriteList();
}

PL_FileSpec VZS_RecentFileList::GetFileSpec(unsigned long position) const
{
    // A position past the end returns this default spec; an entry that fails to resolve has the
    // spec reset.
    PL_FileSpec file;
    if (position < m_entries.size() && file.IFileSpec(m_entries[position], nullptr) != 0)
        file.IFileSpec();
    return file;
}

long VZS_RecentFileList::GetFileSpecIndex(const PL_FileSpec& file) const
{
    // Entries are compared as resolved files, so one that no longer resolves cannot match.
    for (size_t p = 0; p < m_entries.size(); ++p) {
        PL_FileSpec entry;
        if (entry.IFileSpec(m_entries[p], nullptr) == 0 && entry == file)
            return static_cast<long>(p);
    }
    return -1;
}

void VZS_RecentFileList::ConnectToMenu(QMenu* menu)
{
    // Without this the menu served before would go on filling and triggering this list.
    if (m_menu)
        disconnect(m_menu, nullptr, this, nullptr);
    m_menu = menu;
    if (!menu)
        return;
    connect(menu, &QObject::destroyed, this, &VZS_RecentFileList::MenuDestroyed);
    connect(menu, &QMenu::aboutToShow, this, &VZS_RecentFileList::PopulateMenu);
    connect(menu, &QMenu::triggered, this, &VZS_RecentFileList::OnTriggered);
}

void VZS_RecentFileList::MenuDestroyed()
{
    m_menu = nullptr;
}

void VZS_RecentFileList::PopulateMenu()
{
    if (!m_menu)
        return;
    m_menu->clear();
    bool dropped = false;
    if (!m_entries.empty()) {
        // A native project's main file sits in its project folder, which is
        // what the user knows by name; the folder holding it tells apart two
        // projects of one name.
        struct Item {
            QString name, where, path;
            int position;
        };
        // Collected before any action is made, because whether a name is shared depends on the
        // whole list.
        std::vector<Item> items;
        size_t p = 0;
        while (p < m_entries.size()) {
            PL_FileSpec file;
            if (file.IFileSpec(m_entries[p], nullptr) != 0) {
                // The erase moves the next entry to p, so p is not advanced.
                m_entries.erase(m_entries.begin() + static_cast<long>(p));
                dropped = true;
                continue;
            }
            // "/p/Cat.vzpd/Cat.vzp" becomes "/p/Cat.vzpd" and shows as "Cat"; a sibling product's
            // file stands for itself.
            if (!TUI_DocumentInterface::ItIsConsumerProductProjectFile(file))
                file.Up();
            PL_FileSpec folder(file);
            folder.Up();
            items.push_back({file.GetName(false).ToQString(), folder.GetFilePath().ToQString(),
                             file.GetFilePath().ToQString(), static_cast<int>(p)});
            ++p;
        }
        for (const Item& item : items) {
            // The count includes the item itself, so a name of its own gives 1.
            const bool shared = std::count_if(items.begin(), items.end(), [&item](const Item& other) {
                                    return other.name == item.name;
                                }) > 1;
            QString text = item.name;
            if (shared)
                text += QStringLiteral(" \u2014 ") + item.where;
            // A name's "&" is shown, not taken as the item's key.
            text.replace(QLatin1Char('&'), QStringLiteral("&&"));
            QAction* action = m_menu->addAction(text);
            action->setData(item.position);
            action->setToolTip(item.path);
        }
        m_menu->setToolTipsVisible(true);
        m_menu->addSeparator();
    }
    QAction* clear = m_menu->addAction(QCoreApplication::translate("VZS_RecentFileList", "&Clear Menu"));
    // The size is one past the last position: with three entries the item carries 3, which
    // OnActivated takes as a clear.
    clear->setData(static_cast<int>(m_entries.size()));
    clear->setEnabled(!m_entries.empty());
    if (dropped)
        WriteList();
}

void VZS_RecentFileList::OnTriggered(QAction* action)
{
    bool ok = false;
    const int id = action->data().toInt(&ok);
    if (ok)
        OnActivated(id);
}

void VZS_RecentFileList::OnActivated(int id)
{
    if (id < 0 || static_cast<size_t>(id) >= m_entries.size()) {
        Clear();
        // The chosen item is still being delivered: empty the menu once that
        // returned.
        if (m_menu)
            QMetaObject::invokeMethod(m_menu, &QMenu::clear, Qt::QueuedConnection);
        return;
    }
    emit FileSelected(id);
}
