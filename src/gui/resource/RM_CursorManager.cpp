/*
 * Turns cursor values into toolkit cursors and sets them on widgets. Two constant tables describe
 * the cursors; the first request copies them into a map, where shape cursors are made at once and
 * image cursors stay null until ChangeCursor needs them. A made cursor stays in its map entry and
 * is reused. The map owns the cursors through raw pointers, which ClearMap frees.
 */
#include "gui/resource/RM_CursorManager.h"

#include "core/platform/PL_DeviceContext.h"
#include "gui/resource/RM_GuiResource.h"

#include <QCursor>
#include <QWidget>

namespace {

// One row of kImages: the file name without its folder, which RM_LoadCursor adds, and the hot spot
// in image pixels from the top left.
struct ImageCursor {
    RM_CursorManagerInterface::Cursor value;
    const char* file;
    int hotX, hotY;
};

using C = RM_CursorManagerInterface;

// A value belongs in this table or in kImages, not both: the later assignment in BuildCursorMap
// would replace the entry and lose the pointer to its cursor.
const std::pair<C::Cursor, Qt::CursorShape> kShapes[] = {
    {C::kArrow, Qt::ArrowCursor},     {C::kSizeFDiag, Qt::SizeFDiagCursor},
    {C::kSizeHor, Qt::SizeHorCursor}, {C::kSizeBDiag, Qt::SizeBDiagCursor},
    {C::kSizeVer, Qt::SizeVerCursor}, {C::kCross, Qt::CrossCursor},
    {C::kPointingHand, Qt::PointingHandCursor},
};

const ImageCursor kImages[] = {
    {C::kSelect, "select.png", 1, 1},
    {C::kDrag, "drag.png", 7, 7},
    {C::kDragCopy, "drag_copy.png", 7, 7},
    {C::kRotateC, "rotate_c.png", 4, 7},
    {C::kHandClose, "handclose.png", 7, 6},
    {C::kHandOpen, "handopen.png", 8, 8},
    {C::kRectangle, "rectangl.png", 6, 7},
    {C::kLine, "line.png", 7, 7},
    {C::kEllipse, "ellipse.png", 6, 6},
    {C::kCutter, "cutter.png", 1, 11},
    {C::kStroke, "stroke.png", 8, 7},
    {C::kPolyDrag, "poly_drag.png", 1, 1},
    {C::kPolyEnd, "poly_end.png", 4, 1},
    {C::kPolySnap, "poly_snap.png", 4, 1},
    {C::kPolyDel, "poly_del.png", 4, 1},
    {C::kPolyAdd, "poly_add.png", 4, 1},
    {C::kPoly, "poly.png", 4, 1},
    {C::kPickColor, "pick_col.png", 1, 14},
    {C::kPaintUn, "paint_un.png", 3, 3},
    {C::kPerspective, "persp.png", 0, 0},
    {C::kPerspectiveReset, "pers_rst.png", 0, 0},
    {C::kPerspectiveAction, "pers_act.png", 2, 1},
    {C::kPerspectiveOn, "persp_on.png", 0, 0},
    {C::kPaintCursor, "paint_cu.png", 12, 14},
    {C::kAutoPaint, "auto_paint.png", 11, 14},
    {C::kAutoUnpaint, "auto_unpaint.png", 12, 15},
    {C::kUnpaint, "unpaint.png", 12, 14},
    {C::kContour, "contour.png", 2, 1},
    {C::kContourAction, "contour_action.png", 2, 1},
    {C::kContourReset, "contour_reset.png", 2, 1},
    {C::kHandleClose, "handle_close.png", 2, 1},
    {C::kContourBreak, "contour_break.png", 2, 1},
    {C::kHandleOpen, "handle_open.png", 2, 1},
    {C::kContourPlus, "contour_plus.png", 2, 1},
    {C::kContourOn, "contour_on.png", 2, 1},
    {C::kZoomOut, "zoomout.png", 6, 6},
    {C::kZoomIn, "zoomin.png", 6, 6},
    {C::kRotate, "rotate.png", 7, 8},
    {C::kEraser, "eraser.png", 4, 14},
    {C::kInk, "ink_curs.png", 0, 0},
    {C::kSelectLasso, "select_lasso.png", 3, 14},
    {C::kAddKeyPoint, "AddKeyPoint.png", 8, 7},
    {C::kAddControlPoint, "add_control_point.png", 8, 7},
    {C::kResize0, "resize0.png", 8, 7},
    {C::kResize15, "resize15.png", 7, 7},
    {C::kResize30, "resize30.png", 8, 7},
    {C::kResize45, "resize45.png", 7, 7},
    {C::kResize60, "resize60.png", 8, 7},
    {C::kResize75, "resize75.png", 7, 7},
    {C::kResize90, "resize90.png", 7, 7},
    {C::kResizeMinus15, "resizem15.png", 8, 5},
    {C::kResizeMinus30, "resizem30.png", 8, 8},
    {C::kResizeMinus45, "resizem45.png", 7, 7},
    {C::kResizeMinus60, "resizem60.png", 8, 7},
    {C::kResizeMinus75, "resizem75.png", 7, 7},
    {C::kTimelineLeftRight, "tl_left_right.png", 9, 8},
    {C::kFunctionAddControlPoint, "fe_add_control_point.png", 0, 0},
    {C::kFunctionDeleteControlPoint, "fe_delete_control_point.png", 0, 0},
    {C::kTextAdd, "text_add.png", 8, 8},
    {C::kTextEdit, "text_edit.png", 8, 8},
};

// The program's one manager, installed while the library loads.
RM_CursorManager s_manager;

} // namespace

