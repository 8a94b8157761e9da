/*
 * Draws through fixed-function OpenGL and keeps its own record of the state. Setters store a
 * value, note it for the frame's signature and touch OpenGL only with a context current, some only
 * while drawing; BeginDraw then applies stored state. Plain shapes may wait in m_pending until
 * FlushPending joins them into fewer draw calls, so a change of OpenGL state must flush first.
 * VS_CanvasGLQt binds this to a host's back and front framebuffers, presents in EndDraw and can
 * keep and restore the back frame. The framework part reports the tile size and registers itself
 * at program start.
 */
#include "canvas/opengl/VS_CanvasGL.h"

#include "canvas/opengl/VS_GLHost.h"
#include "core/settings/PR_Preferences.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QSurface>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// The canvas last made current, not owned. MakeCurrentForPixels compares against it, and the
// destructors clear it so that it does not point to a canvas that is gone.
VS_CanvasGL* VS_CanvasGL::m_pCurrentCanvas = nullptr;
// Null turns tracing off; otherwise RenderOneTile appends an entry for each quad, with texels read
// back from the texture.
std::vector<VS_TileTrace>* VS_CanvasGL::s_tileTrace = nullptr;
// Set by the first frame of a canvas with a size, so the check runs once for the whole process.
bool VS_CanvasGL::s_openGLBugsChecked = false;
// Chosen by CheckForOpenGLBugs for ColourOff and ColourOn: true holds colours back with the colour
// mask, false by selecting no draw buffer.
bool VS_CanvasGL::s_alternateDisableBackBuffer = false;
bool VS_CanvasGL::s_batching = true;
// To be compared with the shapes: three joined triangle runs add 3 to s_shapesDrawn and 1 to this.
unsigned long long VS_CanvasGL::s_drawCalls = 0;
unsigned long long VS_CanvasGL::s_shapesDrawn = 0;

namespace {
QOpenGLExtraFunctions* Fx()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? context->extraFunctions() : nullptr;
}

bool HaveContext()
{
    return QOpenGLContext::currentContext() != nullptr;
}

// The multi-draw entry points (OpenGL 1.4), looked up once per context.
using MultiDrawArrays = void (*)(GLenum, const GLint*, const GLsizei*, GLsizei);
using MultiDrawElements = void (*)(GLenum, const GLsizei*, GLenum, const void* const*, GLsizei);
struct MultiDraw {
    QOpenGLContext* context = nullptr;
    MultiDrawArrays arrays = nullptr;
    MultiDrawElements elements = nullptr;
};

// One slot is kept for the context seen last, because entry points may differ between contexts. A
// switch looks them up again and changes the struct the returned reference names. A driver lacking
// an entry point leaves it null, and FlushPending then draws one run at a time.
const MultiDraw& MultiDrawOf(QOpenGLContext* context)
{
    static MultiDraw found;
    if (found.context != context) {
        found.context = context;
        found.arrays = reinterpret_cast<MultiDrawArrays>(context->getProcAddress("glMultiDrawArrays"));
        found.elements = reinterpret_cast<MultiDrawElements>(context->getProcAddress("glMultiDrawElements"));
    }
    return found;
}

// Vertices per primitive of the modes whose primitives stand apart (a run
// of whole primitives can join the next run), 0 for the others.
GLsizei Independent(GLenum mode)
{
    // Strips, fans and line strips connect a vertex to the ones before it, so joining two of them
    // would draw extra primitives between.
    return mode == GL_TRIANGLES ? 3 : mode == GL_LINES ? 2 : 0;
}

// Pushes identity on both matrix stacks; PopIdentity undoes it, ending in
// the model-view mode.
void PushIdentity()
{
    // Under identity matrices the coordinates from -1 to 1 span the viewport, which PutBuffer and
    // BeginStencil rely on. Each call needs a PopIdentity, or the stacks fill up.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void PopIdentity()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
} // namespace

VS_CanvasGL::VS_CanvasGL() = default;

VS_CanvasGL::~VS_CanvasGL()
{
    std::free(m_overlay);
    if (m_pCurrentCanvas == this)
        m_pCurrentCanvas = nullptr;
}

// The caller owns the result. It has no host until one of the Create calls, and BeginDraw refuses
// to start before that.
VS_Canvas* VS_CanvasGL::CreateCanvas()
{
    return new VS_CanvasGLQt();
}

// ---------------------------------------------------------------- tables

unsigned VS_CanvasGL::DepthFunction(unsigned mode)
{
    // Indexed by the DepthMode value, so the order here must follow the enumeration; GetDepthTest
    // searches the same table from constant to mode. The OpenGL constants are non-zero, which
    // frees 0 to mean an unknown mode.
    static const unsigned table[] = {GL_LESS, GL_LEQUAL, GL_EQUAL, GL_GREATER, GL_ALWAYS, GL_NEVER};
    return mode <= 5 ? table[mode] : 0;
}

unsigned VS_CanvasGL::LogicFunction(unsigned op)
{
    static const unsigned table[] = {GL_CLEAR, GL_COPY,  GL_NOOP, GL_SET,  GL_COPY_INVERTED, GL_INVERT,
                                     GL_AND_REVERSE, GL_OR_REVERSE, GL_AND, GL_OR, GL_NAND, GL_NOR,
                                     GL_XOR, GL_EQUIV, GL_AND_INVERTED, GL_OR_INVERTED};
    return op <= 15 ? table[op] : 0;
}

// ---------------------------------------------------------------- state

void VS_CanvasGL::SetGLBooleanFlag(unsigned long capability, bool on)
{
    if (on)
        glEnable(static_cast<GLenum>(capability));
    else
        glDisable(static_cast<GLenum>(capability));
}

// Outside a frame only the two fields change and BeginDraw applies them. Inside one, OpenGL is
// touched only where a value differs, which works because BeginDraw brought it in line with the
// fields.
void VS_CanvasGL::SetDepthMode(bool depthEnabled, bool depthClipping)
{
    // Waiting shapes belong to the old state and must be drawn before it changes; the other
    // setters flush for the same reason.
    FlushPending();
    const uint8_t modes[2] = {depthEnabled, depthClipping};
    Note(1, modes, sizeof modes);
    if (m_drawing && HaveContext()) {
        if (depthEnabled != m_depthEnabled) {
            SetGLBooleanFlag(GL_DEPTH_TEST, depthEnabled);
            glDepthMask(depthEnabled ? GL_TRUE : GL_FALSE);
        }
        if (depthClipping != m_depthClipping) {
            if (!depthClipping)
                glDepthFunc(GL_ALWAYS);
            else if (unsigned f = DepthFunction(m_depthTest))
                glDepthFunc(f);
        }
    }
    m_depthEnabled = depthEnabled;
    m_depthClipping = depthClipping;
}

void VS_CanvasGL::SetDepthTestImpl(DepthMode mode)
{
    FlushPending();
    NoteValue(2, int32_t(mode));
    m_depthTest = mode;
    if (m_drawing && HaveContext())
        if (unsigned f = DepthFunction(mode))
            glDepthFunc(f);
}

