#pragma once
// The one drawing surface of the program.
//
// VS_CanvasObjBuilder is the drawing vocabulary: primitives, graphic state,
// clipping masks, colour references, paths, ellipses and bitmaps. Each front
// operation is non-virtual. While a display list is being recorded (between
// Begin and End) the front appends a record to that list (VS_CanvasObj);
// otherwise it draws at once through a virtual operation whose name ends in
// "Impl" (or one of the array operations SetArrays/RenderVertices/...), which
// a back end overrides. VS_Canvas adds the surface itself: creation, frames,
// background, pixel read-back, stencil, flattening and overlays.
//
// Writing a back end: derive from VS_Canvas and override
//  - the array operations SetArrays, SetArray, SetColor, ClearArrays,
//    RenderVertices, RenderIndexVertices, Points: every primitive reaches the
//    back end through them, one bound vertex array per primitive (or per
//    display list while replaying) and ranges or indices into it;
//  - SetProjectionMatrixImpl / SetModelMatrixImpl and GetProjectionMatrix /
//    GetModelMatrix: store the matrices and call InvalidateWorld2Device();
//  - the state Impls it honours (depth, blending, smoothing, line width,
//    point size), Create, BeginDraw/EndDraw, GetWindowPos, GetPixel,
//    GetZProjected, and BeginStencil/EndStencil/ClearStencil when it has a
//    stencil (push the level's mode on m_stencilModes, turn the top into
//    StencilTest in EndStencil, pop in ClearStencil; the mask helpers
//    GetStencilWriteMask & co. then give the bit masks);
//  - the path Impls and SupportHighLevelContour when it draws paths natively.
// Points are row vectors: p' = p x Model x Projection, then divided by w, gives
// normalised device coordinates (-1..1, y up).
//
// A frame: BeginDraw; state, matrices and primitives (Begin<kind>, AddVertice
// and AddColor/AddIndex/AddTextureCoord, EndObject); display lists drawn with
// VS_Shader::Draw; EndDraw. A display list is recorded with Begin, the same
// calls, End.

#include "canvas/VS_ArrayType.h"
#include "core/base/UT_SharedPtr.h"
#include "core/geometry/VS_Matrix.h"
#include "core/geometry/VS_RGBA.h"
#include "core/platform/PL_DeviceContext.h"

#include <deque>
#include <memory>
#include <vector>

class BM_Bitmap;
class CGraphicOps;
class VS_CanvasObj;
class VS_ColorTransform;
class VS_Shader;
struct VS_ColorRef;

struct VS_TextureCoord {
    VS_TextureCoord() = default;
    VS_TextureCoord(float pu, float pv) : u(pu), v(pv) {}
    bool operator==(const VS_TextureCoord& o) const { return u == o.u && v == o.v; }
    float u = 0.0f;
    float v = 0.0f;
};

// A texture of a back end, shared by the display lists and pending arrays
// that use it; it dies with the last of them.
class VS_CanvasTextureObj {
public:
    virtual ~VS_CanvasTextureObj() = default;
    // Binds the texture for the drawing that follows.
    virtual void MakeCurrent() const = 0;
    // Bytes held.
    virtual unsigned size() const = 0;
};

using VS_CanvasTexturePtr = SmPtr<VS_CanvasTextureObj const>;

class VS_CanvasObjBuilder : public VS_CanvasObjIdFriend {
public:
    enum DepthMode {
        DepthLess = 0,
        DepthLessOrEqual = 1,
        DepthEqual = 2,
        DepthGreater = 3,
        DepthAlways = 4,
        DepthNever = 5,
    };
    enum BlendMode {
        BlendNormal = 0,
        BlendAlphaReplace = 1,
        BlendDestinationAlpha = 2,
        BlendAlphaMultiply = 3,
    };
    // Primitive kinds; 23 to 27 are indexed, the others use consecutive
    // vertices. 0 means that no primitive is open.
    enum PrimitiveKind : unsigned {
        NoPrimitive = 0,
        IndexedTriangleSet = 23,
        IndexedTriangleDuv = 24,
        IndexedTriangleStrip = 25,
        IndexedLineSet = 26,
        IndexedPolyLineSet = 27,
        TriangleList = 28,
        TriangleDuv = 29, // a fan around the first vertex
        TriangleStrip = 30,
        LineList = 31,
        Polyline = 32,
        PointList = 33,
        Points2ColorsKind = 34, // squares of two colours
        Path = 37,
        SubPath = 38,
    };
    static bool IsIndexedKind(unsigned kind) { return kind >= 23 && kind <= 27; }

