#pragma once
// Saves and restores the state of one window of the workspace: position and
// size (absolute, or in percent of the screen's available area or of the
// parent), hidden / minimised / normal / maximised, and the sizes of the
// splitters inside it. A stateless service reached through Get().
//
// A window in an MDI area (a widget inside a QMdiSubWindow) is measured and
// placed through its sub-window frame. Widgets with a slot "SaveState()" are
// told before being measured; with "RestoreState(bool)" after being restored.

#include <QRect>

#include <vector>

class QDataStream;
class QWidget;

class UI_WindowState {
public:
    enum Visibility_t { kHidden = 0, kMinimized = 1, kNormal = 2, kMaximized = 3 };

    struct WindowInfo_t {
        WindowInfo_t();
        WindowInfo_t(const WindowInfo_t&) = default;
        WindowInfo_t& operator=(const WindowInfo_t&) = default;
        bool operator==(const WindowInfo_t& other) const = default;

        int windowId = 0;
        QRect rect;              // null: left 0, top 0, right -1, bottom -1
        bool relative = false;   // rect in percent of the reference rectangle
        int visibility = kHidden; // a Visibility_t
        std::vector<int> splitterSizes; // four zeros; saving keeps the length
    };

    static UI_WindowState* Get();

    void SaveState(WindowInfo_t& info, QWidget* widget, bool relative);
    void SaveSplitterSizes(WindowInfo_t& info, QWidget* widget);
    void LoadState(const WindowInfo_t& info, QWidget* widget, int defX, int defY, int defW, int defH,
                   Visibility_t visibility, bool forceVisibility);
    // The defaults are in percent of the reference rectangle.
    void LoadGeometry(const WindowInfo_t& info, QWidget* widget, int defX, int defY, int defW, int defH, bool);
    void LoadVisibility(const WindowInfo_t& info, QWidget* widget, Visibility_t visibility, bool forceVisibility);
    void LoadSplitterSizes(const WindowInfo_t& info, QWidget* widget, std::vector<int> defaults, bool useDefaults);

    // Integer conversions truncating toward zero; a reference of zero width
    // or height leaves the values as they are.
    static void RelativePosFromAbsolutePos(int& x, int& y, int& w, int& h, const QRect& ref);
    static void AbsolutePosFromRelativePos(int& x, int& y, int& w, int& h, const QRect& ref);
    // Keeps a restored window reachable when screens or parents changed.
    static void EnsureWidgetIsVisible(const QWidget* widget, int& x, int& y, int& w, int& h, int defX, int defY,
                                      int defW, int defH);
    static bool IsMDIWindow(const QWidget* widget);
    // The primary screen's available area for a window, else the parent's
    // rectangle at the origin.
    static QRect ReferenceRect(const QWidget* widget);

private:
    UI_WindowState() = default;
};

// Id, rectangle (four int32), relative flag (one byte), visibility, splitter
// count and sizes, in the stream's byte order. Reading checks the stream
// after every field and refuses a negative count or one larger than the
// bytes left or than kMaxSplitterSizes with DB_Exception; the record is
// unchanged then.
constexpr int kMaxSplitterSizes = 4096;
QDataStream& operator<<(QDataStream& stream, const UI_WindowState::WindowInfo_t& info);
QDataStream& operator>>(QDataStream& stream, UI_WindowState::WindowInfo_t& info);