// During a frame OpenGL itself is asked and its answer mapped back through DepthFunction, which
// also refreshes m_depthTest. A function outside the table reads as DepthAlways.
VS_CanvasObjBuilder::DepthMode VS_CanvasGL::GetDepthTest()
{
    FlushPending();
    if (!m_drawing || !HaveContext())
        return m_depthTest;
    GLint f = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &f);
    DepthMode mode = DepthAlways;
    for (unsigned m = 0; m <= 5; ++m)
        if (DepthFunction(m) == static_cast<unsigned>(f))
            mode = static_cast<DepthMode>(m);
    m_depthTest = mode;
    return mode;
}

void VS_CanvasGL::SetBlendModeImpl(BlendMode mode)
{
    FlushPending();
    NoteValue(3, int32_t(mode));
    m_blendMode = mode;
    if (!m_drawing || !HaveContext())
        return;
    m_glBlend = int(mode);
    switch (mode) {
    // Usual transparency. Alpha writes are masked off, so a mask laid into the frame's alpha by
    // the two alpha modes survives normal drawing.
    case BlendNormal:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        break;
    // Only alpha is written: the source alpha replaces the stored one and the colours stay.
    case BlendAlphaReplace:
        glBlendFunc(GL_ONE, GL_ZERO);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        break;
    // Weights by the alpha already in the frame: where it is 0.25, the pixel becomes a quarter
    // source and three quarters old colour.
    case BlendDestinationAlpha:
        glBlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        break;
    // Multiplies the stored alpha by the source alpha, so 0.5 over 0.5 leaves 0.25; a mask can be
    // narrowed in steps.
    case BlendAlphaMultiply:
        glBlendFunc(GL_DST_ALPHA, GL_ZERO);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        break;
    }
}

void VS_CanvasGL::SetSmoothingImpl(bool on)
{
    FlushPending();
    NoteValue(4, uint8_t(on));
    VS_Canvas::SetSmoothingImpl(on);
    if (m_drawing && HaveContext()) {
        SetGLBooleanFlag(GL_LINE_SMOOTH, on);
        SetGLBooleanFlag(GL_POLYGON_SMOOTH, on);
    }
}

void VS_CanvasGL::SetTransparencyImpl(bool on)
{
    FlushPending();
    NoteValue(5, uint8_t(on));
    VS_Canvas::SetTransparencyImpl(on);
    if (m_drawing && HaveContext())
        SetGLBooleanFlag(GL_BLEND, on);
}

void VS_CanvasGL::SetLineWidthImpl(float width)
{
    FlushPending();
    NoteValue(6, width);
    if (HaveContext()) {
        glLineWidth(width);
        m_glLineWidth = width;
    }
}

void VS_CanvasGL::SetPointSizeImpl(float size)
{
    FlushPending();
    NoteValue(7, size);
    VS_Canvas::SetPointSizeImpl(size);
    if (HaveContext()) {
        glEnable(GL_POINT_SMOOTH);
        glPointSize(size);
        m_glPointSize = size;
    }
}

void VS_CanvasGL::SetSmoothShading(bool on)
{
    FlushPending();
    NoteValue(8, uint8_t(on));
    if (HaveContext()) {
        glShadeModel(on ? GL_SMOOTH : GL_FLAT);
        m_glShade = on ? 1 : 0;
    }
}

// Loads into whichever matrix is selected. Elements are passed in their stored order, so VS_Matrix
// must hold them column by column as glLoadMatrixf reads them.
void VS_CanvasGL::LoadMatrix(const VS_Matrix& m)
{
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = m[i];
    glLoadMatrixf(values);
}

void VS_CanvasGL::SetProjectionMatrixImpl(const VS_Matrix& m)
{
    FlushPending();
    Note(9, m.m, sizeof m.m);
    m_projection = m;
    InvalidateWorld2Device();
    // DBL_MAX marks the cached depth as unknown; GetZProjected computes it again on demand.
    m_projectedDepth = DBL_MAX;
    if (m_drawing && HaveContext()) {
        glMatrixMode(GL_PROJECTION);
        LoadMatrix(m);
        // The model-view mode is the resting state: SetModelMatrixImpl loads its matrix without
        // selecting a mode and would otherwise overwrite the projection.
        glMatrixMode(GL_MODELVIEW);
    }
}

void VS_CanvasGL::SetModelMatrixImpl(const VS_Matrix& m)
{
    FlushPending();
    Note(10, m.m, sizeof m.m);
    m_model = m;
    InvalidateWorld2Device();
    m_projectedDepth = DBL_MAX;
    if (m_drawing && HaveContext())
        LoadMatrix(m);
}

double VS_CanvasGL::GetZProjected()
{
    if (m_projectedDepth == DBL_MAX) {
        VS_Matrix mp;
        mp.MatrixMult(m_model, m_projection);
        m_projectedDepth = mp.TransformVector(VS_Vector(0, 0, 0)).z;
    }
    return m_projectedDepth;
}

// ---------------------------------------------------------------- arrays

void VS_CanvasGL::SetArrays(VS_Vector* vertices, VS_RGBA* colours)
{
    FlushPending();
    Note(11);
    // After a draw with a colour array the current colour is undefined in OpenGL, so the
    // remembered one no longer counts.
    m_glColourKnown = false;
    if (!HaveContext())
        return;
    if (!m_boundVertices)
        glEnableClientState(GL_VERTEX_ARRAY);
    if (!m_boundColours)
        glEnableClientState(GL_COLOR_ARRAY);
    // Comparing addresses is enough: OpenGL keeps the pointer and reads the vertices at the draw
    // call, so new contents at the same address are seen.
    if (m_boundVertices != vertices)
        glVertexPointer(3, GL_FLOAT, 0, vertices);
    if (m_boundColours != colours)
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours);
    m_boundVertices = vertices;
    m_boundColours = colours;
}

// One colour for the whole array. Binding the same array and colour while shapes wait returns
// early, which lets the batch grow across calls.
void VS_CanvasGL::SetArray(VS_Vector* vertices, unsigned long, VS_RGBA colour)
{
    NoteValue(12, colour);
    // Binding again what is bound, in the colour given last, changes nothing.
    if (!m_pending.counts.empty() && vertices == m_boundVertices && !m_boundColours && m_glColourKnown &&
        colour == m_glColour)
        return;
    FlushPending();
    if (!HaveContext())
        return;
    if (!m_boundVertices)
        glEnableClientState(GL_VERTEX_ARRAY);
    if (m_boundColours) {
        glDisableClientState(GL_COLOR_ARRAY);
        m_boundColours = nullptr;
    }
    if (m_boundVertices != vertices)
        glVertexPointer(3, GL_FLOAT, 0, vertices);
    m_boundVertices = vertices;
    glColor4ub(colour.red, colour.green, colour.blue, colour.alpha);
    m_glColour = colour;
    m_glColourKnown = true;
}

