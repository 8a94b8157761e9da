// Tracks drawn by the layers of a real project in a real toolkit window, each
// grab compared with a reference drawn here with QPainter from the model at
// the tracks' geometry: exposure boxes with their edges and ticks, selected
// cells grey before the bar and black on it, selection bars, a collapsed
// peg marking its children's range, the repeats of a peg and of an effect,
// the ghost, and the waveform of a tone made by sox. Tolerance: none; every
// pixel of the compared rows must match (the symbols a row shows are drawn
// into the reference by the symbols themselves, at the positions and
// selection the track gives them).

#include "sheetcommands/SheetSoundSupport.h"

#include "document/elements/AS_EffectLevel.h"
#include "document/elements/FX_Effects.h"
#include "document/sound/AS_SoundLevel.h"
#include "motion/AS_PegLevelObj.h"
#include "timeline/base/TL_TimelineMapper.h"
#include "timeline/layers/BindingDouble.h"
#include "timeline/layers/TL_LayerKinds.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr unsigned long kBack = 0x605040;
constexpr int kH = 19;

QColor Q(unsigned long c) { return TL_GraphicToolbox::ToQColor(c); }
unsigned long L(unsigned long c) { return TL_GraphicToolbox::CreateLighterColor(c); }
unsigned long D(unsigned long c) { return TL_GraphicToolbox::CreateDarkerColor(c); }

struct PaintWindow : TL_BasicWindow {
    std::function<void(TL_GraphicToolbox*)> paint;
    void OnPaint(TL_GraphicToolbox* toolbox, const UT_Rect&) override
    {
        toolbox->DrawSolidRectangle(0, 0, 4000, 4000, kBack);
        if (paint)
            paint(toolbox);
    }
    void OnExternalDrop(unsigned long) override {}
};

struct Control : TL_GenericVisualControl {
    void Draw(TL_GraphicToolbox*, int, int, int, int, int, int) override {}
};

