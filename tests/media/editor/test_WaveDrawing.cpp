// Waveforms drawn from the stored overview, checked segment by segment
// against columns computed here from the same overview, and on an image;
// the playback pointer's saved pixels, checked pixel for pixel.

#include "media/editor/EditDataSupport.h"

#include "core/platform/PL_DeviceContext.h"
#include "media/editor/SE_PlaybackPointerDisplay.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Draws waves and playback pointers through PL_DeviceContext and compares the outcome with
// independently computed geometry. For waves, a recording paint device collects the line segments,
// while ExpectedPath and Segments rebuild them from the same overview values; both sides pass
// through Sorted, so a segment's direction does not matter but the order of segments does. Flat
// lines, the vertical direction and the pointer are read back from image pixels. The pointer tests
// reuse one pointer object over several draws, because it carries the covered pixels from one draw
// to the next.
QLine Sorted(QLine l)
{
    const bool swap = l.p2().x() < l.p1().x() || (l.p2().x() == l.p1().x() && l.p2().y() < l.p1().y());
    return swap ? QLine(l.p2(), l.p1()) : l;
}

// A paint device that records every line drawn on it.
class LineRecorder : public QPaintDevice {
public:
    class Engine : public QPaintEngine {
    public:
        // Claiming every feature keeps QPainter from emulating parts of the drawing itself, which
        // could turn lines into other primitives.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawLines(const QLine* lines, int count) override { this->lines.insert(this->lines.end(), lines, lines + count); }
        // Lines with fractional ends are rounded to whole pixels, so both overloads fill one list
        // in drawing order.
        void drawLines(const QLineF* lines, int count) override
        {
            for (int i = 0; i < count; ++i)
                this->lines.push_back(lines[i].toLine());
        }
        Type type() const override { return QPaintEngine::User; }
        std::vector<QLine> lines;
    };

    // QPaintDevice declares this const but returns an engine that can be changed, which is why
    // m_engine is mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<QLine>& Lines() const { return m_engine.lines; }

protected:
    // The painter asks for these values when it starts. 4000 by 400 leaves ample room around the
    // 700 by 200 rectangle the wave test draws in.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return 4000;
        case PdmHeight:
            return 400;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt divides this metric by the same scale, so the answer amounts to a pixel ratio of
            // 1, in line with the case above.
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    mutable Engine m_engine;
};

// Pseudo-random overview values, a different series per channel.
SE_WaveForm Overview(size_t pairs)
{
    // The fixed seed repeats the series on each run. The expected path reads the same values, so
    // their exact numbers do not matter.
    std::mt19937 random(7);
    // Drawn as int because the standard distribution does not accept char. Halving the second
    // value below keeps it within -64 to 63, so mixed-up channels would show.
    std::uniform_int_distribution<int> value(-128, 127);
    SE_WaveForm out;
    for (size_t i = 0; i < pairs; ++i)
        out.emplace_back(static_cast<char>(value(random)), static_cast<char>(value(random) / 2));
    return out;
}

// One clip on a buffer of that duration and channel count, whole sound played.
struct OneClip {
    OneClip(float duration, int channels, const SE_WaveForm* overview)
    {
        // The cell made from this pointer leads to the buffer, and the destructor hands the cells
        // to Release. A null overview makes a clip without one.
        auto* buffer = new editfx::ClipBuffer(duration, channels, overview);
        SE_SoundBufferDesc d;
        d.m_stopFrame = 24;
        // The out time equals the duration, so the whole sound is played whatever the stop frame
        // is.
        d.m_outTime = duration;
        buffer->SetProperties(d);
        cells.emplace_back(buffer);
        data.SetPars(&cells, streamed, 12, 0);
    }
    ~OneClip() { editfx::Release(cells); }
    std::vector<AS_DopeSheetSoundCell> cells;
    bool streamed = false;
    SE_SoundLevelDlgData data;
};

