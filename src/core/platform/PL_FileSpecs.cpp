/*
 * Holds an absolute path in m_path and carries out file work on it through Linux system calls, for
 * which nativePath supplies the UTF-8 bytes. An int result of 0 means success; failures are -1 or
 * an errno value. Temporary files share one TemporaryState under a mutex: the first request builds
 * a folder named after the process, later ones add files to it, and it is deleted at exit.
 * PL_FileSpec_iterator walks one folder, and CanDeleteFile uses it to check a whole tree without
 * changing it.
 */
#include "core/platform/PL_FileSpecs.h"

#include "core/base/UT_Logging.h"
#include "core/base/UT_Progress.h"

#include <QDebug>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const unsigned short kSlash = '/';
const unsigned short kDot = '.';

bool containsAny(const UT_String& text, const char* units)
{
    for (unsigned short u : text)
        for (const char* p = units; *p; ++p)
            if (u == static_cast<unsigned char>(*p))
                return true;
    return false;
}

// A zero unit would end the path early in a system call. containsAny cannot find one, because its
// scan of units stops at the terminator, so this needs a test of its own.
bool containsNul(const UT_String& text)
{
    return std::find(text.begin(), text.end(), static_cast<unsigned short>(0)) != text.end();
}

// Progress steps are only worth a string look-up when someone listens.
void logStep(const char* key, const UT_String& name)
{
    if (!UT_ProgressLogger::GetImpl())
        return;
    UT_ProgressLogger::LogStep(UT_ProgressLogger::eDetailStep,
                               UT_LoadString(UT_String(key), nullptr) + " " + name);
}

int closeReporting(int fd)
{
    // Linux releases the descriptor even when close fails: never retry it.
    return ::close(fd) == 0 ? 0 : errno;
}

// Deletes one item below dirFd without ever following a symbolic link: a
// link is unlinked, a folder is opened with O_NOFOLLOW and emptied first.
int removeTree(int dirFd, const char* name, bool log)
{
    struct stat st;
    // Names are looked up from an open folder descriptor, so renaming a parent meanwhile does not
    // redirect the work. Callers starting at the top pass AT_FDCWD with a full path. An item
    // already gone counts as removed.
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(st.st_mode)) {
        if (::unlinkat(dirFd, name, 0) != 0)
            return errno == ENOENT ? 0 : errno;
        return 0;
    }
    // If the name became a link after fstatat, O_NOFOLLOW makes this open fail instead of entering
    // the link's target.
    int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 0 : errno;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        int err = errno;
        ::close(fd);
        return err;
    }
    // Read the whole folder before removing anything from it.
    std::vector<std::string> entries;
    // readdir gives null at the end and on failure alike; only errno, cleared first, tells them
    // apart.
    errno = 0;
    while (struct dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        entries.emplace_back(e->d_name);
    }
    if (errno != 0) {
        int err = errno;
        ::closedir(dir);
        return err;
    }
    for (const std::string& entry : entries) {
        if (log)
            logStep("Deleting file", UT_String(entry));
        // One folder stays open for each level of depth during the recursion. The first failure
        // stops the work and leaves the remaining entries in place.
        int err = removeTree(::dirfd(dir), entry.c_str(), log);
        if (err != 0) {
            ::closedir(dir);
            return err;
        }
    }
    ::closedir(dir);
    if (::unlinkat(dirFd, name, AT_REMOVEDIR) != 0)
        return errno == ENOENT ? 0 : errno;
    return 0;
}

