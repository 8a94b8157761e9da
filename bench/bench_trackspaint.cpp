// The tracks' paint: 50 rows by 400 visible cells at a cell width of 5 (48
// drawing elements with exposure boxes and symbols, a peg shorter than the
// scene so its bar overflows into repeats, one sound row with its waveform),
// then the same paint one page (400 cells) further, as a scroll repaints.
// Beside it, a bare Qt peer: QPainter on the same raster image filling the
// same row backgrounds, column lines, exposure boxes with their edges and a
// mark per exposed cell. Milliseconds and the ratio.

#include "document/SoundTestSupport.h"

#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_PegLevelObj.h"
#include "timeline/layers/BindingDouble.h"
#include "timeline/layers/TL_Layer.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"
#include "timeline/views/TL_TracksControl.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// The image that all benchmarks paint into follows from these numbers: 400 cells of 5 pixels by 50
// rows of 19 pixels, that is 2000 by 950.
constexpr int kElements = 48;
// Three pages of 400 cells, so the scrolled page (cells 400 to 799) still lies inside the scene.
constexpr int kFrames = 1200;
constexpr int kCells = 400;
constexpr int kCw = 5;
constexpr int kRowHeight = 19;
// The two extra rows are the peg and the sound level. BM_TracksPaint compares the binding's layer
// count with this number.
constexpr int kRows = kElements + 2;

struct Scene {
    SoundEnvironment sound;
    std::unique_ptr<CAnimationSetObj> project;
    CDopeSheetObj* scene = nullptr;
    TestBinding binding;
    TL_TracksControl control{nullptr, kCw};

    Scene()
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim(UT_String("First"));
        scene = new CDopeSheetObj();
        scene->Initialize(project->GetNextDopeSheetId(), UT_String("Paint"), project->GetMainPaletteList());
        project->AddDopeSheet(scene, -1);
        project->GetMainPaletteList()->AddNewScene(scene->GetDopeSheetId());
        project->SetCurrentDopeSheet(scene, CAnimationSetObj::ProjectScene);

        for (int e = 0; e < kElements; ++e) {
            auto* element = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Ink" + std::to_string(e)),
                                                                 scene->GetNextLevelId());
            element->CreateCells(0, false, kFrames);
            // Holds run from 1 to 6 frames and then start over: element 0 holds 1, element 5 holds
            // 6, element 6 holds 1 again. All six divide 1200, so the last exposure ends exactly
            // at the scene's end.
            const int hold = 1 + e % 6;
            for (int frame = 0; frame < kFrames; frame += hold) {
                // Every ninth exposure is left empty. With a hold of 3, frames 24 to 26 are the
                // first gap, since 24 / 3 = 8.
                if ((frame / hold) % 9 == 8)
                    continue; // a gap now and then
                element->SetCellDrawingId(element->CreateDrawing(), static_cast<unsigned>(frame), hold);
            }
            scene->AddLevel(element, false);
        }
        // Shorter than the scene: its bar repeats to the scene's end.
        scene->AddLevel(AS_PegLevelObj::BuildPeg(UT_String("Peg"), scene->GetNextLevelId(), 90), false);

        auto* voice = AS_SoundLevel::BuildLevel(UT_String("Voice"), scene->GetNextLevelId());
        scene->AddLevel(voice, false);
        const PL_FileSpec tone = sound.Tone("tone.wav", 40.0);
        voice->Import(sound.manager().CreateImportedFile(tone), 0);
        // The waveform is computed here, during setup, so the timed paints do not include this
        // call. A null buffer skips the step.
        if (SE_SoundBufferIntrf* buffer = voice->GetBufferAt(0))
            buffer->ComputeWaveForm(nullptr);

        // The order follows the data: the observable takes the scene and its composition order,
        // the binding is connected to the observable and updated, and only then does the control
        // receive the binding's layers.
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        AS_GlobalCellIteratorObservable.SetEmptySelection();
        binding.ConnectToDataSet(project.get(), &AS_GlobalCellIteratorObservable, nullptr);
        binding.MarkForUpdate(true);
        binding.Update(true);
        control.SetLayerList(&binding);
        // The control spans the whole scene, 6000 pixels wide, not just one page, so the second
        // page starting at x = 2000 is within its size.
        control.SetSize(kFrames * kCw, kRows * kRowHeight);
        control.SetCurrentFrame(120, false);
    }
};

Scene& TheScene()
{
    // Built on first use, which comes after main has made the QApplication, and shared by both
    // track benchmarks. It is never deleted, so its destructor does not run at exit, when the
    // application object is already gone.
    static Scene* scene = new Scene();
    return *scene;
}

QImage& Target()
{
    static QImage image(kCells * kCw, kRows * kRowHeight, QImage::Format_RGB32);
    return image;
}

