#include "views/overlay/DT_Cursor.h"

DT_Cursor::~DT_Cursor() = default;

// Plain cursors are shown by the cursor service, not drawn.
void DT_Cursor::EraseCursor(DT_OverlayWindow&, const UT_Point&) {}

void DT_Cursor::DrawCursor(DT_OverlayWindow&, const UT_Point&) {}

RM_CursorManagerInterface::Cursor DT_CursorManager::GetWindowsCursor() const
{
    return m_current ? m_current->GetWindowsCursor() : RM_CursorManagerInterface::kNoCursor;
}

void DT_CursorManager::DrawCursor(DT_OverlayWindow& overlay, const UT_Point& point)
{
    if (!m_current)
        return;
    m_current->DrawCursor(overlay, point);
    m_drawn = m_current;
    m_drawnPosition = point;
}

void DT_CursorManager::EraseCursor(DT_OverlayWindow& overlay)
{
    if (!m_drawn)
        return;
    // Held while erasing: the cursor may be replaced from inside its hook.
    const UT_SharedPtr<DT_Cursor> drawn = m_drawn;
    drawn->EraseCursor(overlay, m_drawnPosition);
    m_drawn = UT_SharedPtr<DT_Cursor>();
}

void DT_CursorManager::UpdateCursor(DT_OverlayWindow& overlay, const UT_Point& point)
{
    if (!m_current)
        return;
    EraseCursor(overlay);
    DrawCursor(overlay, point);
}
