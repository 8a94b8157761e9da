#pragma once
// The model of a timeline context menu, filled afresh on every right-button
// release: plain entries (a command id reported back through
// ExecuteMenuCommand), entries of application actions, the shared separator
// and sub-menus. A menu lists its items without owning them: the views keep
// their items and reuse them for every menu.

#include "core/strings/UT_String.h"

#include <vector>

class TL_MenuItem {
public:
    TL_MenuItem() = default;
    TL_MenuItem(const TL_MenuItem&) = delete;
    TL_MenuItem& operator=(const TL_MenuItem&) = delete;
    virtual ~TL_MenuItem();
    bool IsDisabled() const { return m_disabled; }

    bool m_disabled = false;
};

class TL_SimpleMenuItem : public TL_MenuItem {
public:
    // An entry of an application action.
    explicit TL_SimpleMenuItem(const UT_String& actionId) : m_commandId(-1), m_actionId(actionId) {}
    // A plain entry reporting id.
    explicit TL_SimpleMenuItem(int commandId) : m_commandId(commandId) {}

    int m_commandId;
    UT_String m_actionId;
    UT_String m_text;
    bool m_checked = false;
};

class TL_MenuSeparator : public TL_MenuItem {
public:
    // One separator any menu may add any number of times.
    static TL_MenuSeparator& GetGlobalInstance() { return m_globalInstance; }

private:
    static TL_MenuSeparator m_globalInstance;
};

class TL_Menu : public TL_MenuItem {
public:
    TL_Menu() = default;
    explicit TL_Menu(const UT_String& name) : m_name(name) {}

    // The item itself, not a copy: it must outlive the menu's use.
    void AddItem(const TL_MenuItem& item) { m_items.push_back(&item); }
    int GetNumberOfItems() const { return static_cast<int>(m_items.size()); }
    // Null outside 0 .. count - 1.
    const TL_MenuItem* GetItem(int index) const;
    UT_String GetItemName() const { return m_name; }

private:
    std::vector<const TL_MenuItem*> m_items;
    UT_String m_name;
};
