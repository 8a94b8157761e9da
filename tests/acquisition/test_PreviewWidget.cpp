// The capture preview: its settings, the frame it gives for import, the
// suspended effect (off screen); and in a real window under Xvfb, what it
// shows (screenshots beside a QPainter reference of the filtered frame), the
// frames it drops while a capture runs or a menu is open, and what it tells
// the capture window on each rebuild.
#include "acquisition/IA_PreviewWidget.h"
#include "bitmap/IMA_Filters.h"
#include "support/WaitFor.h"
#include "support/RunQueueClock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// ImageMagick draws the frames.
QImage Magick(const QStringList& args)
{
    // The PNG comes back through the process's standard output ("png:-") and is decoded in memory,
    // so no temporary file is involved. The checks are EXPECT because gtest's ASSERT macros need a
    // function returning void; on failure the caller gets whatever was decoded, possibly a null
    // image.
    QProcess p;
    p.start(QStandardPaths::findExecutable("convert"), args + QStringList{"png:-"});
    // Wait for the process to end before reading, or the output could be a truncated PNG.
    EXPECT_TRUE(vztest::WaitForFinished(p, 20000));
    QImage image = QImage::fromData(p.readAllStandardOutput(), "PNG");
    EXPECT_FALSE(image.isNull()) << "convert " << args.join(' ').toStdString();
    // A PNG with few colours may decode as an indexed or an RGB image depending on its content.
    // One fixed format lets the tests compare and filter frames without caring which.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A red disc and a blue block on a green screen, drawn at any size.
QImage GreenScreen(int w, int h)
{
    // Turns fractions of the size into whole pixels, truncating. At 640 x 480 the circle gets
    // centre 320,240 and edge point 320,96, a radius of 144; the block runs from 38,38 to 192,158.
    auto at = [&](double fx, double fy) { return QStringLiteral("%1,%2").arg(int(fx * w)).arg(int(fy * h)); };
    return Magick({"-size", QStringLiteral("%1x%2").arg(w).arg(h), "xc:#00ff00", "-fill", "#c03020", "-draw",
                   "circle " + at(0.5, 0.5) + " " + at(0.5, 0.2), "-fill", "#2040c0", "-draw",
                   "rectangle " + at(0.06, 0.08) + " " + at(0.3, 0.33)});
}

// A light-table drawing: a blue band along the top, a red one along the
// bottom, a black frame, on white.
QImage Reference(int w, int h)
{
    return Magick({"-size", QStringLiteral("%1x%2").arg(w).arg(h), "xc:white", "-fill", "#2030ff", "-draw",
                   QStringLiteral("rectangle 0,0 %1,%2").arg(w - 1).arg(h / 8), "-fill", "#ff2010", "-draw",
                   QStringLiteral("rectangle 0,%1 %2,%3").arg(h - 1 - h / 8).arg(w - 1).arg(h - 1), "-fill", "none",
                   "-stroke", "black", "-strokewidth", "6", "-draw",
                   QStringLiteral("rectangle 3,3 %1,%2").arg(w - 4).arg(h - 4)});
}

// Calls the filter directly with the settings UseKeying() gives the widget. The thresholds 5 and
// 20 are the widget's default minimum and maximum, so the comparison holds while a test leaves
// those two alone.
QImage Keyed(const QImage& frame, IMA_Filters::t_EffectFilter effect, double intensity, bool hideBackground,
             const QImage& background)
{
    QImage out;
    IMA_Filters::filterKeying(IMA_Filters::eChromaRGB, QColor(0, 255, 0), 5, 20, effect, intensity, false,
                              hideBackground, frame, out, background, false, nullptr);
    return out;
}

// The widget's picture as a reference: the filtered picture at its place on white.
QImage OnWhite(QSize widget, const QImage& picture, QPoint at)
{
    // The target is opaque, so transparent pixels of the picture come out white, as they should on
    // the widget's own white ground.
    QImage image(widget, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(at, picture);
    return image;
}

// Largest difference of a single colour channel over all pixels, 0 to 255; alpha is not compared.
int MaxDiff(const QImage& a, const QImage& b)
{
    // 256 is above what two channels can differ by, so a wrong size fails whatever tolerance the
    // caller uses.
    if (a.size() != b.size())
        return 256;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// The same pixels, alpha included, once both are plain ARGB32.
bool SameImage(const QImage& a, const QImage& b)
{
    return a.size() == b.size() && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// ---------------------------------------------------------------- off screen

TEST(PreviewWidget, StartsWithTheDefaultsAndRestoresThem)
{
    IA_PreviewWidget w;
    EXPECT_EQ(w.sizeHint(), QSize(480, 360));
    EXPECT_EQ(w.referenceImage().size(), QSize(256, 256));
    EXPECT_EQ(w.referenceImage(), IMA_Filters::CreateDamier(256, 256));
    EXPECT_EQ(w.checkerboard(), IMA_Filters::CreateDamier(256, 256));
    EXPECT_TRUE(w.frame().isNull());
    EXPECT_TRUE(w.message().isEmpty());
    // Run on the fresh widget and again after restoreDefaultValues(), so both states are held to
    // the same list.
    auto expectDefaults = [&] {
        EXPECT_EQ(w.effectFilter(), IMA_Filters::eNoEffect);
        EXPECT_FALSE(w.effectFilterSuspended());
        EXPECT_EQ(w.effectFilterIntensity(), 1.0);
        EXPECT_EQ(w.colorSpace(), IMA_Filters::eNone);
        EXPECT_EQ(w.displayMode(), IA_PreviewWidget::eDisplayColorAdjust);
        EXPECT_EQ(w.chromaKeyColor(), QColor(Qt::white));
        EXPECT_TRUE(w.backgroundHidden());
        EXPECT_FALSE(w.showOnionSkin());
        EXPECT_EQ(w.onionSkinAspectRatio(), IA_PreviewWidget::eKeepAspectRatio);
        EXPECT_FALSE(w.matte());
        EXPECT_FALSE(w.lumaCorrection());
        EXPECT_EQ(w.minimum(), 5.0);
        EXPECT_EQ(w.maximum(), 20.0);
        EXPECT_EQ(w.blendAmount(), 0.5);
    };
    expectDefaults();
    // Each setting below is moved away from its default, so one that the restore forgets shows up
    // in the second pass. The suspended flag matters most: left set, it would make effectFilter()
    // read eNoEffect whatever choice was stored.
    w.setColorSpace(IMA_Filters::eLumaYUV);
    w.setEffectFilter(IMA_Filters::eDilate);
    w.SetForceStopEffectFilter(true);
    w.setEffectFilterIntensity(2.0);
    w.setChromaKeyColor(Qt::green);
    w.setBackground(false);
    w.setShowOnionSkin(true);
    w.setOnionSkinAspectRatio(IA_PreviewWidget::eIgnoreAspectRatio);
    w.setMatte(true);
    w.setLumaCorrection(true);
    w.setMinimum(1);
    w.setMaximum(2);
    w.setBlend(0.1);
    w.restoreDefaultValues();
    expectDefaults();
}

TEST(PreviewWidget, ColourSpaceChoosesTheDisplayMode)
{
    IA_PreviewWidget w;
    // A fresh widget is already in colour adjustment, so the list starts with a keying space and
    // returns to eNone in second place: the mode has to switch in both directions.
    const std::pair<IMA_Filters::t_ColorSpace, int> cases[] = {
        {IMA_Filters::eChromaYUV, IA_PreviewWidget::eDisplayKeying},
        {IMA_Filters::eNone, IA_PreviewWidget::eDisplayColorAdjust},
        {IMA_Filters::eChromaRGB, IA_PreviewWidget::eDisplayKeying},
        {IMA_Filters::eLumaYUV, IA_PreviewWidget::eDisplayKeying}};
    for (const auto& [space, mode] : cases) {
        w.setColorSpace(space);
        EXPECT_EQ(w.colorSpace(), space);
        EXPECT_EQ(w.displayMode(), mode);
    }
}

TEST(PreviewWidget, TheImportIsKeyedAtFullSizeWithNothingElse)
{
    // The frame goes straight to FilterCapturedImage() and never through setImage(), so the import
    // is shown not to depend on a displayed picture.
    const QImage frame = GreenScreen(200, 150);
    IA_PreviewWidget w;
    w.resize(60, 60); // a picture far smaller than the frame
    // Everything the display adds or changes: matte, backdrop, light table.
    w.setMatte(true);
    w.setBackground(false);
    w.setShowOnionSkin(true);
    w.setEffectFilter(IMA_Filters::eErode);
    w.setEffectFilterIntensity(2.0);
    // The default key colour is white, which would leave the green screen standing.
    w.setChromaKeyColor(QColor(0, 255, 0));

    struct Case {
        IMA_Filters::t_ColorSpace space;
        bool suspended;
    };
    const Case cases[] = {{IMA_Filters::eNone, false},
                          {IMA_Filters::eChromaRGB, false},
                          {IMA_Filters::eChromaYUV, false},
                          // The import keeps the chosen effect while the display suspends it.
                          {IMA_Filters::eChromaRGB, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "space " << c.space << " suspended " << c.suspended);
        w.setColorSpace(c.space);
        w.SetForceStopEffectFilter(c.suspended);
        // The result is checked against a direct filter call with the widget's effect, intensity
        // and default thresholds, but without its display settings.
        const QImage imported = w.FilterCapturedImage(frame);
        if (c.space == IMA_Filters::eNone) {
            // Unfiltered even with an effect selected: the very image.
            EXPECT_EQ(imported.cacheKey(), frame.cacheKey());
            continue;
        }
        QImage expected;
        // The background is hidden and the backdrop empty here, although the widget was told
        // setBackground(false): the import has to ignore that choice. The effect stays eErode in
        // the suspended case too.
        IMA_Filters::filterKeying(c.space, QColor(0, 255, 0), 5, 20, IMA_Filters::eErode, 2.0, false, true, frame,
                                  expected, QImage(), false, nullptr);
        EXPECT_EQ(imported.size(), frame.size());
        EXPECT_EQ(imported, expected);
        // In a 200 x 150 frame the block starts at 12,12 and the disc has radius 45 around 100,75,
        // so pixel 2,2 is bare green screen.
        EXPECT_EQ(qAlpha(imported.pixel(2, 2)), 0); // keyed, no backdrop
    }
}

TEST(PreviewWidget, SuspendingTheEffectHoldsTheChoice)
{
    IA_PreviewWidget w;
    w.setEffectFilter(IMA_Filters::eGaussian);
    // What to do, then what effectFilter() and effectFilterSuspended() must answer. The steps
    // share one widget and build on each other, so their order is part of the test.
    struct Step {
        std::function<void()> act;
        IMA_Filters::t_EffectFilter shown;
        bool suspended;
    };
    const Step steps[] = {
        {[&] { w.SetForceStopEffectFilter(true); }, IMA_Filters::eNoEffect, true},
        // Asked again while held: the choice is still Gaussian.
        {[&] { w.SetForceStopEffectFilter(true); }, IMA_Filters::eNoEffect, true},
        {[&] { w.SetForceStopEffectFilter(false); }, IMA_Filters::eGaussian, false},
        {[&] { w.SetForceStopEffectFilter(false); }, IMA_Filters::eGaussian, false},
        {[&] { w.SetForceStopEffectFilter(true); }, IMA_Filters::eNoEffect, true},
        // A choice made while suspended is the one brought back.
        {[&] { w.setEffectFilter(IMA_Filters::eDilate); }, IMA_Filters::eNoEffect, true},
        {[&] { w.SetForceStopEffectFilter(false); }, IMA_Filters::eDilate, false},
    };
    int i = 0;
    for (const Step& s : steps) {
        // The index, from 0, tells which step failed.
        SCOPED_TRACE(i++);
        s.act();
        EXPECT_EQ(w.effectFilter(), s.shown);
        EXPECT_EQ(w.effectFilterSuspended(), s.suspended);
    }
}

// ------------------------------------------------------------ in a window

class WindowPreview : public ::testing::Test {
protected:
    // The square window fixes the numbers used below: a 640 x 480 frame becomes 480 x 360 and
    // leaves 120 rows, 60 above and 60 below, hence position (0, 60).
    void SetUp() override
    {
        widget = std::make_unique<IA_PreviewWidget>();
        widget->setWindowTitle("preview");
        widget->resize(480, 480);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        // Under X the final size can arrive after the window is exposed; positions computed before
        // that would be wrong.
        VZ_WAIT_TRUE(widget->size() == QSize(480, 480));
        // Connected last, so signals sent while the window is first shown and sized are not
        // counted.
        connect();
    }
    // Destroys the widget while the counters its connected lambdas write to are still alive. Left
    // to the fixture's destructor it would go last, because it is declared first.
    void TearDown() override { widget.reset(); }

    void connect()
    {
        // The tests take one such signal as one rebuild of the picture.
        QObject::connect(widget.get(), &IA_PreviewWidget::RemoveQueuedCaptureEvent, [this] { ++rebuilds; });
        QObject::connect(widget.get(), &IA_PreviewWidget::ImageChanged,
                         [this](QPixmap* pixmap, QPoint at, QSize size) {
                             ++changes;
                             // The address is kept just for comparison. The contents are copied at
                             // once on the next line, since the pixmap behind the pointer may be
                             // redrawn before the test looks.
                             lastPixmap = pixmap;
                             lastPicture = pixmap ? pixmap->toImage() : QImage();
                             lastAt = at;
                             lastSize = size;
                         });
    }

    // The picture rebuilt and painted.
    void Settle()
    {
        // The stale flag clears when the picture has been rebuilt; the short wait after it runs
        // the event loop so that the paint reaches the screen too. If the last call marked nothing
        // stale, this returns after that wait alone.
        VZ_WAIT_TRUE(!widget->isStale());
        QTest::qWait(20);
    }

    QImage Shot() const
    {
        // Reads the pixels from the screen instead of rendering the widget again, so it shows what
        // was really painted, including another window lying on top.
        return widget->screen()
            ->grabWindow(widget->winId(), 0, 0, widget->width(), widget->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // The window on screen reaches the expected picture (within rounding).
    void ExpectOnScreen(const QImage& expected, int tolerance = 2)
    {
        // Assigned inside the polled condition, so that a failure reports the difference of the
        // last screenshot taken and not of a newer one.
        QImage shot;
        const bool reached =
            QTest::qWaitFor([&] { return MaxDiff(shot = Shot(), expected) <= tolerance; }, 5000);
        EXPECT_TRUE(reached) << "largest difference " << MaxDiff(shot, expected);
    }

    // The widget's side of Keyed(): same colour space and key colour, with minimum and maximum
    // left at their defaults.
    void UseKeying(IMA_Filters::t_EffectFilter effect, double intensity, bool hideBackground)
    {
        widget->setColorSpace(IMA_Filters::eChromaRGB);
        widget->setChromaKeyColor(QColor(0, 255, 0));
        widget->setEffectFilter(effect);
        widget->setEffectFilterIntensity(intensity);
        widget->setBackground(hideBackground);
    }

    std::unique_ptr<IA_PreviewWidget> widget;
    // Running totals that are not reset during a test; a test compares them with a value it noted
    // earlier.
    int rebuilds = 0;
    int changes = 0;
    QPixmap* lastPixmap = nullptr;
    QImage lastPicture;
    QPoint lastAt;
    QSize lastSize;
};

TEST_F(WindowPreview, ALargerFrameIsScaledDownThenFilteredAndCentredOnWhite)
{
    const QImage frame = GreenScreen(640, 480);
    UseKeying(IMA_Filters::eErode, 2, false);
    widget->setImage(frame);
    Settle();
    EXPECT_EQ(widget->displayPosition(), QPoint(0, 60));
    EXPECT_EQ(widget->displaySize(), QSize(480, 360));
    const QImage scaled = frame.scaled(480, 360, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The backdrop is a checkerboard of the frame's own size.
    const QImage keyed = Keyed(scaled, IMA_Filters::eErode, 2, false, IMA_Filters::CreateDamier(640, 480));
    // The backdrop follows the frame's size, not the 480 x 360 of the picture drawn on it.
    EXPECT_EQ(widget->checkerboard().size(), QSize(640, 480));
    EXPECT_EQ(widget->displayImage(), keyed);
    ExpectOnScreen(OnWhite(widget->size(), keyed, QPoint(0, 60)));
    // Keyed pixels show the checkerboard; the subject its own colour.
    const QImage shot = Shot();
    // Rows are offset by the 60-row margin. The first two points are green screen in the picture's
    // second row, one on a white and one on a grey square. Point 240,240 is the disc's centre (320
    // x 0.75, and 240 x 0.75 + 60), and 240,30 lies in the upper margin.
    EXPECT_EQ(shot.pixel(1, 60 + 1), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(5, 60 + 1), qRgb(192, 192, 192));
    EXPECT_EQ(shot.pixel(240, 240), qRgb(0xc0, 0x30, 0x20));
    EXPECT_EQ(shot.pixel(240, 30), qRgb(255, 255, 255));
}

TEST_F(WindowPreview, ASmallerFrameIsFilteredAtItsOwnSizeThenEnlarged)
{
    const QImage frame = GreenScreen(320, 240);
    UseKeying(IMA_Filters::eErode, 2, false);
    widget->setImage(frame);
    Settle();
    EXPECT_EQ(widget->displayPosition(), QPoint(0, 60));
    const QImage keyed = Keyed(frame, IMA_Filters::eErode, 2, false, IMA_Filters::CreateDamier(320, 240))
                             .scaled(480, 360, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The opposite order, built to prove that the test can tell the two apart. If both gave nearly
    // the same picture, the comparison with the widget would say nothing about the order.
    const QImage enlargedFirst =
        Keyed(frame.scaled(480, 360, Qt::KeepAspectRatio, Qt::SmoothTransformation), IMA_Filters::eErode, 2, false,
              IMA_Filters::CreateDamier(320, 240));
    ASSERT_GT(MaxDiff(keyed, enlargedFirst), 50); // the order shows
    EXPECT_EQ(widget->displayImage(), keyed);
    ExpectOnScreen(OnWhite(widget->size(), keyed, QPoint(0, 60)));
}

TEST_F(WindowPreview, GreyWithTheMessageWhenThereIsNoFrame)
{
    widget->setMessage("No device selected");
    // The panel is grey 128, so red below 100 counts as text. Softer edge pixels from 100 to 128
    // are accepted but do not widen the box.
    auto dark = [](QRgb p) { return qRed(p) < 100; };
    QImage shot;
    QRect box;
    // Takes a new screenshot and starts a new box at each try. Both live outside the lambda, so
    // the checks after the wait examine the very screenshot that passed.
    auto messageShown = [&] {
        shot = Shot();
        box = QRect();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb p = shot.pixel(x, y);
                if (dark(p))
                    box |= QRect(x, y, 1, 1);
                else if (qRed(p) > 128 || p != qRgb(qRed(p), qRed(p), qRed(p)))
                    return false; // only the grey and the text's own greys
            }
        // A panel without text leaves the box invalid, so a plain grey window keeps the wait
        // going.
        return box.isValid();
    };
    VZ_WAIT_TRUE_T(messageShown(), 5000);
    EXPECT_EQ(shot.pixel(0, 0), qRgb(128, 128, 128));
    EXPECT_EQ(shot.pixel(479, 479), qRgb(128, 128, 128));
    // Centred both ways, drawn in (10, 10, 10).
    EXPECT_NEAR(box.center().x(), 240, 3);
    // Looser than across: text is centred by its font's line height, and the ink seldom sits
    // exactly in the middle of that.
    EXPECT_NEAR(box.center().y(), 240, 6);
    EXPECT_GT(box.width(), 60);
    int darkest = 255;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            darkest = std::min(darkest, qRed(shot.pixel(x, y)));
    // An exact match means that some pixel has the full text colour and none is darker.
    EXPECT_EQ(darkest, 10);

    // A frame replaces it; a message that clears the image brings the grey back.
    widget->setImage(GreenScreen(640, 480));
    Settle();
    ExpectOnScreen(OnWhite(widget->size(), widget->displayImage(), QPoint(0, 60)));
    // With true as second argument the frame is dropped at once, before the repaint. The two
    // points polled next are one in the margin and one inside the old picture (rows 60 to 419), so
    // both areas must have turned grey.
    widget->setMessage("Device lost", true);
    EXPECT_TRUE(widget->frame().isNull());
    VZ_WAIT_TRUE_T(Shot().pixel(0, 0) == qRgb(128, 128, 128) && Shot().pixel(240, 100) == qRgb(128, 128, 128), 5000);
    // A new frame of the same size paints white margins again, not just its own rectangle.
    widget->setImage(GreenScreen(640, 480));
    Settle();
    ExpectOnScreen(OnWhite(widget->size(), widget->displayImage(), QPoint(0, 60)));
}

TEST_F(WindowPreview, ColourSpaceNoneImportsTheCapturedFrameUnfiltered)
{
    const QImage frame = GreenScreen(640, 480);
    UseKeying(IMA_Filters::eDilate, 2, true);
    widget->setImage(frame);
    Settle();
    // No new frame follows: changing the colour space rebuilds the picture by itself, unlike the
    // light table's aspect mode.
    widget->setColorSpace(IMA_Filters::eNone);
    Settle();
    // Choosing eNone bypasses the effect without forgetting it.
    EXPECT_EQ(widget->effectFilter(), IMA_Filters::eDilate);
    EXPECT_EQ(widget->FilterCapturedImage(frame).cacheKey(), frame.cacheKey());
    // While the display shows the colour-adjusted (here unchanged) picture.
    EXPECT_TRUE(SameImage(widget->displayImage(), frame.scaled(480, 360, Qt::KeepAspectRatio,
                                                               Qt::SmoothTransformation)));
}

TEST_F(WindowPreview, TheLightTableFollowsTheAspectMode)
{
    // A wide frame: the picture is 480 x 270 at (0, 105).
    const QImage frame = GreenScreen(640, 360);
    // A 4:3 drawing against a 16:9 picture, so that the modes give three different sizes: 480 x
    // 270 ignoring the ratio, 360 x 270 keeping it and 480 x 360 expanding.
    const QImage reference = Reference(500, 375);
    widget->setBackgroundImage(reference);
    widget->setShowOnionSkin(true);
    widget->setBlend(0.5);
    widget->setImage(frame);
    Settle();
    ASSERT_EQ(widget->displayPosition(), QPoint(0, 105));
    const QImage picture = frame.scaled(480, 270, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    struct Case {
        IA_PreviewWidget::t_aspectRatio mode;
        Qt::AspectRatioMode scaling;
    };
    const Case cases[] = {{IA_PreviewWidget::eIgnoreAspectRatio, Qt::IgnoreAspectRatio},
                          {IA_PreviewWidget::eKeepAspectRatio, Qt::KeepAspectRatio},
                          {IA_PreviewWidget::eKeepAspectRatioByExpanding, Qt::KeepAspectRatioByExpanding}};
    QImage stretched;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        const QImage before = widget->displayImage();
        widget->setOnionSkinAspectRatio(c.mode);
        // Stored only: the picture waits for the next frame.
        QTest::qWait(30);
        // An unchanged cache key means the same image data, so no rebuild took place, not even one
        // with an equal result.
        EXPECT_EQ(widget->displayImage().cacheKey(), before.cacheKey());
        // Giving the same frame again is enough to rebuild with the stored mode.
        widget->setImage(frame);
        Settle();
        const QImage scaledReference = reference.scaled(480, 270, c.scaling, Qt::SmoothTransformation);
        const QImage expected = IMA_Filters::blend(0.5, picture, scaledReference, Qt::white);
        EXPECT_EQ(widget->displayImage(), expected);
        ExpectOnScreen(OnWhite(widget->size(), expected, QPoint(0, 105)));
        if (c.mode == IA_PreviewWidget::eIgnoreAspectRatio) {
            stretched = widget->displayImage();
            EXPECT_EQ(scaledReference.size(), QSize(480, 270));
        }
    }
    // Stretched, the blue band spans the picture's full width; kept, the
    // reference is narrower and its margins are only lightened.
    const QImage kept = IMA_Filters::blend(0.5, picture,
                                           reference.scaled(480, 270, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                                           Qt::white);
    // Row 10 is inside the blue band, which is about 33 rows high once scaled. Column 20 is inside
    // the stretched drawing but left of the kept one, which is 360 wide and starts at column 60
    // when centred. The frame is pure green there, with equal red and blue, so a clear lead of
    // blue over red can come from the band alone.
    const QRgb leftStretched = stretched.pixel(20, 10), leftKept = kept.pixel(20, 10);
    EXPECT_GT(qBlue(leftStretched), qRed(leftStretched) + 60);
    EXPECT_LT(qBlue(leftKept), qRed(leftKept) + 60);
}

TEST_F(WindowPreview, FramesAreDroppedWhileCapturingAndWhileAMenuIsOpen)
{
    const QImage first = GreenScreen(640, 480), second = GreenScreen(320, 240);
    widget->setImage(first);
    Settle();
    // Called by name through the meta-object system. invokeMethod returns false when there is no
    // such method, so a renamed slot fails here instead of leaving the test without a capture.
    ASSERT_TRUE(QMetaObject::invokeMethod(widget.get(), "captureBegin"));
    widget->setImage(second);
    // Cache keys tell which of the two frames is held without comparing pixels.
    EXPECT_EQ(widget->frame().cacheKey(), first.cacheKey());
    ASSERT_TRUE(QMetaObject::invokeMethod(widget.get(), "captureEnd"));
    // The frame offered during the capture was dropped, so it is offered again.
    widget->setImage(second);
    EXPECT_EQ(widget->frame().cacheKey(), second.cacheKey());
    Settle();

    // A real popup menu over the panel freezes the picture until it closes.
    QMenu menu;
    menu.addAction("Capture");
    menu.addAction("Settings");
    menu.popup(widget->mapToGlobal(QPoint(40, 40)));
    VZ_WAIT_TRUE(QApplication::activePopupWidget() == &menu);
    const QImage shown = Shot();
    widget->setImage(first);
    EXPECT_EQ(widget->frame().cacheKey(), second.cacheKey());
    QTest::qWait(50);
    // A dropped frame must not mark the picture stale either, or it would be rebuilt under the
    // open menu.
    EXPECT_FALSE(widget->isStale());
    menu.close();
    VZ_WAIT_TRUE(QApplication::activePopupWidget() == nullptr);
    widget->setImage(first);
    EXPECT_EQ(widget->frame().cacheKey(), first.cacheKey());
    Settle();
    EXPECT_GT(MaxDiff(Shot(), shown), 50);

    // Another window in front is no popup: frames still arrive.
    QDialog dialog;
    dialog.resize(200, 100);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    widget->setImage(second);
    EXPECT_EQ(widget->frame().cacheKey(), second.cacheKey());
}

TEST_F(WindowPreview, EachRebuildAsksToDropTheQueuedFrames)
{
    const QImage frame = GreenScreen(640, 480);
    UseKeying(IMA_Filters::eMean, 1, true);
    widget->setImage(frame);
    // Lets the first frame's own rebuilds pass before counting starts.
    Settle();
    struct Step {
        const char* name;
        std::function<void()> act;
        int rebuilt;
    };
    // The order matters: the fourth step is a change of size because the frames before it were all
    // 640 x 480. The last one paints a picture that is already up to date, so it must announce no
    // rebuild.
    const Step steps[] = {
        {"a frame of the same size", [&] { widget->setImage(GreenScreen(640, 480)); }, 1},
        {"a threshold moved", [&] { widget->setMinimum(7); }, 1},
        {"a key colour", [&] { widget->setChromaKeyColor(QColor(0, 250, 0)); }, 1},
        // A new frame size places the picture anew (one rebuild) before it is painted (another).
        {"a frame of another size", [&] { widget->setImage(GreenScreen(320, 240)); }, 2},
        {"a plain repaint", [&] { widget->repaint(); }, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const int before = rebuilds;
        s.act();
        Settle();
        // Extra time for a rebuild that comes late, so that one too many is caught as well as one
        // too few.
        QTest::qWait(30);
        EXPECT_EQ(rebuilds - before, s.rebuilt);
    }
}

TEST_F(WindowPreview, ForceStopSuspendsTheEffectUntilReleased)
{
    const QImage frame = GreenScreen(640, 480);
    UseKeying(IMA_Filters::eErode, 3, true);
    widget->setImage(frame);
    Settle();
    const QImage scaled = frame.scaled(480, 360, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QImage eroded = Keyed(scaled, IMA_Filters::eErode, 3, true, QImage());
    // The suspended state is plain keying: thresholds, key colour and hidden background still
    // apply, and just the effect is gone.
    const QImage plain = Keyed(scaled, IMA_Filters::eNoEffect, 3, true, QImage());
    // Without a visible difference the checks below could not tell suspended from active.
    ASSERT_NE(eroded, plain);
    EXPECT_EQ(widget->displayImage(), eroded);

    const int before = rebuilds;
    widget->SetForceStopEffectFilter(true);
    QTest::qWait(30);
    EXPECT_EQ(rebuilds, before); // no rebuild of its own
    EXPECT_EQ(widget->displayImage(), eroded);
    widget->setImage(frame);
    Settle();
    EXPECT_EQ(widget->displayImage(), plain);
    ExpectOnScreen(OnWhite(widget->size(), plain, QPoint(0, 60)));
    widget->setMinimum(5); // a slider dragged: still without the effect
    Settle();
    EXPECT_EQ(widget->displayImage(), plain);

    widget->SetForceStopEffectFilter(false);
    QTest::qWait(30);
    // Releasing is stored like suspending: the effect returns with the next frame, not at the
    // call.
    EXPECT_EQ(widget->displayImage(), plain);
    widget->setImage(frame);
    Settle();
    EXPECT_EQ(widget->displayImage(), eroded);
    ExpectOnScreen(OnWhite(widget->size(), eroded, QPoint(0, 60)));
}

TEST_F(WindowPreview, EyeDropperRebuildsAnnounceThePictureAndItsRectangle)
{
    const QImage frame = GreenScreen(640, 480);
    UseKeying(IMA_Filters::eErode, 2, true);
    widget->setImage(frame);
    Settle();
    // The picture has been rebuilt by now, so the zero shows that rebuilding alone does not send
    // ImageChanged.
    EXPECT_EQ(changes, 0); // not outside eye-dropper mode

    widget->setEyeDropperMode(true);
    Settle();
    // Entering the mode may announce more than once; the exact count is checked on the next frame.
    ASSERT_GE(changes, 1);
    // The signal passes the widget's own pixmap, not a copy, so a receiver must not delete it.
    EXPECT_EQ(lastPixmap, &widget->displayPixmap());
    EXPECT_EQ(lastAt, QPoint(0, 60));
    EXPECT_EQ(lastSize, QSize(480, 360));
    // The frame itself, scaled: the key colour is picked from what the camera sees.
    const QImage scaled = frame.scaled(480, 360, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // No keying at all and no tolerance: a colour picked from a filtered picture would be a
    // different one.
    EXPECT_EQ(MaxDiff(lastPicture, scaled), 0);
    ExpectOnScreen(OnWhite(widget->size(), scaled, QPoint(0, 60)), 0);

    const int before = changes;
    widget->setImage(GreenScreen(640, 480));
    Settle();
    EXPECT_EQ(changes, before + 1);
    widget->setEyeDropperMode(false);
    Settle();
    // Leaving the mode rebuilds the picture, as the keyed result below shows, but no longer
    // announces it.
    EXPECT_EQ(changes, before + 1);
    // The scaled copy of the first frame still serves, since the later frame was drawn with the
    // same arguments.
    EXPECT_EQ(widget->displayImage(), Keyed(scaled, IMA_Filters::eErode, 2, true, QImage()));
}