    // One saved graphic state (SaveGraphicState, or matrices only: PushMatrix).
    struct GraphicState {
        explicit GraphicState(const VS_CanvasObjBuilder& builder, bool matricesOnly);
        DepthMode depthTest = DepthLessOrEqual;
        bool matricesOnly = true;
        bool depthEnabled = false;
        bool depthClipping = false;
        bool transparency = true;
        bool smoothing = false;
        VS_Matrix model;
        VS_Matrix projection;
    };

    VS_CanvasObjBuilder();
    // An unfinished recording is deleted with the builder.
    virtual ~VS_CanvasObjBuilder();
    VS_CanvasObjBuilder(const VS_CanvasObjBuilder&) = delete;
    VS_CanvasObjBuilder& operator=(const VS_CanvasObjBuilder&) = delete;

    // ---- Virtual operations a back end overrides ----
    // True when paths and ellipses are drawn natively (renderers then emit
    // paths instead of tessellated triangles).
    virtual bool SupportHighLevelContour() const { return false; }
    virtual void SetDepthMode(bool depthEnabled, bool depthClipping) = 0;
    virtual void CanvasObjRef(const VS_CanvasObjId& id, const VS_Vector& min, const VS_Vector& max) = 0;
    // Emits the bitmap as textured primitives through the front, so that it
    // is recorded while recording.
    virtual void AddBitmapImpl(const BM_Bitmap& bitmap);
    // Binds vertices with one colour per vertex.
    virtual void SetArrays(VS_Vector* vertices, VS_RGBA* colours);
    // Binds count vertices drawn in one colour.
    virtual void SetArray(VS_Vector* vertices, unsigned long count, VS_RGBA colour);
    // The colour of the following primitives while one colour is bound.
    virtual void SetColor(VS_RGBA colour);
    virtual void ClearArrays();
    // count consecutive vertices of the bound array from first, as kind;
    // texCoords (when given) is indexed like the vertex array.
    virtual void RenderVertices(unsigned kind, unsigned count, unsigned first, const VS_TextureCoord* texCoords,
                                const VS_CanvasTextureObj* texture);
    // count indices into the bound vertex array, as an indexed kind.
    virtual void RenderIndexVertices(unsigned kind, unsigned count, const unsigned long* indices);
    virtual void Points2Colors(unsigned count, const VS_Vector* points, const VS_RGBA* colours) = 0;
    // Points of the current point size; colourCount colours (fewer than the
    // points: the rest take the first).
    virtual void Points(unsigned count, unsigned colourCount, const VS_Vector* points, const VS_RGBA* colours);
    virtual void SetProjectionMatrixImpl(const VS_Matrix& m) = 0;
    virtual void SetModelMatrixImpl(const VS_Matrix& m) = 0;
    virtual void SetDepthTestImpl(DepthMode mode);
    virtual void SetBlendModeImpl(BlendMode mode);
    virtual void SetSmoothingImpl(bool on);
    virtual void SetTransparencyImpl(bool on);
    virtual void SetDepthImpl(bool on);
    virtual void SetLineWidthImpl(float width);
    virtual void SetPointSizeImpl(float size);
    // Leave the argument unchanged in the base.
    virtual void GetProjectionMatrix(VS_Matrix& m) const;
    virtual void GetModelMatrix(VS_Matrix& m) const;
    virtual bool IsDepthModeEnabled() const { return false; }
    virtual bool IsDepthClippingEnabled() const { return false; }
    virtual bool GetSmoothing() const { return false; }
    virtual bool GetTransparency() const { return true; }
    virtual DepthMode GetDepthTest() { return DepthNever; }
    virtual void BeginClippingMaskImpl(bool maskOnly);
    virtual void EndClippingMaskImpl();
    virtual void ClearClippingMaskImpl();
    virtual void BeginColorRefImpl(VS_ColorTransform* transform, unsigned passMask, const VS_CanvasObjId& id,
                                   const VS_RGBA* colour, const VS_Vector& min, const VS_Vector& max,
                                   const VS_Matrix& matrix);
    virtual void EndColorRefImpl(VS_ColorTransform* transform, unsigned passMask, CGraphicOps& ops);
    // Path operations act on the Path/SubPath primitives drawn since the last one.
    virtual void FillPathImpl();
    virtual void StrokePathImpl();
    virtual void SetClippingPathImpl();
    virtual void ClearClippingPathImpl();
    virtual void FillAndStrokePathImpl();
    virtual void SetFillColorImpl(const VS_RGBA& colour);
    virtual void SetStrokeColorImpl(const VS_RGBA& colour);
    // Adds the ellipse inscribed in the box of corners a and b to the path.
    virtual void AddEllipseImpl(const VS_Vector& a, const VS_Vector& b);

