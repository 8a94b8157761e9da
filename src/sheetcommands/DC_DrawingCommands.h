#pragma once
// Commands on drawings rather than cells.
//
// Clear empties the art of the selected drawings; the drawings keep their
// ids, names and exposures. Its inverse, unclear, puts the art back.
// Remove deletes the selected drawings from their elements (or, for an entry
// carrying a data store, replaces the content with it) and empties every
// cell showing them; its inverse, unremove, re-creates them with their art
// and cells. Unremove's inverse is another unremove holding the state before
// it ran, so the chain is remove -> unremove -> unremove ...
//
// Snapshots (each in the command's own memory file):
//   clear:    the selection (keys only);
//   unclear:  the selection, then per entry int32 1 + the drawing object as
//             a tagged object, or int32 0 when level, drawing or art is missing;
//   remove:   the selection with cells, then the entries' data stores;
//   unremove: the selection, then per entry int16 1 + drawing record + one
//             cell record per cell, 2 when the level exists without the
//             drawing, 0 when the scene or drawing level is missing.

#include "sheetcommands/DC_Command.h"

#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/DC_DrawingSelection.h"

#include <memory>
#include <vector>

class AS_DopeSheetNotifProxy;
class CDopeSheetObj;
class CFunctionBase;
class CPersistentStore;

// What the four drawing commands share: the cell cursor they restore before
// undo or redo, and the snapshot they keep their state in.
class DC_DrawingSnapshotCommand : public DC_Command {
public:
    size_t GetSize() const override { return m_snapshot.Size() + sizeof(*this); }
    void RestoreContext() override;

protected:
    DC_DrawingSnapshotCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                              const AS_DopeSheetId& scene)
        : DC_Command(project, notify, scene), m_iterator(iterator)
    {
    }

    AS_CellIterator m_iterator;
    mutable DC_Snapshot m_snapshot;
};

class DC_ClearDrawingCommand : public DC_DrawingSnapshotCommand {
public:
    // The drawings shown by the iterator's selected cells.
    DC_ClearDrawingCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                           AS_DopeSheetId scene);
    DC_ClearDrawingCommand(CAnimationSetObj* project, const DC_DrawingSelection& selection, bool notify,
                           const AS_CellIterator& iterator, AS_DopeSheetId scene);

    UT_Command* Execute() override;

private:
    void keep(const DC_DrawingSelection& selection);
};

class DC_UnClearDrawingCommand : public DC_DrawingSnapshotCommand {
public:
    // Snapshots the art of the selection's drawings as it is now.
    DC_UnClearDrawingCommand(CAnimationSetObj* project, const DC_DrawingSelection& selection, bool notify,
                             const AS_CellIterator& iterator, const AS_DopeSheetId& scene);

    UT_Command* Execute() override;
};

class DC_RemoveDrawingCommand : public DC_DrawingSnapshotCommand {
public:
    // The drawings shown by the iterator's selected cells, with every cell of
    // the scene that shows them.
    DC_RemoveDrawingCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                            const AS_DopeSheetId& scene);
    DC_RemoveDrawingCommand(CAnimationSetObj* project, const DC_DrawingSelection& selection, bool notify,
                            const AS_CellIterator& iterator, const AS_DopeSheetId& scene);

    UT_Command* Execute() override;

private:
    void keep(const DC_DrawingSelection& selection);
};

class DC_UnRemoveDrawingCommand : public DC_DrawingSnapshotCommand {
public:
    // Snapshots the selection's drawings and cells as they are now.
    DC_UnRemoveDrawingCommand(CAnimationSetObj* project, const DC_DrawingSelection& selection, bool notify,
                              const AS_CellIterator& iterator, const AS_DopeSheetId& scene);

    // A snapshot that does not read back is reported through the message
    // gateway; what was restored before the damage is taken back and the
    // command changed nothing (null).
    UT_Command* Execute() override;

private:
    void restoreFrom(CPersistentStore& store, const DC_DrawingSelection& selection, AS_DopeSheetNotifProxy* proxy);
    // Emptying a cell takes the element's rotation key at its frame with it:
    // the rotation functions of the cells' elements as they were, put back
    // with the drawings.
    struct KeptRotation {
        AS_DopeSheetId scene;
        DopeSheetLevelId level;
        std::shared_ptr<CFunctionBase> function;
    };
    void keepRotations(CDopeSheetObj* scene, const std::vector<DC_DrawingSelection::CellInfo>& cells);
    void restoreRotations() const;
    std::vector<KeptRotation> m_rotations;
};
