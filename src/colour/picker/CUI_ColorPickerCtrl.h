#pragma once
// The program's one advanced colour picker. It holds the colour the listener
// sees, the gradient being edited and its selected marker, and reports to the
// one attached listener exactly what the user changes in its window; colours
// the program pushes in are never reported back.
//
// A listener that accepts gradients reads GetColorType() and GetGradient()
// after a change: the colour handed to OnColorPickerChange is always plain.
// Whoever attaches must detach (SetListener(nullptr, false)) or be replaced
// before it dies.

#include "document/colour/CM_Color.h"
#include "gui/forms/UI_ColorPicker.h"

class CUI_ColorPickerCtrl;

// The window the controller drives. Deleting the controller first tells the
// window (ControllerDeleted) before deleting it; deleting the window first
// tells the controller (InterfaceDeleted) and deletes it.
class CUI_ColorPickerInterf {
public:
    CUI_ColorPickerInterf() = default;
    CUI_ColorPickerInterf(const CUI_ColorPickerInterf&) = delete;
    CUI_ColorPickerInterf& operator=(const CUI_ColorPickerInterf&) = delete;
    virtual ~CUI_ColorPickerInterf() = default;

    virtual void ControllerDeleted() = 0;
    // Shows the colour's first marker for editing; gradient turns the
    // gradient controls on. Never reported back as a pick.
    virtual void SetCurrentColor(const CM_SingleVersionColor& color, bool gradient) = 0;
    virtual void Enable(bool on) = 0;
    // The accessory (name, gradient editor) and the alpha channel.
    virtual void EnableGradientAndName(bool on) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetWindowModality(bool modal) = 0;
    virtual void RedrawGradient() = 0;

    // The platform's window for the controller (the tool window of
    // CUI_ColorPickerQt.h). Tests may replace the maker; null restores it.
    static CUI_ColorPickerInterf* CreateUI(CUI_ColorPickerCtrl* controller);
    using Maker = CUI_ColorPickerInterf* (*)(CUI_ColorPickerCtrl*);
    static void SetMaker(Maker maker);
};

class CUI_ColorPickerCtrl : public UI_SharedColorPicker {
public:
    // Constructing the instance also installs it as the shared picker;
    // Destroy() puts back the starter that constructs it on first use.
    static CUI_ColorPickerCtrl* GetInstance();
    // The instance when there is one, else null (never constructs).
    static CUI_ColorPickerCtrl* Existing() { return s_instance; }
    static void Destroy();

    ~CUI_ColorPickerCtrl() override;
    CUI_ColorPickerCtrl(const CUI_ColorPickerCtrl&) = delete;
    CUI_ColorPickerCtrl& operator=(const CUI_ColorPickerCtrl&) = delete;

    // The shared picker's operations; the bool is whether the listener
    // accepts gradients.
    void SetListener(CUI_ColorPickerListener* listener, const CM_SingleVersionColor& color,
                     bool allowGradient) override;
    void SetListener(CUI_ColorPickerListener* listener, bool allowGradient) override;
    CUI_ColorPickerListener* GetListener() const override { return m_listener; }
    void Show() override;
    void Hide() override;

    void SetCurrentColor(const CM_SingleVersionColor& color);
    void SetWindowModality(bool modal);

    int GetColorType() const { return m_current.GetColor().GetColorType(); }
    const CM_SingleVersionColor& GetCurrentColor() const { return m_current; }
    CM_SingleVersionColor& GetGradient() { return m_gradient; }
    const CM_SingleVersionColor& GetGradient() const { return m_gradient; }
    bool IsGradientAllowed() const { return m_gradientAllowed; }
    bool IsGradientMode() const { return m_gradientMode; }

    int GetSelectedMarkerID() const { return m_selectedMarker; }
    void SetSelectedMarker(int id);
    void GetSelectedGradientData(CM_GradientData& data) const;
    void SetMarkerColor(const CM_Rgba& rgba);

    // From the window.
    void OnColorChange(const CM_SingleVersionColor& picked);
    void OnGradient(bool on);
    void InterfaceDeleted() { m_window = nullptr; }
    // The user closed the window: the listener hears the current colour.
    void OnWindowClosed();

    CUI_ColorPickerInterf* Window() const { return m_window; }

private:
    CUI_ColorPickerCtrl();
    // A plain colour named name of one marker at 0.0.
    static void MakePlain(CM_SingleVersionColor& out, const CM_Rgba& rgba);

    static CUI_ColorPickerCtrl* s_instance;

    CUI_ColorPickerInterf* m_window = nullptr;
    bool m_gradientAllowed = true;
    bool m_gradientMode = false;
    CM_SingleVersionColor m_current;
    int32_t m_selectedMarker = 1;
    CM_SingleVersionColor m_gradient;
    CUI_ColorPickerListener* m_listener = nullptr;
};
