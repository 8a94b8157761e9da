// Workspace layout records (preferences and the layout file): read, then
// used (every window record asked for, edited, written and read back).
#include "FuzzSupport.h"

#include "app/workspace/TUI_Layout.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include <cstdlib>

namespace {

std::string recordOf(const TUI_Layout& layout)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << layout;
    }
    return bytes.toStdString();
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    return {recordOf(TUI_Layout::DefaultDockingLayout()), recordOf(TUI_Layout::DefaultFloatingLayout()),
            recordOf(TUI_Layout::DefaultFullScreenDockingLayout()),
            recordOf(TUI_Layout::DefaultFullScreenFloatingLayout())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QDataStream in(bytes);
    TUI_Layout layout;
    in >> layout;
    if (in.status() != QDataStream::Ok || !layout.IsValid())
        return 0;

    for (int id = -1; id <= 16; ++id) {
        UI_WindowState::WindowInfo_t info;
        if (layout.GetWindowInfo(id, info))
            layout.SetWindowInfo(info);
    }
    layout.SetFloatingBarState(UT_String("palette"), 10, 20, true);
    int x = 0, y = 0;
    bool visible = false;
    layout.GetFloatingBarState(UT_String("palette"), x, y, visible);
    if (x != 10 || y != 20 || !visible)
        std::abort();

    // What was accepted writes and reads back to the same record, while the
    // edits above kept it within what a reader accepts.
    if (layout.WindowInfos().size() > size_t(TUI_Layout::kMaxWindowRecords) ||
        layout.FloatingBars().size() > size_t(TUI_Layout::kMaxPalettes))
        return 0;
    const std::string written = recordOf(layout);
    QDataStream again(QByteArray::fromStdString(written));
    TUI_Layout copy;
    again >> copy;
    if (again.status() != QDataStream::Ok || !copy.IsValid() || recordOf(copy) != written)
        std::abort();
    return 0;
}
