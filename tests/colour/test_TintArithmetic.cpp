// What a tint does to each colour marker, as the palette panel applies the
// dialog's values to the dialog's copy: offsets in RGB and HSV and blends,
// against Python's colorsys and plain arithmetic with the same truncations
// (channels truncated and clamped, hue truncated to whole degrees and taken
// modulo 361, saturation and value clamped to 0 to 1).
#include "TintTestSupport.h"
#include "support/RunQueueClock.h"

#include <QProcess>
#include <QStringList>

using namespace colourtest;

namespace {

// What a, b and c mean depends on the mode, so a row can only be read together with its second
// field.
struct Case {
    const char* name;
    int mode; // 0 offset RGB, 1 offset HSV, 2 blend
    CM_Rgba colour;
    int a, b, c, alpha; // offsets (hue degrees, saturation and value percent) or the blend colour
    int blending;       // percent
};

// Offsets are scaled by the blending first and truncated afterwards: in "rgb half" red is 100 + 21
// * 0.5 = 110.5, so 110. In "hsv negative hue" 120 - 200 gives -80, which becomes 280, and in "hsv
// past 360" 240 + 250 = 490 becomes 129 after the modulo by 361. A blend truncates its two parts
// before adding them: blue in "blend 50 odd" is 0 + 127 = 127, although the plain mean is 128.
const std::vector<Case> kCases = {
    {"rgb full", 0, CM_Rgba(100, 150, 200, 255), 20, -30, 40, -55, 100},
    {"rgb half", 0, CM_Rgba(100, 150, 200, 200), 21, -31, 41, -55, 50},
    {"rgb clamps", 0, CM_Rgba(250, 5, 128, 10), 255, -255, 0, -255, 100},
    {"rgb blending 0", 0, CM_Rgba(1, 2, 3, 4), 255, 255, 255, 255, 0},
    {"rgb a third", 0, CM_Rgba(10, 20, 30, 40), 100, 100, -100, 50, 33},
    {"hsv hue", 1, CM_Rgba(200, 40, 40, 255), 90, 0, 0, 0, 100},
    {"hsv negative hue", 1, CM_Rgba(40, 200, 40, 255), -200, 0, 0, -20, 100},
    {"hsv past 360", 1, CM_Rgba(40, 40, 200, 255), 250, 0, 0, 0, 100},
    {"hsv saturation and value", 1, CM_Rgba(120, 80, 40, 255), 0, 30, -20, 0, 100},
    {"hsv clamps", 1, CM_Rgba(120, 80, 40, 255), 10, -100, 100, 0, 70},
    {"hsv blending 0", 1, CM_Rgba(120, 80, 40, 255), 180, 50, 50, 100, 0},
    {"blend 0", 2, CM_Rgba(100, 150, 200, 80), 255, 0, 0, 255, 0},
    {"blend 100", 2, CM_Rgba(100, 150, 200, 80), 255, 10, 20, 30, 100},
    {"blend 37", 2, CM_Rgba(100, 150, 201, 80), 255, 11, 23, 255, 37},
    {"blend 50 odd", 2, CM_Rgba(1, 3, 255, 255), 0, 255, 1, 0, 50},
};

// The reference arithmetic, in Python with colorsys: one line per case in,
// "r g b a" out.
const char* kReference = R"PY(
import colorsys, math, sys
def clamp(x):
    x = int(x)  # truncated toward zero
    return max(0, min(255, x))
for line in sys.stdin:
    mode, r, g, b, al, a, bb, c, alpha, blending = [int(v) for v in line.split()]
    k = blending / 100.0
    if mode == 0:
        out = [clamp(r + a * k), clamp(g + bb * k), clamp(b + c * k), clamp(al + alpha * k)]
    elif mode == 1:
        h, s, v = colorsys.rgb_to_hsv(r / 255.0, g / 255.0, b / 255.0)
        hue = int(h * 360.0 + a * k)
        hue = int(math.fmod(hue, 361))
        if hue < 0:
            hue += 360
        s = min(1.0, max(0.0, s + bb / 100.0 * k))
        v = min(1.0, max(0.0, v + c / 100.0 * k))
        rr, gg, b2 = colorsys.hsv_to_rgb(hue / 360.0, s, v)
        out = [int(x * 255.99609375) for x in (rr, gg, b2)] + [clamp(al + alpha * k)]
    else:
        p = blending
        def mix(t, s):
            return min(255, int(t * p / 100.0) + int(s * (100 - p) / 100.0))
        out = [mix(a, r), mix(bb, g), mix(c, b), mix(alpha, al)]
    print(*out)
)PY";

