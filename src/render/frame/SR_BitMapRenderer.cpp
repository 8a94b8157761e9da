/*
 * Turns scene layers into polygons, polylines and textured quads in device pixels, and shades them
 * into a software canvas when the image is finished. StartNewImage puts a container on a stack,
 * the draw calls add to whichever container is on top, and stencil and flatten groups are pushed
 * above it and later folded into the one below. Shaders use samples kept by the renderer's texture
 * manager, while a registry beside it holds the converted images those samples point at. Teardown
 * therefore has a fixed order: layers, then samples, then images.
 */
#include "render/frame/SR_BitMapRenderer.h"

#include "render/CGraphicOpsRend.h"
#include "render/GR_TextLayerDrawer.h"
#include "render/frame/MMX_SoftRenderOptions.h"

#include "bitmap/BM_Pixel.h"
#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_VZTBitmap.h"
#include "canvas/VS_RenderContext.h"
#include "canvas/VS_TextureShader.h"
#include "canvas/software/SR_BitMapCanvas.h"
#include "canvas/software/SR_Layer.h"
#include "canvas/software/SR_PolyLine.h"
#include "canvas/software/SR_Polygon.h"
#include "canvas/software/SR_Shader.h"
#include "canvas/software/SR_Texture.h"
#include "core/geometry/UT_Measure.h"
#include "core/settings/PR_Preferences.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Texture.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/geometry/GR_BezierDiscretizer.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/graphics/GR_ColorTransform.h"
#include "vector/text/GR_TextLayer.h"

#include <QImage>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The images of texture colours as bitmaps the samplers can read, per texture
// manager. Cached samples keep pointing at a bitmap after its image, so an
// image that changes is retired, not freed, until the textures are freed.
struct TextureImage {
    // The source image's cacheKey at conversion. Qt gives an image a new key when its pixels
    // change, so a different key means the bitmap is out of date.
    qint64 key = 0;
    // Holds the converted pixels whose address is given to the bitmap, so it must live as long as
    // the bitmap does. Being declared before it, it is also destroyed after it.
    QImage image;
    std::unique_ptr<BM_PixelMap<BM_PixelBgra32>> bitmap;
};
struct TextureImages {
    // One image per colour id. The entries are heap objects, so a bitmap keeps its address when
    // its entry moves to the retired list.
    std::map<int64_t, std::unique_ptr<TextureImage>> current;
    std::vector<std::unique_ptr<TextureImage>> retired;
};
// Keyed by the manager's address, so one renderer can drop its images without touching another's.
// An entry has to be erased along with its manager, or a later manager at the same address would
// find the old images.
std::map<const SR_TextureManager*, TextureImages>& Registry()
{
    static std::map<const SR_TextureManager*, TextureImages> registry;
    return registry;
}

// Returns the cached bitmap while the image's key is unchanged and converts the image again
// otherwise. The registry keeps ownership of the result. Null comes back for an empty image or a
// failed conversion, and FillShader then paints black.
const BM_Bitmap* TextureBitmap(const SR_TextureManager* textures, int64_t colourId, const QImage& source)
{
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        return nullptr;
    TextureImages& images = Registry()[textures];
    std::unique_ptr<TextureImage>& slot = images.current[colourId];
    if (slot && slot->key == source.cacheKey())
        return slot->bitmap.get();
    // The move leaves the slot null, so if the conversion below fails no outdated bitmap is found
    // there and the next call tries again.
    if (slot)
        images.retired.push_back(std::move(slot));
    auto made = std::make_unique<TextureImage>();
    made->key = source.cacheKey();
    // Straight BGRA bytes, the order the 32-bit pixel maps read.
    made->image = source.convertToFormat(QImage::Format_ARGB32);
    if (made->image.isNull())
        return nullptr;
    // The non-const bits() gives the image its own pixels if it still shares them with the source,
    // so later edits of the source do not reach this bitmap. The row length is passed separately
    // because Qt may pad rows.
    made->bitmap = std::make_unique<BM_PixelMap<BM_PixelBgra32>>(
        made->image.bits(), unsigned(made->image.width()), unsigned(made->image.height()),
        unsigned(made->image.bytesPerLine()), false);
    slot = std::move(made);
    return slot->bitmap.get();
}

