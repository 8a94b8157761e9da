// Project package descriptors: validity by extension and file, added files
// found in the unpacked package, the preview's error picture and template.
#include "app/document/TUI_PrjFile.h"

#include "app/shell/AppTestSupport.h"
#include "support/TempDir.h"
#include "support/RunQueueClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(ProjectPackage, AProjectFileIsValidOnlyWhenItExistsAsAFile)
{
    TestTempDir tmp;
    const QString root = QString::fromStdString(tmp.path());
    Write(root + "/scene.vzp", "x");
    Write(root + "/notes.txt", "x");
    Write(root + "/upper.VZP", "x");
    ASSERT_TRUE(QDir().mkpath(root + "/folder.vzp"));
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"/scene.vzp", true}, {"/missing.vzp", false}, {"/notes.txt", false},
        {"/upper.VZP", false}, {"/folder.vzp", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TUI_PrjFile(UT_String(root + c.name)).IsValid(), c.valid) << c.name;
    EXPECT_FALSE(TUI_PrjFile().IsValid());
}

TEST(ProjectPackage, APreviewWithoutAddedFilesShowsTheErrorPictureAndIsNotValid)
{
    TestTempDir tmp;
    const QString package = QString::fromStdString(tmp.file("scene.vzp"));
    Write(package, "x");
    const TUI_PreviewPrjFile preview{UT_String(package)};
    ASSERT_TRUE(preview.TUI_PrjFile::IsValid());
    const QString thumbnail = preview.thumbnailFilePath().ToQString();
    EXPECT_TRUE(thumbnail.endsWith("icons/TemplateBrowserLib/large_error.png")) << thumbnail.toStdString();
    const QImage picture(thumbnail);
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(preview.templateFilePath().empty());
    EXPECT_FALSE(preview.IsValid());
    UT_String untouched("kept");
    EXPECT_FALSE(preview.GetFile(UT_String("colors"), untouched));
    EXPECT_EQ(untouched.ToQString(), "kept");
}

TEST(ProjectPackage, AddedFilesAreFoundInTheUnpackedPackage)
{
    TestTempDir tmp;
    const QString root = QString::fromStdString(tmp.path());
    Write(root + "/src/AddedFiles/thumb.png", "png");
    Write(root + "/src/AddedFiles/walk.vzt", "template");
    QProcess zip;
    zip.setWorkingDirectory(root + "/src");
    zip.start("zip", {"-q", "-r", root + "/walk.vzp", "AddedFiles"});
    ASSERT_TRUE(vztest::WaitForFinished(zip, 30000));
    ASSERT_EQ(zip.exitCode(), 0);

    TUI_PreviewPrjFile preview{UT_String(root + "/walk.vzp")};
    preview.AddFile(TUI_PreviewPrjFile::_kthumbnailId, UT_String("thumb.png"));
    preview.AddFile(TUI_PreviewPrjFile::_ktemplateId, UT_String("walk.vzt"));
    const TUI_PreviewPrjFile copy = preview;  // a value: the copy knows the same files

    const QString added = copy.addedFilesFolder().ToQString();
    ASSERT_FALSE(added.isEmpty());
    EXPECT_TRUE(added.endsWith("/AddedFiles/"));
    EXPECT_EQ(added, copy.workingFolder().ToQString() + "AddedFiles/");
    EXPECT_EQ(copy.thumbnailFilePath().ToQString(), added + "thumb.png");
    QFile thumb(copy.thumbnailFilePath().ToQString());
    ASSERT_TRUE(thumb.open(QIODevice::ReadOnly));
    EXPECT_EQ(thumb.readAll(), "png");
    EXPECT_EQ(copy.templateFilePath().ToQString(), added + "walk.vzt");
    EXPECT_TRUE(copy.IsValid());
}

TEST(ProjectPackage, APackageWithoutAddedFilesGetsTheFolderMade)
{
    TestTempDir tmp;
    const QString root = QString::fromStdString(tmp.path());
    Write(root + "/src/readme.txt", "r");
    QProcess zip;
    zip.setWorkingDirectory(root + "/src");
    zip.start("zip", {"-q", root + "/plain.vzp", "readme.txt"});
    ASSERT_TRUE(vztest::WaitForFinished(zip, 30000));
    ASSERT_EQ(zip.exitCode(), 0);
    TUI_PrjFile package{UT_String(root + "/plain.vzp")};
    package.AddFile(UT_String("colors"), UT_String("colors.xml"));
    const QString added = package.addedFilesFolder().ToQString();
    ASSERT_FALSE(added.isEmpty());
    EXPECT_TRUE(QFileInfo(added).isDir());
    UT_String path;
    ASSERT_TRUE(package.GetFile(UT_String("colors"), path));
    EXPECT_EQ(path.ToQString(), added + "colors.xml");
}

} // namespace
