/*
 * Turns vector drawings into movie shapes, glyphs and text characters and places them in frames.
 * ExportDrawing looks a drawing up by id and modification stamp; on first use it gets an optimised
 * copy, prepared ahead through TakeAhead or made on the spot, and writes its layers as runs of
 * edges. Colours pass through ConvertColor into maps kept for one layer, textures go to the bitmap
 * exporter, and texts go through ExportTexts and createGlyph. Nothing is prepared ahead until
 * SetPlan has run. Failures in the colour code travel up through m_outOfMemory.
 */
#include "swf/export/FL_ExportDrawing.h"

#include "bitmap/BM_PixelMap.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/colour/CM_ColorRecoveryInfo.h"
#include "document/colour/CM_ColorRecoveryMapOwner.h"
#include "core/base/UT_Logging.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_PaletteListObserver.h"
#include "document/colour/CM_Texture.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/project/CDopeSheetObj.h"
#include "swf/export/FL_DrawingPreparer.h"
#include "swf/export/FL_ExportBitmap.h"
#include "swf/export/FL_SizeReporter.h"
#include "swf/flaGeometry.h"
#include "swf/flaMovie.h"
#include "swf/flaPalette.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/geometry/GR_Bezier2d.h"
#include "vector/geometry/GR_BezierDiscretizer.h"
#include "vector/geometry/GR_BezierPath2d.h"
#include "vector/graphics/GR_Color.h"
#include "vector/text/FontManager.h"
#include "vector/text/GR_TextLayer.h"
#include "swf/flaText.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <set>
#include <thread>

namespace {

// The em square of the glyphs of a movie font.
constexpr unsigned kSwfEmSize = 1024;

// Colours are compared by address, not by value. That works because the per-layer colour maps hand
// back the same object for a colour already converted, so neighbouring edges of equal style can
// share a run.
bool IsNewStyle(const flaStyle& a, const flaStyle& b)
{
    return a.straight != b.straight || a.fillStyle0 != b.fillStyle0 || a.fillStyle1 != b.fillStyle1 ||
           a.lineStyle != b.lineStyle;
}

flaRGBA ToFla(const CM_Rgba& c)
{
    flaRGBA out;
    out.red = c.r;
    out.green = c.g;
    out.blue = c.b;
    out.alpha = c.a;
    return out;
}

// What a copy's store and load do to the palettes: the drawing's colour
// records, written and read back, given to the palette recovery.
void RecoverPalettesAsACopyWould(const GR_VectorDrawingObj& drawing, CM_PaletteList* palettes,
                                 const AS_DopeSheetId& scene)
{
    // The inner block ends the life of the writing store before the memory file is reset and read
    // again, so writer and reader do not overlap.
    DB_MemFile memory;
    {
        CM_ColorRecoveryMap records;
        CPersistentStore out(&memory, true);
        out.SetColorContext(palettes, scene);
        FL_ExportDrawing::BuildColourRecords(drawing, out, records);
        out << records;
    }
    memory.Reset();
    CM_ColorRecoveryMap loaded;
    // Declared after the map it refers to, and therefore destroyed before it, while the map still
    // exists.
    CM_ColorRecoveryMapOwner release{loaded};
    CPersistentStore in(&memory, true);
    in.SetColorContext(palettes, scene);
    in >> loaded;
    if (palettes)
        CM_RecoverPalette(palettes, loaded, scene);
}

// The result carries float precision, from the same operations as ThroughMatrix. The edge writer
// relies on this when it tests whether a path starts exactly at the last point written.
GR_Point2d Through(const VS_Matrix& m, const GR_Point2d& p)
{
    const VS_Vector v = m.TransformVector(VS_Vector(float(p.x), float(p.y), 0.0f));
    return {v.x, v.y};
}

} // namespace

bool FL_ExportDrawing::s_readInPlace = true;
int FL_ExportDrawing::s_preparingThreads = -1;

