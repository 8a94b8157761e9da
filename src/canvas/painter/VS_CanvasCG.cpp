/*
 * Paints canvas primitives with a QPainter, on an image the canvas owns, on a window's painter
 * opened by a guard, or on the frame a widget keeps between paints. Vertices go through the final
 * matrix into device paths, which end in Fill and Stroke. These log the call, fold it into a frame
 * signature, or paint it. BeginDraw picks the painter and starts log and signature; EndDraw
 * settles both, so drawing belongs between the two. Replayed lists keep their paths in a memo,
 * large lists may be answered by copied pixels, and a logged frame repaints just the box that
 * changed.
 */
#include "canvas/painter/VS_CanvasCG.h"

#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_FrameSignature.h"
#include "canvas/VS_RenderContext.h"
#include "canvas/VS_ScanConvert.h"
#include "canvas/painter/VS_ShadersCG.h"
#include "core/platform/PL_KeptFrameRegion.h"
#include "core/settings/PR_Preferences.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory_resource>
#include <mutex>
#include <thread>
#include <unordered_map>

// Set by the first guard that opens a painter on a window and cleared by the last one to go;
// BeginDraw borrows it for a canvas that has no painter of its own.
QPainter* VS_CanvasCG::s_context = nullptr;
// The number of counted guards alive. The painter is closed when it falls back to zero.
int SetCurrentCGContext::s_success = 0;
const QWidget* SetCurrentCGContext::s_widget = nullptr;
const QImage* SetCurrentCGContext::s_image = nullptr;
// The image's cache key before and after the guard's painter began on it. StartLog compares both
// with its own record to tell whether the pixels are still those of the last logged frame.
qint64 SetCurrentCGContext::s_keyBefore = 0;
qint64 SetCurrentCGContext::s_keyAfter = 0;

namespace {
// Paths and pixels share one device space, y up from the bottom edge.
QTransform Flip(unsigned height)
{
    // Gives y' = height - y: with a height of 100, y = 0 lands on 100, the bottom edge, and y =
    // 100 on 0, the top row of the image.
    return QTransform(1, 0, 0, -1, 0, static_cast<double>(height));
}

// The painter the guard opened on a window (owned by the guard's count).
QPainter* g_windowPainter = nullptr;

// The result depends on the order of the values, so record 7 with count 4 gives another key than
// record 4 with count 7.
uint64_t Mix(uint64_t key, uint64_t value)
{
    key ^= value + 0x9e3779b97f4a7c15ull + (key << 6) + (key >> 2);
    return key;
}
} // namespace

// A path of one record of a display list in device space, and its stroke
// outline for one line width.
struct VS_CanvasCG::Prepared {
    // A cheap key of record positions and contour lengths, compared on each replay. It says
    // nothing about the vertices themselves; those are hashed into content only when this key, the
    // transform or the path does not fit.
    uint64_t key = 0;
    // What the contours hold (vertices and transform), to find the path again
    // once its list is rebuilt.
    uint64_t content = 0;
    // Compared together with the transform when a path is found by content, so that an equal hash
    // alone is not enough to reuse it.
    size_t vertexCount = 0;
    VS_Matrix final = VS_Matrix::CreateIdentity();
    QPainterPath path;
    QPainterPath outline;
    // Outlines are made for widths above 1 only, so -1 matches no width asked for and the first
    // wide stroke makes the outline.
    float outlineWidth = -1.0f;
    // Hash and bounds of the path, worked out when it is first logged and kept, so that later
    // frames log it without walking its elements.
    PathStamp pathStamp;
    PathStamp outlineStamp;
};

namespace {
// The segments of a line list (or the one polyline) in device space, each
// stroked on its own, and their outlines for one line width.
struct PreparedLines {
    // Made from the vertex address, the count and whether it is a polyline. Changed vertices at
    // the same address are not noticed here; the list has to drop its memo for that.
    uint64_t key = 0;
    VS_Matrix final = VS_Matrix::CreateIdentity();
    std::vector<QPainterPath> paths;
    std::vector<QPainterPath> outlines;
    float outlineWidth = -1.0f;
    std::vector<VS_CanvasCG::PathStamp> pathStamps;
    std::vector<VS_CanvasCG::PathStamp> outlineStamps;
};

// A list's prepared paths by record position, their entries taken from a pool
// of the list's own: made one after the other as the list is first replayed,
// freed all at once.
struct PreparedAt {
    // Declared before the map, so it is destroyed after the map whose nodes lie in it. It is held
    // by pointer because the map's allocator keeps its address, which must stay the same when a
    // PreparedAt is moved.
    std::unique_ptr<std::pmr::monotonic_buffer_resource> pool =
        std::make_unique<std::pmr::monotonic_buffer_resource>(size_t(16384));
    std::pmr::unordered_map<unsigned, VS_CanvasCG::Prepared> map{pool.get()};
    // Asked by Bury, which takes anything that can be moved and has an empty().
    bool empty() const { return map.empty(); }
};
using PreparedLinesAt = std::unordered_map<unsigned, PreparedLines>;

// Where prepared paths nobody needs any more are freed: on a thread of its
// own, so that dropping a dense layer's lists (an edit drops them all) costs
// the edit and the next frame nothing but handing them over.
class Graveyard {
public:
    // A base with nothing but a virtual destructor, so that one queue can hold containers of
    // different types and free each correctly.
    struct Grave {
        virtual ~Grave() = default;
    };
    template <class T>
    struct Held : Grave {
        // Takes the contents over by moving; the expensive part, destroying them, is left to
        // whoever deletes the grave.
        explicit Held(T&& v) : value(std::move(v)) {}
        T value;
    };
    template <class T>
    static void Bury(T&& value)
    {
        // An empty container has nothing worth an allocation and a wake-up of the thread.
        if (value.empty())
            return;
        // The move happens on the calling thread. If there is no graveyard to hand it to, the
        // grave is freed right here at the end of the function.
        std::unique_ptr<Grave> grave = std::make_unique<Held<T>>(std::move(value));
        if (Graveyard* g = Instance())
            g->Add(std::move(grave));
    }

private:
    static Graveyard* Instance()
    {
        // Made at the first burial. Once it has been destroyed at exit, s_gone makes later callers
        // get null instead of a dead object.
        static Graveyard graveyard;
        return s_gone ? nullptr : &graveyard;
    }
    Graveyard()
    {
        // The thread starts in the constructor's body, when the members Run uses have all been
        // initialised. If no thread can be started the exception is swallowed and Add frees its
        // graves on the spot.
        try {
            m_thread = std::thread([this] { Run(); });
        } catch (...) {
        }
    }
    // Stops in a fixed order: raise the flag under the lock, wake the thread, wait for it to drain
    // the queue, and only then mark the instance as gone.
    ~Graveyard()
    {
        {
            // The flag is set under the mutex the thread waits with; otherwise it could change
            // between the thread's check and its sleep, and the wake-up would be lost.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
        m_queue.clear();
        s_gone = true;
    }
    void Add(std::unique_ptr<Grave> grave)
    {
        if (!m_thread.joinable())
            return; // freed here, as grave goes
        {
            // The lock covers just the push, so the painting thread waits at most for a swap or
            // another push, not for paths being freed.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(std::move(grave));
        }
        m_wake.notify_one();
    }
    // Takes the whole queue at once and frees it with the lock released, then goes back to
    // waiting.
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            // The condition is checked before sleeping, so graves queued before the thread got
            // here are picked up, and a wake-up without cause goes back to sleep.
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            std::vector<std::unique_ptr<Grave>> taken;
            taken.swap(m_queue);
            // Destroying a dense layer's paths may take long; with the lock held, Add would block
            // the caller for that time.
            lock.unlock();
            taken.clear();
            lock.lock();
            // Stopping alone is not enough to leave: graves added while the lock was released are
            // still freed in another round.
            if (m_stop && m_queue.empty())
                return;
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::unique_ptr<Grave>> m_queue;
    std::thread m_thread;
    bool m_stop = false;
    // A plain bool outlives the destructor of the graveyard, so it can still be read during the
    // rest of the program's exit.
    static inline bool s_gone = false;
};

// Paths of display lists that were just dropped, found by content. An edit
// rebuilds a whole layer's lists though most of its strokes did not change;
// the next frame takes their paths and outlines from here instead of making
// them again. A dropped list hands its paths over whole; they are looked up
// through an index made at the first look-up after.
thread_local bool t_carriedGone = false;
// One per thread, reached through Carried(). Lists put their blocks in as they are destroyed,
// TakePrepared takes single paths out by content, and EndDraw decides when the rest is given up.
struct CarriedPaths {
    // Measured in paths. It is checked before a list is added, so the last list taken in may carry
    // the total past it.
    static constexpr size_t kLimit = 200000;
    std::vector<std::unique_ptr<PreparedAt>> blocks;
    // Sum of the sizes of the blocks' maps. It counts entries the index leaves out too, so it is
    // an upper bound for what the index has to hold.
    size_t count = 0;
    // Open addressing by content; null where free.
    std::vector<std::pair<uint64_t, VS_CanvasCG::Prepared*>> index;
    // How many blocks the index was made from; a different number of blocks means it must be made
    // again.
    size_t indexedBlocks = 0;
    // Set back to zero whenever a list is added and counted up by EndDraw, which clears the store
    // when it has gone unused too long.
    int drawsSinceFilled = 0;
    bool takenThisDraw = false;
    // Lists destroyed later on the same thread then get null from Carried() and bury their paths
    // instead of touching a dead store.
    ~CarriedPaths() { t_carriedGone = true; }

    bool empty() const { return blocks.empty(); }
    // Hands the blocks to the graveyard and forgets the index, whose pointers lead into those
    // blocks.
    void Clear()
    {
        Graveyard::Bury(std::move(blocks));
        // Leaves the vector in a known empty state after the move.
        blocks.clear();
        count = 0;
        index.clear();
        indexedBlocks = 0;
    }
    // The pointer leads into a block held here and stays good until Clear: the blocks are held by
    // pointer, and map nodes do not move when entries are added.
    VS_CanvasCG::Prepared* Find(uint64_t content)
    {
        if (indexedBlocks != blocks.size()) {
            // A power of two at least twice the count, so that a mask can replace the modulo and
            // at least half the slots stay free. A count of 100 goes 16, 32, 64, 128 and stops at
            // 256.
            size_t size = 16;
            while (size < 2 * count)
                size *= 2;
            index.assign(size, {0, nullptr});
            for (std::unique_ptr<PreparedAt>& block : blocks)
                for (auto& entry : block->map) {
                    VS_CanvasCG::Prepared& p = entry.second;
                    // Content 0 marks an entry that was already taken by a new list; an entry with
                    // an empty path has nothing to give.
                    if (p.content == 0 || p.path.isEmpty())
                        continue;
                    // Steps to the next slot, wrapping at the end, until a free one or the same
                    // content turns up. The free half of the table makes sure the loop ends.
                    for (size_t i = size_t(p.content) & (size - 1);; i = (i + 1) & (size - 1)) {
                        if (!index[i].second) {
                            index[i] = {p.content, &p};
                            break;
                        }
                        if (index[i].first == p.content)
                            break; // the first one dropped stays
                    }
                }
            indexedBlocks = blocks.size();
        }
        if (index.empty())
            return nullptr;
        const size_t mask = index.size() - 1;
        // A free slot ends the search, since the content would have been put there at the latest.
        for (size_t i = size_t(content) & mask; index[i].second; i = (i + 1) & mask)
            if (index[i].first == content)
                return index[i].second->content == content ? index[i].second : nullptr;
        return nullptr;
    }
};
// Null once this thread's store has been destroyed. The flag is checked before the thread_local is
// touched, so the order in which things go at thread exit does not matter.
CarriedPaths* Carried()
{
    if (t_carriedGone)
        return nullptr;
    thread_local CarriedPaths carried;
    return &carried;
}

// Counts paths built from vertices; those found again in a memo or among the carried ones are not
// counted.
uint64_t g_pathsPrepared = 0;

// What this canvas hangs on a display list. It holds the list's prepared paths and lines and a
// serial that stands for this content of the list in the frame signature.
struct PreparedPaths : VS_Canvas::ReplayMemo {
    // This content of the list (the list drops its memo when it changes).
    uint64_t serial = VS_FrameSig::NewContentSerial();
    // By record position.
    std::unique_ptr<PreparedAt> at = std::make_unique<PreparedAt>();
    // Kept apart from the paths because line lists have one path per segment. They are not carried
    // over to a rebuilt list.
    PreparedLinesAt lines;

