/*
 * Lays out frames as rows and elements as columns in a scrolling table, and turns mouse, keyboard,
 * edit and drag gestures into selection changes and observer calls. Events arrive in viewport
 * coordinates, are shifted by contentsOffset() into contents coordinates and then mapped to a
 * frame and column, with -1 for no cell. Cell painting, editors and labels come from the cell
 * source; without one, cells are plain. During a drag over the grid, CanDrop stores the target
 * that DropObject later reports, so the two must run in that order.
 */
#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "core/platform/PL_Keyboard.h"
#include "exposuresheet/elementlist/DS_TableHeaderHack.h"

#include "exposuresheet/grid/DS_DopeSheetGridHeaderStyle.h"
#include "exposuresheet/grid/DS_DopeSheetGridItem.h"
#include "exposuresheet/grid/DS_GridCellSource.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/fields/GUT_RenameLineEdit.h"
#include "exposuresheet/grid/DS_GridHeader.h"
#include "app/shell/MainApplication.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragUtil.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "sheetcommands/dragdrop/DD_FileDragAdapter.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "gui/skins/UI_SkinColours.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

DS_DopeSheetGrid::DS_DopeSheetGrid(int frames, int levels, QWidget* parent) : QAbstractScrollArea(parent)
{
    m_frameHeader = new DS_GridHeader(this, Qt::Vertical);
    m_elementHeader = new DS_GridHeader(this, Qt::Horizontal);
    m_frameStyle = new DS_DopeSheetGridHeaderStyle(m_frameHeader, nullptr);
    m_frameStyle->setParent(this);
    m_frameStyle->applyStyle(false);
    m_elementStyle = new DS_DopeSheetGridHeaderStyle(m_elementHeader, nullptr);
    m_elementStyle->setParent(this);
    m_elementStyle->applyStyle(true);
    // Shows, while a header is dragged, where the move would land or be refused.
    new DS_TableHeaderHack(this);
    m_rename = new GUT_RenameLineEdit(this, QString());
    m_rename->setAlignment(Qt::AlignCenter);
    // Single shot: StartAutoScroll starts it again at the end of each step, so scrolling goes on
    // until StopAutoScroll, or until no cell is in view.
    m_autoScroll.setObjectName(QStringLiteral("Grid auto scroll timer"));
    m_autoScroll.setSingleShot(true);
    connect(&m_autoScroll, &QTimer::timeout, this, &DS_DopeSheetGrid::StartAutoScroll);
    // Hovering without a button must reach the grid (resize cursor over the
    // exposure-drag zone).
    viewport()->setMouseTracking(true);
    // Screen readers (and the acceptance suite) know the cell area by name.
    viewport()->setAccessibleName(tr("Exposure Sheet Cells"));
    // WA_OpaquePaintEvent means Qt does not clear the background first, so paintEvent must fill
    // the whole exposed area, including the part beyond the last row and column.
    viewport()->setAttribute(Qt::WA_StaticContents);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Frames alternate white and a pale blue, so a held drawing is easy to follow down a column.
    // A skin that names colours gives its own base and alternate base.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, UI_SkinColour(QPalette::Base, Qt::white));
    pal.setColor(QPalette::AlternateBase, UI_SkinColour(QPalette::AlternateBase, QColor(237, 243, 254)));
    setPalette(pal);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_frames = std::max(0, frames);
    setNumLevels(levels);
    AdjustAllRows();
    updateScrollBars();
    connect(this, &DS_DopeSheetGrid::contextMenuRequested, this, &DS_DopeSheetGrid::OnContextMenuRequested);
    connect(this, &DS_DopeSheetGrid::headerContextMenuRequested, this,
            &DS_DopeSheetGrid::OnHeaderContextMenuRequested);
    if (MainApplication* app = MainApplication::Instance())
        CreateMenus(*app->GetAccelerators());
    // Drops of elements, cells, library files and outside image files.
    for (const DD_DragObjectType* type :
         {DD_DragVectorLevelDescriptor::s_pObjectType, DD_DragBitmapLevelDescriptor::s_pObjectType,
          DD_DragSoundLevelDescriptor::s_pObjectType, DD_DragLevelDescriptorList::s_pObjectType,
          DD_DragMediaLinkLevelDescriptor::s_pObjectType, DD_DragTemplateFileDescriptor::s_pObjectType,
          DD_DragSoundFileDescriptor::s_pObjectType, DD_DragImageFileDescriptor::s_pObjectType,
          DD_DragMovieFileDescriptor::s_pObjectType, DD_DragExternalFileDescriptor::s_pObjectType})
        if (type)
            AddSupportedObject(*type);
    viewport()->setAcceptDrops(true);
    ConnectTo(DD_QtComponent(viewport()));
}

// Loads the menus and keeps those it knows by name. Earlier menus are deleted first, so a second
// call replaces them. Whatever RM_LoadMenus put in `loaded` before throwing is still sorted below,
// to be kept or deleted.
void DS_DopeSheetGrid::CreateMenus(const UI_Accelerators& registry)
{
    for (auto& [name, menu] : m_menus)
        delete menu;
    m_menus.clear();
    std::map<UT_String, RM_GuiResource::tMenuBarElem> loaded;
    try {
        RM_GuiResource::RM_LoadMenus(UT_String("dope_sheet_grid_menus.xml"), registry, this, &loaded);
    } catch (const std::exception& e) {
        // A broken menu file leaves the grid without menus, never without the grid.
        qWarning("exposure-sheet grid menus: %s", e.what());
    }
    for (const char* name :
         {"element", "elementTop", "soundTop", "lipsyncTop", "drawing", "image", "media", "sound", "lipsync"}) {
        // The loaded map is searched by the translated name, while m_menus uses the plain one, so
        // callers of GetMenu do not depend on the language.
        const auto found = loaded.find(UT_String(QCoreApplication::translate("Menu", name)));
        if (found != loaded.end() && found->second.menu)
            m_menus[QString::fromLatin1(name)] = found->second.menu;
    }
    // Menus the file defines beyond the nine are not used.
    for (auto& entry : loaded) {
        auto* menu = entry.second.menu;
        if (menu && std::none_of(m_menus.begin(), m_menus.end(),
                                 [&](const auto& kept) { return kept.second == menu; }))
            delete menu;
    }
}

QMenu* DS_DopeSheetGrid::GetMenu(const QString& name) const
{
    const auto found = m_menus.find(name);
    return found != m_menus.end() ? found->second : nullptr;
}

void DS_DopeSheetGrid::showMenu(const QString& name, const QPoint& globalPos)
{
    QMenu* menu = GetMenu(name);
    if (!menu)
        return;
    m_lastMenu = menu;
    menu->popup(globalPos);
}

void DS_DopeSheetGrid::OnContextMenuRequested(int frame, int column, QPoint globalPos)
{
    auto* item = dynamic_cast<DS_DopeSheetGridItem*>(m_source);
    if (frame < 0 || column < 0 || !item) {
        showMenu(QStringLiteral("element"), globalPos);
        return;
    }
    showMenu(item->CellMenuName(frame, column), globalPos);
}

