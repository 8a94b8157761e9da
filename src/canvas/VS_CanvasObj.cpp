/*
 * Appends canvas operations to a zero-filled byte stream and walks that stream to replay or
 * recolour them, and caches the finished shaders in a map by id and scale. Walks advance by the
 * record length that the tag gives, so a wrong length would misread what follows. Draw prepares
 * the colours, binds the arrays, runs the records and clears the arrays, in that order. Reference
 * records send Draw back to the cache and into another shader, so replay is recursive and is
 * bounded by a flag on each list and a shared depth counter. Growing the stream or dropping the
 * contents also discards m_memo, which back ends reach through the canvas's replay point.
 */
#include "canvas/VS_CanvasObj.h"

#include "canvas/VS_ListReplayHooks.h"
#include "canvas/VS_RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace VS_Record {
// Both writing and walking depend on this value: AddPrimitive reserves this many bytes before
// constructing the record, and NextPrimitive adds it to step to the next one. The type given to
// AddPrimitive must therefore be the one listed for its tag.
unsigned Length(unsigned tag)
{
    // Entries are in tag order, so a new tag needs its entry at its own index and a larger
    // kTagCount. Sizes include padding: a MonadicBool has a 4-byte tag and two single bytes,
    // padded to 8, which keeps the next tag on a 4-byte boundary.
    static const unsigned table[kTagCount] = {
        sizeof(Header),         // 0
        sizeof(BeginFlatObject), sizeof(ArgumentLess), sizeof(ArgumentLess), sizeof(ArgumentLess),
        sizeof(Matrix),          sizeof(Matrix),       sizeof(Matrix),       sizeof(Matrix),
        sizeof(ArgumentLess),    sizeof(ArgumentLess), // 9, 10
        sizeof(MonadicInt),      sizeof(MonadicBool),  sizeof(MonadicBool),  sizeof(MonadicFloat),
        sizeof(MonadicFloat),    sizeof(MonadicBool),  sizeof(MonadicInt),   sizeof(MonadicBool),
        sizeof(MonadicBool),     // 19
        sizeof(CanvasObjRef),    // 20
        sizeof(MonadicBool),     // 21
        sizeof(Header),          // 22
        sizeof(IndexedShape),    sizeof(IndexedShape), sizeof(IndexedShape), sizeof(IndexedShape),
        sizeof(IndexedShape),    // 27
        sizeof(Shape),           sizeof(Shape),        sizeof(Shape),        sizeof(Shape),
        sizeof(Shape),           sizeof(Shape),        // 33
        sizeof(Point2Colors),    // 34
        sizeof(BeginColorRef),   // 35
        sizeof(ArgumentLess),    // 36
        sizeof(PathContour),     sizeof(PathContour), // 37, 38
        sizeof(Ellipse),         // 39
        sizeof(ArgumentLess),    sizeof(ArgumentLess), sizeof(ArgumentLess), sizeof(ArgumentLess),
        sizeof(ArgumentLess),    // 44
        sizeof(MonadicColour),   sizeof(MonadicColour), // 45, 46
    };
    // An unknown tag ends the walk (its length runs to the stream end).
    return tag < kTagCount ? table[tag] : 0x7fffffffu;
}
} // namespace VS_Record

VS_CanvasObj::VS_CanvasObj(bool colourPerVertex) : m_colourPerVertex(colourPerVertex)
{
    // Slot 0 is taken by an empty pointer, so real textures start at 1 and a shape's textureIndex
    // of 0 means untextured.
    m_textures.Add(VS_CanvasTexturePtr());
}

VS_CanvasObj::~VS_CanvasObj() = default;

