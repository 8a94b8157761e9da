// Frames of a typical scene through the frame renderer: 48 painted elements
// edged by pencil lines, gradient and texture fills, a text and a drop-shadow
// effect, seen through a camera. Rendered at 1920 x 1080 and as a 128 x 96
// thumbnail with the software adaptor (exact transparency on and off, texture
// smoothing on and off) and through the screen adaptor on the QPainter and
// OpenGL canvases (off-screen; run under xvfb-run). Beside each software frame,
// cairo and QPainter fill and stroke the same flattened polygons and polylines
// (taken from the software adaptor's layer tree, outside the timing); the
// counters give ms per frame and the ratio of our time to each peer's.
//
//   xvfb-run -a build/bench/bin/bench_frame

#include "canvas/software/SR_BitMapCanvas.h"
#include "canvas/software/SR_Layer.h"
#include "canvas/software/SR_PolyLine.h"
#include "canvas/software/SR_Polygon.h"
#include "canvas/software/SR_Shader.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/FX_Effects.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_CameraLevelObj.h"
#include "render/CGraphicOpsRend.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "render/frame/VS_FrameRenderer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/geometry/GR_BezierDiscretizer.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/text/FontManager.h"
#include "vector/text/GR_TextLayer.h"

#include "BenchGuiMain.h"
#include "BenchTiming.h"
#include "render/RenderHelpers.h"
#include "support/OffscreenCanvas.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <optional>
#include <random>

namespace {

// A wobbly ring of pencil-lined strokes, painted inside.
void Blob(GR_Layer* layer, std::mt19937& rng, double cx, double cy, double r, const GR_LineStyle& pencil,
          const UT_SharedPtr<GR_Color>& paint)
{
    // Each vertex lies between 0.85 and 1.15 times r from the centre, so a ring of r = 100 wobbles
    // between 85 and 115. Each vertex takes one value from the caller's generator, which is passed
    // by reference, so the shapes depend on the order of the calls.
    std::uniform_real_distribution<double> u(0.85, 1.15);
    std::vector<GR_Point2d> ring;
    for (int i = 0; i < 12; ++i) {
        const double a = 2 * M_PI * i / 12, k = r * u(rng);
        ring.emplace_back(cx + k * std::cos(a), cy + k * std::sin(a));
    }
    // One stroke joins each vertex to the next, and the modulo closes the ring: at i = 11 the
    // stroke ends on ring[0]. Neighbouring strokes share their end points exactly. The middle
    // point is shifted right by 5% of r, so the edges are not quite straight.
    for (size_t i = 0; i < ring.size(); ++i) {
        const GR_Point2d& p = ring[i];
        const GR_Point2d& q = ring[(i + 1) % ring.size()];
        rt::AddStroke(layer, rt::Polyline({p, GR_Point2d((p.x + q.x) / 2 + r * 0.05, (p.y + q.y) / 2), q}), pencil);
    }
    // The strokes have to be in the layer before its contours are walked. Paint goes only to
    // contours that are not outlines, that hold the centre and that have no inside colour yet.
    for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it)
        if (!(*it)->IsOutlineContour() && (*it)->IsContaining(GR_Point2d(cx, cy), GR_Constants::FillType(0)) &&
            !(*it)->GetInsideColor())
            (*it)->SetContourColor(paint);
}

