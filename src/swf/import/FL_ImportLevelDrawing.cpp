/*
 * Turns the shapes and texts placed on a movie's frames into drawings exposed in the cells of a
 * set of vector elements. The constructor makes the elements and the depth mapping from the whole
 * movie; after that ImportFrame is called per frame, and the pegs and colour effects are finished
 * by the two update calls. Within a frame the mapping is prepared first and then read by the
 * drawing, peg and colour steps, which find an object's element by its ordinal. The caller's
 * drawings table links frames: a character found there is exposed again instead of being built.
 * Shapes can optionally be decoded ahead on other threads.
 */
#include "swf/import/FL_ImportLevelDrawing.h"

#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/drawings/DC_DrawingSelection.h"
#include "document/project/CDopeSheetObj.h"
#include "swf/flaGeometry.h"
#include "swf/flaMovie.h"
#include "swf/flaText.h"
#include "swf/import/FL_ImportColourTrans.h"
#include "swf/import/FL_ImportPeg.h"
#include "swf/import/FL_ShapeDecodeAhead.h"
#include "vector/drawing/GR_DrawingObj.h"

#include <memory>
#include <unordered_set>

void FL_FrameDepthDrawing::ListObjects(std::vector<ObjectDepthTag>& tags, const flaFrame& frame) const
{
    // The full character count is only an upper bound, since characters that cannot be imported
    // are skipped below. The iterator's index is stored because the later steps look up elements
    // by that same number.
    tags.reserve(tags.size() + size_t(frame.GetCharacterCount()));
    for (flaCharacterInfoIterator it(frame.CharacterBeginIter()); !it.End(); it.Next())
        if (m_importer.CanImport(it.GetCharacter()))
            tags.push_back(ObjectDepthTag{it.GetCharacter()->GetId(), unsigned(it.GetIndex())});
}

// Uses the same CanImport filter as ListObjects, so the count agrees with the number of tags that
// one adds for the frame.
int FL_FrameDepthDrawing::ObjectCount(const flaFrame& frame) const
{
    return int(m_importer.GetFrameDrawingCount(frame));
}

// The movie is kept by pointer and must outlive this object. m_levels is declared before m_depth,
// so it already exists, still empty, when m_depth is built from it.
FL_ImportLevelDrawing::FL_ImportLevelDrawing(CDopeSheetObj& scene, const UT_String& name, const flaMovie& movie,
                                             FL_FlashImportPalette& palette, const VS_Matrix& matrix)
    : m_aspect(movie.GetAspect()), m_scene(scene), m_types(movie, palette, matrix), m_depth(m_levels),
      m_movie(&movie)
{
    // With nothing to import, no element is made and m_pegs and m_colours stay null, which is why
    // the later methods test them.
    const unsigned n = GetMaxDrawings(movie);
    if (n == 0)
        return;
    const unsigned frameCount = unsigned(movie.GetFrameCount());
    CreateMainLevel(name, frameCount);
    // Without a main element there is nothing to clone.
    if (!m_levels.empty())
        CreateClonedLevels(n - 1);
    // The elements must exist before the mapping is built, and the peg and colour importers come
    // last because they are given both. The colour importer holds m_depth by reference, so it sees
    // the mapping of whichever frame was prepared last.
    const FL_FrameDepthDrawing objects(*this);
    m_depth.BuildMasterDepth(movie, &objects);
    m_pegs = std::make_unique<FL_ImportPeg>(scene, name, movie, m_levels, m_depth);
    m_colours = std::make_unique<FL_ImportColourTrans>(scene, name, movie, n, m_levels, m_depth);
}

// Defined here because the unique_ptr members point to types that the header only declares;
// deleting them needs the complete types.
FL_ImportLevelDrawing::~FL_ImportLevelDrawing() = default;

unsigned FL_ImportLevelDrawing::GetFrameDrawingCount(const flaFrame& frame) const
{
    unsigned count = 0;
    for (flaCharacterInfoIterator it(frame.CharacterBeginIter()); !it.End(); it.Next())
        if (CanImport(it.GetCharacter()))
            ++count;
    return count;
}

