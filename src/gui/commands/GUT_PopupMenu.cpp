/*
 * Gives menu items integer ids and, for items entered with a target and a slot, ties those ids to
 * commands. Opening the menu runs validateMenu, which asks each item's target for its state and
 * copies it to the action. Choosing an item goes from triggered through onTriggered, which emits
 * activated with the id, to activateAction, which looks up the invoker and performs its slot. The
 * action's data holds the id that links the two halves.
 */
#include "gui/commands/GUT_PopupMenu.h"

#include <QAction>

#include <exception>

int GUT_MenuItemId(const QAction* action)
{
    if (!action)
        return -1;
    // Data that does not convert to an integer gives -1 as well, the same answer as a null action.
    bool ok = false;
    const int id = action->data().toInt(&ok);
    return ok ? id : -1;
}

// ---- GUT_IdMenu ----

GUT_IdMenu::GUT_IdMenu(QWidget* parent, const QString& title) : QMenu(title, parent)
{
    connect(this, &QMenu::triggered, this, &GUT_IdMenu::onTriggered);
}

int GUT_IdMenu::insertItem(const QString& text, int id, int index)
{
    // Automatic ids count down from -2 and skip those in use. If the caller has already taken -2,
    // the first automatic id is -3 and m_nextId moves on to -4.
    if (id == -1) {
        while (findItem(m_nextId))
            --m_nextId;
        id = m_nextId--;
    }
    auto* action = new QAction(text, this);
    action->setData(id);
    const QList<QAction*> items = actions();
    // An index past the end appends too: with three items, 2 inserts before the last one and 3
    // appends.
    if (index < 0 || index >= items.size())
        addAction(action);
    else
        insertAction(items.at(index), action);
    return id;
}

int GUT_IdMenu::insertSeparator(int index)
{
    const int id = insertItem(QString(), -1, index);
    findItem(id)->setSeparator(true);
    return id;
}

void GUT_IdMenu::removeItem(int id)
{
    if (QAction* action = findItem(id)) {
        // The action leaves the menu first and is deleted only if this menu is its parent, as it
        // is for those made by insertItem; an action owned elsewhere survives.
        removeAction(action);
        if (action->parent() == this)
            delete action;
    }
}

QAction* GUT_IdMenu::findItem(int id) const
{
    for (QAction* action : actions())
        if (action->data().isValid() && GUT_MenuItemId(action) == id)
            return action;
    return nullptr;
}

int GUT_IdMenu::idOf(const QAction* action) const
{
    return action && actions().contains(const_cast<QAction*>(action)) ? GUT_MenuItemId(action) : -1;
}

QString GUT_IdMenu::text(int id) const
{
    const QAction* action = findItem(id);
    return action ? action->text() : QString();
}

void GUT_IdMenu::changeItem(int id, const QString& text)
{
    if (QAction* action = findItem(id))
        action->setText(text);
}

bool GUT_IdMenu::isItemEnabled(int id) const
{
    const QAction* action = findItem(id);
    return action && action->isEnabled();
}

void GUT_IdMenu::setItemEnabled(int id, bool on)
{
    if (QAction* action = findItem(id))
        action->setEnabled(on);
}

bool GUT_IdMenu::isItemChecked(int id) const
{
    const QAction* action = findItem(id);
    return action && action->isChecked();
}

void GUT_IdMenu::setItemChecked(int id, bool on)
{
    if (QAction* action = findItem(id)) {
        // An action ignores setChecked(true) until it is checkable. Clearing the mark needs no
        // such step, so a plain item stays plain.
        if (on)
            action->setCheckable(true);
        action->setChecked(on);
    }
}

void GUT_IdMenu::onTriggered(QAction* action)
{
    // Items of sub-menus report through their own menu.
    if (!actions().contains(action) || !action->data().isValid())
        return;
    emit activated(GUT_MenuItemId(action));
}

// ---- GUT_PopupMenu ----

GUT_PopupMenu::GUT_PopupMenu(QWidget* parent, const char* name)
    : GUT_IdMenu(parent, QString::fromUtf8(name ? name : ""))
{
    setObjectName(QString::fromUtf8(name ? name : ""));
    connect(this, &QMenu::aboutToShow, this, &GUT_PopupMenu::validateMenu);
    connect(this, &GUT_IdMenu::activated, this, &GUT_PopupMenu::activateAction);
}

int GUT_PopupMenu::InsertItem(const UT_String& text, const GUT_ActionTarget& target, const char* slot,
                              const QKeySequence& accel, int index, int id)
{
    QString label = text.ToQString();
    if (!accel.isEmpty())
        label += QLatin1Char('\t') + accel.toString(QKeySequence::NativeText);
    const int itemId = insertItem(label, id, index);
    ActionInvoker invoker{target, slot ? slot : "", {}};
    invoker.updateSlot = GUT_NullTarget::GenerateUpdateSlotName(invoker.slot);
    // emplace keeps an existing entry, so without the erase an item entered under a reused id
    // would run the earlier command.
    m_invokers.erase(itemId);
    m_invokers.emplace(itemId, std::move(invoker));
    return itemId;
}

QMenu* GUT_PopupMenu::FindItem(const QObject* parent, const QString& title)
{
    if (!parent)
        return nullptr;
    // Each child is tested before its own descendants, and its whole branch is searched before the
    // next sibling.
    for (QObject* child : parent->children()) {
        if (auto* menu = qobject_cast<QMenu*>(child); menu && menu->title() == title)
            return menu;
        if (QMenu* found = FindItem(child, title))
            return found;
    }
    return nullptr;
}

void GUT_PopupMenu::validateMenu()
{
    for (auto& [id, invoker] : m_invokers) {
        QAction* item = findItem(id);
        if (!item)
            continue;
        // A new record for each item keeps one item's state from reaching the next. If the target
        // does not resolve, the item takes the record's initial state.
        GUT_CmdUI record;
        try {
            if (GUT_ActionTargetList::GetInstance()->ResolveTarget(invoker.target))
                GUT_NullTarget::ValidateAction(invoker.target.GetObject(), invoker.slot, invoker.updateSlot, record);
        } catch (const std::exception& e) {
            // A throwing update slot costs only its own item's answer: the record is applied as
            // far as it was filled in, and the loop goes on.
            qWarning("validateMenu: %s", e.what());
        }
        if (item->isEnabled() != record.IsEnabled())
            item->setEnabled(record.IsEnabled());
        if (item->isChecked() != record.IsCheckedInMenu()) {
            item->setCheckable(true);
            item->setChecked(record.IsCheckedInMenu());
        }
        if (!record.GetText().empty()) {
            const QString text = record.GetText().ToQString();
            if (text != item->text())
                item->setText(text);
        }
    }
}

void GUT_PopupMenu::activateAction(int id)
{
    auto found = m_invokers.find(id);
    if (found == m_invokers.end())
        return;
    try {
        // Resolved again at the moment of choice, since the target may have been unregistered or
        // destroyed after the menu was validated.
        if (GUT_ActionTargetList::GetInstance()->ResolveTarget(found->second.target))
            GUT_NullTarget::PerformAction(found->second.target.GetObject(), found->second.slot);
    } catch (const std::exception& e) {
        qWarning("activateAction: %s", e.what());
    }
}