// Reserves length zeroed bytes at the end of the stream and returns their position. The buffer may
// move here, so a record pointer obtained earlier must not be used after another record is added;
// keep the byte position instead.
unsigned VS_CanvasObj::Grow(unsigned length)
{
    // Anything a back end prepared from the earlier records no longer matches the longer stream.
    m_memo.reset();
    const unsigned at = m_streamBytes;
    const unsigned needed = m_streamBytes + length;
    // The comparison includes equality, so at least one byte stays spare after each append. With
    // 500 bytes used of 512, a 28-byte record needs 528 and the capacity doubles to 1024.
    if (needed >= m_streamCapacity) {
        unsigned capacity = m_streamCapacity ? m_streamCapacity * 2 : 512;
        while (capacity <= needed)
            capacity *= 2;
        // Capacity starts at 512 and only doubles, so it divides evenly into 32-bit words, and
        // allocating words gives the tags their alignment.
        std::unique_ptr<uint32_t[]> grown(new uint32_t[capacity / 4]());
        if (m_streamBytes)
            std::memcpy(grown.get(), m_stream.get(), m_streamBytes);
        m_stream = std::move(grown);
        m_streamCapacity = capacity;
    }
    // Clears the padding as well as the fields, since the record constructor that runs next need
    // not write the padding bytes.
    std::memset(reinterpret_cast<unsigned char*>(m_stream.get()) + at, 0, length);
    m_streamBytes = needed;
    return at;
}

// Lets Draw jump over a flat object whose contents are not to run. The result is past the end
// record too: with the end record at 200, the walk resumes at 204.
unsigned VS_CanvasObj::AfterFlatObject(unsigned position) const
{
    const unsigned end = RecordAt<VS_Record::BeginFlatObject>(position)->endPos;
    // An object still open has endPos 0, which fails the first test. Returning the stream end then
    // stops the replay instead of running contents of unknown extent.
    if (end <= position || end >= m_streamBytes || TagAt(end) != 2)
        return m_streamBytes;
    return NextPrimitive(end);
}

// Used by Draw to cull shapes. It compares bounding boxes, so a shape can pass although none of
// its edges enters the view.
bool VS_CanvasObj::BoxOverlapShape(int start, int count, const VS_Vector& min, const VS_Vector& max) const
{
    // An empty or out-of-range run has no box and counts as not overlapping, so Draw skips it when
    // culling. Draw casts unsigned values to int, and one too large for int arrives here as
    // negative.
    if (start < 0 || count <= 0 || static_cast<std::size_t>(start) >= m_vertices.size())
        return false;
    // A run reaching past the array is measured over the vertices that exist.
    const std::size_t last = std::min(m_vertices.size(), static_cast<std::size_t>(start) + count);
    float x0 = m_vertices[start].x, x1 = x0, y0 = m_vertices[start].y, y1 = y0;
    for (std::size_t i = start + 1; i < last; ++i) {
        x0 = std::min(x0, m_vertices[i].x);
        x1 = std::max(x1, m_vertices[i].x);
        y0 = std::min(y0, m_vertices[i].y);
        y1 = std::max(y1, m_vertices[i].y);
    }
    // The view corners may come in either order on each axis, so they are sorted before comparing.
    const float bx0 = std::min(min.x, max.x), bx1 = std::max(min.x, max.x);
    const float by0 = std::min(min.y, max.y), by1 = std::max(min.y, max.y);
    // Touching counts as overlap: a shape spanning x 0 to 10 meets a box spanning 10 to 20,
    // because 10 < 10 is false. The z values play no part.
    return !(x1 < bx0 || x0 > bx1 || y1 < by0 || y0 > by1);
}

unsigned VS_CanvasObj::UsedMemory() const
{
    // Zero marks the total as not yet computed, and the constant 4 in the sum keeps even an empty
    // list from producing it. Three vertices and one colour without textures give 36 + 4 + 4 = 44.
    if (m_usedMemory == 0) {
        unsigned total = static_cast<unsigned>(12 * m_vertices.size() + 8 * m_texCoords.size() +
                                               4 * m_colours.size() + 2 * m_indices.size() + 4);
        for (const VS_CanvasTexturePtr& texture : m_textures)
            if (texture)
                total += texture->size();
        m_usedMemory = total;
    }
    return m_usedMemory;
}

// The contents go whichever value is passed, so SetDirty(false) also empties the list and it must
// be recorded again before it can draw anything.
void VS_CanvasObj::SetDirty(bool dirty)
{
    VS_Shader::SetDirty(dirty);
    m_vertices.Free();
    m_colours.Free();
    m_indices.Free();
    m_texCoords.Free();
    m_textures.Free();
    m_stream.reset();
    // Capacity must return to 0 along with the buffer, or the next Grow would write through a null
    // pointer.
    m_streamBytes = m_streamCapacity = 0;
    m_usedMemory = 0;
    m_memo.reset();
}

