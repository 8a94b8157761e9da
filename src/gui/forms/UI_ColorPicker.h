#pragma once
// The application's shared colour picker as the GUI framework sees it: the
// colour panels (a higher library) install the picker; until they do, a
// least picker over a non-modal colour dialog answers (UI_DialogColorPicker).
// One listener at a time hears the colours the user picks.

class CM_SingleVersionColor;

class CUI_ColorPickerListener {
public:
    virtual ~CUI_ColorPickerListener();
    virtual void OnAdvancedColorPickerClosed(const CM_SingleVersionColor& color) = 0;
    virtual void OnColorPickerChange(const CM_SingleVersionColor& color) = 0;
    virtual void OnColorTypeChange(bool on) = 0;
};

class UI_SharedColorPicker {
public:
    virtual ~UI_SharedColorPicker();
    virtual void Hide() = 0;
    virtual void SetListener(CUI_ColorPickerListener* listener, bool notify) = 0;
    // Shows the colour and reports the user's picks to the listener from
    // now on; the base takes the listener only.
    virtual void SetListener(CUI_ColorPickerListener* listener, const CM_SingleVersionColor& color, bool notify);
    virtual void Show() {}
    // The listener that hears the next pick, or null.
    virtual CUI_ColorPickerListener* GetListener() const = 0;

    // The installed picker, else the least one (never null); not owned.
    static UI_SharedColorPicker* GetInstance();
    // Null goes back to the least picker.
    static void Install(UI_SharedColorPicker* picker);
};