// One page of tracks from the cell `first`.
void PaintTracks(Scene& s, int first)
{
    // The painter is made for each page, as in the peer, so both sides pay for starting and ending
    // it. The toolbox is declared after the painter it points to and is therefore destroyed first.
    QPainter painter(&Target());
    TL_GraphicToolbox toolbox(&painter, nullptr);
    // For first = 400 the two x values are -2000 and 2000: the offset cancels the start of the
    // page, which brings cell 400 to the left edge of the image.
    s.control.Draw(&toolbox, -first * kCw, 0, first * kCw, 0, kCells * kCw, kRows * kRowHeight);
}

void BM_TracksPaint(benchmark::State& state)
{
    Scene& s = TheScene();
    // A wrong row count would make the comparison with the 50-row peer meaningless. After
    // SkipWithError the loop below runs no iterations.
    if (s.binding.GetNumberOfLayers() != kRows)
        state.SkipWithError("the scene did not give 50 rows");
    for (auto _ : state)
        PaintTracks(s, 0);
}

void BM_TracksPaintAndScroll(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) {
        PaintTracks(s, 0);
        PaintTracks(s, kCells);
    }
}

// The same kinds of primitives with a bare QPainter: per row a background,
// per cell a column line, per exposure (hold) a box with four edges and
// a mark for each exposed cell.
void PeerPage(QPainter& painter)
{
    for (int row = 0; row < kRows; ++row) {
        const int top = row * kRowHeight;
        painter.fillRect(0, top, kCells * kCw, kRowHeight, row % 2 ? QColor(237, 243, 254) : QColor(Qt::white));
        const int hold = 1 + row % 6;
        // The last box may pass the right edge: with a hold of 3 it starts at cell 399 and covers
        // x 1995 to 2009, and QPainter clips it at 2000.
        for (int cell = 0; cell < kCells; cell += hold) {
            const int x = cell * kCw;
            const int w = hold * kCw;
            // The box leaves two pixels free above and below. It is 15 pixels high, so its last
            // line is top + 16, the same line that the bottom edge uses.
            painter.fillRect(x, top + 2, w, kRowHeight - 4, QColor(200, 210, 230));
            painter.setPen(QColor(255, 255, 255));
            painter.drawLine(x, top + 2, x + w - 1, top + 2);
            painter.drawLine(x, top + 2, x, top + kRowHeight - 3);
            painter.setPen(QColor(80, 80, 80));
            painter.drawLine(x + w - 1, top + 2, x + w - 1, top + kRowHeight - 3);
            painter.drawLine(x, top + kRowHeight - 3, x + w - 1, top + kRowHeight - 3);
            for (int c = 0; c < hold; ++c)
                painter.fillRect(x + c * kCw + 1, top + 8, 3, 3, QColor(40, 40, 40));
        }
    }
    // Drawn after the boxes so that the lines stay visible over them, on the last pixel column of
    // each cell: x = 4, 9, 14 and so on.
    painter.setPen(QColor(212, 208, 200));
    for (int cell = 0; cell < kCells; ++cell)
        painter.drawLine(cell * kCw + kCw - 1, 0, cell * kCw + kCw - 1, kRows * kRowHeight - 1);
}

void BM_QtPainterPeer(benchmark::State& state)
{
    for (auto _ : state) {
        QPainter painter(&Target());
        PeerPage(painter);
    }
}

void BM_QtPainterPeerTwoPages(benchmark::State& state)
{
    for (auto _ : state) {
        for (int page = 0; page < 2; ++page) {
            QPainter painter(&Target());
            PeerPage(painter);
        }
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregates such as mean and median are left out. With repetitions each run overwrites
        // the one before, so the last one is kept.
        for (const Run& r : runs)
            if (r.aggregate_name.empty())
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // A benchmark that a filter left out has no entry, and the map then yields 0. The
        // divisions below guard against a zero peer and print a ratio of 0.
        const double paint = times["BM_TracksPaint"];
        const double peer = times["BM_QtPainterPeer"];
        const double scroll = times["BM_TracksPaintAndScroll"];
        const double peer2 = times["BM_QtPainterPeerTwoPages"];
        std::printf("\ntracks paint, 50 rows x 400 cells at 5 px: %.3f ms; bare QPainter peer %.3f ms; ratio %.2f\n",
                    paint, peer, peer > 0 ? paint / peer : 0.0);
        std::printf("paint and one-page scroll: %.3f ms; peer two pages %.3f ms; ratio %.2f\n", scroll, peer2,
                    peer2 > 0 ? scroll / peer2 : 0.0);
    }
    std::map<std::string, double> times;
};

} // namespace

// The names must match the keys in RatioReporter::Finalize, and the millisecond unit must stay,
// because the reporter prints the adjusted times as ms without converting them.
BENCHMARK(BM_TracksPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TracksPaintAndScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtPainterPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtPainterPeerTwoPages)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the QApplication is constructed, so the variable has to
    // be set before that. A value given by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
