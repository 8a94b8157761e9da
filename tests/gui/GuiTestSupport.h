#pragma once
// Helpers shared by the GUI tests: a temporary resource folder, image
// comparison and a few colour checks.

#include "core/platform/PL_Bundle.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Points the resource folder at a new temporary folder for its lifetime.
class TempResources {
public:
    TempResources() { PL_Bundle::SetResourceFolder(m_dir.path()); }
    ~TempResources() { PL_Bundle::SetResourceFolder(""); }
    TempResources(const TempResources&) = delete;
    TempResources& operator=(const TempResources&) = delete;

    QString Path(const QString& rel) const { return QString::fromStdString(m_dir.path()) + "/" + rel; }

    // A solid image of the colour, written as PNG.
    void PutImage(const QString& rel, QColor colour, QSize size = QSize(8, 8)) const
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        PutImage(rel, image);
    }
    void PutImage(const QString& rel, const QImage& image) const
    {
        const QString path = Path(rel);
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
    }

private:
    TestTempDir m_dir;
};

// The first differing pixel as text, or empty when the images are equal.
inline std::string ImageDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size())
        return "size " + std::to_string(x.width()) + "x" + std::to_string(x.height()) + " vs " +
               std::to_string(y.width()) + "x" + std::to_string(y.height());
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i)
            if (x.pixel(i, j) != y.pixel(i, j)) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "pixel (%d, %d): %08x vs %08x", i, j, x.pixel(i, j), y.pixel(i, j));
                return buf;
            }
    return {};
}

// Whether every pixel of the rectangle has the colour.
inline bool AllPixels(const QImage& image, const QRect& r, QColor colour)
{
    if (r.isEmpty() || !image.rect().contains(r))
        return false;
    for (int j = r.top(); j <= r.bottom(); ++j)
        for (int i = r.left(); i <= r.right(); ++i)
            if (QColor(image.pixel(i, j)).rgb() != colour.rgb())
                return false;
    return true;
}
