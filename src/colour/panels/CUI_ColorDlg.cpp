/*
 * Runs the colour panel: it shows one palette of the bound document's list and lets the user pick,
 * edit, add, remove and tint its colours, styles and palettes. SetWorkingDoc binds a document and
 * InitNewPalettes its palette list; until then the panel is disabled. The state turns on
 * m_currentPalette, m_currentColor and m_shownPalette, the palette whose rows the list box holds.
 * User commands change the palette directly or through a command object, give the inverse to
 * Record, and then refresh the controls, the picker and the pen. Changes from elsewhere arrive
 * through the OnUpdate notifications, which set the same ids and run the same refreshes.
 */
#include "colour/panels/CUI_ColorDlg.h"

#include "app/shell/MainApplication.h"
#include "bitmap/BM_System.h"
#include "colour/palette/CUI_ColorListBox.h"
#include "colour/palette/CUI_ExportPaletteDlg.h"
#include "colour/palette/CUI_TexturePropertiesDlg.h"
#include "colour/picker/CUI_ColorPickerCtrl.h"
#include "app/widgets/GUT_ActionComboBox.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteFile.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"
#include "document/colour/CUI_PaletteCommands.h"
#include "document/project/AS_CommandScene.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/base/GUT_SignalBlockerHelper.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "gui/dialogs/GUT_MessageHandler.h"
#include "gui/forms/UI_DialogController.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/panels/TUI_DocumentInterface.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <list>
#include <memory>

namespace {

// The lambda runs while the program's static objects are being initialised, so the class name is
// known to the widget factory before any form asks for it. The bool exists just to give that call
// a place to run.
const bool s_registered = [] {
    UI_WidgetFactory::RegisterClass("CUI_ColorDlg", [](QWidget* parent, const QString& name) -> QWidget* {
        // The temporary byte array lives to the end of the full expression, so the name pointer is
        // valid during the constructor call and no longer.
        return new CUI_ColorDlg(parent, name.toUtf8().constData());
    });
    return true;
}();

// Labels and messages come from the string tables.
UT_String Tr(const char* text) { return UT_LoadString(UT_String(text), nullptr); }

// The format is translated before the number goes in, so a translation has to keep the %1$d
// placeholder. With the untranslated "New %1$d" and 3 the result is "New 3".
UT_String Numbered(const char* format, int n) { return UT_FormatMessage(Tr(format).c_str(), n); }

// Gives null when there is no application object, no accelerator table or no action under the id.
// Callers test for null and leave that entry out.
GUT_Action* ActionOf(const char* id)
{
    MainApplication* app = MainApplication::Instance();
    UI_Accelerators* table = app ? app->GetAccelerators() : nullptr;
    return table ? table->GetAction(QString::fromLatin1(id)) : nullptr;
}

// Keeps the order of the ids and drops those without an action, so the result can be shorter than
// the list passed in.
std::list<GUT_Action*> ActionsOf(std::initializer_list<const char*> ids)
{
    std::list<GUT_Action*> out;
    for (const char* id : ids)
        if (GUT_Action* a = ActionOf(id))
            out.push_back(a);
    return out;
}

CUI_ColorPickerCtrl* Picker() { return CUI_ColorPickerCtrl::GetInstance(); }

// The type of the gradient the picker edits. The picker's current colour
// keeps the plain type it was handed; a gradient edit never makes a colour
// solid, so the gradient's own type (linear at least) counts then.
CM_Color::enColorType PickerGradientType()
{
    // When both the picker's type and its gradient's own type are Solid, the answer is
    // LinearGradient, so a caller in gradient mode never passes Solid to ChangeColorType.
    auto type = static_cast<CM_Color::enColorType>(Picker()->GetColorType());
    if (type == CM_Color::Solid)
        type = Picker()->GetGradient().GetColor().GetColorType();
    return type == CM_Color::Solid ? CM_Color::LinearGradient : type;
}

// A plain colour of one stop at 0.0 in the style.
void GiveOneStop(CM_Color& colour, const CM_StyleId& style, const CM_Rgba& rgba)
{
    colour.Clear(style);
    colour.AddColorMarker(style, CM_GradientData(0.0, rgba));
}

// The owner comes as a plain pointer so that AskName can serve palettes and styles alike. The cast
// is unchecked: this function must be paired with a CM_PaletteList.
bool PaletteNameTaken(const void* owner, const UT_String& name)
{
    return static_cast<const CM_PaletteList*>(owner)->DoesNameExist(name);
}

// Counterpart for styles: the owner must be the CM_Palette whose styles are searched, as
// OnRenameStyle passes it.
bool StyleNameTaken(const void* owner, const UT_String& name)
{
    return static_cast<const CM_Palette*>(owner)->DoesStyleExist(name);
}

} // namespace

// The child controls are not looked up here but in FinishCreate, and no observer is registered
// before SetWorkingDoc. Until FinishCreate has run, the control pointers can't be counted on,
// which is one reason the methods test them.
CUI_ColorDlg::CUI_ColorDlg(QWidget* parent, const char* name) : GUT_PropertyPanel(parent, name)
{
    if (objectName().isEmpty())
        setObjectName(QString::fromLatin1(kTargetName));
    // Nothing to show or edit until a document binds the panel.
    setEnabled(false);
    GUT_ActionTargetList::GetInstance()->RegisterTarget(this);
}

// The observables and the picker hold plain pointers to this panel, so they have to let go of it
// before it is gone. The picker's listener is cleared only if it is still this panel; another one
// may have taken the picker over since.
CUI_ColorDlg::~CUI_ColorDlg()
{
    StopObserving();
    if (CUI_ColorPickerCtrl* picker = CUI_ColorPickerCtrl::Existing())
        if (picker->GetListener() == this)
            picker->SetListener(nullptr, false);
}

// The flag keeps the pen observer from being removed twice. m_paletteList is needed to reach the
// list and is left set, so a caller that goes on living must clear it afterwards, as SetWorkingDoc
// does.
void CUI_ColorDlg::StopObserving()
{
    if (m_observingPens) {
        GR_GlobalPenStyleObservable().RemoveObserver(this);
        m_observingPens = false;
    }
    if (m_paletteList)
        m_paletteList->RemoveObserver(this);
}

// ---------------------------------------------------------------- creation

void CUI_ColorDlg::FinishCreate()
{
    // Needs the form's children to exist already, since it finds them by object name. A control
    // the form lacks stays null, and the code that uses it passes over it.
    UI_DialogController::LoadToolTips(this);
    const unsigned colour = 0xFFFFFF;
    m_paletteNameList = findChild<GUT_ActionComboBox*>(QStringLiteral("paletteNameList"));
    m_paletteStyleList = findChild<GUT_ActionComboBox*>(QStringLiteral("paletteStyleList"));
    m_contextMenuButton = findChild<QToolButton*>(QStringLiteral("contextMenuButton"));
    m_colorList = findChild<CUI_ColorListBox*>(QStringLiteral("colorListBox"));
    m_addColorButton = findChild<QAbstractButton*>(QStringLiteral("addColorButton"));
    m_removeColorButton = findChild<QAbstractButton*>(QStringLiteral("removeColorButton"));
    m_showHideColorText = findChild<QAbstractButton*>(QStringLiteral("showHideColorText"));
    auto* pickerButton = findChild<QAbstractButton*>(QStringLiteral("showColorPickerButton"));

    // The activated signal of QComboBox comes from a user's choice alone, not from
    // setCurrentIndex, so refilling the combos from code does not run these slots.
    if (m_paletteNameList)
        connect(m_paletteNameList, qOverload<int>(&QComboBox::activated), this, &CUI_ColorDlg::OnSelchangePaletteName);
    if (m_paletteStyleList)
        connect(m_paletteStyleList, qOverload<int>(&QComboBox::activated), this,
                &CUI_ColorDlg::OnSelchangePaletteTypeName);
    if (m_contextMenuButton) {
        m_contextMenuButton->setIcon(RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String("icons/context.png"), colour));
        m_contextMenuButton->setPopupMode(QToolButton::InstantPopup);
        connect(m_contextMenuButton, &QToolButton::clicked, this, &CUI_ColorDlg::OnShowContextMenu);
    }
    if (pickerButton) {
        pickerButton->setIcon(RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String("icons/Show_Picker.png"), colour));
        connect(pickerButton, &QAbstractButton::clicked, this, &CUI_ColorDlg::OnShowColorPicker);
    }
    if (m_addColorButton) {
        m_addColorButton->setIcon(RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String("icons/add.png"), colour));
        connect(m_addColorButton, &QAbstractButton::clicked, this, &CUI_ColorDlg::OnAddColor);
    }
    if (m_removeColorButton) {
        m_removeColorButton->setIcon(RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String("icons/delete.png"), colour));
        connect(m_removeColorButton, &QAbstractButton::clicked, this, &CUI_ColorDlg::OnRemoveColor);
    }
    if (m_showHideColorText) {
        m_showHideColorText->setCheckable(true);
        m_showHideColorText->setChecked(true);
        m_showHideColorText->setIcon(RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(
            UT_String("icons/hide_color_text.png"), UT_String("icons/show_color_text.png"), colour));
        connect(m_showHideColorText, &QAbstractButton::clicked, this, &CUI_ColorDlg::OnShowHideColorName);
    }
    // itemSelectionChanged also fires when code changes the selection. The methods below therefore
    // change the list under a signalBlockerHelper; without it OnSelChange would run in the middle
    // of an update, with the ids half set.
    if (m_colorList) {
        connect(m_colorList, &QAbstractItemView::doubleClicked, this, &CUI_ColorDlg::OnShowColorPicker);
        connect(m_colorList, &QListWidget::itemSelectionChanged, this, &CUI_ColorDlg::OnSelChange);
    }
    // Comes after the lookups because BuildMenus attaches the menu to m_contextMenuButton.
    BuildMenus();
    UI_DialogController::CorrectCustomFont(this);
    setEnabled(false);
}

