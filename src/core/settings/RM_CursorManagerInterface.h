#pragma once
// The cursor service as the lower layers see it: the cursor values that tools
// and views name, and the choice of a directional resize cursor for an angle.
// The GUI layer's cursor manager turns the values into cursors; it installs
// itself in m_instance when its library loads. Until then m_instance is null.

#include <memory>

class PL_Window;
class QWidget;

// A wait cursor held for the length of a long operation. This platform shows
// no wait cursor, so the object only keeps its enabled flag.
class GUT_WaitCursorInterface {
public:
    virtual ~GUT_WaitCursorInterface();
    virtual void Disable() = 0;
    virtual void Enable() = 0;
};

class RM_CursorManagerInterface {
public:
    // 0 means no change; 10 has no cursor.
    enum Cursor {
        kNoCursor = 0,
        kArrow = 1,
        kSelect = 2,
        kDrag = 3,
        kDragCopy = 4,
        kRotateC = 5,
        kSizeFDiag = 6,
        kSizeHor = 7,
        kSizeBDiag = 8,
        kSizeVer = 9,
        kHandClose = 11,
        kHandOpen = 12,
        kRectangle = 13,
        kLine = 14,
        kCross = 15,
        kEllipse = 16,
        kCutter = 17,
        kStroke = 18,
        kPolyDrag = 19,
        kPolyEnd = 20,
        kPolySnap = 21,
        kPolyDel = 22,
        kPolyAdd = 23,
        kPoly = 24,
        kPickColor = 25,
        kPaintUn = 26,
        kPerspective = 27,
        kPerspectiveReset = 28,
        kPerspectiveAction = 29,
        kPerspectiveOn = 30,
        kPaintCursor = 31,
        kAutoPaint = 32,
        kAutoUnpaint = 33,
        kUnpaint = 34,
        kContour = 35,
        kContourAction = 36,
        kContourReset = 37,
        kHandleClose = 38,
        kContourBreak = 39,
        kHandleOpen = 40,
        kContourPlus = 41,
        kContourOn = 42,
        kZoomOut = 43,
        kZoomIn = 44,
        kRotate = 45,
        kEraser = 46,
        kInk = 47,
        kSelectLasso = 48,
        kAddKeyPoint = 49,
        kAddControlPoint = 50,
        kResize0 = 51,
        kResize15 = 52,
        kResize30 = 53,
        kResize45 = 54,
        kResize60 = 55,
        kResize75 = 56,
        kResize90 = 57,
        kResizeMinus15 = 58,
        kResizeMinus30 = 59,
        kResizeMinus45 = 60,
        kResizeMinus60 = 61,
        kResizeMinus75 = 62,
        kTimelineLeftRight = 63,
        kFunctionAddControlPoint = 64,
        kFunctionDeleteControlPoint = 65,
        kTextAdd = 66,
        kTextEdit = 67,
        kPointingHand = 68,
    };

    virtual ~RM_CursorManagerInterface();

    // Sets the cursor of value on the window's widget; 0 and values without a
    // cursor change nothing.
    virtual void ChangeCursor(Cursor value, const PL_Window& window) = 0;
    // The same on a widget; a null widget still makes (and keeps) the cursor.
    virtual void ChangeCursor(Cursor value, QWidget* widget) = 0;
    virtual std::unique_ptr<GUT_WaitCursorInterface> SetWaitCursor() = 0;

    // The installed cursor manager, or null.
    static RM_CursorManagerInterface* m_instance;

    // The resize cursor whose direction is closest to angle (degrees), one per
    // 15-degree sector of a half turn.
    static Cursor GetClosestDirectionnalCursor(double angle);
};
