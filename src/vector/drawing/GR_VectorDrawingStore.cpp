// The stored form of a vector drawing and of its pieces. Stored bytes are
// untrusted: counts are checked against what the stream holds, references
// must name an entry of the right kind, paths are validated, node tags and
// mode bytes must be known; damage raises DB_Exception.

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_ColorRecoveryMapOwner.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"
#include "vector/graphics/GR_Color.h"
#include "vector/geometry/GR_GeometryStore.h"
#include "vector/text/GR_TextLayer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <cmath>
#include <memory>

VZ_PERSISTENT_TYPE(GR_VectorDrawingObj, 202, "VectorDrawingObj");

namespace {
// The identity-table kind of a stroke path.
constexpr int kPathKind = DB_RegisterObjList::kFirstRecordKind + 1;

// The fewest bytes of records, for count checks: a stroke (line style 14,
// two references 12, two flags, the shared flag and an index), a node (tag
// and child count), a layer (type, count) and a legacy colour entry (id and type id).
constexpr unsigned kMinStrokeBytes = 14 + 12 + 2 + 1 + 4;
constexpr unsigned kMinNodeBytes = 8;
constexpr unsigned kMinLegacyLayerBytes = 8;
constexpr unsigned kMinRecoveryEntryBytes = 8 + 4 + 2;
constexpr unsigned kMinLegacyColorEntryBytes = 8 + 2;
// Deeper trees are refused rather than read by unbounded recursion.
constexpr unsigned kMaxNodeDepth = 256;
constexpr int kMaxNestedDrawings = 4;

// Deletes the strokes the layers refused, whatever way the load ends.
struct RefusedStrokes {
    std::vector<GR_VectorStroke*> strokes;
    ~RefusedStrokes()
    {
        for (GR_VectorStroke* s : strokes)
            delete s;
    }
};

// Deletes the refused strokes made for the layer: they name it, so they go
// before it does when a load fails.
void dropRefused(std::vector<GR_VectorStroke*>& refused, const GR_Layer* layer)
{
    auto keep = refused.begin();
    for (GR_VectorStroke* s : refused) {
        if (s->GetToLayer() == layer)
            delete s;
        else
            *keep++ = s;
    }
    refused.erase(keep, refused.end());
}

// The same for every layer of a subtree: a failing node takes the children it
// has already read down with it.
void dropRefusedInTree(std::vector<GR_VectorStroke*>& refused, const UT_Node& node)
{
    if (auto* layerNode = dynamic_cast<const GR_LayerNode*>(&node))
        dropRefused(refused, layerNode->GetLayer());
    for (const UT_Node* c = node.GetFirstChild(); c; c = c->GetNext())
        dropRefusedInTree(refused, *c);
}

CM_StyleId firstStyleOf(CM_BaseColorObj* color)
{
    try {
        if (auto* c = dynamic_cast<CM_Color*>(color))
            return c->GetFirstStyle();
        if (auto* t = dynamic_cast<CM_Texture*>(color))
            return t->GetFirstStyle();
    } catch (const std::out_of_range&) {
        // A colour without versions has no first style: the default id stands in.
    }
    return CM_StyleId();
}
} // namespace

// ---- colour references ----

CPersistentStore& operator<<(CPersistentStore& store, const UT_SharedPtr<GR_Color>& color)
{
    store.StoreRegisteredObj(color.get());
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, UT_SharedPtr<GR_Color>& color)
{
    short marker = 0;
    store >> marker;
    if (marker == 1) {
        std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
        auto* c = dynamic_cast<GR_Color*>(object.get());
        if (!c) {
            // Not a colour: the index is taken but names nothing.
            store.RegisterLoad(nullptr, DB_RegisterObjList::kNothing);
            color = nullptr;
            return store;
        }
        object.release();
        store.RegisterLoad(static_cast<CPersistentObjBase*>(c), DB_RegisterObjList::kObject);
        color = c;
        // Later records may name this colour after its strokes are gone.
        store.KeepAlive(std::make_shared<UT_SharedPtr<GR_Color>>(color));
        return store;
    }
    if (marker != 0)
        store.ThrowDamaged();
    uint32_t index = 0;
    store >> index;
    if (index == 0) {
        color = nullptr;
        return store;
    }
    if (store.GetRegisteredKind(index) != DB_RegisterObjList::kObject)
        store.ThrowDamaged();
    auto* c = dynamic_cast<GR_Color*>(static_cast<CPersistentObjBase*>(store.GetRegisteredObj(index)));
    if (!c)
        store.ThrowDamaged();
    color = c;
    return store;
}

