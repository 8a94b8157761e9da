// libharu through QLibrary: every function resolved by name, the canvas
// buffering one path at a time so a fill, a stroke or a gradient clip can be
// chosen after the path is known (libharu 2.3 has no shadings: a gradient
// fills its contour, used as a clip path, with bands fine enough to look
// smooth).
#include "export/pdf/PDF_Framework.h"

#include "core/platform/PL_DynamicLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QSaveFile>

#include <hpdf.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// This one list drives both the pointer table and the binding code, so a function added here is
// declared and looked up at once. Each name must be declared in hpdf.h, which supplies its type,
// and a library that lacks a single one of them is turned down.
#define VZ_PDF_FUNCTIONS(X)                                                                                            \
    X(HPDF_New)                                                                                                        \
    X(HPDF_Free)                                                                                                       \
    X(HPDF_SaveToStream)                                                                                               \
    X(HPDF_GetStreamSize)                                                                                              \
    X(HPDF_ReadFromStream)                                                                                             \
    X(HPDF_SetCompressionMode)                                                                                         \
    X(HPDF_AddPage)                                                                                                    \
    X(HPDF_Page_SetWidth)                                                                                              \
    X(HPDF_Page_SetHeight)                                                                                             \
    X(HPDF_Box_Array_New)                                                                                              \
    X(HPDF_Dict_Add)                                                                                                   \
    X(HPDF_Page_MoveTo)                                                                                                \
    X(HPDF_Page_LineTo)                                                                                                \
    X(HPDF_Page_CurveTo)                                                                                               \
    X(HPDF_Page_ClosePath)                                                                                             \
    X(HPDF_Page_Fill)                                                                                                  \
    X(HPDF_Page_Eofill)                                                                                                \
    X(HPDF_Page_Stroke)                                                                                                \
    X(HPDF_Page_EndPath)                                                                                               \
    X(HPDF_Page_Clip)                                                                                                  \
    X(HPDF_Page_GSave)                                                                                                 \
    X(HPDF_Page_GRestore)                                                                                              \
    X(HPDF_Page_Concat)                                                                                                \
    X(HPDF_Page_Rectangle)                                                                                             \
    X(HPDF_Page_Circle)                                                                                                \
    X(HPDF_Page_SetRGBFill)                                                                                            \
    X(HPDF_Page_SetRGBStroke)                                                                                          \
    X(HPDF_Page_SetLineWidth)                                                                                          \
    X(HPDF_Page_SetLineCap)                                                                                            \
    X(HPDF_Page_SetLineJoin)                                                                                           \
    X(HPDF_CreateExtGState)                                                                                            \
    X(HPDF_ExtGState_SetAlphaFill)                                                                                     \
    X(HPDF_ExtGState_SetAlphaStroke)                                                                                   \
    X(HPDF_Page_SetExtGState)

// The pointers are null until a library is bound. initFramework fills a local copy and stores it
// only when complete, so a half-bound table never gets into State().
struct Functions {
#define VZ_PDF_MEMBER(name) decltype(&::name) name = nullptr;
    VZ_PDF_FUNCTIONS(VZ_PDF_MEMBER)
#undef VZ_PDF_MEMBER
};

// A non-null library means f is fully bound; frameworkIsValid relies on that. path is the last
// candidate that got as far as a load attempt, so after a success it names the loaded library.
struct Loaded {
    std::unique_ptr<QLibrary> library;
    Functions f;
    QString error;
    QString path;
};

// Built on first use and shared by the whole process. Canvases keep a reference to the f inside
// it, so its address must stay fixed.
Loaded& State()
{
    static Loaded state;
    return state;
}

const char* const kSoname = "libhpdf-2.3.0.so";

// libharu reports through the handler and returns the code: nothing jumps.
void HPDF_STDCALL OnError(HPDF_STATUS, HPDF_STATUS, void* user)
{
    if (user)
        *static_cast<bool*>(user) = true;
}

