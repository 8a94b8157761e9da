#include "document/storage/DB_FileOperations.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

DB_FileOperations s_fileSystem;
DB_FileOperations* s_current = nullptr;

int syncFd(int fd)
{
    if (::fsync(fd) == 0)
        return 0;
    // Folders of some file systems cannot be flushed; that loses nothing.
    return (errno == EINVAL || errno == EROFS) ? 0 : errno;
}

} // namespace

DB_FileOperations::~DB_FileOperations() = default;

int DB_FileOperations::Rename(const PL_FileSpec& item, const UT_String& newName) { return item.Rename(newName); }
int DB_FileOperations::Move(const PL_FileSpec& from, const PL_FileSpec& to)
{
    const int err = from.Move(to);
    if (err != EXDEV)
        return err;
    // Another file system: the copy and its folder entry are on the disk
    // before the original goes, so a crash leaves at least one of them.
    if (int copied = from.Copy(to)) {
        to.Delete();
        return copied;
    }
    PL_FileSpec folder(to);
    int synced = DB_SyncPath(to);
    if (synced == 0 && folder.Up() == 0)
        synced = DB_SyncPath(folder);
    if (synced != 0) {
        to.Delete();
        return synced;
    }
    return from.Delete();
}
int DB_FileOperations::Copy(const PL_FileSpec& from, const PL_FileSpec& to) { return from.Copy(to); }
int DB_FileOperations::Delete(const PL_FileSpec& item) { return item.Delete(); }
int DB_FileOperations::Sync(const PL_FileSpec& item) { return DB_SyncPath(item); }

int DB_FileOperations::WriteFile(const PL_FileSpec& file, const std::string& bytes)
{
    const std::string path = file.GetUTF8Path();
    if (path.empty())
        return -1;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            return err;
        }
        done += static_cast<size_t>(n);
    }
    int err = syncFd(fd);
    if (::close(fd) != 0 && err == 0)
        err = errno;
    return err;
}

DB_FileOperations& DB_FileOperations::Current() { return s_current ? *s_current : s_fileSystem; }

void DB_FileOperations::SetCurrent(DB_FileOperations* ops) { s_current = ops; }

int DB_SyncPath(const PL_FileSpec& item)
{
    const std::string path = item.GetUTF8Path();
    if (path.empty())
        return -1;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = syncFd(fd);
    ::close(fd);
    return err;
}
