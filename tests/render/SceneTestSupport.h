/*
 * Builds small scenes in memory and records what drawing them produces. A builder adds levels to
 * its own scene or to one handed in, and remembers which layer belongs to which level name. When a
 * media scene is to be filled, the drop object finds the fill registered under the node's name and
 * runs it on a new builder for that scene. A context joins a render context to a recording canvas
 * and adaptor; the builder that made a recorded layer turns its pointer back into a level name.
 */
#pragma once
// Scenes for the compositor, renderer and media tests: elements with one
// painted square each, pegs, cameras, effects, parameter groups, sounds and
// media links whose media scenes are filled by a template drop of our own;
// and an adaptor that records what the strategies hand it.

#include "render/RenderHelpers.h"

#include "canvas/TraceCanvas.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/AS_ParamGroupLevel.h"
#include "document/elements/FX_Effects.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/media/AS_MediaObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/templates/TB_TemplateNode.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"
#include "render/CGraphicOpsRend.h"
#include "render/GR_RendererAdaptor.h"
#include "render/scene/AS_DopeSheetRenderData.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace st {

// One scene with its palettes; levels are added on top (index 0) and placed
// under a parent with Parent().
class SceneBuilder {
public:
    // With into given, that scene is used as it stands: it is not initialised here and id goes
    // unused. The working palette is new in either case, created in the given list or the
    // builder's own. m_scene and m_palettes may point into the builder itself, so it has to stay
    // at its address.
    explicit SceneBuilder(AS_DopeSheetId id = 1, CDopeSheetObj* into = nullptr, CM_PaletteList* palettes = nullptr)
        : m_scene(into ? into : &m_own), m_palettes(palettes ? palettes : &m_ownPalettes)
    {
        if (!into)
            m_scene->Initialize(id, UT_String("S"), m_palettes);
        m_palette = m_palettes->CreateNewPalette(UT_String("P"), UT_String("s"));
    }

    CDopeSheetObj& Scene() { return *m_scene; }
    AS_SPCompositionOrder* Order() { return m_scene->GetSPCompositionOrder(); }
    CM_PaletteList* Palettes() { return m_palettes; }
    // Looked up anew by level id, since adding a level on top shifts the indices of the others.
    int Index(const AS_DopeSheetLevelObj* level) { return Order()->GetIdxFromLevelId(level->GetLevelId()); }

    CM_Color* Colour(const CM_Rgba& value)
    {
        // One colour per packed value: asking for the same value twice returns the same object,
        // and so the same colour id, instead of adding a duplicate to the palette.
        auto it = m_colours.find(value.Packed());
        if (it != m_colours.end())
            return it->second;
        CM_Color* c = rt::AddColour(m_palette, value);
        m_colours[value.Packed()] = c;
        return c;
    }

    // A drawing level of the kind holding a square of side 2·half centred on
    // the origin, painted in colour, exposed on frames 0..frames-1, at the
    // offset (x, y, z) and of the element type.
    template <class Level = AS_VectorGraphicLevelObj>
    Level* Drawing(const char* name, double x = 0, double y = 0, double z = 0, int type = 0,
                   const CM_Rgba& colour = CM_Rgba(200, 40, 40, 255), double half = 20, int frames = 10)
    {
        Level* level = Level::BuildLevel(UT_String(name), NextId());
        const DopeSheetDrawingId id = level->CreateDrawing();
        auto* drawing = new GR_VectorDrawingObj;
        level->GetDrawing(id)->SetDrawingObj(drawing);
        level->SetCellDrawingId(id, 0, static_cast<unsigned>(frames));
        Square(*drawing, half, Colour(colour));
        level->SetOffsetEW(x);
        level->SetOffsetNS(y);
        level->SetOffsetFB(z);
        level->SetElementType(static_cast<AS_BaseLevelElement::enElementType_t>(type));
        m_scene->AddLevel(level, false);
        // Has to follow Square, which adds the layer. The layer's address is what a recorded draw
        // is later matched against.
        m_layers[FirstLayer(*drawing)] = name;
        return level;
    }

