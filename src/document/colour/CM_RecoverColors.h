#pragma once
// Colour recovery: drawings name colours by id and carry a copy of each
// colour they use. When a drawing or a pasted selection names colours the
// palettes no longer hold, recovery puts them back (into their palette, or a
// palette of that name made for them); with automatic colour update on it
// also gives present colours their recorded values. One undo step,
// "Colour Recovery", when the list is the project's own.

#include "core/commands/UT_StreamCommand.h"
#include "core/store/CPersistentStore.h"
#include "document/colour/CM_ColorRecoveryInfo.h"
#include "document/colour/CUI_PaletteCommands.h"

#include <vector>

class CM_Palette;
class CM_PaletteList;

class CM_PaletteListCmd {
public:
    // Recovers the map's colours into the list and records the step. Every
    // record's colour is consumed (kept by a palette or deleted): the
    // records' colour pointers are null afterwards. Nothing for a null list.
    static void RecoverPalette(CM_PaletteList* palettes, CM_ColorRecoveryMap& records, const AS_DopeSheetId& scene);
};

// The undo of the re-created colours. Taking out (direction true) removes
// the recorded colours and deletes the palettes that leaves empty; putting
// back re-inserts those palettes (same ids and names) and the colours. The
// command keeps only its own stored record between executions.
class CM_RecoverColors : public UT_StreamCommand, public CM_BaseCommand, public CPersistentObjBase {
public:
    // For the class registry: no list, scene -1, nothing stored.
    CM_RecoverColors();
    // Stores the records and palettes at once; the caller keeps both vectors
    // (palettes may be null).
    CM_RecoverColors(std::vector<CM_ColorRecoveryInfo>* records, std::vector<CM_Palette*>* palettes,
                     bool takeOut, CM_PaletteList* list, const AS_DopeSheetId& scene);
    ~CM_RecoverColors() override;

    UT_Command* Execute() override;
    void RestoreContext() override;

    // Record count, records, palette count, palettes (tagged). A damaged
    // count, or an entry of another class, raises DB_Exception.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    bool TakesOut() const { return m_takeOut; }
    // Only while building or executing (and after Load, until released).
    const std::vector<CM_ColorRecoveryInfo>* GetRecords() const { return m_records; }
    const std::vector<CM_Palette*>* GetStoredPalettes() const { return m_storedPalettes; }
    // Deletes what Load made: the records' colours and the palettes.
    void ReleaseLoaded();

private:
    bool m_takeOut = true;
    std::vector<CM_ColorRecoveryInfo>* m_records = nullptr;
    std::vector<CM_Palette*>* m_storedPalettes = nullptr;
};