// Can be called again: the old menu is deleted first, and its submenus go with it because addMenu
// makes them its children. On the first call the pointer is null and the delete does nothing. The
// actions belong to the accelerator table and are merely added to the menus.
void CUI_ColorDlg::BuildMenus()
{
    delete m_contextMenu;
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("colourPaletteMenu"));
    auto fill = [](QMenu* menu, std::initializer_list<const char*> ids) {
        for (const char* id : ids) {
            // An id without characters asks for a separator; an id with no action is left out
            // without a gap.
            if (!*id)
                menu->addSeparator();
            else if (GUT_Action* a = ActionOf(id))
                a->addTo(menu);
        }
    };
    fill(m_contextMenu->addMenu(Tr("&Palette").ToQString()),
         {"addPalette", "copyPalette", "renamePalette", "deletePalette", "exportPalette", "importPalette"});
    fill(m_contextMenu->addMenu(Tr("&Style").ToQString()),
         {"cloneStyle", "renameStyle", "deleteStyle", "", "tintPalette", "tintBlendPalette"});
    fill(m_contextMenu->addMenu(Tr("&Colour...").ToQString()), {"addColor", "editColor", "removeColor", "addTexture"});
    fill(m_contextMenu, {"", "colorShowHideNames"});
    if (m_contextMenuButton)
        m_contextMenuButton->setMenu(m_contextMenu);
}

void CUI_ColorDlg::paintEvent(QPaintEvent* event) { GUT_PropertyPanel::paintEvent(event); }
void CUI_ColorDlg::resizeEvent(QResizeEvent* event) { GUT_PropertyPanel::resizeEvent(event); }

// Runs at each showing, in addition to the registration in the constructor, so RegisterTarget has
// to cope with a target it already knows.
void CUI_ColorDlg::showEvent(QShowEvent* event)
{
    GUT_PropertyPanel::showEvent(event);
    GUT_ActionTargetList::GetInstance()->RegisterTarget(this);
}

void CUI_ColorDlg::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_contextMenu)
        m_contextMenu->exec(event->globalPos());
}

void CUI_ColorDlg::OnShowContextMenu()
{
    // The tool button opens its own menu at once; a call from elsewhere
    // opens it under the pointer.
    if (m_contextMenu && !m_contextMenu->isVisible())
        m_contextMenu->exec(QCursor::pos());
}

// ---------------------------------------------------------------- binding

void CUI_ColorDlg::SetWorkingDoc(TUI_DocumentInterface* document)
{
    // A null document and a document without an animation set are treated alike: both lead to the
    // unbinding below. With a project, the undo manager is renewed at every call, even when
    // InitNewPalettes finds the same list and returns at once.
    CAnimationSetObj* project = document ? document->GetAnimationSet() : nullptr;
    if (project) {
        // The flag keeps the panel registered once with the pens however many documents are bound
        // one after another.
        if (!m_observingPens) {
            GR_GlobalPenStyleObservable().AddObserver(this);
            m_observingPens = true;
        }
        m_undo = project->GetUndoRedoManager();
        if (m_colorList)
            m_colorList->SetUndoManager(m_undo);
        setEnabled(true);
        InitNewPalettes(project->GetCurrentPaletteList());
        return;
    }
    if (m_colorList) {
        signalBlockerHelper<CUI_ColorListBox> guard(m_colorList);
        guard->UnloadColor();
        guard->SetPalette(nullptr, CM_ColorId_t(0));
        guard->SetUndoManager(nullptr);
    }
    // Must precede the clearing of m_paletteList, through which the list's observer is removed.
    // The current palette and colour ids keep their old values, but with no list GetCurrentPalette
    // gives null, so commands that start from it do nothing.
    StopObserving();
    m_paletteList = nullptr;
    m_undo = nullptr;
    m_shownPalette = CM_ColorId_t(-1);
    setEnabled(false);
}

void CUI_ColorDlg::InitNewPalettes(CM_PaletteList* list)
{
    // Also ends the call when both are null. Rebinding the same list thus keeps the user's palette
    // and colour.
    if (list == m_paletteList)
        return;
    // Leaving a list, the panel stores the chosen palette in it, so that coming back opens the
    // same one. The combo still holds the old list's rows at this point; UpdatePalette refills it
    // further down, so the reading can't wait until then.
    if (m_paletteList) {
        m_paletteList->RemoveObserver(this);
        if (m_paletteNameList) {
            const int item = m_paletteNameList->currentIndex();
            if (item >= 0 && item < m_paletteNameList->itemCount())
                m_paletteList->SetCurrentPalette(
                    static_cast<int>(m_paletteNameList->itemData(item, Qt::UserRole).toUInt()));
        }
        // The panel never keeps a list it no longer follows: a list without
        // visible palettes leaves it unbound rather than deaf to the old one.
        m_paletteList = nullptr;
        if (m_colorList) {
            signalBlockerHelper<CUI_ColorListBox> guard(m_colorList);
            guard->SetPalette(nullptr, CM_ColorId_t(0));
        }
        m_shownPalette = CM_ColorId_t(-1);
    }
    if (!list || list->GetNumberOfVisiblePalettes() == 0)
        return;
    m_paletteList = list;
    list->AddObserver(this);
    // A negative stored index counts as 0. Cast to unsigned as it is, -1 would become the largest
    // unsigned value rather than the start of the list.
    const int stored = std::max(0, list->GetCurrentPalette());
    if (CM_Palette* first = list->GetNextVisiblePalette(static_cast<unsigned>(stored)))
        m_currentPalette = first->GetPaletteId();
    // 0 is used as "nothing shown": it differs from the current palette's id, unless that is
    // itself 0, and so makes UpdatePalette load the rows.
    m_shownPalette = CM_ColorId_t(0);
    if (m_colorList) {
        signalBlockerHelper<CUI_ColorListBox> guard(m_colorList);
        guard->SetPalette(list, m_currentPalette);
    }
    // The order matters: the rows are loaded, then the first colour is chosen, then SetCurSel
    // marks its row, and the pen and the picker are given that colour. False leaves the tab in
    // front as it is, so binding a document does not raise this panel.
    UpdatePalette();
    UpdateType();
    SetFirstPaletteColor();
    SetCurSel(false);
    NotifyPenStyle(false);
    NotifyPicker();
    OnUpdateButtonUI();
}

// ---------------------------------------------------------------- helpers

CM_Palette* CUI_ColorDlg::GetCurrentPalette() const
{
    // Looked up by id at each call, so a palette that has been removed gives no stale pointer.
    // Callers must expect null, both without a list and for an id the list does not have.
    return m_paletteList ? m_paletteList->GetPalette(m_currentPalette) : nullptr;
}

// The override is set only while OnUpdateDopeSheetObj handles a scene about to become current; -1
// means there is none. Style lookups in this panel go through here, so they all see the same
// scene.
AS_DopeSheetId CUI_ColorDlg::CurrentScene() const
{
    return m_sceneOverride != AS_DopeSheetId(-1) ? m_sceneOverride : AS_CurrentCommandScene();
}

// An unknown palette, or no list at all, counts as not hidden. Callers that stop on true still
// have to deal with a palette that does not exist.
bool CUI_ColorDlg::IsPaletteHidden(const CM_ColorId_t& palette) const
{
    const CM_Palette* p = m_paletteList ? m_paletteList->GetPalette(palette) : nullptr;
    return p && p->IsHidden();
}