void VS_CanvasGL::SetColor(VS_RGBA colour)
{
    NoteValue(13, colour);
    if (!m_pending.counts.empty()) {
        if (!m_boundColours && m_glColourKnown && colour == m_glColour)
            return;
        FlushPending();
    }
    if (!HaveContext())
        return;
    if (m_boundColours) {
        glDisableClientState(GL_COLOR_ARRAY);
        m_boundColours = nullptr;
    }
    glColor4ub(colour.red, colour.green, colour.blue, colour.alpha);
    m_glColour = colour;
    m_glColourKnown = true;
}

// Shapes may wait only while a frame is open, m_replay.memo is set, and one known colour applies
// instead of a colour array. The vertices are read at the flush, so they must stay in place and
// unchanged until then.
bool VS_CanvasGL::MayBatch() const
{
    return s_batching && m_drawing && m_replay.memo && m_boundVertices && !m_boundColours && m_glColourKnown;
}

// Draws the waiting shapes in the order they came. It uses the arrays and colour bound at this
// moment and does not set them, so a method that rebinds or recolours must call it before doing
// so. Without a context the shapes are dropped.
void VS_CanvasGL::FlushPending()
{
    Pending& p = m_pending;
    if (p.counts.empty())
        return;
    const size_t n = p.counts.size();
    s_shapesDrawn += n;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) {
        p.counts.clear(), p.firsts.clear(), p.indices.clear();
        return;
    }
    const GLenum mode = static_cast<GLenum>(p.mode);
    const GLsizei whole = Independent(mode);
    // Runs of whole independent primitives that follow each other are one
    // run; the rest stay apart.
    bool joined = whole != 0;
    // Joining needs whole primitives: 4 vertices in a triangle run would shift the next run by
    // one. Plain runs must also be adjacent in the array, such as first 0 count 6 followed by
    // first 6 count 3, which become one call for 9. Indexed runs are adjacent already, being
    // appended to one index list.
    for (size_t i = 0; joined && i < n; ++i)
        joined = p.counts[i] % whole == 0 && (p.indexed || i == 0 || p.firsts[i] == p.firsts[i - 1] + p.counts[i - 1]);
    const MultiDraw& multi = MultiDrawOf(context);
    if (p.indexed) {
        if (joined || n == 1) {
            glDrawElements(mode, static_cast<GLsizei>(p.indices.size()), GL_UNSIGNED_INT, p.indices.data());
            ++s_drawCalls;
        } else {
            std::vector<const void*> starts(n);
            // For indexed runs firsts holds offsets into p.indices. The addresses are taken only
            // now, because the vector may have moved while it grew.
            for (size_t i = 0; i < n; ++i)
                starts[i] = p.indices.data() + p.firsts[i];
            if (multi.elements) {
                multi.elements(mode, p.counts.data(), GL_UNSIGNED_INT, starts.data(), static_cast<GLsizei>(n));
                ++s_drawCalls;
            } else {
                for (size_t i = 0; i < n; ++i)
                    glDrawElements(mode, p.counts[i], GL_UNSIGNED_INT, starts[i]);
                s_drawCalls += n;
            }
        }
    } else if (joined || n == 1) {
        GLsizei total = 0;
        for (int c : p.counts)
            total += c;
        glDrawArrays(mode, p.firsts[0], n == 1 ? p.counts[0] : total);
        ++s_drawCalls;
    } else if (multi.arrays) {
        multi.arrays(mode, p.firsts.data(), p.counts.data(), static_cast<GLsizei>(n));
        ++s_drawCalls;
    } else {
        for (size_t i = 0; i < n; ++i)
            glDrawArrays(mode, p.firsts[i], p.counts[i]);
        s_drawCalls += n;
    }
    // Empty counts is what marks the batch as free, so the next shape sets mode, vertices and
    // colour anew.
    p.counts.clear();
    p.firsts.clear();
    p.indices.clear();
}

void VS_CanvasGL::ClearArrays()
{
    FlushPending();
    Note(14);
    if (HaveContext()) {
        if (m_boundVertices)
            glDisableClientState(GL_VERTEX_ARRAY);
        if (m_boundColours)
            glDisableClientState(GL_COLOR_ARRAY);
    }
    m_boundVertices = nullptr;
    m_boundColours = nullptr;
}

// Takes one of three ways: note only when m_stateOnly is set, wait in m_pending when plain and
// batchable, or draw at once when textured or not batchable. The kinds must be consecutive values,
// since kind - TriangleList indexes the modes.
void VS_CanvasGL::RenderVertices(unsigned kind, unsigned count, unsigned first, const VS_TextureCoord* texCoords,
                                 const VS_CanvasTextureObj* texture)
{
    if (!m_boundVertices || kind < TriangleList || kind > Polyline || !HaveContext())
        return;
    // The interface defines kind 29 as a fan around the first vertex.
    static const GLenum modes[] = {GL_TRIANGLES, GL_TRIANGLE_FAN, GL_TRIANGLE_STRIP, GL_LINES, GL_LINE_STRIP};
    const GLenum mode = modes[kind - TriangleList];
    const bool textured = texCoords && texture;
    if (!m_sigSuspended) {
        // A texture's pixels are not part of the signature.
        if (textured)
            LoseSignature();
        else
            NoteVertices(kind, first, count);
    }
    if (m_stateOnly)
        return;
    if (!textured && MayBatch()) {
        Pending& p = m_pending;
        // A batch holds one mode, one vertex array and one colour, and is either indexed or not; a
        // shape that differs ends it.
        if (!p.counts.empty() && (p.indexed || p.mode != mode || p.vertices != m_boundVertices || !(p.colour == m_glColour)))
            FlushPending();
        if (p.counts.empty()) {
            p.mode = mode;
            p.indexed = false;
            p.vertices = m_boundVertices;
            p.colour = m_glColour;
        }
        p.firsts.push_back(static_cast<int>(first));
        p.counts.push_back(static_cast<int>(count));
        return;
    }
    FlushPending();
    if (textured) {
        texture->MakeCurrent();
        glEnable(GL_TEXTURE_2D);
        // Clamping repeats the edge texels instead of blending in those of the opposite side.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        const GLint filter = PR_Preferences::GetInstance()->m_smoothTextures ? GL_LINEAR : GL_NEAREST;
        // The default minifying filter expects mipmaps. The bitmap code uploads level 0 alone, and
        // with that filter the texture would count as incomplete and not be applied.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
    }
    glDrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(count));
    ++s_drawCalls;
    ++s_shapesDrawn;
    if (textured) {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
    }
}