// The reference: plain QPainter strokes and fills at the tracks' geometry.
class Reference {
public:
    explicit Reference(QSize size) : image(size, QImage::Format_RGB32)
    {
        image.fill(Q(kBack));
        painter.begin(&image);
    }
    QImage Done()
    {
        painter.end();
        return image;
    }
    void Line(int x1, int y1, int x2, int y2, unsigned long c)
    {
        painter.setPen(QPen(Q(c), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(x1, y1, x2, y2);
    }
    void Rect(int x, int y, int w, int h, unsigned long c)
    {
        if (w > 0 && h > 0)
            painter.fillRect(QRect(x, y, w, h), Q(c));
    }
    // Light left and top, dark right and bottom, ticks up from the bottom every tick pixels.
    void Box(int x, int y, int w, int h, unsigned long light, unsigned long face, unsigned long dark, bool left,
             bool right, int tick)
    {
        if (w <= 2 || h <= 2)
            return;
        Rect(x, y, w, h, face);
        const int r = x + w - 1;
        const int b = y + h - 1;
        if (left)
            Line(x, y, x, b, light);
        if (right)
            Line(r, y, r, b, dark);
        Line(x, y, r, y, light);
        Line(x, b, r, b, dark);
        for (int i = left ? 1 : 0; tick && i < w / tick; ++i)
            if (x + i * tick > 0)
                Line(x + i * tick, b, x + i * tick, b - 2, dark);
    }
    void SelectionBars(int x0, int x1, int y, bool bottom)
    {
        for (int i = 0; i < 3; ++i)
            Line(x0, y + i, x1, y + i, 0);
        for (int i = 16; bottom && i < 19; ++i)
            Line(x0, y + i, x1, y + i, 0);
    }
    // The symbols of cells c0..c1 of a track, as the track places and selects them.
    void Symbols(TL_Layer& layer, TL_VisualControl& control, int x, int y, int cw, int c0, int c1,
                 const TL_CellsSelection& cells)
    {
        TL_GraphicToolbox toolbox(&painter, nullptr);
        TL_Track& track = *layer.GetTrack();
        for (int cell = std::max(c0, track.GetStartFrame());
             cell <= std::min(c1, track.GetStartFrame() + track.GetNumberOfFrames() - 1); ++cell) {
            const int slot = cell - track.GetStartFrame();
            const bool on = cells.IsCell() && cells.IsCellIncluded(cell);
            if (TL_ExposureSymbol* e = track.GetExposureSymbol(slot)) {
                e->SetBasicWindow(control.GetBasicWindow());
                e->SetPosition(cell * cw, 0);
                e->SetSelectMode(on);
                e->Draw(&toolbox, x, y, 0, 0, cw, kH);
            }
            if (TL_FrameSymbol* f = track.GetFrameSymbol(slot)) {
                f->SetBasicWindow(control.GetBasicWindow());
                f->SetPosition(cell * cw, 0);
                f->SetSelectMode(on);
                f->Draw(&toolbox, x, y, 0, 0, cw, kH);
            }
        }
    }

    QImage image;
    QPainter painter;
};

int Differences(const QImage& a, const QImage& b, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++n;
    return n;
}

// A project of every track shape: the tone "Voice" (frames 0-23, fading out),
// an element "A" held 6 then 4 frames, an element "C" from frame 4, a peg
// "P" of duration 10 on a 30-frame bar with the element "B" (frames 32-36)
// under it, an effect "E" of duration 10 on 30 frames.
class TrackScene : public SoundEnvironmentHolder, public SheetProject {
public:
    TrackScene()
    {
        const std::string path = env.file("fade.wav");
        EXPECT_TRUE(RunFixtureTool("sox", {"-n", "-r", "22050", "-c", "1", "-b", "16", QString::fromStdString(path),
                                           "synth", "3", "sine", "300", "fade", "t", "0", "3", "3"}))
            << "sox could not make the tone";
        tone = env.manager().CreateImportedFile(PL_FileSpec(UT_String(path.c_str())));
        voice = AS_SoundLevel::BuildLevel(UT_String("Voice"), scene->GetNextLevelId());
        scene->AddLevel(voice, false);
        SE_SoundBufferDesc desc;
        desc.m_startFrame = 0;
        desc.m_stopFrame = 24;
        desc.m_inTime = 0.0f;
        desc.m_outTime = 1.0f;
        EXPECT_GT(voice->Import(tone, desc), 0);
        // The overview of peaks the waveform is read from, as an import leaves it.
        if (SE_SoundBufferIntrf* buffer = voice->GetBufferAt(0))
            buffer->ComputeWaveForm(nullptr);

        a = AddVector("A");
        const DopeSheetDrawingId one = a->CreateDrawing();
        const DopeSheetDrawingId two = a->CreateDrawing();
        Expose(a, one, 0, 6);
        Expose(a, two, 6, 4);
        c = AddVector("C");
        const DopeSheetDrawingId three = c->CreateDrawing();
        c->CreateCells(0, false, 9);
        c->SetCellDrawingId(three, 4, 5);
        b = AddVector("B");
        const DopeSheetDrawingId four = b->CreateDrawing();
        b->CreateCells(0, false, 37);
        b->SetCellDrawingId(four, 32, 5);

        peg = AS_PegLevelObj::BuildPeg(UT_String("P"), scene->GetNextLevelId(), 10);
        scene->AddLevel(peg, false);
        peg->SetLoopFlag(true);
        peg->SetLoopType(AS_PegLevelBase::LoopFixedLength);
        peg->SetLoopValue(30);
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        EXPECT_TRUE(order->ChangeParent(order->GetIdxFromLevelId(b->GetLevelId()),
                                        order->GetIdxFromLevelId(peg->GetLevelId())));

        effect = AS_EffectLevel::BuildLevel(UT_String("E"), scene->GetNextLevelId(), new FX_ColorTransform());
        scene->AddLevel(effect, false);
        effect->SetFunctionDuration(10);
        effect->SetRange(30);

        project->SetCurrentDopeSheet(scene->GetDopeSheetId());
        AS_GlobalCellIteratorObservable.Initialize(scene, order);
        AS_GlobalCellIteratorObservable.SetEmptySelection();
    }
    ~TrackScene()
    {
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.SetEmptySelection();
    }

    UT_SharedPtr<SE_SoundData> tone;
    AS_SoundLevel* voice = nullptr;
    AS_VectorGraphicLevelObj* a = nullptr;
    AS_VectorGraphicLevelObj* b = nullptr;
    AS_VectorGraphicLevelObj* c = nullptr;
    AS_PegLevelObj* peg = nullptr;
    AS_EffectLevel* effect = nullptr;
};

class WindowTrackDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        binding.ConnectToDataSet(scene.project.get(), &AS_GlobalCellIteratorObservable, nullptr);
        top = std::make_unique<QWidget>();
        top->resize(760, 420);
        window = std::make_unique<PaintWindow>();
        impl = new TL_BasicWindowQT;
        window->SetImplementation(impl);
        impl->CreateQTWindow(top.get(), 0);
        widget = impl->GetQTWindow();
        widget->setGeometry(0, 0, 740, 400);
        control.SetBasicWindow(window.get());
        top->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));
    }
    void TearDown() override
    {
        window.reset();
        top.reset();
        binding.ConnectToDataSet(nullptr, nullptr, nullptr);
    }
    QImage Grab()
    {
        widget->update();
        QApplication::processEvents();
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    TL_Layer& Layer(const AS_DopeSheetLevelObj* level)
    {
        const int index = binding.FindInternalLayerIndexFromLevelId(level->GetLevelId());
        EXPECT_NE(index, -1);
        return *binding.GetInternalLayer(index);
    }
    // The frames of a layer with its descendants, as the children's range is defined.
    std::pair<int, int> ChildRange(const AS_DopeSheetLevelObj* level)
    {
        const int index = binding.FindInternalLayerIndexFromLevelId(level->GetLevelId());
        const TL_Layer* layer = binding.GetInternalLayer(index);
        bool any = false;
        int start = 0;
        int end = layer->GetTrack()->GetStartFrame() + layer->GetTrack()->GetNumberOfFrames() - 1;
        for (int i = index; i < binding.GetNumberOfInternalLayers(); ++i) {
            const TL_Layer* l = binding.GetInternalLayer(i);
            if (i > index && l->GetDepth() <= layer->GetDepth())
                break;
            const TL_Track* t = l->GetTrack();
            if (t->GetNumberOfFrames() <= 0)
                continue;
            start = any ? std::min(start, t->GetStartFrame()) : t->GetStartFrame();
            end = std::max(end, t->GetStartFrame() + t->GetNumberOfFrames() - 1);
            any = true;
        }
        return {start, end - start + 1};
    }

    TrackScene scene;
    TestBinding binding;
    std::unique_ptr<QWidget> top;
    std::unique_ptr<PaintWindow> window;
    TL_BasicWindowQT* impl = nullptr;
    QWidget* widget = nullptr;
    Control control;
    TL_TimelineMapper mapper;
};