// Takes over the inverse in either case: it goes to the undo manager or is deleted here, so a
// caller must not use the pointer afterwards. Commands that are given just ids have to be built
// while the old state still stands, which is why many calls come before the change itself.
void CUI_ColorDlg::Record(UT_Command* inverse, const char* label)
{
    if (m_undo)
        m_undo->AddUndo(inverse, Tr(label));
    else
        delete inverse;
}

// An item view draws its rows on its viewport, so that is the widget to update. The repaint is
// merely scheduled; several calls in a row cost one drawing.
void CUI_ColorDlg::RepaintList()
{
    if (m_colorList)
        m_colorList->viewport()->update();
}

void CUI_ColorDlg::NameListItems()
{
    // Each row tells its colour's name to assistive tools (and to anyone
    // reading the list rather than looking at it).
    if (!m_colorList || !m_paletteList)
        return;
    // The text is a copy of the name, so this has to run again after a rename or after rows are
    // added. A row whose colour isn't found keeps the text it had.
    for (int i = 0; i < m_colorList->count(); ++i) {
        const CM_StylizedColor c = m_paletteList->GetColor(CurrentScene(), m_colorList->GetColorID(i));
        if (c.m_color)
            m_colorList->item(i)->setData(Qt::AccessibleTextRole, c.m_color->GetName().ToQString());
    }
}

// Clearing m_shownPalette makes UpdatePalette load the rows again even when the palette is the
// same one, as needed after a colour was moved, edited or removed.
void CUI_ColorDlg::ReloadList()
{
    m_shownPalette = CM_ColorId_t(0);
    UpdatePalette();
    UpdateType();
}

// A row out of range, negative ones included, becomes the last row. With four rows left, row 4
// gives row 3, and so does -1. An empty list gives the id -1, which stands for no colour.
CM_ColorId_t CUI_ColorDlg::ColorAtRow(int row) const
{
    if (!m_colorList || m_colorList->count() == 0)
        return CM_ColorId_t(-1);
    if (row < 0 || row >= m_colorList->count())
        row = m_colorList->count() - 1;
    return m_colorList->GetColorID(row);
}

// ---------------------------------------------------------------- refreshes

void CUI_ColorDlg::UpdatePalette()
{
    // Three steps: fill the name combo with the visible palettes, load the colour rows if another
    // palette is current than the one shown, and select the palette's name. It changes neither the
    // current palette nor the current colour.
    if (m_paletteNameList) {
        signalBlockerHelper<GUT_ActionComboBox> guard(m_paletteNameList);
        std::list<QString> names;
        // A combo row is not a palette index, because hidden palettes are skipped. If palette 1 of
        // three is hidden, row 1 stands for palette 2, so the real index is kept as the row's user
        // data. OnSelchangePaletteName and InitNewPalettes read it back from there.
        std::vector<unsigned> indices;
        if (m_paletteList)
            for (unsigned i = 0; i < m_paletteList->GetNumberOfPalettes(); ++i) {
                const CM_Palette* p = m_paletteList->GetPalette(i);
                if (p && !p->IsHidden()) {
                    names.push_back(p->GetName().ToQString());
                    indices.push_back(i);
                }
            }
        // The user data is set after SetItemsList because the rows must exist before data can be
        // attached to them.
        guard->SetItemsList(names);
        guard->SetActionsList(ActionsOf({"addPalette", "copyPalette", "renamePalette", "deletePalette"}));
        for (size_t i = 0; i < indices.size(); ++i)
            guard->setItemData(static_cast<int>(i), indices[i], Qt::UserRole);
    }
    CM_Palette* current = GetCurrentPalette();
    // Skipped when the rows already belong to the current palette, which keeps the list's
    // selection. A caller that wants them loaded regardless clears m_shownPalette first.
    if (m_colorList && m_currentPalette != m_shownPalette) {
        signalBlockerHelper<CUI_ColorListBox> guard(m_colorList);
        if (current)
            guard->SetPalette(m_paletteList, m_currentPalette);
        else
            guard->UnloadColor();
    }
    NameListItems();
    m_shownPalette = m_currentPalette;
    if (m_paletteNameList) {
        signalBlockerHelper<GUT_ActionComboBox> guard(m_paletteNameList);
        // The row is found by name, the first match winning. With no match, or no current palette,
        // the index stays -1 and the combo shows no selection.
        int found = -1;
        if (current)
            for (int i = 0; i < guard->itemCount() && found < 0; ++i)
                if (guard->itemText(i) == current->GetName().ToQString())
                    found = i;
        guard->setCurrentIndex(found);
    }
}

// The rows follow the order of GetStyles, and OnSelchangePaletteTypeName uses the row as the
// style's index, so nothing may be left out or sorted here. For a missing or hidden palette the
// combo keeps its former contents.
void CUI_ColorDlg::UpdateType()
{
    CM_Palette* p = GetCurrentPalette();
    if (!p || p->IsHidden() || !m_paletteStyleList)
        return;
    signalBlockerHelper<GUT_ActionComboBox> guard(m_paletteStyleList);
    std::list<QString> names;
    for (const CM_PaletteType& t : p->GetStyles())
        names.push_back(t.m_name.ToQString());
    guard->SetItemsList(names);
    guard->SetActionsList(ActionsOf({"cloneStyle", "renameStyle", "deleteStyle", "tintPalette", "tintBlendPalette"}));
    // The selected style is the one the current scene uses for this palette, which another scene
    // may have set differently.
    const CM_StyleId style = m_paletteList->GetPaletteStyleFor(CurrentScene(), p->GetPaletteId());
    guard->setCurrentIndex(static_cast<int>(p->GetStyleNdx(style)));
}

// Correction colours are passed over, since the panel does not offer them as rows of their own. A
// palette without any other colour leaves -1.
void CUI_ColorDlg::SetFirstPaletteColor()
{
    m_currentColor = CM_ColorId_t(-1);
    if (const CM_Palette* p = GetCurrentPalette())
        for (const CM_BaseColorObj* c : p->GetColors())
            if (!c->IsCorrection()) {
                m_currentColor = c->GetColorId();
                return;
            }
}

// Works from m_currentColor: it finds the palette holding that colour, makes it current and
// selects the row. If the list doesn't know the colour, nothing but the tab changes. The rows of
// another palette are not loaded here, so callers that switch palettes run UpdatePalette first.
void CUI_ColorDlg::SetCurSel(bool showPanel)
{
    if (showPanel) {
        // A tab page sits in the tab widget's stack.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            // The search ends at the nearest tab widget, and at any parent that is not a stacked
            // widget. A panel placed inside some other container therefore raises no tab.
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                if (tabs->indexOf(this) >= 0)
                    tabs->setCurrentWidget(this);
                break;
            }
            if (!qobject_cast<QStackedWidget*>(w))
                break;
        }
    }
    CM_Palette* palette = nullptr;
    int index = -1;
    if (!m_paletteList || !m_paletteList->WhereIsColor(m_currentColor, palette, index) || !palette)
        return;
    m_currentPalette = palette->GetPaletteId();
    if (!m_colorList)
        return;
    const int row = m_colorList->GetIndex(m_currentColor);
    if (row < 0) {
        // Only a colour of the palette the list shows can join it.
        CM_BaseColorObj* colour = palette->GetColor(m_currentColor);
        if (colour && !colour->IsCorrection() && m_colorList->GetPalette() == palette) {
            signalBlockerHelper<CUI_ColorListBox> guard(m_colorList);
            guard->Add(colour);
            NameListItems();
        }
    } else if (!palette->IsHidden()) {
        signalBlockerHelper<CUI_ColorListBox> guard(m_colorList);
        // The current row and the selected rows are separate things in a Qt view, so both are set.
        // Other code here reads currentRow.
        guard->setCurrentRow(row);
        guard->item(row)->setSelected(true);
    }
}

// Needs a current palette, which is used without a test: OnAddColor and OnAddTexture check for
// one, and OnAddPalette has just made it. The palette takes the colour over. If the list box shows
// a different palette no row is added; OnAddPalette gets its row from the UpdatePalette that
// follows.
void CUI_ColorDlg::AddColorData(CM_BaseColorObj* colour)
{
    m_currentColor = colour->GetColorId();
    CM_Palette* p = GetCurrentPalette();
    p->AddColor(colour);
    if (m_colorList && m_colorList->GetPalette() == p) {
        signalBlockerHelper<CUI_ColorListBox> guard(m_colorList);
        guard->Add(colour);
        NameListItems();
    }
    SetCurSel(true);
}

