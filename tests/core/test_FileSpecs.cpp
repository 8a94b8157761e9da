/*
 * Exercises the file path class against real files in temporary folders: parsing and editing of
 * paths, folder iteration, create, copy, move and delete, temporary files, the user's folders and
 * savable ids. Small guards change process-wide state, such as the effective user or the file size
 * limit, and put it back when their scope ends. Tests therefore store results in variables inside
 * such a scope and mostly check them after it. Failures come back as an errno value when the
 * system refuses and as -1 when the class itself rejects the input.
 */
#include "core/platform/PL_FileSpecs.h"
#include "core/base/UT_Progress.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

PL_FileSpec spec(const std::string& path)
{
    return PL_FileSpec(UT_String(path.c_str()));
}

std::string u8(const UT_String& s)
{
    return s.utf8();
}

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// A file that cannot be opened also reads as an empty string, so tests that must tell a missing
// file from an empty one call exists as well.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// lstat looks at the link itself, so a dangling link counts as existing and a removed link counts
// as gone even while its target remains.
bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The content is the same on every run. The i / 13 term keeps the bytes from repeating every 256:
// the pattern comes round only after 3328 bytes, so a misplaced block of 4096 bytes shows up in a
// comparison. Byte 0 is 0 and byte 1 is 7919 & 0xFF = 239.
std::string bigContent(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7919 + i / 13) & 0xFF);
    return s;
}

// Permission tests need an ordinary user: when the tests run as the superuser
// they switch the effective ids to "nobody" for the duration of a scope.
class Unprivileged {
public:
    Unprivileged()
    {
        // An ordinary user has nothing to switch. m_switched stays false, so the destructor leaves
        // the ids alone.
        if (::geteuid() != 0) {
            m_ok = true;
            return;
        }
        // With more than 64 supplementary groups getgroups returns -1. Nothing is switched then
        // and ok() reports false, because the old groups could not be restored later.
        m_ngroups = ::getgroups(static_cast<int>(std::size(m_groups)), m_groups);
        gid_t nobody = 65534;
        // The flag is set as soon as the groups have changed, so the destructor also restores them
        // when one of the id changes below fails.
        m_switched = m_ngroups >= 0 && ::setgroups(1, &nobody) == 0;
        // The user id goes last: once it is no longer 0, the process may not change its groups or
        // group id.
        m_ok = m_switched && ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~Unprivileged()
    {
        if (m_switched) {
            // The user id comes back first, because the other two calls need the superuser's
            // rights. This works since only the effective id was changed. If any step fails the
            // process stops, as later tests would otherwise run under the wrong ids.
            if (::seteuid(0) != 0 || ::setegid(0) != 0 || ::setgroups(static_cast<size_t>(m_ngroups), m_groups) != 0)
                std::abort();
        }
    }
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
    bool m_switched = false;
    int m_ngroups = 0;
    gid_t m_groups[64];
};

// A temporary folder an ordinary user can enter.
struct OpenTempDir : TestTempDir {
    // Others get the right to enter and list the folder, so that a refusal in a permission test
    // comes from the item under test and not from the temporary folder above it.
    OpenTempDir() { ::chmod(path().c_str(), 0755); }
};

// Collects the texts of detail steps and drops the other step types. The vector belongs to the
// test, which calls SetImpl(nullptr) before the vector goes out of scope.
class StepRecorder : public UT_ProgressLogger {
public:
    explicit StepRecorder(std::vector<std::string>* steps) : m_steps(steps) {}
    void ProcessLogStep(eStepType type, const UT_String& text) override
    {
        if (type == eDetailStep)
            m_steps->push_back(text.utf8());
    }
    bool ProcessIsCanceled() override { return false; }
    void ProcessUpdate() override {}

private:
    std::vector<std::string>* m_steps;
};

// Records the range and position that a copy reports and never asks for cancellation, so the copy
// runs to its end.
class CountingProgress : public UT_Progress {
public:
    void SetRange(unsigned lower, unsigned upper, unsigned step) override
    {
        m_lower = lower;
        m_upper = upper;
        m_step = step;
    }
    unsigned GetLower() const override { return m_lower; }
    unsigned GetUpper() const override { return m_upper; }
    unsigned GetStep() const override { return m_step; }
    void NextStep() override { ++m_pos; }
    bool Cancelled() const override { return false; }
    void SetPos(unsigned pos) override { m_pos = pos; }
    unsigned GetPos() const override { return m_pos; }
    void PeekAndPump() override {}
    void SetMsg(const UT_String&) override {}
    void setCaption(const UT_String&) override {}
    void Show() override {}
    void Hide() override {}

    // The range starts at 99 so that one nobody has set cannot pass for the expected 0, 4 and 1.
    unsigned m_lower = 99, m_upper = 99, m_step = 99, m_pos = 0;
};

// Limits the size of files this process may write, so a write stops short.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ ends the process when a write passes the limit. With the signal
        // ignored, the write fails with EFBIG instead, and that error can be tested.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // Only the soft limit is lowered. The hard limit stays as it was, so an ordinary user can
        // raise the soft one again in the destructor.
        struct rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted before the handler returns, so there is no moment in which an oversized
    // write could kill the process.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    struct rlimit m_old;
    void (*m_oldHandler)(int);
};

} // namespace

