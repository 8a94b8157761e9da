// The sound editor's two strips in real windows over edit data with three
// clips (the second looped three times, the third with an envelope): their
// screenshots against references drawn with QPainter at the strips'
// rectangles, the pointer rules, and scrubbing through the media players
// into a sink on a manual clock.
#include "media/editor/EditDataSupport.h"
#include "media/sound/ManualSink.h"
#include "media/sound/SoundFixtures.h"

#include "core/platform/PL_DeviceContext.h"
#include "document/sound/SE_SoundBuffer.h"
#include "media/editor/SE_Ruler.h"
#include "media/editor/SE_ScrollerQt.h"
#include "media/editor/SE_SingleWaveView.h"
#include "media/editor/SE_SoundLevelView.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

constexpr unsigned long kColour = 0x00c08040; // the element's colour, 0x00BBGGRR
constexpr int kFrameRate = 12;

// Alternating values: each screen column shows a band from -60 to +60.
SE_WaveForm Overview(float seconds)
{
    SE_WaveForm pairs;
    for (int i = 0; i < int(seconds * 1500); ++i)
        pairs.push_back(i % 2 ? std::pair<char, char>(60, -40) : std::pair<char, char>(-60, 40));
    return pairs;
}

// Three clips: A frames 0-6 playing 0-0.5 s of a 1 s sound; B frames 8-26
// playing 0.25-0.75 s three times; C frames 30-36 with a two-point envelope.
struct Clips {
    Clips()
    {
        const SE_WaveForm one = Overview(1.0f), half = Overview(0.5f);
        struct Row {
            long start, stop;
            float in, out, duration;
            uint32_t loops;
            const SE_WaveForm* overview;
        } rows[] = {{0, 6, 0.f, 0.5f, 1.f, 1, &one}, {8, 26, 0.25f, 0.75f, 1.f, 3, &one}, {30, 36, 0.f, 0.5f, 0.5f, 1, &half}};
        for (const Row& r : rows) {
            auto* buffer = new editfx::ClipBuffer(r.duration, 2, r.overview);
            SE_SoundBufferDesc d;
            d.m_startFrame = uint32_t(r.start);
            d.m_stopFrame = uint32_t(r.stop);
            d.m_inTime = r.in;
            d.m_outTime = r.out;
            d.m_loopCount = r.loops;
            if (r.start == 30) {
                d.m_envelope.AddPoint({0.1f, 1.0f, 0.5f});
                d.m_envelope.AddPoint({0.3f, 0.2f, 1.0f});
            }
            buffer->SetProperties(d);
            cells.emplace_back(buffer);
        }
        data.SetPars(&cells, streamed, kFrameRate, kColour);
        data.SetZoomFactor(0.25f); // 249 pixels a second, 20.75 a frame
    }
    ~Clips() { editfx::Release(cells); }

    std::vector<AS_DopeSheetSoundCell> cells;
    bool streamed = false;
    SE_SoundLevelDlgData data;
};

// A strip installed in a scroller of a window, as the editor dialog does.
template <class Strip>
struct StripWindow {
    explicit StripWindow(Strip* s, int width = 800) : strip(s)
    {
        scroller = new SE_ScrollerQt(&top);
        top.resize(width, SE_ScrollerQt::kHeight);
        scroller->resize(width, SE_ScrollerQt::kHeight);
        strip->CreateInit();
        strip->SetBinding({true, true, true, true});
        scroller->InstallView(strip);
        top.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
    }
    QImage Shot()
    {
        strip->Refresh(true);
        scroller->repaint();
        return scroller->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // As a user presses: the pointer is where the press is.
    void Press(int x, int y = 8)
    {
        const QPoint to = scroller->mapToGlobal(QPoint(x, y));
        QCursor::setPos(to);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == to; }, 2000));
        QTest::mousePress(scroller, Qt::LeftButton, {}, QPoint(x, y));
    }
    void Hold(int x, int y = 8)
    {
        // The server moves the cursor in its own time: wait for it, then
        // for a few pulses.
        const QPoint to = scroller->mapToGlobal(QPoint(x, y));
        QCursor::setPos(to);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == to; }, 2000));
        QTest::qWait(40);
    }
    QWidget top;
    SE_ScrollerQt* scroller;
    Strip* strip;
};