    // Runs when the list drops its memo. The lines are buried, while the paths go to this thread's
    // store, where the list that replaces this one may find them by content.
    ~PreparedPaths() override
    {
        Graveyard::Bury(std::move(lines));
        CarriedPaths* carried = at->empty() ? nullptr : Carried();
        // Without a store, or with a full one, the paths are just freed on the graveyard's thread.
        if (!carried || carried->count >= CarriedPaths::kLimit) {
            Graveyard::Bury(std::move(*at));
            return;
        }
        // The count is read before the move, which leaves at null.
        carried->count += at->map.size();
        carried->blocks.push_back(std::move(at));
        carried->drawsSinceFilled = 0;
    }
};

// The contours' vertices and their transform, hashed a word at a time.
uint64_t ContentKey(const std::vector<VS_CanvasCG::Pending>& pending, const VS_Matrix& final, size_t& vertexCount)
{
    // Hashes transform, contour lengths and vertices. vertexCount is set anew and serves as a
    // second check next to the hash.
    uint64_t key = 0xcbf29ce484222325ull;
    auto words = [&key](const void* data, size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        size_t i = 0;
        // Takes whole words of eight bytes, copied by memcpy because the data need not be aligned
        // for a 64-bit read.
        for (; i + 8 <= bytes; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            key = (key ^ w) * 0x100000001b3ull;
            key ^= key >> 29;
        }
        // The remaining bytes are padded with zeros, and the length goes into the top byte so that
        // padding and real zeros differ. A block of 20 bytes gives two words and a tail of 4.
        uint64_t tail = 0;
        std::memcpy(&tail, p + i, bytes - i);
        key = (key ^ tail ^ (bytes << 56)) * 0x100000001b3ull;
    };
    vertexCount = 0;
    // The transform is part of the content because the paths are in device space: the same
    // vertices under another view are another path.
    words(&final, sizeof final);
    // The length of each contour is hashed as well, so two contours of 3 and 5 vertices do not
    // pass for two of 4 and 4.
    for (const VS_CanvasCG::Pending& contour : pending) {
        words(&contour.count, sizeof contour.count);
        words(contour.vertices, contour.count * sizeof(VS_Vector));
        vertexCount += contour.count;
    }
    // Zero is reserved for entries without content, so a hash that comes out as zero becomes 1.
    return key == 0 ? 1 : key;
}

// Appends the cubic a..d as the painter's raster engine flattens it at fill
// time (halving until flat within a quarter pixel, nine levels at most), so
// that a path flattened once fills the same pixels.
void AddFlattened(QPainterPath& out, QPointF a, QPointF b, QPointF c, QPointF d)
{
    struct Cubic {
        QPointF p1, p2, p3, p4;
    };
    constexpr double kThreshold = 0.25;
    // Ten places are enough: an entry at depth i has at most 9 - i halvings left, and one with
    // none left is not split, so top stays at 9 or below.
    Cubic stack[10];
    int levels[10];
    stack[0] = Cubic{a, b, c, d};
    levels[0] = 9;
    int top = 0;
    while (top >= 0) {
        Cubic& q = stack[top];
        // The control points' distance from the chord is measured by cross products, which carry
        // the chord's length as a factor. The limit is multiplied by the chord's length too (the
        // sum of both axes), which avoids a root and a division.
        const double y4y1 = q.p4.y() - q.p1.y(), x4x1 = q.p4.x() - q.p1.x();
        double l = std::fabs(x4x1) + std::fabs(y4y1), flatness;
        if (l > 1.0) {
            flatness = std::fabs(x4x1 * (q.p1.y() - q.p2.y()) - y4y1 * (q.p1.x() - q.p2.x())) +
                       std::fabs(x4x1 * (q.p1.y() - q.p3.y()) - y4y1 * (q.p1.x() - q.p3.x()));
        } else {
            // On a very short chord the cross products say little: with start and end in one point
            // they are all zero and a loop would pass for a straight line. Here the control
            // points' distances from the start are summed instead.
            flatness = std::fabs(q.p1.x() - q.p2.x()) + std::fabs(q.p1.y() - q.p2.y()) +
                       std::fabs(q.p1.x() - q.p3.x()) + std::fabs(q.p1.y() - q.p3.y());
            l = 1.0;
        }
        // Example: (0,0), (0,10), (10,10), (10,0) has l = 10 and flatness 100 + 100 = 200, far
        // above 2.5, so it is halved. At level 0 the line is drawn however curved the piece still
        // is.
        if (flatness < kThreshold * l || levels[top] == 0) {
            out.lineTo(q.p4);
            --top;
            continue;
        }
        // Repeated midpoints split the curve at its middle into two cubics that together trace
        // exactly the same curve.
        const auto mid = [](QPointF u, QPointF v) { return (u + v) * 0.5; };
        const QPointF m12 = mid(q.p1, q.p2), m23 = mid(q.p2, q.p3), m34 = mid(q.p3, q.p4);
        const QPointF m123 = mid(m12, m23), m234 = mid(m23, m34), m = mid(m123, m234);
        // Both halves are complete copies before anything is written back; q refers to stack[top],
        // which the second half overwrites.
        const Cubic first{q.p1, m12, m123, m}, second{m, m234, m34, q.p4};
        // The second half waits below the first.
        stack[top] = second;
        stack[top + 1] = first;
        // Both halves get one level less than the curve they came from. The first half lies on top
        // and is done first, so the points come out in order along the curve.
        levels[top + 1] = --levels[top];
        ++top;
    }
}

// What the painter fills for a pen of that width with round caps and joins,
// its curves flattened.
QPainterPath Outline(const QPainterPath& path, float width)
{
    // The stroker's curves are replaced by lines once, so repeated fills of a kept outline need no
    // flattening. The result depends on path and width only, not on the colour.
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    const QPainterPath curved = stroker.createStroke(path);
    QPainterPath flat;
    // The outline of a stroke can overlap itself, and the fill rule decides whether the overlap is
    // filled or left as a hole, so it is taken over.
    flat.setFillRule(curved.fillRule());
    flat.reserve(curved.elementCount());
    QPointF last;
    // A cubic takes three elements in the path: the first holds one control point, the next two
    // the other control point and the end.
    for (int i = 0; i < curved.elementCount(); ++i) {
        const QPainterPath::Element& e = curved.elementAt(i);
        if (e.type == QPainterPath::MoveToElement) {
            flat.moveTo(e);
        } else if (e.type == QPainterPath::CurveToElement && i + 2 < curved.elementCount()) {
            AddFlattened(flat, last, e, curved.elementAt(i + 1), curved.elementAt(i + 2));
            // Skips the curve's two data elements; last below then reads the curve's end point,
            // where the next element starts.
            i += 2;
        } else {
            flat.lineTo(e);
        }
        last = curved.elementAt(i);
    }
    return flat;
}
} // namespace

// For a window canvas: there is no painter until BeginDraw finds one. DBL_MAX marks the projected
// depth as not worked out yet.
VS_CanvasCG::VS_CanvasCG() : m_projectedDepth(DBL_MAX) {}

// For a canvas with its own image: the painter stays open as long as the canvas, so m_context is
// set outside frames too. If the image cannot be made there is no painter and m_context stays as
// it was.
VS_CanvasCG::VS_CanvasCG(unsigned width, unsigned height, bool antiAlias)
    : m_width(width), m_height(height), m_antiAlias(antiAlias), m_projectedDepth(DBL_MAX)
{
    // The bytes lie as red, green, blue, alpha in memory, the order in which GetPixel reads them.
    m_image = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGBA8888_Premultiplied);
    if (!m_image.isNull()) {
        m_image.fill(Qt::transparent);
        m_ownPainter = std::make_unique<QPainter>(&m_image);
        m_ownPainter->setRenderHint(QPainter::Antialiasing, m_antiAlias);
        m_ownPainter->setTransform(Flip(height));
        m_context = m_ownPainter.get();
    }
}

// The painter is ended here, before the members go, because a painter must not outlive the image
// it paints on.
VS_CanvasCG::~VS_CanvasCG()
{
    if (m_ownPainter && m_ownPainter->isActive())
        m_ownPainter->end();
}

// ---------------------------------------------------------------- arrays

void VS_CanvasCG::SetArrays(VS_Vector* vertices, VS_RGBA*)
{
    // Every primitive is drawn in one colour (the current one), but the
    // vertices are bound, so a display list replayed with colours per vertex
    // never draws an array its owner has released.
    m_vertices = vertices;
}

// The count is not needed: the render calls bring their own ranges. Binding also sets fill, stroke
// and current colour to the one given.
void VS_CanvasCG::SetArray(VS_Vector* vertices, unsigned long, VS_RGBA colour)
{
    m_vertices = vertices;
    SetColor(colour);
}

// Sets all three colours. They can part again later, since lines set the stroke colour from the
// current one and a flattened group sets the fill colour.
void VS_CanvasCG::SetColor(VS_RGBA colour)
{
    m_fillColour = colour;
    m_strokeColour = colour;
    m_currentColour = colour;
}

// To be called before the owner releases its arrays. Until new vertices are bound, the render
// calls return without drawing.
void VS_CanvasCG::ClearArrays()
{
    // The waiting contours point into the arrays being released.
    Materialise();
    m_vertices = nullptr;
}

// Brings the final matrix up to date, then fills or strokes a shape at once. Path kinds are only
// gathered and wait for FillPathImpl, StrokePathImpl or a clip to use them.
void VS_CanvasCG::RenderVertices(unsigned kind, unsigned count, unsigned first, const VS_TextureCoord*,
                                 const VS_CanvasTextureObj*)
{
    if (!m_vertices)
        return;
    UpdateFinalMatrix();
    // Replayed for its state only, a shape of vertices paints nothing and
    // leaves only the stroke colour its lines take: no points gathered, no
    // path made (a path shape is built on, and dropped by its fill).
    if (m_stateOnly && kind != VS_CanvasObjBuilder::Path && kind != SubPath) {
        // The same conditions as in Lines and PolyLine: a line list sets the colour whatever its
        // length, a polyline only with more than one vertex. State-only replay must leave the
        // state painting would have left.
        if (kind == LineList || (kind == VS_CanvasObjBuilder::Polyline && count > 1))
            m_strokeColour = m_currentColour;
        return;
    }
    const VS_Vector* v = m_vertices + first;
    switch (kind) {
    case TriangleList: Triangles(count, v); break;
    case VS_CanvasObjBuilder::TriangleDuv: TriangleDuv(count, v); break;
    case VS_CanvasObjBuilder::TriangleStrip: TriangleStrip(count, v); break;
    case LineList: Lines(count, v); break;
    case VS_CanvasObjBuilder::Polyline: PolyLine(count, v); break;
    case VS_CanvasObjBuilder::Path:
        // A new path begins, and contours of an earlier one that nobody used are dropped.
        m_pending.clear();
        // In a list with a memo just pointers to the contours are kept. If the path was prepared
        // in an earlier frame, no vertex is transformed at all.
        if (m_replay.memo) {
            m_path.reset();
            m_pendingOnly = true;
            m_pendingKey = 0;
            m_pendingMemo = m_replay.memo;
            // The transform the waiting contours belong to. Materialise uses this copy, because
            // m_final may have changed by then.
            m_pendingFinal = m_final;
        } else {
            m_pendingOnly = false;
            m_path = std::make_unique<QPainterPath>();
            m_path->setFillRule(Qt::WindingFill);
        }
        [[fallthrough]];
    case SubPath:
        // Fewer than two vertices make no line, so such a contour adds nothing.
        if (count >= 2) {
            // Waiting goes on only under the same memo and transform, since one key and one
            // transform stand for the whole path.
            if (m_pendingOnly && m_replay.memo == m_pendingMemo && m_final == m_pendingFinal) {
                m_pending.push_back(Pending{v, count});
                // A contour of 4 vertices at record 7 followed by one of 3 at record 8 gives Mix
                // over 7, 4, 8, 3, so another order or length gives another key.
                m_pendingKey = Mix(Mix(m_pendingKey, m_replay.record), count);
                break;
            }
            // From here the path is built directly, and the contours still waiting must go in
            // first to keep their order.
            Materialise();
            if (!m_path) {
                m_path = std::make_unique<QPainterPath>();
                m_path->setFillRule(Qt::WindingFill);
            }
            m_path->moveTo(Device(v[0]));
            for (unsigned i = 1; i < count; ++i)
                m_path->lineTo(Device(v[i]));
        }
        break;
    default: break;
    }
}

// Like RenderVertices for shapes that pick their vertices by index. There are no path kinds here,
// so state-only replay can leave early for all of them.
void VS_CanvasCG::RenderIndexVertices(unsigned kind, unsigned count, const unsigned long* indices)
{
    if (!m_vertices || !indices)
        return;
    UpdateFinalMatrix();
    if (m_stateOnly) {
        if (kind == VS_CanvasObjBuilder::IndexedLineSet ||
            (kind == VS_CanvasObjBuilder::IndexedPolyLineSet && count > 1))
            m_strokeColour = m_currentColour;
        return;
    }
    switch (kind) {
    case VS_CanvasObjBuilder::IndexedTriangleSet: IndexedTriangleSet(count, indices); break;
    case VS_CanvasObjBuilder::IndexedTriangleDuv: IndexedTriangleDuv(count, indices); break;
    case VS_CanvasObjBuilder::IndexedTriangleStrip: IndexedTriangleStrip(count, indices); break;
    case VS_CanvasObjBuilder::IndexedLineSet: IndexedLineSet(count, indices); break;
    case VS_CanvasObjBuilder::IndexedPolyLineSet: IndexedPolyLineSet(count, indices); break;
    default: break;
    }
}

