// The workspace layout file read, written and read again gives the same
// records, byte for byte, and writing it changes none of the layouts it
// wrote: also a layout whose name is stored as a null string, which the
// file's format keeps apart from an empty one.

#include "app/workspace/TUI_LayoutManagerInterface.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QIODevice>

#include <list>
#include <string>
#include <vector>

namespace {

// The default docking layout's record with its name field (after the magic,
// version, id, valid flag and mode) replaced by the given string field.
QByteArray WithName(int id, const QByteArray& nameField)
{
    TUI_Layout layout(id);
    layout.CopyLayoutInfo(TUI_Layout::DefaultDockingLayout());
    layout.SetName(UT_String("x"));
    QByteArray bytes = TUI_LayoutManagerInterface::LayoutBytes(layout);
    const qsizetype name = 4 + 4 + 4 + 1 + 4;
    const QByteArray x = QByteArray::fromHex("000000020078"); // length 2, "x" in UTF-16
    if (bytes.mid(name, x.size()) != x)
        return {};
    return bytes.left(name) + nameField + bytes.mid(name + x.size());
}

QByteArray FileOf(const std::vector<QByteArray>& records)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint32(records.size());
    }
    for (const QByteArray& r : records)
        bytes += r;
    return bytes;
}

QByteArray ReadAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each record in hexadecimal, for readable failures.
std::vector<std::string> Hex(const std::vector<QByteArray>& records)
{
    std::vector<std::string> out;
    for (const QByteArray& r : records)
        out.push_back(r.toHex().toStdString());
    return out;
}

std::vector<std::string> Records(const std::list<TUI_Layout>& layouts)
{
    std::vector<QByteArray> out;
    for (const TUI_Layout& layout : layouts)
        out.push_back(TUI_LayoutManagerInterface::LayoutBytes(layout));
    return Hex(out);
}

} // namespace

TEST(LayoutFileRoundTrip, ReadWrittenAndReadAgainGivesTheSameRecords)
{
    const QByteArray null = QByteArray::fromHex("ffffffff");
    const QByteArray empty = QByteArray::fromHex("00000000");
    const QByteArray studio = QByteArray::fromHex("0000000c00530074007500640069006f"); // "Studio"
    const struct {
        const char* what;
        std::vector<QByteArray> records;
    } cases[] = {
        {"a named layout", {WithName(5, studio)}},
        {"a null name", {WithName(5, null)}},
        {"an empty name", {WithName(5, empty)}},
        {"null, empty and named in one file", {WithName(5, null), WithName(6, empty), WithName(7, studio)}},
    };
    TestTempDir dir;
    const std::string path = dir.file("vzs_mac_layouts.bin");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QByteArray& r : c.records)
            ASSERT_FALSE(r.isEmpty());
        const QByteArray original = FileOf(c.records);
        {
            QFile file(QString::fromStdString(path));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(original), original.size());
        }
        std::list<TUI_Layout> read;
        TUI_LayoutManagerInterface::LoadPresetLayoutFromFile(UT_String(path.c_str()), read);
        ASSERT_EQ(read.size(), c.records.size());
        EXPECT_EQ(Records(read), Hex(c.records));

        ASSERT_TRUE(TUI_LayoutManagerInterface::SavePresetLayoutInFile(UT_String(path.c_str()), read));
        EXPECT_EQ(ReadAll(path).toHex().toStdString(), original.toHex().toStdString())
            << "the writer wrote other records than it read";
        // Writing (and its debug text) changed none of the layouts written.
        EXPECT_EQ(Records(read), Hex(c.records));

        std::list<TUI_Layout> again;
        TUI_LayoutManagerInterface::LoadPresetLayoutFromFile(UT_String(path.c_str()), again);
        EXPECT_EQ(Records(again), Records(read));
        ASSERT_EQ(again.size(), read.size());
        for (auto a = read.begin(), b = again.begin(); a != read.end(); ++a, ++b)
            EXPECT_TRUE(*a == *b);
    }
}
