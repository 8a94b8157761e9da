/*
 * Assembles the curve editor's window, hands the finished controls to CFunctionEditor2 and keeps
 * the surrounding bars and dock in order. The status bar's toggles emit signals that the window
 * turns into visibility changes. A tool bar is visible when its group's own wish and the common
 * switch both say so; ShowTool and OnShowHideToolBar share that state. The value dock has no edge
 * after construction: showEvent picks one through SetEditionPanelArea, and resizeEvent may then
 * move it. The panel rebuilds its box layout to suit the edge.
 */
#include "panels/editor/SUI_FunctionEditorWnd.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "core/strings/UT_String.h"
#include "gui/docking/GUT_DockWidget.h"
#include "gui/resource/RM_GuiResource.h"
#include "panels/controls/CCurveSelectors.h"
#include "panels/controls/CProjectionReshape.h"
#include "panels/controls/CToolsDlg.h"
#include "panels/controls/CValuesDlg.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// The editing panel's dock shows no title bar. A bare widget's size hint is
// invalid, and the dock's layout would add that -1 to its minimum height.
class NoTitleBar : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return QSize(0, 0); }
};

} // namespace

// ---------------------------------------------------------------- status bar

SU_FctEditorStatusBar::SU_FctEditorStatusBar(QWidget* parent, QCheckBox* syncBox)
    : QStatusBar(parent), m_syncBox(syncBox)
{
    m_frame = new QLabel(this);
    // SetFrame writes into m_frame and SetValue into m_value, so each label has to exist before
    // its first text is set.
    SetFrame(0);
    m_value = new QLabel(this);
    SetValue(0);
    const unsigned window = static_cast<unsigned>(palette().color(QPalette::Window).rgb());
    auto toggle = [&](const char* icon, const char* tip) {
        auto* b = new QToolButton(this);
        b->setFixedSize(24, 24);
        b->setCheckable(true);
        b->setIcon(RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(UT_String(icon), window));
        b->setAutoRaise(true);
        // Starts checked to agree with a window whose bars and panel begin shown. The slots hang
        // on clicked, which setChecked does not emit, so a state set from code sends no show or
        // hide request.
        b->setChecked(true);
        b->setToolTip(tr(tip));
        return b;
    };
    m_panelToggle = toggle("icons/SceneUILib/toggle_ToolPanel.png", "Show/Hide Editing Panel");
    m_panelToggle->setObjectName(QStringLiteral("panelToggle"));
    connect(m_panelToggle, &QToolButton::clicked, this, &SU_FctEditorStatusBar::OnShowHideEditingPanel);
    m_toolBarToggle = toggle("icons/SceneUILib/toggle_toolbars.png", "Show/Hide Toolbars");
    m_toolBarToggle->setObjectName(QStringLiteral("toolBarToggle"));
    connect(m_toolBarToggle, &QToolButton::clicked, this, &SU_FctEditorStatusBar::OnShowHideToolBar);
    // The sync box is optional: with a null pointer the bar holds just the labels and toggles.
    // When given, it is created by the window and reparented here by addPermanentWidget.
    if (m_syncBox)
        m_syncBox->setMinimumHeight(24);
    m_frame->setMinimumWidth(50);
    m_value->setMinimumWidth(50);
    addPermanentWidget(m_frame, 0);
    // The stretch factor of 1 gives the value label the spare width, which keeps the box and the
    // toggles at the far end.
    addPermanentWidget(m_value, 1);
    if (m_syncBox)
        addPermanentWidget(m_syncBox, 0);
    addPermanentWidget(m_toolBarToggle, 0);
    addPermanentWidget(m_panelToggle, 0);
}

void SU_FctEditorStatusBar::SetFrame(int frame)
{
    // The translated word becomes part of the format string, so a translation must not contain a
    // percent sign. Untranslated, frame 12 reads "Frames : 12".
    const UT_String format = UT_String(tr("Frames")) + UT_String(" : %d");
    m_frame->setText(UT_FormatMessage(format.ToQString().toUtf8().constData(), frame).ToQString());
}