// Null when the context's canvas is of another kind, which makes DeviceMapping fail and the draw
// call add nothing.
SR_BitMapCanvas* SoftwareCanvas(const CGraphicOps& ops)
{
    return dynamic_cast<SR_BitMapCanvas*>(VS_RendPart::VisualCanvas(ops));
}

double Distance(const SR_Vector3D& a, const SR_Vector3D& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

GR_Point2d ToDevice(const SR_Matrix& m, const GR_Point2d& p) { return m.Transform2D(p.x, p.y); }

// Red goes in the lowest byte and alpha in the highest, so opaque red (255, 0, 0, 255) gives
// 0xFF0000FF. DrawVector groups lines by this value, so two colours that differ just in alpha stay
// apart.
uint32_t Packed(const VS_RGBA& c)
{
    return uint32_t(c.red) | uint32_t(c.green) << 8 | uint32_t(c.blue) << 16 | uint32_t(c.alpha) << 24;
}

void ApplyColourTransform(CGraphicOps& ops, SR_Shader& shader)
{
    if (const GR_GraphicOpsColorTransform* t = ops.GetColorTransform())
        SetShaderColourTransform(t->m_mul, t->m_add, shader);
}

// A palette colour's value through the context's colour transform.
VS_RGBA Transformed(CGraphicOps& ops, const VS_RGBA& c)
{
    const GR_GraphicOpsColorTransform* t = ops.GetColorTransform();
    return t ? t->ApplyColorTransform(c) : c;
}

// Where a fill's gradient or texture lies: its own placement, or (like the
// screen renderer) 5000 by 3500 model units from the contour box's lower corner.
GR_Matrix2x3 Placement(const GR_Color& colour, const GR_Box2d& box)
{
    if (colour.IsMatrixInitialized())
        return colour.GetMatrix();
    return GR_Matrix2x3(5000.0, 0.0, 0.0, 3500.0, box.IsEmpty() ? 0.0 : box.GetMin().x,
                        box.IsEmpty() ? 0.0 : box.GetMin().y);
}

SR_Shader* Constant(const VS_RGBA& c) { return new SR_ConstantShader(SR_Colour(c)); }

// Chooses the shader for a contour's fill from the kind of its colour: texture, gradient or flat.
// The result is newly allocated and never null, because a case that cannot be shaded falls back to
// a constant colour. The caller takes it over.
SR_Shader* FillShader(CGraphicOps& ops, const GR_Contour* contour, const GR_Color& paint, const SR_Matrix& fromDevice,
                      bool texturesSmooth, SR_TextureManager* textures, bool fillsAllowed)
{
    const CM_StylizedColor found = ops.GetColor(paint.GetColorID());
    const bool shaded = fillsAllowed && ops.m_shadedFills;
    const GR_Matrix2x3 placement = Placement(paint, contour->GetBox());
    GR_Matrix2x3 inverse;
    // Shaders go from a device pixel back to the model and from there into the gradient's or
    // texture's own space, so they need the inverse of the placement. A placement squashed to a
    // line or point has none.
    const bool invertible = inverse.MatrixInverse(placement);

    if (found.m_color && found.m_color->GetKindOfColor() != 0) {
        const auto* texture = dynamic_cast<const CM_Texture*>(found.m_color);
        const QImage* image = texture ? texture->GetBitmap(found.m_style) : nullptr;
        const BM_Bitmap* bitmap =
            (shaded && image && invertible) ? TextureBitmap(textures, paint.GetColorID().Value(), *image) : nullptr;
        // Without its image or a usable placement a texture shows opaque black,
        // as on screen.
        if (!bitmap)
            return Constant(VS_RGBA(0, 0, 0, 255));
        // Texture colours are keyed by object 0 and their colour id, while DrawImage uses a hook's
        // id with colour id 0. The two halves of the key keep the samples of both sources apart.
        return new SR_BitMapShader(inverse, fromDevice, SR_TextureKey(0, paint.GetColorID()), bitmap,
                                   texture->IsTile(found.m_style), texturesSmooth, textures);
    }
    const auto* colour = dynamic_cast<const CM_Color*>(found.m_color);
    if (colour && colour->GetColorType() != CM_Color::Solid) {
        // With shading turned off by the caller or the context, a gradient is reduced to the
        // single colour it gives for this style.
        if (!shaded)
            return Constant(Transformed(ops, colour->GetColor(found.m_style)));
        if (!invertible)
            return Constant(Transformed(ops, colour->GetColor(found.m_style)));
        std::vector<SR_GradientShader::ColourPos> stops;
        for (auto it = colour->Begin(found.m_style); it != colour->End(found.m_style); ++it) {
            const CM_GradientData marker = *it;
            SR_GradientShader::ColourPos stop;
            // Stops are stored with straight colour values, not multiplied by alpha.
            stop.colour = SR_ColourNonPreMul(VS_RGBA(marker.m_color));
            stop.position = float(marker.m_position);
            stops.push_back(stop);
        }
        if (stops.empty())
            return Constant(Transformed(ops, colour->GetColor(found.m_style)));
        const bool radial = colour->GetColorType() == CM_Color::RadialGradient;
        // One or two stops take the dual shader, three or more the general one. A gradient with
        // markers at 0, 0.5 and 1 therefore goes to the multiple shader.
        if (stops.size() < 3)
            return new SR_GradientShaderDual(inverse, fromDevice, stops, radial);
        return new SR_GradientShaderMultiple(inverse, fromDevice, stops, radial);
    }
    // Reached by solid colours, and also when the id resolves to no colour object; the context
    // then decides what the id looks like.
    return Constant(ops.ApplyColor(paint.GetColorID()));
}

// The 32-bit colour of a centre line, as the screen renderer resolves it.
VS_RGBA LineColour(CGraphicOps& ops, const GR_LineStyle& style)
{
    const CM_StylizedColor found = ops.GetColor(style.GetColorID());
    if (found.m_color && found.m_color->GetKindOfColor() != 0) {
        // A line cannot carry a texture, so it gets packed colour 0, which is black, made opaque.
        // The ul suffix selects the overload for packed values, not the one for colour ids.
        VS_RGBA c = ops.ApplyColor(0ul);
        c.alpha = 255;
        return c;
    }
    if (const auto* c = dynamic_cast<const CM_Color*>(found.m_color); c && c->GetColorType() != CM_Color::Solid) {
        // A line has one colour, so a gradient is represented by its value at position 0. Just
        // red, green and blue fit the packed form passed on below, which is why alpha is copied
        // over afterwards.
        const VS_RGBA at = c->GetColor(found.m_style, 0.0);
        VS_RGBA out = ops.ApplyColor(static_cast<unsigned long>(at.red) | static_cast<unsigned long>(at.green) << 8 |
                                     static_cast<unsigned long>(at.blue) << 16);
        out.alpha = at.alpha;
        return out;
    }
    return ops.ApplyColor(style.GetColorID());
}

// The flattening scale: the context's, doubled in drawing mode and then kept
// to the power of two below it (the float's mantissa cleared).
double FlatteningScale(const CGraphicOps& ops)
{
    float s = static_cast<float>(ops.GetDiscretizationScale());
    if (ops.IsInDrawingMode()) {
        // The mask keeps the sign and exponent bits: a context scale of 3 doubles to 6 and is cut
        // to 4, and 3.9 gives 7.8 and also 4. Small zoom steps thus flatten curves to the same
        // points. Outside drawing mode the scale is used as it is.
        s *= 2.0f;
        uint32_t bits;
        std::memcpy(&bits, &s, sizeof bits);
        bits &= 0xFF800000u;
        std::memcpy(&s, &bits, sizeof s);
    }
    return s;
}

} // namespace