// Same three ways as RenderVertices, but the indices are copied while a shape waits, so the caller
// may release its own array on return; the vertices must stay.
void VS_CanvasGL::RenderIndexVertices(unsigned kind, unsigned count, const unsigned long* indices)
{
    if (kind < IndexedTriangleSet || kind > IndexedPolyLineSet || !m_boundVertices || !indices || !HaveContext())
        return;
    static const GLenum modes[] = {GL_TRIANGLES, GL_TRIANGLE_FAN, GL_TRIANGLE_STRIP, GL_LINES, GL_LINE_STRIP};
    const GLenum mode = modes[kind - IndexedTriangleSet];
    NoteIndexed(kind, count, indices);
    if (m_stateOnly)
        return;
    if (MayBatch()) {
        Pending& p = m_pending;
        if (!p.counts.empty() && (!p.indexed || p.mode != mode || p.vertices != m_boundVertices || !(p.colour == m_glColour)))
            FlushPending();
        if (p.counts.empty()) {
            p.mode = mode;
            p.indexed = true;
            p.vertices = m_boundVertices;
            p.colour = m_glColour;
        }
        p.firsts.push_back(static_cast<int>(p.indices.size()));
        p.counts.push_back(static_cast<int>(count));
        p.indices.insert(p.indices.end(), indices, indices + count);
        return;
    }
    FlushPending();
    // Our indices are unsigned long; OpenGL reads 32-bit ones.
    std::vector<GLuint> narrow(indices, indices + count);
    glDrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_INT, narrow.data());
    ++s_drawCalls;
    ++s_shapesDrawn;
}

void VS_CanvasGL::Points(unsigned count, unsigned colourCount, const VS_Vector* points, const VS_RGBA* colours)
{
    FlushPending();
    // The loop below leaves the colour of the last point in force, so later calls must set theirs
    // again.
    m_glColourKnown = false;
    if (!m_drawing || !HaveContext() || !points)
        return;
    Note(15, points, count * sizeof(VS_Vector));
    if (colours)
        Note(15, colours, colourCount * sizeof(VS_RGBA));
    NoteValue(15, m_currentColour);
    if (m_stateOnly)
        return;
    glBegin(GL_POINTS);
    // A point without its own colour takes the first one given, or the current colour when none
    // is: with 2 colours for 4 points, the last two use colours[0].
    for (unsigned i = 0; i < count; ++i) {
        VS_RGBA c = m_currentColour;
        if (colours && i < colourCount)
            c = colours[i];
        else if (colours && colourCount != 0)
            c = colours[0];
        glColor4ub(c.red, c.green, c.blue, c.alpha);
        glVertex3fv(&points[i].x);
    }
    glEnd();
}

// ---------------------------------------------------------------- buffers

void VS_CanvasGL::SelectDrawBuffer(bool back)
{
    FlushPending();
    if (QOpenGLExtraFunctions* f = Fx()) {
        // Front and back are separate framebuffers, so choosing one means binding it. The draw
        // buffer is state of the framebuffer and is set again because ColourOff may have left it
        // at none.
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, back ? BackFramebuffer() : FrontFramebuffer());
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
    }
}

void VS_CanvasGL::SelectReadBuffer(bool back)
{
    FlushPending();
    if (QOpenGLExtraFunctions* f = Fx()) {
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, back ? BackFramebuffer() : FrontFramebuffer());
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
}

void VS_CanvasGL::ColourOff()
{
    if (s_alternateDisableBackBuffer)
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    else
        glDrawBuffer(GL_NONE);
}

void VS_CanvasGL::ColourOn()
{
    if (s_alternateDisableBackBuffer)
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    else
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
}

// EndDraw of the Qt canvas clears m_pCurrentCanvas, so a read after a frame makes the context
// current again.
void VS_CanvasGL::MakeCurrentForPixels()
{
    if (m_pCurrentCanvas != this)
        Current();
}

// Reads from the framebuffer selected for reading, with y counted from the bottom as OpenGL does.
// Channels are cut, not rounded, so 127.5 becomes 127; without a context the result is all zero.
VS_RGBA VS_CanvasGL::GetPixel(unsigned x, unsigned y)
{
    FlushPending();
    MakeCurrentForPixels();
    if (!HaveContext())
        return VS_RGBA(0, 0, 0, 0);
    float rgba[4] = {0, 0, 0, 0};
    glReadPixels(static_cast<GLint>(x), static_cast<GLint>(y), 1, 1, GL_RGBA, GL_FLOAT, rgba);
    auto channel = [](float v) { return static_cast<unsigned char>(static_cast<int>(v * 255)); };
    return VS_RGBA(channel(rgba[0]), channel(rgba[1]), channel(rgba[2]), channel(rgba[3]));
}

void VS_CanvasGL::GetBuffer(int x, int y, unsigned w, unsigned h, bool alpha, void* data)
{
    FlushPending();
    MakeCurrentForPixels();
    if (!HaveContext())
        return;
    glReadPixels(x, y, static_cast<GLsizei>(w), static_cast<GLsizei>(h), alpha ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE,
                 data);
}

// The position arguments are ignored: the pixels start at the lower left corner of the viewport
// and go to the back buffer, which stays selected. Rows are read with the caller's
// GL_UNPACK_ALIGNMENT.
void VS_CanvasGL::PutBuffer(int, int, unsigned w, unsigned h, bool alpha, const void* data)
{
    FlushPending();
    LoseSignature();
    MakeCurrentForPixels();
    if (!HaveContext())
        return;
    PushIdentity();
    SelectDrawBuffer(true);
    glRasterPos2i(-1, -1);
    glDrawPixels(static_cast<GLsizei>(w), static_cast<GLsizei>(h), alpha ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, data);
    PopIdentity();
}

void VS_CanvasGL::CopyFrontToBackBuffer()
{
    FlushPending();
    LoseSignature();
    QOpenGLExtraFunctions* f = Fx();
    if (!f)
        return;
    GLint read = 0, draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, FrontFramebuffer());
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, BackFramebuffer());
    const GLint w = static_cast<GLint>(m_width), h = static_cast<GLint>(m_height);
    f->glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
}