// Hands the canvas this list's vertices with either the whole colour array or one starting colour.
// In the second mode Draw sets the colour again for each shape. Draw also calls this after nested
// replays, because another list's Draw ends by clearing the canvas arrays.
void VS_CanvasObj::Bind(VS_Canvas& canvas, VS_RGBA* colours)
{
    if (m_vertices.empty())
        return;
    if (m_colourPerVertex)
        canvas.SetArrays(m_vertices.Data(), colours);
    else
        canvas.SetArray(m_vertices.Data(), m_vertices.size(), colours ? colours[0] : VS_RGBA(0, 0, 0, 255));
}

namespace {
// Exchanging red and blue twice restores the original, so the same function converts in both
// directions.
VS_RGBA Swapped(const VS_RGBA& c)
{
    return VS_RGBA(c.blue, c.green, c.red, c.alpha);
}

// Nested display lists drawn through references stop at this depth.
int g_replayDepth = 0;
// The test comes before the counter is raised, so 64 lists can be active at once and a 65th
// returns without drawing. This bounds chains of different lists, while m_replaying stops a list
// from re-entering itself.
constexpr int kMaxReplayDepth = 64;
} // namespace

void VS_CanvasObj::Draw(CGraphicOps& ops, VS_ColorTransform* transform, bool cull, const VS_Vector& viewMin,
                        const VS_Vector& viewMax, unsigned char passMask)
{
    VS_Canvas* canvas = VS_RendPart::VisualCanvas(ops);
    if (!canvas || m_replaying || g_replayDepth >= kMaxReplayDepth)
        return;
    // Only the outermost list reports to the hooks, and this must be read before Guard raises the
    // depth. A canvas that does not implement the interface yields null and is replayed without
    // them.
    VS_ListReplayHooks* hooks = g_replayDepth == 0 ? dynamic_cast<VS_ListReplayHooks*>(canvas) : nullptr;
    // Points the canvas at this list's memo for the duration of the replay and puts the outer
    // list's replay point back on every exit. After a nested list returns, the canvas again sees
    // the memo and record of the list that referred to it.
    struct Guard {
        bool& flag;
        VS_Canvas::ReplayPoint& point;
        VS_Canvas::ReplayPoint outer;
        Guard(bool& f, VS_Canvas::ReplayPoint& p, std::unique_ptr<VS_Canvas::ReplayMemo>* memo)
            : flag(f), point(p), outer(p)
        {
            flag = true;
            ++g_replayDepth;
            point.memo = memo;
            point.record = 0;
        }
        ~Guard()
        {
            flag = false;
            --g_replayDepth;
            point = outer;
        }
    } guard(m_replaying, canvas->Replay(), &m_memo);
    using namespace VS_Record;

    // Colours to use.
    VS_ArrayType<VS_RGBA> transformed;
    // A transform writes to a separate array, so the recorded colours stay as they were for the
    // next replay.
    VS_RGBA* colours = m_colours.Data();
    if (transform) {
        transformed.Resize(m_colours.size());
        // Such a transform depends on the flat object being drawn, so the stream is walked once in
        // advance to set the reference id before each shape's colour is transformed.
        if (transform->NeedReference()) {
            for (unsigned pos = 0; pos < m_streamBytes; pos = NextPrimitive(pos)) {
                const uint32_t tag = TagAt(pos);
                unsigned start = 0, count = 0;
                if (tag == 1) {
                    transform->SetReference(RecordAt<BeginFlatObject>(pos)->id);
                    continue;
                } else if (tag == 2) {
                    transform->SetReference(0);
                    continue;
                } else if (tag >= 23 && tag <= 27) {
                    start = RecordAt<IndexedShape>(pos)->colourStart;
                    count = RecordAt<IndexedShape>(pos)->colourCount;
                } else if (tag >= 28 && tag <= 33) {
                    start = RecordAt<Shape>(pos)->colourStart;
                    count = RecordAt<Shape>(pos)->colourCount;
                } else {
                    continue;
                }
                if (count == 0 || start >= m_colours.size())
                    continue;
                // One colour stands for the shape's whole range: with colourStart 4 and
                // colourCount 3, colour 4 is transformed and written to 4, 5 and 6.
                const VS_RGBA c = transform->ApplyColorTransform(m_colours[start]);
                for (unsigned i = start; i < start + count && i < m_colours.size(); ++i)
                    transformed[i] = c;
            }
        } else if (!m_colours.empty()) {
            // When the canvas reports swapped colours, the transform works on a copy with red and
            // blue exchanged, and its result is exchanged back to the order in which the list
            // stores them.
            if (canvas->GetSwap()) {
                VS_ArrayType<VS_RGBA> redFirst;
                redFirst.Resize(m_colours.size());
                for (std::size_t i = 0; i < m_colours.size(); ++i)
                    redFirst[i] = Swapped(m_colours[i]);
                transform->ApplyColorTransform(redFirst.begin(), redFirst.end(), transformed.begin());
                for (VS_RGBA& c : transformed)
                    c = Swapped(c);
            } else {
                transform->ApplyColorTransform(m_colours.begin(), m_colours.end(), transformed.begin());
            }
        }
        colours = transformed.Data();
    }

    // Locals are destroyed in reverse order, so EndTopReplay runs while the transformed colours
    // still exist and before Guard restores the replay point.
    struct Top {
        VS_ListReplayHooks* hooks;
        ~Top()
        {
            if (hooks)
                hooks->EndTopReplay();
        }
    } top{hooks};
    if (hooks)
        hooks->BeginTopReplay(*this, transform, cull, viewMin, viewMax, passMask);

    canvas->SetSmoothShading(false);
    Bind(*canvas, colours);

    unsigned pos = 0;
    while (pos < m_streamBytes) {
        const uint32_t tag = TagAt(pos);
        // Worked out before the record runs, so a case can leave early with break and the walk
        // still advances. Only a skipped flat object replaces it.
        unsigned next = NextPrimitive(pos);
        // Together with the memo, this tells the canvas which record of which list is being
        // replayed.
        guard.point.record = pos;
        switch (tag) {
        case 1: {
            const auto* r = RecordAt<BeginFlatObject>(pos);
            // The pass test comes first, so the canvas is not asked about an object that shares no
            // bit with the mask. With passMask 9, passBits 255 gives 9 and goes on, while passBits
            // 6 gives 0 and the object is skipped.
            bool run = (passMask & r->passBits) != 0 && canvas->BeginFlatObject(r->min, r->max, r->id, r->passBits);
            if (transform)
                transform->SetReference(r->id);
            if (!run)
                next = AfterFlatObject(pos);
            break;
        }
        case 2:
            if (transform)
                transform->SetReference(0);
            break;
        case 3:
            canvas->PushMatrix();
            break;
        case 4:
            canvas->PopMatrix();
            break;
        case 9:
            canvas->SaveGraphicState();
            break;
        case 10:
            canvas->RestoreGraphicState();
            break;
        case 5:
        case 6:
        case 7:
        case 8: {
            const VS_Matrix m(RecordAt<Matrix>(pos)->m);
            if (tag == 5)
                canvas->AddModelMatrix(m);
            else if (tag == 6)
                canvas->SetModelMatrix(m);
            else if (tag == 7)
                canvas->AddPostProjectionMatrix(m);
            else
                canvas->SetProjectionMatrix(m);
            break;
        }
        case 11:
            canvas->SetDepthTest(static_cast<VS_CanvasObjBuilder::DepthMode>(RecordAt<MonadicInt>(pos)->value));
            break;
        case 12:
            canvas->SetTransparency(RecordAt<MonadicBool>(pos)->value != 0);
            break;
        case 13:
            canvas->SetDepth(RecordAt<MonadicBool>(pos)->value != 0);
            break;
        case 14:
            canvas->SetLineWidth(RecordAt<MonadicFloat>(pos)->value);
            break;
        case 15:
            canvas->SetPointSize(RecordAt<MonadicFloat>(pos)->value);
            break;
        case 16:
            canvas->SetSmoothing(RecordAt<MonadicBool>(pos)->value != 0);
            break;
        case 17:
            canvas->SetBlendMode(static_cast<VS_CanvasObjBuilder::BlendMode>(RecordAt<MonadicInt>(pos)->value));
            break;
        case 18:
        case 19:
        case 21: {
            const auto* r = RecordAt<MonadicBool>(pos);
            // Clipping mask records carry their own pass bits. Matrix, line width and similar
            // state records have no such test here and run in every pass that reaches them.
            if (passMask & r->passBits) {
                if (tag == 18)
                    canvas->BeginClippingMaskImpl(r->value != 0);
                else if (tag == 19)
                    canvas->ClearClippingMaskImpl();
                else
                    canvas->EndClippingMaskImpl();
            }
            break;
        }
        case 20: {
            const auto* r = RecordAt<CanvasObjRef>(pos);
            // Copied out of the record so that the nested call holds no reference into this
            // stream.
            const VS_Vector refMin = r->min, refMax = r->max;
            // With scale 0 the tolerance has no effect, since 0 / 2 and 0 * 2 are both 0, so only
            // an entry stored at scale 0 can match. An id without one draws nothing.
            SmPtr<VS_Shader> nested =
                VS_CanvasObjManager::Instance().GetCanvasObj(CreateCanvasObjId(r->id), 0.0f, 2.0f);
            if (nested) {
                // The nested shader is culled against the box stored in the reference, with a
                // fixed pass mask of 9, whatever cull and passMask this call received. The colour
                // transform is passed on.
                nested->Draw(ops, transform, true, refMin, refMax, 9);
                Bind(*canvas, colours);
            }
            break;
        }
        case 23:
        case 24:
        case 25:
        case 26:
        case 27: {
            const auto* r = RecordAt<IndexedShape>(pos);
            // Without per-vertex colours, the first colour of the shape's range paints the whole
            // shape.
            if (!m_colourPerVertex && colours && r->colourStart < m_colours.size())
                canvas->SetColor(colours[r->colourStart]);
            if (m_indices.size() > r->indexStart) {
                // The count is cut to the indices that exist: with 12 stored, indexStart 8 and
                // indexCount 6, only 4 are drawn.
                const unsigned count =
                    static_cast<unsigned>(std::min<std::size_t>(r->indexCount, m_indices.size() - r->indexStart));
                canvas->RenderIndexVertices(tag, count, m_indices.At(r->indexStart));
            }
            break;
        }
        case 28:
        case 29:
        case 30:
        case 31:
        case 32: {
            const auto* r = RecordAt<Shape>(pos);
            if (cull && !BoxOverlapShape(static_cast<int>(r->vertexStart), static_cast<int>(r->vertexCount), viewMin,
                                         viewMax))
                break;
            const VS_CanvasTextureObj* texture = nullptr;
            const VS_TextureCoord* coords = nullptr;
            // Texture coordinates go along only when there is a texture slot to use. Index 0, or
            // one past the array, draws the shape in plain colour.
            if (r->textureIndex != 0 && r->textureIndex < m_textures.size()) {
                texture = m_textures[r->textureIndex].get();
                coords = m_texCoords.Data();
            }
            if (!m_colourPerVertex && colours && r->colourStart < m_colours.size())
                canvas->SetColor(colours[r->colourStart]);
            canvas->RenderVertices(tag, r->vertexCount, r->vertexStart, coords, texture);
            break;
        }
        case 34: {
            const auto* r = RecordAt<Point2Colors>(pos);
            if (r->vertexStart < m_vertices.size() && colours && r->colourStart < m_colours.size())
                canvas->Points2Colors(r->count, m_vertices.At(r->vertexStart), colours + r->colourStart);
            Bind(*canvas, colours);
            break;
        }
        case 35: {
            const auto* r = RecordAt<BeginColorRef>(pos);
            const VS_Vector refMin = r->min, refMax = r->max;
            const VS_Matrix m(r->matrix);
            // A colour index outside the array is passed on as a null pointer instead of an
            // address past the end.
            const VS_RGBA* colour = (colours && r->colourIndex < m_colours.size()) ? colours + r->colourIndex : nullptr;
            canvas->BeginColorRefImpl(transform, passMask, CreateCanvasObjId(r->id), colour, refMin, refMax, m);
            Bind(*canvas, colours);
            break;
        }
        case 36:
            canvas->EndColorRefImpl(transform, passMask, ops);
            Bind(*canvas, colours);
            break;
        case 37:
        case 38: {
            const auto* r = RecordAt<PathContour>(pos);
            // A culled contour is left out of the path, but the fill and stroke records that
            // follow still run.
            if (cull && !BoxOverlapShape(static_cast<int>(r->vertexStart), static_cast<int>(r->vertexCount), viewMin,
                                         viewMax))
                break;
            canvas->RenderVertices(tag, r->vertexCount, r->vertexStart, nullptr, nullptr);
            break;
        }
        case 39:
            if (!cull) {
                const auto* r = RecordAt<Ellipse>(pos);
                canvas->AddEllipseImpl(r->a, r->b);
            }
            break;
        case 40:
            canvas->FillPathImpl();
            break;
        case 41:
            canvas->StrokePathImpl();
            break;
        case 42:
            canvas->FillAndStrokePathImpl();
            break;
        case 43:
            canvas->SetClippingPathImpl();
            break;
        case 44:
            canvas->ClearClippingPathImpl();
            break;
        case 45:
        case 46: {
            VS_RGBA c = RecordAt<MonadicColour>(pos)->value;
            // This colour lives in the record and not in the colour array, so the preparation
            // before the loop did not cover it and it is transformed at this point.
            if (transform)
                c = transform->ApplyColorTransform(c);
            if (tag == 45)
                canvas->SetFillColorImpl(c);
            else
                canvas->SetStrokeColorImpl(c);
            break;
        }
        // Header-only tags such as 0 and 22 do nothing and advance 4 bytes. A tag of 47 or more
        // has already pushed next beyond the stream, so the loop ends.
        default:
            break;
        }
        pos = next;
    }
    // The canvas must let go of the arrays before returning, because the transformed colours are
    // destroyed with this call.
    canvas->ClearArrays();
}

