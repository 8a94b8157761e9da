#pragma once
// The registry of the program's commands: every action of the actions file
// under its id, with its shortcut mode, category, description and the
// shortcut the file gave it. Menus, toolbars and forms find actions here;
// the key handler finds the action of a pressed sequence here. User
// shortcuts live in the preferences, group "Shortcut", as portable text.

#include <QHash>
#include <QKeySequence>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>

class GUT_Action;
class QAction;

class UI_Accelerators {
public:
    enum Mode { Global = 0, DrawingMode = 1, ScenePlanningMode = 2, Other = 3 };

    struct ActionInfo {
        Mode mode = Global;
        QString category;
        QString description;
        QKeySequence defaultShortcut;
        GUT_Action* action = nullptr; // not owned
    };

    using KeySequenceMap = std::map<QString, std::pair<QKeySequence, Mode>>;

    UI_Accelerators();
    ~UI_Accelerators();
    UI_Accelerators(const UI_Accelerators&) = delete;
    UI_Accelerators& operator=(const UI_Accelerators&) = delete;

    // Replaces any record already under id; the default is the action's shortcut now.
    void Add(const QString& id, Mode mode, const QString& category, const QString& description, GUT_Action* action);

    const ActionInfo* GetActionInfo(const QString& id) const;
    // The first record in id order whose action's current shortcut is keys.
    const ActionInfo* GetActionInfo(const QKeySequence& keys) const;
    GUT_Action* GetAction(const QString& id) const;
    bool GetActionMode(const QString& id, Mode& mode) const;
    bool GetActionDescription(const QString& id, QString& text) const;
    void GetCategories(Mode mode, std::set<QString>& categories) const;
    void GetActionIds(Mode mode, const QString& category, std::set<QString>& ids) const;

    void GetKeySequenceMap(KeySequenceMap& map) const;
    // Enters the defaults; entries of other ids stay.
    void LoadFromDefaults(KeySequenceMap& map) const;
    // Sets the shortcut of every registered id of the table; others are ignored.
    void LoadFromKeySequenceMap(const KeySequenceMap& map) const;
    std::map<QString, QAction*> GetSimpleActionMap() const;

    void LoadSettings() const;
    void SaveSettings() const;

    static bool IsProhibited(const QKeySequence& keys);

    // Stored text of a shortcut and its reading; native text (older stores)
    // still reads, anything unreadable is no shortcut.
    static QString ToStoredText(const QKeySequence& keys);
    static QKeySequence FromStoredText(const QString& text);

    // The application's registry, installed by the application object.
    static UI_Accelerators* GetInstance();
    static void SetInstance(UI_Accelerators* registry);

    // Every action calls this when its shortcut changes or it goes, so the
    // registries' indexes by key know to rebuild.
    static void NoteShortcutChange();

private:
    // Rebuilds the index by shortcut when a record was added or a shortcut
    // changed since it was built.
    void refreshKeyIndex() const;

    std::map<QString, std::unique_ptr<ActionInfo>> m_actions;
    // Every current shortcut to the first record in id order holding it: a
    // key press finds its action without visiting the others.
    mutable QHash<QKeySequence, const ActionInfo*> m_byKey;
    mutable uint64_t m_byKeyStamp = 0;
    mutable bool m_byKeyValid = false;
};
