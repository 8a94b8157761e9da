// The exposure-sheet grid over 10,000 frames by 200 drawing elements: one
// paint of a 1600x1000 viewport (text rows and 80-pixel thumbnail rows), a
// paint of 80-pixel rows showing cached drawing thumbnails, a one-row scroll,
// a page scroll, a jump to the end and setting the size, each
// beside a QTableView of the same size over a QAbstractTableModel that answers
// the same texts from the same scene through a QStyledItemDelegate. Both paint
// into one QImage. Ratios and each widget's heap growth are printed at the end.
// The "strip" scrolls are the way a shown window scrolls: the pixels still in
// view are moved in the window's backing store and only the uncovered strip
// is painted, through the widget's own update requests; the pixels each
// scroll painted are counted from the paint events.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "core/base/UT_Id.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/grid/DS_DopeSheetGridItem.h"
#include "exposuresheet/thumbnails/CThumbnailDrawingMgr.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QPaintEvent>
#include <QStyledItemDelegate>
#include <QTableView>

#if defined(VZ_MIMALLOC)
#include <mimalloc.h>
#else
#include <malloc.h>
#endif

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace {

// Frames are rows and levels are columns throughout. BareArea computes its scroll ranges from
// these numbers as well.
constexpr int kFrames = 10000;
constexpr int kLevels = 200;
constexpr int kW = 1600, kH = 1000;

#if defined(VZ_MIMALLOC)
// The bytes in the blocks this thread's heap holds (the widgets are made on it).
size_t HeapInUse()
{
    size_t used = 0;
    // With the second argument false, the visitor runs once per heap area and not once per block.
    // An area with 10 used blocks of 64 bytes adds 640 to the sum; returning true keeps the visit
    // going.
    mi_heap_visit_blocks(
        mi_heap_get_default(), false,
        [](const mi_heap_t*, const mi_heap_area_t* area, void*, size_t, void* sum) {
            *static_cast<size_t*>(sum) += area->used * area->block_size;
            return true;
        },
        &used);
    return used;
}
#else
// Blocks that malloc serves through mmap are counted in another field, so they do not show up
// here.
size_t HeapInUse() { return mallinfo2().uordblks; }
#endif

// The scene: every element exposes drawings held 4 frames each.
struct Sheet {
    std::unique_ptr<CAnimationSetObj> project;
    // A plain pointer obtained from the project, which has to be initialized first. The Sheet owns
    // only the project.
    CDopeSheetObj* scene = nullptr;
    Sheet()
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim("Scene");
        scene = project->GetCurrentDopeSheet();
        for (int e = 0; e < kLevels; ++e) {
            // The drawings of the first screen have art, so thumbnails can be shown.
            const bool art = e < 20;
            auto* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String(("E" + std::to_string(e)).c_str()),
                                                               scene->GetNextLevelId());
            scene->AddLevel(level, false);
            level->CreateCells(0, false, kFrames);
            // Drawing names count up from 1, one for every 4 frames: f = 8 creates drawing "3" and
            // exposes it on frames 8 to 11. 10,000 divides by 4, so the last drawing covers 9996
            // to 9999 exactly and each level gets 2,500 drawings.
            for (int f = 0; f < kFrames; f += 4) {
                const DopeSheetDrawingId id = level->CreateDrawing(UT_String(std::to_string(f / 4 + 1).c_str()));
                level->SetCellDrawingId(id, static_cast<unsigned>(f), 4);
                // Six drawings on each of the first 20 levels get art. A 1000-pixel viewport shows
                // at most 14 rows of 80 pixels, so 24 frames are enough for the first screen while
                // the scene stays cheap to build.
                if (art && f < 24)
                    level->GetDrawing(id)->CreateDrawing();
            }
        }
    }
    // The destructor body runs before the members are destroyed, so the open-project pointer is
    // cleared while the project still exists.
    ~Sheet() { CAnimationSetObj::SetOpenProject(nullptr); }
};

Sheet& TheSheet()
{
    // Built on the first call and shared by every benchmark. main makes that first call, which
    // keeps the long build out of the timings and out of the heap figures.
    static Sheet sheet;
    return sheet;
}

