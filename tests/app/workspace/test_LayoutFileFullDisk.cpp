// The layout file written into a full disk (a file-size limit): the save
// fails and the file that was there stays whole, with no temporary file
// beside it.
#include "app/workspace/TUI_LayoutManagerInterface.h"

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(LayoutFileFullDisk, ASaveCutShortKeepsTheEarlierFile)
{
    std::list<TUI_Layout> layouts;
    for (int id = 1; id <= 3; ++id) {
        TUI_Layout layout(id);
        layout.CopyLayoutInfo(TUI_Layout::DefaultDockingLayout());
        layout.SetName(UT_String(("Layout " + std::to_string(id)).c_str()));
        layouts.push_back(layout);
    }
    TestTempDir dir;
    const QString path = QString::fromStdString(dir.file("layouts.bin"));
    ASSERT_TRUE(TUI_LayoutManagerInterface::SavePresetLayoutInFile(UT_String(path), {layouts.front()}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    ASSERT_FALSE(before.isEmpty());
    {
        // Room for the earlier file, not for the three layouts.
        FileSizeLimit limited(rlim_t(before.size()));
        ASSERT_TRUE(limited.IsSet());
        EXPECT_FALSE(TUI_LayoutManagerInterface::SavePresetLayoutInFile(UT_String(path), layouts));
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the file that was there";
    file.close();
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden),
              QStringList{"layouts.bin"});
    EXPECT_TRUE(TUI_LayoutManagerInterface::SavePresetLayoutInFile(UT_String(path), layouts));
}