// A value set in s_preparingThreads wins, then the environment variable, then the number of cores.
// A result of 0 turns preparing ahead off. From the variable, "0" gives 0 and "200" gives 64,
// while "4x" and "-1" are ignored and the cores decide. 16 cores give 8 threads; a single core, or
// an unknown count reported as 0, gives 0.
int FL_ExportDrawing::PreparingThreads()
{
    if (s_preparingThreads >= 0)
        return s_preparingThreads;
    if (const char* asked = std::getenv("VZ_SWF_EXPORT_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(asked, &end, 10);
        if (end != asked && *end == '\0' && n >= 0)
            return int(std::min(n, 64L));
    }
    // Asking reads the system's files each time.
    static const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? int(std::min(cores, 8u)) : 0;
}

// One drawing prepared before its use. The job is kept beside the result so that TakeAhead can
// compare what was prepared with what is wanted, and changes holds the palette watch's count from
// before the threads started.
struct FL_ExportDrawing::Ahead {
    FL_DrawingPreparer::Job job;
    FL_DrawingPreparer::Result result;
    uint64_t changes = 0;
    size_t planPlace = SIZE_MAX;  // SIZE_MAX: not planned
};

// Counts the updates of one palette list, so that a preparation can tell whether the palettes
// changed since it began. It registers its own address with the list, which is why it cannot be
// copied and why the list has to outlive it.
class FL_ExportDrawing::PaletteWatch : public CM_PaletteListObserverInterface {
public:
    explicit PaletteWatch(CM_PaletteList& list) : m_list(list) { m_list.AddObserver(this); }
    ~PaletteWatch() { m_list.RemoveObserver(this); }
    PaletteWatch(const PaletteWatch&) = delete;
    PaletteWatch& operator=(const PaletteWatch&) = delete;
    // Counts every update without asking what changed. An update that does not touch a drawing's
    // colours still makes its preparation void, which costs time but not correctness.
    void OnUpdatePaletteList(const CM_PaletteListData&) override { ++m_changes; }
    uint64_t Changes() const { return m_changes; }

private:
    CM_PaletteList& m_list;
    uint64_t m_changes = 0;
};

// Fills the records in one of two ways. A drawing with a text layer or a stroke that holds a side
// colour goes through the drawing's own BuildColorRecoveryMap; a drawing of bare lines gets its
// records straight from the line styles.
void FL_ExportDrawing::BuildColourRecords(const GR_VectorDrawingObj& drawing, CPersistentStore& store,
                                          CM_ColorRecoveryMap& records)
{
    bool faces = drawing.TextLayerBegin() != nullptr;
    // The break below leaves just the inner loop; the test of faces in this condition is what ends
    // the walk over the layers.
    for (const GR_LayerNode* n = drawing.LayerBegin(); n && !faces; n = n->GetNextLayerNode())
        for (const GR_VectorStroke* s : n->GetLayer()->GetStrokes())
            if (s->GetColor(0) || s->GetColor(1)) {
                faces = true;
                break;
            }
    if (faces) {
        drawing.BuildColorRecoveryMap(store, records);
        return;
    }
    // No stroke holds a colour, so no face does: the lines' colours are all
    // the records hold, and the faces need not be built to find none.
    CM_PaletteList* palettes = store.GetPalettes();
    if (!palettes)
        return;
    const AS_DopeSheetId scene = store.GetDopeSheetId();
    for (const GR_LayerNode* n = drawing.LayerBegin(); n; n = n->GetNextLayerNode())
        for (const GR_VectorStroke* s : n->GetLayer()->GetStrokes()) {
            if (!s->GetLineStyle().IsLine())
                continue;
            const CM_ColorId_t id = s->GetLineStyle().GetColorID();
            // One record per colour id: lines that share a colour already recorded skip the
            // palette lookup.
            if (records.count(id))
                continue;
            const CM_StylizedColor found = palettes->GetColor(scene, id);
            if (found.m_color)
                records.emplace(id, CM_ColorRecoveryInfo(palettes->GetPaletteForColor(id), found.m_color, found.m_style));
        }
}

FL_ExportDrawing::DrawingKey FL_ExportDrawing::KeyOf(const AS_DopeSheetDrawingObj& drawing)
{
    return {drawing.GetDrawingId().GetId(), drawing.GetModificationStamp()};
}

FL_ExportDrawing::FL_ExportDrawing(flaMovie& movie, FL_ExportBitmap& bitmaps, const CM_PaletteList& palettes,
                                   const VS_Matrix& exportMatrix, FL_SizeReporter& sizeReporter,
                                   const AS_DopeSheetId& scene)
    : m_bitmaps(bitmaps), m_palettes(&palettes), m_movie(movie),
      m_optimizer(std::make_unique<FL_DrawingOptimizer>(palettes, scene)), m_exportMatrix(exportMatrix),
      m_sizeReporter(sizeReporter), m_scene(scene)
{
    m_threads = PreparingThreads();
    // The list given at construction stays the reference even after SetColorContext has switched
    // m_palettes. It is the list the watch observes, so drawings coloured by another list are not
    // prepared ahead.
    m_basePalettes = &palettes;
}

FL_ExportDrawing::~FL_ExportDrawing() = default;

// Replaces the plan and starts it from the beginning. With a thread count of 0 neither preparer
// nor watch is made, and TakeAhead then declines each request.
void FL_ExportDrawing::SetPlan(std::vector<PlannedDrawing> plan)
{
    m_plan = std::move(plan);
    m_planNext = 0;
    m_planPlace.clear();
    // emplace keeps the first entry for a key, so a drawing planned at places 3 and 7 is known by
    // place 3.
    for (size_t i = 0; i < m_plan.size(); ++i)
        m_planPlace.emplace(m_plan[i].key, i);
    if (m_threads <= 0)
        return;
    if (!m_preparer)
        m_preparer = std::make_unique<FL_DrawingPreparer>();
    // The recovery of a drawing's palettes may change them; every change is
    // told to the list's observers.
    if (!m_watch)
        m_watch = std::make_unique<PaletteWatch>(const_cast<CM_PaletteList&>(*m_basePalettes));
}

// Hands over the preparation of this drawing, or null when the caller has to make the shape
// itself. The entry leaves m_ahead either way, so a preparation serves one use. Palette changes
// are not tested here: ExportDrawing does that after its own palette recovery, which may be what
// changes them.
std::unique_ptr<FL_ExportDrawing::Ahead> FL_ExportDrawing::TakeAhead(const DrawingKey& key,
                                                                     const GR_VectorDrawingObj& vector, float scale,
                                                                     bool maskFlag)
{
    if (m_threads <= 0 || !m_watch || !s_readInPlace || m_palettes != m_basePalettes ||
        !FL_DrawingOptimizer::CanReadInPlace(vector))
        return nullptr;
    auto it = m_ahead.find(key);
    // A miss starts a batch with this drawing at its head. It can still be absent afterwards, when
    // it was the batch's sole job or memory ran out.
    if (it == m_ahead.end()) {
        PrepareAhead(key, vector, scale, maskFlag);
        it = m_ahead.find(key);
        if (it == m_ahead.end())
            return nullptr;
    }
    std::unique_ptr<Ahead> ahead = std::move(it->second);
    m_ahead.erase(it);
    // The frame size is part of a preparation because the shrink depends on it, and so is the mask
    // flag: a drawing prepared with its layers apart cannot serve as a matte, which needs them
    // merged.
    int width = 0, height = 0;
    m_movie.GetFrameSize(width, height);
    const FL_DrawingPreparer::Job& job = ahead->job;
    // Prepared for another use than this one: made here instead.
    if (!ahead->result.ready || job.source != &vector || job.palettes != m_palettes || job.scene != m_scene ||
        job.scale != scale || job.singleLayer != maskFlag || job.frameWidth != width || job.frameHeight != height)
        return nullptr;
    return ahead;
}

// Prepares the given drawing together with those the plan expects next, and files the results in
// m_ahead. Candidates that do not qualify are passed over, not reported; they are made when the
// export meets them.
void FL_ExportDrawing::PrepareAhead(const DrawingKey& key, const GR_VectorDrawingObj& vector, float scale,
                                    bool maskFlag)
{
    int width = 0, height = 0;
    m_movie.GetFrameSize(width, height);
    // The plan resumes after this drawing; those planned before it and not
    // met yet, and those the export met otherwise than planned, are dropped.
    size_t place = SIZE_MAX;
    if (const auto planned = m_planPlace.find(key); planned != m_planPlace.end()) {
        place = planned->second;
        m_planNext = std::max(m_planNext, place + 1);
    }
    // The loop has no step of its own, since erase already returns the next element. Entries go
    // when their shape exists by now or their place in the plan lies before this drawing's.
    for (auto it = m_ahead.begin(); it != m_ahead.end();)
        it = m_shapes.count(it->first) || (place != SIZE_MAX && it->second->planPlace < place) ? m_ahead.erase(it)
                                                                                               : std::next(it);
    // At most this many prepared drawings are kept at once.
    const size_t window = size_t(4 * m_threads);
    std::vector<FL_DrawingPreparer::Job> jobs;
    std::vector<DrawingKey> keys;
    std::vector<size_t> places{place};
    std::set<DrawingKey> taken{key};
    // Holds the objects already given to a job, this drawing's included, because two different
    // keys could still lead to the same vector object.
    std::set<const GR_VectorDrawingObj*> sources{&vector};
    jobs.push_back({&vector, m_palettes, m_scene, scale, maskFlag, width, height});
    keys.push_back(key);
    // The limit counts waiting results and new jobs together. With 4 threads it is 16: if 6
    // prepared drawings are still waiting, this batch takes the current drawing and at most 9
    // more.
    while (m_planNext < m_plan.size() && jobs.size() + m_ahead.size() < window) {
        // The cursor moves on even when the entry is then skipped, so a planned drawing gets one
        // chance to be prepared ahead.
        const size_t at = m_planNext++;
        const PlannedDrawing& planned = m_plan[at];
        if (planned.palettes != m_basePalettes || !m_walkedScene || planned.home != m_walkedScene->GetDopeSheetId())
            continue;
        const auto* level =
            dynamic_cast<const AS_DrawingLevelObj*>(m_walkedScene->GetLevelPtr(DopeSheetLevelId(planned.levelId)));
        AS_DopeSheetDrawingObj* drawing = level ? level->GetDrawing(planned.cellFrame) : nullptr;
        auto* next = drawing ? dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj()) : nullptr;
        if (!next || !next->HasAnyLayer() || !FL_DrawingOptimizer::CanReadInPlace(*next))
            continue;
        // Changed since it was planned, or already made: left for its use.
        const DrawingKey nextKey = KeyOf(*drawing);
        if (nextKey < planned.key || planned.key < nextKey)
            continue;
        // A drawing read by two jobs at once would be read on two threads.
        if (m_shapes.count(nextKey) || m_ahead.count(nextKey) || !taken.insert(nextKey).second ||
            !sources.insert(next).second)
            continue;
        jobs.push_back({next, m_basePalettes, planned.scene, planned.scale, planned.mask, width, height});
        keys.push_back(nextKey);
        places.push_back(at);
    }
    // Alone, the drawing is made where it is met.
    if (jobs.size() < 2)
        return;
    // Read before the threads start, so that a palette change at any later moment makes the count
    // differ when ExportDrawing compares it.
    const uint64_t changes = m_watch->Changes();
    std::vector<FL_DrawingPreparer::Result> results;
    try {
        m_preparer->Run(jobs, results, m_threads, &m_spent);
        // jobs, keys, places and results run in parallel: index i means the same drawing in all
        // four. Results that are not ready are filed too; TakeAhead then finds and refuses them
        // instead of starting another batch.
        for (size_t i = 0; i < jobs.size(); ++i) {
            auto ahead = std::make_unique<Ahead>();
            ahead->job = jobs[i];
            ahead->result = std::move(results[i]);
            ahead->changes = changes;
            ahead->planPlace = places[i];
            if (ahead->result.ready)
                ++m_preparedAhead;
            m_ahead[keys[i]] = std::move(ahead);
        }
    } catch (const std::bad_alloc&) {
        // Those kept are still whole; the others are made where they are met.
    }
}