class SheetModel : public QAbstractTableModel {
public:
    // The item is kept as a plain pointer and is not owned by the model.
    SheetModel(DS_DopeSheetGridItem* item, int frames, int levels, bool pictures = false)
        : m_item(item), m_frames(frames), m_levels(levels), m_pictures(pictures)
    {
    }
    int rowCount(const QModelIndex&) const override { return m_frames; }
    int columnCount(const QModelIndex&) const override { return m_levels; }
    // A row is used directly as the frame, while a column goes through LevelAt to find its level.
    // Roles other than the text, and the picture when pictures are on, get an empty QVariant, so
    // the delegate falls back to the view's defaults.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DecorationRole && m_pictures) {
            const QPixmap picture = m_item->GetDrawingPixmap(m_item->LevelAt(index.column()), index.row());
            // A null pixmap is turned into an empty QVariant, so the delegate sees a cell with no
            // decoration at all and not one with an empty picture.
            return picture.isNull() ? QVariant() : QVariant(picture);
        }
        if (role != Qt::DisplayRole)
            return {};
        return m_item->GetDrawingText(m_item->LevelAt(index.column()), index.row()).ToQString();
    }
    void Resize(int frames, int levels)
    {
        // Both counts must change between the begin and end calls: the reset tells the attached
        // view to drop what it knew about the old size and ask again.
        beginResetModel();
        m_frames = frames;
        m_levels = levels;
        endResetModel();
    }

private:
    DS_DopeSheetGridItem* m_item;
    int m_frames, m_levels;
    bool m_pictures;
};

struct GridWidget {
    std::unique_ptr<CThumbnailDrawingMgr> cache;
    std::unique_ptr<DS_DopeSheetGrid> grid;
    std::unique_ptr<DS_DopeSheetGridItem> item;
    size_t heap = 0;
    explicit GridWidget(bool thumbnails, bool pictures = false, bool onScreen = false)
    {
        // The figure covers the grid, its item, the optional thumbnail cache and whatever show()
        // allocates. The scene must exist already, or its allocations would be counted here too.
        const size_t before = HeapInUse();
        grid = std::make_unique<DS_DopeSheetGrid>(kFrames, kLevels);
        if (pictures) {
            cache = std::make_unique<CThumbnailDrawingMgr>();
            cache->Initialize(grid.get());
            grid->SetThumbnailDrawingManager(cache.get());
        }
        item = std::make_unique<DS_DopeSheetGridItem>(grid.get());
        item->SetProject(TheSheet().project.get(), TheSheet().scene);
        grid->SetCellSource(item.get());
        grid->SetShowThumbnail(thumbnails);
        grid->AdjustAllRows();
        grid->resize(kW, kH);
        // With this attribute show() lays the widget out as visible but puts no window on the
        // screen, which is enough for render(). The strip scrolls need a really shown window with
        // a backing store, so they pass onScreen.
        if (!onScreen)
            grid->setAttribute(Qt::WA_DontShowOnScreen);
        grid->show();
        heap = HeapInUse() - before;
    }
    // Renders the viewport alone, without headers or scroll bars, and repaints all of it whatever
    // part was out of date.
    void Paint(QImage& image) { grid->viewport()->render(&image); }
};

struct TableWidget {
    std::unique_ptr<QTableView> view;
    std::unique_ptr<SheetModel> model;
    std::unique_ptr<CThumbnailDrawingMgr> cache;
    std::unique_ptr<DS_DopeSheetGrid> host; // flags and thumbnail cache for the model
    std::unique_ptr<DS_DopeSheetGridItem> item;
    size_t heap = 0;
    explicit TableWidget(bool thumbnails, bool pictures = false, bool onScreen = false)
    {
        // A grid without rows or columns that is never shown; it exists so that the item can be
        // built and asked for texts and pictures.
        host = std::make_unique<DS_DopeSheetGrid>(0, 0);
        if (pictures) {
            cache = std::make_unique<CThumbnailDrawingMgr>();
            cache->Initialize(host.get());
            host->SetThumbnailDrawingManager(cache.get());
        }
        item = std::make_unique<DS_DopeSheetGridItem>(host.get());
        item->SetProject(TheSheet().project.get(), TheSheet().scene);
        // Taken after the host, cache and item are built, so the table's heap figure holds only
        // the view, its delegate and the model, plus what showing them allocates.
        const size_t before = HeapInUse();
        model = std::make_unique<SheetModel>(item.get(), kFrames, kLevels, pictures);

        view = std::make_unique<QTableView>();
        // setItemDelegate does not take ownership; the delegate is freed because the view is its
        // parent.
        view->setItemDelegate(new QStyledItemDelegate(view.get()));
        view->setModel(model.get());
        // Fixed sections keep the header from measuring cell contents, so the row height set on
        // the next line holds for all rows.
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setDefaultSectionSize(thumbnails ? 80 : 20);
        view->horizontalHeader()->setDefaultSectionSize(100);
        view->setAlternatingRowColors(true);
        if (pictures)
            view->setIconSize(QSize(50, 50));
        view->resize(kW, kH);
        if (!onScreen)
            view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        heap = HeapInUse() - before;
    }
    void Paint(QImage& image) { view->viewport()->render(&image); }
};

