#pragma once
// Unpacking of zipped documents into per-archive cache folders, reused while
// the archive is unchanged, and the unzip tool behind it.

#include "core/strings/UT_String.h"

#include <QObject>

#include <cstdint>
#include <map>

class UT_ZipUnzipUtils {
public:
    // Archives listing more entries, or more bytes once unpacked, are refused
    // before anything is extracted (a small archive must not fill the disk).
    static constexpr uint64_t kMaxEntries = 100000;
    static constexpr uint64_t kMaxUnpackedBytes = uint64_t(8) << 30;

    // Unpacks archive into folder with the system unzip tool (run without a
    // shell; the archive's name is never read as a command or an option).
    // False when the folder is not an existing folder, or when the archive is
    // refused: an entry with an absolute path, a ".." component or a symbolic
    // link, or more than kMaxEntries entries or kMaxUnpackedBytes bytes as
    // listed (nothing is written then). A tool that fails (a missing or damaged
    // archive) throws std::runtime_error "Cannot open file!".
    static bool UnZip(const UT_String& archive, const UT_String& folder);
};

class UT_UnzipMgr : public QObject {
    Q_OBJECT
public:
    struct CacheEntry {
        uint32_t modificationTime = 0;  // the archive's, when unpacked (UTC seconds)
        uint32_t lastUseTime = 0;       // UTC seconds
        UT_String folder;
    };
    using EntryMap = std::map<UT_String, CacheEntry>;

    // The process's manager, created on first use (which clears the cache).
    static UT_UnzipMgr* GetInstance();
    static bool Exists() { return s_instance != nullptr; }

    // The folder holding the unpacked archive, ending with "/"; unpacks anew
    // when the archive changed or refresh is set. Empty on failure (a missing
    // or refused archive, a folder that cannot be made); a failing unzip tool
    // throws std::runtime_error.
    UT_String GetUnzipDir(const UT_String& archive, bool refresh);
    // Deletes the archive's cache folder and forgets it.
    void ClearCacheEntry(const UT_String& archive);
    // Deletes this manager's folders when another copy of the program is
    // alive, otherwise the whole unzip cache; then forgets every entry.
    void ClearCache();

    const EntryMap& Entries() const { return m_entries; }

    // The unzip cache root under the product's temporary folder (ending with
    // "/"), empty when that folder is not usable.
    static UT_String GetCacheRoot();
    // A new folder path under the cache root (not created).
    static UT_String GetNextCacheFolder();
    // Seconds since the epoch (UTC) of the last modification of a readable
    // regular file, else 0.
    static uint32_t GetLastModificationUTCTime(const UT_String& path);

public slots:
    // Clears the cache, then deletes the manager.
    void OnAppClosing();

private:
    UT_UnzipMgr();
    ~UT_UnzipMgr() override = default;

    static UT_UnzipMgr* s_instance;
    EntryMap m_entries;
};
