#include "core/platform/PL_LockFile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

PL_LockFile::StepHook s_hook = nullptr;

void Step(const char* name)
{
    if (s_hook)
        s_hook(name);
}

std::string OwnerLine()
{
    return std::to_string(static_cast<long>(::getpid())) + " " + PL_LockFile::HostName() + "\n";
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Our advisory lock on the lock file; a file system without such locks
// leaves the owner line alone to tell.
bool HoldExclusive(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno == ENOLCK;
}

// Whether a running process holds the file's advisory lock (this one too,
// through another open file).
bool HeldByAProcess(int fd)
{
    Step("probe");
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

bool ParseOwner(const std::string& text, PL_LockFile::Owner& owner)
{
    const size_t space = text.find(' ');
    const size_t newline = text.find('\n');
    if (space == std::string::npos || newline == std::string::npos || newline < space || space == 0)
        return false;
    const std::string pidText = text.substr(0, space);
    if (pidText.size() > 18 || pidText.find_first_not_of("0123456789") != std::string::npos)
        return false;
    owner.pid = std::stol(pidText);
    owner.host = text.substr(space + 1, newline - space - 1);
    return owner.pid > 0;
}

bool ReadOwnerAt(int fd, PL_LockFile::Owner& owner)
{
    char buffer[512];
    size_t length = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer + length, sizeof buffer - 1 - length, static_cast<off_t>(length));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        length += static_cast<size_t>(n);
        if (length == sizeof buffer - 1)
            break;
    }
    return ParseOwner(std::string(buffer, length), owner);
}

// The lock file open as fd (st its status) was left by a process that
// ended: its owner ran on this host and is gone, or it has no owner and is
// old enough not to be one being written right now.
bool LeftOver(int fd, const struct stat& st)
{
    PL_LockFile::Owner owner;
    if (ReadOwnerAt(fd, owner))
        return owner.host == PL_LockFile::HostName() && owner.pid <= INT_MAX &&
               ::kill(static_cast<pid_t>(owner.pid), 0) != 0 && errno == ESRCH;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - st.st_mtim.tv_sec >= PL_LockFile::kOwnerlessSeconds;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string(".");
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Beside the lock file, one name per process (of any host sharing the folder).
std::string TemporaryName(const std::string& path)
{
    return path + "." + PL_LockFile::HostName() + "." + std::to_string(static_cast<long>(::getpid())) + ".tmp";
}

bool LinkUnsupported(int error)
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

// Makes the lock file at path, our owner line in it and our advisory lock on
// it before it can be seen. The open file, or -1 (errno EEXIST when the path
// exists).
int Publish(const std::string& path)
{
    const std::string line = OwnerLine();
    // Under no name first: a crash on the way leaves nothing behind.
    Step("create");
    int fd = ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) {
        Step("write");
        bool ok = WriteAll(fd, line);
        Step("hold");
        ok = ok && HoldExclusive(fd);
        if (ok) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd);
            Step("link");
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return fd;
            if (errno == EEXIST) {
                ::close(fd);
                errno = EEXIST;
                return -1;
            }
        }
        ::close(fd);
    }
    // A file system without unnamed files: a temporary name, linked.
    const std::string temporary = TemporaryName(path);
    Step("create");
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0)
        return -1;
    Step("write");
    bool ok = WriteAll(fd, line);
    Step("hold");
    ok = ok && HoldExclusive(fd);
    int linkError = EIO;
    if (ok) {
        Step("link");
        if (::link(temporary.c_str(), path.c_str()) == 0)
            linkError = 0;
        else
            linkError = errno;
    }
    Step("unlink");
    ::unlink(temporary.c_str());
    if (linkError == 0)
        return fd;
    ::close(fd);
    if (!LinkUnsupported(linkError)) {
        errno = linkError;
        return -1;
    }
    // Nor links: created exclusively and written at once. For that moment
    // it has no owner, which IsStale allows for.
    Step("create");
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
    if (fd < 0)
        return -1;
    Step("hold");
    HoldExclusive(fd);
    Step("write");
    if (!WriteAll(fd, line)) {
        ::unlink(path.c_str());
        ::close(fd);
        errno = EIO;
        return -1;
    }
    return fd;
}