void DS_DopeSheetGrid::OnHeaderContextMenuRequested(int column, QPoint globalPos)
{
    auto* item = dynamic_cast<DS_DopeSheetGridItem*>(m_source);
    if (column < 0) {
        showMenu(QStringLiteral("element"), globalPos);
        return;
    }
    if (item)
        showMenu(item->TopMenuName(column), globalPos);
}

DS_DopeSheetGrid::~DS_DopeSheetGrid() = default;

// The source is kept as a plain pointer and is not deleted here, so it must stay alive until it is
// replaced. A source of another type still supplies cells and labels, but the casts to
// DS_DopeSheetGridItem then give null, and tool tips, header renaming and column moves do nothing.
void DS_DopeSheetGrid::SetCellSource(DS_GridCellSource* source)
{
    m_source = source;
    m_elementStyle->SetItem(dynamic_cast<const DS_DopeSheetGridItem*>(source));
    viewport()->update();
    m_elementHeader->update();
}

QString DS_DopeSheetGrid::HeaderLabel(int column) const
{
    return m_source ? m_source->HeaderLabel(column) : QString();
}

QWidget* DS_DopeSheetGrid::frameHeader() const { return m_frameHeader; }
QWidget* DS_DopeSheetGrid::elementHeader() const { return m_elementHeader; }

// Shrinking pulls the current cell and the selection back inside the table. From 20 frames to 10,
// a selection of 5 to 15 becomes 5 to 9, and one of 12 to 15 is dropped whole. With 0 frames the
// current frame becomes -1, which means none. No selection notice is sent.
void DS_DopeSheetGrid::setNumFrames(int frames)
{
    frames = std::max(0, frames);
    if (frames == m_frames)
        return;
    m_frames = frames;
    if (m_curFrame >= frames)
        m_curFrame = frames - 1;
    if (m_selFrame0 >= frames)
        m_selFrame0 = m_selFrame1 = m_selCol0 = m_selCol1 = -1;
    else if (m_selFrame1 >= frames)
        m_selFrame1 = frames - 1;
    updateScrollBars();
    viewport()->update();
    m_frameHeader->update();
}

// Existing columns keep their widths and new ones get the default. The edges up to the smaller of
// the two counts are still right, so going from 3 columns to 5 keeps m_sums[0] to m_sums[3] and
// works out the last two. Current column and selection are cut back as in setNumFrames.
void DS_DopeSheetGrid::setNumLevels(int levels)
{
    levels = std::max(0, levels);
    const int old = numLevels();
    if (levels == old)
        return;
    m_widths.resize(static_cast<size_t>(levels), kDefaultColumnWidth);
    rebuildSums(std::min(old, levels));
    if (m_curLevel >= levels)
        m_curLevel = levels - 1;
    if (m_selCol0 >= levels)
        m_selFrame0 = m_selFrame1 = m_selCol0 = m_selCol1 = -1;
    else if (m_selCol1 >= levels)
        m_selCol1 = levels - 1;
    updateScrollBars();
    viewport()->update();
    m_elementHeader->update();
}

// m_sums holds the left edge of each column, plus the total width at its end: widths 60 and 80
// give 0, 60, 140. The entry at `from` must already be right, because the loop adds on from it.
// Call this after a change to m_widths, since levelAt and columnPos read only the sums.
void DS_DopeSheetGrid::rebuildSums(int from)
{
    m_sums.resize(m_widths.size() + 1);
    m_sums[0] = 0;
    for (size_t i = static_cast<size_t>(std::max(0, from)); i < m_widths.size(); ++i)
        m_sums[i + 1] = m_sums[i] + m_widths[i];
}

int DS_DopeSheetGrid::frameAt(int y) const
{
    if (y < 0 || m_rowHeight <= 0)
        return -1;
    const int f = y / m_rowHeight;
    return f < m_frames ? f : -1;
}

// upper_bound finds the first edge past x, and the column is the one before it. With edges 0, 60,
// 140, x = 60 finds 140 at index 2 and gives column 1. A column of width 0 is never found: with 0,
// 60, 60, 140, the same x gives column 2.
int DS_DopeSheetGrid::levelAt(int x) const
{
    if (x < 0 || x >= m_sums.back())
        return -1;
    // The last left edge not past x.
    const auto it = std::upper_bound(m_sums.begin(), m_sums.end(), static_cast<int64_t>(x));
    return static_cast<int>(it - m_sums.begin()) - 1;
}

int DS_DopeSheetGrid::columnWidth(int column) const
{
    return column >= 0 && column < numLevels() ? m_widths[static_cast<size_t>(column)] : 0;
}

int DS_DopeSheetGrid::columnPos(int column) const
{
    if (column < 0)
        return 0;
    return static_cast<int>(m_sums[static_cast<size_t>(std::min(column, numLevels()))]);
}

// Unlike userResizeColumn, this does not report the new width. Width 0 is accepted: the column
// keeps its number but is neither painted nor hit.
void DS_DopeSheetGrid::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= numLevels() || width < 0 || m_widths[static_cast<size_t>(column)] == width)
        return;
    m_widths[static_cast<size_t>(column)] = width;
    rebuildSums(column);
    updateScrollBars();
    viewport()->update();
    m_elementHeader->update();
}

void DS_DopeSheetGrid::userResizeColumn(int column, int width)
{
    if (column < 0 || column >= numLevels())
        return;
    // Narrower columns could not show a cell's text; the width is set back
    // before it is reported, so only the width kept is stored.
    if (width < kMinColumnWidth)
        width = kMinColumnWidth;
    setColumnWidth(column, width);
    WVGChangeColumnSize(nullptr, AS_COVisIdx(AS_COVisIdx::ColumnGroup, column), width);
}

int DS_DopeSheetGrid::contentsWidth() const { return static_cast<int>(m_sums.back()); }
int DS_DopeSheetGrid::contentsHeight() const { return m_frames * m_rowHeight; }

// An out-of-range cell gives a null rectangle, which repaintContentsRect and ensureCellVisible
// skip, so -1 for no current cell can be passed in.
QRect DS_DopeSheetGrid::frameCellGeometry(int frame, int column) const
{
    if (frame < 0 || frame >= m_frames || column < 0 || column >= numLevels())
        return {};
    return QRect(columnPos(column), rowPos(frame), columnWidth(column), m_rowHeight);
}

// Added to a viewport point it gives contents coordinates, which the hit tests and cell rectangles
// use; subtracted, it goes back for painting.
QPoint DS_DopeSheetGrid::contentsOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QRect DS_DopeSheetGrid::contentsToViewport(const QRect& r) const { return r.translated(-contentsOffset()); }

void DS_DopeSheetGrid::repaintContentsRect(const QRect& contents)
{
    if (!contents.isNull())
        viewport()->update(contentsToViewport(contents));
}

int DS_DopeSheetGrid::RuleRowHeight() const
{
    // The toolkit has no global minimum size any more, so the rule is the height itself.
    return m_showThumbnail ? kThumbnailHeight + kTextHeight : kTextHeight;
}

