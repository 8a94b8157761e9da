/*
 * Paints gradients and bitmap textures through the path-drawing canvas. Both Draw methods find the
 * canvas through the CGraphicOps they are given. A gradient is sampled at its stops, with the
 * colour transform already applied, and handed to the canvas as a brush. A texture is cached as an
 * image on loading and painted once per unit cell, each cell placed by a model matrix of its own.
 * Shading over a texture is a separate quad drawn afterwards through the general canvas interface.
 */
#include "canvas/painter/VS_ShadersCG.h"

#include "bitmap/BM_Util.h"
#include "bitmap/BM_VZTBitmap.h"
#include "canvas/VS_RenderContext.h"
#include "canvas/painter/VS_CanvasCG.h"

#include <QBrush>
#include <QDebug>
#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <vector>

// ---------------------------------------------------------------- gradients

VS_GradientShaderCG::VS_GradientShaderCG(CM_Color* colour) : VS_GradientShader(colour) {}

VS_GradientShaderCG::~VS_GradientShaderCG() = default;

void VS_GradientShaderCG::ColorGradientEvaluate(void* record, const float* in, float* out)
{
    auto* r = static_cast<EvaluationRecord*>(record);
    VS_GradientColorResolver* resolver = VS_GradientColorResolver::GetInstance();
    VS_RGBA value(0, 0, 0, 0);
    // Without a colour, ops or resolver the value stays transparent black, and a transform is
    // still applied to it.
    if (r && r->colour && r->ops && resolver)
        value = resolver->GetColor(*r->ops, r->colour, in[0]);
    if (r && r->transform)
        value = r->transform->ApplyColorTransform(value);
    // Channels go from 0..255 to 0..1, so 51 becomes 0.2.
    out[0] = value.red / 255.0f;
    out[1] = value.green / 255.0f;
    out[2] = value.blue / 255.0f;
    out[3] = value.alpha / 255.0f;
}

void VS_GradientShaderCG::Draw(CGraphicOps& ops, VS_ColorTransform* transform, bool, const VS_Vector&,
                               const VS_Vector&, unsigned char)
{
    auto* canvas = dynamic_cast<VS_CanvasCG*>(VS_RendPart::VisualCanvas(ops));
    VS_GradientColorResolver* resolver = VS_GradientColorResolver::GetInstance();
    if (!canvas || !resolver || !GetColour())
        return;
    const bool linear = resolver->GetColorType(GetColour()) == 1;
    // Only a dirty colour or a change between linear and radial rebuilds the gradient object. Its
    // stops are set again on every draw, so a different transform takes effect without a rebuild.
    if (IsColorDirty() || m_linear != linear)
        m_shading.reset();
    if (!m_shading) {
        if (linear)
            m_shading = std::make_unique<QLinearGradient>(0.0, 0.0, 1.0, 0.0);
        else
            m_shading = std::make_unique<QRadialGradient>(0.0, 0.0, 1.0);
        m_shading->setSpread(QGradient::PadSpread);
        m_linear = linear;
        ++m_builds;
    }
    m_record.colour = GetColour();
    m_record.ops = &ops;
    m_record.transform = transform;
    // The colour is sampled at its own stops, so the painter's interpolation
    // between them reproduces it; the ends pad outwards.
    std::vector<VS_GradientStop> stops;
    resolver->GetStops(ops, GetColour(), stops);
    std::vector<float> positions;
    // Non-finite positions are dropped and the others clamped: -0.5, 0.25 and 1.5 give 0, 0.25 and
    // 1.
    for (const VS_GradientStop& stop : stops)
        if (std::isfinite(stop.position))
            positions.push_back(static_cast<float>(std::clamp(stop.position, 0.0, 1.0)));
    // With no usable stop the colour is sampled at both ends.
    if (positions.empty()) {
        positions.push_back(0.0f);
        positions.push_back(1.0f);
    }
    // QGradient needs its stops in ascending order within 0..1.
    std::stable_sort(positions.begin(), positions.end());
    QGradientStops qstops;
    for (float p : positions) {
        float rgba[4];
        ColorGradientEvaluate(&m_record, &p, rgba);
        QColor c;
        c.setRgbF(rgba[0], rgba[1], rgba[2], rgba[3]);
        if (!qstops.isEmpty() && qstops.back().first == p)
            qstops.back().second = c; // the later stop of a hard edge wins beyond it
        else
            qstops.push_back(QGradientStop(p, c));
    }
    m_shading->setStops(qstops);
    canvas->DrawGradient(QBrush(*m_shading));
    // The record points at this call's ops and transform, so it must not outlive the call.
    m_record = EvaluationRecord();
    SetColorDirty(false);
}

