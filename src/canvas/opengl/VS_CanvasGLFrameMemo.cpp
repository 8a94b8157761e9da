// The frame signature of the OpenGL canvas and the copy of the frame kept
// after a large display list, put back in place of drawing the list again
// over the same frame.
//
// The signature is a hash of every operation a cleared frame received, in
// order, with its values and the vertex data it drew; a display list drawn
// at the top level enters it as a whole: its content (records, vertices and
// indices, which the list's replay memo stands for: the list drops it on
// every change), its colours and the values recolouring writes into its
// records, and the replay's arguments; under a colour transform that does
// not depend on the object drawn, also the colours the transform makes of the
// list's. Two frames of one signature hold the same pixels, so after a list of
// the same content drawn over a frame of the same signature the frame is the
// one copied after it last time.

#include "canvas/opengl/VS_CanvasGL.h"

#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_FrameSignature.h"
#include "canvas/VS_Shader.h"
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
    ++m_signedFrames;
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
    if (!s_frameMemo || !m_drawing || !m_sigValid || !m_host || !m_replay.memo ||
        list.Vertices().size() < s_frameMemoThreshold)
        return false;
    // A colour transform that changes with the object drawn (picking) gives
    // colours the list's content does not fix.
    auto* colourTransform = const_cast<VS_ColorTransform*>(transform);
    if (colourTransform && colourTransform->NeedReference())
        return false;
    auto* content = dynamic_cast<ListContent*>(m_replay.memo->get());
    if (!content) {
        *m_replay.memo = std::make_unique<ListContent>();
        content = static_cast<ListContent*>(m_replay.memo->get());
    }
    uint64_t key = 0;
    if (!VS_FrameSig::ListKey(list, content->serial, cull, viewMin, viewMax, passMask, key))
        return false;
    if (colourTransform)
        key = VS_FrameSig::TransformedKey(list, *colourTransform, GetSwap(), key);
    FlushPending();
    m_topReplay = true;
    m_topBefore = m_sig;
    m_topList = key;
    m_sigSuspended = true;
    const QOpenGLContext* context = QOpenGLContext::currentContext();
    for (FrameCopy& copy : m_frameCopies) {
        if (copy.valid && copy.before == m_sig && copy.list == key && copy.framebuffer == BackFramebuffer() &&
            copy.context == context && CopyFrame(copy.fbo, false)) {
            copy.frame = m_signedFrames;
            m_topHit = true;
            m_stateOnly = true;
            ++s_frameMemoHits;
            break;
        }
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
    // The slot: the copy of this list over this frame (its copy could not be
    // put back), a free one, else the one least recently used in an earlier
    // frame. Copies used in this frame stay: with more large lists than
    // copies, the lower lists keep theirs instead of each copy pushing out
    // the one the next list needs.
    QOpenGLContext* context = QOpenGLContext::currentContext();
    FrameCopy* slot = nullptr;
    for (FrameCopy& copy : m_frameCopies)
        if (copy.valid && copy.before == m_topBefore && copy.list == m_topList &&
            copy.framebuffer == BackFramebuffer() && copy.context == context)
            slot = &copy;
    for (size_t i = 0; !slot && i < m_frameCopies.size(); ++i)
        if (!m_frameCopies[i].valid)
            slot = &m_frameCopies[i];
    if (!slot && m_frameCopies.size() < kFrameCopies)
        slot = &m_frameCopies.emplace_back();
    if (!slot) {
        for (FrameCopy& copy : m_frameCopies)
            if (copy.frame != m_signedFrames && (!slot || copy.frame < slot->frame))
                slot = &copy;
        if (!slot)
            return;
    }
    slot->valid = false;
    if (slot->context != context)
        slot->fbo.reset();
    slot->context = context;
    if (CopyFrame(slot->fbo, true)) {
        slot->valid = true;
        slot->before = m_topBefore;
        slot->list = m_topList;
        slot->framebuffer = BackFramebuffer();
        slot->frame = m_signedFrames;
        ++s_frameMemoCopies;
    }
}
