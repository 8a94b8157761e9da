#pragma once
// The most recently opened and saved projects, newest first, kept as alias
// records so a file moved away drops out. The stored list follows every
// change at once (Add, Remove, Clear, entries dropped while the menu fills):
// the list object is replaced each time the menu bar is rebuilt, and a change
// kept only in memory would be lost then.

#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"

#include <QObject>
#include <QMenu>
#include <QPointer>

#include <vector>

class QAction;


class VZS_RecentFileList : public QObject {
    Q_OBJECT
public:
    VZS_RecentFileList(const UT_String& section, const UT_String& keyFormat, unsigned int capacity,
                       QObject* parent);

    void ReadList();
    void WriteList() const;
    void Add(const PL_FileSpec& file);
    void Remove(unsigned long position);
    void Clear();
    PL_FileSpec GetFileSpec(unsigned long position) const;
    unsigned long GetSize() const { return static_cast<unsigned long>(m_entries.size()); }
    long GetFileSpecIndex(const PL_FileSpec& file) const;
    void ConnectToMenu(QMenu* menu);
    QMenu* Menu() const { return m_menu; }

    // The application's list ("Recent Files List", File0..File9, ten
    // entries), read from the preferences when first asked for.
    static VZS_RecentFileList* Application();
    // From now on Application() answers list (the menu bar makes a new list
    // at each build; there is only ever one current list).
    static void SetApplication(VZS_RecentFileList* list);
    // Makes it the factory's recent-files kind: saved projects go first,
    // and the list is written out at exit.
    static void Install();

signals:
    void FileSelected(int position);

protected slots:
    void OnActivated(int id);
    void PopulateMenu();
    void MenuDestroyed();

private:
    void OnTriggered(QAction* action);
    UT_String Key(unsigned int position) const;

    UT_String m_section;
    UT_String m_keyFormat;
    unsigned int m_capacity;
    std::vector<PL_FileSpec::SavableID> m_entries;
    QPointer<QMenu> m_menu;
};