// Switches the colours for the drawings that follow, here and in the optimiser, which keeps a
// palette list of its own. While the list differs from the base one, TakeAhead returns null.
void FL_ExportDrawing::SetColorContext(const CM_PaletteList& palettes, const AS_DopeSheetId& scene)
{
    m_palettes = &palettes;
    m_scene = scene;
    m_optimizer->SetPaletteList(palettes, scene);
}

void FL_ExportDrawing::MergeDrawings(GR_VectorDrawingObj* source, GR_VectorDrawingObj* target,
                                     const VS_Matrix& matrix)
{
    m_optimizer->MergeDrawings(source, target, matrix);
}

// A null result has two meanings, and known tells them apart: true means the drawing was exported
// but gave no shape, false that it has not been met yet.
const flaGeometry* FL_ExportDrawing::FindShape(const AS_DopeSheetDrawingObj& drawing, bool* known) const
{
    const auto it = m_shapes.find(KeyOf(drawing));
    if (known)
        *known = it != m_shapes.end();
    return it == m_shapes.end() ? nullptr : it->second;
}

// Drawings that needed no shrink have no entry, so absence means a growth of 1.
double FL_ExportDrawing::GetShapeScale(const AS_DopeSheetDrawingObj& drawing) const
{
    const auto it = m_shapeScales.find(KeyOf(drawing));
    return it == m_shapeScales.end() ? 1.0 : it->second;
}

bool FL_ExportDrawing::ExportLevel(flaFrame& frame, unsigned& depth, unsigned cellFrame, const flaMatrix* matrix,
                                   const AS_DrawingLevelObj& level, unsigned parentItem,
                                   const flaColorXForm& colourTransform, int numberToMask, float scale, bool maskFlag)
{
    AS_DopeSheetDrawingObj* drawing = level.GetDrawing(cellFrame);
    if (!drawing || !matrix)
        return false;
    return ExportDrawing(frame, depth, drawing->GetName(), drawing, matrix, parentItem, colourTransform, numberToMask,
                         scale, maskFlag);
}

// Must run after the filters and before Merge, because it does more than compute: it shrinks the
// optimiser's simplified paths, which the merge then uses. A known key returns at once and leaves
// the paths alone.
double FL_ExportDrawing::ComputeShapeScale(const DrawingKey& key, GR_VectorDrawingObj& drawing)
{
    const auto known = m_shapeScales.find(key);
    if (known != m_shapeScales.end())
        return known->second;
    int cameraWidth = 0, cameraHeight = 0;
    m_movie.GetFrameSize(cameraWidth, cameraHeight);
    const double grow = FL_DrawingPreparer::ShrinkIntoShapeRange(*m_optimizer, drawing, cameraWidth);
    if (grow != 1.0)
        m_shapeScales[key] = grow;
    return grow;
}

