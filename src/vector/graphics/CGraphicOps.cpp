/*
 * Moves points, vectors, boxes and lengths between model, world and device space, and resolves
 * colours for drawing or picking. The setters store a matrix or the window, mark the dependent
 * results in m_dirty and hand matrix changes to the renderer part. A conversion then calls a
 * compute method, which brings its inputs up to date, rebuilds its own result and clears its own
 * bit, so even const calls write to the context. Renderer parts come from the installed factory or
 * from a fallback that only stores matrices. The context owns its part, but borrows the palettes
 * and the colour transform.
 */
#include "vector/graphics/CGraphicOps.h"

#include "document/colour/CM_PaletteList.h"
#include "vector/graphics/GR_ColorTransform.h"

#include <cmath>

// ---- renderer part and factories ------------------------------------------

CGraphicOpsInteractIntrf::~CGraphicOpsInteractIntrf() = default;
// Clears the pointer only when it names this object, so destroying a factory that has already been
// replaced leaves its successor installed.
GraphicOpsAbstrFactory::~GraphicOpsAbstrFactory()
{
    // A destroyed factory must not stay installed.
    if (m_instance == this)
        m_instance = nullptr;
}

// Null by constant initialisation, so Instance can test it even while other statics are still
// being constructed.
GraphicOpsAbstrFactory* GraphicOpsAbstrFactory::m_instance = nullptr;

GraphicOpsAbstrFactory& GraphicOpsAbstrFactory::Instance()
{
    if (m_instance)
        return *m_instance;
    // Built on first use, so contexts made during static initialisation work too.
    static GR_NullGraphicOpsFactory nullFactory;
    return nullFactory;
}

namespace {

class NullRendPart : public CGraphicOpsInteractIntrf {
public:
    explicit NullRendPart(CGraphicOps* ops)
        : m_model(VS_Matrix::CreateIdentity()), m_projection(VS_Matrix::CreateIdentity()),
          m_view(VS_Matrix::CreateIdentity())
    {
        // An inherited member cannot be named in the initialiser list, so it is assigned here.
        m_graphicOps = ops;
    }
    void SetModelMatrix(const VS_Matrix& m) override { m_model = m; }
    VS_Matrix GetModelMatrix() const override { return m_model; }
    void SetProjectionMatrix(const VS_Matrix& m) override { m_projection = m; }
    VS_Matrix GetProjectionMatrix() const override { return m_projection; }
    void SetViewMatrix(const VS_Matrix& m) override { m_view = m; }
    VS_Matrix GetViewMatrix() const override { return m_view; }
    VS_Matrix GetGrabberMatrix() override { return VS_Matrix::CreateIdentity(); }

private:
    VS_Matrix m_model;
    VS_Matrix m_projection;
    VS_Matrix m_view;
};

} // namespace

CGraphicOpsInteractIntrf* GR_NullGraphicOpsFactory::CreateGraphicOpsRend(CGraphicOps* ops)
{
    return new NullRendPart(ops);
}

CGraphicOpsInteractIntrf* GR_NullGraphicOpsFactory::CopyGraphicOpsRend(CGraphicOps* ops,
                                                                      CGraphicOpsInteractIntrf* other)
{
    CGraphicOpsInteractIntrf* part = new NullRendPart(ops);
    // With no part to copy from, the new one keeps its identity matrices.
    if (other) {
        CopyGraphicOpsRendValues(part, other);
        // The value copy also took over the back pointer of the other part, so this one must be
        // pointed at its own context again.
        part->SetGraphicOps(ops);
    }
    return part;
}

void GR_NullGraphicOpsFactory::CopyGraphicOpsRendValues(CGraphicOpsInteractIntrf* dst,
                                                        const CGraphicOpsInteractIntrf* src)
{
    if (!dst || !src || dst == src)
        return;
    dst->SetModelMatrix(src->GetModelMatrix());
    dst->SetProjectionMatrix(src->GetProjectionMatrix());
    dst->SetViewMatrix(src->GetViewMatrix());
    dst->SetGraphicOps(src->GetGraphicOps());
}

