#pragma once
// The colour palette panel: the project's visible palettes in a drop-down,
// the current palette's styles in another, the palette's colours in the
// colour list, buttons for the picker, adding and removing colours and the
// names, and a context menu with every palette, style and colour command.
//
// It keeps three things in step: the palette and colour it shows, the colour
// of the pen in force (the drawing tools paint with it) and the advanced
// colour picker when that is open. Every change it makes to the colour model
// records the command that brings the former state back on the project's
// undo manager; when those commands run, their palette-list notifications
// come back here and the panel re-selects what changed. It never reacts to
// its own changes (list signals blocked); the removal commands take colours
// out themselves and the panel only re-selects. Unbound, it is disabled and
// offers no command; its gradient mode is the colour's own, set each time a
// colour is handed to the picker.
//
// Its form is "forms/CUI_PaletteEditor.ui" (root object "CUI_ColorDlgForm");
// it answers its commands as the action target of that name.

#include "colour/palette/CUI_TintOffsetDlg.h"
#include "document/colour/CM_ColorDefs.h"
#include "document/colour/CM_PaletteListObserver.h"
#include "gui/commands/GUT_CmdUI.h"
#include "gui/forms/UI_ColorPicker.h"
#include "gui/panels/GUT_PropertyPanel.h"
#include "vector/graphics/CPenStyle.h"

#include <QPixmap>

class CM_BaseColorObj;
class CM_Color;
struct CM_StylizedColor;
class CM_Palette;
class CM_PaletteList;
class CUI_ColorListBox;
class GUT_ActionComboBox;
class QAbstractButton;
class QMenu;
class QToolButton;
class UT_UndoRedoManager;

class CUI_ColorDlg : public GUT_PropertyPanel,
                     public GR_PenStyleObserverInterface,
                     public CUI_TintOffsetDlgInterface,
                     public CUI_TintBlendDlgInterface,
                     public CM_PaletteListObserverInterface,
                     public CUI_ColorPickerListener {
    Q_OBJECT
public:
    // The action target name (the form's root object name).
    static constexpr const char* kTargetName = "CUI_ColorDlgForm";

    CUI_ColorDlg(QWidget* parent, const char* name);
    ~CUI_ColorDlg() override;

    void FinishCreate() override;
    void Refresh() override {}
    void SetWorkingDoc(TUI_DocumentInterface* document) override;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnColorPickerChange(const CM_SingleVersionColor& picked) override;
    void OnAdvancedColorPickerClosed(const CM_SingleVersionColor&) override {}
    void OnColorTypeChange(bool gradient) override;
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) override;
    bool SupportGradient() const { return true; }
    void OnTintOffset(CM_Palette* untinted, CM_TintOffsetParam& param, bool commit) override;
    void OnTintBlend(CM_Palette* untinted, const CM_Rgba& colour, int percent, bool commit) override;
    void OnUpdatePaletteList(const CM_PaletteListData& data) override;

    void InitNewPalettes(CM_PaletteList* list);

    // What the panel holds, for its owner and its tests.
    CM_PaletteList* GetPaletteList() const { return m_paletteList; }
    const CM_ColorId_t& GetCurrentPaletteId() const { return m_currentPalette; }
    const CM_ColorId_t& GetShownPaletteId() const { return m_shownPalette; }
    const CM_ColorId_t& GetCurrentColorId() const { return m_currentColor; }
    CM_Palette* GetCurrentPalette() const;
    bool IsEditStep() const { return m_editStep; }
    bool IsGradientMode() const { return m_gradientMode; }
    static int GetNewPaletteCounter() { return s_newPaletteCounter; }
    static int GetNewStyleCounter() { return s_newStyleCounter; }
    static int GetNewColorCounter() { return s_newColorCounter; }
    CUI_ColorListBox* ColorList() const { return m_colorList; }
    GUT_ActionComboBox* PaletteCombo() const { return m_paletteNameList; }
    GUT_ActionComboBox* StyleCombo() const { return m_paletteStyleList; }
    QAbstractButton* AddButton() const { return m_addColorButton; }
    QAbstractButton* RemoveButton() const { return m_removeColorButton; }
    QToolButton* ContextButton() const { return m_contextMenuButton; }
    QMenu* ContextMenu() const { return m_contextMenu; }

