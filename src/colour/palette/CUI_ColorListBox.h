#pragma once
// The colour list of the palette panel: the non-correction colours of one
// palette in palette order, either one row per colour (a 15-pixel swatch,
// then the name from x 18) or, names hidden, a wrapping grid of 16-pixel
// swatches. A name is edited in place and a colour moved by dragging; both
// are recorded as one undo step with the undo manager the panel sets. The
// panel drives the rest (which palette, which item is current) and opens the
// colour picker on the list's doubleClicked signal.

#include "document/colour/CM_ColorDefs.h"
#include "document/colour/CUI_PaletteCommands.h"
#include "gui/widgets/UI_DragListBox.h"

#include <QListWidgetItem>
#include <QStyledItemDelegate>

#include <vector>

class CM_BaseColorObj;
class CM_Palette;
class CM_PaletteList;
class CUI_ColorListBox;
class GUT_LineEdit;
class UT_UndoRedoManager;

// One row: the colour is the list's id at the row; the delegate paints it.
class ColorListBoxItem : public QListWidgetItem {
public:
    // Appends itself to the list.
    explicit ColorListBoxItem(CUI_ColorListBox* list);
    int width(const CUI_ColorListBox* list) const;
    int height(const CUI_ColorListBox* list) const;
    // Paints the row at the painter's origin (see the list's header).
    void paint(QPainter* painter, const CUI_ColorListBox* list, bool selected) const;
};

class CUI_ColorListBox : public UI_DragListBox, public CU_ColorListBoxIntrf {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 16;
    static constexpr int kSwatchWidth = 16; // the grid's swatch, and the row's swatch with its line
    static constexpr int kNameX = 18;

    explicit CUI_ColorListBox(QWidget* parent = nullptr, const char* name = nullptr);
    ~CUI_ColorListBox() override;

    void SetUndoManager(UT_UndoRedoManager* undo) { m_undo = undo; }
    UT_UndoRedoManager* GetUndoManager() const { return m_undo; }
    // Shows the palette of that id (nothing when the list lacks it).
    void SetPalette(CM_PaletteList* palettes, const CM_ColorId_t& palette);
    CM_Palette* GetPalette() const { return m_palette; }
    CM_PaletteList* GetPaletteList() const { return m_palettes; }
    void UnloadColor();
    int Add(const CM_BaseColorObj* colour);
    void RemoveItem(int index);
    int GetIndex(const CM_ColorId_t& id) const;
    int GetNumItems() const { return count(); }
    CM_ColorId_t GetColorID(int index) override;
    CM_ColorId_t GetCurrentColorID() const;
    void ShowText(bool on);
    bool IsTextShown() const { return m_showText; }
    void StartEdit();

    // The rename in progress: the editor (null before the first rename) and
    // the row edited (-1 when none).
    GUT_LineEdit* NameEditor() const { return m_editor; }
    int EditedIndex() const { return m_editIndex; }

public slots:
    void Dropped(int source, int destination);
    void OnColorNewName();

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class ColorListBoxItem;
    // Ends a rename without saving it.
    void CancelEdit();
    void Relayout();

    bool m_showText = true;
    CM_Palette* m_palette = nullptr;
    CM_PaletteList* m_palettes = nullptr;
    std::vector<CM_ColorId_t> m_ids;
    UT_UndoRedoManager* m_undo = nullptr;
    GUT_LineEdit* m_editor = nullptr;
    int m_editIndex = -1;
};
