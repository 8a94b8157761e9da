/*
 * Paints a bitmap over a region by recording it once as a display list and replaying that list
 * under a new translation in each unit cell. Draw first has LoadTexture reuse or record the list,
 * then walks the cells, and last lays the transform's colour over the region. SetDirty and
 * FlushTexture drop the list, so a later draw records it again. Two static objects install
 * themselves as the payload access and as the registration, which builds shaders through the
 * current framework and puts them in the cache.
 */
#include "canvas/VS_TextureShader.h"

#include "bitmap/BM_Bitmap.h"
#include "bitmap/BM_SystemQt.h"
#include "canvas/VS_CanvasObj.h"
#include "canvas/VS_Framework.h"
#include "canvas/VS_RenderContext.h"

#include <algorithm>
#include <cmath>

VS_TextureShader::VS_TextureShader(BM_VZTBitmap* payload) : m_payload(payload) {}

VS_TextureShader::~VS_TextureShader() = default;

// A payload other than the one the shader was made with is not kept: it is destroyed with the
// parameter, and the shader goes on using its own pointer.
void VS_TextureShader::OwnPayload(std::unique_ptr<BM_VZTBitmap> payload)
{
    if (payload && payload.get() == m_payload)
        m_ownedPayload = std::move(payload);
}

void VS_TextureShader::SetDirty(bool dirty)
{
    // The texture goes whatever the flag's new value, so clearing the flag also costs a new
    // recording at the next draw.
    VS_Shader::SetDirty(dirty);
    m_texture.Reset();
}

void VS_TextureShader::FlushTexture()
{
    VS_Shader::SetDirty(true);
    m_texture.Reset();
}

void VS_TextureShader::LoadTexture(VS_Canvas* canvas)
{
    // A texture freed by the cache manager is dirty (and empty): drop it.
    VS_Shader* held = m_texture.Raw();
    // Only a clean list is reused; the test after this block then finds it still held and skips
    // the recording.
    if (held && !held->IsDirty()) {
        UT_CacheablePtrRef<VS_Shader> ref;
        m_texture.GetRef(ref, true);
    } else {
        m_texture.Reset();
    }
    if (m_texture.Raw() || !canvas || !m_payload)
        return;
    VS_TexturePayloadAccess* access = VS_TexturePayloadAccess::GetInstance();
    const BM_Bitmap* image = access ? access->GetDisplayBitmap(m_payload) : nullptr;
    if (!image)
        return;
    BM_BufferRef bytes;
    image->GetRef(bytes, true);
    // The bytes are asked for before Begin, so an image without pixels leaves no recording open on
    // the canvas.
    if (!image->GetConstData(bytes))
        return;
    canvas->Begin(true);
    canvas->AddBitmap(*image);
    VS_CanvasObj* list = canvas->End();
    if (list)
        m_texture.Assign(list, list->Size(), true, false);
}

void VS_TextureShader::Cells(const VS_Vector& min, const VS_Vector& max, int& x0, int& y0, int& x1, int& y1)
{
    // The enlargement takes in the neighbouring cell when a region ends on a cell border. For 0 to
    // 1 the ends become -0.0001 and 1.0001, so the cells run from -1 up to but not including 2,
    // three along the axis.
    const double e = 0.0001;
    const double left = std::min(min.x, max.x) - e, right = std::max(min.x, max.x) + e;
    const double bottom = std::min(min.y, max.y) - e, top = std::max(min.y, max.y) + e;
    // Clamped before becoming integers: far-off regions stay finite.
    const double limit = 1 << 30;
    auto clampInt = [limit](double v) { return static_cast<int>(std::clamp(v, -limit, limit)); };
    x0 = clampInt(std::floor(left));
    y0 = clampInt(std::floor(bottom));
    x1 = clampInt(std::ceil(right));
    y1 = clampInt(std::ceil(top));
}

void VS_TextureShader::Draw(CGraphicOps& ops, VS_ColorTransform* transform, bool, const VS_Vector& min,
                            const VS_Vector& max, unsigned char passMask)
{
    VS_Canvas* canvas = VS_RendPart::VisualCanvas(ops);
    if (!canvas)
        return;
    // Must come before the loop, since recording uses Begin and End on this same canvas. With
    // tiling off, the preset range below leaves the single cell (0, 0).
    LoadTexture(canvas);
    int x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    if (m_tile) {
        // A NaN passes through std::clamp, and converting it to int is undefined, so such a region
        // paints nothing.
        if (std::isnan(min.x) || std::isnan(min.y) || std::isnan(max.x) || std::isnan(max.y))
            return;
        Cells(min, max, x0, y0, x1, y1);
        // Cells past the first 1024 from the lower end stay unpainted. x0 is at most 2^30, so the
        // sum still fits an int.
        x1 = std::min(x1, x0 + kMaxCellsPerAxis);
        y1 = std::min(y1, y0 + kMaxCellsPerAxis);
    }
    for (int i = y0; i < y1; ++i) {
        for (int j = x0; j < x1; ++j) {
            canvas->PushMatrix();
            VS_Matrix cell;
            // The recorded copy is placed by its centre: column 3 gets a translation of 3.5.
            cell.TranslateMatrix(static_cast<float>(j + 0.5), static_cast<float>(i + 0.5), 0);
            canvas->AddModelMatrix(cell);
            UT_CacheablePtrRef<VS_Shader> ref;
            VS_Shader* texture = m_texture.Raw();
            if (texture && !texture->IsDirty()) {
                m_texture.GetRef(ref, true);
                // No transform is handed down; its colour is laid over the whole region after the
                // loop.
                texture->Draw(ops, nullptr, false, min, max, passMask);
            }
            canvas->PopMatrix();
        }
    }
    if (transform && transform->ShadeTexture()) {
        canvas->BeginTriangleDuv();
        canvas->AddColor(transform->ApplyColorTransform(VS_RGBA(128, 128, 128, 128)));
        canvas->AddVertice(min);
        canvas->AddVertice(VS_Vector(min.x, max.y, 0));
        canvas->AddVertice(max);
        canvas->AddVertice(VS_Vector(max.x, min.y, 0));
        canvas->EndObject();
    }
}