// Rewrites both the colour array and the colours held inside records, so later replays show the
// new colours without recording again. The stream keeps its length and m_memo is kept.
bool VS_CanvasObj::ChangeColors(VS_ArrayType<VS_ColorRef>& refs, bool swap)
{
    using namespace VS_Record;
    // The binary search below needs sorted refs. Being stable, the sort keeps refs that compare
    // equal in the order given, and the search then finds the first of them.
    std::stable_sort(refs.begin(), refs.end());
    auto fill = [this](unsigned start, unsigned count, const VS_RGBA& c) {
        for (unsigned i = start; i < start + count && i < m_colours.size(); ++i)
            m_colours[i] = c;
    };
    unsigned pos = 0;
    while (pos < m_streamBytes) {
        if (TagAt(pos) != 1) {
            pos = NextPrimitive(pos);
            continue;
        }
        const unsigned key = RecordAt<BeginFlatObject>(pos)->id;
        auto found = std::lower_bound(refs.begin(), refs.end(), VS_ColorRef(key));
        if (found == refs.end() || found->key != key) {
            // Steps into the object and not past it, so flat objects nested in an unmatched one
            // are still looked up by their own ids.
            pos = NextPrimitive(pos);
            continue;
        }
        const VS_RGBA colour = swap ? Swapped(found->colour) : found->colour;
        const VS_CanvasObjId objId = found->colourObjId;
        // Nested begin and end records are counted so that the colour applies up to the matching
        // end: begin, begin, end, end gives 1, 2, 1, 0. Objects nested in a matched one take its
        // colour, and their own refs are not consulted. A missing end record lets it run to the
        // stream end.
        int depth = 1;
        pos = NextPrimitive(pos);
        while (pos < m_streamBytes && depth > 0) {
            const uint32_t tag = TagAt(pos);
            if (tag == 1) {
                ++depth;
            } else if (tag == 2) {
                --depth;
            } else if (tag >= 23 && tag <= 27) {
                const auto* r = RecordAt<IndexedShape>(pos);
                fill(r->colourStart, r->colourCount, colour);
            } else if (tag >= 28 && tag <= 33) {
                const auto* r = RecordAt<Shape>(pos);
                fill(r->colourStart, r->colourCount, colour);
            } else if (tag == 35) {
                auto* r = RecordAt<BeginColorRef>(pos);
                // The reference is redirected to the object named by the ref as well as
                // recoloured, so replay passes the new id to the canvas.
                r->id = GetId(objId);
                fill(r->colourIndex, 1, colour);
            } else if (tag == 45 || tag == 46) {
                RecordAt<MonadicColour>(pos)->value = colour;
            }
            pos = NextPrimitive(pos);
        }
    }
    return true;
}

