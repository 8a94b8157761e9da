// The controller's background thumbnail refresh: the toggle, the queue of
// stale cells filled nearest the current cell first, the 1000 ms tick that
// renders one cell, the full update, and the reaction to colour changes.

#include "exposuresheet/window/DS_DopeSheetViewImpl.h"

#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/thumbnails/CThumbnailDrawingMgr.h"
#include "exposuresheet/window/CDopeSheetView.h"

#include "core/settings/RM_CursorManagerInterface.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/project/PR_UserColorSettings.h"
#include "document/sound/SE_SoundBuffer.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "sheetcommands/DS_RefreshThumbSys.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<GUT_WaitCursorInterface> waitCursor()
{
    // The result has to be kept in a named local, since a discarded one would be destroyed at
    // once. It is null without a cursor manager, which callers need not check.
    return RM_CursorManagerInterface::m_instance ? RM_CursorManagerInterface::m_instance->SetWaitCursor() : nullptr;
}

// The vector drawing object shown in the iterator's cell, or null.
GR_VectorDrawingObj* vectorArt(const AS_CellIterator& at)
{
    AS_DopeSheetLevelObj* level = at.GetCurrentLevelPtr();
    // The element type is tested before the drawing is fetched, so other kinds of element give
    // null. Callers also get null for an empty cell, so one check covers both cases.
    if (!level || level->GetLevelType().Get() != AS_DopeSheetLevelType::kVectorDrawing)
        return nullptr;
    AS_DopeSheetDrawingObj* drawing = at.GetDrawing();
    return drawing ? dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
}

} // namespace

bool DS_DopeSheetViewImpl::thumbnailSceneLaidOut() const
{
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    // The current scene can differ from the one recorded in m_thumbnailSceneId. Until the two ids
    // agree, the queue and the tick do nothing, because the grid's visible range would belong to
    // another scene.
    return scene && m_grid && scene->GetDopeSheetId() == m_thumbnailSceneId;
}

void DS_DopeSheetViewImpl::DopeSheetShowBmp()
{
    // The member has to change before the overload below runs: the timer, the queue and the column
    // resets called from there read m_showThumbnails and not the show argument.
    m_showThumbnails = !m_showThumbnails;
    if (m_grid)
        m_grid->SetShowThumbnail(m_showThumbnails);
    if (CAnimationSetObj* p = project())
        if (PR_UserColorSettings* settings = p->GetTimelineSettings())
            settings->SetShowThumbnail(m_showThumbnails);
    DopeSheetShowBmp(m_showThumbnails);
}

void DS_DopeSheetViewImpl::DopeSheetShowBmp(bool show)
{
    if (m_grid)
        m_grid->SetShowThumbnail(show);
    if (show) {
        // Sound cells show waveforms beside the pictures: computed now, once.
        GUT_ProgressWnd progress(m_window, "thumbnailProgress", true);
        progress.setCaption(UT_String(tr("Computing thumbnails...")));
        // The member points at a local window, so it must be cleared before this block ends or it
        // would dangle.
        m_thumbnailProgress = &progress;
        progress.Show();
        SE_SoundBufferFactoryAbstract::ComputeAllWaveForm(&progress);
        progress.Hide();
        m_thumbnailProgress = nullptr;
        if (m_grid)
            m_grid->AdjustAllRows();
        SetEnableRefreshThumb(true);
    } else {
        if (m_grid)
            m_grid->AdjustAllRows();
        // The pictures go after the rows have been adjusted, and the timer stops last. The column
        // resets that follow then render nothing, as m_showThumbnails is already false.
        m_thumbnailMgr->DestroyAllThumbnails();
        SetEnableRefreshThumb(false);
    }
    {
        // The inner block ends the wait cursor's lifetime before the update and the queue filling
        // below.
        const auto wait = waitCursor();
        CDopeSheetObj* scene = GetCurrentDopeSheet();
        AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
        const int columns = order ? order->GetVisibleSize(AS_COVisIdx::ColumnGroup) : 0;
        for (int column = 0; column < columns; ++column) {
            AS_DopeSheetLevelObj* level = order->GetLevelVisiblePtr(AS_COVisIdx::ColumnGroup, column);
            const int kind = level ? level->GetLevelType().Get() : -1;
            // A missing element gives kind -1 and is skipped, as are sound and media columns. Each
            // other column loses its pictures and, when showing, gets the one at frame 0 again.
            if (kind >= 0 && kind != AS_DopeSheetLevelType::kSound && kind != AS_DopeSheetLevelType::kMediaLink)
                ResetThumbnails(column);
        }
    }
    InternalUpdate();
    UpdateRefreshList(kRefreshToggle, CM_ColorId_t(0));
}