// Calls go Open, NewPage, then paths and paint, then Close. Path points are kept in the caller's
// space, with y growing downwards, and are flipped only when EmitPath replays them. Without a page
// the paint calls do nothing. The canvas must be destroyed before closeFramework, because its
// destructor may still call through the function table.
class HaruCanvas : public PDF_Canvas {
public:
    explicit HaruCanvas(const Functions& f) : m_f(f) {}
    ~HaruCanvas() override
    {
        // Close sets m_doc to null after freeing it, so the document is freed here only when Close
        // was not reached.
        if (m_doc)
            m_f.HPDF_Free(m_doc);
    }

    bool Open(const QString& path) override
    {
        // The target is checked before any drawing is done, though nothing is written until Close.
        // A folder that does not exist counts as not writable, so it fails here too.
        const QFileInfo info(path);
        if (path.isEmpty() || info.isDir() || !QFileInfo(info.absolutePath()).isWritable() ||
            (info.exists() && !info.isWritable()))
            return false;
        // Kept absolute, so a change of working folder between Open and Close does not move the
        // output.
        m_file = info.absoluteFilePath();
        m_doc = m_f.HPDF_New(&OnError, &m_failed);
        if (!m_doc)
            return false;
        // Set before the first page is added, since libharu picks a page's stream filter when it
        // makes the page.
        m_f.HPDF_SetCompressionMode(m_doc, HPDF_COMP_ALL);
        return true;
    }

    // The field box goes in unflipped, so fy0 and fy1 are counted from the bottom edge of the
    // page, unlike the y of path points.
    void NewPage(int width, int height, int fx0, int fy0, int fx1, int fy1) override
    {
        if (!m_doc)
            return;
        m_page = m_f.HPDF_AddPage(m_doc);
        if (!m_page)
            return;
        // EmitPath and FillWithGradient subtract y from this height, so it has to be known before
        // the first paint call.
        m_height = height;
        m_f.HPDF_Page_SetWidth(m_page, HPDF_REAL(width));
        m_f.HPDF_Page_SetHeight(m_page, HPDF_REAL(height));
        const HPDF_Box box{HPDF_REAL(fx0), HPDF_REAL(fy0), HPDF_REAL(fx1), HPDF_REAL(fy1)};
        // The array comes from the page's own memory manager and passes to the page dictionary, so
        // it is not freed here. Reading mmgr reaches into libharu's struct, which ties the loaded
        // library to the layout in hpdf.h. If the array cannot be made, the page simply has no
        // ArtBox.
        if (HPDF_Array art = m_f.HPDF_Box_Array_New(m_page->mmgr, box))
            m_f.HPDF_Dict_Add(m_page, "ArtBox", art);
    }

    // Frees the document whether or not saving works, so a second call returns false and later
    // paint calls do nothing.
    bool Close() override
    {
        if (!m_doc)
            return false;
        // The document is made in memory and written here: libharu's own file
        // writer leaves the last buffered bytes unchecked, so a full disk
        // would pass for a written file.
        QByteArray bytes;
        bool made = m_f.HPDF_SaveToStream(m_doc) == HPDF_OK;
        const HPDF_UINT32 size = made ? m_f.HPDF_GetStreamSize(m_doc) : 0;
        made = made && size > 0;
        if (made) {
            bytes.resize(qsizetype(size));
            HPDF_UINT32 done = 0;
            // n goes in as the bytes still wanted and comes back as the bytes read. The
            // end-of-stream status may come with the last piece, so it is not a failure by itself;
            // a read of zero bytes ends the loop, which could otherwise spin forever. Only done ==
            // size counts as success.
            while (done < size) {
                HPDF_UINT32 n = size - done;
                const HPDF_STATUS status =
                    m_f.HPDF_ReadFromStream(m_doc, reinterpret_cast<HPDF_BYTE*>(bytes.data()) + done, &n);
                done += n;
                if ((status != HPDF_OK && status != HPDF_STREAM_EOF) || n == 0)
                    break;
            }
            made = done == size;
        }
        // The bytes are already copied out, so libharu's memory can go before the file is written.
        m_f.HPDF_Free(m_doc);
        m_doc = nullptr;
        m_page = nullptr;
        if (!made)
            return false;
        // Written beside and renamed over the target once every byte is out:
        // a failure leaves the file that was there.
        QSaveFile out(m_file);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        // Flushing before the commit brings out errors that a buffered write would hide.
        // cancelWriting drops the temporary file and leaves the target alone.
        if (out.write(bytes) != bytes.size() || !out.flush() || out.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return false;
        }
        return out.commit();
    }