void GR_NullGraphicOpsFactory::DeleteGraphicOpsRend(CGraphicOpsInteractIntrf* part) { delete part; }

// ---- construction ------------------------------------------------------------

GR_GraphicOpsColorTransform* CGraphicOps::GetDefaultColorTransform()
{
    // One object serves all contexts, and IsDefaultColorTransform recognises it by its address.
    static GR_GraphicNormalColorTransform defaultTransform;
    return &defaultTransform;
}

CGraphicOps::CGraphicOps()
    : m_viewPortMat(VS_Matrix::CreateIdentity()), m_viewPortMatInv(VS_Matrix::CreateIdentity()),
      m_projectionMatrix(VS_Matrix::CreateIdentity()), m_viewMatrix(VS_Matrix::CreateIdentity()),
      m_modelMatrix(VS_Matrix::CreateIdentity()), m_modelMatrixInv(VS_Matrix::CreateIdentity()),
      m_world2DeviceMat(VS_Matrix::CreateIdentity()), m_device2WorldMat(VS_Matrix::CreateIdentity()),
      m_model2DeviceMat(VS_Matrix::CreateIdentity()), m_device2ModelMat(VS_Matrix::CreateIdentity()),
      m_colorTransform(GetDefaultColorTransform())
{
    // Runs after the initialisers, so the factory receives a context whose matrices and colour
    // transform are already set.
    m_rendPart = GraphicOpsAbstrFactory::Instance().CreateGraphicOpsRend(this);
}

CGraphicOps::CGraphicOps(const CGraphicOps& other)
{
    // The part must exist before the assignment below, which copies values into it but never
    // creates one.
    m_rendPart = GraphicOpsAbstrFactory::Instance().CopyGraphicOpsRend(this, other.m_rendPart);
    *this = other;
}

CGraphicOps& CGraphicOps::operator=(const CGraphicOps& other)
{
    if (this == &other)
        return *this;
    // Only values are copied: each context keeps the part it owns, since sharing the pointer would
    // make both destructors delete it.
    GraphicOpsAbstrFactory::Instance().CopyGraphicOpsRendValues(m_rendPart, other.m_rendPart);
    // CopyGraphicOpsRendValues has just set the back pointer to the other context, so this has to
    // come after it.
    if (m_rendPart)
        m_rendPart->SetGraphicOps(this);
    m_pickMode = other.m_pickMode;
    m_renderMode = other.m_renderMode;
    m_drawContext = other.m_drawContext;
    // The dirty bits and the cached matrices must be copied together. A clear bit beside an old
    // matrix would make the compute methods return a stale result.
    m_dirty = other.m_dirty;
    m_windowCoord = other.m_windowCoord;
    m_viewPortMat = other.m_viewPortMat;
    m_viewPortMatInv = other.m_viewPortMatInv;
    m_projectionMatrix = other.m_projectionMatrix;
    m_viewMatrix = other.m_viewMatrix;
    m_modelMatrix = other.m_modelMatrix;
    m_modelMatrixInv = other.m_modelMatrixInv;
    m_world2DeviceMat = other.m_world2DeviceMat;
    m_device2WorldMat = other.m_device2WorldMat;
    m_model2DeviceMat = other.m_model2DeviceMat;
    m_device2ModelMat = other.m_device2ModelMat;
    m_colorTransform = other.m_colorTransform;
    m_discretizationScale = other.m_discretizationScale;
    m_palettes = other.m_palettes;
    m_sceneId = other.m_sceneId;
    m_modelOriginDevice = other.m_modelOriginDevice;
    m_drawOutlines = other.m_drawOutlines;
    m_flattening = other.m_flattening;
    m_drawingShadow = other.m_drawingShadow;
    m_shadedFills = other.m_shadedFills;
    return *this;
}