void DS_DopeSheetGrid::AdjustAllRows()
{
    // updateScrollBars sets the viewport margins, which can bring a resize event back here; the
    // flag ends that inner call.
    if (m_adjustingRows)
        return;
    m_adjustingRows = true;
    const int h = RuleRowHeight();
    if (h != m_rowHeight) {
        // Keep the same frame at the top.
        const int top = m_rowHeight > 0 ? verticalScrollBar()->value() / m_rowHeight : 0;
        m_rowHeight = h;
        // The range must be renewed before setValue, which clamps to it. At value 200 with rows of
        // 20 the top frame is 10; with rows of 60 the new value is 600, which the old range might
        // not reach.
        updateScrollBars();
        verticalScrollBar()->setValue(top * m_rowHeight);
        viewport()->update();
        m_frameHeader->update();
    }
    m_adjustingRows = false;
}

void DS_DopeSheetGrid::AdjustAllCols()
{
    const int w = kDefaultColumnWidth;
    bool changed = false;
    for (int& width : m_widths)
        if (width != w) {
            width = w;
            changed = true;
        }
    if (!changed)
        return;
    rebuildSums(0);
    updateScrollBars();
    viewport()->update();
    m_elementHeader->update();
}

// Margins come first, since they decide the viewport size that the ranges use. A contents width of
// 500 in a viewport of 300 gives a range of 0 to 200; contents that fit give 0 to 0. The headers
// are then placed in the margins, left of and above the viewport.
void DS_DopeSheetGrid::updateScrollBars()
{
    const int headerWidth = m_frameHeader->preferredWidth();
    setViewportMargins(headerWidth, kHeaderHeight, 0, 0);
    const QSize vp = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, contentsWidth() - vp.width()));
    horizontalScrollBar()->setPageStep(vp.width());
    horizontalScrollBar()->setSingleStep(kDefaultColumnWidth / 4);
    verticalScrollBar()->setRange(0, std::max(0, contentsHeight() - vp.height()));
    verticalScrollBar()->setPageStep(vp.height());
    verticalScrollBar()->setSingleStep(m_rowHeight);
    const QRect vg = viewport()->geometry();
    m_frameHeader->setGeometry(vg.left() - headerWidth, vg.top(), headerWidth, vg.height());
    m_elementHeader->setGeometry(vg.left(), vg.top() - kHeaderHeight, vg.width(), kHeaderHeight);
}

void DS_DopeSheetGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    {
        const QSignalBlocker block(this);
        AdjustAllRows();
    }
    updateScrollBars();
}

void DS_DopeSheetGrid::scrollContentsBy(int dx, int dy)
{
    // The pixels still shown are moved; only the uncovered strip is painted.
    viewport()->scroll(dx, dy);
    if (dx)
        m_elementHeader->scroll(dx, 0);
    if (dy)
        m_frameHeader->scroll(0, dy);
    if (m_editor)
        m_editor->move(m_editor->pos() + QPoint(dx, dy));
    WVGRefreshList(nullptr);
}

// Partly visible cells count. The last row or column is -1 from the hit test when the table ends
// inside the viewport, and is then set to the real last one. The first stays -1 on an empty table,
// which StartAutoScroll tests.
void DS_DopeSheetGrid::GetVisibleCellRange(int& firstRow, int& firstCol, int& lastRow, int& lastCol) const
{
    const QPoint o = contentsOffset();
    const QSize vp = viewport()->size();
    firstRow = frameAt(o.y());
    firstCol = levelAt(o.x());
    lastRow = frameAt(o.y() + vp.height() - 1);
    lastCol = levelAt(o.x() + vp.width() - 1);
    if (lastRow < 0)
        lastRow = m_frames - 1;
    if (lastCol < 0)
        lastCol = numLevels() - 1;
}

// Gives the smallest block holding both the current cell and the selection: current frame 4 with
// frames 6 to 9 selected gives 4 to 9. With no current cell the selection alone counts, because a
// -1 must not widen the range.
void DS_DopeSheetGrid::GetCellRange(int& firstFrame, int& firstLevel, int& lastFrame, int& lastLevel) const
{
    firstFrame = lastFrame = m_curFrame;
    firstLevel = lastLevel = m_curLevel;
    if (!hasSelection())
        return;
    auto widen = [](int& lo, int& hi, int a, int b) {
        if (lo < 0) {
            lo = a;
            hi = b;
            return;
        }
        lo = std::min(lo, a);
        hi = std::max(hi, b);
    };
    widen(firstFrame, lastFrame, m_selFrame0, m_selFrame1);
    widen(firstLevel, lastLevel, m_selCol0, m_selCol1);
}

// Scrolls as little as needed. Frame and column are clamped first, so callers may pass one past
// the edge; on an empty table the cell is null and nothing moves.
void DS_DopeSheetGrid::ensureCellVisible(int frame, int column)
{
    const QRect cell = frameCellGeometry(std::clamp(frame, 0, std::max(0, m_frames - 1)),
                                         std::clamp(column, 0, std::max(0, numLevels() - 1)));
    if (cell.isNull())
        return;
    const QPoint o = contentsOffset();
    const QSize vp = viewport()->size();
    if (cell.top() < o.y())
        verticalScrollBar()->setValue(cell.top());
    else if (cell.bottom() >= o.y() + vp.height())
        verticalScrollBar()->setValue(cell.bottom() + 1 - vp.height());
    // Columns may be wider than the viewport. For a cell from 300 to 699 in a viewport of 250,
    // aligning the right edge would give 450 and hide the left, so the smaller value, 300, is
    // used. A cell from 300 to 399 gives 150.
    if (cell.left() < o.x())
        horizontalScrollBar()->setValue(cell.left());
    else if (cell.right() >= o.x() + vp.width())
        horizontalScrollBar()->setValue(std::min(cell.left(), cell.right() + 1 - vp.width()));
}

void DS_DopeSheetGrid::notifySelection() { WVGSelectionChange(nullptr); }

// Negative values are let through and mean no current cell. The fields change before the notice,
// so a listener reads the new cell, and setting the same cell again sends nothing.
void DS_DopeSheetGrid::setCurrentCell(int frame, int level)
{
    if (frame >= m_frames || level >= numLevels())
        return;
    if (frame == m_curFrame && level == m_curLevel)
        return;
    const QRect old = frameCellGeometry(m_curFrame, m_curLevel);
    m_curFrame = frame;
    m_curLevel = level;
    repaintContentsRect(old);
    repaintContentsRect(frameCellGeometry(frame, level));
    notifySelection();
}

void DS_DopeSheetGrid::clearSelection()
{
    if (!hasSelection())
        return;
    m_selFrame0 = m_selFrame1 = m_selCol0 = m_selCol1 = -1;
    viewport()->update();
    notifySelection();
}