    // Colours are only remembered here, with components from 0 to 255, and are applied when a path
    // is painted. They can therefore be set before or after the path is built.
    void SetFillColor(int r, int g, int b, int a) override { m_fill = {r, g, b, a}; }
    void SetLineColor(int r, int g, int b, int a) override { m_line = {r, g, b, a}; }

    void SetLineStart(int x, int y) override { m_path.push_back({kMove, {double(x), double(y)}}); }
    void AddLineSegment(int x, int y) override { m_path.push_back({kLine, {double(x), double(y)}}); }
    void AddCubicCurveSegment(int x, int y, int c1x, int c1y, int c2x, int c2y) override
    {
        // The end point comes first in the arguments but last in the element, which is the order
        // CurveTo wants. An end of (30,0) with controls (10,5) and (20,5) is stored as
        // 10,5,20,5,30,0.
        m_path.push_back({kCurve, {double(c1x), double(c1y), double(c2x), double(c2y), double(x), double(y)}});
    }
    void CloseLine() override { m_path.push_back({kClose, {}}); }
    // The paint methods leave the path in place, so one contour can be filled and then stroked.
    // Without this call the next contour would be added to the old one.
    void EndLine() override { m_path.clear(); }

    // Alpha and colour are set before EmitPath, because PDF allows no state changes between
    // building a path and painting it. The save and restore pair keeps them from reaching later
    // drawing; width, cap and join are set outside it and persist.
    void StrokeLine() override
    {
        if (!m_page || m_path.empty())
            return;
        m_f.HPDF_Page_GSave(m_page);
        SetAlpha(m_line.a, false);
        m_f.HPDF_Page_SetRGBStroke(m_page, m_line.r / 255.0f, m_line.g / 255.0f, m_line.b / 255.0f);
        EmitPath();
        m_f.HPDF_Page_Stroke(m_page);
        m_f.HPDF_Page_GRestore(m_page);
    }

    // Uses the nonzero winding rule, so a contour inside another leaves a hole only if it runs the
    // opposite way.
    void FillLine() override
    {
        if (!m_page || m_path.empty())
            return;
        m_f.HPDF_Page_GSave(m_page);
        SetAlpha(m_fill.a, true);
        m_f.HPDF_Page_SetRGBFill(m_page, m_fill.r / 255.0f, m_fill.g / 255.0f, m_fill.b / 255.0f);
        EmitPath();
        m_f.HPDF_Page_Fill(m_page);
        m_f.HPDF_Page_GRestore(m_page);
    }

    // Goes straight to the page and is not remembered, so a call made before NewPage has no
    // effect. The same holds for cap and join.
    void SetLineWidth(double width) override
    {
        if (m_page)
            m_f.HPDF_Page_SetLineWidth(m_page, HPDF_REAL(width));
    }
    void SetLineCap(int cap) override
    {
        // PDF defines just 0, 1 and 2 for caps as well as joins; other values are pulled to the
        // nearest end.
        if (m_page)
            m_f.HPDF_Page_SetLineCap(m_page, HPDF_LineCap(std::clamp(cap, 0, 2)));
    }
    void SetLineJoin(int join) override
    {
        if (m_page)
            m_f.HPDF_Page_SetLineJoin(m_page, HPDF_LineJoin(std::clamp(join, 0, 2)));
    }

    void DefineGradientFill(const QString& name, int kind, const std::vector<PDF_GradientStop>& stops) override
    {
        // Kind 1 is radial and any other value is linear. Stops past kMaxStops are dropped in the
        // caller's order, before sorting. The sort is stable so that two stops at one position
        // keep their order, which decides the colour on each side of a hard edge. Defining a name
        // again replaces the old gradient.
        Gradient g;
        g.radial = kind == 1;
        g.stops.assign(stops.begin(), stops.begin() + std::min<size_t>(stops.size(), kMaxStops));
        std::stable_sort(g.stops.begin(), g.stops.end(),
                         [](const PDF_GradientStop& a, const PDF_GradientStop& b) { return a.position < b.position; });
        m_gradients[name] = std::move(g);
    }

