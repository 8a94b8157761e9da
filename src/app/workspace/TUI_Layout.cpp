#include "app/workspace/TUI_Layout.h"

#include "core/store/DB_Exception.h"
#include "core/settings/PR_Preferences.h"

#include <QDataStream>
#include <QObject>

namespace {

UI_WindowState::WindowInfo_t Record(int id, int left, int top, int right, int bottom, int visibility,
                                    std::vector<int> splitters = {0, 0, 0, 0})
{
    UI_WindowState::WindowInfo_t info;
    info.windowId = id;
    info.rect = QRect(QPoint(left, top), QPoint(right, bottom));
    info.relative = true;
    info.visibility = visibility;
    info.splitterSizes = std::move(splitters);
    return info;
}

// The sixteen built-in records in list order. fullScreenFloating applies that
// mode's visibility changes and leaves out the main window.
std::vector<UI_WindowState::WindowInfo_t> DefaultRecords(bool docking, bool fullScreenFloating)
{
    const int shown = UI_WindowState::kNormal;
    const int hidden = UI_WindowState::kHidden;
    std::vector<UI_WindowState::WindowInfo_t> records = {
        Record(6, 62, 41, 98, 98, fullScreenFloating ? hidden : shown, {-1, 114, -1, 110}),
        Record(2, 1, 5, 60, 68, fullScreenFloating ? int(UI_WindowState::kMaximized) : shown),
        Record(3, 6, 10, 65, 73, hidden),
        Record(4, 11, 15, 70, 78, hidden),
        Record(5, 16, 20, 75, 83, hidden),
        Record(9, 29, 19, 77, 81, hidden),
        Record(16, 62, 1, 82, 34, shown),
        Record(8, 84, 1, 98, 34, hidden),
        Record(7, 1, 70, 60, 97, hidden, {200, -1, 150, -1}),
        Record(10, 1, 66, 60, 98, fullScreenFloating ? hidden : shown, {250, -1, -1, 0}),
        Record(15, 62, 1, 82, 34, shown),
        Record(12, 62, 1, 82, 34, shown),
        Record(14, 62, 1, 82, 34, shown),
        Record(11, 62, 1, 82, 34, shown),
        Record(13, 62, 1, 82, 34, shown),
    };
    if (!fullScreenFloating)
        records.push_back(Record(0, 10, 10, 89, 89, docking ? shown : hidden));
    return records;
}

bool EditingSystemLayouts()
{
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    return prefs && prefs->EditSystemLayoutMode();
}

TUI_Layout BuiltIn(int id, bool docking, bool fullScreenFloating)
{
    TUI_Layout filled(id);
    filled.SetName(UT_String(QObject::tr("Default")));
    filled.setCentralWindow(TUI_Layout::DefaultCentralWindowID());
    filled.SetOverWritedLayout(-1);
    filled.SetMainWindowState(docking && EditingSystemLayouts() ? QByteArray()
                                                                 : TUI_Layout::DefaultMainWindowState());
    for (const auto& record : DefaultRecords(docking, fullScreenFloating))
        filled.SetWindowInfo(record);
    filled.SetFloatingBarState(UT_String("drawing_toolbar"), 5, 124, true);
    filled.SetFloatingBarState(UT_String("scene-operation_toolbar"), 5, 384, true);
    return filled;
}

} // namespace

TUI_Layout::TUI_Layout(int id) : m_id(id) {}

TUI_Layout::~TUI_Layout() = default;

void TUI_Layout::CopyLayoutInfo(const TUI_Layout& other)
{
    const int id = m_id;
    *this = other;
    m_id = id;
}

bool TUI_Layout::operator==(const TUI_Layout& other) const
{
    return m_id == other.m_id && m_valid == other.m_valid && m_name == other.m_name && m_mode == other.m_mode &&
           m_windows == other.m_windows && m_centralWindow == other.m_centralWindow &&
           m_mainWindowState == other.m_mainWindowState && m_overwritten == other.m_overwritten &&
           m_palettes == other.m_palettes;
}

bool TUI_Layout::GetWindowInfo(int windowId, UI_WindowState::WindowInfo_t& info) const
{
    for (const auto& record : m_windows) {
        if (record.windowId == windowId) {
            info = record;
            return true;
        }
    }
    const TUI_Layout fallback = DefaultLayout(m_mode);
    if (fallback.m_mode == m_mode && fallback.m_name == m_name && fallback.m_id == m_id)
        return false;
    for (const auto& record : fallback.m_windows) {
        if (record.windowId == windowId) {
            info = record;
            m_windows.push_back(record);
            return true;
        }
    }
    return false;
}

void TUI_Layout::SetWindowInfo(const UI_WindowState::WindowInfo_t& info)
{
    for (auto& record : m_windows) {
        if (record.windowId == info.windowId) {
            record.rect = info.rect;
            record.relative = info.relative;
            record.visibility = info.visibility;
            record.splitterSizes = info.splitterSizes;
            return;
        }
    }
    m_windows.push_back(info);
}

void TUI_Layout::GetFloatingBarState(const UT_String& name, int& x, int& y, bool& visible) const
{
    const QString wanted = name.ToQString();
    for (const auto& bar : m_palettes) {
        if (bar.name == wanted) {
            x = bar.x;
            y = bar.y;
            visible = bar.visible;
            return;
        }
    }
}