// Sets how many elements are needed: frames with 2, 5 and 3 importable objects give 5, so one main
// element and 4 clones. Null frames are skipped, and a movie without frames gives 0.
unsigned FL_ImportLevelDrawing::GetMaxDrawings(const flaMovie& movie) const
{
    unsigned most = 0;
    for (int i = 0; i < movie.GetFrameCount(); ++i)
        if (const flaFrame* frame = movie.GetFrame(i))
            most = std::max(most, GetFrameDrawingCount(*frame));
    return most;
}

void FL_ImportLevelDrawing::CreateMainLevel(const UT_String& name, unsigned frameCount)
{
    const UT_String unique = m_scene.UniqLevelName(name);
    std::vector<DopeSheetLevelId> ids;
    std::vector<AS_CommonLevelId> commons;
    DC_Level::DC_CreateLevel(&m_scene, 1, unique, AS_DopeSheetLevelType(AS_DopeSheetLevelType::kVectorDrawing),
                             int(frameCount), ids, commons);
    // The main element has to be the first entry, since CreateClonedLevels takes the front of
    // m_levels as its source.
    if (ids.size() == 1)
        m_levels.push_back(ids.front());
}

void FL_ImportLevelDrawing::CreateClonedLevels(unsigned count)
{
    if (m_levels.empty())
        return;
    // A copy, not a reference: push_back below may reallocate m_levels.
    const DopeSheetLevelId main = m_levels.front();
    for (unsigned i = 0; i < count; ++i) {
        DopeSheetLevelId clone;
        // A clone that fails is passed over, so m_levels can end up shorter than the busiest
        // frame's object count.
        if (DC_Level::DC_CloneLevel(&m_scene, main, clone, true))
            m_levels.push_back(clone);
    }
}

// Walks the frames with the same filters as ImportDrawing; a change to the tests in one must be
// made in the other, or the planned order no longer matches the order of use. Texts are left out,
// as ImportDrawing builds them itself.
std::vector<flaGeometry*> FL_ImportLevelDrawing::PlanShapeDecodes(const FL_GeometryToDrawing& drawings) const
{
    std::vector<flaGeometry*> order;
    if (!m_movie || m_levels.empty())
        return order;
    // The frames' element mapping as ImportFrame prepares it, on a depth of
    // its own so the import's is left alone.
    FL_FrameDepth depth(m_levels);
    depth.CopyMasterDepth(m_depth);
    const FL_FrameDepthDrawing objects(*this);
    std::unordered_set<const flaGeometry*> seen;
    for (int i = 0; i < m_movie->GetFrameCount(); ++i) {
        const flaFrame* frame = m_movie->GetFrame(i);
        if (!frame)
            continue;
        depth.PrepareFrameDepth(*frame, &objects);
        for (flaCharacterInfoIterator it(frame->CharacterBeginIter()); !it.End(); it.Next()) {
            flaCharacter* character = it.GetCharacter();
            if (!CanImport(character) || !depth.FindDepthLevel(unsigned(it.GetIndex())).IsValid())
                continue;
            // Each shape is listed once, at its first use: frames showing A B, then A C, give A,
            // B, C.
            if (auto* shape = dynamic_cast<flaGeometry*>(character))
                if (!drawings.Find(shape).IsValid() && seen.insert(shape).second)
                    order.push_back(shape);
        }
    }
    return order;
}

void FL_ImportLevelDrawing::DecodeAhead(const FL_GeometryToDrawing& drawings, unsigned threads, size_t window)
{
    // An earlier decoder is dropped before a new plan is made. With 0 threads none replaces it,
    // and ImportDrawing builds each shape itself.
    m_decoder.reset();
    if (threads == 0)
        return;
    // The edges' paths depend on the shape and the import matrix alone: the
    // decoding threads make them too.
    const VS_Matrix& matrix = m_types.GetMatrix();
    // The lambda keeps a reference to the matrix and is used while decoding runs. m_decoder is the
    // last member, so it is destroyed before m_types, where the matrix comes from.
    m_decoder = std::make_unique<FL_ShapeDecodeAhead>(
        PlanShapeDecodes(drawings), threads, window,
        [&matrix](const flaGeometry& shape) { return std::make_unique<FL_ShapePaths>(shape, matrix); });
}

