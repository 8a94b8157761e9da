/*
 * Fills, sorts and empties the list of records that make up one composed frame. Compose walks a
 * composition order with a stack of parent states, while ComposeDM walks an iterator and uses no
 * stack; both clear the data first and let the strategy for the level's kind decide what is
 * recorded. The list is a set sorted by the record's own fields, so level, matrix, group key and
 * index must be final before insertion. The nesting guards share one static path.
 */
#include "render/scene/AS_DopeSheetRenderData.h"

#include "document/drawings/AS_CellIterator.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/media/AS_MediaObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "render/scene/AS_ComposeStrategies.h"

#include <algorithm>
#include <cmath>

// ---- records ----

AS_DopeSheetRenderData::LevelInfo::LevelInfo()
    : m_levelMatrix(VS_Matrix::CreateIdentity()),
      m_placementMatrix(VS_Matrix::CreateIdentity()),
      m_shadowMatrix(VS_Matrix::CreateIdentity())
{
}

int AS_DopeSheetRenderData::LevelInfo::CalculatePrimeOrder() const
{
    if (!m_level)
        return 0;
    switch (m_level->GetLevelType()) {
    case AS_DopeSheetLevelType::kVectorDrawing:
    case AS_DopeSheetLevelType::kBitmap:
    case AS_DopeSheetLevelType::kMediaLink:
    case AS_DopeSheetLevelType::kPage: {
        // Element type 0 gives 1, type 1 gives 4 and other types give 0. A level that fails the
        // cast counts as type 0, so it sorts by depth like a normal element.
        const auto* element = dynamic_cast<const AS_BaseLevelElement*>(m_level);
        const int type = element ? element->GetElementType() : 0;
        return type == 0 ? 1 : type == 1 ? 4 : 0;
    }
    case AS_DopeSheetLevelType::kSound: return 5;
    case AS_DopeSheetLevelType::kPeg: return 2;
    case AS_DopeSheetLevelType::kCamera: return 3;
    case AS_DopeSheetLevelType::kEffect: return m_primeOrder;
    default: return 0;
    }
}

bool AS_DopeSheetRenderData::LevelInfo::NeedDepthClipping() const
{
    if (!m_level)
        return false;
    const int kind = m_level->GetLevelType();
    return kind > 1 && kind != 5 && kind != 7 && kind != 9;
}

namespace {

// The depth rounded to 1/1024; a NaN ranks as 0 so that the order stays a
// strict weak ordering (a NaN compared false both ways with every depth would
// make unrelated records equal and corrupt the set).
float roundedDepth(const VS_Matrix& m)
{
    const float z = m.m[14];
    if (std::isnan(z))
        return 0.0f;
    // Depths 0.3 and 0.2999 both become 307/1024, which leaves their order to the composition
    // index. Rounding each value, instead of comparing with a tolerance, keeps the ordering
    // transitive.
    return static_cast<float>(std::floor(double(z) * 1024.0 + 0.5) / 1024.0);
}

} // namespace

bool AS_DopeSheetRenderData::LevelInfo::operator<(const LevelInfo& other) const
{
    if (m_groupKey != other.m_groupKey) {
        if (m_groupKey == 0)
            return false;
        if (other.m_groupKey == 0)
            return true;
        return m_groupKey < other.m_groupKey;
    }
    if (m_groupKey != 0)
        return m_compositionIndex < other.m_compositionIndex;
    const int a = CalculatePrimeOrder();
    const int b = other.CalculatePrimeOrder();
    if (a != b)
        return a < b;
    if (a == 1) {
        const float za = roundedDepth(m_levelMatrix);
        const float zb = roundedDepth(other.m_levelMatrix);
        if (za != zb)
            return za < zb;
    }
    // Of indexes 3 and 7 at equal depth, 7 is drawn first. Records that tie here as well are
    // duplicates to the set, which keeps only the one inserted first.
    return m_compositionIndex > other.m_compositionIndex;
}

// ---- render data ----

AS_DopeSheetRenderData::~AS_DopeSheetRenderData() { Clear(); }

void AS_DopeSheetRenderData::UpdateBoundingCube(const SP_Cube& cube)
{
    VS_Vector lo, hi;
    cube.GetMinCorner(lo);
    cube.GetMaxCorner(hi);
    UpdateBoundingCube(lo, hi);
}

void AS_DopeSheetRenderData::UpdateBoundingCube(const VS_Vector& a, const VS_Vector& b)
{
    m_cube.ExtendToInclude(a);
    m_cube.ExtendToInclude(b);
}

