#pragma once
// The application's shared colour picker as the GUI framework sees it: the
// colour panels (a higher library) install the picker; widgets here only
// hide it and take its listener away before opening a colour dialog.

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

    // Null until the colour panels install theirs; not owned.
    static UI_SharedColorPicker* GetInstance();
    static void Install(UI_SharedColorPicker* picker);
};