CGraphicOps::~CGraphicOps() { GraphicOpsAbstrFactory::Instance().DeleteGraphicOpsRend(m_rendPart); }

// ---- matrices and window -------------------------------------------------------

void CGraphicOps::SetProjectionMatrix(const VS_Matrix& m)
{
    m_projectionMatrix = m;
    // 0xF8 marks world to device, device to world, model to device, device to model and the
    // discretization scale. The two viewport matrices and the model inverse do not depend on the
    // projection and stay valid.
    m_dirty |= 0xF8;
    // The canvas receives the view folded into its projection.
    if (m_rendPart)
        m_rendPart->SetProjectionMatrix(m_viewMatrix * m_projectionMatrix);
}

void CGraphicOps::SetViewMatrix(const VS_Matrix& m)
{
    m_viewMatrix = m;
    // The view enters the same products as the projection, so the same five results go stale.
    m_dirty |= 0xF8;
    if (m_rendPart)
        m_rendPart->SetProjectionMatrix(m_viewMatrix * m_projectionMatrix);
}

void CGraphicOps::SetModelMatrix(const VS_Matrix& m)
{
    m_modelMatrix = m;
    // 0xE4 marks the model inverse, both model/device matrices and the discretization scale. The
    // world/device pair does not contain the model matrix and is kept.
    m_dirty |= 0xE4;
    if (m_rendPart)
        m_rendPart->SetModelMatrix(m_modelMatrix);
}

const VS_Matrix& CGraphicOps::GetMatrix() const
{
    // The reference returned below points at the cache, so its contents change when a later call
    // recomputes it. Copy the matrix to keep a value across setter calls.
    computeWorld2DeviceMat();
    return m_world2DeviceMat;
}

const VS_Matrix& CGraphicOps::GetInvMatrix() const
{
    computeDevice2WorldMat();
    return m_device2WorldMat;
}

void CGraphicOps::SetWindowCoord(const UT_Rect& r)
{
    m_windowCoord = r;
    // 0xFB marks everything except the model inverse, the one cached result that does not depend
    // on the window.
    m_dirty |= 0xFB;
}

void CGraphicOps::SetWindowCoord(int x0, int y0, int x1, int y1) { SetWindowCoord(UT_Rect(x0, y0, x1, y1)); }

namespace {
// Places the 2D transform in a 4x4 matrix for row vectors: x' = a*x + c*y + e and y' = b*x + d*y +
// f, with the translation in elements 12 and 13 and z left unchanged.
VS_Matrix widen(const GR_Matrix2x3& a)
{
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.m[0] = float(a.a);
    m.m[1] = float(a.b);
    m.m[4] = float(a.c);
    m.m[5] = float(a.d);
    m.m[12] = float(a.e);
    m.m[13] = float(a.f);
    return m;
}

VS_Matrix inverseOf(const VS_Matrix& m)
{
    VS_Matrix r = VS_Matrix::CreateIdentity();
    r.MatrixInverse(m);  // a singular matrix leaves the identity
    return r;
}
} // namespace

// Multiplies onto the current matrix, so repeated calls accumulate and the newest transform is
// applied to the points first.
void CGraphicOps::TransformModel(const GR_Matrix2x3& a) { SetModelMatrix(widen(a) * m_modelMatrix); }

// ---- cached results --------------------------------------------------------------