// Builds the same scene on each construction, since the generator has a fixed seed; this lets the
// runs of different kinds and sizes be compared.
struct Scene {
    Scene()
    {
        scene.Initialize(1, UT_String("S"), &palettes);
        palette = palettes.CreateNewPalette(UT_String("P"), UT_String("s"));
        const CM_StyleId style = palette->GetCurrentStyleId();
        std::vector<CM_Color*> colours;
        for (int i = 0; i < 6; ++i) {
            auto* c = new CM_Color(style, UT_String("c"), CM_Color::Solid, 0, false);
            // The factors keep each channel within a byte: i = 0 gives (0, 200, 90) and i = 5
            // gives (200, 50, 90).
            c->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(uint8_t(40 * i), uint8_t(200 - 30 * i), 90, 255)));
            palette->AddColor(c);
            colours.push_back(c);
        }
        auto* gradient = new CM_Color(style, UT_String("g"), CM_Color::LinearGradient, 0, false);
        gradient->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(250, 200, 0, 255)));
        gradient->AddColorMarker(style, CM_GradientData(0.5, CM_Rgba(250, 40, 90, 255)));
        gradient->AddColorMarker(style, CM_GradientData(1.0, CM_Rgba(30, 60, 220, 255)));
        palette->AddColor(gradient);
        QImage checker(64, 64, QImage::Format_ARGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                checker.setPixel(x, y, (x / 8 + y / 8) % 2 ? qRgb(30, 30, 30) : qRgb(240, 160, 40));
        auto* texture = new CM_Texture(style, UT_String("t"), checker, true);
        palette->AddColor(texture);
        // The ink has to exist before the pencil style below, which refers to it by colour id. Its
        // alpha of 200 makes the lines partly transparent, so drawing them involves blending.
        auto* ink = new CM_Color(style, UT_String("ink"), CM_Color::Solid, 0, false);
        ink->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(20, 20, 60, 200)));
        palette->AddColor(ink);
        const GR_LineStyle pencil(GR_LineStyle::ThickLine, ink->GetColorId(), 12.0f, true);

        // The camera and the effect take ids 900 and 901, clear of the elements, which use 1 to
        // 48.
        auto* camera = AS_CameraLevelObj::BuildCamera(UT_String("camera"), DopeSheetLevelId(900), 10, 1920, 1080);
        scene.AddLevel(camera, false);
        scene.SetCurrentCamera(camera);
        auto* shadow = new FX_DropShadow;
        shadow->m_origin[0] = 40;
        shadow->m_origin[1] = -40;
        shadow->m_opacity = 0.5f;
        AS_EffectLevel* effect = AS_EffectLevel::BuildLevel(UT_String("shadow"), DopeSheetLevelId(901), shadow);
        effect->SetRange(10);
        scene.AddLevel(effect, false);

        std::mt19937 rng(11);
        std::uniform_real_distribution<double> x(-1100, 1100), y(-600, 600);
        AS_SPCompositionOrder* order = scene.GetSPCompositionOrder();
        // Per element the generator yields the ring's values first, then the x and the y offset.
        // Adding a draw anywhere in this loop moves and reshapes all that follows.
        for (int i = 0; i < 48; ++i) {
            auto* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String("e"), DopeSheetLevelId(i + 1));
            const DopeSheetDrawingId id = level->CreateDrawing();
            auto* drawing = new GR_VectorDrawingObj;
            level->GetDrawing(id)->SetDrawingObj(drawing);
            level->SetCellDrawingId(id, 0, 10);
            auto* layer = new GR_Layer(drawing, GR_Layer::General);
            drawing->InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
            // Elements cycle through the six solid colours unless one of the two tests below
            // replaces the paint. Gradients land on 3, 11, 19 and so on, textures on 5, 13, 21 and
            // so on: six elements each, which leaves 36 solid ones.
            UT_SharedPtr<GR_Color> paint = GR_Color::CreateWith(colours[size_t(i) % colours.size()]->GetColorId());
            if (i % 8 == 3)
                paint = GR_Color::CreateWith(gradient->GetColorId(), GR_Matrix2x3(300, 0, 0, 300, -150, -150));
            if (i % 8 == 5)
                paint = GR_Color::CreateWith(texture->GetColorId(), GR_Matrix2x3(120, 0, 0, 120, 0, 0));
            // The ring is drawn round the drawing's own origin and the level offsets below put it
            // in its place. Nominal radii run from 100 to 140 in steps of 10.
            Blob(layer, rng, 0, 0, 100 + 10 * (i % 5), pencil, paint);
            if (i == 0) {
                auto* text = new GR_TextLayer();
                auto* node = new GR_TextNode(text);
                if (!drawing->InsertTextNodeAt(UT_NodePosition{0, 0}, *node))
                    delete node;
                const FontManager::FontList* fonts = nullptr;
                FontManager::getAvailableFonts(fonts);
                // The font is chosen by its position in the list. Without a match, or without a
                // list, setFont is not called and the text keeps the font it started with.
                for (unsigned f = 0; fonts && f < fonts->size(); ++f)
                    if ((*fonts)[f].first == "DejaVu Sans book")
                        text->setFont(f);
                text->setSize(120);
                text->insertString(UT_String("Frame 1"));
                text->selectAll();
                text->setFillColor(static_cast<long long>(colours[1]->GetColorId().Value()));
            }
            level->SetOffsetEW(x(rng));
            level->SetOffsetNS(y(rng));
            // Elements are spread over seven depths, from 0 to 240 in steps of 40; element 8, for
            // example, gets 40.
            level->SetOffsetFB(double(i % 7) * 40.0);
            scene.AddLevel(level, false);
            // The level must already be in the scene, because its index is looked up in the
            // composition order by id. Both indices are looked up anew for each element rather
            // than kept across the changes of order. Elements 0 to 5 go under the shadow, which
            // covers the text (0), a gradient (3) and a texture (5).
            if (i < 6)
                order->ChangeParent(order->GetIdxFromLevelId(level->GetLevelId()),
                                    order->GetIdxFromLevelId(effect->GetLevelId()));
        }
    }
    // Declared before the scene, which is given its address, so that it is constructed earlier and
    // destroyed later.
    CM_PaletteList palettes;
    CM_Palette* palette = nullptr;
    CDopeSheetObj scene;
};