// A canvas like the scroller's back buffer, for the references.
struct Reference {
    explicit Reference(QSize size) : pixmap(size)
    {
        pixmap.fill(Qt::white);
        painter = std::make_unique<QPainter>(&pixmap);
        ctx = std::make_unique<PL_DeviceContext>(painter.get());
        ctx->ChangeFont(SE_Ruler::LabelFont());
    }
    QImage Image()
    {
        ctx.reset();
        painter.reset();
        return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    }
    void Fill(unsigned long colour, int l, int t, int r, int b)
    {
        ctx->ChangeBrush(colour);
        ctx->FillRect(UT_Rect(l, t, r, b));
    }
    void Text(const QString& text, int x, int y) { ctx->DrawText(UT_String(text), UT_Point(x, y), 0); }
    int TextWidth(const QString& text) { return ctx->GetTextSize(UT_String(text)); }
    QPixmap pixmap;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<PL_DeviceContext> ctx;
};

// Pixels whose channels differ by more than 2, over rows from top, columns
// outside [skipLeft, skipRight).
int Differences(const QImage& a, const QImage& b, int top, int skipLeft = -1, int skipRight = -1)
{
    int bad = 0;
    for (int y = top; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            if (x >= skipLeft && x < skipRight)
                continue;
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) > 2 || std::abs(p.green() - q.green()) > 2 ||
                std::abs(p.blue() - q.blue()) > 2)
                ++bad;
        }
    return bad;
}

constexpr unsigned long Rgb(int r, int g, int b)
{
    return unsigned(r) | (unsigned(g) << 8) | (unsigned(b) << 16);
}

TEST(WindowSoundEditorStrips, LevelStripPlacesEachClipAtItsStartFrame)
{
    Clips c;
    c.data.SetSelection(1);
    auto* level = new SE_SoundLevelView(&c.data, SE_ScrollerQt::kHeight);
    StripWindow<SE_SoundLevelView> w(level);
    level->UpdateDisplay();
    const QImage shot = w.Shot();

    const float ppf = c.data.GetPixelPerFrame(), pps = c.data.GetPixelPerSecond();
    ASSERT_EQ(ppf, 20.75f);
    Reference ref(w.scroller->size());
    const int top = 23, h = SE_ScrollerQt::kHeight - 22;
    int fontHeight = 0, descent = 0;
    ref.ctx->GetFontInfo(fontHeight, descent);
    for (int i = 0; i < 3; ++i) {
        const long start = c.data.GetStartFrame(i), stop = c.data.GetStopFrame(i);
        const int x = int(float(start + 1) * ppf), width = int(float(stop - start) * ppf);
        const bool selected = i == 1;
        ref.ctx->SetOrigin(UT_Point(x, top));
        if (selected)
            ref.Fill(kColour, 0, 1, width, h - 1);
        const float in = c.data.GetStartTime(i), out = c.data.GetStopTime(i);
        const float pass = (out - in) * pps;
        for (long k = 0; k < c.data.GetLooping(i); ++k) {
            const float x0 = float(k) * pass, right = std::min(x0 + pass, float(width));
            c.data.DrawWave(i, *ref.ctx, pps, UT_Point(int(x0), 0), UT_Size(int(right) - int(x0), h - 1), in,
                            in + (right - x0) / pps, 0, false);
        }
        ref.ctx->ChangePen(0, 1);
        const QString a = QString::number(start + 1), b = QString::number(stop + 1);
        const int aw = ref.TextWidth(a), bw = ref.TextWidth(b) + 4;
        ref.Fill(selected ? Rgb(0, 255, 0) : Rgb(200, 200, 200), 0, 0, 2, h);
        ref.Fill(selected ? Rgb(0, 255, 0) : Rgb(200, 200, 200), 1, 6, aw + 5, fontHeight + 10);
        ref.Text(a, 3, fontHeight + 8 - descent);
        ref.Fill(selected ? Rgb(255, 255, 0) : Rgb(200, 200, 200), width - 2, 0, width, h);
        ref.Fill(selected ? Rgb(255, 255, 0) : Rgb(200, 200, 200), width - bw, 6, width, fontHeight + 10);
        ref.Text(b, width - bw + 2, fontHeight + 8 - descent);
    }
    const QImage expected = ref.Image();
    // Below the ruler, the pointer's columns (frame 1) aside; per-pixel
    // tolerance 2 in each channel, no pixel beyond it.
    const int pointer = int(1.5f * ppf);
    EXPECT_EQ(Differences(shot, expected, 22, pointer - 3, pointer + 4), 0);
    // The places themselves: B's start bar at (8 + 1) x 20.75 = 186, green.
    EXPECT_EQ(shot.pixelColor(186, 100), QColor(0, 255, 0));
    EXPECT_EQ(shot.pixelColor(185, 100), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(20, 100), QColor(200, 200, 200)); // A unselected
    EXPECT_EQ(shot.pixelColor(642, 100), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(643, 100), QColor(200, 200, 200)); // C at 31 x 20.75
    EXPECT_EQ(shot.pixelColor(300, 25), QColor(0x40, 0x80, 0xc0)); // B's body, selected
    // The pointer: red, with its head.
    EXPECT_EQ(shot.pixelColor(pointer, 100), QColor(255, 0, 0));

    // Clip frames changed in the edit data: the clip view follows.
    SE_View* clipC = level->GetSubViews().back();
    c.data.SetStartFrame(2, 33);
    EXPECT_EQ(clipC->GetViewPosition().x, int(34 * ppf));
    EXPECT_EQ(clipC->GetWidth(), int(3 * ppf));
    // The playback range widens to the clips, never narrows.
    float a = 0, b = 0;
    c.data.GetRange(a, b);
    EXPECT_EQ(a, 1.f);
    EXPECT_EQ(b, 37.f);
    c.data.SetRange(5, 10);
    level->ExtendPlaybackRange();
    c.data.GetRange(a, b);
    EXPECT_EQ(a, 1.f);
    EXPECT_EQ(b, 37.f);
    c.data.SetRange(1, 60);
    level->ExtendPlaybackRange();
    c.data.GetRange(a, b);
    EXPECT_EQ(b, 60.f);
}