// ---- free functions ----

bool SetTransformation(const CGraphicOps& ops, const VS_Matrix& canvasMatrix, SR_Matrix& out)
{
    SR_BitMapCanvas* canvas = SoftwareCanvas(ops);
    if (!canvas)
        return false;
    const double width = canvas->GetWidth(), height = canvas->GetHeight();

    SR_Matrix full;
    full.MatrixMult(canvasMatrix, ops.GetMatrix());
    const SR_Vector3D origin = full.Transform(SR_Vector3D(0, 0, 0));
    // Written as a negated comparison so that a depth that is not a number is rejected as well.
    if (!(origin.z <= 1.0))
        return false;

    // Maps -1 to 1 onto the canvas with y turned downwards. On a 640 by 480 canvas, (-1, 1)
    // becomes (0, 0) and (1, -1) becomes (640, 480).
    SR_Matrix viewport(SR_Matrix::eScale, width * 0.5, -height * 0.5, 1.0);
    viewport.Translate(SR_Vector3D(width * 0.5, height * 0.5, 0.0));
    VS_Matrix grabber = VS_Matrix::CreateIdentity();
    if (CGraphicOpsInteractIntrf* part = ops.RendPart())
        grabber = part->GetGrabberMatrix();
    SR_Matrix viewChain;
    viewChain.MatrixMult(ops.GetViewMatrix() * grabber, viewport);
    SR_Matrix chain;
    chain.MatrixMult(canvasMatrix, viewChain);

    const double along = Distance(chain.Transform(SR_Vector3D(1, 1, 0)), chain.Transform(SR_Vector3D(0, 0, 0)));
    const double wanted = Distance(full.Transform(SR_Vector3D(1, 1, 0)), origin);
    // If the diagonal is 3 pixels long in perspective and 2 without it, the drawing is enlarged by
    // 1.5. A chain that collapses the diagonal divides by zero, and the check below catches the
    // infinity or NaN.
    const double r = wanted / along;
    if (!std::isfinite(r) || r <= 0.0)
        return false;
    out.MatrixMult(SR_Matrix(SR_Matrix::eScale, r, r, 1.0), chain);
    const SR_Vector3D at = out.Transform(SR_Vector3D(0, 0, 0));
    // Scaling does not by itself put the origin where perspective shows it, so the remaining
    // difference in pixels is added last.
    out.Translate(SR_Vector3D(origin.x - at.x, origin.y - at.y, 0.0));
    return true;
}