// The software adaptor, keeping a copy of the flattened geometry it shades.
struct Capturing : SR_BitMapRenderer {
    // Either the rings of a filled polygon or one open polyline, in device coordinates. Both peers
    // choose between fill and stroke by testing halfWidth alone.
    struct Shape {
        std::vector<std::vector<SR_Point>> rings;
        QColor colour;
        float halfWidth = 0;  // > 0: a polyline
    };
    Capturing(bool smooth, bool exact) : SR_BitMapRenderer(smooth, exact, false, false, true, true, false) {}
    void DrawVector(CGraphicOps& ops, const GR_Layer* layer) override
    {
        // The base class draws first, because the polygons read below come from the layer it
        // leaves at the back of the stack.
        SR_BitMapRenderer::DrawVector(ops, layer);
        // The flag is tested first, so a timed frame pays for little more than this check.
        if (!capture || GetStack().empty() || GetStack().back()->GetLayers().empty())
            return;
        auto* drawing = dynamic_cast<SR_DrawingLayer*>(GetStack().back()->GetLayers().back());
        if (!drawing)
            return;
        for (const SR_Polygon* p : drawing->GetPolygonContainer().GetPolygons()) {
            Shape s;
            s.rings = p->GetOutlines();
            // Only a constant shader has a single colour to copy. Gradients and textures become
            // mid grey, so the peers do a flat fill where our renderer shades.
            const auto* c = dynamic_cast<const SR_ConstantShader*>(p->GetShader());
            s.colour = c ? QColor(int(c->GetColour().red), int(c->GetColour().green), int(c->GetColour().blue))
                         : QColor(128, 128, 128);
            shapes.push_back(std::move(s));
        }
        // The lines, flattened the way the adaptor does.
        auto* canvas = dynamic_cast<SR_BitMapCanvas*>(VS_RendPart::VisualCanvas(ops));
        SR_Matrix toDevice;
        VS_Matrix m;
        if (!canvas)
            return;
        canvas->GetModelMatrix(m);
        if (!SetTransformation(ops, m, toDevice))
            return;
        // The length of the transformed unit vertical gives the scale for line widths. With k =
        // 0.5 a thickness of 12 becomes a half width of 6, and the peers stroke it 2 * 6 = 12
        // pixels wide.
        const SR_Vector3D up = toDevice.TransformFloatingVector(SR_Vector3D(0, 1, 0));
        const double k = std::sqrt(up.x * up.x + up.y * up.y);
        for (const GR_VectorStroke* st : layer->GetStrokes()) {
            if (st->GetLineStyle().GetLineType() != GR_LineStyle::ThickLine)
                continue;
            std::vector<GR_Point2d> pts;
            // Uses the discretization scale of the current graphic state, so the number of points
            // follows the scale at which the drawing is rendered.
            GR_BezierPathDiscretizer(ops.GetDiscretizationScale()).Discretize(st->GetPath(), pts);
            Shape s;
            s.rings.emplace_back();
            for (const GR_Point2d& p : pts) {
                const GR_Point2d d = toDevice.Transform2D(p.x, p.y);
                s.rings.back().emplace_back(float(d.x), float(d.y));
            }
            s.halfWidth = float(st->GetLineStyle().GetThickness() * k);
            // Repeats the values of the ink colour in Scene by hand; if one changes, the other has
            // to follow.
            s.colour = QColor(20, 20, 60, 200);
            shapes.push_back(std::move(s));
        }
    }
    bool capture = false;
    // Each captured render appends to this list and nothing empties it, so capture is switched on
    // for a single frame.
    std::vector<Shape> shapes;
};

// Paths and image are made before the clock starts, so the time covers clearing, painting and the
// painter's own set-up and end. The points are already in device coordinates and need no
// transform.
double QtPeer(const std::vector<Capturing::Shape>& shapes, int w, int h)
{
    std::vector<QPainterPath> paths;
    for (const auto& s : shapes) {
        QPainterPath path;
        // With the odd-even rule an inner ring cuts a hole in the outer one, whatever their
        // directions.
        path.setFillRule(Qt::OddEvenFill);
        for (const auto& ring : s.rings)
            for (size_t i = 0; i < ring.size(); ++i)
                i == 0 ? path.moveTo(ring[i].x, ring[i].y) : path.lineTo(ring[i].x, ring[i].y);
        paths.push_back(path);
    }
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    return Millis([&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (size_t i = 0; i < shapes.size(); ++i) {
            if (shapes[i].halfWidth > 0) {
                painter.strokePath(paths[i], QPen(shapes[i].colour, 2 * shapes[i].halfWidth, Qt::SolidLine,
                                                  Qt::RoundCap, Qt::RoundJoin));
            } else {
                painter.fillPath(paths[i], shapes[i].colour);
            }
        }
    });
}