// Puts a lock file of ours in place of the one at path, in one step.
int Replace(const std::string& path)
{
    const std::string temporary = TemporaryName(path);
    Step("create");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0)
        return -1;
    Step("write");
    bool ok = WriteAll(fd, OwnerLine());
    Step("hold");
    ok = ok && HoldExclusive(fd);
    if (ok) {
        Step("rename");
        if (::rename(temporary.c_str(), path.c_str()) == 0)
            return fd;
    }
    Step("unlink");
    ::unlink(temporary.c_str());
    ::close(fd);
    return -1;
}

} // namespace

PL_LockFile::~PL_LockFile()
{
    Unlock();
}

void PL_LockFile::SetStepHook(StepHook hook) { s_hook = hook; }

std::string PL_LockFile::HostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return std::string();
    return std::string(name);
}

bool PL_LockFile::stillOurs() const
{
    std::string path = m_spec.GetUTF8Path();
    struct stat st;
    return m_fd >= 0 && !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)
           && st.st_dev == m_device && st.st_ino == m_inode;
}

void PL_LockFile::hold(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // Cannot tell it from another file later: not kept.
        ::unlink(m_spec.GetUTF8Path().c_str());
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_device = st.st_dev;
    m_inode = st.st_ino;
}

bool PL_LockFile::heldAlready(const PL_FileSpec& path, std::string& native)
{
    if (m_fd >= 0) {
        if (path == m_spec && stillOurs())
            return true;
        Unlock();
    }
    m_spec = path;
    native = path.GetUTF8Path();
    return false;
}

bool PL_LockFile::Lock(const PL_FileSpec& path)
{
    std::string native;
    if (heldAlready(path, native))
        return true;
    if (native.empty())
        return false;
    const int fd = Publish(native);
    if (fd < 0)
        return false;
    hold(fd);
    return m_fd >= 0;
}

bool PL_LockFile::TakeOverStale(const PL_FileSpec& path)
{
    std::string native;
    if (heldAlready(path, native))
        return true;
    if (native.empty())
        return false;
    Step("open");
    int old = ::open(native.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (old < 0)
        old = ::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (old < 0)
        return false;
    // Held while it is judged and replaced: another process taking it over
    // at the same time finds it held, or finds another file at the path.
    Step("hold");
    if (::flock(old, LOCK_EX | LOCK_NB) != 0 && errno != ENOLCK) {
        ::close(old);
        return false;
    }
    struct stat st, now;
    const bool stale = ::fstat(old, &st) == 0 && S_ISREG(st.st_mode) && ::lstat(native.c_str(), &now) == 0 &&
                       now.st_dev == st.st_dev && now.st_ino == st.st_ino && LeftOver(old, st);
    const int fd = stale ? Replace(native) : -1;
    ::close(old);
    if (fd < 0)
        return false;
    hold(fd);
    return m_fd >= 0;
}

int PL_LockFile::Unlock()
{
    if (m_fd < 0)
        return 0;
    // Someone may have removed a lock they took for stale and made their own:
    // only our own file is deleted. It goes while our advisory lock is still
    // on it, so whoever waits for that lock finds the path empty.
    int result = 0;
    if (stillOurs()) {
        Step("delete");
        result = m_spec.Delete();
    }
    ::close(m_fd);
    m_fd = -1;
    return result;
}

bool PL_LockFile::ReadOwner(const PL_FileSpec& path, Owner& owner)
{
    const std::string native = path.GetUTF8Path();
    if (native.empty())
        return false;
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool read = ReadOwnerAt(fd, owner);
    ::close(fd);
    return read;
}

bool PL_LockFile::IsStale(const PL_FileSpec& path)
{
    const std::string native = path.GetUTF8Path();
    if (native.empty())
        return false;
    Step("open");
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !HeldByAProcess(fd) && LeftOver(fd, st);
    ::close(fd);
    return stale;
}
