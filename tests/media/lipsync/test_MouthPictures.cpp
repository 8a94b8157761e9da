// The mouth pictures the sound editor and the mapping dialog show: one drawing
// per mouth of the chart at 40 and 20 pixels, in the light skin and the dark
// one. Measured on the pictures themselves: how much dark opening and how
// much white tooth each shows, and how wide the lips are.
#include <gtest/gtest.h>

#include <QImage>

#include <map>
#include <string>

namespace {

const std::string kLight = std::string(VZ_SOURCE_ROOT) + "/resources/icons/LipSyncLib/";
const std::string kDark = std::string(VZ_SOURCE_ROOT) + "/resources/Styles/Dark_mac/icons/LipSyncLib/";
const char kMouths[] = "ABCDEFGX";

QImage Picture(const std::string& folder, char mouth, const char* size)
{
    return QImage(QString::fromStdString(folder + "Mouth" + mouth + "_" + size + ".png"))
        .convertToFormat(QImage::Format_ARGB32);
}

struct Measure {
    int opening = 0;  // dark pixels (in the dark skin only the opening is dark)
    int teeth = 0;    // white pixels
    int width = 0;    // columns holding anything opaque
};

Measure MeasureOf(const QImage& image)
{
    Measure m;
    for (int x = 0; x < image.width(); ++x) {
        bool column = false;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) < 128)
                continue;
            column = true;
            if (qRed(p) < 70 && qGreen(p) < 40 && qBlue(p) < 40)
                ++m.opening;
            if (qRed(p) > 225 && qGreen(p) > 225 && qBlue(p) > 225)
                ++m.teeth;
        }
        m.width += column;
    }
    return m;
}

TEST(MouthPictures, EveryMouthIsDrawnAtBothSizesInBothSkins)
{
    for (const std::string& folder : {kLight, kDark}) {
        for (const char* size : {"big", "small"}) {
            const int side = std::string(size) == "big" ? 40 : 20;
            std::map<std::string, char> seen;
            for (const char* m = kMouths; *m; ++m) {
                SCOPED_TRACE(folder + *m + size);
                const QImage image = Picture(folder, *m, size);
                ASSERT_FALSE(image.isNull());
                EXPECT_EQ(image.width(), side);
                EXPECT_EQ(image.height(), side);
                const std::string bytes(reinterpret_cast<const char*>(image.constBits()), size_t(image.sizeInBytes()));
                EXPECT_TRUE(seen.emplace(bytes, *m).second) << "the same picture as another mouth";
            }
        }
    }
}

// The drawings follow the chart: lips together for A (closed) and X (rest);
// the opening grows from B (slightly open) to C (open) to D (wide); E
// (rounded) opens more than F (puckered), whose lips are drawn together
// narrower than closed ones; teeth show in B and in G (teeth on the lip), none
// in F.
TEST(MouthPictures, TheShapesFollowTheChart)
{
    std::map<char, Measure> m;
    for (const char* c = kMouths; *c; ++c)
        m[*c] = MeasureOf(Picture(kDark, *c, "big"));
    EXPECT_LE(m['A'].opening, 2);
    EXPECT_LE(m['X'].opening, 2);
    EXPECT_GT(m['B'].opening + m['B'].teeth, 20);
    EXPECT_LT(m['B'].opening, m['C'].opening);
    EXPECT_LT(m['C'].opening, m['D'].opening);
    EXPECT_GT(m['F'].opening, 5);
    EXPECT_LT(m['F'].opening, m['E'].opening);
    EXPECT_LT(m['F'].width, m['A'].width * 2 / 3);
    EXPECT_GT(m['B'].teeth, 20);
    EXPECT_GT(m['G'].teeth, 20);
    EXPECT_EQ(m['F'].teeth, 0);
}

// Both skins draw the same shapes: the same opaque outline, in other colours.
TEST(MouthPictures, BothSkinsDrawTheSameShapes)
{
    for (const char* c = kMouths; *c; ++c) {
        for (const char* size : {"big", "small"}) {
            SCOPED_TRACE(std::string(1, *c) + size);
            const QImage light = Picture(kLight, *c, size), dark = Picture(kDark, *c, size);
            ASSERT_EQ(light.size(), dark.size());
            int differ = 0;
            for (int y = 0; y < light.height(); ++y)
                for (int x = 0; x < light.width(); ++x)
                    differ += std::abs(qAlpha(light.pixel(x, y)) - qAlpha(dark.pixel(x, y))) > 8;
            EXPECT_EQ(differ, 0);
        }
    }
}

} // namespace
