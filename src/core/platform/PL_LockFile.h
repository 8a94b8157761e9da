#pragma once
// A file whose existence marks a resource as taken by one process. It holds
// the owner's process id and host, and it appears at its path only with
// that line written: it is made under no name (or a temporary one) and then
// linked to the path, which fails when the path exists, so of several
// processes trying at once exactly one wins, and a lock file without an
// owner can only be the remnant of a crash (or of a program that writes
// after creating). The holder also keeps an advisory lock (flock) on it for
// as long as it holds it: the system drops that lock when the process ends,
// however it ends, so a lock file nobody holds is recognised as left over.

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
    // Takes the lock file at path over when it is stale (IsStale): it is
    // replaced by one of ours in one step, and while that is decided nobody
    // else can take it over too. False when it is not stale or another
    // process took it first.
    bool TakeOverStale(const PL_FileSpec& path);
    // Closes and deletes the lock file while it is still ours; the deletion's
    // result, or 0 when nothing is held.
    int Unlock();
    bool IsLocked() const { return m_fd >= 0; }
    const PL_FileSpec& GetFileSpec() const { return m_spec; }

    // The owner written into a lock file; false when it cannot be read.
    static bool ReadOwner(const PL_FileSpec& path, Owner& owner);
    // True when no running process holds the lock file and either its owner
    // was a process of this host that no longer runs, or it holds no owner
    // at all and is older than kOwnerlessSeconds (younger, it may be a file
    // another program is still writing). The file is not touched.
    static bool IsStale(const PL_FileSpec& path);
    static constexpr int kOwnerlessSeconds = 5;
    static std::string HostName();

    // For tests: called with a short name before each step that reads or
    // changes the file system, so a test can stop the process at any one.
    using StepHook = void (*)(const char* step);
    static void SetStepHook(StepHook hook);

private:
    // True when this lock holds path already; otherwise lets go of any other
    // file it holds, takes path as its own and gives its native form.
    bool heldAlready(const PL_FileSpec& path, std::string& native);
    bool stillOurs() const;
    void hold(int fd);

    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    PL_FileSpec m_spec;
};
