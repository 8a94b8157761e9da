#pragma once
// A button showing one colour as a filled swatch; a click lets the user pick
// another with the standard colour dialog. Only a colour the user picked and
// that differs from the shown one emits ColorChanged.

#include "gui/forms/UI_ColorPicker.h"

#include <QColor>
#include <QToolButton>

class UI_ColorLabel : public QToolButton, public CUI_ColorPickerListener {
    Q_OBJECT
public:
    explicit UI_ColorLabel(QWidget* parent = nullptr, const char* name = nullptr);
    ~UI_ColorLabel() override;

    // Emits nothing.
    void SetColor(const QColor& color);
    QColor GetColor() const;

    void OnAdvancedColorPickerClosed(const CM_SingleVersionColor&) override {}
    void OnColorPickerChange(const CM_SingleVersionColor&) override {}
    void OnColorTypeChange(bool) override {}

signals:
    void ColorChanged(QColor color);

public slots:
    virtual void ChangeColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_detachedPicker = false;
};