TEST(FileSpec, ConstructionKeepsAbsolutePathsOnly)
{
    struct Case {
        const char* in;
        int result;
        const char* path;
    } cases[] = {
        {"/a/b", 0, "/a/b"},
        {"/a/b///", 0, "/a/b"},
        {"/", 0, ""},
        {"///", 0, ""},
        {"a/b", -1, ""},
        {"", -1, ""},
        {"/x y/\xC3\xA9t\xC3\xA9", 0, "/x y/\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) {
        // Starting from a filled object shows that a refused path also clears the earlier one:
        // "a/b" gives -1 and leaves an empty path, not "/old".
        PL_FileSpec f(UT_String("/old"));
        EXPECT_EQ(f.IFileSpec(UT_String(c.in)), c.result) << c.in;
        EXPECT_EQ(u8(f.GetFilePath()), c.path) << c.in;
        // The result and validity are separate matters. "/" is accepted with 0, but stripping its
        // trailing slashes leaves nothing, so the object is not valid.
        EXPECT_EQ(f.IsValid(), c.path[0] != 0) << c.in;
    }
    PL_FileSpec a = spec("/a"), b = spec("/b"), a2 = spec("/a/");
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(a == a2);
    EXPECT_TRUE(spec("/B") < spec("/a")); // code units, case-sensitive
    // "/a/" loses its slash and equals "/a", so three insertions leave two elements.
    std::set<PL_FileSpec> set{b, a, a2};
    EXPECT_EQ(set.size(), 2u);
}

// The extension starts after the last dot of the last path component. A dot in a folder name does
// not count, as in "/x.y/file", and a leading dot belongs to the name, as in ".profile". A
// trailing dot gives an empty extension, yet the name without extension loses the dot.
TEST(FileSpec, NamesAndExtensions)
{
    struct Case {
        const char* path;
        const char* withExt;
        const char* withoutExt;
        const char* ext;
    } cases[] = {
        {"/x.y/file.tar.gz", "file.tar.gz", "file.tar", "gz"},
        {"/x.y/file", "file", "file", ""},
        {"/a/.profile", ".profile", ".profile", ""},
        {"/a/name.", "name.", "name", ""},
        {"/a/.hidden.txt", ".hidden.txt", ".hidden", "txt"},
        {"/top", "top", "top", ""},
        {"/p/x.VZPD", "x.VZPD", "x", "VZPD"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        PL_FileSpec f = spec(c.path);
        EXPECT_EQ(u8(f.GetName(true)), c.withExt) << c.path;
        EXPECT_EQ(u8(f.GetName(false)), c.withoutExt) << c.path;
        EXPECT_EQ(u8(f.GetExtension()), c.ext) << c.path;
        EXPECT_EQ(u8(f.GetDisplayName()), c.withExt) << c.path;
    }
    EXPECT_TRUE(spec("/a/b.png").HasExtension(UT_String("png")));
    // HasExtension compares case-sensitively, unlike HasExtensionInList, which is tested further
    // down.
    EXPECT_FALSE(spec("/a/b.png").HasExtension(UT_String("PNG")));
}

TEST(FileSpec, SetAddExtensionAndUp)
{
    // An empty argument means different things: "set" removes the extension and succeeds, while
    // "add" refuses it. A failed operation leaves the path as it was, so "/a" is still "/a" after
    // Up has returned -1.
    struct Case {
        const char* path;
        const char* op; // "set", "add", "up"
        const char* arg;
        int result;
        const char* after;
    } cases[] = {
        {"/a/b.jpg", "set", "png", 0, "/a/b.png"},
        {"/a/b", "set", "png", 0, "/a/b.png"},
        {"/a/b.jpg", "set", "", 0, "/a/b"},
        {"/a/b", "set", "", 0, "/a/b"},
        {"/a/.profile", "set", "png", 0, "/a/.profile.png"},
        {"/a.d/b", "set", "png", 0, "/a.d/b.png"},
        {"/.x", "set", "png", 0, "/.png"}, // a dot at position 1 counts
        {"", "set", "png", -1, ""},
        {"/a/b.jpg", "add", "png", 0, "/a/b.jpg.png"},
        {"/a/b", "add", "", -1, "/a/b"},
        {"", "add", "png", -1, ""},
        {"/a/b", "up", "", 0, "/a"},
        {"/a/b/c.d", "up", "", 0, "/a/b"},
        {"/a", "up", "", -1, "/a"},
        {"", "up", "", -1, ""},
    };
    for (const Case& c : cases) {
        PL_FileSpec f = spec(c.path);
        std::string op = c.op;
        // Any op other than "set" and "add" runs Up, so a misspelt word in the table would test
        // the wrong method without notice.
        int r = op == "set" ? f.SetExtension(UT_String(c.arg))
              : op == "add" ? f.AddExtension(UT_String(c.arg))
                            : f.Up();
        EXPECT_EQ(r, c.result) << c.path << " " << op << " " << c.arg;
        EXPECT_EQ(u8(f.GetFilePath()), c.after) << c.path << " " << op << " " << c.arg;
    }
}

// Add checks the disk for the folder but not for the child, which need not exist. It accepts
// quotes, angle brackets and bars, which the name validation functions in the next test reject.
// The longest accepted name here has 255 characters.
TEST(FileSpec, AddNeedsAnExistingFolderAndAPlainName)
{
    TestTempDir tmp;
    writeFile(tmp.file("file"), "x");
    PL_FileSpec folder = spec(tmp.path());
    struct Case {
        std::string name;
        int result;
    } cases[] = {
        {"child", 0},
        {"with \"quote\" <and> |bar|", 0},
        {std::string(255, 'n'), 0},
        {std::string(256, 'n'), -1},
        {"", -1},
        {"a:b", -1},
        {"a/b", -1},
        {"a\\b", -1},
        {"a*b", -1},
        {"a?b", -1},
        {"..", -1},
        {".", -1},
    };
    for (const Case& c : cases) {
        // A successful Add lengthens the object's path, so each case works on a new copy of the
        // folder.
        PL_FileSpec f = folder;
        EXPECT_EQ(f.Add(UT_String(c.name.c_str())), c.result) << c.name;
        EXPECT_EQ(u8(f.GetFilePath()), c.result == 0 ? tmp.path() + "/" + c.name : tmp.path()) << c.name;
    }
    PL_FileSpec file = spec(tmp.file("file"));
    EXPECT_EQ(file.Add(UT_String("x")), -1);
    PL_FileSpec missing = spec(tmp.file("missing"));
    EXPECT_EQ(missing.Add(UT_String("x")), -1);
}

TEST(FileSpec, ExtensionListsAndNameValidation)
{
    EXPECT_TRUE(spec("/p/x.vzpd").HasExtensionInList(UT_String("vzp;VZPD;")));
    // The list ends with a semicolon, which leaves an empty last entry: "vzp;VZPD;" stands for
    // vzp, VZPD and no extension. A file without an extension matches that entry, and without the
    // final semicolon it does not match.
    EXPECT_TRUE(spec("/p/x").HasExtensionInList(UT_String("vzp;VZPD;")));
    EXPECT_FALSE(spec("/p/x").HasExtensionInList(UT_String("vzp;vzpd")));
    // Case is ignored, but the whole extension has to agree: "Vzp" matches vzp, while "vz" does
    // not.
    EXPECT_TRUE(spec("/p/x.Vzp").HasExtensionInList(UT_String("vzp;vzpd")));
    EXPECT_FALSE(spec("/p/x.vz").HasExtensionInList(UT_String("vzp;vzpd")));

    // Both functions have to give the same answer for every row. An empty name counts as valid
    // here, although Add and Rename refuse it.
    struct Case {
        std::string name;
        bool valid;
    } cases[] = {
        {"", true},
        {"Scene 1", true},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {"a\"b", false}, {"a<b", false}, {"a>b", false}, {"a|b", false},
        {"a\\b", false}, {"a/b", false}, {"a:b", false}, {"a*b", false}, {"a?b", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidateVZSName(UT_String(c.name.c_str())), c.valid) << c.name;
        EXPECT_EQ(ValidateFileName(UT_String(c.name.c_str())), c.valid) << c.name;
    }
}

TEST(FileSpec, TestsOfExistenceSizeAndTime)
{
    TestTempDir tmp;
    writeFile(tmp.file("f.txt"), "12345");
    ASSERT_EQ(::mkdir(tmp.file("d.vzpd").c_str(), 0755), 0);
    PL_FileSpec file = spec(tmp.file("f.txt"));
    PL_FileSpec folder = spec(tmp.file("d.vzpd"));
    PL_FileSpec missing = spec(tmp.file("none"));
    EXPECT_TRUE(file.IsFile());
    EXPECT_FALSE(file.IsFolder());
    EXPECT_TRUE(folder.IsFolder());
    EXPECT_FALSE(folder.IsFile());
    EXPECT_FALSE(missing.IsFile());
    EXPECT_FALSE(missing.IsFolder());
    EXPECT_EQ(file.TestAccess(false), 0);
    EXPECT_EQ(file.TestAccess(true), 0);
    // TestAccess hands back the errno value, with 0 for success. A result of -1 means that the
    // object holds no path that could be passed to the system.
    EXPECT_EQ(missing.TestAccess(false), ENOENT);
    EXPECT_EQ(PL_FileSpec().TestAccess(false), -1);
    // 5001 characters exceed the system's path limit of 4096. The object can still be built; the
    // failure appears when the path is used, as ENAMETOOLONG or as an empty UTF-8 path.
    PL_FileSpec tooLong = spec("/" + std::string(5000, 'x'));
    EXPECT_EQ(tooLong.TestAccess(false), ENAMETOOLONG);
    EXPECT_EQ(tooLong.GetUTF8Path(), "");
    EXPECT_EQ(tooLong.Delete(), ENAMETOOLONG);
    UT_String withNul = UT_String("/a/b");
    // The text becomes "/a", a zero and "b". As a C string it would end at "/a" and name a
    // different item, so the path has to be refused rather than shortened.
    withNul[2] = 0;
    PL_FileSpec nul(withNul);
    EXPECT_EQ(nul.TestAccess(false), -1);
    EXPECT_EQ(nul.GetUTF8Path(), "");
    EXPECT_EQ(file.GetFileLength(), 5u);
    EXPECT_EQ(missing.GetFileLength(), 0u);

    // The first entry sets the access time and the second the modification time. The change time
    // cannot be set this way; the system stamps it with the current time, so it can only be tested
    // for being later.
    struct timespec times[2] = {{1000000, 0}, {1234567, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, tmp.file("f.txt").c_str(), times, 0), 0);
    long ctime = -1, mtime = -1;
    EXPECT_EQ(file.GetFileTime(ctime, mtime), 0);
    EXPECT_EQ(mtime, 1234567);
    EXPECT_GT(ctime, 1234567);
    // On failure both output arguments have to keep their values, which is why they start at 7 and
    // 8.
    long a = 7, b = 8;
    EXPECT_EQ(missing.GetFileTime(a, b), ENOENT);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 8);

    // Being a folder is not enough to be a bundle: d.vzpd counts as one, while the temporary
    // folder around it does not.
    EXPECT_TRUE(folder.IsBundle());
    EXPECT_FALSE(missing.IsBundle());
    EXPECT_FALSE(spec(tmp.path()).IsBundle());
    EXPECT_TRUE(folder.MakeBundle());
    EXPECT_FALSE(file.MakeBundle());

    FILE* fs = file.get_fs("rb");
    ASSERT_NE(fs, nullptr);
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, 8, fs), 5u);
    std::fclose(fs);
    EXPECT_EQ(missing.get_fs("rb"), nullptr);
    std::ifstream in;
    EXPECT_TRUE(file.get_fstream(in));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "12345");
    EXPECT_EQ(file.GetUrl().toLocalFile().toStdString(), tmp.file("f.txt"));
    EXPECT_EQ(u8(file.GetDisplayFilePath(true)), tmp.file("f.txt"));
}

