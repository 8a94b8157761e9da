#pragma once
// UT_StreamCommand: the base of commands that keep a binary snapshot of
// objects, taken with the object store into an owned memory file. Every store
// made on the buffer is a single-stream store with the command's colour
// context (palette list and scene). The buffer is rewound after every use,
// so one snapshot can be read any number of times across undo and redo.

#include "core/base/AS_DopeSheetId.h"
#include "core/commands/UT_Command.h"

class CM_PaletteList;
class CPersistentObjBase;
class DB_MemFile;

class UT_StreamCommand : public UT_Command {
public:
    UT_StreamCommand(AS_DopeSheetId sceneId, CM_PaletteList* palettes);
    ~UT_StreamCommand() override;

    // Writes the object as a tagged object into the buffer. Store failures
    // (DB_Exception) pass to the caller.
    void StreamIn(CPersistentObjBase* object);
    // Reads the snapshot back into the object (its class must be the stored
    // one); false when the read failed for any reason.
    bool StreamOut(CPersistentObjBase* object);
    // A new object of the stored class, owned by the caller; store failures
    // pass to the caller.
    CPersistentObjBase* StreamOut();

    // The buffer's length plus 24.
    size_t GetSize() const override;

    DB_MemFile* GetBuffer() const { return m_buffer; }
    CM_PaletteList* GetPalettes() const { return m_palettes; }
    AS_DopeSheetId GetDopeSheetId() const { return m_sceneId; }

private:
    DB_MemFile* m_buffer;
    CM_PaletteList* m_palettes;
    AS_DopeSheetId m_sceneId;
};
