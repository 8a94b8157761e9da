/*
 * Builds a row of three exclusive projection buttons and a tool button with a menu of eight preset
 * shapes, both from constant tables. A projection click goes through the button group's id to
 * OnButtonClicked, which emits pressed. A menu choice first becomes the current form and then
 * takes the same path as a click on the button itself, ending in ReshapeClicked. The form number
 * ties the second control together: it is the action's data, the key in m_actions and the index
 * into m_enabled.
 */
#include "panels/controls/CProjectionReshape.h"

#include "core/platform/PL_Keyboard.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/GUT_ResourceXml.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>

namespace {
// Row i belongs to projection i: the loop index picks the row, the place in m_buttons and the
// group id, so the rows must keep the order of enProjection_t.
struct Projection {
    const char* icon;
    const char* tip;
    const char* help;
};
const Projection kProjections[3] = {
    {"icons/SceneUILib/NS_on.png", QT_TRANSLATE_NOOP("CProjectionDlg", "Projection North/South"), "IDS_WHATSTHIS_F1DE_NS"},
    {"icons/SceneUILib/EW_on.png", QT_TRANSLATE_NOOP("CProjectionDlg", "Projection East/West"), "IDS_WHATSTHIS_F1DE_EW"},
    {"icons/SceneUILib/FB_on.png", QT_TRANSLATE_NOOP("CProjectionDlg", "Projection Front/Back"), "IDS_WHATSTHIS_F1DE_FB"},
};

struct Preset {
    const char* text;
    // Has to be unique and within 0 to 7, as it is both a map key and an index into m_enabled.
    int value;
    const char* icon;
};
// Menu order, which is not the order of the values.
const Preset kPresets[8] = {
    {QT_TRANSLATE_NOOP("CReshapeDlg", "Constant"), 0, "icons/SceneUILib/ease_constant_on.png"},
    {QT_TRANSLATE_NOOP("CReshapeDlg", "Linear"), 3, "icons/SceneUILib/ease_linear_on.png"},
    {QT_TRANSLATE_NOOP("CReshapeDlg", "Ease In/Out"), 1, "icons/SceneUILib/ease_on.png"},
    {QT_TRANSLATE_NOOP("CReshapeDlg", "Fast In/Out"), 4, "icons/SceneUILib/v_ease_on.png"},
    {QT_TRANSLATE_NOOP("CReshapeDlg", "Extreme Ease In/Out"), 2, "icons/SceneUILib/x_ease_on.png"},
    {QT_TRANSLATE_NOOP("CReshapeDlg", "Extreme Fast In/Out"), 5, "icons/SceneUILib/vx_ease_on.png"},
    {QT_TRANSLATE_NOOP("CReshapeDlg", "Slow Acceleration"), 6, "icons/SceneUILib/slow_growth_on.png"},
    {QT_TRANSLATE_NOOP("CReshapeDlg", "Slow Deceleration"), 7, "icons/SceneUILib/fast_growth_on.png"},
};
} // namespace

CProjectionDlg::CProjectionDlg(QWidget* parent) : QWidget(parent)
{
    for (int i = 0; i < 3; ++i) {
        QToolButton* b = addButton(i, UT_String(kProjections[i].icon));
        b->setWhatsThis(GUT_HelpString(QString::fromLatin1(kProjections[i].help)));
        b->setToolTip(tr(kProjections[i].tip));
        m_buttons[static_cast<size_t>(i)] = b;
    }
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    // The explicit id is what idClicked hands over. Without one QButtonGroup assigns negative ids,
    // which OnButtonClicked would drop.
    for (int i = 0; i < 3; ++i)
        m_group->addButton(m_buttons[static_cast<size_t>(i)], i);
    connect(m_group, &QButtonGroup::idClicked, this, &CProjectionDlg::OnButtonClicked);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : m_buttons) {
        row->addWidget(b);
        b->setAutoRaise(true);
    }
}