void CGraphicOps::computeViewPortMat() const
{
    if (!(m_dirty & DirtyViewPort))
        return;
    const double x0 = m_windowCoord.Left(), y0 = m_windowCoord.Top();
    const double x1 = m_windowCoord.Right(), y1 = m_windowCoord.Bottom();
    // Maps -1..+1 onto the window, with sy negative for a window whose bottom exceeds its top,
    // because device y runs down. For left 0, top 0, right 200 and bottom 100, sx is 100, sy is
    // -50 and the centre is (100, 50), so (-1, +1) lands on (0, 0) and (+1, -1) on (200, 100).
    const double sx = (x1 - x0) * 0.5, sy = (y0 - y1) * 0.5;
    const double cx = x0 + (x1 - x0) * 0.5, cy = y0 + (y1 - y0) * 0.5;
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.m[0] = float(sx);
    m.m[5] = float(sy);
    m.m[12] = float(cx);
    m.m[13] = float(cy);
    m_viewPortMat = m;
    m_dirty &= uint8_t(~DirtyViewPort);
}

void CGraphicOps::computeViewPortMatInv() const
{
    if (!(m_dirty & DirtyViewPortInv))
        return;
    const double x0 = m_windowCoord.Left(), y0 = m_windowCoord.Top();
    const double x1 = m_windowCoord.Right(), y1 = m_windowCoord.Bottom();
    const double cx = x0 + (x1 - x0) * 0.5, cy = y0 + (y1 - y0) * 0.5;
    // Inverts the viewport mapping directly instead of calling inverseOf. For a window of 200 by
    // 100 at the origin, sx is 0.01 and sy is -0.02.
    const double sx = 2.0 / (x1 - x0), sy = -2.0 / (y1 - y0);
    VS_Matrix m = VS_Matrix::CreateIdentity();
    m.m[0] = float(sx);
    m.m[5] = float(sy);
    // The centre has to map to zero, so the offset is the scaled centre negated. In the 200 by 100
    // window the offsets are -1 and +1, which sends device (0, 0) to (-1, +1).
    m.m[12] = float(-cx * sx);
    m.m[13] = float(-cy * sy);
    m_viewPortMatInv = m;
    m_dirty &= uint8_t(~DirtyViewPortInv);
}

void CGraphicOps::computeWorld2DeviceMat() const
{
    if (!(m_dirty & DirtyWorld2Device))
        return;
    // Must come before the product, which reads the viewport matrix without checking its bit.
    computeViewPortMat();
    m_world2DeviceMat = (m_viewMatrix * m_projectionMatrix) * m_viewPortMat;
    m_dirty &= uint8_t(~DirtyWorld2Device);
}

void CGraphicOps::computeDevice2WorldMat() const
{
    if (!(m_dirty & DirtyDevice2World))
        return;
    computeViewPortMatInv();
    // The inverse of a product reverses its factors: view, projection, viewport becomes inverse
    // viewport, inverse projection, inverse view. Each matrix is inverted separately, so a
    // singular one is replaced by the identity while the others still count.
    m_device2WorldMat = m_viewPortMatInv * (inverseOf(m_projectionMatrix) * inverseOf(m_viewMatrix));
    m_dirty &= uint8_t(~DirtyDevice2World);
}

void CGraphicOps::computeModel2DeviceMat() const
{
    if (!(m_dirty & DirtyModel2Device))
        return;
    computeWorld2DeviceMat();
    m_model2DeviceMat = m_modelMatrix * m_world2DeviceMat;
    // Stored along with the matrix and covered by the same bit. Its z is the depth that
    // DeviceToModel gives to device points.
    m_modelOriginDevice = m_model2DeviceMat.TransformVector(VS_Vector(0.0f, 0.0f, 0.0f));
    m_dirty &= uint8_t(~DirtyModel2Device);
}

void CGraphicOps::computeModelMatrixInv() const
{
    if (!(m_dirty & DirtyModelInv))
        return;
    m_modelMatrixInv = inverseOf(m_modelMatrix);
    m_dirty &= uint8_t(~DirtyModelInv);
}