// Places the drawing's shape and then its texts, moving depth past each of them. The expensive
// part runs once per id and modification stamp; later calls go straight to the placing. It returns
// false when there is nothing to place or when memory ran out.
bool FL_ExportDrawing::ExportDrawing(flaFrame& frame, unsigned& depth, const UT_String& drawingName,
                                     AS_DopeSheetDrawingObj* drawing, const flaMatrix* matrix, unsigned parentItem,
                                     const flaColorXForm& colourTransform, int numberToMask, float scale,
                                     bool maskFlag)
{
    if (!drawing)
        return false;
    auto* vector = dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj());
    if (!vector || !vector->HasAnyLayer())
        return false;

    const DrawingKey key = KeyOf(*drawing);
    flaGeometry* shape = nullptr;
    double shapeScale = 1.0;
    // The entry may hold a null shape: the drawing was met before and gave no edges, though it can
    // still have texts to place.
    const auto known = m_shapes.find(key);
    if (known != m_shapes.end()) {
        shape = known->second;
        const auto s = m_shapeScales.find(key);
        shapeScale = s == m_shapeScales.end() ? 1.0 : s->second;
    } else {
        auto made = std::make_unique<flaGeometry>(m_movie.GetNewCharacterId());
        // The member keeps the cost code so that textures converted while the layers are written
        // are charged to this drawing.
        m_costCode = m_sizeReporter.AddItem(drawingName, parentItem);
        made->SetCostCode(m_costCode);

        // Prepared on the threads ahead of this first use: the palettes
        // are recovered here, in the export's order, and the preparation
        // used only when they did not change since it began.
        std::unique_ptr<Ahead> ahead = TakeAhead(key, *vector, scale, maskFlag);
        bool recovered = false;
        if (ahead) {
            RecoverPalettesAsACopyWould(*vector, const_cast<CM_PaletteList*>(m_palettes), m_scene);
            recovered = true;
            // Losing the preparation does not undo the recovery. recovered stays true, so the
            // branch below that reads the drawing in place does not repeat it.
            if (m_watch->Changes() != ahead->changes)
                ahead.reset();
        }
        // The optimiser rewrites a drawing of its own. A drawing it can read
        // where it is only gets an empty one for the merge to fill; any
        // other goes through a store and load.
        GR_VectorDrawingObj* copy = nullptr;
        const GR_VectorDrawingObj* source = nullptr;
        if (ahead) {
            copy = ahead->result.drawing.release();
        } else if (s_readInPlace && FL_DrawingOptimizer::CanReadInPlace(*vector)) {
            if (!recovered)
                RecoverPalettesAsACopyWould(*vector, const_cast<CM_PaletteList*>(m_palettes), m_scene);
            copy = new GR_VectorDrawingObj();
            source = vector;
        } else {
            DB_CopyObject(vector, copy, const_cast<CM_PaletteList*>(m_palettes), m_scene);
        }
        std::unique_ptr<GR_VectorDrawingObj> owned(copy);
        bool drew = false;
        // Cleared here because an earlier drawing may have left it set, and colours found in the
        // maps do not reset it.
        m_outOfMemory = false;
        if (copy && ahead) {
            ++m_usedAhead;
            shapeScale = ahead->result.shapeScale;
            if (shapeScale != 1.0)
                m_shapeScales[key] = shapeScale;
            size_t layer = 0;
            // Layers and orders were collected in the same walk from the bottom, so they pair by
            // position.
            for (GR_LayerNode* node = copy->GetBottomLayerNode(); node && layer < ahead->result.orders.size();
                 node = node->GetNextLayerNode(), ++layer) {
                if (ExportLayerInOrder(*made, ahead->result.orders[layer]))
                    drew = true;
                if (m_outOfMemory)
                    break;
            }
            try {
                // Handed over after the last layer is written, because the orders refer to strokes
                // inside this drawing. The next batch frees it on its threads.
                m_spent.push_back(std::move(owned));
            } catch (const std::bad_alloc&) {
                // Freed here instead (owned still holds it).
            }
        } else if (copy) {
            int width = 0, height = 0;
            m_movie.GetFrameSize(width, height);
            m_optimizer->SetCurrentDrawing(copy, scale);
            if (source && !m_optimizer->SetSourceDrawing(source))
                source = nullptr;
            m_optimizer->SetFrameSize(width, height);
            m_optimizer->CleanUpInvisibleStrokes();
            m_optimizer->ReduceDegreeAndCopyToSimplifiedMap(2, false);
            m_optimizer->SetScale(std::fabs(scale), std::fabs(scale));
            m_optimizer->FilterLinearBeziers();
            m_optimizer->FilterColinearities();
            // The box must come from the drawing that holds the strokes. When the source is read
            // in place, the copy stays empty until Merge.
            shapeScale = ComputeShapeScale(key, source ? *vector : *copy);
            m_optimizer->Merge(maskFlag);
            for (GR_LayerNode* node = copy->GetBottomLayerNode(); node; node = node->GetNextLayerNode()) {
                if (ExportLayer(*made, node->GetLayer()))
                    drew = true;
                if (m_outOfMemory)
                    break;
            }
            // The optimiser lets go of the copy before owned frees it just below.
            m_optimizer->SetCurrentDrawing(nullptr, 1.0);
        }
        owned.reset();
        // An unfinished shape is not given to the movie; made frees it at the end of the block.
        // The entry written to m_shapes is null in that case as well, so the drawing is not
        // converted again.
        if (drew && !m_outOfMemory) {
            shape = made.release();
            m_movie.AddNewCharacter(shape);
        }
        m_shapes[key] = shape;
        m_costCode = 0;
        if (m_outOfMemory)
            return false;
    }
    std::vector<std::pair<flaTextGeometry*, flaMatrix>> texts;
    if (!ExportTexts(key, *vector, drawingName, parentItem, texts))
        return false;
    if (!shape && texts.empty())
        return false;

    const flaMatrix levelMatrix = matrix ? *matrix : flaMatrix();
    flaMatrix placement = levelMatrix;
    // The shrink was made about the origin of drawing units, but the placement works in movie
    // units. So the growth goes back through the export matrix, scales, and comes forward again.
    // Take a matrix that adds 100 and a point at 10 shrunk by half to 5: it was written as 105,
    // and 2 x 105 - 100 gives 110, where the unshrunk point would be.
    if (shapeScale != 1.0) {
        VS_Matrix inverse;
        inverse.MatrixInverse(m_exportMatrix);
        const VS_Matrix grow = VS_Matrix::CreateScale(VS_Vector(float(shapeScale), float(shapeScale), 1.0f));
        const VS_Matrix m = inverse * grow * m_exportMatrix;
        // The six entries are divided by this one, so zero, infinity and NaN are replaced by 1.
        float w = m.Get(3, 3);
        if (!(std::isfinite(w) && w != 0.0f))
            w = 1.0f;
        const flaMatrix own(m.Get(0, 0) / w, m.Get(0, 1) / w, m.Get(1, 0) / w, m.Get(1, 1) / w, m.Get(3, 0) / w,
                            m.Get(3, 1) / w);
        placement.Multiply(own, placement);
    }
    // A matte's shape clips exactly the depths of its group, which the
    // driver counts with this drawing's texts. The texts of a matte cannot
    // widen that mask (a player intersects nested clips), so each is a clip
    // of its own depth alone: hidden, clipping nothing past the group.
    const int clipEnd = int(depth) + numberToMask - 1;
    // Reads depth when it is called and then advances it, so the order of the calls is the
    // stacking order. clipEnd is worked out beforehand because it must count from the depth the
    // drawing started at: depth 5 with numberToMask 4 ends at 8 for the shape.
    const auto place = [&](flaCharacter* character, const flaMatrix& m) {
        flaCharacterInfo info(character, int(depth));
        info.SetMatrix(m);
        info.SetColorTransform(colourTransform);
        if (numberToMask > 0)
            info.SetClipDepth(uint32_t(character == shape ? clipEnd : int(depth)));
        frame.PlaceNewCharacterInFrame(info);
        ++depth;
    };
    // The shape's depth is taken even when only texts are drawn, so the
    // drawing takes the depths the driver counted for it.
    if (shape)
        place(shape, placement);
    else
        ++depth;
    int width = 0, height = 0;
    m_movie.GetFrameSize(width, height);
    // Positions become fractions of the frame's width: tx -2500 gives 0 and 2500 gives 1. For a
    // frame of 550 by 400, ty 0 lands at 0.5 x 400 / 550, about 0.36. Turning the y axis changes
    // the sign of b, c and ty, and the maximum with 1 keeps a zero width from dividing.
    for (const auto& [text, own] : texts) {
        // Drawing units to movie units, y down.
        flaMatrix m(own.a, -own.b, -own.c, own.d, own.tx / 5000.0f + 0.5f,
                    own.ty / -5000.0f + 0.5f * float(height) / float(std::max(width, 1)));
        // Texts are built at their true size: they follow the level's
        // matrix, never the growth that undoes a shrunk shape.
        m.Multiply(m, levelMatrix);
        place(text, m);
    }
    return true;
}

// The way for drawings made on the spot. The optimiser must still hold the drawing this layer
// belongs to, since it is asked for the order here.
bool FL_ExportDrawing::ExportLayer(flaGeometry& shape, GR_Layer* layer)
{
    std::vector<GR_StrokeAccess> order;
    m_optimizer->FindOptimalTraversalOrder(layer, order);
    return ExportLayerInOrder(shape, order);
}

// Cached colours belong to the lists of the child geometry they were created in, so the maps are
// emptied before another child is started. The result tells just whether the layer had strokes; a
// failure in between shows in m_outOfMemory, which the caller tests.
bool FL_ExportDrawing::ExportLayerInOrder(flaGeometry& shape, const std::vector<GR_StrokeAccess>& order)
{
    // Every child geometry is written with a style list of its own: an empty
    // layer gets none.
    if (!order.empty())
        ExportOrderOptimizedStrokes(shape, *shape.AddChildGeometry(), order);
    // Colour definitions are shared only within one layer.
    m_lineColours.clear();
    m_fillColours.clear();
    return !order.empty();
}