std::map<std::string, double> g_ns;
// Keyed by widget and row kind. The library may call a benchmark function several times while it
// looks for an iteration count, and each call overwrites the entry, so the last one is printed.
std::map<std::string, size_t> g_heap;

QImage& Target()
{
    // Premultiplied ARGB is a format Qt's raster engine draws into directly, so no pixel
    // conversion is added to either widget's time.
    static QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
    return image;
}

template <class W>
void BM_Paint(benchmark::State& state, bool thumbnails)
{
    // The widget is built and shown before the loop, so only painting is timed.
    W w(thumbnails);
    for (auto _ : state)
        w.Paint(Target());
    g_heap[std::string(std::is_same_v<W, GridWidget> ? "grid" : "QTableView") +
           (thumbnails ? ", 80-px rows" : ", text rows")] = w.heap;
}

// Thumbnails shown: the first paint renders them into the cache (not timed),
// the timed paints draw the cached pictures.
template <class W>
void BM_PaintPictures(benchmark::State& state)
{
    W w(true, true);
    w.Paint(Target());
    for (auto _ : state)
        w.Paint(Target());
    g_heap[std::string(std::is_same_v<W, GridWidget> ? "grid" : "QTableView") + ", thumbnails shown"] = w.heap;
}

// Every iteration moves the scroll bar and then renders the whole viewport, so this measures a
// scroll with a full repaint. StripScrolling measures the partial one.
template <class W, class Scrolled>
void Scrolling(benchmark::State& state, Scrolled scroll)
{
    W w(false);
    QAbstractScrollArea* area = nullptr;
    // The branch has to be chosen at compile time: GridWidget has no view member and TableWidget
    // has no grid member, so a plain if would not compile.
    if constexpr (std::is_same_v<W, GridWidget>)
        area = w.grid.get();
    else
        area = w.view.get();
    w.Paint(Target());
    for (auto _ : state) {
        scroll(area);
        w.Paint(Target());
    }
}

// One row down: the grid's single step is a row's height in pixels, the
// table's (scrolling per item) one row.
void OneRow(QAbstractScrollArea* a)
{
    QScrollBar* bar = a->verticalScrollBar();
    const int step = bar->singleStep();
    // Going back to 0 shortly before the end makes the bar move on every call; at the maximum
    // setValue would change nothing and no repaint would follow. With a maximum of 199,000 and a
    // step of 20, the value 198,940 goes to 198,960 and the next call returns to 0.
    bar->setValue(bar->value() >= bar->maximum() - 2 * step ? 0 : bar->value() + step);
}
void OnePage(QAbstractScrollArea* a)
{
    QScrollBar* bar = a->verticalScrollBar();
    // Wraps like OneRow, two pages before the end. If the range is shorter than two pages the bar
    // stays at 0.
    bar->setValue(bar->value() >= bar->maximum() - 2 * bar->pageStep() ? 0 : bar->value() + bar->pageStep());
}
void ToEnd(QAbstractScrollArea* a)
{
    QScrollBar* bar = a->verticalScrollBar();
    // Alternates between both ends, so the time per iteration is the mean of jumps down and jumps
    // back up.
    bar->setValue(bar->value() == bar->maximum() ? 0 : bar->maximum());
}