// Same shapes, background and line style as in QtPeer. Here the path belongs to the context and is
// used up by each fill or stroke, so it is rebuilt inside the timed part.
double CairoPeer(const std::vector<Capturing::Shape>& shapes, int w, int h)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    const double ms = Millis([&] {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (const auto& s : shapes) {
            cairo_new_path(cr);
            for (const auto& ring : s.rings)
                for (size_t i = 0; i < ring.size(); ++i)
                    i == 0 ? cairo_move_to(cr, ring[i].x, ring[i].y) : cairo_line_to(cr, ring[i].x, ring[i].y);
            cairo_set_source_rgba(cr, s.colour.redF(), s.colour.greenF(), s.colour.blueF(), s.colour.alphaF());
            if (s.halfWidth > 0) {
                cairo_set_line_width(cr, 2 * s.halfWidth);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                cairo_stroke(cr);
            } else {
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_fill(cr);
            }
        }
        // Completes any pending drawing before the clock stops.
        cairo_surface_flush(surface);
    });
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return ms;
}

// The values are passed as benchmark arguments and show up in the run names, as in kind:0.
enum Kind { SoftwareExact = 0, SoftwareScreenDoor = 1, SoftwareExactUnsmoothed = 2, Painter = 3, GL = 4 };

void BM_Frame(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const bool thumbnail = state.range(1) != 0;
    const unsigned w = thumbnail ? 128 : 1920, h = thumbnail ? 96 : 1080;
    // Either screen or the pair bitmap and software is filled, depending on the kind; canvas only
    // borrows from them. They are declared outside the inner block so that they outlive the scene
    // and the renderer.
    std::optional<OffscreenCanvas> screen;
    std::unique_ptr<VS_Canvas> bitmap;
    std::unique_ptr<Capturing> software;
    VS_Canvas* canvas = nullptr;
    if (kind == GL || kind == Painter) {
        screen.emplace(kind == GL ? OffscreenCanvas::Kind::GL : OffscreenCanvas::Kind::Painter, w, h);
        if (!screen->Valid()) {
            state.SkipWithError("no OpenGL context (run under xvfb-run)");
            return;
        }
        canvas = screen->canvas();
    } else {
        bitmap = std::make_unique<SR_BitMapCanvasQImage>();
        // The flags are smoothing, then exact transparency: kind 0 gives (true, true), kind 1
        // (true, false) and kind 2 (false, true).
        software = std::make_unique<Capturing>(kind != SoftwareExactUnsmoothed, kind != SoftwareScreenDoor);
        canvas = bitmap.get();
    }
    {
        // Made after the framework, which learns of the colours as they are made.
        Scene scene;
        VS_FrameRenderer fr;
        // For the two screen kinds software is empty, so a null adaptor is passed here.
        fr.Setup(true, w, h, canvas, nullptr, software.get(), 32);
        canvas->SetWindowPos(0, 0, w, h);
        fr.SetRenderScene(&scene.scene);
        auto frame = [&] {
            fr.Render(0);
            benchmark::DoNotOptimize(canvas->GetPixel(1, 1));
        };
        // One frame ahead of the loop keeps the work of a first render out of the measured ones.
        frame();
        for (auto _ : state)
            frame();
        // The counters rest on this separate measurement, not on the loop's time. A frame of 30 ms
        // against a peer's 20 ms gives a ratio of 1.5, so above 1 we are slower.
        const double ours = Millis(frame);
        state.counters["ms_per_frame"] = ours;
        if (software) {
            // Capture happens after our own timing is done, so copying the geometry does not weigh
            // on it.
            software->capture = true;
            fr.Render(0);
            software->capture = false;
            state.counters["shapes"] = double(software->shapes.size());
            state.counters["vs_QPainter"] = ours / QtPeer(software->shapes, int(w), int(h));
            state.counters["vs_cairo"] = ours / CairoPeer(software->shapes, int(w), int(h));
        }
        // Detaches the scene while both objects are still alive; the renderer is then destroyed
        // before the scene, in reverse order of declaration.
        fr.SetRenderScene(nullptr);
    }
}

} // namespace

// Five kinds at two sizes; the second argument is 0 for the full frame and 1 for the thumbnail.
BENCHMARK(BM_Frame)
    ->ArgNames({"kind", "thumb"})
    ->Args({SoftwareExact, 0})
    ->Args({SoftwareScreenDoor, 0})
    ->Args({SoftwareExactUnsmoothed, 0})
    ->Args({Painter, 0})
    ->Args({GL, 0})
    ->Args({SoftwareExact, 1})
    ->Args({SoftwareScreenDoor, 1})
    ->Args({SoftwareExactUnsmoothed, 1})
    ->Args({Painter, 1})
    ->Args({GL, 1})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarksInGuiApplication(argc, argv); }