void DS_DopeSheetViewImpl::SetEnableRefreshThumb(bool enable)
{
    // Asking to enable is not enough: with thumbnails off the timer is stopped instead, so callers
    // may pass true without checking the mode first.
    if (enable && m_showThumbnails)
        m_refreshTimer->start(kRefreshMs);
    else
        m_refreshTimer->stop();
}

void DS_DopeSheetViewImpl::UpdateRefreshList(refreshThumbType kind, const CM_ColorId_t& colour)
{
    if (!m_showThumbnails || !thumbnailSceneLaidOut())
        return;
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    // The reset comes before the area is worked out, so the returns below leave no cells queued
    // for an earlier area.
    m_refreshThumbSys->ResetCurrent();

    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    int firstFrame = 0, firstColumn = 0, lastFrame = 0, lastColumn = 0;
    m_grid->GetVisibleCellRange(firstFrame, firstColumn, lastFrame, lastColumn);
    if (firstFrame < 0 || firstColumn < 0)
        return;
    // A selection narrows the area to its visible part: rows 0 to 20 in view and rows 5 to 30
    // selected leave 5 to 20. A selection scrolled out of view leaves last below first, and
    // nothing is queued.
    if (!cursor.IsEmptySelection()) {
        firstFrame = std::max(firstFrame, cursor.GetTopFrame());
        firstColumn = std::max(firstColumn, cursor.GetLeftIdx().GetIndex());
        lastFrame = std::min(lastFrame, cursor.GetBottomFrame());
        lastColumn = std::min(lastColumn, cursor.GetRightIdx().GetIndex());
    }
    if (lastFrame < firstFrame || lastColumn < firstColumn)
        return;
    const auto inArea = [&](int column, int frame) {
        return column >= firstColumn && column <= lastColumn && frame >= firstFrame && frame <= lastFrame;
    };
    int startFrame = cursor.GetCurrentFrame();
    int startColumn = cursor.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup);
    // The search spreads out from the current cell. If that cell is outside the area, the area's
    // top left cell takes its place.
    if (!inArea(startColumn, startFrame)) {
        startFrame = firstFrame;
        startColumn = firstColumn;
    }
    // The longer way to an edge, plus one for the start row itself. For rows 5 to 20 and start 8
    // that is max(3, 12) + 1 = 13, so d runs from 0 to 12 and reaches row 20.
    const int steps = std::max(startFrame - firstFrame, lastFrame - startFrame) + 1;

    const bool colourChange = kind == kRefreshColor;
    AS_CellIterator probe(cursor);
    const auto offer = [&](int column, int frame) {
        // The probe is a private copy moved onto the cell, both its selection and its current
        // position, so the user's cursor is not disturbed. Cells without vector art are not
        // queued.
        probe.SetSelection(frame, AS_COVisIdx(AS_COVisIdx::ColumnGroup, column), frame,
                           AS_COVisIdx(AS_COVisIdx::ColumnGroup, column));
        probe.SetCurrentPos(frame, AS_COVisIdx(AS_COVisIdx::ColumnGroup, column));
        GR_VectorDrawingObj* art = vectorArt(probe);
        if (!art)
            return;
        // False only when a colour change hits a drawing that uses the colour: its picture may
        // still count as up to date although the colour in it has changed.
        const bool onlyIfStale = !(colourChange && art->IsColorUsed(colour));
        m_refreshThumbSys->UpdateCurrent(probe.GetCurrentLevelPtr()->GetLevelId(), frame, onlyIfStale, false);
    };

    offer(startColumn, startFrame);
    const int columns = lastColumn - firstColumn + 1;
    // As many turns as columns are enough to reach either edge from any start. With columns 2 to 6
    // and start 3, the turns give 3, 2, then 4, 5, then nothing in range, then 6, and the last
    // turn adds nothing.
    for (int pair = 0; pair < columns; ++pair) {
        // Two columns per turn: s, s-1; s+1, s+2; s-2, s-3; s+3, s+4; ...
        const int a = pair % 2 == 0 ? startColumn - pair : startColumn + pair;
        const int b = pair % 2 == 0 ? startColumn - pair - 1 : startColumn + pair + 1;
        for (int column : {a, b}) {
            if (column < firstColumn || column > lastColumn)
                continue;
            for (int d = 0; d < steps; ++d) {
                // Rows alternate above and below the start: from 8 they go 8, 7, 9, 6, 10. At d =
                // 0 both are the same row, so the break keeps it from being offered twice; the
                // start cell itself was offered before the loops.
                for (int frame : {startFrame - d, startFrame + d}) {
                    if (frame < firstFrame || frame > lastFrame || (column == startColumn && frame == startFrame))
                        continue;
                    offer(column, frame);
                    if (d == 0)
                        break;
                }
            }
        }
    }

    if (!colourChange)
        return;
    // Cells outside the area whose drawing uses the colour: marked only.
    const int rows = m_grid->numFrames();
    // The grid and the composition order can differ in size, so the smaller count bounds the walk
    // and neither is asked for a column it lacks.
    const int allColumns = std::min(m_grid->numLevels(), order->GetVisibleSize(AS_COVisIdx::ColumnGroup));
    for (int column = 0; column < allColumns; ++column) {
        auto* level = dynamic_cast<AS_DrawingLevelObj*>(order->GetLevelVisiblePtr(AS_COVisIdx::ColumnGroup, column));
        if (!level || level->GetLevelType().Get() != AS_DopeSheetLevelType::kVectorDrawing)
            continue;
        for (int frame = 0; frame < rows; ++frame) {
            if (inArea(column, frame))
                continue;
            AS_DopeSheetDrawingObj* drawing = level->GetDrawing(static_cast<unsigned>(frame));
            auto* art = drawing ? dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
            if (art && art->IsColorUsed(colour))
                m_refreshThumbSys->UpdateGlobal(level->GetLevelId(), frame, false);
        }
    }
}