void VS_CanvasGL::ClearDepthBuffer()
{
    FlushPending();
    Note(17);
    if (!HaveContext() || m_stateOnly)
        return;
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void VS_CanvasGL::CopyOverlay()
{
    FlushPending();
    if (!m_overlay) {
        // Rows of 3 bytes a pixel, rounded up to a multiple of four to match the pack alignment
        // below: a width of 5 takes 16 bytes, not 15.
        const size_t row = (3 * static_cast<size_t>(m_width) + 3) & ~size_t(3);
        const size_t bytes = row * m_height;
        m_overlay = static_cast<unsigned char*>(std::malloc(bytes != 0 ? bytes : 1));
        if (!m_overlay)
            return;
    }
    MakeCurrentForPixels();
    if (!HaveContext())
        return;
    // The overlay is saved from the front buffer, and RestoreOverlay writes it to the back one.
    // The memory is kept for later calls until SetWindowPos drops it.
    SelectReadBuffer(false);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    GetBuffer(0, 0, m_width, m_height, false, m_overlay);
}

bool VS_CanvasGL::RestoreOverlay()
{
    FlushPending();
    if (!m_overlay)
        return false;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    PutBuffer(0, 0, m_width, m_height, false, m_overlay);
    return true;
}

void VS_CanvasGL::SetLogicOp(LogicOp op)
{
    FlushPending();
    NoteValue(16, int32_t(op));
    if (!HaveContext())
        return;
    m_glLogicOp = int(op);
    // Copy is what plain drawing does, so it switches the logic operation off; while one is on,
    // OpenGL does no blending.
    SetGLBooleanFlag(GL_COLOR_LOGIC_OP, op != LogicCopy);
    if (unsigned f = LogicFunction(op); f != 0 || op == LogicClear)
        glLogicOp(f);
}

void VS_CanvasGL::SetWindowPos(int x, int y, unsigned w, unsigned h)
{
    if (x == m_x && y == m_y && w == m_width && h == m_height)
        return;
    m_x = x;
    m_y = y;
    m_width = w;
    m_height = h;
    // The buffer was sized for the old width and height; a later CopyOverlay allocates one that
    // fits, and until then RestoreOverlay returns false.
    std::free(m_overlay);
    m_overlay = nullptr;
}

void VS_CanvasGL::GetWindowPos(int& x, int& y, unsigned& w, unsigned& h) const
{
    x = m_x;
    y = m_y;
    w = m_width;
    h = m_height;
}

// ---------------------------------------------------------------- frames

void VS_CanvasGL::Initialize()
{
    FlushPending();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    SelectReadBuffer(true);
}

// Finds out whether ColourOff may select no draw buffer. It overwrites the viewport and both
// matrices, so BeginDraw runs it before setting its own. The arrays bound before are put back, but
// the current colour is not.
void VS_CanvasGL::CheckForOpenGLBugs()
{
    FlushPending();
    LoseSignature();
    glViewport(0, 0, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, m_width, 0, m_height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.375f, 0.375f, 0);
    // Colour writes are held back by the colour mask: selecting no draw
    // buffer on a framebuffer object leaves some drivers (Mesa's) drawing
    // nothing afterwards.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // The quad goes through the same client arrays as every primitive; the
    // arrays bound before are bound again afterwards.
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    const float quad[12] = {0, 0, 0, w, 0, 0, w, h, 0, 0, h, 0};
    if (m_boundColours)
        glDisableClientState(GL_COLOR_ARRAY);
    if (!m_boundVertices)
        glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, quad);
    glColor3ub(2, 2, 2);
    m_glColourKnown = false;
    // Only the colour-index read below looks at what the quad drew. Without
    // it, and with the depth and stencil tests off, the quad changes no
    // buffer: it is not drawn, which spares a software driver compiling a
    // pipeline for it at start-up.
    GLboolean indexMode = GL_FALSE;
    glGetBooleanv(GL_INDEX_MODE, &indexMode);
    if (indexMode || glIsEnabled(GL_DEPTH_TEST) || glIsEnabled(GL_STENCIL_TEST))
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    if (m_boundVertices)
        glVertexPointer(3, GL_FLOAT, 0, m_boundVertices);
    else
        glDisableClientState(GL_VERTEX_ARRAY);
    if (m_boundColours)
        glEnableClientState(GL_COLOR_ARRAY);
    // A context that refuses the colour-index read leaves the bytes zero.
    // An RGBA context always refuses it, and some drivers (Mesa's) report
    // the attempt as an internal error of their own: only a context in
    // colour-index mode is asked.
    unsigned char read[9];
    std::memset(read, 0, sizeof read);
    if (indexMode)
        glReadPixels(0, 0, 9, 1, GL_COLOR_INDEX, GL_UNSIGNED_BYTE, read);
    glClear(GL_COLOR_BUFFER_BIT);
    // Errors raised by the probe are discarded here, so later checks do not take them for their
    // own.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Outside colour-index mode read[0] stays 0, so the flag becomes true and colours are held
    // back by the mask.
    s_alternateDisableBackBuffer = read[0] != 2;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// The order matters: the context first, the one-time check, then viewport, draw buffer, clear or
// copy, and last the stored depth state and matrices. Returns false without a usable context or
// when a frame is already open, as frames do not nest.
bool VS_CanvasGL::BeginDraw(bool backBuffer, bool clear, bool copyFront)
{
    FlushPending();
    if (!Current() || m_drawing)
        return false;
    Initialize();
    if (!s_openGLBugsChecked && m_width != 0 && m_height != 0) {
        CheckForOpenGLBugs();
        s_openGLBugsChecked = true;
    }
    glViewport(m_x, m_y, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height));
    ++m_drawCounter;
    SelectDrawBuffer(backBuffer);
    SetGLBooleanFlag(GL_BLEND, m_transparency);
    SetGLBooleanFlag(GL_LINE_SMOOTH, m_smoothing);
    SetGLBooleanFlag(GL_POLYGON_SMOOTH, m_smoothing);
    if (clear) {
        glClearDepth(1.0);
        // glClear heeds the depth mask, which a frame without depth may have left closed.
        glDepthMask(GL_TRUE);
        glClearColor(m_background.red / 255.0f, m_background.green / 255.0f, m_background.blue / 255.0f, 1.0f);
        glClearStencil(0);
        // Every channel and stencil bit is cleared whatever masks an
        // earlier frame left: the frame starts from the background alone,
        // and the driver clears whole buffers far faster than masked ones.
        GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
        GLint stencilMask = -1;
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(~0u);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
        glStencilMask(static_cast<GLuint>(stencilMask));
    } else if (backBuffer && copyFront) {
        CopyFrontToBackBuffer();
    }
    SetGLBooleanFlag(GL_DEPTH_TEST, m_depthEnabled);
    glDepthMask(m_depthEnabled ? GL_TRUE : GL_FALSE);
    if (!m_depthClipping)
        glDepthFunc(GL_ALWAYS);
    else if (unsigned f = DepthFunction(m_depthTest))
        glDepthFunc(f);
    glMatrixMode(GL_PROJECTION);
    LoadMatrix(m_projection);
    glMatrixMode(GL_MODELVIEW);
    LoadMatrix(m_model);
    // Set last: from here on the state setters send their values to OpenGL at once.
    m_drawing = true;
    // Only a cleared back frame follows from the operations alone.
    if (backBuffer && clear)
        StartSignature();
    else
        LoseSignature();
    return true;
}

void VS_CanvasGL::EndDraw(bool)
{
    FlushPending();
    m_drawing = false;
}

// ---------------------------------------------------------------- stencil

void VS_CanvasGL::BeginClippingMaskImpl(bool maskOnly)
{
    VS_Canvas::BeginClippingMaskImpl(maskOnly);
}

void VS_CanvasGL::EndClippingMaskImpl()
{
    VS_Canvas::EndClippingMaskImpl();
}

void VS_CanvasGL::ClearClippingMaskImpl()
{
    VS_Canvas::ClearClippingMaskImpl();
}

