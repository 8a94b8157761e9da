#pragma once
// Display lists (VS_CanvasObj) and their process-wide cache
// (VS_CanvasObjManager).
//
// A display list is a recorded sequence of canvas operations with the
// vertex, colour, index and texture data they use. Records are packed one
// after the other in a byte stream; each starts with a 32-bit tag that fixes
// its length. The renderers record each vector layer once, keep it in the
// cache under a canvas-object id and the drawing scale, and replay it through
// Draw on every redraw. It can be recoloured in place (ChangeColors),
// replayed through a colour transform and culled against a view box.
//
// Record tags: 1 BeginFlatObject, 2 EndFlatObject, 3 PushMatrix, 4 PopMatrix,
// 5 AddModelMatrix, 6 SetModelMatrix, 7 AddPostProjectionMatrix,
// 8 SetProjectionMatrix, 9 SaveGraphicState, 10 RestoreGraphicState,
// 11 SetDepthTest, 12 SetTransparency, 13 SetDepth, 14 SetLineWidth,
// 15 SetPointSize, 16 SetSmoothing, 17 SetBlendMode, 18 BeginClippingMask,
// 19 ClearClippingMask, 20 CanvasObjRef, 21 EndClippingMask, 23-27 indexed
// shapes, 28-33 shapes, 34 Points2Colors, 35 BeginColorRef, 36 EndColorRef,
// 37-38 path contours, 39 AddEllipse, 40 FillPath, 41 StrokePath,
// 42 FillAndStrokePath, 43 set and 44 clear the clipping path,
// 45 SetFillColor, 46 SetStrokeColor.

#include "canvas/VS_Canvas.h"
#include "canvas/VS_Shader.h"

#include <cstdint>
#include <map>
#include <memory>
#include <new>

namespace VS_Record {
struct Header {
    uint32_t tag = 0;
};
struct BeginFlatObject {
    uint32_t tag = 1;
    VS_Vector min, max;
    uint32_t id = 0;
    uint8_t passBits = 255;
    uint32_t endPos = 0; // byte position of the matching end record, 0 while open
};
struct ArgumentLess {
    uint32_t tag = 0;
};
struct Matrix {
    uint32_t tag = 0;
    float m[16] = {};
};
template <class T>
struct Monadic {
    uint32_t tag = 0;
    T value{};
    uint8_t passBits = 255;
};
using MonadicInt = Monadic<int32_t>;
using MonadicBool = Monadic<uint8_t>;
using MonadicFloat = Monadic<float>;
using MonadicColour = Monadic<VS_RGBA>;
struct CanvasObjRef {
    uint32_t tag = 20;
    int32_t id = 0;
    VS_Vector min, max;
};
struct IndexedShape {
    uint32_t tag = 0;
    uint32_t indexCount = 0, indexStart = 0, colourStart = 0, colourCount = 0;
};
struct Shape {
    uint32_t tag = 0;
    uint32_t vertexCount = 0, vertexStart = 0, texCoordStart = 0, textureIndex = 0, colourStart = 0,
             colourCount = 0;
};
struct Point2Colors {
    uint32_t tag = 34;
    uint32_t count = 0, vertexStart = 0, colourStart = 0;
};
struct BeginColorRef {
    uint32_t tag = 35;
    VS_Vector min, max;
    int32_t id = 0;
    uint32_t colourIndex = 0;
    float matrix[16] = {};
};
struct PathContour {
    uint32_t tag = 0;
    uint32_t vertexCount = 0, vertexStart = 0;
};
struct Ellipse {
    uint32_t tag = 39;
    VS_Vector a, b;
};
constexpr unsigned kTagCount = 47;
// Byte length of each tag's record.
unsigned Length(unsigned tag);
} // namespace VS_Record

class VS_CanvasObj : public VS_Shader, public VS_CanvasObjIdFriend {
public:
    explicit VS_CanvasObj(bool colourPerVertex);
    ~VS_CanvasObj() override;

    // Replays the list on the render context's canvas. transform may be null;
    // cull tests shapes against viewMin..viewMax; passMask selects which flat
    // objects and clipping records run.
    void Draw(CGraphicOps& ops, VS_ColorTransform* transform, bool cull, const VS_Vector& viewMin,
              const VS_Vector& viewMax, unsigned char passMask) override;
    // Recolours the flat objects named by refs (sorted here) in place; swap
    // exchanges red and blue of the new colours. Returns true.
    bool ChangeColors(VS_ArrayType<VS_ColorRef>& refs, bool swap);
    // Whether the x-y box of vertices start..start+count-1 meets min..max.
    bool BoxOverlapShape(int start, int count, const VS_Vector& min, const VS_Vector& max) const;
    // 12 bytes a vertex, 8 a texture coordinate, 4 a colour, 2 an index, plus
    // 4, plus the size of every texture; computed once until SetDirty.
    unsigned UsedMemory() const override;
    // Sets the flag and drops every array and record.
    void SetDirty(bool dirty) override;