bool VS_TextureShader::GetStencilRegion(const VS_Vector& min, const VS_Vector& max, VS_Vector& outMin,
                                        VS_Vector& outMax) const
{
    int x0, y0, x1, y1;
    Cells(min, max, x0, y0, x1, y1);
    outMin = VS_Vector(static_cast<float>(x0), static_cast<float>(y0), 0);
    outMax = VS_Vector(static_cast<float>(x1), static_cast<float>(y1), 0);
    return true;
}

VS_Shader* VS_Framework::CreateTextureShader(BM_VZTBitmap* bitmap)
{
    return new VS_TextureShader(bitmap);
}

// ---------------------------------------------------------------- the payload

namespace {
// The display image of a payload: its usable reduced copy, else the image.
class PayloadAccess : public VS_TexturePayloadAccess {
public:
    PayloadAccess() { SetInstance(this); }
    ~PayloadAccess() override
    {
        // An access installed later in place of this one is left alone.
        if (GetInstance() == this)
            SetInstance(nullptr);
    }
    const BM_Bitmap* GetDisplayBitmap(BM_VZTBitmap* payload) override
    {
        return payload ? payload->GetBitmap(true) : nullptr;
    }
};
PayloadAccess g_payloadAccess;
} // namespace

// ---------------------------------------------------------------- the hook

VS_VZTBitmapHook::VS_VZTBitmapHook() : m_id(VS_CanvasObjIdFriend::CreateCanvasObjId(VS_CanvasObjIdFriend::GetUniqueId()))
{
}

VS_VZTBitmapHook::~VS_VZTBitmapHook()
{
    VS_CanvasObjManager::Instance().DestroyAllCanvasObj(m_id);
}

void VS_VZTBitmapHook::NotifyChange()
{
    VS_CanvasObjManager::Instance().MarkAllCanvasObjAsDirty(m_id);
}

// ---------------------------------------------------------------- registration

namespace {
CM_ColorCanvasObjRegisterImplementation g_registration;
}

CM_ColorCanvasObjRegisterImplementation::CM_ColorCanvasObjRegisterImplementation()
{
    VS_CanvasObjRegisterIntrf::_instance = this;
}

CM_ColorCanvasObjRegisterImplementation::~CM_ColorCanvasObjRegisterImplementation()
{
    if (VS_CanvasObjRegisterIntrf::_instance == this)
        VS_CanvasObjRegisterIntrf::_instance = nullptr;
}

void CM_ColorCanvasObjRegisterImplementation::AddGradientCanvasObj(VS_CanvasObjId id, CM_Color* colour)
{
    if (!VS_Framework::m_pInst)
        return;
    if (VS_Shader* shader = VS_Framework::m_pInst->CreateGradientShader(colour))
        VS_CanvasObjManager::Instance().AddCanvasObj(id, SmPtr<VS_Shader>(shader), 0.0f);
}

void CM_ColorCanvasObjRegisterImplementation::AddTextureCanvasObj(VS_CanvasObjId id, const QImage& image)
{
    if (!VS_Framework::m_pInst)
        return;
    VS_CanvasObjManager& cache = VS_CanvasObjManager::Instance();
    bool tile = true;
    // The tiling must be read before the entries are destroyed below; an id without a texture
    // shader starts tiled.
    if (auto* held = dynamic_cast<VS_TextureShader*>(cache.GetCanvasObj(id, 0.0f, 2.0f).get()))
        tile = held->GetTile();
    cache.DestroyAllCanvasObj(id);
    // A null image (or one too large to hold) gives a payload without pixels:
    // the fill shows nothing, as a missing file does.
    std::unique_ptr<BM_VZTBitmap> payload(new BM_VZTBitmap(BM_SystemQt::FromImage(image, false)));
    // The shader gets a plain pointer while the local still owns the payload, so the early returns
    // below free it.
    VS_Shader* shader = VS_Framework::m_pInst->CreateTextureShader(payload.get());
    if (!shader)
        return;
    auto* texture = dynamic_cast<VS_TextureShader*>(shader);
    if (!texture) {
        // Nothing would keep the payload alive for it.
        delete shader;
        return;
    }
    texture->OwnPayload(std::move(payload));
    texture->SetTile(tile);
    cache.AddCanvasObj(id, SmPtr<VS_Shader>(shader), 0.0f);
}

void CM_ColorCanvasObjRegisterImplementation::DestroyAllCanvasObj(VS_CanvasObjId id)
{
    VS_CanvasObjManager::Instance().DestroyAllCanvasObj(id);
}

void CM_ColorCanvasObjRegisterImplementation::SetTile(VS_CanvasObjId id, bool tile)
{
    SmPtr<VS_Shader> shader = VS_CanvasObjManager::Instance().GetCanvasObj(id, 0.0f, 2.0f);
    // A cached shader of another kind fails the cast and is left as it is.
    if (auto* texture = dynamic_cast<VS_TextureShader*>(shader.get()))
        texture->SetTile(tile);
}