// A pixel failing the stencil test keeps its bits; for any other one the bits open in the write
// mask are inverted, whether the depth test passes or not.
void VS_CanvasGL::ApplyStencilState()
{
    FlushPending();
    glStencilMask(GetStencilWriteMask());
    glStencilFunc(GL_EQUAL, static_cast<GLint>(GetStencilFunctionValue()), GetStencilFunctionMask());
    glStencilOp(GL_KEEP, GL_INVERT, GL_INVERT);
}

// Opens a stencil level on one bit of its own, clears that bit over the area and lets the shapes
// drawn next mark it. A level runs through BeginStencil, then EndStencil, which turns from marking
// to testing, and ClearStencil, which removes it. With maskOnly the marking shapes show no colour.
void VS_CanvasGL::BeginStencil(bool maskOnly, VS_Shader* shader, const VS_Vector& min, const VS_Vector& max)
{
    FlushPending();
    if (!HaveContext())
        return;
    // Popped by ClearStencil, so each level needs exactly one of those calls; it saves the colour
    // mask, blending and draw buffer.
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    // Only the first level switches the test on. Depth writes stop while marking, and EndStencil
    // opens them again.
    if (m_stencilMode == StencilNone) {
        glEnable(GL_STENCIL_TEST);
        glDepthMask(GL_FALSE);
    }
    m_stencilMode = maskOnly ? StencilMaskOnly : StencilDrawAndMark;
    m_stencilModes.push_back(m_stencilMode);
    m_stencilDepth = static_cast<int>(m_stencilModes.size());
    if (maskOnly)
        ColourOff();
    // The first level uses bit value 1, the second 2, the third 4. Writing that bit alone leaves
    // the outer levels' marks in place; the depth of nesting is limited by the stencil bits of the
    // framebuffer.
    const GLuint bit = 1u << (m_stencilModes.size() - 1);
    glStencilMask(bit);
    VS_Vector lo, hi;
    const bool region = shader && shader->GetStencilRegion(min, max, lo, hi);
    if (region) {
        const float box[5] = {lo.x, lo.y, hi.x, hi.y, maskOnly ? 1.0f : 0.0f};
        Note(18, box, sizeof box);
    } else {
        NoteValue(18, uint8_t(maskOnly));
    }
    // Replayed for its state only, the marks are in the frame put back.
    if (region) {
        if (!maskOnly)
            ColourOff();
        glStencilFunc(GL_ALWAYS, static_cast<GLint>(bit), bit);
        glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
        if (!m_stateOnly) {
            glBegin(GL_QUADS);
            glVertex2f(lo.x, lo.y);
            glVertex2f(lo.x, hi.y);
            glVertex2f(hi.x, hi.y);
            glVertex2f(hi.x, lo.y);
            glEnd();
        }
        if (!maskOnly)
            ColourOn();
    } else if (!m_stateOnly) {
        // No region: under identity matrices the rectangle from -1 to 1 covers the viewport. The
        // attributes pushed here undo the test and mask changes made for it.
        PushIdentity();
        glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_DEPTH_TEST);
        glStencilMask(bit);
        glStencilFunc(GL_ALWAYS, 0, 0);
        glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
        glRectd(-1, -1, 1, 1);
        glBegin(GL_LINE_LOOP);
        glVertex3f(-1, -1, 0);
        glVertex3f(-1, 1, 0);
        glVertex3f(1, 1, 0);
        glVertex3f(1, -1, 0);
        glEnd();
        glPopAttrib();
        PopIdentity();
    }
    ApplyStencilState();
}

// Turns the top level from marking to testing in place, so the nesting depth stays the same; depth
// writes and colours are opened for the shapes to be clipped.
void VS_CanvasGL::EndStencil()
{
    FlushPending();
    Note(19);
    if (m_stencilModes.empty() || !HaveContext())
        return;
    m_stencilModes.pop_back();
    m_stencilMode = StencilTest;
    m_stencilModes.push_back(m_stencilMode);
    glDepthMask(m_depthEnabled ? GL_TRUE : GL_FALSE);
    ColourOn();
    ApplyStencilState();
}

void VS_CanvasGL::ClearStencil()
{
    FlushPending();
    Note(20);
    if (m_stencilModes.empty() || !HaveContext())
        return;
    m_stencilModes.pop_back();
    m_stencilDepth = static_cast<int>(m_stencilModes.size());
    // An outer level that remains takes effect again in its own mode; after the last one the test
    // goes off.
    if (!m_stencilModes.empty()) {
        m_stencilMode = m_stencilModes.back();
        ApplyStencilState();
    } else {
        m_stencilMode = StencilNone;
        glDisable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 0, 255);
    }
    glPopAttrib();
}

// ---------------------------------------------------------------- textures

bool VS_CanvasGL::BeginTexture()
{
    FlushPending();
    GLuint name = 0;
    glGenTextures(1, &name);
    m_textureUnderConstruction = name;
    glBindTexture(GL_TEXTURE_2D, name);
    return true;
}

VS_CanvasTextureObj* VS_CanvasGL::EndTexture()
{
    FlushPending();
    glBindTexture(GL_TEXTURE_2D, 0);
    auto* texture = new VS_CanvasTextureObjGL(m_textureUnderConstruction);
    m_textureUnderConstruction = 0;
    return texture;
}

// Draws the part (s0, t0)-(s1, t1) of the texture over (x0, y0)-(x1, y1) of the unit square, y
// downwards. It goes through the builder calls, not straight to OpenGL, so a display list being
// recorded can take it in.
void VS_CanvasGL::RenderOneTile(const VS_CanvasTextureObj* texture, float s0, float t0, float s1, float t1,
                                float x0, float y0, float x1, float y1)
{
    if (s_tileTrace) {
        VS_TileTrace trace;
        if (auto* gl = dynamic_cast<const VS_CanvasTextureObjGL*>(texture); gl && HaveContext()) {
            glBindTexture(GL_TEXTURE_2D, gl->Name());
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &trace.textureWidth);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &trace.textureHeight);
            trace.texels.resize(static_cast<size_t>(trace.textureWidth) * trace.textureHeight * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, trace.texels.data());
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        trace.s0 = s0, trace.t0 = t0, trace.s1 = s1, trace.t1 = t1;
        trace.x0 = x0, trace.y0 = y0, trace.x1 = x1, trace.y1 = y1;
        s_tileTrace->push_back(std::move(trace));
    }
    BeginTriangleList();
    for (int i = 0; i < 6; ++i)
        AddColor(VS_RGBA(255, 255, 255, 255));
    // Moves to a square centred on the origin with y upwards: y0 = 0 gives 0.5 and y1 = 1 gives
    // -0.5.
    const float X0 = x0 - 0.5f, X1 = x1 - 0.5f, Y0 = 0.5f - y0, Y1 = 0.5f - y1;
    // Two triangles share the diagonal from the top left to the bottom right; the texture
    // coordinates below follow the same order of six corners.
    AddVertice(VS_Vector(X0, Y0, 0));
    AddVertice(VS_Vector(X1, Y0, 0));
    AddVertice(VS_Vector(X1, Y1, 0));
    AddVertice(VS_Vector(X0, Y0, 0));
    AddVertice(VS_Vector(X1, Y1, 0));
    AddVertice(VS_Vector(X0, Y1, 0));
    AddTextureCoord(VS_TextureCoord(s0, t0));
    AddTextureCoord(VS_TextureCoord(s1, t0));
    AddTextureCoord(VS_TextureCoord(s1, t1));
    AddTextureCoord(VS_TextureCoord(s0, t0));
    AddTextureCoord(VS_TextureCoord(s1, t1));
    AddTextureCoord(VS_TextureCoord(s0, t1));
    AddTexture(texture);
    EndObject();
}

