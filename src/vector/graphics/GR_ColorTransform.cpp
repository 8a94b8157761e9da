/*
 * Changes colours on their way to the drawing: a multiply and add per channel, then in some
 * transforms a shift of saturation and value, a new alpha or a fixed colour. The HSV transforms
 * first ask memberCached, then run the base step, and end with keepMember. These caches are
 * written inside const methods, so one instance must not serve two threads at once. The picking
 * transform instead paints each object in a colour that encodes its index, which At turns back
 * into the object.
 */
#include "vector/graphics/GR_ColorTransform.h"

#include "document/colour/CM_Color.h"
#include "document/colour/CM_Tint.h"
#include "vector/graphics/GR_Color.h"
#include "vector/graphics/GR_PickableObj.h"

#include <algorithm>
#include <cmath>

namespace {

unsigned char clampChannel(float v)
{
    // NaN is tested explicitly because it passes both range comparisons, and converting it to an
    // integer is undefined. Fractions are cut off, so 127.9 gives 127.
    if (std::isnan(v) || v < 0.0f)
        return 0;
    if (v > 255.0f)
        return 255;
    return static_cast<unsigned char>(v);
}

// Red is the lowest byte: red 1, green 2, blue 3 give 0x030201. Alpha is left out, so callers
// carry it separately and put it back with fromRGB.
unsigned long packRGB(const VS_RGBA& c)
{
    return static_cast<unsigned long>(c.red) | (static_cast<unsigned long>(c.green) << 8) |
           (static_cast<unsigned long>(c.blue) << 16);
}

// Back to RGB with saturation and value held in 0..1, so that factors out of
// their range give the nearest colour rather than wrapped channels.
unsigned long toRGB(HSV hsv)
{
    // std::clamp would hand a NaN through unchanged, hence the separate test.
    hsv.s = std::isnan(hsv.s) ? 0.0f : std::clamp(hsv.s, 0.0f, 1.0f);
    hsv.v = std::isnan(hsv.v) ? 0.0f : std::clamp(hsv.v, 0.0f, 1.0f);
    unsigned long rgb = 0;
    HSVtoRGB(hsv, rgb);
    return rgb;
}

VS_RGBA fromRGB(unsigned long rgb, unsigned char alpha)
{
    VS_RGBA out(rgb);
    out.alpha = alpha;
    return out;
}

} // namespace

// ---- base: the channel step ----------------------------------------------

GR_GraphicOpsColorTransform::~GR_GraphicOpsColorTransform() = default;

bool GR_GraphicOpsColorTransform::IsIdentityColorTransform() const
{
    if (!IsNormalColorTransform())
        return false;
    for (int k = 0; k < 4; ++k)
        if (!(m_add[k] == 0.0f) || !(m_mul[k] == 1.0f))
            return false;
    return true;
}

bool GR_GraphicOpsColorTransform::IsCacheValid(VS_RGBA& c) const { return m_cacheValid && m_cacheIn == c; }

// Remembers one input and its result, which pays off for runs of equal colours.
VS_RGBA GR_GraphicOpsColorTransform::ApplyColorTransform(VS_RGBA c) const
{
    if (IsCacheValid(c))
        return m_cacheOut;
    m_cacheValid = true;
    m_cacheIn = c;
    // A new base result drops the derived one, so keepMember has to come after the last base call.
    m_memberValid = false;
    const unsigned char in[4] = {c.red, c.green, c.blue, c.alpha};
    unsigned char out[4];
    for (int k = 0; k < 4; ++k) {
        // A channel of 100 with factor 0.5 and offset 20 gives 50 + 20 = 70.
        const float scaled = float(in[k]) * m_mul[k];
        out[k] = clampChannel(scaled + m_add[k]);
    }
    m_cacheOut = VS_RGBA(out[0], out[1], out[2], out[3]);
    return m_cacheOut;
}

bool GR_GraphicOpsColorTransform::memberCached(const VS_RGBA& c, VS_RGBA& out) const
{
    // The derived result has its own input key, because the base cache may by then hold another
    // colour, as after the colour wash. Testing m_cacheValid too means that clearing this one flag
    // invalidates both caches.
    if (!m_cacheValid || !m_memberValid || m_memberIn != c)
        return false;
    out = m_memberOut;
    return true;
}

VS_RGBA GR_GraphicOpsColorTransform::keepMember(const VS_RGBA& c, const VS_RGBA& out) const
{
    m_memberValid = true;
    m_memberIn = c;
    m_memberOut = out;
    return out;
}