void SU_FctEditorStatusBar::SetValue(double value)
{
    const UT_String format = UT_String(tr("Value")) + UT_String(" : %.4f");
    m_value->setText(UT_FormatMessage(format.ToQString().toUtf8().constData(), value).ToQString());
}

// ---------------------------------------------------------------- panel

SUI_FctEditorPanel::SUI_FctEditorPanel(QWidget* parent) : UI_MultipleDirectionWidgetInterface(parent)
{
    // Creates the first box, which AddWidget needs. m_box is still null here, and deleting null
    // does nothing.
    UpdateLayout();
}

void SUI_FctEditorPanel::AddWidget(QWidget* widget)
{
    widget->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The list keeps the insertion order so that UpdateLayout can refill a new box. That function
    // ends its box with a stretch, so a widget added here sits behind the stretch until the next
    // rebuild.
    m_widgets.push_back(widget);
    m_box->addWidget(widget);
}

void SUI_FctEditorPanel::UpdateLayout()
{
    // A widget holds one layout at a time, so the old box must go before the new one is
    // constructed on this widget. Deleting a layout leaves the widgets it managed alive.
    delete m_box;
    const bool horizontal = layoutDirection() == eHorizontal;
    m_box = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(this)) : new QVBoxLayout(this);
    m_box->setContentsMargins(1, 1, 1, 1);
    for (QWidget* w : m_widgets) {
        // Children that can turn themselves take the panel's direction before they enter the new
        // box; plain widgets, such as a check box, are just added.
        if (auto* multiple = dynamic_cast<UI_MultipleDirectionWidgetInterface*>(w))
            multiple->setLayoutDirection(layoutDirection());
        m_box->addWidget(w);
    }
    // The trailing stretch takes up the free space and packs the widgets to the left or the top.
    m_box->addStretch();
}

// ---------------------------------------------------------------- window

SUI_FunctionEditorWnd::SUI_FunctionEditorWnd(CAnimationSetObj* project, SPO_SettingsMgr* settings, QWidget* parent)
    : QMainWindow(parent)
{
    // The controls are built first because the status bar, the panel and finally the editor's
    // constructor receive them as pointers. Being children of this window, they are destroyed with
    // it.
    auto* tools = new CToolsDlg(this);
    auto* picker = new CCurvePickerDlg(this, "curvePicker");
    auto* curveType = new CCurveTypeDlg(enSPCurveType(0), this, "curveType");
    auto* reshape = new CReshapeDlg(this);
    reshape->setPopupMode(QToolButton::MenuButtonPopup);
    auto* projection = new CProjectionDlg(this);
    m_syncBox = new QCheckBox(tr("Sync Current Frame"), this);
    m_syncBox->setObjectName(QStringLiteral("syncBox"));
    auto* constantBox = new QCheckBox(tr("Constant Segment"), this);
    constantBox->setObjectName(QStringLiteral("constantBox"));
    auto* values = new CValuesDlg(this);
    auto* values1D = new C1DValuesDlg(this);

    m_statusBar = new SU_FctEditorStatusBar(this, m_syncBox);
    m_statusBar->setSizeGripEnabled(false);
    setStatusBar(m_statusBar);
    connect(m_statusBar, &SU_FctEditorStatusBar::showEditingPanel, this,
            &SUI_FunctionEditorWnd::OnShowHideEditingPanel);
    connect(m_statusBar, &SU_FctEditorStatusBar::showToolBar, this, &SUI_FunctionEditorWnd::OnShowHideToolBar);

    m_dock = new GUT_DockWidget(UT_String("name"), UT_String("title"), this);
    m_dock->setTitleBarWidget(new NoTitleBar(m_dock));
    m_panel = new SUI_FctEditorPanel(m_dock);
    m_panel->AddWidget(values1D);
    m_panel->AddWidget(values);
    m_panel->AddWidget(constantBox);
    m_panel->setLayoutDirection(UI_MultipleDirectionWidgetInterface::eHorizontal);
    m_dock->setInterneWidget(m_panel);
    // Without dock features the user can't drag, float or close the panel, so its edge is decided
    // by SetEditionPanelArea alone.
    m_dock->setFeatures(QDockWidget::NoDockWidgetFeatures);

    auto holder = [this](QWidget* w, const char* name) {
        auto* bar = new QToolBar(this);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setMovable(false);
        bar->addWidget(w);
        return bar;
    };
    QToolBar* pickerBar = holder(picker, "curvePickerBar");
    QToolBar* typeBar = holder(curveType, "curveTypeBar");
    QToolBar* reshapeBar = holder(reshape, "reshapeBar");
    QToolBar* projectionBar = holder(projection, "projectionBar");
    tools->setMovable(false);
    // The position in this array is cast to enToolsGroup below, so the order must match the
    // enumeration's values from 0 to 4.
    const QToolBar* order[] = {tools, pickerBar, typeBar, reshapeBar, projectionBar};
    for (int g = 0; g < 5; ++g) {
        auto* bar = const_cast<QToolBar*>(order[g]);
        addToolBar(Qt::TopToolBarArea, bar);
        m_toolBars[static_cast<CFunctionEditor2::enToolsGroup>(g)] = bar;
        // The wish starts as false, so OnShowHideToolBar hides a group until ShowTool has asked
        // for it. Both maps need an entry per group, because ToolBarOf and GroupWish use at(),
        // which throws on a missing key.
        m_groupVisible[static_cast<CFunctionEditor2::enToolsGroup>(g)] = false;
    }

    m_editor = new CFunctionEditor2(project, settings, this, tools, picker, curveType, reshape, projection, m_syncBox,
                                    constantBox, values, values1D);
    setCentralWidget(m_editor);
}