    // ---- Front operations ----
    // Starts recording a new display list; a recording already under way is
    // dropped (with a message on the standard output).
    bool Begin(bool colourPerVertex);
    // While recording: the display list (owned by the caller); recording stops.
    // Null when not recording.
    VS_CanvasObj* End();
    bool IsRecording() const { return m_recording != nullptr; }

    void BeginIndexedTriangleSet() { StartShapePrimitive(IndexedTriangleSet); }
    void BeginTriangleList() { StartShapePrimitive(TriangleList); }
    void BeginTriangleDuv() { StartShapePrimitive(TriangleDuv); }
    void BeginTriangleStrip() { StartShapePrimitive(TriangleStrip); }
    void BeginLineList() { StartShapePrimitive(LineList); }
    void BeginPolyline() { StartShapePrimitive(Polyline); }
    void BeginPointList() { StartShapePrimitive(PointList); }
    void BeginPath() { StartShapePrimitive(Path); }
    void BeginSubPath() { StartShapePrimitive(SubPath); }

    void AddVertice(const VS_Vector& v) { m_vertices.Add(v); }
    // n vertices as they are, in one go.
    void AppendVertices(const VS_Vector* v, size_t n) { m_vertices.Items().insert(m_vertices.Items().end(), v, v + n); }
    // The vertices added since Begin (or since the last primitive drawn when not recording).
    const VS_ArrayType<VS_Vector>& AddedVertices() const { return m_vertices; }
    // n points of any type with double members x and y, at z = 0.
    template <class P>
    void AddVertices(const P* points, int n)
    {
        for (int i = 0; i < n; ++i)
            m_vertices.Add(VS_Vector(static_cast<float>(points[i].x), static_cast<float>(points[i].y), 0.0f));
    }
    // Becomes the current colour; also appended while a primitive is open.
    void AddColor(const VS_RGBA& colour);
    // Stores i + the index base (vertex start + group base).
    void AddIndex(int i);
    void AddTextureCoord(const VS_TextureCoord& t) { m_texCoords.Add(t); }
    // Takes ownership of texture (shared with the display list when recording).
    void AddTexture(const VS_CanvasTextureObj* texture);
    void EndObject();
    void BeginGroupOfIndexedPrimitives();
    void EndGroupOfIndexedPrimitives();
    void ReserveVerticeSpace(int) {}

    void SetProjectionMatrix(const VS_Matrix& m);
    void SetModelMatrix(const VS_Matrix& m);
    // model = m x model (m acts first, in the object's own coordinates).
    void AddModelMatrix(const VS_Matrix& m);
    // projection = projection x m (m acts on normalised device coordinates).
    void AddPostProjectionMatrix(const VS_Matrix& m);
    void PushMatrix();
    void PopMatrix();
    void SaveGraphicState();
    void RestoreGraphicState();
    void SetDepthTest(DepthMode mode);
    void SetTransparency(bool on);
    void SetDepth(bool on);
    void SetLineWidth(float width);
    void SetPointSize(float size);
    void SetSmoothing(bool on);
    void SetBlendMode(BlendMode mode);
    void BeginClippingMask(bool maskOnly, unsigned char passBits);
    void ClearClippingMask(const VS_Vector& min, const VS_Vector& max, unsigned char passBits);
    void EndClippingMask(unsigned char passBits);
    // Not recording: whether the box (z = 0) can be visible under model x
    // projection. Recording: appends the record and returns true.
    bool BeginFlatObject(const VS_Vector& min, const VS_Vector& max, unsigned id, unsigned char passBits);
    void EndFlatObject();
    void FillPath();
    void StrokePath();
    void FillAndStrokePath();
    void SetFillColor(const VS_RGBA& colour);
    void SetStrokeColor(const VS_RGBA& colour);
    void AddEllipse(const VS_Vector& a, const VS_Vector& b);
    // Recording only: a shape filled by the cached shader id.
    void BeginColorRef(const VS_Vector& min, const VS_Vector& max, const VS_CanvasObjId& id, VS_RGBA colour,
                       const VS_Matrix& matrix);
    void EndColorRef();
    // Discards the pending arrays, then AddBitmapImpl.
    void AddBitmap(const BM_Bitmap& bitmap);
    // Recolours a display list, passing this builder's swap flag.
    void ChangeColors(VS_CanvasObj* list, VS_ArrayType<VS_ColorRef>& refs);
    // Model x projection, computed once until a matrix changes.
    const VS_Matrix& GetWorld2NormalizedDeviceMatrix();

