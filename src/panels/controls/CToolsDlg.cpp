/*
 * Builds a bar of eight tool buttons from one table and turns each click into ToolBtnClicked with
 * the button's tool. createToolsDlg walks the table, and addButton files the button in m_buttons
 * and its tool bar action in m_actions, both under the tool number. Later changes find their
 * target by that number: checking and enabling go to the button, visibility goes to the action.
 * None of these changes emits ToolBtnClicked.
 */
#include "panels/controls/CToolsDlg.h"

#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/GUT_ResourceXml.h"

#include <QButtonGroup>
#include <QStyle>
#include <QToolButton>

using namespace SUI_FECommon;

namespace {
struct Tool {
    // Also the index into m_buttons, so it must be unique here and within 0 to 7. The row order
    // decides only the place on the bar.
    enFEDTools_t tool;
    const char* icon;
    // Picks the kind of icon set as well. Qt ignores setChecked on a button that is not checkable,
    // so ToggleButton has no effect on those rows.
    bool checkable;
    const char* tip;
    const char* help;
    void (CToolsDlg::*slot)();
};
// The order of the bar.
const Tool kTools[8] = {
    {kSelect, "tools/scene/static_transform_tool_on.small.png", true, QT_TRANSLATE_NOOP("CToolsDlg", "Select"),
     "IDS_WHATSTHIS_F1DE_SELECT", &CToolsDlg::OnClickedBtnArrow},
    {kGrabber, "tools/grabber_on.png", true, QT_TRANSLATE_NOOP("CToolsDlg", "Grabber"), "IDS_WHATSTHIS_F1DE_GRABBER",
     &CToolsDlg::OnClickedBtnGrab},
    {kZoom, "tools/zoom_on.png", true, QT_TRANSLATE_NOOP("CToolsDlg", "Zoom"), "IDS_WHATSTHIS_F1DE_ZOOM",
     &CToolsDlg::OnClickedBtnZoom},
    {kToggleGrid, "tools/onion/grid_toggle_on.png", true, QT_TRANSLATE_NOOP("CToolsDlg", "Toggle grid"),
     "IDS_WHATSTHIS_F1DE_GRID", &CToolsDlg::OnClickedBtnGrid},
    {kFitToWindow, "tools/view/snap_to_camera_on.png", false, QT_TRANSLATE_NOOP("CToolsDlg", "Fit to window"),
     "IDS_WHATSTHIS_F1DE_FITWINDOW", &CToolsDlg::OnClickedBtnFit},
    {kAdd, "tools/add_key_on.png", false, QT_TRANSLATE_NOOP("CToolsDlg", "Add"), "IDS_WHATSTHIS_F1DE_ADDPOINT",
     &CToolsDlg::OnClickedBtnAdd},
    {kDelete, "tools/remove_key_on.png", false, QT_TRANSLATE_NOOP("CToolsDlg", "Delete"),
     "IDS_WHATSTHIS_F1DE_DELETEPOINT", &CToolsDlg::OnClickedBtnDelete},
    {kLockInTime, "tools/lock_on.png", true, QT_TRANSLATE_NOOP("CToolsDlg", "Lock in time"),
     "IDS_WHATSTHIS_F1DE_LOCKINTIME", &CToolsDlg::OnClickedBtnLock},
};
} // namespace

CToolsDlg::CToolsDlg(QWidget* parent) : QToolBar(parent) { createToolsDlg(); }

void CToolsDlg::createToolsDlg()
{
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    const int side = style()->pixelMetric(QStyle::PM_LargeIconSize);
    for (const Tool& t : kTools) {
        QToolButton* b = addButton(this, t.checkable, UT_String(t.icon), t.tool);
        // Only these three exclude one another. The grid and lock buttons are switched
        // independently, which membership in the group would prevent.
        if (t.tool == kSelect || t.tool == kGrabber || t.tool == kZoom)
            m_group->addButton(b);
        b->setIconSize(QSize(side, side));
        b->setAutoRaise(true);
        // A checkable button has already taken its new state when clicked is raised, so a receiver
        // reading isChecked sees the state after the click.
        connect(b, &QToolButton::clicked, this, t.slot);
        b->setWhatsThis(GUT_HelpString(QString::fromLatin1(t.help)));
        b->setToolTip(tr(t.tip));
    }
}

QToolButton* CToolsDlg::addButton(QWidget* parent, bool checkable, const UT_String& icon, enFEDTools_t tool)
{
    auto* b = new QToolButton(parent);
    b->setFixedSize(25, 25);
    b->setCheckable(checkable);
    const unsigned window = palette().color(QPalette::Window).rgb();
    b->setIcon(checkable ? RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(icon, window)
                         : RM_GuiResource::RM_LoadFadeWhiteIconSet(icon, window));
    // addWidget returns the action that stands for the button on the bar; ShowButton works through
    // it.
    m_actions[tool] = addWidget(b);
    m_buttons[static_cast<size_t>(tool)] = b;
    return b;
}

QToolButton* CToolsDlg::Button(int tool) const
{
    return tool >= 0 && tool < 8 ? m_buttons[static_cast<size_t>(tool)] : nullptr;
}

// Qt does not let the checked button of an exclusive group be switched off. To leave Zoom, switch
// Select or Grabber on instead of Zoom off.
void CToolsDlg::ToggleButton(enFEDTools_t tool, bool on)
{
    if (QToolButton* b = Button(tool))
        b->setChecked(on);
}

void CToolsDlg::EnableButton(enFEDTools_t tool, bool enable)
{
    if (QToolButton* b = Button(tool))
        b->setEnabled(enable);
}

// QToolBar controls the visibility of an added widget through its action, so hiding the button
// directly would not work.
void CToolsDlg::ShowButton(enFEDTools_t tool, bool show)
{
    const auto it = m_actions.find(tool);
    if (it != m_actions.end())
        it->second->setVisible(show);
}

// These slots only emit. Called directly, they report the tool without changing the checked state
// of its button.
void CToolsDlg::OnClickedBtnArrow() { emit ToolBtnClicked(kSelect); }
void CToolsDlg::OnClickedBtnGrab() { emit ToolBtnClicked(kGrabber); }
void CToolsDlg::OnClickedBtnZoom() { emit ToolBtnClicked(kZoom); }
void CToolsDlg::OnClickedBtnGrid() { emit ToolBtnClicked(kToggleGrid); }
void CToolsDlg::OnClickedBtnFit() { emit ToolBtnClicked(kFitToWindow); }
void CToolsDlg::OnClickedBtnAdd() { emit ToolBtnClicked(kAdd); }
void CToolsDlg::OnClickedBtnDelete() { emit ToolBtnClicked(kDelete); }
void CToolsDlg::OnClickedBtnLock() { emit ToolBtnClicked(kLockInTime); }