    AS_PegLevelObj* Peg(const char* name, double x = 0, double y = 0)
    {
        AS_PegLevelObj* peg = AS_PegLevelObj::BuildPeg(UT_String(name), NextId(), 10);
        peg->SetOffsetEW(x);
        peg->SetOffsetNS(y);
        m_scene->AddLevel(peg, false);
        return peg;
    }
    AS_CameraLevelObj* Camera(const char* name)
    {
        AS_CameraLevelObj* camera = AS_CameraLevelObj::BuildCamera(UT_String(name), NextId(), 10, 640, 480);
        m_scene->AddLevel(camera, false);
        return camera;
    }
    AS_EffectLevel* Effect(const char* name, FX_Base* effect)
    {
        AS_EffectLevel* level = AS_EffectLevel::BuildLevel(UT_String(name), NextId(), effect);
        level->SetRange(10);
        m_scene->AddLevel(level, false);
        return level;
    }
    AS_ParamGroupLevel* Param(const char* name)
    {
        AS_ParamGroupLevel* level = AS_ParamGroupLevel::BuildLevel(UT_String(name), NextId());
        m_scene->AddLevel(level, false);
        return level;
    }
    AS_SoundLevel* Sound(const char* name)
    {
        AS_SoundLevel* level = AS_SoundLevel::BuildLevel(UT_String(name), NextId());
        m_scene->AddLevel(level, false);
        return level;
    }
    // A media link playing media (taken) on frames 0..frames-1 from offset.
    AS_MediaLinkLevelObj* Link(const char* name, AS_MediaObj* media, int frames = 10, unsigned offset = 0,
                               double x = 0, double y = 0, double z = 0)
    {
        AS_MediaLinkLevelObj* link = AS_MediaLinkLevelObj::BuildLevel(UT_String(name), NextId());
        // Without media the link is still placed and added, just with no sequence.
        if (media)
            link->SetSequences({AS_MediaSequence(media, 0, frames, offset)});
        link->SetOffsetEW(x);
        link->SetOffsetNS(y);
        link->SetOffsetFB(z);
        m_scene->AddLevel(link, false);
        return link;
    }

    // Both levels must already be in the scene. Their indices are found before ChangeParent runs,
    // so the move cannot disturb either lookup.
    void Parent(AS_DopeSheetLevelObj* child, AS_DopeSheetLevelObj* parent)
    {
        Order()->ChangeParent(Index(child), Index(parent));
    }
    void Hide(AS_DopeSheetLevelObj* level) { Order()->SetSceneVisible(Index(level), false); }

    // The name of the level whose drawing has that layer.
    std::string NameOf(const GR_Layer* layer) const
    {
        // A layer made by another builder, such as one in a media scene, gives "?"; ask the
        // builder that filled that scene.
        auto it = m_layers.find(layer);
        return it == m_layers.end() ? std::string("?") : it->second;
    }
    const std::map<const GR_Layer*, std::string>& Layers() const { return m_layers; }

    static const GR_Layer* FirstLayer(GR_VectorDrawingObj& drawing)
    {
        GR_LayerNode* node = drawing.GetBottomLayerNode();
        return node ? node->GetLayer() : nullptr;
    }

private:
    // Counting starts at 1 in each builder, so ids are distinct within one builder but repeat
    // between builders.
    DopeSheetLevelId NextId() { return DopeSheetLevelId(m_nextId++); }

    // A square ring painted inside.
    void Square(GR_VectorDrawingObj& drawing, double half, CM_Color* colour)
    {
        rt::AddPaintedSquare(drawing, half, colour, m_ops);
    }

    CDopeSheetObj m_own;
    CM_PaletteList m_ownPalettes;
    CDopeSheetObj* m_scene;
    CM_PaletteList* m_palettes;
    CM_Palette* m_palette = nullptr;
    CGraphicOps m_ops;
    std::map<uint32_t, CM_Color*> m_colours;
    // The addresses serve as keys and are not dereferenced here.
    std::map<const GR_Layer*, std::string> m_layers;
    int m_nextId = 1;
};

// Fills media scenes by node name with the builder registered for it.
class MediaDrop : public DD_DropTemplateNodeInterface {
public:
    using Fill = std::function<void(SceneBuilder&)>;
    // Installs itself as the shared instance. The destructor sets that to null and does not bring
    // back an earlier one, so the lifetimes of two drops must not overlap.
    MediaDrop() : m_root(UT_Id(), UT_String("Local")) { DD_DropTemplateNodeInterface::_instance = this; }
    ~MediaDrop() override { DD_DropTemplateNodeInterface::_instance = nullptr; }