// Takes two corners in either order: (7, 2) and (3, 0) select frames 3 to 7 in columns 0 to 2.
// Clamping comes first, so corners outside the table select up to its edge. An unchanged selection
// sends no notice, which matters during a mouse drag, where many moves stay within one cell.
void DS_DopeSheetGrid::selectCells(int frame0, int col0, int frame1, int col1)
{
    if (m_frames == 0 || numLevels() == 0)
        return;
    frame0 = std::clamp(frame0, 0, m_frames - 1);
    frame1 = std::clamp(frame1, 0, m_frames - 1);
    col0 = std::clamp(col0, 0, numLevels() - 1);
    col1 = std::clamp(col1, 0, numLevels() - 1);
    const int f0 = std::min(frame0, frame1), f1 = std::max(frame0, frame1);
    const int c0 = std::min(col0, col1), c1 = std::max(col0, col1);
    if (f0 == m_selFrame0 && f1 == m_selFrame1 && c0 == m_selCol0 && c1 == m_selCol1)
        return;
    m_selFrame0 = f0;
    m_selFrame1 = f1;
    m_selCol0 = c0;
    m_selCol1 = c1;
    viewport()->update();
    notifySelection();
}

void DS_DopeSheetGrid::selectLevel(int column)
{
    if (column < 0 || column >= numLevels() || m_frames == 0)
        return;
    selectCells(0, column, m_frames - 1, column);
}

bool DS_DopeSheetGrid::isSelected(int frame, int column) const
{
    return hasSelection() && frame >= m_selFrame0 && frame <= m_selFrame1 && column >= m_selCol0 &&
           column <= m_selCol1;
}

bool DS_DopeSheetGrid::isLevelSelected(int column, bool full) const
{
    if (!hasSelection() || column < m_selCol0 || column > m_selCol1)
        return false;
    return !full || (m_selFrame0 == 0 && m_selFrame1 == m_frames - 1);
}

void DS_DopeSheetGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QPoint o = contentsOffset();
    const QRect area = event->rect().translated(o); // contents coordinates
    const QPalette& pal = palette();
    // What no cell covers (right of the last column, below the last row).
    const QRect cells(0, 0, contentsWidth(), contentsHeight());
    const QRegion uncovered = QRegion(area).subtracted(QRegion(cells));
    for (const QRect& r : uncovered)
        painter.fillRect(r.translated(-o), pal.button());
    const QRect visible = area.intersected(cells);
    if (visible.isEmpty())
        return;
    const int f0 = frameAt(visible.top());
    const int f1 = frameAt(visible.bottom());
    const int c0 = levelAt(visible.left());
    const int c1 = levelAt(visible.right());
    if (f0 < 0 || f1 < 0 || c0 < 0 || c1 < 0)
        return;
    const QColor rowColours[2] = {pal.color(QPalette::Base), pal.color(QPalette::AlternateBase)};
    const QColor highlight = pal.color(QPalette::Highlight);
    painter.setClipRect(visible.translated(-o));
    for (int c = c0; c <= c1; ++c) {
        const int x = columnPos(c) - o.x();
        const int w = columnWidth(c);
        if (w <= 0)
            continue;
        for (int f = f0; f <= f1; ++f) {
            const QRect r(0, 0, w, m_rowHeight);
            const bool highlighted = isSelected(f, c) || (f == m_curFrame && c == m_curLevel);
            // The cell is painted with its own corner as the origin, so the rectangle passed is
            // the same for a whole column; restore() also undoes whatever pen or clip the source
            // has set.
            painter.save();
            painter.translate(x, rowPos(f) - o.y());
            if (m_source) {
                m_source->PaintCell(painter, r, f, c, highlighted);
            } else {
                painter.fillRect(r, highlighted ? highlight : rowColours[f & 1]);
            }
            painter.restore();
            ++m_paintedCells;
        }
    }
    // The bar for a new column after the last one lies to the right of the cells, where the clip
    // would cut it off, so clipping is turned off for it.
    if (m_dropHover && !m_expDrag && m_dropRect.left() >= 0 && !m_dropRect.isEmpty()) {
        painter.setClipping(false);
        painter.setPen(pal.color(QPalette::Text));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_dropRect.translated(-o).adjusted(0, 0, -1, -1));
    }
    if (m_expDrag && !m_expRect.isNull()) {
        painter.setPen(pal.color(QPalette::Text));
        painter.setBrush(Qt::NoBrush);
        const QRect r = m_expRect.adjusted(2, 2, -2, -2).translated(-o);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void DS_DopeSheetGrid::headerPressed(bool rows)
{
    m_autoScrollRows = rows;
    m_autoScrollCols = !rows;
    StartAutoScroll();
}

// One step of automatic scrolling. For each direction pick() chooses a cell to bring into view:
// with frames 10 to 30 visible, a pointer near the top edge gives 9, near the bottom 31, and
// elsewhere the middle, 20, which is already in view, so nothing moves. A direction that is not
// allowed also gets the middle.
void DS_DopeSheetGrid::StartAutoScroll()
{
    int fr, fc, lr, lc;
    GetVisibleCellRange(fr, fc, lr, lc);
    if (fr < 0 || fc < 0)
        return;
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    const QSize vp = viewport()->size();
    auto pick = [](bool allowed, int pos, int extent, int first, int last, int count) {
        if (!allowed)
            return (first + last) / 2;
        if (pos < kAutoScrollMargin)
            return first > 0 ? first - 1 : first;
        if (pos > extent - kAutoScrollMargin)
            return last + 1 < count ? last + 1 : last;
        return (first + last) / 2;
    };
    const int row = pick(m_autoScrollRows, p.y(), vp.height(), fr, lr, m_frames);
    const int col = pick(m_autoScrollCols, p.x(), vp.width(), fc, lc, numLevels());
    ensureCellVisible(row, col);
    m_autoScroll.start(100);
}

void DS_DopeSheetGrid::StopAutoScroll() { m_autoScroll.stop(); }

void DS_DopeSheetGrid::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint cp = event->position().toPoint() + contentsOffset();
    const int frame = frameAt(cp.y());
    const int col = levelAt(cp.x());
    if (!m_editor && event->button() == Qt::LeftButton && frame >= 0 && col >= 0 && m_source &&
        m_source->IsDragExposureZone(cp, frameCellGeometry(frame, col), frame, col)) {
        m_expDrag = true;
        clearSelection();
        setCurrentCell(frame, col);
        ensureCellVisible(frame, col);
        m_autoScrollRows = m_autoScrollCols = true;
        StartAutoScroll();
        // The outline runs from the start of the group, not from the pressed cell: pressing frame
        // 7 of a group that starts at 4 outlines 4 to 7.
        m_expFirstFrame = m_source->GetStartOfGroup(frame, col);
        m_expColumn = col;
        m_expPressX = cp.x();
        m_expPressFrame = frame;
        m_expEndFrame = frame;
        const QRect old = m_expRect;
        const QRect first = frameCellGeometry(m_expFirstFrame, col);
        const QRect pressed = frameCellGeometry(frame, col);
        m_expRect = QRect(QPoint(first.left(), first.top()), QPoint(first.right(), pressed.bottom()));
        repaintContentsRect(old);
        repaintContentsRect(m_expRect);
        return;
    }
    m_expDrag = false;
    if (m_editor && !(frame == m_editFrame && col == m_editCol))
        endEdit(true);
    if (frame < 0 || col < 0)
        return;
    // The selection must survive this press, or there would be nothing left to drag;
    // mouseReleaseEvent does the selecting if no drag starts.
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier) && isSelected(frame, col)) {
        // A move with the button held drags the selection; a release without
        // one selects the cell alone.
        m_dragCandidate = true;
        m_dragPressPos = cp;
        m_anchorFrame = frame;
        m_anchorCol = col;
        return;
    }
    if (event->button() == Qt::LeftButton) {
        if (event->modifiers() & Qt::ShiftModifier && m_curFrame >= 0) {
            selectCells(m_curFrame, m_curLevel, frame, col);
            return;
        }
        m_anchorFrame = frame;
        m_anchorCol = col;
        m_selecting = true;
        // The order matters to listeners: GetCellRange joins the current cell with the selection,
        // so setting the new cell before clearing would give a range stretching from the old
        // selection to it.
        clearSelection();
        setCurrentCell(frame, col);
        selectCells(frame, col, frame, col);
    }
}

