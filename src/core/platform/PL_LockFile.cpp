#include "core/platform/PL_LockFile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PL_LockFile::~PL_LockFile()
{
    Unlock();
}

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

bool PL_LockFile::Lock(const PL_FileSpec& path)
{
    if (m_fd >= 0) {
        if (path == m_spec && stillOurs())
            return true;
        Unlock();
    }
    m_spec = path;
    const std::string native = path.GetUTF8Path();
    if (native.empty())
        return false;
    // O_EXCL makes the test and the creation one step.
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::unlink(native.c_str());
        ::close(fd);
        return false;
    }
    const std::string content = std::to_string(static_cast<long>(::getpid())) + " " + HostName() + "\n";
    size_t done = 0;
    bool written = true;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            written = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (!written) {
        ::unlink(native.c_str());
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    return true;
}

int PL_LockFile::Unlock()
{
    if (m_fd < 0)
        return 0;
    // Someone may have removed a lock they took for stale and made their own:
    // only our own file is deleted.
    const bool ours = stillOurs();
    ::close(m_fd);
    m_fd = -1;
    if (!ours)
        return 0;
    return m_spec.Delete();
}

bool PL_LockFile::ReadOwner(const PL_FileSpec& path, Owner& owner)
{
    const std::string native = path.GetUTF8Path();
    if (native.empty())
        return false;
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    char buffer[512];
    size_t length = 0;
    for (;;) {
        ssize_t n = ::read(fd, buffer + length, sizeof buffer - 1 - length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        length += static_cast<size_t>(n);
        if (length == sizeof buffer - 1)
            break;
    }
    ::close(fd);
    const std::string text(buffer, length);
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

bool PL_LockFile::IsStale(const PL_FileSpec& path)
{
    Owner owner;
    if (!ReadOwner(path, owner) || owner.host != HostName() || owner.pid > INT_MAX)
        return false;
    return ::kill(static_cast<pid_t>(owner.pid), 0) != 0 && errno == ESRCH;
}