void CGraphicOps::computeDevice2ModelMat() const
{
    // Called before the bit is tested because callers also read m_modelOriginDevice and
    // m_model2DeviceMat, which must be current even when the inverse needs no work.
    computeModel2DeviceMat();
    if (!(m_dirty & DirtyDevice2Model))
        return;
    computeDevice2WorldMat();
    computeModelMatrixInv();
    // Device to world comes first and the model inverse second, the reverse of the order in
    // computeModel2DeviceMat.
    m_device2ModelMat = m_device2WorldMat * m_modelMatrixInv;
    m_dirty &= uint8_t(~DirtyDevice2Model);
}

// Returns the length of the transformed vector in the xy plane, ignoring any z it gains. Callers
// pass a unit diagonal, so the result is a single scale factor: a uniform scale of 2 gives 2,
// while scales of 3 and 4 along the axes give about 3.54.
float CGraphicOps::vectorLength(const VS_Matrix& m, float x, float y)
{
    const VS_Vector v = m.TransformFloatingVector(VS_Vector(x, y, 0.0f));
    const float sq = v.x * v.x + v.y * v.y;
    return std::sqrt(sq);
}

void CGraphicOps::calcDiscretizationScale() const
{
    if (!(m_dirty & DirtyDiscretization))
        return;
    computeModel2DeviceMat();
    const float len = vectorLength(m_model2DeviceMat, float(0.7071067811865475), float(0.7071067811865475));
    // Takes 1.25 times the device length of a model unit, capped at 4: a scale of 2 gives 2.5, and
    // any scale from 3.2 upwards gives 4.
    double scale = double(len) * 1.25;
    if (scale > 4.0)
        scale = 4.0;
    m_discretizationScale = scale;
    m_dirty &= uint8_t(~DirtyDiscretization);
}

double CGraphicOps::GetDiscretizationScale() const
{
    calcDiscretizationScale();
    return m_discretizationScale;
}

const VS_Vector& CGraphicOps::GetModelOriginDevice() const
{
    computeModel2DeviceMat();
    return m_modelOriginDevice;
}

// ---- conversions ---------------------------------------------------------------

namespace {
void point2d(const VS_Matrix& m, double x, double y, double z, GR_Point2d& out)
{
    const VS_Vector r = m.TransformVector(VS_Vector(float(x), float(y), float(z)));
    out = GR_Point2d(r.x, r.y);
}

// Goes through TransformFloatingVector, not the TransformVector used for points, because the input
// is a direction or offset and not a position.
void vector2d(const VS_Matrix& m, const GR_Vector2d& in, GR_Vector2d& out)
{
    const VS_Vector r = m.TransformFloatingVector(VS_Vector(float(in.x), float(in.y), 0.0f));
    out = GR_Vector2d(r.x, r.y);
}

void box2d(const VS_Matrix& m, const GR_Box2d& in, GR_Box2d& out)
{
    // Built in a local, so in and out may be the same box. An empty input yields a
    // default-constructed box, without its corners being read.
    GR_Box2d result;
    if (!in.IsEmpty()) {
        const GR_Point2d& lo = in.GetMin();
        const GR_Point2d& hi = in.GetMax();
        // All four corners are needed because a rotation can make any of them the extreme one. The
        // unit square turned by 45 degrees spans about -0.71..0.71 in x and 0..1.41 in y, which
        // its min and max corners alone would miss.
        const GR_Point2d corners[4] = {lo, GR_Point2d(lo.x, hi.y), GR_Point2d(hi.x, lo.y), hi};
        for (const GR_Point2d& c : corners) {
            GR_Point2d p;
            point2d(m, c.x, c.y, 0.0, p);
            result.AddClosed(p);
        }
    }
    out = result;
}
} // namespace

void CGraphicOps::WorldToDevice(const VS_Vector& in, VS_Vector& out) const
{
    out = GetMatrix().TransformVector(in);
}

void CGraphicOps::WorldToDevice(const GR_Point2d& in, GR_Point2d& out) const
{
    point2d(GetMatrix(), in.x, in.y, 0.0, out);
}

void CGraphicOps::WorldToDevice(const GR_Box2d& in, GR_Box2d& out) const { box2d(GetMatrix(), in, out); }