void DS_DopeSheetGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint cp = event->position().toPoint() + contentsOffset();
    if (m_editor)
        return;
    if (event->buttons() == Qt::NoButton && !m_expDrag) {
        const int frame = frameAt(cp.y());
        const int col = levelAt(cp.x());
        const bool zone = frame >= 0 && col >= 0 && m_source &&
                          m_source->IsDragExposureZone(cp, frameCellGeometry(frame, col), frame, col);
        if (zone)
            viewport()->setCursor(Qt::SizeVerCursor);
        else
            viewport()->unsetCursor();
        return;
    }
    if (m_expDrag) {
        // Above the group's start the row is held at the start, so the exposure's end never comes
        // before its first frame.
        int row = frameAt(cp.y());
        if (cp.y() < rowPos(m_expFirstFrame))
            row = m_expFirstFrame;
        // A pointer outside the table keeps the last valid end frame.
        if (row >= 0 && levelAt(cp.x()) >= 0) {
            row = std::max(row, m_expFirstFrame);
            const QRect old = m_expRect;
            m_expRect.setBottom(frameCellGeometry(row, m_expColumn).bottom());
            m_expEndFrame = row;
            repaintContentsRect(old);
            repaintContentsRect(m_expRect);
        }
        // The left button is up although no release has ended the drag, so it is finished here.
        if (!(event->buttons() & Qt::LeftButton))
            releaseExposureDrag();
        return;
    }
    if (m_dragCandidate && (event->buttons() & Qt::LeftButton)) {
        // Until the pointer has gone Qt's drag distance this still counts as a click. The flag is
        // cleared before the drag starts, so a release afterwards does not collapse the selection.
        if ((cp - m_dragPressPos).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragCandidate = false;
            StartCellDrag(m_dragPressPos);
        }
        return;
    }
    if (m_selecting && (event->buttons() & Qt::LeftButton)) {
        const int frame = frameAt(std::clamp(cp.y(), 0, std::max(0, contentsHeight() - 1)));
        const int col = levelAt(std::clamp(cp.x(), 0, std::max(0, contentsWidth() - 1)));
        if (frame >= 0 && col >= 0)
            selectCells(m_anchorFrame, m_anchorCol, frame, col);
    }
}

// Ends the drag and reports it. The values are copied and the state reset before the observer is
// called, so a repaint or event during that call no longer sees a drag. A press on frame 7 in a
// group from 4, released at 10, reports 4 and 10; released at 7 it reports nothing.
void DS_DopeSheetGrid::releaseExposureDrag()
{
    const QRect area = m_expRect;
    const bool changed = m_expEndFrame != m_expPressFrame;
    const int first = m_expFirstFrame, end = m_expEndFrame, column = m_expColumn;
    m_expDrag = false;
    m_expRect = QRect();
    repaintContentsRect(area);
    viewport()->unsetCursor();
    StopAutoScroll();
    if (changed) {
        const AS_COVisIdx idx(AS_COVisIdx::ColumnGroup, column);
        WVGUpdateDragExposure(nullptr, idx, first, idx, end);
    }
}

void DS_DopeSheetGrid::mouseReleaseEvent(QMouseEvent* event)
{
    m_selecting = false;
    if (m_dragCandidate) {
        m_dragCandidate = false;
        clearSelection();
        setCurrentCell(m_anchorFrame, m_anchorCol);
        selectCells(m_anchorFrame, m_anchorCol, m_anchorFrame, m_anchorCol);
        return;
    }
    if (m_expDrag) {
        releaseExposureDrag();
        return;
    }
    event->accept();
}

void DS_DopeSheetGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint cp = event->position().toPoint() + contentsOffset();
    const int frame = frameAt(cp.y());
    const int col = levelAt(cp.x());
    if (event->button() == Qt::LeftButton && frame >= 0 && col >= 0) {
        SelectSoundAt(frame, col);
        editCell(frame, col);
    }
}

void DS_DopeSheetGrid::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint cp = event->pos() + contentsOffset();
    const int frame = frameAt(cp.y());
    const int col = levelAt(cp.x());
    // A click inside the selection keeps it, so the menu can act on the whole block; outside it,
    // the clicked cell is selected first.
    if (frame >= 0 && col >= 0 && !isSelected(frame, col)) {
        clearSelection();
        setCurrentCell(frame, col);
        selectCells(frame, col, frame, col);
    }
    emit contextMenuRequested(col >= 0 ? frame : -1, frame >= 0 ? col : -1, event->globalPos());
}

void DS_DopeSheetGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    int frame = std::max(0, m_curFrame), col = std::max(0, m_curLevel);
    int fr, fc, lr, lc;
    GetVisibleCellRange(fr, fc, lr, lc);
    // One row short of the visible count, so a page step keeps a row in common: frames 10 to 29
    // give 19.
    const int page = std::max(1, lr - fr);
    switch (key) {
    case Qt::Key_Up: --frame; break;
    case Qt::Key_Down: ++frame; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: ++frame; break;
    case Qt::Key_Left:
    case Qt::Key_Backtab: --col; break;
    case Qt::Key_Right:
    case Qt::Key_Tab: ++col; break;
    case Qt::Key_PageUp: frame -= page; break;
    case Qt::Key_PageDown: frame += page; break;
    case Qt::Key_Home: frame = 0; break;
    case Qt::Key_End: frame = m_frames - 1; break;
    case Qt::Key_F2:
        if (m_curFrame >= 0 && m_curLevel >= 0)
            editCell(m_curFrame, m_curLevel);
        event->accept();
        return;
    default:
        // Typing on a cell does not start an edit; only F2 and a double click do.
        event->ignore();
        return;
    }
    if (m_frames == 0 || numLevels() == 0)
        return;
    frame = std::clamp(frame, 0, m_frames - 1);
    col = std::clamp(col, 0, numLevels() - 1);
    // The anchor stays while the current cell moves: from anchor 5, Shift+Down selects 5 to 6,
    // again 5 to 7, and Shift+Up goes back to 5 to 6. Without a selection the current cell serves
    // as the anchor.
    if (event->modifiers() & Qt::ShiftModifier) {
        const int af = m_curFrame < 0 ? frame : m_curFrame, ac = m_curLevel < 0 ? col : m_curLevel;
        selectCells(hasSelection() && m_anchorFrame >= 0 ? m_anchorFrame : af,
                    hasSelection() && m_anchorCol >= 0 ? m_anchorCol : ac, frame, col);
        const QSignalBlocker block(this);
        m_curFrame = frame;
        m_curLevel = col;
    } else {
        clearSelection();
        m_anchorFrame = frame;
        m_anchorCol = col;
        setCurrentCell(frame, col);
        selectCells(frame, col, frame, col);
    }
    ensureCellVisible(frame, col);
    event->accept();
}