// ---- colour-recovery map ----

CPersistentStore& operator<<(CPersistentStore& store, const CM_ColorRecoveryMap& map)
{
    store << static_cast<uint32_t>(map.size());
    for (const auto& [id, info] : map)
        store << id << info;
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, CM_ColorRecoveryMap& map)
{
    const uint32_t count = store.ReadCount(kMinRecoveryEntryBytes);
    for (uint32_t i = 0; i < count; ++i) {
        CM_ColorId_t id(0);
        store >> id;
        CM_ColorRecoveryInfo info;
        store >> info;
        CM_ColorRecoveryInfo& slot = map[id];
        // A repeated id overwrites: the earlier record's colour is freed.
        delete slot.m_color;
        slot = info;
    }
    return store;
}

// ---- stroke data ----

void GR_StrokeData::Store(CPersistentStore& store, bool withPath) const
{
    store << m_lineStyle << m_color[0] << m_color[1] << m_headCut << m_tailCut;
    if (withPath)
        store << GetPath();
    store << m_pen;
}

void GR_StrokeData::Load(CPersistentStore& store, bool withPath)
{
    store >> m_lineStyle >> m_color[0] >> m_color[1] >> m_headCut >> m_tailCut;
    if (withPath) {
        store >> GetPath();
        if (GetPath().GetNumPointsOnCurve() < 2)
            store.ThrowDamaged();
    }
    if (store.GetFileVersion() >= 62)
        store >> m_pen;
}

// ---- strokes ----

void GR_VectorStroke::Store(CPersistentStore& store) const
{
    // One set of attributes per thread, refilled for each stroke: a layer
    // of ten thousand strokes is stored whole for every undo step. What the
    // copy does not set (the pen's name, colour and pressure switch) stays
    // as a fresh one has it, and the colours are let go after.
    static thread_local GR_StrokeData data;
    CopyAttributes(data);
    struct Release {
        GR_StrokeData& d;
        ~Release()
        {
            d.SetColor(UT_SharedPtr<GR_Color>(), 0);
            d.SetColor(UT_SharedPtr<GR_Color>(), 1);
        }
    } release{data};
    data.Store(store, false);
    const GR_BezierPath2d* path = &GetPath();
    unsigned index = 0;
    if (store.GetRegisteredIdStore(path, index)) {
        store << true << static_cast<uint32_t>(index);
        return;
    }
    store << false << *path;
    store.RegisterStore(path);
}

GR_VectorStroke* GR_VectorStroke::Load(CPersistentStore& store, GR_Layer* layer)
{
    GR_StrokeData data;
    data.Load(store, false);
    GR_VectorDrawingObj* drawing = layer->GetDrawing();
    if (store.GetFileVersion() >= 32) {
        bool shared = false;
        store >> shared;
        if (shared) {
            uint32_t index = 0;
            store >> index;
            const GR_BezierPath2d* path = drawing->GetLoadedPath(index);
            if (!path || store.GetRegisteredKind(index) != kPathKind)
                store.ThrowDamaged();
            data.GetPath() = *path;
            return new GR_VectorStroke(data, layer);
        }
        store >> data.GetPath();
        if (data.GetPath().GetNumPointsOnCurve() < 2)
            store.ThrowDamaged();
        auto* stroke = new GR_VectorStroke(data, layer);
        drawing->RegisterLoadedPath(store, &stroke->GetPath());
        return stroke;
    }
    store >> data.GetPath();
    if (data.GetPath().GetNumPointsOnCurve() < 2)
        store.ThrowDamaged();
    return new GR_VectorStroke(data, layer);
}