TEST_F(WindowTrackDrawing, ExposureBoxesSelectedCellsBarsAndGhostsMatchTheReference)
{
    TL_Layer& a = Layer(scene.a);
    TL_Layer& c = Layer(scene.c);
    ASSERT_EQ(a.GetTrack()->GetBackgroundBoxes(), (std::vector<std::pair<int, int>>{{0, 6}, {6, 4}}));
    ASSERT_EQ(c.GetTrack()->GetStartFrame(), 4);
    const int cw = 12;
    const unsigned long barA = a.GetTrack()->GetBarColor();
    const unsigned long barC = c.GetTrack()->GetBarColor();
    const TL_CellsSelection before(2, 4); // frames 2-5 of C: two before its bar, two on it
    a.DragOverwrite(12, 3);
    window->paint = [&](TL_GraphicToolbox* t) {
        a.DrawTrack(t, control, 10, 10, cw, false, {}, false, 0, 50, mapper);   // whole
        a.DrawTrack(t, control, 10, 40, cw, false, {}, false, 2, 6, mapper);    // cells 2..7 visible
        c.DrawTrack(t, control, 10, 70, cw, true, before, false, 0, 50, mapper); // cells before the bar
        a.DrawTrack(t, control, 10, 100, cw, true, {}, false, 1, 50, mapper);   // whole layer selected
        a.DrawTrack(t, control, 10, 130, cw, false, {}, true, 0, 50, mapper);   // with the ghost
    };
    const QImage grab = Grab();
    a.ClearOverwrite();

    Reference r(grab.size());
    const unsigned long l2 = L(L(barA)), d2 = D(D(barA));
    // Row 1: two boxes, each with its edges, ticks at the cells inside.
    r.Box(10, 10, 6 * cw, kH, l2, barA, d2, true, true, cw);
    r.Box(10 + 6 * cw, 10, 4 * cw, kH, l2, barA, d2, true, true, cw);
    // Row 2: cut at cell 2 (no left edge) and at cell 8 (no right edge).
    r.Box(10 + 2 * cw, 40, 4 * cw, kH, l2, barA, d2, false, true, cw);
    r.Box(10 + 6 * cw, 40, 2 * cw, kH, l2, barA, d2, true, false, cw);
    // Row 3: C's box, then grey cells 2-3 before the bar and black cells 4-5 on it, then its symbols.
    r.Box(10 + 4 * cw, 70, 5 * cw, kH, L(L(barC)), barC, D(D(barC)), true, true, cw);
    r.Rect(10 + 2 * cw + 1, 72, 2 * cw - 2, 14, 0xA0A0A0);
    r.Rect(10 + 4 * cw + 1, 70, 2 * cw - 2, kH, 0);
    r.Symbols(c, control, 10, 70, cw, 0, 49, before);
    // Row 4: the boxes from cell 1, selection bars over the bar's visible cells (1-9).
    r.Box(10 + 1 * cw, 100, 5 * cw, kH, l2, barA, d2, false, true, cw);
    r.Box(10 + 6 * cw, 100, 4 * cw, kH, l2, barA, d2, true, true, cw);
    r.SelectionBars(10 + cw, 10 + cw + 9 * cw - 1, 100, true);
    // Row 5: the ghost, orange, over frames 12-14.
    r.Box(10, 130, 6 * cw, kH, l2, barA, d2, true, true, cw);
    r.Box(10 + 6 * cw, 130, 4 * cw, kH, l2, barA, d2, true, true, cw);
    r.Rect(10 + 12 * cw, 132, 3 * cw, 17, 0x0094DD);
    const QImage reference = r.Done();

    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Differences(grab, reference, QRect(0, 10 + 30 * row, 700, kH)), 0);
    }
    // The cells of C before its bar are grey, those on it black.
    EXPECT_EQ(grab.pixelColor(10 + 2 * cw + 5, 80), QColor(160, 160, 160));
    EXPECT_EQ(grab.pixelColor(10 + 4 * cw + 5, 71), QColor(0, 0, 0));
}