QToolButton* CProjectionDlg::addButton(int, const UT_String& iconPath)
{
    auto* b = new QToolButton(this);
    b->setFixedSize(25, 25);
    b->setCheckable(true);
    b->setIcon(RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(iconPath, 0));
    const int side = style()->pixelMetric(QStyle::PM_LargeIconSize);
    b->setIconSize(QSize(side, side));
    b->show();
    return b;
}

QToolButton* CProjectionDlg::Button(int projection) const
{
    return projection >= 0 && projection < 3 ? m_buttons[static_cast<size_t>(projection)] : nullptr;
}

void CProjectionDlg::OnButtonClicked(int id)
{
    // One test covers both ends: a negative id turns into a very large unsigned number, so -1 is
    // refused just as 3 is.
    if (static_cast<unsigned>(id) <= 2u)
        emit pressed(id);
}

void CProjectionDlg::EnableProjection(enProjection_t projection, bool enable)
{
    if (QToolButton* b = Button(projection))
        b->setEnabled(enable);
}

// setChecked does not raise clicked, which idClicked depends on. The exclusive group unchecks the
// button that was on before.
void CProjectionDlg::SelectProjection(int projection)
{
    if (QToolButton* b = Button(projection))
        b->setChecked(true);
}

CReshapeDlg::CReshapeDlg(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    const int side = style()->pixelMetric(QStyle::PM_LargeIconSize);
    setIconSize(QSize(side, side));
    m_menu = new QMenu(this);
    for (const Preset& p : kPresets) {
        auto* a = new QAction(RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String(p.icon), 0), tr(p.text), m_menu);
        a->setData(p.value);
        m_menu->addAction(a);
        // Keyed by value because the menu position differs: Linear is the second entry but is
        // found under 3.
        m_actions[p.value] = a;
    }
    setMenu(m_menu);
    connect(m_menu, &QMenu::triggered, this, &CReshapeDlg::OnShapeActivated);
    connect(this, &QToolButton::clicked, this, &CReshapeDlg::OnShapeClicked);
    m_enabled.fill(true);
    // Needs m_actions filled. Before the loop ActionOf would find nothing and the button would be
    // left without an icon.
    SetReshapeForm(eConstant);
}

QAction* CReshapeDlg::ActionOf(int form) const
{
    const auto it = m_actions.find(form);
    return it == m_actions.end() ? nullptr : it->second;
}

// A form without an action changes nothing. A disabled preset is accepted, and no signal is sent.
void CReshapeDlg::SetReshapeForm(int form)
{
    QAction* a = ActionOf(form);
    if (!a)
        return;
    m_current = form;
    m_currentAction = a;
    setIcon(a->icon());
}

// Reached from a menu choice as well, so Shift counts there too; it goes out as
// pApplyToAllSegments.
void CReshapeDlg::OnShapeClicked()
{
    const bool shift = PL_Keyboard::Flags(true).IsShiftPressed();
    emit ReshapeClicked(m_currentAction ? m_currentAction->data().toInt() : m_current, shift);
}

void CReshapeDlg::OnShapeActivated(QAction* menuAction)
{
    if (!menuAction)
        return;
    // The form must be set first, as OnShapeClicked reports m_currentAction; the other way round
    // the former preset would be sent.
    SetReshapeForm(menuAction->data().toInt());
    OnShapeClicked();
}

void CReshapeDlg::EnableReshape(enReshape_t form, bool enable, bool keepCurrent)
{
    if (form < 0 || form > 7)
        return;
    m_enabled[static_cast<size_t>(form)] = enable;
    if (QAction* a = ActionOf(form))
        a->setEnabled(enable);
    // With keepCurrent the button may go on showing, and reporting, a preset that is now disabled.
    if (keepCurrent)
        return;
    // If 3 is current and 0 is already disabled, disabling 3 moves on to 1, Ease In/Out. With no
    // preset left enabled the current one stays. The change is not signalled.
    if (m_current == form && !enable) {
        // The first enabled preset by value, not by menu position.
        for (int v = 0; v < 8; ++v)
            if (m_enabled[static_cast<size_t>(v)]) {
                SetReshapeForm(v);
                return;
            }
    }
}
