#pragma once
// The least shared colour picker: a non-modal colour dialog (Qt's own, not
// the platform's) whose every colour change goes to the listener as a solid
// single-version colour. Closing the dialog tells the listener it closed.

#include "gui/forms/UI_ColorPicker.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <QColorDialog>

class UI_DialogColorPicker : public QObject, public UI_SharedColorPicker {
    Q_OBJECT
public:
    UI_DialogColorPicker();
    ~UI_DialogColorPicker() override;

    void Hide() override;
    void SetListener(CUI_ColorPickerListener* listener, bool notify) override;
    void SetListener(CUI_ColorPickerListener* listener, const CM_SingleVersionColor& color, bool notify) override;
    void Show() override;
    CUI_ColorPickerListener* GetListener() const override { return m_listener; }

    // The dialog once shown (null before), for tests and for placing it.
    QColorDialog* Dialog() const { return m_dialog; }
    QColor CurrentColor() const { return m_color; }

private:
    void colourChanged(const QColor& colour);
    void closed();

    QPointer<QColorDialog> m_dialog;
    CUI_ColorPickerListener* m_listener = nullptr;
    QColor m_color{Qt::black};
    bool m_settingColour = false;
};