VS_CanvasTextureObjGL::VS_CanvasTextureObjGL(unsigned name) : m_name(name), m_context(QOpenGLContext::currentContext())
{
}

// A texture name has meaning only within its share group. If a context of that group is current
// the name is deleted at once; otherwise the owner is made current on a spare surface for the
// deletion and the previous context is put back.
VS_CanvasTextureObjGL::~VS_CanvasTextureObjGL()
{
    if (m_name == 0)
        return;
    QOpenGLContext* current = QOpenGLContext::currentContext();
    QOpenGLContext* owner = m_context.data();
    if (current && (!owner || current == owner || QOpenGLContext::areSharing(current, owner))) {
        if (glIsTexture(m_name))
            glDeleteTextures(1, &m_name);
        return;
    }
    // Another share group, or none, is current: borrow the owner's context.
    if (!owner)
        return;
    QSurface* previousSurface = current ? current->surface() : nullptr;
    QSurface* spare = VS_GLHost::SpareSurface();
    if (!spare || !owner->makeCurrent(spare))
        return;
    if (glIsTexture(m_name))
        glDeleteTextures(1, &m_name);
    if (current && previousSurface)
        current->makeCurrent(previousSurface);
    else
        owner->doneCurrent();
}

void VS_CanvasTextureObjGL::MakeCurrent() const
{
    glBindTexture(GL_TEXTURE_2D, m_name);
}

// Bytes taken by the image, from the sizes OpenGL reports, asked once and then kept: 256 x 256
// with 8 bits in four channels gives 262144. The asking leaves the texture bound.
unsigned VS_CanvasTextureObjGL::size() const
{
    if (m_sized || !QOpenGLContext::currentContext())
        return m_size;
    glBindTexture(GL_TEXTURE_2D, m_name);
    GLint w = 0, h = 0, r = 0, g = 0, b = 0, a = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &r);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_GREEN_SIZE, &g);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_BLUE_SIZE, &b);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &a);
    m_size = static_cast<unsigned>(static_cast<long long>(w) * h * (r + g + b + a) / 8);
    m_sized = true;
    return m_size;
}

// ---------------------------------------------------------------- the window binding

namespace {
// A framebuffer object holding a copy of the back frame: colour, depth and
// stencil, with the given samples; none when the driver cannot make it.
std::unique_ptr<QOpenGLFramebufferObject> frameCopy(const QSize& size, int samples)
{
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    format.setSamples(samples);
    format.setInternalTextureFormat(0x8058); // GL_RGBA8
    auto fbo = std::make_unique<QOpenGLFramebufferObject>(size, format);
    if (!fbo->isValid())
        fbo.reset();
    return fbo;
}
} // namespace

VS_CanvasGLQt::VS_CanvasGLQt() = default;

VS_CanvasGLQt::~VS_CanvasGLQt()
{
    if (m_pCurrentCanvas == this)
        m_pCurrentCanvas = nullptr;
}

// With keep the back frame is copied into fbo, otherwise fbo is copied back. It works only during
// a frame and in the host's own context, and the bindings, masks and scissor test are as before on
// return.
bool VS_CanvasGLQt::BlitFrame(std::unique_ptr<QOpenGLFramebufferObject>& fbo, bool keep)
{
    FlushPending();
    QOpenGLExtraFunctions* f = Fx();
    if (!f || !m_drawing || !m_host || QOpenGLContext::currentContext() != m_host->Context())
        return false;
    const QSize size = m_host->Size();
    if (size.isEmpty())
        return false;
    GLint read = 0, draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    // Old errors are cleared so that the check after the blit sees only later ones.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (keep) {
        // The copy takes the back frame's samples: blits between
        // multisampled framebuffers need equal counts.
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, BackFramebuffer());
        GLint samples = 0;
        glGetIntegerv(GL_SAMPLES, &samples);
        if (!fbo || fbo->size() != size || fbo->format().samples() != samples) {
            fbo.reset(); // the old copy goes before the new one is made
            fbo = frameCopy(size, samples);
        }
        if (!fbo) {
            f->glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
            f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
            return false;
        }
    } else if (!fbo || fbo->size() != size) {
        return false;
    }
    const GLuint back = BackFramebuffer(), kept = fbo->handle();
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, keep ? back : kept);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, keep ? kept : back);
    // Scissor and masks would limit the copy.
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean depthMask = GL_TRUE;
    GLint stencilMask = -1;
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(~0u);
    if (scissor)
        glDisable(GL_SCISSOR_TEST);
    f->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(),
                         GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
    const bool ok = glGetError() == GL_NO_ERROR;
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    glDepthMask(depthMask);
    glStencilMask(static_cast<GLuint>(stencilMask));
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    return ok;
}

namespace {
using CopyImageSubData = void (*)(GLuint, GLenum, GLint, GLint, GLint, GLint, GLuint, GLenum, GLint, GLint, GLint,
                                  GLint, GLsizei, GLsizei, GLsizei);

// The object attached to a framebuffer and the target that names it for an
// image copy; false when it is not a single-sampled texture or a
// renderbuffer.
bool Attached(QOpenGLExtraFunctions* f, GLuint framebuffer, GLenum attachment, GLuint& name, GLenum& target)
{
    // GL_FRAMEBUFFER sets the read and the draw binding together, so CopyFrame puts both back
    // after its calls.
    f->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLint type = 0, object = 0;
    f->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    f->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &object);
    name = static_cast<GLuint>(object);
    if (type == GL_RENDERBUFFER)
        target = GL_RENDERBUFFER;
    else if (type == GL_TEXTURE)
        target = GL_TEXTURE_2D;
    else
        return false;
    return name != 0;
}
} // namespace

