#pragma once
// The tint dialog of the palette panel, in one of two modes chosen by the
// listener given: offset (signed RGB or HSV offsets and an alpha offset,
// scaled by a blending percentage) or blend (one colour in RGB or HSV plus
// alpha, mixed in at a percentage). It never changes the palette: it keeps a
// copy taken at opening and, on every change of a control, hands the copy
// and its values to the listener, which recomputes the live palette from the
// copy. OK hands them over once more as final; Cancel hands over neutral
// values, which give the copy's colours back.
//
// Its form's top-level object is named "CUI_OffsetTintDlg": the shell keeps
// the floating windows shown while a modal window of that name runs, so the
// palette stays in view during the preview.

#include "core/geometry/CM_Rgba.h"
#include "document/colour/CM_Tint.h"
#include "gui/forms/UI_DialogController.h"

#include <memory>

class CM_Palette;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QSlider;
class QStackedWidget;

class CUI_TintOffsetDlgInterface {
public:
    virtual ~CUI_TintOffsetDlgInterface() = default;
    virtual void OnTintOffset(CM_Palette* untinted, CM_TintOffsetParam& param, bool commit) = 0;
};

class CUI_TintBlendDlgInterface {
public:
    virtual ~CUI_TintBlendDlgInterface() = default;
    virtual void OnTintBlend(CM_Palette* untinted, const CM_Rgba& colour, int percent, bool commit) = 0;
};

struct CM_TintRgbParam {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// Hue in degrees; saturation and value already divided by 100.
struct CM_TintHsvParam {
    float hue = 0.0f;
    float saturation = 0.0f;
    float value = 0.0f;
};

class CUI_TintOffsetDlg : public UI_DialogController {
    Q_OBJECT
public:
    CUI_TintOffsetDlg(QWidget* parent, CUI_TintOffsetDlgInterface* listener, CM_Palette* palette);
    CUI_TintOffsetDlg(QWidget* parent, CUI_TintBlendDlgInterface* listener, CM_Palette* palette);
    ~CUI_TintOffsetDlg() override;

    bool IsBlendMode() const { return m_blendListener != nullptr; }
    // The copy taken at opening (owned).
    CM_Palette* GetUntintedPalette() const { return m_palette.get(); }
    const CM_Rgba& GetSwatchColor() const { return m_swatchColor; }
    bool IsRGB() const { return m_rgb; }

public slots:
    void Accept() override;
    void Reject() override;
    void OnRGBRedSlider(int value);
    void OnRGBGreenSlider(int value);
    void OnRGBBlueSlider(int value);
    void OnRGBRedLineEdit(const QString& text);
    void OnRGBGreenLineEdit(const QString& text);
    void OnRGBBlueLineEdit(const QString& text);
    void OnHSVHSlider(int value);
    void OnHSVSSlider(int value);
    void OnHSVVSlider(int value);
    void OnHSVHLineEdit(const QString& text);
    void OnHSVSLineEdit(const QString& text);
    void OnHSVVLineEdit(const QString& text);
    void OnAlphaSlider(int value);
    void OnAlphaLineEdit(const QString& text);
    void OnBlendingSlider(int value);
    void OnBlendingLineEdit(const QString& text);
    void OnRGBHSVSwitch(int id);

private:
    void SetPalette(CM_Palette* palette);
    void InitInterface(QWidget* parent);
    void SetCurrentParam(CM_TintOffsetParam& record);
    void UpdateColor(const CM_TintOffsetParam& record);
    void NotifyParent(CM_TintOffsetParam& record, bool commit);
    // The values shown sent to the panel as a preview.
    void PreviewCurrent();
    void OnRgbChange(const CM_TintRgbParam& rgb);
    void OnHsvChange(const CM_TintHsvParam& hsv);
    void Reset();

    // A pair's range and start value, both written with signals blocked.
    void SetPair(QSlider* slider, QLineEdit* edit, int minimum, int maximum, int start, bool setStart);
    void SliderMoved(QLineEdit* edit, int value);
    void TextTyped(QSlider* slider, const QString& text);
    void RgbChanged();
    void HsvChanged();

    std::unique_ptr<CM_Palette> m_palette;
    CUI_TintOffsetDlgInterface* m_offsetListener = nullptr;
    CUI_TintBlendDlgInterface* m_blendListener = nullptr;
    CM_Rgba m_swatchColor{0, 0, 0, 255};
    bool m_rgb = true;

    QLabel* m_colorBox = nullptr;
    QSlider* m_alphaSlider = nullptr;
    QLineEdit* m_alphaEdit = nullptr;
    QSlider* m_blendingSlider = nullptr;
    QLineEdit* m_blendingEdit = nullptr;
    QSlider* m_rSlider = nullptr;
    QSlider* m_gSlider = nullptr;
    QSlider* m_bSlider = nullptr;
    QLineEdit* m_rEdit = nullptr;
    QLineEdit* m_gEdit = nullptr;
    QLineEdit* m_bEdit = nullptr;
    QSlider* m_hSlider = nullptr;
    QSlider* m_sSlider = nullptr;
    QSlider* m_vSlider = nullptr;
    QLineEdit* m_hEdit = nullptr;
    QLineEdit* m_sEdit = nullptr;
    QLineEdit* m_vEdit = nullptr;
    QButtonGroup* m_group = nullptr;
    QStackedWidget* m_stack = nullptr;
};