void CUI_ColorDlg::NotifyPicker()
{
    // Hands the picker the current colour in the one style the scene uses. For no colour, a
    // texture, or a colour without that style it returns early, and the picker and m_gradientMode
    // stay as they were.
    if (!m_paletteList || m_currentColor == kCM_NoColorId)
        return;
    const CM_StylizedColor found = m_paletteList->GetColor(CurrentScene(), m_currentColor);
    if (!found.m_color || found.m_color->GetKindOfColor() != 0)
        return;
    // The second lookup goes through the current palette, so a colour that the list can resolve
    // but this palette does not hold is not handed over.
    CM_Palette* p = GetCurrentPalette();
    auto* colour = p ? dynamic_cast<CM_Color*>(p->GetColor(m_currentColor)) : nullptr;
    if (!colour)
        return;
    const CM_StyleId style = m_paletteList->GetPaletteStyleFor(CurrentScene(), p->GetPaletteId());
    if (!colour->HasStyle(style))
        return;
    CM_SingleVersionColor single(*colour, style);
    Picker()->SetListener(this, single, true);
    // The mode follows the colour handed over, both ways, as the picker's
    // own does: a mode left on from an earlier gradient would give the next
    // plain colour that gradient instead of the colour picked.
    m_gradientMode = colour->GetColorType() != CM_Color::Solid;
}

// Puts the current colour on the pen in force, then tells the other pen observers. Without a pen
// the message still goes out. The flag is true after the user selects or adds a colour, false
// after the other refreshes.
void CUI_ColorDlg::NotifyPenStyle(bool flag)
{
    GR_PenStyleObservable& pens = GR_GlobalPenStyleObservable();
    if (pens.m_penInForce)
        pens.m_penInForce->SetColorID(m_currentColor);
    OB_PenStyleUpdateData data;
    data.kind = OB_PenStyleUpdateData::PenColourChanged;
    data.flags[0] = flag;
    data.flags[1] = data.flags[2] = data.flags[3] = true;
    data.value1 = 0;
    data.value2 = 1;
    pens.UpdateAllObserver(this, data);
}

void CUI_ColorDlg::NotifyColorEdit()
{
    CM_ColorUpdateData data;
    const CPenStyle* pen = GR_GlobalPenStyleObservable().m_penInForce;
    // The pen's colour goes before the panel's own. A caller that wants the message to name
    // m_currentColor must therefore run NotifyPenStyle first, as RefreshAll and EditColorFromUndo
    // do.
    data.m_colorId = pen ? pen->GetColorID() : m_currentColor;
    data.m_paletteId = m_currentPalette;
    if (m_paletteList)
        data.m_styleId = m_paletteList->GetPaletteStyleFor(CurrentScene(), m_currentPalette);
    CM_GlobalColorEditorObservable.UpdateAllObserver(nullptr, data);
}

void CUI_ColorDlg::Update1ColorSwatch(bool notify)
{
    RepaintList();
    if (notify)
        NotifyColorEdit();
}

// Removal asks for a current row and at least two rows, so that a palette keeps one colour.
// OnRemoveColor and OnUpdateRemoveColor make the same test, and the three must be changed
// together.
void CUI_ColorDlg::OnUpdateButtonUI()
{
    if (m_addColorButton)
        m_addColorButton->setEnabled(m_paletteList && m_paletteList->GetNumberOfPalettes() >= 1);
    if (m_removeColorButton)
        m_removeColorButton->setEnabled(m_colorList && m_colorList->currentRow() >= 0 && m_colorList->count() >= 2);
}

// The full refresh, after a change that may affect the whole list. It selects the palette's first
// colour, so the former selection is lost; FollowUp is the one that keeps it.
void CUI_ColorDlg::RefreshAll()
{
    UpdatePalette();
    UpdateType();
    SetFirstPaletteColor();
    SetCurSel(true);
    NotifyPicker();
    NotifyPenStyle(false);
    NotifyColorEdit();
    OnUpdateButtonUI();
}

// Lighter than RefreshAll: the current colour stays, and neither the palette combo nor the rows
// are reloaded. The colour must already belong to the intended palette, because SetCurSel switches
// to whichever palette holds it.
void CUI_ColorDlg::FollowUp(bool penFlag)
{
    UpdateType();
    SetCurSel(true);
    NotifyPicker();
    NotifyPenStyle(penFlag);
    OnUpdateButtonUI();
}

// ---------------------------------------------------------------- selection

void CUI_ColorDlg::OnSelChange()
{
    if (!m_colorList || m_colorList->currentRow() < 0)
        return;
    // SetCurSel marks the row again with signals blocked, so this slot does not call itself.
    // Setting m_editStep makes the next picker change on the newly chosen colour start its own
    // undo step.
    m_currentColor = m_colorList->GetCurrentColorID();
    SetCurSel(true);
    NotifyPicker();
    NotifyPenStyle(true);
    m_editStep = true;
    OnUpdateButtonUI();
}

void CUI_ColorDlg::OnSelchangePaletteName(int item)
{
    m_editStep = true;
    if (!m_paletteList || !m_paletteNameList || item < 0 || item >= m_paletteNameList->itemCount())
        return;
    CM_Palette* p = m_paletteList->GetPalette(m_paletteNameList->itemData(item, Qt::UserRole).toUInt());
    if (!p)
        return;
    m_currentPalette = p->GetPaletteId();
    // Choosing the palette already shown keeps the current colour. For another one the first
    // colour is taken before FollowUp; otherwise SetCurSel would find the old colour and switch
    // back to its palette.
    if (m_currentPalette != m_shownPalette) {
        UpdatePalette();
        SetFirstPaletteColor();
    }
    FollowUp(false);
}

void CUI_ColorDlg::OnSelchangePaletteTypeName(int index)
{
    CM_Palette* p = GetCurrentPalette();
    if (!p || index < 0 || index >= static_cast<int>(p->GetNumberOfStyles()))
        return;
    const AS_DopeSheetId scene = CurrentScene();
    // Built before the change: the command receives no former style, so it has to be made while
    // that style is still in force.
    Record(new CUI_TypeChangePaletteCommand(m_paletteList, p->GetPaletteId(), scene), "Style Change");
    // Two places are set: the palette's own current type and the choice stored for this scene. The
    // rows stay the same colours in another version, so a repaint is enough.
    p->SetCurrentType(static_cast<unsigned>(index));
    m_paletteList->SetPaletteStyleFor(scene, p->GetPaletteId(), p->GetStyleFromNdx(static_cast<unsigned>(index)));
    RepaintList();
    NotifyPicker();
    NotifyColorEdit();
    OnUpdateButtonUI();
}

// ---------------------------------------------------------------- colours

void CUI_ColorDlg::OnAddColor()
{
    CM_Palette* p = GetCurrentPalette();
    if (!p)
        return;
    // The counter goes up with every colour added and is not turned back by an undo, so a later
    // colour gets a new number.
    const UT_String name = Numbered("New %1$d", s_newColorCounter++);
    CM_Color* colour = nullptr;
    // Only a colour of this palette has a version for each of its styles;
    // anything else (a texture, no colour at all) gives mid-grey everywhere.
    if (auto* current = dynamic_cast<CM_Color*>(p->GetColor(m_currentColor)); current && !current->IsCorrection()) {
        colour = new CM_Color(p->GetCurrentStyleId(), name, current->GetColorType(), 0, false);
        colour->CopyValues(*current);
    } else {
        // The grey is written to the first style and then duplicated to the others. In a palette
        // with three styles that is one stop and two duplications, after which the colour has a
        // version in each of them.
        const CM_StyleId first = p->GetStyleFromNdx(0);
        colour = new CM_Color(first, name, CM_Color::Solid, 0, false);
        GiveOneStop(*colour, first, CM_Rgba(128, 128, 128, 255));
        for (const CM_PaletteType& t : p->GetStyles())
            if (t.m_styleId != first)
                colour->DuplicateStyle(first, t.m_styleId);
    }
    AddColorData(colour);
    Record(new CUI_RemoveColorCommand(m_paletteList, p->GetPaletteId(), colour->GetColorId(), CurrentScene(), true),
           "Add Colour");
    NotifyPicker();
    NotifyPenStyle(true);
    OnUpdateButtonUI();
}