// The output must already have room for as many colours as the input range holds.
void GR_GraphicOpsColorTransform::ApplyColorTransform(std::vector<VS_RGBA>::const_iterator first,
                                                      std::vector<VS_RGBA>::const_iterator last,
                                                      std::vector<VS_RGBA>::iterator out) const
{
    if (IsIdentityColorTransform()) {
        std::copy(first, last, out);
        return;
    }
    for (; first != last; ++first, ++out)
        *out = ApplyColorTransform(*first);
}

VS_RGBA GR_GraphicOpsColorTransform::ApplyColorTransform(CM_ColorId_t&, VS_RGBA c)
{
    return ApplyColorTransform(c);
}

VS_RGBA GR_GraphicOpsColorTransform::GetColor(const CM_StylizedColor& colour)
{
    const CM_Color* c = dynamic_cast<const CM_Color*>(colour.m_color);
    // A null colour, or one that is not a CM_Color, gives the zero colour directly, without the
    // transform.
    if (!c)
        return VS_RGBA(0ul);
    const CM_Rgba rgba = c->GetColor(colour.m_style);
    return ApplyColorTransform(VS_RGBA(rgba.r, rgba.g, rgba.b, rgba.a));
}

VS_RGBA GR_GraphicOpsColorTransform::GetColor(int packed)
{
    // The step through uint32_t stops a negative value from being sign-extended where unsigned
    // long has 64 bits: -1 becomes 0xFFFFFFFF.
    return ApplyColorTransform(VS_RGBA(static_cast<unsigned long>(static_cast<uint32_t>(packed))));
}

// ---- members ---------------------------------------------------------------

VS_RGBA GR_GraphicOpsWashColorTransform::ApplyColorTransform(VS_RGBA c) const
{
    VS_RGBA cached;
    if (memberCached(c, cached))
        return cached;
    const VS_RGBA stepped = GR_GraphicOpsColorTransform::ApplyColorTransform(c);
    HSV hsv;
    RGBtoHSV(packRGB(stepped), hsv);
    // Fades towards white: with factor 0.5, saturation 0.8 drops to 0.4 and value 0.6 rises to
    // 1.1, which is held at 1.
    hsv.s = hsv.s * (1.0f - m_factor);
    const float v = hsv.v + m_factor;
    hsv.v = v > 1.0f ? 1.0f : v;
    const unsigned long rgb = toRGB(hsv);
    return keepMember(c, fromRGB(rgb, stepped.alpha));
}

GR_GraphicOpsHiliteColorTransform::GR_GraphicOpsHiliteColorTransform(float factor)
    : m_factor(std::isnan(factor) ? 0.0f : std::clamp(factor, 0.0f, 1.0f))
{
}

VS_RGBA GR_GraphicOpsHiliteColorTransform::ApplyColorTransform(VS_RGBA c) const
{
    VS_RGBA cached;
    if (memberCached(c, cached))
        return cached;
    const VS_RGBA stepped = GR_GraphicOpsColorTransform::ApplyColorTransform(c);
    HSV hsv;
    RGBtoHSV(packRGB(stepped), hsv);
    const double f = m_factor;
    // Near-greys keep their saturation, since raising it would tint them. With factor 0.5,
    // saturation 0.4 becomes 0.7.
    if (hsv.s >= 0.1)
        hsv.s = static_cast<float>(double(hsv.s) + (1.0 - double(hsv.s)) * f);
    // Darker colours brighten, but at 0.85 and above there is little room left, so the value drops
    // instead to keep the highlight visible. With factor 0.5, 0.5 rises to 0.75 and 0.9 falls to
    // 0.75.
    if (hsv.v < 0.85)
        hsv.v = static_cast<float>(double(hsv.v) + (1.0 - double(hsv.v)) * f);
    else
        hsv.v = static_cast<float>(double(hsv.v) - double(0.15f));
    const unsigned long rgb = toRGB(hsv);
    const double a = stepped.alpha;
    // Alpha moves halfway to opaque: 100 becomes 177.5, cut to 177.
    return keepMember(c, fromRGB(rgb, static_cast<unsigned char>(a + (255.0 - a) * 0.5)));
}

GR_GraphicOpsColorWashColorTransform::GR_GraphicOpsColorWashColorTransform(float factor, unsigned long washColour,
                                                                           float alphaFactor)
    : m_washColour(static_cast<uint32_t>(washColour)), m_factor(factor), m_alphaFactor(alphaFactor)
{
}