// Does the work of BlitFrame with glCopyImageSubData, which copies the images directly and heeds
// neither masks nor scissor test. It falls back to BlitFrame when the entry point is missing, the
// back frame is multisampled, an attachment does not fit or the copy raises an error.
bool VS_CanvasGLQt::CopyFrame(std::unique_ptr<QOpenGLFramebufferObject>& fbo, bool keep)
{
    FlushPending();
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLExtraFunctions* f = Fx();
    if (!f || !m_drawing || !m_host || context != m_host->Context())
        return false;
    static auto copy = reinterpret_cast<CopyImageSubData>(context->getProcAddress("glCopyImageSubData"));
    const QSize size = m_host->Size();
    GLint samples = 0;
    GLint read = 0, draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, BackFramebuffer());
    glGetIntegerv(GL_SAMPLES, &samples);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    if (!copy || samples > 0 || size.isEmpty())
        return BlitFrame(fbo, keep);
    if (keep && (!fbo || fbo->size() != size || fbo->format().samples() != 0)) {
        fbo.reset();
        fbo = frameCopy(size, 0);
        if (!fbo) {
            f->glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
            f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
            return false;
        }
    }
    if (!fbo || fbo->size() != size)
        return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint backColour = 0, backDepth = 0, keptColour = 0, keptDepth = 0;
    GLenum backColourTarget = 0, backDepthTarget = 0, keptColourTarget = 0, keptDepthTarget = 0;
    // Stops at the first attachment that cannot be copied. The depth attachment carries the
    // stencil too where both share one image, as in a combined format.
    const bool found = Attached(f, BackFramebuffer(), GL_COLOR_ATTACHMENT0, backColour, backColourTarget) &&
                       Attached(f, BackFramebuffer(), GL_DEPTH_ATTACHMENT, backDepth, backDepthTarget) &&
                       Attached(f, fbo->handle(), GL_COLOR_ATTACHMENT0, keptColour, keptColourTarget) &&
                       Attached(f, fbo->handle(), GL_DEPTH_ATTACHMENT, keptDepth, keptDepthTarget);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    if (!found)
        return BlitFrame(fbo, keep);
    const GLsizei w = size.width(), h = size.height();
    if (keep) {
        copy(backColour, backColourTarget, 0, 0, 0, 0, keptColour, keptColourTarget, 0, 0, 0, 0, w, h, 1);
        copy(backDepth, backDepthTarget, 0, 0, 0, 0, keptDepth, keptDepthTarget, 0, 0, 0, 0, w, h, 1);
    } else {
        copy(keptColour, keptColourTarget, 0, 0, 0, 0, backColour, backColourTarget, 0, 0, 0, 0, w, h, 1);
        copy(keptDepth, keptDepthTarget, 0, 0, 0, 0, backDepth, backDepthTarget, 0, 0, 0, 0, w, h, 1);
    }
    if (glGetError() != GL_NO_ERROR)
        return BlitFrame(fbo, keep);
    return true;
}

// Keeps or restores the back frame. A restore is refused when no valid copy is kept or when the
// host's invalidation count has changed since the copy was taken.
bool VS_CanvasGLQt::BlitBack(bool keep)
{
    if (!keep) {
        if (!m_keptBackValid || !m_host || m_host->Invalidations() != m_keptInvalidations)
            return false;
        // The frame no longer follows from the operations received.
        const bool ok = BlitFrame(m_keptBack, false);
        if (ok)
            LoseSignature();
        return ok;
    }
    m_keptBackValid = false;
    m_keptBackValid = BlitFrame(m_keptBack, true);
    if (m_host)
        m_keptInvalidations = m_host->Invalidations();
    return m_keptBackValid;
}

bool VS_CanvasGLQt::KeepBackFrame() { return BlitBack(true); }

bool VS_CanvasGLQt::RestoreBackFrame() { return BlitBack(false); }

void VS_CanvasGLQt::DropBackFrame()
{
    m_keptBackValid = false;
    m_keptBack.reset();
}

bool VS_CanvasGLQt::Create(const PL_Window& window)
{
    m_host = VS_GLHost::ForWidget(window.GetQWidget());
    m_window = window;
    m_windowCanvas = true;
    m_overlaySaved = true;
    return true;
}

bool VS_CanvasGLQt::Create(VS_GLHost* host)
{
    m_host = host;
    m_windowCanvas = true;
    m_overlaySaved = true;
    return true;
}

// True only when the host's context is really the current one, since callers go on to issue OpenGL
// calls.
bool VS_CanvasGLQt::Current()
{
    m_pCurrentCanvas = this;
    if (!m_host || !m_host->MakeCurrent())
        return false;
    return m_host->Context() == QOpenGLContext::currentContext();
}

bool VS_CanvasGLQt::BeginDraw(bool backBuffer, bool clear, bool copyFront)
{
    // Checked here as well as in the base class, so a refused call does not change m_drewToFront
    // of the frame in progress.
    if (m_drawing)
        return false;
    m_drewToFront = !backBuffer;
    return VS_CanvasGL::BeginDraw(backBuffer, clear, copyFront);
}

// The base class draws the waiting shapes first, so they are in the frame when it is shown. A
// frame drawn to the back buffer with swap is presented; any other is flushed. Without a context
// neither happens.
void VS_CanvasGLQt::EndDraw(bool swap)
{
    VS_CanvasGL::EndDraw(swap);
    m_backEqFront = swap || m_drewToFront;
    if (HaveContext()) {
        if (swap && !m_drewToFront && m_host)
            m_host->Present();
        else
            glFlush();
    }
    m_pCurrentCanvas = nullptr;
}

bool VS_CanvasGLQt::GetDC(PL_DeviceContext& dc) const
{
    if (!m_window.GetQWidget())
        return false;
    dc.Create(m_window);
    return true;
}

unsigned VS_CanvasGLQt::BackFramebuffer() const
{
    return m_host ? m_host->BackFramebuffer() : 0;
}

unsigned VS_CanvasGLQt::FrontFramebuffer() const
{
    return m_host ? m_host->FrontFramebuffer() : 0;
}

// ---------------------------------------------------------------- the framework

VS_FrameworkGL* VS_FrameworkGL::GetInstance()
{
    static VS_FrameworkGL instance;
    return &instance;
}

// Half of what the driver allows, so 16384 gives 8192, or 256 with the conservative setting.
// Without a current context the shared one is borrowed for the question and released again. If no
// context can be had the result is 0, which the bitmap code takes as unknown.
unsigned VS_FrameworkGL::MaximumTileSize()
{
    if (PR_Preferences::GetInstance()->m_conservativeTextureManagement)
        return 256;
    GLint size = 0;
    if (QOpenGLContext::currentContext()) {
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    } else if (QOpenGLContext* share = VS_GLHost::ShareContext()) {
        QSurface* spare = VS_GLHost::SpareSurface();
        if (spare && share->makeCurrent(spare)) {
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
            share->doneCurrent();
        }
    }
    return static_cast<unsigned>(size > 0 ? size : 0) / 2;
}

namespace {
// The static object below registers the maker during static initialisation, so no other code has
// to call for it.
struct RegisterGL {
    RegisterGL()
    {
        // The maker returns null when the OpenGL functions cannot be mapped; the framework it
        // hands out is a static instance and must not be deleted.
        VS_Framework::RegisterFrameworkMaker(VS_Framework::OpenGL, []() -> VS_Framework* {
            VS_FrameworkGL* framework = VS_FrameworkGL::GetInstance();
            return framework->MapGLFunctions() ? framework : nullptr;
        });
    }
} g_registerGL;
} // namespace
