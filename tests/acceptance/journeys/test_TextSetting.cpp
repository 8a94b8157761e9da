// Journey: text set by the font's own metrics. "Hello" typed with the Text
// tool stands as five letters side by side: every letter's ink is apart from
// the next one's, none inside another.
#include "acceptance/journeys/AcCanvas.h"

#include <algorithm>

namespace {

class TextSetting : public ::testing::TestWithParam<AcBackend> {};

// Ink, or ink smoothed into the paper at a letter's edge (never the grey grid).
bool Inkish(QRgb c) { return qRed(c) > qGreen(c) + 40 && qRed(c) > qBlue(c) + 40; }

// The pieces of ink of the area that are at least `least` pixels large, each
// as its box, left to right: pixels of ink touching (also corner to corner)
// make one piece. Italic letters may share columns; they never touch.
QList<QRect> InkPieces(const QImage& shot, const QRect& area, int least = 8)
{
    const int w = area.width(), h = area.height();
    QVector<int> seen(w * h, 0);
    QList<QRect> pieces;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[y0 * w + x0] || !Inkish(shot.pixel(area.left() + x0, area.top() + y0)))
                continue;
            QRect box;
            int count = 0;
            QList<QPoint> todo{{x0, y0}};
            seen[y0 * w + x0] = 1;
            while (!todo.isEmpty()) {
                const QPoint p = todo.takeLast();
                ++count;
                box |= QRect(area.topLeft() + p, QSize(1, 1));
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = p.x() + dx, y = p.y() + dy;
                        if (x < 0 || y < 0 || x >= w || y >= h || seen[y * w + x] ||
                            !Inkish(shot.pixel(area.left() + x, area.top() + y)))
                            continue;
                        seen[y * w + x] = 1;
                        todo.append({x, y});
                    }
            }
            if (count >= least)
                pieces.append(box);
        }
    std::sort(pieces.begin(), pieces.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    return pieces;
}

TEST_P(TextSetting, HelloTypedWithTheTextToolStandsAsFiveSeparateLetters)
{
    AcSession s(GetParam(), AcTestName());
    AcCanvas c(s);
    ASSERT_TRUE(c.IsValid());
    const QRect view(QPoint(0, 0), c.Rect().size());
    const QPoint at(view.width() / 4, view.height() / 2);
    const QImage before = c.Look();
    c.Tool("Text Tool");
    c.Click(at);
    s.Type("Hello");
    c.LookChanged(before, "typed");
    s.Key("Escape");
    const QImage shot = c.LookChanged(before, "set");
    const QRect box = AcInkBox(shot, QRect(at.x() - 20, at.y() - 120, view.width() / 2, 240));
    ASSERT_FALSE(box.isEmpty()) << "no letters";
    const QList<QRect> pieces = InkPieces(shot, box.adjusted(-1, -1, 1, 1));
    QStringList seen;
    for (const QRect& r : pieces)
        seen << QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
    EXPECT_EQ(pieces.size(), 5) << "pieces of ink: " << seen.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, TextSetting, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