// ---------------------------------------------------------------- matrices

void VS_CanvasCG::SetProjectionMatrixImpl(const VS_Matrix& m)
{
    // Final matrix and projected depth are both derived from this matrix, so both are marked stale
    // and worked out again when next asked for.
    m_projection = m;
    m_finalValid = false;
    m_projectedDepth = DBL_MAX;
    InvalidateWorld2Device();
}

void VS_CanvasCG::SetModelMatrixImpl(const VS_Matrix& m)
{
    m_model = m;
    m_finalValid = false;
    m_projectedDepth = DBL_MAX;
    InvalidateWorld2Device();
}

// First world to normalised device coordinates, then m_device onto the pixels. Must have run
// before Device(), which uses m_final as it finds it.
void VS_CanvasCG::UpdateFinalMatrix()
{
    if (m_finalValid)
        return;
    m_final = GetWorld2NormalizedDeviceMatrix() * m_device;
    m_finalValid = true;
}

// The depth of the model's origin after model and projection, worked out once and kept until one
// of the two matrices is set.
double VS_CanvasCG::GetZProjected()
{
    if (m_projectedDepth == DBL_MAX) {
        VS_Matrix mp;
        mp.MatrixMult(m_model, m_projection);
        m_projectedDepth = mp.TransformVector(VS_Vector(0, 0, 0)).z;
    }
    return m_projectedDepth;
}

// Drops the depth: this back end paints in call order and keeps no depth per point.
QPointF VS_CanvasCG::Device(const VS_Vector& v) const
{
    const VS_Vector d = m_final.TransformVector(v);
    return QPointF(d.x, d.y);
}

// ---------------------------------------------------------------- colours and shapes

QColor VS_CanvasCG::ToColour(const VS_RGBA& c, bool ownAlpha) const
{
    // With transparency off the alpha is replaced by 255, unless the caller asks for the colour's
    // own alpha, as clearing and flattened groups do.
    return QColor(c.red, c.green, c.blue, (ownAlpha || m_transparency) ? c.alpha : 255);
}

// For the triangle shapes, which take the current colour; gathered paths are filled with
// m_fillColour instead.
void VS_CanvasCG::FillShape(const QPainterPath& path)
{
    if (!m_context)
        return;
    NoteDrawn(path);
    Fill(path, ToColour(m_currentColour));
}

// Strokes with round caps and joins in the stroke colour. The stamp belongs to the path as given
// and must not be shared between different paths.
void VS_CanvasCG::StrokeShape(const QPainterPath& path, PathStamp* stamp)
{
    if (!m_context)
        return;
    QPen pen(ToColour(m_strokeColour));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    // Half the pen lies outside the path on each side; a thinner line is still counted as one
    // pixel wide.
    NoteDrawn(path, 0.5 * std::max(1.0, double(m_lineWidth)));
    if (m_context->testRenderHint(QPainter::Antialiasing)) {
        pen.setWidthF(m_lineWidth);
        Stroke(path, pen, stamp);
        return;
    }
    // Unsmoothed (the picking pass, whose colours must come back exact), the
    // raster engine paints a pen under a pixel wide with its colour scaled by
    // the width: another object's index. Such a line covers one whole pixel
    // instead, as on OpenGL. A point within VS_Scan::kEdgeTolerance of a
    // pixel edge is taken as on it, as the other picking rasters take it, so
    // the line lands in the row and column the window draws it in.
    pen.setWidthF(std::max(1.0f, m_lineWidth));
    // Works on a copy, because the path may be one kept in a memo. The stamp is not passed on
    // below, since it describes the path before snapping.
    QPainterPath snapped = path;
    auto snap = [](qreal c) {
        const qreal whole = std::round(c);
        return std::abs(c - whole) <= qreal(VS_Scan::kEdgeTolerance) ? whole : c;
    };
    for (int i = 0; i < snapped.elementCount(); ++i) {
        const QPainterPath::Element e = snapped.elementAt(i);
        snapped.setElementPositionAt(i, snap(e.x), snap(e.y));
    }
    Stroke(snapped, pen);
}

std::vector<QPointF> VS_CanvasCG::Gather(unsigned count, const VS_Vector* v) const
{
    std::vector<QPointF> points;
    points.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        points.push_back(Device(v[i]));
    return points;
}

// The indices are used as they are and count from the start of the bound array, so they must lie
// within it.
std::vector<QPointF> VS_CanvasCG::GatherIndexed(unsigned count, const unsigned long* indices) const
{
    std::vector<QPointF> points;
    points.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        points.push_back(Device(m_vertices[indices[i]]));
    return points;
}

void VS_CanvasCG::DrawPolygon(const std::vector<QPointF>& points)
{
    // Fewer than three points enclose no area.
    if (points.size() <= 2)
        return;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    path.closeSubpath();
    FillShape(path);
}

void VS_CanvasCG::DrawStripOutline(const std::vector<QPointF>& points)
{
    const size_t count = points.size();
    if (count <= 2)
        return;
    // Even vertices run along one side, odd ones back along the other.
    std::deque<QPointF> outline;
    // The count without an odd last vertex. Five points give 4, so two rounds build 3, 1, 0, 2,
    // and the last one is added after them: 3, 1, 0, 2, 4, the strip's outline in one turn.
    const size_t even = count & ~size_t(1);
    for (size_t k = 0; k < even / 2; ++k) {
        outline.push_back(points[2 * k]);
        outline.push_front(points[2 * k + 1]);
    }
    // An odd last vertex has an even index and so continues the even side.
    if (count & 1)
        outline.push_back(points[count - 1]);
    DrawPolygon(std::vector<QPointF>(outline.begin(), outline.end()));
}

// One or two vertices left over at the end are ignored: 7 vertices give two triangles.
void VS_CanvasCG::Triangles(unsigned count, const VS_Vector* v)
{
    for (unsigned i = 0; i + 3 <= count; i += 3)
        DrawPolygon(Gather(3, v + i));
}

// Takes all the vertices as the corners of one polygon, in the order given.
void VS_CanvasCG::TriangleDuv(unsigned count, const VS_Vector* v)
{
    DrawPolygon(Gather(count, v));
}

void VS_CanvasCG::TriangleStrip(unsigned count, const VS_Vector* v)
{
    DrawStripOutline(Gather(count, v));
}

// Returns false without a memo or a painter, and the caller then builds its paths itself. The
// caller must make sure there are at least two vertices.
bool VS_CanvasCG::StrokePreparedLines(unsigned count, const VS_Vector* v, bool polyline)
{
    if (!m_replay.memo || !m_context)
        return false;
    // The memo may be empty or of another type; in both cases a new one replaces it.
    auto* memo = dynamic_cast<PreparedPaths*>(m_replay.memo->get());
    if (!memo) {
        *m_replay.memo = std::make_unique<PreparedPaths>();
        memo = static_cast<PreparedPaths*>(m_replay.memo->get());
    }
    PreparedLines& p = memo->lines[m_replay.record];
    const uint64_t key = Mix(Mix(reinterpret_cast<uintptr_t>(v), count), polyline ? 1 : 0);
    // With a new vertex array, length, kind or transform the whole entry is reset, outlines and
    // stamps included, so nothing made from the old paths survives.
    if (p.key != key || !(p.final == m_final) || p.paths.empty()) {
        p = PreparedLines();
        p.key = key;
        p.final = m_final;
        if (polyline) {
            QPainterPath path;
            path.moveTo(Device(v[0]));
            for (unsigned i = 1; i < count; ++i)
                path.lineTo(Device(v[i]));
            p.paths.push_back(std::move(path));
        } else {
            // One path per segment rather than one for all, so each is stroked and blended by
            // itself, as Lines does without a memo.
            for (unsigned i = 0; i + 2 <= count; i += 2) {
                QPainterPath path;
                path.moveTo(Device(v[i]));
                path.lineTo(Device(v[i + 1]));
                p.paths.push_back(std::move(path));
            }
        }
    }
    // One stamp for each path, so that each segment is logged with its own hash and bounds.
    if (p.pathStamps.size() != p.paths.size())
        p.pathStamps.assign(p.paths.size(), PathStamp());
    if (!(m_lineWidth > 1.0f)) {
        for (size_t i = 0; i < p.paths.size(); ++i)
            StrokeShape(p.paths[i], &p.pathStamps[i]);
        return true;
    }
    // Colour is not part of the outlines, so drawing the same lines in another colour reuses them;
    // only a new width makes them again.
    if (p.outlineWidth != m_lineWidth) {
        p.outlines.clear();
        for (const QPainterPath& path : p.paths)
            p.outlines.push_back(Outline(path, m_lineWidth));
        p.outlineWidth = m_lineWidth;
        p.outlineStamps.assign(p.outlines.size(), PathStamp());
    }
    const QColor colour = ToColour(m_strokeColour);
    for (size_t i = 0; i < p.outlines.size(); ++i) {
        NoteDrawn(p.outlines[i]);
        Fill(p.outlines[i], colour, &p.outlineStamps[i]);
    }
    return true;
}

// Sets the stroke colour before anything is drawn, since StrokeShape and the prepared outlines
// both take the colour from there. An odd last vertex is ignored.
void VS_CanvasCG::Lines(unsigned count, const VS_Vector* v)
{
    m_strokeColour = m_currentColour;
    if (count >= 2 && StrokePreparedLines(count, v, false))
        return;
    for (unsigned i = 0; i + 2 <= count; i += 2) {
        QPainterPath path;
        path.moveTo(Device(v[i]));
        path.lineTo(Device(v[i + 1]));
        StrokeShape(path);
    }
}

void VS_CanvasCG::PolyLine(unsigned count, const VS_Vector* v)
{
    // Returns before the stroke colour is touched; the state-only branch of RenderVertices relies
    // on the same rule.
    if (count <= 1)
        return;
    m_strokeColour = m_currentColour;
    if (StrokePreparedLines(count, v, true))
        return;
    QPainterPath path;
    path.moveTo(Device(v[0]));
    for (unsigned i = 1; i < count; ++i)
        path.lineTo(Device(v[i]));
    StrokeShape(path);
}

void VS_CanvasCG::IndexedTriangleSet(unsigned count, const unsigned long* indices)
{
    for (unsigned i = 0; i + 3 <= count; i += 3)
        DrawPolygon(GatherIndexed(3, indices + i));
}

void VS_CanvasCG::IndexedTriangleDuv(unsigned count, const unsigned long* indices)
{
    DrawPolygon(GatherIndexed(count, indices));
}

void VS_CanvasCG::IndexedTriangleStrip(unsigned count, const unsigned long* indices)
{
    DrawStripOutline(GatherIndexed(count, indices));
}

// Indexed lines are not kept in the memo; their paths are built on each replay.
void VS_CanvasCG::IndexedLineSet(unsigned count, const unsigned long* indices)
{
    m_strokeColour = m_currentColour;
    for (unsigned i = 0; i + 2 <= count; i += 2) {
        QPainterPath path;
        path.moveTo(Device(m_vertices[indices[i]]));
        path.lineTo(Device(m_vertices[indices[i + 1]]));
        StrokeShape(path);
    }
}

// One path through all points, so the joins are drawn as joins and a translucent line does not
// overlap itself at its corners.
void VS_CanvasCG::IndexedPolyLineSet(unsigned count, const unsigned long* indices)
{
    if (count <= 1)
        return;
    m_strokeColour = m_currentColour;
    const std::vector<QPointF> points = GatherIndexed(count, indices);
    QPainterPath path;
    path.moveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    StrokeShape(path);
}

// ---------------------------------------------------------------- paths

void VS_CanvasCG::Materialise()
{
    // Cleared even when nothing waits, so that the contours that follow go straight into m_path.
    m_pendingOnly = false;
    if (m_pending.empty())
        return;
    if (!m_path) {
        m_path = std::make_unique<QPainterPath>();
        m_path->setFillRule(Qt::WindingFill);
    }
    // Each waiting contour has at least two vertices, as RenderVertices lets no shorter one in, so
    // vertices[0] exists.
    for (const Pending& p : m_pending) {
        auto device = [&](const VS_Vector& v) {
            const VS_Vector d = m_pendingFinal.TransformVector(v);
            return QPointF(d.x, d.y);
        };
        m_path->moveTo(device(p.vertices[0]));
        for (unsigned i = 1; i < p.count; ++i)
            m_path->lineTo(device(p.vertices[i]));
    }
    m_pending.clear();
}