// What a viewport is asked to paint.
class PaintedArea : public QObject {
public:
    long long pixels = 0;
    long long events = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++events;
            // The region is summed rectangle by rectangle, because the bounding rectangle of
            // separate strips would count pixels that are not painted. A strip of 1600 by 20 adds
            // 32,000.
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels += static_cast<long long>(r.width()) * r.height();
        }
        // Returning false lets the event go on to the viewport; returning true would swallow the
        // paint being measured.
        return false;
    }
};

// Delivers the pending update requests: the repaint a shown window makes.
void Flush()
{
    // A scroll only queues its repaint. Without this call the timed loop would move the scroll bar
    // and leave the painting out.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Mean pixels per scroll under the name given to StripScrolling, printed by
// RatioReporter::Finalize.
std::map<std::string, double> g_stripPixels;

// The floor of a strip scroll: a scroll area of the same size whose
// viewport moves its pixels and fills the uncovered strip with one colour.
class BareArea : public QAbstractScrollArea {
public:
    BareArea()
    {
        // Promises that paintEvent covers every pixel it is asked for, so Qt does not fill the
        // background first and the strip is painted once.
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        resize(kW, kH);
        // 10,000 rows of 20 pixels less the 1,000 visible ones give a maximum of 199,000; across,
        // 200 columns of 100 pixels less 1,600 give 18,400.
        verticalScrollBar()->setRange(0, kFrames * 20 - kH);
        verticalScrollBar()->setSingleStep(20);
        horizontalScrollBar()->setRange(0, kLevels * 100 - kW);
    }

protected:
    // The inherited version updates the whole viewport. QWidget::scroll moves the pixels and asks
    // for a repaint of the uncovered part only.
    void scrollContentsBy(int dx, int dy) override { viewport()->scroll(dx, dy); }
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), Qt::white);
    }
};

struct BareWidget {
    std::unique_ptr<BareArea> area;
    // The three flags are ignored; they are there so that StripScrolling can build this type with
    // the same call as the other two.
    BareWidget(bool, bool, bool)
    {
        area = std::make_unique<BareArea>();
        area->show();
    }
};

template <class W>
void StripScrolling(benchmark::State& state, const char* name)
{
    W w(false, false, true);
    QAbstractScrollArea* area = nullptr;
    if constexpr (std::is_same_v<W, GridWidget>)
        area = w.grid.get();
    else if constexpr (std::is_same_v<W, BareWidget>)
        area = w.area.get();
    else
        area = w.view.get();
    // Lets the paints and layout caused by showing the window finish before the filter is
    // installed, so that they are not counted as scroll pixels.
    for (int i = 0; i < 5; ++i)
        Flush();
    PaintedArea painted;
    area->viewport()->installEventFilter(&painted);
    for (auto _ : state) {
        OneRow(area);
        Flush();
    }
    area->viewport()->removeEventFilter(&painted);
    const double iterations = static_cast<double>(state.iterations());
    // Guards against a run in which no repaint arrived, where zero pixels and a short time would
    // pass for a very good result.
    if (painted.events == 0)
        state.SkipWithError("the scrolls painted nothing");
    state.counters["px_per_scroll"] = static_cast<double>(painted.pixels) / iterations;
    state.counters["viewport_px"] = static_cast<double>(area->viewport()->width()) * area->viewport()->height();
    g_stripPixels[name] = static_cast<double>(painted.pixels) / iterations;
}

// These function names are also the keys by which RatioReporter finds its results. Renaming one
// without changing the pairs table makes its ratio line disappear without an error.
void BM_GridPaintText(benchmark::State& s) { BM_Paint<GridWidget>(s, false); }
void BM_TablePaintText(benchmark::State& s) { BM_Paint<TableWidget>(s, false); }
void BM_GridPaintThumbRows(benchmark::State& s) { BM_Paint<GridWidget>(s, true); }
void BM_TablePaintThumbRows(benchmark::State& s) { BM_Paint<TableWidget>(s, true); }
void BM_GridPaintThumbnails(benchmark::State& s) { BM_PaintPictures<GridWidget>(s); }
void BM_TablePaintThumbnails(benchmark::State& s) { BM_PaintPictures<TableWidget>(s); }
void BM_GridScrollRow(benchmark::State& s) { Scrolling<GridWidget>(s, OneRow); }
void BM_TableScrollRow(benchmark::State& s) { Scrolling<TableWidget>(s, OneRow); }
void BM_GridScrollRowStrip(benchmark::State& s) { StripScrolling<GridWidget>(s, "grid"); }
void BM_TableScrollRowStrip(benchmark::State& s) { StripScrolling<TableWidget>(s, "QTableView"); }
void BM_BareScrollRowStrip(benchmark::State& s) { StripScrolling<BareWidget>(s, "bare area"); }
void BM_GridScrollPage(benchmark::State& s) { Scrolling<GridWidget>(s, OnePage); }
void BM_TableScrollPage(benchmark::State& s) { Scrolling<TableWidget>(s, OnePage); }
void BM_GridJumpEnd(benchmark::State& s) { Scrolling<GridWidget>(s, ToEnd); }
void BM_TableJumpEnd(benchmark::State& s) { Scrolling<TableWidget>(s, ToEnd); }

