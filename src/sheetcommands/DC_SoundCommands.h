#pragma once
// Undoable changes of the sound cells of a sound element: placing a sound,
// removing it, shifting the sounds of a frame range, and the lip-sync of a
// cell (mode, per-frame mouth and name, a fresh analysis).
//
// Every command works on the sound element under its iterator and the sound
// cell covering the iterator's frame; without a sound element (or, for the
// cell commands, without a cell at the frame) it changed nothing.
// Placement and removal carry the sound itself (its name and bytes), its
// placement with trim and volume envelope, and the cell's lip-sync, so a
// removed sound comes back exactly. A lip-sync analysis runs at most once:
// undo takes back the data it added and redo puts the same data back.

#include "sheetcommands/DC_Command.h"

#include "core/strings/UT_String.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/sound/SE_SoundBufferDesc.h"

#include <optional>
#include <vector>

class AS_DopeSheetSoundCell;
class AS_SoundLevel;
class PL_FileSpec;
class SE_SoundConverterProgressIntrf;
class SE_SoundData;

// The lip-sync a sound cell carries, as it is held (mouth bytes, names,
// valid flag, mode), so that writing it back gives the same stored cell.
struct DC_LipSyncData {
    std::vector<char> mouths;
    std::vector<UT_String> names;
    bool valid = false;
    bool mode = false;

    static DC_LipSyncData Take(const AS_DopeSheetSoundCell& cell);
    // Replaces the cell's mouths and names; the mode only when withMode.
    void Put(AS_DopeSheetSoundCell& cell, bool withMode) const;
};

// The sound element under the iterator, or null.
AS_SoundLevel* DC_SoundLevelAt(const AS_CellIterator& iterator);

// Imports a sound file at the iterator's frame; the removal that undoes it,
// or null when there is no sound element or the import fails.
UT_Command* DC_ImportSoundFile(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                               const PL_FileSpec& file, const AS_DopeSheetId& scene);

class DC_SoundCommandBase : public DC_Command {
public:
    DC_SoundCommandBase(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                        const AS_DopeSheetId& scene);
    void RestoreContext() override;

protected:
    // Timing (25) or lip-sync (13) notification, when the command notifies.
    void NotifyTiming() const;
    void NotifyLipSync(AS_SoundLevel* level) const;
    // Marks the command refused and returns null.
    UT_Command* Nothing();

    AS_CellIterator m_iterator;
};

class DC_ImportSoundCommand : public DC_SoundCommandBase {
public:
    // Copies the sound's name and bytes; a description places the sound
    // exactly (trim, envelope), without one it starts at frame.
    DC_ImportSoundCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator, int frame,
                          SE_SoundData* sound, const SE_SoundBufferDesc* description, const AS_DopeSheetId& scene);
    UT_Command* Execute() override;
    // The copied sound bytes count: the history's byte limit bounds what
    // undone imports keep.
    size_t GetSize() const override { return sizeof(*this) + m_bytes.size(); }
    // The lip-sync the placed cell gets (the removed cell's).
    void SetLipSync(const DC_LipSyncData& data) { m_lipSync = data; }

private:
    int m_frame;
    UT_String m_name;
    std::vector<unsigned char> m_bytes;
    std::optional<SE_SoundBufferDesc> m_description;
    std::optional<DC_LipSyncData> m_lipSync;
};

class DC_RemoveSoundCommand : public DC_SoundCommandBase {
public:
    DC_RemoveSoundCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator, int frame,
                          const AS_DopeSheetId& scene);
    UT_Command* Execute() override;
    size_t GetSize() const override { return 4; }
    int GetFrame() const { return m_frame; }

private:
    int m_frame;
};

class DC_ShiftSoundCommand : public DC_SoundCommandBase {
public:
    // Moves the sounds starting in [first, last] by shift frames.
    DC_ShiftSoundCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator, long shift,
                         long first, long last, const AS_DopeSheetId& scene);
    UT_Command* Execute() override;
    size_t GetSize() const override { return 4; }
    long GetShift() const { return m_shift; }
    long GetFirst() const { return m_first; }
    long GetLast() const { return m_last; }

private:
    long m_shift;
    long m_first;
    long m_last;
};

class DC_ShowHideLipSyncCommand : public DC_SoundCommandBase {
public:
    // A progress interface shows the lip-sync (analysing the sound when the
    // cell has none yet); null hides it. The data stays on the cell.
    DC_ShowHideLipSyncCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                              SE_SoundConverterProgressIntrf* progress, const AS_DopeSheetId& scene);
    UT_Command* Execute() override;
    size_t GetSize() const override { return sizeof(*this); }

private:
    // The inverses: show or hide without analysis.
    DC_ShowHideLipSyncCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator, bool show,
                              const AS_DopeSheetId& scene);

    SE_SoundConverterProgressIntrf* m_progress;
    bool m_show;
};

class DC_SetLipSyncNameCommand : public DC_SoundCommandBase {
public:
    DC_SetLipSyncNameCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                             const UT_String& oldName, const UT_String& newName, const AS_DopeSheetId& scene);
    UT_Command* Execute() override;
    size_t GetSize() const override { return m_oldName.length() + m_newName.length() + 6; }

private:
    UT_String m_oldName;
    UT_String m_newName;
};

class DC_SetLipSyncUserInfoCommand : public DC_SoundCommandBase {
public:
    // Reads the frame's mouth and the cell's valid flag now (the new ones
    // when no sound cell is there).
    DC_SetLipSyncUserInfoCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator, int mouth,
                                 bool validate, const AS_DopeSheetId& scene);
    UT_Command* Execute() override;
    size_t GetSize() const override { return 4; }

private:
    int m_mouth;
    bool m_validate;
    int m_oldMouth;
    bool m_oldValid;
    // The mouths as held before, to give them back byte for byte.
    std::optional<DC_LipSyncData> m_before;
};

class DC_RecomputeLipSyncCommand : public DC_SoundCommandBase {
public:
    // Recomputes the cell's lip-sync from its sound; the snapshot of the
    // cell's lip-sync is taken now.
    DC_RecomputeLipSyncCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                               const AS_DopeSheetId& scene, SE_SoundConverterProgressIntrf* progress);
    // Restore mode: writes data back to the cell at the iterator's frame.
    DC_RecomputeLipSyncCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                               const AS_DopeSheetId& scene, const DC_LipSyncData& data);
    UT_Command* Execute() override;
    size_t GetSize() const override { return m_data.mouths.size() + m_data.names.size() + 4; }

private:
    SE_SoundConverterProgressIntrf* m_progress = nullptr;
    bool m_recompute;
    DC_LipSyncData m_data;
};