bool DS_DopeSheetGrid::editCell(int frame, int column)
{
    if (m_editor)
        endEdit(true);
    if (!m_source || frame < 0 || frame >= m_frames || column < 0 || column >= numLevels())
        return false;
    QWidget* editor = m_source->CreateEditor(viewport(), frame, column);
    if (!editor)
        return false;
    m_editor = editor;
    m_editFrame = frame;
    m_editCol = column;
    editor->installEventFilter(this);
    editor->setGeometry(contentsToViewport(frameCellGeometry(frame, column)));
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    return true;
}

// m_editor is cleared and the filter removed first, because hiding the editor takes its focus away
// and the FocusOut would otherwise come back here. The text is read before hiding, and an editor
// without a "text" property reports nothing. deleteLater is needed since the call may come from
// the editor's own key event. The rename goes out last, once the grid has left editing.
void DS_DopeSheetGrid::endEdit(bool accept, bool renameExposure)
{
    QWidget* editor = m_editor;
    if (!editor)
        return;
    m_editor = nullptr;
    m_editFrame = m_editCol = -1;
    editor->removeEventFilter(this);
    const QVariant text = editor->property("text");
    editor->hide();
    editor->deleteLater();
    setFocus(Qt::OtherFocusReason);
    if (accept && text.isValid())
        WVGRenameCell(nullptr, UT_String(text.toString()), renameExposure);
}