AS_DopeSheetRenderData* AS_DopeSheetRenderData::CreateNestedRenderData()
{
    auto* nested = new AS_DopeSheetRenderData;
    nested->m_palettes = m_palettes;
    nested->m_sceneId = m_sceneId;
    nested->m_frame = m_frame;
    m_nested.push_back(nested);
    return nested;
}

void AS_DopeSheetRenderData::Clear()
{
    // Records point into the nested data: empty the set first.
    m_list.clear();
    // Each destructor calls Clear in turn, so the whole tree goes. Palettes, scene id and frame
    // are left as they were.
    for (AS_DopeSheetRenderData* nested : m_nested)
        delete nested;
    m_nested.clear();
    m_cube.Reset();
}

void AS_DopeSheetRenderData::Merge(AS_DopeSheetRenderData& other, unsigned int offset)
{
    if (&other == this)
        return;
    for (const LevelInfo& record : other.m_list) {
        LevelInfo copy = record;
        copy.m_compositionIndex += static_cast<int>(offset);
        m_list.insert(copy);
    }
    m_nested.insert(m_nested.end(), other.m_nested.begin(), other.m_nested.end());
    // Ownership has moved, so this list is emptied before Clear, which would otherwise delete
    // nested data the copied records may point to.
    other.m_nested.clear();
    other.Clear();
}

// ---- compositor ----

void AS_DopeSheetCompositor::RenderState::Init(RenderState* parent)
{
    if (parent) {
        m_matrix = parent->m_matrix;
        std::copy(parent->m_colorMult, parent->m_colorMult + 4, m_colorMult);
        std::copy(parent->m_colorAdd, parent->m_colorAdd + 4, m_colorAdd);
    } else {
        m_matrix = VS_Matrix::CreateIdentity();
        std::fill(m_colorMult, m_colorMult + 4, 1.0f);
        std::fill(m_colorAdd, m_colorAdd + 4, 0.0f);
    }
    // These are not inherited from the parent: the target stays null until the caller sets it, as
    // Compose does for the root.
    m_depth = 1;
    m_groupKey = 0;
    m_effectGroup = false;
    m_target = nullptr;
}

AS_DopeSheetCompositor::~AS_DopeSheetCompositor() = default;

float AS_DopeSheetCompositor::CameraDistance()
{
    static const float fCameraZ = static_cast<float>(2500.0 / std::tan(3.14159265358979323846 / 12.0));
    return fCameraZ;
}

void AS_DopeSheetCompositor::ApplyRenderState(AS_DopeSheetRenderData::LevelInfo& info) const
{
    if (m_states.empty())
        return;
    const RenderState& top = m_states.back();
    std::copy(top.m_colorAdd, top.m_colorAdd + 4, info.m_colorAdd);
    std::copy(top.m_colorMult, top.m_colorMult + 4, info.m_colorMult);
    info.m_groupKey = top.m_groupKey;
}

void AS_DopeSheetCompositor::Compose(AS_DopeSheetRenderData* data, AS_CompositionOrder* order, int frame,
                                     const DopeSheetLevelId& requested, AS_CameraLevelObj* camera,
                                     bool scenePlanning, bool allPegs, bool effectsDisabled, bool,
                                     VL_ViewType::ViewType view)
{
    if (!data)
        return;
    // One record serves the whole walk and only its frame is set per level, so a field that a
    // strategy leaves alone keeps its value from an earlier level.
    AS_DopeSheetRenderData::LevelInfo working;
    m_scenePlanning = scenePlanning;
    m_allPegs = allPegs;
    m_effectsDisabled = effectsDisabled;
    m_camera = camera;
    m_states.clear();
    data->Clear();
    data->SetFrame(frame);
    if (!order)
        return;

    RenderState root;
    root.Init(nullptr);
    root.m_target = data;
    m_states.push_back(root);

    UR_Factory& factory = UR_Factory::GetInstance();
    const int size = order->GetSize();
    for (int i = 0; i < size; ++i) {
        AS_DopeSheetLevelObj* level = order->GetLevelPtr(static_cast<unsigned>(i));
        // A parent at depth 1 pushes a state of depth 2: a level at depth 2 keeps it, a following
        // one at depth 1 pops it. This runs before the null check, so an empty entry closes
        // parents too.
        const int depth = order->GetLevelDepth(i);
        // The root state is never popped: a malformed depth below 1 stays at the root.
        while (m_states.size() > 1 && depth < m_states.back().m_depth)
            m_states.pop_back();
        if (!level)
            continue;
        // A copy, because a strategy may push onto the stack, which can move its storage and leave
        // a reference dangling.
        RenderState state = m_states.back();
        working.m_frame = frame;
        if (AS_DSComposeLevelAbstract* strategy = factory.ComposeStrategy(level->GetLevelType(), this))
            strategy->Compose(order, level, data, static_cast<unsigned long>(i), view, depth, requested, frame, state,
                              working);
    }
}

