// The frame signature of the OpenGL canvas and the copy of the frame kept
// after a large display list, put back in place of drawing the list again
// over the same frame.
//
// The signature is a hash of every operation a cleared frame received, in
// order, with its values and the vertex data it drew; a display list drawn
// at the top level enters it as a whole: its content (records, vertices and
// indices, which the list's replay memo stands for: the list drops it on
// every change), its colours and the values recolouring writes into its
// records, and the replay's arguments. Two frames of one signature hold the
// same pixels, so after a list of the same content drawn over a frame of the
// same signature the frame is the one copied after it last time.

#include "canvas/opengl/VS_CanvasGL.h"

#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_FrameSignature.h"
#include "canvas/opengl/VS_GLHost.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <GL/gl.h>

bool VS_CanvasGLQt::s_frameMemo = true;
size_t VS_CanvasGLQt::s_frameMemoThreshold = 20000;
unsigned long long VS_CanvasGLQt::s_frameMemoHits = 0;
unsigned long long VS_CanvasGLQt::s_frameMemoCopies = 0;

namespace {

using VS_FrameSig::MixBytes;
using VS_FrameSig::MixWord;

// Set in a list's replay memo slot by this back end: a number of its own for
// each content the list has had (the list drops the memo when it changes).
struct ListContent : VS_Canvas::ReplayMemo {
    uint64_t serial = VS_FrameSig::NewContentSerial();
};

} // namespace

// ---------------------------------------------------------------- the signature

void VS_CanvasGL::Note(unsigned tag, const void* data, size_t bytes)
{
    if (!m_sigValid || m_sigSuspended)
        return;
    m_sig = MixWord(m_sig, tag);
    if (data && bytes)
        m_sig = MixBytes(m_sig, data, bytes);
}

void VS_CanvasGL::NoteVertices(unsigned tag, unsigned first, unsigned count)
{
    if (!m_sigValid || m_sigSuspended)
        return;
    m_sig = MixWord(m_sig, (uint64_t(tag) << 32) | count);
    if (m_boundVertices && count)
        m_sig = MixBytes(m_sig, static_cast<const VS_Vector*>(m_boundVertices) + first, count * sizeof(VS_Vector));
    if (m_boundColours && count)
        m_sig = MixBytes(m_sig, static_cast<const VS_RGBA*>(m_boundColours) + first, count * sizeof(VS_RGBA));
}

void VS_CanvasGL::NoteIndexed(unsigned tag, unsigned count, const unsigned long* indices)
{
    if (!m_sigValid || m_sigSuspended)
        return;
    m_sig = MixWord(m_sig, (uint64_t(tag) << 32) | count);
    if (!indices)
        return;
    const auto* vertices = static_cast<const VS_Vector*>(m_boundVertices);
    const auto* colours = static_cast<const VS_RGBA*>(m_boundColours);
    for (unsigned i = 0; i < count; ++i) {
        m_sig = MixWord(m_sig, indices[i]);
        if (vertices)
            m_sig = MixBytes(m_sig, vertices + indices[i], sizeof(VS_Vector));
        if (colours)
            m_sig = MixBytes(m_sig, colours + indices[i], sizeof(VS_RGBA));
    }
}

void VS_CanvasGL::StartSignature()
{
    m_sigValid = true;
    m_sigSuspended = false;
    m_stateOnly = false;
    uint64_t h = 0xcbf29ce484222325ull;
    h = MixWord(h, reinterpret_cast<uintptr_t>(QOpenGLContext::currentContext()));
    h = MixWord(h, BackFramebuffer());
    const int32_t window[4] = {m_x, m_y, int32_t(m_width), int32_t(m_height)};
    h = MixBytes(h, window, sizeof window);
    h = MixBytes(h, &m_background, sizeof m_background);
    const uint8_t flags[6] = {m_transparency, m_smoothing, m_depthEnabled, m_depthClipping,
                              uint8_t(s_alternateDisableBackBuffer), uint8_t(m_stencilModes.size())};
    h = MixBytes(h, flags, sizeof flags);
    const int32_t modes[7] = {int32_t(m_depthTest), int32_t(m_blendMode), m_glBlend, m_glLogicOp, m_glShade,
                              int32_t(m_stateStack.size()), int32_t(m_stencilDepth)};
    h = MixBytes(h, modes, sizeof modes);
    const float sizes[3] = {m_glLineWidth, m_glPointSize, m_pointSize};
    h = MixBytes(h, sizes, sizeof sizes);
    h = MixBytes(h, m_projection.m, sizeof m_projection.m);
    h = MixBytes(h, m_model.m, sizeof m_model.m);
    m_sig = h;
}

// ---------------------------------------------------------------- the kept frame

bool VS_CanvasGLQt::BeginTopReplay(const VS_CanvasObj& list, const VS_ColorTransform* transform, bool cull,
                                   const VS_Vector& viewMin, const VS_Vector& viewMax, unsigned char passMask)
{
    m_topReplay = false;
    m_topHit = false;
    if (!s_frameMemo || !m_drawing || !m_sigValid || transform || !m_host || !m_replay.memo ||
        list.Vertices().size() < s_frameMemoThreshold)
        return false;
    auto* content = dynamic_cast<ListContent*>(m_replay.memo->get());
    if (!content) {
        *m_replay.memo = std::make_unique<ListContent>();
        content = static_cast<ListContent*>(m_replay.memo->get());
    }
    uint64_t key = 0;
    if (!VS_FrameSig::ListKey(list, content->serial, cull, viewMin, viewMax, passMask, key))
        return false;
    FlushPending();
    m_topReplay = true;
    m_topBefore = m_sig;
    m_topList = key;
    m_sigSuspended = true;
    if (m_frameCopy.valid && m_frameCopy.before == m_sig && m_frameCopy.list == key &&
        m_frameCopy.framebuffer == BackFramebuffer() && m_frameCopy.context == QOpenGLContext::currentContext() &&
        CopyFrame(m_frameCopy.fbo, false)) {
        m_topHit = true;
        m_stateOnly = true;
        ++s_frameMemoHits;
    }
    return m_stateOnly;
}

void VS_CanvasGLQt::EndTopReplay()
{
    if (!m_topReplay)
        return;
    FlushPending();
    m_topReplay = false;
    m_sigSuspended = false;
    m_stateOnly = false;
    if (!m_sigValid)
        return;
    m_sig = MixWord(MixWord(m_topBefore, 0x5157u), m_topList);
    if (m_topHit)
        return;
    // A copy made after a later list over this very frame stays: of two
    // large lists drawn one after the other, the upper one is then taken
    // from it every time instead of each copy replacing the other.
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (m_frameCopy.valid && m_frameCopy.before == m_sig && m_frameCopy.framebuffer == BackFramebuffer() &&
        m_frameCopy.context == context)
        return;
    m_frameCopy.valid = false;
    if (m_frameCopy.context != context)
        m_frameCopy.fbo.reset();
    m_frameCopy.context = context;
    if (CopyFrame(m_frameCopy.fbo, true)) {
        m_frameCopy.valid = true;
        m_frameCopy.before = m_topBefore;
        m_frameCopy.list = m_topList;
        m_frameCopy.framebuffer = BackFramebuffer();
        ++s_frameMemoCopies;
    }
}