TEST_F(WindowTrackDrawing, PegAndEffectRepeatsAndACollapsedPegsChildrenMatchTheReference)
{
    TL_Layer& peg = Layer(scene.peg);
    TL_Layer& effect = Layer(scene.effect);
    ASSERT_EQ(peg.GetTrack()->GetNumberOfFrames(), 30);
    ASSERT_EQ(dynamic_cast<TL_PegLayer&>(peg).GetPegDuration(), 10);
    ASSERT_EQ(effect.GetTrack()->GetNumberOfFrames(), 30);
    ASSERT_EQ(dynamic_cast<TL_EffectLayer&>(effect).GetEffectDuration(), 10);
    const auto [childStart, childCount] = ChildRange(scene.peg);
    ASSERT_EQ(childStart, 0);
    ASSERT_EQ(childCount, 37);
    const int cw = 8;
    const unsigned long barP = peg.GetTrack()->GetBarColor();
    const unsigned long barE = effect.GetTrack()->GetBarColor();

    auto drawAll = [&](TL_GraphicToolbox* t) {
        peg.DrawTrack(t, control, 10, 10, cw, false, {}, false, 0, 80, mapper);
        effect.DrawTrack(t, control, 10, 40, cw, false, {}, false, 0, 80, mapper);
    };
    window->paint = drawAll;
    const QImage grab = Grab();

    Reference r(grab.size());
    // The peg: children's mini bar, the bar, the repeats past the duration: fill from cell 10, ticks at 10, 19, 28.
    const auto miniBar = [&](Reference& ref, int y, unsigned long bar, int start, int count) {
        ref.Box(10 + start * cw, y + 6, count * cw, 6, L(bar), bar, D(bar), true, true, 0);
    };
    miniBar(r, 10, barP, childStart, childCount);
    r.Box(10, 10, 30 * cw, kH, L(barP), barP, D(barP), true, true, cw);
    r.Rect(10 + 10 * cw, 12, 20 * cw - 1, 14, L(barP));
    for (int tick : {10, 19, 28})
        r.Line(10 + tick * cw, 12, 10 + tick * cw, 25, 0);
    r.Symbols(peg, control, 10, 10, cw, 0, 79, {});
    // The effect: its children are itself and its group; fill from 10, ticks at 10 and 20.
    const auto [effectStart, effectCount] = ChildRange(scene.effect);
    miniBar(r, 40, barE, effectStart, effectCount);
    r.Box(10, 40, 30 * cw, kH, L(barE), barE, D(barE), true, true, cw);
    r.Rect(10 + 10 * cw, 42, 20 * cw - 1, 14, L(barE));
    for (int tick : {10, 20})
        r.Line(10 + tick * cw, 42, 10 + tick * cw, 55, 0);
    r.Symbols(effect, control, 10, 40, cw, 0, 79, {});
    const QImage reference = r.Done();
    EXPECT_EQ(Differences(grab, reference, QRect(0, 10, 700, kH)), 0);
    EXPECT_EQ(Differences(grab, reference, QRect(0, 40, 700, kH)), 0);
    // The ticks themselves: black at 10, 19, 28 inside the fill.
    for (int tick : {10, 19, 28})
        EXPECT_EQ(grab.pixelColor(10 + tick * cw, 18), QColor(0, 0, 0)) << tick;
    EXPECT_NE(grab.pixelColor(10 + 20 * cw, 18), QColor(0, 0, 0));

    // Collapsed and selected whole: grey fill, white ticks, bars over the children's range (to frame 36).
    peg.SetCollapsed(true);
    window->paint = [&](TL_GraphicToolbox* t) { peg.DrawTrack(t, control, 10, 10, cw, true, {}, false, 0, 80, mapper); };
    const QImage collapsed = Grab();
    peg.SetCollapsed(false);
    Reference rc(collapsed.size());
    miniBar(rc, 10, barP, childStart, childCount);
    rc.Box(10, 10, 30 * cw, kH, L(barP), barP, D(barP), true, true, cw);
    rc.SelectionBars(10, 10 + 37 * cw - 1, 10, true);
    rc.Rect(10 + 10 * cw, 12, 20 * cw - 1, 14, 0xC0C0C0);
    for (int tick : {10, 19, 28})
        rc.Line(10 + tick * cw, 12, 10 + tick * cw, 25, 0xFFFFFF);
    rc.Symbols(peg, control, 10, 10, cw, 0, 79, {});
    EXPECT_EQ(Differences(collapsed, rc.Done(), QRect(0, 10, 700, kH)), 0);
    // The bars reach past the peg's own bar, over its child's frames.
    EXPECT_EQ(collapsed.pixelColor(10 + 35 * cw, 11), QColor(0, 0, 0));
}

