#pragma once
// The path-drawing back end (renderer preference 13), on the toolkit's
// raster painter. It draws into the window of a view while that view paints
// (inside a SetCurrentCGContext scope) or into an off-screen premultiplied
// RGBA image of its own (the picking canvas of this back end).
//
// Renderers send contours as paths (SupportHighLevelContour): Path/SubPath
// primitives build the current path, which the path operations fill, stroke
// or clip to, with the nonzero winding rule. Triangles, strips, fans and lines
// are still drawn, as filled or stroked paths in the current colour.
// Clipping masks and flattening use clip paths instead of a stencil: a mask is
// the union of the paths filled while it is built, nested masks intersect,
// and a flattened group is filled once as the union of its paths.
//
// Device space has its origin at the bottom-left corner, y up; row 0 of the
// image memory is the top row.
//
// On an image (its own or a window's kept frame) the canvas signs each
// cleared frame: every shape it paints (device path, colour or pen, the
// painter's transform, hints and mode), every change of clip, and a display
// list drawn at the top level by its content and the state it starts from
// (under a colour transform that does not depend on the object drawn, also by
// the colours the transform makes of the list's).
// After a large top-level list it keeps a copy of the cleared area; the same
// list over a frame of the same signature puts that copy back and is replayed
// for its state only. A gradient or texture painted outside such a list
// leaves the frame unsigned (no copy kept or used) until the next clear.
//
// A cleared frame of a window's paint on its kept image is logged instead of
// painted straight away (the frame log): its painter calls, each with a hash
// and the device pixels it may touch. At the end the log is matched against
// the last frame's (the longest run of equal calls in the same order); only
// the box around the calls that differ is painted again, on a scratch image
// of the same size (so every shape rasterises as in a full paint) from which
// that box is copied, the kept image's other pixels being those of the last
// frame. Kept copies are neither used nor made while the frame is logged.

#include "canvas/VS_Canvas.h"
#include "canvas/VS_Framework.h"
#include "canvas/VS_ListReplayHooks.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <memory>
#include <vector>

class QBrush;
class QPen;
class QPainter;
class QWidget;

class VS_CanvasCG : public VS_Canvas, public VS_ListReplayHooks {
public:
    // A window canvas: no surface until Create(PL_Window) and a frame.
    VS_CanvasCG();
    // An off-screen canvas of that size; the device matrix stays identity
    // until Create(width, height, depth).
    VS_CanvasCG(unsigned width, unsigned height, bool antiAlias);
    ~VS_CanvasCG() override;

    bool SupportHighLevelContour() const override { return true; }
    void SetArrays(VS_Vector* vertices, VS_RGBA* colours) override;
    void SetArray(VS_Vector* vertices, unsigned long count, VS_RGBA colour) override;
    void SetColor(VS_RGBA colour) override;
    void ClearArrays() override;
    void RenderVertices(unsigned kind, unsigned count, unsigned first, const VS_TextureCoord* texCoords,
                        const VS_CanvasTextureObj* texture) override;
    void RenderIndexVertices(unsigned kind, unsigned count, const unsigned long* indices) override;
    void Points(unsigned, unsigned, const VS_Vector*, const VS_RGBA*) override {}
    void SetProjectionMatrixImpl(const VS_Matrix& m) override;
    void SetModelMatrixImpl(const VS_Matrix& m) override;
    void SetTransparencyImpl(bool on) override { VS_Canvas::SetTransparencyImpl(on); }
    void SetLineWidthImpl(float width) override { m_lineWidth = width; }
    void SetPointSizeImpl(float size) override { VS_Canvas::SetPointSizeImpl(size); }
    void GetProjectionMatrix(VS_Matrix& m) const override { m = m_projection; }
    void GetModelMatrix(VS_Matrix& m) const override { m = m_model; }
    bool IsDepthModeEnabled() const override { return false; }
    bool IsDepthClippingEnabled() const override { return false; }
    void BeginColorRefImpl(VS_ColorTransform* transform, unsigned passMask, const VS_CanvasObjId& id,
                           const VS_RGBA* colour, const VS_Vector& min, const VS_Vector& max,
                           const VS_Matrix& matrix) override;
    void EndColorRefImpl(VS_ColorTransform* transform, unsigned passMask, CGraphicOps& ops) override;
    void FillPathImpl() override;
    void StrokePathImpl() override;
    void SetClippingPathImpl() override;
    void ClearClippingPathImpl() override;
    void FillAndStrokePathImpl() override;
    void SetFillColorImpl(const VS_RGBA& colour) override { m_fillColour = colour; }
    void SetStrokeColorImpl(const VS_RGBA& colour) override { m_strokeColour = colour; }
    void AddEllipseImpl(const VS_Vector& a, const VS_Vector& b) override;