void DS_DopeSheetViewImpl::UpdateRandomThumbnail()
{
    // Nothing is rendered for a scene the grid does not show yet.
    if (!m_showThumbnails || !thumbnailSceneLaidOut())
        return;
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    // The current cell is served first on each tick, unforced, so it costs a rendering only when
    // its picture is out of date. The queue then gets its turn.
    UpdateCurrentThumbnail(cursor.GetCurrentLevelIdx(AS_COVisIdx::ColumnGroup), cursor.GetCurrentFrame(), false);
    AS_SPCompositionOrder* order = GetCurrentDopeSheet()->GetSPCompositionOrder();
    int firstFrame = 0, firstColumn = 0, lastFrame = 0, lastColumn = 0;
    m_grid->GetVisibleCellRange(firstFrame, firstColumn, lastFrame, lastColumn);
    ColRow cell;
    while (m_refreshThumbSys->GetCurrent(&cell)) {
        const int column = order->GetVisIdxFromLevelId(AS_COVisIdx::ColumnGroup, cell.m_level).GetIndex();
        // The element is no longer among the visible columns. The entry is skipped and the next
        // one tried, so it does not use up the tick.
        if (column < 0) {
            m_refreshThumbSys->SkipCurrent(cell);
            continue;
        }
        // A cell right of the visible range is skipped too, but here the tick ends. With column 9
        // the last in view, an entry for column 12 means no queued cell is rendered until the next
        // tick.
        if (column > lastColumn) {
            m_refreshThumbSys->SkipCurrent(cell);
            break;
        }
        UpdateCurrentThumbnail(column, static_cast<int>(cell.m_frame), true);
        break;
    }
}

void DS_DopeSheetViewImpl::repaintThumbnailCell(int column, int frame)
{
    m_repaintedThumbnailCells.emplace_back(column, frame);
    // The cell geometry is in contents coordinates, so the scroll offset is taken off to get the
    // viewport rectangle. The cell is recorded above even when there is no grid to repaint.
    if (m_grid)
        m_grid->viewport()->update(m_grid->frameCellGeometry(frame, column).translated(-m_grid->contentsOffset()));
}

void DS_DopeSheetViewImpl::UpdateCurrentThumbnail(int column, int frame, bool force)
{
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    CAnimationSetObj* p = project();
    if (column < 0 || frame < 0 || !scene || !p)
        return;
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    auto* level = order->GetLevelVisiblePtr(AS_COVisIdx::ColumnGroup, column);
    if (!level)
        return;
    AS_CellIterator probe(AS_GlobalCellIteratorObservable);
    const AS_COVisIdx at(AS_COVisIdx::ColumnGroup, column);
    probe.SetSelection(frame, at, frame, at);
    probe.SetCurrentPos(frame, at);
    AS_DopeSheetDrawingObj* drawing = probe.GetDrawing();
    const AS_DopeSheetId sceneId = scene->GetDopeSheetId();
    const AS_CommonLevelId common = level->GetCommonLevelId();
    // The old picture is marked stale before the rendering, so that forcing works on one that
    // still counts as up to date.
    if (force && drawing)
        m_thumbnailMgr->UnSynchronizeThumbnail(sceneId, common, drawing);
    // A forced cell is rendered even before the grid first painted it, so a
    // queued cell always leaves the queue.
    if (!(force && drawing) && m_thumbnailMgr->IsSynchronizedThumbnail(sceneId, common, drawing))
        return;
    if (m_showThumbnails && drawing)
        m_thumbnailMgr->UpdateThumbnail(sceneId, common, drawing, p->GetCurrentPaletteList());
    const DopeSheetLevelId id = level->GetLevelId();
    // The entry leaves the queue and the cell is repainted even if nothing was rendered, as
    // happens when the cell holds no drawing.
    m_refreshThumbSys->RemoveCurrent(id, frame);
    repaintThumbnailCell(column, frame);
    auto* drawings = dynamic_cast<AS_DrawingLevelObj*>(level);
    if (!drawings || !drawing)
        return;
    // Pictures are kept per drawing, not per frame, so one rendering serves the neighbouring
    // frames that show the same drawing. If frames 4 to 7 share it and 5 was refreshed, the loops
    // repaint and dequeue 4, then 6 and 7, and stop at 3 and 8.
    const auto sameDrawing = [&](int f) {
        AS_DopeSheetDrawingObj* other = drawings->GetDrawing(static_cast<unsigned>(f));
        return other && other->GetDrawingId() == drawing->GetDrawingId();
    };
    for (int f = frame - 1; f >= 0 && sameDrawing(f); --f) {
        repaintThumbnailCell(column, f);
        m_refreshThumbSys->RemoveCurrent(id, f);
    }
    // Without a grid the last row is the frame itself, so the downward loop does not run.
    const int lastRow = m_grid ? m_grid->numFrames() - 1 : frame;
    for (int f = frame + 1; f <= lastRow && sameDrawing(f); ++f) {
        repaintThumbnailCell(column, f);
        m_refreshThumbSys->RemoveCurrent(id, f);
    }
}