// Writes the strokes as runs: points in unbroken succession that share one style. A run lies
// directly in the shape's point store and becomes an edge list of the child when handOver closes
// it. On failure it returns with the last run still open, as ExportDrawing then drops the whole
// shape.
bool FL_ExportDrawing::ExportOrderOptimizedStrokes(flaGeometry& shape, flaSubGeometry& child,
                                                   const std::vector<GR_StrokeAccess>& order)
{
    int width = 0, height = 0;
    m_movie.GetFrameSize(width, height);
    // The flattening tolerance is the geometric mean of the frame's sides times that of the
    // matrix's two scales. The absolute value is needed because a matrix that turns the y axis has
    // a negative product.
    const double tolerance =
        std::sqrt(double(width) * double(height) * std::fabs(double(m_exportMatrix.Get(0, 0)) * m_exportMatrix.Get(1, 1)));

    // Each edge's points go straight into the shape's point store, one run
    // after another: no list and style of its own to allocate per edge.
    flaPointStore& store = shape.GetPointStore();
    // Room at once for what polylines give (an edge or more a stroke, at
    // most its points): the lists do not move as they grow.
    size_t points = 0;
    for (const GR_StrokeAccess& access : order)
        if (const GR_VectorStroke* vs = access.GetStroke())
            points += vs->GetPath().GetNumPoints();
    store.Expect(points);
    child.ReserveStrokes(order.size());
    // run points at the open run's first point and count says how many have been written, but the
    // store does not count them as its own until Keep.
    flaPoint* run = nullptr;
    size_t count = 0;
    bool open = false;
    flaStyle style;
    // When the store is full, Grow gives a new place for the run, so pointers into it taken
    // earlier must not be used after a call.
    const auto add = [&](double x, double y) {
        if (run + count == store.Limit())
            run = store.Grow(count);
        run[count++] = ThroughMatrix(x, y, m_exportMatrix);
    };
    // Closes the open run: keeps its points, widens the shape's bounds and stores it with colour
    // indices from the child's own lists. Without an open run it just resets the state, so it can
    // be called at the very first segment.
    const auto handOver = [&] {
        if (open && count > 0) {
            store.Keep(run + count);
            const std::span<flaPoint> points(run, count);
            shape.UpdateBBox(points);
            child.AddStroke(points, style, GetColourIndex(style.fillStyle0, child.GetFills()),
                            GetColourIndex(style.fillStyle1, child.GetFills()),
                            GetColourIndex(style.lineStyle, child.GetLines()));
        }
        open = false;
        run = nullptr;
        count = 0;
    };

    GR_BezierPath2d reversed;
    for (const GR_StrokeAccess& access : order) {
        GR_VectorStroke* vs = access.GetStroke();
        if (!vs)
            continue;
        // A path with fewer than two points on the curve has no segment to draw.
        if (vs->GetPath().GetNumPointsOnCurve() < 2)
            continue;
        // Extremity Head: the pen arrives at the head, so the path runs
        // backwards (a reversed copy); otherwise it is read where it is.
        const bool backwards = access.GetExtremity() == GR_StrokeAccess::Head;
        if (backwards) {
            reversed = vs->GetPath();
            reversed.Reverse();
        }
        const GR_BezierPath2d& path = backwards ? reversed : vs->GetPath();

        const GR_Point2d first = Through(m_exportMatrix, path.GetFromPoint());
        // The pen goes on without a break only if the last written point equals this path's start
        // exactly. A stroke ending at (3, 4) and one beginning there can share a run; the smallest
        // gap starts a new one.
        bool newStroke = !open || count == 0 ||
                         !(run[count - 1].x == float(first.x) && run[count - 1].y == float(first.y));

        // The flag is tested after each of the three colours, not once at the end, because
        // ConvertColor clears it on entry and would wipe out an earlier failure.
        flaColor* outside = GetContourColor(child, access.GetOutsideColor().get());
        if (m_outOfMemory)
            return false;
        flaColor* inside = GetContourColor(child, access.GetInsideColor().get());
        if (m_outOfMemory)
            return false;
        flaColor* line = GetLineColor(child, *vs);
        if (m_outOfMemory)
            return false;

        const int segments = int(path.GetNumPointsOnCurve()) - 1;
        for (int k = 0; k < segments; ++k) {
            // The segment's points are read from the path; only a curve the
            // discretiser flattens is built.
            const unsigned from = path.GetOnCurveIndex(unsigned(k)), to = path.GetOnCurveIndex(unsigned(k) + 1);
            // The distance between neighbouring on-curve points is the degree. On-curve indices 0,
            // 1, 3, 6 mean a line, a quadratic and a cubic. Quadratics are kind 0; lines and
            // anything flattened into lines are kind 1.
            const unsigned degree = to - from;
            const int kind = degree == 2 ? 0 : 1;
            flaStyle segmentStyle(kind, outside, inside, line);
            if (newStroke || !open || IsNewStyle(style, segmentStyle)) {
                // The finished run is kept before Next is asked where the following one begins.
                handOver();
                open = true;
                run = store.Next();
                style = segmentStyle;
                // A straight run needs its starting point once, so n lines take n + 1 points.
                // Curves write their start themselves, three points per segment, so n curves take
                // 3n.
                if (kind == 1) {
                    const GR_Point2d p = path.GetPoint(from);
                    add(p.x, p.y);
                }
                newStroke = false;
            }
            if (degree <= 1) {
                const GR_Point2d p = path.GetPoint(to);
                add(p.x, p.y);
            } else if (degree == 2) {
                for (unsigned i = 0; i < 3; ++i) {
                    const GR_Point2d p = path.GetPoint(from + i);
                    add(p.x, p.y);
                }
            } else {
                GR_Bezier2d bezier;
                path.GetBezier(k, bezier);
                GR_BezierDiscretizer discretizer(tolerance);
                discretizer.Init(bezier);
                GR_Point2d p;
                // The discretiser's first point is the start of the curve, which the run already
                // holds, so it is passed over.
                bool firstPoint = true;
                while (discretizer.GetNextPoint(p)) {
                    if (firstPoint) {
                        firstPoint = false;
                        continue;
                    }
                    add(p.x, p.y);
                }
            }
        }
    }
    // Inside the loop a run is closed when the next one begins, so the last one has to be closed
    // here.
    handOver();
    return true;
}

// The cache key is the address of the contour's colour, not its palette id: gradients and textures
// also depend on the colour's matrix, so two contours with one id can need different fills. A null
// result is not cached.
flaColor* FL_ExportDrawing::GetContourColor(flaSubGeometry& child, const GR_Color* colour)
{
    if (!colour)
        return nullptr;
    const auto known = m_fillColours.find(colour);
    if (known != m_fillColours.end())
        return known->second;
    flaColor* made = ConvertColor(child, colour->GetColorID(), colour, 0.0f);
    if (made) {
        m_fillColours[colour] = made;
        AddColourToPaletteInformation(made);
    }
    return made;
}