void BM_GridSetSize(benchmark::State& state)
{
    GridWidget w(false);
    bool big = false;
    for (auto _ : state) {
        // Flipped before use, so the first iteration shrinks to 5,000 by 100 and the next grows
        // back to full size. Each iteration therefore makes a real change.
        big = !big;
        w.grid->setNumFrames(big ? kFrames : kFrames / 2);
        w.grid->setNumLevels(big ? kLevels : kLevels / 2);
    }
}
void BM_TableSetSize(benchmark::State& state)
{
    TableWidget w(false);
    bool big = false;
    for (auto _ : state) {
        big = !big;
        w.model->Resize(big ? kFrames : kFrames / 2, big ? kLevels : kLevels / 2);
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregates such as mean and median are skipped. With repetitions, each run overwrites
        // the one before it, so the last one counts.
        for (const Run& r : runs)
            if (!r.aggregate_name.size())
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Each ratio divides the second column's time by the third's. The "bare area" row sets the
        // floor against the table, not the grid. An argument or a fixed iteration count would add
        // a suffix to the reported name and break the lookup.
        const char* pairs[][3] = {{"paint text rows", "BM_GridPaintText", "BM_TablePaintText"},
                                  {"paint 80-px rows", "BM_GridPaintThumbRows", "BM_TablePaintThumbRows"},
                                  {"paint thumbnails", "BM_GridPaintThumbnails", "BM_TablePaintThumbnails"},
                                  {"one-row scroll", "BM_GridScrollRow", "BM_TableScrollRow"},
                                  {"one-row strip scroll", "BM_GridScrollRowStrip", "BM_TableScrollRowStrip"},
                                  {"strip scroll, bare area", "BM_BareScrollRowStrip", "BM_TableScrollRowStrip"},
                                  {"page scroll", "BM_GridScrollPage", "BM_TableScrollPage"},
                                  {"jump to the end", "BM_GridJumpEnd", "BM_TableJumpEnd"},
                                  {"set size", "BM_GridSetSize", "BM_TableSetSize"}};
        std::printf("\ngrid / QTableView time ratio (below 1: the grid is faster)\n");
        // A pair is left out when a filter skipped either side or the divisor is zero. A grid time
        // of 2 ms against 8 ms prints 0.250.
        for (auto& p : pairs)
            if (times.count(p[1]) && times.count(p[2]) && times[p[2]] > 0)
                std::printf("  %-18s %.3f\n", p[0], times[p[1]] / times[p[2]]);
        for (const auto& [name, pixels] : g_stripPixels)
            std::printf("  pixels painted per one-row strip scroll, %-10s %.0f of %d\n", name.c_str(), pixels, kW * kH);
        std::printf("heap growth of a built and shown widget (bytes):\n");
        for (const auto& [name, bytes] : g_heap)
            std::printf("  %-40s %zu\n", name.c_str(), bytes);
    }
    std::map<std::string, double> times;
};

} // namespace

// Both halves of a pair must use the same unit: the stored times are in each benchmark's own unit,
// and Finalize divides them without converting.
BENCHMARK(BM_GridPaintText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TablePaintText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPaintThumbRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TablePaintThumbRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPaintThumbnails)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TablePaintThumbnails)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridScrollRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableScrollRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridScrollRowStrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableScrollRowStrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareScrollRowStrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridScrollPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableScrollPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridJumpEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableJumpEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridSetSize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableSetSize)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Has to happen before QApplication is constructed, which is when the platform plugin is
    // chosen. A value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TheSheet();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
