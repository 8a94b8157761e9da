// A texture's image file written into a full disk (a file-size limit): the
// save fails and the image that was there stays whole, with no temporary
// file beside it.
#include "document/colour/CM_Texture.h"

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <random>

TEST(TextureFullDisk, ASaveCutShortKeepsTheEarlierImage)
{
    // Noise: a PNG of some kilobytes, less than the buffer it is written from.
    QImage image(40, 40, QImage::Format_ARGB32);
    std::mt19937 random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(int(random() % 256), int(random() % 256), int(random() % 256), 255));
    CM_TextureImage texture;
    texture.Assign(image);
    TestTempDir dir;
    const QString path = QString::fromStdString(dir.file("paper.png"));
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the earlier image");
    }
    {
        FileSizeLimit limited(1024);
        ASSERT_TRUE(limited.IsSet());
        EXPECT_FALSE(texture.Save(PL_FileSpec(UT_String(path))));
    }
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the earlier image"));
    kept.close();
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden), QStringList{"paper.png"});
    ASSERT_TRUE(texture.Save(PL_FileSpec(UT_String(path))));
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_ARGB32), image);
}