    // ---- State ----
    VS_RGBA GetCurrentColor() const { return m_currentColour; }
    bool GetSwap() const { return m_swap; }
    unsigned GetCurrentKind() const { return m_currentKind; }
    bool InGroup() const { return m_group; }
    DepthMode GetDepthTestMode() const { return m_depthTest; }
    BlendMode GetBlendModeValue() const { return m_blendMode; }

protected:
    // Back ends call this when a matrix changes.
    void InvalidateWorld2Device() { m_world2DeviceValid = false; }
    void StartShapePrimitive(unsigned kind);
    void ClearCurrentArrays();
    void RestoreState(const GraphicState& state);

    DepthMode m_depthTest = DepthLessOrEqual;
    BlendMode m_blendMode = BlendNormal;
    VS_CanvasObj* m_recording = nullptr;

    VS_ArrayType<VS_Vector> m_vertices;
    VS_ArrayType<VS_RGBA> m_colours;
    VS_ArrayType<VS_TextureCoord> m_texCoords;
    VS_ArrayType<unsigned long> m_indices;
    VS_ArrayType<VS_CanvasTexturePtr> m_textures;

    unsigned m_vertexStart = 0;
    unsigned m_colourStart = 0;
    unsigned m_texCoordStart = 0;
    unsigned m_indexStart = 0;
    unsigned m_textureStart = 1;

    bool m_group = false;
    unsigned m_groupBase = 0;
    VS_RGBA m_currentColour{0, 0, 0, 255};
    bool m_swap = false;
    unsigned m_currentKind = 0;
    std::vector<GraphicState> m_stateStack;
    std::vector<unsigned> m_flatObjects;
    VS_Matrix m_world2Device = VS_Matrix::CreateIdentity();
    bool m_world2DeviceValid = false;
};

class VS_Canvas : public VS_CanvasObjBuilder {
public:
    enum LogicOp {
        LogicClear = 0,
        LogicCopy = 1, // logic operations off
        LogicNoOp = 2,
        LogicSet = 3,
        LogicCopyInverted = 4,
        LogicInvert = 5,
        LogicAndReverse = 6,
        LogicOrReverse = 7,
        LogicAnd = 8,
        LogicOr = 9,
        LogicNand = 10,
        LogicNor = 11,
        LogicXor = 12,
        LogicEquivalent = 13,
        LogicAndInverted = 14,
        LogicOrInverted = 15,
    };
    // One per stencil nesting level; level i owns bit 1 << i.
    enum tStencilMode {
        StencilNone = 0,
        StencilDrawAndMark = 1, // flatten: each pixel drawn once, then marked
        StencilMaskOnly = 2,    // a clipping mask being drawn, no colour
        StencilTest = 3,        // a finished mask: drawing kept where set
    };

    // swap: every colour added is stored with red and blue exchanged.
    explicit VS_Canvas(bool swap = false);
    ~VS_Canvas() override;

    // Builder operations.
    void SetDepthMode(bool, bool) override {}
    // Recording only: appends a reference to the cached object id, drawn at
    // replay time culled against the box.
    void CanvasObjRef(const VS_CanvasObjId& id, const VS_Vector& min, const VS_Vector& max) override;
    // A square of point-size pixels in colours[2i] with a centred square of
    // point size - 2 pixels in colours[2i + 1].
    void Points2Colors(unsigned count, const VS_Vector* points, const VS_RGBA* colours) override;
    bool GetSmoothing() const override { return m_smoothing; }
    bool GetTransparency() const override { return m_transparency; }
    // Kept in the canvas's fields (so that saved graphic states carry them);
    // back ends that override these call the base.
    void SetSmoothingImpl(bool on) override { m_smoothing = on; }
    void SetTransparencyImpl(bool on) override { m_transparency = on; }
    void SetPointSizeImpl(float size) override { m_pointSize = size; }
    void BeginClippingMaskImpl(bool maskOnly) override;
    void EndClippingMaskImpl() override;
    void ClearClippingMaskImpl() override;
    void BeginColorRefImpl(VS_ColorTransform* transform, unsigned passMask, const VS_CanvasObjId& id,
                           const VS_RGBA* colour, const VS_Vector& min, const VS_Vector& max,
                           const VS_Matrix& matrix) override;
    void EndColorRefImpl(VS_ColorTransform* transform, unsigned passMask, CGraphicOps& ops) override;

