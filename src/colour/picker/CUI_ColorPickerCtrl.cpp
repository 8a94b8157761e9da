/*
 * Keeps the one colour picker controller, stands between its window and the attached listener, and
 * builds both on demand. At load a starter is installed as the shared picker; the first call that
 * needs a controller constructs it and installs it in the starter's place, and its destruction
 * puts the starter back. Colours from the program go through SetCurrentColor into m_current, the
 * window and, where gradients are allowed, m_gradient, without reaching the listener. Picks come
 * in through OnColorChange and OnGradient, which bring m_current up to date before they call the
 * listener, so it can query the controller from its callback.
 */
#include "colour/picker/CUI_ColorPickerCtrl.h"

#include "app/shell/VZS_ComponentFactory.h"

CUI_ColorPickerCtrl* CUI_ColorPickerCtrl::s_instance = nullptr;

namespace {

CUI_ColorPickerInterf::Maker g_maker = nullptr;

// Installed as the shared picker when the library loads: the controller (and
// its window) is made on the first request that needs it, never for a
// detach, a hide or a question about the listener.
class PickerStarter : public UI_SharedColorPicker {
public:
    void Hide() override
    {
        if (CUI_ColorPickerCtrl* c = CUI_ColorPickerCtrl::Existing())
            c->Hide();
    }
    void SetListener(CUI_ColorPickerListener* listener, bool allowGradient) override
    {
        if (listener || CUI_ColorPickerCtrl::Existing())
            CUI_ColorPickerCtrl::GetInstance()->SetListener(listener, allowGradient);
    }
    void SetListener(CUI_ColorPickerListener* listener, const CM_SingleVersionColor& color,
                     bool allowGradient) override
    {
        CUI_ColorPickerCtrl::GetInstance()->SetListener(listener, color, allowGradient);
    }
    void Show() override { CUI_ColorPickerCtrl::GetInstance()->Show(); }
    CUI_ColorPickerListener* GetListener() const override
    {
        const CUI_ColorPickerCtrl* c = CUI_ColorPickerCtrl::Existing();
        return c ? c->GetListener() : nullptr;
    }
};

PickerStarter g_starter;

// Registers the starter and two callbacks, one that hides the picker and one that destroys it.
// Neither constructs a controller: the first asks Existing(), and Destroy() does nothing while
// s_instance is null.
struct PickerInstaller {
    PickerInstaller()
    {
        UI_SharedColorPicker::Install(&g_starter);
        VZS_ComponentFactory::Instance().colourPicker = VZS_ComponentFactory::ColourPicker{
            [] {
                if (CUI_ColorPickerCtrl* c = CUI_ColorPickerCtrl::Existing())
                    c->Hide();
            },
            [] { CUI_ColorPickerCtrl::Destroy(); }};
    }
};

// Must stay below g_starter: globals of one source file are constructed in the order of their
// definitions, so the starter is complete when its address is installed.
const PickerInstaller g_installer;

} // namespace

// Takes effect at the next construction; a controller that already exists keeps its window.
void CUI_ColorPickerInterf::SetMaker(Maker maker) { g_maker = maker; }

CUI_ColorPickerCtrl* CUI_ColorPickerCtrl::GetInstance()
{
    if (!s_instance) {
        // s_instance is still null while the constructor runs, so a maker must use the pointer it
        // is handed; calling GetInstance() from there would start a second construction.
        s_instance = new CUI_ColorPickerCtrl;
        UI_SharedColorPicker::Install(s_instance);
    }
    return s_instance;
}

void CUI_ColorPickerCtrl::Destroy()
{
    // The destructor clears s_instance itself, so a later GetInstance() builds a new controller.
    delete s_instance;
}

CUI_ColorPickerCtrl::CUI_ColorPickerCtrl()
    : m_current(UT_String(), CM_Color::Solid, -1, false),
      m_gradient(UT_String("Gradient editor data"), CM_Color::LinearGradient, -1, false)
{
    m_window = g_maker ? g_maker(this) : CUI_ColorPickerInterf::CreateUI(this);
}

CUI_ColorPickerCtrl::~CUI_ColorPickerCtrl()
{
    if (s_instance == this) {
        s_instance = nullptr;
        UI_SharedColorPicker::Install(&g_starter);
    }
    // Both sides forget each other before the delete: the window's destructor then finds no
    // controller and does not delete this object again. When the window dies first,
    // InterfaceDeleted has already nulled m_window and this block is skipped.
    if (CUI_ColorPickerInterf* window = m_window) {
        m_window = nullptr;
        window->ControllerDeleted();
        delete window;
    }
}

void CUI_ColorPickerCtrl::MakePlain(CM_SingleVersionColor& out, const CM_Rgba& rgba)
{
    out.GetColor().AddColorMarker(out.GetStyle(), CM_GradientData(0.0, rgba));
}

void CUI_ColorPickerCtrl::SetListener(CUI_ColorPickerListener* listener, const CM_SingleVersionColor& color,
                                      bool allowGradient)
{
    m_gradientAllowed = allowGradient;
    if (m_window)
        m_window->Enable(listener != nullptr);
    if (!allowGradient) {
        m_gradientMode = false;
        m_current.GetColor().ChangeColorType(CM_Color::Solid);
    }
    if (m_window)
        m_window->EnableGradientAndName(allowGradient);
    SetCurrentColor(color);
    // Last, so that the new listener hears nothing of its own colour.
    m_listener = listener;
}

