#pragma once
// What each level kind contributes to a composed frame: drawings add a record
// and parent the levels under them, pegs move their children (and show a
// gizmo in scene planning), cameras show a gizmo, effects gather their
// children into a group, media links compose the scene inside their media,
// parameter groups pass their children on (raising the group key inside an
// effect), sounds add an invisible record.
//
// UR_Factory hands out one shared strategy object per kind; every lookup
// rewrites the strategy's owner, so look a strategy up before each use and
// keep the owner in a local across anything that may compose or draw again.

#include "render/scene/AS_DopeSheetRenderData.h"

#include <map>
#include <memory>

class AS_DSDrawLevelAbstract;
class AS_DopeSheetRenderer;
class AS_EffectLevel;

// Every kind overrides the same long signatures; they are spelt out once here.
#define AS_DS_COMPOSE_OVERRIDE                                                                                         \
    void Compose(AS_CompositionOrder* order, AS_DopeSheetLevelObj* level, AS_DopeSheetRenderData* data,                \
                 unsigned long index, VL_ViewType::ViewType view, int depth, const DopeSheetLevelId& requested,        \
                 int frame, AS_DopeSheetCompositor::RenderState& state, AS_DopeSheetRenderData::LevelInfo& info)       \
        override
#define AS_DS_COMPOSE_MIDDLE_OVERRIDE                                                                                  \
    void ComposeMiddle(AS_DopeSheetLevelObj* level, AS_DopeSheetRenderData* data, VL_ViewType::ViewType view,          \
                       const DopeSheetLevelId& requested, int frame, AS_DopeSheetCompositor::RenderState& state,       \
                       AS_DopeSheetRenderData::LevelInfo& info) override

class AS_DSComposeLevelAbstract {
public:
    virtual ~AS_DSComposeLevelAbstract();
    virtual void Compose(AS_CompositionOrder* order, AS_DopeSheetLevelObj* level, AS_DopeSheetRenderData* data,
                         unsigned long index, VL_ViewType::ViewType view, int depth,
                         const DopeSheetLevelId& requested, int frame, AS_DopeSheetCompositor::RenderState& state,
                         AS_DopeSheetRenderData::LevelInfo& info) = 0;
    // False: the level takes no part in drawing-mode composition.
    virtual bool ComposeDM(const AS_DopeSheetLevelObj* level, AS_DopeSheetRenderData* data,
                           AS_DopeSheetRenderData::LevelInfo& info);

    AS_DopeSheetCompositor* m_compositor = nullptr; // not owned

protected:
    // Scene-visible and considered, or the requested level.
    static bool IsComposable(AS_CompositionOrder* order, unsigned long index, const DopeSheetLevelId& requested);
    // Pushes state with depth + 1 as a parent of the levels that follow.
    static void PushChildState(AS_DopeSheetCompositor* owner, AS_DopeSheetCompositor::RenderState& state, int depth);
    // A peg level parents the levels that follow: its matrix at frame over
    // its parent's, pushed with depth + 1.
    static void PushPegState(AS_DopeSheetCompositor* owner, AS_DopeSheetLevelObj* level, int frame,
                             AS_DopeSheetCompositor::RenderState& state, int depth);
    // Ties info to the level and its place in the order and adds it to the
    // state's target.
    static void Record(AS_DopeSheetLevelObj* level, unsigned long index, AS_DopeSheetCompositor::RenderState& state,
                       AS_DopeSheetRenderData::LevelInfo& info);
    // An element's matrices and place, when it is composable; true when the
    // level was recorded.
    bool ComposeBegin(AS_CompositionOrder* order, AS_DopeSheetLevelObj* level, unsigned long index,
                      const DopeSheetLevelId& requested, int frame, AS_DopeSheetCompositor::RenderState& state,
                      AS_DopeSheetRenderData::LevelInfo& info);
    // A peg element parents the levels that follow, recorded or not.
    void ComposeEnd(AS_DopeSheetCompositor* owner, AS_DopeSheetLevelObj* level, AS_DopeSheetRenderData* data,
                    bool recorded, int depth, int frame, AS_DopeSheetCompositor::RenderState& state,
                    AS_DopeSheetRenderData::LevelInfo& info);
};

