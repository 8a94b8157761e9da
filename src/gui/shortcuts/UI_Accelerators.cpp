/*
 * Holds the command records in a map sorted by id and answers lookups by id from it directly.
 * Lookups by shortcut use a hash that is rebuilt only when needed: adding a record clears its
 * valid flag, and a counter shared by all registries tells when some action's shortcut changed.
 * Shortcuts travel between the actions, plain tables and the preferences, with the id as the link.
 * Records have to be added before settings are loaded, since adding captures the default shortcut.
 */
#include "gui/shortcuts/UI_Accelerators.h"

#include "core/settings/PR_Preferences.h"
#include "core/strings/UT_String.h"
#include "gui/commands/GUT_Action.h"

namespace {
UI_Accelerators* g_instance = nullptr;
// One counter for the whole process: a change to any action makes every registry's index stale,
// which costs at most a needless rebuild and spares actions from knowing their registry.
uint64_t g_shortcutChanges = 0;
const char* const kGroup = "Shortcut";
} // namespace

UI_Accelerators::UI_Accelerators() = default;

UI_Accelerators::~UI_Accelerators()
{
    // Only the installed registry clears the pointer, so destroying another one leaves the
    // installed one reachable.
    if (g_instance == this)
        g_instance = nullptr;
}

UI_Accelerators* UI_Accelerators::GetInstance() { return g_instance; }
void UI_Accelerators::SetInstance(UI_Accelerators* registry) { g_instance = registry; }
void UI_Accelerators::NoteShortcutChange() { ++g_shortcutChanges; }

void UI_Accelerators::Add(const QString& id, Mode mode, const QString& category, const QString& description,
                          GUT_Action* action)
{
    auto info = std::make_unique<ActionInfo>();
    info->mode = mode;
    info->category = category;
    info->description = description;
    info->defaultShortcut = action != nullptr ? action->accel() : QKeySequence();
    info->action = action;
    // Replacing a record destroys the old ActionInfo, and the index may still point to it.
    // Clearing the flag forces a rebuild before the index is read again. Pointers to the old
    // record obtained from GetActionInfo end here as well.
    m_actions[id] = std::move(info);
    m_byKeyValid = false;
}

void UI_Accelerators::refreshKeyIndex() const
{
    const uint64_t stamp = g_shortcutChanges;
    if (m_byKeyValid && m_byKeyStamp == stamp)
        return;
    m_byKey.clear();
    m_byKey.reserve(static_cast<qsizetype>(m_actions.size()));
    for (const auto& [id, info] : m_actions) {
        if (info->action == nullptr)
            continue;
        const QKeySequence keys = info->action->accel();
        // Actions without a shortcut share the empty sequence as their key, so a lookup with an
        // empty sequence can find the first of them by id.
        if (!m_byKey.contains(keys)) // the first id keeps the key
            m_byKey.insert(keys, info.get());
    }
    m_byKeyStamp = stamp;
    m_byKeyValid = true;
}

const UI_Accelerators::ActionInfo* UI_Accelerators::GetActionInfo(const QString& id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second.get();
}

const UI_Accelerators::ActionInfo* UI_Accelerators::GetActionInfo(const QKeySequence& keys) const
{
    refreshKeyIndex();
    const auto it = m_byKey.constFind(keys);
    return it == m_byKey.cend() ? nullptr : it.value();
}

GUT_Action* UI_Accelerators::GetAction(const QString& id) const
{
    const ActionInfo* info = GetActionInfo(id);
    return info != nullptr ? info->action : nullptr;
}

// For an unknown id the result is false and mode keeps the value the caller gave it.
bool UI_Accelerators::GetActionMode(const QString& id, Mode& mode) const
{
    const ActionInfo* info = GetActionInfo(id);
    if (info == nullptr)
        return false;
    mode = info->mode;
    return true;
}

bool UI_Accelerators::GetActionDescription(const QString& id, QString& text) const
{
    const ActionInfo* info = GetActionInfo(id);
    if (info == nullptr)
        return false;
    text = info->description;
    return true;
}

void UI_Accelerators::GetCategories(Mode mode, std::set<QString>& categories) const
{
    categories.clear();
    for (const auto& [id, info] : m_actions)
        if (info->mode == mode)
            categories.insert(info->category);
}

