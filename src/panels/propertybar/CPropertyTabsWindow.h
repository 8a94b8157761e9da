#pragma once
// The properties window of the layouts other than docking: one tab widget
// holding a property bar of its own, the element information pages, the font
// panel, the pen-style editor and the colour palette panel. Its row of tabs
// is rebuilt over the same widgets whenever the group worked out from the
// current selection changes; reselecting within one kind touches nothing.

#include "document/project/AS_DopeSheetObservable.h"

#include <QString>
#include <QWidget>

#include <vector>

class CPropertyBar;
class GUT_PropertyPanel;
class QTabWidget;
class TUI_DocumentInterface;

class CPropertyTabsWindow : public QWidget, public AS_CellIteratorObserverInterface {
    Q_OBJECT
public:
    enum TabGroup {
        kNothing = 0,
        kDrawing = 1,
        kBitmap = 2,
        kPeg = 3,
        kCamera = 4,
        kMotionPoint = 5,
        kSound = 6,
        kMediaLink = 7,
        kOtherEffect = 8,
        kDropShadow = 9,
        kColorTransform = 10,
        kParamGroup = 11,
    };

    CPropertyTabsWindow(QWidget* parent, const char* name);
    ~CPropertyTabsWindow() override;

    void DisplayTabGroup(TabGroup group);
    void SetWorkingDoc(TUI_DocumentInterface* doc);
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;

    // The group the global cursor's selection asks for; `previous` when the
    // selection matches no group.
    static TabGroup Classify(TabGroup previous);

    QTabWidget* Tabs() const { return m_tabs; }
    QWidget* BlankPage() const { return m_blank; }
    CPropertyBar* PropertyBar() const { return m_propertyBar; }
    // The hosted panels; the palette, information and font panels are null
    // when their form gave none (a blank stand-in holds their tab then).
    GUT_PropertyPanel* PenStyleEditor() const { return m_penStyle; }
    GUT_PropertyPanel* ColourPalette() const { return m_palette; }
    GUT_PropertyPanel* ElementInfo() const { return m_elementInfo; }
    GUT_PropertyPanel* FontPanel() const { return m_font; }
    TabGroup ShownGroup() const { return m_shown; }
    TabGroup ComputedGroup() const { return m_computed; }
    // The tab titles shown, left to right.
    QStringList TabTitles() const;

private:
    // The widget of a hosted panel's tab: the panel, or its blank stand-in.
    static QWidget* PageOf(GUT_PropertyPanel* panel, QWidget* standIn);
    void AddTab(QWidget* page, const QString& title);

    QTabWidget* m_tabs = nullptr;
    QWidget* m_blank = nullptr;
    GUT_PropertyPanel* m_penStyle = nullptr;
    GUT_PropertyPanel* m_palette = nullptr;
    GUT_PropertyPanel* m_elementInfo = nullptr;
    GUT_PropertyPanel* m_font = nullptr;
    CPropertyBar* m_propertyBar = nullptr;
    // Blank stand-ins for the panels whose form gave none.
    QWidget* m_paletteStandIn = nullptr;
    QWidget* m_elementInfoStandIn = nullptr;
    QWidget* m_fontStandIn = nullptr;
    TabGroup m_shown = kNothing;
    TabGroup m_computed = kNothing;
};