// ---------------------------------------------------------------- textures

VS_TextureShaderCG::VS_TextureShaderCG(BM_VZTBitmap* payload) : VS_TextureShader(payload)
{
    if (payload)
        LoadTexture(nullptr);
}

VS_TextureShaderCG::~VS_TextureShaderCG() = default;

void VS_TextureShaderCG::SetDirty(bool flag)
{
    // The cached image is dropped whatever the flag's value; the next Draw loads it again.
    VS_Shader::SetDirty(flag);
    m_image.Reset();
}

void VS_TextureShaderCG::LoadTexture(VS_Canvas*)
{
    // An image already held is kept, which lets Draw call this every time.
    if (m_image.Raw() || !GetPayload())
        return;
    auto* image = new GR_CacheableCGImageRef(GetPayload()->GetBitmap(false), 1.0f);
    m_image.Assign(image, image->Size(), true, false);
}

void VS_TextureShaderCG::Draw(CGraphicOps& ops, VS_ColorTransform* transform, bool, const VS_Vector& min,
                              const VS_Vector& max, unsigned char)
{
    VS_Canvas* builder = VS_RendPart::VisualCanvas(ops);
    if (!builder)
        return;
    LoadTexture(builder);
    UT_CacheablePtrRef<GR_CacheableCGImageRef> ref;
    if (!m_image.Raw())
        return;
    m_image.GetRef(ref, true);
    const GR_CacheableCGImageRef* image = ref.cget();
    if (!image || !image->GetImage() || image->GetImage()->isNull())
        return;
    int x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    if (GetTile()) {
        // A NaN corner gives no usable cell range, so neither image nor shading is drawn.
        if (std::isnan(min.x) || std::isnan(min.y) || std::isnan(max.x) || std::isnan(max.y))
            return;
        Cells(min, max, x0, y0, x1, y1);
        // The end cell is exclusive. The cap bounds the work for a huge box, and cells past it get
        // no image.
        x1 = std::min(x1, x0 + kMaxCellsPerAxis);
        y1 = std::min(y1, y0 + kMaxCellsPerAxis);
    }
    auto* canvas = dynamic_cast<VS_CanvasCG*>(builder);
    if (ops.GetDrawMode() != 4 && canvas) {
        for (int j = y0; j < y1; ++j) {
            for (int i = x0; i < x1; ++i) {
                // Push and pop keep the offsets from adding up: cell i = 2, j = 1 covers x 2..3
                // and y 1..2.
                builder->PushMatrix();
                VS_Matrix cell;
                cell.TranslateMatrix(static_cast<float>(i), static_cast<float>(j), 0);
                builder->AddModelMatrix(cell);
                canvas->DrawTextureImage(*image->GetImage());
                builder->PopMatrix();
            }
        }
    }
    // In draw mode 4 the image is left out and this quad alone is drawn, provided there is a
    // transform.
    if (transform && (transform->ShadeTexture() || ops.GetDrawMode() == 4)) {
        builder->BeginTriangleDuv();
        builder->AddColor(transform->ApplyColorTransform(VS_RGBA(128, 128, 128, 128)));
        builder->AddVertice(min);
        builder->AddVertice(VS_Vector(min.x, max.y, 0));
        builder->AddVertice(max);
        builder->AddVertice(VS_Vector(max.x, min.y, 0));
        builder->EndObject();
    }
}
