#pragma once
// The OpenGL back end: the canvas interface on fixed-function OpenGL from
// client-side arrays, on a compatibility-profile context. The canvas keeps
// the model and projection matrices and loads them into the matrix stacks,
// builds clipping masks and flattening in the stencil buffer (level i owns
// bit 1 << i; a fragment passes where every finished mask's bit is set and
// the writable bits are clear, and inverts those bits, so each pixel of a
// level is drawn once), keeps the finished frame so overlays can be redrawn
// over it without the scene, and draws bitmaps as textured quads whose sides
// are powers of two (VS_BitmapRenderGL.h).
//
// The canvas draws through a VS_GLHost (VS_GLHost.h): "back buffer" is the
// host's back framebuffer, "front buffer" its kept copy of the shown frame.
// Paths and ellipses are not drawn: renderers tessellate contours for it.

#include "canvas/VS_BackFrameKeeper.h"
#include "canvas/VS_Canvas.h"
#include "canvas/VS_Framework.h"
#include "canvas/VS_ListReplayHooks.h"

#include <QPointer>

#include <cstdint>

#include <cfloat>

#include <memory>
#include <vector>

class QOpenGLContext;
class QOpenGLFramebufferObject;
class VS_GLHost;

// What RenderOneTile emitted, when a trace is installed: the texture's size
// and texels (RGBA rows from the texture's first row) and the quad.
struct VS_TileTrace {
    int textureWidth = 0;
    int textureHeight = 0;
    std::vector<unsigned char> texels;
    float s0 = 0, t0 = 0, s1 = 0, t1 = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class VS_CanvasGL : public VS_Canvas {
public:
    VS_CanvasGL();
    ~VS_CanvasGL() override;

    // Makes this canvas's context current (with its back framebuffer bound).
    virtual bool Current() = 0;

    void SetDepthMode(bool depthEnabled, bool depthClipping) override;
    void AddBitmapImpl(const BM_Bitmap& bitmap) override;
    void SetArrays(VS_Vector* vertices, VS_RGBA* colours) override;
    void SetArray(VS_Vector* vertices, unsigned long count, VS_RGBA colour) override;
    void SetColor(VS_RGBA colour) override;
    void ClearArrays() override;
    void RenderVertices(unsigned kind, unsigned count, unsigned first, const VS_TextureCoord* texCoords,
                        const VS_CanvasTextureObj* texture) override;
    void RenderIndexVertices(unsigned kind, unsigned count, const unsigned long* indices) override;
    void Points(unsigned count, unsigned colourCount, const VS_Vector* points, const VS_RGBA* colours) override;
    void SetProjectionMatrixImpl(const VS_Matrix& m) override;
    void SetModelMatrixImpl(const VS_Matrix& m) override;
    void SetDepthTestImpl(DepthMode mode) override;
    void SetBlendModeImpl(BlendMode mode) override;
    void SetSmoothingImpl(bool on) override;
    void SetTransparencyImpl(bool on) override;
    void SetDepthImpl(bool) override {}
    void SetLineWidthImpl(float width) override;
    void SetPointSizeImpl(float size) override;
    void GetProjectionMatrix(VS_Matrix& m) const override { m = m_projection; }
    void GetModelMatrix(VS_Matrix& m) const override { m = m_model; }
    bool IsDepthModeEnabled() const override { return m_depthEnabled; }
    bool IsDepthClippingEnabled() const override { return m_depthClipping; }
    DepthMode GetDepthTest() override;
    void BeginClippingMaskImpl(bool maskOnly) override;
    void EndClippingMaskImpl() override;
    void ClearClippingMaskImpl() override;

    void SetWindowPos(int x, int y, unsigned w, unsigned h) override;
    void GetWindowPos(int& x, int& y, unsigned& w, unsigned& h) const override;
    bool BeginDraw(bool backBuffer, bool clear, bool copyFront) override;
    void EndDraw(bool swap) override;
    void SetBackground(const VS_RGBA& colour) override { m_background = colour; }
    VS_RGBA GetBackground() override { return m_background; }
    void SetSmoothShading(bool on) override;
    double GetZProjected() override;
    VS_RGBA GetPixel(unsigned x, unsigned y) override;
    void ClearDepthBuffer() override;
    void BeginStencil(bool maskOnly, VS_Shader* shader, const VS_Vector& min, const VS_Vector& max) override;
    void EndStencil() override;
    void ClearStencil() override;
    void CopyOverlay() override;
    bool RestoreOverlay() override;
    void SetLogicOp(LogicOp op) override;

    void Initialize();
    void CheckForOpenGLBugs();
    void LoadMatrix(const VS_Matrix& m);
    void SetGLBooleanFlag(unsigned long capability, bool on);
    // Pixel transfer with the back framebuffer (or the read buffer chosen).
    void GetBuffer(int x, int y, unsigned w, unsigned h, bool alpha, void* data);
    // Always lands at the lower-left corner: x and y are not used.
    void PutBuffer(int x, int y, unsigned w, unsigned h, bool alpha, const void* data);
    void CopyFrontToBackBuffer();
    bool BeginTexture();
    // The texture under construction, owned by the caller.
    VS_CanvasTextureObj* EndTexture();
    // One textured quad through the builder front: s, t texture coordinates,
    // x, y fractions of the whole bitmap (y downwards).
    void RenderOneTile(const VS_CanvasTextureObj* texture, float s0, float t0, float s1, float t1, float x0,
                       float y0, float x1, float y1);

    bool IsDrawing() const { return m_drawing; }
    // During a display list's replay, consecutive shapes of one kind and one
    // colour from the same bound vertices go to the driver as one call
    // (equal, by the definition of the multi-draw calls, to drawing them one
    // by one); any other operation sends what is pending first. On by
    // default; off draws every shape at once (for comparisons).
    static void SetBatching(bool on) { s_batching = on; }
    static bool IsBatching() { return s_batching; }
    // Driver draw calls made for shapes, and shapes drawn, since the process
    // started (for tests and benchmarks).
    static unsigned long long DrawCalls() { return s_drawCalls; }
    static unsigned long long ShapesDrawn() { return s_shapesDrawn; }

    // The frame drawn since a clearing BeginDraw is followed by a signature
    // of every operation received (values, vertex data, and, for a display
    // list drawn at the top level, the list's content) and of the state left
    // by earlier frames that operations rely on. Operations whose result does
    // not follow from what they receive (pixels put back, textures drawn
    // outside lists) leave the frame without one until the next clearing
    // BeginDraw.
    bool HasFrameSignature() const { return m_sigValid; }
    unsigned long long FrameSignature() const { return m_sig; }
    bool HasOverlay() const { return m_overlay != nullptr; }
    // The GL names the blend, depth and logic tables give (for tests).
    static unsigned DepthFunction(unsigned mode);
    static unsigned LogicFunction(unsigned op);

    static VS_Canvas* CreateCanvas();
    static VS_Canvas* CreateBitmapCanvas() { return nullptr; }

    // Null (the default): nothing is traced.
    static std::vector<VS_TileTrace>* s_tileTrace;
    static VS_CanvasGL* m_pCurrentCanvas;
    static bool s_openGLBugsChecked;
    static bool s_alternateDisableBackBuffer;

protected:
    // The framebuffer names standing for the back and front buffers.
    virtual unsigned BackFramebuffer() const = 0;
    virtual unsigned FrontFramebuffer() const = 0;
    // Selects the framebuffer drawn into / read from.
    void SelectDrawBuffer(bool back);
    void SelectReadBuffer(bool back);
    void ColourOff();
    void ColourOn();
    void ApplyStencilState();
    void MakeCurrentForPixels();
    // Sends the shapes held back for one call.
    void FlushPending();
    // The frame signature (VS_CanvasGLFrameMemo.cpp): values mixed in,
    // vertex ranges of a draw mixed in, the signature dropped.
    void Note(unsigned tag, const void* data = nullptr, size_t bytes = 0);
    template <class T>
    void NoteValue(unsigned tag, const T& value)
    {
        Note(tag, &value, sizeof value);
    }
    void NoteVertices(unsigned tag, unsigned first, unsigned count);
    void NoteIndexed(unsigned tag, unsigned count, const unsigned long* indices);
    void LoseSignature() { m_sigValid = false; }
    void StartSignature();

    uint64_t m_sig = 0;
    bool m_sigValid = false;
    // Cleared frames signed so far.
    unsigned long long m_signedFrames = 0;
    // Inside a list replay whose content the signature takes as a whole.
    bool m_sigSuspended = false;
    // Drawing operations draw nothing (a list replayed for its state only).
    bool m_stateOnly = false;
    // What earlier frames left in the context that a frame relies on.
    float m_glLineWidth = -1.0f;
    float m_glPointSize = -1.0f;
    int m_glBlend = -1;
    int m_glLogicOp = -1;
    int m_glShade = -1;

    unsigned char* m_overlay = nullptr;
    VS_Matrix m_projection = VS_Matrix::CreateIdentity();
    VS_Matrix m_model = VS_Matrix::CreateIdentity();
    VS_RGBA m_background{0, 0, 0, 0};
    bool m_depthEnabled = false;
    bool m_depthClipping = true;
    bool m_drawing = false;
    int m_x = 0;
    int m_y = 0;
    unsigned m_width = 0;
    unsigned m_height = 0;
    unsigned m_textureUnderConstruction = 0;
    double m_projectedDepth = DBL_MAX;
    const void* m_boundVertices = nullptr;
    const void* m_boundColours = nullptr;

private:
    // Whether shapes may be held back now; what is held back.
    bool MayBatch() const;
    struct Pending {
        unsigned mode = 0;
        bool indexed = false;
        VS_RGBA colour{0, 0, 0, 0};
        const void* vertices = nullptr;
        std::vector<int> firsts;
        std::vector<int> counts;
        std::vector<unsigned> indices;
    };
    Pending m_pending;
    // The colour last given to the driver while a single colour is bound;
    // unknown once something else set it.
    VS_RGBA m_glColour{0, 0, 0, 0};
    bool m_glColourKnown = false;
    bool m_flatShading = false;
    static bool s_batching;
    static unsigned long long s_drawCalls;
    static unsigned long long s_shapesDrawn;
};

// Binds the canvas to a host: the one registered for a view's widget, or one
// given directly (off-screen drawing).
class VS_CanvasGLQt : public VS_CanvasGL, public VS_BackFrameKeeper, public VS_ListReplayHooks {
public:
    VS_CanvasGLQt();
    ~VS_CanvasGLQt() override;