void FL_ImportLevelDrawing::StopDecodeAhead() { m_decoder.reset(); }

void FL_ImportLevelDrawing::ImportFrame(const flaFrame& frame, unsigned index, unsigned frameCount,
                                        FL_ValueCompactor& compactor, const VS_Matrix& matrix,
                                        FL_GeometryToDrawing& drawings)
{
    // The order matters: the three steps look up elements in the mapping prepared here, and the
    // peg and colour steps ask showsDrawing about the cells that ImportDrawing has just filled.
    const FL_FrameDepthDrawing objects(*this);
    m_depth.PrepareFrameDepth(frame, &objects);
    ImportDrawing(frame, index, drawings);
    ImportPeg(frame, index, compactor, matrix);
    ImportColourTransform(frame, index, frameCount, compactor);
}

void FL_ImportLevelDrawing::ImportDrawing(const flaFrame& frame, unsigned index, FL_GeometryToDrawing& drawings)
{
    for (flaCharacterInfoIterator it(frame.CharacterBeginIter()); !it.End(); it.Next()) {
        flaCharacter* character = it.GetCharacter();
        if (!CanImport(character))
            continue;
        const unsigned ordinal = unsigned(it.GetIndex());
        if (!m_depth.FindDepthLevel(ordinal).IsValid())
            continue;
        if (auto* shape = dynamic_cast<flaGeometry*>(character)) {
            const DopeSheetDrawingId found = drawings.Find(shape);
            if (found.IsValid()) {
                // The drawing may have been made through another element; the clones share
                // drawings, so its id serves here too.
                RepeatDrawing(ordinal, found, index);
                continue;
            }
            std::unique_ptr<FL_ShapeWork> paths;
            // Without a decoder the shape is expanded here and paths stays null, so CreateDrawing
            // receives a null paths pointer.
            const bool decoded = m_decoder ? m_decoder->Decode(*shape, &paths) : shape->BuildBloated();
            GR_DrawingObj* drawing =
                decoded ? m_types.CreateDrawing(*shape, dynamic_cast<FL_ShapePaths*>(paths.get())) : nullptr;
            // Runs after a failed decode as well. The paths are recycled only now because
            // CreateDrawing reads them.
            shape->DestroyBloated();
            if (m_decoder)
                m_decoder->Recycle(std::move(paths));
            // After a failure the cell is left unfilled and nothing is added to the table, so the
            // shape is tried again the next time a frame shows it.
            if (drawing) {
                const DopeSheetDrawingId id = AddDrawing(ordinal, drawing, index);
                if (id.IsValid())
                    drawings.Add(shape, id);
            }
        } else if (auto* text = dynamic_cast<flaTextGeometry*>(character)) {
            const DopeSheetDrawingId found = drawings.Find(text);
            if (found.IsValid()) {
                RepeatDrawing(ordinal, found, index);
                continue;
            }
            GR_DrawingObj* drawing =
                m_movie && text->BuildBloated(*m_movie) ? m_types.CreateDrawing(text->getDrawing()) : nullptr;
            text->DestroyBloated();
            if (drawing) {
                const DopeSheetDrawingId id = AddDrawing(ordinal, drawing, index);
                if (id.IsValid())
                    drawings.Add(text, id);
            }
        }
        // Other characters hold their element slot but fill no cell.
    }
}

DopeSheetDrawingId FL_ImportLevelDrawing::AddDrawing(unsigned ordinal, GR_DrawingObj* drawing, unsigned index)
{
    // Owned from the first line, so both early returns delete the drawing. Ownership passes to the
    // element's drawing only at the release below, once the cell is set.
    std::unique_ptr<GR_DrawingObj> owned(drawing);
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(m_scene.GetLevelPtr(m_depth.FindDepthLevel(ordinal)));
    if (!level)
        return DopeSheetDrawingId(-1);
    const DopeSheetDrawingId id = level->CreateDrawing();
    AS_DopeSheetDrawingObj* made = level->GetDrawing(id);
    if (!made)
        return DopeSheetDrawingId(-1);
    level->CreateCells(int(index), true, 1);
    level->SetCellDrawingId(id, index, 1);
    made->SetDrawingObj(owned.release());
    return id;
}

