#include "panels/propertybar/CPropertyTabsWindow.h"

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/elements/AS_LevelIds.h"
#include "panels/pens/CPenStyleEditorDlg.h"
#include "panels/propertybar/CPropertyBar.h"
#include "panels/propertybar/PropertyHostForms.h"

#include <QTabWidget>
#include <QVBoxLayout>

CPropertyTabsWindow::CPropertyTabsWindow(QWidget* parent, const char* name) : QWidget(parent, Qt::Tool)
{
    // A null name becomes an empty object name.
    setObjectName(QString::fromUtf8(name ? name : ""));
    PropertyHostForms::DressHostWindow(this, tr("Properties"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);
    m_blank = PropertyHostForms::MakeBlankPage(m_tabs, "blankPage");
    m_blank->hide();

    m_penStyle = PropertyHostForms::LoadPanel("forms/DUI_PenStyleEditor.ui", m_tabs);
    if (!m_penStyle) {
        // The editor built in code, without the form's controls.
        m_penStyle = new CPenStyleEditorDlg(m_tabs, "dummypenstyle");
        m_penStyle->FinishCreate();
        m_penStyle->hide();
    }
    m_palette = PropertyHostForms::LoadPanel("forms/CUI_PaletteEditor.ui", m_tabs);
    m_elementInfo = PropertyHostForms::LoadPanel("forms/DS_ElementInfoTabDlg.ui", m_tabs);
    m_font = PropertyHostForms::LoadPanel("forms/FUI_FontDlgForm.ui", m_tabs);
    // A panel whose form gave none leaves a blank page under its title.
    if (!m_palette)
        (m_paletteStandIn = PropertyHostForms::MakeBlankPage(m_tabs, "blankColourPalette"))->hide();
    if (!m_elementInfo)
        (m_elementInfoStandIn = PropertyHostForms::MakeBlankPage(m_tabs, "blankCells"))->hide();
    if (!m_font)
        (m_fontStandIn = PropertyHostForms::MakeBlankPage(m_tabs, "blankText"))->hide();

    // LoadPanel calls FinishCreate and hides what it loads; a bar made with new needs both done by
    // hand.
    m_propertyBar = new CPropertyBar(m_tabs, "propertybar");
    m_propertyBar->FinishCreate();
    m_propertyBar->hide();

    // The tab row is still empty, and kNothing differs from kDrawing, so the call below really
    // builds the first row. m_computed stays kNothing until a selection is classified.
    m_shown = kNothing;
    m_computed = kNothing;
    DisplayTabGroup(kDrawing);
    // Registering comes last, so a notification finds the tab widget and the panels already in
    // place.
    AS_GlobalCellIteratorObservable.AddObserver(this);
}

CPropertyTabsWindow::~CPropertyTabsWindow()
{
    // Unregistering comes first, so no selection change reaches the window while its panels are
    // being unbound.
    AS_GlobalCellIteratorObservable.RemoveObserver(this);
    // The hosted panels leave the document's channel before they go.
    for (GUT_PropertyPanel* panel : {m_penStyle, m_palette, m_elementInfo, static_cast<GUT_PropertyPanel*>(m_propertyBar)})
        if (panel && panel->GetWorkingDoc())
            panel->Initialize(nullptr);
}

QStringList CPropertyTabsWindow::TabTitles() const
{
    QStringList titles;
    // The row built for an empty selection has one untitled tab, so the result is then a list with
    // one empty string and not an empty list.
    for (int i = 0; i < m_tabs->count(); ++i)
        titles << m_tabs->tabText(i);
    return titles;
}

QWidget* CPropertyTabsWindow::PageOf(GUT_PropertyPanel* panel, QWidget* standIn)
{
    return panel ? static_cast<QWidget*>(panel) : standIn;
}

void CPropertyTabsWindow::AddTab(QWidget* page, const QString& title)
{
    m_tabs->addTab(page, title);
}

void CPropertyTabsWindow::DisplayTabGroup(TabGroup group)
{
    if (group == m_shown)
        return;
    // Painting stays off until the new row is complete, so the half-built rows in between are not
    // drawn.
    m_tabs->setUpdatesEnabled(false);
    // QTabWidget::removeTab takes the page out without deleting it, which is what lets the same
    // widgets be added again below.
    while (m_tabs->count() > 0) {
        m_tabs->setCurrentIndex(0);
        m_tabs->removeTab(0);
    }
    // Pages taken out of the row remain children of the tab widget, so all are hidden before the
    // new group adds the ones it needs.
    for (QWidget* page : {m_blank, PageOf(m_penStyle, nullptr), PageOf(m_palette, m_paletteStandIn),
                          PageOf(m_elementInfo, m_elementInfoStandIn), static_cast<QWidget*>(m_propertyBar),
                          PageOf(m_font, m_fontStandIn)})
        if (page)
            page->hide();

    QWidget* pen = m_penStyle;
    QWidget* palette = PageOf(m_palette, m_paletteStandIn);
    // Every group except the blank one ends with these two tabs, in this order. For kDrawing the
    // full row is Drawing, Cells, Text, Pen, Colour Palette.
    auto addPenAndPalette = [&] {
        AddTab(pen, tr("Pen"));
        AddTab(palette, tr("Colour Palette"));
    };
    switch (group) {
    case kDrawing:
        AddTab(m_propertyBar, tr("Drawing"));
        AddTab(PageOf(m_elementInfo, m_elementInfoStandIn), tr("Cells"));
        AddTab(PageOf(m_font, m_fontStandIn), tr("Text"));
        addPenAndPalette();
        break;
    case kBitmap:
        AddTab(m_propertyBar, tr("Image"));
        AddTab(PageOf(m_elementInfo, m_elementInfoStandIn), tr("Cells"));
        addPenAndPalette();
        break;
    case kPeg:
        AddTab(m_propertyBar, tr("Peg"));
        addPenAndPalette();
        break;
    case kCamera:
        AddTab(m_propertyBar, tr("Camera"));
        addPenAndPalette();
        break;
    case kMotionPoint:
        AddTab(m_propertyBar, tr("Motion Point"));
        addPenAndPalette();
        break;
    // Neither group has a page in the property bar, so the row starts with the pen tab.
    case kSound:
    case kOtherEffect:
        addPenAndPalette();
        break;
    case kMediaLink:
        AddTab(m_propertyBar, tr("Media"));
        addPenAndPalette();
        break;
    case kDropShadow:
        // The effect is read again since the group may be asked for directly. If the current
        // effect is no drop shadow, the row holds just the pen and palette tabs.
        if (PropertyHostForms::CurrentEffectKind() == PropertyHostForms::kDropShadowEffect)
            AddTab(m_propertyBar, tr("Drop Shadow"));
        addPenAndPalette();
        break;
    case kColorTransform:
        if (PropertyHostForms::CurrentEffectKind() == PropertyHostForms::kColorTransformEffect)
            AddTab(m_propertyBar, tr("Colour Transform"));
        addPenAndPalette();
        break;
    default:
        // Nothing selected, no document, a parameter group.
        AddTab(m_blank, QString());
        break;
    }
    // The group asked for is recorded even where its property tab was left out, and asking for it
    // again returns at the top.
    m_shown = group;
    m_tabs->setUpdatesEnabled(true);
    // A rebuilt row opens on its leftmost tab; the tab chosen in the old row is not kept.
    m_tabs->setCurrentIndex(0);
}

CPropertyTabsWindow::TabGroup CPropertyTabsWindow::Classify(TabGroup previous)
{
    const AS_CellIteratorObservable& cursor = AS_GlobalCellIteratorObservable;
    const uint32_t type = cursor.GetSelectionType();
    const uint32_t pointBits = AS_CellIterator::kSplinePoint | AS_CellIterator::kFramePoint;
    const bool point = (type & pointBits) != 0;
    // A selected path point stands for its one level.
    const uint32_t kind = point ? cursor.GetCurrentLevelSelectionType() : type;
    // The whole bit set is compared, so two kinds selected together match no case and give the
    // previous group back.
    switch (kind) {
    case 0: return kNothing;
    case AS_CellIterator::kDrawingLevel: {
        // The point test stands before the element lookup, so a path point gives kMotionPoint even
        // when the level has no element to ask.
        if (point)
            return kMotionPoint;
        AS_BaseLevelElement* element = cursor.GetCurrentBaseLevelElementPtr();
        if (!element)
            return previous;
        // Bitmap and vector levels share one selection type, and only the element's level type
        // tells them apart. Moving between them changes the tabs, while CPropertyBar::Classify
        // gives kElement for both.
        return element->GetLevelType().Get() == AS_DopeSheetLevelType::kBitmap ? kBitmap : kDrawing;
    }
    case AS_CellIterator::kPegLevel: return point ? kMotionPoint : kPeg;
    case AS_CellIterator::kCameraLevel: return kCamera;
    case AS_CellIterator::kSoundLevel: return kSound;
    case AS_CellIterator::kMediaLinkLevel: return kMediaLink;
    case AS_CellIterator::kEffectLevel:
        switch (PropertyHostForms::CurrentEffectKind()) {
        case PropertyHostForms::kDropShadowEffect: return kDropShadow;
        case PropertyHostForms::kColorTransformEffect: return kColorTransform;
        default: return kOtherEffect;
        }
    case AS_CellIterator::kParamGroupLevel: return kParamGroup;
    default: return previous;
    }
}

void CPropertyTabsWindow::OnUpdateCellIterator(const AS_CellIteratorObserverData& data)
{
    if (data.m_state != AS_CellIteratorObserverData::SelectionChanged)
        return;
    // An undecided selection returns m_computed itself and so ends at the next test, leaving the
    // tabs alone.
    const TabGroup group = Classify(m_computed);
    if (group == m_computed)
        return;
    m_computed = group;
    DisplayTabGroup(group);
}

void CPropertyTabsWindow::SetWorkingDoc(TUI_DocumentInterface* doc)
{
    // The font panel keeps no document.
    for (GUT_PropertyPanel* panel : {m_penStyle, m_palette, m_elementInfo, static_cast<GUT_PropertyPanel*>(m_propertyBar)})
        if (panel)
            panel->Initialize(doc);
    // Without a document the row falls back to the blank tab. Clearing m_computed as well makes
    // the next document's first selection count as a change.
    if (!doc) {
        m_computed = kNothing;
        DisplayTabGroup(kNothing);
    }
}