void GR_VectorDrawingObj::RegisterLoadedPath(CPersistentStore& store, const GR_BezierPath2d* path)
{
    const unsigned index = store.RegisterLoad(const_cast<GR_BezierPath2d*>(path), kPathKind);
    if (m_loadedPaths)
        (*m_loadedPaths)[index] = path;
}

// ---- layers ----

void GR_Layer::Store(CPersistentStore& store) const
{
    store << static_cast<short>(m_type);
    store << static_cast<int32_t>(m_strokes.size());
    for (const GR_VectorStroke* s : m_strokes)
        s->Store(store);
    store << static_cast<int32_t>(0);
}

void GR_Layer::LoadStrokes(CPersistentStore& store, std::vector<GR_VectorStroke*>& refused)
{
    const std::size_t firstRefused = refused.size();
    // The strokes are entered at once when read (the joints in one pass);
    // those read before a damaged one are entered all the same.
    std::vector<GR_VectorStroke*> loaded;
    try {
        const uint32_t count = store.ReadCount(kMinStrokeBytes);
        loaded.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            loaded.push_back(GR_VectorStroke::Load(store, this));
    } catch (...) {
        InsertAll(loaded, refused);
        // Strokes refused here name this layer: they go before it can.
        for (std::size_t i = firstRefused; i < refused.size(); ++i)
            delete refused[i];
        refused.resize(firstRefused);
        throw;
    }
    InsertAll(loaded, refused);
}

void GR_Layer::Load(CPersistentStore& store, std::vector<GR_VectorStroke*>& refused)
{
    short type = 0;
    store >> type;
    m_type = static_cast<LayerType>(type);
    const std::size_t firstRefused = refused.size();
    LoadStrokes(store, refused);
    if (store.GetFileVersion() >= 64) {
        int32_t reserved = 0;
        try {
            store >> reserved;
        } catch (...) {
            // The record ends after the strokes: those refused name this layer.
            for (std::size_t i = firstRefused; i < refused.size(); ++i)
                delete refused[i];
            refused.resize(firstRefused);
            throw;
        }
    }
}

void GR_Layer::LoadLegacy(CPersistentStore& store, std::vector<GR_VectorStroke*>& refused)
{
    uint32_t ignored = 0;
    store >> ignored;
    m_type = General;
    LoadStrokes(store, refused);
}

// ---- nodes ----

void GR_VectorDrawingObj::StoreNode(CPersistentStore& store, const UT_Node& node) const
{
    if (auto* text = dynamic_cast<const GR_TextNode*>(&node)) {
        store << static_cast<int32_t>(3);
        text->GetTextLayer()->cleanUp();
        store << true;
        text->GetTextLayer()->Store(store);
    } else if (auto* layer = dynamic_cast<const GR_LayerNode*>(&node)) {
        store << static_cast<int32_t>(2) << true;
        layer->GetLayer()->Store(store);
    } else {
        store << static_cast<int32_t>(1);
    }
    store << static_cast<uint32_t>(node.CountImmediateChildren());
    for (const UT_Node* c = node.GetFirstChild(); c; c = c->GetNext())
        StoreNode(store, *c);
}

