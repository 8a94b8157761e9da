#pragma once
// The ruler of a sound editor strip: time in frames or seconds, ticks every
// few units with labels on the major ones, and, over the level strip, the
// playback range with two handles the user drags. A value v lies at
// x = (v - origin) x numerator / denominator (the numerator being pixels per
// unit).

#include "media/editor/SE_View.h"

#include <QFont>

class SE_SoundLevelDlgData;

class SE_Ruler : public SE_View {
public:
    static constexpr int kHeight = 22;

    // The ruler's tick spacing: a minor tick every m units (of the unit
    // denominator), every n-th of them major.
    struct Division {
        int m;
        int n;
    };
    // From q = ceil(40 / pixels per unit), the units 40 pixels span.
    static Division CalcRulerDivision(float numerator);
    static Division DivisionForUnits(long long q);
    // The narrow face of the rulers and clip labels.
    static QFont LabelFont();

    explicit SE_Ruler(SE_SoundLevelDlgData* data = nullptr);

    void SetRulerData(float origin, float end, float numerator, float denominator, int precision);
    int GetValuePosition(float v) const;
    float CalcValue(float x) const;
    void EnableRange(bool enable);
    bool RangeEnabled() const { return m_rangeEnabled; }
    // 0 none, 1 range start, 2 range end.
    int DraggedHandle() const { return m_handle; }

    float GetOrigin() const { return m_origin; }
    float GetEndValue() const { return m_endValue; }
    float GetNumerator() const { return m_numerator; }
    float GetDenominator() const { return m_denominator; }
    int GetPrecision() const { return m_precision; }

    void OnCreateInit() override;
    void OnDraw(PL_DeviceContext& ctx) override;
    void OnMouseDown(int x, int y) override;
    void OnMouseUp(int x, int y) override;
    void OnPulse() override;

private:
    int ValueAt(float x) const;

    SE_SoundLevelDlgData* m_data;
    float m_origin = 0;
    float m_endValue = 0;
    float m_numerator = 0;
    float m_denominator = 1;
    int m_precision = 0;
    bool m_rangeEnabled = false;
    int m_handle = 0;
    int m_lastValue = 0;
};