public slots:
    void OnSelChange();
    void OnSelchangePaletteName(int item);
    void OnSelchangePaletteTypeName(int index);
    void OnShowContextMenu();
    void OnShowColorPicker();
    void OnShowTextureEdit();
    void OnAddColor();
    void OnAddTexture();
    void OnRemoveColor();
    void OnShowHideColorName();

    void OnAddPalette();
    void OnDuplicatePalette();
    void OnRenamePalette();
    void OnDeletePalette();
    void OnExportPalette();
    void OnImportPalette();
    void OnDuplicateStyle();
    void OnRenameStyle();
    void OnDeleteStyle();
    void OnTintOffsetDlg();
    void OnTintBlendDlg();

    void OnUpdateAddPalette(GUT_CmdUI* ui);
    void OnUpdateAddColor(GUT_CmdUI* ui);
    void OnUpdateShowColorPicker(GUT_CmdUI* ui);
    void OnUpdateAddTexture(GUT_CmdUI* ui);
    void OnUpdateDuplicatePalette(GUT_CmdUI* ui);
    void OnUpdateRenamePalette(GUT_CmdUI* ui);
    void OnUpdateDeletePalette(GUT_CmdUI* ui);
    void OnUpdateExportPalette(GUT_CmdUI* ui);
    void OnUpdateImportPalette(GUT_CmdUI* ui);
    void OnUpdateDuplicateStyle(GUT_CmdUI* ui);
    void OnUpdateRenameStyle(GUT_CmdUI* ui);
    void OnUpdateDeleteStyle(GUT_CmdUI* ui);
    void OnUpdateTintOffsetDlg(GUT_CmdUI* ui);
    void OnUpdateTintBlendDlg(GUT_CmdUI* ui);
    void OnUpdateRemoveColor(GUT_CmdUI* ui);
    void OnUpdateShowHideColorName(GUT_CmdUI* ui);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The panel shown last answers the commands (the colour window and the
    // property tabs' page are two panels under one target name).
    void showEvent(QShowEvent* event) override;

private:
    // Refreshes.
    void UpdatePalette();
    void UpdateType();
    void ShowStyleChange();
    void SetFirstPaletteColor();
    void SetCurSel(bool showPanel);
    void AddColorData(CM_BaseColorObj* colour);
    void NotifyPicker();
    void NotifyPenStyle(bool flag);
    void NotifyColorEdit();
    void Update1ColorSwatch(bool notify);
    void OnUpdateButtonUI();
    void RefreshAll();

    // Re-selections after undo and redo.
    void DroppedFromUndo(int index, const CM_ColorId_t& palette);
    void RenameColorFromUndo(const CM_ColorId_t& palette, const CM_ColorId_t& colour);
    void EditColorFromUndo(const CM_ColorId_t& palette, const CM_ColorId_t& colour);
    void RemoveColorFromUndo(const CM_ColorId_t& palette, const CM_ColorId_t& colour);
    void RemoveCorrectionColorFromUndo(const CM_ColorId_t& palette, const CM_ColorId_t& colour);

    void BuildMenus();
    void ReloadList();
    void RepaintList();
    void NameListItems();
    // The list's colour at the row, or at the last row past the end; -1 for none.
    CM_ColorId_t ColorAtRow(int row) const;
    // What every palette command ends with.
    void FollowUp(bool penFlag);
    // The current colour when it is a palette's plain colour (found gets it
    // with its style), else null.
    CM_Color* EditedColor(CM_StylizedColor& found);
    void RecordEditStep(const CM_StylizedColor& found);
    bool IsPaletteHidden(const CM_ColorId_t& palette) const;
    AS_DopeSheetId CurrentScene() const;
    void Record(class UT_Command* inverse, const char* label);
    // Asks for a name until it is neither empty nor taken; false when cancelled.
    bool AskName(const char* title, const char* label, UT_String& name, bool (*taken)(const void*, const UT_String&),
                 const void* owner);
    void StopObserving();

    QToolButton* m_contextMenuButton = nullptr;
    GUT_ActionComboBox* m_paletteStyleList = nullptr;
    GUT_ActionComboBox* m_paletteNameList = nullptr;
    CUI_ColorListBox* m_colorList = nullptr;
    QAbstractButton* m_addColorButton = nullptr;
    QAbstractButton* m_removeColorButton = nullptr;

    // The new-palette, new-style and new-colour counters count across
    // documents: the shell makes the panel anew for every document, so they
    // belong to the class.
    inline static int s_newPaletteCounter = 1;
    inline static int s_newStyleCounter = 1;

    CM_ColorId_t m_currentPalette = CM_ColorId_t(0);
    CM_ColorId_t m_shownPalette = CM_ColorId_t(-1);
    CM_ColorId_t m_currentColor = CM_ColorId_t(0);

    CM_PaletteList* m_paletteList = nullptr;
    UT_UndoRedoManager* m_undo = nullptr;

    bool m_editStep = true;
    inline static int s_newColorCounter = 1;
    bool m_gradientMode = false;

    QAbstractButton* m_showHideColorText = nullptr;
    QPixmap m_unusedPixmap1;
    QPixmap m_unusedPixmap2;

    QMenu* m_contextMenu = nullptr;
    bool m_observingPens = false;
    // The scene a scene switch names while the panel follows it (-1: the
    // project's current scene).
    AS_DopeSheetId m_sceneOverride = -1;
};