UT_Node* GR_VectorDrawingObj::LoadNode(CPersistentStore& store, std::vector<GR_VectorStroke*>& refused,
                                       unsigned depth)
{
    if (depth > kMaxNodeDepth)
        store.ThrowDamaged();
    int32_t tag = 0;
    store >> tag;
    std::unique_ptr<UT_Node> node;
    if (tag == 1) {
        node = std::make_unique<UT_Node>();
    } else if (tag == 2 || tag == 3) {
        bool present = false;
        store >> present;
        // Every layer and text node is written with its body.
        if (!present)
            store.ThrowDamaged();
        if (tag == 2) {
            auto layer = std::make_unique<GR_Layer>(this, GR_Layer::General);
            layer->Load(store, refused);
            node = std::make_unique<GR_LayerNode>(layer.release());
        } else {
            auto text = std::make_unique<GR_TextLayer>();
            text->Load(store);
            node = std::make_unique<GR_TextNode>(text.release());
        }
    } else {
        // An unknown tag would leave the rest of the body out of step.
        store.ThrowDamaged();
    }
    try {
        const uint32_t children = store.ReadCount(kMinNodeBytes);
        for (uint32_t i = 0; i < children; ++i) {
            UT_Node* child = LoadNode(store, refused, depth + 1);
            node->AppendChild(*child);
        }
    } catch (...) {
        dropRefusedInTree(refused, *node);
        throw;
    }
    return node.release();
}

void GR_VectorDrawingObj::StoreGraph(CPersistentStore& store) const
{
    store << (m_root != nullptr);
    if (m_root)
        StoreNode(store, *m_root);
    store << (m_textRoot != nullptr);
    if (m_textRoot)
        StoreNode(store, *m_textRoot);
}

void GR_VectorDrawingObj::LoadGraph(CPersistentStore& store, std::vector<GR_VectorStroke*>& refused)
{
    DeleteGraph();
    bool present = false;
    store >> present;
    if (present)
        m_root = LoadNode(store, refused);
    if (store.GetFileVersion() >= 52) {
        store >> present;
        if (present)
            m_textRoot = LoadNode(store, refused);
    }
}

// ---- the drawing ----

void GR_VectorDrawingObj::BuildColorRecoveryMap(CPersistentStore& store, CM_ColorRecoveryMap& map) const
{
    CM_PaletteList* palettes = store.GetPalettes();
    if (!palettes)
        return;
    const AS_DopeSheetId scene = store.GetDopeSheetId();
    auto makeEntry = [&](const CM_ColorId_t& id) -> CM_BaseColorObj* {
        if (map.count(id))
            return nullptr;
        CM_StylizedColor sc = palettes->GetColor(scene, id);
        // Nothing to recover a colour from: no record.
        if (!sc.m_color)
            return nullptr;
        map.emplace(id, CM_ColorRecoveryInfo(palettes->GetPaletteForColor(id), sc.m_color, sc.m_style));
        return sc.m_color;
    };
    auto collect = [&](const GR_VectorDrawingObj& drawing, bool corrections) {
        for (const GR_LayerNode* n = drawing.GetBottomLayerNode(); n; n = n->GetNextLayerNode()) {
            const GR_Layer* layer = n->GetLayer();
            for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it) {
                const GR_Color* c = (*it)->GetInsideColor().get();
                if (!c)
                    continue;
                CM_BaseColorObj* object = makeEntry(c->GetColorID());
                if (!object) {
                    CM_StylizedColor sc = palettes->GetColor(scene, c->GetColorID());
                    object = sc.m_color;
                }
                if (corrections && object && object->IsCorrection()) {
                    if (auto* corrected = dynamic_cast<CM_CorrectedColor*>(object)) {
                        bool missing = false;
                        CM_StyleId style;
                        if (CM_Color* original = corrected->GetOriginalColor(missing, style))
                            makeEntry(original->GetColorId());
                    }
                }
            }
            for (const GR_VectorStroke* s : layer->GetStrokes())
                if (s->GetLineStyle().IsLine())
                    makeEntry(s->GetLineStyle().GetColorID());
        }
    };
    collect(*this, true);
    // The texts' colours from the texts themselves: their outlines exist only
    // once drawn, and the stored bytes must not depend on that.
    for (const GR_TextNode* t = GetBottomTextNode(); t; t = t->GetNextTextNode())
        if (const GR_TextLayer* text = t->GetTextLayer())
            for (long long id : text->getFillColors())
                makeEntry(UT_Id::FromInt64(id));
}