// Turns the waiting contours into a path kept in the list's memo, or returns null and leaves the
// shape, if there is one, in m_path. Callers must handle both.
VS_CanvasCG::Prepared* VS_CanvasCG::TakePrepared()
{
    // Only a path made entirely of contours waiting under the current memo can be kept. One with
    // an ellipse or contours drawn directly in it is finished as an ordinary path.
    if (!m_pendingOnly || m_pending.empty() || m_path || !m_replay.memo || m_replay.memo != m_pendingMemo) {
        Materialise();
        return nullptr;
    }
    auto* memo = dynamic_cast<PreparedPaths*>(m_replay.memo->get());
    if (!memo) {
        *m_replay.memo = std::make_unique<PreparedPaths>();
        memo = static_cast<PreparedPaths*>(m_replay.memo->get());
    }
    // Makes an empty entry at the first replay. The reference stays good while other records are
    // added, because map nodes do not move.
    Prepared& p = memo->at->map[m_replay.record];
    // When key and transform fit, the rest is skipped and neither vertices nor transform are
    // hashed.
    if (p.key != m_pendingKey || !(p.final == m_pendingFinal) || p.path.isEmpty()) {
        size_t vertexCount = 0;
        const uint64_t content = ContentKey(m_pending, m_pendingFinal, vertexCount);
        CarriedPaths* carried = Carried();
        Prepared* found = carried && !carried->empty() ? carried->Find(content) : nullptr;
        // Vertex count and transform are compared as well as the hash, which guards against two
        // paths that share a hash.
        if (found && found->vertexCount == vertexCount && found->final == m_pendingFinal) {
            // Takes the stroke outline and the stamps over too, so an unchanged stroke costs the
            // rebuilt list neither flattening nor hashing.
            p = std::move(*found);
            // Marks the entry as used up. It keeps its slot in the index, where an empty slot
            // would cut off entries behind it.
            found->content = 0;
            // Tells EndDraw that the rebuilt lists have been drawn, so what is left over can go.
            carried->takenThisDraw = true;
        } else {
            // Something is waiting and m_path is null at this point, so m_path holds exactly this
            // path afterwards.
            Materialise();
            p = Prepared();
            p.content = content;
            p.vertexCount = vertexCount;
            p.final = m_pendingFinal;
            p.path = std::move(*m_path);
            m_path.reset();
            ++g_pathsPrepared;
        }
        // Set in both cases: a carried path still has the key it had at its place in the old list.
        p.key = m_pendingKey;
    }
    m_pending.clear();
    m_pendingOnly = false;
    return &p;
}

// Strokes a kept path, making its outline anew when the line width differs from the last one used.
void VS_CanvasCG::StrokePrepared(Prepared& p)
{
    if (!m_context)
        return;
    // Pens of a pixel or less go through the painter's own thin-line stroker;
    // wider ones are the outline the painter would make, made once.
    if (!(m_lineWidth > 1.0f)) {
        StrokeShape(p.path, &p.pathStamp);
        return;
    }
    if (p.outlineWidth != m_lineWidth) {
        p.outline = Outline(p.path, m_lineWidth);
        p.outlineWidth = m_lineWidth;
        // The old stamp described the outline of another width; kept, it would give the log a
        // wrong hash and box.
        p.outlineStamp = PathStamp();
    }
    NoteDrawn(p.outline);
    Fill(p.outline, ToColour(m_strokeColour), &p.outlineStamp);
}

void VS_CanvasCG::AddEllipseImpl(const VS_Vector& a, const VS_Vector& b)
{
    // Contours still waiting must enter the path before the ellipse, and the path can no longer be
    // kept by its contours alone.
    Materialise();
    UpdateFinalMatrix();
    if (!m_path) {
        m_path = std::make_unique<QPainterPath>();
        m_path->setFillRule(Qt::WindingFill);
    }
    const float hx = (b.x - a.x) * 0.5f, hy = (b.y - a.y) * 0.5f;
    const VS_Vector c(a.x + hx, a.y + hy, a.z);
    // Example with an identity matrix: the box (0,0) to (4,2) gives C = (2,1), P = (2,0) and Q =
    // (4,1). The map then sends (1,0) to (4,1) and (0,1) to (2,0).
    const QPointF C = Device(c), P = Device(VS_Vector(c.x, a.y, c.z)), Q = Device(VS_Vector(b.x, c.y, c.z));
    // The unit circle sent onto the box: (1, 0) to Q, (0, 1) to P.
    const QTransform map(Q.x() - C.x(), Q.y() - C.y(), P.x() - C.x(), P.y() - C.y(), C.x(), C.y());
    // The circle is drawn once in unit space and then mapped, so rotation and shear in the matrix
    // come out right.
    QPainterPath circle;
    circle.moveTo(1, 0);
    circle.arcTo(QRectF(-1, -1, 2, 2), 0, 360);
    circle.closeSubpath();
    m_path->addPath(map.map(circle));
}

// True means the shape is dealt with and the caller should return; false means it must be carried
// out even if nothing is painted.
bool VS_CanvasCG::SkipShape()
{
    // Outside a mask, a flattened group or a colour reference a path shape
    // leaves nothing behind but its path used up.
    if (!m_stateOnly || !m_stencilPaths.empty() || m_flattenPath || GetId(m_colorRefId) != 0)
        return false;
    // The path is used up as painting would have done, or the next shape would be added to it.
    m_pending.clear();
    m_pendingOnly = false;
    m_path.reset();
    return true;
}

// Fills the gathered path and uses it up. The path also goes into the innermost mask being built,
// and inside a flattened group it is collected instead of painted.
void VS_CanvasCG::FillPathImpl()
{
    if (SkipShape())
        return;
    if (GetId(m_colorRefId) != 0) {
        // Kept for the colour reference's clip.
        Materialise();
        return;
    }
    Prepared* prepared = TakePrepared();
    // One of the two holds the path, never both. Neither does when no contour was gathered.
    const QPainterPath* path = prepared ? &prepared->path : m_path.get();
    if (!path)
        return;
    if (!m_stencilPaths.empty())
        m_stencilPaths.back().addPath(*path);
    if (m_flattenPath)
        m_flattenPath->addPath(*path);
    else if (m_context) {
        NoteDrawn(*path);
        Fill(*path, ToColour(m_fillColour), prepared ? &prepared->pathStamp : nullptr);
    }
    m_path.reset();
}

// A prepared path is stroked from the memo, and m_path is already empty in that case.
void VS_CanvasCG::StrokePathImpl()
{
    if (SkipShape())
        return;
    if (Prepared* prepared = TakePrepared()) {
        StrokePrepared(*prepared);
        return;
    }
    if (!m_path)
        return;
    StrokeShape(*m_path);
    m_path.reset();
}

// Fills first and strokes on top, so the inner half of the line covers the edge of the fill.
void VS_CanvasCG::FillAndStrokePathImpl()
{
    if (SkipShape())
        return;
    Prepared* prepared = TakePrepared();
    const QPainterPath* path = prepared ? &prepared->path : m_path.get();
    if (!path)
        return;
    if (!m_stencilPaths.empty())
        m_stencilPaths.back().addPath(*path);
    if (m_context) {
        NoteDrawn(*path);
        Fill(*path, ToColour(m_fillColour), prepared ? &prepared->pathStamp : nullptr);
    }
    if (prepared)
        StrokePrepared(*prepared);
    else
        StrokeShape(*m_path);
    m_path.reset();
}

// Uses the gathered path as a clip on top of the one in force. The state saved here is given back
// by ClearClippingPathImpl, so the two must be called in pairs.
void VS_CanvasCG::SetClippingPathImpl()
{
    Materialise();
    if (!m_context)
        return;
    SaveState();
    QPainterPath clip;
    // Without a path the clip stays empty and is set all the same.
    if (m_path) {
        clip = *m_path;
        m_path.reset();
    }
    clip.setFillRule(Qt::WindingFill);
    Clip(clip);
}

void VS_CanvasCG::ClearClippingPathImpl()
{
    if (m_context)
        RestoreState();
}

// ---------------------------------------------------------------- stencil and flattening

void VS_CanvasCG::BeginStencil(bool, VS_Shader*, const VS_Vector&, const VS_Vector&)
{
    // Masks form a stack, so one can be built inside another; fills go into the top one.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    m_stencilPaths.push_back(path);
}

// Takes the finished mask off the stack and clips with it. ClearStencil undoes the clip by
// restoring the state saved here.
void VS_CanvasCG::EndStencil()
{
    if (m_stencilPaths.empty())
        return;
    QPainterPath clip = m_stencilPaths.back();
    m_stencilPaths.pop_back();
    if (!m_context)
        return;
    SaveState();
    Clip(clip);
}

void VS_CanvasCG::ClearStencil()
{
    if (m_context)
        RestoreState();
}

// From here FillPathImpl collects its shapes in one path. The state saved is restored by
// EndFlatten, so both must get the same value of flatten.
void VS_CanvasCG::BeginFlatten(CGraphicOps&, bool flatten)
{
    if (!flatten)
        return;
    if (m_context)
        SaveState();
    m_flattenPath = std::make_unique<QPainterPath>();
    m_flattenPath->setFillRule(Qt::WindingFill);
}

// Fills all the collected shapes in a single call, so where they overlap a translucent colour is
// laid down once.
void VS_CanvasCG::EndFlatten(CGraphicOps&, bool flatten, const VS_RGBA& colour)
{
    if (!flatten || !m_flattenPath)
        return;
    // Taken over first, so that the group is closed before its path is painted.
    std::unique_ptr<QPainterPath> path = std::move(m_flattenPath);
    m_fillColour = colour;
    if (m_context) {
        NoteDrawn(*path);
        Fill(*path, ToColour(colour, true));
        RestoreState();
    }
}

// ---------------------------------------------------------------- colour references

void VS_CanvasCG::BeginColorRefImpl(VS_ColorTransform*, unsigned passMask, const VS_CanvasObjId& id,
                                    const VS_RGBA* colour, const VS_Vector& min, const VS_Vector& max,
                                    const VS_Matrix& matrix)
{
    // With an id and this bit set, the shapes that follow are gathered rather than filled, and
    // EndColorRefImpl paints the referenced shader through them.
    if (GetId(id) != 0 && (passMask & 16)) {
        m_colorRefId = id;
        m_colorRefMin = min;
        m_colorRefMax = max;
        m_colorRefMatrix = matrix;
        m_colorRefColour = VS_RGBA(0, 0, 0, 255);
        m_fillColour = m_strokeColour = m_colorRefColour;
        // Holds the state without the clip that EndColorRefImpl will set, and is restored there.
        if (m_context)
            SaveState();
    } else if (colour) {
        // A plain colour needs no second step: the id of 0 makes EndColorRefImpl return early and
        // lets fills paint at once.
        m_colorRefId = CreateCanvasObjId(0);
        m_colorRefColour = *colour;
        m_fillColour = m_strokeColour = *colour;
    }
}

// Clips to the gathered path, lets the referenced shader draw through it, and then takes the clip
// away again.
void VS_CanvasCG::EndColorRefImpl(VS_ColorTransform* transform, unsigned passMask, CGraphicOps& ops)
{
    Materialise();
    if (GetId(m_colorRefId) == 0)
        return;
    QPainterPath clip;
    if (m_path) {
        clip = *m_path;
        m_path.reset();
    }
    clip.setFillRule(Qt::WindingFill);
    if (m_context)
        Clip(clip);
    SmPtr<VS_Shader> shader = VS_CanvasObjManager::Instance().GetCanvasObj(m_colorRefId, 0.0f, 2.0f);
    if (shader) {
        // The shader's own matrix applies to its drawing alone and is taken off before anything
        // else is drawn.
        PushMatrix();
        AddModelMatrix(m_colorRefMatrix);
        shader->Draw(ops, transform, true, m_colorRefMin, m_colorRefMax, static_cast<unsigned char>(passMask));
        PopMatrix();
    }
    if (m_context)
        RestoreState();
    // Back to 0, or the next fill would be held back as part of this reference.
    m_colorRefId = CreateCanvasObjId(0);
}

// ---------------------------------------------------------------- shader painting

QRectF VS_CanvasCG::DeviceBounds() const
{
    // The area that can be painted, in the painter's own coordinates: the clip's bounds, or
    // without a clip the whole device mapped back through the inverted transform. Empty without a
    // painter.
    if (!m_context)
        return QRectF();
    if (m_context->hasClipping())
        return m_context->clipBoundingRect();
    if (m_context->device())
        return m_context->transform().inverted().mapRect(QRectF(0, 0, m_context->device()->width(),
                                                                m_context->device()->height()));
    return QRectF();
}