// The segments the overview should give for one channel: per pixel column,
// a line to its minimum, then (more than one value) to its maximum and to
// its last value.
std::vector<QPoint> ExpectedPath(const SE_WaveForm& values, bool left, double x, double step, double scale,
                                 int centre, long right)
{
    std::vector<QPoint> points;
    std::vector<int> column;
    // Larger values give larger y, which is further down. The cast drops the fraction: 100 at
    // scale 100/256 around 50 is 89.06 and lands on row 89.
    const auto y = [&](int v) { return static_cast<int>(scale * v + centre); };
    for (const auto& pair : values) {
        // The right limit is outside the drawing, so a value starting exactly there is left out.
        if (!(x < right))
            break;
        // Whether plain char is signed depends on the platform; the cast makes negative values
        // come out alike everywhere.
        column.push_back(left ? static_cast<signed char>(pair.first) : static_cast<signed char>(pair.second));
        const int p = static_cast<int>(x);
        x += step;
        // The column stays open while the next value falls on the same pixel. At a step of 1/15
        // about 15 values gather before it closes; at a step of 1 each value closes its own.
        // Values still waiting when the loop ends give no points.
        if (static_cast<int>(x) == p)
            continue;
        points.emplace_back(p, y(*std::min_element(column.begin(), column.end())));
        // A lone value is minimum, maximum and last at once, so one point is enough.
        if (column.size() > 1) {
            points.emplace_back(p, y(*std::max_element(column.begin(), column.end())));
            points.emplace_back(p, y(column.back()));
        }
        column.clear();
    }
    return points;
}

// The path as segments from its start, each with its ends in one order
// (the painter may hand a line over reversed).
std::vector<QLine> Segments(QPoint start, const std::vector<QPoint>& path)
{
    std::vector<QLine> out;
    for (const QPoint& p : path) {
        out.push_back(Sorted(QLine(start, p)));
        // Each segment begins where the previous one ended, so a path of n points gives n
        // segments.
        start = p;
    }
    return out;
}

} // namespace

TEST(WaveDrawing, AClipWithoutOverviewIsFlatLines)
{
    // The rectangle is 100 high from row 10. One lane has its centre at 10 + 50; two lanes have
    // theirs at a quarter and three quarters of the height.
    const struct {
        int channels;
        bool split;
        std::vector<int> rows;
    } cases[] = {
        {2, false, {10 + 25, 10 + 75}},
        {1, false, {10 + 50}},
        {1, true, {10 + 25, 10 + 75}},
    };
    for (const auto& c : cases) {
        OneClip clip(2.0f, c.channels, nullptr);
        QImage image(200, 130, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PL_DeviceContext dc(&painter);
        // The colour has red in its lowest byte, so 0x000000FF is read back as qRgb(255, 0, 0). An
        // end time of -1 means up to the end of the sound.
        clip.data.DrawWave(0, dc, 100.0f, UT_Point(20, 10), UT_Size(150, 100), 0.0f, -1.0f, 0x000000FF, c.split);
        painter.end();
        std::vector<int> rows;
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(100, y) == qRgb(255, 0, 0))
                rows.push_back(y);
        EXPECT_EQ(rows, c.rows) << c.channels << " channels, split " << c.split;
        // Across the rectangle's width.
        for (int row : c.rows) {
            // The sound would be 200 pixels long, but the rectangle starts at 20 and is 150 wide,
            // so the line ends at 169.
            EXPECT_EQ(image.pixel(20, row), qRgb(255, 0, 0));
            EXPECT_EQ(image.pixel(169, row), qRgb(255, 0, 0));
            EXPECT_EQ(image.pixel(19, row), qRgb(255, 255, 255));
        }
    }
}

