#pragma once
// A file whose existence marks a resource as taken by one process. It is
// created exclusively, so of several processes trying at once exactly one
// wins, and it holds the owner's process id and host so that a lock left by
// a crash can be recognised.

#include "core/platform/PL_FileSpecs.h"

#include <string>

#include <sys/types.h>

class PL_LockFile {
public:
    struct Owner {
        long pid = 0;
        std::string host;
    };

    PL_LockFile() = default;
    ~PL_LockFile();
    PL_LockFile(const PL_LockFile&) = delete;
    PL_LockFile& operator=(const PL_LockFile&) = delete;

    // True when this object holds the lock file at path. A path that exists
    // already is refused and left untouched. A lock held on another path is
    // released first.
    bool Lock(const PL_FileSpec& path);
    // Closes and deletes the lock file while it is still ours; the deletion's
    // result, or 0 when nothing is held.
    int Unlock();
    bool IsLocked() const { return m_fd >= 0; }
    const PL_FileSpec& GetFileSpec() const { return m_spec; }

    // The owner written into a lock file; false when it cannot be read.
    static bool ReadOwner(const PL_FileSpec& path, Owner& owner);
    // True when the lock file was made on this host by a process that no
    // longer runs. The file is not touched: the caller decides.
    static bool IsStale(const PL_FileSpec& path);
    static std::string HostName();

private:
    bool stillOurs() const;

    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    PL_FileSpec m_spec;
};
