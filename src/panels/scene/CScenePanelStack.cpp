#include "panels/scene/CScenePanelStack.h"

#include "app/editors/VZS_EditorInterfaces.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "core/settings/RM_CoreResource.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/FX_Effects.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "motion/AS_CameraLevelObj.h"

#include <QFile>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

GUT_PropertyPanel* LoadPanel(const char* form, QStackedWidget* stack)
{
    const UT_String path = RM_CoreResource::RM_GetResourcePath(UT_String(form));
    QFile file(path.ToQString());
    if (path.empty() || !file.open(QIODevice::ReadOnly))
        return nullptr;
    UI_WidgetFactory factory;
    QWidget* root = factory.load(&file, stack);
    auto* panel = dynamic_cast<GUT_PropertyPanel*>(root);
    if (!panel) {
        delete root;
        return nullptr;
    }
    panel->FinishCreate();
    if (stack->indexOf(panel) < 0)
        stack->addWidget(panel);
    return panel;
}

// The properties window of the floating layouts: the same stack.
class CScenePanelTabs : public CPropertyTabsWindowInterface {
public:
    CScenePanelTabs(QWidget* parent, const char* name) : m_stack(new CScenePanelStack(parent, name))
    {
        m_stack->setWindowFlags(Qt::Widget);
    }
    ~CScenePanelTabs() override { delete m_stack.data(); }
    QWidget* widget() override { return m_stack; }
    void SetWorkingDoc(TUI_DocumentInterface* doc) override
    {
        if (m_stack)
            m_stack->Initialize(doc);
    }

private:
    QPointer<CScenePanelStack> m_stack;
};

const bool s_installed = [] {
    CScenePanelStack::InstallIntoShell();
    return true;
}();

} // namespace

CScenePanelStack::CScenePanelStack(QWidget* parent, const char* name) : GUT_PropertyPanel(parent, name)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    m_empty = new QWidget(m_stack);
    m_stack->addWidget(m_empty);
    m_panels[kElement] = LoadPanel("forms/ElementTabDlgForm.ui", m_stack);
    m_panels[kCamera] = LoadPanel("forms/CameraTabDlgForm.ui", m_stack);
    m_panels[kPeg] = LoadPanel("forms/PegTabDlgForm.ui", m_stack);
    m_panels[kColorTransform] = LoadPanel("forms/ColorTransformForm.ui", m_stack);
    m_panels[kDropShadow] = LoadPanel("forms/FXUI_DropShadow.ui", m_stack);
    m_panels[kSplinePoint] = LoadPanel("forms/SplineTabDlgForm.ui", m_stack);
    m_stack->setCurrentWidget(m_empty);
}

CScenePanelStack::~CScenePanelStack()
{
    for (GUT_PropertyPanel* panel : m_panels)
        if (panel)
            panel->Initialize(nullptr);
}

void CScenePanelStack::InstallIntoShell()
{
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    if (!factory.propertyBar)
        factory.propertyBar = VZS_ComponentFactory::PropertyBar{
            [](QWidget* parent, const char* name) -> GUT_PropertyPanel* {
                return new CScenePanelStack(parent, name ? name : "ElementProperties");
            }};
    if (!factory.propertyTabs)
        factory.propertyTabs = VZS_ComponentFactory::PropertyTabs{
            [](QWidget* parent, const char* name) -> CPropertyTabsWindowInterface* {
                return new CScenePanelTabs(parent, name ? name : "ElementProperties");
            }};
}

GUT_PropertyPanel* CScenePanelStack::PanelOf(Page page) const
{
    return page >= kNone && page < kPageCount ? m_panels[page] : nullptr;
}

void CScenePanelStack::SetWorkingDoc(TUI_DocumentInterface* doc)
{
    for (GUT_PropertyPanel* panel : m_panels)
        if (panel)
            panel->Initialize(doc);
}

CScenePanelStack::Page CScenePanelStack::PageFor()
{
    AS_CellIteratorObservable& cursor = AS_GlobalCellIteratorObservable;
    if (cursor.GetSelectionType() == AS_CellIterator::kSplinePoint && cursor.GetCurrentPegLevelBasePtr())
        return kSplinePoint;
    if (AS_EffectLevel* effect = cursor.GetCurrentEffectLevelPtr()) {
        if (dynamic_cast<FX_ColorTransform*>(effect->GetEffect()))
            return kColorTransform;
        if (dynamic_cast<FX_DropShadow*>(effect->GetEffect()))
            return kDropShadow;
    }
    if (dynamic_cast<AS_CameraLevelObj*>(cursor.GetCurrentCameraLevelPtr()))
        return kCamera;
    if (cursor.GetCurrentBaseLevelElementPtr())
        return kElement;
    if (cursor.GetCurrentPegLevelBasePtr())
        return kPeg;
    return kNone;
}

void CScenePanelStack::Refresh()
{
    const Page page = PageFor();
    if (page == m_page)
        return;
    m_page = page;
    GUT_PropertyPanel* panel = m_panels[page];
    // Showing a panel refreshes it.
    m_stack->setCurrentWidget(panel ? static_cast<QWidget*>(panel) : m_empty);
}
