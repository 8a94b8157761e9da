#pragma once
// The exposure-sheet clipboard: cells, elements and library items as one
// clipboard item "VorlZask Technologies Dope Object (Animation)": the byte 1,
// then the payload stream (DD_DragUtilCmd). Copy and Cut on cells are the
// two commands below.
//
// The item may come from any program: it is read only through the object
// store, a descriptor or data object of a class that is not a payload class
// counts as damage, and a damaged or foreign item pasted shows a message,
// changes nothing, records nothing and keeps the history (a mark the paste
// opened is cancelled; a caller's open mark is left open).

#include "core/base/AS_DopeSheetId.h"
#include "core/strings/UT_String.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/AS_CompositionOrder.h"
#include "sheetcommands/DC_Command.h"

class AS_SPCompositionOrder;
class CAnimationSetObj;
class CDopeSheetObj;
class DB_MemFile;
class DD_DragObject;

class DC_ClipBoardInfo {
public:
    static UT_String GetFormat();

    static bool IsClipboardDataAvailable();
    // Puts the rest of the memory file on the clipboard.
    static bool SetClipboardData(DB_MemFile& file);
    // Appends the item's payload bytes; false when there is no item.
    static bool GetClipboardData(DB_MemFile& file);
    static bool SetDragObjectToClipboard(const DD_DragObject& object, const DD_DropMode& mode);
    // A new payload (the caller owns it) or null: no item, or damage (with a
    // message).
    static DD_DragObject* GetDragObjectFromClipboard(DD_DropMode& mode, bool keepOptions);

    // Pastes at the iterator's left column and top frame and records "Paste";
    // "Paste not allowed here." when the target refuses.
    static bool PasteFromClipboard(CAnimationSetObj* project, AS_CellIterator& iterator, const DD_DropMode& mode,
                                   bool keepOptions, unsigned& frames, unsigned& levels);
    // Pastes cells and levels into the given columns of a scene.
    static bool PasteFromClipboard(CAnimationSetObj* project, CDopeSheetObj* scene, AS_SPCompositionOrder* order,
                                   const AS_COVisIdxCol& columns, int frame, const DD_DropMode& mode,
                                   bool keepOptions);

    // Reads a payload from memory-file bytes: null with the reason for damage
    // or a foreign class. Never throws.
    static DD_DragObject* ReadPayload(DB_MemFile& file, DD_DropMode& mode, bool keepOptions, UT_String& error) noexcept;
};

// Copies the iterator's selection to the clipboard; changes nothing in the
// project, so it leaves the history alone and returns no inverse.
class DC_CopyCommand : public DC_Command {
public:
    DC_CopyCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator, const DD_DropMode& mode,
                   const AS_DopeSheetId& scene);
    UT_Command* Execute() override;
    void RestoreContext() override;

    // Whether the last Execute put the cells on the clipboard.
    bool IsCopied() const { return m_copied; }

protected:
    bool copy();

    AS_CellIterator m_iterator;
    DD_DropMode m_mode;
    bool m_copied = false;
};

// Copies, then removes the cells as the read mode says (0 also removes the
// drawing shown at the current cell); the inverse puts them back.
class DC_CutCommand : public DC_CopyCommand {
public:
    using DC_CopyCommand::DC_CopyCommand;
    UT_Command* Execute() override;
    size_t GetSize() const override { return sizeof(*this); }
};
