#pragma once
// The record an update slot fills: enabled state, check marks and an
// optional replacement text for one menu item, button or check box.

#include "core/strings/UT_String.h"

class GUT_CmdUI {
public:
    void SetEnabled(bool on) { m_enabled = on; }
    // inMenu false: the check shows on buttons only, never as a menu mark.
    void SetCheck(bool check, bool inMenu = true)
    {
        m_check = check;
        m_checkInMenu = check && inMenu;
    }
    void SetText(const UT_String& text) { m_text = text; }

    bool IsEnabled() const { return m_enabled; }
    bool IsChecked() const { return m_check; }
    bool IsCheckedInMenu() const { return m_checkInMenu; }
    const UT_String& GetText() const { return m_text; }

private:
    UT_String m_text;
    bool m_enabled = false;
    bool m_check = false;
    bool m_checkInMenu = false;
};
