#pragma once
// The wrapper around each view and panel the workspace places: an id, an
// internal name (also the command target's name), a title, and a mode:
// embedded (0), its own top-level window (1) or the content of a dock of the
// main window (2). The wrapper owns the dock; the content belongs to the
// application and outlives the wrapper.
//
// The window table gives each id its size hints, dock area and two flags.

#include "core/strings/UT_String.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <map>

class GUT_CmdUI;
class QWidget;

class TUI_Window : public QObject {
    Q_OBJECT
public:
    using WindowID = int;
    using WindowMode_t = int;
    using WindowType_t = int;
    enum { kEmbedded = 0, kTopLevel = 1, kDockWidget = 2 };
    enum { kMainWindowID = 0 };

    struct WindowDef {
        int sizeW = -1;
        int sizeH = -1;
        int minW = -1;
        int minH = -1;
        int dockArea = 1; // a Qt::DockWidgetArea
        bool splitter = false;
        bool over = false;
    };

    TUI_Window(const UT_String& internalName, const UT_String& title, QWidget* internalWidget, WindowType_t type,
               int id);
    ~TUI_Window() override;

    void SetWindowMode(WindowMode_t mode);
    QWidget* window() const { return m_window; }
    QWidget* internalWidget() const { return m_internalWidget; }
    int windowId() const { return m_windowId; }
    void SetWindowId(int id) { m_windowId = id; }
    WindowMode_t windowMode() const { return m_mode; }
    WindowType_t windowType() const { return m_type; }
    const UT_String& title() const { return m_title; }

    void Show();
    void Hide();
    QWidget* GetParent() const;
    void SetParent(QWidget* parent);
    void SetInternalName(const UT_String& name);
    void SetWindowTitle(const UT_String& title);

    static QSize GetWindowSizeHint(int id);
    static QSize GetWindowMinSizeHint(int id);
    static int GetDockWidgetArea(int id);
    static bool WindowHasSplitter(int id);
    static bool DoesWindowIsOver(int id);
    static int GetMainWindowID() { return kMainWindowID; }
    static const std::map<int, WindowDef>& WindowsDef();

    // Answers whether the workspace is docking with this window as the main
    // window's central widget (then it cannot be hidden). Installed by the
    // workspace manager.
    static void SetCentralWindowQuery(std::function<bool(const TUI_Window*)> query);

public slots:
    void OnShowHide();
    void OnUpdateShowHide(GUT_CmdUI* cmdUI);

private:
    QWidget* m_parent = nullptr;
    UT_String m_title;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_internalWidget; // the application may delete it first
    WindowMode_t m_mode = kEmbedded;
    WindowType_t m_type = 0;
    int m_windowId = 0;
};

// The product's wrapper: the same, with the product's window ids.
class VZS_Window : public TUI_Window {
    Q_OBJECT
public:
    enum WindowID {
        kMainWindow = 0,
        kDrawingView = 2,
        kCameraView = 3,
        kTopView = 4,
        kSideView = 5,
        kExposureSheet = 6,
        kTemplateLibrary = 7,
        kSceneList = 8,
        kFunctionEditor = 9,
        kTimeline = 10,
        kPropertyBar = 11,
        kTextPanel = 12,
        kCellPanel = 13,
        kPenPanel = 14,
        kColorPalette = 15,
        kPropertyTabs = 16,
    };
    VZS_Window(const UT_String& internalName, const UT_String& title, QWidget* internalWidget, WindowType_t type,
               WindowID id)
        : TUI_Window(internalName, title, internalWidget, type, int(id))
    {
    }
};
