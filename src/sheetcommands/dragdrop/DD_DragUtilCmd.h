#pragma once
// DD_DragUtilCmd: every drop and paste into a scene goes through here. It
// writes a payload (DD_DragObject) with its drop mode into a store and reads
// it back (the clipboard body, the cell snapshots of the add-cells and
// replace-cells commands), snapshots a cell selection into a memory file and
// drops it back, and dispatches a payload dropped at a column and frame to
// the file drop handler or the cells-and-levels adapter, which build the
// undoable command.
//
// Payload stream: the drop mode record; int32 data version; from store
// version 58 (after the rule below) a bool bitmap flag and, when set, the
// tagged bitmap list; the tagged descriptor; the tagged data object. A data
// version other than 0 becomes the store's version for what follows it; the
// store's own version is restored afterwards.
//
// Damage: the stream readers raise DB_Exception. LoadSelection and the
// Safe... entry points are where a drop, paste or undo starts: they catch
// it, tell the user through the message gateway and leave the scene as it
// was.

#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/AS_CompositionOrder.h"

#include <cstdint>
#include <memory>
#include <string>

class AS_CellIterator;
class AS_SPCompositionOrder;
class CAnimationSetObj;
class CDopeSheetObj;
class CPersistentStore;
class DB_MemFile;
class DD_DragBmpList;
class DD_DragExternalFileDescriptor;
class DD_DragFile;
class DD_DragFileDescriptor;
class DD_DragLevelDescriptorList;
class DD_DragLevelList;
class DD_DragObjectDataList;
class UT_Command;
class UT_ImportOptionDlg;
class UT_Progress;

// The parts of a file payload the dispatcher hands to the file drop
// handler: outside files (descriptor, with an empty data list) or one
// library item (file, its descriptor, the bitmap list). The payload keeps
// ownership of every part.
struct DD_FileDropParts {
    DD_DragExternalFileDescriptor* m_outsideFiles = nullptr;
    DD_DragFile* m_file = nullptr;
    DD_DragFileDescriptor* m_fileDescriptor = nullptr;
    DD_DragBmpList* m_bitmaps = nullptr;
    UT_ImportOptionDlg* m_importOptions = nullptr;
    UT_Progress* m_progress = nullptr;
};

// The file drop adapter as the dispatcher reaches it: installed by the
// library that implements it when it loads; without one, file payloads are
// not dropped.
class DD_FileDropHandler {
public:
    virtual ~DD_FileDropHandler();
    // The mode to drop with, or a mode without copy, move and link (no drop).
    virtual DD_DropMode CanDrop(const DD_DropMode& mode, const std::string& payloadInfo,
                                const std::string& targetInfo, const AS_COVisIdx& column) = 0;
    // Drops the files; the command (the caller owns it) or null.
    virtual UT_Command* DropToDopsheetObject(const DD_FileDropParts& parts, CDopeSheetObj& scene,
                                             AS_SPCompositionOrder& order, const DD_DropMode& mode,
                                             bool newElements, const AS_COVisIdx& column, int frame, bool after,
                                             CAnimationSetObj* project, bool undo) = 0;

    // The installed handler (not owned), or null; Install returns the previous one.
    static DD_FileDropHandler* GetInstance();
    static DD_FileDropHandler* Install(DD_FileDropHandler* handler);
};

class DD_DragUtilCmd {
public:
    // ---- the payload stream ----
    // Always true.
    static bool StoreDragObjectToStore(CPersistentStore& store, const DD_DragObject& object, const DD_DropMode& mode);
    // A new payload (the caller owns it). keepOptions: the caller's options
    // stay, except a stored drawing option of 2; otherwise the stored options
    // and drawing option replace the caller's. Raises DB_Exception on damage.
    static DD_DragObject* GetDragObjectFromStore(CPersistentStore& store, DD_DropMode& mode, bool keepOptions);

    // ---- cell snapshots ----
    // A memory file (the caller owns it) holding the cells of the columns
    // from first to last frame as a payload, drawing option 2.
    static DB_MemFile* StoreSelection(const CDopeSheetObj& scene, const AS_SPCompositionOrder& order,
                                      const AS_COVisIdxCol& columns, int firstFrame, int lastFrame,
                                      const DD_DragMode& dragMode, const DD_DropMode& mode);
    static DB_MemFile* StoreSelection(const AS_CellIterator& iterator, const DD_DragMode& dragMode,
                                      const DD_DropMode& mode);
    // Reads a payload from the store and drops it at the iterator (by
    // iterator: into its selected columns; else at its left column and top
    // frame). The command (the caller owns it) or null. Raises DB_Exception
    // on damage; SafeLoadSelection is the form for where a drop starts.
    // undo builds the inverse; notify off keeps a drop by iterator silent
    // (no observer, not the global cell iterator), its inverse too.
    static UT_Command* LoadSelection(bool byIterator, CAnimationSetObj* project, AS_CellIterator& iterator,
                                     CPersistentStore& store, const DD_DropMode& mode, bool sequence, bool undo,
                                     bool keepOptions, unsigned int& levels, unsigned int& frames,
                                     bool notify = true);
    // LoadSelection where a drop, paste or undo starts: damage gives null
    // with failed set, a message through the gateway, and the scene as it
    // was (whatever the drop had written is taken back).
    static UT_Command* SafeLoadSelection(bool byIterator, CAnimationSetObj* project, AS_CellIterator& iterator,
                                         CPersistentStore& store, const DD_DropMode& mode, bool sequence, bool undo,
                                         bool keepOptions, unsigned int& levels, unsigned int& frames,
                                         bool& failed, bool notify = true);

    // ---- dispatch ----
    // Column form: files first, then cells and levels. newElements drops as
    // new elements (skipping the acceptance tests) and refreshes the scene's
    // camera size; after places them after the column.
    static UT_Command* DropObjectToDopeSheet(DD_DragObject& object, UT_Progress* progress,
                                             UT_ImportOptionDlg* importOptions, const DD_DropMode& mode,
                                             CAnimationSetObj* project, CDopeSheetObj& scene,
                                             AS_SPCompositionOrder& order, const AS_COVisIdx& column, int frame,
                                             bool newElements, bool after, bool sequence, bool undo,
                                             unsigned int& levels, unsigned int& frames);
    // Columns form: cells and levels only, into the given existing columns.
    static UT_Command* DropObjectToDopeSheet(DD_DragObject& object, const DD_DropMode& mode,
                                             CAnimationSetObj* project, CDopeSheetObj& scene,
                                             AS_SPCompositionOrder& order, const AS_COVisIdxCol& columns, int frame,
                                             bool newElements, bool after, bool sequence, bool undo,
                                             unsigned int& levels, unsigned int& frames);
    // Iterator form: cells and levels only, into the iterator's selected
    // columns at its top frame.
    static UT_Command* DropObjectToDopeSheet(DD_DragObject& object, const DD_DropMode& mode,
                                             CAnimationSetObj* project, AS_CellIterator& iterator, bool sequence,
                                             bool undo, unsigned int& levels, unsigned int& frames,
                                             bool notify = true);

    // Whether the payload's first cell holds a stored object of that type id.
    static bool ContainsObjectWithTypeID(uint16_t typeId, const DD_DragLevelList* levels,
                                         const DD_DragLevelDescriptorList* descriptors);
};
