#pragma once
// The program's cursor manager: maps each cursor value to a toolkit shape or
// to an image of "cursors/macos/", makes each cursor on its first use and
// sets it on the widget a caller names. One manager is created when this
// library loads and installs itself in RM_CursorManagerInterface::m_instance.

#include "core/settings/RM_CursorManagerInterface.h"

#include <map>

class QCursor;

class GUT_WaitCursor : public GUT_WaitCursorInterface {
public:
    GUT_WaitCursor() = default;
    ~GUT_WaitCursor() override = default;
    void Disable() override {}
    void Enable() override {}
    bool IsEnabled() const { return m_enabled; }

private:
    bool m_enabled = true;
};

class RM_CursorManager : public RM_CursorManagerInterface {
public:
    struct CursorDef {
        const char* file = nullptr; // none for a toolkit shape
        int hotX = -1;
        int hotY = -1;
        QCursor* cursor = nullptr; // made on first use; owned
    };

    // Installs this manager in m_instance; the destructor puts back the one
    // it replaced, so a short-lived manager (as in tests) nests cleanly.
    RM_CursorManager();
    ~RM_CursorManager() override;
    RM_CursorManager(const RM_CursorManager&) = delete;
    RM_CursorManager& operator=(const RM_CursorManager&) = delete;

    void ChangeCursor(Cursor value, const PL_Window& window) override;
    void ChangeCursor(Cursor value, QWidget* widget) override;
    std::unique_ptr<GUT_WaitCursorInterface> SetWaitCursor() override;

    // The table entry of a value, or null (value 0, 10 or unknown). Builds
    // the table when needed; loads nothing.
    const CursorDef* GetCursorDef(Cursor value);

protected:
    void BuildCursorMap();
    void BuildCursorFromDef(CursorDef& def);

private:
    void ClearMap();

    bool m_built = false;
    std::map<Cursor, CursorDef> m_map;
    RM_CursorManagerInterface* m_previous = nullptr;
};