    bool Create(const PL_Window& window) override;
    void SetWindowPos(int x, int y, unsigned w, unsigned h) override;
    void GetWindowPos(int& x, int& y, unsigned& w, unsigned& h) const override;
    bool Create(unsigned width, unsigned height, unsigned depth) override;
    bool BeginDraw(bool backBuffer, bool clear, bool copyFront) override;
    void EndDraw(bool swap) override;
    void SetBackground(const VS_RGBA& colour) override { m_background = colour; }
    VS_RGBA GetBackground() override { return m_background; }
    double GetZProjected() override;
    // The premultiplied bytes red, green, blue, alpha; opaque black outside.
    VS_RGBA GetPixel(unsigned x, unsigned y) override;
    void ClearDepthBuffer() override {}
    void BeginStencil(bool maskOnly, VS_Shader* shader, const VS_Vector& min, const VS_Vector& max) override;
    void EndStencil() override;
    void ClearStencil() override;
    void BeginFlatten(CGraphicOps& ops, bool flatten) override;
    void EndFlatten(CGraphicOps& ops, bool flatten, const VS_RGBA& colour) override;

    void UpdateFinalMatrix();
    // Paints brush (in the shader's unit space) over the whole clip, the unit
    // space placed by the final matrix.
    void DrawGradient(const QBrush& brush);
    // One copy of image over the unit square of the current model space, its
    // top row along y = 1.
    void DrawTextureImage(const QImage& image);

    void Triangles(unsigned count, const VS_Vector* v);
    void TriangleDuv(unsigned count, const VS_Vector* v);
    void TriangleStrip(unsigned count, const VS_Vector* v);
    void Lines(unsigned count, const VS_Vector* v);
    void PolyLine(unsigned count, const VS_Vector* v);
    void IndexedTriangleSet(unsigned count, const unsigned long* indices);
    void IndexedTriangleDuv(unsigned count, const unsigned long* indices);
    void IndexedTriangleStrip(unsigned count, const unsigned long* indices);
    void IndexedLineSet(unsigned count, const unsigned long* indices);
    void IndexedPolyLineSet(unsigned count, const unsigned long* indices);

    // The off-screen image (null image for a window canvas).
    const QImage& GetImage() const { return m_image; }
    const VS_Matrix& GetFinalMatrix() const { return m_final; }
    bool HasCurrentPath() const { return m_path != nullptr; }
    size_t StencilPathCount() const { return m_stencilPaths.size(); }
    bool IsFlattening() const { return m_flattenPath != nullptr; }

    // The painter of the window being painted, set by SetCurrentCGContext.
    static QPainter* s_context;

    // A path prepared from a display list's records (in the list's memo).
    struct Prepared;
    // During a display-list replay the contours of a path wait here until the
    // path is used; a path made only of them is prepared once per record and
    // transform and kept in the list's memo.
    struct Pending {
        const VS_Vector* vertices;
        unsigned count;
    };
    // How many paths replays have built so far (not taken from a memo or
    // from the lists an edit just dropped).
    static uint64_t PathsPrepared();

    bool BeginTopReplay(const VS_CanvasObj& list, const VS_ColorTransform* transform, bool cull,
                        const VS_Vector& viewMin, const VS_Vector& viewMax, unsigned char passMask) override;
    void EndTopReplay() override;
    // The kept frame: on or off, the least vertex count of a list kept after,
    // how many lists were put back from a copy and how many copies were made.
    static void SetFrameMemo(bool on) { s_frameMemo = on; }
    // The copies kept now.
    size_t FrameCopies() const { return m_frameCopies.size(); }
    static void SetFrameMemoThreshold(size_t vertices) { s_frameMemoThreshold = vertices; }
    static size_t FrameMemoThreshold() { return s_frameMemoThreshold; }
    static unsigned long long FrameMemoHits() { return s_frameMemoHits; }
    static unsigned long long FrameMemoCopies() { return s_frameMemoCopies; }
    // The frame log: on or off; how many window frames were painted only in
    // part and how many were logged in full; the device rectangle the last
    // logged frame painted (empty when nothing differed).
    static void SetFrameLog(bool on) { s_frameLog = on; }
    static bool FrameLog() { return s_frameLog; }
    static unsigned long long FrameLogPartial() { return s_frameLogPartial; }
    static unsigned long long FrameLogFull() { return s_frameLogFull; }
    QRect LastFrameDamage() const { return m_lastDamage; }