// ---------------------------------------------------------------- cache

bool VS_CanvasObjManager::Key::operator<(const Key& o) const
{
    const int a = VS_CanvasObjIdFriend::GetId(id), b = VS_CanvasObjIdFriend::GetId(o.id);
    if (a != b)
        return a < b;
    return scale < o.scale;
}

VS_CanvasObjManager& VS_CanvasObjManager::Instance()
{
    static VS_CanvasObjManager instance;
    return instance;
}

// A null shader is stored like any other, so loops over the map test the pointer before using it.
bool VS_CanvasObjManager::AddCanvasObj(VS_CanvasObjId id, const SmPtr<VS_Shader>& shader, float scale)
{
    if (scale != scale) // NaN would break the ordering
        return false;
    return m_map.emplace(Key{id, scale}, shader).second;
}

SmPtr<VS_Shader> VS_CanvasObjManager::GetCanvasObj(VS_CanvasObjId id, float scale, float tolerance)
{
    if (scale != scale)
        return SmPtr<VS_Shader>();
    // A tolerance that is zero, negative or NaN becomes 1, which narrows the range to the exact
    // scale.
    if (!(tolerance > 0) || tolerance != tolerance)
        tolerance = 1.0f;
    // For scale 100 and tolerance 2 the range is 50 to 200.
    const float low = scale / tolerance, high = scale * tolerance;
    const Key highKey{id, high};
    auto it = m_map.lower_bound(Key{id, low});
    auto best = m_map.end();
    for (; it != m_map.end() && !(highKey < it->first); ++it) {
        if (it->first.id != id)
            continue;
        if (it->first.scale == scale)
            return it->second;
        // The strict comparison settles ties: for scale 100, entries at 60 and 140 are both 40
        // away, and 60 stays because it is met first.
        if (best == m_map.end() || std::abs(it->first.scale - scale) < std::abs(best->first.scale - scale))
            best = it;
    }
    if (best != m_map.end() && best->first.id == id && best->first.scale <= high)
        return best->second;
    return SmPtr<VS_Shader>();
}