void CUI_ColorPickerCtrl::SetListener(CUI_ColorPickerListener* listener, bool allowGradient)
{
    // The current colour is copied: SetCurrentColor rewrites it.
    CM_SingleVersionColor current(m_current.GetColor(), m_current.GetStyle());
    SetListener(listener, current, allowGradient);
}

void CUI_ColorPickerCtrl::SetCurrentColor(const CM_SingleVersionColor& color)
{
    m_current.ModifyColor(color);
    m_current.GetColor().SetName(color.GetColor().GetName());
    if (m_gradientAllowed) {
        m_gradient.ModifyColor(color);
        const CM_Color::enColorType type = m_current.GetColor().GetColorType();
        m_gradientMode = color.GetColor().GetColorType() != CM_Color::Solid;
        // While m_current is solid the gradient kept for editing becomes linear, so ticking the
        // gradient box later starts from a real gradient type.
        m_gradient.GetColor().ChangeColorType(type != CM_Color::Solid ? type : CM_Color::LinearGradient);
    } else {
        m_current.GetColor().ChangeColorType(CM_Color::Solid);
        m_gradientMode = false;
    }
    if (m_window) {
        m_window->SetCurrentColor(color, m_gradientMode);
        m_window->RedrawGradient();
    }
    const CM_Color& grad = m_gradient.GetColor();
    // The first marker becomes the selected one; a gradient without markers leaves the old id in
    // place.
    if (grad.Size(m_gradient.GetStyle()) >= 1)
        m_selectedMarker = (*grad.Begin(m_gradient.GetStyle())).m_markerId;
}

void CUI_ColorPickerCtrl::Show()
{
    if (m_window)
        m_window->Show();
}

void CUI_ColorPickerCtrl::Hide()
{
    if (m_window)
        m_window->Hide();
}

void CUI_ColorPickerCtrl::SetWindowModality(bool modal)
{
    if (m_window)
        m_window->SetWindowModality(modal);
}

void CUI_ColorPickerCtrl::SetSelectedMarker(int id)
{
    m_selectedMarker = id;
    CM_SingleVersionColor plain(m_current.GetColor().GetName(), CM_Color::Solid, -1, false);
    // The window shows a colour's first marker, so the selected one is wrapped as a plain colour.
    // Handing over m_gradient with its second marker selected would put the first marker's colour
    // in the dialog.
    MakePlain(plain, m_gradient.GetColor().GetColorMarker(m_gradient.GetStyle(), id).m_color);
    if (m_window)
        m_window->SetCurrentColor(plain, m_gradientMode);
}

void CUI_ColorPickerCtrl::GetSelectedGradientData(CM_GradientData& data) const
{
    data = m_gradient.GetColor().GetColorMarker(m_gradient.GetStyle(), m_selectedMarker);
}

void CUI_ColorPickerCtrl::SetMarkerColor(const CM_Rgba& rgba)
{
    CM_GradientData marker;
    // The whole marker is read first, so its id and position survive and just the colour changes.
    GetSelectedGradientData(marker);
    marker.m_color = rgba;
    m_gradient.GetColor().ModifyColorMarker(m_gradient.GetStyle(), marker, false);
}

void CUI_ColorPickerCtrl::OnColorChange(const CM_SingleVersionColor& picked)
{
    const CM_Rgba rgba = picked.GetColor().GetColor(picked.GetStyle());
    // In gradient mode a pick recolours the selected marker, and m_current then takes over the
    // gradient and its type. That has to happen before RedrawGradient, which sets the window's
    // radios from m_current's type.
    if (m_gradientMode) {
        SetMarkerColor(rgba);
        m_current.ModifyColor(m_gradient);
        m_current.GetColor().ChangeColorType(m_gradient.GetColor().GetColorType());
        m_current.GetColor().SetName(picked.GetColor().GetName());
        SetMarkerColor(rgba);
        if (m_window)
            m_window->RedrawGradient();
    } else {
        m_current.ModifyColor(picked);
        m_current.GetColor().SetName(picked.GetColor().GetName());
    }
    if (m_listener)
        m_listener->OnColorPickerChange(picked);
}

void CUI_ColorPickerCtrl::OnGradient(bool on)
{
    if (!m_gradientAllowed)
        return;
    m_gradientMode = on;
    // Switching off keeps the selected marker's colour and leaves m_gradient alone. With red and
    // blue markers and blue selected, m_current becomes plain blue, and switching on again starts
    // from the same two markers.
    if (on) {
        m_current.ModifyColor(m_gradient);
    } else {
        CM_GradientData marker;
        GetSelectedGradientData(marker);
        CM_SingleVersionColor plain(m_current.GetColor().GetName(), CM_Color::Solid, -1, false);
        MakePlain(plain, marker.m_color);
        m_current.ModifyColor(plain);
    }
    if (m_listener)
        m_listener->OnColorTypeChange(m_gradientMode);
}

void CUI_ColorPickerCtrl::OnWindowClosed()
{
    // Unlike a pick, which is reported as a plain colour, closing hands over m_current itself,
    // gradient included.
    if (m_listener)
        m_listener->OnAdvancedColorPickerClosed(m_current);
}