    // A path's hash and bounds (in the painter's coordinates), worked out
    // once for a path kept from frame to frame.
    struct PathStamp {
        bool valid = false;
        uint64_t hash = 0;
        QRectF bounds;
    };

private:
    QPainter* Context() const { return m_context; }
    QColor ToColour(const VS_RGBA& c, bool ownAlpha = false) const;
    QPointF Device(const VS_Vector& v) const;
    void FillShape(const QPainterPath& path);
    void StrokeShape(const QPainterPath& path, PathStamp* stamp = nullptr);
    void DrawPolygon(const std::vector<QPointF>& points);
    void DrawStripOutline(const std::vector<QPointF>& points);
    std::vector<QPointF> Gather(unsigned count, const VS_Vector* v) const;
    std::vector<QPointF> GatherIndexed(unsigned count, const unsigned long* indices) const;
    // The clip box of the context in device units.
    QRectF DeviceBounds() const;

    // Builds the waiting contours into the current path.
    void Materialise();
    // The prepared path of the waiting contours (taking them), or null when
    // they are not reusable (then they are in the current path).
    Prepared* TakePrepared();
    void StrokePrepared(Prepared& prepared);
    // Strokes the segments (or the polyline) of v from what the list's memo
    // keeps; false outside a replay.
    bool StrokePreparedLines(unsigned count, const VS_Vector* v, bool polyline);

    QWidget* m_widget = nullptr;
    QPainter* m_context = nullptr;
    QImage m_image;
    std::unique_ptr<QPainter> m_ownPainter;
    // Open on a window's kept frame while drawing between its paints.
    std::unique_ptr<QPainter> m_keptPainter;
    std::unique_ptr<QPainterPath> m_path;
    std::unique_ptr<QPainterPath> m_flattenPath;
    const VS_Vector* m_vertices = nullptr;
    VS_RGBA m_background{0, 0, 0, 0};
    VS_RGBA m_strokeColour{0, 0, 0, 0};
    VS_RGBA m_fillColour{0, 0, 0, 0};
    float m_lineWidth = 1.0f;
    std::vector<QPainterPath> m_stencilPaths;
    std::vector<Pending> m_pending;
    uint64_t m_pendingKey = 0;
    VS_Matrix m_pendingFinal = VS_Matrix::CreateIdentity();
    std::unique_ptr<ReplayMemo>* m_pendingMemo = nullptr;
    bool m_pendingOnly = false; // the current path is the waiting contours alone
    int m_x = 0;
    int m_y = 0;
    unsigned m_width = 0;
    unsigned m_height = 0;
    VS_Matrix m_projection = VS_Matrix::CreateIdentity();
    VS_Matrix m_model = VS_Matrix::CreateIdentity();
    VS_Matrix m_final = VS_Matrix::CreateIdentity();
    VS_Matrix m_device = VS_Matrix::CreateIdentity();
    bool m_finalValid = false;
    bool m_drawing = false;
    bool m_antiAlias = true;
    double m_projectedDepth;

    // What a draw between paints covered on the kept frame, in its device
    // pixels: the widget shows only that much again.
    void NoteDrawn(const QRectF& rect, double pad = 0.0);
    void NoteDrawn(const QPainterPath& path, double pad = 0.0)
    {
        if (m_keptPainter && path.elementCount() > 0)
            NoteDrawn(path.controlPointRect(), pad);
    }
    QRect m_keptDrawn;

    // The painter calls, signed; during a replay for state only the shapes
    // are not painted.
    void Fill(const QPainterPath& path, const QColor& colour, PathStamp* stamp = nullptr);
    void Stroke(const QPainterPath& path, const QPen& pen, PathStamp* stamp = nullptr);
    void SaveState();
    void RestoreState();
    void Clip(const QPainterPath& path);
    // During a replay for state only: uses up the current path of a shape
    // that changes nothing else; false when the shape must be followed.
    bool SkipShape();
    void Sign(uint64_t tag);
    void SignPath(const QPainterPath& path);
    void SignPainter();
    void StartSignature(const QRectF& cleared);
    // The image the painter paints on, or null.
    QImage* TargetImage() const;
    // Puts the copy found for a list back before anything reads or paints
    // the pixels: of lists taken one after the other only the last is put.
    bool PutBack(size_t copy);
    void FlushPutBack();
    void KeepCopy();