TEST_F(WindowTrackDrawing, WaveformColumnsFollowTheTonesPeaks)
{
    TL_Layer& sound = Layer(scene.voice);
    ASSERT_EQ(sound.GetTrack()->GetStartFrame(), 0);
    ASSERT_EQ(sound.GetTrack()->GetNumberOfFrames(), 24);
    const int cw = 6;
    const int first = 2;
    const int count = 30; // past the bar's end: the columns stop at frame 23
    window->paint = [&](TL_GraphicToolbox* t) {
        sound.DrawTrack(t, control, 10, 10, cw, false, {}, false, first, count, mapper);
        sound.DrawTrack(t, control, 10, 40, cw, true, {}, false, first, count, mapper);
    };
    const QImage grab = Grab();

    // Heights from the model's pairs: half-open ranges per column, never past the last pair.
    SE_WaveForm pairs;
    bool stereo = false;
    scene.voice->GetWaveFormAmplitude(first, 23, pairs, stereo);
    ASSERT_FALSE(pairs.empty());
    const int W = (23 - first + 1) * cw;
    const int P = static_cast<int>(pairs.size());
    std::vector<int> heights;
    for (int i = 0; i < W; ++i) {
        const int lo = std::min(P, static_cast<int>(i * (static_cast<double>(P) / W)));
        const int hi = std::min(P, static_cast<int>((i + 1) * (static_cast<double>(P) / W)));
        int peak = 0;
        for (int k = std::min(lo, P - 1); k < std::max(hi, std::min(lo, P - 1) + 1); ++k)
            peak = std::max(peak, std::abs((static_cast<signed char>(pairs[static_cast<size_t>(k)].first) +
                                            static_cast<signed char>(pairs[static_cast<size_t>(k)].second)) / 2));
        heights.push_back((peak * 13) >> 7);
    }
    // The tone fades out: the first columns stand taller than the last ones, all within the row.
    EXPECT_GT(heights.front(), heights.back());
    EXPECT_LE(*std::max_element(heights.begin(), heights.end()), 12);
    EXPECT_GE(*std::max_element(heights.begin(), heights.end()), 6);

    const unsigned long bar = sound.GetTrack()->GetBarColor();
    Reference r(grab.size());
    for (int y : {10, 40}) {
        r.Box(10 + first * cw, y, 22 * cw, kH, L(bar), bar, D(bar), false, true, cw);
        if (y == 40)
            r.SelectionBars(10 + first * cw, 10 + first * cw + 22 * cw - 1, y, false); // no bottom bars
        for (int i = 0; i < W; ++i)
            r.Line(10 + first * cw + i, y + 15, 10 + first * cw + i, y + 15 - heights[static_cast<size_t>(i)], 0);
    }
    const QImage reference = r.Done();
    EXPECT_EQ(Differences(grab, reference, QRect(0, 10, 700, kH)), 0);
    EXPECT_EQ(Differences(grab, reference, QRect(0, 40, 700, kH)), 0);
    // A column's top pixel is black, the one above it is not.
    const int x = 10 + first * cw + 3;
    EXPECT_EQ(grab.pixelColor(x, 25 - heights[3]), QColor(0, 0, 0));
    EXPECT_NE(grab.pixelColor(x, 25 - heights[3] - 1), QColor(0, 0, 0));
}