void FeedContourPointsToPolygon(const GR_Contour* contour, const SR_StrokeInfoMap& strokes,
                                const std::vector<GR_Point2d>& points, SR_Polygon* polygon,
                                const SR_Matrix& toDevice)
{
    if (!contour || !polygon)
        return;
    const std::vector<GR_StrokeAccess> walk = contour->GetWalk();
    // A stroke that was never flattened yields a count of 0 and so adds no points, instead of
    // failing the whole contour.
    auto infoOf = [&strokes](const GR_VectorStroke* s) {
        auto it = strokes.find(s);
        return it == strokes.end() ? SR_DiscretizedVectorStrokeInfo() : it->second;
    };
    // Fewer than three distinct points enclose nothing.
    int total = 0;
    for (const GR_StrokeAccess& a : walk) {
        const SR_DiscretizedVectorStrokeInfo info = infoOf(a.GetStroke());
        // Neighbouring strokes share an end point, so each counts for one point less than it has.
        // Three straight strokes of 2 points give 3 and pass; two give 2 and are dropped, as they
        // only run there and back.
        total += info.count > 0 ? info.count - 1 : 0;
        if (total > 2)
            break;
    }
    if (total <= 2)
        return;
    polygon->OpenOutline();
    for (const GR_StrokeAccess& a : walk) {
        const SR_DiscretizedVectorStrokeInfo info = infoOf(a.GetStroke());
        if (info.count < 2 || size_t(info.first) + size_t(info.count) > points.size())
            continue;
        const bool forwards = a.GetExtremity() == GR_StrokeAccess::Tail;
        // Each stroke leaves out its last point: the next stroke starts there.
        for (int k = 0; k + 1 < info.count; ++k) {
            // With first 10 and count 4, a forward stroke adds points 10, 11, 12 and a backward
            // one 13, 12, 11. Either way the point left out is the one where the walk leaves the
            // stroke.
            const int index = forwards ? info.first + k : info.first + info.count - 1 - k;
            const GR_Point2d d = ToDevice(toDevice, points[size_t(index)]);
            polygon->Add(float(d.x), float(d.y));
        }
    }
    polygon->CloseOutline();
}