void CGraphicOps::DeviceToWorld(const VS_Vector& in, VS_Vector& out) const
{
    out = GetInvMatrix().TransformVector(in);
}

void CGraphicOps::DeviceToWorld(const UT_Point& in, GR_Point2d& out) const
{
    // The point is taken at device depth 0, unlike in DeviceToModel, which uses the depth of the
    // model origin.
    point2d(GetInvMatrix(), in.x, in.y, 0.0, out);
}

void CGraphicOps::DeviceToWorld(const GR_Vector2d& in, GR_Vector2d& out) const { vector2d(GetInvMatrix(), in, out); }

double CGraphicOps::DeviceToWorld(double length) const
{
    // A length has no direction, so it is scaled by what happens to a unit diagonal. With two
    // pixels per world unit the factor is 0.5, and 10 pixels become 5 units. Under uneven scaling
    // this is a compromise between the axes.
    const float len = vectorLength(GetInvMatrix(), 0.7071067690849304f, 0.7071067690849304f);
    return double(float(length) * len);
}

void CGraphicOps::ModelToDevice(const GR_Point2d& in, GR_Point2d& out) const
{
    computeModel2DeviceMat();
    point2d(m_model2DeviceMat, in.x, in.y, 0.0, out);
}

void CGraphicOps::ModelToDevice(const GR_Point2d& in, UT_Point& out) const
{
    GR_Point2d p;
    // The type of p selects the GR_Point2d overload, so the conversion runs in floating point and
    // rounding happens once, at the end.
    ModelToDevice(in, p);
    GR_Vector2d(p.x, p.y).RoundToUTPoint(out);
}

void CGraphicOps::ModelToDevice(const GR_Box2d& in, GR_Box2d& out) const
{
    computeModel2DeviceMat();
    box2d(m_model2DeviceMat, in, out);
}

void CGraphicOps::ModelToDevice(const GR_Vector2d& in, GR_Vector2d& out) const
{
    computeModel2DeviceMat();
    vector2d(m_model2DeviceMat, in, out);
}

double CGraphicOps::ModelToDevice(double length) const
{
    computeModel2DeviceMat();
    const float len = vectorLength(m_model2DeviceMat, 0.7071067690849304f, 0.7071067690849304f);
    return double(float(length) * len);
}

void CGraphicOps::DeviceToModel(const UT_Point& in, GR_Point2d& out) const
{
    computeDevice2ModelMat();
    // The z must be read after computeDevice2ModelMat, which also refreshes the origin.
    point2d(m_device2ModelMat, in.x, in.y, m_modelOriginDevice.z, out);
}

void CGraphicOps::DeviceToModel(const GR_Point2d& in, GR_Point2d& out) const
{
    computeDevice2ModelMat();
    point2d(m_device2ModelMat, in.x, in.y, m_modelOriginDevice.z, out);
}

void CGraphicOps::DeviceToModel(const GR_Vector2d& in, GR_Vector2d& out) const
{
    computeDevice2ModelMat();
    vector2d(m_device2ModelMat, in, out);
}

double CGraphicOps::DeviceToModel(double length) const
{
    computeDevice2ModelMat();
    const float len = vectorLength(m_device2ModelMat, 0.7071067690849304f, 0.7071067690849304f);
    return double(float(length) * len);
}

void CGraphicOps::DeviceToModel(const GR_Matrix2x3& in, GR_Matrix2x3& out) const
{
    computeDevice2ModelMat();
    // Reads left to right for a model point: go to device space, apply the transform there, come
    // back. With a model scale of two pixels per unit, a shift of 10 pixels becomes a shift of 5
    // units.
    const VS_Matrix r = m_model2DeviceMat * widen(in) * m_device2ModelMat;
    // Keeps the six elements that widen fills in and drops the rest, so any depth or perspective
    // part of the product is lost.
    out = GR_Matrix2x3(r.m[0], r.m[1], r.m[4], r.m[5], r.m[12], r.m[13]);
}

