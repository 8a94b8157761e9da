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
    // Name of the cell menu, empty for none.
    virtual QString ContextMenuName(AS_DopeSheetLevelObj* level, int frame) = 0;
    // Name of the header menu, empty for none.
    virtual QString TopContextMenuName(AS_DopeSheetLevelObj* level) = 0;

    void SetItem(const DS_DopeSheetGridItem* item) { m_item = const_cast<DS_DopeSheetGridItem*>(item); }
    DS_DopeSheetGridItem* Item() const { return m_item; }

private:
    DS_DopeSheetGridItem* m_item = nullptr;
};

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