// Only registers the manager. The map waits for the first request because this also runs while the
// library loads, when the QGuiApplication that pixmaps need may not exist yet.
RM_CursorManager::RM_CursorManager() : m_previous(m_instance)
{
    m_instance = this;
}

RM_CursorManager::~RM_CursorManager()
{
    // Restores the previous manager only if this one is still installed. With A installed and then
    // B, destroying B puts A back; nested managers must therefore end in reverse order of
    // creation.
    if (m_instance == this)
        m_instance = m_previous;
    ClearMap();
}

void RM_CursorManager::ClearMap()
{
    // An image cursor that was never requested is still null here, and deleting null does nothing.
    for (auto& [value, def] : m_map)
        delete def.cursor;
    m_map.clear();
}

void RM_CursorManager::BuildCursorMap()
{
    m_built = true;
    // Frees the cursors of an earlier map before the entries are overwritten, since CursorDef has
    // no destructor to do it.
    ClearMap();
    for (const auto& [value, shape] : kShapes) {
        CursorDef def;
        def.cursor = new QCursor(shape);
        m_map[value] = def;
    }
    for (const ImageCursor& c : kImages) {
        CursorDef def;
        def.file = c.file;
        def.hotX = c.hotX;
        def.hotY = c.hotY;
        m_map[c.value] = def;
    }
}

// The result is stored even when the image could not be read and RM_LoadCursor gave the arrow, so
// a missing file is tried once and not at every pointer change.
void RM_CursorManager::BuildCursorFromDef(CursorDef& def)
{
    def.cursor = new QCursor(RM_GuiResource::RM_LoadCursor(UT_String(def.file), def.hotX, def.hotY));
}

// For an image cursor the entry's cursor is null until ChangeCursor has used that value. The
// pointer leads into the map and holds until ClearMap runs.
const RM_CursorManager::CursorDef* RM_CursorManager::GetCursorDef(Cursor value)
{
    if (!m_built)
        BuildCursorMap();
    const auto it = m_map.find(value);
    return it == m_map.end() ? nullptr : &it->second;
}

void RM_CursorManager::ChangeCursor(Cursor value, QWidget* widget)
{
    if (!m_built)
        BuildCursorMap();
    // kNoCursor and values absent from the map leave the widget's present cursor as it is; they do
    // not reset it.
    if (value == kNoCursor)
        return;
    const auto it = m_map.find(value);
    if (it == m_map.end())
        return;
    // Must be a reference: the cursor made below has to land in the map entry, or it would be
    // built again, and leaked, on each call.
    CursorDef& def = it->second;
    if (!def.cursor)
        BuildCursorFromDef(def);
    // A null widget sets nothing, but the cursor has by then been made and kept for later.
    if (widget)
        widget->setCursor(*def.cursor);
}

void RM_CursorManager::ChangeCursor(Cursor value, const PL_Window& window)
{
    if (!m_built)
        BuildCursorMap();
    if (value == kNoCursor)
        return;
    // The widget overload does the lookup, and a window without a widget ends in its null test.
    ChangeCursor(value, window.GetQWidget());
}

std::unique_ptr<GUT_WaitCursorInterface> RM_CursorManager::SetWaitCursor()
{
    return std::make_unique<GUT_WaitCursor>();
}