    // In gradient space a linear gradient runs along u from 0 to 1, and a radial one from the
    // origin to radius 1; m takes that space to the page. The path becomes the clip and the bands
    // are painted through it. An unknown name or a gradient without stops gives a flat fill in the
    // current colour.
    void FillWithGradient(const QString& name, const float m[6]) override
    {
        if (!m_page || m_path.empty())
            return;
        const auto found = m_gradients.find(name);
        if (found == m_gradients.end() || found->second.stops.empty()) {
            FillLine();
            return;
        }
        const Gradient& g = found->second;
        // Gradient space to PDF space: the matrix, then y flipped.
        const double a = m[0], b = -m[1], c = m[2], d = -m[3], e = m[4], f = m_height - m[5];
        // With a height of 100 and m = {50, 0, 0, 50, 10, 20}, a is 50, d is -50, e is 10 and f is
        // 80, so det is -2500. The gradient's origin at page point (10,20) lands at (10,80) in PDF
        // space.
        const double det = a * d - b * c;
        // A matrix that squeezes the gradient to a line or a point has no inverse, so the bands
        // could not be placed. The path is filled with the colour at 0 instead, which also stays
        // as the current fill colour.
        if (!std::isfinite(det) || std::fabs(det) < 1e-12) {
            const Rgba at = ColourAt(g, 0.0);
            m_fill = at;
            FillLine();
            return;
        }
        // The path's box in gradient space bounds the bands.
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        // Control points are counted as well: a curve never leaves the hull of its control points,
        // so the box may be loose but never too small. A close element has no points, and i + 1 <
        // size skips it without wrapping below zero.
        for (const Element& el : m_path)
            for (size_t i = 0; i + 1 < el.p.size(); i += 2) {
                const double px = el.p[i], py = m_height - el.p[i + 1];
                x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
            }
        double u0 = 1e300, v0 = 1e300, u1 = -1e300, v1 = -1e300;
        // All four corners go through the inverse matrix, since a rotated gradient can put the
        // extremes at any of them. With the numbers above, corner (35,55) has dx 25 and dy -25,
        // which gives u = 0.5 and v = 0.5.
        for (const auto& [px, py] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}) {
            const double dx = px - e, dy = py - f;
            const double u = (d * dx - c * dy) / det, v = (-b * dx + a * dy) / det;
            u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
        }