// Removes the id at every scale, not a single entry; the iterator overload does that.
void VS_CanvasObjManager::RemoveCanvasObj(VS_CanvasObjId id)
{
    DestroyAllCanvasObj(id);
}

// The id is taken by value, so a caller may pass the id out of a map key that is erased here.
void VS_CanvasObjManager::DestroyAllCanvasObj(VS_CanvasObjId id)
{
    // The objects are released after the map is settled: a dying shader may
    // reach the cache itself.
    std::vector<SmPtr<VS_Shader>> dying;
    auto it = m_map.lower_bound(Key{id, -std::numeric_limits<float>::infinity()});
    // Erasing invalidates the current iterator, so the walk continues from the one that erase
    // returns.
    while (it != m_map.end() && it->first.id == id) {
        dying.push_back(it->second);
        it = m_map.erase(it);
    }
}

// For use in loops: the iterator already stands on the next entry afterwards, so the caller must
// not advance it again. At the end it does nothing.
void VS_CanvasObjManager::RemoveCanvasObj(iterator& it)
{
    if (it == m_map.end())
        return;
    // This reference is held until the iterator has been updated, so a shader whose last owner was
    // the cache is released only after the map and the iterator are consistent.
    SmPtr<VS_Shader> dying = it->second;
    it = m_map.erase(it);
}