    bool ColourPerVertex() const { return m_colourPerVertex; }

    // The record stream.
    template <class R>
    R* AddPrimitive(uint32_t tag)
    {
        unsigned at = Grow(VS_Record::Length(tag));
        R* record = new (reinterpret_cast<unsigned char*>(m_stream.get()) + at) R();
        record->tag = tag;
        return record;
    }
    // The record at a byte position.
    template <class R>
    R* RecordAt(unsigned position)
    {
        return reinterpret_cast<R*>(reinterpret_cast<unsigned char*>(m_stream.get()) + position);
    }
    template <class R>
    const R* RecordAt(unsigned position) const
    {
        return reinterpret_cast<const R*>(reinterpret_cast<const unsigned char*>(m_stream.get()) + position);
    }
    uint32_t TagAt(unsigned position) const { return RecordAt<VS_Record::Header>(position)->tag; }
    // Position of the record after the one at position.
    unsigned NextPrimitive(unsigned position) const { return position + VS_Record::Length(TagAt(position)); }
    unsigned PrimitiveBegin() const { return 0; }
    unsigned PrimitiveEnd() const { return m_streamBytes; }
    unsigned StreamCapacity() const { return m_streamCapacity; }

    // Writable arrays: what a back end prepared from them is dropped.
    VS_ArrayType<VS_Vector>& Vertices()
    {
        m_memo.reset();
        return m_vertices;
    }
    VS_ArrayType<VS_RGBA>& Colours() { return m_colours; }
    VS_ArrayType<unsigned long>& Indices()
    {
        m_memo.reset();
        return m_indices;
    }
    VS_ArrayType<VS_TextureCoord>& TexCoords() { return m_texCoords; }
    VS_ArrayType<VS_CanvasTexturePtr>& Textures() { return m_textures; }
    const VS_ArrayType<VS_Vector>& Vertices() const { return m_vertices; }
    const VS_ArrayType<VS_RGBA>& Colours() const { return m_colours; }
    const VS_ArrayType<unsigned long>& Indices() const { return m_indices; }
    // Whether a back end keeps something prepared from the last replay.
    bool HasReplayMemo() const { return m_memo != nullptr; }

private:
    unsigned Grow(unsigned length);
    // Position after the end record matching the begin record at position;
    // the stream end when it is missing or malformed.
    unsigned AfterFlatObject(unsigned position) const;
    void Bind(VS_Canvas& canvas, VS_RGBA* colours);

    VS_ArrayType<VS_Vector> m_vertices;
    VS_ArrayType<VS_RGBA> m_colours;
    VS_ArrayType<unsigned long> m_indices;
    VS_ArrayType<VS_TextureCoord> m_texCoords;
    VS_ArrayType<VS_CanvasTexturePtr> m_textures;
    bool m_colourPerVertex;
    std::unique_ptr<uint32_t[]> m_stream;
    unsigned m_streamBytes = 0;
    unsigned m_streamCapacity = 0;
    mutable unsigned m_usedMemory = 0;
    bool m_replaying = false; // a list that refers to itself draws once
    std::unique_ptr<VS_Canvas::ReplayMemo> m_memo;
};

// The process-wide cache of shaders, keyed by canvas-object id and scale.
// Display lists are kept at their drawing's scale; gradient, texture and
// other scale-free shaders at scale 0.
class VS_CanvasObjManager {
public:
    struct Key {
        VS_CanvasObjId id;
        float scale = 0.0f;
        bool operator<(const Key& o) const;
    };
    using Map = std::map<Key, SmPtr<VS_Shader>>;
    using iterator = Map::iterator;

    static VS_CanvasObjManager& Instance();

    // False (keeping the old entry) when the id and scale are present.
    bool AddCanvasObj(VS_CanvasObjId id, const SmPtr<VS_Shader>& shader, float scale);
    // The entry of the id whose scale is exactly scale, else the closest
    // within scale / tolerance .. scale x tolerance (ties keep the smaller
    // scale); empty when none.
    SmPtr<VS_Shader> GetCanvasObj(VS_CanvasObjId id, float scale, float tolerance);
    SmPtr<VS_Shader> AccessCanvasObj(iterator it) { return it->second; }
    void RemoveCanvasObj(VS_CanvasObjId id);
    void DestroyAllCanvasObj(VS_CanvasObjId id);
    // Removes one entry; it moves to the next.
    void RemoveCanvasObj(iterator& it);
    void MarkAllCanvasObjAsDirty(const VS_CanvasObjId& id);
    void MarkAllCanvasObjColorsDirty();
    void FlushAllTextures();

    iterator begin() { return m_map.begin(); }
    iterator end() { return m_map.end(); }
    std::size_t size() const { return m_map.size(); }
    // Number of entries of the id.
    std::size_t Count(VS_CanvasObjId id) const;

private:
    VS_CanvasObjManager() = default;
    Map m_map;
};