// Hidden files, subfolders and even a dangling link are listed, while the entries "." and ".." are
// not.
TEST(FileSpec, IteratesEveryEntryOfAFolder)
{
    TestTempDir tmp;
    for (const char* name : {"a.txt", ".hidden", "b"})
        writeFile(tmp.file(name), "x");
    ASSERT_EQ(::mkdir(tmp.file("sub").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("/nonexistent", tmp.file("link").c_str()), 0);
    PL_FileSpec folder = spec(tmp.path());

    std::vector<std::string> names;
    for (PL_FileSpec_iterator it = folder.begin(); it != folder.end(); ++it) {
        EXPECT_EQ(u8(it->GetFilePath()), tmp.file(u8(it->GetName(true))));
        names.push_back(u8((*it).GetName(true)));
    }
    // The system returns folder entries in no fixed order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a.txt", "b", "link", "sub"}));

    // A copy continues from the same place as the original.
    PL_FileSpec_iterator it = folder.begin();
    // One of the five entries is consumed before the copies are made, so each of the three loops
    // below has to yield the remaining four, in the same order. Advancing one iterator must not
    // move the others.
    ++it;
    PL_FileSpec_iterator copy = it;
    PL_FileSpec_iterator assigned;
    assigned = it;
    std::vector<std::string> rest1, rest2, rest3;
    for (; it != folder.end(); ++it)
        rest1.push_back(u8(it->GetName(true)));
    for (; copy != folder.end(); ++copy)
        rest2.push_back(u8(copy->GetName(true)));
    for (; assigned != folder.end(); ++assigned)
        rest3.push_back(u8(assigned->GetName(true)));
    EXPECT_EQ(rest1.size(), 4u);
    EXPECT_EQ(rest1, rest2);
    EXPECT_EQ(rest1, rest3);
    // An iterator that has reached the end still allows ->, and what it shows is an invalid
    // object.
    EXPECT_FALSE(it->IsValid());

    // A plain file, a missing path and an empty folder all start at the end. End iterators taken
    // from different objects compare equal, so the end is not tied to a folder.
    EXPECT_TRUE(spec(tmp.file("a.txt")).begin() == PL_FileSpec().end());
    EXPECT_TRUE(spec(tmp.file("missing")).begin() == PL_FileSpec().end());
    EXPECT_TRUE(spec(tmp.file("sub")).begin() == spec(tmp.file("sub")).end());
    PL_FileSpec_iterator open1 = folder.begin();
    PL_FileSpec_iterator open2 = folder.begin();
    // Two iterators that still have entries differ even when they stand at the same place, so
    // comparison serves to detect the end, not to compare positions.
    EXPECT_FALSE(open1 == open2);
    EXPECT_FALSE(open1 == folder.end());
}

TEST(FileSpec, CreateFolderMakesParentsAndHonoursTheUmask)
{
    TestTempDir tmp;
    // The mask turns 0777 into 0777 & ~027 = 0750, the mode expected for every folder level. It
    // belongs to the whole process, so both creating calls run first and the old mask is back
    // before an ASSERT can leave the test.
    mode_t old = ::umask(027);
    PL_FileSpec deep = spec(tmp.file("a/b/c"));
    int r = deep.CreateFolder();
    PL_FileSpec priv = spec(tmp.file("p/q"));
    int rp = priv.CreatePrivateFolder();
    ::umask(old);
    EXPECT_EQ(r, 0);
    struct stat st;
    for (const char* f : {"a", "a/b", "a/b/c"}) {
        ASSERT_EQ(::stat(tmp.file(f).c_str(), &st), 0) << f;
        EXPECT_EQ(st.st_mode & 07777, 0750u) << f;
    }
    EXPECT_EQ(deep.CreateFolder(), 0); // already there
    EXPECT_EQ(rp, 0);
    ASSERT_EQ(::stat(tmp.file("p/q").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // The folder now exists with a wider mode. CreatePrivateFolder has to succeed and also narrow
    // it to 0700 again, not merely find it present.
    ASSERT_EQ(::chmod(tmp.file("p/q").c_str(), 0755), 0);
    EXPECT_EQ(priv.CreatePrivateFolder(), 0);
    ASSERT_EQ(::stat(tmp.file("p/q").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    writeFile(tmp.file("file"), "x");
    // A file in the folder's own place gives EEXIST, while a file in the place of a parent gives
    // ENOTDIR.
    EXPECT_EQ(spec(tmp.file("file")).CreateFolder(), EEXIST);
    EXPECT_EQ(spec(tmp.file("file/sub")).CreateFolder(), ENOTDIR);
    EXPECT_EQ(PL_FileSpec().CreateFolder(), -1);
}

// The tree holds links to a folder, to a file and to nothing. The links have to disappear while
// everything in "outside" stays.
TEST(FileSpec, DeleteRemovesATreeButNeverFollowsLinks)
{
    TestTempDir tmp;
    ASSERT_EQ(spec(tmp.file("outside/keep")).CreateFolder(), 0);
    writeFile(tmp.file("outside/keep/precious"), "keep me");
    writeFile(tmp.file("outside/file"), "keep me too");
    ASSERT_EQ(spec(tmp.file("tree/sub/deeper")).CreateFolder(), 0);
    writeFile(tmp.file("tree/a"), "a");
    writeFile(tmp.file("tree/.hidden"), "h");
    writeFile(tmp.file("tree/sub/deeper/b"), "b");
    ASSERT_EQ(::symlink(tmp.file("outside").c_str(), tmp.file("tree/sub/dirlink").c_str()), 0);
    ASSERT_EQ(::symlink(tmp.file("outside/file").c_str(), tmp.file("tree/filelink").c_str()), 0);
    ASSERT_EQ(::symlink(tmp.file("nowhere").c_str(), tmp.file("tree/dangling").c_str()), 0);
    // Opening a fifo for reading waits until a writer appears, so a delete that opened its entries
    // instead of unlinking them could hang here.
    ASSERT_EQ(::mkfifo(tmp.file("tree/fifo").c_str(), 0600), 0);

    std::vector<std::string> steps;
    UT_ProgressLogger::SetImpl(new StepRecorder(&steps));
    int r = spec(tmp.file("tree")).Delete();
    UT_ProgressLogger::SetImpl(nullptr);
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(exists(tmp.file("tree")));
    EXPECT_EQ(readFile(tmp.file("outside/keep/precious")), "keep me");
    EXPECT_EQ(readFile(tmp.file("outside/file")), "keep me too");
    ASSERT_FALSE(steps.empty());
    // The folder is announced before its content, so it is the first step although it is the last
    // to be removed.
    EXPECT_EQ(steps.front(), "Deleting file tree");
    EXPECT_NE(std::find(steps.begin(), steps.end(), "Deleting file b"), steps.end());
    // The nine are a, .hidden, filelink, dangling, fifo and sub, then deeper and dirlink inside
    // sub, then b. Nothing from "outside" may appear, which would raise the count.
    EXPECT_EQ(steps.size(), 10u); // the tree and its nine entries

    // A link to a folder given directly is unlinked, not emptied.
    ASSERT_EQ(::symlink(tmp.file("outside").c_str(), tmp.file("toplink").c_str()), 0);
    EXPECT_EQ(spec(tmp.file("toplink")).Delete(), 0);
    EXPECT_FALSE(exists(tmp.file("toplink")));
    EXPECT_TRUE(exists(tmp.file("outside/keep/precious")));

    // A missing item counts as deleted, since the wanted state is already reached. An object
    // without a path is an error.
    EXPECT_EQ(spec(tmp.file("missing")).Delete(), 0);
    EXPECT_EQ(PL_FileSpec().Delete(), -1);
}

TEST(FileSpec, DeleteReportsWhatItCannotRemove)
{
    OpenTempDir tmp;
    ASSERT_EQ(spec(tmp.file("box/locked")).CreateFolder(), 0);
    writeFile(tmp.file("box/locked/inside"), "x");
    // The parent is open to everyone, so the refusal has to come from the locked folder and not
    // from the one around it.
    ASSERT_EQ(::chmod(tmp.file("box").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(tmp.file("box/locked").c_str(), 0000), 0);
    int r;
    {
        Unprivileged user;
        ASSERT_TRUE(user.ok());
        r = spec(tmp.file("box/locked")).Delete();
    }
    EXPECT_EQ(r, EACCES);
    EXPECT_TRUE(exists(tmp.file("box/locked/inside")));
    ::chmod(tmp.file("box/locked").c_str(), 0755);
}

TEST(FileSpec, CopyRoundTripAndErrors)
{
    TestTempDir tmp;
    const std::string content = bigContent(100000);
    writeFile(tmp.file("src.bin"), content);
    // The old file is twice as long as the source. A copy that did not cut it first would leave
    // 100000 bytes of z at the end.
    writeFile(tmp.file("dst.bin"), std::string(200000, 'z'));
    std::vector<std::string> steps;
    UT_ProgressLogger::SetImpl(new StepRecorder(&steps));
    PL_FileSpec src = spec(tmp.file("src.bin"));
    EXPECT_EQ(src.Copy(spec(tmp.file("dst.bin"))), 0);
    UT_ProgressLogger::SetImpl(nullptr);
    EXPECT_EQ(readFile(tmp.file("dst.bin")), content); // replaced, not overlaid
    // The step names the destination, not the source.
    EXPECT_EQ(steps, std::vector<std::string>{"Copying file dst.bin"});

    writeFile(tmp.file("empty"), "");
    EXPECT_EQ(spec(tmp.file("empty")).Copy(spec(tmp.file("empty2"))), 0);
    EXPECT_TRUE(exists(tmp.file("empty2")));

    EXPECT_EQ(src.Copy(spec(tmp.file("no/such/folder/x"))), ENOENT);
    EXPECT_EQ(spec(tmp.file("missing")).Copy(spec(tmp.file("x"))), ENOENT);
    // The source has to be opened before the destination is created, or a failed copy would leave
    // an empty file x behind.
    EXPECT_FALSE(exists(tmp.file("x")));
    EXPECT_EQ(spec(tmp.path()).Copy(spec(tmp.file("x"))), EISDIR);
    // Copying a file onto itself has to be caught before the destination is cut to zero length,
    // which would destroy the source. The content check that follows proves this.
    EXPECT_EQ(src.Copy(src), EINVAL);
    EXPECT_EQ(readFile(tmp.file("src.bin")), content);
    EXPECT_EQ(src.Copy(PL_FileSpec()), -1);
}

TEST(FileSpec, CopyOntoAFullDeviceFails)
{
    TestTempDir tmp;
    writeFile(tmp.file("src.bin"), bigContent(10000));
    // Writes to /dev/full fail with ENOSPC although opening it succeeds, so the error has to be
    // carried out of the writing stage. When the tests run as the superuser, clearing up after the
    // failed copy could remove the device itself, hence the check below.
    EXPECT_EQ(spec(tmp.file("src.bin")).Copy(spec("/dev/full")), ENOSPC);
    struct stat st;
    ASSERT_EQ(::stat("/dev/full", &st), 0); // a device is never removed
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(FileSpec, ShortWriteRemovesThePartialCopy)
{
    TestTempDir tmp;
    // The large sources are written before the limit applies, as it holds for all files of the
    // process.
    writeFile(tmp.file("src.bin"), bigContent(300000));
    ASSERT_EQ(spec(tmp.file("tree/sub")).CreateFolder(), 0);
    writeFile(tmp.file("tree/small"), "small");
    writeFile(tmp.file("tree/sub/big"), bigContent(300000));
    int r;
    bool dirResult;
    {
        // Of 300000 bytes the first 100000 can be written, then the write fails with EFBIG. The
        // five bytes of "small" fit, so the folder copy fails because of sub/big alone, and one
        // failing file is enough to make the whole result false.
        FileSizeLimit limit(100000);
        r = spec(tmp.file("src.bin")).Copy(spec(tmp.file("dst.bin")));
        dirResult = PL_FileSpec::copyDirectoryContent(spec(tmp.file("tree")), spec(tmp.file("copy")), nullptr);
    }
    EXPECT_EQ(r, EFBIG);
    EXPECT_FALSE(exists(tmp.file("dst.bin")));
    EXPECT_FALSE(dirResult);
    EXPECT_FALSE(exists(tmp.file("copy/sub/big")));
}

TEST(FileSpec, CopyDirectoryContentCopiesFoldersFirstAndSkipsHiddenFiles)
{
    TestTempDir tmp;
    ASSERT_EQ(spec(tmp.file("outside")).CreateFolder(), 0);
    writeFile(tmp.file("outside/o"), "o");
    ASSERT_EQ(spec(tmp.file("src/a/b")).CreateFolder(), 0);
    // Skipping hidden entries applies to files and not to folders: .git and its config are copied,
    // while .DS_Store is left out.
    ASSERT_EQ(spec(tmp.file("src/.git")).CreateFolder(), 0);
    ASSERT_EQ(spec(tmp.file("src/empty")).CreateFolder(), 0);
    writeFile(tmp.file("src/top.txt"), "top");
    writeFile(tmp.file("src/.DS_Store"), "hidden");
    writeFile(tmp.file("src/a/one"), "1");
    writeFile(tmp.file("src/a/b/two"), bigContent(9000));
    writeFile(tmp.file("src/.git/config"), "cfg");
    // The link has to be recreated as a link. Following it would copy the content of "outside"
    // into the destination.
    ASSERT_EQ(::symlink(tmp.file("outside").c_str(), tmp.file("src/a/out").c_str()), 0);

    CountingProgress progress;
    ASSERT_TRUE(PL_FileSpec::copyDirectoryContent(spec(tmp.file("src")), spec(tmp.file("dst")), &progress));
    EXPECT_EQ(progress.m_lower, 0u);
    // The four steps match top.txt, one, two and config. Folders, the skipped .DS_Store and the
    // link add nothing to the range, and the position has to end exactly at its upper bound.
    EXPECT_EQ(progress.m_upper, 4u);
    EXPECT_EQ(progress.m_step, 1u);
    EXPECT_EQ(progress.m_pos, 4u);
    EXPECT_EQ(readFile(tmp.file("dst/top.txt")), "top");
    EXPECT_EQ(readFile(tmp.file("dst/a/one")), "1");
    EXPECT_EQ(readFile(tmp.file("dst/a/b/two")), bigContent(9000));
    EXPECT_EQ(readFile(tmp.file("dst/.git/config")), "cfg");
    EXPECT_TRUE(spec(tmp.file("dst/empty")).IsFolder());
    EXPECT_FALSE(exists(tmp.file("dst/.DS_Store")));
    struct stat st;
    ASSERT_EQ(::lstat(tmp.file("dst/a/out").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readFile(tmp.file("outside/o")), "o");

    // A source file that cannot be read is a failure, not a skip.
    OpenTempDir tmp2;
    ASSERT_EQ(spec(tmp2.file("src")).CreateFolder(), 0);
    // CreateFolder obeys the umask, so the modes are set explicitly. The unprivileged user can
    // then read src and write to dst, and the unreadable file is the one obstacle left.
    ASSERT_EQ(::chmod(tmp2.file("src").c_str(), 0755), 0);
    ASSERT_EQ(spec(tmp2.file("dst")).CreateFolder(), 0);
    ASSERT_EQ(::chmod(tmp2.file("dst").c_str(), 0777), 0);
    writeFile(tmp2.file("src/secret"), "s");
    ASSERT_EQ(::chmod(tmp2.file("src/secret").c_str(), 0000), 0);
    bool result;
    {
        Unprivileged user;
        ASSERT_TRUE(user.ok());
        result = PL_FileSpec::copyDirectoryContent(spec(tmp2.file("src")), spec(tmp2.file("dst")), nullptr);
    }
    EXPECT_FALSE(result);
    EXPECT_FALSE(PL_FileSpec::copyDirectoryContent(spec(tmp.file("missing")), spec(tmp.file("dst2")), nullptr));
}

TEST(FileSpec, MoveAndRename)
{
    OpenTempDir tmp;
    writeFile(tmp.file("a"), "A");
    std::vector<std::string> steps;
    UT_ProgressLogger::SetImpl(new StepRecorder(&steps));
    EXPECT_EQ(spec(tmp.file("a")).Move(spec(tmp.file("b"))), 0);
    UT_ProgressLogger::SetImpl(nullptr);
    EXPECT_EQ(steps, std::vector<std::string>{"Moving file b"});
    EXPECT_EQ(readFile(tmp.file("b")), "A");
    EXPECT_EQ(spec(tmp.file("a")).Move(spec(tmp.file("c"))), ENOENT);

    PL_FileSpec b = spec(tmp.file("b"));
    EXPECT_EQ(b.Rename(UT_String("renamed")), 0);
    EXPECT_EQ(u8(b.GetFilePath()), tmp.file("b")); // the PL_FileSpec object keeps its path
    EXPECT_EQ(readFile(tmp.file("renamed")), "A");
    // These names break the class's own rules, so the result is -1 and not an errno value.
    for (const char* bad : {"", "a:b", "a/b", "a\\b", "a*", "a?"})
        EXPECT_EQ(spec(tmp.file("renamed")).Rename(UT_String(bad)), -1) << bad;
    // Renaming a missing item reports success and creates nothing. When the folder itself is
    // missing, the result is -1.
    EXPECT_EQ(spec(tmp.file("missing")).Rename(UT_String("x")), 0);
    EXPECT_FALSE(exists(tmp.file("x")));
    EXPECT_EQ(spec(tmp.file("nofolder/item")).Rename(UT_String("x")), -1);

    // An item that exists but cannot be read is renamed all the same.
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0777), 0);
    writeFile(tmp.file("unreadable"), "U");
    ASSERT_EQ(::chmod(tmp.file("unreadable").c_str(), 0000), 0);
    int r;
    {
        Unprivileged user;
        ASSERT_TRUE(user.ok());
        r = spec(tmp.file("unreadable")).Rename(UT_String("moved"));
    }
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(exists(tmp.file("moved")));
    EXPECT_FALSE(exists(tmp.file("unreadable")));

    // A rename that the system refuses reports its error.
    ASSERT_EQ(::mkdir(tmp.file("ro").c_str(), 0555), 0);
    ASSERT_EQ(spec(tmp.file("moved")).Move(spec(tmp.file("ro/x"))), 0);
    {
        Unprivileged user;
        ASSERT_TRUE(user.ok());
        r = spec(tmp.file("ro/x")).Rename(UT_String("y"));
    }
    EXPECT_EQ(r, EACCES);
}

// Whether an item can be deleted depends on the folder that directly holds it, on the sticky bit
// and, for folders, on the content. The call answers without deleting anything, so the cases can
// share one tree.
TEST(FileSpec, CanDeleteFileTestsTheItemsOwnFolder)
{
    OpenTempDir tmp;
    ASSERT_EQ(spec(tmp.file("rw/ro")).CreateFolder(), 0);
    ASSERT_EQ(spec(tmp.file("rw/full/sub")).CreateFolder(), 0);
    ASSERT_EQ(spec(tmp.file("sticky")).CreateFolder(), 0);
    ASSERT_EQ(spec(tmp.file("rw/empty")).CreateFolder(), 0);
    writeFile(tmp.file("rw/file"), "f");
    writeFile(tmp.file("rw/ro/file"), "f");
    writeFile(tmp.file("rw/full/sub/x"), "x");
    writeFile(tmp.file("sticky/rootfile"), "r");
    writeFile(tmp.file("sticky/userfile"), "u");
    // Modes come after the files are written, since an ordinary user could not create a file in
    // rw/ro once it is 0555. Setting them explicitly also undoes the effect of the umask.
    ASSERT_EQ(::chmod(tmp.file("rw").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(tmp.file("rw/full").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(tmp.file("rw/full/sub").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(tmp.file("rw/ro").c_str(), 0555), 0);
    // In a sticky folder an ordinary user may remove an entry only as owner of the entry or of the
    // folder, even though everyone can write there.
    ASSERT_EQ(::chmod(tmp.file("sticky").c_str(), 01777), 0);
    // Only the superuser can give files away. For an ordinary user all the files already belong to
    // the tester, so no change of owner is needed.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(tmp.file("sticky/userfile").c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(tmp.file("rw/full/sub/x").c_str(), 65534, 65534), 0);
    }

    // The table is filled before the ids are switched, so geteuid() in it still gives the id the
    // tests were started with. An ordinary user owns sticky/rootfile and may delete it; the
    // superuser's file is out of reach for "nobody".
    struct Case {
        const char* item;
        bool recursive;
        bool expected;
    } cases[] = {
        {"rw/file", false, true},         // writable folder
        {"rw/ro/file", false, false},     // its own folder is read-only, its parent writable
        {"rw/empty", false, true},        // an empty folder in a writable folder
        {"rw/ro", false, false},          // a folder holding a file
        {"rw/full", false, false},        // not empty
        {"rw/full", true, true},
        {"sticky/rootfile", false, ::geteuid() != 0}, // sticky: someone else's file
        {"sticky/userfile", false, true},
        {"missing", false, false},
    };
    std::vector<std::pair<std::string, bool>> results;
    std::set<PL_FileSpec> refused;
    {
        Unprivileged as;
        ASSERT_TRUE(as.ok());
        for (const Case& c : cases)
            results.emplace_back(c.item, CanDeleteFile(spec(tmp.file(c.item)), c.recursive, &refused));
    }
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(results[i].second, cases[i].expected) << cases[i].item;
    // The set gathers refusals over all the calls and a later success takes nothing out. rw/full
    // is therefore expected in it from the non-recursive case, although the recursive case
    // succeeds.
    std::set<PL_FileSpec> expectedRefused;
    for (const Case& c : cases)
        if (!c.expected)
            expectedRefused.insert(spec(tmp.file(c.item)));
    EXPECT_EQ(refused, expectedRefused);

    // Recursion stops at the first entry that fails; that entry is refused.
    ASSERT_EQ(::chmod(tmp.file("rw/full/sub").c_str(), 0555), 0);
    refused.clear();
    bool recursive;
    {
        Unprivileged as;
        ASSERT_TRUE(as.ok());
        recursive = CanDeleteFile(spec(tmp.file("rw/full")), true, &refused);
    }
    EXPECT_FALSE(recursive);
    EXPECT_EQ(refused, std::set<PL_FileSpec>{spec(tmp.file("rw/full/sub/x"))});
    // The set of refused items is optional.
    EXPECT_TRUE(CanDeleteFile(spec(tmp.file("rw/file")), false, nullptr));
}

// Temporary files lie in a folder named after the process number, below one shared folder. The
// shared folder is seeded with leftovers first, so the first request for a temporary file also has
// to clear up.
TEST(FileSpec, TemporaryFilesAreCreatedWithFreshNames)
{
    TestTempDir tmp;
    const std::string shared = tmp.file("root/VorlZaskStudioTempDir");
    const std::string own = shared + "/" + std::to_string(::getpid());
    const std::string other = shared + "/" + std::to_string(::getppid()); // a live process
    // The number lies above the highest process number Linux can give out, so no running process
    // can own this folder.
    const std::string gone = shared + "/999999999";                         // no such process
    ASSERT_EQ(spec(own).CreateFolder(), 0);
    ASSERT_EQ(spec(other).CreateFolder(), 0);
    ASSERT_EQ(spec(gone).CreateFolder(), 0);
    writeFile(own + "/leftover", "old");
    writeFile(other + "/in-use", "theirs");
    writeFile(gone + "/leftover", "old");
    writeFile(shared + "/loose", "old");
    PL_FileSpec::SetPrivateCacheRoot(spec(tmp.file("root")));
    PL_FileSpec a, b;
    EXPECT_EQ(a.IFileSpec(PL_FileSpec::kTemporaryFile), 0);
    EXPECT_EQ(b.IFileSpec(PL_FileSpec::kTemporaryFile), 0);
    PL_FileSpec folder = PL_FileSpec::TemporaryFolder();
    // The cache root is shared by all objects, so an empty one is set again before the checks;
    // later tests would otherwise use this temporary folder.
    PL_FileSpec::SetPrivateCacheRoot(PL_FileSpec());

    // Each running copy has its own folder; another live copy's files survive.
    EXPECT_EQ(u8(folder.GetFilePath()), own);
    // The folder with this process's own number is emptied too: its content can only come from an
    // earlier process that had the same number.
    EXPECT_FALSE(exists(own + "/leftover"));
    EXPECT_EQ(readFile(other + "/in-use"), "theirs");
    EXPECT_FALSE(exists(gone));
    EXPECT_FALSE(exists(shared + "/loose"));
    EXPECT_NE(a, b);
    EXPECT_EQ(u8(a.GetFilePath()), own + "/tmpfs_1.tmp");
    EXPECT_EQ(u8(b.GetFilePath()), own + "/tmpfs_2.tmp");
    struct stat st;
    ASSERT_EQ(::stat(tmp.file("root").c_str(), &st), 0);
    // The root existed already, made by CreateFolder with an ordinary mode, and has to be narrowed
    // to 0700.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat((own + "/tmpfs_1.tmp").c_str(), &st), 0);
    // The file exists as soon as its name is handed out, empty and readable by its owner alone.
    // That is what reserves the name.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 0);

    // A name already taken (by another process, say) is passed over.
    PL_FileSpec::SetPrivateCacheRoot(spec(tmp.file("root2")));
    PL_FileSpec first;
    ASSERT_EQ(first.IFileSpec(PL_FileSpec::kTemporaryFile), 0);
    PL_FileSpec dir = PL_FileSpec::TemporaryFolder();
    std::string base = u8(dir.GetFilePath());
    std::string last = u8(first.GetName(true)); // tmpfs_N.tmp
    // The number follows the six characters of "tmpfs_", and stoi stops at the dot: "tmpfs_3.tmp"
    // gives 3. Then tmpfs_4.tmp is taken by hand, and the next request has to return tmpfs_5.tmp
    // and leave the taken file untouched.
    int n = std::stoi(last.substr(6));
    writeFile(base + "/tmpfs_" + std::to_string(n + 1) + ".tmp", "taken");
    PL_FileSpec next;
    ASSERT_EQ(next.IFileSpec(PL_FileSpec::kTemporaryFile), 0);
    PL_FileSpec::SetPrivateCacheRoot(PL_FileSpec());
    EXPECT_EQ(u8(next.GetName(true)), "tmpfs_" + std::to_string(n + 2) + ".tmp");
    EXPECT_EQ(readFile(base + "/tmpfs_" + std::to_string(n + 1) + ".tmp"), "taken");

    // A private root that cannot be made is reported, and no name is given.
    writeFile(tmp.file("plainfile"), "x");
    PL_FileSpec::SetPrivateCacheRoot(spec(tmp.file("plainfile/root")));
    // The object starts with a path, so the check shows that a failed request clears it and does
    // not leave the old name in use.
    PL_FileSpec failed = spec("/previous");
    EXPECT_EQ(failed.IFileSpec(PL_FileSpec::kTemporaryFile), ENOTDIR);
    EXPECT_FALSE(failed.IsValid());
    PL_FileSpec::SetPrivateCacheRoot(PL_FileSpec());

    PL_FileSpec bad;
    EXPECT_EQ(bad.IFileSpec(static_cast<PL_FileSpec::SpecialFolderType>(7)), -1);
    EXPECT_EQ(bad.IFileSpec(static_cast<PL_FileSpec::SpecialFolderType>(0)), -1);
}

TEST(FileSpec, SpecialFoldersFollowTheUsersFolders)
{
    TestTempDir tmp;
    // Both variables are saved because the lookup depends on them. Pointing the configuration
    // folder to an empty place keeps the tester's own folder settings out, so the default names
    // below apply.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QByteArray::fromStdString(tmp.path()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(tmp.file("config")));
    struct Case {
        PL_FileSpec::SpecialFolderType type;
        const char* folder;
    } cases[] = {
        {PL_FileSpec::kUserFolder, "Desktop"},
        {PL_FileSpec::kDocumentsFolder, "Documents"},
        {PL_FileSpec::kPicturesFolder, "Pictures"},
        {PL_FileSpec::kMusicFolder, "Music"},
        {PL_FileSpec::kMoviesFolder, "Videos"},
    };
    // Results are kept and checked only after the environment has been restored.
    std::vector<std::pair<int, std::string>> got;
    for (const Case& c : cases) {
        PL_FileSpec f;
        int r = f.IFileSpec(c.type);
        got.emplace_back(r, u8(f.GetFilePath()));
    }
    PL_FileSpec desktop;
    desktop.InitUserFolder();
    qputenv("HOME", oldHome);
    // qgetenv gives a null array for a variable that was not set. Writing that back would leave
    // the variable set but empty, so it is removed instead.
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);

    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(got[i].first, 0) << cases[i].folder;
        EXPECT_EQ(got[i].second, tmp.file(cases[i].folder));
        // Nothing in the test creates these folders, so asking for one has to create it.
        EXPECT_TRUE(spec(tmp.file(cases[i].folder)).IsFolder()) << cases[i].folder;
    }
    EXPECT_EQ(u8(desktop.GetFilePath()), tmp.file("Desktop"));
}

TEST(FileSpec, SavableIdFindsTheFileAgain)
{
    TestTempDir tmp;
    ASSERT_EQ(spec(tmp.file("project/Scene-001")).CreateFolder(), 0);
    writeFile(tmp.file("project/Scene-001/drawing.vzd"), "d");
    PL_FileSpec project = spec(tmp.file("project"));
    PL_FileSpec item = spec(tmp.file("project/Scene-001/drawing.vzd"));

    PL_FileSpec::SavableID absolute, relative;
    EXPECT_EQ(item.GetSavableID(absolute, nullptr), 0);
    // With a base folder the id is stored relative to it, and the same call without one stores an
    // absolute id. Reading a relative id needs a base folder again, which may be a different one.
    EXPECT_EQ(item.GetSavableID(relative, &project), 0);
    PL_FileSpec found;
    EXPECT_EQ(found.IFileSpec(absolute, nullptr), 0);
    EXPECT_EQ(found, item);
    EXPECT_EQ(found.IFileSpec(relative, &project), 0);
    EXPECT_EQ(found, item);

    // The project moves: the relative id still finds the file, the absolute one does not.
    ASSERT_EQ(project.Move(spec(tmp.file("moved"))), 0);
    PL_FileSpec moved = spec(tmp.file("moved"));
    EXPECT_EQ(found.IFileSpec(relative, &moved), 0);
    EXPECT_EQ(u8(found.GetFilePath()), tmp.file("moved/Scene-001/drawing.vzd"));
    // A failed lookup also clears the object, which held a valid path from the line before.
    EXPECT_EQ(found.IFileSpec(absolute, &moved), ENOENT);
    EXPECT_FALSE(found.IsValid());

    PL_FileSpec::SavableID none;
    EXPECT_EQ(spec(tmp.file("missing")).GetSavableID(none, nullptr), -1);
    // The id that a failed GetSavableID leaves behind has to be refused when it is read.
    EXPECT_EQ(found.IFileSpec(none, nullptr), -1);

    // Damaged ids are refused, never read past their end.
    for (uint32_t cut = 1; cut < relative.size(); ++cut) {
        PL_FileSpec::SavableID damaged;
        damaged.assign(relative.data(), cut);
        EXPECT_EQ(found.IFileSpec(damaged, &moved), -1) << cut;
    }
    PL_FileSpec::SavableID escaping;
    // The second path, "../..", would lead out of the base folder. The array contains zero bytes,
    // so its length comes from sizeof, less the terminating zero, and not from strlen.
    const char raw[] = "VZID\x01\x02\0\0\0/x\x05\0\0\0../..";
    escaping.assign(raw, sizeof raw - 1);
    EXPECT_EQ(found.IFileSpec(escaping, &moved), -1);

    // The buffer keeps one byte more than its length; copies are deep.
    PL_FileSpec::SavableID copy(relative);
    EXPECT_TRUE(copy == relative);
    copy.resize(3);
    EXPECT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy.data()[3], 0);
    EXPECT_FALSE(copy == relative);
    copy = relative;
    // Self-assignment must not release or clear the buffer before it has been read.
    copy = copy;
    EXPECT_TRUE(copy == relative);
    copy.resize(relative.size() + 10);
    // Growing the buffer keeps the old bytes; what the ten added ones hold is not checked.
    EXPECT_EQ(std::memcmp(copy.data(), relative.data(), relative.size()), 0);
}