        // A clip and a matrix can only be undone by restoring the saved state. The path is emitted
        // before Concat because its points are in page space; everything after Concat is in
        // gradient space. EndPath finishes the clip path without painting it.
        m_f.HPDF_Page_GSave(m_page);
        EmitPath();
        m_f.HPDF_Page_Clip(m_page);
        m_f.HPDF_Page_EndPath(m_page);
        m_f.HPDF_Page_Concat(m_page, HPDF_REAL(a), HPDF_REAL(b), HPDF_REAL(c), HPDF_REAL(d), HPDF_REAL(e),
                             HPDF_REAL(f));
        // Bands at most a point wide along the gradient, only where the clip
        // can show them; neighbours of one colour are drawn as one band.
        const double along = g.radial ? std::max(std::hypot(a, b), std::hypot(c, d)) : std::hypot(a, b);
        const int bands = int(std::clamp(std::ceil(along), 256.0, 4096.0));
        if (!g.radial) {
            // The end colours carry on outside 0 to 1. With u0 = -0.3 the first band is 0.3 wide;
            // with u0 = 0.2, lo is 0, the width is zero and Band draws nothing.
            const double lo = std::min(u0, 0.0), hi = std::max(u1, 1.0);
            Band(ColourAt(g, 0.0), lo, v0, 0.0 - lo, v1 - v0);
            Band(ColourAt(g, 1.0), 1.0, v0, hi - 1.0, v1 - v0);
            // With 256 bands and u from 0.25 to 0.5, only bands 64 to 127 are drawn. A path wholly
            // outside 0 to 1 gives first == last, and the loop does not run.
            const int first = std::clamp(int(std::floor(u0 * bands)), 0, bands);
            const int last = std::clamp(int(std::ceil(u1 * bands)), 0, bands);
            for (int i = first; i < last;) {
                // Each band takes the colour at its middle, hence the half.
                const Rgba colour = ColourAt(g, (i + 0.5) / bands);
                int j = i + 1;
                while (j < last && ColourAt(g, (j + 0.5) / bands) == colour)
                    ++j;
                // Opaque bands overlap a little so no seam shows between them.
                const double overlap = colour.a == 255 && j < last ? 0.5 / bands : 0.0;
                Band(colour, double(i) / bands, v0, double(j - i) / bands + overlap, v1 - v0);
                i = j;
            }
        } else {
            // The radii the clip reaches: from its nearest to its farthest point.
            double far = 0.0;
            for (const auto& [u, v] : {std::pair{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}})
                far = std::max(far, std::hypot(u, v));
            // The origin clamped into the box is the box's nearest point to it, and lies at
            // distance 0 when the origin is inside. For u 0.5 to 1 and v -0.2 to 0.3 it is (0.5,
            // 0), so with 256 bands inner is 128 and the smaller rings are skipped.
            const double nu = std::clamp(0.0, u0, u1), nv = std::clamp(0.0, v0, v1);
            const double near = std::hypot(nu, nv);
            const int outer = std::clamp(int(std::ceil(far * bands)), 0, bands);
            const int inner = std::clamp(int(std::floor(near * bands)), 0, bands);
            // Translucent colours must not pile up: each ring leaves out the
            // discs inside it (even-odd), where opaque ones may cover them.
            const bool opaque = std::all_of(g.stops.begin(), g.stops.end(),
                                            [](const PDF_GradientStop& x) { return x.alpha >= 255; });
            // Outside radius 1 the last colour goes on. The rectangle covers the whole box, and
            // for translucent gradients the disc that the rings will fill is cut out of it.
            const Rgba beyond = ColourAt(g, 1.0);
            SetAlpha(beyond.a, true);
            m_f.HPDF_Page_SetRGBFill(m_page, beyond.r / 255.0f, beyond.g / 255.0f, beyond.b / 255.0f);
            m_f.HPDF_Page_Rectangle(m_page, HPDF_REAL(u0), HPDF_REAL(v0), HPDF_REAL(u1 - u0), HPDF_REAL(v1 - v0));
            if (opaque) {
                m_f.HPDF_Page_Fill(m_page);
            } else {
                m_f.HPDF_Page_Circle(m_page, 0, 0, HPDF_REAL(double(outer) / bands));
                m_f.HPDF_Page_Eofill(m_page);
            }
            // Runs from the outside in, so each smaller opaque disc covers the middle of the one
            // before. Going outwards, the larger discs would hide the smaller ones.
            for (int i = outer; i > inner;) {
                const Rgba colour = ColourAt(g, (i - 0.5) / bands);
                int j = i - 1;
                while (j > inner && ColourAt(g, (j - 0.5) / bands) == colour)
                    --j;
                // The ring (j, i] of one colour.
                SetAlpha(colour.a, true);
                m_f.HPDF_Page_SetRGBFill(m_page, colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f);
                m_f.HPDF_Page_Circle(m_page, 0, 0, HPDF_REAL(double(i) / bands));
                // When j is 0 the run reaches the centre and there is no inner disc to leave out.
                if (opaque || j == 0) {
                    m_f.HPDF_Page_Fill(m_page);
                } else {
                    m_f.HPDF_Page_Circle(m_page, 0, 0, HPDF_REAL(double(j) / bands));
                    m_f.HPDF_Page_Eofill(m_page);
                }
                i = j;
            }
        }
        // Drops the clip, the matrix, the alpha and the colour together. The buffered path remains
        // until EndLine.
        m_f.HPDF_Page_GRestore(m_page);
    }

