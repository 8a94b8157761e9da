#include "document/storage/DB_FileOperations.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <climits>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr size_t kSyncfsFrom = 256;
constexpr size_t kSyncThreads = 16;

// The file system itself: flushes groups of files the fast way.
class FileSystemOperations final : public DB_FileOperations {
public:
    int Rename(const PL_FileSpec& item, const UT_String& newName) override;
    int SyncAll(const std::vector<PL_FileSpec>& files, const std::vector<PL_FileSpec>& folders,
                PL_FileSpec* failed) override;
};

FileSystemOperations s_fileSystem;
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

// A save renames every file it writes: the plain case goes straight to the
// system, with the name checked as PL_FileSpec checks it; any other case
// (a refused name, a failure) is left to PL_FileSpec::Rename, which also
// tells a missing item from a real failure.
int FileSystemOperations::Rename(const PL_FileSpec& item, const UT_String& newName)
{
    const UT_String& path = item.GetFilePath();
    const size_t slash = path.rfind(static_cast<unsigned short>('/'));
    bool plain = slash != UT_String::npos && slash != 0 && !newName.empty() && newName.size() <= 255 &&
                 newName != "." && newName != ".." && path.find(static_cast<unsigned short>(0)) == UT_String::npos;
    for (const unsigned short c : newName)
        if (c == 0 || c == '?' || c == '*' || c == ':' || c == '/' || c == '\\')
            plain = false;
    if (plain) {
        const std::string from = path.utf8();
        const std::string to = from.substr(0, from.rfind('/') + 1) + newName.utf8();
        if (from.size() < PATH_MAX && to.size() < PATH_MAX && ::rename(from.c_str(), to.c_str()) == 0)
            return 0;
    }
    return DB_FileOperations::Rename(item, newName);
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

int DB_FileOperations::SyncAll(const std::vector<PL_FileSpec>& files, const std::vector<PL_FileSpec>& folders,
                               PL_FileSpec* failed)
{
    for (const auto* group : {&files, &folders}) {
        for (const PL_FileSpec& item : *group) {
            if (const int err = Sync(item); err != 0) {
                if (failed)
                    *failed = item;
                return err;
            }
        }
    }
    return 0;
}

namespace {

// The folder part of a path ("." for a bare name).
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string(".");
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

// A flush per file, one after the other, waits for one journal commit per
// file: thousands of files would wait for thousands of commits. Flushes
// issued from several threads at once share their commits. From a few
// hundred files, syncfs writes the whole file system out in one go (and
// reports a write-back failure of any of it): a save's write-back head
// starts (DB_SaveLog) have by then sent most of it, itself included, to the
// disk. Below that it would also write out whatever else is pending there,
// which can cost more than the few flushes.
int FileSystemOperations::SyncAll(const std::vector<PL_FileSpec>& files, const std::vector<PL_FileSpec>& folders,
                                  PL_FileSpec* failed)
{
    auto fail = [&](const PL_FileSpec& item, int err) {
        if (failed)
            *failed = item;
        return err;
    };
    // The file systems written out whole by this call: every folder entry
    // made on them before it is on the disk already.
    std::set<dev_t> synced;
    if (files.size() >= kSyncfsFrom) {
        std::set<std::string> seenFolders;
        for (const PL_FileSpec& file : files) {
            const std::string path = file.GetUTF8Path();
            if (path.empty())
                return fail(file, -1);
            const std::string folder = folderOf(path);
            if (!seenFolders.insert(folder).second)
                continue;
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            struct stat st;
            int err = 0;
            if (fd < 0)
                err = errno;
            else if (::fstat(fd, &st) != 0)
                err = errno;
            else if (synced.insert(st.st_dev).second && ::syncfs(fd) != 0)
                err = errno;
            if (fd >= 0)
                ::close(fd);
            if (err != 0)
                return fail(file, err);
        }
    } else if (!files.empty()) {
        std::atomic<size_t> next{0};
        std::atomic<size_t> firstFailure{files.size()};
        std::atomic<int> failure{0};
        auto work = [&] {
            for (size_t i = next++; i < files.size() && failure.load() == 0; i = next++) {
                const std::string path = files[i].GetUTF8Path();
                int err = -1;
                if (!path.empty()) {
                    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                    if (fd < 0) {
                        err = errno;
                    } else {
                        err = ::fdatasync(fd) == 0 ? 0 : errno;
                        ::close(fd);
                    }
                }
                if (err != 0) {
                    int none = 0;
                    if (failure.compare_exchange_strong(none, err))
                        firstFailure = i;
                }
            }
        };
        const size_t threads = std::min<size_t>(kSyncThreads, files.size());
        std::vector<std::thread> pool;
        for (size_t t = 1; t < threads; ++t)
            pool.emplace_back(work);
        work();
        for (auto& t : pool)
            t.join();
        if (failure.load() != 0)
            return fail(files[firstFailure.load()], failure.load());
    }
    for (const PL_FileSpec& folder : folders) {
        if (!synced.empty()) {
            // A folder's own flush after its file system's syncfs would only
            // wait for another disk cache flush.
            const std::string path = folder.GetUTF8Path();
            struct stat st;
            if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && synced.count(st.st_dev))
                continue;
        }
        if (const int err = DB_SyncPath(folder); err != 0)
            return fail(folder, err);
    }
    return 0;
}