class AS_DSComposeElementLevel : public AS_DSComposeLevelAbstract {
public:
    AS_DS_COMPOSE_OVERRIDE;
    bool ComposeDM(const AS_DopeSheetLevelObj* level, AS_DopeSheetRenderData* data,
                   AS_DopeSheetRenderData::LevelInfo& info) override;
    virtual void ComposeMiddle(AS_DopeSheetLevelObj* level, AS_DopeSheetRenderData* data, VL_ViewType::ViewType view,
                               const DopeSheetLevelId& requested, int frame,
                               AS_DopeSheetCompositor::RenderState& state,
                               AS_DopeSheetRenderData::LevelInfo& info) = 0;
};

class AS_DSComposeVectorLevel : public AS_DSComposeElementLevel {
public:
    AS_DS_COMPOSE_MIDDLE_OVERRIDE;
};

class AS_DSComposeBitmapLevel : public AS_DSComposeVectorLevel {};

class AS_DSComposeMediaLinkLevel : public AS_DSComposeElementLevel {
public:
    AS_DS_COMPOSE_MIDDLE_OVERRIDE;
    bool ComposeDM(const AS_DopeSheetLevelObj* level, AS_DopeSheetRenderData* data,
                   AS_DopeSheetRenderData::LevelInfo& info) override;
};

class AS_DSComposeSoundLevel : public AS_DSComposeLevelAbstract {
public:
    AS_DS_COMPOSE_OVERRIDE;
    bool ComposeDM(const AS_DopeSheetLevelObj* level, AS_DopeSheetRenderData* data,
                   AS_DopeSheetRenderData::LevelInfo& info) override;
};

class AS_DSComposePegLevel : public AS_DSComposeLevelAbstract {
public:
    AS_DS_COMPOSE_OVERRIDE;
};

class AS_DSComposeCameraLevel : public AS_DSComposeLevelAbstract {
public:
    AS_DS_COMPOSE_OVERRIDE;
};

class AS_DSComposeEffectLevel : public AS_DSComposeLevelAbstract {
public:
    AS_DS_COMPOSE_OVERRIDE;

    AS_EffectLevel* m_effectLevel = nullptr;
    bool m_disabled = false;
    AS_CompositionOrder* m_order = nullptr;
    AS_DopeSheetRenderData* m_data = nullptr;

private:
    enum class ScanKind { Plain, Clip };
    // Makes the group (unless disabled) and pushes the state.
    void MakeGroup(AS_DopeSheetCompositor* owner, unsigned long index, int depth, const DopeSheetLevelId& requested,
                   int frame, ScanKind scan, AS_DopeSheetCompositor::RenderState& state,
                   AS_DopeSheetRenderData::LevelInfo& info);
};

class AS_DSComposeParamLevel : public AS_DSComposeLevelAbstract {
public:
    AS_DS_COMPOSE_OVERRIDE;
};

class AS_DSComposePageLevel : public AS_DSComposeLevelAbstract {
public:
    AS_DS_COMPOSE_OVERRIDE;
};

#undef AS_DS_COMPOSE_OVERRIDE
#undef AS_DS_COMPOSE_MIDDLE_OVERRIDE

class UR_Factory {
public:
    static UR_Factory& GetInstance();

    // Null for a kind without strategy; the compositor becomes the owner.
    AS_DSComposeLevelAbstract* ComposeStrategy(const AS_DopeSheetLevelType& kind, AS_DopeSheetCompositor* owner);
    // context: the kind whose group is drawn (-1 none). Inside a media link
    // (5) only vector, bitmap and effect levels have one; inside an effect (7)
    // pegs and cameras have none.
    AS_DSDrawLevelAbstract* DrawStrategy(const AS_DopeSheetLevelType& kind, AS_DopeSheetRenderer* owner,
                                         const AS_DopeSheetLevelType& context);

private:
    UR_Factory() = default;
    ~UR_Factory();
    UR_Factory(const UR_Factory&) = delete;
    UR_Factory& operator=(const UR_Factory&) = delete;

    std::map<int, std::unique_ptr<AS_DSComposeLevelAbstract>> m_composeStrategies;
    std::map<int, std::unique_ptr<AS_DSDrawLevelAbstract>> m_drawStrategies;
};