// Makes the shader, then feeds the contour's own boundary and those of its child components into
// one polygon, so they are scan converted together. The caller owns the returned polygon.
SR_Polygon* CreatePolygon(CGraphicOps& ops, const GR_Contour* contour, const SR_StrokeInfoMap& strokes,
                          const std::vector<GR_Point2d>& points, const SR_Matrix& toDevice,
                          const SR_Matrix& fromDevice, bool texturesSmooth, SR_TextureManager* textures,
                          bool orientation, bool /*flag3*/, bool fillsAllowed)
{
    if (!contour || contour->IsOutlineContour())
        return nullptr;
    const GR_Color* paint = contour->GetInsideColor().get();
    if (!paint || paint->GetColorID() == kCM_NoColorId)
        return nullptr;
    SR_Shader* shader = FillShader(ops, contour, *paint, fromDevice, texturesSmooth, textures, fillsAllowed);
    ApplyColourTransform(ops, *shader);
    auto polygon = std::make_unique<SR_Polygon>(orientation, shader);
    FeedContourPointsToPolygon(contour, strokes, points, polygon.get(), toDevice);
    // Tested before the children are added: if the contour itself encloses nothing, its children's
    // outlines must not turn into a fill of their own.
    if (polygon->GetOutlines().empty())
        return nullptr;
    for (const GR_Component* child : contour->GetChildren()) {
        if (child && !child->GetContours().empty())
            FeedContourPointsToPolygon(child->GetOutline(), strokes, points, polygon.get(), toDevice);
    }
    return polygon.release();
}

// ---- the adaptor ----

SR_BitMapRenderer::SR_BitMapRenderer(bool textureSmoothing, bool exactTransparency, bool flag3, bool /*fills*/,
                                     bool antiAliasing, bool edgeCoverage, bool keepAlpha)
    : m_exactTransparency(exactTransparency), m_textureSmoothing(textureSmoothing), m_flag3(flag3),
      m_edgeCoverage(edgeCoverage), m_antiAliasing(antiAliasing), m_keepAlpha(keepAlpha),
      m_textures(new SR_TextureManager)
{
}

SR_BitMapRenderer::~SR_BitMapRenderer()
{
    // Layers go first because their shaders hold textures, then the manager with its samples, and
    // the registry's bitmaps last because samples point at them.
    for (SR_LayerContainer* c : m_stack)
        delete c;
    m_stack.clear();
    delete m_textures;
    Registry().erase(m_textures);
}

SR_Options SR_BitMapRenderer::GetOptions() const
{
    SR_Options options;
    // Edge coverage is what sets this option. The separate anti-aliasing flag is handed to
    // SR_ShadeFrame directly.
    options.edgeAntiAliasing = m_edgeCoverage;
    options.keepAlpha = m_keepAlpha;
    return options;
}

// The budget is raised in StartNewImage, so ask after an image has been started.
bool SR_BitMapRenderer::TexturesSmooth() const { return m_textures->GetBudget() > 0; }

void SR_BitMapRenderer::StartNewImage()
{
    // The budget is raised only if both this renderer and the media library's option want
    // smoothing. This has to happen before any draw call, because shaders are told at creation
    // whether to smooth.
    if (m_textureSmoothing && MMX_SoftRenderOptions_TextureUseAA())
        m_textures->AdjustMemory(PR_Preferences::GetInstance()->GetTextureMemoryBufferSize());
    m_stack.push_back(new SR_LayerContainer);
}

namespace {

// Model points to the software canvas's pixels and back; false when the
// drawing is on no software canvas or the mapping cannot be inverted.
bool DeviceMapping(const CGraphicOps& ops, SR_Matrix& toDevice, SR_Matrix& fromDevice)
{
    SR_BitMapCanvas* canvas = SoftwareCanvas(ops);
    if (!canvas)
        return false;
    VS_Matrix canvasMatrix;
    canvas->GetModelMatrix(canvasMatrix);
    return SetTransformation(ops, canvasMatrix, toDevice) && fromDevice.MatrixInverse(toDevice);
}

} // namespace

void SR_BitMapRenderer::FinishImage()
{
    // Only the top container is shaded, so stencil and flatten groups must be closed before this
    // call for the whole image to be seen.
    if (auto* canvas = dynamic_cast<SR_BitMapCanvas*>(m_canvas); canvas && !m_stack.empty())
        SR_ShadeFrame(*canvas, *m_stack.back(), GetOptions(), m_exactTransparency, m_antiAliasing);
    for (SR_LayerContainer* c : m_stack)
        delete c;
    m_stack.clear();
    // Comes after the layers are deleted, since until then their shaders still hold the textures.
    m_textures->ClearUnused();
}

