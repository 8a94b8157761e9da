// The strip of library covers as pure geometry: where covers go, how a
// hovered or pressed cover is painted, and which part of a thumbnail goes
// into the book's window, the merge checked against ImageMagick.

#include "BrowserEnv.h"

#include "core/settings/RM_CoreResource.h"
#include "library/artlibrary/TB_CategoriesSelector.h"
#include "support/RunQueueClock.h"

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

using namespace lb_test;

namespace {

// Keeps the order of the layout's result, which is not the order on screen.
std::vector<int> Indices(const std::vector<TB_CoverPlace>& places)
{
    std::vector<int> out;
    for (const TB_CoverPlace& p : places)
        out.push_back(p.index);
    return out;
}

// Returns a reference into places, so the vector must outlive it. An index that is not there gives
// a shared place with index -1, which then fails the caller's comparison.
const TB_CoverPlace& PlaceOf(const std::vector<TB_CoverPlace>& places, int index)
{
    for (const TB_CoverPlace& p : places)
        if (p.index == index)
            return p;
    static const TB_CoverPlace none{-1};
    return none;
}

TEST(CoverStrip, LayoutKeepsOrderOrWrapsAroundTheSelectedCover)
{
    struct Case {
        const char* what;
        int covers;
        int selected;
        std::vector<int> order; // selected, then rightwards, then leftwards
    };
    // With eight covers and the first chosen, three go right (1, 2, 3) and the left side wraps
    // round from the end (7, 6, 5, 4). With the last chosen, the right side wraps instead: after 7
    // come 0, 1, 2. Three or six covers do not wrap; six with 4 chosen have just 5 on the right.
    const std::vector<Case> cases = {
        {"three, middle chosen", 3, 1, {1, 2, 0}},
        {"three, first chosen", 3, 0, {0, 1, 2}},
        {"six stay in order", 6, 4, {4, 5, 3, 2, 1, 0}},
        {"eight wrap: next three right, last four left", 8, 0, {0, 1, 2, 3, 7, 6, 5, 4}},
        {"eight, last chosen", 8, 7, {7, 0, 1, 2, 6, 5, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TB_CoverPlace> places = TB_LayoutCovers(std::vector<int>(size_t(c.covers), 72), c.selected,
                                                                  400, 36, 6);
        EXPECT_EQ(Indices(places), c.order);
        ASSERT_EQ(places.size(), size_t(c.covers));
        // Centred means (400 - 72) / 2 = 164.
        EXPECT_EQ(places.front().at, QPoint(164, 5)) << "the chosen cover is centred";
        EXPECT_EQ(places.front().scale, 1.0);
        // On screen, left to right, the covers follow the order shown.
        std::vector<TB_CoverPlace> sorted = places;
        // Sorted by x, so the strict comparison below fails if two covers share a left edge.
        std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.at.x() < b.at.x(); });
        for (size_t i = 1; i < sorted.size(); ++i)
            EXPECT_LT(sorted[i - 1].at.x(), sorted[i].at.x());
    }
    // Three covers: library order on screen, exact places.
    const auto three = TB_LayoutCovers({72, 72, 72}, 1, 400, 36, 6);
    // On screen the covers start at 98, 164 and 236, so the library order 0, 1, 2 holds although
    // the result lists the chosen cover 1 first.
    EXPECT_EQ(PlaceOf(three, 0).at, QPoint(164 - 66, 5));
    EXPECT_EQ(PlaceOf(three, 2).at, QPoint(164 + 72, 5));
}

TEST(CoverStrip, ScaleAndOpacityFallWithDistanceAndHoverRaisesOpacity)
{
    // Cover 2 is chosen, so 0 and 4 are two steps away and 1 is one step away. A step multiplies
    // the scale by 0.85 and the opacity by 0.55: two steps give 0.85 * 0.85 = 0.7225 and 0.55 *
    // 0.55 = 0.3025.
    const auto places = TB_LayoutCovers({72, 72, 72, 72, 72}, 2, 600, 36, 6);
    const TB_CoverPlace& two = PlaceOf(places, 4);
    EXPECT_NEAR(two.scale, 0.7225, 1e-12);
    EXPECT_NEAR(two.opacity, 0.3025, 1e-12);
    EXPECT_NEAR(PlaceOf(places, 0).scale, 0.7225, 1e-12);
    EXPECT_NEAR(PlaceOf(places, 1).opacity, 0.55, 1e-12);

    struct Case {
        bool hovered, pressed;
        double scale, opacity;
    };
    // Hovering takes 0.04 off the scale and makes the cover opaque; pressing takes off another
    // 0.04.
    for (const Case& c : {Case{false, false, 0.7225, 0.3025}, Case{true, false, 0.6825, 1.0},
                          Case{true, true, 0.6425, 1.0}}) {
        const TB_CoverPaint paint = TB_PaintCover(0.7225, 0.3025, c.hovered, c.pressed, QSize(72, 90));
        EXPECT_NEAR(paint.scale, c.scale, 1e-12);
        EXPECT_EQ(paint.opacity, c.opacity);
        // Half of the space freed by scaling goes before the cover, cut to whole pixels. At 0.7225
        // that is 72 * 0.2775 / 2 = 9.99, so 9, and 90 * 0.2775 / 2 = 12.49, so 12.
        EXPECT_EQ(paint.at, QPoint(int(72 * (1 - c.scale) * 0.5), int(90 * (1 - c.scale) * 0.5)));
    }
}

TEST(CoverStrip, ThumbnailSourceByWholeNumberQuotients)
{
    struct Case {
        const char* what;
        QSize window, thumbnail;
        QRect source;
    };
    // A column takes the full height: 44 * 60 / 53 = 49 wide, starting at (100 - 49) / 2 = 25. The
    // tall picture needs 44 * 80 / 53 = 66 columns but has 40, so the start is -13 and the source
    // reaches past both sides. A band takes the full width: 40 * 100 / 120 = 33 high, starting at
    // (60 - 33) / 2 = 13.
    const std::vector<Case> cases = {
        {"a wide picture in 44 x 53: a centred column", {44, 53}, {100, 60}, {25, 0, 49, 60}},
        {"a tall picture in 44 x 53: still a column", {44, 53}, {40, 80}, {-13, 0, 66, 80}},
        {"a wide window: a centred band", {120, 40}, {100, 60}, {0, 13, 100, 33}},
        // 100/60 and 150/100 are both 1 in whole numbers: a column, where
        // the fractional ratios (1.67 > 1.5) would give a band.
        {"equal whole quotients: a column", {100, 60}, {150, 100}, {-8, 0, 166, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TB_ThumbnailSource(c.window, c.thumbnail), c.source) << c.what;
}

// Gives an empty string on success and the error text otherwise, so that a failed ASSERT_EQ
// against "" prints the reason. No shell is involved, so parentheses and "!" need no quoting.
QString Magick(const QStringList& args)
{
    QProcess p;
    p.start("convert", args);
    if (!vztest::WaitForFinished(p, 30000) || p.exitCode() != 0)
        return QString::fromLatin1(p.readAllStandardError()) + " (convert failed)";
    return QString();
}

// Pixels differing by more than a tenth of the range.
long FuzzyDifferent(const QString& a, const QString& b)
{
    QProcess p;
    p.start("compare", {"-metric", "AE", "-fuzz", "10%", a, b, "null:"});
    if (!vztest::WaitForFinished(p, 30000))
        return -1;
    bool ok = false;
    // The compare tool writes its count to standard error. Its exit code is not checked, because
    // it is also non-zero when the images merely differ.
    const long n = QString::fromLatin1(p.readAllStandardError()).trimmed().split(' ').front().toLong(&ok);
    return ok ? n : -1;
}

TEST(CoverStrip, MergedThumbnailMatchesImageMagick)
{
    QTemporaryDir dir;
    const QString book = dir.filePath("book.png"), thumb = dir.filePath("thumb.png"), ref = dir.filePath("ref.png"),
                  mine = dir.filePath("mine.png");
    ASSERT_EQ(Magick({"-size", "72x90", "xc:#c08040", "PNG32:" + book}), "");
    // Red and blue outer 25 columns, green middle: the centred column is green.
    ASSERT_EQ(Magick({"-size", "100x60", "xc:red", "-fill", "lime", "-draw", "rectangle 25,0 74,59", "-fill", "blue",
                      "-draw", "rectangle 75,0 99,59", "PNG32:" + thumb}),
              "");
    // The reference repeats the first case of the source table: columns 25 to 73 are cut out,
    // stretched to 44 x 53 ("!" ignores the proportions) and placed at 16,22. The outline ends at
    // 16 + 44 = 60 and 22 + 53 = 75.
    ASSERT_EQ(Magick({book, "(", thumb, "-crop", "49x60+25+0", "+repage", "-resize", "44x53!", ")", "-geometry",
                      "+16+22", "-composite", "-fill", "none", "-stroke", "black", "+antialias", "-draw",
                      "rectangle 16,22 60,75", "PNG32:" + ref}),
              "");
    const QPixmap merged = TB_MergeThumbnail(QPixmap(book), QPixmap(thumb), QRect(16, 22, 44, 53));
    ASSERT_EQ(merged.size(), QSize(72, 90));
    ASSERT_TRUE(merged.toImage().convertToFormat(QImage::Format_ARGB32).save(mine));
    const long different = FuzzyDifferent(mine, ref);
    // Must come before the upper limit, since the -1 of a failed comparison would pass it.
    ASSERT_GE(different, 0);
    EXPECT_LE(different, 120) << "of " << 72 * 90;
    // The whole band instead would bring red and blue in.
    const QImage image = merged.toImage();
    // Squeezing all 100 columns into 44 would put source column 9 (red) at x = 20 and column 91
    // (blue) at x = 56. Qt::green is the full green that ImageMagick calls lime.
    EXPECT_EQ(image.pixelColor(20, 48), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(56, 48), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(16, 40), QColor(Qt::black)) << "the window's outline";
    EXPECT_EQ(image.pixelColor(5, 5), QColor(0xc0, 0x80, 0x40)) << "the book around it";
}

} // namespace
