#pragma once
// The palettes offered for export: one row per palette of a palette list,
// in its order, each a check box with the palette's name. A press anywhere
// on a row toggles its box; a hovered row shows a dotted frame.

#include "document/colour/CM_ColorDefs.h"

#include <QListWidget>
#include <QWidget>

#include <list>

class CM_Palette;
class CM_PaletteList;
class QCheckBox;
class QLabel;

class PaletteListBoxItem : public QWidget {
    Q_OBJECT
public:
    PaletteListBoxItem(QWidget* parent, CM_Palette* palette);
    void FinishCreate();

    CM_Palette* GetPalette() const { return m_palette; }
    bool IsChecked() const { return m_checked; }
    void SetChecked(bool on);
    bool IsHovered() const { return m_hover; }
    QCheckBox* CheckBox() const { return m_checkBox; }

public slots:
    void OnPressCheckBox(int newState);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    CM_Palette* m_palette;
    QCheckBox* m_checkBox = nullptr;
    QLabel* m_label = nullptr;
    bool m_checked = true;
    bool m_hover = false;
};

class CUI_ExportPaletteList : public QListWidget {
    Q_OBJECT
public:
    CUI_ExportPaletteList(QWidget* parent, const char* name);

    void SetPalette(CM_PaletteList* palettes);
    void CkeckAll(bool check);
    void CheckPalette(const CM_ColorId_t& id, bool exclusive);
    void getCheckedPaletteIDLst(std::list<CM_ColorId_t>& ids) const;

    PaletteListBoxItem* Row(int index) const;

private:
    CM_PaletteList* m_palettes = nullptr;
};
