#pragma once
// How each record of composed render data is drawn: the element strategy sets
// up the render context for one drawing level (matrix, colours, picking,
// highlight, smoothing) and lets the level draw visitor draw it; the
// media-link strategy draws an embedded scene's records as one group under
// the link's matrix, colours and palettes; the effect strategy draws a
// flattened colour transform, a drop shadow or a clip with its matte; pegs
// and cameras are gizmos; sounds and parameter groups draw nothing.
// Strategies are shared (UR_Factory): the owner is rewritten at each lookup.

#include "render/scene/AS_DopeSheetRenderData.h"

class AS_DopeSheetRenderer;
class FX_DropShadow;

class AS_DSDrawLevelAbstract {
public:
    virtual ~AS_DSDrawLevelAbstract();
    // matrix, when given, receives the current level's level matrix; ghost is
    // set while an onion-skin frame is drawn.
    virtual void Draw(AS_DopeSheetRenderData::LevelInfo info, VS_Matrix* matrix, bool ghost) = 0;

    AS_DopeSheetRenderer* m_renderer = nullptr; // not owned
};

class AS_DSDrawElementLevel : public AS_DSDrawLevelAbstract {
public:
    void Draw(AS_DopeSheetRenderData::LevelInfo info, VS_Matrix* matrix, bool ghost) override;
};
class AS_DSDrawVectorLevel : public AS_DSDrawElementLevel {};
class AS_DSDrawBitmapLevel : public AS_DSDrawElementLevel {};
class AS_DSDrawPageLevel : public AS_DSDrawElementLevel {};

class AS_DSDrawMediaLinkLevel : public AS_DSDrawLevelAbstract {
public:
    void Draw(AS_DopeSheetRenderData::LevelInfo info, VS_Matrix* matrix, bool ghost) override;
};

class AS_DSDrawEffectLevel : public AS_DSDrawLevelAbstract {
public:
    void Draw(AS_DopeSheetRenderData::LevelInfo info, VS_Matrix* matrix, bool ghost) override;
    // One member of a group through the draw strategy of its kind.
    void DrawInt(AS_DopeSheetRenderData::LevelInfo info, VS_Matrix* matrix);
    void DrawShadowForLevel(const AS_DopeSheetRenderData::LevelInfo& info, FX_DropShadow* shadow,
                            VS_Matrix* matrix);
    void DrawColorTransformEffectLevel(AS_DopeSheetRenderData::LevelInfo& info, VS_Matrix* matrix);
    void DrawDropShadowEffectLevel(AS_DopeSheetRenderData::LevelInfo& info, VS_Matrix* matrix);
    void DrawClipEffectLevel(AS_DopeSheetRenderData::LevelInfo& info, VS_Matrix* matrix);

    bool m_ghost = false;

private:
    // A camera becomes the held record, a peg waits for the peg pass, any other
    // member is drawn; skipLocked leaves out members locked for scene planning.
    void drawMember(AS_DopeSheetRenderer* owner, const AS_DopeSheetRenderData::LevelInfo& member, VS_Matrix* matrix,
                    bool skipLocked);
    void pegPass(AS_DopeSheetRenderer* owner, AS_DopeSheetRenderData& data, VS_Matrix* matrix, bool skipLocked);
};

class AS_DSDrawPegLevel : public AS_DSDrawLevelAbstract {
public:
    void Draw(AS_DopeSheetRenderData::LevelInfo info, VS_Matrix* matrix, bool ghost) override;
};

class AS_DSDrawCameraLevel : public AS_DSDrawLevelAbstract {
public:
    void Draw(AS_DopeSheetRenderData::LevelInfo info, VS_Matrix* matrix, bool ghost) override;
};

class AS_DSDrawSoundLevel : public AS_DSDrawLevelAbstract {
public:
    void Draw(AS_DopeSheetRenderData::LevelInfo, VS_Matrix*, bool) override {}
};

class AS_DSDrawParamLevel : public AS_DSDrawLevelAbstract {
public:
    void Draw(AS_DopeSheetRenderData::LevelInfo, VS_Matrix*, bool) override {}
};