// Removes what earlier runs left in the shared temporary folder: loose items
// and the folders of processes that no longer exist. Folders of live
// processes (other running copies) are kept. Failures are ignored: a
// left-over that cannot be removed does no harm.
void removeLeftoverTemporaries(const std::string& sharedFolder)
{
    int fd = ::open(sharedFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    std::vector<std::string> entries;
    while (struct dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            entries.emplace_back(e->d_name);
    }
    for (const std::string& entry : entries) {
        char* end = nullptr;
        errno = 0;
        const long pid = std::strtol(entry.c_str(), &end, 10);
        // Only a name that is a whole process number counts: "1234" does, while "12ab" stops at
        // the "a" and is removed as a loose item. errno reveals a number too large for strtol, and
        // the INT_MAX limit keeps the cast to pid_t from changing the value.
        const bool pidName = !entry.empty() && *end == '\0' && errno == 0 && pid > 0 && pid <= INT_MAX;
        // Signal 0 sends nothing and only tests for the process. ESRCH alone means it is gone;
        // EPERM means it runs under another user, so its folder is kept.
        if (pidName && pid != ::getpid() && !(::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
            continue; // another copy's folder, still in use
        if (pidName && pid == ::getpid())
            continue; // ours is emptied by the caller
        removeTree(::dirfd(dir), entry.c_str(), false);
    }
    ::closedir(dir);
}

// Copies one regular file. Every failure is reported, short writes and a
// failed close included, and a partly written regular destination is removed
// so that it can never pass for a complete copy.
int copyFile(const std::string& source, const std::string& destination)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the source is a pipe; the type
    // check below then turns it down.
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (in < 0)
        return errno;
    struct stat ist;
    if (::fstat(in, &ist) != 0) {
        int err = errno;
        ::close(in);
        return err;
    }
    if (!S_ISREG(ist.st_mode)) {
        ::close(in);
        return S_ISDIR(ist.st_mode) ? EISDIR : EINVAL;
    }
    // There is no O_TRUNC here: the destination may be the source under another name, and its
    // content must survive until the device and inode numbers have been compared.
    int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (out < 0) {
        int err = errno;
        ::close(in);
        return err;
    }
    struct stat ost;
    if (::fstat(out, &ost) != 0) {
        int err = errno;
        ::close(in);
        ::close(out);
        return err;
    }
    if (ost.st_dev == ist.st_dev && ost.st_ino == ist.st_ino) {
        // Copying a file onto itself would truncate it: refuse before touching it.
        ::close(in);
        ::close(out);
        return EINVAL;
    }
    const bool regular = S_ISREG(ost.st_mode);
    int err = 0;
    if (regular && ::ftruncate(out, 0) != 0)
        err = errno;

    std::vector<char> buffer(65536);
    while (err == 0) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        if (n == 0)
            break;
        size_t done = 0;
        while (done < static_cast<size_t>(n)) {
            // write may take less than it was given: if 40000 of 65536 bytes go out, done becomes
            // 40000 and the next call offers the other 25536.
            ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n) - done);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                err = errno;
                break;
            }
            if (w == 0) {
                err = ENOSPC;
                break;
            }
            done += static_cast<size_t>(w);
        }
    }
    ::close(in);
    // Some file systems report a failed write only at close, so its result counts, but an earlier
    // error is kept as the cause.
    int closeErr = closeReporting(out);
    if (err == 0)
        err = closeErr;
    if (err != 0 && regular) {
        // Remove only what we wrote: the name must still lead to our file.
        struct stat now;
        if (::lstat(destination.c_str(), &now) == 0 && now.st_dev == ost.st_dev && now.st_ino == ost.st_ino)
            ::unlink(destination.c_str());
    }
    return err;
}

