#pragma once
// One helper per element kind answers what differs between kinds in the
// grid: how a cell is painted, which editor it gets and which context menus
// its cells and its header show. The factory creates a helper on first use
// and keeps it for the life of the program.

#include "document/elements/AS_LevelIds.h"

#include <QString>

#include <map>
#include <memory>

class AS_DopeSheetLevelObj;
class DS_DopeSheetGridItem;
class QPainter;
class QRect;
class QWidget;

class DS_GridItemTypeHelperAbstract {
public:
    virtual ~DS_GridItemTypeHelperAbstract() = default;
    virtual void PaintLevel(QPainter& painter, const QRect& cell, AS_DopeSheetLevelObj* level, int frame) = 0;
    virtual QWidget* CreateEditor(QWidget* parent, AS_DopeSheetLevelObj* level, int frame) = 0;
    // The grid loads and shows the menus (from its menu file); helpers only
    // name them, so one place knows the menus.
    // Name of the cell menu, empty for none.
    virtual QString ContextMenuName(AS_DopeSheetLevelObj* level, int frame) = 0;
    // Name of the header menu, empty for none.
    virtual QString TopContextMenuName(AS_DopeSheetLevelObj* level) = 0;

    void SetItem(const DS_DopeSheetGridItem* item) { m_item = const_cast<DS_DopeSheetGridItem*>(item); }
    DS_DopeSheetGridItem* Item() const { return m_item; }

private:
    DS_DopeSheetGridItem* m_item = nullptr;
};

// Answers the header menu of the elements that are grid columns; the cell
// side is left to each kind.
class DS_GridItemElementHelperImpl : public DS_GridItemTypeHelperAbstract {
public:
    QString TopContextMenuName(AS_DopeSheetLevelObj* level) override;
};

// Vector, bitmap and page cells: the drawing's name painted and edited.
class DS_GridItemDrawingHelperImpl : public DS_GridItemElementHelperImpl {
public:
    void PaintLevel(QPainter& painter, const QRect& cell, AS_DopeSheetLevelObj* level, int frame) override;
    // A name editor holding the drawing's name suffix at the frame.
    QWidget* CreateEditor(QWidget* parent, AS_DopeSheetLevelObj* level, int frame) override;
};

// Vector and page elements.
class DS_GridItemVectorHelperImpl : public DS_GridItemDrawingHelperImpl {
public:
    QString ContextMenuName(AS_DopeSheetLevelObj* level, int frame) override;
};

class DS_GridItemBitmapHelperImpl : public DS_GridItemDrawingHelperImpl {
public:
    QString ContextMenuName(AS_DopeSheetLevelObj* level, int frame) override;
};

// Media frames are painted only: their cells never get an editor.
class DS_GridItemMediaHelperImpl : public DS_GridItemElementHelperImpl {
public:
    void PaintLevel(QPainter& painter, const QRect& cell, AS_DopeSheetLevelObj* level, int frame) override;
    QWidget* CreateEditor(QWidget* parent, AS_DopeSheetLevelObj* level, int frame) override;
    QString ContextMenuName(AS_DopeSheetLevelObj* level, int frame) override;
};

// Sound elements answer their header menu themselves: it depends on whether
// the element holds lip-sync anywhere, not on the frame.
class DS_GridItemSoundHelperImpl : public DS_GridItemTypeHelperAbstract {
public:
    void PaintLevel(QPainter& painter, const QRect& cell, AS_DopeSheetLevelObj* level, int frame) override;
    // A name editor on lip-sync cells only; none on a waveform or without sound.
    QWidget* CreateEditor(QWidget* parent, AS_DopeSheetLevelObj* level, int frame) override;
    QString ContextMenuName(AS_DopeSheetLevelObj* level, int frame) override;
    QString TopContextMenuName(AS_DopeSheetLevelObj* level) override;
};

// One helper per kind, shared by every grid; made on first use and kept for
// the life of the program.
class GUT_HelperFactory {
public:
    static GUT_HelperFactory& Instance();
    // The helper of the kind bound to item, or null for kinds that are not
    // grid columns (pegs, cameras, effects, parameter groups and unknown).
    DS_GridItemTypeHelperAbstract* GetGridItemHelper(const AS_DopeSheetLevelType& kind,
                                                     const DS_DopeSheetGridItem* item);
    // Number of kinds asked for so far (a kind without helper counts too).
    size_t KindsSeen() const { return m_helpers.size(); }

private:
    std::map<int, std::unique_ptr<DS_GridItemTypeHelperAbstract>> m_helpers;
};

namespace DS_GridItem {
// Cell names: empty or any length, none of . * / \ < > : ? " |.
const QString& CellNamePattern();
} // namespace DS_GridItem