    // A new media object (for a media link to take) whose scene fill makes.
    AS_MediaObj* Media(const char* name, AS_DopeSheetId sceneId, Fill fill)
    {
        // Held by unique_ptr so that the node's address survives growth of the vector. Nothing is
        // filled yet: fill runs when the node is dropped. Using a name a second time replaces the
        // earlier fill for both nodes.
        m_nodes.push_back(std::make_unique<TB_TemplateNode>(UT_Id(), UT_String(name), &m_root));
        m_fills[name] = std::move(fill);
        return new AS_MediaObj(*m_nodes.back(), sceneId);
    }

    bool DropTemplateToDopeSheet(const TB_TemplateNode& node, CDopeSheetObj& scene, AS_SPCompositionOrder&,
                                 CAnimationSetObj*, DD_DragFileDescriptor*, const DD_DropMode&, int, int, int,
                                 bool) override
    {
        auto it = m_fills.find(node.GetName().utf8());
        if (it == m_fills.end())
            return false;
        // Stored before the fill runs, so Filled already counts it. The builder lives on the heap,
        // so the reference given to the fill stays valid even if a nested drop grows the vector.
        // Indices follow the order of drops, not of Media calls.
        m_builders.push_back(std::make_unique<SceneBuilder>(scene.GetDopeSheetId(), &scene, scene.GetPalList()));
        it->second(*m_builders.back());
        return true;
    }

    // The builder of the n-th media scene filled.
    SceneBuilder& Builder(size_t n) { return *m_builders.at(n); }
    size_t Filled() const { return m_builders.size(); }

private:
    // Declared first so that it is destroyed last, after the nodes that were given its address.
    TB_Node m_root;
    std::vector<std::unique_ptr<TB_TemplateNode>> m_nodes;
    std::map<std::string, Fill> m_fills;
    std::vector<std::unique_ptr<SceneBuilder>> m_builders;
};

// A recording canvas that also keeps the depth state and logs depth clears.
struct DepthTraceCanvas : TraceCanvas {
    void SetDepthMode(bool on, bool clipping) override
    {
        TraceCanvas::SetDepthMode(on, clipping);
        depthOn = on;
        depthClipping = clipping;
    }
    bool IsDepthModeEnabled() const override { return depthOn; }
    bool IsDepthClippingEnabled() const override { return depthClipping; }
    void ClearDepthBuffer() override { Log("ClearDepthBuffer"); }
    void SetDepthTestImpl(DepthMode mode) override
    {
        TraceCanvas::SetDepthTestImpl(mode);
        depthTest = mode;
    }
    // Until a mode is set, the stored -1 is reported as DepthLessOrEqual, while depthTest itself
    // still shows that nothing was set.
    DepthMode GetDepthTest() override { return depthTest < 0 ? DepthLessOrEqual : DepthMode(depthTest); }
    int depthTest = -1;
    bool depthOn = false;
    bool depthClipping = false;
};

// What the strategies hand the screen adaptor, in order.
struct RecordingAdaptor : GR_RendererAdaptor {
    // A snapshot taken during the draw. The matrix, multipliers and offsets are copies, so they
    // can be checked after the context has moved on; layer, transform and palettes are pointers
    // this struct does not own. depthTest stays -1 unless the canvas is a DepthTraceCanvas with a
    // mode set.
    struct Layer {
        const GR_Layer* layer;
        VS_Matrix model;
        float mul[4];
        float add[4];
        const GR_GraphicOpsColorTransform* transform;
        VS_RGBA white; // white through the context's transform
        int pickMode;
        const CM_PaletteList* palettes;
        bool outline;
        bool flatten;
        int depthTest = -1;
    };
    void DrawVector(CGraphicOps& ops, const GR_Layer* layer) override
    {
        // Values match the fields by position, so a change to the order in Layer must be repeated
        // here. Without a colour transform the identity remains: multipliers 1 and offsets 0.
        Layer l{layer, ops.GetModelMatrix(), {1, 1, 1, 1}, {0, 0, 0, 0}, ops.GetColorTransform(),
                VS_RGBA(0, 0, 0, 0), ops.m_pickMode, ops.GetPalettes(), ops.m_drawOutlines, ops.GetFlatten()};
        if (const GR_GraphicOpsColorTransform* t = ops.GetColorTransform()) {
            std::copy(t->m_mul, t->m_mul + 4, l.mul);
            std::copy(t->m_add, t->m_add + 4, l.add);
        }
        l.white = ops.ApplyColor(0xFFFFFFul);
        if (auto* canvas = dynamic_cast<DepthTraceCanvas*>(VS_RendPart::VisualCanvas(ops)))
            l.depthTest = canvas->depthTest;
        layers.push_back(l);
        calls.push_back("draw");
    }
    // Images and text leave no trace in layers or calls.
    void DrawImage(CGraphicOps&, BM_VZTBitmap*) override {}
    void DrawImageBoundingBox(CGraphicOps&, BM_VZTBitmap*, VS_RGBA) override {}
    void DrawText(CGraphicOps&, const GR_TextLayer*) override {}
    void BeginStencil(bool maskOnly) override { calls.push_back(std::string("BeginStencil ") + (maskOnly ? "1" : "0")); }
    void EndStencil() override { calls.push_back("EndStencil"); }
    void ClearStencil() override { calls.push_back("ClearStencil"); }
    // As a canvas does: the context draws front to back while flattening.
    void BeginFlatten(CGraphicOps& ops, bool option) override
    {
        // With option true while a shadow is drawn, this logs "BeginFlatten 1 shadow". Flattening
        // is switched on for the draws that follow, which note it in their flatten field.
        calls.push_back(std::string("BeginFlatten ") + (option ? "1" : "0") + (ops.m_drawingShadow ? " shadow" : ""));
        ops.SetFlatten(true);
    }
    void EndFlatten(CGraphicOps& ops, bool option, const VS_RGBA& colour) override
    {
        calls.push_back(std::string("EndFlatten ") + (option ? "1 " : "0 ") + Str(colour));
        ops.SetFlatten(false);
    }
    // Compares whole strings, arguments included: "BeginStencil" counts nothing, "BeginStencil 1"
    // counts the calls with maskOnly set.
    size_t Count(const std::string& call) const { return size_t(std::count(calls.begin(), calls.end(), call)); }