// Types below 3 have no visible line, type 3 keeps width 0, and type 4 gets its thickness in movie
// units. With matrix scales 0.2 and -0.2 and thickness 5, the width is 0.2 x 5 x 2 = 2. The width
// is part of the cache key, as a line style holds both colour and width.
flaColor* FL_ExportDrawing::GetLineColor(flaSubGeometry& child, const GR_VectorStroke& stroke)
{
    const GR_LineStyle& ls = stroke.GetLineStyle();
    const int type = int(ls.GetLineType());
    if (type < 3)
        return nullptr;
    float width = 0.0f;
    if (type == 4)
        width = float(std::sqrt(std::fabs(double(m_exportMatrix.Get(0, 0)) * m_exportMatrix.Get(1, 1))) *
                      ls.GetThickness() * 2.0);
    const std::pair<int64_t, float> key(ls.GetColorID().Value(), width);
    const auto known = m_lineColours.find(key);
    if (known != m_lineColours.end())
        return known->second;
    flaColor* made = ConvertColor(child, ls.GetColorID(), nullptr, width);
    if (made) {
        m_lineColours[key] = made;
        // A line drawn with a texture has been given colour id 0, so there is no palette colour to
        // record for it.
        if (made->kind == flaColor::Line && made->colourId != 0)
            AddColourToPaletteInformation(made);
    }
    return made;
}

// Creates the child's own style for a palette colour. A null colour argument asks for a line
// style, otherwise a fill is made. Null means that the edge goes without this style, unless
// m_outOfMemory is set, which ends the shape.
flaColor* FL_ExportDrawing::ConvertColor(flaSubGeometry& child, const CM_ColorId_t& id, const GR_Color* colour,
                                         float width)
{
    m_outOfMemory = false;
    if (!m_palettes)
        return nullptr;
    const CM_StylizedColor found = m_palettes->GetColor(m_scene, id);
    if (!found.m_color)
        return nullptr;
    const int kindOfColour = found.m_color->GetKindOfColor();
    if (kindOfColour == 1) {
        // Null from here counts as a failure whatever its cause, so a texture without an image or
        // one the codec refused stops the shape just like a failed allocation.
        flaColor* made = ConvertBitmapColor(child, id, colour, width);
        if (!made)
            m_outOfMemory = true;
        return made;
    }
    if (kindOfColour != 0)
        return nullptr;
    const auto* solid = dynamic_cast<const CM_Color*>(found.m_color);
    if (!solid)
        return nullptr;
    const long long colourId = id.Value();
    // Lines take a single colour from the palette entry, even when that entry is a gradient.
    if (!colour)
        return child.CreateLineColour(width, ToFla(solid->GetColor(found.m_style)), colourId);

    int movieWidth = 0, movieHeight = 0;
    m_movie.GetFrameSize(movieWidth, movieHeight);
    const double w = movieWidth;
    switch (solid->GetColorType()) {
    case CM_Color::Solid:
        return child.CreateSolidColour(ToFla(solid->GetColor(found.m_style)), colourId);
    case CM_Color::LinearGradient:
    case CM_Color::RadialGradient: {
        const bool linear = solid->GetColorType() == CM_Color::LinearGradient;
        // SWF gradients are defined on a square from -16384 to 16384. Dividing by 1638.4 makes its
        // full width of 32768 cover 20 twips for each pixel of the frame's width; dividing by
        // 819.2 makes the radius of 16384 do the same.
        const double s = w / (linear ? 1638.4 : 819.2);
        const GR_Matrix2x3 base(GR_Vector2d(s, 0), GR_Vector2d(0, -s),
                                linear ? GR_Point2d(0.5, 0.5) : GR_Point2d(0, 0));
        flaGradientSteps steps;
        // Markers past kMaxSteps are dropped, so a longer gradient keeps its leading markers.
        for (auto it = solid->Begin(found.m_style); it != solid->End(found.m_style); ++it) {
            if (steps.count >= flaGradientSteps::kMaxSteps)
                break;
            const CM_GradientData& marker = *it;
            const double position = std::clamp(marker.m_position, 0.0, 1.0);
            // The factor stays just under 256, so that position 1 truncates to 255 instead of
            // reaching 256, which would wrap to 0 in a byte. Position 0.5 gives 127.
            steps.Add(static_cast<unsigned char>(int(255.9999 * position)), ToFla(marker.m_color));
        }
        return child.CreateGradientColour(linear ? flaColor::LinearGradient : flaColor::RadialGradient,
                                          GetMatrix(base, colour->GetMatrix()), steps, colourId);
    }
    default:
        return nullptr;
    }
}

// Gives the image as a bitmap the exporter can read, converted once for each cache key. The
// pointer stays owned by m_textures. If the conversion throws, the slot is left empty and the next
// request tries again.
const BM_Bitmap* FL_ExportDrawing::TextureBitmap(const QImage& image)
{
    auto& slot = m_textures[image.cacheKey()];
    if (!slot) {
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        auto map = std::make_unique<BM_PixelMap<BM_PixelRgba32>>(unsigned(rgba.width()), unsigned(rgba.height()));
        for (int y = 0; y < rgba.height(); ++y) {
            // This format has its bytes in the order red, green, blue, alpha on every platform, so
            // the four indices do not depend on byte order.
            const uchar* row = rgba.constScanLine(y);
            for (int x = 0; x < rgba.width(); ++x)
                map->SetPixelAt(unsigned(x), unsigned(y),
                                BM_PixelRgba32{row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]});
        }
        slot = std::move(map);
    }
    return slot.get();
}