// Entries stay in the map under their keys. A cached VS_CanvasObj is emptied by this, so lookups
// still find it but it has no records to draw until it is filled again.
void VS_CanvasObjManager::MarkAllCanvasObjAsDirty(const VS_CanvasObjId& id)
{
    for (auto it = m_map.lower_bound(Key{id, -std::numeric_limits<float>::infinity()});
         it != m_map.end() && it->first.id == id; ++it)
        if (it->second)
            it->second->SetDirty(true);
}

// Covers the entries of all ids and scales, and removes none of them.
void VS_CanvasObjManager::MarkAllCanvasObjColorsDirty()
{
    for (auto& entry : m_map)
        if (entry.second)
            entry.second->SetColorDirty(true);
}

void VS_CanvasObjManager::FlushAllTextures()
{
    for (auto& entry : m_map)
        if (entry.second)
            entry.second->FlushTexture();
}

// Walks the id's neighbouring entries, so the cost grows with the number of scales stored for it.
// Entries holding a null shader are counted too.
std::size_t VS_CanvasObjManager::Count(VS_CanvasObjId id) const
{
    std::size_t n = 0;
    for (auto it = m_map.lower_bound(Key{id, -std::numeric_limits<float>::infinity()});
         it != m_map.end() && it->first.id == id; ++it)
        ++n;
    return n;
}