TEST_F(WindowTrackDrawing, TheCameraShowsTheScenesExposureAsAMiniBar)
{
    TL_Layer* camera = nullptr;
    for (int i = 0; i < binding.GetNumberOfInternalLayers(); ++i)
        if (auto* c = dynamic_cast<TL_CameraLayer*>(binding.GetInternalLayer(i)))
            camera = c;
    ASSERT_NE(camera, nullptr) << "the scene has no camera";
    const int start = binding.GetEffectiveExposureStartFrame();
    const int count = binding.GetEffectiveExposureNumberOfFrames(false);
    // Elements A, B, C and the effect: frames 0 to 36.
    ASSERT_EQ(start, 0);
    ASSERT_EQ(count, 37);
    const int cw = 10;
    const TL_CellsSelection cells(3, 2);
    window->paint = [&](TL_GraphicToolbox* t) {
        camera->DrawTrack(t, control, 10, 10, cw, false, {}, false, 0, 60, mapper);
        camera->DrawTrack(t, control, 10, 40, cw, true, cells, false, 5, 20, mapper);
    };
    const QImage grab = Grab();
    const unsigned long bar = camera->GetTrack()->GetBarColor();
    const TL_Track& track = *camera->GetTrack();
    Reference r(grab.size());
    auto background = [&](int y, int first, int visible) {
        int f = std::max(first, track.GetStartFrame());
        const int n = std::min(first + visible, track.GetStartFrame() + track.GetNumberOfFrames()) - f;
        if (n > 0)
            r.Box(10 + f * cw, y, n * cw, kH, L(bar), bar, D(bar), f == track.GetStartFrame(),
                  f + n == track.GetStartFrame() + track.GetNumberOfFrames(), cw);
    };
    // All of it visible: both ends of the mini bar have their edges.
    r.Box(10, 16, 37 * cw, 6, L(bar), bar, D(bar), true, true, 0);
    background(10, 0, 60);
    r.Symbols(*camera, control, 10, 10, cw, 0, 59, {});
    // Cells 5 to 24 visible: the mini bar has neither edge; the selected cells (3-4) lie left of them.
    const int barStart = track.GetStartFrame();
    const int barEnd = barStart + track.GetNumberOfFrames();
    auto selected = [&](int y) {
        const int s = 3, e = 5;
        if (std::min(barStart, e) > s)
            r.Rect(10 + s * cw + 1, y + 2, (std::min(barStart, e) - s) * cw - 2, 14, 0xA0A0A0);
        if (std::min(e, barEnd) > std::max(barStart, s))
            r.Rect(10 + std::max(barStart, s) * cw + 1, y, (std::min(e, barEnd) - std::max(barStart, s)) * cw - 2, kH,
                   0);
        if (e > std::max(barEnd, s))
            r.Rect(10 + std::max(barEnd, s) * cw + 1, y + 2, (e - std::max(barEnd, s)) * cw - 2, 14, 0xA0A0A0);
    };
    selected(40);
    r.Box(10 + 5 * cw, 46, 20 * cw, 6, L(bar), bar, D(bar), false, false, 0);
    background(40, 5, 20);
    selected(40);
    r.Symbols(*camera, control, 10, 40, cw, 5, 24, cells);
    const QImage reference = r.Done();
    EXPECT_EQ(Differences(grab, reference, QRect(0, 10, 700, kH)), 0);
    EXPECT_EQ(Differences(grab, reference, QRect(0, 40, 700, kH)), 0);
}

