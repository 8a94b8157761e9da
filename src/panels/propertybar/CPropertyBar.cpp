/*
 * Keeps one stack of pages and turns it to the hosted panel that fits the current selection. A
 * selection notification goes through Classify, which reads the global cursor, and a changed kind
 * goes on to DisplayPanel, which picks the page. Two kinds are remembered apart: m_computed is the
 * last one worked out from the selection, m_shown the last one asked of DisplayPanel. The panels
 * are loaded once in the constructor and bound to a document through SetWorkingDoc.
 */
#include "panels/propertybar/CPropertyBar.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "panels/propertybar/PropertyHostForms.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Load order of the hosted panels.
constexpr CPropertyBar::PanelType kLoadOrder[] = {CPropertyBar::kElement,        CPropertyBar::kCamera,
                                                  CPropertyBar::kPeg,            CPropertyBar::kSplinePoint,
                                                  CPropertyBar::kColorTransform, CPropertyBar::kDropShadow};

} // namespace

const char* CPropertyBar::FormOf(PanelType kind)
{
    switch (kind) {
    case kElement: return "forms/ElementTabDlgForm.ui";
    case kPeg: return "forms/PegTabDlgForm.ui";
    case kCamera: return "forms/CameraTabDlgForm.ui";
    case kSplinePoint: return "forms/SplineTabDlgForm.ui";
    case kColorTransform: return "forms/ColorTransformForm.ui";
    case kDropShadow: return "forms/FXUI_DropShadow.ui";
    default: return nullptr;
    }
}

CPropertyBar::CPropertyBar(QWidget* parent, const char* name) : GUT_PropertyPanel(parent, name)
{
    PropertyHostForms::DressHostWindow(this, tr("Properties"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    // The blank page goes in first, so QStackedWidget makes it current and a page exists even if
    // no form gives a panel.
    m_blank = PropertyHostForms::MakeBlankPage(m_stack, "blankPage");
    m_stack->addWidget(m_blank);
    for (PanelType kind : kLoadOrder) {
        GUT_PropertyPanel* panel = PropertyHostForms::LoadPanel(FormOf(kind), m_stack);
        // The indexOf test keeps a panel that already became a page while loading from being added
        // a second time.
        if (panel && m_stack->indexOf(panel) < 0)
            m_stack->addWidget(panel);
        // A failed load is stored as null, and the other methods test for it. The kBlank slot is
        // not in the load order and stays null too.
        m_panels[kind] = panel;
    }
    // This matches the page the stack shows now, so the call below gets past the early return.
    // m_computed stays kBlank, because no selection has been looked at yet.
    m_shown = kBlank;
    DisplayPanel(kElement);
}

CPropertyBar::~CPropertyBar()
{
    // The hosted panels leave the document's channel before they go.
    for (GUT_PropertyPanel* panel : m_panels)
        if (panel && panel->GetWorkingDoc())
            panel->Initialize(nullptr);
}

GUT_PropertyPanel* CPropertyBar::Panel(PanelType kind) const
{
    // The bounds test comes before the array access, so a value cast from outside the enum gives
    // null instead of reading past m_panels.
    return kind > kBlank && kind < kPanelCount ? m_panels[kind] : nullptr;
}

void CPropertyBar::DisplayPanel(PanelType kind)
{
    if (kind == m_shown)
        return;
    // Painting is held back while the page turns. Each way out below has to enable updates again,
    // or the stack would stay frozen.
    m_stack->setUpdatesEnabled(false);
    QWidget* page = m_blank;
    switch (kind) {
    case kElement:
    case kPeg:
    case kCamera:
    case kSplinePoint:
        page = m_panels[kind];
        break;
    case kColorTransform:
    case kDropShadow: {
        if (!AS_GlobalCellIteratorObservable.GetCurrentLevelPtr()) {
            // No current level: the page stays as it is.
            m_shown = kind;
            m_stack->setUpdatesEnabled(true);
            return;
        }
        // The effect is checked against the cursor again because this method can be called
        // directly with a kind that does not fit the selection. Asking for kDropShadow on a colour
        // transform gives effect 1 and wanted 2, so the blank page is shown.
        const int effect = PropertyHostForms::CurrentEffectKind();
        const int wanted =
            kind == kColorTransform ? PropertyHostForms::kColorTransformEffect : PropertyHostForms::kDropShadowEffect;
        page = effect == wanted ? m_panels[kind] : m_blank;
        break;
    }
    default:
        break;
    }
    // A form that gave no panel shows the blank page.
    m_stack->setCurrentWidget(page ? page : m_blank);
    m_shown = kind;
    m_stack->setUpdatesEnabled(true);
}

CPropertyBar::PanelType CPropertyBar::Classify(PanelType previous)
{
    // The selection type is a set of bits, but the switch compares the whole value. A drawing
    // level alone matches its case, while a drawing and a peg level together match none and keep
    // the previous kind.
    const AS_CellIteratorObservable& cursor = AS_GlobalCellIteratorObservable;
    const uint32_t type = cursor.GetSelectionType();
    const uint32_t pointBits = AS_CellIterator::kSplinePoint | AS_CellIterator::kFramePoint;
    const bool point = (type & pointBits) != 0;
    // A selected path point stands for its one level.
    const uint32_t kind = point ? cursor.GetCurrentLevelSelectionType() : type;
    switch (kind) {
    case AS_CellIterator::kDrawingLevel: return point ? kSplinePoint : kElement;
    case AS_CellIterator::kMediaLinkLevel: return kElement;
    case AS_CellIterator::kPegLevel: return point ? kSplinePoint : kPeg;
    case AS_CellIterator::kCameraLevel: return kCamera;
    case AS_CellIterator::kEffectLevel:
        switch (PropertyHostForms::CurrentEffectKind()) {
        case PropertyHostForms::kDropShadowEffect: return kDropShadow;
        case PropertyHostForms::kColorTransformEffect: return kColorTransform;
        default: return kBlank;
        }
    case 0:
    case AS_CellIterator::kSoundLevel:
    case AS_CellIterator::kParamGroupLevel:
        return kBlank;
    default:
        return previous;
    }
}

void CPropertyBar::OnUpdateCellIterator(const AS_CellIteratorObserverData& data)
{
    // Only a new selection counts, shown or not.
    if (data.m_state != AS_CellIteratorObserverData::SelectionChanged)
        return;
    // Passing m_computed as the previous kind makes a mixed selection come back unchanged, so the
    // next test stops it. The comparison uses m_computed and not m_shown, since DisplayPanel may
    // have been called from elsewhere.
    const PanelType kind = Classify(m_computed);
    if (kind == m_computed)
        return;
    m_computed = kind;
    DisplayPanel(kind);
}

void CPropertyBar::SetWorkingDoc(TUI_DocumentInterface* doc)
{
    // The drop-shadow panel is bound like the others: it reads the project
    // through the document it is given.
    for (PanelType kind : {kElement, kCamera, kPeg, kSplinePoint, kColorTransform, kDropShadow})
        if (m_panels[kind])
            m_panels[kind]->Initialize(doc);
    // Resetting m_computed lets the first selection in the next document turn the page even when
    // it is of the same kind as the last one here.
    if (!doc) {
        m_computed = kBlank;
        DisplayPanel(kBlank);
    }
}
