#pragma once
// AS_DopeSheetSoundCell: one placement of one sound on a sound element's
// frames. The placement (description) lives in the cell's sound buffer; the
// cell adds the lip-sync mouths of its frames. Copies share the buffer
// pointer; Clone gives the other cell a buffer of its own. The element that
// holds a cell owns its buffer.
//
// A cell whose sound cannot be opened has no buffer. It keeps the name,
// description and sound it was read with, occupies its frames, shows as a
// missing sound and writes all of it back unchanged, so a sound file that is
// briefly absent when a project is opened is not lost by the next save.
//
// Record (a sound element stores uint32 count + cells):
//   sound name string; description (versions 30/31: the old form);
//   single-stream stores only: uint32 size + the sound file's bytes;
//   int32 flag count (2); bool lip-sync valid (count >= 1); bool lip-sync
//   mode (count >= 2; further flags one byte each, dropped); mouths: uint32
//   count + one byte each; mouth names: uint32 count + strings.

#include "core/base/UT_SharedPtr.h"
#include "core/strings/UT_String.h"
#include "document/sound/SE_SoundBufferDesc.h"
#include "document/sound/SE_SoundData.h"

#include <vector>

class CPersistentStore;
class SE_SoundBufferIntrf;

class AS_DopeSheetSoundCell {
public:
    AS_DopeSheetSoundCell() = default;
    explicit AS_DopeSheetSoundCell(SE_SoundBufferIntrf* buffer) : m_buffer(buffer) {}
    AS_DopeSheetSoundCell(const AS_DopeSheetSoundCell&) = default;
    AS_DopeSheetSoundCell& operator=(const AS_DopeSheetSoundCell&) = default;

    // Copies every field into other and gives it its own copy of the buffer.
    void Clone(AS_DopeSheetSoundCell& other) const;

    SE_SoundBufferIntrf* GetSoundBuffer() const { return m_buffer; }
    void SetSoundBuffer(SE_SoundBufferIntrf* buffer) { m_buffer = buffer; }
    // None without buffer.
    UT_SharedPtr<SE_SoundData> GetSoundData() const;
    // The buffer's sound name, or the name a missing sound was stored under.
    UT_String GetSoundName() const;

    // No buffer, but a sound was named: its file could not be opened.
    bool IsMissingSound() const { return !m_buffer && !m_missingName.empty(); }
    // Keeps what a cell of a missing sound was read with.
    void SetMissingSound(const UT_String& name, const SE_SoundBufferDesc& desc, const UT_SharedPtr<SE_SoundData>& sound);

    bool InLipSyncMode() const { return m_lipSyncMode; }
    void SetLipSyncMode(bool on) { m_lipSyncMode = on; }
    bool LipSyncInfoExist() const { return !m_mouths.empty(); }

    // False for a cell without placement; true for a null argument;
    // otherwise copies the description.
    bool GetProperties(SE_SoundBufferDesc* desc) const;
    uint32_t GetStartFrame() const;
    uint32_t GetStopFrame() const;
    // Gives the buffer (or a missing sound's kept description) the new
    // description; a changed in time invalidates the lip-sync and shifts the
    // mouths so that each stays with its moment of the sound.
    bool SetProperties(const SE_SoundBufferDesc* desc);
    // Loop count 0 or 1.
    bool IsEditable() const;
    void TrimFrameAtEnd(long n);
    void TrimFrameAtStart(long n);

    void SetLipSyncInfo(long frame, int mouth, bool invalidate);
    void SetLipSyncInfo(long frame, const UT_String& name);
    bool GetLipSyncInfo(long frame, int& mouth, UT_String& name) const;
    void ClearLipSync(bool valid);
    void ValidateLipSync();
    bool LipSyncIsValid() const;
    bool GetLipSyncValidFlag() const { return m_lipSyncValid; }
    void SetLipSyncValidFlag(bool valid) { m_lipSyncValid = valid; }
    const std::vector<char>& GetMouths() const { return m_mouths; }
    const std::vector<UT_String>& GetMouthNames() const { return m_mouthNames; }

    // The exposure-sheet text of one frame of the cell.
    UT_String GetExposureSymbole(unsigned long frame, int frameRate) const;
    // Memory estimate for the undo stack.
    long GetSize() const;

    bool operator<(const AS_DopeSheetSoundCell& other) const { return GetStartFrame() < other.GetStartFrame(); }

    friend CPersistentStore& operator<<(CPersistentStore& store, const AS_DopeSheetSoundCell& cell);
    friend CPersistentStore& operator>>(CPersistentStore& store, AS_DopeSheetSoundCell& cell);

private:
    static void readLipSync(CPersistentStore& store, AS_DopeSheetSoundCell& cell);
    const SE_SoundBufferDesc* placement() const;
    void place(const SE_SoundBufferDesc& desc);

    SE_SoundBufferIntrf* m_buffer = nullptr;
    std::vector<char> m_mouths;
    std::vector<UT_String> m_mouthNames;
    bool m_lipSyncValid = false;
    bool m_lipSyncMode = false;
    // A missing sound: its stored name and description, and the sound data
    // the project made for it (kept so its file is never deleted as unused).
    UT_String m_missingName;
    SE_SoundBufferDesc m_missingDesc;
    UT_SharedPtr<SE_SoundData> m_missingSound;
};

// The fewest bytes a stored cell takes (name, description, flags, mouths).
constexpr unsigned int kSoundCellMinStoredSize = 4 + 28 + 4 + 8;