bool DS_DopeSheetGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (m_editor && watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter on the number pad carries KeypadModifier; without removing it, mods == 0 would
            // fail for that key.
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            const bool enterKey = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // The rename-exposure key held with Enter relabels the run to its end.
            const bool wholeRun = enterKey && PL_Keyboard::Flags(int(mods.toInt())).IsRenameExposureKeyPressed() &&
                                  (mods & ~Qt::ControlModifier) == 0;
            const bool enter = enterKey && (mods == 0 || wholeRun);
            const bool upDown = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
            if (enter || upDown) {
                const int row = m_editFrame, col = m_editCol;
                endEdit(true, wholeRun);
                // Up goes one frame back; Down and Enter go one forward and open the editor there,
                // so a column can be typed in one go. Past the first or last frame the edit just
                // ends.
                const int target = key->key() == Qt::Key_Up ? row - 1 : row + 1;
                if (target >= 0 && target < m_frames) {
                    clearSelection();
                    selectCells(target, col, target, col);
                    setCurrentCell(target, col);
                    editCell(target, col);
                }
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                endEdit(false);
                return true;
            }
        }
        if (event->type() == QEvent::FocusOut) {
            // A popup, such as a context menu, takes the focus for a while only, so the edit stays
            // open; other losses of focus accept the text.
            auto* focus = static_cast<QFocusEvent*>(event);
            if (focus->reason() != Qt::PopupFocusReason)
                endEdit(true);
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool DS_DopeSheetGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && toolTipAt(static_cast<QHelpEvent*>(event)))
        return true;
    if (event->type() == QEvent::Resize) {
        const bool r = QAbstractScrollArea::viewportEvent(event);
        updateScrollBars();
        return r;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void DS_DopeSheetGrid::headerDoubleClicked(const QPoint& pos)
{
    const int column = m_elementHeader->sectionAt(pos);
    if (column < 0)
        return;
    const auto* item = dynamic_cast<const DS_DopeSheetGridItem*>(m_source);
    AS_DopeSheetLevelObj* level = item ? item->LevelAt(column) : nullptr;
    if (!level)
        return;
    // Within the note mark's width of the section's right end: the note, not the name.
    const int reach = m_elementStyle->GetAnnotationIconWidth() + 2;
    // A point `reach` pixels to the right falls outside the column when pos is near its right end:
    // with a right edge at 200 and a reach of 14, a click at 190 tests 204 and asks for the note.
    // Elements without a note go on to renaming wherever the click was.
    if (!level->GetAnnotation().empty() && m_elementHeader->sectionAt(pos + QPoint(reach, 0)) != column) {
        emit EditAnnotationRequested();
        return;
    }
    const QRect section(columnPos(column) - contentsOffset().x(), 0, columnWidth(column), kHeaderHeight);
    // The rectangle is in header coordinates, but the rename field is a child of the grid, so the
    // header's position is added.
    m_rename->setGeometry(section.translated(m_elementHeader->pos()));
    m_rename->Activate(level->GetLevelName());
}

// Turns a column `from` and a gap `to` into composition-order positions. Gap n lies left of column
// n, and the column count means after the last. The order also holds elements that have no column,
// so neighbours are checked in the order itself, and a target is taken only if the parents fit the
// moved element's. When `from` has no element the arguments stay as they are; on other refusals
// they are overwritten, `to` with -1, so callers pass copies.
bool DS_DopeSheetGrid::GetAbsoluteColumnIndexForMove(const AS_CompositionOrder& order, int& from, int& to)
{
    const auto column = AS_COVisIdx::ColumnGroup;
    const int a = order.GetIdxFromVisIdx(column, from);
    if (a < 0)
        return false;
    const int parent = order.GetParentIdx(a);
    int t = -1;
    if (to == 0) {
        // Gap 0 starts from the element's depth: at depth 1 the candidate is position 0, and it
        // must have the same parent.
        t = order.GetLevelDepth(a) - 1;
        if (order.GetParentIdx(t) != parent)
            t = -1;
    } else if (to >= order.GetVisibleSize(column)) {
        // Past the last column: only when the last column shares the moved
        // element's parent, directly or through its ancestors.
        t = order.GetIdxFromVisIdx(column, to - 1);
        // Climbs from the last column's element until an ancestor has the moved element's parent;
        // reaching -1 first means refusal. t itself stays at the last element's position and needs
        // no step back as in the branch below: with a = 2 and the last element at 6, t is 6.
        int s = t;
        while (true) {
            if (s == -1) {
                t = -1;
                break;
            }
            if (order.GetParentIdx(s) == parent)
                break;
            s = order.GetParentIdx(s);
        }
    } else {
        // g is the element left of the gap and t the place just after it. A peg there is taken as
        // the target if it or g shares the moved element's parent. Otherwise the target is h, the
        // element of the column right of the gap, if it or the one before it shares that parent.
        const int g = order.GetIdxFromVisIdx(column, to - 1);
        t = g + 1;
        const AS_DopeSheetLevelObj* at = t >= 0 && t < order.GetSize() ? order.GetLevelPtr(static_cast<unsigned>(t)) : nullptr;
        const bool peg = at && at->GetLevelType().Get() == AS_DopeSheetLevelType::kPeg;
        if (!(peg && (order.GetParentIdx(t) == parent || order.GetParentIdx(g) == parent) && t != -1)) {
            const int h = order.GetIdxFromVisIdx(column, to);
            t = (order.GetParentIdx(h) == parent || order.GetParentIdx(h - 1) == parent) ? h : -1;
        }
        // Taking the element out moves later ones down by one, so a target behind it shrinks: a =
        // 2 and t = 5 give 4.
        if (t > a)
            t = t - 1;
    }
    from = a;
    to = t;
    return t != -1;
}

void DS_DopeSheetGrid::columnIndexChanged(int from, int to)
{
    const auto* item = dynamic_cast<const DS_DopeSheetGridItem*>(m_source);
    const CDopeSheetObj* scene = item ? item->GetScene() : nullptr;
    const AS_CompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    if (!order)
        return;
    int a = from, t = to;
    // Asked before anything moves, so a refused move never happens.
    if (!GetAbsoluteColumnIndexForMove(*order, a, t))
        return;
    // The move is reported first; the moved column is then made current and selected at its new
    // place. Taking it out closes a gap, so column 1 dropped at boundary 4 ends as column 3.
    WVGGridReOrder(nullptr, a, t);
    const int moved = from < to ? to - 1 : to;
    clearSelection();
    setCurrentCell(0, std::clamp(moved, 0, std::max(0, numLevels() - 1)));
    selectLevel(std::clamp(moved, 0, std::max(0, numLevels() - 1)));
}

bool DS_DopeSheetGrid::toolTipAt(QHelpEvent* event)
{
    auto* item = dynamic_cast<DS_DopeSheetGridItem*>(m_source);
    m_lastToolTip.clear();
    if (!item)
        return false;
    const QPoint cp = event->pos() + contentsOffset();
    const int frame = frameAt(cp.y());
    const int col = levelAt(cp.x());
    const QString text = frame >= 0 && col >= 0 ? item->CellToolTip(frame, col) : QString();
    m_lastToolTip = text;
    if (text.isEmpty()) {
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(event->globalPos(), text, viewport());
    return true;
}

void DS_DopeSheetGrid::SelectSoundAt(int frame, int column)
{
    if (auto* item = dynamic_cast<DS_DopeSheetGridItem*>(m_source))
        item->SelectSoundAt(frame, column);
}

void DS_DopeSheetGrid::SelectSoundAt(int frame, int frame2, int column)
{
    if (auto* item = dynamic_cast<DS_DopeSheetGridItem*>(m_source))
        item->SelectSoundAt(frame, frame2, column);
}

// ---- drag and drop ----

void DS_DopeSheetGrid::StartCellDrag(const QPoint& contentsPos)
{
    if (m_editor || frameAt(contentsPos.y()) < 0 || levelAt(contentsPos.x()) < 0)
        return;
    WVGSelectionChange(nullptr);
    // m_dragging is set for the whole of WVStartDrag, because CanDrop uses it to tell this grid's
    // own drag from one coming from elsewhere: own cells are moved by default, others copied.
    m_dragging = true;
    // The observer runs the whole drag; this grid hears its own drop calls meanwhile.
    WVStartDrag(nullptr);
    StopAutoScroll();
    m_dropRectOld = m_dropRect;
    m_dropRect = QRect();
    m_dropHover = false;
    viewport()->update();
    m_dragging = false;
}

void DS_DopeSheetGrid::setDropRect(const QRect& r, bool repaint)
{
    m_dropRectOld = m_dropRect;
    m_dropRect = r;
    if (repaint) {
        repaintContentsRect(m_dropRectOld.adjusted(-1, -1, 1, 1));
        repaintContentsRect(m_dropRect.adjusted(-1, -1, 1, 1));
    }
}

void DS_DopeSheetGrid::setNewColumnBar(const QRect& cell)
{
    const int top = contentsOffset().y();
    // A bar two pixels wide just past the cell, as high as the viewport: a cell whose last pixel
    // is 119 gives 120 to 121.
    setDropRect(QRect(QPoint(cell.right() + 1, top), QPoint(cell.right() + 2, top + viewport()->height() - 1)), true);
}

DD_DropMode DS_DopeSheetGrid::DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor)
{
    m_autoScrollRows = m_autoScrollCols = true;
    StartAutoScroll();
    m_dropHover = true;
    m_dropCells = m_dropFiles = m_dropOutside = false;
    const DD_DragLevelDescriptorList* levels = nullptr;
    const DD_DragExternalFileDescriptor* outside = nullptr;
    const DD_DragFileDescriptor* file = nullptr;
    const DD_DragObjectDescriptorList* list = nullptr;
    DD_DragUtil::GetDragDescriptorInfo(descriptor, levels, outside, file, list);
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    // The selection counted in the sheet's own columns, as the grid's are.
    const AS_DopeSheetCellIterator sheetSelection(cursor);
    if (file) {
        m_dropFiles = true;
        m_filesInfo = file->GetDragCompareInfo();
        m_targetInfo = DD_CellItrDragAdapter::CreateCellItrCompareInfo(cursor);
        m_dropOffset = 0;
        m_dropSpan = 1;
    }
    if (outside) {
        m_dropOutside = true;
        m_outsideInfo = outside->GetDragCompareInfo();
        m_outsideTemplatesOnly = outside->m_paths.empty();
        m_targetInfo = DD_CellItrDragAdapter::CreateCellItrCompareInfo(cursor);
        m_dropOffset = 0;
        m_dropSpan = 1;
    }
    if (levels) {
        m_dropCells = true;
        m_cellsInfo = levels->GetDragCompareInfo();
        m_targetInfo = DD_CellItrDragAdapter::CreateCellItrCompareInfo(cursor);
        const int first = sheetSelection.GetLeftIdx().GetIndex();
        const int last = sheetSelection.GetRightIdx().GetIndex();
        if (sheetSelection.IsEmptySelection()) {
            // Cells of another program: no selection here says where they were grabbed.
            m_dropOffset = 0;
            m_dropSpan = 1;
        } else {
            m_dropSpan = last - first + 1;
            // The column the pointer enters over is the grabbed one (a press
            // on the selection keeps the current cell); entered beside the
            // span, the grab is at its nearer end.
            const QPoint cp = QPoint(message.m_x, message.m_y) + contentsOffset();
            // With columns 2 to 4 selected the span is 3, and entering over column 3 gives offset
            // 1. Over column 6 the difference of 4 is cut to 2.
            m_dropOffset = std::clamp(levelAt(cp.x()) - first, 0, m_dropSpan - 1);
        }
    }
    return CanDrop(message, descriptor);
}

DD_DropMode DS_DopeSheetGrid::DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor)
{
    return CanDrop(message, descriptor);
}