private:
    struct Rgba {
        int r = 0, g = 0, b = 0, a = 255;
        // Equality over all four components, alpha included, is what lets neighbouring bands
        // merge.
        bool operator==(const Rgba&) const = default;
    };
    struct Gradient {
        bool radial = false;
        // Sorted by position, as ColourAt needs.
        std::vector<PDF_GradientStop> stops;
    };
    enum Kind { kMove, kLine, kCurve, kClose };
    struct Element {
        Kind kind;
        // Pairs of x and y in the caller's space: one pair for a move or a line, three for a
        // curve, none for a close.
        std::vector<double> p;
    };

    // Needs at least one stop, which FillWithGradient checks first. Positions outside the stops
    // take the nearest end colour.
    static Rgba ColourAt(const Gradient& g, double t)
    {
        const auto& s = g.stops;
        auto rgba = [](const PDF_GradientStop& x) { return Rgba{x.red, x.green, x.blue, x.alpha}; };
        if (t <= s.front().position)
            return rgba(s.front());
        for (size_t i = 1; i < s.size(); ++i) {
            if (t <= s[i].position) {
                // With red 0 at 0.2 and red 200 at 0.6, t = 0.3 gives w = 0.25 and red 50. With
                // two stops at 0.5, t = 0.5 stops at the first while anything above passes both,
                // which makes a sharp edge.
                const double span = double(s[i].position) - s[i - 1].position;
                const double w = span > 0.0 ? (t - s[i - 1].position) / span : 1.0;
                auto mix = [w](int x, int y) { return int(std::lround(x + (y - x) * w)); };
                return {mix(s[i - 1].red, s[i].red), mix(s[i - 1].green, s[i].green), mix(s[i - 1].blue, s[i].blue),
                        mix(s[i - 1].alpha, s[i].alpha)};
            }
        }
        return rgba(s.back());
    }

    void Band(const Rgba& colour, double x, double y, double w, double h)
    {
        // Written as a negated test so that a NaN size is dropped along with zero and negative
        // ones.
        if (!(w > 0.0) || !(h > 0.0))
            return;
        SetAlpha(colour.a, true);
        m_f.HPDF_Page_SetRGBFill(m_page, colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f);
        m_f.HPDF_Page_Rectangle(m_page, HPDF_REAL(x), HPDF_REAL(y), HPDF_REAL(w), HPDF_REAL(h));
        m_f.HPDF_Page_Fill(m_page);
    }

    // PDF sets opacity through a graphics state object, not a plain operator, so one object is
    // made for each alpha value and reused. Fill and stroke have separate caches because each
    // object carries only one of the two opacities. It must run before a path is begun. If no
    // object can be made, the opacity in force stays.
    void SetAlpha(int alpha, bool fill)
    {
        alpha = std::clamp(alpha, 0, 255);
        auto& cache = fill ? m_fillStates : m_strokeStates;
        auto it = cache.find(alpha);
        if (it == cache.end()) {
            HPDF_ExtGState state = m_f.HPDF_CreateExtGState(m_doc);
            if (!state)
                return;
            if (fill)
                m_f.HPDF_ExtGState_SetAlphaFill(state, HPDF_REAL(alpha / 255.0));
            else
                m_f.HPDF_ExtGState_SetAlphaStroke(state, HPDF_REAL(alpha / 255.0));
            it = cache.emplace(alpha, state).first;
        }
        m_f.HPDF_Page_SetExtGState(m_page, it->second);
    }

    // Replays the buffer without clearing it, turning y over: at height 100, a y of 20 becomes 80.
    // A path must start with a move, and the caller must paint it or clip with it next.
    void EmitPath()
    {
        auto y = [this](double v) { return HPDF_REAL(m_height - v); };
        for (const Element& el : m_path) {
            switch (el.kind) {
            case kMove:
                m_f.HPDF_Page_MoveTo(m_page, HPDF_REAL(el.p[0]), y(el.p[1]));
                break;
            case kLine:
                m_f.HPDF_Page_LineTo(m_page, HPDF_REAL(el.p[0]), y(el.p[1]));
                break;
            case kCurve:
                m_f.HPDF_Page_CurveTo(m_page, HPDF_REAL(el.p[0]), y(el.p[1]), HPDF_REAL(el.p[2]), y(el.p[3]),
                                      HPDF_REAL(el.p[4]), y(el.p[5]));
                break;
            case kClose:
                m_f.HPDF_Page_ClosePath(m_page);
                break;
            }
        }
    }

    // Refers to the table inside State() and is not a copy, so closeFramework clears it for
    // existing canvases as well.
    const Functions& m_f;
    HPDF_Doc m_doc = nullptr;
    HPDF_Page m_page = nullptr;
    bool m_failed = false;
    QString m_file;
    double m_height = 0.0;
    Rgba m_fill, m_line;
    std::vector<Element> m_path;
    std::map<QString, Gradient> m_gradients;
    // Keyed by alpha from 0 to 255. The objects belong to m_doc and end with it.
    std::map<int, HPDF_ExtGState> m_fillStates, m_strokeStates;
};