void CUI_ColorDlg::OnAddTexture()
{
    BM_System* codecs = BM_System::GetInstance();
    if (!codecs || !codecs->Initialize() || !GetCurrentPalette())
        return;
    UT_String extensions, filter;
    codecs->GetExtensionAndFilterForImport(extensions, filter);
    PL_FileSpec pictures;
    pictures.InitUserPicturesFolder();
    const std::vector<PL_FileSpec> files =
        GUT_FileDialog::GetOpenFileName(true, pictures, filter, this, "TextureImport", UT_String());
    // Each picture becomes a texture with its own undo step. The palette is looked up again in
    // every round, because the notifications at the end of a round reach other observers.
    for (const PL_FileSpec& file : files) {
        CM_Palette* p = GetCurrentPalette();
        if (!p)
            return;
        const CM_StyleId first = p->GetStyleFromNdx(0);
        // The unique_ptr frees the texture when the picture can't be read. Ownership is released
        // just before AddColorData passes it to the palette, and the loop then goes on with the
        // next file.
        auto texture = std::make_unique<CM_Texture>(first, Tr("Texture"), file, true);
        if (!texture->GetBitmap(first)) {
            // An image no codec reads would make an empty texture.
            UT_ErrorMessage(UT_FormatMessage(Tr("Unable to read the image file %S").c_str(),
                                             file.GetName(true).c_str()));
            continue;
        }
        for (const CM_PaletteType& t : p->GetStyles())
            if (t.m_styleId != first)
                texture->DuplicateStyle(first, t.m_styleId);
        CM_Texture* added = texture.release();
        AddColorData(added);
        Record(new CUI_RemoveColorCommand(m_paletteList, p->GetPaletteId(), added->GetColorId(), CurrentScene(), true),
               "Add Texture");
        NotifyPicker();
        NotifyPenStyle(true);
        OnUpdateButtonUI();
    }
}

void CUI_ColorDlg::OnRemoveColor()
{
    CM_Palette* p = GetCurrentPalette();
    // A refused call still refreshes the buttons, so that they match the state which caused the
    // refusal.
    if (!p || !m_colorList || m_colorList->currentRow() < 0 || m_colorList->count() < 2) {
        OnUpdateButtonUI();
        return;
    }
    const int row = m_colorList->currentRow();
    m_currentColor = m_colorList->GetCurrentColorID();
    CM_BaseColorObj* target = p->GetColor(m_currentColor);
    if (!target) {
        OnUpdateButtonUI();
        return;
    }
    const AS_DopeSheetId scene = CurrentScene();
    const CM_ColorId_t paletteId = p->GetPaletteId();
    if (auto* colour = dynamic_cast<CM_Color*>(target)) {
        // The colour and its corrections are removed as one undo step. The mark is opened before
        // the first Record and has to be closed on the same path, below.
        if (m_undo)
            m_undo->OpenUndoMark();
        // A copy of the map, so the loop stays valid if removing a correction changes the colour's
        // own entries.
        const std::map<float, CM_ColorId_t> corrections = colour->GetCorrections();
        for (const auto& entry : corrections) {
            CM_BaseColorObj* correction = p->GetColor(entry.second);
            if (!correction || !dynamic_cast<CM_Color*>(correction))
                continue;
            // Recorded before the removal, while the correction object is still in the palette to
            // be taken down. Entries whose colour is missing or of another kind are skipped.
            Record(new CUI_AddCorrectionColorCommand(m_paletteList, paletteId, correction, scene, true),
                   "Delete Colour");
            p->RemoveColor(entry.second);
        }
        // The entries go before the colour's own inverse is made, so that command meets a colour
        // that lists no corrections. Being recorded last, it comes first when the group is undone
        // in reverse, and the colour is back before its corrections.
        colour->GetCorrections().clear();
        Record(new CUI_AddColorCommand(m_paletteList, paletteId, colour, scene, true), "Delete Colour");
        p->RemoveColor(m_currentColor);
        if (m_undo)
            m_undo->CloseUndoMark(Tr("Delete Colour"));
    } else {
        Record(new CUI_AddColorCommand(m_paletteList, paletteId, target, scene, true), "Delete Colour");
        p->RemoveColor(m_currentColor);
    }
    {
        signalBlockerHelper<CUI_ColorListBox> guard(m_colorList);
        guard->RemoveItem(row);
    }
    // The colour that moved up into the freed row becomes current. Of four rows, removing row 1
    // selects the former row 2; removing row 3 leaves three rows, and ColorAtRow falls back to row
    // 2.
    m_currentColor = ColorAtRow(row);
    SetCurSel(true);
    NotifyPicker();
    // The pen still has its former colour here, so this message carries that id; NotifyPenStyle
    // gives the pen the new one afterwards.
    NotifyColorEdit();
    NotifyPenStyle(false);
    OnUpdateButtonUI();
}

void CUI_ColorDlg::OnShowColorPicker()
{
    m_editStep = true;
    if (!m_paletteList)
        return;
    // The colour opened is that of the pen in force, with the panel's own current colour as the
    // fallback. Kind 1 is a texture and gets its own dialog instead of the picker.
    const CPenStyle* pen = GR_GlobalPenStyleObservable().m_penInForce;
    const CM_StylizedColor found = m_paletteList->GetColor(CurrentScene(), pen ? pen->GetColorID() : m_currentColor);
    if (!found.m_color)
        return;
    if (found.m_color->GetKindOfColor() == 1) {
        OnShowTextureEdit();
        return;
    }
    auto* colour = dynamic_cast<CM_Color*>(found.m_color);
    if (!colour)
        return;
    CM_SingleVersionColor single(*colour, found.m_style);
    // The picker gets its listener and colour before it is shown, so its first edit already
    // reaches this panel. The gradient mode is set to match, as in NotifyPicker.
    Picker()->SetListener(this, single, true);
    m_gradientMode = colour->GetColorType() != CM_Color::Solid;
    Picker()->Show();
}

void CUI_ColorDlg::OnShowTextureEdit()
{
    CM_Palette* p = GetCurrentPalette();
    auto* texture = p ? dynamic_cast<CM_Texture*>(p->GetColor(m_currentColor)) : nullptr;
    if (!texture)
        return;
    const AS_DopeSheetId scene = CurrentScene();
    const CM_StyleId style = m_paletteList->GetPaletteStyleFor(scene, p->GetPaletteId());
    // A style may have no bitmap; the dialog is then told a size of 0 by 0.
    const QImage* image = texture->GetBitmap(style);
    CUI_TexturePropertiesDlg dialog(this, texture->GetName(), image ? image->width() : 0,
                                    image ? image->height() : 0, texture->IsTile(style),
                                    texture->GetDisplayBmp64x64(style));
    if (dialog.Exec() != 1)
        return;
    // Recorded after the dialog was accepted, so cancelling leaves no undo step, and before the
    // first change, so the command meets the old state. The name applies to the whole texture,
    // while the picture and the tiling apply to this style alone.
    Record(new CUI_EditColorCommand(m_paletteList, p->GetPaletteId(), CM_StylizedColor(texture, style), scene),
           "Edit Texture");
    texture->SetName(dialog.GetColorName());
    if (dialog.GetFile().IsValid())
        texture->ChangeTexture(style, dialog.GetFile());
    texture->SetTiling(style, dialog.IsTile());
    NameListItems();
    Update1ColorSwatch(true);
}

// Shared entry of the picker callbacks: it returns the current colour if it is a plain palette
// colour, and null otherwise. The found argument receives the colour together with the style to
// change; it is meaningful to the caller only when the result is not null.
CM_Color* CUI_ColorDlg::EditedColor(CM_StylizedColor& found)
{
    if (!m_paletteList)
        return nullptr;
    found = m_paletteList->GetColor(CurrentScene(), m_currentColor);
    // Only palette colours are edited: the fixed colours are the program's.
    if (!found.m_color || found.m_color->GetKindOfColor() != 0 || !m_paletteList->GetPaletteForColor(m_currentColor))
        return nullptr;
    return dynamic_cast<CM_Color*>(found.m_color);
}

// Makes one undo step out of a run of picker changes. Dragging through forty values calls this
// forty times, but only the first call records, and undoing returns to the colour before the drag.
// A new selection, opening the picker, or an undone edit sets m_editStep again. Call it after
// EditedColor has succeeded, since the owning palette is used without a test.
void CUI_ColorDlg::RecordEditStep(const CM_StylizedColor& found)
{
    if (!m_editStep)
        return;
    const CM_Palette* owner = m_paletteList->GetPaletteForColor(m_currentColor);
    Record(new CUI_EditColorCommand(m_paletteList, owner->GetPaletteId(), found, CurrentScene()), "Edit Colour");
    m_editStep = false;
}

void CUI_ColorDlg::OnColorPickerChange(const CM_SingleVersionColor& picked)
{
    CM_StylizedColor found;
    CM_Color* colour = EditedColor(found);
    if (!colour)
        return;
    RecordEditStep(found);
    // In gradient mode the stops are taken from the picker's gradient, and the colour passed in
    // supplies just the name. The type is changed before the stops are written.
    if (m_gradientMode) {
        colour->ChangeColorType(PickerGradientType());
        const CM_SingleVersionColor& gradient = Picker()->GetGradient();
        colour->ModifyColor(found.m_style, gradient.GetStyle(), gradient.GetColor());
    } else {
        colour->ModifyColor(found.m_style, picked.GetStyle(), picked.GetColor());
    }
    colour->SetName(picked.GetColor().GetName());
    NameListItems();
    Update1ColorSwatch(true);
}