void DS_DopeSheetViewImpl::ResetThumbnails(int column)
{
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    CAnimationSetObj* p = project();
    if (!scene || !p || column < 0)
        return;
    AS_DopeSheetLevelObj* level =
        scene->GetSPCompositionOrder()->GetLevelVisiblePtr(AS_COVisIdx::ColumnGroup, column);
    if (!level)
        return;
    // The pictures of the whole element go, but only the drawing at frame 0 is rendered again
    // here, and only with thumbnails on. The others wait for the refresh.
    m_thumbnailMgr->DestroyThumbnailsForLevel(scene->GetDopeSheetId(), level->GetCommonLevelId());
    AS_CellIterator probe(AS_GlobalCellIteratorObservable);
    const AS_COVisIdx at(AS_COVisIdx::ColumnGroup, column);
    probe.SetSelection(0, at, 0, at);
    probe.SetCurrentPos(0, at);
    AS_DopeSheetDrawingObj* drawing = probe.GetDrawing();
    if (drawing && m_showThumbnails)
        m_thumbnailMgr->UpdateThumbnail(scene->GetDopeSheetId(), level->GetCommonLevelId(), drawing,
                                        p->GetCurrentPaletteList());
}

void DS_DopeSheetViewImpl::UpdateAllunSynchronizedThumbnails()
{
    const auto wait = waitCursor();
    // The timer rests while this loop empties the queue, so no tick works on the same entries.
    m_refreshTimer->stop();
    m_refreshThumbSys->MakeAllunSynchCurrent();
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    ColRow cell;
    while (order && m_refreshThumbSys->GetCurrent(&cell)) {
        const int column = order->GetVisIdxFromLevelId(AS_COVisIdx::ColumnGroup, cell.m_level).GetIndex();
        if (column >= 0)
            UpdateCurrentThumbnail(column, static_cast<int>(cell.m_frame), true);
        // A cell that could not be refreshed (no drawing there any more)
        // must not hold the walk.
        ColRow front;
        // The front entry is compared with the one just handled. If it is still there, whether its
        // column is hidden or its refresh returned early, it is skipped; without this the loop
        // would not end.
        if (m_refreshThumbSys->GetCurrent(&front) && front == cell)
            m_refreshThumbSys->SkipCurrent(cell);
    }
    m_refreshThumbSys->ClearAll();
    // Restarts the timer only if thumbnails are still shown, as SetEnableRefreshThumb checks that
    // itself.
    SetEnableRefreshThumb(true);
}

void DS_DopeSheetViewImpl::OnUpdateColorEditor(const CM_ColorUpdateData& data)
{
    if (!m_showThumbnails)
        return;
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    CDopeSheetObj* scene = GetCurrentDopeSheet();
    AS_DopeSheetLevelObj* level = cursor.GetCurrentLevelPtr();
    GR_VectorDrawingObj* art = vectorArt(cursor);
    // The current cell's picture is marked stale directly, whether or not the cell lies in the
    // visible area. The next tick looks at the current cell first and so renders it again, ahead
    // of the queue filled below.
    if (scene && level && art && art->IsColorUsed(data.m_colorId))
        m_thumbnailMgr->UnSynchronizeThumbnail(scene->GetDopeSheetId(), level->GetCommonLevelId(),
                                               cursor.GetDrawing());
    UpdateRefreshList(kRefreshColor, data.m_colorId);
}
