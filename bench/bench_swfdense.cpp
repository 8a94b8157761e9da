// Dense art both ways: a scene of one drawing element whose every frame is a
// drawing of its own of 300 pencil strokes (short polylines of 4 points on a
// jittered 20 x 15 grid, so few cross), exported to SWF by the export driver
// and the file imported back by the undoable import command.
//
// Peers timed in the same run: a minimal SWF writer of the same strokes
// (one DefineShape3 of straight edges a frame, placed and shown; written
// here straight from the format, no drawing library), and the plain parse of
// the exported file by our own reader (flaMovie::ReadMovieFromBuffer, the
// import's first step, without building drawings) and by swf-parser (node,
// its start included). Our reader keeps each shape's records undecoded until
// they are asked for, so "plain_parse" reads the tags only; "full_parse" also
// decodes every shape's records, which is the whole parse of the file, with
// no drawing built. Counters: seconds, the
// ratios, and milliseconds per frame (equal per-frame costs over the sizes
// mean linear). Arguments: frames (250, 500, 1000).
//
//   build/bench/bin/bench_swfdense

#include "core/base/UT_Progress.h"
#include "core/commands/UT_Command.h"
#include "core/platform/PL_FileSpecs.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "swf/export/FL_ExportDrawing.h"
#include "swf/export/FL_FlashExport.h"
#include "swf/flaGeometry.h"
#include "swf/flaMovie.h"
#include "swf/import/FL_FlashImportCommand.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_CrossingSearch.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"

#include "BenchGuiMain.h"
#include "BenchTiming.h"
#include "render/SceneTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr unsigned kW = 640, kH = 480, kFps = 24;
constexpr int kColumns = 20, kRows = 15; // 300 strokes a frame
constexpr double kCell = 250.0;          // drawing units; the frame is 5000 wide

using Polyline = std::vector<std::pair<double, double>>;

// The strokes of one frame, the same on every run: raw generator words
// mapped by hand (the library's distributions may differ between versions).
std::vector<Polyline> Strokes(unsigned frame)
{
    std::mt19937 rng(1234u + frame);
    const auto unit = [&] { return double(rng() >> 8) / double(1u << 24); };
    std::vector<Polyline> strokes;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            double x = -2500.0 + (c + 0.2 + 0.2 * unit()) * kCell, y = -1875.0 + (r + 0.2 + 0.2 * unit()) * kCell;
            Polyline p{{x, y}};
            for (int k = 0; k < 3; ++k) {
                x += 30.0 + 20.0 * unit();
                y += 50.0 * (unit() - 0.5);
                p.push_back({x, y});
            }
            strokes.push_back(p);
        }
    return strokes;
}

struct Scene {
    st::SceneBuilder s;
    CGraphicOps ops;
    explicit Scene(unsigned frames)
    {
        s.Scene().SetCurrentCamera(s.Camera("camera"));
        AS_VectorGraphicLevelObj* level = s.Drawing("art", 0, 0, 0, 0, CM_Rgba(20, 20, 20, 255), 10, 1);
        const CM_ColorId_t ink = s.Colour(CM_Rgba(30, 30, 160, 255))->GetColorId();
        for (unsigned f = 0; f < frames; ++f) {
            const DopeSheetDrawingId id = f == 0 ? level->GetCellDrawingId(0) : level->CreateDrawing();
            auto* drawing = new GR_VectorDrawingObj;
            GR_DrawingAccess access(&ops);
            access.SetCurrentDrawing(drawing);
            auto* layer = new GR_Layer(drawing, GR_Layer::General);
            drawing->InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
            access.BeginOperations(GR_DrawingAccess::TopologicalFill);
            for (const Polyline& p : Strokes(f)) {
                GR_StrokeData data;
                for (const auto& [x, y] : p)
                    data.Append(GR_Point2d(x, y), true);
                data.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, ink, 4.0f, true));
                access.Insert(data, layer);
            }
            access.EndOperations(true);
            level->GetDrawing(id)->SetDrawingObj(drawing);
            level->SetCellDrawingId(id, f, 1);
        }
    }
    AS_CellIterator Whole()
    {
        AS_CellIterator it(&s.Scene(), s.Order());
        it.BeginVisibleFullIteration(true);
        return it;
    }
};

// ---- the minimal writer ----

