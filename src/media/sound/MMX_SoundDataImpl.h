#pragma once
// The bytes of one project sound: the whole sound file in one growable
// block, reached through a handle (a pointer to the block's pointer) that
// stays put while the block moves. The block never moves while locked: a
// decoder may hold the bytes' address for as long as it keeps the lock, and
// AddData that would have to move a locked block drops its bytes instead.
//
// MMX_SoundDataFactory is the document's maker of these objects
// (SE_SoundDataAbstrFactory::m_impl), installed when the media library loads.

#include "document/sound/SE_SoundData.h"

#include <vector>

class MMX_SoundDataImpl : public SE_SoundDataImplIntrf {
public:
    MMX_SoundDataImpl() = default;

    // The whole file: false (and failed) for an empty one; true with no
    // bytes and failed when it cannot be opened or reads short.
    bool ReadFile(const PL_FileSpec& file) override;
    // False when the media framework cannot be entered.
    bool ImportFile_priv(const PL_FileSpec& file) override;
    bool ImportFile_priv(const char* bytes, unsigned long size) override;
    // File-backed sounds are read later, on first use.
    bool OpenFile_priv(const UT_String& name, const PL_FileSpec& folder) override;
    unsigned long GetDataSize() override;
    // Appends when bytes are held (and clears failed); nothing otherwise.
    void AddData(const char* bytes, unsigned long size) override;
    void LockData(char** handle) override;
    void UnlockData(char** handle) override;
    void LockData() override;
    void UnlockData() override;
    char** GetHandle() override;
    bool IsReadFailed() const override { return m_failed; }

    int LockCount() const { return m_locks; }

private:
    void setBytes(const char* bytes, unsigned long size);
    void drop();

    std::vector<char> m_block;
    bool m_held = false;
    char* m_pointer = nullptr;
    int m_locks = 0;
    bool m_failed = false;
};

class MMX_SoundDataFactory : public SE_SoundDataAbstrFactory {
public:
    SE_SoundDataImplIntrf* CreateSoundData() override { return new MMX_SoundDataImpl; }
    // Nothing of other is copied: the copy starts empty.
    SE_SoundDataImplIntrf* CreateSoundData(SE_SoundDataImplIntrf* other)
    {
        (void)other;
        return new MMX_SoundDataImpl;
    }
    static MMX_SoundDataFactory& Instance();
};
