#pragma once
// A tool's cursor and the cursor manager of the drawing tool manager.
//
// Each tool keeps one DT_Cursor whose value (RM_CursorManagerInterface::
// Cursor) it updates from the pointer position; the manager keeps the one
// the current tool wants and remembers which cursor it last drew into the
// view's overlay window and where. Plain cursors draw nothing themselves:
// the cursor service shows their image; DrawCursor/EraseCursor are the hooks
// for cursors that paint into the overlay.

#include "core/base/UT_SharedPtr.h"
#include "core/geometry/UT_Rect.h"
#include "core/settings/RM_CursorManagerInterface.h"

class DT_OverlayWindow;

class DT_Cursor : public UT_ShareBase {
public:
    explicit DT_Cursor(RM_CursorManagerInterface::Cursor value) : m_value(value) {}
    ~DT_Cursor() override;

    virtual void EraseCursor(DT_OverlayWindow& overlay, const UT_Point& point);
    virtual void DrawCursor(DT_OverlayWindow& overlay, const UT_Point& point);

    void SetWindowsCursor(RM_CursorManagerInterface::Cursor value) { m_value = value; }
    RM_CursorManagerInterface::Cursor GetWindowsCursor() const { return m_value; }

private:
    RM_CursorManagerInterface::Cursor m_value;
};

class DT_CursorManager {
public:
    // Makes cursor the current one (null: none).
    void SetCursor(const UT_SharedPtr<DT_Cursor>& cursor) { m_current = cursor; }
    const UT_SharedPtr<DT_Cursor>& GetCursor() const { return m_current; }
    // The current cursor's value; 0 without a current cursor.
    RM_CursorManagerInterface::Cursor GetWindowsCursor() const;

    // With a current cursor: draws it at point and remembers it as drawn.
    void DrawCursor(DT_OverlayWindow& overlay, const UT_Point& point);
    // With a drawn cursor: erases it at its drawn position and forgets it.
    void EraseCursor(DT_OverlayWindow& overlay);
    // With a current cursor: erase, then draw at point.
    void UpdateCursor(DT_OverlayWindow& overlay, const UT_Point& point);
    // Forgets the drawn cursor without erasing it: a full repaint already
    // wiped the overlay's marks.
    void FlushNextErase() { m_drawn = UT_SharedPtr<DT_Cursor>(); }

    const UT_SharedPtr<DT_Cursor>& GetDrawnCursor() const { return m_drawn; }
    const UT_Point& GetDrawnPosition() const { return m_drawnPosition; }

private:
    UT_SharedPtr<DT_Cursor> m_current;
    UT_Point m_drawnPosition;
    UT_SharedPtr<DT_Cursor> m_drawn;
};