void FL_ImportLevelDrawing::RepeatDrawing(unsigned ordinal, const DopeSheetDrawingId& id, unsigned index)
{
    if (auto* level = dynamic_cast<AS_DrawingLevelObj*>(m_scene.GetLevelPtr(m_depth.FindDepthLevel(ordinal))))
        level->SetCellDrawingId(id, index);
}

// False for an object without an element, for one whose drawing failed and for characters that are
// neither shape nor text. The index is a frame here, whereas AddDrawing calls GetDrawing with a
// drawing id.
bool FL_ImportLevelDrawing::showsDrawing(unsigned ordinal, unsigned index) const
{
    const auto* level = dynamic_cast<const AS_DrawingLevelObj*>(m_scene.GetLevelPtr(m_depth.FindDepthLevel(ordinal)));
    return level && level->GetDrawing(index) != nullptr;
}

void FL_ImportLevelDrawing::ImportPeg(const flaFrame& frame, unsigned index, FL_ValueCompactor& compactor,
                                      const VS_Matrix& matrix)
{
    if (!m_pegs)
        return;
    std::vector<FL_ImportPeg::ObjectTag> tags;
    for (flaCharacterInfoIterator it(frame.CharacterBeginIter()); !it.End(); it.Next()) {
        if (!CanImport(it.GetCharacter()) || !showsDrawing(unsigned(it.GetIndex()), index))
            continue;
        flaCharacterInfoIterator::Holder<flaMatrix> m;
        it.GetMatrix(m);
        tags.push_back(FL_ImportPeg::ObjectTag{m.Get(), it.GetIndex()});
    }
    // Called even when no object qualified, so the peg importer is told of every frame imported
    // while it exists.
    m_pegs->ImportFrame(tags, index, compactor, matrix);
}

void FL_ImportLevelDrawing::ImportColourTransform(const flaFrame& frame, unsigned index, unsigned,
                                                  FL_ValueCompactor&)
{
    if (!m_colours)
        return;
    std::vector<FL_ImportColourTrans::ObjectTag> tags;
    for (flaCharacterInfoIterator it(frame.CharacterBeginIter()); !it.End(); it.Next()) {
        if (!CanImport(it.GetCharacter()) || !showsDrawing(unsigned(it.GetIndex()), index))
            continue;
        flaCharacterInfoIterator::Holder<flaColorXForm> holder;
        it.GetColorTransform(holder);
        const flaColorXForm& x = holder.Get();
        // An object with neither kind of term is untransformed and needs no tag.
        if (!x.hasMult && !x.hasAdd)
            continue;
        FL_ImportColourTrans::ObjectTag tag;
        tag.ordinal = it.GetIndex();
        // A group of terms that is not flagged keeps the tag's defaults, 1 for multiply and 0 for
        // add. A stored multiply term of 128 becomes 0.5 and 256 becomes 1.0, while an add term of
        // 51 stays 51.
        for (int k = 0; k < 4; ++k) {
            if (x.hasMult)
                tag.mult[k] = double(x.mult[k]) / 256.0;
            if (x.hasAdd)
                tag.add[k] = double(x.add[k]);
        }
        // Terms can be flagged and still change nothing, such as multiply terms of 256 alone; such
        // an object is treated as untransformed.
        if (!tag.IsIdentity())
            tags.push_back(tag);
    }
    m_colours->ImportFrame(tags, index);
}

// True when there is no peg importer, since then no peg was needed.
bool FL_ImportLevelDrawing::UpdatePegs() { return m_pegs ? m_pegs->UpdatePegs() : true; }

void FL_ImportLevelDrawing::UpdateColourTransforms()
{
    if (m_colours)
        m_colours->UpdateTransform();
}

void FL_ImportLevelDrawing::GetCreatedLevels(std::vector<DopeSheetLevelId>& levels) const
{
    levels.insert(levels.end(), m_levels.begin(), m_levels.end());
    if (m_pegs)
        m_pegs->GetCreatedLevels(levels);
    if (m_colours)
        m_colours->GetCreatedLevels(levels);
}