TEST(WindowSoundEditorStrips, NarrowClipsShowTheirLabelsOutside)
{
    Clips c;
    c.data.SetStopFrame(2, 31); // C one frame long: 20 pixels, too narrow for both labels
    auto* level = new SE_SoundLevelView(&c.data, SE_ScrollerQt::kHeight);
    {
        StripWindow<SE_SoundLevelView> w(level);
        level->UpdateDisplay();
        const QImage shot = w.Shot();
        const int x = int(31 * 20.75f), width = int(20.75f);
        const int labelY = 23 + 8;
        EXPECT_EQ(shot.pixelColor(x - 2, labelY), QColor(200, 200, 200)); // start label left of the clip
        EXPECT_EQ(shot.pixelColor(x + width + 1, labelY), QColor(200, 200, 200)); // stop label right of it
        EXPECT_EQ(shot.pixelColor(x - 2, 100), QColor(Qt::white));
        // A wide clip keeps both inside.
        EXPECT_EQ(shot.pixelColor(185, labelY), QColor(Qt::white));
    }
    // The strip is gone with its window: the edit data tells no one.
    c.data.SetSelection(0);
    c.data.SetStopFrame(2, 33);
}

// The sound strip's reference for the selected clip: the one-pass fill,
// the pieces of sound, the envelope and the two markers.
QImage SoundStripReference(Clips& c, QSize size, int stripHeight)
{
    Reference ref(size);
    const int i = c.data.GetSelection();
    const float pps = c.data.GetPixelPerSecond();
    const int top = 23, h = stripHeight - 22;
    ref.ctx->SetOrigin(UT_Point(0, top));
    const float start = c.data.GetStartTime(i), stop = c.data.GetStopTime(i);
    const float loops = float(c.data.GetLooping(i));
    SE_SoundData::SoundFormat format;
    c.data.GetSoundFormat(i, format);
    const float duration = float(format.m_duration);
    const int left = int(start * pps);
    const UT_Rect one(left, 8, int(stop * pps + 1), h - 7);
    const UT_Rect all(left, 8, int(1 + (loops * (stop - start) + start) * pps), h - 7);
    ref.Fill(kColour, one.Left(), one.Top(), one.Right(), one.Bottom());
    auto piece = [&](float x, float from, float to, unsigned long colour) {
        const float right = std::min(x + (to - from) * pps, float(size.width()));
        c.data.DrawWave(i, *ref.ctx, pps, UT_Point(int(x), one.Top()), UT_Size(int(right) - int(x), one.Height()),
                        from, to, colour, true);
    };
    if (loops < 2) {
        piece(0, 0, duration, 0);
    } else {
        piece(0, 0, stop, 0);
        for (int n = 1; n < int(loops); ++n)
            piece(stop * pps + float(n - 1) * (stop - start) * pps, start, stop, Rgb(150, 150, 150));
        piece(stop * pps + (loops - 1) * (stop - start) * pps, stop, duration, 0);
    }
    const unsigned long blue = Rgb(0, 0, 255);
    ref.ctx->ChangePen(blue, 1);
    const int centre = (all.Top() + all.Bottom()) / 2, band = (all.Bottom() - all.Top() - 8) / 2;
    auto y1 = [&](float l) { return int(float(centre - 4) - float(band) * l); };
    auto y2 = [&](float l) { return int(float(all.Bottom()) - float(band) * l); };
    auto handle = [&](int x, int y) {
        ref.Fill(Rgb(255, 255, 255), x - 4, y - 4, x + 4, y + 4);
        ref.ctx->FrameRect(UT_Rect(x - 4, y - 4, x + 4, y + 4));
    };
    SE_EnvelopeDesc env;
    if (c.data.GetEnvelope(i, env)) {
        const auto& p = env.GetPoints();
        for (int ch = 0; ch < 2; ++ch) {
            auto y = [&](size_t k) { return ch == 0 ? y1(p[k].m_level1) : y2(p[k].m_level2); };
            ref.ctx->MoveTo(UT_Point(all.Left(), y(0)));
            for (size_t k = 0; k < p.size(); ++k)
                ref.ctx->LineTo(UT_Point(int(float(all.Left()) + pps * p[k].m_time), y(k)));
            ref.ctx->LineTo(UT_Point(all.Right(), y(p.size() - 1)));
        }
        for (const auto& q : p) {
            handle(int(float(all.Left()) + pps * q.m_time), y1(q.m_level1));
            handle(int(float(all.Left()) + pps * q.m_time), y2(q.m_level2));
        }
    } else {
        ref.ctx->MoveTo(UT_Point(all.Left(), y2(1)));
        ref.ctx->LineTo(UT_Point(all.Right(), y2(1)));
        handle(all.Left(), y1(1));
        handle(all.Left(), y2(1));
    }
    int fontHeight = 0, descent = 0;
    ref.ctx->GetFontInfo(fontHeight, descent);
    const QString a = QString::number(c.data.GetStartFrame(i) + 1), b = QString::number(c.data.GetStopFrame(i) + 1);
    const int aw = ref.TextWidth(a), bw = ref.TextWidth(b);
    ref.Fill(Rgb(0, 255, 0), left, 8, left + 2, h);
    ref.Fill(Rgb(0, 255, 0), left + 1, 8, left + aw + 5, fontHeight + 12);
    ref.Text(a, left + 3, fontHeight + 10 - descent);
    const int x = left + int(float(c.data.GetStopFrame(i) - c.data.GetStartFrame(i)) / float(kFrameRate) * pps);
    ref.Fill(Rgb(255, 255, 0), x - 2, 8, x, h);
    ref.Fill(Rgb(255, 255, 0), x - bw - 4, 8, x, fontHeight + 12);
    ref.Text(b, x - bw - 2, fontHeight + 10 - descent);
    return ref.Image();
}