void TUI_Layout::SetFloatingBarState(const UT_String& name, int x, int y, bool visible)
{
    const QString wanted = name.ToQString();
    for (auto& bar : m_palettes) {
        if (bar.name == wanted) {
            bar.x = x;
            bar.y = y;
            bar.visible = visible;
            return;
        }
    }
    m_palettes.push_back(FloatingBarState_t{x, y, visible, wanted});
}

TUI_Layout TUI_Layout::DefaultLayout(LayoutMode_t mode)
{
    switch (mode) {
    case kFloating: return DefaultFloatingLayout();
    case kFullScreenFloating: return DefaultFullScreenFloatingLayout();
    case kDocking: return DefaultDockingLayout();
    case kFullScreenDocking: return DefaultFullScreenDockingLayout();
    default: return TUI_Layout(-1);
    }
}

TUI_Layout TUI_Layout::DefaultFloatingLayout()
{
    TUI_Layout layout = BuiltIn(1, false, false);
    layout.m_mode = kFloating;
    layout.m_valid = true;
    return layout;
}

TUI_Layout TUI_Layout::DefaultDockingLayout()
{
    TUI_Layout layout = BuiltIn(2, true, false);
    layout.m_mode = kDocking;
    layout.m_valid = true;
    return layout;
}

TUI_Layout TUI_Layout::DefaultFullScreenFloatingLayout()
{
    TUI_Layout layout = BuiltIn(3, false, true);
    layout.m_mode = kFullScreenFloating;
    layout.m_valid = true;
    return layout;
}

TUI_Layout TUI_Layout::DefaultFullScreenDockingLayout()
{
    TUI_Layout layout = DefaultDockingLayout();
    layout.m_id = 4;
    layout.m_mode = kFullScreenDocking;
    layout.SetMainWindowState(EditingSystemLayouts() ? QByteArray() : DefaultMainWindowState());
    return layout;
}

QDataStream& operator<<(QDataStream& stream, const TUI_Layout::FloatingBarState_t& bar)
{
    stream << qint32(bar.x) << qint32(bar.y) << bar.visible << bar.name;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, TUI_Layout::FloatingBarState_t& bar)
{
    qint32 x = 0, y = 0;
    bool visible = false;
    QString name;
    stream >> x;
    if (stream.status() != QDataStream::Ok)
        return stream;
    stream >> y;
    if (stream.status() != QDataStream::Ok)
        return stream;
    stream >> visible;
    if (stream.status() != QDataStream::Ok)
        return stream;
    stream >> name;
    if (stream.status() != QDataStream::Ok)
        return stream;
    bar = TUI_Layout::FloatingBarState_t{x, y, visible, name};
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const TUI_Layout& layout)
{
    stream << quint32(TUI_Layout::kMagic) << qint32(TUI_Layout::kVersion) << qint32(layout.m_id) << layout.m_valid
           << qint32(layout.m_mode) << layout.m_name << qint32(layout.m_windows.size());
    for (const auto& record : layout.m_windows)
        stream << record;
    stream << qint32(layout.m_centralWindow) << layout.m_mainWindowState << qint32(layout.m_overwritten)
           << qint32(layout.m_palettes.size());
    for (const auto& bar : layout.m_palettes)
        stream << bar;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, TUI_Layout& layout)
{
    quint32 magic = 0;
    stream >> magic;
    if (stream.status() != QDataStream::Ok || magic != TUI_Layout::kMagic) {
        layout.m_valid = false;
        return stream;
    }
    // Read into a copy: a damaged record changes nothing but the valid flag.
    auto damaged = [&stream, &layout]() -> QDataStream& {
        if (stream.status() == QDataStream::Ok)
            stream.setStatus(QDataStream::ReadCorruptData);
        layout.m_valid = false;
        return stream;
    };
    auto bad = [&stream] { return stream.status() != QDataStream::Ok; };

    TUI_Layout read(layout);
    qint32 version = 0, id = 0, mode = 0, count = 0, central = 0, overwritten = 0;
    stream >> version;
    if (bad())
        return damaged();
    stream >> id;
    if (bad())
        return damaged();
    stream >> read.m_valid;
    if (bad())
        return damaged();
    stream >> mode;
    if (bad())
        return damaged();
    stream >> read.m_name;
    if (bad())
        return damaged();
    stream >> count;
    if (bad() || count < 0 || count > TUI_Layout::kMaxWindowRecords)
        return damaged();
    read.m_windows.clear();
    for (qint32 i = 0; i < count; ++i) {
        UI_WindowState::WindowInfo_t info;
        try {
            stream >> info;
        } catch (const DB_Exception&) {
            return damaged();
        }
        if (bad() || info.splitterSizes.size() > size_t(TUI_Layout::kMaxSplitterSizes))
            return damaged();
        read.m_windows.push_back(std::move(info));
    }
    stream >> central;
    if (bad())
        return damaged();
    stream >> read.m_mainWindowState;
    if (bad())
        return damaged();
    stream >> overwritten;
    if (bad())
        return damaged();
    stream >> count;
    if (bad() || count < 0 || count > TUI_Layout::kMaxPalettes)
        return damaged();
    read.m_palettes.clear();
    for (qint32 i = 0; i < count; ++i) {
        TUI_Layout::FloatingBarState_t bar;
        stream >> bar;
        if (bad())
            return damaged();
        read.m_palettes.push_back(std::move(bar));
    }
    read.m_id = id;
    read.m_mode = mode;
    read.m_centralWindow = central;
    read.m_overwritten = overwritten;
    layout = std::move(read);
    return stream;
}
