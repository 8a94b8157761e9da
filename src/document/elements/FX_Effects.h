#pragma once
// Effects applied by effect elements to the elements under them: a colour
// transform animated over frames, a drop shadow and a clipping mask. The
// effect factory builds empty ones by kind.
//
// Records:
//   FX_ColorTransform (500): eight linear functions as tagged objects
//     (multiplicative red, green, blue, alpha, additive red, green, blue,
//     alpha); above version 53 the flatten flag (bool).
//   FX_DropShadow (502): first flag, hide elements (bools); x-axis image x,
//     y, y-axis image x, y, origin x, y (doubles); opacity (float); colour
//     (uint32, red in the low byte).
//   FX_ClipEffect (501): nothing.
//
// The colour transform's functions belong to the motion model; they are
// made and read through AS_MotionFunctions.

#include "core/store/CPersistentObjBase.h"
#include "core/strings/UT_String.h"
#include "core/geometry/VS_Matrix.h"

#include <memory>
#include <vector>

class CFunctionBase;

class FX_Base : public CPersistentObjBase {
public:
    ~FX_Base() override;

    virtual std::vector<UT_String> GetParamList() = 0;
    virtual bool IsComposite() = 0;
    // Translated.
    virtual UT_String GetEffectName() = 0;
    // The effect changes over frames.
    virtual bool IsEffectDynamic() = 0;
    virtual void SetAllFunctionDuration(int duration);
    virtual int GetEffectType() const = 0;
    virtual int Range();
    virtual bool IsKeyFrame(int frame);
    virtual bool IsClonable() const = 0;
};

class FX_ColorTransform : public FX_Base {
public:
    enum Channel { kRed = 0, kGreen = 1, kBlue = 2, kAlpha = 3 };

    // Multiplicative functions 1.0 and additive 0.0, keys at frames 0 and 19.
    FX_ColorTransform();
    FX_ColorTransform(const FX_ColorTransform&) = delete;
    FX_ColorTransform& operator=(const FX_ColorTransform&) = delete;
    ~FX_ColorTransform() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    std::vector<UT_String> GetParamList() override { return {}; }
    bool IsComposite() override { return false; }
    UT_String GetEffectName() override;
    bool IsEffectDynamic() override { return true; }
    int GetEffectType() const override { return 0; }
    bool IsClonable() const override { return true; }
    // The duration of the red multiplicative function.
    int Range() override;
    // The red multiplicative function has a key at frame.
    bool IsKeyFrame(int frame) override;
    // Every function to the new duration; when that made any function gain
    // points, a key at the old last frame for all of them.
    void SetAllFunctionDuration(int duration) override;

    // mult and add receive red, green, blue, alpha at frame (clamped to 0
    // and, beyond the red additive function's duration, to its last frame).
    void GetColorTransform(float* mult, float* add, int frame);

    // A linear function replaces the one in place (deleted; the transform
    // owns the new one); anything else is ignored and stays the caller's.
    void UpdateRedMultiplicative(CFunctionBase* f) { update(kRed, false, f); }
    void UpdateGreenMultiplicative(CFunctionBase* f) { update(kGreen, false, f); }
    void UpdateBlueMultiplicative(CFunctionBase* f) { update(kBlue, false, f); }
    void UpdateAlphaMultiplicative(CFunctionBase* f) { update(kAlpha, false, f); }
    void UpdateRedAdditive(CFunctionBase* f) { update(kRed, true, f); }
    void UpdateGreenAdditive(CFunctionBase* f) { update(kGreen, true, f); }
    void UpdateBlueAdditive(CFunctionBase* f) { update(kBlue, true, f); }
    void UpdateAlphaAdditive(CFunctionBase* f) { update(kAlpha, true, f); }
    CFunctionBase* GetFunction(Channel channel, bool additive) const;

    // Every function without a key at frame gets one holding its value there.
    void AddKeyFrame(int frame);
    // Every function loses its key at frame.
    void RemoveKeyFrame(int frame);

    bool GetFlatten() const { return m_flatten; }
    void SetFlatten(bool on) { m_flatten = on; }

private:
    struct Slot {
        std::unique_ptr<CPersistentObjBase> object;
        CFunctionBase* function = nullptr;
    };
    void update(Channel channel, bool additive, CFunctionBase* f);
    // Reads one tagged object: a linear function replaces the slot's.
    void loadFunction(CPersistentStore& store, Slot& slot);
    double value(const Slot& slot, double frame, double fallback) const;

    // Multiplicative red..alpha, then additive red..alpha.
    Slot m_slots[8];
    bool m_flatten = false;
};

class FX_ClipEffect : public FX_Base {
public:
    void Load(CPersistentStore&) override {}
    void Store(CPersistentStore&) const override {}

    static UT_String GetStaticEffectName();
    std::vector<UT_String> GetParamList() override;
    bool IsComposite() override { return true; }
    UT_String GetEffectName() override { return GetStaticEffectName(); }
    bool IsEffectDynamic() override { return false; }
    int GetEffectType() const override { return 2; }
    bool IsClonable() const override { return false; }
};

class FX_DropShadow : public FX_Base {
public:
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    std::vector<UT_String> GetParamList() override { return {}; }
    bool IsComposite() override { return false; }
    UT_String GetEffectName() override;
    bool IsEffectDynamic() override { return false; }
    int GetEffectType() const override { return 5; }
    bool IsClonable() const override { return true; }

    // A flat colour: add = (red, green, blue, 255 x opacity), mult = 0.
    void GetColorTransform(float* mult, float* add, int frame);
    // Identity with the placement in its upper-left 2x2 block (rows: x-axis
    // image, y-axis image) and the origin as translation.
    const VS_Matrix& GetMatrix();

    bool m_first = true;
    bool m_hideElements = false;
    float m_opacity = 0.5f;
    uint32_t m_color = 0;
    double m_xAxis[2] = {1.0, 0.0};
    double m_yAxis[2] = {1.0, 1.0};
    double m_origin[2] = {0.0, 0.0};

private:
    void buildMatrix();
    VS_Matrix m_matrix = VS_Matrix::CreateIdentity();
};

class FX_Factory {
public:
    enum FXType { kColorTransform = 6, kClip = 7, kDropShadow = 8 };

    static FX_Factory* GetInstance();
    // A new empty effect of the kind (the caller owns it); null for any other
    // value.
    FX_Base* BuildEffect(int type);

private:
    FX_Factory() = default;
};
