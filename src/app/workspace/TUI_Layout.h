#pragma once
// A workspace: which windows are where and how, which window is central in
// docking, the main window's saved dock arrangement and the floating
// palettes' positions. Plain value; the workspace manager keeps copies.
//
// The record (big-endian data stream): magic 0xA0B0C0D0, version 64, id,
// valid, mode, name, window-record count and records, central window,
// main-window state, overwritten layout, palette count and palettes.

#include "core/strings/UT_String.h"
#include "gui/dialogs/UI_WindowState.h"

#include <QByteArray>
#include <QString>

#include <vector>

class QDataStream;

class TUI_Layout {
public:
    using LayoutMode_t = int;
    enum { kFloating = 2, kFullScreenFloating = 3, kDocking = 4, kFullScreenDocking = 5 };

    static constexpr quint32 kMagic = 0xA0B0C0D0u;
    static constexpr qint32 kVersion = 64;
    // Ceilings for counts read from a record; a larger count marks it damaged.
    static constexpr int kMaxWindowRecords = 64;
    static constexpr int kMaxPalettes = 16;
    static constexpr int kMaxSplitterSizes = 64;

    struct FloatingBarState_t {
        int x = 0;
        int y = 0;
        bool visible = false;
        QString name;
        bool operator==(const FloatingBarState_t&) const = default;
    };

    explicit TUI_Layout(int id = -1);
    TUI_Layout(const TUI_Layout&) = default;
    TUI_Layout& operator=(const TUI_Layout&) = default;
    virtual ~TUI_Layout();

    // Every field but the id.
    void CopyLayoutInfo(const TUI_Layout& other);

    int GetID() const { return m_id; }
    UT_String GetName() const { return UT_String(m_name); }
    void SetName(const UT_String& name) { m_name = name.ToQString(); }
    bool IsValid() const { return m_valid; }
    LayoutMode_t GetLayoutMode() const { return m_mode; }
    bool IsDockingMode() const { return (m_mode & 4) != 0; }
    bool IsFullScreenMode() const { return m_mode == kFullScreenFloating || m_mode == kFullScreenDocking; }
    int centralWindow() const { return m_centralWindow; }
    void setCentralWindow(int id) { m_centralWindow = id; }
    const QByteArray& GetMainWindowState() const { return m_mainWindowState; }
    void SetMainWindowState(const QByteArray& state) { m_mainWindowState = state; }
    int GetOverWritedLayout() const { return m_overwritten; }
    void SetOverWritedLayout(int id) { m_overwritten = id; }
    const std::vector<UI_WindowState::WindowInfo_t>& WindowInfos() const { return m_windows; }
    const std::vector<FloatingBarState_t>& FloatingBars() const { return m_palettes; }

    // The layout's record of the window; else the default layout's record of
    // its mode, which this layout keeps from then on (so it may grow).
    bool GetWindowInfo(int windowId, UI_WindowState::WindowInfo_t& info) const;
    void SetWindowInfo(const UI_WindowState::WindowInfo_t& info);
    void GetFloatingBarState(const UT_String& name, int& x, int& y, bool& visible) const;
    void SetFloatingBarState(const UT_String& name, int x, int y, bool visible);

    static TUI_Layout DefaultLayout(LayoutMode_t mode);
    static TUI_Layout DefaultFloatingLayout();
    static TUI_Layout DefaultDockingLayout();
    static TUI_Layout DefaultFullScreenFloatingLayout();
    static TUI_Layout DefaultFullScreenDockingLayout();
    static int DefaultCentralWindowID() { return 2; }
    // The built-in main-window state (docks named by their windows).
    static QByteArray DefaultMainWindowState();

    bool operator==(const TUI_Layout& other) const;

private:
    friend QDataStream& operator<<(QDataStream&, const TUI_Layout&);
    friend QDataStream& operator>>(QDataStream&, TUI_Layout&);

    int m_id = -1;
    bool m_valid = false;
    QString m_name;
    LayoutMode_t m_mode = kFloating;
    mutable std::vector<UI_WindowState::WindowInfo_t> m_windows;
    int m_centralWindow = 2;
    QByteArray m_mainWindowState;
    int m_overwritten = -1;
    std::vector<FloatingBarState_t> m_palettes;
};

QDataStream& operator<<(QDataStream& stream, const TUI_Layout::FloatingBarState_t& bar);
// Throws nothing: a fault sets the stream's status and leaves the state as it was.
QDataStream& operator>>(QDataStream& stream, TUI_Layout::FloatingBarState_t& bar);
QDataStream& operator<<(QDataStream& stream, const TUI_Layout& layout);
// A wrong magic number clears the valid flag after consuming four bytes. A
// damaged record (stream fault, negative or oversized count, damaged window
// record) leaves the layout invalid with its other fields as they were and the
// stream's status not Ok; readers drop such layouts.
QDataStream& operator>>(QDataStream& stream, TUI_Layout& layout);
