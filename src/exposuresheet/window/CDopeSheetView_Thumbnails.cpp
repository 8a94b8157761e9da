// The window's thumbnail commands and the refresh tick.

#include "exposuresheet/window/CDopeSheetView.h"

#include "exposuresheet/window/DS_DopeSheetViewImpl.h"

#include "gui/commands/GUT_CmdUI.h"

#include <QResizeEvent>

void CDopeSheetView::OnDopeSheetShowBmp() { m_impl->DopeSheetShowBmp(); }

void CDopeSheetView::OnUpdateDopeSheetShowBmp(GUT_CmdUI* record) { record->SetCheck(m_impl->m_showThumbnails, true); }

void CDopeSheetView::OnUpdateallthumbnails() { m_impl->UpdateAllunSynchronizedThumbnails(); }

void CDopeSheetView::OnUpdateUpdateallthumbnails(GUT_CmdUI* record)
{
    // Both conditions matter: thumbnails may be switched on before the grid has been created.
    record->SetEnabled(m_impl->m_showThumbnails && m_impl->GetGrid() != nullptr);
}

void CDopeSheetView::OnTimer() { m_impl->UpdateRandomThumbnail(); }

void CDopeSheetView::resizeEvent(QResizeEvent* event)
{
    // The base class handles the event first, so the main window's own layout work comes before
    // the refresh list is asked for. The controller is tested because a resize can arrive while
    // there is none.
    QMainWindow::resizeEvent(event);
    // The newly visible cells get their thumbnails refreshed.
    if (m_impl)
        m_impl->UpdateRefreshList(DS_DopeSheetViewImpl::kRefreshGeneral, CM_ColorId_t(0));
}