// The brush is given in unit coordinates. The images of origin and both unit axes under the final
// matrix place it, rotation and shear included, and it fills all that the clip leaves open.
void VS_CanvasCG::DrawGradient(const QBrush& brush)
{
    if (!m_context)
        return;
    UpdateFinalMatrix();
    const VS_Vector O = m_final.TransformVector(VS_Vector(0, 0, 0));
    const VS_Vector X = m_final.TransformVector(VS_Vector(1, 0, 0)) - O;
    const VS_Vector Y = m_final.TransformVector(VS_Vector(0, 1, 0)) - O;
    QBrush placed(brush);
    placed.setTransform(QTransform(X.x, X.y, Y.x, Y.y, O.x, O.y));
    // The log has no kind of call for a brush, so what was logged is painted first and the frame
    // goes on unlogged.
    if (m_logging)
        AbortLog();
    // This fill is not folded into the signature, so the signature no longer stands for the pixels
    // and no copy may be taken or used for the rest of the frame.
    m_sigValid = false;
    if (m_stateOnly)
        return;
    // A copy waiting to be put back lies beneath this fill and would cover it if it were written
    // later.
    FlushPutBack();
    NoteDrawn(DeviceBounds());
    m_context->fillRect(DeviceBounds(), placed);
}

// Draws the image onto the unit square of the current matrix. Like a gradient it is not logged and
// ends the frame's signature.
void VS_CanvasCG::DrawTextureImage(const QImage& image)
{
    if (!m_context || image.isNull())
        return;
    if (m_logging)
        AbortLog();
    m_sigValid = false;
    if (m_stateOnly)
        return;
    FlushPutBack();
    UpdateFinalMatrix();
    const VS_Vector O = m_final.TransformVector(VS_Vector(0, 0, 0));
    const VS_Vector X = m_final.TransformVector(VS_Vector(1, 0, 0)) - O;
    const VS_Vector Y = m_final.TransformVector(VS_Vector(0, 1, 0)) - O;
    SaveState();
    // The unit square in the image's own top-down rows: row 0 along y = 1.
    const QTransform unit(X.x, X.y, Y.x, Y.y, O.x, O.y);
    // Sends pixels to the unit square with the rows turned over. For an image of 10 by 20, (0,0)
    // goes to (0,1) and (10,20) to (1,0).
    const QTransform rows(1.0 / image.width(), 0, 0, -1.0 / image.height(), 0, 1);
    // Applied from left to right: image rows to unit square, unit square to device space, then the
    // transform the painter already had.
    m_context->setTransform(rows * unit * m_context->transform());
    m_context->setRenderHint(QPainter::SmoothPixmapTransform, PR_Preferences::GetInstance()->m_smoothTextures);
    // Comes after the transform is set, because the rectangle is given in image pixels.
    NoteDrawn(QRectF(0, 0, image.width(), image.height()));
    m_context->drawImage(QPointF(0, 0), image);
    RestoreState();
}

// ---------------------------------------------------------------- the surface

bool VS_CanvasCG::Create(const PL_Window& window)
{
    // Only records the window; a painter is looked for in each BeginDraw.
    m_widget = window.GetQWidget();
    m_window = window;
    m_windowCanvas = true;
    return true;
}

void VS_CanvasCG::SetWindowPos(int x, int y, unsigned w, unsigned h)
{
    // Example: in a window 600 high, a view at y = 50 with a height of 200 gets m_y = 600 - 250 =
    // 350. Without a widget or adapter the view's own height stands in for the window's.
    int windowHeight = static_cast<int>(h);
    if (m_widget && PL_Window::GetAdapter())
        windowHeight = PL_Window::GetAdapter()->Size(m_widget).height();
    m_x = x;
    // The view's rectangle from its top edge becomes one from the bottom.
    m_y = windowHeight - (y + static_cast<int>(h));
    m_width = w;
    m_height = h;
    m_device = VS_Matrix::CreateIdentity();
    // Takes -1..1 to the view's pixels: with a width of 200, -1 becomes -100 and then 0, and 1
    // becomes 100 and then 200. The view's position is added last.
    m_device.Scale(w * 0.5f, h * 0.5f, 1);
    m_device.Translate(w * 0.5f, h * 0.5f, 0);
    m_device.Translate(static_cast<float>(m_x), static_cast<float>(m_y), 0);
    m_finalValid = false;
}

// Gives back the position counted from the bottom edge, so y is not the value that was passed to
// SetWindowPos.
void VS_CanvasCG::GetWindowPos(int& x, int& y, unsigned& w, unsigned& h) const
{
    x = m_x;
    y = m_y;
    w = m_width;
    h = m_height;
}

bool VS_CanvasCG::Create(unsigned width, unsigned height, unsigned)
{
    m_width = width;
    m_height = height;
    m_device = VS_Matrix::CreateIdentity();
    m_device.Scale(width * 0.5f, height * 0.5f, 1);
    m_device.Translate(width * 0.5f, height * 0.5f, 0);
    m_finalValid = false;
    // The painter is ended and deleted before its image is replaced, and m_context is cleared with
    // it.
    if (m_ownPainter && m_ownPainter->isActive())
        m_ownPainter->end();
    m_ownPainter.reset();
    m_context = nullptr;
    m_image = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGBA8888_Premultiplied);
    // Reports success without an image too; m_context then stays null.
    if (m_image.isNull())
        return true;
    m_image.fill(Qt::transparent);
    m_ownPainter = std::make_unique<QPainter>(&m_image);
    m_ownPainter->setRenderHint(QPainter::Antialiasing, m_antiAlias);
    m_ownPainter->setTransform(Flip(height));
    m_context = m_ownPainter.get();
    return true;
}

// Finds a painter in order: the canvas's own, the window guard's, then one on the widget's kept
// frame. Returns false when there is none or a frame is already open, and EndDraw should then not
// be expected to do anything for this call.
bool VS_CanvasCG::BeginDraw(bool backBuffer, bool clear, bool)
{
    if (m_drawing)
        return false;
    // Contours left over from before the frame point into arrays that may soon be released, so
    // they are turned into a path now.
    Materialise();
    if (!m_context && s_context) {
        m_context = s_context;
        // A log makes sense only for a frame that starts by clearing, since it describes the
        // picture from its first pixel on.
        if (clear && StartLog()) {
            LoggedCall call{LoggedCall::ClipRect};
            call.rect = QRectF(m_x, m_y, m_width, m_height);
            LogState(std::move(call));
        } else {
            m_context->setClipRect(QRectF(m_x, m_y, m_width, m_height), Qt::IntersectClip);
        }
    } else if (!m_context && backBuffer && m_windowCanvas && m_widget) {
        // Between paints a window canvas draws on the frame its widget keeps
        // (when it keeps one), as the OpenGL canvas draws on its back buffer.
        const PL_WindowAdapter* adapter = PL_Window::GetAdapter();
        QPaintDevice* frame = adapter ? adapter->KeptFrame(m_widget) : nullptr;
        if (frame) {
            // Read before the painter begins, which may change the key. EndDraw compares it with
            // the key of the last logged frame.
            m_keptKeyBefore = frame->devType() == QInternal::Image ? static_cast<QImage*>(frame)->cacheKey() : 0;
            auto painter = std::make_unique<QPainter>();
            if (painter->begin(frame)) {
                painter->setRenderHint(QPainter::Antialiasing, true);
                painter->setTransform(Flip(static_cast<unsigned>(frame->height())));
                painter->setClipRect(QRectF(m_x, m_y, m_width, m_height));
                m_keptPainter = std::move(painter);
                m_context = m_keptPainter.get();
                m_keptDrawn = QRect();
            }
        }
    }
    if (!m_context)
        return false;
    ++m_drawCounter;
    // Pixels still waiting from before belong beneath what this frame draws.
    FlushPutBack();
    if (clear) {
        // An image canvas clears from its own origin; in a window only the view's rectangle is
        // cleared.
        const QRectF rect = m_ownPainter ? QRectF(0, 0, m_width, m_height) : QRectF(m_x, m_y, m_width, m_height);
        // Source mode replaces the pixels, alpha included, where the normal mode would blend a
        // translucent background over the old picture.
        const QPainter::CompositionMode mode = m_context->compositionMode();
        m_context->setCompositionMode(QPainter::CompositionMode_Source);
        // A window shows no transparency: its canvas clears opaque (stored
        // background colours carry alpha 0); an image keeps the alpha.
        QColor background = ToColour(m_background, true);
        if (m_windowCanvas)
            background.setAlpha(255);
        NoteDrawn(rect);
        if (m_logging) {
            // Cleared as the fill would: whole pixels of the opaque colour.
            const QRectF device = m_logDevice.mapRect(rect);
            LoggedCall call{LoggedCall::Clear};
            call.rect = rect;
            call.colour = background;
            call.bounds = device.toAlignedRect();
            const double corners[4] = {rect.x(), rect.y(), rect.width(), rect.height()};
            call.hash = VS_FrameSig::MixBytes(VS_FrameSig::MixWord(0x636c656172ull, uint64_t(background.rgba())), corners, sizeof corners);
            // Only an opaque colour over whole pixels can be logged: PaintLogged writes such a
            // clear straight into the pixels. A view edge that falls between two pixels ends the
            // log instead.
            if (background.alpha() == 255 && QRectF(call.bounds) == device) {
                m_log.push_back(std::move(call));
            } else {
                AbortLog();
                // Set again because ending the log took the painter back to the state it had
                // before the log started.
                m_context->setCompositionMode(QPainter::CompositionMode_Source);
                m_context->fillRect(rect, background);
            }
        } else {
            m_context->fillRect(rect, background);
        }
        m_context->setCompositionMode(mode);
        // Comes after the clear, so the signature starts from a picture fixed by background, area
        // and painter state.
        StartSignature(rect);
        // A logged frame paints only part of the image: copies of it would
        // not be whole.
        if (m_logging)
            m_sigValid = false;
    } else {
        // Without a clear the picture depends on whatever was there before, which no signature
        // describes.
        m_sigValid = false;
    }
    m_drawing = true;
    return true;
}

// Writes a waiting copy, settles the log, closes a kept-frame painter and shows what it drew, then
// lets go of a borrowed painter.
void VS_CanvasCG::EndDraw(bool)
{
    if (!m_drawing)
        return;
    // Comes before the log is finished, because writing the copy ends the log and paints what it
    // held.
    FlushPutBack();
    if (m_logging)
        FinishLog();
    if (m_keptPainter) {
        // Read before the painter ends, since an ended painter no longer has a device.
        const QPaintDevice* keptDevice = m_keptPainter->device();
        m_keptPainter->end();
        m_keptPainter.reset();
        const QRect drawn = m_keptDrawn;
        m_keptDrawn = QRect();
        // The last logged frame stays the kept image's but for what was drawn
        // on it since, painted again with the next frame's differences.
        if (m_lastTarget && keptDevice == m_lastTarget && m_keptKeyBefore == m_lastKey) {
            m_pendingDamage |= drawn;
            // The key has changed through our own drawing. Taken over here, it tells StartLog that
            // nobody else has painted on the image.
            m_lastKey = m_lastTarget->cacheKey();
        } else if (keptDevice == m_lastTarget) {
            // Something else changed the image in between, so it no longer matches the last logged
            // frame.
            ForgetLastFrame();
        }
        if (const PL_WindowAdapter* adapter = PL_Window::GetAdapter()) {
            // An adapter that can show part of the frame is told just the box drawn, and nothing
            // if nothing was drawn; any other shows the whole frame.
            if (const auto* region = dynamic_cast<const PL_KeptFrameRegion*>(adapter)) {
                if (!drawn.isEmpty())
                    region->ShowKeptFrameRect(m_widget, drawn);
            } else {
                adapter->ShowKeptFrame(m_widget);
            }
        }
    }
    // A painter of the canvas's own stays for the next frame; a borrowed one may be gone by then.
    if (!m_ownPainter)
        m_context = nullptr;
    m_drawing = false;
    // What the frame did not take back was deleted for good.
    if (CarriedPaths* carried = Carried(); carried && !carried->empty()) {
        // When a rebuilt list took some paths, the others are not needed. When none did, they are
        // kept for four more draws and given up at the end of the fifth.
        if (carried->takenThisDraw || ++carried->drawsSinceFilled > 4)
            carried->Clear();
        carried->takenThisDraw = false;
    }
}