    // Grows in step with the "draw" entries in calls: counting from 0, the n-th "draw" belongs to
    // layers[n], which places a layer among the stencil and flatten calls.
    std::vector<Layer> layers;
    std::vector<std::string> calls;
};

// A render context on a recording canvas with a recording adaptor, model
// units mapped onto a w x h window.
struct Context {
    explicit Context(unsigned w = 200, unsigned h = 200)
    {
        CGraphicOpsRend* part = CGraphicOpsRend::Of(ops);
        previous = part->m_adaptor;
        part->m_adaptor = &adaptor;
        rt::Attach(ops, &canvas);
        ops.SetWindowCoord(0, 0, int(w), int(h));
        VS_Matrix p = VS_Matrix::CreateIdentity();
        // Puts the origin at the window's centre and, unlike Place, does not flip y: for w = 200,
        // x from -100 to 100 spans -1 to 1, and z 5000 becomes 0.5.
        p.Scale(2.0f / float(w), 2.0f / float(h), 1.0f / 10000.0f);
        ops.SetProjectionMatrix(p);
        ops.SetModelMatrix(VS_Matrix::CreateIdentity());
        ops.SetRenderMode(false);
        // Drops whatever the setup above logged, so a test starts from an empty list.
        canvas.calls.clear();
    }
    ~Context()
    {
        // Undoes the constructor's wiring before the members are destroyed, so ops is not left
        // pointing at this canvas or adaptor.
        rt::Attach(ops, nullptr);
        CGraphicOpsRend::Of(ops)->m_adaptor = previous;
    }
    std::vector<std::string> Names(const SceneBuilder& s) const
    {
        std::vector<std::string> out;
        for (const auto& l : adaptor.layers)
            out.push_back(s.NameOf(l.layer));
        return out;
    }

    RecordingAdaptor adaptor;
    GR_RendererAdaptor* previous = nullptr;
    DepthTraceCanvas canvas;
    CGraphicOps ops;
};

// The records of render data in set order, by the level names given.
inline std::vector<const AS_DopeSheetRenderData::LevelInfo*> Records(const AS_DopeSheetRenderData& data)
{
    // These point into the list held by data, so they are good just while data lives and its list
    // is unchanged.
    std::vector<const AS_DopeSheetRenderData::LevelInfo*> out;
    for (const auto& r : data.GetRenderingList())
        out.push_back(&r);
    return out;
}

// A null level reads as "-", so Names keeps one entry per record even where a record has no level.
inline std::string NameOfLevel(const AS_DopeSheetLevelObj* level)
{
    return level ? level->GetLevelName().utf8() : std::string("-");
}

inline std::vector<std::string> Names(const AS_DopeSheetRenderData& data)
{
    std::vector<std::string> out;
    for (const auto& r : data.GetRenderingList())
        out.push_back(NameOfLevel(r.m_level));
    return out;
}

} // namespace st