// Works out where a drop would land and whether it is allowed, on entry and on each move. It also
// stores the frame, the column and the new-column and insert flags in members, which DropObject
// reports, having no position of its own. A refusal is the default DD_DropMode.
DD_DropMode DS_DopeSheetGrid::CanDrop(const DD_DragMessage& message, const DD_DragObjectDescriptor&)
{
    DD_DropMode result;
    if (message.m_merge)
        return result;
    const QPoint cp = QPoint(message.m_x, message.m_y) + contentsOffset();
    m_dropInsertFrames = message.m_shiftKey;
    m_dropFrame = frameAt(cp.y());
    if (m_dropFrame < 0)
        m_dropFrame = m_frames;
    // The grab offset keeps the block under the pointer: grabbed at offset 1 and held over column
    // 5, it starts at column 4. Held over column 0 it would start at -1, hence the limit.
    const int under = levelAt(cp.x());
    // A span grabbed by a later column and held near the left edge still
    // lands on column 0: the marker and the drop both say so.
    m_dropColumn = std::max(0, under - m_dropOffset);
    const int columns = numLevels();
    if (under < 0) {
        // Right of the last column: new elements after it.
        m_dropNewColumn = true;
        m_dropColumn = columns;
        if (columns > 0)
            setNewColumnBar(frameCellGeometry(std::min(m_dropFrame, std::max(0, m_frames - 1)), columns - 1));
    } else {
        const int frameRow = std::min(m_dropFrame, std::max(0, m_frames - 1));
        const QRect r1 = frameCellGeometry(frameRow, m_dropColumn);
        const int last = m_dropColumn + m_dropSpan - 1;
        const bool hasR2 = last < static_cast<int>(m_targetInfo.size() / 3) && last < columns;
        const QRect r2 = hasR2 ? frameCellGeometry(frameRow, last) : r1;
        // The cell under the pointer (the target moved by the offset, unless
        // the target was held at column 0).
        const QRect r3 = frameCellGeometry(frameRow, under);
        // The first ten pixels of a cell ask for a new column instead of a drop on its cells; the
        // column is then the one under the pointer, without the grab offset.
        if (cp.x() < r3.left() + 10) {
            m_dropNewColumn = true;
            m_dropColumn = under;
            setNewColumnBar(r3);
        } else {
            m_dropNewColumn = false;
            const int top = rowPos(m_dropFrame);
            setDropRect(QRect(QPoint(r1.left(), top - 2), QPoint(r2.right(), top + 2)), m_dragging);
        }
    }
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    // The selection counted in the sheet's own columns, as m_dropColumn is.
    const AS_DopeSheetCellIterator sheetSelection(cursor);
    if (m_dragging && !m_dropNewColumn && m_dropFrame >= sheetSelection.GetTopFrame() &&
        m_dropFrame <= sheetSelection.GetBottomFrame() && m_dropColumn >= sheetSelection.GetLeftIdx().GetIndex() &&
        m_dropColumn <= sheetSelection.GetRightIdx().GetIndex())
        return result; // never onto its own selection
    if (!m_dropCells && !m_dropFiles && !m_dropOutside)
        return finishLinkRule(result);
    // The link key gives a link for files alone. Without it, cells dragged from this grid are
    // moved unless the copy key is held, and anything from elsewhere is copied.
    if (message.m_linkKey) {
        if (m_dropFiles)
            result.SetLink(true);
    } else if (m_dragging && !message.m_copyKey) {
        result.SetMove(true);
    } else {
        result.SetCopy(true);
    }
    if (m_dropNewColumn) {
        result.SetWriteMode(DD_DropMode::kInsert);
        return finishLinkRule(result);
    }
    if (m_dropInsertFrames) {
        result.SetReadMode(m_dragging && m_dropColumn == sheetSelection.GetLeftIdx().GetIndex() ? 0 : 1);
        result.SetWriteMode(DD_DropMode::kInsert);
    } else {
        result.SetReadMode(1);
        result.SetWriteMode(DD_DropMode::kOverwrite);
    }
    // The target compare string has a code for every element, pegs, cameras
    // and effects included: the sheet's column is looked up by its place
    // among them.
    AS_SPCompositionOrder* order = cursor.GetCompositionOrder();
    if (!order)
        return DD_DropMode();
    // Column 1 of the sheet is position 3 in the whole order when two elements without a column
    // come before it; position 3 is what the adapters need.
    const AS_COVisIdx column(AS_COVisIdx::AllGroup,
                             order->GetIdxFromVisIdx(AS_COVisIdx(AS_COVisIdx::ColumnGroup, m_dropColumn)));
    // The adapters' answers: a library file is asked only when neither the
    // cells nor the outside files were taken.
    DD_DropMode answer;
    if (m_dropCells)
        answer = DD_CellItrDragAdapter::CanDrop(result, m_cellsInfo, m_targetInfo, column);
    if (m_dropOutside && !m_outsideTemplatesOnly)
        answer = DD_FileDragAdapter::CanDrop(result, m_outsideInfo, m_targetInfo, column);
    if (m_dropFiles && !answer.IsCopy() && !answer.IsLink())
        answer = DD_FileDragAdapter::CanDrop(result, m_filesInfo, m_targetInfo, column);
    return finishLinkRule(answer);
}

DD_DropMode DS_DopeSheetGrid::finishLinkRule(const DD_DropMode& mode) const
{
    // A link survives only when m_mediaLink is set; otherwise the default mode refuses the drop.
    // The paths of CanDrop that could return a link pass through here.
    return mode.IsLink() && !m_mediaLink ? DD_DropMode() : mode;
}

void DS_DopeSheetGrid::DragLeave()
{
    StopAutoScroll();
    // Must come before the rectangle is cleared, since it names the area to repaint. update() only
    // queues the painting, so paintEvent already sees m_dropHover false and leaves the marker out.
    repaintContentsRect(m_dropRect.adjusted(-1, -1, 1, 1));
    m_dropRectOld = m_dropRect;
    m_dropRect = QRect();
    m_dropHover = false;
}

bool DS_DopeSheetGrid::DropObject(const DD_DropMode& mode, DD_DragObject& object)
{
    bool taken = false;
    // The target is the one the last CanDrop stored. A drag holding nothing this grid knows, or a
    // mode that is no drop, reports nothing and returns false.
    if ((m_dropCells || m_dropFiles || m_dropOutside) && mode.IsDrop()) {
        m_dropFrame = std::max(m_dropFrame, 0);
        taken = WVDropDrag(nullptr, &object, mode, m_dropNewColumn, m_dropInsertFrames,
                           AS_COVisIdx(AS_COVisIdx::ColumnGroup, m_dropColumn), m_dropFrame);
    }
    DragLeave();
    return taken;
}