// Flattens each stroke once into a shared point list and uses those points for both fills and
// centre lines, so the two follow the same path. The result is one drawing layer on the top
// container, with lines kept apart from polygons.
void SR_BitMapRenderer::DrawVector(CGraphicOps& ops, const GR_Layer* layer)
{
    SR_Matrix toDevice, fromDevice;
    if (!layer || m_stack.empty() || !DeviceMapping(ops, toDevice, fromDevice))
        return;

    // The point order of scan conversion follows the handedness of the
    // device-to-model mapping.
    const SR_Vector3D ex = fromDevice.TransformFloatingVector(SR_Vector3D(1, 0, 0));
    const SR_Vector3D ey = fromDevice.TransformFloatingVector(SR_Vector3D(0, 1, 0));
    const bool orientation = SR_Vector3D::CrossProduct(ex, ey).z > 0.0;

    const double scale = FlatteningScale(ops);
    SR_StrokeInfoMap strokes;
    std::vector<GR_Point2d> points;
    for (const GR_VectorStroke* s : layer->GetStrokes()) {
        if (!s)
            continue;
        SR_DiscretizedVectorStrokeInfo info;
        // The discretizer appends to the shared list, so the size before the call is where this
        // stroke begins. A negative result is stored as 0, which later steps treat as having no
        // points.
        info.first = int(points.size());
        GR_BezierPathDiscretizer discretizer(scale);
        info.count = std::max(0, discretizer.Discretize(s->GetPath(), points));
        strokes[s] = info;
    }

    auto drawing = std::make_unique<SR_DrawingLayer>();
    const bool smooth = TexturesSmooth();
    for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it) {
        if (SR_Polygon* p = CreatePolygon(ops, *it, strokes, points, toDevice, fromDevice, smooth, m_textures,
                                          orientation, m_flag3, m_fills))
            drawing->GetPolygonContainer().Add(p);
    }

    // Centre lines are no part of a stencil's mask.
    if (!m_stack.back()->IsBuildingMask()) {
        const SR_Vector3D up = toDevice.TransformFloatingVector(SR_Vector3D(0, 1, 0));
        // Pixels per model unit, measured along the model's y axis. At 0.25, a thickness of 8
        // gives a half width of 2 pixels; a negative thickness keeps the hairline's 0.5.
        const double k = std::sqrt(up.x * up.x + up.y * up.y);
        for (const GR_VectorStroke* s : layer->GetStrokes()) {
            if (!s)
                continue;
            const GR_LineStyle& style = s->GetLineStyle();
            const int type = style.GetLineType();
            if (type != GR_LineStyle::Hairline && type != GR_LineStyle::ThickLine)
                continue;
            // Half widths: a hairline is one pixel wide at every zoom.
            float halfWidth = 0.5f;
            if (type == GR_LineStyle::ThickLine && style.GetThickness() >= 0.0f)
                halfWidth = float(style.GetThickness() * k);
            const VS_RGBA colour = LineColour(ops, style);
            const SR_DiscretizedVectorStrokeInfo info = strokes[s];
            if (info.count <= 0)
                continue;
            // Strokes of equal colour land in the same container, so setting its colour again for
            // a later stroke changes nothing.
            SR_PolyLineContainer& lines = drawing->GetPolyLineContainer(Packed(colour));
            lines.SetColour(SR_Colour(colour));
            auto* line = new SR_PolyLine(halfWidth, nullptr, style.GetLineFlag());
            for (int i = 0; i < info.count; ++i) {
                const GR_Point2d d = ToDevice(toDevice, points[size_t(info.first + i)]);
                line->Add(SR_Point(float(d.x), float(d.y)));
            }
            lines.Add(line);
        }
    }
    m_stack.back()->Add(drawing.release());
}

