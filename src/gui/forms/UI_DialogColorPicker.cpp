/*
 * Keeps a current colour, a listener and at most one colour dialog in step. Show makes the dialog
 * when there is none and otherwise loads the current colour into it; the dialog's signals come
 * back through colourChanged and closed, which wrap the colour for the listener. A flag raised
 * around the program's own colour changes keeps them from being reported as the user's.
 */
#include "gui/forms/UI_DialogColorPicker.h"

#include "document/colour/CM_Color.h"

#include <QApplication>
#include <QColorDialog>

namespace {

void toSingleVersion(const QColor& colour, CM_SingleVersionColor& out)
{
    out.GetColor().AddColorMarker(out.GetStyle(),
                                  CM_GradientData(0.0, CM_Rgba(static_cast<unsigned char>(colour.red()),
                                                               static_cast<unsigned char>(colour.green()),
                                                               static_cast<unsigned char>(colour.blue()),
                                                               static_cast<unsigned char>(colour.alpha()))));
}

} // namespace

UI_DialogColorPicker::UI_DialogColorPicker() = default;

UI_DialogColorPicker::~UI_DialogColorPicker()
{
    // Without the application the dialog can no longer be deleted safely.
    if (m_dialog && QApplication::instance())
        delete m_dialog.data();
}

void UI_DialogColorPicker::Hide()
{
    // hide() does not emit finished, so closed() does not run and the listener hears nothing.
    if (m_dialog)
        m_dialog->hide();
}

void UI_DialogColorPicker::SetListener(CUI_ColorPickerListener* listener, bool)
{
    // Only the pointer is kept, so a listener has to be taken out again before it dies.
    m_listener = listener;
}

void UI_DialogColorPicker::SetListener(CUI_ColorPickerListener* listener, const CM_SingleVersionColor& color,
                                       bool notify)
{
    const CM_Rgba rgba = color.GetColor().GetColor(color.GetStyle());
    m_color = QColor(rgba.r, rgba.g, rgba.b, rgba.a);
    if (m_dialog) {
        // setCurrentColor emits currentColorChanged; without the flag the new colour would be
        // reported to the listener set before this call.
        m_settingColour = true;
        m_dialog->setCurrentColor(m_color);
        m_settingColour = false;
    }
    SetListener(listener, notify);
}

void UI_DialogColorPicker::Show()
{
    // Null before the first Show, and again once the parent window has deleted the dialog; m_color
    // outlives it and seeds the next one.
    if (!m_dialog) {
        // Parented to the active window so that it goes with the windows.
        m_dialog = new QColorDialog(m_color, QApplication::activeWindow());
        m_dialog->setOption(QColorDialog::DontUseNativeDialog);
        m_dialog->setOption(QColorDialog::NoButtons);
        m_dialog->setModal(false);
        m_dialog->setObjectName(QStringLiteral("sharedColorPicker"));
        connect(m_dialog.data(), &QColorDialog::currentColorChanged, this, &UI_DialogColorPicker::colourChanged);
        connect(m_dialog.data(), &QDialog::finished, this, &UI_DialogColorPicker::closed);
    } else {
        m_settingColour = true;
        m_dialog->setCurrentColor(m_color);
        m_settingColour = false;
    }
    m_dialog->show();
    m_dialog->raise();
}

void UI_DialogColorPicker::colourChanged(const QColor& colour)
{
    if (m_settingColour || !colour.isValid())
        return;
    m_color = colour;
    if (!m_listener)
        return;
    CM_SingleVersionColor picked(UT_String(), CM_Color::Solid, 0, false);
    toSingleVersion(colour, picked);
    m_listener->OnColorPickerChange(picked);
}

void UI_DialogColorPicker::closed()
{
    if (!m_listener)
        return;
    CM_SingleVersionColor last(UT_String(), CM_Color::Solid, 0, false);
    // m_color is the last colour picked or set, so a listener gets one even if the user changed
    // nothing.
    toSingleVersion(m_color, last);
    m_listener->OnAdvancedColorPickerClosed(last);
}