    uint64_t m_sig = 0;
    bool m_sigValid = false;
    bool m_sigSuspended = false;
    bool m_stateOnly = false;
    bool m_topReplay = false;
    bool m_topHit = false;
    bool m_topKeep = false;
    uint64_t m_topBefore = 0;
    uint64_t m_topList = 0;
    // The cleared area in the target image's pixels.
    QRect m_clearedPixels;
    // A copy of the cleared area after a list drawn over a frame of the
    // signature before. One per large list of the last frames (a changed
    // layer then finds the copies of the layers under it), the least
    // recently used going first.
    struct FrameCopy {
        uint64_t before = 0;
        uint64_t list = 0;
        const QImage* target = nullptr;
        QRect rect;
        QImage pixels;
        uint64_t used = 0;
    };
    std::vector<FrameCopy> m_frameCopies;
    uint64_t m_copyClock = 0;
    QImage m_putBackPixels;
    QRect m_putBackRect;
    static constexpr size_t kMaxFrameCopies = 6;

    // ---- the frame log ----
    struct LoggedCall {
        enum Kind : uint8_t { Clear, FillPath, StrokePath, Save, Restore, ClipPath, ClipRect };
        Kind kind;
        QPainterPath path;
        QColor colour;
        int pen = -1; // in m_logPens
        QRectF rect;
        uint64_t hash = 0;
        QRect bounds; // device pixels a shape may touch
    };
    struct CallStamp {
        uint64_t hash;
        QRect bounds;
    };
    // Starts logging the frame about to be cleared when the painter is as a
    // window's paint opens it; false when it paints straight away.
    bool StartLog();
    void LogShape(LoggedCall::Kind kind, const QPainterPath& path, const QColor& colour, const QPen* pen,
                  PathStamp* stamp);
    void LogState(LoggedCall call);
    // Paints what was logged so far on the painter and stops logging (a call
    // the log does not keep follows).
    void AbortLog();
    void FinishLog();
    // Puts the painter back in the state logging started from.
    void UnwindPainter();
    void PaintLogged(QPainter& painter, const QRect& damage, bool shapes);
    void ForgetLastFrame();
    bool m_logging = false;
    int m_logDepth = 0;
    std::vector<LoggedCall> m_log;
    std::vector<QPen> m_logPens;
    std::vector<uint64_t> m_clipStack;
    uint64_t m_clipHash = 0;
    QTransform m_logTransform;
    QTransform m_logDevice;
    QPainter::RenderHints m_logHints;
    std::vector<CallStamp> m_lastFrame;
    const QImage* m_lastTarget = nullptr;
    qint64 m_lastKey = 0;
    QRect m_pendingDamage;
    QRect m_lastDamage;
    QImage m_scratch;
    // The kept image's key before the kept painter opened on it.
    qint64 m_keptKeyBefore = 0;
    static bool s_frameLog;
    static unsigned long long s_frameLogPartial;
    static unsigned long long s_frameLogFull;
    static bool s_frameMemo;
    static size_t s_frameMemoThreshold;
    static unsigned long long s_frameMemoHits;
    static unsigned long long s_frameMemoCopies;
};

// Put by the views around their painting: opens the painter of the widget's
// window while the renderer preference is 13 and closes it when the
// outermost guard goes.
class SetCurrentCGContext {
public:
    explicit SetCurrentCGContext(const QWidget* widget);
    ~SetCurrentCGContext();
    SetCurrentCGContext(const SetCurrentCGContext&) = delete;
    SetCurrentCGContext& operator=(const SetCurrentCGContext&) = delete;

    static int Count() { return s_success; }
    // The image the outermost guard opened its painter on (null for another
    // device) and its cache key just before and just after: the frame log
    // tells from them that nothing else painted on it since its last frame.
    static const QImage* Image() { return s_image; }
    static qint64 KeyBefore() { return s_keyBefore; }
    static qint64 KeyAfter() { return s_keyAfter; }

private:
    static int s_success;
    static const QWidget* s_widget;
    static const QImage* s_image;
    static qint64 s_keyBefore;
    static qint64 s_keyAfter;
};

class VS_FrameworkCG : public VS_Framework {
public:
    static VS_FrameworkCG* GetInstance();

    VS_Canvas* CreateCanvas() override;
    VS_Canvas* CreateBitmapCanvas() override { return nullptr; }
    VS_Canvas* CreatePickingCanvas(long width, long height) override;
    void DestroyCanvas(VS_Canvas* canvas) override { delete canvas; }
    VS_Shader* CreateGradientShader(CM_Color* colour) override;
    VS_Shader* CreateTextureShader(BM_VZTBitmap* bitmap) override;
    unsigned MaximumTileSize() override { return 2147483647u; }
};