// Grows the box that EndDraw reports as drawn. The pad is in the painter's coordinates and is
// scaled with the rectangle.
void VS_CanvasCG::NoteDrawn(const QRectF& rect, double pad)
{
    // Only drawing on a widget's kept frame is followed; the other targets have no use for the
    // box.
    if (!m_keptPainter || m_context != m_keptPainter.get())
        return;
    // Anti-aliasing reaches a pixel beyond the shape; the clip bounds it.
    const QTransform toDevice = m_context->deviceTransform();
    QRect device = toDevice.mapRect(rect.adjusted(-pad, -pad, pad, pad)).toAlignedRect();
    device.adjust(-2, -2, 2, 2);
    if (m_context->hasClipping())
        device &= toDevice.mapRect(m_context->clipBoundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (m_context->device())
        device &= QRect(0, 0, m_context->device()->width(), m_context->device()->height());
    m_keptDrawn |= device;
}

uint64_t VS_CanvasCG::PathsPrepared()
{
    return g_pathsPrepared;
}

// Reads a pixel of the canvas's own image, with rows counted from the top of the image. Outside
// it, or without an image, the answer is opaque black.
VS_RGBA VS_CanvasCG::GetPixel(unsigned x, unsigned y)
{
    // The image may lack pixels that are still waiting to be put back.
    FlushPutBack();
    if (x >= m_width || y >= m_height || m_image.isNull() || x >= static_cast<unsigned>(m_image.width()) ||
        y >= static_cast<unsigned>(m_image.height()))
        return VS_RGBA(0, 0, 0, 255);
    const uchar* p = m_image.constScanLine(static_cast<int>(y)) + x * 4;
    return VS_RGBA(p[0], p[1], p[2], p[3]);
}

// ---------------------------------------------------------------- the kept frame

// Two frames of one signature hold the same pixels in the cleared area: so
// after a list of the same content and starting state drawn over a frame of
// the same signature, the area is the one copied after it last time.

bool VS_CanvasCG::s_frameMemo = true;
// Vertices a list must have before its pixels are kept; for smaller ones repainting is taken to be
// cheaper than a copy of the area.
size_t VS_CanvasCG::s_frameMemoThreshold = 20000;
unsigned long long VS_CanvasCG::s_frameMemoHits = 0;
unsigned long long VS_CanvasCG::s_frameMemoCopies = 0;

using VS_FrameSig::MixBytes;
using VS_FrameSig::MixWord;

// Does nothing without a valid signature or while a list is replayed as a whole, because one key
// then stands for all its shapes.
void VS_CanvasCG::Sign(uint64_t tag)
{
    if (m_sigValid && !m_sigSuspended)
        m_sig = MixWord(m_sig, tag);
}

void VS_CanvasCG::SignPath(const QPainterPath& path)
{
    if (!m_sigValid || m_sigSuspended)
        return;
    const int count = path.elementCount();
    // Rule and element count go in first, so the end of one path cannot be taken for the start of
    // the next.
    m_sig = MixWord(m_sig, (uint64_t(path.fillRule()) << 32) | uint32_t(count));
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const double xy[2] = {e.x, e.y};
        m_sig = MixBytes(MixWord(m_sig, uint64_t(e.type)), xy, sizeof xy);
    }
}

// Adds what changes how a shape is painted: transform, opacity, render hints, composition mode and
// whether a clip is set. What the clip is has been signed by Clip already.
void VS_CanvasCG::SignPainter()
{
    if (!m_sigValid || m_sigSuspended || !m_context)
        return;
    const QTransform t = m_context->transform();
    const double m[9] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    m_sig = MixBytes(m_sig, m, sizeof m);
    const double opacity = m_context->opacity();
    m_sig = MixBytes(m_sig, &opacity, sizeof opacity);
    m_sig = MixWord(m_sig, (uint64_t(m_context->renderHints()) << 32) | (uint64_t(m_context->compositionMode()) << 1) |
                               (m_context->hasClipping() ? 1 : 0));
}

// Filled paths meet here: written to the log if there is one, otherwise signed and painted. In
// state-only replay nothing is painted, because the copied pixels already show it.
void VS_CanvasCG::Fill(const QPainterPath& path, const QColor& colour, PathStamp* stamp)
{
    if (m_logging) {
        LogShape(LoggedCall::FillPath, path, colour, nullptr, stamp);
        return;
    }
    if (!m_stateOnly)
        FlushPutBack();
    if (m_sigValid && !m_sigSuspended) {
        // The tags keep a fill, a stroke, a save, a restore and a clip apart when the rest of
        // their data is alike.
        Sign(1);
        SignPainter();
        m_sig = MixWord(m_sig, colour.rgba64());
        SignPath(path);
    }
    if (!m_stateOnly)
        m_context->fillPath(path, colour);
}

// As Fill, but the pen's width, cap, join, style and colour are signed too, since each of them
// changes the pixels.
void VS_CanvasCG::Stroke(const QPainterPath& path, const QPen& pen, PathStamp* stamp)
{
    if (m_logging) {
        LogShape(LoggedCall::StrokePath, path, QColor(), &pen, stamp);
        return;
    }
    if (!m_stateOnly)
        FlushPutBack();
    if (m_sigValid && !m_sigSuspended) {
        Sign(2);
        SignPainter();
        const double width = pen.widthF();
        m_sig = MixBytes(m_sig, &width, sizeof width);
        m_sig = MixWord(m_sig, (uint64_t(pen.capStyle()) << 40) | (uint64_t(pen.joinStyle()) << 24) |
                                   (uint64_t(pen.style()) << 8) | (pen.isCosmetic() ? 1 : 0));
        m_sig = MixWord(m_sig, pen.color().rgba64());
        SignPath(path);
    }
    if (!m_stateOnly)
        m_context->strokePath(path, pen);
}

// Painter states are saved even in state-only replay, because the list's later restores need them.
void VS_CanvasCG::SaveState()
{
    Sign(3);
    if (m_logging) {
        LogState(LoggedCall{LoggedCall::Save});
        return;
    }
    m_context->save();
}

// Must match an earlier SaveState, or one made before the log began.
void VS_CanvasCG::RestoreState()
{
    Sign(4);
    // At depth 0 the state asked for was saved before the log started, and the log's own save lies
    // on top of it. Ending the log removes that save first.
    if (m_logging && m_logDepth == 0)
        AbortLog();
    if (m_logging) {
        LogState(LoggedCall{LoggedCall::Restore});
        return;
    }
    m_context->restore();
}

// Narrows the clip in force; widening it again takes a RestoreState.
void VS_CanvasCG::Clip(const QPainterPath& path)
{
    Sign(5);
    SignPath(path);
    if (m_logging) {
        LoggedCall call{LoggedCall::ClipPath};
        call.path = path;
        LogState(std::move(call));
        return;
    }
    m_context->setClipPath(path, Qt::IntersectClip);
}

// Null when the painter draws on something other than an image; signatures, copies and the log
// then stay out of use.
QImage* VS_CanvasCG::TargetImage() const
{
    QPaintDevice* device = m_context ? m_context->device() : nullptr;
    return device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
}

void VS_CanvasCG::StartSignature(const QRectF& cleared)
{
    m_sigSuspended = false;
    m_stateOnly = false;
    m_topReplay = false;
    QImage* target = s_frameMemo ? TargetImage() : nullptr;
    // Copies are moved as bytes, so each pixel must take a whole number of them.
    m_sigValid = target && (target->depth() % 8) == 0;
    if (!m_sigValid)
        return;
    QRect pixels = m_context->deviceTransform().mapRect(cleared).toAlignedRect();
    if (m_context->hasClipping())
        pixels &= m_context->deviceTransform().mapRect(m_context->clipBoundingRect()).toAlignedRect();
    // The pixels that were cleared and so are fixed by the signature. Copies cover exactly this
    // box.
    m_clearedPixels = pixels & target->rect();
    uint64_t h = 0xcbf29ce484222325ull;
    // Image address, size, format, cleared box, pixel ratio and background all go into the start
    // value, so a signature is never compared across different targets or views.
    h = MixWord(h, reinterpret_cast<uintptr_t>(target));
    const int32_t geometry[8] = {target->width(), target->height(), int32_t(target->format()),
                                 m_clearedPixels.x(), m_clearedPixels.y(), m_clearedPixels.width(),
                                 m_clearedPixels.height(), int32_t(m_windowCanvas) | (int32_t(m_antiAlias) << 1)};
    h = MixBytes(h, geometry, sizeof geometry);
    const double ratio = target->devicePixelRatio();
    h = MixBytes(h, &ratio, sizeof ratio);
    h = MixBytes(h, &m_background, sizeof m_background);
    m_sig = h;
    SignPainter();
}

// Only notes the copy; FlushPutBack writes it. If the next list is found as well, its copy
// replaces this one and just the last is written.
bool VS_CanvasCG::PutBack(size_t index)
{
    QImage* target = TargetImage();
    const FrameCopy& copy = m_frameCopies[index];
    // The copy must come from the same image, box and format, or its rows would land in the wrong
    // place.
    if (!target || target != copy.target || copy.rect != m_clearedPixels || copy.pixels.format() != target->format() ||
        copy.pixels.size() != copy.rect.size() || !target->rect().contains(copy.rect))
        return false;
    m_putBackPixels = copy.pixels;
    m_putBackRect = copy.rect;
    return true;
}

// Writes the noted copy into the image. Whatever paints or reads pixels has to call this first, so
// that the copy ends up beneath later drawing.
void VS_CanvasCG::FlushPutBack()
{
    if (m_putBackPixels.isNull())
        return;
    if (m_logging)
        AbortLog();
    // Taken over and cleared before the work, so the copy is written once even if it turns out not
    // to fit.
    const QImage pixels = std::move(m_putBackPixels);
    m_putBackPixels = QImage();
    QImage* target = TargetImage();
    if (!target || pixels.format() != target->format() || !target->rect().contains(m_putBackRect))
        return;
    const size_t bytesPerPixel = size_t(target->depth() / 8);
    const size_t rowBytes = size_t(m_putBackRect.width()) * bytesPerPixel;
    // The painter paints straight into these bytes: writing them in place
    // keeps the painter's buffer (bits() could detach a shared image).
    for (int y = 0; y < m_putBackRect.height(); ++y) {
        auto* row = const_cast<uchar*>(target->constScanLine(m_putBackRect.y() + y)) +
                    size_t(m_putBackRect.x()) * bytesPerPixel;
        std::memcpy(row, pixels.constScanLine(y), rowBytes);
    }
    // The copy bypasses the painter, so its box is added by hand to what the kept frame has to
    // show.
    if (m_keptPainter)
        m_keptDrawn |= m_putBackRect;
}

// Stores the cleared area as it looks after the list just replayed, under the signature before the
// list and the list's own key.
void VS_CanvasCG::KeepCopy()
{
    FlushPutBack();
    QImage* target = TargetImage();
    if (!target || m_clearedPixels.isEmpty())
        return;
    auto same = std::find_if(m_frameCopies.begin(), m_frameCopies.end(), [&](const FrameCopy& c) {
        return c.before == m_topBefore && c.list == m_topList;
    });
    // An entry for the same pair is overwritten; otherwise a new one is made until the limit is
    // reached, and then the one unused longest gives way.
    if (same == m_frameCopies.end()) {
        if (m_frameCopies.size() < kMaxFrameCopies) {
            m_frameCopies.emplace_back();
            same = m_frameCopies.end() - 1;
        } else {
            same = std::min_element(m_frameCopies.begin(), m_frameCopies.end(),
                                    [](const FrameCopy& a, const FrameCopy& b) { return a.used < b.used; });
        }
    }
    FrameCopy& copy = *same;
    // The copy's own buffer is written again where it can be.
    if (copy.pixels.size() == m_clearedPixels.size() && copy.pixels.format() == target->format() &&
        copy.pixels.isDetached()) {
        const size_t bytesPerPixel = size_t(target->depth() / 8);
        const size_t rowBytes = size_t(m_clearedPixels.width()) * bytesPerPixel;
        for (int y = 0; y < m_clearedPixels.height(); ++y)
            std::memcpy(copy.pixels.scanLine(y),
                        target->constScanLine(m_clearedPixels.y() + y) + size_t(m_clearedPixels.x()) * bytesPerPixel,
                        rowBytes);
    } else {
        copy.pixels = target->copy(m_clearedPixels);
    }
    // The copy could not be made; the entry is dropped so that it cannot be found with no pixels
    // in it.
    if (copy.pixels.isNull()) {
        m_frameCopies.erase(same);
        return;
    }
    copy.before = m_topBefore;
    copy.list = m_topList;
    copy.target = target;
    copy.rect = m_clearedPixels;
    // A clock that only counts up: the entry with the smallest value is the one unused longest.
    copy.used = ++m_copyClock;
    ++s_frameMemoCopies;
}