// Creates one folder with the given mode (narrowed by the umask); an existing
// folder is success.
int makeFolder(const std::string& path, mode_t mode)
{
    // Trying mkdir before looking means that a folder made by someone else in between still counts
    // as success. The stat follows links, so a link to a folder is accepted; another kind of item
    // under the name gives EEXIST.
    if (::mkdir(path.c_str(), mode) == 0)
        return 0;
    int err = errno;
    struct stat st;
    if (err == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return 0;
    return err;
}

// One instance serves the whole process. mutex guards the other fields; folder stays empty until
// the first temporary file is asked for, and counter holds the last file number tried.
struct TemporaryState {
    std::mutex mutex;
    PL_FileSpec rootOverride;
    PL_FileSpec folder;
    uint32_t counter = 0;

    ~TemporaryState()
    {
        // At exit the string tables and loggers may be gone: remove silently.
        std::string path = folder.GetUTF8Path();
        if (!path.empty())
            removeTree(AT_FDCWD, path.c_str(), false);
    }
};

TemporaryState& temporaryState()
{
    static TemporaryState state;
    return state;
}

// Takes the override as an argument and does not lock, because makeTemporaryFile calls it while
// holding the state's mutex. Besides naming the root it creates it as a private folder, so even
// PrivateCacheRoot may change the disk.
int resolvePrivateRoot(PL_FileSpec& root, const PL_FileSpec& rootOverride)
{
    if (rootOverride.IsValid()) {
        root = rootOverride;
    } else {
        QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (base.isEmpty()) {
            const char* home = std::getenv("HOME");
            if (!home || home[0] != '/')
                return ENOENT;
            base = QString::fromUtf8(home) + "/.cache";
        }
        if (root.IFileSpec(UT_String(base + "/Vorl Zask Animation")) != 0)
            return ENOENT;
    }
    return root.CreatePrivateFolder();
}

QStandardPaths::StandardLocation locationOf(PL_FileSpec::SpecialFolderType type)
{
    switch (type) {
    case PL_FileSpec::kUserFolder: return QStandardPaths::DesktopLocation;
    case PL_FileSpec::kDocumentsFolder: return QStandardPaths::DocumentsLocation;
    case PL_FileSpec::kPicturesFolder: return QStandardPaths::PicturesLocation;
    case PL_FileSpec::kMusicFolder: return QStandardPaths::MusicLocation;
    default: return QStandardPaths::MoviesLocation;
    }
}

// Savable ids: "VZID", a version byte, then the absolute path and the path
// relative to the base folder, each as a 32-bit little-endian length and bytes.
const char kIdMagic[4] = {'V', 'Z', 'I', 'D'};
const unsigned char kIdVersion = 1;

void putString(std::string& out, const std::string& s)
{
    uint32_t n = static_cast<uint32_t>(s.size());
    // The low byte goes first on any machine: a length of 300 is written as the bytes 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    out += s;
}

// Needs pos <= length on entry and keeps it so; otherwise the unsigned subtractions would wrap and
// pass the checks. With length 18 and pos 5, a stored length of 4 moves pos to 13, while a stored
// 10 is refused since only 9 bytes remain.
bool getString(const unsigned char* bytes, uint32_t length, uint32_t& pos, std::string& s)
{
    if (length - pos < 4)
        return false;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<uint32_t>(bytes[pos + i]) << (8 * i);
    pos += 4;
    if (n > length - pos)
        return false;
    s.assign(reinterpret_cast<const char*>(bytes + pos), n);
    pos += n;
    return s.find('\0') == std::string::npos;
}

bool existsNoFollow(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

// ---------------------------------------------------------------- SavableID

PL_FileSpec::SavableID::SavableID()
    : m_bytes(new unsigned char[1]{0}), m_length(0)
{
}

PL_FileSpec::SavableID::~SavableID()
{
    delete[] m_bytes;
}

// Each SavableID owns its buffer, which is one byte longer than m_length and ends in zero, so
// there is a buffer even for an empty id. The sum is done in size_t so that the largest 32-bit
// length does not wrap to 0 where size_t has 64 bits.
PL_FileSpec::SavableID::SavableID(const SavableID& other)
    : m_bytes(new unsigned char[other.m_length + size_t(1)]), m_length(other.m_length)
{
    std::memcpy(m_bytes, other.m_bytes, m_length + size_t(1));
}

PL_FileSpec::SavableID& PL_FileSpec::SavableID::operator=(const SavableID& other)
{
    if (this != &other)
        assign(other.m_bytes, other.m_length);
    return *this;
}

// Growing from 3 to 5 keeps three bytes, zeroes two and puts the closing zero at index 5. Pointers
// into the old buffer are invalid afterwards, even when the length stays the same.
void PL_FileSpec::SavableID::resize(uint32_t length)
{
    unsigned char* bytes = new unsigned char[length + size_t(1)];
    std::memcpy(bytes, m_bytes, std::min(length, m_length));
    if (length > m_length)
        std::memset(bytes + m_length, 0, length - m_length);
    bytes[length] = 0;
    delete[] m_bytes;
    m_bytes = bytes;
    m_length = length;
}

void PL_FileSpec::SavableID::assign(const void* bytes, uint32_t length)
{
    // The copy is made before the old buffer is freed, so bytes may point into this id's own
    // buffer, and a failed allocation leaves the id as it was.
    unsigned char* copy = new unsigned char[length + size_t(1)];
    if (length)
        std::memcpy(copy, bytes, length);
    copy[length] = 0;
    delete[] m_bytes;
    m_bytes = copy;
    m_length = length;
}

bool PL_FileSpec::SavableID::operator==(const SavableID& other) const
{
    return m_length == other.m_length && std::memcmp(m_bytes, other.m_bytes, m_length) == 0;
}

// ------------------------------------------------------------ construction

int PL_FileSpec::IFileSpec(const UT_String& path)
{
    // m_path is emptied first, so a refused path leaves no old value behind. Relative paths are
    // refused. "/a/b//" is stored as "/a/b", and "/" alone returns 0 with an empty m_path.
    m_path.clear();
    if (path.empty() || path[0] != kSlash)
        return -1;
    size_t end = path.size();
    while (end > 0 && path[end - 1] == kSlash)
        --end;
    m_path.assign(path, 0, end);
    return 0;
}

int PL_FileSpec::IFileSpec(const PL_FileSpec& other)
{
    m_path = other.m_path;
    return 0;
}

void PL_FileSpec::IFileSpec()
{
    m_path.clear();
}

int PL_FileSpec::IFileSpec(SpecialFolderType type)
{
    m_path.clear();
    if (type < kTemporaryFile || type > kMoviesFolder)
        return -1;
    if (type == kTemporaryFile)
        return makeTemporaryFile();
    QString location = QStandardPaths::writableLocation(locationOf(type));
    if (location.isEmpty())
        return ENOENT;
    // A location of "/" would pass the first test and leave m_path empty, hence the second test.
    if (IFileSpec(UT_String(location)) != 0 || !IsValid())
        return ENOENT;
    int err = CreateFolder();
    if (err != 0)
        m_path.clear();
    return err;
}

int PL_FileSpec::IFileSpec(const SavableID& id, const PL_FileSpec* base)
{
    m_path.clear();
    if (id.empty())
        return -1;
    const unsigned char* bytes = id.data();
    const uint32_t length = id.size();
    if (length < 5 || std::memcmp(bytes, kIdMagic, 4) != 0 || bytes[4] != kIdVersion)
        return -1;
    uint32_t pos = 5;
    std::string absolute, relative;
    if (!getString(bytes, length, pos, absolute) || !getString(bytes, length, pos, relative) || pos != length)
        return -1;
    if (absolute.empty() || absolute[0] != '/')
        return -1;
    if (!relative.empty()) {
        // The relative part must stay inside the base folder.
        if (relative[0] == '/')
            return -1;
        size_t start = 0;
        // The comparison is <= so that "a/" is checked once more at its end, where the empty part
        // is refused. "a/../b" fails at its second part.
        while (start <= relative.size()) {
            size_t slash = relative.find('/', start);
            std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (part.empty() || part == "." || part == "..")
                return -1;
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        std::string basePath = base ? base->GetUTF8Path() : std::string();
        // With no base, basePath is empty and base is not dereferenced. The base folder is tried
        // first, so that an item moved together with it is found at its new place; the stored
        // absolute path is the fallback.
        if (!basePath.empty() && base->TestAccess(false) == 0 && base->IsFolder()) {
            std::string candidate = basePath + "/" + relative;
            if (existsNoFollow(candidate))
                return IFileSpec(UT_String(candidate));
        }
    }
    if (existsNoFollow(absolute))
        return IFileSpec(UT_String(absolute));
    return ENOENT;
}

// ---------------------------------------------------------------- names

UT_String PL_FileSpec::GetName(bool withExtension) const
{
    if (m_path.empty())
        return UT_String();
    size_t slash = m_path.rfind(kSlash);
    if (m_path.size() > 1 && slash == m_path.size() - 1)
        slash = slash == 0 ? UT_String::npos : m_path.rfind(kSlash, slash - 1);
    const size_t start = slash == UT_String::npos ? 0 : slash + 1;
    size_t end = m_path.size();
    if (!withExtension) {
        static const unsigned short separators[] = {kDot, kSlash, 0};
        // A mark at or before start belongs to a folder name or opens a hidden name, so nothing is
        // cut: "/a.b/c" gives "c" and "/a/.x" gives ".x", while "/a/b.tar.gz" gives "b.tar".
        size_t mark = m_path.find_last_of(separators);
        if (mark != UT_String::npos && mark > start)
            end = mark;
    }
    UT_String name(m_path, start, end - start);
    if (name.size() > 1 && name.back() == kSlash)
        name.pop_back();
    return name;
}

UT_String PL_FileSpec::GetExtension() const
{
    UT_String name = GetName(true);
    size_t dot = name.rfind(kDot);
    // A leading dot marks a hidden name, not an extension: ".x" has none, and "b.tar.gz" has "gz".
    if (dot == UT_String::npos || dot == 0)
        return UT_String();
    return name.substr(dot + 1);
}

bool PL_FileSpec::HasExtension(const UT_String& ext) const
{
    return GetExtension() == ext;
}

bool PL_FileSpec::HasExtensionInList(const UT_String& list) const
{
    const UT_String ext = GetExtension();
    size_t start = 0;
    for (;;) {
        // For "jpg;png" the first pass takes "jpg", then start is 4 and the rest is the last item.
        // A name without an extension matches an empty entry, such as the one ending "jpg;".
        size_t sep = list.find(static_cast<unsigned short>(';'), start);
        UT_String item = list.substr(start, sep == UT_String::npos ? UT_String::npos : sep - start);
        qCDebug(lcFiles).noquote() << "HasExtensionInList: comparing" << item.ToQString() << "with" << ext.ToQString();
        if (item.compare_nocase(ext) == 0)
            return true;
        if (sep == UT_String::npos)
            return false;
        start = sep + 1;
    }
}

int PL_FileSpec::SetExtension(const UT_String& ext)
{
    if (m_path.empty())
        return -1;
    static const unsigned short separators[] = {kDot, kSlash, 0};
    size_t mark = m_path.find_last_of(separators);
    // Only a dot inside the last name starts an extension. "/a/b.txt" with "png" becomes
    // "/a/b.png"; "/a.b/c" has a slash as its last mark and becomes "/a.b/c.png"; the hidden name
    // "/a/.x" becomes "/a/.x.png".
    bool isDot = mark != UT_String::npos && m_path[mark] == kDot
                 && (mark <= 1 || m_path[mark - 1] != kSlash);
    if (isDot) {
        if (ext.empty())
            m_path.erase(mark);
        else
            m_path.replace(mark + 1, UT_String::npos, ext);
    } else if (!ext.empty()) {
        m_path += kDot;
        m_path += ext;
    }
    return 0;
}

int PL_FileSpec::AddExtension(const UT_String& ext)
{
    if (m_path.empty() || ext.empty())
        return -1;
    m_path += kDot;
    m_path += ext;
    return 0;
}

// Add looks at the disk and needs an existing folder; AddToFolder works on the text alone and can
// name items in folders that are not there yet.
int PL_FileSpec::Add(const UT_String& name)
{
    if (!IsFolder())
        return -1;
    return AddToFolder(name);
}

int PL_FileSpec::AddToFolder(const UT_String& name)
{
    if (name.empty() || name.size() > 255 || containsAny(name, "?*:/\\") || containsNul(name))
        return -1;
    // "." and ".." would not name a new component.
    if (name == "." || name == "..")
        return -1;
    if (m_path.empty())
        return -1;
    if (m_path.back() != kSlash)
        m_path += kSlash;
    m_path += name;
    return 0;
}

// Works on the text only. "/a/b" becomes "/a", but "/a" fails and stays as it is, since its parent
// would leave m_path empty. CreateFolder's recursion ends on this failure.
int PL_FileSpec::Up()
{
    size_t slash = m_path.rfind(kSlash);
    if (slash == UT_String::npos || slash == 0)
        return -1;
    m_path.erase(slash);
    return 0;
}

// out is cleared before any check, so callers that ignore the result, such as GetUTF8Path, see an
// empty string for an unusable path. PATH_MAX counts the closing zero, which is why a path of
// exactly that many bytes is refused.
int PL_FileSpec::nativePath(std::string& out) const
{
    out.clear();
    if (m_path.empty() || containsNul(m_path))
        return -1;
    std::string path = m_path.utf8();
    if (path.size() >= PATH_MAX)
        return ENAMETOOLONG;
    out = std::move(path);
    return 0;
}

std::string PL_FileSpec::GetUTF8Path() const
{
    std::string path;
    nativePath(path);
    return path;
}

QUrl PL_FileSpec::GetUrl() const
{
    return QUrl::fromLocalFile(m_path.ToQString());
}

UT_String PL_FileSpec::GetDisplayName() const
{
    return GetName(true);
}

UT_String PL_FileSpec::GetDisplayFilePath(bool) const
{
    // Display names are the plain names here, so the path itself is shown.
    return m_path;
}

// ---------------------------------------------------------------- tests

bool PL_FileSpec::IsFile() const
{
    std::string path;
    struct stat st;
    return nativePath(path) == 0 && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PL_FileSpec::IsFolder() const
{
    std::string path;
    struct stat st;
    return nativePath(path) == 0 && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// access judges by the real user id, not the effective one, and follows links, so a link with a
// missing target gives ENOENT.
int PL_FileSpec::TestAccess(bool write) const
{
    std::string path;
    if (int err = nativePath(path))
        return err;
    errno = 0;
    if (::access(path.c_str(), write ? (R_OK | W_OK) : R_OK) == 0)
        return 0;
    return errno;
}

uint32_t PL_FileSpec::GetFileLength() const
{
    std::string path;
    struct stat st;
    if (nativePath(path) != 0 || ::stat(path.c_str(), &st) != 0)
        return 0;
    // Larger files are reported as UINT32_MAX: 5000000000 bytes give 4294967295. A result of 0 can
    // mean an empty file or a failed look-up.
    if (static_cast<unsigned long long>(st.st_size) > UINT32_MAX)
        return UINT32_MAX;
    return static_cast<uint32_t>(st.st_size);
}

int PL_FileSpec::GetFileTime(long& statusChange, long& modification) const
{
    std::string path;
    if (int err = nativePath(path))
        return err;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    statusChange = static_cast<long>(st.st_ctime);
    modification = static_cast<long>(st.st_mtime);
    return 0;
}

bool PL_FileSpec::IsPackageExtension(const UT_String& ext)
{
    return !ext.empty() && ext.compare_nocase(UT_String("vzpd")) == 0;
}

bool PL_FileSpec::IsBundle() const
{
    return IsFolder() && IsPackageExtension(GetExtension());
}

// ---------------------------------------------------------- file operations

int PL_FileSpec::CreateFolder() const
{
    std::string path;
    if (int err = nativePath(path))
        return err;
    if (IsFolder())
        return 0;
    // Parents are made first: for "/a/b/c" the recursion reaches "/a", where Up fails, and then
    // creates "/a", "/a/b" and "/a/b/c" in turn. EEXIST from a parent means that something other
    // than a folder holds its name, which to the caller is ENOTDIR.
    PL_FileSpec parent(*this);
    if (parent.Up() == 0)
        if (int err = parent.CreateFolder())
            return err == EEXIST ? ENOTDIR : err;
    return makeFolder(path, 0777);
}

int PL_FileSpec::CreatePrivateFolder() const
{
    std::string path;
    if (int err = nativePath(path))
        return err;
    // Never the root folder: narrowing it would lock every other user out.
    if (path.find_first_not_of('/') == std::string::npos)
        return EPERM;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        PL_FileSpec parent(*this);
        if (parent.Up() == 0)
            if (int err = parent.CreateFolder())
                return err == EEXIST ? ENOTDIR : err;
        if (int err = makeFolder(path, 0700))
            return err;
        if (::stat(path.c_str(), &st) != 0)
            return errno;
    }
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    // A folder owned by another user stays under that user's control, whatever its mode.
    if (st.st_uid != ::geteuid())
        return EPERM;
    if ((st.st_mode & 07777) != 0700 && ::chmod(path.c_str(), 0700) != 0)
        return errno;
    return 0;
}

int PL_FileSpec::Delete() const
{
    std::string path;
    if (int err = nativePath(path))
        return err;
    logStep("Deleting file", GetDisplayName());
    return removeTree(AT_FDCWD, path.c_str(), true);
}

int PL_FileSpec::Move(const PL_FileSpec& destination) const
{
    std::string from, to;
    if (int err = nativePath(from))
        return err;
    if (int err = destination.nativePath(to))
        return err;
    logStep("Moving file", destination.GetDisplayName());
    // rename replaces an existing destination file and fails with EXDEV across file systems; there
    // is no fall-back to copying.
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int PL_FileSpec::Copy(const PL_FileSpec& destination) const
{
    std::string from, to;
    if (int err = nativePath(from))
        return err;
    if (int err = destination.nativePath(to))
        return err;
    logStep("Copying file", destination.GetDisplayName());
    return copyFile(from, to);
}

int PL_FileSpec::Rename(const UT_String& newName) const
{
    if (m_path.empty() || newName.empty() || containsAny(newName, "?*:/\\"))
        return -1;
    // The item's own folder needs no look-up: the item is checked below.
    PL_FileSpec target(*this);
    // Up fails for an item directly below the root, so "/a" cannot be renamed and gives -1.
    if (target.Up() != 0)
        return -1;
    if (target.AddToFolder(newName) != 0)
        return -1;
    std::string from, to;
    if (int err = nativePath(from))
        return err;
    if (int err = target.nativePath(to))
        return err;
    if (::rename(from.c_str(), to.c_str()) == 0)
        return 0;
    const int err = errno;
    // Only an item that is not there is nothing to do (in a folder that is).
    struct stat st;
    if (::lstat(from.c_str(), &st) == 0)
        return err;
    const int missing = errno;
    PL_FileSpec folder(*this);
    // A missing item in an existing folder gives 0, a missing folder -1.
    if (folder.Up() != 0 || !folder.IsFolder())
        return -1;
    return missing == ENOENT ? 0 : missing;
}

bool PL_FileSpec::MakeBundle()
{
    // A package is known by its extension here; there is no flag to set.
    return IsFolder();
}

// The caller owns the returned FILE and must fclose it; null stands for a null mode, an unusable
// path or a failed open.
FILE* PL_FileSpec::get_fs(const char* mode) const
{
    std::string path;
    if (!mode || nativePath(path) != 0)
        return nullptr;
    return std::fopen(path.c_str(), mode);
}

bool PL_FileSpec::get_fstream(std::ifstream& stream, std::ios_base::openmode mode) const
{
    std::string path;
    if (nativePath(path) != 0)
        return false;
    stream.open(path, mode);
    return stream.is_open();
}

bool PL_FileSpec::get_fstream(std::ofstream& stream, std::ios_base::openmode mode) const
{
    std::string path;
    if (nativePath(path) != 0)
        return false;
    stream.open(path, mode);
    return stream.is_open();
}

bool PL_FileSpec::get_fstream(std::fstream& stream, std::ios_base::openmode mode) const
{
    std::string path;
    if (nativePath(path) != 0)
        return false;
    stream.open(path, mode);
    return stream.is_open();
}

bool PL_FileSpec::copyDirectoryContent(const PL_FileSpec& source, const PL_FileSpec& destination,
                                       UT_Progress* progress)
{
    std::string from, to;
    if (source.nativePath(from) != 0 || destination.nativePath(to) != 0)
        return false;
    if (destination.CreateFolder() != 0)
        return false;

    // The tree is walked breadth first: folders and links are made on the way while files are only
    // listed, so that their number is known for the progress range before the first is copied. A
    // failure returns at once and leaves in place what was made so far.
    std::deque<std::pair<std::string, std::string>> folders{{from, to}};
    std::vector<std::pair<std::string, std::string>> files;
    while (!folders.empty()) {
        // These are copies, not references: pop_front destroys the pair they come from.
        const auto [srcFolder, dstFolder] = folders.front();
        folders.pop_front();
        DIR* dir = ::opendir(srcFolder.c_str());
        if (!dir)
            return false;
        std::vector<std::string> names;
        errno = 0;
        while (struct dirent* e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.emplace_back(e->d_name);
        }
        bool readFailed = errno != 0;
        ::closedir(dir);
        if (readFailed)
            return false;
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string src = srcFolder + "/" + name;
            const std::string dst = dstFolder + "/" + name;
            struct stat lst, st;
            if (::lstat(src.c_str(), &lst) != 0)
                return false;
            const bool isLink = S_ISLNK(lst.st_mode);
            // A link to a file is resolved and its content copied; links to folders and links
            // without a target stay links.
            const bool resolved = isLink ? ::stat(src.c_str(), &st) == 0 : (st = lst, true);
            if (isLink && (!resolved || S_ISDIR(st.st_mode))) {
                // A link to a folder is copied as a link: following it could
                // leave the tree or loop.
                std::vector<char> target(PATH_MAX + 1);
                ssize_t n = ::readlink(src.c_str(), target.data(), PATH_MAX);
                if (n < 0)
                    return false;
                target[static_cast<size_t>(n)] = 0;
                struct stat existing;
                // symlink does not replace an existing name, so a link left at the destination
                // goes first; any other item there makes the copy fail.
                if (::lstat(dst.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode))
                    ::unlink(dst.c_str());
                if (::symlink(target.data(), dst.c_str()) != 0)
                    return false;
            } else if (S_ISDIR(st.st_mode)) {
                if (makeFolder(dst, 0777) != 0)
                    return false;
                folders.emplace_back(src, dst);
            } else if (S_ISREG(st.st_mode)) {
                // Files with a leading dot are left out, but folders with one are copied.
                if (name[0] != '.')
                    files.emplace_back(src, dst);
            }
            // Devices, pipes and sockets are not content.
        }
    }

    if (progress)
        progress->SetRange(0, static_cast<unsigned>(files.size()), 1);
    for (const auto& [src, dst] : files) {
        if (copyFile(src, dst) != 0)
            return false;
        if (progress)
            progress->NextStep();
    }
    return true;
}

int PL_FileSpec::GetSavableID(SavableID& id, const PL_FileSpec* base) const
{
    if (TestAccess(false) != 0)
        return -1;
    std::string absolute;
    if (int err = nativePath(absolute))
        return err;
    std::string relative;
    if (base && base->TestAccess(false) == 0 && base->IsFolder()) {
        std::string basePath = base->GetUTF8Path();
        // The slash test stops a mere common prefix: with base "/p/proj", "/p/project/x" has "e"
        // at index 7 and gets no relative part, while "/p/proj/x" gets "x".
        if (absolute.size() > basePath.size() + 1 && absolute.compare(0, basePath.size(), basePath) == 0
            && absolute[basePath.size()] == '/')
            relative = absolute.substr(basePath.size() + 1);
    }
    std::string record(kIdMagic, 4);
    record.push_back(static_cast<char>(kIdVersion));
    putString(record, absolute);
    putString(record, relative);
    id.assign(record.data(), static_cast<uint32_t>(record.size()));
    return 0;
}

// -------------------------------------------------------- temporary files

PL_FileSpec PL_FileSpec::PrivateCacheRoot()
{
    TemporaryState& state = temporaryState();
    PL_FileSpec rootOverride;
    {
        // The override is copied under the lock and the lock released before the root is resolved,
        // so other threads do not wait for the disk work.
        std::lock_guard<std::mutex> lock(state.mutex);
        rootOverride = state.rootOverride;
    }
    PL_FileSpec root;
    resolvePrivateRoot(root, rootOverride);
    return root;
}

void PL_FileSpec::SetPrivateCacheRoot(const PL_FileSpec& root)
{
    TemporaryState& state = temporaryState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.rootOverride = root;
    // Forgetting the folder makes the next temporary file set up a new one below the new root,
    // with numbering from 1 again. Files made earlier stay where they are.
    state.folder.IFileSpec();
    state.counter = 0;
}

PL_FileSpec PL_FileSpec::TemporaryFolder()
{
    TemporaryState& state = temporaryState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.folder;
}

int PL_FileSpec::makeTemporaryFile()
{
    TemporaryState& state = temporaryState();
    // The mutex is not recursive and is held to the end, so nothing called from here may use
    // PrivateCacheRoot, SetPrivateCacheRoot or TemporaryFolder.
    std::lock_guard<std::mutex> lock(state.mutex);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!state.folder.IsValid()) {
            PL_FileSpec root;
            // Creates the root as well, which the Add below needs, as Add accepts existing folders
            // only.
            if (int err = resolvePrivateRoot(root, state.rootOverride))
                return err;
            PL_FileSpec shared(root);
            if (shared.Add(UT_String("VorlZaskStudioTempDir")) != 0)
                return ENOENT;
            if (int err = shared.CreatePrivateFolder(); err != 0 && err != EEXIST)
                return err;
            // Each running copy works in a folder of its own, named after its
            // process: wiping the whole folder would take the files of another
            // copy that is still running. Left-overs of earlier runs (folders
            // of processes that are gone, loose files) go first.
            removeLeftoverTemporaries(shared.GetUTF8Path());
            PL_FileSpec folder(shared);
            if (folder.Add(UT_FormatMessage("%d", static_cast<int>(::getpid()))) != 0)
                return ENOENT;
            std::string path = folder.GetUTF8Path();
            // Process numbers are reused, so an earlier run may have left a folder with our
            // number.
            if (int err = removeTree(AT_FDCWD, path.c_str(), false))
                return err;
            if (int err = folder.CreatePrivateFolder())
                return err;
            state.folder = folder;
        }
        // The name is taken by creating the file exclusively, never by a
        // separate existence test.
        const std::string folderPath = state.folder.GetUTF8Path();
        for (int tries = 0; tries < 100000; ++tries) {
            // Counts up on each try, so a name already taken is passed over: with tmpfs_1.tmp
            // present, the next try is tmpfs_2.tmp.
            ++state.counter;
            UT_String name = UT_FormatMessage("tmpfs_%d.tmp", static_cast<int>(state.counter));
            std::string candidate = folderPath + "/" + name.utf8();
            int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd >= 0) {
                ::close(fd);
                return IFileSpec(UT_String(candidate));
            }
            if (errno == EEXIST)
                continue;
            if (errno == ENOENT && attempt == 0)
                break; // the folder vanished: make it again once
            return errno;
        }
        // Only a folder that is really gone is built again, and only once; otherwise the search
        // for a name has failed.
        if (attempt == 0 && !state.folder.IsFolder()) {
            state.folder.IFileSpec();
            continue;
        }
        return EEXIST;
    }
    return ENOENT;
}

// ---------------------------------------------------------------- iterator

PL_FileSpec_iterator PL_FileSpec::begin() const
{
    return PL_FileSpec_iterator(*this);
}

PL_FileSpec_iterator PL_FileSpec::end() const
{
    return PL_FileSpec_iterator();
}

PL_FileSpec_iterator::PL_FileSpec_iterator(const PL_FileSpec& folder)
{
    std::string path = folder.GetUTF8Path();
    if (path.empty())
        return;
    // The closing slash lets readNext append names directly. A folder that cannot be opened yields
    // an iterator without a stream, just as an empty folder does.
    m_folder = path + "/";
    m_dir = ::opendir(path.c_str());
    if (m_dir)
        readNext();
}

PL_FileSpec_iterator::PL_FileSpec_iterator(const PL_FileSpec_iterator& other)
    : m_current(other.m_current), m_folder(other.m_folder)
{
    // Each iterator closes its own stream, so a copy cannot share it and opens the folder anew. If
    // that fails, the copy has no current item.
    if (other.m_dir) {
        m_dir = ::opendir(m_folder.c_str());
        if (m_dir)
            ::seekdir(m_dir, ::telldir(other.m_dir));
        else
            m_current.IFileSpec();
    }
}

PL_FileSpec_iterator::PL_FileSpec_iterator(PL_FileSpec_iterator&& other) noexcept
    : m_current(std::move(other.m_current)), m_folder(std::move(other.m_folder)), m_dir(other.m_dir)
{
    // Without this both destructors would close the same stream.
    other.m_dir = nullptr;
    other.m_current.IFileSpec();
}

PL_FileSpec_iterator& PL_FileSpec_iterator::operator=(const PL_FileSpec_iterator& other)
{
    if (this != &other) {
        PL_FileSpec_iterator copy(other);
        *this = std::move(copy);
    }
    return *this;
}

PL_FileSpec_iterator& PL_FileSpec_iterator::operator=(PL_FileSpec_iterator&& other) noexcept
{
    if (this != &other) {
        close();
        m_current = std::move(other.m_current);
        m_folder = std::move(other.m_folder);
        m_dir = other.m_dir;
        other.m_dir = nullptr;
        other.m_current.IFileSpec();
    }
    return *this;
}

PL_FileSpec_iterator::~PL_FileSpec_iterator()
{
    close();
}

PL_FileSpec_iterator& PL_FileSpec_iterator::operator++()
{
    if (m_dir)
        readNext();
    return *this;
}

void PL_FileSpec_iterator::close()
{
    // Can be called repeatedly, since m_dir is null after the first time; the destructor, the move
    // assignment and the end of the listing rely on it.
    if (m_dir)
        ::closedir(m_dir);
    m_dir = nullptr;
    m_current.IFileSpec();
}

void PL_FileSpec_iterator::readNext()
{
    // Needs an open m_dir. A read failure ends the walk just as the last entry does.
    while (struct dirent* e = ::readdir(m_dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        m_current.IFileSpec(UT_String(m_folder + e->d_name));
        return;
    }
    close();
}

// ---------------------------------------------------------- free functions

bool CanDeleteFile(const PL_FileSpec& item, bool recursive, std::set<PL_FileSpec>* refused)
{
    // Only the item that blocks is recorded: a folder refused because of something inside it
    // returns false without adding itself. The walk stops at the first refusal, so refused does
    // not become a full list.
    auto refuse = [&]() {
        if (refused)
            refused->insert(item);
        return false;
    };
    if (item.TestAccess(false) != 0)
        return refuse();
    const std::string path = item.GetUTF8Path();
    struct stat lst;
    if (path.empty() || ::lstat(path.c_str(), &lst) != 0)
        return refuse();

    // A link is removed itself, never what it leads to.
    if (S_ISDIR(lst.st_mode)) {
        if (recursive) {
            for (PL_FileSpec_iterator it = item.begin(); it != item.end(); ++it)
                if (!CanDeleteFile(*it, true, refused))
                    return false;
        } else if (item.begin() != item.end()) {
            return refuse();
        }
    }

    // Removing a name is a change to the folder holding it.
    PL_FileSpec parent(item);
    const std::string parentPath = parent.Up() == 0 ? parent.GetUTF8Path() : std::string("/");
    struct stat pst;
    if (parentPath.empty() || ::stat(parentPath.c_str(), &pst) != 0 || !S_ISDIR(pst.st_mode))
        return refuse();
    // Deleting needs write and search permission on the parent. AT_EACCESS tests with the
    // effective ids, as unlink does, unlike TestAccess.
    if (::faccessat(AT_FDCWD, parentPath.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return refuse();
    const uid_t euid = ::geteuid();
    // In a sticky folder, mode 1777 for example, write permission is not enough: only the owner of
    // the item or of the folder, or root, may remove a name.
    if (euid != 0 && (pst.st_mode & S_ISVTX) && pst.st_uid != euid && lst.st_uid != euid)
        return refuse();

    // Locked items and read-only volumes.
    struct statvfs vfs;
    if (::statvfs(parentPath.c_str(), &vfs) != 0 || (vfs.f_flag & ST_RDONLY))
        return refuse();
    if (S_ISREG(lst.st_mode) || S_ISDIR(lst.st_mode)) {
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            int flags = 0;
            // Immutable and append-only items cannot be unlinked, even by root. If the open or the
            // ioctl fails, as on file systems without these flags, the item counts as not locked.
            bool locked = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
                          && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
            ::close(fd);
            if (locked)
                return refuse();
        }
    }
    return true;
}

bool ValidateVZSName(const UT_String& name)
{
    // Up to 255 units are allowed, as in AddToFolder, but double quotes, angle brackets and the
    // bar are refused in addition. An empty name passes here.
    return name.size() < 256 && !containsAny(name, "\\/:*?\"<>|");
}

bool ValidateFileName(const UT_String& name)
{
    return ValidateVZSName(name);
}