TEST(WindowSoundEditorStrips, SoundStripShowsPassesEnvelopeAndMarkers)
{
    Clips c;
    auto* strip = new SE_SingleWaveView(SE_ScrollerQt::kHeight);
    StripWindow<SE_SingleWaveView> w(strip);

    // No clip selected: the ruler alone, with only its label 0.
    QImage shot = w.Shot();
    int ink = 0;
    for (int y = 22; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ink += shot.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_EQ(ink, 0);
    int labels = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 12; x < shot.width(); ++x)
            labels += shot.pixelColor(x, y) != QColor(212, 208, 200);
    EXPECT_EQ(labels, 0);

    struct Row {
        int clip;
        const char* what;
    } rows[] = {{1, "looped three times"}, {2, "with an envelope"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        c.data.SetSelection(r.clip);
        strip->SetDisplayData(&c.data);
        strip->UpdateDisplay();
        shot = w.Shot();
        EXPECT_EQ(Differences(shot, SoundStripReference(c, w.scroller->size(), SE_ScrollerQt::kHeight), 22), 0);
    }

    // The looped clip: grey passes up to 0.75 + 2 x 0.5 s (x 435.75), the
    // all-passes rectangle (its envelope line) to one pixel right of it.
    c.data.SetSelection(1);
    strip->SetDisplayData(&c.data);
    strip->UpdateDisplay();
    shot = w.Shot();
    UT_Rect one, all;
    strip->GetWaveView()->CalcSelRect(one, all, c.data.GetPixelPerSecond());
    EXPECT_EQ(one, UT_Rect(62, 8, 187, SE_ScrollerQt::kHeight - 22 - 7));
    EXPECT_EQ(all.Right(), 436);
    EXPECT_EQ(strip->GetWaveView()->GetNbOfSecondWidth(), 2.0f);
    int grey = 0, greyRight = 0;
    for (int y = 23; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == QColor(150, 150, 150)) {
                ++grey;
                greyRight = std::max(greyRight, x);
            }
    EXPECT_GT(grey, 100);
    EXPECT_LE(greyRight, 435);
    EXPECT_GE(greyRight, 430);
    const int envelopeY = 23 + all.Bottom() - (all.Bottom() - all.Top() - 8) / 2;
    EXPECT_EQ(shot.pixelColor(436, envelopeY), QColor(0, 0, 255));
    EXPECT_EQ(shot.pixelColor(437, envelopeY), QColor(Qt::white));
}

TEST(WindowSoundEditorStrips, PointerRules)
{
    Clips c;
    c.data.SetZoomFactor(1.0f); // 960 pixels a second, 80 a frame
    auto* level = new SE_SoundLevelView(&c.data, SE_ScrollerQt::kHeight);
    StripWindow<SE_SoundLevelView> w(level);
    level->UpdateDisplay();
    const int width = level->GetWidth();
    const int last = level->GetImageWidth() - width;
    ASSERT_EQ(level->GetImageWidth(), 136 * 80);

    for (int frame : {0, -5}) {
        level->SetPlaybackPointer(3, ePointerToNearEdge);
        level->SetPlaybackPointer(frame, ePointerToNearEdge);
        EXPECT_EQ(level->GetPlaybackPointer(), 1) << frame;
    }

    struct Row {
        int scrolledTo, from, frame, mode, expected;
    } rows[] = {
        {0, 1, 11, ePointerKeepsPlace, 800},  // moves by (11 - 1) x 80
        {3000, 40, 38, ePointerKeepsPlace, 2840},
        {0, 1, 5, ePointerToNearEdge, 0},     // x 440 is in view
        {0, 1, 20, ePointerToNearEdge, 1640 - width},
        {2000, 30, 3, ePointerToNearEdge, 280},
        {0, 1, 20, ePointerToLeftEdge, 1640},
        {2000, 30, 3, ePointerToLeftEdge, 280},
        {0, 1, 135, ePointerToLeftEdge, last}, // pinned at the image's end
        {0, 1, int(float(width) / 80.f - 0.5f), ePointerToNearEdge, 0}, // right edge inclusive
    };
    for (const Row& r : rows) {
        level->SetPlaybackPointer(r.from, ePointerKeepsPlace);
        level->ScrollImageTo(r.scrolledTo, 0);
        level->SetPlaybackPointer(r.frame, r.mode);
        EXPECT_EQ(level->GetImagePosition().x, r.expected) << r.frame << " mode " << r.mode;
    }

    // A pointer moving in view is drawn over the kept image; a scroll draws all.
    level->ScrollImageTo(0, 0);
    level->SetPlaybackPointer(2, ePointerToNearEdge);
    w.scroller->repaint();
    const int full = w.scroller->FullDrawCount();
    level->SetPlaybackPointer(4, ePointerToNearEdge);
    w.scroller->repaint();
    EXPECT_EQ(w.scroller->FullDrawCount(), full);
    const QImage shot = w.scroller->grab().toImage();
    EXPECT_EQ(shot.pixelColor(int(4.5f * 80), 100), QColor(255, 0, 0));
    EXPECT_NE(shot.pixelColor(int(2.5f * 80), 100), QColor(255, 0, 0)); // old place restored
    level->SetPlaybackPointer(60, ePointerToNearEdge);
    w.scroller->repaint();
    EXPECT_EQ(w.scroller->FullDrawCount(), full + 1);

    // The sound strip holds its pointer on the selected clip's passes.
    auto* strip = new SE_SingleWaveView(SE_ScrollerQt::kHeight);
    StripWindow<SE_SingleWaveView> s(strip);
    c.data.SetSelection(1);
    strip->SetDisplayData(&c.data);
    strip->UpdateDisplay();
    strip->SetPlaybackPointer(10.f, ePointerToNearEdge);
    EXPECT_EQ(strip->GetPlaybackPointer(), 0.25f + 3 * 0.5f);
    strip->SetPlaybackPointer(0.1f, ePointerToNearEdge);
    EXPECT_EQ(strip->GetPlaybackPointer(), 0.25f);
    strip->SetPlaybackPointer(-1, ePointerToNearEdge);
    EXPECT_EQ(strip->GetPlaybackPointer(), -1.f);
    strip->SetDisplayData(nullptr);
    strip->SetPlaybackPointer(0.5f, ePointerToNearEdge);
    EXPECT_EQ(strip->GetPlaybackPointer(), -1.f);
}

// A real sound (sox) placed as the only clip, frames 0 to 10 at 12 frames a
// second, the players' blocks going to manual-clock sinks.
struct Scrub {
    Scrub()
    {
        MMX_AudioSink::s_maker = [this] {
            auto sink = std::make_unique<ManualSink>();
            sinks.push_back(sink.get());
            return std::unique_ptr<MMX_AudioSink>(std::move(sink));
        };
        path = soundfx::Fixture("aiff"); // 22050 Hz stereo, 0.9 s: no resampling
        SE_SoundBufferIntrf* buffer = SE_SoundBufferFactoryAbstract::m_impl->Create(soundfx::SoundOf(path), kFrameRate);
        SE_SoundBufferDesc d = buffer->GetProperties();
        d.m_startFrame = 0;
        d.m_stopFrame = 10;
        buffer->SetProperties(d);
        cells.emplace_back(buffer);
        data.SetPars(&cells, streamed, kFrameRate, kColour);
        data.SetZoomFactor(1.0f);
        data.SetScrubbing(true);
        reference = soundfx::Reference(path, 22050, 16, 2, false);
    }
    ~Scrub()
    {
        MMX_AudioSink::s_maker = nullptr;
        editfx::Release(cells);
    }
    // Frames of the sound from a sample frame on.
    std::vector<int16_t> Expected(size_t from, size_t n) const
    {
        const auto* s = reinterpret_cast<const int16_t*>(reference.data());
        const size_t total = reference.size() / 4;
        std::vector<int16_t> out;
        for (size_t i = from; i < std::min(total, from + n); ++i) {
            out.push_back(s[2 * i]);
            out.push_back(s[2 * i + 1]);
        }
        return out;
    }

    std::vector<AS_DopeSheetSoundCell> cells;
    bool streamed = false;
    SE_SoundLevelDlgData data;
    QString path;
    std::vector<uint8_t> reference;
    std::vector<ManualSink*> sinks;
};

size_t SliceStart(int frame)
{
    return size_t(frame) * 22050 / kFrameRate;
}

TEST(WindowSoundEditorScrubbing, LevelStripPlaysAFrameSlicePerNewFrame)
{
    Scrub sc;
    auto* level = new SE_SoundLevelView(&sc.data, SE_ScrollerQt::kHeight);
    StripWindow<SE_SoundLevelView> w(level);
    level->UpdateDisplay();
    level->SetPlaybackPointer(3, ePointerToNearEdge);
    const int pointerX = int(3.5f * 80);

    // 12 pixels or more off the pointer: the pointer jumps, nothing plays.
    w.Press(pointerX + 12, 8);
    QTest::mouseRelease(w.scroller, Qt::LeftButton, {}, QPoint(pointerX + 12, 8));
    EXPECT_EQ(level->GetPlaybackPointer(), 3); // int(292 / 80) = 3
    EXPECT_TRUE(sc.sinks.empty());
    w.Press(pointerX + 60, 8);
    QTest::mouseRelease(w.scroller, Qt::LeftButton, {}, QPoint(pointerX + 60, 8));
    EXPECT_EQ(level->GetPlaybackPointer(), 4);
    EXPECT_TRUE(sc.sinks.empty());
    level->SetPlaybackPointer(3, ePointerToNearEdge);

    // Within 11 pixels: frame mode, the pointer's frame plays at once.
    w.Press(pointerX + 11, 8);
    ASSERT_TRUE(level->IsScrubbing());
    ASSERT_EQ(sc.sinks.size(), 1u);
    ManualSink* sink = sc.sinks[0];
    // The slices heard; a jump to a frame not following the last one
    // silences the sink first, which is left out here.
    auto heard = [&] {
        std::vector<ManualSink::Received> slices;
        for (const ManualSink::Received& r : sink->GetReceived())
            if (r.block >= 0)
                slices.push_back(r);
        return slices;
    };
    ASSERT_EQ(heard().size(), 1u);
    const size_t slice = 22050 / kFrameRate;
    EXPECT_EQ(heard()[0].samples, sc.Expected(SliceStart(2), slice));

    // Each pulse after a move to a new frame plays that frame's slice, once.
    for (int frame : {6, 5, 8}) {
        w.Hold(int((float(frame) + 0.2f) * 80));
        const auto got = heard();
        EXPECT_EQ(level->GetPlaybackPointer(), frame);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back().samples, sc.Expected(SliceStart(frame - 1), slice)) << frame;
    }
    const size_t blocks = heard().size();
    EXPECT_EQ(blocks, 4u);
    w.Hold(int(8.4f * 80)); // the same frame: nothing more
    EXPECT_EQ(heard().size(), blocks);

    QTest::mouseRelease(w.scroller, Qt::LeftButton, {}, QPoint(int(8.4f * 80), 8));
    EXPECT_FALSE(level->IsScrubbing());
    EXPECT_FALSE(w.scroller->IsPulsing());

    // Scrubbing switched off: the pointer follows the drag, silently.
    sc.data.SetScrubbing(false);
    w.Press(int(8.5f * 80), 8);
    EXPECT_TRUE(level->InPointerDrag());
    w.Hold(int(2.5f * 80));
    EXPECT_EQ(level->GetPlaybackPointer(), 2);
    QTest::mouseRelease(w.scroller, Qt::LeftButton, {}, QPoint(int(2.5f * 80), 8));
    EXPECT_EQ(sc.sinks.size(), 1u);
    EXPECT_FALSE(level->IsScrubbing());
}

