/*
 * Implements two drawn toggles and a wrapper around a native push button. A press on a toggle
 * flips its state, asks for a redraw and then tells the listeners. The wrapper's setters store
 * their value and pass it on if the widget exists; CreateQTVisualControl applies what was stored,
 * so they work before and after creation.
 */
#include "timeline/toolkit/TL_Buttons.h"

#include "gui/style/UI_VorlZaskStyle.h"
#include "timeline/toolkit/TL_BasicWindowQT.h"
#include "timeline/toolkit/TL_Bitmap.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"

#include <QPushButton>

void TL_ImageButton::Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int, int, int, int)
{
    const int x = originX + GetPositionX();
    const int y = originY + GetPositionY();
    const unsigned long light = toolbox->GetHilightColor();
    const unsigned long dark = toolbox->GetDarkShadowColor();
    // Swapping the two edge colours makes the box look sunken while the state is on and raised
    // while it is off.
    toolbox->DrawBox(x, y, GetWidth(), GetHeight(), m_state ? dark : light, toolbox->GetFaceColor(),
                     m_state ? light : dark, true, true, true, true, 0);
    // The bitmap is centred: 16 pixels wide in a button of 20, it starts 2 pixels in. A larger one
    // gets a negative offset and overhangs.
    if (m_bitmap)
        toolbox->DrawBitmap(x + (GetWidth() - m_bitmap->GetWidth()) / 2, y + (GetHeight() - m_bitmap->GetHeight()) / 2,
                            *m_bitmap);
}

TL_VisualControl* TL_ImageButton::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags)
{
    // The position is relative to the button, and the far edges are exclusive: at width 20, x may
    // be 0 to 19.
    if (x >= 0 && x < GetWidth() && y >= 0 && y < GetHeight()) {
        // Flipped before the notification, so a listener that calls GetState reads the new value.
        m_state = !m_state;
        Refresh();
        NotifyListeners(0);
    }
    return nullptr;
}

TL_RadioButton::TL_RadioButton(TL_VisualControl* parent) : TL_GenericVisualControl(parent)
{
    const QSize size = UI_VorlZaskStyle::CheckBoxSizeHint();
    SetSize(size.width(), size.height());
}

void TL_RadioButton::Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int, int, int, int)
{
    toolbox->DrawCheckBox(originX + GetPositionX(), originY + GetPositionY(), GetWidth(), GetHeight(), true, m_state);
}

TL_VisualControl* TL_RadioButton::OnLeftButtonDown(int, int, PL_Keyboard::Flags)
{
    m_state = !m_state;
    Refresh();
    NotifyListeners(0);
    return nullptr;
}

TL_ButtonQT::~TL_ButtonQT()
{
    // The window lists its controls by raw pointer, so this one must leave the list before it is
    // gone.
    if (m_window)
        m_window->ForgetNativeControl(this);
}

QPushButton* TL_ButtonQT::GetQButton() const
{
    return m_button.data();
}

void TL_ButtonQT::SetSize(int width, int height)
{
    m_width = width + 1;
    m_height = height + 1;
    if (m_button)
        m_button->resize(m_width, m_height);
}

void TL_ButtonQT::SetPosition(int x, int y)
{
    m_x = x;
    m_y = y;
    if (m_button)
        m_button->move(x, y);
}

void TL_ButtonQT::SetName(const UT_String& name)
{
    m_name = name.ToQString();
    if (m_button)
        m_button->setWindowTitle(m_name);
}

bool TL_ButtonQT::IsPushed() const
{
    return m_button ? m_button->isDown() : false;
}

void TL_ButtonQT::Activate(bool enabled)
{
    m_enabled = enabled;
    if (m_button)
        m_button->setEnabled(enabled);
}

void TL_ButtonQT::CreateQTVisualControl(QWidget* parent, int)
{
    auto* button = new QPushButton(parent);
    // Set before Activate is called below, which reaches the widget through this pointer.
    m_button = button;
    button->setFlat(true);
    button->setObjectName(m_name);
    button->move(m_x, m_y);
    button->resize(m_width, m_height);
    button->setWindowTitle(m_name);
    Activate(m_enabled);
    // With this object as context, Qt drops the connection when the wrapper is destroyed, even if
    // the push button lives on under its parent.
    QObject::connect(button, &QPushButton::clicked, this, [this] { onClicked(); });
}

void TL_ButtonQT::onClicked()
{
    if (TL_VisualControl* control = GetVisualControl())
        control->NotifyListeners(0);
}