    bool Create(const PL_Window& window) override;
    // The canvas draws through host (not owned).
    bool Create(VS_GLHost* host);
    bool Create(unsigned, unsigned, unsigned) override { return false; }
    bool BeginDraw(bool backBuffer, bool clear, bool copyFront) override;
    void EndDraw(bool swap) override;
    bool IsBackEqFront() override { return m_backEqFront; }
    bool Current() override;
    bool GetDC(PL_DeviceContext& dc) const;
    void ReleaseDC(PL_DeviceContext&) {}

    VS_GLHost* GetHost() const { return m_host; }

    // The back frame kept in a framebuffer of the host's size and samples;
    // the copy is stale once the host's window was invalidated.
    bool KeepBackFrame() override;
    bool RestoreBackFrame() override;
    void DropBackFrame() override;

    // A display list drawn at the top level whose vertices reach a threshold
    // leaves a copy of the frame as it stands after it, with the frame's
    // signature before it and the list's content (under a colour transform
    // that does not depend on the object drawn, also the colours the
    // transform makes of the list's). The same list drawn again over a frame
    // of the same signature puts the copy back and replays only its changes
    // of state (VS_CanvasGLFrameMemo.cpp).
    bool BeginTopReplay(const VS_CanvasObj& list, const VS_ColorTransform* transform, bool cull,
                        const VS_Vector& viewMin, const VS_Vector& viewMax, unsigned char passMask) override;
    void EndTopReplay() override;
    // Off: every list is drawn (for comparisons). The threshold in vertices.
    static void SetFrameMemo(bool on) { s_frameMemo = on; }
    static bool IsFrameMemo() { return s_frameMemo; }
    static void SetFrameMemoThreshold(size_t vertices) { s_frameMemoThreshold = vertices; }
    static size_t FrameMemoThreshold() { return s_frameMemoThreshold; }
    // Replays drawn from a copy, and copies made, on every canvas (tests).
    static unsigned long long FrameMemoHits() { return s_frameMemoHits; }
    static unsigned long long FrameMemoCopies() { return s_frameMemoCopies; }

protected:
    unsigned BackFramebuffer() const override;
    unsigned FrontFramebuffer() const override;

private:
    bool BlitBack(bool keep);
    // Copies the back frame into fbo (made to fit) or fbo into the back frame.
    bool BlitFrame(std::unique_ptr<QOpenGLFramebufferObject>& fbo, bool keep);
    // The same through image copies where the driver has them (single
    // samples), else BlitFrame.
    bool CopyFrame(std::unique_ptr<QOpenGLFramebufferObject>& fbo, bool keep);