void GR_VectorDrawingObj::Store(CPersistentStore& store) const
{
    CM_ColorRecoveryMap map;
    BuildColorRecoveryMap(store, map);
    store << static_cast<unsigned char>(m_selfMerge);
    StoreGraph(store);
    store << map;
}

void GR_VectorDrawingObj::Load(CPersistentStore& store)
{
    // A tagged drawing may turn up where a colour reference is read: damaged
    // bytes could nest drawings without end.
    static int s_depth = 0;
    if (s_depth >= kMaxNestedDrawings)
        store.ThrowDamaged();
    struct DepthScope {
        DepthScope() { ++s_depth; }
        ~DepthScope() { --s_depth; }
    } depthScope;

    if (s_isSiblingProduct)
        store.SetSiblingDocument(s_isSiblingProduct());
    ClearContent();
    RefusedStrokes refused;
    std::map<unsigned, const GR_BezierPath2d*> loadedPaths;
    struct LoadScope {
        GR_VectorDrawingObj& d;
        ~LoadScope() { d.m_loadedPaths = nullptr; }
    } scope{*this};
    m_loadedPaths = &loadedPaths;

    const int version = store.GetFileVersion();
    if (version >= 10005) {
        bool pivot = false;
        double x = 0.0, y = 0.0;
        store >> pivot;
        store >> x >> y;
        if (!std::isfinite(x) || !std::isfinite(y))
            store.ThrowDamaged();
        m_pivotSet = pivot;
        m_pivotX = x;
        m_pivotY = y;
    } else {
        m_pivotSet = false;
        m_pivotX = m_pivotY = 0.0;
    }

    if (version >= 32) {
        unsigned char mode = 0;
        store >> mode;
        if (mode > ImportMerge)
            store.ThrowDamaged();
        m_selfMerge = mode;
        LoadGraph(store, refused.strokes);
    } else {
        const uint32_t count = store.ReadCount(kMinLegacyLayerBytes);
        std::vector<std::unique_ptr<GR_Layer>> layers;
        try {
            for (uint32_t i = 0; i < count; ++i) {
                layers.push_back(std::make_unique<GR_Layer>(this, GR_Layer::General));
                layers.back()->LoadLegacy(store, refused.strokes);
            }
        } catch (...) {
            for (const auto& layer : layers)
                dropRefused(refused.strokes, layer.get());
            throw;
        }
        for (std::size_t i = layers.size(); i-- > 0;) {
            auto* node = new GR_LayerNode(layers[i].release());
            InsertNodeAt(UT_NodePosition{0, 0}, *node);
        }
        m_selfMerge = LegacyMerge;
    }

    CM_ColorRecoveryMap map;
    CM_ColorRecoveryMapOwner guard{map};
    if (version >= 54) {
        store >> map;
    } else {
        const uint32_t count = store.ReadCount(kMinLegacyColorEntryBytes);
        for (uint32_t i = 0; i < count; ++i) {
            CM_ColorId_t id(0);
            store >> id;
            std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
            auto* color = dynamic_cast<CM_BaseColorObj*>(object.get());
            if (!color)
                continue;
            object.release();
            CM_ColorRecoveryInfo& slot = map[id];
            delete slot.m_color;
            slot = CM_ColorRecoveryInfo(UT_String(), false, color, firstStyleOf(color), UT_String());
        }
    }

    if (CM_PaletteList* palettes = store.GetPalettes())
        CM_RecoverPalette(palettes, map, store.GetDopeSheetId());
    // Without a palette list the guard frees the records' colours.

    if (m_selfMerge != NoMerge && store.GetPalettes() && s_selfMergeHook && !IsColorCoherent())
        s_selfMergeHook(*this, store.GetPalettes(), store.GetDopeSheetId());
}