class Bits {
public:
    void U(uint32_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            m_acc = uint8_t(m_acc << 1 | ((v >> i) & 1));
            if (++m_n == 8)
                Flush();
        }
    }
    void S(int32_t v, int n) { U(uint32_t(v) & ((n == 32 ? 0u : (1u << n)) - 1u), n); }
    void Align()
    {
        while (m_n)
            U(0, 1);
    }
    void U8(uint8_t v) { Align(), out.push_back(char(v)); }
    void U16(uint16_t v) { U8(uint8_t(v)), U8(uint8_t(v >> 8)); }
    void U32(uint32_t v) { U16(uint16_t(v)), U16(uint16_t(v >> 16)); }
    std::string out;

private:
    void Flush() { out.push_back(char(m_acc)), m_acc = 0, m_n = 0; }
    uint8_t m_acc = 0;
    int m_n = 0;
};

int BitsFor(int32_t v)
{
    uint32_t m = uint32_t(v < 0 ? ~v : v);
    int n = 1;
    while (m) {
        ++n;
        m >>= 1;
    }
    return n;
}

void Tag(std::string& file, int code, const std::string& body)
{
    Bits b;
    b.U16(uint16_t(code << 6 | 0x3f));
    b.U32(uint32_t(body.size()));
    file += b.out + body;
}

std::string MinimalMovie(unsigned frames)
{
    const auto twipsX = [](double x) { return int32_t(std::lround((x / 5000.0 + 0.5) * kW * 20)); };
    const auto twipsY = [](double y) { return int32_t(std::lround((-y / 5000.0 + 0.5 * kH / kW) * kW * 20)); };
    std::string tags;
    for (unsigned f = 0; f < frames; ++f) {
        Bits shape;
        shape.U16(uint16_t(f + 1));
        const int nb = BitsFor(int32_t(kW * 20));
        shape.U(uint32_t(nb), 5);
        shape.S(0, nb), shape.S(int32_t(kW * 20), nb), shape.S(0, nb), shape.S(int32_t(kH * 20), nb);
        shape.U8(0);                           // no fills
        shape.U8(1);                           // one line style
        shape.U16(40), shape.U8(30), shape.U8(30), shape.U8(160), shape.U8(255);
        shape.U(0, 4), shape.U(1, 4);          // fill and line index bits
        for (const Polyline& p : Strokes(f)) {
            const int32_t x0 = twipsX(p[0].first), y0 = twipsY(p[0].second);
            const int mb = std::max(BitsFor(x0), BitsFor(y0));
            shape.U(0, 1), shape.U(0b01001, 5); // style change: line style, move to
            shape.U(uint32_t(mb), 5), shape.S(x0, mb), shape.S(y0, mb);
            shape.U(1, 1);
            int32_t x = x0, y = y0;
            for (size_t k = 1; k < p.size(); ++k) {
                const int32_t nx = twipsX(p[k].first), ny = twipsY(p[k].second);
                const int32_t dx = nx - x, dy = ny - y;
                const int eb = std::max({BitsFor(dx), BitsFor(dy), 2});
                shape.U(1, 1), shape.U(1, 1), shape.U(uint32_t(eb - 2), 4), shape.U(1, 1);
                shape.S(dx, eb), shape.S(dy, eb);
                x = nx, y = ny;
            }
        }
        shape.U(0, 6);
        shape.Align();
        Tag(tags, 32, shape.out);
        Bits place;
        place.U8(f == 0 ? 0x06 : 0x07), place.U16(1), place.U16(uint16_t(f + 1));
        place.U(0, 1), place.U(0, 1), place.U(0, 5); // identity matrix
        place.Align();
        Tag(tags, 26, place.out);
        tags += std::string("\x40\x00", 2); // ShowFrame
    }
    tags += std::string("\0\0", 2);
    Bits head;
    const int nb = BitsFor(int32_t(kW * 20));
    head.U(uint32_t(nb), 5);
    head.S(0, nb), head.S(int32_t(kW * 20), nb), head.S(0, nb), head.S(int32_t(kH * 20), nb);
    head.U16(uint16_t(kFps << 8)), head.U16(uint16_t(frames));
    std::string file = "FWS";
    file.push_back(char(8));
    Bits length;
    length.U32(uint32_t(8 + head.out.size() + tags.size()));
    return file + length.out + head.out + tags;
}

// swf-parser (node) parsing the same file, the process's start included.
double SwfParserMs(const QString& path)
{
    const QString script = QString(VZ_SOURCE_ROOT) + "/tests/swf/node/read_swf.mjs";
    return Millis(
        [&] {
            QProcess node;
            node.setStandardOutputFile(QProcess::nullDevice());
            node.start("node", {script, path});
            node.waitForFinished(-1);
        },
        1);
}