void AS_DopeSheetCompositor::ComposeDM(AS_DopeSheetRenderData* data, AS_CellIterator* it, int frame)
{
    if (!it || !data)
        return;
    data->Clear();
    data->SetFrame(frame);
    AS_DopeSheetRenderData::LevelInfo working;
    working.m_frame = frame;
    UR_Factory& factory = UR_Factory::GetInstance();
    int counter = 1;
    for (bool more = it->FirstLevel(); more; more = it->NextLevel(), ++counter) {
        AS_DopeSheetLevelObj* level = it->GetCurrentLevelPtr();
        if (!level)
            continue;
        working.m_level = level;
        working.m_compositionIndex = counter;
        working.m_nested = data;
        AS_DSComposeLevelAbstract* strategy = factory.ComposeStrategy(level->GetLevelType(), this);
        if (strategy && strategy->ComposeDM(level, data, working))
            data->GetRenderingList().insert(working);
    }
}

void AS_DopeSheetCompositor::FlattenAndClipMediaList(AS_DopeSheetRenderData* data) const
{
    if (!data)
        return;
    const float distance = CameraDistance();
    AS_DopeSheetRenderData::RenderingList flattened;
    int counter = 0;
    const AS_DopeSheetRenderData::RenderingList& list = data->GetRenderingList();
    // Walked from last to first because ungrouped records of equal depth sort by descending index:
    // A, B, C get 2, 1, 0 and, with their depths set to 0, still draw as A, B, C.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        AS_DopeSheetRenderData::LevelInfo record = *it;
        const float z = record.m_levelMatrix.TransformVector(VS_Vector(0, 0, 0)).z;
        // Drops what lies at or past the camera and, being negated, a NaN depth too. It also keeps
        // the divisor below above zero.
        if (!(z < distance))
            continue;
        // Perspective as a plain scale: z = 0 gives 1, half the distance gives 2, minus the
        // distance gives 0.5.
        const float s = distance / (distance - z);
        record.m_levelMatrix.Scale(s, s, 1.0f);
        record.m_levelMatrix.m[14] = 0.0f;
        record.m_compositionIndex = counter++;
        flattened.insert(record);
        // A record may point back at the data it was composed into; following that would recurse
        // without end.
        if (record.m_nested && record.m_nested != data)
            FlattenAndClipMediaList(record.m_nested);
    }
    data->GetRenderingList().swap(flattened);
}

// ---- media nesting ----

namespace {
struct NestedScene {
    AS_DopeSheetId id;
    const CDopeSheetObj* scene;
    // An id of -1 matches nothing, so scenes without one are compared by address; two null scenes
    // without ids do not match.
    bool Same(const NestedScene& o) const { return (id != -1 && id == o.id) || (scene && scene == o.scene); }
};
std::vector<NestedScene>& nestingPath()
{
    static std::vector<NestedScene> path;
    return path;
}
} // namespace

AS_MediaNestingGuard::AS_MediaNestingGuard(const AS_MediaObj* media)
{
    if (!media || !media->Load())
        return;
    std::vector<NestedScene>& path = nestingPath();
    if (static_cast<int>(path.size()) >= kMaxDepth)
        return;
    // When A links to B and B back to A, the path holds A, B as A is tried again, and the guard is
    // refused.
    const NestedScene here{media->GetDopeSheetId(), media->GetDopeSheet()};
    for (const NestedScene& outer : path)
        if (outer.Same(here))
            return;
    path.push_back(here);
    m_entered = true;
}

AS_MediaNestingGuard::~AS_MediaNestingGuard()
{
    // Popping the last entry relies on guards ending in the reverse order of their creation, as
    // nested locals do. A refused guard pops nothing.
    if (m_entered)
        nestingPath().pop_back();
}

int AS_MediaNestingGuard::Depth() { return static_cast<int>(nestingPath().size()); }
