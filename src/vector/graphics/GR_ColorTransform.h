#pragma once
// Colour transforms: every colour a renderer draws passes through the one
// active on the render context. Members give the display modes (normal, wash,
// highlight, colour wash, alpha wash, constant); the picking transform paints
// each pickable object in its own index colour so that the pixel under the
// pointer names the object.

#include "core/base/UT_SharedPtr.h"
#include "core/geometry/VS_RGBA.h"
#include "document/colour/CM_ColorDefs.h"

#include <vector>

class CM_BaseColorObj;
class GR_Color;
class GR_PickableObj;

class GR_GraphicOpsColorTransform {
public:
    GR_GraphicOpsColorTransform() = default;
    GR_GraphicOpsColorTransform(const GR_GraphicOpsColorTransform&) = default;
    GR_GraphicOpsColorTransform& operator=(const GR_GraphicOpsColorTransform&) = default;
    virtual ~GR_GraphicOpsColorTransform();

    // No member of the family maps colour ids to references.
    virtual GR_Color* GetColorObj(const CM_ColorId_t&) { return nullptr; }
    // A plain or gradient palette colour in its style, transformed; opaque
    // black, untransformed, for a missing colour or a texture.
    virtual VS_RGBA GetColor(const CM_StylizedColor& colour);
    // A packed colour (red in the low byte), made opaque, transformed.
    virtual VS_RGBA GetColor(int packed);
    virtual bool NeedColorId() const { return false; }
    // Textures are shaded whenever the transform changes colours at all.
    virtual bool ShadeTextures() const { return !IsIdentityColorTransform(); }
    virtual bool DrawTextures() const { return true; }
    // The channel step: c × multiplier + offset per channel, clamped to 0..255,
    // with a one-colour cache.
    virtual VS_RGBA ApplyColorTransform(VS_RGBA c) const;
    virtual void ApplyColorTransform(std::vector<VS_RGBA>::const_iterator first,
                                     std::vector<VS_RGBA>::const_iterator last,
                                     std::vector<VS_RGBA>::iterator out) const;
    virtual VS_RGBA ApplyColorTransform(CM_ColorId_t& id, VS_RGBA c);
    virtual bool IsNormalColorTransform() const { return false; }

    bool IsIdentityColorTransform() const;
    bool IsCacheValid(VS_RGBA& c) const;