TEST(WindowSoundEditorScrubbing, SoundStripScrubsAroundThePointerTime)
{
    Scrub sc;
    sc.data.SetSelection(0);
    SE_SoundBufferDesc d = sc.data.GetSoundBuffer(0)->GetProperties();
    d.m_inTime = 0.2f;
    d.m_outTime = 0.8f;
    sc.data.SetSoundDesc(0, d);
    auto* strip = new SE_SingleWaveView(SE_ScrollerQt::kHeight);
    StripWindow<SE_SingleWaveView> w(strip);
    strip->SetDisplayData(&sc.data);
    strip->UpdateDisplay();
    strip->SetPlaybackPointer(0.3f, ePointerToNearEdge);
    const int pointerX = int(0.3f * 960);

    w.Press(pointerX - 11, 8);
    ASSERT_TRUE(strip->IsScrubbing());
    ASSERT_EQ(sc.sinks.size(), 1u);
    ManualSink* sink = sc.sinks[0];
    ASSERT_TRUE(sink->WaitForReceived(1));
    // The loop starts at the pointer's time in the sound (0.3 s), faded in
    // over its first 400 frames.
    const auto first = sink->GetReceived()[0].samples;
    const auto expected = sc.Expected(size_t(0.3 * 22050), 4000);
    ASSERT_GE(first.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin() + 800, expected.end(), first.begin() + 800));

    // A pulse after a move scrubs to the cursor's time.
    w.Hold(int(0.5f * 960));
    EXPECT_NEAR(strip->GetPlaybackPointer(), 0.5f, 1.5f / 960);
    QTest::mouseRelease(w.scroller, Qt::LeftButton, {}, QPoint(int(0.5f * 960), 8));
    EXPECT_FALSE(strip->IsScrubbing());
    EXPECT_FALSE(w.scroller->IsPulsing());

    // Off the pointer the ruler moves it; without a selection presses do nothing.
    w.Press(int(0.7f * 960), 8);
    QTest::mouseRelease(w.scroller, Qt::LeftButton, {}, QPoint(int(0.7f * 960), 8));
    EXPECT_NEAR(strip->GetPlaybackPointer(), 0.7f, 1.5f / 960);
    EXPECT_EQ(sc.sinks.size(), 1u);
    sc.data.SetSelection(-1);
    strip->SetDisplayData(&sc.data);
    w.Press(100, 8);
    QTest::mouseRelease(w.scroller, Qt::LeftButton, {}, QPoint(100, 8));
    EXPECT_EQ(strip->GetPlaybackPointer(), -1.f);
}

} // namespace
