/*
 * Keeps two records: text lines in calls for what was asked, and Drawn entries for the geometry
 * behind the vertex and index draws. The array setters store bare pointers, and the render calls
 * read through them later, so a bound array must stay alive until the draws that use it are done.
 * Each Drawn entry copies its vertices, colours and model matrix, and therefore stays valid after
 * the arrays go away. TraceOps ties such a canvas to a render context and then empties the text
 * log, so a test starts with its own calls.
 */
#pragma once
// A canvas that records every call a back end receives, as one text line per
// call, with the data the bound arrays hold at the time of each draw.

#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_RenderContext.h"

#include <sstream>
#include <string>
#include <vector>

// The int casts make the channels print as numbers, since a byte-sized channel would be streamed
// as a character. Opaque red becomes "255,0,0,255".
inline std::string Str(const VS_RGBA& c)
{
    std::ostringstream s;
    s << int(c.red) << "," << int(c.green) << "," << int(c.blue) << "," << int(c.alpha);
    return s.str();
}

// Default stream formatting drops trailing zeros, so 1.0f prints as "1", while the widths and
// sizes logged through std::to_string print as "1.000000".
inline std::string Str(const VS_Vector& v)
{
    std::ostringstream s;
    s << v.x << "," << v.y << "," << v.z;
    return s.str();
}

class TraceCanvas : public VS_Canvas {
public:
    explicit TraceCanvas(bool swap = false, unsigned width = 100, unsigned height = 100)
        : VS_Canvas(swap), m_width(width), m_height(height)
    {
        m_model.IdentityMatrix();
        m_projection.IdentityMatrix();
    }

    std::vector<std::string> calls;
    // Vertices and colours of each drawn primitive, in draw order.
    struct Drawn {
        // The number the draw call received, kept untranslated.
        unsigned kind;
        std::vector<VS_Vector> vertices;
        std::vector<VS_RGBA> colours; // one per vertex, or one for the primitive
        VS_Matrix model;              // the model matrix at the time
    };
    std::vector<Drawn> drawn;

