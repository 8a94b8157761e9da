/*
 * Shows and edits a colour that has no member of its own: it lives in the button's palette, where
 * SetColor writes it and GetColor and the painting read it. A click takes the shared picker off
 * the screen and runs a modal dialog instead. The lookup of the shared picker is here too, falling
 * back to a built-in dialog picker when none is installed.
 */
#include "gui/forms/UI_ColorLabel.h"

#include "gui/forms/UI_DialogColorPicker.h"

#include <QColorDialog>
#include <QPainter>

namespace {
UI_SharedColorPicker* g_picker = nullptr;
}

CUI_ColorPickerListener::~CUI_ColorPickerListener() = default;
UI_SharedColorPicker::~UI_SharedColorPicker() = default;

void UI_SharedColorPicker::SetListener(CUI_ColorPickerListener* listener, const CM_SingleVersionColor&, bool notify)
{
    SetListener(listener, notify);
}

UI_SharedColorPicker* UI_SharedColorPicker::GetInstance()
{
    if (g_picker)
        return g_picker;
    // Built at the first call that finds no installed picker, and kept until the program ends.
    static UI_DialogColorPicker least;
    return &least;
}

void UI_SharedColorPicker::Install(UI_SharedColorPicker* picker) { g_picker = picker; }

UI_ColorLabel::UI_ColorLabel(QWidget* parent, const char* name) : QToolButton(parent)
{
    if (name != nullptr)
        setObjectName(QString::fromUtf8(name));
    connect(this, &QToolButton::clicked, this, &UI_ColorLabel::ChangeColor);
}

UI_ColorLabel::~UI_ColorLabel()
{
    // Set once ChangeColor has run; a label that never got that far leaves the shared picker
    // alone.
    if (m_detachedPicker)
        if (UI_SharedColorPicker* picker = UI_SharedColorPicker::GetInstance()) {
            picker->SetListener(nullptr, false);
            picker->Hide();
        }
}

void UI_ColorLabel::SetColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::All, backgroundRole(), color);
    setPalette(p);
}

QColor UI_ColorLabel::GetColor() const
{
    return palette().color(backgroundRole());
}

void UI_ColorLabel::ChangeColor()
{
    const QColor current = GetColor();
    // The shared picker would answer the same colour request; it steps aside.
    if (UI_SharedColorPicker* picker = UI_SharedColorPicker::GetInstance()) {
        picker->Hide();
        picker->SetListener(nullptr, false);
    }
    m_detachedPicker = true;
    const QColor chosen = QColorDialog::getColor(current, this, QString(), QColorDialog::DontUseNativeDialog);
    // A cancelled dialog returns an invalid colour.
    if (!chosen.isValid() || chosen == current)
        return;
    SetColor(chosen);
    emit ColorChanged(chosen);
}

void UI_ColorLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setBrush(QBrush(GetColor(), Qt::SolidPattern));
    painter.drawRect(rect());
}
