#pragma once
// Building vector drawings in tests: layers under the root, strokes from
// paths with side colours and line styles, and byte helpers for records.

#include "PathHelpers.h"
#include "core/store/DB_MemFile.h"
#include "vector/graphics/GR_Color.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <cstring>
#include <functional>
#include <vector>

namespace vt {

using Bytes = std::vector<unsigned char>;

// Layers of that many joints and more keep the hash of their points while
// it lives, for a scope.
struct HashedJointsFrom {
    explicit HashedJointsFrom(std::size_t joints) : before(GR_Layer::HashedJointsFrom())
    {
        GR_Layer::SetHashedJointsFrom(joints);
    }
    ~HashedJointsFrom() { GR_Layer::SetHashedJointsFrom(before); }
    std::size_t before;
};

// A new layer node holding a new layer, appended at the top of the root.
inline GR_Layer* AddLayer(GR_VectorDrawingObj& d, GR_Layer::LayerType type = GR_Layer::General)
{
    auto* layer = new GR_Layer(&d, type);
    auto* node = new GR_LayerNode(layer);
    const unsigned count = d.GetRootnode() ? d.GetRootnode()->CountImmediateChildren() : 0;
    d.InsertNodeAt(UT_NodePosition{0, count}, *node);
    return layer;
}

inline GR_StrokeData Data(const GR_BezierPath2d& path, const UT_SharedPtr<GR_Color>& left = {},
                          const UT_SharedPtr<GR_Color>& right = {})
{
    GR_StrokeData data;
    data.GetPath() = path;
    data.SetColor(left, 0);
    data.SetColor(right, 1);
    return data;
}

// Inserts a stroke of that data and returns it (null when the layer refused it).
inline GR_VectorStroke* InsertStroke(GR_Layer* layer, const GR_StrokeData& data)
{
    auto* s = new GR_VectorStroke(data, layer);
    if (!layer->Insert(s)) {
        delete s;
        return nullptr;
    }
    return s;
}

inline GR_VectorStroke* AddStroke(GR_Layer* layer, const GR_BezierPath2d& path, const UT_SharedPtr<GR_Color>& left = {},
                                  const UT_SharedPtr<GR_Color>& right = {})
{
    return InsertStroke(layer, Data(path, left, right));
}

// The same with a line style of the given kind (colour 0, width 1, scaled).
inline GR_VectorStroke* AddStyledStroke(GR_Layer* layer, const GR_BezierPath2d& path, int lineType,
                                        const UT_SharedPtr<GR_Color>& left = {}, const UT_SharedPtr<GR_Color>& right = {})
{
    GR_StrokeData data = Data(path, left, right);
    data.SetLineStyle(GR_LineStyle(GR_LineStyle::LineType(lineType), CM_ColorId_t(0), 1.0f, true));
    return InsertStroke(layer, data);
}

inline GR_VectorStroke* AddSegment(GR_Layer* layer, double x0, double y0, double x1, double y1)
{
    return AddStroke(layer, MakePath({{x0, y0}, {x1, y1}}));
}

inline Bytes Encode(const std::function<void(CPersistentStore&)>& write)
{
    DB_MemFile f;
    CPersistentStore s(&f, true);
    write(s);
    return Bytes(f.GetBuffer(), f.GetBuffer() + f.GetLength());
}

struct Reader {
    explicit Reader(const Bytes& bytes, int version = 64) : store(&file, true)
    {
        if (!bytes.empty())
            file.Write(bytes.data(), bytes.size());
        store.SetFileVersion(version);
    }
    DB_MemFile file;
    CPersistentStore store;
};

// Little-endian byte writers for hand-made records.
struct Out {
    Bytes b;
    Out& u8(unsigned v)
    {
        b.push_back(static_cast<unsigned char>(v));
        return *this;
    }
    Out& u16(unsigned v) { return u8(v & 0xff).u8((v >> 8) & 0xff); }
    Out& u32(uint32_t v) { return u16(v & 0xffff).u16(v >> 16); }
    Out& u64(uint64_t v) { return u32(uint32_t(v)).u32(uint32_t(v >> 32)); }
    Out& f32(float f)
    {
        uint32_t raw;
        std::memcpy(&raw, &f, 4);
        return u32(raw);
    }
    Out& f64(double d)
    {
        uint64_t raw;
        std::memcpy(&raw, &d, 8);
        return u64(raw);
    }
    Out& bytes(const Bytes& o)
    {
        b.insert(b.end(), o.begin(), o.end());
        return *this;
    }
};

} // namespace vt