void CUI_ColorDlg::OnColorTypeChange(bool gradient)
{
    // Kept even when no colour can be edited, so that the following picker changes are read in the
    // mode the picker is in.
    m_gradientMode = gradient;
    CM_StylizedColor found;
    CM_Color* colour = EditedColor(found);
    if (!colour)
        return;
    RecordEditStep(found);
    if (gradient) {
        colour->ChangeColorType(PickerGradientType());
        const CM_SingleVersionColor& g = Picker()->GetGradient();
        colour->ModifyColor(found.m_style, g.GetStyle(), g.GetColor());
    } else {
        colour->ChangeColorType(CM_Color::Solid);
        // Back to a plain colour, the gradient's selected stop decides: with blue selected in a
        // gradient from red to blue, the colour becomes blue, as one stop at 0.0.
        CM_GradientData stop;
        Picker()->GetSelectedGradientData(stop);
        CM_SingleVersionColor single(colour->GetName(), CM_Color::Solid, 0, false);
        GiveOneStop(single.GetColor(), single.GetStyle(), stop.m_color);
        colour->ModifyColor(found.m_style, single.GetStyle(), single.GetColor());
    }
    Update1ColorSwatch(true);
}

// The list's state decides and the button follows. A click has already toggled the checkable
// button while a menu command has not, and setting it from the list is right for both. setChecked
// does not emit clicked, so the slot isn't entered again.
void CUI_ColorDlg::OnShowHideColorName()
{
    if (m_colorList) {
        m_colorList->ShowText(!m_colorList->IsTextShown());
        if (m_showHideColorText)
            m_showHideColorText->setChecked(m_colorList->IsTextShown());
    }
    OnUpdateButtonUI();
}

// ---------------------------------------------------------------- palettes

void CUI_ColorDlg::OnAddPalette()
{
    if (!m_paletteList)
        return;
    const UT_String name = m_paletteList->GetUniqueName(Numbered("New %1$d", s_newPaletteCounter));
    CM_Palette* p = m_paletteList->CreateNewPalette(name, Tr("Default"));
    // Has to be set before AddColorData, which adds to whatever palette is current. The black
    // colour gives the new palette something to select and edit from the start.
    m_currentPalette = p->GetPaletteId();
    const CM_StyleId style = p->GetCurrentStyleId();
    auto* first = new CM_Color(style, Tr("Default"), CM_Color::Solid, 0, false);
    GiveOneStop(*first, style, CM_Rgba(0, 0, 0, 255));
    AddColorData(first);
    // Comes after the colour was added, so the rows loaded for the new palette include it.
    UpdatePalette();
    ++s_newPaletteCounter;
    Record(new CUI_RemovePaletteCommand(m_paletteList, p->GetPaletteId(), false, CurrentScene()), "Add Palette");
    FollowUp(false);
}

void CUI_ColorDlg::OnDuplicatePalette()
{
    CM_Palette* source = GetCurrentPalette();
    if (!source)
        return;
    CM_Palette* copy = m_paletteList->CreateCopy(*source);
    m_currentPalette = copy->GetPaletteId();
    // Moves the current colour into the copy. Left on a colour of the source, SetCurSel in
    // FollowUp would make the source palette current again.
    SetFirstPaletteColor();
    UpdatePalette();
    ++s_newPaletteCounter;
    Record(new CUI_RemovePaletteCommand(m_paletteList, copy->GetPaletteId(), false, CurrentScene()),
           "Duplicate Palette");
    FollowUp(false);
}

void CUI_ColorDlg::OnDeletePalette()
{
    // Both counts are tested, so that a visible palette remains after the deletion even when the
    // list also has hidden ones.
    if (!m_paletteList || m_paletteList->GetNumberOfPalettes() < 2 || m_paletteList->GetNumberOfVisiblePalettes() < 2)
        return;
    const int answer =
        UT_MessageBox(UT_MessageHandler::kInformation, UT_String(),
                      Tr("Are you sure you want to delete this palette and all its styles?"), Tr("Yes"), Tr("No"),
                      UT_String());
    // Looked up after the question, since other events can be handled while the message box is
    // open. Answer 1 is the first button, Yes.
    CM_Palette* p = GetCurrentPalette();
    if (answer == 1 && p) {
        const CM_ColorId_t id = p->GetPaletteId();
        Record(new CUI_AddPaletteCommand(m_paletteList, id, CurrentScene()), "Delete Palette");
        // The list box lets go of the palette before it is removed, so it never shows the rows of
        // a palette that is gone.
        if (m_colorList) {
            signalBlockerHelper<CUI_ColorListBox> guard(m_colorList);
            guard->SetPalette(nullptr, CM_ColorId_t(0));
        }
        // The position has to be found before the removal, while the palette is still in the list.
        unsigned position = 0;
        while (position < m_paletteList->GetNumberOfPalettes() && m_paletteList->GetPalette(position) != p)
            ++position;
        m_paletteList->RemovePalette(id);
        const unsigned count = m_paletteList->GetNumberOfPalettes();
        // The search starts at the place that became free. Deleting position 1 of four starts at
        // 1, now the following palette; deleting position 3 leaves three, and min(3, 2) starts at
        // 2. The count test keeps count - 1 from wrapping around when the list is empty.
        CM_Palette* next = count ? m_paletteList->GetNextVisiblePalette(std::min(position, count - 1)) : nullptr;
        m_currentPalette = next ? next->GetPaletteId() : CM_ColorId_t(0);
        m_shownPalette = CM_ColorId_t(0);
        SetFirstPaletteColor();
        UpdatePalette();
        NotifyColorEdit();
    }
    FollowUp(false);
}

// Asks until the name is acceptable or the user cancels, which gives false. The name goes in as
// the suggestion and comes out as the answer; a refused one is offered again for correction. The
// owner must be of the type the taken function casts to.
bool CUI_ColorDlg::AskName(const char* title, const char* label, UT_String& name,
                           bool (*taken)(const void*, const UT_String&), const void* owner)
{
    for (;;) {
        if (!GUT_ModalDialogs::AskForOneString(this, Tr(title), Tr(label), name, nullptr))
            return false;
        // Emptiness is tested first, so the taken function is never asked about an empty name.
        const char* refusal = name.empty() ? "The name cannot be empty."
                              : taken(owner, name) ? "This name already exists."
                                                   : nullptr;
        if (!refusal)
            return true;
        UT_MessageBox(UT_MessageHandler::kWarning, UT_String(), Tr(refusal), UT_String(), UT_String(), UT_String());
    }
}

void CUI_ColorDlg::OnRenamePalette()
{
    CM_Palette* p = GetCurrentPalette();
    if (!p)
        return;
    UT_String name = p->GetName();
    if (!AskName("Rename Palette", "Palette Name:", name, &PaletteNameTaken, m_paletteList))
        return;
    // Built before SetName, because the command gets no former name and must find it in the
    // palette.
    Record(new CUI_RenamePaletteCommand(m_paletteList, p->GetPaletteId(), CurrentScene()), "Rename Palette");
    p->SetName(name);
    UpdatePalette();
}

void CUI_ColorDlg::OnExportPalette()
{
    if (!m_paletteList)
        return;
    // The dialog works with a local copy of the id, so nothing it does can switch the panel's
    // palette.
    CM_ColorId_t current = m_currentPalette;
    CUI_ExportPaletteDlg dialog(this, m_paletteList, current);
    if (dialog.Exec() != 1)
        return;
    std::list<CM_ColorId_t> ids;
    dialog.getPaletteIDLst(ids);
    PL_FileSpec file;
    dialog.getFileSpec(file);
    // Set whatever the user typed, so that OnImportPalette, which compares the extension, will
    // accept the file.
    file.SetExtension(CM_PaletteFileReader::kFileExtension());
    if (ids.empty())
        return;
    bool written = false;
    // A writer that throws and one that returns false end in the same warning. The export does not
    // change the document, so there is no undo step.
    try {
        CM_PaletteFileWriter writer(m_paletteList, ids, file);
        written = writer.ExportInFile();
    } catch (const std::exception&) {
        written = false;
    }
    if (!written)
        UT_WarningMessage(UT_FormatMessage(Tr("Unable to save file %S").c_str(), file.GetName(true).c_str()));
}