// Each row: pixels per second, stereo or not, the part drawn; the recorded
// lines must be the columns computed from the overview.
TEST(WaveDrawing, EachColumnSpansItsValues)
{
    const SE_WaveForm overview = Overview(3000); // 2 s
    const struct {
        const char* what;
        float pps;
        int channels;
        float from, to;
        bool split = false;
    } cases[] = {
        {"100 pixels a second, stereo", 100.0f, 2, 0.0f, -1.0f},
        {"100 pixels a second, mono", 100.0f, 1, 0.5f, 1.5f},
        {"1500 pixels a second: one segment a value", 1500.0f, 2, 0.0f, 0.4f},
        {"a right limit inside the sound", 960.0f, 1, 0.0f, -1.0f},
        {"a mono sound split in two", 100.0f, 1, 0.0f, 1.0f, true},
    };
    const UT_Point origin(5, 20);
    const UT_Size size(700, 200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OneClip clip(2.0f, c.channels, &overview);
        LineRecorder device;
        QPainter painter(&device);
        PL_DeviceContext dc(&painter);
        clip.data.DrawWave(0, dc, c.pps, origin, size, c.from, c.to, 0x00FF0000, c.split);
        painter.end();

        // Resolves the negative end to the clip's 2 seconds, so the part and the step below are
        // computed from real times.
        const float to = c.to < 0 ? 2.0f : c.to;
        // The overview holds 1500 pairs a second. Adding 0.5 before the cast rounds to the nearest
        // index, so a float slightly below a whole number does not lose a pair.
        const SE_WaveForm part(overview.begin() + static_cast<long>(c.from * 1500 + 0.5),
                               overview.begin() + static_cast<long>(to * 1500 + 0.5));
        // Pixels per value: 100 * 2 / 3000 is 1/15, 1500 * 0.4 / 600 is about 1, and 960 * 2 /
        // 3000 is 0.64.
        const double step = c.pps * (to - c.from) / static_cast<double>(part.size());
        const long right = origin.x + size.width;
        std::vector<std::vector<QPoint>> paths;
        const bool two = c.channels == 2 || c.split;
        if (two) {
            // Each lane has half the height, 100 pixels for 256 levels, which is 200 / 512. A
            // split mono sound takes this branch too, its lower lane showing the second value of
            // each pair.
            paths.push_back(ExpectedPath(part, true, origin.x, step, 200 / 512.0, 20 + 50, right));
            paths.push_back(ExpectedPath(part, false, origin.x, step, 200 / 512.0, 20 + 150, right));
        } else {
            paths.push_back(ExpectedPath(part, true, origin.x, step, 200 / 256.0, 20 + 100, right));
        }
        size_t total = 0;
        for (const auto& p : paths)
            total += p.size();
        // Stops here on a different count, since a point stands for one segment and the full
        // comparison below would be hard to read.
        ASSERT_EQ(device.Lines().size(), total);
        std::vector<QLine> expected, drawn;
        // First row for a single lane, where the 0 is never reached because there is one path;
        // second row for two.
        const int centres[2][2] = {{20 + 100, 0}, {20 + 50, 20 + 150}};
        for (size_t k = 0; k < paths.size(); ++k) {
            // Each path starts on its centre line at the left edge.
            const auto segments = Segments(QPoint(origin.x, centres[two ? 1 : 0][k]), paths[k]);
            expected.insert(expected.end(), segments.begin(), segments.end());
        }
        for (const QLine& l : device.Lines())
            drawn.push_back(Sorted(l));
        EXPECT_EQ(drawn, expected);
        if (c.pps == 1500.0f) {
            EXPECT_EQ(total, 2 * part.size()) << "one segment a value";
        } else if (c.pps == 100.0f) {
            // About 15 values a column: three segments a column.
            EXPECT_NEAR(static_cast<double>(paths[0].size()), 3.0 * part.size() / 15.0, 3.0);
        } else {
            // At 960 pixels a second the 1920 pixels of sound are cut at x = 705. About 1094 of
            // the 3000 values are reached, in columns of one or two.
            EXPECT_LE(paths[0].back().x(), right);
            EXPECT_LT(paths[0].size(), part.size());
        }
    }
}