    VS_GLHost* m_host = nullptr;
    bool m_backEqFront = false;
    bool m_drewToFront = false;
    std::unique_ptr<QOpenGLFramebufferObject> m_keptBack;
    bool m_keptBackValid = false;
    unsigned long m_keptInvalidations = 0;

    struct FrameCopy {
        std::unique_ptr<QOpenGLFramebufferObject> fbo;
        bool valid = false;
        uint64_t before = 0;
        uint64_t list = 0;
        unsigned framebuffer = 0;
        // Framebuffer objects are not shared between contexts: the copy
        // serves only the context it was made in.
        const QOpenGLContext* context = nullptr;
        // The cleared frame that last made or used it.
        unsigned long long frame = 0;
    };
    // Up to kFrameCopies, one per large list (the onion skin's drawings, the
    // light table's elements and the current drawing each have one).
    static constexpr size_t kFrameCopies = 4;
    std::vector<FrameCopy> m_frameCopies;
    // The top-level replay under way.
    bool m_topReplay = false;
    bool m_topHit = false;
    uint64_t m_topBefore = 0;
    uint64_t m_topList = 0;
    static bool s_frameMemo;
    static size_t s_frameMemoThreshold;
    static unsigned long long s_frameMemoHits;
    static unsigned long long s_frameMemoCopies;
};

// One texture, shared by the display lists and pending arrays that use it;
// deleted with a context of its share group current.
class VS_CanvasTextureObjGL : public VS_CanvasTextureObj {
public:
    explicit VS_CanvasTextureObjGL(unsigned name);
    ~VS_CanvasTextureObjGL() override;
    void MakeCurrent() const override;
    unsigned size() const override;
    unsigned Name() const { return m_name; }

private:
    unsigned m_name;
    QPointer<QOpenGLContext> m_context;
    mutable unsigned m_size = 0;
    mutable bool m_sized = false;
};

class VS_FrameworkGL : public VS_Framework {
public:
    static VS_FrameworkGL* GetInstance();
    bool MapGLFunctions() { return true; }

    VS_Canvas* CreateCanvas() override { return VS_CanvasGL::CreateCanvas(); }
    VS_Canvas* CreateBitmapCanvas() override { return nullptr; }
    void DestroyCanvas(VS_Canvas* canvas) override { delete canvas; }
    // 256 under the conservative texture preference, else half the largest
    // texture the driver takes.
    unsigned MaximumTileSize() override;
};

// The best power-of-two side for n (Max clamps when asked); Max is the
// current framework's maximum tile size.
unsigned Sg_GetOpenGLMaxTextureSize();
unsigned Sg_GetBestPower2Size(unsigned n, bool clamp);