void CUI_ColorDlg::OnImportPalette()
{
    if (!m_paletteList)
        return;
    PL_FileSpec documents;
    documents.InitUserDocumentsFolder();
    const std::vector<PL_FileSpec> files = GUT_FileDialog::GetOpenFileName(
        false, documents, CM_PaletteFileReader::kFileFilter(), this, "ExportImportPalette", UT_String());
    // Exactly one file with the palette extension is accepted; a cancelled dialog gives none and
    // ends here too.
    if (files.size() != 1 || files.front().GetExtension() != CM_PaletteFileReader::kFileExtension())
        return;
    CUI_ImportPaletteCommand command(m_paletteList, m_currentPalette, CurrentScene(), files.front());
    // Unlike most commands here, the change is made by the command itself, which returns its
    // inverse. Null means there is nothing to undo, so neither a record nor a refresh follows.
    UT_Command* inverse = command.Execute();
    if (!inverse)
        return;
    Record(inverse, "Import Palette");
    FollowUp(false);
}

// ---------------------------------------------------------------- styles

void CUI_ColorDlg::OnDuplicateStyle()
{
    CM_Palette* p = GetCurrentPalette();
    if (!p)
        return;
    p->Clone(Numbered("Style %1$d", s_newStyleCounter));
    ++s_newStyleCounter;
    const AS_DopeSheetId scene = CurrentScene();
    // Read after Clone, the current style is the one the scene is to use from now on. The choice
    // is stored for this scene; those of other scenes are not touched.
    m_paletteList->SetPaletteStyleFor(scene, p->GetPaletteId(), p->GetCurrentStyleId());
    // The same command class undoes a new palette, where it is given false; here true marks the
    // removal of a style instead of the whole palette.
    Record(new CUI_RemovePaletteCommand(m_paletteList, p->GetPaletteId(), true, scene), "Duplicate Style");
    ShowStyleChange();
}

void CUI_ColorDlg::OnDeleteStyle()
{
    CM_Palette* p = GetCurrentPalette();
    // A palette keeps at least one style. The inverse below is built while the style still exists.
    if (!p || p->GetNumberOfStyles() < 2)
        return;
    const AS_DopeSheetId scene = CurrentScene();
    Record(new CUI_ClonePaletteCommand(m_paletteList, p->GetPaletteId(), scene), "Delete Style");
    // The style shown in the combo is the one deleted, its row being the style index. Without a
    // combo or a valid row, the palette's own current type is used.
    int index = m_paletteStyleList ? m_paletteStyleList->currentIndex() : -1;
    if (index < 0 || index >= static_cast<int>(p->GetNumberOfStyles()))
        index = static_cast<int>(p->GetCurrentType());
    m_paletteList->RemovePaletteClone(p, p->GetStyleFromNdx(static_cast<unsigned>(index)));
    RepaintList();
    ShowStyleChange();
}

// After the style list changed: the type menu, the selection, the picker,
// the pen and the buttons follow the style now current.
void CUI_ColorDlg::ShowStyleChange()
{
    // First of the steps, because the combo still lists the styles as they were before the change.
    UpdateType();
    SetCurSel(true);
    NotifyPicker();
    NotifyColorEdit();
    OnUpdateButtonUI();
}

void CUI_ColorDlg::OnRenameStyle()
{
    CM_Palette* p = GetCurrentPalette();
    if (!p)
        return;
    UT_String name = p->GetStyleName(p->GetCurrentStyleId());
    if (!AskName("Rename Style", "Style Name:", name, &StyleNameTaken, p))
        return;
    // As with palettes, the command is built while the old name is still in place. SetStyleName
    // takes no style id, and the type combo is refilled to show the new text.
    Record(new CUI_RenameFlavourCommand(m_paletteList, p->GetPaletteId(), CurrentScene()), "Rename Style");
    p->SetStyleName(name);
    UpdateType();
}

void CUI_ColorDlg::OnTintOffsetDlg()
{
    if (CM_Palette* p = GetCurrentPalette()) {
        // The panel implements both listener interfaces, so the cast is needed to choose the
        // constructor, and with it the offset mode. The dialog is modal, and its previews call
        // OnTintOffset while Exec is still running.
        CUI_TintOffsetDlg dialog(this, static_cast<CUI_TintOffsetDlgInterface*>(this), p);
        dialog.Exec();
    }
}

void CUI_ColorDlg::OnTintBlendDlg()
{
    if (CM_Palette* p = GetCurrentPalette()) {
        // The same dialog in blend mode, chosen by the other interface; its calls arrive in
        // OnTintBlend.
        CUI_TintOffsetDlg dialog(this, static_cast<CUI_TintBlendDlgInterface*>(this), p);
        dialog.Exec();
    }
}

// Called for each preview and once more with commit set. The live palette is computed from the
// untinted copy every time, so previews do not add up: at full blending, a red offset of 10
// followed by 20 gives 20, not 30.
void CUI_ColorDlg::OnTintOffset(CM_Palette* untinted, CM_TintOffsetParam& param, bool commit)
{
    CM_Palette* p = GetCurrentPalette();
    if (!p || !untinted)
        return;
    // Previews leave no undo step. At the commit the live palette already carries the last
    // preview, so the command is given the untinted copy as the state to return to.
    if (commit)
        Record(new CUI_TintPaletteCommand(m_paletteList, p->GetPaletteId(), untinted, CurrentScene()), "Offset Style");
    p->Tint(*untinted, CM_TintOffsetFunc(param, commit));
    RepaintList();
    NotifyColorEdit();
    NotifyPicker();
}

// Works as OnTintOffset does, always from the untinted copy and with one undo step at the commit,
// but mixes in a colour by percentage instead of adding offsets.
void CUI_ColorDlg::OnTintBlend(CM_Palette* untinted, const CM_Rgba& colour, int percent, bool commit)
{
    CM_Palette* p = GetCurrentPalette();
    if (!p || !untinted)
        return;
    if (commit)
        Record(new CUI_TintPaletteCommand(m_paletteList, p->GetPaletteId(), untinted, CurrentScene()), "Blend Style");
    p->Tint(*untinted, CM_TintBlendFunc(colour, percent, commit));
    RepaintList();
    NotifyColorEdit();
}

// ---------------------------------------------------------------- update slots

// The commands that need no palette still need the panel bound to a
// document: without one they would do nothing.
void CUI_ColorDlg::OnUpdateAddPalette(GUT_CmdUI* ui) { ui->SetEnabled(m_paletteList != nullptr); }
void CUI_ColorDlg::OnUpdateAddColor(GUT_CmdUI* ui) { ui->SetEnabled(GetCurrentPalette() != nullptr); }
void CUI_ColorDlg::OnUpdateShowColorPicker(GUT_CmdUI* ui) { ui->SetEnabled(m_paletteList != nullptr); }
void CUI_ColorDlg::OnUpdateAddTexture(GUT_CmdUI* ui) { ui->SetEnabled(GetCurrentPalette() != nullptr); }

// Shared by the slots for the commands that need just some palette to work on. It asks whether the
// list has any; the handlers still check that the current one exists.
void CUI_ColorDlg::OnUpdateDuplicatePalette(GUT_CmdUI* ui)
{
    ui->SetEnabled(m_paletteList && m_paletteList->GetNumberOfPalettes() >= 1);
}
void CUI_ColorDlg::OnUpdateRenamePalette(GUT_CmdUI* ui) { OnUpdateDuplicatePalette(ui); }
void CUI_ColorDlg::OnUpdateDeletePalette(GUT_CmdUI* ui)
{
    // Counts hidden palettes as well; OnDeletePalette additionally requires two visible ones.
    ui->SetEnabled(m_paletteList && m_paletteList->GetNumberOfPalettes() >= 2);
}
void CUI_ColorDlg::OnUpdateExportPalette(GUT_CmdUI* ui) { ui->SetEnabled(m_paletteList != nullptr); }
void CUI_ColorDlg::OnUpdateImportPalette(GUT_CmdUI* ui) { OnUpdateDuplicatePalette(ui); }
void CUI_ColorDlg::OnUpdateDuplicateStyle(GUT_CmdUI* ui) { OnUpdateDuplicatePalette(ui); }
void CUI_ColorDlg::OnUpdateRenameStyle(GUT_CmdUI* ui) { OnUpdateDuplicatePalette(ui); }
void CUI_ColorDlg::OnUpdateDeleteStyle(GUT_CmdUI* ui)
{
    const CM_Palette* p = GetCurrentPalette();
    // The same limit that OnDeleteStyle applies.
    ui->SetEnabled(p && p->GetNumberOfStyles() >= 2);
}
void CUI_ColorDlg::OnUpdateTintOffsetDlg(GUT_CmdUI* ui) { OnUpdateDuplicatePalette(ui); }
void CUI_ColorDlg::OnUpdateTintBlendDlg(GUT_CmdUI* ui) { OnUpdateDuplicatePalette(ui); }
void CUI_ColorDlg::OnUpdateRemoveColor(GUT_CmdUI* ui)
{
    ui->SetEnabled(m_colorList && m_colorList->currentRow() >= 0 && m_colorList->count() >= 2);
}
void CUI_ColorDlg::OnUpdateShowHideColorName(GUT_CmdUI* ui)
{
    ui->SetEnabled(m_paletteList != nullptr);
    ui->SetCheck(m_colorList && m_colorList->IsTextShown(), true);
}

