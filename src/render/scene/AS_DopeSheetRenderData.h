#pragma once
// A composed frame of a scene (AS_DopeSheetRenderData): an ordered set of
// level records, one per thing to draw, with their matrices, colours and
// place in the drawing order, plus the bounding cube of everything composed.
// AS_DopeSheetCompositor fills it by walking a composition order once and
// handing each entry to the compose strategy of its kind (UR_Factory); a
// stack of render states carries what a parent passes down (matrix, colours,
// depth, group key, the render data that receives the records).
//
// Drawing order of the set: group keys (raised members of a clip's parameter
// groups) first by key, then prime order (background elements 0, normal
// elements and their effect groups 1 by depth, pegs 2, cameras 3,
// foreground elements 4, sounds 5), then reverse composition index.
// Embedded media are flattened onto the picture plane as seen from a camera
// at 2500 / tan(pi/12).
//
// Media reaching themselves through their links are cut off by
// AS_MediaNestingGuard: a media already on the nesting path, or one past
// kMaxDepth levels, is treated as a link without media.

#include "core/base/AS_DopeSheetId.h"
#include "core/geometry/VS_Matrix.h"
#include "document/elements/AS_LevelIds.h"
#include "motion/SP_Cube.h"
#include "render/VL_ViewType.h"

#include <set>
#include <vector>

class AS_CameraLevelObj;
class AS_CellIterator;
class AS_CompositionOrder;
class AS_DopeSheetLevelObj;
class AS_MediaObj;
class CM_PaletteList;

class AS_DopeSheetRenderData {
public:
    class LevelInfo {
    public:
        LevelInfo();
        LevelInfo(const LevelInfo&) = default;
        LevelInfo& operator=(const LevelInfo&) = default;

        // 1 normal elements (sorted by depth), 0 background, 4 foreground,
        // 2 pegs, 3 cameras, 5 sounds; effect groups carry their own.
        int CalculatePrimeOrder() const;
        // Sounds, pegs, cameras and parameter groups: drawn against the depth
        // the elements left.
        bool NeedDepthClipping() const;
        // A strict weak ordering: a NaN depth ranks as depth 0.
        bool operator<(const LevelInfo& other) const;

        VS_Matrix m_levelMatrix;
        VS_Matrix m_placementMatrix;
        VS_Matrix m_shadowMatrix;
        int m_compositionIndex = 0;
        AS_DopeSheetLevelObj* m_level = nullptr; // not owned
        float m_colorMult[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float m_colorAdd[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // An effect group's or media's records, or the render data the record
        // was composed into; owned by a render data, never by the record.
        AS_DopeSheetRenderData* m_nested = nullptr;
        int m_groupKey = 0;
        bool m_showMatte = false;
        int m_primeOrder = 1;
        int m_frame = 0;
    };
    using RenderingList = std::set<LevelInfo>;

    AS_DopeSheetRenderData() = default;
    AS_DopeSheetRenderData(const AS_DopeSheetRenderData&) = delete;
    AS_DopeSheetRenderData& operator=(const AS_DopeSheetRenderData&) = delete;
    virtual ~AS_DopeSheetRenderData();

    RenderingList& GetRenderingList() { return m_list; }
    const RenderingList& GetRenderingList() const { return m_list; }
    // Both corners of the cube (a reset cube's are the origin).
    void UpdateBoundingCube(const SP_Cube& cube);
    void UpdateBoundingCube(const VS_Vector& a, const VS_Vector& b);
    void GetBoundingCube(SP_Cube& cube) const { cube = m_cube; }
    // Owned by this one; same palettes, scene and frame.
    AS_DopeSheetRenderData* CreateNestedRenderData();
    void Clear();
    // Copies of other's records with their indexes raised by offset; takes
    // over other's nested data and clears other. The cube stays this one's.
    void Merge(AS_DopeSheetRenderData& other, unsigned int offset);

    CM_PaletteList* GetPaletteList() const { return m_palettes; }
    void SetPaletteList(CM_PaletteList* palettes) { m_palettes = palettes; }
    const AS_DopeSheetId& GetSceneId() const { return m_sceneId; }
    void SetSceneId(const AS_DopeSheetId& id) { m_sceneId = id; }
    int GetFrame() const { return m_frame; }
    void SetFrame(int frame) { m_frame = frame; }
    const std::vector<AS_DopeSheetRenderData*>& GetNestedRenderData() const { return m_nested; }

private:
    std::vector<AS_DopeSheetRenderData*> m_nested;
    RenderingList m_list;
    CM_PaletteList* m_palettes = nullptr; // not owned
    AS_DopeSheetId m_sceneId = -1;
    SP_Cube m_cube;
    int m_frame = 0;
};

class AS_DopeSheetCompositor {
public:
    struct RenderState {
        // From the parent (matrix and colours), or identity, 1 and 0.
        void Init(RenderState* parent = nullptr);

        VS_Matrix m_matrix = VS_Matrix::CreateIdentity();
        float m_colorMult[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float m_colorAdd[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        int m_depth = 1;
        int m_groupKey = 0;
        bool m_effectGroup = false;
        AS_DopeSheetRenderData* m_target = nullptr; // not owned
    };

    AS_DopeSheetCompositor() = default;
    virtual ~AS_DopeSheetCompositor();

    // requested: a level composed even when hidden or not considered (-1 none).
    // unused: kept for callers, no effect.
    void Compose(AS_DopeSheetRenderData* data, AS_CompositionOrder* order, int frame,
                 const DopeSheetLevelId& requested, AS_CameraLevelObj* camera, bool scenePlanning, bool allPegs,
                 bool effectsDisabled, bool unused, VL_ViewType::ViewType view);
    // The levels of the iterator's selection, without cameras, pegs or effects.
    void ComposeDM(AS_DopeSheetRenderData* data, AS_CellIterator* it, int frame);
    void FlattenAndClipMediaList(AS_DopeSheetRenderData* data) const;
    void ApplyRenderState(AS_DopeSheetRenderData::LevelInfo& info) const;

    // The distance of the camera that flattens embedded media.
    static float CameraDistance();

    // The strategies' view of the compositor.
    std::vector<RenderState>& States() { return m_states; }

    bool m_nested = false;
    bool m_keepEmptyMedia = false;
    bool m_includeSounds = false;
    bool m_plainDisplay = true;
    bool m_effectsDisabled = false;
    bool m_scenePlanning = false;
    bool m_allPegs = false;
    AS_CameraLevelObj* m_camera = nullptr; // not owned

private:
    std::vector<RenderState> m_states;
};

// The media scenes being composed, drawn, measured or hit, outermost first.
// Entering loads the media and fails for a scene already on the path (same
// scene id, or the same scene when the media has no id) or beyond kMaxDepth;
// a guard that entered leaves on destruction. GUI thread only.
class AS_MediaNestingGuard {
public:
    static constexpr int kMaxDepth = 8;
    explicit AS_MediaNestingGuard(const AS_MediaObj* media);
    ~AS_MediaNestingGuard();
    AS_MediaNestingGuard(const AS_MediaNestingGuard&) = delete;
    AS_MediaNestingGuard& operator=(const AS_MediaNestingGuard&) = delete;

    bool Entered() const { return m_entered; }
    static int Depth();

private:
    bool m_entered = false;
};