// An empty list means no override, so passing one to SetCandidates brings the default search back.
QStringList& Override()
{
    static QStringList candidates;
    return candidates;
}

} // namespace

void PDF_Framework::SetCandidates(const QStringList& candidates) { Override() = candidates; }

QStringList PDF_Framework::DefaultCandidates()
{
    if (!Override().isEmpty())
        return Override();
    QStringList out;
    // In each folder the versioned name is tried before the plain one, and folder order comes
    // before the loader's own search.
    for (const QString& folder : oswUtil::libraryFolders()) {
        out << QDir(folder).filePath(kSoname) << QDir(folder).filePath("libhpdf.so");
    }
    // A bare soname: the dynamic loader's own search, which never includes
    // the working folder.
    out << QString::fromLatin1(kSoname);
    return out;
}

// Takes the first candidate that loads and has every function. Once a library is loaded the
// candidates are ignored, so closeFramework has to come first to switch to another.
bool PDF_Framework::initFramework(const QStringList& candidates)
{
    Loaded& s = State();
    if (s.library)
        return true;
    s.error.clear();
    for (const QString& candidate : candidates) {
        // A relative path would be looked for from the working folder.
        if (candidate.contains('/') && !QFileInfo(candidate).isAbsolute())
            continue;
        // A bare name is not checked here, because only the loader knows where it will look.
        // Skipped candidates set no error, so if all are skipped the result is "not found".
        if (candidate.contains('/') && !QFileInfo::exists(candidate))
            continue;
        auto library = std::make_unique<QLibrary>(candidate);
        // Makes a library with unresolved symbols fail in load(), where the next candidate can be
        // tried, and not later in the middle of a drawing.
        library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
        s.path = candidate;
        if (!library->load()) {
            s.error = library->errorString();
            continue;
        }
        Functions f;
        bool complete = true;
// Goes on after a missing name, so the error names the last one not found. The cast trusts the
// header's signature, since a lookup by name cannot check it.
#define VZ_PDF_BIND(name)                                                                                              \
    f.name = reinterpret_cast<decltype(f.name)>(library->resolve(#name));                                              \
    if (!f.name) {                                                                                                     \
        complete = false;                                                                                              \
        s.error = QStringLiteral("missing function ") + QStringLiteral(#name);                                         \
    }
        VZ_PDF_FUNCTIONS(VZ_PDF_BIND)
#undef VZ_PDF_BIND
        if (!complete) {
            // Destroying a QLibrary does not unload it, so a rejected library has to be unloaded
            // explicitly.
            library->unload();
            continue;
        }
        s.f = f;
        // Ownership moves into State() so that the code behind the pointers stays loaded.
        s.library = std::move(library);
        return true;
    }
    if (s.error.isEmpty())
        s.error = QStringLiteral("not found");
    return false;
}

bool PDF_Framework::frameworkIsValid() { return State().library != nullptr; }
QString PDF_Framework::lastError() { return State().error; }
QString PDF_Framework::lastPath() { return State().path; }

// The pointers are cleared because they lead into code that may no longer be mapped. Every canvas
// must be gone by now.
void PDF_Framework::closeFramework()
{
    Loaded& s = State();
    if (s.library)
        s.library->unload();
    s.library.reset();
    s.f = Functions{};
}

// Does not load anything itself: initFramework must have succeeded, otherwise the result is null.
// The caller owns the canvas.
std::unique_ptr<PDF_Canvas> PDF_Framework::NewCanvas()
{
    if (!frameworkIsValid())
        return nullptr;
    return std::make_unique<HaruCanvas>(State().f);
}