void SUI_FunctionEditorWnd::Install()
{
    VZS_ComponentFactory::Instance().functionEditor = VZS_ComponentFactory::FunctionEditor{
        [](CAnimationSetObj* project, SPO_SettingsMgr* settings, QWidget* parent) -> SUI_FunctionEditorWndInterface* {
            return new SUI_FunctionEditorWnd(project, settings, parent);
        }};
}

void SUI_FunctionEditorWnd::ShowTool(CFunctionEditor2::enToolsGroup group, bool show)
{
    // The wish is stored even while the bars are switched off. ShowTool(group, true) then leaves
    // the bar hidden, and the next OnShowHideToolBar(true) brings it up.
    m_groupVisible[group] = show;
    if (QToolBar* bar = m_toolBars[group])
        bar->setVisible(show && m_toolBarsShown);
}

void SUI_FunctionEditorWnd::OnShowHideToolBar(bool show)
{
    m_toolBarsShown = show;
    // The wishes are read and left unchanged, so switching the bars off and on restores the same
    // selection.
    for (auto& [group, bar] : m_toolBars)
        bar->setVisible(show && m_groupVisible[group]);
}

void SUI_FunctionEditorWnd::OnShowHideEditingPanel(bool show) { m_dock->setVisible(show); }

void SUI_FunctionEditorWnd::UpdateFrameValue(double frame, double value)
{
    // The cast drops the fraction: frame 12.9 is shown as 12.
    m_statusBar->SetFrame(static_cast<int>(frame));
    m_statusBar->SetValue(value);
}