// Adds the bitmap as a quad centred on the model origin, as wide as the coordinate world and as
// high as the picture's proportions ask. A 400 by 300 picture has a = 0.75, so the quad is W by
// 0.75 W.
void SR_BitMapRenderer::DrawImage(CGraphicOps& ops, BM_VZTBitmap* payload)
{
    SR_Matrix toDevice, fromDevice;
    if (!payload || m_stack.empty() || !DeviceMapping(ops, toDevice, fromDevice))
        return;
    const BM_Bitmap* bitmap = payload->GetBitmap(false);
    if (!bitmap)
        return;
    const double width = payload->GetWidth(), height = payload->GetHeight();
    const double a = width == 0.0 ? height : height / width;
    const double W = UT_COORDINATE_WORLD_SIZE;

    // The cached samples of a payload are found by its hook's id, the one the
    // screen renderer gives it.
    auto* hook = dynamic_cast<VS_VZTBitmapHook*>(payload->GetHook());
    // Created on first use and left on the payload, so the id, and with it the cached samples, is
    // found again when the same payload is drawn later.
    if (!hook) {
        hook = new VS_VZTBitmapHook();
        payload->SetHook(hook);
    }
    const uint32_t object = uint32_t(VS_CanvasObjIdFriend::GetId(hook->GetCanvasObjId()));

    // Takes model points to the unit square: x = -W/2 becomes -0.5 and then 0, and x = W/2 becomes
    // 1. The shader expects this direction, as it does the inverted placement in FillShader.
    GR_Matrix2x3 texture = GR_Matrix2x3::CreateScale(GR_Vector2d(1.0 / W, 1.0 / (W * a)));
    texture.Translate(GR_Vector2d(0.5, 0.5));
    auto* shader = new SR_BitMapShader(texture, fromDevice, SR_TextureKey(object, UT_Id(0)), bitmap, false,
                                       TexturesSmooth(), m_textures);
    if (const GR_GraphicOpsColorTransform* t = ops.GetColorTransform(); t && !t->IsIdentityColorTransform())
        ApplyColourTransform(ops, *shader);

    auto* quad = new SR_Polygon(false, shader);
    quad->OpenOutline();
    for (const GR_Point2d& p : {GR_Point2d(-W / 2, -W / 2 * a), GR_Point2d(-W / 2, W / 2 * a),
                                GR_Point2d(W / 2, W / 2 * a), GR_Point2d(W / 2, -W / 2 * a)}) {
        const GR_Point2d d = ToDevice(toDevice, p);
        quad->Add(float(d.x), float(d.y));
    }
    quad->CloseOutline();
    auto* drawing = new SR_DrawingLayer;
    drawing->GetPolygonContainer().Add(quad);
    m_stack.back()->Add(drawing);
}

void SR_BitMapRenderer::DrawText(CGraphicOps& ops, const GR_TextLayer* layer)
{
    // Text is left out when no drawer of this type is installed. The cast is needed because the
    // drawer takes a non-const layer.
    if (auto* drawer = dynamic_cast<GR_TextLayerDrawer*>(GR_TextLayerDrawerIntrf::Installed()))
        drawer->DrawImage(const_cast<GR_TextLayer*>(layer), ops);
}

void SR_BitMapRenderer::BeginStencil(bool) { m_stack.push_back(new SR_StencilLayer); }

// Ends the mask but leaves the group on the stack, so what is drawn next still goes into the same
// stencil. ClearStencil is what closes it.
void SR_BitMapRenderer::EndStencil()
{
    if (!m_stack.empty())
        if (auto* stencil = dynamic_cast<SR_StencilLayer*>(m_stack.back()))
            stencil->EndStencil();
}

namespace {
// Pops the top group and adds it, as one layer, to the container below (a
// group with nothing below is dropped).
template <class Group> void CloseGroup(std::vector<SR_LayerContainer*>& stack)
{
    if (stack.empty())
        return;
    // The type is checked before popping, so an unmatched end leaves the stack as it was.
    auto* group = dynamic_cast<Group*>(stack.back());
    if (!group)
        return;
    stack.pop_back();
    if (stack.empty())
        delete group;
    else
        stack.back()->Add(group);
}
} // namespace

void SR_BitMapRenderer::ClearStencil() { CloseGroup<SR_StencilLayer>(m_stack); }

void SR_BitMapRenderer::BeginFlatten(CGraphicOps&, bool) { m_stack.push_back(new SR_FlattenLayer); }

void SR_BitMapRenderer::EndFlatten(CGraphicOps&, bool, const VS_RGBA&) { CloseGroup<SR_FlattenLayer>(m_stack); }

void SR_BitMapRenderer::FreeTextureMemory()
{
    // While an image is collected its shaders hold textures: only the others go.
    if (!m_stack.empty()) {
        m_textures->ClearUnused();
        return;
    }
    // Samples are purged before the registry entry is erased, because they point into its bitmaps.
    m_textures->Purge();
    Registry().erase(m_textures);
}