// Starts the replay of a list as one unit, signed by a single key. Returns true when its pixels
// were found, and the replay then sets state without painting. EndTopReplay must follow in either
// case.
bool VS_CanvasCG::BeginTopReplay(const VS_CanvasObj& list, const VS_ColorTransform* transform, bool cull,
                                 const VS_Vector& viewMin, const VS_Vector& viewMax, unsigned char passMask)
{
    m_topReplay = false;
    m_topHit = false;
    if (!s_frameMemo || !m_drawing || !m_sigValid || m_sigSuspended || !m_context || !m_replay.memo)
        return false;
    // A colour transform that changes with the object drawn (picking) gives
    // colours the list's content does not fix; any other is a function of the
    // colour alone, signed below by what it makes of the list's colours.
    auto* colourTransform = const_cast<VS_ColorTransform*>(transform);
    if (colourTransform && colourTransform->NeedReference())
        return false;
    // A small list is signed as a whole too (cheaper than its shapes), but
    // no copy is kept after it.
    m_topKeep = list.Vertices().size() >= s_frameMemoThreshold;
    // A path, mask, flattened group or colour reference under way would take
    // the list's shapes in: the list is then not a whole of its own.
    if (m_path || !m_pending.empty() || m_flattenPath || !m_stencilPaths.empty() || GetId(m_colorRefId) != 0)
        return false;
    // Made here if need be, since the key uses the memo's serial to stand for the list's vertices
    // and records.
    auto* memo = dynamic_cast<PreparedPaths*>(m_replay.memo->get());
    if (!memo) {
        *m_replay.memo = std::make_unique<PreparedPaths>();
        memo = static_cast<PreparedPaths*>(m_replay.memo->get());
    }
    uint64_t key = 0;
    // Without a key for the list its shapes are signed one by one, as if there were no such
    // replay.
    if (!VS_FrameSig::ListKey(list, memo->serial, cull, viewMin, viewMax, passMask, key))
        return false;
    if (colourTransform)
        key = VS_FrameSig::TransformedKey(list, *colourTransform, GetSwap(), key);
    // The state the list starts from: matrices, window, colours and widths.
    key = MixBytes(key, m_projection.m, sizeof m_projection.m);
    key = MixBytes(key, m_model.m, sizeof m_model.m);
    key = MixBytes(key, m_device.m, sizeof m_device.m);
    const int32_t window[4] = {m_x, m_y, int32_t(m_width), int32_t(m_height)};
    key = MixBytes(key, window, sizeof window);
    // A list of one colour per shape sets all three colours from its own as
    // its arrays are bound, before it draws: the colours left by whatever ran
    // before (recording a list moves them) do not change what it draws.
    const bool setsColours = !list.ColourPerVertex() && !list.Vertices().empty();
    const VS_RGBA colours[4] = {m_currentColour, m_fillColour, m_strokeColour, m_background};
    if (setsColours)
        key = MixBytes(key, &m_background, sizeof m_background);
    else
        key = MixBytes(key, colours, sizeof colours);
    // Line width and point size are not fixed by the list, so the same list under another width
    // must get another key.
    const float widths[2] = {m_lineWidth, m_pointSize};
    key = MixBytes(key, widths, sizeof widths);
    key = MixWord(key, (uint64_t(m_transparency) << 1) | uint64_t(m_smoothing));
    m_topReplay = true;
    // The signature before the list is kept: it is half of the key of a copy and the base of the
    // signature after the list.
    m_topBefore = m_sig;
    m_topList = key;
    m_sigSuspended = true;
    for (size_t i = 0; m_topKeep && i < m_frameCopies.size(); ++i) {
        FrameCopy& copy = m_frameCopies[i];
        // Both halves must agree: the picture beneath the list and the list itself. PutBack comes
        // last because it has an effect, noting the copy to be written.
        if (copy.before == m_sig && copy.list == key && PutBack(i)) {
            copy.used = ++m_copyClock;
            m_topHit = true;
            m_stateOnly = true;
            ++s_frameMemoHits;
            break;
        }
    }
    return m_stateOnly;
}

// Ends the unit begun by BeginTopReplay and returns to signing single shapes and painting.
void VS_CanvasCG::EndTopReplay()
{
    if (!m_topReplay)
        return;
    m_topReplay = false;
    m_sigSuspended = false;
    m_stateOnly = false;
    // A gradient or an image in the list has ended the signature, so the picture cannot be kept
    // under it.
    if (!m_sigValid)
        return;
    // Formed alike whether the list was painted or found, so the lists after it find their own
    // copies in both cases.
    m_sig = MixWord(MixWord(m_topBefore, 0x5157u), m_topList);
    if (!m_topHit && m_topKeep)
        KeepCopy();
}

// ---------------------------------------------------------------- the frame log

// Two frames paint the same pixel alike when the calls that may touch it are
// equal and in the same order in both: so with the calls of the two logs
// matched in order, a pixel outside the boxes of the unmatched calls of
// either keeps its value.

bool VS_CanvasCG::s_frameLog = true;
// Counts frames that were brought up to date by repainting a box, or nothing at all; the next one
// counts frames painted whole.
unsigned long long VS_CanvasCG::s_frameLogPartial = 0;
unsigned long long VS_CanvasCG::s_frameLogFull = 0;

namespace {
uint64_t PathHash(const QPainterPath& path)
{
    const int count = path.elementCount();
    uint64_t h = MixWord(0x70617468ull, (uint64_t(path.fillRule()) << 32) | uint32_t(count));
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        uint64_t x, y;
        // The bits of the coordinates are hashed, so the smallest change of a point gives another
        // hash.
        std::memcpy(&x, &e.x, sizeof x);
        std::memcpy(&y, &e.y, sizeof y);
        h = MixWord(MixWord(MixWord(h, uint64_t(e.type)), x), y);
    }
    return h;
}

} // namespace

// Begins recording instead of painting, if the painter is one on a window's image still in its
// opening state. Returns false otherwise, and the frame is then painted directly.
bool VS_CanvasCG::StartLog()
{
    if (!s_frameLog || m_logging || !m_context || !m_windowCanvas)
        return false;
    QImage* target = TargetImage();
    // Only the painter a window's paint opens, as it opens it.
    if (!target || target != SetCurrentCGContext::Image() || target->format() != QImage::Format_ARGB32_Premultiplied ||
        m_context->hasClipping() || m_context->compositionMode() != QPainter::CompositionMode_SourceOver ||
        m_context->opacity() != 1.0)
        return false;
    // The kept image holds the last logged frame (and what the kept painter
    // drew since, noted) unless something else painted on it.
    if (m_lastTarget != target || SetCurrentCGContext::KeyBefore() != m_lastKey ||
        target->cacheKey() != SetCurrentCGContext::KeyAfter())
        ForgetLastFrame();
    // Kept for the scratch painter in FinishLog, which must map and smooth exactly as this one
    // does.
    m_logTransform = m_context->transform();
    m_logDevice = m_context->deviceTransform();
    m_logHints = m_context->renderHints();
    // Gives UnwindPainter one state more than the logged saves, so that the painter can be brought
    // back to where it stood here.
    m_context->save();
    m_logging = true;
    m_logDepth = 0;
    m_log.clear();
    m_logPens.clear();
    m_clipStack.clear();
    // Stands for the clips in force and goes into the hash of each shape; it starts from the same
    // value in each frame, so equal clips give equal hashes.
    m_clipHash = 0x636c6970ull;
    return true;
}

// Without a last target FinishLog has nothing to compare with and paints the next frame whole.
void VS_CanvasCG::ForgetLastFrame()
{
    m_lastFrame.clear();
    m_lastTarget = nullptr;
    m_lastKey = 0;
    m_pendingDamage = QRect();
}

// Records a fill or stroke with a hash of all that fixes its pixels and a box around all the
// pixels it can touch. FinishLog relies on both.
void VS_CanvasCG::LogShape(LoggedCall::Kind kind, const QPainterPath& path, const QColor& colour, const QPen* pen,
                           PathStamp* stamp)
{
    // Shapes without a stamp of their own are hashed anew each time.
    PathStamp local;
    PathStamp& s = stamp ? *stamp : local;
    if (!s.valid) {
        s.hash = PathHash(path);
        // The box of the control points contains the curve and needs no search for its extremes.
        s.bounds = path.controlPointRect();
        s.valid = true;
    }
    LoggedCall call{kind};
    call.path = path;
    // The clip belongs to the hash, because the same shape under another clip paints other pixels.
    uint64_t h = MixWord(MixWord(m_clipHash, uint64_t(kind)), s.hash);
    double pad = 0.0;
    if (pen) {
        // The call holds just an index, so fills need not carry a pen.
        call.pen = int(m_logPens.size());
        m_logPens.push_back(*pen);
        const double width = pen->widthF();
        h = MixBytes(h, &width, sizeof width);
        h = MixWord(h, (uint64_t(pen->capStyle()) << 40) | (uint64_t(pen->joinStyle()) << 24) |
                           (uint64_t(pen->style()) << 8) | (pen->isCosmetic() ? 1 : 0));
        h = MixWord(h, pen->color().rgba64());
        // Half the width, taking a thin line as one pixel wide. Pointed joins reach further, up to
        // the miter limit.
        pad = 0.5 * std::max(1.0, width);
        if (pen->joinStyle() == Qt::MiterJoin || pen->joinStyle() == Qt::SvgMiterJoin)
            pad *= std::max(1.0, pen->miterLimit());
        // The corner of a square cap lies about 1.41 times half the width from the line's end, so
        // 1.5 covers it.
        if (pen->capStyle() == Qt::SquareCap)
            pad *= 1.5;
    } else {
        call.colour = colour;
        h = MixWord(h, colour.rgba64());
    }
    call.hash = h;
    // Anti-aliasing reaches a pixel beyond the shape.
    QRectF device = m_logDevice.mapRect(s.bounds.adjusted(-pad, -pad, pad, pad));
    // A cosmetic pen's width is in device pixels whatever the transform, so the pad is added again
    // after mapping.
    if (pen && pen->isCosmetic())
        device.adjust(-pad, -pad, pad, pad);
    call.bounds = device.toAlignedRect().adjusted(-2, -2, 2, 2);
    m_log.push_back(std::move(call));
}

// Changes of state are logged and also made on the painter at once, so that questions about its
// clip are answered correctly while shapes wait.
void VS_CanvasCG::LogState(LoggedCall call)
{
    switch (call.kind) {
    case LoggedCall::Save:
        // The stack runs along with the painter's own, so that a restore brings back the hash of
        // the clip it brings back.
        m_clipStack.push_back(m_clipHash);
        ++m_logDepth;
        m_context->save();
        break;
    case LoggedCall::Restore:
        // The stack is not empty here: RestoreState ends the log before a restore at depth 0 could
        // be logged.
        m_clipHash = m_clipStack.back();
        m_clipStack.pop_back();
        --m_logDepth;
        m_context->restore();
        break;
    case LoggedCall::ClipPath:
        // Folded onto the old value, because a new clip only narrows the one before it and both
        // together decide what shows.
        m_clipHash = MixWord(MixWord(m_clipHash, 5), PathHash(call.path));
        m_context->setClipPath(call.path, Qt::IntersectClip);
        break;
    case LoggedCall::ClipRect: {
        const double r[4] = {call.rect.x(), call.rect.y(), call.rect.width(), call.rect.height()};
        m_clipHash = MixBytes(MixWord(m_clipHash, 6), r, sizeof r);
        m_context->setClipRect(call.rect, Qt::IntersectClip);
        break;
    }
    default: break;
    }
    m_log.push_back(std::move(call));
}

void VS_CanvasCG::UnwindPainter()
{
    // Once more than the depth, for the save StartLog made: with two logged saves open there are
    // three restores.
    for (int i = 0; i <= m_logDepth; ++i)
        m_context->restore();
    m_logDepth = 0;
}

// Plays the log back in one of three ways: all of it for a null box, only the changes of state
// with shapes off, or the shapes that touch the box.
void VS_CanvasCG::PaintLogged(QPainter& painter, const QRect& damage, bool shapes)
{
    const bool all = damage.isNull();
    // A fill reaching beyond the box is clipped to it (in whole pixels, the
    // clip takes nothing from the coverage of the pixels inside it): a shape
    // as large as the view costs only the box. Thin lines are not: the
    // stroker would cut them at the clip and step along them from there.
    QRectF clip;
    if (!all && shapes) {
        clip = m_logDevice.inverted().mapRect(QRectF(damage));
        // If the box does not come back exactly from the painter's coordinates, a clip made from
        // it could cut through pixels, so none is used.
        if (m_logDevice.mapRect(clip) != QRectF(damage))
            clip = QRectF();
    }
    for (const LoggedCall& call : m_log) {
        switch (call.kind) {
        case LoggedCall::Save: painter.save(); break;
        case LoggedCall::Restore: painter.restore(); break;
        case LoggedCall::ClipPath: painter.setClipPath(call.path, Qt::IntersectClip); break;
        case LoggedCall::ClipRect: painter.setClipRect(call.rect, Qt::IntersectClip); break;
        case LoggedCall::Clear:
            if (!shapes)
                break;
            if (all) {
                // Replaces the pixels as the clear in BeginDraw does, and then gives back the mode
                // for the shapes that follow.
                const QPainter::CompositionMode mode = painter.compositionMode();
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.fillRect(call.rect, call.colour);
                painter.setCompositionMode(mode);
            } else if (QImage* image = painter.device()->devType() == QInternal::Image
                                           ? static_cast<QImage*>(painter.device())
                                           : nullptr) {
                // The opaque colour's whole pixels, as the fill leaves them.
                const QRect r = call.bounds & damage & image->rect();
                const QRgb pixel = call.colour.rgba();
                for (int y = r.top(); y <= r.bottom() && !r.isEmpty(); ++y) {
                    auto* row = reinterpret_cast<QRgb*>(const_cast<uchar*>(image->constScanLine(y)));
                    std::fill(row + r.left(), row + r.left() + r.width(), pixel);
                }
            }
            break;
        case LoggedCall::FillPath:
            if (!shapes || !(all || call.bounds.intersects(damage)))
                break;
            // A shape wholly inside the box needs no clip, which saves the save and restore around
            // it.
            if (!clip.isNull() && !damage.contains(call.bounds)) {
                painter.save();
                painter.setClipRect(clip, Qt::IntersectClip);
                painter.fillPath(call.path, call.colour);
                painter.restore();
            } else {
                painter.fillPath(call.path, call.colour);
            }
            break;
        case LoggedCall::StrokePath:
            // A stroke is painted in full and may leave the box, which is why FinishLog paints on
            // a scratch image.
            if (shapes && (all || call.bounds.intersects(damage)))
                painter.strokePath(call.path, m_logPens[size_t(call.pen)]);
            break;
        }
    }
}