// One Python process handles the whole table. It prints one line per case in the order given, so
// results and cases are matched by index alone.
std::vector<CM_Rgba> Reference()
{
    QString input;
    for (const Case& c : kCases)
        input += QString("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10\n")
                     .arg(c.mode)
                     .arg(c.colour.r)
                     .arg(c.colour.g)
                     .arg(c.colour.b)
                     .arg(c.colour.a)
                     .arg(c.a)
                     .arg(c.b)
                     .arg(c.c)
                     .arg(c.alpha)
                     .arg(c.blending);
    QProcess python;
    // The script is passed as an argument, which leaves standard input free for the cases.
    python.start("python3", {"-c", kReference});
    EXPECT_TRUE(python.waitForStarted());
    python.write(input.toUtf8());
    // The script reads until its input ends. If the channel stayed open it would never finish, and
    // the wait below would run to its limit.
    python.closeWriteChannel();
    EXPECT_TRUE(vztest::WaitForFinished(python, 20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    std::vector<CM_Rgba> out;
    // The output ends with a line break, and the empty part after it has to be dropped because it
    // has no four numbers to read.
    for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList v = line.split(' ');
        out.emplace_back(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
    }
    return out;
}

} // namespace

TEST(TintArithmetic, EachMarkerAgainstColorsysAndThePlainTruncations)
{
    const std::vector<CM_Rgba> expected = Reference();
    // If Python failed or printed too few lines, the test stops here and doesn't index past the
    // end of the results.
    ASSERT_EQ(expected.size(), kCases.size());
    PaletteFixture f;
    for (size_t i = 0; i < kCases.size(); ++i) {
        const Case& c = kCases[i];
        SCOPED_TRACE(c.name);
        CM_Palette* live = f.MakePalette(c.name, {c.colour});
        // The copy is taken before the tint, so it holds the starting colours. The tint is given
        // the copy, and its result is read back from the live palette.
        const std::unique_ptr<CM_Palette> copy = PaletteFixture::CopyOf(*live);
        if (c.mode == 2) {
            // The blend takes its strength as a whole percentage, while the offset record below
            // takes a fraction, 0.37 rather than 37.
            live->Tint(*copy, CM_TintBlendFunc(CM_Rgba(c.a, c.b, c.c, c.alpha), c.blending, true));
        } else {
            // The record the dialog builds from its sliders.
            CM_TintOffsetParam p;
            p.m_alphaOffset = c.alpha;
            p.m_blending = static_cast<float>(c.blending / 100.0);
            p.m_mode = c.mode;
            if (c.mode == 0) {
                p.m_offsets.rgb[0] = c.a, p.m_offsets.rgb[1] = c.b, p.m_offsets.rgb[2] = c.c;
            } else {
                // Hue stays in degrees, but saturation and value go from percent to fractions, so
                // 30 becomes 0.3.
                p.m_offsets.hsv[0] = static_cast<float>(c.a);
                p.m_offsets.hsv[1] = static_cast<float>(c.b / 100.0);
                p.m_offsets.hsv[2] = static_cast<float>(c.c / 100.0);
            }
            live->Tint(*copy, CM_TintOffsetFunc(p, true));
        }
        const CM_Rgba got = PaletteFixture::Value(live, 0);
        // The HSV conversion back to bytes runs in single precision.
        const int slack = c.mode == 1 ? 1 : 0;
        EXPECT_LE(std::abs(got.r - expected[i].r), slack) << Show(got) << " vs " << Show(expected[i]);
        EXPECT_LE(std::abs(got.g - expected[i].g), slack) << Show(got) << " vs " << Show(expected[i]);
        EXPECT_LE(std::abs(got.b - expected[i].b), slack) << Show(got) << " vs " << Show(expected[i]);
        // Alpha gets no slack even in the HSV cases, since it is offset directly and takes no part
        // in the conversion.
        EXPECT_EQ(got.a, expected[i].a) << Show(got) << " vs " << Show(expected[i]);
        // This is stricter than the slack above: at 0 percent even an HSV offset must return the
        // exact starting colour, with no rounding from the conversion.
        if (c.blending == 0 && c.mode != 2)
            EXPECT_EQ(got, c.colour) << "blending 0 changes nothing";
        if (c.blending == 100 && c.mode == 2)
            EXPECT_EQ(got, CM_Rgba(c.a, c.b, c.c, c.alpha)) << "blending 100 gives the blend colour";
    }
}