    // ---- The surface ----
    // Binds an on-screen canvas to a window.
    virtual bool Create(const PL_Window& window);
    virtual void SetWindowPos(int x, int y, unsigned w, unsigned h);
    // x, y, width, height; unchanged in the base.
    virtual void GetWindowPos(int& x, int& y, unsigned& w, unsigned& h) const;
    // An off-screen canvas of a pixel size and bit depth.
    virtual bool Create(unsigned width, unsigned height, unsigned depth);
    // Starts a frame; returns whether drawing may proceed.
    virtual bool BeginDraw(bool backBuffer, bool clear, bool copyFront);
    virtual void EndDraw(bool swap);
    virtual void SetBackground(const VS_RGBA& colour);
    virtual VS_RGBA GetBackground() { return VS_RGBA(0, 0, 0, 255); }
    // Off: each primitive takes one colour.
    virtual void SetSmoothShading(bool on);
    // Normalised-device depth of the model-space origin.
    virtual double GetZProjected() = 0;
    virtual void SetSmoothing(bool on) { VS_CanvasObjBuilder::SetSmoothing(on); }
    virtual VS_RGBA GetPixel(unsigned x, unsigned y);
    virtual void ClearDepthBuffer();
    // Whether the back buffer still holds the frame on screen.
    virtual bool IsBackEqFront() { return false; }
    // A stencil level: StencilMaskOnly when maskOnly, else StencilDrawAndMark;
    // with a shader, its stencil region for min..max is the area marked.
    virtual void BeginStencil(bool maskOnly, VS_Shader* shader, const VS_Vector& min, const VS_Vector& max);
    // The top level becomes StencilTest.
    virtual void EndStencil();
    // Pops the top level.
    virtual void ClearStencil();
    // Sets the context's flatten flag and opens a draw-and-mark level.
    virtual void BeginFlatten(CGraphicOps& ops, bool option);
    virtual void EndFlatten(CGraphicOps& ops, bool option, const VS_RGBA& colour);
    virtual void CopyOverlay();
    virtual bool RestoreOverlay() { return false; }
    virtual void SetLogicOp(LogicOp op);

    // Width and height as GetWindowPos reports them.
    void GetDimension(unsigned& w, unsigned& h) const;
    unsigned GetStencilWriteMask() const;
    unsigned GetStencilFunctionMask() const;
    unsigned GetStencilFunctionValue() const;

    float GetPointSize() const { return m_pointSize; }
    unsigned GetDrawCounter() const { return m_drawCounter; }
    bool IsOverlaySaved() const { return m_overlaySaved; }
    // Made on a window (or a host that presents frames like one).
    bool IsWindowCanvas() const { return m_windowCanvas; }
    bool IsOverlayEnabled() const { return m_overlayEnabled; }
    void SetOverlayEnabled(bool on) { m_overlayEnabled = on; }
    const PL_Window& GetWindow() const { return m_window; }
    const std::deque<tStencilMode>& GetStencilModes() const { return m_stencilModes; }
    int GetStencilDepth() const { return m_stencilDepth; }
    tStencilMode GetStencilMode() const { return m_stencilMode; }
    const VS_CanvasObjId& GetColorRefId() const { return m_colorRefId; }
    const VS_RGBA& GetColorRefColour() const { return m_colorRefColour; }

    // What a back end prepares from a display list's records (device paths,
    // stroke outlines) to reuse on the next replay. The list owns it and drops
    // it whenever its records or arrays change.
    struct ReplayMemo {
        virtual ~ReplayMemo() = default;
    };
    // Set by a list around its replay: the slot of its memo (null outside a
    // replay) and the byte position of the record being replayed.
    struct ReplayPoint {
        std::unique_ptr<ReplayMemo>* memo = nullptr;
        unsigned record = 0;
    };
    ReplayPoint& Replay() { return m_replay; }

protected:
    ReplayPoint m_replay;
    PL_Window m_window;
    float m_pointSize = 1.0f;
    unsigned m_drawCounter = 0;
    bool m_smoothing = false;
    bool m_transparency = true;
    bool m_overlaySaved = false;
    bool m_windowCanvas = false;
    int m_stencilDepth = 0;
    tStencilMode m_stencilMode = StencilNone;
    std::deque<tStencilMode> m_stencilModes;
    bool m_overlayEnabled = false;
    VS_CanvasObjId m_colorRefId;
    VS_RGBA m_colorRefColour{0, 0, 0, 255};
    VS_Vector m_colorRefMin{0, 0, 0};
    VS_Vector m_colorRefMax{0, 0, 0};
    VS_Matrix m_colorRefMatrix = VS_Matrix::CreateIdentity();
};