flaColor* FL_ExportDrawing::ConvertBitmapColor(flaSubGeometry& child, const CM_ColorId_t& id, const GR_Color* colour,
                                               float width)
{
    // Lines cannot carry a picture here, so a textured line gets the default flaRGBA colour at its
    // proper width and no colour id.
    if (!colour)
        return child.CreateLineColour(width, flaRGBA{}, 0);
    const CM_StylizedColor found = m_palettes->GetColor(m_scene, id);
    const auto* texture = dynamic_cast<const CM_Texture*>(found.m_color);
    const QImage* image = texture ? texture->GetBitmap(found.m_style) : nullptr;
    if (!image || image->isNull())
        return nullptr;
    try {
        const BM_Bitmap* bitmap = TextureBitmap(*image);
        // Qt's cache key is the image's serial number (never reused) and its
        // modification count: a texture freed and another made in its place
        // never share a character.
        const qint64 cacheKey = image->cacheKey();
        // The upper half of the key becomes the id and the lower half the stamp:
        // 0x0000000700000002 gives id 7 and stamp 2. Two drawings that use the same unmodified
        // texture therefore share one character.
        const int bitmapId = m_bitmaps.AddBitmapToMovie(
            {FL_ExportBitmap::BitmapKey::kImage, int64_t(uint64_t(cacheKey) >> 32), uint64_t(cacheKey) & 0xffffffffu},
            *bitmap, m_costCode);
        if (bitmapId == -1)
            return nullptr;
        int movieWidth = 0, movieHeight = 0;
        m_movie.GetFrameSize(movieWidth, movieHeight);
        const double w = movieWidth;
        // Makes the picture cover one unit of the colour's own frame, whatever its size in pixels.
        // For a frame 500 wide and an image 200 wide the scale is 20 x 500 / 200 = 50. Image rows
        // run downwards, hence the origin at (0, 1) and the negative y scale.
        const GR_Matrix2x3 base(GR_Vector2d(20.0 * w / image->width(), 0), GR_Vector2d(0, -20.0 * w / image->height()),
                                GR_Point2d(0, 1));
        return child.CreateBitmapColour(true, bitmapId, GetMatrix(base, colour->GetMatrix()), id.Value());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

flaMatrix FL_ExportDrawing::GetMatrix(const GR_Matrix2x3& base, const GR_Matrix2x3& colourMatrix) const
{
    const VS_Matrix& e = m_exportMatrix;
    const GR_Matrix2x3 exportPart(e.Get(0, 0), e.Get(0, 1), e.Get(1, 0), e.Get(1, 1), e.Get(3, 0), e.Get(3, 1));
    // The factors apply from left to right: from picture or gradient space into the colour's
    // frame, by the colour's matrix into drawing units, then into movie units. exportPart takes
    // the translation from the matrix's row 3, where this convention keeps it.
    const GR_Matrix2x3 out = base * colourMatrix * exportPart;
    return flaMatrix(float(out.a), float(out.b), float(out.c), float(out.d), float(out.e), float(out.f));
}

// Records the name of a colour and of its palette for the movie. The flash key decides what is
// already known, so of several colours with the same key the first one met gives the names. The
// search ends at the first palette that holds the id.
void FL_ExportDrawing::AddColourToPaletteInformation(const flaColor* colour)
{
    if (!colour || colour->colourId == 0 || !m_palettes)
        return;
    flaPalette* information = m_movie.GetPaletteInformation();
    if (!information || information->IsColourPresent(colour->flashKey))
        return;
    const CM_ColorId_t id = UT_Id::FromInt64(colour->colourId);
    for (const CM_Palette* palette : m_palettes->GetPalettes()) {
        if (!palette)
            continue;
        if (const CM_BaseColorObj* c = palette->GetColor(id)) {
            information->AddColourIndex(colour->flashKey, colour->colourId, c->GetName(), palette->GetName());
            return;
        }
    }
}

flaRGBA FL_ExportDrawing::TextColour(long long colourId) const
{
    flaRGBA black;
    if (!m_palettes)
        return black;
    const CM_StylizedColor found = m_palettes->GetColor(m_scene, UT_Id::FromInt64(colourId));
    const auto* colour = dynamic_cast<const CM_Color*>(found.m_color);
    if (!colour)
        return black; // textures and unknown colours
    // A gradient gives its first marker; a solid colour its colour.
    return ToFla(colour->GetColor(found.m_style));
}

namespace {

FontManager::FontStyle_ StyleOf(bool bold, bool italic)
{
    if (bold && italic)
        return FontManager::BOLD_ITALIC;
    if (bold)
        return FontManager::BOLD;
    return italic ? FontManager::ITALIC : FontManager::PLAIN;
}

// The font manager may replace the style with one the font has, and the replacement is logged.
// Outlines, advances and kerning all ask with the style returned here, so they come from the same
// face.
FontManager::FontStyle_ FixedStyle(unsigned font, bool bold, bool italic)
{
    FontManager::FontStyle_ style = StyleOf(bold, italic);
    const FontManager::FontStyle_ asked = style;
    FontManager::fixFontStyle(font, style);
    if (style != asked) {
        UT_String name;
        FontManager::getFontName(font, name);
        qCDebug(lcSwfExport, "Font %s, style %d not available", name.utf8().c_str(), int(asked));
    }
    return style;
}

} // namespace

// Builds the outline of one character and passes its ownership out through glyph. When the font
// gives no outline the glyph is empty but still made, so that the code gets an entry in the movie
// font and is not looked up again.
bool FL_ExportDrawing::createGlyph(unsigned short code, unsigned font, bool bold, bool italic, long long colourId,
                                   flaGlyphGeometry*& glyph)
{
    const FontManager::FontStyle_ style = FixedStyle(font, bold, italic);
    auto made = std::make_unique<flaGlyphGeometry>();
    FM_const_StrokeIterator begin, end;
    if (FontManager::getChar(font, style, code, begin, end) == 0) {
        GR_Matrix2x3 glyphMatrix = GR_Matrix2x3::CreateScale(GR_Vector2d(0.5, 0.5));
        const FontManager::SizeMetrics* sizes = nullptr;
        const FontManager::GenMetrix* general = nullptr;
        if (FontManager::getFontInfo(font, style, sizes, general) == 0 && sizes && general) {
            // The font's scales are fixed-point numbers with 65536 for 1, and are divided out
            // again. With both at 65536 and 2048 units per em, the whole factor is 0.5 x 1 x 1024
            // / 2048 = 0.25.
            const double x = double(sizes->xScale) / 65536.0, y = double(sizes->yScale) / 65536.0;
            if (x != 0 && y != 0)
                glyphMatrix.Scale(GR_Vector2d(1.0 / x, 1.0 / y));
            else
                qCDebug(lcSwfExport, "No kidding");
            if (general->unitsPerEm > 0 && general->unitsPerEm != kSwfEmSize)
                glyphMatrix.Scale(GR_Vector2d(double(kSwfEmSize) / general->unitsPerEm,
                                              double(kSwfEmSize) / general->unitsPerEm));
        } else {
            qCDebug(lcSwfExport, "Oh shit!");
        }
        // The outline without the export's translation: glyphs sit at their own origin.
        VS_Matrix noTranslation = m_exportMatrix;
        noTranslation[12] = 0.0f;
        noTranslation[13] = 0.0f;
        flaSubGeometry* child = made->AddChildGeometry();
        flaColor* fill = child->CreateSolidColour(TextColour(colourId), 0);
        std::unique_ptr<flaStroke> stroke;
        std::unique_ptr<flaStyle> current;
        GR_Point2d at;
        const auto put = [&](const GR_Point2d& p) {
            const GR_Point2d q = glyphMatrix.Transform(p);
            AddPoint(*stroke, q.x, q.y, noTranslation);
        };
        // Hands over the run so far and opens one of the given kind. A straight run begins with
        // the current point; a curve writes its own start for each segment.
        const auto start = [&](int kind) {
            if (stroke && current && !stroke->empty())
                child->AddStroke(stroke.release(), current.release());
            stroke = std::make_unique<flaStroke>();
            current = std::make_unique<flaStyle>(kind, fill, nullptr, nullptr);
            if (kind == 1)
                put(at);
        };
        for (FM_const_StrokeIterator it = begin; it != end; ++it) {
            switch (it.type()) {
            case 0:
                // A new contour: the one before keeps its last run.
                if (stroke && current && !stroke->empty())
                    child->AddStroke(stroke.release(), current.release());
                // Just the position is noted. Points are written when a segment follows, so a
                // contour without segments leaves nothing behind.
                at = GR_Point2d(it.x(0), it.y(0));
                stroke.reset();
                current.reset();
                break;
            case 1:
                if (!current || current->straight != 1)
                    start(1);
                at = GR_Point2d(it.x(0), it.y(0));
                put(at);
                break;
            case 2:
                if (!current || current->straight != 0)
                    start(0);
                put(at);
                put(GR_Point2d(it.x(0), it.y(0)));
                at = GR_Point2d(it.x(1), it.y(1));
                put(at);
                break;
            case 3: {
                if (!current || current->straight != 1)
                    start(1);
                // Cubics are flattened into lines and can therefore continue a straight run. The
                // tolerance of 1.0 applies to the font's outline units, before glyphMatrix scales
                // the points.
                GR_Bezier2d cubic(3);
                cubic.SetPoint(0, at);
                cubic.SetPoint(1, GR_Point2d(it.x(0), it.y(0)));
                cubic.SetPoint(2, GR_Point2d(it.x(1), it.y(1)));
                cubic.SetPoint(3, GR_Point2d(it.x(2), it.y(2)));
                GR_BezierDiscretizer discretizer(1.0);
                discretizer.Init(cubic);
                GR_Point2d p;
                bool first = true;
                while (discretizer.GetNextPoint(p)) {
                    if (!first)
                        put(p);
                    first = false;
                }
                // The next segment starts from the curve's own end point, not from the last point
                // the discretiser gave.
                at = cubic.GetPoint(3);
                break;
            }
            default:
                qCDebug(lcSwfExport, "FM_const_StrokeIterator::operator ++: BAD StrokeType");
                break;
            }
        }
        if (stroke && current && !stroke->empty())
            child->AddStroke(stroke.release(), current.release());
    }
    glyph = made.release();
    return true;
}

// Has to agree with ExportTexts on what counts as a text, since each one counted takes a depth in
// ExportDrawing. Both skip missing layers and empty runs, and a drawing without layers gives 0
// because ExportDrawing refuses it.
int FL_ExportDrawing::CountTexts(GR_VectorDrawingObj& drawing)
{
    if (!drawing.HasAnyLayer())
        return 0;
    int count = 0;
    for (GR_TextNode* node = drawing.GetBottomTextNode(); node; node = node->GetNextTextNode()) {
        GR_TextLayer* layer = node->GetTextLayer();
        if (!layer)
            continue;
        GR_TextLayer::TextCursor cursor = layer->getTraversalCursor();
        UT_String text;
        GR_TextLayer::TextCursor::TextCursorState state;
        unsigned position = 0;
        while (layer->getData(cursor, text, state, position))
            if (!text.ToQString().isEmpty())
                ++count;
    }
    return count;
}

// Collects a text character and its matrix for each run that is not empty. Characters are built
// once and found again by key; the matrices are computed at each call from the layer's transform.
// A false result means that a glyph ran out of memory.
bool FL_ExportDrawing::ExportTexts(const DrawingKey& key, GR_VectorDrawingObj& drawing, const UT_String& drawingName,
                                   unsigned parentItem, std::vector<std::pair<flaTextGeometry*, flaMatrix>>& texts)
{
    int layerIndex = 0;
    for (GR_TextNode* node = drawing.GetBottomTextNode(); node; node = node->GetNextTextNode(), ++layerIndex) {
        GR_TextLayer* layer = node->GetTextLayer();
        if (!layer)
            continue;
        const GR_Matrix2x3& t = layer->getTransform();
        const flaMatrix textMatrix(float(t.a), float(t.b), float(t.c), float(t.d), float(t.e), float(t.f));
        GR_TextLayer::TextCursor cursor = layer->getTraversalCursor();
        UT_String text;
        GR_TextLayer::TextCursor::TextCursorState state;
        unsigned position = 0;
        for (int run = 0; layer->getData(cursor, text, state, position); ++run) {
            if (text.ToQString().isEmpty())
                continue;
            // Both numbers also count the layers and runs that are skipped, so a run's key depends
            // just on its position in the drawing.
            const RunKey runKey{key, layerIndex, run};
            flaTextGeometry* geometry = nullptr;
            const auto known = m_texts.find(runKey);
            if (known != m_texts.end()) {
                geometry = known->second;
            } else {
                UT_String fontName;
                if (FontManager::getFontName(state.font, fontName) != 0) {
                    qCDebug(lcSwfExport, "Houston, we have a problem");
                    fontName = UT_String("arial");
                }
                flaFont* font = m_movie.getFont(fontInfo(fontName, state.bold, state.italic));
                const FontManager::FontStyle_ style = FixedStyle(state.font, state.bold, state.italic);
                const QString characters = text.ToQString();
                for (const QChar ch : characters) {
                    const unsigned short code = ch.unicode();
                    // The movie's font is shared by the texts that use the same face, so a glyph
                    // is built for the first text that needs it and reused by the others.
                    if (font->getIndex(code) >= 0)
                        continue;
                    FontManager::GlyphInfo info;
                    const float advance = FontManager::getGlyphInfo(state.font, style, code, info) == 0
                                              ? float(info.advance) * 0.0025130208f
                                              : 0.0f;
                    flaGlyphGeometry* glyph = nullptr;
                    if (createGlyph(code, state.font, state.bold, state.italic, state.fillColor, glyph))
                        font->addCode(code, glyph, advance);
                    else if (m_outOfMemory)
                        return false;
                }
                auto made = std::make_unique<flaTextGeometry>(m_movie.GetNewCharacterId());
                made->setText(text);
                made->setFontId(font->getId());
                made->setFontSize(state.size);
                const flaRGBA c = TextColour(state.fillColor);
                made->setColor(c.red, c.green, c.blue, c.alpha);
                m_costCode = m_sizeReporter.AddItem(drawingName + UT_String("Text"), parentItem);
                made->SetCostCode(m_costCode);
                // In the text's own frame: the placement below carries the
                // movie translation, so it must not count twice.
                VS_Matrix linear = m_exportMatrix;
                linear[12] = 0.0f;
                linear[13] = 0.0f;
                const GR_Box2d box = layer->getPlainBox();
                if (!box.IsEmpty()) {
                    // The corners are added one by one, so it does not matter if the matrix swaps
                    // which of them is the lesser. y is negated because the text's frame runs
                    // downwards.
                    for (const GR_Point2d& corner : {box.GetMin(), box.GetMax()}) {
                        const GR_Point2d p = Through(linear, corner);
                        made->UpdateBBox(float(p.x), float(-p.y));
                    }
                }
                std::vector<GR_Point2d> positions;
                if (layer->compCharPos(&positions) && !positions.empty()) {
                    const GR_Point2d p = Through(linear, positions.front());
                    made->setRecordOffset({float(p.x), float(p.y)}, {float(p.x), float(p.y)});
                } else {
                    qCDebug(lcSwfExport, "oups");
                }
                // Kerning is asked at the run's size, in 1/64 point of it, as
                // the text layer places its glyphs.
                const double kerningScale = GR_TextLayer::dWorldUnitsPerFontPoint / 64.0;
                unsigned short previous = 0;
                for (int i = 0; i < characters.size(); ++i) {
                    const unsigned short code = characters[i].unicode();
                    double kerning = 0;
                    int dx = 0, dy = 0;
                    // Kerning belongs to a pair, so the first character has none.
                    if (i > 0 && state.kerning &&
                        FontManager::getKerning(state.font, style, previous, code, float(state.size), dx, dy) == 0)
                        kerning = dx * kerningScale;
                    // Set for every character, zeros included. The value is stored in half units,
                    // rounded to the nearest: 1.3 becomes 3.
                    made->setKerning(unsigned(i), int(std::lround(kerning * 2)));
                    previous = code;
                }
                geometry = made.release();
                m_movie.AddNewCharacter(geometry);
                m_texts[runKey] = geometry;
                m_costCode = 0;
            }
            // Brings the height of the text's bounds back to drawing units, undoing the division
            // by 5000 that ExportDrawing applies to the placement.
            const float top = float(geometry->getBBox().MaxY()) * 5000.0f;
            flaMatrix placement(1, 0, 0, 1, 0, top);
            // The shift by the text's top comes first, so the layer's rotation and scale act on
            // the shifted text.
            placement.Multiply(placement, textMatrix);
            texts.emplace_back(geometry, placement);
        }
    }
    return true;
}
