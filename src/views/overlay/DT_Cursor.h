#pragma once
// A tool's cursor: the cursor value (RM_CursorManagerInterface::Cursor) a
// tool wants at a point. Shared between the tool, which keeps its one
// object, and the cursor manager, which shows the current one.

#include "core/base/UT_SharedPtr.h"
#include "core/geometry/UT_Rect.h"

class DT_OverlayWindow;

class DT_Cursor : public UT_ShareBase {
public:
    explicit DT_Cursor(int id) : m_id(id) {}
    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }

private:
    int m_id;
};

// Keeps the cursor the current tool asked for and where the pointer was
// last seen over an overlay window; the overlay draws the cursor there.
class DT_CursorManager {
public:
    void SetCursor(const UT_SharedPtr<DT_Cursor>& cursor) { m_cursor = cursor; }
    const UT_SharedPtr<DT_Cursor>& GetCursor() const { return m_cursor; }
    // The current cursor's value, 1 (the arrow) without one.
    int GetCursorId() const { return m_cursor ? m_cursor->GetId() : 1; }
    // The pointer moved over an overlay window / left it.
    void UpdateCursor(const UT_Point& point, DT_OverlayWindow& window)
    {
        m_point = point;
        m_window = &window;
    }
    void EraseCursor(DT_OverlayWindow& window)
    {
        if (m_window == &window)
            m_window = nullptr;
    }
    // The overlay window the cursor shows over (null: none) and the point.
    DT_OverlayWindow* GetWindow() const { return m_window; }
    const UT_Point& GetPoint() const { return m_point; }
    // The next erase of the overlay repaints in full (the tool was reset).
    void FlushNextErase() { m_flushNextErase = true; }
    bool TakeFlushNextErase()
    {
        const bool flush = m_flushNextErase;
        m_flushNextErase = false;
        return flush;
    }

private:
    UT_SharedPtr<DT_Cursor> m_cursor;
    UT_Point m_point;
    DT_OverlayWindow* m_window = nullptr;
    bool m_flushNextErase = false;
};