TEST_F(WindowTrackDrawing, SelectedEffectCellsAndMediaBoxesMatchTheReference)
{
    TL_Layer& effect = Layer(scene.effect);
    const unsigned long barE = effect.GetTrack()->GetBarColor();
    // A media layer of frames 2-11 exposed as two blocks.
    TL_MediaLayer media(nullptr, UT_String("M"), 1, true, false, false, true, 2, 10, 0, 0x3060A0, false, 0,
                        UT_String(), false, false);
    media.GetTrack()->AddBackgroundBox(2, 4);
    media.GetTrack()->AddBackgroundBox(6, 6);
    const unsigned long barM = media.GetTrack()->GetBarColor();
    const int cw = 10;
    const TL_CellsSelection cells(8, 5); // across the effect's duration end (10)
    window->paint = [&](TL_GraphicToolbox* t) {
        effect.DrawTrack(t, control, 10, 10, cw, true, cells, false, 0, 60, mapper);
        media.DrawTrack(t, control, 10, 40, cw, false, {}, false, 0, 60, mapper);
        media.DrawTrack(t, control, 10, 70, cw, true, {}, false, 4, 5, mapper); // whole, cells 4-8 visible
        media.DrawTrack(t, control, 10, 100, cw, true, TL_CellsSelection(0, 4), false, 0, 60, mapper);
    };
    const QImage grab = Grab();

    Reference r(grab.size());
    const auto [start, count] = ChildRange(scene.effect);
    // The effect: selected cells black on the bar, its mini bar and bar, the repeat in light grey
    // with white ticks, the selected cells inside the duration black, past it light grey, white
    // separators between them.
    r.Rect(10 + 8 * cw + 1, 10, 5 * cw - 2, kH, 0);
    r.Box(10 + start * cw, 16, count * cw, 6, L(barE), barE, D(barE), true, true, 0);
    r.Box(10, 10, 30 * cw, kH, L(barE), barE, D(barE), true, true, cw);
    r.Rect(10 + 8 * cw + 1, 10, 5 * cw - 2, kH, 0);
    r.Rect(10 + 10 * cw, 12, 20 * cw - 1, 14, 0xC0C0C0);
    r.Rect(10 + 8 * cw + 1, 12, 2 * cw - 2, 14, 0);
    r.Rect(10 + 10 * cw + 1, 12, 3 * cw - 2, 14, 0xC0C0C0);
    for (int i = 0; i < 4; ++i)
        r.Line(10 + (8 + i) * cw + cw - 1, 12, 10 + (8 + i) * cw + cw - 1, 25, 0xFFFFFF);
    for (int tick : {10, 20})
        r.Line(10 + tick * cw, 12, 10 + tick * cw, 25, 0xFFFFFF);
    r.Symbols(effect, control, 10, 10, cw, 0, 59, cells);
    // The media blocks whole, each with its four edges.
    for (int y : {40, 70, 100}) {
        r.Box(10 + 2 * cw, y, 4 * cw, kH, L(barM), barM, D(barM), true, true, cw);
        r.Box(10 + 6 * cw, y, 6 * cw, kH, L(barM), barM, D(barM), true, true, cw);
    }
    // Whole media layer selected: its visible cells (4-8) as a cell selection, black on the bar.
    r.Rect(10 + 4 * cw + 1, 70, 5 * cw - 2, kH, 0);
    // Cells 0-3: grey before the bar (0-1), black on it (2-3).
    r.Rect(10 + 1, 102, 2 * cw - 2, 14, 0xA0A0A0);
    r.Rect(10 + 2 * cw + 1, 100, 2 * cw - 2, kH, 0);
    const QImage reference = r.Done();
    for (int y : {10, 40, 70, 100}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(Differences(grab, reference, QRect(0, y, 700, kH)), 0);
    }
}

} // namespace
