#pragma once
// The cursor channel: AS_GlobalCellIteratorObservable is at the same time
// the cursor every view shares (current scene, element, frame and
// selection) and the list of the views that follow it. It also follows the
// document channel, to stay valid when elements are added or removed.

#include "document/drawings/AS_CellIterator.h"
#include "document/project/AS_DopeSheetObservable.h"

class AS_CommonCellIteratorOb : public AS_CellIterator, public AS_DopeSheetObserverInterface {
public:
    AS_CommonCellIteratorOb() = default;
    AS_CommonCellIteratorOb(const AS_CommonCellIteratorOb&) = default;
    AS_CommonCellIteratorOb& operator=(const AS_CommonCellIteratorOb&) = default;
    ~AS_CommonCellIteratorOb() override;
    using AS_CellIterator::operator=;

    // Element additions and removals (category 1) re-validate the cursor.
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    // After elements were added or removed: when the position or a selected
    // element lies past the visible elements, the cursor moves to one cell
    // at frame 0 of the first selected element (or the last element).
    void UpdateSel();
};

class AS_CellIteratorObservable : public AS_CommonCellIteratorOb, public AS_CellIteratorObservableBase {
public:
    AS_CellIteratorObservable() = default;
    AS_CellIteratorObservable(const AS_CellIteratorObservable&) = default;
    ~AS_CellIteratorObservable() override;
    using AS_CommonCellIteratorOb::operator=;
};

// The one cursor of the program; empty (group 1, no scene) until a document
// binds it.
extern AS_CellIteratorObservable AS_GlobalCellIteratorObservable;
