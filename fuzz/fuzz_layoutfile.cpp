// The workspace layout file: a record count then records. What is read is
// bounded, every layout kept is valid, and writing the kept layouts and
// reading them again gives the same records.
#include "FuzzSupport.h"

#include "app/workspace/TUI_LayoutManagerInterface.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <cstdlib>
#include <list>

namespace {

// Passes the input through TUI_LayoutManagerInterface by way of one file path: load, check, save
// over the input, load again, compare. The two lists are compared through LayoutBytes, not through
// the file's bytes, so input that the reader drops does no harm. For the seeds, fileOf writes a
// count that need not match the records after it.
std::string fileOf(const std::list<TUI_Layout>& layouts, qint32 count)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << count;
    for (const TUI_Layout& layout : layouts)
        out << layout;
    return bytes.toStdString();
}

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    TUI_Layout user(5);
    user.CopyLayoutInfo(TUI_Layout::DefaultDockingLayout());
    user.SetName(UT_String("Studio"));
    // The third seed claims two billion records and holds one, so the reader meets a count that
    // its data cannot fill.
    return {fileOf({user}, 1), fileOf({user, TUI_Layout::DefaultFloatingLayout()}, 2),
            fileOf({user}, 2000000000), fileOf({}, 0)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One folder serves the whole process; opening for writing empties the file left by the
    // previous input.
    static QTemporaryDir dir;
    const QString path = dir.filePath("layouts.bin");
    {
        // The scope closes the file, so all bytes are written out before the loader opens it.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    std::list<TUI_Layout> read;
    TUI_LayoutManagerInterface::LoadPresetLayoutFromFile(UT_String(path), read);
    if (read.size() > size_t(TUI_LayoutManagerInterface::kMaxFileLayouts))
        std::abort();
    for (const TUI_Layout& layout : read)
        if (!layout.IsValid())
            std::abort();

    const QtMessageHandler previous = qInstallMessageHandler(Quiet);
    const bool written = TUI_LayoutManagerInterface::SavePresetLayoutInFile(UT_String(path), read);
    qInstallMessageHandler(previous);
    if (!written)
        std::abort();
    std::list<TUI_Layout> again;
    TUI_LayoutManagerInterface::LoadPresetLayoutFromFile(UT_String(path), again);
    // Must come before the loop, which tests only a against its end and would otherwise run b past
    // the last layout.
    if (again.size() != read.size())
        std::abort();
    for (auto a = read.begin(), b = again.begin(); a != read.end(); ++a, ++b)
        if (TUI_LayoutManagerInterface::LayoutBytes(*a) != TUI_LayoutManagerInterface::LayoutBytes(*b))
            std::abort();
    return 0;
}