VS_RGBA GR_GraphicOpsColorWashColorTransform::ApplyColorTransform(VS_RGBA c) const
{
    VS_RGBA cached;
    if (memberCached(c, cached))
        return cached;
    // The input colour contributes only its alpha; hue, saturation and value come from the wash
    // colour, which goes through the same channel step. The second call leaves the wash colour in
    // the base cache.
    const unsigned char alpha = GR_GraphicOpsColorTransform::ApplyColorTransform(c).alpha;
    const VS_RGBA wash = GR_GraphicOpsColorTransform::ApplyColorTransform(VS_RGBA(static_cast<unsigned long>(m_washColour)));
    HSV hsv;
    RGBtoHSV(packRGB(wash), hsv);
    hsv.s = hsv.s * (1.0f - m_factor);
    hsv.v = hsv.v + m_factor;
    // The cap keeps the wash below full brightness: 0.7 with factor 0.3 reaches 1.0 and is cut to
    // 0.9.
    if (hsv.v > 0.9f)
        hsv.v = 0.9f;
    const unsigned long rgb = toRGB(hsv);
    return keepMember(c, fromRGB(rgb, clampChannel(float(alpha) * m_alphaFactor)));
}

VS_RGBA GR_GraphicOpsAplhaWashColorTransform::ApplyColorTransform(VS_RGBA c) const
{
    // One multiplication after the cached base step is cheap enough to need no derived cache.
    VS_RGBA out = GR_GraphicOpsColorTransform::ApplyColorTransform(c);
    out.alpha = clampChannel(float(out.alpha) * m_factor);
    return out;
}

VS_RGBA GR_GraphicOpsConstantColorTransform::ApplyColorTransform(VS_RGBA) const { return m_colour; }

// ---- picking ---------------------------------------------------------------

GR_PickingColorTransform::GR_PickingColorTransform() : m_current(0ul) {}

// Objects handed to BeginPickableObj belong to the transform and are deleted here or in
// ClearPickingObjCol.
GR_PickingColorTransform::~GR_PickingColorTransform()
{
    for (GR_PickableObj* o : m_objects)
        delete o;
}

// Only 24 bits carry the index, so alpha plays no part in picking.
VS_RGBA GR_PickingColorTransform::IndexColor(unsigned long n) { return VS_RGBA(n & 0xFFFFFFul); }

// Inverse of IndexColor: red 44, green 1 and blue 0 give 44 + 256 = 300.
unsigned long GR_PickingColorTransform::IndexOf(const VS_RGBA& c)
{
    return static_cast<unsigned long>(c.red) + 256ul * c.green + 65536ul * c.blue;
}

VS_RGBA GR_PickingColorTransform::GetColor(const CM_StylizedColor&) { return m_current; }

VS_RGBA GR_PickingColorTransform::GetColor(const UT_SharedPtr<GR_Color>&, const CM_BaseColorObj*) const
{
    return m_current;
}

VS_RGBA GR_PickingColorTransform::GetColor(const UT_SharedPtr<GR_Color>&, const CM_BaseColorObj*, float) const
{
    return m_current;
}

void GR_PickingColorTransform::ApplyColorTransform(const std::vector<VS_RGBA>& in, std::vector<VS_RGBA>& out) const
{
    // in and out must be different vectors, because the input size is read after out is cleared.
    out.clear();
    out.assign(in.size(), m_current);
}

// Indexes start at 1, since the object is added before the size is taken; 0 stays free for places
// where nothing was drawn. The returned context lets calls nest: an object begun inside object 1
// draws as 2, and ending it brings back colour 1.
GR_PickingColorTransform::Context GR_PickingColorTransform::BeginPickableObj(GR_PickableObj* object)
{
    Context previous{m_current};
    m_objects.push_back(object);
    m_current = IndexColor(m_objects.size());
    return previous;
}

void GR_PickingColorTransform::EndPickableObj(Context& context) { m_current = context.colour; }

GR_PickableObj* GR_PickingColorTransform::At(VS_RGBA colour) const
{
    const unsigned long n = IndexOf(colour);
    // Rejects the background and any colour that matches no registered object.
    if (n == 0 || n > m_objects.size())
        return nullptr;
    return m_objects[n - 1];
}

void GR_PickingColorTransform::ClearPickingObjCol()
{
    m_current = VS_RGBA(0ul);
    std::vector<GR_PickableObj*> objects;
    // The list is emptied before the objects are deleted, so it holds no dangling pointers while
    // their destructors run. Numbering then starts again at 1, and colours from an earlier picking
    // image no longer refer to the same objects.
    objects.swap(m_objects);
    for (GR_PickableObj* o : objects)
        delete o;
}