void UI_Accelerators::GetActionIds(Mode mode, const QString& category, std::set<QString>& ids) const
{
    ids.clear();
    for (const auto& [id, info] : m_actions)
        if (info->mode == mode && info->category == category)
            ids.insert(id);
}

void UI_Accelerators::GetKeySequenceMap(KeySequenceMap& map) const
{
    map.clear();
    for (const auto& [id, info] : m_actions)
        map[id] = {info->action != nullptr ? info->action->accel() : QKeySequence(), info->mode};
}

// The defaults are set in Add and not changed by later shortcut edits. To put them back, fill a
// table here, pass it to LoadFromKeySequenceMap, then call SaveSettings to keep the result.
void UI_Accelerators::LoadFromDefaults(KeySequenceMap& map) const
{
    for (const auto& [id, info] : m_actions)
        map[id] = {info->defaultShortcut, info->mode};
}

void UI_Accelerators::LoadFromKeySequenceMap(const KeySequenceMap& map) const
{
    for (const auto& [id, entry] : map) {
        // The index by key is not touched here: a changed action reports through
        // NoteShortcutChange, and the next lookup by key rebuilds it.
        GUT_Action* action = GetAction(id);
        if (action != nullptr)
            action->setAccel(entry.first);
    }
}

std::map<QString, QAction*> UI_Accelerators::GetSimpleActionMap() const
{
    std::map<QString, QAction*> map;
    // An id whose record has no action stays in the map with a null pointer, so a caller must test
    // the value as well as the id.
    for (const auto& [id, info] : m_actions)
        map[id] = info->action != nullptr ? info->action->GetQAction() : nullptr;
    return map;
}

QString UI_Accelerators::ToStoredText(const QKeySequence& keys)
{
    return keys.toString(QKeySequence::PortableText);
}

QKeySequence UI_Accelerators::FromStoredText(const QString& text)
{
    if (text.isEmpty())
        return {};
    QKeySequence keys = QKeySequence::fromString(text, QKeySequence::PortableText);
    // The portable reading comes first. If it gives nothing, or its first key is unknown, the text
    // is read again as native text, such as the symbol form of a macOS shortcut. The emptiness
    // test must precede keys[0].
    if (keys.isEmpty() || keys[0].key() == Qt::Key_unknown)
        keys = QKeySequence::fromString(text, QKeySequence::NativeText);
    // One unknown key discards the whole sequence: in a two-step shortcut, a readable first step
    // alone would be a different shortcut.
    for (int i = 0; i < keys.count(); ++i)
        if (keys[i].key() == Qt::Key_unknown)
            return {};
    return keys;
}

void UI_Accelerators::LoadSettings() const
{
    for (const auto& [id, info] : m_actions) {
        if (info->action == nullptr)
            continue;
        const UT_String stored = PR_Preferences::LoadUserPref(UT_String(kGroup), UT_String(id),
                                                              UT_String(ToStoredText(info->action->accel())));
        // An empty text sets no shortcut, so an action whose shortcut was removed and saved that
        // way comes back without one.
        info->action->setAccel(FromStoredText(stored.ToQString()));
    }
}

void UI_Accelerators::SaveSettings() const
{
    for (const auto& [id, info] : m_actions) {
        if (info->action == nullptr)
            continue;
        PR_Preferences::StoreUserPref(UT_String(kGroup), UT_String(id), UT_String(ToStoredText(info->action->accel())));
    }
}

bool UI_Accelerators::IsProhibited(const QKeySequence& keys)
{
    // Whole sequences are compared: Ctrl+Q is prohibited, Ctrl+Shift+Q or a two-step sequence
    // beginning with Ctrl+Q is not. On macOS Qt by default takes CTRL as the Command key.
    static const QKeySequence prohibited[] = {
        QKeySequence(Qt::Key_Up),   QKeySequence(Qt::Key_Down),           QKeySequence(Qt::Key_Left),
        QKeySequence(Qt::Key_Right), QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_Comma),
    };
    for (const QKeySequence& p : prohibited)
        if (keys == p)
            return true;
    return false;
}