// ---------------------------------------------------------------- notifications

void CUI_ColorDlg::OnUpdatePaletteList(const CM_PaletteListData& data)
{
    // Both ids are kept so that a message about a hidden palette can be ignored without trace at
    // the end. m_shownPalette is then cleared, so whichever refresh follows loads the rows again.
    const CM_ColorId_t rememberedPalette = m_currentPalette;
    const CM_ColorId_t rememberedShown = m_shownPalette;
    m_shownPalette = CM_ColorId_t(0);
    switch (data.m_kind) {
    case CM_PaletteListData::ColorMoved:
        // The single-colour messages have their own handlers and skip RefreshAll, which would jump
        // to the palette's first colour. For a move, the first id is the palette and the position
        // is the row.
        DroppedFromUndo(data.m_position, data.m_firstId);
        return;
    case CM_PaletteListData::ColorRenamed:
        RenameColorFromUndo(data.m_firstId, data.m_secondId);
        return;
    case CM_PaletteListData::ColorEdited:
        EditColorFromUndo(data.m_firstId, data.m_secondId);
        return;
    case CM_PaletteListData::ColorRemoved:
        RemoveColorFromUndo(data.m_firstId, data.m_secondId);
        return;
    case CM_PaletteListData::CorrectionRemoved:
        RemoveCorrectionColorFromUndo(data.m_firstId, data.m_secondId);
        return;
    case CM_PaletteListData::PaletteRemoving:
        // Sent while the palette still exists: the list box lets go of it now, and the rest waits
        // for PaletteRemoved.
        if (m_colorList) {
            signalBlockerHelper<CUI_ColorListBox> guard(m_colorList);
            guard->SetPalette(nullptr, CM_ColorId_t(0));
        }
        return;
    case CM_PaletteListData::PaletteRemoved:
        if (m_colorList) {
            signalBlockerHelper<CUI_ColorListBox> guard(m_colorList);
            guard->SetPalette(nullptr, CM_ColorId_t(0));
        }
        // Another palette is needed only if the removed one was current. The search is given the
        // count, one past the last index; if it finds nothing the id becomes 0.
        if (data.m_firstId == m_currentPalette && m_paletteList) {
            const CM_Palette* last = m_paletteList->GetNextVisiblePalette(m_paletteList->GetNumberOfPalettes());
            m_currentPalette = last ? last->GetPaletteId() : CM_ColorId_t(0);
        }
        break;
    case CM_PaletteListData::PalettesChanged:
        break;
    case CM_PaletteListData::PaletteRenamed:
    case CM_PaletteListData::ColorAdded:
    case CM_PaletteListData::PaletteAdded:
    case CM_PaletteListData::StyleRenamed:
    case CM_PaletteListData::StyleRemoved:
    case CM_PaletteListData::StyleChanged:
    case CM_PaletteListData::PaletteTinted:
        // These messages name their palette in the first id, and the panel turns to it, so an undo
        // shows what it changed.
        m_currentPalette = data.m_firstId;
        break;
    default:
        break;
    }
    // A change to a hidden palette must not bring it into view, so the panel goes back to the
    // palette and rows it had.
    if (IsPaletteHidden(m_currentPalette)) {
        m_currentPalette = rememberedPalette;
        m_shownPalette = rememberedShown;
        return;
    }
    RefreshAll();
}

void CUI_ColorDlg::DroppedFromUndo(int index, const CM_ColorId_t& palette)
{
    if (IsPaletteHidden(palette))
        return;
    m_currentPalette = palette;
    // The rows are reloaded in their new order before the index is read; before that, the row
    // would still give the colour that stood there earlier.
    ReloadList();
    m_currentColor = ColorAtRow(index);
    SetCurSel(true);
    NotifyPicker();
    NotifyPenStyle(false);
}

void CUI_ColorDlg::RenameColorFromUndo(const CM_ColorId_t& palette, const CM_ColorId_t& colour)
{
    if (IsPaletteHidden(palette) || !m_paletteList)
        return;
    // The palette made current is the one that really holds the colour; the id passed in serves
    // for the hidden test alone.
    const CM_Palette* holder = m_paletteList->GetPaletteForColor(colour);
    if (!holder)
        return;
    m_currentColor = colour;
    m_currentPalette = holder->GetPaletteId();
    UpdatePalette();
    UpdateType();
    SetCurSel(true);
    NotifyPicker();
    NotifyPenStyle(false);
    NameListItems();
    RepaintList();
}

void CUI_ColorDlg::EditColorFromUndo(const CM_ColorId_t& palette, const CM_ColorId_t& colour)
{
    if (IsPaletteHidden(palette))
        return;
    m_currentPalette = palette;
    m_currentColor = colour;
    ReloadList();
    SetCurSel(true);
    // The pen is given the colour before NotifyColorEdit, which reports the pen's colour.
    // m_editStep is set so that the next picker change starts a new undo step and does not join
    // the one just undone.
    NotifyPicker();
    NotifyPenStyle(false);
    NotifyColorEdit();
    m_editStep = true;
}

void CUI_ColorDlg::RemoveColorFromUndo(const CM_ColorId_t& palette, const CM_ColorId_t& colour)
{
    // The removal command has already taken the colour out: the panel only
    // re-selects, at the row the colour had.
    if (IsPaletteHidden(palette))
        return;
    m_currentPalette = palette;
    m_currentColor = colour;
    // The row must be read before the list box is emptied, as the old rows are the only record of
    // where the colour stood. If the list shows another palette the row is -1, and ColorAtRow then
    // picks the last colour.
    const int row = m_colorList && m_colorList->GetPalette() && m_colorList->GetPalette()->GetPaletteId() == palette
                        ? m_colorList->GetIndex(colour)
                        : -1;
    if (m_colorList) {
        signalBlockerHelper<CUI_ColorListBox> guard(m_colorList);
        guard->SetPalette(nullptr, CM_ColorId_t(0));
    }
    ReloadList();
    m_currentColor = ColorAtRow(row);
    SetCurSel(true);
    NotifyPicker();
    NotifyColorEdit();
    NotifyPenStyle(false);
    OnUpdateButtonUI();
}

void CUI_ColorDlg::RemoveCorrectionColorFromUndo(const CM_ColorId_t& palette, const CM_ColorId_t&)
{
    // The command has taken the correction and its entry out already; the
    // current palette and colour stay.
    if (IsPaletteHidden(palette))
        return;
    NotifyPenStyle(false);
}

// The panel follows the pen: a colour chosen elsewhere becomes the current one here.
// NotifyPenStyle is not called, since that would answer a pen message with another.
void CUI_ColorDlg::OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data)
{
    if (data.kind != OB_PenStyleUpdateData::PenColourChanged && data.kind != OB_PenStyleUpdateData::BrushEraserSwitch)
        return;
    const CPenStyle* pen = GR_GlobalPenStyleObservable().m_penInForce;
    if (!pen || !m_paletteList)
        return;
    const CM_ColorId_t id = pen->GetColorID();
    // A colour in a hidden palette leaves the panel as it is. One that no palette holds keeps the
    // current palette, and NotifyPicker then finds nothing to hand over.
    if (const CM_Palette* holder = m_paletteList->GetPaletteForColor(id)) {
        if (holder->IsHidden())
            return;
        m_currentPalette = holder->GetPaletteId();
    }
    m_currentColor = id;
    UpdatePalette();
    UpdateType();
    SetCurSel(true);
    NotifyPicker();
    m_editStep = true;
    OnUpdateButtonUI();
}

void CUI_ColorDlg::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    GUT_PropertyPanel::OnUpdateDopeSheetObj(data);
    if (data.m_category != AS_DopeSheetUpdateData::SceneCategory)
        return;
    if (data.m_kind == AS_DopeSheetUpdateData::CurrentSceneChanging) {
        // The notification comes before the project names the scene
        // current: its style choices are the ones to show.
        if (data.m_scene)
            m_sceneOverride = data.m_scene->GetDopeSheetId();
        if (data.m_scene)
            InitNewPalettes(data.m_scene->GetPalList());
    } else if (data.m_kind != AS_DopeSheetUpdateData::SceneRemoved) {
        return;
    }
    RepaintList();
    // Needed even when the new scene shares the palette list: InitNewPalettes then returns at
    // once, although the scene may use other styles.
    ShowStyleChange();
    // Cleared last, after the refreshes have read the coming scene's styles. From here on
    // CurrentScene asks the project again.
    m_sceneOverride = AS_DopeSheetId(-1);
}