TEST(WaveDrawing, PositiveValuesLieBelowTheCentre)
{
    // With equal values a column's minimum, maximum and last value coincide, so the wave is a
    // level line after its first segment.
    SE_WaveForm loud(1500, {static_cast<char>(100), static_cast<char>(100)});
    OneClip clip(1.0f, 1, &loud);
    QImage image(120, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PL_DeviceContext dc(&painter);
    clip.data.DrawWave(0, dc, 100.0f, UT_Point(0, 0), UT_Size(110, 100), 0.0f, -1.0f, 0, false);
    painter.end();
    int above = 0, below = 0;
    // The sound covers x 0 to 99. The scan starts at 2 to keep clear of the first segment, which
    // leaves the centre line at the left edge.
    for (int y = 0; y < 100; ++y)
        for (int x = 2; x < 98; ++x)
            if (image.pixel(x, y) == qRgb(0, 0, 0))
                (y < 50 ? above : below)++;
    EXPECT_EQ(above, 0);
    EXPECT_GT(below, 90);
    EXPECT_EQ(image.pixel(50, static_cast<int>(100 / 256.0 * 100 + 50)), qRgb(0, 0, 0));
}

namespace {

QImage Backdrop()
{
    QImage image(80, 60, QImage::Format_ARGB32_Premultiplied);
    // Red follows x and green follows y without wrapping in this size, so no two pixels are alike
    // and one put back in the wrong place is noticed.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 3, y * 4, (x * y) % 256));
    return image;
}

void Draw(QImage& image, SE_PlaybackPointerDisplay& pointer, int x, bool restore, UT_Point origin = UT_Point())
{
    // Painter and device context are new on each call, so the pixels to put back can come just
    // from the pointer object.
    QPainter painter(&image);
    PL_DeviceContext dc(&painter);
    dc.SetOrigin(origin);
    pointer.DrawPointer(dc, 5, 50, x, restore);
}

} // namespace

TEST(PlaybackPointer, MovingPutsBackThePixelsItCovered)
{
    for (bool head : {true, false}) {
        for (UT_Point origin : {UT_Point(0, 0), UT_Point(7, 3)}) {
            SCOPED_TRACE(head ? "with head" : "without head");
            const QImage before = Backdrop();
            // The reference: the pointer drawn once, at its last place.
            QImage expected = before;
            // This pointer has not drawn before, so restore finds nothing to put back and the
            // image holds one pointer on an untouched backdrop.
            SE_PlaybackPointerDisplay fresh(head);
            Draw(expected, fresh, 40, true, origin);

            QImage image = before;
            SE_PlaybackPointerDisplay pointer(head);
            Draw(image, pointer, 20, true, origin);
            // Without this, a pointer that drew nothing would also pass the comparisons of
            // restored pixels.
            EXPECT_NE(image, before);
            // With the head, x = 20 covers 17 to 23 and x = 22 covers 19 to 25. The old pixels
            // must go back before the new ones are saved, or red from the old pointer would be
            // kept as background and reappear at the next move.
            Draw(image, pointer, 22, true, origin); // overlapping the old place
            Draw(image, pointer, 40, true, origin);
            EXPECT_EQ(image, expected);
            EXPECT_EQ(pointer.GetLastPosition(), 40);

            // Without restore the old pointer stays.
            Draw(image, pointer, 60, false, origin);
            // Row 30 lies below the head, so the centre column is red with and without it.
            EXPECT_EQ(image.pixel(origin.x + 40, origin.y + 30), qRgb(255, 0, 0));
            EXPECT_EQ(image.pixel(origin.x + 60, origin.y + 30), qRgb(255, 0, 0));
        }
    }
}

TEST(PlaybackPointer, TheHeadIsAStemEndingInAPoint)
{
    const struct {
        bool head;
        int width;
    } cases[] = {{true, 7}, {false, 1}};
    for (const auto& c : cases) {
        QImage image(60, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        SE_PlaybackPointerDisplay pointer(c.head);
        // Without a head the reported width is 3, although the line drawn is 1 pixel wide.
        EXPECT_EQ(pointer.GetWidth(), c.head ? 7 : 3);
        QPainter painter(&image);
        PL_DeviceContext dc(&painter);
        pointer.DrawPointer(dc, 10, 55, 30, false);
        painter.end();
        const auto red = [&](int x, int y) { return image.pixel(x, y) == qRgb(255, 0, 0); };
        // The polygon as a path: its inside is red, just outside is not.
        QPainterPath head;
        // The stem spans x 27 to 33 from the top at 10 to row 30, then narrows to its point at
        // (30, 33).
        head.moveTo(27, 10);
        head.lineTo(27, 30);
        head.lineTo(30, 33);
        head.lineTo(33, 30);
        head.lineTo(33, 10);
        head.closeSubpath();
        int wide = 0;
        for (int x = 20; x < 40; ++x)
            wide += red(x, 15) ? 1 : 0;
        EXPECT_EQ(wide, c.width);
        EXPECT_EQ(red(28, 29), c.head);
        // Asks the path about the pixel's centre. At y = 31.5 the slanted side is at x = 28.5, so
        // 29.5 lies inside.
        EXPECT_EQ(red(29, 31), c.head && head.contains(QPointF(29.5, 31.5)));
        EXPECT_FALSE(red(27, 33));
        EXPECT_TRUE(red(30, 54));
        // The bottom, 55, is exclusive: row 54 is the last one painted.
        EXPECT_FALSE(red(30, 55));
        EXPECT_FALSE(red(31, 45));
    }
}