void SUI_FunctionEditorWnd::SetEditionPanelArea(Qt::DockWidgetArea area)
{
    // Along the top or bottom the height is pinned to 85 and the width left free. Both limits are
    // set in both directions, since a maximum width of 143 from a side edge would otherwise remain
    // in force.
    if (area == Qt::BottomDockWidgetArea || area == Qt::TopDockWidgetArea) {
        addDockWidget(area, m_dock);
        m_panel->setLayoutDirection(UI_MultipleDirectionWidgetInterface::eHorizontal);
        m_dock->setSizeHint(QSize(450, 85));
        m_dock->setMinimumSizeHint(QSize(0, 0));
        m_panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        m_panel->setMinimumSize(450, 85);
        m_dock->setMinimumWidth(0);
        m_dock->setMaximumWidth(5000);
        m_dock->setMinimumHeight(85);
        m_dock->setMaximumHeight(85);
    } else if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) {
        // At the sides the roles swap: the width is pinned to 143 and the height may grow to 5000.
        // An area that is none of the four edges changes nothing.
        addDockWidget(area, m_dock);
        m_panel->setLayoutDirection(UI_MultipleDirectionWidgetInterface::eVertical);
        m_dock->setSizeHint(QSize(143, 255));
        m_dock->setMinimumSizeHint(QSize(0, 0));
        m_panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        m_panel->setMinimumSize(143, 255);
        m_dock->setMinimumWidth(143);
        m_dock->setMaximumWidth(143);
        m_dock->setMinimumHeight(0);
        m_dock->setMaximumHeight(5000);
    }
}

void SUI_FunctionEditorWnd::UpdatePanelPosition(const QSize& size)
{
    const double h = size.height() == 0 ? 0.000001 : size.height();
    const double ratio = size.width() / h;
    const Qt::DockWidgetArea area = dockWidgetArea(m_dock);
    // The two tests leave a gap so that the dock doesn't flip back and forth around a square
    // shape. At 600 by 400 the ratio is 1.5 and a bottom dock goes right; at 400 by 600 it is 0.67
    // and a right dock goes to the bottom. At 900 by 600 neither applies, as the height exceeds
    // 499.
    if (ratio > 1.2 && size.height() <= 499 && size.width() > 499 && area == Qt::BottomDockWidgetArea)
        SetEditionPanelArea(Qt::RightDockWidgetArea);
    else if (ratio < 0.8 && size.width() <= 499 && size.height() > 499 && area == Qt::RightDockWidgetArea)
        SetEditionPanelArea(Qt::BottomDockWidgetArea);
}

void SUI_FunctionEditorWnd::resizeEvent(QResizeEvent* event)
{
    UpdatePanelPosition(event->size());
    QMainWindow::resizeEvent(event);
}

void SUI_FunctionEditorWnd::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Each show chooses the edge afresh by comparing the sides, without the thresholds of
    // UpdatePanelPosition. A square window gets the right edge.
    SetEditionPanelArea(width() < height() ? Qt::BottomDockWidgetArea : Qt::RightDockWidgetArea);
    const QSize s = size();
    // Resizing to the present size would do nothing, so the window grows by one pixel and returns,
    // which makes the layout run again.
    resize(s.width() + 1, s.height() + 1);
    resize(s);
    if (m_editor)
        m_editor->OpenOnChangingCurve();
    // A dock behind another's tab stays shown for the toolkit: bringing its
    // tab forward sends no show event, only the dock's visibility change.
    QDockWidget* dock = nullptr;
    // Climbs the parents and stops at the nearest enclosing dock; a window outside any dock leaves
    // the pointer null.
    for (QWidget* w = parentWidget(); w && !dock; w = w->parentWidget())
        dock = qobject_cast<QDockWidget*>(w);
    // showEvent can run many times, and this test prevents a second connection to the dock already
    // watched.
    if (dock && dock != m_watchedDock) {
        m_watchedDock = dock;
        connect(dock, &QDockWidget::visibilityChanged, this, [this, dock](bool visible) {
            // After the tab's layout has given the graph its size.
            if (visible)
                QTimer::singleShot(0, this, [this, dock] {
                    // By the time the timer fires the window may be watching a different dock, in
                    // which case the late call is dropped.
                    if (m_editor && m_watchedDock == dock)
                        m_editor->OpenOnChangingCurve();
                });
        });
    }
}
