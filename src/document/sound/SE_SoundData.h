#pragma once
// SE_SoundData: one sound file of a project: its bytes (held by an
// implementation object the media framework supplies), its file name in the
// project's "Sound" folder, its format once known, a scratch file and its
// waveform overview (1500 (first, second) amplitude pairs per second).
//
// The reference count is atomic: the playback thread may copy and drop
// UT_SharedPtr<SE_SoundData> while the GUI thread edits the document. The
// rest of the object belongs to the GUI thread.
//
// Overview file (".wff" beside the sound file): "BINW" then pairs of signed
// bytes to the end of the file, or "TXTW" then pairs of decimal integers
// (each keeps its low byte) up to the first text that is not a number.
//
// Saving never overwrites: new files are written as "<name>.new" temporaries
// with checked writes and renamed when the project's save commits.

#include "core/platform/PL_FileSpecs.h"
#include "core/base/UT_SharedPtr.h"
#include "core/strings/UT_String.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

using SE_WaveForm = std::vector<std::pair<char, char>>;

// The bytes of one sound, as the media framework keeps them: a relocatable
// block (a handle, null while no bytes are held) and a read-failed flag.
class SE_SoundDataImplIntrf {
public:
    virtual ~SE_SoundDataImplIntrf();
    // An empty or missing file sets read-failed.
    virtual bool ReadFile(const PL_FileSpec& file) = 0;
    virtual bool ImportFile_priv(const PL_FileSpec& file) = 0;
    virtual bool ImportFile_priv(const char* bytes, unsigned long size) = 0;
    virtual bool OpenFile_priv(const UT_String& name, const PL_FileSpec& folder) = 0;
    virtual unsigned long GetDataSize() = 0;
    virtual void AddData(const char* bytes, unsigned long size) = 0;
    virtual void LockData(char** handle) = 0;
    virtual void UnlockData(char** handle) = 0;
    virtual void LockData() = 0;
    virtual void UnlockData() = 0;
    // The block, null while no bytes are held.
    virtual char** GetHandle() = 0;
    virtual bool IsReadFailed() const = 0;
};

// The registered maker of implementation objects (the media framework's).
class SE_SoundDataAbstrFactory {
public:
    virtual ~SE_SoundDataAbstrFactory();
    virtual SE_SoundDataImplIntrf* CreateSoundData() = 0;
    // Set by the media framework (tests install a double); may be null until then.
    static SE_SoundDataAbstrFactory* m_impl;
};

class SE_SoundData {
public:
    // Sample rate, bits per sample and channels (two 16-bit values), the
    // duration in seconds, the length in frames of the source format (the
    // decoders trust it instead of decoding a compressed sound to count).
    struct SoundFormat {
        uint32_t m_sampleRate = 0;
        uint16_t m_bitsPerSample = 0;
        uint16_t m_channels = 0;
        float m_duration = 0.0f;
        uint32_t m_sourceFrames = 0;
    };

    SE_SoundData();
    SE_SoundData(const SE_SoundData&) = delete;
    SE_SoundData& operator=(const SE_SoundData&) = delete;
    // Deletes the scratch file.
    virtual ~SE_SoundData();

    int GetType() const { return 0; }
    int32_t GetRefCount() const { return m_refCount.load(); }

    bool GetSoundFormat(SoundFormat& format) const;
    void SetSoundFormat(const SoundFormat& format);
    bool IsFormatKnown() const { return m_formatKnown; }

    const UT_String& GetName() const { return m_name; }
    bool IsInFolder() const { return m_inFolder; }
    const PL_FileSpec& GetFolder() const { return m_folder; }
    // False when not in a folder; otherwise folder/name.
    bool GetFileSpec(PL_FileSpec& file) const;
    // The text after the name's last "." (empty without one).
    UT_String GetExtension() const;
    // The name up to its last "." (the whole name without one) and ".wff".
    UT_String GetWffFileName() const;

    // Reads the file on first use (in a folder, not failed before). Returns
    // the handle and its size; null and 0 while no bytes are held.
    char** GetSoundDataHandle(unsigned long& size);
    // The bytes (the block stays locked); null without bytes.
    char* GetSoundDataPtr(unsigned long& size);
    void LockData();
    void UnlockData();
    void AddData(const char* bytes, unsigned long size);
    // The sound's bytes have exactly this length and content.
    bool IsSameSound(const char* bytes, unsigned long size);

    void SetScratchFile(const PL_FileSpec& file);
    const PL_FileSpec& GetScratchFile() const { return m_scratch; }

    bool ImportFile_priv(const PL_FileSpec& file, const UT_String& name);
    bool ImportFile_priv(const char* bytes, unsigned long size, const UT_String& name);
    bool OpenFile_priv(const UT_String& name, const PL_FileSpec& folder);

    // Takes the overview (null drops it).
    void SetWFFData(SE_WaveForm* overview);
    SE_WaveForm* GetWFFData() const { return m_overview.get(); }
    // Reads the overview file when no overview is held; returns the overview.
    SE_WaveForm* LoadWFFData();
    // A new overview from the file (null for another signature).
    static SE_WaveForm* ReadWaveForm(FILE* file);
    // The binary form; false when a write fails.
    bool WriteWaveForm(FILE* file) const;

    // Writes the sound and its overview into folder when they are not there
    // yet. False (and the live save marked failed) when a write fails or a
    // different file already holds the sound's name.
    bool DoSave(const PL_FileSpec& folder);
    // Queues the deletion of the sound's file and overview; true without
    // change when not in a folder, false when the file is not there.
    bool RemoveFile(const PL_FileSpec& folder);

    // A name the sound folder accepts: one plain file name (no "/", "\",
    // NUL; not empty, "." or ".."), so folder/name stays inside the folder.
    static bool IsPlainFileName(const UT_String& name);
    // folder/name when the name is plain and the path (links resolved when
    // it exists) lies directly inside folder; false otherwise.
    static bool ResolveInFolder(const PL_FileSpec& folder, const UT_String& name, PL_FileSpec& file);

    // The intrusive count UT_SharedPtr raises and lowers (atomically).
    std::atomic<int32_t> m_refCount{0};

private:
    std::unique_ptr<SE_WaveForm> m_overview;
    PL_FileSpec m_scratch;
    bool m_formatKnown = false;
    SoundFormat m_format;
    UT_String m_name;
    bool m_inFolder = false;
    PL_FileSpec m_folder;
    std::unique_ptr<SE_SoundDataImplIntrf> m_impl;
};

using SE_SoundDataPtr = UT_SharedPtr<SE_SoundData>;