// Gives up recording in the middle of a frame: the painter goes back to its state at the start,
// and the whole log is played so that picture and states are as if nothing had been recorded.
void VS_CanvasCG::AbortLog()
{
    if (!m_logging)
        return;
    // Cleared before the painting, so the canvas is back to drawing directly from here on.
    m_logging = false;
    UnwindPainter();
    PaintLogged(*m_context, QRect(), true);
    m_log.clear();
    m_logPens.clear();
    // The frame is not all in the log: the next one is painted whole.
    ForgetLastFrame();
}

namespace {
// The longest increasing run of the old positions matched (patience sort).
std::vector<char> LongestInOrder(const std::vector<int>& at)
{
    std::vector<char> kept(at.size(), 0);
    // tails[k] is the smallest old position that ends a run of k + 1 matches. For 2, 0, 1, -1, 3
    // it grows to 0, 1, 3, and the marks come out as 0, 1, 1, 0, 1.
    std::vector<int> tails, tailIndex, previous(at.size(), -1);
    for (size_t j = 0; j < at.size(); ++j) {
        if (at[j] < 0)
            continue;
        // Finds the longest run this position can extend; it either makes a longer run or lowers
        // the end of one of the same length.
        const auto it = std::lower_bound(tails.begin(), tails.end(), at[j]);
        const size_t k = size_t(it - tails.begin());
        if (it == tails.end()) {
            tails.push_back(at[j]);
            tailIndex.push_back(int(j));
        } else {
            *it = at[j];
            tailIndex[k] = int(j);
        }
        previous[j] = k > 0 ? tailIndex[k - 1] : -1;
    }
    // Follows the links back from the end of the longest run and marks its members.
    for (int j = tailIndex.empty() ? -1 : tailIndex.back(); j >= 0; j = previous[size_t(j)])
        kept[size_t(j)] = 1;
    return kept;
}
} // namespace

// Compares the frame's calls with those of the last one, collects the boxes of the calls that
// differ, and repaints just that area, or the whole frame when there is nothing to compare with or
// too much has changed.
void VS_CanvasCG::FinishLog()
{
    m_logging = false;
    QImage* target = TargetImage();
    // Only calls that paint are compared; changes of clip show through the hashes of the shapes
    // beneath them.
    std::vector<CallStamp> now;
    now.reserve(m_log.size());
    for (const LoggedCall& call : m_log)
        if (call.kind == LoggedCall::Clear || call.kind == LoggedCall::FillPath ||
            call.kind == LoggedCall::StrokePath)
            now.push_back(CallStamp{call.hash, call.bounds});
    bool whole = !target || m_lastTarget != target;
    // Starts with what was drawn on the kept image since the last logged frame, which the new
    // frame must paint over.
    QRect damage = m_pendingDamage;
    if (!whole) {
        // The calls alike at both ends first; in between each call of now
        // takes the first call of before of its hash not yet taken, and of
        // those the longest run in the same order is kept.
        const size_t oldCount = m_lastFrame.size(), newCount = now.size();
        size_t head = 0;
        while (head < oldCount && head < newCount && m_lastFrame[head].hash == now[head].hash)
            ++head;
        // Limited to what the head left over, so that no call is counted at both ends when one
        // frame is the other with something added.
        size_t tail = 0;
        while (tail < oldCount - head && tail < newCount - head &&
               m_lastFrame[oldCount - 1 - tail].hash == now[newCount - 1 - tail].hash)
            ++tail;
        // Sorted by hash and then by position, so equal calls stand together in the order they
        // were drawn.
        std::vector<std::pair<uint64_t, int>> sorted;
        sorted.reserve(oldCount - head - tail);
        for (size_t i = head; i < oldCount - tail; ++i)
            sorted.emplace_back(m_lastFrame[i].hash, int(i));
        std::sort(sorted.begin(), sorted.end());
        // cursor at a group's first place is the next call of that hash still free. With equal
        // hashes at places 3 and 4 it goes 3, 4, 5, and at 5 another hash stands, so a third such
        // call finds no partner.
        std::vector<int> cursor(sorted.size());
        for (size_t k = 0; k < sorted.size(); ++k)
            cursor[k] = int(k);
        std::vector<int> at(newCount - head - tail, -1);
        for (size_t j = head; j < newCount - tail; ++j) {
            const uint64_t h = now[j].hash;
            // Paired with -1, which sorts before any real position, the search lands on the first
            // call of the hash.
            const auto it = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(h, -1));
            if (it == sorted.end() || it->first != h)
                continue;
            const size_t group = size_t(it - sorted.begin());
            const int k = cursor[group];
            if (size_t(k) < sorted.size() && sorted[size_t(k)].first == h) {
                at[j - head] = sorted[size_t(k)].second;
                cursor[group] = k + 1;
            }
        }
        const std::vector<char> kept = LongestInOrder(at);
        // Calls of the last frame without a partner have left pixels behind, so their boxes must
        // be repainted as well as those of the new calls.
        std::vector<char> oldKept(oldCount - head - tail, 0);
        for (size_t j = 0; j < at.size(); ++j) {
            if (kept[j])
                oldKept[size_t(at[j]) - head] = 1;
            else
                damage |= now[head + j].bounds;
        }
        for (size_t i = 0; i < oldKept.size(); ++i)
            if (!oldKept[i])
                damage |= m_lastFrame[head + i].bounds;
        // Example for the limit below: on 1000 by 500 pixels a box of 800 by 400 gives 3200000
        // against 3000000 and the frame is painted whole.
        damage &= target->rect();
        // Most of the frame: painted whole, without the copy.
        whole = qint64(damage.width()) * damage.height() * 10 > qint64(target->width()) * target->height() * 6;
    }
    // Both ways of going on play the log from its beginning, so the painter must first be back
    // where the log began.
    UnwindPainter();
    if (whole || !target) {
        PaintLogged(*m_context, QRect(), true);
        m_lastDamage = target ? target->rect() : QRect();
        ++s_frameLogFull;
    } else {
        // Paints nothing but leaves the painter with the clips and saved states the frame ended
        // with, as direct painting would have.
        PaintLogged(*m_context, QRect(), false);
        m_lastDamage = damage;
        ++s_frameLogPartial;
        // With no difference at all the kept pixels are already the new frame.
        if (!damage.isEmpty()) {
            // Kept from frame to frame and made again only when size or format changes.
            if (m_scratch.size() != target->size() || m_scratch.format() != target->format())
                m_scratch = QImage(target->size(), target->format());
            // The ratio takes part in how a painter maps to pixels, so it must equal the target's
            // for the shapes to land alike.
            m_scratch.setDevicePixelRatio(target->devicePixelRatio());
            // Four bytes to a pixel, which holds because StartLog accepts just one 32-bit format.
            const size_t rowBytes = size_t(damage.width()) * 4;
            // The pixels outside what the frame clears are the kept ones.
            for (int y = damage.top(); y <= damage.bottom(); ++y)
                std::memcpy(m_scratch.scanLine(y) + size_t(damage.left()) * 4,
                            target->constScanLine(y) + size_t(damage.left()) * 4, rowBytes);
            {
                // The painter lives in a block of its own, so that it has finished with the
                // scratch image before its rows are read.
                QPainter painter(&m_scratch);
                // Switches off the hints a new painter has by default, leaving exactly those of
                // the window's painter.
                painter.setRenderHints(QPainter::RenderHints(~0), false);
                painter.setRenderHints(m_logHints, true);
                painter.setTransform(m_logTransform);
                PaintLogged(painter, damage, true);
            }
            for (int y = damage.top(); y <= damage.bottom(); ++y)
                std::memcpy(const_cast<uchar*>(target->constScanLine(y)) + size_t(damage.left()) * 4,
                            m_scratch.constScanLine(y) + size_t(damage.left()) * 4, rowBytes);
        }
    }
    m_log.clear();
    m_logPens.clear();
    // This frame becomes the one the next is compared with, whether it was painted whole or in
    // part.
    m_lastFrame = std::move(now);
    m_lastTarget = target;
    // Read after the last write. StartLog trusts the kept pixels only while the image still has
    // this key.
    m_lastKey = target ? target->cacheKey() : 0;
    m_pendingDamage = QRect();
}

// ---------------------------------------------------------------- the window guard

SetCurrentCGContext::SetCurrentCGContext(const QWidget* widget)
{
    // With any other renderer type the guard opens no painter and is merely counted.
    if (PR_Preferences::GetInstance()->RendererType() != 13) {
        ++s_success;
        return;
    }
    // A guard within another one shares the painter already open, and just the count grows.
    if (VS_CanvasCG::s_context) {
        ++s_success;
        s_widget = widget;
        return;
    }
    const PL_WindowAdapter* adapter = PL_Window::GetAdapter();
    QWidget* target = const_cast<QWidget*>(widget);
    QPaintDevice* device = (adapter && target) ? adapter->PaintDevice(target) : nullptr;
    if (!device)
        return;
    auto* image = device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    // Read before the painter begins, since beginning may detach the image and change its key.
    const qint64 keyBefore = image ? image->cacheKey() : 0;
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(device))
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Sets the same upward y as the canvas's own images, so the canvas code need not know what it
    // paints on.
    painter->setTransform(Flip(static_cast<unsigned>(device->height())));
    s_image = image;
    s_keyBefore = keyBefore;
    s_keyAfter = image ? image->cacheKey() : 0;
    // The painter leaves the guard that made it and is deleted by the last guard to go, which need
    // not be the same one.
    g_windowPainter = painter.release();
    VS_CanvasCG::s_context = g_windowPainter;
    ++s_success;
    s_widget = widget;
}

// Closes the painter when the last counted guard goes. Ending it finishes the painting on the
// device before anything else uses it.
SetCurrentCGContext::~SetCurrentCGContext()
{
    if (s_success > 0)
        --s_success;
    if (s_success == 0 && VS_CanvasCG::s_context) {
        if (g_windowPainter) {
            g_windowPainter->end();
            delete g_windowPainter;
            g_windowPainter = nullptr;
        }
        VS_CanvasCG::s_context = nullptr;
        s_widget = nullptr;
        s_image = nullptr;
    }
}

// ---------------------------------------------------------------- the framework

VS_FrameworkCG* VS_FrameworkCG::GetInstance()
{
    static VS_FrameworkCG instance;
    return &instance;
}

// Hands out a new window canvas that has no surface until Create is called on it.
VS_Canvas* VS_FrameworkCG::CreateCanvas()
{
    return new VS_CanvasCG();
}

VS_Canvas* VS_FrameworkCG::CreatePickingCanvas(long width, long height)
{
    // A negative size would turn into a huge one when made unsigned.
    if (width < 0 || height < 0)
        return nullptr;
    // Created at its size so that its device mapping covers the image.
    auto* canvas = new VS_CanvasCG(static_cast<unsigned>(width), static_cast<unsigned>(height), false);
    canvas->Create(static_cast<unsigned>(width), static_cast<unsigned>(height), 32);
    return canvas;
}

VS_Shader* VS_FrameworkCG::CreateGradientShader(CM_Color* colour)
{
    return new VS_GradientShaderCG(colour);
}

VS_Shader* VS_FrameworkCG::CreateTextureShader(BM_VZTBitmap* bitmap)
{
    return new VS_TextureShaderCG(bitmap);
}

namespace {
// Its one global object registers the maker while the program's static objects are set up; the
// framework itself is made at the first request.
struct RegisterCG {
    RegisterCG()
    {
        VS_Framework::RegisterFrameworkMaker(VS_Framework::CoreGraphics,
                                             [] { return static_cast<VS_Framework*>(VS_FrameworkCG::GetInstance()); });
    }
} g_registerCG;
} // namespace