void CGraphicOps::WorldToModel(const VS_Matrix& in, VS_Matrix& out) const
{
    computeModelMatrixInv();
    // The same pattern as for device transforms: a model point goes to world space, is transformed
    // there and returns.
    out = m_modelMatrix * in * m_modelMatrixInv;
}

void CGraphicOps::DeviceToUnzoomedNormalizedDevice(const GR_Point2d& in, GR_Point2d& out) const
{
    computeViewPortMatInv();
    GR_Point2d normalised;
    point2d(m_viewPortMatInv, in.x, in.y, 0.0, normalised);
    // Asked for on each call and not cached, so a change of pan or zoom needs no dirty bit.
    // Without a renderer part the identity leaves the plain normalised point.
    const VS_Matrix grabber = m_rendPart ? m_rendPart->GetGrabberMatrix() : VS_Matrix::CreateIdentity();
    point2d(inverseOf(grabber), normalised.x, normalised.y, 0.0, out);
}

// ---- colour -------------------------------------------------------------------

const CM_PaletteList* CGraphicOps::AttachPalettes(const CM_PaletteList* palettes, const AS_DopeSheetId& sceneId)
{
    // Only the palette list is returned. A caller that wants to restore the earlier state must
    // read GetSceneId before this call replaces it.
    const CM_PaletteList* previous = m_palettes;
    m_palettes = palettes;
    m_sceneId = sceneId;
    return previous;
}

CM_StylizedColor CGraphicOps::GetColor(const CM_ColorId_t& id) const
{
    if (!m_palettes)
        return CM_StylizedColor();
    return m_palettes->GetColor(m_sceneId, id);
}

// Does not look at m_pickMode, unlike the packed overload: during a pick pass the answer comes
// from whichever transform is installed.
VS_RGBA CGraphicOps::ApplyColor(const CM_ColorId_t& id) { return m_colorTransform->GetColor(GetColor(id)); }

VS_RGBA CGraphicOps::ApplyColor(unsigned long packed)
{
    // The cast below keeps the low 32 bits, as unsigned long is wider on some platforms, and
    // selects the int overload of GetColor.
    if (m_pickMode == NoPicking)
        return m_colorTransform->GetColor(static_cast<int>(static_cast<uint32_t>(packed)));
    // Every colour drawn in a pick mode is the index colour of the object being
    // drawn; without a picking transform nothing is pickable, so the answer is
    // the background.
    if (GR_PickingColorTransform* picking = GetPickingTransform())
        return picking->GetCurrentColor();
    return VS_RGBA(0ul);
}

GR_GraphicOpsColorTransform* CGraphicOps::SetColorTransform(GR_GraphicOpsColorTransform* t)
{
    GR_GraphicOpsColorTransform* previous = m_colorTransform;
    // Stored as given, and both ApplyColor overloads call through it without a test, so it must be
    // non-null and outlive its use here.
    m_colorTransform = t;
    return previous;
}

bool CGraphicOps::IsDefaultColorTransform() const { return m_colorTransform == GetDefaultColorTransform(); }

GR_PickingColorTransform* CGraphicOps::GetPickingTransform() const
{
    // Null when the active transform is not a picking one, which callers have to handle as
    // ApplyColor does.
    return dynamic_cast<GR_PickingColorTransform*>(m_colorTransform);
}

GR_ColorTransformAutoSetter::~GR_ColorTransformAutoSetter()
{
    // The flag is needed because a null m_saved cannot tell whether Set was ever called. Without a
    // Set, the transform of the context is left alone.
    if (m_hasSaved)
        m_ops.SetColorTransform(m_saved);
}

void GR_ColorTransformAutoSetter::Set(GR_GraphicOpsColorTransform* t)
{
    m_saved = m_ops.SetColorTransform(t);
    m_hasSaved = true;
}
