/*
 * Computes an image's rectangle in model units and submits it to the canvas as a pick shape, a
 * texture or a frame. Draw takes the texture from the shared cache, building it on a miss or when
 * dirty, and then lays the tint over it if a colour transform is active. The texture and the tint
 * both start from ImageRect, so they cover the same area.
 */
#include "render/GR_ImageRenderer.h"

#include "bitmap/BM_VZTBitmap.h"
#include "canvas/VS_Canvas.h"
#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_Framework.h"
#include "canvas/VS_RenderContext.h"
#include "canvas/VS_TextureShader.h"
#include "core/geometry/UT_Measure.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <cmath>

namespace {
// Grey with red, green and blue 64 and alpha 0, as a colour word.
constexpr unsigned long kTintGrey = 0x00404040ul;
constexpr double kCell = 200.0;
constexpr double kSquare = 50.0;

// The strip forms triangles a-b-c and b-c-d, so b and c must be diagonally opposite corners;
// corners passed in perimeter order would leave part of the rectangle uncovered.
void strip(VS_Canvas* canvas, const VS_Vector& a, const VS_Vector& b, const VS_Vector& c, const VS_Vector& d)
{
    canvas->BeginTriangleStrip();
    canvas->AddVertice(a);
    canvas->AddVertice(b);
    canvas->AddVertice(c);
    canvas->AddVertice(d);
    canvas->EndObject();
}
} // namespace

GR_ImageRenderer::Rect GR_ImageRenderer::ImageRect(int width, int height)
{
    const double W = UT_COORDINATE_WORLD_SIZE;
    // Keeps the division below defined. A 400 by 200 image gives x = W/2 and y = W/4; a null
    // payload counts as 0 by 0 and collapses to a line of full width.
    const double w = width == 0 ? 1.0 : double(width);
    const double h = double(height);
    const float x = float(W / 2), y = float(W / 2 * h / w);
    return Rect{VS_Vector(-x, -y, 0), VS_Vector(x, -y, 0), VS_Vector(-x, y, 0), VS_Vector(x, y, 0)};
}

GR_ImageRenderer::Rect GR_ImageRenderer::ImageRect(const BM_VZTBitmap* payload)
{
    return payload ? ImageRect(payload->GetWidth(), payload->GetHeight()) : ImageRect(0, 0);
}

std::vector<GR_ImageRenderer::TintSquare> GR_ImageRenderer::TintPattern(const Rect& r)
{
    std::vector<TintSquare> out;
    const double X = std::fabs(double(r.lowerLeft.x) - double(r.upperRight.x));
    const double Y = std::fabs(double(r.lowerLeft.y) - double(r.upperRight.y));
    // Converting an infinite or NaN extent to long is undefined, so such a rectangle gets no
    // squares.
    if (!std::isfinite(X) || !std::isfinite(Y))
        return out;
    // Adding 199 rounds a partial cell up. For X = 430 there are 3 columns and rx is 30, so a
    // square in the last column starts at 400 and is cut to 30 wide, ending at the rectangle's
    // edge.
    const long rows = long((Y + 199.0) / kCell);
    const long columns = long((X + 199.0) / kCell);
    const long rx = long(X) % 200;
    const long ry = long(Y) % 200;
    for (long row = 0; row < rows; ++row) {
        const double y = double(r.lowerLeft.y) + kCell * double(row);
        long c = 0;
        double x = r.lowerLeft.x;
        // Odd rows start one cell in, which staggers the squares like a chessboard.
        if (row % 2 == 1) {
            c = 1;
            x += kCell;
        }
        for (; c < columns; c += 2, x += 2 * kCell) {
            double dx = (c == columns - 1 && rx != 0) ? double(rx) : kCell;
            double dy = (row == rows - 1 && ry != 0) ? double(ry) : kCell;
            dx = std::min(dx, kSquare);
            dy = std::min(dy, kSquare);
            out.push_back({x, y, dx, dy});
        }
    }
    return out;
}