void BM_SwfDenseArt(benchmark::State& state)
{
    const unsigned frames = unsigned(state.range(0));
    Scene scene(frames);
    QTemporaryDir folder;
    const QString movie = folder.filePath("dense.swf"), minimal = folder.filePath("minimal.swf");
    double exportMs = 0, minimalMs = 0, parseMs = 0, fullParseMs = 0, importMs = 0, swfParserMs = 0;
    qint64 bytes = 0;
    size_t minimalBytes = 0;
    int preparedAhead = 0;
    uint64_t crossingRounds = 0;
    for (auto _ : state) {
        const uint64_t roundsBefore = GR_CrossingSearch::ParallelRounds();
        exportMs = Millis(
            [&] {
                FL_FlashExport driver(true, kFps, kW, kH, false, true, false, 80, false, false, *scene.s.Palettes(), 1,
                                      nullptr, nullptr);
                driver.PrepareScene(scene.Whole());
                driver.BeginExport(int(frames));
                driver.ExportScene(scene.Whole());
                driver.EndExport(PL_FileSpec(UT_String(movie)));
                preparedAhead = driver.GetDrawingsPreparedAhead();
            },
            1);
        crossingRounds = GR_CrossingSearch::ParallelRounds() - roundsBefore;
        bytes = QFileInfo(movie).size();
        minimalMs = Millis(
            [&] {
                const std::string file = MinimalMovie(frames);
                QFile out(minimal);
                out.open(QIODevice::WriteOnly);
                out.write(file.data(), qint64(file.size()));
                minimalBytes = file.size();
            },
            1);
        QFile in(movie);
        in.open(QIODevice::ReadOnly);
        const QByteArray written = in.readAll();
        parseMs = Millis(
            [&] {
                flaMovie m;
                m.ReadMovieFromBuffer(reinterpret_cast<const unsigned char*>(written.constData()), int(written.size()),
                                      nullptr);
                benchmark::DoNotOptimize(m.GetFrameCount());
            },
            1);
        fullParseMs = Millis(
            [&] {
                flaMovie m;
                m.ReadMovieFromBuffer(reinterpret_cast<const unsigned char*>(written.constData()), int(written.size()),
                                      nullptr);
                for (flaCharacter* c : m.GetDictionary())
                    if (auto* g = dynamic_cast<flaGeometry*>(c))
                        benchmark::DoNotOptimize(g->BuildBloated());
            },
            1);
        CAnimationSetObj project;
        CAnimationSetObj::SetOpenProject(&project);
        project.InitializeEmptyAnim(UT_String("Scene"));
        UT_SilentProgress progress;
        std::unique_ptr<UT_Command> undo;
        importMs = Millis(
            [&] {
                FL_FlashImportCommand command(PL_FileSpec(UT_String(movie)), UT_String("dense"),
                                              *project.GetCurrentDopeSheet(), project, progress, true);
                undo.reset(command.Execute());
            },
            1);
        undo.reset();
        CAnimationSetObj::SetOpenProject(nullptr);
        swfParserMs = SwfParserMs(movie);
    }
    state.counters["frames"] = frames;
    state.counters["export_s"] = exportMs / 1000.0;
    state.counters["minimal_writer_s"] = minimalMs / 1000.0;
    state.counters["export_vs_minimal"] = minimalMs > 0 ? exportMs / minimalMs : -1.0;
    // The threads that prepare drawings ahead (VZ_SWF_EXPORT_THREADS; 0: none),
    // the drawings so prepared, and the crossing-search rounds run on threads
    // during the export (nested in the preparing threads when both run).
    state.counters["prepare_threads"] = FL_ExportDrawing::PreparingThreads();
    state.counters["prepared_ahead"] = preparedAhead;
    state.counters["crossing_rounds"] = double(crossingRounds);
    state.counters["import_s"] = importMs / 1000.0;
    state.counters["plain_parse_s"] = parseMs / 1000.0;
    state.counters["import_vs_parse"] = parseMs > 0 ? importMs / parseMs : -1.0;
    state.counters["full_parse_s"] = fullParseMs / 1000.0;
    state.counters["import_vs_full_parse"] = fullParseMs > 0 ? importMs / fullParseMs : -1.0;
    state.counters["swfparser_s"] = swfParserMs / 1000.0;
    state.counters["import_vs_swfparser"] = swfParserMs > 0 ? importMs / swfParserMs : -1.0;
    state.counters["export_ms_per_frame"] = exportMs / frames;
    state.counters["import_ms_per_frame"] = importMs / frames;
    state.counters["movie_MB"] = double(bytes) / 1e6;
    state.counters["minimal_MB"] = double(minimalBytes) / 1e6;
}

} // namespace

BENCHMARK(BM_SwfDenseArt)->Arg(250)->Arg(500)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) { return RunBenchmarksInGuiApplication(argc, argv); }