    void Log(const std::string& s) { calls.push_back(s); }
    // Compares whole lines, so the arguments must match as well, as in "SetColor 255,0,0,255".
    bool Has(const std::string& s) const
    {
        for (const auto& c : calls)
            if (c == s)
                return true;
        return false;
    }
    // rfind with position 0 can match only at the start of a line, which makes it a starts-with
    // test. The prefix "SetArray" also counts "SetArrays" lines; add the space to tell them apart.
    std::size_t CountPrefix(const std::string& prefix) const
    {
        std::size_t n = 0;
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0)
                ++n;
        return n;
    }

    void SetArrays(VS_Vector* v, VS_RGBA* c) override
    {
        m_v = v;
        m_c = c;
        Log("SetArrays");
    }
    // Clearing m_c makes later draws fall back to the single colour. The count is only logged; it
    // does not limit what a draw reads.
    void SetArray(VS_Vector* v, unsigned long count, VS_RGBA colour) override
    {
        m_v = v;
        m_c = nullptr;
        m_single = colour;
        Log("SetArray " + std::to_string(count) + " " + Str(colour));
    }
    // Leaves the bound arrays alone, so this colour shows up in a draw only while no colour array
    // is bound.
    void SetColor(VS_RGBA colour) override
    {
        m_single = colour;
        Log("SetColor " + Str(colour));
    }
    // m_single survives, so a draw after this still records one colour but no vertices.
    void ClearArrays() override
    {
        m_v = nullptr;
        m_c = nullptr;
        Log("ClearArrays");
    }
    void RenderVertices(unsigned kind, unsigned count, unsigned first, const VS_TextureCoord* tc,
                        const VS_CanvasTextureObj* texture) override
    {
        Log("RenderVertices " + std::to_string(kind) + " " + std::to_string(count) + " " + std::to_string(first) +
            (tc ? " tc" : "") + (texture ? " tex" : ""));
        Drawn d{kind, {}, {}, m_model};
        // Copies elements first to first + count - 1: first 2 and count 3 read 2, 3 and 4. Without
        // a vertex array the loop ends at once, yet the draw is still recorded.
        for (unsigned i = first; i < first + count && m_v; ++i) {
            d.vertices.push_back(m_v[i]);
            if (m_c)
                d.colours.push_back(m_c[i]);
        }
        // Without a colour array, the one entry stands for the whole primitive.
        if (!m_c)
            d.colours.push_back(m_single);
        drawn.push_back(d);
    }
    // Stores vertices in index order, so a repeated index gives a repeated vertex. Each array is
    // tested separately, so colours are recorded even when no vertices are bound.
    void RenderIndexVertices(unsigned kind, unsigned count, const unsigned long* indices) override
    {
        std::string s = "RenderIndexVertices " + std::to_string(kind) + " " + std::to_string(count);
        Drawn d{kind, {}, {}, m_model};
        for (unsigned i = 0; i < count; ++i) {
            s += " " + std::to_string(indices[i]);
            if (m_v)
                d.vertices.push_back(m_v[indices[i]]);
            if (m_c)
                d.colours.push_back(m_c[indices[i]]);
        }
        if (!m_c)
            d.colours.push_back(m_single);
        drawn.push_back(d);
        Log(s);
    }
    // Logs the two counts only; points add nothing to drawn.
    void Points(unsigned count, unsigned colourCount, const VS_Vector*, const VS_RGBA*) override
    {
        Log("Points " + std::to_string(count) + " " + std::to_string(colourCount));
    }
    void SetProjectionMatrixImpl(const VS_Matrix& m) override
    {
        // The new matrix is stored before the invalidation, so anything derived afterwards starts
        // from it.
        m_projection = m;
        InvalidateWorld2Device();
        Log("SetProjectionMatrixImpl");
    }
    void SetModelMatrixImpl(const VS_Matrix& m) override
    {
        m_model = m;
        InvalidateWorld2Device();
        Log("SetModelMatrixImpl");
    }
    void GetProjectionMatrix(VS_Matrix& m) const override { m = m_projection; }
    void GetModelMatrix(VS_Matrix& m) const override { m = m_model; }
    void SetDepthTestImpl(DepthMode mode) override { Log("SetDepthTestImpl " + std::to_string(mode)); }
    void SetBlendModeImpl(BlendMode mode) override { Log("SetBlendModeImpl " + std::to_string(mode)); }
    void SetLineWidthImpl(float w) override { Log("SetLineWidthImpl " + std::to_string(w)); }
    void SetPointSizeImpl(float s) override
    {
        // The base class runs too, so its own state follows the setting and is not merely logged.
        VS_Canvas::SetPointSizeImpl(s);
        Log("SetPointSizeImpl " + std::to_string(s));
    }
    void SetSmoothingImpl(bool on) override
    {
        VS_Canvas::SetSmoothingImpl(on);
        Log(std::string("SetSmoothingImpl ") + (on ? "1" : "0"));
    }
    void SetTransparencyImpl(bool on) override
    {
        VS_Canvas::SetTransparencyImpl(on);
        Log(std::string("SetTransparencyImpl ") + (on ? "1" : "0"));
    }
    // The flags are written as two adjacent digits, so (true, false) gives "SetDepthMode 10".
    void SetDepthMode(bool a, bool b) override
    {
        Log(std::string("SetDepthMode ") + (a ? "1" : "0") + (b ? "1" : "0"));
    }
    void SetSmoothShading(bool on) override { Log(std::string("SetSmoothShading ") + (on ? "1" : "0")); }
    void FillPathImpl() override { Log("FillPathImpl"); }
    void StrokePathImpl() override { Log("StrokePathImpl"); }
    void FillAndStrokePathImpl() override { Log("FillAndStrokePathImpl"); }
    void SetClippingPathImpl() override { Log("SetClippingPathImpl"); }
    void ClearClippingPathImpl() override { Log("ClearClippingPathImpl"); }
    void SetFillColorImpl(const VS_RGBA& c) override { Log("SetFillColorImpl " + Str(c)); }
    void SetStrokeColorImpl(const VS_RGBA& c) override { Log("SetStrokeColorImpl " + Str(c)); }
    void AddEllipseImpl(const VS_Vector& a, const VS_Vector& b) override
    {
        Log("AddEllipseImpl " + Str(a) + " " + Str(b));
    }
    void AddBitmapImpl(const BM_Bitmap&) override { Log("AddBitmapImpl"); }
    void BeginClippingMaskImpl(bool maskOnly) override
    {
        // Logged before the base runs, so the lines of any calls the base makes in turn come after
        // this one.
        Log(std::string("BeginClippingMaskImpl ") + (maskOnly ? "1" : "0"));
        VS_Canvas::BeginClippingMaskImpl(maskOnly);
    }
    void EndClippingMaskImpl() override
    {
        Log("EndClippingMaskImpl");
        VS_Canvas::EndClippingMaskImpl();
    }
    void ClearClippingMaskImpl() override
    {
        Log("ClearClippingMaskImpl");
        VS_Canvas::ClearClippingMaskImpl();
    }
    // Keeps the mode stack as the masks nest: begin pushes a drawing mode, end turns the top into
    // StencilTest, and clear pops it. Two begins without a clear leave two entries.
    void BeginStencil(bool maskOnly, VS_Shader* shader, const VS_Vector& min, const VS_Vector& max) override
    {
        Log(std::string("BeginStencil ") + (maskOnly ? "1" : "0") + (shader ? " shader " : " none ") + Str(min) +
            " " + Str(max));
        m_stencilModes.push_back(maskOnly ? StencilMaskOnly : StencilDrawAndMark);
    }
    void EndStencil() override
    {
        Log("EndStencil");
        // back() on an empty deque is undefined, so an end without a begin is only logged.
        if (!m_stencilModes.empty())
            m_stencilModes.back() = StencilTest;
    }
    void ClearStencil() override
    {
        Log("ClearStencil");
        if (!m_stencilModes.empty())
            m_stencilModes.pop_back();
    }
    void GetWindowPos(int& x, int& y, unsigned& w, unsigned& h) const override
    {
        x = y = 0;
        w = m_width;
        h = m_height;
    }
    double GetZProjected() override { return 0.0; }

    // Returns the live stack, so a test can change it as well as read it.
    std::deque<tStencilMode>& Modes() { return m_stencilModes; }
    const VS_Matrix& Model() const { return m_model; }
    const VS_Matrix& Projection() const { return m_projection; }
    using VS_CanvasObjBuilder::StartShapePrimitive;

private:
    unsigned m_width, m_height;
    VS_Matrix m_model, m_projection;
    // Borrowed from the caller and never freed here.
    VS_Vector* m_v = nullptr;
    VS_RGBA* m_c = nullptr;
    VS_RGBA m_single;
};

// A render context drawing on a given canvas.
class TraceOps : public CGraphicOps {
public:
    // The canvas must not be null, and it stays the caller's.
    explicit TraceOps(TraceCanvas* canvas)
    {
        VS_RendPart::Of(*this)->SetVisualCanvas(canvas);
        // The context's window is the canvas: conversions map onto its pixels.
        unsigned w = 0, h = 0;
        canvas->GetDimension(w, h);
        SetWindowCoord(0, 0, static_cast<int>(w), static_cast<int>(h));
        // Drops the lines that the binding above logged. Only the text log is emptied; drawn is
        // left as it was.
        canvas->calls.clear();
    }
};