void GR_ImageRenderer::Draw(CGraphicOps& ops, BM_VZTBitmap* payload)
{
    VS_Canvas* canvas = VS_RendPart::VisualCanvas(ops);
    if (!canvas || !payload)
        return;
    const Rect r = ImageRect(payload);

    // Returns before the texture and tint steps, which would bring in colours other than the one
    // set for the pick.
    if (ops.m_pickMode != CGraphicOps::NoPicking) {
        strip(canvas, r.lowerLeft, r.upperLeft, r.lowerRight, r.upperRight);
        return;
    }

    VS_CanvasObjManager& cache = VS_CanvasObjManager::Instance();
    SmPtr<VS_Shader> texture;
    auto* hook = dynamic_cast<VS_VZTBitmapHook*>(payload->GetHook());
    if (hook) {
        // The texture does not depend on the zoom, so it is looked up and stored at scale 0.
        texture = cache.GetCanvasObj(hook->GetCanvasObjId(), 0.0f, 2.0f);
    } else {
        hook = new VS_VZTBitmapHook();
        payload->SetHook(hook); // deletes any other hook
    }
    const VS_CanvasObjId id = hook->GetCanvasObjId();
    // The stale entry goes first, so the texture built below takes its place under the same id.
    if (texture.get() && texture->IsDirty()) {
        cache.RemoveCanvasObj(id);
        texture = SmPtr<VS_Shader>();
    }
    // Without a framework, or when creation fails, the image is skipped but the tint below is
    // still drawn.
    if (!texture.get() && VS_Framework::m_pInst) {
        if (VS_Shader* made = VS_Framework::m_pInst->CreateTextureShader(payload)) {
            if (auto* textured = dynamic_cast<VS_TextureShader*>(made))
                textured->SetTile(false);
            texture = SmPtr<VS_Shader>(made);
            cache.AddCanvasObj(id, texture, 0.0f);
        }
    }

    if (texture.get()) {
        // The texture covers the unit square; T maps it onto the rectangle.
        VS_Matrix T = VS_Matrix::CreateIdentity();
        T.Scale(std::fabs(r.lowerLeft.x - r.upperRight.x), std::fabs(r.lowerLeft.y - r.upperRight.y), 0);
        T.Translate(r.lowerLeft.x, r.lowerLeft.y, 0);
        VS_Matrix saved;
        canvas->GetModelMatrix(saved);
        // T is applied before the current model matrix, so the image keeps its placement. The
        // saved matrix must be back before the tint, whose corners are already in model units.
        canvas->SetModelMatrix(T * saved);
        texture->Draw(ops, nullptr, false, VS_Vector(0, 0, 0), VS_Vector(0, 0, 0), 9);
        canvas->SetModelMatrix(saved);
    }

    GR_GraphicOpsColorTransform* transform = ops.GetColorTransform();
    if (!transform || transform->IsIdentityColorTransform())
        return;
    if (canvas->GetTransparency() || ops.IsInDrawingMode()) {
        // Drawing mode can lead here with transparency off, so the previous setting is remembered
        // and put back.
        const bool transparency = canvas->GetTransparency();
        canvas->SetTransparency(true);
        VS_RGBA grey = ops.ApplyColor(kTintGrey);
        grey.alpha = 128;
        canvas->AddColor(grey);
        strip(canvas, r.upperRight, r.upperLeft, r.lowerRight, r.lowerLeft);
        canvas->SetTransparency(transparency);
        return;
    }
    // These squares are opaque and must stay sparse for the image to show: a full one covers 50 by
    // 50 in every second 200 by 200 cell, 1/32 of the area.
    canvas->AddColor(ops.ApplyColor(kTintGrey));
    for (const TintSquare& s : TintPattern(r)) {
        const float x0 = float(s.x), y0 = float(s.y), x1 = float(s.x + s.dx), y1 = float(s.y + s.dy);
        strip(canvas, VS_Vector(x1, y1, 0), VS_Vector(x0, y1, 0), VS_Vector(x1, y0, 0), VS_Vector(x0, y0, 0));
    }
}

void GR_ImageRenderer::DrawBoundingDox(CGraphicOps& ops, BM_VZTBitmap* payload, VS_RGBA colour)
{
    VS_Canvas* canvas = VS_RendPart::VisualCanvas(ops);
    if (!canvas || !payload)
        return;
    const Rect r = ImageRect(payload);
    canvas->SetLineWidth(1.0f);
    canvas->AddColor(colour);
    canvas->BeginPolyline();
    // The first corner is repeated because a polyline does not close itself.
    for (const VS_Vector& v : {r.lowerLeft, r.lowerRight, r.upperRight, r.upperLeft, r.lowerLeft})
        canvas->AddVertice(v);
    canvas->EndObject();
}