    // Public so that renderers can set up a transform of their own; clear
    // m_cacheValid after changing them.
    float m_mul[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_add[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    mutable bool m_cacheValid = false;
    mutable VS_RGBA m_cacheIn{0, 0, 0, 0};
    mutable VS_RGBA m_cacheOut{0, 0, 0, 0};

protected:
    // The whole result of a member's own step for its last input, so that runs
    // of one colour skip the HSV round trip too. It is valid only while the
    // channel step's cache is: clearing m_cacheValid drops it, and so does
    // every miss of the channel step.
    bool memberCached(const VS_RGBA& c, VS_RGBA& out) const;
    VS_RGBA keepMember(const VS_RGBA& c, const VS_RGBA& out) const;

private:
    mutable bool m_memberValid = false;
    mutable VS_RGBA m_memberIn{0, 0, 0, 0};
    mutable VS_RGBA m_memberOut{0, 0, 0, 0};
};

class GR_GraphicNormalColorTransform : public GR_GraphicOpsColorTransform {
public:
    bool IsNormalColorTransform() const override { return true; }
};

// Fades colours towards white (onion skin, light table).
class GR_GraphicOpsWashColorTransform : public GR_GraphicOpsColorTransform {
public:
    explicit GR_GraphicOpsWashColorTransform(float factor) : m_factor(factor) {}
    VS_RGBA ApplyColorTransform(VS_RGBA c) const override;
    using GR_GraphicOpsColorTransform::ApplyColorTransform;
    float GetFactor() const { return m_factor; }

private:
    float m_factor;
};

class GR_GraphicOpsHiliteColorTransform : public GR_GraphicOpsColorTransform {
public:
    // The factor is clamped to 0..1.
    explicit GR_GraphicOpsHiliteColorTransform(float factor);
    VS_RGBA ApplyColorTransform(VS_RGBA c) const override;
    using GR_GraphicOpsColorTransform::ApplyColorTransform;
    float GetFactor() const { return m_factor; }

private:
    float m_factor;
};

// Everything in one tint of the wash colour, keeping each colour's opacity.
class GR_GraphicOpsColorWashColorTransform : public GR_GraphicOpsColorTransform {
public:
    GR_GraphicOpsColorWashColorTransform(float factor, unsigned long washColour, float alphaFactor);
    VS_RGBA ApplyColorTransform(VS_RGBA c) const override;
    using GR_GraphicOpsColorTransform::ApplyColorTransform;
    bool DrawTextures() const override { return false; }

private:
    uint32_t m_washColour;
    float m_factor;
    float m_alphaFactor;
};

class GR_GraphicOpsAplhaWashColorTransform : public GR_GraphicOpsColorTransform {
public:
    explicit GR_GraphicOpsAplhaWashColorTransform(float factor) : m_factor(factor) {}
    VS_RGBA ApplyColorTransform(VS_RGBA c) const override;
    using GR_GraphicOpsColorTransform::ApplyColorTransform;
    bool DrawTextures() const override { return false; }

private:
    float m_factor;
};

class GR_GraphicOpsConstantColorTransform : public GR_GraphicOpsColorTransform {
public:
    explicit GR_GraphicOpsConstantColorTransform(const VS_RGBA& colour) : m_colour(colour) {}
    VS_RGBA ApplyColorTransform(VS_RGBA c) const override;
    using GR_GraphicOpsColorTransform::ApplyColorTransform;

private:
    VS_RGBA m_colour;
};

// Hit testing by colour. Objects are numbered from 1 in the order they are
// begun; object n is drawn in the packed colour n (black, 0, is the
// background). Nested objects restore their parent's colour when they end.
class GR_PickingColorTransform : public GR_GraphicOpsColorTransform {
public:
    struct Context {
        VS_RGBA colour;
    };

    GR_PickingColorTransform();
    GR_PickingColorTransform(const GR_PickingColorTransform&) = delete;
    GR_PickingColorTransform& operator=(const GR_PickingColorTransform&) = delete;
    ~GR_PickingColorTransform() override;

    // Every palette colour is drawn in the current index colour.
    VS_RGBA GetColor(const CM_StylizedColor& colour) override;
    using GR_GraphicOpsColorTransform::GetColor;
    virtual VS_RGBA GetColor(const UT_SharedPtr<GR_Color>& ref, const CM_BaseColorObj* colour) const;
    virtual VS_RGBA GetColor(const UT_SharedPtr<GR_Color>& ref, const CM_BaseColorObj* colour, float t) const;
    // Fills out with as many copies of the current colour as in holds.
    virtual void ApplyColorTransform(const std::vector<VS_RGBA>& in, std::vector<VS_RGBA>& out) const;
    using GR_GraphicOpsColorTransform::ApplyColorTransform;

    // Takes ownership of the object and draws in its index colour from now on.
    Context BeginPickableObj(GR_PickableObj* object);
    void EndPickableObj(Context& context);
    // The object of an index colour (alpha ignored), or null.
    GR_PickableObj* At(VS_RGBA colour) const;
    // Back to black; deletes every object.
    void ClearPickingObjCol();

    // The colour everything is drawn in now.
    const VS_RGBA& GetCurrentColor() const { return m_current; }
    size_t GetObjectCount() const { return m_objects.size(); }

    // The index colour of the 1-based position n.
    static VS_RGBA IndexColor(unsigned long n);
    static unsigned long IndexOf(const VS_RGBA& colour);

private:
    std::vector<GR_PickableObj*> m_objects;
    VS_RGBA m_current;
};
